#pragma once

// What the finite-element benchmarks share: timing between barriers, medians,
// peak memory, one output line per figure, the unit-cube mesh file (written
// by the master when absent) and its distribution in slabs of consecutive
// elements with the numbering and topology a partitioning leaves, and a
// quadrature rule of degree 5 on the tetrahedron for L2 errors and loads.

#include <petscsys.h>

#include "enregistrement/Enregistrement.h"
#include "maillage/LectureMaillageTexte.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "resolution/ContextePetsc.h"
#include "resolution/ReassemblageDirect.h"
#include "resolution/SLNuvPetscDefault.h"
#include "solveursglobaux/SolveurLineaire.h"
#include "utilitaires/Drapeaux.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace bench {

using KvPartitionnement::MaillageT;

const double pi = 3.14159265358979323846;

// A benchmark's element arithmetic, compiled twice where the compiler can:
// for the AVX2 and FMA units of a recent x86-64 processor, chosen when the
// program loads on one that has them (as the C library chooses its own sin),
// and for any x86-64. -DNUV_BENCH_VECTORIEL= builds the second alone.
#ifndef NUV_BENCH_VECTORIEL
#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define NUV_BENCH_VECTORIEL __attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
#endif
#endif
#ifndef NUV_BENCH_VECTORIEL
#define NUV_BENCH_VECTORIEL
#endif

// sin(pi x) for |x| < 2^50: x = n + r with n the nearest integer and
// |r| <= 1/2, so that sin(pi x) = (-1)^n sin(pi r), and sin(pi r) = r P(r^2)
// with P the polynomial of degree 8 closest to sin(pi r) / r on |r| <= 1/2
// in the Chebyshev sense (less than 1e-18 from it there, before rounding).
// Written without branches or library calls so that the compiler vectorises
// it: a load by quadrature needs tens of values per element, and the C
// library's sin, one value at a time, would take most of the assembly time.
inline double sinPi(double x)
{
  // Adding and taking away 1.5 * 2^52 rounds to the nearest integer.
  const double arrondi = 6755399441055744.0;
  const double k = (x + arrondi) - arrondi;
  const double moitie = 0.5 * k;
  const double impair = moitie - ((moitie + arrondi) - arrondi); // 0, or +-1/2 for odd k
  const double r = x - k, r2 = r * r;
  double p = 7.697826768224191e-07;
  p = p * r2 - 2.1903497074626018e-05;
  p = p * r2 + 0.0004662998161898394;
  p = p * r2 - 0.007370430505916944;
  p = p * r2 + 0.0821458865731029;
  p = p * r2 - 0.5992645293189447;
  p = p * r2 + 2.5501640398773007;
  p = p * r2 - 5.167712780049969;
  p = p * r2 + 3.141592653589793;
  return (1.0 - 8.0 * impair * impair) * p * r;
}

// sinPi against the C library, where both are accurate.
inline bool verifieSinPi()
{
  double ecart = 0.0;
  for (int i = -20000; i <= 20000; ++i) {
    const double x = i * 1.2345e-4;
    ecart = std::max(ecart, std::fabs(sinPi(x) - std::sin(pi * x)));
  }
  return ecart < 1e-14;
}

inline int rang() { return contexteParallele->donneRang(); }
inline int nbProcessus() { return contexteParallele->donneNbProcesseurs(); }

inline double reduit(double x, MPI_Op op)
{
  MPI_Allreduce(MPI_IN_PLACE, &x, 1, MPI_DOUBLE, op, essai::communicateur());
  return x;
}

inline double mediane(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Time of f on the slowest process, from a common start.
template <class F>
double chronometre(F&& f)
{
  MPI_Barrier(essai::communicateur());
  const double debut = MPI_Wtime();
  f();
  return reduit(MPI_Wtime() - debut, MPI_MAX);
}

// Processor time of the calling thread (MPI's progress thread left out).
inline double tempsProcesseur()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

inline double picMemoireMo()
{
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// "name value unit" on the master.
inline void ligne(const char* nom, double valeur, const char* unite)
{
  if (rang() == 0) std::printf("%s %.10g %s\n", nom, valeur, unite);
}

[[noreturn]] inline void arrete(const std::string& message)
{
  std::fprintf(stderr, "Erreur : %s\n", message.c_str());
  MPI_Abort(MPI_COMM_WORLD, 1);
  std::abort();
}

// The unit cube of n^3 cubes of six tetrahedra (coordinates i / n, exact in
// the file).
inline void ecrisCube(int n, const std::string& chemin)
{
  MaillageGenere g = generateur::boiteTetraedres(n, n, n, false);
  for (double& c : g.coordonnees) c /= n;
  if (!generateur::ecrisMaillageTexte(g, chemin)) arrete("impossible d'ecrire le maillage " + chemin);
}

// The whole tetrahedral mesh of a text file, through the library's reader.
inline MaillageGenere litMaillage(const std::string& chemin)
{
  std::ifstream f(chemin, std::ios::binary);
  if (!f) arrete("impossible de lire le maillage " + chemin);
  LectureMaillageTexte l(f, chemin);
  l.litEnTete();
  if (l.dimension != 3 || l.nbColonnes != 4) arrete(chemin + " n'est pas un maillage de tetraedres");
  MaillageGenere m;
  m.dimension = 3;
  m.nbSommets = 4;
  m.nbNoeuds = l.nbNoeuds;
  m.coordonnees.resize(static_cast<std::size_t>(l.nbNoeuds) * 3);
  l.litCoordonnees(m.coordonnees.data());
  m.lignes.resize(static_cast<std::size_t>(l.nbLignes) * 4);
  for (int e = 0; e < l.nbLignes; ++e) l.litLigne(e, m.lignes.data() + 4 * static_cast<std::size_t>(e));
  return m;
}

// On a face of the unit cube.
inline bool surBord(const double* x)
{
  for (int k = 0; k < 3; ++k)
    if (std::fabs(x[k]) < 1e-12 || std::fabs(x[k] - 1.0) < 1e-12) return true;
  return false;
}

struct TempsDistribution
{
  double lecture = 0, tranches = 0, topologie = 0;
  double total() const { return lecture + tranches + topologie; }
};

// Each process reads the file and keeps the elements of its slab (elements in
// file order, that is slabs along z), with the numbering and topology a
// partitioning leaves. nbTetraedres: the whole mesh's count.
inline std::unique_ptr<Partitionnement> distribue(const std::string& chemin, TempsDistribution& t,
                                                 long long& nbTetraedres)
{
  MaillageGenere global;
  t.lecture = chronometre([&] { global = litMaillage(chemin); });
  nbTetraedres = global.nbLignes();
  PartieEssai partie;
  t.tranches = chronometre([&] {
    partie = partieDe(global, tranches(global.nbLignes(), nbProcessus()), rang());
    global = MaillageGenere();
  });
  std::unique_ptr<Partitionnement> partitionnement;
  t.topologie = chronometre([&] {
    MaillageT* m = partie.maillage.release();
    essai::construitTopologieComplete(*m);
    m->calculeVoisinagePar(1);
    m->echangeCoordonneesExternes();
    for (int k = 1; k <= m->donneNbNoeuds(); ++k)
      m->donneOrigineNoeuds()[k] = Paire(partie.noeudsGlobaux[k], rang());
    for (int e = 0; e < m->nbElementsLocaux(); ++e)
      m->donneOrigineElements()[e] = Paire(partie.elementsGlobaux[e], rang());
    partitionnement = std::make_unique<Partitionnement>(m->duplique(), m, 0);
    partitionnement->setNumerotationConcatenee(1);
    if (partitionnement->metAJourTables() != 0) arrete("tables du partitionnement impossibles a construire");
  });
  return partitionnement;
}

// A private folder under the temporary directory.
inline std::string dossierTemporaire(const char* prefixe)
{
  std::string modele = (std::filesystem::temp_directory_path() / (std::string(prefixe) + "_XXXXXX")).string();
  if (!mkdtemp(modele.data())) arrete("dossier temporaire impossible a creer");
  return modele;
}

// The mesh file of the n^3 cube: the given path (written by the master when
// absent) or, given none, one in a temporary folder (returned in `dossier`)
// that the caller removes. `ecriture`: the time to write it, 0 when it was
// there.
inline std::string fichierMaillage(int n, const std::string& donne, const char* prefixe, std::string& dossier,
                                   double& ecriture)
{
  std::string chemin = donne;
  int aEcrire = 0;
  if (rang() == 0) {
    if (chemin.empty()) {
      dossier = dossierTemporaire(prefixe);
      chemin = dossier + "/cube_" + std::to_string(n) + ".t";
    }
    aEcrire = !std::filesystem::exists(chemin);
  }
  int longueur = static_cast<int>(chemin.size());
  MPI_Bcast(&longueur, 1, MPI_INT, 0, essai::communicateur());
  chemin.resize(static_cast<std::size_t>(longueur));
  MPI_Bcast(chemin.data(), longueur, MPI_CHAR, 0, essai::communicateur());
  MPI_Bcast(&aEcrire, 1, MPI_INT, 0, essai::communicateur());
  ecriture = 0.0;
  if (aEcrire) ecriture = chronometre([&] {
      if (rang() == 0) ecrisCube(n, chemin);
    });
  return chemin;
}

// The peak resident size so far, largest and summed over the processes:
// "<nom>_max" and "<nom>_somme". Given after each stage of a run, it shows
// the stage that raised the peak.
inline void lignesPicMemoire(const std::string& nom)
{
  const double memoire = picMemoireMo();
  ligne((nom + "_max").c_str(), reduit(memoire, MPI_MAX), "Mo");
  ligne((nom + "_somme").c_str(), reduit(memoire, MPI_SUM), "Mo");
}

// The lines every measuring run ends with: peak memory (largest process and
// sum over the processes) and total time from `debut`; the temporary mesh
// folder, if any, is removed.
inline void termineMesure(double debut, const std::string& dossier)
{
  lignesPicMemoire("memoire_pic");
  if (rang() == 0 && !dossier.empty()) std::filesystem::remove_all(dossier);
  ligne("temps_total", reduit(MPI_Wtime() - debut, MPI_MAX), "s");
}

// Mesh size and run count within bounds; otherwise "Erreur :" on the master.
inline bool tailleEtEssaisValides(int n, int runs)
{
  const bool valides = n >= 1 && n <= 200 && runs >= 1 && runs <= 100;
  if (!valides && rang() == 0) std::fprintf(stderr, "Erreur : N dans 1..200 et essais dans 1..100\n");
  return valides;
}

// Runs `corps` (which returns the exit status) between PETSc's start and
// end, with the parallel context in place and every class registered.
template <class F>
int executeBench(F&& corps)
{
  if (PetscInitializeNoArguments() != 0) return 1;
  int statut = 0;
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    modeVerbeux = false;
    enregistreExemplaires();
    statut = corps();
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return statut;
}

// The global solver without its progress lines every 50 iterations.
struct SolveurSilencieux : SolveurLineaire
{
  SolveurSilencieux() { periodeAffichage = 0; }
  // A point matrix (with its block size) rather than a block one, as the
  // key "AssemblageBloc= 0" gives: point by point insertion, measured beside
  // the block insertion that the field split converts.
  void assembleParPoints() { assemblageBloc = 0.0; }
};

// A time loop of `pas` steps on an unchanged mesh, assembly only: per step
// the system is set up (or the kept one taken back), assembled and released,
// as a solve does. Times between barriers, the largest over processes.
struct BoucleAssemblages
{
  double premier = 0.0;         // step 1: set-up, then the first assembly
  double reassemblage = 0.0;    // steps 2 on: mean assembly
  double premierCpu = 0.0;      // the same two in processor time of the main thread
  double reassemblageCpu = 0.0;
  double miseEnPlace = 0.0;     // steps 2 on: mean set-up (or taking back)
  double directs = 0.0;         // assemblies that wrote straight into the rows (fewest over processes)
};

inline BoucleAssemblages boucleAssemblages(SolveurLineaire& solveur, int pas, bool garde)
{
  solveur.setReutilisationSysteme(garde);
  BoucleAssemblages b;
  for (int k = 0; k < pas; ++k) {
    const double miseEnPlace = chronometre([&] { solveur.initialiseSystemeLineaire(); });
    const double processeur = tempsProcesseur();
    const double assemblage = chronometre([&] { solveur.assembleSysteme(); });
    const double cpu = reduit(tempsProcesseur() - processeur, MPI_MAX);
    solveur.libereSystemeLineaire();
    if (k == 0) {
      b.premier = assemblage;
      b.premierCpu = cpu;
    } else {
      b.reassemblage += assemblage / (pas - 1);
      b.reassemblageCpu += cpu / (pas - 1);
      b.miseEnPlace += miseEnPlace / (pas - 1);
    }
  }
  const auto* systemeGarde = dynamic_cast<const NuvSystemeLineaire::SLNuvPetscDefault*>(solveur.donneSystemeGarde());
  if (systemeGarde && systemeGarde->donneReassemblage())
    b.directs = reduit(static_cast<double>(systemeGarde->donneReassemblage()->donneNbAssemblagesDirects()), MPI_MIN);
  else
    b.directs = reduit(0.0, MPI_MIN);
  solveur.setReutilisationSysteme(false);
  return b;
}

// The loop with a new system at every step, then with the system kept and
// reassembled into its pattern, in the same run: one line per figure, the
// rates in millions of tetrahedra per second and process.
inline void mesureBoucle(SolveurLineaire& solveur, const std::string& prefixe, double tetraedresParProcessus)
{
  const int pas = 10;
  const BoucleAssemblages sans = boucleAssemblages(solveur, pas, false);
  const BoucleAssemblages avec = boucleAssemblages(solveur, pas, true);
  auto nom = [&](const char* n) { return prefixe + n; };
  ligne(nom("boucle_premier_assemblage").c_str(), avec.premier, "s");
  ligne(nom("boucle_premier_assemblage_par_processus").c_str(), tetraedresParProcessus / avec.premier / 1e6, "Mtets/s");
  ligne(nom("boucle_reassemblage").c_str(), avec.reassemblage, "s");
  ligne(nom("boucle_reassemblage_par_processus").c_str(), tetraedresParProcessus / avec.reassemblage / 1e6, "Mtets/s");
  ligne(nom("boucle_reprise_systeme").c_str(), avec.miseEnPlace, "s");
  ligne(nom("boucle_assemblages_directs").c_str(), avec.directs, "");
  ligne(nom("boucle_sans_reutilisation_assemblage").c_str(), sans.reassemblage, "s");
  ligne(nom("boucle_sans_reutilisation_mise_en_place").c_str(), sans.miseEnPlace, "s");
  ligne(nom("boucle_premier_assemblage_cpu").c_str(), avec.premierCpu, "s");
  ligne(nom("boucle_reassemblage_cpu").c_str(), avec.reassemblageCpu, "s");
  ligne(nom("boucle_sans_reutilisation_assemblage_cpu").c_str(), sans.reassemblageCpu, "s");
  ligne(nom("rapport_reassemblage_sur_premier").c_str(), avec.premier / avec.reassemblage, "");
  ligne(nom("rapport_reassemblage_sur_premier_cpu").c_str(), avec.premierCpu / avec.reassemblageCpu, "");
  ligne(nom("rapport_pas_sans_sur_avec_reutilisation").c_str(),
        (sans.reassemblage + sans.miseEnPlace) / (avec.reassemblage + avec.miseEnPlace), "");
}

// 14-point rule on the tetrahedron, exact to degree 5: barycentric
// coordinates and weights summing to 1.
struct RegleTetra5
{
  double lambda[14][4];
  double poids[14];

  RegleTetra5()
  {
    const double a1 = 0.31088591926330060980, w1 = 0.11268792571801585080;
    const double a2 = 0.09273525031089122640, w2 = 0.07349304311636194955;
    const double b = 0.45449629587435035050, c = 0.5 - b, w3 = 0.04254602077708146644;
    int q = 0;
    for (int groupe = 0; groupe < 2; ++groupe) {
      const double a = groupe == 0 ? a1 : a2;
      for (int k = 0; k < 4; ++k, ++q) {
        for (int i = 0; i < 4; ++i) lambda[q][i] = i == k ? 1.0 - 3.0 * a : a;
        poids[q] = groupe == 0 ? w1 : w2;
      }
    }
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j, ++q) {
        for (int k = 0; k < 4; ++k) lambda[q][k] = k == i || k == j ? b : c;
        poids[q] = w3;
      }
  }
};

// Volume of the tetrahedron x[0..3].
inline double volumeTetra(const double* const x[4])
{
  double a[3][3];
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 3; ++k) a[j][k] = x[j + 1][k] - x[0][k];
  return std::fabs(a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                   a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0])) /
         6.0;
}

} // namespace bench
