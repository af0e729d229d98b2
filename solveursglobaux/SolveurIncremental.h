#pragma once

// The velocity-pressure non-linear solver in correction form. Each iteration
// solves for a velocity and a pressure correction from zero, adds them to the
// velocity and pressure, copies these into the parameter fields the element
// systems read, measures the residual of the new state and, when it grew by
// more than a factor, searches for a smaller correction factor. It stops on
// the ratios of the correction norms to the solution norms.
//
// Solution fields (nine, in this order): 0 velocity correction, 1 pressure
// correction (the two the linear system solves for), 2 velocity, 3 pressure,
// 4 to 6 three result fields with the components of field 4, 7 and 8 two
// one-component result fields. Parameter fields: 0 receives the velocity,
// 1 the pressure, 4 to 8 are copied into solution fields 4 to 8 at the end.
// Fields 0 to 3 cover one entity range.
//
// Boundary-face mirror: the parameter list holds one block per local solver
// (the volume solver's, then one per face solver); in the block of a face
// solver of 8 or 9 fields, field 5 receives the velocity too, in one of 11
// or 12 fields, field 2.

#include "solveursglobaux/SolveurNonLineaire.h"

#include <memory>
#include <vector>

class SolveurIncremental : public SolveurNonLineaire {
public:
  static const std::string nomType;

  // Factor of cut k (from 1) after the factor a: rule 1 halves a; rules 2
  // and 3 give 1/1.4^k and 1/1.1^k, any other rule 1/1.25^k.
  static double facteurCoupe(double regle, double a, int k);
  // The search. residus[0] is the initial residual of the iteration's
  // linear solve, residus[1] that of the updated state; on return
  // residus[1] is the residual of the state kept. It runs when facteur x
  // residus[1] > residus[0]: at most iterMax cuts while a > 0.001, the first
  // cut that does not lower the best residual ending it at the best factor.
  // Otherwise the full step is applied. Returns the factor kept.
  static double sousIncrementation(double* residus, double a, double facteur, double regle, double iterMax,
                                      const PasRecherche& pas);
  // Parameter positions of the boundary-face mirror, from the fields per
  // solver (entry 0 the volume solver, then nbFaces face solvers).
  static std::vector<int> positionsMiroir(const int* nbChampsParSolveur, int nbFaces);
  // The stop test: the iteration limit; or both ratios below their
  // precisions after the first iteration; or the velocity ratio below 1e-6;
  // or a zero initial residual. A residual that is not finite stops as such.
  static Arret testArretIncremental(int k, int iterMax, double rapportPression, double rapportVitesse,
                                    double precisionPression, double precisionVitesse, const double* residus);

  explicit SolveurIncremental(Exemplaire e);
  // The keys of SolveurNonLineaire, then "ArretSurCroissance", "Facteur",
  // "TypeSousInc", "IterSousInc", "Precision_Vitesse",
  // "Precision_Pression" and "PrecisionRelative" (the tolerance of every
  // linear solve).
  explicit SolveurIncremental(ManagerDeFichier* bloc);
  SolveurIncremental();
  ~SolveurIncremental() override;

  const std::string& donneNom() override;
  // Nine solution and nine parameter fields, or the job ends ("Erreur :").
  // The precision argument is not used. The converged flag is left as it
  // was. Returns 0, or the code of a linear solve that failed in PETSc.
  int Resoudre(double* temps, int nbChamps, Champ_Par** solutions, double precision, int testConvergence,
               int normeResidu) override;
  SolveurMatriciel* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurMatriciel* Clone() override;

  int donneArretSurCroissance() const { return arretSurCroissance; }
  double donneFacteur() const { return facteur; }
  double donneTypeSousInc() const { return typeSousInc; }
  double donneIterSousInc() const { return iterSousInc; }
  double donnePrecisionVitesse() const { return precisionVitesse; }
  double donnePrecisionPression() const { return precisionPression; }
  double donnePrecisionLineaire() const { return precisionLineaire; }

private:
  void lireCles();
  // Checks the two lists against the layout before anything is read.
  void verifieDisposition(int nbChamps, Champ_Par** F) const;
  // Velocity and pressure += their corrections, then the mirrors.
  void actualiseSolution(Champ_Par** F, const std::vector<Champ_Par*>& Q, const std::vector<Champ_Par*>& fictifs);
  // The velocity into the first fictitious field, the velocity parameter
  // Q[0] into the face blocks' velocity fields.
  void copieMiroirs(const Champ_Par* vitesse, const std::vector<Champ_Par*>& Q, const std::vector<Champ_Par*>& fictifs);
  // The lists handed back to the solver after every change of the fields.
  void redonne(std::vector<Champ_Par*>& Q, const std::vector<Champ_Par*>& fictifs);

  double facteurInitial = 0.0;
  int arretSurCroissance = 0;
  double facteur = 1.0;
  double typeSousInc = 2.0;
  double iterSousInc = 5.0;
  double precisionVitesse = 1e-5;
  double precisionPression = 1e-4;
  double precisionLineaire = 1e-6;
};

void enregistreSolveurIncremental();
