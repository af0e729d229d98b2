// Shapes made of many parts or read from outside: sets of balls (listed and
// drawn), chains of segments (parity and normal-ray signs), the image shape,
// the heat sources (densities, cuts, the depth limit kept between calls),
// their place in the registration listing and their refusals; the sector
// modeller of the level-set initialisation.
#include "commun/BlocsEssai.h"
#include "commun/EnregistrementEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/FormeNewDefaut.h"
#include "geometrie/GeoModeleur.h"
#include "geometrie/formes/FormeMultiBoule.h"
#include "geometrie/formes/FormeNewPpma.h"
#include "geometrie/formes/FormeSuiteSegments.h"
#include "geometrie/formes/FormesSourcesChaleur.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const double pi = 3.141592653589793;

class FormesComposites : public testing::Test, protected BlocsEssai {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    modeVerbeuxDonnees = 0;
  }
  // "Type" and "Dimension", then `cles` (the shape's own keys).
  std::string texteForme(const std::string& type, int d, const std::string& cles)
  {
    return "{ Type= " + type + " } { Dimension= " + std::to_string(d) + " } " + cles;
  }
  std::unique_ptr<FormeNewDefaut> forme(const std::string& type, int d, const std::string& cles = "")
  {
    auto b = bloc(texteForme(type, d, cles));
    return std::unique_ptr<FormeNewDefaut>(FormeNewDefaut::creeForme(b.get()));
  }
  // The shape made while standard output is captured (the image shape
  // prints its size).
  std::unique_ptr<FormeNewDefaut> formeSilencieuse(const std::string& type, int d, const std::string& cles)
  {
    testing::internal::CaptureStdout();
    auto f = forme(type, d, cles);
    testing::internal::GetCapturedStdout();
    return f;
  }
  std::unique_ptr<GeoModeleur> modeleur(const std::string& texte)
  {
    auto b = bloc(texte);
    testing::internal::CaptureStdout();
    auto m = std::make_unique<GeoModeleur>(b.get());
    testing::internal::GetCapturedStdout();
    return m;
  }
  // A plain pixmap of the folder: width, height, maximum 255, then the
  // levels row after row, each written as three equal numbers.
  std::string pixmap(const std::string& nom, int largeur, int hauteur, const std::vector<int>& niveaux)
  {
    const std::string fichier = dossier / nom;
    std::ofstream f(fichier);
    f << "P3\n# essai\n" << largeur << " " << hauteur << "\n255\n";
    for (int v : niveaux) f << v << " " << v << " " << v << "\n";
    return fichier;
  }

};

std::vector<std::string> lignes(const std::string& texte)
{
  std::vector<std::string> r;
  std::istringstream flux(texte);
  for (std::string l; std::getline(flux, l);) r.push_back(l);
  return r;
}

struct CasDistance {
  std::string type;
  int d;
  std::string cles;
  std::vector<double> point;
  double attendue;
};

// The process generator's sequence, written apart: 32-bit state, bits 16 to
// 30 of each new state.
struct SuiteEssai {
  std::uint32_t etat;
  double u()
  {
    etat = etat * 214013u + 2531011u;
    return static_cast<double>((etat >> 16) & 0x7fffu) / 32767.0;
  }
};

// The radii and centres of a set of balls of any dimension.
template <int d>
void balles(FormeNewDefaut& f, std::vector<double>& rayons, std::vector<double>& centres)
{
  auto& m = dynamic_cast<FormeMultiBoule<d>&>(f);
  rayons = m.rayons;
  centres = m.centres;
}

} // namespace

// ---------------------------------------------------------------------------
// Registration

TEST_F(FormesComposites, TheNewShapesAreListedAtTheirPlacesInTheRun)
{
  // The listed words of this run, in registration order; other words of the
  // run may come between them.
  const std::vector<std::string> mots = {"CylindreCreux", "MultiBoule", "SuiteDeSegments", "Hyperplan", "Ppma",
                                         "Tore",          "GoldakSource", "Gaussienne",    "Cone"};
  std::vector<std::string> attendues, listees;
  for (const std::string& m : mots)
    for (int d = 1; d <= 3; ++d) attendues.push_back("FormeNewDefaut : " + m + std::to_string(d) + " " + m + std::to_string(d));
  for (const std::string& l : lignes(listingEnregistrement))
    if (std::find(attendues.begin(), attendues.end(), l) != attendues.end()) listees.push_back(l);
  EXPECT_EQ(listees, attendues);

  for (const char* mot : {"MultiBoule", "SuiteDeSegments", "Ppma", "GoldakSource", "Gaussienne"})
    for (int d = 1; d <= 3; ++d) {
      const std::string nom = mot + std::to_string(d);
      std::unique_ptr<FormeNewDefaut> defaut(FormeNewDefaut::creeFormeParDefaut(d, mot));
      ASSERT_NE(defaut, nullptr) << nom;
      EXPECT_STREQ(defaut->nomType(), nom.c_str());
      EXPECT_EQ(defaut->dimension(), d);
      const double p[3] = {0.1, 0.2, 0.3};
      EXPECT_EQ(defaut->couleur(p), nullptr) << nom;
      EXPECT_EQ(defaut->getPartitionnement(), nullptr) << nom;
    }
  // The registered word is SuiteDeSegments.
  auto b = bloc("{ Type= SuiteSegments } { Dimension= 2 }");
  EXPECT_EXIT(
    {
      dup2(2, 1);
      FormeNewDefaut::creeForme(b.get());
    },
    testing::ExitedWithCode(1), "Forme de type SuiteSegments2 n'est pas repertoriee");
}

// ---------------------------------------------------------------------------
// Sets of balls

TEST_F(FormesComposites, ListedBallsAnswerTheNearestSurface)
{
  const std::string deux = "{ Data= { Nombre= 2 } { Centres= 0 0 1.9 0 } { Rayons= 1 1 } }";
  const std::vector<CasDistance> cas = {
    // At A's centre the nearest surface is B's: outside B.
    {"MultiBoule", 2, deux, {0, 0}, -0.9},
    {"MultiBoule", 2, deux, {1.9, 0.5}, 0.5},
    {"MultiBoule", 2, deux, {-1, 0}, 0},
    {"MultiBoule", 2, deux, {-3, 0}, -2},
    // No ball, or farther than 1000000 from every surface.
    {"MultiBoule", 3, "{ Data= { Nombre= 0 } }", {0, 0, 0}, -1000000},
    {"MultiBoule", 3, "{ Data= { Nombre= 1 } { Centres= 1 2 3 } { Rayons= 0.5 } }", {3e6, 2, 3}, -1000000},
    {"MultiBoule", 3, "{ Data= { Nombre= 1 } { Centres= 1 2 3 } { Rayons= 0.5 } }", {1, 2, 4}, -0.5},
    {"MultiBoule", 1, "{ Data= { Nombre= 2 } { Centres= 0 5 } { Rayons= 1 2 } }", {4, 0}, 1},
    {"MultiBoule", 1, "{ Data= { Nombre= 2 } { Centres= 0 5 } { Rayons= 1 2 } }", {2, 0}, -1},
  };
  for (const CasDistance& c : cas) {
    auto f = forme(c.type, c.d, c.cles);
    EXPECT_NEAR(f->distanceSignee(c.point.data()), c.attendue, 1e-12)
      << c.type << c.d << " " << c.cles << " at " << testing::PrintToString(c.point);
  }
  // On a surface: inside at tolerance 0. Without balls: never inside below
  // a tolerance of 1000000.
  auto f = forme("MultiBoule", 2, deux);
  const double surface[2] = {-1, 0}, centre[3] = {0, 0, 0};
  EXPECT_TRUE(f->estDedans(surface, 0.0));
  auto vide = forme("MultiBoule", 3, "{ Data= { Nombre= 0 } }");
  EXPECT_FALSE(vide->estDedans(centre, 999999.0));
  EXPECT_TRUE(vide->estDedans(centre, 1000000.0));
}

TEST_F(FormesComposites, DrawnBallsLieInTheBoxWithoutOverlap)
{
  const double bas[3] = {0.1, 0.1, 0.0}, haut[3] = {1.3, 0.9, 1.0};
  struct Cas {
    int d, n;
    std::vector<std::uint32_t> graines;
  };
  // Counts each seed can place (a dense set may find no room: the draw is
  // sequential and never moves a ball).
  const std::vector<Cas> cas = {{1, 2, {1, 2, 3, 4, 5}}, {2, 5, {1, 2, 3, 4, 5, 6, 7, 8}}, {3, 20, {12, 21}}};
  for (const Cas& c : cas)
    for (std::uint32_t graine : c.graines) {
      std::unique_ptr<FormeNewDefaut> f(FormeNewDefaut::creeFormeParDefaut(c.d, "MultiBoule"));
      std::vector<double> rayons, centres;
      if (c.d == 1) {
        dynamic_cast<FormeMultiBoule<1>&>(*f).n = c.n;
        dynamic_cast<FormeMultiBoule<1>&>(*f).tireBoules(graine);
        balles<1>(*f, rayons, centres);
      } else if (c.d == 2) {
        dynamic_cast<FormeMultiBoule<2>&>(*f).n = c.n;
        dynamic_cast<FormeMultiBoule<2>&>(*f).tireBoules(graine);
        balles<2>(*f, rayons, centres);
      } else {
        dynamic_cast<FormeMultiBoule<3>&>(*f).n = c.n;
        dynamic_cast<FormeMultiBoule<3>&>(*f).tireBoules(graine);
        balles<3>(*f, rayons, centres);
      }
      const std::string quoi = "dimension " + std::to_string(c.d) + ", graine " + std::to_string(graine);
      ASSERT_EQ(static_cast<int>(rayons.size()), c.n) << quoi;
      ASSERT_EQ(static_cast<int>(centres.size()), c.n * c.d) << quoi;
      for (int i = 0; i < c.n; ++i) {
        EXPECT_GE(rayons[i], 0.08) << quoi << ", boule " << i;
        EXPECT_LE(rayons[i], 0.20) << quoi << ", boule " << i;
        for (int j = 0; j < c.d; ++j) {
          EXPECT_GE(centres[i * c.d + j] - rayons[i], bas[j] - 1e-12) << quoi << ", boule " << i;
          EXPECT_LE(centres[i * c.d + j] + rayons[i], haut[j] + 1e-12) << quoi << ", boule " << i;
        }
        for (int k = 0; k < i; ++k) {
          double s = 0;
          for (int j = 0; j < c.d; ++j) s += std::pow(centres[i * c.d + j] - centres[k * c.d + j], 2);
          EXPECT_GE(s, std::pow(rayons[i] + rayons[k], 2)) << quoi << ", boules " << k << " et " << i;
        }
        // No overlap: at its centre, a ball's own surface is the nearest.
        EXPECT_NEAR(f->distanceSignee(centres.data() + i * c.d), rayons[i], 1e-12) << quoi;
      }
    }

  // The draws in their order and formulas: the radius, then the centre's
  // coordinates, from the seed.
  auto f = forme("MultiBoule", 3, "{ Data= { Nombre= 1 } { Centres= 0 0 0 } { Rayons= 1 } }");
  auto& m = dynamic_cast<FormeMultiBoule<3>&>(*f);
  m.tireBoules(7);
  SuiteEssai suite{7};
  const double r = 0.08 + 0.12 * suite.u();
  EXPECT_EQ(m.rayons[0], r);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(m.centres[j], bas[j] + r + suite.u() * (haut[j] - bas[j] - 2 * r)) << j;
  // Built from a block: seeded by the clock; the listed values would be
  // refused, they are not read.
  auto tiree = forme("MultiBoule", 2, "{ Data= { Nombre= 2 } { Aleatoire= } { Centres= 1 } { Rayons= 1 } }");
  std::vector<double> rayons, centres;
  balles<2>(*tiree, rayons, centres);
  ASSERT_EQ(rayons.size(), 2u);
  EXPECT_GE(std::hypot(centres[0] - centres[2], centres[1] - centres[3]), rayons[0] + rayons[1]);
}

TEST_F(FormesComposites, BallBlocksThatCannotBeBuiltStopTheRun)
{
  struct Cas {
    std::string cles, message;
    int d;
  };
  const std::vector<Cas> cas = {
    {"{ Data= { Centres= 0 0 } { Rayons= 1 } }", "^Probleme : manque le nombre de boules !", 2},
    {"{ Data= { Nombre= -1 } }", "^Erreur : MultiBoule : MultiBoule2 : \"Data.Nombre\" n'est pas un nombre", 2},
    // (A word that is no integer is refused by the data reader.)
    {"{ Data= { Nombre= deux } }", "^Erreur : la cle B.Data.Nombre \\(.*, ligne 1\\) vaut 'deux' : un entier est attendu",
     2},
    {"{ Data= { Nombre= 2 } { Rayons= 1 1 } }", "^Erreur : MultiBoule : MultiBoule2 : ni \"Data.Centres\"", 2},
    {"{ Data= { Nombre= 2 } { Centres= 0 0 1 1 } }", "^Erreur : MultiBoule : MultiBoule2 : ni \"Data.Rayons\"", 2},
    {"{ Data= { Nombre= 2 } { Centres= 0 0 1 } { Rayons= 1 1 } }",
     "^Erreur : Forme MultiBoule2 : la cle \"Data.Centres\" attend 4 reels", 2},
    {"{ Data= { Nombre= 2 } { Centres= 0 0 1 1 } { Rayons= 1 } }",
     "^Erreur : Forme MultiBoule2 : la cle \"Data.Rayons\" attend 2 reels", 2},
    // A count no list holds sizes nothing before its values are read.
    {"{ Data= { Nombre= 2000000000 } { Centres= 0 0 0 } { Rayons= 1 } }",
     "^Erreur : Forme MultiBoule3 : la cle \"Data.Centres\" attend 6000000000 reels", 3},
    // Drawn balls: more than the box can hold, or no room left for one.
    {"{ Data= { Nombre= 48 } { Aleatoire= } }",
     "^Erreur : MultiBoule : 48 boules de rayon 0.08 au moins ne tiennent pas dans la boite \\(47 au plus", 2},
    {"{ Data= { Nombre= 2000000000 } { Aleatoire= } }", "^Erreur : MultiBoule : 2000000000 boules", 3},
    // Seven segments of length 0.16 at least fill [0.1, 1.3] only when the
    // radii are all near their least: some segment finds no room.
    {"{ Data= { Nombre= 7 } { Aleatoire= } }", "^Erreur : MultiBoule : la boule [0-9] de rayon [0-9.]+ ne trouve "
                                               "pas de place apres 1000000 tirages",
     1},
  };
  for (const Cas& c : cas) {
    auto b = bloc(texteForme("MultiBoule", c.d, c.cles));
    EXPECT_EXIT(
      {
        dup2(2, 1);
        FormeNewDefaut::creeForme(b.get());
      },
      testing::ExitedWithCode(1), c.message)
      << c.cles;
  }
}

// ---------------------------------------------------------------------------
// Chains of segments

TEST_F(FormesComposites, ChainsAreSignedByTheRayTests)
{
  const std::string carre = "{ Data= { NbPoints= 5 } { Points= 0 0 1 0 1 1 0 1 0 0 } }";
  const std::string ouvert = "{ Data= { NbPoints= 4 } { Points= 0 0 1 0 1 1 0 1 } }";
  const std::string profil = "{ Data= { NbPoints= 2 } { Points= -1 0 1 0 } { Normale= 0 1 } }";
  // A tent: the vertex (0, 1) is right above the point (0, 0.5).
  const std::string tente = "{ Data= { NbPoints= 3 } { Points= -1 0 0 1 1 0 } }";
  const std::string triangle = "{ Data= { NbPoints= 4 } { Points= -1 0 0 1 1 0 -1 0 } }";
  const std::string carre3 = "{ Data= { NbPoints= 5 } { Points= 0 0 0 1 0 0 1 1 0 0 1 0 0 0 0 } }";
  const double pente = 0.5 / std::sqrt(2.0);
  const std::vector<CasDistance> cas = {
    {"SuiteDeSegments", 2, carre, {0.5, 0.5}, 0.5},
    {"SuiteDeSegments", 2, carre, {0.2, 0.7}, 0.2},
    {"SuiteDeSegments", 2, carre, {2, 0.5}, -1},
    {"SuiteDeSegments", 2, carre, {0.5, -0.5}, -0.5},
    {"SuiteDeSegments", 2, "{ Ferme= 0 } " + carre, {0.5, 0.5}, -0.5},
    // The left side is missing from the chain, not from the inside.
    {"SuiteDeSegments", 2, ouvert, {0.1, 0.5}, 0.5},
    {"SuiteDeSegments", 2, ouvert, {0.5, 0.5}, 0.5},
    // Counted once for each of its two segments: an even count.
    {"SuiteDeSegments", 2, tente, {0, 0.5}, -pente},
    {"SuiteDeSegments", 2, triangle, {0, 0.5}, -pente},
    {"SuiteDeSegments", 2, triangle, {0.2, 0.5}, 0.3 / std::sqrt(2.0)},
    // An open profile with a normal: inside where the ray along it meets
    // the profile.
    {"SuiteDeSegments", 2, profil, {0, -0.5}, 0.5},
    {"SuiteDeSegments", 2, profil, {0, 0.5}, -0.5},
    {"SuiteDeSegments", 2, profil, {2, -0.5}, -std::sqrt(1.25)},
    {"SuiteDeSegments", 2, "{ Ferme= 0 } " + profil, {0, -0.5}, -0.5},
    // A segment at a sine below 0.001 from the normal is never crossed; one
    // above it is.
    {"SuiteDeSegments", 2, "{ Data= { NbPoints= 3 } { Points= -1 0 1 0 1.0005 2 } { Normale= 0 1 } }",
     {1.0002, -1}, -std::hypot(0.0002, 1)},
    {"SuiteDeSegments", 2, "{ Data= { NbPoints= 3 } { Points= -1 0 1 0 1.003 2 } { Normale= 0 1 } }",
     {1.0001, -1}, std::hypot(0.0001, 1)},
    // The ray along a slanted normal, across a vertical side.
    {"SuiteDeSegments", 2, "{ Data= { NbPoints= 2 } { Points= 1 -5 1 5 } { Normale= 1 1 } }", {0, 0}, 1},
    {"SuiteDeSegments", 2, "{ Data= { NbPoints= 2 } { Points= 1 -5 1 5 } { Normale= 1 1 } }", {2, 0}, -1},
    // A prism along the third axis, measured in three dimensions.
    {"SuiteDeSegments", 3, carre3, {0.5, 0.5, 0}, 0.5},
    {"SuiteDeSegments", 3, carre3, {0.5, 0.5, 2}, std::sqrt(4.25)},
    {"SuiteDeSegments", 3, carre3, {0.5, 1.5, 2}, -std::sqrt(4.25)},
    // A repeated point is a segment of zero length: its point.
    {"SuiteDeSegments", 2, "{ Data= { NbPoints= 3 } { Points= 0 0 0 0 2 0 } }", {-1, 0}, -1},
  };
  for (const CasDistance& c : cas) {
    auto f = forme(c.type, c.d, c.cles);
    EXPECT_NEAR(f->distanceSignee(c.point.data()), c.attendue, 1e-12)
      << c.type << c.d << " " << c.cles << " at " << testing::PrintToString(c.point);
  }
  // Whatever the third coordinate, the prism's points are inside.
  auto prisme = forme("SuiteDeSegments", 3, carre3);
  for (double z : {-7.0, 0.0, 0.3, 12.0}) {
    const double p[3] = {0.5, 0.5, z};
    EXPECT_TRUE(prisme->estDedans(p, 0.0)) << z;
  }
}

TEST_F(FormesComposites, TheChainOfOneCoordinateIsAStub)
{
  auto f = forme("SuiteDeSegments", 1, "{ Data= { NbPoints= 2 } { Points= 0 1 } }");
  const double p[1] = {7};
  testing::internal::CaptureStdout();
  const double distance = f->distanceSignee(p);
  const bool dedans = f->estDedans(p, 0.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "A impletmenter en 1D\nA impletmenter en 1D\n");
  EXPECT_EQ(distance, 0.0);
  EXPECT_TRUE(dedans);
}

TEST_F(FormesComposites, ChainBlocksThatCannotBeBuiltStopTheRun)
{
  struct Cas {
    std::string cles, message;
    int d;
  };
  const std::vector<Cas> cas = {
    {"{ Data= { Points= 0 0 1 1 } }", "^Probleme : FormeSuiteSegments sans la clef NbPoints !", 2},
    {"{ Data= { NbPoints= 1 } { Points= 0 0 } }",
     "^Erreur : Forme SuiteDeSegments2 : \"Data.NbPoints\" vaut 1, il faut au moins 2 points", 2},
    {"{ Data= { NbPoints= 3 } { Points= 0 0 1 1 2 } }",
     "^Erreur : Forme SuiteDeSegments2 : la cle \"Data.Points\" attend 6 reels", 2},
    {"{ Data= { NbPoints= 2000000000 } { Points= 0 0 1 1 } }",
     "^Erreur : Forme SuiteDeSegments2 : la cle \"Data.Points\" attend 4000000000 reels", 2},
    {"{ Data= { NbPoints= 2 } { Points= 0 0 0 1 1 1 } { Normale= 0 0 1 } }",
     "^Erreur : Forme SuiteDeSegments3 : \"Data.Normale\" n'a pas de composante", 3},
    {"{ Data= { NbPoints= 2 } { Points= 0 0 1 1 } { Normale= 1 } }",
     "^Erreur : Forme SuiteDeSegments2 : la cle \"Data.Normale\" attend 2 reels", 2},
  };
  for (const Cas& c : cas) {
    auto b = bloc(texteForme("SuiteDeSegments", c.d, c.cles));
    EXPECT_EXIT(
      {
        dup2(2, 1);
        FormeNewDefaut::creeForme(b.get());
      },
      testing::ExitedWithCode(1), c.message)
      << c.cles;
  }
  // "Data.Points" is read as a value stream: its absence is the stream's
  // own failure.
  auto b = bloc(texteForme("SuiteDeSegments", 2, "{ Data= { NbPoints= 2 } }"));
  testing::internal::CaptureStderr();
  EXPECT_ANY_THROW(FormeNewDefaut::creeForme(b.get()));
  testing::internal::GetCapturedStderr();
}

// ---------------------------------------------------------------------------
// The image shape

TEST_F(FormesComposites, TheImageGivesItsLevelsAsDistances)
{
  // 3 x 2 pixels of unit size (Lx / W = 1); threshold 127. Row 0 is the
  // file's first row, at the lowest ordinates.
  const std::string f = pixmap("image.ppm", 3, 2, {0, 127, 128, 255, 200, 100});
  const std::string cles2 = "{ Data= { Fichier= " + f + " } { Dimension= 3 2 } }";
  const std::string cles3 = "{ Data= { Fichier= " + f + " } { Dimension= 3 2 1 } }";
  const std::vector<CasDistance> cas = {
    {"Ppma", 2, cles2, {0.5, 0.5}, 127},
    {"Ppma", 2, cles2, {1.5, 0.5}, 0},
    {"Ppma", 2, cles2, {2.5, 0.5}, -1},
    {"Ppma", 2, cles2, {0.5, 1.5}, -128},
    {"Ppma", 2, cles2, {2.5, 1.5}, 27},
    // Less than a pixel before the rectangle: still pixel 0.
    {"Ppma", 2, cles2, {-0.5, 0.5}, 127},
    // Two pixels to the left, beside an inside, then an outside edge pixel.
    {"Ppma", 2, cles2, {-2, 0.5}, -2},
    {"Ppma", 2, cles2, {-2, 1.5}, -std::sqrt(4.0 + 128 * 128)},
    // The corner below and to the left, and the column beyond the image.
    {"Ppma", 2, cles2, {-1, -1}, -std::sqrt(2.0)},
    {"Ppma", 2, cles2, {3, 1.5}, 0},
    {"Ppma", 2, cles2, {3, 0.5}, -1},
    {"Ppma", 2, cles2, {4, 3}, -std::sqrt(2.0)},
    {"Ppma", 2, cles2, {-1, 3}, -std::sqrt(2.0 + 128 * 128)},
    // The slab: inside, above it beside an inside then an outside pixel,
    // outside both.
    {"Ppma", 3, cles3, {0.5, 0.5, 0.5}, 127},
    {"Ppma", 3, cles3, {0.5, 0.5, 2}, -1},
    {"Ppma", 3, cles3, {0.5, 1.5, -1}, -std::sqrt(1.0 + 128 * 128)},
    {"Ppma", 3, cles3, {-2, 0.5, -1}, -std::sqrt(5.0)},
  };
  for (const CasDistance& c : cas) {
    auto forme = formeSilencieuse(c.type, c.d, c.cles);
    EXPECT_NEAR(forme->distanceSignee(c.point.data()), c.attendue, 1e-12)
      << c.type << c.d << " at " << testing::PrintToString(c.point);
  }

  // Its own inside test, printed at every call; the tolerance is not used.
  testing::internal::CaptureStdout();
  auto image = forme("Ppma", 2, cles2);
  auto tranche = forme("Ppma", 3, cles3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Longueur= 3\nHauteur= 2\nLongueur= 3\nHauteur= 2\n");
  struct Cas {
    FormeNewDefaut* f;
    std::vector<double> x;
    bool dedans;
  };
  const std::vector<Cas> dedans = {
    {image.get(), {1.5, 0.5}, true},       {image.get(), {2.5, 0.5}, false},     {image.get(), {2.5, 1.5}, true},
    {image.get(), {3, 1.5}, false},        {image.get(), {-2, 0.5}, false},      {tranche.get(), {0.5, 0.5, 1}, true},
    {tranche.get(), {0.5, 0.5, 1.1}, false}, {tranche.get(), {0.5, 0.5, -0.1}, false},
  };
  std::string attendu;
  testing::internal::CaptureStdout();
  for (const Cas& c : dedans) {
    EXPECT_EQ(c.f->estDedans(c.x.data(), 100.0), c.dedans) << testing::PrintToString(c.x);
    attendu += c.dedans ? "1\n" : "0\n";
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), attendu);
}

TEST_F(FormesComposites, ImagesThatCannotBeReadStopTheRun)
{
  const std::string bon = pixmap("bon.ppm", 2, 1, {0, 255});
  const std::string court = pixmap("court.ppm", 3, 2, {0, 0, 0, 0, 0});
  const std::string vide = pixmap("vide.ppm", 0, 2, {});
  const std::string enorme = pixmap("enorme.ppm", 4000000, 4000000, {0, 0});
  const std::string negatif = pixmap("negatif.ppm", -2, 1, {0, 0});
  const std::string absent = dossier / "absent.ppm";
  // A comment line longer than 1023 characters: its rest is read as the
  // size.
  const std::string longue = dossier / "longue.ppm";
  std::ofstream(longue) << "P3\n#" << std::string(1500, 'x') << "\n1 1\n255\n0 0 0\n";
  struct Cas {
    int d;
    std::string cles, message;
  };
  const std::vector<Cas> cas = {
    {2, "{ Data= { Dimension= 1 1 } }", "^Erreur : Forme Ppma2 : cle \"Data.Fichier\" absente"},
    {2, "{ Data= { Fichier= " + bon + " } }", "^Erreur : Forme Ppma2 : cle \"Data.Dimension\" absente"},
    {3, "{ Data= { Fichier= " + bon + " } { Dimension= 1 1 } }",
     "^Erreur : Forme Ppma3 : la cle \"Data.Dimension\" attend 3 reels"},
    {2, "{ Data= { Fichier= " + bon + " } { Dimension= 1 0 } }",
     "^Erreur : Forme Ppma2 : les longueurs de \"Data.Dimension\" doivent etre positives"},
    {1, "{ Data= { Fichier= " + bon + " } { Dimension= 1 } }",
     "^Erreur : Forme Ppma1 : une image demande 2 ou 3 dimensions"},
    {2, "{ Data= { Fichier= " + absent + " } { Dimension= 1 1 } }", "^Erreur : Forme Ppma2 : impossible d'ouvrir le fichier"},
    // A device would never end its header line.
    {2, "{ Data= { Fichier= /dev/zero } { Dimension= 1 1 } }", "^Erreur : Forme Ppma2 : impossible d'ouvrir le fichier"},
    {2, "{ Data= { Fichier= " + std::string(dossier / "") + " } { Dimension= 1 1 } }",
     "^Erreur : Forme Ppma2 : impossible d'ouvrir le fichier"},
    {2, "{ Data= { Fichier= " + court + " } { Dimension= 1 1 } }", "Erreur : Forme Ppma2 : le fichier .*court.ppm est "
                                                                  "illisible ou plus court que son en-tete"},
    {2, "{ Data= { Fichier= " + enorme + " } { Dimension= 1 1 } }", "Erreur : Forme Ppma2 : le fichier .*enorme.ppm "
                                                                   "est illisible ou plus court"},
    {2, "{ Data= { Fichier= " + negatif + " } { Dimension= 1 1 } }", "Erreur : Forme Ppma2 : le fichier .*negatif.ppm "
                                                                    "est illisible ou plus court"},
    {2, "{ Data= { Fichier= " + longue + " } { Dimension= 1 1 } }", "Erreur : Forme Ppma2 : le fichier .*longue.ppm "
                                                                   "est illisible ou plus court"},
    {2, "{ Data= { Fichier= " + vide + " } { Dimension= 1 1 } }", "Erreur : Forme Ppma2 : le fichier .*vide.ppm "
                                                                 "annonce une image vide"},
  };
  for (const Cas& c : cas) {
    auto b = bloc(texteForme("Ppma", c.d, c.cles));
    EXPECT_EXIT(
      {
        dup2(2, 1);
        FormeNewDefaut::creeForme(b.get());
      },
      testing::ExitedWithCode(1), c.message)
      << c.cles;
  }
}

// ---------------------------------------------------------------------------
// Heat sources

TEST_F(FormesComposites, HeatSourcesGiveTheirDensities)
{
  const double coef = 1.8663241194351923, coefGauss = 0.954929658551372;
  const std::string unite3 = "{ Data= { aElips= 1 } { bElips= 1 } { cfElips= 1 } { crElips= 1 } { PuissanceNet= 1 } }";
  // Front twice as long as the rear: ff = 4/3, fr = 2/3.
  const std::string avant3 = "{ Data= { aElips= 1 } { bElips= 1 } { cfElips= 2 } { crElips= 1 } { PuissanceNet= 2 } }";
  const std::string unite2 = "{ Data= { aElips= 1 } { cfElips= 1 } { crElips= 1 } { PuissanceNet= 1 } }";
  const std::string gauss3 = "{ Data= { aElips= 2 } { bElips= 5 } { cfElips= 3 } { crElips= -1 } { PuissanceNet= 1 } }";
  const double qGauss = coefGauss / 4.0;
  // Where the gaussian falls to 5 % of its peak along x.
  const double x5 = 2.0 * std::sqrt(std::log(20.0) / 3.0);
  const std::string gaussienne3 = "{ Data= { Rayon= 1 } { PuissanceNet= 1 } }";
  const std::string pavelic3 = "{ Data= { Rayon= 2 } { PuissanceNet= 1 } { ModeleType= Pavelic } }";
  const std::string minuscule3 = "{ Data= { Rayon= 2 } { PuissanceNet= 1 } { ModeleType= pavelic } }";
  const double q0 = 1.0 / (2 * pi), qPavelic = 3.0 / (pi * 4.0), qMinuscule = 1.0 / (2 * pi * 4.0);
  const std::vector<CasDistance> cas = {
    // The origin takes the rear values (front is y > 0).
    {"GoldakSource", 3, unite3, {0, 0, 0}, coef / 0.957693},
    {"GoldakSource", 3, unite3, {0, 0, 2e-6}, 0},
    {"GoldakSource", 3, unite3, {0, 0, 1e-6}, coef * std::exp(-3e-12) / 0.957693},
    {"GoldakSource", 3, unite3, {0, 0, -1}, coef * std::exp(-3.0) / 0.957693},
    {"GoldakSource", 3, unite3, {0, 0, -1.01}, 0},
    {"GoldakSource", 3, unite3, {1, 0, 0}, coef * std::exp(-3.0) / 0.957693},
    {"GoldakSource", 3, unite3, {1.01, 0, 0}, 0},
    {"GoldakSource", 3, avant3, {0, 0.5, 0}, 2 * coef * (4.0 / 3) / 2 * std::exp(-3 * 0.25 / 4) / 0.957693},
    {"GoldakSource", 3, avant3, {0, -0.5, 0}, 2 * coef * (2.0 / 3) * std::exp(-3 * 0.25) / 0.957693},
    {"GoldakSource", 3, avant3, {0, 1.5, 0}, 2 * coef * (4.0 / 3) / 2 * std::exp(-3 * 2.25 / 4) / 0.957693},
    {"GoldakSource", 3, avant3, {0, -1.5, 0}, 0},
    {"GoldakSource", 2, unite2, {1, 0}, coef * std::exp(-3.0) / 1.89889},
    {"GoldakSource", 2, unite2, {1.01, 0}, 0},
    {"GoldakSource", 2, unite2, {-0.5, 0.5}, coef * std::exp(-3 * 0.5) / 1.89889},
    {"GoldakSource", 2, unite2, {0, 1.01}, 0},
    // The gaussian mode: b becomes a, cut below 5 % of the peak.
    {"GoldakSource", 3, gauss3, {0, 7, 0}, qGauss},
    {"GoldakSource", 3, gauss3, {0.999 * x5, 0, 0}, qGauss * std::exp(-3 * std::pow(0.999 * x5, 2) / 4)},
    {"GoldakSource", 3, gauss3, {1.001 * x5, 0, 0}, 0},
    {"GoldakSource", 3, gauss3, {0, 0, 0.999 * x5}, qGauss * std::exp(-3 * std::pow(0.999 * x5, 2) / 4)},
    {"GoldakSource", 2, "{ Data= { aElips= 2 } { cfElips= -1 } { crElips= 1 } { PuissanceNet= 1 } }", {1, 5},
     coefGauss / 2 * std::exp(-0.75)},
    // A Gaussian surface source, depth limit 0 before any inside test.
    {"Gaussienne", 3, gaussienne3, {0, 0.1, 0}, q0},
    {"Gaussienne", 3, gaussienne3, {0, 0, 0}, 0},
    {"Gaussienne", 3, gaussienne3, {0.6, 0.1, 0.8}, q0 * std::exp(-0.5)},
    {"Gaussienne", 3, gaussienne3, {2.5, 0.1, 0}, 0},
    {"Gaussienne", 3, pavelic3, {1, 0.1, 1}, qPavelic * std::exp(-3 * 2.0 / 4)},
    {"Gaussienne", 3, minuscule3, {1, 0.1, 1}, qMinuscule * std::exp(-2.0 / 8)},
    {"Gaussienne", 2, gaussienne3, {0, 0}, 0},
  };
  for (const CasDistance& c : cas) {
    auto f = forme(c.type, c.d, c.cles);
    EXPECT_NEAR(f->distanceSignee(c.point.data()), c.attendue, 1e-12 * std::max(1.0, std::fabs(c.attendue)))
      << c.type << c.d << " " << c.cles << " at " << testing::PrintToString(c.point);
  }
  auto goldak = forme("GoldakSource", 3, unite3);
  const double dans[3] = {0, 0, -0.5}, dessus[3] = {0, 0, 1};
  EXPECT_TRUE(goldak->estDedans(dans, -100.0));
  EXPECT_FALSE(goldak->estDedans(dessus, 100.0));
}

TEST_F(FormesComposites, TheGaussianSourceKeepsTheDepthOfItsLastInsideTest)
{
  auto f = forme("Gaussienne", 3, "{ Data= { Rayon= 1 } { PuissanceNet= 1 } }");
  const double q0 = 1.0 / (2 * pi);
  const double surface[3] = {0, 0, 0}, profond[3] = {0, -0.4, 0}, limite[3] = {0, -0.5, 0};
  EXPECT_EQ(f->distanceSignee(profond), 0.0);
  EXPECT_TRUE(f->estDedans(profond, 0.5));
  EXPECT_NEAR(f->distanceSignee(profond), q0, 1e-15);
  EXPECT_NEAR(f->distanceSignee(surface), q0, 1e-15);
  EXPECT_EQ(f->distanceSignee(limite), 0.0);
  EXPECT_FALSE(f->estDedans(profond, 0.1));
  EXPECT_EQ(f->distanceSignee(profond), 0.0);
  // In two dimensions the height is 0: on only while the last limit is
  // positive.
  auto plan = forme("Gaussienne", 2, "{ Data= { Rayon= 1 } { PuissanceNet= 1 } }");
  const double origine[2] = {0, 0};
  EXPECT_TRUE(plan->estDedans(origine, 1.0));
  EXPECT_NEAR(plan->distanceSignee(origine), q0, 1e-15);
  EXPECT_FALSE(plan->estDedans(origine, 0.0));
  EXPECT_EQ(plan->distanceSignee(origine), 0.0);
}

TEST_F(FormesComposites, HeatSourceBlocksThatCannotBeBuiltStopTheRun)
{
  struct Cas {
    std::string type;
    int d;
    std::string cles, message;
  };
  const std::string sansA = "{ Data= { bElips= 1 } { cfElips= 1 } { crElips= 1 } { PuissanceNet= 1 } }";
  const std::vector<Cas> cas = {
    // Missing keys: on the error stream of every process.
    {"GoldakSource", 3, sansA, "^La cle aElips n'existe pas !"},
    {"GoldakSource", 3, "{ Data= { aElips= 1 } { cfElips= 1 } { crElips= 1 } { PuissanceNet= 1 } }",
     "^La cle bElips n'existe pas !"},
    {"GoldakSource", 2, "{ Data= { aElips= 1 } { crElips= 1 } { PuissanceNet= 1 } }", "^La cle cfElips n'existe pas !"},
    {"GoldakSource", 2, "{ Data= { aElips= 1 } { cfElips= 1 } { PuissanceNet= 1 } }", "^La cle crElips n'existe pas !"},
    {"GoldakSource", 2, "{ Data= { aElips= 1 } { cfElips= 1 } { crElips= 1 } }", "^La cle PuissanceNet n'existe pas !"},
    {"Gaussienne", 3, "{ Data= { PuissanceNet= 1 } }", "^La cle Rayon n'existe pas !"},
    {"Gaussienne", 2, "{ Data= { Rayon= 1 } }", "^La cle PuissanceNet n'existe pas !"},
    // A source of one coordinate, and lengths that would divide by zero.
    {"GoldakSource", 1, "{ Data= { aElips= 1 } { cfElips= 1 } { crElips= 1 } { PuissanceNet= 1 } }",
     "^La dimension est incorrecte !\nd = 1\n"},
    {"GoldakSource", 2, "{ Data= { aElips= 0 } { cfElips= 1 } { crElips= 1 } { PuissanceNet= 1 } }",
     "^Erreur : Forme GoldakSource2 : aElips doit etre positif"},
    {"GoldakSource", 3, "{ Data= { aElips= 1 } { bElips= -2 } { cfElips= 1 } { crElips= 1 } { PuissanceNet= 1 } }",
     "^Erreur : Forme GoldakSource3 : bElips doit etre positif"},
    {"GoldakSource", 2, "{ Data= { aElips= 1 } { cfElips= 0 } { crElips= 1 } { PuissanceNet= 1 } }",
     "^Erreur : Forme GoldakSource2 : cfElips doit etre positif"},
    {"Gaussienne", 3, "{ Data= { Rayon= 0 } { PuissanceNet= 1 } }", "^Erreur : Forme Gaussienne3 : Rayon doit etre positif"},
  };
  for (const Cas& c : cas) {
    auto b = bloc(texteForme(c.type, c.d, c.cles));
    EXPECT_EXIT(
      {
        dup2(2, 1);
        FormeNewDefaut::creeForme(b.get());
      },
      testing::ExitedWithCode(1), c.message)
      << c.type << c.d << " " << c.cles;
  }
}

// ---------------------------------------------------------------------------
// The sector modeller

TEST_F(FormesComposites, TheModellerSignsTheNearestSector)
{
  struct Cas {
    std::string cles;
    std::vector<double> point;
    double attendue;
  };
  const std::string un = "{ dim= 2 } { Secteurs= 1 } { Data= 0 0 1 0 } ";
  // Two sectors at distance 1 from (0.5, 1): the first, seen from A to B,
  // has it on its left, the second on its right.
  const std::string deux = "{ dim= 2 } { Secteurs= 2 } { Data= 0 0 1 0 0 2 1 2 } ";
  const std::string deuxInverses = "{ dim= 2 } { Secteurs= 2 } { Data= 0 2 1 2 0 0 1 0 } ";
  const std::vector<Cas> cas = {
    // Beyond B on its line: minus the distance to B.
    {un, {3, 0}, -2},
    {un, {0.5, 1}, 1},
    {un, {0.5, -1}, -1},
    {un, {-1, 1}, std::sqrt(2.0)},
    {un, {0.5, 0}, 0},
    {"{ Objet= 1 } " + un, {0.5, -1}, -1},
    // The band of half-width 0.5.
    {"{ Objet= 2 } { Rayon= 0.5 } " + un, {0.5, 0}, 0.5},
    {"{ Objet= 2 } { Rayon= 0.5 } " + un, {0.5, -0.5}, 0},
    {"{ Objet= 2 } { Rayon= 0.5 } " + un, {0.5, 1}, -0.5},
    {"{ Objet= 2 } " + un, {0.5, 1}, -1},
    {"{ Objet= 3 } " + un, {0.5, 1}, 0},
    // The first of two equal distances gives the sign.
    {deux, {0.5, 1}, 1},
    {deuxInverses, {0.5, 1}, -1},
    {deux, {0.5, 1.8}, -0.2},
    // A slanted sector from (0, 0) to (3, 4).
    {"{ dim= 2 } { Secteurs= 1 } { Data= 0 0 3 4 }", {-4, 3}, 5},
    {"{ dim= 2 } { Secteurs= 1 } { Data= 0 0 3 4 }", {7, 1}, -5},
  };
  for (const Cas& c : cas) {
    auto m = modeleur(c.cles);
    EXPECT_NEAR(m->distance(c.point.data()), c.attendue, 1e-12) << c.cles << " at " << testing::PrintToString(c.point);
  }

  auto b = bloc(un);
  testing::internal::CaptureStdout();
  GeoModeleur lu(b.get());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " Lecture des Secteurs \n");
  EXPECT_EQ(lu.donneObjet(), 1);
  EXPECT_EQ(lu.donneNbSecteurs(), 1);

  // The presets: the segment from (0, 0.8) to (2, 0.8), kind 1; then two
  // sectors given by their coefficients.
  GeoModeleur defaut;
  EXPECT_EQ(defaut.donneObjet(), 1);
  const double p[2] = {1, 1.8}, q[2] = {3, 0.8}, o[2] = {0, 0};
  EXPECT_DOUBLE_EQ(defaut.distance(p), 1.0);
  EXPECT_DOUBLE_EQ(defaut.distance(q), -1.0);
  GeoModeleur deuxPreset = GeoModeleur::deuxSecteurs();
  EXPECT_EQ(deuxPreset.donneNbSecteurs(), 2);
  EXPECT_DOUBLE_EQ(deuxPreset.distance(o), 1.0);
}

TEST_F(FormesComposites, ModellerBlocksThatCannotBeBuiltStopTheRun)
{
  struct Cas {
    std::string cles, message;
  };
  const std::vector<Cas> cas = {
    {"{ Secteurs= 1 } { Data= 0 0 1 0 }", "^Erreur : GeoModeleur : cle \"dim\" absente"},
    {"{ dim= 3 } { Secteurs= 1 } { Data= 0 0 0 1 0 0 }", "^Erreur : GeoModeleur : \"dim\" vaut 3, seule la dimension 2"},
    // (A word that is no integer is refused by the data reader.)
    {"{ dim= deux } { Secteurs= 1 } { Data= 0 0 1 0 }",
     "^Erreur : la cle B.dim \\(.*, ligne 1\\) vaut 'deux' : un entier est attendu"},
    {"{ dim= 2 } { Data= 0 0 1 0 }", "^Erreur : GeoModeleur : cle \"Secteurs\" absente"},
    {"{ dim= 2 } { Secteurs= 0 } { Data= 0 0 1 0 }", "^Erreur : GeoModeleur : \"Secteurs\" vaut 0"},
    {"{ dim= 2 } { Secteurs= 2 } { Data= 0 0 1 0 1 }", "Erreur : GeoModeleur : \"Data\" attend 8 reels pour 2 secteurs"},
    {"{ dim= 2 } { Secteurs= 2000000000 } { Data= 0 0 1 0 }",
     "Erreur : GeoModeleur : \"Data\" attend 8000000000 reels pour 2000000000 secteurs"},
    {"{ dim= 2 } { Secteurs= 2 } { Data= 0 0 1 0 1 1 1 1 }", "Erreur : GeoModeleur : le secteur 2 est de longueur nulle"},
  };
  for (const Cas& c : cas) {
    auto b = bloc(c.cles);
    EXPECT_EXIT(
      {
        dup2(2, 1);
        GeoModeleur m(b.get());
      },
      testing::ExitedWithCode(1), c.message)
      << c.cles;
  }
  auto b = bloc("{ dim= 2 } { Secteurs= 1 }");
  testing::internal::CaptureStderr();
  EXPECT_ANY_THROW(GeoModeleur m(b.get()));
  testing::internal::GetCapturedStderr();
}
