#pragma once

// The non-linear global solvers: fixed-point loops on the element systems that
// the local solver computes at the current values of the fields. Whether an
// iteration is a Picard or a Newton step depends only on the element matrices;
// the solution of each linear system is the new state of the solution fields.
//
// SolveurNonLineaire solves a system assembled at the end of the previous
// iteration; SolveurNonLineaireConvergence assembles again before every
// solve; SolveurNonLineaireSousInc adds a halving line search between the
// previous and the new state. All three share the settings read here, the
// converged flag, the per-iteration models and the stop test.
//
// Every loop is collective: the residual norms are global values, so all
// processes take the same branch; the messages are the master's.

#include "solveursglobaux/SolveurLineaire.h"

#include <functional>
#include <string>
#include <vector>

class SolveurNonLineaire : public SolveurLineaire {
public:
  static const std::string nomType;

  // Why a loop stopped after an iteration, or that it goes on.
  enum class Arret { aucun, converge, limite, nonFini };

  // What the stop test reads after iteration k: L0 and L1 are the initial and
  // final residual norms of the iteration's linear solve.
  struct EtatIteration {
    int k = 0;
    int iterMax = 0;
    double precisionRelative = 0.0; // P
    double residuInitial = 0.0;     // r_init, the residual of the start state
    double residu = 0.0;            // r, the residual of the new state
    double precision = 0.0;         // A, the caller's absolute precision
    double residuLineaireInitial = 0.0;
    double residuLineaireFinal = 0.0;
    // The relative and absolute tests only count when A > 0.
    bool testsSiPrecisionPositive = false;
  };

  // Strict comparisons throughout. A residual that is not a finite number
  // meets no test: it stops the loop as such. Past the iteration limit the
  // loop stops unconverged even when a test holds; a stagnating linear solve
  // within the limit counts as converged.
  static Arret testArret(const EtatIteration& e);

  // Tolerance of a linear solve: P x r_init x FcDiv, raised to r x
  // TauxConvergenceMin and to A x FcDiv when they are larger.
  static double toleranceLineaire(double precisionRelative, double residuInitial, double residu, double precision,
                                  double tauxConvergenceMin, double fcDiv);

  // The two steps a line search takes on the solver's state: put the state at
  // the fraction a of the step, and evaluate the residual there.
  struct PasRecherche {
    std::function<void(double)> applique;
    std::function<double()> residu;
  };

  // Prototype: registers under "SolveurNonLineaire" and prints the name when
  // verbose. The two-argument form serves the derived solvers.
  explicit SolveurNonLineaire(Exemplaire e);
  SolveurNonLineaire(Exemplaire e, const std::string& nom);
  // The linear solver's keys, then "PrecisionRelative", "IterMax",
  // "Optimisation" and, with Optimisation on, "TauxConvergenceMin" and
  // "FcDiv".
  explicit SolveurNonLineaire(ManagerDeFichier* bloc);
  // The settings of an empty block.
  SolveurNonLineaire();
  ~SolveurNonLineaire() override;

  const std::string& donneNom() override;
  // Returns 0, or the code of a linear solve that failed in PETSc (the loop
  // then stops at once, every process alike).
  int Resoudre(double* temps, int nbChamps, Champ_Par** solutions, double precision, int testConvergence,
               int normeResidu) override;
  // 1 when the last Resoudre stopped on a test within the iteration limit.
  int getCodeDeConvergenceNL() override;
  SolveurMatriciel* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurMatriciel* Clone() override;

  // Element by element over the local elements: the local solver's update of
  // the fields' values on the element; value sets of one node (element and
  // constant fields) are written back into the fields, the others not. The
  // ghost copies of the written fields are then updated (collective).
  virtual int miseAJourLocale(Champ_Par** champs, int nbChamps);

  // The models run at every iteration, in order, whenever the solution
  // fields have changed and before the residual of the new state is
  // evaluated. They are not owned. Prints "size=" and the new count on every
  // process.
  void ajouteModele(Modele* modele);
  void executeActionsIteration();

  double donnePrecisionRelative() const { return precisionRelative; }
  int donneOptimisation() const { return optimisation; }
  double donneTauxConvergenceMin() const { return tauxConvergenceMin; }
  double donneFcDiv() const { return fcDiv; }
  int donneIterMax() const { return nbIterMaxNonLineaire; }
  // Iterations of the last Resoudre.
  int donneNbIterationsNonLineaires() const { return iterationsNonLineaires; }
  const std::vector<Modele*>& donneModeles() const { return modeles; }

protected:
  // The stop test's inputs from this solver's settings.
  EtatIteration etat(int k, double residuInitial, double residu, double precision, double residuLineaireInitial,
                     double residuLineaireFinal) const;
  // The tolerance of a solve from this solver's settings.
  double tolerance(double residuInitial, double residu, double precision) const;
  // The master's lines at the start and end of an iteration.
  static void afficheIteration(const char* texte, int k);
  static void afficheTemps(double assemblage, double resolution);
  // The start of every loop: stop flag cleared, the system created with the
  // two codes.
  void demarre(int testConvergence, int normeResidu);
  // The end of every loop: converged flag, times, the system released;
  // `residu` is the last non-linear residual, for the message.
  void termine(Arret fin, int k, double residu, const double* totaux, double* temps);
  // What a loop returns: `erreur` when a linear solve failed; for a loop
  // stopped on a value that is not a finite number (`grandeur`, the
  // residual by default), a failed solve (PETSc's floating-point code), its
  // message for donneMessageEchec, the same on every process; 0 otherwise.
  int codeFin(Arret fin, int k, int erreur, const char* grandeur = "le residu non lineaire");
  // Master line when the loop stopped at the iteration limit, with the last
  // residual.
  void signaleArret(Arret fin, int k, double residu);

  double precisionRelative = 0.0;
  int optimisation = 0;
  double tauxConvergenceMin = 0.0;
  double fcDiv = 1.0;
  int arret = 0;
  int converge = 0;
  int iterationsNonLineaires = 0;
  std::vector<Modele*> modeles;

private:
  void lireCles();
};

// Assembles again at the current state before every solve; the relative and
// absolute tests only count when the precision argument is positive.
class SolveurNonLineaireConvergence : public SolveurNonLineaire {
public:
  static const std::string nomType;
  explicit SolveurNonLineaireConvergence(Exemplaire e);
  explicit SolveurNonLineaireConvergence(ManagerDeFichier* bloc);
  SolveurNonLineaireConvergence();

  const std::string& donneNom() override;
  int Resoudre(double* temps, int nbChamps, Champ_Par** solutions, double precision, int testConvergence,
               int normeResidu) override;
  SolveurMatriciel* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurMatriciel* Clone() override;
};

// After every solve, a line search between the previous state U0 and the new
// one U1: while the residual is above half the previous one, the step is
// halved; the best fraction is kept, and a step that no fraction brings
// within 5 % of the previous residual is taken whole.
class SolveurNonLineaireSousInc : public SolveurNonLineaire {
public:
  static const std::string nomType;
  explicit SolveurNonLineaireSousInc(Exemplaire e);
  // The keys of SolveurNonLineaire, then "ArretSurCroissance" (default 0).
  explicit SolveurNonLineaireSousInc(ManagerDeFichier* bloc);
  SolveurNonLineaireSousInc();

  // The search itself. residus[0] is the previous residual, residus[1] that
  // of the full step, on entry; on return residus[1] is the residual of the
  // state the fields hold. a is the initial factor (1). Returns the fraction
  // kept. The fractions tried are 0.5, 0.25, ... while above 0.01; with
  // arretSurCroissance the first one that does not lower the best residual
  // ends the search.
  static double sousIncrementation(double* residus, double a, bool arretSurCroissance, const PasRecherche& pas);

  const std::string& donneNom() override;
  int Resoudre(double* temps, int nbChamps, Champ_Par** solutions, double precision, int testConvergence,
               int normeResidu) override;
  SolveurMatriciel* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurMatriciel* Clone() override;

  int donneArretSurCroissance() const { return arretSurCroissance; }

private:
  int arretSurCroissance = 0;
};

// Build the prototypes (once, on the heap, never deleted).
void enregistreSolveurNonLineaire();
void enregistreSolveurNonLineaireConvergence();
void enregistreSolveurNonLineaireSousInc();
