#pragma once

// Second-order tensors through their principal directions: the split of a
// symmetric tensor into its positive and negative spectral parts, and a
// tensor (or its principal values) expressed in another basis. Tensors are
// stored row by row; their component counts must be squares, and a count
// that is not ends the job with "Erreur :" naming the item.

#include "modeles/particulaire/ItemSolveur.h"

#include <vector>

namespace nuv {

// Input 0: a symmetric d x d tensor s (d = 2 or 3; read from its diagonal
// and lower triangle). Outputs 0 and 1 (both needed, else nothing is
// written): s+ = sum of l_k e_k (x) e_k over the eigenvalues l_k > 0, and
// s- over the others; output 2, when there is one: s+ + s-. The
// eigenvectors are made exactly orthonormal first.
class ISAdditiveSplitStress : public ItemSolveurEnregistre<ISAdditiveSplitStress>
{
public:
  static constexpr const char* nomClasse = "ISAdditiveSplitStress";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;
};

// Output 0 = P^T T P, with P the n x n basis of input 1 (row i holding basis
// vector i) and T input 0: n principal values on the diagonal, or a full
// n x n tensor. In 3D P is made orthonormal and right-handed first (its
// third row rebuilt as row 0 x row 1); in 2D it is used as given.
class ISChangementDeBase : public ItemSolveurEnregistre<ISChangementDeBase>
{
public:
  static constexpr const char* nomClasse = "ISChangementDeBase";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;

private:
  // Work arrays of n^2 values, kept between entries.
  std::vector<double> T, P, Q;
};

} // namespace nuv
