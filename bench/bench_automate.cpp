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
//    second, and the packing (SizePack, Pack) of every envelope into one
//    buffer, in cells per second.
//  - zone changes: every process holds a slab of 10^5 triangles under
//    about 100 cells each (h = 0.07 on unit squares); all of them leave the structure's zone (cells
//    saved to their element files in a private CalcFolder), then enter it
//    again (cells restored, files deleted), in cells saved and restored per
//    second; then, with automatic creation, all of them enter a zone of
//    nucleation sites (a volume record, about one nucleus per 100 cells), in
//    claimed cells per second.
// Prints the slowest process's rate (best of the runs) and a checksum.
//
//   bench_automate [N3 [N2 [runs]]]   defaults 10000000, 1000000, 3

#include "OutilsBench.h"
#include "automate/DCGrain.h"
#include "automate/DCOctaedre.h"
#include "automate/DonneesCellulaire.h"
#include "automate/GestionCellulesProfile.h"
#include "automate/LoisCroissance.h"
#include "automate/VoisinageCellulaire.h"
#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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
  const double tCapture = meilleur(essais, [&] {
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
          c->libere();
          c = avant;
        }
      }
  });
  const double cellules = static_cast<double>(cote) * cote;
  ligne("cellules_2D_par_processus", cellules, "cellules");
  ligne("calculeCapture", reduit(cellules / tCapture, MPI_MIN), "appels/s");
  ligne("tentatives_de_capture", reduit(static_cast<double>(captures), MPI_SUM), "");
  ligne("cellules_capturees", reduit(static_cast<double>(prises), MPI_SUM), "");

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
  ligne("Pack", reduit(static_cast<double>(enveloppes.size()) / tPack, MPI_MIN), "cellules/s");
  ligne("octets_emballes", reduit(static_cast<double>(octets), MPI_SUM), "octets");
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

} // namespace

int main(int argc, char** argv)
{
  const double n3 = argc > 1 ? std::atof(argv[1]) : 1e7;
  const int n2 = argc > 2 ? std::atoi(argv[2]) : 1000000;
  const int essais = argc > 3 ? std::atoi(argv[3]) : 3;
  if (!(n3 >= 1000 && n3 <= 1e9) || n2 < 100 || essais < 1) {
    std::fprintf(stderr, "Erreur : bench_automate [N3 [N2 [essais]]], N3 >= 1000, N2 >= 100, essais >= 1\n");
    return 1;
  }
  return executeBench([&] {
    ligne("processus", nbProcessus(), "");
    stockage3D(n3, essais);
    croissance2D(n2, essais);
    changementsDeZone(essais);
    lignesPicMemoire("bench_automate");
    return 0;
  });
}
