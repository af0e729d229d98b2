// The process's pseudo-random generator: its sequence is the recurrence's,
// worked out by hand here, and both ends of its range occur.
#include "utilitaires/Aleatoire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<int> tirages(std::uint32_t graine, int n)
{
  graineAleatoire(graine);
  std::vector<int> resultat;
  for (int i = 0; i < n; ++i) resultat.push_back(tirageAleatoire());
  return resultat;
}

} // namespace

TEST(Aleatoire, SuitesDeLaRecurrence)
{
  struct Cas {
    std::uint32_t graine;
    std::vector<int> attendu;
  };
  // Seed 1: 1 * 214013 + 2531011 = 2745024, and 2745024 >> 16 = 41; the
  // next states wrap modulo 2^32. Seed 12345: 12345 * 214013 + 2531011 =
  // 2644521496, >> 16 = 40352, whose bit 15 is dropped: 40352 - 32768 = 7584.
  const Cas cas[] = {
    {1, {41, 18467, 6334, 26500, 19169, 15724}},
    {12345, {7584, 19164, 25795, 22125, 5828, 23405}},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(tirages(c.graine, static_cast<int>(c.attendu.size())), c.attendu) << "graine " << c.graine;
  // Seeding again restarts the same sequence.
  EXPECT_EQ(tirages(12345, 3), (std::vector<int>{7584, 19164, 25795}));
}

// The states whose next draw is 0 and 32767 (found by inverting the
// recurrence): the uniform variate then takes exactly 0 and 1.
TEST(Aleatoire, BornesAtteintes)
{
  graineAleatoire(2708534849u);
  EXPECT_EQ(tirageAleatoire(), 0);
  graineAleatoire(4028364353u);
  EXPECT_EQ(tirageAleatoire(), tirageAleatoireMax);
  graineAleatoire(2708534849u);
  EXPECT_EQ(uniformeAleatoire(), 0.0);
  graineAleatoire(4028364353u);
  EXPECT_EQ(uniformeAleatoire(), 1.0);
  // Every draw stays in range over a long run.
  graineAleatoire(7);
  for (int i = 0; i < 100000; ++i) {
    const int t = tirageAleatoire();
    ASSERT_GE(t, 0);
    ASSERT_LE(t, tirageAleatoireMax);
  }
}
