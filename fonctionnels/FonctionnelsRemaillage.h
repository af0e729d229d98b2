#pragma once

// Element functionals that turn a computed field into the size information of
// a remeshing. Parameter k and solution k are the k-th value sets of the
// driver's lists ("standing alone": the first value of the set on the
// element); d is the element's dimension.
//
//   SsfRemaillageHessien  the interpolation error of u from its Hessian H
//     (the element gradient of the nodal gradient of u) made equal to a
//     target: along each eigen-direction of H the size
//     h = 1 / sqrt(clamp(c |lambda| / (eps G_n), 1/hmax^2, 1/hmin^2)), with
//     c = (d / (d + 1))^2 / 2 the constant of linear simplices and G_n the
//     normalisation. Solution 0 receives the metric, d x d row by row, with
//     eigenvalues 1/h ("Metrique" 0, the default) or 1/h^2.
//       parameter 0  u, nodal (its vertex mean is the "Relative" scale)
//       parameter 1  the nodal gradient of u, d components
//       parameters 2, 3, 4  hmax, hmin, the target error eps
//       parameter 5  the largest value of u ("ValeurMax", "EcartMaxMin")
//       parameter 6  the smallest value of u ("EcartMaxMin")
//     Keys: "Isotrope" (1/h_min on the diagonal, h_min the smallest size),
//     "TypeAdimErreur" (empty, "ValeurMax": G_n = max(|G_n|, 0.001 |vmax|),
//     "EcartMaxMin": G_n = |vmax - vmin|), "ErreurUtilisee" ("Relative", the
//     default: G_n = |vertex mean of u|; any other word: G_n = 1),
//     "CorrectionTaille" (each size kept within [1/4, 2] of the nearest of
//     the element's bounding-box sides), "Hessien" (solution 1 also gets the
//     tensor with squared eigenvalues; switched off for good at the first
//     element given fewer than two solutions).
//   SsfRemaillageGradient  an isotropic size a / |grad u| within [hmin, hmax]
//     (hmax where the gradient is zero), hmin where u at the first vertex
//     exceeds the threshold, and the element's size (solution 0, read and
//     written) changed by a factor within [1/4, 2]: parameters u (nodal
//     scalar), a, hmax, hmin and, with exactly five, the threshold.
//
// Fewer parameters than a normalisation needs, a field of the wrong shape or
// a solution too small for what is written ends the run naming the class.
// Nothing is allocated per element: the Hessian's derivatives come straight
// from the shape-function gradients, the gradient functional's sets are made
// once per element dimension, and a 3 x 3 (or smaller) Hessian is decomposed
// by Jacobi rotations, LAPACK taking over only where they do not converge.

#include "fonctionnels/SimplexSolveurFonctionnel.h"

#include <memory>
#include <string>

class SimplexChampDefaut;

namespace nuv {

class SsfRemaillageHessien : public SimplexSolveurFonctionnelEnregistre<SsfRemaillageHessien>
{
public:
  static constexpr const char* nomClasse = "SsfRemaillageHessien";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfRemaillageHessien() = default;
  explicit SsfRemaillageHessien(ManagerDeFichier* bloc);
  ~SsfRemaillageHessien() override;
  void calcule() override;

private:
  // The element's dimension as a constant, so that the small loops unroll.
  template <int d>
  void calculeEnDimension();

  int isotrope = 0;
  std::string typeAdimErreur;
  std::string erreurUtilisee = "Relative";
  // The two words as flags.
  bool valeurMax = false, ecartMaxMin = false, relatif = true;
  int hessien = 0;
  int correctionTaille = 0;
  int metrique = 0;

};

class SsfRemaillageGradient : public SimplexSolveurFonctionnelEnregistre<SsfRemaillageGradient>
{
public:
  static constexpr const char* nomClasse = "SsfRemaillageGradient";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfRemaillageGradient() = default;
  explicit SsfRemaillageGradient(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc) {}
  ~SsfRemaillageGradient() override;
  void calcule() override;

private:
  int dimensionJeux = 0;
  std::unique_ptr<SimplexChampDefaut> gradientU, derivee;
};

// Registration in catalogue order (one contiguous run of the catalogue).
void enregistreFonctionnelsRemaillage();

} // namespace nuv
