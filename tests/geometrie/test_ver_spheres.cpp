// Volume elements built on sphere packings: the packing choices, the
// Laguerre cells, the powder, the sphere population and the spheres along
// cell boundaries, with their refusals and the registration order.
#include "commun/BlocsEssai.h"
#include "commun/DossierTemporaire.h"
#include "commun/EnregistrementEssai.h"
#include "LoiEssaiVER.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/ver/EmpilementVER.h"
#include "geometrie/ver/FormeNewVERDefaut.h"
#include "geometrie/ver/FormeNewVERLaguerre.h"
#include "geometrie/ver/FormeNewVERPopulationSpherique.h"
#include "geometrie/ver/FormeNewVERPoudre.h"
#include "geometrie/ver/FormeNewVERTzo.h"
#include "utilitaires/Aleatoire.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The same digits appear in the powder block that gives a single Volume of pi in 2-D, so that
// volume converts back to a radius of 1.
const double pi = 3.141592653589793;

// Reads the whole file as raw bytes, so a NUL written at its end is kept and can be compared. A
// file that can't be opened gives an empty string and no error, so a generator that wrote nothing
// shows up as a failed comparison.
std::string litFichier(const std::string& nom)
{
  std::ifstream f(nom, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Splits at newlines. A final newline adds no empty entry, but bytes after it do: "a\nb\n"
// followed by a NUL gives three entries, the last holding the NUL alone. That is why the file
// tests below expect n + 1 entries for n spheres.
std::vector<std::string> lignes(const std::string& texte)
{
  std::vector<std::string> l;
  std::istringstream s(texte);
  for (std::string ligne; std::getline(s, ligne);) l.push_back(ligne);
  return l;
}

// Writes the numbers separated by spaces, ready to paste into a block. Seventeen significant
// digits are enough for any finite double to be read back as the same value, which the Voronoi
// comparisons need for their exact test on the sites.
std::string reels(const std::vector<double>& v)
{
  std::string s;
  // The longest finite value takes 24 characters (sign, 17 digits, point, four or five for the
  // exponent); with the space and the final NUL it still fits.
  char tampon[32];
  for (double x : v) {
    std::snprintf(tampon, sizeof tampon, "%.17g ", x);
    s += tampon;
  }
  return s;
}

// A 2-D population block of radii in [0.04, 0.07] and safety distances in
// [0, 0.01] in a 1 x 1 box, with the extra keys.
std::string population(const std::string& type, const std::string& autres)
{
  // The extra keys land inside the Data block, after the two laws, so callers pass complete "{
  // Key= value }" groups and never close Data themselves.
  return "{ Type= " + type + " } { Dimension= 2 } { Data= { NbSitesMax= 400 } { Dimensions= 1 1 } "
         "{ DistributionRay= { Type= Uniforme } { Data= { Bornes= 0.04 0.07 } } } "
         "{ DistributionDistSec= { Type= Uniforme } { Data= { Bornes= 0 0.01 } } } " + autres + " }";
}

} // namespace

// Common ground for the tests: a block is parsed from text and handed to the generator factory, in
// a temporary working folder, with the global flags and the random sequence put back to a known
// state before each test.
class SpheresVERTest : public testing::Test, public BlocsEssai
{
protected:
  // The factory returns a bare pointer that the caller owns, taken here by the unique_ptr. The
  // parsed block dies on return, while the generator goes on being queried by the tests.
  std::unique_ptr<FormeNewVERDefaut> cree(const std::string& texte)
  {
    auto b = bloc(texte);
    return std::unique_ptr<FormeNewVERDefaut>(FormeNewVERDefaut::creeFormeVER(b.get()));
  }
  // Built with the console captured; the console text goes to `sortie`.
  std::unique_ptr<FormeNewVERDefaut> creeMuet(const std::string& texte, std::string* sortie = nullptr)
  {
    // Google Test allows one capture of the standard output at a time, so this must not be called
    // while a capture is already running. The refusal tests use cree instead, because the text has
    // to reach the error stream there.
    testing::internal::CaptureStdout();
    auto f = cree(texte);
    const std::string s = testing::internal::GetCapturedStdout();
    // The text replaces what the string held, so one string can serve several builds in a row and
    // each search sees the last build only.
    if (sortie) *sortie = s;
    return f;
  }
  // Runs once, before the first test of the suite, so that what it registers is in place before
  // any block is parsed.
  static void SetUpTestSuite() { LoiEssaiVER::enregistre(); }
  // The generators write their files in the working folder.
  DossierDeTravailTemporaire travail;
  // The flags and the random sequence are global. Resetting them here keeps a test's packing from
  // depending on which tests ran before it; tests that compare two packings set the seed again
  // themselves before each build.
  void SetUp() override
  {
    modeVerbeux = false;
    modeVerbeuxDonnees = 0;
    graineAleatoire(1);
  }
};

TEST_F(SpheresVERTest, registeredBetweenVoronoiAndTheStackingsThenPopulationsAndTzoLast)
{
  std::vector<std::string> listees;
  // Keeps the lines that start with the 20-character prefix "FormeNewVERDefaut : " and cuts it
  // off. rfind with position 0 can only match at the start of the line.
  for (const std::string& l : lignes(listingEnregistrement))
    if (l.rfind("FormeNewVERDefaut : ", 0) == 0) listees.push_back(l.substr(20));
  std::vector<std::string> attendues;
  // The order of these words is the expected registration order, with dimension 2 before 3 for
  // each word: "Voronoi2 Voronoi2", "Voronoi3 Voronoi3", "Laguerre2 Laguerre2" and so on, 12
  // entries.
  for (const char* mot : {"Voronoi", "Laguerre", "Poudre", "EmpilementRegulier", "PopulationSpherique", "Tzo"})
    for (int d = 2; d <= 3; ++d) {
      const std::string nom = mot + std::to_string(d);
      attendues.push_back(nom + " " + nom);
      EXPECT_STREQ(registreFormesVER().trouve(nom)->nomType(), nom.c_str());
      // Built from the word and the dimension alone, without a block, a generator must exist but
      // hold no cells.
      std::unique_ptr<FormeNewVERDefaut> vide(FormeNewVERDefaut::creeFormeVERDefaut(mot, d));
      EXPECT_EQ(vide->nombreCellules, 0) << nom;
    }
  // An exact comparison of ordered lists: a kind added, missing or moved fails here, so a new
  // generator of this family needs its word in the list above.
  EXPECT_EQ(listees, attendues);
}

TEST_F(SpheresVERTest, packingChoiceWordsAndTheirLines)
{
  struct Cas
  {
    const char* cles;
    // The codes the table expects: algorithm 1 for Frontale and 2 for DropRoll; optimisation 0 for
    // none, 1 for MovEnl and 2 for DropRoll.
    int algorithme, optimisation;
    const char* lignes;
  };
  const Cas cas[] = {
      {"", 1, 0, "Utilisation d'un algorithme de type Frontale\n"},
      {"{ Algo= Frontale } { Optimisation= DropRoll }", 1, 2,
       "Utilisation d'un algorithme de type Frontale\ncomplete d'une optimisation de type Dropping and Rolling\n"},
      // The settling follows the frontal filling only: no line after a drop-and-roll packing.
      {"{ Algo= DropRoll } { Optimisation= DropRoll }", 2, 2, "Utilisation d'un algorithme de type Dropping and Rolling\n"},
      {"{ Algo= DropRoll } { Optimisation= MovEnl }", 2, 1,
       "Utilisation d'un algorithme de type Dropping and Rolling\ncomplete d'une optimisation de type Moving and Enlarging\n"},
      // Words are compared exactly: a warning, the default kept, no "Utilisation" line.
      {"{ Algo= frontale } { Optimisation= movenl }", 1, 0,
       "Attention : l'algorithme de type frontale n'existe pas dans Forme Essai!\n"
       "Attention : l'optimisation de type movenl n'existe pas dans Forme Essai!\n"},
  };
  for (const Cas& c : cas) {
    // The reader looks for its keys under Data, so the first row, with no keys, still supplies an
    // empty Data block and gets the defaults 1 and 0.
    auto b = bloc(std::string("{ Data= ") + c.cles + " }");
    testing::internal::CaptureStdout();
    // The second argument is the name that appears in the warnings, as in "n'existe pas dans Forme
    // Essai!".
    const ChoixEmpilementVER choix = lisChoixEmpilementVER(b.get(), "Essai");
    // The whole output is compared, not searched, so an extra line fails as surely as a missing
    // one.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.lignes) << c.cles;
    EXPECT_EQ(choix.algorithme, c.algorithme) << c.cles;
    EXPECT_EQ(choix.optimisation, c.optimisation) << c.cles;
  }
}

// Covers powders whose particles are listed in the block: radii taken as given, radii scaled to a
// target density, and the order in which competing keys are honoured.
TEST_F(SpheresVERTest, powderGivenParticles)
{
  std::string sortie;
  // Three discs of radius 1 in 10 x 10, no target density.
  auto p = creeMuet("{ Type= Poudre } { Dimension= 2 } { Data= { Dimensions= 10 10 } { NbSites= 3 } "
                    "{ CoorSites= 2 2 5 5 8 2 } { Rayon= 1 } { SortieVolumes= 1 } }",
                    &sortie);
  auto* p2 = dynamic_cast<FormeNewVERPoudre<2>*>(p.get());
  ASSERT_NE(p2, nullptr);
  EXPECT_EQ(p->nombreCellules, 3);
  // Without NbSitesMax in the block, the maximum takes the number of sites given.
  EXPECT_EQ(p->nombreSitesMax, 3);
  // A powder keeps its radii in its own field, not in rayonsSites of the base. Code that asks
  // rayonsSites for radii therefore sees none for this kind, which the boundary measure of Tzo
  // relies on further down.
  EXPECT_TRUE(p->rayonsSites.empty());
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(p2->volumes[i], pi);
    // Measured at its own centre, a ball with no epsilon gives its radius: the distance is
    // positive inside and falls to 0 on the boundary.
    EXPECT_DOUBLE_EQ(p->distanceCellule(i, &p->coordonneesSites[2 * i]), 1.0);
  }
  // Three discs of area pi over a box of 100: 3 pi / 100 = 0.0942478 at six digits.
  EXPECT_NE(sortie.find("La densite finale obtenue dans la poudre est egale a 0.0942478\n"), std::string::npos) << sortie;
  EXPECT_EQ(sortie.find("Utilisation d'un algorithme"), std::string::npos);
  // Three lines of 8 bytes and a closing NUL make 25. The length is passed explicitly because a
  // string built from the literal alone would stop at the NUL.
  EXPECT_EQ(litFichier("VolumesPoudre.txt"), std::string("3.14159\n3.14159\n3.14159\n\0", 25));

  // Three balls in 3-D scaled to a target density: one factor (rho / phi)^(1/3).
  auto q = creeMuet("{ Type= Poudre } { Dimension= 3 } { Data= { Dimensions= 4 4 4 } { NbSites= 3 } "
                    "{ CoorSites= 1 1 1 2 2 2 3 3 1 } { Rayons= 0.5 1 0.25 } { Volumes= 9 9 9 } { DensiteVoulue= 0.2 } }",
                    &sortie);
  auto* q3 = dynamic_cast<FormeNewVERPoudre<3>*>(q.get());
  ASSERT_NE(q3, nullptr);
  // The radii 0.5, 1 and 0.25 have cubes 0.125, 1 and 0.015625, so the starting density is about
  // 0.0747 in the box of 64. The radii expected show that Rayons wins over the Volumes of 9 in the
  // same block.
  const double phi = 4.0 * pi / 3.0 * (0.125 + 1 + 0.015625) / 64;
  // Volume grows with the cube of the radius, hence the cube root: 0.2 / 0.0747 is about 2.68 and
  // the factor about 1.389, which takes the radii to about 0.694, 1.389 and 0.347.
  const double f = std::cbrt(0.2 / phi);
  double somme = 0.0;
  const double attendus[3] = {0.5, 1, 0.25};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(q3->rayons[i], f * attendus[i], 1e-14) << i;
    EXPECT_NEAR(q3->volumes[i], 4.0 * pi / 3.0 * std::pow(q3->rayons[i], 3), 1e-13) << i;
    somme += q3->volumes[i];
  }
  EXPECT_NEAR(somme / 64, 0.2, 1e-14);
  EXPECT_DOUBLE_EQ(q3->densite, 0.2);
  EXPECT_NE(sortie.find("La densite finale obtenue dans la poudre est egale a 0.2\n"), std::string::npos) << sortie;

  // The given particles win over a packing's keys; their epsilons are 0.
  // Overlapping particles are accepted: inside both, the larger distance.
  auto r = creeMuet("{ Type= Poudre } { Dimension= 2 } { Data= { Dimensions= 4 2 } { NbSites= 2 } { NbSitesMax= 50 } "
                    "{ CoorSites= 1 1 2 1 } { Volume= 3.141592653589793 } { Epsilons= 0.5 0.5 } "
                    "{ DistributionRay= { Type= Uniforme } { Data= { Bornes= 0.1 0.2 } } } }",
                    &sortie);
  EXPECT_EQ(r->epsilons, (std::vector<double>{0, 0}));
  // The point is 0.25 from the first centre and 0.75 from the second. With both radii 1 the
  // distances are 0.75 and 0.25, and the signed distance of the whole keeps the larger.
  const double entre[2] = {1.25, 1};
  EXPECT_NEAR(r->distanceCellule(0, entre), 0.75, 1e-15);
  EXPECT_NEAR(r->distanceSignee(entre), 0.75, 1e-15);
  EXPECT_EQ(sortie.find("Utilisation d'un algorithme"), std::string::npos);
}

// Packs the same powder twice, with and without a target density, to show that the scaling acts on
// the radius less its epsilon and leaves centres and epsilons alone.
TEST_F(SpheresVERTest, powderPackedWithEpsilonsScaledToATargetDensity)
{
  const std::string debut = "{ Type= Poudre } { Dimension= 2 } { Data= { Dimensions= 1 1 } { NbSitesMax= 400 } "
                            "{ DistributionRay= { Type= Uniforme } { Data= { Bornes= 0.05 0.08 } } } "
                            "{ DistributionEpsilon= { Type= EssaiUniformeVER } { Data= { Bornes= 0.005 0.01 } } } ";
  graineAleatoire(5);
  auto libre = creeMuet(debut + "{ SortieRayons= 1 } }");
  // The same seed again, so both builds draw the same packing. Without it the particle-by-particle
  // comparisons below would pair unrelated spheres.
  graineAleatoire(5);
  std::string sortie;
  auto dense = creeMuet(debut + "{ DensiteVoulue= 0.3 } }", &sortie);
  const auto* a = dynamic_cast<FormeNewVERPoudre<2>*>(libre.get());
  const auto* b = dynamic_cast<FormeNewVERPoudre<2>*>(dense.get());
  ASSERT_GT(a->nombreCellules, 10);
  ASSERT_EQ(a->nombreCellules, b->nombreCellules);
  EXPECT_EQ(a->nombreSitesMax, 400);
  EXPECT_EQ(a->epsilons, b->epsilons);
  EXPECT_EQ(a->coordonneesSites, b->coordonneesSites);
  // The balls of radius r - e fill the fraction asked, each scaled alike.
  const int n = a->nombreCellules;
  // The box has area 1, so a sum of disc areas is directly a covered fraction.
  double couvert = 0.0, libres = 0.0;
  for (int i = 0; i < n; ++i) {
    ASSERT_TRUE(a->epsilons[i] >= 0.005 && a->epsilons[i] <= 0.01) << i;
    couvert += pi * std::pow(b->rayons[i] - b->epsilons[i], 2);
    libres += pi * std::pow(a->rayons[i] - a->epsilons[i], 2);
    // The ratio is the same for each particle, so the scaled radius is f (r - e) + e. With f =
    // 0.9, r = 0.06 and e = 0.01 it would be 0.055, not 0.054.
    EXPECT_NEAR((b->rayons[i] - b->epsilons[i]) / (a->rayons[i] - a->epsilons[i]),
                (b->rayons[0] - b->epsilons[0]) / (a->rayons[0] - a->epsilons[0]), 1e-12);
    const double centre[2] = {b->coordonneesSites[2 * i], b->coordonneesSites[2 * i + 1]};
    EXPECT_NEAR(dense->distanceCellule(i, centre), b->rayons[i] - b->epsilons[i], 1e-15);
  }
  EXPECT_NEAR(couvert, 0.3, 1e-12);
  // The density held by the generator counts the balls shrunk by their epsilon, not the full
  // radii.
  EXPECT_NEAR(a->densite, libres, 1e-12);
  EXPECT_NE(sortie.find("La densite finale obtenue dans la poudre est egale a 0.3\n"), std::string::npos);
  // Only the first build asks for SortieRayons, so the file is its own: one line per radius, then
  // the NUL.
  EXPECT_EQ(lignes(litFichier("RayonsPoudre.txt")).size(), static_cast<std::size_t>(n) + 1);
}

// Fills the fields by hand, with no packing and no triangulation, so the distances can be checked
// on paper.
TEST_F(SpheresVERTest, laguerreDistanceByHand)
{
  // Sites (0, 0) of radius 1 and (2, 0) of radius 0.5: the power line is
  // x = 1.1875. The second cell is shrunk by 0.1.
  FormeNewVERLaguerre<2> l;
  // Equal powers give x^2 - 1 = (x - 2)^2 - 0.25, so 4x = 4.75 and x = 1.1875. The coordinates lie
  // one after the other, and the neighbour and colour lists must agree with the cell count, since
  // the distances are worked out from them.
  l.nombreCellules = 2;
  l.coordonneesSites = {0, 0, 2, 0};
  l.rayonsSites = {1, 0.5};
  l.epsilons = {0, 0.1};
  l.voisins = {{1}, {0}};
  l.cellulesCouleur = {{0}, {1}};
  // The second point is 1 to the left of the power line; its y of 7 changes nothing, the line
  // being vertical. For the second cell that is -1, less the epsilon of 0.1, so -1.1.
  const double surLigne[2] = {1.1875, 0.3}, gauche[2] = {0.1875, 7};
  EXPECT_NEAR(l.distanceCellule(0, surLigne), 0.0, 1e-15);
  EXPECT_NEAR(l.distanceCellule(1, surLigne), -0.1, 1e-15);
  // The larger of the two cell distances, 0 and -0.1.
  EXPECT_NEAR(l.distanceSignee(surLigne), 0.0, 1e-15);
  EXPECT_NEAR(l.distanceCellule(0, gauche), 1.0, 1e-15);
  EXPECT_NEAR(l.distanceCouleur(1, gauche), -1.1, 1e-15);
  // A point that is not a number leaves the largest real.
  const double nan[2] = {std::nan(""), 0};
  EXPECT_EQ(l.distanceCellule(0, nan), std::numeric_limits<double>::max());
}

// With equal radii the squared radii cancel out of the power equation and each boundary becomes
// the ordinary bisector, so a Voronoi diagram of the same sites serves as an independent
// reference.
TEST_F(SpheresVERTest, laguerreOfEqualRadiiIsVoronoiOfTheSameSites)
{
  auto l = creeMuet("{ Type= Laguerre } { Dimension= 2 } { Data= { NbSitesMax= 400 } { Dimensions= 1 1 } "
                    "{ DistributionRay= { Type= Uniforme } { Data= { Bornes= 0.06 0.06 } } } }");
  const int n = l->nombreCellules;
  ASSERT_GT(n, 10);
  auto v = creeMuet("{ Type= Voronoi } { Dimension= 2 } { Data= { NbSites= " + std::to_string(n) +
                    " } { Dimensions= 1 1 } { CoorSites= " + reels(l->coordonneesSites) + " } }");
  // Exact equality, which holds because the sites were written with 17 digits. If the sites
  // differed, the distances below would be compared between different cells.
  ASSERT_EQ(v->coordonneesSites, l->coordonneesSites);
  for (int q = 0; q < 400; ++q) {
    // Centres of a 20 x 20 grid: q = 21 gives (0.075, 0.075). q / 20 is an integer division and
    // picks the row.
    const double x[2] = {(q % 20 + 0.5) / 20, (q / 20 + 0.5) / 20};
    // The cell is chosen by number, not by where the point lies, so distances to cells that do not
    // hold the point are compared too.
    const int i = q % n;
    ASSERT_NEAR(l->distanceCellule(i, x), v->distanceCellule(i, x), 1e-12) << "cell " << i << " point " << q;
    ASSERT_NEAR(l->distanceSignee(x), v->distanceSignee(x), 1e-12) << "point " << q;
  }
}

// Follows one packed Laguerre structure from the choice of its law to the files it writes, then
// repeats the listing with a single sphere.
TEST_F(SpheresVERTest, laguerreFromAUniformLaw)
{
  std::string sortie;
  // The volume law wins: the radius block, of no known type, is never opened.
  auto g = creeMuet("{ Type= Laguerre } { Dimension= 2 } { Data= { NbSitesMax= 3000 } { Dimensions= 2 1 } "
                    "{ DistributionVol= { Type= Uniforme } { Data= { Bornes= 0.004 0.02 } } } { Algo= Frontale } "
                    "{ DistributionRay= { Type= Inconnue } } "
                    "{ SortieCaracCellules= 1 } { SortieVolumes= 1 } }",
                    &sortie);
  const auto* lg = dynamic_cast<FormeNewVERLaguerre<2>*>(g.get());
  ASSERT_NE(lg, nullptr);
  const int n = g->nombreCellules;
  ASSERT_GT(n, 20);
  EXPECT_EQ(g->nombreSitesMax, 3000);
  EXPECT_EQ(static_cast<int>(g->rayonsSites.size()), n);
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < 2; ++k) {
      EXPECT_GE(g->coordonneesSites[2 * i + k], 0.0) << i;
      EXPECT_LE(g->coordonneesSites[2 * i + k], g->dimensions[k]) << i;
    }
    // These are the areas of the packed spheres, not of the power cells around them.
    EXPECT_DOUBLE_EQ(lg->volumes[i], pi * g->rayonsSites[i] * g->rayonsSites[i]);
    // Entry 0 of the colouring belongs to no cell; cell i is found at 1 + i.
    for (int j : g->voisins[i]) ASSERT_NE(g->coloration[1 + i], g->coloration[1 + j]) << i << " " << j;
  }
  // The second packing is scaled to the first one's density, which the
  // sphere areas, drawn between 0.004 and 0.02, leave below 1.
  double aire = 0.0;
  for (double v : lg->volumes) aire += v;
  // Divided by 2, the area of the 2 x 1 box.
  EXPECT_LT(aire / 2, 1.0);
  EXPECT_GT(aire / 2, 0.3);

  // Only the spheres inside the box, beyond a tolerance, are listed: the
  // spheres the frontal filling sets against a wall are not.
  const double tau = std::sqrt(5.0 / 2) / 1e6;
  std::set<int> dedans, listes;
  int contreUnMur = 0;
  for (int i = 0; i < n; ++i) {
    bool interieur = true;
    for (int k = 0; k < 2; ++k) {
      const double x = g->coordonneesSites[2 * i + k], r = g->rayonsSites[i];
      interieur = interieur && x - r >= tau && g->dimensions[k] - x - r >= tau;
      // Counts contacts with the two lower walls. The 1e-9 is far below tau, so a sphere counted
      // here is also left out of the expected set.
      if (std::fabs(x - r) < 1e-9) ++contreUnMur;
    }
    if (interieur) dedans.insert(i);
  }
  // Makes sure the packing really holds spheres against a wall; otherwise the comparison of the
  // lists would not exercise the exclusion.
  ASSERT_GT(contreUnMur, 0);
  const std::vector<std::string> fichier = lignes(litFichier("CaracteristiquesCellules.txt"));
  ASSERT_GT(fichier.size(), 2u);
  EXPECT_EQ(fichier[0], "Id\tCoor_X\tCoor_Y\tR_Sphere\tS_Sphere\tEpsilon\tL_Aretes\tS_Cell\tV_Cell\tDEq_Cell\t"
                        "NCell_Voisines\tId_Colo");
  // Skips the header and the last entry, which is the NUL. stoi stops at the first tab and so
  // reads the Id column.
  for (std::size_t k = 1; k + 1 < fichier.size(); ++k) listes.insert(std::stoi(fichier[k]));
  EXPECT_EQ(listes, dedans);
  // A std::set runs in ascending order, so this also requires the generator to return its sites by
  // rising number.
  EXPECT_EQ(lg->sitesDansBoite(), std::vector<int>(dedans.begin(), dedans.end()));
  EXPECT_EQ(lignes(litFichier("VolumesPoudre.txt")).size(), static_cast<std::size_t>(n) + 1);
  EXPECT_NE(sortie.find("Le nombre de sites generes est egal a " + std::to_string(n) + "\n"), std::string::npos);

  // One sphere of radius 0.4, against two walls, is not inside the box:
  // the header alone, not every site.
  auto seul = creeMuet("{ Type= Laguerre } { Dimension= 2 } { Data= { NbSitesMax= 100 } { Dimensions= 1 1 } "
                       "{ DistributionRay= { Type= Uniforme } { Data= { Bornes= 0.4 0.4 } } } { SortieCaracCellules= 1 } }");
  // Centres of radius 0.4 must stay between 0.4 and 0.6 on each axis, at most 0.283 apart, while
  // two spheres would need 0.8: only one fits.
  ASSERT_EQ(seul->nombreCellules, 1);
  EXPECT_EQ(litFichier("CaracteristiquesCellules.txt"), fichier[0] + "\n" + std::string(1, '\0'));
}

// Packs a full population, then rebuilds it with lower target densities from the same seed and
// checks that the result is a subset of the full one.
TEST_F(SpheresVERTest, populationThinnedToATargetFraction)
{
  graineAleatoire(4);
  auto plein = creeMuet(population("PopulationSpherique", ""));
  const auto* p = dynamic_cast<FormeNewVERPopulationSpherique<2>*>(plein.get());
  ASSERT_NE(p, nullptr);
  const int n = p->nombreCellules;
  ASSERT_GT(n, 20);
  EXPECT_TRUE(plein->rayonsSites.empty());
  EXPECT_EQ(plein->epsilons, std::vector<double>(n, 0.0));
  double V = 0.0;
  for (int i = 0; i < n; ++i) {
    ASSERT_TRUE(p->rayons[i] >= 0.04 - 1e-15 && p->rayons[i] <= 0.07 + 1e-15) << i;
    ASSERT_TRUE(p->distancesSecurite[i] >= 0.0 && p->distancesSecurite[i] <= 0.01) << i;
    EXPECT_DOUBLE_EQ(p->volumes[i], pi * p->rayons[i] * p->rayons[i]);
    V += p->volumes[i];
  }
  EXPECT_NEAR(p->densite, V, 1e-15);
  const double c[2] = {plein->coordonneesSites[0], plein->coordonneesSites[1]};
  EXPECT_DOUBLE_EQ(plein->distanceCellule(0, c), p->rayons[0]);

  // Half the full density, then 0, which must empty the population completely.
  for (double t : {0.5 * V, 0.0}) {
    graineAleatoire(4);
    std::string sortie;
    char cle[64];
    // Written with 17 digits so that the target read from the block is the very number compared
    // with the density below.
    std::snprintf(cle, sizeof cle, "{ DensiteVoulue= %.17g }", t);
    auto mince = creeMuet(population("PopulationSpherique", cle), &sortie);
    const auto* m = dynamic_cast<FormeNewVERPopulationSpherique<2>*>(mince.get());
    EXPECT_LT(m->nombreCellules, n) << t;
    EXPECT_LE(m->densite, t) << t;
    // Every sphere kept is one of the packing's, in the packing's order.
    int j = 0;
    // The radius identifies a sphere, and j never goes back. If spheres 0, 2 and 5 were kept, j
    // would stop at 0, 2 and 5; a sphere out of order, or absent from the packing, would drive j
    // to n and fail the check.
    for (int i = 0; i < m->nombreCellules; ++i, ++j) {
      while (j < n && p->rayons[j] != m->rayons[i]) ++j;
      ASSERT_LT(j, n) << "sphere " << i << " for t " << t;
      EXPECT_EQ(m->coordonneesSites[2 * i], plein->coordonneesSites[2 * j]);
      EXPECT_EQ(m->distancesSecurite[i], p->distancesSecurite[j]);
    }
    if (t == 0.0) {
      EXPECT_EQ(m->nombreCellules, 0);
      EXPECT_EQ(m->nombreCouleurs, 0);
      // With no cells there is nothing to take the largest distance of, and the result is the
      // lowest real.
      EXPECT_EQ(mince->distanceSignee(c), -std::numeric_limits<double>::max());
    } else {
      // Removal stops as soon as the volume is no longer above the target, so the overshoot is
      // less than the last sphere removed, at most pi 0.07^2, about 0.0154.
      EXPECT_GT(m->densite, 0.5 * V - 0.07 * 0.07 * pi) << "stops at the first volume not above t";
    }
    EXPECT_NE(sortie.find("La densite finale obtenue dans la PopulationSpherique est egal a "), std::string::npos);
  }
  // The statement runs in a child process, so the exit and the new seed leave this one untouched.
  // dup2 sends the standard output to the error stream, the only one whose text EXPECT_EXIT
  // compares.
  EXPECT_EXIT((dup2(2, 1), graineAleatoire(4), cree(population("PopulationSpherique", "{ DensiteVoulue= 0.9 }"))),
              testing::ExitedWithCode(1), "la densite voulue est trop importante vis à vis de la loi en rayon");
}

TEST_F(SpheresVERTest, gapsToTheNeighbours)
{
  // Three spheres by hand: gaps 1.5 (0-1), 2 (0-2) and 3.5 (1-2); a fourth
  // without neighbours has the mean gap 0.
  const double centres[8] = {0, 0, 3, 0, 0, 4, 9, 9};
  const double rayons[4] = {1, 0.5, 1, 1};
  const std::vector<std::vector<int>> voisins = {{1, 2}, {0, 2}, {0, 1}, {}};
  std::vector<double> minimales, moyennes;
  distancesInterparticulairesVER(2, 4, centres, rayons, voisins, minimales, moyennes);
  // A sphere without neighbours keeps the largest real as its smallest gap, while its mean is 0:
  // the two fields do not signal isolation in the same way.
  EXPECT_EQ(minimales, (std::vector<double>{1.5, 1.5, 2, std::numeric_limits<double>::max()}));
  EXPECT_EQ(moyennes, (std::vector<double>{1.75, 2.5, 2.75, 0}));

  graineAleatoire(2);
  auto p = creeMuet(population("PopulationSpherique", "{ SortieDistInterparticulaire= 1 } { SortieDistSec= 1 } "
                                                      "{ SortieTriangulation= 1 }"));
  const auto* q = dynamic_cast<FormeNewVERPopulationSpherique<2>*>(p.get());
  const int n = p->nombreCellules;
  const std::vector<std::string> fichier = lignes(litFichier("DistInterparticulairePopulationSpherique.txt"));
  ASSERT_EQ(fichier.size(), static_cast<std::size_t>(n) + 1);
  EXPECT_EQ(fichier.back(), std::string(1, '\0'));
  for (int i = 0; i < n; ++i) {
    // Packed without overlap, safety distances apart.
    EXPECT_GE(q->distancesMinimales[i], -1e-9) << i;
    // This also shows that each packed sphere has a neighbour, since an isolated one would have a
    // mean of 0 under a minimum equal to the largest real.
    EXPECT_GE(q->distancesMoyennes[i], q->distancesMinimales[i]) << i;
    double mini = 0.0, moy = 0.0;
    std::istringstream(fichier[i]) >> mini >> moy;
    // The tolerance grows with the value, because the file holds rounded text and the field the
    // full number.
    EXPECT_NEAR(mini, q->distancesMinimales[i], 1e-5 * (1 + std::fabs(mini))) << i;
  }
  EXPECT_EQ(lignes(litFichier("DistSecPopulationSpherique.txt")).size(), static_cast<std::size_t>(n) + 1);
  const std::string vtu = litFichier("Sphere.vtu");
  EXPECT_NE(vtu.find(" 0.0 \n"), std::string::npos);
}

// Checks, on distances known by hand, which spheres the band keeps, then the boundary length from
// which a band width can be derived.
TEST_F(SpheresVERTest, tzoBandFilter)
{
  // Cells: two discs of radius 0.25 at (0.25, 0.5) and (0.75, 0.5).
  auto cellules = creeMuet("{ Type= Poudre } { Dimension= 2 } { Data= { Dimensions= 1 1 } { NbSites= 2 } "
                           "{ CoorSites= 0.25 0.5 0.75 0.5 } { Rayon= 0.25 } }");
  SpheresVER s;
  s.d = 2;
  // Boundary distances 0.125 (equal to the threshold), 0.1875, 0 and -0.15.
  s.centres = {0.375, 0.5, 0.3125, 0.5, 0.5, 0.5, 0.5, 0.9};
  s.rayons = {0.01, 0.01, 0.01, 0.01};
  // A sphere stays when the distance at its centre is at most the threshold. There is no lower
  // limit, so centres outside the cells stay too; the radii of the spheres play no part in these
  // results.
  EXPECT_EQ(FormeNewVERTzo<2>::filtreBande(*cellules, 0.125, s), (std::vector<char>{1, 0, 1, 1}));
  // The largest double below 0.125. Only the first sphere changes, which shows that the limit
  // itself is included.
  EXPECT_EQ(FormeNewVERTzo<2>::filtreBande(*cellules, std::nextafter(0.125, 0.0), s), (std::vector<char>{0, 0, 1, 1}));
  // Cells without radii have no boundary measure.
  EXPECT_EQ(FormeNewVERTzo<2>::mesureFrontieres(*cellules), 0.0);
  auto reseau = creeMuet("{ Type= EmpilementRegulier } { Dimension= 2 } { Data= { NbSitesMax= 4 } { Dimensions= 1 1 } "
                         "{ Rayon= 0.25 } }");
  // The sum of the full circumferences, 4 x 2 pi x 0.25, about 6.283.
  EXPECT_DOUBLE_EQ(FormeNewVERTzo<2>::mesureFrontieres(*reseau), 4 * 2 * pi * 0.25);
}

// Shows that this generator ignores the state of the random sequence it is called with and leaves
// the sequence as if freshly seeded with 0. Code drawing numbers after such a build therefore
// continues from that state, not from its own.
TEST_F(SpheresVERTest, tzoSameSpheresEveryTimeAndTheSequenceLeftAtZero)
{
  const std::string tzo = population("Tzo", "{ Cells= { Type= Voronoi } { Dimension= 2 } { Data= { NbSites= 6 } "
                                            "{ Dimensions= 1 1 } } } { Seuil= 0.02 } { SortieRayons= 1 }");
  graineAleatoire(0);
  const std::uint32_t zero = etatAleatoire();
  graineAleatoire(77);
  auto a = creeMuet(tzo);
  EXPECT_EQ(etatAleatoire(), zero);
  // One draw moves the sequence off the state just checked, so the second build starts from a
  // state different from both 77 and zero.
  tirageAleatoire();
  auto b = creeMuet(tzo);
  EXPECT_EQ(etatAleatoire(), zero);
  const auto* ta = dynamic_cast<FormeNewVERTzo<2>*>(a.get());
  const auto* tb = dynamic_cast<FormeNewVERTzo<2>*>(b.get());
  ASSERT_NE(ta, nullptr);
  EXPECT_EQ(a->coordonneesSites, b->coordonneesSites);
  EXPECT_EQ(a->rayonsSites, b->rayonsSites);
  EXPECT_EQ(ta->formeCellules->coordonneesSites, tb->formeCellules->coordonneesSites);
  EXPECT_EQ(ta->formeCellules->nombreCellules, 6);
  // The band keeps the spheres near the cell boundaries, fewer than the
  // packing (which a band wider than the box keeps whole).
  auto tout = creeMuet(population("Tzo", "{ Cells= { Type= Voronoi } { Dimension= 2 } { Data= { NbSites= 6 } "
                                         "{ Dimensions= 1 1 } } } { Seuil= 1e9 }"));
  // An empty band would satisfy the comparison and skip the loop below, so it is ruled out first.
  ASSERT_GT(a->nombreCellules, 0);
  EXPECT_LT(a->nombreCellules, tout->nombreCellules);
  for (int i = 0; i < a->nombreCellules; ++i) {
    EXPECT_LE(ta->formeCellules->distanceSignee(&a->coordonneesSites[2 * i]), 0.02) << i;
    EXPECT_DOUBLE_EQ(ta->volumes[i], pi * a->rayonsSites[i] * a->rayonsSites[i]);
    const double* c = &a->coordonneesSites[2 * i];
    EXPECT_DOUBLE_EQ(a->distanceCellule(i, c), a->rayonsSites[i]);
  }
  // The last build leaves out SortieRayons, so the file still comes from the first two, which hold
  // the same spheres.
  EXPECT_EQ(lignes(litFichier("RayonsPoudre.txt")).size(), static_cast<std::size_t>(a->nombreCellules) + 1);

  // With a target density below the band's fraction, the band narrows.
  const std::string reseau = "{ Cells= { Type= EmpilementRegulier } { Dimension= 2 } { Data= { NbSitesMax= 9 } "
                             "{ Dimensions= 1 1 } { Rayon= 0.16 } } } { Seuil= 0.03 }";
  auto large = creeMuet(population("Tzo", reseau));
  auto etroit = creeMuet(population("Tzo", reseau + " { DensiteVoulue= 0 }"));
  ASSERT_GT(large->nombreCellules, 0);
  // Fewer, not none: the filter keeps centres outside the cells however narrow the band.
  EXPECT_LT(etroit->nombreCellules, large->nombreCellules);
}

// Each row leaves out or spoils one thing in a block and expects the program to stop with exit
// code 1 and a given message.
TEST_F(SpheresVERTest, refusals)
{
  struct Cas
  {
    std::string bloc;
    // Used as a regular expression searched for in the output: brackets meant literally need a
    // backslash, a bare dot matches any character, and only part of the message need be given.
    const char* message;
  };
  // The prefixes leave Data open, so each row that uses them must end with a closing brace.
  const std::string laguerre = "{ Type= Laguerre } { Dimension= 2 } { Data= ";
  const std::string loi = "{ DistributionRay= { Type= Uniforme } { Data= { Bornes= 0.05 0.08 } } } ";
  const std::string poudre = "{ Type= Poudre } { Dimension= 2 } { Data= ";
  const std::string pop = "{ Type= PopulationSpherique } { Dimension= 2 } { Data= ";
  const std::string sec = "{ DistributionDistSec= { Type= Uniforme } { Data= { Bornes= 0 0.01 } } } ";
  // Row order does not matter, as each runs on its own. Where two things are wrong, the message
  // shows which is met first. NbSitesMax= 30 is too small for radii of 0.05 to 0.08, so the
  // packing itself stops the run. Radius 0 gives density 0, which no scaling factor can bring to
  // 0.3. The message for Epsilons leaves out the count expected, since it depends on the packing.
  const Cas cas[] = {
      {laguerre + "{ Dimensions= 1 1 } " + loi + "}", "Probleme : Forme Laguerre sans clé  \"Data.NbSitesMax\" !"},
      {laguerre + "{ NbSitesMax= 1 } { Dimensions= 1 1 } " + loi + "}",
       "Probleme : Dans Forme Laguerre, NbSitesMax doit etre superieur ou egal à 2!"},
      {laguerre + "{ NbSitesMax= 300 } " + loi + "}", "Probleme : Forme Laguerre avec NbSitesMax mais sans Dimensions!"},
      {laguerre + "{ NbSitesMax= 300 } { Dimensions= 1 } " + loi + "}", "Erreur : Forme Laguerre2 : la cle "
                                                                          "\"Data.Dimensions\" attend 2 reels, 1 lus"},
      {laguerre + "{ NbSitesMax= 300 } { Dimensions= 1 1 } }",
       "Probleme : Dans Forme Laguerre, vous devez definir une distribution pour le volume ou le rayon!"},
      {laguerre + "{ NbSitesMax= 30 } { Dimensions= 1 1 } " + loi + "}",
       "Probleme : il faut augmenter NbSitesMax !\nPar rapport a la loi en volume ou rayon imposee"},
      {laguerre + "{ NbSitesMax= 300 } { Dimensions= 1 1 } " + loi + "{ Epsilons= 0 0 } }",
       "Erreur : Forme Laguerre2 : la cle \"Data.Epsilons\" attend"},
      // Unknown words only warn: the run goes on to the packing, which stops it.
      {laguerre + "{ NbSitesMax= 30 } { Dimensions= 1 1 } " + loi + "{ Algo= Autre } { Optimisation= Rien } }",
       "Attention : l'algorithme de type Autre n'existe pas dans Forme Laguerre!\n"
       "Attention : l'optimisation de type Rien n'existe pas dans Forme Laguerre!\n"
       "Probleme : il faut augmenter NbSitesMax"},
      {laguerre + "{ NbSitesMax= 300 } { Dimensions= 1 1 } { DistributionVol= { Type= Inconnue } } }",
       "Distribution de type Inconnue n'est pas repertoriee"},
      {poudre + "{ NbSites= 2 } }", "Probleme : Forme Poudre sans Dimensions!"},
      {poudre + "{ Dimensions= 1 1 } { NbSites= 1 } }",
       "Probleme : Dans Forme Poudre, NbSites doit etre superieur ou egal à 2!"},
      {poudre + "{ Dimensions= 1 1 } { NbSites= 2 } { Rayon= 1 } }",
       "Probleme : Dans Forme Poudre, si choix de NbSites, le mot cle CoorSites doit être renseigne!"},
      {poudre + "{ Dimensions= 1 1 } { NbSites= 2 } { CoorSites= 0 0 1 } { Rayon= 1 } }",
       "Erreur : Forme Poudre2 : la cle \"Data.CoorSites\" attend 4 reels, 3 lus"},
      {poudre + "{ Dimensions= 1 1 } { NbSites= 2 } { CoorSites= 0 0 1 1 } }",
       "l'un des mots cles Rayons, Volumes, Rayon ou Volume doit être renseigne!"},
      {poudre + "{ Dimensions= 1 1 } { NbSites= 2 } { CoorSites= 0 0 1 1 } { Rayons= 1 } }",
       "Erreur : Forme Poudre2 : la cle \"Data.Rayons\" attend 2 reels, 1 lus"},
      {poudre + "{ Dimensions= 1 1 } { NbSites= 2 } { CoorSites= 0 0 1 1 } { Volumes= 1 } }",
       "Erreur : Forme Poudre2 : la cle \"Data.Volumes\" attend 2 reels, 1 lus"},
      {poudre + "{ Dimensions= 1 1 } { NbSites= 2 } { CoorSites= 0 0 1 1 } { Rayon= 0 } { DensiteVoulue= 0.3 } }",
       "Erreur : Forme Poudre : \"Data.DensiteVoulue\" 0.3 ne peut pas etre atteinte depuis la densite 0"},
      {poudre + "{ Dimensions= 1 1 } }",
       "Probleme : Forme Poudre sans clés  \"Data.NbSitesMax\" ou  \"Data.NbSites\"!"},
      {poudre + "{ Dimensions= 1 1 } { NbSitesMax= 1 } }",
       "Probleme : Dans Forme Poudre, NbSitesMax doit etre superieur ou egal à 2!"},
      {poudre + "{ Dimensions= 1 1 } { NbSitesMax= 30 } " + loi + "{ Algo= DropRol } }",
       "Attention : l'algorithme de type DropRol n'existe pas dans Forme Poudre!\nProbleme : il faut augmenter"},
      {poudre + "{ Dimensions= 1 1 } { NbSitesMax= 300 } }",
       "Probleme : Dans Forme Poudre, vous devez definir une distribution pour le volume ou le rayon!"},
      {pop + "{ Dimensions= 1 1 } " + loi + sec + "}",
       "Probleme : Forme PopulationSpherique sans clés  \"Data.NbSitesMax\" !"},
      {pop + "{ NbSitesMax= 1 } { Dimensions= 1 1 } }",
       "Probleme : Dans Forme PopulationSpherique, NbSitesMax doit etre superieur ou egal à 2!"},
      {pop + "{ NbSitesMax= 300 } }", "Probleme : Forme PopulationSpherique sans Dimensions!"},
      {pop + "{ NbSitesMax= 300 } { Dimensions= 1 } }",
       "Erreur : Forme PopulationSpherique2 : la cle \"Data.Dimensions\" attend 2 reels, 1 lus"},
      {pop + "{ NbSitesMax= 300 } { Dimensions= 1 1 } " + sec + "}",
       "Probleme : Dans Forme PopulationSpherique, vous devez definir une distribution pour le volume ou le rayon!"},
      {pop + "{ NbSitesMax= 300 } { Dimensions= 1 1 } " + loi + "}",
       "Probleme : Dans Forme PopulationSpherique, vous devez definir une distribution pour la distance de securite!"},
      {pop + "{ NbSitesMax= 300 } { Dimensions= 1 1 } " + loi + sec + "{ Optimisation= Rien } { SortiePreQuorvel= 0.1 } }",
       "Attention : l'optimisation de type Rien n'existe pas dans Forme PopulationSpherique!\n.*"
       "\"Data.SortiePreQuorvel\" attend 2 reels, 1 lus"},
      {"{ Type= Tzo } { Dimension= 2 } { Data= { NbSitesMax= 300 } { Dimensions= 1 1 } " + loi + sec + "}",
       "Probleme : Forme Tzo sans cellules!"},
      {"{ Type= Tzo } { Dimension= 2 } { Data= { Cells= { Type= Voronoi } { Dimension= 2 } { Data= { NbSites= 4 } "
       "{ Dimensions= 1 1 } } } { Dimensions= 1 1 } " + loi + sec + "}",
       "Probleme : Forme PopulationSpherique sans clés  \"Data.NbSitesMax\" !"},
      {"{ Type= Tzo } { Dimension= 2 } { Data= { Cells= { Type= Voronoi } { Dimension= 3 } { Data= { NbSites= 4 } "
       "{ Dimensions= 1 1 1 } } } { NbSitesMax= 300 } { Dimensions= 1 1 } " + loi + sec + "}",
       "Erreur : Forme Tzo : les cellules \"Data.Cells\" \\(Voronoi3\\) doivent etre de dimension 2"},
      // Voronoi cells have no radii: no boundary measure, no band width.
      {"{ Type= Tzo } { Dimension= 2 } { Data= { Cells= { Type= Voronoi } { Dimension= 2 } { Data= { NbSites= 4 } "
       "{ Dimensions= 1 1 } } } { NbSitesMax= 300 } { Dimensions= 1 1 } " + loi + sec + "{ DensiteVoulue= 0.1 } }",
       "Probleme : Dans Forme Tzo, la densite voulue demande des cellules de rayons positifs"},
      {"{ Type= Tzo } { Dimension= 2 } { Data= { Cells= { Type= PopulationSpherique } { Dimension= 2 } } }",
       "Probleme : Forme PopulationSpherique sans clés  \"Data.NbSitesMax\" !"},
  };
  // Built with cree, not creeMuet, whose capture would hold back the text. Each build runs in a
  // child process, so one refusal does not end the others.
  for (const Cas& c : cas)
    EXPECT_EXIT((dup2(2, 1), cree(c.bloc)), testing::ExitedWithCode(1), c.message) << c.bloc;
}

namespace {

// The radii of the spheres of a 3-D generator built on a packing, whichever
// kind it is; empty for a kind this does not know.
std::vector<double> rayons3(const FormeNewVERDefaut& f)
{
  // Laguerre and Tzo keep the radii in the base field rayonsSites; powder and population keep them
  // in a field of their own. A new kind that packs needs its line here, or the size check in the
  // test below fails.
  if (auto* l = dynamic_cast<const FormeNewVERLaguerre<3>*>(&f)) return l->rayonsSites;
  if (auto* p = dynamic_cast<const FormeNewVERPoudre<3>*>(&f)) return p->rayons;
  if (auto* s = dynamic_cast<const FormeNewVERPopulationSpherique<3>*>(&f)) return s->rayons;
  if (auto* t = dynamic_cast<const FormeNewVERTzo<3>*>(&f)) return t->rayonsSites;
  return {};
}

// The safety distance each sphere was packed with on top of its radius.
std::vector<double> distancesSecurite3(const FormeNewVERDefaut& f, int n)
{
  // Kinds without safety distances get n zeros, so the caller can add s[i] everywhere without
  // asking which kind it holds.
  if (auto* s = dynamic_cast<const FormeNewVERPopulationSpherique<3>*>(&f)) return s->distancesSecurite;
  if (auto* t = dynamic_cast<const FormeNewVERTzo<3>*>(&f)) return t->distancesSecurite;
  return std::vector<double>(static_cast<std::size_t>(n), 0.0);
}

} // namespace

// Every 3-D kind that packs, through the drop-and-roll packing: the spheres
// lie in the box, do not overlap (with their safety distance), the volumes
// are those of balls, neighbours never share a colour and a sphere's centre
// lies inside its own cell.
TEST_F(SpheresVERTest, threeDimensionalKindsOnTheDropAndRollPacking)
{
  const std::string rayons = "{ DistributionRay= { Type= Uniforme } { Data= { Bornes= 0.1 0.15 } } } { Algo= DropRoll } ";
  const std::string distSec = "{ DistributionDistSec= { Type= Uniforme } { Data= { Bornes= 0.005 0.01 } } } ";
  struct Cas
  {
    const char* nom;
    std::string bloc;
    bool cellulesPavantLaBoite;  // Laguerre cells fill the box; balls do not
  } cas[] = {
      {"Laguerre3",
       "{ Type= Laguerre } { Dimension= 3 } { Data= { NbSitesMax= 2000 } { Dimensions= 1 1 1 } " + rayons + "}", true},
      {"Poudre3",
       "{ Type= Poudre } { Dimension= 3 } { Data= { Dimensions= 1 1 1 } { NbSitesMax= 2000 } " + rayons + "}", false},
      {"PopulationSpherique3",
       "{ Type= PopulationSpherique } { Dimension= 3 } { Data= { NbSitesMax= 2000 } { Dimensions= 1 1 1 } " + rayons +
           distSec + "}",
       false},
      {"Tzo3",
       "{ Type= Tzo } { Dimension= 3 } { Data= { Cells= { Type= Laguerre } { Dimension= 3 } "
       "{ Data= { NbSitesMax= 500 } { Dimensions= 1 1 1 } "
       "{ DistributionRay= { Type= Uniforme } { Data= { Bornes= 0.25 0.3 } } } { Algo= DropRoll } } } "
       "{ NbSitesMax= 5000 } { Dimensions= 1 1 1 } "
       "{ DistributionRay= { Type= Uniforme } { Data= { Bornes= 0.06 0.09 } } } { Algo= DropRoll } " + distSec +
           "{ Seuil= 0.03 } }",
       false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    std::string sortie;
    auto f = creeMuet(c.bloc, &sortie);
    ASSERT_STREQ(f->nomType(), c.nom);
    EXPECT_NE(sortie.find("Utilisation d'un algorithme de type Dropping and Rolling\n"), std::string::npos);
    const int n = f->nombreCellules;
    ASSERT_GT(n, 4);
    const std::vector<double> r = rayons3(*f), s = distancesSecurite3(*f, n);
    // The loops below index radii and coordinates by cell, so a wrong size must end the test here.
    ASSERT_EQ(static_cast<int>(r.size()), n);
    ASSERT_EQ(static_cast<int>(f->coordonneesSites.size()), 3 * n);
    EXPECT_GT(f->nombreSimplexes, 0);
    const double* x = f->coordonneesSites.data();
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < 3; ++k) {
        // The safety distance also counts towards the walls: with radius 0.1 and distance 0.01, a
        // centre stays at least 0.11 from each face.
        ASSERT_GE(x[3 * i + k], r[i] + s[i] - 1e-9) << i;
        ASSERT_LE(x[3 * i + k], 1.0 - r[i] - s[i] + 1e-9) << i;
      }
      for (int j = i + 1; j < n; ++j) {
        const double dx = x[3 * i] - x[3 * j], dy = x[3 * i + 1] - x[3 * j + 1], dz = x[3 * i + 2] - x[3 * j + 2];
        // Goes through every pair, not only neighbours. Radii of 0.1 and 0.15 with safety
        // distances of 0.01 each need centres at least 0.27 apart, up to rounding.
        ASSERT_GE(std::sqrt(dx * dx + dy * dy + dz * dz), r[i] + s[i] + r[j] + s[j] - 1e-9) << i << " " << j;
      }
      for (int j : f->voisins[i]) ASSERT_NE(f->coloration[1 + i], f->coloration[1 + j]) << i << " " << j;
      // For power cells this follows from the absence of overlap: the power of a centre is -r^2
      // for its own sphere and positive for any other. With overlapping spheres a site could fall
      // outside its own cell.
      EXPECT_GT(f->distanceCellule(i, x + 3 * i), 0.0) << i;
      EXPECT_TRUE(f->estDansCouleur(f->coloration[1 + i], x + 3 * i, 0.0)) << i;
      // A kept sphere's centre lies in the band around the cell boundaries.
      if (auto* t = dynamic_cast<FormeNewVERTzo<3>*>(f.get())) {
        EXPECT_LE(t->formeCellules->distanceSignee(x + 3 * i), 0.03) << i;
      }
    }
    // Balls leave most of the box outside; power cells leave none.
    const double coin[3] = {1e-3, 1e-3, 1e-3};
    if (c.cellulesPavantLaBoite)
      EXPECT_TRUE(f->estDedans(coin, 1e-12));
    else
      EXPECT_LT(f->distanceSignee(coin), 0.0);
  }
}

// The 3-D counterpart of the scaling test, where the factor on r - e is a cube root, with the
// printed density checked for both builds.
TEST_F(SpheresVERTest, threeDimensionalPackedPowderDensityLine)
{
  const std::string debut = "{ Type= Poudre } { Dimension= 3 } { Data= { Dimensions= 1 1 1 } { NbSitesMax= 2000 } "
                            "{ DistributionRay= { Type= Uniforme } { Data= { Bornes= 0.1 0.15 } } } { Algo= DropRoll } "
                            "{ DistributionEpsilon= { Type= EssaiUniformeVER } { Data= { Bornes= 0.005 0.01 } } } ";
  graineAleatoire(3);
  std::string libreSortie, denseSortie;
  auto libre = creeMuet(debut + "}", &libreSortie);
  graineAleatoire(3);
  auto dense = creeMuet(debut + "{ DensiteVoulue= 0.2 } }", &denseSortie);
  const auto* a = dynamic_cast<FormeNewVERPoudre<3>*>(libre.get());
  const auto* b = dynamic_cast<FormeNewVERPoudre<3>*>(dense.get());
  ASSERT_GT(a->nombreCellules, 4);
  ASSERT_EQ(a->coordonneesSites, b->coordonneesSites);
  double libres = 0.0, couvert = 0.0;
  for (int i = 0; i < a->nombreCellules; ++i) {
    libres += 4.0 / 3.0 * pi * std::pow(a->rayons[i] - a->epsilons[i], 3);
    couvert += 4.0 / 3.0 * pi * std::pow(b->rayons[i] - b->epsilons[i], 3);
    // The volumes use the whole radius, while the density uses the radius less its epsilon, so
    // adding up the volumes gives more than the density reported.
    EXPECT_NEAR(b->volumes[i], 4.0 / 3.0 * pi * std::pow(b->rayons[i], 3), 1e-15);
  }
  EXPECT_NEAR(a->densite, libres, 1e-12);
  EXPECT_NEAR(couvert, 0.2, 1e-12);
  char ligne[96];
  // %g prints six significant digits, as a stream does by default, so the line matches the console
  // text character for character.
  std::snprintf(ligne, sizeof ligne, "La densite finale obtenue dans la poudre est egale a %g\n", libres);
  EXPECT_NE(libreSortie.find(ligne), std::string::npos) << libreSortie;
  EXPECT_NE(denseSortie.find("La densite finale obtenue dans la poudre est egale a 0.2\n"), std::string::npos);
}

// Repeats the check with equal radii on cells with faces, where equal bounds in the uniform law
// fix the radius at 0.12.
TEST_F(SpheresVERTest, threeDimensionalLaguerreOfEqualRadiiIsVoronoiOfTheSameSites)
{
  auto l = creeMuet("{ Type= Laguerre } { Dimension= 3 } { Data= { NbSitesMax= 2000 } { Dimensions= 1 1 1 } "
                    "{ DistributionRay= { Type= Uniforme } { Data= { Bornes= 0.12 0.12 } } } { Algo= DropRoll } }");
  const int n = l->nombreCellules;
  ASSERT_GT(n, 10);
  auto v = creeMuet("{ Type= Voronoi } { Dimension= 3 } { Data= { NbSites= " + std::to_string(n) +
                    " } { Dimensions= 1 1 1 } { CoorSites= " + reels(l->coordonneesSites) + " } }");
  ASSERT_EQ(v->coordonneesSites, l->coordonneesSites);
  for (int q = 0; q < 512; ++q) {
    // The centres of an 8 x 8 x 8 grid, q being split into three digits in base 8: q = 73 gives 1,
    // 1, 1 and the point (0.1875, 0.1875, 0.1875).
    const double x[3] = {(q % 8 + 0.5) / 8, (q / 8 % 8 + 0.5) / 8, (q / 64 + 0.5) / 8};
    const int i = q % n;
    ASSERT_NEAR(l->distanceCellule(i, x), v->distanceCellule(i, x), 1e-12) << "cell " << i << " point " << q;
    ASSERT_NEAR(l->distanceSignee(x), v->distanceSignee(x), 1e-12) << "point " << q;
  }
}
