#pragma once

// Small-strain elasticity with a P1 displacement of d components and a
// constitutive matrix given as a field: K = integral B^T C B, b = integral
// N f. The strain vector has S = d(d+1)/2 tensor components, (e00, e11, e01)
// or (e00, e11, e22, e01, e02, e12), the shear ones 1/2 (d_l u_k + d_k u_l);
// C is read point by point from parameter field 0 (S x S components,
// row-major in that order, row with the test function), which may vary in
// space and be anisotropic. Parameter field 1, when given, is the body force
// f (d components). Block size d. In one dimension the matrix is zero.
//
// Keys: "NbChampParametre" (required, at least 1), "LeDegreK" (the
// stiffness rule's degree, default 0), "LeDegreSecondMembre" (the load rule
// has that degree + 1, default 1).

#include "solveurs/SolveurLocal.h"

#include <memory>
#include <string>
#include <vector>

namespace nuv {
class IntegSimplex;
}

class DeplacementP1 : public SolveurLocal {
public:
  static const std::string nomType;

  explicit DeplacementP1(Exemplaire e);
  explicit DeplacementP1(ManagerDeFichier* bloc);
  DeplacementP1();
  DeplacementP1(int dimension, int nbNoeuds, int nbParametres, int degreSecondMembre, int degreK);
  ~DeplacementP1() override;

  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  // No boundary term.
  int calcul_b_loc_neumann() override { return 0; }
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new DeplacementP1(b); }
  SolveurLocal* Clone() override { return new DeplacementP1(); }

  // The load rule becomes the plain rule of degree a + 1.
  virtual void setOrdreIntegration(int a);
  int initialise(int dimension, int nbNoeuds, int nbParametres, int degreSecondMembre, int degreK);

  int donneNbPointsRigidite() const { return nk; }
  int donneNbPointsCharge() const { return ns; }

private:
  // The strain-displacement matrix B by its pattern: for displacement
  // component l, d terms (strain row, gradient axis, factor), the entries of
  // column (j, l) being factor * d_axe N_j (tensor shear strains: 1/2).
  struct Terme {
    int ligne, axe;
    double facteur;
  };
  const std::vector<Terme>& motifDeformation() const;

  int d = 0, n = 0, S = 0;
  bool surFace = false;
  bool avecForce = false;
  double mesure = 0.0;
  std::unique_ptr<nuv::IntegSimplex> regleRigidite, regleCharge;
  int nk = 0, ns = 0;
  std::vector<double> phiCharge;                 // N_i at the load points, [i * ns + q]
  std::vector<double> gradReference, grad;       // [(i * d + k) * nk + q]
  std::vector<double> C;                         // [q][a * S + b]
  std::vector<double> force;                     // [q * d + k] at the load points
  std::vector<double> CB;                        // S x nd work row block
  std::vector<double> valeurC;                   // one point's values of C's field
};

void enregistreDeplacementP1();
