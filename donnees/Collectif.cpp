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

// True on every process when every process holds as many bytes.
bool memeNombre(const std::vector<unsigned char>& octets, MPI_Comm communicateur)
{
  // The largest count and the smallest (negated), in one reduction.
  long long bornes[2] = {static_cast<long long>(octets.size()), -static_cast<long long>(octets.size())};
  long long globales[2] = {0, 0};
  MPI_Allreduce(bornes, globales, 2, MPI_LONG_LONG, MPI_MAX, communicateur);
  return globales[0] == -globales[1];
}

}  // namespace

bool ouAuMaitre(std::vector<unsigned char>& octets)
{
  const MPI_Comm communicateur = communicateurProcessus();
  if (communicateur == MPI_COMM_NULL) return true;
  if (!memeNombre(octets, communicateur)) return false;
  if (octets.empty()) return true;
  std::vector<unsigned char> combines(estProcesseurMaitre() ? octets.size() : 0);
  MPI_Reduce(octets.data(), estProcesseurMaitre() ? combines.data() : nullptr, static_cast<int>(octets.size()),
             MPI_UNSIGNED_CHAR, MPI_BOR, rangProcessusMaitre(), communicateur);
  if (estProcesseurMaitre()) octets.swap(combines);
  return true;
}

bool ouPartout(std::vector<unsigned char>& octets)
{
  const MPI_Comm communicateur = communicateurProcessus();
  if (communicateur == MPI_COMM_NULL) return true;
  if (!memeNombre(octets, communicateur)) return false;
  if (!octets.empty())
    MPI_Allreduce(MPI_IN_PLACE, octets.data(), static_cast<int>(octets.size()), MPI_UNSIGNED_CHAR, MPI_BOR,
                  communicateur);
  return true;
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
