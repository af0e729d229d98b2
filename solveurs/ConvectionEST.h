#pragma once

// Stabilised P1 elements for one scalar c on triangles or tetrahedra:
// ConvectionEST, the steady advection u.grad c = s, and
// ConvectionDiffusionEST, which adds the isotropic diffusion -div(k grad c).
// Neither has a time term or a boundary term: on the boundary the natural
// (no-flux) condition holds wherever no value is imposed.
//
// Test functions ("Methode.Type", compared exactly): "SUPG_TC" weights the
// Galerkin test function by 1 + e upwind and 1 - e downwind (e = 1 - G, G
// from "Methode.Galerkin"); "SUPG" adds u.grad(phi_i) / (U Gamma); "RFB"
// keeps Galerkin and adds the streamline terms with tau = h / (2U); any other
// name is plain Galerkin. "Multiscale" defines no test function and is
// refused.
//
// Parameter fields, in the element loop's order: 0 the velocity u (d
// components), 1 the source s (ConvectionEST: only when a second field is
// given), 2 the diffusivity k (ConvectionDiffusionEST, which needs all three).
// The element matrix is n x n, row i the test function of vertex i, column j
// the unknown at vertex j; it is not symmetric.

#include "maillage/IntegSimplex.h"
#include "solveurs/SolveurMultiChamp.h"

#include <memory>
#include <string>
#include <vector>

class ConvectionEST : public SolveurMultiChamp {
public:
  static const std::string nomType;

  // Prototype: registers under "ConvectionEST", prints the name when verbose.
  explicit ConvectionEST(Exemplaire e);
  explicit ConvectionEST(ManagerDeFichier* bloc) : SolveurMultiChamp(bloc) {}
  ConvectionEST() = default;
  // Set up for dimension d, n vertices and that many parameter fields,
  // without reading keys (Galerkin, G = 1).
  ConvectionEST(int dimension, int nbSommets, int nbParametres);
  ~ConvectionEST() override;

  // "NbChampParametre" (required, at least 1), "Methode.Galerkin" and
  // "Methode.Type", then the set-up.
  int lireParametres(int dimension, int nbSommets, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  // No boundary term: the system is left as it is.
  int calcul_b_loc_neumann() override { return 0; }
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new ConvectionEST(b); }
  SolveurLocal* Clone() override { return new ConvectionEST(); }

  // Sizes the element system and builds the rules and reference tables.
  virtual void initialise(int dimension, int nbSommets, int nbParametres);
  // The right-hand-side rule R_B of degree `degre` + 1 and the basis values
  // at its points.
  virtual void set_degre_second_membre(int degre);

  const std::string& donneMethode() const { return methodeTest; }
  double donneGalerkin() const { return galerkin; }
  // Streamline parameter of the current element.
  double donneTau() const { return tau; }
  // Test function of vertex i at point q of R_B on the current element.
  double donneFonctionTest(int i, int q) const { return W[i * npB + q]; }
  int donneNbPointsSecondMembre() const { return npB; }

protected:
  ConvectionEST(Exemplaire e, const std::string& nom) : SolveurMultiChamp(e, nom) {}
  // Reads the keys common to both classes, then runs initialise.
  int lireCommun(int dimension, int nbSommets, ManagerDeFichier* bloc, int minimum);
  // The element data for `nbChamps` fields (velocity, then source).
  void preparerElement(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions);
  void calcul_advection();
  void calcul_advection_RFB();
  void calcul_source();
  void calcul_source_RFB();
  // Value of a field's first `nb` components at barycentric point `lambda`.
  const double* evalue(SimplexChamp* champ, const double* lambda, int nb, const char* quoi);

  std::string methodeTest = "Galerkin";
  double galerkin = 1.0;
  int d = 0;
  int n = 0;
  std::unique_ptr<nuv::IntegSimplex> regleA;
  std::unique_ptr<nuv::IntegSimplex> regleB;
  int npA = 0;
  int npB = 0;
  std::vector<double> phiA, phiB;   // [i * np + m]
  std::vector<double> gradRef;      // [(i * d + k) * npA + m]
  // Current element.
  Simplex* simplex = nullptr;
  TabCL* conditions = nullptr;
  double mesure = 0.0;
  std::vector<double> grad;         // real gradients, layout of gradRef
  std::vector<double> vitesse;      // u at the points of R_B: [q * d + k]
  std::vector<double> source;       // s at the points of R_B
  bool avecSource = false;
  std::vector<double> W;            // [i * npB + q]
  double tau = 1.0;
  std::vector<double> A;            // n x n work block
  std::vector<double> b;            // n
  std::vector<double> tampon;       // one field value

private:
  double gradient(int i, int k) const { return grad[(i * d + k) * npA]; }
};

class ConvectionDiffusionEST : public ConvectionEST {
public:
  static const std::string nomType;

  explicit ConvectionDiffusionEST(Exemplaire e);
  explicit ConvectionDiffusionEST(ManagerDeFichier* bloc) : ConvectionEST(bloc) {}
  ConvectionDiffusionEST() = default;
  ConvectionDiffusionEST(int dimension, int nbSommets, int nbParametres);

  // As ConvectionEST, with at least three parameter fields.
  int lireParametres(int dimension, int nbSommets, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new ConvectionDiffusionEST(b); }
  SolveurLocal* Clone() override { return new ConvectionDiffusionEST(); }
  void initialise(int dimension, int nbSommets, int nbParametres) override;

  double donneDiffusivite() const { return kA.empty() ? 0.0 : kA[0]; }

protected:
  // D[i][j] = |K| sum_m w_m k(x_m) grad phi_i . grad phi_j over R_A.
  void calcul_diffusion();

  std::vector<double> kA;  // k at the points of R_A
  std::vector<double> D;   // n x n
};

void enregistreConvectionEST();
void enregistreConvectionDiffusionEST();
