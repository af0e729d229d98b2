// The piecewise-linear table: its lookups on small tables (jumps, held and
// extrapolated ends, steps, inverse lookups both ways, one point), against a
// plain linear-scan reference on random sorted tables, the whole-table
// operations, and the refusal of lookups on an empty table.
#include "geometrie/tables/TableLineaire.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A table from interleaved (x, y) pairs.
std::unique_ptr<TableLineaire> table(const std::vector<double>& paires)
{
  auto t = std::make_unique<TableLineaire>(static_cast<int>(paires.size()));
  t->setValeursAlternees(paires);
  return t;
}

} // namespace

TEST(TableLineaire, Recherches)
{
  const std::vector<double> saut = {0, 0, 1, 10, 1, 20, 2, 30};
  const std::vector<double> droite = {0, 0, 10, 100};
  const std::vector<double> coude = {0, 0, 1, 1, 2, 3};
  const std::vector<double> escalier = {0, 1, 1, 2, 2, 3};
  const std::vector<double> decroissante = {0, 10, 1, 5, 2, 0};
  const std::vector<double> plateau = {0, 0, 1, 5, 2, 5, 3, 10};
  const std::vector<double> unPoint = {3, 7};

  enum Recherche { Valeur, Escalier, Pente, Inverse, InverseEscalier, InverseDecroissant };
  struct Cas {
    const std::vector<double>* points;
    Recherche recherche;
    double x;
    double attendu;
    double pente; // valeurEtPente only
  };
  const Cas cas[] = {
    // A jump: the left value at the repeated abscissa, never its zero width.
    {&saut, Valeur, 1, 10, 0}, {&saut, Valeur, 1.5, 25, 0}, {&saut, Valeur, 0.5, 5, 0},
    {&saut, Escalier, 1, 10, 0}, {&saut, Escalier, 1.0001, 30, 0}, {&saut, Pente, 1.5, 25, 10},
    // Held ends for the value, extended end intervals for value and slope.
    {&droite, Valeur, -5, 0, 0}, {&droite, Valeur, 15, 100, 0}, {&droite, Valeur, 2.5, 25, 0},
    {&droite, Pente, -5, -50, 10}, {&droite, Pente, 15, 150, 10}, {&droite, Pente, 10, 100, 10},
    // At an interior abscissa the slope is the left interval's.
    {&coude, Pente, 1, 1, 1}, {&coude, Pente, 1.5, 2, 2}, {&coude, Pente, 0, 0, 1},
    // Steps: the value at the right end of the interval.
    {&escalier, Escalier, 0.5, 2, 0}, {&escalier, Escalier, 1, 2, 0}, {&escalier, Escalier, 1.5, 3, 0},
    {&escalier, Escalier, -1, 1, 0}, {&escalier, Escalier, 5, 3, 0},
    // Inverse lookups, held at the end abscissae outside the ordinates.
    {&droite, Inverse, 50, 5, 0}, {&droite, Inverse, -1, 0, 0}, {&droite, Inverse, 200, 10, 0},
    {&decroissante, InverseDecroissant, 7.5, 0.5, 0}, {&decroissante, InverseDecroissant, 12, 0, 0},
    {&decroissante, InverseDecroissant, -1, 2, 0}, {&decroissante, InverseDecroissant, 2.5, 1.5, 0},
    {&plateau, Inverse, 5, 1, 0}, {&plateau, Inverse, 7.5, 2.5, 0},
    {&escalier, InverseEscalier, 1.5, 1, 0}, {&escalier, InverseEscalier, 2.5, 2, 0},
    // One point: constant, slope 0, inverse its abscissa.
    {&unPoint, Valeur, -100, 7, 0}, {&unPoint, Escalier, 100, 7, 0}, {&unPoint, Pente, 5, 7, 0},
    {&unPoint, Inverse, 1, 3, 0}, {&unPoint, InverseDecroissant, 9, 3, 0},
  };
  const char* noms[] = {"valeur", "escalier", "valeurEtPente", "inverse", "inverse escalier", "inverse decroissant"};
  for (const Cas& c : cas) {
    const auto pt = table(*c.points);
    const TableLineaire& t = *pt;
    const std::string nom = std::string(noms[c.recherche]) + " at " + std::to_string(c.x) + " on " +
                            std::to_string(t.taille()) + " points from (" + std::to_string(t.abscisse(0)) + ", " +
                            std::to_string(t.ordonnee(0)) + ")";
    double v = 0, pente = 0;
    switch (c.recherche) {
    case Valeur: v = t.valeur(c.x); break;
    case Escalier: v = t.valeur(c.x, true); break;
    case Pente: t.valeurEtPente(c.x, v, pente); break;
    case Inverse: v = t.valeurInverse(c.x); break;
    case InverseEscalier: v = t.valeurInverse(c.x, true); break;
    case InverseDecroissant: v = t.valeurInverse(c.x, false, true); break;
    }
    EXPECT_DOUBLE_EQ(v, c.attendu) << nom;
    if (c.recherche == Pente) {
      EXPECT_DOUBLE_EQ(pente, c.pente) << nom;
    }
  }
}

TEST(TableLineaire, Intervalles)
{
  const auto tt = table({0, 0, 1, 10, 1, 20, 2, 30});
  const TableLineaire& t = *tt;
  EXPECT_EQ(t.dernierIntervalle(), -1);
  // The first abscissa >= x among the first N - 1, else N - 1.
  EXPECT_EQ(t.intervalle(-1), 0);
  EXPECT_EQ(t.intervalle(0), 0);
  EXPECT_EQ(t.intervalle(0.5), 1);
  EXPECT_EQ(t.intervalle(1), 1);
  EXPECT_EQ(t.intervalle(1.5), 3);
  EXPECT_EQ(t.intervalle(9), 3);
  // A lookup inside the range records its interval; one outside does not.
  t.valeur(1.5);
  EXPECT_EQ(t.dernierIntervalle(), 3);
  t.valeur(-4);
  EXPECT_EQ(t.dernierIntervalle(), 3);
  double v, p;
  t.valeurEtPente(0.25, v, p);
  EXPECT_EQ(t.dernierIntervalle(), 1);

  const auto dd = table({0, 10, 1, 5, 2, 0});
  const TableLineaire& d = *dd;
  EXPECT_EQ(d.intervalleInverse(7.5, true), 1);
  EXPECT_EQ(d.intervalleInverse(5, true), 1);
  EXPECT_EQ(d.intervalleInverse(4, true), 2);
  d.valeurInverse(2.5, false, true);
  EXPECT_EQ(d.dernierIntervalle(), 2);
}

// Random sorted tables (with jumps inside) against the plain reading: the
// first r >= 1 with x <= x_r, then the line through points r - 1 and r.
TEST(TableLineaire, ContreUneReferenceSimple)
{
  std::mt19937 aleatoire(20261219);
  std::uniform_real_distribution<double> u(-10.0, 10.0);
  for (int essai = 0; essai < 200; ++essai) {
    const int n = 2 + essai % 63;
    std::vector<double> x(n), y(n);
    for (double& a : x) a = u(aleatoire);
    std::sort(x.begin(), x.end());
    // A jump now and then, never at the ends.
    for (int i = 2; i + 2 < n; ++i)
      if (aleatoire() % 7 == 0) x[i] = x[i - 1];
    std::vector<double> croissantes(n);
    for (double& b : y) b = u(aleatoire);
    for (int i = 0; i < n; ++i) croissantes[i] = (i ? croissantes[i - 1] : -20.0) + 1.0 + std::fabs(y[i]);
    TableLineaire t(2 * n);
    t.setValeurs(x.data(), y.data());
    TableLineaire m(2 * n);
    m.setValeurs(x.data(), croissantes.data());

    auto intervalleSimple = [n](const std::vector<double>& c, double v) {
      int r = 1;
      while (r < n - 1 && !(v <= c[r])) ++r;
      return r;
    };
    std::vector<double> requetes = x;
    for (int k = 0; k < 20; ++k) requetes.push_back(1.5 * u(aleatoire));
    for (double q : requetes) {
      const std::string nom = "table " + std::to_string(essai) + " at " + std::to_string(q);
      const int r = intervalleSimple(x, q);
      const double pente = (y[r] - y[r - 1]) / (x[r] - x[r - 1]);
      const double interieur = y[r - 1] + (q - x[r - 1]) * (y[r] - y[r - 1]) / (x[r] - x[r - 1]);
      const double attendue = q <= x[0] ? y[0] : q >= x[n - 1] ? y[n - 1] : interieur;
      EXPECT_EQ(t.valeur(q), attendue) << nom;
      EXPECT_EQ(t.valeur(q, true), q <= x[0] ? y[0] : q >= x[n - 1] ? y[n - 1] : y[r]) << nom;
      double v, p;
      t.valeurEtPente(q, v, p);
      const int a = q <= x[0] ? 0 : q >= x[n - 1] ? n - 2 : r - 1;
      const double pa = (y[a + 1] - y[a]) / (x[a + 1] - x[a]);
      EXPECT_EQ(p, q <= x[0] || q >= x[n - 1] ? pa : pente) << nom;
      EXPECT_EQ(v, y[a] + (q - x[a]) * pa) << nom;

      // The inverse of the increasing table at its own value gives back q
      // where the table is one to one.
      const double w = 25 * u(aleatoire) / 10;
      const int s = intervalleSimple(croissantes, w);
      const double inverse = w <= croissantes[0]       ? x[0]
                             : w >= croissantes[n - 1] ? x[n - 1]
                                                       : x[s - 1] + (w - croissantes[s - 1]) * (x[s] - x[s - 1]) /
                                                                        (croissantes[s] - croissantes[s - 1]);
      EXPECT_EQ(m.valeurInverse(w), inverse) << nom << " inverse of " << w;
    }
  }
}

TEST(TableLineaire, OperationsSurLaTable)
{
  // 7 values make 3 points.
  TableLineaire t(7);
  EXPECT_EQ(t.taille(), 3);
  const double paires[] = {0, 1, 1, 3, 2, 2};
  t.setValeursAlternees(paires);
  EXPECT_EQ(t.abscisse(-3), 0);
  EXPECT_EQ(t.ordonnee(t.taille() + 4), 2);
  EXPECT_EQ(t.maxOrdonnee(), 3);
  EXPECT_EQ(t.minOrdonnee(), 1);
  EXPECT_EQ(t.maxAbscisse(), 2);
  EXPECT_EQ(t.minAbscisse(), 0);

  t.decaleAbscisses(273.15);
  t.multiplieOrdonnees(2);
  EXPECT_DOUBLE_EQ(t.valeur(273.65), 4);
  t.multiplieAbscisses(0.5);
  t.decaleOrdonnees(-1);
  EXPECT_DOUBLE_EQ(t.abscisse(2), 137.575);
  EXPECT_DOUBLE_EQ(t.ordonnee(1), 5);

  TableLineaire vide(0);
  EXPECT_EQ(vide.taille(), 0);
  EXPECT_EQ(vide.maxOrdonnee(), -1e15);
  EXPECT_EQ(vide.minOrdonnee(), 1e15);
  EXPECT_EQ(vide.maxAbscisse(), -1e15);
  EXPECT_EQ(vide.minAbscisse(), 1e15);
  EXPECT_EQ(TableLineaire(-6).taille(), 0);

  // A copy takes the other's points, size included.
  TableLineaire c(2);
  c.copie(*table({0, 0, 10, 100}));
  EXPECT_EQ(c.taille(), 2);
  EXPECT_DOUBLE_EQ(c.valeur(4), 40);

  // The product on a's abscissae, b held outside its range; the receiving
  // table takes a's size whatever it was made with.
  const auto pa = table({0, 1, 1, 2, 3, 4});
  const auto pb = table({1, 10, 2, 20});
  const TableLineaire& a = *pa;
  const TableLineaire& b = *pb;
  TableLineaire produit(2);
  produit.produit(a, b);
  ASSERT_EQ(produit.taille(), 3);
  const double attendus[][2] = {{0, 10}, {1, 20}, {3, 80}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(produit.abscisse(i), attendus[i][0]) << i;
    EXPECT_EQ(produit.ordonnee(i), attendus[i][1]) << i;
  }
  // With itself as a factor: its squares.
  produit.produit(produit, produit);
  EXPECT_EQ(produit.ordonnee(2), 6400);

  std::ostringstream texte;
  std::streambuf* ancien = std::cout.rdbuf(texte.rdbuf());
  b.imprimer();
  std::cout.rdbuf(ancien);
  EXPECT_EQ(texte.str(), "X[0]= 1 - Y[0]= 10\nX[1]= 2 - Y[1]= 20\n");
}

// A lookup on a table of no points, or pairs too few for the table, end the
// job with status 1 after their message on the error stream.
TEST(TableLineaire, TableVide)
{
  const TableLineaire vide(1);
  double v, p;
  struct Refus {
    std::function<void()> appel;
    const char* message;
  };
  const Refus refus[] = {
    {[&] { vide.valeur(1); }, "Probleme dans la table \n"},
    {[&] { vide.valeur(1, true); }, "Probleme dans la table \n"},
    {[&] { vide.valeurEtPente(1, v, p); }, "Probleme dans la table \n"},
    {[&] { vide.valeurInverse(1); }, "Probleme dans la table \\(taille nulle\\)\n"},
    {[&] { vide.abscisse(0); }, "taille nulle"},
    {[&] {
       TableLineaire t(6);
       t.setValeursAlternees(std::vector<double>{0, 1, 2, 3});
     },
     "Erreur : TableLineaire : 4 valeurs pour 3 points"},
  };
  for (const Refus& r : refus)
    EXPECT_EXIT(
      {
        dup2(2, 1);
        r.appel();
      },
      testing::ExitedWithCode(1), r.message)
      << r.message;
}
