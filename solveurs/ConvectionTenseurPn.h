#pragma once

// Element-wise transport of a symmetric second-order tensor stored per
// element (P0), with the scheme of ConvectionPn (upwind face fluxes, a
// discontinuous Galerkin scheme of order n in time), coupled through the
// velocity gradient G (parameter 5, d x d, row-major):
//
//   dA/dt + v.grad A + c_K [e (G A + A G^T) - f (G^T A + A G)] = 0,
//   e = (xi3 - xi4)/2, f = (xi3 + xi4)/2,
//
// xi3 and xi4 the first values of parameters 3 and 4. With xi3 = xi4 = 1 the
// bracket is -(G^T A + A G); with xi3 = 1 and xi4 the shape factor it is the
// rotation and stretching of Jeffery's equation when G is the transposed
// velocity gradient.
//
// The tensor is carried as its b = d(d+1)/2 upper-triangle components (xx, xy,
// yy in 2D; xx, xy, xz, yy, yz, zz in 3D), d = 2 or 3 only. Unknowns:
// (n + 1) b per element, time-major (entry i b + k is coefficient i of
// component k). K is the b x b matrix of the coupling map on the stored
// components; block 0 gets c_K B[i][j] K in its time sub-block (i, j).
//
// Parameter fields: 0 velocity, 1 start values (b components), 2 time step
// (read at every element), 3 xi3, 4 xi4, 5 G; with more than 7 fields, 6 a
// shear-rate cap (G is scaled down to the cap where
// sqrt(sum (G_ij + G_ji)^2 / 2) exceeds it; 0: no cap); with more than 8, 7
// c_K (default 1; 0 switches the coupling off).
//
// OrientationPn: lambda (D A/Dt + K A) + (1 + lambda s) A = I/d, s =
// 2 sum G_ij X_ij, X the tensor of parameter 8, lambda parameter 7; with ten
// fields the closure tensor P9 (parameter 9) replaces s:
// lambda (D A/Dt + K A) + A = I/d - lambda P9. The isotropic tensor is stored
// as 0.5 in 2D and 0.3333 (not 1/3) in 3D on the diagonal.
// MaxwellPn: lambda (D tau/Dt + K tau) + c tau = eta (G + G^T), lambda, eta
// and c (default 1, given with ten fields) parameters 7, 8 and 9.
// Both read the base with seven fields: no cap, c_K = 1.

#include "solveurs/SchemaPn.h"
#include "solveurs/SolveurLocal.h"

#include <string>
#include <vector>

class ConvectionTenseurPn : public SolveurLocal {
public:
  static const std::string nomType;

  explicit ConvectionTenseurPn(Exemplaire e);
  explicit ConvectionTenseurPn(ManagerDeFichier* bloc) : SolveurLocal(bloc) {}
  // Unsized; method code 4, preconditioner 1, unknowns on elements.
  ConvectionTenseurPn();
  ConvectionTenseurPn(int ordre, int dimension, int nbFaces);

  void affiche(std::ostream& flux) override;
  void lire(std::istream& flux) override;
  // "Ordre" (default 0); a space dimension other than 2 or 3 ends the run
  // ("Erreur :", status 1).
  int lireParametres(int dimension, int nbSommets, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  // b_loc[k] = start value of component k.
  void calcul_b_loc() override;
  int donneNbComposantes() override { return b; }
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* bl) override { return new ConvectionTenseurPn(bl); }
  SolveurLocal* Clone() override { return new ConvectionTenseurPn(); }

  // Sizes the system for order n, dimension d (2 or 3) and nf faces, and
  // declares ten parameter fields.
  virtual void initialise(int ordre, int dimension, int nbFaces);
  virtual void ajouteBlocElement();
  virtual void ajouteBlocsVoisins();
  int tailleBloc() const { return schema.tailleBloc(); }

  const TransportPn& transport() const { return schema; }
  // Coupling matrix of the current element (b x b, row-major), its
  // coefficient and the shear rate after the cap.
  const std::vector<double>& couplage() const { return K; }
  double donneCoefficientCouplage() const { return cK; }
  double donneTauxCisaillement() const { return gammaPoint; }

protected:
  ConvectionTenseurPn(Exemplaire e, const std::string& nom) : SolveurLocal(e, nom) {}
  int nbChampsMinimum() const { return 6; }
  void verifieDimension(int dimension) const;
  // Stored component of full entry (p, q).
  int symetrique(int p, int q) const;

  int d = 0;
  int b = 0;
  TransportPn schema;
  SimplexChamp* depart = nullptr;
  std::vector<double> G;   // the element's velocity gradient, d x d (capped)
  std::vector<double> Gt;  // its transpose
  std::vector<double> K;  // b x b
  double xi3 = 0.0, xi4 = 0.0, cK = 1.0, plafond = 0.0, gammaPoint = 0.0;
};

class OrientationPn : public ConvectionTenseurPn {
public:
  static const std::string nomType;

  explicit OrientationPn(Exemplaire e);
  explicit OrientationPn(ManagerDeFichier* bloc) : ConvectionTenseurPn(bloc) {}
  OrientationPn() = default;

  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* bl) override { return new OrientationPn(bl); }
  SolveurLocal* Clone() override { return new OrientationPn(); }
  void initialise(int ordre, int dimension, int nbFaces) override;

  double donneS() const { return s; }

protected:
  double lambda = 0.0;
  double s = 0.0;
  int nbParametres = 0;
  SimplexChamp* fermeture = nullptr;  // P9, with ten fields only
  std::vector<double> isotrope;       // I/d, b values
};

class MaxwellPn : public ConvectionTenseurPn {
public:
  static const std::string nomType;

  explicit MaxwellPn(Exemplaire e);
  explicit MaxwellPn(ManagerDeFichier* bl) : ConvectionTenseurPn(bl) {}
  MaxwellPn() = default;

  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* bl) override { return new MaxwellPn(bl); }
  SolveurLocal* Clone() override { return new MaxwellPn(); }
  void initialise(int ordre, int dimension, int nbFaces) override;

protected:
  double lambda = 0.0;
  double coefficient = 1.0;
  std::vector<double> terme;  // eta (G + G^T), stored components
};

void enregistreConvectionTenseurPn();
void enregistreOrientationPn();
void enregistreMaxwellPn();
