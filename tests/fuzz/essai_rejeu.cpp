// A target for the replay's own tests: the input's first word says what it
// does, so that each verdict of the replay is shown on an input of its own.
#include "utilitaires/Messages.h"

#include <petscsys.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  // With MPI running, a refusal takes the job-wide abort.
  return PetscInitialize(argc, argv, nullptr, nullptr) != 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  const std::string texte(reinterpret_cast<const char*>(octets), taille);
  if (texte.rfind("refuse", 0) == 0) ErreurFatale("Erreur : entree refusee\n");
  if (texte.rfind("deborde", 0) == 0) {
    // One byte past the input's end.
    volatile std::uint8_t octet = octets[taille];
    (void)octet;
  }
  if (texte.rfind("divise", 0) == 0) {
    volatile int zero = 0;
    volatile int quotient = 1 / zero;
    (void)quotient;
  }
  if (texte.rfind("boucle", 0) == 0)
    for (;;) ::sleep(1);
  return 0;
}
