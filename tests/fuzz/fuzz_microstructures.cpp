// The blocks of the models that put a microstructure onto the mesh (the
// fibre screen, the zone projection, the grain models), of the geometre and
// frame-motion models, and two particles read from a stream.
//
// The first byte chooses the reader: below 0xF0 a model of the list below
// (counted modulo its length), else the particles. For a model, the rest is
// its block's content after its "Type", optionally followed by a line "%%"
// and the content of a file "a.kwd" the block can include ("{ Fichier: a.kwd
// }"). For the particles, the rest is the stream: two particles one after
// the other, which then answer their gap, skeleton distance, overlap
// correction and wall pushes, and print and read back.
#include "SupportsFuzz.h"

#include "materiaux/particules/Particules.h"
#include "modeles/Modele.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace {

const char* const modeles[] = {"ModeleEcran",
                               "ModeleProjection",
                               "ModeleDeGeometres",
                               "ModeleDeMouvements",
                               "ModeleComposantesConnexes",
                               "ModeleEllipse",
                               "ModeleEstimationParNoyau",
                               "ModeleIndicesPhases",
                               "ModeleSwappingLS",
                               "ModeleVERSurMaillage",
                               "ModeleVolumeGrains"};

void particules(const std::string& texte)
{
  std::istringstream flux(texte);
  nuv::Particules a(3), b(3);
  a.lire(flux);
  b.lire(flux);
  if (a.donneDimension() != b.donneDimension()) return;
  (void)a.distance(b);
  (void)a.distanceAxes(b);
  (void)a.correctionRecouvrement(b, 0.1);
  (void)a.estIdentique(b);
  (void)a.directionVers(b);
  const double p[3] = {0, 0, 0}, v1[3] = {1, 0, 0}, v2[3] = {0, 1, 0};
  if (a.donneDimension() == 2)
    (void)a.repousseParoiDroite(p, v1);
  else
    (void)a.repousseParoiPlan(p, v1, v2);
  std::stringstream copie;
  copie.precision(17);
  a.ecrire(copie);
  nuv::Particules relue(a.donneDimension());
  relue.lire(copie);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  fuzz::initialiseSupports(argc, argv);
  // A name of the list that is not registered would leave its model unfuzzed.
  for (const char* type : modeles)
    if (!registreTypesModeles().trouve(type)) {
      std::fprintf(stderr, "%s n'est pas un type de modele\n", type);
      std::abort();
    }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  if (taille < 1) return 0;
  const std::string reste(reinterpret_cast<const char*>(octets + 1), taille - 1);
  fuzz::executeProtege([&] {
    if (octets[0] >= 0xF0) {
      particules(reste);
      return;
    }
    const char* type = modeles[octets[0] % (sizeof(modeles) / sizeof(modeles[0]))];
    Modele* prototype = registreTypesModeles().trouve(type);
    if (!prototype) return;
    const std::string texte = "{ S= { Type= " + std::string(type) + " } { Nom= fuzz } " +
                              fuzz::separeAnnexe(reste, "a.kwd") + " }\n";
    fuzz::ecrit("bloc.kwd", reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size());
    ManagerDeFichier fichier("bloc.kwd");
    std::unique_ptr<ManagerDeFichier> bloc(fichier.creeManagerCle("S"));
    if (!bloc) return;
    // The model owns its block.
    std::unique_ptr<Modele> modele(prototype->CloneMDF(bloc.release()));
  });
  return 0;
}
