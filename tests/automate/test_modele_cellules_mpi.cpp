// The automaton model in a run of models, at every process count, on the
// rectangle of CasModeles.h cut in slices: the border elements against the
// slices computed on the whole mesh; the work fields, their registration
// order and the zone flags; the re-linking of fields by name; grain numbers
// given over all processes; the time-stamp trace with a clock of the test's
// own; and the germs that never fired, counted over every process in the
// closing lines of the log.
#include <petscsys.h>

#include "automate/DCGrain.h"
#include "automate/DCOctaedre.h"
#include "automate/ModeleCellules.h"
#include "automate/Structure.h"
#include "champs/parallele/Champ_Par.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "modeles/Modele.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace essai;

namespace {

// The run's folder is the working folder of every process while a case
// runs: the model closes "log-cellules.txt" there.
struct DossierCellules : DossierPartage {
  DossierCellules() : ancien(std::filesystem::current_path())
  {
    if (rangEssai() == 0) std::ofstream(chemin / "germes.txt") << "0 1e9 0.5 5\n";
    MPI_Barrier(communicateur());
    std::filesystem::current_path(chemin);
  }
  ~DossierCellules() { std::filesystem::current_path(ancien); }
  std::filesystem::path ancien;
};

std::string donnees(const DossierCellules& dossier)
{
  return blocMaillage(dossier) +
         "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
         "  { Data= { Champ= { Type= P0C_Scalaire_Par } { Nom= Dt } { Data= 1 1 0.1 } }\n"
         "          { Champ= { Type= P0C_Scalaire_Par } { Nom= Temps } { Data= 1 1 0 } }\n"
         "          { Champ= { Type= P0_Scalaire_Par } { Nom= Zone } { Data= ValeurItem 1 1 } }\n"
         "          { Champ= { Type= P0C_Scalaire_Par } { Nom= R } { Data= 1 1 0 } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= TF } { Data= ValeurItem 1 900 } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= TD } { Data= ValeurItem 1 900 } }\n"
         "          { Champ= { Type= P0C_Scalaire_Par } { Nom= F } { Data= 1 1 2.9 } } } }\n"
         "{ Automate= { Type= ModeleCellules }\n"
         "  { Dependance= { Maillage= Maillage } { Champ= Dt } { Champ= Temps } { Champ= Zone } { Champ= R }\n"
         "                { Champ= TF } { Champ= TD } { Champ= F } }\n"
         "  { Data= { Champ= { Type= P0_Scalaire_Par } { Nom= Poids } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= Maj } }\n"
         "          { Champ= { Type= P0_Scalaire_Par } { Nom= Etat } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= Fs } }\n"
         "          { NbChampParametre= 6 } { ChampParametre= Dt Temps Zone R TF TD }\n"
         "          { NbChampSolution= 3 } { ChampSolution= Poids Maj Etat }\n"
         "          { Resolution= { PasCellule= 0.5 } } { Sortie= { Frequence= F } }\n"
         "          { Materiau= { NbStructures= 1 }\n"
         "            { Structure= { Type= Dendrite } { Nom= A } { Germes: " +
         (dossier.chemin / "germes.txt").string() +
         " }\n"
         "              { LoiCroissance= { Type= Puissance } { TFusion= 933 } { PenteLiquidus= -5 }\n"
         "                { CoefficientPartage= 0.2 } { NbTermes= 1 } { Coefficients= 0.002 } { Exposants= 1 } }\n"
         "              { NbChampSolution= 1 } { ChampSolution= Fs } { NbChampParametre= 4 }\n"
         "              { ChampParametre= TF R R R } } } } }\n";
}

ModeleCellules& automate()
{
  auto* m = dynamic_cast<ModeleCellules*>(trouveModele("Automate"));
  EXPECT_NE(m, nullptr);
  return *m;
}

// The centre of local element e, from the published node coordinates.
std::pair<double, double> centre(const ModeleCellules& m, int e)
{
  const KvPartitionnement::MaillageT& maillage = *m.donnePartitionnement()->donneMaillage();
  const Champ_Par* coord = champ("Coord");
  const KvPartitionnement::PairOO<int, int>* s = maillage.donneSommetsElement(e);
  double x = 0.0, y = 0.0;
  for (int v = 0; v < 3; ++v) {
    const int n = maillage.numeroLocalNoeud(s[v].numero, s[v].proc);
    x += coord->getValeur(n, 0) / 3.0;
    y += coord->getValeur(n, 1) / 3.0;
  }
  return {std::round(x * 1e6) / 1e6, std::round(y * 1e6) / 1e6};
}

TEST(ModeleCellulesMpi, ElementsBorduresEtChampsDeTravail)
{
  DossierCellules dossier;
  // The slices of the whole rectangle: an element is a border element when
  // one of its vertices is used by an element of another slice.
  const MaillageGenere& g = rectangle();
  const int nbVolumes = g.nbLignes() - g.nbFaces;
  const std::vector<int> procs = tranches(nbVolumes, nbProcsEssai());
  std::vector<std::set<int>> utilisateurs(g.nbNoeuds + 1);
  for (int e = 0; e < nbVolumes; ++e)
    for (int v = 0; v < g.nbSommets; ++v) utilisateurs[g.lignes[e * g.nbSommets + v]].insert(procs[e]);
  std::multiset<std::pair<double, double>> attendus;
  for (int e = 0; e < nbVolumes; ++e) {
    if (procs[e] != rangEssai()) continue;
    bool bord = false;
    double x = 0.0, y = 0.0;
    for (int v = 0; v < g.nbSommets; ++v) {
      const int n = g.lignes[e * g.nbSommets + v];
      bord = bord || utilisateurs[n].size() > 1;
      x += g.coordonnees[(n - 1) * 2] / 3.0;
      y += g.coordonnees[(n - 1) * 2 + 1] / 3.0;
    }
    if (bord) attendus.insert({std::round(x * 1e6) / 1e6, std::round(y * 1e6) / 1e6});
  }

  lanceCas(dossier, donnees(dossier), [&] {
    ModeleCellules& m = automate();
    testing::internal::CaptureStdout();
    m.creeChampsAuxiliaires();
    testing::internal::GetCapturedStdout();
    const KvPartitionnement::MaillageT& maillage = *m.donnePartitionnement()->donneMaillage();
    const int n = maillage.nbElementsLocaux();

    std::multiset<std::pair<double, double>> marques;
    for (int e = 0; e < n; ++e) {
      const double b = m.elementsBordures->getValeur(e, 0);
      EXPECT_TRUE(b == 0.0 || b == 1.0) << e;
      if (b == 1.0) marques.insert(centre(m, e));
    }
    EXPECT_EQ(marques, attendus) << "rank " << rangEssai();
    if (nbProcsEssai() == 1) { EXPECT_TRUE(marques.empty()); }

    // The own fields of the block, then the structure's three zone fields,
    // then the six work fields.
    std::vector<std::string> noms;
    for (Champ_Par** c : m.donneSlotsChampsPropres()) noms.push_back((*c)->donneNom());
    EXPECT_EQ(noms, (std::vector<std::string>{"Poids", "Maj", "Etat", "Fs", "_Zone_caP_A", "_ZoneLS_caP_A",
                                              "_ZoneCellules_caP_A", "_ZoneComplete_caM", "_ZoneLiquide_caM",
                                              "_InterpCoeffs_caM", "_ElementsBordures_caM", "_NbCaptures_caM",
                                              "_NbSites_caM"}));
    EXPECT_STREQ(m.coeffsInterpolation->getType(), "P1_Scalaire_Par");
    EXPECT_STREQ(m.zoneComplete->getType(), "P0_Scalaire_Par");

    // Zone of the automaton x < 3; the structure's zone y < 2, its cells
    // x < 1.
    CA::Structure& s = *m.structures[0];
    for (int e = 0; e < n; ++e) {
      const auto [x, y] = centre(m, e);
      *m.champsParametres[2]->getAdresseValeur(e, 0) = x < 3 ? 1.0 : 0.0;
      *s.donneChampZone()->getAdresseValeur(e, 0) = y < 2 ? 1.0 : 0.0;
      *s.donneChampZoneCellules()->getAdresseValeur(e, 0) = x < 1 ? 1.0 : 0.0;
      *m.nbCaptures->getAdresseValeur(e, 0) = 5.0;
      *m.nbSites->getAdresseValeur(e, 0) = 7.0;
    }
    m.calculeZones();
    for (int e = 0; e < n; ++e) {
      const auto [x, y] = centre(m, e);
      EXPECT_EQ(m.zoneComplete->getValeur(e, 0), x < 3 && y < 2 ? 1.0 : 0.0) << x << " " << y;
      EXPECT_EQ(m.zoneLiquide->getValeur(e, 0), x < 3 && x >= 1 ? 1.0 : 0.0) << x << " " << y;
      EXPECT_EQ(m.nbCaptures->getValeur(e, 0), 0.0);
      EXPECT_EQ(m.nbSites->getValeur(e, 0), 0.0);
    }

    // After a mesh change the fields are found again by name.
    Champ_Par* avant[] = {m.zoneComplete, m.zoneLiquide, m.coeffsInterpolation, m.elementsBordures, m.nbCaptures,
                          m.nbSites};
    Champ_Par* zones[] = {s.donneChampZone(), s.donneChampZoneLS(), s.donneChampZoneCellules()};
    m.zoneComplete = m.zoneLiquide = m.coeffsInterpolation = m.elementsBordures = m.nbCaptures = m.nbSites = nullptr;
    s.setChampZone(nullptr);
    s.setChampZoneLS(nullptr);
    s.setChampZoneCellules(nullptr);
    m.retrouveChampsAuxiliaires();
    Champ_Par* apres[] = {m.zoneComplete, m.zoneLiquide, m.coeffsInterpolation, m.elementsBordures, m.nbCaptures,
                          m.nbSites};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(apres[i], avant[i]) << i;
    EXPECT_EQ(s.donneChampZone(), zones[0]);
    EXPECT_EQ(s.donneChampZoneLS(), zones[1]);
    EXPECT_EQ(s.donneChampZoneCellules(), zones[2]);
    EXPECT_NE(s.donneChampDGm(), nullptr);

    // The fields reached by name, and the output period from the
    // frequency field (2.9 gives 2).
    std::fill(m.champsParametres.begin(), m.champsParametres.end(), nullptr);
    std::fill(m.champsSolutions.begin(), m.champsSolutions.end(), nullptr);
    s.setChampParametre(0, nullptr);
    m.actualiseChamps();
    EXPECT_EQ(m.frequenceSortie, 2);
    const char* parametres[] = {"Dt", "Temps", "Zone", "R", "TF", "TD"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m.champsParametres[i], champ(parametres[i])) << parametres[i];
    const char* solutions[] = {"Poids", "Maj", "Etat"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m.champsSolutions[i], champ(solutions[i])) << solutions[i];
  });
}

// Counts 1, 4, 0, 2 on ranks 0 to 3 (as many as there are processes), from
// the next number 10: consecutive by rank, the same next number everywhere.
TEST(ModeleCellulesMpi, NumerosDesNouveauxGrains)
{
  DossierCellules dossier;
  lanceCas(dossier, donnees(dossier), [&] {
    ModeleCellules& m = automate();
    const int comptes[] = {1, 4, 0, 2};
    const int n = comptes[rangEssai() % 4];
    int premier = 10, total = 10;
    for (int r = 0; r < nbProcsEssai(); ++r) {
      if (r == rangEssai()) premier = total;
      total += comptes[r % 4];
    }
    std::vector<DonneesCellulaire*> grains;
    for (int k = 0; k < n; ++k) grains.push_back(new DCGrain(-1, 0, 2, false, false));
    ModeleCellules::prochainNumeroGrain = 10;
    m.numeroteNouveauxGrains(n, grains);
    EXPECT_EQ(ModeleCellules::prochainNumeroGrain, total);
    ASSERT_EQ(m.grainsConnus.size(), static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
      EXPECT_EQ(*grains[k]->numeroGrain(0), premier + k) << "rank " << rangEssai();
      EXPECT_EQ(grains[k]->donneNombreCellules(0), 1);
      EXPECT_EQ(m.grainsConnus.at(premier + k), grains[k]);
    }
    // A micro step without new grains anywhere changes nothing.
    m.numeroteNouveauxGrains(0, {});
    EXPECT_EQ(ModeleCellules::prochainNumeroGrain, total);
    EXPECT_EQ(m.grainsConnus.size(), static_cast<std::size_t>(n));
  });
}

TEST(ModeleCellulesMpi, ChronometreAvecHorlogeDeLEssai)
{
  DossierCellules dossier;
  lanceCas(dossier, donnees(dossier), [&] {
    ModeleCellules& m = automate();
    // Reset at 0, a mark after a barrier at 1, the final arrival at 3 and
    // departure at 3.5.
    std::vector<double> instants = {0.0, 1.0, 3.0, 3.5};
    std::size_t i = 0;
    m.horloge = [&] { return instants.at(i++); };
    double bilan[3] = {-1, -1, -1};
    m.initialiseChronometre(1);
    m.pointeApresBarriere(2);
    m.bilanChronometre(3, bilan);
    EXPECT_EQ(bilan[0], 2.0);
    EXPECT_EQ(bilan[1], 0.5);
    EXPECT_EQ(bilan[2], 1.0);
    EXPECT_EQ(m.nbPointages, 4);
    EXPECT_EQ(m.marquesChrono[0], -1);
    EXPECT_EQ(m.marquesChrono[1], -2);
    EXPECT_EQ(m.marquesChrono[2], 3);
    EXPECT_EQ(m.marquesChrono[3], 3);

    // 451 marks around a barrier after the reset: 903 stamps, none lost,
    // both lists grown by 50 at a time. Each stamp is one second after the
    // one before.
    double t = 0.0;
    m.horloge = [&] { return t++; };
    m.initialiseChronometre(1);
    for (int k = 0; k < 450; ++k) m.pointeAutourBarriere(4);
    m.bilanChronometre(5, bilan);
    EXPECT_EQ(m.nbPointages, 903);
    EXPECT_EQ(m.tempsChrono.size(), 950u);
    EXPECT_EQ(m.marquesChrono.size(), 950u);
    EXPECT_EQ(m.tempsChrono[902], 902.0);
    EXPECT_EQ(bilan[0], 451.0);
    EXPECT_EQ(bilan[1], 451.0);
    EXPECT_EQ(bilan[2], 0.0);
    m.horloge = [] { return MPI_Wtime(); };
  });
}

// Rank r holds 3 + r germs that never fired; the master's closing lines
// give their sum.
TEST(ModeleCellulesMpi, DestructeurCompteLesGermes)
{
  DossierCellules dossier;
  lanceCas(dossier, donnees(dossier), [&] {
    ModeleCellules& m = automate();
    for (int k = 0; k < 3 + rangEssai(); ++k) {
      auto* grain = new DCGrain(-1, 0, 2, false, false);
      auto* germe = new DCOctaedre(grain, 0.0);
      germe->prendGrain();
      GermesCellule& site = m.sitesGermination[static_cast<std::uint32_t>(k % 2)];
      site.germes.emplace_back(0.5 * k, germe);
    }
    testing::internal::CaptureStdout();
  });
  testing::internal::GetCapturedStdout();
  if (rangEssai() == 0) {
    int total = 0;
    for (int r = 0; r < nbProcsEssai(); ++r) total += 3 + r;
    std::ifstream journal("log-cellules.txt");
    std::string lignes[3];
    for (std::string& l : lignes) std::getline(journal, l);
    EXPECT_EQ(lignes[0], "********");
    EXPECT_EQ(lignes[1], "Sites detruits (non germes) : " + std::to_string(total));
    ASSERT_EQ(lignes[2].size(), 9u + 24u) << lignes[2];
    EXPECT_EQ(lignes[2].substr(0, 9), "ended on ");
    EXPECT_EQ(lignes[2][12], ' ');
    EXPECT_EQ(lignes[2][22], ':');
  }
}

} // namespace
