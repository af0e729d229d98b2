#pragma once

// The boundary term of the composite local solvers (PVT, MultiPhasique) on a
// boundary entry: the element simplex whose first n - 1 nodes are the face
// and whose last node is the opposite vertex (or the element loop's node
// without coordinates). A sub-model of d + 1 unknowns per node (velocity
// then pressure) at offset o of the composite node block takes, on face
// node j whose condition flags its pressure (component o + d) with code 2 (a
// pressure given as a face traction), the traction -p_j n on every velocity
// component o + l that the condition leaves free, n the outward normal of
// length the face measure:
//   b_loc[j bs + o + l] += -poids p_j n_l integral_face(phi_j) / |F|.
// A sub-model of another size, or a condition too short to hold its
// pressure, adds nothing: nothing is written outside the sub-model's own
// components of the node block.

#include <memory>
#include <string>
#include <vector>

namespace nuv {
class IntegSimplex;
}
class Simplex;
class SolveurLocal;
class TabCL;

namespace TermesComposites {

// The face rule (dimension d - 1, degree 2, plain) and the face shape values
// at its points; none for d < 2, whose composites add no face term.
struct TablesFace {
  std::unique_ptr<nuv::IntegSimplex> regle;
  std::vector<double> phi;
  void prepare(int d, const std::string& nom);
  TablesFace();
  ~TablesFace();
};

// The right-hand sides a coupling solver's block list holds: one per
// sub-model its block pairs name (0 when the list is absent).
int nbSecondsMembres(SolveurLocal& couplage);

// Face shape values phi[j * points + q] of the d face nodes at the points of
// the face rule.
void ajoutePressionSousModele(Simplex& entree, TabCL* conditions, int d, int bs, int decalage, int inconnues,
                              const nuv::IntegSimplex& regleFace, const double* phi, double poids, double* b_loc);

}  // namespace TermesComposites
