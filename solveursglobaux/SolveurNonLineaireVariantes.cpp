// The two variants of the non-linear loop: re-assembly before every solve, and
// the halving line search.

#include "solveursglobaux/SolveurNonLineaire.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "resolution/SystemeLineaire.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

// Both solvers repeat a linear solve and a residual evaluation on the same fields until testArret
// returns something other than Arret::aucun, then pass the outcome to termine and codeFin. The
// first clears the system and has it assembled again for the solve, even though a residual has
// just been computed. The second solves the system that the last residual evaluation left behind,
// then blends the old and new states to find a step that lowers the residual. In that variant the
// fields, residus[1] and the assembled system must therefore describe the same state whenever an
// iteration ends.
const std::string SolveurNonLineaireConvergence::nomType = "SolveurNonLineaireConvergence";
const std::string SolveurNonLineaireSousInc::nomType = "SolveurNonLineaireSousInc";

// --- Re-assembly before every solve --------------------------------------------

SolveurNonLineaireConvergence::SolveurNonLineaireConvergence(Exemplaire e) : SolveurNonLineaire(e, nomType)
{
  nom = nomType;
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

SolveurNonLineaireConvergence::SolveurNonLineaireConvergence(ManagerDeFichier* b) : SolveurNonLineaire(b)
{
  nom = nomType;
}

SolveurNonLineaireConvergence::SolveurNonLineaireConvergence() { nom = nomType; }

const std::string& SolveurNonLineaireConvergence::donneNom() { return nom; }
SolveurMatriciel* SolveurNonLineaireConvergence::CloneMDF(ManagerDeFichier* b)
{
  return new SolveurNonLineaireConvergence(b);
}
SolveurMatriciel* SolveurNonLineaireConvergence::Clone() { return new SolveurNonLineaireConvergence(); }

int SolveurNonLineaireConvergence::Resoudre(double* temps, int nbChamps, Champ_Par** champs, double A,
                                            int testConvergence, int normeResidu)
{
  demarre(testConvergence, normeResidu);
  double totaux[2] = {0.0, 0.0};
  executeActionsIteration();
  double residuInitial = 0.0, residu = 0.0;
  int k = 0, erreur = 0;
  Arret fin = Arret::aucun;
  while (fin == Arret::aucun) {
    ++k;
    afficheIteration("Iterations non lineaire", k);
    // The residual of the current state; its time is not counted.
    double t = 0.0;
    systeme->annule(0);
    residu = calculeResiduNonLineaire(nbChamps, champs, &t, testConvergence, normeResidu);
    // The first residual stays the reference for the tolerance and the stop test of all later
    // iterations.
    if (k == 1) residuInitial = residu;
    if (!std::isfinite(residu)) {
      fin = Arret::nonFini;
      break;
    }
    // The residual evaluation has filled the system, so it is emptied before ResoudreSysteme
    // builds its own.
    systeme->annule(0);
    double mesure[2] = {0.0, 0.0};
    erreur = ResoudreSysteme(mesure, nbChamps, champs, tolerance(residuInitial, residu, A), testConvergence,
                             normeResidu);
    // Leaving here keeps fin at Arret::aucun, so codeFin learns of the failure through erreur
    // alone. The times of the failed solve do not enter totaux.
    if (erreur != 0) break;
    systeme->annule(0);
    executeActionsIteration();
    residu = calculeResiduNonLineaire(nbChamps, champs, &t, testConvergence, normeResidu);
    EtatIteration e = etat(k, residuInitial, residu, A, getNormeDuResiduInitial(), getNormeDuResidu());
    e.testsSiPrecisionPositive = true;
    fin = testArret(e);
    afficheTemps(mesure[0], mesure[1]);
    totaux[0] += mesure[0];
    totaux[1] += mesure[1];
  }
  termine(fin, k, residu, totaux, temps);
  return codeFin(fin, k, erreur);
}

// --- Line search -------------------------------------------------------------------

SolveurNonLineaireSousInc::SolveurNonLineaireSousInc(Exemplaire e) : SolveurNonLineaire(e, nomType)
{
  nom = nomType;
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

SolveurNonLineaireSousInc::SolveurNonLineaireSousInc(ManagerDeFichier* b) : SolveurNonLineaire(b)
{
  nom = nomType;
  // The key is optional; without it the member keeps its value. Resoudre compares it with 1, so
  // any other number lets the search continue after a growing residual.
  if (bloc && bloc->existeCle("ArretSurCroissance")) bloc->lireCleFormatee(arretSurCroissance, "ArretSurCroissance");
}

SolveurNonLineaireSousInc::SolveurNonLineaireSousInc() { nom = nomType; }

const std::string& SolveurNonLineaireSousInc::donneNom() { return nom; }
SolveurMatriciel* SolveurNonLineaireSousInc::CloneMDF(ManagerDeFichier* b) { return new SolveurNonLineaireSousInc(b); }
// The clone takes nothing from this object: an ArretSurCroissance read from a block is not carried
// over.
SolveurMatriciel* SolveurNonLineaireSousInc::Clone() { return new SolveurNonLineaireSousInc(); }

// On entry the fields hold the full step, residus[0] is the residual before it and residus[1] the
// one after. On return the fields hold the returned fraction and residus[1] its residual.
double SolveurNonLineaireSousInc::sousIncrementation(double* residus, double a, bool arretSurCroissance,
                                                    const PasRecherche& pas)
{
  double meilleur = 1.0, residuMeilleur = residus[1];
  bool continuer = true;
  if (residus[1] > residus[0] && a > 0.01 && estProcesseurMaitre()) std::printf("Sous Incrementation ...\n");
  // The search also runs when the residual fell by less than half: from 10 to 7 it starts, since 7
  // > 5, but without the message above. Halving from 1 allows at most seven trials, the last at
  // 0.0078125. A NaN residual fails the comparison and skips the loop.
  while (residus[1] > 0.5 * residus[0] && a > 0.01 && continuer) {
    a *= 0.5;
    pas.applique(a);
    residus[1] = pas.residu();
    // Between equal residuals the larger fraction, found first, stays.
    if (residuMeilleur > residus[1]) {
      meilleur = a;
      residuMeilleur = residus[1];
    } else {
      if (arretSurCroissance) continuer = false;
      // The halving goes on from a; the fields go back to the best state.
      pas.applique(meilleur);
      // The value is already in residuMeilleur, but the evaluation also reassembles the system for
      // the restored state, which the next linear solve uses.
      residus[1] = pas.residu();
    }
  }
  // A small growth is tolerated: with residus[0] = 10, a best residual of 10.4 is kept, while 10.6
  // drops the search result and goes back to the full step.
  if (residuMeilleur > 1.05 * residus[0]) {
    // Every process says it: each one takes the full step.
    std::printf("Solution relachee\n");
    meilleur = 1.0;
    pas.applique(1.0);
    residus[1] = pas.residu();
  }
  return meilleur;
}

int SolveurNonLineaireSousInc::Resoudre(double* temps, int nbChamps, Champ_Par** champs, double A,
                                        int testConvergence, int normeResidu)
{
  double residus[2] = {0.0, 0.0};
  demarre(testConvergence, normeResidu);
  double totaux[2] = {0.0, 0.0};
  // The previous state U0 and the full step U1 of every solution field.
  std::vector<std::unique_ptr<Champ_Par>> precedents, nouveaux;
  // The copies are allocated once; each iteration only overwrites their values.
  for (int i = 0; i < nbChamps; ++i) {
    precedents.emplace_back(champs[i]->Copie());
    nouveaux.emplace_back(champs[i]->Copie());
  }
  executeActionsIteration();

  double tempsRecherche = 0.0;
  PasRecherche pas;
  // Each call blends from the saved states, not from the current fields, so trials do not
  // accumulate: 0.25 after 0.5 gives 0.75 U0 + 0.25 U1.
  pas.applique = [&](double a) {
    for (int i = 0; i < nbChamps; ++i) {
      Champ_Par& f = *champs[i];
      const Champ_Par& u0 = *precedents[static_cast<std::size_t>(i)];
      const Champ_Par& u1 = *nouveaux[static_cast<std::size_t>(i)];
      for (int n = f.getIndiceDebut(); n < f.getIndiceFin(); ++n)
        for (int c = 0; c < f.getNbComposantes(); ++c)
          *f.getAdresseValeur(n, c) =
              a == 1.0 ? u1.getValeur(n, c) : (1.0 - a) * u0.getValeur(n, c) + a * u1.getValeur(n, c);
      // The loop writes only the range from getIndiceDebut to getIndiceFin; the overlap must
      // follow before a residual is computed.
      f.miseAJourRecouvrement();
    }
  };
  pas.residu = [&] {
    double t = 0.0;
    systeme->annule(0);
    executeActionsIteration();
    const double r = calculeResiduNonLineaire(nbChamps, champs, &t, testConvergence, normeResidu);
    tempsRecherche += t;
    return r;
  };

  double residuInitial = 0.0;
  int k = 0, erreur = 0;
  Arret fin = Arret::aucun;
  while (fin == Arret::aucun) {
    ++k;
    tempsRecherche = 0.0;
    afficheIteration("Iterations non lineaire", k);
    for (int i = 0; i < nbChamps; ++i) champs[i]->copieValeursVers(precedents[static_cast<std::size_t>(i)].get());
    double assemblage = 0.0, t = 0.0, resolution[2] = {0.0, 0.0};
    // Only the first iteration needs a separate evaluation. Later ones take over the residual and
    // the system that the previous search ended with.
    if (k == 1) {
      residuInitial = calculeResiduNonLineaire(nbChamps, champs, &t, testConvergence, normeResidu);
      assemblage = t;
      residus[0] = residuInitial;
      if (!std::isfinite(residuInitial)) {
        fin = Arret::nonFini;
        break;
      }
    } else {
      residus[0] = residus[1];
    }
    // No annule comes before this call, because it would erase the assembled system being solved.
    erreur = ResoudreSystemeAssemble(resolution, nbChamps, champs, tolerance(residuInitial, residus[0], A));
    if (erreur != 0) break;
    systeme->annule(0);
    executeActionsIteration();
    residus[1] = calculeResiduNonLineaire(nbChamps, champs, &t, testConvergence, normeResidu);
    assemblage += t;
    // The full step is saved before the search, whose trials overwrite the fields.
    for (int i = 0; i < nbChamps; ++i) champs[i]->copieValeursVers(nouveaux[static_cast<std::size_t>(i)].get());
    const double alpha = sousIncrementation(residus, 1.0, arretSurCroissance == 1, pas);
    // The stop test reads the residual pair in place of the linear solve's
    // norms.
    fin = testArret(etat(k, residuInitial, residus[1], A, residus[0], residus[1]));
    if (estProcesseurMaitre())
      std::printf("Temps d'assemblage= %lf, de resolution= %lf, de recherche lineaire= %lf\nTemps Total= %lf\n"
                  "Residu Precedent= %lf, Residu Suivant= %lf, Alpha= %lf\n",
                  assemblage, resolution[1], tempsRecherche, assemblage + resolution[1] + tempsRecherche, residus[0],
                  residus[1], alpha);
    // Search time counts as assembly in the totals, although the line printed above shows it
    // separately.
    totaux[0] += assemblage + tempsRecherche;
    totaux[1] += resolution[1];
  }
  termine(fin, k, residus[1], totaux, temps);
  return codeFin(fin, k, erreur);
}

void enregistreSolveurNonLineaireConvergence()
{
  // The static local builds the prototype on the first call only; repeated calls create no second
  // one.
  static SolveurNonLineaire* prototype = new SolveurNonLineaireConvergence(exemplaire);
  (void)prototype;
}

void enregistreSolveurNonLineaireSousInc()
{
  static SolveurNonLineaire* prototype = new SolveurNonLineaireSousInc(exemplaire);
  (void)prototype;
}
