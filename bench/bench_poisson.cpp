// P1 Poisson through SolveurLineaire::Resoudre on the unit cube cut into
// N^3 cubes of six tetrahedra: -lap u = f, u = sin(pi x) sin(pi y) sin(pi z),
// f = 3 pi^2 u, u = 0 on the boundary. The master writes the text mesh file,
// every process reads it and keeps a slab of consecutive elements; the
// distribution is timed apart from the solves. Then CG + Jacobi and CG +
// algebraic multigrid (PETSc's gamg), each solved to a residual drop of 1e-8
// from a zero start, several times: medians of the assembly and solve times,
// iterations, the L2 error against u, and the peak memory. One line per
// figure (master only): name, value, unit.
//
//   mpirun -np P bench_poisson [N [runs [mesh file]]]   N = 26 and 3 runs by default;
//                                                       the file is made when absent
//   mpirun -np P bench_poisson --verification           L2 error at N = 4, 8, 16: it
//                                                       must fall about 4x per halving
//                                                       of h (exit status 1 otherwise)
#include <petscsys.h>

#include "SolveurPoissonP1.h"

#include "champs/parallele/Champ_Par.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "conditions/ChampCL_Par.h"
#include "enregistrement/Enregistrement.h"
#include "maillage/GenerateurBoite.h"
#include "maillage/LectureMaillageTexte.h"
#include "maillage/Simplex.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/partitionnement/Partitionnement.h"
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

using namespace KvPartitionnement;
using namespace essai;

namespace {

const double pi = 3.14159265358979323846;

// sin(pi x) for |x| < 2^50: x = n + r with n the nearest integer and
// |r| <= 1/2, so that sin(pi x) = (-1)^n sin(pi r), and the odd Taylor series
// of sin to the 21st power leaves less than 1e-18 on |pi r| <= pi/2. Written
// without branches or library calls so that the compiler vectorises it: the
// load needs 42 values per element, and the C library's sin, one value at a
// time, would take most of the assembly time.
void sinPi(int n, const double* x, double* s)
{
  // Adding and taking away 1.5 * 2^52 rounds to the nearest integer.
  const double arrondi = 6755399441055744.0;
  for (int i = 0; i < n; ++i) {
    const double k = (x[i] + arrondi) - arrondi;
    const double moitie = 0.5 * k;
    const double impair = moitie - ((moitie + arrondi) - arrondi); // 0, or +-1/2 for odd k
    const double t = pi * (x[i] - k), t2 = t * t;
    double p = 1.0 / 51090942171709440000.0; // 1 / 21!
    p = p * t2 - 1.0 / 121645100408832000.0;
    p = p * t2 + 1.0 / 355687428096000.0;
    p = p * t2 - 1.0 / 1307674368000.0;
    p = p * t2 + 1.0 / 6227020800.0;
    p = p * t2 - 1.0 / 39916800.0;
    p = p * t2 + 1.0 / 362880.0;
    p = p * t2 - 1.0 / 5040.0;
    p = p * t2 + 1.0 / 120.0;
    p = p * t2 - 1.0 / 6.0;
    p = p * t2 + 1.0;
    s[i] = (1.0 - 8.0 * impair * impair) * p * t;
  }
}

double sinPi(double x)
{
  double s;
  sinPi(1, &x, &s);
  return s;
}

double exacte(const double* x) { return sinPi(x[0]) * sinPi(x[1]) * sinPi(x[2]); }

// f = 3 pi^2 u at n points.
void source(int n, const double (*points)[3], double* f)
{
  double x[64], s[64];
  for (int debut = 0; debut < n; debut += 21) {
    const int m = std::min(21, n - debut);
    for (int q = 0; q < m; ++q)
      for (int k = 0; k < 3; ++k) x[3 * q + k] = points[debut + q][k];
    sinPi(3 * m, x, s);
    for (int q = 0; q < m; ++q) f[debut + q] = 3.0 * pi * pi * s[3 * q] * s[3 * q + 1] * s[3 * q + 2];
  }
}

// sinPi against the C library, where both are accurate.
bool verifieSinPi()
{
  double ecart = 0.0;
  for (int i = -20000; i <= 20000; ++i) {
    const double x = i * 1.2345e-4;
    ecart = std::max(ecart, std::fabs(sinPi(x) - std::sin(pi * x)));
  }
  return ecart < 1e-14;
}

int rang() { return contexteParallele->donneRang(); }
int nbProcessus() { return contexteParallele->donneNbProcesseurs(); }

double reduit(double x, MPI_Op op)
{
  MPI_Allreduce(MPI_IN_PLACE, &x, 1, MPI_DOUBLE, op, communicateur());
  return x;
}

double mediane(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Time of f on the slowest process, from a common start.
template <class F>
double chronometre(F&& f)
{
  MPI_Barrier(communicateur());
  const double debut = MPI_Wtime();
  f();
  return reduit(MPI_Wtime() - debut, MPI_MAX);
}

double tempsProcesseur()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double picMemoireMo()
{
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_maxrss) / 1024.0; // kilobytes on Linux
}

void ligne(const char* nom, double valeur, const char* unite)
{
  if (rang() == 0) std::printf("%s %.10g %s\n", nom, valeur, unite);
}

// The unit cube of n^3 cubes (coordinates i / n, exact in the file).
void ecrisCube(int n, const std::string& chemin)
{
  MaillageGenere g = generateur::boiteTetraedres(n, n, n, false);
  for (double& c : g.coordonnees) c /= n;
  if (!generateur::ecrisMaillageTexte(g, chemin)) {
    std::fprintf(stderr, "Erreur : impossible d'ecrire le maillage %s\n", chemin.c_str());
    MPI_Abort(MPI_COMM_WORLD, 1);
  }
}

// The whole tetrahedral mesh of a text file, through the library's reader.
MaillageGenere litMaillage(const std::string& chemin)
{
  std::ifstream f(chemin, std::ios::binary);
  if (!f) {
    std::fprintf(stderr, "Erreur : impossible de lire le maillage %s\n", chemin.c_str());
    MPI_Abort(MPI_COMM_WORLD, 1);
  }
  LectureMaillageTexte l(f, chemin);
  l.litEnTete();
  if (l.dimension != 3 || l.nbColonnes != 4) {
    std::fprintf(stderr, "Erreur : %s n'est pas un maillage de tetraedres\n", chemin.c_str());
    MPI_Abort(MPI_COMM_WORLD, 1);
  }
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

bool surBord(const double* x)
{
  for (int k = 0; k < 3; ++k)
    if (std::fabs(x[k]) < 1e-12 || std::fabs(x[k] - 1.0) < 1e-12) return true;
  return false;
}

// The distributed problem: partitioning, Dirichlet flag and value, free
// conditions, the unknown.
struct Probleme
{
  std::unique_ptr<Partitionnement> partitionnement;
  std::unique_ptr<Champ_Par> drapeau, valeur, u;
  std::unique_ptr<ChampCL_Par> conditions;
  long long nbTetraedres = 0;
  MaillageT& maillage() const { return *partitionnement->donneMaillage(); }

  std::unique_ptr<Champ_Par> champ(const char* nom) const
  {
    std::unique_ptr<Champ_Par> c(creeChamp_ParVide(partitionnement.get(), "P1_Scalaire_Par", nom, 0, 0));
    for (int k = c->getIndiceDebut(); k < c->getIndiceFin(); ++k) *c->getAdresseValeur(k, 0) = 0.0;
    return c;
  }
};

struct TempsDistribution
{
  double lecture = 0, tranches = 0, topologie = 0;
};

// Each process keeps the elements of its slab (elements in file order, that
// is slabs along z), with the numbering and topology a partitioning leaves.
std::unique_ptr<Probleme> distribue(const std::string& chemin, TempsDistribution& t)
{
  auto p = std::make_unique<Probleme>();
  MaillageGenere global;
  t.lecture = chronometre([&] { global = litMaillage(chemin); });
  p->nbTetraedres = global.nbLignes();
  PartieEssai partie;
  t.tranches = chronometre([&] {
    partie = partieDe(global, tranches(global.nbLignes(), nbProcessus()), rang());
    global = MaillageGenere();
  });
  t.topologie = chronometre([&] {
    MaillageT* m = partie.maillage.release();
    construitTopologieComplete(*m);
    m->calculeVoisinagePar(1);
    m->echangeCoordonneesExternes();
    for (int k = 1; k <= m->donneNbNoeuds(); ++k)
      m->donneOrigineNoeuds()[k] = Paire(partie.noeudsGlobaux[k], rang());
    for (int e = 0; e < m->nbElementsLocaux(); ++e)
      m->donneOrigineElements()[e] = Paire(partie.elementsGlobaux[e], rang());
    p->partitionnement = std::make_unique<Partitionnement>(m->duplique(), m, 0);
    p->partitionnement->setNumerotationConcatenee(1);
    if (p->partitionnement->metAJourTables() != 0) {
      std::fprintf(stderr, "Erreur : tables du partitionnement impossibles a construire\n");
      MPI_Abort(MPI_COMM_WORLD, 1);
    }
  });
  p->drapeau = p->champ("Drapeau");
  p->valeur = p->champ("Valeur");
  p->u = p->champ("U");
  for (int k = p->drapeau->getIndiceDebut(); k < p->drapeau->getIndiceFin(); ++k)
    *p->drapeau->getAdresseValeur(k, 0) = surBord(p->maillage().donneCoordonneesNoeud(k)) ? 1.0 : 0.0;
  p->conditions = std::make_unique<ChampCL_Par>(p->partitionnement.get(), 0);
  return p;
}

// || u_h - u ||_L2 over the cube, by the degree-5 rule on every element.
double erreurL2(Probleme& p)
{
  MaillageT& m = p.maillage();
  p.u->miseAJourRecouvrement();
  std::unique_ptr<Simplex> element(m.creeSimplex());
  std::unique_ptr<SimplexChampDefaut> valeurs(p.u->creeSimplexChampVide());
  const bench::RegleTetra5 regle;
  double somme = 0.0;
  for (int e = 0; e < m.nbElementsLocaux(); ++e) {
    m.remplitSimplex(e, element.get());
    p.u->extraitSimplexChamp(e, valeurs.get());
    const double* x[4];
    double uh[4];
    for (int i = 0; i < 4; ++i) {
      x[i] = element->donneNoeud(i);
      uh[i] = valeurs->getValeursNoeud(i)[0];
    }
    double a[3][3];
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) a[j][k] = x[j + 1][k] - x[0][k];
    const double volume = std::fabs(a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                                    a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                                    a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0])) / 6.0;
    double s = 0.0;
    for (int q = 0; q < 14; ++q) {
      const double* l = regle.lambda[q];
      double point[3];
      for (int k = 0; k < 3; ++k) point[k] = l[0] * x[0][k] + l[1] * x[1][k] + l[2] * x[2][k] + l[3] * x[3][k];
      const double d = l[0] * uh[0] + l[1] * uh[1] + l[2] * uh[2] + l[3] * uh[3] - exacte(point);
      s += regle.poids[q] * d * d;
    }
    somme += volume * s;
  }
  return std::sqrt(reduit(somme, MPI_SUM));
}

// The global solver without its progress lines every 50 iterations.
struct SolveurSilencieux : SolveurLineaire
{
  SolveurSilencieux() { periodeAffichage = 0; }
};

struct Methode
{
  const char* nom;
  int preconditionneur; // -1: the PETSc option below chooses
  const char* optionPc; // value of -pc_type, or null
};

struct Resultats
{
  std::vector<double> assemblage, resolution, miseEnPlace, iterations, assemblageCpu;
  double erreur = 0.0;
  int code = 0;
};

// `runs` solves from zero with CG and the method's preconditioner.
Resultats resous(Probleme& p, const Methode& methode, int runs)
{
  if (methode.optionPc)
    PetscOptionsSetValue(nullptr, "-pc_type", methode.optionPc);
  else
    PetscOptionsClearValue(nullptr, "-pc_type");
  bench::SolveurPoissonP1 local(source, 2, methode.preconditionneur);
  SolveurSilencieux solveur;
  solveur.setMaillageT(&p.maillage());
  solveur.setChampCL(p.conditions.get());
  solveur.setSolveurLocal(&local);
  Champ_Par* parametres[] = {p.drapeau.get(), p.valeur.get()};
  solveur.setChampsParametres(2, parametres);
  Champ_Par* solutions[] = {p.u.get()};

  // Residuals are measured through the preconditioner: a system asked for
  // true residual norms solves without its preconditioner. From a zero
  // start a drop of 1e-8 is then an absolute tolerance of 1e-8 |P^-1 b|.
  const int preconditionne = 1;
  for (int k = p.u->getIndiceDebut(); k < p.u->getIndiceFin(); ++k) *p.u->getAdresseValeur(k, 0) = 0.0;
  double t = 0.0;
  const double initial = solveur.calculeResiduNonLineaire(1, solutions, &t, 0, preconditionne);
  Resultats r;
  for (int i = 0; i < runs; ++i) {
    for (int k = p.u->getIndiceDebut(); k < p.u->getIndiceFin(); ++k) *p.u->getAdresseValeur(k, 0) = 0.0;
    double temps[2] = {0.0, 0.0};
    // The whole call also sets up (numbering, preallocation) and releases
    // the system.
    const double appel = chronometre([&] { solveur.Resoudre(temps, 1, solutions, 1e-8 * initial, 0, preconditionne); });
    r.miseEnPlace.push_back(appel - temps[0] - temps[1]);
    r.assemblage.push_back(temps[0]);
    r.resolution.push_back(temps[1]);
    r.iterations.push_back(solveur.getNombreIterations());
    r.code = solveur.getCodeDeConvergence();
    if (r.code <= 0) {
      if (rang() == 0)
        std::fprintf(stderr, "Erreur : CG + %s ne converge pas (code %d)\n", methode.nom, r.code);
      MPI_Abort(MPI_COMM_WORLD, 1);
    }
  }
  r.erreur = erreurL2(p);
  // The same assembly again, timed by the processor time the main thread
  // used (MPI's progress thread left out): on a shared machine this is
  // close to what it takes on a quiet one.
  for (int i = 0; i < runs; ++i) {
    solveur.initialiseSystemeLineaire();
    MPI_Barrier(communicateur());
    const double debut = tempsProcesseur();
    solveur.assembleSysteme();
    r.assemblageCpu.push_back(reduit(tempsProcesseur() - debut, MPI_MAX));
    solveur.libereSystemeLineaire();
  }
  PetscOptionsClearValue(nullptr, "-pc_type");
  return r;
}

// A private folder for the mesh file when none is given.
std::string dossierTemporaire()
{
  std::string modele = (std::filesystem::temp_directory_path() / "bench_poisson_XXXXXX").string();
  if (!mkdtemp(modele.data())) {
    std::fprintf(stderr, "Erreur : dossier temporaire impossible a creer\n");
    MPI_Abort(MPI_COMM_WORLD, 1);
  }
  return modele;
}

// The mesh file of the n^3 cube: the given path (written by the master when
// absent) or a temporary one removed by the caller.
std::string fichierMaillage(int n, const std::string& donne, std::string& dossier, double& ecriture)
{
  std::string chemin = donne;
  int aEcrire = 0;
  if (rang() == 0) {
    if (chemin.empty()) {
      dossier = dossierTemporaire();
      chemin = dossier + "/cube_" + std::to_string(n) + ".t";
    }
    aEcrire = !std::filesystem::exists(chemin);
  }
  int longueur = static_cast<int>(chemin.size());
  MPI_Bcast(&longueur, 1, MPI_INT, 0, communicateur());
  chemin.resize(static_cast<std::size_t>(longueur));
  MPI_Bcast(chemin.data(), longueur, MPI_CHAR, 0, communicateur());
  MPI_Bcast(&aEcrire, 1, MPI_INT, 0, communicateur());
  ecriture = 0.0;
  if (aEcrire) ecriture = chronometre([&] {
      if (rang() == 0) ecrisCube(n, chemin);
    });
  return chemin;
}

const Methode jacobi{"jacobi", 0, nullptr};
const Methode gamg{"gamg", -1, "gamg"};

int verification()
{
  const int tailles[] = {4, 8, 16};
  double precedente = 0.0;
  bool bon = true;
  for (int n : tailles) {
    std::string dossier;
    double ecriture = 0.0;
    const std::string chemin = fichierMaillage(n, "", dossier, ecriture);
    TempsDistribution t;
    auto p = distribue(chemin, t);
    const Resultats r = resous(*p, jacobi, 1);
    const std::string nom = "erreur_L2_N" + std::to_string(n);
    ligne(nom.c_str(), r.erreur, "");
    if (precedente > 0.0) {
      const double rapport = precedente / r.erreur;
      const std::string nomRapport = "rapport_erreur_N" + std::to_string(n / 2) + "_N" + std::to_string(n);
      ligne(nomRapport.c_str(), rapport, "");
      // Second order in h: 4, approached from below on coarse meshes.
      bon = bon && rapport > 3.3 && rapport < 4.5;
    }
    precedente = r.erreur;
    if (rang() == 0 && !dossier.empty()) std::filesystem::remove_all(dossier);
  }
  if (rang() == 0) std::printf("verification %s\n", bon ? "reussie" : "ECHEC");
  return bon ? 0 : 1;
}

int mesure(int n, int runs, const std::string& donne)
{
  const double debut = MPI_Wtime();
  const int P = nbProcessus();
  std::string dossier;
  double ecriture = 0.0;
  const std::string chemin = fichierMaillage(n, donne, dossier, ecriture);
  TempsDistribution t;
  auto p = distribue(chemin, t);
  const double parProcessus = static_cast<double>(p->nbTetraedres) / P;

  ligne("processus", P, "");
  ligne("N", n, "");
  ligne("tetraedres", static_cast<double>(p->nbTetraedres), "");
  ligne("essais", runs, "");
  if (ecriture > 0.0) ligne("ecriture_maillage", ecriture, "s");
  ligne("lecture_maillage", t.lecture, "s");
  ligne("distribution_tranches", t.tranches, "s");
  ligne("distribution_topologie", t.topologie, "s");

  for (const Methode* m : {&jacobi, &gamg}) {
    const Resultats r = resous(*p, *m, runs);
    const double assemblage = mediane(r.assemblage), resolution = mediane(r.resolution);
    const std::string prefixe = std::string(m->nom) + "_";
    ligne((prefixe + "assemblage").c_str(), assemblage, "s");
    ligne((prefixe + "assemblage_par_processus").c_str(), parProcessus / assemblage / 1e6, "Mtets/s");
    const double cpu = mediane(r.assemblageCpu);
    ligne((prefixe + "assemblage_cpu").c_str(), cpu, "s");
    ligne((prefixe + "assemblage_cpu_par_processus").c_str(), parProcessus / cpu / 1e6, "Mtets/s");
    const double cpuMin = *std::min_element(r.assemblageCpu.begin(), r.assemblageCpu.end());
    ligne((prefixe + "assemblage_cpu_min_par_processus").c_str(), parProcessus / cpuMin / 1e6, "Mtets/s");
    ligne((prefixe + "resolution").c_str(), resolution, "s");
    ligne((prefixe + "iterations").c_str(), mediane(r.iterations), "");
    ligne((prefixe + "assemblage_et_resolution").c_str(), assemblage + resolution, "s");
    ligne((prefixe + "mise_en_place_et_liberation").c_str(), mediane(r.miseEnPlace), "s");
    ligne((prefixe + "erreur_L2").c_str(), r.erreur, "");
  }
  const double memoire = picMemoireMo();
  ligne("memoire_pic_max", reduit(memoire, MPI_MAX), "Mo");
  ligne("memoire_pic_somme", reduit(memoire, MPI_SUM), "Mo");
  p.reset();
  if (rang() == 0 && !dossier.empty()) std::filesystem::remove_all(dossier);
  ligne("temps_total", reduit(MPI_Wtime() - debut, MPI_MAX), "s");
  return 0;
}

} // namespace

int main(int argc, char** argv)
{
  if (PetscInitializeNoArguments() != 0) return 1;
  int statut = 0;
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    modeVerbeux = false;
    enregistreExemplaires();
    if (!verifieSinPi()) {
      if (contexte.donneRang() == 0) std::fprintf(stderr, "Erreur : sinPi s'ecarte de std::sin\n");
      MPI_Abort(MPI_COMM_WORLD, 1);
    }
    if (argc > 1 && std::string(argv[1]) == "--verification") {
      statut = verification();
    } else {
      const int n = argc > 1 ? std::atoi(argv[1]) : 26;
      const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
      if (n < 1 || n > 200 || runs < 1 || runs > 100) {
        if (contexte.donneRang() == 0) std::fprintf(stderr, "Erreur : N dans 1..200 et essais dans 1..100\n");
        statut = 1;
      } else {
        statut = mesure(n, runs, argc > 3 ? argv[3] : "");
      }
    }
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return statut;
}
