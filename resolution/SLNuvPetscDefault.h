#pragma once

// Common base of the PETSc-bound linear systems: the PETSc objects in a
// ContextePetsc, the results of the last solve, and every operation that does
// not depend on how the system is distributed (settings, zeroing, scaling,
// assembly, solve, report, save). Set-up and allocation belong to the
// distributed and sequential systems.
//
// Every PETSc call is checked; a failure goes through PETSc's error routine
// with this class's source path and the operation returns the error (NaN from
// the operations that return a norm).

#include "resolution/SystemeLineaire.h"

#include <petscksp.h>

#include <memory>

namespace NuvSystemeLineaire {

class ContextePetsc;
struct ContextePrecondUser;
class ReassemblageDirect;
class TamponAssemblage;
class NumerotationPar;

// Convergence code of a solve that PETSc declared converged while the residual
// recomputed from the solution is more than 1.001 times the one the method
// reported. (PETSc's own reason 5, KSP_CONVERGED_NEG_CURVE, cannot come out of
// the tests these systems install.)
constexpr int codeResiduRecalculeTropGrand = 5;
// Convergence code of a solve that ended without a reason from PETSc, or on a
// failed PETSc call: a failure, never a success.
constexpr int codeEchecResolution = -11;

class SLNuvPetscDefault : public SystemeLineaire {
public:
  ~SLNuvPetscDefault() override;

  int initialiseEtAlloue(int bs, Maillage* M, MaillageT* P, MaillageT* T, int entite, int periode) override;
  int initialiseReserveA(int bs, MaillageT* T, int entite) override;
  int initialiseEtAlloueSurMaillage(int bs, Maillage* maillage, int entite) override;
  int initialiseMaitre(int bs, Maillage* M, MaillageT* P, MaillageT* T, int entite, int periode, int* groupes,
                       int* debutsGroupes) override;
  int initialiseDepuisFlux(int bs, MaillageT* T, int entite, std::istream& flux) override;
  int init_systeme(int bs, MaillageT* T, int entite, int mode, Maillage* maillage, int* groupes,
                   int* debutsGroupes) override;
  int initialiseSurMaillage(int bs, Maillage* maillage, int entite, int* groupes, int* debutsGroupes) override;

  // Settings, applied to PETSc at the next solve. They need the context, so
  // they come after a set-up.
  int setMethode(int code) override;
  int setPreconditionneur(int code) override;
  int setTestConvergence(int choix) override;
  int setResiduPreconditionne(int drapeau) override;
  void setOption(int valeur, Chaine nom) override;
  int activeMoniteur() override;

  double getNormeSecondMembre() override;
  int getNombreIterations() override { return nbIterations; }
  double getNormeDuResidu() override { return normeResiduFinal; }
  double getNormeDuResiduInitial() override { return normeResiduInitial; }
  int getCodeDeConvergence() override { return codeConvergence; }

  int multiplie(int secondMembreSeul, double* facteur) override;
  int annule(int secondMembreSeul) override;
  int annuleMatrice() override;
  int annuleSecondMembre() override;
  double produitParVecteurBloc(int selection, int premier, int dernier, int nonLu, double* bloc,
                               double* resultat) override;
  int assemble(int secondMembreSeul) override;
  int assembleMatrice() override;
  int assembleSecondMembre() override;
  int assembleIntermediaireMatrice(int secondMembreSeul) override;
  int assembleIntermediaire(int secondMembreSeul) override;
  int assembleIntermediaireMatriceSeule() override;
  int assembleIntermediaireSecondMembre() override;

  // Initial residual norm for the initial guess x (NaN on a PETSc failure).
  double GetResidu(double* x) override;
  int Resoudre(double* x) override;
  int libere() override;
  int libereSysteme() override;
  // <prefixe>_<format>.vb (right-hand side) and .ma (matrix), ASCII when the
  // format is "ascii", PETSc binary otherwise. Collective: PETSc's viewers
  // write the files, rank 0 alone.
  int sauvegarde(const std::string& prefixe, const std::string& format) override;

  virtual int operationReservee(int, int, int);
  // The numbering of the distributed system; none here.
  virtual NumerotationPar* donneNumerotation() { return nullptr; }
  // The PETSc objects of the current set-up (null before one).
  ContextePetsc* donneContextePetsc() { return objetsPetsc.get(); }
  // Where the reassembly of an unchanged pattern stands; null when the
  // assembler is not a PETSc one.
  const ReassemblageDirect* donneReassemblage() const;
  // The first-assembly buffer of the PETSc assembler, or null.
  const TamponAssemblage* donneTampon() const;

  // Applies the method and preconditioner codes and the named options to the
  // KSP, then the PETSc options, which win over them (KSPSetFromOptions
  // last), then writes the report lines when verbose.
  int configureSolveur();

  // Diagnostics that no operation of the system calls.
  // The matrix then the right-hand side into one PETSc binary file.
  int sortie_PetscMaint(const std::string& nomFichier);
  // PETSc's statistics of the local part of the matrix, from every process.
  int afficheInfosMatrice();
  // Norms of the products of the matrix by the first unit vectors (at most
  // 121) and by the vector of ones; returns the last norm (NaN on failure).
  double testProduitVecteursUnites();
  // A bare PETSc solve from x = 0 with the KSP as it stands; x receives the
  // solution. Keeps no result in the system.
  int resoudreSimple(double* x);

protected:
  explicit SLNuvPetscDefault(Exemplaire e) : SystemeLineaire(e) {}
  // The start-up copy of a prototype: its settings and figures; no PETSc
  // objects (a prototype has none, and the copy would free them twice).
  SLNuvPetscDefault(const SLNuvPetscDefault& p, CopiePrototype c)
      : SystemeLineaire(p, c), nbIterations(p.nbIterations), normeResiduInitial(p.normeResiduInitial),
        normeResiduFinal(p.normeResiduFinal), codeConvergence(p.codeConvergence)
  {
  }
  SLNuvPetscDefault() { valeursParDefaut(); }

  int nbIterations = 0;
  double normeResiduInitial = 0.0;
  double normeResiduFinal = 0.0;
  int codeConvergence = 0;
  std::unique_ptr<ContextePrecondUser> precondUser;
  std::unique_ptr<ContextePetsc> objetsPetsc;

private:
  PetscErrorCode avantAssemblageMatrice();
  PetscErrorCode apresAssemblageMatrice();
  PetscErrorCode apresAnnulationMatrice();
  PetscErrorCode fixeSolutionInitiale(const double* x);
  PetscErrorCode ajusteNorme();
  // GetResidu asks for the true norm for its own measurement, not on the
  // user's behalf; a fallback is said once per system, not at every solve
  // of a loop.
  bool mesureResidu = false;
  bool replieAnnonce = false;
  PetscErrorCode choisitToleranceRelative();
  PetscErrorCode choisitOperateur();
  PetscErrorCode verifieObjets();
  PetscErrorCode residuInitial(Vec solution, double& norme);
  PetscErrorCode resout(double* x);
};

} // namespace NuvSystemeLineaire
