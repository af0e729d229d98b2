// The enthalpy thermal solvers: the two line searches, the stop test and the
// face mirrors over tables of cases; the settings read from solver blocks and
// material files; the conversion paths of the increment solver on real
// fields; and one implicit step of a heat problem with phase change, solved
// by both solvers with the test law and element, which must end with the
// same iterations and temperatures at every process count.
#include <petscsys.h>

#include "ChaleurEssai.h"
#include "ElementEnthalpieEssai.h"
#include "ProblemeP1Essai.h"

#include "commun/DossierTemporaire.h"
#include "commun/LoiEnthalpieEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "solveurs/MateriauxEnthalpie.h"
#include "solveursglobaux/SolveurNonLineaireThermique.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace essai;
using Arret = SolveurNonLineaire::Arret;
using Miroir = SolveurNonLineaireThermique::Miroir;

namespace {

void enregistre()
{
  static bool fait = false;
  if (fait) return;
  fait = true;
  modeVerbeux = false;
  enregistreExemplaires();
  installeMateriauxEssai();
}

// A solver of the type from a block with the keys and a "Fichier" linked to
// a material file holding `materiau`.
std::unique_ptr<SolveurMatriciel> depuisBloc(const DossierTemporaire& dossier, const std::string& type,
                                             const std::string& cles, const std::string& materiau)
{
  static int numero = 0;
  const std::string n = std::to_string(++numero);
  const std::string loi = dossier / ("materiau_" + n + ".kwd");
  std::ofstream(loi) << materiau << "\n";
  const std::string fichier = dossier / ("solveur_" + n + ".kwd");
  std::ofstream(fichier) << "{ Solveur= { Type= " << type << " } " << cles << " { Fichier: " << loi << " } }\n";
  ManagerDeFichier donnees(fichier);
  std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle("Solveur"));
  return std::unique_ptr<SolveurMatriciel>(SolveurMatriciel::creeSolveurMatriciel(bloc.get()));
}

// --- Line searches ---------------------------------------------------------------------

// A state that records the factors applied; the residual of factor a is g(a).
struct RechercheEssai {
  std::vector<double> appliques;
  double courant = 1.0;
  SolveurNonLineaire::PasRecherche pas(std::function<double(double)> g)
  {
    SolveurNonLineaire::PasRecherche p;
    p.applique = [this](double a) {
      appliques.push_back(a);
      courant = a;
    };
    p.residu = [this, g] { return g(courant); };
    return p;
  }
};

std::vector<double> facteurs(double base, int n, bool moities)
{
  std::vector<double> v;
  double a = 1.0;
  for (int k = 1; k <= n; ++k) {
    a = moities ? a * 0.5 : 1.0 / std::pow(base, k);
    v.push_back(a);
  }
  return v;
}

void compare(const std::vector<double>& obtenu, const std::vector<double>& attendu, const char* nom)
{
  ASSERT_EQ(obtenu.size(), attendu.size()) << nom;
  for (std::size_t i = 0; i < obtenu.size(); ++i) EXPECT_DOUBLE_EQ(obtenu[i], attendu[i]) << nom << " " << i;
}

std::vector<double> avec(std::vector<double> v, std::initializer_list<double> suite)
{
  v.insert(v.end(), suite);
  return v;
}

TEST(RechercheThermique, FormeEnthalpie)
{
  struct Cas {
    const char* nom;
    double facteur, regle, r1;
    bool arretSurCroissance;
    std::function<double(double)> g;
    std::vector<double> appliques;
    double retour, residuFinal;
    bool meilleurAnnonce = false;
  };
  const auto lineaire = [](double a) { return 10.0 * a; };
  const auto pires = [](double a) { return a < 1.0 ? 20.0 : 10.0; };
  const Cas cas[] = {
      {"sans_recherche", 1.0, 1.0, 0.9, false, lineaire, {}, -2.0, 0.9},
      {"facteur_tolere", 2.0, 1.0, 0.4, false, lineaire, {}, -2.0, 0.4},
      // Rule 1 cuts seven times (0.0078125 is the first at or below 0.01),
      // the last trial staying in place.
      {"regle_1", 1.0, 1.0, 10.0, false, lineaire, facteurs(2.0, 7, true), 1.0 / 128, 10.0 / 128},
      {"regle_2", 1.0, 2.0, 10.0, false, lineaire, facteurs(1.25, 21, false), 1.0 / std::pow(1.25, 21),
       10.0 / std::pow(1.25, 21)},
      {"trois_echecs", 1.0, 1.0, 10.0, false, pires, {0.5, 0.25, 0.125, 1.0}, -1.0, 10.0},
      {"arret_sur_croissance", 1.0, 1.0, 10.0, true, pires, {0.5, 1.0}, -1.0, 10.0},
      {"egalite_prend_le_plus_petit", 1.0, 1.0, 10.0, false, [](double a) { return a < 1.0 ? 5.0 : 10.0; },
       facteurs(2.0, 7, true), 1.0 / 128, 5.0},
      {"meilleur_puis_trois_echecs", 1.0, 1.0, 10.0, false, [](double a) { return a == 0.5 ? 2.0 : 10.0; },
       {0.5, 0.25, 0.125, 0.0625, 0.5}, 0.5, 2.0, true},
  };
  for (const Cas& c : cas) {
    RechercheEssai essai;
    double residus[2] = {1.0, c.r1};
    testing::internal::CaptureStdout();
    const double retour =
        SolveurNonLineaireThermique::sousIncrementation(residus, 1.0, c.facteur, c.regle, c.arretSurCroissance,
                                                        essai.pas(c.g));
    const std::string sortie = testing::internal::GetCapturedStdout();
    compare(essai.appliques, c.appliques, c.nom);
    EXPECT_DOUBLE_EQ(retour, c.retour) << c.nom;
    EXPECT_DOUBLE_EQ(residus[1], c.residuFinal) << c.nom;
    const bool maitre = rangEssai() == 0;
    EXPECT_EQ(sortie.find("Sous Incrementation : \n") != std::string::npos, maitre && retour != -2.0) << c.nom;
    // A search ended by failures reports its best factor, unless the full
    // step came back.
    EXPECT_EQ(sortie.find("MeilleurAlpha = ") != std::string::npos, maitre && c.meilleurAnnonce) << c.nom << sortie;
  }
}

TEST(RechercheThermique, FormeIncrement)
{
  struct Cas {
    const char* nom;
    double facteur, regle, alphaMin, r1;
    int iterMax;
    bool arretSurCroissance;
    std::function<double(double)> g;
    std::vector<double> appliques;
    double retour;
  };
  const auto lineaire = [](double a) { return 10.0 * a; };
  const auto pires = [](double a) { return a < 1.0 ? 20.0 : 10.0; };
  // The test on the factor comes before each cut: the last trial lies at or
  // below AlphaMin.
  const Cas cas[] = {
      {"sans_recherche", 1.0, 1.0, 0.05, 0.9, 50, false, lineaire, {1.0}, 1.0},
      {"iter_max_nul", 1.0, 1.0, 0.05, 10.0, 0, false, lineaire, {1.0}, 1.0},
      {"regle_1", 1.0, 1.0, 0.05, 10.0, 50, false, lineaire, facteurs(2.0, 5, true), 1.0 / 32},
      {"regle_2", 1.0, 2.0, 0.05, 10.0, 50, false, lineaire, facteurs(1.4, 9, false), 1.0 / std::pow(1.4, 9)},
      {"regle_3", 1.0, 3.0, 0.05, 10.0, 50, false, lineaire, facteurs(1.1, 32, false), 1.0 / std::pow(1.1, 32)},
      {"regle_7", 1.0, 7.0, 0.05, 10.0, 50, false, lineaire, facteurs(1.25, 14, false), 1.0 / std::pow(1.25, 14)},
      {"alpha_min_0_3", 1.0, 1.0, 0.3, 10.0, 50, false, lineaire, {0.5, 0.25}, 0.25},
      {"deux_echecs", 1.0, 1.0, 0.05, 10.0, 50, false, pires, {0.5, 0.25, 1.0}, 1.0},
      {"arret_sur_croissance", 1.0, 1.0, 0.05, 10.0, 50, true, pires, {0.5, 1.0}, 1.0},
      {"egalite_n_ameliore_pas", 1.0, 1.0, 0.05, 10.0, 50, false, [](double) { return 10.0; }, {0.5, 0.25, 1.0},
       1.0},
      {"echec_sous_alpha_min", 1.0, 1.0, 0.3, 10.0, 50, false, [](double a) { return a == 0.5 ? 5.0 : 10.0; },
       {0.5, 0.25, 0.5}, 0.5},
      // Growth by less than the factor still searches when factor x r1 > r0.
      {"facteur_depasse", 3.0, 2.0, 0.05, 0.5, 50, false, [](double a) { return a == 1.0 ? 0.5 : 0.1; },
       avec(facteurs(1.4, 3, false), {1.0 / 1.4}), 1.0 / 1.4},
  };
  for (const Cas& c : cas) {
    RechercheEssai essai;
    double residus[2] = {1.0, c.r1};
    testing::internal::CaptureStdout();
    const double retour = SolveurNonLineaireThermique_Inc::sousIncrementation(
        residus, 1.0, c.facteur, c.regle, c.iterMax, c.alphaMin, c.arretSurCroissance, essai.pas(c.g));
    const std::string sortie = testing::internal::GetCapturedStdout();
    compare(essai.appliques, c.appliques, c.nom);
    EXPECT_DOUBLE_EQ(retour, c.retour) << c.nom;
    EXPECT_EQ(sortie.find("*     Sous Incrementation ... \n") != std::string::npos,
              rangEssai() == 0 && c.appliques.size() > 1)
        << c.nom;
  }
}

TEST(ArretThermique, Table)
{
  struct Cas {
    const char* nom;
    int k;
    double epsilonResidu, r1, r, m, rapport, L0, L1;
    Arret attendu;
  };
  // IterMax 10, EpsilonT 0.01, Epsilon 1e-5.
  const Cas cas[] = {
      {"premiere_iteration", 1, 0.0, 1.0, 1.0, 1e-9, 1e-9, 1.0, 1.0, Arret::aucun},
      {"rapport", 2, 0.0, 1.0, 1.0, 1.0, 0.9e-5, 1.0, 1e-3, Arret::converge},
      {"rapport_egal", 2, 0.0, 1.0, 1.0, 1.0, 1e-5, 1.0, 1e-3, Arret::aucun},
      {"temperature", 2, 0.0, 1.0, 1.0, 0.009, 1.0, 1.0, 1e-3, Arret::converge},
      {"temperature_egale", 2, 0.0, 1.0, 1.0, 0.01, 1.0, 1.0, 1e-3, Arret::aucun},
      {"stagnation", 2, 0.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.2, Arret::converge},
      {"stagnation_facteur_10_egal", 2, 0.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.1, Arret::aucun},
      {"residu_tous_passent", 2, 1e-3, 1e-3, 1.0, 0.009, 0.9e-5, 1.0, 1e-3, Arret::converge},
      {"residu_par_r", 2, 1e-3, 1.0, 1e-4, 0.009, 0.9e-5, 1.0, 1e-3, Arret::converge},
      {"residu_trop_grand", 2, 1e-3, 1.0, 1.0, 0.009, 0.9e-5, 1.0, 1.0, Arret::aucun},
      {"residu_temperature_non", 2, 1e-3, 1e-4, 1e-4, 0.02, 0.9e-5, 1.0, 1.0, Arret::aucun},
      {"residu_rapport_non", 2, 1e-3, 1e-4, 1e-4, 0.001, 1e-3, 1.0, 1.0, Arret::aucun},
      {"derniere_iteration", 10, 0.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1e-3, Arret::aucun},
      {"au_dela", 11, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0, 1.0, Arret::limite},
      {"temperature_non_finie", 2, 0.0, 1.0, 1.0, std::nan(""), 1.0, 1.0, 1e-3, Arret::nonFini},
      {"temperature_non_finie_residu", 2, 1e-3, 1e-4, 1e-4, std::nan(""), 0.9e-5, 1.0, 1.0, Arret::nonFini},
      {"temperature_infinie", 2, 0.0, 1.0, 1.0, HUGE_VAL, 1.0, 1.0, 1e-3, Arret::nonFini},
      {"rapport_zero_sur_zero", 2, 0.0, 1.0, 1.0, 0.009, std::nan(""), 1.0, 1e-3, Arret::converge},
  };
  for (const Cas& c : cas) {
    const double residus[2] = {1.0, c.r1};
    EXPECT_EQ(SolveurNonLineaireThermique_Inc::testArretThermique(c.k, 10, c.epsilonResidu, residus, c.r, 0.01, c.m,
                                                                  1e-5, c.rapport, c.L0, c.L1),
              c.attendu)
        << c.nom;
  }
}

TEST(MiroirsThermiques, Positions)
{
  struct Cas {
    const char* nom;
    std::vector<int> parSolveur;
    std::vector<std::vector<int>> enthalpie, increment; // {T, dTdH, H}
  } cas[] = {
      {"volume_seul", {10}, {}, {}},
      {"tailles_3_a_7", {10, 3, 4, 5, 6, 7},
       {{20, 19, 21}, {24, 26, 27}},
       {{16, 15, -1}, {20, 19, -1}, {25, 24, -1}}},
  };
  const auto liste = [](const std::vector<Miroir>& m) {
    std::vector<std::vector<int>> v;
    for (const Miroir& x : m) v.push_back({x.T, x.dTdH, x.H});
    return v;
  };
  for (const Cas& c : cas) {
    const int faces = static_cast<int>(c.parSolveur.size()) - 1;
    EXPECT_EQ(liste(SolveurNonLineaireThermique::positionsMiroir(c.parSolveur.data(), faces)), c.enthalpie) << c.nom;
    EXPECT_EQ(liste(SolveurNonLineaireThermique_Inc::positionsMiroir(c.parSolveur.data(), faces)), c.increment)
        << c.nom;
  }
  EXPECT_TRUE(SolveurNonLineaireThermique::positionsMiroir(nullptr, 2).empty());
  EXPECT_TRUE(SolveurNonLineaireThermique_Inc::positionsMiroir(nullptr, 2).empty());
}

TEST(ConversionThermique, DeriveeSecante)
{
  struct Cas {
    const char* nom;
    double T, Tp, dH, Cp, lambda, attendu;
  } cas[] = {
      {"secante", 3.0, 1.0, 4.0, 2.0, 0.1, 0.5},
      {"increment_nul", 3.0, 1.0, 0.0, 4.0, 0.1, 0.25},
      {"temperature_inchangee", 1.0, 1.0, 4.0, 4.0, 0.1, 0.25},
      {"plancher", 1.001, 1.0, 1.0, 4.0, 0.1, 0.025},
      {"plancher_avant_un_sur_Cp", 1.0, 1.0, 0.0, 4.0, 2.0, 0.5},
      {"secante_negative", 0.0, 1.0, 1.0, 4.0, 0.1, 0.025},
  };
  for (const Cas& c : cas)
    EXPECT_DOUBLE_EQ(SolveurNonLineaireThermique_Inc::deriveeSecante(c.T, c.Tp, c.dH, c.Cp, c.lambda), c.attendu)
        << c.nom;
}

// --- Settings ----------------------------------------------------------------------------

TEST(ReglagesThermiques, ClesEtDefauts)
{
  enregistre();
  DossierTemporaire dossier;
  testing::internal::CaptureStdout();
  struct CasEnthalpie {
    const char* cles;
    int arret, iterMax;
    double facteur, epsilonT, regle;
  } casEnthalpie[] = {
      {"", 0, 50, 1.0, 0.01, 1.0},
      {"{ ArretSurCroissance= 4 } { Facteur= 0.5 } { EpsilonT= 0.5 } { IterMax= 7 } { TypeSousInc= 3 }", 1, 7, 1.0,
       0.5, 2.0},
      {"{ ArretSurCroissance= 1 } { Facteur= 2.5 } { TypeSousInc= 1 }", 1, 50, 2.5, 0.01, 1.0},
  };
  for (const CasEnthalpie& c : casEnthalpie) {
    auto s = depuisBloc(dossier, "SolveurNonLineaireThermique", c.cles, "{ Cp= 2 }");
    auto& t = dynamic_cast<SolveurNonLineaireThermique&>(*s);
    EXPECT_EQ(t.donneNom(), "SolveurNonLineaireThermique");
    EXPECT_EQ(t.donneArretSurCroissance(), c.arret) << c.cles;
    EXPECT_EQ(t.donneIterMax(), c.iterMax) << c.cles;
    EXPECT_EQ(t.donneFacteur(), c.facteur) << c.cles;
    EXPECT_EQ(t.donneEpsilonT(), c.epsilonT) << c.cles;
    EXPECT_EQ(t.donneTypeSousInc(), c.regle) << c.cles;
    ASSERT_NE(t.donneLoi(), nullptr);
    EXPECT_EQ(dynamic_cast<LoiEnthalpieEssai&>(*t.donneLoi()).parametres().Cp, 2.0);
  }

  struct CasIncrement {
    const char* cles;
    const char* materiau;
    int arret, arretNonConvergence, iterMax, cafe, particulaire;
    double limite, facteur, epsilonT, epsilon, epsilonResidu, alphaMin, regle, segregation;
    bool preconditionne, nouveau;
  } casIncrement[] = {
      {"", "{ Cp= 1 }", 0, 1, 50, 0, 1, 0.1, 1.0, 0.01, 1e-5, 0.0, 0.05, 1.0, 0.0, true, false},
      {"{ ArretSurCroissance= 3 } { ArretSurNonConvergence= 0 } { LimiteDtDh= 4 } { Facteur= 0.2 } { EpsilonT= 1 }"
       " { Epsilon= 1e-3 } { EpsilonResidu= 1e-6 } { ResiduPreconditionne= 0 } { AlphaMin= 0.2 }"
       " { IterMax= 3 } { TypeSousInc= 3 } { Segregation= 1 }",
       "{ Cp= 1 } { CouplageCAFE= 2 } { ExecuteParticulaire= 0 }", 1, 0, 3, 2, 0, 0.25, 1.0, 1.0, 1e-3, 1e-6, 0.2,
       3.0, 1.0, false, false},
      // The material file's "Segregation" wins over the block's.
      {"{ Segregation= 1 }", "{ Segregation= 2 }", 0, 1, 50, 0, 1, 0.1, 1.0, 0.01, 1e-5, 0.0, 0.05, 1.0, 2.0, true,
       false},
      {"{ Segregation= 2 }", "{ NouveauCouplage= 1 }", 0, 1, 50, 0, 1, 0.1, 1.0, 0.01, 1e-5, 0.0, 0.05, 1.0, 2.0,
       true, true},
  };
  for (const CasIncrement& c : casIncrement) {
    auto s = depuisBloc(dossier, "SolveurNonLineaireThermique_Inc", c.cles, c.materiau);
    auto& t = dynamic_cast<SolveurNonLineaireThermique_Inc&>(*s);
    EXPECT_EQ(t.donneNom(), "SolveurNonLineaireThermique_Inc");
    EXPECT_EQ(t.donneArretSurCroissance(), c.arret) << c.cles;
    EXPECT_EQ(t.donneArretSurNonConvergence(), c.arretNonConvergence) << c.cles;
    EXPECT_EQ(t.donneIterMax(), c.iterMax) << c.cles;
    EXPECT_EQ(t.donneCouplageCAFE(), c.cafe) << c.cles;
    EXPECT_EQ(t.donneExecuteParticulaire(), c.particulaire) << c.cles;
    EXPECT_DOUBLE_EQ(t.donneLimiteDtDh(), c.limite) << c.cles;
    EXPECT_EQ(t.donneFacteur(), c.facteur) << c.cles;
    EXPECT_EQ(t.donneEpsilonT(), c.epsilonT) << c.cles;
    EXPECT_EQ(t.donneEpsilon(), c.epsilon) << c.cles;
    EXPECT_EQ(t.donneEpsilonResidu(), c.epsilonResidu) << c.cles;
    EXPECT_EQ(t.donneAlphaMin(), c.alphaMin) << c.cles;
    EXPECT_EQ(t.donneTypeSousInc(), c.regle) << c.cles;
    EXPECT_EQ(t.donneSegregation(), c.segregation) << c.cles;
    EXPECT_EQ(t.donneResiduPreconditionne(), c.preconditionne) << c.cles;
    EXPECT_EQ(t.donneNouveauCouplage(), c.nouveau) << c.cles;
  }
  testing::internal::GetCapturedStdout();

  // Built without a block: the settings of an empty one, no material.
  for (const char* type : {"SolveurNonLineaireThermique", "SolveurNonLineaireThermique_Inc"}) {
    std::unique_ptr<SolveurMatriciel> clone(SolveurMatriciel::creeParNom(type));
    auto* n = dynamic_cast<SolveurNonLineaire*>(clone.get());
    ASSERT_NE(n, nullptr) << type;
    EXPECT_EQ(n->donneNom(), type);
    EXPECT_EQ(n->donneIterMax(), 50) << type;
    EXPECT_EQ(n->getCodeDeConvergenceNL(), 0) << type;
  }
}

// --- Conversion paths of the increment solver -----------------------------------------

struct CasConversion {
  const char* nom;
  const char* cles;
  const char* materiau;
  std::vector<int> parSolveur; // empty: no face solver
  int nbParametres;
  std::vector<std::pair<int, double>> parametres; // initial values; the others -9
  double H, dH;
  int nbSorties;
  std::vector<std::pair<int, double>> attendus; // parameter values after
  std::vector<std::pair<int, double>> sorties;  // output fields (from 0) after
};

class Conversion : public ::testing::TestWithParam<CasConversion> {
protected:
  void SetUp() override { enregistre(); }
};

TEST_P(Conversion, ParChemin)
{
  const CasConversion& c = GetParam();
  DossierTemporaire dossier;
  auto p = monte(2, 3);
  testing::internal::CaptureStdout();
  auto s = depuisBloc(dossier, "SolveurNonLineaireThermique_Inc", c.cles, c.materiau);
  testing::internal::GetCapturedStdout();
  auto& solveur = dynamic_cast<SolveurNonLineaireThermique_Inc&>(*s);
  std::vector<std::unique_ptr<Champ_Par>> champs;
  const auto nouveau = [&](double valeur) {
    champs.push_back(p->champ("P1_Scalaire_Par", "C"));
    for (int k = 0; k < champs.back()->getNbTotal(); ++k) *champs.back()->getAdresseValeur(k, 0) = valeur;
    return champs.back().get();
  };
  std::vector<Champ_Par*> Q;
  for (int i = 0; i < c.nbParametres; ++i) Q.push_back(nouveau(-9.0));
  for (const auto& [i, v] : c.parametres)
    for (int k = 0; k < Q[i]->getNbTotal(); ++k) *Q[i]->getAdresseValeur(k, 0) = v;
  std::vector<Champ_Par*> S{nouveau(c.dH), nouveau(c.H)};
  for (int i = 0; i < c.nbSorties; ++i) S.push_back(nouveau(-9.0));
  solveur.setChampsParametres(static_cast<int>(Q.size()), Q.data());
  std::vector<int> parSolveur = c.parSolveur;
  std::vector<SolveurFrontiereLocal*> faces(parSolveur.empty() ? 0 : parSolveur.size() - 1, nullptr);
  if (!parSolveur.empty()) {
    solveur.setSolveursFrontiereLocaux(faces.data(), static_cast<int>(faces.size()));
    solveur.setNbChampsParSolveur(parSolveur.data());
  }
  solveur.actualiseTemperature(S.data(), Q.data(), S.data() + 2);

  // Every entity, ghosts included, holds the value of its owner.
  const auto verifie = [&](const Champ_Par* f, double attendu, const std::string& quoi) {
    for (int k = f->getIndiceDebut(); k < f->getNbTotal(); ++k) EXPECT_DOUBLE_EQ(f->getValeur(k, 0), attendu) << c.nom << " " << quoi;
  };
  std::vector<bool> attendu(Q.size(), false);
  for (const auto& [i, v] : c.attendus) {
    verifie(Q[i], v, "parametre " + std::to_string(i));
    attendu[i] = true;
  }
  // The other parameters keep their values.
  for (std::size_t i = 0; i < Q.size(); ++i) {
    if (attendu[i]) continue;
    double initial = -9.0;
    for (const auto& [j, v] : c.parametres)
      if (j == static_cast<int>(i)) initial = v;
    verifie(Q[i], initial, "parametre inchange " + std::to_string(i));
  }
  for (const auto& [i, v] : c.sorties) verifie(S[2 + i], v, "sortie " + std::to_string(i));
}

// Cp (parameter 2) is 4 and T(k-1) (parameter 7) is given; the test law
// (Cp 1, solidus 0, liquidus 1, latent heat 5) gives T = H below 0,
// T = H/6 in the mushy zone and T = H - 5 above 6, so a secant rule is told
// from the law's own derivative.
INSTANTIATE_TEST_SUITE_P(
    Chemins, Conversion,
    ::testing::Values(
        CasConversion{"secante_increment_nul", "", "{ Cp= 1 }", {}, 13, {{2, 4.0}, {7, -3.0}, {9, 7.0}}, -1.0, 0.0, 0,
                      {{5, -1.0}, {7, -1.0}, {9, 0.25}}, {}},
        CasConversion{"secante", "", "{ Cp= 1 }", {}, 13, {{2, 4.0}, {7, -3.0}}, -1.0, 4.0, 0,
                      {{5, -1.0}, {7, -1.0}, {9, 0.5}}, {}},
        CasConversion{"plancher_lambda_sur_Cp", "", "{ Cp= 1 }", {}, 13, {{2, 4.0}, {7, -1.5}}, -1.0, 1000.0, 0,
                      {{5, -1.0}, {7, -1.0}, {9, 0.025}}, {}},
        CasConversion{"plancher_limite_4", "{ LimiteDtDh= 4 }", "{ Cp= 1 }", {}, 13, {{2, 4.0}, {7, -1.5}}, -1.0,
                      1000.0, 0, {{5, -1.0}, {7, -1.0}, {9, 0.0625}}, {}},
        // Two primary phases: dT/dH is the law's, under any bound; the
        // fractions come from parameters 13 and 14.
        CasConversion{"deux_phases_derivee_de_la_loi", "{ LimiteDtDh= 0.5 }", "{ Cp= 1 } { NbPhasesPrimaires= 2 }",
                      {}, 15, {{2, 4.0}, {7, 0.0}, {13, 0.25}, {14, 0.75}}, 3.0, 1.0, 0,
                      {{5, 3.0}, {7, 0.5}, {9, 1.0 / 6.0}}, {}},
        CasConversion{"automate_copie_seule", "", "{ Cp= 1 } { CouplageCAFE= 1 }", {}, 13,
                      {{2, 4.0}, {7, -3.0}, {9, 7.0}}, -1.0, 1.0, 0, {{5, -1.0}}, {}},
        CasConversion{"tabule_direct_sans_plancher", "", "{ Segregation= 2 }", {}, 14, {{2, 4.0}, {13, 0.5}}, 2.0,
                      1.0, 0, {{5, 2.0}, {7, 1.5}, {9, 1e-6}}, {}},
        // Coupled: phase 1 principal; A0 = Q14, F0 = Q15, A2 = Q18, F2 = Q19;
        // T = 2/4 + T0 + 2 x 0.25 + 1 x (1 - 0.25 - 0.5) + 3 x 0.5, secant
        // over H - Q5.
        CasConversion{"tabule_couple_secante_sans_plancher", "", "{ Segregation= 2 } { CouplageCAFE= 2 }", {}, 20,
                      {{2, 4.0}, {5, 1.0}, {7, 3.0}, {8, 0.25}, {13, 0.0}, {14, 2.0}, {15, 0.25}, {18, 3.0},
                       {19, 0.5}},
                      2.0, 1.0, 0, {{5, 2.0}, {7, 3.0}, {9, 0.25}}, {}},
        // Face solvers of 3 to 7 fields after a volume block of 13: those of
        // 4, 5 and 6 fields get dT/dH and T at their positions 2 and 3.
        CasConversion{"miroirs", "", "{ Cp= 1 }", {13, 3, 4, 5, 6, 7}, 38, {{2, 4.0}, {7, -3.0}}, -1.0, 4.0, 0,
                      {{5, -1.0}, {7, -1.0}, {9, 0.5}, {18, 0.5}, {19, -1.0}, {22, 0.5}, {23, -1.0}, {27, 0.5},
                       {28, -1.0}},
                      {}},
        // Inputs H, T0 (Q8) and Q13: T = 1 + 2 + 0.5; volume block of 14.
        CasConversion{"microsegregation", "", "{ NouveauCouplage= 1 }", {14}, 14,
                      {{2, 4.0}, {7, 2.0}, {8, 2.0}, {13, 0.5}}, 1.0, 3.0, 0, {{5, 1.0}, {7, 3.5}, {9, 0.5}}, {}},
        // Segregation: W0, GSmoins, WFmoins from 13 to 15; results gs, Wf.
        CasConversion{"segregation", "", "{ Cp= 1 } { Segregation= 1 }", {}, 16,
                      {{2, 4.0}, {7, -3.0}, {13, 0.7}}, -1.0, 4.0, 2, {{5, -1.0}, {7, -1.0}, {9, 0.5}},
                      {{0, 1.0}, {1, 0.7}}},
        // Wang-Beckermann: 13 to 15, then W0moins, WSmoins, WLmoins,
        // gmMoins from 16 to 19; results gs, Wf, gsm, Wd, Ws, Wl.
        CasConversion{"wang_beckermann", "", "{ Cp= 1 } { Modele= 4 }", {}, 21,
                      {{2, 4.0}, {7, -3.0}, {13, 0.7}, {16, 0.1}, {17, 0.2}, {18, 0.3}, {19, 0.4}}, -1.0, 4.0, 6,
                      {{5, -1.0}, {7, -1.0}, {9, 0.5}}, {{0, 1.0}, {1, 0.7}, {2, 0.4}, {3, 0.1}, {4, 0.2}, {5, 0.3}}},
        // Automaton coupling with phases 0 (liquid) and 1: phase 1 takes its
        // coefficient and fraction from 13 and 14; results g + gm.
        CasConversion{"automate", "", "{ Cp= 1 } { NbPhasesPrimaires= 2 } { CouplageCAFE= 2 }", {}, 15,
                      {{2, 4.0}, {7, -3.0}, {13, 2.0}, {14, 0.25}}, -1.0, 4.0, 2,
                      {{5, -1.0}, {7, -1.0}, {9, 0.5}}, {{0, 1.75}, {1, 2.25}}}),
    [](const ::testing::TestParamInfo<CasConversion>& i) { return std::string(i.param.nom); });

// The enthalpy form's conversion: fractions from 12 (two primary phases)
// and 13 onwards (secondary phases), the face mirrors of 5 and 6 fields.
TEST(ConversionThermique, FormeEnthalpie)
{
  enregistre();
  DossierTemporaire dossier;
  auto p = monte(2, 3);
  testing::internal::CaptureStdout();
  auto s = depuisBloc(dossier, "SolveurNonLineaireThermique", "",
                      "{ Cp= 1 } { NbPhasesPrimaires= 2 } { NbPhasesSecondaires= 2 }");
  testing::internal::GetCapturedStdout();
  auto& solveur = dynamic_cast<SolveurNonLineaireThermique&>(*s);
  std::vector<std::unique_ptr<Champ_Par>> champs;
  std::vector<Champ_Par*> Q;
  for (int i = 0; i < 29; ++i) {
    champs.push_back(p->champ("P1_Scalaire_Par", "Q"));
    for (int k = 0; k < champs.back()->getNbTotal(); ++k) *champs.back()->getAdresseValeur(k, 0) = 0.1 * i;
    Q.push_back(champs.back().get());
  }
  auto H = p->champ("P1_Scalaire_Par", "H");
  for (int k = 0; k < H->getNbTotal(); ++k) *H->getAdresseValeur(k, 0) = 3.0;
  solveur.setChampsParametres(static_cast<int>(Q.size()), Q.data());
  int parSolveur[] = {15, 3, 5, 6};
  SolveurFrontiereLocal* faces[3] = {};
  solveur.setSolveursFrontiereLocaux(faces, 3);
  solveur.setNbChampsParSolveur(parSolveur);
  solveur.actualiseTemperature(H.get(), Q.data());
  const auto& loi = dynamic_cast<LoiEnthalpieEssai&>(*solveur.donneLoi());
  ASSERT_EQ(loi.dernieresFractions.size(), 3u);
  EXPECT_DOUBLE_EQ(loi.dernieresFractions[0], 1.2);
  EXPECT_DOUBLE_EQ(loi.dernieresFractions[1], 1.3);
  EXPECT_DOUBLE_EQ(loi.dernieresFractions[2], 1.4);
  // H = 3 in the mushy zone: T = 0.5, dT/dH = 1/6. Block of 5 at 18..22:
  // dT/dH, T, H at 20, 21, 22; block of 6 at 23..28: T, dT/dH, H at 25, 27,
  // 28; the block of 3 at 15..17 is left alone.
  const std::vector<std::pair<int, double>> attendus{{5, 3.0},  {7, 0.5},  {9, 1.0 / 6}, {20, 1.0 / 6}, {21, 0.5},
                                                     {22, 3.0}, {25, 0.5}, {27, 1.0 / 6}, {28, 3.0}};
  for (std::size_t i = 0; i < Q.size(); ++i) {
    double v = 0.1 * static_cast<double>(i);
    for (const auto& [j, a] : attendus)
      if (j == static_cast<int>(i)) v = a;
    for (int k = Q[i]->getIndiceDebut(); k < Q[i]->getNbTotal(); ++k) EXPECT_DOUBLE_EQ(Q[i]->getValeur(k, 0), v) << i << " " << k;
  }
}

// --- One step of a heat problem with phase change ---------------------------------------

struct CasChaleur {
  const char* nom;
  const char* type;
  const char* cles;
  int iterations;
};

class ChaleurAvecFusion : public ::testing::TestWithParam<CasChaleur> {
protected:
  void SetUp() override { enregistre(); }
};

// One solve of the melting bar by the thermal solver `type` with the keys
// `cles`, its output captured; the objects live as long as the checks.
struct ResolutionAvecFusion {
  DossierTemporaire dossier;
  Chaleur c;
  ElementEnthalpieEssai element;
  std::unique_ptr<SolveurMatriciel> s;
  SolveurNonLineaire* solveur = nullptr;
  double temps[2] = {-1.0, -1.0};
  int code = -1;
  std::string sortie;

  ResolutionAvecFusion(const char* type, const char* cles)
      : element(2, 0.01, 1.0, 0.0, std::string(type) == SolveurNonLineaireThermique_Inc::nomType, 13)
  {
    const bool increment = std::string(type) == SolveurNonLineaireThermique_Inc::nomType;
    testing::internal::CaptureStdout();
    s = depuisBloc(dossier, type, cles, "{ Cp= 1 } { Ts= 0 } { Tl= 1 } { L= 5 }");
    solveur = &dynamic_cast<SolveurNonLineaire&>(*s);
    branche(*solveur, *c.probleme, element, c.Q);
    Champ_Par* increments[] = {c.dH.get(), c.H.get()};
    Champ_Par* enthalpie[] = {c.H.get()};
    code = increment ? solveur->Resoudre(temps, 2, increments, 1e-12, 1, 0)
                     : solveur->Resoudre(temps, 1, enthalpie, 1e-12, 1, 0);
    sortie = testing::internal::GetCapturedStdout();
  }
};

TEST_P(ChaleurAvecFusion, MemesIterationsEtTemperatures)
{
  const CasChaleur& cas = GetParam();
  const bool increment = std::string(cas.type) == SolveurNonLineaireThermique_Inc::nomType;
  ResolutionAvecFusion r(cas.type, cas.cles);
  Chaleur& c = r.c;
  SolveurNonLineaire& solveur = *r.solveur;
  const int code = r.code;
  const double* temps = r.temps;
  const std::string& sortie = r.sortie;

  EXPECT_EQ(code, 0);
  EXPECT_EQ(solveur.getCodeDeConvergenceNL(), 1) << sortie;
  EXPECT_EQ(solveur.donneNbIterationsNonLineaires(), cas.iterations) << sortie;
  EXPECT_EQ(solveur.donneSystemeLineaire(), nullptr);
  EXPECT_GE(temps[0], 0.0);
  EXPECT_GE(temps[1], 0.0);
  // T and dT/dH are the law's at the final enthalpy, ghosts included; the
  // energy balance of an insulated step holds: sum m (H - H0) = 0, so the
  // mean enthalpy (over nodes of equal lumped mass inside) stays close.
  double ecart = 0.0;
  for (int k = c.H->getIndiceDebut(); k < c.H->getNbTotal(); ++k) {
    double T = 0.0, dTdH = 0.0;
    c.loi.inverse(c.H->getValeur(k, 0), T, dTdH);
    ecart = std::max(ecart, std::fabs(c.Q[7]->getValeur(k, 0) - T));
    EXPECT_EQ(c.Q[5]->getValeur(k, 0), c.H->getValeur(k, 0)) << k;
  }
  EXPECT_LT(ecart, 1e-9) << sortie;
  // The temperatures against the one-process run, whatever the partition:
  // own nodes weighted by a function of their position, summed over all
  // processes; and the enthalpy sum, which an insulated step keeps up to the
  // lumped masses (boundary nodes count less).
  double sommes[2] = {0.0, 0.0};
  for (int k = c.H->getIndiceDebut(); k < c.H->getIndiceFin(); ++k) {
    const double* x = c.probleme->x(k);
    sommes[0] += c.Q[7]->getValeur(k, 0) * (1.0 + x[0] + 3.0 * x[1]);
    sommes[1] += c.H->getValeur(k, 0);
  }
  MPI_Allreduce(MPI_IN_PLACE, sommes, 2, MPI_DOUBLE, MPI_SUM, communicateur());
  // Both forms reach the same state, that of the one-process runs.
  EXPECT_NEAR(sommes[0], 3.017999272499e+02, 1e-8) << cas.nom;
  EXPECT_NEAR(sommes[1], 3.226467082030e+02, 1e-8) << cas.nom;
  const bool maitre = rangEssai() == 0;
  EXPECT_EQ(sortie.find(increment ? "*    Iteration 1\n" : "Iteration non lineaire = 1\n") != std::string::npos, maitre)
      << sortie;
  EXPECT_EQ(sortie.find("Max de |T(n+1)-T(n)|") != std::string::npos, maitre);
}

INSTANTIATE_TEST_SUITE_P(
    Solveurs, ChaleurAvecFusion,
    // The enthalpy form measures its residual against the matrix of the
    // previous state, which sends it through line searches on the way.
    ::testing::Values(CasChaleur{"enthalpie", "SolveurNonLineaireThermique", "{ EpsilonT= 1e-10 } { IterMax= 30 }", 7},
                      CasChaleur{"increment", "SolveurNonLineaireThermique_Inc",
                                 "{ EpsilonT= 1e-10 } { Epsilon= 1e-14 } { IterMax= 30 }", 4}),
    [](const ::testing::TestParamInfo<CasChaleur>& i) { return std::string(i.param.nom); });

// A temperature change that is not a number, on the last process only: the
// largest change is not a number on every process, so that no stop test
// takes it for a small one.
TEST(EcartThermique, NonFiniSurUnProcessus)
{
  enregistre();
  struct Cas {
    const char* nom;
    double valeur;
    bool fini;
  } cas[] = {{"nan", std::nan(""), false}, {"infini", HUGE_VAL, false}, {"fini", 0.5, true}};
  for (const Cas& c : cas) {
    Chaleur chaleur;
    std::unique_ptr<Champ_Par> Tp(chaleur.Q[7]->Copie());
    const int debut = Tp->getIndiceDebut(), dernier = nbProcessus() - 1;
    ASSERT_LT(debut, Tp->getIndiceFin());
    if (rangEssai() == dernier) *Tp->getAdresseValeur(debut, 0) += c.valeur;
    const double m = SolveurNonLineaireThermique::ecartMaximal(Tp.get(), chaleur.Q[7]);
    EXPECT_EQ(std::isfinite(m), c.fini) << c.nom << " rang " << rangEssai() << " m " << m;
    if (c.fini) {
      EXPECT_NEAR(m, 0.5, 1e-12) << c.nom;
    }
  }
}

// An enthalpy that is not a number at one node of the last process: both
// thermal solvers fail, on every process alike, with PETSc's floating-point
// code and a message naming the temperature, instead of taking the
// temperature change of the finite nodes for the whole or ending
// unconverged with code 0.
TEST(ChaleurNonFinie, EchecCommun)
{
  enregistre();
  const struct Cas {
    const char* type;
    const char* cles;
  } cas[] = {{"SolveurNonLineaireThermique", "{ IterMax= 5 }"},
             {"SolveurNonLineaireThermique_Inc", "{ IterMax= 5 } { ArretSurNonConvergence= 0 }"}};
  for (const Cas& c : cas) {
    const bool increment = std::string(c.type) == SolveurNonLineaireThermique_Inc::nomType;
    DossierTemporaire dossier;
    Chaleur chaleur;
    ElementEnthalpieEssai element(2, 0.01, 1.0, 0.0, increment, 13);
    if (rangEssai() == nbProcessus() - 1) *chaleur.H->getAdresseValeur(chaleur.H->getIndiceDebut(), 0) = std::nan("");
    chaleur.H->miseAJourRecouvrement();
    testing::internal::CaptureStdout();
    auto s = depuisBloc(dossier, c.type, c.cles, "{ Cp= 1 } { Ts= 0 } { Tl= 1 } { L= 5 }");
    auto& solveur = dynamic_cast<SolveurNonLineaire&>(*s);
    branche(solveur, *chaleur.probleme, element, chaleur.Q);
    Champ_Par* increments[] = {chaleur.dH.get(), chaleur.H.get()};
    Champ_Par* enthalpie[] = {chaleur.H.get()};
    double temps[2] = {-1.0, -1.0};
    const int code = increment ? solveur.Resoudre(temps, 2, increments, 1e-12, 1, 0)
                               : solveur.Resoudre(temps, 1, enthalpie, 1e-12, 1, 0);
    const std::string sortie = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, PETSC_ERR_FP) << c.type << " rang " << rangEssai() << "\n" << sortie;
    EXPECT_EQ(solveur.donneMessageEchec().rfind("la temperature n'est pas un nombre fini a l'iteration ", 0), 0u)
        << c.type << ": " << solveur.donneMessageEchec();
    EXPECT_EQ(solveur.getCodeDeConvergenceNL(), 0) << c.type << " rang " << rangEssai() << "\n" << sortie;
    EXPECT_EQ(solveur.donneSystemeLineaire(), nullptr) << c.type;
    // The failure is the model's to say: no warning that calls it a residual
    // or a non-convergence.
    EXPECT_EQ(sortie.find("residu non lineaire n'est pas"), std::string::npos) << sortie;
    EXPECT_EQ(sortie.find("non convergence"), std::string::npos) << sortie;
    // A state that is not a number does not become one: the loop stops at
    // the first temperature that is not, not at the iteration limit.
    EXPECT_LT(solveur.donneNbIterationsNonLineaires(), 6) << c.type << "\n" << sortie;
  }
}

// Stopped at the iteration limit: the master alone says so, once, naming
// the solver, the iterations and the last residual.
TEST(ChaleurLimite, DiteUneFois)
{
  enregistre();
  const struct Cas {
    const char* type;
    const char* cles;
    int iterations;
  } cas[] = {{"SolveurNonLineaireThermique", "{ IterMax= 1 } { EpsilonT= 1e-14 }", 2},
             {"SolveurNonLineaireThermique_Inc",
              "{ IterMax= 1 } { ArretSurNonConvergence= 0 } { EpsilonT= 1e-14 } { Epsilon= 1e-14 }", 2}};
  for (const Cas& c : cas) {
    ResolutionAvecFusion r(c.type, c.cles);
    SolveurNonLineaire& solveur = *r.solveur;
    const int code = r.code;
    const std::string& sortie = r.sortie;
    EXPECT_EQ(code, 0) << c.type;
    EXPECT_EQ(solveur.getCodeDeConvergenceNL(), 0) << c.type;
    EXPECT_EQ(solveur.donneNbIterationsNonLineaires(), c.iterations) << c.type;
    const std::string ligne = std::string("Attention : le solveur ") + c.type + " s'arrete apres " +
                              std::to_string(c.iterations) + " iterations non lineaires sans converger (residu ";
    std::size_t n = 0;
    for (std::size_t p = sortie.find(ligne); p != std::string::npos; p = sortie.find(ligne, p + 1)) ++n;
    EXPECT_EQ(n, rangEssai() == 0 ? 1u : 0u) << c.type << "\n" << sortie;
  }
}

// Parameter 12 (entity 0) after the increment loop: -1 when the limit was
// passed and the run may go on, the iteration count of a converged run with
// segregation. With segregation and one primary phase dT/dH is the secant.
TEST(CompteIterations, Parametre12)
{
  enregistre();
  struct Cas {
    const char* nom;
    const char* cles;
    const char* materiau;
    int nbParametres, nbSorties, iterations;
    double attendu;
    int converge;
  } cas[] = {
      {"limite_toleree", "{ IterMax= 1 } { ArretSurNonConvergence= 0 } { EpsilonT= 1e-10 } { Epsilon= 1e-14 }",
       "{ Cp= 1 }", 13, 0, 2, -1.0, 0},
      {"segregation", "{ EpsilonT= 1e-10 } { Epsilon= 1e-14 } { IterMax= 30 }", "{ Cp= 1 } { Segregation= 1 }", 16, 2,
       4, 0.0, 1},
  };
  for (const Cas& c : cas) {
    DossierTemporaire dossier;
    Chaleur chaleur(c.nbParametres);
    for (int k = 0; k < chaleur.Q[12]->getNbTotal(); ++k) *chaleur.Q[12]->getAdresseValeur(k, 0) = 99.0;
    ElementEnthalpieEssai element(2, 0.01, 1.0, 0.0, true, c.nbParametres);
    testing::internal::CaptureStdout();
    auto s = depuisBloc(dossier, "SolveurNonLineaireThermique_Inc", c.cles, c.materiau);
    auto& solveur = dynamic_cast<SolveurNonLineaire&>(*s);
    branche(solveur, *chaleur.probleme, element, chaleur.Q);
    std::vector<std::unique_ptr<Champ_Par>> sorties;
    std::vector<Champ_Par*> S{chaleur.dH.get(), chaleur.H.get()};
    for (int i = 0; i < c.nbSorties; ++i) {
      sorties.push_back(chaleur.probleme->champ("P1_Scalaire_Par", "R"));
      S.push_back(sorties.back().get());
    }
    double temps[2];
    EXPECT_EQ(solveur.Resoudre(temps, static_cast<int>(S.size()), S.data(), 1e-12, 1, 0), 0) << c.nom;
    const std::string sortie = testing::internal::GetCapturedStdout();
    EXPECT_EQ(solveur.donneNbIterationsNonLineaires(), c.iterations) << c.nom << sortie;
    EXPECT_EQ(solveur.getCodeDeConvergenceNL(), c.converge) << c.nom;
    EXPECT_EQ(chaleur.Q[12]->getValeur(0, 0), c.converge ? c.iterations : c.attendu) << c.nom;
    EXPECT_EQ(sortie.find("!!ATTENTION!! non convergence des iterations de Newton-Raphson\n") != std::string::npos,
              rangEssai() == 0 && !c.converge)
        << c.nom;
    // With segregation the outputs hold the law's solid fraction and W0 (0).
    for (int i = 0; i < c.nbSorties; ++i)
      for (int k = S[2 + i]->getIndiceDebut(); k < S[2 + i]->getIndiceFin(); ++k) {
        double T = 0.0, dTdH = 0.0;
        chaleur.loi.inverse(chaleur.H->getValeur(k, 0), T, dTdH);
        const double gs = T <= 0.0 ? 1.0 : T >= 1.0 ? 0.0 : 1.0 - T;
        EXPECT_NEAR(S[2 + i]->getValeur(k, 0), i == 0 ? gs : 0.0, 1e-9) << c.nom << " " << k;
      }
  }
}

} // namespace
