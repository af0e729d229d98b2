/*
 * Checks two output decisions against tables of inputs and expected results: whether a numbered
 * increment is written and which earlier one is then removed, and whether a simulation time falls
 * on a multiple of a period. Each test walks its own table and calls one function per row, with no
 * state carried between rows. Expectations are non-fatal, so a failing row prints its description
 * and the remaining rows still run.
 */
#include "entreesortie/DecisionSortie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

// Stands for an absent field among the inputs and for "remove nothing" in the expected results.
constexpr std::nullopt_t aucun = std::nullopt;

TEST(DecisionSortie, EveryNthIncrement)
{
  struct Cas {
    std::optional<double> compteur, frequence;
    bool redemarrage;
    bool ecrire;
    // Counter after conversion to int. The saturated value 2147483647 leaves remainder 2 when
    // divided by 5, so that row expects no write.
    int compteurLu;
    // Number of the increment to remove, not a count: with frequency 5, counter 7 gives 6, while
    // counter 6 gives none because 5 is a multiple of 5.
    std::optional<int> aSupprimer;
    const char* quoi;
  };
  // Rows are filled by position, so reordering the members of Cas changes what every row means.
  const Cas cas[] = {
      {12, 5, false, false, 12, aucun, "12 is no multiple of 5"},
      {15, 5, false, true, 15, aucun, "15 is"},
      {0, 5, false, true, 0, aucun, "the first increment writes"},
      {7, 0, false, true, 7, aucun, "frequency 0 counts as 1"},
      {7, -3, false, true, 7, aucun, "negative frequency counts as 1"},
      {5, 2.9, false, false, 5, aucun, "2.9 truncates to 2"},
      {4, 2.9, false, true, 4, aucun, "2.9 truncates to 2"},
      {7, 0.5, false, true, 7, aucun, "0.5 truncates below 1"},
      {14.99, 5, false, false, 14, aucun, "the counter truncates toward zero"},
      {-10, 5, false, true, -10, aucun, "negative counter, remainder 0"},
      {aucun, 5, false, true, 0, aucun, "no counter field: every call writes"},
      {7, aucun, false, true, 7, aucun, "no frequency field: every increment"},
      {1e300, 5, false, false, 2147483647, aucun, "huge counter saturates"},
      {NAN, 5, false, true, 0, aucun, "NaN counter reads as 0"},
      // Restart points: every increment writes, the previous file goes
      // unless it was a storage increment.
      {7, 5, true, true, 7, 6, "after 7 the file of 6 goes"},
      {6, 5, true, true, 6, aucun, "after 6 the file of 5 (stored) stays"},
      {1, 5, true, true, 1, aucun, "after 1 the file of 0 (stored) stays"},
      {0, 5, true, true, 0, aucun, "nothing before increment 0"},
      {3, 2.9, true, true, 3, aucun, "storage frequency truncated to 2: 2 stays"},
      {4, 2.9, true, true, 4, 3, "3 goes"},
      {aucun, 5, true, true, 0, aucun, "no counter: nothing to remove"},
  };
  for (const Cas& c : cas) {
    const DecisionIncrement d = decideSurIncrement(c.compteur, c.frequence, c.redemarrage);
    EXPECT_EQ(d.ecrire, c.ecrire) << c.quoi;
    EXPECT_EQ(d.compteur, c.compteurLu) << c.quoi;
    // Compares optionals: an empty one equals only another empty one, so "remove nothing" stays
    // distinct from removing increment 0.
    EXPECT_EQ(d.aSupprimer, c.aSupprimer) << c.quoi;
  }
}

TEST(DecisionSortie, AtMultiplesOfAPeriod)
{
  // 0.1 added eight times is 0.7999999999999999: a rounding error below 0.8.
  double somme = 0;
  // The sum must be accumulated step by step, since writing 0.8 directly would lose the rounding
  // error under test.
  for (int i = 0; i < 8; ++i) somme += 0.1;
  struct Cas { std::optional<double> temps, periode; bool redemarrage; bool ecrire; const char* quoi; };
  // The rows bracket the tolerance: 0.4999999 / 0.5 is 0.9999998 and must be rejected, while the
  // accumulated sum over 0.1 misses 8 by only about 1e-15 and must be accepted.
  const Cas cas[] = {
      {0, 0.5, false, true, "t = 0"},
      {0.5, 0.5, false, true, "t = 0.5"},
      {1.0, 0.5, false, true, "t = 1"},
      {0.4999999, 0.5, false, false, "just below a multiple"},
      {0.5000001, 0.5, false, false, "just above a multiple"},
      {0.25, 0.5, false, false, "half way"},
      {somme, 0.1, false, true, "a step sum a rounding error below 0.8"},
      {0.3, 0.1, false, true, "0.3 / 0.1 is 2.9999999999999996"},
      {1.0, 0, false, false, "period 0 never writes"},
      {0, 0, false, false, "period 0 never writes, not even at t = 0"},
      {3.0, -2, false, true, "negative period counts as 1"},
      {3.5, -2, false, false, "negative period counts as 1"},
      {0.5, 0.5, true, false, "restart mode writes at whole times only"},
      {2.0, 0.5, true, true, "restart mode at a whole time"},
      {aucun, 0.5, false, true, "no time field: every call writes"},
      {0.7, aucun, false, false, "no period field: period 1"},
      {2.0, aucun, false, true, "no period field: period 1"},
      {1.0, 1e-320, false, false, "a period so small the ratio overflows"},
  };
  for (const Cas& c : cas) EXPECT_EQ(decideSurTemps(c.temps, c.periode, c.redemarrage), c.ecrire) << c.quoi;
}

}  // namespace
