#pragma once

// Smoothing of a limited gradient onto a scalar P1 field u: the weighted
// projection
//   integral of w grad u . grad v = integral of w g . grad v  for every P1 v,
// with w = w1 / w2 (fields 4 and 8) and g the field G1 (field 1) limited by
// G0 (field 0) component by component: where |G1_k| > |G0_k|, g_k = G0_k
// with the sign of G1_k's test (G0_k for G1_k >= 0, -G0_k otherwise).
// Only nodes where |G1| exceeds |G0| (Euclidean norms of the node values)
// get a right-hand side; the others get 0. One-point rule, block size 1.
//
// Parameter fields: 0 G0 and 1 G1 (d components, P0 or P1), 4 w1, 8 w2
// (P0 or P1); positions 2, 3, 5, 6 and 7 are not used. "NbChampParametre"
// is required (at least 9). A zero w2 at the centroid ends the run. A
// boundary-face row gets a zero system, and calcul_b_loc_neumann adds nothing.

#include "solveurs/SolveurLocal.h"
#include "solveurs/TermesMinimisation.h"

#include <string>
#include <vector>

namespace nuv {
class IntegSimplex;
}

class LissageGradient : public SolveurLocal {
public:
  static const std::string nomType;

  explicit LissageGradient(Exemplaire e);
  explicit LissageGradient(ManagerDeFichier* bloc) : SolveurLocal(bloc) {}
  LissageGradient() = default;
  ~LissageGradient() override;

  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  int calcul_b_loc_neumann() override { return 0; }
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new LissageGradient(b); }
  SolveurLocal* Clone() override { return new LissageGradient(); }

  int initialise(int dimension, int nbNoeuds, int nbParametres);

private:
  static constexpr int nbParametres = 9;
  int n = 0;
  int d = 0;
  Simplex* simplex = nullptr;
  TabCL* conditions = nullptr;
  double mesure = 0.0;
  bool surFace = false;
  bool w2Nul = false;
  TermesMinimisation::RegleCentre centre;
  std::vector<double> G0, G1;  // at the rule points, [q * d + k]
  std::vector<double> poids;   // w1 / w2 at the rule points
  std::vector<double> m0, m1;  // |G0|, |G1| at the nodes
};

void enregistreLissageGradient();
