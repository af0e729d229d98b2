#pragma once

// Boundary terms of the velocity-pressure elements on a boundary entry: a
// full element simplex whose first n - 1 nodes are the face and whose last
// node is the opposite vertex of the element that owns the face. The face
// shape values `phi` are those of the n - 1 face nodes at the points of a
// face rule (phi[i * points + q]); b_loc has blocks of bs values per node,
// the d velocity components first.

namespace nuv {
class IntegSimplex;
}
class Simplex;
class TabCL;

namespace TermesFace {

// The normal of the face opposite the last node, of length the face
// measure, pointing out of the element whatever order the entry lists the
// face's nodes in (the mesh's boundary entries do not agree on one). The
// last node must be the owning element's opposite vertex: an entry whose last
// node is still the mesh's marker tells no side and stops the run.
void normaleSortante(Simplex& entree, double* normale);

// An imposed pressure p0 on a face node (its condition constrains the
// pressure, component d) acts as the traction -p0 n (n outward, asked for
// only when a node carries a pressure): b_loc(i, j) gets
// -p0 * integral over the face of phi_i n_j on every velocity component j the
// condition leaves free. With `basesLocales`, a node whose condition has a
// local basis R takes the normal in that basis, and its block goes back to
// the global axes (R^T) afterwards. With `drapeau` non-zero, only a pressure
// flag of that value acts (2: a pressure given as a face traction, where 1
// is a Dirichlet pressure); with 0, any non-zero flag does.
void ajoutePressionImposee(Simplex& entree, TabCL* conditions, int d, int bs, const nuv::IntegSimplex& regleFace,
                           const double* phi, bool basesLocales, double* b_loc, int drapeau = 0);

// A surface traction given by the free condition values of every component
// (pressure included) of the face nodes, interpolated P1 on the face (only
// the face measure is read: the last node may be the marker):
// b_loc(l, k) += |F| sum_q w_q t_jk phi_j phi_l over the face nodes j, l.
void ajouteTraction(Simplex& entree, TabCL* conditions, int d, int bs, const nuv::IntegSimplex& regleFace,
                    const double* phi, double* b_loc);

}  // namespace TermesFace
