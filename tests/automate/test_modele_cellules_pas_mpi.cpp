// The increment step of the automaton model at every process count, built
// from data-file text on the rectangle of the test cases (5 x 4, cut in
// slices): the action codes and their counters, the number of micro steps
// that "Alpha", the macro step and one growing grain give, the growth front
// of one site at a uniform undercooling against the envelope v t, and the
// iterative coupling (snapshot and restoration, two coupled increments and
// their end against one plain step).
#include <petscsys.h>

#include "automate/DonneesCellulaire.h"
#include "automate/GestionCellulesProfile.h"
#include "automate/ModeleCellules.h"
#include "champs/parallele/Champ_Par.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "modeles/Modele.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace essai;

namespace {

// Liquidus 933 - 5 x 2 = 923 (the composition W is 2).
constexpr double liquidus = 923.0;

struct Reglages {
  double pasDeTemps = 1.0;
  double temperature = 930.0; // uniform, start and end of the step
  double alpha = 1.0;
  double h = 0.1;
  double vitesse = 0.05;      // constant growth velocity below the liquidus
  std::string sites;          // the "Germes" values
  bool refusion = false;      // "Remelt"
};

// The data file: the mesh, the fields the automaton reads, and the model
// "Cellules" with one structure of a constant-velocity law. Every file the
// model writes goes to the test's folder (the working folder while the
// model runs, see EnDossier).
std::string donnees(const DossierPartage& dossier, const Reglages& r)
{
  const std::string germes = (dossier.chemin / "germes.txt").string();
  if (rangEssai() == 0) std::ofstream(germes) << "# type x y seuil angle\n" << r.sites << "\n";
  MPI_Barrier(communicateur());
  std::ostringstream t;
  t << blocMaillage(dossier)
    << "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
       "  { Data= { Champ= { Type= P0C_Scalaire_Par } { Nom= PasDeTemps } { Data= 1 1 "
    << r.pasDeTemps
    << " } }\n"
       "          { Champ= { Type= P0C_Scalaire_Par } { Nom= Temps } { Data= 1 1 "
    << r.pasDeTemps
    << " } }\n"
       "          { Champ= { Type= P0C_Scalaire_Par } { Nom= Action } { Data= 1 1 1 } }\n"
       "          { Champ= { Type= P0_Scalaire_Par } { Nom= Zone } { Data= ValeurItem 1 1 } }\n"
       "          { Champ= { Type= P1_Scalaire_Par } { Nom= T } { Data= ValeurItem 1 "
    << r.temperature
    << " } }\n"
       "          { Champ= { Type= P1_Scalaire_Par } { Nom= Ts } { Data= ValeurItem 1 "
    << r.temperature
    << " } }\n"
       "          { Champ= { Type= P0C_Scalaire_Par } { Nom= A } { Data= 1 1 0 } }\n"
       "          { Champ= { Type= P0C_Scalaire_Par } { Nom= W } { Data= 1 1 2 } } } }\n"
       "{ Cellules= { Type= ModeleCellules }\n"
       "  { Dependance= { Maillage= Maillage } { Champ= PasDeTemps , Temps , Action , Zone , T , Ts , A , W } }\n"
       "  { Data=\n"
       "    { Champ= { Type= P0_Scalaire_Par } { Nom= Poids } }\n"
       "    { Champ= { Type= P1_Scalaire_Par } { Nom= Fraction } }\n"
       "    { Champ= { Type= P0_Scalaire_Par } { Nom= Etat } }\n"
       "    { Champ= { Type= P1_Scalaire_Par } { Nom= Fs } }\n"
       "    { Champ= { Type= P1_Scalaire_Par } { Nom= FsH } }\n"
       "    { Champ= { Type= P0_Scalaire_Par } { Nom= FsE } }\n"
       "    { Action= Action }\n"
       "    { NbChampParametre= 6 } { ChampParametre= PasDeTemps Temps Zone Zone T Ts }\n"
       "    { NbChampSolution= 3 } { ChampSolution= Poids Fraction Etat }\n"
       "    { Resolution= { PasCellule= "
    << r.h << " } { Alpha= " << r.alpha << " } { Remelt= " << (r.refusion ? 1 : 0)
    << " } }\n"
       "    { Materiau= { NbStructures= 1 }\n"
       "      { Structure= { Type= Dendrite } { Nom= Alpha }\n"
       "        { LoiCroissance= { Type= Puissance } { TFusion= 933 } { PenteLiquidus= -5 }\n"
       "          { CoefficientPartage= 0.2 } { NbTermes= 1 } { Coefficients= "
    << r.vitesse
    << " } { Exposants= 0 } }\n"
       "        { Germes: "
    << germes
    << " }\n"
       "        { NbChampSolution= 3 } { ChampSolution= Fs FsH FsE }\n"
       "        { NbChampParametre= 4 } { ChampParametre= T A A W } } }\n"
       "    { Sortie= { Chemin= "
    << (dossier.chemin / "cellules").string() << " } { MethodeSortie= 9 } { Log= { GerminationChemin= "
    << (dossier.chemin / "grains").string() << " } } }\n"
    << "  }\n}\n";
  return t.str();
}

// The model's files relative to the working folder ("log-cellules.txt")
// go to the test's folder while it runs.
struct EnDossier {
  std::filesystem::path avant = std::filesystem::current_path();
  explicit EnDossier(const DossierPartage& d) { std::filesystem::current_path(d.chemin); }
  ~EnDossier() { std::filesystem::current_path(avant); }
};

struct Silence {
  bool avant = modeVerbeux;
  Silence() { modeVerbeux = false; }
  ~Silence() { modeVerbeux = avant; }
};

ModeleCellules& cellules()
{
  auto* m = dynamic_cast<ModeleCellules*>(trouveModele("Cellules"));
  if (!m) throw std::runtime_error("pas de modele Cellules");
  return *m;
}

void fixeAction(double a) { champ("Action")->getValeurs()[0] = a; }

// What a cell holds, for comparing two states of one process's grid.
using EtatCellule = std::tuple<int, int, int, long long>; // element, type, grain, fraction x 1e9
std::map<std::uint32_t, EtatCellule> etatGrille(ModeleCellules& m)
{
  std::map<std::uint32_t, EtatCellule> etat;
  GestionCellulesProfile& g = *m.gestionCellules;
  for (EntreeCellule* c = g.premiere(); c != g.fin(); c = g.suivante()) {
    if (c->element < 0 || !c->donnees) continue;
    const int* grain = c->donnees->donneNumeroGrain(0);
    etat[g.numeroCourante()] = {c->element, c->donnees->donneType(), grain ? *grain : -100,
                                std::llround(c->donnees->donneFraction(0) * 1e9)};
  }
  return etat;
}

std::map<std::uint32_t, std::vector<double>> etatSites(ModeleCellules& m)
{
  std::map<std::uint32_t, std::vector<double>> etat;
  for (const auto& [k, cellule] : m.sitesGermination) {
    std::vector<double>& v = etat[k];
    v.push_back(cellule.element);
    for (const auto& [seuil, germe] : cellule.germes) v.push_back(seuil);
  }
  return etat;
}

bool partout(bool b)
{
  int x = b ? 1 : 0;
  MPI_Allreduce(MPI_IN_PLACE, &x, 1, MPI_INT, MPI_MIN, communicateur());
  return x == 1;
}

// A site at the centre of the rectangle, on a cell centre (h = 0.1).
const std::string siteCentral = "1 2.45 1.95 1 0";

} // namespace

// The counters of Resoudre along a sequence of action codes: the code is the
// value of the action field truncated; the coupled increments take and keep
// the snapshot, the end of an incrementation drops it; the first calls end
// an incrementation before any step, which has nothing to write.
TEST(ModeleCellulesPas, TableDesActions)
{
  Silence silence;
  DossierPartage dossier;
  EnDossier ici(dossier);
  Reglages r;
  lanceCas(dossier, donnees(dossier, r), [] {
    ModeleCellules& m = cellules();
    struct Cas {
      double action;
      int numeroIncrement, actionPrecedente, nbIterationsCouplage, nbResolutions;
      bool instantane;
    };
    const Cas table[] = {
      {0.0, 2, 0, 0, 0, false}, {0.0, 2, 0, 0, 0, false}, {1.0, 3, 1, 0, 1, false}, {2.7, 3, 2, 1, 2, true},
      {2.0, 3, 2, 2, 3, true},  {0.0, 4, 0, 0, 3, false}, {0.9, 4, 0, 0, 3, false}, {1.0, 5, 1, 0, 4, false},
      {0.0, 6, 0, 0, 4, false},
    };
    int i = 0;
    for (const Cas& c : table) {
      fixeAction(c.action);
      m.Resoudre();
      const std::string quoi = "appel " + std::to_string(i++) + ", action " + std::to_string(c.action);
      EXPECT_EQ(m.numeroIncrement, c.numeroIncrement) << quoi;
      EXPECT_EQ(m.actionPrecedente, c.actionPrecedente) << quoi;
      EXPECT_EQ(m.nbIterationsCouplage, c.nbIterationsCouplage) << quoi;
      EXPECT_EQ(m.nbResolutions, c.nbResolutions) << quoi;
      EXPECT_EQ(m.gestionCellulesSauvegarde != nullptr, c.instantane) << quoi;
    }
  });
}

// Micro steps counted by hand. Above the liquidus nothing bounds them: the
// step is macro step x alpha, the last one cut at the end of the macro step.
// Below it one site fires at once and its grain grows at v = 0.05 over cells
// of 0.1: every micro step after the first is h / v x alpha = 2 alpha, and
// so is the first one of the next step (3 = 2 + 1 with alpha 1, 1 + 1 + 1
// with alpha 0.5).
TEST(ModeleCellulesPas, MicroPasDepuisAlphaEtPasDeTemps)
{
  Silence silence;
  // appels: the steps run, the count is the last one's. A second step
  // starts from the growing grain: its first micro step is h / v x alpha.
  struct Cas {
    double temperature, pasDeTemps, alpha;
    int appels, attendus;
  };
  const Cas table[] = {
    {930, 0.1, 1.0, 1, 1}, {930, 0.1, 0.5, 1, 2}, {930, 0.1, 0.3, 1, 4}, {930, 1.0, 0.25, 1, 4},
    {918, 5.0, 1.0, 1, 3}, {918, 5.0, 0.5, 1, 5}, {918, 1.0, 1.0, 1, 1}, {918, 3.0, 1.0, 2, 2},
    {918, 3.0, 0.5, 2, 3},
  };
  for (const Cas& c : table) {
    DossierPartage dossier;
    EnDossier ici(dossier);
    Reglages r;
    r.temperature = c.temperature;
    r.pasDeTemps = c.pasDeTemps;
    r.alpha = c.alpha;
    r.sites = siteCentral;
    lanceCas(dossier, donnees(dossier, r), [&] {
      ModeleCellules& m = cellules();
      for (int k = 0; k < c.appels; ++k) m.Resoudre();
      EXPECT_EQ(m.nbMicroPasDernierPas, c.attendus)
        << "T " << c.temperature << ", pas " << c.pasDeTemps << ", alpha " << c.alpha << ", " << c.appels << " pas";
    });
  }
}

// One site at the centre, a uniform undercooling of 5 and a constant
// velocity v: after a time t the grain is the square of half-diagonal v t on
// the crystal axes (angle 0: |dx| + |dy| <= v t). Every cell centred well
// inside it is solid and none well outside it, whatever the process count.
TEST(ModeleCellulesPas, FrontDeCroissance)
{
  Silence silence;
  DossierPartage dossier;
  EnDossier ici(dossier);
  Reglages r;
  r.temperature = 918;
  r.pasDeTemps = 10.0;
  r.sites = siteCentral;
  lanceCas(dossier, donnees(dossier, r), [&] {
    ModeleCellules& m = cellules();
    m.Resoudre();
    m.Resoudre();
    const double a = r.vitesse * 2 * r.pasDeTemps; // 1.0, ten cells
    GestionCellulesProfile& g = *m.gestionCellules;
    int solides = 0, horsEnveloppe = 0;
    double etendue = 0.0;
    std::set<std::uint32_t> solidesIci;
    for (EntreeCellule* c = g.premiere(); c != g.fin(); c = g.suivante()) {
      if (c->element < 0 || !c->donnees || c->donnees->donneType() == CodeCellule::liquide) continue;
      double x[2];
      g.centreCellule(g.numeroCourante(), x);
      const double l1 = std::fabs(x[0] - 2.45) + std::fabs(x[1] - 1.95);
      ++solides;
      etendue = std::max(etendue, l1);
      if (l1 > a + r.h) ++horsEnveloppe;
      solidesIci.insert(g.numeroCourante());
    }
    // Every grid cell centred inside a - h (they all lie in the mesh).
    int attendusDedans = 0, manquants = 0;
    const double* b = g.donneBoite();
    for (int i = 0; i < 60; ++i)
      for (int j = 0; j < 60; ++j) {
        const double x[2] = {b[0] + (i + 0.5) * r.h, b[1] + (j + 0.5) * r.h};
        if (std::fabs(x[0] - 2.45) + std::fabs(x[1] - 1.95) > a - r.h) continue;
        const std::uint32_t k = g.numeroCellule(x);
        if (!g.estDansBoite(x, b)) continue;
        EntreeCellule* c = g.trouveCellule(k);
        if (c == g.fin()) continue; // another process's cell
        ++attendusDedans;
        if (!solidesIci.count(k)) ++manquants;
      }
    MPI_Allreduce(MPI_IN_PLACE, &solides, 1, MPI_INT, MPI_SUM, communicateur());
    MPI_Allreduce(MPI_IN_PLACE, &horsEnveloppe, 1, MPI_INT, MPI_SUM, communicateur());
    MPI_Allreduce(MPI_IN_PLACE, &attendusDedans, 1, MPI_INT, MPI_SUM, communicateur());
    MPI_Allreduce(MPI_IN_PLACE, &manquants, 1, MPI_INT, MPI_SUM, communicateur());
    MPI_Allreduce(MPI_IN_PLACE, &etendue, 1, MPI_DOUBLE, MPI_MAX, communicateur());
    EXPECT_EQ(horsEnveloppe, 0);
    EXPECT_EQ(manquants, 0) << attendusDedans << " cellules attendues";
    EXPECT_GT(attendusDedans, 100);
    EXPECT_NEAR(etendue, a, r.h) << solides << " cellules solides";
  });
}

// A spherulite that fired and grew, then remelts when the temperature
// rises above the liquidus: the cells it held turn liquid and free it, and
// the table of known grains must not keep naming it (every entry is read
// after the remelting; the sanitizers see a freed one).
TEST(ModeleCellulesPas, SpheroliteRefondueQuitteLaTable)
{
  Silence silence;
  DossierPartage dossier;
  EnDossier ici(dossier);
  Reglages r;
  r.temperature = 918;
  r.pasDeTemps = 4.0;
  r.refusion = true;
  r.sites = "3 2.45 1.95 1";
  lanceCas(dossier, donnees(dossier, r), [&] {
    ModeleCellules& m = cellules();
    m.Resoudre();
    m.Resoudre();
    int spherolites = 0;
    GestionCellulesProfile& g = *m.gestionCellules;
    for (EntreeCellule* c = g.premiere(); c != g.fin(); c = g.suivante())
      if (c->element >= 0 && c->donnees && c->donnees->donneType() == CodeCellule::spherolite) ++spherolites;
    MPI_Allreduce(MPI_IN_PLACE, &spherolites, 1, MPI_INT, MPI_SUM, communicateur());
    ASSERT_GT(spherolites, 0);
    // The spherulites named in the table of known grains, over every process.
    auto nommees = [&] {
      int n = 0;
      for (const auto& [numero, grain] : m.grainsConnus)
        if (grain && grain->donneType() == CodeCellule::spherolite) ++n;
      MPI_Allreduce(MPI_IN_PLACE, &n, 1, MPI_INT, MPI_SUM, communicateur());
      return n;
    };
    ASSERT_GT(nommees(), 0) << "the fired site names no spherulite before the remelting";
    // Every node, own and ghost (node arrays start at the field's first
    // index, not at 0).
    for (const char* nom : {"T", "Ts"}) champ(nom)->initialise(950.0);
    m.Resoudre();
    int restantes = 0;
    for (EntreeCellule* c = g.premiere(); c != g.fin(); c = g.suivante())
      if (c->element >= 0 && c->donnees && c->donnees->donneType() == CodeCellule::spherolite) ++restantes;
    MPI_Allreduce(MPI_IN_PLACE, &restantes, 1, MPI_INT, MPI_SUM, communicateur());
    EXPECT_EQ(restantes, 0) << "of " << spherolites << " spherulite cells";
    // Every entry is read (a freed spherulite would be read here, and the
    // sanitizers see it), and none is left once its cells remelted.
    EXPECT_EQ(nommees(), 0);
  });
}

// A snapshot comes back whole after a change: another step that grows the
// grains, creates cells ahead of their fronts and fires a third site (the
// undercooling raised from 5 to 8 passes its threshold of 6). The cells, the
// waiting sites, the grain counts and the next grain number are those of the
// snapshot again, and the restored germs are not the snapshot's objects.
TEST(ModeleCellulesPas, SauvegardeChangementRestauration)
{
  Silence silence;
  DossierPartage dossier;
  EnDossier ici(dossier);
  Reglages r;
  r.temperature = 918;
  r.pasDeTemps = 4.0;
  r.sites = siteCentral + "\n1 1.05 1.25 1 30\n1 3.95 2.55 6 0";
  lanceCas(dossier, donnees(dossier, r), [&] {
    ModeleCellules& m = cellules();
    m.Resoudre();
    auto comptes = [&] {
      std::map<int, int> c;
      for (const auto& [n, grain] : m.grainsConnus) c[n] = grain->donneNombreCellules(0);
      return c;
    };
    m.sauveEtatIncrement();
    const auto grille = etatGrille(m);
    const auto sites = etatSites(m);
    const auto grains = comptes();
    const int prochain = m.prochainNumeroGrain;
    ASSERT_TRUE(partout(sites.size() <= 1));
    for (const char* nom : {"T", "Ts"}) {
      Champ_Par* T = champ(nom);
      for (int i = 0; i < T->getNbTotal(); ++i) T->getValeurs()[i] = 915.0;
    }
    m.Resoudre();
    EXPECT_EQ(m.prochainNumeroGrain, prochain + 1) << "le troisieme site n'a pas germe";
    EXPECT_FALSE(partout(etatGrille(m) == grille));
    m.restaureEtatIncrement();
    EXPECT_TRUE(partout(etatGrille(m) == grille));
    EXPECT_TRUE(partout(etatSites(m) == sites));
    EXPECT_TRUE(partout(comptes() == grains));
    EXPECT_EQ(m.prochainNumeroGrain, prochain);
    std::set<const DonneesCellulaire*> germes;
    for (const auto& [k, c] : m.sitesGerminationSauvegarde)
      for (const auto& [s, germe] : c.germes) germes.insert(germe);
    bool partage = false;
    for (const auto& [k, c] : m.sitesGermination)
      for (const auto& [s, germe] : c.germes) partage = partage || germes.count(germe) > 0;
    EXPECT_FALSE(partage);
    fixeAction(0);
    m.Resoudre();
    EXPECT_FALSE(m.gestionCellulesSauvegarde);
    EXPECT_TRUE(m.sitesGerminationSauvegarde.empty());
  });
}

// With the same fields, two coupled increments and the end of the
// incrementation leave the cells, the sites and the grain numbers of one
// plain step.
TEST(ModeleCellulesPas, DeuxIncrementsCouplesEgalentUnPas)
{
  Silence silence;
  Reglages r;
  r.temperature = 918;
  r.pasDeTemps = 6.0;
  r.sites = siteCentral + "\n1 1.05 1.25 1 30\n1 3.95 2.55 20 0";
  std::map<std::uint32_t, EtatCellule> simple, couple;
  std::map<std::uint32_t, std::vector<double>> sitesSimple, sitesCouple;
  {
    DossierPartage dossier;
    EnDossier ici(dossier);
    lanceCas(dossier, donnees(dossier, r), [&] {
      ModeleCellules& m = cellules();
      m.Resoudre();
      simple = etatGrille(m);
      sitesSimple = etatSites(m);
    });
  }
  {
    DossierPartage dossier;
    EnDossier ici(dossier);
    lanceCas(dossier, donnees(dossier, r), [&] {
      ModeleCellules& m = cellules();
      for (double a : {2.0, 2.0, 0.0}) {
        fixeAction(a);
        m.Resoudre();
      }
      couple = etatGrille(m);
      sitesCouple = etatSites(m);
    });
  }
  EXPECT_GT(simple.size(), 10u);
  EXPECT_TRUE(partout(simple == couple)) << simple.size() << " / " << couple.size() << " cellules";
  EXPECT_TRUE(partout(sitesSimple == sitesCouple));
}
