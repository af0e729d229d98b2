#pragma once

// Pointwise items of curvature quantities for mesh adaptation.
//
// ISCourbure: from a gradient g (input 0, d = its component count, 1 to 3)
// and a length scale L (input 1), the unit normal n = g/|g| (output 1, d
// components) and the tensor (g g^T - |g|^2 I)/|g| = -|g| (I - n n^T)
// (output 0, d x d row by row); both are 0 where |g| < 0.001/L, where g is
// 0, or where |g| is not a number.
//
// ISCourbureEllipse (2D): the curvature of the ellipse of semi-axes
// 1/sqrt(q0) along x and 1/sqrt(q1) along y centred at (0.5, 0.5), at the
// polar angle of the entry (output 0), and a closed-form term of the same
// ellipse scaled by k1 k2 (output 1, 0 when k1 is 0). Inputs: the position
// (2 components), k1, k2, (q0, q1). At the centre itself, where no angle
// exists, both outputs are 0.
//
// Layouts are checked in prepare: a fault ends the run with "Erreur :"
// naming the item, before the first entry.

#include "modeles/particulaire/ItemSolveur.h"

namespace nuv {

class ISCourbure : public ItemSolveurEnregistre<ISCourbure>
{
public:
  static constexpr const char* nomClasse = "ISCourbure";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void prepare() override;
  void calcule() override;
};

class ISCourbureEllipse : public ItemSolveurEnregistre<ISCourbureEllipse>
{
public:
  static constexpr const char* nomClasse = "ISCourbureEllipse";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void prepare() override;
  void calcule() override;
};

// Registration; each function is one registration of the catalogue.
void enregistreISCourbure();
void enregistreISCourbureEllipse();

} // namespace nuv
