/*
 * Chains entries by index through two arrays: tetes gives the first entry of each bucket and
 * entrees holds the links, taken in insertion order. Insertions need a successful initialise
 * first, and entries go away only all together, through libere.
 */
#include "maillage/TableHachageFaces.h"

#include "utilitaires/Messages.h"

#include <algorithm>
#include <new>

bool TableHachageFaces::initialise(int capaciteDemandee, int nbCasesDemande)
{
  libere();
  if (capaciteDemandee < 0 || nbCasesDemande < 1) return false;
  tetes.reset(new (std::nothrow) int[nbCasesDemande]);
  entrees.reset(new (std::nothrow) Entree[std::max(capaciteDemandee, 1)]);
  if (!tetes || !entrees) {
    libere();
    return false;
  }
  std::fill(tetes.get(), tetes.get() + nbCasesDemande, -1);
  std::fill(entrees.get(), entrees.get() + capaciteDemandee, Entree{0, -1});
  nbCases = nbCasesDemande;
  capacite = capaciteDemandee;
  nbEntrees = 0;
  return true;
}

int TableHachageFaces::insere(int cle, int valeur)
{
  // The caller sizes the pool; running past it is a programming error.
  if (nbEntrees >= capacite || cle < 0 || cle >= nbCases)
    ErreurFatale("Erreur : table de hachage des faces pleine ou case %d hors de 0..%d\n", cle, nbCases - 1);
  // With 5 buckets, 7 then 12 both land in bucket 2: entry 1 (12) links to entry 0 (7) and the
  // head becomes 1.
  Entree& e = entrees[nbEntrees];
  e.valeur = valeur;
  e.suivant = tetes[cle];
  tetes[cle] = nbEntrees++;
  return cle;
}

int TableHachageFaces::insereCle(int valeur)
{
  if (nbCases <= 0) ErreurFatale("Erreur : table de hachage des faces sans case\n");
  int cle = valeur % nbCases;
  // The remainder takes the sign of valeur: -3 with 5 buckets gives -3, moved to 2.
  if (cle < 0) cle += nbCases;
  return insere(cle, valeur);
}

void TableHachageFaces::libere()
{
  tetes.reset();
  entrees.reset();
  nbEntrees = nbCases = capacite = 0;
}
