#include "utilitaires/Messages.h"

#include "utilitaires/Processus.h"

#include <petscsys.h>

#include <cstdarg>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

bool mpiActif()
{
  int initialise = 0, finalise = 0;
  MPI_Initialized(&initialise);
  MPI_Finalized(&finalise);
  return initialise && !finalise;
}

void (*bilanAvantArret)() = nullptr;

bool ligneOuverte = false;

// A fatal message never continues a progress line left open.
void commenceLigne()
{
  if (ligneOuverte) std::fputc('\n', stdout);
  ligneOuverte = false;
}

[[noreturn]] void termine()
{
  // Taken first, so that an error inside the report cannot run it again.
  if (void (*bilan)() = bilanAvantArret) {
    bilanAvantArret = nullptr;
    bilan();
  }
  std::fflush(stdout);
#ifdef NUV_FUZZ
  // A fuzz target is one process, with or without MPI: no other process
  // waits for it, and the throw lets it go on to its next input.
  throw ArretFatal{1};
#endif
  if (mpiActif()) MPI_Abort(MPI_COMM_WORLD, 1);
  std::exit(1);
}

}  // namespace

void definitBilanAvantArret(void (*bilan)()) { bilanAvantArret = bilan; }

void marqueLigneOuverte(bool ouverte) { ligneOuverte = ouverte; }

void ErreurFatale(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  commenceLigne();
  std::vprintf(format, arguments);
  va_end(arguments);
  termine();
}

void ErreurFatalePartagee(bool imprime, const char* format, ...)
{
  if (imprime) {
    va_list arguments;
    va_start(arguments, format);
    commenceLigne();
    std::vprintf(format, arguments);
    va_end(arguments);
  }
  std::fflush(stdout);
  if (mpiActif()) {
    // A non-blocking barrier. The master waits a few seconds at most for the
    // others (one that never comes cannot keep it waiting); the others wait
    // for the master however late it is, since the error is one it meets too:
    // were they to end the job first, the master's message would be lost.
    MPI_Comm communicateur = communicateurArret();
    MPI_Request requete;
    if (MPI_Ibarrier(communicateur, &requete) == MPI_SUCCESS) {
      const bool maitre = estProcesseurMaitre();
      const double limite = MPI_Wtime() + 5.0;
      int fini = 0;
      while (MPI_Test(&requete, &fini, MPI_STATUS_IGNORE) == MPI_SUCCESS && !fini &&
             (!maitre || MPI_Wtime() < limite))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  termine();
}

void ErreurFataleRequete(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  va_list copie;
  va_copy(copie, arguments);
  const bool maitre = estProcesseurMaitre();
  if (maitre) {
    commenceLigne();
    std::vprintf(format, arguments);
  }
  va_end(arguments);
  std::fflush(stdout);
  bool rejoint = !mpiActif();
  if (mpiActif()) {
    // Whoever comes waits a few seconds at most: the master for the others,
    // the others for the master.
    MPI_Request requete;
    if (MPI_Ibarrier(communicateurArret(), &requete) == MPI_SUCCESS) {
      const double limite = MPI_Wtime() + 5.0;
      int fini = 0;
      while (MPI_Test(&requete, &fini, MPI_STATUS_IGNORE) == MPI_SUCCESS && !fini && MPI_Wtime() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      rejoint = fini != 0;
    }
  }
  // The master never came: this process says it instead.
  if (!maitre && !rejoint) {
    commenceLigne();
    std::vprintf(format, copie);
  }
  va_end(copie);
  termine();
}

bool Avertissement(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  commenceLigne();
  std::vprintf(format, arguments);
  va_end(arguments);
  return false;
}

void ErreurFataleCollective(const std::string& message)
{
  int erreur = message.empty() ? 0 : 1;
  MPI_Comm communicateur = communicateurProcessus();
  if (communicateur != MPI_COMM_NULL) MPI_Allreduce(MPI_IN_PLACE, &erreur, 1, MPI_INT, MPI_MAX, communicateur);
  if (erreur) ErreurFatalePartagee(!message.empty(), "%s", message.c_str());
}
