/*
 * Keeps the list of value-set prototypes and finds in it the class that can build a requested set.
 * A prototype's registering constructor appends its own address; a factory function later walks
 * the list through cherche, which asks the prototypes of that factory for a new set. Prototypes
 * must therefore be registered before the first request. The methods at the end are fallbacks for
 * operations a family does not override: they print a message and return null or 0.0, and the job
 * goes on.
 */
#include "champs/simplex/SimplexChamp.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "utilitaires/Drapeaux.h"

#include <cstdio>

TableauPrototypes<SimplexChamp>& registreSimplexChamp()
{
  // Built on the first call, so the list exists before the first prototype appends itself,
  // whatever the start-up order.
  static TableauPrototypes<SimplexChamp> tableau(50);
  return tableau;
}

namespace {

std::vector<const SimplexChamp*>& copiesSimplexChamp()
{
  static std::vector<const SimplexChamp*> copies;
  return copies;
}

} // namespace

const std::vector<const SimplexChamp*>& copiesPrototypesSimplexChamp() { return copiesSimplexChamp(); }

// Only the address is kept, so the copy has to live as long as this list.
SimplexChamp::SimplexChamp(const SimplexChamp&, CopiePrototype) { copiesSimplexChamp().push_back(this); }

SimplexChamp::SimplexChamp(Exemplaire)
{
  TableauPrototypes<SimplexChamp>& tableau = registreSimplexChamp();
  // The derived part is not built yet here, so no virtual method may be called through this entry
  // until its constructor ends.
  tableau.ajoute(this);
  if (modeVerbeux) std::printf("SimplexChamp %d\n", tableau.nombre());
}

namespace {

// The wording differs from messageNonImplemente, so the output tells which base class answered.
void pasImplementeBase() { std::printf("Pas implemente dans SimplexChamp\n"); }

// Keys are distinct within a family and every class answers one factory, so
// at most one prototype answers and the order decides nothing.
SimplexChampDefaut* cherche(FabriqueSimplexChamp fabrique, int a, int b, int c)
{
  for (SimplexChamp* prototype : registreSimplexChamp()) {
    // This test has to come first because families combine a, b and c differently:
    // element-constant unknowns compare 10 b + c with their key, extended sets b + c.
    if (prototype->getFabrique() != fabrique) continue;
    if (SimplexChampDefaut* s = prototype->creeSiCle(a, b, c)) return s;
  }
  return nullptr;
}

}  // namespace

SimplexChampDefaut* creeSimplexChamp(int degre, int n, int m)
{
  SimplexChampDefaut* s = cherche(FabriqueSimplexChamp::Connue, degre, n, m);
  if (s == nullptr) std::printf("BIG  DANGER\n");
  return s;
}

SimplexChampDefaut* creeSimplexChampInconnue(int n, int m)
{
  // For n = 3, m = 1 the family receives b = 30 and forms 10 x 30 + 1 = 301.
  return cherche(FabriqueSimplexChamp::Inconnue, 0, 10 * n, m);
}

SimplexChampDefaut* creeSimplexChampKey1000(int n, int m)
{
  return cherche(FabriqueSimplexChamp::Etendu, 0, 1000 * n, m);
}

SimplexChampDefaut* SimplexChamp::divergenceVecteur(Simplex*, SimplexChampDefaut*) const
{
  pasImplementeBase();
  return nullptr;
}

SimplexChampDefaut* SimplexChamp::epsilon(Simplex*, SimplexChampDefaut*) const
{
  pasImplementeBase();
  return nullptr;
}

SimplexChampDefaut* SimplexChamp::partieAntisymetrique(Simplex*, SimplexChampDefaut*) const
{
  pasImplementeBase();
  return nullptr;
}

SimplexChampDefaut* SimplexChamp::normeEpsilon(Simplex*, SimplexChampDefaut*, SimplexChampDefaut*,
                                               SimplexChampDefaut*) const
{
  pasImplementeBase();
  return nullptr;
}

SimplexChampDefaut* SimplexChamp::normeNoeuds(const SimplexChampDefaut*, SimplexChampDefaut*) const
{
  pasImplementeBase();
  return nullptr;
}

SimplexChampDefaut* SimplexChamp::integrale(Simplex*, SimplexChampDefaut*) const
{
  pasImplementeBase();
  return nullptr;
}

double SimplexChamp::determinant() const
{
  pasImplementeBase();
  return 0.0;
}

double* SimplexChamp::combinaisonPremiersNoeuds(const double*, double*) const
{
  pasImplementeBase();
  return nullptr;
}
