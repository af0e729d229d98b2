// The automaton's cell layer at equal work per process (run it at 1 to 4
// processes and compare the rates):
//  - 3-D storage: every process holds a slab of the box [0, P] x [0, 1]^2
//    (48 tetrahedra each) under a grid of about N3 cells per process; the
//    first build (alloueProfil), a rebuild in place (alloueProfil again, that
//    is reprofile) and a growing rebuild (from half the elements to all), in
//    stored cells per second, then the iteration over every
//    stored cell with its 27 neighbours (setVoisins), in neighbourhoods per
//    second;
//  - 2-D growth: a square of N2 cells, one in two an octahedral envelope of
//    one of 16 grains (random angles), the others liquid; calculeCapture at
//    every cell (the captured centres put back to liquid), in calls per
//    second, with the heap allocations per captured cell and a hash of
//    every captured cell's bytes (one more pass, untimed), and the packing
//    (SizePack, Pack) of every envelope into one buffer, in cells per
//    second, with a hash of the buffer: the hashes must not change when
//    the capture is made faster;
//  - zone changes: every process holds a slab of 10^5 triangles under
//    about 100 cells each (h = 0.07 on unit squares); all of them leave the structure's zone (cells
//    saved to their element files in a private CalcFolder), then enter it
//    again (cells restored, files deleted), in cells saved and restored per
//    second; then, with automatic creation, all of them enter a zone of
//    nucleation sites (a volume record, about one nucleus per 100 cells), in
//    claimed cells per second;
//  - the automaton model's cells to write: NR records per process on a 2-D
//    grid of NR cells, each cell in one of 16 grains in stripes, all stored
//    at once; the pass over the new records (boundary flags from the face
//    neighbours, detaching, dropping what the one piece, the grain and
//    domain boundaries, does not write), in records per second; and the
//    numbering of NR new grains per process (one all-gather, then the
//    table of known grains), in grains per second. Goal: 1e7 records per
//    second per process, the same at 1 to 4 processes.
//  - cell files: the same square of grain cells and envelopes written in
//    layout 2 (geometry only, every quantity, the binary form), in cells
//    written per second, beside plain "%g" lines of three reals.
// Prints the slowest process's rate (best of the runs) and a checksum.
//
//  - ghost refresh and projections of the model (haloEtProjections), NH2
//    and NH3 cells per process in 2-D and 3-D;
//  - transfers of the automaton model: a repartitioning that moves half the
//    cells and a restart read of cell pieces, about NT 2-D cells per
//    process, in cells per second per process (see transferts2D).
//
//   bench_automate [section] [N3 [N2 [runs [NR [NH2 [NH3 [NT]]]]]]]
//   defaults 10000000, 1000000, 3, 1000000, 1000000, 524288, 1000000
// A section name (stockage3D, croissance2D, changementsDeZone,
// cellulesAEcrire, fichiersCellules, halo2D, halo3D, transferts2D) runs
// that section alone; controleTransferts2D (untimed, by name only) prints
// digests of the cells after a repartitioning and after a restart, to
// compare two builds.

#include "CompteAllocations.h"
#include "OutilsBench.h"
#include "automate/DCGrain.h"
#include "automate/DCMultiple.h"
#include "automate/DCOctaedre.h"
#include "automate/Domaine.h"
#include "automate/DonneesCellulaire.h"
#include "automate/GestionCellulesProfile.h"
#include "automate/ModeleCellules.h"
#include "automate/Structure.h"
#include "maillage/Simplex.h"
#include "automate/LoisCroissance.h"
#include "automate/VoisinageCellulaire.h"
#include "champs/parallele/Champ_Par.h"
#include "maillage/GenerateurBoite.h"
#include "donnees/ManagerDeFichier.h"
#include "parallele/MaillageT.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

namespace {

using namespace bench;
using namespace essai;

// P slabs [p, p + 1] x [0, 1]^2, each of 2 x 2 x 2 cubes of six tetrahedra.
MaillageGenere dalles(int P)
{
  const int nx = 2 * P, n = 2;
  MaillageGenere g;
  g.dimension = 3;
  g.nbSommets = 4;
  auto noeud = [&](int i, int j, int k) { return 1 + i + (nx + 1) * (j + (n + 1) * k); };
  for (int k = 0; k <= n; ++k)
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= nx; ++i) {
        g.coordonnees.push_back(0.5 * i);
        g.coordonnees.push_back(0.5 * j);
        g.coordonnees.push_back(0.5 * k);
      }
  g.nbNoeuds = static_cast<int>(g.coordonnees.size() / 3);
  // The six tetrahedra around the cube's main diagonal.
  const int chemins[6][2] = {{1, 2}, {1, 4}, {2, 1}, {2, 4}, {4, 1}, {4, 2}};
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k) {
        int c[8];
        for (int b = 0; b < 8; ++b) c[b] = noeud(i + (b & 1), j + ((b >> 1) & 1), k + ((b >> 2) & 1));
        for (const auto& ch : chemins) {
          const int a = ch[0], b = ch[0] | ch[1];
          g.lignes.insert(g.lignes.end(), {c[0], c[a], c[b], c[7]});
        }
      }
  return g;
}

std::unique_ptr<Partitionnement> partitionnementDe(const MaillageGenere& g, const std::vector<int>& procs)
{
  PartieEssai p = partieDe(g, procs, rang());
  MaillageT* m = p.maillage.release();
  construitTopologieNoeuds(*m);
  m->echangeCoordonneesExternes();
  auto r = std::make_unique<Partitionnement>(m->duplique(), m, 0);
  r->setNumerotationConcatenee(1);
  if (r->metAJourTables() != 0) arrete("bench_automate: tables du partitionnement");
  return r;
}

double meilleur(int essais, const std::function<void()>& f)
{
  double t = 1e300;
  for (int e = 0; e < essais; ++e) t = std::min(t, chronometre(f));
  return t;
}

void stockage3D(double n3, int essais)
{
  const int P = nbProcessus();
  const MaillageGenere g = dalles(P);
  std::vector<int> procs(g.nbLignes());
  for (int e = 0; e < g.nbLignes(); ++e) procs[e] = e / 48;
  auto part = partitionnementDe(g, procs);
  std::unique_ptr<Champ_Par> actifs(creeChamp_ParVide(part.get(), "P0_Scalaire_Par", "actifs", 1, 0));
  actifs->initialise(1.0);
  const double h = std::cbrt(1.0 / n3);
  GestionCellulesProfile grille(true, false);
  grille.setMaillage(part->donneMaillage());
  grille.initialise(h, 1.0);

  double tPremiere = 1e300;
  for (int e = 0; e < essais; ++e) {
    grille.initialise(h, 1.0);
    tPremiere = std::min(tPremiere, chronometre([&] { grille.alloueProfil(actifs.get(), true); }));
  }
  const double stockees = reduit(static_cast<double>(grille.nbCellulesStockees()), MPI_MIN);
  ligne("cellules_stockees_par_processus", stockees, "cellules");
  ligne("alloueProfil_premiere", stockees / tPremiere, "cellules/s");
  ligne("alloueProfil_reconstruction",
        stockees / meilleur(essais, [&] { grille.alloueProfil(actifs.get(), true); }), "cellules/s");
  // A growing rebuild: from the first half of each slab's elements to all.
  std::unique_ptr<Champ_Par> moitie(creeChamp_ParVide(part.get(), "P0_Scalaire_Par", "moitie", 1, 0));
  for (int e = 0; e < part->donneMaillage()->nbElementsLocaux(); ++e)
    *moitie->getAdresseValeur(e, 0) = e < part->donneMaillage()->nbElementsLocaux() / 2 ? 1.0 : 0.0;
  double tCroissance = 1e300;
  for (int e = 0; e < essais; ++e) {
    grille.initialise(h, 1.0);
    grille.alloueProfil(moitie.get(), true);
    tCroissance = std::min(tCroissance, chronometre([&] { grille.alloueProfil(actifs.get(), true); }));
  }
  ligne("alloueProfil_croissance", stockees / tCroissance, "cellules/s");

  long long somme = 0;
  EntreeCellule* voisins[27];
  const double tVoisins = meilleur(essais, [&] {
    long long s = 0;
    for (EntreeCellule* e = grille.premiere(); e != grille.fin(); e = grille.suivante()) {
      grille.setVoisins(grille.numeroCourante(), voisins);
      s += voisins[0]->element + voisins[26]->element;
    }
    somme = s;
  });
  ligne("setVoisins", stockees / tVoisins, "voisinages/s");
  ligne("controle_3D", reduit(static_cast<double>(somme), MPI_SUM), "");
  // Every neighbour of every stored cell, untimed: each entry holds a code
  // of its cell number, and the sum weighs the codes by stencil position,
  // so a neighbour found at another place changes it.
  for (EntreeCellule* e = grille.premiere(); e != grille.fin(); e = grille.suivante())
    e->element = static_cast<std::int32_t>(grille.numeroCourante() % 1000003);
  long long voisinage = 0;
  for (EntreeCellule* e = grille.premiere(); e != grille.fin(); e = grille.suivante()) {
    grille.setVoisins(grille.numeroCourante(), voisins);
    for (int q = 0; q < 27; ++q) voisinage += (q + 1) * static_cast<long long>(voisins[q]->element);
  }
  ligne("controle_voisins_3D", reduit(static_cast<double>(voisinage), MPI_SUM), "");
}

void croissance2D(int n2, int essais)
{
  // The structure only gives the capture its mushy-zone method (each
  // process reads its own copy of the block).
  const std::string dossier = dossierTemporaire("bench_automate");
  const std::string fichier = dossier + "/structure.kwd";
  std::ofstream(fichier) << "{ B= { LoiCroissance= { TFusion= 933 } { PenteLiquidus= -5 } "
                            "{ CoefficientPartage= 0.2 } { NbTermes= 0 } } { NbChampSolution= 1 } "
                            "{ ChampSolution= Fs } { NbChampParametre= 4 } { ChampParametre= T A B W } }\n";
  ManagerDeFichier racine(fichier);
  std::unique_ptr<ManagerDeFichier> b(racine.creeManagerCle("B"));
  CA::StructurePuissance structure(*b);
  b.reset();
  std::filesystem::remove_all(dossier);
  std::vector<CA::Structure*> structures{&structure};
  const int cote = static_cast<int>(std::sqrt(static_cast<double>(n2)));
  const double h = 1.0;
  std::mt19937 alea(12345u + static_cast<unsigned>(rang()));
  std::uniform_real_distribution<float> angle(0.0f, 90.0f);
  std::vector<std::unique_ptr<DCGrain>> grains;
  for (int k = 0; k < 16; ++k) {
    const float a = angle(alea);
    grains.emplace_back(new DCGrain(k, 0, 2, &a, false, false));
  }
  // A frame of liquid around the square: every cell has 8 neighbours.
  const int l = cote + 2;
  std::vector<DonneesCellulaire*> cases(static_cast<std::size_t>(l) * l, DCLiquide::instance());
  std::vector<DCOctaedre*> enveloppes;
  for (int j = 1; j <= cote; ++j)
    for (int i = 1; i <= cote; ++i) {
      if ((i + j) % 2) continue;
      const double centre[] = {(i + 0.5) * h, (j + 0.5) * h};
      auto* o = new DCOctaedre(grains[(i / 7 + j / 5) % 16].get(), 1.2 * h, centre, 0.0);
      o->calculAmax_init(0, h, 0.0, 0);
      enveloppes.push_back(o);
      cases[static_cast<std::size_t>(j) * l + i] = o;
    }
  VoisinageCellulaire v(2, h, 1, false, structures);
  double travail[64] = {};
  long long captures = 0, prises = 0;
  // One pass of captures; with a control, the bytes of every captured cell
  // and its place go into an FNV-1a hash, so that two builds can be compared
  // bit for bit.
  std::uint64_t controle = 1469598103934665603ull;
  std::vector<char> octetsPrise;
  auto melange = [&](const void* p, std::size_t n) {
    const auto* octets = static_cast<const unsigned char*>(p);
    for (std::size_t k = 0; k < n; ++k) controle = (controle ^ octets[k]) * 1099511628211ull;
  };
  auto passe = [&](bool avecControle) {
    captures = prises = 0;
    for (int j = 1; j <= cote; ++j)
      for (int i = 1; i <= cote; ++i) {
        for (int q = 0; q < 9; ++q) v.setVoisin(q, &cases[static_cast<std::size_t>(j + q / 3 - 1) * l + i + q % 3 - 1]);
        v.donneCoordonnees()[0] = (i + 0.5) * h;
        v.donneCoordonnees()[1] = (j + 0.5) * h;
        DonneesCellulaire*& c = cases[static_cast<std::size_t>(j) * l + i];
        DonneesCellulaire* avant = c;
        int nb = 0;
        v.calculeCapture(h, travail, false, 900.0, 0.0, nullptr, 0, false, nb);
        captures += nb;
        if (c != avant) {
          ++prises;
          if (avecControle) {
            const int place[2] = {i, j}, type = c->donneType();
            octetsPrise.resize(static_cast<std::size_t>(c->SizePack()));
            c->Pack(octetsPrise.data());
            melange(place, sizeof place);
            melange(&type, sizeof type);
            melange(octetsPrise.data(), octetsPrise.size());
          }
          c->libere();
          c = avant;
        }
      }
  };
  const double tCapture = meilleur(essais, [&] { passe(false); });
  const unsigned long long allocationsAvant = allocations.load();
  passe(true);
  const double allocationsPasse = static_cast<double>(allocations.load() - allocationsAvant);
  const double cellules = static_cast<double>(cote) * cote;
  ligne("cellules_2D_par_processus", cellules, "cellules");
  ligne("calculeCapture", reduit(cellules / tCapture, MPI_MIN), "appels/s (objectif >= 5e6)");
  ligne("tentatives_de_capture", reduit(static_cast<double>(captures), MPI_SUM), "");
  ligne("cellules_capturees", reduit(static_cast<double>(prises), MPI_SUM), "");
  // The hash pass's own buffer grows a few times at most.
  const double parPrise = allocationsPasse / std::max(1.0, static_cast<double>(prises));
  ligne("allocations_par_cellule_capturee", reduit(parPrise, MPI_MAX), "");
  {
    unsigned long long local = controle, total = 0;
    MPI_Reduce(&local, &total, 1, MPI_UNSIGNED_LONG_LONG, MPI_BXOR, 0, communicateur());
    if (rang() == 0) std::printf("controle_captures %016llx\n", total);
  }

  std::vector<char> tampon;
  long long octets = 0;
  const double tPack = meilleur(essais, [&] {
    std::size_t taille = 0;
    for (const DCOctaedre* o : enveloppes) taille += static_cast<std::size_t>(o->SizePack());
    tampon.resize(taille);
    char* p = tampon.data();
    for (const DCOctaedre* o : enveloppes) {
      o->Pack(p);
      p += o->SizePack();
    }
    octets = static_cast<long long>(taille);
  });
  ligne("Pack", reduit(static_cast<double>(enveloppes.size()) / tPack, MPI_MIN), "cellules/s (objectif >= 1e7)");
  ligne("octets_emballes", reduit(static_cast<double>(octets), MPI_SUM), "octets");
  {
    controle = 1469598103934665603ull;
    melange(tampon.data(), tampon.size());
    unsigned long long local = controle, total = 0;
    MPI_Reduce(&local, &total, 1, MPI_UNSIGNED_LONG_LONG, MPI_BXOR, 0, communicateur());
    if (rang() == 0) std::printf("controle_Pack %016llx\n", total);
  }
  for (DCOctaedre* o : enveloppes) o->libere();
}

// --- Zone changes ------------------------------------------------------------

// P slabs of nx x ny unit squares of two triangles, one per process.
struct DalleTriangles {
  MaillageGenere g;
  std::vector<int> procs;
};

DalleTriangles dallesTriangles(int P, int nx, int ny)
{
  DalleTriangles d;
  d.g = generateur::rectangleTriangles(P * nx, ny, false);
  d.procs.resize(d.g.nbLignes());
  // Elements come row by row of squares (2 P nx per row).
  for (int e = 0; e < d.g.nbLignes(); ++e) d.procs[e] = (e % (2 * P * nx)) / (2 * nx);
  return d;
}

void changementsDeZone(int essais)
{
  const int P = nbProcessus();
  const int nx = 250, ny = 200; // 10^5 triangles per process
  const DalleTriangles d = dallesTriangles(P, nx, ny);
  PartieEssai partie = partieDe(d.g, d.procs, rang());
  MaillageT* m = partie.maillage.release();
  construitTopologieComplete(*m);
  m->echangeCoordonneesExternes();
  auto part = std::make_unique<Partitionnement>(m->duplique(), m, 0);
  part->setNumerotationConcatenee(1);
  if (part->metAJourTables() != 0) arrete("bench_automate: tables du partitionnement");
  auto champ = [&](const char* nom, double v) {
    std::unique_ptr<Champ_Par> c(creeChamp_ParVide(part.get(), "P0_Scalaire_Par", nom, 1, 0));
    c->initialise(v);
    return c;
  };
  auto actifs = champ("actifs", 1.0), crees = champ("crees", 0.0), liquides = champ("liquides", 1.0);
  auto liberation = champ("liberation", 1.0), domaine = champ("domaine", 1.0);
  auto zone = champ("zone", 0.0), cellules = champ("cellulesZone", 0.0);
  const std::string fichierStructure = dossierTemporaire("bench_automate_structure") + "/s.kwd";
  std::ofstream(fichierStructure) << "{ S= { Nom= S0 } { LoiCroissance= { TFusion= 933 } { PenteLiquidus= -5 } "
                                     "{ CoefficientPartage= 0.2 } { NbTermes= 1 } } { NbChampSolution= 1 } "
                                     "{ ChampSolution= Fs } { NbChampParametre= 4 } { ChampParametre= T A A W } }\n";
  ManagerDeFichier fichier(fichierStructure);
  std::unique_ptr<ManagerDeFichier> bloc(fichier.creeManagerCle("S"));
  CA::StructurePuissance structure(*bloc);
  structure.setChampZone(zone.get());
  structure.setChampZoneCellules(cellules.get());
  const std::vector<CA::Structure*> structures{&structure};
  std::filesystem::remove_all(std::filesystem::path(fichierStructure).parent_path());

  // Every process works in the master's private folder.
  std::string dossier = rang() == 0 ? dossierTemporaire("bench_automate_zones") : std::string();
  int n = static_cast<int>(dossier.size());
  MPI_Bcast(&n, 1, MPI_INT, 0, PETSC_COMM_WORLD);
  dossier.resize(n);
  MPI_Bcast(dossier.data(), n, MPI_CHAR, 0, PETSC_COMM_WORLD);
  const std::filesystem::path precedent = std::filesystem::current_path();
  std::filesystem::current_path(dossier);

  const double h = 0.07;
  const int nbElements = part->donneMaillage()->nbElementsLocaux();
  std::vector<int> tous(nbElements);
  for (int e = 0; e < nbElements; ++e) tous[e] = e;
  TableGrains grains;
  GermesEnAttente attente;
  const std::vector<Domaine*> domaines;
  {
    GestionCellulesProfile grille(false, true);
    grille.setMaillage(part->donneMaillage());
    grille.initialise(h, 1.0);
    grille.alloueProfil(actifs.get(), false);
    grille.activeNouveauxElements(tous, crees.get(), liquides.get(), actifs.get());
    const float angle[] = {30.0f};
    DCGrain grain(1, 0, 2, angle, false, false);
    grains[1] = &grain;
    for (EntreeCellule* e = grille.premiere(); e != grille.fin(); e = grille.suivante())
      if (e->element >= 0 && grille.numeroCourante() % 2 == 0) e->donnees = &grain;
    double cellules = 0.0;
    for (EntreeCellule* e = grille.premiere(); e != grille.fin(); e = grille.suivante()) cellules += e->element >= 0;
    double tSauvegarde = 1e300, tRestauration = 1e300, tours = 1e300;
    for (int k = 0; k < essais; ++k) {
      zone->initialise(-1.0);
      const double t1 = chronometre([&] {
        grille.transfereCellules(structures, grains, attente, domaines, liberation.get(), liquides.get(),
                                 domaine.get());
      });
      zone->initialise(2.0);
      const double t2 = chronometre([&] {
        grille.transfereCellules(structures, grains, attente, domaines, liberation.get(), liquides.get(),
                                 domaine.get());
      });
      tSauvegarde = std::min(tSauvegarde, t1);
      tRestauration = std::min(tRestauration, t2);
      tours = std::min(tours, t1 + t2);
    }
    double restaurees = 0.0;
    for (EntreeCellule* e = grille.premiere(); e != grille.fin(); e = grille.suivante()) restaurees += e->element >= 0;
    ligne("zones_cellules_par_processus", reduit(cellules, MPI_MIN), "cellules");
    ligne("zones_sauvegarde", reduit(cellules / tSauvegarde, MPI_MIN), "cellules/s");
    ligne("zones_restauration", reduit(cellules / tRestauration, MPI_MIN), "cellules/s");
    ligne("zones_sauvegarde_restauration", reduit(cellules / tours, MPI_MIN), "cellules/s");
    ligne("controle_zones", reduit(restaurees - cellules, MPI_SUM), "");
    for (auto& [g, D] : grains)
      if (D != &grain) delete D;
    grains.clear();
  }

  // New cells seeded by a volume zone over the whole mesh.
  {
    GestionCellulesProfile grille(true, true);
    grille.setMaillage(part->donneMaillage());
    grille.initialise(h, 1.0);
    grille.alloueProfil(actifs.get(), false);
    const double* b = grille.donneBoite();
    std::vector<std::vector<double>> sites = {
        {0, b[0], b[1], b[2], b[3], 1, 0.01 / (h * h), 2, 0.5, -1}};
    std::ostringstream journal;
    grille.lireSitesGermination(sites, grains, journal, false, false);
    grille.graineGermination = 2027;
    double germes = 0.0;
    const double t = meilleur(essais, [&] {
      for (auto& [c, G] : attente)
        for (auto& [seuil, D] : G.germes) D->detruit();
      attente.clear();
      zone->initialise(2.0);
      grille.transfereCellules(structures, grains, attente, domaines, liberation.get(), liquides.get(), domaine.get());
    });
    for (auto& [c, G] : attente) germes += static_cast<double>(G.germes.size());
    // The claimed cells: about the area over h^2 (every triangle 1/2).
    const double reclamees = 0.5 * nbElements / (h * h);
    ligne("zones_cellules_reclamees_par_processus", reduit(reclamees, MPI_MIN), "cellules");
    ligne("zones_germination", reduit(reclamees / t, MPI_MIN), "cellules reclamees/s");
    ligne("controle_germes", reduit(germes, MPI_SUM), "");
    for (auto& [c, G] : attente)
      for (auto& [seuil, D] : G.germes) D->detruit();
    attente.clear();
    for (auto& [g, D] : grains) delete D;
  }
  MPI_Barrier(PETSC_COMM_WORLD);
  std::filesystem::current_path(precedent);
  if (rang() == 0) std::filesystem::remove_all(dossier);
}

void cellulesAEcrire(int nr, int essais)
{
  // The model from a block of its own (each process reads its copy).
  // It works in a folder of its own: its release appends to the log there.
  const std::string dossier = dossierTemporaire("bench_automate");
  const std::filesystem::path ancien = std::filesystem::current_path();
  std::filesystem::current_path(dossier);
  std::ofstream(dossier + "/germes.txt") << "0\n";
  std::ofstream(dossier + "/automate.kwd")
    << "{ A= { Type= ModeleCellules } { Data= { NbChampParametre= 0 } { ChampParametre= } { NbChampSolution= 0 } "
       "{ ChampSolution= } { Resolution= { PasCellule= 1 } } { Materiau= { NbStructures= 1 } { Structure= "
       "{ Type= Dendrite } { Nom= S } { Germes: germes.txt } { LoiCroissance= { Type= Puissance } { TFusion= 933 } "
       "{ PenteLiquidus= -5 } { CoefficientPartage= 0.2 } { NbTermes= 0 } } { NbChampSolution= 1 } "
       "{ ChampSolution= Fs } { NbChampParametre= 4 } { ChampParametre= T A B W } } } } }\n";
  ManagerDeFichier racine(dossier + "/automate.kwd");
  auto modele = std::make_unique<ModeleCellules>(racine.creeManagerCle("A"));

  // A square of cote x cote cells with element 0 inside a ring of cells
  // without element, over two triangles.
  const int cote = static_cast<int>(std::sqrt(static_cast<double>(nr)));
  const double L = cote;
  const double noeuds[] = {0, 0, L, 0, L, L, 0, L};
  const int sommets[] = {1, 2, 3, 1, 3, 4};
  MaillageT maillage(1, rang(), 4, 2, 2, 3, noeuds, sommets);
  modele->gestionCellules = std::make_unique<GestionCellulesProfile>(true, true);
  GestionCellulesProfile& grille = *modele->gestionCellules;
  grille.setMaillage(&maillage);
  const double boite[] = {0, 0, L, L};
  grille.initialise(1.0, 1.0, boite);
  grille.ajouteElement(0, nullptr);
  grille.ajouteElement(1, nullptr);
  const std::uint32_t n0 = grille.donneNbCellules()[0];
  std::vector<std::unique_ptr<DCGrain>> grains;
  for (int k = 0; k < 16; ++k) grains.emplace_back(new DCGrain(k, 0, 2, false, false));
  modele->frontieresDemandees = true;
  modele->domainesSortie.push_back(
    std::make_unique<BoiteNew>(false, false, false, true, true, true, 0, 0, 0, 0, 0, 0, true, -1));

  ListeCellulesTampon& liste = grille.listeSortie();
  long long gardes = 0;
  double tPasse = 1e300;
  for (int e = 0; e < essais; ++e) {
    liste.clear();
    for (int j = 1; j <= cote; ++j)
      for (int i = 1; i <= cote; ++i) {
        const std::uint32_t k = static_cast<std::uint32_t>(i) + n0 * static_cast<std::uint32_t>(j);
        EntreeCellule* c = grille.entree(k);
        c->element = 0;
        c->donnees = grains[(i / 8) % 16].get();
        liste.emplace_back(c->donnees, k, 0);
      }
    modele->nbEnregistrementsTraites = 0;
    tPasse = std::min(tPasse, chronometre([&] { modele->traiteNouvellesCellulesStockees(); }));
    gardes = static_cast<long long>(liste.size());
  }
  // The kept records in order, their cells and flags: the same before and
  // after any change of the pass.
  long long empreinte = 0, rangListe = 0;
  for (const CelluleTampon& r : liste)
    empreinte = (empreinte + ++rangListe * (4LL * r.numeroCellule + 2 * r.drapeau1 + r.drapeau2)) % 1000000007LL;
  const double enregistrements = static_cast<double>(cote) * cote;
  ligne("enregistrements_par_processus", enregistrements, "enregistrements");
  ligne("traiteNouvellesCellulesStockees", reduit(enregistrements / tPasse, MPI_MIN), "enregistrements/s");
  ligne("enregistrements_gardes", reduit(static_cast<double>(gardes), MPI_SUM), "");
  ligne("empreinte_enregistrements_gardes", reduit(static_cast<double>(empreinte), MPI_SUM), "");
  liste.clear();
  for (EntreeCellule* c = grille.premiere(); c != grille.fin(); c = grille.suivante()) c->donnees = nullptr;

  std::vector<std::unique_ptr<DCGrain>> nouveaux;
  std::vector<DonneesCellulaire*> germes;
  for (int k = 0; k < nr; ++k) {
    nouveaux.emplace_back(new DCGrain(-1, 0, 2, false, false));
    germes.push_back(nouveaux.back().get());
  }
  double tNumeros = 1e300;
  for (int e = 0; e < essais; ++e) {
    modele->grainsConnus.clear();
    ModeleCellules::prochainNumeroGrain = 0;
    tNumeros = std::min(tNumeros, chronometre([&] { modele->numeroteNouveauxGrains(nr, germes); }));
  }
  ligne("numeroteNouveauxGrains", reduit(nr / tNumeros, MPI_MIN), "grains/s");
  ligne("prochain_numero", ModeleCellules::prochainNumeroGrain, "");
  // The grains are the bench's: the model must not release them.
  modele->grainsConnus.clear();
  modele.reset();
  std::filesystem::current_path(ancien);
  std::filesystem::remove_all(dossier);
}

// Cell files: a square of N2 grain cells per process (one in two an
// octahedral envelope of one of 16 grains) written in layout 2, one output
// piece, without quantities, with every quantity, and in the binary form;
// in cells written per second (the yardstick: writing the same count of
// "%g" lines of three reals to a file).
void fichiersCellules(int n2, int essais)
{
  const int cote = static_cast<int>(std::sqrt(static_cast<double>(n2)));
  const double h = 1.0 / cote;
  const std::string dossier = dossierTemporaire("bench_automate_sorties");
  const std::vector<double> noeuds{0, 0, 1, 0, 1, 1, 0, 1};
  const int numeros[] = {1, 2, 3, 1, 3, 4};
  KvPartitionnement::MaillageT maillage(1, rang(), 4, 2, 2, 3, noeuds.data(), numeros);
  ModeleCellules m;
  m.gestionCellules = std::make_unique<GestionCellulesProfile>(true, true);
  m.gestionCellules->setMaillage(&maillage);
  const double boite[] = {0, 0, 1, 1};
  m.gestionCellules->initialise(h, 1.0, boite);
  m.gestionCellules->ajouteElements({0, 1});
  m.pasCellule = h;
  m.cheminSortie = dossier + "/cellules";
  m.nomSortie = "cellules";
  m.domainesSortie.push_back(std::make_unique<BoiteNew>(false, false, false, false, false, true, 0, 0, 0, 0, 0, 0,
                                                        true, -1));
  std::mt19937 alea(6789u + static_cast<unsigned>(rang()));
  std::uniform_real_distribution<float> angle(0.0f, 90.0f);
  std::vector<DCGrain*> grains;
  for (int k = 0; k < 16; ++k) {
    const float a = angle(alea);
    grains.push_back(new DCGrain(k, 0, 2, &a, false, false));
    m.grainsConnus[k] = grains.back();
  }
  for (int j = 1; j <= cote; ++j)
    for (int i = 1; i <= cote; ++i) {
      DCGrain* g = grains[(i / 7 + j / 5) % 16];
      DonneesCellulaire* d = g;
      if ((i + j) % 2) {
        const double centre[] = {(i - 0.5) * h, (j - 0.5) * h};
        auto* o = new DCOctaedre(g, 0.6 * h, centre, 1e-3);
        o->calculAmax_init(0, h, 0.0, 0);
        d = o;
      }
      m.gestionCellules->placeCellule(static_cast<std::uint32_t>(i + j * (cote + 2)), {0, d});
    }
  const double cellules = static_cast<double>(cote) * cote;
  ligne("cellules_ecrites_par_processus", cellules, "cellules");
  const struct {
    const char* nom;
    bool quantites, binaire;
  } formes[] = {{"ecriture_disposition2_geometrie", false, false},
                {"ecriture_disposition2_toutes_quantites", true, false},
                {"ecriture_disposition2_binaire_toutes_quantites", true, true}};
  int n = 0;
  for (const auto& f : formes) {
    m.champsAEcrire.fill(f.quantites);
    m.binaire = f.binaire;
    ligne(f.nom, cellules / meilleur(essais, [&] { m.ecritCellulesParDomaine(++n, 2, true); }), "cellules/s");
  }
  const double tReference = meilleur(essais, [&] {
    std::FILE* sortie = std::fopen((dossier + "/reference-" + std::to_string(rang()) + ".txt").c_str(), "w");
    if (!sortie) arrete("bench_automate: fichier de reference");
    for (int j = 1; j <= cote; ++j)
      for (int i = 1; i <= cote; ++i) std::fprintf(sortie, "%g %g %g\n", i * h, j * h, 0.0);
    std::fclose(sortie);
  });
  ligne("reference_lignes_printf", cellules / tReference, "lignes/s");
  MPI_Barrier(essai::communicateur());
  m.gestionCellules->setMaillage(nullptr);
  // Every process wrote into a folder of its own.
  std::filesystem::remove_all(dossier);
}

// Ghost refresh and projections of the automaton model at equal work per
// process: every process holds a slab (2-D: [p, p + 1] x [0, 1] of 8
// triangles; 3-D: the slabs above) under a grid of about n cells per
// process, every cell a grain of 16 (one in eight an octahedral envelope of
// it). Rates per process: ghost cells refreshed per second
// (echangeCellulesFantomes, cells received), projected cells per second
// (interpoleStructuresAuxNoeuds and calculePoidsNoeuds), and the slowest
// process's refresh time, which must stay flat as processes and cells grow
// together. A refresh takes a few hundred microseconds: its time is the best
// of at least 200 refreshes, each timed alone from a barrier.
// Then, untimed, a digest of the ghosts (every ghost record: number,
// element, type, packed bytes, whether its grain objects are the table's,
// the envelope's own or private), of the lists sent and of the projected
// fields, after the refresh above and after two rounds of changes on the
// owners (cells turned liquid, into envelopes or grains of grains new to
// the neighbour, or left without data): it must not change when the
// refresh or the projections are made faster.
std::uint64_t ajouteOctets(std::uint64_t h, const void* octets, std::size_t n)
{
  const unsigned char* o = static_cast<const unsigned char*>(octets);
  for (std::size_t i = 0; i < n; ++i) h = (h ^ o[i]) * 1099511628211ull;
  return h;
}

template <class T>
std::uint64_t ajouteValeur(std::uint64_t h, const T& v)
{
  return ajouteOctets(h, &v, sizeof v);
}

// The digests of all processes, in rank order, made into one.
std::uint64_t empreinteGlobale(std::uint64_t h)
{
  std::vector<std::uint64_t> toutes(static_cast<std::size_t>(nbProcessus()));
  MPI_Allgather(&h, 1, MPI_UINT64_T, toutes.data(), 1, MPI_UINT64_T, communicateur());
  return ajouteOctets(14695981039346656037ull, toutes.data(), toutes.size() * sizeof(std::uint64_t));
}

std::uint64_t empreinteFantomes(ModeleCellules& modele)
{
  GestionCellulesProfile& g = *modele.gestionCellules;
  std::uint64_t h = 14695981039346656037ull;
  std::vector<char> octets;
  for (std::size_t p = 0; p < modele.cellulesRecues.size(); ++p) {
    h = ajouteValeur(h, modele.cellulesRecues[p].size());
    for (std::uint32_t n : modele.cellulesRecues[p]) {
      const EntreeCellule* e = g.trouveEntree(n);
      h = ajouteValeur(h, n);
      if (e == g.fin()) {
        h = ajouteValeur(h, -1000);
        continue;
      }
      h = ajouteValeur(h, e->element);
      DonneesCellulaire* c = e->donnees;
      h = ajouteValeur(h, c ? c->donneType() : -1000);
      if (!c) continue;
      octets.assign(static_cast<std::size_t>(c->SizePack()), 0);
      c->Pack(octets.data());
      h = ajouteOctets(h, octets.data(), octets.size());
      for (int s = 0; s < c->donneNombreStructures(); ++s) {
        DonneesCellulaire* grain = c->donneGrain(s);
        const int* numero = c->donneNumeroGrain(s);
        const auto connu = numero ? modele.grainsConnus.find(*numero) : modele.grainsConnus.end();
        // 1: the table's object; 2: the cell itself; 0: another one.
        const int partage = !grain ? -1 : connu != modele.grainsConnus.end() && connu->second == grain ? 1
                                         : grain == c                                                  ? 2
                                                                                                       : 0;
        h = ajouteValeur(h, partage);
        if (auto* dg = dynamic_cast<DCGrain*>(grain)) h = ajouteValeur(h, dg->estPrive());
        if (auto* o = dynamic_cast<DCOctaedre*>(c)) h = ajouteValeur(h, o->possedeSonGrain());
      }
    }
  }
  for (const auto& l : modele.cellulesEnvoyees) {
    h = ajouteValeur(h, l.size());
    h = ajouteOctets(h, l.data(), l.size() * sizeof(std::uint32_t));
  }
  return empreinteGlobale(h);
}

std::uint64_t empreinteChamps(const std::vector<std::unique_ptr<Champ_Par>>& champs)
{
  std::uint64_t h = 14695981039346656037ull;
  for (const auto& c : champs)
    h = ajouteOctets(h, c->getValeurs(), static_cast<std::size_t>(c->getNbValeursTotal()) * sizeof(double));
  return empreinteGlobale(h);
}

// Changes on the owners between two refreshes, one cell sent in five of
// each kind: turned liquid, into a grain of a number the neighbours do not
// know, into an envelope of such a grain, into an envelope of a known
// grain, or left without data (the neighbours then drop it).
void changeCellulesEnvoyees(ModeleCellules& modele, int tour, int d)
{
  GestionCellulesProfile& g = *modele.gestionCellules;
  int k = tour;
  for (const auto& l : modele.cellulesEnvoyees)
    for (std::uint32_t n : l) {
      EntreeCellule* e = g.trouveEntree(n);
      if (e == g.fin() || e->element < 0 || !e->donnees) continue;
      const int quoi = k++ % 5;
      const int nouveau = 1000 + 100 * rang() + 10 * tour + k % 3;
      DonneesCellulaire*& grain = modele.grainsConnus[nouveau];
      if (!grain) {
        const float a[3] = {7.0f + static_cast<float>(nouveau % 11), 2.0f, 1.0f};
        grain = new DCGrain(nouveau, 0, d, a, false, false);
      }
      DonneesCellulaire* ancienne = e->donnees;
      const double c[3] = {0.1, 0.2, 0.3}, a[6] = {0.01, 0.02, 0.03, 0.04, 0.05, 0.06};
      switch (quoi) {
        case 0: e->donnees = DCLiquide::instance(); break;
        case 1: e->donnees = grain; break;
        case 2: e->donnees = new DCOctaedre(static_cast<DCGrain*>(grain), a, c, 1e-4, 0.0, 1.0); break;
        case 3:
          e->donnees = new DCOctaedre(static_cast<DCGrain*>(modele.grainsConnus[static_cast<int>(n % 16)]), a, c,
                                      2e-4, 0.0, 1.0);
          break;
        default: e->donnees = nullptr; break;
      }
      ancienne->libere();
    }
}

void haloEtProjections(int d, double n, int essais)
{
  const int P = nbProcessus();
  MaillageGenere g;
  std::vector<int> procs;
  if (d == 2) {
    g = generateur::rectangleTriangles(2 * P, 2, false);
    for (double& x : g.coordonnees) x *= 0.5;
    for (int e = 0; e < g.nbLignes(); ++e) {
      double cx = 0;
      for (int v = 0; v < 3; ++v) cx += g.coordonnees[static_cast<std::size_t>(g.lignes[3 * e + v] - 1) * 2] / 3;
      procs.push_back(std::min(P - 1, static_cast<int>(cx)));
    }
  } else {
    g = dalles(P);
    for (int e = 0; e < g.nbLignes(); ++e) procs.push_back(e / 48);
  }
  auto part = partitionnementDe(g, procs);
  MaillageT& m = *part->donneMaillage();
  auto champ = [&](const char* type, const char* nom, double v) {
    Champ_Par* c = creeChamp_ParVide(part.get(), type, nom, 1, 0);
    c->initialise(v);
    return c;
  };
  std::vector<std::unique_ptr<Champ_Par>> champs;
  auto garde = [&](Champ_Par* c) {
    champs.emplace_back(c);
    return c;
  };
  Champ_Par* actifs = garde(champ("P0_Scalaire_Par", "actifs", 1.0));
  const double h = d == 2 ? std::sqrt(1.0 / n) : std::cbrt(1.0 / n);

  const std::string dossier = dossierTemporaire("bench_automate_halo");
  const std::string fichier = dossier + "/structure.kwd";
  std::ofstream(fichier) << "{ B= { Nom= S } { LoiCroissance= { TFusion= 933 } { PenteLiquidus= -5 } "
                            "{ CoefficientPartage= 0.2 } { NbTermes= 0 } } { NbChampSolution= 3 } "
                            "{ ChampSolution= F0 F1 F2 } { NbChampParametre= 4 } { ChampParametre= T A B W } }\n";
  ManagerDeFichier racine(fichier);
  std::unique_ptr<ManagerDeFichier> b(racine.creeManagerCle("B"));
  auto* structure = new CA::StructurePuissance(*b);
  b.reset();
  std::filesystem::remove_all(dossier);
  structure->creeChampsZone(part.get());
  for (Champ_Par* c : {structure->donneChampZone(), structure->donneChampZoneLS(), structure->donneChampZoneCellules()})
    garde(c);
  structure->setChampSolution(0, garde(champ("P1_Scalaire_Par", "F0", 0.0)));
  structure->setChampSolution(1, garde(champ("P1_Scalaire_Par", "F1", 0.0)));
  structure->setChampSolution(2, garde(champ("P0_Scalaire_Par", "F2", 0.0)));

  {
    ModeleCellules modele;
    modele.structures.push_back(structure);
    modele.candidatsEnvoi.assign(P, {});
    modele.cellulesRecues.assign(P, {});
    modele.cellulesEnvoyees.assign(P, {});
    modele.pasCellule = h;
    modele.champsSolutions.push_back(garde(champ("P0_Scalaire_Par", "Charge", 0.0)));
    modele.coeffsInterpolation = garde(champ("P1_Scalaire_Par", "_InterpCoeffs_caM", 0.0));
    modele.elementsBordures = garde(champ("P0_Scalaire_Par", "bordures", 0.0));
    modele.gestionCellules = std::make_unique<GestionCellulesProfile>(true, false);
    GestionCellulesProfile& grille = *modele.gestionCellules;
    grille.setMaillage(&m);
    grille.initialise(h, 1.3);
    grille.alloueProfil(actifs, true);
    modele.IdentifieElementsBordure(modele.elementsBordures);
    for (int k = 0; k < 16; ++k) {
      const float a[3] = {5.0f * k, 3.0f * k, 1.0f * k};
      modele.grainsConnus[k] = new DCGrain(k, 0, d, a, false, false);
    }

    // Every stored cell centred in an own element.
    std::unique_ptr<Simplex> simplex(m.creeSimplex());
    std::vector<double> lambda(static_cast<std::size_t>(m.donneNbSommets()));
    const double* o = grille.donneBoite();
    const std::uint32_t* pas = grille.donneDeplacements();
    long long actives = 0;
    for (int e = 0; e < m.nbElementsLocaux(); ++e) {
      m.remplitSimplex(e, simplex.get());
      long long lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
      for (int j = 0; j < d; ++j) {
        double a = 1e300, z = -1e300;
        for (int v = 0; v < m.donneNbSommets(); ++v) {
          a = std::min(a, simplex->donneNoeud(v)[j]);
          z = std::max(z, simplex->donneNoeud(v)[j]);
        }
        lo[j] = static_cast<long long>(std::floor((a - o[j]) / h));
        hi[j] = static_cast<long long>(std::floor((z - o[j]) / h));
      }
      long long i[3];
      for (i[2] = lo[2]; i[2] <= hi[2]; ++i[2])
        for (i[1] = lo[1]; i[1] <= hi[1]; ++i[1])
          for (i[0] = lo[0]; i[0] <= hi[0]; ++i[0]) {
            double x[3];
            std::uint32_t k = 0;
            for (int j = 0; j < d; ++j) {
              x[j] = o[j] + (static_cast<double>(i[j]) + 0.5) * h;
              k += static_cast<std::uint32_t>(i[j]) * pas[j];
            }
            simplex->coordonneesBarycentriques(x, lambda.data());
            if (std::any_of(lambda.begin(), lambda.end(), [](double l) { return l < 0.0; })) continue;
            EntreeCellule* r = grille.trouveEntree(k);
            if (r == grille.fin() || r->element >= 0) continue;
            r->element = e;
            DCGrain* grain = static_cast<DCGrain*>(modele.grainsConnus[static_cast<int>(k % 16)]);
            if (k % 8 == 0) {
              const double a[6] = {0.4 * h, 0.4 * h, 0.4 * h, 0.4 * h, 0.4 * h, 0.4 * h};
              r->donnees = new DCOctaedre(grain, a, x, 1e-5, 0.0, 1.0);
            } else {
              r->donnees = grain;
            }
            ++actives;
          }
    }

    auto voisinage = modele.creeVoisinageCellulaire(d);
    const double tListes = chronometre([&] { modele.construitListesHalo(*voisinage); });
    long long fantomes = 0;
    for (const auto& l : modele.cellulesRecues) fantomes += static_cast<long long>(l.size());
    modele.echangeCellulesFantomes();
    const double tRafraichi = meilleur(std::max(essais, 200), [&] { modele.echangeCellulesFantomes(); });
    const char* D = d == 2 ? "2D" : "3D";
    auto nom = [&](const char* quoi) { return std::string(quoi) + "_" + D; };
    ligne(nom("cellules_par_processus").c_str(), reduit(static_cast<double>(actives), MPI_MIN), "cellules");
    ligne(nom("fantomes_par_processus").c_str(), reduit(static_cast<double>(fantomes), MPI_MIN), "cellules");
    ligne(nom("construitListesHalo").c_str(), reduit(tListes, MPI_MAX), "s");
    ligne(nom("echangeCellulesFantomes_temps").c_str(), reduit(tRafraichi, MPI_MAX), "s");
    ligne(nom("echangeCellulesFantomes").c_str(),
          reduit(fantomes > 0 ? fantomes / tRafraichi : 0.0, MPI_MIN), "fantomes/s");
    const double tInterpole = meilleur(essais, [&] { modele.interpoleStructuresAuxNoeuds(); });
    ligne(nom("interpoleStructuresAuxNoeuds").c_str(), reduit(actives / tInterpole, MPI_MIN), "cellules/s");
    const double tPoids = meilleur(essais, [&] { modele.calculePoidsNoeuds(nullptr); });
    ligne(nom("calculePoidsNoeuds").c_str(), reduit(actives / tPoids, MPI_MIN), "cellules/s");

    std::uint64_t empreintes[4] = {empreinteFantomes(modele), empreinteChamps(champs), 0, 0};
    for (int tour = 0; tour < 2; ++tour) {
      changeCellulesEnvoyees(modele, tour, d);
      modele.echangeCellulesFantomes();
      empreintes[2 + tour] = empreinteFantomes(modele);
    }
    if (rang() == 0)
      std::printf("empreintes_halo_%s fantomes %016llx champs %016llx changes %016llx %016llx\n", D,
                  static_cast<unsigned long long>(empreintes[0]), static_cast<unsigned long long>(empreintes[1]),
                  static_cast<unsigned long long>(empreintes[2]), static_cast<unsigned long long>(empreintes[3]));
    modele.libereCellulesFantomes();
  }
}
class ModeleMesure : public ModeleCellules {
public:
  void fixeMaillage(Partitionnement* p)
  {
    partition = p;
    maillage = &partition;
  }

private:
  Partitionnement* partition = nullptr;
};

struct BandeTransferts {
  std::vector<int> globaux;
  std::unique_ptr<Partitionnement> partitionnement;
  KvPartitionnement::MaillageT* maillage() const { return partitionnement->donneMaillage(); }
};

// Element to process by its centre: the slab it lies in, or the next one for
// the right half of each slab when `decale`.
std::vector<int> procsBande(const MaillageGenere& g, int P, bool decale)
{
  std::vector<int> procs(static_cast<std::size_t>(g.nbLignes()));
  for (int e = 0; e < g.nbLignes(); ++e) {
    double x = 0.0;
    for (int v = 0; v < 3; ++v) x += g.coordonnees[2 * (g.lignes[3 * e + v] - 1)] / 3.0;
    const int p = std::min(static_cast<int>(x), P - 1);
    procs[e] = decale && x - p > 0.5 ? (p + 1) % P : p;
  }
  return procs;
}

std::unique_ptr<BandeTransferts> bandeTransferts(const MaillageGenere& g, const std::vector<int>& procs)
{
  auto r = std::make_unique<BandeTransferts>();
  PartieEssai p = partieDe(g, procs, rang());
  r->globaux = p.elementsGlobaux;
  KvPartitionnement::MaillageT* m = p.maillage.release();
  construitTopologieComplete(*m);
  m->echangeCoordonneesExternes();
  r->partitionnement = std::make_unique<Partitionnement>(m->duplique(), m, 0);
  r->partitionnement->setNumerotationConcatenee(1);
  r->partitionnement->metAJourTables();
  return r;
}

// A model on the part with its grid, element state (all 1), zones and one
// structure read from `structure`.
struct AutomateMesure {
  AutomateMesure(BandeTransferts& b, double h, const std::string& structure) : bande(b)
  {
    Partitionnement* p = b.partitionnement.get();
    modele.fixeMaillage(p);
    const int P = nbProcessus();
    modele.candidatsEnvoi.assign(P, {});
    modele.cellulesRecues.assign(P, {});
    modele.cellulesEnvoyees.assign(P, {});
    modele.pasCellule = h;
    modele.gestionCellules = std::make_unique<GestionCellulesProfile>(true, true);
    for (Champ_Par** c : {&etat, &zone, &modele.zoneLiquide, &modele.zoneComplete}) {
      champs.emplace_back(creeChamp_ParVide(p, "P0_Scalaire_Par", "c", 1, 0));
      *c = champs.back().get();
      (*c)->initialise(1.0);
    }
    modele.champsSolutions = {nullptr, nullptr, etat};
    modele.champsParametres = {nullptr, nullptr, zone};
    ManagerDeFichier fichier(structure);
    std::unique_ptr<ManagerDeFichier> bloc(fichier.creeManagerCle("B"));
    modele.structures.push_back(new CA::StructurePuissance(*bloc));
    modele.gestionCellules->setMaillage(b.maillage());
    modele.gestionCellules->initialise(h, 1.3, nullptr);
  }

  BandeTransferts& bande;
  std::vector<std::unique_ptr<Champ_Par>> champs;
  Champ_Par* etat = nullptr;
  Champ_Par* zone = nullptr;
  ModeleMesure modele;
};

// What both transfer sections start from: the strip of 2P x 2 squares
// scaled by one half (one unit of x per process, as procsBande reads it),
// the cell size for about n cells per process, and one structure block in a
// folder of the master's, named on every process; the folder goes with the
// object.
struct BancTransferts {
  explicit BancTransferts(double n)
    : g(generateur::rectangleTriangles(2 * nbProcessus(), 2, false)), h(1.0 / std::sqrt(n)),
      dossier(rang() == 0 ? dossierTemporaire("bench_automate") : std::string())
  {
    for (double& x : g.coordonnees) x *= 0.5;
    commun = dossier;
    int longueur = static_cast<int>(commun.size());
    MPI_Bcast(&longueur, 1, MPI_INT, 0, communicateur());
    commun.resize(static_cast<std::size_t>(longueur));
    MPI_Bcast(commun.data(), longueur, MPI_CHAR, 0, communicateur());
    structure = commun + "/structure.kwd";
    if (rang() == 0)
      std::ofstream(structure) << "{ B= { Nom= A } { LoiCroissance= { TFusion= 933 } { PenteLiquidus= -5 } "
                                  "{ CoefficientPartage= 0.2 } { NbTermes= 1 } } { NbChampSolution= 1 } "
                                  "{ ChampSolution= Fs } { NbChampParametre= 4 } { ChampParametre= T A A W } }\n";
    MPI_Barrier(communicateur());
  }
  ~BancTransferts()
  {
    if (rang() == 0) std::filesystem::remove_all(dossier);
  }
  BancTransferts(const BancTransferts&) = delete;
  BancTransferts& operator=(const BancTransferts&) = delete;

  MaillageGenere g;
  double h;
  // The master's folder (empty elsewhere), its path on every process, and
  // the structure block in it.
  std::string dossier, commun, structure;
};

// The elements' places after the move: `nouveaux` gives each global
// element's new process, and an element's new number is its rank among the
// global elements of that process.
void fixeOrigines(BandeTransferts& avant, const std::vector<int>& nouveaux)
{
  std::vector<int> parProcessus(static_cast<std::size_t>(nbProcessus()), 0), numeros(nouveaux.size());
  for (std::size_t G = 0; G < nouveaux.size(); ++G) numeros[G] = parProcessus[static_cast<std::size_t>(nouveaux[G])]++;
  KvPartitionnement::PairOO<int, int>* origine = avant.maillage()->donneOrigineElements();
  const int nbElements = avant.maillage()->nbElementsLocaux();
  for (int e = 0; e < nbElements; ++e) {
    const int G = avant.globaux[e];
    origine[e].fixe(numeros[G], nouveaux[G]);
  }
}

// The piece of this process's `cellules` that the restart reads,
// <commun>/cellules-<rank>_0_0.vtu, every array in ASCII with `precision`
// digits; `rayons` writes a cell's four half-diagonals and its line end.
template <class Rayons>
void ecritPieceReprise(const std::string& commun, const GestionCellulesProfile& grille,
                       const std::vector<std::pair<std::uint32_t, EntreeCellule*>>& cellules, int precision,
                       Rayons rayons)
{
  std::ofstream f(commun + "/cellules-" + std::to_string(rang()) + "_0_0.vtu");
  f << "<VTKFile type=\"UnstructuredGrid\" version=\"0.1\" byte_order=\"LittleEndian\">\n  <UnstructuredGrid>\n"
    << "    <Piece NumberOfPoints=\"0\" NumberOfCells=\"" << cellules.size() << "\">\n      <CellData>\n";
  auto tableau = [&](const char* nom, auto valeur) {
    f << "        <DataArray type = \"Float32\" Name=\"" << nom << "\" format=\"ascii\">\n";
    for (const auto& [k, e] : cellules) valeur(k, e->donnees, e->element);
    f << "        </DataArray>\n";
  };
  f.precision(precision);
  tableau("Typeaa", [&](std::uint32_t, const DonneesCellulaire* d, int) { f << d->donneType() << "\n"; });
  tableau("Element", [&](std::uint32_t, const DonneesCellulaire*, int e) { f << e << "\n"; });
  tableau("Numero", [&](std::uint32_t k, const DonneesCellulaire*, int) { f << k << "\n"; });
  tableau("Grain", [&](std::uint32_t, const DonneesCellulaire* d, int) { f << *d->donneNumeroGrain(0) << "\n"; });
  tableau("Orientation",
          [&](std::uint32_t, const DonneesCellulaire* d, int) { f << *d->donneOrientation(0) << " \n"; });
  tableau("FractionEnveloppe", [&](std::uint32_t, const DonneesCellulaire*, int) { f << "1\n"; });
  tableau("Structure", [&](std::uint32_t, const DonneesCellulaire*, int) { f << "0\n"; });
  tableau("Centre", [&](std::uint32_t k, const DonneesCellulaire*, int) {
    double x[2];
    grille.centreCellule(k, x);
    f << x[0] << " " << x[1] << " \n";
  });
  tableau("Rayons", [&](std::uint32_t, const DonneesCellulaire* d, int) { rayons(f, d); });
  tableau("Aires", [&](std::uint32_t, const DonneesCellulaire*, int) { f << "0 1\n"; });
  f << "      </CellData>\n    </Piece>\n  </UnstructuredGrid>\n</VTKFile>\n";
}

// Sets the model of `r` to read back, as its first restart entry, the
// pieces written under `commun`, every element state 0 first.
void prepareReprise(AutomateMesure& r, const std::string& commun)
{
  r.etat->initialise(0.0);
  r.modele.repriseFichiers = {commun + "/cellules"};
  r.modele.repriseSorties = {"0"};
  r.modele.repriseCompteurs = {"0"};
}

void transferts2D(double n, int essais)
{
  const int P = nbProcessus();
  const BancTransferts banc(n);
  const MaillageGenere& g = banc.g;
  const double h = banc.h;
  const std::string& commun = banc.commun;
  const std::string& structure = banc.structure;

  double meilleurMigration = 0.0, meilleurReprise = 0.0, octets = 0.0, cellulesParProcessus = 0.0;
  long long controle = 0;
  for (int essai = 0; essai < essais; ++essai) {
    auto avant = bandeTransferts(g, procsBande(g, P, false));
    auto apres = bandeTransferts(g, procsBande(g, P, true));
    AutomateMesure a(*avant, h, structure);
    GestionCellulesProfile& grille = *a.modele.gestionCellules;
    const int nbElements = avant->maillage()->nbElementsLocaux();
    std::vector<int> tous(static_cast<std::size_t>(nbElements));
    for (int e = 0; e < nbElements; ++e) tous[e] = e;
    std::unique_ptr<Champ_Par> crees(creeChamp_ParVide(avant->partitionnement.get(), "P0_Scalaire_Par", "crees", 1, 0));
    grille.activeNouveauxElements(tous, crees.get(), a.modele.zoneLiquide, a.zone);
    std::vector<DCGrain*> grains;
    for (int i = 0; i < 16; ++i) {
      const float angle = 5.0f * i;
      grains.push_back(new DCGrain(i, 0, 2, &angle, false, false));
      a.modele.grainsConnus[i] = grains.back();
    }
    const double demi[4] = {0.4 * h, 0.4 * h, 0.4 * h, 0.4 * h};
    long long locales = 0, partantes = 0;
    const std::vector<int> nouveaux = procsBande(g, P, true);
    for (EntreeCellule* e = grille.premiere(); e != grille.fin(); e = grille.suivante()) {
      if (e->element < 0) continue;
      const std::uint32_t k = grille.numeroCourante();
      DCGrain* grain = grains[k % 16];
      double x[2];
      grille.centreCellule(k, x);
      e->donnees = k % 2 ? static_cast<DonneesCellulaire*>(new DCOctaedre(grain, demi, x, 0.1, 0.0, 1.0)) : grain;
      ++locales;
      partantes += nouveaux[avant->globaux[e->element]] != rang();
    }
    fixeOrigines(*avant, nouveaux);
    std::unique_ptr<Champ_Par> etatApres(creeChamp_ParVide(apres->partitionnement.get(), "P0_Scalaire_Par", "e", 1, 0));
    etatApres->initialise(1.0);
    long long envoyes = 0;
    const double tMigration = chronometre([&] {
      envoyes = a.modele.migreCellules(avant->maillage(), apres->maillage(), [&] { return etatApres.get(); });
    });
    meilleurMigration = std::max(meilleurMigration, reduit(static_cast<double>(partantes), MPI_MIN) / tMigration);
    octets = reduit(static_cast<double>(envoyes), MPI_SUM);
    cellulesParProcessus = reduit(static_cast<double>(locales), MPI_MIN);

    // The cells of every process written as its piece, then read back on
    // the first partition.
    {
      std::vector<std::pair<std::uint32_t, EntreeCellule*>> cellules;
      for (EntreeCellule* e = grille.premiere(); e != grille.fin(); e = grille.suivante())
        if (e->element >= 0 && e->donnees) cellules.emplace_back(grille.numeroCourante(), e);
      ecritPieceReprise(commun, grille, cellules, 6, [&](std::ostream& f, const DonneesCellulaire*) {
        f << demi[0] << " " << demi[1] << " " << demi[2] << " " << demi[3] << " \n";
      });
    }
    MPI_Barrier(communicateur());
    auto lecture = bandeTransferts(g, procsBande(g, P, false));
    AutomateMesure r(*lecture, h, structure);
    prepareReprise(r, commun);
    const double tReprise = chronometre([&] { r.modele.lisEntreeReprise(0, r.etat); });
    long long restaurees = 0;
    GestionCellulesProfile& lue = *r.modele.gestionCellules;
    for (EntreeCellule* e = lue.premiere(); e != lue.fin(); e = lue.suivante())
      restaurees += e->element >= 0 && e->donnees && e->donnees->donneType() != CodeCellule::liquide;
    meilleurReprise = std::max(meilleurReprise, reduit(static_cast<double>(restaurees), MPI_MIN) / tReprise);
    controle = static_cast<long long>(reduit(static_cast<double>(restaurees), MPI_SUM));
  }
  ligne("transferts_cellules_par_processus", cellulesParProcessus, "cellules");
  ligne("repartition_octets_envoyes", octets, "octets");
  ligne("repartition_cellules_migrees", meilleurMigration, "cellules/s/processus (objectif >= 5e6)");
  ligne("reprise_cellules_restaurees", meilleurReprise, "cellules/s/processus (objectif >= 1e6)");
  ligne("reprise_controle", static_cast<double>(controle), "cellules");
  MPI_Barrier(communicateur());
}


// An order-free digest of the cells a grid stores (cell number, type,
// element, and per structure the grain number, whether the grain is the
// table's, its cell count, the angle and envelope value bits) and of the
// waiting sites (cell, element, thresholds and germ types).
std::uint64_t melange(std::uint64_t h, std::uint64_t v)
{
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h * 0xff51afd7ed558ccdull;
}

template <class T>
std::uint64_t bits(T v)
{
  std::uint64_t b = 0;
  std::memcpy(&b, &v, sizeof(T));
  return b;
}

std::uint64_t empreinteCellules(ModeleCellules& m, long long& nb)
{
  GestionCellulesProfile& grille = *m.gestionCellules;
  std::uint64_t somme = 0;
  nb = 0;
  for (EntreeCellule* e = grille.premiere(); e != grille.fin(); e = grille.suivante()) {
    if (e->element < 0) continue;
    ++nb;
    const std::uint32_t k = grille.numeroCourante();
    DonneesCellulaire* d = e->donnees;
    std::uint64_t h = melange(melange(k, static_cast<std::uint64_t>(e->element)), d ? d->donneType() + 100 : 7);
    for (int n = 0; d && n < d->donneNombreStructures(); ++n) {
      h = melange(h, static_cast<std::uint64_t>(d->donneTypeStructure(n) + 100));
      if (const int* g = d->donneNumeroGrain(n)) {
        h = melange(h, static_cast<std::uint64_t>(*g));
        const auto it = m.grainsConnus.find(*g);
        h = melange(h, it != m.grainsConnus.end() && it->second == d->donneGrain(n));
      }
      h = melange(h, static_cast<std::uint64_t>(d->donneNombreCellules(n)));
      if (const float* a = d->donneOrientation(n)) h = melange(h, bits(a[0]));
      const int nbValeurs = d->donneTypeStructure(n) == CodeCellule::spherolite ? 3 : 10;
      if (const double* v = d->donneDimensions(n))
        for (int j = 0; j < nbValeurs; ++j) h = melange(h, bits(v[j]));
    }
    somme += h;
  }
  return somme;
}

std::uint64_t empreinteSites(ModeleCellules& m, long long& nb)
{
  std::uint64_t somme = 0;
  nb = 0;
  for (const auto& [k, site] : m.sitesGermination) {
    ++nb;
    std::uint64_t h = melange(k, static_cast<std::uint64_t>(site.element));
    for (const auto& [seuil, germe] : site.germes) {
      h = melange(melange(h, bits(seuil)), static_cast<std::uint64_t>(germe->donneType() + 100));
      if (const double* v = germe->donneDimensions(0)) h = melange(h, bits(v[0]));
    }
    somme += h;
  }
  return somme;
}

// Each process's figures, printed by the master in rank order.
void lignesParProcessus(const char* nom, const std::vector<long long>& valeurs)
{
  const int P = nbProcessus();
  std::vector<long long> tous(valeurs.size() * static_cast<std::size_t>(P));
  MPI_Gather(valeurs.data(), static_cast<int>(valeurs.size()), MPI_LONG_LONG, tous.data(),
             static_cast<int>(valeurs.size()), MPI_LONG_LONG, 0, communicateur());
  if (rang() != 0) return;
  for (int p = 0; p < P; ++p) {
    std::printf("%s[%d]", nom, p);
    for (std::size_t j = 0; j < valeurs.size(); ++j) std::printf(" %lld", tous[p * valeurs.size() + j]);
    std::printf("\n");
  }
}

// Untimed: the repartitioning of transferts2D on a grid that holds every
// kind of cell (table grains, envelopes on a table grain or on their own,
// eutectics, spherulites, multiples, liquid, air, recreated grains) and
// waiting sites, then a restart from the migrated cells; prints the digests,
// bytes sent and counts of each process, to compare two builds.
void controleTransferts2D(double n)
{
  const int P = nbProcessus();
  const BancTransferts banc(n);
  const MaillageGenere& g = banc.g;
  const double h = banc.h;
  const std::string& commun = banc.commun;
  const std::string& structure = banc.structure;

  auto avant = bandeTransferts(g, procsBande(g, P, false));
  auto apres = bandeTransferts(g, procsBande(g, P, true));
  AutomateMesure a(*avant, h, structure);
  ModeleCellules& m = a.modele;
  GestionCellulesProfile& grille = *m.gestionCellules;
  const int nbElements = avant->maillage()->nbElementsLocaux();
  std::vector<int> tous(static_cast<std::size_t>(nbElements));
  for (int e = 0; e < nbElements; ++e) tous[e] = e;
  std::unique_ptr<Champ_Par> crees(creeChamp_ParVide(avant->partitionnement.get(), "P0_Scalaire_Par", "crees", 1, 0));
  grille.activeNouveauxElements(tous, crees.get(), m.zoneLiquide, a.zone);
  std::vector<DCGrain*> grains;
  for (int i = 0; i < 16; ++i) {
    const float angle = 5.0f * i + 0.25f;
    grains.push_back(new DCGrain(i, 0, 2, &angle, false, false));
    *grains.back()->nombreCellules(0) = 10 + i;
    m.grainsConnus[i] = grains.back();
  }
  // A grain of the same number on every process, outside the table: each
  // envelope that carries it holds its own copy.
  auto grainPrive = [&](int numero) {
    const float angle = 1.5f * numero;
    auto* grain = new DCGrain(numero, 0, 2, &angle, false, false);
    grain->rendPrive();
    *grain->nombreCellules(0) = 3;
    return grain;
  };
  for (EntreeCellule* e = grille.premiere(); e != grille.fin(); e = grille.suivante()) {
    if (e->element < 0) continue;
    const std::uint32_t k = grille.numeroCourante();
    DCGrain* grain = grains[(k / 3) % 16];
    double x[2];
    grille.centreCellule(k, x);
    const double demi[4] = {0.4 * h + 1e-3 * (k % 7), 0.3 * h, 0.4 * h, 0.2 * h + 1e-4 * (k % 5)};
    DonneesCellulaire* d = nullptr;
    switch (k % 13) {
      case 0: case 1: case 2: case 3: d = grain; break;
      case 4: case 5: d = new DCOctaedre(grain, demi, x, 0.1 + 1e-3 * (k % 11), 0.0, 1.0); break;
      case 6: {
        auto* o = new DCOctaedre(grainPrive(40 + static_cast<int>(k % 5)), demi, x, 0.2, 0.0, 1.0);
        o->prendGrain();
        d = o;
        break;
      }
      case 7: d = new DCEutectique(grain, demi, x, 0.3, 0.0, 2.0); break;
      case 8: d = DCLiquide::instance(); break;
      case 9: {
        const int numero = 100000 + static_cast<int>(k);
        auto* s = new DCSpherolite(numero, 0.3 * h, 2, x, 0.05, false, false);
        m.grainsConnus[numero] = s;
        d = s;
        break;
      }
      case 10:
        d = new DCMultiple(grain, new DCOctaedre(grains[(k / 7) % 16], demi, x, 0.4, 0.0, 1.0));
        break;
      case 11: d = k % 2 ? static_cast<DonneesCellulaire*>(DCAir::instance()) : DCGrainRecreee::instance(); break;
      default: d = nullptr; break;
    }
    e->donnees = d;
    // A few waiting sites, with germs of two kinds.
    if (k % 97 == 0) {
      GermesCellule& site = m.sitesGermination[k];
      site.element = e->element;
      for (int j = 0; j < 1 + static_cast<int>(k % 3); ++j) {
        auto* germe = new DCOctaedre(new DCGrain(-1, 0, 2, false, false), 0.01 * (j + 1));
        germe->prendGrain();
        site.germes.emplace_back(1.0 + 0.5 * j + 1e-3 * (k % 17), germe);
      }
    }
    if (k % 389 == 1) m.sitesGermination[k].element = e->element; // fired: nothing left to carry
  }
  const std::vector<int> nouveaux = procsBande(g, P, true);
  fixeOrigines(*avant, nouveaux);
  std::unique_ptr<Champ_Par> etatApres(creeChamp_ParVide(apres->partitionnement.get(), "P0_Scalaire_Par", "e", 1, 0));
  etatApres->initialise(1.0);
  const long long envoyes = m.migreCellules(avant->maillage(), apres->maillage(), [&] { return etatApres.get(); });
  long long nbCellules = 0, nbSites = 0;
  const std::uint64_t hCellules = empreinteCellules(m, nbCellules);
  const std::uint64_t hSites = empreinteSites(m, nbSites);
  long long grainsTable = 0;
  std::uint64_t hTable = 0;
  for (const auto& [numero, d] : m.grainsConnus) {
    ++grainsTable;
    hTable += melange(static_cast<std::uint64_t>(numero), static_cast<std::uint64_t>(d->donneType() + 100));
  }
  lignesParProcessus("controle_migration", {envoyes, nbCellules, nbSites, grainsTable,
                                            static_cast<long long>(hCellules), static_cast<long long>(hSites),
                                            static_cast<long long>(hTable)});

  // The grain and envelope cells written as pieces, then read back on the
  // first partition.
  {
    std::vector<std::pair<std::uint32_t, EntreeCellule*>> cellules;
    for (EntreeCellule* e = grille.premiere(); e != grille.fin(); e = grille.suivante())
      if (e->element >= 0 && e->donnees &&
          (e->donnees->donneType() == CodeCellule::grain || e->donnees->donneType() == CodeCellule::octaedre))
        cellules.emplace_back(grille.numeroCourante(), e);
    ecritPieceReprise(commun, grille, cellules, 9, [&](std::ostream& f, const DonneesCellulaire* d) {
      const double* v = d->donneDimensions(0);
      for (int j = 0; j < 4; ++j) f << (v ? v[j] : 0.4 * h) << " ";
      f << "\n";
    });
  }
  MPI_Barrier(communicateur());
  auto lecture = bandeTransferts(g, procsBande(g, P, false));
  AutomateMesure r(*lecture, h, structure);
  prepareReprise(r, commun);
  r.modele.lisEntreeReprise(0, r.etat);
  long long nbRestaurees = 0;
  const std::uint64_t hReprise = empreinteCellules(r.modele, nbRestaurees);
  lignesParProcessus("controle_reprise", {nbRestaurees, static_cast<long long>(hReprise)});
  MPI_Barrier(communicateur());
}
} // namespace

int main(int argc, char** argv)
{
  const char* filtre = argc > 1 && std::isalpha(static_cast<unsigned char>(argv[1][0])) ? argv[1] : nullptr;
  if (filtre) {
    --argc;
    ++argv;
  }
  const auto retenue = [&](const char* section) { return !filtre || std::strcmp(section, filtre) == 0; };
  const double n3 = argc > 1 ? std::atof(argv[1]) : 1e7;
  const int n2 = argc > 2 ? std::atoi(argv[2]) : 1000000;
  const int essais = argc > 3 ? std::atoi(argv[3]) : 3;
  const int nr = argc > 4 ? std::atoi(argv[4]) : 1000000;
  // Ghost refresh and projections: cells per process (the 4 10^6
  // cells in 2-D and 128^3 in 3-D are reached at 4 processes).
  const double nHalo2 = argc > 5 ? std::atof(argv[5]) : 1e6;
  const double nHalo3 = argc > 6 ? std::atof(argv[6]) : 128.0 * 128.0 * 128.0 / 4;
  // Transfers: 2-D cells per process.
  const double nt = argc > 7 ? std::atof(argv[7]) : 1e6;
  if (!(n3 >= 1000 && n3 <= 1e9) || n2 < 100 || essais < 1 || nr < 100 || nr > 100000000 ||
      !(nHalo2 >= 100 && nHalo2 <= 1e9) || !(nHalo3 >= 1000 && nHalo3 <= 1e9) || !(nt >= 100 && nt <= 1e8)) {
    std::fprintf(stderr, "Erreur : bench_automate [section] [N3 [N2 [essais [NR [NH2 [NH3 [NT]]]]]]], N3 >= 1000, N2 >= 100, "
                         "essais >= 1, 100 <= NR <= 1e8, NH2 >= 100, NH3 >= 1000, 100 <= NT <= 1e8\n");
    return 1;
  }
  const char* const sections[] = {"stockage3D",       "croissance2D", "changementsDeZone", "cellulesAEcrire",
                                  "fichiersCellules", "halo2D",       "halo3D",            "transferts2D",
                                  "controleTransferts2D"};
  if (filtre && std::find_if(std::begin(sections), std::end(sections),
                             [&](const char* s) { return std::strcmp(s, filtre) == 0; }) == std::end(sections)) {
    std::fprintf(stderr, "Erreur : bench_automate, section inconnue %s\n", filtre);
    return 1;
  }
  return executeBench([&] {
    ligne("processus", nbProcessus(), "");
    if (retenue("stockage3D")) stockage3D(n3, essais);
    if (retenue("croissance2D")) croissance2D(n2, essais);
    if (retenue("changementsDeZone")) changementsDeZone(essais);
    if (retenue("cellulesAEcrire")) cellulesAEcrire(nr, essais);
    if (retenue("fichiersCellules")) fichiersCellules(n2, essais);
    if (retenue("halo2D")) haloEtProjections(2, nHalo2, essais);
    if (retenue("halo3D")) haloEtProjections(3, nHalo3, essais);
    if (retenue("transferts2D")) transferts2D(nt, essais);
    // Untimed, asked for by name only.
    if (filtre && std::strcmp(filtre, "controleTransferts2D") == 0) controleTransferts2D(nt);
    lignesPicMemoire("bench_automate");
    return 0;
  });
}
