// The rheology laws read from a material file: the stress of each law at a
// state value inside and outside its curves, the rate derivative against
// finite differences over one time step, the elastic constants, blocks of
// the file in any order, the registry and its listing, what is printed and
// where, and the blocks the factory and the model refuse.
#include "commun/DossierTemporaire.h"
#include "commun/EnregistrementEssai.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "materiaux/LoiRheologique.h"
#include "materiaux/ModeleRheologique.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A curve of theta: `a` at 0 and `b` at 100, linear between.
struct Courbe {
  double a, b;
  double en(double theta) const
  {
    const double t = std::min(std::max(theta, 0.0), 100.0);
    return a + (b - a) * t / 100.0;
  }
};

using Coefficients = std::vector<std::pair<std::string, Courbe>>;

// The material file: one block per coefficient key, the phase "Acier"
// holding the curve (and a phase "Autre" beside it); blocks in the given
// order.
std::string materiau(const Coefficients& c)
{
  std::string t;
  for (const auto& [cle, k] : c)
    t += "{ " + cle + "= { Autre= CourbeTabulee 1 0 -1 } { Acier= CourbeTabulee 2 0 " + std::to_string(k.a) +
         " 100 " + std::to_string(k.b) + " } }\n";
  return t;
}

struct Fichiers {
  DossierTemporaire dossier;
  std::string donnees;
  // The law block "Loi" with the keys `cles`, the material file included
  // under Data.Fichier.
  Fichiers(const std::string& type, const Coefficients& c, const std::string& cles = "")
  {
    const std::string fichier = dossier / "materiau.kwd";
    std::ofstream(fichier) << materiau(c);
    donnees = dossier / "donnees.kwd";
    std::ofstream(donnees) << "{ Loi= " << (type.empty() ? "" : "{ Type= " + type + " } ")
                           << "{ Data= { Phase= Acier } { Fichier: " << fichier << " } } " << cles << " }\n";
  }
};

std::unique_ptr<LoiRheologique> cree(const Fichiers& f)
{
  ManagerDeFichier racine(f.donnees);
  std::unique_ptr<ManagerDeFichier> bloc(racine.creeManagerCle("Loi"));
  return std::unique_ptr<LoiRheologique>(creeLoiRheologique(bloc.get()));
}

const Coefficients additive = {{"Consistance_EVP", {100, 200}}, {"Sensibilite_EVP", {0.1, 0.3}}, {"H", {50, 30}},
                               {"n", {0.2, 0.4}},           {"SeuilPlasticite", {10, 20}},  {"Eb0", {1e-3, 3e-3}}};
const Coefficients multiplicative = {
    {"Consistance_EVP", {100, 140}}, {"Eb0", {0.01, 0.03}},         {"Ecrouissage", {0.2, 0.4}},
    {"Sensibilite_EVP", {0.1, 0.2}}, {"SeuilPlasticite", {50, 30}}, {"ModuleYoung", {200000, 200000}},
    {"CoefficientPoisson", {0.3, 0.3}}, {"Consistance_VP", {10, 20}}, {"Sensibilite_VP", {0.5, 0.7}},
    {"Ebp0", {1e-3, 2e-3}}};
const Coefficients hanselSpittel = {
    {"A1", {1, 2}}, {"m1", {0.1, 0.2}}, {"m2", {0.3, 0.4}}, {"m3", {0.5, 0.6}}, {"m4", {0.7, 0.8}}};
const Coefficients lineairePuissance = {{"Consistance_EVP", {10, 30}}, {"Ecrouissage", {0.5, 0.7}}, {"a", {2, 4}}};

double valeur(const Coefficients& c, const std::string& cle, double theta)
{
  for (const auto& [k, courbe] : c)
    if (k == cle) return courbe.en(theta);
  ADD_FAILURE() << cle;
  return 0.0;
}

// The stress each law should give, from the curves alone.
double sigmaAttendu(const std::string& type, double theta, double v, double e)
{
  if (type == "LoiAdditive") {
    auto c = [&](const char* k) { return valeur(additive, k, theta); };
    return c("SeuilPlasticite") + c("H") * std::pow(e + 1e-10, c("n")) +
           c("Consistance_EVP") * std::pow(v + c("Eb0"), c("Sensibilite_EVP"));
  }
  if (type == "LoiMultiplicative") {
    auto c = [&](const char* k) { return valeur(multiplicative, k, theta); };
    return c("SeuilPlasticite") + std::pow(e + c("Eb0"), c("Ecrouissage")) * c("Consistance_EVP") *
                                      std::pow(v + c("Ebp0"), c("Sensibilite_EVP"));
  }
  auto c = [&](const char* k) { return valeur(lineairePuissance, k, theta); };
  return std::sqrt(3.0) * c("Consistance_EVP") * (1.0 + c("a") * std::pow(e, c("Ecrouissage")));
}

class LoisRheologiquesEssai : public ::testing::Test {
protected:
  void SetUp() override { modeVerbeux = false; }
  void TearDown() override { modeVerbeux = true; }
};

struct Cas {
  const char* type;
  const Coefficients* coefficients;
};

TEST_F(LoisRheologiquesEssai, ContrainteEtDeriveeParDifferencesFinies)
{
  const double pas = 0.01;
  for (const Cas c : {Cas{"LoiAdditive", &additive}, Cas{"LoiMultiplicative", &multiplicative},
                      Cas{"LoiLineairePuissance", &lineairePuissance}}) {
    Fichiers f(c.type, *c.coefficients);
    auto loi = cree(f);
    ASSERT_NE(loi, nullptr) << c.type;
    EXPECT_EQ(loi->donneNomClasse(), c.type);
    EXPECT_EQ(loi->donneNom(), "Acier");
    EXPECT_EQ(loi->donneNombreParametres(), 1);
    EXPECT_EQ(loi->donneNombreCoefficients(), static_cast<int>(c.coefficients->size()));
    // The time step from node 0 of the value set.
    std::unique_ptr<SimplexChampDefaut> p(creeSimplexChamp(0, 1, 1));
    p->getValeursNoeud(0)[0] = pas;
    SimplexChamp* valeurs[1] = {p.get()};
    loi->setParametresChamps(valeurs);
    EXPECT_EQ(loi->donnePasDeTemps(), pas);
    // Inside the curves, and held at their end values outside.
    for (double theta : {37.0, -20.0, 150.0}) {
      const double v = 0.5, e = 0.2;
      double s = 0.0, ds = 0.0;
      loi->contrainte(theta, v, e, s, ds);
      EXPECT_NEAR(s, sigmaAttendu(c.type, theta, v, e), 1e-10 * std::fabs(s)) << c.type << " theta=" << theta;
      // d sigma / d rate over one step: the strain moves with the rate.
      const double h = 1e-6;
      double sp = 0.0, sm = 0.0, poubelle = 0.0;
      loi->contrainte(theta, v + h, e + pas * h, sp, poubelle);
      loi->contrainte(theta, v - h, e - pas * h, sm, poubelle);
      EXPECT_NEAR(ds, (sp - sm) / (2 * h), 1e-6 * std::max(1.0, std::fabs(ds))) << c.type << " theta=" << theta;
    }
  }
  // Hansel-Spittel reads its curves and leaves the stress as given.
  Fichiers f("LoiHanselSpittel", hanselSpittel);
  auto loi = cree(f);
  double s = 7.0, ds = 8.0;
  loi->contrainte(50.0, 0.5, 0.2, s, ds);
  EXPECT_EQ(s, 7.0);
  EXPECT_EQ(ds, 8.0);
}

TEST_F(LoisRheologiquesEssai, ConstantesElastiquesEtParametresViscoplastiques)
{
  Fichiers f("LoiMultiplicative", multiplicative);
  auto loi = cree(f);
  double mu = 0, lambda = 0, E = 0, nu = 0, c = 0;
  loi->donneElasticiteCompressible(50.0, mu, lambda, E, nu, c);
  EXPECT_NEAR(mu, 200000.0 / 2.6, 1e-7);
  EXPECT_NEAR(lambda, 200000.0 * 0.3 / (1.3 * 0.4), 1e-7);
  EXPECT_EQ(E, 200000.0);
  EXPECT_NEAR(nu, 0.3, 1e-15);
  EXPECT_NEAR(c, 6e-6, 1e-18);
  double p[7] = {};
  loi->donneParametresViscoplastiques(50.0, p[0], p[1], p[2], p[3], p[4], p[5], p[6]);
  const char* cles[7] = {"Consistance_EVP", "Sensibilite_EVP", "Ecrouissage", "Eb0",
                         "Consistance_VP",  "Sensibilite_VP",  "Ebp0"};
  for (int k = 0; k < 7; ++k) EXPECT_NEAR(p[k], valeur(multiplicative, cles[k], 50.0), 1e-12) << cles[k];
  // Laws without elastic constants write nothing.
  Fichiers fa("LoiAdditive", additive);
  auto autre = cree(fa);
  mu = -1;
  autre->donneElasticite(50.0, mu, lambda, E, nu);
  EXPECT_EQ(mu, -1);
}

TEST_F(LoisRheologiquesEssai, BlocsDansUnOrdreQuelconque)
{
  Coefficients inverse(additive.rbegin(), additive.rend());
  Fichiers a("LoiAdditive", additive), b("LoiAdditive", inverse);
  auto la = cree(a), lb = cree(b);
  double sa = 0, dsa = 0, sb = 0, dsb = 0;
  la->contrainte(42.0, 0.3, 0.1, sa, dsa);
  lb->contrainte(42.0, 0.3, 0.1, sb, dsb);
  EXPECT_EQ(sa, sb);
  EXPECT_EQ(dsa, dsb);
}

TEST_F(LoisRheologiquesEssai, RegistreEtFabriqueParNom)
{
  const char* noms[4] = {"LoiAdditive", "LoiMultiplicative", "LoiHanselSpittel", "LoiLineairePuissance"};
  std::size_t position = 0;
  for (const char* nom : noms) {
    EXPECT_NE(registreLoisRheologiques().trouve(nom), nullptr) << nom;
    // Listed at load in this order.
    const std::size_t p = listingEnregistrement.find(std::string("LoiRheologique : ") + nom + "\n", position);
    EXPECT_NE(p, std::string::npos) << nom;
    position = p;
  }
  EXPECT_EQ(registreLoisRheologiques().taille(), 4u);
  std::unique_ptr<LoiRheologique> defaut(creeLoiRheologiqueParNom("LoiHanselSpittel"));
  ASSERT_NE(defaut, nullptr);
  EXPECT_EQ(defaut->donneNombreCoefficients(), 9);
  EXPECT_EQ(defaut->donnePasDeTemps(), 0.0);
  EXPECT_EQ(creeLoiRheologiqueParNom("loiadditive"), nullptr);
}

// The coefficients print on the master when verbose (the last evaluation's
// values, 0 before any); nothing otherwise.
TEST_F(LoisRheologiquesEssai, AffichageDesParametres)
{
  Fichiers f("LoiLineairePuissance", lineairePuissance);
  auto loi = cree(f);
  testing::internal::CaptureStdout();
  loi->afficheParametres();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  modeVerbeux = true;
  testing::internal::CaptureStdout();
  loi->afficheParametres();
  double s = 0, ds = 0;
  loi->contrainte(50.0, 0.0, 0.3, s, ds);
  loi->afficheParametres();
  const std::string sortie = testing::internal::GetCapturedStdout();
  EXPECT_NE(sortie.find("Parametres de la loi lineaire puissance:\n   Consistance     : 0\n"), std::string::npos)
      << sortie;
  // The consistency printed after a stress is the scaled one.
  char ligne[64];
  std::snprintf(ligne, sizeof ligne, "   Consistance     : %g\n", 20.0 * std::sqrt(3.0));
  EXPECT_NE(sortie.find(ligne), std::string::npos) << sortie;
  EXPECT_NE(sortie.find("   a     : 3\n"), std::string::npos) << sortie;
}

// Standard output to the error stream, which the death tests read.
template <class F>
void sortieSurErreur(F f)
{
  std::fflush(stdout);
  dup2(2, 1);
  f();
}

TEST_F(LoisRheologiquesEssai, BlocsRefuses)
{
  Coefficients sansEb0(additive.begin(), additive.end() - 1);
  struct Refus {
    const char* nom;
    std::string type;
    const Coefficients* coefficients;
    std::string cles;
    std::string message;
  };
  const std::vector<Refus> table = {
      {"sans type", "", &additive, "", "Erreur : creation de la LoiRheologique \nLa Cle  est introuvable !"},
      {"type inconnu", "Newton", &additive, "", "La Cle Newton est introuvable !"},
      {"coefficient absent", "LoiAdditive", &sansEb0, "", "LoiRheologique: la cle Eb0 n'existe pas dans le fichier"},
  };
  for (const Refus& r : table) {
    Fichiers f(r.type, *r.coefficients, r.cles);
    EXPECT_EXIT(sortieSurErreur([&] { cree(f); }), ::testing::ExitedWithCode(1), r.message) << r.nom;
  }
  // Blocks without a phase, without a file, or a phase without its curve.
  DossierTemporaire dossier;
  const std::string fichier = dossier / "materiau.kwd";
  std::ofstream(fichier) << materiau(additive);
  const std::vector<std::pair<std::string, std::string>> blocs = {
      {"{ Type= LoiAdditive } { Data= { Fichier: " + fichier + " } }", "La cle Data.Phase n'existe pas"},
      {"{ Type= LoiAdditive } { Data= { Phase= Acier } }",
       "Erreur : LoiRheologique LoiAdditive \\(phase Acier\\) : la cle Data.Fichier n'existe pas"},
      {"{ Type= LoiAdditive } { Data= { Phase= Fonte } { Fichier: " + fichier + " } }",
       "Erreur : creation de la fonction tabulee"},
      // A file this process cannot read: every key would look absent.
      {"{ Type= LoiAdditive } { Data= { Phase= Acier } { Fichier: " + dossier / "absent.kwd" + " } }",
       "Erreur : LoiRheologique LoiAdditive : le fichier de materiau .*absent.kwd ne peut etre lu sur ce processus"},
  };
  int k = 0;
  for (const auto& [bloc, message] : blocs) {
    const std::string donnees = dossier / ("donnees" + std::to_string(k++) + ".kwd");
    std::ofstream(donnees) << "{ Loi= " << bloc << " }\n";
    EXPECT_EXIT(sortieSurErreur([&] {
                  ManagerDeFichier racine(donnees);
                  std::unique_ptr<ManagerDeFichier> b(racine.creeManagerCle("Loi"));
                  creeLoiRheologique(b.get());
                }),
                ::testing::ExitedWithCode(1), message)
        << bloc;
  }
}

// The model: no law block, no count, fewer names than the count; a count
// of 0 reads no name and leaves the time step alone.
TEST_F(LoisRheologiquesEssai, ModeleRheologique)
{
  DossierTemporaire dossier;
  const std::string fichier = dossier / "materiau.kwd";
  std::ofstream(fichier) << materiau(additive);
  const std::string loi = "{ Type= LoiAdditive } { Data= { Phase= Acier } { Fichier: " + fichier + " } }";
  int k = 0;
  // The model owns its block, a view on the root: the roots outlive it.
  std::vector<std::unique_ptr<ManagerDeFichier>> racines;
  auto modele = [&](const std::string& texte) {
    const std::string donnees = dossier / ("modele" + std::to_string(k++) + ".kwd");
    std::ofstream(donnees) << "{ Rheo= { Type= ModeleRheologique } " << texte << " }\n";
    racines.push_back(std::make_unique<ManagerDeFichier>(donnees));
    return std::make_unique<ModeleRheologique>(racines.back()->creeManagerCle("Rheo"));
  };
  const std::vector<std::pair<std::string, std::string>> refus = {
      {"", "Probleme : la cle LoiRheologique n'existe pas!!!"},
      {"{ Data= { LoiRheologique= " + loi + " } }", "Probleme : la cle NbChampParametre n'existe pas!!!"},
      {"{ Data= { LoiRheologique= " + loi + " { NbChampParametre= 2 } { ChampParametre= Pas } } }",
       "Erreur : la cle ChampParametre du modele Rheo ne contient pas les 2 noms annonces"},
      {"{ Data= { LoiRheologique= " + loi + " { NbChampParametre= 1 } } }",
       "Erreur : ModeleRheologique Rheo : NbChampParametre vaut 1, la cle ChampParametre nomme 0 champs"},
  };
  for (const auto& [texte, message] : refus)
    EXPECT_EXIT(sortieSurErreur([&] { modele(texte); }), ::testing::ExitedWithCode(1), message) << texte;
  testing::internal::CaptureStdout();
  auto m = modele("{ Data= { LoiRheologique= " + loi + " { NbChampParametre= 0 } } }");
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Attention : la cle ChampParametre n'existe pas!!!"),
            std::string::npos);
  ASSERT_NE(m->donneLoi(), nullptr);
  m->Resoudre();
  EXPECT_EQ(m->donneLoi()->donnePasDeTemps(), 0.0);
  EXPECT_EQ(std::string(m->getType()), "ModeleRheologique");
  m.reset();
}

}  // namespace
