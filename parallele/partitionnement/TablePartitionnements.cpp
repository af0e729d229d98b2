/*
 * Keeps one vector of raw partitioning pointers per process. Reads and writes by number share one
 * range check, which turns n into index n - 1. Forgetting only blanks entries, while destruction
 * deletes the objects and leaves a table of size 0, so that every number is then refused.
 */
#include "parallele/partitionnement/TablePartitionnements.h"

#include "parallele/partitionnement/Partitionnement.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <unordered_set>

std::vector<Partitionnement*>& tablePartitionnements()
{
  static std::vector<Partitionnement*> table(4, nullptr);
  return table;
}

namespace {

std::size_t indice(int n)
{
  const std::vector<Partitionnement*>& table = tablePartitionnements();
  // Zero needs the first test, since it would pass the size test and then wrap to a huge index.
  // With 4 entries, n = 4 gives index 3 and n = 5 throws.
  if (n < 1 || static_cast<std::size_t>(n) > table.size())
    throw std::out_of_range("numero de partitionnement " + std::to_string(n) + " hors de 1.." +
                            std::to_string(table.size()));
  return static_cast<std::size_t>(n) - 1;
}

} // namespace

Partitionnement* donnePartitionnement(int n) { return tablePartitionnements()[indice(n)]; }

void enregistrePartitionnement(Partitionnement* p, int n) { tablePartitionnements()[indice(n)] = p; }

void oubliePartitionnement(const Partitionnement* p)
{
  // No early stop, as p may stand under several numbers.
  for (Partitionnement*& entree : tablePartitionnements())
    if (entree == p) entree = nullptr;
}

void detruitPartitionnements()
{
  std::vector<Partitionnement*>& table = tablePartitionnements();
  // A partitioning registered under two numbers is deleted once.
  std::unordered_set<Partitionnement*> detruits;
  for (Partitionnement* p : table)
    if (p && detruits.insert(p).second) delete p;
  table.clear();
}

int comptePartitionnements()
{
  const std::vector<Partitionnement*>& table = tablePartitionnements();
  return static_cast<int>(std::count_if(table.begin(), table.end(), [](const Partitionnement* p) { return p; }));
}

int affichePartitionnements()
{
  const std::vector<Partitionnement*>& table = tablePartitionnements();
  for (std::size_t i = 0; i < table.size(); ++i)
    std::printf(" _adresseP [%d] = %p\n", static_cast<int>(i), static_cast<void*>(table[i]));
  return static_cast<int>(table.size());
}
