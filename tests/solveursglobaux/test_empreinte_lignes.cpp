// The digest of element rows that decides whether a kept system or face
// search still fits the mesh: every table of rows that the vertices of its
// elements, put in another order, can make gets its own digest. Small node
// numbers that differ by one (node 2k beside node 2k + 1, the common case)
// and a table length that is not a multiple of four are in the fixtures.
#include "solveursglobaux/EmpreinteLignes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

using Paire = KvPartitionnement::PairOO<int, int>;

struct Cas {
  const char* nom;
  int sommets;
  std::vector<Paire> lignes;
};

TEST(EmpreinteLignes, ChaqueOrdreDesSommetsDonneSaPropreEmpreinte)
{
  const Cas cas[] = {
      {"trois tetraedres", 4,
       {{10, 0}, {11, 0}, {12, 0}, {13, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}, {12, 0}, {13, 0}, {14, 1}, {15, 1}}},
      {"quatre triangles", 3,
       {{2, 0}, {3, 0}, {4, 0}, {3, 0}, {4, 0}, {5, 0}, {4, 0}, {5, 0}, {6, 0}, {5, 0}, {6, 1}, {7, 1}}},
  };
  for (const Cas& c : cas) {
    const int s = c.sommets, E = static_cast<int>(c.lignes.size()) / s;
    // Every element's vertices in every order, all elements at once: an
    // odometer over the permutations of each row.
    std::vector<std::vector<int>> ordres(1);
    for (int v = 0; v < s; ++v) ordres[0].push_back(v);
    while (true) {
      std::vector<int> o = ordres.back();
      if (!std::next_permutation(o.begin(), o.end())) break;
      ordres.push_back(o);
    }
    const std::size_t P = ordres.size();
    std::vector<std::size_t> compteur(static_cast<std::size_t>(E), 0);
    std::set<std::uint64_t> vues;
    std::size_t tables = 0;
    while (true) {
      std::vector<Paire> t(c.lignes.size());
      for (int e = 0; e < E; ++e)
        for (int v = 0; v < s; ++v) t[e * s + v] = c.lignes[e * s + ordres[compteur[e]][v]];
      vues.insert(empreinteLignes(t.data(), static_cast<std::ptrdiff_t>(t.size())));
      ++tables;
      int e = 0;
      while (e < E && ++compteur[e] == P) compteur[e++] = 0;
      if (e == E) break;
    }
    EXPECT_EQ(vues.size(), tables) << c.nom << " : des tables differentes partagent une empreinte";
  }
}

// One entry more, or a process instead of another, changes the digest; no
// rows digest alike whatever the pointer.
TEST(EmpreinteLignes, LongueurEtProcessusComptent)
{
  const std::vector<Paire> t = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
  std::vector<Paire> u = t;
  u[4].proc = 1;
  EXPECT_NE(empreinteLignes(t.data(), 4), empreinteLignes(t.data(), 5));
  EXPECT_NE(empreinteLignes(t.data(), 5), empreinteLignes(u.data(), 5));
  EXPECT_EQ(empreinteLignes(nullptr, 0), empreinteLignes(t.data(), 0));
}

}  // namespace
