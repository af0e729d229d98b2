/*
 * Runs the basic non-linear loop and supplies the steps that derived solvers reuse. Resoudre opens
 * with demarre, which creates the linear system, assembles once at the start state, then
 * alternates a linear solve with a fresh assembly whose residual feeds testArret and whose matrix
 * serves the next solve. Whatever ends the loop, termine records the outcome and releases the
 * system, and codeFin turns it into the return value. The settings come from lireCles, which
 * refuses negative factors because they enter the tolerance of the linear solves. miseAJourLocale
 * stands apart from the loop: it passes over the local elements and writes the updated element
 * values back into the fields.
 */
#include "solveursglobaux/SolveurNonLineaire.h"

#include "champs/parallele/Champ_Par.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Simplex.h"
#include "modeles/Modele.h"
#include "parallele/MaillageT.h"
#include "resolution/SystemeLineaire.h"
#include "solveurs/SolveurLocal.h"
#include "utilitaires/Chaine.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <petscsys.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

const std::string SolveurNonLineaire::nomType = "SolveurNonLineaire";

namespace {

// The iteration limit of a block without "IterMax".
constexpr int iterMaxParDefaut = 100;

} // namespace

SolveurNonLineaire::Arret SolveurNonLineaire::testArret(const EtatIteration& e)
{
  // Must come first: comparisons with a NaN are false, so the tests below would let the loop go
  // on.
  if (!std::isfinite(e.residu)) return Arret::nonFini;
  // Iteration iterMax itself can still converge; with iterMax = 100 the loop is cut at k = 101,
  // and this line wins over the tests below.
  if (e.k > e.iterMax) return Arret::limite;
  const double P = e.precisionRelative, A = e.precision, L0 = e.residuLineaireInitial;
  const bool testsActifs = !e.testsSiPrecisionPositive || A > 0.0;
  if (testsActifs && (P * e.residuInitial > e.residu || A > e.residu)) return Arret::converge;
  // Stagnation: the linear solve gained less than a factor 10 and started within a factor 10 of a
  // target. With P = 1e-3, residuInitial = 100, L0 = 0.5 and L1 = 0.1, 10 x 0.1 > 0.5 and 10 x 0.1
  // > 0.5 both hold, so the loop stops even if residu is still 2. This test ignores testsActifs.
  if (10.0 * e.residuLineaireFinal > L0 && (10.0 * A > L0 || 10.0 * P * e.residuInitial > L0)) return Arret::converge;
  return Arret::aucun;
}

double SolveurNonLineaire::toleranceLineaire(double P, double residuInitial, double residu, double A, double taux,
                                             double facteur)
{
  // The largest of three candidates. With P = 1e-6, residuInitial = 1000, facteur = 0.1, residu =
  // 10, taux = 1e-4 and A = 1e-5, they are 1e-4, 1e-3 and 1e-6, so the result is 1e-3: far from
  // the solution, the current residual sets the accuracy asked for.
  double t = P * residuInitial * facteur;
  if (residu * taux > t) t = residu * taux;
  if (A * facteur > t) t = A * facteur;
  return t;
}

SolveurNonLineaire::SolveurNonLineaire(Exemplaire e) : SolveurLineaire(e, nomType)
{
  nom = nomType;
  nbIterMaxNonLineaire = iterMaxParDefaut;
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

// Leaves nom to the derived constructor, which sets it in its own body.
SolveurNonLineaire::SolveurNonLineaire(Exemplaire e, const std::string& nomClasse) : SolveurLineaire(e, nomClasse)
{
  nbIterMaxNonLineaire = iterMaxParDefaut;
}

SolveurNonLineaire::SolveurNonLineaire(ManagerDeFichier* b) : SolveurLineaire(b)
{
  nom = nomType;
  // Set before lireCles so that a block without the key keeps this limit.
  nbIterMaxNonLineaire = iterMaxParDefaut;
  lireCles();
}

SolveurNonLineaire::SolveurNonLineaire()
{
  nom = nomType;
  nbIterMaxNonLineaire = iterMaxParDefaut;
}

SolveurNonLineaire::~SolveurNonLineaire() = default;

void SolveurNonLineaire::lireCles()
{
  // Without a block, the member initialisers and the limit set by the constructor stand.
  if (!bloc) return;
  if (bloc->existeCle("PrecisionRelative")) bloc->lireCleFormatee(precisionRelative, "PrecisionRelative");
  if (bloc->existeCle("IterMax")) bloc->lireCleFormatee(nbIterMaxNonLineaire, "IterMax");
  if (bloc->existeCle("Optimisation")) bloc->lireCleFormatee(optimisation, "Optimisation");
  // With the key absent or zero, the two factors keep 0 and 1 and their keys are not even read:
  // the tolerance is then the larger of P x residuInitial and A.
  if (optimisation != 0) {
    if (estProcesseurMaitre()) std::printf("Optimisation de la convergence !!!\n");
    tauxConvergenceMin = 0.0001;
    fcDiv = 0.1;
    if (bloc->existeCle("TauxConvergenceMin")) bloc->lireCleFormatee(tauxConvergenceMin, "TauxConvergenceMin");
    if (bloc->existeCle("FcDiv")) bloc->lireCleFormatee(fcDiv, "FcDiv");
  }
  // These form the tolerance of every linear solve, which PETSc refuses
  // negative; every process reads the same block.
  const struct {
    const char* cle;
    double valeur;
  } facteurs[] = {{"PrecisionRelative", precisionRelative}, {"TauxConvergenceMin", tauxConvergenceMin},
                  {"FcDiv", fcDiv}};
  // Written as a negated >= so that a NaN is refused along with negative values; zero is accepted.
  for (const auto& f : facteurs)
    if (!(f.valeur >= 0.0))
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : bloc Solveur : %s vaut %g, un nombre positif est attendu%s\n", f.cle, f.valeur,
                           lieuCle(*bloc, f.cle).c_str());
}

const std::string& SolveurNonLineaire::donneNom() { return nom; }
int SolveurNonLineaire::getCodeDeConvergenceNL() { return converge; }
SolveurMatriciel* SolveurNonLineaire::CloneMDF(ManagerDeFichier* b) { return new SolveurNonLineaire(b); }
SolveurMatriciel* SolveurNonLineaire::Clone() { return new SolveurNonLineaire(); }

double SolveurNonLineaire::tolerance(double residuInitial, double residu, double precision) const
{
  return toleranceLineaire(precisionRelative, residuInitial, residu, precision, tauxConvergenceMin, fcDiv);
}

// testsSiPrecisionPositive is left at false, so with this state the relative and absolute tests
// count even when A is zero or negative.
SolveurNonLineaire::EtatIteration SolveurNonLineaire::etat(int k, double residuInitial, double residu, double A,
                                                          double L0, double L1) const
{
  EtatIteration e;
  e.k = k;
  e.iterMax = nbIterMaxNonLineaire;
  e.precisionRelative = precisionRelative;
  e.residuInitial = residuInitial;
  e.residu = residu;
  e.precision = A;
  e.residuLineaireInitial = L0;
  e.residuLineaireFinal = L1;
  return e;
}

void SolveurNonLineaire::afficheIteration(const char* texte, int k)
{
  if (estProcesseurMaitre()) std::printf("\n\n%s = %d\n", texte, k);
}

void SolveurNonLineaire::afficheTemps(double assemblage, double resolution)
{
  if (estProcesseurMaitre())
    std::printf("Temps d'assemblage= %lf, de resolution= %lf\nTemps Total= %lf\n", assemblage, resolution,
                assemblage + resolution);
}

void SolveurNonLineaire::signaleArret(Arret fin, int k, double residu)
{
  // A value that is not a number is a failure, said by the model that stops
  // on it (see codeFin).
  if (!estProcesseurMaitre()) return;
  if (fin == Arret::limite)
    std::printf("Attention : le solveur %s s'arrete apres %d iterations non lineaires sans converger (residu %g)\n",
                donneNom().c_str(), k, residu);
}

void SolveurNonLineaire::demarre(int testConvergence, int normeResidu)
{
  arret = 0;
  // Creates the system the two setters below write to; termine releases it, so each Resoudre needs
  // its own call.
  initialiseSystemeLineaire();
  systeme->setTestConvergence(testConvergence);
  systeme->setResiduPreconditionne(normeResidu);
}

int SolveurNonLineaire::codeFin(Arret fin, int k, int erreur, const char* grandeur)
{
  // A linear solve's own error code takes precedence and leaves messageEchec untouched; stopping
  // at the iteration limit is not an error and returns 0.
  if (erreur != 0 || fin != Arret::nonFini) return erreur;
  // The tested value is a global one: every process comes here alike.
  messageEchec = texteFormate("%s n'est pas un nombre fini a l'iteration %d", grandeur, k);
  return PETSC_ERR_FP;
}

void SolveurNonLineaire::termine(Arret fin, int k, double residu, const double* totaux, double* temps)
{
  signaleArret(fin, k, residu);
  // After a failed linear solve fin is still aucun, so both flags end at 0 and only the return
  // code tells of the failure.
  arret = fin != Arret::aucun ? 1 : 0;
  converge = fin == Arret::converge ? 1 : 0;
  iterationsNonLineaires = k;
  temps[0] = totaux[0];
  temps[1] = totaux[1];
  libereSystemeLineaire();
}

int SolveurNonLineaire::Resoudre(double* temps, int nbChamps, Champ_Par** champs, double A, int testConvergence,
                                 int normeResidu)
{
  demarre(testConvergence, normeResidu);
  double totaux[2] = {0.0, 0.0};
  double residuInitial = 0.0, residu = 0.0;
  int k = 0, erreur = 0;
  Arret fin = Arret::aucun;
  while (fin == Arret::aucun) {
    ++k;
    afficheIteration("Iterations non lineaire", k);
    double assemblage = 0.0, t = 0.0;
    if (k == 1) {
      // Only the first iteration assembles before its solve; later ones use the system left by the
      // end of the previous iteration.
      systeme->annule(0);
      executeActionsIteration();
      residu = calculeResiduNonLineaire(nbChamps, champs, &t, testConvergence, normeResidu);
      assemblage += t;
      // Fixed for the whole loop: the reference of the relative test and of the tolerance.
      residuInitial = residu;
      if (!std::isfinite(residu)) {
        fin = Arret::nonFini;
        break;
      }
    }
    double resolution[2] = {0.0, 0.0};
    erreur = ResoudreSystemeAssemble(resolution, nbChamps, champs, tolerance(residuInitial, residu, A));
    // Leaves before the totals are updated, so the times of the failed iteration are not reported.
    if (erreur != 0) break;
    // The order matters: the old system is zeroed, the models react to the new solution, and only
    // then is the system assembled, so both the residual and the next solve see the updated
    // models.
    systeme->annule(0);
    executeActionsIteration();
    residu = calculeResiduNonLineaire(nbChamps, champs, &t, testConvergence, normeResidu);
    assemblage += t;
    fin = testArret(etat(k, residuInitial, residu, A, getNormeDuResiduInitial(), getNormeDuResidu()));
    afficheTemps(assemblage, resolution[1]);
    totaux[0] += assemblage;
    totaux[1] += resolution[1];
  }
  termine(fin, k, residu, totaux, temps);
  return codeFin(fin, k, erreur);
}

void SolveurNonLineaire::ajouteModele(Modele* modele)
{
  modeles.push_back(modele);
  std::printf("size=%d\n", static_cast<int>(modeles.size()));
}

void SolveurNonLineaire::executeActionsIteration()
{
  // Null entries are tolerated and skipped; the order is that of the ajouteModele calls.
  for (Modele* m : modeles)
    if (m) m->ResoudreSiActif();
}

int SolveurNonLineaire::miseAJourLocale(Champ_Par** champs, int nbChamps)
{
  if (!maillageT || !solveurLocal)
    ErreurFatale("Erreur : %s::miseAJourLocale : pas de %s\n", nom.c_str(),
                 !maillageT ? "maillage distribue" : "solveur local");
  const int V = maillageT->nbElementsLocaux();
  // A negative count is clamped to 0, since its conversion to an unsigned size would ask for a
  // huge vector.
  std::vector<std::unique_ptr<SimplexChampDefaut>> jeux(static_cast<std::size_t>(std::max(nbChamps, 0)));
  // Raw pointers for the local solver's interface; jeux keeps the ownership and must outlive them.
  std::vector<SimplexChamp*> vues(jeux.size());
  std::vector<char> ecrit(jeux.size(), 0);
  for (std::size_t j = 0; j < jeux.size(); ++j) {
    Champ_Par* champ = champs[j];
    jeux[j].reset(champ->creeSimplexChampVide());
    if (!jeux[j]) ErreurFatale("Erreur : %s::miseAJourLocale : pas de valeurs par element pour le champ %s\n",
                               nom.c_str(), champ->donneNom());
    vues[j] = jeux[j].get();
    // One node: the field holds one block per element (or one in all), which
    // the element's update replaces.
    ecrit[j] = jeux[j]->getNbNoeuds() == 1;
    // Only written fields are checked: the write-back below indexes them by element number, which
    // a field with fewer than V entities could not hold. Constant fields are exempt.
    if (ecrit[j] && !champ->estConstant() && champ->getNbTotal() < V)
      ErreurFatale("Erreur : %s::miseAJourLocale : le champ %s a %d entites pour %d elements\n", nom.c_str(),
                   champ->donneNom(), champ->getNbTotal(), V);
  }
  std::unique_ptr<Simplex> element(maillageT->creeSimplex());
  // A process without elements never uses the simplex and may go without one.
  if (V > 0 && !element) ErreurFatale("Erreur : %s::miseAJourLocale : element impossible a creer\n", nom.c_str());
  for (int i = 0; i < V; ++i) {
    // Geometry first, then the field values, then the local update: the same buffers are refilled
    // for each element.
    maillageT->remplitSimplex(i, element.get());
    for (std::size_t j = 0; j < jeux.size(); ++j) champs[j]->extraitSimplexChamp(i, jeux[j].get());
    solveurLocal->miseAJourLocale(vues.data(), nbChamps, element.get());
    for (std::size_t j = 0; j < jeux.size(); ++j) {
      if (!ecrit[j]) continue;
      const double* v = jeux[j]->getValeursNoeud(0);
      for (int c = 0; c < champs[j]->getNbComposantes(); ++c) *champs[j]->getAdresseValeur(i, c) = v[c];
    }
  }
  // Every process decides alike from the field classes: the updates meet.
  for (std::size_t j = 0; j < jeux.size(); ++j)
    if (ecrit[j]) champs[j]->miseAJourRecouvrement();
  return 0;
}

void enregistreSolveurNonLineaire()
{
  // The function-local static builds the prototype on the first call only; later calls do nothing.
  static SolveurNonLineaire* prototype = new SolveurNonLineaire(exemplaire);
  (void)prototype;
}
