/*
 * Repeats migration steps on a distributed mesh, either from sets of answers read on a stream or
 * along a fixed plan. Both forms measure the mean load first, run their steps through one small
 * functor, measure the spread again and finish on the same closing routine. The partner number
 * belongs to the driver and is passed by reference into the steps, so it carries over from one
 * step to the next until the driver puts it back to -1. The load measures and the reads contain
 * collective calls, so they stay outside rank tests; only printing is conditional on the rank.
 */
#include "parallele/migration/MeshMigration.h"

#include <petscsys.h>

#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/migration/EtapeMigration.h"
#include "parallele/migration/ParametresAction.h"
#include "parallele/migration/TableGains.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <cstdio>
#include <istream>
#include <memory>

namespace KvPartitionnement {

namespace {

bool estProcessus0() { return contexteRequis("MeshMigration").donneRang() == 0; }

// One step and its result reduced over the processes (the largest count of
// entities that moved). `sansEtape`, on one process only, where no step can
// move anything: a step says its strategies and moves nothing, without
// sweeping the mesh.
class Pas
{
public:
  explicit Pas(MaillageT& maillage, ParametresAction* parametres = nullptr, bool sansEtape = false)
      : maillage(maillage), parametres(parametres), sansEtape(sansEtape)
  {
  }

  int operator()(double poidsCalcul, double poidsCommunication, int amitie, int choix, int& partenaire,
                 int drapeauVoisins = 0)
  {
    // Returning 0 here ends each "until nothing moves" loop after a single call, and no reduction
    // is done.
    if (sansEtape) {
      annonceEtape(amitie, choix);
      return 0;
    }
    int deplace = etapeMigration(maillage, poidsCalcul, poidsCommunication, amitie, choix, partenaire,
                                 drapeauVoisins, 0.2, parametres);
    // The loops test this result, so it has to be the same on all processes: local counts 0, 3 and
    // 5 become 5 everywhere. Without the reduction, the process with 0 would leave the loop while
    // the others start another step.
    MPI_Allreduce(MPI_IN_PLACE, &deplace, 1, MPI_INT, MPI_MAX, contexteRequis("MeshMigration").donneCommunicateur());
    return deplace;
  }

  // Steps (0, 1, amitie, 2) until nothing moves.
  void nettoie(int amitie, int& partenaire)
  {
    int deplace = 1;
    while (deplace) deplace = (*this)(0.0, 1.0, amitie, 2, partenaire);
  }

private:
  // The mesh and the parameters are borrowed: both must outlive this object.
  MaillageT& maillage;
  ParametresAction* parametres;
  bool sansEtape;
};

void imprimeEtVide(const char* texte)
{
  std::printf("%s", texte);
  // The prompts end without a newline, so without the flush they could stay in the buffer while
  // the master waits for input.
  std::fflush(stdout);
}

// One set of answers, read on the master and broadcast. `fin` is set when the
// stream ended or failed before the weights "0 0".
struct Reponses
{
  double poids[2] = {0.0, 0.0};
  int strategies[3] = {0, 0, 0}; // affinity, choice, iteration limit
  bool fin = false;
};

// The master prints the prompt and reads n values; every process learns them
// and whether the read succeeded.
template <class T>
bool litDiffuse(std::istream& flux, const char* invite, T* valeurs, int n, MPI_Datatype type)
{
  MPI_Comm c = contexteRequis("MeshMigration").donneCommunicateur();
  MPI_Barrier(c);
  int lu = 1;
  if (estProcesseurMaitre()) {
    imprimeEtVide(invite);
    for (int i = 0; i < n && lu; ++i)
      if (!(flux >> valeurs[i])) lu = 0;
  }
  // The success flag travels first, so that after a failed read all processes skip the second
  // broadcast together. On failure the master may hold part of the new values while the others
  // keep their old ones, so callers must not use them.
  MPI_Bcast(&lu, 1, MPI_INT, rangProcessusMaitre(), c);
  if (lu) MPI_Bcast(valeurs, n, type, rangProcessusMaitre(), c);
  return lu != 0;
}

} // namespace

double chargeProcessus(const MaillageT& maillage)
{
  return static_cast<double>(maillage.donneNbNoeuds()) + static_cast<double>(maillage.nbElementsLocaux());
}

double chargeMoyenne(const MaillageT& maillage)
{
  double somme = chargeProcessus(maillage);
  MPI_Allreduce(MPI_IN_PLACE, &somme, 1, MPI_DOUBLE, MPI_SUM, contexteRequis("MeshMigration").donneCommunicateur());
  return somme / contexteRequis("MeshMigration").donneNbProcesseurs();
}

double ecartCharges(const MaillageT& maillage)
{
  const double charge = chargeProcessus(maillage);
  // One MPI_MAX gives both ends, since the largest of the negated loads is minus the smallest
  // load. Loads 120, 80 and 100 reduce to 120 and -80, whose sum is the spread 40.
  double extremes[2] = {charge, -charge};
  MPI_Allreduce(MPI_IN_PLACE, extremes, 2, MPI_DOUBLE, MPI_MAX, contexteRequis("MeshMigration").donneCommunicateur());
  return extremes[0] + extremes[1];
}

void prepareMeshMigration(MaillageT& maillage)
{
  // The layered re-split ends the job with a fatal error when the node-element chains or the node
  // sharing lists are absent; its messages name this call and reconstruitProcsNoeuds as their
  // sources.
  maillage.prepareMigration(0, nullptr);
  maillage.construitVoisNoeuds();
  maillage.reconstruitProcsNoeuds();
}

void termineMeshMigration(MaillageT& maillage, MaillageT& copie)
{
  libereReservesTablesGains();
  if (estProcessus0() && modeVerbeux) imprimeEtVide("old-new ...\n");
  copie.calculeAncienNouveau(maillage);
  if (estProcessus0() && modeVerbeux) imprimeEtVide("recuperation coordonnes ...\n");
  maillage.recupereCoordonnees(copie);
}

void MeshMigration(double tolerance, MaillageT& maillage, MaillageT& copie, std::istream& reponses)
{
  if (estProcessus0() && modeVerbeux) imprimeEtVide("we are in MeshMigration ...\n");
  prepareMeshMigration(maillage);
  const double moyenne = chargeMoyenne(maillage);
  // In this form the target is only printed at the end; no loop tests it.
  const double cible = tolerance * moyenne;
  const int P = contexteRequis("MeshMigration").donneNbProcesseurs();

  for (;;) {
    Reponses r;
    r.fin = !litDiffuse(reponses, "Entrer les poids (calcul, communication) : ", r.poids, 2, MPI_DOUBLE);
    // Both weights must be zero to stop: "0 1" is an ordinary set, and the cleaning steps of the
    // other form use just that pair.
    if (!r.fin && r.poids[0] == 0.0 && r.poids[1] == 0.0) break;
    if (!r.fin)
      r.fin = !litDiffuse(reponses, "Entrer les strategies ( amitie, choix, interations) : ", r.strategies, 3,
                          MPI_INT);
    const int amitie = r.strategies[0], choix = r.strategies[1], limite = r.strategies[2];
    std::unique_ptr<ParametresAction> parametres;
    if (!r.fin && amitie == 15) {
      int profondeur = 0;
      r.fin = !litDiffuse(reponses, "Entrer la profondeur : ", &profondeur, 1, MPI_INT);
      if (!r.fin) parametres = std::make_unique<ParametresAction15>(15, profondeur);
    }
    if (!r.fin && amitie == 18) {
      int uneSeuleFois = 0;
      r.fin = !litDiffuse(reponses, "UneSeuleFois (0,1) ? : ", &uneSeuleFois, 1, MPI_INT);
      // The flag 0 leaves the parameters null, as for strategies that ask nothing more.
      if (!r.fin && uneSeuleFois) parametres = std::make_unique<ParametresAction18>(18, P);
    }
    // A stream that stops before "0 0" counts as its end.
    if (r.fin) {
      if (estProcesseurMaitre())
        imprimeEtVide("\nAttention : MeshMigration : les reponses s'arretent avant les poids \"0 0\" : fin de la "
                      "migration\n");
      break;
    }

    Pas pas(maillage, parametres.get());
    int partenaire = -1, deplace = 1;
    // A limit of 0 or less runs no step, and the next set of answers is then asked for.
    for (int iteration = 0; deplace && iteration < limite; ++iteration) {
      if (estProcesseurMaitre()) {
        std::printf("Iteration : %d\n", iteration);
        std::fflush(stdout);
      }
      deplace = pas(r.poids[0], r.poids[1], amitie, choix, partenaire);
    }
  }

  const double ecart = ecartCharges(maillage);
  if (estProcessus0() && modeVerbeux) {
    std::printf("\nPartition finale :  max-min=%lf pour %lf\n", ecart, cible);
    std::fflush(stdout);
  }
  termineMeshMigration(maillage, copie);
  if (estProcessus0() && modeVerbeux) imprimeEtVide("we are leaving MeshMigration ...\n");
}

namespace {

bool rapportsScriptes() { return modeVerbeux || modeRapports; }

void commenceScripte()
{
  if (estProcessus0() && rapportsScriptes()) imprimeEtVide("We are in MeshMigration ...\n");
}

// The end of the scripted form, with its spread and target as they stand.
void termineScripte(MaillageT& maillage, MaillageT& copie, double S, double cible)
{
  termineMeshMigration(maillage, copie);
  if (estProcessus0() && rapportsScriptes()) {
    std::printf("\nPartition finale :  max-min=%lf pour %lf\n", S, cible);
    imprimeEtVide("we are leaving MeshMigration ...\n");
  }
}

// The schedule. Without its steps (one process) each step only says its
// strategies: with the spread 0 no balancing step runs, and the cleaning
// pass, the interface pass and the last passes each stop after one step.
void deroulePlan(double tolerance, MaillageT& maillage, MaillageT& copie, int a,
                 const ParametresMigrationModule* donnes, bool sansEtape)
{
  commenceScripte();
  const ParametresMigrationModule defaut;
  const ParametresMigrationModule& module = donnes ? *donnes : defaut;
  // Without steps the preparation is skipped, but the load reductions and the common end still
  // run.
  if (!sansEtape) prepareMeshMigration(maillage);
  const double moyenne = chargeMoyenne(maillage);
  double cible = tolerance * moyenne;
  const int P = contexteRequis("MeshMigration").donneNbProcesseurs();
  Pas pas(maillage, nullptr, sansEtape);

  // 1-2. Cleaning, then the spread.
  int partenaire = -1;
  int partenaire9 = -1; // strategy-9 passes only; never reset
  pas.nettoie(a, partenaire);
  double S = ecartCharges(maillage);

  // 3. Balancing iterations.
  partenaire = -1;
  double poidsCalcul = 1.0, poidsCommunication = 0.001;
  int iteration = 0, inchange = 0, nbPas12 = 0, improductives = 0;
  double precedent = 0.0, reference = -1.0;
  bool ferme12 = false, veille = true;
  int dernierDeplace = 1, deplace = 0;
  long long depuisOptimisation = 0;
  while (S > 0.8 * cible && inchange < 10) {
    ++iteration;
    if (iteration % 25 == 0) {
      poidsCalcul += 0.05;
      poidsCommunication += 0.00025;
      cible *= 1.025;
    }
    // Exact comparison works here because loads are whole counts held in doubles, so an unchanged
    // spread compares equal.
    if (S == precedent) {
      ++inchange;
    } else {
      inchange = 0;
      // Once strategy 12 has run, a changed spread still above three quarters of the previous one
      // closes it for good: 1000 to 800 closes it, 1000 to 700 does not.
      if (nbPas12 > 0 && S > 0.75 * precedent) ferme12 = true;
    }
    precedent = S;
    // Only the first iteration and those just after a global optimisation compare with the
    // reference, which starts at -1, a value no spread can take. With the default limit of 1, one
    // unchanged spread stops further optimisations, and since only they set this flag again, the
    // counter is then frozen for the rest of the loop.
    if (veille) {
      if (S == reference) {
        ++improductives;
      } else {
        improductives = 0;
        reference = S;
      }
    }
    veille = false;
    if (estProcessus0() && modeVerbeux) {
      std::printf("\nIteration : %d ...   %lf pour %lf\n", iteration, S, cible);
      std::fflush(stdout);
    }
    if (S > 0.5 * moyenne && !ferme12 && maillage.donneDimension() > 1) {
      deplace = pas(poidsCalcul, poidsCommunication, 12, 12, partenaire);
      // Strategy 12 runs at most P + 1 times: with 4 processes the fifth pass closes it.
      if (++nbPas12 > P) ferme12 = true;
    } else {
      partenaire = -1;
      // The last argument is 1 when the previous balancing step moved nothing.
      deplace = pas(poidsCalcul, poidsCommunication, 0, 5, partenaire, dernierDeplace == 0 ? 1 : 0);
    }
    dernierDeplace = deplace;
    depuisOptimisation += deplace;

    // Global optimisation once much has moved since the last one and the
    // current moves have become small.
    if (depuisOptimisation > 0.5 * moyenne && deplace < 0.1 * moyenne &&
        improductives < module.maxOptimisationsSansEffet) {
      // With a mean load of 1000, this point needs more than 500 moves accumulated and a current
      // step below 100.
      veille = true;
      partenaire = -1;
      pas.nettoie(a, partenaire);
      if (estProcessus0() && modeVerbeux) imprimeEtVide("\nOptimisations globales ... ");
      partenaire = -1;
      int deplace7 = 0;
      do {
        deplace7 = pas(1.0, 1.0, 7, 7, partenaire);
        // Cleaning gets its own partner variable, so that strategy 7 finds its partner unchanged
        // at its next pass.
        int partenaireNettoyage = -1;
        pas.nettoie(a, partenaireNettoyage);
      } while (deplace7);
      int deplace9 = 0, nbPas9 = 0;
      do {
        deplace9 = pas(1.0, 1.0, 9, 9, partenaire9);
        ++nbPas9;
        partenaire = -1;
        pas.nettoie(a, partenaire);
      } while (deplace9 && nbPas9 < 11);
      depuisOptimisation = 0;
      partenaire = -1;
    }
    S = ecartCharges(maillage);
  }

  // 4. Final balancing.
  poidsCalcul = 1.0;
  poidsCommunication = 0.5;
  // Undoes the relaxation of the target made during the balancing iterations.
  cible = tolerance * moyenne;
  deplace = 1;
  for (int compteur = 0; S > 0.75 * cible && deplace && compteur < 200;) {
    ++compteur;
    if (compteur % 25 == 0) {
      poidsCalcul += 0.05;
      poidsCommunication += 0.025;
      // This growth compounds, and the relaxed target is the one printed at the end.
      cible *= 1.05;
    }
    partenaire = -1;
    deplace = pas(poidsCalcul, poidsCommunication, 0, 5, partenaire);
    S = ecartCharges(maillage);
  }

  // 5. Interface passes, while a pass moves less than the one before.
  partenaire = -1;
  // The start values differ by one so that the first pass always runs. Passes moving 40, 12 and 12
  // stop after the third, as 12 is not below 12.
  long long total = 2147483646, meilleur = 2147483647;
  while (total && total < meilleur) {
    meilleur = total;
    total = 0;
    deplace = 1;
    while (deplace) {
      deplace = pas(0.0, 1.0, a, 2, partenaire);
      total += deplace;
    }
    if (module.passes13) {
      deplace = 1;
      while (deplace) {
        deplace = pas(1.0, 1.0, 13, 13, partenaire);
        total += deplace;
      }
    }
  }

  // 6. Last passes.
  deplace = 1;
  for (int compteur = 0; deplace && compteur < 10 * P;) {
    partenaire = -1;
    ++compteur;
    deplace = pas(1.0, 1.0, 17, 17, partenaire);
  }
  // The interface and last passes may have changed the loads since the spread was last measured.
  S = ecartCharges(maillage);

  termineScripte(maillage, copie, S, cible);
}

} // namespace

void MeshMigration(double tolerance, MaillageT& maillage, MaillageT& copie, int a,
                   const ParametresMigrationModule* donnes)
{
  deroulePlan(tolerance, maillage, copie, a, donnes, false);
}

void MeshMigrationSansEtape(double tolerance, MaillageT& maillage, MaillageT& copie, int a,
                            const ParametresMigrationModule* donnes)
{
  deroulePlan(tolerance, maillage, copie, a, donnes, true);
}

} // namespace KvPartitionnement
