// The automaton's own work at the cells on one process: the enthalpy
// conversion (new fractions into the cells' records, the node fallback
// where no cell centre lies, "finished" flags) and the Potts coarsening
// (eligible cells, draws, the statistics line).
#include <petscsys.h>

#include "CellulesBorduresEssai.h"
#include "automate/DCGrain.h"
#include "automate/DonneesCellulaire.h"
#include "automate/LoisCroissance.h"
#include "automate/Structure.h"
#include "automate/VoisinageCellulaire.h"
#include "commun/BlocsEssai.h"
#include "utilitaires/Aleatoire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace essai_bordures;

namespace {

class CelluleEnthalpie : public DonneesCellulaire {
public:
  CelluleEnthalpie(int type, int structure, double fraction, bool evolutif, double g)
    : type(type), structure(structure), fraction(fraction), evolutif(evolutif)
  {
    enthalpie[2] = g;
  }
  void libere() override { delete this; }
  int donneType() const override { return type; }
  bool estEvolutif() const override { return evolutif; }
  bool estActif() const override { return true; }
  double donneFraction(int) const override { return fraction; }
  int donneStructureId(int) const override { return structure; }
  double* donneesEnthalpie(int) override { return enthalpie; }
  const double* donneDonneesEnthalpie(int) const override { return enthalpie; }

  double enthalpie[3] = {-1, 0, 0};
  int type, structure;
  double fraction;
  bool evolutif;
};

// A model with one or two structures of the power law (liquidus 933 - 5 C)
// over the nudged rectangle, one process.
struct EtatCellules : ModeleEssai {
  explicit EtatCellules(int nbStructures) : ModeleEssai(rectangleDecale(7, 4), 0.25)
  {
    modele.champsSolutions.push_back(nouveau("P0_Scalaire_Par", "Charge", 0.0));
    for (int s = 0; s < nbStructures; ++s) {
      auto* structure = structurePuissance(blocs, s);
      structure->donneChampZoneCellules()->initialise(0.5);
      structure->setChampSolution(0, nouveau("P1_Scalaire_Par", "F0", 0.0));
      structure->setChampSolution(1, nouveau("P1_Scalaire_Par", "F1", 0.0));
      structure->setChampSolution(2, nouveau("P0_Scalaire_Par", "F2", -7.0));
      structure->setChampParametre(0, nouveau("P0_Scalaire_Par", "T", 900.0));
      Champ_Par* A = nouveau("P0_Scalaire_Par", "A", 0.0);
      structure->setChampParametre(1, A);
      structure->setChampParametre(2, A);
      structure->setChampParametre(3, nouveau("P0_Scalaire_Par", "W", 2.0));
      structure->recreeObjetsLocaux(2);
      modele.structures.push_back(structure);
    }
  }
  Champ_Par* nouveau(const char* type, const char* nom, double valeur)
  {
    champs.emplace_back(creeChamp_ParVide(partitionnement.get(), type, nom, 1, 0));
    champs.back()->initialise(valeur);
    return champs.back().get();
  }
  // Own nodes of no element that holds cells.
  std::vector<int> noeudsSansCellule(const std::vector<char>& elementAvecCellules)
  {
    std::vector<char> touche(static_cast<std::size_t>(maillage().donneNbNoeuds()) + 1, 0);
    for (int e = 0; e < maillage().nbElementsLocaux(); ++e)
      if (elementAvecCellules[elementsGlobaux[e]])
        for (int v = 0; v < 3; ++v) touche[maillage().donneSommetsElement(e)[v].numero] = 1;
    std::vector<int> r;
    for (int i = 1; i <= maillage().donneNbNoeuds(); ++i)
      if (!touche[i]) r.push_back(i);
    return r;
  }

  BlocsEssai blocs;
};

TEST(ModeleCellulesConversion, EnthalpieAuxCellulesEtAuxNoeudsSansCellule)
{
  if (nbProcsEssai() > 1) GTEST_SKIP() << "la resolution en enthalpie tourne sur un processus";
  EtatCellules etat(2);
  // Elements 8 and 9: grains of structure 0 at solid fraction 0.1; element
  // 9 also holds one growing envelope (fraction 0.5); element 10 liquid.
  bool enveloppe = false;
  etat.remplit([&](std::uint32_t, int E) -> DonneesCellulaire* {
    if (E == 8) return new CelluleEnthalpie(2, 0, 1.0, false, 0.1);
    if (E == 9 && !enveloppe) {
      enveloppe = true;
      return new CelluleEnthalpie(1, 0, 0.5, true, 0.1);
    }
    if (E == 9) return new CelluleEnthalpie(2, 0, 1.0, false, 0.1);
    if (E == 10) return DCLiquide::instance();
    return nullptr;
  });
  // H falls from 0 to -4 over the step: -2 over the last half (t = 1,
  // dtMicro = 0.5, dt = 1); latent heat 10: 0.2 of liquid solidifies where
  // there is room, and the temperature 900 stays.
  Champ_Par* Hfin = etat.nouveau("P1_Scalaire_Par", "Hfin", -4.0);
  Champ_Par* Hdebut = etat.nouveau("P1_Scalaire_Par", "Hdebut", 0.0);
  Champ_Par* L = etat.nouveau("P1_Scalaire_Par", "L", 10.0);
  Champ_Par* T = etat.nouveau("P1_Scalaire_Par", "T5", 900.0);
  Champ_Par* scalaire = etat.nouveau("P1_Scalaire_Par", "Scalaire", 950.0);
  etat.modele.champsParametres.assign(6, nullptr);
  etat.modele.champsParametres[5] = T;
  Champ_Par* F1[2] = {etat.modele.structures[0]->champsSolutions()[1], etat.modele.structures[1]->champsSolutions()[1]};
  F1[0]->initialise(0.3);
  etat.modele.convertitAuxCellules(Hfin, Hdebut, L, 1.0, 0.5, 1.0, etat.modele.champsSolutions[0], nullptr, scalaire,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);

  // Each cell: f (envelope or zone 0.5 of structure 1), g (record 0.1, 0 for
  // structure 1): room 0.9 + 0.5 under a grain, 0.4 + 0.5 under the envelope,
  // the liquid left 0.9; 0.2 shared in proportion to the room.
  GestionCellulesProfile& g = etat.grille();
  int nbEnregistrements = 0;
  for (g.premiere(); g.courante() != g.fin(); g.suivante()) {
    EntreeCellule* r = g.courante();
    if (r->element < 0 || r->donnees == DCLiquide::instance()) continue;
    auto* c = static_cast<CelluleEnthalpie*>(r->donnees);
    const double place0 = c->fraction - 0.1;
    EXPECT_NEAR(c->enthalpie[2], 0.1 + 0.2 * place0 / (place0 + 0.5), 1e-14) << "cellule " << g.numeroCourante();
    ++nbEnregistrements;
  }
  EXPECT_GT(nbEnregistrements, 0);

  std::vector<char> avecCellules(etat.global.nbLignes(), 0);
  avecCellules[8] = avecCellules[9] = avecCellules[10] = 1;
  const std::vector<int> seuls = etat.noeudsSansCellule(avecCellules);
  ASSERT_FALSE(seuls.empty());
  for (int i = 1; i <= etat.maillage().donneNbNoeuds(); ++i) {
    if (std::find(seuls.begin(), seuls.end(), i) != seuls.end()) {
      // The node's own values: g 0.3 of structure 0 (f = 1), none of
      // structure 1 (f = 0); 0.2 more solid, the scalar 950 stays.
      EXPECT_NEAR(F1[0]->getValeur(i, 0), 0.5, 1e-14) << "noeud " << i;
      EXPECT_EQ(F1[1]->getValeur(i, 0), 0.0) << "noeud " << i;
      EXPECT_NEAR(scalaire->getValeur(i, 0), 950.0, 1e-12) << "noeud " << i;
    } else {
      // Reached through cells: every cell keeps 900.
      EXPECT_NEAR(scalaire->getValeur(i, 0), 900.0, 1e-9) << "noeud " << i;
    }
  }

  // Finished flags: grains only (8) -> 1; a growing envelope (9) -> 0;
  // liquid cells (10) multiply by 0; no cell -> untouched.
  for (int e = 0; e < etat.maillage().nbElementsLocaux(); ++e) {
    const int E = etat.elementsGlobaux[e];
    const double fini = etat.modele.structures[0]->champsSolutions()[2]->getValeur(e, 0);
    const double attendu = E == 8 ? 1.0 : E == 9 || E == 10 ? 0.0 : -7.0;
    EXPECT_EQ(fini, attendu) << "element " << E;
  }
}

// A neighbourhood that records the cells it is asked to flip.
class VoisinageEnregistreur : public VoisinageCellulaire {
public:
  using VoisinageCellulaire::VoisinageCellulaire;
  int etapePotts(double, double, double, const std::function<int()>&) override
  {
    centres.push_back({donneCoordonnees()[0], donneCoordonnees()[1]});
    return 0;
  }
  std::vector<std::array<double, 2>> centres;
};

struct EtatPotts : EtatCellules {
  EtatPotts() : EtatCellules(1)
  {
    const float a = 10.0f, b = 20.0f;
    modele.grainsConnus[0] = new DCGrain(0, 0, 2, &a, false, false);
    modele.grainsConnus[1] = new DCGrain(1, 0, 2, &b, false, false);
    modele.champsParametres.assign(6, nullptr);
    modele.champsParametres[0] = nouveau("P0C_Scalaire_Par", "DT", 1.0);
    modele.champsParametres[1] = nouveau("P0C_Scalaire_Par", "Temps", 10.0);
    Tfin = modele.champsParametres[4] = nouveau("P0_Scalaire_Par", "Tfin", 900.0);
    Tdeb = modele.champsParametres[5] = nouveau("P0_Scalaire_Par", "Tdeb", 900.0);
    const double l[3] = {0.2, 0.3, 0.5};
    liquidus = modele.structures[0]->liquidusAuPoint(l, 0);
  }
  // Grain cells (grain 1 in element 9, grain 0 in 8 and 10) or, with
  // `deux`, only the first two cells of element 9 in grid order.
  void remplitGrains(bool deux)
  {
    int n = 0;
    remplit([&](std::uint32_t, int E) -> DonneesCellulaire* {
      if (deux) return E == 9 && n++ < 2 ? modele.grainsConnus[n - 1] : DCLiquide::instance();
      if (E < 8 || E > 10) return nullptr;
      return modele.grainsConnus[E == 9 ? 1 : 0];
    });
    for (auto& [numero, grain] : modele.grainsConnus) *grain->nombreCellules(0) = 0;
    GestionCellulesProfile& g = grille();
    for (g.premiere(); g.courante() != g.fin(); g.suivante())
      if (g.courante()->element >= 0 && g.courante()->donnees->donneType() == CodeCellule::grain)
        ++*g.courante()->donnees->nombreCellules(0);
  }
  int cellules(int grain) { return modele.grainsConnus[grain]->donneNombreCellules(0); }

  Champ_Par* Tfin = nullptr;
  Champ_Par* Tdeb = nullptr;
  double liquidus = 0.0;
};

TEST(ModeleCellulesPotts, CellulesEligiblesTiragesEtStatistiques)
{
  if (nbProcsEssai() > 1) GTEST_SKIP() << "les tirages de Potts sont propres a chaque processus";
  struct Cas {
    const char* nom;
    double temperature; // < 0: the liquidus itself
    double dZero, qPotts;
    double tirages;     // expected draws
    bool bascules;      // flips asked of the neighbourhood
  };
  const Cas table[] = {
    {"aucune cellule eligible", 950.0, 1.0, 0.0, 0, false},
    {"Dzero nul", 900.0, 0.0, 0.0, 0, false},
    {"cellules a la liquidus", -1.0, 1e-3, 0.0, 0, false},
    {"cellules sous la liquidus", 900.0, 1e-3, 0.0, 0, true},
  };
  for (const Cas& c : table) {
    SCOPED_TRACE(c.nom);
    EtatPotts etat;
    etat.remplitGrains(false);
    const double T = c.temperature < 0 ? etat.liquidus : c.temperature;
    etat.Tfin->initialise(T);
    etat.Tdeb->initialise(T);
    etat.modele.dZero = c.dZero;
    etat.modele.qPotts = c.qPotts;
    VoisinageEnregistreur voisinage(2, 0.25, 1, false, etat.modele.structures);
    std::ostringstream statistiques;
    const int avant0 = etat.cellules(0), avant1 = etat.cellules(1);
    etat.modele.grossissementPotts(voisinage, 1.0, 1.0, &statistiques);

    int eligibles = 0;
    for (etat.grille().premiere(); etat.grille().courante() != etat.grille().fin(); etat.grille().suivante())
      eligibles += etat.grille().courante()->element >= 0;
    // Weight per eligible cell Dzero / h^2 = 16 Dzero; draws ceil(1 x sum).
    const double attendus = c.temperature > 923.0 || c.dZero == 0.0 ? 0.0 : std::ceil(16.0 * c.dZero * eligibles);
    EXPECT_EQ(etat.modele.nbPasMonteCarlo, attendus);
    EXPECT_EQ(voisinage.centres.empty(), !c.bascules);
    if (c.bascules) {
      EXPECT_EQ(voisinage.centres.size(), attendus);
    }
    // No flip here: the counts come back as they were.
    EXPECT_EQ(etat.cellules(0), avant0);
    EXPECT_EQ(etat.cellules(1), avant1);
    std::ostringstream ligne;
    ligne << "Temps est : " << 11 << "  Nombre MCS est : " << attendus << " Taile moyenne : "
          << (avant0 + avant1) * 0.0625 / 2 << " Nombre de grains : " << 2 << "\n";
    EXPECT_EQ(statistiques.str(), ligne.str());
  }
}

TEST(ModeleCellulesPotts, DeuxPoidsEgauxEtGrainsSansCellule)
{
  if (nbProcsEssai() > 1) GTEST_SKIP() << "les tirages de Potts sont propres a chaque processus";
  // Two eligible cells of equal weight 16 Dzero, one draw (sum 1/2 over a
  // macro step of 1): u below 1/2 draws the first in grid order.
  for (bool premiere : {true, false}) {
    SCOPED_TRACE(premiere ? "u < 1/2" : "u >= 1/2");
    EtatPotts etat;
    etat.remplitGrains(true);
    etat.modele.dZero = 1.0 / 64.0;
    std::uint32_t graine = 1;
    for (;; ++graine) {
      std::uint32_t copie = graine;
      if ((tirageAleatoireSur(copie) / 32768.0 < 0.5) == premiere) break;
    }
    etat.modele.etatPotts = graine;
    etat.modele.etatPottsInitialise = true;
    std::vector<std::array<double, 2>> ordre;
    for (etat.grille().premiere(); etat.grille().courante() != etat.grille().fin(); etat.grille().suivante())
      if (etat.grille().courante()->element >= 0 &&
          etat.grille().courante()->donnees->donneType() == CodeCellule::grain) {
        double x[3];
        etat.grille().centreCellule(etat.grille().numeroCourante(), x);
        ordre.push_back({x[0], x[1]});
      }
    ASSERT_EQ(ordre.size(), 2u);
    VoisinageEnregistreur voisinage(2, 0.25, 1, false, etat.modele.structures);
    std::ostringstream statistiques;
    etat.modele.grossissementPotts(voisinage, 1.0, 1.0, &statistiques);
    ASSERT_EQ(voisinage.centres.size(), 1u);
    EXPECT_EQ(voisinage.centres[0], ordre[premiere ? 0 : 1]);
  }

  // A grain without cells is not counted; with none holding a cell the mean
  // size is 0.
  EtatPotts etat;
  etat.remplitGrains(false);
  *etat.modele.grainsConnus[1]->nombreCellules(0) = 0;
  VoisinageEnregistreur voisinage(2, 0.25, 1, false, etat.modele.structures);
  std::ostringstream une, aucune;
  etat.Tfin->initialise(950.0);
  etat.Tdeb->initialise(950.0);
  etat.modele.grossissementPotts(voisinage, 1.0, 1.0, &une);
  EXPECT_EQ(etat.modele.nbGrainsPotts, 1.0);
  *etat.modele.grainsConnus[0]->nombreCellules(0) = 0;
  etat.modele.grossissementPotts(voisinage, 1.0, 1.0, &aucune);
  EXPECT_EQ(etat.modele.nbGrainsPotts, 0.0);
  EXPECT_NE(aucune.str().find(" Taile moyenne : 0 Nombre de grains : 0\n"), std::string::npos) << aucune.str();
}

// The number of draws of a step: ceil(step x weight), none without weight,
// and a refusal (-1) past the ceiling, NaN included: no run could make that
// many draws, and past 2^53 they could not even be counted.
TEST(ModeleCellulesPotts, NombreDeTirages)
{
  const double plafond = ModeleCellules::plafondTiragesPotts;
  struct Cas {
    double dt, somme;
    long long attendu;
  } table[] = {
    {1.0, 0.0, 0},       {1.0, -2.0, 0},      {-1.0, 5.0, 0},         {1.0, 0.25, 1},
    {2.0, 3.5, 7},       {1.0, 16.0, 16},     {1.0, plafond, static_cast<long long>(plafond)},
    {1.0, 2 * plafond, -1}, {1.0, 1e300, -1}, {std::nan(""), 1.0, -1}, {1.0, 9007199254740993.0, -1},
  };
  for (const Cas& c : table)
    EXPECT_EQ(ModeleCellules::nombreTiragesPotts(c.dt, c.somme), c.attendu) << c.dt << " x " << c.somme;
}

} // namespace
