// The patch family's readers: the text form of a patch system (Patch::lire),
// a patch block sized by lireDonnees, a patch operation block sized by
// initialise, and the blocks of the patch operation and smoothing models.
//
// The first byte chooses the reader and the second the registered class
// (patch or operation) and the element shape (a triangle in 2D, a
// tetrahedron in 3D); the rest is the stream, or the block's content after
// its "Type". A system read without error is written again (17 digits) and
// read back into a patch of the same class: it must be the same, else the
// target aborts.
#include "SupportsFuzz.h"

#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "fonctionnels/ModeleLissageP0P1.h"
#include "fonctionnels/ModeleOperationSurPatch.h"
#include "fonctionnels/OperationSurPatch.h"
#include "fonctionnels/Patch.h"
#include "utilitaires/Drapeaux.h"

#include <memory>
#include <sstream>
#include <string>

namespace {

// The block "S" of a data file holding `type` then `reste`; null when the
// text holds no such block.
std::unique_ptr<ManagerDeFichier> bloc(std::unique_ptr<ManagerDeFichier>& fichier, const std::string& type,
                                       const std::string& reste)
{
  const std::string texte = "{ S= { Type= " + type + " } " + reste + " }\n";
  fuzz::ecrit("patch.kwd", reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size());
  fichier = std::make_unique<ManagerDeFichier>("patch.kwd");
  return std::unique_ptr<ManagerDeFichier>(fichier->creeManagerCle("S"));
}

void litSysteme(const std::string& type, std::istream& flux, bool initialise, int d)
{
  Patch* prototype = registrePatchs().trouve(type);
  std::unique_ptr<Patch> patch(prototype->Clone());
  if (!patch) return;
  if (initialise) patch->initialise(d, d + 1, 3);
  patch->lire(flux);
  std::ostringstream ecrit;
  patch->ecrire(ecrit);
  std::unique_ptr<Patch> relu(prototype->Clone());
  std::istringstream texte(ecrit.str());
  relu->lire(texte);
  std::ostringstream encore;
  relu->ecrire(encore);
  if (encore.str() != ecrit.str()) {
    std::fprintf(stderr, "%s: written\n%s\nreads back as\n%s\n", type.c_str(), ecrit.str().c_str(),
                 encore.str().c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  fuzz::initialiseSupports(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  if (taille < 2 || registrePatchs().taille() == 0 || registreOperationsSurPatch().taille() == 0) return 0;
  const int choix = octets[0] % 6;
  const int d = 2 + (octets[1] / 16) % 2;
  const std::string reste(reinterpret_cast<const char*>(octets + 2), taille - 2);
  fuzz::executeProtege([&] {
    std::unique_ptr<ManagerDeFichier> fichier;
    switch (choix) {
      case 0:
      case 1: {  // a system, into a fresh or a sized patch
        std::istringstream flux(reste);
        litSysteme(fuzz::nomParIndice(registrePatchs(), octets[1] % 16), flux, choix == 1, d);
        break;
      }
      case 2: {  // a patch block, sized
        std::unique_ptr<ManagerDeFichier> b = bloc(fichier, fuzz::nomParIndice(registrePatchs(), octets[1] % 16), reste);
        if (!b) return;
        std::unique_ptr<Patch> patch(Patch::creePatch(b.get()));
        if (patch) patch->lireDonnees(d, d + 1, b.get());
        break;
      }
      case 3: {  // a patch operation block, sized
        std::unique_ptr<ManagerDeFichier> b =
            bloc(fichier, fuzz::nomParIndice(registreOperationsSurPatch(), octets[1] % 16), reste);
        if (!b) return;
        std::unique_ptr<OperationSurPatch> operation(OperationSurPatch::creeOperationSurPatch(b.get()));
        if (operation) operation->initialise(d, d + 1, b.get(), nullptr);
        break;
      }
      case 4: {  // the patch operation model
        std::unique_ptr<ManagerDeFichier> b = bloc(fichier, "ModeleOperationSurPatch", reste);
        if (b) KvPartitionnement::ModeleOperationSurPatch modele(b.release());
        break;
      }
      default: {  // the smoothing model
        std::unique_ptr<ManagerDeFichier> b = bloc(fichier, "ModeleLissageP0P1", reste);
        if (b) KvPartitionnement::ModeleLissageP0P1 modele(b.release());
        break;
      }
    }
  });
  return 0;
}
