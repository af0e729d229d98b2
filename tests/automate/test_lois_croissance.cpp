// Growth structures and laws: the structure's keys and refusals, the
// diffusion laws, the printout, the Hunt law by hand, erf and erfc against
// the C library, the Ivantsov tip (root, residual, velocity) and its
// flow-corrected form with and without flow, and the root finder's
// outcomes.
#include "automate/DCGrain.h"
#include "automate/LoisCroissance.h"
#include "automate/Structure.h"
#include "commun/BlocsEssai.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The order of the names fixes the indices used by fixeValeursParametre: T is 0 and W is 3, where
// fixeComposition writes the composition.
const std::string champsLoi = "{ NbChampSolution= 1 } { ChampSolution= Fs } { NbChampParametre= 4 } "
                              "{ ChampParametre= T A B W } ";
// These values put the liquidus at 933 - 5 w, so a composition of 2 starts to freeze at 923; the
// expected undercoolings below all count from there.
const std::string diagrammeLoi = "{ TFusion= 933 } { PenteLiquidus= -5 } { CoefficientPartage= 0.2 } ";

// An Ivantsov law whose residual is given.
class IvantsovEssai : public CA::StructureIvantsov {
public:
  IvantsovEssai(ManagerDeFichier& b, std::function<double(double)> f) : StructureIvantsov(b), f(std::move(f)) {}
  // chercheRacine calls this override in place of the physical residual, which lets
  // RechercheDeRacine drive the root finder with any function. The second argument is ignored.
  double residu(double R, const int*) override { return f(R); }

private:
  std::function<double(double)> f;
};

// Fills the four fields of champsLoi, one component each. The temperature field stays at zero
// because the tests pass the temperature straight to vitesseAuxValeurs.
void fixeComposition(CA::Structure& s, double w)
{
  const double zero[] = {0.0, 0.0, 0.0};
  for (int i = 0; i < 3; ++i) s.fixeValeursParametre(i, zero, 1);
  s.fixeValeursParametre(3, &w, 1);
}

} // namespace

TEST(LoisCroissance, ClesDeLaStructure)
{
  BlocsEssai blocs;
  struct Cas {
    const char* quoi;
    std::string texte;
    int methode;
    double lambda1;
    // 0 means no diffusion law, 1 a constant coefficient, 2 an Arrhenius law D = Dl0 exp(-Ql / (R
    // T)).
    int diffusion;
    double D1000; // coefficientDiffusion(1000)
  };
  // Diffusion keys go in LoiCroissance, the mushy-zone ones beside it.
  const Cas table[] = {
      {"no ZonePateuse", "", 0, 0.0, 0, 0.0},
      {"ZonePateuse without a method", "} { ZonePateuse= { Lambda1= 3 } } ", 0, 0.0, 0, 0.0},
      {"ReRf", "} { ZonePateuse= { MethodeCalcul= ReRf } { Lambda1= 1e-4 } } ", 1, 1e-4, 0, 0.0},
      {"constant diffusion wins", "{ Diffusion= 2e-9 } { Diffusion_Dl0= 1 } ", 0, 0.0, 1, 2e-9},
      {"Arrhenius", "{ Diffusion_Dl0= 1e-6 } { Diffusion_Ql= 8314.5 } ", 0, 0.0, 2, 1e-6 * std::exp(-1.0)},
      {"Arrhenius, gas constant given", "{ Diffusion_Dl0= 1e-6 } { Diffusion_Ql= 2000 } { Diffusion_R= 1 } ", 0,
       0.0, 2, 1e-6 * std::exp(-2.0)},
  };
  // In the Arrhenius rows, Ql = 8314.5 at 1000 with the default gas constant 8.3145 gives an
  // exponent of -1; with R = 1 and Ql = 2000 it is -2.
  for (const Cas& c : table) {
    SCOPED_TRACE(c.quoi);
    // A text that starts by closing LoiCroissance brings its own blocks.
    const bool ferme = c.texte.rfind("} ", 0) == 0;
    // A text that closes LoiCroissance itself gets no closing brace here, since a second one would
    // unbalance the block; the other texts, the empty one included, need it.
    auto b = blocs.bloc("{ Nom= Alpha } " + champsLoi + "{ LoiCroissance= " + diagrammeLoi + "{ NbTermes= 1 } " +
                        c.texte + (ferme ? "" : "} "));
    CA::StructurePuissance s(*b);
    EXPECT_EQ(s.donneNom(), "Alpha");
    EXPECT_EQ(s.donneMethodeZonePateuse(), c.methode);
    // Lambda1 is read only together with a method: the row that writes Lambda1= 3 without
    // MethodeCalcul still gives 0.
    EXPECT_EQ(s.donneLambda1(), c.lambda1);
    EXPECT_EQ(s.donneModeDiffusion(), c.diffusion);
    EXPECT_DOUBLE_EQ(s.coefficientDiffusion(1000.0), c.D1000);
    EXPECT_EQ(s.nomsParametre(), (std::vector<std::string>{"T", "A", "B", "W"}));
    EXPECT_EQ(s.nomsSolution(), (std::vector<std::string>{"Fs"}));
  }

  // A law of zero terms is accepted, and the fields may come after LoiCroissance: keys are found
  // by name, not by place.
  auto b = blocs.bloc("{ Nom= Beta } { LoiCroissance= " + diagrammeLoi + "{ NbTermes= 0 } } " + champsLoi);
  CA::StructurePuissance s(*b);
  testing::internal::CaptureStdout();
  s.afficher();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "---------------------------\nName                Beta\nInput fields:    4\n  T\n  A\n  B\n  W\n"
            "Solution fields:    1\n  Fs\n");
}

TEST(LoisCroissance, RefusDesBlocs)
{
  BlocsEssai blocs;
  // LoiCroissance is left open on purpose. Each row closes it, after adding keys of its own where
  // it needs them inside the law.
  const std::string loi = "{ LoiCroissance= " + diagrammeLoi + "{ NbTermes= 1 } { GibbsThomson= 1e-7 } ";
  struct Cas {
    const char* quoi;
    std::string texte;
    int genre; // 0 Puissance, 1 Ivantsov
    const char* message;
  };
  // Messages are regular expressions, hence the escaped brackets and parentheses. The last row
  // writes its own law because loi already holds GibbsThomson, the very key whose absence is
  // checked.
  const Cas table[] = {
      {"Dl0 without Ql", loi + "{ Diffusion_Dl0= 1 } } " + champsLoi, 0,
       "Erreur: le mot cle Diffusion_Ql n'est pas defini pour la structure"},
      {"ReRf without Lambda1", loi + "} " + champsLoi + "{ ZonePateuse= { MethodeCalcul= ReRf } }", 0,
       "Erreur \\[Structure::Structure\\] : le mot cle ZonePateuse.Lambda1 n'existe pas."},
      {"unknown method", loi + "} " + champsLoi + "{ ZonePateuse= { MethodeCalcul= Autre } }", 0,
       "la methode de calcul de zone pateuse 'Autre' est inconnue."},
      {"no ChampSolution", loi + "} { Nom= S } { NbChampSolution= 1 } { NbChampParametre= 4 } { ChampParametre= T A B W }",
       0, "Erreur: NbChampSolution est donne, mais pas ChampSolution \\(structure S\\)"},
      {"no NbChampParametre", loi + "} { Nom= S } { NbChampSolution= 1 } { ChampSolution= Fs }", 0,
       "Erreur: NbChampParametre n'existe pas \\(structure S\\)"},
      {"fewer names than the count",
       loi + "} { Nom= S } { NbChampSolution= 1 } { ChampSolution= Fs } { NbChampParametre= 5 } "
             "{ ChampParametre= T A B W }",
       0, "Erreur : NbChampParametre donne 5 champs"},
      {"too few parameter fields for a law",
       loi + "} { Nom= S } { NbChampSolution= 1 } { ChampSolution= Fs } { NbChampParametre= 3 } "
             "{ ChampParametre= T A B }",
       0, "Erreur \\(structure S\\): la loi Puissance demande au moins 4 champs parametre"},
      {"Ivantsov without diffusion", loi + "} { Nom= S } " + champsLoi, 1,
       "Erreur \\(structure S\\): Erreur: le coefficient de diffusion n'est pas defini pour la structure"},
      {"Ivantsov in 1-D", loi + "{ Diffusion= 1e-9 } { Dimension= 1 } } " + champsLoi, 1,
       "Erreur: la dimension \\(1\\) n'est pas implementee dans les lois de croissance type Ivantsov"},
      {"Ivantsov without GibbsThomson",
       "{ Nom= S } { LoiCroissance= " + diagrammeLoi + "{ Diffusion= 1e-9 } } " + champsLoi, 1,
       "Erreur \\(structure S\\): la cle GibbsThomson n'existe pas"},
  };
  for (const Cas& c : table) {
    // The block is parsed in the parent, so a failure to read the text cannot pass for the refusal
    // expected from the constructor in the child.
    auto b = blocs.bloc(c.texte);
    EXPECT_EXIT(
        {
          dup2(STDERR_FILENO, STDOUT_FILENO);
          if (c.genre == 0) {
            CA::StructurePuissance s(*b);
          } else {
            CA::StructureIvantsov s(*b);
          }
        },
        testing::ExitedWithCode(1), c.message)
        << c.quoi;
  }
}

TEST(LoisCroissance, HuntEtPuissanceALaMain)
{
  BlocsEssai blocs;
  // The law reads the diagram's liquidus slope, -5.
  const std::string hunt = "{ LoiCroissance= " + diagrammeLoi +
                           "{ PenteLiquidusSecondaire= 3 } { LongueurEutectique= 0.5 } "
                           "{ FractionPhasePrimaire= 0.25 } { Diffusion= 1e-9 } { GibbsThomson= 1e-7 } "
                           "{ GibbsThomsonSecondaire= 2e-7 } { AngleContactPrimaire= 30 } "
                           "{ AngleContactSecondaire= 90 } ";
  auto b = blocs.bloc(hunt + "{ ParametreP= 0.01 } } " + champsLoi);
  testing::internal::CaptureStdout();
  CA::StructureHunt h(*b);
  // ParametreP is given, so the constructor has no series to sum and prints nothing.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // m = 5 * 3 / 8.
  const double mb = 15.0 / 8.0;
  // K1 = m L P / (f (1 - f) D), with f = 0.25 the primary fraction: 1.875 x 0.5 x 0.01 / 1.875e-10
  // = 5e7.
  const double K1 = mb * 0.5 * 0.01 / (0.25 * 0.75 * 1e-9);
  // Each phase adds its Gibbs-Thomson coefficient times the sine of its contact angle (0.5 for 30
  // degrees, 1 for 90), divided by its fraction times its slope. The sum, 1.289e-7, times 2 m
  // gives about 4.83e-7.
  const double K2 = 2 * mb * (1e-7 * 0.5 / (0.25 * 5) + 2e-7 * 1.0 / (0.75 * 3));
  EXPECT_NEAR(h.donneK1() / K1, 1.0, 1e-12);
  EXPECT_NEAR(h.donneK2() / K2, 1.0, 1e-12);
  fixeComposition(h, 2.0); // TL = 923
  // The undercooling is 923 - 920 = 3 and the speed dT^2 / (4 K1 K2), about 9 / 96.7 = 0.093.
  EXPECT_NEAR(h.vitesseAuxValeurs(920.0), 9.0 / (4 * K1 * K2), 1e-12 * 9.0 / (4 * K1 * K2));
  // At the liquidus and above it the law returns exactly zero, so a melt that is too hot never
  // gives a negative or squared-up speed.
  EXPECT_EQ(h.vitesseAuxValeurs(923.0), 0.0);
  EXPECT_EQ(h.vitesseAuxValeurs(930.0), 0.0);

  // Without ParametreP the master computes and prints it once.
  auto sansP = blocs.bloc(hunt + "} " + champsLoi);
  // The capture surrounds the constructor because the series is summed and printed there, not at
  // the first speed asked.
  testing::internal::CaptureStdout();
  CA::StructureHunt h2(*sansP);
  const std::string ligne = testing::internal::GetCapturedStdout();
  double P = 0.0;
  // The same series as the law: sin^2(n pi f) / (n pi)^3 with f = 0.25, cut after 299 terms.
  for (int n = 1; n <= 299; ++n) P += std::pow(std::sin(n * M_PI * 0.25), 2) / std::pow(n * M_PI, 3);
  EXPECT_EQ(ligne.rfind("Pprime Jackson-Hunt=", 0), 0u);
  // The label "Pprime Jackson-Hunt=" is 20 characters long, so the number starts at index 20.
  EXPECT_NEAR(std::stod(ligne.substr(20)), P, 1e-5 * P); // six digits printed

  // Powers: 2 dT^1.5 + 0.5 dT, plus 3 exp(0.1 dT); an absent exponential
  // term ignores ConstExp.
  auto p = blocs.bloc("{ LoiCroissance= " + diagrammeLoi +
                      "{ NbTermes= 2 } { Coefficients= 2 0.5 } { Exposants= 1.5 1 } { CoefExponentiel= 3 } "
                      "{ ConstExp= 0.1 } } " + champsLoi);
  CA::StructurePuissance puissance(*p);
  fixeComposition(puissance, 2.0);
  // The undercooling is 4: 4^1.5 = 8 gives 16, the linear term gives 2, and the exponential 3
  // exp(0.4).
  EXPECT_NEAR(puissance.vitesseAuxValeurs(919.0), 2 * 8 + 0.5 * 4 + 3 * std::exp(0.4), 1e-12);
  EXPECT_EQ(puissance.vitesseAuxValeurs(923.0), 0.0);
  // Absent exponents are 0; a value shorter than NbTermes is refused.
  auto q = blocs.bloc("{ LoiCroissance= " + diagrammeLoi + "{ NbTermes= 2 } { Coefficients= 2 3 } { ConstExp= 5 } } " +
                      champsLoi);
  CA::StructurePuissance incomplete(*q);
  fixeComposition(incomplete, 2.0);
  // With both exponents at 0 the powers of 4 are 1, leaving 2 + 3 = 5; ConstExp adds nothing
  // without CoefExponentiel.
  EXPECT_NEAR(incomplete.vitesseAuxValeurs(919.0), 5.0, 1e-12);
  auto court = blocs.bloc("{ Nom= P } { LoiCroissance= " + diagrammeLoi + "{ NbTermes= 2 } { Coefficients= 2 } } " +
                          champsLoi);
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        CA::StructurePuissance refusee(*court);
      },
      testing::ExitedWithCode(1), "Erreur \\(structure P\\): la cle Coefficients ne donne pas NbTermes valeurs");
}

TEST(LoisCroissance, FonctionsErreur)
{
  // The points cover both signs and both sides of 2.2, from where the relative check applies.
  const double points[] = {0.0, 1e-3, 0.3, -0.7, 1.0, 2.1999, 2.2, -2.2, 2.5, 3.0, 4.5, 6.0, -3.5, 10.0};
  for (double x : points) {
    EXPECT_NEAR(CA::fonctionErf(x), std::erf(x), 1e-12) << x;
    // erfc nears 2 for negative x, so the bound scales with it there and stays absolute elsewhere.
    EXPECT_NEAR(CA::fonctionErfc(x), std::erfc(x), 1e-12 * std::max(1.0, std::erfc(x))) << x;
    // An absolute bound says nothing in the tail: erfc(10) is about 2e-45, and a result of 0 would
    // pass it. The ratio checks the digits themselves.
    if (x >= 2.2) {
      EXPECT_NEAR(CA::fonctionErfc(x) / std::erfc(x), 1.0, 1e-11) << x;
    }
  }
  EXPECT_EQ(CA::fonctionErfc(0.0), 1.0);
}

TEST(LoisCroissance, PointeIvantsov)
{
  BlocsEssai blocs;
  const std::string loi = "{ LoiCroissance= " + diagrammeLoi + "{ Diffusion= 3e-9 } { GibbsThomson= 2.4e-7 } ";
  for (int d : {2, 3}) {
    SCOPED_TRACE(d);
    auto b = blocs.bloc(loi + "{ Dimension= " + std::to_string(d) + " } } " + champsLoi);
    CA::StructureIvantsov iv(*b);
    fixeComposition(iv, 2.0);
    EXPECT_EQ(iv.vitesseAuxValeurs(923.0), 0.0);
    const double v = iv.vitesseAuxValeurs(918.0);
    EXPECT_GT(v, 0.0);
    // The velocity grows with the undercooling.
    EXPECT_GT(iv.vitesseAuxValeurs(913.0), v);
    // At the root the residual is small against the supersaturation.
    iv.fixeEtat(918.0, 933.0, 2.0, -5.0, 0.2);
    // The two radii come from Peclet numbers of 10 and 1e-4 and bracket the tip. The tolerance
    // below is scaled on the smaller one, since a fixed length could exceed the radius itself.
    const double a = iv.rayonPourPeclet(10.0), bb = iv.rayonPourPeclet(1e-4);
    double R = 0.0;
    // The search runs by hand on the state set just before; an assertion is used because R means
    // nothing after a failure.
    ASSERT_EQ(iv.chercheRacine(a, bb, 2, 1e-9 * std::min(a, bb), R, false, nullptr), 0);
    EXPECT_LT(std::fabs(iv.residu(R, nullptr)), 1e-6 * std::fabs(iv.donneSursaturation()));
  }
  // A composition of zero is refused.
  auto b = blocs.bloc(loi + "} " + champsLoi);
  // Without a Dimension key the law takes the 3-D tip, which is why iv serves again below as
  // reference for the flow-corrected law.
  CA::StructureIvantsov iv(*b);
  fixeComposition(iv, 0.0);
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        iv.vitesseAuxValeurs(900.0);
      },
      testing::ExitedWithCode(1), "> ERREUR \\[StructureIvantsov::CalculVitesse\\] : loi definie pour un alliage "
                                  "binaire uniquement");

  // Without flow, the flow-corrected law is the 3-D tip in every direction.
  auto blc = blocs.bloc(loi + "{ Schmidt= 100 } } { NbChampSolution= 1 } { ChampSolution= Fs } "
                              "{ NbChampParametre= 5 } { ChampParametre= T A B W V } ");
  CA::StructureBLC_r flux(*blc);
  // The dimension of space is not that of the tip: the law stays 3-D while a 2-D space leaves two
  // axes, so four growth directions.
  flux.setDimensionEspace(2);
  fixeComposition(flux, 2.0);
  const double zero[] = {0.0, 0.0, 0.0};
  flux.fixeValeursParametre(4, zero, 3);
  // iv still holds the composition of zero from the refusal above and needs a valid one before it
  // can be compared.
  fixeComposition(iv, 2.0);
  const double vIv = iv.vitesseAuxValeurs(918.0);
  // A null grain is accepted here, with a flow of zero that has no direction to turn.
  const double vFlux = flux.vitesseAuxValeurs(918.0, nullptr);
  EXPECT_NEAR(vFlux / vIv, 1.0, 1e-3);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(flux.donneVitessesDirections()[j], vFlux);
  EXPECT_NEAR(flux.vmaxAuxValeurs(918.0, nullptr), vFlux, 1e-12 * vFlux);
  auto blc2 = blocs.bloc(loi + "{ Schmidt= 1 } { Dimension= 2 } } { NbChampSolution= 1 } { ChampSolution= Fs } "
                               "{ NbChampParametre= 5 } { ChampParametre= T A B W V } ");
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        CA::StructureBLC_r plat(*blc2);
      },
      testing::ExitedWithCode(1), "Boundary Layer Correlation law only valid in 3D");
}

// With a liquid flow, the arms facing it grow faster: along a crystal axis
// the arm turned away from the flow (phi = 0) keeps the plain tip, the arm
// facing it (phi = pi) is the fastest, the arms across it lie between. The
// grain's angles carry the flow onto the crystal axes.
TEST(LoisCroissance, PointeCorrigeeParUnEcoulement)
{
  BlocsEssai blocs;
  const std::string loi = "{ LoiCroissance= " + diagrammeLoi + "{ Diffusion= 3e-9 } { GibbsThomson= 2.4e-7 } ";
  // V is the fifth field, so the liquid velocity goes in at index 4 with as many components as
  // space has dimensions.
  const std::string champs = "{ NbChampSolution= 1 } { ChampSolution= Fs } { NbChampParametre= 5 } "
                             "{ ChampParametre= T A B W V } ";
  auto bIv = blocs.bloc(loi + "} " + champsLoi);
  CA::StructureIvantsov iv(*bIv);
  fixeComposition(iv, 2.0);
  // The speed of the plain tip, without flow, is the yardstick for every arm below.
  const double plat = iv.vitesseAuxValeurs(918.0);

  struct Cas {
    const char* quoi;
    int d;
    std::vector<float> angles;
    std::vector<double> vitesse; // liquid velocity, sample frame
    int axe;                     // crystal axis along the flow, +: +axis
  };
  // Turned by 90 degrees, a grain has its axis 1 along +y and its axis 2 along -x. A flow along +y
  // then follows +axis 1, and one along +x follows -axis 2, written -2.
  const Cas table[] = {
      {"2-D, flow along +x", 2, {0.0f}, {0.1, 0.0}, +1},
      {"2-D, grain turned 90 degrees, flow along +y", 2, {90.0f}, {0.0, 0.1}, +1},
      {"2-D, grain turned 90 degrees, flow along +x", 2, {90.0f}, {0.1, 0.0}, -2},
      {"3-D, flow along -z", 3, {0.0f, 0.0f, 0.0f}, {0.0, 0.0, -0.1}, -3},
      {"3-D, Phi = 90: axis 3 along -y", 3, {0.0f, 90.0f, 0.0f}, {0.0, 0.1, 0.0}, -3},
  };
  auto b = blocs.bloc(loi + "{ Schmidt= 100 } } " + champs);
  CA::StructureBLC_r flux(*b);
  fixeComposition(flux, 2.0);
  for (const Cas& c : table) {
    SCOPED_TRACE(c.quoi);
    // One law serves all the cases, so the dimension and the velocity are both set again each
    // time.
    flux.setDimensionEspace(c.d);
    flux.fixeValeursParametre(4, c.vitesse.data(), c.d);
    DCGrain grain(1, 0, c.d, c.angles.data(), false, false);
    const double v = flux.vitesseAuxValeurs(918.0, &grain);
    const double* vd = flux.donneVitessesDirections();
    const int j = std::abs(c.axe) - 1;
    // Arms are stored in pairs, +axis at 2 j and -axis at 2 j + 1. For axe = -2, j is 1: the arm
    // turned away from the flow is vd[3] and the one facing it vd[2].
    const double aval = vd[2 * j + (c.axe > 0 ? 0 : 1)], amont = vd[2 * j + (c.axe > 0 ? 1 : 0)];
    EXPECT_NEAR(aval / plat, 1.0, 1e-3);
    EXPECT_GT(amont, 1.05 * plat);
    // The value returned is the largest of the directional speeds, here that of the arm facing the
    // flow.
    EXPECT_EQ(v, amont);
    for (int k = 0; k < c.d; ++k) {
      if (k == j) continue;
      // The two arms across the flow meet it at the same angle, so they must agree.
      EXPECT_NEAR(vd[2 * k], vd[2 * k + 1], 1e-6 * v) << "axis " << k + 1;
      EXPECT_GT(vd[2 * k], aval);
      EXPECT_LT(vd[2 * k], amont);
    }
    EXPECT_NEAR(flux.vmaxAuxValeurs(918.0, &grain), amont, 1e-9 * amont);
  }

  // Sc = 0: no correction in any direction.
  auto b0 = blocs.bloc(loi + "{ Schmidt= 0 } } " + champs);
  CA::StructureBLC_r sansSchmidt(*b0);
  fixeComposition(sansSchmidt, 2.0);
  sansSchmidt.setDimensionEspace(3);
  const double v3[] = {1e-3, 2e-3, 0.0};
  sansSchmidt.fixeValeursParametre(4, v3, 3);
  const float angles[] = {10.0f, 20.0f, 30.0f};
  DCGrain grain(1, 0, 3, angles, false, false);
  // The result is dropped: the call is there to fill the directional speeds read next.
  sansSchmidt.vitesseAuxValeurs(918.0, &grain);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(sansSchmidt.donneVitessesDirections()[k] / plat, 1.0, 1e-3) << k;
}

TEST(LoisCroissance, RechercheDeRacine)
{
  BlocsEssai blocs;
  auto b = blocs.bloc("{ LoiCroissance= " + diagrammeLoi + "{ Diffusion= 3e-9 } { GibbsThomson= 2.4e-7 } } " +
                      champsLoi);
  struct Cas {
    const char* quoi;
    std::function<double(double)> f;
    double a, b;
    int expansion;
    double tol;
    int code;
    double racine;
  };
  // Code 0 is a root, 1 no sign change found, 2 no convergence. The third case has its root at 3,
  // outside [1, 2], and needs the expansion. In the last one the sign changes at 1.5 but the
  // residual never gets below 1 in size, so closing in on the jump must not count as success.
  const Cas table[] = {
      {"a root at b: at once", [](double x) { return x - 2.0; }, 1.0, 2.0, 0, 1e-12, 0, 2.0},
      {"bracketed", [](double x) { return x * x - 2.0; }, 1.0, 2.0, 0, 1e-12, 0, std::sqrt(2.0)},
      {"found by raising b", [](double x) { return x - 3.0; }, 1.0, 2.0, 2, 1e-10, 0, 3.0},
      {"no sign change, no expansion", [](double x) { return 1.0 + x * x; }, 1.0, 2.0, 0, 1e-10, 1, 0.0},
      {"never bracketed", [](double x) { return 1.0 + x * x; }, 1.0, 2.0, 3, 1e-10, 1, 0.0},
      {"a jump is no root", [](double x) { return x < 1.5 ? -1.0 : 1.0; }, 1.0, 2.0, 0, 0.0, 2, 0.0},
  };
  for (const Cas& c : table) {
    SCOPED_TRACE(c.quoi);
    IvantsovEssai iv(*b, c.f);
    // No case has a root at -1, so finding this value again shows that a failed search leaves the
    // caller's result untouched.
    double racine = -1.0;
    testing::internal::CaptureStdout();
    const int code = iv.chercheRacine(c.a, c.b, c.expansion, c.tol, racine, false, nullptr);
    const std::string sortie = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, c.code);
    if (c.code == 0) {
      EXPECT_NEAR(racine, c.racine, 1e-9);
    } else {
      EXPECT_EQ(racine, -1.0);
    }
    // The non-convergence message is looked for with code 2 alone.
    if (c.code == 2) {
      EXPECT_EQ(sortie.rfind("Erreur : non convergent\n", 0), 0u);
    }
  }
}
