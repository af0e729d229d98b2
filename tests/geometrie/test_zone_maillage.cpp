// The zone of a mesh file: attachment, strict inside test, the initial turn
// of a rotation, the motion at a later time, refused and missing keys, deep
// copies and the printed text.
#include "commun/BlocsEssai.h"
#include "commun/EnregistrementEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/zones/Zone.h"
#include "geometrie/zones/ZoneMaillage.h"
#include "maillage/GenerateurBoite.h"
#include "maillage/Maillage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The unit tetrahedron (0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1).
MaillageGenere tetraedreUnite()
{
  // The coordinates run node after node, three values per node, and the single element names its
  // nodes from 1. donneX uses the same numbering in the checks further down, so donneX(2) is (1,
  // 0, 0).
  MaillageGenere m;
  m.dimension = 3;
  m.nbSommets = 4;
  m.nbNoeuds = 4;
  m.coordonnees = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  m.lignes = {1, 2, 3, 4};
  return m;
}

// The speed is 0, so this motion leaves points where they are at any time, and a turn seen in a
// test can come from rot_init alone. The trailing space lets the text be joined in front of the
// keys built by cles.
const std::string rotation = "{ typeMvtCorpsRigide= MvtCorpsRigideRotation } { MvtCorpsRigideRotation= "
                             "{ vitesse_rotation= 0 } { plan_rotation= { dimension= 3 } { point= 1 0 0 } "
                             "{ normale= 0 0 1 } } } ";
// With a velocity of 1 along x, the displacement equals the time given to setTemps, which keeps
// the expected positions easy to add up.
const std::string translation = "{ typeMvtCorpsRigide= MvtCorpsRigideTranslation } { MvtCorpsRigideTranslation= "
                                "{ dimension= 3 } { vitesse_translation= 1 0 0 } } ";

// Fixture for the tests of this zone. A test writes a mesh with ecris, builds the block text with
// cles, turns it into a zone with lit and asks about points through question; the base class
// provides the folder and the block.
class ZoneDeMaillage : public testing::Test, protected BlocsEssai {
protected:
  ZoneDeMaillage() : BlocsEssai("Z") {}

  // The mesh written under `nom` in the test's folder; its path.
  std::string ecris(const MaillageGenere& m, const std::string& nom = "objet.t")
  {
    const std::string chemin = dossier / nom;
    // EXPECT_TRUE and not ASSERT_TRUE: the ASSERT macros return without a value, which does not
    // compile in a function returning a string.
    EXPECT_TRUE(generateur::ecrisMaillageTexte(m, chemin));
    return chemin;
  }

  // A ZoneMaillage at time t read from `texte`; `erreurs` holds what the
  // reading wrote on the error stream.
  std::unique_ptr<Zone> lit(const std::string& texte, double t = 0.0)
  {
    // The block is destroyed when lit returns, so the tests use the zone after its block is gone.
    std::unique_ptr<ManagerDeFichier> b = bloc(texte);
    std::unique_ptr<Zone> z(Zone::creeZone("ZoneMaillage"));
    EXPECT_TRUE(z);
    // The time must be set before the reading, because the reading places the mesh with the motion
    // at the zone's time. A zone read at t = 2 with the translation above starts 2 further along
    // x.
    z->setTemps(t);
    // Google Test accepts one capture per stream at a time, so a caller must not hold a capture of
    // the error stream when it calls lit with capture on.
    if (capture) testing::internal::CaptureStderr();
    z->Lire_MDF(b.get());
    if (capture) erreurs = testing::internal::GetCapturedStderr();
    return z;
  }

  // Builds the two keys of a complete zone. `point` is the text of the coordinates, such as "1 0
  // 0", and `autres` is appended after point_attach as further keys of the same block, not inside
  // it.
  static std::string cles(const std::string& maillage, const std::string& point, const std::string& autres = "")
  {
    return "{ nom_fich_maillage= " + maillage + " } { point_attach= { dimension= 3 } { point= " + point + " } } " +
           autres;
  }

  // The zone's answer and what it wrote on the error stream.
  static std::pair<bool, std::string> question(const Zone& z, std::vector<double> x, bool vecteur)
  {
    // The capture starts and ends inside this function, so it must not be called while the caller
    // captures the error stream; the tests that need both do them one after the other.
    testing::internal::CaptureStderr();
    bool r = false;
    if (vecteur) {
      Vecteur<double> v(static_cast<std::uint32_t>(x.size()));
      for (std::size_t i = 0; i < x.size(); ++i) *v.element(static_cast<std::uint32_t>(i)) = x[i];
      r = z.Contiens_tu(v);
    } else {
      // The dimension passed is the number of coordinates given, so a list of two values exercises
      // the refusal in the array form just as it does in the vector form.
      r = z.Contiens_tu(x.data(), static_cast<unsigned>(x.size()));
    }
    return {r, testing::internal::GetCapturedStderr()};
  }

  // The cast is not checked at run time: the argument must really be a ZoneMaillage, as are the
  // zones made by lit and their clones.
  static const ZoneMaillage& maillageDe(const Zone& z) { return static_cast<const ZoneMaillage&>(z); }

  // Replaced at each reading made with capture on, so a test must check it before calling lit
  // again.
  std::string erreurs;
  // Turned off in the death test, where the messages of the child process have to reach its real
  // error stream to be matched.
  bool capture = true;
};

TEST_F(ZoneDeMaillage, PointsHeldStrictlyByAnElementOfTheAttachedMesh)
{
  // The two meshes get names of their own because ecris would otherwise write both to its default
  // file.
  const std::string tetra = ecris(tetraedreUnite(), "tetra.t");
  const std::string cube = ecris(generateur::boiteTetraedres(1, 1, 1, false), "cube.t");
  const std::unique_ptr<Zone> decale = lit(cles(tetra, "1 0 0"));
  const std::unique_ptr<Zone> origine = lit(cles(cube, "0 0 0", "{ resolution= 40 }"));
  // This is the output of the second reading. An exact comparison also shows that leaving out
  // rot_init writes nothing, unlike leaving out the motion key.
  EXPECT_EQ(erreurs, "Zone :: Lire_MDF, Le mot cle typeMvtCorpsRigide n'a pas pu etre detecte dans le bloc Zone\n");
  EXPECT_EQ(maillageDe(*origine).donneResolution(), 40u);
  EXPECT_EQ(maillageDe(*decale).donneResolution(), 0u);
  // One question: the zone, the point and whether it lies strictly inside an element. For the
  // moved tetrahedron subtract the attachment point first: (1.1, 0.1, 0.1) becomes (0.1, 0.1,
  // 0.1), whose sum 0.3 is below 1, while (1.0, 0.2, 0.2) becomes (0, 0.2, 0.2), on the face x =
  // 0.
  struct Cas {
    const char* quoi;
    const Zone* zone;
    std::vector<double> x;
    bool dedans;
  };
  // The cube's six tetrahedra are x_a <= x_b <= x_c for the orders of the
  // axes; the first one is x >= y >= z.
  const Cas cas[] = {
      {"inside, moved by the attachment point", decale.get(), {1.1, 0.1, 0.1}, true},
      {"where the mesh lies before its attachment", decale.get(), {0.1, 0.1, 0.1}, false},
      {"on the attached tetrahedron's face", decale.get(), {1.0, 0.2, 0.2}, false},
      {"inside the first element", origine.get(), {0.6, 0.3, 0.1}, true},
      {"inside the last element", origine.get(), {0.3, 0.6, 0.1}, true},
      {"on the face two elements share", origine.get(), {0.5, 0.5, 0.2}, false},
      {"on the mesh's boundary", origine.get(), {1.0, 0.5, 0.3}, false},
      {"at a node", origine.get(), {1.0, 1.0, 1.0}, false},
      {"outside the box", origine.get(), {1.5, 0.5, 0.3}, false},
  };
  for (const Cas& c : cas) {
    for (bool vecteur : {true, false}) {
      const auto [r, sortie] = question(*c.zone, c.x, vecteur);
      EXPECT_EQ(r, c.dedans) << c.quoi << (vecteur ? " (vector)" : " (array)");
      // An empty error stream tells a geometric "no" from a refused query, since both answer false
      // and a refusal writes its line.
      EXPECT_EQ(sortie, "") << c.quoi;
    }
  }
}

TEST_F(ZoneDeMaillage, InitialAngleTurnsTheMeshOnlyWithARotation)
{
  const std::string tetra = ecris(tetraedreUnite());
  // A quarter turn about the axis (0, 0, 1) through the attachment point:
  // node (1, 0, 0) goes to (0, 1, 0) and (0, 1, 0) to (-1, 0, 0).
  const std::unique_ptr<Zone> tourne = lit(rotation + cles(tetra, "1 0 0", "{ rot_init= 1.5707963267948966 }"));
  const Maillage* m = maillageDe(*tourne).donneMaillage();
  ASSERT_TRUE(m);
  // The nodes are compared in the mesh's own frame, without the attachment point (1, 0, 0): node 1
  // is still at the origin after the turn.
  const double attendu[4][3] = {{0, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
  // A tolerance is needed because the cosine of the rounded quarter turn is a tiny number and not
  // exactly 0.
  for (int n = 1; n <= 4; ++n)
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(m->donneX(n)[i], attendu[n - 1][i], 1e-12) << n << " " << i;
  // Relative to the attachment point this is (-0.1, 0.1, 0.1). The quarter turn sends (x, y) to
  // (-y, x), so it comes from (0.1, 0.1, 0.1), inside the tetrahedron. The next point lies at x =
  // 0.1, which the mesh has left.
  EXPECT_TRUE(question(*tourne, {0.9, 0.1, 0.1}, true).first);
  EXPECT_FALSE(question(*tourne, {1.1, 0.1, 0.1}, true).first);

  // With a translation the angle is read and turns nothing; without it the
  // rotation (of speed 0) leaves the mesh as read.
  for (const std::string& sansTour : {translation + cles(tetra, "1 0 0", "{ rot_init= 1.5707963267948966 }"),
                                      rotation + cles(tetra, "1 0 0")}) {
    const std::unique_ptr<Zone> z = lit(sansTour);
    const Maillage* lu = maillageDe(*z).donneMaillage();
    ASSERT_TRUE(lu);
    const double noeuds[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Exact equality, unlike the turned case: neither reading may alter the coordinates, not even
    // by a rounding.
    for (int n = 1; n <= 4; ++n)
      for (int i = 0; i < 3; ++i) EXPECT_EQ(lu->donneX(n)[i], noeuds[n - 1][i]) << sansTour;
    EXPECT_TRUE(question(*z, {1.1, 0.1, 0.1}, false).first) << sansTour;
  }
}

TEST_F(ZoneDeMaillage, MotionPlacesTheMeshAtTheTimeAndMovesItAtEveryLaterTime)
{
  const std::string tetra = ecris(tetraedreUnite());
  // Read at t = 2: the translation (1, 0, 0) per unit of time moves it by 2.
  const std::unique_ptr<Zone> z = lit(translation + cles(tetra, "1 0 0"), 2.0);
  // Attachment 1 plus displacement 2 puts the tetrahedron's corner at x = 3, so 3.1 is inside and
  // 1.1, the place without motion, is not.
  EXPECT_TRUE(question(*z, {3.1, 0.1, 0.1}, true).first);
  EXPECT_FALSE(question(*z, {1.1, 0.1, 0.1}, true).first);
  testing::internal::CaptureStdout();
  // The step has to be set before the time, because setTemps prints both. Capturing around the two
  // calls also checks that setting the step prints nothing.
  z->set_de_temps(0.5);
  z->setTemps(1.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "typeMvtCorpsRigide : MvtCorpsRigideTranslation\npas_de_temps : 0.5 , temps_total : 1\n");
  // The motion at t = 1 applied where the mesh stands: 2 + 1.
  EXPECT_TRUE(question(*z, {4.1, 0.1, 0.1}, true).first);
  EXPECT_FALSE(question(*z, {3.1, 0.1, 0.1}, true).first);

  // Without a motion, setTemps prints nothing and leaves the mesh in place.
  const std::unique_ptr<Zone> fixe = lit(cles(tetra, "1 0 0"));
  testing::internal::CaptureStdout();
  fixe->setTemps(5.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(question(*fixe, {1.1, 0.1, 0.1}, true).first);
}

TEST_F(ZoneDeMaillage, RefusedQueriesAndMissingKeysAnswerFalseWithTheirLine)
{
  const std::string tetra = ecris(tetraedreUnite());
  const std::string prefixe = "ZoneMaillage :: Contiens_tu, ";
  const std::unique_ptr<Zone> complete = lit(cles(tetra, "1 0 0"));
  const std::unique_ptr<Zone> vide = lit("");
  // Searched rather than compared whole, because this empty block also lacks the motion key and
  // the reading reports other lines besides this one.
  EXPECT_NE(erreurs.find("ZoneMaillage :: Lire_MDF, Le nom du maillage n'a pas pu etre detecte dans le bloc "
                         "ZoneMailllage\n"),
            std::string::npos)
      << erreurs;
  const std::unique_ptr<Zone> sansPoint = lit("{ nom_fich_maillage= " + tetra + " }");
  EXPECT_NE(erreurs.find("ZoneMaillage :: Lire_MDF, Le point d'attache n'a pas pu etre detecte dans le bloc "
                         "ZoneMailllage\n"),
            std::string::npos)
      << erreurs;
  // A missing attachment point does not prevent the mesh from being loaded, whereas the empty
  // block leaves the mesh pointer null.
  ASSERT_TRUE(maillageDe(*sansPoint).donneMaillage());
  EXPECT_EQ(maillageDe(*vide).donneMaillage(), nullptr);

  struct Cas {
    const char* quoi;
    const Zone* zone;
    std::vector<double> x;
    bool vecteur;
    std::string ligne;
  };
  const std::string attache = "la dimension de 'point_attach' n'est pas compatible avec ";
  // The expected lines fix the order of the tests. Two coordinates also disagree with the three of
  // the attachment point, yet the dimension line is the one written, so the dimension is tested
  // first. Then comes the attachment point, whose line names 'point' or 'coord' according to the
  // form used.
  const Cas cas[] = {
      {"a two-dimensional point", complete.get(), {1.1, 0.1}, true, "la dimension n'est pas traitable !!!!"},
      {"two coordinates", complete.get(), {1.1, 0.1}, false, "la dimension n'est pas traitable !!!!"},
      {"no key: the attachment test first", vide.get(), {1.1, 0.1, 0.1}, true, attache + "'point' !!!!"},
      {"no key, array form", vide.get(), {1.1, 0.1, 0.1}, false, attache + "'coord' !!!!"},
      {"no attachment point", sansPoint.get(), {1.1, 0.1, 0.1}, true, attache + "'point' !!!!"},
  };
  for (const Cas& c : cas) {
    const auto [r, sortie] = question(*c.zone, c.x, c.vecteur);
    EXPECT_FALSE(r) << c.quoi;
    EXPECT_EQ(sortie, prefixe + c.ligne + "\n") << c.quoi;
  }
  testing::internal::CaptureStderr();
  // The zone relies on the base class for the distance, which answers 0 and names the zone's type.
  // The temporary vector lives until the call has returned.
  EXPECT_EQ(complete->Distance(std::vector<double>{1, 1, 1}.data(), 3), 0.0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Zone::Distance , a implementer dans la Zone :ZoneMaillage\n");
}

TEST_F(ZoneDeMaillage, AttachmentPointOfAnotherDimensionOrShortStopsTheRun)
{
  const std::string tetra = ecris(tetraedreUnite());
  capture = false;
  struct Cas {
    std::string texte;
    const char* message;
  };
  // The messages are regular expressions, and ".*" stands for the part that holds the file name.
  // The second case omits the dimension, which is then reported as 0; the third announces 3 values
  // and gives 2.
  const Cas cas[] = {
      {"{ nom_fich_maillage= " + tetra + " } { point_attach= { dimension= 2 } { point= 1 0 } }",
       "Erreur : ZoneMaillage : le point d'attache est de dimension 2 et le maillage .* de dimension 3"},
      {"{ nom_fich_maillage= " + tetra + " } { point_attach= { point= 1 0 0 } }",
       "Erreur : ZoneMaillage : le point d'attache est de dimension 0"},
      {"{ nom_fich_maillage= " + tetra + " } { point_attach= { dimension= 3 } { point= 1 0 } }",
       "Erreur : ZoneMaillage : la cle point de point_attach attend 3 reels"},
  };
  for (const Cas& c : cas) {
    EXPECT_EXIT(
        {
          dup2(2, 1);
          lit(c.texte);
        },
        testing::ExitedWithCode(1), c.message)
        << c.texte;
  }
}

TEST_F(ZoneDeMaillage, LongFileNameIsReadWhole)
{
  // A path of more than 256 characters.
  std::filesystem::path long_ = std::filesystem::path(dossier.chemin);
  // Three nested folders of 100 letters add 303 characters with their separators, and "/objet.t"
  // adds 8: the path exceeds 300 characters whatever the test folder, while each name stays short
  // enough for usual file systems.
  for (int k = 0; k < 3; ++k) long_ /= std::string(100, static_cast<char>('a' + k));
  std::filesystem::create_directories(long_);
  const std::string chemin = (long_ / "objet.t").string();
  ASSERT_TRUE(generateur::ecrisMaillageTexte(tetraedreUnite(), chemin));
  ASSERT_GT(chemin.size(), 300u);
  const std::unique_ptr<Zone> z = lit(cles(chemin, "0 0 0"));
  EXPECT_EQ(maillageDe(*z).donneNomFichierMaillage(), chemin);
  EXPECT_TRUE(question(*z, {0.1, 0.1, 0.1}, true).first);
}

TEST_F(ZoneDeMaillage, CloneHoldsItsOwnMeshAndPrintsIt)
{
  const std::string tetra = ecris(tetraedreUnite());
  const std::unique_ptr<Zone> z = lit(translation + cles(tetra, "1 0 0", "{ resolution= 7 }"));
  // Clone returns a raw pointer that the caller owns, hence the immediate wrapping.
  std::unique_ptr<Zone> copie(z->Clone());
  ASSERT_EQ(copie->nomType(), "ZoneMaillage");
  EXPECT_NE(maillageDe(*copie).donneMaillage(), maillageDe(*z).donneMaillage());
  // The copy asked before and after it moves; the first zone stays.
  EXPECT_TRUE(question(*copie, {1.1, 0.1, 0.1}, true).first);
  testing::internal::CaptureStdout();
  copie->setTemps(1.0);
  // Ends the capture begun before setTemps and drops the text, which is of no interest here.
  testing::internal::GetCapturedStdout();
  // Attachment 1 plus displacement 1 puts the copy's corner at x = 2. The source, asked about the
  // same points, still stands at x = 1: the two zones share no coordinates.
  EXPECT_TRUE(question(*copie, {2.1, 0.1, 0.1}, true).first);
  EXPECT_TRUE(question(*z, {1.1, 0.1, 0.1}, true).first);
  EXPECT_FALSE(question(*z, {2.1, 0.1, 0.1}, true).first);

  ZoneMaillage affectee;
  // Assignment takes the mesh where the copy stands now, after its move, and not where the file
  // put it: 2.1 is inside straight away.
  affectee = maillageDe(*copie);
  EXPECT_TRUE(question(affectee, {2.1, 0.1, 0.1}, true).first);
  EXPECT_EQ(affectee.donneResolution(), 7u);

  std::ostringstream texte;
  z->imprimer(texte);
  const std::string t = texte.str();
  // The pieces are searched one by one, so their order is not checked. The attachment point is
  // printed as a column, one coordinate per line, which is why its piece contains line breaks.
  for (const std::string& ligne : std::vector<std::string>{"mon_type : ZoneMaillage\n", "nom_fich_maillage : " + tetra + "\n", "le_maillage : \n", "  dim espace : 3\n",
        "  dim topologique : 3\n", "  nbre noeuds : 4\n", "  nbre elements Volumique : 1\n",
        "point_attach : ( 1 )\n( 0 )\n( 0 )\n", "resolution : 7\n"})
    EXPECT_NE(t.find(ligne), std::string::npos) << ligne << " in\n" << t;
  std::ostringstream sansMaillage;
  ZoneMaillage().imprimer(sansMaillage);
  EXPECT_NE(sansMaillage.str().find("le_maillage : NULL\n"), std::string::npos) << sansMaillage.str();

  testing::internal::CaptureStderr();
  EXPECT_TRUE(affectee == maillageDe(*z));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(ZoneMaillage::messageEgalite) + "\n");
}

} // namespace
