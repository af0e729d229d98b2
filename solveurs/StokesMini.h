#pragma once

// Stokes on triangles and tetrahedra with the mini element: P1 velocity
// enriched by one bubble per element, P1 pressure. The d bubble unknowns are
// condensed inside the element, so the assembled system carries d velocity
// components and one pressure per node (block size d + 1, pressure last).
//
// The bubble is piecewise linear (1 at the centroid, 0 on the boundary,
// n * lambda_m on the sub-simplex opposite node m). Its stiffness is that of
// a viscosity mu / F_ref, F_ref = (1 / |reference simplex|)^2 (4 in 2D, 36 in
// 3D): the weighting is part of the method, not a unit slip.
//
// Parameter fields by position: 0 the viscosity (scalar), 1 the body force
// (d components, optional). Further fields belong to derived solvers.
//
// Element blocks handed to ajoute_bloc_a_loc are dense and row-major, rows
// (test node, component) and columns (unknown node, component):
// A11 (n d) x (n d), A12 (n d) x n, A22 n x n.

#include "solveurs/SolveurMultiChamp.h"

#include <memory>
#include <string>
#include <vector>

class SimplexChamp;
namespace nuv {
class IntegSimplex;
}

class StokesMini : public SolveurMultiChamp {
public:
  static const std::string nomType;

  // Prototype: registers "StokesMini" and prints the name when verbose.
  explicit StokesMini(Exemplaire e);
  // For the derived solvers: hands their name on, prints nothing.
  StokesMini(Exemplaire e, const std::string& nom);
  // Unsized: dimension and tables wait for lireParametres.
  StokesMini();
  explicit StokesMini(ManagerDeFichier* bloc);
  StokesMini(int dimension, int nbSommets, int nbParametres);
  ~StokesMini() override;

  // Reads "NbChampParametre" (required), then sizes everything.
  int lireParametres(int dimension, int nbSommets, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  // An imposed pressure p on a boundary face acts as the traction -p n (n
  // outward), weighted by the face shape functions, on the free velocity
  // components.
  int calcul_b_loc_neumann() override;
  const std::string& donneNom() const override;
  SolveurLocal* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurLocal* Clone() override;

  // The element terms, in the order the derived solvers override them.
  virtual void calculA11(double* A11);
  virtual void calculA12(double* A12);
  // Condensed pressure block A22 (n x n) and load L (n) for a bubble load B
  // (d values).
  virtual void condensationBulle(double* A22, double* L, const double* B);
  // The condensed block alone with the coupling (|K|/n) grad N_i, into the
  // member A22; kept for the derived solvers, not used by the element loop.
  virtual void condensationBulleMatrice();
  // Tag 1 from calcul_a_loc, 2 from calcul_b_loc: the condensation is made
  // once per element, whichever comes first.
  virtual void calculBulle(int tag);
  virtual void calculViscositeBulle();
  // Right-hand-side rule of degree g + 1 and its shape values.
  virtual void initialiseQuadratureSecondMembre(int g);
  // A traction t given by each face node's free condition values (all d + 1
  // components), on a boundary entry after set_parametres.
  virtual void calcul_b_loc_traction();

  void initialise(int dimension, int nbSommets, int nbParametres);

  // What the element tests read.
  double donneViscositeBulle() const { return viscositeBulle; }
  double donneFacteurReference() const { return facteurReference; }
  const double* donneA22() const { return A22.data(); }
  const double* donneL() const { return L.data(); }
  int donneDimension() const { return d; }

protected:
  // Node i, component k of the element gradients at point q of R1.
  double& gradient(int i, int k, int q) { return G[(static_cast<std::size_t>(i) * d + k) * nbPointsR1 + q]; }
  double gradient(int i, int k, int q) const { return G[(static_cast<std::size_t>(i) * d + k) * nbPointsR1 + q]; }
  // "(x, y) (x, y) ...": the current element in messages.
  std::string decritElement() const;
  // The count of the key "NbChampParametre" of the block; its absence ends
  // the run on every process.
  int lireNbChampParametre(ManagerDeFichier* bloc);
  // The value set at barycentric weights `lambda`, at least nb values, into
  // `sortie` (sized here).
  static void evalueEnPoint(const SimplexChamp* valeurs, const double* lambda, int nb, std::vector<double>& sortie);
  // The same at node i of the element (a P0 set: its value).
  void evalueAuNoeud(const SimplexChamp* valeurs, int i, int nb, std::vector<double>& sortie);
  // Ends the job when a viscosity value of the element is not finite.
  void verifieViscosite() const;
  // Force f (d values) at every point of R2 into forcePoints, unless they
  // are there already for this element.
  void evalueForce(SimplexChamp* force);

  int d = 0;
  int n = 0;
  int nbParametres = 0;
  Simplex* element = nullptr;
  TabCL* conditions = nullptr;
  double mesure = 0.0;
  SimplexChamp* force = nullptr;
  SimplexChamp* forceBulle = nullptr;
  SimplexChamp* forceEvaluee = nullptr;  // whose values forcePoints holds, for this element
  double viscositeBulle = 0.0;
  double viscositeSupplementaire = 0.0;  // mu0, set by the phase solver
  double facteurReference = 1.0;
  int tagCondensation = 0;
  bool viscositeBulleFaite = false;

  std::unique_ptr<nuv::IntegSimplex> R1, Rf, R2;
  int nbPointsR1 = 0, nbPointsRf = 0, nbPointsR2 = 0;
  std::vector<double> N1;    // [i * nbPointsR1 + q]
  std::vector<double> Gref;  // [(i * d + k) * nbPointsR1 + q]
  std::vector<double> G;     // same layout, the current element
  std::vector<double> Nf;    // [i * nbPointsRf + q], i < n - 1
  std::vector<double> N2;    // [i * nbPointsR2 + q]
  std::vector<double> viscosites;   // mu at the points of R1
  std::vector<double> forcePoints;  // f at the points of R2, d per point
  std::vector<double> A22, L;
  std::vector<double> travail;
  std::vector<double> poidsR1;      // weights of R1
  std::vector<double> produitsR1;   // calculA11's work, one per point of R1
  std::vector<double> poidsViscositesR1;  // calculA11's weights times viscosities and measure at R1
  std::vector<double> blocElement;  // A11, then A12, of the current element
  std::vector<double> poidsNoeud;   // barycentric weights of one node
};

void enregistreStokesMini();
