#include "donnees/Collectif.h"

#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <mpi.h>

namespace collectif {

bool accordCommun(bool ok)
{
  const MPI_Comm communicateur = communicateurProcessus();
  if (communicateur == MPI_COMM_NULL) return ok;
  int local = ok ? 1 : 0, global = 0;
  MPI_Allreduce(&local, &global, 1, MPI_INT, MPI_MIN, communicateur);
  return global == 1;
}

void diffuseDuMaitre(std::vector<std::int64_t>& valeurs)
{
  const MPI_Comm communicateur = communicateurProcessus();
  if (communicateur == MPI_COMM_NULL) return;
  // The count first: what is received is sized from it, then checked against
  // what this process expects.
  std::int64_t nombre = static_cast<std::int64_t>(valeurs.size());
  MPI_Bcast(&nombre, 1, MPI_INT64_T, rangProcessusMaitre(), communicateur);
  std::vector<std::int64_t> recus(static_cast<std::size_t>(nombre > 0 ? nombre : 0));
  if (estProcesseurMaitre()) recus = valeurs;
  if (!recus.empty())
    MPI_Bcast(recus.data(), static_cast<int>(recus.size()), MPI_INT64_T, rangProcessusMaitre(), communicateur);
  if (recus.size() != valeurs.size())
    ErreurFatale("Erreur : les processus ne voient pas les memes fichiers de donnees (%lld valeurs du maitre, "
                 "%lld attendues)\n",
                 static_cast<long long>(recus.size()), static_cast<long long>(valeurs.size()));
  valeurs = recus;
}

namespace {

// True on every process when every process holds as many values.
bool memeNombre(std::size_t nombre, MPI_Comm communicateur)
{
  // The largest count and the smallest (negated), in one reduction.
  long long bornes[2] = {static_cast<long long>(nombre), -static_cast<long long>(nombre)};
  long long globales[2] = {0, 0};
  MPI_Allreduce(bornes, globales, 2, MPI_LONG_LONG, MPI_MAX, communicateur);
  return globales[0] == -globales[1];
}

// `valeurs` combined by `operation` on the master (the others keep theirs),
// or on every process with `partout`; false on every process, nothing
// combined, when the processes do not hold the same count.
template <typename T>
bool combine(std::vector<T>& valeurs, MPI_Datatype type, MPI_Op operation, bool partout)
{
  const MPI_Comm communicateur = communicateurProcessus();
  if (communicateur == MPI_COMM_NULL) return true;
  if (!memeNombre(valeurs.size(), communicateur)) return false;
  if (valeurs.empty()) return true;
  const int nombre = static_cast<int>(valeurs.size());
  if (partout) {
    MPI_Allreduce(MPI_IN_PLACE, valeurs.data(), nombre, type, operation, communicateur);
    return true;
  }
  std::vector<T> combines(estProcesseurMaitre() ? valeurs.size() : 0);
  MPI_Reduce(valeurs.data(), estProcesseurMaitre() ? combines.data() : nullptr, nombre, type, operation,
             rangProcessusMaitre(), communicateur);
  if (estProcesseurMaitre()) valeurs.swap(combines);
  return true;
}

}  // namespace

bool ouAuMaitre(std::vector<unsigned char>& octets)
{
  return combine(octets, MPI_UNSIGNED_CHAR, MPI_BOR, false);
}

bool ouPartout(std::vector<unsigned char>& octets)
{
  return combine(octets, MPI_UNSIGNED_CHAR, MPI_BOR, true);
}

bool maxAuMaitre(std::vector<std::int32_t>& valeurs)
{
  return combine(valeurs, MPI_INT32_T, MPI_MAX, false);
}

bool seulProcessus()
{
  const MPI_Comm communicateur = communicateurProcessus();
  if (communicateur == MPI_COMM_NULL) return true;
  int taille = 0;
  MPI_Comm_size(communicateur, &taille);
  return taille == 1;
}

}  // namespace collectif
