// The cell-list entry: its reset hands the cell data to the data's own
// release exactly once, then clears every member; emptying the list
// releases every entry in order before removing them all; the list's nodes
// come from a reserve that keeps them in the list's order.
#include "automate/CelluleTampon.h"
#include "automate/DonneesCellulaire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <list>
#include <memory>
#include <vector>

namespace {

// Cell data that records its releases in a shared journal; like the
// envelope kinds, it destroys itself when released.
class DonneesJournal : public DonneesCellulaire {
public:
  DonneesJournal(int numero, std::vector<int>& journal) : numero(numero), journal(journal) {}
  void libere() override
  {
    journal.push_back(numero);
    delete this;
  }

private:
  int numero;
  std::vector<int>& journal;
};

}  // namespace

TEST(CelluleTampon, LibereRemetAZero)
{
  std::vector<int> journal;
  CelluleTampon c(new DonneesJournal(7, journal), 4000000000u, -3);
  EXPECT_FALSE(c.drapeau1);
  EXPECT_FALSE(c.drapeau2);
  c.drapeau1 = c.drapeau2 = true;
  c.libere();
  EXPECT_EQ(journal, std::vector<int>{7});
  EXPECT_EQ(c.donnees, nullptr);
  EXPECT_EQ(c.numeroCellule, 0u);
  EXPECT_EQ(c.numeroElement, 0);
  EXPECT_FALSE(c.drapeau1);
  EXPECT_FALSE(c.drapeau2);
}

TEST(CelluleTampon, VideLaListe)
{
  for (int n : {0, 1, 5}) {
    std::vector<int> journal;
    ListeCellulesTampon liste;
    for (int i = 0; i < n; ++i) liste.emplace_back(new DonneesJournal(i, journal), i, i);
    videCellulesTampon(liste);
    std::vector<int> attendu;
    for (int i = 0; i < n; ++i) attendu.push_back(i);
    EXPECT_EQ(journal, attendu) << n << " entries";
    EXPECT_TRUE(liste.empty()) << n << " entries";
  }
}

// A list filled at the back lies in memory in its own order, whatever the
// heap gives meanwhile; a node given back is taken first; once the list is
// empty, filling it again starts from the first node.
TEST(CelluleTampon, NoeudsDeLaListeEnOrdre)
{
  ListeCellulesTampon liste;
  std::vector<std::unique_ptr<int[]>> autres;
  // Beyond one block of nodes.
  const int n = 10000;
  for (int i = 0; i < n; ++i) {
    liste.emplace_back(nullptr, i, 0);
    autres.emplace_back(new int[3]);
  }
  std::vector<const CelluleTampon*> adresses;
  for (const CelluleTampon& r : liste) adresses.push_back(&r);
  int enOrdre = 0;
  for (int i = 1; i < n; ++i) {
    const auto ecart = reinterpret_cast<const char*>(adresses[i]) - reinterpret_cast<const char*>(adresses[i - 1]);
    enOrdre += ecart > 0 && ecart <= 64;
  }
  // Only the passages from one block to the next may break the order.
  EXPECT_GE(enOrdre, n - 1 - 4);

  // Erasing one entry then adding one reuses its node.
  auto milieu = std::next(liste.begin(), n / 2);
  const CelluleTampon* libre = &*milieu;
  liste.erase(milieu);
  liste.emplace_back(nullptr, 7u, 0);
  EXPECT_EQ(&liste.back(), libre);
  EXPECT_EQ(liste.back().numeroCellule, 7u);
  EXPECT_EQ(liste.size(), static_cast<std::size_t>(n));

  // Emptied by erasing every other entry first, then the rest.
  for (auto it = liste.begin(); it != liste.end();) {
    it = liste.erase(it);
    if (it != liste.end()) ++it;
  }
  liste.clear();
  liste.emplace_back(nullptr, 1u, 0);
  liste.emplace_back(nullptr, 2u, 0);
  EXPECT_EQ(&liste.front(), adresses[0]);
  EXPECT_EQ(&liste.back(), adresses[1]);
}

// Lists that take each other's entries keep them intact (the sanitizers
// watch the nodes): a moved list, a swap, a copy and a splice.
TEST(CelluleTampon, ListesQuiEchangentLeursEntrees)
{
  ListeCellulesTampon a, b;
  for (std::uint32_t i = 0; i < 5; ++i) a.emplace_back(nullptr, i, 0);
  for (std::uint32_t i = 10; i < 13; ++i) b.emplace_back(nullptr, i, 0);
  const auto numeros = [](const ListeCellulesTampon& l) {
    std::vector<std::uint32_t> v;
    for (const CelluleTampon& r : l) v.push_back(r.numeroCellule);
    return v;
  };
  a.swap(b);
  EXPECT_EQ(numeros(a), (std::vector<std::uint32_t>{10, 11, 12}));
  EXPECT_EQ(numeros(b), (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
  ListeCellulesTampon copie(b);
  b.clear();
  copie.emplace_back(nullptr, 5u, 0);
  a.splice(a.end(), copie, copie.begin());
  EXPECT_EQ(numeros(a), (std::vector<std::uint32_t>{10, 11, 12, 0}));
  ListeCellulesTampon deplacee(std::move(copie));
  deplacee.emplace_back(nullptr, 6u, 0);
  EXPECT_EQ(numeros(deplacee), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
  a = std::move(deplacee);
  EXPECT_EQ(numeros(a), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
}
