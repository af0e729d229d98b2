#pragma once

// Element functionals that derive, integrate or transfer the element values of
// their parameter fields into solution fields, one operation each. Parameter
// k and solution k are the k-th value sets of the driver's lists; d is the
// element's dimension. Derivatives are those of the linear interpolation,
// constant on the element; a gradient entry c d + a is the derivative of
// component c along axis a, a d x d tensor is stored row by row.
//
//   SsfEpsilon    P1 vector (d components) or scalar -> P0 of d N values:
//                 entry i d + j = (g(i,j) + g(j,i)) / 2 for a vector, the
//                 gradient for a scalar.
//   SsfVorticite  P1 vector -> P0 of d d values: (g(i,j) - g(j,i)) / 2.
//   SsfGradient   P1 of N components -> P0 of N d values.
//   SsfDivergence P1 of m d components (m = 1 vector, m = d tensor rows) ->
//                 m values at every node of the solution (P0 or P1).
//   SsfIntegre    P0 or P1 of N components -> P0: the element's measure times
//                 the value or the vertex mean, component by component.
//   SsfVolume     no parameter -> P0 scalar: the element's measure (an area
//                 is positive, a tetrahedron's volume signed).
//   SsfTest       parameter k -> solution k for k < "NbChampParametre"
//                 (default 1): every node of the solution gets the first
//                 value set of the parameter.
//   SsfP1P0       P1 parameter k -> P0 solution k: the mean ("Methode= moy",
//                 the default) or the minimum ("min") of the node values,
//                 for "NbChampSolution" (default 1) pairs; "NbChampParametre"
//                 (default 1) must equal it. An element whose last node
//                 lies beyond 1e9 along the first axis (the placeholder node
//                 of an appended boundary face) leaves that node out.
//
// A value set that the lists lack, or a solution too small for what a class
// writes, ends the run naming the class.

#include "fonctionnels/SimplexSolveurFonctionnel.h"

#include <string>

namespace nuv {

class SsfEpsilon : public SimplexSolveurFonctionnelEnregistre<SsfEpsilon>
{
public:
  static constexpr const char* nomClasse = "SsfEpsilon";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfVorticite : public SimplexSolveurFonctionnelEnregistre<SsfVorticite>
{
public:
  static constexpr const char* nomClasse = "SsfVorticite";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfGradient : public SimplexSolveurFonctionnelEnregistre<SsfGradient>
{
public:
  static constexpr const char* nomClasse = "SsfGradient";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfDivergence : public SimplexSolveurFonctionnelEnregistre<SsfDivergence>
{
public:
  static constexpr const char* nomClasse = "SsfDivergence";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfIntegre : public SimplexSolveurFonctionnelEnregistre<SsfIntegre>
{
public:
  static constexpr const char* nomClasse = "SsfIntegre";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfVolume : public SimplexSolveurFonctionnelEnregistre<SsfVolume>
{
public:
  static constexpr const char* nomClasse = "SsfVolume";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  void calcule() override;
};

class SsfTest : public SimplexSolveurFonctionnelEnregistre<SsfTest>
{
public:
  static constexpr const char* nomClasse = "SsfTest";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfTest() = default;
  explicit SsfTest(ManagerDeFichier* bloc);
  void calcule() override;

private:
  int nbChampParametre = 0; // pairs copied; 1 when a block does not say
};

class SsfP1P0 : public SimplexSolveurFonctionnelEnregistre<SsfP1P0>
{
public:
  static constexpr const char* nomClasse = "SsfP1P0";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfP1P0() = default;
  // A "Methode" other than "moy" and "min" ends the run on every process.
  explicit SsfP1P0(ManagerDeFichier* bloc);
  void calcule() override;

private:
  // 0 in a default object, which computes nothing.
  int nbChampSolution = 0;
  int nbChampParametre = 0;
  std::string methode;
};

} // namespace nuv
