#pragma once

// Element functionals of an explicit solid-mechanics step. Parameter k (Ik)
// and solution k (Ok) are the k-th value sets of the driver's lists; unless a
// node is named, a set is read at node 0 (the element value of an element
// set). d is the element's dimension; a d x d tensor is stored row by row.
//
// Law vectors (element sets whose component 0 is a code):
//   elastic law   code 1: mu, lambda as given; code 2: E, nu.
//   hardening H   sigma0(eps, rate) of the equivalent plastic strain and
//                 its rate, Hk its component k:
//                 code 0: H1 + H2 eps + H3 rate (4 components);
//                 code 1: H1 (eps + H4)^H2 rate^H3 (5);
//                 code 4: H1 (eps + H4)^H2 (1 + H3 ln((rate + H5) / H5)) (6);
//                 any other code: 0.
//
//   SsfContraintesExpliciteEVP   strain, strain rate, plastic strain, (not
//       read), equivalent plastic strain and its rate at the start of the
//       step, elastic law, hardening law, dt, (not read), damping beta:
//       O0 stress, O1 pressure, O2 plastic strain, O3 plastic strain rate,
//       O4 equivalent plastic strain, O5 its rate (at least 1e-15), O6 the
//       flow stress, by a Prandtl-Reuss radial return solved by Newton
//       iterations (at most 101 steps, relative tolerance 1e-8); a viscous
//       term 2 mu beta dt rate + lambda tr(rate) beta dt I is added to the
//       stress. The Lame coefficients stay from one element to the next when
//       the elastic law has another code. A zero tangent, a non-converged
//       return and a negative multiplier are reported by every process; at a
//       zero tangent the return stops with the multiplier reached.
//   SsfContraintesElasticiteBis  strain (updated in place by I3 I4 times the
//       rate I2), elastic law, rate, two scalars: O0 = 2 mu eps +
//       lambda tr(eps) I.
//   SsfMoyennageEpsilonSpherique strain, node volume ratio J: r = (mean J -
//       1 - tr eps) / 3, O1 = r, O0 = eps + r I.
//   SsfConductionThermiqueExplicite  node coordinates, factor w, node
//       temperature T, conductivity law (code 0: I3[2]; code 1: linear in T
//       between (I3[6], I3[5]) and (I3[8], I3[7]), the mean of its node
//       values): O0 at node i = -w k grad N_i . grad T.
//   SsfCalculEffortsInternes     node coordinates, factor w, stress: O0 at
//       node i, component j = -w sum_k dN_i/dx_k sigma(j, k).
//   SsfAjoutEpsilonThermique     strain, expansion alpha, node temperature,
//       reference temperature: O0's diagonal = eps's - alpha (mean T - Tref)
//       (the off-diagonal components are not written).
//   SsfAutoEchauffementPlastique four scalars: O0 at each node = their
//       product / (d + 1).
//   SsfUpdateThermiqueParamEcrouissage  node temperature, thermal hardening
//       law: O0 the hardening law at the mean temperature Tm (code 2 gives
//       a code 1 law whose H1 is scaled by exp(-I1[5] Tm); code 4 a code 4
//       law whose H1 and H2 are scaled by exp(-(Tc / I1[6])^I1[7]), Tc = Tm
//       capped at 2.5 I1[6]); other codes leave O0. Component counts other
//       than 5 and 6 (code 2), 6 and 9 (code 4) print " Pb dans le nb de
//       parametres d'écrouissage".
//
// Value sets that the lists lack or that hold fewer components or nodes
// than a class reads or writes, a law code no formula exists for, and a node
// dimension the gradients do not handle end the run with "Erreur :" naming
// the class.

#include "fonctionnels/SimplexSolveurFonctionnel.h"

class ManagerDeFichier;

namespace nuv {

class SsfContraintesExpliciteEVP : public SimplexSolveurFonctionnelEnregistre<SsfContraintesExpliciteEVP>
{
public:
  static constexpr const char* nomClasse = "SsfContraintesExpliciteEVP";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;

  // The hardening law h at (eps, rate) and its two derivatives.
  static double calculeSigma0(double eps, double vitesse, const double* h);
  static double deriveeSigma0Deformation(double eps, double vitesse, const double* h);
  static double deriveeSigma0Vitesse(double eps, double vitesse, const double* h);

private:
  double residuPrandtlReuss(double deltaLambda, double eps, double vitesse, const double* h) const;
  // Prints the zero-tangent message and returns 0 when the tangent is 0.
  double tangentePrandtlReuss(double eps, double vitesse, const double* h) const;
  void retourPrandtlReuss();

  // Of the current element.
  double lambda = 0.0, mu = 0.0;
  double beta = 0.0;
  double dt = 0.0;
  double DevSigmaTrialEq = 0.0;
};

class SsfContraintesElasticiteBis : public SimplexSolveurFonctionnelEnregistre<SsfContraintesElasticiteBis>
{
public:
  static constexpr const char* nomClasse = "SsfContraintesElasticiteBis";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfMoyennageEpsilonSpherique : public SimplexSolveurFonctionnelEnregistre<SsfMoyennageEpsilonSpherique>
{
public:
  static constexpr const char* nomClasse = "SsfMoyennageEpsilonSpherique";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfConductionThermiqueExplicite : public SimplexSolveurFonctionnelEnregistre<SsfConductionThermiqueExplicite>
{
public:
  static constexpr const char* nomClasse = "SsfConductionThermiqueExplicite";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfCalculEffortsInternes : public SimplexSolveurFonctionnelEnregistre<SsfCalculEffortsInternes>
{
public:
  static constexpr const char* nomClasse = "SsfCalculEffortsInternes";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfAjoutEpsilonThermique : public SimplexSolveurFonctionnelEnregistre<SsfAjoutEpsilonThermique>
{
public:
  static constexpr const char* nomClasse = "SsfAjoutEpsilonThermique";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfAutoEchauffementPlastique : public SimplexSolveurFonctionnelEnregistre<SsfAutoEchauffementPlastique>
{
public:
  static constexpr const char* nomClasse = "SsfAutoEchauffementPlastique";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfUpdateThermiqueParamEcrouissage
  : public SimplexSolveurFonctionnelEnregistre<SsfUpdateThermiqueParamEcrouissage>
{
public:
  static constexpr const char* nomClasse = "SsfUpdateThermiqueParamEcrouissage";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfUpdateThermiqueParamEcrouissage() = default;
  // Reads "NbChampSolution" and "NbChampParametre" (1 when absent).
  explicit SsfUpdateThermiqueParamEcrouissage(ManagerDeFichier* bloc);
  void calcule() override;

  int nbChampSolution = 0, nbChampParametre = 0;
};

// The eight functionals in catalogue order, from SsfContraintesElasticiteBis.
void enregistreFonctionnelsExplicites();

} // namespace nuv
