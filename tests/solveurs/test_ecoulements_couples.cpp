// The coupled-flow solvers on one element: the composites PVT and
// MultiPhasique (one sub-solver gives that solver's system, the children's
// parameter slices, the placement of the coupling blocks, the boundary
// pressure term and its phase weights, the sizing checks), the coupling
// tables of SolveurCouplage, SolveurCouplage_LiquideSolide and CouplagePVT,
// and the tensor and stress terms of VMSFluideStructure.
#include "UnElementEssai.h"

#include "enregistrement/Enregistrement.h"
#include "solveurs/CouplagePVT.h"
#include "solveurs/MultiPhasique.h"
#include "solveurs/PVT.h"
#include "solveurs/SolveurCouplage.h"
#include "solveurs/VMSFluideStructure.h"
#include "solveurs/ValeursSommets.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace unelement;

// A sub-solver of "Inconnues" unknowns per node (1) that keeps the fields it
// was handed and computes nothing.
class EssaiTranche : public SolveurLocal {
public:
  static const std::string nomType;
  explicit EssaiTranche(Exemplaire e) : SolveurLocal(e, nomType) {}
  explicit EssaiTranche(ManagerDeFichier* b) : SolveurLocal(b) {}
  EssaiTranche() = default;
  int lireParametres(int, int nbSommets, ManagerDeFichier* b) override
  {
    int inconnues = 1;
    b->lireCleFormatee(inconnues, std::string("Inconnues"));
    setBlockSize(inconnues);
    setTaille(nbSommets, nbSommets);
    alloue_a_b_loc();
    initialise_a_b_loc();
    return 0;
  }
  int set_parametres(Simplex*, int nb, SimplexChamp** v, TabCL*) override
  {
    recus = nb;
    premier = v;
    return 0;
  }
  void calcul_a_loc() override {}
  void calcul_b_loc() override {}
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new EssaiTranche(b); }
  SolveurLocal* Clone() override { return new EssaiTranche(); }
  int recus = -1;
  SimplexChamp** premier = nullptr;
};
const std::string EssaiTranche::nomType = "EssaiTranche";

class CouplesEssai : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    enregistreExemplaires();
    static EssaiTranche* prototype = new EssaiTranche(exemplaire);
    (void)prototype;
  }
};

// A solver read from "{ SolveurLocal= { Type= <type> } <cles> }" whose data
// stay open as long as it lives (a composite's children keep their blocks).
struct Bloc {
  DossierTemporaire dossier;
  std::unique_ptr<ManagerDeFichier> racine, bloc;
  std::unique_ptr<SolveurLocal> s;
  Bloc(const std::string& type, int d, const std::string& cles)
  {
    const std::string fichier = dossier / "solveur.kwd";
    std::ofstream(fichier) << "{ SolveurLocal= { Type= " << type << " } " << cles << " }\n";
    racine = std::make_unique<ManagerDeFichier>(fichier);
    bloc.reset(racine->creeManagerCle("SolveurLocal"));
    // The composites echo their counts when made.
    ::testing::internal::CaptureStdout();
    s.reset(SolveurLocal::creeSolveurLocal(bloc.get()));
    ::testing::internal::GetCapturedStdout();
    s->lireParametres(d, d + 1, bloc.get());
  }
  SolveurLocal& operator*() { return *s; }
  SolveurLocal* operator->() { return s.get(); }
};

const std::string blocVMS = "{ SolveurLocal= { Type= NavierStokesVMS } { NbChampParametre= 6 } { Newton= 1 } }";
const std::string blocLaplacien = "{ SolveurLocal= { Type= LaplacienP1 } { NbChampParametre= 3 } }";

std::string cleComposite(int nbChamps, int nbSous, int nbCouplages, const std::string& enfants)
{
  return "{ NbChampParametre= " + std::to_string(nbChamps) + " } { NbSolveurParametre= " + std::to_string(nbSous) +
         " } { NbSolveurCouplage= " + std::to_string(nbCouplages) + " } " + enfants;
}

// NavierStokesVMS's six fields on a triangle: mu, f, u_k, u_n, rho, dt.
void champsVMS(Valeurs& v, double echelle = 1.0)
{
  v.p0({0.3 * echelle}).p0({0.2, -0.4});
  v.p1(2, 3, [&](int j, int a) { return echelle * (0.3 * j - 0.2 * a + 0.1); });
  v.p1(2, 3, [&](int j, int a) { return echelle * (0.1 * j + 0.25 * a - 0.3); });
  v.p0({1.2}).p0({0.5});
}

// LaplacienP1's three: unused, k, f.
void champsLaplacien(Valeurs& v) { v.p0({0.0}).p0({2.5}).p1({1.0, -0.5, 0.75}); }

// CouplagePVT's seven: T, eta, u, unused, gamma holder, eta_T, eta_g.
void champsCouplage(Valeurs& v, double s = 0.8)
{
  v.p1({20.0, 25.0, 30.0}).p0({0.6});
  v.p1(2, 3, [&](int j, int a) { return a == 0 ? s * quelconque(2)[static_cast<std::size_t>(j)][1] : 0.0; });
  v.p0({0.0}).p0({0.0}).p0({0.05}).p0({0.02});
}

// Node block (i, j), row r, column c of an a_loc of block size bs on n nodes.
double entree(const std::vector<double>& a, int n, int bs, int i, int j, int r, int c)
{
  return a[static_cast<std::size_t>(((i * n + j) * bs + r) * bs + c)];
}

// One sub-solver and no coupling: the composite's system is the
// sub-solver's, on the element and on a boundary face whose pressure is
// given as a traction (code 2).
TEST_F(CouplesEssai, UnSousSolveurDonneSonSysteme)
{
  for (const char* type : {"PVT", "MultiPhasique"}) {
    const bool phases = std::string(type) == "MultiPhasique";
    Bloc seul("NavierStokesVMS", 2, "{ NbChampParametre= 6 } { Newton= 1 }");
    Bloc composite(type, 2, cleComposite(phases ? 7 : 6, 1, 0, blocVMS));
    auto e = simplexe(2, quelconque(2));
    Valeurs v, vc;
    champsVMS(v);
    if (phases) vc.p0({1.0});
    champsVMS(vc);
    const Systeme a = calcule(*seul, *e, v), b = calcule(*composite, *e, vc);
    compare(b.a, a.a, 1e-14, std::string(type) + " a_loc");
    compare(b.b, a.b, 1e-14, std::string(type) + " b_loc");

    auto face = faceFrontiere(2, quelconque(2));
    const int drapeaux[3] = {0, 0, 2};
    const double valeurs[3] = {0.0, 0.0, 3.5};
    CLVecteurDirichlet pression(3, drapeaux, valeurs);
    ConditionsLibres tab(3);
    *tab.table.donneCL(1) = &pression;
    const Systeme fa = neumann(*seul, *face, v, &tab.table), fb = neumann(*composite, *face, vc, &tab.table);
    compare(fb.b, fa.b, 1e-14, std::string(type) + " face");
    EXPECT_GT(maximum(fb.b), 0.1) << type;
    EXPECT_EQ(maximum(fb.a), 0.0) << type;
  }
}

// Counts 2, 1 (sub-solvers) and 7 (coupling): fields 0-1, 2 and 3-9, in
// declaration order whatever the kinds; declared first, the coupling takes
// 0-6 and the sub-solvers 7-8 and 9. CouplagePVT writes the shear rate of
// its velocity (its slice's field 2) into its slice's field 4.
TEST_F(CouplesEssai, TranchesDesEnfants)
{
  const std::string sous2 = "{ SolveurLocal= { Type= EssaiTranche } { NbChampParametre= 2 } { Inconnues= 3 } }";
  const std::string sous1 = "{ SolveurLocal= { Type= EssaiTranche } { NbChampParametre= 1 } }";
  const std::string couplage = "{ SolveurLocal= { Type= CouplagePVT } { NbChampParametre= 7 } { PointFixe= 1 } }";
  for (bool couplageDabord : {false, true}) {
    Bloc c("PVT", 2, cleComposite(10, 2, 1, couplageDabord ? couplage + sous2 + sous1 : sous2 + sous1 + couplage));
    auto e = simplexe(2, quelconque(2));
    Valeurs v;
    const int debutCouplage = couplageDabord ? 0 : 3;
    for (int k = 0; k < 10; ++k) {
      const int local = k - debutCouplage;
      if (local == 2)
        v.p1(2, 3, [](int j, int a) { return a == 0 ? 2.0 * quelconque(2)[static_cast<std::size_t>(j)][1] : 0.0; });
      else
        v.p0({local >= 0 && local < 7 && local != 4 ? 1.0 : -7.0});
    }
    c->set_parametres(e.get(), v.nombre(), v.donnees(), nullptr);
    auto& pvt = dynamic_cast<PVT&>(*c);
    auto* s0 = dynamic_cast<EssaiTranche*>(pvt.donneSousSolveur(0));
    auto* s1 = dynamic_cast<EssaiTranche*>(pvt.donneSousSolveur(1));
    ASSERT_TRUE(s0 && s1);
    const int debutSous = couplageDabord ? 7 : 0;
    EXPECT_EQ(s0->recus, 2) << couplageDabord;
    EXPECT_EQ(s0->premier, v.donnees() + debutSous) << couplageDabord;
    EXPECT_EQ(s1->recus, 1) << couplageDabord;
    EXPECT_EQ(s1->premier, v.donnees() + debutSous + 2) << couplageDabord;
    // u = (2 y, 0): eps_xy = 1, gamma = sqrt(2).
    const double gamma = ValeursSommets::premiere(*v.donnees()[debutCouplage + 4], "essai", "gamma");
    EXPECT_NEAR(gamma, std::sqrt(2.0), 1e-12) << couplageDabord;
  }
}

// The same three children declared in two orders, the fields in the same
// two orders: the same system.
TEST_F(CouplesEssai, OrdreDeDeclarationSansEffet)
{
  const std::string couplage = "{ SolveurLocal= { Type= CouplagePVT } { NbChampParametre= 7 } }";
  Bloc a("PVT", 2, cleComposite(16, 2, 1, blocVMS + blocLaplacien + couplage));
  Bloc b("PVT", 2, cleComposite(16, 2, 1, couplage + blocVMS + blocLaplacien));
  auto e = simplexe(2, quelconque(2));
  Valeurs va, vb;
  champsVMS(va);
  champsLaplacien(va);
  champsCouplage(va);
  champsCouplage(vb);
  champsVMS(vb);
  champsLaplacien(vb);
  const Systeme sa = calcule(*a, *e, va), sb = calcule(*b, *e, vb);
  compare(sb.a, sa.a, 0.0, "a_loc");
  compare(sb.b, sa.b, 0.0, "b_loc");
  EXPECT_EQ(a->nbInconnuesLocales(), 4);
}

// SolveurCouplage on the reference triangle (|K| = 1/2), c0 = 1, inside
// MultiPhasique of two phases: pairs (0,0), (1,1) add M, (0,1), (1,0) -M;
// the velocity entries of M are 1/12 (i = j) and 1/24; pressure rows and
// columns get nothing; the coupling has no right-hand side.
TEST_F(CouplesEssai, FrottementEntrePhases)
{
  const std::string couplage = "{ SolveurLocal= { Type= SolveurCouplage } { NbChampParametre= 1 } }";
  Bloc avec("MultiPhasique", 2, cleComposite(14, 2, 1, blocVMS + blocVMS + couplage));
  Bloc sans("MultiPhasique", 2, cleComposite(13, 2, 0, blocVMS + blocVMS));
  auto e = simplexe(2, reference(2));
  Valeurs v1, v2;
  for (Valeurs* v : {&v1, &v2}) {
    v->p0({0.5});
    champsVMS(*v);
    champsVMS(*v, 2.0);
  }
  v1.p0({1.0});
  const Systeme a = calcule(*avec, *e, v1), b = calcule(*sans, *e, v2);
  compare(a.b, b.b, 0.0, "b_loc");
  const int n = 3, bs = 6;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int r = 0; r < bs; ++r)
        for (int c = 0; c < bs; ++c) {
          const int pr = r / 3, kr = r % 3, pc = c / 3, kc = c % 3;
          double m = 0.0;
          if (kr == kc && kr < 2) m = (i == j ? 1.0 / 12 : 1.0 / 24) * (pr == pc ? 1.0 : -1.0);
          EXPECT_NEAR(entree(a.a, n, bs, i, j, r, c) - entree(b.a, n, bs, i, j, r, c), m, 1e-15)
              << "noeuds " << i << " " << j << " ligne " << r << " colonne " << c;
        }
  // The coupling's own system stays zero and its blocks cancel in pairs.
  auto& mp = dynamic_cast<MultiPhasique&>(*avec);
  SolveurLocal* k = mp.donneSolveurCouplage(0);
  EXPECT_EQ(maximum(std::vector<double>(k->donneA_loc(), k->donneA_loc() + k->tailleA())), 0.0);
  EXPECT_EQ(k->donneBlocSecondMembre(0), nullptr);
  for (long q = 0; q < k->tailleA(); ++q) EXPECT_EQ(k->donneBlocMatrice(0)[q] + k->donneBlocMatrice(2)[q], 0.0);
}

// The liquid-solid coupling's identities on a general triangle: with
// a1 = A + tau (u0 - D) at the vertices, B00 u0 + B01 a1 = R0 and
// B10 u0 + B11 a1 = R1 in every velocity row; R1 = -R0; B00 + B10 = 0;
// B11 + B01 = 0 but for the pressure entries, which with a fifth field P
// are |K| P(centroid) / 9; A = 0 gives no right-hand side.
TEST_F(CouplesEssai, CouplageLiquideSolide)
{
  const int d = 2, n = 3, bs = 3;
  const double tau = 0.4;
  const Sommets x = quelconque(d);
  const Geometrie g = geometrie(d, x);
  auto Aval = [&](int j, int a) { return a == 0 ? 1.0 + 2.0 * x[j][0] - x[j][1] : 0.5 * x[j][0] + 3.0 * x[j][1]; };
  auto Bval = [&](int j, int a) { return a == 0 ? 0.3 + 0.1 * j : -0.2 * j; };
  for (int nb : {4, 5}) {
    Bloc c("SolveurCouplage_LiquideSolide", d, "{ NbChampParametre= " + std::to_string(nb) + " }");
    auto e = simplexe(d, x);
    Valeurs v;
    v.p0({1.7}).p0({tau}).p1(d, n, Aval).p1(d, n, Bval);
    if (nb == 5) v.p1({2.0, 4.0, 9.0});
    calcule(*c, *e, v);
    const double* B00 = c->donneBlocMatrice(0);
    const double* B11 = c->donneBlocMatrice(1);
    const double* B01 = c->donneBlocMatrice(2);
    const double* B10 = c->donneBlocMatrice(3);
    const double* R0 = c->donneBlocSecondMembre(0);
    const double* R1 = c->donneBlocSecondMembre(1);
    // grad A and D = (grad A) B at the vertices.
    double G[2][2] = {};
    for (int a = 0; a < d; ++a)
      for (int b = 0; b < d; ++b)
        for (int j = 0; j < n; ++j) G[a][b] += Aval(j, a) * g.grad[j][b];
    std::vector<double> u0(n * bs), a1(n * bs);
    for (int j = 0; j < n; ++j)
      for (int a = 0; a < d; ++a) {
        u0[j * bs + a] = 0.2 * j - 0.1 * a + 0.3;
        const double D = G[a][0] * Bval(j, 0) + G[a][1] * Bval(j, 1);
        a1[j * bs + a] = Aval(j, a) + tau * (u0[j * bs + a] - D);
      }
    for (int i = 0; i < n; ++i)
      for (int r = 0; r < d; ++r) {
        double l0 = 0.0, l1 = 0.0;
        for (int j = 0; j < n; ++j)
          for (int col = 0; col < bs; ++col) {
            const long k = ((i * n + j) * bs + r) * bs + col;
            l0 += B00[k] * u0[j * bs + col] + B01[k] * a1[j * bs + col];
            l1 += B10[k] * u0[j * bs + col] + B11[k] * a1[j * bs + col];
          }
        EXPECT_NEAR(l0, R0[i * bs + r], 1e-13) << nb << " " << i << " " << r;
        EXPECT_NEAR(l1, R1[i * bs + r], 1e-13) << nb << " " << i << " " << r;
        EXPECT_NEAR(R0[i * bs + r], -R1[i * bs + r], 1e-15);
      }
    for (long k = 0; k < c->tailleA(); ++k) {
      EXPECT_NEAR(B00[k] + B10[k], 0.0, 1e-15) << k;
      const int r = static_cast<int>(k % (bs * bs)) / bs, col = static_cast<int>(k % bs);
      const double attendu = nb == 5 && r == 2 && col == 2 ? g.mesure * 5.0 / 9.0 : 0.0;
      EXPECT_NEAR(B11[k] + B01[k], attendu, 1e-14) << nb << " " << k;
    }
    Valeurs zero;
    zero.p0({1.7}).p0({tau}).p0({0.0, 0.0}).p1(d, n, Bval);
    if (nb == 5) zero.p0({1.0});
    calcule(*c, *e, zero);
    EXPECT_EQ(maximum(std::vector<double>(R0, R0 + c->tailleB())), 0.0);
  }
  verifieRefusNbChamps("SolveurCouplage_LiquideSolide", 2, 4);
  verifieRefusNbChamps("SolveurCouplage", 2, 1);
}

// CouplagePVT on a triangle with u = (s y, 0): gamma^2 = s^2 / 2. Fixed
// point (1 and 2 alike): only the temperature source, 300 |K| s^2 eta^2 per
// node; PointFixe 0: the three blocks, A_TT symmetric with entries summing
// to -c |K| 2 eta_T gamma^2; u = 0 gives nothing.
TEST_F(CouplesEssai, CouplageVitesseTemperature)
{
  const double s = 0.8, eta = 0.6, etaT = 0.05, mesure = geometrie(2, quelconque(2)).mesure;
  const int n = 3, bs = 4;
  for (int pointFixe : {0, 1, 2}) {
    Bloc c("CouplagePVT", 2, "{ NbChampParametre= 7 } { PointFixe= " + std::to_string(pointFixe) + " }");
    auto e = simplexe(2, quelconque(2));
    Valeurs v;
    champsCouplage(v, s);
    calcule(*c, *e, v);
    EXPECT_NEAR(ValeursSommets::premiere(*v.donnees()[4], "essai", "gamma"), s / std::sqrt(2.0), 1e-12);
    EXPECT_EQ(maximum(std::vector<double>(c->donneA_loc(), c->donneA_loc() + c->tailleA())), 0.0);
    EXPECT_EQ(c->donneNbBlocs(), 3);
    const double* R1 = c->donneBlocSecondMembre(1);
    double somme = 0.0, asym = 0.0;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        somme += entree(std::vector<double>(c->donneBlocMatrice(2), c->donneBlocMatrice(2) + c->tailleA()), n, bs, i,
                        j, 3, 3);
        asym = std::max(asym, std::fabs(c->donneBlocMatrice(2)[((i * n + j) * bs + 3) * bs + 3] -
                                        c->donneBlocMatrice(2)[((j * n + i) * bs + 3) * bs + 3]));
      }
    if (pointFixe != 0) {
      for (int m = 0; m < 3; ++m)
        EXPECT_EQ(maximum(std::vector<double>(c->donneBlocMatrice(m), c->donneBlocMatrice(m) + c->tailleA())), 0.0);
      EXPECT_EQ(maximum(std::vector<double>(c->donneBlocSecondMembre(0), c->donneBlocSecondMembre(0) + c->tailleB())),
                0.0);
      for (int i = 0; i < n; ++i)
        for (int r = 0; r < bs; ++r)
          EXPECT_NEAR(R1[i * bs + r], r == 3 ? 300.0 * mesure * s * s * eta * eta : 0.0, 1e-11)
              << pointFixe << " " << i;
    } else {
      EXPECT_NEAR(somme, -900.0 * mesure * 2.0 * etaT * s * s / 2.0, 1e-11);
      EXPECT_LT(asym, 1e-15);
      EXPECT_GT(maximum(std::vector<double>(c->donneBlocMatrice(0), c->donneBlocMatrice(0) + c->tailleA())), 0.0);
      EXPECT_GT(maximum(std::vector<double>(c->donneBlocMatrice(1), c->donneBlocMatrice(1) + c->tailleA())), 0.0);
      for (int i = 0; i < n; ++i) EXPECT_LT(R1[i * bs + 3], 0.0) << i;
    }
    Valeurs repos;
    champsCouplage(repos, 0.0);
    calcule(*c, *e, repos);
    for (int m = 0; m < 3; ++m)
      EXPECT_EQ(maximum(std::vector<double>(c->donneBlocMatrice(m), c->donneBlocMatrice(m) + c->tailleA())), 0.0);
    for (int m = 0; m < 2; ++m)
      EXPECT_EQ(maximum(std::vector<double>(c->donneBlocSecondMembre(m), c->donneBlocSecondMembre(m) + c->tailleB())),
                0.0);
  }
  verifieRefusNbChamps("CouplagePVT", 2, 7);
}

// MultiPhasique on a boundary face after an element: a_loc is zero; the
// pressure term of phase 0 is weighted by f and that of phase 1 by 1 - f.
// PVT of a flow and a temperature (4 unknowns per node): the term lands in
// the flow's velocity rows only, a condition too short for the flow's
// pressure adds nothing, and nothing is written past the node block.
TEST_F(CouplesEssai, TermeDeFaceDesComposites)
{
  Bloc seul("NavierStokesVMS", 2, "{ NbChampParametre= 6 } { Newton= 1 }");
  Bloc mp("MultiPhasique", 2, cleComposite(13, 2, 0, blocVMS + blocVMS));
  auto e = simplexe(2, quelconque(2));
  auto face = faceFrontiere(2, quelconque(2));
  const int dr6[6] = {0, 0, 2, 0, 1, 2};
  const double val6[6] = {0.0, 0.0, 3.5, 0.0, 0.0, 3.5};
  CLVecteurDirichlet six(6, dr6, val6);
  const int dr3[3] = {0, 0, 2};
  const double val3[3] = {0.0, 0.0, 3.5};
  CLVecteurDirichlet trois(3, dr3, val3);
  ConditionsLibres tab6(3), tab3(3);
  *tab6.table.donneCL(0) = &six;
  *tab3.table.donneCL(0) = &trois;
  Valeurs vs;
  champsVMS(vs);
  const Systeme ref = neumann(*seul, *face, vs, &tab3.table);
  for (double f : {1.0, 0.5}) {
    Valeurs v;
    v.p0({f});
    champsVMS(v);
    champsVMS(v);
    calcule(*mp, *e, v);
    const Systeme s = neumann(*mp, *face, v, &tab6.table);
    EXPECT_EQ(maximum(s.a), 0.0) << f;
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(s.b[i * 6 + k], f * ref.b[i * 3 + k], 1e-14) << f << " " << i << " " << k;
        // Phase 1's u_y is held (flag 1): only its u_x takes the term.
        EXPECT_NEAR(s.b[i * 6 + 3 + k], k == 0 ? (1.0 - f) * ref.b[i * 3 + k] : 0.0, 1e-14) << f << " " << i;
      }
  }
  EXPECT_GT(maximum(ref.b), 0.1);

  Bloc pvt("PVT", 2, cleComposite(9, 2, 0, blocVMS + blocLaplacien));
  Valeurs v;
  champsVMS(v);
  champsLaplacien(v);
  const int dr4[4] = {0, 0, 2, 2};
  const double val4[4] = {0.0, 0.0, 3.5, 7.0};
  CLVecteurDirichlet quatre(4, dr4, val4);
  ConditionsLibres tab4(3);
  *tab4.table.donneCL(0) = &quatre;
  const Systeme s4 = neumann(*pvt, *face, v, &tab4.table);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(s4.b[i * 4 + k], k < 3 ? ref.b[i * 3 + k] : 0.0, 1e-14) << i << " " << k;
  CLVecteurDirichlet court(2, dr3, val3);
  *tab4.table.donneCL(0) = &court;
  EXPECT_EQ(maximum(neumann(*pvt, *face, v, &tab4.table).b), 0.0);
}

// What the composites refuse when their blocks are read: a count that does
// not cover the children's slices, a coupling block of another size than
// PVT's, coupled phases of different sizes, a pair naming a phase that does
// not exist, right-hand sides for fewer phases than there are.
TEST_F(CouplesEssai, CompositesRefuses)
{
  struct Cas {
    const char* type;
    std::string cles;
    const char* message;
  } cas[] = {
      {"PVT", cleComposite(8, 2, 0, blocVMS + blocLaplacien),
       "Erreur : PVT : NbChampParametre = 8, mais le composite et ses solveurs en prennent 9"},
      {"MultiPhasique", cleComposite(12, 2, 0, blocVMS + blocVMS), "Erreur : MultiPhasique : NbChampParametre = 12"},
      {"PVT", cleComposite(13, 1, 1, blocVMS + "{ SolveurLocal= { Type= CouplagePVT } { NbChampParametre= 7 } }"),
       "Erreur : PVT : le solveur de couplage 0 \\(CouplagePVT\\) a 4 inconnues par noeud, le composite 3"},
      {"MultiPhasique",
       cleComposite(11, 2, 1,
                    blocVMS + blocLaplacien + "{ SolveurLocal= { Type= SolveurCouplage } { NbChampParametre= 1 } }"),
       "Erreur : MultiPhasique : le solveur de couplage 0 \\(SolveurCouplage\\) a 3 inconnues par noeud, les "
       "sous-modeles 1 et 1 en ont 1 et 1"},
      {"MultiPhasique",
       cleComposite(8, 1, 1, blocVMS + "{ SolveurLocal= { Type= SolveurCouplage } { NbChampParametre= 1 } }"),
       "Erreur : MultiPhasique : le bloc 1 du solveur de couplage 0 \\(SolveurCouplage\\) couple les sous-modeles 1 "
       "et 1, il y en a 1"},
      {"MultiPhasique",
       cleComposite(23, 3, 1,
                    blocVMS + blocVMS + blocVMS +
                        "{ SolveurLocal= { Type= SolveurCouplage_LiquideSolide } { NbChampParametre= 4 } }"),
       "Erreur : MultiPhasique : le solveur de couplage 0 \\(SolveurCouplage_LiquideSolide\\) donne 2 seconds "
       "membres, un par sous-modele attendu \\(3\\)"},
  };
  for (const Cas& c : cas)
    EXPECT_EXIT(sortieSurErreur([&] { Bloc b(c.type, 2, c.cles); }), ::testing::ExitedWithCode(1), c.message)
        << c.type << " " << c.cles;
  verifieRefusNbChamps("VMSFluideStructure", 2, 9);
}

// VMSFluideStructure's fields: mu, f, u_k, u_n, rho, dt, P6, P7, P8.
Valeurs champsFS(int d, const std::vector<double>& P6, const std::vector<double>& P7, double P8,
                 bool p7Lineaire = false)
{
  const int n = d + 1;
  Valeurs v;
  v.p0({0.4}).p0(std::vector<double>(static_cast<std::size_t>(d), 0.3));
  v.p1(d, n, [](int j, int a) { return 0.2 * j - 0.3 * a + 0.5; });
  v.p1(d, n, [](int j, int a) { return -0.1 * j + 0.2 * a + 0.4; });
  v.p0({1.1}).p0({0.2}).p0(P6);
  if (p7Lineaire)
    v.p1(d * d, n, [&](int j, int c) { return P7[static_cast<std::size_t>(c)] * (1.0 + j); });
  else
    v.p0(P7);
  v.p0({P8});
  return v;
}

std::vector<double> identite(int d)
{
  std::vector<double> I(static_cast<std::size_t>(d * d), 0.0);
  for (int a = 0; a < d; ++a) I[static_cast<std::size_t>(a * d + a)] = 1.0;
  return I;
}

// A11 of a form minus A11 without the tensor term ("GreenLagrange" 2).
std::vector<double> termeTenseur(int d, int forme, const std::vector<double>& P6)
{
  auto e = simplexe(d, quelconque(d));
  const std::vector<double> zero(static_cast<std::size_t>(d * d), 0.0);
  Bloc avec("VMSFluideStructure", d,
            "{ NbChampParametre= 9 } { Newton= 1 } { GreenLagrange= " + std::to_string(forme) + " }");
  Bloc sans("VMSFluideStructure", d, "{ NbChampParametre= 9 } { Newton= 1 } { GreenLagrange= 2 }");
  Valeurs va = champsFS(d, P6, zero, 0.0), vs = champsFS(d, P6, zero, 0.0);
  calcule(*avec, *e, va);
  calcule(*sans, *e, vs);
  std::vector<double> r = dynamic_cast<VMSFluideStructure&>(*avec).donneA11();
  const std::vector<double>& s = dynamic_cast<VMSFluideStructure&>(*sans).donneA11();
  for (std::size_t k = 0; k < r.size(); ++k) r[k] -= s[k];
  return r;
}

// P6 = I: both forms are the viscous form |K| mu (d_b N_i d_a N_j +
// delta_ab grad N_i . grad N_j); a symmetric non-diagonal P6 tells them
// apart.
TEST_F(CouplesEssai, TermeTenseurDuSolide)
{
  for (int d : {2, 3}) {
    const int n = d + 1, nd = n * d;
    const Geometrie g = geometrie(d, quelconque(d));
    std::vector<double> visqueux(static_cast<std::size_t>(nd * nd), 0.0);
    for (int i = 0; i < n; ++i)
      for (int a = 0; a < d; ++a)
        for (int j = 0; j < n; ++j)
          for (int b = 0; b < d; ++b) {
            double gg = 0.0;
            for (int c = 0; c < d; ++c) gg += g.grad[i][c] * g.grad[j][c];
            visqueux[static_cast<std::size_t>((i * d + a) * nd + j * d + b)] =
                g.mesure * 0.4 * (g.grad[i][b] * g.grad[j][a] + (a == b ? gg : 0.0));
          }
    for (int forme : {0, 1})
      compare(termeTenseur(d, forme, identite(d)), visqueux, 1e-13, "P6 = I, forme " + std::to_string(forme));
    std::vector<double> P6 = identite(d);
    P6[1] = P6[static_cast<std::size_t>(d)] = 0.7;
    const std::vector<double> f0 = termeTenseur(d, 0, P6), f1 = termeTenseur(d, 1, P6);
    double ecart = 0.0;
    for (std::size_t k = 0; k < f0.size(); ++k) ecart = std::max(ecart, std::fabs(f0[k] - f1[k]));
    EXPECT_GT(ecart, 1e-3) << d;
  }
}

// A constant P7 adds only its weak divergence, which sums to zero over the
// element's nodes for each component, and leaves the pressure rows; a
// linear one adds its divergence to both.
TEST_F(CouplesEssai, ContrainteDuSolide)
{
  const int d = 2, n = 3;
  auto e = simplexe(d, quelconque(d));
  const std::vector<double> zero(4, 0.0), P7 = {1.5, -0.4, -0.4, 2.0};
  Bloc s("VMSFluideStructure", d, "{ NbChampParametre= 9 } { Newton= 0.5 }");
  Valeurs v0 = champsFS(d, zero, zero, 0.2), vc = champsFS(d, zero, P7, 0.2), vl = champsFS(d, zero, P7, 0.2, true);
  const Systeme s0 = calcule(*s, *e, v0), sc = calcule(*s, *e, vc), sl = calcule(*s, *e, vl);
  compare(sc.a, s0.a, 0.0, "a_loc");
  for (int a = 0; a < d; ++a) {
    double somme = 0.0, ecart = 0.0;
    for (int i = 0; i < n; ++i) {
      somme += sc.b[i * 3 + a] - s0.b[i * 3 + a];
      ecart = std::max(ecart, std::fabs(sc.b[i * 3 + a] - s0.b[i * 3 + a]));
    }
    EXPECT_NEAR(somme, 0.0, 1e-14) << a;
    EXPECT_GT(ecart, 1e-3) << a;
  }
  double pression = 0.0;
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(sc.b[i * 3 + 2], s0.b[i * 3 + 2], 1e-15) << i;
    pression = std::max(pression, std::fabs(sl.b[i * 3 + 2] - s0.b[i * 3 + 2]));
  }
  EXPECT_GT(pression, 1e-6);
  // A boundary face: no volume system.
  auto face = faceFrontiere(d, quelconque(d));
  const Systeme f = neumann(*s, *face, vc);
  EXPECT_EQ(maximum(f.a), 0.0);
  EXPECT_EQ(maximum(f.b), 0.0);
}

}  // namespace
