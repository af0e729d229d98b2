#pragma once

// Linear elasticity in mixed displacement-pressure form on triangles and
// tetrahedra: P1 displacement (d components) and P1 pressure, one bubble per
// displacement component condensed into the pressure equations. Block size
// d + 1, pressure last:
//
//   integral 2 mu eps(u):eps(v) + (lambda - kappa [+ kappa_a]) div u div v
//            - p div v = integral f.v,
//   -integral q div u - integral p q / kappa + condensed bubble = g_hat,
//
// so that p = -kappa div u and the volumetric stiffness lambda (+ kappa_a)
// is split between the pressure and the displacement. Parameter fields by
// position: 0 mu, 1 the body force f (d components; a null value set means
// none), 2 kappa (positive), 3 lambda, 4 kappa_a (adiabatic mode only).
// "Methode.Processus" "adiabatique" (exactly) selects the adiabatic mode.
//
// The condensation belongs to the element: the first of calcul_a_loc and
// calcul_b_loc computes it, the other reuses it, and a second call of the
// same one computes it again. kappa at most 0 or not a number, or a bubble
// matrix with a zero or non-finite determinant, ends the run.
//
// Blocks handed to ajoute_bloc_a_loc are dense and row-major: displacement
// blocks nd x nd (row (i, k) at i d + k), the coupling B n x nd (pressure
// rows), the pressure block n x n.

#include "solveurs/SolveurMultiChamp.h"

#include <memory>
#include <string>
#include <vector>

namespace nuv {
class IntegSimplex;
}

class ElasticiteMixte : public SolveurMultiChamp {
public:
  static const std::string nomType;

  explicit ElasticiteMixte(Exemplaire e);
  explicit ElasticiteMixte(ManagerDeFichier* bloc);
  ElasticiteMixte();
  ElasticiteMixte(int dimension, int nbNoeuds, int nbParametres);
  ~ElasticiteMixte() override;

  // "NbChampParametre" (required: at least 4, 5 in the adiabatic mode) and
  // "Methode.Processus", then initialise.
  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  // An imposed pressure p on a boundary face acts as the traction -p n (n
  // outward) on the displacement components its condition leaves free.
  int calcul_b_loc_neumann() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new ElasticiteMixte(b); }
  SolveurLocal* Clone() override { return new ElasticiteMixte(); }

  virtual void calculBlocCisaillement(double* bloc);
  virtual void calculBlocDivergence(double* bloc);
  virtual void calculBlocCouplage(double* bloc);
  // C_hat = -Bb M^-1 Bb^T and g_hat = Bb M^-1 F for the bubble load F.
  virtual void condenseBulle(double* Cchapeau, double* gchapeau, const double* F);
  // Condenses when the phase is 0 or equals `phase` (1 from calcul_a_loc, 2
  // from calcul_b_loc); the phase becomes `phase`.
  virtual void prepareCondensation(int phase);
  virtual void calculBlocPression(double* bloc);
  // The load rule becomes the plain rule of degree a + 1.
  virtual void setOrdreIntegration(int a);
  // A face traction from the free condition values of every component of
  // the face nodes (not called by the element loop).
  virtual void chargeSurfacique();
  int initialise(int dimension, int nbNoeuds, int nbParametres);

  bool estAdiabatique() const { return adiabatique; }

private:
  double gradient(int i, int k) const { return grad[static_cast<std::size_t>(i * d + k)]; }
  // Adds the divergence block into A (nd x nd).
  void ajouteBlocDivergence(double* A) const;
  // The shear and divergence blocks together into A (nd x nd), and the
  // coupling block transposed (nd x n), as calcul_a_loc places them.
  void blocsDeplacement(double* A) const;
  void couplageTranspose(double* Bt) const;
  // The body force at the load points, once per element.
  void evalueForce();

  int d = 0, n = 0;
  int nbParametres_ = 0;
  std::string processus;
  bool adiabatique = false;
  Simplex* element = nullptr;
  TabCL* conditions = nullptr;
  bool surFace = false;
  double mesure = 0.0;
  SimplexChamp* champForce = nullptr;
  bool forceEvaluee = false;
  int phase = 0;
  std::unique_ptr<nuv::IntegSimplex> regleVolume, regleFace, regleCharge;
  int nv = 0, ns = 0;
  std::vector<double> phiVolume, phiFace, phiCharge;  // N_i at the rules' points, [i * points + q]
  std::vector<double> gradReference, grad;            // grad: the element's, constant, [i * d + k]
  std::vector<double> mu, kappa, lambda, kappaA;      // at the volume points
  std::vector<double> force;                          // [q * d + k] at the load points
  std::vector<double> Cchapeau, gchapeau;
  std::vector<double> blocDeplacement, blocCouplageTranspose, blocPression;
};

void enregistreElasticiteMixte();
