// Analytic shapes in local coordinates: the factory by type word and
// dimension, the refusals of their blocks, each shape's distances, the exact
// distances checked against membership and the 1-Lipschitz bound at random
// points, the inside tests; local frames: construction from a block, the
// printed text, the transforms; the motion-solver base and its keys.
#include "commun/BlocsEssai.h"
#include "commun/EnregistrementEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/FormeNewDefaut.h"
#include "geometrie/formes/FormesCylindriques.h"
#include "geometrie/formes/FormesElementaires.h"
#include "geometrie/formes/FormesPlanes.h"
#include "geometrie/formes/FormesRevolution.h"
#include "geometrie/formes/Repere.h"
#include "geometrie/formes/SolveurMouvement.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each test writes its blocks `{ B= <texte> }` in a folder of its own.
class Formes : public testing::Test, protected BlocsEssai {
protected:
  // Both flags are globals shared by the whole program. They are cleared before each test because
  // several tests below capture standard output and compare it in full, where one extra trace line
  // would fail them.
  void SetUp() override
  {
    modeVerbeux = false;
    modeVerbeuxDonnees = 0;
  }
  // The shape of "Type" and "Dimension" with the keys of its "Data" block.
  std::unique_ptr<FormeNewDefaut> forme(const std::string& type, int d, const std::string& donnees = "")
  {
    // An empty donnees still yields a "Data" key, with nothing in it. The block b is destroyed
    // when this function returns, so the tests use the shape after its block has gone. The caller
    // owns the shape.
    auto b = bloc("{ Type= " + type + " } { Dimension= " + std::to_string(d) + " } { Data= " + donnees + " }");
    return std::unique_ptr<FormeNewDefaut>(FormeNewDefaut::creeForme(b.get()));
  }
  // Here texte is the whole content of the block, "Dimension" included. As with forme, the frame
  // outlives the block it was read from and belongs to the caller.
  std::unique_ptr<RepereDefaut> repere(const std::string& texte)
  {
    auto b = bloc(texte);
    return std::unique_ptr<RepereDefaut>(RepereDefaut::creeRepere(b.get()));
  }

};

std::vector<std::string> lignes(const std::string& texte)
{
  // std::getline treats the newline as a terminator, so a text ending in one gives no empty last
  // element, and an empty text gives an empty vector.
  std::vector<std::string> r;
  std::istringstream flux(texte);
  for (std::string l; std::getline(flux, l);) r.push_back(l);
  return r;
}

// The order matters: the listing test builds its expected lines by walking this vector and
// compares them with the order of registration, so a new type must be inserted where its
// prototypes register.
const std::vector<std::string> motsTypes = {"DemiPlan", "Boule",         "Ellipse",   "Brique", "Cylindre",
                                            "CylindreCreux", "Hyperplan", "Tore",   "Cone"};

// Keys that make a valid shape of every type and dimension.
std::string donneesValides(const std::string& type)
{
  // The same text serves dimensions 1 to 3, so lists such as the axes or the cone's normal carry
  // three values, and the lower dimensions must accept the surplus. Types that reach the final
  // return need no key.
  if (type == "Boule") return "{ Rayon= 1 }";
  if (type == "Ellipse") return "{ Axes= 2 1 1 }";
  if (type == "Brique") return "{ Dimension= 1 1 1 }";
  if (type == "Cylindre") return "{ Rayon= 1 } { Longueur= 2 }";
  if (type == "CylindreCreux") return "{ Rayon= 2 } { RayonInterieur= 1 } { Longueur= 2 }";
  if (type == "Tore") return "{ GrandRayon= 2 } { PetitRayon= 1 }";
  if (type == "Cone") return "{ RayonBase= 1 } { Hauteur= 2 } { Normale= 1 0 0 } { Sommet= 0 0 0 }";
  return "";
}

// ---------------------------------------------------------------------------
// Factory and registration

TEST_F(Formes, TypeAndDimensionGiveTheClassOfThatName)
{
  for (const std::string& type : motsTypes)
    for (int d = 1; d <= 3; ++d) {
      // The registered name is the type word followed by the dimension: "Boule" and 3 give
      // "Boule3". Nine words in three dimensions make 27 names to look up.
      const std::string nom = type + std::to_string(d);
      auto f = forme(type, d, donneesValides(type));
      ASSERT_NE(f, nullptr) << nom;
      EXPECT_STREQ(f->nomType(), nom.c_str());
      EXPECT_EQ(f->dimension(), d) << nom;
      // This asks the registry for the prototype itself, apart from the shape the factory made.
      // Comparing with a std::string compares the characters, not the addresses.
      EXPECT_EQ(registreFormes().trouve(nom)->nomType(), nom);
      // Every analytic shape answers these from the base.
      const double p[3] = {0.1, 0.2, 0.3};
      EXPECT_EQ(f->couleur(p), nullptr) << nom;
      EXPECT_EQ(f->DistanceE(p), nullptr) << nom;
      EXPECT_EQ(f->getPartitionnement(), nullptr) << nom;
      // Nothing is returned to check here; the call has to be accepted by a shape that has no
      // partition to build.
      f->construitLocalisation();
      // The default factory takes the dimension first and the type word second, and reads no
      // block. It has to arrive at the same class name as the block factory.
      std::unique_ptr<FormeNewDefaut> defaut(FormeNewDefaut::creeFormeParDefaut(d, type.c_str()));
      EXPECT_STREQ(defaut->nomType(), nom.c_str());
    }
  // The names above are only strings, so a few casts confirm the real class. The temporary
  // unique_ptr lives until the end of the full expression, which keeps the cast pointer valid
  // while it is compared.
  EXPECT_NE(dynamic_cast<FormeBoule<3>*>(forme("Boule", 3, "{ Rayon= 1 }").get()), nullptr);
  EXPECT_NE(dynamic_cast<FormeBoule<2>*>(forme("Boule", 2, "{ Rayon= 1 }").get()), nullptr);
  std::unique_ptr<FormeNewDefaut> cone(FormeNewDefaut::creeFormeParDefaut(1, "Cone"));
  EXPECT_NE(dynamic_cast<FormeCone<1>*>(cone.get()), nullptr);
}

TEST_F(Formes, EachPrototypeIsListedWithItsNameTwiceAndFramesByDimension)
{
  // listingEnregistrement is the text gathered while prototypes register. Calling rfind with
  // position 0 tests a prefix without scanning the rest of the line.
  std::vector<std::string> formes, reperes;
  for (const std::string& l : lignes(listingEnregistrement)) {
    if (l.rfind("FormeNewDefaut : ", 0) == 0) formes.push_back(l);
    if (l.rfind("RepereDefaut : ", 0) == 0) reperes.push_back(l);
  }
  // The frame lines are compared whole: one more, one fewer or another order fails. The shape
  // lines are filtered first, so shapes outside motsTypes may be listed as well.
  EXPECT_EQ(reperes, (std::vector<std::string>{"RepereDefaut : Repere 1", "RepereDefaut : Repere 2",
                                               "RepereDefaut : Repere 3"}));
  std::vector<std::string> attendues;
  for (const std::string& type : motsTypes)
    for (int d = 1; d <= 3; ++d) {
      const std::string nom = type + std::to_string(d);
      attendues.push_back("FormeNewDefaut : " + nom + " " + nom);
    }
  // In registration order, with "Cone" after the others.
  std::vector<std::string> listees;
  // Filtering keeps the order of the listing and keeps repeats, so a prototype listed twice makes
  // listees longer than attendues and fails the comparison.
  for (const std::string& l : formes)
    if (std::find(attendues.begin(), attendues.end(), l) != attendues.end()) listees.push_back(l);
  EXPECT_EQ(listees, attendues);
}

// Takes a name that already belongs to the three-dimensional ball. Both of its builders return
// null, so if it displaced the first prototype, later requests for "Boule3" would yield no shape.
class DoublonBoule : public FormeNewDefaut {
public:
  DoublonBoule() : FormeNewDefaut(exemplaire, "Boule3") {}
  const char* nomType() const override { return "Boule3"; }
  double distanceSignee(const double*) override { return 0.0; }
  FormeNewDefaut* nouveau(ManagerDeFichier*) override { return nullptr; }
  FormeNewDefaut* nouveauDefaut() override { return nullptr; }
};

TEST_F(Formes, ASecondPrototypeOfANameLeavesTheFirst)
{
  // The pointer is taken before the second registration, so the last line compares identity and
  // not merely the name, which both prototypes share.
  FormeNewDefaut* premier = registreFormes().trouve("Boule3");
  testing::internal::CaptureStdout();
  // The constructor runs when control reaches this line, which places its output inside the
  // capture; that text is discarded, not checked. Being static, the object keeps a valid address
  // until the program ends, whatever the registry retains of it.
  static DoublonBoule doublon;
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(registreFormes().trouve("Boule3"), premier);
}

TEST_F(Formes, BlocksTheFactoryOrAShapeRefusesStopTheRun)
{
  struct Cas {
    // The message is a regular expression searched in the output of the child process. A leading ^
    // requires the output to begin with it; without ^, other text may come first. The dots in
    // "Data.Rayon" match any character.
    std::string bloc, message;
  };
  // With the dimension missing or negative, the refused name is the bare word "Boule"; with 0 or 4
  // the digit is appended, giving "Boule0" or "Boule4". The later cases have a registered name and
  // are refused by the shape while it reads its own keys.
  const std::vector<Cas> cas = {
    {"{ Type= Boule } { Data= { Rayon= 1 } }",
     "Attention : Forme sans dimension declaree !\nErreur : Forme de type Boule n'est pas repertoriee"},
    {"{ Type= Boule } { Dimension= -1 } { Data= { Rayon= 1 } }", "^Erreur : Forme de type Boule n'est pas repertoriee"},
    {"{ Type= Boule } { Dimension= 4 } { Data= { Rayon= 1 } }", "Forme de type Boule4 n'est pas repertoriee"},
    {"{ Type= Boule } { Dimension= 0 } { Data= { Rayon= 1 } }", "Forme de type Boule0 n'est pas repertoriee"},
    {"{ Type= Sphere } { Dimension= 3 }", "Forme de type Sphere3 n'est pas repertoriee"},
    {"{ Dimension= 3 } { Data= { Rayon= 1 } }", "^Probleme : Forme sans type !"},
    {"{ Type= Boule } { Dimension= 3 }", "^Probleme : Forme boule sans rayon !"},
    {"{ Type= Boule } { Dimension= 3 } { Data= { Rayon= un } }",
     "^Erreur : Forme Boule3 : la cle \"Data.Rayon\" attend 1 reel"},
    {"{ Type= Brique } { Dimension= 2 }", "^Probleme : Forme brique sans cle \"Data.Dimension\" !"},
    {"{ Type= Brique } { Dimension= 3 } { Data= { Dimension= 1 2 } }",
     "Erreur : Forme Brique3 : la cle \"Data.Dimension\" attend 3 reels"},
    {"{ Type= Ellipse } { Dimension= 2 }", "Erreur : Forme Ellipse sans cle \"Data.Axes\" !"},
    {"{ Type= Cylindre } { Dimension= 3 } { Data= { Longueur= 1 } }",
     "^Probleme : Forme Cylindre sans cle \"Data.Rayon\" !"},
    {"{ Type= Cylindre } { Dimension= 3 } { Data= { Rayon= 1 } }",
     "^Probleme : Forme Cylindre sans cle \"Data.Longueur\" !"},
    {"{ Type= CylindreCreux } { Dimension= 3 } { Data= { Rayon= 2 } { Longueur= 1 } }",
     "^Probleme : Forme Cylindre sans cle \"Data.RayonInterieur\" !"},
    {"{ Type= Cylindre } { Dimension= 2 } { Data= { Rayon= 1 } { Longueur= 1 } { Axe= Z } }",
     "Erreur : Forme Cylindre2 : l'axe Z de \"Data.Axe\" n'existe pas en dimension 2"},
    {"{ Type= Tore } { Dimension= 1 } { Data= { GrandRayon= 2 } { PetitRayon= 1 } { Axe= 1 } }",
     "Erreur : Forme Tore1 : l'axe 1 de \"Data.Axe\" n'existe pas en dimension 1"},
    {"{ Type= Tore } { Dimension= 3 } { Data= { PetitRayon= 1 } }",
     "^Probleme : Forme Tore sans cle \"Data.GrandRayon\" !"},
    {"{ Type= Tore } { Dimension= 3 } { Data= { GrandRayon= 1 } }",
     "^Probleme : Forme Tore sans cle \"Data.PetitRayon\" !"},
    {"{ Type= Hyperplan } { Dimension= 2 } { Data= { NormaleSortante= 0 0 } }",
     "Erreur : Forme Hyperplan2 : \"Data.NormaleSortante\" est nulle"},
    {"{ Type= Hyperplan } { Dimension= 3 } { Data= { Centre= 1 2 } }",
     "Erreur : Forme Hyperplan3 : la cle \"Data.Centre\" attend 3 reels"},
    // The cone writes its missing keys on the error stream, first one only.
    {"{ Type= Cone } { Dimension= 3 } { Data= { Hauteur= 1 } }", "^La cle RayonBase n'existe pas !"},
    {"{ Type= Cone } { Dimension= 3 } { Data= { RayonBase= 1 } }", "^La cle Hauteur n'existe pas !"},
    {"{ Type= Cone } { Dimension= 3 } { Data= { RayonBase= 1 } { Hauteur= 1 } { Sommet= 0 0 0 } }",
     "^La cle Normale n'existe pas !"},
    {"{ Type= Cone } { Dimension= 2 } { Data= { RayonBase= 1 } { Hauteur= 1 } { Normale= 0 1 } }",
     "^La cle Sommet n'existe pas !"},
    {"{ Type= Cone } { Dimension= 3 } { Data= { RayonBase= 1 } { Hauteur= 1 } { Normale= 0 1 } { Sommet= 0 0 0 } }",
     "Erreur : Forme Cone3 : la cle \"Data.Normale\" attend 3 reels"},
  };
  for (const Cas& c : cas) {
    auto b = bloc(c.bloc);
    // The statement runs in a child process, so the exit does not end the test program. Only the
    // child's error stream is matched, hence the dup2 that sends standard output there too.
    // Returning normally, dying from a signal or exiting with another code all fail the case.
    EXPECT_EXIT(
      {
        dup2(2, 1);
        FormeNewDefaut::creeForme(b.get());
      },
      testing::ExitedWithCode(1), c.message)
      << c.bloc;
  }
  // The default factory refuses an unknown name in the same way, although there is no block to
  // read.
  EXPECT_EXIT(
    {
      dup2(2, 1);
      FormeNewDefaut::creeFormeParDefaut(4, "Boule");
    },
    testing::ExitedWithCode(1), "Forme de type Boule4 n'est pas repertoriee");
}

// ---------------------------------------------------------------------------
// Distances

TEST_F(Formes, EachShapeGivesTheDistancesOfItsDefinition)
{
  struct Cas {
    std::string type;
    int d;
    // "Dilatation" multiplies the lengths. The half-space with radius 2 and factor 0.5 acts as
    // radius 1: at (-5, 0, 0) the lateral margin 1 is less than the depth 5, so 1 is expected.
    // With factor 0 the expected 5 is plain -x0: the radius no longer limits anything.
    std::string donnees;
    // Holds as many coordinates as the dimension of the shape, since its data goes straight to
    // distanceSignee.
    std::vector<double> point;
    // Positive inside, zero on the boundary, negative outside. The ball of radius 2 with factor
    // 1.5 has radius 3: its centre gives 3, and (3, 4, 0), at 5 from the centre, gives 3 - 5 = -2.
    // The cone is different: it answers 1 inside and 0 elsewhere. At height 1 of 2 its radius is
    // 0.5, so 0.4 from the axis gives 1 and 0.6 gives 0.
    double distance;
  };
  // Serves the brick's corner, where (3, 5) exceeds the sides 2 and 4 by 1 each, and a point on
  // the ellipse, where 2/4 + 0.5/1 = 1.
  const double r2 = std::sqrt(2.0);
  // The ellipse at (1, 0) with half-axes 2 and 1 is the subtle case: the nearest boundary point
  // has x = 4 * 1 / (4 - 1) = 4/3 and y² = 5/9, so the squared distance is 1/9 + 5/9 = 2/3, less
  // than the 1 to the tip. At (1.9, 0) the same formula gives x above 2, so the tip is nearest and
  // 0.1 is expected. The "1 2" rows swap the roles of the axes.
  const std::vector<Cas> cas = {
    {"DemiPlan", 2, "", {-2, 5}, 2},
    {"DemiPlan", 2, "", {3, 0}, -3},
    {"DemiPlan", 2, "", {0, 7}, 0},
    {"DemiPlan", 3, "{ Rayon= 1 }", {-5, 0, 0}, 1},
    {"DemiPlan", 3, "{ Rayon= 1 }", {-0.5, 0, 0}, 0.5},
    {"DemiPlan", 3, "{ Rayon= 1 }", {-5, 3, 0}, -2},
    {"DemiPlan", 3, "{ Rayon= 1 }", {2, 0.5, 0}, -2},
    {"DemiPlan", 3, "{ Rayon= 1 }", {3, 0, 5}, -5},
    {"DemiPlan", 3, "{ Rayon= 2 } { Dilatation= 0.5 }", {-5, 0, 0}, 1},
    {"DemiPlan", 3, "{ Rayon= 2 } { Dilatation= 0 }", {-5, 0, 0}, 5},
    {"DemiPlan", 1, "{ Rayon= 1 }", {-3}, 1},
    {"DemiPlan", 1, "{ Rayon= 1 }", {-0.25}, 0.25},
    {"DemiPlan", 1, "{ Rayon= 1 }", {2}, -2},
    {"Hyperplan", 2, "", {3, 9}, -3},
    {"Hyperplan", 2, "{ NormaleSortante= 0 2 } { Centre= 0 1 }", {5, 4}, -3},
    {"Hyperplan", 2, "{ Centre= 1 0 } { Dilatation= 2 }", {3, 0}, -1},
    {"Boule", 3, "{ Rayon= 2 } { Dilatation= 1.5 }", {3, 4, 0}, -2},
    {"Boule", 3, "{ Rayon= 2 } { Dilatation= 1.5 }", {0, 0, 0}, 3},
    {"Brique", 2, "{ Dimension= 2 4 }", {1, 1}, 1},
    {"Brique", 2, "{ Dimension= 2 4 }", {1, 3.5}, 0.5},
    {"Brique", 2, "{ Dimension= 2 4 }", {2, 4}, 0},
    {"Brique", 2, "{ Dimension= 2 4 }", {3, 5}, -r2},
    {"Brique", 2, "{ Dimension= 2 4 }", {-1, 2}, -1},
    {"Brique", 2, "{ Dimension= 2 4 }", {1, 5}, -1},
    {"Brique", 2, "{ Dimension= 1 2 } { Dilatation= 2 }", {1, 3.5}, 0.5},
    {"Brique", 1, "{ Dimension= 2 }", {0.5}, 0.5},
    {"Brique", 1, "{ Dimension= 2 }", {1.5}, 0.5},
    {"Brique", 1, "{ Dimension= 2 }", {3}, -1},
    {"Brique", 1, "{ Dimension= 2 }", {-0.5}, -0.5},
    {"Ellipse", 2, "{ Axes= 2 1 }", {0, 0}, 1},
    {"Ellipse", 2, "{ Axes= 2 1 }", {1.9, 0}, 0.1},
    {"Ellipse", 2, "{ Axes= 2 1 }", {1, 0}, std::sqrt(2.0 / 3.0)},
    {"Ellipse", 2, "{ Axes= 2 1 }", {0, 0.5}, 0.5},
    {"Ellipse", 2, "{ Axes= 2 1 }", {3, 0}, -1},
    {"Ellipse", 2, "{ Axes= 2 1 }", {0, 2}, -1},
    {"Ellipse", 2, "{ Axes= 2 1 }", {r2, r2 / 2}, 0},
    {"Ellipse", 2, "{ Axes= 1 2 }", {0, 1.9}, 0.1},
    {"Ellipse", 2, "{ Axes= 1 2 }", {0, 1}, std::sqrt(2.0 / 3.0)},
    {"Ellipse", 2, "{ Axes= 1 2 }", {0.5, 0}, 0.5},
    {"Ellipse", 2, "{ Axes= 1 2 }", {-2, 0}, -1},
    {"Ellipse", 2, "{ Axes= 1 1 }", {0.5, 0}, 0.5},
    {"Ellipse", 2, "{ Axes= 1 1 }", {0.6, 0.8}, 0},
    {"Cylindre", 3, "{ Rayon= 1 } { Longueur= 4 }", {2, 0, 0}, 1},
    {"Cylindre", 3, "{ Rayon= 1 } { Longueur= 4 }", {0.5, 0, 0}, 0.5},
    {"Cylindre", 3, "{ Rayon= 1 } { Longueur= 4 }", {3.8, 0.5, 0}, 0.2},
    {"Cylindre", 3, "{ Rayon= 1 } { Longueur= 4 }", {-1, 0, 0}, -1},
    {"Cylindre", 3, "{ Rayon= 1 } { Longueur= 4 }", {5, 0, 0}, -1},
    {"Cylindre", 3, "{ Rayon= 1 } { Longueur= 4 }", {2, 3, 0}, -2},
    {"Cylindre", 3, "{ Rayon= 1 } { Longueur= 4 }", {-3, 0, 5}, -5},
    {"Cylindre", 3, "{ Rayon= 1 } { Longueur= 4 }", {0, 0, 0}, 0},
    {"Cylindre", 3, "{ Rayon= 1 } { Longueur= 4 } { Axe= Y }", {2, 0, 0}, -1},
    {"Cylindre", 3, "{ Rayon= 1 } { Longueur= 4 } { Axe= 1 }", {2, 0, 0}, -1},
    {"Cylindre", 3, "{ Rayon= 1 } { Longueur= 4 } { Axe= x }", {2, 0, 0}, 1},
    {"Cylindre", 3, "{ Rayon= 1 } { Longueur= 4 } { Axe= W }", {2, 0, 0}, 1},
    {"Cylindre", 3, "{ Rayon= 1 } { Longueur= 4 } { Dilatation= 2 }", {7, 0, 0}, 1},
    {"Cylindre", 2, "{ Rayon= 1 } { Longueur= 2 }", {1, 0.5}, 0.5},
    {"Cylindre", 2, "{ Rayon= 1 } { Longueur= 2 }", {1, -2}, -1},
    {"CylindreCreux", 3, "{ Rayon= 2 } { RayonInterieur= 1 } { Longueur= 4 }", {2, 1.5, 0}, 0.5},
    {"CylindreCreux", 3, "{ Rayon= 2 } { RayonInterieur= 1 } { Longueur= 4 }", {0.2, 1.5, 0}, 0.2},
    {"CylindreCreux", 3, "{ Rayon= 2 } { RayonInterieur= 1 } { Longueur= 4 }", {2, 0.5, 0}, -0.5},
    {"CylindreCreux", 3, "{ Rayon= 2 } { RayonInterieur= 1 } { Longueur= 4 }", {2, 0, 0}, -1},
    {"CylindreCreux", 3, "{ Rayon= 2 } { RayonInterieur= 1 } { Longueur= 4 }", {-3, 0.5, 0}, -std::sqrt(9.25)},
    {"CylindreCreux", 3, "{ Rayon= 2 } { RayonInterieur= 1 } { Longueur= 4 }", {2, 3, 0}, -1},
    {"CylindreCreux", 3, "{ Rayon= 2 } { RayonInterieur= 1 } { Longueur= 4 }", {-1, 1.5, 0}, -1},
    {"Tore", 3, "{ GrandRayon= 2 } { PetitRayon= 0.5 } { Axe= Z }", {2, 0, 0}, 0.5},
    {"Tore", 3, "{ GrandRayon= 2 } { PetitRayon= 0.5 } { Axe= Z }", {2.5, 0, 0}, 0},
    {"Tore", 3, "{ GrandRayon= 2 } { PetitRayon= 0.5 } { Axe= Z }", {0, 2, 0.3}, 0.2},
    {"Tore", 3, "{ GrandRayon= 2 } { PetitRayon= 0.5 } { Axe= Z }", {0, 0, 0}, -1.5},
    {"Tore", 3, "{ GrandRayon= 2 } { PetitRayon= 0.5 }", {0, 2, 0}, 0.5},
    {"Tore", 3, "{ GrandRayon= 2 } { PetitRayon= 0.5 }", {2, 0, 0}, 0.5 - std::sqrt(8.0)},
    {"Tore", 3, "{ GrandRayon= 2 } { PetitRayon= 0.5 } { Axe= Z } { Dilatation= 2 }", {4, 0, 0}, 1},
    {"Cone", 3, "{ RayonBase= 1 } { Hauteur= 2 } { Normale= 0 0 1 } { Sommet= 0 0 0 }", {0, 0, 1}, 1},
    {"Cone", 3, "{ RayonBase= 1 } { Hauteur= 2 } { Normale= 0 0 1 } { Sommet= 0 0 0 }", {0.4, 0, 1}, 1},
    {"Cone", 3, "{ RayonBase= 1 } { Hauteur= 2 } { Normale= 0 0 1 } { Sommet= 0 0 0 }", {0.6, 0, 1}, 0},
    {"Cone", 3, "{ RayonBase= 1 } { Hauteur= 2 } { Normale= 0 0 1 } { Sommet= 0 0 0 }", {0, 0, -1}, 0},
    {"Cone", 3, "{ RayonBase= 1 } { Hauteur= 2 } { Normale= 0 0 1 } { Sommet= 0 0 0 }", {0, 0, 0}, 1},
    {"Cone", 3, "{ RayonBase= 1 } { Hauteur= 2 } { Normale= 0 0 1 } { Sommet= 0 0 0 }", {0, 0, 2}, 1},
    {"Cone", 3, "{ RayonBase= 1 } { Hauteur= 2 } { Normale= 0 0 1 } { Sommet= 0 0 0 }", {0, 0, 2.05}, 0},
  };
  // Outside a cylinder the axial and radial gaps combine: length 4 and radius 1 at (-3, 0, 5) give
  // gaps 3 and 4, so -5. The axis is x by default and the body runs from 0 to its length; "Axe= 1"
  // means y, and the unknown letter W falls back to x.
  for (const Cas& c : cas) {
    auto f = forme(c.type, c.d, c.donnees);
    // The tolerance is absolute and covers rounding in values such as 2 - 1.9. The printed type,
    // keys and point identify the row that failed, as the loop carries on after a failure.
    EXPECT_NEAR(f->distanceSignee(c.point.data()), c.distance, 1e-12)
      << c.type << c.d << " " << c.donnees << " at (" << testing::PrintToString(c.point) << ")";
  }
}

// The exact distances against a membership written apart, and the
// 1-Lipschitz bound, at random points of [-4, 4]^d.
TEST_F(Formes, ExactDistancesAreOneLipschitzAndPositiveExactlyInside)
{
  using Dedans = std::function<bool(const double*)>;
  // The cone is absent from this table because its answer jumps from 1 to 0 across the boundary,
  // which no 1-Lipschitz function does: the points at 0.4 and 0.6 from the axis are 0.2 apart but
  // differ by 1.
  struct Cas {
    std::string type;
    int d;
    std::string donnees;
    Dedans dedans;
  };
  // Distance from x to the coordinate axis k, found by leaving that coordinate out: in dimension 3
  // with k = 2, (3, 4, 9) gives 5. In dimension 2 it reduces to the absolute value of the other
  // coordinate.
  const auto rayonAxe = [](const double* x, int d, int k) {
    double s = 0;
    for (int i = 0; i < d; ++i)
      if (i != k) s += x[i] * x[i];
    return std::sqrt(s);
  };
  // Lambdas with [&] refer to rayonAxe, a local of this test, so they must not outlive its body.
  // Each membership is written from the geometry alone and must repeat the sizes given in the keys
  // beside it.
  const std::vector<Cas> cas = {
    {"Boule", 3, "{ Rayon= 2 }", [](const double* x) { return x[0] * x[0] + x[1] * x[1] + x[2] * x[2] <= 4; }},
    {"Boule", 2, "{ Rayon= 1.5 }", [](const double* x) { return x[0] * x[0] + x[1] * x[1] <= 2.25; }},
    {"Brique", 3, "{ Dimension= 1 2 3 }",
     [](const double* x) { return x[0] >= 0 && x[0] <= 1 && x[1] >= 0 && x[1] <= 2 && x[2] >= 0 && x[2] <= 3; }},
    {"Brique", 2, "{ Dimension= 3 1 }",
     [](const double* x) { return x[0] >= 0 && x[0] <= 3 && x[1] >= 0 && x[1] <= 1; }},
    {"Cylindre", 3, "{ Rayon= 1.5 } { Longueur= 3 } { Axe= Z }",
     [&](const double* x) { return x[2] >= 0 && x[2] <= 3 && rayonAxe(x, 3, 2) <= 1.5; }},
    {"Cylindre", 2, "{ Rayon= 1 } { Longueur= 2 } { Axe= Y }",
     [&](const double* x) { return x[1] >= 0 && x[1] <= 2 && std::fabs(x[0]) <= 1; }},
    {"CylindreCreux", 3, "{ Rayon= 3 } { RayonInterieur= 1 } { Longueur= 2 } { Axe= Y }",
     [&](const double* x) {
       const double r = rayonAxe(x, 3, 1);
       return x[1] >= 0 && x[1] <= 2 && r >= 1 && r <= 3;
     }},
    {"Tore", 3, "{ GrandRayon= 2 } { PetitRayon= 0.7 } { Axe= Z }",
     [&](const double* x) {
       // e is the gap between the circle of radius 2 and the point's distance from the axis; with
       // the height x[2] it gives the squared distance to that circle, compared with 0.7² = 0.49.
       const double e = 2 - rayonAxe(x, 3, 2);
       return e * e + x[2] * x[2] <= 0.49;
     }},
    {"DemiPlan", 3, "{ Rayon= 1.2 }", [&](const double* x) { return x[0] <= 0 && rayonAxe(x, 3, 0) <= 1.2; }},
    {"DemiPlan", 2, "", [](const double* x) { return x[0] <= 0; }},
    {"Ellipse", 2, "{ Axes= 3 1 }", [](const double* x) { return x[0] * x[0] / 9 + x[1] * x[1] <= 1; }},
    {"Ellipse", 2, "{ Axes= 0.5 2 }", [](const double* x) { return x[0] * x[0] * 4 + x[1] * x[1] / 4 <= 1; }},
  };
  // The seed is fixed so that a failure comes back on the next run with the same library.
  std::mt19937 aleatoire(110);
  std::uniform_real_distribution<double> u(-4.0, 4.0);
  for (const Cas& c : cas) {
    auto f = forme(c.type, c.d, c.donnees);
    // Faults are counted instead of asserted at each point, so a broken shape gives one message
    // with a count and not up to 2000 of them.
    int fautesSigne = 0, fautesLipschitz = 0;
    for (int k = 0; k < 2000; ++k) {
      // Coordinates beyond the dimension of the shape stay at zero; the inner loop fills the first
      // d.
      double p[3] = {0, 0, 0}, q[3] = {0, 0, 0};
      for (int i = 0; i < c.d; ++i) {
        p[i] = u(aleatoire);
        // Half of the pairs close together, where the bound bites.
        q[i] = k % 2 ? u(aleatoire) : p[i] + 0.01 * u(aleatoire);
      }
      const double fp = f->distanceSignee(p), fq = f->distanceSignee(q);
      // Points within rounding of the boundary may go either way.
      if (std::fabs(fp) > 1e-9 && (fp > 0) != c.dedans(p)) ++fautesSigne;
      double e = 0;
      for (int i = 0; i < c.d; ++i) e += (p[i] - q[i]) * (p[i] - q[i]);
      // Moving by some length may not change the distance by more than that length: values 0.03
      // apart for points 0.02 apart count as a fault. The relative margin absorbs rounding on
      // distant pairs, the absolute one on pairs that almost coincide.
      if (std::fabs(fp - fq) > std::sqrt(e) * (1 + 1e-9) + 1e-12) ++fautesLipschitz;
    }
    EXPECT_EQ(fautesSigne, 0) << c.type << c.d << " " << c.donnees;
    EXPECT_EQ(fautesLipschitz, 0) << c.type << c.d << " " << c.donnees;
  }
}

TEST_F(Formes, TheEllipseOutsideTwoDimensionsSaysItAndHoldsEveryPoint)
{
  // The ellipse's distance is worked out in dimension 2. In the other two it prints a line and
  // returns 0, which passes the inside test with tolerance 0, even at (5, 5, 5).
  for (int d : {1, 3}) {
    auto f = forme("Ellipse", d, "{ Axes= 1 1 1 }");
    const double p[3] = {5, 5, 5};
    // The capture spans both calls, because estDedans asks for the distance again and prints the
    // line a second time; hence ligne + ligne below.
    testing::internal::CaptureStdout();
    const double distance = f->distanceSignee(p);
    const bool dedans = f->estDedans(p, 0.0);
    const std::string texte = testing::internal::GetCapturedStdout();
    EXPECT_EQ(distance, 0.0);
    EXPECT_TRUE(dedans);
    // The escaped bytes are compared exactly with what the shape prints, so this literal and that
    // message have to change together.
    const std::string ligne = "Non impl\xEF\xBF\xBDment\xEF\xBF\xBD en dimension " + std::to_string(d) + "\n";
    EXPECT_EQ(texte, ligne + ligne) << d;
  }
}

// ---------------------------------------------------------------------------
// Inside tests

TEST_F(Formes, InsideTestsFollowTheDistanceAndTheTolerance)
{
  // The common test on the half-space, whose distance is -x0.
  auto demi = forme("DemiPlan", 1);
  // The common test accepts a distance of at least minus the tolerance. The point dehors has
  // distance -1e-9, accepted with 1e-8 and refused with 0; dedans has 1e-9, refused once the
  // tolerance is -1e-8.
  const double bord[1] = {0.0}, dehors[1] = {1e-9}, dedans[1] = {-1e-9};
  EXPECT_TRUE(demi->estDedans(bord, 0.0));
  EXPECT_TRUE(demi->estDedans(dehors, 1e-8));
  EXPECT_FALSE(demi->estDedans(dehors, 0.0));
  EXPECT_TRUE(demi->estDedans(dedans, 0.0));
  EXPECT_FALSE(demi->estDedans(dedans, -1e-8));
  // A comparison with NaN is false, so the point is refused as long as the test asks whether the
  // distance is large enough. Rewriting it as the negation of "too small" would let NaN in.
  const double nan[1] = {std::nan("")};
  EXPECT_FALSE(demi->estDedans(nan, 1.0));

  // The hyperplan's own test: |s| within the tolerance and within the radius.
  auto plan = forme("Hyperplan", 2);
  // a lies 1e-9 off the plane and b exactly on it, a million away from the centre: without a
  // "Rayon" the plane has no edge. With a negative tolerance even |s| = 0 is too large, so b is
  // refused.
  const double a[2] = {1e-9, 9}, b[2] = {0, 1e6};
  EXPECT_TRUE(plan->estDedans(a, 1e-8));
  EXPECT_FALSE(plan->estDedans(a, 0.0));
  EXPECT_TRUE(plan->estDedans(b, 0.0));
  EXPECT_FALSE(plan->estDedans(b, -1e-8));
  auto incline = forme("Hyperplan", 2, "{ NormaleSortante= 0 2 } { Centre= 0 1 }");
  const double c[2] = {5, 1.01};
  // |s| = 0.02 with a normal of length 2: the test does not divide by it.
  EXPECT_FALSE(incline->estDedans(c, 0.015));
  EXPECT_TRUE(incline->estDedans(c, 0.025));
  // The sign of the radius has no effect: 1 and -1 both describe a disc that includes its rim,
  // where surBord lies, and excludes a point 1.1 from the centre.
  for (const std::string rayon : {"1", "-1"}) {
    auto disque = forme("Hyperplan", 3, "{ Rayon= " + rayon + " }");
    const double surBord[3] = {0, 1, 0}, loin[3] = {0, 0, 1.1};
    EXPECT_TRUE(disque->estDedans(surBord, 0.0)) << rayon;
    EXPECT_FALSE(disque->estDedans(loin, 0.0)) << rayon;
  }

  // The cone keeps the tolerance of its last inside test.
  const std::string cone = "{ RayonBase= 1 } { Hauteur= 2 } { Normale= 0 0 1 } { Sommet= 0 0 0 }";
  // Both points are on the axis of a cone of height 2: audela is 0.05 beyond the base, juste 0.05
  // short of it.
  const double audela[3] = {0, 0, 2.05}, juste[3] = {0, 0, 1.95};
  auto neuf = forme("Cone", 3, cone);
  // The order of these calls is the point of the check. A new cone starts with tolerance 0, so
  // audela gives 0; the inside test with 0.1 then extends the height to 2.1 for the following
  // distance too, and the test with 0.0 takes that back.
  EXPECT_EQ(neuf->distanceSignee(audela), 0.0);
  EXPECT_TRUE(neuf->estDedans(audela, 0.1));
  EXPECT_EQ(neuf->distanceSignee(audela), 1.0);
  EXPECT_FALSE(neuf->estDedans(audela, 0.0));
  EXPECT_EQ(neuf->distanceSignee(audela), 0.0);
  // A negative tolerance shortens the cone.
  EXPECT_TRUE(neuf->estDedans(juste, 0.0));
  // The height becomes 2 - 0.1 = 1.9, below 1.95. The distance on the next line still uses that
  // shortened cone.
  EXPECT_FALSE(neuf->estDedans(juste, -0.1));
  EXPECT_EQ(neuf->distanceSignee(juste), 0.0);
  // The scratch vector holds x - S after an evaluation.
  auto place = forme("Cone", 2, "{ RayonBase= 1 } { Hauteur= 2 } { Normale= 0 1 } { Sommet= 1 1 }");
  // From the apex (1, 1) this point is 0.2 sideways and 1 along the normal. The cone's radius
  // there is 0.5, so the point is inside and the answer is 1.
  const double p[2] = {1.2, 2};
  EXPECT_EQ(place->distanceSignee(p), 1.0);
  // The cast is unchecked and relies on the type and dimension requested above. ecart is read
  // after distanceSignee because that call fills it.
  const auto& c2 = static_cast<FormeCone<2>&>(*place);
  // 1.2 - 1 is not exactly the double nearest to 0.2, so this component needs a margin, whereas 2
  // - 1 is exact.
  EXPECT_NEAR(c2.ecart[0], 0.2, 1e-15);
  EXPECT_EQ(c2.ecart[1], 1.0);
}

// ---------------------------------------------------------------------------
// Frames

TEST_F(Formes, FramesAreReadFromTheirBlock)
{
  {
    auto r = repere("{ Dimension= 3 } { Nom= r } { Origine= 0 0 0 } { Normale= 0 0 2 }");
    // The axes are stored one after the other, axis i starting at index i * d. The first is the
    // normal brought to length 1; in dimension 3 two more complete a right-handed set, here (-1,
    // 0, 0) and (0, -1, 0).
    const double* a = r->donneAxes();
    EXPECT_EQ(std::vector<double>(a, a + 9), (std::vector<double>{0, 0, 1, -1, 0, 0, 0, -1, 0}));
    EXPECT_EQ(r->donneNom(), "r");
    EXPECT_EQ(r->donneDimension(), 3);
  }
  {
    // The normal has length 5, giving (0.6, 0.8); the second axis is the first turned by a quarter
    // turn, (-0.8, 0.6).
    auto r = repere("{ Dimension= 2 } { Origine= 0 0 } { Normale= 3 4 }");
    const double* a = r->donneAxes();
    EXPECT_EQ(std::vector<double>(a, a + 4), (std::vector<double>{0.6, 0.8, -0.8, 0.6}));
    // Without "Nom": the block's own key.
    EXPECT_EQ(r->donneNom(), "B");
  }
  {
    // In dimension 1 the normal keeps its length: the axis is 2, so x = 5 about the origin 1 gives
    // (5 - 1) / 2 = 2. A normalised axis would have given 4.
    auto r = repere("{ Dimension= 1 } { Origine= 1 } { Normale= 2 }");
    const double x[1] = {5};
    double y[1];
    r->versLocal(x, y);
    EXPECT_EQ(y[0], 2.0);
  }
  {
    // "Axes" wins over "Normale"; the dilatation scales the origin only.
    auto r = repere("{ Dimension= 3 } { Nom= d } { Origine= 1 1 0 } { Axes= 2 0 0 0 1 0 0 0 1 } { Normale= 0 1 0 } "
                    "{ Dilatation= 2 }");
    const double* o = r->donneOrigine();
    EXPECT_EQ(std::vector<double>(o, o + 3), (std::vector<double>{2, 2, 0}));
    EXPECT_EQ(r->donneAxes()[0], 2.0);
    EXPECT_EQ(r->donneNom(), "d");
    // A dilatation of 0 leaves the origin as written instead of collapsing it to zero.
    auto sans = repere("{ Dimension= 3 } { Origine= 1 1 0 } { Axes= 1 0 0 0 1 0 0 0 1 } { Dilatation= 0 }");
    EXPECT_EQ(sans->donneOrigine()[0], 1.0);
  }
  {
    testing::internal::CaptureStdout();
    // With neither "Axes" nor "Normale" the frame takes the canonical axes and says so on standard
    // output, then carries on.
    auto r = repere("{ Dimension= 2 } { Origine= 1 2 }");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Attention : repère canonique par défaut !\n");
    const double* a = r->donneAxes();
    EXPECT_EQ(std::vector<double>(a, a + 4), (std::vector<double>{1, 0, 0, 1}));
  }
}

TEST_F(Formes, FramesPrintTheirBlock)
{
  // The text lists "Axes" and not the "Normale" that was read. It also shows the "-0" produced
  // while building the second axis: a numeric comparison would take it for 0, but the printed text
  // does not.
  auto r3 = repere("{ Dimension= 3 } { Nom= bord } { Origine= 1 0 0.5 } { Normale= -1 0 0 }");
  std::ostringstream s3;
  r3->imprimer(s3);
  EXPECT_EQ(s3.str(), "{ Repere= \n\t{ Dimension= 3 } \n\t{ Nom= bord } \n\t{ Origine= 1 0 0.5  } \n\t{ Axes= -1 0 0 "
                      "-0 -1 0 0 0 1  } \n }\n");
  auto r1 = repere("{ Dimension= 1 } { Nom= l } { Origine= 2.5 } { Axes= 3 }");
  std::ostringstream s1;
  r1->imprimer(s1);
  EXPECT_EQ(s1.str(), "{ Repere= \n\t{ Dimension= 1 } \n\t{ Nom= l } \n\t{ Origine= 2.5  } \n\t{ Axes= 3  } \n }\n");
}

TEST_F(Formes, LocalThenGlobalIsTheIdentityOnRandomAxes)
{
  std::mt19937 aleatoire(29101);
  std::uniform_real_distribution<double> u(-2.0, 2.0);
  for (int d = 1; d <= 3; ++d)
    for (int k = 0; k < 50; ++k) {
      double o[3], a[9], x[3];
      for (double& v : o) v = u(aleatoire);
      for (double& v : a) v = u(aleatoire);
      // In dimension 1 the axis is 3 plus a value in [-2, 2), hence at least 1, so its inverse
      // exists. The three arrays are filled whole in any dimension; the unused tail is ignored.
      for (int i = 0; i < d; ++i) a[i * d + i] += d == 1 ? 3.0 : 4.0; // well away from singular
      for (double& v : x) v = 3 * u(aleatoire);
      std::unique_ptr<RepereDefaut> r(RepereDefaut::creeRepereOrigineAxes(d, o, a));
      // Given a null destination, versLocal allocates the array and hands it to the caller, hence
      // the unique_ptr to an array. Given a buffer, versGlobal writes into it and returns that
      // same pointer.
      std::unique_ptr<double[]> y(r->versLocal(x, nullptr));
      double retour[3];
      EXPECT_EQ(r->versGlobal(y.get(), retour), retour);
      // x - o = sum of y_i axis i.
      for (int j = 0; j < d; ++j) {
        double s = o[j];
        // Rebuilds x by hand from the rows of a, without versGlobal. Two transforms that were
        // wrong in opposite ways would cancel in the round trip but fail here.
        for (int i = 0; i < d; ++i) s += y[i] * a[i * d + j];
        EXPECT_NEAR(s, x[j], 1e-10) << "d " << d;
        EXPECT_NEAR(retour[j], x[j], 1e-10) << "d " << d;
      }
      // About its own origin, without adding it back, the centred transform
      // is versLocal.
      std::unique_ptr<double[]> z(r->versLocalCentre(x, o, 0));
      std::unique_ptr<double[]> zPlus(r->versLocalCentre(x, o, 1));
      for (int i = 0; i < d; ++i) {
        EXPECT_EQ(z[i], y[i]);
        EXPECT_EQ(zPlus[i], y[i] + o[i]);
      }
    }
}

TEST_F(Formes, FramesFollowTheirOriginAndAxesWhenSet)
{
  auto r = repere("{ Dimension= 2 } { Origine= 0 0 } { Axes= 1 0 0 1 }");
  const double x[2] = {3, 1};
  double y[2];
  // A translation of the origin alone needs no rebuild.
  r->donneOrigine()[0] += 1.0;
  r->versLocal(x, y);
  EXPECT_EQ(y[0], 2.0);
  const double normale[2] = {0, 5};
  // Changing the axes goes through a setter because the inverse must follow them. With x - o = (2,
  // 1), projecting on (0, 1) gives 1 and on (-1, 0) gives -2.
  r->setNormale(normale);
  r->versLocal(x, y);
  // Axes (0, 1) and (-1, 0) about the origin (1, 0).
  EXPECT_NEAR(y[0], 1.0, 1e-15);
  EXPECT_NEAR(y[1], -2.0, 1e-15);
  const double axes[4] = {2, 0, 0, 4};
  // After both setters x - o is (2, 0) and the axes have lengths 2 and 4, so y is (2 / 2, 0 / 4) =
  // (1, 0).
  r->setAxes(axes);
  const double o[2] = {1, 1};
  r->setOrigine(o);
  r->versLocal(x, y);
  EXPECT_EQ(y[0], 1.0);
  EXPECT_EQ(y[1], 0.0);
  // In dimension 2 a frame takes six numbers: two for the origin, then four for the axes. The
  // first stream has them and puts the frame back at (0, 0) with unit axes, so y[0] is 3. The
  // second has four and is refused, with the result still 3.
  std::istringstream texte("0 0  1 0 0 1"), court("0 0 1 0");
  EXPECT_TRUE(r->lisOrigineAxes(texte));
  r->versLocal(x, y);
  EXPECT_EQ(y[0], 3.0);
  EXPECT_FALSE(r->lisOrigineAxes(court));
  r->versLocal(x, y);
  EXPECT_EQ(y[0], 3.0);
  std::unique_ptr<RepereDefaut> defaut(RepereDefaut::creeRepereParDefaut(3));
  EXPECT_EQ(defaut->donneDimension(), 3);
  EXPECT_EQ(defaut->donneNom(), "");
}

TEST_F(Formes, ASingularFrameIsReportedAndGoesOn)
{
  testing::internal::CaptureStdout();
  // The second axis is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0. The message goes
  // to standard output and the frame is still returned.
  auto r = repere("{ Dimension= 2 } { Origine= 0 0 } { Axes= 1 2 2 4 }");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "PROBLEME dans MatriceInverse : le determinant est nul \n");
  // The inverse stays equal to the axes.
  const double x[2] = {1, 0};
  double y[2];
  // With the axes standing in for the inverse, (1, 0) picks out 1 and 2. Being symmetric, this
  // matrix gives the same result whether it is read by rows or by columns.
  r->versLocal(x, y);
  EXPECT_EQ(y[0], 1.0);
  EXPECT_EQ(y[1], 2.0);
}

TEST_F(Formes, FrameBlocksThatCannotBeReadStopTheRun)
{
  struct Cas {
    std::string bloc, message;
  };
  // The rows go through the refusals key by key: the dimension, absent or outside 1 to 3, then the
  // origin, the axes, the normal's count and a normal of length zero. The frame's name from "Nom"
  // appears in the messages that follow its reading.
  const std::vector<Cas> cas = {
    {"{ Origine= 0 0 0 }", "^Probleme : repère sans dimension !"},
    {"{ Dimension= 0 } { Origine= 0 }", "^Erreur : repère de dimension 0 : seules les dimensions 1, 2 et 3 existent"},
    {"{ Dimension= 4 } { Origine= 0 0 0 0 }", "^Erreur : repère de dimension 4"},
    {"{ Dimension= 3 } { Axes= 1 0 0 0 1 0 0 0 1 }", "^Probleme : Repere sans origine !"},
    {"{ Dimension= 3 } { Nom= r } { Origine= 0 0 }", "^Erreur : repère r : la cle \"Origine\" attend 3 reels"},
    {"{ Dimension= 2 } { Nom= r } { Origine= 0 0 } { Axes= 1 0 0 }",
     "^Erreur : repère r : la cle \"Axes\" attend 4 reels"},
    {"{ Dimension= 3 } { Nom= r } { Origine= 0 0 0 } { Normale= 1 0 }",
     "^Erreur : repère r : la cle \"Normale\" attend 3 reels"},
    {"{ Dimension= 3 } { Nom= r } { Origine= 0 0 0 } { Normale= 0 0 0 }",
     "^Problème : normale nulle dans le repère r"},
    {"{ Dimension= 2 } { Nom= r } { Origine= 0 0 } { Normale= 0 0 }", "^Problème : normale nulle dans le repère r"},
  };
  for (const Cas& c : cas) {
    auto b = bloc(c.bloc);
    EXPECT_EXIT(
      {
        dup2(2, 1);
        RepereDefaut::creeRepere(b.get());
      },
      testing::ExitedWithCode(1), c.message)
      << c.bloc;
  }
  // The zero normal is refused by the setter too, on a frame that already exists, with the same
  // message and exit code as during construction.
  auto r = repere("{ Dimension= 3 } { Nom= m } { Origine= 0 0 0 }");
  const double nulle[3] = {0, 0, 0};
  EXPECT_EXIT(
    {
      dup2(2, 1);
      r->setNormale(nulle);
    },
    testing::ExitedWithCode(1), "^Problème : normale nulle dans le repère m");
}

// ---------------------------------------------------------------------------
// Motions

// A motion for the tests: its step translates the frame by (1, 0, 0).
class SMEssai : public SolveurMouvement {
public:
  // One constant serves the registration and nomType, so the registered name and the reported name
  // cannot drift apart.
  static constexpr const char* type = "SMEssai";
  explicit SMEssai(Exemplaire e) : SolveurMouvement(e, type) {}
  SMEssai() = default;
  explicit SMEssai(ManagerDeFichier* bloc) : SolveurMouvement(bloc) {}
  const char* nomType() const override { return type; }
  // Writes through repere, so setRepere must have been called before this.
  void resoudre() override { repere->donneOrigine()[0] += 1.0; }
  SolveurMouvement* nouveau(ManagerDeFichier* bloc) override { return new SMEssai(bloc); }
  SolveurMouvement* nouveauDefaut() override { return new SMEssai(); }
};

class Mouvements : public Formes {
protected:
  // Runs once before the first test of this suite, so that the factory knows "SMEssai". The
  // function-local static keeps a repeated run from registering again, and the prototype is never
  // deleted because the registry goes on using it.
  static void SetUpTestSuite() { static SMEssai* prototype = new SMEssai(exemplaire); (void)prototype; }
  std::unique_ptr<SolveurMouvement> mouvement(const std::string& texte)
  {
    auto b = bloc(texte);
    return std::unique_ptr<SolveurMouvement>(SolveurMouvement::creeSolveurMouvement(b.get()));
  }
};

TEST_F(Mouvements, EveryMotionReadsItsDimensionAndItsParameterNames)
{
  auto m = mouvement("{ Type= SMEssai } { Dimension= 2 } { Data= { NbChampParametre= 2 } "
                     "{ ChampParametre= vitesse pas angle } }");
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->nomType(), "SMEssai");
  EXPECT_EQ(m->dimension, 2);
  // The count decides, not the list: three names are given, two are kept. champsParametres stays
  // null until the first ajouteChampParametre.
  EXPECT_EQ(m->nbChampParametre, 2);
  // The first n words; further ones are ignored.
  EXPECT_EQ(*m->nomsChampsParametres, (std::list<std::string>{"vitesse", "pas"}));
  EXPECT_EQ(m->champsParametres, nullptr);

  // With a count of 0 the names may be empty, but the key itself still has to be there.
  auto vide = mouvement("{ Type= SMEssai } { Dimension= 3 } { Data= { NbChampParametre= 0 } { ChampParametre= } }");
  EXPECT_TRUE(vide->nomsChampsParametres->empty());
  // A block without "Type" gives no motion and lets the run continue, unlike a shape without one.
  // An unknown name gives null from the default factory, but stops the run when it comes from a
  // block.
  EXPECT_EQ(mouvement("{ Dimension= 3 } { Data= { NbChampParametre= 0 } { ChampParametre= } }"), nullptr);
  std::unique_ptr<SolveurMouvement> defaut(SolveurMouvement::creeSolveurMouvementParDefaut("SMEssai"));
  EXPECT_STREQ(defaut->nomType(), "SMEssai");
  EXPECT_EQ(SolveurMouvement::creeSolveurMouvementParDefaut("SMVolant"), nullptr);

  // Fields keep the order they are added in; the motion moves the frame it
  // is given and leaves it, and the fields, when it goes.
  int champs[2];
  Champ_Par* a = reinterpret_cast<Champ_Par*>(&champs[0]);
  Champ_Par* b = reinterpret_cast<Champ_Par*>(&champs[1]);
  m->ajouteChampParametre(a);
  m->ajouteChampParametre(b);
  EXPECT_EQ(*m->champsParametres, (std::list<Champ_Par*>{a, b}));
  auto r = repere("{ Dimension= 2 } { Origine= 0 0 } { Axes= 1 0 0 1 }");
  m->setRepere(r.get());
  m->resoudre();
  // The motion is destroyed before the frame is read, so the last check also shows that r still
  // owns a live frame. Its origin moved from 0 to 1 by the single step.
  m.reset();
  EXPECT_EQ(r->donneOrigine()[0], 1.0);
}

TEST_F(Mouvements, MotionBlocksThatCannotBeReadStopTheRun)
{
  struct Cas {
    std::string bloc, message;
  };
  // The dimension, the count and the names are checked whether absent or unusable. Two names for a
  // count of 3 are refused, though a surplus is accepted elsewhere, and so is a count of -1. The
  // last row has a type that no prototype registered.
  const std::vector<Cas> cas = {
    {"{ Type= SMEssai } { Data= { NbChampParametre= 0 } { ChampParametre= } }",
     "^Probleme : SolveurMouvement sans dimension !"},
    {"{ Type= SMEssai } { Dimension= 3 } { Data= { ChampParametre= a } }",
     "^Probleme : SolveurMouvement sans champ parametre !"},
    {"{ Type= SMEssai } { Dimension= 3 } { Data= { NbChampParametre= 0 } }",
     "^Probleme : la cle ChampParametre n'existe pas!!!"},
    {"{ Type= SMEssai } { Dimension= 3 } { Data= { NbChampParametre= 3 } { ChampParametre= a b } }",
     "^Erreur : SolveurMouvement : la cle \"Data.ChampParametre\" attend 3 noms de champs"},
    {"{ Type= SMEssai } { Dimension= 3 } { Data= { NbChampParametre= -1 } { ChampParametre= a } }",
     "^Erreur : SolveurMouvement : \"Data.NbChampParametre\" vaut -1"},
    {"{ Type= SMVolant } { Dimension= 3 } { Data= { NbChampParametre= 0 } { ChampParametre= } }",
     "^Erreur : SolveurMouvement de type \"SMVolant\" n'est pas repertorie"},
  };
  for (const Cas& c : cas) {
    auto b = bloc(c.bloc);
    // As for the shapes, the child sends standard output to its error stream before the call, so
    // that a message written on either one reaches the match.
    EXPECT_EXIT(
      {
        dup2(2, 1);
        SolveurMouvement::creeSolveurMouvement(b.get());
      },
      testing::ExitedWithCode(1), c.message)
      << c.bloc;
  }
}

} // namespace
