#pragma once

// Element functionals driven by a scalar reference field on the element's
// nodes (parameter 0).
//
//   SsfMelangeProprieteThermique  mixes four properties of two phases split
//       by the zero level of a level set phi (phase 1 where phi > 0). The
//       phase-1 share of the element is H = sum(|phi_i| + phi_i) /
//       sum(2 |phi_i|) (0 when phi is not a node set of the element, or is 0
//       at every node). Parameters 1 to 8 are the properties of phase 1 and
//       phase 2 in pairs (density, then properties 2, 3 and 4), their first
//       value each; solutions 0 to 3 get the mixed properties and solution 4
//       the product of the first two. "LoiMelange" (default 1):
//       1  density by volume (arithmetic), properties 2 and 3 arithmetic and
//          property 4 harmonic, all three weighted by the mass share of phase
//          1, H rho_1 / rho (H itself when the mixed density is 0);
//       2  all four harmonic in H; 3 all four arithmetic in H;
//       any other value writes nothing.
//       The harmonic mean 1 / (h / p + (1 - h) / q) leaves out a term of
//       zero weight, so a pure phase gives its own value.
//   SsfInterpoleSurChamp  flags the elements the iso-value "ValeurChamp" V
//       (default 0) of parameter 0 crosses (some node strictly below V, some
//       not): solution 0 gets 1 there, else 0. On a crossed element,
//       solution j gets parameter j interpolated linearly along the edge from
//       node 0 to node 1 at the point where parameter 0 equals V (exact on a
//       segment), for j = 1 to "NbChampSolution" - 1; where parameter 0 is the
//       same at both ends of that edge, parameter j's value at node 0.
//       "NbChampSolution" and "NbChampParametre" (default 2 both) must be
//       equal, or each element prints "Probleme dans SsfInterpoleSurChamp!"
//       and writes nothing.

#include "fonctionnels/SimplexSolveurFonctionnel.h"

namespace nuv {

class SsfMelangeProprieteThermique : public SimplexSolveurFonctionnelEnregistre<SsfMelangeProprieteThermique>
{
public:
  static constexpr const char* nomClasse = "SsfMelangeProprieteThermique";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfMelangeProprieteThermique() = default;
  explicit SsfMelangeProprieteThermique(ManagerDeFichier* bloc);
  void calcule() override;

private:
  double loiMelange = 1.0;
};

class SsfInterpoleSurChamp : public SimplexSolveurFonctionnelEnregistre<SsfInterpoleSurChamp>
{
public:
  static constexpr const char* nomClasse = "SsfInterpoleSurChamp";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfInterpoleSurChamp() = default;
  explicit SsfInterpoleSurChamp(ManagerDeFichier* bloc);
  void calcule() override;

private:
  int nbChampSolution = 2;
  int nbChampParametre = 2;
  double valeurChamp = 0.0;
};

} // namespace nuv
