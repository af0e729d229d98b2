// The mixed-element variants: Brinkman, tensor loads, axis scaling (Stokes
// and steady Navier-Stokes), the general fourth-order-tensor element and the
// displacement-pressure elasticity element. Each against the element it
// reduces to, its added terms against hand values, the symmetric marks, and
// a right-hand-side-only pass against the full one over several elements.
#include "ElementsStokesEssai.h"

#include "enregistrement/Enregistrement.h"
#include "solveurs/NavierStokesTest.h"
#include "solveurs/SolveurGeneralMixte.h"
#include "solveurs/StokesMiniEST.h"
#include "solveurs/StokesMiniTest.h"
#include "solveurs/StokesMiniTestBulle.h"
#include "solveurs/StokesMiniVariantesBulle.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace essai;

namespace {

void enregistre()
{
  modeVerbeux = false;
  modeVerbeuxDonnees = 0;
  enregistreExemplaires();
}

// The tetrahedron's degree-2 rules carry ten digits.
double toleranceRegle(int d) { return d == 2 ? 1e-13 : 1e-8; }

double kref2(int d) { return d == 2 ? 0.25 : 1.0 / 36.0; }

// Fields of random vertex values: base + ampleur x uniform(-1, 1).
struct Tirage {
  std::mt19937 g;
  explicit Tirage(unsigned graine) : g(graine) {}
  void ajoute(Champs& c, int d, int nb, double base, double ampleur)
  {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    c.ajoute(d, nb, [&](int, int) { return base + ampleur * u(g); });
  }
};

// A d x d tensor, the identity times `diagonale` plus `ecart` off and on the
// diagonal, the same at every vertex.
void ajouteTenseur(Champs& c, int d, double diagonale, double ecart)
{
  c.ajoute(d, d * d, [=](int, int k) { return (k % (d + 1) == 0 ? diagonale : 0.0) + ecart * (1 + k % 3); });
}

// C_kalb = eta (delta_kl delta_ab + delta_kb delta_al) + ecart g_ka g_lb,
// g a fixed non-symmetric d x d pattern: C keeps the symmetry of the pairs
// (ka) and (lb), not that within a pair. The same at every vertex.
void ajouteTenseurOrdre4(Champs& c, int d, double eta, double ecart)
{
  c.ajoute(d, d * d * d * d, [=](int, int x) {
    const int b = x % d, l = x / d % d, a = x / (d * d) % d, k = x / (d * d * d);
    const auto g = [](int i, int j) { return 1.0 + 2 * i - j; };
    return eta * ((k == l && a == b ? 1.0 : 0.0) + (k == b && a == l ? 1.0 : 0.0)) + ecart * g(k, a) * g(l, b);
  });
}

std::string cles(int m, const std::string& autres = "")
{
  return "{ NbChampParametre= " + std::to_string(m) + " } " + autres;
}

// The fields of each class in its order, random and valid, `graine` varying
// the element's data.
Champs champsDe(const std::string& type, int d, unsigned graine)
{
  Tirage t(graine);
  Champs c;
  t.ajoute(c, d, 1, 1.5, 0.5);  // viscosity
  t.ajoute(c, d, d, 0.0, 2.0);  // force
  if (type == "StokesMiniBrinkman") {
    t.ajoute(c, d, 1, 2.0, 0.5);
    t.ajoute(c, d, 1, 0.0, 1.0);
  } else if (type == "StokesMiniRigide" || type == "StokesMiniRigideExtraContrainte") {
    t.ajoute(c, d, 1, 1.0, 0.5);
    t.ajoute(c, d, d * d, 0.0, 1.0);
    if (type == "StokesMiniRigideExtraContrainte") t.ajoute(c, d, d * d, 0.0, 1.0);
  } else if (type == "StokesMiniExtraContrainte") {
    t.ajoute(c, d, d * d, 0.0, 1.0);
  } else if (type == "StokesMiniEST" || type == "NavierStokesEST") {
    ajouteTenseur(c, d, 1.2 + 0.1 * (graine % 3), 0.05);
    if (type == "NavierStokesEST") {
      t.ajoute(c, d, d, 0.0, 1.0);
      t.ajoute(c, d, d, 0.0, 1.0);
      t.ajoute(c, d, 1, 1.7, 0.3);
      t.ajoute(c, d, d * d, 0.0, 1.0);
    }
  } else if (type == "SolveurGeneralMixte") {
    t.ajoute(c, d, d, 0.0, 1.0);       // u*
    t.ajoute(c, d, d, 0.0, 1.0);       // u0
    t.ajoute(c, d, 1, 1.7, 0.3);       // rho
    c.constant(d, {0.25});             // dt
    t.ajoute(c, d, 1, 0.0, 1.0);       // phi
    t.ajoute(c, d, d * d, 0.0, 1.0);   // S
    ajouteTenseurOrdre4(c, d, 1.3, 0.05);
    ajouteTenseurOrdre4(c, d, 0.9, 0.05);
    t.ajoute(c, d, d, 0.0, 1.0);       // W
    t.ajoute(c, d, 1, 0.2, 1.0);       // K, of both signs
    c.constant(d, {1.5});              // alpha
  } else if (type == "ElasticiteLineaireTest") {
    t.ajoute(c, d, 1, 0.5, 0.2);
  }
  return c;
}

const char* const typesMixtes[] = {"StokesMiniBrinkman",         "StokesMiniEST",
                                   "StokesMiniRigide",           "StokesMiniRigideExtraContrainte",
                                   "StokesMiniExtraContrainte",  "NavierStokesEST",
                                   "SolveurGeneralMixte",        "ElasticiteLineaireTest"};

std::unique_ptr<SolveurLocal> solveurPour(const std::string& type, int d, int m)
{
  const std::string newton = type == "NavierStokesEST" || type == "SolveurGeneralMixte" ? "{ Newton= 1 }" : "";
  return depuisBloc(type, d, cles(m, newton));
}

// Vertex coordinates of a few different elements.
Points elementNumero(int d, int e)
{
  Points x = sommets(d);
  for (int i = 0; i <= d; ++i)
    for (int k = 0; k < d; ++k) x[i][k] = x[i][k] * (1.0 + 0.3 * e) + 0.1 * e * (i + k);
  return x;
}

// --- Right-hand side alone ------------------------------------------------------

// The element loop's right-hand-side pass calls set_parametres and
// calcul_b_loc only. Over several elements, just after a full pass over
// other data (so that nothing of the last element can stand in for the
// current one), it gives the b_loc of the full pass.
TEST(SecondMembreSeul, MemeBLocQueLaBoucleComplete)
{
  enregistre();
  for (const char* type : typesMixtes)
    for (int d : {2, 3}) {
      SCOPED_TRACE(std::string(type) + (d == 2 ? " triangle" : " tetraedre"));
      const int nbElements = 3;
      std::vector<std::unique_ptr<Simplex>> elements;
      std::vector<Champs> champs;
      for (int e = 0; e < nbElements; ++e) {
        elements.push_back(simplexe(d, elementNumero(d, e)));
        champs.push_back(champsDe(type, d, 11u + e));
      }
      auto s = solveurPour(type, d, champs[0].nombre());
      std::vector<std::vector<double>> complet;
      for (int e = 0; e < nbElements; ++e) complet.push_back(systeme(*s, *elements[e], champs[e]).second);
      for (int e = nbElements - 1; e >= 0; --e) {
        s->set_parametres(elements[e].get(), champs[e].nombre(), champs[e].valeurs.data(), nullptr);
        s->calcul_b_loc();
        const std::vector<double> seul(s->donneB_loc(), s->donneB_loc() + s->tailleB());
        compare(seul, complet[e], 1e-13, "element " + std::to_string(e));
      }
    }
}

// --- Brinkman ----------------------------------------------------------------------

struct CasBrinkman {
  const char* nom;
  int d;
  int bulle;  // "LaViscositeBulle"
};

class Brinkman : public ::testing::TestWithParam<CasBrinkman> {
protected:
  void SetUp() override { enregistre(); }
};

// Fields: viscosity, force, (bubble viscosity), K, and the source when
// `avecSource`.
Champs champsBrinkman(const CasBrinkman& c, double K, bool avecSource)
{
  Tirage t(5u);
  Champs ch;
  t.ajoute(ch, c.d, 1, 1.5, 0.5);
  t.ajoute(ch, c.d, c.d, 0.0, 2.0);
  if (c.bulle) t.ajoute(ch, c.d, 1, 2.5, 0.5);
  t.ajoute(ch, c.d, 1, K, 0.2 * K);
  if (avecSource) ch.constant(c.d, {0.8});
  return ch;
}

// K large: the system of StokesMiniTestBulle; K of order one: the Darcy
// term moves it.
TEST_P(Brinkman, TendVersLaBulleQuandKCroit)
{
  const CasBrinkman& c = GetParam();
  const int d = c.d, b = c.bulle ? 2 : 1;
  const std::string autres = "{ LaViscositeBulle= " + std::to_string(c.bulle) + " }";
  auto bulle = depuisBloc("StokesMiniTestBulle", d, cles(b + 1, autres));
  auto brinkman = depuisBloc("StokesMiniBrinkman", d, cles(b + 2, autres));
  auto e = simplexe(d, sommets(d));
  Champs grand = champsBrinkman(c, 1e12, false), moyen = champsBrinkman(c, 1.0, false);
  const auto reference = systeme(*bulle, *e, grand);
  const auto limite = systeme(*brinkman, *e, grand);
  compare(limite.first, reference.first, 1e-10, "a_loc, K = 1e12");
  compare(limite.second, reference.second, 1e-10, "b_loc, K = 1e12");
  const auto loin = systeme(*brinkman, *e, moyen).first;
  double ecart = 0.0;
  for (std::size_t k = 0; k < loin.size(); ++k) ecart = std::max(ecart, std::fabs(loin[k] - reference.first[k]));
  EXPECT_GT(ecart, 1e-2);
}

// Constant eta and K: A11 gains (eta / K) times the P1 mass, |K| (1 +
// delta_ij) / (n (n + 1)) on each component; Abb gains (eta / K) times the
// integral of b^2, 2 |K| / (n (n + 1)); Ab1 is (eta / K) times the
// integral of b N_j, |K| / n^2; a constant source s gives B2 = |K| s / n.
TEST(StokesMiniBrinkman, BlocsALaMain)
{
  enregistre();
  for (int d : {2, 3}) {
    SCOPED_TRACE(d == 2 ? "triangle" : "tetraedre");
    const int n = d + 1, nv = n * d;
    auto e = simplexe(d, sommets(d));
    Champs ch;
    ch.constant(d, {1.5});
    ch.constant(d, {1.0, -2.0, 0.5});
    ch.constant(d, {0.6});
    ch.constant(d, {0.8});
    Sonde<StokesMiniBrinkman> brinkman(d, n, 4, 2);
    Sonde<StokesMiniTestBulle> bulle(d, n, 2, 2);
    brinkman.set_parametres(e.get(), 4, ch.valeurs.data(), nullptr);
    bulle.set_parametres(e.get(), 2, ch.valeurs.data(), nullptr);
    brinkman.construit();
    bulle.construit();
    const double K = geometrie(d, sommets(d)).mesure, r = 1.5 / 0.6;
    std::vector<double> A11 = bulle.blocA11(), Abb = bulle.blocAbb(), Ab1(static_cast<std::size_t>(d * nv), 0.0);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < d; ++k) A11[(i * d + k) * nv + j * d + k] += r * K * (i == j ? 2.0 : 1.0) / (n * (n + 1));
    for (int k = 0; k < d; ++k) Abb[k * d + k] += r * 2.0 * K / (n * (n + 1));
    for (int i = 0; i < d; ++i)
      for (int j = 0; j < n; ++j) Ab1[i * nv + j * d + i] = r * K / (n * n);
    compare(brinkman.blocA11(), A11, toleranceRegle(d), "A11");
    compare(brinkman.blocAbb(), Abb, toleranceRegle(d), "Abb");
    compare(brinkman.blocAb1(), Ab1, toleranceRegle(d), "Ab1");
    compare(brinkman.blocB2(), std::vector<double>(static_cast<std::size_t>(n), 0.8 * K / n), toleranceRegle(d),
            "B2");
    compare(brinkman.blocB1(), bulle.blocB1(), 1e-14, "B1");
    compare(brinkman.blocBb(), bulle.blocBb(), 1e-14, "Bb");
  }
}

// Where the Darcy term dominates (eta / K far above eta / h^2), the
// condensed velocity block is the Darcy mass of P1 plus bubble: positive for
// a uniform velocity, between the P1 mass's (eta / K) |K| less the share
// the bubble takes, (n + 1) / (2 n), and (eta / K) |K|. A bubble block
// scaled apart from its coupling would subtract more than the mass holds.
TEST_P(Brinkman, DarcyDominantPositif)
{
  const CasBrinkman& c = GetParam();
  const int d = c.d, n = d + 1, b = c.bulle ? 2 : 1;
  auto brinkman = depuisBloc("StokesMiniBrinkman", d, cles(b + 2, "{ LaViscositeBulle= " + std::to_string(c.bulle) + " }"));
  auto e = simplexe(d, sommets(d));
  Champs ch;
  ch.constant(d, {1.0});
  ch.constant(d, {0.0, 0.0, 0.0});
  if (c.bulle) ch.constant(d, {1.0});
  const double K = 1e-8;
  ch.constant(d, {K});
  systeme(*brinkman, *e, ch);
  const double mesure = geometrie(d, sommets(d)).mesure, darcy = mesure / K;
  for (int k = 0; k < d; ++k) {
    double energie = 0.0;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) energie += entree(*brinkman, n, i, k, j, k);
    EXPECT_GT(energie, (1.0 - (n + 1.0) / (2.0 * n)) * darcy * (1.0 - 1e-6)) << "component " << k;
    EXPECT_LT(energie, darcy * (1.0 + 1e-6)) << "component " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Cas, Brinkman,
                         ::testing::Values(CasBrinkman{"triangle", 2, 0}, CasBrinkman{"tetraedre", 3, 0},
                                           CasBrinkman{"triangle_viscosite_bulle", 2, 1},
                                           CasBrinkman{"tetraedre_viscosite_bulle", 3, 1}),
                         [](const ::testing::TestParamInfo<CasBrinkman>& i) { return std::string(i.param.nom); });

// --- Tensor loads --------------------------------------------------------------------

struct CasCharge {
  const char* nom;
  const char* type;
  int d;
  int bulle;       // "LaViscositeBulle"
  int degre;       // "LeDegreSecondMembre", 0: the class's default
  double r;        // weight of the rigid load
  double D;        // D = D x (a fixed pattern)
  double tau;      // tau = tau x (another pattern), varying linearly over the element
};

// The load rows of the patterns: D_jk and tau_jk at vertex v.
double motifD(int j, int k) { return 1.0 + j - 0.5 * k; }
double motifTau(int v, int j, int k) { return 0.7 * j - k + 0.3 * v; }

class ChargesTensorielles : public ::testing::TestWithParam<CasCharge> {
protected:
  void SetUp() override { enregistre(); }
};

// The matrix, the bubble load and the pressure rows are StokesMiniTestBulle's;
// the velocity rows gain |K| sum_k (r eta D + tau(centroid))_jk dN_i/dx_k,
// which sums to zero over the nodes. tau varies linearly, so its integral is
// its centroid value whichever rule takes it.
TEST_P(ChargesTensorielles, ChargeDeVitesseSeulement)
{
  const CasCharge& c = GetParam();
  const int d = c.d, n = d + 1, bs = d + 1;
  const double eta = 1.5;
  const std::string type = c.type;
  const bool rigide = type != "StokesMiniExtraContrainte", avecTau = type != "StokesMiniRigide";
  std::string autres = "{ LaViscositeBulle= " + std::to_string(c.bulle) + " }";
  if (c.degre) autres += " { LeDegreSecondMembre= " + std::to_string(c.degre) + " }";
  Champs ch;
  ch.constant(d, {eta});
  ch.constant(d, {1.0, -2.0, 0.5});
  if (c.bulle) ch.constant(d, {2.5});
  const int propres = ch.nombre();
  if (rigide) {
    ch.constant(d, {c.r});
    ch.ajoute(d, d * d, [&](int, int x) { return c.D * motifD(x / d, x % d); });
  }
  if (avecTau) ch.ajoute(d, d * d, [&](int v, int x) { return c.tau * motifTau(v, x / d, x % d); });
  auto s = depuisBloc(c.type, d, cles(ch.nombre(), autres));
  auto bulle = depuisBloc("StokesMiniTestBulle", d, cles(propres, autres));
  auto e = simplexe(d, sommets(d));
  const auto obtenu = systeme(*s, *e, ch);
  const auto reference = systeme(*bulle, *e, ch);
  compare(obtenu.first, reference.first, 1e-14, "a_loc");

  const Geometrie g = geometrie(d, sommets(d));
  std::vector<double> attendu = reference.second;
  for (int j = 0; j < d; ++j) {
    double somme = 0.0;
    for (int i = 0; i < n; ++i) {
      double charge = 0.0;
      for (int k = 0; k < d; ++k) {
        double tauCentre = 0.0;
        for (int v = 0; v < n; ++v) tauCentre += motifTau(v, j, k) / n;
        const double t = (rigide ? c.r * eta * c.D * motifD(j, k) : 0.0) + (avecTau ? c.tau * tauCentre : 0.0);
        charge += t * g.grad[i][k];
      }
      attendu[static_cast<std::size_t>(i * bs + j)] += g.mesure * charge;
      const std::size_t r = static_cast<std::size_t>(i * bs + j);
      somme += obtenu.second[r] - reference.second[r];
    }
    EXPECT_NEAR(somme, 0.0, 1e-12) << "composante " << j;
  }
  compare(obtenu.second, attendu, toleranceRegle(d), "b_loc");
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ChargesTensorielles,
    ::testing::Values(CasCharge{"rigide_triangle", "StokesMiniRigide", 2, 0, 0, 2.0, 0.7, 0.0},
                      CasCharge{"rigide_tetraedre_bulle", "StokesMiniRigide", 3, 1, 0, 2.0, 0.7, 0.0},
                      CasCharge{"rigide_poids_nul", "StokesMiniRigide", 3, 0, 0, 0.0, 0.7, 0.0},
                      CasCharge{"rigide_tenseur_nul", "StokesMiniRigide", 2, 0, 0, 2.0, 0.0, 0.0},
                      CasCharge{"rigide_extra_triangle", "StokesMiniRigideExtraContrainte", 2, 0, 0, 2.0, 0.7, 1.3},
                      CasCharge{"rigide_extra_tetraedre_bulle", "StokesMiniRigideExtraContrainte", 3, 1, 0, 2.0, 0.7,
                                1.3},
                      CasCharge{"rigide_extra_nuls", "StokesMiniRigideExtraContrainte", 2, 0, 0, 2.0, 0.0, 0.0},
                      // More load-rule points than the centroid the stress is taken at.
                      CasCharge{"rigide_extra_degre_2", "StokesMiniRigideExtraContrainte", 3, 0, 2, 2.0, 0.7, 1.3},
                      CasCharge{"extra_triangle", "StokesMiniExtraContrainte", 2, 0, 0, 0.0, 0.0, 1.3},
                      CasCharge{"extra_tetraedre_bulle", "StokesMiniExtraContrainte", 3, 1, 0, 0.0, 0.0, 1.3},
                      CasCharge{"extra_nul", "StokesMiniExtraContrainte", 3, 0, 1, 0.0, 0.0, 0.0}),
    [](const ::testing::TestParamInfo<CasCharge>& i) { return std::string(i.param.nom); });

// --- Axis scaling ----------------------------------------------------------------------

// Fields of StokesMiniEST: viscosity, force, the scaling tensor (diagonal
// `s`, off-diagonal entries that must not matter).
Champs champsEST(int d, const std::vector<double>& s, unsigned graine)
{
  Tirage t(graine);
  Champs c;
  t.ajoute(c, d, 1, 1.5, 0.5);
  t.ajoute(c, d, d, 0.0, 2.0);
  c.ajoute(d, d * d,
           [&](int v, int x) { return x % (d + 1) == 0 ? s[static_cast<std::size_t>(x / (d + 1))] : 9.0 + v; });
  return c;
}

// S = I: StokesMiniTest's system ("LaViscositeBulle" 0, the same degree).
// S = c I: every derivative block scales by c^2, and so does the condensed
// pressure block; the loads do not move.
TEST(StokesMiniEST, IdentiteEtEchelleUniforme)
{
  enregistre();
  for (int d : {2, 3})
    for (int g : {1, 2}) {
      SCOPED_TRACE(std::to_string(d) + "D, degre " + std::to_string(g));
      const std::string degre = "{ LeDegreSecondMembre= " + std::to_string(g) + " }";
      auto est = depuisBloc("StokesMiniEST", d, cles(3, degre));
      auto test = depuisBloc("StokesMiniTest", d, cles(3, degre));
      auto e = simplexe(d, sommets(d));
      Champs identite = champsEST(d, {1.0, 1.0, 1.0}, 3u);
      const auto reference = systeme(*test, *e, identite);
      const auto unite = systeme(*est, *e, identite);
      compare(unite.first, reference.first, 1e-13, "a_loc, S = I");
      compare(unite.second, reference.second, 1e-13, "b_loc, S = I");
      const double c = 1.7;
      Champs uniforme = champsEST(d, {c, c, c}, 3u);
      const auto echelle = systeme(*est, *e, uniforme);
      std::vector<double> attendu = reference.first;
      for (double& v : attendu) v *= c * c;
      compare(echelle.first, attendu, 1e-13, "a_loc, S = c I");
      compare(echelle.second, reference.second, 1e-13, "b_loc, S = c I");
    }
}

// Per axis: A12 (velocity row (i, k)) and Ab2 (bubble row j) take s^2 of
// their axis; A11 takes s_k s_l on the transposed-gradient term and s_k s_r
// in the diagonal term.
TEST(StokesMiniEST, EchellesParAxe)
{
  enregistre();
  for (int d : {2, 3}) {
    const int n = d + 1, nv = n * d;
    const std::vector<double> s = {0.5, 2.0, 1.5};
    auto e = simplexe(d, sommets(d));
    Champs ch = champsEST(d, s, 4u);
    Sonde<StokesMiniEST> est(d, n, 3, 1);
    Sonde<StokesMiniTest> test(d, n, 2, 1);
    est.set_parametres(e.get(), 3, ch.valeurs.data(), nullptr);
    test.set_parametres(e.get(), 2, ch.valeurs.data(), nullptr);
    est.construit();
    test.construit();
    std::vector<double> A12 = test.blocA12(), Ab2 = test.blocAb2();
    for (int r = 0; r < nv; ++r)
      for (int j = 0; j < n; ++j) A12[r * n + j] *= s[r % d] * s[r % d];
    for (int j = 0; j < d; ++j)
      for (int i = 0; i < n; ++i) Ab2[j * n + i] *= s[j] * s[j];
    compare(est.blocA12(), A12, 1e-14, "A12");
    compare(est.blocAb2(), Ab2, 1e-14, "Ab2");
    // eta at the centroid.
    const double centre[4] = {1.0 / n, 1.0 / n, 1.0 / n, 1.0 / n};
    double eta = 0.0;
    ch.valeurs[0]->combinaison(centre, &eta);
    const Geometrie g = geometrie(d, sommets(d));
    std::vector<double> A11(static_cast<std::size_t>(nv * nv));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < d; ++k)
          for (int l = 0; l < d; ++l) {
            double diagonal = 0.0;
            for (int r = 0; r < d; ++r) diagonal += s[k] * s[r] * g.grad[i][r] * g.grad[j][r];
            A11[(i * d + k) * nv + j * d + l] =
                g.mesure * eta * (s[k] * s[l] * g.grad[i][l] * g.grad[j][k] + (k == l ? diagonal : 0.0));
          }
    compare(est.blocA11(), A11, 1e-13, "A11");
    EXPECT_NEAR(est.donneEchelle(1), 2.0, 0.0);
  }
}

// NavierStokesEST at rest (zero iterate and convecting velocity, density 1)
// is StokesMiniEST with the same force, Newton or not, for any scaling.
TEST(NavierStokesEST, AuReposEgaleStokesMiniEST)
{
  enregistre();
  for (int d : {2, 3})
    for (int newton : {0, 1}) {
      SCOPED_TRACE(std::to_string(d) + "D, Newton " + std::to_string(newton));
      Champs ch = champsEST(d, {0.5, 2.0, 1.5}, 6u);
      ch.constant(d, {0.0, 0.0, 0.0});
      ch.constant(d, {0.0, 0.0, 0.0});
      ch.constant(d, {1.0});
      auto ns = depuisBloc("NavierStokesEST", d, cles(6, "{ Newton= " + std::to_string(newton) + " }"));
      auto est = depuisBloc("StokesMiniEST", d, cles(3));
      auto e = simplexe(d, sommets(d));
      const auto reference = systeme(*est, *e, ch);
      const auto obtenu = systeme(*ns, *e, ch);
      compare(obtenu.first, reference.first, 1e-13, "a_loc");
      compare(obtenu.second, reference.second, 1e-13, "b_loc");
    }
}

// With S = I, NavierStokesEST is NavierStokesTest at a zero time step (its
// fields without the scaling tensor and with dt = 0): the same convection,
// Newton terms, density, force rewrite and tensor term.
TEST(NavierStokesEST, IdentiteEgaleNavierStokesTestStationnaire)
{
  enregistre();
  for (int d : {2, 3})
    for (int newton : {0, 1})
      for (int m : {6, 7}) {
        SCOPED_TRACE(std::to_string(d) + "D, Newton " + std::to_string(newton) + ", " + std::to_string(m) + " champs");
        Champs est = champsDe("NavierStokesEST", d, 8u);
        est.porteurs[2] = valeursP1(d * d, d + 1, std::vector<double>(static_cast<std::size_t>((d + 1) * d * d), 0.0));
        for (int v = 0; v <= d; ++v)
          for (int k = 0; k < d; ++k) est.porteurs[2]->getValeursNoeud(v)[k * d + k] = 1.0;
        est.valeurs[2] = est.porteurs[2].get();
        // NavierStokesTest: 0 eta, 1 f, 2 u*, 3 u0, 4 rho, 5 dt = 0, 6 T.
        Champs test;
        test.valeurs = {est.valeurs[0], est.valeurs[1], est.valeurs[3], est.valeurs[4], est.valeurs[5]};
        test.constant(d, {0.0});
        if (m == 7) test.valeurs.push_back(est.valeurs[6]);
        est.valeurs.resize(static_cast<std::size_t>(m));
        const std::string n = "{ Newton= " + std::to_string(newton) + " }";
        auto s = depuisBloc("NavierStokesEST", d, cles(m, n));
        auto reference = depuisBloc("NavierStokesTest", d, cles(m, n));
        auto e = simplexe(d, sommets(d));
        const auto attendu = systeme(*reference, *e, test);
        const auto obtenu = systeme(*s, *e, est);
        compare(obtenu.first, attendu.first, 1e-12, "a_loc");
        compare(obtenu.second, attendu.second, 1e-12, "b_loc");
      }
}

// --- General tensor element ----------------------------------------------------------

// The fields of SolveurGeneralMixte with chosen S, C, W, K and alpha (none:
// 12 fields).
struct DonneesGenerales {
  double S = 0.0, W = 0.0, K = 2.0, phi = 0.6, dt = 0.25, ecartC = 0.0;
  double alpha = -1.0;  // < 0: not given
};

Champs champsGeneraux(int d, const DonneesGenerales& x)
{
  Tirage t(21u);
  Champs c;
  t.ajoute(c, d, 1, 1.5, 0.5);
  t.ajoute(c, d, d, 0.0, 2.0);
  t.ajoute(c, d, d, 0.0, 1.0);
  t.ajoute(c, d, d, 0.0, 1.0);
  t.ajoute(c, d, 1, 1.7, 0.3);
  c.constant(d, {x.dt});
  c.constant(d, {x.phi});
  c.ajoute(d, d * d, [&](int, int k) { return x.S * (1.0 + k); });
  ajouteTenseurOrdre4(c, d, 1.3, x.ecartC);
  ajouteTenseurOrdre4(c, d, 0.9, x.ecartC);
  c.ajoute(d, d, [&](int, int k) { return x.W * (k + 1); });
  c.constant(d, {x.K});
  if (x.alpha >= 0.0) c.constant(d, {x.alpha});
  return c;
}

// An isotropic C = eta (delta_kl delta_ab + delta_kb delta_al) makes A_T
// StokesMiniTest's viscous block for that eta; the bubble tensor of the same
// form makes Abb_T the bubble block without its Kref2.
TEST(SolveurGeneralMixte, TenseurIsotropeEgaleBlocVisqueux)
{
  enregistre();
  for (int d : {2, 3}) {
    const int n = d + 1;
    auto e = simplexe(d, sommets(d));
    Champs ch = champsGeneraux(d, {});
    Sonde<SolveurGeneralMixte> general(d, n, 12, 0);
    general.set_parametres(e.get(), ch.nombre(), ch.valeurs.data(), nullptr);
    general.construit();
    Champs visqueux, bulle;
    visqueux.constant(d, {1.3});
    bulle.constant(d, {0.9});
    Sonde<StokesMiniTest> a(d, n, 1, 1), b(d, n, 1, 1);
    a.set_parametres(e.get(), 1, visqueux.valeurs.data(), nullptr);
    b.set_parametres(e.get(), 1, bulle.valeurs.data(), nullptr);
    a.construit();
    b.construit();
    compare(general.donneA_T(), a.blocA11(), 1e-13, "A_T");
    // Abb = bubble mass |K| iota rho_mean + Abb_T.
    std::vector<double> Abb = b.blocAbb();
    for (double& v : Abb) v /= kref2(d);
    const auto Ag = general.blocAbb();
    const double masse = Ag[0] - Abb[0];
    EXPECT_GT(masse, 0.0);
    for (int k = 0; k < d; ++k) Abb[k * d + k] += masse;
    compare(Ag, Abb, 1e-13, "Abb");
  }
}

struct CasPression {
  const char* nom;
  double K;
  double alpha;  // < 0: 12 fields
  double dt;
};

// A22 = -alpha iota |K| (1 + delta_ij) / (n (n + 1)) / K and B2 = -iota |K|
// phi / (n K) for a constant K > 0; nothing where K <= 0, and nothing at a
// zero time step.
TEST(SolveurGeneralMixte, BlocDePression)
{
  enregistre();
  const CasPression cas[] = {{"alpha_par_defaut", 2.0, -1.0, 0.25}, {"alpha_donne", 2.0, 2.5, 0.25},
                             {"K_nul", 0.0, 2.5, 0.25},           {"K_negatif", -3.0, -1.0, 0.25},
                             {"pas_nul", 2.0, 2.5, 0.0}};
  for (int d : {2, 3})
    for (const CasPression& c : cas) {
      const std::string nom = std::string(c.nom) + (d == 2 ? " triangle" : " tetraedre");
      const int n = d + 1;
      DonneesGenerales x;
      x.K = c.K;
      x.alpha = c.alpha;
      x.dt = c.dt;
      Champs ch = champsGeneraux(d, x);
      Sonde<SolveurGeneralMixte> s(d, n, ch.nombre(), 0);
      auto e = simplexe(d, sommets(d));
      s.set_parametres(e.get(), ch.nombre(), ch.valeurs.data(), nullptr);
      s.construit();
      const double iota = c.dt == 0.0 ? 0.0 : 1.0 / c.dt, mesure = geometrie(d, sommets(d)).mesure;
      const double alpha = c.alpha < 0.0 ? 1.0 : c.alpha, inverse = c.K > 0.0 ? 1.0 / c.K : 0.0;
      EXPECT_EQ(s.donneAlpha(), alpha) << nom;
      std::vector<double> A22(static_cast<std::size_t>(n * n)), B2(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        B2[i] = -iota * mesure * x.phi * inverse / n;
        for (int j = 0; j < n; ++j)
          A22[i * n + j] = -alpha * iota * mesure * (i == j ? 2.0 : 1.0) / (n * (n + 1)) * inverse;
      }
      compare(s.blocA22(), A22, toleranceRegle(d), nom + " A22");
      compare(s.blocB2(), B2, toleranceRegle(d), nom + " B2");
    }
}

// With S = W = 0 the velocity load is NavierStokesTest's (the rewritten
// force); a constant S adds -|K| S . grad N_i, which sums to zero over the
// nodes; a translation W adds nothing (A_T acts on the symmetric gradient).
TEST(SolveurGeneralMixte, ChargesDeVitesse)
{
  enregistre();
  for (int d : {2, 3})
    for (int newton : {0, 1}) {
      SCOPED_TRACE(std::to_string(d) + "D, Newton " + std::to_string(newton));
      const int n = d + 1, nv = n * d;
      auto e = simplexe(d, sommets(d));
      DonneesGenerales sans, avec;
      sans.ecartC = avec.ecartC = 0.05;
      avec.S = 0.4;
      avec.W = 1.3;
      Champs ch0 = champsGeneraux(d, sans), ch1 = champsGeneraux(d, avec);
      Sonde<SolveurGeneralMixte> s0(d, n, 12, newton), s1(d, n, 12, newton);
      Sonde<NavierStokesTest> ns(d, n, 6, newton);
      s0.set_parametres(e.get(), ch0.nombre(), ch0.valeurs.data(), nullptr);
      s1.set_parametres(e.get(), ch1.nombre(), ch1.valeurs.data(), nullptr);
      ns.set_parametres(e.get(), 6, ch0.valeurs.data(), nullptr);
      s0.construit();
      s1.construit();
      ns.construit();
      compare(s0.blocB1(), ns.blocB1(), 1e-13, "S = W = 0");
      const Geometrie g = geometrie(d, sommets(d));
      std::vector<double> attendu = ns.blocB1();
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < d; ++j)
          for (int k = 0; k < d; ++k) attendu[i * d + j] -= g.mesure * avec.S * (1.0 + j * d + k) * g.grad[i][k];
      compare(s1.blocB1(), attendu, 1e-13, "S constant, W translation");
      // A_T is symmetric, and so is the whole velocity block.
      const auto A = s1.donneA_T(), A11 = s1.blocA11();
      for (int r = 0; r < nv; ++r)
        for (int c = 0; c < nv; ++c) {
          ASSERT_EQ(A[r * nv + c], A[c * nv + r]) << r << " " << c;
          ASSERT_NEAR(A11[r * nv + c], A11[c * nv + r], 1e-14) << r << " " << c;
        }
    }
}

// The matrix has no convection whatever "Newton"; the key still gives the
// marks and codes of NavierStokesTest.
TEST(SolveurGeneralMixte, MarquesEtCodes)
{
  enregistre();
  for (int newton : {0, 1}) {
    auto s = depuisBloc("SolveurGeneralMixte", 2, cles(12, "{ Newton= " + std::to_string(newton) + " }"));
    EXPECT_EQ(s->estSymetrique(), newton ? 0 : 1);
    EXPECT_EQ(s->getResolution(), newton ? 4 : 9);
    auto e = simplexe(2, sommets(2));
    Champs ch = champsGeneraux(2, {});
    const auto a = systeme(*s, *e, ch).first;
    const int n = 3, bs = 3;
    for (int i = 0; i < n * bs; ++i)
      for (int j = 0; j < n * bs; ++j) {
        const auto x = [&](int r, int c) { return a[((r / bs) * n + c / bs) * bs * bs + (r % bs) * bs + c % bs]; };
        ASSERT_NEAR(x(i, j), x(j, i), 1e-13) << "Newton " << newton << " " << i << " " << j;
      }
  }
}

// --- Elasticity -------------------------------------------------------------------------

// A uniform dilatation u = eps x: in 3D the deviatoric block gives A11 u = 0;
// in any dimension the pressure rows -(q, div u) - (c p, q) vanish for the
// uniform p = -d eps / c. c = 0 leaves A22 empty.
TEST(ElasticiteLineaireTest, DilatationUniforme)
{
  enregistre();
  for (int d : {2, 3})
    for (double c : {0.0, 0.4}) {
      SCOPED_TRACE(std::to_string(d) + "D, c = " + std::to_string(c));
      const int n = d + 1, nv = n * d;
      const double eps = 0.01;
      auto e = simplexe(d, sommets(d));
      Champs ch;
      ch.constant(d, {0.8});
      ch.constant(d, {0.0, 0.0, 0.0});
      ch.constant(d, {c});
      Sonde<ElasticiteLineaireTest> s(d, n, 3);
      s.set_parametres(e.get(), 3, ch.valeurs.data(), nullptr);
      s.construit();
      std::vector<double> u(static_cast<std::size_t>(nv));
      for (int i = 0; i < n; ++i)
        for (int k = 0; k < d; ++k) u[i * d + k] = eps * sommets(d)[i][k];
      const auto A11 = s.blocA11(), A12 = s.blocA12(), A22 = s.blocA22();
      if (d == 3)
        for (int r = 0; r < nv; ++r) {
          double v = 0.0;
          for (int k = 0; k < nv; ++k) v += A11[r * nv + k] * u[k];
          EXPECT_NEAR(v, 0.0, 1e-14) << "ligne " << r;
        }
      if (c == 0.0) {
        for (double v : A22) EXPECT_EQ(v, 0.0);
        continue;
      }
      const double p = -d * eps / c;
      for (int j = 0; j < n; ++j) {
        double v = 0.0;
        for (int r = 0; r < nv; ++r) v += A12[r * n + j] * u[r];
        for (int i = 0; i < n; ++i) v += A22[j * n + i] * p;
        EXPECT_NEAR(v, 0.0, toleranceRegle(d)) << "pression " << j;
      }
    }
}

// --- Marks, names, counts ---------------------------------------------------------------

struct CasMarque {
  const char* type;
  int m;
  int newton;  // -1: no key
  int symetrique;
  int methode;
};

// Every class by name, with its name and that of its clone; symmetric mark
// and method code; each has a symmetric element matrix where its mark says so.
TEST(VariantesMixtes, NomsMarquesEtCodes)
{
  enregistre();
  const CasMarque cas[] = {{"StokesMiniBrinkman", 4, -1, 1, 9},
                           {"StokesMiniEST", 3, -1, 1, 9},
                           {"StokesMiniRigide", 4, -1, 1, 9},
                           {"StokesMiniRigideExtraContrainte", 5, -1, 1, 9},
                           {"StokesMiniExtraContrainte", 3, -1, 1, 9},
                           {"NavierStokesEST", 7, 0, 1, 9},
                           {"NavierStokesEST", 7, 1, 1, 4},
                           {"SolveurGeneralMixte", 13, 0, 1, 9},
                           {"ElasticiteLineaireTest", 3, -1, 1, 9}};
  for (const CasMarque& c : cas) {
    const std::string nom = std::string(c.type) + " Newton " + std::to_string(c.newton);
    std::unique_ptr<SolveurLocal> parNom(SolveurLocal::creeSolveurLocalParNom(c.type));
    ASSERT_NE(parNom, nullptr) << nom;
    EXPECT_EQ(parNom->donneNom(), c.type);
    std::unique_ptr<SolveurLocal> clone(parNom->Clone());
    EXPECT_EQ(clone->donneNom(), c.type);
    auto s = depuisBloc(c.type, 3, cles(c.m, c.newton >= 0 ? "{ Newton= " + std::to_string(c.newton) + " }" : ""));
    EXPECT_EQ(s->estSymetrique(), c.symetrique) << nom;
    EXPECT_EQ(s->getResolution(), c.methode) << nom;
    if (c.newton == 1 || std::string(c.type) == "NavierStokesEST") continue;
    // The tensors of the data are not symmetric, but no class puts them in
    // the matrix except through symmetric forms.
    auto e = simplexe(3, sommets(3));
    Champs ch = champsDe(c.type, 3, 2u);
    const auto a = systeme(*s, *e, ch).first;
    const int n = 4, bs = 4;
    for (int i = 0; i < n * bs; ++i)
      for (int j = 0; j < n * bs; ++j) {
        const auto x = [&](int r, int cc) { return a[((r / bs) * n + cc / bs) * bs * bs + (r % bs) * bs + cc % bs]; };
        ASSERT_NEAR(x(i, j), x(j, i), 1e-12) << nom << " " << i << " " << j;
      }
  }
}

}  // namespace
