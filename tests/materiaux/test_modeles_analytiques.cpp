// The analytic microsegregation models on a linear binary diagram of our
// own (Tf = 660, m = -5, k = 0.2, Teut = 580: wl = 16 and ws = 3.2 at the
// eutectic): the lever rule and Scheil against their closed forms, the
// two-scale model's branches and search brackets, the pure metal, the
// refused blocks.
#include "commun/DossierTemporaire.h"
#include "commun/EnregistrementEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "materiaux/microsegregation/DiagrammeLineaireBinaire.h"
#include "materiaux/microsegregation/ModeleWangBeckermann.h"
#include "materiaux/microsegregation/ModelesAnalytiques.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Microsegregation::Diagramme;
using Microsegregation::ListeDiagrammes;
using Microsegregation::Modele;
using Microsegregation::ModeleWangBeckermann;

const std::string diagrammeAlliage = "{ Diagramme= { Methode= LineaireBinaire } { Nom= D } { PenteLiquidus= -5 } "
                                     "{ CoefficientPartage= 0.2 } { TemperatureFusion= 660 } }\n";
const std::string diagrammePur = "{ Diagramme= { Methode= LineaireBinaire } { Nom= D } { PenteLiquidus= 0 } "
                                 "{ CoefficientPartage= 0.2 } { TemperatureFusion= 660 } }\n";

std::string modele(const std::string& methode, int nbPhases, const std::string& plus = "{ Teut= 580 } ")
{
  return "{ ModeleAnalytique= { Methode= " + methode + " } { Nom= M } { Diagramme= D } { NbPhases= " +
         std::to_string(nbPhases) + " } { NbSolutes= 1 } " + plus + "}\n";
}
const std::string wangBeckermann = "{ Dimension= 3 } { Teut= 580 } { Lambda1= 1e-3 } { Lambda2= 1e-4 } "
                                   "{ Dl= 3e-9 } { Ds= 1e-12 } ";

// A diagram and a model read from a file of their own, linked.
struct Description {
  DossierTemporaire dossier;
  std::unique_ptr<ManagerDeFichier> racine;
  ListeDiagrammes diagrammes;
  std::unique_ptr<Modele> modele;

  explicit Description(const std::string& texte)
  {
    const std::string nom = (dossier.chemin / "description.kwd").string();
    std::ofstream(nom) << texte;
    racine.reset(new ManagerDeFichier(nom));
    if (racine->existeCle("Diagramme")) {
      std::unique_ptr<ManagerDeFichier> b(racine->creeManagerCle(std::string("Diagramme")));
      std::string type;
      b->lireCleFormatee(type, std::string("Methode"));
      diagrammes.emplace_back(Diagramme::creeDiagramme(type, *b));
    }
    if (racine->existeCle("ModeleAnalytique")) {
      std::unique_ptr<ManagerDeFichier> b(racine->creeManagerCle(std::string("ModeleAnalytique")));
      std::string type;
      b->lireCleFormatee(type, std::string("Methode"));
      modele.reset(Modele::creeModele(type, *b));
      modele->lieDiagrammes(diagrammes);
    }
  }

  // One step: the model's first state variables, debutPas at T0, calcule at T.
  void pas(const std::vector<double>& variables, double T0, double T)
  {
    const std::size_t n = std::min(variables.size(), static_cast<std::size_t>(modele->nbVariables()));
    std::copy(variables.begin(), variables.begin() + static_cast<std::ptrdiff_t>(n), modele->variables());
    modele->debutPas(T0, modele->variables());
    modele->calcule(T, modele->variables());
  }
  double fraction(int p) const { return modele->donnePhase(p)[0]; }
  double concentration(int p) const { return modele->donnePhase(p)[1]; }
  double solute(int nbPhases) const
  {
    double s = 0;
    for (int p = 0; p < nbPhases; ++p) s += fraction(p) * concentration(p);
    return s;
  }
};

#define EXPECT_REFUS(construit, message)                                                                               \
  EXPECT_EXIT(                                                                                                         \
      {                                                                                                                \
        dup2(2, 1);                                                                                                    \
        construit;                                                                                                     \
      },                                                                                                               \
      testing::ExitedWithCode(1), message)

// (fl, wl, fs1, ws1, fs2, ws2) of a three-phase model.
struct Resultat {
  double v[6];
};

void attendPhases(const Description& d, const Resultat& r, const std::string& cas)
{
  for (int p = 0; p < 3; ++p) {
    EXPECT_NEAR(d.fraction(p), r.v[2 * p], 1e-12) << cas << " phase " << p;
    EXPECT_NEAR(d.concentration(p), r.v[2 * p + 1], 1e-10) << cas << " phase " << p;
  }
}

// --- Diagram ---------------------------------------------------------------------

TEST(ModelesAnalytiques, DiagrammeLineaire)
{
  Description d(diagrammeAlliage);
  const Diagramme& D = *d.diagrammes[0];
  const double w = 4;
  EXPECT_DOUBLE_EQ(D.temperatureFusion(), 660);
  EXPECT_DOUBLE_EQ(D.temperatureLiquidus(&w), 640);
  EXPECT_DOUBLE_EQ(D.compositionLiquide(620, 0), 8);
  EXPECT_DOUBLE_EQ(D.compositionSolide(620, 0), 1.6);
  double m = 0, k = 0;
  D.donnePenteEtPartage(0, m, k);
  EXPECT_EQ(m, -5);
  EXPECT_EQ(k, 0.2);

  Description pur(diagrammePur);
  const Diagramme& P = *pur.diagrammes[0];
  EXPECT_EQ(P.temperatureLiquidus(&w), 660);
  EXPECT_EQ(P.compositionLiquide(600, 0), 0);
  EXPECT_EQ(P.compositionSolide(600, 0), 0);
}

// --- Lever rule ------------------------------------------------------------------

TEST(ModelesAnalytiques, LeviersFormesFermees)
{
  Description d(diagrammeAlliage + modele("Leviers", 3));
  struct Cas {
    double T;
    Resultat attendu;
  };
  const Cas cas[] = {
      {700, {{1, 4, 0, 0, 0, 0}}},              // above the liquidus
      {640, {{1, 4, 0, 0, 0, 0}}},              // at the liquidus: liquid
      {620, {{0.375, 8, 0.625, 1.6, 0, 0}}},    // mushy: wl = 8, ws = 1.6
      {580, {{0, 0, 0.9375, 3.2, 0.0625, 16}}}, // at the eutectic
      {500, {{0, 0, 0.9375, 3.2, 0.0625, 16}}}, // below it, unchanged
  };
  for (const Cas& c : cas) {
    d.pas({4}, c.T, c.T);
    attendPhases(d, c.attendu, "T = " + std::to_string(c.T));
    EXPECT_NEAR(d.solute(3), 4, 1e-12) << c.T;
    EXPECT_NEAR(d.fraction(0) + d.fraction(1) + d.fraction(2), 1, 1e-12) << c.T;
  }
  EXPECT_EQ(d.modele->donnePhase(3), nullptr);
  EXPECT_EQ(d.modele->donnePhase(-1), nullptr);
  EXPECT_EQ(d.modele->nbVariables(), 1);
  EXPECT_EQ(d.modele->nomParametre(0), "Concentration moyenne <w>");

  testing::internal::CaptureStdout();
  d.modele->afficheNumerosPhases();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "   Les numeros des phases sont:\n    0- Liquide\n    1- Phase primaire\n    2- Phase secondaire\n");
}

// --- Scheil ----------------------------------------------------------------------

TEST(ModelesAnalytiques, ScheilPasAPas)
{
  Description d(diagrammeAlliage + modele("Scheil", 3));
  struct Cas {
    const char* nom;
    std::vector<double> variables; // w, fs1p, ws1p, fs2p
    double T0, T;
    Resultat attendu;
  };
  const double fs1E = 0.78125 + 0.21875 * 0.9375;
  const double ws1E = (0.78125 * 1.76 + 0.21875 * 0.9375 * 3.2) / fs1E;
  const Cas cas[] = {
      {"liquide", {4, 0, 0, 0}, 700, 650, {{1, 4, 0, 0, 0, 0}}},
      // First solid from a step that started liquid: the lever rule.
      {"premier solide", {4, 0, 0, 0}, 700, 620, {{0.375, 8, 0.625, 1.6, 0, 0}}},
      // The liquid left grows a layer at ws(600) = 2.4 from wl 8 to 12.
      {"couche", {4, 0.625, 1.6, 0}, 620, 600, {{0.21875, 12, 0.78125, 1.76, 0, 0}}},
      {"eutectique", {4, 0.78125, 1.76, 0}, 600, 570, {{0, 0, fs1E, ws1E, 1 - fs1E, (4 - fs1E * ws1E) / (1 - fs1E)}}},
      // Nothing left to freeze: the previous fractions stay.
      {"tout solide", {4, 0.9, 2, 0.1}, 570, 570, {{0, 0, 0.9, 2, 0.1, 22}}},
      // Back above the eutectic: r = 0.9375 gives f = 0.95 - 0.75.
      {"remontee", {4, 0.95, 2, 0.05}, 600, 600, {{0.8, 12, 0.2, 2, 0, 0}}},
  };
  for (const Cas& c : cas) {
    d.pas(c.variables, c.T0, c.T);
    attendPhases(d, c.attendu, c.nom);
  }
  // The layers of the two first steps conserve solute exactly here.
  d.pas({4, 0.625, 1.6, 0}, 620, 600);
  EXPECT_NEAR(d.solute(3), 4, 1e-12);
  EXPECT_EQ(d.modele->donnePhase(3), nullptr);
  EXPECT_EQ(d.modele->nbVariables(), 4);
  EXPECT_EQ(d.modele->nomParametre(2), "Concentration precedante de la phase primaire");
  EXPECT_EQ(d.modele->nomParametre(3), "Fraction precedante de phase secondaire");
}

// A pure metal (zero slope, w = 0) divides 0 by 0 in every closed form: the
// point is liquid above Tf, fully primary solid below, never NaN.
TEST(ModelesAnalytiques, MetalPurSansNaN)
{
  for (const char* methode : {"Leviers", "Scheil"}) {
    Description d(diagrammePur + modele(methode, 3, "{ Teut= 600 } "));
    const Resultat liquide{{1, 0, 0, 0, 0, 0}}, solide{{0, 0, 1, 0, 0, 0}};
    for (double T : {700.0, 660.0}) {
      d.pas({0, 0, 0, 0}, T, T);
      attendPhases(d, liquide, methode);
    }
    for (double T : {650.0, 600.0, 550.0}) {
      d.pas({0, 0, 0, 0}, 700, T);
      attendPhases(d, solide, std::string(methode) + " T = " + std::to_string(T));
      for (int p = 0; p < 3; ++p) EXPECT_TRUE(std::isfinite(d.concentration(p)));
    }
  }
  Description d(diagrammePur + modele("WangBeckermann", 4, wangBeckermann));
  // Onset in a quarter envelope, then the eutectic branch.
  d.pas({0, 0.25, 0, 1, 1, 0, 0, 0, 0, 0, 0.1}, 700, 650);
  EXPECT_DOUBLE_EQ(d.fraction(2), 0.25);
  d.pas({0, 1, 1, 0.5, 0, 0, 0.5, 0, 0, 0, 0.1}, 600, 550);
  EXPECT_DOUBLE_EQ(d.fraction(2), 1);
  for (int p = 0; p < 4; ++p) EXPECT_TRUE(std::isfinite(d.fraction(p)) && std::isfinite(d.concentration(p))) << p;
}

// --- Two-scale model -------------------------------------------------------------

// Variables: w, gm, gmP, gfP, glP, wlP, gsP, wsP, gs2P, previous w, dt.
TEST(ModelesAnalytiques, WangBeckermannBranches)
{
  Description d(diagrammeAlliage + modele("WangBeckermann", 4, wangBeckermann));
  // No envelope: free liquid whatever the temperature.
  for (double T : {700.0, 600.0, 500.0}) {
    d.pas({4, 0, 0, 1, 1, 4, 0, 0, 0, 4, 0.1}, T, T);
    EXPECT_EQ(d.fraction(0), 1);
    EXPECT_EQ(d.concentration(0), 4);
    EXPECT_EQ(d.fraction(1) + d.fraction(2) + d.fraction(3), 0);
  }
  // First solid: the envelope split by the lever rule at T = 620.
  d.pas({4, 0.5, 0, 1, 1, 4, 0, 0, 0, 4, 0.1}, 630, 620);
  EXPECT_DOUBLE_EQ(d.fraction(0), 0.5);
  EXPECT_DOUBLE_EQ(d.fraction(2), 0.5 * 0.375);
  EXPECT_DOUBLE_EQ(d.concentration(2), 1.6);
  EXPECT_DOUBLE_EQ(d.fraction(1), 0.5 - d.fraction(2));
  EXPECT_DOUBLE_EQ(d.concentration(1), 8);
  // No liquid left: primary solid kept, the rest eutectic closing the balance.
  d.pas({4, 1, 1, 0, 0, 0, 0.7, 2, 0, 4, 0.1}, 590, 590);
  EXPECT_DOUBLE_EQ(d.fraction(2), 0.7);
  EXPECT_DOUBLE_EQ(d.fraction(3), 0.3);
  EXPECT_NEAR(d.solute(4), 4, 1e-12);
  // Below the eutectic: the Scheil eutectic step.
  d.pas({4, 1, 1, 0.21875, 0, 0, 0.78125, 1.76, 0, 4, 0.1}, 590, 570);
  EXPECT_DOUBLE_EQ(d.fraction(2), 0.78125 + 0.21875 * 0.9375);
  EXPECT_EQ(d.fraction(0) + d.fraction(1), 0);
  EXPECT_NEAR(d.solute(4), 4, 1e-12);
  EXPECT_EQ(d.modele->donnePhase(4), nullptr);
  EXPECT_EQ(d.modele->nomParametre(10), "Pas de temps");
}

// A step that is negative or not a number would grow the envelope
// backwards or fill the fractions with NaN: refused at the point, whatever
// the fractions (a zero step is the still point the model takes).
TEST(ModelesAnalytiques, WangBeckermannPasDeTempsRefuse)
{
  const std::string texte = diagrammeAlliage + modele("WangBeckermann", 4, wangBeckermann);
  auto pas = [&texte](double gm, double dt) {
    Description d(texte);
    d.pas({4, gm, 0.6, 0.8, 0.4, 4, 0.2, 1, 0, 4, dt}, 630, 630);
    for (int p = 0; p < 4; ++p) EXPECT_TRUE(std::isfinite(d.fraction(p))) << "dt " << dt << " phase " << p;
  };
  for (double dt : {-0.1, std::nan(""), HUGE_VAL})
    for (double gm : {0.0, 0.6})
      EXPECT_REFUS(pas(gm, dt), "Erreur : modele Wang-Beckermann : le pas de temps \\(variable 10, \"Pas de "
                                "temps\"\\) vaut .* : il doit etre positif \\(ou nul\\) et fini\n")
          << dt << " " << gm;
  pas(0.6, 0.0);
}

TEST(ModelesAnalytiques, WangBeckermannBornesDeRecherche)
{
  Description d(diagrammeAlliage + modele("WangBeckermann", 4, wangBeckermann));
  auto& m = dynamic_cast<ModeleWangBeckermann&>(*d.modele);
  struct Cas {
    double gm, gmP, gsP, a, b, u;
  };
  const Cas cas[] = {
      {0.6, 0.5, 0.2, 0.2, 0.3, 0.6},        // a < gmP - gsP < u: the middle bracket
      {0.6, 0.1, 0.2, 0, 0.3, 0.6},          // negative gmP - gsP: halfway
      {0.05, 0.5, 0.2, 0, 0.025, 0.05},      // a above u: lowered to 0
      {5e-9, 0, 1e-4, 0, 5e-9, 1e-8},        // a tiny envelope: u = 1e-8
  };
  for (const Cas& c : cas) {
    d.pas({4, c.gm, c.gmP, 0.5, 0.4, 4, c.gsP, 1.5, 0, 4, 0.1}, 610, 700);
    EXPECT_NEAR(m.bornes()[0], c.a, 1e-15) << c.gm << " " << c.gmP;
    EXPECT_NEAR(m.bornes()[1], c.b, 1e-15) << c.gm << " " << c.gmP;
    EXPECT_NEAR(m.bornes()[2], c.u, 1e-15) << c.gm << " " << c.gmP;
  }
}

// The search step closes the solute balance; dimension 3 and any value
// other than 2 are the same geometry.
TEST(ModelesAnalytiques, WangBeckermannRecherche)
{
  // The envelope as large as before (gm = gmP = 0.6, free liquid 0.4 at
  // 4 %), the solid 0.2 at 1 %: at T = 630 (wd = 6, ws* = 1.2) the balance
  // holds inside the brackets (0.3, 0.4, 0.6).
  const std::vector<double> variables = {4, 0.6, 0.6, 0.8, 0.4, 4, 0.2, 1, 0, 4, 0.1};
  std::vector<double> gd;
  for (const char* dimension : {"3", "7", "2"}) {
    std::string p = wangBeckermann;
    p.replace(p.find("{ Dimension= 3 }"), 16, std::string("{ Dimension= ") + dimension + " }");
    Description d(diagrammeAlliage + modele("WangBeckermann", 4, p));
    d.pas(variables, 635, 630);
    auto& m = dynamic_cast<ModeleWangBeckermann&>(*d.modele);
    gd.push_back(d.fraction(1));
    EXPECT_NEAR(m.residuMasseSolute(gd.back()), 0, 1e-6) << dimension;
    EXPECT_NEAR(d.fraction(0), 0.4, 1e-15);
    EXPECT_NEAR(d.fraction(1) + d.fraction(2), 0.6, 1e-7);
    EXPECT_DOUBLE_EQ(d.concentration(1), 6); // wd on the liquidus at 630
    EXPECT_EQ(d.fraction(3), 0);
  }
  EXPECT_EQ(gd[0], gd[1]);
  EXPECT_NE(gd[0], gd[2]);

  // Arrhenius diffusivities equal to the constant ones at the step's start
  // temperature give the same search.
  const double Rg = 8.3144621, T0 = 635, Ql = 1e4, Qs = 2e4;
  std::ostringstream arrhenius;
  arrhenius << std::setprecision(17) << "{ Dimension= 3 } { Teut= 580 } { Lambda1= 1e-3 } { Lambda2= 1e-4 } { Dl0= "
            << 3e-9 * std::exp(Ql / (Rg * T0)) << " } { Ql= " << Ql << " } { Ds0= " << 1e-12 * std::exp(Qs / (Rg * T0))
            << " } { Qs= " << Qs << " } ";
  Description d(diagrammeAlliage + modele("WangBeckermann", 4, arrhenius.str()));
  d.pas(variables, T0, 630);
  EXPECT_NEAR(d.fraction(1), gd[0], 1e-9);
  // The same at another start temperature changes the diffusivities.
  d.pas(variables, 600, 630);
  EXPECT_GT(std::fabs(d.fraction(1) - gd[0]), 1e-6);
}

TEST(ModelesAnalytiques, LongueurDiffusionLibre)
{
  // Low Peclet number: R A (rho + rho^2 (ln rho - 1)), A = 1/3, rho = 2.
  EXPECT_NEAR(ModeleWangBeckermann::longueurDiffusionLibre(0, 1, 2, 1), (2 + 4 * (std::log(2.0) - 1)) / 3, 1e-15);
  // An envelope past its final radius gives a negative length, and one at it
  // an infinite one: both are 0.
  EXPECT_EQ(ModeleWangBeckermann::longueurDiffusionLibre(0, 2, 1, 1), 0);
  EXPECT_EQ(ModeleWangBeckermann::longueurDiffusionLibre(0, 1, 1, 1), 0);
  const double ld = ModeleWangBeckermann::longueurDiffusionLibre(1, 1, 2, 1);
  EXPECT_TRUE(std::isfinite(ld) && ld >= 0);
}

// --- Refused blocks --------------------------------------------------------------

TEST(ModelesAnalytiques, BlocsRefuses)
{
  struct Cas {
    std::string description, message;
  };
  const std::string wbSansDl = "{ Dimension= 3 } { Teut= 580 } { Lambda1= 1 } { Lambda2= 1 } { Ds= 1 } ";
  const Cas cas[] = {
      {diagrammeAlliage + modele("Leviers", 4),
       "Erreur: modele loi des leviers compatible seuleument pour 3 phases, 1 solute\n"},
      {diagrammeAlliage + modele("Scheil", 2),
       "Erreur: modele loi des Scheil compatible seuleument pour 3 phases, 1 solute\n"},
      {diagrammeAlliage + modele("WangBeckermann", 3, wangBeckermann),
       "Erreur: modele Wang-Beckermann compatible seuleument pour 4 phases \\(l,d,s1,s2\\), 1 solute\n"},
      {diagrammeAlliage + "{ ModeleAnalytique= { Methode= Scheil } { Nom= M } { Diagramme= D } { NbPhases= 3 } "
                          "{ NbSolutes= 2 } { Teut= 1 } }",
       "Erreur: modele loi des Scheil compatible seuleument pour 3 phases, 1 solute\n"},
      {"{ Diagramme= { Methode= LineaireBinaire } { Nom= D } { PenteLiquidus= -5 } { TemperatureFusion= 660 } }",
       "Erreur: la cle CoefficientPartage n'existe pas. \\(Diagramme lineaire\\)\n"},
      {diagrammeAlliage + modele("Leviers", 3, ""), "Erreur: la cle Teut n'existe pas. \\(Modele leviers\\)\n"},
      {diagrammeAlliage + modele("Scheil", 3, ""), "Erreur: la cle Teut n'existe pas. \\(Modele Scheil\\)\n"},
      {diagrammeAlliage + modele("WangBeckermann", 4, wbSansDl),
       "Erreur: la cle Dl n'existe pas. \\(Modele Wang-Beckermann\\)\n"},
      {diagrammeAlliage + modele("WangBeckermann", 4, wbSansDl + "{ Dl0= 1 } "),
       "Erreur: la cle Ql n'existe pas. \\(Modele Wang-Beckermann\\)\n"},
  };
  for (const Cas& c : cas) {
    EXPECT_REFUS(Description d(c.description), c.message) << c.description;
  }
}

} // namespace
