#pragma once

// Base of the mixed local solvers on simplices: a velocity-like field of d
// components and a pressure-like field of p components at each of the d + 1
// corner nodes, plus one interior bubble of d components that is condensed
// inside the element and never reaches the global system.
//
// A deriving class fills the element blocks through the twelve builders;
// this base places the corner-node blocks into the element system, eliminates
// the bubble (b = invAbb (Bb - Ab1 u - Ab2 p)) and applies the factor of
// facteur_a_b_loc to the whole element system.
//
// Work arrays are row-major, rows and columns numbered node-major (component
// k of node i is row i*d+k for the velocity, i*p+k for the pressure): exactly
// the field-pair blocks and field vectors of SolveurMultiChamp.

#include "solveurs/SolveurMultiChamp.h"

#include <cstddef>
#include <memory>

// Where a work array stands: absent (the solver does not use it), requested
// (alloue_a_b_loc will allocate it) or allocated.
enum class EtatBloc { absent, demande, alloue };

// One work array of the mixed solver and its state. Only an allocated array
// "exists" for the element computations.
class BlocTravail {
public:
  EtatBloc etat() const { return etat_; }
  bool existe() const { return etat_ == EtatBloc::alloue; }
  // Null unless allocated.
  double* donnees() { return valeurs_.get(); }
  const double* donnees() const { return valeurs_.get(); }
  std::size_t taille() const { return taille_; }

  // An allocated array stays as it is.
  void demande()
  {
    if (etat_ == EtatBloc::absent) etat_ = EtatBloc::demande;
  }
  // Replaces the values by n zeros.
  void alloue(std::size_t n);
  void libere();
  void metAZero();

private:
  EtatBloc etat_ = EtatBloc::absent;
  std::unique_ptr<double[]> valeurs_;
  std::size_t taille_ = 0;
};

class Solveur2ChampsMixte : public SolveurMultiChamp {
public:
  // Hands the derived class's name on to the registry.
  Solveur2ChampsMixte(Exemplaire e, const std::string& nom) : SolveurMultiChamp(e, nom) {}
  // For the deriving classes built from their keyword block (CloneMDF); the
  // state is that of the default constructor.
  explicit Solveur2ChampsMixte(ManagerDeFichier* bloc) : SolveurMultiChamp(bloc) {}
  Solveur2ChampsMixte() = default;
  Solveur2ChampsMixte(int d, int p, int symetrique);
  ~Solveur2ChampsMixte() override = default;

  // Sets the sizes and the field layout (velocity d, pressure p, node counts
  // d + 1) and forgets every array and request. `drapeaux` holds the three
  // symmetries s1, s2, s3 (see below); null means all three on.
  void initialise(int d, int p, int symetrique, const int* drapeaux);

  // Requests; the argument is not used (callers pass 1).
  void utiliseA11(int) { A11.demande(); }
  void utiliseA12(int) { A12.demande(); }
  void utiliseA22(int) { A22.demande(); }
  void utiliseB1(int) { B1.demande(); }
  void utiliseB2(int) { B2.demande(); }
  void utiliseAb1(int) { Ab1.demande(); }
  void utiliseAb2(int) { Ab2.demande(); }
  void utiliseAbb(int)
  {
    Abb.demande();
    invAbb.demande();
  }
  void utiliseBb(int)
  {
    Bb.demande();
    W1.demande();
    W2.demande();
  }

  // out = x * A v, A of m rows and n columns (out is overwritten; x = 1.0
  // exactly multiplies nothing).
  static void produitAx(double x, int m, int n, const double* A, const double* v, double* out);
  // C = x * op(A) B. A is a x b; op(A) is A (M = a, K = b) or, with
  // transposeA, its transpose (M = b, K = a), read in place. B is K rows of
  // stride c; C has c columns, or nAlt with colonnesAlt (B's stride stays c).
  static void produitAB(double x, int a, int b, int nAlt, int c, const double* A, const double* B, double* C,
                        int transposeA, int colonnesAlt);

  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  // Element matrix: the corner blocks, then the condensation terms. A11, A12,
  // A21 and A22 hold the last correction terms afterwards, not the blocks.
  void calcul_a_loc() override;
  // Element right-hand side with the condensation terms, then the factor of
  // facteur_a_b_loc on the whole element system (a_loc included: the element
  // loop computes the matrix first).
  void calcul_b_loc() override;
  int calcul_b_loc_neumann() override;
  // Allocates a_loc, b_loc and every requested array; Q1 and Q2 follow from
  // the blocks they are built from.
  void alloue_a_b_loc() override;
  // Zeroes the element system and every allocated array; the condensation
  // flag is the deriving class's to clear.
  void initialise_a_b_loc() override;

  // Block builders: each writes into its own array (an absent one is left
  // alone) from the element data the deriving class's set_parametres stored.
  virtual void calcul_A11() = 0;
  virtual void calcul_A12() = 0;
  virtual void calcul_A21();
  virtual void calcul_A22() = 0;
  virtual void calcul_A1b();
  virtual void calcul_Ab1() = 0;
  virtual void calcul_Abb() = 0;
  virtual void calcul_Ab2() = 0;
  virtual void calcul_A2b();
  virtual void calcul_B1() = 0;
  virtual void calcul_B2() = 0;
  virtual void calcul_Bb() = 0;
  // Factor applied to the whole element system.
  virtual double facteur_a_b_loc();

  // Abb and its inverse, the bubble coupling blocks, Q1 and Q2 for the
  // current element; sets the condensation flag.
  void prepareCondensation();

  int donneDimension() const { return dimension; }
  int donneNbComposantesPression() const { return composantesPression; }
  bool estCondensationPrete() const { return condensationPrete != 0; }

protected:
  // Velocity and pressure unknowns of the element (NV, NP).
  int nbInconnuesVitesse() const { return nbLignes * dimension; }
  int nbInconnuesPression() const { return nbLignes * composantesPression; }

  // invAbb from Abb; a singular or non-finite Abb ends the run.
  void inverseAbb();
  // Q1 = A1b invAbb, or Ab1^T invAbb under s1; otherwise absent.
  void produitA1bInvAbb();
  // Q2 = A2b invAbb, or Ab2^T invAbb under s3; otherwise absent.
  void produitA2bInvAbb();

  int dimension = 0;            // d
  int composantesPression = 0;  // p

  // Storage order of the arrays; sizes with NV = (d+1) d, NP = (d+1) p.
  BlocTravail A11;     // NV x NV
  BlocTravail A12;     // NV x NP
  BlocTravail A21;     // NP x NV
  BlocTravail A22;     // NP x NP
  BlocTravail B1;      // NV
  BlocTravail B2;      // NP
  BlocTravail A1b;     // NV x d
  BlocTravail Ab1;     // d x NV
  BlocTravail Abb;     // d x d
  BlocTravail Ab2;     // d x NP
  BlocTravail A2b;     // NP x d
  BlocTravail Bb;      // d

  // Set once the bubble data are computed for the current element.
  int condensationPrete = 0;
  // s1: A1b is Ab1^T when A1b is absent, and the condensed velocity-pressure
  // term is also added transposed.
  int symetrieVitesseBulle = 1;
  // s2: A21 is A12^T.
  int symetrieVitessePression = 1;
  // s3: A2b is Ab2^T when A2b is absent.
  int symetriePressionBulle = 1;

  BlocTravail W1;      // NV, condensed velocity right-hand side
  BlocTravail W2;      // NP, condensed pressure right-hand side
  BlocTravail invAbb;  // d x d
  BlocTravail Q1;      // NV x d
  BlocTravail Q2;      // NP x d

private:
  // The values of an array the computation cannot do without; an array that
  // was never requested or allocated ends the run, naming it.
  double* requis(BlocTravail& b, const char* nom);
};
