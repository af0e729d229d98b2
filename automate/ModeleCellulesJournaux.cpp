// The log files of ModeleCellules: "log-cellules.txt" (master), the
// germination log of every process and its grain-volume files.
//
// Numbers take the stream's default form (6 significant digits, booleans
// as 0 or 1); the grain-volume lines separate their first values by four
// blanks.
#include <petscsys.h>

#include "automate/ModeleCellules.h"

#include "automate/DCOctaedre.h"
#include "automate/DonneesCellulaire.h"
#include "automate/GestionCellulesProfile.h"
#include "champs/parallele/Champ_Par.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cerrno>
#include <cmath>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

// Fills the model's text logs through streams that stay open between calls. ouvreJournaux opens
// the general log on the master and, when germination logging is on, one log per process; the
// header, statistics and germination writers do nothing while their stream is closed, and the
// closing methods check that the lines were written. A grain-volume file is either begun by
// ouvreFichierVolume and completed by fermeFichierVolume, or written in one go by
// ecritFichierVolume. ecritStatistiques is collective, so every process of the communicator has to
// call it, including those that write no log.
struct ModeleCellules::JournauxCellules {
  std::ofstream general;     // log-cellules.txt, master only
  std::ofstream germination; // this process's germination log
  // The grain-volume file of the step, between its header and its lines.
  std::unique_ptr<FichierAtomique> volume;
};

namespace {

const char* const nomJournalCellules = "log-cellules.txt";

// A stream that keeps nothing: the journal of the processes that write none.
std::ostream& fluxJournalVide()
{
  // A stream without a buffer has its bad bit set from the start, so insertions into it are
  // dropped.
  static std::ostream vide(nullptr);
  return vide;
}

// Without a parallel context the run counts as rank 0 of 1, in line with the MPI_COMM_SELF that
// ecritStatistiques falls back on.
int rangJournal() { return contexteParallele ? contexteParallele->donneRang() : 0; }
int nbProcessusJournal() { return contexteParallele ? contexteParallele->donneNbProcesseurs() : 1; }

// A log that cannot be written is said on this process and ends the run
// (ErreurFatale aborts every process; each process writes its own logs).
[[noreturn]] void journalImpossible(const std::string& nom, int erreur)
{
  Avertissement("Attention : impossible d'ecrire le fichier %s\n", nom.c_str());
  ecritureImpossible(nom, erreur);
}

[[noreturn]] void journalImpossible(FichierAtomique& f)
{
  Avertissement("Attention : impossible d'ecrire le fichier %s\n", f.donneCible().c_str());
  ecritureImpossible(f);
}

// Opens a log for appending, or anew.
void ouvreJournalCellules(std::ofstream& f, const std::string& nom, bool cree)
{
  // Opening an ofstream that is already open fails, hence the close first.
  if (f.is_open()) f.close();
  f.clear();
  // Reset so that the error reported below does not come from an earlier call.
  errno = 0;
  f.open(nom, std::ios::out | std::ios::binary | (cree ? std::ios::trunc : std::ios::app));
  if (!f.is_open()) journalImpossible(nom, errno);
}

// Closes a log; a line that did not reach the file ends the run.
void fermeJournal(std::ofstream& f, const std::string& nom)
{
  // Closing a stream that was never opened would set its fail bit and end the run, so that case
  // returns first.
  if (!f.is_open()) return;
  errno = 0;
  f.close();
  // The error bits stay set once a write has failed, so this one test covers the earlier lines as
  // well as the flush made by close().
  if (f.fail()) journalImpossible(nom, errno);
}

// A period of 0 turns the output off, and testing it first avoids the division by zero. With
// period 5, the numbers 0, 5 and 10 pass.
bool estMultipleDe(int n, int periode) { return periode != 0 && n % periode == 0; }

} // namespace

// Callers can write to the result without testing their rank or whether the log is open.
std::ostream& ModeleCellules::journalCellules()
{
  if (journaux && journaux->general.is_open()) return journaux->general;
  return fluxJournalVide();
}

void ModeleCellules::ouvreJournaux(bool couplageIteratif)
{
  if (!journaux) journaux = std::make_shared<JournauxCellules>();
  // While nbResolutions is 0 the logs are truncated and get their headers; later calls append to
  // them.
  const bool premier = nbResolutions == 0;
  if (estProcesseurMaitre()) ouvreJournalCellules(journaux->general, nomJournalCellules, premier);
  if (estProcesseurMaitre() && premier) {
    std::ostream& j = journaux->general;
    j << "CAFE " << 0.1 << " " << "@ NuvLib" << std::endl;
    j << "started on " << dateCourante() << std::endl;
    j << "********" << std::endl;
    j << "Resolution :" << std::endl;
    j << "\tPasCellule = " << pasCellule << std::endl;
    j << "\tPrecisionCoins = " << precisionCoins << std::endl;
    j << "\tAlpha = " << alpha << std::endl;
    j << "\tUseMap = " << utiliseMap << std::endl;
    j << "\tCoeffTailleVecteur = " << coeffTailleVecteur << std::endl;
    j << "\tStatique = " << statique << std::endl;
    j << "\tNb proc = " << nbProcessusJournal() << std::endl;
    // The weights and the timer flag are literals here, not settings read from the model.
    j << "\tPoids des cellules = " << 10 << std::endl;
    j << "\tPoids de Capture() = " << 0 << std::endl;
    j << "\tPoids des sites = " << 0 << std::endl;
    j << " Timers = " << 1 << std::endl;
    j << std::endl;
    j << "Couplage :" << std::endl;
    j << "\tConversion H->T aux cellules = " << enthalpie << std::endl;
    j << "\tConversion a chaque micro-pas = " << conversionMicroPas << std::endl;
    j << "\tCouplage iteratif = " << (couplageIteratif ? 1 : 0) << std::endl;
  }
  // From here on every process takes part, not only the master.
  if (!logGermination) return;
  // The dimension only decides on the z column: the mesh gives it first, then the cell manager,
  // and 2 is the default.
  const int d = gestionCellules && gestionCellules->donneMaillage()
                    ? gestionCellules->donneMaillage()->donneDimension()
                    : (gestionCellules ? gestionCellules->donneDimension() : 2);
  const std::string nom = cheminGermination + "-" + std::to_string(rangJournal()) + ".txt";
  ouvreJournalCellules(journaux->germination, nom, premier);
  if (premier) {
    // The degree sign of "Pas n°" is the Latin-1 byte 0xB0.
    std::ostream& g = journaux->germination;
    g << "Grain\tStructure\tPosition (x)\tPosition (y)\t";
    if (d == 3) g << "Position (z)\t";
    // A hexadecimal escape takes in all the hex digits that follow it; the tab ends this one.
    g << "Surfusion\tPas n\xB0\tTemps\tEuler (eventuellement)" << std::endl;
  }
}

void ModeleCellules::ecritEnteteStatistiques()
{
  if (!estProcesseurMaitre() || !journaux || !journaux->general.is_open()) return;
  journaux->general << "********" << std::endl;
  // These columns have to stay in the order in which ecritStatistiques writes its values; the
  // allocation goes minimum, maximum, total, unlike the other groups.
  journaux->general << "No Macro-pas\tDuree macro\tNb micro-pas\ttCPUlocal_min\ttCPUlocal_moy\ttCPUlocal_max\t"
                       "Tecriture\ttCPUtotal\tNCellMin\tNCellMoy\tNCellMax\t% Remplissage min\tmoy\tmax\t"
                       "Alloue_min\tAlloue_max\tAlloue_total\tNb_elem_min\tNb_elem_moy\tNb_elem_max\t"
                       "PoidE_min\tPoidE_moy\tPoidE_max\tCaptmin\tCaptmoy\tCaptmax"
                    << std::endl;
}

void ModeleCellules::ecritLigneGermination(const DonneesCellulaire& germe, double surfusion, double temps)
{
  if (!journaux || !journaux->germination.is_open()) return;
  std::ostream& g = journaux->germination;
  const int d = gestionCellules ? gestionCellules->donneDimension() : 2;
  // The number is read when the line is written, so grains must be numbered before this call, as
  // executeMicroPas does; a germ without a number is logged as -1.
  const int* numero = germe.donneNumeroGrain(0);
  g << (numero ? *numero : -1) << "\t" << germe.donneStructureId(0) << "\t";
  if (const double* x = germe.donneCentre(0))
    for (int a = 0; a < d; ++a) g << x[a] << "\t";
  g << surfusion << "\t" << numeroIncrement << "\t" << temps << "\t";
  // 2d - 3 gives one angle in 2D and three in 3D.
  if (const float* angles = germe.donneOrientation(0))
    for (int a = 0; a < 2 * d - 3; ++a) g << static_cast<double>(angles[a]) << "\t";
  g << std::endl;
}

void ModeleCellules::fermeJournalGermination()
{
  // The name is rebuilt as ouvreJournaux formed it, and serves only the error message.
  if (journaux) fermeJournal(journaux->germination, cheminGermination + "-" + std::to_string(rangJournal()) + ".txt");
}

namespace {

// The header of a grain-volume file.
void enteteFichierVolume(std::ostream& f, double temps, bool etendue, int d)
{
  f << "Temps= " << temps << "\n";
  f << "Grain\tNombre\tVolume";
  if (etendue) {
    f << "\tx_min\tx_max\ty_min\ty_max";
    if (d == 3) f << "\tz_min\tz_max";
  }
  f << "\n";
}

// One line per grain of `grains` (increasing number): number, cell count c
// and volume c h^d, then the grain's box when `etendue`. With `avecCellules`
// the grains without cells are left out.
void lignesFichierVolume(std::ostream& f, const TableGrains& grains, double h, int d, bool etendue, bool avecCellules)
{
  // With h = 0.5 and d = 3 a cell counts for 0.125, so 8 cells make a volume of 1.
  const double volumeCellule = std::pow(h, d);
  for (const auto& [numero, grain] : grains) {
    if (!grain) continue;
    const int c = grain->donneNombreCellules(0);
    if (avecCellules && c == 0) continue;
    f << numero << "    " << c << "    " << c * volumeCellule;
    // The box holds a minimum and maximum pair per axis, the layout that the capture loop updates.
    // A grain without a box gets a shorter line.
    if (etendue)
      if (const double* b = grain->donneEtendue(0))
        for (int a = 0; a < d; ++a) f << "\t" << b[2 * a] << "\t" << b[2 * a + 1];
    f << "\n";
  }
}

} // namespace

void ModeleCellules::ouvreFichierVolume(bool couplageIteratif)
{
  if (!journaux) journaux = std::make_shared<JournauxCellules>();
  // Dropped before the tests, so that a file left pending by an earlier step is not completed by
  // fermeFichierVolume in a step that writes none.
  journaux->volume.reset();
  if (!logVolume || couplageIteratif || !estMultipleDe(numeroSortie, frequenceSortie)) return;
  // The output number is fixed at opening; a later change of numeroSortie does not rename the
  // file.
  const std::string nom =
      cheminGermination + "-volume-" + std::to_string(rangJournal()) + "-" + std::to_string(numeroSortie) + ".txt";
  auto f = std::make_unique<FichierAtomique>(nom);
  if (!f->ouvert()) journalImpossible(*f);
  const double temps = champsParametres.size() > 1 && champsParametres[1] ? champsParametres[1]->getValeur(0, 0) : 0.0;
  enteteFichierVolume(f->flux(), temps, facteurElongation, gestionCellules ? gestionCellules->donneDimension() : 2);
  // The file is handed over only once its header is written; a non-null pointer tells
  // fermeFichierVolume that lines are due.
  journaux->volume = std::move(f);
}

void ModeleCellules::fermeFichierVolume()
{
  if (!journaux || !journaux->volume) return;
  // Moving the pointer out leaves the member empty, so a second call does nothing.
  std::unique_ptr<FichierAtomique> f = std::move(journaux->volume);
  lignesFichierVolume(f->flux(), grainsConnus, pasCellule, gestionCellules ? gestionCellules->donneDimension() : 2,
               facteurElongation, true);
  if (!f->valide()) journalImpossible(*f);
}

// Depends on neither the logging switches nor the output period, and keeps the grains that have no
// cells, unlike fermeFichierVolume.
void ModeleCellules::ecritFichierVolume(int n)
{
  const std::string nom =
      cheminGermination + "-volume-" + std::to_string(rangJournal()) + "-" + std::to_string(n) + ".txt";
  FichierAtomique f(nom);
  if (!f.ouvert()) journalImpossible(f);
  const int d = gestionCellules ? gestionCellules->donneDimension() : 2;
  const double temps = champsParametres.size() > 1 && champsParametres[1] ? champsParametres[1]->getValeur(0, 0) : 0.0;
  enteteFichierVolume(f.flux(), temps, facteurElongation, d);
  lignesFichierVolume(f.flux(), grainsConnus, pasCellule, d, facteurElongation, false);
  if (!f.valide()) journalImpossible(f);
}

void ModeleCellules::ecritStatistiques(const StatistiquesPas& s, bool couplageIteratif)
{
  MPI_Comm comm = contexteParallele ? contexteParallele->donneCommunicateur() : MPI_COMM_SELF;
  const int maitre = contexteParallele ? contexteParallele->donneMaitre() : 0;
  const int P = nbProcessusJournal();

  const KvPartitionnement::MaillageT* maillage = gestionCellules ? gestionCellules->donneMaillage() : nullptr;
  const double alloues = gestionCellules ? static_cast<double>(gestionCellules->nbCellulesStockees()) : 0.0;
  long elements = 0, poids = 0;
  if (maillage) {
    elements = maillage->nbElementsLocaux();
    // A mesh without element or node weights adds nothing to the load.
    if (const int* pe = maillage->donnePoidE())
      for (int e = 0; e < maillage->nbElementsLocaux(); ++e) poids += pe[e];
    // Node numbering starts at donnePremierIndice(), so the loop bounds are shifted by it.
    if (const int* pn = maillage->donnePoidN())
      for (int k = maillage->donnePremierIndice(); k < maillage->donnePremierIndice() + maillage->donneNbNoeuds(); ++k)
        poids += pn[k];
  }
  // A ratio, with 0 when nothing is allocated: 50 cells out of 200 stored give 0.25.
  const double remplissage = alloues > 0 ? static_cast<double>(s.nbCellules) / alloues : 0.0;
  const int captures = DCOctaedre::compteurCaptures;

  // Minimum, sum and maximum over the processes, on the master.
  auto reduit = [&](auto valeur, MPI_Datatype type, auto* resultat) {
    MPI_Reduce(&valeur, &resultat[0], 1, type, MPI_MIN, maitre, comm);
    MPI_Reduce(&valeur, &resultat[1], 1, type, MPI_SUM, maitre, comm);
    MPI_Reduce(&valeur, &resultat[2], 1, type, MPI_MAX, maitre, comm);
  };
  double temps[3], taux[3], allocation[3];
  long cellules[3], nbElements[3], charges[3];
  int nbCaptures[3];
  reduit(s.tempsTravail, MPI_DOUBLE, temps);
  reduit(s.nbCellules, MPI_LONG, cellules);
  reduit(remplissage, MPI_DOUBLE, taux);
  reduit(alloues, MPI_DOUBLE, allocation);
  reduit(elements, MPI_LONG, nbElements);
  reduit(poids, MPI_LONG, charges);
  reduit(captures, MPI_INT, nbCaptures);

  // This test must stay after the reductions: a process that returned earlier would leave the
  // others waiting. It must also come before the output, as the result arrays are filled only on
  // the master.
  if (!estProcesseurMaitre() || !logGeneral || couplageIteratif || !journaux || !journaux->general.is_open()) return;
  std::ostream& j = journaux->general;
  j << nbResolutions << "\t" << s.dt << "\t" << s.nbMicroPas << "\t";
  j << temps[0] << "\t" << temps[1] / P << "\t" << temps[2] << "\t";
  // The writing time is always logged as 0, and the total time is the master's own, not reduced.
  j << 0 << "\t" << s.tempsTotal << "\t";
  // Integer counts are divided as integers, so the mean is truncated: 10 cells over 4 processes
  // give 2. The times and fill ratios keep their decimals.
  j << cellules[0] << "\t" << cellules[1] / P << "\t" << cellules[2] << "\t";
  j << taux[0] << "\t" << taux[1] / P << "\t" << taux[2] << "\t";
  j << allocation[0] << "\t" << allocation[2] << "\t" << allocation[1] << "\t";
  j << nbElements[0] << "\t" << nbElements[1] / P << "\t" << nbElements[2] << "\t";
  j << charges[0] << "\t" << charges[1] / P << "\t" << charges[2] << "\t";
  j << nbCaptures[0] << "\t" << nbCaptures[1] / P << "\t" << nbCaptures[2] << std::endl;
}

void ModeleCellules::fermeJournalCellules()
{
  if (journaux) fermeJournal(journaux->general, nomJournalCellules);
}

void ModeleCellules::ecritFinIncrementation(int n)
{
  // The line is for increment n - 1; n = 1 passes with any non-zero period, as 0 is a multiple of
  // it.
  if (!estProcesseurMaitre() || !estMultipleDe(n - 1, frequenceSortie)) return;
  std::ofstream j;
  // Uses a stream of its own in append mode, so it does not need journaux and keeps what the log
  // already holds.
  ouvreJournalCellules(j, nomJournalCellules, false);
  j << n - 1 << "\t" << nbIterationsCouplage << std::endl;
  fermeJournal(j, nomJournalCellules);
}
