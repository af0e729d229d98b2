// The level-set zone items and the volume-element geometre item on views of
// hand-made values: per-zone constants drawn or spread, joint corrections,
// contact counts, the output layouts of the geometre item on a test
// geometre made of cells and colours, their refusals and their places in
// the start-up listing.
#include "ModeleGeometresEssai.h"
#include "commun/EnregistrementEssai.h"
#include "commun/ItemsEssai.h"
#include "materiaux/particules/ItemsZonesLevelSet.h"
#include "utilitaires/Aleatoire.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace essai;

namespace {

// ------------------------------------------------ per-zone constant values

const char* loiUniforme = "{ Distribution= { Type= Uniforme } { Data= { Bornes= 2 5 } } } ";

TEST(ChampConstantParZone, drawnTables)
{
  modeVerbeux = false;
  auto it = item(std::string("{ Type= ISChampConstantParZone } ") + loiUniforme + "{ Taille= 5 } { Partition= 10 }");
  auto* z = dynamic_cast<nuv::ISChampConstantParZone*>(it.get());
  ASSERT_NE(z, nullptr);
  // "Partition" read after "Taille" wins.
  ASSERT_EQ(z->taille, 10);
  ASSERT_EQ(z->valeursZones.size(), 10u);
  EXPECT_EQ(z->valeurHorsZone, 2.0);
  for (double v : z->valeursZones) EXPECT_TRUE(v >= 2.0 && v <= 5.0) << v;
  // The two tables are successive draws, not one table twice.
  EXPECT_NE(z->valeursZones, z->valeursChamps);

  struct Cas {
    const char* quoi;
    std::vector<double> levelSets;
    double attendu;
  };
  std::vector<double> douze(12, -1.0);
  douze[11] = 0.5;
  const Cas cas[] = {
      {"zone 11 of 12 wraps to entry 1", douze, z->valeursZones[1]},
      {"equal largest: the later one", {0.3, 0.7, 0.7, -1.0}, z->valeursZones[2]},
      {"zone 0", {0.9, 0.1}, z->valeursZones[0]},
      {"no level set qualifies", {std::nan("")}, 2.0 - 1.0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    std::vector<Vue> entrees;
    for (double phi : c.levelSets) entrees.push_back(S(phi));
    EXPECT_EQ(calcule(*it, entrees, {S(-9)})[0].v[0], c.attendu);
  }
  // Several outputs: the field table, whatever the point.
  const std::vector<Vue> s = calcule(*it, {S(0.1), S(0.2)}, {S(-9), S(-9), S(-9)});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s[i].v[0], z->valeursChamps[i]) << i;
}

TEST(ChampConstantParZone, spreadOverARange)
{
  modeVerbeux = false;
  const std::string sans = "{ Type= ISChampConstantParZone } ";
  verifieTable({
      // Five level sets then lo = 0, hi = 1: zone z gets z / 4.
      {sans, {S(-1), S(-1), S(0.2), S(-1), S(-1), S(0), S(1)}, {S(-9)}, {0.5}},
      {sans, {S(-1), S(-1), S(-1), S(-1), S(3), S(0), S(1)}, {S(-9)}, {1.0}},
      {sans, {S(std::nan("")), S(std::nan("")), S(10), S(20)}, {S(-9)}, {9.0}},
      // Three outputs: 0, 0.5, 1 whatever the level sets.
      {sans, {S(5), S(-5), S(0), S(1)}, {S(-9), S(-9), S(-9)}, {0.0, 0.5, 1.0}},
  });
  verifieRefus({
      {sans, {S(0), S(0), S(1)}, {S(-9)}, "Probleme dans ISChampConstantParZone"},
      {sans + "{ Taille= 0 }", {}, {}, "Erreur : ISChampConstantParZone : \"Taille\" ou \"Partition\""},
      {sans + "{ Partition= -3 }", {}, {}, "Erreur : ISChampConstantParZone : \"Taille\" ou \"Partition\""},
      {sans + "{ Distribution= { Data= { Bornes= 0 1 } } }", {}, {}, "Probleme : Distribution sans type !"},
      {sans + "{ Distribution= { Type= Inconnue } }", {}, {}, "Distribution de type Inconnue n'est pas repertoriee"},
  });
}

// ----------------------------------------------------------------- joints

TEST(JointsMultiples, corrections)
{
  modeVerbeux = false;
  const std::string paires = "{ Type= ISJointsMultiples } ";
  const std::string triples = "{ Type= ISJointsMultiples } { NbChampParametre= 3 } ";
  verifieTable({
      // Pairs: phi_0 = 0.1 within its band 0.2: (0.1 - (-0.3)) / 2; phi_1
      // outside its band 0.1.
      {paires, {S(0.1), S(-0.3), S(0.2), S(0.1)}, {S(-9), S(-9)}, {0.2, -0.3}},
      // Outside the band: unchanged.
      {paires, {S(0.3), S(-0.3), S(0.2), S(0.1)}, {S(-9), S(-9)}, {0.3, -0.3}},
      // Three level sets: each against the largest of the others.
      {paires, {S(0.05), S(0.01), S(-0.02), S(1), S(1), S(1)}, {S(-9), S(-9), S(-9)}, {0.02, -0.02, -0.035}},
      // Triples: one active level set is copied, the inactive output kept.
      {triples, {S(0.05), S(0.01), S(1), S(1), S(1), S(0)}, {S(-9), S(-9)}, {0.05, -9}},
      // Triples, none active: nothing written.
      {triples, {S(0.05), S(0.01), S(1), S(1), S(0), S(0)}, {S(-9), S(-9)}, {-9, -9}},
      // Triples, two of three active: the inactive one is not a neighbour.
      {triples, {S(0.05), S(0.9), S(0.01), S(1), S(1), S(1), S(1), S(0), S(1)}, {S(-9), S(-9), S(-9)},
       {0.02, -9, -0.02}},
  });
  verifieRefus({{paires, {S(0.1), S(-0.3), S(0.2), S(0.1)}, {S(-9)},
                 "Erreur : ISJointsMultiples : 2 level sets mais 1 champs solutions"}});
}

// ------------------------------------------------------------ coordinence

TEST(Coordinence, contactsAndRefusals)
{
  modeVerbeux = false;
  testing::internal::CaptureStdout();
  auto it = item("{ Type= ISCoordinence } { NbCells= 3 }");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Attention: precision non precisee et donc fixee a 1e-2\n");
  ASSERT_TRUE(it);
  auto* c = dynamic_cast<nuv::ISCoordinence*>(it.get());
  EXPECT_EQ(c->precision, 0.01);
  EXPECT_EQ(c->contacts.size(), 3u);
  // A sweep of three points: 0 touches 1, then 0 touches 2; 1 and 2 never.
  const std::vector<std::vector<double>> points = {{0.005, -0.005, -1}, {0.0, -1, 0.0}, {0.5, 0.5, -1}};
  std::vector<Vue> sorties = {S(-9), S(-9), S(-9)};
  std::vector<Vue> entrees = {S(0), S(0), S(0)};
  Vues e(entrees), s(sorties);
  it->setItemsParametre(&e.liste);
  it->setItemsSolution(&s.liste);
  it->prepare();
  for (const auto& p : points) {
    for (int k = 0; k < 3; ++k) entrees[k].v[0] = p[k];
    it->calcule();
  }
  it->termine();
  it->reduit();
  EXPECT_EQ(valeurs(sorties), (std::vector<double>{2, 1, 1}));
  // A second sweep starts from no contact.
  it->prepare();
  it->termine();
  EXPECT_EQ(valeurs(sorties), (std::vector<double>{0, 0, 0}));

  const std::string t = "{ Type= ISCoordinence } { Precision= 0.1 } { ChampTemoin= 1 } { NbCells= 2 }";
  verifieTable({
      // Touching, both present; then object 1 absent.
      {t, {S(0.05), S(-0.05), S(1), S(1)}, {S(-9), S(-9)}, {1, 1}},
      {t, {S(0.05), S(-0.05), S(1), S(0)}, {S(-9), S(-9)}, {0, 0}},
      // phi_i must lie in [0, precision).
      {t, {S(0.1), S(-0.05), S(1), S(1)}, {S(-9), S(-9)}, {0, 0}},
      // Only the lower-numbered object of a pair is tested against the band.
      {t, {S(-0.01), S(0.05), S(1), S(1)}, {S(-9), S(-9)}, {0, 0}},
      // One object: no pair.
      {"{ Type= ISCoordinence } { Precision= 0.1 } { NbCells= 1 }", {S(0)}, {S(-9)}, {0}},
  });
  verifieRefus({
      {"{ Type= ISCoordinence } { Precision= 0.1 }", {}, {}, "Probleme : Pas de mot cle NbCells dans ISCoordinence !"},
      {"{ Type= ISCoordinence } { Precision= 0.1 } { NbCells= 0 }", {}, {}, "Erreur : ISCoordinence : \"NbCells\""},
      {"{ Type= ISCoordinence } { Precision= 0.1 } { NbCells= 100000 }", {}, {}, "Erreur : ISCoordinence : \"NbCells\""},
      {t, {S(0.05), S(-0.05), S(1)}, {S(-9), S(-9)}, "Erreur : ISCoordinence : 2 objets demandent 4 champs parametres"},
  });
}

// ------------------------------------------- the volume-element geometre

// A geometre of `nbCellules` cells along x: cell k is [k, k + 1) x R, its
// distance 0.5 - |x - k - 0.5|; colour c holds the cells k = c mod
// nbCouleurs and its distance is the largest of theirs. The geometre's own
// distance is 100 + x (to tell it from the cells'), its test x < 1.
class CellulesEssai : public Geometre
{
public:
  static constexpr const char* type = "CellulesEssai";
  explicit CellulesEssai(Exemplaire e) : Geometre(e, type) {}
  CellulesEssai() = default;
  explicit CellulesEssai(ManagerDeFichier* bloc) : Geometre(bloc)
  {
    nbCellules = 3;
    nbCouleurs = 2;
    if (bloc->existeCle("Data.NbCellules")) bloc->lireCleFormatee(nbCellules, std::string("Data.NbCellules"));
    if (bloc->existeCle("Data.NbCouleurs")) bloc->lireCleFormatee(nbCouleurs, std::string("Data.NbCouleurs"));
  }
  const char* nomType() const override { return type; }
  bool estDedans(const double* x, double tolerance) override { return x[0] < 1.0 + tolerance; }
  double distanceSigneeRelative(const double* x, const double*, unsigned) override { return distanceSignee(x); }
  double distanceSignee(const double* x) override { return 100.0 + x[0]; }
  double distanceCellule(unsigned k, const double* x) override { return 0.5 - std::fabs(x[0] - k - 0.5); }
  bool estDedansCellule(unsigned k, const double* x, double t) override { return distanceCellule(k, x) > -t; }
  double distanceCouleur(unsigned c, const double* x) override
  {
    double d = -1e300;
    for (int k = static_cast<int>(c); k < nbCellules; k += nbCouleurs) d = std::max(d, distanceCellule(k, x));
    return d;
  }
  bool estDedansCouleur(unsigned c, const double* x, double t) override { return distanceCouleur(c, x) > -t; }
  std::int32_t couleurCellule(unsigned k) override { return static_cast<std::int32_t>(k) % nbCouleurs; }
  Geometre* nouveau(ManagerDeFichier* bloc) override { return new CellulesEssai(bloc); }
  Geometre* nouveauDefaut() override { return new CellulesEssai(); }
};

void creeModeleCellules()
{
  static const bool cree = [] {
    enregistreModeleGeometresEssai();
    new CellulesEssai(exemplaire);
    creeModeleDeTexte("GeosVER",
                      "{ GeosVER= { Type= ModeleGeometresEssai } { Data=\n"
                      "  { Geometre= { Type= CellulesEssai } { Nom= ver } }\n"
                      "  { Geometre= { Type= CellulesEssai } { Nom= dix } { Data= { NbCellules= 10 } } }\n"
                      "  { Geometre= { Type= BoiteEssai } { Nom= boite } { Data= { Dimension= 2 } { Min= 0 0 0 } "
                      "{ Max= 2 1 0 } } } } }\n");
    return true;
  }();
  (void)cree;
}

std::vector<Vue> sortiesVides(int n) { return std::vector<Vue>(static_cast<std::size_t>(n), S(-9)); }

TEST(GeometreVER, outputLayouts)
{
  modeVerbeux = false;
  creeModeleCellules();
  const std::string v = "{ Type= ISGeometreVER } { GeometreVER= ver } ";
  // At x = 1.2: cells 0, 1, 2 at -0.2, 0.2, -0.8; colours (cells 0, 2 and
  // cell 1) at -0.2 and 0.2; t = 0.5.
  const std::vector<Vue> p = {V({1.2, 0.0}), S(0.5)};
  verifieTable({
      // Only the membership: the geometre's own test at tolerance 0.
      {v + "{ Appartient= 1 }", p, {S(-9)}, {0}},
      {v + "{ Appartient= 1 }", {V({0.9, 0}), S(0.5)}, {S(-9)}, {1}},
      // Only the distance: the geometre's own.
      {v + "{ Distance= 1 }", p, {S(-9)}, {101.2}},
      // Membership from the distance, any non-zero switch is 1.
      {v + "{ Appartient= 1 } { Distance= 7 }", p, {S(-9), S(-9)}, {1, 101.2}},
      // Cells: memberships then distances, groups of 3.
      {v + "{ Appartients= 1 } { Distances= 1 }", p, sortiesVides(6), {1, 1, 0, -0.2, 0.2, -0.8}},
      // With the geometre distance: the largest cell distance.
      {v + "{ Appartient= 1 } { Distance= 1 } { Distances= 1 }", p, sortiesVides(5), {1, 0.2, -0.2, 0.2, -0.8}},
      // Colours.
      {v + "{ Distances= 1 } { Optimisation= 1 }", p, sortiesVides(2), {-0.2, 0.2}},
      // Cells then colours; the geometre distance over the colours alone.
      {v + "{ Distance= 1 } { Distances= 1 } { Optimisation= 2 }", p, sortiesVides(6),
       {0.2, -0.2, 0.2, -0.8, -0.2, 0.2}},
      // Witnesses alone: 1 for the 3 cells, 0 for the rest of the group.
      {v + "{ ChampTemoin= 1 }", p, sortiesVides(5), {1, 1, 1, 0, 0}},
      // Witnesses of "Optimisation" 2: colour numbers, then 1 per colour.
      {v + "{ ChampTemoin= 1 } { Optimisation= 2 }", p, sortiesVides(5), {0, 1, 0, 1, 1}},
      // Memberships alone use the geometre's per-object test.
      {v + "{ Appartient= 1 } { Appartients= 1 }", p, sortiesVides(4), {1, 1, 1, 0}},
  }, 1e-12);
  // 10 cells and 21 outputs: groups of 10, output 20 not written.
  const std::vector<Vue> s = calcule(*item("{ Type= ISGeometreVER } { GeometreVER= dix } { Appartients= 1 } "
                                           "{ Distances= 1 }"),
                                     {V({3.5, 0}), S(0.0)}, sortiesVides(21));
  EXPECT_EQ(s[3].v[0], 1.0);
  EXPECT_EQ(s[13].v[0], 0.5);
  EXPECT_EQ(s[2].v[0], 0.0);
  EXPECT_EQ(s[20].v[0], -9.0);
  // At exactly -t from cell 1 (x = 2.625, t = 0.625): not a member (strict).
  const std::vector<Vue> b = calcule(*item(v + "{ Appartients= 1 } { Distances= 1 }"), {V({2.625, 0}), S(0.625)},
                                     sortiesVides(6));
  EXPECT_EQ(b[4].v[0], -0.625);
  EXPECT_EQ(b[1].v[0], 0.0);
}

TEST(GeometreVER, refusals)
{
  modeVerbeux = false;
  creeModeleCellules();
  const std::vector<Vue> p = {V({1.2, 0.0}), S(0.5)};
  verifieRefus({
      {"{ Type= ISGeometreVER } { GeometreVER= absent } { Appartient= 1 }", p, {S(-9)},
       "Le Geometre absent n'existe pas\n"},
      {"{ Type= ISGeometreVER } { Appartient= 1 }", p, {S(-9)}, "Le Geometre  n'existe pas"},
      {"{ Type= ISGeometreVER } { GeometreVER= boite } { Appartient= 1 }", p, {S(-9)},
       "Probleme dans ISGeometreVER: Le Geometre boite n'est pas un geometre de type VER"},
      {"{ Type= ISGeometreVER } { GeometreVER= ver } { Appartients= 1 } { Distances= 1 }", p, sortiesVides(5),
       "Probleme dans ISGeometreVER: erreur dans le nombre de champs solutions et/ou leurs tailles\n"},
  });
}

TEST(ItemsZonesLevelSet, places)
{
  verifiePlaces(listingEnregistrement, {"ISAffecteComposante", "ISChampConstantParZone", "ISPourVtk"}, true);
  verifiePlaces(listingEnregistrement,
                {"ISCoordonneeCylindrique", "ISGeometreVER", "ISJointsMultiples", "ISConcatenationChampMultiple"}, true);
  verifiePlaces(listingEnregistrement, {"ISTransposeTenseur", "ISCoordinence", "ISRotationHPP"}, true);
}

} // namespace
