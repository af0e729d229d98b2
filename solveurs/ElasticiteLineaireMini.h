#pragma once

// Static linear elasticity in displacement-pressure form on triangles and
// tetrahedra with the mini element: P1 displacement enriched by one bubble
// per element, P1 pressure; the bubble is condensed inside the element, so
// the element system holds d displacement components and one pressure per
// node (block size d + 1, pressure last):
//
//   integral 2G eps(u):eps(v) - p div v = integral f.v - sigma0:grad v,
//   -integral q div u - c p q = 0, plus the condensed bubble terms,
//
// with G = E / (2(1 + nu)) per element. Parameter fields by position: 0
// Young's modulus E (every node value turned into G in place), 1 Poisson's
// ratio nu (first value), 2 the pressure coefficient c, 3 the body force f
// (d components, optional), 4 the initial stress sigma0 (d x d, entry a d + b,
// read at the first node, optional). "NbChampParametre" is required, at
// least 3.
//
// The bubble coefficient beta = G(centroid) |K_ref|^2 and the condensation
// belong to the element: set_parametres computes beta, and the first of
// calcul_a_loc and calcul_b_loc condenses, the other reuses it, in either
// order. A zero beta (G = 0) leaves the bubble out; a bubble matrix with a
// zero or non-finite determinant ends the run.
//
// Blocks handed to ajoute_bloc_a_loc are dense and row-major: A11 (nd x nd,
// row (i, a) at i d + a), B (nd x n, displacement rows, pressure columns),
// A22 (n x n).

#include "solveurs/SolveurMultiChamp.h"

#include <memory>
#include <string>
#include <vector>

namespace nuv {
class IntegSimplex;
}

class ElasticiteLineaireMini : public SolveurMultiChamp {
public:
  static const std::string nomType;

  explicit ElasticiteLineaireMini(Exemplaire e);
  explicit ElasticiteLineaireMini(ManagerDeFichier* bloc);
  ElasticiteLineaireMini();
  ~ElasticiteLineaireMini() override;

  // "NbChampParametre" (required, at least 3), then initialise.
  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  // An imposed pressure p on a boundary face acts as the traction -p n (n
  // outward) on the displacement components its condition leaves free.
  int calcul_b_loc_neumann() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new ElasticiteLineaireMini(b); }
  SolveurLocal* Clone() override { return new ElasticiteLineaireMini(); }

  virtual void calcul_A11(double* bloc);
  virtual void calcul_A12(double* bloc);
  // P = -C Mb^-1 C^T and r = C Mb^-1 f_b for the bubble load f_b (d values).
  virtual void condensationBulle(double* P, double* r, const double* chargeBulle);
  // Condenses once per element: when the marker is 0 or equals `appelant`
  // (1 from calcul_a_loc, 2 from calcul_b_loc); the marker becomes appelant.
  virtual void calculBulle(int appelant);
  virtual void calcul_A22(double* bloc);
  virtual void calculCoefficientBulle();
  // The right-hand-side rule becomes the plain rule of degree k + 1.
  virtual void initialiseSecondMembre(int k);
  int initialise(int dimension, int nbNoeuds, int nbParametres);
  // g(i, a) = sum_b d_b N_i sigma0_ab, 0 on the pressure rows.
  void ajoutePrecontrainte(double* sortie);

  double donneCoefficientBulle() const { return beta; }

private:
  // The body force at the right-hand-side points, once per element.
  void evalueForce();
  double gradient(int i, int b) const { return grad[static_cast<std::size_t>(i * d + b)]; }

  int n = 0;
  int d = 0;
  int nbParametres_ = 0;  // "NbChampParametre"
  Simplex* element = nullptr;
  double mesure = 0.0;
  TabCL* conditions = nullptr;
  double beta = 0.0;
  SimplexChamp* champModule = nullptr;
  SimplexChamp* champCoefficient = nullptr;
  SimplexChamp* champForce = nullptr;
  SimplexChamp* champPrecontrainte = nullptr;
  double facteurReference = 0.0;  // 1 / |K_ref|^2
  std::vector<double> pressionCondensee;  // n x n
  std::vector<double> secondMembreCondense;  // n
  int marqueur = 0;
  bool forceEvaluee = false;
  bool surFace = false;
  std::unique_ptr<nuv::IntegSimplex> regleSecondMembre, regle, regleFace;
  int q1 = 0, q2 = 0;
  std::vector<double> phi1, phi2;  // N_i(x_q) at i * q + q
  std::vector<double> gradReference, grad;  // [(i * d + b) * q1 + q]; q1 = 1
  std::vector<double> phiFace;
  std::vector<double> moduleQ1, coefficientQ1, force, travail;
  std::vector<double> A11, B, A22, g;
};

void enregistreElasticiteLineaireMini();
