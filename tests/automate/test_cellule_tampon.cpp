// The cell-list entry: its reset hands the cell data to the data's own
// release exactly once, then clears every member; emptying the list
// releases every entry in order before removing them all.
#include "automate/CelluleTampon.h"
#include "automate/DonneesCellulaire.h"

#include <gtest/gtest.h>

#include <list>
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
    std::list<CelluleTampon> liste;
    for (int i = 0; i < n; ++i) liste.emplace_back(new DonneesJournal(i, journal), i, i);
    videCellulesTampon(liste);
    std::vector<int> attendu;
    for (int i = 0; i < n; ++i) attendu.push_back(i);
    EXPECT_EQ(journal, attendu) << n << " entries";
    EXPECT_TRUE(liste.empty()) << n << " entries";
  }
}
