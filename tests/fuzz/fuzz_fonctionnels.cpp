// The blocks of the element functionals and of the pointwise items, as a
// data file declares them: every registered class reads the input.
//
// The first byte chooses the family (functional or item), the second the
// class; the rest is the block's content after its "Type", optionally
// followed by a line "%%" and the content of a file "m.kwd" that the block
// can include (the description of "{ Fichier: m.kwd }"). A functional
// read without error also meets the start of an element loop on a 2D and a
// 3D mesh. With NUV_FUZZ_LISTE set in the environment, the target first
// prints each class's family and second byte (to write seeds).
#include "SupportsFuzz.h"

#include "fonctionnels/SimplexSolveurFonctionnel.h"
#include "modeles/particulaire/ItemSolveur.h"

#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  fuzz::initialiseSupports(argc, argv);
  if (std::getenv("NUV_FUZZ_LISTE")) {
    int indice = 0;
    for (const auto& entree : nuv::registreSimplexSolveursFonctionnels())
      std::fprintf(stderr, "0 %d %s\n", indice++, entree.first.c_str());
    indice = 0;
    for (const auto& entree : nuv::registreItemsSolveur())
      std::fprintf(stderr, "1 %d %s\n", indice++, entree.first.c_str());
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  if (taille < 2) return 0;
  const bool fonctionnel = octets[0] % 2 == 0;
  const auto& fonctionnels = nuv::registreSimplexSolveursFonctionnels();
  const auto& items = nuv::registreItemsSolveur();
  if (fonctionnels.taille() == 0 || items.taille() == 0) return 0;
  const int indice = octets[1] + 256 * (octets[0] / 2 % 2);
  const std::string type = fonctionnel ? fuzz::nomParIndice(fonctionnels, indice) : fuzz::nomParIndice(items, indice);
  const std::string reste =
      fuzz::separeAnnexe(std::string(reinterpret_cast<const char*>(octets + 2), taille - 2), "m.kwd");
  const std::string texte = "{ S= { Type= " + type + " } " + reste + " }\n";
  fuzz::ecrit("bloc.kwd", reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size());
  fuzz::executeProtege([&] {
    ManagerDeFichier donnees("bloc.kwd");
    std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle("S"));
    if (!bloc) return;
    if (fonctionnel) {
      std::unique_ptr<nuv::SimplexSolveurFonctionnel> f(
          nuv::SimplexSolveurFonctionnel::creeSimplexSolveurFonctionnel(bloc.get()));
      if (!f) return;
      (void)nuv::SimplexSolveurFonctionnel::lireOptionResoudre(*bloc);
      f->debutBoucle(2);
      f->debutBoucle(3);
    } else {
      std::unique_ptr<nuv::ItemSolveur> item(nuv::ItemSolveur::creeItemSolveur(bloc.get()));
      bloc.reset();  // an item keeps nothing of its block
      if (item) item->MiseEnRelation();
    }
  });
  return 0;
}
