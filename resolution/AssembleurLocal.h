#pragma once

// Assemblers add element systems into the storage of one linear system. A
// system owns exactly one and forwards its element-level additions to it, so
// changing the assembler changes how values reach the storage (point or block
// calls, local or whole-mesh numbering, velocity-pressure reordering) without
// touching the system.
//
// Element-system layouts (a node carries bs unknowns):
//  - block-major matrix: block (i, j) of row node i and column node j starts
//    at bs*bs*(nCols*i + j), stored row by row inside the block;
//  - block column-major matrix: the same blocks, block (i, j) at
//    bs*bs*(nRows*j + i);
//  - point row-major matrix: dense order n*bs stored row by row, unknown c of
//    node i being row and column i*bs + c;
//  - velocity-pressure matrix (order 4n) and velocity matrix (order 9): dense,
//    column by column, entry (row, col) at row + order*col; velocity unknown c
//    of node i has index 3i + c, the pressure of node i 3n + i;
//  - block vector: node i's values at bs*i .. bs*i + bs - 1; velocity vector
//    3i + c; velocity-pressure vector: 3n velocities then n pressures.
// Node numbers are 0-based in the numbering of the system's current set-up;
// -1 marks a node that carries no unknown of the system.

#include "utilitaires/Registres.h"

#include <iosfwd>
#include <string>

namespace NuvSystemeLineaire {

class SystemeLineaire;

class AssembleurLocal {
public:
  AssembleurLocal() = default;
  AssembleurLocal(const AssembleurLocal&) = delete;
  AssembleurLocal& operator=(const AssembleurLocal&) = delete;

  virtual ~AssembleurLocal() = default;
  // Takes the references it needs to the storage the system's set-up created.
  virtual int associe(SystemeLineaire& systeme) = 0;
  // One matrix record of a stream of element systems; `noeuds` holds
  // `capacite` entries and receives the record's nodes, their count in
  // nbNoeuds.
  virtual int ajoute_a_loc_flux(int& nbNoeuds, int*& noeuds, int capacite, std::istream& flux);
  virtual int ajoute_a_loc_reserve();
  // Block-major element matrix coupling the rows with the columns.
  virtual int ajoute_a_loc(int nbLignes, int* lignes, int nbColonnes, int* colonnes, double* valeurs);
  virtual int ajoute_a_loc_bloc(int n, int* lignes, int* colonnes, double* valeurs) = 0;
  virtual int ajoute_b_loc_flux(int n, int* noeuds, std::istream& flux);
  virtual int ajoute_b_loc_reserve();
  virtual int ajoute_b_loc(int n, int* noeuds, double* valeurs) = 0;
  virtual int set_matrice_diagonal_values(int nbNoeuds, int* noeuds, int nbComposantes, int* composantes,
                                          double* valeurs);
  virtual int get_matrice_diagonal_values(int nbNoeuds, int* noeuds, int nbComposantes, int* composantes,
                                          double* valeurs, int* positions);
  // The slots below end the job when a class does not provide them.
  virtual int set_second_membre_value(double valeur, int n, int* noeuds);
  virtual int get_matrice_values(int taille, int* adrArray, double* dAnswerArray);
  // Reserved slot: nothing provides or calls it.
  virtual int set_matrice_values();
  virtual int set_matrice_values(int taille, int* adrArray, double* dArray);
  virtual int set_matrice_values(int position, double valeur);

  // The storage tells its assembler about its own operations on the matrix:
  // before it is assembled, flushed or scaled, after a final assembly, and
  // when it is zeroed. Nothing to do by default.
  virtual int avantAssemblageMatrice() { return 0; }
  virtual int apresAssemblageMatrice() { return 0; }
  virtual int apresAnnulationMatrice() { return 0; }
  // Around a run of element vectors: between the two calls the right-hand
  // side receives ajoute_b_loc's additions only, and nothing else reads or
  // writes it, so that an assembler may keep its storage open meanwhile. The
  // end makes the storage what the same additions through the library would
  // have made it. Nothing to do by default.
  virtual int debutAjoutsSecondMembre() { return 0; }
  virtual int finAjoutsSecondMembre() { return 0; }
};

using FabriqueAssembleurLocal = AssembleurLocal* (*)();

// The factory of a default-constructed assembler of class Classe.
template <class Classe>
AssembleurLocal* fabriqueAssembleurLocal()
{
  return new Classe();
}

// Enters (name, factory) in the process-wide factory map (a name already
// present keeps its first factory) and returns the number of entries.
int enregistreAssembleurLocal(const std::string& nom, FabriqueAssembleurLocal fabrique);

// A new assembler of the registered class `nom` (exact name), owned by the
// caller; null, after a message on the calling process, when none is.
AssembleurLocal* creeAssembleurLocal(const std::string& nom);

// The factory map itself (class name -> factory, ordered by name).
RegistreFabriques<FabriqueAssembleurLocal>& fournisseurAssembleurLocal();

} // namespace NuvSystemeLineaire
