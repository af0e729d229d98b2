// Multi-parameter tables: interpolation with one input, two and three inputs
// against multilinear functions (which the interpolation reproduces inside
// the grid), held ends outside every range, queries that are not numbers, the
// layouts refused, and the column accessors of the plain table.
#include "utilitaires/ZoneTableMulti.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// Rows given as inputs then outputs.
struct Lignes {
  int nx, ny;
  std::vector<std::vector<double>> lignes;
};

std::unique_ptr<Tabulation> construit(const Lignes& l)
{
  std::vector<double> x, y;
  for (const auto& r : l.lignes) {
    x.insert(x.end(), r.begin(), r.begin() + l.nx);
    y.insert(y.end(), r.begin() + l.nx, r.end());
  }
  auto t = std::make_unique<Tabulation>(static_cast<int>(l.lignes.size()), l.nx, l.ny);
  t->setValeurs(x.data(), y.data());
  return t;
}

// The first output at (parameters..., x).
double requete(const Tabulation& t, const std::vector<double>& parametres, double x)
{
  auto travail = t.creeEspaceTravail();
  std::copy(parametres.begin(), parametres.end(), travail->parametres.begin());
  t.localise(*travail);
  t.interpole(x, *travail);
  return travail->resultats[0];
}

const double pasUnNombre = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(Tabulation, Interpolation)
{
  // One input: the variable alone, over rows x = 0, 1, 3.
  const Lignes une{1, 1, {{0, 0}, {1, 10}, {3, -10}}};
  // Two inputs: parameter values 0 and 1, variable 0 and 10 in each block.
  const Lignes deux{2, 1, {{0, 0, 0}, {0, 10, 100}, {1, 0, 0}, {1, 10, 200}}};
  // Three inputs, f = 100 p0 + p1 + p0 x + p0 p1 on p0 in {1, 2}, p1 in
  // {10, 20}, x in [0, 1]; block (2, 10) has a row more inside.
  auto f = [](double p0, double p1, double x) { return 100 * p0 + p1 + p0 * x + p0 * p1; };
  Lignes trois{3, 1, {}};
  for (double p0 : {1.0, 2.0})
    for (double p1 : {10.0, 20.0})
      for (double x : (p0 == 2 && p1 == 10) ? std::vector<double>{0, 0.25, 1} : std::vector<double>{0, 1})
        trois.lignes.push_back({p0, p1, x, f(p0, p1, x)});
  // No input: the first row whatever the query.
  const Lignes aucune{0, 1, {{4}, {5}}};
  // A first row whose parameter is -1, the start of the block comparison.
  const Lignes moinsUn{2, 1, {{-1, 0, 1}, {-1, 1, 2}, {0, 0, 3}, {0, 1, 4}}};

  struct Cas {
    const Lignes* table;
    std::vector<double> parametres;
    double x;
    double attendu;
  };
  const Cas cas[] = {
    {&une, {}, 0.5, 5}, {&une, {}, 2, 0}, {&une, {}, 1, 10}, {&une, {}, -4, 0}, {&une, {}, 7, -10},
    {&deux, {0.5}, 5, 75}, {&deux, {0}, 5, 50}, {&deux, {1}, 2.5, 50},
    // Below and above the parameter's values, below and above the variable's.
    {&deux, {-1}, 5, 50}, {&deux, {3}, 5, 100}, {&deux, {0.5}, -5, 0}, {&deux, {0.5}, 20, 150},
    {&trois, {1.5, 15}, 0.5, f(1.5, 15, 0.5)}, {&trois, {1.25, 12}, 0.25, f(1.25, 12, 0.25)},
    {&trois, {2, 10}, 0.25, f(2, 10, 0.25)}, {&trois, {1.75, 20}, 1, f(1.75, 20, 1)},
    {&trois, {0, 15}, 0.5, f(1, 15, 0.5)}, {&trois, {5, 25}, 2, f(2, 20, 1)}, {&trois, {1.5, -3}, -1, f(1.5, 10, 0)},
    {&aucune, {}, 3, 4},
    {&moinsUn, {-0.5}, 0.5, 2.5},
    // A query that is not a number is held at the first value of its axis
    // or of the variable in each block, as one below the range.
    {&une, {}, pasUnNombre, 0}, {&deux, {pasUnNombre}, 5, 50}, {&trois, {1.5, 15}, pasUnNombre, f(1.5, 15, 0)},
    {&trois, {pasUnNombre, 15}, 0.5, f(1, 15, 0.5)}, {&trois, {1.5, pasUnNombre}, pasUnNombre, f(1.5, 10, 0)},
  };
  for (const Cas& c : cas) {
    std::string nom = std::to_string(c.table->nx) + " inputs at";
    for (double p : c.parametres) nom += " " + std::to_string(p);
    nom += " x " + std::to_string(c.x);
    const double v = requete(*construit(*c.table), c.parametres, c.x);
    EXPECT_NEAR(v, c.attendu, 1e-12 * std::max(1.0, std::fabs(c.attendu))) << nom;
  }

  // Every output column with the same weights; the work record is reused.
  const auto t = construit({2, 2, {{0, 0, 0, 1}, {0, 10, 100, 2}, {1, 0, 0, 3}, {1, 10, 200, 4}}});
  EXPECT_EQ(t->nbParametres(), 1);
  auto travail = t->creeEspaceTravail();
  for (double p : {0.5, 0.25}) {
    travail->parametres[0] = p;
    t->localise(*travail);
    t->interpole(5, *travail);
    EXPECT_DOUBLE_EQ(travail->resultats[0], 50 + 50 * p) << p;
    EXPECT_DOUBLE_EQ(travail->resultats[1], 1.5 + 2 * p) << p;
  }
}

// Layouts the lookup cannot read stop the run with status 1.
TEST(Tabulation, DispositionsRefusees)
{
  struct Cas {
    const char* description;
    Lignes table;
    const char* message;
  };
  const char* incomplet = "Erreur: \\[Tabulation\\] chaque combinaison de parametre doit avoir des valeurs tabulees";
  const Cas cas[] = {
    {"a missing combination", {3, 1, {{1, 10, 0, 0}, {1, 20, 0, 0}, {2, 10, 0, 0}}}, incomplet},
    {"a combination in two places",
     {3, 1, {{1, 10, 0, 0}, {1, 20, 0, 0}, {2, 10, 0, 0}, {2, 20, 0, 0}, {1, 10, 1, 0}}},
     incomplet},
    {"values first seen descending", {2, 1, {{2, 0, 0}, {1, 0, 0}}},
     "Erreur:\\[Tabulation\\] liste non ordonnee selon le parametre 0"},
    {"the second parameter descending", {3, 1, {{1, 20, 0, 0}, {1, 10, 0, 0}, {2, 20, 0, 0}, {2, 10, 0, 0}}},
     "Erreur:\\[Tabulation\\] liste non ordonnee selon le parametre 1"},
    {"the first parameter varying fastest",
     {3, 1, {{1, 10, 0, 0}, {2, 10, 0, 0}, {1, 20, 0, 0}, {2, 20, 0, 0}}},
     "le bloc 2 \\(ligne 2\\) n'est pas a sa place"},
    {"the variable descending in a block", {2, 1, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}},
     "la variable decroit ou n'est pas un nombre a la ligne 4"},
    {"a parameter that is not a number", {2, 1, {{0, 0, 0}, {pasUnNombre, 0, 0}}}, "Erreur"},
  };
  for (const Cas& c : cas) {
    EXPECT_EXIT(
      {
        dup2(2, 1);
        construit(c.table);
      },
      testing::ExitedWithCode(1), c.message)
      << c.description;
  }
}

TEST(ZoneTableMulti, Colonnes)
{
  ZoneTableMulti t(3, 2, 1);
  const double x[] = {0, 5, 1, -2, 2, 7};
  const double y[] = {10, 30, 20};
  t.setValeurs(x, y);
  // Rows outside the table give the first or the last one.
  EXPECT_EQ(t.valeur(-5, 1), 0);
  EXPECT_EQ(t.valeur(3 + 3, 1), 2);
  EXPECT_EQ(t.valeur(1, 2), -2);
  EXPECT_EQ(t.valeurY(1, 1), 30);
  EXPECT_EQ(t.ligne(2)[1], 7);
  EXPECT_EQ(t.maxColonneX(2), 7);
  EXPECT_EQ(t.minColonneX(2), -2);
  EXPECT_EQ(t.maxColonneY(1), 30);
  t.decaleColonneX(0.5, 1);
  t.multiplieY(2);
  EXPECT_EQ(t.valeur(1, 2), -1.5);
  EXPECT_EQ(t.valeur(1, 1), 1);
  EXPECT_EQ(t.valeurY(2, 1), 40);

  const double alternees[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  t.setValeursAlternees(alternees);
  EXPECT_EQ(t.valeur(2, 2), 8);
  EXPECT_EQ(t.valeurY(2, 1), 9);

  struct Refus {
    std::function<void()> appel;
    const char* message;
  };
  const Refus refus[] = {
    {[&] { t.valeur(0, 3); }, " Il n'y a que 2 colonnes X"},
    {[&] { t.valeur(0, 0); }, " Il n'y a que 2 colonnes X"},
    {[&] { t.valeurY(0, 2); }, " Il n'y a que 1 colonnes Y"},
    {[&] { t.maxColonneY(2); }, " Il n'y a que 1 colonnes Y"},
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

// Row after row, inputs then outputs, rows and columns counted from 0; the
// one-variable lookups are placeholders, and the product is refused.
TEST(ZoneTableMulti, ImpressionEtOperationsAUneVariable)
{
  ZoneTableMulti t(2, 2, 1);
  const double x[] = {0.5, 5, 1, -2};
  const double y[] = {10, 30.25};
  t.setValeurs(x, y);
  testing::internal::CaptureStdout();
  t.imprimer();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "X0[0]= 0.5\nX1[0]= 5\nY0[0]= 10\nX0[1]= 1\nX1[1]= -2\nY0[1]= 30.25\n");

  EXPECT_EQ(t.intervalle(0.7), 0);
  EXPECT_EQ(t.valeur(0.7), 0.0);
  EXPECT_EQ(t.valeur(0.7, true), 0.0);
  double v = 3, p = 4;
  t.valeurEtPente(0.7, v, p);
  EXPECT_EQ(v, 3);
  EXPECT_EQ(p, 4);

  ZoneTableMulti autre(2, 2, 1);
  EXPECT_EXIT(
    {
      dup2(2, 1);
      t.produit(t, autre);
    },
    testing::ExitedWithCode(1), "Erreur : ZoneTableMulti::produit");
}
