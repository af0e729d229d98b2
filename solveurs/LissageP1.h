#pragma once

// P1 projection with a diffusive smoothing term of a gradient or a
// divergence: the unknown w (B components per node) satisfies, for every P1
// test function v,
//   integral w.v + c grad w : grad v = -integral s div v     (B = d: w is a
//                                                    smoothed gradient of s),
//   integral w v + c grad w . grad v = -integral h . grad v  (B = 1 < d: w is
//                                                    a smoothed div h),
// the weak forms of grad s and div h without their boundary terms. Parameter
// fields: 0 the scalar s (B = d) or the d-vector h (B = 1); 1 the smoothing
// coefficient c, optional (without it, a plain L2 projection). The mass uses
// the degree-2 rule, the rest the one-point rule.
//
// Keys: "NbChampParametre" (required, at least 1), "Dimension" (B, 1 or d,
// default 1).

#include "solveurs/SolveurMultiChamp.h"

#include <memory>
#include <string>
#include <vector>

namespace nuv {
class IntegSimplex;
}

class LissageP1 : public SolveurMultiChamp {
public:
  static const std::string nomType;

  explicit LissageP1(Exemplaire e);
  explicit LissageP1(ManagerDeFichier* bloc);
  LissageP1();
  // Sizes with the current B (0 for a new object: "Dimension" is read by
  // lireParametres only).
  LissageP1(int dimension, int nbNoeuds, int nbParametres);
  ~LissageP1() override;

  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  // No boundary term.
  int calcul_b_loc_neumann() override { return 0; }
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new LissageP1(b); }
  SolveurLocal* Clone() override { return new LissageP1(); }

  virtual int initialise(int dimension, int nbNoeuds, int nbParametres);
  // The mass rule becomes the plain rule of degree a + 1.
  virtual void setOrdreIntegration(int a);

  void calculMasse(double* bloc) const;
  void calculRigidite(double* bloc) const;
  void secondMembreGradient(double* vecteur) const;
  void secondMembreDivergence(double* vecteur) const;

  int donneTailleBloc() const { return B; }
  bool estGradient() const { return B == d; }

private:
  double gradient(int i, int k) const { return grad[static_cast<std::size_t>(i * d + k)]; }

  int d = 0, n = 0, B = 0;
  int nbParametres_ = 0;
  bool surFace = false;
  bool avecCoefficient = false;
  double mesure = 0.0;
  std::unique_ptr<nuv::IntegSimplex> regleVolume, regleMasse;
  int nv = 0, nm = 0;
  std::vector<double> phiMasse;              // N_i at the mass points, [i * nm + q]
  std::vector<double> gradReference, grad;   // grad: the element's, constant, [i * d + k]
  std::vector<double> parametre;             // s [q] or h [q * d + k] at the volume points
  std::vector<double> coefficient;           // c [q]
  std::vector<double> blocElement, blocSecondMembre;
};

void enregistreLissageP1();
