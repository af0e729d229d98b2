#pragma once

// Element-wise transport of values stored one per element (P0) by a given
// velocity: upwind fluxes through the faces in space, a discontinuous
// Galerkin scheme of order n in time (see SchemaPn.h for the unknowns and the
// element system). For each element K of measure V and each test tau^i:
//
//   sum_j A[i][j] c_j + sum over inflow faces k of (F_k / V) sum_j B[i][j]
//   (c_j of the neighbour - c_j of K) = delta_i0 u_start,
//
// the non-conservative form of du/dt + v.grad u = 0. Order 0 is the implicit
// upwind Euler step. A boundary face has no neighbour: the element loop gives
// it a negative column and the assembler drops that block, so the outside
// value counts as 0.
//
// Parameter fields, in the element loop's order: 0 the velocity (d
// components, P0 or P1), 1 the value at the start of the step (P0), 2 the time
// step (first value). The solution field receives the n + 1 coefficients of
// each element. Turning them into the end-of-step value sum_j c_j dt^j is left
// to the data file; with order 0 the coefficient is that value.
//
// ConvectionDiffusionPn adds a two-point diffusion between face neighbours
// and a source; ConvectionVecteurPn transports c independent components with
// the same velocity.

#include "solveurs/SchemaPn.h"
#include "solveurs/SolveurLocal.h"

#include <string>
#include <vector>

class ConvectionPn : public SolveurLocal {
public:
  static const std::string nomType;

  // Prototype: registers under "ConvectionPn", prints the name when verbose.
  explicit ConvectionPn(Exemplaire e);
  explicit ConvectionPn(ManagerDeFichier* bloc) : SolveurLocal(bloc) {}
  // Unsized; method code 7, preconditioner 1, unknowns on elements.
  ConvectionPn();
  // Sized for order n and nf faces, without reading keys.
  ConvectionPn(int ordre, int nbFaces);

  // Dump of the element system: the face count, b_loc, a_loc, one group per
  // line; lire reads it back into this solver, whose sizes must match.
  void affiche(std::ostream& flux) override;
  void lire(std::istream& flux) override;
  // "Ordre" (default 0; negative or too large: "Erreur :", status 1), then
  // initialise(order, vertices).
  int lireParametres(int dimension, int nbSommets, ManagerDeFichier* bloc) override;
  // Measure, face fluxes of field 0, start value of field 1, time matrices
  // of the step of field 2 (rebuilt when the step changes); zeroes the system.
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new ConvectionPn(b); }
  SolveurLocal* Clone() override { return new ConvectionPn(); }

  // Sizes the element system: block size n + 1, one row node, nf + 1 column
  // nodes, not symmetric, unknowns on elements.
  virtual void initialise(int ordre, int nbFaces);
  // The two halves of the element matrix, which the variants extend.
  virtual void ajouteBlocElement();
  virtual void ajouteBlocsVoisins();

  const TransportPn& transport() const { return schema; }

protected:
  ConvectionPn(Exemplaire e, const std::string& nom) : SolveurLocal(e, nom) {}
  // Value sets every element reads.
  virtual int nbChampsMinimum() const { return 3; }

  TransportPn schema;
  SimplexChamp* depart = nullptr;  // field 1 of the current element
};

class ConvectionDiffusionPn : public ConvectionPn {
public:
  static const std::string nomType;

  explicit ConvectionDiffusionPn(Exemplaire e);
  explicit ConvectionDiffusionPn(ManagerDeFichier* bloc) : ConvectionPn(bloc) {}
  ConvectionDiffusionPn() = default;

  // The transport's keys, and six parameter fields: 3 the conductance h
  // (group 0 the element's, group k + 1 the neighbour's across face k; a
  // plain P0 field gives the element's own for both), 4 the diffusion
  // coefficient D, 5 the source s per unit time.
  int lireParametres(int dimension, int nbSommets, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  // b_loc[i] += s T[i].
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new ConvectionDiffusionPn(b); }
  SolveurLocal* Clone() override { return new ConvectionDiffusionPn(); }
  // Every face k, inflow or not, adds kappa_k B / V to block 0 and removes it
  // from block k + 1, kappa_k = D (nf / d) |n_k|^2 / (h_0 + h_{k+1}): with h
  // the element measure, D |n_k| over the two-point distance of the face.
  void ajouteBlocElement() override;
  void ajouteBlocsVoisins() override;

  double coefficientFace(int k) const { return kappa[static_cast<std::size_t>(k)]; }

protected:
  int nbChampsMinimum() const override { return 6; }

  double source = 0.0;
  std::vector<double> kappa;  // per face, over the current element
};

class ConvectionVecteurPn : public SolveurLocal {
public:
  static const std::string nomType;

  explicit ConvectionVecteurPn(Exemplaire e);
  explicit ConvectionVecteurPn(ManagerDeFichier* bloc) : SolveurLocal(bloc) {}
  // Unsized; method code 4, preconditioner 1, unknowns on elements.
  ConvectionVecteurPn();
  ConvectionVecteurPn(int ordre, int nbFaces, int composantes);

  void affiche(std::ostream& flux) override;
  void lire(std::istream& flux) override;
  // "Ordre" (default 0) and "Dimension", the component count c (default 1;
  // outside [1, composantesMaximum]: "Erreur :", status 1).
  int lireParametres(int dimension, int nbSommets, ManagerDeFichier* bloc) override;
  // As ConvectionPn; field 1 holds the c start values.
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  // b_loc[k] = start value of component k (coefficient 0).
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new ConvectionVecteurPn(b); }
  SolveurLocal* Clone() override { return new ConvectionVecteurPn(); }

  // Block size (n + 1) c, time-major: entry i c + k is coefficient i of
  // component k; components are never coupled.
  virtual void initialise(int ordre, int nbFaces, int composantes);
  virtual void ajouteBlocElement();
  virtual void ajouteBlocsVoisins();

  const TransportPn& transport() const { return schema; }
  static constexpr int composantesMaximum = 64;

protected:
  ConvectionVecteurPn(Exemplaire e, const std::string& nom) : SolveurLocal(e, nom) {}
  virtual int nbChampsMinimum() const { return 3; }

  TransportPn schema;
  SimplexChamp* depart = nullptr;
};

void enregistreConvectionPn();
void enregistreConvectionVecteurPn();
void enregistreConvectionDiffusionPn();
