#pragma once

// Helpers of the sequential field operators (not part of the field API).

#include "maillage/Maillage.h"
#include "maillage/Simplex.h"

#include <memory>

class Champ;

// Row e's entries of the element-neighbour table (entry j: the row across
// the face opposite vertex j, negative when none), the table being built
// when missing; null when the view has no row e (a face row of a mesh viewed
// without its faces): the element then has no neighbour.
inline const int* voisinsElement(Maillage& m, int e)
{
  if (!m.aTdeT()) m.construireTdeT();
  if (!m.aTdeT() || e >= m.donneNbElementsVue()) return nullptr;
  return m.donneTdeT(e);
}

// One Simplex refilled element after element.
class SimplexCourant
{
public:
  explicit SimplexCourant(const Maillage& m) : maillage(m) {}
  Simplex& element(int e)
  {
    Simplex* s = maillage.donneSimplex(e, simplex.get());
    if (!simplex) simplex.reset(s);
    return *simplex;
  }

private:
  const Maillage& maillage;
  std::unique_ptr<Simplex> simplex;
};

// Upwind term of u . grad(phi) on the volume elements, component by
// component of phi, into `resultat` (same shape as phi): over the faces with
// an inflow (u at the face's nodes averaged, dotted with the outward normal,
// negative), flux x (phi_e - phi_r) / |e| summed and negated, r the row across
// the face when 0 <= r < limite, else no contribution.
void convectionAmont(const Champ& phi, Maillage& m, const Champ& vitesse, int limite, Champ& resultat);
