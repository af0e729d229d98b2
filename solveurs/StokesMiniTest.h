#pragma once

// Stokes on triangles and tetrahedra with the mini element written on the
// mixed two-field base: P1 velocity (d components), P1 pressure and one
// vector bubble per element, condensed by Solveur2ChampsMixte. This class
// builds the blocks (A11, A12, A22, Abb, Ab2, B1, B2, Bb) with one-point
// element integrals; the bubble family (StokesMiniTestBulle.h) reuses the
// element geometry, the velocity blocks and the face terms.
//
// The bubble is piecewise linear (1 at the centroid, 0 on the boundary,
// n * lambda_k on the sub-simplex opposite node k). Its stiffness carries
// Kref2, the squared measure of the reference simplex (1/4 for triangles,
// 1/36 for tetrahedra): the weighting is part of the method.
//
// Parameter fields by position: 0 the viscosity, 1 the body force (d
// components, optional), 2 the bubble viscosity when "LaViscositeBulle" is 1
// (otherwise the viscosity itself). Block numbering: velocity (node i,
// component k) is i * d + k, pressure of node i is i, bubble component j is j.

#include "maillage/IntegSimplex.h"
#include "solveurs/Solveur2ChampsMixte.h"

#include <memory>
#include <string>
#include <vector>

class SimplexChamp;

class StokesMiniTest : public Solveur2ChampsMixte {
public:
  static const std::string nomType;

  // Prototype: registers "StokesMiniTest" and prints the name when verbose.
  explicit StokesMiniTest(Exemplaire e);
  // For the derived solvers: hands their name on, prints nothing.
  StokesMiniTest(Exemplaire e, const std::string& nom);
  StokesMiniTest() = default;
  explicit StokesMiniTest(ManagerDeFichier* bloc) : Solveur2ChampsMixte(bloc) {}
  // d, n nodes, m parameter fields, "LeDegreSecondMembre" g.
  StokesMiniTest(int d, int n, int m, int g);
  ~StokesMiniTest() override;

  // "NbChampParametre" (required), "LeDegreSecondMembre" (1: a load rule of
  // degree 2), "LaViscositeBulle" (0), then initialise.
  int lireParametres(int d, int n, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  // Prepare the element on first use, then the base's assembly.
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  // An imposed pressure p acts as the traction -p n (n outward) on the free
  // velocity components; nodes with a local basis take the normal in it.
  int calcul_b_loc_neumann() override;
  const std::string& donneNom() const override;
  void initialise_a_b_loc() override;
  SolveurLocal* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurLocal* Clone() override;

  void calcul_A11() override;
  void calcul_A12() override;
  void calcul_A22() override;
  void calcul_Ab1() override;
  void calcul_Abb() override;
  void calcul_Ab2() override;
  void calcul_B1() override;
  void calcul_B2() override;
  void calcul_Bb() override;

  // Measure, gradients and viscosities of the current element.
  virtual void calculGeometrieElement();
  // cb = Kref2 x (mean bubble viscosity over the element rule).
  virtual void calculViscositeBulle();
  // The load rule: degree g + 1 here.
  virtual void initialiseQuadratureSecondMembre(int g);
  // A surface traction from the free condition values of the face nodes,
  // on a boundary entry after set_parametres; not called by the element loop.
  virtual void calcul_b_loc_traction();

  void initialise(int d, int n, int m, int g);

  // What the element tests read.
  double donneKref2() const { return Kref2; }
  double donneViscositeBulle() const { return cb; }
  double donneMesure() const { return mesure; }

protected:
  // The system's layout and the marked blocks, allocated: Solveur2ChampsMixte
  // with (d, 1), block size d + 1, n x n nodes.
  void initialiseSysteme(int d, int n, int m);
  // A11, A12, A22, Abb, Ab2, and the loads when there is a force field.
  virtual void marqueBlocs(int m);
  // Reads "NbChampParametre" and "LaViscositeBulle", checks the count
  // against nbChampsLus; each class reads "LeDegreSecondMembre" itself.
  int lireChampsEtViscositeBulle(ManagerDeFichier* bloc);
  // Fields read at set_parametres: the viscosity at least.
  virtual int nbChampsLus() const { return 1; }
  // A quadrature rule; none for these arguments stops every process.
  nuv::IntegSimplex* creeRegle(int dimension, int degre, int genre) const;
  // Rules, shape tables and Kref2 common to the family.
  void initialiseRegles(int d, int n, int m);
  // Values of `champ` (nb components) at `nbPoints` barycentric points of
  // `regle` (all groups of a sub-simplex rule) into `sortie`.
  void evalue(const SimplexChamp& champ, const nuv::IntegSimplex& regle, int nbPoints, int nb,
                     double* sortie);
  // Node i, component k of the element gradients (one-point rule).
  double gradient(int i, int k) const { return gradients[static_cast<std::size_t>(i) * d + k]; }
  // Bb from a load of d components (the force field here; the Navier-Stokes
  // variants hand their own bubble load).
  void integreChargeBulle(const SimplexChamp& charge);
  // Ends the job when a value the blocks use is not finite.
  void verifieFini(const double* valeurs, int nb, const char* quoi) const;
  // The same for a viscosity: a negative one (which feeds energy into the
  // flow) is refused too.
  void verifieViscosites(const double* valeurs, int nb, const char* quoi) const;
  // The field at `position`, present with at least `composantes` components.
  SimplexChamp* champ(SimplexChamp** valeurs, int position, int composantes, const char* quoi) const;
  // The first `nb` components of `c` at vertex i of the element.
  void valeurSommet(const SimplexChamp& c, int i, int nb, double* sortie);
  // Sum over the load-rule points of w_q c_q N_i N_j (c null: 1).
  double integraleProduit(int i, int j, const double* c) const;
  // Sum over the load-rule points of w_q c_q N_i.
  double integraleBase(int i, const double* c) const;
  // B1[(i, j)] += facteur |K| sum_q w_q sum_k T_jk(x_q) dN_i/dx_k, T given
  // d x d (row-major) at each point of `regle`: the load -(T, grad v) or
  // +(T, grad v) of a stress.
  void ajouteChargeTenseurB1(const nuv::IntegSimplex& regle, const double* tenseur, double facteur);
  // A11[(i,k),(j,l)] += coefficient |K| eta dN_i/dx_k dN_j/dx_l, eta the
  // viscosity over the element rule: coefficient (div u)(div v).
  void ajouteDivergenceA11(double coefficient);
  // The bubble viscosity field: position 2 when asked for and given.
  int positionViscositeBulle() const { return viscositeBulleChamp == 1 && nbParametres > 2 ? 2 : 0; }

  int d = 0;
  int n = 0;
  int nbParametres = 0;
  int degre = 1;
  Simplex* element = nullptr;
  double mesure = 0.0;  // |K|
  TabCL* conditions = nullptr;
  int viscositeBulleChamp = 0;  // "LaViscositeBulle"
  double cb = 0.0;
  std::vector<double> viscosites;       // eta at the element-rule points
  std::vector<double> viscositesBulle;  // eta_b at the element-rule points
  SimplexChamp* viscosite = nullptr;
  SimplexChamp* viscositeBulle = nullptr;
  SimplexChamp* force = nullptr;
  double Kref2 = 0.0;
  std::unique_ptr<nuv::IntegSimplex> regleSecondMembre, regleElement, regleFace;
  std::vector<double> phiElement;     // [i * points + q]
  std::vector<double> phiSecondMembre;
  std::vector<double> gradientsReference;  // [(i * d + k) * points + q]
  std::vector<double> gradients;
  std::vector<double> phiFace;  // [i * points + q], i < n - 1
  std::vector<double> forcePoints;  // f at the load-rule points, d per point
  std::vector<double> travail;  // one point's field values
  bool elementPrepare = false;
};

void enregistreStokesMiniTest();
