#pragma once

// Element functionals that mix material properties by a fraction. Parameter
// k and solution k are the k-th value sets of the driver's lists; "first
// value": component 0 of node 0 (the value of an element set).
//
//   SsfMelange2Champs  parameter 0 a fraction g (P0 or P1), then pairs
//       (A_i, B_i) at 1 + 2i and 2 + 2i; solution i = g' A_i + (1 - g') B_i
//       node by node and component by component, with g' the mixing law of
//       g. Keys: "NbChampSolution" S (1), "NbChampParametre" P (3, must be
//       2 S + 1, else "Probleme dans SsfMelange2Champs!" at every element and
//       nothing written), "LoiMelange" (0: linear; 1: g^2 (3 - 2g); 2: g^2
//       (4 (1 - g)^2 + 1); 3: a ramp of width "ParamLoiMelange", 0.001),
//       "ValeurP0SiP1Nul" (1): the element fraction of a P1 fraction whose
//       node values are all (nearly) zero. A P1 fraction with an element
//       solution gives the element fraction: the share of the positive node
//       values in the sum of their absolute values.
//   SsfAlpha  first values T, T_prev, a step D, T_low, T_high -> the
//       fraction a (1 at and below T_low, 0 above T_high, linear between),
//       1 - a, and its rate over the step (0 outside the ramp).
//   SsfCalculRhoSolide  first values f, p1, p2, p3, p4 -> (1 - f) p2 + f p1,
//       -(p2 - p1) p3 and p1 p3 p4.
//
// A value set that the lists lack, or one too small for what a class reads
// or writes, ends the run naming the class.

#include "fonctionnels/SimplexSolveurFonctionnel.h"

namespace nuv {

class SsfMelange2Champs : public SimplexSolveurFonctionnelEnregistre<SsfMelange2Champs>
{
public:
  static constexpr const char* nomClasse = "SsfMelange2Champs";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfMelange2Champs() = default;
  explicit SsfMelange2Champs(ManagerDeFichier* bloc);
  void calcule() override;

  // The mixing law `loi` (compared exactly with 1, 2 and 3; any other value
  // is the identity) with ramp width e: each maps 0, 0.5 and 1 to themselves.
  static double loi(double loi, double e, double g);

private:
  int nbChampSolution = 1;
  int nbChampParametre = 3;
  double loiMelange = 0.0;
  double paramLoiMelange = 0.001;
  double valeurP0SiP1Nul = 1.0;
};

class SsfAlpha : public SimplexSolveurFonctionnelEnregistre<SsfAlpha>
{
public:
  static constexpr const char* nomClasse = "SsfAlpha";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfCalculRhoSolide : public SimplexSolveurFonctionnelEnregistre<SsfCalculRhoSolide>
{
public:
  static constexpr const char* nomClasse = "SsfCalculRhoSolide";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

} // namespace nuv
