#pragma once

// The linear system of a parallel run: one distributed PETSc matrix (block
// rows of each process's own nodes or elements), its right-hand side and
// solution, and a Krylov solver, on all processes.
//
// A set-up numbers the rows (application ordering between whole-mesh numbers
// and PETSc numbers, local-to-global mapping of own and ghost entities) and
// counts the blocks of each row for preallocation; allocate_systeme then
// creates the PETSc objects. Values are exchanged with callers either in the
// local numbering of each process (mode 1) or in the master's whole-mesh
// numbering (mode 0), the system scattering them to the owners and gathering
// the results back.
//
// Every operation here is collective over the program's communicator.

#include "resolution/ContextePetsc.h"
#include "resolution/SLNuvPetscDefault.h"

#include <iosfwd>
#include <list>
#include <memory>

namespace NuvSystemeLineaire {

class NumerotationPar;

class SLNuvPetscPar : public SLNuvPetscDefault {
public:
  // Prototype: registers the library "SLNuvPetscPar".
  explicit SLNuvPetscPar(Exemplaire e);
  // Not set up; assembler "ALPetscPar".
  SLNuvPetscPar();
  ~SLNuvPetscPar() override;

  // Set-ups on the master's whole mesh (mode 0, assembler "ALPetscParME"). M
  // and P are read on the master only; P's node origins give each node's
  // local number and process. periode: elements between two intermediate
  // flushes (positive). Slot 1 allocates as well and returns its PETSc code.
  int initialiseEtAlloue(int bs, Maillage* M, MaillageT* P, MaillageT* T, int entite, int periode) override;
  int initialiseMaitreDepuisFlux(int bs, Maillage* M, MaillageT* P, MaillageT* T, int entite, std::istream& flux,
                                 int periode) override;
  // The coupling groups are not read by this set-up.
  int initialiseMaitre(int bs, Maillage* M, MaillageT* P, MaillageT* T, int entite, int periode, int* groupes,
                       int* debutsGroupes) override;
  // Distributed set-ups (mode 1, assembler unchanged).
  int initialiseDepuisFlux(int bs, MaillageT* T, int entite, std::istream& flux) override;
  // The meshes share their own nodes; each has its own ghost layer.
  int initialiseMultiMaillages(int bs, const std::list<MaillageT*>& maillages, int entite) override;
  // groupes: G, then the members as (number, process) pairs; group g holds
  // members debutsGroupes[g] .. debutsGroupes[g + 1] - 1. Null: no group.
  int init_systeme(int bs, MaillageT* T, int entite, int mode, Maillage* maillage, int* groupes,
                   int* debutsGroupes) override;
  int allocate_systeme(int drapeau) override;
  int renouvelleSolveur() override;
  int activeNumerotationLocale() override;
  int activeNumerotationMaitre() override;

  // The assembled right-hand side. nombre > 0: the capacity of `valeurs` (at
  // most that many values copied); 0: all of them. Mode 0: the master receives
  // node i's block at (i - 1) * bs.
  int get_second_membre(double* valeurs, int nombre) override;
  int donneQuotientAssemblage() override;
  int donnePasAssemblage() override;
  // Mode 1: x holds this process's own values. Mode 0: the master's x holds
  // node i's block at i * bs (block 0 unused); other processes' x is not
  // touched. Returns the code of the solve.
  int Resoudre(double* x) override;
  int libere() override;
  int donneTypeLibrairie() override { return 2; }
  SystemeLineaire* creeSiNom(const char* nom) override;
  NumerotationPar* donneNumerotation() override { return numerotation.get(); }

  // Numbering and preallocation counts of a set-up; each acts on the current
  // context and numbering. The ordering comes before the mapping.
  int creeOrdreNoeuds(MaillageT* T);
  int creeOrdreElements(MaillageT* T);
  int creeCorrespondanceNoeuds(MaillageT* T);
  int creeCorrespondanceMultiMaillages(const std::list<MaillageT*>& maillages);
  int creeCorrespondanceElements(MaillageT* T);
  int comptePreallocationMaitre(Maillage* M, MaillageT* P, MaillageT* T);
  int comptePreallocationNoeuds(MaillageT* T, int* groupes, int* debutsGroupes);
  int comptePreallocationMultiMaillages(const std::list<MaillageT*>& maillages);
  int comptePreallocationElements(MaillageT* T);

  // Transfers between the master's whole-mesh numbering (node i's block at
  // i * bs) and the owners' local arrays (n * bs values).
  int rassembleSurMaitre(double* maitre, const double* local);
  int distribueDepuisMaitre(const double* maitre, double* local);
  // Rank 0's method, preconditioner, convergence test and residual flag, then
  // its iteration limit and tolerances, on every process.
  int diffuseCodesSolveur();
  int diffuseTolerances();

private:
  // Steps shared by every set-up: entity check, new context and numbering.
  int nouveauContexte(int bs, int entite, int n, int mode);
  void ordreEtCorrespondance(MaillageT* T, int entite);
  void reglagesMaitre(Maillage* M, int entite, int periode);
  void litFluxElements(MaillageT* T, std::istream& flux);
  void associeAssembleur();
  int alloueInitial();
  // Mode 0 on element unknowns has no whole-mesh transfer.
  void refuseTransfertElements(const char* operation) const;
  // Builds the mapping from the PETSc block numbers of the local entities.
  void installeCorrespondance(std::unique_ptr<PetscInt[]> blocs, int nombre);
  PetscErrorCode creeMatrice(bool parBlocs);
  PetscErrorCode creeVecteurs();
  PetscErrorCode creeSolveur();
  PetscErrorCode installePrecondUser();

  std::unique_ptr<NumerotationPar> numerotation;
};

// Builds the start-up prototype of the library.
void enregistreSLNuvPetscPar();

} // namespace NuvSystemeLineaire
