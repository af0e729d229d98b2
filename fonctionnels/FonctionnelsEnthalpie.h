#pragma once

// SsfCalculEnthalpie: an element value of enthalpy (or any product) from
// the element's parameter value sets,
//   S = P0 x mean(P1) x mean(P2) [x mean(P3)],
// first components, P0 read at its first node, each mean over the set's own
// nodes. An element whose last node lies at a first coordinate below -1e9
// (a boundary-face row's marker) leaves that node out of the means; a set of
// one node (P0 or constant) gives its value. The block's "NbChampParametre"
// must be 3 or 4 and "NbChampSolution" 1 (both 0 when absent); otherwise
// every element prints "Probleme dans SsfCalculEnthalpie : ..." and writes
// nothing. The parameter sets are left unchanged.

#include "fonctionnels/SimplexSolveurFonctionnel.h"

namespace nuv {

class SsfCalculEnthalpie : public SimplexSolveurFonctionnelEnregistre<SsfCalculEnthalpie>
{
public:
  static constexpr const char* nomClasse = "SsfCalculEnthalpie";
  using SimplexSolveurFonctionnelEnregistre::SimplexSolveurFonctionnelEnregistre;
  SsfCalculEnthalpie() = default;
  explicit SsfCalculEnthalpie(ManagerDeFichier* bloc);
  void calcule() override;

private:
  int nbChampSolution = 0;
  int nbChampParametre = 0;
};

} // namespace nuv
