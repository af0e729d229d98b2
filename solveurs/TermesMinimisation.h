#pragma once

// Pieces shared by the nodal size operators (LissageGradient and the error
// and node-count minimisation elements): the element preparation of a
// one-point-rule P1 element, node and point reads of parameter fields, the
// checks of divisors and truncated exponents, and the relaxation and ratio
// limiter of the smoothed minimisation elements.
//
// The nodal equations of the minimisation elements are solved for the new
// node values v themselves; their terms are divided by a node weight m_i and
// linearised around the previous values v0_i.

#include <memory>
#include <string>
#include <vector>

namespace nuv {
class IntegSimplex;
}
class ManagerDeFichier;
class Simplex;
class SimplexChamp;

namespace TermesMinimisation {

// The message of a solver handed fewer value sets than it reads; the calling
// process prints it and the job ends with status 1.
[[noreturn]] void refuseNbChamps();

// A boundary-face row as the element loop hands it to a volume solver (other
// node count or dimension, or a last node without coordinates).
bool estLigneFace(Simplex* element, int n, int d);

// First component of a value set at node j (its element value for P0).
double auNoeud(SimplexChamp* champ, int j);
// Component c of a value set at node j.
double auNoeud(SimplexChamp* champ, int j, int c);
// x^p for an integer p >= 0, by repeated products.
inline double puissance(double x, int p)
{
  double r = 1.0;
  for (int k = 0; k < p; ++k) r *= x;
  return r;
}

// Euclidean norm of the first d components at node j.
double normeAuNoeud(SimplexChamp* champ, int j, int d);

// A divisor read from parameter field `position` (`quoi` its role) must not
// be 0: the run ends naming the solver and the field.
void verifieNonNul(double v, const std::string& nom, int position, const char* quoi);
// The value truncated toward zero; a value that is not a number or lies
// outside the int range ends the run naming the field.
int tronque(double v, const std::string& nom, int position, const char* quoi);

// The one-point rule of dimension d with the reference gradients of the
// d + 1 P1 basis functions at its point: gradReference[(i * d + k) * Q + q].
struct RegleCentre {
  std::unique_ptr<nuv::IntegSimplex> regle;
  int Q = 0;
  std::vector<double> gradReference;
  std::vector<double> grad;  // the element's, same layout
  void initialise(int d, const std::string& nom);
  // |K| (absolute) and the element's gradients; a flat element ends the run.
  double prepare(Simplex& element, const std::string& nom);
  // sum_q w_q sum_k dphi_i/dx_k dphi_j/dx_k f(x_q).
  double gradGrad(int i, int j, int d, const double* f) const;
  // Out of line, where the rule's type is complete.
  RegleCentre();
  ~RegleCentre();
};

// The relaxation toward v0 and the ratio limiter of the smoothed elements.
// With r_i = u_i / w_i, a node is in state 1 below the band [1/L, L], in
// state 2 above it, in state 0 inside (or when r_i is not a number). Divided
// by m_i, around v0_i:
//   relaxation: P (v - v0_i);
//   state 1:    (C' / u_i^2)(v - L u_i);
//   state 2:    the Newton step of K'_i v^-3 + M'_i v^-2, K'_i = -C' u_i^2,
//               M'_i = C' u_i L, that is (C' u_i / v^2)(L - u_i / v).
struct Limiteur {
  double L = 0.0;  // "LimiteLissageTemps" once the block is read
  double P = 0.0, Cp = 0.0;
  std::vector<int> etat;
  std::vector<double> Kp, Mp, u;

  // L from "LimiteLissageTemps" (1.25 without the key).
  void lit(ManagerDeFichier* bloc);
  // States and coefficients of an element's n nodes; u_i and w_i from the
  // fields of positions pu and pw, C' = rho tau^2.
  void prepare(int n, SimplexChamp* champU, SimplexChamp* champW, double rho, double tau, double relaxation,
               const std::string& nom, int pu);
  // A node in state 1 with u_i = 0 would divide by it: the run ends naming
  // field pu.
  void verifie(const std::string& nom, int pu) const;
  // The limiter, then the relaxation, on the diagonal of a (n x n) and on b.
  void ajouteMatrice(double* a, int n, const double* inverseM, const double* v0) const;
  void ajouteSecondMembre(double* b, int n, const double* inverseM, const double* v0) const;
};

}  // namespace TermesMinimisation
