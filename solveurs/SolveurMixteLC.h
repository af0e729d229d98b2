#pragma once

// Mixed velocity-pressure element with a linear constitutive matrix on
// triangles and tetrahedra: P1 velocity and pressure, one bubble velocity per
// element condensed into the pressure block:
//
//   [ K_uu  G^T  ] [u]   [f_u]
//   [ G     K_pp ] [p] = [f_p],
//
// K_uu = integral eps(v)^T C eps(u) - lambda div v div u, G = -integral q div u,
// K_pp = -integral p q / lambda - W S^-1 W^T, f_u = integral f.v and
// f_p = W S^-1 v (the condensed bubble load). The strain vector has
// m = d(d+1)/2 tensor components, (xx, xy, yy) or (xx, xy, xz, yy, yz, zz),
// the off-diagonal ones 1/2 (d_b u_a + d_a u_b).
//
// Parameter fields by position: 0 C (m x m, row-major, in the strain order),
// 1 the body force f (d components), 2 lambda (scalar, non-zero).
// "NbChampParametre" is required, at least 3. Block size d + 1, pressure
// last. The first of calcul_a_loc and calcul_b_loc condenses the bubble, the
// other reuses it. A zero lambda or a bubble matrix with a zero or non-finite
// determinant ends the run.

#include "solveurs/SolveurMultiChamp.h"

#include <memory>
#include <string>
#include <vector>

namespace nuv {
class IntegSimplex;
}

class SolveurMixteLC : public SolveurMultiChamp {
public:
  static const std::string nomType;

  explicit SolveurMixteLC(Exemplaire e);
  explicit SolveurMixteLC(ManagerDeFichier* bloc);
  SolveurMixteLC();
  SolveurMixteLC(int dimension, int nbNoeuds, int nbParametres);
  ~SolveurMixteLC() override;

  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  // An imposed pressure p on a boundary face acts as the traction -p n (n
  // outward) on the free velocity components.
  int calcul_b_loc_neumann() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new SolveurMixteLC(b); }
  SolveurLocal* Clone() override { return new SolveurMixteLC(); }

  // Velocity blocks (nd x nd, row (j, a) at j d + a).
  virtual void calculRigidite(double* K1);
  virtual void calculGradDiv(double* K2);
  // n pressure rows by nd velocity columns.
  virtual void calculCouplage(double* G);
  // M = -W S^-1 W^T and r = W S^-1 v for the bubble load v (d values).
  virtual void condenseBulle(double* M, double* r, const double* v);
  // Condenses once per element: when no request was made since
  // set_parametres or the last one had the same code (1 calcul_a_loc, 2
  // calcul_b_loc).
  virtual void calculBulle(int code);
  virtual void calculMassePression(double* P);
  // The load rule becomes the plain rule of degree k + 1.
  virtual void setDegreSecondMembre(int k);
  // A face traction given by the free condition values of every component
  // of the face nodes (the same face as calcul_b_loc_neumann).
  virtual void calculChargeFace();
  int initialise(int dimension, int nbNoeuds, int nbParametres);

private:
  double gradient(int i, int a) const { return grad[static_cast<std::size_t>(i * d + a)]; }
  // The strain operator of node j at the point into B (m rows, stride nd).
  void operateurDeformation(int j, double* B, int colonnes, int decalage) const;

  int n = 0, d = 0, m = 0;
  Simplex* element = nullptr;
  double mesure = 0.0;
  TabCL* conditions = nullptr;
  bool surFace = false;
  SimplexChamp* champC = nullptr;
  SimplexChamp* champForce = nullptr;
  std::vector<double> lambdaQ, CQ;  // at the point-rule points
  std::vector<double> B, BL;        // strain operators, [q][row][column]
  std::vector<double> matriceCondensee, vecteurCondense;
  int derniereDemande = 0;
  std::unique_ptr<nuv::IntegSimplex> regleCharge, regle, regleFace;
  int nG = 0, nL = 0;
  std::vector<double> phiG, phiL, phiFace;
  std::vector<double> gradReference, grad;
  std::vector<double> force, K, G, P, travail;
};

void enregistreSolveurMixteLC();
