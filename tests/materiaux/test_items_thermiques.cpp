// The thermal property items on hand-made views from property files of
// their own (interpolation, end values, optional outputs, phases around the
// solidus, the 273.15 shift of the homogenised item only, the refused
// files), and the temperature-interval actions of a TTT diagram resolved
// against a stub diagram (bounds, names, indices, the two printed lines,
// every error listed before the stop).
#include "commun/EnregistrementEssai.h"
#include "commun/ItemsEssai.h"
#include "materiaux/ActionIntervalleTTT.h"
#include "materiaux/ItemsThermiques.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace essai;

namespace {

// A property file in a folder that outlives the items read from it, and the
// item block that includes it.
struct Proprietes {
  DossierTemporaire dossier;
  std::string fichier;
  explicit Proprietes(const std::string& texte) : fichier((dossier.chemin / "proprietes.kwd").string())
  {
    std::ofstream(fichier) << texte;
  }
  std::string bloc(const char* typeItem) const
  {
    return std::string("{ Type= ") + typeItem + " } { Fichier: " + fichier + " }";
  }
};

std::vector<Vue> scalaires(const std::vector<double>& v)
{
  std::vector<Vue> r;
  for (double x : v) r.push_back(S(x));
  return r;
}
std::vector<Vue> sorties(int n) { return scalaires(std::vector<double>(static_cast<std::size_t>(n), 77.0)); }

// Linear between (0, a) and (1000, b).
std::string courbe(double a, double b) { return "CourbeTabulee 2  0 " + std::to_string(a) + "  1000 " + std::to_string(b); }
double lineaire(double a, double b, double x)
{
  const double t = std::min(std::max(x / 1000.0, 0.0), 1.0);
  return a + (b - a) * t;
}

}  // namespace

TEST(ItemsThermiques, PlacesDansLeCatalogue)
{
  verifiePlaces(listingEnregistrement, {"ISIntersectionMetrique", "ISHomogThermique", "ISAdditiveSplitStress",
                                        "ISFiltreGeometrique", "ISConstanteThermique"});
  // ISConstanteThermique closes the item catalogue.
  const std::size_t p = listingEnregistrement.rfind("ItemSolveur : ");
  EXPECT_EQ(listingEnregistrement.compare(p, 35, "ItemSolveur : ISConstanteThermique\n"), 0);
}

TEST(ItemsThermiques, ConstanteThermique)
{
  const Proprietes seule("{ ConductiviteThermique= { Data= " + courbe(10, 30) + " } }\n");
  const Proprietes toutes("{ ConductiviteThermique= { Data= " + courbe(10, 30) + " } }\n"
                          "{ MasseSpecifique= { Data= CourbeTabulee 1  500 7800 } }\n"
                          "{ ChaleurMassique= { Data= " + courbe(400, 800) + " } }\n"
                          "{ ViscositeDynamique= { Data= " + courbe(1, 2) + " } }\n"
                          "{ Emissivite= { Data= " + courbe(0.2, 0.6) + " } }\n");
  const std::string a = seule.bloc("ISConstanteThermique"), b = toutes.bloc("ISConstanteThermique");
  verifieTable({
      // Only a conductivity: 0 on the other outputs.
      {a, scalaires({400}), sorties(3), {lineaire(10, 30, 400), 0, 0}},
      {a, scalaires({400}), sorties(5), {lineaire(10, 30, 400), 0, 0, 0, 0}},
      // Abscissae as written, the end values outside, a one-point curve.
      {b, scalaires({-50}), sorties(3), {10, 7800, 400}},
      {b, scalaires({2500}), sorties(3), {30, 7800, 800}},
      {b, scalaires({250}), sorties(4), {15, 7800, 500, 1.25}},
      {b, scalaires({250}), sorties(5), {15, 7800, 500, 1.25, 0.3}},
  }, 1e-12);
}

namespace {

const char* const fichierHomog =
    "{ Nom= Austenite }\n"
    "{ TTT= { NbPhasesSecondaires= 2 } { NomPhasesSecondaires= Ferrite Perlite } }\n"
    "{ ConductiviteThermique= { Austenite= CourbeTabulee 2  0 20  1000 40 } { Ferrite= CourbeTabulee 2  0 50  1000 30 }\n"
    "                         { Perlite= CourbeTabulee 1  0 45 } }\n"
    "{ ChaleurMassique= { Austenite= CourbeTabulee 1  0 600 } { Ferrite= CourbeTabulee 1  0 500 }\n"
    "                   { Perlite= CourbeTabulee 1  0 550 } }\n"
    "{ MasseSpecifique= { Austenite= CourbeTabulee 1  0 8000 } { Ferrite= CourbeTabulee 1  0 7800 }\n"
    "                   { Perlite= CourbeTabulee 1  0 7700 } }\n"
    "{ FractionSolide= { Austenite= CourbeTabulee 2  700 1  1400 0 } }\n"
    "{ ChaleurLatente= { Ferrite= CourbeTabulee 2  0 1e5  1000 2e5 } { Perlite= CourbeTabulee 1  0 3e4 } }\n";

}  // namespace

// T_s = 700 as written; the curves are read at T against abscissae shifted
// by 273.15. Inputs T, c_1, c_2, d_1, d_2; outputs rho, Cp, k, L.
TEST(ItemsThermiques, HomogThermique)
{
  const Proprietes p(fichierHomog);
  const std::string b = p.bloc("ISHomogThermique");
  const double T = 600;  // below T_s, curves read at 600 - 273.15
  const auto k0 = [](double t) { return lineaire(20, 40, t - 273.15); };
  const auto k1 = [](double t) { return lineaire(50, 30, t - 273.15); };
  const auto L1 = [](double t) { return lineaire(1e5, 2e5, t - 273.15); };
  verifieTable({
      {b, scalaires({T, 0.25, 0.75, 0.5, 0.1}), sorties(4),
       {0.25 * 7800 + 0.75 * 7700, 0.25 * 500 + 0.75 * 550, 0.25 * k1(T) + 0.75 * 45, 0.5 * L1(T) + 0.1 * 3e4}},
      // Zero weights: the primary phase's properties, L still the d sum.
      {b, scalaires({T, 0, 0, 0.5, 0}), sorties(4), {8000, 600, k0(T), 0.5 * L1(T)}},
      // At T_s itself still the mixture; above it the primary phase, L = 0.
      {b, scalaires({700, 1, 0, 1, 0}), sorties(4), {7800, 500, k1(700), L1(700)}},
      {b, scalaires({700.5, 0.25, 0.75, 0.5, 0.1}), sorties(4), {8000, 600, k0(700.5), 0}},
  }, 1e-9);
  // Without "TTT": the primary phase below T_s too, L = 0.
  const Proprietes seule("{ ConductiviteThermique= { Primaire= CourbeTabulee 1  0 20 } }\n"
                         "{ ChaleurMassique= { Primaire= CourbeTabulee 1  0 600 } }\n"
                         "{ MasseSpecifique= { Primaire= CourbeTabulee 1  0 8000 } }\n"
                         "{ FractionSolide= { Primaire= CourbeTabulee 1  700 1 } }\n");
  verifieTable({{seule.bloc("ISHomogThermique"), scalaires({300}), sorties(4), {8000, 600, 20, 0}}}, 1e-12);
  std::unique_ptr<ItemSolveur> it = item(b);
  auto* h = dynamic_cast<nuv::ISHomogThermique*>(it.get());
  ASSERT_TRUE(h);
  EXPECT_EQ(h->donneNomPrimaire(), "Austenite");
  EXPECT_EQ(h->donneNomsSecondaires(), (std::vector<std::string>{"Ferrite", "Perlite"}));
  std::ostringstream ecrit;
  h->ecrire(ecrit);
  EXPECT_EQ(ecrit.str(), "ISHomogThermique\n");
  EXPECT_EQ(nuv::ISHomogThermique::creeParNom("ISConstanteThermique"), nullptr);
  std::unique_ptr<ItemSolveur> c(nuv::ISConstanteThermique::creeParNom("ISConstanteThermique"));
  EXPECT_TRUE(c);
}

TEST(ItemsThermiques, FichiersRefuses)
{
  const std::string base = fichierHomog;
  const auto sans = [&](const std::string& morceau) {
    std::string t = base;
    t.erase(t.find(morceau), morceau.size());
    return t;
  };
  const auto remplace = [&](const std::string& a, const std::string& b) {
    std::string t = base;
    t.replace(t.find(a), a.size(), b);
    return t;
  };
  const Proprietes negatif(remplace("NbPhasesSecondaires= 2", "NbPhasesSecondaires= -1"));
  const Proprietes troisNoms(remplace("NbPhasesSecondaires= 2", "NbPhasesSecondaires= 3"));
  const Proprietes sansFraction(sans("{ FractionSolide= { Austenite= CourbeTabulee 2  700 1  1400 0 } }\n"));
  const Proprietes sansLatente(sans(" { Perlite= CourbeTabulee 1  0 3e4 }"));
  const Proprietes sansConductivite(sans("{ Austenite= CourbeTabulee 2  0 20  1000 40 } "));
  const Proprietes vide("{ ConductiviteThermique= { Data= CourbeTabulee 0 } }\n");
  // A file this process cannot read: its keys would all look absent.
  const DossierTemporaire dossier;
  const std::string absent = std::string("{ Fichier: ") + (dossier.chemin / "absent.kwd").string() + " }";
  const std::vector<Vue> e = scalaires({300, 0, 0, 0, 0});
  verifieRefus({
      {"{ Type= ISConstanteThermique }", scalaires({300}), sorties(3), "Erreur : ISConstanteThermique : la cle Fichier"},
      {"{ Type= ISHomogThermique }", e, sorties(4), "Erreur : ISHomogThermique : la cle Fichier"},
      {negatif.bloc("ISHomogThermique"), e, sorties(4), "NbPhasesSecondaires .* n'est pas un nombre positif"},
      {troisNoms.bloc("ISHomogThermique"), e, sorties(4), "NbPhasesSecondaires vaut 3 mais .* n'a que 2 noms"},
      {sansFraction.bloc("ISHomogThermique"), e, sorties(4), "pas de courbe FractionSolide.Austenite"},
      {sansLatente.bloc("ISHomogThermique"), e, sorties(4), "pas de courbe ChaleurLatente.Perlite"},
      {sansConductivite.bloc("ISHomogThermique"), e, sorties(4), "pas de courbe ConductiviteThermique.Austenite"},
      {vide.bloc("ISConstanteThermique"), scalaires({300}), sorties(3), "Erreur"},
      {"{ Type= ISConstanteThermique } " + absent, scalaires({300}), sorties(3),
       "Erreur : ISConstanteThermique : le fichier des proprietes .*absent.kwd ne peut etre lu sur ce processus"},
      {"{ Type= ISHomogThermique } " + absent, e, sorties(4),
       "Erreur : ISHomogThermique : le fichier des proprietes .*absent.kwd ne peut etre lu sur ce processus"},
  });
}

// --- Interval actions -------------------------------------------------------------

namespace {

struct DiagrammeEssai : ReferencesTTT {
  std::map<std::string, double> temperatures{{"Ms", 300.0}, {"Bs", 550.0}};
  std::vector<std::string> reactions{"Bainite", "Martensite", "Perlite"};
  double donneTemperature(const std::string& nom) const override
  {
    auto it = temperatures.find(nom);
    return it == temperatures.end() ? 0.0 : it->second;
  }
  int donneIndiceReaction(const std::string& nom) const override
  {
    for (std::size_t k = 0; k < reactions.size(); ++k)
      if (reactions[k] == nom) return static_cast<int>(k);
    return -1;
  }
};

ActionIntervalleTTT action(const std::string& texte)
{
  ActionIntervalleTTT a;
  std::istringstream flux(texte);
  a.lire(flux);
  a.initialise(DiagrammeEssai{});
  return a;
}

}  // namespace

TEST(ActionIntervalleTTT, BornesEtReactions)
{
  struct Cas {
    const char* texte;
    double inferieure, superieure;
    std::vector<int> indices;
    const char* lignes;
  };
  const Cas cas[] = {
      {"ActionTTT -Inf Inf 0", -1e32, 1e32, {}, "ActionTTT -Inf Inf 0\n                  = [ -1e+32 ; 1e+32 ] \n"},
      {"ActionTTT Ms Bs 2 Martensite Bainite", 300, 550, {1, 0},
       "ActionTTT Ms Bs 2 Martensite Bainite\n                  = [ 300 ; 550 ]  call diagram 2 then  call diagram 1\n"},
      // The same temperature at both ends: one temperature only.
      {"ActionTTT Ms Ms 1 Perlite", 300, 300, {2}, nullptr},
      // A name that is no characteristic temperature is 0.0.
      {"ActionTTT Inconnue Bs 1 Bainite", 0, 550, {0}, nullptr},
      // A reaction listed twice keeps both entries.
      {"ActionTTT -Inf Ms 2 Bainite Bainite", -1e32, 300, {0, 0}, nullptr},
  };
  for (const Cas& c : cas) {
    const ActionIntervalleTTT a = action(c.texte);
    EXPECT_EQ(a.borneInferieure(), c.inferieure) << c.texte;
    EXPECT_EQ(a.borneSuperieure(), c.superieure) << c.texte;
    EXPECT_EQ(a.donneIndices(), c.indices) << c.texte;
    int nombre = -5;
    std::vector<int> indices(std::max<std::size_t>(1, c.indices.size()), 99);
    a.indicesReactions(nombre, indices.data());
    EXPECT_EQ(nombre, static_cast<int>(c.indices.size())) << c.texte;
    if (c.indices.empty())
      EXPECT_EQ(indices[0], -1) << c.texte;
    else
      EXPECT_EQ(indices, c.indices) << c.texte;
    if (c.lignes) {
      std::ostringstream ecrit;
      a.ecrire(ecrit);
      EXPECT_EQ(ecrit.str(), c.lignes);
    }
  }
}

// A second reading that fails keeps nothing of the first one.
TEST(ActionIntervalleTTT, UneLectureRateeEffaceLaPrecedente)
{
  for (const char* rate : {"ActionTTT Ms", "Autre Ms Bs 1 Bainite", ""}) {
    ActionIntervalleTTT a;
    std::istringstream premier("ActionTTT Ms Bs 2 Martensite Bainite");
    a.lire(premier);
    ASSERT_EQ(a.donneNoms().size(), 2u);
    std::istringstream second(rate);
    a.lire(second);
    EXPECT_EQ(a.donneNombre(), 0) << rate;
    EXPECT_TRUE(a.donneNoms().empty()) << rate;
    EXPECT_TRUE(a.donneIndices().empty()) << rate;
  }
}

// Every error of an action is listed on the error stream, then the count,
// and the run stops with status 1.
TEST(ActionIntervalleTTT, ErreursListeesPuisArret)
{
  struct Cas {
    const char* texte;
    const char* message;
  };
  const Cas cas[] = {
      {"ActionTTT Ms Bs 2 Ferrite Cementite",
       "nom du diagramme 1 = Ferrite non defini dans le diagramme TTT\nErreur ActionTTT: nom du diagramme 2 = "
       "Cementite non defini dans le diagramme TTT\nerreur trouvees: 2  ===>> Arret de l'execution"},
      // The bound messages have no line end.
      {"ActionTTT Inf -Inf 1 Bainite",
       "borne inferieure = \\+InfiniErreur ActionTTT: borne superieure = -Infinierreur trouvees: 2"},
      {"ActionTTT Bs Ms 1 Bainite",
       "borne inferieure > borne superieure trouve dans la definition de l'intervalle\nerreur trouvees: 1"},
      {"ActionTTT Inf Bs 1 Inconnue", "Infini.*Inconnue non defini.*erreur trouvees: 2"},
      {"Action Ms Bs 1 Bainite", "commence par \"Action\" et non par ActionTTT\nerreur trouvees: 1"},
      {"ActionTTT Ms Bs -2", "nombre de reactions negatif \\(-2\\)\nerreur trouvees: 1"},
      {"ActionTTT Ms Bs 3 Bainite", "1 noms de reactions lus, 3 annonces\nerreur trouvees: 1"},
  };
  for (const Cas& c : cas)
    EXPECT_EXIT(action(c.texte), testing::ExitedWithCode(1), c.message) << c.texte;
}
