#pragma once

// One implicit pseudo-time step of the reinitialisation of a level set phi
// towards the saturated profile tanh(beta d) / beta (the signed distance d
// near the zero level, +-1/beta far from it), on P1 simplices:
//
//   (phi - phi_n)/dt + U.grad phi - div(nu grad phi) = F + D (phi0 - phi),
//
// the linearisation around a known phi0 of
// (phi - phi_n)/dt + U.grad phi = S |1 - (beta phi)^2|, with
//   U = S grad phi0 / (alpha + (1 - alpha) |grad phi0|), alpha = 0.1 h / beta,
//   S = psi / sqrt(h^2 + psi^2) a smoothed sign of the reference level set psi,
//   B = 1 - beta^2 phi0^2, F = S |B|, D = 2 S beta^2 phi0 B / sqrt(h^2 + B^2),
// h the smallest side of the element's bounding box. Time and advection are
// integrated with the degree-2 rule, the source terms with the degree-3
// rule, the diffusion at the centroid; the advection and time terms are
// tested with W_i = N_i + s_i / Z (s_i = sum over the degree-2 points of
// grad N_i . U), the source terms with W'_i = N_i + s'_i / Z' (s'_i = sum over
// the degree-3 points of phi0 / sqrt(h^2 + phi0^2) grad N_i . n, n = grad phi0
// / delta at the first degree-2 point), Z = 1e-7 + sum |s_i| (no division by
// zero when U vanishes).
//
// Parameter fields: 0 phi0 (its gradient and its point values), 1 phi_n,
// 2 psi, 3 dt (first value; 0 gives 1/dt = 0: no time term), 4 beta (first
// value, > 0), 5 nu (first value; 0 when only five fields are given).
// Keys: "NbChampParametre" (required, at least 5). An element whose measure
// or smallest bounding-box side is below 1e-16 adds nothing.

#include "maillage/IntegSimplex.h"
#include "solveurs/SolveurMultiChamp.h"

#include <memory>
#include <string>
#include <vector>

class ReinitLevellerT : public SolveurMultiChamp {
public:
  static const std::string nomType;

  explicit ReinitLevellerT(Exemplaire e);
  explicit ReinitLevellerT(ManagerDeFichier* bloc) : SolveurMultiChamp(bloc) {}
  ReinitLevellerT() = default;
  // Set up for dimension d, d + 1 nodes and that many parameter fields,
  // without reading keys.
  ReinitLevellerT(int dimension, int nbNoeuds, int nbParametres);
  ~ReinitLevellerT() override;

  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  // Advection, time and source, diffusion: one n x n block, times |K|.
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  // Boundary faces add no term.
  int calcul_b_loc_neumann() override { return 0; }
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new ReinitLevellerT(b); }
  SolveurLocal* Clone() override { return new ReinitLevellerT(); }

  // The rule of degree k + 1 for the time and advection terms, and the basis
  // values at its points.
  virtual void changeRegleSecondMembre(int k);

  // Of the current element: skipped (zero system), beta, nu, 1/dt, h; at
  // point g of the degree-2 rule U and the test function W_i, at point q of
  // the degree-3 rule F, D and W'_i.
  bool estSaute() const { return saute; }
  double donneBeta() const { return beta; }
  double donneDiffusion() const { return nu; }
  double donneInverseDt() const { return inverseDt; }
  double donneTaille() const { return h; }
  int donneNbPoints() const { return mR; }
  int donneNbPointsSource() const { return m3; }
  double donneVitesse(int g, int c) const { return U[static_cast<std::size_t>(g * d + c)]; }
  double donnePoidsTest(int i, int g) const { return W[static_cast<std::size_t>(i * mR + g)]; }
  double donneFonctionBase(int i, int g) const { return NR[static_cast<std::size_t>(i * mR + g)]; }
  double donneSource(int q) const { return F[static_cast<std::size_t>(q)]; }
  double donneReaction(int q) const { return D[static_cast<std::size_t>(q)]; }
  double donnePoidsTestSource(int i, int q) const { return Wp[static_cast<std::size_t>(i * m3 + q)]; }
  double donneFonctionBaseSource(int i, int q) const { return N3[static_cast<std::size_t>(i * m3 + q)]; }

protected:
  ReinitLevellerT(Exemplaire e, const std::string& nom) : SolveurMultiChamp(e, nom) {}
  int initialise(int dimension, int nbNoeuds, int nbParametres);

  int d = 0;
  int n = 0;
  int mR = 0;  // points of the degree-2 rule
  int m3 = 0;  // points of the degree-3 rule
  std::unique_ptr<nuv::IntegSimplex> regleR;
  std::unique_ptr<nuv::IntegSimplex> regleCentre;
  std::unique_ptr<nuv::IntegSimplex> regle3;
  // Tables of the reference element.
  std::vector<double> NR;       // N_i at the degree-2 points [i * mR + g]
  std::vector<double> N3;       // N_i at the degree-3 points [i * m3 + q]
  std::vector<double> gradRef;  // reference gradients [i * d + k]
  // Current element.
  bool saute = true;
  double mesure = 0.0;
  double h = 0.0;
  double inverseDt = 0.0;
  double beta = 0.0;
  double nu = 0.0;
  std::vector<double> grad;     // physical gradients [i * d + k]
  std::vector<double> gradPhi0; // d values
  std::vector<double> normale;  // n = grad phi0 / delta_0, d values
  std::vector<double> phin;     // phi_n at the degree-2 points
  std::vector<double> psiR;     // psi at the degree-2 points
  std::vector<double> U;        // [g * d + c]
  std::vector<double> psi3;     // psi at the degree-3 points
  std::vector<double> phi03;    // phi0 at the degree-3 points
  std::vector<double> F;
  std::vector<double> D;
  std::vector<double> W;        // [i * mR + g]
  std::vector<double> Wp;       // [i * m3 + q]
  std::vector<double> A;        // n x n work block
  std::vector<double> b;        // n
  std::vector<double> amont;    // s_i, then s'_i of the upwind weights
};

void enregistreReinitLevellerT();
