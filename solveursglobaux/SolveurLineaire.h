#pragma once

// The global solver of a linear finite-element problem and the base of the
// non-linear ones: it keeps what the finite-element model hands it (local and
// face solvers, parameter and fictitious fields, meshes, boundary
// conditions, the per-element model), reads its linear-solver settings from
// the block "Data.Solveur", creates and releases a linear system, and runs the
// element loops that add every element, face and fictitious-face system to
// that system.
//
// Numbering in the loops: the meshes give node numbers from 1; the nodal
// loops subtract 1 so that the system sees numbers from 0, and -1 (the
// missing last vertex of a boundary face stored as an element) marks a row
// and column the system leaves out. Element loops use element numbers from 0
// as they come, -1 for a missing face neighbour.
//
// Fields per solver: entry 0 of the array counts the leading parameter fields
// that belong to the local solver, entry 1 + s those of face solver s, the
// fields lying consecutively in that order.
//
// Every loop is collective: the condition synchronisation, the ghost updates
// of the fields and the final assembly are reached by every process, also one
// that holds no element.

#include "solveurs/SolveurMatriciel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Maillage;
class TabCL;
namespace NuvSystemeLineaire {
class SystemeLineaire;
}

class SolveurLineaire : public SolveurMatriciel {
public:
  static const std::string nomType;

  // Prototype: registers under "SolveurLineaire" and prints the name when
  // verbose. The two-argument form serves the derived solvers, each
  // registering under its own name, and prints nothing.
  explicit SolveurLineaire(Exemplaire e);
  SolveurLineaire(Exemplaire e, const std::string& nom);
  // Defaults, then the keys of the block "Data.Solveur" that are present.
  explicit SolveurLineaire(ManagerDeFichier* bloc);
  SolveurLineaire();
  // Directly on a local solver (kept, not owned), without the registry: the
  // settings take the keyword-block defaults, no dump file is named, and
  // the mesh, fields and conditions wait for their setters.
  explicit SolveurLineaire(SolveurLocal* local);
  // Frees the two field arrays and the system kept between solves; a system
  // in use is not deleted here.
  ~SolveurLineaire() override;

  const std::string& donneNom() override;
  int setChampCL(ChampCL_Par* champCL) override;
  // Copies the pointers (the fields are not owned); a null array or a zero
  // count empties the list. Puts the fields-per-solver cursor on its first
  // entry.
  int setChampsParametres(int nbChamps, Champ_Par** champs) override;
  // Correction form: the unknowns are corrections of these states (one per
  // solution field, on its entities with its components; empty: none). The
  // nodal systems are then assembled for state + correction, so that an
  // imposed value is a value of the state and its correction comes out as
  // (imposed - state); the fields still receive the corrections.
  void setEtatsCorrections(std::vector<Champ_Par*> etats) { etatsCorrections = std::move(etats); }
  int charge_ChampsFictifs(std::vector<Champ_Par*> champs) override;
  int setMaillageT(MaillageT* maillage) override;
  int setMaillageFictif(MaillageT* maillage) override;
  // Counts one more solver and selects the distributed (local) numbering.
  int setSolveurLocal(SolveurLocal* solveur) override;
  // The array is kept, not copied; its count adds to the solver count.
  void setSolveursFrontiereLocaux(SolveurFrontiereLocal** solveurs, int nombre) override;
  // Kept, not copied: 1 + face-solver count entries.
  void setNbChampsParSolveur(int* nombres) override;
  // Runs ResoudreSysteme and returns its code.
  int Resoudre(double* temps, int nbChamps, Champ_Par** solutions, double tolerance, int testConvergence,
               int normeResidu) override;
  int getNombreIterations() override;
  double getNormeDuResiduInitial() override;
  double getNormeDuResidu() override;
  int getCodeDeConvergence() override;
  const std::string& donneMessageEchec() const override { return messageEchec; }
  void setChampsParametresModeleLocal(Champ_Par** champs) override;
  void setChampsSolutionModeleLocal(Champ_Par** champs) override;
  void setNbChampsModeleLocal(int transmis, int recuperes) override;
  void setModeleLocal(Modele* modele) override;
  SolveurMatriciel* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurMatriciel* Clone() override;

  // The whole mesh held on the master, assembled there alone in the master's
  // numbering (numbering mode 0). The distributed mesh must be set too.
  virtual int setMaillage(Maillage* maillage);
  // A system given by the caller: used as it is, never allocated, zeroed or
  // deleted by this solver.
  virtual int setSystemeLineaire(NuvSystemeLineaire::SystemeLineaire* systeme);
  virtual double getNormeSecondMembre();
  // Forwards to the linear system, which must exist.
  virtual int setTestConvergence(int choix);
  // A relative drop of the residual that also stops the solves of the
  // systems this solver creates (PETSc's rtol; -ksp_rtol wins over it); the
  // absolute tolerance of Resoudre keeps its test. 0, the default: none.
  void setToleranceRelative(double tolerance) { toleranceRelative = tolerance; }
  // Keeps a system this solver created from one solve to the next (the
  // default), so that a later solve on the same distributed mesh, numbering
  // and block size skips the set-up and reassembles into the pattern it
  // already has; false: every solve sets up a system of its own and frees it,
  // and the kept one goes.
  void setReutilisationSysteme(bool oui);
  // A solve on the kept system assembles its right-hand side alone and keeps
  // the matrix when everything that matrix was made of is as it was at its
  // assembly (see matriceInchangee). true: every solve assembles its matrix
  // (the comparison case of the tests); false, the default: keep it when it
  // may.
  void setReassemblageForce(bool oui) { reassemblageForce = oui; }
  // Whether the last solve's assembly kept the matrix of an earlier one.
  bool matriceGardeeAuDernierAssemblage() const { return derniereMatriceGardee; }

  // --- Linear system -------------------------------------------------------
  // Creates "SLNuvPetscPar" when no system is set, applies the settings,
  // sets it up on the distributed mesh (and the fictitious one), allocates
  // and zeroes it and gives it the local solver's method and preconditioner.
  // The system kept from an earlier solve takes the place of a new one when
  // every process finds its mesh, numbering and block size unchanged; it is
  // zeroed and gets a new Krylov solver. Collective.
  int initialiseSystemeLineaire();
  // A system this solver created is kept for the next solve (distributed
  // numbering, reuse on) or deleted; the solver forgets it in any case.
  int libereSystemeLineaire();
  // Allocation, zeroing and solver codes again, on the system that is set.
  int reinitialiseSystemeLineaire();
  // Creation and set-up only (no settings, allocation or zeroing).
  int initialiseSystemeLineaireFictif();

  // --- Element loops (all collective; each returns 0) ----------------------
  // By the entity of the local solver's unknowns (0 nodes, 1 elements);
  // another entity stops the job. The full assembly then saves the system
  // when a dump file is named.
  int assembleSysteme();
  int assembleSecondMembre();
  int assembleSystemeNoeuds();
  int assembleSecondMembreNoeuds();
  int assembleSystemeElements();
  int assembleSecondMembreElements();
  // Volume elements only, right-hand side without boundary conditions.
  int assembleSecondMembreVolumique();

  // --- Solve and evaluations (all collective) -------------------------------
  // The fields' own values are the initial guess or the evaluation point,
  // moved through one array: for entity l of the range, the components of
  // field 0, then of field 1, ... (their sum is the local solver's block
  // size). temps[0]: assembly time, temps[1]: solve time, each measured
  // between barriers. Without a system set, each call creates, zeroes, uses
  // and releases its own. A solve returns 0, or the PETSc error code of a
  // failure on any process, the same on every process (the fields are then
  // left as they were); after a solve the fields' ghost copies hold their
  // owners' new values.
  virtual int ResoudreSysteme(double* temps, int nbChamps, Champ_Par** champs, double tolerance,
                              int testConvergence, int normeResidu);
  // Solves the system as it stands (it must exist): no set-up, no assembly,
  // assembly time 0; the system is kept.
  virtual int ResoudreSystemeAssemble(double* temps, int nbChamps, Champ_Par** champs, double tolerance);
  // Residual norm of the fully assembled system at the fields' values.
  virtual double calculeResiduNonLineaire(int nbChamps, Champ_Par** champs, double* temps, int testConvergence,
                                          int normeResidu);
  // The same after assembling the right-hand side alone into the matrix the
  // system already holds.
  virtual double calculeResiduSecondMembre(int nbChamps, Champ_Par** champs, double* temps);
  virtual double calculeNormeSecondMembre(int nbChamps, Champ_Par** champs, double* temps);
  // The volume right-hand side (no condition, no face) in the fields' layout;
  // the caller frees it with delete[].
  virtual double* calculeSecondMembreVolumique(int nbChamps, Champ_Par** champs, double* temps);
  // One-field conveniences: a full solve of `champ` in place (null when the
  // solve failed).
  Champ_Par* resoudreChamp(Champ_Par* champ);
  Champ_Par* resoudreChampTolerance(SolveurMatriciel* solveur, double* temps, Champ_Par* champ);

  // --- Settings and state, as read by the derived solvers ------------------
  int donneNbIterAvantReinit() const { return nbIterAvantReinit; }
  int donnePeriodeAffichage() const { return periodeAffichage; }
  double donneFacteurDivergence() const { return facteurDivergence; }
  double donneAssemblageBloc() const { return assemblageBloc; }
  const std::string& donneNomFichier() const { return nomFichier; }
  const std::string& donneFormat() const { return format; }
  NuvSystemeLineaire::SystemeLineaire* donneSystemeLineaire() const { return systeme; }
  // The system kept for the next solve (null when none).
  NuvSystemeLineaire::SystemeLineaire* donneSystemeGarde() const { return systemeGarde.get(); }
  int donneModeNumerotation() const { return modeNumerotation; }
  int donneNbSolveurs() const { return nbSolveurs; }
  // Leading parameter fields of the local solver, recorded by the nodal loops.
  int donneNbChampsSolveurLocal() const { return nbChampsSolveurLocal; }
  // Entry of the fields-per-solver array the cursor stands on (null when it
  // stood on a loop's own array).
  const int* donneCurseurChampsParSolveur() const { return curseurChampsParSolveur; }
  int donnePremierElement() const { return premierElement; }
  int donneFinElement() const { return finElement; }

protected:
  // What a nodal loop does besides the common walk.
  // matriceGardee: everything the full assembly computes, the matrix
  // entries left out (the system keeps the matrix it holds).
  enum class Assemblage { systeme, secondMembre, volumique, matriceGardee };
  int boucleNoeuds(Assemblage quoi);
  int boucleElements(bool avecMatrice);
  // The per-element model's field copies before and after its run.
  void copieChampsModeleLocalAvant(int n);
  void copieChampsModeleLocalApres(int n);

  Maillage* maillageSequentiel = nullptr;
  MaillageT* maillageT = nullptr;
  MaillageT* maillageFictif = nullptr;
  std::vector<Champ_Par*> champsParametres;
  std::vector<Champ_Par*> champsFictifs;
  SolveurLocal* solveurLocal = nullptr;
  ChampCL_Par* champCL = nullptr;
  SolveurFrontiereLocal** solveursFrontiere = nullptr;
  int nbSolveursFrontiere = 0;
  int nbSolveurs = 0;
  int* nbChampsParSolveur = nullptr;
  int* curseurChampsParSolveur = nullptr;
  int nbChampsSolveurLocal = 0;
  NuvSystemeLineaire::SystemeLineaire* systeme = nullptr;
  // 1: distributed assembly in local numbering; 0: the sequential mesh in
  // the master's numbering.
  int modeNumerotation = 1;
  int premierElement = 0;
  int finElement = 0;
  int systemePossede = 1;
  int iterations = 0;
  int nbIterAvantReinit = 30;
  int periodeAffichage = 50;
  double facteurDivergence = 1e6;
  double toleranceRelative = 0.0;
  double assemblageBloc = 1.0;
  double normeResiduInitial = 0.0;
  double normeResidu = 0.0;
  int codeConvergence = 0;
  double normeSecondMembre = 0.0;
  // PETSc's message of the last failed solve, the same on every process.
  std::string messageEchec;
  std::string nomFichier;
  std::string format = "ascii";
  int nbChampsTransmis = 0;
  int nbChampsRecuperes = 0;
  Champ_Par** champsParametresModele = nullptr;
  Champ_Par** champsSolutionModele = nullptr;
  Modele* modeleLocal = nullptr;
  std::vector<Champ_Par*> etatsCorrections;

  // The fields' values, entity after entity, and back (plus the states of
  // the correction form, and minus them back).
  std::unique_ptr<double[]> valeursChamps(int nbChamps, Champ_Par** champs) const;
  void copieDansChamps(const double* valeurs, int nbChamps, Champ_Par** champs) const;
  // Whether the correction form is on; its states must match the fields.
  bool etatsEnPlace(int nbChamps, Champ_Par** champs) const;

private:
  // Creates the system when none is set (true then: the caller releases it).
  // matriceReutilisable: the caller assembles and solves at once, so the kept
  // matrix may stand in for a new one.
  bool miseEnPlaceSysteme(int testConvergence, int normeResidu, bool matriceReutilisable = false);
  int initialiseSysteme(bool matriceReutilisable);
  // What the matrix of a nodal assembly is made of, byte for byte: the
  // PETSc matrix (object id and state), the element and its settings, the
  // values of the parameter fields the element says its matrix reads, the
  // node coordinates and every condition of the table (class and packed
  // content). Empty when the assembly is not one whose matrix may be kept
  // (another entity or numbering, face or fictitious solvers, a per-element
  // model, the correction form, an element that declares nothing).
  std::vector<unsigned char> empreinteMatrice() const;
  // Collective: every process finds the print of the kept matrix unchanged.
  bool matriceInchangee() const;
  // After a full nodal assembly into a system that may be kept.
  void noteMatriceAssemblee();
  // The system's solve from the fields' values, back into the fields and
  // their ghost copies on success; the common code of the solve.
  int resoutEtCopie(int nbChamps, Champ_Par** champs);
  void barriere() const;
  void lireCles();
  // What a system was set up on: the distributed and fictitious meshes
  // (address, ghost-list generation, counts and a digest of the element
  // rows), the unknowns and the settings fixed at set-up. Equal prints: the
  // system fits.
  std::vector<long long> empreinteSysteme() const;
  // The kept system in place of a new one, when every process agrees.
  bool reprendSystemeGarde();
  void libereSystemeGarde();
  void appliqueReglages();
  bool reutilisationSysteme = true;
  bool reassemblageForce = false;
  // The set-up kept the matrix: the next assembly adds no matrix entry.
  bool matriceGardee = false;
  bool derniereMatriceGardee = false;
  // Print of the matrix of the kept (or in-use) system at its last full
  // assembly; empty when none may be kept.
  std::vector<unsigned char> empreinteMatriceGardee;
  // The conditions' part of the print as the table packed it, with the
  // table and its stamps then: while they stand, the table would pack the
  // same bytes again.
  mutable const ChampCL_Par* champOctetsConditions = nullptr;
  mutable std::uint64_t etatsOctetsConditions[2] = {0, 0};
  mutable std::vector<unsigned char> octetsConditions;
  // Of that assembly, per volume element (from 0): 1 when the element's
  // conditions all leave its system unchanged. The kept matrix's print
  // covers the conditions, so a kept-matrix assembly reads these in place
  // of the conditions themselves.
  std::vector<char> elementsLibresGardes;
  // Of the same assembly, the element matrices of the other volume elements
  // (before their conditions), one after the other in element order, each of
  // tailleMatricesGardees entries; empty when they were not kept (or were
  // not all of one size).
  std::vector<double> matricesGardees;
  long tailleMatricesGardees = 0;
  // Of the same assembly, per volume element (from 0), the values its right-
  // hand side alone reads from its geometry and the matrix's fields
  // (SolveurLocal::donneEtatSecondMembre), tailleEtatsGardes each; empty
  // when some element offered none or another count.
  std::vector<double> etatsGardes;
  int tailleEtatsGardes = 0;
  std::unique_ptr<NuvSystemeLineaire::SystemeLineaire> systemeGarde;
  std::vector<long long> empreinteGardee;
  std::vector<long long> empreinteCourante; // of the system in use, when created here
  // Owners of the boundary faces of the distributed mesh, kept with the
  // print of the mesh they were found on (the search hashes every face).
  std::vector<std::pair<int, int>> proprietairesGardes;
  std::vector<long long> empreinteProprietaires;
  // The working views of the per-element model copies, made once per loop.
  struct VuesModele;
  VuesModele* vuesModele = nullptr;
  // The loop's own fields-per-solver array when none was given.
  std::vector<int> nbChampsParSolveurTemporaire;
};

// Builds the prototype (once, on the heap, never deleted).
void enregistreSolveurLineaire();
