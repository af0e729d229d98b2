// The searches run by every process on its own: each one's traces carry its
// own rank, and every process finds the same root.
#include "commun/ContexteEssai.h"
#include "materiaux/ResolutionCellules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Racine {
  double residu(double x, void*) { return x * x * x - 5; }
};

TEST(ResoudBrentParallele, TracesDuRang)
{
  Racine r;
  double x = 0;
  testing::internal::CaptureStdout();
  const int statut = resoud_brent(r, 1.0, 1.5, 2, 1e-12, x, 1);
  const std::string sortie = testing::internal::GetCapturedStdout();
  ASSERT_EQ(statut, 0);
  EXPECT_NEAR(x, std::cbrt(5.0), 1e-10);
  const std::string prefixe = "[" + std::to_string(rangEssai()) + "] ";
  size_t lignes = 0;
  for (size_t debut = 0; debut < sortie.size(); ++lignes) {
    EXPECT_EQ(sortie.compare(debut, prefixe.size(), prefixe), 0) << "rank " << rangEssai() << ": " << sortie;
    const size_t fin = sortie.find('\n', debut);
    ASSERT_NE(fin, std::string::npos);
    debut = fin + 1;
  }
  EXPECT_GE(lignes, 3u);
}

}  // namespace
