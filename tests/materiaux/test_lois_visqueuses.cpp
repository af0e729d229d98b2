// The viscosity laws: their registration lines, the two factories, each
// law's viscosity against its closed form, every derivative against finite
// differences, the parameter steps and their printed lines.
#include "champs/simplex/SimplexChampP0.h"
#include "commun/EnregistrementEssai.h"
#include "commun/ItemsEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "materiaux/LoisVisqueuses.h"
#include "materiaux/LoisVisqueusesThermiques.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Factor from the stored field value g to the shear rate gd. The reference tests pick g to get
// round rates: g = 1/r2 gives gd = 1 and g = r2 gives gd = 2.
const double r2 = std::sqrt(2.0);

// The order matters: it is compared element by element with the registration lines and then joined
// into one contiguous run. A new law goes in at the place where it registers, and it also changes
// the expected registry size.
const std::vector<std::string> catalogueLois = {
  "Newton",          "Puissance",          "Cross",          "Carreau",          "CarreauYasuda",
  "Papanastasiou",   "PapanastasiouNL",    "Bingham",        "HerschelBulkley",  "CarreauSeuil",
  "Casson",          "NewtonT",            "PuissanceT",     "NewtonArrhenius",  "PuissanceArrhenius",
  "CrossArrhenius",  "CarreauArrhenius",   "CarreauYasudaArrhenius", "PapanastasiouArrhenius",
  "PapanastasiouNLArrhenius"};

// A scalar P0 element value set whose value is the shear rate.
struct Taux
{
  SimplexChampP0<1, 1> champ;
  // The laws read the rate from value 0 of node 0, so setting that single value fixes the rate for
  // the whole element.
  explicit Taux(double g) { champ.getValeursNoeud(0)[0] = g; }
};

// A default law of the named class, its parameters set (their printed lines
// are not the test's).
std::unique_ptr<LoisVisqueuses> loi(const std::string& nom, const std::vector<double>& parametres)
{
  // An unknown name gives a null pointer, which is handed back so that the caller can assert on
  // it.
  std::unique_ptr<LoisVisqueuses> l(creeLoiVisqueuseParNom(nom));
  if (!l) return l;
  testing::internal::CaptureStdout();
  // The law receives a bare pointer without a length, so the list must hold at least as many
  // values as the law reads. A longer list is allowed: the tests pass {7, 0.5} to NewtonT, which
  // takes one parameter.
  l->setParametres(parametres.data());
  testing::internal::GetCapturedStdout();
  return l;
}

// Temperatures are in degrees Celsius, hence the 273.15, and 8.314 is the gas constant in J/(mol
// K). The factor is 1 at t = tref, and 1 everywhere when ea = 0. With ea = 50000 and tref = 200, t
// = 250 gives about 0.29677.
double arrhenius(double ea, double tref, double t)
{
  return std::exp(ea / 8.314 * (1.0 / (t + 273.15) - 1.0 / (tref + 273.15)));
}

// Textbook forms in the shear rate gd = sqrt(2) g.
double cross(double e0, double ei, double l, double m, double gd) { return ei + (e0 - ei) / (1 + std::pow(l * gd, m)); }
// The arguments here run e0, ei, l, m, whereas the laws' parameter lists run e0, m, ei, l. So
// {1000, 0.4, 10, 0.5} becomes carreau(1000, 10, 0.5, 0.4, gd); swapping the two orders would
// still compile.
double carreau(double e0, double ei, double l, double m, double gd)
{
  // With those values and gd = 2, l * gd is 1, so the result is 10 + 990 * 2^-0.3, about 814.13.
  // With m = 1 the power is 0 and the viscosity stays at e0.
  return ei + (e0 - ei) * std::pow(1 + l * l * gd * gd, (m - 1) / 2);
}
// With a = 2 this reduces to carreau. In a law's list a comes fifth, after lambda.
double yasuda(double e0, double ei, double l, double m, double a, double gd)
{
  return ei + (e0 - ei) * std::pow(1 + std::pow(l * gd, a), (m - 1) / a);
}
// The exponential bounds the yield term: as gd tends to 0 it tends to t0 * m instead of growing
// without limit. At gd = 0 itself the form is 0/0, so it needs a rate above zero.
double papa(double t0, double m, double gd) { return t0 * (1 - std::exp(-m * gd)) / gd; }

// One law: its parameters, its isothermal viscosity and its viscosity at a
// mean temperature, as closed forms of g (and T).
struct CasLoi
{
  std::string nom;
  // Given in the order setParametres reads them, and at full length, since the size is also
  // checked against nbParametres.
  std::vector<double> parametres;
  std::function<double(double)> viscosite;
  // The second argument is the mean of the nodal temperatures, in degrees Celsius.
  std::function<double(double, double)> thermique;
};

// The last parameter of Bingham, HerschelBulkley and CarreauSeuil, the augmentation term, is
// deliberately non-zero and absent from the closed forms: it must not change viscosite. For
// Casson, sqrt(6) is the square root of consistency times yield, 1.5 * 4.
std::vector<CasLoi> casLois()
{
  // A law without a thermal form is expected to answer 0 from viscositeThermique, not its
  // isothermal viscosity.
  const auto zero = [](double, double) { return 0.0; };
  return {
    {"Newton", {3.5}, [](double) { return 3.5; }, zero},
    {"Puissance", {1000, 0.3}, [](double g) { return 1000 * std::pow(r2 * g, -0.7); }, zero},
    {"Cross", {1000, 0.4, 10, 0.5}, [](double g) { return cross(1000, 10, 0.5, 0.4, r2 * g); }, zero},
    {"Carreau", {1000, 0.4, 10, 0.5}, [](double g) { return carreau(1000, 10, 0.5, 0.4, r2 * g); }, zero},
    {"CarreauYasuda", {800, 0.3, 5, 0.7, 1.5}, [](double g) { return yasuda(800, 5, 0.7, 0.3, 1.5, r2 * g); }, zero},
    {"Papanastasiou", {2, 50, 10}, [](double g) { return 2 + papa(10, 50, r2 * g); }, zero},
    {"PapanastasiouNL", {3, 40, 10, 0.6},
     [](double g) { return 3 * std::pow(r2 * g, -0.4) + papa(10, 40, r2 * g); }, zero},
    {"Bingham", {1.5, 10, 0.2}, [](double g) { return 1.5 + 10 / (r2 * g); }, zero},
    {"HerschelBulkley", {2, 0.5, 3, 0.1}, [](double g) { return 2 * std::pow(r2 * g, -0.5) + 3 / (r2 * g); }, zero},
    {"CarreauSeuil", {800, 0.3, 5, 0.7, 1.5, 20, 0.1},
     [](double g) { return yasuda(800, 5, 0.7, 0.3, 1.5, r2 * g) + 20 / (r2 * g); }, zero},
    {"Casson", {1.5, 4, 0}, [](double g) { return 1.5 + std::sqrt(6.0) / std::sqrt(r2 * g); }, zero},
    {"NewtonT", {4}, [](double) { return 4.0; }, [](double, double t) { return 4 * std::exp(-0.00564 * t); }},
    {"PuissanceT", {100, 0.4}, [](double g) { return 100 * std::pow(r2 * g, -0.6); },
     [](double g, double t) { return 100 * std::pow(r2 * g, -0.6) * std::exp(-0.00564 * t); }},
    {"NewtonArrhenius", {1000, 50000, 180}, [](double) { return 1000.0; },
     [](double, double t) { return 1000 * arrhenius(50000, 180, t); }},
    {"PuissanceArrhenius", {100, 0.4, 40000, 180}, [](double g) { return 100 * std::pow(r2 * g, -0.6); },
     [](double g, double t) { return arrhenius(40000, 180, t) * 100 * std::pow(r2 * g, -0.6); }},
    {"CrossArrhenius", {1000, 0.4, 10, 0.5, 30000, 180}, [](double g) { return cross(1000, 10, 0.5, 0.4, r2 * g); },
     [](double g, double t) {
       const double a = arrhenius(30000, 180, t);
       // The Arrhenius factor multiplies both plateau viscosities and also lambda, so temperature
       // shifts the curve along the rate axis as well as in height. The exponent 0.4 is untouched.
       return cross(a * 1000, a * 10, a * 0.5, 0.4, r2 * g);
     }},
    {"CarreauArrhenius", {1000, 0.4, 10, 0.5, 30000, 180},
     [](double g) { return cross(1000, 10, 0.5, 0.4, r2 * g); },
     [](double g, double t) {
       const double a = arrhenius(30000, 180, t);
       return carreau(a * 1000, a * 10, a * 0.5, 0.4, r2 * g);
     }},
    {"CarreauYasudaArrhenius", {800, 0.3, 5, 0.7, 1.5, 30000, 180},
     [](double g) { return yasuda(800, 5, 0.7, 0.3, 1.5, r2 * g); },
     [](double g, double t) {
       // This a is the temperature factor, not Yasuda's exponent, which appears in the next line
       // as the literal 1.5 and does not vary with temperature.
       const double a = arrhenius(30000, 180, t);
       return yasuda(a * 800, a * 5, a * 0.7, 0.3, 1.5, r2 * g);
     }},
    {"PapanastasiouArrhenius", {2, 50, 10, 30000, 180}, [](double g) { return 2 + papa(10, 50, r2 * g); },
     [](double g, double t) { return arrhenius(30000, 180, t) * 2 + papa(10, 50, r2 * g); }},
    {"PapanastasiouNLArrhenius", {3, 40, 10, 0.6, 30000, 180},
     [](double g) { return 3 * std::pow(r2 * g, -0.4) + papa(10, 40, r2 * g); },
     [](double g, double t) { return arrhenius(30000, 180, t) * 3 * std::pow(r2 * g, -0.4) + papa(10, 40, r2 * g); }},
  };
}

// The tolerance is relative to b when |b| exceeds 1 and absolute below that, so an expected 0 can
// still be matched. For b = 1000 and 1e-12 the allowed gap is 1e-9. The reference goes second, and
// a NaN on either side gives false.
bool proche(double a, double b, double relatif) { return std::fabs(a - b) <= relatif * std::max(1.0, std::fabs(b)); }

} // namespace

TEST(LoisVisqueuses, VingtLignesDansLOrdreEtUnPrototypeParNom)
{
  std::vector<std::string> listees;
  std::istringstream flux(listingEnregistrement);
  // Keeps the lines that begin with the registry's prefix, which is 17 characters long, and cuts
  // it off to leave the bare name. Lines of other registries are skipped.
  for (std::string ligne; std::getline(flux, ligne);)
    if (ligne.rfind("LoisVisqueuses : ", 0) == 0) listees.push_back(ligne.substr(17));
  // Comparing whole vectors catches a missing, repeated or misplaced law at once.
  EXPECT_EQ(listees, catalogueLois);
  // Their lines come as one run right after ISFulcher's.
  std::string run = "ItemSolveur : ISFulcher\n";
  for (const std::string& nom : catalogueLois) run += "LoisVisqueuses : " + nom + "\n";
  // The previous check ignores foreign lines, so this one looks for the block in a single piece:
  // another registry's line in the middle would break the match.
  EXPECT_NE(listingEnregistrement.find(run), std::string::npos);

  EXPECT_EQ(registreLoisVisqueuses().taille(), catalogueLois.size());
  for (const std::string& nom : catalogueLois) {
    LoisVisqueuses* prototype = registreLoisVisqueuses().trouve(nom);
    // A fatal assertion, because the pointer is dereferenced on the next line.
    ASSERT_NE(prototype, nullptr) << nom;
    EXPECT_EQ(prototype->nomType(), nom);
    std::unique_ptr<LoisVisqueuses> l(creeLoiVisqueuseParNom(nom));
    ASSERT_TRUE(l) << nom;
    EXPECT_EQ(l->nomType(), nom);
  }

  // Quiet: no line at all.
  const bool verbeux = modeVerbeux;
  // The flag is global, so its earlier value is saved above and put back once both constructions
  // are done; otherwise later tests would inherit it.
  modeVerbeux = false;
  testing::internal::CaptureStdout();
  // Constructing with exemplaire takes the registering path, whose printed line depends on
  // modeVerbeux. The object is static so that it lives beyond this test.
  static std::unique_ptr<Newton> silencieux(new Newton(exemplaire));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  modeVerbeux = true;
  testing::internal::CaptureStdout();
  static std::unique_ptr<Casson> bavard(new Casson(exemplaire));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "LoisVisqueuses : Casson\n");
  modeVerbeux = verbeux;
  // The first prototype of a name stays.
  EXPECT_NE(registreLoisVisqueuses().trouve("Newton"), silencieux.get());
  EXPECT_NE(registreLoisVisqueuses().trouve("Casson"), bavard.get());
}

TEST(LoisVisqueuses, FabriquesParBlocEtParNom)
{
  DossierTemporaire dossier;
  const std::string fichier = (dossier.chemin / "lois.kwd").string();
  // The stream is a temporary destroyed at the end of this statement, so the text is flushed and
  // the file closed before ManagerDeFichier opens it. Block A names a known type, B has no Type
  // key and C names an unknown type.
  std::ofstream(fichier) << "{ A= { Type= Carreau } { Cle= 1 } }\n{ B= { Cle= 1 } }\n{ C= { Type= Inconnue } }\n";
  const bool verbeux = modeVerbeux;
  const int verbeuxDonnees = modeVerbeuxDonnees;
  // Both verbosity switches are off just while the file is read, and they are restored before the
  // factory calls, whose output is compared exactly.
  modeVerbeux = false;
  modeVerbeuxDonnees = 0;
  ManagerDeFichier donnees(fichier);
  modeVerbeux = verbeux;
  modeVerbeuxDonnees = verbeuxDonnees;
  std::unique_ptr<ManagerDeFichier> a(donnees.creeManagerCle("A")), b(donnees.creeManagerCle("B")),
    c(donnees.creeManagerCle("C"));

  testing::internal::CaptureStdout();
  std::unique_ptr<LoisVisqueuses> carreau(creeLoiVisqueuse(a.get()));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "On utilise une loi de type : Carreau\n");
  ASSERT_NE(dynamic_cast<Carreau*>(carreau.get()), nullptr);
  EXPECT_EQ(carreau->nbParametres, 4);
  // A law from a block starts from the defaults: eta0 = 1 and m = 1.
  Taux g(3.0);
  EXPECT_DOUBLE_EQ(carreau->viscosite(&g.champ), 1.0);

  testing::internal::CaptureStdout();
  // A block without a Type key and a null manager are both ordinary cases: null comes back and
  // nothing is printed.
  EXPECT_EQ(creeLoiVisqueuse(b.get()), nullptr);
  EXPECT_EQ(creeLoiVisqueuse(nullptr), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  testing::internal::CaptureStdout();
  EXPECT_EQ(creeLoiVisqueuse(c.get()), nullptr);
  // Names are case sensitive: Bingham is registered, bingham is not found.
  EXPECT_EQ(creeLoiVisqueuseParNom("bingham"), nullptr);
  const std::string messages = testing::internal::GetCapturedStdout();
  // The chosen type is announced before the lookup fails, so the announcement must come directly
  // ahead of the warning. The rest of the warning is checked just for the name it concerns.
  EXPECT_NE(messages.find("On utilise une loi de type : Inconnue\nAttention : "), std::string::npos) << messages;
  EXPECT_NE(messages.find("Inconnue"), std::string::npos);
  EXPECT_NE(messages.find("bingham"), std::string::npos);

  // The base answers what it does not provide.
  LoisVisqueuses nue;
  testing::internal::CaptureStdout();
  EXPECT_EQ(nue.nomType(), "");
  EXPECT_EQ(nue.nouveau(a.get()), nullptr);
  EXPECT_EQ(nue.nouveauDefaut(), nullptr);
  // One line for each of the three calls above. The numeric calls below come after the capture
  // ends, so their output is not constrained here.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Pas implemente dans LoisVisqueuses!!!\n"
                                                      "Pas implemente dans LoisVisqueuses!!!\n"
                                                      "Pas implemente dans LoisVisqueuses!!!\n");
  const double t[] = {1, 2};
  EXPECT_EQ(nue.viscosite(&g.champ), 0.0);
  EXPECT_EQ(nue.viscositeThermique(&g.champ, t, 2), 0.0);
  // The value -1 means the law has no yield stress, as distinct from a yield law whose threshold
  // is 0.
  EXPECT_EQ(nue.donneSeuil(), -1.0);
  EXPECT_EQ(nue.afficheParametres(), 0);
}

TEST(LoisVisqueuses, ViscositesContreLeursFormesFermees)
{
  const double temperatures[] = {190, 210}; // the laws see their mean, 200
  for (const CasLoi& c : casLois()) {
    std::unique_ptr<LoisVisqueuses> l = loi(c.nom, c.parametres);
    ASSERT_TRUE(l) << c.nom;
    EXPECT_EQ(l->nbParametres, static_cast<int>(c.parametres.size())) << c.nom;
    // These values span shear rates from about 0.07 to 57, so the plateaus, the transition and the
    // yield-dominated range are all exercised.
    for (double g : {0.05, 0.7, 3.0, 40.0}) {
      Taux taux(g);
      EXPECT_TRUE(proche(l->viscosite(&taux.champ), c.viscosite(g), 1e-12)) << c.nom << " g=" << g;
      EXPECT_TRUE(proche(l->viscositeThermique(&taux.champ, temperatures, 2), c.thermique(g, 200.0), 1e-12))
        << c.nom << " g=" << g;
    }
  }
}

TEST(LoisVisqueuses, DeriveesContreDifferencesFinies)
{
  const double temperatures[] = {170, 230};
  for (const CasLoi& c : casLois()) {
    std::unique_ptr<LoisVisqueuses> l = loi(c.nom, c.parametres);
    ASSERT_TRUE(l) << c.nom;
    for (double g : {0.05, 0.7, 3.0, 40.0}) {
      // The step is proportional to g, which keeps g - h positive and the relative error similar
      // at 0.05 and at 40.
      const double h = 1e-6 * g;
      Taux plus(g + h), moins(g - h), taux(g);
      const double fd = (l->viscosite(&plus.champ) - l->viscosite(&moins.champ)) / (2 * h);
      // The derivative is taken with respect to the stored value g, not gd, so it carries the
      // factor sqrt(2) of the chain rule.
      EXPECT_TRUE(proche(l->deriveeViscosite(&taux.champ), fd, 1e-6)) << c.nom << " g=" << g;
      const double fdT =
        (l->viscositeThermique(&plus.champ, temperatures, 2) - l->viscositeThermique(&moins.champ, temperatures, 2)) /
        (2 * h);
      EXPECT_TRUE(proche(l->deriveeViscositeThermique(&taux.champ, temperatures, 2), fdT, 1e-6))
        << c.nom << " g=" << g;
    }
  }
  // The temperature derivative of the two exponential laws.
  for (const char* nom : {"NewtonT", "PuissanceT"}) {
    std::unique_ptr<LoisVisqueuses> l = loi(nom, {7, 0.5});
    Taux taux(2.0);
    // Each temperature array holds one value, so the mean is that value and the difference is
    // taken in temperature at a fixed rate. The step is absolute, in degrees.
    const double h = 1e-4, t = 120, haut[] = {t + h}, bas[] = {t - h}, milieu[] = {t};
    const double fd = (l->viscositeThermique(&taux.champ, haut, 1) - l->viscositeThermique(&taux.champ, bas, 1)) / (2 * h);
    EXPECT_TRUE(proche(l->deriveeViscositeTemperature(&taux.champ, milieu, 1), fd, 1e-7)) << nom;
  }
}

TEST(LoisVisqueuses, ValeursDeReference)
{
  Taux unSurRacine2(1.0 / r2), dix(10.0), deux(2.0), micro(1e-6), rac2(r2);
  EXPECT_NEAR(loi("Puissance", {1000, 0.3})->viscosite(&dix.champ), 156.545, 1e-3);
  // Differentiating the power law gives (m - 1) * eta / g, here -0.7 * 156.545 / 10.
  EXPECT_NEAR(loi("Puissance", {1000, 0.3})->deriveeViscosite(&dix.champ), -10.958, 1e-3);
  // At gd = 2, lambda * gd is 1, so the denominator is 2 for whatever exponent: 10 + 990 / 2 =
  // 505.
  EXPECT_NEAR(loi("Cross", {1000, 0.4, 10, 0.5})->viscosite(&rac2.champ), 505, 1e-9);
  EXPECT_NEAR(loi("Carreau", {1000, 0.4, 10, 0.5})->viscosite(&rac2.champ), 814.13, 1e-2);
  EXPECT_NEAR(loi("Bingham", {1, 10, 0})->viscosite(&unSurRacine2.champ), 11, 1e-12);
  // The derivative of 10 / (sqrt(2) g) is -10 / (sqrt(2) g^2), which at g^2 = 1/2 gives -20 /
  // sqrt(2).
  EXPECT_NEAR(loi("Bingham", {1, 10, 0})->deriveeViscosite(&unSurRacine2.champ), -14.142136, 1e-6);
  EXPECT_NEAR(loi("Papanastasiou", {1, 1000, 10})->viscosite(&unSurRacine2.champ), 11, 1e-12);
  // Near rest the yield term approaches its limit 10 * 1000 = 10000; with m * gd about 0.0014 it
  // falls short by half that fraction, giving 9992.93.
  EXPECT_NEAR(loi("Papanastasiou", {1, 1000, 10})->viscosite(&micro.champ) - 1, 9992.93, 1e-2);
  EXPECT_NEAR(loi("HerschelBulkley", {2, 0.5, 3, 0})->viscosite(&deux.champ), 2.2498, 1e-4);
  EXPECT_NEAR(loi("HerschelBulkley", {2, 0.5, 3, 0})->deriveeViscosite(&deux.champ), -0.8276, 1e-4);
  EXPECT_NEAR(loi("Casson", {1, 4, 0})->viscosite(&unSurRacine2.champ), 3, 1e-12);
  const double t200[] = {200}, t250[] = {250}, t100[] = {100};
  EXPECT_NEAR(loi("NewtonArrhenius", {1000, 50000, 200})->viscositeThermique(&deux.champ, t200, 1), 1000, 1e-9);
  EXPECT_NEAR(loi("NewtonArrhenius", {1000, 50000, 200})->viscositeThermique(&deux.champ, t250, 1), 296.77, 1e-2);
  EXPECT_NEAR(loi("NewtonArrhenius", {1000, 0, 200})->viscositeThermique(&deux.champ, t250, 1), 1000, 1e-12);
  EXPECT_NEAR(loi("NewtonT", {1})->viscositeThermique(&deux.champ, t100, 1), 0.56893, 1e-5);
  // The factor is exp(-0.00564 T), so its derivative is -0.00564 * 0.56893.
  EXPECT_NEAR(loi("NewtonT", {1})->deriveeViscositeTemperature(&deux.champ, t100, 1), -0.0032088, 1e-7);
  EXPECT_EQ(loi("NewtonT", {1})->viscosite(&deux.champ), 1.0);
}

TEST(LoisVisqueuses, DefautsEtSeuils)
{
  Taux g(0.8);
  std::unique_ptr<LoisVisqueuses> bingham(creeLoiVisqueuseParNom("Bingham"));
  // A fresh Bingham law already reports a threshold, 0, where Newton on the next line reports -1.
  EXPECT_EQ(bingham->donneSeuil(), 0.0);
  EXPECT_EQ(loi("Newton", {2})->donneSeuil(), -1.0);
  EXPECT_EQ(std::unique_ptr<LoisVisqueuses>(creeLoiVisqueuseParNom("Cross"))->viscosite(&g.champ), 0.5);
  for (const char* nom : {"Carreau", "CarreauYasuda", "Puissance"}) {
    std::unique_ptr<LoisVisqueuses> l(creeLoiVisqueuseParNom(nom));
    EXPECT_DOUBLE_EQ(l->viscosite(&g.champ), 1.0) << nom;
    EXPECT_EQ(l->deriveeViscosite(&g.champ), 0.0) << nom;
  }
  std::unique_ptr<LoisVisqueuses> b = loi("Bingham", {1, 10, 0.3});
  EXPECT_EQ(b->donneSeuil(), 10);
  EXPECT_EQ(b->donneTermeAugmentation(), 0.3);
  // The yield part 10 / gd is left out, so just the plastic viscosity 1 remains, independent of
  // the rate.
  EXPECT_EQ(b->viscositeSansSeuil(&g.champ), 1);
  std::unique_ptr<LoisVisqueuses> casson = loi("Casson", {1, 4, 0.2});
  EXPECT_EQ(casson->donneSeuil(), 4);
  // For Casson the expected value is 1 + 4 / gd, about 4.54, whereas viscosite uses sqrt(1 * 4) /
  // sqrt(gd).
  EXPECT_DOUBLE_EQ(casson->viscositeSansSeuil(&g.champ), 1 + 4 / (r2 * 0.8));
  std::unique_ptr<LoisVisqueuses> cs = loi("CarreauSeuil", {800, 0.3, 5, 0.7, 1.5, 20, 0.1});
  EXPECT_EQ(cs->donneSeuil(), 20);
  EXPECT_EQ(cs->donneTermeAugmentation(), 0.1);
  EXPECT_DOUBLE_EQ(cs->viscositeSansSeuil(&g.champ), yasuda(800, 5, 0.7, 0.3, 1.5, r2 * 0.8));
  for (const char* nom : {"Papanastasiou", "PapanastasiouNL", "NewtonArrhenius", "CarreauArrhenius"}) {
    // Seven values are enough for the longest of these lists. Papanastasiou's third parameter, 50,
    // acts as a yield stress in its viscosity, yet donneSeuil still answers -1.
    std::unique_ptr<LoisVisqueuses> l = loi(nom, {1, 100, 50, 1, 0, 0, 0});
    EXPECT_EQ(l->donneSeuil(), -1.0) << nom;
    EXPECT_EQ(l->viscositeSansSeuil(&g.champ), 0.0) << nom;
  }
}

TEST(LoisVisqueuses, EtapesDeParametres)
{
  Taux g(0.8);
  // Cross's count of 4 stores positions 2 and 3 as regularisations too.
  std::unique_ptr<LoisVisqueuses> cross = loi("Cross", {1000, 0.4, 10, 0.5});
  // The cast reaches members that the base class does not offer; the pointer does not own the law
  // and is valid as long as cross is.
  auto* c = dynamic_cast<Cross*>(cross.get());
  EXPECT_EQ(c->regReo, 10);
  // The fourth parameter is stored squared: 0.5 * 0.5.
  EXPECT_EQ(c->ebpReg2, 0.25);
  // CarreauYasuda's count of 5 leaves them as they were.
  std::unique_ptr<LoisVisqueuses> cy = loi("CarreauYasuda", {1000, 0.4, 10, 0.5, 2});
  auto* y = dynamic_cast<CarreauYasuda*>(cy.get());
  // Marker values that no parameter below equals, so any write by the second setParametres would
  // show.
  y->regReo = 7, y->ebpReg2 = 9;
  testing::internal::CaptureStdout();
  // The temporary vector lives until the end of the full statement, so its data stays valid
  // throughout the call.
  y->setParametres(std::vector<double>{500, 0.3, 1, 0.2, 1.5}.data());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(y->regReo, 7);
  EXPECT_EQ(y->ebpReg2, 9);
  // HerschelBulkley: RegReo = tau0 and EbpReg^2 = r^2 in its viscosity
  // without yield term.
  std::unique_ptr<LoisVisqueuses> hb = loi("HerschelBulkley", {2, 0.5, 3, 0.4});
  // Here 0.64 is g^2 and 0.16 is 0.4^2, and the exponent -0.25 is (m - 1) / 2. The 1.5, once
  // doubled, contributes tau0 = 3. The total is about 4.78.
  EXPECT_DOUBLE_EQ(hb->viscositeSansSeuil(&g.champ),
                   2 * (std::pow(2.0, -0.25) * std::pow(0.64 + 0.16, -0.25) + 1.5));
  EXPECT_EQ(hb->donneSeuil(), 3);
  EXPECT_EQ(hb->donneTermeAugmentation(), 0.4);
  std::unique_ptr<LoisVisqueuses> hbDefaut(creeLoiVisqueuseParNom("HerschelBulkley"));
  EXPECT_DOUBLE_EQ(hbDefaut->viscositeSansSeuil(&g.champ), 1.0);
  // PuissanceArrhenius leaves the regularisations alone.
  std::unique_ptr<LoisVisqueuses> pa = loi("PuissanceArrhenius", {100, 0.4, 40000, 180});
  // The third parameter is 40000, an activation energy; it must not end up in regReo.
  EXPECT_EQ(dynamic_cast<Puissance*>(pa.get())->regReo, 0);

  // From fields: the first value of node 0 of each set, in order.
  std::vector<std::unique_ptr<Taux>> champs;
  std::vector<SimplexChampDefaut*> adresses;
  // The order is that of setParametres: e0, m, ei, lambda, a. The sixth value, 77, is beyond the
  // law's count of 5 and must have no effect.
  for (double v : {900.0, 0.5, 3.0, 0.25, 1.8, 77.0}) {
    // Each Taux is allocated separately because its address is kept: growth of the vector moves
    // the pointers, not the objects.
    champs.emplace_back(new Taux(v));
    adresses.push_back(&champs.back()->champ);
  }
  std::unique_ptr<LoisVisqueuses> parChamps(creeLoiVisqueuseParNom("CarreauYasuda"));
  testing::internal::CaptureStdout();
  parChamps->setParametresChamps(adresses.data());
  testing::internal::GetCapturedStdout();
  EXPECT_DOUBLE_EQ(parChamps->viscosite(&g.champ), yasuda(900, 3, 0.25, 0.5, 1.8, r2 * 0.8));
}

TEST(LoisVisqueuses, ArrheniusEgalesALeurBaseATref)
{
  const double tref[] = {180};
  const std::vector<std::pair<const char*, const char*>> paires = {
    {"NewtonArrhenius", "Newton"},         {"PuissanceArrhenius", "Puissance"},
    {"CrossArrhenius", "Cross"},           {"CarreauYasudaArrhenius", "CarreauYasuda"},
    {"PapanastasiouArrhenius", "Papanastasiou"}, {"PapanastasiouNLArrhenius", "PapanastasiouNL"}};
  // Entry i belongs to pair i above. Every list ends with the activation energy and a reference
  // temperature of 180, equal to tref, so each Arrhenius factor is 1.
  const std::vector<std::vector<double>> parametres = {
    {1000, 50000, 180}, {100, 0.4, 40000, 180}, {1000, 0.4, 10, 0.5, 30000, 180},
    {800, 0.3, 5, 0.7, 1.5, 30000, 180}, {2, 50, 10, 30000, 180}, {3, 40, 10, 0.6, 30000, 180}};
  for (std::size_t i = 0; i < paires.size(); ++i) {
    std::unique_ptr<LoisVisqueuses> thermique = loi(paires[i].first, parametres[i]);
    // The base law gets the same, longer list and reads just its own leading parameters. This
    // works because the thermal laws append their two values at the end.
    std::unique_ptr<LoisVisqueuses> base = loi(paires[i].second, parametres[i]);
    for (double g : {0.1, 2.0, 30.0}) {
      Taux taux(g);
      EXPECT_TRUE(proche(thermique->viscositeThermique(&taux.champ, tref, 1), base->viscosite(&taux.champ), 1e-13))
        << paires[i].first;
      EXPECT_TRUE(proche(thermique->viscosite(&taux.champ), base->viscosite(&taux.champ), 1e-13)) << paires[i].first;
    }
  }
  // CarreauArrhenius: Cross without temperatures, Carreau with them.
  std::unique_ptr<LoisVisqueuses> ca = loi("CarreauArrhenius", {1000, 0.4, 10, 0.5, 30000, 180});
  Taux taux(r2);
  EXPECT_NEAR(ca->viscosite(&taux.champ), 505, 1e-9);
  EXPECT_NEAR(ca->viscositeThermique(&taux.champ, tref, 1), 814.13, 1e-2);
  // PuissanceT against Puissance and f(T).
  std::unique_ptr<LoisVisqueuses> pt = loi("PuissanceT", {100, 0.4}), p = loi("Puissance", {100, 0.4});
  EXPECT_DOUBLE_EQ(pt->viscosite(&taux.champ), p->viscosite(&taux.champ));
  // PuissanceT has no reference temperature: its factor is 1 at 0 degrees, so at 180 it still
  // reduces the viscosity.
  EXPECT_TRUE(proche(pt->viscositeThermique(&taux.champ, tref, 1), p->viscosite(&taux.champ) * std::exp(-0.00564 * 180),
                     1e-13));
  // CarreauSeuil with tau0 = 0 is CarreauYasuda, for several a and lambda.
  for (double a : {0.8, 2.0, 3.5})
    for (double l : {0.1, 1.0, 4.0}) {
      // Lambda is the fourth value and a the fifth; the two trailing zeros are the yield stress
      // and the augmentation term.
      std::unique_ptr<LoisVisqueuses> s = loi("CarreauSeuil", {500, 0.3, 2, l, a, 0, 0});
      std::unique_ptr<LoisVisqueuses> y = loi("CarreauYasuda", {500, 0.3, 2, l, a});
      for (double g : {0.1, 5.0}) {
        Taux t(g);
        EXPECT_DOUBLE_EQ(s->viscosite(&t.champ), y->viscosite(&t.champ)) << a << " " << l;
        EXPECT_DOUBLE_EQ(s->deriveeViscosite(&t.champ), y->deriveeViscosite(&t.champ)) << a << " " << l;
      }
    }
}

TEST(LoisVisqueuses, LignesImprimees)
{
  struct Cas
  {
    const char* nom;
    std::vector<double> parametres;
    const char* attendu; // what setParametres prints
  };
  // An empty string means that setting the law prints nothing. Numbers appear with the stream's
  // default six significant digits, so 1234567 is expected as 1.23457e+06 and 0.00001 as 1e-05.
  const std::vector<Cas> cas = {
    {"Newton", {2}, ""},
    {"Puissance", {1000, 0.3}, "Parametres utilises pour la loi Puissance\nConsistance 1000\nExposant m 0.3\n"
                               "Regularisation RegReo = 0\nRegularisation EbpReg**2 = 0\n"},
    {"Cross", {1234567, 1e-5, 10, 0.5},
     "Parametres utilises pour la loi de Cross\nViscosite initiale 1.23457e+06\nViscosite infinie 10\nLambda 0.5\n"
     "Exposant m 1e-05\n"},
    {"CarreauYasuda", {800, 0.3, 5, 0.7, 1.5},
     "Parametres utilises pour la loi de Carreau Yasuda\nViscosite 800\nViscosite infinie 5\nLambda 0.7\n"
     "Exposant a 1.5\nExposant m 0.3\n"},
    {"HerschelBulkley", {2, 0.5, 3, 0.25},
     "Parametres utilises pour la loi de Herchel Bulkley\nConsistance 2\nExposant m 0.5\nSeuil 3\n"
     "Terme d'augmentation 0.25\n"},
    {"CarreauSeuil", {800, 0.3, 5, 0.7, 1.5, 20, 0.1},
     "Parametres utilises pour la loi de Carreau a seuil\nViscosite 800\nViscosite infinie 5\nLambda 0.7\n"
     "Exposant a 1.5\nExposant m 0.3\nSeuil 20\n"},
    {"Bingham", {1, 10, 0}, ""},
    {"Papanastasiou", {1, 10, 0}, ""},
    {"PuissanceArrhenius", {1, 10, 0, 3}, ""},
    {"CarreauArrhenius", {1000, 0.4, 10, 0.5, 30000, 180},
     "Les parametres utilises pour la loi de Carreau sont bases sur les : \n"
     "Parametres utilises pour la loi de Cross\nViscosite initiale 1000\nViscosite infinie 10\nLambda 0.5\n"
     "Exposant m 0.4\nParametres utilises pour la thermique : \nEnergie d'activation = 30000\n"
     "Temperature de reference = 180\n"},
    {"CarreauYasudaArrhenius", {800, 0.3, 5, 0.7, 1.5, 30000, 180.5},
     "Parametres utilises pour la loi de Carreau Yasuda\nViscosite 800\nViscosite infinie 5\nLambda 0.7\n"
     "Exposant a 1.5\nExposant m 0.3\nParametres utilises pour la thermique : \nEnergie d'activation = 30000\n"
     "Temperature de reference = 180.5\n"},
  };
  for (const Cas& c : cas) {
    // Created directly rather than through loi, which would swallow the very output being checked.
    std::unique_ptr<LoisVisqueuses> l(creeLoiVisqueuseParNom(c.nom));
    testing::internal::CaptureStdout();
    l->setParametres(c.parametres.data());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.attendu) << c.nom;
  }
  // The laws that do not print when set print on demand.
  const std::vector<std::pair<const char*, const char*>> demandes = {
    {"Newton", "Parametres utilises pour la loi Newton\nViscosite 1\n"},
    {"Casson", "Parametres utilises pour la loi de Casson\nConsistance 1\nSeuil 0\nTerme d'augmentation 0\n"},
    {"PapanastasiouNL",
     "Parametres utilises pour la loi de Papanastasiou non lineaire\nConsistance 1\nExposant n 1\nExposant m 1000\n"
     "Seuil 0\n"},
    {"NewtonT", "Parametres utilises pour la loi NewtonT\nViscosite 1\n"},
    {"PuissanceT", "Parametres utilises pour la loi PuissanceT\nConsistance 1\nExposant m 1\n"},
    {"NewtonArrhenius", "Parametres utilises pour la loi Newton\nViscosite 1\nParametres utilises pour la thermique : \n"
                        "Energie d'activation = 0\nTemperature de reference = 1\n"}};
  // No parameters are set on these laws, so the expected texts also pin the defaults, such as an
  // activation energy of 0 for NewtonArrhenius, which makes its temperature factor 1.
  for (const auto& [nom, attendu] : demandes) {
    std::unique_ptr<LoisVisqueuses> l(creeLoiVisqueuseParNom(nom));
    testing::internal::CaptureStdout();
    EXPECT_EQ(l->afficheParametres(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), attendu) << nom;
  }
}
