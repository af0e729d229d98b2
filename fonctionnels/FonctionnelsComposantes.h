#pragma once

// Element functionals that move values between components, nodes and
// quadrature points without computing anything new. P[k] and S[k] are
// parameter and solution value sets k, on element (P0) or node (P1) fields.
//
//   SsfAffecteComposante        component i of S[0] = component 0 of P[i],
//                               node by node, for the N components of S[0]
//                               ("NbChampParametre" must be N).
//   SsfAffecteComposanteInverse component 0 of S[i] = component i of P[0],
//                               node by node ("NbChampSolution" must be the
//                               component count N of P[0]).
//   SsfMinEltP1                 the smallest first component of P[0] over
//                               every node but the last, written at those
//                               nodes of S[0].
//   SsfPointIntegration         S[i], one element value set of Q x N_i
//                               values: P[i] at the Q points of the plain
//                               rule of degree "Ordre" (0 to 4), point after
//                               point, for "NbChampSolution" pairs.
//
// Both assignment functionals expect one component when their keys are
// absent, and their counts are 0 in a default object. A count that differs
// ends the run on the first element.

#include "fonctionnels/SimplexSolveurFonctionnel.h"
#include "maillage/IntegSimplex.h"

#include <memory>

namespace nuv {

class SsfAffecteComposante : public SimplexSolveurFonctionnelEnregistre<SsfAffecteComposante>
{
public:
  static constexpr const char* nomClasse = "SsfAffecteComposante";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfAffecteComposante() = default;
  explicit SsfAffecteComposante(ManagerDeFichier* bloc);
  void calcule() override;

private:
  int nbChampParametre = 0;
  int nbChampSolution = 0;
};

class SsfAffecteComposanteInverse : public SimplexSolveurFonctionnelEnregistre<SsfAffecteComposanteInverse>
{
public:
  static constexpr const char* nomClasse = "SsfAffecteComposanteInverse";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfAffecteComposanteInverse() = default;
  explicit SsfAffecteComposanteInverse(ManagerDeFichier* bloc);
  void calcule() override;

private:
  int nbChampParametre = 0;
  int nbChampSolution = 0;
};

class SsfMinEltP1 : public SimplexSolveurFonctionnelEnregistre<SsfMinEltP1>
{
public:
  static constexpr const char* nomClasse = "SsfMinEltP1";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfPointIntegration : public SimplexSolveurFonctionnelEnregistre<SsfPointIntegration>
{
public:
  static constexpr const char* nomClasse = "SsfPointIntegration";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfPointIntegration() = default;
  explicit SsfPointIntegration(ManagerDeFichier* bloc);
  // A degree outside 0 to 4, or a solution whose component count is not Q
  // times its parameter's, prints its message and writes nothing; a degree
  // with no rule in the element's dimension (4 in 3D) ends the run.
  void calcule() override;

private:
  int nbChampSolution = 0;  // F pairs; 1 when a block does not say
  int nbChampParametre = 0; // kept from the key
  int ordre = 2;
  // The rule of the last element's dimension (the points depend on the
  // dimension and the degree only).
  std::unique_ptr<IntegSimplex> regle;
};

} // namespace nuv
