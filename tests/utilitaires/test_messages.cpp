#include "utilitaires/Messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

void bilan() { std::printf("BILAN"); }

// The child writes its standard output to the error stream, which the death
// test reads, and a report after the message shows where the message ended.
void arreteAvec(const char* texte)
{
  std::fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  definitBilanAvantArret(&bilan);
  ErreurFatale("%s", texte);
}

}  // namespace

TEST(Messages, AFatalMessageAlwaysEndsItsLine)
{
  // Without a line end of its own, the message would run into what follows.
  EXPECT_EXIT(arreteAvec("Erreur : sans fin de ligne"), testing::ExitedWithCode(1),
              "Erreur : sans fin de ligne\nBILAN");
  // With one, no blank line is added.
  EXPECT_EXIT(arreteAvec("Erreur : avec fin de ligne\n"), testing::ExitedWithCode(1),
              "Erreur : avec fin de ligne\nBILAN");
}
