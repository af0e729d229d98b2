#pragma once

// Surface tension of a free surface on the mesh's boundary faces (face kind
// 0) of a velocity-pressure problem: the face right-hand side gets
// -gamma int_F P : grad_s w, P = I - n n^T the tangential projection built
// from a given normal field, and on request the semi-implicit matrix term
// that stabilises it. Over a closed surface this is the Young-Laplace force:
// a static drop of radius R balances a pressure jump gamma / R in 2D and
// 2 gamma / R in 3D.
//
// Fields, in the block's "ChampParametre" order (node-0 values unless said):
//   0 gamma (gamma <= 0 switches the face off), 1 the implicit factor,
//   2 the normal (d components, per element or per node; not normalised),
//   3 (optional) option: the matrix term is added when it is below 1
//     (default 1), 4 (optional) an indicator: the face acts only when its
//     mean over the face nodes is at least 1, 5 (optional) c: gamma / c
//     when c is neither 1 nor 0.
//
// Per face, with G_i the surface gradient of face node i's shape function
// (in 3D the tangential gradient of its barycentric coordinate; in 2D
// G_1 = e / |e|^2, G_0 = -G_1, e = x1 - x0) and PP_q = P_q P_q at the face
// points (P interpolated from the vertex normals, or the element's):
//   b(i, j) -= gamma |F| sum_q w_q (PP_q G_i)_j,
//   A((i, k), (j, l)) += Delta gamma |F| sum_q w_q G_i[k] PP_q[k][l] G_j[l],
// for face nodes i, j < d and velocity components j, k, l < d that the
// row's conditions leave free. The pressure component and the opposite
// slot receive nothing.
//
// The face simplex is the one the face loop fills, face d of the row in
// the mesh's face-table order (tableFacesLocales); the system's rows follow
// the row.
//
// The volume solver must have d + 1 unknowns per node (velocity, pressure)
// and the block at least 3 fields; otherwise the run stops ("Erreur :").

#include "champs/simplex/GradientSurface.h"
#include "solveurs/SolveurFrontiereLocal.h"

#include <string>
#include <vector>

class SFLTensionSurface : public SolveurFrontiereLocal {
public:
  static const std::string nomType;
  explicit SFLTensionSurface(Exemplaire e);
  explicit SFLTensionSurface(ManagerDeFichier* b) : SolveurFrontiereLocal(b) {}
  SFLTensionSurface() = default;

  void initialise(int dimension, int nbSommets) override;
  int set_parametres(Simplex* face, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurFrontiereLocal* CloneMDF(ManagerDeFichier* b) override { return new SFLTensionSurface(b); }
  SolveurFrontiereLocal* Clone() override { return new SFLTensionSurface(); }

private:
  void gradientsFace();
  void projections(SimplexChamp* normales);

  nuv::GradientSurface gradient{"SFLTensionSurface"};
  // Reference gradients of the d face shape functions (d x d), fixed at
  // initialisation, and their surface gradients on the current face.
  std::vector<double> R, G;
  // Row vertex of face node t: the face simplex comes in the mesh's face
  // table order (face d of the row), not the row's.
  const int* ordreFace = nullptr;
  // sum_q w_q PP_q on the current face (d x d).
  std::vector<double> PP;
  // Component k of face node i is free (d x d), on the current face.
  std::vector<unsigned char> libre;
  double gamma = 0.0;
  double delta = 0.0;
  bool actif = false;
  bool avecMatrice = false;
};

void enregistreSFLTensionSurface();
