// Microsegregation descriptions from files of their own: the family
// factories (unknown kinds, the legacy zone words), the linking of names
// (missing, duplicate, dangling, cycles), the zone kinds, a zone grown from
// its mother zone and structures sharing a mother phase, the field layouts,
// and the item's two conversions on linear enthalpy laws, with the
// failure policies of the temperature search.
#include "commun/DossierTemporaire.h"
#include "commun/EnregistrementEssai.h"
#include "commun/ItemsEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "materiaux/microsegregation/ISMicrosegregation.h"
#include "materiaux/microsegregation/PhaseThermo.h"
#include "materiaux/microsegregation/Zone.h"
#include "modeles/particulaire/ItemSolveur.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Microsegregation;

// A description file of its own, in a folder of its own.
struct Fichier {
  DossierTemporaire dossier;
  std::string nom;
  explicit Fichier(const std::string& texte) : nom((dossier.chemin / "description.kwd").string())
  {
    std::ofstream(nom) << texte;
  }
};

std::string tabuleConstant(double v) { return "CourbeTabuleeMulti 2 1 1  -1000 " + std::to_string(v) + "  10000 " + std::to_string(v); }

// One zone "Tout", one structure "S" in it, one phase "P" of H = Cp T + L in
// it: H(T) = Cp T + L, the simplest description that converts.
std::string zoneTout() { return "{ Zone= { Methode= Tabule } { Nom= Tout } { Donnees= " + tabuleConstant(1) + " } }\n"; }
std::string structure(const std::string& nom, const std::string& zones, double g = 1, const std::string& plus = "")
{
  return "{ Structure= { Nom= " + nom + " } " + plus + "{ Fraction= { Zone= " + zones +
         " } { Methode= Tabule } { Donnees= " + tabuleConstant(g) + " } } }\n";
}
std::string phase(const std::string& nom, const std::string& structures, double Cp, double L, double g = 1,
                  const std::string& loi = "")
{
  return "{ Phase= { Nom= " + nom + " } { Fractions= { Fraction= { Structure= " + structures +
         " } { Methode= Tabule } { Donnees= " + tabuleConstant(g) + " } } }\n  { Enthalpie= { Methode= CpL } { Cp= " +
         std::to_string(Cp) + " } { L= " + std::to_string(L) + " } " + loi + "} }\n";
}
const std::string lineaire = zoneTout() + structure("S", "Tout") + phase("P", "S", 4, 100);

// Runs `construit` in a child and expects status 1 with `message` on stdout.
#define EXPECT_REFUS(construit, message)                                                                               \
  EXPECT_EXIT(                                                                                                         \
      {                                                                                                                \
        dup2(2, 1);                                                                                                    \
        construit;                                                                                                     \
      },                                                                                                               \
      testing::ExitedWithCode(1), message)

// The zones of a description alone, created and linked as the item does.
struct Zones {
  Fichier fichier;
  std::unique_ptr<ManagerDeFichier> racine;
  ListeZones zones;
  explicit Zones(const std::string& texte) : fichier(texte), racine(new ManagerDeFichier(fichier.nom))
  {
    for (int i = 0; racine->existeCle("Zone[%d]", i); ++i) {
      std::unique_ptr<ManagerDeFichier> b(racine->creeManagerCle("Zone[%d]", i));
      std::string type;
      b->lireCleFormatee(type, std::string("Methode"));
      zones.emplace_back(Zone::creeZone(type, *b));
      zones.back()->fixeNumero(i);
    }
    for (auto& z : zones) z->lieZones(zones);
    Zone::verifieCycles(zones);
  }
  Zone& operator[](std::size_t i) { return *zones[i]; }
};

// --- Factories -------------------------------------------------------------------

TEST(Microsegregation, TypesInconnusListentLesTypesEnregistres)
{
  struct Cas {
    std::string description, message;
  };
  const Cas cas[] = {
      {"{ Zone= { Methode= Tabul } { Nom= A } }",
       "Erreur: le type de zone microsegregation 'Tabul' n'existe pas. Choix possibles: Expression Operation Tabule \n"},
      {"{ Zone= { Methode= automate } { Nom= A } }", "Erreur: le type de zone microsegregation 'automate' n'existe pas"},
      {zoneTout() + structure("S", "Tout") +
           "{ Phase= { Nom= P } { Fractions= { Fraction= { Structure= S } { Methode= Tabule } { Donnees= " +
           tabuleConstant(1) + " } } } { Enthalpie= { Methode= Cpl } } }",
       "Erreur: le type de PhaseThermo 'Cpl' n'existe pas. Choix possibles: CpL Tabule \n"},
      {"{ ModeleAnalytique= { Methode= leviers } }",
       "Erreur: le type de modele microsegregation 'leviers' n'existe pas. Choix possibles: Leviers Scheil "
       "WangBeckermann \n"},
      {"{ Diagramme= { Methode= Lineaire } }",
       "Erreur: le type de Diagramme microsegregation 'Lineaire' n'existe pas. Choix possibles: LineaireBinaire \n"},
  };
  for (const Cas& c : cas) {
    const Fichier f(c.description);
    EXPECT_REFUS(nuv::ISMicrosegregation item(f.nom), c.message) << c.description;
  }
}

// The two legacy words still build an operation zone, after a hundred
// warning lines on every process.
TEST(Microsegregation, AnciensMotsDeZone)
{
  for (const char* mot : {"Automate", "CalculSurChamps"}) {
    testing::internal::CaptureStdout();
    const Zones z(std::string("{ Zone= { Methode= ") + mot + " } { Nom= A } { Type= MinimumChamps } { NbChamps= 0 } }");
    const std::string sortie = testing::internal::GetCapturedStdout();
    const std::string ligne = std::string("###### WARNING!!! ##### keyword '") + mot + "' has changed to 'Operation'\n";
    int n = 0;
    for (std::size_t p = sortie.find(ligne); p != std::string::npos; p = sortie.find(ligne, p + 1)) ++n;
    EXPECT_EQ(n, 100) << mot;
    EXPECT_NE(dynamic_cast<const ZoneOperation*>(z.zones[0].get()), nullptr) << mot;
  }
}

// --- Linking -------------------------------------------------------------------

TEST(Microsegregation, LiensRefuses)
{
  const std::string loi = "{ Enthalpie= { Methode= CpL } { Cp= 1 } { L= 0 } }";
  const std::string fraction = "{ Methode= Tabule } { Donnees= " + tabuleConstant(1) + " }";
  struct Cas {
    std::string description, message;
  };
  const Cas cas[] = {
      // Missing pieces and keys.
      {structure("S", "Tout") + phase("P", "S", 1, 0), "Erreur: Aucune zone definie"},
      {zoneTout() + phase("P", "S", 1, 0), "Erreur: Aucune structure definie"},
      {zoneTout() + structure("S", "Tout"), "Erreur: Aucune phase definie"},
      {"{ Zone= { Methode= Tabule } }", "Erreur: la zone n'a pas de nom!"},
      {"{ Zone= { Nom= A } }", "Erreur: le mot cle Methode n'est pas defini pour la zone 0"},
      {zoneTout() + "{ Structure= { PhaseMere= P } }", "Erreur: la cle Nom n'existe pas. \\(structure\\)"},
      {zoneTout() + "{ Structure= { Nom= S } { Fraction= " + fraction + " } }",
       "Erreur: le mot-cle Zone pour la structure S, fraction 0 n'existe pas"},
      {zoneTout() + "{ Structure= { Nom= S } { Fraction= { Zone= Tout } { Methode= Lineaire } } }",
       "Erreur: la methode de calcul de fraction Lineaire n'existe pas."},
      {zoneTout() + structure("S", "Tout") + "{ Phase= { Fractions= { Fraction= { Structure= S } " + fraction + " } } " +
           loi + " }",
       "Erreur: le mot cle Nom n'est pas defini pour la phase 0"},
      {zoneTout() + structure("S", "Tout") + "{ Phase= { Nom= P } " + loi + " }",
       "Erreur: le mot cle Fractions n'est pas defini pour la phase P"},
      {zoneTout() + structure("S", "Tout") + "{ Phase= { Nom= P } { Fractions= { Fraction= " + fraction + " } } " +
           loi + " }",
       "Erreur: le mot-cle Structure pour la phase P, fraction 0 n'existe pas"},
      {zoneTout() + structure("S", "Tout") + "{ Phase= { Nom= P } { Fractions= { Fraction= { Structure= S } " +
           fraction + " } } }",
       "Erreur: le mot cle Enthalpie n'est pas defini pour la phase P"},
      {zoneTout() + structure("S", "Tout") + "{ Phase= { Nom= P } { Fractions= { Fraction= { Structure= S } " +
           fraction + " } } { Enthalpie= { Cp= 1 } } }",
       "Erreur: le mot cle Methode n'est pas defini pour la phase P"},
      // The enthalpy laws name their phase.
      {zoneTout() + structure("S", "Tout") + "{ Phase= { Nom= Liquide } { Fractions= { Fraction= { Structure= S } " +
           fraction + " } } { Enthalpie= { Methode= Tabule } } }",
       "Erreur: Donnees non definies pour l'enthalpie de la phase Liquide\n"},
      {zoneTout() + structure("S", "Tout") + "{ Phase= { Nom= Liquide } { Fractions= { Fraction= { Structure= S } " +
           fraction + " } } { Enthalpie= { Methode= CpL } { Cp= 1 } } }",
       "Erreur: Donnees Cp et L non definies pour l'enthalpie de la phase Liquide\n"},
      // Dangling names.
      {"{ Zone= { Methode= Tabule } { Nom= Tout } { ZoneMere= Mere } { Donnees= " + tabuleConstant(1) + " } }" +
           structure("S", "Tout") + phase("P", "S", 1, 0),
       "Erreur: la zone Tout a une zone mere Mere indefinie."},
      {zoneTout() + structure("S", "Tout Ailleurs") + phase("P", "S", 1, 0),
       "Erreur: la structure S definit une fraction dans une zone Ailleurs inexistante"},
      {zoneTout() + structure("S", "Tout") + phase("P", "S R", 1, 0),
       "Erreur: la phase P definit une fraction dans une structure R inexistante"},
      {zoneTout() + structure("S", "Tout", 1, "{ PhaseMere= Q } ") + phase("P", "S", 1, 0),
       "Erreur: la structure S a une phase mere Q indefinie."},
      {zoneTout() + "{ Zone= { Methode= Operation } { Nom= B } { Type= CalculSurZones } { ZonesMoins= C } }" +
           structure("S", "Tout") + phase("P", "S", 1, 0),
       "Erreur: la zone B depend d'une zone C inexistante"},
      {zoneTout() + "{ Zone= { Methode= Expression } { Nom= B } { Expression= 1 - Zone_C } }" + structure("S", "Tout") +
           phase("P", "S", 1, 0),
       "Erreur: la zone B depend d'une zone Zone_C inexistante"},
      {zoneTout() + structure("S", "Tout") + phase("P", "S", 1, 0) +
           "{ Phase= { Nom= Q } { Fractions= { Fraction= { Structure= S } " + fraction +
           " } } { Enthalpie= { Methode= CpL } { Cp= 1 } { L= 0 } { NbParametresFixes= 2 } } }",
       "Erreur : microsegregation : NbParametresFixes de la phase Q vaut 2 pour une loi de 0 parametres"},
      // Duplicates.
      {zoneTout() + "{ Structure= { Nom= S } { Fraction= { Zone= Tout } " + fraction + " } { Fraction= { Zone= Tout } " +
           fraction + " } }" + phase("P", "S", 1, 0),
       "Erreur: la fraction de la structure S dans la zone Tout est definie plusieurs fois."},
      {zoneTout() + structure("S", "Tout") + phase("P", "S S", 1, 0),
       "Erreur: la fraction de phase P dans la structure S est definie plusieurs fois. Utilisez deux structures si "
       "necessaire."},
      // Cycles.
      {"{ Zone= { Methode= Operation } { Nom= A } { Type= CalculSurZones } { ZonesMoins= B } }"
       "{ Zone= { Methode= Expression } { Nom= B } { Expression= Zone_C } }"
       "{ Zone= { Methode= Operation } { Nom= C } { Type= CalculSurZones } { ZonesPlus= A } { ZonesMoins= } }" +
           structure("S", "A") + phase("P", "S", 1, 0),
       "Erreur : microsegregation : les zones forment un cycle : A -> B -> C -> A\n"},
      {"{ Zone= { Methode= Tabule } { Nom= A } { ZoneMere= B } { Donnees= " + tabuleConstant(1) + " } }" +
           "{ Zone= { Methode= Tabule } { Nom= B } { ZoneMere= A } { Donnees= " + tabuleConstant(1) + " } }" +
           structure("S", "A") + phase("P", "S", 1, 0),
       "Erreur : microsegregation : les zones meres forment un cycle : A -> B -> A\n"},
      {zoneTout() + structure("S", "Tout", 1, "{ PhaseMere= Q } ") + structure("R", "Tout", 1, "{ PhaseMere= P } ") +
           phase("P", "S", 1, 0) + phase("Q", "R", 1, 0),
       "Erreur : microsegregation : les phases meres des structures forment un cycle : S \\(Q\\) -> R \\(P\\) -> S\n"},
  };
  for (const Cas& c : cas) {
    const Fichier f(c.description);
    EXPECT_REFUS(nuv::ISMicrosegregation item(f.nom), c.message) << c.description;
  }
}

// --- Zone kinds ----------------------------------------------------------------

TEST(Microsegregation, ZonesOperation)
{
  const std::string B = "{ Zone= { Methode= Tabule } { Nom= B } { Donnees= " + tabuleConstant(0.6) + " } }";
  const std::string A = "{ Zone= { Methode= Tabule } { Nom= A } { Donnees= " + tabuleConstant(0.7) + " } }";
  struct Cas {
    std::string zone;
    std::vector<double> parametres;
    double attendu;
  };
  const Cas cas[] = {
      {"{ Type= calculsurzones } { ZonesMoins= B }", {}, 0.4},
      {"{ Type= CalculSurZones } { ZonesPlus= A B } { ZonesMoins= }", {}, 1},
      {"{ Type= CalculSurZones } { ZonesPlus= B } { ZonesMoins= A }", {}, 0},
      {"{ Type= CalculSurChamps } { NbChampsPlus= 2 } { NbChampsMoins= 1 }", {0.5, 0.25, 0.5}, 0.25},
      {"{ Type= CalculSurChamps } { NbChampsPlus= 1 } { NbChampsMoins= 0 }", {5e-13}, 0},
      {"{ Type= CalculSurChamps } { NbChampsPlus= 1 } { NbChampsMoins= 0 }", {1.5}, 1},
      {"{ Type= MinimumChamps } { NbChamps= 0 }", {}, 1},
      {"{ Type= MinimumChamps } { NbChamps= 2 }", {0.3, 0.8}, 0.3},
  };
  for (const Cas& c : cas) {
    Zones z(A + B + "{ Zone= { Methode= Operation } { Nom= C } " + c.zone + " }");
    ASSERT_EQ(z[2].nbParametres(), static_cast<int>(c.parametres.size())) << c.zone;
    for (std::size_t k = 0; k < c.parametres.size(); ++k) *z[2].adresseParametre(static_cast<int>(k)) = c.parametres[k];
    EXPECT_DOUBLE_EQ(z[2].fraction(20), c.attendu) << c.zone;
    EXPECT_EQ(z[2].nomParametre(0), "_no_description_") << c.zone;
  }
}

TEST(Microsegregation, ZonesRefusees)
{
  struct Cas {
    std::string zone, message;
  };
  const Cas cas[] = {
      {"{ Methode= Operation } { Nom= C } { Type= CalculSurZone } { ZonesMoins= }",
       "Erreur: le mode de calcul de zone automate 'CALCULSURZONE' est inconnu."},
      {"{ Methode= Operation } { Nom= C } { Type= CalculSurZones } { ZonesPlus= }",
       "Erreur: la cle 'ZonesMoins' n'est pas definie pour la zone C"},
      {"{ Methode= Operation } { Nom= C } { Type= CalculSurChamps } { NbChampsPlus= 1 }",
       "Erreur: la cle 'NbChampsMoins' n'est pas definie pour la zone C"},
      {"{ Methode= Operation } { Nom= C } { Type= CalculSurChamps } { NbChampsPlus= -1 } { NbChampsMoins= 0 }",
       "Erreur : microsegregation : NbChampsPlus et NbChampsMoins de la zone C"},
      {"{ Methode= Operation } { Nom= C }", "Erreur: la cle 'Type' n'est pas definie pour la zone C"},
      {"{ Methode= Tabule } { Nom= C }", "Erreur: Donnees non definies pour la zone C"},
      {"{ Methode= Tabule } { Nom= C } { Donnees= CourbeTabulee 2  0 0  1 1 }",
       "Erreur : microsegregation : la cle Donnees de la zone C n'est pas une CourbeTabuleeMulti"},
      {"{ Methode= Tabule } { Nom= C } { Donnees= CourbeTabuleeMulti 2 1 2  0 0 0  1 1 1 }",
       "Erreur \\[Microsegregation::ZoneTabule\\] la zone C doit definir uniquement une fraction de zone."},
      {"{ Methode= Expression } { Nom= C }", "Erreur: la cle 'Expression' n'est pas definie pour la zone C"},
      {"{ Methode= Expression } { Nom= C } { Expression= ChampParam_0 }",
       "Erreur \\[ZoneExpression\\] : la numerotation des champs parametres commence a 1 : ChampParam_0"},
      {"{ Methode= Expression } { Nom= C } { Expression= 2 * ChampParam_x }",
       "la numerotation des champs parametres commence a 1 : ChampParam_x"},
      {"{ Methode= Expression } { Nom= C } { Expression= 1 - Temperature }",
       "Erreur \\[ZoneExpression\\] : argument non reconnu : Temperature"},
      {"{ Methode= Expression } { Nom= C } { Expression= (1 - ChampParam_1 }", "missing closing parenthesis"},
      {"{ Methode= Expression } { Nom= C } { Expression= max(ChampParam_1) }", "function max\\(1\\) takes 2 parameters"},
  };
  for (const Cas& c : cas) EXPECT_REFUS(Zones z("{ Zone= " + c.zone + " }"), c.message) << c.zone;
}

TEST(Microsegregation, ZonesTabuleeEtExpression)
{
  // Fraction against one parameter p and T: 0.2 p + T / 1000 on the grid.
  Zones z("{ Zone= { Methode= Tabule } { Nom= A } { Donnees= CourbeTabuleeMulti 4 2 1  0 0 0  0 1000 1  1 0 0.2  "
          "1 1000 1.2 } }\n"
          "{ Zone= { Methode= Tabule } { Nom= Seule } { Donnees= CourbeTabuleeMulti 2 1 1  0 0  100 1 } }\n"
          "{ Zone= { Methode= Expression } { Nom= E } { Expression= Zone_A * ChampParam_2 } }\n");
  EXPECT_EQ(z[0].nbParametres(), 1);
  EXPECT_EQ(z[0].nomParametre(0), "Colonne 0 de la tabulation");
  EXPECT_EQ(z[1].nbParametres(), 0);
  EXPECT_DOUBLE_EQ(z[1].fraction(25), 0.25);
  *z[0].adresseParametre(0) = 0.5;
  EXPECT_NEAR(z[0].fraction(100), 0.2, 1e-12);
  // A parameter written with the same value is located again; a new value
  // is seen at an unchanged temperature.
  *z[0].adresseParametre(0) = 1;
  EXPECT_NEAR(z[0].fraction(100), 0.3, 1e-12);

  ASSERT_EQ(z[2].nbParametres(), 2);
  EXPECT_EQ(z[2].nomParametre(0), "ChampParam_");
  EXPECT_EQ(z[2].nomParametre(1), "_no_description_");
  *z[2].adresseParametre(0) = 100;
  *z[2].adresseParametre(1) = 3;
  EXPECT_NEAR(z[2].fraction(100), 0.9, 1e-12);
  // Not clamped, and evaluated again at every call.
  *z[0].adresseParametre(0) = 0;
  EXPECT_NEAR(z[0].fraction(500), 0.5, 1e-12);
  EXPECT_NEAR(z[2].fraction(100), 0.3, 1e-12);
}

// A zone without parameters answers from its cache at an unchanged
// temperature; writing a parameter, or forgetting the cache, computes again.
TEST(Microsegregation, CacheDeZone)
{
  Zones z("{ Zone= { Methode= Operation } { Nom= A } { Type= CalculSurChamps } { NbChampsPlus= 1 } { NbChampsMoins= 0 } }"
          "{ Zone= { Methode= Operation } { Nom= B } { Type= CalculSurZones } { ZonesMoins= A } }");
  *z[0].adresseParametre(0) = 0.25;
  EXPECT_DOUBLE_EQ(z[1].fraction(10), 0.75);
  *z[0].adresseParametre(0) = 0.5;
  EXPECT_DOUBLE_EQ(z[1].fraction(10), 0.75);
  z[1].oublieCache();
  EXPECT_DOUBLE_EQ(z[1].fraction(10), 0.5);
}

// Deleting every kind through its base (AddressSanitizer checks the sizes).
TEST(Microsegregation, DestructionParLaBase)
{
  std::unique_ptr<Zones> z(new Zones(
      "{ Zone= { Methode= Tabule } { Nom= A } { Donnees= CourbeTabuleeMulti 2 1 1  0 0  100 1 } }"
      "{ Zone= { Methode= Expression } { Nom= E } { Expression= Zone_A * ChampParam_1 + ChampParam_3 } }"
      "{ Zone= { Methode= Operation } { Nom= O } { Type= CalculSurZones } { ZonesPlus= A E } { ZonesMoins= } }"));
  EXPECT_EQ((*z)[1].nbParametres(), 3);
  z.reset();
  const Fichier f(zoneTout() + structure("S", "Tout") + phase("P", "S", 1, 0) +
                  "{ Phase= { Nom= Q } { Fractions= { Fraction= { Structure= S } { Methode= Tabule } { Donnees= " +
                  tabuleConstant(0) + " } } } { Enthalpie= { Methode= Tabule } { Donnees= CourbeTabuleeMulti 2 1 1  "
                  "0 0  100 100 } } }");
  std::unique_ptr<nuv::ItemSolveur> item(new nuv::ISMicrosegregation(f.nom));
  item.reset();
}

// --- The item ------------------------------------------------------------------

// H2T with `n` outputs at the point (H, Tprec, parametres...): the status.
int h2t(nuv::ISMicrosegregation& item, std::vector<double> entrees, std::vector<double>& sorties)
{
  item.fixeNbSorties(static_cast<int>(sorties.size()));
  return item.convertitH2T(entrees.data(), sorties.data());
}

// A linear law H = 4 T + 100: H2T and T2H are exact inverses, the offset
// shifts the laws' temperature alike, and the search finds a temperature
// far from the previous one by widening its window.
TEST(Microsegregation, LoiLineaireInverseExacte)
{
  struct Cas {
    double decalage, Tprec, T;
  };
  const Cas cas[] = {{0, 1000, 1007}, {0, 20, 20.5}, {273.15, 300, 310}, {0, 1000, 500}};
  for (const Cas& c : cas) {
    const Fichier f("{ DecalageTemperature= " + std::to_string(c.decalage) + " }\n" + lineaire);
    nuv::ISMicrosegregation item(f.nom);
    const double H = 4 * (c.T - c.decalage) + 100;
    std::vector<double> T(1);
    ASSERT_EQ(h2t(item, {H, c.Tprec}, T), 0) << c.T;
    EXPECT_NEAR(T[0], c.T, 1e-4) << c.T;
    // T2H: T, then the structure's fraction, the phase's and its (no) parameters.
    const double entrees[] = {T[0], 1, 1};
    double Hretour = 0;
    item.fixeNbSorties(1);
    item.convertitT2H(entrees, &Hretour);
    EXPECT_NEAR(Hretour, H, 4e-4) << c.T;
  }
}

// A tabulated enthalpy law of one composition p: H = (1 + p) T + 50 p on
// the grid, the end rows' values outside the temperature range; the law
// locates p again after every write.
TEST(Microsegregation, LoiTabulee)
{
  const Fichier f(zoneTout() + structure("S", "Tout") +
                  "{ Phase= { Nom= P } { Fractions= { Fraction= { Structure= S } { Methode= Tabule } { Donnees= " +
                  tabuleConstant(1) +
                  " } } } { Enthalpie= { Methode= Tabule } { Donnees= CourbeTabuleeMulti 4 2 1  0 0 0  0 100 100  "
                  "1 0 50  1 100 250 } } }");
  nuv::ISMicrosegregation item(f.nom);
  item.fixeNbSorties(2);
  struct Cas {
    double T, p, H;
  };
  for (const Cas& c : {Cas{50, 1, 150}, Cas{50, 0, 50}, Cas{50, 0.5, 100}, Cas{200, 0, 100}, Cas{-10, 1, 50}}) {
    // T, then S: gs, P: gp and its composition.
    const double entrees[] = {c.T, 1, 1, c.p};
    double sorties[2] = {};
    item.convertitT2H(entrees, sorties);
    EXPECT_DOUBLE_EQ(sorties[0], c.H) << c.T << " " << c.p;
    EXPECT_DOUBLE_EQ(sorties[1], c.H) << c.T << " " << c.p;
  }
}

// The H2T outputs of a three-zone description with a zone grown from its
// mother zone, two structures sharing a mother phase and the fraction
// layouts; then the T2H layout and its outputs.
TEST(Microsegregation, CroissanceDepuisLaZoneMere)
{
  // Z grows from 0.5 (its previous fraction, parameter 0) to 0.75 (the
  // parameter of its operation) at the expense of M = 1 - Z. S lives in Z
  // and M, with the mother phase P: in Z it keeps its previous fraction 0.3
  // on the old two thirds and takes its fraction 0.6 in M on the new third:
  // 0.4. O lives in Z only, fraction 0.6; the zone's sum is 1.
  const std::string texte =
      "{ Zone= { Methode= Operation } { Nom= Z } { ZoneMere= M } { Type= CalculSurChamps } { NbChampsPlus= 1 } "
      "{ NbChampsMoins= 0 } }\n"
      "{ Zone= { Methode= Operation } { Nom= M } { Type= CalculSurZones } { ZonesMoins= Z } }\n" +
      structure("S", "Z M", 0.6, "{ PhaseMere= P } ") + structure("O", "Z", 0.6) + phase("P", "S O", 1, 0) +
      phase("Q", "O", 1, 0, 0);
  const Fichier f(texte);
  nuv::ISMicrosegregation item(f.nom);
  // H, Tprec; Z: previous 0.5, own 0.75; S in Z: previous 0.3; S in M: previous 0.
  EXPECT_EQ(item.nbChampsParametresAttendus(), 6);
  // T; totals S, O; totals P, Q; P in S; P in O, Q in O; S in Z, S in M, O in Z; Z, M.
  std::vector<double> s(13, -1);
  ASSERT_EQ(h2t(item, {50, 50, 0.5, 0.75, 0.3, 0}, s), 0);
  const double gz = 0.75, gm = 0.25;
  const std::vector<double> attendu = {50,  gz * 0.4 + gm * 1, gz * 0.6, 1, 0, 1, 1, 0, 0.4, 1, 0.6, gz, gm};
  for (std::size_t i = 0; i < attendu.size(); ++i) EXPECT_NEAR(s[i], attendu[i], 1e-5) << "output " << i;
}

// Two structures grow by transforming one mother phase that does not live
// in the mother zone: the second sees what the first took.
TEST(Microsegregation, DeuxStructuresPartagentLaPhaseMere)
{
  // Z grew from 0.5 to 1 out of M (fraction 0); L lives in Z and M with the
  // liquid phase P (fraction 1). A and B (mother phase P, absent from M)
  // each want 0.8 from a previous 0.1: available = 1/2 L(Z) + 1/2 L(M).
  const std::string texte =
      "{ Zone= { Methode= Operation } { Nom= Z } { ZoneMere= M } { Type= CalculSurChamps } { NbChampsPlus= 1 } "
      "{ NbChampsMoins= 0 } }\n"
      "{ Zone= { Methode= Operation } { Nom= M } { Type= CalculSurZones } { ZonesMoins= Z } }\n" +
      structure("L", "Z M", 0.5) + structure("A", "Z", 0.8, "{ PhaseMere= P } ") +
      structure("B", "Z", 0.8, "{ PhaseMere= P } ") + phase("P", "L", 1, 0) + phase("R", "A B", 1, 0);
  const Fichier f(texte);
  nuv::ISMicrosegregation item(f.nom);
  // H, Tprec; Z: previous, own; A in Z: previous; B in Z: previous.
  ASSERT_EQ(item.nbChampsParametresAttendus(), 6);
  // T; totals L, A, B; totals P, R; P in L; R in A; R in B; L in Z, L in M, A in Z, B in Z; Z, M.
  std::vector<double> s(15, -1);
  ASSERT_EQ(h2t(item, {30, 30, 0.5, 1, 0.1, 0.1}, s), 0);
  // Available to A: 0.5 * 0.5 + 0.5 * 0.5 - 0 = 0.5, gmax = 0.5 + 0.05:
  // A = 0.55, taking 0.45. B: 0.5 - 0.45 = 0.05, gmax = 0.1: B = 0.1.
  // Normalised in Z by 0.5 + 0.55 + 0.1.
  const double somme = 0.5 + 0.55 + 0.1;
  EXPECT_NEAR(s[9], 0.5 / somme, 1e-9);
  EXPECT_EQ(s[10], 0); // M has fraction 0
  EXPECT_NEAR(s[11], 0.55 / somme, 1e-9);
  EXPECT_NEAR(s[12], 0.1 / somme, 1e-9);
  EXPECT_EQ(s[13], 1);
  EXPECT_EQ(s[14], 0);
}

// A zone's cache is forgotten at every point. B = 1 - A has no parameter
// of its own; the first point ends its search at T = 15, where the second
// starts: B's value of the first point would make T = 15 a root of the
// second (H = 3 T there instead of 1.5 T).
TEST(Microsegregation, CacheOublieAChaquePoint)
{
  const std::string texte =
      "{ Zone= { Methode= Operation } { Nom= A } { Type= CalculSurChamps } { NbChampsPlus= 1 } { NbChampsMoins= 0 } }\n"
      "{ Zone= { Methode= Operation } { Nom= B } { Type= CalculSurZones } { ZonesMoins= A } }\n" +
      structure("SA", "A") + structure("SB", "B") + phase("PA", "SA", 1, 0) + phase("PB", "SB", 3, 0);
  const Fichier f(texte);
  nuv::ISMicrosegregation item(f.nom);
  ASSERT_EQ(item.nbChampsParametresAttendus(), 3);
  // T; totals SA, SB; totals PA, PB; PA in SA; PB in SB; SA in A; SB in B; A, B.
  std::vector<double> s(11), t(11);
  ASSERT_EQ(h2t(item, {37.5, 20, 0.25}, s), 0);
  EXPECT_NEAR(s[0], 15, 1e-5);
  EXPECT_DOUBLE_EQ(s[10], 0.75);
  ASSERT_EQ(h2t(item, {45, 20, 0.75}, t), 0);
  EXPECT_NEAR(t[0], 30, 1e-4);
  EXPECT_DOUBLE_EQ(t[10], 0.25);
}

// A zone whose structures all vanish keeps fraction 0 rather than 0/0; a
// law's compositions that nothing wrote read 0; the output count may end
// inside the compositions.
TEST(Microsegregation, SortiesSansIndetermination)
{
  const std::string texte = zoneTout() + "{ Zone= { Methode= Tabule } { Nom= Vide } { Donnees= " + tabuleConstant(0.5) +
                            " } }" + structure("S", "Tout") + structure("V", "Vide", 0) +
                            phase("P", "S V", 4, 0, 1, "{ SortieCompositions= 2 } ");
  const Fichier f(texte);
  nuv::ISMicrosegregation item(f.nom);
  testing::internal::CaptureStdout();
  // T; totals S, V; total P; P in S, its 2 compositions; P in V, its compositions...
  std::vector<double> s(6, -1);
  const int statut = h2t(item, {400, 100}, s);
  const std::string sortie = testing::internal::GetCapturedStdout();
  ASSERT_EQ(statut, 0);
  EXPECT_EQ(sortie.find("IND!!"), std::string::npos) << sortie;
  EXPECT_NEAR(s[0], 100, 1e-5);
  EXPECT_DOUBLE_EQ(s[1], 1);
  EXPECT_DOUBLE_EQ(s[2], 0);
  EXPECT_DOUBLE_EQ(s[3], 1);
  EXPECT_DOUBLE_EQ(s[4], 1);
  EXPECT_DOUBLE_EQ(s[5], 0);
}

// The layouts: the counts of both modes and the help's parameter lines, one
// per expected field; T2H consumes every input of a structure of fraction 0.
TEST(Microsegregation, DispositionsEtAide)
{
  const std::string texte =
      "{ Zone= { Methode= Tabule } { Nom= Tout } { Donnees= CourbeTabuleeMulti 4 2 1  0 0 1  0 1000 1  1 0 1  1 1000 1 } }"
      "{ Structure= { Nom= S } { Fraction= { Zone= Tout } { Methode= Tabule } { Donnees= CourbeTabuleeMulti 4 2 1  0 0 1  "
      "0 1000 1  1 0 1  1 1000 1 } } }"
      "{ Structure= { Nom= Vide } { Fraction= { Zone= } { Methode= Rien } } }"
      "{ Phase= { Nom= P } { Fractions= { Fraction= { Structure= S } { Methode= Tabule } { Donnees= CourbeTabuleeMulti 4 "
      "2 1  0 0 1  0 1000 1  1 0 1  1 1000 1 } } } { Enthalpie= { Methode= CpL } { Cp= 1 } { L= 0 } "
      "{ SortieCompositions= 2 } { NbParametresFixes= 1 } } }"
      "{ Phase= { Nom= Seule } { Fractions= } { Enthalpie= { Methode= CpL } { Cp= 1 } { L= 0 } } }";
  struct Cas {
    const char* mode;
    int attendu;
    const char* titre;
  };
  for (const Cas& c : {Cas{"", 6, "** Les champs parametres pour H2T"}, Cas{"{ Methode= T2H }", 6,
                                                                             "** Les champs parametres pour T2H"}}) {
    const Fichier f(texte);
    const Fichier bloc(std::string("{ I= { Type= ISMicrosegregation } ") + (*c.mode ? c.mode : "{ Methode= h2t }") +
                       " { Fichier: " + f.nom + " } }");
    ManagerDeFichier donnees(bloc.nom);
    std::unique_ptr<ManagerDeFichier> b(donnees.creeManagerCle("I"));
    nuv::ISMicrosegregation item(b.get());
    EXPECT_EQ(item.nbChampsParametresAttendus(), c.attendu) << c.titre;
    testing::internal::CaptureStdout();
    item.afficheAide();
    const std::string aide = testing::internal::GetCapturedStdout();
    std::istringstream lignes(aide.substr(aide.find(c.titre)));
    std::string ligne;
    std::getline(lignes, ligne);
    int n = 0;
    while (std::getline(lignes, ligne) && ligne.rfind("- ", 0) == 0) ++n;
    EXPECT_EQ(n, c.attendu) << aide;
    EXPECT_NE(aide.find(" Phase 'Seule'\n   Nb parametres (thermo): 0 (total) / 0 (fixes)\n"), std::string::npos);
  }

  const Fichier f(texte);
  nuv::ISMicrosegregation item(f.nom);
  // T, then S: gs = 0, P: gp, 2 parameters, then Vide: gs; the phase of a
  // structure of fraction 0 adds nothing but its inputs are consumed.
  const double entrees[] = {10, 0, 1, 7, 8, 1};
  double sorties[3] = {-1, -1, -1};
  item.fixeNbSorties(2);
  item.convertitT2H(entrees, sorties);
  EXPECT_EQ(sorties[0], 0);
  EXPECT_EQ(sorties[1], 0);
  EXPECT_EQ(sorties[2], -1);
}

// A sweep's item converts at every entry into its solution views; one
// without any solution view has nowhere to write and is refused.
TEST(Microsegregation, BalayageEtSansSolution)
{
  const Fichier f(lineaire);
  std::unique_ptr<nuv::ItemSolveur> item(essai::item("{ Type= ISMicrosegregation } { Methode= H2T } { Fichier: " + f.nom + " }"));
  ASSERT_NE(item, nullptr);
  std::vector<essai::Vue> entrees{essai::S(4 * 250.0 + 100), essai::S(240)}, sorties{essai::S(0), essai::S(0)};
  essai::Vues e(entrees), s(sorties), aucune(sorties);
  aucune.liste.clear();
  item->setItemsParametre(&e.liste);
  item->setItemsSolution(&s.liste);
  item->prepare();
  item->calcule();
  EXPECT_NEAR(sorties[0].v[0], 250, 1e-4);
  EXPECT_DOUBLE_EQ(sorties[1].v[0], 1); // the structure's total fraction

  std::unique_ptr<nuv::ItemSolveur> vide(essai::item("{ Type= ISMicrosegregation } { Methode= H2T } { Fichier: " + f.nom + " }"));
  vide->setItemsParametre(&e.liste);
  vide->setItemsSolution(&aucune.liste);
  EXPECT_REFUS(vide->prepare(), "Erreur : ISMicrosegregation : il faut au moins un champ solution");
}

TEST(Microsegregation, ModesDuBloc)
{
  const Fichier f(lineaire);
  struct Cas {
    const char* mot;
    int mode;
  };
  for (const Cas& c : {Cas{"h2t", 0}, Cas{"T2h", 1}, Cas{"H2X", -1}}) {
    const Fichier bloc(std::string("{ I= { Type= ISMicrosegregation } { Methode= ") + c.mot + " } { Fichier: " + f.nom +
                       " } }");
    ManagerDeFichier donnees(bloc.nom);
    std::unique_ptr<ManagerDeFichier> b(donnees.creeManagerCle("I"));
    if (c.mode < 0) {
      EXPECT_REFUS(nuv::ISMicrosegregation item(b.get()),
                   "Erreur: le mode de calcul microsegregation 'H2X' est inconnu. Choix possibles: H2T, T2H.");
      continue;
    }
    std::unique_ptr<nuv::ItemSolveur> item(nuv::ItemSolveur::creeItemSolveur(b.get()));
    auto* m = dynamic_cast<nuv::ISMicrosegregation*>(item.get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->donneMode(), c.mode) << c.mot;
  }
}

// Policy 0: an enthalpy that no temperature of the window's widenings
// reaches gives the rank-prefixed report, the traced search, " exiting."
// and status 1 with no output written, the console's format kept. Policy 2
// never asks the root search (no report), the minimum search finds T.
TEST(Microsegregation, EchecsDeLaRecherche)
{
  const Fichier zero("{ ForceConvergence= 0 }\n" + lineaire);
  nuv::ISMicrosegregation item(zero.nom);
  std::vector<double> T(1, -7);
  const auto drapeaux = std::cout.flags();
  testing::internal::CaptureStdout();
  const int statut = h2t(item, {-1000, 1000}, T);
  const std::string sortie = testing::internal::GetCapturedStdout();
  EXPECT_EQ(statut, 1);
  EXPECT_EQ(T[0], -7);
  EXPECT_EQ(std::cout.flags(), drapeaux);
  EXPECT_EQ(sortie.rfind("0> Non convergence (1) H=-1.000000e+03 Tprec=1.000000e+03 T=0.000000e+00\n", 0), 0u) << sortie;
  EXPECT_NE(sortie.find("0>  Zone Tout (0 params)\n"), std::string::npos) << sortie;
  EXPECT_NE(sortie.find(" ***** brent: H=-1.000000e+03"), std::string::npos) << sortie;
  EXPECT_NE(sortie.find("0> Brent: T="), std::string::npos) << sortie;
  const std::string fin = "0>  ##################### \n exiting.\n";
  EXPECT_EQ(sortie.substr(sortie.size() - fin.size()), fin) << sortie;

  // A sweep's item ends the job.
  const Fichier bloc("{ I= { Type= ISMicrosegregation } { Methode= H2T } { Fichier: " + zero.nom + " } }");
  ManagerDeFichier donnees(bloc.nom);
  std::unique_ptr<ManagerDeFichier> b(donnees.creeManagerCle("I"));
  nuv::ISMicrosegregation balayage(b.get());
  EXPECT_REFUS(h2t(balayage, {-1000, 1000}, T), "0> Non convergence(.|\n)* exiting.\n");

  const Fichier deux("{ ForceConvergence= 2 }\n" + lineaire);
  nuv::ISMicrosegregation direct(deux.nom);
  testing::internal::CaptureStdout();
  ASSERT_EQ(h2t(direct, {4 * 1003.0 + 100, 1000}, T), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The minimum search stops at a relative tolerance of 1e-5.
  EXPECT_NEAR(T[0], 1003, 0.02);

  // An enthalpy of 0 makes every residual infinite: the minimum search
  // fails too; the previous temperature is written, a rank-prefixed line
  // says so, and the status is 1.
  const Fichier un(lineaire);
  nuv::ISMicrosegregation repli(un.nom);
  testing::internal::CaptureStdout();
  EXPECT_EQ(h2t(repli, {0, 1000}, T), 1);
  const std::string ligne = testing::internal::GetCapturedStdout();
  EXPECT_EQ(T[0], 1000);
  EXPECT_EQ(ligne.rfind("0> Echec de la recherche du minimum (", 0), 0u) << ligne;
  EXPECT_EQ(std::cout.flags(), drapeaux);
}

} // namespace
