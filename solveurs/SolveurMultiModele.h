#pragma once

// Base of the local solvers made of other local solvers: sub-solvers, each a
// complete local solver of its own registered class and block, and coupling
// solvers that compute the terms between them. The composite element system
// stacks the sub-solvers' unknowns at every node: node-major, and inside a
// node block sub-solver s owns the unknowns o[s] .. o[s+1]-1 (bs = o[N]).
//
// Source layouts of the add operations (nn nodes per element):
// - sub-solver pair block (s, t): for each node pair (i, j) a row-major
//   n[s] x n[t] block at (i*nn + j) * n[s]*n[t]; for s = t, the layout of
//   sub-solver s's own a_loc;
// - sub-solver vector of s: component k of node i at i*n[s] + k (its b_loc);
// - dense sub-block (rows r0..r1-1 of s, columns c0..c1-1 of t): row-major,
//   nn*(r1-r0) rows and nn*(c1-c0) columns, row i*(r1-r0)+k, column
//   j*(c1-c0)+l.
//
// A coupling solver hands its terms over through the block list of
// SolveurLocal (donneBlocMatrice, donneBlocSecondMembre, donneNbBlocs,
// donneIndicesBlocs), which it fills itself.

#include "solveurs/SolveurLocal.h"

#include <memory>
#include <string>
#include <vector>

class SolveurMultiModele : public SolveurLocal {
public:
  // Hands the derived class's name on to the registry.
  SolveurMultiModele(Exemplaire e, const std::string& nom);
  SolveurMultiModele();
  // Reads the counts and creates every sub-solver and coupling solver from
  // the blocks "SolveurLocal[b]", b = 0 .. N + C - 1, in block order.
  explicit SolveurMultiModele(ManagerDeFichier* donnees);
  // Given sub-solvers of `inconnues[s]` unknowns per node; the composite
  // takes ownership of the solvers (not of the array listing them).
  SolveurMultiModele(int nbNoeuds, int nbSousSolveurs, const int* inconnues, SolveurLocal** sousSolveurs);
  // Deletes the sub-solvers and coupling solvers, then their blocks.
  ~SolveurMultiModele() override;

  // "NbChampParametre" (required), then each child's own lireParametres on
  // its block, the composite's field options (all 0), and this base's
  // initialiseTailles (not a deriving class's).
  int lireParametres(int dimension, int nbSommets, ManagerDeFichier* donnees) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  int calcul_b_loc_neumann() override;

  // All adds accumulate into a_loc or b_loc; none clears its target.
  virtual void ajoute_bloc_modele_a_loc(int s, int t, const double* bloc);
  virtual void ajoute_bloc_modele_a_loc_facteur(int s, int t, const double* bloc, double facteur);
  virtual void ajoute_bloc_modele_b_loc(int s, const double* vecteur);
  virtual void ajoute_bloc_modele_b_loc_facteur(int s, const double* vecteur, double facteur);
  virtual void ajoute_sous_bloc_a_loc(int s, int t, int r0, int r1, int c0, int c1, const double* bloc,
                                      double facteur);
  // n[s] from each sub-solver's block size, their offsets, bs = o[N] and the
  // node count. Node counts and allocation are the deriving class's.
  virtual void initialiseTailles(int dimension, int nbSommets, int nbParametres);

  // Diagnostic printers on standard output.
  void afficheALocModele(int s, int t);
  void afficheALoc();
  void afficheBLoc();
  void afficheBLocModele(int s);

  int donneNbSousSolveurs() const { return nbSousSolveurs; }
  int donneNbSolveursCouplage() const { return nbSolveursCouplage; }
  SolveurLocal* donneSousSolveur(int s) { return sousSolveurs[s].get(); }
  SolveurLocal* donneSolveurCouplage(int c) { return solveursCouplage[c].get(); }
  int donneNbInconnuesSousSolveur(int s) const { return inconnues[s]; }
  int donneDecalageSousSolveur(int s) const { return decalages[s]; }
  // "NbChampParametre" of the b-th block that has one, in block order; 0
  // past the last such block.
  int donneNbChampsParametreBloc(int b) const { return nbChampsParametre[b]; }
  int donneNbNoeuds() const { return nbNoeuds; }

  // The children in declaration order (child b made from "SolveurLocal[b]"),
  // whatever kind each is, and the "NbChampParametre" of child b's own block
  // (0 when it has none).
  int donneNbEnfants() const { return static_cast<int>(enfantsDeclares.size()); }
  SolveurLocal* donneEnfant(int b) { return enfantsDeclares[static_cast<std::size_t>(b)]; }
  int donneNbChampsEnfant(int b) const { return nbChampsEnfants[static_cast<std::size_t>(b)]; }
  // Parameter fields the children take together, after the first `premier`.
  int donneNbChampsRequis(int premier) const;

  // Types whose block makes a coupling solver rather than a sub-solver.
  static bool estTypeCouplage(const std::string& type);

protected:
  int nbSousSolveurs = 0;      // N
  int nbSolveursCouplage = 0;  // C
  std::vector<int> inconnues;  // n[s], N entries once sized
  std::vector<int> decalages;  // o[s], N + 1 entries once sized
  std::vector<std::unique_ptr<SolveurLocal>> sousSolveurs;
  std::vector<std::unique_ptr<SolveurLocal>> solveursCouplage;
  std::vector<int> nbChampsParametre;  // N + C entries
  int nbNoeuds = 0;                    // nn
  std::vector<SolveurLocal*> enfantsDeclares;  // owned by the two lists above
  std::vector<int> nbChampsEnfants;            // per declared child

  // Hands each child, in declaration order, its own consecutive slice of
  // `valeurs`, the first starting at field `premier`, then its
  // set_parametres on the element.
  void distribueParametres(Simplex* element, SimplexChamp** valeurs, int premier, TabCL* conditions);
  // The composite's "NbChampParametre" covers `premier` fields of its own
  // and every child's slice; else the master says which and every process
  // ends with status 1.
  void verifieNbChampsEnfants(int nbParametres, int premier) const;

private:
  // The children's blocks, kept alive as long as the children that read them.
  std::vector<std::unique_ptr<ManagerDeFichier>> blocsEnfants;

  void verifieSousSolveur(int s, const char* operation) const;
};
