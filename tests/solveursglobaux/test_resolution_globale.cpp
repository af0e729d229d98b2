// Complete finite-element solves through SolveurLineaire::Resoudre at every
// process count: a P1 Poisson problem and a non-symmetric convection variant
// whose exact solution is linear (so P1 reproduces it at every node), on
// triangles and tetrahedra cut into contiguous slices per process; the
// solution layout over several fields; the solve of an already assembled
// system and the evaluations.
#include <petscsys.h>

#include "ProblemeP1Essai.h"
#include "SolveurP1Essai.h"

#include "champs/parallele/Champ_Par.h"
#include "commun/ContexteEssai.h"
#include "commun/DossierTemporaire.h"
#include "conditions/CLDefault.h"
#include "conditions/CLDirichlet.h"
#include "donnees/ManagerDeFichier.h"
#include "conditions/ChampCL_Par.h"
#include "enregistrement/Enregistrement.h"
#include "maillage/GenerateurBoite.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "resolution/ContextePetsc.h"
#include "resolution/ReassemblageDirect.h"
#include "resolution/SLNuvPetscDefault.h"
#include "solveurs/ConvectionEST.h"
#include "solveurs/DiffusionP1.h"
#include "solveursglobaux/SolveurLineaire.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace KvPartitionnement;
using namespace essai;

namespace {

void enregistre()
{
  static bool fait = false;
  if (fait) return;
  fait = true;
  modeVerbeux = false;
  enregistreExemplaires();
}

struct CasSolve
{
  const char* nom;
  int d, n;
  std::array<double, 3> beta;
};

class ResolutionP1 : public ::testing::TestWithParam<CasSolve> {
protected:
  void SetUp() override { enregistre(); }
};

TEST_P(ResolutionP1, DonneLaSolutionExacteATousLesNoeuds)
{
  const CasSolve& cas = GetParam();
  auto p = monte(cas.d, cas.n);
  // f = beta . grad u for the linear exact solution.
  const double f = 2.0 * cas.beta[0] - 3.0 * cas.beta[1] + 0.5 * cas.beta[2];
  SolveurP1Essai local(cas.d, 1, cas.beta, f);
  Montage m(*p, local);
  auto u = p->champ("P1_Scalaire_Par", "U");
  Champ_Par* solutions[] = {u.get()};
  double temps[2] = {-1.0, -1.0};
  EXPECT_EQ(m.solveur.Resoudre(temps, 1, solutions, 1e-13, 1, 0), 0);

  EXPECT_LT(ecart(*p, *u), 1e-8);
  EXPECT_GT(m.solveur.getCodeDeConvergence(), 0);
  EXPECT_GT(m.solveur.getNombreIterations(), 0);
  EXPECT_GT(m.solveur.getNormeDuResiduInitial(), m.solveur.getNormeDuResidu());
  EXPECT_GT(m.solveur.getNormeSecondMembre(), 0.0);
  EXPECT_GE(temps[0], 0.0);
  EXPECT_GE(temps[1], 0.0);
  // No system stays behind; a second solve builds a fresh, zeroed one: its
  // right-hand side is the same, not twice the first.
  EXPECT_EQ(m.solveur.donneSystemeLineaire(), nullptr);
  const double normeB = m.solveur.getNormeSecondMembre();
  m.solveur.Resoudre(temps, 1, solutions, 1e-13, 1, 0);
  EXPECT_NEAR(m.solveur.getNormeSecondMembre(), normeB, 1e-12 * normeB);
  EXPECT_LT(ecart(*p, *u), 1e-8);
  EXPECT_EQ(m.solveur.donneSystemeLineaire(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cas, ResolutionP1,
                         ::testing::Values(CasSolve{"poisson_triangles", 2, 8, {0, 0, 0}},
                                           CasSolve{"convection_triangles", 2, 8, {3.0, -1.5, 0}},
                                           CasSolve{"poisson_tetraedres", 3, 4, {0, 0, 0}},
                                           CasSolve{"convection_tetraedres", 3, 4, {2.0, 1.0, -2.5}}),
                         [](const ::testing::TestParamInfo<CasSolve>& i) { return std::string(i.param.nom); });

TEST(ResolutionGlobale, LeMaitreSeulEcritLeRapport)
{
  enregistre();
  auto p = monte(2, 4);
  SolveurP1Essai local(2, 1, {1.0, 0, 0}, 2.0);
  Montage m(*p, local);
  auto u = p->champ("P1_Scalaire_Par", "U");
  Champ_Par* solutions[] = {u.get()};
  double temps[2];
  modeVerbeux = true;
  testing::internal::CaptureStdout();
  m.solveur.Resoudre(temps, 1, solutions, 1e-13, 1, 0);
  const std::string sortie = testing::internal::GetCapturedStdout();
  modeVerbeux = false;
  int rapports = 0;
  for (std::size_t i = sortie.find("Final Residual Norm"); i != std::string::npos;
       i = sortie.find("Final Residual Norm", i + 1))
    ++rapports;
  EXPECT_EQ(rapports, rangEssai() == 0 ? 1 : 0) << sortie;
  EXPECT_LT(ecart(*p, *u), 1e-8);
}

// Velocity (3 components) and pressure: every node imposed, component c at
// exact + c, so the solution shows where each value of the bs-4 array went.
TEST(ResolutionGlobale, VitessePressionParBlocsDeQuatre)
{
  enregistre();
  auto p = monte(3, 2, true);
  SolveurP1Essai local(3, 4, {0, 0, 0}, 0.0);
  Montage m(*p, local);
  auto vitesse = p->champ("P1_Vecteur_Par", "V");
  auto pression = p->champ("P1_Scalaire_Par", "P");
  ASSERT_EQ(vitesse->getNbComposantes(), 3);
  Champ_Par* solutions[] = {vitesse.get(), pression.get()};
  double temps[2];
  m.solveur.Resoudre(temps, 2, solutions, 1e-13, 1, 0);
  for (int c = 0; c < 3; ++c) EXPECT_LT(ecart(*p, *vitesse, c, c), 1e-9) << "composante " << c;
  EXPECT_LT(ecart(*p, *pression, 0, 3.0), 1e-9);
}

// The layout itself, over several field sets: entry bs * l + offset + m is
// component m of the field at entity first + l, and the way back restores it.
class SolveurDisposition : public SolveurLineaire {
public:
  using SolveurLineaire::copieDansChamps;
  using SolveurLineaire::valeursChamps;
};

TEST(ResolutionGlobale, DispositionDesChamps)
{
  enregistre();
  auto p = monte(3, 2);
  const std::vector<std::vector<const char*>> ensembles = {
      {"P1_Scalaire_Par"}, {"P1_Vecteur_Par", "P1_Scalaire_Par"}, {"P1_Scalaire_Par", "P1_Vecteur_Par", "P1_Scalaire_Par"}};
  for (const auto& types : ensembles) {
    std::vector<std::unique_ptr<Champ_Par>> champs;
    std::vector<Champ_Par*> pointeurs;
    for (const char* t : types) {
      champs.push_back(p->champ(t, "C"));
      pointeurs.push_back(champs.back().get());
    }
    auto valeur = [](int i, int k, int m) { return 1000.0 * i + 10.0 * k + m; };
    int bs = 0;
    for (std::size_t i = 0; i < champs.size(); ++i) {
      Champ_Par& c = *champs[i];
      for (int k = c.getIndiceDebut(); k < c.getIndiceFin(); ++k)
        for (int m = 0; m < c.getNbComposantes(); ++m) *c.getAdresseValeur(k, m) = valeur(int(i), k, m);
      bs += c.getNbComposantes();
    }
    SolveurDisposition s;
    const int n = champs[0]->getIndiceFin() - champs[0]->getIndiceDebut();
    std::unique_ptr<double[]> a = s.valeursChamps(int(pointeurs.size()), pointeurs.data());
    int decalage = 0;
    for (std::size_t i = 0; i < champs.size(); ++i) {
      const Champ_Par& c = *champs[i];
      for (int l = 0; l < n; ++l)
        for (int m = 0; m < c.getNbComposantes(); ++m)
          ASSERT_EQ(a[bs * l + decalage + m], valeur(int(i), c.getIndiceDebut() + l, m)) << types.size();
      decalage += c.getNbComposantes();
    }
    for (int k = 0; k < n * bs; ++k) a[k] = -a[k];
    s.copieDansChamps(a.get(), int(pointeurs.size()), pointeurs.data());
    for (std::size_t i = 0; i < champs.size(); ++i) {
      const Champ_Par& c = *champs[i];
      for (int k = c.getIndiceDebut(); k < c.getIndiceFin(); ++k)
        for (int m = 0; m < c.getNbComposantes(); ++m) ASSERT_EQ(*c.getAdresseValeur(k, m), -valeur(int(i), k, m));
    }
  }
}

namespace {

long long assemblagesDirects(const SolveurLineaire& solveur)
{
  const auto* garde = dynamic_cast<const NuvSystemeLineaire::SLNuvPetscDefault*>(solveur.donneSystemeGarde());
  long long n = garde && garde->donneReassemblage() ? garde->donneReassemblage()->donneNbAssemblagesDirects() : -1;
  MPI_Allreduce(MPI_IN_PLACE, &n, 1, MPI_LONG_LONG, MPI_MIN, communicateur());
  return n;
}

double ecartChamps(const Champ_Par& a, const Champ_Par& b)
{
  double e = 0.0;
  for (int k = a.getIndiceDebut(); k < a.getIndiceFin(); ++k)
    e = std::max(e, std::fabs(a.getValeur(k, 0) - b.getValeur(k, 0)));
  MPI_Allreduce(MPI_IN_PLACE, &e, 1, MPI_DOUBLE, MPI_MAX, communicateur());
  return e;
}

} // namespace

// A time loop whose every step's matrix depends on the temperatures of the
// step before (a lumped absorption 4 + T^2): the solver that keeps its system
// and reassembles into its pattern gives the temperatures of the one that
// builds a new system at every step, at every step; after the mesh is
// replaced (as by remeshing) the kept system is not used for the new one.
TEST(ResolutionGlobale, BoucleDeChaleurAvecEtSansSystemeGarde)
{
  enregistre();
  SolveurP1Essai local(3, 1, {0, 0, 0}, 5.0);
  local.setReaction(4.0, 1.0, false);
  auto p = monte(3, 3);
  auto tGarde = p->champ("P1_Scalaire_Par", "T");
  auto tNeuf = p->champ("P1_Scalaire_Par", "T");
  SolveurLineaire garde, neuf;
  neuf.setReutilisationSysteme(false);
  std::vector<Champ_Par*> pGarde{p->drapeau.get(), p->valeur.get(), tGarde.get()};
  std::vector<Champ_Par*> pNeuf{p->drapeau.get(), p->valeur.get(), tNeuf.get()};
  branche(garde, *p, local, pGarde);
  branche(neuf, *p, local, pNeuf);
  auto pas = [&](Champ_Par* a, Champ_Par* b, int k) {
    double temps[2];
    Champ_Par* solutionsGarde[] = {a};
    Champ_Par* solutionsNeuf[] = {b};
    ASSERT_EQ(garde.Resoudre(temps, 1, solutionsGarde, 1e-13, 1, 0), 0) << "pas " << k;
    ASSERT_EQ(neuf.Resoudre(temps, 1, solutionsNeuf, 1e-13, 1, 0), 0) << "pas " << k;
    EXPECT_LT(ecartChamps(*a, *b), 1e-12) << "pas " << k;
    EXPECT_EQ(garde.donneSystemeLineaire(), nullptr);
    // An element that does not say what its matrix reads has it assembled
    // at every solve (this one's changes with T).
    EXPECT_FALSE(garde.matriceGardeeAuDernierAssemblage()) << "pas " << k;
  };
  for (int k = 0; k < 10; ++k) pas(tGarde.get(), tNeuf.get(), k);
  // The temperatures moved from step to step: the values were reassembled.
  EXPECT_GT(ecartChamps(*tGarde, *p->champ("P1_Scalaire_Par", "Zero")), 0.1);
  EXPECT_EQ(neuf.donneSystemeGarde(), nullptr);
  // Steps 3 to 10 wrote every value straight to its place.
  EXPECT_EQ(assemblagesDirects(garde), 8);

  auto q = monte(3, 4);
  auto uGarde = q->champ("P1_Scalaire_Par", "T");
  auto uNeuf = q->champ("P1_Scalaire_Par", "T");
  std::vector<Champ_Par*> qGarde{q->drapeau.get(), q->valeur.get(), uGarde.get()};
  std::vector<Champ_Par*> qNeuf{q->drapeau.get(), q->valeur.get(), uNeuf.get()};
  for (auto [solveur, parametres] : {std::pair{&garde, &qGarde}, std::pair{&neuf, &qNeuf}}) {
    solveur->setMaillageT(&q->maillage());
    solveur->setChampCL(q->conditions.get());
    solveur->setChampsParametres(static_cast<int>(parametres->size()), parametres->data());
  }
  for (int k = 0; k < 3; ++k) pas(uGarde.get(), uNeuf.get(), 10 + k);
  // A new system: plain, then places found, then one direct assembly.
  EXPECT_EQ(assemblagesDirects(garde), 1);
}

// --- The matrix kept from one solve to the next --------------------------------

namespace {

// One side of a heat loop: its own fields (T, both the previous temperature
// and the unknown, then k, f, dt, rho, c, theta and the lumping switch) and
// its own solver, on the mesh, conditions and element of the other side.
struct CoteChaleur
{
  std::unique_ptr<Champ_Par> t, k, f, dt, rho, c, theta, bascule;
  std::vector<Champ_Par*> parametres;
  SolveurLineaire solveur;
};

std::unique_ptr<Champ_Par> constante(const Probleme& p, const char* nom, double v)
{
  std::unique_ptr<Champ_Par> c(creeChamp_ParVide(p.partitionnement.get(), "P0C_Scalaire_Par", nom, 0, 0));
  *c->getAdresseValeur(0, 0) = v;
  return c;
}

void monteCote(CoteChaleur& s, Probleme& p, SolveurLocal& local)
{
  const double pi = 3.141592653589793;
  s.t = p.champ("P1_Scalaire_Par", "T");
  s.k = p.champ("P1_Scalaire_Par", "Conductivite");
  for (int i = s.t->getIndiceDebut(); i < s.t->getIndiceFin(); ++i) {
    const double* x = p.x(i);
    *s.t->getAdresseValeur(i, 0) = std::sin(pi * x[0]) * std::sin(pi * x[1]) * std::sin(pi * x[2]);
    *s.k->getAdresseValeur(i, 0) = 1.0;
  }
  s.f = constante(p, "Source", 0.5);
  s.dt = constante(p, "PasDeTemps", 1.0 / 64);
  s.rho = constante(p, "Densite", 1.0);
  s.c = constante(p, "Capacite", 2.0);
  s.theta = constante(p, "Theta", 1.0);
  s.bascule = constante(p, "Condensation", 0.0);
  s.parametres = {s.t.get(), s.k.get(), s.f.get(), s.dt.get(), s.rho.get(), s.c.get(), s.theta.get(),
                  s.bascule.get()};
  branche(s.solveur, p, local, s.parametres);
}

// Dirichlet T = v on the boundary nodes this process owns (new objects, as a
// condition model makes them).
void imposeBord(Probleme& p, double v)
{
  ChampCL_Par& cl = *p.conditions;
  for (int i = cl.getIndiceDebut(); i < cl.getIndiceFin(); ++i) {
    if (!surBord(p.x(i), 3)) continue;
    const int drapeau = 1;
    delete *cl.adresseCL(i);
    *cl.adresseCL(i) = new CLDirichlet(1, &drapeau, &v, nullptr, false);
  }
}

// Own values of T that differ in their bits between the two sides, summed
// over the processes.
long long bitsDifferents(const Champ_Par& a, const Champ_Par& b)
{
  long long n = 0;
  for (int i = a.getIndiceDebut(); i < a.getIndiceFin(); ++i)
    n += std::memcmp(a.getAdresseValeur(i, 0), b.getAdresseValeur(i, 0), sizeof(double)) != 0;
  MPI_Allreduce(MPI_IN_PLACE, &n, 1, MPI_LONG_LONG, MPI_SUM, communicateur());
  return n;
}

struct CasMatriceGardee
{
  const char* nom;
  // Before step k >= 1: on each side, then once on what both share.
  std::function<void(CoteChaleur&, int)> cote;
  std::function<void(Probleme&, int)> commun;
  // Whether each step keeps the matrix of the step before.
  std::vector<int> gardee;
};

} // namespace

// Six implicit steps of DiffusionP1 on the cube, the solver that may keep its
// matrix beside one that assembles it at every step: the temperatures agree
// bit for bit at every step, and the matrix is kept exactly when nothing it
// is made of changed (a step changed by a time-step law, a conductivity that
// follows T, moved nodes as after remeshing, new conditions, a matrix written
// by someone else), and only then: a condition table built anew with the
// same conditions keeps it.
TEST(ResolutionGlobale, MatriceGardeeQuandRienNeChange)
{
  enregistre();
  const std::vector<CasMatriceGardee> cas = {
      {"constant", nullptr, nullptr, {0, 1, 1, 1, 1, 1}},
      {"pas_de_temps",
       [](CoteChaleur& s, int k) {
         if (k == 3) *s.dt->getAdresseValeur(0, 0) *= 0.5;
       },
       nullptr,
       {0, 1, 1, 0, 1, 1}},
      {"conductivite_de_T",
       [](CoteChaleur& s, int) {
         for (int i = s.t->getIndiceDebut(); i < s.t->getIndiceFin(); ++i) {
           const double t = s.t->getValeur(i, 0);
           *s.k->getAdresseValeur(i, 0) = 1.0 + t * t;
         }
       },
       nullptr,
       {0, 0, 0, 0, 0, 0}},
      {"noeuds_deplaces", nullptr,
       [](Probleme& p, int k) {
         if (k != 3) return;
         p.maillage().multiplieCoordonnees(1.01);
         p.maillage().echangeCoordonneesExternes();
       },
       {0, 1, 1, 0, 1, 1}},
      {"conditions", nullptr,
       [](Probleme& p, int k) {
         if (k == 3) imposeBord(p, 0.25);
       },
       {0, 1, 1, 0, 1, 1}},
      // The same objects, a value written in place; part of the boundary
      // freed: the table's content changed without a new table.
      {"valeur_sur_place", nullptr,
       [](Probleme& p, int k) {
         if (k != 3) return;
         ChampCL_Par& cl = *p.conditions;
         for (int i = cl.getIndiceDebut(); i < cl.getIndiceFin(); ++i)
           if (surBord(p.x(i), 3)) (*cl.adresseCL(i))->set_valeurs()[0] = 0.25;
       },
       {0, 1, 1, 0, 1, 1}},
      {"bord_libere", nullptr,
       [](Probleme& p, int k) {
         if (k != 3) return;
         ChampCL_Par& cl = *p.conditions;
         for (int i = cl.getIndiceDebut(); i < cl.getIndiceFin(); ++i) {
           if (!surBord(p.x(i), 3) || p.x(i)[0] != 0.0) continue;
           delete *cl.adresseCL(i);
           *cl.adresseCL(i) = new CLDefault();
         }
       },
       {0, 1, 1, 0, 1, 1}},
      {"conditions_refaites", nullptr,
       [](Probleme& p, int k) {
         if (k != 3) return;
         p.conditions = std::make_unique<ChampCL_Par>(p.partitionnement.get(), 0);
         imposeBord(p, 0.0);
       },
       {0, 1, 1, 1, 1, 1}},
      {"matrice_ecrite",
       [](CoteChaleur& s, int k) {
         double facteur = 2.0;
         if (k == 3) s.solveur.donneSystemeGarde()->multiplie(0, &facteur);
       },
       nullptr,
       {0, 1, 1, 0, 1, 1}},
  };
  DossierTemporaire dossier;
  const std::string fichier = dossier / "element.kwd";
  std::ofstream(fichier) << "{ SolveurLocal= { Type= DiffusionP1 } { NbChampParametre= 8 } }\n";
  ManagerDeFichier donnees(fichier);
  std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle("SolveurLocal"));
  for (const CasMatriceGardee& c : cas) {
    auto p = monte(3, 4);
    imposeBord(*p, 0.0);
    DiffusionP1 local;
    local.lireParametres(3, 4, bloc.get());
    local.setResolution(4, 0);
    CoteChaleur garde, force;
    monteCote(garde, *p, local);
    monteCote(force, *p, local);
    force.solveur.setReassemblageForce(true);
    for (int k = 0; k < static_cast<int>(c.gardee.size()); ++k) {
      if (k > 0 && c.cote) {
        c.cote(garde, k);
        c.cote(force, k);
      }
      if (k > 0 && c.commun) c.commun(*p, k);
      double temps[2];
      for (CoteChaleur* s : {&garde, &force}) {
        // Taken anew before every solve, as the finite-element model does.
        s->solveur.setChampCL(p->conditions.get());
        Champ_Par* solutions[] = {s->t.get()};
        ASSERT_EQ(s->solveur.Resoudre(temps, 1, solutions, 1e-12, 1, 0), 0) << c.nom << " pas " << k;
        ASSERT_GT(s->solveur.getCodeDeConvergence(), 0) << c.nom << " pas " << k;
      }
      EXPECT_EQ(garde.solveur.matriceGardeeAuDernierAssemblage(), c.gardee[k] == 1) << c.nom << " pas " << k;
      EXPECT_FALSE(force.solveur.matriceGardeeAuDernierAssemblage()) << c.nom << " pas " << k;
      EXPECT_EQ(bitsDifferents(*garde.t, *force.t), 0) << c.nom << " pas " << k;
    }
    // The loop did move the temperatures.
    EXPECT_GT(ecartChamps(*garde.t, *p->champ("P1_Scalaire_Par", "Zero")), 0.01) << c.nom;
  }
}

// A kept matrix with a non-zero Dirichlet value on the boundary (moved into
// the right-hand side through the matrix of the elements that touch it) and
// free elements inside (their right-hand side alone): at theta 1 and 0.5,
// lumped, with a constant, a node (P1) and an element (P0) source, the
// temperatures are those of the full assembly at every step, bit for bit.
// On a mesh whose inner nodes moved, with a density that varies, every
// element has its own measure and mass: a kept-matrix step must take each
// element's own (the regular cube's elements all measure the same).
TEST(ResolutionGlobale, MatriceGardeeSecondMembreAuxMemesBits)
{
  enregistre();
  struct Cas
  {
    const char* nom;
    double theta, bascule;
    const char* typeSource;
    bool deforme = false;
  };
  const Cas cas[] = {{"implicite", 1.0, 0.0, "P0C_Scalaire_Par"},
                     {"crank_nicolson", 0.5, 0.0, "P0C_Scalaire_Par"},
                     {"condense", 1.0, 1.0, "P0C_Scalaire_Par"},
                     {"source_P1", 1.0, 0.0, "P1_Scalaire_Par"},
                     {"source_P0", 0.5, 0.0, "P0_Scalaire_Par"},
                     {"implicite_deforme", 1.0, 0.0, "P0C_Scalaire_Par", true},
                     {"condense_deforme", 1.0, 1.0, "P1_Scalaire_Par", true}};
  DossierTemporaire dossier;
  const std::string fichier = dossier / "element.kwd";
  std::ofstream(fichier) << "{ SolveurLocal= { Type= DiffusionP1 } { NbChampParametre= 8 } }\n";
  ManagerDeFichier donnees(fichier);
  std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle("SolveurLocal"));
  for (const Cas& c : cas) {
    auto p = monte(3, 4);
    if (c.deforme) {
      // Inner nodes only, by their position: the boundary stays on the
      // cube's faces and each ghost moves as its owner.
      for (int i = 1; i <= p->maillage().donneNbNoeuds(); ++i) {
        double* x = p->x(i);
        if (surBord(x, 3)) continue;
        const double x0 = x[0], x1 = x[1], x2 = x[2];
        x[0] += 0.04 * std::sin(7.0 * x1 + 3.0 * x2);
        x[1] += 0.04 * std::sin(5.0 * x0 + 2.0 * x2);
        x[2] += 0.04 * std::sin(3.0 * x0 + 6.0 * x1);
      }
      p->maillage().echangeCoordonneesExternes();
    }
    imposeBord(*p, 0.25);
    DiffusionP1 local;
    local.lireParametres(3, 4, bloc.get());
    local.setResolution(4, 0);
    CoteChaleur garde, force;
    for (CoteChaleur* s : {&garde, &force}) {
      monteCote(*s, *p, local);
      *s->theta->getAdresseValeur(0, 0) = c.theta;
      *s->bascule->getAdresseValeur(0, 0) = c.bascule;
      if (c.deforme) {
        s->rho = p->champ("P1_Scalaire_Par", "Densite");
        for (int i = s->rho->getIndiceDebut(); i < s->rho->getIndiceFin(); ++i)
          *s->rho->getAdresseValeur(i, 0) = 1.0 + 0.5 * p->x(i)[0] * p->x(i)[1] + 0.25 * p->x(i)[2];
        s->parametres[4] = s->rho.get();
        s->solveur.setChampsParametres(static_cast<int>(s->parametres.size()), s->parametres.data());
      }
      if (std::strcmp(c.typeSource, "P0C_Scalaire_Par") != 0) {
        s->f = p->champ(c.typeSource, "Source");
        const bool noeuds = std::strcmp(c.typeSource, "P1_Scalaire_Par") == 0;
        for (int i = s->f->getIndiceDebut(); i < s->f->getIndiceFin(); ++i)
          *s->f->getAdresseValeur(i, 0) = noeuds ? 1.0 + p->x(i)[0] - 2.0 * p->x(i)[1] : 0.5 + 0.01 * (i % 7);
        s->parametres[2] = s->f.get();
        s->solveur.setChampsParametres(static_cast<int>(s->parametres.size()), s->parametres.data());
      }
    }
    force.solveur.setReassemblageForce(true);
    for (int k = 0; k < 4; ++k) {
      double temps[2];
      for (CoteChaleur* s : {&garde, &force}) {
        s->solveur.setChampCL(p->conditions.get());
        Champ_Par* solutions[] = {s->t.get()};
        ASSERT_EQ(s->solveur.Resoudre(temps, 1, solutions, 1e-12, 1, 0), 0) << c.nom << " pas " << k;
      }
      EXPECT_EQ(garde.solveur.matriceGardeeAuDernierAssemblage(), k > 0) << c.nom << " pas " << k;
      EXPECT_EQ(bitsDifferents(*garde.t, *force.t), 0) << c.nom << " pas " << k;
    }
  }
}

TEST(ResolutionGlobale, SystemeDejaAssembleEtEvaluations)
{
  enregistre();
  auto p = monte(2, 6);
  SolveurP1Essai local(2, 1, {1.0, 2.0, 0}, 2.0 - 6.0);
  Montage m(*p, local);
  auto u = p->champ("P1_Scalaire_Par", "U");
  Champ_Par* solutions[] = {u.get()};

  // On a system the caller created and assembled: no assembly time, the
  // system kept.
  m.solveur.initialiseSystemeLineaire();
  m.solveur.assembleSysteme();
  double temps[2] = {-1.0, -1.0};
  m.solveur.ResoudreSystemeAssemble(temps, 1, solutions, 1e-13);
  EXPECT_EQ(temps[0], 0.0);
  EXPECT_GE(temps[1], 0.0);
  EXPECT_NE(m.solveur.donneSystemeLineaire(), nullptr);
  EXPECT_LT(ecart(*p, *u), 1e-8);
  EXPECT_GT(m.solveur.getCodeDeConvergence(), 0);
  m.solveur.libereSystemeLineaire();

  // At the exact solution the full residual vanishes; the right-hand side
  // alone is assembled against the zero matrix of a fresh system, so its
  // residual is the norm of b.
  double t = -1.0;
  const double residu = m.solveur.calculeResiduNonLineaire(1, solutions, &t, 1, 0);
  EXPECT_GE(t, 0.0);
  const double normeB = m.solveur.calculeNormeSecondMembre(1, solutions, &t);
  EXPECT_GT(normeB, 0.0);
  EXPECT_LT(residu, 1e-8 * normeB);
  EXPECT_NEAR(m.solveur.calculeResiduSecondMembre(1, solutions, &t), normeB, 1e-12 * normeB);

  // The volume right-hand side in the fields' layout; without faces and with
  // free conditions it is the whole right-hand side.
  double* b = m.solveur.calculeSecondMembreVolumique(1, solutions, &t);
  double somme = 0.0;
  for (int l = 0; l < u->getIndiceFin() - u->getIndiceDebut(); ++l) somme += b[l] * b[l];
  delete[] b;
  MPI_Allreduce(MPI_IN_PLACE, &somme, 1, MPI_DOUBLE, MPI_SUM, communicateur());
  EXPECT_NEAR(std::sqrt(somme), normeB, 1e-12 * normeB);
  EXPECT_EQ(m.solveur.donneSystemeLineaire(), nullptr);

  // The one-field wrappers.
  for (int k = u->getIndiceDebut(); k < u->getIndiceFin(); ++k) *u->getAdresseValeur(k, 0) = 0.0;
  EXPECT_EQ(m.solveur.resoudreChampTolerance(&m.solveur, temps, u.get()), u.get());
  EXPECT_LT(ecart(*p, *u), 1e-6);
  EXPECT_EQ(m.solveur.resoudreChamp(nullptr), nullptr);
}

// The advection-diffusion element in complete solves: -k lap u + beta . grad u
// = beta . grad u_exact with Dirichlet conditions (CLDirichlet) on the
// boundary nodes. The linear exact solution lies in the P1 space and every
// method's test functions satisfy the equation it solves, so each method
// gives it back at every node, at every process count.
struct CasElement
{
  const char* nom;
  int d, n;
  const char* methode;
  std::array<double, 3> beta;
};

class ResolutionConvectionDiffusion : public ::testing::TestWithParam<CasElement> {
protected:
  void SetUp() override { enregistre(); }
};

TEST_P(ResolutionConvectionDiffusion, SolutionLineaireExacte)
{
  const CasElement& cas = GetParam();
  auto p = monte(cas.d, cas.n);
  DossierTemporaire dossier;
  const std::string fichier = dossier / "element.kwd";
  std::ofstream(fichier) << "{ SolveurLocal= { Type= ConvectionDiffusionEST } { NbChampParametre= 3 }"
                         << " { Methode= " << cas.methode << " } }\n";
  ManagerDeFichier donnees(fichier);
  std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle("SolveurLocal"));
  ConvectionDiffusionEST local;
  local.lireParametres(cas.d, cas.d + 1, bloc.get());
  local.setResolution(4, 0);

  auto vitesse = p->champ("P1_Vecteur_Par", "Vitesse");
  auto source = p->champ("P1_Scalaire_Par", "Source");
  auto k = p->champ("P1_Scalaire_Par", "K");
  ASSERT_EQ(vitesse->getNbComposantes(), cas.d);
  const double f = 2.0 * cas.beta[0] - 3.0 * cas.beta[1] + (cas.d == 3 ? 0.5 * cas.beta[2] : 0.0);
  for (int i = vitesse->getIndiceDebut(); i < vitesse->getIndiceFin(); ++i) {
    for (int c = 0; c < cas.d; ++c) *vitesse->getAdresseValeur(i, c) = cas.beta[c];
    *source->getAdresseValeur(i, 0) = f;
    *k->getAdresseValeur(i, 0) = 0.5;
  }
  // Dirichlet on the boundary nodes this process owns; the loop copies them
  // to the ghosts.
  ChampCL_Par& cl = *p->conditions;
  for (int i = cl.getIndiceDebut(); i < cl.getIndiceFin(); ++i) {
    if (!surBord(p->x(i), cas.d)) continue;
    const int drapeau = 1;
    const double v = exacte(p->x(i), cas.d);
    delete *cl.adresseCL(i);
    *cl.adresseCL(i) = new CLDirichlet(1, &drapeau, &v, nullptr, false);
  }
  SolveurLineaire solveur;
  solveur.setMaillageT(&p->maillage());
  solveur.setChampCL(&cl);
  solveur.setSolveurLocal(&local);
  Champ_Par* parametres[] = {vitesse.get(), source.get(), k.get()};
  solveur.setChampsParametres(3, parametres);
  auto u = p->champ("P1_Scalaire_Par", "U");
  Champ_Par* solutions[] = {u.get()};
  double temps[2];
  solveur.Resoudre(temps, 1, solutions, 1e-13, 1, 0);
  EXPECT_GT(solveur.getCodeDeConvergence(), 0) << cas.nom;
  EXPECT_LT(ecart(*p, *u), 1e-8) << cas.nom;
}

INSTANTIATE_TEST_SUITE_P(
    Methodes, ResolutionConvectionDiffusion,
    ::testing::Values(CasElement{"galerkin_triangles", 2, 8, "{ Type= Galerkin }", {3.0, -1.5, 0}},
                      CasElement{"supg_triangles", 2, 8, "{ Type= SUPG }", {3.0, -1.5, 0}},
                      CasElement{"supg_tc_triangles", 2, 8, "{ Type= SUPG_TC } { Galerkin= 0.5 }", {3.0, -1.5, 0}},
                      CasElement{"rfb_triangles", 2, 8, "{ Type= RFB }", {3.0, -1.5, 0}},
                      CasElement{"diffusion_tetraedres", 3, 4, "{ Type= Galerkin }", {0, 0, 0}},
                      CasElement{"supg_tetraedres", 3, 4, "{ Type= SUPG }", {2.0, 1.0, -2.5}}),
    [](const ::testing::TestParamInfo<CasElement>& i) { return std::string(i.param.nom); });

} // namespace
