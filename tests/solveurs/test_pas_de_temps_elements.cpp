// Every element that divides by a time step refuses one that is negative or
// not a number, and one that is zero unless zero is its steady form; a
// steady form still assembles at 0. The step reaches the element straight
// from its parameter field, as a constant field given to the element does.
#include "UnElementEssai.h"

#include "champs/OutilsSimplexChamp.h"
#include "commun/FonctionnelsEssai.h"
#include "enregistrement/Enregistrement.h"
#include "fonctionnels/SimplexSolveurFonctionnel.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace unelement;

namespace {

enum class Genre { volume, face, multiCorps, fonctionnel };

struct Cas {
  const char* type;
  Genre genre;
  int d;
  std::string cles;             // keys after the type (volume elements)
  std::vector<int> composantes;  // per parameter field (P1 sets); d x d written d * d
  int pas;                       // position of the step field
  bool nulPermis;                // 0 is the element's steady form
  // The refusal, around the value as printed: standard message unless given.
  std::string avant = "", apres = "";
  // Its own refusal of a value that is not a number, met first (empty: the
  // one above).
  std::string motifNonNombre = "";
  // The standard refusal for a negative step where the element's own
  // wording covers only zero and non-finite values.
  bool negatifStandard = false;
  // First value of each field where `1 + 0.3 f` would not reach the
  // division by the step (empty: that one).
  std::vector<double> premieres = {};
};

std::string avantStandard(const Cas& c)
{
  return std::string("Erreur : ") + c.type + " : le pas de temps \\(champ parametre " + std::to_string(c.pas) +
         "\\) vaut ";
}

std::string apresStandard(const Cas& c)
{
  return std::string(" : il doit etre positif") + (c.nulPermis ? " \\(ou nul\\)" : "") + " et fini";
}

// Parameter sets of n nodes, every value 1 plus a small slope in node and
// component (no degenerate gradient) and an offset per field (no two fields
// alike: a range given by two of them is not empty), the step field holding
// `pas` at every node.
Valeurs valeurs(const Cas& c, int n, double pas)
{
  Valeurs v;
  for (std::size_t f = 0; f < c.composantes.size(); ++f) {
    const double premiere = c.premieres.empty() ? 1.0 + 0.3 * static_cast<double>(f) : c.premieres[f];
    if (static_cast<int>(f) == c.pas)
      v.p1(c.composantes[f], n, [pas](int, int) { return pas; });
    else
      v.p1(c.composantes[f], n, [premiere](int j, int k) { return premiere + 0.1 * j + 0.05 * k; });
  }
  return v;
}

std::vector<double> valeursDe(const Systeme& r)
{
  std::vector<double> x = r.a;
  x.insert(x.end(), r.b.begin(), r.b.end());
  return x;
}

std::unique_ptr<SimplexChampDefaut> copieChamp(SimplexChamp* s)
{
  const auto& a = static_cast<const SimplexChampDefaut&>(*s);
  std::vector<double> x;
  for (int j = 0; j < a.getNbNoeuds(); ++j)
    for (int k = 0; k < a.getNbComposantes(); ++k) x.push_back(a.getValeursNoeud(j)[k]);
  return creeRempli(1, a.getNbComposantes(), a.getNbNoeuds(), x);
}

// One assembly of the element with that step, as its loop makes it: every
// value it computed (the element's matrix and right-hand side, or the
// functional's results).
std::vector<double> assemble(const Cas& c, double pas)
{
  const int d = c.d;
  if (c.genre == Genre::volume) {
    auto s = solveur(c.type, d, c.cles);
    auto e = simplexe(d, quelconque(d));
    Valeurs v = valeurs(c, d + 1, pas);
    ConditionsLibres libres(d + 1);
    const Systeme r = calcule(*s, *e, v, &libres.table);
    return valeursDe(r);
  } else if (c.genre == Genre::face) {
    Sommets x = d == 2 ? Sommets{{0.0, 0.0, 0}, {2.0, 0.0, 0}, {0.7, 0.9, 0}}
                       : Sommets{{0.0, 0.0, 0.0}, {2.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.3, 0.2, 0.9}};
    auto face = simplexeFace(d, x);
    // Values at the row's nodes: the face vertices, then the opposite slot.
    Valeurs v = valeurs(c, d + 1, pas);
    auto s = solveurFrontiere(c.type, d, d + 1, v.nombre());
    ConditionsLibres libres(d + 1);
    return valeursDe(calculeFace(*s, *face, v, &libres.table));
  } else if (c.genre == Genre::multiCorps) {
    // The master face, then the slave node below it (a penetration).
    Sommets x = d == 2 ? Sommets{{0, 0, 0}, {2, 0, 0}, {0.5, -0.3, 0}}
                       : Sommets{{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0.5, 0.25, -0.3}};
    auto face = faceDeLaBoucle(d, x);
    auto ligne = simplexe(d, x);
    Valeurs v = valeurs(c, d + 1, pas);
    auto s = solveurFrontiere(c.type, d, d + 1, v.nombre());
    s->setSimplexVolumique(ligne.get());
    ConditionsLibres libres(d + 1);
    return valeursDe(calculeFace(*s, *face, v, &libres.table));
  } else {
    auto f = essai::fonctionnel(std::string("{ Type= ") + c.type + " }");
    if (!f) {
      ADD_FAILURE() << c.type << " : aucun fonctionnel";
      return {};
    }
    auto e = simplexe(d, quelconque(d));
    Valeurs v = valeurs(c, d + 1, pas);
    std::vector<std::unique_ptr<SimplexChampDefaut>> p;
    std::vector<SimplexChampDefaut*> vues;
    for (SimplexChamp* s : v.vues) {
      p.push_back(copieChamp(s));
      vues.push_back(p.back().get());
    }
    // Enough solution sets for any of them: one value each.
    std::vector<std::unique_ptr<SimplexChampDefaut>> sol;
    std::vector<SimplexChampDefaut*> solutions;
    for (int k = 0; k < 3; ++k) {
      sol.push_back(creeRempli(0, 1, 1, {0.0}));
      solutions.push_back(sol.back().get());
    }
    essai::calcule(*f, *e, vues, solutions);
    std::vector<double> resultats;
    for (SimplexChampDefaut* r : solutions)
      for (int j = 0; j < r->getNbNoeuds(); ++j)
        for (int k = 0; k < r->getNbComposantes(); ++k) resultats.push_back(r->getValeursNoeud(j)[k]);
    return resultats;
  }
}

class PasDeTempsElements : public ::testing::Test {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    modeVerbeuxDonnees = 0;
    enregistreExemplaires();
  }
};

const std::vector<Cas>& tous()
{
  static const std::vector<Cas> cas = {
      // Steady at 0.
      {"ConvectionP1", Genre::volume, 2, "{ NbChampParametre= 3 }", {2, 1, 1}, 2, true},
      {"ConvectionDiffusionReactionP1", Genre::volume, 2, "{ NbChampParametre= 8 }", {2, 1, 1, 1, 1, 1, 1, 1}, 2, true},
      {"SegregationP1", Genre::volume, 2, "{ NbChampParametre= 6 }", {2, 1, 1, 1, 1, 1}, 3, true},
      {"Leveller", Genre::volume, 2, "{ NbChampParametre= 3 } { Methode= { Implicite= 0.5 } }", {1, 1, 1}, 2, true},
      {"ReinitLevellerT", Genre::volume, 2, "{ NbChampParametre= 5 }", {1, 1, 1, 1, 1}, 3, true},
      {"SolveurRayonnementM1", Genre::volume, 2, "{ NbChampParametre= 9 }", {1, 1, 4, 2, 2, 1, 1, 1, 1}, 0, true},
      {"VMSIncompressible", Genre::volume, 2, "{ NbChampParametre= 6 } { Newton= 1 }", {1, 2, 2, 2, 1, 1}, 5, true},
      {"VMSFluideStructure", Genre::volume, 2, "{ NbChampParametre= 9 } { Newton= 1 }", {1, 2, 2, 2, 1, 1, 4, 4, 1},
       5, true},
      {"NavierStokesMini", Genre::volume, 2, "{ NbChampParametre= 6 }", {1, 2, 2, 2, 1, 1}, 5, true},
      {"NavierStokesTest", Genre::volume, 2, "{ NbChampParametre= 6 }", {1, 2, 2, 2, 1, 1}, 5, true, "", "",
       "Erreur : NavierStokesTest : pas de temps non finie \\(-?nan\\) sur l'element"},
      {"NavierStokesVMS", Genre::volume, 2, "{ NbChampParametre= 6 } { Newton= 1 }", {1, 2, 2, 2, 1, 1}, 5, true},
      // Zero refused, with the element's own wording.
      {"StokesMiniCompressibleP0", Genre::volume, 2, "{ NbChampParametre= 7 }", {1, 2, 1, 1, 1, 1, 1}, 6, false,
       "Erreur : StokesMiniCompressibleP0 : pas de temps ", " \\(parametre 6\\)"},
      {"ThermiqueP1Enthalpique", Genre::volume, 2, "{ NbChampParametre= 12 }", {1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1},
       10, false, "Erreur : ThermiqueP1Enthalpique : le pas de temps \\(champ parametre 10, Dt\\) vaut ", "\n"},
      {"ThermiqueP1Enthalpique_Inc", Genre::volume, 2, "{ NbChampParametre= 12 }",
       {1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1}, 10, false,
       "Erreur : ThermiqueP1Enthalpique_Inc : le pas de temps \\(champ parametre 10, Dt\\) vaut ", "\n"},
      // Zero refused.
      {"StokesElastiqueASGS", Genre::volume, 2,
       "{ NbChampParametre= 6 } { Heaviside= 0 } { PDiscontinue= 0 } { SecondMembre= 0 }", {1, 1, 1, 2, 1, 1}, 5,
       false, "Erreur : StokesElastiqueASGS : pas de temps : valeur nulle ou non finie \\(", "\\) sur l'element", "",
       true},
      {"SFLContactBiPen", Genre::face, 2, "", {1, 1, 2, 2, 1, 1}, 5, false},
      {"SFLContactUniPen", Genre::face, 2, "", {1, 1, 1, 2, 2, 1, 2, 1, 1, 1}, 5, false},
      {"SFLContactBiPenNodal", Genre::face, 3, "", {1, 1, 1, 3, 3, 1, 1, 1}, 5, false},
      {"SFLContactUniPenNodal", Genre::face, 2, "", {1, 1, 1, 2, 2, 1, 2, 1, 1, 1}, 5, false},
      {"SFLContactBiPenNodalMultiCorps", Genre::multiCorps, 2, "", {1, 1, 1, 2, 1}, 4, false},
      // T = 1.5 between T_low = 1 and T_high = 2: the rate divides by the step.
      {"SsfAlpha", Genre::fonctionnel, 2, "", {1, 1, 1, 1, 1}, 2, false, "", "", "", false, {1.5, 1.6, 0, 1, 2}},
      {"SsfDragLift", Genre::fonctionnel, 2, "", {1, 1, 2, 2, 2, 1}, 5, false},
  };
  return cas;
}

}  // namespace

TEST_F(PasDeTempsElements, NulNegatifOuNonNombreRefuse)
{
  struct Pas {
    double valeur;
    const char* imprime;  // as %g prints it, as a pattern
  };
  const Pas pas[] = {{0.0, "0"}, {-0.1, "-0\\.1"}, {std::numeric_limits<double>::quiet_NaN(), "-?nan"}};
  for (const Cas& c : tous())
    for (const Pas& p : pas) {
      if (p.valeur == 0.0 && c.nulPermis) continue;
      const bool standard = c.avant.empty() || (c.negatifStandard && p.valeur < 0.0);
      std::string motif =
          (standard ? avantStandard(c) : c.avant) + p.imprime + (standard ? apresStandard(c) : c.apres);
      if (std::isnan(p.valeur) && !c.motifNonNombre.empty()) motif = c.motifNonNombre;
      EXPECT_EXIT(sortieSurErreur([&] { assemble(c, p.valeur); }), ::testing::ExitedWithCode(1), motif)
          << c.type << ", pas " << p.imprime;
    }
}

// Where 0 is the steady form, it still assembles; a positive step does
// everywhere. Either way the system is made of finite numbers: a steady form
// that divided by its step would still assemble.
TEST_F(PasDeTempsElements, PasPositifEtPasNulStationnaireAcceptes)
{
  for (const Cas& c : tous())
    for (double pas : {0.25, 0.0}) {
      if (pas == 0.0 && !c.nulPermis) continue;
      SCOPED_TRACE(std::string(c.type) + ", pas " + std::to_string(pas));
      testing::internal::CaptureStdout();
      const std::vector<double> systeme = assemble(c, pas);
      testing::internal::GetCapturedStdout();
      EXPECT_FALSE(systeme.empty());
      std::size_t nonFinies = 0;
      for (double x : systeme)
        if (!std::isfinite(x)) ++nonFinies;
      EXPECT_EQ(nonFinies, 0u) << "sur " << systeme.size() << " valeurs";
    }
}

// Where nothing divides by the step, any step gives what a positive one
// gives: a contact face with no active point and a slave node that does not
// penetrate contribute nothing, and a fraction out of its range is 0 or 1
// with a rate of 0.
TEST_F(PasDeTempsElements, SansDivisionToutPasDonneLeMemeSysteme)
{
  const std::vector<Cas> cas = {
      // delta about -6, below -c = -0.5: no active point.
      {"SFLContactBiPen", Genre::face, 2, "", {1, 1, 2, 2, 1, 1}, 5, false, "", "", "", false,
       {1, -6, 1, 1, 0.5, 0}},
      // The slave's distance at or below 0: no penetration.
      {"SFLContactBiPenNodalMultiCorps", Genre::multiCorps, 2, "", {1, 1, 1, 2, 1}, 4, false, "", "", "", false,
       {1, 1, -1, 1, 0}},
      // T above T_high, then below T_low.
      {"SsfAlpha", Genre::fonctionnel, 2, "", {1, 1, 1, 1, 1}, 2, false, "", "", "", false, {3, 1.6, 0, 1, 2}},
      {"SsfAlpha", Genre::fonctionnel, 2, "", {1, 1, 1, 1, 1}, 2, false, "", "", "", false, {0.5, 1.6, 0, 1, 2}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.type);
    testing::internal::CaptureStdout();
    const std::vector<double> reference = assemble(c, 0.25);
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(reference.empty());
    for (double pas : {0.0, -0.1}) {
      testing::internal::CaptureStdout();
      const std::vector<double> systeme = assemble(c, pas);
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(systeme, reference) << "pas " << pas;
    }
  }
}
