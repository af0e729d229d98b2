#include "SystemePetscEssai.h"

#include "resolution/SLNuvPetscDefault.h"
#include "utilitaires/Drapeaux.h"

#include <petscksp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// Every Krylov method code with both norm types: a solve either matches the
// known solution or says that it did not converge; never a silent success.

using namespace NuvSystemeLineaire;

namespace {

template <class Action>
std::string sortieDe(Action action)
{
  ::testing::internal::CaptureStdout();
  action();
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

struct ErreursPetscSilencieuses {
  ErreursPetscSilencieuses() { PetscPushErrorHandler(PetscReturnErrorHandler, nullptr); }
  ~ErreursPetscSilencieuses() { PetscPopErrorHandler(); }
};

} // namespace

TEST(SystemePetsc, EveryMethodAndNormTypeSolvesOrSaysItFailed)
{
  modeVerbeux = false;
  // Methods that refuse a set-up (preonly with an initial guess) report
  // through PETSc; their reports are not the subject here.
  ErreursPetscSilencieuses silence;
  for (int bs : {1, 4}) {
    for (int methode = 0; methode <= 17; ++methode) {
      for (int preconditionne : {0, 1}) {
        essai::SystemePetsc s(bs, 6);
        s.setNbIterMax(150);
        s.setMethode(methode);
        s.setPreconditionneur(0);
        s.setResiduPreconditionne(preconditionne);
        std::vector<double> x(s.exacte.size(), 0.0);
        int erreur = -1;
        const std::string sortie = sortieDe([&] { erreur = s.Resoudre(x.data()); });
        const int code = s.getCodeDeConvergence();
        const double ecart = s.ecart(x);
        const std::string cas = "bs " + std::to_string(bs) + " method " + std::to_string(methode) +
                                (preconditionne ? " preconditioned" : " true") + " norm";
        // PETSc refuses preonly with an initial guess: the operation fails,
        // and its results say so.
        if (erreur != 0) {
          EXPECT_EQ(methode, 11) << cas;
          EXPECT_LT(code, 0) << cas;
          continue;
        }
        // A success must be a solution; anything else is said as such.
        if (code > 0 && code != codeResiduRecalculeTropGrand) {
          EXPECT_LT(ecart, 1e-6) << cas << ", code " << code;
          // The progressive threshold reaches abstol at iteration 200.
          const double seuil = 1e-8 * std::max(1.0, s.getNombreIterations() / 200.0);
          EXPECT_LE(s.getNormeDuResidu(), 1.001 * seuil) << cas;
        }
        EXPECT_NE(code, 0) << cas;
      }
    }
  }
  modeVerbeux = true;
}

