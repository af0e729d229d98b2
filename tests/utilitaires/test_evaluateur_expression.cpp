// The expression evaluator: values, the variable list in evaluation order and
// every error text with the rest of the text it shows.
#include "utilitaires/EvaluateurExpression.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// The value of the text with the variables bound in list order.
double valeur(const std::string& texte, const std::vector<double>& valeurs = {})
{
  EvaluateurExpression e(texte);
  if (static_cast<std::size_t>(e.nbNoms()) != valeurs.size()) {
    ADD_FAILURE() << texte << " : " << e.nbNoms() << " noms pour " << valeurs.size() << " valeurs";
    return std::nan("");
  }
  for (std::size_t k = 0; k < valeurs.size(); ++k) e.valeurs()[k] = valeurs[k];
  return e.evalue();
}

} // namespace

TEST(EvaluateurExpression, Valeurs)
{
  struct Cas {
    const char* texte;
    std::vector<double> variables;
    double attendu;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Cas cas[] = {
    {"1 + 2 * 3", {}, 7},
    {"(1 + 2) * 3", {}, 9},
    {"-(1 + 2)", {}, -3},
    {"2 * -3", {}, -6},
    {"- 2 * 3", {}, -6},
    {"+4", {}, 4},
    {"2 - 3 - 4", {}, -5},
    {"8 / 2 / 2", {}, 2},
    {"  1.5e1+.5 ", {}, 15.5},
    {"2.E-1 * 10", {}, 2},
    {"max(1,2) + 1", {}, 3},
    {"max(1 + 2, 3 * 4)", {}, 12},
    {"min(1 + 2, 3 * 4)", {}, 3},
    {"sin(0) + cos(0) + tan 0", {}, 1},
    {"sin(x) * 2", {std::asin(0.25)}, 0.5},
    // sin2 is sin applied to 2; sinus is a variable.
    {"sin2", {}, std::sin(2.0)},
    {"sinus + 1", {4}, 5},
    {"x * x + y", {3, 4, 5}, 3 * 4 + 5},
    {"max(a, b) * 2 - c", {1, 5, 3}, 7},
    // A NaN in max or min gives the second argument.
    {"max(a, 2)", {nan}, 2},
    {"min(a, 2)", {nan}, 2},
    // A NaN divisor is not zero.
    {"1 / a", {nan}, nan},
    // The collection walk divides by 0.5 where x - x is 0; evaluation does not meet 0 here.
    {"1 / (x - y)", {3, 1}, 0.5},
  };
  for (const Cas& c : cas) {
    const double v = valeur(c.texte, c.variables);
    if (std::isnan(c.attendu))
      EXPECT_TRUE(std::isnan(v)) << c.texte << " = " << v;
    else
      EXPECT_DOUBLE_EQ(v, c.attendu) << c.texte;
  }
}

// One name per occurrence, in evaluation order; function words are no names.
TEST(EvaluateurExpression, NomsDansLOrdre)
{
  struct Cas {
    const char* texte;
    std::vector<std::string> noms;
  };
  const Cas cas[] = {
    {"x * x + y", {"x", "x", "y"}},
    {"max(a, b) * 2 - c", {"a", "b", "c"}},
    {"a + a", {"a", "a"}},
    {"sinus + cos(T_1) / min(b2, 1)", {"sinus", "T_1", "b2"}},
    {"3", {}},
  };
  for (const Cas& c : cas) {
    EvaluateurExpression e(c.texte);
    EXPECT_EQ(e.noms(), c.noms) << c.texte;
    EXPECT_EQ(e.analyse(), static_cast<int>(c.noms.size())) << c.texte;
    EXPECT_EQ(e.valeurs().size(), c.noms.size()) << c.texte;
    EXPECT_EQ(e.texte(), c.texte);
  }
}

// Every error prints "<message> at: <rest>" and ends with status 1; syntax
// errors already when the evaluator is built.
TEST(EvaluateurExpression, Erreurs)
{
  struct Cas {
    const char* texte;
    std::vector<double> variables; // evaluated when not empty
    const char* message;
  };
  const Cas cas[] = {
    {"2 3", {}, "remaining data at: 3\n"},
    {"1)", {}, "remaining data at: \\)\n"},
    {"(1 + 2", {}, "missing closing parenthesis at: \n"},
    {"1 / 0", {}, "divide by 0.0 at: / 0\n"},
    {"1 / (x - x) + 1", {2, 2}, "divide by 0.0 at: / \\(x - x\\) \\+ 1\n"},
    {"", {}, "invalid number at: \n"},
    {"1 + *", {}, "invalid number at: \\*\n"},
    {"min_a", {}, "invalid number at: _a\n"},
    {"max(1)", {}, "function max\\(1\\) takes 2 parameters at: \n"},
    {"min(1)", {}, "function min\\(1\\) takes 2 parameters at: \n"},
    {"max(1 2)", {}, "missing closing parenthesis at: 2\\)\n"},
    {"max(1, 2", {}, "function max\\(2\\) takes 2 parameters at: \n"},
    {"min(1, 2 3", {}, "function min\\(2\\) takes 2 parameters at: 3\n"},
    {"x + y(1)", {}, "remaining data at: \\(1\\)\n"},
  };
  for (const Cas& c : cas) {
    EXPECT_EXIT(
      {
        dup2(2, 1);
        EvaluateurExpression e(c.texte);
        for (std::size_t k = 0; k < c.variables.size(); ++k) e.valeurs()[k] = c.variables[k];
        e.evalue();
      },
      testing::ExitedWithCode(1), c.message)
      << c.texte;
  }
  const std::string profond = std::string(5000, '(') + "1" + std::string(5000, ')');
  EXPECT_EXIT(
    {
      dup2(2, 1);
      EvaluateurExpression e(profond);
    },
    testing::ExitedWithCode(1), "expression nested too deeply at: \\(");
  // Nesting well within the bound is evaluated.
  EXPECT_EQ(valeur(std::string(500, '(') + "1" + std::string(500, ')')), 1.0);
}
