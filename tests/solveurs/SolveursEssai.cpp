/*
 * Builds the prototypes of the three test solvers and the clones of the local one. The prototype
 * constructors pass nomType to their base, so enregistreSolveursEssai() must run once these static
 * strings are initialised, for instance from main.
 */
#include "SolveursEssai.h"

#include "utilitaires/Drapeaux.h"

#include <cstdio>

const std::string SolveurLocalEssai::nomType = "SolveurLocalEssai";
const std::string SolveurFrontiereEssai::nomType = "SolveurFrontiereEssai";
const std::string SolveurMatricielEssai::nomType = "SolveurMatricielEssai";

SolveurLocalEssai::SolveurLocalEssai(Exemplaire e) : SolveurMultiChamp(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

SolveurLocalEssai::SolveurLocalEssai(Exemplaire e, int marque_) : SolveurMultiChamp(e, nomType), marque(marque_)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

SolveurLocal* SolveurLocalEssai::CloneMDF(ManagerDeFichier* b)
{
  auto* s = new SolveurLocalEssai(b);
  // The block constructor leaves marque at 0, so it is copied here: a prototype marked 7 gives a
  // clone marked 7, whose origine is bloc.
  s->marque = marque;
  return s;
}

SolveurLocal* SolveurLocalEssai::Clone()
{
  auto* s = new SolveurLocalEssai();
  s->marque = marque;
  return s;
}

SolveurFrontiereEssai::SolveurFrontiereEssai(Exemplaire e) : SolveurFrontiereLocal(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

SolveurMatricielEssai::SolveurMatricielEssai(Exemplaire e) : SolveurMatriciel(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

void enregistreSolveursEssai()
{
  static bool fait = false;
  if (fait) return;
  // Set before the constructions, so a call made after one of them threw would not try again.
  fait = true;
  new SolveurLocalEssai(exemplaire);
  new SolveurFrontiereEssai(exemplaire);
  new SolveurMatricielEssai(exemplaire);
}
