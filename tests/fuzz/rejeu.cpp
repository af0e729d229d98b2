// Replays saved inputs of a fuzz target without libFuzzer, so that the test
// build (any compiler, sanitizers on) keeps every finding mended:
//   rejeu_<target> <file or folder>...
// A folder stands for the files it holds, in name order. Each input runs in
// a child process of its own: outside the fuzz build a refusal ("Erreur :")
// ends the process with status 1, which is a handled input here as it is for
// the fuzzer. A child that ends with any other status, on a signal, or runs
// past the time limit fails the replay; every input is run all the same.

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

// A sanitizer report must not look like a refusal, whose status is 1; an
// undefined behaviour's trap is reported with its stack.
extern "C" const char* __asan_default_options()
{
  return "exitcode=86:handle_sigill=1";
}

namespace {

// An input running longer than this is a hang: far above what any input
// takes on a loaded machine under the sanitizers. NUV_REJEU_DELAI (seconds)
// sets another.
int delaiSecondes()
{
  const char* texte = std::getenv("NUV_REJEU_DELAI");
  const int delai = texte ? std::atoi(texte) : 0;
  return delai > 0 ? delai : 120;
}

std::vector<std::string> entrees(int argc, char** argv)
{
  std::vector<std::string> fichiers;
  for (int i = 1; i < argc; ++i) {
    std::error_code erreur;
    if (std::filesystem::is_directory(argv[i], erreur)) {
      std::vector<std::string> contenu;
      for (const auto& entree : std::filesystem::directory_iterator(argv[i], erreur))
        if (entree.is_regular_file(erreur)) contenu.push_back(entree.path().string());
      std::sort(contenu.begin(), contenu.end());
      fichiers.insert(fichiers.end(), contenu.begin(), contenu.end());
    } else {
      fichiers.push_back(argv[i]);
    }
  }
  return fichiers;
}

// The child, in its own temporary folder: the target's start-up, then the
// one input. It ends without running the static destructors: the targets'
// supports would outlive the registries they point into, a teardown no
// input takes part in.
[[noreturn]] void rejoue(const std::vector<std::uint8_t>& octets, char* programme, const std::string& temporaire)
{
  // What the child prints is shown only when it fails.
  const int sortie = ::open((temporaire + "/sortie.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (sortie < 0) std::_Exit(3);
  ::dup2(sortie, 1);
  ::dup2(sortie, 2);
  ::close(sortie);
  setenv("TMPDIR", temporaire.c_str(), 1);
  // A lone process without the helper daemon Open MPI would start for it,
  // which would outlive the child in its folder.
  setenv("OMPI_MCA_ess_singleton_isolated", "1", 1);
  // PETSc's signal handler would turn a crash into its own status-1 end.
  const char* options = std::getenv("PETSC_OPTIONS");
  const std::string toutes = std::string(options ? options : "") + " -no_signal_handler";
  setenv("PETSC_OPTIONS", toutes.c_str(), 1);
  int argc = 1;
  char* arguments[] = {programme, nullptr};
  char** argv = arguments;
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  // A copy of its own size, so that a read past the input's end is caught.
  std::vector<std::uint8_t> copie(octets);
  LLVMFuzzerTestOneInput(copie.data(), copie.size());
  std::fflush(nullptr);
  std::_Exit(0);
}

// Waits for the child; returns its fault, or an empty text.
std::string attend(pid_t enfant)
{
  const int delai = delaiSecondes();
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(delai);
  int statut = 0;
  while (waitpid(enfant, &statut, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > limite) {
      kill(enfant, SIGKILL);
      waitpid(enfant, &statut, 0);
      return "plus de " + std::to_string(delai) + " s";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFSIGNALED(statut)) return "signal " + std::to_string(WTERMSIG(statut));
  if (WIFEXITED(statut) && WEXITSTATUS(statut) > 1) return "statut " + std::to_string(WEXITSTATUS(statut));
  return "";
}

// Runs one input in a child; returns the fault, or an empty text.
std::string execute(const std::string& fichier, char* programme)
{
  std::ifstream flux(fichier, std::ios::binary);
  if (!flux) return "illisible";
  const std::vector<std::uint8_t> octets((std::istreambuf_iterator<char>(flux)), std::istreambuf_iterator<char>());
  std::error_code erreur;
  std::string temporaire = (std::filesystem::temp_directory_path(erreur) / "rejeu_XXXXXX").string();
  if (!::mkdtemp(temporaire.data())) return "pas de dossier temporaire";
  std::fflush(nullptr);
  const pid_t enfant = fork();
  if (enfant < 0) return "fork impossible";
  if (enfant == 0) rejoue(octets, programme, temporaire);
  const std::string faute = attend(enfant);
  if (!faute.empty()) {
    std::ifstream sortie(temporaire + "/sortie.txt", std::ios::binary);
    const std::string texte((std::istreambuf_iterator<char>(sortie)), std::istreambuf_iterator<char>());
    std::fwrite(texte.data(), 1, texte.size(), stdout);
    if (!texte.empty() && texte.back() != '\n') std::printf("\n");
  }
  std::filesystem::remove_all(temporaire, erreur);
  return faute;
}

}  // namespace

int main(int argc, char** argv)
{
  const std::vector<std::string> fichiers = entrees(argc, argv);
  if (fichiers.empty()) {
    std::printf("Erreur : aucune entree a rejouer\n");
    return 1;
  }
  int echecs = 0;
  for (const std::string& fichier : fichiers) {
    const std::string faute = execute(fichier, argv[0]);
    if (!faute.empty()) ++echecs;
    std::printf("%s %s%s\n", faute.empty() ? "passe" : "ECHEC", fichier.c_str(), faute.empty() ? "" : (" : " + faute).c_str());
    std::fflush(stdout);
  }
  std::printf("%zu entrees, %d en echec\n", fichiers.size(), echecs);
  return echecs == 0 ? 0 : 1;
}
