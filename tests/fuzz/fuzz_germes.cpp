// The automaton's nucleation files: each is read as the model reads a
// structure's "Germes" file, the lists go into the grid's site tables (fixed
// sites, volume, plane and mesh-surface zones, predetermined grains), and the
// cells of one element of the support mesh are then seeded as new cells.
//
// The meshes are the unit square in 8 triangles and the unit cube in
// tetrahedra, with their face neighbours and boundary faces (the
// mesh-surface zones seed along them). The first byte chooses the dimension
// (bit 0), the element (bit 1: the first or the fourth), the enthalpy and
// elongation options (bits 2, 3) and the cell size (the rest: 1/2 to 1/17 of
// the unit side); the rest is the first structure's file, optionally
// followed by a line "%%" and the second structure's.
#include "OutilsFuzz.h"

#include "automate/DonneesCellulaire.h"
#include "automate/GestionCellulesProfile.h"
#include "automate/LoisCroissance.h"
#include "automate/ModeleCellules.h"
#include "champs/parallele/Champ_Par.h"
#include "maillage/ListeIndices.h"
#include "maillage/Simplex.h"
#include "parallele/MaillageT.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/localisation/OutilsLocalisation.h"
#include "parallele/partitionnement/Partitionnement.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Per dimension, made once: the mesh, two growth structures with their zone
// fields on it and a field of active elements.
struct Structures {
  std::unique_ptr<Partitionnement> partitionnement;
  std::unique_ptr<ManagerDeFichier> fichier;
  std::vector<CA::Structure*> liste;
  std::unique_ptr<Champ_Par> actifs;
};

Structures& structures(int d)
{
  // Kept to the end of the process: the readers' registries go first.
  static Structures* const parDimension = new Structures[2];
  return parDimension[d - 2];
}

void prepareStructures(int d)
{
  Structures& s = structures(d);
  const MaillageGenere g = d == 2 ? generateur::rectangleTriangles(2, 2, false) : generateur::boiteTetraedres(1, 1, 1, false);
  PartieEssai partie = partieDe(g, std::vector<int>(static_cast<std::size_t>(g.nbLignes() - g.nbFaces), 0), 0);
  KvPartitionnement::MaillageT* m = partie.maillage.release();
  essai::construitTopologieComplete(*m);
  m->echangeCoordonneesExternes();
  s.partitionnement = std::make_unique<Partitionnement>(m->duplique(), m, 0);
  s.partitionnement->setNumerotationConcatenee(1);
  s.partitionnement->metAJourTables();
  Partitionnement* p = s.partitionnement.get();
  std::filesystem::create_directories(fuzz::dossier() + "_supports");
  const std::string chemin = fuzz::dossier() + "_supports/structures" + std::to_string(d) + ".kwd";
  const std::string champs = "{ NbChampSolution= 1 } { ChampSolution= Fs } { NbChampParametre= 4 } "
                             "{ ChampParametre= T A A W } ";
  std::ofstream(chemin) << "{ S0= { Nom= A } { LoiCroissance= { TFusion= 933 } { PenteLiquidus= -5 } "
                           "{ CoefficientPartage= 0.2 } { NbTermes= 1 } } " + champs + "}\n"
                        << "{ S1= { Nom= B } { ZonePateuse= { MethodeCalcul= ReRf } { Lambda1= 0.001 } } "
                           "{ LoiCroissance= { TFusion= 900 } { PenteLiquidus= -3 } { CoefficientPartage= 0.1 } "
                           "{ NbTermes= 1 } } " + champs + "}\n";
  s.fichier = std::make_unique<ManagerDeFichier>(chemin.c_str());
  for (const char* cle : {"S0", "S1"}) {
    std::unique_ptr<ManagerDeFichier> b(s.fichier->creeManagerCle(cle));
    CA::Structure* st = new CA::StructurePuissance(*b);
    st->creeChampsZone(p);
    s.liste.push_back(st);
  }
  s.actifs.reset(creeChamp_ParVide(p, "P0_Scalaire_Par", "Actifs", 1, 0));
  s.actifs->initialise(1.0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  fuzz::demarre(argc, argv);
  static ContexteParallele contexte(0, PETSC_COMM_WORLD);
  contexteParallele = &contexte;
  prepareStructures(2);
  prepareStructures(3);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  if (taille < 1) return 0;
  fuzz::vide();
  const int d = 2 + (octets[0] & 1);
  const int element = 3 * ((octets[0] >> 1) & 1);
  const bool enthalpie = (octets[0] >> 2) & 1;
  const bool etendue = (octets[0] >> 3) & 1;
  const double h = 1.0 / (2 + (octets[0] >> 4));
  const std::string premier =
      fuzz::separeAnnexe(std::string(reinterpret_cast<const char*>(octets + 1), taille - 1), "b.txt");
  fuzz::ecrit("a.txt", reinterpret_cast<const std::uint8_t*>(premier.data()), premier.size());

  std::vector<std::vector<double>> sites(2);
  ModeleCellules::lisFichierGermes(fuzz::dossier() + "/a.txt", sites[0]);
  ModeleCellules::lisFichierGermes(fuzz::dossier() + "/b.txt", sites[1]);

  Structures& s = structures(d);
  KvPartitionnement::MaillageT* maillage = s.partitionnement->donneMaillage();
  for (int k = 0; k < 2; ++k) {
    Champ_Par* zone = s.liste[k]->donneChampZone();
    for (int e = 0; e < maillage->nbElementsLocaux(); ++e) *zone->getAdresseValeur(e, 0) = e == element ? 2.0 : 0.0;
  }

  TableGrains grains;
  GermesEnAttente enAttente;
  GestionCellulesProfile grille(true, true);
  fuzz::executeProtege([&] {
    grille.setMaillage(maillage);
    grille.initialise(h, 1.3, nullptr);
    grille.alloueProfil(s.actifs.get(), true);
    std::ostringstream journal;
    grille.lireSitesGermination(sites, grains, journal, enthalpie, etendue);

    // The element's cells come as liquid new cells, then take their nuclei.
    std::unique_ptr<Simplex> simplexe(maillage->creeSimplex());
    maillage->remplitSimplex(element, simplexe.get());
    double lo[3], hi[3], lambda[4], x[3];
    simplexe->boiteEnglobante(lo, hi);
    const GestionCellules::BoiteCellules cases = grille.boiteCellules(lo, hi);
    std::vector<std::uint32_t> nouvelles;
    for (long long m = 0; m < cases.total; ++m) {
      const std::uint32_t k = grille.celluleDeBoite(cases, m, x);
      lot::coordonneesBarycentriques(*simplexe, x, lambda);
      bool dedans = true;
      for (int j = 0; j <= d; ++j) dedans = dedans && lambda[j] >= 0.0;
      if (!dedans) continue;
      grille.placeCelluleVerifiee(k, {element, DCLiquide::instance()});
      nouvelles.push_back(k);
    }
    grille.germeCellulesNouvelles(element, *simplexe, nouvelles, s.liste, grains, enAttente);
  });

  // What the seeding made: waiting germs, the cells' data, the grains.
  for (auto& [c, site] : enAttente)
    for (auto& germe : site.germes)
      if (germe.second) germe.second->detruit();
  for (EntreeCellule* e = grille.premiere(); e != grille.fin(); e = grille.suivante())
    if (e->donnees) {
      e->donnees->libere();
      e->donnees = nullptr;
    }
  for (auto& [n, g] : grains) delete g;
  return 0;
}
