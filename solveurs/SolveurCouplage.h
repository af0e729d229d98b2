#pragma once

// Coupling solvers of the multiphase composite (MultiPhasique): each couples
// sub-model 0 and sub-model 1, both of d + 1 unknowns per node (velocity,
// then pressure), through block matrices laid out like its own a_loc (d + 1
// unknowns per node, n x n nodes) and handed over in the block list of
// SolveurLocal; its own a_loc and b_loc stay zero.
//
// SolveurCouplage: the friction c0 integral (u0 - u1).(v0 - v1), c0 the
//   first value of parameter field 0: +c0 M on the pairs (0, 0) and (1, 1),
//   -c0 M on (0, 1) and (1, 0), M the P1 vector mass matrix of the element
//   (degree-2 rule; components do not mix, pressure rows and columns 0). No
//   right-hand side.
// SolveurCouplage_LiquideSolide: the friction between the liquid velocity
//   u0 and the solid velocity v_s = (a1 - A)/tau + (B . grad) A, a1 the
//   solid unknowns: c0 (u0 - v_s) in the liquid's velocity rows and
//   -c0 (u0 - v_s) in the solid's. Fields 0 c0, 1 tau (first value, not 0),
//   2 A, 3 B (P1 vectors of d components), and with a fifth field P the
//   P-weighted pressure mass (one-point rule) on the pressure-pressure
//   entries of pair (0, 1). Pairs (0,0), (1,1), (0,1), (1,0): c0 M,
//   (c0/tau) M, -(c0/tau) M [+ the pressure mass], -c0 M; right-hand sides
//   -/+ c0 M (A/tau - D), D = (B . grad) A at the nodes.
//
// "NbChampParametre" is required: at least 1 for SolveurCouplage, 4 for
// the liquid-solid coupling. A boundary face or a flat element gives zero
// blocks.

#include "solveurs/SolveurMultiChamp.h"

#include <memory>
#include <string>
#include <vector>

namespace nuv {
class IntegSimplex;
}

class SolveurCouplage : public SolveurMultiChamp {
public:
  static const std::string nomType;
  explicit SolveurCouplage(Exemplaire e);
  // The prototype constructor of a derived class: registers its name only.
  SolveurCouplage(Exemplaire e, const std::string& nom);
  explicit SolveurCouplage(ManagerDeFichier* bloc);
  SolveurCouplage();
  ~SolveurCouplage() override;

  int lireParametres(int dimension, int nbSommets, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override {}
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new SolveurCouplage(b); }
  SolveurLocal* Clone() override { return new SolveurCouplage(); }

  // The (n d) x (n d) matrix c0 |K| M times `signe`: row i d + k, column
  // j d + k.
  virtual void calculMasse(double* valeurs, int signe);
  // The mass rule becomes the plain rule of degree k + 1.
  virtual void setDegreMasse(int k);

  // Element system, block list and rules for d, n vertices and nbParametres
  // fields.
  void initialise(int dimension, int nbSommets, int nbParametres);

protected:
  // Geometry, c0 and the shape gradients of the element; false for a
  // boundary face or a flat element, whose blocks stay zero.
  bool prepareElement(Simplex* element, int nbChamps, SimplexChamp** valeurs, int minimum);
  // sum_g w_g N_i N_j at i n + j over the mass rule.
  double masse(int i, int j) const { return masseP1[static_cast<std::size_t>(i * n + j)]; }
  // Sizes `nbMatrices` block matrices of a_loc's size and the pair list.
  void dimensionneBlocs(int nbMatrices, const std::vector<int>& pairesBlocs, const std::vector<int>& matriceDePaire);

  int n = 0;
  int d = 0;
  int minimumChamps = 1;
  Simplex* element = nullptr;
  double mesure = 0.0;
  TabCL* conditions = nullptr;
  double c0 = 0.0;
  bool actif = false;
  std::unique_ptr<nuv::IntegSimplex> regleMasse, reglePoint;
  int nG = 0;
  std::vector<double> wMasse, phiMasse;  // phi[i nG + g]
  std::vector<double> masseP1;           // n x n
  std::vector<double> gradReference, grad;  // one point: [i d + k]
  std::vector<std::vector<double>> matrices;
  std::vector<double*> pointeursMatrices;
  std::vector<int> paires;
  std::vector<double> travail;
};

class SolveurCouplage_LiquideSolide : public SolveurCouplage {
public:
  static const std::string nomType;
  explicit SolveurCouplage_LiquideSolide(Exemplaire e);
  explicit SolveurCouplage_LiquideSolide(ManagerDeFichier* bloc);
  SolveurCouplage_LiquideSolide();
  ~SolveurCouplage_LiquideSolide() override;

  int lireParametres(int dimension, int nbSommets, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new SolveurCouplage_LiquideSolide(b); }
  SolveurLocal* Clone() override { return new SolveurCouplage_LiquideSolide(); }

  // c0 |K| M / x (velocity rows, n d x n d).
  using SolveurCouplage::calculMasse;
  virtual void calculMasse(double* valeurs, double x);
  // |K| P(centroid) N_i N_j at the centroid (n x n).
  virtual void calculMassePression(double* valeurs, double x);
  // x |K| c0 integral N_i (A_k / tau - D_k) at i d + k.
  virtual void calculSecondMembre(double* valeurs, double x);
  // (|K| c0 / x) N_i(c) (B(c) . grad N_j) at (i d + a, j d + a).
  virtual void calculConvection(double* valeurs, double x);

  double donneTau() const { return tau; }

private:
  double tau = 1.0;
  bool avecPression = false;
  double pressionCentre = 0.0;
  std::vector<double> A, B, D;  // at the mass rule's points, [g d + k]
  std::vector<double> bCentre;
  std::vector<std::vector<double>> secondsMembres;
  std::vector<double*> pointeursSecondsMembres;
  std::vector<double> travailPression;
  // Vertex values of A, B, D = (grad A) B, P, and one right-hand side.
  std::vector<double> An, Bn, Dn, Pn, secondMembre;
};

void enregistreSolveurCouplage();
void enregistreSolveurCouplage_LiquideSolide();
