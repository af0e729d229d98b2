// The automaton model's keyword block: its settings, field lists, growth
// structures with their laws, output pieces and regions, global box and
// restart entries, and the nucleation file each structure names.
//
// The first byte chooses the dimension of the mesh the grid is laid on; the
// rest is the block's content (after "{ Type= ModeleCellules }"), optionally
// followed by a line "%%" and the content of a file "a.kwd" that the block
// can name ("{ Germes: a.kwd }", "{ Fichier: a.kwd }"). A model read without
// error lays its grid over the support mesh when its cells are not too small
// and its regions not too many for a quick pass, and asks each output region
// which cells it writes.
#include "SupportsFuzz.h"

#include "automate/Domaine.h"
#include "automate/GestionCellulesProfile.h"
#include "automate/ModeleCellules.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

void parcourtRegions(ModeleCellules& modele, int d)
{
  const double h = modele.pasCellule;
  // At most a few thousand cells over the unit square or cube, asked of a
  // few dozen regions (the block may make a million slices).
  if (!(h >= (d == 2 ? 0.02 : 0.06)) || modele.nbIndicesBoiteGlobale != 0 || modele.domainesSortie.size() > 64) return;
  GestionCellulesProfile& grille = *modele.gestionCellules;
  grille.setMaillage(fuzz::supports()[d - 2].partitionnement->donneMaillage());
  grille.initialise(h, modele.coeffTailleVecteur, nullptr);
  const std::uint32_t total = grille.donneDeplacements()[d];
  for (const std::unique_ptr<Domaine>& region : modele.domainesSortie) {
    region->initialise(&grille, h);
    for (std::uint32_t k = 0; k < total; ++k) (void)region->contient(k);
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
  if (taille < 1) return 0;
  fuzz::vide();
  const int d = 2 + octets[0] % 2;
  const std::string reste =
      fuzz::separeAnnexe(std::string(reinterpret_cast<const char*>(octets + 1), taille - 1), "a.kwd");
  const std::string texte = "{ C= { Type= ModeleCellules } " + reste + " }\n";
  fuzz::ecrit("bloc.kwd", reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size());
  fuzz::executeProtege([&] {
    ManagerDeFichier donnees("bloc.kwd");
    std::unique_ptr<ManagerDeFichier> b(donnees.creeManagerCle("C"));
    if (!b) return;
    std::unique_ptr<ModeleCellules> modele;
#ifdef NUV_FUZZ
    try {
      modele = std::make_unique<ModeleCellules>(b.release());
    } catch (...) {
      // A construction stopped by a fatal error leaves the one-model flag
      // set (the real run ends there).
      ModeleCellules::oublieInstanceActive();
      throw;
    }
#else
    modele = std::make_unique<ModeleCellules>(b.release());
#endif
    parcourtRegions(*modele, d);
  });
  return 0;
}
