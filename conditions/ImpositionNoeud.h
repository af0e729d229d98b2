#pragma once

// Imposing components of one node of an element system (the procedure the
// node-wise conditions share): optional column elimination, row replacement
// with a unit diagonal, imposed right-hand side; optionally inside the local
// frame of a basis B (n x n, row r = local axis r in global components).
//
// In a local frame the node's own rows are rotated (B.A_iJ.B^T) and only the
// columns of the node in the other rows (A_Ji.B^T, back with .B): the other
// nodes' right-hand sides stay in the global frame, so the column
// elimination must not rotate their rows.

class SolveurLocal;

// Imposes component composantes[k] with value valeurs[composantes[k]] for
// k < nbImposees on node i. Components must be below the block size; a node
// outside the system or a component outside the block is skipped.
void imposeSurNoeud(SolveurLocal* solveur, int i, const int* composantes, int nbImposees, const double* valeurs,
                    bool elimination, const double* base);
