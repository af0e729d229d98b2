#include "parallele/ContexteParallele.h"

#include "parallele/Architecture.h"

#include <petscsys.h>

#include <gtest/gtest.h>

#include <string>

namespace {

int tailleMonde()
{
  int n = 0;
  MPI_Comm_size(PETSC_COMM_WORLD, &n);
  return n;
}

int rangMonde()
{
  int r = 0;
  MPI_Comm_rank(PETSC_COMM_WORLD, &r);
  return r;
}

TEST(ContexteParallele, MasterAndRootTestsBeforeAndAfterTheContext)
{
  ASSERT_EQ(contexteParallele, nullptr);
  EXPECT_TRUE(estProcesseurMaitre());
  EXPECT_TRUE(estProcesseurRacine());
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    EXPECT_EQ(contexte.donneRang(), rangMonde());
    EXPECT_EQ(contexte.donneNbProcesseurs(), tailleMonde());
    EXPECT_EQ(contexte.donneMaitre(), 0);
    EXPECT_EQ(contexte.donneRacine(), 0);
    EXPECT_EQ(estProcesseurMaitre(), rangMonde() == 0);
    EXPECT_EQ(estProcesseurRacine(), rangMonde() == 0);
    contexteParallele = nullptr;
  }
  EXPECT_TRUE(estProcesseurMaitre());
}

// Tags of the ordered pairs, as the exchanges compute them on both sides.
TEST(ContexteParallele, MessageTags)
{
  struct Cas { int nbProcesseurs; int source; int destination; int type; int attendu; };
  const Cas cas[] = {
      {1, 0, 0, 0, 2000},  {1, 0, 0, 5, 2005},  {1, 0, 0, 49, 2049},
      {2, 1, 0, 2, 2052},  {2, 0, 1, 2, 2102},  {2, 1, 1, 49, 2199},
      {3, 2, 1, 5, 2255},  {3, 1, 2, 5, 2355},  {3, 2, 2, 9, 2409},
      {4, 1, 3, 2, 2652},  {4, 3, 1, 2, 2352},  {4, 0, 0, 0, 2000},  {4, 3, 3, 49, 2799},
  };
  ContexteParallele contexte(0, PETSC_COMM_WORLD);
  const int n = contexte.donneNbProcesseurs();
  int vus = 0;
  for (const Cas& c : cas) {
    if (c.nbProcesseurs != n) continue;
    ++vus;
    SCOPED_TRACE(std::to_string(c.source) + " -> " + std::to_string(c.destination) + " type " +
                 std::to_string(c.type));
    EXPECT_EQ(donneTag(c.source, c.destination, 123, c.type), c.attendu);
  }
  EXPECT_GT(vus, 0) << "no tag case for " << n << " processes";

  // Every (source, destination, type) has its own tag, and the largest is the
  // one the start-up check asks of the MPI library.
  int plusGrand = 0;
  for (int s = 0; s < n; ++s)
    for (int d = 0; d < n; ++d)
      for (int t = 0; t < nbTypesMessages; ++t) {
        const int tag = donneTag(s, d, 0, t);
        EXPECT_EQ(tag, 2000 + 50 * (s + d * n) + t);
        if (tag > plusGrand) plusGrand = tag;
      }
  EXPECT_EQ(plusGrand, plusGrandTag(n));
  EXPECT_EQ(plusGrandTag(1), 2049);
  EXPECT_EQ(plusGrandTag(4), 2799);
  EXPECT_TRUE(etiquettesParPaire());
}

// Under an MPI tag bound too low for the pair rule, every message takes
// 2000 + its kind; the rule holds up to the exact bound. Nothing is sized by
// the square of the process count, so a large count costs nothing.
TEST(ContexteParallele, MessageTagsUnderALowBound)
{
  struct Cas { int nbProcesseurs; long long borne; bool parPaire; int source; int destination; int type; int attendu; };
  const Cas cas[] = {
      {4, 2799, true, 1, 3, 2, 2652},   {4, 2798, false, 1, 3, 2, 2002}, {4, 2798, false, 3, 1, 49, 2049},
      {1, 2049, true, 0, 0, 5, 2005},   {1, 2048, false, 0, 0, 5, 2005}, // 2^23 - 1, a bound of common InfiniBand transports: 409 processes fit,
      // 410 do not.
      {409, 8388607, true, 408, 408, 49, 8366049}, {410, 8388607, false, 409, 0, 9, 2009}, {100000, 2147483647LL, false, 99999, 12345, 7, 2007},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::to_string(c.nbProcesseurs) + " processus, borne " + std::to_string(c.borne));
    EXPECT_EQ(construitTablesTags(c.nbProcesseurs, c.borne), c.parPaire);
    EXPECT_EQ(etiquettesParPaire(), c.parPaire);
    EXPECT_EQ(donneTag(c.source, c.destination, 0, c.type), c.attendu);
  }
  libereTablesTags();
}

TEST(ContexteParallele, HomogeneousArchitecture)
{
  ContexteParallele contexte(0, PETSC_COMM_WORLD);
  for (const char* nom : {static_cast<const char*>(nullptr), "Homogene"}) {
    if (nom) {
      EXPECT_EQ(contexte.setArchitecture(nom), 0);
    }
    KvParallelGlobal::Architecture* architecture = contexte.donneArchitecture();
    ASSERT_NE(dynamic_cast<KvParallelGlobal::ArchitectureHomogene*>(architecture), nullptr);
    if (nom) architecture->initialise(nullptr);
    EXPECT_EQ(architecture->donnePuissance(), 1.0);
    ASSERT_EQ(static_cast<int>(architecture->donneDebits().size()), contexte.donneNbProcesseurs());
    for (double debit : architecture->donneDebits()) EXPECT_EQ(debit, 1.0);
  }
  for (const char* nom : {"Heterogene", "Hierarchique"}) {
    EXPECT_EQ(contexte.setArchitecture(nom), 0);
    EXPECT_NE(dynamic_cast<KvParallelGlobal::ArchitectureHeterogene*>(contexte.donneArchitecture()), nullptr);
  }
}

}  // namespace
