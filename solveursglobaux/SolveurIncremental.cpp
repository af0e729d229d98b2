/*
 * Iterates on a velocity-pressure problem by solving for corrections and adding them to the
 * totals, until a stop reason appears or a linear solve fails. Each round zeroes the corrections,
 * solves, takes a snapshot, applies the full step, measures the residual, and lets
 * sousIncrementation shorten the step through the two callbacks of PasRecherche. The solution
 * fields, their parameter copies and the mirrors must change together and then go back through
 * redonne before the next assembly. verifieDisposition runs first because the later loops index
 * fields without checks. The static functions decide from their arguments and callbacks alone.
 */
#include <petscsys.h>

#include "solveursglobaux/SolveurIncremental.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "parallele/ContexteParallele.h"
#include "resolution/SystemeLineaire.h"
#include "solveursglobaux/EcrituresChamps.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <cstdio>

const std::string SolveurIncremental::nomType = "SolveurIncremental";

namespace {

// A lower bound for both lists, not an exact size: the parameter list may be longer, and the face
// blocks' mirror fields can lie beyond the first nine.
constexpr int nbChampsDisposition = 9;

// Falls back to MPI_COMM_WORLD when the chosen communicator is null, so the reduction of the norms
// has a communicator to work on.
MPI_Comm communicateurNormes()
{
  MPI_Comm c = contexteParallele ? contexteParallele->donneCommunicateur() : communicateurProcessus();
  return c == MPI_COMM_NULL ? MPI_COMM_WORLD : c;
}

// Whether field f can be read or written at entities [debut, fin) and
// components [0, composantes) without leaving its array.
bool couvre(const Champ_Par* f, int fin, int composantes)
{
  // A constant field passes for any entity range and needs only enough components; a null field
  // fails, so callers need no separate test.
  return f && f->getNbComposantes() >= composantes && (f->estConstant() || f->getNbTotal() >= fin);
}

// cible := source over the entities and components of `forme`.
void copieSur(Champ_Par* cible, const Champ_Par* source, const Champ_Par* forme)
{
  // The bounds come from forme alone, so cible and source must cover its range, which
  // verifieDisposition checks beforehand. Entities outside that range keep their old values until
  // the caller refreshes the overlap.
  for (int n = forme->getIndiceDebut(); n < forme->getIndiceFin(); ++n)
    for (int c = 0; c < forme->getNbComposantes(); ++c) *cible->getAdresseValeur(n, c) = source->getValeur(n, c);
}

} // namespace

// --- Pure parts ------------------------------------------------------------------

double SolveurIncremental::facteurCoupe(double regle, double a, int k)
{
  // Rule 1 is the only one that depends on a: from 1 it gives 0.5, 0.25, 0.125.
  if (regle == 1.0) return a * 0.5;
  // These rules depend on k alone. Rule 2 gives about 0.714, 0.510, 0.364 for k = 1, 2, 3; rule 3
  // starts at 0.909. The comparison is exact, so 2.5 falls to base 1.25 and gives 0.8, 0.64.
  const double base = regle == 2.0 ? 1.4 : regle == 3.0 ? 1.1 : 1.25;
  return 1.0 / std::pow(base, k);
}

// Leaves the fields at the factor it returns when it accepts the full step or tries a cut. For
// example, under rule 2 with residuals {1, 8} and a factor of 1, a first trial giving 3 is kept at
// 0.714; a second giving 4 at 0.510 ends the search, and the 0.714 step is applied and measured
// again.
double SolveurIncremental::sousIncrementation(double* residus, double a, double facteurCroissance, double regle,
                                              double iterMax, const PasRecherche& pas)
{
  // The best factor starts at 1 because the caller has already applied the full step and measured
  // residus[1] on it.
  double meilleur = 1.0, residuMeilleur = residus[1];
  // A larger factor makes the search start sooner: going from 1.0 to 0.6 is accepted with a factor
  // of 1, but with 2 the test reads 1.2 > 1.0 and the search runs.
  if (!(facteurCroissance * residus[1] > residus[0])) {
    // Needed even though the totals already hold the full step: the caller zeroed the corrections
    // to measure the residual, and this puts them back for the norms of the stop test.
    pas.applique(1.0);
    return 1.0;
  }
  const bool maitre = estProcesseurMaitre();
  if (maitre) std::printf("Sous Incrementation ...\n");
  bool cherche = true;
  // k is compared before it is incremented, so iterMax = 5 allows five cuts. If the loop ends on
  // the count or on a, the last trial was an improvement and the fields already stand at the best
  // factor.
  for (int k = 0; a > 0.001 && cherche && iterMax > k;) {
    ++k;
    a = facteurCoupe(regle, a, k);
    pas.applique(a);
    residus[1] = pas.residu();
    if (maitre) std::printf("Residu correspondant a alpha = %f est = %e\n", a, residus[1]);
    // A NaN trial residual makes this comparison false, so it ends the search and brings back the
    // best step.
    if (residuMeilleur > residus[1]) {
      meilleur = a;
      residuMeilleur = residus[1];
    } else {
      cherche = false;
      pas.applique(meilleur);
      residus[1] = pas.residu();
      if (maitre) std::printf("Residu correspondant a MeilleurAlpha = %f est = %e\n", meilleur, residus[1]);
    }
  }
  return meilleur;
}

// Walks the blocks with a running start offset. Sizes {9, 8, 11} with two faces give 9 + 5 = 14
// and 17 + 2 = 19. Other sizes add no position but still move the offset, and a null array gives
// an empty list.
std::vector<int> SolveurIncremental::positionsMiroir(const int* parSolveur, int nbFaces)
{
  std::vector<int> positions;
  if (!parSolveur) return positions;
  int debut = parSolveur[0];
  for (int s = 1; s <= nbFaces; ++s) {
    const int taille = parSolveur[s];
    if (taille == 8 || taille == 9) positions.push_back(debut + 5);
    if (taille == 11 || taille == 12) positions.push_back(debut + 2);
    debut += taille;
  }
  return positions;
}

// The order matters: a residual that is not finite wins over the limit, and the limit wins over
// convergence. The caller tests after the work of iteration k, so with iterMax = 10 the limit is
// reported at k = 11.
SolveurNonLineaire::Arret SolveurIncremental::testArretIncremental(int k, int iterMax, double rapportPression,
                                                                   double rapportVitesse, double precisionPression,
                                                                   double precisionVitesse, const double* residus)
{
  if (!std::isfinite(residus[0]) || !std::isfinite(residus[1])) return Arret::nonFini;
  if (k > iterMax) return Arret::limite;
  // A zero solution norm makes its ratio infinite or undefined: no ratio
  // test holds then.
  if ((rapportPression < precisionPression && rapportVitesse < precisionVitesse && k != 1) || rapportVitesse < 1e-6 ||
      residus[0] == 0.0)
    return Arret::converge;
  return Arret::aucun;
}

// --- Construction ----------------------------------------------------------------

SolveurIncremental::SolveurIncremental(Exemplaire e) : SolveurNonLineaire(e, nomType)
{
  nom = nomType;
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

SolveurIncremental::SolveurIncremental(ManagerDeFichier* b) : SolveurNonLineaire(b)
{
  nom = nomType;
  lireCles();
}

SolveurIncremental::SolveurIncremental() { nom = nomType; }

SolveurIncremental::~SolveurIncremental() = default;

// A key that is not in the block leaves the member's default in place, and without a block all the
// defaults stand.
void SolveurIncremental::lireCles()
{
  if (!bloc) return;
  if (bloc->existeCle("ArretSurCroissance")) bloc->lireCleFormatee(arretSurCroissance, "ArretSurCroissance");
  if (arretSurCroissance != 0 && arretSurCroissance != 1) arretSurCroissance = 1;
  if (bloc->existeCle("Facteur")) bloc->lireCleFormatee(facteur, "Facteur");
  // At 1 or above, any growth of the residual starts the search. With 0.5, a rise from 1 to 1.5
  // would give 0.75 and be accepted.
  if (facteur < 1.0) facteur = 1.0;
  if (bloc->existeCle("TypeSousInc")) bloc->lireCleFormatee(typeSousInc, "TypeSousInc");
  if (bloc->existeCle("IterSousInc")) bloc->lireCleFormatee(iterSousInc, "IterSousInc");
  if (bloc->existeCle("Precision_Vitesse")) bloc->lireCleFormatee(precisionVitesse, "Precision_Vitesse");
  if (bloc->existeCle("Precision_Pression")) bloc->lireCleFormatee(precisionPression, "Precision_Pression");
  if (bloc->existeCle("PrecisionRelative")) bloc->lireCleFormatee(precisionLineaire, "PrecisionRelative");
}

const std::string& SolveurIncremental::donneNom() { return nom; }
SolveurMatriciel* SolveurIncremental::CloneMDF(ManagerDeFichier* b) { return new SolveurIncremental(b); }
SolveurMatriciel* SolveurIncremental::Clone() { return new SolveurIncremental(); }

// --- The loop ----------------------------------------------------------------------

void SolveurIncremental::verifieDisposition(int nbChamps, Champ_Par** F) const
{
  // The counts are the same on every process: all stop together.
  const int nbParametres = static_cast<int>(champsParametres.size());
  if (!F || nbChamps < nbChampsDisposition || nbParametres < nbChampsDisposition)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : %d champs solutions et %d champs parametres sont donnes, %d de chaque sont "
                         "attendus (corrections, vitesse, pression et cinq resultats)\n",
                         nom.c_str(), F ? nbChamps : 0, nbParametres, nbChampsDisposition);
  for (int i = 0; i < nbChampsDisposition; ++i)
    if (!F[i] || !champsParametres[static_cast<std::size_t>(i)])
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : champ %s %d absent\n", nom.c_str(),
                           !F[i] ? "solution" : "parametre", i);
  const std::vector<Champ_Par*>& Q = champsParametres;
  const int fin = F[0]->getIndiceFin();
  bool bon = true;
  for (int i = 1; i < 4; ++i)
    bon = bon && F[i]->getIndiceDebut() == F[0]->getIndiceDebut() && F[i]->getIndiceFin() == fin;
  // Each total takes its correction component by component.
  bon = bon && F[2]->getNbComposantes() == F[0]->getNbComposantes() &&
        F[3]->getNbComposantes() == F[1]->getNbComposantes();
  // These two parameter fields are written over the range of the corrections with the components
  // of the totals, so they are measured against both.
  bon = bon && couvre(Q[0], fin, F[2]->getNbComposantes()) && couvre(Q[1], fin, F[3]->getNbComposantes());
  // Mirrors are measured against Q[0] rather than F[0], because copieMiroirs takes its loop bounds
  // from Q[0].
  for (int p : positionsMiroir(nbChampsParSolveur, nbSolveursFrontiere))
    bon = bon && p < static_cast<int>(Q.size()) &&
          couvre(Q[static_cast<std::size_t>(p)], Q[0]->getIndiceFin(), Q[0]->getNbComposantes());
  if (!champsFictifs.empty())
    bon = bon && couvre(champsFictifs[0], fin, F[2]->getNbComposantes());
  // The closing copy loops over the entities and components of F[4] for fields 4 to 6, hence the
  // common measure; fields 7 and 8 need one component only.
  const int finResultats = F[4]->getIndiceFin(), composantes = F[4]->getNbComposantes();
  for (int i = 4; i < 7; ++i)
    bon = bon && couvre(F[i], finResultats, composantes) && couvre(Q[i], finResultats, composantes);
  for (int i = 7; i < 9; ++i)
    bon = bon && couvre(F[i], finResultats, 1) && couvre(Q[i], finResultats, 1);
  // Sizes differ between processes: the first to find a misfit stops the job.
  if (!bon)
    ErreurFatale("Erreur : %s : les champs ne suivent pas la disposition vitesse-pression (corrections, vitesse et "
                 "pression sur les memes entites, champs parametres et resultats a leur mesure)\n",
                 nom.c_str());
}

void SolveurIncremental::redonne(std::vector<Champ_Par*>& Q, const std::vector<Champ_Par*>& fictifs)
{
  setChampsParametres(static_cast<int>(Q.size()), Q.data());
  charge_ChampsFictifs(fictifs);
}

// The fictitious field is filled from vitesse but the face mirrors from Q[0], so Q[0] must already
// hold the new velocity when this is called.
void SolveurIncremental::copieMiroirs(const Champ_Par* vitesse, const std::vector<Champ_Par*>& Q,
                                      const std::vector<Champ_Par*>& fictifs)
{
  if (!fictifs.empty()) {
    copieSur(fictifs[0], vitesse, vitesse);
    fictifs[0]->miseAJourRecouvrement();
  }
  for (int p : positionsMiroir(nbChampsParSolveur, nbSolveursFrontiere)) {
    Champ_Par* miroir = Q[static_cast<std::size_t>(p)];
    copieSur(miroir, Q[0], Q[0]);
    miroir->miseAJourRecouvrement();
  }
}

// Adds whatever the corrections hold, so a second call with the same corrections would add them
// twice. The velocity overlap is refreshed before the mirrors are copied.
void SolveurIncremental::actualiseSolution(Champ_Par** F, const std::vector<Champ_Par*>& Q,
                                           const std::vector<Champ_Par*>& fictifs)
{
  F[2]->ajoute(F[0]);
  copieSur(Q[0], F[2], F[0]);
  F[2]->miseAJourRecouvrement();
  Q[0]->miseAJourRecouvrement();
  copieMiroirs(F[2], Q, fictifs);
  F[3]->ajoute(F[1]);
  copieSur(Q[1], F[3], F[1]);
  F[3]->miseAJourRecouvrement();
  Q[1]->miseAJourRecouvrement();
}

int SolveurIncremental::Resoudre(double* temps, int nbChamps, Champ_Par** F, double, int testConvergence,
                                 int normeResidu)
{
  verifieDisposition(nbChamps, F);
  // The conditions apply to the corrections, and an imposed value is the
  // increment of one solve: the unknowns of every system are the
  // corrections plus what the iterations before have added (the velocity
  // and pressure less their values at the start, less the corrections they
  // already hold). The first iteration's correction at an imposed entity is
  // then the imposed value, every later one what is left of it (0 once it
  // is reached), and a zero value keeps the values the fields started with.
  std::unique_ptr<Champ_Par> debut[2] = {std::unique_ptr<Champ_Par>(F[2]->Copie()),
                                         std::unique_ptr<Champ_Par>(F[3]->Copie())};
  // Copied for their shape only: suitAjouts overwrites the values before the first solve.
  std::unique_ptr<Champ_Par> dejaAjoute[2] = {std::unique_ptr<Champ_Par>(F[2]->Copie()),
                                              std::unique_ptr<Champ_Par>(F[3]->Copie())};
  // Must run after each change of a correction or total and before the next solve or residual.
  // With a start of 2 and a correction of 0.5 just added, it gives 2.5 - 0.5 - 2 = 0; once the
  // correction is zeroed, it gives 0.5.
  auto suitAjouts = [&] {
    for (int i = 0; i < 2; ++i) {
      Champ_Par* a = dejaAjoute[i].get();
      for (int n = F[i]->getIndiceDebut(); n < F[i]->getIndiceFin(); ++n)
        for (int c = 0; c < F[i]->getNbComposantes(); ++c)
          *a->getAdresseValeur(n, c) = F[i + 2]->getValeur(n, c) - F[i]->getValeur(n, c) - debut[i]->getValeur(n, c);
      a->miseAJourRecouvrement();
    }
  };
  // Off again whatever way the loop ends, before the fields go.
  setEtatsCorrections({dejaAjoute[0].get(), dejaAjoute[1].get()});
  // Declared after dejaAjoute because locals are destroyed in reverse order: the solver drops its
  // pointers before the fields they designate are freed.
  struct Retire {
    SolveurLineaire& s;
    ~Retire() { s.setEtatsCorrections({}); }
  } retire{*this};
  // Snapshot of the corrections and of the state before each update.
  std::vector<std::unique_ptr<Champ_Par>> C;
  // Allocated once here and refilled in each iteration; entries 0 and 1 are the corrections, 2 and
  // 3 the totals.
  for (int i = 0; i < 4; ++i) C.emplace_back(F[i]->Copie());
  double residus[2] = {0.0, 0.0};
  demarre(testConvergence, normeResidu);
  double totaux[2] = {0.0, 0.0};
  std::vector<Champ_Par*> Q, fictifs;

  double tempsRecherche = 0.0;
  PasRecherche pas;
  // F[0] = a C[0], F[2] = C[2] + a C[0], Q[0] = F[2]; the same for the
  // pressure; then the mirrors; the lists handed back, the system zeroed.
  pas.applique = [&](double a) {
    systeme->annuleSecondMembre();
    systeme->annule(0);
    // Each trial starts from the snapshot, not from the previous trial: with a total of 2 and a
    // correction of 1, factor 0.5 gives 2.5 and then 0.25 gives 2.25.
    for (int n = F[2]->getIndiceDebut(); n < F[2]->getIndiceFin(); ++n)
      for (int c = 0; c < F[2]->getNbComposantes(); ++c) {
        const double d = a * C[0]->getValeur(n, c);
        *F[0]->getAdresseValeur(n, c) = d;
        *F[2]->getAdresseValeur(n, c) = C[2]->getValeur(n, c) + d;
        *Q[0]->getAdresseValeur(n, c) = F[2]->getValeur(n, c);
      }
    for (int n = F[3]->getIndiceDebut(); n < F[3]->getIndiceFin(); ++n)
      for (int c = 0; c < F[3]->getNbComposantes(); ++c) {
        const double d = a * C[1]->getValeur(n, c);
        *F[1]->getAdresseValeur(n, c) = d;
        *F[3]->getAdresseValeur(n, c) = C[3]->getValeur(n, c) + d;
        *Q[1]->getAdresseValeur(n, c) = F[3]->getValeur(n, c);
      }
    for (Champ_Par* f : {F[0], F[1], F[2], F[3], Q[0], Q[1]}) f->miseAJourRecouvrement();
    copieMiroirs(F[2], Q, fictifs);
    redonne(Q, fictifs);
  };
  // The corrections are a times the snapshot here, not zero, so the amounts already added must be
  // worked out again before the residual is computed.
  pas.residu = [&] {
    suitAjouts();
    double t = 0.0;
    const double r = calculeResiduNonLineaire(2, F, &t, testConvergence, normeResidu);
    tempsRecherche += t;
    return r;
  };

  double residuInitial = 0.0;
  int k = 0, erreur = 0;
  Arret fin = Arret::aucun;
  while (fin == Arret::aucun) {
    ++k;
    facteurInitial = 1.0;
    afficheIteration("Iteration non lineaire", k);
    // The callbacks capture these two lists by reference, so they must be filled before the search
    // runs.
    Q = champsParametres;
    fictifs = champsFictifs;
    systeme->activeMoniteur();
    redonne(Q, fictifs);

    annuleChamp(F[0]);
    annuleChamp(F[1]);
    systeme->annule(0);
    suitAjouts();
    double mesure[2] = {0.0, 0.0};
    erreur = ResoudreSysteme(mesure, 2, F, precisionLineaire, testConvergence, normeResidu);
    // Leaves before the update, so the totals stay as the previous iteration left them; fin
    // remains aucun and the closing block is skipped.
    if (erreur != 0) break;
    residus[0] = getNormeDuResiduInitial();
    if (k == 1) residuInitial = residus[0];
    systeme->annuleSecondMembre();
    systeme->annule(0);
    // Has to sit between the solve and actualiseSolution: later, the totals would already include
    // the correction and each trial would count it twice.
    for (int i = 0; i < 4; ++i) F[i]->copieValeursVers(C[static_cast<std::size_t>(i)].get());
    actualiseSolution(F, Q, fictifs);
    redonne(Q, fictifs);

    // The residual of the updated state, with zero corrections.
    annuleChamp(F[0]);
    annuleChamp(F[1]);
    suitAjouts();
    double t = 0.0;
    residus[1] = calculeResiduNonLineaire(2, F, &t, testConvergence, normeResidu);
    if (estProcesseurMaitre()) {
      std::printf("Residu[0] = %e\nResidu[1] = %e\n", residus[0], residus[1]);
      std::fflush(stdout);
    }
    // Leaves before the search and the norms, whose comparisons mean nothing on such values.
    if (!std::isfinite(residus[0]) || !std::isfinite(residus[1])) {
      fin = Arret::nonFini;
      break;
    }
    sousIncrementation(residus, facteurInitial, facteur, typeSousInc, iterSousInc, pas);

    // Correction and solution norms, summed over the processes.
    double normes[4] = {0.0, 0.0, 0.0, 0.0};
    // One loop serves both pairs of fields because verifieDisposition requires fields 0 to 3 to
    // share the same entity range.
    for (int n = F[0]->getIndiceDebut(); n < F[0]->getIndiceFin(); ++n) {
      for (int c = 0; c < F[0]->getNbComposantes(); ++c) {
        normes[0] += F[0]->getValeur(n, c) * F[0]->getValeur(n, c);
        normes[1] += F[2]->getValeur(n, c) * F[2]->getValeur(n, c);
      }
      for (int c = 0; c < F[1]->getNbComposantes(); ++c) {
        normes[2] += F[1]->getValeur(n, c) * F[1]->getValeur(n, c);
        normes[3] += F[3]->getValeur(n, c) * F[3]->getValeur(n, c);
      }
    }
    // Squares are summed over the processes before the roots are taken, since local norms do not
    // add up. The call is collective, so each process of the communicator must reach it.
    MPI_Allreduce(MPI_IN_PLACE, normes, 4, MPI_DOUBLE, MPI_SUM, communicateurNormes());
    for (double& n : normes) n = std::sqrt(n);
    const double rapportPression = normes[2] / normes[3];
    const double rapportVitesse = normes[0] / normes[1];
    // Printed only; the stop test does not use it.
    const double rapportResidu = residus[0] / residuInitial;
    if (estProcesseurMaitre()) {
      std::printf("==================================================\n");
      std::printf("Norme correction pression         = %e\n", normes[2]);
      std::printf("Norme solution pression           = %e\n", normes[3]);
      std::printf("Rapport Pression                  = %e\n", rapportPression);
      std::printf("--------------------------------------------------\n");
      std::printf("Norme correction vitesse          = %e\n", normes[0]);
      std::printf("Norme solution vitesse            = %e\n", normes[1]);
      std::printf("Rapport Vitesse                   = %e\n", rapportVitesse);
      std::printf("--------------------------------------------------\n");
      std::printf("RapResidu                         = %e\n", rapportResidu);
      std::printf("==================================================\n");
    }
    fin = testArretIncremental(k, nbIterMaxNonLineaire, rapportPression, rapportVitesse, precisionPression,
                               precisionVitesse, residus);
    afficheTemps(mesure[0], mesure[1]);
    totaux[0] += mesure[0];
    totaux[1] += mesure[1];
  }

  // Also runs after a limit or a residual that is not finite, so the result fields are filled in
  // those cases too.
  if (erreur == 0) {
    // The element-wise update, then the results of the parameter fields.
    miseAJourLocale(Q.data(), static_cast<int>(Q.size()));
    for (int n = F[4]->getIndiceDebut(); n < F[4]->getIndiceFin(); ++n) {
      for (int i = 4; i < 7; ++i)
        for (int c = 0; c < F[4]->getNbComposantes(); ++c) *F[i]->getAdresseValeur(n, c) = Q[i]->getValeur(n, c);
      for (int i = 7; i < 9; ++i) *F[i]->getAdresseValeur(n, 0) = Q[i]->getValeur(n, 0);
    }
    for (int i = 4; i < 9; ++i) F[i]->miseAJourRecouvrement();
    // With zero corrections the update only refreshes the mirrors.
    annuleChamp(F[0]);
    annuleChamp(F[1]);
    actualiseSolution(F, Q, fictifs);
    redonne(Q, fictifs);
    systeme->annuleSecondMembre();
  }
  // The converged flag is not this loop's: only the stop flag is kept.
  arret = fin != Arret::aucun ? 1 : 0;
  signaleArret(fin, k, residus[1]);
  iterationsNonLineaires = k;
  temps[0] = totaux[0];
  temps[1] = totaux[1];
  libereSystemeLineaire();
  return codeFin(fin, k, erreur);
}

void enregistreSolveurIncremental()
{
  // The static local is built on the first call only; later calls do nothing.
  static SolveurNonLineaire* prototype = new SolveurIncremental(exemplaire);
  (void)prototype;
}
