// The automaton model's pass over the new entries of its list of cells to
// write, on a grid of 6 x 6 cells of edge 0.25 over the unit square (two
// triangles): the domain and grain flags from the face neighbours, the data
// taken out of the grid, the entries no output piece writes released; and
// the neighbourhood that the storage fills for the capture.
#include "automate/DCGrain.h"
#include "automate/DCMultiple.h"
#include "automate/DCOctaedre.h"
#include "automate/Domaine.h"
#include "automate/GestionCellulesProfile.h"
#include "automate/ModeleCellules.h"
#include "automate/VoisinageCellulaire.h"
#include "commun/EnregistrementEssai.h"
#include "parallele/MaillageT.h"
#include "ModeleCellulesEssai.h"

#include <gtest/gtest.h>

#include <iterator>
#include <list>
#include <memory>
#include <vector>

using namespace essai_cellules;

namespace {

// The grid of the model, over two triangles of the unit square. Cell (i, j)
// is number i + 6 j; the cells with 1 <= i, j <= 4 lie in the square and
// get element 0, the outer ring keeps element -1.
class CellulesStockees : public CellulesCles {
protected:
  void SetUp() override
  {
    CellulesCles::SetUp();
    modele = construit(blocCellules());
    const double noeuds[] = {0, 0, 1, 0, 1, 1, 0, 1};
    const int sommets[] = {1, 2, 3, 1, 3, 4};
    maillage = std::make_unique<KvPartitionnement::MaillageT>(1, 0, 4, 2, 2, 3, noeuds, sommets);
    modele->gestionCellules = std::make_unique<GestionCellulesProfile>(true, true);
    GestionCellulesProfile& g = grille();
    g.setMaillage(maillage.get());
    const double boite[] = {0, 0, 1, 1};
    testing::internal::CaptureStdout();
    g.initialise(0.25, 1.0, boite);
    g.ajouteElement(0, nullptr);
    g.ajouteElement(1, nullptr);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(g.donneNbCellules()[0], 6u);
    for (int j = 1; j <= 4; ++j)
      for (int i = 1; i <= 4; ++i) g.entree(cellule(i, j))->element = 0;
  }
  void TearDown() override
  {
    if (modele) {
      for (EntreeCellule* e = grille().premiere(); e != grille().fin(); e = grille().suivante()) e->donnees = nullptr;
      libere(modele);
    }
    CellulesCles::TearDown();
  }

  GestionCellulesProfile& grille() { return *modele->gestionCellules; }
  static std::uint32_t cellule(int i, int j) { return static_cast<std::uint32_t>(i + 6 * j); }
  EntreeCellule& en(int i, int j) { return *grille().entree(cellule(i, j)); }
  DCGrain* grain(int numero, int structure)
  {
    grains.push_back(std::make_unique<DCGrain>(numero, structure, 2, false, false));
    return grains.back().get();
  }
  void stocke(int i, int j, DonneesCellulaire* d)
  {
    grille().listeSortie().emplace_back(d, cellule(i, j), 0);
  }

  std::unique_ptr<ModeleCellules> modele;
  std::unique_ptr<KvPartitionnement::MaillageT> maillage;
  std::vector<std::unique_ptr<DCGrain>> grains;
};

TEST_F(CellulesStockees, DrapeauxDetachementEtFiltre)
{
  DCGrain* g1 = grain(1, 0);
  DCGrain* g3 = grain(3, 0);
  DCGrain* h9 = grain(9, 1);
  // E1 at (1, 2): its left neighbour is outside the square, its others
  // hold its own grain. E2 at (2, 2): a neighbour of another grain of the
  // same structure. E3 at (3, 3): its only other grain is of another
  // structure. E4 at (4, 1): an envelope that shares its cell with another.
  for (auto [i, j] : {std::pair{1, 1}, {1, 2}, {1, 3}, {2, 2}}) en(i, j).donnees = g1;
  en(2, 1).donnees = g3;
  en(2, 3).donnees = h9;
  for (auto [i, j] : {std::pair{3, 2}, {3, 3}, {4, 3}, {3, 4}, {4, 4}}) en(i, j).donnees = g3;
  auto* a = new DCOctaedre(g1, 0.0);
  auto* b = new DCOctaedre(g3, 0.0);
  en(4, 1).donnees = new DCMultiple(a, b);

  // An entry already handled stays as it is.
  stocke(4, 4, g3);
  modele->nbEnregistrementsTraites = 1;
  stocke(1, 2, g1);
  stocke(2, 2, g1);
  stocke(3, 3, g3);
  stocke(4, 1, a);
  modele->frontieresDemandees = true;
  // The one piece writes the grain cells at the domain boundary.
  modele->domainesSortie.push_back(
    std::make_unique<BoiteNew>(false, false, false, false, true, true, 0, 0, 0, 0, 0, 0, true, -1));

  modele->traiteNouvellesCellulesStockees();

  ListeCellulesTampon& liste = grille().listeSortie();
  ASSERT_EQ(liste.size(), 2u);
  const CelluleTampon& ancienne = liste.front();
  EXPECT_EQ(ancienne.numeroCellule, cellule(4, 4));
  EXPECT_FALSE(ancienne.drapeau1 || ancienne.drapeau2);
  EXPECT_EQ(en(4, 4).donnees, g3);
  const CelluleTampon& e1 = liste.back();
  EXPECT_EQ(e1.numeroCellule, cellule(1, 2));
  EXPECT_EQ(e1.donnees, g1);
  EXPECT_TRUE(e1.drapeau2);
  EXPECT_FALSE(e1.drapeau1);
  EXPECT_EQ(modele->nbEnregistrementsTraites, 2);
  // The stored cells left the grid; E4's cell keeps the other envelope.
  for (auto [i, j] : {std::pair{1, 2}, {2, 2}, {3, 3}}) {
    EXPECT_EQ(en(i, j).element, CodeEntree::videe) << i << " " << j;
    EXPECT_EQ(en(i, j).donnees, nullptr);
  }
  EXPECT_EQ(en(4, 1).donnees, b);
  EXPECT_EQ(en(4, 1).element, 0);
  EXPECT_EQ(en(1, 1).donnees, g1);
  b->libere();
  en(4, 1).donnees = nullptr;

  // Nothing new: nothing changes.
  modele->traiteNouvellesCellulesStockees();
  EXPECT_EQ(liste.size(), 2u);
  EXPECT_EQ(modele->nbEnregistrementsTraites, 2);
  liste.clear();
  modele->nbEnregistrementsTraites = 0;
  modele->traiteNouvellesCellulesStockees();
  EXPECT_TRUE(liste.empty());
}

// The flags the pass leaves, by stored cell, with the boundary flags asked
// for: the piece keeps every grain cell at a domain or grain boundary.
TEST_F(CellulesStockees, DrapeauxParCellule)
{
  DCGrain* g1 = grain(1, 0);
  DCGrain* g2 = grain(2, 0);
  DCGrain* h5 = grain(5, 1);
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 4; ++i) en(i, j).donnees = g1;
  en(3, 2).donnees = g2;
  en(2, 3).donnees = h5;
  struct Cas {
    int i, j;
    bool grain, domaine;
  };
  // (2, 2): beside g2. (2, 4): beside h5 only (another structure) and the
  // ring. (3, 3): beside g2 and h5. (4, 2): beside g2 and the ring.
  // (1, 1): a corner cell. (3, 4): beside the ring only.
  const Cas cas[] = {{2, 2, true, false}, {2, 4, false, true}, {3, 3, true, false},
                     {4, 2, true, true},  {1, 1, false, true}, {3, 4, false, true}};
  for (const Cas& c : cas) {
    DCGrain* propre = grain(1, 0);
    en(c.i, c.j).donnees = propre;
    stocke(c.i, c.j, propre);
  }
  // The cells were stored as copies: the grid record holds its own grain
  // object, equal in number, so the grain flag reads the grid's data.
  modele->frontieresDemandees = true;
  modele->domainesSortie.push_back(
    std::make_unique<BoiteNew>(false, false, false, true, true, true, 0, 0, 0, 0, 0, 0, true, -1));
  modele->traiteNouvellesCellulesStockees();
  ListeCellulesTampon& liste = grille().listeSortie();
  ASSERT_EQ(liste.size(), std::size(cas));
  auto it = liste.begin();
  for (const Cas& c : cas) {
    EXPECT_EQ(it->drapeau1, c.grain) << c.i << " " << c.j;
    EXPECT_EQ(it->drapeau2, c.domaine) << c.i << " " << c.j;
    ++it;
  }
  // Without the boundary flags asked for, no flag is set and the piece,
  // which writes only boundary cells, keeps nothing.
  liste.clear();
  modele->nbEnregistrementsTraites = 0;
  modele->frontieresDemandees = false;
  DCGrain* propre = grain(1, 0);
  en(2, 2).element = 0;
  en(2, 2).donnees = propre;
  stocke(2, 2, propre);
  modele->traiteNouvellesCellulesStockees();
  EXPECT_TRUE(liste.empty());
  EXPECT_EQ(en(2, 2).element, CodeEntree::videe);
}

// Records of cells whose grid data is shared with their neighbours (one
// grain object for many cells): a neighbour holding the same object is of
// the same grain, one holding another grain still sets the flag, whatever
// the faces met before it.
TEST_F(CellulesStockees, DrapeauxDesDonneesPartagees)
{
  DCGrain* g1 = grain(1, 0);
  DCGrain* g2 = grain(2, 0);
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 4; ++i) en(i, j).donnees = g1;
  en(3, 2).donnees = g2;
  struct Cas {
    int i, j;
    bool grain, domaine;
  };
  // (2, 2): g1 below and left, g2 right. (4, 2): g2 left, the ring right.
  // (2, 3): g1 all round. (1, 3): g1 and the ring.
  const Cas cas[] = {{2, 2, true, false}, {4, 2, true, true}, {2, 3, false, false}, {1, 3, false, true}};
  for (const Cas& c : cas) stocke(c.i, c.j, en(c.i, c.j).donnees);
  // A piece that writes every grain cell keeps them all.
  modele->frontieresDemandees = true;
  modele->domainesSortie.push_back(
    std::make_unique<BoiteNew>(false, false, false, false, false, true, 0, 0, 0, 0, 0, 0, true, -1));
  modele->traiteNouvellesCellulesStockees();
  ListeCellulesTampon& liste = grille().listeSortie();
  ASSERT_EQ(liste.size(), std::size(cas));
  auto it = liste.begin();
  for (const Cas& c : cas) {
    EXPECT_EQ(it->drapeau1, c.grain) << c.i << " " << c.j;
    EXPECT_EQ(it->drapeau2, c.domaine) << c.i << " " << c.j;
    // The grid held the stored object itself: it now belongs to the list.
    EXPECT_EQ(en(c.i, c.j).element, CodeEntree::videe) << c.i << " " << c.j;
    ++it;
  }
  liste.clear();
}

// Numbered nuclei hand their grains to the table of known grains, which the
// release frees once: an envelope's grain, and a spherulite that is its own
// grain and its cell's data (the sanitizers watch the release).
TEST_F(CellulesStockees, GrainsNumerotesLiberesUneFois)
{
  auto* grainEnveloppe = new DCGrain(-1, 0, 2, false, false);
  auto* enveloppe = new DCOctaedre(grainEnveloppe, 0.0);
  enveloppe->prendGrain();
  auto* spherolite = new DCSpherolite(2, 0.0, false, false);
  ModeleCellules::prochainNumeroGrain = 4;
  modele->numeroteNouveauxGrains(2, {enveloppe, spherolite});
  EXPECT_EQ(ModeleCellules::prochainNumeroGrain, 6);
  EXPECT_FALSE(enveloppe->possedeSonGrain());
  EXPECT_EQ(modele->grainsConnus.at(4), grainEnveloppe);
  EXPECT_EQ(modele->grainsConnus.at(5), spherolite);
  EXPECT_EQ(*spherolite->numeroGrain(0), 5);
  en(2, 2).donnees = enveloppe;
  en(3, 2).donnees = spherolite;
  en(2, 3).donnees = grainEnveloppe;
  libere(modele);
}

// A run that ends before its output leaves data in the list of cells to
// write: the model releases it, once, whether the pass took it out of the
// grid already or the grid still holds the object (the sanitizers watch
// for leaks and double releases).
TEST_F(CellulesStockees, ListeAEcrireLibereeAvecLeModele)
{
  DCGrain* g1 = grain(1, 0);
  for (auto [i, j] : {std::pair{1, 1}, {2, 1}, {1, 2}, {2, 2}, {3, 2}}) en(i, j).donnees = g1;
  // Taken out of the grid by the pass: an envelope of a shared grain, a
  // private grain and a spherulite that the table of known grains holds.
  en(1, 1).donnees = new DCOctaedre(g1, 0.0);
  stocke(1, 1, en(1, 1).donnees);
  auto* prive = new DCGrain(1, 0, 2, false, false);
  prive->rendPrive();
  en(2, 1).donnees = prive;
  stocke(2, 1, prive);
  auto* spherolite = new DCSpherolite(2, 0.0, false, false);
  *spherolite->numeroGrain(0) = 7;
  modele->grainsConnus.emplace(7, spherolite);
  en(1, 2).donnees = spherolite;
  stocke(1, 2, spherolite);
  modele->domainesSortie.push_back(
    std::make_unique<BoiteNew>(true, true, false, false, false, false, 0, 0, 0, 0, 0, 0, true, -1));
  modele->traiteNouvellesCellulesStockees();
  ASSERT_EQ(grille().listeSortie().size(), 3u);
  EXPECT_EQ(en(1, 1).donnees, nullptr);
  // Not reached by the pass: the grid and the list hold the same envelope.
  en(2, 2).donnees = new DCOctaedre(g1, 0.0);
  stocke(2, 2, en(2, 2).donnees);
  libere(modele);
}

TEST_F(CellulesStockees, VoisinageDUneCellule)
{
  std::vector<CA::Structure*> aucune;
  VoisinageCellulaire v(2, 0.25, 0, false, aucune);
  const std::uint32_t k = cellule(2, 3);
  grille().remplitVoisinage(k, v, false);
  EXPECT_EQ(v.donneVoisin(4), &grille().entree(k)->donnees);
  EXPECT_EQ(v.donneVoisin(3), &grille().entree(k - 1)->donnees);
  EXPECT_EQ(v.donneVoisin(7), &grille().entree(k + 6)->donnees);
  EXPECT_EQ(v.donneVoisin(0), &grille().entree(k - 7)->donnees);
  EXPECT_EQ(v.donneVoisin(8), &grille().entree(k + 7)->donnees);
  double x[2];
  grille().centreCellule(k, x);
  EXPECT_EQ(v.donneCoordonnees()[0], x[0]);
  EXPECT_EQ(v.donneCoordonnees()[1], x[1]);
  EXPECT_DOUBLE_EQ(x[0], -0.25 + 2.5 * 0.25);
  // A slot written through the neighbourhood is the grid's record.
  *v.donneVoisin(5) = DCLiquide::instance();
  EXPECT_EQ(grille().entree(k + 1)->donnees, DCLiquide::instance());
}

} // namespace
