// Stokes with the mini element through SolveurLineaire::Resoudre on the unit
// cube cut into N^3 cubes of six tetrahedra, viscosity 1:
//   u = (d phi / dy, -d phi / dx, 0), phi = sin^2(pi x) sin^2(pi y) sin(pi z),
//   p = cos(pi x) cos(pi y) cos(pi z),  f = -lap u + grad p (a P1 field),
// u = 0 on the boundary and the pressure pinned to p at the origin. The
// master writes the text mesh file, every process reads it and keeps a slab
// of consecutive elements. Each solver set-up solves from a zero start to a
// residual drop of 1e-8 (of the true residual for GMRES preconditioned on
// the right, of the preconditioned one on the left), several times: medians
// of the assembly and solve times, iterations, the L2 errors of u and of p
// (mean removed), the time from the mesh read to the solution, and the peak
// memory. One line per figure (master only): name, value, unit. Memory is
// the peak resident size, with what a process holds before any work (its
// libraries) given apart.
//
//   mpirun -np P bench_stokes [N [runs [mesh file [set-ups]]]]
//       N = 20 and 3 runs by default; the file is made when absent ("" for a
//       temporary one); set-ups: names separated by commas (by default
//       "schur_gamg"; "tous" for every one of the table below;
//       "schur_gamg_points" is the same assembled point by point).
// The block and point assemblies alone are timed `runs` times, alternated,
// and compared (A x for one x). Per set-up, the assemblies of a 10-step time
// loop on the unchanged mesh: a new system at every step, then the system
// kept and reassembled into its pattern.
//   mpirun -np P bench_stokes --verification
//       errors at N = 8, 16, 32: the velocity's must fall about 4x per halving
//       of h (exit status 1 otherwise).
// PETSc options on the command line come after the set-up's own, so they
// can change any of them.
#include "OutilsBench.h"

#include "champs/parallele/Champ_Par.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "conditions/CLDirichlet.h"
#include "conditions/ChampCL_Par.h"
#include "maillage/Simplex.h"
#include "resolution/ContextePetsc.h"
#include "resolution/SLNuvPetscDefault.h"
#include "solveurs/StokesMini.h"
#include "utilitaires/Drapeaux.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace bench;

namespace {

// The exact velocity (3 values) and pressure at x.
void exacte(const double* x, double* u, double& p)
{
  const double sx = std::sin(pi * x[0]), sy = std::sin(pi * x[1]), sz = std::sin(pi * x[2]);
  const double cx = std::cos(pi * x[0]), cy = std::cos(pi * x[1]), cz = std::cos(pi * x[2]);
  u[0] = pi * sx * sx * (2.0 * sy * cy) * sz;
  u[1] = -pi * (2.0 * sx * cx) * sy * sy * sz;
  u[2] = 0.0;
  p = cx * cy * cz;
}

// f = -lap u + grad p at x.
void force(const double* x, double* f)
{
  const double sx = std::sin(pi * x[0]), sy = std::sin(pi * x[1]), sz = std::sin(pi * x[2]);
  const double cx = std::cos(pi * x[0]), cy = std::cos(pi * x[1]), cz = std::cos(pi * x[2]);
  const double pi3 = pi * pi * pi;
  // lap of sin^2(pi x) sin(2 pi y) sin(pi z) is pi^2 (2 - 9 sin^2(pi x)) times
  // sin(2 pi y) sin(pi z), and the same with x and y exchanged.
  f[0] = -pi3 * (2.0 * sy * cy) * sz * (2.0 - 9.0 * sx * sx) - pi * sx * cy * cz;
  f[1] = pi3 * (2.0 * sx * cx) * sz * (2.0 - 9.0 * sy * sy) - pi * cx * sy * cz;
  f[2] = -pi * cx * cy * sz;
}

bool aLOrigine(const double* x) { return std::fabs(x[0]) + std::fabs(x[1]) + std::fabs(x[2]) < 1e-12; }

// The distributed problem: viscosity, force, Dirichlet conditions and the
// unknowns.
struct Probleme
{
  std::unique_ptr<Partitionnement> partitionnement;
  std::unique_ptr<Champ_Par> viscosite, force, u, p;
  std::unique_ptr<ChampCL_Par> conditions;
  long long nbTetraedres = 0;
  MaillageT& maillage() const { return *partitionnement->donneMaillage(); }

  std::unique_ptr<Champ_Par> champ(const char* type, const char* nom) const
  {
    std::unique_ptr<Champ_Par> c(creeChamp_ParVide(partitionnement.get(), type, nom, 0, 0));
    zero(*c);
    return c;
  }

  static void zero(Champ_Par& c)
  {
    for (int k = c.getIndiceDebut(); k < c.getIndiceFin(); ++k)
      for (int m = 0; m < c.getNbComposantes(); ++m) *c.getAdresseValeur(k, m) = 0.0;
  }
};

std::unique_ptr<Probleme> distribue(const std::string& chemin, TempsDistribution& t)
{
  auto r = std::make_unique<Probleme>();
  r->partitionnement = bench::distribue(chemin, t, r->nbTetraedres);
  MaillageT& m = r->maillage();
  r->viscosite = r->champ("P1_Scalaire_Par", "Viscosite");
  r->force = r->champ("P1_Vecteur_Par", "Force");
  r->u = r->champ("P1_Vecteur_Par", "Vitesse");
  r->p = r->champ("P1_Scalaire_Par", "Pression");
  for (int k = r->force->getIndiceDebut(); k < r->force->getIndiceFin(); ++k) {
    *r->viscosite->getAdresseValeur(k, 0) = 1.0;
    double f[3];
    force(m.donneCoordonneesNoeud(k), f);
    for (int j = 0; j < 3; ++j) *r->force->getAdresseValeur(k, j) = f[j];
  }
  // No slip on every face; the pressure level is fixed at the origin.
  r->conditions = std::make_unique<ChampCL_Par>(r->partitionnement.get(), 0);
  for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
    const double* x = m.donneCoordonneesNoeud(k);
    if (!surBord(x)) continue;
    double u[3], p;
    exacte(x, u, p);
    const int drapeaux[4] = {1, 1, 1, aLOrigine(x) ? 1 : 0};
    const double valeurs[4] = {0.0, 0.0, 0.0, p};
    ConditionLimite** place = r->conditions->adresseCL(k);
    delete *place;
    *place = new CLDirichlet(4, drapeaux, valeurs, nullptr, false);
  }
  return r;
}

struct Erreurs
{
  double vitesse = 0.0, pression = 0.0;
};

// L2 errors over the cube by the degree-5 rule on every element; the
// pressure's with the mean of p_h taken away (the exact mean is 0).
Erreurs erreursL2(Probleme& r)
{
  MaillageT& m = r.maillage();
  r.u->miseAJourRecouvrement();
  r.p->miseAJourRecouvrement();
  std::unique_ptr<Simplex> element(m.creeSimplex());
  std::unique_ptr<SimplexChampDefaut> vu(r.u->creeSimplexChampVide()), vp(r.p->creeSimplexChampVide());
  const RegleTetra5 regle;
  // Pass 0: the mean of p_h; pass 1: the errors.
  double moyenne = 0.0, sommes[3] = {0.0, 0.0, 0.0};
  for (int passe = 0; passe < 2; ++passe) {
    for (int e = 0; e < m.nbElementsLocaux(); ++e) {
      m.remplitSimplex(e, element.get());
      r.p->extraitSimplexChamp(e, vp.get());
      const double* x[4];
      double ph[4];
      for (int i = 0; i < 4; ++i) {
        x[i] = element->donneNoeud(i);
        ph[i] = vp->getValeursNoeud(i)[0];
      }
      const double volume = volumeTetra(x);
      if (passe == 0) {
        sommes[0] += volume * 0.25 * (ph[0] + ph[1] + ph[2] + ph[3]);
        sommes[1] += volume;
        continue;
      }
      r.u->extraitSimplexChamp(e, vu.get());
      double eu = 0.0, ep = 0.0;
      for (int q = 0; q < 14; ++q) {
        const double* l = regle.lambda[q];
        double point[3], u[3], p;
        for (int k = 0; k < 3; ++k) point[k] = l[0] * x[0][k] + l[1] * x[1][k] + l[2] * x[2][k] + l[3] * x[3][k];
        exacte(point, u, p);
        for (int k = 0; k < 3; ++k) {
          double uh = 0.0;
          for (int i = 0; i < 4; ++i) uh += l[i] * vu->getValeursNoeud(i)[k];
          eu += regle.poids[q] * (uh - u[k]) * (uh - u[k]);
        }
        const double d = l[0] * ph[0] + l[1] * ph[1] + l[2] * ph[2] + l[3] * ph[3] - moyenne - p;
        ep += regle.poids[q] * d * d;
      }
      sommes[0] += volume * eu;
      sommes[1] += volume * ep;
    }
    MPI_Allreduce(MPI_IN_PLACE, sommes, 2, MPI_DOUBLE, MPI_SUM, essai::communicateur());
    if (passe == 0) {
      moyenne = sommes[0] / sommes[1];
      sommes[0] = sommes[1] = 0.0;
    }
  }
  return {std::sqrt(sommes[0]), std::sqrt(sommes[1])};
}

// A solver set-up: the local solver's method and preconditioner codes, and
// PETSc options (set before the run, taken away after it).
struct Methode
{
  const char* nom;
  int methode;
  int preconditionneur; // -1: the options choose
  std::vector<std::pair<const char*, const char*>> options;
  // Point insertion into a point matrix ("AssemblageBloc= 0") instead of
  // block insertion into a block matrix that the field split converts.
  bool parPoints = false;
  // Options given on more than one process only.
  std::vector<std::pair<const char*, const char*>> optionsParalleles = {};
};

// The interlaced block of four (u, v, w, p) split into velocity and
// pressure; the Schur complement is preconditioned by the diagonal of
// A11 - A10 diag(A00)^-1 A01, which scales like the pressure mass matrix.
// On the right, so that GMRES measures the true residual and keeps half the
// vectors flexible GMRES would; the stopping test is told so (the system
// asks for the preconditioned norm, which GMRES cannot give on the right).
const std::vector<std::pair<const char*, const char*>> schur = {
  {"-pc_type", "fieldsplit"},
  {"-pc_fieldsplit_block_size", "4"},
  {"-pc_fieldsplit_0_fields", "0,1,2"},
  {"-pc_fieldsplit_1_fields", "3"},
  {"-pc_fieldsplit_type", "schur"},
  {"-pc_fieldsplit_schur_precondition", "selfp"},
  {"-pc_fieldsplit_schur_fact_type", "upper"},
  {"-ksp_pc_side", "right"},
  {"-ksp_norm_type", "unpreconditioned"},
  {"-fieldsplit_0_ksp_type", "preonly"},
  {"-fieldsplit_1_ksp_type", "preonly"},
  {"-fieldsplit_1_pc_type", "jacobi"},
};

std::vector<std::pair<const char*, const char*>> avec(std::vector<std::pair<const char*, const char*>> base,
                                                      std::vector<std::pair<const char*, const char*>> ajouts)
{
  base.insert(base.end(), ajouts.begin(), ajouts.end());
  return base;
}

// In parallel, the multigrid's coarse matrices P^T A P are formed in one
// pass: the default product keeps, beside every coarse matrix, the rows of P
// and of A P gathered from the other processes for a later product of the
// same pattern (about 190 MB over 8 processes on 1.57M tetrahedra), and no
// set-up here forms one. The iterations and errors stay the same. One process
// has no such algorithm, hence parallel runs only.
const std::vector<std::pair<const char*, const char*>> galerkinEnUnePasse = {{"-matptap_via", "allatonce"}};

// One algebraic multigrid cycle on the mean of the velocity's three
// component blocks, applied to each component (the system's "composantes"
// preconditioner). The viscous term couples the components, but each
// component's block is a scalar operator of a third of the rows and a ninth
// of the entries, and the three are alike: one set-up on their mean costs a
// fraction of one on the coupled block, and the outer GMRES needs fewer
// iterations (25 against 39 on 1.57M tetrahedra). On the command line,
// `-fieldsplit_0_pc_type gamg` gives the multigrid on the coupled block
// back; `-fieldsplit_0_pc_type fieldsplit -fieldsplit_0_pc_fieldsplit_type
// additive -fieldsplit_0_fieldsplit_pc_type gamg` sets one up on each
// component block.
const std::vector<std::pair<const char*, const char*>> gamgParComposante = {
  {"-fieldsplit_0_pc_type", "composantes"},
  {"-fieldsplit_0_composantes_pc_type", "gamg"},
};

const std::vector<Methode>& methodes()
{
  static const std::vector<Methode> table = {
    // GMRES preconditioned on the right by the block upper-triangular
    // factorisation, with one algebraic multigrid cycle on each velocity
    // component, all set up on the components' mean.
    {"schur_gamg", 4, -1, avec(schur, gamgParComposante), false, galerkinEnUnePasse},
    // The same assembled point by point into a point matrix: the yardstick
    // of the block assembly above.
    {"schur_gamg_points", 4, -1, avec(schur, gamgParComposante), true, galerkinEnUnePasse},
    // The same with hypre's BoomerAMG on the velocity.
    {"schur_hypre", 4, -1, avec(schur, {{"-fieldsplit_0_pc_type", "hypre"}, {"-fieldsplit_0_pc_hypre_type", "boomeramg"}})},
    // GMRES with (block Jacobi) LU: exact on one process, for small meshes.
    {"gmres_lu", 4, 9, {}},
  };
  return table;
}

struct Resultats
{
  std::vector<double> appel, appelCpu, assemblage, resolution, iterations;
  Erreurs erreurs;
};

// Options of the set-up into PETSc's database, those of the command line
// given again after them so that they win.
void installeOptions(const Methode& methode, const std::vector<std::pair<std::string, std::string>>& ligneCommande)
{
  for (const auto& o : methode.options) PetscOptionsSetValue(nullptr, o.first, o.second);
  if (nbProcessus() > 1)
    for (const auto& o : methode.optionsParalleles) PetscOptionsSetValue(nullptr, o.first, o.second);
  for (const auto& o : ligneCommande)
    PetscOptionsSetValue(nullptr, o.first.c_str(), o.second.empty() ? nullptr : o.second.c_str());
}

void retireOptions(const Methode& methode)
{
  for (const auto& o : methode.options) PetscOptionsClearValue(nullptr, o.first);
  for (const auto& o : methode.optionsParalleles) PetscOptionsClearValue(nullptr, o.first);
}

Resultats resous(Probleme& r, const Methode& methode, int runs,
                 const std::vector<std::pair<std::string, std::string>>& ligneCommande, bool boucle = false)
{
  installeOptions(methode, ligneCommande);
  StokesMini local(3, 4, 2);
  local.setResolution(methode.methode, methode.preconditionneur);
  SolveurSilencieux solveur;
  if (methode.parPoints) solveur.assembleParPoints();
  solveur.setMaillageT(&r.maillage());
  solveur.setChampCL(r.conditions.get());
  solveur.setSolveurLocal(&local);
  Champ_Par* parametres[] = {r.viscosite.get(), r.force.get()};
  solveur.setChampsParametres(2, parametres);
  Champ_Par* solutions[] = {r.u.get(), r.p.get()};

  // A residual drop of 1e-8 from the zero start, in the norm the method
  // measures, through PETSc's relative tolerance (-ksp_rtol wins): no
  // assembly for the initial residual; the absolute tolerance stays 0. The
  // system keeps its preconditioner only when asked for the preconditioned
  // norm; the set-up's options then choose the norm the method measures.
  const int preconditionne = 1;
  solveur.setToleranceRelative(1e-8);
  // Every run sets up a new system, as the figures always measured.
  solveur.setReutilisationSysteme(false);
  Resultats res;
  for (int i = 0; i < runs; ++i) {
    Probleme::zero(*r.u);
    Probleme::zero(*r.p);
    double temps[2] = {0.0, 0.0};
    // The whole call also sets up (numbering, preallocation) and releases
    // the system.
    const double processeur = tempsProcesseur();
    const double appel =
      chronometre([&] { solveur.Resoudre(temps, 2, solutions, 0.0, 0, preconditionne); });
    res.appel.push_back(appel);
    res.appelCpu.push_back(reduit(tempsProcesseur() - processeur, MPI_MAX));
    res.assemblage.push_back(temps[0]);
    res.resolution.push_back(temps[1]);
    res.iterations.push_back(solveur.getNombreIterations());
    const int code = solveur.getCodeDeConvergence();
    if (code <= 0) arrete(std::string(methode.nom) + " ne converge pas (code " + std::to_string(code) + ")");
  }
  res.erreurs = erreursL2(r);
  if (boucle) {
    lignesPicMemoire(std::string(methode.nom) + "_memoire_pic_apres_resolution");
    mesureBoucle(solveur, std::string(methode.nom) + "_", static_cast<double>(r.nbTetraedres) / nbProcessus());
    lignesPicMemoire(std::string(methode.nom) + "_memoire_pic_apres_boucle");
  }
  retireOptions(methode);
  return res;
}

// The time of one assembly between barriers, and the processor time of the
// main thread (MPI's progress thread left out), the largest over processes.
struct TempsAssemblage
{
  double mur = 0.0, processeur = 0.0;
};

// A x of the assembled matrix, for x_i = sin(i + 1) in PETSc numbering,
// assembled by points or by blocks; this process's rows.
std::vector<double> produitMatrice(Probleme& r, bool parPoints, TempsAssemblage& temps)
{
  StokesMini local(3, 4, 2);
  SolveurSilencieux solveur;
  if (parPoints) solveur.assembleParPoints();
  solveur.setMaillageT(&r.maillage());
  solveur.setChampCL(r.conditions.get());
  solveur.setSolveurLocal(&local);
  Champ_Par* parametres[] = {r.viscosite.get(), r.force.get()};
  solveur.setChampsParametres(2, parametres);
  solveur.initialiseSystemeLineaire();
  MPI_Barrier(essai::communicateur());
  const double processeur = tempsProcesseur();
  temps.mur = chronometre([&] { solveur.assembleSysteme(); });
  temps.processeur = reduit(tempsProcesseur() - processeur, MPI_MAX);
  auto* systeme = dynamic_cast<NuvSystemeLineaire::SLNuvPetscDefault*>(solveur.donneSystemeLineaire());
  if (!systeme) arrete("le systeme de Stokes n'est pas un systeme PETSc");
  const NuvSystemeLineaire::ContextePetsc& c = *systeme->donneContextePetsc();
  Vec x = nullptr, y = nullptr;
  VecDuplicate(c.b, &x);
  VecDuplicate(c.b, &y);
  PetscInt debut = 0, fin = 0;
  VecGetOwnershipRange(x, &debut, &fin);
  for (PetscInt i = debut; i < fin; ++i) VecSetValue(x, i, std::sin(static_cast<double>(i + 1)), INSERT_VALUES);
  VecAssemblyBegin(x);
  VecAssemblyEnd(x);
  MatMult(c.A, x, y);
  const PetscScalar* v;
  VecGetArrayRead(y, &v);
  std::vector<double> produit(v, v + (fin - debut));
  VecRestoreArrayRead(y, &v);
  VecDestroy(&x);
  VecDestroy(&y);
  solveur.libereSystemeLineaire();
  return produit;
}

// The block and the point assemblies of the same matrix, alternated `runs`
// times so that both meet the same load: their medians, and the largest gap
// between the products of the two matrices relative to the largest entry of
// the point one (the two roads must give the same matrix).
void compareBlocsPoints(Probleme& r, int runs)
{
  std::vector<double> blocsMur, pointsMur, blocsProcesseur, pointsProcesseur;
  double e[2] = {0.0, 0.0};
  for (int i = 0; i < runs; ++i) {
    TempsAssemblage tb, tp;
    const std::vector<double> blocs = produitMatrice(r, false, tb), points = produitMatrice(r, true, tp);
    blocsMur.push_back(tb.mur);
    blocsProcesseur.push_back(tb.processeur);
    pointsMur.push_back(tp.mur);
    pointsProcesseur.push_back(tp.processeur);
    for (std::size_t k = 0; k < points.size(); ++k) {
      e[0] = std::max(e[0], std::fabs(points[k] - blocs[k]));
      e[1] = std::max(e[1], std::fabs(points[k]));
    }
  }
  MPI_Allreduce(MPI_IN_PLACE, e, 2, MPI_DOUBLE, MPI_MAX, essai::communicateur());
  ligne("ecart_relatif_Ax_blocs_points", e[1] > 0.0 ? e[0] / e[1] : e[0], "");
  const double bm = mediane(blocsMur), pm = mediane(pointsMur);
  const double bp = mediane(blocsProcesseur), pp = mediane(pointsProcesseur);
  ligne("assemblage_blocs", bm, "s");
  ligne("assemblage_points", pm, "s");
  ligne("assemblage_blocs_cpu", bp, "s");
  ligne("assemblage_points_cpu", pp, "s");
  ligne("rapport_assemblage_points_sur_blocs", pm / bm, "");
  ligne("rapport_assemblage_points_sur_blocs_cpu", pp / bp, "");
}

const Methode* trouveMethode(const std::string& nom)
{
  for (const Methode& m : methodes())
    if (nom == m.nom) return &m;
  arrete("reglage de solveur inconnu : " + nom);
}

std::vector<const Methode*> choisitMethodes(const std::string& liste)
{
  std::vector<const Methode*> choix;
  if (liste == "tous") {
    for (const Methode& m : methodes()) choix.push_back(&m);
    return choix;
  }
  std::stringstream flux(liste);
  std::string nom;
  while (std::getline(flux, nom, ','))
    if (!nom.empty()) choix.push_back(trouveMethode(nom));
  if (choix.empty()) arrete("aucun reglage de solveur");
  return choix;
}

int verification(const std::vector<std::pair<std::string, std::string>>& ligneCommande)
{
  const int tailles[] = {8, 16, 32};
  double precedente = 0.0;
  bool bon = true;
  for (int n : tailles) {
    std::string dossier;
    double ecriture = 0.0;
    const std::string chemin = fichierMaillage(n, "", "bench_stokes", dossier, ecriture);
    TempsDistribution t;
    auto r = distribue(chemin, t);
    const Resultats res = resous(*r, *trouveMethode("schur_gamg"), 1, ligneCommande);
    const std::string suffixe = "_N" + std::to_string(n);
    ligne(("erreur_L2_vitesse" + suffixe).c_str(), res.erreurs.vitesse, "");
    ligne(("erreur_L2_pression" + suffixe).c_str(), res.erreurs.pression, "");
    if (precedente > 0.0) {
      const double rapport = precedente / res.erreurs.vitesse;
      ligne(("rapport_erreur_vitesse_N" + std::to_string(n / 2) + suffixe).c_str(), rapport, "");
      // Second order in h for the velocity, approached from below.
      bon = bon && rapport > 3.0 && rapport < 4.5;
    }
    precedente = res.erreurs.vitesse;
    if (rang() == 0 && !dossier.empty()) std::filesystem::remove_all(dossier);
  }
  if (rang() == 0) std::printf("verification %s\n", bon ? "reussie" : "ECHEC");
  return bon ? 0 : 1;
}

int mesure(int n, int runs, const std::string& donne, const std::vector<const Methode*>& choix,
           const std::vector<std::pair<std::string, std::string>>& ligneCommande)
{
  const double debut = MPI_Wtime();
  // What a process holds before any work: mostly the pages of the shared
  // libraries it maps, counted again in every process's resident size.
  const double base = picMemoireMo();
  std::string dossier;
  double ecriture = 0.0;
  const std::string chemin = fichierMaillage(n, donne, "bench_stokes", dossier, ecriture);
  TempsDistribution t;
  auto r = distribue(chemin, t);

  ligne("processus", nbProcessus(), "");
  ligne("N", n, "");
  ligne("tetraedres", static_cast<double>(r->nbTetraedres), "");
  ligne("noeuds", static_cast<double>(n + 1) * (n + 1) * (n + 1), "");
  ligne("essais", runs, "");
  if (ecriture > 0.0) ligne("ecriture_maillage", ecriture, "s");
  ligne("lecture_maillage", t.lecture, "s");
  ligne("distribution_tranches", t.tranches, "s");
  ligne("distribution_topologie", t.topologie, "s");
  ligne("memoire_base_max", reduit(base, MPI_MAX), "Mo");
  ligne("memoire_base_somme", reduit(base, MPI_SUM), "Mo");
  ligne("memoire_apres_distribution_max", reduit(picMemoireMo(), MPI_MAX), "Mo");
  compareBlocsPoints(*r, runs);
  lignesPicMemoire("memoire_pic_apres_comparaison");

  for (const Methode* m : choix) {
    const Resultats res = resous(*r, *m, runs, ligneCommande, true);
    const std::string prefixe = std::string(m->nom) + "_";
    const double assemblage = mediane(res.assemblage), resolution = mediane(res.resolution);
    const double appel = mediane(res.appel);
    ligne((prefixe + "assemblage").c_str(), assemblage, "s");
    ligne((prefixe + "resolution").c_str(), resolution, "s");
    ligne((prefixe + "iterations").c_str(), mediane(res.iterations), "");
    ligne((prefixe + "mise_en_place_et_liberation").c_str(), appel - assemblage - resolution, "s");
    // The whole call (set-up, assembly, solve, release) in processor time of
    // the main thread, the slowest process: on a loaded machine, the figure
    // that compares.
    ligne((prefixe + "appel_cpu").c_str(), mediane(res.appelCpu), "s");
    // From the mesh read to the solution.
    ligne((prefixe + "bout_en_bout").c_str(), t.total() + appel, "s");
    ligne((prefixe + "erreur_L2_vitesse").c_str(), res.erreurs.vitesse, "");
    ligne((prefixe + "erreur_L2_pression").c_str(), res.erreurs.pression, "");
  }
  r.reset();
  termineMesure(debut, dossier);
  return 0;
}

} // namespace

int main(int argc, char** argv)
{
  // Positional arguments first, then PETSc options ("-name [value]").
  std::vector<std::string> positions;
  std::vector<std::pair<std::string, std::string>> options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.size() > 1 && a[0] == '-' && a != "--verification" && !std::isdigit(static_cast<unsigned char>(a[1]))) {
      std::string valeur;
      if (i + 1 < argc && (argv[i + 1][0] != '-' || std::isdigit(static_cast<unsigned char>(argv[i + 1][1]))))
        valeur = argv[++i];
      options.emplace_back(a, valeur);
    } else {
      positions.push_back(a);
    }
  }
  return executeBench([&] {
    if (!positions.empty() && positions[0] == "--verification") return verification(options);
    const int n = positions.size() > 0 ? std::atoi(positions[0].c_str()) : 20;
    const int runs = positions.size() > 1 ? std::atoi(positions[1].c_str()) : 3;
    const std::string fichier = positions.size() > 2 ? positions[2] : "";
    const std::string reglages = positions.size() > 3 ? positions[3] : "schur_gamg";
    if (!tailleEtEssaisValides(n, runs)) return 1;
    return mesure(n, runs, fichier, choisitMethodes(reglages), options);
  });
}
