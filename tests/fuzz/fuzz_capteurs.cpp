// The sensor and probe models' blocks, and the measuring points they hold on
// the mesh of the computation.
//
// The first byte chooses: a "ModeleCapteur" or a "ModeleGetChamp" block (the
// rest is the block's content), or measuring points (the second byte gives
// the dimension and the support mesh, the rest is read as coordinates),
// located in the mesh, interpolated in fields and moved by a field.
#include "SupportsFuzz.h"

#include "champs/parallele/Champ_Par.h"
#include "entreesortie/ModeleCapteur.h"
#include "entreesortie/PointsDeMesure.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

void mesure(const std::uint8_t* octets, std::size_t taille)
{
  const int dimension = 1 + octets[0] % 3;
  fuzz::Support& support = fuzz::supports()[(octets[0] / 3) % 2];
  std::istringstream flux(std::string(reinterpret_cast<const char*>(octets + 1), taille - 1));
  std::vector<double> x;
  for (double v; x.size() < 48 && flux >> v;) x.push_back(v);
  x.resize(x.size() - x.size() % static_cast<std::size_t>(dimension));
  PointsDeMesure points(dimension, x);
  Partitionnement* p = support.partitionnement.get();
  points.localise(*p->donneMaillage());
  const int d = p->donneMaillage()->donneDimension();
  std::unique_ptr<Champ_Par> noeuds(creeChamp_ParVide(p, "P1_Scalaire_Par", "T", 1, 0));
  std::unique_ptr<Champ_Par> elements(creeChamp_ParVide(p, "P0_Vecteur_Par", "V", d, 0));
  std::unique_ptr<Champ_Par> position(creeChamp_ParVide(p, "P1_Vecteur_Par", "X", d, 0));
  for (int i = 0; i < points.nbPoints(); ++i) {
    if (!points.estAMoi(i)) continue;
    (void)points.valeur(*noeuds, i);
    (void)points.valeur(*elements, i);
    (void)points.recueilleSurMaitre(*noeuds, i, 2001);
  }
  points.deplace(*p->donneMaillage(), *position);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  fuzz::initialiseSupports(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  if (taille < 2) return 0;
  const int choix = octets[0] % 3;
  fuzz::executeProtege([&] {
    if (choix == 2) {
      mesure(octets + 1, taille - 1);
      return;
    }
    const std::string texte = std::string("{ S= { Type= ") + (choix == 0 ? "ModeleCapteur" : "ModeleGetChamp") +
                              " } " + std::string(reinterpret_cast<const char*>(octets + 1), taille - 1) + " }\n";
    fuzz::ecrit("capteur.kwd", reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size());
    ManagerDeFichier donnees("capteur.kwd");
    std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle("S"));
    if (!bloc) return;
    if (choix == 0)
      ModeleCapteur capteur(bloc.release());
    else
      ModeleGetChamp sonde(bloc.release());
  });
  return 0;
}
