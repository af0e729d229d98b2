// The penalty contact, friction, sliding and weak Dirichlet face laws on one
// face row, against values computed here from uniform or linear fields.
#include "UnElementEssai.h"

#include "enregistrement/Enregistrement.h"
#include "solveurs/SFLFrottementCoulombLimiteTresca.h"
#include "solveurs/SolveurFrontiereLocal.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace unelement;

// Shared by every penalty test below. The tests pick their laws by type name, so the registration
// in SetUp has to run before a test body asks for a solver. SetUp runs again before each test, so
// it must stand being called several times in one process.
class FacesPenaliteEssai : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    enregistreExemplaires();
  }
};

// Face vertices, then the opposite slot; the measure of the face.
Sommets rangee(int d)
{
  // The face lies on y = 0 in 2D and on z = 0 in 3D, and the last point is off the face. Changing
  // the first d points changes mesureRangee, which holds its values as constants.
  if (d == 2) return {{0.0, 0.0, 0}, {2.0, 0.0, 0}, {0.7, 0.9, 0}};
  return {{0.0, 0.0, 0.0}, {2.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.3, 0.2, 0.9}};
}
// In 2D this is the segment length, 2; in 3D the area of a right triangle with legs 2 and 1, so 2
// * 1 / 2 = 1.
double mesureRangee(int d) { return d == 2 ? 2.0 : 1.0; }

// Integral over the face of N_i N_j divided by |F|.
double masse(int d, int i, int j) { return (i == j ? 2.0 : 1.0) / (d * (d + 1)); }

// A unit direction that is no axis.
std::vector<double> direction(int d)
{
  // Both vectors have length exactly 1: 0.36 + 0.64 = 1, and (4 + 9 + 36) / 49 = 1. No component
  // is zero, so no product n_k n_l vanishes and a missing or swapped component shows up in the
  // expected values.
  if (d == 2) return {0.6, 0.8};
  return {2.0 / 7.0, 3.0 / 7.0, 6.0 / 7.0};
}

// One face row with its last computed system. There are bs = d + 1 unknowns per node, one more
// than the velocity components, so the tests can see whether a law writes past the first d.
// calcule fills r, which a, b and verifieHorsFace then read, so it, or a direct assignment to r,
// must come first.
struct Face {
  int d, bs, nn;
  std::unique_ptr<Simplex> simplex;
  Systeme r;
  explicit Face(int dim) : d(dim), bs(dim + 1), nn(dim + 1), simplex(simplexeFace(dim, rangee(dim))) {}
  double b(int i, int k) const { return r.b[static_cast<std::size_t>(i * bs + k)]; }
  double a(int i, int k, int j, int l) const
  {
    // Blocks are stored node pair by node pair, each one bs x bs and row-major. For d = 2, a(1, 0,
    // 2, 1) reads ((1 * 3 + 2) * 3 + 0) * 3 + 1 = 46.
    return r.a[static_cast<std::size_t>(((i * nn + j) * bs + k) * bs + l)];
  }
  void calcule(const std::string& type, Valeurs& v, TabCL* tab)
  {
    // The number of fields declared to the solver is the number actually put in v. A test
    // therefore switches on an optional field of a law just by appending it to v before this call.
    auto s = solveurFrontiere(type, d, bs, v.nombre());
    r = calculeFace(*s, *simplex, v, tab);
  }
  // Nothing outside the first d components of the face vertices.
  void verifieHorsFace(const std::string& quoi) const
  {
    for (int i = 0; i < nn; ++i)
      for (int k = 0; k < bs; ++k) {
        // Skips the d * d velocity unknowns of the face, which the tests compare themselves. In 2D
        // this leaves 5 of the 9 unknowns. The comparisons are exact, since these entries must
        // stay at zero and not merely be small.
        if (i < d && k < d) continue;
        EXPECT_EQ(b(i, k), 0.0) << quoi << " b " << i << "," << k;
        for (int j = 0; j < nn; ++j)
          for (int l = 0; l < bs; ++l) {
            // The row of the unknown (i, k) is checked here and its column on the next line, so a
            // coupling is caught whichever side of it lies off the face.
            EXPECT_EQ(a(i, k, j, l), 0.0) << quoi << " a " << i << k << j << l;
            EXPECT_EQ(a(j, l, i, k), 0.0) << quoi << " a " << j << l << i << k;
          }
      }
  }
};

double produit(const std::vector<double>& u, const std::vector<double>& v, int d)
{
  double s = 0.0;
  for (int k = 0; k < d; ++k) s += u[static_cast<std::size_t>(k)] * v[static_cast<std::size_t>(k)];
  return s;
}

Valeurs& vecteur(Valeurs& v, int d, int nn, const std::vector<double>& u)
{
  // Gives every node of the row the same vector, the opposite slot included, and returns v so that
  // calls can be chained. u needs at least d entries.
  return v.p1(d, nn, [&](int, int c) { return u[static_cast<std::size_t>(c)]; });
}

// UniPen's ten fields, uniform: eps, chi, o, W, n, Dt, v, a, r1, r2.
struct UniPen {
  double eps = 50.0, chi = 1.0, o = 0.2, dt = 0.5, a = 0.0, r1 = 1.0, r2 = 1.0;
  // W, n and vit start empty and must be given d entries before valeurs is called, because vecteur
  // reads that many from each.
  std::vector<double> W, n, vit, chis;  // chis: per node, else chi everywhere
  Valeurs valeurs(int d, int nn) const
  {
    Valeurs v;
    // A non-empty chis must hold one value per node of the row, the opposite slot included. The
    // fields carry no names, so the order of the calls in this function is what ties each value to
    // its role.
    v.p0({eps}).p1(chis.empty() ? std::vector<double>(static_cast<std::size_t>(nn), chi) : chis).p1(std::vector<double>(nn, o));
    vecteur(v, d, nn, W);
    vecteur(v, d, nn, n);
    v.p0({dt});
    vecteur(v, d, nn, vit);
    v.p0({a}).p0({r1}).p0({r2});
    return v;
  }
};

TEST_F(FacesPenaliteEssai, ContactUnilateralSansRegularisationEstLaPartiePositive)
{
  // With a = 0, A u - b at u = v is eps chi max(g, 0) n_k |F| / m.
  struct Cas {
    double o, vn, r1, mu;
    double g;  // the gap rate expected
  };
  // g = (v - W).n + min(o, Dt r1 r2) / Dt + mu / eps, with Dt = 0.5. In the third case o = 2 is
  // capped at 0.5 and adds 1; with r1 = 4 the cap rises to 2 and o adds 4. The last case has o = 0
  // and adds mu / eps = 5 / 50 = 0.1. A negative o is not cut off: -0.4 adds -0.8.
  const std::vector<Cas> cas = {{0.2, 0.3, 1.0, 0.0, 0.3 - 0.1 + 0.4},  {-0.4, 0.1, 1.0, 0.0, 0.1 - 0.1 - 0.8},
                                {2.0, 0.1, 1.0, 0.0, 0.1 - 0.1 + 1.0},  {2.0, 0.1, 4.0, 0.0, 0.1 - 0.1 + 4.0},
                                {0.0, 0.1, 1.0, 5.0, 0.1 - 0.1 + 0.1}};
  for (int d : {2, 3})
    for (const Cas& c : cas) {
      Face f(d);
      UniPen u;
      const std::vector<double> n = direction(d);
      u.W.assign(d, 0.0);
      u.vit.assign(d, 0.0);
      // (v - W).n = vn - 0.1, with n scaled from a field of length 2.
      for (int k = 0; k < d; ++k) {
        u.vit[k] = c.vn * n[k];
        u.W[k] = 0.1 * n[k];
      }
      u.n = n;
      // The law has to normalise n itself. With the field used at length 2, the projected velocity
      // and the direction of the force would both come out doubled.
      for (double& x : u.n) x *= 2.0;
      u.o = c.o;
      u.r1 = c.r1;
      Valeurs v = u.valeurs(d, f.nn);
      // The multiplier is an optional eleventh field, appended only when the case uses it; the
      // other cases run the law with ten.
      if (c.mu != 0.0) v.p0({c.mu});
      ConditionsLibres libres(f.nn);
      f.calcule("SFLContactUniPen", v, &libres.table);
      const std::string quoi = "d=" + std::to_string(d) + " cas " + std::to_string(&c - cas.data());
      for (int i = 0; i < d; ++i)
        for (int k = 0; k < d; ++k) {
          double au = 0.0;
          for (int j = 0; j < d; ++j)
            for (int l = 0; l < d; ++l) au += f.a(i, k, j, l) * u.vit[l];
          // The integral of one shape function over the face is |F| / d, hence the same share for
          // each vertex. First case in 2D, k = 0: 50 * 0.6 * 0.6 * 2 / 2 = 18.
          const double attendu = u.eps * std::max(c.g, 0.0) * n[k] * mesureRangee(d) / d;
          EXPECT_NEAR(au - f.b(i, k), attendu, 1e-10) << quoi << " " << i << "," << k;
        }
      f.verifieHorsFace(quoi);
    }
}

TEST_F(FacesPenaliteEssai, ContactUnilateralMatriceEstLaDeriveeDeLaForce)
{
  // F(v) = A(v) v - b(v), linear fields, a > 0: dF/dv = A(v).
  for (int d : {2, 3}) {
    Face f(d);
    const int nn = f.nn;
    ConditionsLibres libres(nn);
    std::vector<double> vit(static_cast<std::size_t>(nn * d));
    for (int j = 0; j < nn; ++j)
      for (int c = 0; c < d; ++c) vit[j * d + c] = 0.3 * std::sin(1.0 + j + 2.0 * c);
    // Builds the system at the velocity x and returns the force A(x) x - b(x) on the face
    // unknowns. A non-null sortie also receives the system, which is how the matrix to be checked
    // is obtained at the unperturbed velocity. The solver and the fields are rebuilt on each call,
    // so no state passes from one evaluation to the next.
    auto force = [&](const std::vector<double>& x, Systeme* sortie) {
      Valeurs v;
      // The flag varies from vertex to vertex, so it has to be interpolated over the face. The 7.0
      // sits in the opposite slot, which is not part of the face.
      v.p0({30.0}).p1(nn > 3 ? std::vector<double>{1.0, 0.5, 0.0, 7.0} : std::vector<double>{1.0, 0.5, 7.0});
      v.p1(1, nn, [](int j, int) { return 0.05 * j - 0.02; });
      v.p1(d, nn, [](int j, int c) { return 0.01 * (j + c); });
      // The normal differs at each node and is not of unit length away from node 0, so the check
      // also covers its interpolation and scaling.
      v.p1(d, nn, [&](int j, int c) { return direction(d)[static_cast<std::size_t>(c)] + 0.1 * j * (c == 0); });
      v.p0({0.5});
      v.p1(d, nn, [&](int j, int c) { return x[static_cast<std::size_t>(j * d + c)]; });
      // The first value is a = 0.05. It has to be positive: with a = 0 the force has a kink at g =
      // 0, and a difference taken across it would not match the matrix.
      v.p0({0.05}).p0({1.0}).p0({1.0});
      auto s = solveurFrontiere("SFLContactUniPen", d, f.bs, 10);
      Systeme r = calculeFace(*s, *f.simplex, v, &libres.table);
      std::vector<double> F(static_cast<std::size_t>(d * d), 0.0);
      for (int i = 0; i < d; ++i)
        for (int k = 0; k < d; ++k) {
          double au = 0.0;
          for (int j = 0; j < d; ++j)
            for (int l = 0; l < d; ++l)
              au += r.a[static_cast<std::size_t>(((i * nn + j) * f.bs + k) * f.bs + l)] * x[j * d + l];
          F[i * d + k] = au - r.b[static_cast<std::size_t>(i * f.bs + k)];
        }
      if (sortie) *sortie = r;
      return F;
    };
    // Stores the matrix at vit in f.r, where f.a reads it in the comparison below. The perturbed
    // evaluations pass nullptr so that they don't overwrite it.
    force(vit, &f.r);
    // The centred difference has an error of order h squared, and rounding divided by h also stays
    // far below the 1e-6 tolerance.
    const double h = 1e-6;
    for (int j = 0; j < d; ++j)
      for (int l = 0; l < d; ++l) {
        std::vector<double> plus = vit, moins = vit;
        plus[j * d + l] += h;
        moins[j * d + l] -= h;
        const std::vector<double> Fp = force(plus, nullptr), Fm = force(moins, nullptr);
        for (int i = 0; i < d; ++i)
          for (int k = 0; k < d; ++k)
            EXPECT_NEAR((Fp[i * d + k] - Fm[i * d + k]) / (2 * h), f.a(i, k, j, l), 1e-6)
                << "d=" << d << " " << i << k << j << l;
      }
  }
}

TEST_F(FacesPenaliteEssai, ContactUnilateralSansRegularisationEcartNul)
{
  // a = 0 and g = 0: P and D have no limit there; the face takes P = 0 and
  // D = 1/2 and stays finite, integrated or nodal.
  for (int d : {2, 3})
    for (const char* type : {"SFLContactUniPen", "SFLContactUniPenNodal"}) {
      Face f(d);
      UniPen u;
      u.n = direction(d);
      u.W.assign(d, 0.0);
      u.vit.assign(d, 0.0);
      u.o = 0.0;
      u.a = 0.0;
      Valeurs v = u.valeurs(d, f.nn);
      ConditionsLibres libres(f.nn);
      f.calcule(type, v, &libres.table);
      const bool nodal = std::string(type) == "SFLContactUniPenNodal";
      const std::vector<double> n = direction(d);
      for (int i = 0; i < d; ++i)
        for (int k = 0; k < d; ++k) {
          EXPECT_EQ(f.b(i, k), 0.0) << type << " d=" << d;
          for (int j = 0; j < d; ++j)
            for (int l = 0; l < d; ++l) {
              // The integrated law spreads the stiffness with the mass matrix, in 2D 1/3 on the
              // diagonal and 1/6 beside it. The nodal law puts the whole 1/d on the diagonal. Both
              // rows add up to 1/d. Nodal, 2D, k = l = 0: 0.5 * 50 * 2 * 1/2 * 0.36 = 9.
              const double poids = nodal ? (i == j ? 1.0 / d : 0.0) : masse(d, i, j);
              EXPECT_NEAR(f.a(i, k, j, l), 0.5 * u.eps * mesureRangee(d) * poids * n[k] * n[l], 1e-12)
                  << type << " d=" << d << " " << i << k << j << l;
            }
        }
    }
}

// Twelve fields are enough for each law listed, so the refusal can only come from the block size:
// 2 unknowns per node in dimension 3. EXPECT_EXIT runs the statement in a child process, so the
// exit does not end the test program.
TEST_F(FacesPenaliteEssai, BlocDuSolveurVolumiqueTropPetitRefuse)
{
  // The face laws write the first d unknowns of a node: a volume solver with
  // fewer per node ends the run when the model is activated.
  for (const char* type : {"SFLContactBiPen", "SFLContactUniPen", "SFLContactBiPenNodal", "SFLContactUniPenNodal",
                           "SFLFrottementNortonLin", "SFLNavier", "SFLDirichlet", "SFLFrottementCoulombLimiteTresca",
                           "SFLContactBiPenNodalMultiCorps", "SFLFrottementMultiCorpsCoulombLimiteTresca"})
    EXPECT_EXIT(sortieSurErreur([&] { solveurFrontiere(type, 3, 2, 12); }), ::testing::ExitedWithCode(1),
                std::string("Erreur : ") + type + " : le solveur local a 2 inconnues par noeud, il en faut au moins 3")
        << type;
}

TEST_F(FacesPenaliteEssai, ContactUnilateralSansNormaleNiContactNeDonneRien)
{
  struct Cas {
    std::vector<double> chi;
    double echelleNormale;
  };
  // In the first case only the opposite slot is flagged, which must not count as contact. In the
  // second the normal has zero length, so dividing by its length without a check would give NaN.
  for (const Cas& c : {Cas{{0, 0, 1}, 1.0}, Cas{{1, 1, 1}, 0.0}}) {
    Face f(2);
    UniPen u;
    u.n = direction(2);
    for (double& x : u.n) x *= c.echelleNormale;
    u.W = {0, 0};
    // With a valid normal this would be real contact: v.n = 0.3 * 0.6 + 0.4 * 0.8 = 0.5, plus o /
    // Dt = 0.4, gives g = 0.9. The zeros expected below therefore come from the flag or the normal
    // and not from an open gap.
    u.vit = {0.3, 0.4};
    u.chis = c.chi;
    Valeurs v = u.valeurs(2, 3);
    ConditionsLibres libres(3);
    f.calcule("SFLContactUniPen", v, &libres.table);
    EXPECT_EQ(maximum(f.r.a), 0.0) << c.echelleNormale;
    EXPECT_EQ(maximum(f.r.b), 0.0) << c.echelleNormale;
    EXPECT_FALSE(std::isnan(maximum(f.r.a)));
  }
}

// BiPen's fields: eps, delta, V, n (node 0), c, Dt.
TEST_F(FacesPenaliteEssai, ContactBilateralActifAuDessusDeLaTolerance)
{
  struct Cas {
    double delta, c;
    bool actif;
  };
  // The face is active when delta >= -c. The three cases lie above, on and below that limit, and
  // the limit itself counts as contact.
  for (int d : {2, 3})
    for (const Cas& c : {Cas{0.1, 0.0, true}, Cas{-0.2, 0.2, true}, Cas{-0.3, 0.2, false}}) {
      Face f(d);
      const std::vector<double> n = direction(d);
      std::vector<double> V(d);
      for (int k = 0; k < d; ++k) V[k] = 0.5 * k + 0.25;
      Valeurs v;
      v.p0({10.0}).p1(std::vector<double>(f.nn, c.delta));
      vecteur(v, d, f.nn, V);
      v.p0(n).p0({c.c}).p0({0.5});
      // Node 1 imposes its component 0.
      ConditionsImposees cl(f.nn, f.bs, {{}, {0}});
      f.calcule("SFLContactBiPen", v, &cl.table);
      const double s = produit(V, n, d);
      for (int i = 0; i < d; ++i)
        for (int k = 0; k < d; ++k) {
          const bool libre = !(i == 1 && k == 0);
          // First case in 2D, i = k = 0: V = (0.25, 0.75) gives s = 0.15 + 0.6 = 0.75, less 0.1 /
          // 0.5 = 0.2, so b = 10 * 2 / 2 * 0.55 * 0.6 = 3.3.
          const double attendu = c.actif && libre ? 10.0 * mesureRangee(d) / d * (s - c.delta / 0.5) * n[k] : 0.0;
          EXPECT_NEAR(f.b(i, k), attendu, 1e-12) << "d=" << d << " delta " << c.delta << " " << i << k;
          for (int j = 0; j < d; ++j)
            for (int l = 0; l < d; ++l) {
              // The lower blocks are masked by their own row and column; the
              // upper ones copy them.
              const int ii = std::max(i, j), jj = std::min(i, j);
              // The copy keeps k and l in place, so the mask follows the indices of the lower
              // block. In block (0, 1), the entry k = 0, l = 1 is empty because (1, 0) has its row
              // 0 masked, while k = 1, l = 0 keeps its value.
              const bool masque = (ii == 1 && k == 0) || (jj == 1 && l == 0);
              const double e = c.actif && !masque ? 10.0 * mesureRangee(d) * masse(d, i, j) * n[k] * n[l] : 0.0;
              EXPECT_NEAR(f.a(i, k, j, l), e, 1e-12) << "d=" << d << " " << i << k << j << l;
            }
        }
      f.verifieHorsFace("BiPen");
    }
}

// BiPenNodal's fields: eps, chi, h, V, n, Dt, r1, r2 (, mu).
TEST_F(FacesPenaliteEssai, ContactBilateralNodalBornesEtMultiplicateur)
{
  struct Cas {
    double h;
    int nbChamps;
    double hEffectif;
  };
  // The bound Dt r1 r2 is 1.5 here. h is held between 0 and that bound: -0.3 becomes 0, 0.4 is
  // kept and 5 becomes 1.5.
  const double eps = 4.0, dt = 0.5, borne = dt * 2.0 * 1.5;
  for (int d : {2, 3})
    for (const Cas& c : {Cas{-0.3, 8, 0.0}, Cas{0.4, 8, 0.4}, Cas{5.0, 8, borne}, Cas{0.4, 9, 0.4}, Cas{0.4, 10, 0.4}}) {
      Face f(d);
      const std::vector<double> n = direction(d);
      // Only the last face vertex is flagged.
      std::vector<double> chi(f.nn, 0.0);
      // In 2D chi is {0, 1, 1}: vertex 0 must stay empty, vertex 1 is in contact, and the flag in
      // the opposite slot must have no effect.
      chi[d - 1] = 1.0;
      chi[d] = 1.0;
      Valeurs v;
      v.p0({eps}).p1(chi).p1(std::vector<double>(f.nn, c.h));
      v.p1(d, f.nn, [](int j, int k) { return 0.1 * (j + 1) + 0.2 * k; });
      vecteur(v, d, f.nn, n);
      v.p0({dt}).p0({2.0}).p0({1.5});
      if (c.nbChamps >= 9) v.p1(std::vector<double>(f.nn, 0.7));
      if (c.nbChamps >= 10) v.p0({0.0});
      ConditionsLibres libres(f.nn);
      f.calcule("SFLContactBiPenNodal", v, &libres.table);
      // Nine fields turn the multiplier on. Adding a tenth equal to 0 turns it off again, and the
      // 0.7 is then ignored.
      const bool mult = c.nbChamps == 9;
      // With the multiplier the nodal weight is 1 instead of |F| / d. In 2D both are 1, so it is
      // the 3D face, at 1/3, that tells them apart.
      const double omega = mult ? 1.0 : mesureRangee(d) / d;
      const int i = d - 1;
      double s = 0.0;
      for (int k = 0; k < d; ++k) s += (0.1 * (i + 1) + 0.2 * k) * n[k];
      const std::string quoi = "d=" + std::to_string(d) + " h=" + std::to_string(c.h) + " " + std::to_string(c.nbChamps);
      for (int r = 0; r < d; ++r)
        for (int k = 0; k < d; ++k) {
          // 2D, h = 0.4, k = 0: V = (0.2, 0.4) gives s = 0.44, so b = 4 * (0.44 - 0.8) * 0.6 =
          // -0.864; with the multiplier, 0.7 * 0.6 = 0.42 is taken off as well, giving -1.284.
          const double attendu = r == i ? eps * (s - c.hEffectif / dt) * n[k] * omega - (mult ? 0.7 * n[k] : 0.0) : 0.0;
          EXPECT_NEAR(f.b(r, k), attendu, 1e-12) << quoi << " " << r << k;
          for (int j = 0; j < d; ++j)
            for (int l = 0; l < d; ++l)
              EXPECT_NEAR(f.a(r, k, j, l), r == i && j == i ? eps * n[k] * n[l] * omega : 0.0, 1e-12)
                  << quoi << " " << r << k << j << l;
        }
      f.verifieHorsFace(quoi);
    }
}

TEST_F(FacesPenaliteEssai, ContactUnilateralNodalBorneSuperieureSeule)
{
  // Fields: eps, chi, o, W, n (as given), Dt, v, a, r1, r2.
  struct Cas {
    double o, oEffectif;
  };
  const double eps = 3.0, dt = 0.5, a = 0.0;
  // Unlike the bilateral nodal law, a negative o is kept, and only the upper bound Dt r1 r2 = 0.5
  // applies, which cuts 4 down to 0.5.
  for (int d : {2, 3})
    for (const Cas& c : {Cas{-0.4, -0.4}, Cas{0.2, 0.2}, Cas{4.0, 0.5}}) {
      Face f(d);
      const std::vector<double> n = direction(d);
      std::vector<double> vit(d);
      for (int k = 0; k < d; ++k) vit[k] = 0.3 * n[k];
      Valeurs v;
      v.p0({eps}).p1(std::vector<double>(f.nn, 1.0)).p1(std::vector<double>(f.nn, c.o));
      vecteur(v, d, f.nn, std::vector<double>(d, 0.0));
      vecteur(v, d, f.nn, n);
      v.p0({dt});
      vecteur(v, d, f.nn, vit);
      v.p0({a}).p0({1.0}).p0({1.0});
      // Vertex 0 imposes its last velocity component.
      ConditionsImposees cl(f.nn, f.bs, {{d - 1}});
      f.calcule("SFLContactUniPenNodal", v, &cl.table);
      // The three cases give g = -0.5, 0.7 and 1.3. The first is open, so P and D are 0 and the
      // whole vertex stays empty; in the others D = 1 and P = g.
      const double g = 0.3 + c.oEffectif / dt, P = std::max(g, 0.0), D = g > 0 ? 1.0 : 0.0;
      const double omega = mesureRangee(d) / d;
      for (int i = 0; i < d; ++i)
        for (int k = 0; k < d; ++k) {
          const bool libre = !(i == 0 && k == d - 1);
          // b carries D v.n - P, so that A v - b is again the contact force. For o = 0.2 that is
          // 0.3 - 0.7 = -0.4, and in 2D, vertex 1, k = 0: b = 3 * 1 * 0.6 * -0.4 = -0.72.
          EXPECT_NEAR(f.b(i, k), libre ? eps * omega * n[k] * (D * 0.3 - P) : 0.0, 1e-12) << d << " " << c.o;
          for (int l = 0; l < d; ++l) {
            const bool libreL = !(i == 0 && l == d - 1);
            EXPECT_NEAR(f.a(i, k, i, l), libre && libreL ? eps * omega * D * n[k] * n[l] : 0.0, 1e-12);
          }
        }
      f.verifieHorsFace("UniPenNodal");
    }
}

TEST_F(FacesPenaliteEssai, ContactPlusieursNormales)
{
  for (int d : {2, 3}) {
    Face f(d);
    const std::vector<double> n1 = direction(d);
    std::vector<double> n2(d, 0.0);
    n2[0] = 1.0;
    Valeurs v;
    v.p0({6.0}).p0({123.0});
    // The number of normals follows from the component count: 2 d components hold two normals, one
    // after the other, and the law adds up their contributions.
    v.p1(2 * d, f.nn, [&](int, int c) { return c < d ? n1[c] : n2[c - d]; });
    // Vertex 1 imposes one component: skipped whole.
    ConditionsImposees cl(f.nn, f.bs, {{}, {d - 1}});
    f.calcule("SFLContactBiPenNorMulti", v, &cl.table);
    const double s1 = 1.0 / d, s2 = 2.0 / (d * (d + 1));
    for (int i = 0; i < d; ++i)
      for (int j = 0; j < d; ++j)
        for (int k = 0; k < d; ++k)
          for (int l = 0; l < d; ++l) {
            // Only diagonal blocks are filled. For vertex 0 in 2D, k = l = 0: 6 * 2 * 1/2 * 1/3 =
            // 2, times 0.36 + 1 for the two normals, gives 2.72.
            const double e = i == j && i != 1 ? 6.0 * mesureRangee(d) * s1 * s2 * (n1[k] * n1[l] + n2[k] * n2[l]) : 0.0;
            EXPECT_NEAR(f.a(i, k, j, l), e, 1e-12) << "d=" << d << " " << i << k << j << l;
          }
    EXPECT_EQ(maximum(f.r.b), 0.0);
    f.verifieHorsFace("NorMulti");
  }
}

// NortonLin's fields: chi, V, n, alpha1, alpha2, c.
TEST_F(FacesPenaliteEssai, FrottementLineaireTangentiel)
{
  struct Cas {
    double echelleNormale, c;
  };
  // The normal scaled by 3 must give the same result as the unit one. With c = -1 the factor 1 + c
  // is 0, so the matrix and the right-hand side both vanish.
  for (int d : {2, 3})
    for (const Cas& c : {Cas{1.0, 0.5}, Cas{3.0, 0.5}, Cas{1.0, -1.0}}) {
      Face f(d);
      const std::vector<double> n = direction(d);
      std::vector<double> V(d);
      for (int k = 0; k < d; ++k) V[k] = 1.0 + k;
      Valeurs v;
      v.p1(std::vector<double>(f.nn, 1.0));
      vecteur(v, d, f.nn, V);
      v.p1(d, f.nn, [&](int, int k) { return c.echelleNormale * n[k]; });
      v.p0({2.0}).p1(std::vector<double>(f.nn, 3.0)).p0({c.c});
      ConditionsLibres libres(f.nn);
      f.calcule("SFLFrottementNortonLin", v, &libres.table);
      // The coefficient is alpha1 alpha2 (1 + c), so 2 * 3 * 1.5 = 9 for c = 0.5. In 2D V = (1, 2)
      // has s = 2.2 and the tangential part for k = 0 is 1 - 2.2 * 0.6 = -0.32, hence b = -2.88.
      const double alpha = 6.0 * (1.0 + c.c), s = produit(V, n, d);
      for (int i = 0; i < d; ++i)
        for (int k = 0; k < d; ++k) {
          EXPECT_NEAR(f.b(i, k), mesureRangee(d) / d * alpha * (V[k] - s * n[k]), 1e-12) << d << " " << c.c;
          for (int j = 0; j < d; ++j)
            for (int l = 0; l < d; ++l)
              EXPECT_NEAR(f.a(i, k, j, l), mesureRangee(d) * masse(d, i, j) * alpha * ((k == l) - n[k] * n[l]), 1e-12);
        }
      f.verifieHorsFace("NortonLin");
    }
}

TEST_F(FacesPenaliteEssai, GlissementEtDirichletSurLesFacesMarquees)
{
  struct Cas {
    std::vector<double> chi;  // face vertices, then the opposite slot
    bool actif;
  };
  // The two active faces have vertex values that add up to 3, even though one vertex is at 0.5;
  // the inactive ones reach 2 and 2.999. The opposite slot is 0 in an active case and 1 in both
  // inactive ones, so it must not enter the decision.
  const std::vector<Cas> cas = {{{1, 1, 1, 1}, true}, {{0.5, 1, 1.5, 0}, true}, {{1, 1, 0, 1}, false},
                                {{1, 1, 0.999, 1}, false}};
  for (const Cas& c : cas)
    for (int nbChamps : {0, 1}) {
      const int d = 3;
      Face f(d);
      const std::vector<double> n = direction(d), g = {1.0, -2.0, 0.5};
      const double alpha = 2.0, beta = 5.0, eps = 7.0;
      {
        Valeurs v;
        v.p1(c.chi);
        vecteur(v, d, f.nn, n);
        v.p0({alpha}).p1(std::vector<double>(f.nn, beta));
        // The imposed vector is an optional last field; without it the matrix is unchanged and b
        // stays zero.
        if (nbChamps) vecteur(v, d, f.nn, g);
        ConditionsLibres libres(f.nn);
        f.calcule("SFLNavier", v, &libres.table);
        for (int i = 0; i < d; ++i)
          for (int k = 0; k < d; ++k) {
            EXPECT_NEAR(f.b(i, k), c.actif && nbChamps ? mesureRangee(d) / d * g[k] : 0.0, 1e-12);
            for (int j = 0; j < d; ++j)
              for (int l = 0; l < d; ++l)
                EXPECT_NEAR(f.a(i, k, j, l),
                            c.actif ? mesureRangee(d) * masse(d, i, j) * (alpha * (k == l) - (alpha + beta) * n[k] * n[l])
                                    : 0.0,
                            1e-12);
          }
        f.verifieHorsFace("Navier");
      }
      {
        Valeurs v;
        v.p1(std::vector<double>(f.nn, eps)).p1(c.chi);
        if (nbChamps) vecteur(v, d, f.nn, g);
        // Vertex 2 imposes component 1: its row and column of that
        // component stay empty.
        ConditionsImposees cl(f.nn, f.bs, {{}, {}, {1}});
        f.calcule("SFLDirichlet", v, &cl.table);
        for (int i = 0; i < d; ++i)
          for (int k = 0; k < d; ++k) {
            const bool libre = !(i == 2 && k == 1);
            // The penalty factor multiplies the imposed value here, whereas the sliding law above
            // takes its vector as it is: for k = 0 the vertex gets 7/3 here and 1/3 there.
            EXPECT_NEAR(f.b(i, k), c.actif && nbChamps && libre ? mesureRangee(d) / d * eps * g[k] : 0.0, 1e-12);
            for (int j = 0; j < d; ++j)
              for (int l = 0; l < d; ++l) {
                const bool ok = c.actif && k == l && libre && !(j == 2 && l == 1);
                EXPECT_NEAR(f.a(i, k, j, l), ok ? mesureRangee(d) * masse(d, i, j) * eps : 0.0, 1e-12);
              }
          }
        f.verifieHorsFace("Dirichlet");
      }
    }
}

TEST_F(FacesPenaliteEssai, ComposanteImposeeVideSaLigneEtSaColonne)
{
  // The laws that compute every block directly: an imposed component gets
  // no right-hand side, and its row and column are empty; every other entry
  // is the one computed with free conditions.
  struct Cas {
    const char* type;
    std::function<Valeurs(int, int)> valeurs;
  };
  const std::vector<Cas> cas = {
      {"SFLContactUniPen",
       [](int d, int nn) {
         UniPen u;
         u.n = direction(d);
         u.W.assign(d, 0.05);
         u.vit.assign(d, 0.0);
         for (int k = 0; k < d; ++k) u.vit[k] = 0.3 * u.n[k] + 0.1 * k;
         u.a = 0.02;
         return u.valeurs(d, nn);
       }},
      {"SFLContactBiPenNodal",
       [](int d, int nn) {
         Valeurs v;
         v.p0({4.0}).p1(std::vector<double>(nn, 1.0)).p1(std::vector<double>(nn, 0.2));
         v.p1(d, nn, [](int j, int k) { return 0.1 * (j + 1) + 0.2 * k; });
         vecteur(v, d, nn, direction(d));
         v.p0({0.5}).p0({2.0}).p0({1.5});
         return v;
       }},
      {"SFLNavier",
       [](int d, int nn) {
         Valeurs v;
         v.p1(std::vector<double>(nn, 1.0));
         vecteur(v, d, nn, direction(d));
         v.p0({2.0}).p1(std::vector<double>(nn, 5.0));
         v.p1(d, nn, [](int j, int k) { return 1.0 + j - 0.5 * k; });
         return v;
       }},
  };
  for (int d : {2, 3})
    for (const Cas& c : cas) {
      Face libre(d), imposee(d);
      // Each face gets its own set of fields, built by the same function, so the two runs differ
      // only in their conditions.
      Valeurs v1 = c.valeurs(d, libre.nn), v2 = c.valeurs(d, imposee.nn);
      ConditionsLibres libres(libre.nn);
      libre.calcule(c.type, v1, &libres.table);
      // Face vertex 1 imposes its component 0.
      ConditionsImposees cl(imposee.nn, imposee.bs, {{}, {0}});
      imposee.calcule(c.type, v2, &cl.table);
      // Without this check, a law that wrote nothing would pass every comparison below.
      EXPECT_GT(maximum(libre.r.a), 0.0) << c.type;
      for (int i = 0; i < d; ++i)
        for (int k = 0; k < d; ++k) {
          const bool ik = i == 1 && k == 0;
          EXPECT_NEAR(imposee.b(i, k), ik ? 0.0 : libre.b(i, k), 1e-12) << c.type << " d=" << d << " b " << i << k;
          for (int j = 0; j < d; ++j)
            for (int l = 0; l < d; ++l) {
              // In 2D the imposed component empties 4 entries in its row and 4 in its column, one
              // of them shared, so 7 of the 16 face entries vanish and the other 9 must equal the
              // free run.
              const bool masque = ik || (j == 1 && l == 0);
              EXPECT_NEAR(imposee.a(i, k, j, l), masque ? 0.0 : libre.a(i, k, j, l), 1e-12)
                  << c.type << " d=" << d << " a " << i << k << j << l;
            }
        }
    }
}

TEST_F(FacesPenaliteEssai, ChampsManquantsRefuses)
{
  struct Cas {
    const char* type;
    int minimum;
  };
  for (const Cas& c : {Cas{"SFLContactBiPen", 6}, Cas{"SFLContactUniPen", 10}, Cas{"SFLContactBiPenNodal", 8},
                       Cas{"SFLContactUniPenNodal", 10}, Cas{"SFLContactBiPenNorMulti", 3},
                       Cas{"SFLFrottementNortonLin", 6}, Cas{"SFLNavier", 4}, Cas{"SFLDirichlet", 2},
                       Cas{"SFLFrottementCoulombLimiteTresca", 12}})
    EXPECT_EXIT(sortieSurErreur([&] { solveurFrontiere(c.type, 3, 4, c.minimum - 1); }),
                ::testing::ExitedWithCode(1),
                std::string("Erreur : ") + c.type + " : NbChampParametre vaut " + std::to_string(c.minimum - 1) +
                    ", il faut au moins " + std::to_string(c.minimum))
        << c.type;
  // Handed fewer sets than the law reads, or normals cut short.
  Face f(2);
  ConditionsLibres libres(3);
  // The solver is told 4 fields, so its creation succeeds, and the refusal comes only when the
  // face is handed 3. Face::calcule can't be used here, because it would declare 3 and fail
  // already at creation.
  auto s = solveurFrontiere("SFLNavier", 2, 3, 4);
  Valeurs v;
  v.p1({1, 1, 1}).p0({1.0}).p0({1.0});
  EXPECT_EXIT(sortieSurErreur([&] { calculeFace(*s, *f.simplex, v, &libres.table); }), ::testing::ExitedWithCode(1),
              "Erreur : SFLNavier : 3 champs parametres donnes a la face, il en faut au moins 4");
  auto m = solveurFrontiere("SFLContactBiPenNorMulti", 2, 3, 3);
  Valeurs w;
  // Three components per node can't be split into normals of 2 components, so the law has to stop
  // instead of reading a partial normal.
  w.p0({1.0}).p0({1.0}).p1(3, 3, [](int, int) { return 1.0; });
  EXPECT_EXIT(sortieSurErreur([&] { calculeFace(*m, *f.simplex, w, &libres.table); }), ::testing::ExitedWithCode(1),
              "Erreur : SFLContactBiPenNorMulti : le champ des normales a 3 composantes, un multiple de 2 est attendu");
}

}  // namespace

namespace {

TEST_F(FacesPenaliteEssai, LoiCoulombLimiteTresca)
{
  struct Cas {
    double s, mu, p, sigmaT, sigmaN, tau0, kappa;
    double alpha, beta;
  };
  const double r3 = std::sqrt(3.0), m = 2.0, e2 = 1e-4;
  // Where sigma_T is not 0, tau is the smaller of -mu sigma_n and 2 mu sigma_T / sqrt(3). With mu
  // = 0.5, sigma_n = -2 gives 1, under the cap of 5.77; sigma_n = -200 gives 100 and the cap
  // applies. Then alpha = tau m (1 + kappa) (s + e2)^((p - 1) / 2), and beta = alpha (p - 1) / (s
  // + e2), twice the derivative of alpha in s. For p = 1 the power is 1 and beta is 0.
  const std::vector<Cas> cas = {
      // sigma_T = 0: 2 mu, or 2 mu tau_0 / sqrt(3) without normal stress.
      {0.3, 0.5, 2.0, 0.0, -4.0, 9.0, 0.0, 2.0 * 0.5 * m, 0.0},
      {0.3, 0.5, 2.0, 0.0, 0.0, 9.0, 0.0, 2.0 * 0.5 * 9.0 / r3 * m, 0.0},
      {0.3, -0.5, 2.0, 0.0, -4.0, 9.0, 0.0, 0.0, 0.0},
      // No compression: no friction.
      {0.3, 0.5, 2.0, 10.0, 1.0, 0.0, 0.0, 0.0, 0.0},
      // Coulomb below the cap, then the cap.
      {0.0, 0.5, 1.0, 10.0, -2.0, 0.0, 0.5, 0.5 * 2.0 * m * 1.5, 0.0},
      {0.0, 0.5, 1.0, 10.0, -200.0, 0.0, 0.5, 10.0 / r3 * m * 1.5, 0.0},
      {0.3, 0.5, 0.5, 10.0, -2.0, 0.0, 0.0, 1.0 * m * std::pow(0.3 + e2, -0.25),
       1.0 * m * std::pow(0.3 + e2, -0.25) * -0.5 / (0.3 + e2)}};
  for (const Cas& c : cas) {
    // None of the expected results is -1, so an output that the law leaves unwritten makes the
    // case fail.
    double a = -1, b = -1;
    loiCoulombLimiteTresca(c.s, c.mu, c.p, c.sigmaT, c.sigmaN, m, c.tau0, c.kappa, a, b);
    EXPECT_NEAR(a, c.alpha, 1e-12) << "cas " << (&c - cas.data());
    EXPECT_NEAR(b, c.beta, 1e-12) << "cas " << (&c - cas.data());
  }
}

TEST_F(FacesPenaliteEssai, FrottementCoulombTrescaMatriceEstLaDeriveeDuResidu)
{
  // b(U) = -R(U): the finite difference of b in the body's velocity is -A.
  for (int d : {2, 3}) {
    Face f(d);
    const int nn = f.nn;
    // Node 1 imposes its component 0.
    ConditionsImposees cl(nn, f.bs, {{}, {0}});
    std::vector<double> U(static_cast<std::size_t>(nn * d));
    for (int j = 0; j < nn; ++j)
      for (int c = 0; c < d; ++c) U[j * d + c] = 0.4 * std::cos(1.0 + 2.0 * j + c);
    auto calcule = [&](const std::vector<double>& x) {
      Valeurs v;
      v.p0({0.0}).p0({0.0});
      v.p1(d, nn, [&](int j, int c) { return x[static_cast<std::size_t>(j * d + c)]; });
      std::vector<double> actif(nn, 1.0);
      // The vertex values must change sign over the face for the friction to act; with one sign
      // throughout, the system would be empty and the check on b below would fail.
      actif[0] = -1.0;
      v.p1(actif).p0({10.0});
      v.p0(std::vector<double>(static_cast<std::size_t>(d * d), 0.0));
      // T = -3 I: sigma_n = -3 whatever the normal's sign.
      for (int k = 0; k < d; ++k) v.porteurs.back()->getValeursNoeud(0)[k * d + k] = -3.0;
      v.p0({0.4}).p0({0.6}).p0({0.0}).p0({0.0}).p0({0.2});
      v.p1(d, nn, [](int j, int c) { return 0.05 * j * (c + 1); });
      auto s = solveurFrontiere("SFLFrottementCoulombLimiteTresca", d, f.bs, 12);
      return calculeFace(*s, *f.simplex, v, &cl.table);
    };
    f.r = calcule(U);
    EXPECT_GT(maximum(f.r.b), 0.0);
    const double h = 1e-6;
    for (int j = 0; j < d; ++j)
      for (int l = 0; l < d; ++l) {
        std::vector<double> plus = U, moins = U;
        plus[j * d + l] += h;
        moins[j * d + l] -= h;
        const Systeme p = calcule(plus), m = calcule(moins);
        for (int i = 0; i < d; ++i)
          for (int k = 0; k < d; ++k) {
            // The upper blocks copy the lower ones with their masks.
            const int ii = std::max(i, j), jj = std::min(i, j);
            // Imposed entries must be exactly zero and need no difference quotient.
            if ((ii == 1 && k == 0) || (jj == 1 && l == 0)) {
              EXPECT_EQ(f.a(i, k, j, l), 0.0) << "d=" << d << " " << i << k << j << l;
              continue;
            }
            // Skips what the copied masks leave filled in an imposed row or column. In 3D, block
            // (1, 2) may keep k = 0, l = 1, while b(1, 0) is always 0 and so has a zero difference
            // quotient.
            if ((i == 1 && k == 0) || (j == 1 && l == 0)) continue;
            const std::size_t e = static_cast<std::size_t>(i * f.bs + k);
            EXPECT_NEAR(-(p.b[e] - m.b[e]) / (2 * h), f.a(i, k, j, l), 1e-6) << "d=" << d << " " << i << k << j << l;
          }
      }
    EXPECT_EQ(f.b(1, 0), 0.0);
    f.verifieHorsFace("CoulombTresca");
  }
}

TEST_F(FacesPenaliteEssai, FrottementCoulombTrescaFacesHorsContact)
{
  struct Cas {
    double mu;
    std::vector<double> activation;
  };
  // The first face has a sign change but mu = 0; the other two have mu = 0.4 but the same sign at
  // both vertices. In the last one the sign changes only at the opposite slot, which must not
  // count.
  for (const Cas& c : {Cas{0.0, {-1, 1, 1}}, Cas{0.4, {1, 1, 1}}, Cas{0.4, {-1, -1, 1}}}) {
    Face f(2);
    ConditionsLibres libres(3);
    Valeurs v;
    v.p0({0.0}).p0({0.0}).p1(2, 3, [](int j, int c) { return 0.1 * (j + c + 1); }).p1(c.activation).p0({10.0});
    v.p0({-3.0, 0.0, 0.0, -3.0}).p0({c.mu}).p0({1.0}).p0({0.0}).p0({0.0}).p0({0.0});
    v.p1(2, 3, [](int, int) { return 0.0; });
    f.calcule("SFLFrottementCoulombLimiteTresca", v, &libres.table);
    EXPECT_EQ(maximum(f.r.a), 0.0) << c.mu;
    EXPECT_EQ(maximum(f.r.b), 0.0) << c.mu;
  }
}

}  // namespace
