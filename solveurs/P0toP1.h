#pragma once

// Node fields from element fields, on P1 segments, triangles and tetrahedra.
//
// P0toP1: the L2 projection of a field f of C components ("Dimension",
// required) onto P1: the consistent mass matrix (exact degree-2 rule, not
// lumped), each node block |K| M_ij times the C x C identity, and
// b_(i, k) = |K| f_k(centroid) / (d + 1). Assembled, M u = b reproduces a
// constant field. Parameter field 0: f (P0; a P1 field is read at the
// centroid). Block size C.
//
// LissageP0toP1: the smoothing of a scalar f, (M + S_eps) u = b, with
// S_eps = |K| eps(centroid) grad phi_i . grad phi_j, whose rows sum to zero:
// a constant f is reproduced for any eps. Parameter fields: 0 f, 1 eps (P0 or
// P1, read at the centroid). Block size 1.
//
// "NbChampParametre" is required and counts every field the element reads;
// measures are absolute; a boundary-face row gets a zero system.

#include "solveurs/SolveurMultiChamp.h"

#include <memory>
#include <string>
#include <vector>

namespace nuv {
class IntegSimplex;
}

class P0toP1 : public SolveurMultiChamp {
public:
  static const std::string nomType;

  explicit P0toP1(Exemplaire e);
  explicit P0toP1(ManagerDeFichier* bloc) : SolveurMultiChamp(bloc) {}
  P0toP1() = default;
  P0toP1(int dimension, int nbNoeuds, int nbParametres, int nbComposantes);
  ~P0toP1() override;

  // "NbChampParametre" (at least 1), "Dimension" (required, at least 1), then
  // initialise.
  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  int calcul_b_loc_neumann() override { return 0; }
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new P0toP1(b); }
  SolveurLocal* Clone() override { return new P0toP1(); }

  // The right-hand-side rule is the one-point rule whatever k.
  virtual void setDegreSecondMembre(int k);
  int initialise(int dimension, int nbNoeuds, int nbParametres, int nbComposantes);

  double donneMesure() const { return mesure; }

private:
  int n = 0;
  int d = 0;
  int C = 0;
  Simplex* simplex = nullptr;
  double mesure = 0.0;
  TabCL* conditions = nullptr;
  SimplexChamp* champ = nullptr;
  bool surFace = false;
  std::unique_ptr<nuv::IntegSimplex> regleSecondMembre;
  std::unique_ptr<nuv::IntegSimplex> regleMasse;
  int Qm = 0, Qr = 0;
  std::vector<double> phiMasse;        // phi_i(x_q) at [i * Qm + q]
  std::vector<double> phiSecondMembre; // phi_i(x_q) at [i * Qr + q]
  std::vector<double> valeurs;         // f_k(x_q) at [q * C + k]
  std::vector<double> masseReference;  // sum_q w_q phi_i phi_j, n x n
  std::vector<double> bloc;            // (nC) x (nC), node by node
};

class LissageP0toP1 : public SolveurMultiChamp {
public:
  static const std::string nomType;

  explicit LissageP0toP1(Exemplaire e);
  explicit LissageP0toP1(ManagerDeFichier* bloc) : SolveurMultiChamp(bloc) {}
  LissageP0toP1() = default;
  LissageP0toP1(int dimension, int nbNoeuds, int nbParametres);
  ~LissageP0toP1() override;

  // "NbChampParametre" (at least 2), then initialise.
  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  int calcul_b_loc_neumann() override { return 0; }
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new LissageP0toP1(b); }
  SolveurLocal* Clone() override { return new LissageP0toP1(); }

  virtual int initialise(int dimension, int nbNoeuds, int nbParametres);
  // The mass rule becomes the plain rule of degree k + 1.
  virtual void setDegreMasse(int k);

  void calculMasse(double* M) const;
  void calculRaideur(double* S) const;
  void calculSecondMembre(double* b) const;

private:
  int n = 0;
  int d = 0;
  Simplex* simplex = nullptr;
  double mesure = 0.0;
  TabCL* conditions = nullptr;
  bool surFace = false;
  std::unique_ptr<nuv::IntegSimplex> regleMasse;
  std::unique_ptr<nuv::IntegSimplex> regle;
  int Q = 0, Qm = 0;
  std::vector<double> phi;             // phi_i(x_q) at [i * Q + q], main rule
  std::vector<double> gradReference;   // [(i * d + k) * Q + q]
  std::vector<double> grad;            // the element's, same layout
  std::vector<double> phiMasse;        // phi_i(x_q) at [i * Qm + q]
  std::vector<double> matrice;         // n x n work matrix
  std::vector<double> vecteur;         // n work values
  std::vector<double> epsilon;         // eps(x_q), Q values
  SimplexChamp* champEpsilon = nullptr;
  std::vector<double> f;               // f(x_q), Q values
};

void enregistreP0toP1();
void enregistreLissageP0toP1();
