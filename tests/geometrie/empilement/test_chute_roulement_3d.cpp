// The three-dimensional drop-and-roll: each phase of one sphere's descent on
// hand-built supports (dropping, first rolling, second rolling, stability),
// the generation's draws and stop rule, and the settling's properties; the
// grid searches against the scan of every sphere, bit for bit.
#include "geometrie/empilement/ChuteRoulement3D.h"

#include "geometrie/empilement/EmpilementSpheres.h"
#include "utilitaires/Aleatoire.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Phase = ChuteRoulement3D::Phase;
using Issue = ChuteRoulement3D::Issue;
using Boule = std::array<double, 4>; // x, y, z, radius

const double pi = 3.141592653589793;

// A law that hands out one fixed value and records every call: 'T' for a
// value, 'D' for a share.
class LoiEnregistreuse : public LoiEmpilement {
public:
  LoiEnregistreuse(double valeur, std::string* journal) : valeur(valeur), journal(journal)
  {
    bornes[0] = bornes[1] = valeur;
  }
  double tireValeur() override
  {
    journal->push_back('T');
    return valeur;
  }
  double tireDemiValeur() override
  {
    journal->push_back('D');
    return valeur;
  }

private:
  double valeur;
  std::string* journal;
};

// One value every time, counting its draws; its lower bound sets the
// packing's capacity.
class LoiComptee : public LoiEmpilement {
public:
  LoiComptee(double inf, double valeur, long* compte) : valeur(valeur), compte(compte)
  {
    bornes[0] = inf;
    bornes[1] = valeur;
  }
  double tireValeur() override
  {
    ++*compte;
    return valeur;
  }

private:
  double valeur;
  long* compte;
};

std::unique_ptr<EmpilementSpheres> boite(int algorithme, double lx, double ly, double lz, double inf, double sup,
                                         int optimisation = 0)
{
  const double longueurs[3] = {lx, ly, lz};
  return std::make_unique<EmpilementSpheres>(algorithme, 3, 1 << 30, longueurs,
                                             std::make_unique<LoiEmpilementUniforme>(inf, sup), nullptr, 1,
                                             optimisation);
}

// A packing whose spheres are given, the tolerance as a box filling sets it,
// and the moving sphere (C1, R1) in the slot after them.
std::unique_ptr<EmpilementSpheres> spheres(double lx, double ly, double lz, const std::vector<Boule>& b)
{
  auto e = boite(1, lx, ly, lz, 0.05, 0.05);
  e->tolerance = std::sqrt((lx * lx + ly * ly + lz * lz) / 3) / 1e6;
  e->nbSpheres = static_cast<int>(b.size());
  for (std::size_t i = 0; i < b.size(); ++i) {
    for (int k = 0; k < 3; ++k) e->centres[3 * i + k] = b[i][static_cast<std::size_t>(k)];
    e->rayons[i] = b[i][3];
  }
  return e;
}

// The generation's chain (candidates by index) for the moving sphere m at c.
void place(EmpilementSpheres& e, ChuteRoulement3D& ch, const Boule& m)
{
  const auto n = static_cast<std::size_t>(e.nbSpheres);
  for (int k = 0; k < 3; ++k) e.centres[3 * n + k] = m[static_cast<std::size_t>(k)];
  e.rayons[n] = m[3];
  ch.commence(e.nbSpheres, m[3]);
}

Appui3D appui(const EmpilementSpheres& e, int i)
{
  Appui3D a;
  a.indice = i;
  for (int k = 0; k < 3; ++k) a.c[k] = e.centres[3 * static_cast<std::size_t>(i) + k];
  a.r = e.rayons[static_cast<std::size_t>(i)];
  return a;
}

double distance(const double* a, const double* b)
{
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Centres finite and in the box (tops below lz when `haut`), bottoms not
// below the floor by more than the tolerance.
void verifiePacking(const EmpilementSpheres& e, bool haut, const std::string& cas)
{
  for (int i = 0; i < e.nbSpheres; ++i) {
    const double* c = &e.centres[3 * static_cast<std::size_t>(i)];
    const double r = e.rayons[static_cast<std::size_t>(i)];
    for (int k = 0; k < 3; ++k) {
      ASSERT_TRUE(std::isfinite(c[k])) << cas << " sphere " << i;
      EXPECT_TRUE(c[k] >= 0.0 && c[k] <= e.dimensions[static_cast<std::size_t>(k)]) << cas << " sphere " << i;
    }
    EXPECT_GE(c[2] - r, -e.tolerance) << cas << " sphere " << i;
    if (haut) {
      EXPECT_LE(c[2] + r, e.dimensions[2]) << cas << " sphere " << i;
    }
  }
}

} // namespace

TEST(ChuteRoulement3D, Chute)
{
  const double r = 0.125;
  struct Cas {
    const char* nom;
    std::vector<Boule> spheres;
    Boule mobile;
    std::vector<int> ordre; // empty: by index (generation)
    Phase phase;
    int c2;
    double z; // C1.z after the fall
  };
  const Cas cas[] = {
      {"seule, tombe au sol", {}, {0.5, 0.5, 0.9, r}, {}, Phase::Fin, -1, r},
      {"a exactement R1 + R de distance : manquee", {{0.5, 0.5, r, r}}, {0.75, 0.5, 0.9, r}, {}, Phase::Fin, -1, r},
      {"centre a la meme hauteur : jamais touchee", {{0.5, 0.5, 0.5, r}}, {0.55, 0.5, 0.5, r}, {}, Phase::Fin, -1, r},
      {"chevauchement au depart : remonte au contact", {{0.5, 0.5, r, r}}, {0.5, 0.5, 0.2, r}, {},
       Phase::PremierRoulement, 0, 3 * r},
      {"chutes egales : la plus petite d'indice", {{0.375, 0.5, r, r}, {0.625, 0.5, r, r}}, {0.5, 0.5, 0.9, r}, {},
       Phase::PremierRoulement, 0, r + std::sqrt(4 * r * r - r * r)},
      {"chutes egales : la premiere de l'ordre", {{0.375, 0.5, r, r}, {0.625, 0.5, r, r}}, {0.5, 0.5, 0.9, r}, {1, 0},
       Phase::PremierRoulement, 1, r + std::sqrt(4 * r * r - r * r)},
  };
  for (const Cas& c : cas) {
    auto e = spheres(1, 1, 1, c.spheres);
    std::vector<int> rang(c.ordre.size());
    for (std::size_t k = 0; k < c.ordre.size(); ++k) rang[static_cast<std::size_t>(c.ordre[k])] = static_cast<int>(k);
    ChuteRoulement3D ch(*e, false, c.ordre.empty() ? nullptr : c.ordre.data(), c.ordre.empty() ? nullptr : rang.data(),
                        e->nbSpheres);
    place(*e, ch, c.mobile);
    EXPECT_EQ(ch.chute(), c.phase) << c.nom;
    if (c.phase == Phase::Fin) EXPECT_EQ(ch.issue, Issue::ChuteAuSol) << c.nom;
    else EXPECT_EQ(ch.C2.indice, c.c2) << c.nom;
    EXPECT_DOUBLE_EQ(ch.C1[2], c.z) << c.nom;
    EXPECT_EQ(ch.C1[0], c.mobile[0]) << c.nom;
    // The slot holds the new position.
    EXPECT_EQ(e->centres[3 * c.spheres.size() + 2], ch.C1[2]) << c.nom;
  }
}

TEST(ChuteRoulement3D, DepartsRefuses)
{
  // The generation refuses a fall that starts below the floor by more than
  // the tolerance; within it the sphere falls as any other.
  {
    auto e = spheres(1, 1, 1, {});
    ChuteRoulement3D ch(*e, false, nullptr, nullptr, 0);
    place(*e, ch, {0.5, 0.5, 0.1 - 0.5 * e->tolerance, 0.1});
    EXPECT_EQ(ch.chute(), Phase::Fin);
    EXPECT_EQ(ch.C1[2], 0.1);
  }
  EXPECT_EXIT(
      {
        dup2(2, 1);
        auto e = spheres(1, 1, 1, {});
        ChuteRoulement3D ch(*e, false, nullptr, nullptr, 0);
        place(*e, ch, {0.5, 0.5, 0.1 - 2 * e->tolerance, 0.1});
        ch.chute();
      },
      testing::ExitedWithCode(1),
      "^ probleme dans l'algo drop and roll entre le choix des rayons possible et les dimensions de la boite selon "
      "la troisieme direction\n$");
  // Settling: a sphere on or below the floor does not move.
  for (double z : {0.1, 0.05}) {
    auto e = spheres(1, 1, 1, {{0.5, 0.5, z, 0.1}});
    ChuteRoulement3D ch(*e, true, nullptr, nullptr, 1);
    ch.commence(0, 0.1);
    EXPECT_EQ(ch.chute(), Phase::Fin);
    EXPECT_EQ(ch.issue, Issue::SolAuDepart);
    EXPECT_EQ(ch.C1[2], z);
  }
  // Rolling on a sphere whose centre is above the moving one.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        auto e = spheres(1, 1, 1, {{0.5, 0.5, 0.5, 0.1}});
        ChuteRoulement3D ch(*e, false, nullptr, nullptr, 1);
        place(*e, ch, {0.6, 0.5, 0.45, 0.1});
        ch.C2 = appui(*e, 0);
        ch.premierRoulement();
      },
      testing::ExitedWithCode(1), "^Erreur : EmpilementSpheres : la sphere 1 roule sous le centre de la sphere 0");
}

TEST(ChuteRoulement3D, DirectionAuSommet)
{
  // Straight above C2: away from the side planes the sphere reaches.
  const double r = 0.1;
  struct Cas {
    const char* nom;
    double x, y, phi;
  };
  const Cas cas[] = {
      {"milieu", 0.5, 0.5, 0}, {"x = Lx", 1 - r, 0.5, pi / 2}, {"x = Lx, y = Ly", 1 - r, 1 - r, 5 * pi / 4},
      {"x = Lx, y = 0", 1 - r, r, 3 * pi / 4}, {"x = 0", r, 0.5, pi / 2}, {"x = 0, y = Ly", r, 1 - r, 7 * pi / 4},
      {"x = 0, y = 0", r, r, pi / 4}, {"y = Ly seul", 0.5, 1 - r, 0}, {"y = 0 seul", 0.5, r, 0},
      {"a peine loin du mur", 1 - r - 1e-12, 0.5, 0},
  };
  for (const Cas& c : cas) {
    auto e = spheres(1, 1, 1, {{c.x, c.y, 0.2, 0.2}});
    ChuteRoulement3D ch(*e, false, nullptr, nullptr, 1);
    place(*e, ch, {c.x, c.y, 0.5, r});
    ch.C2 = appui(*e, 0);
    double cp, sp;
    ch.directionRoulement(0.0, &cp, &sp);
    EXPECT_EQ(cp, std::cos(c.phi)) << c.nom;
    EXPECT_EQ(sp, std::sin(c.phi)) << c.nom;
  }
}

TEST(ChuteRoulement3D, PremierRoulement)
{
  const double r = 0.1;
  const double tol = std::sqrt(1.0) / 1e6;
  struct Cas {
    const char* nom;
    std::vector<Boule> spheres; // sphere 0 is C2
    Boule mobile;               // on C2
    Phase phase;
    Issue issue;
    int c3;
    std::array<double, 3> C1; // NAN: not checked
    std::array<double, 3> C3;
  };
  const double n = NAN;
  const double rho = 2 * r;
  // C1 a little off the top of C2 towards +x.
  const auto surC2 = [&](double x2, double y2, double z2, double dx, double dy) {
    return Boule{x2 + dx, y2 + dy, z2 + std::sqrt(rho * rho - dx * dx - dy * dy), r};
  };
  const Cas cas[] = {
      {"personne : roule jusqu'au niveau du centre et retombe", {{0.5, 0.5, 0.5, r}}, surC2(0.5, 0.5, 0.5, 0.01, 0),
       Phase::Chute, Issue::EnCours, -1, {0.5 + rho, 0.5, 0.5}, {n, n, n}},
      {"personne, C2 bas : finit au sol", {{0.5, 0.5, 0.05, r}}, surC2(0.5, 0.5, 0.05, 0.01, 0), Phase::Fin,
       Issue::SolPremierRoulement, -1, {0.5 + std::sqrt(rho * rho - 0.05 * 0.05), 0.5, r}, {n, n, n}},
      {"rencontre une sphere", {{0.5, 0.5, 0.5, r}, {0.8, 0.5, 0.45, r}}, surC2(0.5, 0.5, 0.5, 0.01, 0),
       Phase::SecondRoulement, Issue::EnCours, 1, {n, n, n}, {0.8, 0.5, 0.45}},
      {"contre x = Lx : image de C2", {{0.8, 0.5, 0.5, r}}, surC2(0.8, 0.5, 0.5, 0.01, 0), Phase::SecondRoulement,
       Issue::EnCours, -1, {0.9, 0.5, n}, {1.0, 0.5, 0.5}},
      {"contre x = 0 : image de C2", {{0.2, 0.5, 0.5, r}}, surC2(0.2, 0.5, 0.5, -0.01, 0), Phase::SecondRoulement,
       Issue::EnCours, -1, {0.1, 0.5, n}, {0.0, 0.5, 0.5}},
      {"contre x = Lx et y = Ly : le plan y decide", {{0.82, 0.85, 0.5, r}}, surC2(0.82, 0.85, 0.5, 0.01, 0.01),
       Phase::SecondRoulement, Issue::EnCours, -1, {n, 0.9, n}, {0.82, 0.95, 0.5}},
      {"au sol puis contre x = Lx : le plan l'emporte", {{0.8, 0.5, 0.05, r}}, surC2(0.8, 0.5, 0.05, 0.01, 0),
       Phase::SecondRoulement, Issue::EnCours, -1, {0.9, 0.5, n}, {1.0, 0.5, 0.05}},
  };
  for (const Cas& c : cas) {
    auto e = spheres(1, 1, 1, c.spheres);
    ASSERT_EQ(e->tolerance, tol);
    ChuteRoulement3D ch(*e, false, nullptr, nullptr, e->nbSpheres);
    place(*e, ch, c.mobile);
    ch.C2 = appui(*e, 0);
    EXPECT_EQ(ch.premierRoulement(), c.phase) << c.nom;
    EXPECT_EQ(ch.issue, c.issue) << c.nom;
    EXPECT_NEAR(distance(ch.C1, ch.C2.c), rho, 1e-12) << c.nom << " : garde le contact de C2";
    for (int k = 0; k < 3; ++k)
      if (!std::isnan(c.C1[static_cast<std::size_t>(k)])) {
        EXPECT_NEAR(ch.C1[k], c.C1[static_cast<std::size_t>(k)], 1e-12) << c.nom << " axe " << k;
      }
    if (c.phase == Phase::SecondRoulement) {
      EXPECT_EQ(ch.C3.indice, c.c3) << c.nom;
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(ch.C3.c[k], c.C3[static_cast<std::size_t>(k)], 1e-12) << c.nom;
      EXPECT_NEAR(distance(ch.C1, ch.C3.c), r + ch.C3.r, 1e-9) << c.nom << " : touche C3";
    }
    for (int k = 0; k < 3; ++k) EXPECT_EQ(e->centres[3 * c.spheres.size() + k], ch.C1[k]) << c.nom;
  }
}

TEST(ChuteRoulement3D, PremierRoulementContactAuDepart)
{
  // C3 touches C1 at the start (within the tolerance): it beats a sphere
  // met further down, and C1 stays at the start point.
  const double r = 0.1, rho = 0.2;
  const double C2[3] = {0.5, 0.5, 0.3};
  const double t0 = 1.0; // start elevation, radians
  const double C1[3] = {C2[0] + rho * std::cos(t0), 0.5, C2[2] + rho * std::sin(t0)};
  // Touching C1 along a direction pointing down the roll.
  const double a = -0.3;
  const Boule depart{C1[0] + rho * std::cos(a), 0.5, C1[2] + rho * std::sin(a), r};
  const Boule loin{0.5 + rho, 0.5, 0.15, r};
  for (const bool lointaineDabord : {false, true}) {
    std::vector<Boule> b = {{C2[0], C2[1], C2[2], r}};
    if (lointaineDabord) b.push_back(loin);
    b.push_back(depart);
    if (!lointaineDabord) b.push_back(loin);
    auto e = spheres(1, 1, 1, b);
    ChuteRoulement3D ch(*e, false, nullptr, nullptr, e->nbSpheres);
    place(*e, ch, {C1[0], C1[1], C1[2], r});
    ch.C2 = appui(*e, 0);
    EXPECT_EQ(ch.premierRoulement(), Phase::SecondRoulement);
    EXPECT_EQ(ch.C3.indice, lointaineDabord ? 2 : 1);
    EXPECT_NEAR(distance(ch.C1, C1), 0.0, 1e-12);
  }
}

TEST(ChuteRoulement3D, PremierRoulementApresUneChuteSousLeSol)
{
  // A fall onto the side of a small sphere on the floor: the contact lies
  // below the floor. The first rolling puts the sphere on the floor where its
  // circle on the small sphere meets it, back up the circle; where another
  // sphere stands there, the sphere rests on the floor under the column it
  // fell along instead, which nothing below it can hold.
  const double r = 0.125, petit = 0.01;
  const double rho = r + petit, tf = std::asin((r - petit) / rho);
  const double surLeCercle[3] = {0.5 + rho * std::cos(tf), 0.5, r}, colonne[3] = {0.6, 0.5, r};
  for (const bool occupe : {false, true}) {
    std::vector<Boule> b = {{0.5, 0.5, petit, petit}};
    // Missed by the fall (at exactly R1 + R from the column), it overlaps
    // the point on the circle.
    if (occupe) b.push_back({0.6 - 2 * r, 0.5, r, r});
    auto e = spheres(1, 1, 1, b);
    ChuteRoulement3D ch(*e, false, nullptr, nullptr, e->nbSpheres);
    place(*e, ch, {0.6, 0.5, 0.9, r});
    ASSERT_EQ(ch.chute(), Phase::PremierRoulement) << occupe;
    ASSERT_LT(ch.C1[2], r) << occupe;
    EXPECT_EQ(ch.premierRoulement(), Phase::Fin) << occupe;
    EXPECT_EQ(ch.issue, Issue::SolPremierRoulement) << occupe;
    EXPECT_NEAR(distance(ch.C1, occupe ? colonne : surLeCercle), 0.0, 1e-12) << occupe;
    for (std::size_t i = 0; i < b.size(); ++i)
      EXPECT_GE(distance(ch.C1, b[i].data()) - r - b[i][3], -e->tolerance) << occupe << " sphere " << i;
  }
}

TEST(ChuteRoulement3D, PremierRoulementExclueSurSonAppuiSeulement)
{
  // Sphere 1 lies ahead on the roll over sphere 0 (met at elevation 0.5).
  // Excluded for the roll on sphere 0, it is passed over and the sphere
  // rolls on to the level of C2; excluded for a roll on another support
  // (sphere 2), the exclusion lapses and sphere 1 stops the sphere.
  const double r = 0.1, rho = 0.2, t0 = 1.0, t = 0.5, a = -0.3;
  const double C2[3] = {0.5, 0.5, 0.3};
  const double C1[3] = {C2[0] + rho * std::cos(t0), 0.5, C2[2] + rho * std::sin(t0)};
  const Boule devant{C2[0] + rho * (std::cos(t) + std::cos(a)), 0.5, C2[2] + rho * (std::sin(t) + std::sin(a)), r};
  struct Cas {
    int exclueSur;
    Phase suite;
    int c3;
  };
  for (const Cas& c : {Cas{0, Phase::Chute, -1}, Cas{2, Phase::SecondRoulement, 1}}) {
    auto e = spheres(1, 1, 1, {{C2[0], C2[1], C2[2], r}, devant, {0.1, 0.9, r, r}});
    ChuteRoulement3D ch(*e, false, nullptr, nullptr, e->nbSpheres);
    place(*e, ch, {C1[0], C1[1], C1[2], r});
    ch.C2 = appui(*e, 0);
    ch.exclue = 1;
    ch.exclueSur = c.exclueSur;
    EXPECT_EQ(ch.premierRoulement(), c.suite) << "exclue sur " << c.exclueSur;
    if (c.c3 < 0) continue;
    EXPECT_EQ(ch.C3.indice, c.c3);
    EXPECT_NEAR(distance(ch.C1, devant.data()), 2 * r, 1e-9);
  }
}

TEST(ChuteRoulement3D, SecondRoulement)
{
  const double r = 0.1;
  // Two supports side by side along x, the moving sphere on both.
  const double xA = 0.4, xB = 0.6;
  const double v0 = std::sqrt(4 * r * r - r * r); // rolling radius
  // C2 and C3 on one vertical: the sphere does not move and rolls on C3
  // alone, unless C3's centre is above its own (the sphere between the two):
  // then on C2, C3 excluded, since a roll on a sphere above would stop the job.
  struct Colonne {
    const char* nom;
    double z1;
    int c2Apres, exclue;
  };
  for (const Colonne& c : {Colonne{"au-dessus des deux", 0.62, 1, -2}, Colonne{"entre les deux", 0.45, 0, 1}}) {
    auto e = spheres(1, 1, 1, {{0.5, 0.5, 0.3, r}, {0.5, 0.5, 0.5, r}});
    ChuteRoulement3D ch(*e, false, nullptr, nullptr, 2);
    place(*e, ch, {0.6, 0.5, c.z1, r});
    ch.C2 = appui(*e, 0);
    ch.C3 = appui(*e, 1);
    EXPECT_EQ(ch.secondRoulement(), Phase::PremierRoulement) << c.nom;
    EXPECT_EQ(ch.C2.indice, c.c2Apres) << c.nom;
    EXPECT_EQ(ch.exclue, c.exclue) << c.nom;
    EXPECT_EQ(ch.C1[0], 0.6) << c.nom;
    EXPECT_EQ(ch.C1[2], c.z1) << c.nom;
    if (c.exclue >= 0) { EXPECT_EQ(ch.premierRoulement(), Phase::Chute) << c.nom << " : C3 jamais repris"; }
  }
  {
    // At the top of its circle (Beta = 0), low supports: the sphere rolls
    // towards +W1 = -y and stops on the floor.
    auto e = spheres(1, 1, 1, {{xA, 0.5, r, r}, {xB, 0.5, r, r}});
    ChuteRoulement3D ch(*e, false, nullptr, nullptr, 2);
    place(*e, ch, {0.5, 0.5, r + v0, r});
    ch.C2 = appui(*e, 0);
    ch.C3 = appui(*e, 1);
    EXPECT_EQ(ch.secondRoulement(), Phase::Fin);
    EXPECT_EQ(ch.issue, Issue::PlanSecondRoulement);
    EXPECT_EQ(ch.C1[2], r);
    EXPECT_LT(ch.C1[1], 0.5);
    EXPECT_NEAR(distance(ch.C1, ch.C2.c), 2 * r, 1e-12);
    EXPECT_NEAR(distance(ch.C1, ch.C3.c), 2 * r, 1e-12);
  }
  // On the circle at angle psi from the top (towards -y), high supports.
  const double z0 = 0.5;
  const auto surCercle = [&](double psi) {
    return Boule{0.5, 0.5 - v0 * std::sin(psi), z0 + v0 * std::cos(psi), r};
  };
  {
    // A sphere touching C1 exactly where it is, ahead of it: C4, no turn.
    const double psi = 0.6;
    const Boule m = surCercle(psi);
    const Boule c4{m[0], m[1] - 2 * r * std::cos(0.2), m[2] - 2 * r * std::sin(0.2), r};
    auto e = spheres(1, 1, 1, {{xA, 0.5, z0, r}, {xB, 0.5, z0, r}, c4});
    ChuteRoulement3D ch(*e, false, nullptr, nullptr, 3);
    place(*e, ch, m);
    ch.C2 = appui(*e, 0);
    ch.C3 = appui(*e, 1);
    EXPECT_EQ(ch.secondRoulement(), Phase::Stabilite);
    EXPECT_EQ(ch.C4.indice, 2);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(ch.C1[k], m[static_cast<std::size_t>(k)], 1e-9);
  }
}

namespace {

// The point at angle psi (from the top, towards +W1) of the circle on which
// a sphere of radius r1 touches both c2 and c3.
Boule surDeuxAppuis(const Boule& c2, const Boule& c3, double r1, double psi)
{
  double E[3], EE = 0, C[3];
  for (int k = 0; k < 3; ++k) E[k] = c3[k] - c2[k], EE += E[k] * E[k];
  const double L = std::sqrt(EE);
  const double a = ((c2[3] + r1) * (c2[3] + r1) - (c3[3] + r1) * (c3[3] + r1) + EE) / (2 * L);
  const double v = std::sqrt((c2[3] + r1) * (c2[3] + r1) - a * a);
  double U[3], V[3], W[3];
  for (int k = 0; k < 3; ++k) U[k] = E[k] / L;
  const double n = std::sqrt(1 - U[2] * U[2]);
  V[0] = -U[2] * U[0] / n, V[1] = -U[2] * U[1] / n, V[2] = (1 - U[2] * U[2]) / n;
  W[0] = U[1] * V[2] - U[2] * V[1], W[1] = U[2] * V[0] - U[0] * V[2], W[2] = U[0] * V[1] - U[1] * V[0];
  for (int k = 0; k < 3; ++k) C[k] = c2[k] + a * U[k] + v * (std::cos(psi) * V[k] + std::sin(psi) * W[k]);
  return {C[0], C[1], C[2], r1};
}

} // namespace

TEST(ChuteRoulement3D, SecondRoulementMurAvantC4)
{
  // A sphere touches the circle further down, but the plane y = 0 comes
  // first: the sphere rests against it, no stability test.
  const double r = 0.1, z0 = 0.5;
  const double v0 = std::sqrt(4 * r * r - r * r);
  const double y0 = r + 0.01 + v0 * std::sin(0.3);
  const Boule A{0.4, y0, z0, r}, B{0.6, y0, z0, r};
  const Boule Q = surDeuxAppuis(A, B, r, 1.2);
  auto e = spheres(1, 1, 1, {A, B, {Q[0], Q[1] - 2 * r, Q[2], r}});
  ChuteRoulement3D ch(*e, false, nullptr, nullptr, 3);
  place(*e, ch, surDeuxAppuis(A, B, r, 0.3));
  ch.C2 = appui(*e, 0);
  ch.C3 = appui(*e, 1);
  EXPECT_EQ(ch.secondRoulement(), Phase::Fin);
  EXPECT_EQ(ch.issue, Issue::PlanSecondRoulement);
  EXPECT_EQ(ch.C4.indice, 2);
  EXPECT_EQ(ch.C1[1], r);
  EXPECT_NEAR(distance(ch.C1, A.data()), 2 * r, 1e-12);
  EXPECT_NEAR(distance(ch.C1, B.data()), 2 * r, 1e-12);
}

TEST(ChuteRoulement3D, SecondRoulementContreLePlanDesLeDepart)
{
  // A layer of equal spheres against the plane x = 0, as a front filling
  // leaves it: C3 in the corner, C2 beside it and above, C4 under C2, the
  // moving sphere on C3 in the corner. It starts at the top of its circle on
  // C2 and C3, which crosses the plane there: on one side the circle leaves
  // the box at once, and the plane stops the sphere where it is; on the other
  // it rolls into the box down to C4. Which side is taken is rounding (the
  // sphere is balanced); the root at the start lies at the top of the
  // circle, where only the rounding of a centre a hair off the plane
  // decides its sign. C4, further along the outer side, would hold the
  // sphere outside the box.
  const double r = 0.06, s3 = std::sqrt(3.0);
  const double depart[3] = {r, r, 0.54};
  const double decalages[] = {0.0, 1e-11, -1e-11, 1e-9, -1e-9}; // of C2 off the plane x = r
  for (const double d : decalages) {
    char nom[64];
    std::snprintf(nom, sizeof nom, "C2 a %g du plan", d);
    const Boule C2{r + d, r + s3 * r, 0.48, r}, C3{r, r, 0.42, r}, C4{r, r + s3 * r, 0.36, r};
    auto e = spheres(1, 1, 1, {C2, C3, C4});
    ChuteRoulement3D ch(*e, false, nullptr, nullptr, 3);
    place(*e, ch, {depart[0], depart[1], depart[2], r});
    ch.C2 = appui(*e, 0);
    ch.C3 = appui(*e, 1);
    const Phase suite = ch.secondRoulement();
    if (suite == Phase::Fin) {
      EXPECT_EQ(ch.issue, Issue::PlanSecondRoulement) << nom;
      EXPECT_LE(distance(ch.C1, depart), 1e-9) << nom;
    } else {
      EXPECT_EQ(suite, Phase::Stabilite) << nom;
      EXPECT_EQ(ch.C4.indice, 2) << nom;
      EXPECT_NEAR(distance(ch.C1, C4.data()), 2 * r, 1e-9) << nom;
    }
    EXPECT_GE(ch.C1[0], r - e->tolerance) << nom;
    EXPECT_GE(ch.C1[1], r - e->tolerance) << nom;
    EXPECT_NEAR(distance(ch.C1, C2.data()), 2 * r, 1e-9) << nom;
    EXPECT_NEAR(distance(ch.C1, C3.data()), 2 * r, 1e-9) << nom;
    EXPECT_GE(distance(ch.C1, C4.data()), 2 * r - e->tolerance) << nom;
  }
}

TEST(ChuteRoulement3D, SecondRoulementRevientAuPlanDevantLuiSeulement)
{
  // A settling's state, to the bit: the sphere against the plane x = R1 on C2
  // (below) and C3 (above), far down its circle, which meets nothing and
  // whose lowest point lies beyond the plane. The circle crosses the plane
  // where the sphere starts and once more far back up, past spheres 2 and 3.
  // The sphere stops where it crosses the plane ahead of it, not back there.
  const double R1 = 0.096608783227027192;
  auto e = spheres(1, 1, 1,
                   {{0.088255256813257243, 0.38744204142004446, 0.60693496970683924, 0.088255256813257243},
                    {0.080989410077211832, 0.57426982432474671, 0.91423098341030173, 0.080989410077211832},
                    {0.089163487655262927, 0.39763196764264019, 0.90972950639432804, 0.089163487655262927},
                    {0.065128330332346565, 0.34028072619509819, 0.75232386429543363, 0.065128330332346565},
                    {0.25866036031117867, 0.46402931099623956, 0.68378652061030287, 0.083479720450453196}});
  ChuteRoulement3D ch(*e, false, nullptr, nullptr, e->nbSpheres);
  const double depart[3] = {0.096608783227027012, 0.49891381372702615, 0.75417279051117903};
  place(*e, ch, {depart[0], depart[1], depart[2], R1});
  ch.C2 = appui(*e, 0);
  ch.C3 = appui(*e, 1);
  EXPECT_EQ(ch.secondRoulement(), Phase::Fin);
  EXPECT_EQ(ch.issue, Issue::PlanSecondRoulement);
  EXPECT_LE(distance(ch.C1, depart), 1e-9);
  EXPECT_GE(ch.C1[0], R1 - e->tolerance);
  for (int i = 0; i < e->nbSpheres; ++i)
    EXPECT_GE(distance(ch.C1, &e->centres[3 * static_cast<std::size_t>(i)]) - R1 - e->rayons[static_cast<std::size_t>(i)],
              -e->tolerance)
        << "sphere " << i;
}

TEST(ChuteRoulement3D, SecondRoulementSansContact)
{
  // Nothing met, no wall: the sphere ends at the lowest point of its circle
  // and the heights of the supports decide.
  const double r = 0.1;
  struct Cas {
    const char* nom;
    Boule c2, c3;
    bool image; // C3 is the mirror image of C2 in a side plane
    Phase phase;
    int c2Apres, exclue;
  };
  const Cas cas[] = {
      {"suspendue sous les deux : retombe", {0.4, 0.5, 0.5, r}, {0.6, 0.5, 0.5, r}, false, Phase::Chute, 0, -2},
      {"image de C2 : retombe", {0.3, 0.5, 0.5, r}, {0.1, 0.5, 0.5, r}, true, Phase::Chute, 0, -2},
      // A steep axis: the lowest point of the circle stays above the lower
      // support's centre.
      {"C2 plus haut : roule sur C3", {0.5, 0.5, 0.55, r}, {0.55, 0.5, 0.37, r}, false, Phase::PremierRoulement, 1,
       -2},
      {"C2 plus bas : C3 exclue", {0.55, 0.5, 0.37, r}, {0.5, 0.5, 0.55, r}, false, Phase::PremierRoulement, 0, 1},
  };
  for (const Cas& c : cas) {
    std::vector<Boule> b = {c.c2};
    if (!c.image) b.push_back(c.c3);
    auto e = spheres(1, 1, 1, b);
    ChuteRoulement3D ch(*e, false, nullptr, nullptr, e->nbSpheres);
    place(*e, ch, surDeuxAppuis(c.c2, c.c3, r, 1.0));
    ch.C2 = appui(*e, 0);
    if (!c.image) {
      ch.C3 = appui(*e, 1);
    } else {
      ch.C3.indice = -1;
      for (int k = 0; k < 3; ++k) ch.C3.c[k] = c.c3[static_cast<std::size_t>(k)];
      ch.C3.r = r;
    }
    const double z2 = ch.C2.c[2], z3 = ch.C3.c[2];
    EXPECT_EQ(ch.secondRoulement(), c.phase) << c.nom;
    EXPECT_NEAR(distance(ch.C1, c.c2.data()), 2 * r, 1e-12) << c.nom;
    EXPECT_NEAR(distance(ch.C1, c.c3.data()), 2 * r, 1e-12) << c.nom;
    const Boule bas = surDeuxAppuis(c.c2, c.c3, r, pi);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(ch.C1[k], bas[static_cast<std::size_t>(k)], 1e-12) << c.nom;
    if (c.phase == Phase::Chute) {
      EXPECT_GT(z2, ch.C1[2]) << c.nom;
      EXPECT_GT(z3, ch.C1[2]) << c.nom;
    } else {
      EXPECT_FALSE(z2 > ch.C1[2] && z3 > ch.C1[2]) << c.nom;
    }
    EXPECT_EQ(ch.C2.indice, c.c2Apres) << c.nom;
    EXPECT_EQ(ch.exclue, c.exclue) << c.nom;
  }
}

TEST(ChuteRoulement3D, Stabilite)
{
  // Supports projected on (0, 0), (1, 0), (0, 1); C1 above all of them
  // unless said otherwise.
  struct Cas {
    const char* nom;
    double x, y, z;
    double z2, z3, z4;
    bool tassement;
    int compteur;
    Phase phase;
    Issue issue;
    int c2, c3; // indices after the test (2, 3, 4 for C2, C3, C4)
  };
  const Cas cas[] = {
      {"dedans", 0.25, 0.25, 1, 0, 0, 0, false, 0, Phase::Fin, Issue::Stable, 2, 3},
      {"sur la droite d'un cote", 0.5, 0, 1, 0, 0, 0, false, 0, Phase::Fin, Issue::Stable, 2, 3},
      {"vingtieme entree", 5, 5, 1, 0, 0, 0, false, 19, Phase::Fin, Issue::LimiteStabilite, 2, 3},
      {"au-dela du coin C4", -0.2, 1.5, 1, 0, 0, 0, false, 0, Phase::PremierRoulement, Issue::EnCours, 4, 3},
      {"au-dela du coin C4, plus bas que C4", -0.2, 1.5, 1, 0, 0, 1.5, false, 0, Phase::Chute, Issue::EnCours, 2, 3},
      {"au-dela du coin C3", 1.5, -0.2, 1, 0, 0, 0, false, 0, Phase::PremierRoulement, Issue::EnCours, 3, 3},
      {"zone 2", -0.2, -0.2, 1, 0, 0, 0, false, 0, Phase::Fin, Issue::Zone2, 2, 3},
      {"zone 2, a la hauteur de C2", -0.2, -0.2, 1, 1, 0, 0, false, 0, Phase::Chute, Issue::EnCours, 2, 3},
      {"zone 2 trop haute, sous C2 : retombe", -0.2, -0.2, 1.9, 2, 0, 0, false, 0, Phase::Chute, Issue::EnCours, 2, 3},
      {"au-dela du cote C2-C4", -0.2, 0.5, 1, 0, 0, 0, false, 0, Phase::SecondRoulement, Issue::EnCours, 2, 4},
      {"au-dela du cote C3-C4", 0.6, 0.6, 1, 0, 0, 0, false, 0, Phase::SecondRoulement, Issue::EnCours, 3, 4},
      {"zone 23, plus haut que C4", 0.5, -0.2, 1, 0, 0, 0, false, 0, Phase::PremierRoulement, Issue::EnCours, 4, 3},
      {"zone 23, sous C4", 0.5, -0.2, 1, 0, 0, 1.5, false, 0, Phase::Fin, Issue::Zone23, 2, 3},
      {"zone 23, sommet hors de la boite", 0.5, -0.2, 1.9, 0, 0, 0, false, 0, Phase::Fin, Issue::Zone23, 2, 3},
      {"zone 23, sommet haut, tassement", 0.5, -0.2, 1.9, 0, 0, 0, true, 0, Phase::PremierRoulement, Issue::EnCours, 4,
       3},
      {"garde de hauteur", 0.5, -0.2, 1, 1, 1.2, 1.5, false, 0, Phase::Chute, Issue::EnCours, 2, 3},
  };
  for (const Cas& c : cas) {
    // Index 0 and 1 unused, so that the supports keep their own numbers.
    auto e = spheres(3, 3, 2, {{9, 9, 9, 0.1}, {9, 9, 9, 0.1}, {0, 0, c.z2, 0.3}, {1, 0, c.z3, 0.3}, {0, 1, c.z4, 0.3}});
    ChuteRoulement3D ch(*e, c.tassement, nullptr, nullptr, e->nbSpheres);
    place(*e, ch, {c.x, c.y, c.z, 0.3});
    ch.C2 = appui(*e, 2);
    ch.C3 = appui(*e, 3);
    ch.C4 = appui(*e, 4);
    ch.compteurStabilite = c.compteur;
    EXPECT_EQ(ch.stabilite(), c.phase) << c.nom;
    EXPECT_EQ(ch.issue, c.issue) << c.nom;
    EXPECT_EQ(ch.C2.indice, c.c2) << c.nom;
    EXPECT_EQ(ch.C3.indice, c.c3) << c.nom;
    EXPECT_EQ(ch.C4.indice, 4) << c.nom;
    EXPECT_EQ(ch.compteurStabilite, c.compteur + 1) << c.nom;
    // A replacement copies the whole support.
    EXPECT_EQ(ch.C2.c[2], e->centres[3 * static_cast<std::size_t>(ch.C2.indice) + 2]) << c.nom;
    EXPECT_EQ(ch.C3.c[0], e->centres[3 * static_cast<std::size_t>(ch.C3.indice)]) << c.nom;
  }
  // Collinear supports: every product is 0, stable wherever C1 projects.
  auto e = spheres(3, 3, 2, {{0, 0, 0, 0.3}, {1, 1, 0, 0.3}, {2, 2, 0, 0.3}});
  ChuteRoulement3D ch(*e, false, nullptr, nullptr, 3);
  place(*e, ch, {2.5, 0.1, 1, 0.3});
  ch.C2 = appui(*e, 0);
  ch.C3 = appui(*e, 1);
  ch.C4 = appui(*e, 2);
  EXPECT_EQ(ch.stabilite(), Phase::Fin);
  EXPECT_EQ(ch.issue, Issue::Stable);
}

TEST(ChuteRoulement3D, RestePoseeSurTroisSpheres)
{
  // Three touching spheres on the floor and one released a little off the
  // centre of their triangle: it ends on all three, stable.
  const double r = 0.1, cx = 0.5, cy = 0.5;
  const double d = 2 * r / std::sqrt(3.0);
  std::vector<Boule> b;
  for (int k = 0; k < 3; ++k) b.push_back({cx + d * std::cos(2 * pi * k / 3), cy + d * std::sin(2 * pi * k / 3), r, r});
  b.push_back({cx + 0.013, cy - 0.007, 0.9, r});
  for (const bool exhaustive : {false, true}) {
    auto e = spheres(1, 1, 1, b);
    e->rechercheExhaustive = exhaustive;
    e->tasser3D();
    const double* c = &e->centres[9];
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(distance(c, &e->centres[3 * static_cast<std::size_t>(k)]), 2 * r, 1e-9);
    EXPECT_NEAR(c[0], cx, 1e-9);
    EXPECT_NEAR(c[1], cy, 1e-9);
  }
}

TEST(ChuteRoulement3D, GenerationTirages)
{
  // Per sphere: the law (value, then share), then x, then y. The first
  // sphere lands where it was released.
  std::string journal;
  const double longueurs[3] = {1, 0.8, 0.5};
  EmpilementSpheres e(2, 3, 1 << 30, longueurs, std::make_unique<LoiEnregistreuse>(0.1, &journal),
                      std::make_unique<LoiEnregistreuse>(0.02, &journal), 1, 0);
  graineAleatoire(7);
  e.remplir();
  ASSERT_GE(e.nbSpheres, 2);
  EXPECT_EQ(journal.substr(0, 6), "TDTDTD");
  graineAleatoire(7);
  const double u1 = uniformeAleatoire(), u2 = uniformeAleatoire();
  const double R = 0.1 + 0.02;
  EXPECT_EQ(e.rayons[0], R);
  EXPECT_EQ(e.distancesSecurite[0], 0.02);
  EXPECT_EQ(e.centres[0], R + (1 - 2 * R) * u1);
  EXPECT_EQ(e.centres[1], R + (0.8 - 2 * R) * u2);
  EXPECT_EQ(e.centres[2], R);
  verifiePacking(e, true, "boite 1 x 0.8 x 0.5");
}

TEST(ChuteRoulement3D, GenerationArret)
{
  struct Cas {
    const char* nom;
    double lx, ly, lz, r;
    int spheres;
    long tirages;
  };
  // Every sphere taller than the box falls to the floor: 200 rejections. A
  // box exactly one sphere wide: the second sphere rests on the first, its
  // top above the box, after a rolling: the generation waits for the 201st.
  // A top exactly at Lz is accepted.
  const Cas cas[] = {
      {"plus haute que la boite", 1, 1, 0.15, 0.1, 0, 200},
      {"une colonne, sommet a Lz", 0.25, 0.25, 0.25, 0.125, 1, 202},
  };
  for (const Cas& c : cas) {
    long tirages = 0;
    const double longueurs[3] = {c.lx, c.ly, c.lz};
    EmpilementSpheres e(2, 3, 1 << 30, longueurs, std::make_unique<LoiComptee>(0.05, c.r, &tirages), nullptr, 1, 0);
    graineAleatoire(12345);
    e.remplir();
    EXPECT_EQ(e.nbSpheres, c.spheres) << c.nom;
    EXPECT_EQ(tirages, c.tirages) << c.nom;
    // Two draws per sphere after the law's: the next draw tells.
    const int suivant = tirageAleatoire();
    graineAleatoire(12345);
    for (long i = 0; i < 2 * tirages; ++i) tirageAleatoire();
    EXPECT_EQ(suivant, tirageAleatoire()) << c.nom;
    verifiePacking(e, true, c.nom);
    if (c.spheres > 0) {
      EXPECT_EQ(e.centres[2] + e.rayons[0], c.lz) << c.nom;
    }
  }
}

TEST(ChuteRoulement3D, GrilleEgaleAuBalayageComplet)
{
  struct Cas {
    const char* nom;
    double lx, ly, lz, inf, sup;
  };
  const Cas cas[] = {
      {"cube", 1, 1, 1, 0.06, 0.12},
      {"boite plate", 1.5, 0.7, 0.4, 0.03, 0.08},
  };
  for (const Cas& c : cas) {
    std::unique_ptr<EmpilementSpheres> e[2];
    int suivants[2];
    for (int exhaustive = 0; exhaustive < 2; ++exhaustive) {
      graineAleatoire(2024);
      e[exhaustive] = boite(2, c.lx, c.ly, c.lz, c.inf, c.sup);
      e[exhaustive]->rechercheExhaustive = exhaustive == 1;
      e[exhaustive]->remplir();
      suivants[exhaustive] = tirageAleatoire();
    }
    ASSERT_GT(e[0]->nbSpheres, 20) << c.nom;
    EXPECT_EQ(e[0]->nbSpheres, e[1]->nbSpheres) << c.nom;
    EXPECT_EQ(e[0]->centres, e[1]->centres) << c.nom;
    EXPECT_EQ(e[0]->rayons, e[1]->rayons) << c.nom;
    EXPECT_EQ(suivants[0], suivants[1]) << c.nom;
    verifiePacking(*e[0], true, c.nom);
  }
}

TEST(ChuteRoulement3D, TassementDUneBoite)
{
  // A loose box: spheres on a lattice, jittered, at every height. Settled,
  // they keep their number, radii and indices, sit lower on average, and the
  // grid agrees with the scan of every sphere.
  const double lx = 1.2, ly = 0.9, lz = 1.5;
  std::vector<Boule> b;
  graineAleatoire(31);
  for (double z = 0.15; z < lz - 0.1; z += 0.25)
    for (double y = 0.12; y < ly - 0.1; y += 0.25)
      for (double x = 0.12; x < lx - 0.1; x += 0.25) {
        const double r = 0.06 + 0.04 * uniformeAleatoire();
        b.push_back({x + 0.02 * (uniformeAleatoire() - 0.5), y + 0.02 * (uniformeAleatoire() - 0.5), z, r});
      }
  std::unique_ptr<EmpilementSpheres> e[2];
  for (int exhaustive = 0; exhaustive < 2; ++exhaustive) {
    e[exhaustive] = spheres(lx, ly, lz, b);
    e[exhaustive]->rechercheExhaustive = exhaustive == 1;
    e[exhaustive]->tasser3D();
  }
  const EmpilementSpheres& t = *e[0];
  ASSERT_EQ(t.nbSpheres, static_cast<int>(b.size()));
  double avant = 0.0, apres = 0.0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    EXPECT_EQ(t.rayons[i], b[i][3]) << "sphere " << i;
    avant += b[i][2];
    apres += t.centres[3 * i + 2];
  }
  EXPECT_LT(apres, 0.8 * avant);
  EXPECT_EQ(t.centres, e[1]->centres);
  verifiePacking(t, false, "tassement");
}

TEST(ChuteRoulement3D, TassementDeReseauxMelanges)
{
  // Spheres on a jittered lattice of spacing 3, layer by layer from 1.5 above
  // the floor, numbered out of height order (sphere i at lattice point
  // 7919 i mod n): a sphere that rolls back up above where it started must
  // not meet its own place in the grid. The grid agrees with the scan of
  // every sphere, bit for bit.
  struct Cas {
    int n, cote;
    unsigned graine;
  };
  for (const Cas& c : {Cas{100, 5, 101u}}) {
    const int n = c.n, cote = c.cote;
    const unsigned graine = c.graine;
    const double pas = 3.0, lx = cote * pas, lz = cote * pas + 1.5;
    std::vector<Boule> b(static_cast<std::size_t>(n));
    graineAleatoire(graine);
    for (int i = 0; i < n; ++i) {
      const long k = static_cast<long>(i) * 7919 % n;
      const long ix = k % cote, iy = k / cote % cote, iz = k / (cote * cote);
      Boule& s = b[static_cast<std::size_t>(i)];
      s[0] = (ix + 0.5) * pas + 0.5 * (uniformeAleatoire() - 0.5);
      s[1] = (iy + 0.5) * pas + 0.5 * (uniformeAleatoire() - 0.5);
      s[2] = (iz + 0.5) * pas + 1.5;
      s[3] = 0.8 + 0.4 * uniformeAleatoire();
    }
    std::unique_ptr<EmpilementSpheres> e[2];
    for (int exhaustive = 0; exhaustive < 2; ++exhaustive) {
      e[exhaustive] = spheres(lx, lx, lz, b);
      e[exhaustive]->rechercheExhaustive = exhaustive == 1;
      e[exhaustive]->tasser3D();
    }
    EXPECT_EQ(e[0]->centres, e[1]->centres) << "graine " << graine;
    verifiePacking(*e[0], false, "reseau melange, graine " + std::to_string(graine));
  }
}

