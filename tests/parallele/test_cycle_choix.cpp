#include "parallele/migration/CycleChoix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using KvPartitionnement::CycleChoix;
using KvPartitionnement::melange;

namespace {

// Runs a loop whose state after pick t is etat(t), with the digest
// empreinte(state), until the guard stops it or `max` picks are made;
// returns the pick at which it stopped (0 for never).
template <class Etat, class Empreinte>
long long arret(long long debut, long long max, Etat etat, Empreinte empreinte)
{
  CycleChoix cycle(debut);
  for (long long t = 1; t <= max; ++t) {
    const std::uint64_t s = etat(t);
    if (cycle.revenu(empreinte(s), [&](std::vector<std::uint64_t>& v) { v.push_back(s); })) return t;
  }
  return 0;
}

} // namespace

// A loop that, after m picks of new states, goes round a cycle of L states
// is stopped once it is back in one, and soon: within a few times the
// longest of m, L and the picks made before any check.
TEST(CycleChoix, ArreteUneBoucleRevenueDansUnEtat)
{
  struct Cas {
    long long m, L, debut;
  };
  const Cas cas[] = {{0, 1, 1}, {1, 6, 7}, {5, 2, 1}, {0, 6, 7}, {40, 3, 7}, {3, 1000, 7}, {1000, 17, 50}, {0, 1, 5000}};
  for (const Cas& c : cas) {
    auto etat = [&](long long t) -> std::uint64_t { return t <= c.m ? t : c.m + 1 + (t - c.m - 1) % c.L; };
    const long long t = arret(c.debut, 100000, etat, [](std::uint64_t s) { return melange(s); });
    SCOPED_TRACE(testing::Message() << "m " << c.m << " L " << c.L << " debut " << c.debut);
    // The first repeated state comes at pick m + L + 1.
    EXPECT_GE(t, c.m + c.L + 1);
    EXPECT_LE(t, 2 * std::max({c.m, c.L, c.debut}) + 2 * c.L + 2);
  }
}

// A loop that keeps finding new states is never stopped, however long it
// runs, even when every digest is the same: only a state met again counts.
TEST(CycleChoix, NArretePasUneBoucleQuiAvance)
{
  EXPECT_EQ(arret(1, 200000, [](long long t) { return static_cast<std::uint64_t>(t); },
                  [](std::uint64_t) { return std::uint64_t{42}; }),
            0);
  EXPECT_EQ(arret(7, 200000, [](long long t) { return static_cast<std::uint64_t>(t); },
                  [](std::uint64_t s) { return melange(s); }),
            0);
}

// A loop may start its digest at the pick where the guard first reads it:
// `lira` turns true just before the call that reads it, which is call
// `debut`, and stays true.
TEST(CycleChoix, DitQuandIlLiraLEmpreinte)
{
  for (const long long debut : {0LL, 1LL, 2LL, 7LL}) {
    SCOPED_TRACE(testing::Message() << "debut " << debut);
    CycleChoix cycle(debut);
    for (long long appel = 1; appel <= 12; ++appel) {
      EXPECT_EQ(cycle.lira(), appel >= debut) << "appel " << appel;
      const std::uint64_t s = static_cast<std::uint64_t>(appel);
      bool copie = false;
      cycle.revenu(melange(s), [&](std::vector<std::uint64_t>& v) {
        copie = true;
        v.push_back(s);
      });
      // Nothing is copied before the digest is read.
      if (appel < debut) {
        EXPECT_FALSE(copie) << "appel " << appel;
      }
    }
  }
}
