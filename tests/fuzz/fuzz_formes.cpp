// The key reading of the analytic shapes, the local frames and the motion
// solvers, and the frame's origin and axes read from a stream.
//
// The first byte chooses the reader, the second the registered shape (its
// "Type" word and "Dimension" digit come first in the block) or the frame's
// dimension; the rest is the block's content, or the stream. A shape's block
// may be followed by a line "%%" and the content of a file "a.txt" that its
// keys can name (the image of "Ppma"). A shape read without error answers
// its signed distance, inside test, colour and palette values at a few
// points; a frame transforms a point both ways and prints itself, and the
// origin and axes of the print read back into a frame of its dimension.
// With NUV_FUZZ_LISTE set in the environment, the target first prints each
// shape's second byte (to write seeds).
#include "SupportsFuzz.h"

#include "geometrie/FormeNewDefaut.h"
#include "geometrie/formes/SolveurMouvement.h"
#include "modeles/RepereDefaut.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

namespace {

// A motion that does nothing: the keys every motion shares.
class MouvementFuzz : public SolveurMouvement
{
public:
  using SolveurMouvement::SolveurMouvement;
  const char* nomType() const override { return "MouvementFuzz"; }
  void resoudre() override {}
  SolveurMouvement* nouveau(ManagerDeFichier* bloc) override { return new MouvementFuzz(bloc); }
  SolveurMouvement* nouveauDefaut() override { return new MouvementFuzz(); }
};

std::unique_ptr<ManagerDeFichier> bloc(std::unique_ptr<ManagerDeFichier>& fichier, const std::string& debut,
                                       const std::string& reste)
{
  const std::string texte = "{ S= " + debut + " " + reste + " }\n";
  fuzz::ecrit("forme.kwd", reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size());
  fichier = std::make_unique<ManagerDeFichier>("forme.kwd");
  return std::unique_ptr<ManagerDeFichier>(fichier->creeManagerCle("S"));
}

const double points[4][3] = {{0, 0, 0}, {0.5, -0.25, 2}, {-3, 1e3, 0.125}, {1, 1, 1}};

void interroge(FormeNewDefaut& forme)
{
  for (const double* x : points) {
    (void)forme.distanceSignee(x);
    (void)forme.estDedans(x, 1e-9);
    std::unique_ptr<double[]> couleur(forme.couleur(x));
    std::unique_ptr<double[]> palette(forme.DistanceE(x));
  }
}

void transforme(RepereDefaut& repere)
{
  for (const double* x : points) {
    double local[3], global[3];
    repere.versLocal(x, local);
    repere.versGlobal(local, global);
    std::unique_ptr<double[]> centre(repere.versLocalCentre(x, points[3], 1));
  }
  std::ostringstream texte;
  texte.precision(17);
  repere.imprimer(texte);
  // The numbers of the print, origin then axes.
  std::string nombres;
  for (char c : texte.str())
    nombres += (c == '{' || c == '}' || c == '=') ? ' ' : c;
  std::istringstream flux(nombres);
  std::string mot;
  while (flux >> mot && mot != "Origine") {}
  std::string valeurs;
  for (std::string m; flux >> m;)
    if (m != "Axes") valeurs += m + " ";
  std::unique_ptr<RepereDefaut> relu(RepereDefaut::creeRepereParDefaut(repere.donneDimension()));
  std::istringstream relecture(valeurs);
  (void)relu->lisOrigineAxes(relecture);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  fuzz::initialiseSupports(argc, argv);
  static MouvementFuzz prototype(exemplaire, "MouvementFuzz");
  if (std::getenv("NUV_FUZZ_LISTE")) {
    int indice = 0;
    for (const auto& entree : registreFormes()) std::fprintf(stderr, "0 %d %s\n", indice++, entree.first.c_str());
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  if (taille < 2 || registreFormes().taille() == 0) return 0;
  const int choix = octets[0] % 4;
  const std::string reste(reinterpret_cast<const char*>(octets + 2), taille - 2);
  fuzz::executeProtege([&] {
    std::unique_ptr<ManagerDeFichier> fichier;
    if (choix == 0) {  // a shape
      auto it = registreFormes().begin();
      std::advance(it, octets[1] % static_cast<int>(registreFormes().taille()));
      std::string type = it->first, dimension;
      if (!type.empty() && type.back() >= '0' && type.back() <= '9') {
        dimension = "{ Dimension= " + type.substr(type.size() - 1) + " }";
        type.pop_back();
      }
      std::unique_ptr<ManagerDeFichier> b =
          bloc(fichier, "{ Type= " + type + " } " + dimension, fuzz::separeAnnexe(reste, "a.txt"));
      if (!b) return;
      std::unique_ptr<FormeNewDefaut> forme(FormeNewDefaut::creeForme(b.get()));
      // A shape made of a mesh reads a mesh file: not the readers fuzzed here.
      if (forme && !forme->getPartitionnement()) interroge(*forme);
    } else if (choix == 1) {  // a frame
      const std::string dimension = std::to_string(1 + octets[1] % 3);
      std::unique_ptr<ManagerDeFichier> b = bloc(fichier, "{ Dimension= " + dimension + " }", reste);
      if (!b) return;
      std::unique_ptr<RepereDefaut> repere(RepereDefaut::creeRepere(b.get()));
      transforme(*repere);
    } else if (choix == 2) {  // a frame's origin and axes from a stream
      std::unique_ptr<RepereDefaut> repere(RepereDefaut::creeRepereParDefaut(1 + octets[1] % 3));
      std::istringstream flux(reste);
      if (repere->lisOrigineAxes(flux)) transforme(*repere);
    } else {  // a motion's shared keys
      std::unique_ptr<ManagerDeFichier> b = bloc(fichier, "{ Type= MouvementFuzz }", reste);
      if (!b) return;
      std::unique_ptr<SolveurMouvement> mouvement(SolveurMouvement::creeSolveurMouvement(b.get()));
    }
  });
  return 0;
}
