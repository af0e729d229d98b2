#pragma once

// Element functionals that measure an element against a flow, a metric or
// the regular element, and that turn gradients into the metrics and sizes
// the remesher reads. Parameter k and solution k are the k-th value sets of
// the driver's lists ("first value": component 0 of node 0); d is the
// element's dimension, n its node count. Tensors are d x d values row by row
// (entry d r + s), as the remesher takes them node by node.
//
//   SsfTailleDeMailleEcoulement  P1 velocity (d components or more; a P0 one
//       is its own mean) -> solution 0: the element size along the mean
//       velocity u, 2 |u| / S, and solution 1: 1 / S, with S the sum over
//       the vertices of |u . grad N_k|. Triangles and tetrahedra; a zero
//       mean velocity gives the mean edge length and 0.
//   SsfCritere  no metric (or two parameters or more): the element's shape
//       quality (Simplex::calculQualite). One parameter, a P0 or P1 metric
//       of 1 component (a size h) or d x d (a tensor): the quality in the
//       element mean of the metric (Simplex::calculCritere), 1 for a regular
//       element whose edges have unit length in it. "Metrique" (default 0):
//       non-zero, the tensor is a quadratic form (lengths sqrt(e.Me));
//       0, a linear map (lengths |Me|).
//   SsfMinimisationEstimateur3D  P1 vector u (d components), h_min, h_max
//       -> solution 0: the eigenvalues of the symmetric gradient, bounded to
//       [1/h_max^2, 1/h_min^2] by their absolute values and sorted upwards;
//       1: their eigenvectors (vector k at d k); 2: an interpolation-error
//       estimate on the element; 3: G + G^T; 4: the optimal size factor.
//   SsfRemaillageMiniEstimateur3D  sorted eigenvalues (d), eigenvectors
//       (d x d), scalars p and q -> solution 0: the metric tensor, 1: the
//       ratio factor (p/q)^D, 2: the size factor, 3: the size. A reversed
//       element (negative measure) prints "!!!!!Attention, element
//       retourne!!!!!" and gets the largest of 0 and the eigenvalues times
//       the identity.
//   SsfMetriqueElementaire  no parameter -> solution 0: the symmetric
//       square root of A^T A, A the linear map that takes the element,
//       moved to its centroid, onto the regular element of unit edge: the
//       identity for that element, 1/2 of it for the element twice as
//       large; its eigenvectors are the element's principal directions. A
//       flat element ends the run.
//
// The two estimators are for d = 2 and 3 (the regular element's measure a_d
// and the exponent D = 2 (d + 2) / d). An eigen decomposition that does not
// converge ends the run, as does a value set too small for what a class
// reads or writes, or a tensor whose component count is not d x d.

#include "fonctionnels/SimplexSolveurFonctionnel.h"

#include <cmath>
#include <memory>

// Their owned work objects are complete in the source only, where every
// constructor and the destructor of these classes are defined.
class Simplex;
class SimplexChampDefaut;

namespace nuv {

class IntegSimplex;

class SsfTailleDeMailleEcoulement : public SimplexSolveurFonctionnelEnregistre<SsfTailleDeMailleEcoulement>
{
public:
  static constexpr const char* nomClasse = "SsfTailleDeMailleEcoulement";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfCritere : public SimplexSolveurFonctionnelEnregistre<SsfCritere>
{
public:
  static constexpr const char* nomClasse = "SsfCritere";
  explicit SsfCritere(Exemplaire e);
  SsfCritere();
  explicit SsfCritere(ManagerDeFichier* bloc);
  ~SsfCritere() override;
  void calcule() override;

private:
  int metrique = 0;
  // The element mean of the metric parameter, made at the first element
  // that has one (again when its component count changes) and overwritten
  // at every element.
  std::unique_ptr<SimplexChampDefaut> metriqueMoyenne;
};

class SsfMinimisationEstimateur3D : public SimplexSolveurFonctionnelEnregistre<SsfMinimisationEstimateur3D>
{
public:
  static constexpr const char* nomClasse = "SsfMinimisationEstimateur3D";
  explicit SsfMinimisationEstimateur3D(Exemplaire e);
  SsfMinimisationEstimateur3D();
  explicit SsfMinimisationEstimateur3D(ManagerDeFichier* bloc);
  ~SsfMinimisationEstimateur3D() override;
  void calcule() override;

private:
  // Made at the first element (again when the dimension changes): the
  // gradient and its per-axis derivative, the degree-2 rule.
  void prepare(int d);
  int dimensionTravail = 0;
  std::unique_ptr<SimplexChampDefaut> gradient, derivee;
  std::unique_ptr<IntegSimplex> regle;
};

class SsfRemaillageMiniEstimateur3D : public SimplexSolveurFonctionnelEnregistre<SsfRemaillageMiniEstimateur3D>
{
public:
  static constexpr const char* nomClasse = "SsfRemaillageMiniEstimateur3D";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;

private:
  // (p/q)^D of the last element's p, q and dimension (none at first: NaN
  // never equals).
  double pDernier = std::nan(""), qDernier = std::nan(""), rhoDernier = 0.0;
  int dimensionDerniere = 0;
};

class SsfMetriqueElementaire : public SimplexSolveurFonctionnelEnregistre<SsfMetriqueElementaire>
{
public:
  static constexpr const char* nomClasse = "SsfMetriqueElementaire";
  explicit SsfMetriqueElementaire(Exemplaire e);
  SsfMetriqueElementaire();
  explicit SsfMetriqueElementaire(ManagerDeFichier* bloc);
  ~SsfMetriqueElementaire() override;
  void calcule() override;

private:
  // Made at the first element (again when its shape changes), so that the
  // loop allocates nothing per element: the element moved to its centroid,
  // and the regular element with its Jacobian, circumradius rho and rho^d.
  void prepare(int d, int n);
  std::unique_ptr<Simplex> centre, reference;
  double jacobienReference[9] = {};
  double rayon = 0.0, rayonPuissanceD = 0.0;
};

} // namespace nuv
