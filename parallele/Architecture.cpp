/*
 * Gives each process a computing power and a row of transfer rates towards the other processes,
 * either as constants, from the data file or by benchmark. In the heterogeneous case the master
 * alone parses and checks the block, the verdict and the kind are broadcast, and the values are
 * scattered one share per rank. The shares are then gathered back on the master, which sorts the
 * processes into sites by similar rates and prints the power of each site. The benchmarks take a
 * separate path through mesure() and write to the same power and rates. Reading and benchmarking
 * are collective: the ranks must enter them together and in the same order.
 */
#include "parallele/Architecture.h"

#include "donnees/ManagerDeFichier.h"
#include "parallele/ContexteParallele.h"
#include "utilitaires/Aleatoire.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"

#include <petscsys.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <istream>
#include <memory>
#include <string>
#include <utility>

namespace KvParallelGlobal {

namespace {

// A quantity per second in units of 1024 x 1024; a time below the clock's
// resolution counts as one tick, so a fast step cannot divide by zero.
double parMega(double quantite, double temps)
{
  // The quantity decides the unit: 2097152 bytes in 0.5 s give 4, as 2097152 / (0.5 * 1048576).
  return quantite / (std::max(temps, MPI_Wtick()) * 1024.0 * 1024.0);
}

// Reads n values of the key; the reason when the key is missing or holds
// fewer readable values.
template <typename T>
std::string litValeurs(ManagerDeFichier& bloc, const std::string& cle, std::size_t n, std::vector<T>& valeurs)
{
  // An empty string means success here and in lis(), so callers test the returned reason with
  // empty().
  if (!bloc.existeCle(cle)) return "la cle " + cle + " est absente";
  valeurs.assign(n, T());
  std::istream* flux = bloc.ouvreFluxCle(cle);
  // Reading stops at the first value that does not parse, or after n values; whatever follows the
  // n-th is ignored. With n = 3, the text "3 4 x" gives lues = 2 and therefore a reason.
  std::size_t lues = 0;
  while (lues < n && *flux >> valeurs[lues]) ++lues;
  // The stream is closed before the count is judged, so the failing path releases it too.
  bloc.fermeFlux(cle.c_str(), flux);
  if (lues < n)
    return "la cle " + cle + " donne " + std::to_string(lues) + " valeur(s) lisible(s), il en faut " +
           std::to_string(n);
  return "";
}

void imprimeLigne(const double* valeurs, std::size_t n)
{
  for (std::size_t i = 0; i < n; ++i) std::cout << valeurs[i] << " ";
  std::cout << std::endl;
}

}  // namespace

// The row has one entry per process and starts at 0. Its size must stay the number of processes,
// because the scatters and gathers below use it directly as a buffer of that length.
Architecture::Architecture(ContexteParallele* contexte_)
    : debits(static_cast<std::size_t>(contexte_->donneNbProcesseurs()), 0.0), contexte(contexte_)
{
}

Architecture::~Architecture() = default;

// For the heterogeneous kind both steps contain barriers, so all processes of the communicator
// have to call this together.
void Architecture::mesure()
{
  mesurePuissance();
  mesureDebits();
}

void Architecture::affiche() const
{
  std::cout << puissance << std::endl;
  for (double debit : debits) std::cout << debit << " ";
  std::cout << std::endl;
}

// The block is ignored: the constants set below need neither input nor communication.
void ArchitectureHomogene::initialise(ManagerDeFichier*)
{
  mesure();
}

void ArchitectureHomogene::mesurePuissance()
{
  puissance = 1.0;
}

// The process's own entry becomes 1 as well, unlike the "Groupe" reading, which leaves 0 there.
void ArchitectureHomogene::mesureDebits()
{
  for (double& debit : debits) debit = 1.0;
}

// ---------------------------------------------------------------------------
// Heterogeneous architecture read from the data file

struct ArchitectureHeterogene::Lecture {
  // Filled by lis() on the master only. On the other ranks the vectors stay empty and this default
  // says nothing until the kind has been broadcast.
  int genre = 0;                  // 0 "Globale", 1 "Groupe"
  std::vector<double> puissances;  // one per process
  std::vector<double> rams;        // one per process
  std::vector<double> debits;      // process p's row at p * nbProcesseurs
};

// Turns both input forms into the same per-process tables, so that the distribution does not
// depend on how the file was written. Runs on the master without any communication, and returns
// the reason of the first failure, or an empty string.
std::string ArchitectureHeterogene::lis(ManagerDeFichier* bloc, Lecture& lecture) const
{
  if (!bloc) return "le bloc Architecture est absent";
  const std::size_t n = static_cast<std::size_t>(contexte->donneNbProcesseurs());
  if (!bloc->existeCle(std::string("Type"))) return "la cle Type est absente (Globale ou Groupe)";
  std::string type;
  bloc->lireCleFormatee(type, std::string("Type"));
  std::string raison;
  if (type == "Globale") {
    lecture.genre = 0;
    if (!(raison = litValeurs(*bloc, "VitesseProcesseurs", n, lecture.puissances)).empty()) return raison;
    if (!(raison = litValeurs(*bloc, "Ram", n, lecture.rams)).empty()) return raison;
    // The network rates are optional in this form: without the key, all pairs count as equally
    // fast with rate 1. When the key is present, litValeurs overwrites the table and its failure
    // is reported.
    lecture.debits.assign(n * n, 1.0);
    if (bloc->existeCle(std::string("VitesseReseau")))
      return litValeurs(*bloc, "VitesseReseau", n * n, lecture.debits);
    return "";
  }
  if (type != "Groupe") return "la cle Type vaut \"" + type + "\" : Globale ou Groupe attendu";

  lecture.genre = 1;
  std::vector<int> nbGroupes;
  if (!(raison = litValeurs(*bloc, "NbGroupes", 1, nbGroupes)).empty()) return raison;
  const int g = nbGroupes[0];
  // Every group holds at least one process.
  if (g < 1 || static_cast<std::size_t>(g) > n)
    return "NbGroupes vaut " + std::to_string(g) + ", il faut de 1 a " + std::to_string(n) + " groupes";
  // The conversion comes after the range check: a negative count would become a huge size, and nbG
  // * nbG below relies on nbG being at most n.
  const std::size_t nbG = static_cast<std::size_t>(g);
  std::vector<int> tailles;
  if (!(raison = litValeurs(*bloc, "NbProcGroup", nbG, tailles)).empty()) return raison;
  // Summed in 64 bits so that large group sizes cannot wrap round to n. Since each size is at
  // least 1, a sum equal to n also bounds each size by n before the insertions below.
  long long somme = 0;
  for (int taille : tailles) {
    if (taille < 1) return "NbProcGroup donne un groupe de " + std::to_string(taille) + " processus";
    somme += taille;
  }
  if (somme != static_cast<long long>(n))
    return "les groupes de NbProcGroup totalisent " + std::to_string(somme) + " processus au lieu de " +
           std::to_string(n);
  std::vector<double> vitesses, rams, reseau;
  if (!(raison = litValeurs(*bloc, "VitesseProcesseursGroup", nbG, vitesses)).empty()) return raison;
  if (!(raison = litValeurs(*bloc, "RamProcesseursGroup", nbG, rams)).empty()) return raison;
  if (!(raison = litValeurs(*bloc, "VitesseReseauGroup", nbG * nbG, reseau)).empty()) return raison;

  // Consecutive ranks per group, in group order.
  std::vector<std::size_t> groupe;
  groupe.reserve(n);
  // Group sizes {2, 1} give groupe = {0, 0, 1}: ranks 0 and 1 are in group 0, rank 2 in group 1.
  for (std::size_t k = 0; k < nbG; ++k) groupe.insert(groupe.end(), static_cast<std::size_t>(tailles[k]), k);
  lecture.puissances.resize(n);
  lecture.rams.resize(n);
  lecture.debits.resize(n * n);
  for (std::size_t p = 0; p < n; ++p) {
    lecture.puissances[p] = vitesses[groupe[p]];
    lecture.rams[p] = rams[groupe[p]];
    // Group rates are expanded to process pairs, with 0 on the diagonal. With sizes {2, 1} and
    // group rates {10, 1, 2, 20}, the row of process 0 is {0, 10, 1} and that of process 2 is {2,
    // 2, 0}; the 20 is not used, as group 1 has a single process.
    for (std::size_t q = 0; q < n; ++q) lecture.debits[p * n + q] = p == q ? 0.0 : reseau[groupe[p] * nbG + groupe[q]];
  }
  return "";
}

// Collective. The block is used on the master only; the other ranks may pass anything, since they
// never look at it.
void ArchitectureHeterogene::initialise(ManagerDeFichier* bloc)
{
  MPI_Comm comm = contexte->donneCommunicateur();
  const int maitre = contexte->donneMaitre();
  const bool estMaitre = contexte->donneRang() == maitre;
  // The master reads and checks everything before anyone acts on it.
  Lecture lecture;
  std::string raison;
  if (estMaitre) raison = lis(bloc, lecture);
  int ok = raison.empty() ? 1 : 0;
  // Only the master knows whether the reading succeeded. Without this broadcast the other ranks
  // would go on to the scatters and wait there for a master that has stopped.
  MPI_Bcast(&ok, 1, MPI_INT, maitre, comm);
  if (!ok) ErreurFatalePartagee(estMaitre, "Erreur : architecture heterogene : %s\n", raison.c_str());

  int genre = lecture.genre;
  // The kind has to be agreed before branching, because a non-master rank still holds the default
  // 0 and would otherwise take the "Globale" branch.
  MPI_Bcast(&genre, 1, MPI_INT, maitre, comm);
  if (genre == 0)
    lireGlobale(lecture);
  else
    lireGroupe(lecture);
  rassemblePuissances();
}

// Hands each process its power, its memory and its row of rates, and prints the full tables on the
// master. The order of the three scatters has to be the same on all ranks.
void ArchitectureHeterogene::lireGlobale(Lecture& lecture)
{
  MPI_Comm comm = contexte->donneCommunicateur();
  const int maitre = contexte->donneMaitre();
  const bool estMaitre = contexte->donneRang() == maitre;
  const int n = contexte->donneNbProcesseurs();
  if (estMaitre) {
    std::cout << "Vitesse Processeurs : " << std::endl;
    imprimeLigne(lecture.puissances.data(), lecture.puissances.size());
  }
  // The send buffer of a scatter counts only on the root, which is why the empty vectors of the
  // other ranks are acceptable here.
  MPI_Scatter(lecture.puissances.data(), 1, MPI_DOUBLE, &puissance, 1, MPI_DOUBLE, maitre, comm);
  std::cout << contexte->donneRang() << "==" << puissance << std::endl;

  if (estMaitre) {
    std::cout << " RAM Processeurs : " << std::endl;
    imprimeLigne(lecture.rams.data(), lecture.rams.size());
  }
  MPI_Scatter(lecture.rams.data(), 1, MPI_DOUBLE, &ram, 1, MPI_DOUBLE, maitre, comm);

  if (estMaitre) {
    std::cout << "Vitesse Reseau : " << std::endl;
    for (int p = 0; p < n; ++p) imprimeLigne(lecture.debits.data() + static_cast<std::size_t>(p) * n, n);
  }
  // The count n is the share of one process, not the total: rank p receives the n doubles starting
  // at p * n, which is its own row.
  MPI_Scatter(lecture.debits.data(), n, MPI_DOUBLE, debits.data(), n, MPI_DOUBLE, maitre, comm);
  std::cout << contexte->donneRang() << "[";
  for (double debit : debits) std::cout << debit << "-";
  std::cout << std::endl;
}

// The group values were already expanded per process in lis(), so the same three scatters serve
// here, without the printing.
void ArchitectureHeterogene::lireGroupe(Lecture& lecture)
{
  MPI_Comm comm = contexte->donneCommunicateur();
  const int maitre = contexte->donneMaitre();
  const int n = contexte->donneNbProcesseurs();
  MPI_Scatter(lecture.puissances.data(), 1, MPI_DOUBLE, &puissance, 1, MPI_DOUBLE, maitre, comm);
  MPI_Scatter(lecture.rams.data(), 1, MPI_DOUBLE, &ram, 1, MPI_DOUBLE, maitre, comm);
  MPI_Scatter(lecture.debits.data(), n, MPI_DOUBLE, debits.data(), n, MPI_DOUBLE, maitre, comm);
}

// Works on a gathered copy, so the sorting and the raised diagonal do not alter the rates held by
// the processes. It produces only printed output.
void ArchitectureHeterogene::rassemblePuissances()
{
  MPI_Comm comm = contexte->donneCommunicateur();
  const int maitre = contexte->donneMaitre();
  const bool estMaitre = contexte->donneRang() == maitre;
  const int n = contexte->donneNbProcesseurs();
  const std::size_t N = static_cast<std::size_t>(n);
  // The full n x n table exists on the master alone; elsewhere the receive buffers are empty,
  // which a gather ignores outside the root.
  std::vector<double> M(estMaitre ? N * N : 0), P(estMaitre ? N : 0);
  MPI_Gather(debits.data(), n, MPI_DOUBLE, M.data(), n, MPI_DOUBLE, maitre, comm);
  MPI_Gather(&puissance, 1, MPI_DOUBLE, P.data(), 1, MPI_DOUBLE, maitre, comm);
  if (!estMaitre) return;

  // Each row sorted ascending, its own entry raised to the row's largest so
  // that a process always belongs to its own fast group; colonnes says which
  // process each sorted entry is.
  std::vector<int> colonnes(N * N);
  for (std::size_t i = 0; i < N; ++i) {
    double* ligne = M.data() + i * N;
    int* procs = colonnes.data() + i * N;
    double plusGrand = 0.0;
    for (std::size_t q = 0; q < N; ++q) {
      plusGrand = std::max(plusGrand, ligne[q]);
      procs[q] = static_cast<int>(q);
    }
    // Must come before the sort, while position i still belongs to process i.
    ligne[i] = plusGrand;
    // The row and its process numbers are permuted together, so the fastest partner ends up at
    // index N - 1 of both.
    triRapideAvecPermutation(0, n - 1, ligne, procs);
  }
  std::cout << "### Configuration de l'architecture: " << std::endl;

  // Fast group of each row: its largest entries, taken while the population
  // variance of the group stays below 0.01 (running mean and sum of squared
  // deviations).
  std::vector<int> taille(N);
  std::vector<double> moyennes(N);
  for (std::size_t k = 0; k < N; ++k) {
    const double* ligne = M.data() + k * N;
    std::size_t c = 1;
    // A group starts with the row's largest entry alone, whose variance is 0, so it is never
    // empty.
    double moyenne = ligne[N - 1], ecarts = 0.0;
    while (c < N) {
      const double x = ligne[N - 1 - c];
      const double compte = static_cast<double>(c + 1);
      const double delta = x - moyenne;
      const double nouvelleMoyenne = moyenne + delta / compte;
      const double nouveauxEcarts = ecarts + delta * (x - nouvelleMoyenne);
      // With entries 10, 9.9 and 9.0 from the top, adding 9.9 gives mean 9.95 and variance 0.005 /
      // 2 = 0.0025, accepted. Adding 9.0 gives about 0.607 / 3 = 0.2, so the group stops at two.
      // Writing the test as a negation also stops on a NaN.
      if (!(nouveauxEcarts / compte < 0.01)) break;
      ++c;
      moyenne = nouvelleMoyenne;
      ecarts = nouveauxEcarts;
    }
    taille[k] = static_cast<int>(c);
    moyennes[k] = moyenne;
  }

  // Sites: processes visited by decreasing mean; each claims the processes
  // of its fast group that no site holds yet.
  std::vector<int> ordre(N);
  for (std::size_t k = 0; k < N; ++k) ordre[k] = static_cast<int>(k);
  // This reorders moyennes itself, so from here on its entries are reached by rank of mean. taille
  // and colonnes stay indexed by process, and ordre makes the link.
  triRapideAvecPermutation(0, n - 1, moyennes.data(), ordre.data());
  std::vector<int> site(N, -1);
  int nbSites = 0;
  for (std::size_t idx = N; idx-- > 0;) {
    const std::size_t k = static_cast<std::size_t>(ordre[idx]);
    bool nouveau = false;
    for (int t = 0; t < taille[k]; ++t) {
      const std::size_t q = static_cast<std::size_t>(colonnes[k * N + N - 1 - static_cast<std::size_t>(t)]);
      // The first claim wins. A process already claimed can still open a site for the free members
      // of its own group, and that site then does not contain it.
      if (site[q] == -1) {
        site[q] = nbSites;
        nouveau = true;
      }
    }
    // The number advances only when something was claimed, so site numbers are consecutive and no
    // site is empty.
    if (nouveau) ++nbSites;
  }
  for (int m = 0; m < n; ++m)
    std::cout << " Processeur " << m << " appartient au groupe " << site[static_cast<std::size_t>(m)] << std::endl;
  std::cout << "Nb de sites: " << nbSites << std::endl;
  std::vector<double> sommes(static_cast<std::size_t>(nbSites), 0.0);
  // No -1 can be left here: each process is visited once and its own group includes it, since its
  // raised entry ties with the row's largest and equal entries add no variance.
  for (std::size_t m = 0; m < N; ++m) sommes[static_cast<std::size_t>(site[m])] += P[m];
  for (int s = 0; s < nbSites; ++s)
    std::cout << "Site " << s << " a une puissance de traitement  " << sommes[static_cast<std::size_t>(s)] << std::endl;
}

// ---------------------------------------------------------------------------
// Benchmarks

void ArchitectureHeterogene::mesurePuissance()
{
  // Times a sum of squares and of indices over growing arrays, and leaves a trace file per rank.
  // The barriers make it collective, and they match because all ranks go through the same sizes.
  MPI_Comm comm = contexte->donneCommunicateur();
  const std::string nom = "VP_" + std::to_string(contexte->donneRang()) + ".txt";
  FichierAtomique trace(nom);
  std::uint32_t ops = 0;
  double temps = 0.0;
  // The results go to volatile variables so that the compiler cannot drop the timed loops as
  // having no effect.
  volatile double puits = 0.0;
  volatile unsigned int puitsPermutation = 0;
  unsigned int taille = tailleInitiale;
  for (; taille <= tailleMax; taille *= facteurTaille) {
    ops += nbRepetitions * taille;
    std::vector<double> valeurs(taille);
    std::vector<int> permutation(taille);
    for (unsigned int i = 0; i < taille; ++i) {
      valeurs[i] = 10.0 * tirageAleatoire() / 32768.0;
      permutation[i] = static_cast<int>(i);
    }
    triRapideAvecPermutation(0, static_cast<int>(taille) - 1, valeurs.data(), permutation.data());
    MPI_Barrier(comm);
    for (unsigned int r = 0; r < nbRepetitions; ++r) {
      // The clock runs around the arithmetic alone: filling, sorting and the waits at the barriers
      // stay out of temps.
      const double debut = MPI_Wtime();
      double somme = 0.0;
      unsigned int indices = 0;
      for (unsigned int i = 0; i < taille; ++i) {
        somme += valeurs[i] * valeurs[i];
        indices += static_cast<unsigned int>(permutation[i]);
      }
      puits = somme;
      puitsPermutation = indices;
      temps += MPI_Wtime() - debut;
    }
    MPI_Barrier(comm);
    // Both ops and temps accumulate over the sizes, so each line gives the average since the first
    // size, not the figure for that size alone.
    trace.flux() << taille << " " << parMega(ops, temps) << "\n";
  }
  (void)puits;
  (void)puitsPermutation;
  if (!trace.valide()) Avertissement("Erreur : le fichier %s n'a pas pu etre ecrit\n", nom.c_str());
  puissance = parMega(static_cast<double>(taille) * nbRepetitions, temps);
}

// Goes through the pairs i < j one at a time, so 4 processes make 6 rounds. The buffer is shared
// by both roles of the exchange and has to be allocated before the first pair starts.
void ArchitectureHeterogene::mesureDebits()
{
  MPI_Comm comm = contexte->donneCommunicateur();
  const int n = contexte->donneNbProcesseurs(), rang = contexte->donneRang();
  tampon.assign(tailleMax, 0);
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      // Ranks outside the current pair wait at the next barrier until the pair has finished, so
      // that two exchanges never compete for the network during a measurement.
      MPI_Barrier(comm);
      if (rang == i)
        mesureAllerRetour(j);
      else if (rang == j)
        repondAllerRetour(i);
    }
  // Swapping with an empty vector gives the memory back, whereas clear() would keep the capacity.
  std::vector<char>().swap(tampon);
}

namespace {

// Both sides of the ping-pong compute the same sizes; anything else is a
// fault of the run, not data to use.
void verifieTaille(const MPI_Status& statut, unsigned int taille, int partenaire)
{
  // A receive accepts a message shorter than its buffer without an error, so the real length has
  // to be asked for.
  int recus = 0;
  MPI_Get_count(&statut, MPI_CHAR, &recus);
  if (recus != static_cast<int>(taille))
    ErreurFatale("Erreur : mesure des debits : %d octets recus du processus %d au lieu de %u\n", recus, partenaire,
                 taille);
}

}  // namespace

// The timing side of the exchange. It sends first and then waits for the echo; its sizes,
// repetitions and tags must mirror those of repondAllerRetour, or one of the two blocks.
void ArchitectureHeterogene::mesureAllerRetour(int partenaire)
{
  MPI_Comm comm = contexte->donneCommunicateur();
  const std::string nom = "VR_" + std::to_string(contexte->donneRang()) + ".txt";
  if (!ecritFichierAtomique(nom, "")) Avertissement("Erreur : le fichier %s n'a pas pu etre ecrit\n", nom.c_str());
  for (unsigned int taille = tailleInitiale; taille <= tailleMax; taille *= facteurTaille) {
    const double debut = MPI_Wtime();
    for (unsigned int r = 0; r < nbRepetitions; ++r) {
      MPI_Status statut;
      MPI_Send(tampon.data(), static_cast<int>(taille), MPI_CHAR, partenaire, tagAller, comm);
      MPI_Recv(tampon.data(), static_cast<int>(taille), MPI_CHAR, partenaire, tagRetour, comm, &statut);
      verifieTaille(statut, taille, partenaire);
    }
    // The factor 2 counts the way there and the way back. The entry is overwritten at each size,
    // so the rate kept is that of the largest size exchanged.
    debits[static_cast<std::size_t>(partenaire)] =
        parMega(static_cast<double>(taille) * 2.0 * nbRepetitions, MPI_Wtime() - debut);
  }
}

// The answering side receives before it sends. If both sides started with a send, large messages
// could leave each waiting for the other's receive.
void ArchitectureHeterogene::repondAllerRetour(int partenaire)
{
  MPI_Comm comm = contexte->donneCommunicateur();
  for (unsigned int taille = tailleInitiale; taille <= tailleMax; taille *= facteurTaille)
    for (unsigned int r = 0; r < nbRepetitions; ++r) {
      MPI_Status statut;
      MPI_Recv(tampon.data(), static_cast<int>(taille), MPI_CHAR, partenaire, tagAller, comm, &statut);
      verifieTaille(statut, taille, partenaire);
      MPI_Send(tampon.data(), static_cast<int>(taille), MPI_CHAR, partenaire, tagRetour, comm);
    }
}

// ---------------------------------------------------------------------------

void triRapideAvecPermutation(int lo, int hi, double* valeurs, int* permutation)
{
  // Sorts valeurs[lo..hi] ascending, both bounds included, and applies the same swaps to
  // permutation. An empty or single-element range returns at once.
  if (lo >= hi) return;
  // The pivot is a value of the range itself, which stops both scans inside the range on the first
  // pass; afterwards the elements already exchanged act as stops.
  const double pivot = valeurs[lo + (hi - lo) / 2];
  int i = lo, j = hi;
  do {
    while (valeurs[i] < pivot) ++i;
    while (valeurs[j] > pivot) --j;
    if (i < j) {
      std::swap(valeurs[i], valeurs[j]);
      std::swap(permutation[i], permutation[j]);
    }
    // The indices also step when they meet. For {1, 2} with pivot 1 both stop at 0; without the
    // step the second call would get the range 0..1 again and never end.
    if (i <= j) {
      ++i;
      --j;
    }
  } while (i < j);
  // When the loop ends with i == j, that one element was not compared with the pivot and belongs
  // to both calls. The result is still sorted, since the rest of the left part is at most the
  // pivot and the rest of the right part at least the pivot.
  if (lo < j) triRapideAvecPermutation(lo, j, valeurs, permutation);
  if (i < hi) triRapideAvecPermutation(i, hi, valeurs, permutation);
}

// Chooses the kind of architecture first and only then hands over its block, so that the block is
// read by the chosen kind. Without a "Type" key the context keeps the architecture it has.
void lireArchitecture(ContexteParallele& contexte, ManagerDeFichier& partitionnement)
{
  if (partitionnement.existeCle(std::string("Type"))) {
    std::string type;
    partitionnement.lireCleFormatee(type, std::string("Type"));
    contexte.setArchitecture(type.c_str());
  }
  // The block's manager is owned here and destroyed on return, so the initialisation must not keep
  // the pointer. When there is no block, no initialisation takes place.
  std::unique_ptr<ManagerDeFichier> bloc(partitionnement.creeManagerCle(std::string("Architecture")));
  if (bloc) contexte.initialiseArchitecture(bloc.get());
}

}  // namespace KvParallelGlobal
