#include "maillage/SimpletPlus.h"

#include "utilitaires/Messages.h"

#include <algorithm>
#include <climits>
#include <new>

namespace {

// An int array of n entries all set to v, or the end of the run with the
// table's message.
std::unique_ptr<int[]> alloueTable(long long n, int v, const char* message)
{
  std::unique_ptr<int[]> table(new (std::nothrow) int[static_cast<std::size_t>(std::max(n, 1LL))]);
  if (!table) ErreurFatale("%s", message);
  std::fill(table.get(), table.get() + n, v);
  return table;
}

} // namespace

void SimpletPlus::libereTables()
{
  tN.reset();
  tNr.reset();
  tNloc.reset();
  tNlocr.reset();
  nbtn.reset();
}

void SimpletPlus::construireTN()
{
  libereTables();
  const long long nbSlots = static_cast<long long>(nbElements) * nbSommets;
  if (nbElements < 0 || nbSommets < 0 || nbNoeuds < 0 || nbSlots > INT_MAX)
    ErreurFatale("Erreur : maillage %s : tailles impossibles (%d lignes de %d sommets, %d noeuds)\n",
                 nom.c_str(), nbElements, nbSommets, nbNoeuds);
  const long long nbEntreesNoeuds = static_cast<long long>(nbNoeuds) + 1;

  tN = alloueTable(nbSlots, -1, "erreur alloc tN\n");
  tNr = alloueTable(nbSlots, -1, "erreur alloc tNr\n");
  tNloc = alloueTable(nbEntreesNoeuds, -1, "erreur alloc tNloc\n");
  tNlocr = alloueTable(nbEntreesNoeuds, -1, "erreur alloc tNlocr\n");
  nbtn = alloueTable(nbEntreesNoeuds, 0, "erreur alloc nbtn\n");

  // Chains from the highest slot down: each slot points to the previous head.
  const int slots = static_cast<int>(nbSlots);
  for (int s = 0; s < slots; ++s) {
    const int n = donneT(s / nbSommets)[s % nbSommets];
    if (n < 0 || n > nbNoeuds)
      ErreurFatale("Erreur : maillage %s : le noeud %d de la ligne %d n'est pas entre 0 et %d\n",
                   nom.c_str(), n, s / nbSommets, nbNoeuds);
    tN[s] = tNloc[n];
    tNloc[n] = s;
    nbtn[n] += 1;
  }
  // Reverse links: the end of a chain is its lowest slot.
  for (int s = 0; s < slots; ++s) {
    if (tN[s] < 0)
      tNlocr[donneT(s / nbSommets)[s % nbSommets]] = s;
    else
      tNr[tN[s]] = s;
  }
}

void SimpletPlus::oublieFacesFrontiere()
{
  vueT = BaseT.get();
  nbSommets = nbColonnes;
  nbElements = nbElementsTable - nbFacesFrontiere;
  nbFacesFrontiere = 0;
  libereTables();
}

void SimpletPlus::retablitTable()
{
  copieTableVersVue();
  libereTables();
}
