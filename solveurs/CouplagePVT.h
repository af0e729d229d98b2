#pragma once

// The velocity-temperature coupling of the PVT composite, whose node blocks
// hold d + 2 unknowns: velocity (0 .. d - 1), pressure (d), temperature
// (d + 1). With eps = (grad u + grad u^T) / 2 (constant on the element),
// gamma = |eps| (Frobenius norm) and c = 0.9 x 1000:
//
//   M0 velocity-temperature  2 |K| eta_T integral (eps grad N_i)_k N_j
//   M1 temperature-velocity  -c |K| (4 eta + 2 eta_g gamma^2) integral N_i (eps grad N_j)_k
//   M2 temperature           -c |K| 2 eta_T gamma^2 integral N_i N_j
//   R0 velocity              2 |K| eta_T T_i integral (eps grad N_i)_k
//   R1 temperature           "PointFixe" 0: -c |K| 2 gamma^2 (eta + eta_T T_i + eta_g gamma^2) integral N_i
//                            otherwise:     1000 |K| 2 0.9 gamma^2 eta^2 integral N_i (the viscous heating,
//                                           the only term then: M0, M1, M2 and R0 stay zero)
//
// (degree-2 rule), handed over in the block list of SolveurLocal as three
// matrices and two right-hand sides of the composite's size; its own a_loc
// and b_loc stay zero. Keys: "NbChampParametre" (required, at least 7) and
// "PointFixe" (0). Parameter fields: 0 temperature (vertex values), 1 eta,
// 2 velocity (P1, d components), 3 read by nothing, 4 receives gamma as its
// element value (the field itself is not written), 5 eta_T, 6 eta_g; 1, 5
// and 6 are read at their first value. A boundary face or a flat element
// gives zero blocks.

#include "solveurs/SolveurMultiChamp.h"

#include <memory>
#include <string>
#include <vector>

namespace nuv {
class IntegSimplex;
}

class CouplagePVT : public SolveurMultiChamp {
public:
  static const std::string nomType;
  explicit CouplagePVT(Exemplaire e);
  // The block is not kept: lireParametres reads the keys.
  explicit CouplagePVT(ManagerDeFichier* bloc);
  CouplagePVT();
  ~CouplagePVT() override;

  int lireParametres(int dimension, int nbSommets, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new CouplagePVT(b); }
  SolveurLocal* Clone() override { return new CouplagePVT(); }

  // Each fills its array (layouts above: velocity row i d + k, temperature
  // row i, columns likewise); the first four leave it as it is when
  // "PointFixe" is not 0.
  virtual void calculBlocVitesseTemperature(double* A);
  virtual void calculBlocTemperatureVitesse(double* A);
  virtual void calculBlocTemperature(double* A);
  virtual void calculSecondMembreVitesse(double* F);
  virtual void calculSecondMembreTemperature(double* F);

  void initialise(int dimension, int nbSommets, int nbParametres);

  int donnePointFixe() const { return pointFixe; }
  double donneGammaCarre() const { return gammaCarre; }

private:
  // (eps grad N_i)_k, constant on the element, and sum_q w_q N_i(x_q).
  double epsGrad(int i, int k) const { return epsGradients[static_cast<std::size_t>(i * d + k)]; }
  double integraleN(int i) const { return integrales[static_cast<std::size_t>(i)]; }

  int n = 0;
  int d = 0;
  int pointFixe = 0;
  Simplex* element = nullptr;
  double mesure = 0.0;
  TabCL* conditions = nullptr;
  bool actif = false;
  std::unique_ptr<nuv::IntegSimplex> regle;
  int nq = 0;
  std::vector<double> w, phi;           // phi[i nq + q]
  std::vector<double> gradReference;    // one point, [i d + k]
  std::vector<double> grad;             // the element's, [i d + k]
  std::vector<double> Avt, Atv, Att, Fv, Ft;
  std::vector<double> M0, M1, M2, R0, R1;
  std::vector<double*> pointeursMatrices, pointeursSecondsMembres;
  std::vector<int> paires;
  std::vector<double> temperatures;     // T_i
  std::vector<double> vitesses;         // u at the vertices, [i d + k]
  std::vector<double> epsilon;          // eps_kl at k d + l
  std::vector<double> epsGradients;     // [i d + k]
  std::vector<double> integrales;       // [i]
  double gammaCarre = 0.0;
  double eta = 0.0, etaT = 0.0, etaGamma = 0.0;
  double sourcePointFixe = 0.0;         // 2 0.9 gamma^2 eta
  double facteur09 = 0.9;
  double facteur1000 = 1000.0;
};

void enregistreCouplagePVT();
