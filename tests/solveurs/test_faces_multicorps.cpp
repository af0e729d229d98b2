// The node-to-face penalty contact and the Coulomb-Tresca friction between
// two bodies, on hand-built further face rows: the d vertices of a face of
// one body, then the slave node of the other body facing it.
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

class FacesMultiCorpsEssai : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    enregistreExemplaires();
  }
};

// The master face: a segment of length 2 on y = 0, or a right triangle of
// area 1 on z = 0; its unit normal (0, 1) or (0, 0, 1).
Sommets faceMaitre(int d)
{
  if (d == 2) return {{0, 0, 0}, {2, 0, 0}};
  return {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}};
}

// One further face row: the master face and the slave node at `esclave`.
struct Rangee {
  int d, nn, bs;
  std::unique_ptr<Simplex> face, ligne;
  Rangee(int dim, const Point& esclave) : d(dim), nn(dim + 1), bs(dim + 1)
  {
    Sommets x = faceMaitre(d);
    x.push_back(esclave);
    face = faceDeLaBoucle(d, x);
    ligne = simplexe(d, x);
  }
  Systeme calcule(SolveurFrontiereLocal& s, Valeurs& v, TabCL* tab)
  {
    s.setSimplexVolumique(ligne.get());
    return calculeFace(s, *face, v, tab);
  }
  double a(const Systeme& r, int i, int k, int j, int l) const
  {
    return r.a[static_cast<std::size_t>(((i * nn + j) * bs + k) * bs + l)];
  }
  double b(const Systeme& r, int i, int k) const { return r.b[static_cast<std::size_t>(i * bs + k)]; }
  double mesure() const { return d == 2 ? 2.0 : 1.0; }
};

// A value set at the row's nodes whose slave value is `esclave`, the face
// vertices holding `face`.
std::vector<double> aLEsclave(int nn, double esclave, double face = 0.0)
{
  std::vector<double> v(static_cast<std::size_t>(nn), face);
  v.back() = esclave;
  return v;
}

std::vector<double> normale(int d)
{
  if (d == 2) return {0.6, 0.8};
  return {2.0 / 7.0, 3.0 / 7.0, 6.0 / 7.0};
}

// ---------------------------------------------------------------- penalty contact

// Fields: eps, kappa, f, n (at the slave), Dt.
Valeurs contact(int d, double kappa, double f)
{
  const int nn = d + 1;
  const std::vector<double> n = normale(d);
  Valeurs v;
  v.p0({20.0}).p1(aLEsclave(nn, kappa, 1.0)).p1(aLEsclave(nn, f, 7.0));
  // Only the slave's normal is read.
  v.p1(d, nn, [&](int j, int k) { return j == nn - 1 ? n[static_cast<std::size_t>(k)] : 5.0; });
  v.p0({0.5});
  return v;
}

TEST_F(FacesMultiCorpsEssai, ContactProjectionDansEtHorsDeLaFace)
{
  struct Cas {
    int d;
    Point esclave;
    std::vector<double> beta;  // the foot's weights on the face
  };
  const std::vector<Cas> cas = {
      {2, {0.5, 0.3, 0}, {0.75, 0.25}},
      // Beyond either end of the segment: one weight negative.
      {2, {3.0, 0.4, 0}, {-0.5, 1.5}},
      {2, {-1.0, -0.2, 0}, {1.5, -0.5}},
      {3, {0.5, 0.25, 0.7}, {0.5, 0.25, 0.25}},
      {3, {3.0, 0.5, -0.2}, {-1.0, 1.5, 0.5}},
  };
  for (const Cas& c : cas) {
    const int d = c.d;
    Rangee r(d, c.esclave);
    const int nn = r.nn;
    auto s = solveurFrontiere("SFLContactBiPenNodalMultiCorps", d, r.bs, 5);
    EXPECT_EQ(s->donneType(), 1);
    Valeurs v = contact(d, 1.0, 0.3);
    ConditionsLibres libres(nn);
    const Systeme sys = r.calcule(*s, v, &libres.table);
    const std::string quoi = "d=" + std::to_string(d) + " cas " + std::to_string(&c - cas.data());
    std::vector<double> e(c.beta.size());
    for (std::size_t i = 0; i < e.size(); ++i) e[i] = -c.beta[i];
    e.push_back(1.0);
    const std::vector<double> n = normale(d);
    // 0.96 of the penetration per time step: l = 20 * 0.96 * 0.3 / 0.5.
    const double l = 20.0 * 0.96 * 0.3 / 0.5;
    for (int k = 0; k < d; ++k) {
      double somme = 0.0;
      for (int i = 0; i < nn; ++i) {
        EXPECT_NEAR(r.b(sys, i, k), -l * r.mesure() * e[i] * n[k], 1e-12) << quoi << " b " << i << k;
        somme += r.b(sys, i, k);
        for (int j = 0; j < nn; ++j)
          for (int m = 0; m < d; ++m)
            EXPECT_NEAR(r.a(sys, i, k, j, m), 20.0 * e[i] * e[j] * n[k] * n[m] * r.mesure(), 1e-12)
                << quoi << " a " << i << k << j << m;
      }
      // Action and reaction.
      EXPECT_NEAR(somme, 0.0, 1e-12) << quoi;
    }
    // Nothing beyond the first d components.
    for (int i = 0; i < nn; ++i) {
      EXPECT_EQ(r.b(sys, i, d), 0.0) << quoi;
      for (int j = 0; j < nn; ++j)
        for (int k = 0; k < r.bs; ++k) {
          EXPECT_EQ(r.a(sys, i, d, j, k), 0.0) << quoi;
          EXPECT_EQ(r.a(sys, i, k, j, d), 0.0) << quoi;
        }
    }
  }
}

TEST_F(FacesMultiCorpsEssai, ContactDrapeauEtPenetration)
{
  struct Cas {
    double kappa, f;
    bool actif;
    double l;  // the correction expected, eps 0.96 max(f, 0) / Dt
  };
  const double l = 20.0 * 0.96 * 0.4 / 0.5;
  const std::vector<Cas> cas = {{1.0, 0.4, true, l},     {0.5, 0.4, false, 0.0},   {-0.99, 0.4, false, 0.0},
                                {-1.0, 0.4, true, l},    {256.0, 0.4, true, l},    {-512.0, 0.4, true, l},
                                {1e300, 0.4, true, l},   {1.0, -0.3, true, 0.0},   {1.0, 0.0, true, 0.0},
                                {std::nan(""), 0.4, false, 0.0}};
  for (int d : {2, 3})
    for (const Cas& c : cas) {
      Rangee r(d, d == 2 ? Point{0.5, 0.3, 0} : Point{0.5, 0.25, 0.7});
      auto s = solveurFrontiere("SFLContactBiPenNodalMultiCorps", d, r.bs, 5);
      Valeurs v = contact(d, c.kappa, c.f);
      ConditionsLibres libres(r.nn);
      const Systeme sys = r.calcule(*s, v, &libres.table);
      const std::string quoi = "d=" + std::to_string(d) + " kappa " + std::to_string(c.kappa) + " f " + std::to_string(c.f);
      const double nk = normale(d)[0];
      EXPECT_NEAR(r.b(sys, d, 0), -c.l * r.mesure() * nk, 1e-12) << quoi;
      // Without penetration the relative normal velocity is still tied to 0.
      EXPECT_NEAR(r.a(sys, d, 0, d, 0), c.actif ? 20.0 * nk * nk * r.mesure() : 0.0, 1e-12) << quoi;
      if (!c.actif) {
        EXPECT_EQ(maximum(sys.a), 0.0) << quoi;
        EXPECT_EQ(maximum(sys.b), 0.0) << quoi;
      }
    }
}

TEST_F(FacesMultiCorpsEssai, ContactComposantesImposees)
{
  // The slave imposes component 0, face vertex 0 component 1: a row gets no
  // right-hand side in an imposed component, and a block is masked in both
  // indices by its upper-triangle row node.
  const int d = 2;
  Rangee r(d, {0.5, 0.3, 0});
  const int nn = r.nn;
  auto s = solveurFrontiere("SFLContactBiPenNodalMultiCorps", d, r.bs, 5);
  Valeurs v = contact(d, 1.0, 0.3);
  ConditionsImposees cl(nn, r.bs, {{1}, {}, {0}});
  const Systeme sys = r.calcule(*s, v, &cl.table);
  auto impose = [](int i, int k) { return (i == 0 && k == 1) || (i == 2 && k == 0); };
  const std::vector<double> e = {-0.75, -0.25, 1.0}, n = normale(d);
  const double l = 20.0 * 0.96 * 0.3 / 0.5;
  for (int i = 0; i < nn; ++i)
    for (int k = 0; k < d; ++k) {
      EXPECT_NEAR(r.b(sys, i, k), impose(i, k) ? 0.0 : -l * 2.0 * e[i] * n[k], 1e-12) << i << k;
      for (int j = 0; j < nn; ++j)
        for (int m = 0; m < d; ++m) {
          const int ligne = std::min(i, j);
          const bool masque = impose(ligne, k) || impose(ligne, m);
          EXPECT_NEAR(r.a(sys, i, k, j, m), masque ? 0.0 : 20.0 * e[i] * e[j] * n[k] * n[m] * 2.0, 1e-12)
              << i << k << j << m;
        }
    }
}

// ---------------------------------------------------------------- Coulomb-Tresca friction

// The eleven fields: status, foot q, velocities, distance a, sigma_T, T, mu,
// p, (unused), tau_0, kappa.
struct Frottement {
  double statut = 1.0, a = 0.3, mu = 0.4, p = 0.6, tau0 = 0.0, kappa = 0.2;
  std::vector<double> sigmaT = {10.0};  // one value, or one per row node
  std::vector<double> q;                // the slave's foot
  std::vector<double> vitesses;         // nn x d
  // T = t_i I at node i (or at the one node).
  std::vector<double> tenseur = {-3.0};
  Valeurs valeurs(int d) const
  {
    const int nn = d + 1;
    Valeurs v;
    v.p1(aLEsclave(nn, statut, 1.0));
    v.p1(d, nn, [&](int j, int k) { return j == nn - 1 ? q[static_cast<std::size_t>(k)] : 9.0; });
    v.p1(d, nn, [&](int j, int k) { return vitesses[static_cast<std::size_t>(j * d + k)]; });
    v.p1(aLEsclave(nn, a, 5.0));
    if (sigmaT.size() == 1)
      v.p0(sigmaT);
    else
      v.p1(sigmaT);
    auto T = [&](int j, int c) { return c / d == c % d ? tenseur[static_cast<std::size_t>(j)] : 0.0; };
    if (tenseur.size() == 1) {
      std::vector<double> t(static_cast<std::size_t>(d * d));
      for (int c = 0; c < d * d; ++c) t[static_cast<std::size_t>(c)] = T(0, c);
      v.p0(t);
    } else
      v.p1(d * d, nn, T);
    v.p0({mu}).p0({p}).p0({123.0}).p0({tau0}).p0({kappa});
    return v;
  }
};

// The slave at (0.5, 0.3) over the segment, or (0.5, 0.25, 0.7) over the
// triangle; its foot right below it at distance a.
Frottement frottement(int d)
{
  Frottement f;
  const int nn = d + 1;
  f.q = d == 2 ? std::vector<double>{0.5, 0.0} : std::vector<double>{0.5, 0.25, 0.0};
  f.a = d == 2 ? 0.3 : 0.7;
  f.vitesses.resize(static_cast<std::size_t>(nn * d));
  for (int j = 0; j < nn; ++j)
    for (int k = 0; k < d; ++k) f.vitesses[static_cast<std::size_t>(j * d + k)] = 0.3 * std::cos(1.0 + 2.0 * j + k);
  return f;
}

Point esclave(int d) { return d == 2 ? Point{0.5, 0.3, 0} : Point{0.5, 0.25, 0.7}; }

TEST_F(FacesMultiCorpsEssai, FrottementMatriceEstLaDeriveeDuResiduEtLesForcesSEquilibrent)
{
  // b(v) = -R(v): the finite difference of b in the velocities is -A, over
  // every node of the row, the slave included.
  for (int d : {2, 3}) {
    Rangee r(d, esclave(d));
    const int nn = r.nn;
    // The conditions are not read by this law.
    ConditionsImposees cl(nn, r.bs, {{0}, {}, {1}});
    auto calcule = [&](const std::vector<double>& x) {
      Frottement f = frottement(d);
      f.vitesses = x;
      Valeurs v = f.valeurs(d);
      auto s = solveurFrontiere("SFLFrottementMultiCorpsCoulombLimiteTresca", d, r.bs, 11);
      EXPECT_EQ(s->donneType(), 1);
      return r.calcule(*s, v, &cl.table);
    };
    const std::vector<double> x = frottement(d).vitesses;
    const Systeme sys = calcule(x);
    EXPECT_GT(maximum(sys.b), 1e-3) << d;
    for (int k = 0; k < d; ++k) {
      double somme = 0.0;
      for (int i = 0; i < nn; ++i) somme += r.b(sys, i, k);
      EXPECT_NEAR(somme, 0.0, 1e-12) << "d=" << d << " action et reaction " << k;
    }
    const double h = 1e-6;
    for (int j = 0; j < nn; ++j)
      for (int l = 0; l < d; ++l) {
        std::vector<double> plus = x, moins = x;
        plus[static_cast<std::size_t>(j * d + l)] += h;
        moins[static_cast<std::size_t>(j * d + l)] -= h;
        const Systeme p = calcule(plus), m = calcule(moins);
        for (int i = 0; i < nn; ++i)
          for (int k = 0; k < d; ++k)
            EXPECT_NEAR(-(r.b(p, i, k) - r.b(m, i, k)) / (2 * h), r.a(sys, i, k, j, l), 1e-6)
                << "d=" << d << " " << i << k << j << l;
      }
  }
}

TEST_F(FacesMultiCorpsEssai, FrottementFacesHorsContact)
{
  struct Cas {
    const char* quoi;
    double statut, a, mu;
    bool actif;
  };
  const std::vector<Cas> cas = {{"statut 0", 0.0, 0.3, 0.4, false},      {"statut 0.5", 0.5, 0.3, 0.4, false},
                                {"distance 0", 1.0, 0.0, 0.4, false},    {"distance negative", 1.0, -0.3, 0.4, false},
                                {"mu 0", 1.0, 0.3, 0.0, false},          {"statut 256", 256.0, 0.3, 0.4, true},
                                {"statut -1e300", -1e300, 0.3, 0.4, true}, {"en contact", 1.0, 0.3, 0.4, true}};
  for (const Cas& c : cas) {
    Rangee r(2, {0.5, 0.3, 0});
    Frottement f = frottement(2);
    f.statut = c.statut;
    f.a = c.a;
    f.mu = c.mu;
    Valeurs v = f.valeurs(2);
    auto s = solveurFrontiere("SFLFrottementMultiCorpsCoulombLimiteTresca", 2, r.bs, 11);
    ConditionsLibres libres(r.nn);
    ::testing::internal::CaptureStdout();
    const Systeme sys = r.calcule(*s, v, &libres.table);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(maximum(sys.a) > 0.0, c.actif) << c.quoi;
    EXPECT_EQ(maximum(sys.b) > 0.0, c.actif) << c.quoi;
  }
}

TEST_F(FacesMultiCorpsEssai, FrottementContraintesMoyenneesSurLaFace)
{
  // p = 1, kappa = 0: alpha = tau |F|, beta = 0, and the slave's force is
  // -alpha dv_t. sigma_T and T are the means over the face vertices (the
  // slave's values, far off, are not read); tau = min(2 mu sigma_T / sqrt 3,
  // -mu sigma_n).
  struct Cas {
    std::vector<double> sigmaT, tenseur;
    double tau;
  };
  const double mu = 0.5, r3 = std::sqrt(3.0);
  const std::vector<Cas> cas = {{{10.0}, {-3.0}, 1.5},
                                {{10.0, 30.0, 1e6}, {-2.0, -4.0, -100.0}, 1.5},
                                {{1.0, 2.0, 1e6}, {-2.0, -4.0, -100.0}, 2.0 * mu * 1.5 / r3},
                                {{10.0}, {2.0, 4.0, -100.0}, 0.0}};
  for (const Cas& c : cas) {
    Rangee r(2, {0.5, 0.3, 0});
    Frottement f = frottement(2);
    f.mu = mu;
    f.p = 1.0;
    f.kappa = 0.0;
    f.sigmaT = c.sigmaT;
    f.tenseur = c.tenseur;
    // The face still, the slave sliding along x: dv_t = (0.2, 0).
    f.vitesses = {0, 0, 0, 0, 0.2, 0.7};
    Valeurs v = f.valeurs(2);
    auto s = solveurFrontiere("SFLFrottementMultiCorpsCoulombLimiteTresca", 2, r.bs, 11);
    ConditionsLibres libres(r.nn);
    const Systeme sys = r.calcule(*s, v, &libres.table);
    const std::string quoi = "cas " + std::to_string(&c - cas.data());
    EXPECT_NEAR(r.b(sys, 2, 0), -c.tau * 2.0 * 0.2, 1e-12) << quoi;
    EXPECT_NEAR(r.b(sys, 2, 1), 0.0, 1e-12) << quoi;
    EXPECT_NEAR(r.b(sys, 0, 0), 0.75 * c.tau * 2.0 * 0.2, 1e-12) << quoi;
    // Tangential only: alpha (I - nu nu^T) with nu = (0, 1).
    EXPECT_NEAR(r.a(sys, 2, 0, 2, 0), c.tau * 2.0, 1e-12) << quoi;
    EXPECT_NEAR(r.a(sys, 2, 1, 2, 1), 0.0, 1e-12) << quoi;
    EXPECT_NEAR(r.a(sys, 0, 0, 2, 0), -0.75 * c.tau * 2.0, 1e-12) << quoi;
  }
}

TEST_F(FacesMultiCorpsEssai, FrottementAvertitUneFoisDUneDistanceIncoherente)
{
  struct Cas {
    double a;
    bool message;
  };
  for (const Cas& c : {Cas{0.3, false}, Cas{0.3 + 2e-10, true}, Cas{0.5, true}}) {
    Rangee r(2, {0.5, 0.3, 0});
    Frottement f = frottement(2);
    f.a = c.a;
    Valeurs v = f.valeurs(2);
    auto s = solveurFrontiere("SFLFrottementMultiCorpsCoulombLimiteTresca", 2, r.bs, 11);
    ConditionsLibres libres(r.nn);
    ::testing::internal::CaptureStdout();
    const Systeme sys = r.calcule(*s, v, &libres.table);
    const std::string sortie = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(sortie, c.message ? "Diff de calcul de distance : bizarre...\n" : "") << c.a;
    // The face still counts, with nu = (x_s - q) / a.
    EXPECT_GT(maximum(sys.b), 0.0) << c.a;
    if (c.a == 0.5) {
      EXPECT_NE(r.a(sys, 2, 1, 2, 1), 0.0);
    }
  }
}

TEST_F(FacesMultiCorpsEssai, ChampsManquantsRefuses)
{
  struct Cas {
    const char* type;
    int minimum;
  };
  for (const Cas& c : {Cas{"SFLContactBiPenNodalMultiCorps", 5}, Cas{"SFLFrottementMultiCorpsCoulombLimiteTresca", 11}}) {
    EXPECT_EXIT(sortieSurErreur([&] { solveurFrontiere(c.type, 2, 3, c.minimum - 1); }),
                ::testing::ExitedWithCode(1),
                std::string("Erreur : ") + c.type + " : NbChampParametre vaut " + std::to_string(c.minimum - 1) +
                    ", il faut au moins " + std::to_string(c.minimum))
        << c.type;
    // Fewer sets handed to the face than the law reads.
    Rangee r(2, {0.5, 0.3, 0});
    auto s = solveurFrontiere(c.type, 2, 3, c.minimum);
    Valeurs v;
    for (int k = 0; k < c.minimum - 1; ++k) v.p0({1.0});
    ConditionsLibres libres(3);
    EXPECT_EXIT(sortieSurErreur([&] { r.calcule(*s, v, &libres.table); }), ::testing::ExitedWithCode(1),
                std::string("Erreur : ") + c.type + " : " + std::to_string(c.minimum - 1) +
                    " champs parametres donnes a la face, il en faut au moins " + std::to_string(c.minimum))
        << c.type;
    // A row without its slave node.
    auto t = solveurFrontiere(c.type, 2, 3, c.minimum);
    Valeurs w = std::string(c.type) == "SFLContactBiPenNodalMultiCorps" ? contact(2, 1.0, 0.3) : frottement(2).valeurs(2);
    EXPECT_EXIT(sortieSurErreur([&] { calculeFace(*t, *r.face, w, &libres.table); }), ::testing::ExitedWithCode(1),
                std::string("Erreur : ") + c.type + " : ligne de face sans ses 3 sommets")
        << c.type;
  }
}

}  // namespace
