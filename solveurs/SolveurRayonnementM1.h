#pragma once

// The two-moment (M1) model of radiative transfer on P1 simplices, one
// implicit Euler step for the radiative flux F (d components) and energy E:
//
//   F/dt + (sa + ss) F + c^2 div(D E) = S_F + F_n/dt,
//   E/dt + div F + sa E = S_E + E_n/dt,
//
// the Eddington tensor D a parameter field (no closure is computed here).
// Unknowns per node: F_1 .. F_d, E (fields 0 and 1 of the multi-field
// layout). With |K| the measure and W_i(x) = N_i(x) + tau F_n(x).grad N_i
// the streamline-weighted test function at the degree-2 points:
//   A11 ((i,k),(j,k)) = |K| sum_Q3 w (sa + ss + 1/dt) N_i N_j,
//   A12 ((i,k), j)    = |K| c^2 sum_Q2 w W_i sum_m Dm_km d_m N_j
//                       (Dm the element mean of D: it carries c^2 div(D E)),
//   A21 (m, (i,k))    = -|K| N_m(centroid) d_k N_i,
//   A22 (i, j)        = -|K| sum_Q3 w (sa + 1/dt) N_i N_j,
//   b1 (j, k)         = |K| sum_Q2 w W_j (S_F + F_n/dt)_k,
//   b2 m              = -|K| sum_Q2 w N_m (S_E + E_n/dt);
// the energy rows carry the energy equation times -1. The stabilisation
//   tau = ((2 sm/E0)^2 + (2 sm |a|/h)^2 + (4 a_1/h^2)^2)^(-1/2),
// a the element mean of F_n, sm that of sa, E0 = E_n at node 0, h = 2|a| /
// sum_i |a.grad N_i| (the shortest edge when that sum is below 1e-10); a term
// whose numerator is 0 counts 0, and tau = 0 when the three terms vanish.
//
// Parameter fields: 0 dt (first value; 0 gives 1/dt = 0, the steady
// system), 1 sa, 2 D (d x d), 3 S_F (d), 4 F_n (d), 5 E_n, 6 S_E, 7 ss,
// 8 c (first value). F_n/dt and E_n/dt are added to S_F and S_E at the
// rule points.
// Keys: "NbChampParametre" (required, at least 9), "LeDegreSecondMembre"
// (default 1; the right-hand-side rule has degree 2 whatever its value).
//
// An element whose measure is below 1e-16, or whose last node carries the
// unset-coordinate marker (the largest finite double), adds nothing. On a
// boundary entry (the face's nodes, then the opposite vertex), a face node
// whose condition imposes E adds E_i nu_k int_face N_i to each flux
// component k its condition leaves free, nu the outward normal of length
// the face measure. Needs a face rule: two and three dimensions only.

#include "maillage/IntegSimplex.h"
#include "solveurs/SolveurMultiChamp.h"

#include <memory>
#include <string>
#include <vector>

class SolveurRayonnementM1 : public SolveurMultiChamp {
public:
  static const std::string nomType;

  explicit SolveurRayonnementM1(Exemplaire e);
  SolveurRayonnementM1() = default;
  // Set up for dimension d, d + 1 nodes, that many parameter fields and the
  // right-hand-side degree, without reading keys.
  SolveurRayonnementM1(int dimension, int nbNoeuds, int nbParametres, int degreSecondMembre);
  ~SolveurRayonnementM1() override;

  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  int calcul_b_loc_neumann() override;
  const std::string& donneNom() const override { return nomType; }
  void alloue_a_b_loc() override;
  void initialise_a_b_loc() override;
  // The block is read by lireParametres, not here.
  SolveurLocal* CloneMDF(ManagerDeFichier*) override { return new SolveurRayonnementM1(); }
  SolveurLocal* Clone() override { return new SolveurRayonnementM1(); }

  virtual void calculA11();
  virtual void calculA12();
  virtual void calculA22();
  virtual void calculA21();
  virtual void calculB1();
  virtual void calculB2();
  // Physical gradients of the basis functions at the centroid.
  virtual void calculGradients();
  // A new degree-2 rule for the right-hand sides, whatever the degree asked.
  virtual void changeRegleSecondMembre(int degre);

  // Of the current element: skipped, tau, 1/dt, c, and the blocks.
  bool estSaute() const { return saute; }
  double donneTau() const { return tau; }
  double donneInverseDt() const { return inverseDt; }
  double donneVitesseLumiere() const { return c; }
  int donneNbPoints() const { return m2; }
  double donnePoidsTest(int i, int l) const { return W[static_cast<std::size_t>(i * m2 + l)]; }
  double donneFonctionBase(int i, int l) const { return N2[static_cast<std::size_t>(i * m2 + l)]; }
  const std::vector<double>& donneA11() const { return A11; }
  const std::vector<double>& donneA12() const { return A12; }
  const std::vector<double>& donneA21() const { return A21; }
  const std::vector<double>& donneA22() const { return A22; }
  const std::vector<double>& donneB1() const { return b1; }
  const std::vector<double>& donneB2() const { return b2; }

protected:
  SolveurRayonnementM1(Exemplaire e, const std::string& nom) : SolveurMultiChamp(e, nom) {}
  int initialise(int dimension, int nbNoeuds, int nbParametres, int degreSecondMembre);
  void stabilisation(SimplexChamp** valeurs);

  int d = 0;
  int n = 0;
  int m2 = 0;  // points of the right-hand-side rule
  int m3 = 0;  // points of the mass rule
  int mF = 0;  // points of the face rule
  std::unique_ptr<nuv::IntegSimplex> regleCentre;
  std::unique_ptr<nuv::IntegSimplex> regle2;
  std::unique_ptr<nuv::IntegSimplex> regle3;
  std::unique_ptr<nuv::IntegSimplex> regleFace;
  // Tables of the reference element.
  std::vector<double> N1;       // N_i at the centroid
  std::vector<double> N2;       // [i * m2 + l]
  std::vector<double> N3;       // [i * m3 + q]
  std::vector<double> NF;       // face basis [i * mF + l], i < d
  std::vector<double> gradRef;  // [i * d + k]
  // Current element.
  bool saute = true;
  bool degreSignale = false;
  Simplex* simplex = nullptr;
  TabCL* conditions = nullptr;
  double mesure = 0.0;
  double inverseDt = 0.0;
  double c = 0.0;
  double tau = 0.0;
  std::vector<double> grad;      // [i * d + k]
  std::vector<double> Dm;        // element mean of D, d x d
  std::vector<double> Fn2;       // F_n at the degree-2 points [l * d + k]
  std::vector<double> SF2;       // S_F + F_n/dt at the degree-2 points [l * d + k]
  std::vector<double> SE2;       // S_E + E_n/dt at the degree-2 points
  std::vector<double> En2;       // E_n at the degree-2 points
  std::vector<double> sa3;       // sa at the degree-3 points
  std::vector<double> ss3;       // ss at the degree-3 points
  std::vector<double> W;         // [i * m2 + l]
  std::vector<double> A11, A12, A21, A22, b1, b2;
};

void enregistreSolveurRayonnementM1();
