// The phase diagrams of the cellular automaton read from structure blocks:
// the linear diagram's closed forms (and a zero slope), the tabulated
// diagram inside and beyond its tables (held values, extended slopes,
// inverse lookups held at the end abscissae), the kind chosen from the
// block, deletion through the base, and the refused blocks.
#include "commun/BlocsEssai.h"
#include "commun/EnregistrementEssai.h"
#include "materiaux/Diagramme.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct Blocs : BlocsEssai {
  Blocs() : BlocsEssai("Structure") {}
};

// The six operations at one concentration w and one temperature T.
struct Reponses {
  double fusion, liquidus, liquidusComposition, liquide, solide, pente, second;
};

Reponses interroge(const Diagramme& d, double w, double T)
{
  const double c[] = {w, 123.0}; // only c[0] is a concentration
  Reponses r{};
  r.fusion = d.temperatureFusion();
  r.liquidus = d.temperatureLiquidus(w);
  r.liquidusComposition = d.temperatureLiquidusComposition(c);
  r.liquide = d.compositionLiquide(T);
  r.solide = d.compositionSolide(T);
  d.donnePenteEtPartage(c, r.pente, r.second);
  return r;
}

void compare(const Reponses& obtenu, const Reponses& attendu, const std::string& cas)
{
  SCOPED_TRACE(cas);
  EXPECT_NEAR(obtenu.fusion, attendu.fusion, 1e-9);
  EXPECT_NEAR(obtenu.liquidus, attendu.liquidus, 1e-9);
  EXPECT_NEAR(obtenu.liquidusComposition, attendu.liquidusComposition, 1e-9);
  EXPECT_NEAR(obtenu.liquide, attendu.liquide, 1e-9);
  EXPECT_NEAR(obtenu.solide, attendu.solide, 1e-9);
  EXPECT_NEAR(obtenu.pente, attendu.pente, 1e-9);
  EXPECT_NEAR(obtenu.second, attendu.second, 1e-9);
}

} // namespace

TEST(DiagrammeLineaire, FormesFermees)
{
  Blocs blocs;
  struct Cas {
    const char* loi;
    double w, T;
    Reponses attendu;
  };
  const Cas cas[] = {
      {"{ TFusion= 933 } { PenteLiquidus= -5 } { CoefficientPartage= 0.2 }", 2, 913, {933, 923, 923, 4, 0.8, -5, 0.2}},
      // Above the melting point the concentrations turn negative: no clamp.
      {"{ TFusion= 933 } { PenteLiquidus= -5 } { CoefficientPartage= 0.2 }", 0, 943, {933, 933, 933, -2, -0.4, -5, 0.2}},
      // No slope: no partition coefficient needed, Tf everywhere, no concentration.
      {"{ TFusion= 933 } { PenteLiquidus= 0 }", 7, 900, {933, 933, 933, 0, 0, 0, 0}},
      {"{ TFusion= 933 } { PenteLiquidus= 0 } { CoefficientPartage= 0.3 }", 7, 900, {933, 933, 933, 0, 0, 0, 0.3}},
  };
  for (const Cas& c : cas) {
    const auto bloc = blocs.bloc(std::string("{ LoiCroissance= ") + c.loi + " }");
    const std::unique_ptr<Diagramme> d = creeDiagrammeCroissance(*bloc);
    ASSERT_TRUE(dynamic_cast<DiagrammeLineaire*>(d.get())) << c.loi;
    compare(interroge(*d, c.w, c.T), c.attendu, c.loi);
  }
}

namespace {

// Concentrations written 273.15 below the table's abscissae: the liquidus
// through (0, 933), (10, 883), (20, 863), the solidus through (0, 933),
// (20, 800); both decreasing.
const char* const loiTabulee = "{ LoiCroissance= { Liquidus= CourbeTabulee 3  -273.15 933  -263.15 883  -253.15 863 }"
                               " { Solidus= CourbeTabulee 2  -273.15 933  -253.15 800 } }";

} // namespace

TEST(DiagrammeTabule, DansEtAuDelaDesTables)
{
  Blocs blocs;
  const auto bloc = blocs.bloc(loiTabulee);
  const std::unique_ptr<Diagramme> d = creeDiagrammeCroissance(*bloc);
  ASSERT_TRUE(dynamic_cast<DiagrammeTabule*>(d.get()));
  struct Cas {
    const char* nom;
    double w, T;
    Reponses attendu;
  };
  const double penteSolidus = (800.0 - 933.0) / 20.0;
  const Cas cas[] = {
      {"inside", 5, 908, {933, 908, 908, 5, (908 - 933) / penteSolidus, -5, penteSolidus}},
      {"second interval", 15, 873, {933, 873, 873, 15, (873 - 933) / penteSolidus, -2, penteSolidus}},
      // Below the first abscissa: the first value, the first interval's
      // slope; above the first ordinate: the first abscissa.
      {"below the range", -3, 950, {933, 933, 933, 0, 0, -5, penteSolidus}},
      // Beyond the last abscissa: the last value and slope; below the last
      // ordinate: the last abscissa.
      {"beyond the range", 30, 700, {933, 863, 863, 20, 20, -2, penteSolidus}},
  };
  for (const Cas& c : cas) compare(interroge(*d, c.w, c.T), c.attendu, c.nom);
}

// A one-row curve is constant, with slope 0 and its single abscissa as the
// inverse; a one-input, one-value multi-column curve is accepted as well.
TEST(DiagrammeTabule, CourbesDUnPointEtMultiColonnes)
{
  Blocs blocs;
  const auto bloc = blocs.bloc("{ LoiCroissance= { Liquidus= CourbeTabulee 1  -263.15 900 }"
                               " { Solidus= CourbeTabuleeMulti 2 1 1  -273.15 933  -253.15 800 } }");
  const std::unique_ptr<Diagramme> d = creeDiagrammeCroissance(*bloc);
  compare(interroge(*d, 4, 866.5), {900, 900, 900, 10, 10, 0, -6.65}, "one point, multi");
}

// Every block is refused on every process with the master's line and
// status 1, before any query.
TEST(Diagramme, BlocsRefuses)
{
  struct Cas {
    const char* structure;
    bool tabule;
    const char* message;
  };
  const Cas cas[] = {
      {"{ Autre= 1 }", false, "Erreur: le mot cle TFusion n'est pas defini pour la phase\n"},
      {"{ LoiCroissance= { PenteLiquidus= -5 } }", false, "Erreur: le mot cle TFusion n'est pas defini pour la phase\n"},
      {"{ LoiCroissance= { TFusion= 933 } }", false, "Erreur: le mot cle PenteLiquidus n'est pas defini pour la phase\n"},
      {"{ LoiCroissance= { TFusion= 933 } { PenteLiquidus= -5 } }", false,
       "Erreur: le mot cle CoefficientPartage n'est pas defini pour la phase\n"},
      {"{ LoiCroissance= { TFusion= chaud } { PenteLiquidus= -5 } }", false,
       "Erreur : LoiCroissance.TFusion du fichier .* n'est pas un nombre"},
      {"{ LoiCroissance= { Solidus= CourbeTabulee 1 0 900 } }", true,
       "Erreur: le mot cle Liquidus n'est pas defini pour la phase\n"},
      {"{ LoiCroissance= { Liquidus= CourbeTabulee 1 0 900 } }", true,
       "Erreur: le mot cle Solidus n'est pas defini pour la phase\n"},
      {"{ LoiCroissance= { Liquidus= CourbeTabN 1 2  0 900 800 } { Solidus= CourbeTabulee 1 0 900 } }", true,
       "Erreur : la courbe LoiCroissance.Liquidus du fichier .* n'a pas une valeur par abscisse"},
      {"{ LoiCroissance= { Liquidus= CourbeTabulee 1 0 900 } { Solidus= CourbeTabuleeMulti 1 2 1  0 0 800 } }", true,
       "Erreur : la courbe LoiCroissance.Solidus du fichier .* n'a pas une valeur par abscisse"},
      {"{ LoiCroissance= { Liquidus= Droite 0 900 } { Solidus= CourbeTabulee 1 0 900 } }", true,
       "Erreur : creation de la fonction tabulee Liquidus"},
  };
  for (const Cas& c : cas) {
    const auto lecture = [&] {
      // The "Erreur" lines go to standard output.
      dup2(2, 1);
      Blocs blocs;
      const auto bloc = blocs.bloc(c.structure);
      if (c.tabule)
        DiagrammeTabule d(*bloc);
      else
        DiagrammeLineaire d(*bloc);
      std::exit(0);
    };
    EXPECT_EXIT(lecture(), testing::ExitedWithCode(1), c.message) << c.structure;
  }
}
