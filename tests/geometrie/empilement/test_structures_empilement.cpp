// The packing's search structures: the block sequence of the fronts against a
// plain vector under random insertions, removals and changes (its searches
// must find what a scan finds, from a start or around a position), the level summary past its slot count, and
// the grid's walk over the copies of centres and radii it keeps in its cells,
// its ball walk and its occupied layers against a scan of every sphere; the
// count of triangles by vertex set against an ordered map.
#include "geometrie/empilement/CompteFaces.h"
#include "geometrie/empilement/GrilleEmpilement.h"
#include "geometrie/empilement/SuiteBlocs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

struct Entree {
  int id;
  int niveau;
  double valeur;
  double borne() const { return valeur; }
  bool operator==(const Entree& o) const { return id == o.id && niveau == o.niveau && valeur == o.valeur; }
};

using Suite = SuiteBlocs<Entree, ResumeNiveaux<Entree>>;

std::vector<Entree> contenu(const Suite& s)
{
  std::vector<Entree> v;
  s.pourChaque([&](const Entree& x) { v.push_back(x); });
  return v;
}

// The first position from `debut` with a level at most `plafond` and a value
// at least `seuil`, by scanning.
std::size_t premierParBalayage(const std::vector<Entree>& v, std::size_t debut, int plafond, double seuil)
{
  for (std::size_t q = debut; q < v.size(); ++q)
    if (v[q].niveau <= plafond && v[q].valeur >= seuil) return q;
  return v.size();
}

} // namespace

TEST(SuiteBlocs, CommeUnVecteurSousModificationsAleatoires)
{
  // Tiny blocks split and empty often; levels spread over more values than a
  // summary has slots.
  struct Cas {
    std::size_t tailleBloc;
    int niveaux;
  };
  const Cas cas[] = {{2, 3}, {3, 7}, {8, 12}, {64, 5}};
  for (const Cas& c : cas) {
    const std::string nom = "blocs de " + std::to_string(c.tailleBloc) + ", " + std::to_string(c.niveaux) + " niveaux";
    std::mt19937 alea(12345);
    const auto tirage = [&](int n) { return static_cast<int>(alea() % static_cast<unsigned>(n)); };
    Suite suite(c.tailleBloc);
    std::vector<Entree> oracle;
    int prochain = 0;
    for (int etape = 0; etape < 6000; ++etape) {
      const int op = oracle.empty() ? 0 : tirage(10);
      const std::size_t q = oracle.empty() ? 0 : static_cast<std::size_t>(tirage(static_cast<int>(oracle.size())));
      if (op <= 2) {
        // One to three new entries, anywhere up to the end.
        const std::size_t ou = static_cast<std::size_t>(tirage(static_cast<int>(oracle.size()) + 1));
        Entree nouvelles[3];
        const int n = 1 + tirage(3);
        for (int i = 0; i < n; ++i) nouvelles[i] = {prochain++, tirage(c.niveaux), tirage(100) / 10.0};
        suite.insert(ou, nouvelles, nouvelles + n);
        oracle.insert(oracle.begin() + static_cast<std::ptrdiff_t>(ou), nouvelles, nouvelles + n);
      } else if (op <= 4) {
        suite.erase(q);
        oracle.erase(oracle.begin() + static_cast<std::ptrdiff_t>(q));
      } else if (op == 5) {
        // Any change, the level may go down and the value up.
        const Entree x = {oracle[q].id, tirage(c.niveaux), tirage(100) / 10.0};
        suite.modifie(q) = x;
        oracle[q] = x;
      } else if (op == 6) {
        // A narrowing change: a lower value or a higher level.
        Entree& x = suite.resserre(q);
        if (tirage(2) == 0)
          x.valeur = std::min(x.valeur, tirage(100) / 10.0);
        else
          x.niveau = std::min(c.niveaux - 1, x.niveau + 1);
        oracle[q] = x;
      } else {
        const std::size_t debut = static_cast<std::size_t>(tirage(static_cast<int>(oracle.size()) + 2));
        const int plafond = tirage(c.niveaux);
        const double seuil = tirage(100) / 10.0;
        const std::size_t trouve = suite.cherche(
            debut, [&](const ResumeNiveaux<Entree>& b) { return b.peutPrendre(plafond, [&](double v) { return v >= seuil; }); },
            [&](const Entree& x) { return x.niveau <= plafond && x.valeur >= seuil; });
        ASSERT_EQ(trouve, premierParBalayage(oracle, debut, plafond, seuil)) << nom << ", etape " << etape;
        const std::size_t bas = suite.cherche(
            debut, [&](const ResumeNiveaux<Entree>& b) { return b.niveauMin() <= plafond; },
            [&](const Entree& x) { return x.niveau <= plafond; });
        ASSERT_EQ(bas, premierParBalayage(oracle, debut, plafond, -1.0)) << nom << ", etape " << etape;
        // One entry by its identifier (unique) from anywhere, or one no
        // longer held; blocks of levels above its own are passed over.
        const bool absente = tirage(4) == 0;
        const Entree cible = absente ? Entree{prochain, tirage(c.niveaux), 0.0} : oracle[q];
        const std::size_t pres = static_cast<std::size_t>(tirage(static_cast<int>(oracle.size()) + 1));
        const std::size_t autour = suite.chercheAutour(
            pres, [&](const ResumeNiveaux<Entree>& b) { return b.niveauMin() <= cible.niveau; },
            [&](const Entree& x) { return x.id == cible.id; });
        ASSERT_EQ(autour, absente ? oracle.size() : q) << nom << ", etape " << etape << ", depuis " << pres;
      }
      ASSERT_EQ(suite.size(), oracle.size()) << nom << ", etape " << etape;
      if (!oracle.empty()) {
        const std::size_t lu = q < oracle.size() ? q : 0;
        ASSERT_EQ(suite[lu], oracle[lu]) << nom << ", etape " << etape;
      }
    }
    EXPECT_EQ(contenu(suite), oracle) << nom;
    suite.clear();
    EXPECT_TRUE(suite.empty()) << nom;
    suite.push_back({0, 1, 2.0});
    EXPECT_EQ(contenu(suite), std::vector<Entree>({{0, 1, 2.0}})) << nom;
  }
}

TEST(ResumeNiveaux, BorneChaqueNiveauAuDelaDesEmplacements)
{
  // Seven levels in one block, out of order: the three lowest keep a slot of
  // their own and are answered exactly; the higher ones share the last slot,
  // whose answers may only err towards "perhaps".
  const std::vector<Entree> entrees = {{0, 6, 0.5}, {1, 2, 1.0}, {2, 0, 0.25}, {3, 5, 4.0},
                                       {4, 1, 0.75}, {5, 3, 2.0}, {6, 4, 0.1}, {7, 2, 1.5}};
  ResumeNiveaux<Entree> r;
  r.calcule(entrees.data(), entrees.size());
  EXPECT_EQ(r.niveauMin(), 0);
  for (int plafond = -1; plafond <= 7; ++plafond)
    for (double seuil : {0.1, 0.25, 0.3, 0.75, 1.0, 1.5, 1.6, 2.0, 4.0, 4.1}) {
      const bool vrai = premierParBalayage(entrees, 0, plafond, seuil) < entrees.size();
      const bool resume = r.peutPrendre(plafond, [&](double v) { return v >= seuil; });
      if (plafond <= 2) {
        EXPECT_EQ(resume, vrai) << "niveau " << plafond << ", seuil " << seuil;
      } else if (vrai) {
        EXPECT_TRUE(resume) << "niveau " << plafond << ", seuil " << seuil;
      }
    }
  // The shared slot answers under the lowest of its levels (3) with the
  // largest of their bounds (4, from level 5).
  EXPECT_TRUE(r.peutPrendre(3, [](double v) { return v >= 4.0; }));
  EXPECT_FALSE(r.peutPrendre(7, [](double v) { return v > 4.0; }));
  ResumeNiveaux<Entree> vide;
  vide.calcule(nullptr, 0);
  EXPECT_FALSE(vide.peutPrendre(100, [](double) { return true; }));

  // Merged summaries (a group's, from its blocks') still answer "perhaps"
  // for every entry of every part, their shared slots included.
  const std::vector<Entree> parts[3] = {
      {entrees.begin(), entrees.begin() + 3}, {entrees.begin() + 3, entrees.end()}, {{8, 9, 3.0}, {9, 0, 5.0}}};
  ResumeNiveaux<Entree> groupe;
  for (const auto& part : parts) {
    ResumeNiveaux<Entree> bloc;
    bloc.calcule(part.data(), part.size());
    groupe.fusionne(bloc);
  }
  groupe.fusionne(vide);
  for (const auto& part : parts)
    for (const Entree& x : part)
      for (int plafond = x.niveau; plafond <= 10; ++plafond)
        EXPECT_TRUE(groupe.peutPrendre(plafond, [&](double v) { return v >= x.valeur; }))
            << "entree " << x.id << ", niveau " << plafond;
  EXPECT_EQ(groupe.niveauMin(), 0);
  EXPECT_FALSE(groupe.peutPrendre(10, [](double v) { return v > 5.0; }));
}

TEST(CompteFaces, CommeUneTableOrdonneeSousAjoutsEtRetraits)
{
  // Few distinct vertex sets over a table that grows and then shrinks back
  // to little: long runs of neighbouring slots, removals in the middle of
  // runs and across the table's end, and removals of sets never held.
  std::mt19937 alea(2024);
  CompteFaces compte;
  std::map<std::array<int, 3>, int> attendu;
  const auto cle = [](std::array<int, 3> f) {
    std::sort(f.begin(), f.end());
    return f;
  };
  std::vector<std::array<int, 3>> tenues;
  for (int pas = 0; pas < 40000; ++pas) {
    std::array<int, 3> f = {int(alea() % 12), int(alea() % 12), int(alea() % 12)};
    // Adding wins early on, removing later, so the table fills and empties.
    const bool ajout = int(alea() % 100) < (pas < 20000 ? 70 : 30);
    if (!ajout && !tenues.empty() && alea() % 4 != 0) f = tenues[alea() % tenues.size()];
    // Any order of the same three spheres names the same set.
    std::shuffle(f.begin(), f.end(), alea);
    if (ajout) {
      compte.ajoute(CleFace(f));
      if (attendu[cle(f)]++ == 0) tenues.push_back(cle(f));
    } else {
      compte.retire(CleFace(f));
      const auto it = attendu.find(cle(f));
      if (it != attendu.end() && --it->second == 0) {
        attendu.erase(it);
        tenues.erase(std::find(tenues.begin(), tenues.end(), cle(f)));
      }
    }
    if (pas % 997 == 0 || pas == 39999)
      for (int a = 0; a < 12; ++a)
        for (int b = a; b < 12; ++b)
          for (int c = b; c < 12; ++c) {
            const auto it = attendu.find({a, b, c});
            ASSERT_EQ(compte.compte(CleFace({c, a, b})), it == attendu.end() ? 0 : it->second)
                << "pas " << pas << ", {" << a << ", " << b << ", " << c << "}";
          }
  }
  for (const auto& f : tenues)
    while (compte.compte(CleFace(f)) > 0) compte.retire(CleFace(f));
  for (const auto& f : tenues) EXPECT_EQ(compte.compte(CleFace(f)), 0);
  EXPECT_EQ(CompteFaces().compte(CleFace({1, 2, 3})), 0);
}

TEST(GrilleEmpilement, ParcourtLesCopiesTenuesAJour)
{
  GrilleEmpilement g;
  const double longueurs[2] = {10.0, 10.0};
  g.prepare(2, longueurs, 2.0, 1000);
  const double a[2] = {1.0, 1.0}, b[2] = {9.0, 9.0};
  g.ajoute(0, a, 0.5);
  g.ajoute(1, b, 0.75);
  // Within its cell, then into another one.
  const double a2[2] = {1.5, 1.25}, a3[2] = {5.0, 5.0};
  const double tout[2][2] = {{0.0, 0.0}, {10.0, 10.0}};
  const auto releve = [&]() {
    std::vector<std::vector<double>> vus;
    g.parcourt(tout[0], tout[1], [&](int i, const double* c, double r) { vus.push_back({double(i), c[0], c[1], r}); });
    std::sort(vus.begin(), vus.end());
    return vus;
  };
  g.deplace(0, a2);
  EXPECT_EQ(releve(), (std::vector<std::vector<double>>{{0, 1.5, 1.25, 0.5}, {1, 9, 9, 0.75}}));
  g.deplace(0, a3);
  EXPECT_EQ(releve(), (std::vector<std::vector<double>>{{0, 5, 5, 0.5}, {1, 9, 9, 0.75}}));
  std::vector<int> liste;
  g.collecte(tout[0], tout[1], liste);
  std::sort(liste.begin(), liste.end());
  EXPECT_EQ(liste, (std::vector<int>{0, 1}));
  // A walk stopped by its callback says so and visits nothing more.
  int visites = 0;
  EXPECT_FALSE(g.parcourt(tout[0], tout[1], [&](int, const double*, double) { return ++visites < 1; }));
  EXPECT_EQ(visites, 1);
  EXPECT_TRUE(g.parcourt(tout[0], tout[1], [&](int, const double*, double) { return true; }));
}

TEST(GrilleEmpilement, BouleEtCouchesContreLeBalayage)
{
  // Spheres inside a 3-D box and beyond its walls (their cells are the
  // border ones), some moved; every ball query visits at least the spheres
  // whose centre lies in the ball, and the occupied layers under a footprint
  // are those of the non-empty cells there.
  GrilleEmpilement g;
  const double longueurs[3] = {7.0, 5.0, 9.0};
  const double cote = 1.0;
  g.prepare(3, longueurs, cote, 100000);
  std::mt19937 alea(7);
  std::uniform_real_distribution<double> u(-1.5, 10.5);
  const int n = 400;
  std::vector<std::array<double, 3>> c(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < 3; ++k) c[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] = u(alea);
    g.ajoute(i, c[static_cast<std::size_t>(i)].data(), 0.25);
  }
  for (int i = 0; i < n; i += 3) {
    for (int k = 0; k < 3; ++k) c[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] = u(alea);
    g.deplace(i, c[static_cast<std::size_t>(i)].data());
  }
  for (int requete = 0; requete < 300; ++requete) {
    const double p[3] = {u(alea), u(alea), u(alea)};
    const double rayon = 0.1 + 3.0 * (alea() % 1000) / 1000.0;
    std::vector<char> vu(static_cast<std::size_t>(n), 0);
    g.parcourtBoule(p, rayon, [&](int i, const double*, double) { vu[static_cast<std::size_t>(i)] = 1; });
    for (int i = 0; i < n; ++i) {
      const auto& q = c[static_cast<std::size_t>(i)];
      const double d = std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) + (q[2] - p[2]) * (q[2] - p[2]));
      if (d <= rayon) {
        EXPECT_TRUE(vu[static_cast<std::size_t>(i)]) << "requete " << requete << ", sphere " << i;
      }
    }
    // The layers of the cells under the footprint [p - rayon, p + rayon] in
    // x and y, from the cells' own contents.
    const double bas[3] = {p[0] - rayon, p[1] - rayon, 0.0}, haut[3] = {p[0] + rayon, p[1] + rayon, 0.0};
    std::vector<std::uint64_t> masque;
    g.couchesOccupees(bas, haut, masque);
    std::vector<char> attendu(static_cast<std::size_t>(g.nombre(2)), 0);
    const int x0 = g.indice(0, bas[0]), x1 = g.indice(0, haut[0]), y0 = g.indice(1, bas[1]), y1 = g.indice(1, haut[1]);
    for (int i = 0; i < n; ++i) {
      const auto& q = c[static_cast<std::size_t>(i)];
      const int x = g.indice(0, q[0]), y = g.indice(1, q[1]);
      if (x >= x0 && x <= x1 && y >= y0 && y <= y1) attendu[static_cast<std::size_t>(g.indice(2, q[2]))] = 1;
    }
    for (int z = 0; z < g.nombre(2); ++z)
      EXPECT_EQ((masque[static_cast<std::size_t>(z / 64)] >> (z % 64)) & 1u, attendu[static_cast<std::size_t>(z)] ? 1u : 0u)
          << "requete " << requete << ", couche " << z;
  }
}
