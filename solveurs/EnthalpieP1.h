#pragma once

// What the two P1 enthalpy heat elements (ThermiqueP1Enthalpique and its
// increment form ThermiqueP1Enthalpique_Inc) read and compute alike: the
// keys of their block with the master's echoes, the weighting method named
// by "Methode", and the conductivity of the implicit conduction k*.

#include <string>

class ManagerDeFichier;
class SimplexChamp;
class SolveurMultiChamp;

namespace EnthalpieP1 {

// "SUPG", "SUPG_TC", "SUPG_PECLET", "DCS"; any other word is Galerkin.
enum class Methode { Galerkin, SUPG, SUPG_TC, SUPG_PECLET, DCS };
Methode methode(const std::string& mot);

struct Cles {
  std::string methode = "SUPG";
  Methode choix = Methode::SUPG;
  double theta = 1.0;              // "Implicite"
  double galerkin = 1.0;           // "Methode.Galerkin"
  double upwind = 0.5;             // "Upwind", echoed only
  double condSplit = 0.0;          // "CondSplit"
  double transportDecouple = 0.0;  // "TransportDecouple"
};

// The keys above, a missing one keeping its default; the master echoes
// them (the defaults of "CondSplit" even when not verbose).
Cles lisCles(ManagerDeFichier* bloc);

// The element system of a P1 enthalpy element of dimension d and n nodes:
// one unknown per node, n x n, not symmetric, method code 4, p plain
// parameter fields; allocated. Anything but a P1 simplex (n = d + 1,
// d from 1 to 3) is refused by the master, every process ending with
// status 1, naming the solver `nom`.
void dimensionneSysteme(SolveurMultiChamp& solveur, int d, int n, int p, const std::string& nom);

// k* of the element, node by node on the first component of the element's
// copy: max(k*, k) when condSplit is exactly 1, k otherwise. A k and a k*
// of different node counts end the run ("Kappa et Kstar ne sont pas du même
// type !" on the error stream, then "Erreur :" naming the solver `nom`).
void conductiviteImplicite(const SimplexChamp& kappa, SimplexChamp& kstar, double condSplit, const std::string& nom);

}  // namespace EnthalpieP1
