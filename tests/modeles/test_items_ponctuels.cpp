// The pointwise items of imposed values from fields, periodic positions,
// formulas, local models, small dense solves, maxima and components, on views
// of hand-made values: one table per item over its cases, and the refusals
// that end the run ("Erreur :" or the item's own "Probleme :", status 1).
#include "commun/EnregistrementEssai.h"
#include "commun/ItemsEssai.h"
#include "geometrie/ISDDL.h"
#include "modeles/Modele.h"
#include "modeles/particulaire/ItemsPonctuels.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace essai;

namespace {

const double pi = 4.0 * std::atan(1.0);

// A model whose run is a function of the test: the items under test run it
// at every entry, and it reads and writes the arrays the views are bound to.
class ModeleFonctionEssai : public Modele
{
public:
  static constexpr const char* nomType = "ModeleFonctionEssai";
  explicit ModeleFonctionEssai(Exemplaire e) : Modele(e, nomType) {}
  explicit ModeleFonctionEssai(ManagerDeFichier* b) : Modele(b) {}
  ModeleFonctionEssai() = default;
  const char* getType() const override { return nomType; }
  void MiseEnRelation() override {}
  void Activation() override {}
  void ResoudreSiActif() override
  {
    ++nbRuns;
    fonction();
  }
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleFonctionEssai(b); }
  Modele* Clone() const override { return new ModeleFonctionEssai(); }

  static inline std::function<void()> fonction = [] {};
  static inline int nbRuns = 0;
};

// The model "F" of the registry, created once for the whole program.
void creeModeleF()
{
  static const bool cree = [] {
    new ModeleFonctionEssai(exemplaire);
    DossierTemporaire dossier;
    const std::string fichier = (dossier.chemin / "modele.kwd").string();
    std::ofstream(fichier) << "{ F= { Type= ModeleFonctionEssai } }\n";
    const bool verbeux = modeVerbeux;
    const int verbeuxDonnees = modeVerbeuxDonnees;
    modeVerbeux = false;
    modeVerbeuxDonnees = 0;
    // The model's creation lines are not the test's.
    testing::internal::CaptureStdout();
    ManagerDeFichier donnees(fichier);
    creeModele(donnees.creeManagerCle("F"));
    testing::internal::GetCapturedStdout();
    modeVerbeux = verbeux;
    modeVerbeuxDonnees = verbeuxDonnees;
    return true;
  }();
  (void)cree;
}

// One entry of an item on views bound to the caller's arrays, which the
// model function reads and writes too.
struct Entree {
  std::vector<Vue> entrees, sorties;
  void calcule(ItemSolveur& it)
  {
    Vues e(entrees), s(sorties);
    it.setItemsParametre(&e.liste);
    it.setItemsSolution(&s.liste);
    it.prepare();
    it.calcule();
    it.termine();
  }
};

} // namespace

TEST(RegistreItemsPonctuels, LignesDansLOrdreEtClasses)
{
  const char* noms[] = {"ISDDL",
                        "ISTimeDerivative",
                        "ISDDLChamp",
                        "ISPartieSymetriqueTenseur",
                        "ISModele",
                        "ISPeriodique",
                        "ISMaxDunChamp",
                        "ISFiltreDistanceEnSinus",
                        "ISFiltreDistanceEnCosinus",
                        "ISFiltreDistanceEnTanh",
                        "ISFiltreDistanceEnDtanh",
                        "ISPartieDeviatorique",
                        "ISDeriveeNumeriqueLocale",
                        "ISNewtonRaphsonLocal",
                        "ISResoutSL",
                        "ISAffecteComposante",
                        "ISPourVtk",
                        "ISTronque",
                        "ISNormalesMultiples",
                        "ISNormaliseNormalesMultiples",
                        "ISMoi"};
  verifiePlaces(listingEnregistrement, {std::begin(noms), std::end(noms)});
  // The model items derive from the item that runs a model.
  std::unique_ptr<ItemSolveur> newton(ItemSolveur::creeItemSolveurParNom("ISNewtonRaphsonLocal"));
  EXPECT_NE(dynamic_cast<nuv::ItemModele<nuv::ISNewtonRaphsonLocal>*>(newton.get()), nullptr);
}

// The imposed values come from input 1; conditions on fields test the
// first component of input k - 1. Outputs: codes, values, priority.
TEST(ItemDDLChamp, ReglesDePriorite)
{
  const std::string deux = "{ Type= ISDDLChamp } { Dimension= 2 }\n";
  const std::string trois = "{ Type= ISDDLChamp } { Dimension= 3 }\n";
  verifieTable({
    // A higher priority overrides everything, a code of 0 included.
    {(deux + "{ ObjetChamp= { Priorite= 3 } { Degres= 0 4 } { Champ= 3 } }").c_str(),
     {V({0, 0}), V({-1, -2}), S(1)}, {V({1, 1}), V({8, 8}), S(0)}, {0, 4, -1, -2, 3}},
    // An equal priority: imposed components keep their code and take the
    // larger value (3 < 5 taken, 9 > 5 kept); free ones take code and value.
    {(trois + "{ ObjetChamp= { Priorite= 2 } { Degres= 7 7 6 } { Champ= 3 } }").c_str(),
     {V({0, 0}), V({5, 5, 1}), S(1)}, {V({1, 1, 0}), V({9, 3, 0}), S(2)}, {1, 1, 6, 9, 5, 1, 2}},
    // A lower priority changes nothing.
    {(deux + "{ ObjetChamp= { Priorite= 1 } { Degres= 5 5 } { Champ= 3 } }").c_str(),
     {V({0, 0}), V({6, 6}), S(1)}, {V({1, 0}), V({2, 0}), S(4)}, {1, 0, 2, 0, 4}},
    // Without Min and Max only exactly 1 matches; given bounds are
    // inclusive; all priorities 0 from a priority of 0: the equal rule.
    {(deux + "{ ObjetChamp= { Degres= 1 1 } { Champ= 3 } }\n"
             "{ ObjetChamp= { Min= 2 } { Max= 4 } { Degres= 2 0 } { Champ= 4 } }")
       .c_str(),
     {V({0, 0}), V({6, 7}), S(1.0000001), S(4)}, {V({0, 0}), V({0, 0}), S(0)}, {2, 0, 6, 7, 0}},
    {(deux + "{ ObjetChamp= { Degres= 1 1 } { Champ= 3 } }").c_str(),
     {V({0, 0}), V({6, 7}), S(1)}, {V({0, 0}), V({0, 0}), S(0)}, {1, 1, 6, 7, 0}},
    // Numbers count from 1: number 1 tests input 0 (here its x).
    {(deux + "{ ObjetChamp= { Priorite= 1 } { Min= 0.5 } { Max= 1.5 } { Degres= 3 3 } { Champ= 1 } }").c_str(),
     {V({1, 9}), V({6, 7})}, {V({0, 0}), V({0, 0}), S(0)}, {3, 3, 6, 7, 1}},
  });
}

TEST(ItemDDLChamp, Refus)
{
  struct RefusConstruction {
    std::string cles;
    const char* message;
  };
  const std::string g = "{ ObjetGeometre= { Degres= 1 } { Geometre= a } { Geometre= ";
  const RefusConstruction refus[] = {
    {"{ ObjetChamp= { Degres= 1 } { Champ= 1 } }", "Probleme : IS DDL sans mot-clef Dimension"},
    {"{ Dimension= 1 } { ObjetChamp= { Champ= 1 } }", "Probleme : IS DDL sans mot-clef Degres"},
    {"{ Dimension= 2 } { ObjetChamp= { Degres= 1 } { Champ= 1 } }",
     "Erreur : la cle Degres du modele ISDDLChamp ne contient pas les 2 valeurs annoncees"},
    {"{ Dimension= 1 } " + g + "a } }", "Probleme : deux CL différentes sont affectées au geometre a"},
    {"{ Dimension= 1 } " + g + "b } } { ObjetGeometre= { Degres= 1 } { Geometre= b } }",
     "Probleme : deux CL différentes sont affectées au geometre b"},
    {"{ Dimension= 1 } { ObjetChamp= { Degres= 1 } { Champ= 2 } } { ObjetChamp= { Degres= 1 } { Champ= 2 } }",
     "Probleme : deux CL différentes sont affectées au 2 champ parametre"},
  };
  for (const RefusConstruction& r : refus) {
    SCOPED_TRACE(r.cles);
    EXPECT_EXIT(
      {
        dup2(2, 1);
        item("{ Type= ISDDLChamp } " + r.cles);
      },
      testing::ExitedWithCode(1), r.message);
  }
  verifieRefus({
    // The values to impose need the dimension's components.
    {"{ Type= ISDDLChamp } { Dimension= 2 } { ObjetChamp= { Degres= 1 1 } { Champ= 1 } }", {S(1), S(5)},
     {V({0, 0}), V({0, 0}), S(0)}, "Erreur : l'item ISDDLChamp : le champ parametre 1 a 1 composantes, il en faut 2"},
  });
}

// Box of origin 0 and periods (2, 3, 4); mode 2 shifts the first coordinate
// by s reduced to (0, L0].
TEST(ItemPeriodique, ModesFacesEtDecalages)
{
  const Vue o3 = V({0, 0, 0}), L3 = V({2, 3, 4}), o2 = V({0, 0}), L2 = V({2, 3});
  const char* p = "{ Type= ISPeriodique }";
  verifieTable({
    // Any mode other than 1 and 2 copies.
    {p, {V({5, -1, 9}), S(0), o3, L3, S(0)}, {V({0, 0, 0})}, {5, -1, 9}},
    {p, {V({5, -1, 9}), S(3), o3, L3, S(0)}, {V({0, 0, 0})}, {5, -1, 9}},
    // Mode 1 (1.9 truncated): first and third coordinates, not the second.
    {p, {V({2.5, -1, -0.5}), S(1.9), o3, L3}, {V({0, 0, 0})}, {0.5, -1, 3.5}},
    // On the faces nothing moves; far outside, one period only.
    {p, {V({2, 0, 4}), S(1), o3, L3}, {V({9, 9, 9})}, {2, 0, 4}},
    {p, {V({0, 3, 0}), S(1), o3, L3}, {V({9, 9, 9})}, {0, 3, 0}},
    {p, {V({7, 0, -9}), S(1), o3, L3}, {V({9, 9, 9})}, {5, 0, -5}},
    // An origin elsewhere: relative coordinates.
    {p, {V({12.5, 0, 0}), S(1), V({10, 0, 0}), L3}, {V({9, 9, 9})}, {10.5, 0, 0}},
    // In 2D, mode 1 wraps only the first coordinate.
    {p, {V({-0.5, 7}), S(1), o2, L2}, {V({9, 9})}, {1.5, 7}},
    // Mode 2, s = 0.5: above the box the first coordinate moves by -s or by
    // L0 - s, below it by -(L0 - s) or by s.
    {p, {V({1, 3.5}), S(2), o2, L2, S(0.5)}, {V({9, 9})}, {0.5, 0.5}},
    {p, {V({0.2, 3.5}), S(2), o2, L2, S(0.5)}, {V({9, 9})}, {1.7, 0.5}},
    {p, {V({1.8, -0.5}), S(2), o2, L2, S(0.5)}, {V({9, 9})}, {0.3, 2.5}},
    {p, {V({1, -0.5}), S(2), o2, L2, S(0.5)}, {V({9, 9})}, {1.5, 2.5}},
    // A shift of 2.5 L0 acts as 0.5 L0; one of exactly L0 stays L0.
    {p, {V({1.5, 3.5}), S(2), o2, L2, S(5)}, {V({9, 9})}, {0.5, 0.5}},
    {p, {V({1.5, 3.5}), S(2), o2, L2, S(2)}, {V({9, 9})}, {1.5, 0.5}},
    // A huge shift is reduced at once.
    {p, {V({1.5, 3.5}), S(2), o2, L2, S(2e15 + 1)}, {V({9, 9})}, {0.5, 0.5}},
    // Mode 2 in 3D wraps the third coordinate too; the first one takes both
    // its own wrap and the shift.
    {p, {V({2.5, 3.5, 4.5}), S(2), o3, L3, S(0.5)}, {V({0, 0, 0})}, {0, 0.5, 0.5}},
  });
  verifieRefus({
    {p, {S(1), S(2), S(0), S(2), S(0.5)}, {S(0)},
     "Erreur : ISPeriodique : le mode 2 demande une position de 2 composantes au moins"},
    {p, {V({1, 1}), S(2), o2, V({0, 3}), S(0.5)}, {V({0, 0})},
     "Erreur : ISPeriodique : la periode 0 du mode 2 n'est pas positive"},
    {p, {V({1, 1}), S(1), o2, S(2)}, {V({0, 0})}, "Erreur : l'item ISPeriodique : le champ parametre 3 a 1 composantes"},
  });
}

TEST(ItemsFormules, DeriveesTenseursEtFiltres)
{
  const char* td = "{ Type= ISTimeDerivative } { NbChampParametre= 5 }";
  const double b = 2.0;
  verifieTable({
    {td, {S(1), S(1), S(3), S(2), S(1)}, {S(0)}, {1}},
    {td, {S(1), S(2), S(3), S(2), S(1)}, {S(0)}, {0.6}},
    {td, {S(1), S(2), V({3, 0}), V({2, 0}), V({1, 1})}, {V({9, 9})}, {0.6, -0.4}},
    {"{ Type= ISPartieSymetriqueTenseur } { Dimension= 3 }", {Y({1, 2, 3, 4, 5, 6})}, {T(std::vector<double>(9, 0))},
     {1, 2, 3, 2, 4, 5, 3, 5, 6}},
    {"{ Type= ISPartieSymetriqueTenseur } { Dimension= 2 }", {Y({1, 2, 3})}, {T({0, 0, 0, 0})}, {1, 2, 2, 3}},
    {"{ Type= ISPartieDeviatorique }", {T({1, 0, 0, 0, 2, 0, 0, 0, 6})}, {T(std::vector<double>(9, 7)), S(0)},
     {-2, 0, 0, 0, -1, 0, 0, 0, 3, 9}},
    {"{ Type= ISPartieDeviatorique }", {Y({1, 5, 3})}, {Y({0, 0, 0}), S(0)}, {-1, 5, 1, 4}},
    // One output: no trace written anywhere.
    {"{ Type= ISPartieDeviatorique }", {T({1, 0, 0, 3})}, {T({7, 7, 7, 7})}, {-1, 0, 0, 1}},
    {"{ Type= ISPartieDeviatorique }", {S(4)}, {S(7), S(0)}, {0, 4}},
    // Sine: 0 at 0, continuous at |a| = b where it takes +-2b/pi.
    {"{ Type= ISFiltreDistanceEnSinus }", {S(0), S(b)}, {S(9)}, {0}},
    {"{ Type= ISFiltreDistanceEnSinus }", {S(b), S(b)}, {S(9)}, {2 * b / pi}},
    {"{ Type= ISFiltreDistanceEnSinus }", {S(b - 1e-9), S(b)}, {S(9)}, {2 * b / pi}},
    {"{ Type= ISFiltreDistanceEnSinus }", {S(-7), S(b)}, {S(9)}, {-2 * b / pi}},
    {"{ Type= ISFiltreDistanceEnSinus }", {S(1), S(b)}, {S(9)}, {2 * b / pi * std::sin(pi / 4)}},
    {"{ Type= ISFiltreDistanceEnCosinus }", {S(0), S(b)}, {S(9)}, {pi / (4 * b)}},
    {"{ Type= ISFiltreDistanceEnCosinus }", {S(-b), S(b)}, {S(9)}, {0}},
    {"{ Type= ISFiltreDistanceEnCosinus }", {S(1), S(b)}, {S(9)}, {pi / (4 * b) * std::cos(pi / 4)}},
    {"{ Type= ISFiltreDistanceEnTanh }", {S(0), S(b)}, {S(9)}, {0}},
    {"{ Type= ISFiltreDistanceEnTanh }", {S(1), S(b)}, {S(9)}, {std::tanh(2.0) / 2}},
    {"{ Type= ISFiltreDistanceEnDtanh }", {S(0), S(b)}, {S(9)}, {b / 2}},
    {"{ Type= ISFiltreDistanceEnDtanh }", {S(-1), S(b)}, {S(9)}, {(1 - std::tanh(2.0) * std::tanh(2.0)) * b / 2}},
  });
  // The cosine and Dtanh filters have unit integral.
  for (const char* type : {"ISFiltreDistanceEnCosinus", "ISFiltreDistanceEnDtanh"}) {
    std::unique_ptr<ItemSolveur> it(ItemSolveur::creeItemSolveurParNom(type));
    double integrale = 0.0;
    const int n = 40000;
    const double h = 40.0 / n;
    for (int k = 0; k < n; ++k)
      integrale += h * valeurs(calcule(*it, {S(-20 + (k + 0.5) * h), S(b)}, {S(0)}))[0];
    EXPECT_NEAR(integrale, 1.0, 1e-5) << type;
  }
  // A default tensor item has no dimension and writes nothing.
  std::unique_ptr<ItemSolveur> defaut(ItemSolveur::creeItemSolveurParNom("ISPartieSymetriqueTenseur"));
  EXPECT_EQ(valeurs(calcule(*defaut, {Y({1, 2, 3})}, {T({7, 7, 7, 7})})), (std::vector<double>{7, 7, 7, 7}));

  for (const char* cles : {"{ Type= ISTimeDerivative }", "{ Type= ISPartieSymetriqueTenseur }",
                           "{ Type= ISPartieSymetriqueTenseur } { Dimension= 4 }"}) {
    SCOPED_TRACE(cles);
    EXPECT_EXIT(
      {
        dup2(2, 1);
        item(cles);
      },
      testing::ExitedWithCode(1),
      std::string(cles).find("Time") != std::string::npos ? "Probleme : la cle NbChampParametre n'existe pas!!!"
      : std::string(cles).find("Dimension") != std::string::npos
        ? "Erreur : l'item ISPartieSymetriqueTenseur : la Dimension 4 n'est pas 1, 2 ou 3"
        : "Erreur : l'item ISPartieSymetriqueTenseur sans cle Dimension");
  }
  verifieRefus({
    {"{ Type= ISPartieDeviatorique }", {T({1, 0, 0, 1})}, {T(std::vector<double>(9, 0))},
     "Incompatibilité de dimension dans PartieDeviatorique de ItemChampTenseur"},
    {td, {S(1), S(1), V({1, 2}), V({1, 2}), S(0)}, {V({0, 0})},
     "Erreur : l'item ISTimeDerivative : le champ parametre 4 a 1 composantes, il en faut 2"},
  });
}

// ISModele transmits the first T pairs, runs the model, retrieves the next R.
TEST(ItemsModele, TransmetLanceRecupere)
{
  creeModeleF();
  struct Cas {
    const char* cles;
    Entree entree;
    std::function<void(Entree&)> modele; // the model's run on the entry's arrays
    std::vector<double> attendu;         // every output value in order
  };
  std::vector<Cas> cas = {
    // Defaults: one pair transmitted (position 0), one retrieved (position 1).
    {"{ Type= ISModele } { Modele= F }",
     {{S(3), S(0)}, {S(0), S(0)}},
     [](Entree& e) { e.entrees[1].v[0] = 2 * e.sorties[0].v[0]; },
     {3, 6}},
    // Nothing transmitted, positions 0 and 1 retrieved.
    {"{ Type= ISModele } { Modele= F } { NbChampsTransmis= 0 } { NbChampsRecuperes= 2 }",
     {{S(3), V({1, 2})}, {S(0), V({0, 0})}},
     [](Entree& e) { e.entrees[0].v[0] += 1; },
     {4, 1, 2}},
  };
  for (Cas& c : cas) {
    SCOPED_TRACE(c.cles);
    std::unique_ptr<ItemSolveur> it = item(c.cles);
    ASSERT_TRUE(it);
    Entree& e = c.entree;
    // The views are bound to these arrays: the model sees what they see.
    Vues entrees(e.entrees), sorties(e.sorties);
    ModeleFonctionEssai::fonction = [&] { c.modele(e); };
    it->setItemsParametre(&entrees.liste);
    it->setItemsSolution(&sorties.liste);
    it->prepare();
    it->calcule();
    EXPECT_EQ(valeurs(e.sorties), c.attendu);
  }
  ModeleFonctionEssai::fonction = [] {};
  verifieRefus({
    {"{ Type= ISModele } { Modele= F }", {S(1), V({1, 2})}, {S(0), S(0)},
     " Problem de dimension entre champs transmis !"},
    {"{ Type= ISModele } { Modele= Absent }", {S(1), S(1)}, {S(0), S(0)}, "Probleme : le modele Absent n'existe pas!!!"},
  });
  EXPECT_EXIT(
    {
      dup2(2, 1);
      item("{ Type= ISNewtonRaphsonLocal }");
    },
    testing::ExitedWithCode(1), "Erreur : l'item ISNewtonRaphsonLocal sans cle Modele");
}

// The Jacobian of a linear model is its matrix, row by row; the returned
// output keeps the unperturbed run's value.
TEST(ItemsModele, JacobienNumerique)
{
  creeModeleF();
  // f = A x, A = [[1, 2, 0], [-3, 0.5, 4]] over the variables (x0, x1) and
  // (x2); the returned output counts the runs.
  Entree e{{S(1e-3), V({0, 0})}, {V({0, 0}), V(std::vector<double>(6, 0)), V({1, 2}), S(5), S(0)}};
  int runs = 0;
  Vues entrees(e.entrees), sorties(e.sorties);
  ModeleFonctionEssai::fonction = [&] {
    const double* x = e.sorties[2].v.data();
    const double x2 = e.sorties[3].v[0];
    e.entrees[1].v[0] = x[0] + 2 * x[1];
    e.entrees[1].v[1] = -3 * x[0] + 0.5 * x[1] + 4 * x2;
    e.sorties[4].v[0] = ++runs;
  };
  std::unique_ptr<ItemSolveur> it = item("{ Type= ISDeriveeNumeriqueLocale } { Modele= F } { NbChampsRetournes= 1 }");
  it->setItemsParametre(&entrees.liste);
  it->setItemsSolution(&sorties.liste);
  it->prepare();
  it->calcule();
  ModeleFonctionEssai::fonction = [] {};
  const std::vector<double> attendu = {5, 18, 1, 2, 0, -3, 0.5, 4, 1, 2, 5, 1};
  const std::vector<double> obtenu = valeurs(e.sorties);
  ASSERT_EQ(obtenu.size(), attendu.size());
  for (std::size_t k = 0; k < attendu.size(); ++k) EXPECT_NEAR(obtenu[k], attendu[k], 1e-9) << "value " << k;
  EXPECT_EQ(runs, 4);

  verifieRefus({
    {"{ Type= ISDeriveeNumeriqueLocale } { Modele= F }", {S(1e-3), V({0, 0})}, {V({0, 0}), V({0, 0, 0}), V({1, 2})},
     "Erreur : l'item ISDeriveeNumeriqueLocale : le champ solution 1 a 3 composantes, il en faut 4"},
  });
}

// Newton on x^2 - 2 (one variable) and on a 2 x 2 system (through the dense
// solver); "Debug" writes the last residual and the iteration count.
TEST(ItemsModele, NewtonRaphsonLocal)
{
  creeModeleF();
  struct Cas {
    const char* cles;
    double e, depart;
    double x, iterations; // expected
    double tolerance;
  };
  const double racine2 = std::sqrt(2.0);
  const Cas cas[] = {
    {"{ IterMax= 25 }", 1e-12, 1, racine2, 5, 1e-14},
    // The limit is tested after the iteration: one at least.
    {"{ IterMax= 0 }", 1e-12, 1, 1.5, 1, 0},
    // A zero slope at the first iteration: an increment of 0.
    {"{ IterMax= 3 }", 1e-12, 0, 0, 3, 0},
    // A first residual equal to e: no iteration.
    {"{ IterMax= 25 }", 1, 1, 1, 0, 0},
    // Relative: a residual below e d0 stops even above e.
    {"{ IterMax= 25 } { ConvergenceRelative= 1 }", 0.5, 4, 2.25, 1, 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.cles);
    Entree e{{S(c.e), S(0), S(0)}, {S(c.depart), S(-1), S(-1)}};
    Vues entrees(e.entrees), sorties(e.sorties);
    int runs = 0;
    ModeleFonctionEssai::fonction = [&] {
      const double x = e.sorties[0].v[0];
      e.entrees[1].v[0] = x * x - 2;
      e.entrees[2].v[0] = 2 * x;
      ++runs;
    };
    std::unique_ptr<ItemSolveur> it =
      item(std::string("{ Type= ISNewtonRaphsonLocal } { Modele= F } { Debug= 1 } ") + c.cles);
    it->setItemsParametre(&entrees.liste);
    it->setItemsSolution(&sorties.liste);
    it->prepare();
    it->calcule();
    EXPECT_NEAR(e.sorties[0].v[0], c.x, c.tolerance);
    EXPECT_EQ(e.sorties[2].v[0], c.iterations);
    EXPECT_EQ(runs, c.iterations + 1);
    EXPECT_DOUBLE_EQ(e.sorties[1].v[0], std::fabs(e.sorties[0].v[0] * e.sorties[0].v[0] - 2));
  }

  // Two variables in two views: r = (x^2 + y^2 - 5, x - y + 1), root (1, 2).
  Entree e{{S(1e-12), V({0, 0}), V({0, 0, 0, 0})}, {S(1.3), S(1.7)}};
  Vues entrees(e.entrees), sorties(e.sorties);
  ModeleFonctionEssai::fonction = [&] {
    const double x = e.sorties[0].v[0], y = e.sorties[1].v[0];
    e.entrees[1].v = {x * x + y * y - 5, x - y + 1};
    e.entrees[2].v = {2 * x, 2 * y, 1, -1};
  };
  std::unique_ptr<ItemSolveur> it = item("{ Type= ISNewtonRaphsonLocal } { Modele= F }");
  it->setItemsParametre(&entrees.liste);
  it->setItemsSolution(&sorties.liste);
  it->prepare();
  it->calcule();
  ModeleFonctionEssai::fonction = [] {};
  EXPECT_NEAR(e.sorties[0].v[0], 1.0, 1e-12);
  EXPECT_NEAR(e.sorties[1].v[0], 2.0, 1e-12);

  const char* n = "{ Type= ISNewtonRaphsonLocal } { Modele= F }";
  verifieRefus({
    {n, {S(1e-9), V({0, 0}), V({0, 0, 0, 0})}, {S(0)},
     "Dans ISNewtonRaphsonLocal : le nombre de variables 1 n'est pas égal au nombre d'équations 2"},
    {n, {S(1e-9), S(0), V({0, 0})}, {S(0)},
     "Dans ISNewtonRaphsonLocal : la taille du gradient 2 n'est pas égale au nombre d'équations 1 au carré"},
  });
}

namespace {

// Newton on x^2 - 2 whose residual is `nonFini` from run `premierNonFini`
// of the model on; the sweep ended as the assembly ends it.
void newtonNonFini(int premierNonFini, double nonFini)
{
  Entree e{{S(1e-12), S(0), S(0)}, {S(1)}};
  Vues entrees(e.entrees), sorties(e.sorties);
  int runs = 0;
  ModeleFonctionEssai::fonction = [&] {
    const double x = e.sorties[0].v[0];
    e.entrees[1].v[0] = runs++ >= premierNonFini ? nonFini : x * x - 2;
    e.entrees[2].v[0] = 2 * x;
  };
  std::unique_ptr<ItemSolveur> it = item("{ Type= ISNewtonRaphsonLocal } { Modele= F } { IterMax= 5 }");
  it->setItemsParametre(&entrees.liste);
  it->setItemsSolution(&sorties.liste);
  it->prepare();
  it->calcule();
  it->termine();
}

} // namespace

// A residual that is not a finite number (NaN or infinite), from the start
// or after an iteration, fails the sweep: termine ends the run with the
// item's message, the point counted once, instead of counting it as
// unconverged or passing it over.
TEST(ItemsModele, NewtonRaphsonLocalResiduNonFini)
{
  creeModeleF();
  for (const double nonFini : {std::nan(""), HUGE_VAL})
    for (int premierNonFini : {0, 1}) {
      SCOPED_TRACE("residu " + std::to_string(nonFini) + " a l'execution " + std::to_string(premierNonFini));
      EXPECT_EXIT(
        {
          dup2(2, 1);
          newtonNonFini(premierNonFini, nonFini);
          std::exit(0);
        },
        testing::ExitedWithCode(1),
        "Erreur : ISNewtonRaphsonLocal \\(modele .*\\) : le residu de 1 points n'est pas un nombre fini");
    }
}

namespace {

// The parameter views of a guarded solve of m systems: A, the right-hand
// sides, an unused view, m, the skip flag, then per system its bounds-test
// skip flag, two unused views, its bounds and an unused view.
std::vector<Vue> systemes(std::vector<double> a, std::vector<double> b, int m, double saute,
                          const std::vector<std::array<double, 3>>& bornes)
{
  std::vector<Vue> v = {T(std::move(a)), V(std::move(b)), S(0), S(m), S(saute)};
  for (const auto& [sauteTest, min, max] : bornes) {
    for (double x : {sauteTest, 0.0, 0.0, min, max, 0.0}) v.push_back(S(x));
  }
  return v;
}

std::vector<double> identite(int n, double f)
{
  std::vector<double> a(static_cast<std::size_t>(n * n), 0.0);
  for (int i = 0; i < n; ++i) a[static_cast<std::size_t>(i * n + i)] = f;
  return a;
}

} // namespace

TEST(ItemResoutSL, SimpleEtGarde)
{
  const char* simple = "{ Type= ISResoutSL } { NbChampParametre= 2 }";
  const char* garde1 = "{ Type= ISResoutSL } { NbChampParametre= 11 }";
  const char* garde2 = "{ Type= ISResoutSL } { NbChampParametre= 17 }";
  std::vector<double> neg = identite(4, 1);
  neg[5] = -1;
  const std::vector<Vue> sorties2 = {V({9, 9, 9, 9, 9, 9}), S(-1), S(-1), S(-1), S(-1), S(-1), S(-1), S(-1)};
  verifieTable({
    // Plain: only output 0 is written; the identity gives the right-hand side.
    {simple, {T(identite(3, 1)), V({1, 2, 3})}, {V({0, 0, 0}), S(7)}, {1, 2, 3, 7}},
    {simple, {T({0, 1, 1, 0}), V({1, 2})}, {V({0, 0})}, {2, 1}},
    // Guarded, b = 4: 2 I has q = 16 / 4^4 > 1e-6; component 0 is tested.
    {garde1, systemes(identite(4, 2), {2, 4, 6, 8}, 1, 0, {{0, 0, 1}}), {V({0, 0, 0, 0}), S(-1), S(-1), S(-1)},
     {1, 2, 3, 4, 1, 1, 1}},
    // A bound reached exactly is accepted; past it the flags drop and the
    // accepted value stays.
    {garde1, systemes(identite(4, 2), {2, 4, 6, 8}, 1, 0, {{0, 1, 5}}), {V({0, 0, 0, 0}), S(-1), S(-1), S(-1)},
     {1, 2, 3, 4, 1, 1, 1}},
    {garde1, systemes(identite(4, 2), {2, 4, 6, 8}, 1, 0, {{0, 1.5, 5}}), {V({0, 0, 0, 0}), S(-1), S(-7), S(-1)},
     {1, 2, 3, 4, 0, -7, 0}},
    // A skipped bounds test leaves the system's outputs.
    {garde1, systemes(identite(4, 2), {2, 4, 6, 8}, 1, 0, {{1, 1.5, 5}}), {V({0, 0, 0, 0}), S(-1), S(-7), S(-8)},
     {1, 2, 3, 4, 1, -7, -8}},
    // A negative determinant, a zero matrix: not solved, flag 0.
    {garde1, systemes(neg, {2, 4, 6, 8}, 1, 0, {{0, 0, 1}}), {V({9, 9, 9, 9}), S(-1), S(-1), S(-1)},
     {9, 9, 9, 9, 0, -1, -1}},
    {garde1, systemes(identite(4, 0), {2, 4, 6, 8}, 1, 0, {{0, 0, 1}}), {V({9, 9, 9, 9}), S(-1), S(-1), S(-1)},
     {9, 9, 9, 9, 0, -1, -1}},
    // The skip flag leaves every output.
    {garde1, systemes(identite(4, 2), {2, 4, 6, 8}, 1, 3, {{0, 0, 1}}), {V({9, 9, 9, 9}), S(-1), S(-1), S(-1)},
     {9, 9, 9, 9, -1, -1, -1}},
    // m = 2, b = 4: components 0 and 4 are tested (system 1 fails).
    {garde2, systemes(identite(4, 2), {2, 4, 6, 8, 10, 12, 14, 16}, 2, 0, {{0, 0, 1}, {0, 0, 1}}),
     {V(std::vector<double>(8, 0)), S(-1), S(-1), S(-1), S(-1), S(-1)}, {1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 1, -1, 0}},
    // m = 2, b = 2 (the bounds of system 1 read component 2, its first):
    // 4 I has q = 16 / 32^2 > 1e-6.
    {garde2, systemes(identite(2, 4), {4, 8, 12, 16}, 2, 0, {{0, 1, 1}, {0, 3, 3}}),
     {V({0, 0, 0, 0}), S(-1), S(-1), S(-1), S(-1), S(-1)}, {1, 2, 3, 4, 1, 1, 1, 3, 1}},
    // m = 3, b = 2, a solution of 6: system 2's first component is 4.
    {"{ Type= ISResoutSL } { NbChampParametre= 23 }",
     systemes(identite(2, 4), {4, 8, 12, 16, 16, 0}, 3, 0, {{1, 0, 0}, {1, 0, 0}, {0, 4, 4}}), sorties2,
     {1, 2, 3, 4, 4, 0, 1, -1, -1, -1, -1, 4, 1}},
  });
  verifieRefus({
    // Every system's six views are read.
    {garde1, systemes(identite(2, 4), {4, 8, 12, 16}, 2, 0, {{0, 1, 1}}), {V({0, 0, 0, 0}), S(-1), S(-1), S(-1)},
     "Erreur : l'item ISResoutSL attend 17 champs parametres pour 2 systemes, il en a 11"},
    {garde1, systemes(identite(2, 4), {4, 8}, 3, 0, {{0, 1, 1}}), {V({0, 0}), S(-1), S(-1), S(-1)},
     "Erreur : l'item ISResoutSL : 3 systemes pour une solution de 2 composantes"},
    {simple, {T(identite(2, 1)), V({1, 2})}, {V({0, 0, 0})},
     "Erreur : l'item ISResoutSL : le champ parametre 0 a 4 composantes, il en faut 9"},
  });
  // A zero matrix says so at each entry it meets.
  std::unique_ptr<ItemSolveur> it = item(garde1);
  testing::internal::CaptureStdout();
  calcule(*it, systemes(identite(4, 0), {1, 1, 1, 1}, 1, 0, {{0, 0, 1}}), {V({9, 9, 9, 9}), S(-1), S(-1), S(-1)});
  calcule(*it, systemes(identite(4, 0), {1, 1, 1, 1}, 1, 0, {{0, 0, 1}}), {V({9, 9, 9, 9}), S(-1), S(-1), S(-1)});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Norm of Matrix is Zero\nNorm of Matrix is Zero\n");
  // A default item solves a plain system: its solver is there.
  std::unique_ptr<ItemSolveur> defaut(ItemSolveur::creeItemSolveurParNom("ISResoutSL"));
  EXPECT_EQ(valeurs(calcule(*defaut, {T({2, 0, 0, 4}), V({2, 2})}, {V({0, 0})})), (std::vector<double>{1, 0.5}));
}

TEST(ItemsMaxima, MaximumTroncatureComposantes)
{
  verifieTable({
    // Strict: an equal value copies no companion.
    {"{ Type= ISMaxDunChamp } { NbChampParametre= 2 }", {S(3), V({7, 8})}, {S(3), V({0, 0})}, {3, 0, 0}},
    {"{ Type= ISMaxDunChamp } { NbChampParametre= 2 }", {S(4), V({7, 8})}, {S(3), V({0, 0})}, {4, 7, 8}},
    // Per component; N = 1 copies no companion.
    {"{ Type= ISMaxDunChamp } { NbChampParametre= 1 }", {V({1, 5}), S(7)}, {V({2, 2}), S(0)}, {2, 5, 0}},
    {"{ Type= ISTronque }", {S(2)}, {V({-3, 1, 5})}, {-2, 1, 2}},
    {"{ Type= ISPourVtk }", {V({1e-40, -1e-20, 1e-30, -1e-30}), S(1e-30)}, {V({9, 9, 9, 9})}, {0, -1e-20, 1e-30, -1e-30}},
    {"{ Type= ISAffecteComposante } { NbChampParametre= 2 } { Composante= 2 0 }", {S(7), V({9, 1})}, {V({0, 0, 0})},
     {9, 0, 7}},
    {"{ Type= ISAffecteComposante }", {S(7)}, {V({0, 0, 0})}, {0, 0, 0}},
    {"{ Type= ISMoi }", {}, {S(9)}, {0}},
  });
  // Without its key the maximum item says so and changes nothing.
  testing::internal::CaptureStdout();
  std::unique_ptr<ItemSolveur> sansCle = item("{ Type= ISMaxDunChamp }");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Probleme : pas de clef NbChampParametre dans ItemMaxDunChamp \n");
  EXPECT_EQ(valeurs(calcule(*sansCle, {S(4)}, {S(3)})), std::vector<double>{3});
  verifieRefus({
    {"{ Type= ISAffecteComposante } { NbChampParametre= 1 } { Composante= 3 }", {S(7)}, {V({0, 0, 0})},
     "Problème dans ISAffecteComposant : la taille max du champ variable est dépassée"},
    {"{ Type= ISAffecteComposante } { NbChampParametre= 1 } { Composante= 0 }", {S(7), S(8)}, {V({0, 0, 0})},
     "Erreur : l'item ISAffecteComposante a 1 indices de Composante pour 2 champs parametres"},
    {"{ Type= ISMaxDunChamp } { NbChampParametre= 2 }", {S(4), V({7, 8})}, {S(3), S(0)},
     "Erreur : l'item ISMaxDunChamp : le champ solution 1 a 1 composantes, il en faut 2"},
  });
}

TEST(ItemsNormales, RassembleEtNormalise)
{
  const char* nm = "{ Type= ISNormalesMultiples }";
  const std::vector<double> zeros9(9, 0.0);
  verifieTable({
    // Three candidates within pi / 4: two directions.
    {nm, {V({1, 0, 0, 0.99, 0.1, 0, 0, 1, 0}), S(0), S(3), S(4)}, {V(zeros9), V({0, 0, 0}), S(0)},
     {1.99, 0.1, 0, 0, 1, 0, 0, 0, 0, 1 + std::hypot(0.99, 0.1), 1, 0, 2}},
    // A parallel candidate is gathered (its cosine rounds to 1 or just past).
    {nm, {V({0.1, 0.2, 0.3, 0.1, 0.2, 0.3}), S(0), S(2), S(8)}, {V(zeros9), V({0, 0, 0}), S(0)},
     {0.2, 0.4, 0.6, 0, 0, 0, 0, 0, 0, 2 * std::sqrt(0.14), 0, 0, 1}},
    // p = 0 does nothing.
    {nm, {V({1, 0, 0}), S(0), S(1), S(0)}, {V(zeros9), V({0, 0, 0}), S(0)},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    // Room for n = 2 directions in 2D: the third distinct one is dropped.
    {nm, {V({1, 0, 0, 1, -1, 0}), S(0), S(3), S(8)}, {V({0, 0, 0, 0}), V({0, 0}), S(0)}, {1, 0, 0, 1, 1, 1, 2}},
    {"{ Type= ISNormaliseNormalesMultiples }", {V({3, 4, 0, 0, 0, 0, 0, 0, 2})}, {V(zeros9)},
     {0.6, 0.8, 0, 0, 0, 0, 0, 0, 1}},
    {"{ Type= ISNormaliseNormalesMultiples }", {V({3, 0, 4})}, {V({9, 9, 9})}, {0.6, 0, 0.8}},
  });
  verifieRefus({
    {nm, {V({1, 0, 0}), S(0), S(1), S(4)}, {V({0, 0, 0}), V({0, 0, 0}), S(0)},
     "Erreur : l'item ISNormalesMultiples : le champ solution 0 a 3 composantes, il en faut 9"},
    {nm, {V({1, 0, 0}), S(0), S(2), S(4)}, {V(zeros9), V({0, 0, 0}), S(0)},
     "Erreur : l'item ISNormalesMultiples : le champ parametre 0 a 3 composantes, il en faut 6"},
  });
}
