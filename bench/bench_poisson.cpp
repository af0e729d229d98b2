// P1 Poisson through SolveurLineaire::Resoudre on the unit cube cut into
// N^3 cubes of six tetrahedra: -lap u = f, u = sin(pi x) sin(pi y) sin(pi z),
// f = 3 pi^2 u, u = 0 on the boundary. The master writes the text mesh file,
// every process reads it and keeps a slab of consecutive elements; the
// distribution is timed apart from the solves. Then CG + Jacobi and CG +
// algebraic multigrid (PETSc's gamg), each solved to a residual drop of 1e-8
// from a zero start, several times: medians of the assembly and solve times,
// iterations, the L2 error against u, and the peak memory; then the
// assemblies of a 10-step time loop on the unchanged mesh, with a new system
// at every step and with the system kept and reassembled into its pattern. One line per
// figure (master only): name, value, unit.
//
//   mpirun -np P bench_poisson [N [runs [mesh file]]]   N = 26 and 3 runs by default;
//                                                       the file is made when absent
//   mpirun -np P bench_poisson --verification           L2 error at N = 4, 8, 16: it
//                                                       must fall about 4x per halving
//                                                       of h (exit status 1 otherwise)
#include "OutilsBench.h"
#include "SolveurPoissonP1.h"

#include "champs/parallele/Champ_Par.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "conditions/ChampCL_Par.h"
#include "maillage/Simplex.h"
#include "utilitaires/Drapeaux.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace bench;

namespace {

double exacte(const double* x) { return sinPi(x[0]) * sinPi(x[1]) * sinPi(x[2]); }

// f = 3 pi^2 u at n points, four at a time (one vector) where it can.
NUV_BENCH_VECTORIEL void source(int n, const double* x, const double* y, const double* z, double* f)
{
  const auto un = [&](int q) { f[q] = 3.0 * pi * pi * sinPi(x[q]) * sinPi(y[q]) * sinPi(z[q]); };
  int q = 0;
  for (; q + 4 <= n; q += 4)
    for (int l = 0; l < 4; ++l) un(q + l);
  for (; q < n; ++q) un(q);
}

// The same source through the C library's sin, one value at a time, as
// DOLFINx's generated kernels call it at every point of their rule: with
// NUV_BENCH_SINUS=libc the benchmark element and its yardstick evaluate the
// source the same way.
void sourceLibc(int n, const double* x, const double* y, const double* z, double* f)
{
  for (int q = 0; q < n; ++q)
    f[q] = 3.0 * pi * pi * std::sin(pi * x[q]) * std::sin(pi * y[q]) * std::sin(pi * z[q]);
}

bool sinusLibc()
{
  const char* v = std::getenv("NUV_BENCH_SINUS");
  return v && std::string(v) == "libc";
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

// Each process keeps a slab of the file's elements.
std::unique_ptr<Probleme> distribue(const std::string& chemin, TempsDistribution& t)
{
  auto p = std::make_unique<Probleme>();
  p->partitionnement = bench::distribue(chemin, t, p->nbTetraedres);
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
  const RegleTetra5 regle;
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
    const double volume = volumeTetra(x);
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

// `runs` solves from zero with CG and the method's preconditioner; with
// `boucle`, the assembly figures of a 10-step time loop (printed here).
Resultats resous(Probleme& p, const Methode& methode, int runs, bool boucle = false)
{
  if (methode.optionPc)
    PetscOptionsSetValue(nullptr, "-pc_type", methode.optionPc);
  else
    PetscOptionsClearValue(nullptr, "-pc_type");
  bench::SolveurPoissonP1 local(sinusLibc() ? sourceLibc : source, 2, methode.preconditionneur);
  SolveurSilencieux solveur;
  solveur.setMaillageT(&p.maillage());
  solveur.setChampCL(p.conditions.get());
  solveur.setSolveurLocal(&local);
  Champ_Par* parametres[] = {p.drapeau.get(), p.valeur.get()};
  solveur.setChampsParametres(2, parametres);
  Champ_Par* solutions[] = {p.u.get()};

  // Residuals are measured through the preconditioner: a system asked for
  // true residual norms solves without its preconditioner. The drop of 1e-8
  // from the zero start is PETSc's relative tolerance (-ksp_rtol wins): no
  // assembly for the initial residual; the absolute tolerance stays 0.
  const int preconditionne = 1;
  solveur.setToleranceRelative(1e-8);
  // Every run sets up a new system: its assembly is a first one. The time
  // loop below measures the reassembly.
  solveur.setReutilisationSysteme(false);
  Resultats r;
  for (int i = 0; i < runs; ++i) {
    for (int k = p.u->getIndiceDebut(); k < p.u->getIndiceFin(); ++k) *p.u->getAdresseValeur(k, 0) = 0.0;
    double temps[2] = {0.0, 0.0};
    // The whole call also sets up (numbering, preallocation) and releases
    // the system.
    const double appel = chronometre([&] { solveur.Resoudre(temps, 1, solutions, 0.0, 0, preconditionne); });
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
    MPI_Barrier(essai::communicateur());
    const double debut = tempsProcesseur();
    solveur.assembleSysteme();
    r.assemblageCpu.push_back(reduit(tempsProcesseur() - debut, MPI_MAX));
    solveur.libereSystemeLineaire();
  }
  if (boucle) mesureBoucle(solveur, std::string(methode.nom) + "_", static_cast<double>(p.nbTetraedres) / nbProcessus());
  PetscOptionsClearValue(nullptr, "-pc_type");
  return r;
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
    const std::string chemin = fichierMaillage(n, "", "bench_poisson", dossier, ecriture);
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
  const std::string chemin = fichierMaillage(n, donne, "bench_poisson", dossier, ecriture);
  TempsDistribution t;
  auto p = distribue(chemin, t);
  const double parProcessus = static_cast<double>(p->nbTetraedres) / P;

  ligne("processus", P, "");
  ligne("N", n, "");
  ligne("tetraedres", static_cast<double>(p->nbTetraedres), "");
  ligne("essais", runs, "");
  if (rang() == 0) std::printf("sinus %s\n", sinusLibc() ? "libc" : "polynome");
  if (ecriture > 0.0) ligne("ecriture_maillage", ecriture, "s");
  ligne("lecture_maillage", t.lecture, "s");
  ligne("distribution_tranches", t.tranches, "s");
  ligne("distribution_topologie", t.topologie, "s");

  for (const Methode* m : {&jacobi, &gamg}) {
    // The assembly does not depend on the preconditioner: one loop.
    const Resultats r = resous(*p, *m, runs, m == &jacobi);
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
  p.reset();
  termineMesure(debut, dossier);
  return 0;
}

} // namespace

int main(int argc, char** argv)
{
  return executeBench([&] {
    if (!verifieSinPi()) arrete("sinPi s'ecarte de std::sin");
    if (argc > 1 && std::string(argv[1]) == "--verification") return verification();
    const int n = argc > 1 ? std::atoi(argv[1]) : 26;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    if (!tailleEtEssaisValides(n, runs)) return 1;
    return mesure(n, runs, argc > 3 ? argv[3] : "");
  });
}
