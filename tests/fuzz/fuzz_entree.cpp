// The result readers, one target per reader type (NUV_FUZZ_ENTREE, the
// type name given to Entree::creeEntree), driven the way the input and
// restart models drive them: the scan, the mesh read back into a new
// partitioning, and fields of every class read onto that mesh or onto a
// small 2D or 3D mesh of the running computation.
//
// The first byte chooses the path (bits 0-1: the reader's mesh read alone
// on a fixed mesh, the scan with the mesh read back, the scan only; bit 2:
// the fields go onto the mesh read back), the second byte the support mesh,
// the next four bytes the class and component count of each field read
// (the arrays the scan found, then the restart names); the rest is the file
// "r<extension>", or, with NUV_FUZZ_PIECES, up to that many pieces
// "r_<k><extension>" separated by the byte sequence "@@@". With
// NUV_FUZZ_ANNEXE, what follows the first "@@@" is the file of that name
// (the mesh file a keyword result file links).
#include "SupportsFuzz.h"

#include "champs/parallele/Champ_Par.h"
#include "entreesortie/Entree.h"
#include "maillage/Maillage.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#ifndef NUV_FUZZ_ENTREE
#error "NUV_FUZZ_ENTREE names the reader type"
#endif
#ifndef NUV_FUZZ_PIECES
#define NUV_FUZZ_PIECES 0
#endif

namespace {

// Names the restart and input models look up besides the arrays.
const char* const nomsReprise[] = {"Temps", "PasDeTemps", "Compteur", "TauxRemplissage"};

int composantes(const std::string& type, bool autre)
{
  if (type.find("Tenseur_Sym") != std::string::npos) return autre ? 6 : 3;
  if (type.find("Tenseur") != std::string::npos) return autre ? 9 : 4;
  if (type.find("Vecteur") != std::string::npos) return autre ? 3 : 2;
  return 1;
}

void litChamp(Entree& entree, Partitionnement* p, const std::string& nom, std::uint8_t choix)
{
  const int nombre = registreChamp_Par().nombre();
  const std::string type = registreChamp_Par()[choix % nombre]->getType();
  std::unique_ptr<Champ_Par> champ(
      creeChamp_ParVide(p, type.c_str(), nom.c_str(), composantes(type, (choix / nombre) & 1), 0));
  if (champ) entree.Lire(static_cast<VChamp*>(champ.get()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  fuzz::initialiseSupports(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  const std::size_t entete = 6;
  if (taille < entete) return 0;
  fuzz::vide();
  const int chemin = octets[0] & 3;
  const bool surMaillageLu = octets[0] & 4;
  fuzz::Support& support = fuzz::supports()[octets[1] % 2];
  const std::uint8_t* choix = octets + 2;
  const std::string texte(reinterpret_cast<const char*>(octets + entete), taille - entete);

  std::unique_ptr<Entree> entree(Entree::creeEntree(NUV_FUZZ_ENTREE));
  if (!entree) std::abort();
  if (NUV_FUZZ_PIECES == 0) {
    std::size_t fin = texte.size();
#ifdef NUV_FUZZ_ANNEXE
    fin = std::min(texte.find("@@@"), texte.size());
    const std::string annexe = fin < texte.size() ? texte.substr(fin + 3) : std::string();
    fuzz::ecrit(NUV_FUZZ_ANNEXE, reinterpret_cast<const std::uint8_t*>(annexe.data()), annexe.size());
#endif
    fuzz::ecrit("r" + entree->donneExtension(), reinterpret_cast<const std::uint8_t*>(texte.data()), fin);
  } else {
    std::size_t debut = 0;
    for (int k = 0; k < NUV_FUZZ_PIECES && debut <= texte.size(); ++k) {
      const std::size_t fin = std::min(texte.find("@@@", debut), texte.size());
      fuzz::ecrit("r_" + std::to_string(k) + entree->donneExtension(),
                  reinterpret_cast<const std::uint8_t*>(texte.data() + debut), fin - debut);
      debut = fin + 3;
    }
  }
  entree->setNomFichier("r");

  std::unique_ptr<Partitionnement> relu;
  std::vector<std::string> noms;
  fuzz::executeProtege([&] {
    if (chemin == 0) {
      // The reader's sequential mesh read without a scan.
      Maillage maillage(1, 2, 1, 3);
      entree->Lire(&maillage);
      entree->partageErreur();
      return;
    }
    entree->Parse(chemin == 1);
    for (const std::string& nom : entree->donneNomsTableaux())
      if (noms.size() < 3) noms.push_back(nom);
    noms.push_back(nomsReprise[choix[3] % 4]);
    if (chemin == 1) {
      Partitionnement* lu = nullptr;
      entree->Lire(&lu);
      relu.reset(lu);
      if (surMaillageLu && relu->donneMaillage()) relu->effectue();
    }
  });
  // Each field by a reader of its own, as a fault ends the reader's work:
  // the fields after a refused one are read all the same.
  Partitionnement* cible = surMaillageLu && relu && relu->donneMaillage() ? relu.get() : support.partitionnement.get();
  for (std::size_t i = 0; i < noms.size(); ++i)
    fuzz::executeProtege([&] {
      std::unique_ptr<Entree> lecteur(Entree::creeEntree(NUV_FUZZ_ENTREE));
      lecteur->setNomFichier("r");
      lecteur->Parse(chemin == 1 && NUV_FUZZ_PIECES > 0);
      litChamp(*lecteur, cible, noms[i], choix[i]);
    });
  return 0;
}
