/*
 * Flags are sized once by the constructor, and both accessors pass their rank through one shared
 * bounds check before indexing.
 */
#include "parallele/migration/ParametresAction.h"

#include "utilitaires/Messages.h"

namespace KvPartitionnement {

ParametresAction18::ParametresAction18(int action, int nbProcessus) : ParametresAction(action), nbProcessus(nbProcessus)
{
  if (nbProcessus < 0) ErreurFatale("Erreur : ParametresAction18 : %d processus\n", nbProcessus);
  // A negative count cast to size_t would become a huge size, hence the check first.
  autorisations.assign(static_cast<std::size_t>(nbProcessus), 1);
}

void ParametresAction18::verifieRang(int p, const char* operation) const
{
  // With 4 processes, ranks 0 to 3 pass; with 0, none does.
  if (p < 0 || p >= nbProcessus)
    ErreurFatale("Erreur : ParametresAction18::%s : processus %d hors de 0..%d\n", operation, p, nbProcessus - 1);
}

int ParametresAction18::autorise(int p) const
{
  verifieRang(p, "autorise");
  return autorisations[static_cast<std::size_t>(p)];
}

void ParametresAction18::interdit(int p)
{
  verifieRang(p, "interdit");
  // Nothing sets a flag back to 1, so repeating the call changes nothing.
  autorisations[static_cast<std::size_t>(p)] = 0;
}

} // namespace KvPartitionnement
