// The text form of the boundary conditions: every registered class, sized
// for one to four components, reads the input. A condition read without
// error is printed (17 digits), read again into a copy and printed again:
// the two prints must be the same, else the target aborts.
#include "OutilsFuzz.h"

#include "enregistrement/Enregistrement.h"
#include "solveurs/ConditionLimite.h"
#include "utilitaires/Drapeaux.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string imprime(const ConditionLimite& condition)
{
  std::ostringstream texte;
  texte.precision(17);
  condition.affiche(texte);
  return texte.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  enregistreExemplaires();
  modeVerbeux = false;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  if (taille < 2) return 0;
  const int nombre = prototypesConditions().nombre();
  if (nombre == 0) return 0;
  const int indice = octets[0] % nombre;
  const int d = 1 + octets[1] % 4;
  std::istringstream entree(std::string(reinterpret_cast<const char*>(octets + 2), taille - 2));
  fuzz::executeProtege([&] {
    std::unique_ptr<ConditionLimite> condition(ConditionLimite::creeParIndice(indice));
    ConditionLimite& lue = *condition;
    // Sized for d components, with a basis, where the class takes one (it
    // sizes itself and answers its own address).
    const std::vector<double> zeros(16, 0.0);
    lue.AlloueEtInitialise(d, zeros.data(), zeros.data(), zeros.data(), true);
    lue.lire(entree);
    const std::string texte = imprime(lue);
    std::unique_ptr<ConditionLimite> copie(lue.Copie());
    std::istringstream relu(texte);
    copie->lire(relu);
    if (imprime(*copie) != texte) {
      std::fprintf(stderr, "%s: printed\n%s\nreads back as\n%s\n", lue.getType(), texte.c_str(),
                   imprime(*copie).c_str());
      std::abort();
    }
  });
  return 0;
}
