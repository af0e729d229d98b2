#include "utilitaires/ProcessusFils.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace {

bool commencePar(const char* texte, const char* prefixe)
{
  return std::strncmp(texte, prefixe, std::strlen(prefixe)) == 0;
}

// This process's environment minus the MPI job's variables.
std::vector<char*> environnementFils()
{
  std::vector<char*> garde;
  for (char** e = environ; *e != nullptr; ++e) {
    const bool consentement = commencePar(*e, "OMPI_ALLOW_RUN_AS_ROOT=") ||
                              commencePar(*e, "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=");
    if (!consentement && (commencePar(*e, "OMPI_") || commencePar(*e, "PMIX_"))) continue;
    garde.push_back(*e);
  }
  garde.push_back(nullptr);
  return garde;
}

int statutSortie(int etat)
{
  return WIFEXITED(etat) ? WEXITSTATUS(etat) : -1;
}

}  // namespace

pid_t lanceProcessus(const std::string& programme, const std::vector<std::string>& arguments, bool chercheChemin)
{
  std::vector<std::string> copies(arguments);
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp = environnementFils();
  pid_t pid = -1;
  // glibc reports a program that cannot be executed through the result, not
  // through a child that ends with 127.
  const int erreur = chercheChemin ? posix_spawnp(&pid, programme.c_str(), nullptr, nullptr, argv.data(), envp.data())
                                   : posix_spawn(&pid, programme.c_str(), nullptr, nullptr, argv.data(), envp.data());
  return erreur == 0 ? pid : -1;
}

int attendProcessus(pid_t pid)
{
  int etat = 0;
  pid_t r;
  do r = waitpid(pid, &etat, 0);
  while (r < 0 && errno == EINTR);
  return r == pid ? statutSortie(etat) : -1;
}

bool processusTermine(pid_t pid, int& statut)
{
  int etat = 0;
  pid_t r;
  do r = waitpid(pid, &etat, WNOHANG);
  while (r < 0 && errno == EINTR);
  if (r == 0) return false;
  // A child that cannot be waited for any more (already reaped) counts as ended.
  statut = r == pid ? statutSortie(etat) : -1;
  return true;
}
