// Partitions one mesh file over the processes the way the key "M" does: the
// master reads the whole mesh, the scripted migration spreads it, the topology
// of the parts is rebuilt. Times each phase (slowest process), the processor
// time of the migration and, per piece of a step (PETSc events), the slowest
// process's total over the steps, the peak memory
// (largest process, master), and the quality of the partition: interface
// nodes (nodes used by elements of two or more processes), cut faces (faces
// between elements of two processes) and the load imbalance (max / mean of own
// nodes + own elements). A recursive coordinate bisection of the element
// centroids into as many parts gives the reference figures. One line per
// figure (master only): name, value, unit.
//
//   mpirun -np 4 bench_partitionnement            cube of 55 x 55 x 55 cells (998 250 tetrahedra)
//   mpirun -np 4 bench_partitionnement <n> [dir]  cube of n^3 cells; the mesh file goes to dir
//                                                 (default /tmp/nuv_bench_partitionnement) and is
//                                                 written only when missing
#include "OutilsBench.h"

#include "donnees/ManagerDeFichier.h"
#include "maillage/GenerateurBoite.h"
#include "parallele/ContexteParallele.h"
#include "parallele/ListeChainee.h"
#include "parallele/MaillageT.h"
#include "parallele/migration/EtapeMigration.h"
#include "parallele/migration/MeshMigration.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/EcritureAtomique.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#ifdef NUV_BENCH_SCOTCH
#include <scotch.h> // after stdio.h and stdint.h, which it needs
#endif

using namespace KvPartitionnement;

namespace {

struct Qualite
{
  long long noeudsInterface = 0;
  long long facesCoupees = 0;
  double desequilibre = 0.0;
};

// Recursive coordinate bisection of the element centroids into `parts` parts:
// each range is cut across its widest axis, in proportion to the parts on
// either side.
void bissection(std::vector<int>& elements, std::size_t debut, std::size_t fin, int partDebut, int parts,
                const std::vector<double>& centres, int d, std::vector<int>& part)
{
  if (parts == 1) {
    for (std::size_t i = debut; i < fin; ++i) part[elements[i]] = partDebut;
    return;
  }
  double min[3] = {1e300, 1e300, 1e300}, max[3] = {-1e300, -1e300, -1e300};
  for (std::size_t i = debut; i < fin; ++i)
    for (int k = 0; k < d; ++k) {
      min[k] = std::min(min[k], centres[elements[i] * d + k]);
      max[k] = std::max(max[k], centres[elements[i] * d + k]);
    }
  int axe = 0;
  for (int k = 1; k < d; ++k)
    if (max[k] - min[k] > max[axe] - min[axe]) axe = k;
  const int gauche = parts / 2;
  const std::size_t milieu = debut + (fin - debut) * gauche / parts;
  std::nth_element(elements.begin() + debut, elements.begin() + milieu, elements.begin() + fin,
                   [&](int a, int b) { return centres[a * d + axe] < centres[b * d + axe]; });
  bissection(elements, debut, milieu, partDebut, gauche, centres, d, part);
  bissection(elements, milieu, fin, partDebut + gauche, parts - gauche, centres, d, part);
}

// Pairs of elements sharing a face: sorted vertex triples (or pairs), two
// elements each inside.
std::vector<std::pair<int, int>> facesInternes(const MaillageGenere& g)
{
  const int v = g.nbSommets, E = g.nbLignes(), k = v - 1;
  std::vector<std::pair<std::array<int, 3>, int>> faces;
  faces.reserve(static_cast<std::size_t>(E) * v);
  for (int e = 0; e < E; ++e)
    for (int j = 0; j < v; ++j) {
      std::array<int, 3> f{0, 0, 0};
      for (int i = 0, c = 0; i < v; ++i)
        if (i != j) f[c++] = g.lignes[e * v + i];
      std::sort(f.begin(), f.begin() + k);
      faces.emplace_back(f, e);
    }
  std::sort(faces.begin(), faces.end());
  std::vector<std::pair<int, int>> paires;
  for (std::size_t i = 0; i + 1 < faces.size(); ++i)
    if (faces[i].first == faces[i + 1].first) paires.emplace_back(faces[i].second, faces[i + 1].second);
  return paires;
}

#ifdef NUV_BENCH_SCOTCH
// Scotch's k-way partition of the element graph (elements linked through
// their faces), default strategy, 5 % imbalance allowed; false on a failure.
bool partitionScotch(const MaillageGenere& g, int parts, std::vector<int>& part)
{
  const int E = g.nbLignes();
  const std::vector<std::pair<int, int>> paires = facesInternes(g);
  std::vector<SCOTCH_Num> debuts(static_cast<std::size_t>(E) + 1, 0), voisins(2 * paires.size());
  for (const auto& [a, b] : paires) {
    ++debuts[a + 1];
    ++debuts[b + 1];
  }
  for (int e = 0; e < E; ++e) debuts[e + 1] += debuts[e];
  std::vector<SCOTCH_Num> curseurs(debuts.begin(), debuts.end() - 1);
  for (const auto& [a, b] : paires) {
    voisins[curseurs[a]++] = b;
    voisins[curseurs[b]++] = a;
  }
  SCOTCH_Graph graphe;
  SCOTCH_Strat strategie;
  if (SCOTCH_graphInit(&graphe) != 0) return false;
  bool ok = SCOTCH_graphBuild(&graphe, 0, E, debuts.data(), debuts.data() + 1, nullptr, nullptr,
                              static_cast<SCOTCH_Num>(voisins.size()), voisins.data(), nullptr) == 0;
  SCOTCH_stratInit(&strategie);
  ok = ok && SCOTCH_stratGraphMapBuild(&strategie, SCOTCH_STRATQUALITY, parts, 0.05) == 0;
  std::vector<SCOTCH_Num> resultat(E, 0);
  ok = ok && SCOTCH_graphPart(&graphe, parts, &strategie, resultat.data()) == 0;
  SCOTCH_stratExit(&strategie);
  SCOTCH_graphExit(&graphe);
  part.assign(resultat.begin(), resultat.end());
  return ok;
}
#endif

// Figures of an element partition of the generated mesh; a node belongs to
// the lowest part among its elements.
Qualite qualiteSequentielle(const MaillageGenere& g, const std::vector<int>& part, int parts)
{
  const int v = g.nbSommets, E = g.nbLignes();
  std::vector<int> plusPetite(g.nbNoeuds + 1, parts), plusGrande(g.nbNoeuds + 1, -1);
  for (int e = 0; e < E; ++e)
    for (int j = 0; j < v; ++j) {
      const int n = g.lignes[e * v + j];
      plusPetite[n] = std::min(plusPetite[n], part[e]);
      plusGrande[n] = std::max(plusGrande[n], part[e]);
    }
  Qualite q;
  std::vector<long long> charges(parts, 0);
  for (int e = 0; e < E; ++e) ++charges[part[e]];
  for (int n = 1; n <= g.nbNoeuds; ++n) {
    if (plusGrande[n] < 0) continue;
    ++charges[plusPetite[n]];
    if (plusGrande[n] != plusPetite[n]) ++q.noeudsInterface;
  }
  for (const auto& [a, b] : facesInternes(g))
    if (part[a] != part[b]) ++q.facesCoupees;
  const double moyenne = std::accumulate(charges.begin(), charges.end(), 0.0) / parts;
  q.desequilibre = *std::max_element(charges.begin(), charges.end()) / moyenne;
  return q;
}

// Figures of the partitioned mesh. Collective.
Qualite qualiteParallele(const MaillageT& m, MPI_Comm comm)
{
  long long valeurs[2] = {0, 0};
  NoeudListe** procs = m.donneProcsNoeuds();
  for (int k = 1; procs && k <= m.donneNbNoeuds(); ++k)
    if (procs[k]) ++valeurs[0];
  for (int e = 0; m.aVoisinsElements() && e < m.nbElementsLocaux(); ++e)
    for (int j = 0; j < m.donneNbSommets(); ++j)
      if (m.donneIndiceVoisinExterne(e, j) >= 0) ++valeurs[1];
  MPI_Allreduce(MPI_IN_PLACE, valeurs, 2, MPI_LONG_LONG, MPI_SUM, comm);
  double charge[2] = {chargeProcessus(m), 0.0};
  MPI_Allreduce(&charge[0], &charge[1], 1, MPI_DOUBLE, MPI_MAX, comm);
  Qualite q;
  q.noeudsInterface = valeurs[0];
  q.facesCoupees = valeurs[1] / 2; // seen from both sides
  q.desequilibre = charge[1] / chargeMoyenne(m);
  return q;
}

void ligne(const char* nom, double valeur, const char* unite) { std::printf("%-40s %14.4f %s\n", nom, valeur, unite); }

// What PETSc's log holds of one event of the migration step on this process:
// times run and seconds.
struct Evenement
{
  int fois = 0;
  double secondes = 0.0;
};
Evenement evenement(const char* nom)
{
  PetscLogEvent id = -1;
  PetscEventPerfInfo info{};
  Evenement e;
  if (PetscLogEventGetId(nom, &id) == 0 && id >= 0 && PetscLogEventGetPerfInfo(0, id, &info) == 0) {
    e.fois = info.count;
    e.secondes = info.time;
  }
  return e;
}

// A time and the process it was measured on (MPI_DOUBLE_INT).
struct PlusLent
{
  double secondes;
  int rang;
};
// A choice stage over the steps: the step whose slowest process took longest
// (step, process, seconds), and the sum over the steps of the slowest
// process's time, what the stage adds to the migration when every step waits
// for its slowest pair.
struct Etage
{
  PlusLent pire{0.0, -1};
  int etape = -1;
  double sommeDesMaxima = 0.0;
};
Etage etage(const std::vector<DureesEtape>& journal, double DureesEtape::*duree, int rang, MPI_Comm comm)
{
  std::vector<PlusLent> maxima(journal.size());
  for (std::size_t i = 0; i < journal.size(); ++i) maxima[i] = PlusLent{journal[i].*duree, rang};
  MPI_Allreduce(MPI_IN_PLACE, maxima.data(), static_cast<int>(maxima.size()), MPI_DOUBLE_INT, MPI_MAXLOC, comm);
  Etage e;
  for (std::size_t i = 0; i < maxima.size(); ++i) {
    e.sommeDesMaxima += maxima[i].secondes;
    if (e.etape < 0 || maxima[i].secondes > e.pire.secondes) {
      e.pire = maxima[i];
      e.etape = static_cast<int>(i) + 1;
    }
  }
  return e;
}

// Processor time of this process so far (every thread), in seconds.
double tempsProcesseur()
{
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The largest value over the processes with its process, and the sum.
struct MaxSomme
{
  PlusLent max{0.0, -1};
  double somme = 0.0;
};
MaxSomme maxSomme(double valeur, int rang, MPI_Comm comm)
{
  MaxSomme r;
  PlusLent local{valeur, rang};
  MPI_Allreduce(&local, &r.max, 1, MPI_DOUBLE_INT, MPI_MAXLOC, comm);
  MPI_Allreduce(&valeur, &r.somme, 1, MPI_DOUBLE, MPI_SUM, comm);
  return r;
}

} // namespace

int main(int argc, char** argv)
{
  return bench::executeBench([&] {
    const ContexteParallele& contexte = *contexteParallele;
    const MPI_Comm comm = contexte.donneCommunicateur();
    const int P = contexte.donneNbProcesseurs();
    const bool maitre = contexte.donneRang() == contexte.donneMaitre();
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 55;
    const std::filesystem::path dossier = argc > 2 ? argv[2] : "/tmp/nuv_bench_partitionnement";
    const std::filesystem::path fichier = dossier / ("cube" + std::to_string(n) + ".t");
    const std::filesystem::path donnees = dossier / ("cube" + std::to_string(n) + ".kwd");

    // The master writes the mesh file when it is missing, before any timing.
    if (maitre) {
      std::filesystem::create_directories(dossier);
      if (!std::filesystem::exists(fichier) &&
          !generateur::ecrisMaillageTexte(generateur::boiteTetraedres(n, n, n, false), fichier.string()))
        std::printf("bench_partitionnement : %s ne s'ecrit pas\n", fichier.c_str());
      // An absolute name: the mesh key is read against the working folder.
      if (!ecritFichierAtomique(donnees.string(), "{ M: " + std::filesystem::absolute(fichier).string() + " }\n"))
        std::printf("bench_partitionnement : %s ne s'ecrit pas\n", donnees.c_str());
    }
    MPI_Barrier(comm);

    // Read: the master reads the file, the others start empty.
    double t0 = MPI_Wtime();
    ManagerDeFichier bloc(donnees.c_str());
    Partitionnement p(bloc);
    MPI_Barrier(comm);
    double t1 = MPI_Wtime();

    // The sequence of effectue, phase by phase.
    MaillageT& m = *p.donneMaillage();
    MaillageT& initial = *p.donneMaillageInitial();
    p.reconstruitTopologies();
    initial.libereConnectivite();
    m.retireFacesFrontiere(0);
    m.libereFacesFrontiere();
    PetscLogDefaultBegin(); // the step's events, for -log_view
    journaliseEtapesMigration(true);
    MPI_Barrier(comm);
    double t2 = MPI_Wtime();
    const double cpu2 = tempsProcesseur();
    MeshMigration(0.035 + 0.05 * std::log10(static_cast<double>(P)), m, initial, 1, nullptr);
    const double cpuMigration = tempsProcesseur() - cpu2;
    MPI_Barrier(comm);
    double t3 = MPI_Wtime();
    m.recupereCoordonnees(initial);
    initial.libereCoordonnees();
    p.reconstruitApresMigration();
    p.metAJourTables();
    m.calculeNbElementsParNoeud();
    MPI_Barrier(comm);
    double t4 = MPI_Wtime();

    double memoire = bench::picMemoireMo(), memoireMax = 0.0;
    MPI_Reduce(&memoire, &memoireMax, 1, MPI_DOUBLE, MPI_MAX, contexte.donneMaitre(), comm);
    const Qualite q = qualiteParallele(m, comm);
    const int rang = contexte.donneRang();
    // Every process runs the same steps; a journal of another length would
    // pair the wrong steps.
    const std::vector<DureesEtape>& journal = journalEtapesMigration();
    int etapes[2] = {static_cast<int>(journal.size()), -static_cast<int>(journal.size())};
    MPI_Allreduce(MPI_IN_PLACE, etapes, 2, MPI_INT, MPI_MAX, comm);
    if (etapes[0] != -etapes[1]) {
      if (maitre) std::printf("bench_partitionnement : %d a %d etapes selon le processus\n", -etapes[1], etapes[0]);
      return 1;
    }
    const Etage aller = etage(journal, &DureesEtape::aller, rang, comm);
    const Etage retour = etage(journal, &DureesEtape::retour, rang, comm);
    const Evenement evenementEtapes = evenement("EtapeMigration");
    const MaxSomme processeur = maxSomme(cpuMigration, rang, comm);
    // Where a step's time goes, per process over the whole migration; the
    // slowest process of each.
    const char* pieces[][2] = {{"EtapeVoisins", "voisins et partenaires"},
                               {"EtapeAmities", "amities"},
                               {"ChoixAller", "choix aller"},
                               {"ChoixRetour", "choix retour"},
                               {"EtapeTransferts", "transferts"},
                               {"TransfReception", "transferts : tables de reception"},
                               {"TransfElements", "transferts : elements"},
                               {"TransfAvis", "transferts : avis fantomes"},
                               {"TransfEnsembles", "transferts : ensembles de noeuds"},
                               {"TransfNoeuds", "transferts : noeuds"},
                               {"TransfNumeros", "transferts : numeros"}};
    std::vector<MaxSomme> tempsPieces;
    for (const auto& piece : pieces) tempsPieces.push_back(maxSomme(evenement(piece[0]).secondes, rang, comm));

    // The reference: the same mesh cut by bisection, on the master.
    Qualite reference, scotch;
    bool avecScotch = false;
    long long nbElements = 0;
    if (maitre) {
      const MaillageGenere g = generateur::boiteTetraedres(n, n, n, false);
      std::vector<double> centres(static_cast<std::size_t>(g.nbLignes()) * 3, 0.0);
      for (int e = 0; e < g.nbLignes(); ++e)
        for (int j = 0; j < 4; ++j)
          for (int k = 0; k < 3; ++k) centres[e * 3 + k] += 0.25 * g.coordonnees[(g.lignes[e * 4 + j] - 1) * 3 + k];
      std::vector<int> elements(g.nbLignes()), part(g.nbLignes(), 0);
      std::iota(elements.begin(), elements.end(), 0);
      bissection(elements, 0, elements.size(), 0, P, centres, 3, part);
      reference = qualiteSequentielle(g, part, P);
      nbElements = g.nbLignes();
#ifdef NUV_BENCH_SCOTCH
      avecScotch = partitionScotch(g, P, part);
      if (avecScotch) scotch = qualiteSequentielle(g, part, P);
#endif
    }
    if (maitre) {
      std::printf("bench_partitionnement : %lld tetraedres, %d processus\n", nbElements, P);
      ligne("lecture", t1 - t0, "s");
      ligne("topologie avant migration", t2 - t1, "s");
      ligne("migration", t3 - t2, "s");
      ligne("etapes de migration", etapes[0], "");
      std::printf("%-40s %14.4f s (processus %d)\n", "migration : temps processeur max", processeur.max.secondes,
                  processeur.max.rang);
      ligne("migration : temps processeur somme", processeur.somme, "s");
      for (std::size_t i = 0; i < tempsPieces.size(); ++i)
        std::printf("%-40s %14.4f s (processus %d, somme %.4f s)\n", (std::string(pieces[i][1]) + " : max").c_str(),
                    tempsPieces[i].max.secondes, tempsPieces[i].max.rang, tempsPieces[i].somme);
      if (evenementEtapes.fois != etapes[0])
        std::printf("bench_partitionnement : %d etapes au journal PETSc\n", evenementEtapes.fois);
      auto afficheEtage = [](const std::string& nom, const Etage& e) {
        std::printf("%-40s %14.4f s (etape %d, processus %d)\n", (nom + " : pire etape").c_str(), e.pire.secondes,
                    e.etape, e.pire.rang);
        ligne((nom + " : somme des maxima par etape").c_str(), e.sommeDesMaxima, "s");
      };
      afficheEtage("choix aller", aller);
      afficheEtage("choix retour", retour);
      ligne("topologie apres migration", t4 - t3, "s");
      ligne("total", t4 - t0, "s");
      ligne("memoire max (plus grand processus)", memoireMax, "Mo");
      ligne("memoire max (maitre)", memoire, "Mo");
      ligne("noeuds d'interface", static_cast<double>(q.noeudsInterface), "");
      ligne("faces coupees", static_cast<double>(q.facesCoupees), "");
      ligne("desequilibre max/moyenne", q.desequilibre, "");
      ligne("bissection : noeuds d'interface", static_cast<double>(reference.noeudsInterface), "");
      ligne("bissection : faces coupees", static_cast<double>(reference.facesCoupees), "");
      ligne("bissection : desequilibre max/moyenne", reference.desequilibre, "");
      ligne("noeuds d'interface / bissection",
            reference.noeudsInterface ? static_cast<double>(q.noeudsInterface) / reference.noeudsInterface : 0.0,
            "");
      if (avecScotch) {
        ligne("scotch : noeuds d'interface", static_cast<double>(scotch.noeudsInterface), "");
        ligne("scotch : faces coupees", static_cast<double>(scotch.facesCoupees), "");
        ligne("scotch : desequilibre max/moyenne", scotch.desequilibre, "");
        ligne("noeuds d'interface / scotch",
              scotch.noeudsInterface ? static_cast<double>(q.noeudsInterface) / scotch.noeudsInterface : 0.0, "");
      }
    }
    return 0;
  });
}
