// The boundary-face solvers on one face row: tractions, the penalty and the
// four contact solvers, against values computed here from the vertices.
#include "UnElementEssai.h"

#include "enregistrement/Enregistrement.h"
#include "solveurs/SolveurFrontiereLocal.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace unelement;

// Every test starts from the same global state: verbose mode off and the exemplars registered,
// because the tests then ask for solvers by their type name. The distance message test also
// compares the whole captured standard output, so any extra print would make it fail.
class FrontiereEssai : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    enregistreExemplaires();
  }
};

// Face vertices (the first d points) and a last point off the face.
Sommets ligne(int d)
{
  // Both faces are slanted, so every component of their normal is nonzero; tests that expect a
  // load on each free component rely on this. In 2D the edge is (1.2, 0.5), of length 1.3. The
  // third coordinate is 0 and plays no part there.
  if (d == 2) return {{0.2, 0.1, 0}, {1.4, 0.6, 0}, {0.5, 0.9, 0}};
  return {{0.1, 0.0, 0.2}, {1.2, 0.3, 0.1}, {0.2, 1.1, 0.3}, {0.3, 0.2, 0.9}};
}

// Unit normal of the face as the face simplex gives it, and the measure.
void normaleEtMesure(int d, const Sommets& x, double* n, double& mesure)
{
  // The edge is turned a quarter turn counterclockwise, so the vertex order fixes the sign: (1.2,
  // 0.5) gives n = (-5/13, 12/13), toward the off-face point of ligne(2). n[2] is left unset in
  // 2D, so callers may read only the first d components.
  if (d == 2) {
    const double ex = x[1][0] - x[0][0], ey = x[1][1] - x[0][1];
    mesure = std::hypot(ex, ey);
    n[0] = -ey / mesure;
    n[1] = ex / mesure;
    return;
  }
  double a[3], b[3];
  for (int k = 0; k < 3; ++k) {
    a[k] = x[1][k] - x[0][k];
    b[k] = x[2][k] - x[0][k];
  }
  const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const double l = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  // The cross product of two edges has twice the triangle's area as its length, and its direction
  // follows the vertex order. For ligne(3) it is (0.14, -0.12, 1.18), which also points to the
  // side of the last vertex.
  mesure = l / 2.0;
  for (int k = 0; k < 3; ++k) n[k] = c[k] / l;
}

// The exact face integral of a P1 function with node values v against
// face shape function i: |F| (2 v_i + sum of the others) / 6 on a segment,
// / 12 on a triangle.
double integraleP1(int d, double mesure, const std::vector<double>& v, int i)
{
  // The sum stops at d, so v may carry a value for the off-face vertex without changing the
  // result. With v = {1, 4, 100} on the segment of length 1.3, s = 5: node 0 gets 1.3 * 6 / 6 =
  // 1.3 and node 1 gets 1.3 * 9 / 6 = 1.95, which add up to the length times the mean 2.5.
  double s = 0.0;
  for (int j = 0; j < d; ++j) s += v[static_cast<std::size_t>(j)];
  return mesure * (s + v[static_cast<std::size_t>(i)]) / (d == 2 ? 6.0 : 12.0);
}

TEST_F(FrontiereEssai, PressionEtTractionSurUnSegmentEtUnTriangle)
{
  for (int d : {2, 3}) {
    const int bs = d + 1, nn = d + 1;
    const Sommets x = ligne(d);
    std::unique_ptr<Simplex> face = simplexeFace(d, x);
    double n[3], mesure = 0.0;
    normaleEtMesure(d, x, n, mesure);
    // The last slot's values must not count.
    const std::vector<double> p = d == 2 ? std::vector<double>{1.0, 4.0, 100.0} : std::vector<double>{1.0, 4.0, -2.0, 100.0};
    // This is the second field, the one IndicateurDeFaceChargee varies; ones at all nodes make the
    // face loaded.
    const std::vector<double> un(static_cast<std::size_t>(nn), 1.0);
    ConditionsLibres libres(nn);
    {
      auto s = solveurFrontiere("SFLContrainte", d, bs, 2);
      Valeurs v;
      v.p1(p).p1(un);
      const Systeme r = calculeFace(*s, *face, v, &libres.table);
      for (int i = 0; i < nn; ++i)
        for (int k = 0; k < bs; ++k) {
          // The system has rows for all d + 1 vertices and d + 1 components, but a load may reach
          // only face nodes (i < d) and velocity components (k < d). The other rows must stay at
          // zero.
          const double attendu = i < d && k < d ? integraleP1(d, mesure, p, i) * n[k] : 0.0;
          EXPECT_NEAR(r.b[static_cast<std::size_t>(i * bs + k)], attendu, 1e-12) << "pression d=" << d << " " << i << "," << k;
        }
      EXPECT_DOUBLE_EQ(maximum(r.a), 0.0);
    }
    {
      // d + 1 components: the last one is not a traction component.
      auto s = solveurFrontiere("SFLContrainteVect", d, bs, 2);
      Valeurs v;
      // The formula differs by component, so a swapped or repeated component would show. Node 1 (p
      // = 4) has 4 * 2 + 1 = 9 as its component 1. In 2D, component 1 is {3, 9} on the face and
      // node 0 expects 1.3 * (12 + 3) / 6 = 3.25.
      v.p1(d + 1, nn, [&](int j, int c) { return p[static_cast<std::size_t>(j)] * (c + 1) + c; }).p1(un);
      const Systeme r = calculeFace(*s, *face, v, &libres.table);
      for (int i = 0; i < nn; ++i)
        for (int k = 0; k < bs; ++k) {
          std::vector<double> t;
          for (int j = 0; j < nn; ++j) t.push_back(p[static_cast<std::size_t>(j)] * (k + 1) + k);
          const double attendu = i < d && k < d ? integraleP1(d, mesure, t, i) : 0.0;
          EXPECT_NEAR(r.b[static_cast<std::size_t>(i * bs + k)], attendu, 1e-12) << "traction d=" << d << " " << i << "," << k;
        }
    }
  }
}

TEST_F(FrontiereEssai, IndicateurDeFaceChargee)
{
  struct Cas {
    int d;
    std::vector<double> indicateur;  // face nodes, then the last slot
    bool chargee;
  };
  // The expected flags fit a threshold on the sum over the d face nodes, not a test of each node.
  // In 3D {2, 0, 1} sums to 3 and loads the face although one node is 0, while {0.999, 1, 1} sums
  // to 2.999 and does not. The 2D case {1, 0, 1} stays unloaded because its last 1 belongs to the
  // off-face vertex.
  const std::vector<Cas> cas = {{2, {1, 1, 0}, true},      {2, {1, 0, 1}, false},    {2, {0.999, 1, 1}, false},
                                {2, {1.5, 1.2, 0}, true},  {3, {2, 0, 1, 0}, true},  {3, {1, 1, 0, 1}, false},
                                {3, {1, 1, 1, 0}, true},   {3, {0.999, 1, 1, 0}, false}};
  for (const Cas& c : cas)
    for (const std::string type : {"SFLContrainte", "SFLContrainteVect"}) {
      const int bs = c.d + 1, nn = c.d + 1;
      const Sommets x = ligne(c.d);
      std::unique_ptr<Simplex> face = simplexeFace(c.d, x);
      ConditionsLibres libres(nn);
      auto s = solveurFrontiere(type, c.d, bs, 2);
      Valeurs v;
      v.p1(c.d, nn, [](int, int) { return 2.0; }).p1(c.indicateur);
      const Systeme r = calculeFace(*s, *face, v, &libres.table);
      // The pointer difference gives the index of the failing case; it works only because c is a
      // reference into the contiguous vector, not a copy.
      EXPECT_EQ(maximum(r.b) > 0.0, c.chargee) << type << " d=" << c.d << " cas " << (&c - cas.data());
    }
}

TEST_F(FrontiereEssai, ComposantesImposeesSansCharge)
{
  for (int d : {2, 3}) {
    const int bs = d + 1, nn = d + 1;
    std::unique_ptr<Simplex> face = simplexeFace(d, ligne(d));
    // Node 0 imposes component 0, node 1 component d - 1 and the pressure.
    ConditionsImposees cl(nn, bs, {{0}, {d - 1, d}});
    for (const std::string type : {"SFLContrainte", "SFLContrainteVect"}) {
      auto s = solveurFrontiere(type, d, bs, 2);
      Valeurs v;
      // Each component has a nonzero value (1 + c), so a zero in the result can come only from an
      // imposed component or a row that takes no load.
      v.p1(d, nn, [](int, int c) { return 1.0 + c; }).p1(std::vector<double>(static_cast<std::size_t>(nn), 1.0));
      const Systeme r = calculeFace(*s, *face, v, &cl.table);
      for (int i = 0; i < nn; ++i)
        for (int k = 0; k < bs; ++k) {
          // These rows are compared with exactly 0.0, without a tolerance: nothing may be added to
          // them, not even a rounding residue. The remaining rows must be nonzero, so a solver
          // that drops the whole node instead of the imposed component fails too.
          const bool rien = i == d || k == d || (i == 0 && k == 0) || (i == 1 && k == d - 1);
          const double b = r.b[static_cast<std::size_t>(i * bs + k)];
          if (rien)
            EXPECT_EQ(b, 0.0) << type << " d=" << d << " " << i << "," << k;
          else
            EXPECT_NE(b, 0.0) << type << " d=" << d << " " << i << "," << k;
        }
    }
  }
}

TEST_F(FrontiereEssai, PenalisationMasseDeFace)
{
  for (int d : {2, 3}) {
    const int bs = d + 1, nn = d + 1;
    const Sommets x = ligne(d);
    std::unique_ptr<Simplex> face = simplexeFace(d, x);
    double n[3], mesure = 0.0;
    normaleEtMesure(d, x, n, mesure);
    const double kappa = 2.5;
    // These are the entries of the P1 mass matrix of the face times kappa. On the segment of
    // length 1.3 with kappa = 2.5 they are 1.0833 and 0.5417; the four entries of one component
    // add up to kappa * |F| = 3.25.
    const double diagonale = d == 2 ? kappa * mesure / 3.0 : kappa * mesure / 6.0;
    const double horsDiagonale = d == 2 ? kappa * mesure / 6.0 : kappa * mesure / 12.0;
    const std::vector<double> un(static_cast<std::size_t>(nn), 1.0);
    // The matrix is stored as node blocks (i, k), each bs x bs, with l the row and m the column
    // component. In 2D, entry (1, 0, 1, 1) is at ((1 * 3 + 0) * 3 + 1) * 3 + 1 = 31.
    auto entree = [&](const Systeme& r, int i, int k, int l, int m) {
      return r.a[static_cast<std::size_t>(((i * nn + k) * bs + l) * bs + m)];
    };
    // P0 kappa and P1 kappa of the same constant value.
    for (int p1 : {0, 1}) {
      auto s = solveurFrontiere("SFLPenalisation", d, bs, 2);
      ConditionsLibres libres(nn);
      Valeurs v;
      if (p1)
        v.p1(std::vector<double>(static_cast<std::size_t>(nn), kappa));
      else
        v.p0({kappa});
      v.p1(un);
      const Systeme r = calculeFace(*s, *face, v, &libres.table);
      EXPECT_DOUBLE_EQ(maximum(r.b), 0.0);
      for (int i = 0; i < nn; ++i)
        for (int k = 0; k < nn; ++k)
          for (int l = 0; l < bs; ++l)
            for (int m = 0; m < bs; ++m) {
              double attendu = 0.0;
              if (i < d && k < d && l == m && l < d) attendu = i == k ? diagonale : horsDiagonale;
              EXPECT_NEAR(entree(r, i, k, l, m), attendu, 1e-12) << "d=" << d << " p1=" << p1;
            }
    }
    // A P1 kappa that varies, and a P1 weight: symmetric, diagonal in the
    // components; a component imposed at node 1 empties its blocks (0, 1),
    // (1, 0) and (1, 1).
    auto s = solveurFrontiere("SFLPenalisation", d, bs, 2);
    ConditionsImposees cl(nn, bs, {{}, {1}});
    Valeurs v;
    // The last value of both fields (50 and 7) belongs to the off-face vertex and is far from the
    // others, so reading it would visibly change the entries.
    v.p1(d == 2 ? std::vector<double>{1, 3, 50} : std::vector<double>{1, 3, 2, 50});
    v.p1(d == 2 ? std::vector<double>{2, 1, 7} : std::vector<double>{2, 1, 0.5, 7});
    const Systeme r = calculeFace(*s, *face, v, &cl.table);
    for (int i = 0; i < nn; ++i)
      for (int k = 0; k < nn; ++k)
        for (int l = 0; l < bs; ++l)
          for (int m = 0; m < bs; ++m) {
            EXPECT_DOUBLE_EQ(entree(r, i, k, l, m), entree(r, k, i, m, l)) << "symetrie d=" << d;
            if (l != m || l >= d || i == d || k == d) {
              EXPECT_EQ(entree(r, i, k, l, m), 0.0);
            }
            // The imposed component loses its row and its column, and its diagonal stays 0 instead
            // of becoming 1. That keeps the symmetry checked above, unlike the exclusion in the
            // multi-body solvers, which writes a unit row.
            if (l == 1 && m == 1 && (i == 1 || k == 1)) {
              EXPECT_EQ(entree(r, i, k, l, m), 0.0);
            }
          }
    // An all-zero matrix would pass every check in the loop above; these two entries, which the
    // imposed component must not touch, rule that out.
    EXPECT_GT(entree(r, 0, 0, 1, 1), 0.0);
    EXPECT_GT(entree(r, 1, 1, 0, 0), 0.0);
    if (d == 2) {
      // Two-point Gauss rule on the segment, computed here.
      const double g[2] = {0.5 - 0.5 / std::sqrt(3.0), 0.5 + 0.5 / std::sqrt(3.0)};
      // The integrand kappa * weight * phi0^2 has degree 4, beyond the degree 3 that two Gauss
      // points integrate exactly. The sum is 31/36 = 0.8611 whereas the exact integral is 0.85, so
      // this check pins the quadrature rule as well as the formula: a finer rule in the solver
      // would fail it.
      double s00 = 0.0;
      for (double t : g) {
        const double phi0 = 1.0 - t, phi1 = t;
        s00 += 0.5 * (1.0 * phi0 + 3.0 * phi1) * (2.0 * phi0 + 1.0 * phi1) * phi0 * phi0;
      }
      EXPECT_NEAR(entree(r, 0, 0, 0, 0), mesure * s00, 1e-12);
    }
  }
}

// Nodal contact: the eight fields with node 0 a candidate and node 1 not.
struct ContactNodal {
  bool bilateral;
  // Nonzero means sticking: the full displacement vector is resisted, not just its normal part.
  double colle;
  double distance;
  // Whether node 0 is expected to receive a contact term at all.
  bool agit;
};

TEST_F(FrontiereEssai, ContactNodal)
{
  // In 2D the normal displacement is 0.01 * 0.6 - 0.02 * 0.8 = -0.01. A distance of 0.1 over the
  // scale 2 gives a gap of 0.04 and the unilateral solver acts; -0.1 gives -0.06 and it does not,
  // even when sticking. The bilateral solver acts in both cases.
  const std::vector<ContactNodal> cas = {{false, 0, -0.1, false}, {false, 0, 0.1, true}, {true, 0, -0.1, true},
                                         {true, 0, 0.1, true},    {false, 1, 0.1, true}, {true, 1, -0.1, true},
                                         {false, 1, -0.1, false}};
  for (int d : {2, 3})
    for (const ContactNodal& c : cas) {
      const int bs = d + 1, nn = d + 1;
      const Sommets x = ligne(d);
      std::unique_ptr<Simplex> face = simplexeFace(d, x);
      double nf[3], mesure = 0.0;
      normaleEtMesure(d, x, nf, mesure);
      const double eps = 10.0, s = 2.0;
      // A unit normal of the node's own, and X - X0 with a normal part.
      const double nx[3] = {0.6, 0.8, 0.0};
      // The normal handed to the solver differs from the geometric normal of the face, so the
      // expected values hold only if the solver uses the field.
      const double nn3[3] = {0.0, 0.6, 0.8};
      const double* nrm = d == 2 ? nx : nn3;
      const double dx[3] = {0.01, -0.02, 0.03};
      const std::string type = c.bilateral ? "SFLContactBilateralIncremental" : "SFLContactUnilateralIncremental";
      auto solveur = solveurFrontiere(type, d, bs, 8);
      // Node 0 imposes nothing, node 1 component 0; the candidate is node 0.
      ConditionsImposees cl(nn, bs, {{}, {0}});
      Valeurs v;
      // Field order matters, counting from 0: sticking flag, penalty, candidate flag, distance,
      // the two position vectors, normal, distance scale. The candidate flag is also 1 at the
      // off-face vertex, which must still receive nothing.
      v.p1(std::vector<double>(static_cast<std::size_t>(nn), c.colle)).p0({eps});
      v.p1(d == 2 ? std::vector<double>{1, 0, 1} : std::vector<double>{1, 0, 0, 1});
      v.p1(std::vector<double>(static_cast<std::size_t>(nn), c.distance));
      v.p1(d, nn, [](int, int) { return 0.0; }).p1(d, nn, [&](int j, int k) { return j == 0 ? dx[k] : 0.0; });
      v.p1(d, nn, [&](int, int k) { return nrm[k]; }).p0({s});
      const Systeme r = calculeFace(*solveur, *face, v, &cl.table);
      double dn = 0.0;
      for (int k = 0; k < d; ++k) dn += dx[k] * nrm[k];
      // The bilateral solver replaces a negative distance by zero before scaling; the displacement
      // part is kept, so its term does not vanish.
      const double dist = (c.bilateral ? std::max(c.distance, 0.0) : c.distance) / s;
      for (int i = 0; i < nn; ++i)
        for (int k = 0; k < bs; ++k) {
          double attendu = 0.0;
          // The factor is the whole face measure, not a share per node. In 2D with distance 0.1,
          // eps * |F| = 13: without sticking the force is -13 * 0.04 * (0.6, 0.8) = (-0.312,
          // -0.416); with sticking it is -13 * (0.04, 0.02) = (-0.52, -0.26).
          if (c.agit && i == 0 && k < d)
            attendu = c.colle != 0 ? -eps * mesure * (dx[k] + dist * nrm[k]) : -eps * mesure * (dn + dist) * nrm[k];
          EXPECT_NEAR(r.b[static_cast<std::size_t>(i * bs + k)], attendu, 1e-12)
              << type << " d=" << d << " cas " << (&c - cas.data()) << " " << i << "," << k;
        }
      for (int i = 0; i < nn; ++i)
        for (int j = 0; j < nn; ++j)
          for (int k = 0; k < bs; ++k)
            for (int l = 0; l < bs; ++l) {
              double attendu = 0.0;
              // Only the diagonal block of the candidate node is filled: eps * |F| times the
              // identity when sticking, times the normal's outer product otherwise. In 2D the
              // latter is 4.68, 6.24 and 8.32 for the entries (0, 0), (0, 1) and (1, 1).
              if (c.agit && i == 0 && j == 0 && k < d && l < d)
                attendu = c.colle != 0 ? (k == l ? eps * mesure : 0.0) : eps * mesure * nrm[k] * nrm[l];
              EXPECT_NEAR(r.a[static_cast<std::size_t>(((i * nn + j) * bs + k) * bs + l)], attendu, 1e-12)
                  << type << " d=" << d << " cas " << (&c - cas.data());
            }
    }
}

TEST_F(FrontiereEssai, ContactNodalEchelleNulleRefusee)
{
  const int d = 2, nn = 3;
  std::unique_ptr<Simplex> face = simplexeFace(d, ligne(d));
  auto s = solveurFrontiere("SFLContactUnilateralIncremental", d, d + 1, 8);
  ConditionsLibres libres(nn);
  Valeurs v;
  // Node values describe a candidate with a positive distance, and only the last field, the scale,
  // is zero. It divides the distance, so the solver must stop with a message instead of going on.
  v.p0({0}).p0({1}).p0({1}).p0({0.1}).p1(d, nn, [](int, int) { return 0.0; });
  v.p1(d, nn, [](int, int) { return 0.0; }).p1(d, nn, [](int, int) { return 1.0; }).p0({0.0});
  // The statement runs in a child process and the text is matched as a regular expression against
  // its standard error, hence the escaped parentheses.
  EXPECT_EXIT(sortieSurErreur([&] { calculeFace(*s, *face, v, &libres.table); }), ::testing::ExitedWithCode(1),
              "Erreur : SFLContactUnilateralIncremental : le champ parametre 7 \\(echelle des distances\\) vaut 0");
}

TEST_F(FrontiereEssai, NombreDeChampsRefuse)
{
  struct Cas {
    const char* type;
    int minimum;
  };
  // Each type is created with one field fewer than its minimum. The solver must refuse at
  // creation, before any face is computed.
  for (const Cas& c : {Cas{"SFLContrainte", 2}, Cas{"SFLContrainteVect", 2}, Cas{"SFLPenalisation", 2},
                       Cas{"SFLContactUnilateralIncremental", 8}, Cas{"SFLContactBilateralIncremental", 8},
                       Cas{"SFLContactUnilateralIncrementalMultiCorps", 9},
                       Cas{"SFLContactBilateralIncrementalMultiCorps", 9}})
    EXPECT_EXIT(sortieSurErreur([&] { solveurFrontiere(c.type, 2, 3, c.minimum - 1); }),
                ::testing::ExitedWithCode(1),
                std::string("Erreur : ") + c.type + " : NbChampParametre vaut " + std::to_string(c.minimum - 1) +
                    ", il faut au moins " + std::to_string(c.minimum))
        << c.type;
}

// Multi-body contact on a segment face from (0, 0) to (2, 0) in the plane,
// the other body's node N at p, its foot q.
struct MultiCorps {
  // The solver receives a raw pointer to the second simplex, so this struct owns both and must
  // outlive the computation.
  std::unique_ptr<Simplex> face, ligne;
  Valeurs v;
  MultiCorps(const Point& p, const Point& q, double dN, double colle, const std::vector<std::vector<double>>& f,
             double candidat = 1.0)
  {
    const Sommets x = {{0, 0, 0}, {2, 0, 0}, p};
    face = faceDeLaBoucle(2, x);
    ligne = simplexe(2, x);
    // Slots 0 and 1 are the face vertices and slot 2 is N, so the candidate flag and the distance
    // are set only in the last slot. With the fields added below there are nine, the minimum of
    // these solvers.
    v.p1({colle, colle, colle}).p0({10.0}).p1({0, 0, candidat}).p1({0, 0, dN});
    v.p1(2, 3, [&](int, int k) { return q[static_cast<std::size_t>(k)]; });
    // Current vectors: the face still, N moved by (0.01, -0.02).
    v.p1(2, 3, [](int j, int k) { return j == 2 ? (k == 0 ? 0.01 : -0.02) : 0.0; });
    v.p0({0.0}).p0({2.0});
    // One flag per node and component: a nonzero value excludes that component from the contact
    // equations.
    v.p1(2, 3, [&](int j, int k) { return f[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)]; });
  }
  Systeme calcule(SolveurFrontiereLocal& s)
  {
    // No condition is imposed through the table, so a unit row in the result can come only from
    // the exclusion field.
    ConditionsLibres libres(3);
    // The second simplex has to be set before calculeFace, which uses the solver as it stands.
    s.setSimplexVolumique(ligne.get());
    return calculeFace(s, *face, v, &libres.table);
  }
};

const std::vector<std::vector<double>> sansExclusion = {{0, 0}, {0, 0}, {0, 0}};

TEST_F(FrontiereEssai, ContactMultiCorpsBilan)
{
  const int bs = 3, nn = 3;
  for (const char* type : {"SFLContactUnilateralIncrementalMultiCorps", "SFLContactBilateralIncrementalMultiCorps"}) {
    auto s = solveurFrontiere(type, 2, bs, 9);
    EXPECT_EQ(s->donneType(), 1) << type;
    // N above the face at (0.5, 0.3), its foot (0.5, 0): lambda = (3/4, 1/4).
    MultiCorps m({0.5, 0.3, 0}, {0.5, 0, 0}, 0.3, 0.0, sansExclusion);
    const Systeme r = m.calcule(*s);
    // m = (0, 1); g = (X_N - X_F) . m + dN / s = -0.02 + 0.15.
    const double g = -0.02 + 0.15, facteur = 10.0 * 2.0;
    const double c[3] = {-0.75, -0.25, 1.0};
    for (int i = 0; i < nn; ++i) {
      EXPECT_NEAR(r.b[static_cast<std::size_t>(i * bs + 0)], 0.0, 1e-14) << type;
      EXPECT_NEAR(r.b[static_cast<std::size_t>(i * bs + 1)], -facteur * c[i] * g, 1e-12) << type;
    }
    // Rows and columns of the contact blocks balance.
    for (int k = 0; k < 2; ++k) {
      // The forces on the two bodies cancel, and each matrix column sums to zero over the rows, so
      // moving any one node creates no net force.
      double somme = 0.0;
      for (int i = 0; i < nn; ++i) somme += r.b[static_cast<std::size_t>(i * bs + k)];
      EXPECT_NEAR(somme, 0.0, 1e-12) << type;
      for (int j = 0; j < nn; ++j)
        for (int l = 0; l < 2; ++l) {
          double colonne = 0.0;
          for (int i = 0; i < nn; ++i) colonne += r.a[static_cast<std::size_t>(((i * nn + j) * bs + k) * bs + l)];
          EXPECT_NEAR(colonne, 0.0, 1e-12) << type;
        }
    }
    // The normal block is the outer product of the weights: 20 * 0.75 * 0.75 = 11.25 at (0, 0),
    // -15 at (0, 2) and 20 at (2, 2).
    for (int i = 0; i < nn; ++i)
      for (int j = 0; j < nn; ++j)
        EXPECT_NEAR(r.a[static_cast<std::size_t>(((i * nn + j) * bs + 1) * bs + 1)], facteur * c[i] * c[j], 1e-12);
  }
}

TEST_F(FrontiereEssai, ContactMultiCorpsCas)
{
  const int bs = 3, nn = 3;
  auto bloc = [&](const Systeme& r, int i, int j, int k, int l) {
    return r.a[static_cast<std::size_t>(((i * nn + j) * bs + k) * bs + l)];
  };
  // Foot on vertex 0: only node 0 and N couple.
  {
    auto s = solveurFrontiere("SFLContactBilateralIncrementalMultiCorps", 2, bs, 9);
    // The foot at (0, 0) gives lambda = (1, 0), so node 1 has zero weight and its entries must be
    // exactly zero.
    MultiCorps m({0, 0.3, 0}, {0, 0, 0}, 0.3, 0.0, sansExclusion);
    const Systeme r = m.calcule(*s);
    for (int k = 0; k < bs; ++k) EXPECT_EQ(r.b[static_cast<std::size_t>(1 * bs + k)], 0.0);
    for (int j = 0; j < nn; ++j) EXPECT_EQ(bloc(r, 1, j, 1, 1), 0.0);
    EXPECT_NE(bloc(r, 0, 2, 1, 1), 0.0);
  }
  // Zero normal distance: m is the face normal (0, 1), no distance term.
  {
    auto s = solveurFrontiere("SFLContactBilateralIncrementalMultiCorps", 2, bs, 9);
    // N lies on its foot, so (p - q) / dN would be 0 / 0 and the direction has to come from the
    // face. Only the displacement is left in the gap: -20 * -0.02 = 0.4.
    MultiCorps m({0.5, 0, 0}, {0.5, 0, 0}, 0.0, 0.0, sansExclusion);
    const Systeme r = m.calcule(*s);
    EXPECT_NEAR(r.b[2 * bs + 1], -20.0 * -0.02, 1e-12);
    EXPECT_NEAR(r.b[2 * bs + 0], 0.0, 1e-14);
  }
  // Unilateral, N behind the face (g <= 0), or not a candidate: no contact
  // term, and an excluded component still gets its unit row.
  for (const auto& [dN, candidat] : std::vector<std::pair<double, double>>{{-0.3, 1.0}, {0.3, 0.0}}) {
    auto s = solveurFrontiere("SFLContactUnilateralIncrementalMultiCorps", 2, bs, 9);
    MultiCorps m({0.5, dN, 0}, {0.5, 0, 0}, dN, 0.0, {{0, 0}, {1, 0}, {0, 0}}, candidat);
    const Systeme r = m.calcule(*s);
    EXPECT_DOUBLE_EQ(maximum(r.b), 0.0);
    // The matrix must be empty except for the single 1 of the excluded component, which is written
    // even though the contact itself is skipped.
    for (int i = 0; i < nn; ++i)
      for (int j = 0; j < nn; ++j)
        for (int k = 0; k < bs; ++k)
          for (int l = 0; l < bs; ++l)
            EXPECT_EQ(bloc(r, i, j, k, l), i == 1 && j == 1 && k == 0 && l == 0 ? 1.0 : 0.0);
  }
  // Sticking, with node 1's component 0 excluded: the unit row, b zero there,
  // its column keeps the contact entries.
  {
    auto s = solveurFrontiere("SFLContactUnilateralIncrementalMultiCorps", 2, bs, 9);
    MultiCorps m({0.5, 0.3, 0}, {0.5, 0, 0}, 0.3, 1.0, {{0, 0}, {1, 0}, {0, 0}});
    const Systeme r = m.calcule(*s);
    EXPECT_EQ(r.b[1 * bs + 0], 0.0);
    for (int j = 0; j < nn; ++j)
      for (int l = 0; l < bs; ++l) EXPECT_EQ(bloc(r, 1, j, 0, l), j == 1 && l == 0 ? 1.0 : 0.0);
    // Entry (0, 1) survives while (1, 0) was cleared with its row, so an exclusion makes the
    // element matrix unsymmetric.
    EXPECT_NE(bloc(r, 0, 1, 0, 0), 0.0);
    // Sticking: v = X_N - X_F + (dN / s) m = (0.01, -0.02 + 0.15).
    EXPECT_NEAR(r.b[2 * bs + 0], -20.0 * 0.01, 1e-12);
    // The normal part is 20 * 0.13 = 2.6 as without sticking; what sticking adds is the tangential
    // force of the line above.
    EXPECT_NEAR(r.b[2 * bs + 1], -20.0 * 0.13, 1e-12);
    EXPECT_NEAR(bloc(r, 2, 2, 0, 1), 0.0, 1e-14);
  }
}

TEST_F(FrontiereEssai, ContactMultiCorpsMessageDeDistance)
{
  struct Cas {
    double dN;
    bool message;
  };
  // The distance field is compared in absolute value with |p - q| = 0.5: -0.5 is accepted, and an
  // excess of 2e-10 already triggers the message. The message is only a warning, since the system
  // is still computed and checked below.
  for (const Cas& c : {Cas{-0.5, false}, Cas{0.5, false}, Cas{0.5 + 2e-10, true}}) {
    auto s = solveurFrontiere("SFLContactBilateralIncrementalMultiCorps", 2, 3, 9);
    MultiCorps m({0.5, 0.5, 0}, {0.5, 0, 0}, c.dN, 0.0, sansExclusion);
    ::testing::internal::CaptureStdout();
    const Systeme r = m.calcule(*s);
    const std::string sortie = ::testing::internal::GetCapturedStdout();
    const std::string ligne = "Diff de calcul de distance : bizarre...\n";
    EXPECT_EQ(sortie, c.message ? ligne : std::string()) << c.dN;
    // m = (p - q) / dN points from p toward q when dN < 0: g and m both
    // change sign, N's force does not.
    EXPECT_NEAR(r.b[2 * 3 + 1], -4.6, 1e-8) << c.dN;
    // The tolerance is wider than for the force because the block depends on m squared: with dN =
    // 0.5 + 2e-10, m shrinks by about 4e-10 and the entry moves by about 1.6e-8.
    EXPECT_NEAR(r.a[((2 * 3 + 2) * 3 + 1) * 3 + 1], 20.0, 1e-7);
  }
}

}  // namespace
