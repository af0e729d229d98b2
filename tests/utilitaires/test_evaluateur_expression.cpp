// The expression evaluator: values, the variable list in evaluation order and
// every error text with the rest of the text it shows.
#include "utilitaires/EvaluateurExpression.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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
    // Words that a number reader might take for values are names here.
    {"inf + nan", {"inf", "nan"}},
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
    // Numbers are decimal only, and within the range of a double.
    {"0x10", {}, "remaining data at: x10\n"},
    {"1inf", {}, "remaining data at: inf\n"},
    {"2 * .nan", {}, "invalid number at: .nan\n"},
    {"1e", {}, "remaining data at: e\n"},
    {"1e5000", {}, "invalid number at: 1e5000\n"},
    {"-1e-5000 + 1", {}, "invalid number at: 1e-5000 \\+ 1\n"},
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
}

// One evaluator evaluated again and again, as a field operation does node
// after node: each value the same bits as the expression written in C++,
// with the operands in their order (a - b, not b - a), the division by zero
// still met where it arises.
TEST(EvaluateurExpression, EvaluationsRepetees)
{
  EvaluateurExpression e("3 * 9.869604401089358 * sin(3.141592653589793 * x) - y / (x - max(y, -x)) + min(x, y) / -y");
  ASSERT_EQ(e.noms(), (std::vector<std::string>{"x", "y", "x", "y", "x", "x", "y", "y"}));
  const double paires[][2] = {{0.25, 1.5}, {-2.0, 0.75}, {1e-300, -3.0}, {0.5, 0.125}, {7.0, -7.5}};
  for (const auto& p : paires) {
    const double x = p[0], y = p[1];
    const double attendu =
      3 * 9.869604401089358 * std::sin(3.141592653589793 * x) - y / (x - std::max(y, -x)) + std::min(x, y) / -y;
    const double v[] = {x, y, x, y, x, x, y, y};
    std::copy(std::begin(v), std::end(v), e.valeurs().begin());
    EXPECT_EQ(e.evalue(), attendu) << x << " " << y;
  }
  // x - max(y, -x) is 0 at x = y = 1: the quotient's operator is named.
  EXPECT_EXIT(
    {
      dup2(2, 1);
      std::fill(e.valeurs().begin(), e.valeurs().end(), 1.0);
      e.evalue();
    },
    testing::ExitedWithCode(1), "divide by 0.0 at: / \\(x - max");
}

// Nesting deeper than 200 levels (parentheses, unary signs, functions) stops
// the walk in the constructor, before the recursion can exhaust the stack;
// 200 levels are evaluated.
TEST(EvaluateurExpression, Imbrication)
{
  auto repete = [](const std::string& motif, int n) {
    std::string texte;
    for (int i = 0; i < n; ++i) texte += motif;
    return texte;
  };
  struct Cas {
    std::string texte;
    double attendu; // NaN: refused
  };
  const double refus = std::nan("");
  const Cas cas[] = {
    {repete("(", 200) + "1" + repete(")", 200), 1},
    {repete("(", 201) + "1" + repete(")", 201), refus},
    {repete("-", 200) + "1", 1},
    {repete("-", 100000) + "1", refus},
    {repete(",", 201) + "1", refus},
    {repete("sin ", 200) + "0", 0},
    {repete("cos ", 201) + "0", refus},
    // Each max holds a level over both arguments and its parenthesis one over
    // the first: the second argument nests without parentheses of its own.
    {repete("max(1, ", 100) + "2" + repete(")", 100), 2},
    {repete("max(1, ", 201) + "2" + repete(")", 201), refus},
    {repete("min(", 100) + "3" + repete(", 4)", 100), 3},
    {repete("min(", 101) + "3" + repete(", 4)", 101), refus},
  };
  for (const Cas& c : cas) {
    const std::string debut = c.texte.substr(0, 12);
    if (std::isnan(c.attendu)) {
      EXPECT_EXIT(
        {
          dup2(2, 1);
          EvaluateurExpression e(c.texte);
        },
        testing::ExitedWithCode(1), "Erreur : expression trop imbriquee\n")
        << debut;
    } else {
      EXPECT_EQ(valeur(c.texte), c.attendu) << debut;
    }
  }
}

namespace {

// Makes a locale whose decimal separator is a comma the process's numeric
// locale for as long as it lives: an installed French or German one, or else
// one compiled into `dossier` (without a shell) from a definition of the
// numeric category alone. actif() is false when neither is possible.
class LocaleVirgule
{
public:
  explicit LocaleVirgule(const std::string& dossier)
  {
    for (const char* nom : {"fr_FR.UTF-8", "fr_FR.utf8", "fr_FR", "de_DE.UTF-8", "de_DE.utf8"})
      if (essaie(nom)) return;
    const std::string source = dossier + "/virgule.def";
    std::ofstream(source) << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n";
    const std::string cible = dossier + "/virgule.UTF-8";
    std::vector<std::string> arguments = {"localedef", "-c", "-i", source, "-f", "UTF-8", cible};
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int etat = 0;
    // localedef reports the categories the definition lacks, and says so in
    // its status; what counts is whether the locale loads.
    posix_spawn_file_actions_t silence;
    posix_spawn_file_actions_init(&silence);
    posix_spawn_file_actions_addopen(&silence, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&silence, 1, 2);
    const bool lance = posix_spawnp(&pid, "localedef", &silence, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&silence);
    if (!lance) return;
    waitpid(pid, &etat, 0);
    const char* precedent = std::getenv("LOCPATH");
    if (precedent) locpath = precedent;
    avaitLocpath = precedent != nullptr;
    setenv("LOCPATH", dossier.c_str(), 1);
    essaie("virgule.UTF-8");
  }
  ~LocaleVirgule()
  {
    std::setlocale(LC_NUMERIC, "C");
    if (avaitLocpath)
      setenv("LOCPATH", locpath.c_str(), 1);
    else
      unsetenv("LOCPATH");
  }
  bool actif() const { return active; }

private:
  bool essaie(const char* nom)
  {
    active = std::setlocale(LC_NUMERIC, nom) != nullptr && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    if (!active) std::setlocale(LC_NUMERIC, "C");
    return active;
  }

  bool active = false;
  bool avaitLocpath = false;
  std::string locpath;
};

} // namespace

// The same values under a numeric locale whose decimal separator is a comma:
// "1.5" is one and a half, never 1 followed by remaining data.
TEST(EvaluateurExpression, LocaleFrancaise)
{
  std::string modele = (std::filesystem::path(::testing::TempDir()) / "nuv_locale_XXXXXX").string();
  ASSERT_NE(mkdtemp(modele.data()), nullptr);
  {
    LocaleVirgule locale(modele);
    if (!locale.actif()) {
      std::filesystem::remove_all(modele);
      GTEST_SKIP() << "no locale with a decimal comma can be had here";
    }
    ASSERT_EQ(std::strtod("1.5", nullptr), 1.0) << "the C library now reads a comma";
    struct Cas {
      const char* texte;
      double attendu;
    };
    const Cas cas[] = {{"1.5 * 2", 3}, {"  1.5e1+.5 ", 15.5}, {"2.E-1 * 10", 2}, {"max(0.25, 0.125) * 4", 1}};
    for (const Cas& c : cas) EXPECT_DOUBLE_EQ(valeur(c.texte), c.attendu) << c.texte;
    EXPECT_EXIT(
      {
        dup2(2, 1);
        EvaluateurExpression e("1,5");
        e.evalue();
      },
      testing::ExitedWithCode(1), "remaining data at: ,5\n");
  }
  std::filesystem::remove_all(modele);
}
