// The TTT phase-transformation item from diagram files of its own: its place
// in the item catalogue, heating above A3 (austenite from pearlite then
// ferrite, small increments dropped), cooling with each reaction kind
// (incubation ending inside the step, a second reaction shifted by the
// first's start time, martensite in its closed form), rates equal to the
// changes over the step, and the layouts and diagrams it refuses.
#include "commun/EnregistrementEssai.h"
#include "commun/ItemsEssai.h"
#include "materiaux/DiagrammeTTT0.h"
#include "materiaux/ItemSolveurTTT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace essai;

namespace {

using Cles = std::map<std::string, std::string>;

std::string constante(double v)
{
  std::ostringstream s;
  s << "CourbeTabulee 2 0 " << v << " 1000 " << v;
  return s.str();
}

std::string bloc(const Cles& cles)
{
  std::string t;
  for (const auto& [cle, valeur] : cles) t += "{ " + cle + "= " + valeur + " } ";
  return t;
}

Cles avrami(const std::string& type, const std::string& nom, const std::string& produit, double tdeb)
{
  return {{"type", type},       {"nom", nom},           {"phase_mere", "Austenite"},
          {"phase_produit", produit}, {"Tdeb", constante(tdeb)}, {"T10", constante(5)},
          {"T90", constante(20)}, {"Ymax", constante(0.8)}};
}

// Incubation factor 1 above 700: as a TTT0elem reaction below Bs.
Cles bainite()
{
  Cles b = avrami("TTT0Bain", "B", "Bainite", 2);
  b["facteur_incubation"] = "1";
  b["Tincub_critique"] = "700";
  return b;
}

// Phases: 0 Austenite, 1 Ferrite, 2 Perlite, 3 Bainite, 4 Martensite.
// Pearlite (start time 1) then bainite (start time 2) between Bs and A3,
// bainite alone between Ms and Bs, martensite below Ms (300, Am 0.011).
// Austenitisation parameter 10: K = 13.8155 / 1000.
Cles diagramme()
{
  return {
      {"type", "DiagrammeTTT"},
      {"alliage", "Essai"},
      {"cinetique", "Essai"},
      {"espece_principale", "Fe 0.98"},
      {"composition", "1 C 0.45"},
      {"temperatures_caracteristiques", "4 A3 820 A1 720 Bs 550 Ms 300"},
      {"phases", "5 Austenite mere Ferrite produit Perlite produit Bainite produit Martensite produit"},
      {"nbreactions", "3"},
      {"reaction1", bloc(avrami("TTT0elem", "P", "Perlite", 1))},
      {"reaction2", bloc(bainite())},
      {"reaction3", bloc({{"type", "TransfoMartensitique"},
                          {"nom", "M"},
                          {"phase_mere", "Austenite"},
                          {"phase_produit", "Martensite"},
                          {"Ms", "300"},
                          {"Am", "0.011"}})},
      {"schema_germination", "3"},
      {"actionG1", "ActionTTT Bs A3 1 P"},
      {"actionG2", "ActionTTT Ms Bs 1 B"},
      {"actionG3", "ActionTTT -Inf Ms 1 M"},
      {"schema_croissance", "3"},
      {"actionC1", "ActionTTT Bs A3 2 P B"},
      {"actionC2", "ActionTTT Ms Bs 1 B"},
      {"actionC3", "ActionTTT -Inf Ms 1 M"},
      {"parametre_Austenitisation", "10"},
  };
}

Cles avec(Cles c, const std::string& cle, const std::string& valeur)
{
  c[cle] = valeur;
  return c;
}

// The diagram file in a folder of its own, and the item's block on it.
struct Fichier {
  DossierTemporaire dossier;
  std::string nom;
  explicit Fichier(const Cles& cles) : nom((dossier.chemin / "ttt.kwd").string())
  {
    std::ofstream(nom) << "{ diagrammeTTT0= " << bloc(cles) << "}\n";
  }
  std::string cles() const { return "{ Type= ItemSolveurTTT } { Fichier: " + nom + " }"; }
};

constexpr double K = 13.815510557964274 / 1000;

// The Avrami law through 10 % and 90 % of ymax at t10 and t90 after the
// start: the fraction formed after t.
double loiAvrami(double tdeb, double t, double ymax = 0.8, double t10 = 5, double t90 = 20)
{
  const double n = std::log(std::log(0.1) / std::log(0.9)) / std::log((t90 - tdeb) / (t10 - tdeb));
  const double k = -std::log(0.9) * std::pow(t10 - tdeb, -n);
  return ymax * (1 - std::exp(-k * std::pow(t, n)));
}

// Entries: T, previous T, unused, dt, offset.
std::vector<Vue> entrees(double T, double To, double dt, double decalage = 0)
{
  return {S(T), S(To), S(0), S(dt), S(decalage)};
}

// Fractions A, F, P, B, M, five rates, the incubation sum.
std::vector<Vue> sorties(std::vector<double> f, double somme)
{
  std::vector<Vue> s;
  for (double x : f) s.push_back(S(x));
  for (int i = 0; i < 5; ++i) s.push_back(S(-99));
  s.push_back(S(somme));
  return s;
}

std::vector<double> attendu(const std::vector<double>& avant, std::vector<double> apres, double dt, double somme)
{
  std::vector<double> r = apres;
  for (std::size_t i = 0; i < 5; ++i) r.push_back((apres[i] - avant[i]) / dt);
  r.push_back(somme);
  return r;
}

} // namespace

TEST(ItemSolveurTTT, PlaceEtConstruction)
{
  verifiePlaces(listingEnregistrement, {"ISIntersectionMetrique", "ItemSolveurTTT", "ISHomogThermique"});
  Fichier f(diagramme());
  std::unique_ptr<ItemSolveur> it = item(f.cles());
  auto* ttt = dynamic_cast<nuv::ItemSolveurTTT*>(it.get());
  ASSERT_TRUE(ttt);
  EXPECT_EQ(ttt->donneA3(), 820);
  EXPECT_EQ(ttt->donneA1(), 720);
  EXPECT_NEAR(ttt->donneConstanteAustenitisation(), K, 1e-18);
  ASSERT_TRUE(ttt->donneDiagramme());
  EXPECT_EQ(ttt->donneDiagramme()->donneNbPhases(), 5);
  std::ostringstream s;
  it->ecrire(s);
  EXPECT_EQ(s.str(), "ItemSolveurTTT\n");
  std::istringstream l("mot suite");
  it->lire(l);
  std::string reste;
  l >> reste;
  EXPECT_EQ(reste, "suite");
}

TEST(ItemSolveurTTT, Etapes)
{
  Fichier f(diagramme());
  const double d2 = 0.7 * K * 4;          // (1 - A) K (T - A3)^2 dt at A = 0.3, T = A3 + 2, dt = 1
  const double mart = 1 - std::exp(-0.011 * 50);
  // Pearlite incubation ends after 0.5 of a step of 2 (start time 1), grows
  // 1.5; bainite then incubates over 2 - 1 and grows the last 1.
  const double perlite = loiAvrami(1, 1.5);
  const double bainite = std::min(loiAvrami(2, 1), 1 - perlite);
  struct Etape {
    const char* cas;
    double T, To, dt;
    std::vector<double> avant;
    double somme;
    std::vector<double> apres;
    double sommeApres;
    double decalage = 0;
  };
  const std::vector<double> melange = {0.2, 0.3, 0.4, 0.05, 0.05};
  const Etape etapes[] = {
      {"heating below A3", 700, 690, 1, melange, 0.3, melange, 0.3},
      {"cooling at A3", 820, 830, 1, melange, 0.3, melange, 0.3},
      {"cooling above A3", 900, 910, 1, melange, 0.3, melange, 0.3},
      // Heating at A3: increment 0, only the reset A = 1 - (P + F); M and B cleared.
      {"heating at A3", 820, 810, 1, melange, 0.3, {0.3, 0.3, 0.4, 0, 0}, 0.3},
      // 0.7 K 0.1^2 = 9.7e-5: below 1e-4, dropped.
      {"heating just past A3", 820.1, 810, 1, melange, 0.3, {0.3, 0.3, 0.4, 0, 0}, 0.3},
      {"heating past A3", 822, 810, 1, melange, 0.3, {0.3 + d2, 0.3, 0.4 - d2, 0, 0}, 0.3},
      // Pearlite consumed first, then ferrite.
      {"pearlite used up", 822, 810, 3, {0.3, 0.65, 0.05, 0, 0}, 0, {0.3 + 3 * d2, 0.7 - 3 * d2, 0, 0, 0}, 0},
      // Far above A3 the increment is 1: everything austenite.
      {"far above A3", 900, 880, 1, melange, 0, {1, 0, 0, 0, 0}, 0},
      // Pearlite and ferrite below 1e-4: austenite exactly 1.
      {"traces", 822, 810, 1, {0.5, 0.00004, 0.00004, 0, 0.5}, 0, {1, 0, 0, 0, 0}, 0},
      // The offset brings 1093.15 K onto the diagram's 820 C.
      {"heating at A3, kelvin", 1093.15, 1083.15, 1, melange, 0.3, {0.3, 0.3, 0.4, 0, 0}, 0.3, 273.15},
      // Isothermal below A3: incubation goes on.
      {"isothermal incubation", 600, 600, 0.5, {1, 0, 0, 0, 0}, 0, {1, 0, 0, 0, 0}, 0.5},
      {"incubation ends in the step", 600, 600, 2, {1, 0, 0, 0, 0}, 0.5,
       {1 - perlite - bainite, 0, perlite, bainite, 0}, 2},
      // Sum already 1: no germination, bainite grows the whole step.
      {"growth only", 400, 410, 3, {1, 0, 0, 0, 0}, 1.2, {1 - loiAvrami(2, 3), 0, 0, loiAvrami(2, 3), 0}, 1.2},
      // Above Ms the martensite does not start; at or below it completes
      // its incubation at once and follows Koistinen-Marburger at To.
      {"martensite above Ms", 290, 310, 1, {1, 0, 0, 0, 0}, 0, {1, 0, 0, 0, 0}, 0},
      {"martensite", 240, 250, 1, {1, 0, 0, 0, 0}, 0, {1 - mart, 0, 0, 0, mart}, 1},
  };
  for (const Etape& e : etapes) {
    SCOPED_TRACE(e.cas);
    std::unique_ptr<ItemSolveur> it = item(f.cles());
    ASSERT_TRUE(it);
    const std::vector<double> obtenu = valeurs(calcule(*it, entrees(e.T, e.To, e.dt, e.decalage), sorties(e.avant, e.somme)));
    const std::vector<double> voulu = attendu(e.avant, e.apres, e.dt, e.sommeApres);
    ASSERT_EQ(obtenu.size(), voulu.size());
    for (std::size_t k = 0; k < voulu.size(); ++k) EXPECT_NEAR(obtenu[k], voulu[k], 1e-12) << "value " << k;
    double somme = 0;
    for (std::size_t k = 0; k < 5; ++k) somme += obtenu[k];
    EXPECT_NEAR(somme, 1.0, 1e-12);
  }
}

// Cooled step by step below Ms, the martensite is 1 - exp(-Am (Ms - To)) at
// every step; a point's incubation sum carries over between steps.
TEST(ItemSolveurTTT, TrempeParPas)
{
  Fichier f(diagramme());
  std::unique_ptr<ItemSolveur> it = item(f.cles());
  std::vector<double> etat = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (double To = 310; To > 100; To -= 20) {
    std::vector<Vue> s;
    for (double x : etat) s.push_back(S(x));
    etat = valeurs(calcule(*it, entrees(To - 20, To, 2), s));
    const double m = To <= 300 ? 1 - std::exp(-0.011 * (300 - To)) : 0;
    EXPECT_NEAR(etat[4], m, 1e-14) << To;
    EXPECT_NEAR(etat[0] + etat[4], 1, 1e-14) << To;
  }
}

TEST(ItemSolveurTTT, Refus)
{
  Fichier bon(diagramme());
  Fichier sorbite(avec(diagramme(), "reaction1", bloc(avrami("TTT0elem", "P", "Sorbite", 1))));
  Fichier mere(avec(diagramme(), "reaction1", bloc(avrami("TTT0elem", "P", "Austenite", 1))));
  Fichier troostite(
      avec(diagramme(), "phases", "5 Austenite mere Troostite produit Perlite produit Bainite produit Martensite produit"));
  Fichier seule(avec(avec(avec(avec(diagramme(), "phases", "1 Austenite mere"), "nbreactions", "0"), "schema_germination",
                          "0"),
                     "schema_croissance", "0"));
  Fichier quatre(avec(avec(avec(diagramme(), "nbreactions", "4"), "reaction4", bloc(avrami("TTT0elem", "F", "Ferrite", 1))),
                     "actionC1", "ActionTTT Bs A3 4 P B F P"));
  // Without A3 the intervals up to it end at Inf.
  Fichier sansA3(avec(avec(avec(diagramme(), "temperatures_caracteristiques", "3 A1 720 Bs 550 Ms 300"), "actionG1",
                           "ActionTTT Bs Inf 1 P"),
                      "actionC1", "ActionTTT Bs Inf 2 P B"));
  const std::vector<Vue> onze = sorties({1, 0, 0, 0, 0}, 0);
  const std::vector<Refus> refus = {
      {"{ Type= ItemSolveurTTT }", {}, {}, "Erreur : ItemSolveurTTT : la cle Fichier .*n'existe pas"},
      {sorbite.cles(), {}, {}, "Erreur : ItemSolveurTTT : la phase produit Sorbite de la reaction P n'est pas une phase"},
      {mere.cles(), {}, {}, "la phase produit Austenite de la reaction P est la phase mere"},
      {seule.cles(), {}, {}, "Erreur : ItemSolveurTTT : il faut au moins deux phases"},
      {quatre.cles(), {}, {}, "actionC1 .* liste 4 reactions, au plus 3"},
      {sansA3.cles(), {}, {}, "la temperature A3 n'est pas definie"},
      {bon.cles(), {S(1), S(1), S(1), S(1)}, onze, "Erreur : l'item ItemSolveurTTT attend 5 champs parametres, il en a 4"},
      {bon.cles(), entrees(1, 1, 1), sorties({1, 0, 0, 0}, 0),
       "Erreur : l'item ItemSolveurTTT attend 11 champs solutions \\(2 x 5 phases \\+ 1\\), il en a 10"},
      {bon.cles(), entrees(600, 600, 0), onze, "Erreur : l'item ItemSolveurTTT : le pas de temps vaut 0"},
      {bon.cles(), entrees(600, 600, -1), onze, "le pas de temps vaut -1, il doit etre positif"},
  };
  verifieRefus(refus);
}

// A product phase other than the four heating knows: a cooling-only diagram
// runs; heating keeps that phase's fraction and austenitises the rest, the
// fractions still summing to 1.
TEST(ItemSolveurTTT, PhaseProduitInconnueDuChauffage)
{
  Fichier troostite(
      avec(diagramme(), "phases", "5 Austenite mere Troostite produit Perlite produit Bainite produit Martensite produit"));
  struct Cas {
    const char* quoi;
    std::vector<double> avant, apres; // A, Troostite, Perlite, Bainite, Martensite
  };
  const Cas cas[] = {
      {"none of it", {0.5, 0, 0.5, 0, 0}, {1, 0, 0, 0, 0}},
      {"kept", {0.5, 0.2, 0.3, 0, 0}, {0.8, 0.2, 0, 0, 0}},
      {"martensite back to austenite", {0.1, 0.3, 0, 0, 0.6}, {0.7, 0.3, 0, 0, 0}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    std::unique_ptr<ItemSolveur> it = item(troostite.cles());
    const std::vector<double> chauffe = valeurs(calcule(*it, entrees(900, 880, 1), sorties(c.avant, 0)));
    double somme = 0;
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_NEAR(chauffe[i], c.apres[i], 1e-14) << "phase " << i;
      somme += chauffe[i];
    }
    EXPECT_NEAR(somme, 1, 1e-14);
  }
}
