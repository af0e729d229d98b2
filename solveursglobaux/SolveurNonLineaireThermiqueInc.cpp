// The enthalpy-increment non-linear solver: its settings, its loop and its
// line search over the step factor. The conversion of the new enthalpy into
// temperature is in ConversionEnthalpie.cpp.

#include <petscsys.h>

#include "solveursglobaux/SolveurNonLineaireThermique.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "resolution/SystemeLineaire.h"
#include "solveurs/MateriauxEnthalpie.h"
#include "solveursglobaux/EcrituresChamps.h"
#include "solveursglobaux/SolveurIncremental.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <cstdio>
#include <memory>

// Each pass of the loop solves for an enthalpy increment, converts the new enthalpy to
// temperature, evaluates the residual and may shorten the step before the stop test. Passes are
// chained through the linear system: from the second one on, the solve uses the system left by the
// last residual evaluation of the pass before. The loop keeps copies of the full step and of the
// enthalpy before it, from which any shorter step is rebuilt. The line search touches no field
// itself and works through two callbacks, one applying a factor, the other returning the residual.
// Settings and material item are read at construction from a data block.
const std::string SolveurNonLineaireThermique_Inc::nomType = "SolveurNonLineaireThermique_Inc";

// --- Pure parts ------------------------------------------------------------------

double SolveurNonLineaireThermique_Inc::sousIncrementation(double* residus, double a, double facteurCroissance,
                                                           double regle, int iterMax, double alphaMin,
                                                           bool arretSurCroissance, const PasRecherche& pas)
{
  double meilleur = 1.0, residuMeilleur = residus[1];
  // The full step must still be applied here, because the caller zeroed the increment to measure
  // its residual. Enthalpy and temperature already match that step, so nothing is converted again.
  if (!(facteurCroissance * residus[1] > residus[0]) || iterMax <= 0) {
    pas.applique(1.0);
    return 1.0;
  }
  const bool maitre = estProcesseurMaitre();
  if (maitre) std::printf("*     Sous Incrementation ... \n");
  int echecs = 0, j = 0;
  bool cherche = true;
  // The bound is tested before the cut, so the last factor tried may lie below it: with alphaMin
  // 0.05 halving can go 0.5, 0.25, 0.125, 0.0625 and then 0.03125.
  while (a > alphaMin && cherche) {
    ++j;
    a = SolveurIncremental::facteurCoupe(regle, a, j);
    pas.applique(a);
    residus[1] = pas.residu();
    if (maitre && modeVerbeux) std::printf("Residu correspondant a alpha = %f est = %e\n", a, residus[1]);
    // Each cut is compared with the best residual so far, not with the previous cut. From a
    // full-step residual of 12, cuts giving 8, 9 and 9.5 keep the first (0.5 by halving) and stop
    // at the third, the second failure in a row. If an improving cut ends the loop through the
    // bound, the fields already hold it.
    if (residuMeilleur > residus[1]) {
      meilleur = a;
      residuMeilleur = residus[1];
      echecs = 0;
      continue;
    }
    ++echecs;
    if (!arretSurCroissance && a > alphaMin && echecs != 2) continue;
    cherche = false;
    // The fields and the system still hold the failed cut. Applying the best factor is not enough:
    // temperature, residual and assembled system must be evaluated again, since the next iteration
    // solves from them.
    pas.applique(meilleur);
    residus[1] = pas.residu();
  }
  if (maitre && modeVerbeux)
    std::printf("Residu correspondant a MeilleurAlpha = %f est = %e\n", meilleur, residus[1]);
  return meilleur;
}

SolveurNonLineaire::Arret SolveurNonLineaireThermique_Inc::testArretThermique(int k, int iterMax, double epsilonResidu,
                                                                              const double* residus, double r,
                                                                              double eT, double m, double e,
                                                                              double rapport, double L0, double L1)
{
  // The limit goes first and is strict, so iteration iterMax may still converge and the loop can
  // run one pass more: with 50, the limit is reported at k = 51.
  if (k > iterMax) return Arret::limite;
  // A temperature that is not a number stays so: no state to go on from.
  // (The ratio is 0/0 at a zero enthalpy that does not change, which is no
  // failure.)
  if (!std::isfinite(m)) return Arret::nonFini;
  // In residual mode either measure of the residual is enough, but the temperature and ratio tests
  // must pass too. In the other mode one test suffices, and the last counts a linear solve that
  // reduced its residual less than tenfold: L0 = 1e-3 and L1 = 2e-4 give 2e-3 > 1e-3. A ratio that
  // is not a number fails its own comparison, which blocks convergence in the first mode only.
  const bool converge = epsilonResidu != 0.0
                            ? (epsilonResidu >= residus[1] || epsilonResidu >= r) && eT > m && e > rapport
                            : e > rapport || eT > m || 10.0 * L1 > L0;
  return converge && k != 1 ? Arret::converge : Arret::aucun;
}

// --- Construction ----------------------------------------------------------------

SolveurNonLineaireThermique_Inc::SolveurNonLineaireThermique_Inc(Exemplaire e) : SolveurNonLineaire(e, nomType)
{
  nom = nomType;
  nbIterMaxNonLineaire = iterMaxThermique;
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

SolveurNonLineaireThermique_Inc::SolveurNonLineaireThermique_Inc(ManagerDeFichier* b) : SolveurNonLineaire(b)
{
  nom = nomType;
  lireCles();
}

SolveurNonLineaireThermique_Inc::SolveurNonLineaireThermique_Inc()
{
  nom = nomType;
  nbIterMaxNonLineaire = iterMaxThermique;
}

// Defined here rather than in the header, which only forward-declares the material classes:
// unique_ptr needs their complete types to delete them.
SolveurNonLineaireThermique_Inc::~SolveurNonLineaireThermique_Inc() = default;

void SolveurNonLineaireThermique_Inc::lireCles()
{
  // Set before the early return, so a solver without a block also has a limit; "IterMax" replaces
  // it below.
  nbIterMaxNonLineaire = iterMaxThermique;
  if (!bloc) return;
  const bool parle = modeVerbeux && estProcesseurMaitre();
  if (bloc->existeCle("ArretSurCroissance")) bloc->lireCleFormatee(arretSurCroissance, "ArretSurCroissance");
  // Any value other than 0 counts as 1, which matters because the loop compares the setting with 1
  // exactly.
  if (arretSurCroissance != 0 && arretSurCroissance != 1) arretSurCroissance = 1;
  if (bloc->existeCle("ArretSurNonConvergence"))
    bloc->lireCleFormatee(arretSurNonConvergence, "ArretSurNonConvergence");
  if (bloc->existeCle("LimiteDtDh")) {
    double limite = 0.0;
    bloc->lireCleFormatee(limite, "LimiteDtDh");
    // Its inverse bounds dT/dH from below: only a positive limit means one.
    if (!(limite > 0.0))
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : LimiteDtDh vaut %g, un nombre positif est attendu\n",
                           nom.c_str(), limite);
    // A limit of 10 is held as 0.1, the value used when the key is absent.
    limiteDtDh = 1.0 / limite;
  }
  if (bloc->existeCle("Facteur")) bloc->lireCleFormatee(facteur, "Facteur");
  // The factor multiplies the new residual, so at 1 or more any growth starts a search. Larger
  // values are stricter: with 2, a fall from 10 to 6 still gives 12 > 10 and searches.
  if (facteur < 1.0) facteur = 1.0;
  if (bloc->existeCle("EpsilonT")) bloc->lireCleFormatee(epsilonT, "EpsilonT");
  // Only a warning: the value read stays in force.
  if (epsilonT > 0.01 && parle) std::printf("Attention: max|dT| est superieur a 0.01\n");
  if (bloc->existeCle("Epsilon")) {
    bloc->lireCleFormatee(epsilon, "Epsilon");
    if (parle) std::printf("Epsilon = %g\n", epsilon);
  }
  if (bloc->existeCle("EpsilonResidu")) {
    bloc->lireCleFormatee(epsilonResidu, "EpsilonResidu");
    if (parle) std::printf("EpsilonResidu = %g\n", epsilonResidu);
  }
  if (bloc->existeCle("ResiduPreconditionne")) bloc->lireCleFormatee(residuPreconditionne, "ResiduPreconditionne");
  if (bloc->existeCle("AlphaMin")) {
    bloc->lireCleFormatee(alphaMin, "AlphaMin");
    // The line search cuts while the factor stays above it: at zero or below
    // it would cut on until the factor vanishes, an assembly per cut.
    if (!(alphaMin > 0.0))
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : AlphaMin vaut %g, un nombre positif est attendu\n",
                           nom.c_str(), alphaMin);
  }
  if (bloc->existeCle("IterMax")) bloc->lireCleFormatee(nbIterMaxNonLineaire, "IterMax");
  if (bloc->existeCle("TypeSousInc")) bloc->lireCleFormatee(typeSousInc, "TypeSousInc");
  if (bloc->existeCle("Segregation")) bloc->lireCleFormatee(segregation, "Segregation");

  std::unique_ptr<ManagerDeFichier> cle(bloc->creeManagerCle("Fichier"));
  // Every process reads the same block: all stop together.
  if (!cle) {
    std::fprintf(stderr, "La cle fichier n'existe pas\n");
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : le bloc Solveur n'a pas de cle Fichier (le fichier du "
                         "materiau)\n", nom.c_str());
  }
  const std::string nomFichier = cle->getNomFichier();
  {
    ManagerDeFichier fichier(nomFichier);
    // Read after the solver's block, so the material file has the last word: "Segregation" 1 in
    // the block and 2 in the file selects the tabulated item below.
    if (fichier.existeCle("Segregation")) fichier.lireCleFormatee(segregation, "Segregation");
    if (fichier.existeCle("CouplageCAFE")) fichier.lireCleFormatee(couplageCAFE, "CouplageCAFE");
    if (fichier.existeCle("ExecuteParticulaire")) fichier.lireCleFormatee(executeParticulaire, "ExecuteParticulaire");
    if (fichier.existeCle("NouveauCouplage")) fichier.lireCleFormatee(nouveauCouplage, "NouveauCouplage");
  }
  bool construit = false;
  // One item at most is built, and the new coupling takes precedence over the segregation value;
  // the two other pointers stay null.
  if (nouveauCouplage) {
    microsegregation = nuv::creeMateriau<nuv::MateriauMicrosegregation>(nomFichier);
    construit = microsegregation != nullptr;
  } else if (segregation == 2.0) {
    tabulation = nuv::creeMateriau<nuv::MateriauTabulationScalaire>(nomFichier);
    construit = tabulation != nullptr;
  } else {
    enthalpieTemperature = nuv::creeMateriau<nuv::MateriauEnthalpieTemperature>(nomFichier);
    construit = enthalpieTemperature != nullptr;
  }
  if (!construit)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : le materiau du fichier %s ne peut pas etre construit\n",
                         nom.c_str(), nomFichier.c_str());
  // The direct lookup hands back T, then dT/dH in its fourth result.
  if (tabulation && couplageCAFE == 0 && tabulation->donneNbSorties() < 4)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : les donnees tabulees %s donnent %d resultats, il en faut au moins 4 (T, ..., "
                         "dT/dH)\n",
                         nom.c_str(), nomFichier.c_str(), tabulation->donneNbSorties());
}

const std::string& SolveurNonLineaireThermique_Inc::donneNom() { return nom; }
SolveurMatriciel* SolveurNonLineaireThermique_Inc::CloneMDF(ManagerDeFichier* b)
{
  return new SolveurNonLineaireThermique_Inc(b);
}
// The clone has default settings and no material item; nothing is copied from this solver.
// CloneMDF is the way to get a configured one.
SolveurMatriciel* SolveurNonLineaireThermique_Inc::Clone() { return new SolveurNonLineaireThermique_Inc(); }

// --- The loop ----------------------------------------------------------------------

void SolveurNonLineaireThermique_Inc::ajouteIncrement(Champ_Par** S, Champ_Par* const* Q)
{
  Champ_Par* H = S[1];
  for (int n = H->getIndiceDebut(); n < H->getIndiceFin(); ++n)
    for (int c = 0; c < H->getNbComposantes(); ++c) {
      *H->getAdresseValeur(n, c) += S[0]->getValeur(n, c);
      *Q[5]->getAdresseValeur(n, c) = H->getValeur(n, c);
    }
  // The loop wrote own entities only, so the ghost values of both fields are stale until these
  // updates.
  H->miseAJourRecouvrement();
  Q[5]->miseAJourRecouvrement();
}

int SolveurNonLineaireThermique_Inc::Resoudre(double* temps, int nbChamps, Champ_Par** S, double tolerance,
                                              int testConvergence, int normeResidu)
{
  // Must come first: the lines below already use S[1] and Q[7].
  verifieChamps(nbChamps, S);
  std::vector<Champ_Par*> Q = champsParametres;
  const int nQ = static_cast<int>(Q.size());
  Champ_Par** O = S + 2;
  // The full step dH and the enthalpy before it; the temperatures of the
  // previous iterate and of the start of a search.
  std::unique_ptr<Champ_Par> D(S[0]->Copie()), H0(S[1]->Copie()), Tn(Q[7]->Copie()), Tc(Q[7]->Copie());
  double totaux[2] = {0.0, 0.0}, residus[2] = {0.0, 0.0};
  double r = 0.0, tempsRecherche = 0.0;
  demarre(testConvergence, normeResidu);

  // The residual of the state the fields hold (at the increment they hold).
  const auto evalue = [&](double* t) {
    double u = 0.0;
    *t = 0.0;
    // The unpreconditioned norm needs an evaluation of its own. The second one always runs,
    // because the stop test reads r in both modes and the next iteration solves the system it
    // leaves.
    if (!residuPreconditionne) {
      systeme->annule(0);
      residus[1] = calculeNormeSecondMembre(1, S, &u);
      *t += u;
    }
    systeme->annule(0);
    setChampsParametres(nQ, Q.data());
    r = calculeResiduNonLineaire(1, S, &u, testConvergence, normeResidu);
    *t += u;
    if (residuPreconditionne) residus[1] = r;
  };
  const auto convertit = [&] {
    // The iteration actions run even when executeParticulaire is 0; in that case this solver
    // converts nothing itself.
    executeActionsIteration();
    if (executeParticulaire) actualiseTemperature(S, Q.data(), O);
  };
  PasRecherche pas;
  pas.applique = [&](double a) {
    Champ_Par* H = S[1];
    for (int n = H->getIndiceDebut(); n < H->getIndiceFin(); ++n)
      for (int c = 0; c < H->getNbComposantes(); ++c) {
        // Rebuilt from the saved step and enthalpy, so cuts do not add up: with H0 = 100 and a
        // step of 8, a factor of 0.5 gives 104 and then 0.25 gives 102.
        const double d = a * D->getValeur(n, c);
        *S[0]->getAdresseValeur(n, c) = d;
        *H->getAdresseValeur(n, c) = H0->getValeur(n, c) + d;
        *Q[5]->getAdresseValeur(n, c) = H->getValeur(n, c);
      }
    for (Champ_Par* f : {S[0], S[1], Q[5]}) f->miseAJourRecouvrement();
  };
  // Every trial converts from the temperature of the full step.
  pas.residu = [&] {
    // Without this reset a trial would start from the temperature left by the cut before it, and
    // its residual would depend on the order of the cuts.
    Tc->copieValeursVers(Q[7]);
    convertit();
    double t = 0.0;
    evalue(&t);
    tempsRecherche += t;
    return residus[1];
  };

  const bool maitre = estProcesseurMaitre();
  int k = 0, erreur = 0;
  bool fini = false;
  Arret fin = Arret::aucun;
  while (!fini) {
    ++k;
    facteurPas = 1.0;
    if (maitre) std::printf("*\n*   --------------\n*    Iteration %d\n*\n", k);
    // Kept before the conversion overwrites T, for the temperature change measured at the end of
    // the pass.
    Q[7]->copieValeursVers(Tn.get());
    double mesure[2] = {0.0, 0.0};
    if (k == 1) {
      setChampsParametres(nQ, Q.data());
      annuleChamp(S[0]);
      systeme->annule(0);
      erreur = ResoudreSysteme(mesure, 1, S, tolerance, testConvergence, normeResidu);
    } else {
      erreur = ResoudreSystemeAssemble(mesure, 1, S, tolerance);
    }
    // Leaves before the increment is added, so enthalpy and temperature remain those of the
    // previous iteration; the error code then skips all the end-of-loop cases below.
    if (erreur != 0) break;
    // Must be the same kind of norm as the one evalue stores in residus[1], since the line search
    // compares the two.
    residus[0] = residuPreconditionne ? getNormeDuResiduInitial() : systeme->getNormeSecondMembre();
    // Both copies must precede ajouteIncrement, which changes H, and the zeroing of S[0] that
    // follows the conversion.
    S[0]->copieValeursVers(D.get());
    S[1]->copieValeursVers(H0.get());
    ajouteIncrement(S, Q.data());
    convertit();
    // The residual of the increment system is taken at a zero increment.
    annuleChamp(S[0]);
    double t = 0.0;
    evalue(&t);
    double assemblage = mesure[0] + t;
    if (maitre && modeVerbeux) std::printf("Residu[0] = %e\nResidu[1] = %e\n", residus[0], residus[1]);

    // Taken after the conversion, so it holds the full step's temperature, from which the trials
    // restart.
    Q[7]->copieValeursVers(Tc.get());
    tempsRecherche = 0.0;
    const double alpha = sousIncrementation(residus, facteurPas, facteur, typeSousInc, nbIterMaxNonLineaire,
                                            alphaMin, arretSurCroissance == 1, pas);
    assemblage += tempsRecherche;

    // Correction and solution norms and the temperature change, over all
    // processes.
    double sommes[2] = {0.0, 0.0};
    // Own entities only: ghosts would be counted again by the process that owns them.
    for (int n = S[0]->getIndiceDebut(); n < S[0]->getIndiceFin(); ++n)
      for (int c = 0; c < S[0]->getNbComposantes(); ++c) {
        const double d = alpha * D->getValeur(n, c);
        sommes[0] += d * d;
      }
    for (int n = S[1]->getIndiceDebut(); n < S[1]->getIndiceFin(); ++n)
      for (int c = 0; c < S[1]->getNbComposantes(); ++c) sommes[1] += S[1]->getValeur(n, c) * S[1]->getValeur(n, c);
    // Squares are summed before the root is taken: parts of norm 3 and 4 on two processes give 5,
    // not 7.
    SolveurNonLineaireThermique::sommeGlobale(sommes, 2);
    // This overwrites Tn with the differences; the next iteration refills it.
    const double m = SolveurNonLineaireThermique::ecartMaximal(Tn.get(), Q[7]);
    const double correction = std::sqrt(sommes[0]), solution = std::sqrt(sommes[1]);
    const double rapport = correction / solution;
    if (maitre)
      std::printf("*\n"
                  "*     Norme absolue du residu           = %e\n"
                  "*     Norme correction enthalpie        = %e\n"
                  "*     Norme solution enthalpie          = %e\n"
                  "*     Rapport correction/enthalpie      = %e\n"
                  "*     Max de |T(n+1)-T(n)|              = %e\n"
                  "*\n",
                  residus[1], correction, solution, rapport, m);
    fin = testArretThermique(k, nbIterMaxNonLineaire, epsilonResidu, residus, r, epsilonT, m, epsilon, rapport,
                             getNormeDuResiduInitial(), getNormeDuResidu());
    fini = fin != Arret::aucun;
    if (modeVerbeux) afficheTemps(assemblage, mesure[1]);
    totaux[0] += assemblage;
    totaux[1] += mesure[1];
  }
  if (maitre) std::printf("*   --------------\n*\n");
  setChampsParametres(nQ, Q.data());
  iterationsNonLineaires = k;
  arret = 1;
  // Failure is the default, and only the last branch below sets the flag.
  converge = 0;
  if (erreur == 0 && fin == Arret::nonFini) {
    // No state to go on from, whatever ArretSurNonConvergence says: a failed
    // solve, which the calling model reports.
    if (arretSurNonConvergence)
      ErreurFatalePartagee(maitre,
                           "Erreur : %s : la temperature n'est pas un nombre fini a l'iteration %d "
                           "(ArretSurNonConvergence)\n",
                           nom.c_str(), k);
    // Reached only when the setting lets the job go on: -1 then marks the failure for whoever
    // reads parameter 12.
    ecritEntite0(Q[12], -1.0);
  } else if (erreur == 0 && fin == Arret::limite) {
    if (maitre) std::printf("!!ATTENTION!! non convergence des iterations de Newton-Raphson\n");
    signaleArret(fin, k, residus[1]);
    if (arretSurNonConvergence)
      ErreurFatalePartagee(maitre, "Erreur : %s : pas de convergence en %d iterations (ArretSurNonConvergence)\n",
                           nom.c_str(), nbIterMaxNonLineaire);
    ecritEntite0(Q[12], -1.0);
  } else if (erreur == 0) {
    converge = 1;
    // With segregation 0, a converged solve leaves parameter 12 untouched.
    if (segregation > 0.0) ecritEntite0(Q[12], k);
  }
  // The first time covers assembly and residual evaluations, line search included; the second is
  // the linear solves' own.
  temps[0] = totaux[0];
  temps[1] = totaux[1];
  libereSystemeLineaire();
  return codeFin(fin, k, erreur, "la temperature");
}

void enregistreSolveurNonLineaireThermique_Inc()
{
  // A function-local static: later calls create no second prototype, and it is never deleted here.
  static SolveurNonLineaire* prototype = new SolveurNonLineaireThermique_Inc(exemplaire);
  (void)prototype;
}
