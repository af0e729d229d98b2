// The element-wise transport solvers on one triangle (and a segment and a
// tetrahedron where the geometry matters): the time matrices against their
// closed forms, the element system against fluxes computed here from the
// vertices, the dump read back, the variants against the scalar solver they
// reduce to, and the kinetic laws against their formulas.
#include "ElementUniqueEssai.h"

#include "enregistrement/Enregistrement.h"
#include "solveurs/CinetiquesPn.h"
#include "solveurs/ConvectionPn.h"
#include "solveurs/ConvectionTenseurPn.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using essai::ElementUnique;
using Systeme = std::pair<std::vector<double>, std::vector<double>>;

class ConvectionPnEssai : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    enregistreExemplaires();
  }
};

// Outward normals of the faces of a triangle, scaled by the edge length, face
// k opposite vertex k: computed from the vertices, apart from the simplex.
std::vector<std::array<double, 2>> normales(const essai::Points& x)
{
  std::vector<std::array<double, 2>> n;
  for (int k = 0; k < 3; ++k) {
    const auto& p = x[static_cast<std::size_t>((k + 1) % 3)];
    const auto& q = x[static_cast<std::size_t>((k + 2) % 3)];
    std::array<double, 2> m = {q[1] - p[1], -(q[0] - p[0])};
    const auto& o = x[static_cast<std::size_t>(k)];
    if (m[0] * ((p[0] + q[0]) / 2 - o[0]) + m[1] * ((p[1] + q[1]) / 2 - o[1]) < 0) m = {-m[0], -m[1]};
    n.push_back(m);
  }
  return n;
}

double aire(const essai::Points& x)
{
  return std::fabs((x[1][0] - x[0][0]) * (x[2][1] - x[0][1]) - (x[1][1] - x[0][1]) * (x[2][0] - x[0][0])) / 2;
}

// Closed forms of the time matrices over [0, dt].
double Aferme(int i, int j, double dt)
{
  if (i == 0 && j == 0) return 1.0;
  return j == 0 ? 0.0 : j * std::pow(dt, i + j) / (i + j);
}
double Bferme(int i, int j, double dt) { return std::pow(dt, i + j + 1) / (i + j + 1); }

// Block `k` entry (r, c) of a system of block size bs.
double bloc(const Systeme& s, int bs, int k, int r, int c)
{
  return s.first[static_cast<std::size_t>(k * bs * bs + r * bs + c)];
}

// Solves block 0 alone: every neighbour counts as 0, as at a boundary.
std::vector<double> resoutBlocElement(const Systeme& s, int bs)
{
  std::vector<double> M(s.first.begin(), s.first.begin() + bs * bs), x(s.second.begin(), s.second.begin() + bs);
  for (int p = 0; p < bs; ++p) {
    int pivot = p;
    for (int r = p + 1; r < bs; ++r)
      if (std::fabs(M[r * bs + p]) > std::fabs(M[pivot * bs + p])) pivot = r;
    for (int c = 0; c < bs; ++c) std::swap(M[p * bs + c], M[pivot * bs + c]);
    std::swap(x[p], x[pivot]);
    for (int r = p + 1; r < bs; ++r) {
      const double f = M[r * bs + p] / M[p * bs + p];
      for (int c = p; c < bs; ++c) M[r * bs + c] -= f * M[p * bs + c];
      x[r] -= f * x[p];
    }
  }
  for (int p = bs - 1; p >= 0; --p) {
    for (int c = p + 1; c < bs; ++c) x[p] -= M[p * bs + c] * x[c];
    x[p] /= M[p * bs + p];
  }
  return x;
}

bool memesBits(const std::vector<double>& a, const std::vector<double>& b)
{
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// The three transport fields: a P0 velocity, the start values, the step.
void transport(ElementUnique& e, std::vector<double> v, std::vector<double> depart, double dt)
{
  e.p0(v);
  e.p0(depart);
  e.p0({dt});
}

TEST_F(ConvectionPnEssai, MatricesDuTempsFormesFermees)
{
  const double dt = 0.37;
  for (int ordre : {0, 1, 2}) {
    MatricesTempsPn m;
    m.initialise(ordre);
    m.prepare(dt);
    for (int i = 0; i <= ordre; ++i) {
      EXPECT_NEAR(m.t(i), std::pow(dt, i + 1) / (i + 1), 1e-15) << "ordre " << ordre << " T " << i;
      for (int j = 0; j <= ordre; ++j) {
        EXPECT_NEAR(m.a(i, j), Aferme(i, j, dt), 1e-15) << "ordre " << ordre << " A " << i << j;
        EXPECT_NEAR(m.b(i, j), Bferme(i, j, dt), 1e-15) << "ordre " << ordre << " B " << i << j;
      }
    }
  }
  // The forms written out for order 2: A = [[1, dt, dt^2], [0, dt^2/2,
  // 2dt^3/3], [0, dt^3/3, dt^4/2]].
  MatricesTempsPn m;
  m.initialise(2);
  m.prepare(dt);
  EXPECT_DOUBLE_EQ(m.a(0, 2), dt * dt);
  EXPECT_DOUBLE_EQ(m.a(1, 2), 2 * dt * dt * dt / 3);
  EXPECT_DOUBLE_EQ(m.a(2, 1), dt * dt * dt / 3);
  EXPECT_DOUBLE_EQ(m.a(2, 2), dt * dt * dt * dt / 2);
  EXPECT_DOUBLE_EQ(m.b(2, 2), std::pow(dt, 5) / 5);
}

// Block 0 holds A minus the inflow fluxes times B/V, block k + 1 the inflow
// flux of face k times B/V, b_loc the start value; a clockwise triangle gives
// the same fluxes (its normals are turned outward).
TEST_F(ConvectionPnEssai, SystemeDUnTriangle)
{
  const std::vector<double> v = {0.7, -0.4};
  const double dt = 0.25, u0 = 1.3;
  essai::Points horaire = essai::triangle;
  std::swap(horaire[1], horaire[2]);
  for (const essai::Points& x : {essai::triangle, horaire})
    for (int ordre : {0, 1, 2}) {
      ElementUnique e("ConvectionPn", 2, "{ Ordre= " + std::to_string(ordre) + " }", x);
      transport(e, v, {u0}, dt);
      const Systeme s = e.calcule();
      const int n1 = ordre + 1;
      ASSERT_EQ(e.solveur->nbInconnuesLocales(), n1);
      ASSERT_EQ(e.solveur->donneNbNoeudsLignes(), 1);
      ASSERT_EQ(e.solveur->donneNbNoeudsColonnes(), 4);
      ASSERT_EQ(e.solveur->getEntite(), 1);
      const auto n = normales(x);
      const double V = aire(x);
      double entrant = 0.0;
      for (int k = 0; k < 3; ++k) {
        const double F = v[0] * n[k][0] + v[1] * n[k][1];
        EXPECT_NEAR(e.comme<ConvectionPn>()->transport().flux(k), F, 1e-14) << "face " << k;
        if (F < 0) entrant += F;
        for (int i = 0; i < n1; ++i)
          for (int j = 0; j < n1; ++j)
            EXPECT_NEAR(bloc(s, n1, k + 1, i, j), F < 0 ? F * Bferme(i, j, dt) / V : 0.0, 1e-14)
                << "ordre " << ordre << " voisin " << k;
      }
      for (int i = 0; i < n1; ++i) {
        EXPECT_EQ(s.second[static_cast<std::size_t>(i)], i == 0 ? u0 : 0.0);
        for (int j = 0; j < n1; ++j)
          EXPECT_NEAR(bloc(s, n1, 0, i, j), Aferme(i, j, dt) - entrant * Bferme(i, j, dt) / V, 1e-14)
              << "ordre " << ordre;
      }
    }
}

// A P1 velocity is taken at the centre of each face.
TEST_F(ConvectionPnEssai, VitesseP1AuCentreDesFaces)
{
  const auto v = [](const ElementUnique::Position& p, int c) { return c == 0 ? p[0] + p[1] : 2 * p[0] - 0.5; };
  ElementUnique e("ConvectionPn", 2, "");
  e.p1(2, v);
  e.p0({1.0});
  e.p0({0.1});
  e.calcule();
  const essai::Points& x = essai::triangle;
  const auto n = normales(x);
  for (int k = 0; k < 3; ++k) {
    const auto& p = x[static_cast<std::size_t>((k + 1) % 3)];
    const auto& q = x[static_cast<std::size_t>((k + 2) % 3)];
    const ElementUnique::Position centre = {(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, 0.0};
    EXPECT_NEAR(e.comme<ConvectionPn>()->transport().flux(k), v(centre, 0) * n[k][0] + v(centre, 1) * n[k][1], 1e-14)
        << "face " << k;
  }
}

// A segment and a tetrahedron: the outward fluxes of a uniform velocity sum
// to zero; the tetrahedron with two vertices swapped (negatively oriented)
// gives the same fluxes on the same faces.
TEST_F(ConvectionPnEssai, FluxSortantsEnToutesDimensions)
{
  const auto flux = [](int d, const essai::Points& x) {
    ElementUnique e("ConvectionPn", d, "", x);
    transport(e, {0.3, -0.2, 0.5}, {1.0}, 0.1);
    e.calcule();
    const TransportPn& t = e.comme<ConvectionPn>()->transport();
    EXPECT_GT(t.mesure(), 0.0);
    std::vector<double> F;
    for (int k = 0; k <= d; ++k) F.push_back(t.flux(k));
    return F;
  };
  const std::vector<double> tetra = flux(3, essai::tetraedre);
  EXPECT_NEAR(tetra[0] + tetra[1] + tetra[2] + tetra[3], 0.0, 1e-14);
  essai::Points retourne = essai::tetraedre;
  std::swap(retourne[1], retourne[2]);
  const std::vector<double> inverse = flux(3, retourne);
  for (int k : {0, 3}) EXPECT_NEAR(inverse[k], tetra[k], 1e-14) << k;
  EXPECT_NEAR(inverse[1], tetra[2], 1e-14);
  EXPECT_NEAR(inverse[2], tetra[1], 1e-14);
  // The segment from 0.15 to 1.2 with v = 0.3: out at the end x = 1.2
  // (face 0, opposite vertex 0), in at 0.15.
  EXPECT_EQ(flux(1, essai::segment), (std::vector<double>{0.3, -0.3}));
}

// Without flow the step keeps the start value: c_0 = u_start, c_j = 0; a face
// with a flux of exactly 0 adds nothing; an inflow face at the boundary
// leaves only block 0, the implicit upwind step with 0 outside.
TEST_F(ConvectionPnEssai, SolutionsSansVoisin)
{
  const double dt = 0.3, u0 = 2.5;
  for (int ordre : {0, 1, 2}) {
    ElementUnique e("ConvectionPn", 2, "{ Ordre= " + std::to_string(ordre) + " }");
    transport(e, {0.0, 0.0}, {u0}, dt);
    const std::vector<double> c = resoutBlocElement(e.calcule(), ordre + 1);
    for (int j = 0; j <= ordre; ++j) EXPECT_NEAR(c[j], j == 0 ? u0 : 0.0, 1e-12) << "ordre " << ordre;
  }
  // v along edge 2 (from vertex 0 to 1): face 2 has a zero flux.
  const essai::Points& x = essai::triangle;
  const std::vector<double> le_long = {x[1][0] - x[0][0], x[1][1] - x[0][1]};
  ElementUnique e("ConvectionPn", 2, "");
  transport(e, le_long, {u0}, dt);
  const Systeme s = e.calcule();
  EXPECT_NEAR(e.comme<ConvectionPn>()->transport().flux(2), 0.0, 1e-15);
  EXPECT_EQ(bloc(s, 1, 3, 0, 0), 0.0);
  // Order 0: c_0 (1 - dt sum_inflow F / V) = u_start.
  const TransportPn& t = e.comme<ConvectionPn>()->transport();
  double entrant = 0.0;
  for (int k = 0; k < 3; ++k) entrant += std::min(t.flux(k), 0.0);
  ASSERT_LT(entrant, 0.0);
  EXPECT_NEAR(resoutBlocElement(s, 1)[0], u0 / (1 - dt * entrant / aire(x)), 1e-13);
}

// With inflow only from the boundary (outside 0) an element decays as
// du/dt = -z/dt u, z = -dt sum_inflow F / V: the time-discontinuous scheme of
// order n gives at the end of the step the (n, n+1) Pade approximant of
// exp(-z), 1/(1 + z), (1 - z/3)/(1 + 2z/3 + z^2/6) and
// (1 - 2z/5 + z^2/20)/(1 + 3z/5 + 3z^2/20 + z^3/60).
TEST_F(ConvectionPnEssai, DecroissanceEnFinDePas)
{
  const double dt = 0.3, u0 = 2.0;
  for (int ordre : {0, 1, 2}) {
    ElementUnique e("ConvectionPn", 2, "{ Ordre= " + std::to_string(ordre) + " }");
    transport(e, {0.7, -0.4}, {u0}, dt);
    const Systeme s = e.calcule();
    const TransportPn& t = e.comme<ConvectionPn>()->transport();
    double z = 0.0;
    for (int k = 0; k < 3; ++k) z -= dt * std::min(t.flux(k), 0.0) / t.mesure();
    const double pade[3] = {1 / (1 + z), (1 - z / 3) / (1 + 2 * z / 3 + z * z / 6),
                            (1 - 2 * z / 5 + z * z / 20) / (1 + 3 * z / 5 + 3 * z * z / 20 + z * z * z / 60)};
    const std::vector<double> c = resoutBlocElement(s, ordre + 1);
    double fin = 0.0;
    for (int j = ordre; j >= 0; --j) fin = fin * dt + c[j];
    EXPECT_NEAR(fin, u0 * pade[ordre], 1e-12) << "ordre " << ordre << ", z = " << z;
  }
}

// A boundary-face row of the mesh (its last node a placeholder at the
// largest finite double) has no flow and no diffusion: its value stays its
// start value (plus its own kinetics), the value its neighbour sees enter.
TEST_F(ConvectionPnEssai, LigneDeFaceFrontiere)
{
  essai::Points face = essai::triangle;
  face[2] = {std::numeric_limits<double>::max(), 0.0, 0.0};
  const double dt = 0.2, u0 = 0.7;
  for (const char* type : {"ConvectionPn", "ConvectionDiffusionPn", "ConvectionVecteurPn"}) {
    ElementUnique e(type, 2, "{ Ordre= 1 }", face);
    transport(e, {0.7, -0.4}, {u0}, dt);
    e.p0({1.0});
    e.p0({0.5});
    e.p0({0.0});
    const Systeme s = e.calcule();
    for (double x : s.first) ASSERT_TRUE(std::isfinite(x)) << type;
    for (int k = 1; k < 4; ++k)
      for (int i = 0; i < 4; ++i) EXPECT_EQ(s.first[static_cast<std::size_t>(k * 4 + i)], 0.0) << type << " " << k;
    const std::vector<double> c = resoutBlocElement(s, 2);
    EXPECT_DOUBLE_EQ(c[0], u0) << type;
    EXPECT_EQ(c[1], 0.0) << type;
  }
}

// The matrices follow the step: after another step the system is bit for
// bit that of a fresh solver, and a constant step gives the same bits again.
TEST_F(ConvectionPnEssai, PasDeTempsChange)
{
  const std::vector<std::string> types = {"ConvectionPn", "ConvectionVecteurPn", "ConvectionDiffusionPn",
                                          "IsayevP0Pn", "AvramiDirectP0Pn", "ConvectionTenseurPn"};
  for (const std::string& type : types) {
    const auto champs = [&](ElementUnique& e, double dt) {
      transport(e, {0.7, -0.4}, {0.2, 0.1, 0.4}, dt);
      e.p0({1.0, 0.5, -0.1, 0.3});  // 3: h, temperature, k, xi3
      e.p0({0.8});                   // 4: D, xi4
      e.p0({0.6, 0.1, -0.2, 0.4});   // 5: s, G
    };
    ElementUnique change(type, 2, "{ Ordre= 2 }");
    champs(change, 0.1);
    const Systeme premier = change.calcule();
    change.champs = {};
    champs(change, 0.4);
    const Systeme apres = change.calcule();
    ElementUnique neuf(type, 2, "{ Ordre= 2 }");
    champs(neuf, 0.4);
    const Systeme attendu = neuf.calcule();
    EXPECT_TRUE(memesBits(apres.first, attendu.first)) << type;
    EXPECT_TRUE(memesBits(apres.second, attendu.second)) << type;
    EXPECT_FALSE(memesBits(premier.first, attendu.first)) << type;
    const Systeme encore = neuf.calcule();
    EXPECT_TRUE(memesBits(encore.first, attendu.first)) << type;
  }
}

// The dump, read back into a solver of the same sizes, gives the same
// doubles; a dump of the wrong shape or a short one is refused.
TEST_F(ConvectionPnEssai, AfficheEtLire)
{
  for (const char* type : {"ConvectionPn", "ConvectionVecteurPn", "ConvectionTenseurPn"}) {
    ElementUnique e(type, 2, "{ Ordre= 1 } { Dimension= 2 }");
    transport(e, {0.7, -0.4}, {1.0 / 3, 2.0 / 7, 0.1}, 0.1);
    e.p0({1.0});
    e.p0({1.0});
    e.p0({0.6, 0.1, -0.2, 0.4});
    const Systeme s = e.calcule();
    std::stringstream flux;
    e.solveur->affiche(flux);
    std::string premiere;
    std::getline(flux, premiere);
    EXPECT_EQ(premiere, "3") << type;
    flux.seekg(0);
    ElementUnique relu(type, 2, "{ Ordre= 1 } { Dimension= 2 }");
    relu.solveur->lire(flux);
    EXPECT_TRUE(memesBits(std::vector<double>(relu.solveur->donneA_loc(), relu.solveur->donneA_loc() + s.first.size()),
                          s.first))
        << type;
    EXPECT_TRUE(memesBits(std::vector<double>(relu.solveur->donneB_loc(), relu.solveur->donneB_loc() + s.second.size()),
                          s.second))
        << type;
  }
  struct Cas {
    std::string texte;
    const char* message;
  };
  const std::string b = "1 0\n";
  std::string a16;
  for (int i = 0; i < 16; ++i) a16 += "0.5 ";
  for (const Cas& c : {Cas{"-3\n" + b + a16, "nombre de faces -3 invalide"},
                       Cas{"4\n" + b + a16, "4 faces lues, 3 attendues"},
                       Cas{"99999999999999\n" + b + a16, "nombre de faces 99999999999999 invalide"},
                       Cas{"3\n" + b + "0.5 0.5", "matrice : 2 valeurs lues sur 16"},
                       Cas{"3\n1 x\n" + a16, "second membre : 1 valeurs lues sur 2"},
                       Cas{"", "nombre de faces illisible"}}) {
    EXPECT_EXIT(essai::sortieSurErreur([&] {
                  ElementUnique e("ConvectionPn", 2, "{ Ordre= 1 }");
                  std::istringstream flux(c.texte);
                  e.solveur->lire(flux);
                }),
                ::testing::ExitedWithCode(1), std::string("Erreur : ConvectionPn::lire : ") + c.message)
        << c.texte;
  }
}

// Data refused when the block is read.
TEST_F(ConvectionPnEssai, BlocRefuse)
{
  struct Cas {
    const char* type;
    int d;
    const char* cles;
    const char* message;
  };
  for (const Cas& c : {Cas{"ConvectionPn", 2, "{ Ordre= -1 }", "Erreur : ConvectionPn : Ordre -1 hors de"},
                       Cas{"IsayevP0Pn", 2, "{ Ordre= -2 }", "Erreur : IsayevP0Pn : Ordre -2 hors de"},
                       Cas{"ConvectionVecteurPn", 2, "{ Dimension= 0 }", "Erreur : ConvectionVecteurPn : Dimension 0"},
                       Cas{"ConvectionTenseurPn", 1, "", "Erreur : ConvectionTenseurPn : tenseurs de dimension 1"},
                       Cas{"MaxwellPn", 1, "", "Erreur : MaxwellPn : tenseurs de dimension 1"}})
    EXPECT_EXIT(essai::sortieSurErreur([&] { ElementUnique e(c.type, c.d, c.cles); }), ::testing::ExitedWithCode(1),
                c.message)
        << c.type << " " << c.cles;
  // Fewer fields than an element reads: refused at the element.
  EXPECT_EXIT(essai::sortieSurErreur([&] {
                ElementUnique e("ConvectionDiffusionPn", 2, "");
                transport(e, {0.0, 0.0}, {1.0}, 0.1);
                e.calcule();
              }),
              ::testing::ExitedWithCode(1), "Erreur : ConvectionDiffusionPn : 3 champs parametres donnes, 6");
}

// The variants reduce to the scalar solver: one component, no diffusion nor
// source, no velocity gradient.
TEST_F(ConvectionPnEssai, VariantesReduitesAuScalaire)
{
  const std::vector<double> v = {0.7, -0.4};
  const double dt = 0.2;
  for (int ordre : {0, 2}) {
    const std::string o = "{ Ordre= " + std::to_string(ordre) + " }";
    ElementUnique scalaire("ConvectionPn", 2, o);
    transport(scalaire, v, {1.5}, dt);
    const Systeme attendu = scalaire.calcule();

    ElementUnique vecteur("ConvectionVecteurPn", 2, o);
    transport(vecteur, v, {1.5}, dt);
    EXPECT_EQ(vecteur.calcule(), attendu) << "vecteur, ordre " << ordre;

    ElementUnique diffusion("ConvectionDiffusionPn", 2, o);
    transport(diffusion, v, {1.5}, dt);
    diffusion.p0({2.0});
    diffusion.p0({0.0});
    diffusion.p0({0.0});
    EXPECT_EQ(diffusion.calcule(), attendu) << "diffusion, ordre " << ordre;
  }
  // Two components with different start values: two copies of the scalar
  // system, never coupled.
  ElementUnique vecteur("ConvectionVecteurPn", 2, "{ Ordre= 1 } { Dimension= 2 }");
  transport(vecteur, v, {1.5, -4.0}, dt);
  const Systeme s = vecteur.calcule();
  ElementUnique scalaire("ConvectionPn", 2, "{ Ordre= 1 }");
  transport(scalaire, v, {1.5}, dt);
  const Systeme un = scalaire.calcule();
  for (int k = 0; k < 4; ++k)
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        EXPECT_EQ(bloc(s, 4, k, r, c), r % 2 == c % 2 ? bloc(un, 2, k, r / 2, c / 2) : 0.0) << k << r << c;
  EXPECT_EQ(s.second, (std::vector<double>{1.5, -4.0, 0.0, 0.0}));
}

// At rest and order 0: c_0 + (dt/V) sum_k kappa_k (c_0 - c_0^k) = u_start +
// s dt, kappa_k = D (3/2) |n_k|^2 / (h_0 + h_k+1); a P0 conductance gives the
// element's own value on both sides. Order 1 source weights: [dt, dt^2/2].
TEST_F(ConvectionPnEssai, DiffusionAuRepos)
{
  const double dt = 0.2, D = 0.3, h = 0.5, source = 4.0, u0 = 1.5;
  ElementUnique e("ConvectionDiffusionPn", 2, "");
  transport(e, {0.0, 0.0}, {u0}, dt);
  e.p0({h});
  e.p0({D});
  e.p0({source});
  const Systeme s = e.calcule();
  const auto n = normales(essai::triangle);
  const double V = aire(essai::triangle);
  double somme = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double kappa = D * 1.5 * (n[k][0] * n[k][0] + n[k][1] * n[k][1]) / (2 * h);
    EXPECT_NEAR(bloc(s, 1, k + 1, 0, 0), -dt * kappa / V, 1e-14) << "face " << k;
    somme += kappa;
  }
  EXPECT_NEAR(bloc(s, 1, 0, 0, 0), 1 + dt * somme / V, 1e-14);
  EXPECT_NEAR(s.second[0], u0 + source * dt, 1e-14);

  ElementUnique un("ConvectionDiffusionPn", 2, "{ Ordre= 1 }");
  transport(un, {0.0, 0.0}, {u0}, dt);
  un.p0({h});
  un.p0({0.0});
  un.p0({source});
  EXPECT_EQ(un.calcule().second, (std::vector<double>{u0 + source * dt, source * dt * dt / 2}));
}

// The tensor coupling: none without gradient (the vector solver with b
// components); with xi3 = xi4 = 1 and G = [[0, g], [0, 0]] the term
// -(G^T A + A G), whose matrix on (xx, xy, yy) is [[0, 0, 0], [-g, 0, 0],
// [0, -2g, 0]]; a cap below the shear rate scales it; c_K = 0 removes it.
TEST_F(ConvectionPnEssai, CouplageDesTenseurs)
{
  const std::vector<double> v = {0.7, -0.4};
  const double dt = 0.2, g = 1.5;
  const auto tenseur = [&](const std::vector<double>& G, int nbChamps, double plafond, double cK) {
    auto e = std::make_unique<ElementUnique>("ConvectionTenseurPn", 2, "{ Ordre= 1 }");
    transport(*e, v, {0.4, 0.1, 0.6}, dt);
    e->p0({1.0});
    e->p0({1.0});
    e->p0(G);
    if (nbChamps > 6) e->p0({plafond});
    if (nbChamps > 7) e->p0({cK});
    if (nbChamps > 8) e->p0({cK});
    return e;
  };
  ElementUnique vecteur("ConvectionVecteurPn", 2, "{ Ordre= 1 } { Dimension= 3 }");
  transport(vecteur, v, {0.4, 0.1, 0.6}, dt);
  const Systeme sansCouplage = vecteur.calcule();
  EXPECT_EQ(tenseur({0, 0, 0, 0}, 6, 0, 0)->calcule(), sansCouplage);
  EXPECT_EQ(tenseur({0, g, 0, 0}, 9, 0, 0.0)->calcule(), sansCouplage);

  struct Cas {
    int nbChamps;
    double plafond;
    double echelle;  // of K
  };
  for (const Cas& c : {Cas{6, 0.0, 1.0}, Cas{8, 0.0, 1.0}, Cas{8, g / 2, 0.5}, Cas{8, 2 * g, 1.0},
                       Cas{9, g / 2, 0.5}}) {
    auto e = tenseur({0, g, 0, 0}, c.nbChamps, c.plafond, 1.0);
    const Systeme s = e->calcule();
    const std::vector<double> K = {0, 0, 0, -g, 0, 0, 0, -2 * g, 0};
    const auto* t = e->comme<ConvectionTenseurPn>();
    for (int r = 0; r < 9; ++r) EXPECT_NEAR(t->couplage()[r], c.echelle * K[r], 1e-15) << c.nbChamps << " " << r;
    EXPECT_NEAR(t->donneTauxCisaillement(), c.echelle * g, 1e-15);
    // Time sub-block (1, 0) of block 0 starts at row 3, column 0.
    for (int r = 0; r < 3; ++r)
      for (int col = 0; col < 3; ++col)
        EXPECT_NEAR(bloc(s, 6, 0, 3 + r, col) - bloc(sansCouplage, 6, 0, 3 + r, col),
                    Bferme(1, 0, dt) * c.echelle * K[r * 3 + col], 1e-15);
  }
}

// Fields 6 and on: 6 not read, 7 lambda, 8 X or eta, 9 P9 or c.
// Orientation relaxes to I/d without a time scale (lambda = 0) whatever the
// flow, order 1 included; its s is 2 sum G_ij X_ij; Maxwell without
// gradient relaxes: lambda (tau - tau0)/dt + c tau = 0 at order 0.
TEST_F(ConvectionPnEssai, OrientationEtMaxwell)
{
  const std::vector<double> v = {0.7, -0.4};
  const double dt = 0.2;
  for (int nbChamps : {9, 10}) {
    ElementUnique e("OrientationPn", 2, "{ Ordre= 1 }");
    transport(e, v, {0.9, 0.2, 0.1}, dt);
    e.p0({1.0});
    e.p0({0.5});
    e.p0({0.3, 1.2, -0.4, 0.7});
    e.p0({0.0});  // 6: not read
    e.p0({0.0});
    e.p0({0.6, 0.25, 0.4});
    if (nbChamps == 10) e.p0({0.1, 0.0, 0.2});
    const Systeme s = e.calcule();
    const std::vector<double> c = resoutBlocElement(s, 6);
    const std::vector<double> attendu = {0.5, 0, 0.5, 0, 0, 0};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(c[k], attendu[k], 1e-12) << nbChamps << " " << k;
    EXPECT_NEAR(e.comme<OrientationPn>()->donneS(), 2 * (0.3 * 0.6 + (1.2 - 0.4) * 0.25 + 0.7 * 0.4), 1e-15);
  }
  ElementUnique e3("OrientationPn", 3, "");
  transport(e3, {0, 0, 0}, {1, 0, 0, 0, 0, 0}, dt);
  e3.p0({1.0});
  e3.p0({1.0});
  e3.p0(std::vector<double>(9, 0.0));
  e3.p0({0.0});
  e3.p0({0.0});
  e3.p0(std::vector<double>(6, 0.0));
  const std::vector<double> c3 = resoutBlocElement(e3.calcule(), 6);
  const std::vector<double> iso3 = {0.3333, 0, 0, 0.3333, 0, 0.3333};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(c3[k], iso3[k], 1e-15) << k;

  const double lambda = 0.7, cMaxwell = 2.0;
  for (int nbChamps : {9, 10}) {
    ElementUnique m("MaxwellPn", 2, "");
    transport(m, {0.0, 0.0}, {1.0, -2.0, 3.0}, dt);
    m.p0({1.0});
    m.p0({1.0});
    m.p0({0, 0, 0, 0});
    m.p0({0.0});
    m.p0({lambda});
    m.p0({5.0});
    if (nbChamps == 10) m.p0({cMaxwell});
    const double c = nbChamps == 10 ? cMaxwell : 1.0;
    const std::vector<double> tau = resoutBlocElement(m.calcule(), 3);
    const std::vector<double> tau0 = {1.0, -2.0, 3.0};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(tau[k], lambda * tau0[k] / (lambda + c * dt), 1e-14) << nbChamps;
  }
  // Driven by the strain rate at rest from zero, without coupling (xi3 =
  // xi4 = 0): lambda tau/dt + tau = eta (G + G^T).
  ElementUnique m("MaxwellPn", 2, "");
  transport(m, {0.0, 0.0}, {0, 0, 0}, dt);
  m.p0({0.0});
  m.p0({0.0});
  m.p0({0.2, 1.0, 0.0, -0.3});
  m.p0({0.0});
  m.p0({lambda});
  m.p0({5.0});
  const std::vector<double> tau = resoutBlocElement(m.calcule(), 3);
  const std::vector<double> S = {0.4, 1.0, -0.6};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(tau[k], 5.0 * S[k] * dt / (lambda + dt), 1e-14);
}

// The kinetics at rest, against their formulas: the right-hand side of order
// 0 is alpha_start + dt r, of order 1 [alpha_start + dt r, dt^2/2 r].
TEST_F(ConvectionPnEssai, Cinetiques)
{
  const double dt = 0.1, T = 150.0, TK = T + 273.15;
  struct Cas {
    const char* nom;
    const char* type;
    const char* cles;
    double alpha;
    double r;  // expected rate
  };
  const Cas cas[] = {
      {"Isayev induction", "IsayevP0Pn", "{ module_temps_induction= 4 } { energie_activation_temps_induction= 300 }",
       -0.5, 1 / (4 * std::exp(300 / TK))},
      {"Isayev n = 1", "IsayevP0Pn", "{ un_sur_temps_relaxation= 2 } { energie_activation= 500 }", 0.3,
       2 * std::exp(-500 / TK) * 0.7 * 0.7},
      {"Isayev n = 2 en 0", "IsayevP0Pn", "{ un_sur_temps_relaxation= 2 } { exposant= 2 }", 0.0, 0.0},
      {"Isayev n = 3", "IsayevP0Pn", "{ un_sur_temps_relaxation= 2 } { exposant= 3 }", 0.4,
       std::cbrt(2.0) * std::pow(0.4, 2.0 / 3) * std::pow(0.6, 4.0 / 3)},
      {"Kamal", "KamalP0Pn",
       "{ un_sur_temps_relaxation_k1= 3 } { un_sur_temps_relaxation_k2= 5 } { exposant_n= 2 } { exposant_m= 0.5 } "
       "{ energie_activation_k1= 100 } { energie_activation_k2= 200 }",
       0.25, (3 * std::exp(-100 / TK) + 5 * std::exp(-200 / TK) * 0.5) * 0.75 * 0.75},
      {"Kamal, vitesse_expansion l'emporte", "KamalP0Pn",
       "{ un_sur_temps_relaxation_k2= 5 } { vitesse_expansion= 7 }", 0.25, 7 * 0.25 * 0.75},
      {"Kamal A2 = 0", "KamalP0Pn", "{ un_sur_temps_relaxation_k1= 3 } { exposant_n= 3 }", 0.5, 3 * 0.125},
      {"Piloyan en 0", "PiloyanP0Pn", "{ un_sur_temps_relaxation= 3 } { energie_activation= 50 } { exposant_m= 2 }",
       0.0, 3 * std::exp(-50 / TK) * 1e-4},
      {"Piloyan", "PiloyanP0Pn", "{ un_sur_temps_relaxation= 3 } { exposant_n= 2 }", 0.5, 3 * 0.51 * 0.25},
  };
  for (const Cas& c : cas)
    for (int ordre : {0, 1}) {
      ElementUnique e(c.type, 2, std::string(c.cles) + " { Ordre= " + std::to_string(ordre) + " }");
      transport(e, {0.0, 0.0}, {c.alpha}, dt);
      e.p0({T});
      const Systeme s = e.calcule();
      EXPECT_NEAR(s.second[0], c.alpha + dt * c.r, 1e-14) << c.nom;
      if (ordre == 1) {
        EXPECT_NEAR(s.second[1], dt * dt / 2 * c.r, 1e-15) << c.nom;
      }
      EXPECT_NEAR(static_cast<CinetiqueP0Pn*>(e.solveur.get())->vitesse(c.alpha, TK), c.r, 1e-15) << c.nom;
    }
  // The reaction rates nothing calls: Piloyan's without its shift, Kamal's
  // at a temperature in degrees Celsius, Isayev's 0 in induction.
  ElementUnique piloyan("PiloyanP0Pn", 2, "{ un_sur_temps_relaxation= 3 } { exposant_m= 2 }");
  EXPECT_EQ(piloyan.solveur->vitesseReaction(0.0, T), 0.0);
  ElementUnique kamal("KamalP0Pn", 2, "{ un_sur_temps_relaxation_k1= 3 } { energie_activation_k1= 100 }");
  EXPECT_DOUBLE_EQ(kamal.solveur->vitesseReaction(0.5, T), 3 * std::exp(-100 / TK) * 0.5);
  ElementUnique isayev("IsayevP0Pn", 2, "{ module_temps_induction= 4 }");
  EXPECT_EQ(isayev.solveur->vitesseReaction(-0.5, T), 0.0);
  std::unique_ptr<double[]> p(kamal.solveur->donneParametresCinetique());
  EXPECT_EQ(p[0], 3.0);
  EXPECT_EQ(p[2], 100.0);
}

// Avrami at rest and order 0: alpha = (alpha_start + k dt)/(1 + k dt); a rate
// constant of 0 counts as 1e-6. Coran: in induction x1 grows by dt/tau_i and
// x3 stays; past it the cure rates apply.
TEST_F(ConvectionPnEssai, AvramiEtCoran)
{
  const double dt = 0.1, alpha = 0.2;
  for (double k : {3.0, 0.0, 1e-6}) {
    ElementUnique e("AvramiDirectP0Pn", 2, "");
    transport(e, {0.0, 0.0}, {alpha}, dt);
    e.p0({k});
    const double attendu = (alpha + std::max(k, 1e-6) * dt) / (1 + std::max(k, 1e-6) * dt);
    EXPECT_NEAR(resoutBlocElement(e.calcule(), 1)[0], attendu, 1e-12) << "k = " << k;
  }
  const double T = 100.0, TK = T + 273.15;
  const std::string cles =
      "{ un_sur_temps_relaxation_k= 2 } { un_sur_temps_relaxation_kp= 0.5 } { un_sur_temps_relaxation_k1= 0.7 } "
      "{ un_sur_temps_relaxation_k2= 1.1 } { un_sur_temps_relaxation_k6= 0.3 } { module_temps_induction= 5 } "
      "{ energie_activation_temps_induction= 80 } { Dimension= 2 }";
  const double K = 2, Kp = 0.5, K1 = 0.7, K2 = 1.1, K6 = 0.3, tau = 5 * std::exp(80 / TK);
  struct Cas {
    std::vector<double> x;
    std::vector<double> r;
  };
  for (const Cas& c : {Cas{{0.1, -0.5, 0.4, 0.2}, {K * K2 * 0.6 / 0.4, 1 / tau, 0.4 * (K2 - K1) - K2, 0.0}},
                       Cas{{0.1, 0.5, 0.4, 0.2}, {(K2 - K6) * 0.8 / Kp - K6 * 0.1, 0.0, 0.0, K2 * 0.8}}}) {
    ElementUnique e("CoranP0Pn", 2, cles);
    ASSERT_EQ(e.solveur->nbInconnuesLocales(), 4);
    transport(e, {0.0, 0.0}, c.x, dt);
    e.p0({T});
    const Systeme s = e.calcule();
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(s.second[k], c.x[k] + dt * c.r[k], 1e-13) << k;
  }
}

}  // namespace
