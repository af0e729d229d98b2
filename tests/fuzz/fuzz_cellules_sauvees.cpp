// The element cell files of the automaton ("CalcFolder"), read back when a
// structure enters again an element it left: the records' count and order,
// the cells they hold and the grains they name.
//
// Each input runs on the transfer tests' fixture (two triangles A and B of
// the unit square, cell size 0.05, one process): A's cells are saved as the
// structure leaves it, the saved file is replaced by the input's bytes after
// the first, and the structure enters A again. The first byte chooses the
// plain transfer or its level-set twin (bit 0) and, for the twin, on which
// side of the level set A's cells lie (bit 1).
#include "SupportsFuzz.h"

#include "automate/TransfertEssai.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  fuzz::initialiseSupportsEtFixtures(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  if (taille < 1) return 0;
  fuzz::vide();
  const bool avecLS = octets[0] & 1;
  const double cote = (octets[0] >> 1) & 1 ? 1.0 : -1.0;
  fuzz::executeProtege([&] {
    essai::Transfert t(essai::paireElements(), essai::procsPaire(1), false, 0.05, {0.0, 0.0, 1.0, 1.0}, {0, 1});
    t.capture = false;
    std::unique_ptr<Champ_Par> ls;
    if (avecLS) ls = t.champNodal("ls", [cote](double, double y) { return cote * (y - 0.5); });
    t.etat(0, 0, -1.0);
    t.transfere(ls.get());
    // The one file the transfer saved.
    std::error_code erreur;
    for (const auto& f : std::filesystem::directory_iterator(fuzz::dossier() + "/CalcFolder", erreur))
      fuzz::ecrit("CalcFolder/" + f.path().filename().string(), octets + 1, taille - 1);
    t.etat(0, 0, 2.0);
    t.transfere(ls.get());
  });
  return 0;
}
