#pragma once

// Element functionals of solid and fluid mechanics: stresses, strain rates
// and energies of one element from its velocity, displacement, strain and
// orientation value sets. Parameter k and solution k are the k-th value sets
// of the driver's lists; "entry 0" is node 0's values (the element value of
// an element set). d is the element's dimension, n its node count; a d x d
// tensor is stored row by row (entry d i + j). Results go to solution 0,
// entry 0, unless said otherwise.
//
//   SsfContraintesStokes       P1 velocity (d), viscosity, pressure (P0 or
//       P1): sigma = 2 mu eps(v) - p I, mu and p the element means.
//   SsfContraintesElasticite   P1 displacement (d), Young's modulus E,
//       Poisson's ratio nu: sigma = 2 mu eps + lambda tr(eps) I.
//   SsfExtraContrainte         a, b, rate of strain D (m x m, m the root of
//       its component count), orientation A (upper triangle, m (m + 1) / 2):
//       b (A D + D A) plus a times the closure term that "Fibres.Fermeture"
//       names ("Lineaire", the default, or "Hybride"; "Quadratique", "ORT"
//       and any other word print that they are not implemented and add
//       nothing), written inside the value of "Fibres": { Fibres= 1 {
//       Fermeture= Hybride } }. Nothing at all unless "Fibres" is non-zero;
//       "ViscoElastique" is read and not used.
//   SsfEpsilonBarre            P1 velocity: sqrt(eps : eps).
//   SsfProductionTurbulente    P1 velocity: 2 grad(u) : eps(u).
//   SsfReactualisationEpsilon  strain, rate (c values each), factor:
//       strain + factor rate.
//   SsfEnergieCinetique        a, b, P1 u of c components on an element of
//       c + 1 nodes: 0.5 a b |mean of u|^2.
//   SsfBrouillon               computes nothing.
//   SsfFermolisContrainteEquivalente  deviatoric stress s (P0, d x d):
//       sqrt(1.5 s : s).
//   SsfFermolisContraintes     s (P0, d x d), node pressure p: s - mean(p) I.
//   SsfFermolisTenseurTauxDeformation  P1 velocity on a tetrahedron: the
//       trace-free part of its symmetric gradient (3 x 3).
//
// A value set that the lists lack, one too small for what a class reads or
// writes, and a tensor whose component count is not what the class reads
// (d x d, or a perfect square) end the run naming the class.

#include "fonctionnels/SimplexSolveurFonctionnel.h"

#include <memory>

class SimplexChampDefaut;

namespace nuv {

class SsfContraintesStokes : public SimplexSolveurFonctionnelEnregistre<SsfContraintesStokes>
{
public:
  static constexpr const char* nomClasse = "SsfContraintesStokes";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfContraintesElasticite : public SimplexSolveurFonctionnelEnregistre<SsfContraintesElasticite>
{
public:
  static constexpr const char* nomClasse = "SsfContraintesElasticite";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfExtraContrainte : public SimplexSolveurFonctionnelEnregistre<SsfExtraContrainte>
{
public:
  static constexpr const char* nomClasse = "SsfExtraContrainte";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfExtraContrainte() = default;
  explicit SsfExtraContrainte(ManagerDeFichier* bloc);
  void calcule() override;

  // Closure terms: each adds x times its term for the m x m rate D and
  // orientation A (full, row by row) into the m x m target T.
  static void fermetureLineaire(double x, const double* D, const double* A, double* T, int m);
  static void fermetureQuadratique(double x, const double* D, const double* A, double* T, int m);
  static void fermetureHybride(double x, const double* D, const double* A, double* T, int m);
  static void fermetureORT(double x, const double* D, const double* A, double* T, int m);

private:
  int fibres = 0;         // 0: nothing computed
  int viscoElastique = 0; // read, not used
  int fermeture = 0;      // 0 linear, 1 quadratic, 2 hybrid, 3 ORT, 4 other
};

class SsfEpsilonBarre : public SimplexSolveurFonctionnelEnregistre<SsfEpsilonBarre>
{
public:
  static constexpr const char* nomClasse = "SsfEpsilonBarre";
  explicit SsfEpsilonBarre(Exemplaire e);
  SsfEpsilonBarre();
  explicit SsfEpsilonBarre(ManagerDeFichier* bloc);
  ~SsfEpsilonBarre() override;
  void calcule() override;

private:
  // The gradient and its per-axis derivative, made at the first element
  // (again when the velocity's shape changes) and kept.
  std::unique_ptr<SimplexChampDefaut> gradientTravail, travail;
};

class SsfProductionTurbulente : public SimplexSolveurFonctionnelEnregistre<SsfProductionTurbulente>
{
public:
  static constexpr const char* nomClasse = "SsfProductionTurbulente";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfReactualisationEpsilon : public SimplexSolveurFonctionnelEnregistre<SsfReactualisationEpsilon>
{
public:
  static constexpr const char* nomClasse = "SsfReactualisationEpsilon";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfEnergieCinetique : public SimplexSolveurFonctionnelEnregistre<SsfEnergieCinetique>
{
public:
  static constexpr const char* nomClasse = "SsfEnergieCinetique";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfBrouillon : public SimplexSolveurFonctionnelEnregistre<SsfBrouillon>
{
public:
  static constexpr const char* nomClasse = "SsfBrouillon";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override {}
};

class SsfFermolisContrainteEquivalente : public SimplexSolveurFonctionnelEnregistre<SsfFermolisContrainteEquivalente>
{
public:
  static constexpr const char* nomClasse = "SsfFermolisContrainteEquivalente";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfFermolisContraintes : public SimplexSolveurFonctionnelEnregistre<SsfFermolisContraintes>
{
public:
  static constexpr const char* nomClasse = "SsfFermolisContraintes";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfFermolisTenseurTauxDeformation : public SimplexSolveurFonctionnelEnregistre<SsfFermolisTenseurTauxDeformation>
{
public:
  static constexpr const char* nomClasse = "SsfFermolisTenseurTauxDeformation";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

} // namespace nuv
