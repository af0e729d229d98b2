#pragma once

// Level-set levellers: P1 elements that carry a level set phi by a given
// velocity u and, in the same solve, drive it towards a target profile on
// both sides of the zero level of a reference level set psi. One step of a
// theta scheme for d phi/dt + a.grad phi = f, a = w + u:
//
//   (1/dt) int s W (phi - phi_n) + theta int W a.grad phi
//                                + (1 - theta) int W a.grad phi_n = int W f,
//
// integrated with the degree-2 rule (nothing by parts: no boundary term),
// with the reinitialisation velocity w = lambda S grad psi / D, the source
// f = lambda S |grad psi| / D times a target-slope factor, lambda = h c / dt
// (h the smallest side of the element's bounding box) and a sign S of psi:
//
//   Leveller   signed distance: S = psi / (|psi| + R h + |grad psi|^2 h^2),
//              D = E + |grad psi| (1 - E), s = 1;
//   LevellerT  E tanh(d / E): s = 1 / (0.5 + |psi| / E), S = s psi / E,
//              D = r + |grad psi| (1 - r), r = 0.1 h / E, u weighted by s,
//              slope factor 1 - (phi_n / E)^2 (negative beyond E);
//   LevellerS  (2E/3.1415) sin(3.1415 d / (2E)), flat beyond: S = 0 inside
//              the band |psi| < e, where u alone carries phi, else the sign
//              of psi; D as LevellerT with r = h / E; slope factor
//              sqrt(max(0, 1 - (3.1415 phi_n / (2E))^2)); with
//              "Methode.MVI" exactly 1, w loses its component against a
//              direction nu where nu.w < 0.
//
// Test functions W_j = N_j + (1 - G) x a streamline weight (G =
// "Methode.Galerkin", default 1: plain Galerkin): per point
// a.grad N_j / (sqrt(0.01 + |a|^2) |grad N|) for Leveller (|grad N| the norm
// of every basis gradient entry), node-wise P_j / (1e-6 + sum |P_k|),
// P_j = sum over the points of a.grad N_j, for the two others.
//
// Parameter fields (m given; 0 to 2 read on every element):
//   0 psi (P1), 1 phi_n (P1), 2 dt (first value; 0 gives 1/dt = 0, so no
//   time term and no reinitialisation), 3 u (d components, m > 3),
//   4 c (first value, m > 4, else 1);
//   Leveller: 5 E (first value, m > 5, else 0.5);
//   LevellerT: 6 E (first value, m > 6, else 20 h), 5 not read;
//   LevellerS: 5 e and 6 E at each point (m > 5, else 2 h; m > 6, else
//   20 h), 7 nu (d components; entry q of the element values for point q:
//   the q-th node's vector, or the element's one).
//
// Keys: "NbChampParametre" (required, at least 3), "Methode.Implicite"
// (theta, 0.5), "Methode.Galerkin" (G, 1), "Methode.Relax" (R, 1; read by
// all three, used by Leveller only); a missing one keeps its default and
// every process says so. LevellerS also reads "Methode.MVI" (0; the master
// says when it is missing).
//
// An element skipped below leaves its system zero: a face simplex; for
// LevellerT a measure or h below 1e-16; for LevellerS also an element whose
// last node holds the unset-coordinate marker (the largest finite double).
// Preconditions on field values, kept as the formulas and not tested: E <= 1
// for Leveller (D vanishes for one gradient length beyond), R h > 0 where
// psi and grad psi both vanish; E > 0 and r <= 1 for the filtered two; e > 0
// for LevellerS where psi = 0. The constant 3.1415 is the profile's own.

#include "solveurs/ConvectionP1.h"

#include <string>
#include <vector>

class Leveller : public ConvectionP1 {
public:
  static const std::string nomType;

  explicit Leveller(Exemplaire e);
  explicit Leveller(ManagerDeFichier* bloc) : ConvectionP1(bloc) { theta = 0.5; }
  Leveller() { theta = 0.5; }
  // Set up without reading keys: theta 0.5, G 1, R 1.
  Leveller(int dimension, int nbNoeuds, int nbParametres);

  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  // Convection C_ij = theta |K| sum_q w_q W_i a.grad N_j, then mass
  // M_ij = (1/dt) |K| sum_q w_q W_i N_j s, each added as a block.
  void calcul_a_loc() override;
  // b_i = |K| sum_q w_q W_i ((1/dt) s phi_n - (1 - theta) a.grad phi_n + f).
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new Leveller(b); }
  SolveurLocal* Clone() override { return new Leveller(); }
  int initialise(int dimension, int nbNoeuds, int nbParametres) override;

  double donneRelax() const { return relax; }
  // Of the current element: skipped (zero system), lambda, and at main
  // point q the sign S, the time weight s, w, a and f.
  bool estSaute() const { return saute; }
  double donneLambda() const { return lambda; }
  double donneSigne(int q) const { return signe[q]; }
  double donnePoidsTemps(int q) const { return poidsTemps[q]; }
  double donneVitesseReinit(int q, int c) const { return w[q * d + c]; }
  double donneVitesseTotale(int q, int c) const { return a[q * d + c]; }
  double donneSource(int q) const { return source[q]; }

protected:
  Leveller(Exemplaire e, const std::string& nom) : ConvectionP1(e, nom) { theta = 0.5; }

  // An element that adds nothing, decided from its measure and h (the
  // inverse Jacobian is not computed yet).
  virtual bool estDegenere(const Simplex&) const { return false; }
  // S, s, w, a and f at every main point, from psi, phi_n, u and their
  // gradients; each class its own.
  virtual void champsAuxPoints(int nbChamps, SimplexChamp** valeurs);
  // Test functions, from the streamline derivatives a_q.grad N_j.
  virtual void fonctionsTest();
  // The node-wise weights of the filtered levellers.
  void fonctionsTestNodales();
  // w_q = lambda S grad psi / D and f_q = lambda S |grad psi| / D x pente.
  void reinitialisation(int q, double S, double D, double pente);
  // a_q = w_q + t u(x_q) (w_q alone without transport).
  void transport(int q, double t);

  double relax = 1.0;
  // Current element.
  bool saute = true;
  bool avecTransport = false;
  double h = 0.0;
  double lambda = 0.0;
  double normeGradPsi = 0.0;
  std::vector<double> gradPsi;     // d values (grad phi_n is gradU0)
  std::vector<double> psi;         // psi(x_q); phi_n(x_q) is u0, u(x_q) vitesse
  std::vector<double> signe;       // S_q
  std::vector<double> poidsTemps;  // s_q
  std::vector<double> w;           // [q * d + c]
  std::vector<double> a;           // [q * d + c]
  std::vector<double> sommesNodales;  // P_j of the node-wise weights
  // f_q is `source`, a_q.grad phi_n is `convectionU0`, a_q.grad N_j is S.
};

class LevellerT : public Leveller {
public:
  static const std::string nomType;

  explicit LevellerT(Exemplaire e);
  explicit LevellerT(ManagerDeFichier* bloc) : Leveller(bloc) {}
  LevellerT() = default;
  LevellerT(int dimension, int nbNoeuds, int nbParametres);

  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new LevellerT(b); }
  SolveurLocal* Clone() override { return new LevellerT(); }

protected:
  bool estDegenere(const Simplex& element) const override;
  void champsAuxPoints(int nbChamps, SimplexChamp** valeurs) override;
  void fonctionsTest() override { fonctionsTestNodales(); }
};

class LevellerS : public Leveller {
public:
  static const std::string nomType;

  explicit LevellerS(Exemplaire e);
  explicit LevellerS(ManagerDeFichier* bloc) : Leveller(bloc) {}
  LevellerS() = default;
  LevellerS(int dimension, int nbNoeuds, int nbParametres);

  // The frame's keys, then "Methode.MVI".
  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new LevellerS(b); }
  SolveurLocal* Clone() override { return new LevellerS(); }
  int initialise(int dimension, int nbNoeuds, int nbParametres) override;

  double donneMVI() const { return mvi; }

protected:
  bool estDegenere(const Simplex& element) const override;
  void champsAuxPoints(int nbChamps, SimplexChamp** valeurs) override;
  void fonctionsTest() override { fonctionsTestNodales(); }

  double mvi = 0.0;
  std::vector<double> bande;      // e(x_q)
  std::vector<double> epaisseur;  // E(x_q)
};

void enregistreLeveller();
void enregistreLevellerT();
void enregistreLevellerS();
