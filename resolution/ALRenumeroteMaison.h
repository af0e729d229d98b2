#pragma once

// Assemblers of the in-house system (SLNuvRenumeroteMaison): they add element
// systems of 4 unknowns per node into its lower block triangle and its
// right-hand side, in the system's new numbering. Node numbers are local
// (from 0, own nodes then ghosts); -1 marks a node left out.
//
// The stored block (R, C), C <= R, stands for both the block (R, C) and the
// transpose of the block (C, R) of the symmetric matrix. An element system
// gives every node pair once: an upper block (C > R) is added, transposed,
// only when the same call does not also give its lower mirror, so that a
// symmetric element matrix adds exactly what a full-storage assembly adds.
//
//  - ALRenumeroteMaison: block-major element matrices of 4 x 4 blocks, block
//    element vectors; direct access to diagonal values, right-hand-side values
//    and stored values by position;
//  - ALRenumeroteMaisonV: velocity element systems of a three-node element
//    (order 9); the fourth unknown of each node is not touched;
//  - ALRenumeroteMaisonVP: velocity-pressure element systems (order 4n).
// The V and VP forms read only the lower node pairs and the lower triangle
// of each diagonal block: their element matrices are taken as symmetric.

#include "resolution/AssembleurLocal.h"

namespace NuvSystemeLineaire {

class SLNuvRenumeroteMaison;

class ALRenumeroteMaison : public AssembleurLocal {
public:
  // Ends the job for a system that is not an SLNuvRenumeroteMaison.
  int associe(SystemeLineaire& systeme) override;
  int ajoute_a_loc(int nbLignes, int* lignes, int nbColonnes, int* colonnes, double* valeurs) override;
  int ajoute_a_loc_bloc(int n, int* lignes, int* colonnes, double* valeurs) override;
  int ajoute_b_loc(int n, int* noeuds, double* valeurs) override;
  // Components from 0; the same values for every node.
  int set_matrice_diagonal_values(int nbNoeuds, int* noeuds, int nbComposantes, int* composantes,
                                  double* valeurs) override;
  // Components from 1; the positions in _Hess of the values read, for
  // set_matrice_values.
  int get_matrice_diagonal_values(int nbNoeuds, int* noeuds, int nbComposantes, int* composantes, double* valeurs,
                                  int* positions) override;
  // All four values of every given node.
  int set_second_membre_value(double valeur, int n, int* noeuds) override;
  int set_matrice_values(int taille, int* positions, double* valeurs) override;
  int set_matrice_values(int position, double valeur) override;
  using AssembleurLocal::set_matrice_values;

protected:
  SLNuvRenumeroteMaison& systeme(const char* operation) const;
  // New number (from 1) of local node v; ends the job outside 0..numnoeuds - 1.
  int nouveau(int v) const;
  // Position of the stored block of new row R and new column C <= R; ends
  // the job when the pattern lacks it.
  int position(int R, int C) const;
  // Adds the 4 x 4 block E (row-major, rows of length `pas`) coupling new
  // row R with new column C: as is into (R, C) when C <= R, else transposed
  // into (C, R); only its first `taille` rows and columns.
  void ajouteBloc(int R, int C, const double* E, int pas, int taille = 4);
  double* secondMembre(int R) const;

  SLNuvRenumeroteMaison* cible = nullptr;
};

class ALRenumeroteMaisonV : public ALRenumeroteMaison {
public:
  // n must be 3: the matrix has the strides of a three-node element.
  int ajoute_a_loc_bloc(int n, int* lignes, int* colonnes, double* valeurs) override;
  int ajoute_b_loc(int n, int* noeuds, double* valeurs) override;
};

class ALRenumeroteMaisonVP : public ALRenumeroteMaison {
public:
  int ajoute_a_loc_bloc(int n, int* lignes, int* colonnes, double* valeurs) override;
  int ajoute_b_loc(int n, int* noeuds, double* valeurs) override;
};

// Enters the three in-house assemblers in the factory map.
void enregistreAssembleursMaison();

} // namespace NuvSystemeLineaire
