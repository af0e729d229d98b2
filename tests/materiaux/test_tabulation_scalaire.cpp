// Alloys given as tabulated thermodynamic data, on databases of our own whose
// tables are linear along their lookup variable and multilinear over their
// grid, so every value has a closed form: the direct lookup with one and two
// inputs, its ends and extrapolations, the domain weight; the coupled solve
// with its fraction rules and its fallback; the temperature-to-enthalpy item;
// the refused databases and layouts.
#include "commun/EnregistrementEssai.h"
#include "commun/ItemsEssai.h"
#include "materiaux/ISTabulationScalaire.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace essai;

namespace {

struct Base {
  DossierTemporaire dossier;
  std::string nom;
  explicit Base(const std::string& texte, const char* fichier = "base.kwd")
      : nom((dossier.chemin / fichier).string())
  {
    std::ofstream(nom) << texte;
  }
  std::string bloc(const char* type, const std::string& cles = "") const
  {
    return std::string("{ Type= ") + type + " } { Fichier: " + nom + " } " + cles;
  }
};

// One input w on the grid {0, 1}, three rows per block along x, which
// decreases: block w = 0 gives Y0 = x / 2, block w = 1 gives Y0 = x / 3 + 1;
// Y1 is 100 and 200.
std::string directUne(const std::string& avant = "", const std::string& nom = "Primaire")
{
  return avant + "{ NbEntreesTab= 2 } { NbPtInterpol= 3 }\n"
                 "{ Entree1= { " + nom + "= CourbeTabuleeMulti 2 1 0  0 1 } }\n"
                 "{ DonneesTabulees= { " + nom + "= CourbeTabuleeMulti 6 2 2\n"
                 "  0 20 10 100  0 10 5 100  0 0 0 100\n"
                 "  1 30 11 200  1 15 6 200  1 0 1 200 } }\n";
}

// Two inputs on the grid {0, 1, 2} x {0, 2}, the first varying fastest; two
// rows per block, Y0 = x + f(w0, w1) with the bilinear f = 10 w0 + 100 w1 +
// 1000 w0 w1, which the grid interpolation gives back exactly.
double f2(double w0, double w1) { return 10 * w0 + 100 * w1 + 1000 * w0 * w1; }
std::string directDeux()
{
  std::ostringstream t;
  t << "{ NbEntreesTab= 3 } { NbPtInterpol= 2 }\n"
       "{ Entree1= { Primaire= CourbeTabuleeMulti 3 1 0  0 1 2 } }\n"
       "{ Entree2= { Primaire= CourbeTabuleeMulti 2 1 0  0 2 } }\n"
       "{ DonneesTabulees= { Primaire= CourbeTabuleeMulti 12 3 1\n";
  for (double w1 : {0.0, 2.0})
    for (double w0 : {0.0, 1.0, 2.0})
      for (double x : {10.0, 0.0}) t << "  " << w0 << " " << w1 << " " << x << " " << x + f2(w0, w1) << "\n";
  t << "} }\n";
  return t.str();
}

// Coupled: liquid L (phase 0) and solids A and B, one input w on {0, 1};
// blocks of temperatures 0, 100, 200, 300. hL = T + 100 + 100 w, hA = hB =
// T; the tabulated fractions of A and B are 0.6 and 0.4 up to 100 and fall
// linearly to 0 at 200; the further result is 5 + 10 w + T / 100.
std::string couple(const std::string& avant = "")
{
  std::ostringstream t;
  t << avant
    << "{ CouplageCAFE= 2 }\n"
       "{ PhasesPrimaires= { NbPhasesPrimaires= 3 } { NomPhasesPrimaires= L A B } { Type= Liquide Solide Solide } }\n"
       "{ NbEntreesTab= 2 } { NbPtInterpol= 4 }\n"
       "{ Entree1= { Primaire= CourbeTabuleeMulti 2 1 0  0 1 } }\n"
       "{ DonneesTabulees= { Primaire= CourbeTabuleeMulti 8 2 7\n";
  for (double w : {0.0, 1.0})
    for (double T : {0.0, 100.0, 200.0, 300.0}) {
      const double gA = T <= 100 ? 0.6 : 0.0, gB = T <= 100 ? 0.4 : 0.0;
      t << "  " << w << " " << T << "  " << T + 100 + 100 * w << " " << T << " " << T << "  " << (T <= 100 ? 0 : 1)
        << " " << gA << " " << gB << "  " << 5 + 10 * w + T / 100 << "\n";
    }
  t << "} }\n";
  return t.str();
}

// Coupled with two inputs w0, w1 on {0, 1} x {0, 1}, the last input varying
// fastest; liquid L and solid S, blocks of temperatures 0 and 100: hL = T +
// 100 w0 + 10 w1, hS = T. `premiereRapide` lays the blocks out with the
// first input fastest instead; `dernierW1` is the last block's w1.
std::string coupleDeux(bool premiereRapide = false, double dernierW1 = 1)
{
  std::ostringstream t;
  t << "{ CouplageCAFE= 2 }\n"
       "{ PhasesPrimaires= { NbPhasesPrimaires= 2 } { NomPhasesPrimaires= L S } { Type= Liquide Solide } }\n"
       "{ NbEntreesTab= 3 }\n"
       "{ Entree1= { Primaire= CourbeTabuleeMulti 2 1 0  0 1 } }\n"
       "{ Entree2= { Primaire= CourbeTabuleeMulti 2 1 0  0 1 } }\n"
       "{ DonneesTabulees= { Primaire= CourbeTabuleeMulti 8 3 4\n";
  for (int lent = 0; lent < 2; ++lent)
    for (int rapide = 0; rapide < 2; ++rapide) {
      const double w0 = premiereRapide ? rapide : lent;
      const double w1 = lent == 1 && rapide == 1 ? dernierW1 : premiereRapide ? lent : rapide;
      for (double T : {0.0, 100.0})
        t << "  " << w0 << " " << w1 << " " << T << "  " << T + 100 * w0 + 10 * w1 << " " << T << "  "
          << 1 - T / 100 << " " << T / 100 << "\n";
    }
  t << "} }\n";
  return t.str();
}

std::vector<Vue> scalaires(const std::vector<double>& v)
{
  std::vector<Vue> r;
  for (double x : v) r.push_back(S(x));
  return r;
}
std::vector<Vue> sorties(int n) { return scalaires(std::vector<double>(static_cast<std::size_t>(n), 77.0)); }

} // namespace

TEST(TabulationScalaire, PlacesDansLeCatalogue)
{
  verifiePlaces(listingEnregistrement,
                {"ISCourbureEllipse", "ISTabulationScalaire", "ISTemperatureEnthalpieTabule", "ISMicrosegregation"},
                true);
  // The tabulated function's line comes between the curvature item and this one.
  const std::size_t courbe = listingEnregistrement.find("Fonction : CourbeTabuleeMulti\n");
  ASSERT_NE(courbe, std::string::npos);
  EXPECT_LT(listingEnregistrement.find("ItemSolveur : ISCourbureEllipse\n"), courbe);
  EXPECT_LT(courbe, listingEnregistrement.find("ItemSolveur : ISTabulationScalaire\n"));
  // One line each, under the most derived name.
  for (const char* nom : {"ItemSolveur : ISTabulationScalaire\n", "ItemSolveur : ISTemperatureEnthalpieTabule\n"})
    EXPECT_EQ(listingEnregistrement.find(nom), listingEnregistrement.rfind(nom)) << nom;
  // The thermal solvers build the database from its file.
  const Base b(directUne());
  std::unique_ptr<nuv::MateriauTabulationScalaire> m = nuv::creeMateriau<nuv::MateriauTabulationScalaire>(b.nom);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->donneNbEntreesTabulees(), 1);
  EXPECT_EQ(m->donneNbSorties(), 2);
}

TEST(TabulationScalaire, LectureDirecte)
{
  struct Cas {
    const char* quoi;
    std::string texte;
    double x;
    std::vector<double> w, attendu;
  };
  const std::string une = directUne(), deux = directDeux();
  const Cas cas[] = {
      {"between grid values", une, 5, {0.25}, {2.5 + 0.25 * (8.0 / 3 - 2.5), 125}},
      {"on a row", une, 10, {0}, {5, 100}},
      {"below the block's last value: its last interval", une, -6, {0}, {-3, 100}},
      {"above its first value: its first interval", une, 25, {0}, {12.5, 100}},
      {"at and past the last grid value", une, 12, {1}, {5, 200}},
      {"past the last grid value", une, 12, {1.5}, {5, 200}},
      {"below the grid: extrapolated", une, 10, {-1}, {5 - (13.0 / 3 - 5), 0}},
      {"two inputs, first cell", deux, 3, {0.5, 0.5}, {3 + f2(0.5, 0.5)}},
      {"two inputs, second column of cells", deux, 4, {1.5, 1}, {4 + f2(1.5, 1)}},
      {"two inputs, last corner", deux, 0, {2, 2}, {f2(2, 2)}},
      {"two inputs, past both ends", deux, 0, {5, 3}, {f2(2, 2)}},
      // The lookup variable shifted by 10, the tables under another name.
      {"corrected lookup", directUne("{ Nom= Alliage } { CorrectionTemperature= 10 }\n", "Alliage"), 15, {0.25},
       {2.5 + 0.25 * (8.0 / 3 - 2.5), 125}},
      // A single grid value: its block whatever the coordinate.
      {"one grid value", "{ NbEntreesTab= 2 } { NbPtInterpol= 2 }\n"
                         "{ Entree1= { Primaire= CourbeTabuleeMulti 1 1 0  3 } }\n"
                         "{ DonneesTabulees= { Primaire= CourbeTabuleeMulti 2 2 1  3 4 8  3 0 0 } }\n",
       1, {-7}, {2}},
      // Equal values in the column: at the plateau the row after it; below
      // two equal last values, the last row.
      {"plateau", "{ NbEntreesTab= 2 } { NbPtInterpol= 4 }\n"
                  "{ Entree1= { Primaire= CourbeTabuleeMulti 1 1 0  0 } }\n"
                  "{ DonneesTabulees= { Primaire= CourbeTabuleeMulti 4 2 1  0 20 3  0 10 2  0 10 1  0 0 0 } }\n",
       10, {0}, {1}},
      {"below a plateau", "{ NbEntreesTab= 2 } { NbPtInterpol= 4 }\n"
                          "{ Entree1= { Primaire= CourbeTabuleeMulti 1 1 0  0 } }\n"
                          "{ DonneesTabulees= { Primaire= CourbeTabuleeMulti 4 2 1  0 20 3  0 10 2  0 0 1  0 0 0 } }\n",
       -5, {0}, {0}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    const Base b(c.texte);
    nuv::ISTabulationScalaire t(b.nom);
    ASSERT_EQ(t.donneNbSorties(), static_cast<int>(c.attendu.size()));
    std::vector<double> r(c.attendu.size(), 77.0);
    t.calculeDirect(c.x, c.w.data(), r.data());
    for (std::size_t j = 0; j < r.size(); ++j) EXPECT_NEAR(r[j], c.attendu[j], 1e-12) << "result " << j;
  }
}

TEST(TabulationScalaire, ItemDirectEtDomaine)
{
  const Base b(directUne()), d(directUne("{ DomaineLimite= 1 }\n"));
  verifieTable({
      {b.bloc("ISTabulationScalaire"), scalaires({5, 0.25}), sorties(2), {2.5 + 0.25 * (8.0 / 3 - 2.5), 125}},
      // Fewer outputs than results: the first ones.
      {b.bloc("ISTabulationScalaire"), scalaires({5, 0.25}), sorties(1), {2.5 + 0.25 * (8.0 / 3 - 2.5)}},
      // The last input weighs every output; 0 skips the point.
      {d.bloc("ISTabulationScalaire"), scalaires({10, 0, 0.5}), sorties(2), {2.5, 50}},
      {d.bloc("ISTabulationScalaire"), scalaires({10, 0, 0}), sorties(2), {0, 0}},
      // The weight is the input after those the database reads, not the
      // last field the model lists.
      {d.bloc("ISTabulationScalaire"), scalaires({10, 0, 0.5, 7}), sorties(2), {2.5, 50}},
  });
}

TEST(TabulationScalaire, ResolutionCouplee)
{
  struct Cas {
    const char* quoi;
    double H, w, T0;
    std::vector<double> A, F, attendu; // T, gL, gA, gB, further result
  };
  const Cas cas[] = {
      {"tabulated fractions", 200, 0, 148, {1, 1, 1}, {1, 0, 0}, {150, 0.5, 0.3, 0.2, 6.5}},
      {"between grid values", 225, 0.5, 148, {1, 1, 1}, {1, 0, 0}, {150, 0.5, 0.3, 0.2, 11.5}},
      // A zero coefficient keeps the fraction given.
      {"zero coefficient", 200, 0, 148, {1, 0, 1}, {0.7, 0.3, 0}, {150, 0.5, 0.3, 0.2, 6.5}},
      // A would take 1.2 but has only its 0.2 and the 0.7 of liquid; B then
      // keeps its own 0.1 and nothing more.
      {"liquid available", 50, 0, 48, {1, 2, 1}, {0.7, 0.2, 0.1}, {50, 0, 0.9, 0.1, 5.5}},
      // No temperature gives a negative enthalpy: T0 and the fractions given.
      {"failed search", -100, 0, 50, {1, 1, 1}, {0.6, 0.3, 0.1}, {50, 0.6, 0.3, 0.1, 5.5}},
  };
  const Base b(couple());
  nuv::ISTabulationScalaire t(b.nom);
  EXPECT_TRUE(t.estCouple());
  EXPECT_EQ(t.donneNbPhases(), 3);
  EXPECT_EQ(t.donneIndicePhasePrincipale(), 0);
  ASSERT_EQ(t.donneNbSorties(), 5);
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    std::vector<double> r(5, 77.0);
    t.calculeCouple(c.H, &c.w, c.T0, c.A.data(), c.F.data(), r.data());
    for (std::size_t j = 0; j < r.size(); ++j) EXPECT_NEAR(r[j], c.attendu[j], 1e-6) << "result " << j;
  }

  // With no solid left the further results after the phases take the
  // coordinates (one solute here); between 200 and 300, H = T + 130 at
  // w = 0.3.
  const Base l(couple("{ CalculCompositionLiquide= 1 }\n"));
  nuv::ISTabulationScalaire tl(l.nom);
  for (nuv::ISTabulationScalaire* item : {&t, &tl}) {
    const double w = 0.3, A[3] = {1, 1, 1}, F[3] = {1, 0, 0};
    std::vector<double> r(5, 77.0);
    item->calculeCouple(400, &w, 268, A, F, r.data());
    EXPECT_NEAR(r[0], 270, 1e-6);
    EXPECT_NEAR(r[4], item == &tl ? 0.3 : 5 + 3 + 2.7, 1e-6);
  }
}

TEST(TabulationScalaire, ItemCouple)
{
  const Base b(couple()), d(couple("{ DomaineLimite= 1 }\n"));
  // H, w, T0, then a coefficient and a fraction per phase: the liquid's
  // pair is ignored (it takes what A and B leave).
  verifieTable({{b.bloc("ISTabulationScalaire"), scalaires({200, 0, 148, 99, 99, 0, 0.3, 1, 0}), sorties(5),
                 {150, 0.5, 0.3, 0.2, 6.5}},
                {d.bloc("ISTabulationScalaire"), scalaires({200, 0, 148, 99, 99, 0, 0.3, 1, 0, 2}), sorties(2),
                 {300, 1}}},
               1e-6);
}

TEST(TabulationScalaire, TemperatureVersEnthalpie)
{
  const Base b(couple());
  const std::string bloc = b.bloc("ISTemperatureEnthalpieTabule");
  verifieTable({
      {bloc, scalaires({150, 0, 0.5, 0.3, 0.2}), sorties(1), {200}},
      {bloc, scalaires({150, 0.5, 0.5, 0.3, 0.2}), sorties(1), {225}},
      // T = 0 gives 0, whatever the table holds there.
      {bloc, scalaires({0, 0, 1, 0, 0}), sorties(1), {0}},
      // Past the blocks' last temperature their last rows; below the first,
      // the first interval extended.
      {bloc, scalaires({1000, 0, 1, 0, 0}), sorties(1), {400}},
      {bloc, scalaires({-50, 1, 0.5, 0.5, 0}), sorties(1), {0.5 * 150 - 25}},
  });
  // Two inputs: the blocks found by their grid index, the last input fastest.
  const Base deux(coupleDeux());
  nuv::ISTemperatureEnthalpieTabule e2(deux.nom);
  const double w2[2] = {0.5, 0.25}, liquide[2] = {1, 0};
  EXPECT_NEAR(e2.enthalpie(50, w2, liquide), 50 + 50 + 2.5, 1e-9);
  // The inverse of the coupled solve.
  nuv::ISTabulationScalaire t(b.nom);
  nuv::ISTemperatureEnthalpieTabule e(b.nom);
  const double w = 0.25, A[3] = {1, 1, 1}, F[3] = {1, 0, 0};
  std::vector<double> r(5);
  t.calculeCouple(210, &w, 150, A, F, r.data());
  EXPECT_NEAR(e.enthalpie(r[0], &w, &r[1]), 210, 1e-6);
}

TEST(TabulationScalaire, BasesRefusees)
{
  struct Cas {
    const char* quoi;
    std::string texte;
    const char* message;
    const char* type = "ISTabulationScalaire";
  };
  const std::string entree = "{ Entree1= { Primaire= CourbeTabuleeMulti 2 1 0  0 1 } }\n";
  const std::string table = "{ DonneesTabulees= { Primaire= CourbeTabuleeMulti 4 2 1  0 1 1  0 0 0  1 1 1  1 0 0 } }\n";
  const std::string phases =
      "{ PhasesPrimaires= { NbPhasesPrimaires= 2 } { NomPhasesPrimaires= L S } { Type= Liquide Solide } }\n";
  // Coupled rows: w, T, then hL, hS, gL, gS.
  const std::string tableCouplee =
      "{ DonneesTabulees= { Primaire= CourbeTabuleeMulti 4 2 4  0 0 1 0 0 1  0 9 9 8 1 0  1 0 1 0 0 1  1 9 9 8 1 0 } }\n";
  const Cas cas[] = {
      {"no NbEntreesTab", "{ NbPtInterpol= 2 }\n" + entree + table, "Le mot cle NbEntreesTab n'existe pas dans le fichier"},
      {"no NbPtInterpol", "{ NbEntreesTab= 2 }\n" + entree + table,
       "la lecture directe demande NbPtInterpol"},
      {"one row per block", "{ NbEntreesTab= 2 } { NbPtInterpol= 1 }\n" + entree + table, "NbPtInterpol = 1"},
      {"no axis", "{ NbEntreesTab= 2 } { NbPtInterpol= 2 }\n" + table, "la section Entree1 n'existe pas"},
      {"three inputs in direct mode", "{ NbEntreesTab= 4 } { NbPtInterpol= 2 }\n" + entree + table,
       "une ou deux entrees"},
      {"no input count", "{ NbEntreesTab= 0 } { NbPtInterpol= 2 }\n" + table, "NbEntreesTab = 0"},
      {"axis with two X columns",
       "{ NbEntreesTab= 2 } { NbPtInterpol= 2 }\n{ Entree1= { Primaire= CourbeTabuleeMulti 2 2 0  0 0 1 1 } }\n" + table,
       "NbEntreesTab - 1 doit etre egal a la somme des colonnesX dans les sections Entree"},
      {"axis with a Y column",
       "{ NbEntreesTab= 2 } { NbPtInterpol= 2 }\n{ Entree1= { Primaire= CourbeTabuleeMulti 2 1 1  0 0 1 1 } }\n" + table,
       "Le nombre de colonnesY dans les sections Entree doit etre agal a 0"},
      {"axis out of order",
       "{ NbEntreesTab= 2 } { NbPtInterpol= 2 }\n{ Entree1= { Primaire= CourbeTabuleeMulti 2 1 0  1 1 } }\n" + table,
       "Entree1 doivent croitre strictement"},
      {"axis of another kind", "{ NbEntreesTab= 2 } { NbPtInterpol= 2 }\n{ Entree1= { Primaire= CourbeTabulee 2 0 0 1 1 } }\n" + table,
       "la cle Primaire de Entree1 n'est pas une CourbeTabuleeMulti"},
      {"no main table", "{ NbEntreesTab= 2 } { NbPtInterpol= 2 }\n" + entree, "Erreur: DonneesTabulees n'existe pas"},
      {"too few rows",
       "{ NbEntreesTab= 2 } { NbPtInterpol= 2 }\n" + entree +
           "{ DonneesTabulees= { Primaire= CourbeTabuleeMulti 3 2 1  0 1 1  0 0 0  1 1 1 } }\n",
       "3 lignes pour 2 blocs de 2"},
      {"rising lookup column",
       "{ NbEntreesTab= 2 } { NbPtInterpol= 2 }\n" + entree +
           "{ DonneesTabulees= { Primaire= CourbeTabuleeMulti 4 2 1  0 1 1  0 0 0  1 0 1  1 1 0 } }\n",
       "la variable de DonneesTabulees croit dans le bloc 2"},
      {"main table without its lookup column",
       "{ NbEntreesTab= 2 } { NbPtInterpol= 2 }\n" + entree +
           "{ DonneesTabulees= { Primaire= CourbeTabuleeMulti 4 1 1  0 1  0 0  1 1  1 0 } }\n",
       "DonneesTabulees a 1 colonnes X, il en faut 2"},
      {"phase names missing", "{ PhasesPrimaires= { NbPhasesPrimaires= 2 } }\n{ NbEntreesTab= 2 } { NbPtInterpol= 2 }\n" +
                                  entree + table,
       "Erreur: la cle NomPhasesPrimaires n'existe pas"},
      {"too few phase names",
       "{ PhasesPrimaires= { NbPhasesPrimaires= 3 } { NomPhasesPrimaires= L S } }\n{ NbEntreesTab= 2 } { NbPtInterpol= 2 }\n" +
           entree + table,
       "NomPhasesPrimaires donne 2 noms pour 3 phases"},
      {"no liquid in coupled mode",
       "{ CouplageCAFE= 2 } { PhasesPrimaires= { NbPhasesPrimaires= 2 } { NomPhasesPrimaires= L S } }\n"
       "{ NbEntreesTab= 2 }\n" + entree + tableCouplee,
       "Erreur: aucune phase liquide definie"},
      {"no phases in coupled mode", "{ CouplageCAFE= 2 } { NbEntreesTab= 2 }\n" + entree + tableCouplee,
       "La cle PhasesPrimaires est introuvable"},
      {"a missing combination",
       "{ CouplageCAFE= 2 }\n" + phases + "{ NbEntreesTab= 2 }\n" + entree +
           "{ DonneesTabulees= { Primaire= CourbeTabuleeMulti 2 2 4  0 0 1 0 0 1  0 9 9 8 1 0 } }\n",
       "Erreur: chaque combinaison de Primaire doit avoir des valeurs tabulees 1/2"},
      {"a combination twice",
       "{ CouplageCAFE= 2 }\n" + phases + "{ NbEntreesTab= 2 }\n" + entree +
           "{ DonneesTabulees= { Primaire= CourbeTabuleeMulti 3 2 4  0 0 1 0 0 1  1 9 9 8 1 0  0 0 1 0 0 1 } }\n",
       "Erreur: chaque combinaison de Primaire doit avoir des valeurs tabulees 3/2"},
      {"falling temperature",
       "{ CouplageCAFE= 2 }\n" + phases + "{ NbEntreesTab= 2 }\n" + entree +
           "{ DonneesTabulees= { Primaire= CourbeTabuleeMulti 4 2 4  0 9 1 0 0 1  0 0 9 8 1 0  1 0 1 0 0 1  1 9 9 8 1 0 } }\n",
       "la temperature de DonneesTabulees decroit dans un bloc"},
      // Two inputs: every block at the axis values of its grid index.
      {"blocks with the first input fastest", coupleDeux(true),
       "le bloc 2 de DonneesTabulees \\(ligne 3\\) a 0 pour Entree2, il faut 1"},
      {"a block off the axis values", coupleDeux(false, 0.5),
       "le bloc 4 de DonneesTabulees \\(ligne 7\\) a 0.5 pour Entree2, il faut 1"},
      {"fewer results than phase columns",
       "{ CouplageCAFE= 2 }\n" + phases + "{ NbEntreesTab= 2 }\n" + entree +
           "{ DonneesTabulees= { Primaire= CourbeTabuleeMulti 2 2 3  0 0 1 0 0  1 0 1 0 0 } }\n",
       "DonneesTabulees a 3 colonnes Y, il en faut au moins 4"},
      {"temperature to enthalpy in direct mode", "{ NbEntreesTab= 2 } { NbPtInterpol= 2 }\n" + entree + table,
       "ISTemperatureEnthalpieTabule : les donnees tabulees .* doivent avoir CouplageCAFE non nul",
       "ISTemperatureEnthalpieTabule"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    const Base b(c.texte);
    verifieRefus({{b.bloc(c.type), {}, {}, c.message}});
  }
  // A block without its database.
  verifieRefus({{"{ Type= ISTabulationScalaire }", {}, {}, "la cle Fichier \\(les donnees tabulees\\) n'existe pas"}});
  // A default item (a prototype's clone) has none either.
  for (const char* nom : {"ISTabulationScalaire", "ISTemperatureEnthalpieTabule"})
    EXPECT_EXIT(
        {
          dup2(2, 1);
          std::unique_ptr<ItemSolveur> it(ItemSolveur::creeItemSolveurParNom(nom));
          calcule(*it, scalaires({1, 0}), sorties(1));
        },
        testing::ExitedWithCode(1), "pas de donnees tabulees")
        << nom;
}

TEST(TabulationScalaire, DispositionsRefusees)
{
  const Base d(directUne()), c(couple()), l(directUne("{ DomaineLimite= 1 }\n"));
  verifieRefus({
      {d.bloc("ISTabulationScalaire"), scalaires({5}), sorties(1), "demandent 2 champs parametres, le modele en donne 1"},
      {l.bloc("ISTabulationScalaire"), scalaires({5, 0}), sorties(1), "demandent 3 champs parametres"},
      {d.bloc("ISTabulationScalaire"), scalaires({5, 0}), sorties(3), "donnent de 1 a 2 champs solution, le modele en donne 3"},
      {c.bloc("ISTabulationScalaire"), scalaires({200, 0, 148, 1, 1, 1, 0}), sorties(1), "demandent 9 champs parametres"},
      {c.bloc("ISTabulationScalaire"), scalaires({200, 0, 148, 1, 1, 1, 0, 1, 0}), sorties(6), "de 1 a 5 champs solution"},
      {c.bloc("ISTemperatureEnthalpieTabule"), scalaires({150, 0, 1}), sorties(1), "demandent 5 champs parametres"},
  });
}
