#pragma once

// Assemblers of the PETSc-bound systems. They add element systems into the
// matrix A and the right-hand side b of the system's ContextePetsc, and differ
// in how node numbers become PETSc rows and in the element layout they read:
//
//  - ALPetscPar: local numbers of the process, mapped by PETSc through the
//    system's block local-to-global mapping; block calls, or point calls when
//    the system assembles by points;
//  - ALPetscParME, ALPetscSeq: numbers of the system's whole numbering (from
//    0), put through the application ordering; block calls;
//  - the V and VP classes (block size 4): velocity and velocity-pressure
//    element systems regrouped into blocks of (three velocities, pressure),
//    the pressure 0 for V; the Par ones in local numbers, the Seq ones through
//    the ordering.
//
// Every element matrix is added as it is (rows are test functions, columns
// unknowns), one PETSc call per element. Rows and columns numbered -1 are left
// out. A failed PETSc call is returned (never reported as success).

#include "resolution/AssembleurLocal.h"
#include "resolution/ReassemblageDirect.h"
#include "resolution/TamponAssemblage.h"

#include <petscsys.h>
#include <petscvec.h>

#include <vector>

namespace NuvSystemeLineaire {

class ContextePetsc;
class NumerotationPar;

class AssembleurLocalPetsc : public AssembleurLocal {
public:
  // Takes the system's block flag, its PETSc context and its numbering (none
  // for a system without one). Ends the job for a system that is not bound
  // to PETSc.
  int associe(SystemeLineaire& systeme) override;
  int avantAssemblageMatrice() override;
  int apresAssemblageMatrice() override;
  int apresAnnulationMatrice() override;
  // Where the reassembly of an unchanged pattern stands (local calls only).
  const ReassemblageDirect& donneReassemblage() const { return reassemblage; }
  const TamponAssemblage& donneTampon() const { return tampon; }

protected:
  // Ends the job when no system's storage is associated.
  ContextePetsc& objets(const char* operation) const;
  // Block-major element matrix of nLignes x nColonnes blocks as the dense
  // point matrix PETSc reads, row by row (the values themselves when bs = 1).
  const double* enLignes(int nLignes, int nColonnes, const double* valeurs);
  // Whole-numbering entity numbers (from 0) to PETSc block numbers through
  // the ordering: node g - 1 is application number g, an element number is
  // its own. Negative numbers stay negative.
  PetscErrorCode versPetsc(int n, const int* numeros, std::vector<PetscInt>& cible) const;
  // Local block numbers to PETSc block numbers through the mapping.
  PetscErrorCode versPetscLocal(int n, const int* numeros, std::vector<PetscInt>& cible) const;
  // Point indices g * bs + k of PETSc blocks g (all -1 for a block -1).
  void versPoints(const std::vector<PetscInt>& blocs, std::vector<PetscInt>& points) const;

  // The ordering's additions shared by ALPetscParME and ALPetscSeq.
  int ajouteMatriceOrdre(int nLignes, int* lignes, int nColonnes, int* colonnes, double* valeurs);
  int ajouteMatriceBlocOrdre(int n, int* lignes, int* colonnes, double* valeurs);
  int ajouteVecteurOrdre(int n, int* noeuds, double* valeurs);

  // Velocity (pression false) and velocity-pressure layouts, through local
  // blocked calls or through the ordering.
  int ajouteMatriceVitesse(bool pression, bool parOrdre, int n, int* lignes, int* colonnes, double* valeurs);
  int ajouteVecteurVitesse(bool pression, bool parOrdre, int n, int* noeuds, double* valeurs);
  int fixeDiagonaleVitesse(bool parOrdre, int nbNoeuds, int* noeuds, int nbComposantes, int* composantes,
                           double* valeurs);
  int fixeSecondMembreVitesse(bool parOrdre, double valeur, int n, int* noeuds);

  int assemblageBloc = 1;
  ContextePetsc* contexte = nullptr;
  NumerotationPar* numerotation = nullptr;
  // Places of the values of an unchanged pattern, and the own rows of a
  // matrix's first assembly.
  ReassemblageDirect reassemblage;
  TamponAssemblage tampon;
  // Before an insertion of another kind: the buffered rows go to PETSc and
  // the places are abandoned.
  PetscErrorCode autreInsertion();

private:
  // Work storage reused from call to call.
  std::vector<double> valeursLignes;
  std::vector<PetscInt> lignesPetsc, colonnesPetsc;
  std::vector<double> vecteurBlocs;
};

class ALPetscPar : public AssembleurLocalPetsc {
public:
  int ajoute_a_loc(int nbLignes, int* lignes, int nbColonnes, int* colonnes, double* valeurs) override;
  // Point row-major element matrix, one blocked call.
  int ajoute_a_loc_bloc(int n, int* lignes, int* colonnes, double* valeurs) override;
  int ajoute_b_loc(int n, int* noeuds, double* valeurs) override;
  // Between the two, the own entries of the element vectors go straight
  // into b's local array (the other processes' entries, and any number the
  // local mapping does not give, to PETSc as before), each added in the
  // order of the calls, as VecSetValuesLocal and VecSetValuesBlockedLocal
  // add own entries: b ends with the same bits.
  int debutAjoutsSecondMembre() override;
  int finAjoutsSecondMembre() override;

private:
  // Point path: global point rows and columns, nodes in ascending global
  // order, one call.
  PetscErrorCode ajoutePoints(ContextePetsc& c, int nbLignes, const int* lignes, int nbColonnes, const int* colonnes,
                              const double* valeurs);

  std::vector<PetscInt> lignesPoints, colonnesPoints, blocsLignes, blocsColonnes;
  std::vector<int> ordreLignes, ordreColonnes, lignesExternes;
  std::vector<double> valeursPoints;

  // Fills positionsPropres for b's mapping and layout, when they are not
  // the ones it was filled for.
  PetscErrorCode connaitPositionsPropres(Vec b);
  // b's local array while it is held open (null otherwise), and the vector.
  PetscScalar* tableauB = nullptr;
  Vec vecteurOuvert = nullptr;
  // Per local block number: where its first entry sits in b's local array,
  // -1 for a block of another process. For the mapping of that id, block
  // size and ownership range.
  std::vector<PetscInt> positionsPropres;
  PetscObjectId correspondanceConnue = 0;
  PetscInt blocConnu = 0, debutConnu = -1, finConnue = -1;
  // The entries of one call left to PETSc.
  std::vector<int> noeudsRestants;
  std::vector<double> valeursRestantes;
};

class ALPetscParME : public ALPetscPar {
public:
  // Its vectors take another road: b stays with PETSc.
  int debutAjoutsSecondMembre() override { return 0; }
  int finAjoutsSecondMembre() override { return 0; }
  int ajoute_a_loc(int nbLignes, int* lignes, int nbColonnes, int* colonnes, double* valeurs) override;
  int ajoute_a_loc_bloc(int n, int* lignes, int* colonnes, double* valeurs) override;
  int ajoute_b_loc(int n, int* noeuds, double* valeurs) override;
  // One record of a stream of element systems: the node count, one skipped
  // integer, the node numbers from 1 (stored less 1 in `noeuds`, which holds
  // `capacite` entries), n skipped integers, then the point row-major matrix.
  // The numbers are taken as PETSc block numbers.
  int ajoute_a_loc_flux(int& nbNoeuds, int*& noeuds, int capacite, std::istream& flux) override;
  // The block element vector of the record's nodes.
  int ajoute_b_loc_flux(int n, int* noeuds, std::istream& flux) override;

private:
  std::vector<double> valeursFlux;
};

class ALPetscSeq : public AssembleurLocalPetsc {
public:
  int ajoute_a_loc(int nbLignes, int* lignes, int nbColonnes, int* colonnes, double* valeurs) override;
  int ajoute_a_loc_bloc(int n, int* lignes, int* colonnes, double* valeurs) override;
  int ajoute_b_loc(int n, int* noeuds, double* valeurs) override;
};

class ALPetscParV : public ALPetscPar {
public:
  // Its vectors take another road: b stays with PETSc.
  int debutAjoutsSecondMembre() override { return 0; }
  int finAjoutsSecondMembre() override { return 0; }
  int ajoute_a_loc_bloc(int n, int* lignes, int* colonnes, double* valeurs) override;
  int ajoute_b_loc(int n, int* noeuds, double* valeurs) override;
};

class ALPetscParVP : public ALPetscPar {
public:
  // Its vectors take another road: b stays with PETSc.
  int debutAjoutsSecondMembre() override { return 0; }
  int finAjoutsSecondMembre() override { return 0; }
  int ajoute_a_loc_bloc(int n, int* lignes, int* colonnes, double* valeurs) override;
  int ajoute_b_loc(int n, int* noeuds, double* valeurs) override;
  int set_matrice_diagonal_values(int nbNoeuds, int* noeuds, int nbComposantes, int* composantes,
                                  double* valeurs) override;
  int set_second_membre_value(double valeur, int n, int* noeuds) override;
};

class ALPetscSeqV : public ALPetscSeq {
public:
  int ajoute_a_loc_bloc(int n, int* lignes, int* colonnes, double* valeurs) override;
  int ajoute_b_loc(int n, int* noeuds, double* valeurs) override;
};

class ALPetscSeqVP : public ALPetscSeq {
public:
  int ajoute_a_loc_bloc(int n, int* lignes, int* colonnes, double* valeurs) override;
  int ajoute_b_loc(int n, int* noeuds, double* valeurs) override;
  int set_matrice_diagonal_values(int nbNoeuds, int* noeuds, int nbComposantes, int* composantes,
                                  double* valeurs) override;
  // Diagonal entries of the assembled matrix: for every node (outer) and
  // component (inner, counted from 1), the entry of that unknown, the node
  // numbers indexing this process's own blocks.
  int get_matrice_diagonal_values(int nbNoeuds, int* noeuds, int nbComposantes, int* composantes, double* valeurs,
                                  int* positions) override;
  int set_second_membre_value(double valeur, int n, int* noeuds) override;
};

// Enters the seven PETSc assemblers in the factory map, in the start-up
// order: ALPetscSeqVP, ALPetscSeqV, ALPetscSeq, ALPetscParVP, ALPetscParV,
// ALPetscParME, ALPetscPar.
void enregistreAssembleursPetsc();

} // namespace NuvSystemeLineaire
