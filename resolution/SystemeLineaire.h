#pragma once

// The global linear system A x = b of the finite-element solvers: its solver
// settings, its assembler, and the operations every concrete system (PETSc
// distributed or sequential, in-house) provides. The global solvers talk to a
// system only through this interface, so the libraries are interchangeable.
//
// Libraries are prototypes registered at start-up in one array; a system is
// created by asking them in registration order whether they answer a name.

#include "utilitaires/Chaine.h"
#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <iosfwd>
#include <list>
#include <string>
#include <vector>

class Maillage;
namespace KvPartitionnement {
class MaillageT;
}

namespace NuvSystemeLineaire {

class AssembleurLocal;

class SystemeLineaire {
public:
  using MaillageT = KvPartitionnement::MaillageT;

  SystemeLineaire(const SystemeLineaire&) = delete;
  SystemeLineaire& operator=(const SystemeLineaire&) = delete;

  // Deletes the assembler (after the concrete system freed its objects).
  virtual ~SystemeLineaire();

  // Set-up family. bs: values per node or element; entite: 0 NOEUDS, 1
  // ELEMENTS; M: sequential whole mesh; P: whole mesh with the origin of its
  // nodes; T: this process's distributed mesh; periode: elements between two
  // intermediate flushes; groupes/debutsGroupes: optional extra couplings.
  virtual int initialiseEtAlloue(int bs, Maillage* M, MaillageT* P, MaillageT* T, int entite, int periode) = 0;
  virtual int initialiseReserveA(int bs, MaillageT* T, int entite) = 0;
  virtual int initialiseEtAlloueSurMaillage(int bs, Maillage* maillage, int entite) = 0;
  virtual int initialiseReserveB();
  virtual int initialiseMaitreDepuisFlux(int bs, Maillage* M, MaillageT* P, MaillageT* T, int entite,
                                         std::istream& flux, int periode);
  virtual int initialiseMaitre(int bs, Maillage* M, MaillageT* P, MaillageT* T, int entite, int periode,
                               int* groupes, int* debutsGroupes) = 0;
  virtual int initialiseDepuisFlux(int bs, MaillageT* T, int entite, std::istream& flux) = 0;
  virtual int initialiseMultiMaillages(int bs, const std::list<MaillageT*>& maillages, int entite);
  virtual int init_systeme(int bs, MaillageT* T, int entite, int mode, Maillage* maillage, int* groupes,
                           int* debutsGroupes) = 0;
  virtual int initialiseSurMaillage(int bs, Maillage* maillage, int entite, int* groupes,
                                    int* debutsGroupes) = 0;
  virtual int allocate_systeme(int drapeau) = 0;
  // A new solver with nothing of the previous solve in it, on the storage as
  // it stands (the matrix keeps its pattern). Nothing to do by default.
  virtual int renouvelleSolveur() { return 0; }
  virtual int activeNumerotationLocale();
  virtual int activeNumerotationMaitre();

  // Solver settings.
  virtual int setMethode(int code) = 0;
  virtual int setPreconditionneur(int code) = 0;
  virtual int setTestConvergence(int choix) = 0;
  virtual int setResiduPreconditionne(int drapeau) = 0;
  virtual void setOption(int valeur, Chaine nom);

  // Results.
  virtual int get_second_membre(double* valeurs, int nombre);
  virtual double getNormeSecondMembre();
  virtual int get_matrice(double* pHess);
  virtual int getNombreIterations();
  virtual double getNormeDuResidu();
  virtual double getNormeDuResiduInitial();
  virtual int getCodeDeConvergence();

  // Values and assembly.
  virtual int multiplie(int secondMembreSeul, double* facteur) = 0;
  virtual int annule(int secondMembreSeul) = 0;
  virtual int annuleMatrice() = 0;
  virtual int annuleSecondMembre() = 0;
  virtual int activeMoniteur();
  virtual double produitParVecteurBloc(int selection, int premier, int dernier, int nonLu, double* bloc,
                                       double* resultat);
  virtual int assemble(int secondMembreSeul) = 0;
  virtual int assembleMatrice() = 0;
  virtual int assembleSecondMembre() = 0;
  virtual int assembleIntermediaireMatrice(int secondMembreSeul) = 0;
  virtual int assembleIntermediaire(int secondMembreSeul) = 0;
  virtual int assembleIntermediaireMatriceSeule() = 0;
  virtual int assembleIntermediaireSecondMembre() = 0;
  virtual int donneQuotientAssemblage() = 0;
  virtual int donnePasAssemblage() = 0;

  // Solve: x holds the initial guess on entry; Resoudre leaves the solution.
  virtual double GetResidu(double* x) = 0;
  virtual int Resoudre(double* x) = 0;
  virtual int libere() = 0;
  virtual int libereSysteme() = 0;
  virtual int sauvegarde(const std::string& prefixe, const std::string& format) = 0;

  // Library identity: 1 sequential PETSc, 2 distributed PETSc, 4 in-house.
  virtual int donneTypeLibrairie() = 0;
  // A new system of this library when `nom` begins with the library's name.
  virtual SystemeLineaire* creeSiNom(const char* nom) = 0;

  int setNbIterMax(int n);
  int setToleranceAbsolue(double tolerance);
  // A relative drop of the residual (against its norm at the first
  // iteration) that stops a solve besides the absolute threshold: PETSc's
  // rtol, which -ksp_rtol can also give. Without either, the absolute test
  // decides alone.
  int setToleranceRelative(double tolerance);
  int setFacteurDivergence(double facteur);
  int setAssemblageBloc(int parBloc);
  int donneAssemblageBloc() const { return assemblageBloc; }
  int setRedemarrage(int longueur);
  void setPeriodeAffichage(int periode);

  // Element systems go to the assembler unchanged.
  int ajoute_a_loc(int nbLignes, int* lignes, int nbColonnes, int* colonnes, double* valeurs);
  int ajoute_b_loc(int n, int* noeuds, double* valeurs);
  // Around a run of ajoute_b_loc calls with nothing else on the right-hand
  // side between them (the assembler's debutAjoutsSecondMembre and
  // finAjoutsSecondMembre); nothing without an assembler.
  int debutAjoutsSecondMembre();
  int finAjoutsSecondMembre();

  // Deletes the current assembler, then takes a new one of the registered
  // class `nom` (none when the name is not registered). The new one is not
  // associated with the storage yet.
  void changeAssembleur(const std::string& nom);

  // The first library whose prototype answers `nom`, or null.
  static SystemeLineaire* creeSystemeLineaire(const char* nom);
  // The library prototypes, in registration order.
  static TableauPrototypes<SystemeLineaire>& librairies();
  // The start-up copies of the prototypes, in the order they were made;
  // never used for a lookup.
  static const std::vector<const SystemeLineaire*>& copiesPrototypes();

protected:
  // Registers the prototype; applies no defaults.
  explicit SystemeLineaire(Exemplaire);
  // The start-up copy of a prototype: its settings, not registered. The copy
  // owns no assembler (a prototype has none; sharing one would free it twice).
  SystemeLineaire(const SystemeLineaire& prototype, CopiePrototype);
  // No assembler, settings unset: a concrete system calls valeursParDefaut and
  // installs its assembler.
  SystemeLineaire() = default;

  void valeursParDefaut();

  int nbIterMax = 0;
  double toleranceRelative = 0.0;
  double toleranceAbsolue = 0.0;
  // Set by setToleranceRelative: the relative tolerance takes part in the
  // convergence tests.
  bool toleranceRelativeDemandee = false;
  double facteurDivergence = 0.0;
  int assemblageBloc = 0;
  int redemarrage = 0;
  // Iterations between two progress lines of the convergence tests; set by
  // the creator (the global linear solver gives its verbosity).
  int periodeAffichage = 0;
  AssembleurLocal* assembleur = nullptr;
};

} // namespace NuvSystemeLineaire
