#pragma once

// P1 element for one scalar T convected, diffused and consumed:
//
//   c (dT/dt + v.grad T) - div(kappa grad T) + rho T = f  [+ radiative exchange],
//
// one step of a theta scheme on the convection, every other term implicit.
// It shares the tables and element geometry of the P1 transport element
// (basis values at the product points, gradients, the work block), not its
// methods. Two stabilisations, chosen apart (words compared exactly, any
// other word meaning none):
//   "Methode.Convection"  "SUPG": W_i = N_i + tau_s v.grad N_i;
//                         "SCPG": the same plus a capturing diffusion
//                         along the gradient of T0, of size tau_c;
//   "Methode.Diffusion"   on elements whose mean velocity is exactly 0, a
//                         stabilising diffusivity kappa_b of the change
//                         T - T0: "CondSplit", "RFB", "GGLS", and "RFB1",
//                         which also diffuses the source's gradient.
// "CoefficientDiffusion" is C of kappa_b = c h^2 / (C dt) (default 8);
// "IntegrationP3" 1 takes the degree-3 product rule instead of degree 2.
//
// Parameter fields: 0 v (d components), 1 T0, 2 dt (first value; 0 means
// steady: no mass term), 3 f, 4 kappa, 5 c, 6 rho, 7 T one step before T0;
// with exactly 11 fields, the radiative exchange h_r (T - Te) along the
// vector P: 8 Te, 9 emissivity, 10 P (d components). The first value of
// kappa and c (node 0) sets the element's Peclet numbers.

#include "solveurs/ConvectionP1.h"

#include <string>
#include <vector>

class ConvectionDiffusionReactionP1 : public ConvectionP1 {
public:
  static const std::string nomType;
  // Stefan-Boltzmann constant (SI units).
  static constexpr double sigma = 5.6696e-8;

  explicit ConvectionDiffusionReactionP1(Exemplaire e);
  explicit ConvectionDiffusionReactionP1(ManagerDeFichier* bloc) : ConvectionP1(bloc) {}
  ConvectionDiffusionReactionP1() = default;
  ConvectionDiffusionReactionP1(int dimension, int nbNoeuds, int nbParametres);

  // "NbChampParametre" (at least 8), "Methode.Implicite", "Methode.Diffusion",
  // "Methode.Convection", "CoefficientDiffusion", "IntegrationP3", then
  // initialise.
  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new ConvectionDiffusionReactionP1(b); }
  SolveurLocal* Clone() override { return new ConvectionDiffusionReactionP1(); }
  int initialise(int dimension, int nbNoeuds, int nbParametres) override;

  const std::string& donneMethodeDiffusion() const { return nomDiffusion; }
  const std::string& donneMethodeConvection() const { return nomConvection; }
  double donneCoefficientDiffusion() const { return coefficientC; }
  // Of the current element.
  double donneTauS() const { return tauS; }
  double donneTauC() const { return tauC; }
  double donneXiS() const { return xiS; }
  double donneXiC() const { return xiC; }
  double donneBeta() const { return beta; }
  double donneLongueurCapture() const { return hC; }
  double donneLongueurGradient() const { return hG; }
  double donneLambda() const { return lambda; }
  double donneKappaB(int j) const { return kappaB[static_cast<std::size_t>(j)]; }
  bool avecRayonnement() const { return rayonnement; }

protected:
  enum class Convection { aucune, supg, scpg };
  enum class Diffusion { aucune, condSplit, rfb, rfb1, ggls };

  int nbParametresMinimum() const override { return 8; }

  Convection convection = Convection::aucune;
  Diffusion diffusion = Diffusion::aucune;
  std::string nomDiffusion = "Galerkin";
  std::string nomConvection = "Galerkin";
  double coefficientC = 8.0;
  int integrationP3 = 0;

  // Current element.
  double tauS = 0.0, tauC = 0.0, xiS = 0.0, xiC = 0.0, beta = 1.0;
  double hS = 0.0, hC = 0.0, hG = 0.0;
  double lambda = 0.0;              // factor of the source's gradient ("RFB1")
  double kappaCentre = 0.0;         // kappa + kappa_b at the centroid
  double kappaBCentre = 0.0;        // kappa_b at the centroid
  bool rayonnement = false;
  double divergenceP = 0.0;
  std::vector<double> gradF;        // d values
  std::vector<double> capture;      // g(x_k) at [k * d + c]
  std::vector<double> capacite;     // c(x_k)
  std::vector<double> reaction;     // rho(x_k)
  std::vector<double> kappaB;       // kappa_b at the nodes
  std::vector<double> residus;      // nodal residuals R_j
  std::vector<double> exterieure;   // Te(x_k)
  std::vector<double> hR;           // h_r(x_k)
  std::vector<double> echange;      // P(x_k) at [k * d + c]
  std::vector<double> echangeCentre; // P at the centroid
  double exterieureCentre = 0.0, hRCentre = 0.0;
  std::vector<double> emissivite;   // at the product points
  // Work rows, sized once: mean velocity, grad T0 / |grad T0|^2, a unit
  // direction (d values); g(x_k).grad N_i and P(x_k).grad N_i (n values).
  std::vector<double> vMoyenne, direction, axe, gN, pN;

private:
  void donneesRayonnement(SimplexChamp** valeurs);
};

void enregistreConvectionDiffusionReactionP1();
