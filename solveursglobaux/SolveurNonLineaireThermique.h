#pragma once

// The non-linear solvers of heat transfer with phase change written in
// enthalpy. The element systems read the temperature T and the derivative
// dT/dH from parameter fields; after every enthalpy update the solver turns
// the new enthalpy into T and dT/dH through a material item built from the
// file named by the key "Fichier" (solveurs/MateriauxEnthalpie.h), writes
// them into those parameter fields and into the matching fields of the
// boundary-face solvers, then measures the residual of the new state and,
// when it grew by more than a factor, searches for a smaller step.
//
// Parameter fields (indices from 0, component 0 of each entity):
//   2 Cp, 4 a vector field, 5 H (written), 6 H at the start of the
//   increment, 7 T (written; the previous iterate before the update),
//   8 T at the start of the increment, 9 dT/dH (written), 10 a model input,
//   12 iteration count (increment form) or first primary phase fraction,
//   13 onwards the inputs of the material item.
// The parameter list holds one block per local solver, the volume solver's
// first, then one per face solver, of the sizes given by the fields-per-
// solver array; the face mirrors address positions inside those blocks.
//
// Every loop is collective: the temperature change is reduced to its
// maximum over the processes and the norms are summed over them, so all
// processes stop together; the messages are the master's.

#include "solveursglobaux/SolveurNonLineaire.h"

#include <memory>
#include <vector>

namespace nuv {
class MateriauEnthalpieTemperature;
class MateriauMicrosegregation;
class MateriauTabulationScalaire;
} // namespace nuv

// Iteration limit of both thermal loops until the data file sets its own.
constexpr int iterMaxThermique = 50;

// Enthalpy-temperature form: the solution field 0 is the enthalpy H itself.
// Stops when the largest change of temperature over all processes falls
// below "EpsilonT", or past "IterMax".
class SolveurNonLineaireThermique : public SolveurNonLineaire {
public:
  static const std::string nomType;

  // Parameter positions that receive T, dT/dH and H at a face solver's
  // block (-1: not written).
  struct Miroir {
    int T = -1, dTdH = -1, H = -1;
  };
  // From the fields per solver (entry 0 the volume solver, then nbFaces face
  // solvers): a block of 5 fields takes dT/dH, T, H at its positions 2, 3,
  // 4; one of 6 takes T, dT/dH, H at 2, 4, 5; other sizes only shift the
  // blocks after them.
  static std::vector<Miroir> positionsMiroir(const int* nbChampsParSolveur, int nbFaces);
  // Writes T, dT/dH and H of entity i into the mirrors.
  static void appliqueMiroirs(const std::vector<Miroir>& miroirs, Champ_Par* const* Q, int i, double T,
                              double dTdH, double H);

  // The line search. residus[0] is the initial residual of the iteration's
  // linear solve, residus[1] that of the full step; a the initial factor.
  // No search unless facteur x residus[1] > residus[0]: returns -2. Cuts
  // (rule 1: halving; otherwise 1/1.25^k) while a > 0.01; a cut at least as
  // good as the best so far becomes the best; the search ends after three
  // cuts in a row without one (one with arretSurCroissance) or at a <= 0.01,
  // and then the best state is applied and its residual evaluated again.
  // Returns the best factor, or -1 when no cut beat the full step.
  static double sousIncrementation(double* residus, double a, double facteur, double regle, bool arretSurCroissance,
                                   const PasRecherche& pas);

  // Largest |Tp - T| over the own entities of all processes (collective);
  // Tp receives the differences. Not a number, on every process, when some
  // difference is not finite.
  static double ecartMaximal(Champ_Par* Tp, const Champ_Par* T);
  // Sums of n values over all processes, in place (collective).
  static void sommeGlobale(double* valeurs, int n);

  explicit SolveurNonLineaireThermique(Exemplaire e);
  // The keys of SolveurNonLineaire, then "ArretSurCroissance" (0),
  // "Facteur" (1), "EpsilonT" (0.01), "IterMax" (50), "TypeSousInc" (1) and
  // the required "Fichier"; the job ends when it is missing or its law
  // cannot be built.
  explicit SolveurNonLineaireThermique(ManagerDeFichier* bloc);
  SolveurNonLineaireThermique();
  ~SolveurNonLineaireThermique() override;

  const std::string& donneNom() override;
  // The precision goes to every linear solve. Returns 0, or the code of a
  // linear solve that failed in PETSc.
  int Resoudre(double* temps, int nbChamps, Champ_Par** solutions, double precision, int testConvergence,
               int normeResidu) override;
  SolveurMatriciel* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurMatriciel* Clone() override;

  // T and dT/dH of every own entity of H from the law, into Q[7] and Q[9],
  // H into Q[5], and the face mirrors; ghosts updated. Phase fractions come
  // from Q[12] (two primary phases) and Q[13] onwards (secondary phases).
  void actualiseTemperature(Champ_Par* H, Champ_Par* const* Q);

  int donneArretSurCroissance() const { return arretSurCroissance; }
  double donneFacteur() const { return facteur; }
  double donneEpsilonT() const { return epsilonT; }
  double donneTypeSousInc() const { return typeSousInc; }
  nuv::MateriauEnthalpieTemperature* donneLoi() const { return loi.get(); }

private:
  void lireCles();
  // Checks the parameter list against what the conversion reads and writes.
  void verifieParametres(const Champ_Par* H) const;

  double facteurInitial = 0.0;
  int arretSurCroissance = 0;
  double facteur = 1.0;
  double epsilonT = 0.01;
  double typeSousInc = 1.0;
  std::unique_ptr<nuv::MateriauEnthalpieTemperature> loi;
};

// Enthalpy-increment form: solution field 0 is the increment dH (the unknown
// of the linear system), field 1 the enthalpy H, fields 2 to 7 optional
// outputs of the material item. Each iteration solves for dH, advances
// H := H + dH, converts, evaluates the residual at a zero increment, runs
// the line search on the step factor and stops on the correction ratio, the
// temperature change, the residual or the iteration limit.
class SolveurNonLineaireThermique_Inc : public SolveurNonLineaire {
public:
  static const std::string nomType;

  // Parameter positions that receive dT/dH and T at face solvers of 4, 5 or
  // 6 fields: positions 2 and 3 of their blocks.
  static std::vector<SolveurNonLineaireThermique::Miroir> positionsMiroir(const int* nbChampsParSolveur,
                                                                          int nbFaces);
  // The secant derivative (T - Tprecedente) / dH (0 when dH = 0), a zero
  // value replaced by 1/Cp, then raised to lambda/Cp.
  static double deriveeSecante(double T, double Tprecedente, double dH, double Cp, double lambda);
  // The line search over the step factor. residus as for the enthalpy form.
  // No search when not facteur x residus[1] > residus[0] or iterMax <= 0:
  // the full step is applied, 1 returned. Otherwise cuts by the rule
  // (1: halving; 2, 3 and others: 1/1.4^j, 1/1.1^j, 1/1.25^j) while
  // a > alphaMin; a strictly better cut becomes the best; two cuts in a row
  // without one (one with arretSurCroissance), or a <= alphaMin after a
  // failure, end the search with the best state applied and evaluated again.
  static double sousIncrementation(double* residus, double a, double facteur, double regle, int iterMax,
                                   double alphaMin, bool arretSurCroissance, const PasRecherche& pas);
  // The stop decision after iteration k (strict comparisons): with
  // epsilonResidu 0, any of ratio < epsilon, m < epsilonT or a stagnating
  // last linear solve; otherwise residual, m and ratio must all pass. The
  // first iteration never converges; past iterMax it stops unconverged, and
  // so does a change m that is not a number (nonFini).
  static Arret testArretThermique(int k, int iterMax, double epsilonResidu, const double* residus, double r,
                                  double epsilonT, double m, double epsilon, double rapport, double L0, double L1);

  explicit SolveurNonLineaireThermique_Inc(Exemplaire e);
  // The keys of SolveurNonLineaire, then "ArretSurCroissance",
  // "ArretSurNonConvergence", "LimiteDtDh" (positive), "Facteur",
  // "EpsilonT", "Epsilon", "EpsilonResidu", "ResiduPreconditionne",
  // "AlphaMin", "IterMax" (50), "TypeSousInc", "Segregation", and the
  // required "Fichier", whose file gives "Segregation", "CouplageCAFE",
  // "ExecuteParticulaire", "NouveauCouplage" and the material item.
  explicit SolveurNonLineaireThermique_Inc(ManagerDeFichier* bloc);
  SolveurNonLineaireThermique_Inc();
  ~SolveurNonLineaireThermique_Inc() override;

  const std::string& donneNom() override;
  // At least two solution fields. Past the iteration limit the job ends
  // with status 1 ("ArretSurNonConvergence" 1), or parameter 12 receives -1
  // and the converged flag 0. Returns 0, or the code of a failed PETSc solve.
  int Resoudre(double* temps, int nbChamps, Champ_Par** solutions, double precision, int testConvergence,
               int normeResidu) override;
  SolveurMatriciel* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurMatriciel* Clone() override;

  // The conversion of the new enthalpy S[1] (increment S[0]) into T and
  // dT/dH in the parameter fields Q, with the item outputs in O (the loop
  // checks the fields first); ghosts of every written field updated. One of
  // four paths:
  // the microsegregation item, the automaton coupling (H only), the
  // tabulated item, the enthalpy-temperature item.
  void actualiseTemperature(Champ_Par** S, Champ_Par* const* Q, Champ_Par** O);
  // H := H + dH over the own entities, then Q[5] := H.
  void ajouteIncrement(Champ_Par** S, Champ_Par* const* Q);

  int donneArretSurCroissance() const { return arretSurCroissance; }
  int donneArretSurNonConvergence() const { return arretSurNonConvergence; }
  double donneLimiteDtDh() const { return limiteDtDh; }
  double donneFacteur() const { return facteur; }
  double donneEpsilonT() const { return epsilonT; }
  double donneEpsilon() const { return epsilon; }
  double donneEpsilonResidu() const { return epsilonResidu; }
  double donneAlphaMin() const { return alphaMin; }
  double donneTypeSousInc() const { return typeSousInc; }
  double donneSegregation() const { return segregation; }
  bool donneResiduPreconditionne() const { return residuPreconditionne; }
  int donneCouplageCAFE() const { return couplageCAFE; }
  int donneExecuteParticulaire() const { return executeParticulaire; }
  bool donneNouveauCouplage() const { return nouveauCouplage; }

private:
  void lireCles();
  // Where the enthalpy-temperature path reads its inputs, from the settings
  // and the item (the same for every entity).
  struct PlanEntrees;
  PlanEntrees planEntrees() const;
  // Checks the fields against what the loop and the conversion use.
  void verifieChamps(int nbChamps, Champ_Par** S) const;
  void convertitMicrosegregation(Champ_Par** S, Champ_Par* const* Q);
  void convertitTabulation(Champ_Par** S, Champ_Par* const* Q);
  void convertitEnthalpieTemperature(Champ_Par** S, Champ_Par* const* Q, Champ_Par** O);

  double facteurPas = 0.0;
  int arretSurCroissance = 0;
  double facteur = 1.0;
  double epsilonT = 0.01;
  double typeSousInc = 1.0;
  double epsilon = 1e-5;
  double epsilonResidu = 0.0;
  double alphaMin = 0.05;
  double segregation = 0.0;
  bool residuPreconditionne = true;
  int arretSurNonConvergence = 1;
  int couplageCAFE = 0;
  int executeParticulaire = 1;
  std::unique_ptr<nuv::MateriauEnthalpieTemperature> enthalpieTemperature;
  std::unique_ptr<nuv::MateriauTabulationScalaire> tabulation;
  std::unique_ptr<nuv::MateriauMicrosegregation> microsegregation;
  // Held as 1 / "LimiteDtDh".
  double limiteDtDh = 0.1;
  bool nouveauCouplage = false;
};

void enregistreSolveurNonLineaireThermique();
void enregistreSolveurNonLineaireThermique_Inc();
