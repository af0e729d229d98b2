#pragma once

// Closures: the fourth-order orientation tensor A of a fibre population
// approximated from its second-order tensor a. Input 0 is a, a full N x N
// tensor (N^2 components); output 0 receives the N^4 components of A,
// (i, j, k, l) at (i N + j) N^2 + (k N + l). With a second output, input 1
// is a second full tensor b and output 1 receives c_ij = sum_kl b_kl A_klij
// (b = I gives a back for a closure that keeps A_kkij = a_ij).
// The counts are checked once per sweep in prepare; a dimension the closure
// does not treat ends the run with "Erreur :". Nothing is allocated per
// entry.

#include "materiaux/fibres/ItemFibre.h"

namespace nuv {

template <class D>
class ItemFermeture : public ItemFibre<D>
{
public:
  using ItemFibre<D>::ItemFibre;
  void prepare() override;
  void calcule() override;

protected:
  int N = 0;
  unsigned M = 0;
};

// A = alpha (d_ik d_jl + d_ij d_kl + d_il d_jk) + beta (a_ij d_kl + a_ik d_jl
//   + a_il d_jk + a_kl d_ij + a_jl d_ik + a_jk d_il), alpha = -1/((N+2)(N+4)),
// beta = 1/(N+4); N = 2 or 3.
class ISFermetureLineaire : public ItemFermeture<ISFermetureLineaire>
{
public:
  static constexpr const char* nomClasse = "ISFermetureLineaire";
  using ItemFermeture::ItemFermeture;
  ISFermetureLineaire() = default;
  static bool dimensionTraitee(int n) { return n == 2 || n == 3; }
  static constexpr const char* dimensionsTraitees = "2 ou 3";
  void ferme(const ItemChamp& vue, const double* a, double* A) const;
};

// A_ijkl = a_ij a_kl, any N.
class ISFermetureQuadratique : public ItemFermeture<ISFermetureQuadratique>
{
public:
  static constexpr const char* nomClasse = "ISFermetureQuadratique";
  using ItemFermeture::ItemFermeture;
  ISFermetureQuadratique() = default;
  static bool dimensionTraitee(int n) { return n >= 1; }
  static constexpr const char* dimensionsTraitees = "positive";
  void ferme(const ItemChamp& vue, const double* a, double* A) const;
};

// (1 - f) linear + f quadratic, f = 1 - N^N det(a); N = 2 or 3.
class ISFermetureHybride : public ItemFermeture<ISFermetureHybride>
{
public:
  static constexpr const char* nomClasse = "ISFermetureHybride";
  using ItemFermeture::ItemFermeture;
  ISFermetureHybride() = default;
  static bool dimensionTraitee(int n) { return n == 2 || n == 3; }
  static constexpr const char* dimensionsTraitees = "2 ou 3";
  void ferme(const ItemChamp& vue, const double* a, double* A) const;
};

// The two-dimensional natural closure, (det(a) / 6) (d_ik d_jl + d_il d_jk +
// d_ij d_kl) + (a_ij a_kl + a_ik a_jl + a_il a_jk) / 3. Another N prints
// "La Cloture Naturelle 2D ne convient pas pour cette dimension" at every
// entry and applies the same formula.
class ISFermetureNaturelle : public ItemFermeture<ISFermetureNaturelle>
{
public:
  static constexpr const char* nomClasse = "ISFermetureNaturelle";
  using ItemFermeture::ItemFermeture;
  ISFermetureNaturelle() = default;
  static bool dimensionTraitee(int n) { return n >= 1; }
  static constexpr const char* dimensionsTraitees = "positive";
  void ferme(const ItemChamp& vue, const double* a, double* A) const;
};

// The orthotropic fitted closure (N = 3): in the principal frame of a, with
// a1 the largest principal value and a2 the middle one, the principal
// components A11, A22, A33 are fitted quartics of (a1, a2) and A2233,
// A1133, A1122 follow from A_ijkk = a_ij; A is that tensor turned back.
class ISFermetureOrthotrope : public ItemFermeture<ISFermetureOrthotrope>
{
public:
  static constexpr const char* nomClasse = "ISFermetureOrthotrope";
  using ItemFermeture::ItemFermeture;
  ISFermetureOrthotrope() = default;
  static bool dimensionTraitee(int n) { return n == 3; }
  static constexpr const char* dimensionsTraitees = "3";
  void ferme(const ItemChamp& vue, const double* a, double* A) const;

  // A11, A22, A33, A2233, A1133, A1122 of principal values a1 >= a2.
  static void coefficientsOrthotropes(double a1, double a2, double* coefficients);
  // The 81 components of the principal-frame tensor, at 27 i + 9 j + 3 k + l.
  static void tenseurOrthotropePrincipal(const double* coefficients, double* principal);
  // A_ijkl = sum R_im R_jn R_ko R_lp P_mnop (R row by row), into A.
  static void tourneTenseurOrdre4(const double* P, const double* R, double* A);
};

} // namespace nuv
