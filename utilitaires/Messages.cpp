#include "utilitaires/Messages.h"

#include "utilitaires/Processus.h"

#include <petscsys.h>

#include <cstdarg>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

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
bool fatalImprime = false;

// A fatal message never continues a progress line left open.
void commenceLigne()
{
  if (ligneOuverte) std::fputc('\n', stdout);
  ligneOuverte = false;
}

// Writes a fatal message on a line of its own, and ends it with a line end
// when its text has none, so that the abort's own report never runs into it.
void imprimeMessage(const char* format, va_list arguments)
{
  va_list copie;
  va_copy(copie, arguments);
  const int taille = std::vsnprintf(nullptr, 0, format, copie);
  va_end(copie);
  if (taille <= 0) return;
  fatalImprime = true;
  commenceLigne();
  std::vector<char> texte(static_cast<std::size_t>(taille) + 1);
  std::vsnprintf(texte.data(), texte.size(), format, arguments);
  std::fwrite(texte.data(), 1, static_cast<std::size_t>(taille), stdout);
  if (texte[static_cast<std::size_t>(taille) - 1] != '\n') std::fputc('\n', stdout);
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

bool messageFatalImprime() { return fatalImprime; }

void marqueLigneOuverte(bool ouverte) { ligneOuverte = ouverte; }

void ErreurFatale(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  imprimeMessage(format, arguments);
  va_end(arguments);
  termine();
}

void ErreurFatalePartagee(bool imprime, const char* format, ...)
{
  if (imprime) {
    va_list arguments;
    va_start(arguments, format);
    imprimeMessage(format, arguments);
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
  if (maitre) imprimeMessage(format, arguments);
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
  if (!maitre && !rejoint) imprimeMessage(format, copie);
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
