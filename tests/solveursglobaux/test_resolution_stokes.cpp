// Stokes solves with the mini element through SolveurLineaire::Resoudre at
// every process count, the conditions given node by node in the condition
// field: a divergence-free linear velocity with a constant or linear
// pressure (force grad p) is reproduced at every node, on triangles and
// tetrahedra; an open side whose face term carries the pressure fixes the
// pressure level without a pinned node.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "commun/ContexteEssai.h"
#include "conditions/CLDirichlet.h"
#include "conditions/ChampCL_Par.h"
#include "enregistrement/Enregistrement.h"
#include "maillage/GenerateurBoite.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "solveurs/StokesMini.h"
#include "solveursglobaux/SolveurLineaire.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace KvPartitionnement;
using namespace essai;

namespace {

void enregistre()
{
  modeVerbeux = false;
  enregistreExemplaires();
}

int nbProcessus()
{
  int p = 1;
  MPI_Comm_size(communicateur(), &p);
  return p;
}

// Divergence-free: (x + 2y, 3x - y) and (x + 2y - z, 3x - y + 2z, x - y).
double vitesse(const double* x, int d, int k)
{
  if (d == 2) return k == 0 ? x[0] + 2.0 * x[1] : 3.0 * x[0] - x[1];
  if (k == 0) return x[0] + 2.0 * x[1] - x[2];
  if (k == 1) return 3.0 * x[0] - x[1] + 2.0 * x[2];
  return x[0] - x[1];
}

struct Cas
{
  const char* nom;
  int d, n;
  std::array<double, 3> gradP;  // p = 0.4 + gradP . x, force = gradP
  bool vitesseNulle;            // u = 0, walls, the side x = 1 open
};

const double pression0 = 0.4;
const double viscosite = 2.5;

double pression(const Cas& c, const double* x)
{
  double p = pression0;
  for (int k = 0; k < c.d; ++k) p += c.gradP[k] * x[k];
  return p;
}

struct Probleme
{
  Cas cas;
  std::unique_ptr<Partitionnement> partitionnement;
  std::unique_ptr<Champ_Par> mu, force;
  std::unique_ptr<ChampCL_Par> conditions;
  MaillageT& maillage() const { return *partitionnement->donneMaillage(); }
  const double* x(int k) const { return maillage().donneCoordonneesNoeud(k); }

  std::unique_ptr<Champ_Par> champ(const char* type, const char* nom) const
  {
    std::unique_ptr<Champ_Par> c(creeChamp_ParVide(partitionnement.get(), type, nom, 0, 0));
    for (int k = c->getIndiceDebut(); k < c->getIndiceFin(); ++k)
      for (int m = 0; m < c->getNbComposantes(); ++m) *c->getAdresseValeur(k, m) = 0.0;
    return c;
  }
};

bool proche(double a, double b) { return std::fabs(a - b) < 1e-12; }

// The unit square or cube in contiguous slices per process, conditions on
// the own nodes (the solver copies them to the ghosts).
std::unique_ptr<Probleme> monte(const Cas& c)
{
  auto r = std::make_unique<Probleme>();
  r->cas = c;
  const int d = c.d;
  MaillageGenere g =
      d == 2 ? generateur::rectangleTriangles(c.n, c.n, false) : generateur::boiteTetraedres(c.n, c.n, c.n, false);
  for (double& v : g.coordonnees) v /= c.n;
  PartieEssai p = partieDe(g, tranches(g.nbLignes(), nbProcessus()), rangEssai());
  MaillageT* m = p.maillage.release();
  construitTopologieComplete(*m);
  m->calculeVoisinagePar(1);
  m->echangeCoordonneesExternes();
  for (int k = 1; k <= m->donneNbNoeuds(); ++k) m->donneOrigineNoeuds()[k] = Paire(p.noeudsGlobaux[k], rangEssai());
  for (int e = 0; e < m->nbElementsLocaux(); ++e)
    m->donneOrigineElements()[e] = Paire(p.elementsGlobaux[e], rangEssai());
  r->partitionnement = std::make_unique<Partitionnement>(m->duplique(), m, 0);
  r->partitionnement->setNumerotationConcatenee(1);
  EXPECT_EQ(r->partitionnement->metAJourTables(), 0);

  r->mu = r->champ("P1_Scalaire_Par", "Viscosite");
  r->force = r->champ("P1_Vecteur_Par", "Force");
  for (int k = r->mu->getIndiceDebut(); k < r->mu->getIndiceFin(); ++k) {
    *r->mu->getAdresseValeur(k, 0) = viscosite;
    for (int j = 0; j < d; ++j) *r->force->getAdresseValeur(k, j) = c.gradP[j];
  }

  r->conditions = std::make_unique<ChampCL_Par>(r->partitionnement.get(), 0);
  for (int k = 1; k <= m->donneNbNoeuds(); ++k) {
    const double* x = r->x(k);
    bool bord = false, origine = true, sortie = proche(x[0], 1.0);
    for (int j = 0; j < d; ++j) {
      bord = bord || proche(x[j], 0.0) || proche(x[j], 1.0);
      origine = origine && proche(x[j], 0.0);
    }
    int drapeaux[4] = {0, 0, 0, 0};
    double valeurs[4] = {0, 0, 0, 0};
    if (c.vitesseNulle) {
      // Walls everywhere but x = 1. A boundary entry lists its face's
      // nodes so that the normal of its last face points into the domain:
      // the face term is the traction -p n of the given pressure p.
      const bool mur = bord && !(sortie && [&] {
        for (int j = 1; j < d; ++j)
          if (proche(x[j], 0.0) || proche(x[j], 1.0)) return false;
        return true;
      }());
      if (!bord) continue;
      for (int j = 0; j < d; ++j) drapeaux[j] = mur ? 1 : 0;
      if (sortie) {
        drapeaux[d] = 2;
        valeurs[d] = pression(c, x);
      }
    } else {
      if (!bord) continue;
      for (int j = 0; j < d; ++j) {
        drapeaux[j] = 1;
        valeurs[j] = vitesse(x, d, j);
      }
      // One pinned pressure: the level is otherwise free.
      if (origine) {
        drapeaux[d] = 1;
        valeurs[d] = pression(c, x);
      }
    }
    ConditionLimite** place = r->conditions->adresseCL(k);
    delete *place;
    *place = new CLDirichlet(d + 1, drapeaux, valeurs, nullptr, false);
  }
  return r;
}

// Largest |field - exact| over every process's own nodes.
template <class Exacte>
double ecart(const Probleme& p, const Champ_Par& u, int composante, Exacte exacte)
{
  double e = 0.0;
  for (int k = u.getIndiceDebut(); k < u.getIndiceFin(); ++k)
    e = std::max(e, std::fabs(*u.getAdresseValeur(k, composante) - exacte(p.x(k))));
  MPI_Allreduce(MPI_IN_PLACE, &e, 1, MPI_DOUBLE, MPI_MAX, communicateur());
  return e;
}

class ResolutionStokes : public ::testing::TestWithParam<Cas> {
protected:
  void SetUp() override { enregistre(); }
};

TEST_P(ResolutionStokes, ReproduitLaSolutionExacte)
{
  const Cas& c = GetParam();
  auto p = monte(c);
  const int d = c.d;
  const bool avecForce = c.gradP[0] != 0.0 || c.gradP[1] != 0.0 || c.gradP[2] != 0.0;
  StokesMini local(d, d + 1, avecForce ? 2 : 1);
  // GMRES with (block Jacobi) LU: the system is symmetric but indefinite.
  // The preconditioned residual is measured, so the preconditioner stays.
  local.setResolution(4, 9);
  SolveurLineaire solveur;
  solveur.setMaillageT(&p->maillage());
  solveur.setChampCL(p->conditions.get());
  solveur.setSolveurLocal(&local);
  std::vector<Champ_Par*> parametres = {p->mu.get(), p->force.get()};
  solveur.setChampsParametres(avecForce ? 2 : 1, parametres.data());

  // Then PETSc's field split chosen by options over the codes: it takes no
  // block matrix, so the system hands it a point copy of the one assembled.
  const std::string vitesses = d == 2 ? "0,1" : "0,1,2";
  const std::string taille = std::to_string(d + 1), pressionSeule = std::to_string(d);
  const std::vector<std::pair<const char*, const char*>> champs = {
    {"-pc_type", "fieldsplit"}, {"-pc_fieldsplit_block_size", taille.c_str()},
    {"-pc_fieldsplit_0_fields", vitesses.c_str()}, {"-pc_fieldsplit_1_fields", pressionSeule.c_str()},
    {"-pc_fieldsplit_type", "schur"}, {"-pc_fieldsplit_schur_precondition", "selfp"},
    {"-fieldsplit_0_pc_type", "gamg"}, {"-fieldsplit_1_pc_type", "jacobi"},
    // On the right: the solve then stops on the true residual. The Schur
    // block's default solver is a Krylov method, so the preconditioner
    // changes from one outer iteration to the next: plain GMRES assumes it
    // fixed and, on the smallest meshes split four ways, diverged now and
    // then; the flexible variant allows it.
    {"-ksp_pc_side", "right"}, {"-ksp_type", "fgmres"}};
  // The upper factorisation with the split's default Schur solver, which
  // multiplies the pressure rows' pieces (they are copied; with a preonly
  // Schur solver they would be products, see test_vue_points). The velocity
  // piece split again by component, one multigrid on each, or one multigrid
  // on the mean of the component blocks applied to each: both cut the piece
  // by its block size, which the piece must carry (d) on every process
  // count.
  const std::vector<std::pair<const char*, const char*>> parComposante = {
    {"-fieldsplit_0_pc_type", "fieldsplit"},
    {"-fieldsplit_0_pc_fieldsplit_type", "additive"},
    {"-fieldsplit_0_fieldsplit_pc_type", "gamg"}};
  const std::vector<std::pair<const char*, const char*>> moyenneDesComposantes = {
    {"-fieldsplit_0_pc_type", "composantes"}};
  const std::vector<std::pair<const char*, const char*>> aucune;
  const struct {
    const char* nom;
    bool parChamps;
    const char* factorisation;
    const std::vector<std::pair<const char*, const char*>>& vitesse;
  } reglages[] = {{"codes", false, "", aucune},
                  {"schur", true, "", aucune},
                  {"schur_upper", true, "upper", aucune},
                  {"schur_upper_vitesse_par_composante", true, "upper", parComposante},
                  {"schur_upper_vitesse_moyenne_des_composantes", true, "upper", moyenneDesComposantes}};
  for (const auto& r : reglages) {
    const bool parChamps = r.parChamps;
    SCOPED_TRACE(r.nom);
    if (parChamps) {
      for (const auto& o : champs) PetscOptionsSetValue(nullptr, o.first, o.second);
      if (*r.factorisation) PetscOptionsSetValue(nullptr, "-pc_fieldsplit_schur_fact_type", r.factorisation);
      for (const auto& o : r.vitesse) PetscOptionsSetValue(nullptr, o.first, o.second);
    }
    auto u = p->champ("P1_Vecteur_Par", "Vitesse");
    auto pr = p->champ("P1_Scalaire_Par", "Pression");
    ASSERT_EQ(u->getNbComposantes(), d);
    Champ_Par* solutions[] = {u.get(), pr.get()};
    double temps[2] = {-1.0, -1.0};
    EXPECT_EQ(solveur.Resoudre(temps, 2, solutions, 1e-13, 1, 1), 0);
    if (parChamps) {
      for (const auto& o : champs) PetscOptionsClearValue(nullptr, o.first);
      PetscOptionsClearValue(nullptr, "-pc_fieldsplit_schur_fact_type");
      for (const auto& o : r.vitesse) PetscOptionsClearValue(nullptr, o.first);
    }
    EXPECT_GT(solveur.getCodeDeConvergence(), 0) << c.nom;

    // The iterative solve stops on its true residual, which the pressure's
    // conditioning amplifies; a wrong operator would miss by far more.
    const double seuil = parChamps ? 1e-4 : 1e-8;
    for (int k = 0; k < d; ++k)
      EXPECT_LT(ecart(*p, *u, k, [&](const double* x) { return c.vitesseNulle ? 0.0 : vitesse(x, d, k); }), seuil)
          << c.nom << " composante " << k;
    EXPECT_LT(ecart(*p, *pr, 0, [&](const double* x) { return pression(c, x); }), seuil) << c.nom;
  }
}

INSTANTIATE_TEST_SUITE_P(Cas, ResolutionStokes,
                         ::testing::Values(Cas{"triangles", 2, 6, {0, 0, 0}, false},
                                           Cas{"triangles_pression_lineaire", 2, 6, {1.5, -2.0, 0}, false},
                                           Cas{"triangles_sortie_libre", 2, 5, {0, 0, 0}, true},
                                           Cas{"tetraedres", 3, 3, {0, 0, 0}, false},
                                           Cas{"tetraedres_pression_lineaire", 3, 3, {1.5, -2.0, 0.75}, false},
                                           Cas{"tetraedres_sortie_libre", 3, 3, {0, 0, 0}, true}),
                         [](const ::testing::TestParamInfo<Cas>& i) { return std::string(i.param.nom); });

} // namespace
