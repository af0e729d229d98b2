// The sweep model at every process count, built from data files on the
// rectangle of CasModeles.h (nodes x = 0..5, y = 0..4, cut in slices): folds
// of the node coordinates into constant fields, averaging, local sweeps,
// initialisation, multiple mode over field families, the imposed degrees
// of freedom item with geometres and field rules, and the sweep driver's
// order of calls with a process that sweeps nothing.
#include <petscsys.h>

#include "ModeleGeometresEssai.h"
#include "champs/parallele/Champ_Par.h"
#include "commun/Bavard.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "modeles/Modele.h"
#include "modeles/particulaire/ItemSolveur.h"
#include "modeles/particulaire/SolveurParticulaire.h"
#include "champs/ItemChamp.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace essai;

namespace {

Champ_Par* champ(const char* nom)
{
  Champ_Par** c = trouveChamp(nom);
  return c ? *c : nullptr;
}

std::array<double, 2> valeur2(const char* nom)
{
  const Champ_Par* c = champ(nom);
  if (!c) return {std::nan(""), std::nan("")};
  return {c->getValeur(0, 0), c->getValeur(0, 1)};
}

// The sweep model "Balayage" on the mesh, owning the fields of `champs`, with
// the item block `item` and the model keys `cles`.
std::string balayage(const std::string& champs, const std::string& item, const std::string& cles = "",
                     const std::string& dependances = "{ Champ= Coord }")
{
  return "{ Balayage= { Type= ModeleParticulaire } { Dependance= { Maillage= Maillage } " + dependances +
         " }\n  { Data= " + champs + "\n    { ItemSolveur= " + item + " } " + cles + " } }\n";
}

// What the own nodes of this process hold of the coordinates: count, sum,
// minimum and maximum per axis.
struct Propres {
  int nombre = 0;
  std::array<double, 2> somme{0, 0};
  std::array<double, 2> min{std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
  std::array<double, 2> max{-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
};

Propres propres()
{
  Propres p;
  const Champ_Par* coord = champ("Coord");
  for (int i = coord->getIndiceDebut(); i < coord->getIndiceFin(); ++i) {
    ++p.nombre;
    for (int k = 0; k < 2; ++k) {
      const double x = coord->getValeur(i, k);
      p.somme[k] += x;
      p.min[k] = std::min(p.min[k], x);
      p.max[k] = std::max(p.max[k], x);
    }
  }
  return p;
}

} // namespace

// A constant output folds every node of every process; the same global
// values at every process count. With "Data.Local" each process keeps its own
// fold and averages by its own count.
TEST(ModeleParticulaire, CumulsSurLesNoeuds)
{
  struct Cas {
    const char* item;
    const char* depart;
    const char* cles;       // model keys
    const char* operations; // "Operations" block
    bool local;
    // The expected pair from this process's own nodes and the process count.
    std::array<double, 2> (*attendu)(const Propres&, int);
  };
  const Cas cas[] = {
    {"ISSomme", "0 0", "", "", false, [](const Propres&, int) { return std::array<double, 2>{75, 60}; }},
    {"ISMin", "1e300 1e300", "", "", false, [](const Propres&, int) { return std::array<double, 2>{0, 0}; }},
    {"ISMax", "-1e300 -1e300", "", "", false, [](const Propres&, int) { return std::array<double, 2>{5, 4}; }},
    // The mean over the 30 nodes.
    {"ISSomme", "0 0", "", "{ Operations= { Moyenner= 1 } }", false,
     [](const Propres&, int) { return std::array<double, 2>{2.5, 2.0}; }},
    // A start value is counted once, whatever the process count.
    {"ISSomme", "1 2", "", "", false, [](const Propres&, int) { return std::array<double, 2>{76.0, 62.0}; }},
    {"ISSomme", "0 0", "{ Local= 1 }", "", true, [](const Propres& p, int) { return p.somme; }},
    {"ISMax", "-1e300 -1e300", "{ Local= 1 }", "", true, [](const Propres& p, int) { return p.max; }},
    {"ISSomme", "0 0", "{ Local= 1 }", "{ Operations= { NbChampsATraiter= 1 } { Numero= 0 } { Moyenner= 1 } }", true,
     [](const Propres& p, int) {
       return std::array<double, 2>{p.somme[0] / p.nombre, p.somme[1] / p.nombre};
     }},
  };
  DossierPartage dossier;
  Bavard bavard(false);
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.item) + " " + c.cles + " " + c.operations);
    const std::string texte =
      blocMaillage(dossier) +
      balayage("{ Champ= { Type= P0C_Vecteur_Par } { Nom= R } { Data= 1 2 " + std::string(c.depart) + " } }",
               std::string("{ Type= ") + c.item +
                 " } { NbChampParametre= 1 } { ChampParametre= Coord } { NbChampSolution= 1 } { ChampSolution= R } " +
                 c.operations,
               c.cles);
    lanceCas(dossier, texte, [&] {
      const Propres p = propres();
      trouveModele("Balayage")->Resoudre();
      // A rank holding no node has no local mean.
      if (c.local && p.nombre == 0) return;
      const std::array<double, 2> attendu = c.attendu(p, nbProcsEssai());
      const std::array<double, 2> obtenu = valeur2("R");
      for (int k = 0; k < 2; ++k) EXPECT_NEAR(obtenu[k], attendu[k], 1e-12) << "component " << k;
    });
  }
}

// "Initialise" restarts the fold from a parameter field at every run; an
// output without one folds on from what it holds.
TEST(ModeleParticulaire, InitialisationAChaqueRun)
{
  DossierPartage dossier;
  Bavard bavard(false);
  const std::string texte =
    blocMaillage(dossier) +
    "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
    "  { Data= { Champ= { Type= P0C_Vecteur_Par } { Nom= Depart } { Data= 1 2 10 20 } } } }\n" +
    balayage("{ Champ= { Type= P0C_Vecteur_Par } { Nom= R } { Data= 1 2 0 0 } }\n"
             "    { Champ= { Type= P0C_Vecteur_Par } { Nom= S } { Data= 1 2 0 0 } }",
             "{ Type= ISSomme } { NbChampParametre= 2 } { ChampParametre= Coord Coord } { NbChampSolution= 2 }\n"
             "      { ChampSolution= R S } { Operations= { NbChampsATraiter= 1 } { Numero= 1 } { Initialise= Depart } }",
             "", "{ Champ= Coord } { Champ= Depart }");
  lanceCas(dossier, texte, [] {
    for (int run = 1; run <= 2; ++run) {
      trouveModele("Balayage")->Resoudre();
      // S restarts from (10, 20) at every run; R goes on from the first
      // run's total: a running sum, the same at every process count.
      EXPECT_EQ(valeur2("S"), (std::array<double, 2>{85.0, 80.0})) << "run " << run;
      EXPECT_EQ(valeur2("R"), (std::array<double, 2>{75.0 * run, 60.0 * run})) << "run " << run;
    }
  });
}

// "Data.Boucle" "Volume" runs the item once per volume element of the mesh:
// the sum of 1 over the 40 triangles, whatever the process count.
TEST(ModeleParticulaire, BoucleSurLesElements)
{
  DossierPartage dossier;
  Bavard bavard(false);
  const std::string texte =
    blocMaillage(dossier) +
    "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
    "  { Data= { Champ= { Type= P0C_Scalaire_Par } { Nom= Un } { Data= ValeurItem 1 1 } } } }\n" +
    balayage("{ Champ= { Type= P0C_Scalaire_Par } { Nom= N } { Data= ValeurItem 1 0 } }",
             "{ Type= ISSomme } { NbChampParametre= 1 } { ChampParametre= Un } { NbChampSolution= 1 } { ChampSolution= N }",
             "{ Boucle= Volume }", "{ Champ= Un }");
  lanceCas(dossier, texte, [] {
    trouveModele("Balayage")->Resoudre();
    EXPECT_EQ(champ("N")->getValeur(0, 0), 40.0);
  });
}

// Multiple mode: instance r pairs T_r with R_r and Q_r; U, a single field, is
// shared by every instance. With "ChoixMultiple" only the instances whose
// switch C_r is on run; the others keep their start. A switch on at one
// process only (the last) runs the instance on every process.
TEST(ModeleParticulaire, CalculEtChoixMultiples)
{
  struct Cas {
    const char* cle;
    std::vector<double> R, Q;
    int resolutions;
    bool allumeC1SurLeDernier;
  };
  const Cas cas[] = {
    {"{ CalculMultiple= 1 }", {30, 60, 90}, {150, 150, 150}, 3, false},
    {"{ ChoixMultiple= C }", {30, 0, 90}, {150, 0, 150}, 2, false},
    {"{ ChoixMultiple= C }", {30, 60, 90}, {150, 150, 150}, 3, true},
  };
  DossierPartage dossier;
  Bavard bavard(false);
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.cle);
    const std::string texte =
      blocMaillage(dossier) +
      "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
      "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= T_0 } { Data= ValeurItem 1 1 } }\n"
      "          { Champ= { Type= P1_Scalaire_Par } { Nom= T_1 } { Data= ValeurItem 1 2 } }\n"
      "          { Champ= { Type= P1_Scalaire_Par } { Nom= T_2 } { Data= ValeurItem 1 3 } }\n"
      "          { Champ= { Type= P1_Scalaire_Par } { Nom= U } { Data= ValeurItem 1 5 } }\n"
      "          { Champ= { Type= P0C_Scalaire_Par } { Nom= C_0 } { Data= ValeurItem 1 1 } }\n"
      "          { Champ= { Type= P0C_Scalaire_Par } { Nom= C_1 } { Data= ValeurItem 1 0 } }\n"
      "          { Champ= { Type= P0C_Scalaire_Par } { Nom= C_2 } { Data= ValeurItem 1 -2 } } } }\n" +
      balayage("{ Champ= { Type= P0C_Scalaire_Par } { Nom= R } { Taille= 3 } { Data= ValeurItem 1 0 } }\n"
               "    { Champ= { Type= P0C_Scalaire_Par } { Nom= Q } { Taille= 3 } { Data= ValeurItem 1 0 } }",
               "{ Type= ISSomme } { NbChampParametre= 2 } { ChampParametre= T U } { NbChampSolution= 2 }\n"
               "      { ChampSolution= R Q }",
               c.cle, "{ Champ= T } { Champ= U } { Champ= C }");
    lanceCas(dossier, texte, [&] {
      if (c.allumeC1SurLeDernier && rangEssai() == nbProcsEssai() - 1) champ("C_1")->donneValeurs(0)[0] = 1.0;
      ::testing::internal::CaptureStdout();
      trouveModele("Balayage")->Resoudre();
      const std::string sortie = ::testing::internal::GetCapturedStdout();
      for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(champ(("R_" + std::to_string(r)).c_str())->getValeur(0, 0), c.R[r]) << "R_" << r;
        EXPECT_EQ(champ(("Q_" + std::to_string(r)).c_str())->getValeur(0, 0), c.Q[r]) << "Q_" << r;
      }
      int lignes = 0;
      for (std::size_t p = sortie.find("\tResolution "); p != std::string::npos; p = sortie.find("\tResolution ", p + 1))
        ++lignes;
      EXPECT_EQ(lignes, rangEssai() == 0 ? c.resolutions : 0);
      if (rangEssai() == 0) {
        EXPECT_NE(sortie.find("\tResolution 3 sur 3\n"), std::string::npos);
      }
    });
  }
}

// Imposed degrees of freedom on the nodes from two geometres and two field
// rules, the outputs starting from 0:
//   "bas" (y <= 1.5, priority 2): codes (0, 1), values (0, 7), overrides all;
//   "gauche" (x <= 2.5, priority 1): codes (1, 0), values (3, 0);
//   Coord's x in [4, 5] (field 1, priority 1): codes (2, 2), values (5, 1);
//   I = 1 (field 2, default bounds, priority 1): codes (1, 1), values (2, 4),
//   completing what the rules of its priority left: components imposed keep
//   their code and take the larger value.
// Ghost copies hold their owners' results.
TEST(ModeleParticulaire, DegresImposesParPriorite)
{
  enregistreModeleGeometresEssai();
  DossierPartage dossier;
  Bavard bavard(false);
  const std::string texte =
    blocMaillage(dossier) +
    "{ Geos= { Type= ModeleGeometresEssai } { Data=\n"
    "  { Geometre= { Type= BoiteEssai } { Nom= gauche } { Data= { Dimension= 2 } { Min= -1 -1 0 } { Max= 2.5 10 0 } } }\n"
    "  { Geometre= { Type= BoiteEssai } { Nom= bas } { Data= { Dimension= 2 } { Min= -1 -1 0 } { Max= 10 1.5 0 } } } } }\n"
    "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
    "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= I } { Data= ValeurItem 1 1 } } } }\n" +
    balayage("{ Champ= { Type= P1_Vecteur_Par } { Nom= Codes } { Data= ValeurItem 2 0 0 } }\n"
             "    { Champ= { Type= P1_Vecteur_Par } { Nom= Valeurs } { Data= ValeurItem 2 0 0 } }\n"
             "    { Champ= { Type= P1_Scalaire_Par } { Nom= Priorite } { Data= ValeurItem 1 0 } }",
             "{ Type= ISDDL } { NbChampParametre= 2 } { ChampParametre= Coord I } { NbChampSolution= 3 }\n"
             "      { ChampSolution= Codes Valeurs Priorite } { Dimension= 2 }\n"
             "      { ObjetGeometre= { Priorite= 1 } { Degres= 1 0 } { Valeurs= 3 0 } { Geometre= gauche } }\n"
             "      { ObjetGeometre= { Priorite= 2 } { Degres= 0 1 } { Valeurs= 0 7 } { Geometre= bas } }\n"
             "      { ObjetChamp= { Priorite= 1 } { Min= 4 } { Max= 5 } { Degres= 2 2 } { Valeurs= 5 1 } { Champ= 1 } }\n"
             "      { ObjetChamp= { Priorite= 1 } { Degres= 1 1 } { Valeurs= 2 4 } { Champ= 2 } }",
             "", "{ Champ= Coord } { Champ= I }");
  lanceCas(dossier, texte, [] {
    trouveModele("Balayage")->Resoudre();
    const Champ_Par* coord = champ("Coord");
    const Champ_Par* codes = champ("Codes");
    const Champ_Par* valeurs = champ("Valeurs");
    const Champ_Par* priorite = champ("Priorite");
    // Own nodes, then ghosts.
    for (int i = coord->getIndiceDebut(); i < coord->getNbTotal(); ++i) {
      const double x = coord->getValeur(i, 0), y = coord->getValeur(i, 1);
      std::array<double, 5> attendu; // codes, values, priority
      if (y <= 1.5)
        attendu = {0, 1, 0, 7, 2};
      else if (x <= 2.5)
        attendu = {1, 1, 3, 4, 1};
      else if (x < 4)
        attendu = {1, 1, 2, 4, 1};
      else
        attendu = {2, 2, 5, 4, 1};
      const std::array<double, 5> obtenu = {codes->getValeur(i, 0), codes->getValeur(i, 1), valeurs->getValeur(i, 0),
                                            valeurs->getValeur(i, 1), priorite->getValeur(i, 0)};
      EXPECT_EQ(obtenu, attendu) << "node " << i << " at (" << x << ", " << y << ")";
    }
  });
}

namespace {

// The end (exclusive) of a field's entities, ghosts included: they follow
// the own ones, from the field's first index.
int finAvecFantomes(const Champ_Par& champ) { return champ.getIndiceDebut() + champ.getNbAvecRecouvrement(); }

// An item that records what the driver asks of it: one writes 1 at each
// entry; its reduction checks, on every process, that the values are not
// yet averaged and the ghost copies not yet refreshed (they still hold the
// start value -1), then doubles the own values and counts the entries of
// every process (a collective, as a real reduction is).
class ItemJournal : public nuv::ItemSolveur
{
public:
  explicit ItemJournal(Champ_Par* champ) : champ(champ) {}
  void prepare() override { ++nbPrepare; }
  void calcule() override
  {
    ++nbCalcule;
    sortie(0).getValeurs()[0] = 1.0;
  }
  void termine() override
  {
    ++nbTermine;
    // termine comes after the last entry, before the reduction.
    termineAvantReduit = nbReduit == 0;
  }
  void reduit() override
  {
    ++nbReduit;
    for (int i = champ->getIndiceDebut(); i < champ->getIndiceFin(); ++i) {
      const double attendu = nbCalcule > 0 ? 1.0 : -1.0;
      if (champ->getValeur(i, 0) != attendu) ++ecartsAvantReduit;
      champ->donneValeurs(i)[0] *= 2.0;
    }
    for (int i = champ->getIndiceFin(); i < finAvecFantomes(*champ); ++i)
      if (champ->getValeur(i, 0) != -1.0) ++ecartsAvantReduit;
    totalCalcule = nbCalcule;
    MPI_Allreduce(MPI_IN_PLACE, &totalCalcule, 1, MPI_INT, MPI_SUM, communicateur());
  }

  int nbPrepare = 0, nbCalcule = 0, nbTermine = 0, nbReduit = 0;
  int ecartsAvantReduit = 0, totalCalcule = -1;
  bool termineAvantReduit = false;

private:
  Champ_Par* champ;
};

} // namespace

// The driver's order on every process, including one whose range is empty:
// prepare and termine once, calcule once per entry, then (unless local) the
// reduction before the ghost refresh and the averaging, which divides by the
// entries of every process, or by the process's own without any reduction
// when the sweep is local; ghost copies end with their owners' values.
TEST(SolveurParticulaire, OrdreDesAppelsEtMoyenne)
{
  struct Cas {
    const char* nom;
    int local;
    bool toutVide;  // every process sweeps nothing (else only the last, when there are several)
    int moyenner;
  };
  const Cas cas[] = {
    {"global, dernier processus vide", 0, false, 1},
    {"local, dernier processus vide", 1, false, 1},
    {"global, tout vide", 0, true, 0},
    {"local, tout vide", 1, true, 0},
  };
  DossierPartage dossier;
  Bavard bavard(false);
  const std::string texte =
    blocMaillage(dossier) +
    "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
    "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= S } { Data= ValeurItem 1 -1 } }\n"
    "          { Champ= { Type= P1_Scalaire_Par } { Nom= Oracle } { Data= ValeurItem 1 0 } } } }\n";
  lanceCas(dossier, texte, [&] {
    Champ_Par* s = champ("S");
    Champ_Par* oracle = champ("Oracle");
    ASSERT_TRUE(s && oracle);
    // The ghost checks below have something to check at several processes.
    int fantomes = finAvecFantomes(*s) - s->getIndiceFin();
    MPI_Allreduce(MPI_IN_PLACE, &fantomes, 1, MPI_INT, MPI_SUM, communicateur());
    EXPECT_EQ(fantomes > 0, nbProcsEssai() > 1);
    for (const Cas& c : cas) {
      SCOPED_TRACE(c.nom);
      for (int i = s->getIndiceDebut(); i < finAvecFantomes(*s); ++i) s->donneValeurs(i)[0] = -1.0;
      const int n = nbProcsEssai();
      const bool vide = c.toutVide || (n > 1 && rangEssai() == n - 1);
      const int debut = s->getIndiceDebut();
      const int fin = vide ? debut : s->getIndiceFin();
      long long total = fin - debut;
      MPI_Allreduce(MPI_IN_PLACE, &total, 1, MPI_LONG_LONG, MPI_SUM, communicateur());

      ItemJournal item(s);
      SolveurParticulaire driver(&item);
      driver.setLocal(c.local);
      const std::vector<Champ_Par*> initialisation = {nullptr};
      const std::vector<int> moyenner = {c.moyenner};
      driver.setInitialisation(&initialisation, &moyenner);
      driver.setBornes(debut, fin);
      Champ_Par* solutions[] = {s};
      driver.setChampsSolution(1, solutions);
      driver.setChampsParametre(0, nullptr);
      double temps = -1.0;
      driver.resoudre(temps);

      EXPECT_GE(temps, 0.0);
      EXPECT_EQ(driver.donneNbEntrees(), c.local ? fin - debut : total);
      EXPECT_EQ(item.nbPrepare, 1);
      EXPECT_EQ(item.nbTermine, 1);
      EXPECT_EQ(item.nbCalcule, fin - debut);
      EXPECT_EQ(item.nbReduit, c.local ? 0 : 1);
      if (!c.local) {
        EXPECT_TRUE(item.termineAvantReduit);
        EXPECT_EQ(item.ecartsAvantReduit, 0) << "reduit saw averaged values or refreshed ghosts";
        EXPECT_EQ(item.totalCalcule, total);
      }
      // Ghost copies hold their owners' final values: the oracle copies the
      // own values and refreshes its ghosts from them.
      oracle->affecte(s);
      oracle->miseAJourRecouvrement();
      int ecartsFantomes = 0;
      for (int i = s->getIndiceFin(); i < finAvecFantomes(*s); ++i)
        if (s->getValeur(i, 0) != oracle->getValeur(i, 0)) ++ecartsFantomes;
      EXPECT_EQ(ecartsFantomes, 0);
      if (c.moyenner == 0 || vide) continue;
      // Own entries: 1, doubled by the reduction unless local, over the count.
      const double attendu = c.local ? 1.0 / static_cast<double>(fin - debut) : 2.0 / static_cast<double>(total);
      int ecarts = 0;
      for (int i = debut; i < fin; ++i)
        if (s->getValeur(i, 0) != attendu) ++ecarts;
      EXPECT_EQ(ecarts, 0) << "own values, expected " << attendu;
    }
  });
}
