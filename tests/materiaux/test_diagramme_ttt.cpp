// The reactions of TTT diagrams against their closed forms (Avrami growth
// through 10 % and 90 % of the maximum, additivity of growth, incubation
// landing on its target, Koistinen-Marburger martensite), their factories,
// listings and stops; then the diagram read from files of its own: queries,
// inclusive interval bounds, listing order, and the refused files.
#include "commun/Bavard.h"
#include "commun/DossierTemporaire.h"
#include "commun/EnregistrementEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "materiaux/DiagrammeTTT0.h"
#include "materiaux/ReactionTTT.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace essai;

namespace {

// A constant curve.
std::string constante(double v)
{
  std::ostringstream s;
  s << "CourbeTabulee 2 0 " << v << " 1000 " << v;
  return s.str();
}

// The keys of a reaction block, one value per key.
using Cles = std::map<std::string, std::string>;

std::string bloc(const Cles& cles)
{
  std::string t;
  for (const auto& [cle, valeur] : cles) t += "{ " + cle + "= " + valeur + " } ";
  return t;
}

// Tdeb 2, T10 5, T90 20, Ymax 0.8 at every temperature.
Cles avrami(const std::string& type)
{
  return {{"type", type},          {"nom", "B"},           {"phase_mere", "Austenite"},
          {"phase_produit", "Bainite"}, {"Tdeb", constante(2)}, {"T10", constante(5)},
          {"T90", constante(20)},  {"Ymax", constante(0.8)}};
}

const Cles martensite = {
    {"type", "TransfoMartensitique"}, {"nom", "M"}, {"phase_mere", "Austenite"}, {"phase_produit", "Martensite"},
    {"Ms", "300"},                    {"Am", "0.011"}};

// Files written into a folder of the test's own, kept as long as the object.
struct Fichier {
  DossierTemporaire dossier;
  std::string chemin;
  explicit Fichier(const std::string& texte) : chemin((dossier.chemin / "donnees.kwd").string())
  {
    std::ofstream(chemin) << texte;
  }
};

std::unique_ptr<ReactionTTT> reaction(const Cles& cles)
{
  Fichier f("{ reaction1= " + bloc(cles) + "}\n");
  ManagerDeFichier racine(f.chemin);
  std::unique_ptr<ManagerDeFichier> b(racine.creeManagerCle("reaction1"));
  return std::unique_ptr<ReactionTTT>(ReactionTTT::creeReaction(*b, "type"));
}

}  // namespace

TEST(ReactionTTT, EnregistrementEtFabriqueParNom)
{
  // Listed at load in this order.
  std::size_t position = 0;
  for (const char* nom : {"TTT0Bain", "TTT0elem", "TransfoMartensitique"}) {
    const std::size_t p = listingEnregistrement.find(std::string("ReactionTTT : ") + nom + "\n", position);
    EXPECT_NE(p, std::string::npos) << nom;
    position = p;
  }
  struct Cas {
    const char* nom;
    const char* classe;  // null: no reaction
  };
  const Cas cas[] = {{"TTT0Bain", "TTT0Bain"},
                     {"TTT0elem", "TTT0elem"},
                     {"TransfoMartensitique", "TransfoMartensitique"},
                     // Class names and other cases are not registration names.
                     {"TTT0Elem", nullptr},
                     {"Martensitik", nullptr},
                     {"", nullptr}};
  for (const Cas& c : cas) {
    std::unique_ptr<ReactionTTT> r(ReactionTTT::creeReactionParNom(c.nom));
    if (!c.classe) {
      EXPECT_EQ(r, nullptr) << c.nom;
      continue;
    }
    ASSERT_NE(r, nullptr) << c.nom;
    std::ostringstream s;
    r->ecrire(s);
    EXPECT_EQ(s.str().substr(0, s.str().find('\t')), c.classe) << c.nom;
    EXPECT_EQ(r->donneNom(), "") << c.nom;
  }
}

TEST(ReactionTTT, FabriqueDepuisUnBloc)
{
  auto bain = reaction(avrami("TTT0Bain"));
  ASSERT_NE(dynamic_cast<TTT0Bain*>(bain.get()), nullptr);
  EXPECT_EQ(bain->donneNom(), "B");
  EXPECT_EQ(bain->donnePhaseMere(), "Austenite");
  EXPECT_EQ(bain->donnePhaseProduit(), "Bainite");
  // The incubation keys are missing: both 0.
  EXPECT_EQ(static_cast<TTT0Bain*>(bain.get())->donneFacteurIncubation(), 0.0);
  EXPECT_EQ(static_cast<TTT0Bain*>(bain.get())->donneTemperatureCritique(), 0.0);
  EXPECT_NE(dynamic_cast<TTT0Elem*>(reaction(avrami("TTT0elem")).get()), nullptr);

  Cles sansReels = martensite;
  sansReels.erase("Ms");
  sansReels.erase("Am");
  auto m = reaction(sansReels);
  ASSERT_NE(dynamic_cast<Martensitik*>(m.get()), nullptr);
  EXPECT_EQ(static_cast<Martensitik*>(m.get())->donneMs(), 0.0);
  EXPECT_EQ(static_cast<Martensitik*>(m.get())->donneAm(), 0.0);

  EXPECT_EQ(reaction(avrami("TTT0Elem")), nullptr);
  Cles sansType = martensite;
  sansType.erase("type");
  EXPECT_EQ(reaction(sansType), nullptr);
}

// y(t) = ymax (1 - exp(-k t^n)) passes through 10 % and 90 % of ymax at
// T10 - Tdeb and T90 - Tdeb; a growth step from Y > 0 goes on from the
// equivalent time.
TEST(ReactionTTT, CroissanceAvrami)
{
  for (const char* type : {"TTT0Bain", "TTT0elem"}) {
    auto r = reaction(avrami(type));
    auto* a = dynamic_cast<ReactionTTTAvrami*>(r.get());
    ASSERT_NE(a, nullptr) << type;
    double k, n, ymax;
    a->calculeParametresAvrami(500, k, n, ymax);
    EXPECT_NEAR(n, std::log(std::log(0.1) / std::log(0.9)) / std::log(18.0 / 3.0), 1e-12) << type;
    EXPECT_EQ(ymax, 0.8) << type;

    struct Cas {
      double temps, mere, produit;
      double mereAttendue, produitAttendu;
    };
    const Cas cas[] = {
        {3, 1, 0, 0.92, 0.08},    // 10 % of ymax at T10 - Tdeb
        {18, 1, 0, 0.28, 0.72},   // 90 % of ymax at T90 - Tdeb
        {15, 0.92, 0.08, 0.28, 0.72},  // from 10 % on by 15: 90 %
        {5, 0.1, 0.8, 0.1, 0.8},  // at ymax: no change
        {5, 0.1, 0.9, 0.1, 0.9},  // above ymax: no change
        {18, 0.05, 0.08, 0.0, 0.13},  // limited by the parent fraction
        {0, 1, 0, 1, 0},          // from Y = 0, t* = 0
        {-2, 0.92, 0.08, 0.92, 0.08},  // a negative time: no change (no NaN, no loss)
        {-5, 1, 0, 1, 0},
    };
    for (const Cas& c : cas) {
      double P = c.mere, Y = c.produit;
      r->calculeCroissance(500, c.temps, P, Y);
      EXPECT_NEAR(Y, c.produitAttendu, 1e-12) << type << " t=" << c.temps << " Y=" << c.produit;
      EXPECT_NEAR(P, c.mereAttendue, 1e-12) << type << " t=" << c.temps << " Y=" << c.produit;
    }
    // Three steps of 1 make one of 3.
    double P = 1, Y = 0;
    for (int i = 0; i < 3; ++i) r->calculeCroissance(500, 1.0, P, Y);
    EXPECT_NEAR(Y, 0.08, 1e-12) << type;
    EXPECT_NEAR(P + Y, 1.0, 1e-15) << type;
  }
  // Curves out of range of the query give 0.
  auto r = reaction(avrami("TTT0elem"));
  auto* a = static_cast<ReactionTTTAvrami*>(r.get());
  EXPECT_EQ(a->valeurCourbe(1, 0), 5.0);
  EXPECT_EQ(a->valeurCourbe(4, 0), 0.0);
  EXPECT_EQ(a->valeurCourbe(-1, 0), 0.0);
}

TEST(ReactionTTT, Incubation)
{
  Cles bain = avrami("TTT0Bain");
  bain["facteur_incubation"] = "0.5";
  bain["Tincub_critique"] = "600";
  Cles bainNeutre = avrami("TTT0Bain");
  bainNeutre["facteur_incubation"] = "1";
  bainNeutre["Tincub_critique"] = "600";
  const std::map<std::string, Cles> reactions = {
      {"elem", avrami("TTT0elem")}, {"bain", bain}, {"bainNeutre", bainNeutre}, {"martensite", martensite}};
  struct Cas {
    const char* reaction;
    double T, dt, cible, decalage, somme;
    double sommeAttendue, consommeAttendu;
  };
  // Start time 2 for the Avrami kinds.
  const Cas cas[] = {
      {"elem", 500, 1, 1, 0, 0, 0.5, 1},
      {"elem", 500, 1, 1, 0, 0.5, 1, 1},      // lands exactly on the target: whole step
      {"elem", 500, 3, 1, 0, 0.5, 1, 1},      // past the target: (c - S) tau
      {"elem", 500, 1, 1, 1, 0, 1, 1},        // shift 1: tau = 1
      {"elem", 500, 1, 1, 1.5, 0, 1, 0.5},    // tau = 0.5: target after half the step
      {"bain", 700, 1, 1, 0, 0.4, 0.7, 1},    // above critical: S halved first
      {"bain", 600, 1, 1, 0, 0.4, 0.9, 1},    // at critical: not scaled
      {"bainNeutre", 700, 1, 1, 0, 0.4, 0.9, 1},  // factor 1: like TTT0elem
      {"martensite", 300, 5, 1, 0, 0.2, 1, 0},    // at Ms: complete, no time
      {"martensite", 301, 5, 1, 0, 0.2, 0.2, 5},  // above Ms: the whole step, S kept
  };
  for (const Cas& c : cas) {
    auto r = reaction(reactions.at(c.reaction));
    double S = c.somme, consomme = -1;
    r->calculeIncubation(c.T, c.dt, c.cible, c.decalage, S, consomme);
    EXPECT_NEAR(S, c.sommeAttendue, 1e-15) << c.reaction << " T=" << c.T << " S=" << c.somme;
    EXPECT_NEAR(consomme, c.consommeAttendu, 1e-15) << c.reaction << " T=" << c.T << " S=" << c.somme;
  }
  auto m = reaction(martensite);
  EXPECT_EQ(m->tempsDebut(300), 0.0);
  EXPECT_EQ(m->tempsDebut(300.5), 1e20);
}

// Cooled step by step below Ms, the product follows 1 - exp(-Am (Ms - T))
// of the phases' sum; reheating takes nothing back.
TEST(ReactionTTT, MartensiteKoistinenMarburger)
{
  auto r = reaction(martensite);
  double P = 0.9, Y = 0.1;
  r->calculeCroissance(310, 0, P, Y);
  EXPECT_EQ(Y, 0.1);
  r->calculeCroissance(300, 0, P, Y);
  EXPECT_EQ(Y, 0.1);
  EXPECT_EQ(P, 0.9);
  P = 1, Y = 0;
  for (double T = 290; T >= 0; T -= 10) {
    r->calculeCroissance(T, 1.0, P, Y);
    EXPECT_NEAR(Y, 1 - std::exp(-0.011 * (300 - T)), 1e-14) << T;
    EXPECT_NEAR(P + Y, 1.0, 1e-14) << T;
  }
  const double froid = Y;
  r->calculeCroissance(250, 1.0, P, Y);
  EXPECT_EQ(Y, froid);
}

TEST(ReactionTTT, Listage)
{
  std::ostringstream m;
  m << *reaction(martensite);
  EXPECT_EQ(m.str(), "TransfoMartensitique\t:\tM : Austenite->Martensite\nMs= 300\nAm= 0.011\n");
  std::ostringstream b;
  b << *reaction(avrami("TTT0Bain"));
  const std::string t = b.str();
  EXPECT_EQ(t.substr(0, t.find('\n') + 6), "TTT0Bain\t:\tB : Austenite->Bainite\nTdeb\n");
  std::size_t p = 0;
  for (const char* cle : {"\nTdeb\n", "\nT10\n", "\nT90\n", "\nYmax\n"}) {
    const std::size_t q = t.find(cle, p);
    EXPECT_NE(q, std::string::npos) << cle;
    p = q;
  }
  EXPECT_EQ(t.find("facteur"), std::string::npos);
}

TEST(ReactionTTT, ArretsDuCalcul)
{
  Cles negatif = avrami("TTT0elem");
  negatif["Tdeb"] = constante(-1);
  Cles degenere = avrami("TTT0elem");
  degenere["T10"] = constante(2);
  Cles inverse = avrami("TTT0elem");
  inverse["T90"] = constante(4);
  struct Cas {
    Cles cles;
    double decalage;
    bool croissance;
    const char* message;
  };
  const Cas cas[] = {
      {avrami("TTT0elem"), 2, false,
       "erreur: temps de decalage > temps de debut de reaction\nverifier la routine de resolution TTT"},
      // Start time <= 0 with shift 0 is met by the shift test first.
      {negatif, 0, false, "erreur: temps de decalage > temps de debut de reaction"},
      {negatif, -2, false,
       "erreur : temps de debut de reaction negatif ou nul dans la resolution TTT\nverifier la definition de la "
       "reaction B type: TTT0elem"},
      {degenere, 0, true, "Erreur : reaction TTT B \\(type TTT0elem\\).*Tdeb < T10 < T90"},
      {inverse, 0, true, "Erreur : reaction TTT B \\(type TTT0elem\\).*Tdeb < T10 < T90"},
  };
  for (const Cas& c : cas) {
    auto r = reaction(c.cles);
    const auto pas = [&] {
      // The "Erreur :" line goes to standard output.
      dup2(2, 1);
      double S = 0, t = 0, P = 1, Y = 0;
      if (c.croissance)
        r->calculeCroissance(500, 1, P, Y);
      else
        r->calculeIncubation(500, 1, 1, c.decalage, S, t);
    };
    EXPECT_EXIT(pas(), testing::ExitedWithCode(1), c.message) << c.message;
  }
}

// --- The diagram -------------------------------------------------------------

namespace {

std::string temperatures(int n)
{
  std::string t = std::to_string(n) + " A3 820 A1 720 Bs 550 Ms 300";
  for (int i = 4; i < n; ++i) t += " X" + std::to_string(i) + " " + std::to_string(i);
  return t;
}

// A three-reaction diagram. The germination intervals are not in ascending
// order in the file, so that the listing's chain order shows.
Cles diagramme()
{
  Cles perlite = avrami("TTT0elem");
  perlite["nom"] = "P";
  perlite["phase_produit"] = "Perlite";
  perlite["Tdeb"] = constante(1);
  return {
      {"type", "DiagrammeTTT"},
      {"alliage", "C45"},
      {"cinetique", "Essai"},
      {"espece_principale", "Fe 0.98"},
      {"composition", "2 C 0.45 Mn 0.7"},
      {"temperatures_caracteristiques", temperatures(4)},
      {"phases", "4 Austenite mere Perlite produit Bainite produit Martensite produit"},
      {"nbreactions", "3"},
      {"reaction1", bloc(perlite)},
      {"reaction2", bloc(avrami("TTT0Bain"))},
      {"reaction3", bloc(martensite)},
      {"schema_germination", "3"},
      {"actionG1", "ActionTTT Bs A1 2 P B"},
      {"actionG2", "ActionTTT -Inf Ms 1 M"},
      {"actionG3", "ActionTTT Ms Bs 1 B"},
      {"schema_croissance", "2"},
      {"actionC1", "ActionTTT -Inf Ms 1 M"},
      {"actionC2", "ActionTTT Ms Inf 0"},
      {"parametre_Austenitisation", "0.25"},
  };
}

struct Diagramme {
  Fichier fichier;
  std::unique_ptr<DiagrammeTTT0> d;
  explicit Diagramme(const Cles& cles) : fichier("{ diagrammeTTT0= " + bloc(cles) + "}\n")
  {
    ManagerDeFichier racine(fichier.chemin);
    std::unique_ptr<ManagerDeFichier> b(racine.creeManagerCle("diagrammeTTT0"));
    d = std::make_unique<DiagrammeTTT0>(*b, "type");
  }
};

Cles avec(Cles c, const std::string& cle, const std::string& valeur)
{
  if (valeur.empty())
    c.erase(cle);
  else
    c[cle] = valeur;
  return c;
}

}  // namespace

TEST(DiagrammeTTT0, Requetes)
{
  Diagramme f(diagramme());
  const DiagrammeTTT0& d = *f.d;
  EXPECT_EQ(d.donneTemperature("Bs"), 550);
  EXPECT_EQ(d.donneTemperature("a3"), 0.0);
  EXPECT_EQ(d.donneIndiceReaction("M"), 2);
  EXPECT_EQ(d.donneIndiceReaction("m"), -1);
  EXPECT_EQ(d.donneNomReaction(0), "P");
  EXPECT_EQ(d.donnePhaseProduit(1), "Bainite");
  EXPECT_EQ(d.donneIndicePhase("Martensite"), 3);
  EXPECT_EQ(d.donneIndicePhase("Ferrite"), -1);
  EXPECT_EQ(d.donneNomPhase(0), "Austenite");
  EXPECT_EQ(d.donneNbPhases(), 4);
  EXPECT_EQ(d.donneParametreAustenitisation(), 0.25);
  double A3 = 0, A1 = 0;
  d.temperaturesCritiques(A3, A1);
  EXPECT_EQ(A3, 820);
  EXPECT_EQ(A1, 720);

  struct Cas {
    double T;
    int germination;
    std::vector<int> reactionsGermination;
    int croissance;
    std::vector<int> reactionsCroissance;
  };
  const Cas cas[] = {
      {600, 0, {0, 1}, 1, {}},
      {550, 0, {0, 1}, 1, {}},   // common bound of G1 and G3: first in file order
      {300, 1, {2}, 0, {2}},     // common bound of G2 and G3, C1 and C2
      {400, 2, {1}, 1, {}},
      {-1e6, 1, {2}, 0, {2}},
      {720, 0, {0, 1}, 1, {}},
      {721, -1, {}, 1, {}},      // above every germination interval
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(d.trouveIntervalleGermination(c.T), c.germination) << c.T;
    EXPECT_EQ(d.trouveIntervalleCroissance(c.T), c.croissance) << c.T;
    int n = -7, indices[3] = {-7, -7, -7};
    d.reactionsGermination(c.T, n, indices);
    EXPECT_EQ(std::vector<int>(indices, indices + n), c.reactionsGermination) << c.T;
    if (n == 0) {
      EXPECT_EQ(indices[0], -1) << c.T;
    }
    d.reactionsCroissance(c.T, n, indices);
    EXPECT_EQ(std::vector<int>(indices, indices + n), c.reactionsCroissance) << c.T;
    if (n == 0) {
      EXPECT_EQ(indices[0], -1) << c.T;
    }
  }
  // The first reaction of the germination interval at Ta, at Tb.
  EXPECT_EQ(d.tempsDebutGermination(600, 100), 1.0);
  EXPECT_EQ(d.tempsDebutGermination(400, 100), 2.0);
  EXPECT_EQ(d.tempsDebutGermination(250, 100), 0.0);
  EXPECT_EQ(d.tempsDebutGermination(250, 350), 1e20);
  EXPECT_EQ(d.tempsDebutGermination(800, 100), 1e32);
  EXPECT_EQ(d.tempsDebut(100, 1), 2.0);

  // Forwarded to the reaction; a negative position does nothing.
  double S = 0.25, t = -1;
  d.incubation(-1, 500, 1, 1, 0, S, t);
  EXPECT_EQ(S, 0.25);
  EXPECT_EQ(t, -1);
  d.incubation(0, 500, 0.5, 1, 0, S, t);
  EXPECT_EQ(S, 0.75);
  EXPECT_EQ(t, 0.5);
  double P = 1, Y = 0;
  d.croissance(2, 200, 0, P, Y);
  EXPECT_NEAR(Y, 1 - std::exp(-1.1), 1e-14);
}

TEST(DiagrammeTTT0, Listage)
{
  Diagramme f(diagramme());
  std::ostringstream s;
  f.d->ecrire(s);
  const std::string t = s.str();
  const char* lignes[] = {"DiagrammeTTT\nalliage= C45\ncinetique= Essai\nespeceprincipale= Fe Fraction= 0.98\n"
                          "composition= 2 especes\nC 0.45\nMn 0.7\ntemperatures_caracteristiques 4\nA3 820\n",
                          "phases 4\n\tAustenite mere\n\tPerlite produit\n",
                          "\tMartensite produit\n\nreactions 3\nreaction1=  TTT0elem\t:\tP : Austenite->Perlite\n",
                          "reaction3=  TransfoMartensitique\t:\tM : Austenite->Martensite\nMs= 300\nAm= 0.011\n\n",
                          // Chain order: G2 (-Inf), G3 (from Ms), G1 (from Bs).
                          "schema de calcul de la germination : \n\taction_germination2= ActionTTT -Inf Ms 1 M\n",
                          "\taction_germination3= ActionTTT Ms Bs 1 B\n",
                          "\taction_germination1= ActionTTT Bs A1 2 P B\n",
                          "schema de calcul de la croissance : \n\taction_croissance1= ActionTTT -Inf Ms 1 M\n",
                          "\taction_croissance2= ActionTTT Ms Inf 0\n"};
  std::size_t p = 0;
  for (const char* l : lignes) {
    const std::size_t q = t.find(l, p);
    EXPECT_NE(q, std::string::npos) << l << "\n--- in ---\n" << t;
    p = q;
  }
}

TEST(DiagrammeTTT0, TableDuFichier)
{
  // 49 characteristic temperatures are kept, 50 are not (reading goes on).
  {
    Diagramme f(avec(diagramme(), "temperatures_caracteristiques", temperatures(49)));
    EXPECT_EQ(f.d->donneTemperature("X48"), 48);
  }
  {
    testing::internal::CaptureStdout();
    Diagramme f(avec(avec(diagramme(), "temperatures_caracteristiques", temperatures(50)), "composition", "0"));
    const std::string sortie = testing::internal::GetCapturedStdout();
    EXPECT_EQ(f.d->donneTemperature("A3"), 0.0);
    EXPECT_NE(sortie.find("Lecture TTT: probleme dans la lecture des temperatures caracteristiques: nb "
                          "temperatures?\n"),
              std::string::npos);
    EXPECT_NE(sortie.find("Lecture TTT: probleme dans la lecture de la composition:nb especes?\n"),
              std::string::npos);
    EXPECT_EQ(f.d->donneIndiceReaction("B"), 1);
  }
  // A3 = 0 is a temperature; the last of a name counts.
  {
    Diagramme f(avec(diagramme(), "temperatures_caracteristiques", "5 A3 0 A1 720 A1 700 Bs 550 Ms 300"));
    double A3 = -5, A1 = -5;
    f.d->temperaturesCritiques(A3, A1);
    EXPECT_EQ(A3, 0.0);
    EXPECT_EQ(A1, 700);
  }
  // Another type word: nothing is read.
  {
    Diagramme f(avec(avec(diagramme(), "type", "DiagrammeTTT1"), "phases", "x"));
    EXPECT_EQ(f.d->donneNbPhases(), -1);
    EXPECT_EQ(f.d->trouveIntervalleGermination(0), -1);
    EXPECT_EQ(f.d->tempsDebutGermination(0, 0), 1e32);
  }
  // Schemes without actions hold no temperature.
  {
    Diagramme f(avec(avec(diagramme(), "schema_germination", "0"), "schema_croissance", "0"));
    int n = -1, i[1] = {5};
    f.d->reactionsCroissance(300, n, i);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(i[0], -1);
  }
}

TEST(DiagrammeTTT0, FichiersRefuses)
{
  struct Cas {
    const char* cle;
    const char* valeur;  // empty: the key is removed
    bool critiques;      // the fault shows when asked for A3 and A1
    const char* message;
    std::pair<const char*, const char*> aussi = {nullptr, nullptr};  // a second change
  };
  const Cas cas[] = {
      {"phases", "3 Austenite mere Perlite fille Bainite autre", false,
       "erreur: type de phase inconnu dans la lecture du diagramme TTT\n2 erreurs a corriger dans le bloc "
       "'phases'.\n"},
      {"temperatures_caracteristiques", "3 A1 720 Bs 550 Ms 300", true,
       "la temperature A3 n'est pas definie dans le diagramme TTT, verifier le nom \\(nom obligatoirement est "
       "'A3'"},
      {"temperatures_caracteristiques", "4 a3 820 A1 720 Bs 550 Ms 300", true, "la temperature A3 n'est pas definie"},
      {"temperatures_caracteristiques", "4 A3 -1 A1 720 Bs 550 Ms 300", true, "la temperature A3 n'est pas definie"},
      // Without A1 the interval up to A1 ends at 0: it ends at Inf here.
      {"temperatures_caracteristiques", "3 A3 820 Bs 550 Ms 300", true,
       "la temperature A1 n'est pas definie dans le diagramme TTT, verifier le nom \\(nom obligatoirement est "
       "'A1'",
       {"actionG1", "ActionTTT Bs Inf 2 P B"}},
      {"reaction2", "", false, "Erreur : diagramme TTT : le bloc reaction2 n'existe pas"},
      {"reaction2", "{ type= Perlitique } { nom= B }", false,
       "Erreur : diagramme TTT : le type 'Perlitique' du bloc reaction2 ne nomme aucune reaction"},
      {"nbreactions", "-1", false, "Erreur : diagramme TTT : nombre de reactions negatif \\(-1\\)"},
      {"phases", "-2", false, "Erreur : diagramme TTT : nombre de phases negatif \\(-2\\)"},
      {"phases", "5 Austenite mere Perlite produit", false,
       "Erreur : diagramme TTT : la cle phases annonce 5 couples, 2 sont lus"},
      {"composition", "1000000000 C 0.4", false, "la cle composition annonce 1000000000 couples, 1 sont lus"},
      {"schema_croissance", "-1", false, "Erreur : diagramme TTT : schema_croissance : nombre d'actions negatif"},
      {"actionC2", "ActionTTT A1 Inf 0", false,
       "Erreur : diagramme TTT : schema_croissance : les intervalles ne s'enchainent pas"},
      {"actionG3", "ActionTTT Ms Bs 1 Z", false, "Z non defini dans le diagramme TTT"},
      // More reactions in an action than the diagram has would overrun the
      // callers' index buffers.
      {"actionG1", "ActionTTT Bs Inf 9 B B B B B B B B B", false,
       "Erreur : diagramme TTT : actionG1 : 9 reactions pour [0-9]+ dans le diagramme"},
      {"nbreactions", "beaucoup", false, "la cle nbreactions ne commence pas par un nombre"},
      {"parametre_Austenitisation", "", false, "Cle introuvable"},
  };
  for (const Cas& c : cas) {
    Cles cles = avec(diagramme(), c.cle, c.valeur);
    if (c.aussi.first) cles = avec(cles, c.aussi.first, c.aussi.second);
    const auto lecture = [&] {
      // The "Erreur :" lines go to standard output.
      dup2(2, 1);
      try {
        Diagramme f(cles);
        double A3, A1;
        if (c.critiques) f.d->temperaturesCritiques(A3, A1);
      } catch (const char* texte) {
        std::fprintf(stderr, "%s\n", texte);
        std::exit(1);
      }
      std::exit(0);
    };
    EXPECT_EXIT(lecture(), testing::ExitedWithCode(1), c.message) << c.cle << " = " << c.valeur;
  }
}
