// The non-linear global solvers: the stop tests, the linear tolerance, the
// two line searches and the boundary-face mirror as pure functions over tables
// of cases; the settings read from solver blocks; complete solves of a P1
// problem with a cubic reaction, in Picard and Newton forms, that must reach
// the root at every node with the same iteration count at every process
// count; the per-iteration models and the element-wise update.
#include <petscsys.h>

#include "ProblemeP1Essai.h"
#include "SolveurP1Essai.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "commun/DossierTemporaire.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "modeles/Modele.h"
#include "solveursglobaux/SolveurIncremental.h"
#include "solveursglobaux/SolveurNonLineaire.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace essai;
using Arret = SolveurNonLineaire::Arret;

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Called by the tests that build solvers or fields by type name. The static flag makes later calls
// return at once, so one process registers its types a single time however many tests run in it.
void enregistre()
{
  static bool fait = false;
  if (fait) return;
  fait = true;
  modeVerbeux = false;
  enregistreExemplaires();
}

// --- Stop test -------------------------------------------------------------------

struct CasArret {
  // Printed after a failing comparison, since one loop runs the whole table and the line number
  // alone would not tell the rows apart.
  const char* nom;
  int k, iterMax;
  // P and A are the relative and absolute precisions, rInit and r the first and current non-linear
  // residuals, L0 and L1 the linear residual before and after the linear solve. The loop in the
  // test below fixes this mapping.
  double P, rInit, r, A, L0, L1;
  bool siPrecisionPositive;
  Arret attendu;
};

// The rows fix the priority of the outcomes as well as the thresholds. A residual that is not
// finite wins over the limit (k = 200 of 100 gives nonFini), and the limit wins over convergence
// (k = 101 gives limite although 1e-9 is below 1e-6). With a limit of 0, iteration 1 is already
// beyond it, even for a zero residual.
TEST(ArretNonLineaire, Table)
{
  // Comparisons are strict: 1e-3 against 1e-3 * 1.0 does not converge, 0.9e-3 does. Stagnation
  // means a linear solve that gained less than a factor 10. L0 = 1e-6 to L1 = 0.5e-6 at the
  // threshold converges, exactly 1e-7 does not, and L0 = 1e-3 far above a threshold of 1e-6 does
  // not either. With the last flag set, a zero A disables the relative test (0.1 against 0.5 goes
  // on) but not the stagnation exit.
  const CasArret cas[] = {
      {"relatif_egal", 3, 100, 1e-3, 1.0, 1e-3, 0.0, 1.0, 1e-3, false, Arret::aucun},
      {"relatif", 3, 100, 1e-3, 1.0, 0.9e-3, 0.0, 1.0, 1e-3, false, Arret::converge},
      {"absolu_egal", 3, 100, 0.0, 1.0, 1e-6, 1e-6, 1.0, 1e-3, false, Arret::aucun},
      {"absolu", 3, 100, 0.0, 1.0, 0.5e-6, 1e-6, 1.0, 1e-3, false, Arret::converge},
      {"iter_max_0", 1, 0, 0.0, 1.0, 0.0, 1e-6, 1.0, 1e-3, false, Arret::limite},
      {"derniere_iteration_permise", 100, 100, 0.0, 1.0, 1e-9, 1e-6, 1.0, 1e-3, false, Arret::converge},
      {"au_dela_de_la_limite", 101, 100, 0.0, 1.0, 1e-9, 1e-6, 1.0, 1e-3, false, Arret::limite},
      {"stagnation_absolue", 3, 100, 0.0, 1.0, 1e-2, 1e-6, 1e-6, 0.5e-6, false, Arret::converge},
      {"stagnation_loin_du_seuil", 3, 100, 0.0, 1.0, 1e-2, 1e-6, 1e-3, 0.5e-3, false, Arret::aucun},
      {"stagnation_relative", 3, 100, 1e-3, 1.0, 0.5, 1e-9, 1e-3, 0.5e-3, false, Arret::converge},
      {"stagnation_facteur_10_egal", 3, 100, 0.0, 1.0, 1e-2, 1e-6, 1e-6, 1e-7, false, Arret::aucun},
      {"residu_nan", 200, 100, 1e-3, 1.0, nan, 1e-6, 1.0, 1.0, false, Arret::nonFini},
      {"residu_infini", 2, 100, 1e-3, 1.0, inf, 1e-6, 1.0, 1e-3, false, Arret::nonFini},
      {"convergence_A_nul", 3, 100, 0.5, 1.0, 0.1, 0.0, 1.0, 1e-2, true, Arret::aucun},
      {"convergence_A_positif", 3, 100, 0.5, 1.0, 0.1, 1e-12, 1.0, 1e-2, true, Arret::converge},
      {"convergence_A_nul_stagnation", 3, 100, 0.5, 1.0, 0.9, 0.0, 1.0, 0.5, true, Arret::converge},
  };
  for (const CasArret& c : cas) {
    SolveurNonLineaire::EtatIteration e;
    e.k = c.k;
    e.iterMax = c.iterMax;
    e.precisionRelative = c.P;
    e.residuInitial = c.rInit;
    e.residu = c.r;
    e.precision = c.A;
    e.residuLineaireInitial = c.L0;
    e.residuLineaireFinal = c.L1;
    e.testsSiPrecisionPositive = c.siPrecisionPositive;
    EXPECT_EQ(SolveurNonLineaire::testArret(e), c.attendu) << c.nom;
  }
}

// The expected values follow max(fc * P * rInit, fc * A, taux * r). With P = 1e-3, rInit = 2, fc =
// 0.1 and taux = 1e-4, the first term is 2e-4. A residual of 1 gives 1e-4 for the last term and
// loses, a residual of 10 gives 1e-3 and wins. A rate of 0 with a factor of 1 leaves the plain
// threshold.
TEST(ArretNonLineaire, ToleranceLineaire)
{
  struct Cas {
    const char* nom;
    double P, rInit, r, A, taux, fc, attendu;
  } cas[] = {
      {"sans_optimisation_relatif", 1e-3, 2.0, 1.0, 1e-6, 0.0, 1.0, 2e-3},
      {"sans_optimisation_absolu", 0.0, 2.0, 1.0, 1e-6, 0.0, 1.0, 1e-6},
      {"optimisation_relatif", 1e-3, 2.0, 1.0, 1e-6, 1e-4, 0.1, 2e-4},
      {"optimisation_taux", 1e-3, 2.0, 10.0, 1e-6, 1e-4, 0.1, 1e-3},
      {"optimisation_absolu", 1e-3, 2.0, 1.0, 1.0, 1e-4, 0.1, 0.1},
  };
  for (const Cas& c : cas)
    EXPECT_DOUBLE_EQ(SolveurNonLineaire::toleranceLineaire(c.P, c.rInit, c.r, c.A, c.taux, c.fc), c.attendu) << c.nom;
}

struct CasArretIncremental {
  const char* nom;
  int k;
  // The ratios compare the corrections of pressure and velocity with their fields, and r0 and r1
  // become the two-entry residual table handed to the test.
  double rapportPression, rapportVitesse, r0, r1;
  Arret attendu;
};

// Two small ratios count from the second iteration on, so the same values give aucun at k = 1 and
// converge at k = 2. A velocity ratio strictly below a tenth of its precision (1e-6 here) is
// enough alone, even at k = 1; this is why the other rows use 2e-6. A zero first residual
// converges at once. Ratios that are nan or inf merely fail their comparisons, whereas a nan
// residual gives nonFini.
TEST(ArretNonLineaire, TableIncrementale)
{
  // Iteration limit 10, pressure precision 1e-4, velocity precision 1e-5.
  const CasArretIncremental cas[] = {
      {"premiere_iteration_rapports", 1, 1e-5, 2e-6, 1.0, 1.0, Arret::aucun},
      {"deuxieme_iteration_rapports", 2, 1e-5, 2e-6, 1.0, 1.0, Arret::converge},
      {"pression_egale", 2, 1e-4, 2e-6, 1.0, 1.0, Arret::aucun},
      {"vitesse_seule", 1, 1.0, 0.9e-6, 1.0, 1.0, Arret::converge},
      {"vitesse_egale", 1, 1.0, 1e-6, 1.0, 1.0, Arret::aucun},
      {"residu_initial_nul", 1, 1.0, 1.0, 0.0, 1.0, Arret::converge},
      {"normes_nulles", 5, nan, inf, 1.0, 1.0, Arret::aucun},
      {"limite", 11, 1e-9, 1e-9, 1.0, 1.0, Arret::limite},
      {"residu_nan", 2, 1.0, 1.0, 1.0, nan, Arret::nonFini},
  };
  for (const CasArretIncremental& c : cas) {
    const double residus[2] = {c.r0, c.r1};
    EXPECT_EQ(SolveurIncremental::testArretIncremental(c.k, 10, c.rapportPression, c.rapportVitesse, 1e-4, 1e-5,
                                                      residus),
              c.attendu)
        << c.nom;
  }
}

// --- Line searches ---------------------------------------------------------------------

// A state that only records the fractions applied; the residual of fraction
// a is g(a).
struct RechercheEssai {
  // Fractions in the order they were applied, returns to an earlier state included. The tests
  // compare this whole sequence, not just the final fraction.
  std::vector<double> appliques;
  // Starts at 1 because a search is entered with the full step already taken: a residual asked for
  // before any cut must be that of the full step.
  double courant = 1.0;
  // Both callbacks capture this object, which must therefore outlive the returned step. The
  // function g is copied into the residual callback, so a temporary lambda may be passed.
  SolveurNonLineaire::PasRecherche pas(std::function<double(double)> g)
  {
    SolveurNonLineaire::PasRecherche p;
    p.applique = [this](double a) {
      appliques.push_back(a);
      courant = a;
    };
    // Takes no fraction as argument: it answers for the last one applied, so a search that reads
    // the residual before applying its cut gets the value of the old state.
    p.residu = [this, g] { return g(courant); };
    return p;
  }
};

// Gives base^1 to base^n, or their reciprocals when inverse is set: 1.4 with n = 5 inverted runs
// from 1/1.4 = 0.714 down to 1/5.378 = 0.186.
std::vector<double> puissances(double base, int n, bool inverse)
{
  std::vector<double> v;
  for (int k = 1; k <= n; ++k) v.push_back(inverse ? 1.0 / std::pow(base, k) : std::pow(base, k));
  return v;
}

// The size assertion leaves this function before the loop could index past the shorter list. It
// does not leave the calling test, which goes on with its other checks.
void compare(const std::vector<double>& obtenu, const std::vector<double>& attendu, const char* nom)
{
  ASSERT_EQ(obtenu.size(), attendu.size()) << nom;
  for (std::size_t i = 0; i < obtenu.size(); ++i) EXPECT_DOUBLE_EQ(obtenu[i], attendu[i]) << nom << " " << i;
}

// Search by halving, where the best state seen is kept and a cut that is no better is undone by
// applying the best fraction again. A full step that falls from 1.0 to 0.4 is accepted untouched,
// one that falls only to 0.8 is cut but not announced, and one that grows is announced. A nan
// residual is left as it is and no cut is tried.
TEST(RechercheLineaire, SousIncParMoities)
{
  struct Cas {
    const char* nom;
    double r0, r1;
    bool arretSurCroissance;
    std::function<double(double)> g;
    std::vector<double> appliques;
    double retour, residuFinal;
    bool annonce, relachee;
  };
  // Every cut worse than the full step: after each one the best state (the
  // full step) is evaluated again.
  std::vector<double> pires;
  // Seven cuts fit, from 0.5 to 0.0078125, since the next half, 0.0039, is under the bound. Each
  // is followed by a return to 1, which makes 14 applied fractions.
  for (double a = 0.5; a > 0.005; a *= 0.5) {
    pires.push_back(a);
    pires.push_back(1.0);
  }
  // The first cut improves on the full step and becomes the best state, so no return follows it.
  // The six smaller ones only equal it, and a tie does not replace the best: each is undone by
  // going back to 0.5.
  std::vector<double> egalites{0.5};
  for (double a = 0.25; a > 0.005; a *= 0.5) {
    egalites.push_back(a);
    egalites.push_back(0.5);
  }
  std::vector<double> relachees{0.5};
  for (double a = 0.25; a > 0.005; a *= 0.5) {
    relachees.push_back(a);
    relachees.push_back(0.5);
  }
  // Even the best cut, 2.5, stays far above the starting residual of 1.0, so the search gives up
  // and takes the full step after all. The list is that of the ties plus this last move, and the
  // residual reported is again 3.0.
  relachees.push_back(1.0);
  const Cas cas[] = {
      {"pas_plein_suffisant", 1.0, 0.4, false, [](double) { return 9.0; }, {}, 1.0, 0.4, false, false},
      {"entre_moitie_et_precedent", 1.0, 0.8, false, [](double a) { return a < 1 ? 0.3 : 0.8; }, {0.5}, 0.5, 0.3,
       false, false},
      {"toutes_pires", 1.0, 1.02, false, [](double a) { return a < 1 ? 2.0 : 1.02; }, pires, 1.0, 1.02, true, false},
      {"arret_sur_croissance", 1.0, 1.02, true, [](double a) { return a < 1 ? 2.0 : 1.02; }, {0.5, 1.0}, 1.0, 1.02,
       true, false},
      {"egalite_garde_la_plus_grande", 1.0, 0.9, false, [](double a) { return a < 1 ? 0.7 : 0.9; }, egalites, 0.5,
       0.7, false, false},
      {"solution_relachee", 1.0, 3.0, false, [](double a) { return a < 1 ? 2.5 : 3.0; }, relachees, 1.0, 3.0, true,
       true},
      {"residu_nan", 1.0, nan, false, [](double) { return 0.0; }, {}, 1.0, nan, false, false},
  };
  for (const Cas& c : cas) {
    RechercheEssai essai;
    double residus[2] = {c.r0, c.r1};
    // The capture wraps the search alone, because the messages are part of what each row expects.
    testing::internal::CaptureStdout();
    const double retour =
        SolveurNonLineaireSousInc::sousIncrementation(residus, 1.0, c.arretSurCroissance, essai.pas(c.g));
    const std::string sortie = testing::internal::GetCapturedStdout();
    compare(essai.appliques, c.appliques, c.nom);
    EXPECT_DOUBLE_EQ(retour, c.retour) << c.nom;
    // A nan compares unequal to itself, so the row that expects one needs its own branch.
    if (std::isnan(c.residuFinal))
      EXPECT_TRUE(std::isnan(residus[1])) << c.nom;
    else
      EXPECT_DOUBLE_EQ(residus[1], c.residuFinal) << c.nom;
    // The starting residual is an input: the search may overwrite the second entry but must leave
    // the first unchanged.
    EXPECT_EQ(residus[0], c.r0) << c.nom;
    EXPECT_EQ(sortie.find("Sous Incrementation ...\n") != std::string::npos, c.annonce && rangEssai() == 0)
        << c.nom << sortie;
    // Every process takes the full step and says so.
    EXPECT_EQ(sortie.find("Solution relachee\n") != std::string::npos, c.relachee) << c.nom << sortie;
  }
}

// Here the rule number picks the divisor: 1 halves, 2 divides by 1.4, 3 by 1.1 and 7 by 1.25.
// Cutting starts when factor * r1 exceeds r0, so with factor 2 a residual of 0.4 passes (0.8) and
// 0.6 does not (1.2). It goes on while the residual falls and undoes the first cut that makes it
// rise.
TEST(RechercheLineaire, CoupesIncrementales)
{
  struct Cas {
    const char* nom;
    // Rule and limit are doubles because the solver holds these two settings as doubles.
    double regle, iterMax, facteur, r0, r1;
    std::function<double(double)> g;
    std::vector<double> appliques;
    double retour;
    bool annonce;
  };
  // The residual falls with each cut, so nothing but the limit or the smallest fraction ends the
  // search. Under halving it passes below r0 = 1 at a = 0.0625 (0.625) and the cuts still continue
  // to the tenth.
  const auto lineaire = [](double a) { return 10.0 * a; };
  // Halving goes below 0.001 after ten cuts, whatever the limit.
  const std::vector<double> moities = puissances(0.5, 10, false);
  // When no growth is seen the full step is still applied once, hence the list {1.0}. With a limit
  // of 0 the search is announced but applies nothing. In coupe_pire the residuals go 10, 5, 6, so
  // 0.25 is undone by applying 0.5 again.
  const Cas cas[] = {
      {"regle_1", 1.0, 20.0, 1.0, 1.0, 10.0, lineaire, moities, moities.back(), true},
      {"regle_2", 2.0, 5.0, 1.0, 1.0, 10.0, lineaire, puissances(1.4, 5, true), 1.0 / std::pow(1.4, 5), true},
      {"regle_3", 3.0, 5.0, 1.0, 1.0, 10.0, lineaire, puissances(1.1, 5, true), 1.0 / std::pow(1.1, 5), true},
      {"regle_7", 7.0, 5.0, 1.0, 1.0, 10.0, lineaire, puissances(1.25, 5, true), 1.0 / std::pow(1.25, 5), true},
      {"sans_croissance", 2.0, 5.0, 1.0, 1.0, 0.9, lineaire, {1.0}, 1.0, false},
      {"facteur_tolere", 2.0, 5.0, 2.0, 1.0, 0.4, lineaire, {1.0}, 1.0, false},
      {"facteur_depasse", 2.0, 1.0, 2.0, 1.0, 0.6, [](double a) { return 0.6 * a; }, {1.0 / 1.4}, 1.0 / 1.4, true},
      {"aucune_coupe_permise", 2.0, 0.0, 1.0, 1.0, 10.0, lineaire, {}, 1.0, true},
      {"coupe_pire", 1.0, 5.0, 1.0, 1.0, 10.0, [](double a) { return a == 0.25 ? 6.0 : 10.0 * a; },
       {0.5, 0.25, 0.5}, 0.5, true},
      {"premiere_coupe_pire", 1.0, 5.0, 1.0, 1.0, 10.0, [](double a) { return a < 1 ? 20.0 : 10.0; }, {0.5, 1.0},
       1.0, true},
  };
  for (const Cas& c : cas) {
    RechercheEssai essai;
    double residus[2] = {c.r0, c.r1};
    testing::internal::CaptureStdout();
    const double retour =
        SolveurIncremental::sousIncrementation(residus, 1.0, c.facteur, c.regle, c.iterMax, essai.pas(c.g));
    const std::string sortie = testing::internal::GetCapturedStdout();
    compare(essai.appliques, c.appliques, c.nom);
    EXPECT_DOUBLE_EQ(retour, c.retour) << c.nom;
    EXPECT_EQ(sortie.find("Sous Incrementation ...\n") != std::string::npos, c.annonce && rangEssai() == 0)
        << c.nom << sortie;
  }
}

// The first entry is the volume solver and the rest are boundary solvers; a position is the
// block's starting offset plus 5 for sizes 8 and 9, or plus 2 for sizes 11 and 12. For {2, 1, 8,
// 11} the blocks start at 0, 2, 3 and 11, which gives 3 + 5 = 8 and 11 + 2 = 13. A 9 in first
// place gives nothing, since it is the volume's.
TEST(Disposition, MiroirDesSolveursFrontiere)
{
  struct Cas {
    const char* nom;
    std::vector<int> parSolveur;
    std::vector<int> attendu;
  } cas[] = {
      {"bloc_8", {3, 8}, {8}},           {"bloc_9", {3, 9}, {8}},         {"bloc_11", {3, 11}, {5}},
      {"bloc_12", {3, 12}, {5}},         {"autres_tailles", {3, 4, 10}, {}}, {"volume_seul", {9}, {}},
      {"deux_blocs", {2, 1, 8, 11}, {8, 13}},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(SolveurIncremental::positionsMiroir(c.parSolveur.data(), static_cast<int>(c.parSolveur.size()) - 1),
              c.attendu)
        << c.nom;
  // A null table yields no positions even when the count claims two boundary solvers.
  EXPECT_TRUE(SolveurIncremental::positionsMiroir(nullptr, 2).empty());
}

// --- Settings ----------------------------------------------------------------------------

std::unique_ptr<SolveurMatriciel> depuisBloc(const DossierTemporaire& dossier, const std::string& type,
                                             const std::string& cles)
{
  // Numbers the files so that several blocks written in the same directory, as one test does, do
  // not overwrite each other.
  static int numero = 0;
  const std::string fichier = dossier / ("solveur_" + std::to_string(++numero) + ".kwd");
  // The stream is a temporary: it is flushed and closed at the end of this statement, before the
  // file is read back.
  std::ofstream(fichier) << "{ Solveur= { Type= " << type << " } " << cles << " }\n";
  ManagerDeFichier donnees(fichier);
  // The solver reads its block when it is built.
  std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle("Solveur"));
  // The returned solver outlives both readers, which are destroyed here. Its settings must have
  // been taken by now, and the block must not be read later.
  return std::unique_ptr<SolveurMatriciel>(SolveurMatriciel::creeSolveurMatriciel(bloc.get()));
}

// The rate and the factor are taken from the block only when Optimisation is non-zero. Given
// without it they stay at 0 and 1, the neutral values of toleranceLineaire. With it and no keys
// they become 1e-4 and 0.1. An IterMax of 0 is kept, not replaced by the default of 100.
TEST(Reglages, ClesEtDefauts)
{
  enregistre();
  DossierTemporaire dossier;
  struct Cas {
    const char* type;
    const char* cles;
    double P;
    int iterMax, optimisation;
    double taux, fc;
  } cas[] = {
      {"SolveurNonLineaire", "", 0.0, 100, 0, 0.0, 1.0},
      {"SolveurNonLineaire", "{ Optimisation= 1 }", 0.0, 100, 1, 1e-4, 0.1},
      {"SolveurNonLineaire", "{ PrecisionRelative= 1e-3 } { IterMax= 7 } { Optimisation= 2 }"
                             " { TauxConvergenceMin= 0.5 } { FcDiv= 0.25 }",
       1e-3, 7, 2, 0.5, 0.25},
      {"SolveurNonLineaire", "{ TauxConvergenceMin= 0.5 } { FcDiv= 0.25 }", 0.0, 100, 0, 0.0, 1.0},
      {"SolveurNonLineaireConvergence", "{ IterMax= 0 }", 0.0, 0, 0, 0.0, 1.0},
      {"SolveurNonLineaireSousInc", "", 0.0, 100, 0, 0.0, 1.0},
      {"SolveurIncremental", "{ PrecisionRelative= 1e-8 }", 1e-8, 100, 0, 0.0, 1.0},
  };
  testing::internal::CaptureStdout();
  for (const Cas& c : cas) {
    auto s = depuisBloc(dossier, c.type, c.cles);
    auto* n = dynamic_cast<SolveurNonLineaire*>(s.get());
    ASSERT_NE(n, nullptr) << c.type;
    EXPECT_EQ(n->donneNom(), c.type);
    EXPECT_EQ(n->donnePrecisionRelative(), c.P) << c.type << c.cles;
    EXPECT_EQ(n->donneIterMax(), c.iterMax) << c.type << c.cles;
    EXPECT_EQ(n->donneOptimisation(), c.optimisation) << c.type << c.cles;
    EXPECT_EQ(n->donneTauxConvergenceMin(), c.taux) << c.type << c.cles;
    EXPECT_EQ(n->donneFcDiv(), c.fc) << c.type << c.cles;
    EXPECT_EQ(n->getCodeDeConvergenceNL(), 0) << c.type;
  }
  testing::internal::GetCapturedStdout();

  // A solver built without a block has the settings of an empty one.
  const std::string types[] = {"SolveurNonLineaire", "SolveurNonLineaireConvergence", "SolveurNonLineaireSousInc",
                               "SolveurIncremental"};
  // This path goes through creation by name, without a data file, so it checks the members' own
  // initial values rather than the defaults of the reader.
  for (const std::string& type : types) {
    std::unique_ptr<SolveurMatriciel> clone(SolveurMatriciel::creeParNom(type));
    auto* n = dynamic_cast<SolveurNonLineaire*>(clone.get());
    ASSERT_NE(n, nullptr) << type;
    EXPECT_EQ(n->donneNom(), type);
    EXPECT_EQ(n->donneIterMax(), 100) << type;
    EXPECT_EQ(n->donnePrecisionRelative(), 0.0) << type;
    EXPECT_EQ(n->donneFcDiv(), 1.0) << type;
  }
  SolveurIncremental vide;
  EXPECT_EQ(vide.donneFacteur(), 1.0);
  EXPECT_EQ(vide.donneTypeSousInc(), 2.0);
  EXPECT_EQ(vide.donneIterSousInc(), 5.0);
  EXPECT_EQ(vide.donnePrecisionVitesse(), 1e-5);
  EXPECT_EQ(vide.donnePrecisionPression(), 1e-4);
  EXPECT_EQ(vide.donnePrecisionLineaire(), 1e-6);

  // Values outside their range are corrected instead of refused: a factor of 0.5 is raised to 1
  // and a growth flag of 3 becomes 1. An IterSousInc of 0 is valid and means that no cut is
  // allowed.
  auto s = depuisBloc(dossier, "SolveurIncremental",
                      "{ Facteur= 0.5 } { ArretSurCroissance= 3 } { TypeSousInc= 7 } { IterSousInc= 0 }"
                      " { Precision_Vitesse= 1e-3 } { Precision_Pression= 1e-2 } { PrecisionRelative= 1e-8 }");
  auto& inc = dynamic_cast<SolveurIncremental&>(*s);
  EXPECT_EQ(inc.donneFacteur(), 1.0);
  EXPECT_EQ(inc.donneArretSurCroissance(), 1);
  EXPECT_EQ(inc.donneTypeSousInc(), 7.0);
  EXPECT_EQ(inc.donneIterSousInc(), 0.0);
  EXPECT_EQ(inc.donnePrecisionVitesse(), 1e-3);
  EXPECT_EQ(inc.donnePrecisionPression(), 1e-2);
  EXPECT_EQ(inc.donnePrecisionLineaire(), 1e-8);
  // The factor has a lower bound of 1 but 2.5 passes unchanged. Without a PrecisionRelative key
  // the linear precision stays at 1e-6, although the general relative precision then defaults to
  // 0.
  auto t = depuisBloc(dossier, "SolveurIncremental", "{ Facteur= 2.5 }");
  EXPECT_EQ(dynamic_cast<SolveurIncremental&>(*t).donneFacteur(), 2.5);
  EXPECT_EQ(dynamic_cast<SolveurIncremental&>(*t).donnePrecisionLineaire(), 1e-6);
  auto u = depuisBloc(dossier, "SolveurNonLineaireSousInc", "{ ArretSurCroissance= 1 }");
  EXPECT_EQ(dynamic_cast<SolveurNonLineaireSousInc&>(*u).donneArretSurCroissance(), 1);
}

// --- Complete solves -------------------------------------------------------------------

// A model that writes its name into a shared trace at each run.
class ModeleTrace : public Modele {
public:
  // Keeps a reference to the trace, which must outlive the model. Sharing one vector between two
  // models is what makes their relative order visible.
  ModeleTrace(std::string n, std::vector<std::string>& t) : nomTrace(std::move(n)), trace(t) {}
  const char* getType() const override { return "ModeleTrace"; }
  void MiseEnRelation() override {}
  void Activation() override {}
  void ResoudreSiActif() override { trace.push_back(nomTrace); }
  Modele* CloneMDF(ManagerDeFichier*) const override { return nullptr; }
  Modele* Clone() const override { return nullptr; }

private:
  std::string nomTrace;
  std::vector<std::string>& trace;
};

// -lap u + 4 u + u^3 = 5 in the unit square, u = 1 on the boundary: the root
// u = 1 at every node. The Picard map contracts by 2/5 there; Newton
// converges quadratically.
struct CasReaction {
  const char* nom;
  const char* type;
  bool newton;
  // An exact count, not a bound: a change in the stop test, the linear tolerance or the assembly
  // shows up here even when the solution is still right.
  int iterations;
};

class Reaction : public ::testing::TestWithParam<CasReaction> {
protected:
  // The parameterised cases may run alone under a filter, so each one registers the types itself.
  void SetUp() override { enregistre(); }
};

TEST_P(Reaction, AtteintLaRacineATousLesNoeuds)
{
  const CasReaction& cas = GetParam();
  DossierTemporaire dossier;
  auto p = monte(2, 8);
  // Sets the boundary value on flagged nodes of this process's own range.
  for (int k = p->valeur->getIndiceDebut(); k < p->valeur->getIndiceFin(); ++k)
    if (p->drapeau->getValeur(k, 0) != 0.0) *p->valeur->getAdresseValeur(k, 0) = 1.0;
  // The source balances the reaction at u = 1: 4 * 1 + 1^3 = 5, with a zero Laplacian for a
  // constant field. The root is thus exact at the nodes and the error can be held to 1e-9 on a
  // coarse mesh.
  SolveurP1Essai local(2, 1, {0, 0, 0}, 5.0);
  local.setReaction(4.0, 1.0, cas.newton);
  auto u = p->champ("P1_Scalaire_Par", "U");
  // Starts before the solver is built and the models are added, because the line printed by
  // ajouteModele is checked at the end.
  testing::internal::CaptureStdout();
  auto s = depuisBloc(dossier, cas.type, "{ IterMax= 60 }");
  auto& solveur = dynamic_cast<SolveurNonLineaire&>(*s);
  // The last parameter is the solution field itself, so the reaction is linearised around the
  // current iterate and the loop has something to iterate on.
  std::vector<Champ_Par*> parametres{p->drapeau.get(), p->valeur.get(), u.get()};
  branche(solveur, *p, local, parametres);
  std::vector<std::string> trace;
  ModeleTrace premier("A", trace), second("B", trace);
  solveur.ajouteModele(&premier);
  solveur.ajouteModele(&second);
  Champ_Par* solutions[] = {u.get()};
  // Negative start values show that the solve wrote both times, which are checked to be at least
  // 0.
  double temps[2] = {-1.0, -1.0};
  const int code = solveur.Resoudre(temps, 1, solutions, 1e-11, 1, 0);
  const std::string sortie = testing::internal::GetCapturedStdout();

  EXPECT_EQ(code, 0);
  EXPECT_EQ(solveur.getCodeDeConvergenceNL(), 1) << sortie;
  // The same iterations at every process count.
  EXPECT_EQ(solveur.donneNbIterationsNonLineaires(), cas.iterations) << sortie;
  // Each process measures its own nodes; the reduction then gives them the same maximum, so the
  // check passes or fails everywhere alike.
  double ecartRacine = 0.0;
  for (int k = u->getIndiceDebut(); k < u->getIndiceFin(); ++k)
    ecartRacine = std::max(ecartRacine, std::fabs(u->getValeur(k, 0) - 1.0));
  MPI_Allreduce(MPI_IN_PLACE, &ecartRacine, 1, MPI_DOUBLE, MPI_MAX, communicateur());
  EXPECT_LT(ecartRacine, 1e-9);
  EXPECT_GE(temps[0], 0.0);
  EXPECT_GE(temps[1], 0.0);
  // The linear system belongs to one solve and is gone once it returns.
  EXPECT_EQ(solveur.donneSystemeLineaire(), nullptr);
  // The models run in their order, as a pair, whenever the state changed.
  ASSERT_FALSE(trace.empty());
  ASSERT_EQ(trace.size() % 2, 0u);
  for (std::size_t i = 0; i < trace.size(); i += 2) EXPECT_EQ(trace[i] + trace[i + 1], "AB") << i;
  // The line search is left out because each fraction it tries changes the state and runs the
  // models again, so its count is not tied to the iterations. The other two loops run the pair
  // once more than they iterate: 12 pairs for 11 Picard iterations.
  if (std::string(cas.type) != "SolveurNonLineaireSousInc") {
    EXPECT_EQ(static_cast<int>(trace.size()) / 2, cas.iterations + 1);
  }
  // The master alone prints the iteration lines.
  const bool ligne = sortie.find("Iterations non lineaire = 1\n") != std::string::npos;
  // Compares two truth values, so the test also fails when a process other than the master prints
  // the line.
  EXPECT_EQ(ligne, rangEssai() == 0) << sortie;
  EXPECT_EQ(sortie.find("Temps Total= ") != std::string::npos, rangEssai() == 0);
  // ajouteModele reports the list's length on every process.
  EXPECT_NE(sortie.find("size=2\n"), std::string::npos);
}

// Picard needs 11 iterations where Newton needs 4. Near the root an error mode is multiplied by
// about 2 / (5 + lambda), and the smallest Laplacian eigenvalue of the square, 2 pi^2 = 19.7,
// makes this about 0.08; 0.08^11 is near 1e-12. The three loops share their counts because a
// residual falling that fast leaves the line search nothing to change.
INSTANTIATE_TEST_SUITE_P(
    Solveurs, Reaction,
    ::testing::Values(CasReaction{"point_fixe_picard", "SolveurNonLineaire", false, 11},
                      CasReaction{"point_fixe_newton", "SolveurNonLineaire", true, 4},
                      CasReaction{"convergence_picard", "SolveurNonLineaireConvergence", false, 11},
                      CasReaction{"convergence_newton", "SolveurNonLineaireConvergence", true, 4},
                      CasReaction{"sous_inc_picard", "SolveurNonLineaireSousInc", false, 11},
                      CasReaction{"sous_inc_newton", "SolveurNonLineaireSousInc", true, 4}),
    [](const ::testing::TestParamInfo<CasReaction>& i) { return std::string(i.param.nom); });

// The iteration limit reached: the fields hold the last iterate, the flag is 0.
TEST(ReactionLimite, NonConvergee)
{
  enregistre();
  DossierTemporaire dossier;
  auto p = monte(2, 4);
  for (int k = p->valeur->getIndiceDebut(); k < p->valeur->getIndiceFin(); ++k)
    if (p->drapeau->getValeur(k, 0) != 0.0) *p->valeur->getAdresseValeur(k, 0) = 1.0;
  SolveurP1Essai local(2, 1, {0, 0, 0}, 5.0);
  local.setReaction(4.0, 1.0, false);
  auto u = p->champ("P1_Scalaire_Par", "U");
  testing::internal::CaptureStdout();
  auto s = depuisBloc(dossier, "SolveurNonLineaire", "{ IterMax= 0 }");
  auto& solveur = dynamic_cast<SolveurNonLineaire&>(*s);
  std::vector<Champ_Par*> parametres{p->drapeau.get(), p->valeur.get(), u.get()};
  branche(solveur, *p, local, parametres);
  Champ_Par* solutions[] = {u.get()};
  double temps[2];
  EXPECT_EQ(solveur.Resoudre(temps, 1, solutions, 1e-11, 1, 0), 0);
  const std::string sortie = testing::internal::GetCapturedStdout();
  EXPECT_EQ(solveur.donneNbIterationsNonLineaires(), 1);
  EXPECT_EQ(solveur.getCodeDeConvergenceNL(), 0);
  // An unconverged end is said, not only flagged.
  if (rangEssai() == 0) {
    EXPECT_NE(sortie.find("Attention : le solveur SolveurNonLineaire s'arrete apres 1 iterations non lineaires sans "
                          "converger (residu "),
              std::string::npos)
        << sortie;
  }
}

// A source that is not a number: the start residual is not finite, each loop
// stops at once, unconverged, the master says why, and the solve fails on
// every process (a residual that is not a number is no answer): its caller
// stops the run with the message.
TEST(ReactionLimite, ResiduNonFini)
{
  enregistre();
  DossierTemporaire dossier;
  auto p = monte(2, 4);
  SolveurP1Essai local(2, 1, {0, 0, 0}, nan);
  local.setReaction(4.0, 1.0, true);
  for (const char* type : {"SolveurNonLineaire", "SolveurNonLineaireConvergence", "SolveurNonLineaireSousInc"}) {
    // A new field for each type, so that values left by one failed solve are not the starting
    // state of the next.
    auto u = p->champ("P1_Scalaire_Par", "U");
    testing::internal::CaptureStdout();
    auto s = depuisBloc(dossier, type, "");
    auto& solveur = dynamic_cast<SolveurNonLineaire&>(*s);
    std::vector<Champ_Par*> parametres{p->drapeau.get(), p->valeur.get(), u.get()};
    branche(solveur, *p, local, parametres);
    Champ_Par* solutions[] = {u.get()};
    double temps[2];
    EXPECT_EQ(solveur.Resoudre(temps, 1, solutions, 1e-11, 1, 0), PETSC_ERR_FP) << type;
    const std::string sortie = testing::internal::GetCapturedStdout();
    EXPECT_EQ(solveur.donneMessageEchec(), "le residu non lineaire n'est pas un nombre fini a l'iteration 1") << type;
    EXPECT_EQ(solveur.donneNbIterationsNonLineaires(), 1) << type;
    EXPECT_EQ(solveur.getCodeDeConvergenceNL(), 0) << type;
    // The failure path must release the linear system just as a normal end does.
    EXPECT_EQ(solveur.donneSystemeLineaire(), nullptr) << type;
    // A failure, which the model reports: not a warning as well.
    EXPECT_EQ(sortie.find("Attention : le residu non lineaire"), std::string::npos) << type << sortie;
  }
}

// --- Element-wise update -------------------------------------------------------------

// Adds 1 to every value of every value set it is given.
class SolveurIncrementeur : public SolveurP1Essai {
public:
  SolveurIncrementeur() : SolveurP1Essai(2, 1, {0, 0, 0}, 0.0) {}
  // Writes into the element's value sets, whatever their number of nodes. Which of them go back to
  // the global fields is decided by the caller, SolveurNonLineaire::miseAJourLocale.
  int miseAJourLocale(SimplexChamp** valeurs, int nbChamps, Simplex*) override
  {
    for (int j = 0; j < nbChamps; ++j) {
      auto* v = static_cast<SimplexChampDefaut*>(valeurs[j]);
      for (int n = 0; n < v->getNbNoeuds(); ++n)
        for (int c = 0; c < v->getNbComposantes(); ++c) v->getValeursNoeud(n)[c] += 1.0;
    }
    return 0;
  }
};

// A P0 field has one value set per element, so its update has a single owner. A P1 node is shared
// by several elements and would be written by each of them; its sets are changed locally but not
// copied back, and the field stays at 5.
TEST(MiseAJourLocale, SeulsLesJeuxDUnNoeudSontRecopies)
{
  enregistre();
  auto p = monte(2, 6);
  SolveurIncrementeur local;
  SolveurNonLineaire solveur;
  solveur.setMaillageT(&p->maillage());
  solveur.setSolveurLocal(&local);
  auto element = p->champ("P0_Vecteur_Par", "E");
  auto noeuds = p->champ("P1_Scalaire_Par", "N");
  ASSERT_EQ(element->getNbComposantes(), 2);
  // Fills the ghost rows too, so any row that differs from 5 afterwards was written by the update.
  // The product is formed in long long to avoid an int overflow.
  for (Champ_Par* f : {element.get(), noeuds.get()})
    for (long long i = 0; i < static_cast<long long>(f->getNbTotal()) * f->getNbComposantes(); ++i)
      *f->getAdresseIndice(i) = 5.0;
  Champ_Par* champs[] = {element.get(), noeuds.get()};
  EXPECT_EQ(solveur.miseAJourLocale(champs, 2), 0);

  const int V = p->maillage().nbElementsLocaux();
  // The rows are ordered as own elements, then boundary faces up to getIndiceFin, then ghosts. The
  // value 6 also shows that each element was incremented exactly once.
  for (int e = 0; e < element->getNbTotal(); ++e)
    for (int c = 0; c < 2; ++c) {
      // Own elements and the ghost copies of other processes' elements were
      // updated; rows past the elements (boundary faces) were not.
      const bool misAJour = e < V || e >= element->getIndiceFin();
      EXPECT_EQ(element->getValeur(e, c), misAJour ? 6.0 : 5.0) << e << " " << c;
    }
  for (int k = 0; k < noeuds->getNbTotal(); ++k) EXPECT_EQ(noeuds->getValeur(k, 0), 5.0) << k;
}

// --- The incremental loop ------------------------------------------------------------------

// Velocity and pressure corrections (block size 2) for two copies of the
// cubic reaction in Newton form, one per component: the rows hold
// J(w) d = b(w) - J(w) w at each component's state w. Parameters: 0 the
// velocity, 1 the pressure, 2 the flags, 3 the values, 4 to 8 unread.
class SolveurCorrectionEssai : public SolveurLocal {
public:
  SolveurCorrectionEssai() : SolveurLocal(4, 0, 2, 3, 3)
  {
    setEntite(0);
    // One zero option for each of the nine parameters listed above.
    const std::vector<int> options(9, 0);
    setOptionsChamps(9, options.data());
    for (SolveurP1Essai* c : {&vitesse, &pression}) c->setReaction(4.0, 1.0, true);
  }
  // Reorders the parameters for the scalar solvers, which expect flags, values and state, and
  // gives each its own state: velocity for c = 0, pressure for c = 1. The three nodal states are
  // also copied, because calcul_b_loc needs them to form the residual.
  int set_parametres(Simplex* e, int, SimplexChamp** v, TabCL* tab) override
  {
    SolveurP1Essai* composantes[2] = {&vitesse, &pression};
    for (int c = 0; c < 2; ++c) {
      SimplexChamp* vues[3] = {v[2], v[3], v[c]};
      composantes[c]->set_parametres(e, 3, vues, tab);
      for (int i = 0; i < 3; ++i) etat[c][i] = static_cast<SimplexChampDefaut*>(v[c])->getValeursNoeud(i)[0];
    }
    return 0;
  }
  // Each of the 9 node pairs holds a 2 x 2 block, and 4 * ij + 3 * c hits its diagonal, entries 0
  // and 3. For i = 1, j = 2 the pair is ij = 5, so velocity goes to 20 and pressure to 23. The
  // zeros written first stay at 21 and 22, which keeps the two components uncoupled.
  void calcul_a_loc() override
  {
    for (long k = 0; k < tailleA(); ++k) a_loc[k] = 0.0;
    SolveurP1Essai* composantes[2] = {&vitesse, &pression};
    for (int c = 0; c < 2; ++c) {
      composantes[c]->calcul_a_loc();
      const double* a = composantes[c]->donneA_loc();
      for (int ij = 0; ij < 9; ++ij) a_loc[4 * ij + 3 * c] = a[ij];
    }
  }
  // Rebuilds the component matrices instead of counting on an earlier calcul_a_loc. At the root
  // the row vanishes: for w = 1 the Newton matrix gives 4 + 3 = 7 and its right side 5 + 2 = 7, so
  // the correction is 0.
  void calcul_b_loc() override
  {
    SolveurP1Essai* composantes[2] = {&vitesse, &pression};
    for (int c = 0; c < 2; ++c) {
      composantes[c]->calcul_a_loc();
      composantes[c]->calcul_b_loc();
      const double* a = composantes[c]->donneA_loc();
      const double* b = composantes[c]->donneB_loc();
      for (int i = 0; i < 3; ++i) {
        double r = b[i];
        for (int j = 0; j < 3; ++j) r -= a[3 * i + j] * etat[c][j];
        // Nodes run slowest and components fastest, matching the block size of 2.
        b_loc[2 * i + c] = r;
      }
    }
  }
  // No boundary term: a face adds nothing.
  int calcul_b_loc_neumann() override
  {
    // Both arrays are cleared, since they may still hold the terms of the element computed before.
    for (long k = 0; k < tailleA(); ++k) a_loc[k] = 0.0;
    for (long k = 0; k < tailleB(); ++k) b_loc[k] = 0.0;
    return 0;
  }
  const std::string& donneNom() const override
  {
    static const std::string nom = "SolveurCorrectionEssai";
    return nom;
  }

private:
  SolveurP1Essai vitesse{2, 1, {0, 0, 0}, 5.0};
  SolveurP1Essai pression{2, 1, {0, 0, 0}, 5.0};
  // First index the component, second the node of the current element.
  double etat[2][3] = {};
};

// One call drives corrections, states and copied results together. The fields are passed in a
// fixed order: the two corrections, velocity, pressure, then five further results, facing nine
// parameters in the order given above the local solver.
TEST(Incremental, CorrectionsJusquALaRacine)
{
  enregistre();
  DossierTemporaire dossier;
  auto p = monte(2, 8);
  for (int k = p->valeur->getIndiceDebut(); k < p->valeur->getIndiceFin(); ++k)
    if (p->drapeau->getValeur(k, 0) != 0.0) *p->valeur->getAdresseValeur(k, 0) = 1.0;
  SolveurCorrectionEssai local;
  std::vector<std::unique_ptr<Champ_Par>> solutions, sources;
  const char* noms[9] = {"DU", "DP", "U", "P", "R4", "R5", "R6", "R7", "R8"};
  for (const char* n : noms) solutions.push_back(p->champ("P1_Scalaire_Par", n));
  // The states in the parameters are separate fields from the results U and P, so the loop has to
  // carry each new state over to them; this is checked below.
  sources.push_back(p->champ("P1_Scalaire_Par", "Uparametre"));
  sources.push_back(p->champ("P1_Scalaire_Par", "Pparametre"));
  // Gives parameters 4 to 8 the distinct constants 44 to 48, so a result copied from the wrong one
  // is noticed.
  for (int i = 4; i < 9; ++i) {
    sources.push_back(p->champ("P1_Scalaire_Par", "Q"));
    for (int k = 0; k < sources.back()->getNbTotal(); ++k) *sources.back()->getAdresseValeur(k, 0) = 40.0 + i;
  }
  // The flags and values go between the two states and the other sources, so sources[2] becomes
  // parameter 4. Moving one entry would shift what the local solver reads.
  std::vector<Champ_Par*> parametres{sources[0].get(), sources[1].get(), p->drapeau.get(), p->valeur.get()};
  for (std::size_t i = 2; i < sources.size(); ++i) parametres.push_back(sources[i].get());
  std::vector<Champ_Par*> F;
  for (auto& f : solutions) F.push_back(f.get());

  testing::internal::CaptureStdout();
  // In this solver PrecisionRelative sets the linear precision. The tight 1e-12 keeps linear
  // errors from affecting the iteration count, while the stop itself relies on the default ratio
  // precisions of 1e-5 and 1e-4.
  auto s = depuisBloc(dossier, "SolveurIncremental", "{ IterMax= 20 } { PrecisionRelative= 1e-12 }");
  auto& solveur = dynamic_cast<SolveurIncremental&>(*s);
  branche(solveur, *p, local, parametres);
  double temps[2] = {-1.0, -1.0};
  const int code = solveur.Resoudre(temps, 9, F.data(), 0.0, 1, 0);
  const std::string sortie = testing::internal::GetCapturedStdout();

  EXPECT_EQ(code, 0);
  // The same iterations at every process count; the flag is not this loop's.
  EXPECT_EQ(solveur.donneNbIterationsNonLineaires(), 4) << sortie;
  EXPECT_EQ(solveur.getCodeDeConvergenceNL(), 0);
  double ecarts[2] = {0.0, 0.0};
  for (int k = F[2]->getIndiceDebut(); k < F[2]->getIndiceFin(); ++k)
    for (int c = 0; c < 2; ++c) {
      ecarts[c] = std::max(ecarts[c], std::fabs(F[2 + c]->getValeur(k, 0) - 1.0));
      // The parameters hold the velocity and the pressure.
      EXPECT_EQ(parametres[c]->getValeur(k, 0), F[2 + c]->getValeur(k, 0)) << k;
      // The corrections end at zero.
      EXPECT_EQ(F[c]->getValeur(k, 0), 0.0) << k;
    }
  MPI_Allreduce(MPI_IN_PLACE, ecarts, 2, MPI_DOUBLE, MPI_MAX, communicateur());
  EXPECT_LT(ecarts[0], 1e-9);
  EXPECT_LT(ecarts[1], 1e-9);
  // Results 4 to 8 come from parameters 4 to 8, ghosts included.
  for (int i = 4; i < 9; ++i)
    for (int k = F[i]->getIndiceDebut(); k < F[i]->getNbTotal(); ++k)
      EXPECT_EQ(F[i]->getValeur(k, 0), 40.0 + i) << i << " " << k;
  EXPECT_GE(temps[0], 0.0);
  EXPECT_GE(temps[1], 0.0);
  EXPECT_EQ(solveur.donneSystemeLineaire(), nullptr);
  const bool maitre = rangEssai() == 0;
  EXPECT_EQ(sortie.find("Iteration non lineaire = 1\n") != std::string::npos, maitre) << sortie;
  EXPECT_EQ(sortie.find("Rapport Vitesse                   = ") != std::string::npos, maitre);
  // The residual does not grow from one Newton step to the next here, so no process announces a
  // cut.
  EXPECT_EQ(sortie.find("Sous Incrementation"), std::string::npos);
}


} // namespace
