// The text dumps of element systems that the local and face solvers read
// back: the counts and values after the "ggg" line, for a reader expecting
// the row and block counts of the first two bytes. A system read without
// error is written again (17 digits) and read back: it must be the same,
// else the target aborts.
#include "OutilsFuzz.h"

#include "solveurs/SystemeElementaire.h"

#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  if (taille < 2) return 0;
  const int lignes = octets[0] % 16;
  const int blocs = octets[1] % 64;
  std::istringstream flux(std::string(reinterpret_cast<const char*>(octets + 2), taille - 2));
  fuzz::executeProtege([&] {
    const SystemeElementaireLu lu = litSystemeElementaire(flux, "Essai", lignes, blocs);
    if (lu.b.size() != static_cast<std::size_t>(lu.blockSize) * lu.nbLignes ||
        lu.a.size() != static_cast<std::size_t>(lu.nbBlocs) * lu.blockSize * lu.blockSize)
      std::abort();
    std::ostringstream ecrit;
    ecrit.precision(17);
    ecritSystemeElementaire(ecrit, lu.blockSize, lu.nbLignes, lu.b.data(), lu.nbBlocs, lu.a.data());
    std::istringstream relu(ecrit.str());
    std::string ggg;
    relu >> ggg;
    const SystemeElementaireLu encore = litSystemeElementaire(relu, "Essai", lignes, blocs);
    for (std::size_t i = 0; i < lu.b.size(); ++i)
      if (!(encore.b[i] == lu.b[i]) && !(lu.b[i] != lu.b[i] && encore.b[i] != encore.b[i])) std::abort();
    for (std::size_t i = 0; i < lu.a.size(); ++i)
      if (!(encore.a[i] == lu.a[i]) && !(lu.a[i] != lu.a[i] && encore.a[i] != encore.a[i])) std::abort();
  });
  return 0;
}
