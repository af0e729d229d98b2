// The blocks of the geometric builders that read outside input beside the
// shapes: the geometres, the volume-element generators, the motions of a
// frame (with the trajectory file they include), the sphere packing's laws
// and the fictitious-element model's keys.
//
// The first byte chooses the family, the second the registered class (or,
// for the packing, the algorithm, dimension and options); the rest is the
// block's content, optionally followed by a line "%%" and the content of a
// file "a.kwd" that the block can name ("{ Fichier: a.kwd }", "{ CoorSites:
// a.kwd }"...). A volume element built without error answers its distances
// at a few points; a packing read without error is filled (at most a few
// hundred spheres). With NUV_FUZZ_LISTE set in the environment, the target
// first prints each class's family and second byte (to write seeds).
#include "SupportsFuzz.h"

#include "geometrie/Geometre.h"
#include "geometrie/empilement/EmpilementSpheres.h"
#include "geometrie/formes/SolveurMouvement.h"
#include "geometrie/ver/FormeNewVERDefaut.h"
#include "modeles/ModeleElementsFictifs.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::unique_ptr<ManagerDeFichier> bloc(std::unique_ptr<ManagerDeFichier>& fichier, const std::string& debut,
                                       const std::string& reste)
{
  const std::string texte = "{ S= " + debut + " " + reste + " }\n";
  fuzz::ecrit("bloc.kwd", reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size());
  fichier = std::make_unique<ManagerDeFichier>("bloc.kwd");
  return std::unique_ptr<ManagerDeFichier>(fichier->creeManagerCle("S"));
}

// "Voronoi2" -> "{ Type= Voronoi } { Dimension= 2 }".
std::string typeEtDimension(std::string type)
{
  std::string dimension;
  if (!type.empty() && type.back() >= '0' && type.back() <= '9') {
    dimension = " { Dimension= " + type.substr(type.size() - 1) + " }";
    type.pop_back();
  }
  return "{ Type= " + type + " }" + dimension;
}

const double points[3][3] = {{0.5, 0.5, 0.5}, {0, 0, 0}, {0.25, 2, -1}};

// The most random sites a volume-element generator is fuzzed with.
const int nbSitesMaxVER = 20000;

void interroge(FormeNewVERDefaut& ver)
{
  for (const double* x : points) {
    (void)ver.distanceSignee(x);
    (void)ver.estDedans(x, 1e-9);
    for (int k : {0, 1, ver.nombreCellules - 1}) {
      if (k < 0 || k >= ver.nombreCellules) continue;
      (void)ver.distanceCellule(k, x);
      (void)ver.estDansCellule(k, x, 1e-9);
    }
    for (int c : {0, ver.nombreCouleurs - 1}) {
      if (c < 0 || c >= ver.nombreCouleurs) continue;
      (void)ver.distanceCouleur(c, x);
    }
  }
}

template <class Registre>
void liste(int famille, const Registre& registre)
{
  int indice = 0;
  for (const auto& entree : registre) std::fprintf(stderr, "%d %d %s\n", famille, indice++, entree.first.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  fuzz::initialiseSupports(argc, argv);
  if (std::getenv("NUV_FUZZ_LISTE")) {
    liste(0, registreGeometres());
    liste(1, registreFormesVER());
    liste(2, registreSolveursMouvement());
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  if (taille < 2) return 0;
  const int famille = octets[0] % 5;
  const int choix = octets[1];
  const std::string reste =
      fuzz::separeAnnexe(std::string(reinterpret_cast<const char*>(octets + 2), taille - 2), "a.kwd");
  fuzz::executeProtege([&] {
    std::unique_ptr<ManagerDeFichier> fichier;
    if (famille == 0) {  // a geometre (it keeps its block)
      if (registreGeometres().taille() == 0) return;
      std::unique_ptr<ManagerDeFichier> b =
          bloc(fichier, "{ Type= " + fuzz::nomParIndice(registreGeometres(), choix) + " }", reste);
      if (b) std::unique_ptr<Geometre> geometre(Geometre::creeGeometre(b.get()));
    } else if (famille == 1) {  // a volume-element generator
      if (registreFormesVER().taille() == 0) return;
      std::unique_ptr<ManagerDeFichier> b =
          bloc(fichier, typeEtDimension(fuzz::nomParIndice(registreFormesVER(), choix)), reste);
      if (!b) return;
      // A generator builds the sites it is asked for: millions of them are a
      // large job, not a fault, and would only stall the search.
      if (b->existeCle(std::string("Data.NbSites"))) {
        int n = 0;
        b->lireCleFormatee(n, std::string("Data.NbSites"));
        if (n > nbSitesMaxVER) return;
      }
      std::unique_ptr<FormeNewVERDefaut> ver(FormeNewVERDefaut::creeFormeVER(b.get()));
      if (ver) interroge(*ver);
    } else if (famille == 2) {  // a motion of a frame
      if (registreSolveursMouvement().taille() == 0) return;
      std::unique_ptr<ManagerDeFichier> b =
          bloc(fichier, "{ Type= " + fuzz::nomParIndice(registreSolveursMouvement(), choix) + " }", reste);
      if (b) std::unique_ptr<SolveurMouvement> mouvement(SolveurMouvement::creeSolveurMouvement(b.get()));
    } else if (famille == 3) {  // a sphere packing: its size and security laws
      std::unique_ptr<ManagerDeFichier> b = bloc(fichier, "", reste);
      if (!b) return;
      const int algorithme = 1 + choix % 2;
      const int dimension = 2 + choix / 2 % 2;
      const int loiEnRayon = choix / 4 % 2;
      const int optimisation = choix / 8 % 4;
      const bool securite = choix / 32 % 2 == 1;
      const double densite = choix / 64 % 2 == 1 ? 0.5 : 0.0;
      const double longueurs[3] = {1.0, 1.0, 1.0};
      const int nbSitesMax = 300;
      std::unique_ptr<ManagerDeFichier> blocTaille(b->creeManagerCle("Taille"));
      std::unique_ptr<ManagerDeFichier> blocSecurite(securite ? b->creeManagerCle("Securite") : nullptr);
      std::unique_ptr<EmpilementSpheres> empilement;
      if (securite)
        empilement = std::make_unique<EmpilementSpheres>(algorithme, dimension, nbSitesMax, longueurs, blocTaille.get(),
                                                         blocSecurite.get(), loiEnRayon, optimisation);
      else if (densite > 0.0)
        empilement = std::make_unique<EmpilementSpheres>(algorithme, dimension, nbSitesMax, longueurs, blocTaille.get(),
                                                         loiEnRayon, optimisation, densite);
      else
        empilement = std::make_unique<EmpilementSpheres>(algorithme, dimension, nbSitesMax, longueurs, blocTaille.get(),
                                                         loiEnRayon, optimisation);
      empilement->remplir();
    } else {  // the fictitious-element model's keys (it owns its block)
      std::unique_ptr<ManagerDeFichier> b = bloc(fichier, "{ Type= ModeleElementsFictifs }", reste);
      if (b) ModeleElementsFictifs modele(b.release());
    }
  });
  return 0;
}
