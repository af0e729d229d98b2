// Zones and their rigid-body motions: lookup and the start-up listing, the
// three motions, the common reading, the plane, box and tube zones, boolean
// combinations (with a counting zone for the short cut), lists, the field
// zone, deep clones and the printed text.
#include "commun/BlocsEssai.h"
#include "commun/EnregistrementEssai.h"
#include "champs/sequentiel/Champ.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/zones/MvtCorpsRigide.h"
#include "geometrie/zones/Zone.h"
#include "geometrie/zones/ZoneIssueDeChamp.h"
#include "geometrie/zones/ZoneOperateur.h"
#include "geometrie/zones/ZonesGeometriques.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Splits a captured text so that it can be compared line by line. A final line break adds no empty
// line, and an empty text gives an empty list; calling back() on the result therefore needs at
// least one line written.
std::vector<std::string> lignes(const std::string& texte)
{
  std::vector<std::string> r;
  std::istringstream flux(texte);
  for (std::string l; std::getline(flux, l);) r.push_back(l);
  return r;
}

// Builds a vector whose size is the length of the list, so vec({}) has size 0 and serves to ask
// about a point without coordinates.
Vecteur<double> vec(std::initializer_list<double> v)
{
  Vecteur<double> r(static_cast<std::uint32_t>(v.size()));
  std::uint32_t i = 0;
  for (double x : v) *r.element(i++) = x;
  return r;
}

// Copies to a standard vector, which can be compared in one EXPECT_EQ and whose values are shown
// when the comparison fails.
std::vector<double> valeurs(const Vecteur<double>& v)
{
  std::vector<double> r;
  for (std::uint32_t i = 0; i < v.taille(); ++i) r.push_back(v[i]);
  return r;
}

// The six faces of the box [x0, x1] x [y0, y1] x [z0, z1], normals out.
std::string faces(double x0, double x1, double y0 = 0, double y1 = 1, double z0 = 0, double z1 = 1)
{
  // Writes one plan_k key. The coordinates go through a stream with its default six significant
  // digits, enough for the values used here, such as 0.1 or 1.5.
  const auto plan = [](int k, double px, double py, double pz, int nx, int ny, int nz) {
    std::ostringstream s;
    s << "{ plan_" << k << "= { dimension= 3 } { point= " << px << " " << py << " " << pz << " } { normale= " << nx
      << " " << ny << " " << nz << " } } ";
    return s.str();
  };
  // The order is low face then high face for x, y and z. Tests cut this text at "{ plan_2" or "{
  // plan_3" to get a box without its first plane or with its first two alone, so the order and the
  // spelling of the keys must not change.
  return plan(1, x0, y0, z0, -1, 0, 0) + plan(2, x1, y0, z0, 1, 0, 0) + plan(3, x0, y0, z0, 0, -1, 0) +
         plan(4, x0, y1, z0, 0, 1, 0) + plan(5, x0, y0, z0, 0, 0, -1) + plan(6, x0, y0, z1, 0, 0, 1);
}

// The displacement along x equals the time: at t = 2 a point moves by 2.
const std::string translation = "{ typeMvtCorpsRigide= MvtCorpsRigideTranslation } { MvtCorpsRigideTranslation= "
                                "{ dimension= 3 } { vitesse_translation= 1 0 0 } } ";

// A zone for the boolean tests: "valeur" (0 or 1) is its answer to every
// point, "distance" its distance; it counts the points it was asked about.
class ZoneCompteuse : public ZoneClasse<ZoneCompteuse> {
public:
  static const std::string nomClasse;
  static const char* const messageEgalite;
  // Shared by the instances, so the sub-zones A and B of one operator add to the same count. It is
  // not reset by a reading: a test sets it to 0 just before its query.
  static inline int questions = 0;

  // Constructor for the prototype that is registered under the class name; zones made afterwards
  // by creeZone come from that registration.
  explicit ZoneCompteuse(Exemplaire e) : ZoneClasse(e) {}
  ZoneCompteuse() = default;
  void imprimer(std::ostream& flux) const override { imprimerBase(flux); }
  void Lire_MDF(ManagerDeFichier* bloc) override
  {
    // The common reading comes first, as for a real zone, so a block without a motion key writes
    // its line. Tests that list the error lines count one for each counting zone.
    Zone::Lire_MDF(bloc);
    // Both keys are optional and their absence is silent: a zone without them answers false and
    // has distance 0.
    if (bloc->existeCle("valeur")) bloc->lireCleFormatee(valeur, std::string("valeur"));
    if (bloc->existeCle("distance")) bloc->lireCleFormatee(distance, std::string("distance"));
  }
  bool Contiens_tu(const Vecteur<double>&) const override
  {
    // The counter is static, which is why a const method can change it. The point itself plays no
    // part in the answer.
    ++questions;
    return valeur != 0;
  }
  double Distance(const Vecteur<double>&) const override { return distance; }

private:
  int valeur = 0;
  double distance = 0.0;
};
const std::string ZoneCompteuse::nomClasse = "ZoneCompteuse";
const char* const ZoneCompteuse::messageEgalite = "ZoneCompteuse :: operator==";

// Text of one sub-zone as an operator zone expects it: a key with the sub-zone's name, holding its
// typeZone and then a block named after that type with the parameters.
std::string compteuse(const std::string& nom, int valeur, double distance = 0)
{
  std::ostringstream s;
  s << "{ " << nom << "= { typeZone= ZoneCompteuse } { ZoneCompteuse= { valeur= " << valeur
    << " } { distance= " << distance << " } } } ";
  return s.str();
}

// Each test writes its blocks `{ Z= <texte> }` in a folder of its own.
class Zones : public testing::Test, protected BlocsEssai {
protected:
  Zones() : BlocsEssai("Z") {}

  // Makes "ZoneCompteuse" known to creeZone before the first test of the suite.
  static void SetUpTestSuite()
  {
    // Registered after the start-up sequence, at the end of the list.
    static ZoneCompteuse prototype(exemplaire);
  }


  // A zone of the type, given the time t, read from the block; `erreurs`
  // holds what the reading wrote on the error stream.
  std::unique_ptr<Zone> lit(const std::string& type, const std::string& texte, double t = 0.0)
  {
    // creeZone hands over a raw pointer, null when the name is unknown. The failure is recorded
    // and null returned, so the reading below is not attempted on it.
    std::unique_ptr<Zone> z(Zone::creeZone(type));
    EXPECT_TRUE(z) << type;
    if (!z) return z;
    // The time goes in before the reading because the reading applies the motion at that time: a
    // box read at t = 2 with the unit translation already stands 2 further along x.
    z->setTemps(t);
    std::unique_ptr<ManagerDeFichier> b = bloc(texte);
    if (capture) testing::internal::CaptureStderr();
    z->Lire_MDF(b.get());
    if (capture) erreurs = testing::internal::GetCapturedStderr();
    return z;
  }

  template <class M>
  std::unique_ptr<M> litMouvement(const std::string& texte, double t)
  {
    // Unlike lit, which makes its zone by name, this builds the motion class directly and sets the
    // time after the reading. A motion is evaluated from its parameters, so these must be read
    // first.
    auto m = std::make_unique<M>();
    std::unique_ptr<ManagerDeFichier> b = bloc(texte);
    if (capture) testing::internal::CaptureStderr();
    m->Lire_MDF(b.get());
    if (capture) erreurs = testing::internal::GetCapturedStderr();
    m->setTemps(t);
    return m;
  }

  // Holds the output of the latest reading made with capture on and is overwritten by the next
  // one.
  std::string erreurs;
  // Death tests read what the child writes themselves.
  bool capture = true;
};

// ---------------------------------------------------------------------------
// Lookup and registration

TEST_F(Zones, NamesAreExactAndListedInCatalogueOrderBeforeTheModels)
{
  // The expected order of the listing, position by position: an entry's index here is the number
  // printed between the brackets. A class added or moved in the registration changes this list.
  const std::vector<std::string> zones = {"ZoneVide",           "ZonePlan",          "ZoneCube",
                                          "ZoneTube",           "ZoneVis",           "ZoneBiVisMonoFilet",
                                          "ZoneBiVisBiFilet",   "ZoneBiVisMalaxeur", "ZoneOperateur",
                                          "ZoneMaillage",       "ZoneComplementaire", "ZoneListe",
                                          "ZoneIssueDeChamp",   "ZoneBooy"};
  const std::vector<std::string> mouvements = {"MvtCorpsRigideVide", "MvtCorpsRigideTranslation",
                                               "MvtCorpsRigideRotation"};
  std::vector<std::string> zonesListees, mouvementsListes;
  std::size_t i = 0, premiereZone = 0, premierModele = 0, dernierMouvement = 0;
  for (const std::string& l : lignes(listingEnregistrement)) {
    // Counting starts at 1, so that 0 can mean "not met yet" in the three positions kept below.
    ++i;
    // rfind with position 0 looks for the prefix at the start of the line alone, which makes it a
    // "starts with" test.
    if (l.rfind("Zone[", 0) == 0) {
      zonesListees.push_back(l);
      if (!premiereZone) premiereZone = i;
    }
    if (l.rfind("MvtCorpsRigide[", 0) == 0) {
      mouvementsListes.push_back(l);
      dernierMouvement = i;
    }
    if (l.rfind("Modele : ", 0) == 0 && !premierModele) premierModele = i;
  }
  std::vector<std::string> attendues;
  for (std::size_t k = 0; k < zones.size(); ++k) attendues.push_back("Zone[" + std::to_string(k) + "] : " + zones[k]);
  // Comparing whole lists catches a missing, doubled or misplaced class. The counting zone is
  // absent because it is registered after the listing was taken.
  EXPECT_EQ(zonesListees, attendues);
  attendues.clear();
  for (std::size_t k = 0; k < mouvements.size(); ++k)
    attendues.push_back("MvtCorpsRigide[" + std::to_string(k) + "] : " + mouvements[k]);
  EXPECT_EQ(mouvementsListes, attendues);
  // The last motion precedes the first zone, which precedes the first model. If no model were
  // listed its position would be 0 and the second comparison would fail.
  EXPECT_LT(dernierMouvement, premiereZone);
  EXPECT_LT(premiereZone, premierModele);

  for (const std::string& n : zones) {
    // Both forms of the lookup are asked, the string and the C text, and must give the same class.
    std::unique_ptr<Zone> parChaine(Zone::creeZone(n)), parTexte(Zone::creeZone(n.c_str()));
    ASSERT_TRUE(parChaine && parTexte) << n;
    EXPECT_EQ(parChaine->nomType(), n);
    EXPECT_EQ(parTexte->nomType(), n);
    // A new zone has no motion object, although its motion type already reads
    // "MvtCorpsRigideVide". The two are separate: the name alone does not mean that a motion
    // exists.
    EXPECT_EQ(parChaine->donneMvtCorpsRigide(), nullptr);
    EXPECT_EQ(parChaine->donneTypeMvtCorpsRigide(), "MvtCorpsRigideVide");
  }
  for (const std::string& n : mouvements) {
    std::unique_ptr<MvtCorpsRigide> m(MvtCorpsRigide::creeMvtCorpsRigide(n));
    ASSERT_TRUE(m) << n;
    EXPECT_EQ(m->nomType(), n);
  }
  // Wrong case, a trailing space, an empty name and the name of a motion are all refused with
  // null. Zones and motions have separate lookups, as the next check shows from the other side.
  for (const char* n : {"zonecube", "ZoneCube ", "", "MvtCorpsRigideVide", "zonevis"})
    EXPECT_EQ(Zone::creeZone(n), nullptr) << n;
  EXPECT_EQ(MvtCorpsRigide::creeMvtCorpsRigide("ZoneVide"), nullptr);
  // The cast chooses the C text form; null is an accepted argument there and yields null.
  EXPECT_EQ(MvtCorpsRigide::creeMvtCorpsRigide(static_cast<const char*>(nullptr)), nullptr);
}

// ---------------------------------------------------------------------------
// Motions

TEST_F(Zones, TranslationMovesPointsAndKeepsDirections)
{
  auto m = litMouvement<MvtCorpsRigideTranslation>("{ dimension= 3 } { vitesse_translation= 1 0 0 }", 2.0);
  EXPECT_EQ(erreurs, "");
  // Velocity 1 times t = 2 moves the origin to (2, 0, 0). A direction has no position, so the
  // translation leaves it unchanged.
  EXPECT_EQ(valeurs(m->Transformation(vec({0, 0, 0}))), (std::vector<double>{2, 0, 0}));
  EXPECT_EQ(valeurs(m->TransformationDirection(vec({0, 0, 1}))), (std::vector<double>{0, 0, 1}));
  const double x[3] = {1, 2, 3};
  // The array form returns a new array owned by the caller, and the source array is left as it is.
  // Here (1, 2, 3) becomes (3, 2, 3).
  std::unique_ptr<double[]> r = m->Transformation(x, 3);
  ASSERT_TRUE(r);
  EXPECT_EQ((std::vector<double>(r.get(), r.get() + 3)), (std::vector<double>{3, 2, 3}));

  // Without "dimension": the velocity stays empty and every point is refused.
  auto sans = litMouvement<MvtCorpsRigideTranslation>("{ vitesse_translation= 1 0 0 }", 2.0);
  EXPECT_EQ(erreurs, "la cle dimension du bloc MvtCorpsRigideTranslation n'a pas ete detectee\n");
  // The two forms report a refusal differently, the vector form by an empty vector and the array
  // form by null, but both write the same line, hence the two identical lines expected.
  testing::internal::CaptureStderr();
  EXPECT_EQ(sans->Transformation(vec({0, 0, 0})).taille(), 0u);
  EXPECT_EQ(sans->Transformation(x, 3), nullptr);
  EXPECT_EQ(lignes(testing::internal::GetCapturedStderr()),
            std::vector<std::string>(2, "MvtCorpsRigideTranslation :: Transformation, les dimensions ne sont pas "
                                        "compatible !!!!"));
}

TEST_F(Zones, RotationAboutAnAxisThroughAPointKeepsDistancesToTheAxis)
{
  // The axis passes through (1, 0, 0) and not the origin, so a rotation that forgot to subtract
  // the point would be noticed. The normal has length 2 to show that it is normalised on reading.
  const std::string texte =
      "{ vitesse_rotation= 0.5 } { plan_rotation= { dimension= 3 } { point= 1 0 0 } { normale= 0 0 2 } }";
  auto m = litMouvement<MvtCorpsRigideRotation>(texte, 0.0);
  EXPECT_EQ(erreurs, "");
  // The normal is stored normalised; at t = 0 the matrix is the identity.
  EXPECT_EQ(valeurs(m->donnePlan().donneNormale()), (std::vector<double>{0, 0, 1}));
  // In nine consecutive values the diagonal of a 3 x 3 matrix sits at 0, 4 and 8, the multiples of
  // 4, whichever way the matrix is stored.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(*m->donneMatrice().element(i), i % 4 == 0 ? 1.0 : 0.0, 1e-15) << i;

  // A fixed seed repeats the same draws at each run, so a failure can be reproduced.
  std::mt19937 alea(7);
  std::uniform_real_distribution<double> u(-3, 3);
  for (int essai = 0; essai < 20; ++essai) {
    // Times run from -30 to 30, so negative times and several full turns are covered: the angle
    // 0.5 t reaches 15 radians.
    const double t = u(alea) * 10;
    // The same motion is given new times in any order and each result depends on the latest time
    // alone. This differs from a zone, whose setTemps moves its geometry from where it stands.
    m->setTemps(t);
    const Vecteur<double> p = vec({u(alea), u(alea), u(alea)});
    const Vecteur<double> q = m->Transformation(p);
    ASSERT_EQ(q.taille(), 3u);
    // Distances to the axis are measured in the x, y plane from x = 1, where the axis stands; z
    // must not change.
    const double rp = std::hypot(p[0] - 1, p[1]), rq = std::hypot(q[0] - 1, q[1]);
    EXPECT_NEAR(rq, rp, 1e-12) << "t = " << t;
    EXPECT_NEAR(q[2], p[2], 1e-12);
    // The angle is 0.5 t, right-handed about +z.
    const double a = 0.5 * t;
    EXPECT_NEAR(q[0], 1 + std::cos(a) * (p[0] - 1) - std::sin(a) * p[1], 1e-12);
    EXPECT_NEAR(q[1], std::sin(a) * (p[0] - 1) + std::cos(a) * p[1], 1e-12);
    // Both forms agree, and the axis point stays where it is.
    std::unique_ptr<double[]> r = m->Transformation(p.element(0), 3);
    ASSERT_TRUE(r);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(r[k], q[k], 1e-14);
    EXPECT_NEAR(m->Transformation(vec({1, 0, 0}))[0], 1.0, 1e-14);
    // The same three numbers, (1, 0, 0), give another result as a direction: as a point they lie
    // on the axis and stay, as a direction they turn to (cos a, sin a, 0), because the axis point
    // is not subtracted.
    const Vecteur<double> d = m->TransformationDirection(vec({1, 0, 0}));
    EXPECT_NEAR(d[0], std::cos(a), 1e-12);
  }
}

TEST_F(Zones, EmptyMotionCopiesAndRefusesNoCoordinates)
{
  MvtCorpsRigideVide m;
  // The empty motion takes any positive number of coordinates, here two, whereas the refusal below
  // concerns a count of 0, answered with null and a line.
  EXPECT_EQ(valeurs(m.Transformation(vec({1, 2}))), (std::vector<double>{1, 2}));
  const double x[2] = {4, 5};
  std::unique_ptr<double[]> r = m.Transformation(x, 2);
  ASSERT_TRUE(r);
  EXPECT_EQ(r[1], 5);
  testing::internal::CaptureStderr();
  EXPECT_EQ(m.Transformation(x, 0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "MvtCorpsRigideVide :: Transformation, la dimension n'est pas compatible !!!!\n");
}

// Fixture of the tests in which a reading ends the process. The switch is turned off before the
// test body runs, so the child's messages stay on its own stream, where EXPECT_EXIT looks for
// them.
class ZonesMort : public Zones {
protected:
  ZonesMort() { capture = false; }
};

TEST_F(ZonesMort, RotationWithoutItsAxisStopsWithTheMatrixMessage)
{
  // The missing key alone does not stop the reading: its line is written first, then the rotation
  // matrix cannot be built from an empty axis and the process exits with code 1. Both messages are
  // expected in that order on the error stream.
  EXPECT_EXIT(litMouvement<MvtCorpsRigideRotation>("{ vitesse_rotation= 1 }", 0.0), testing::ExitedWithCode(1),
              "la cle plan_rotation du bloc MvtCorpsRigideRotation n'a pas ete detectee\n"
              "Matrice<T>::Rotation_R3, erreur de dimension");
}

TEST_F(ZonesMort, TranslationShorterThanItsDimensionStops)
{
  // Fatal messages go to the standard output: joined to the error stream.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        litMouvement<MvtCorpsRigideTranslation>("{ dimension= 3 } { vitesse_translation= 1 0 }", 0.0);
      },
      testing::ExitedWithCode(1),
              "Erreur : MvtCorpsRigideTranslation : la cle vitesse_translation attend 3 reels");
}

TEST_F(ZonesMort, ListShorterThanItsCountStops)
{
  EXPECT_EXIT(
      {
        dup2(2, 1);
        lit("ZoneListe", "{ Liste= 4 7 2 9 }");
      },
      testing::ExitedWithCode(1),
              "Erreur : ZoneListe : la cle Liste doit donner");
}

// ---------------------------------------------------------------------------
// The common reading

TEST_F(Zones, CommonReadingOfTheTimeFlagAndTheMotion)
{
  // Long enough to reveal a name cut by a fixed-size buffer: the whole name must come back both in
  // the zone and in the error line.
  const std::string long300(300, 'M');
  const std::string absente =
      "Zone :: Lire_MDF, Le mot cle typeMvtCorpsRigide n'a pas pu etre detecte dans le bloc Zone";
  // What a block must leave in the zone. The type is the name as read, even an unknown one,
  // whereas `mouvement` is the class really created; for "Tourbillon" the first stays "Tourbillon"
  // and the second is the empty motion.
  struct Cas {
    const char* nom;
    std::string texte;
    bool timeDependence;
    std::string type;          // typeMvtCorpsRigide after reading
    const char* mouvement;     // class of the motion, or null for none
    std::vector<std::string> lignesErreur;
  };
  // The cases separate three situations. Without the type key no motion is created. With an
  // unknown name an empty motion takes its place. With a name but no sub-block the motion is
  // created all the same and a line is written. TIME_DEPENDENCE is compared with its case, so
  // "yes" falls back to false with two lines, while "NO" is silent.
  const std::vector<Cas> cas = {
      {"YES, empty motion", "{ TIME_DEPENDENCE= YES } { typeMvtCorpsRigide= MvtCorpsRigideVide } "
                            "{ MvtCorpsRigideVide= }",
       true, "MvtCorpsRigideVide", "MvtCorpsRigideVide", {}},
      {"yes in lower case", "{ TIME_DEPENDENCE= yes } { typeMvtCorpsRigide= MvtCorpsRigideVide } "
                            "{ MvtCorpsRigideVide= }",
       false, "MvtCorpsRigideVide", "MvtCorpsRigideVide",
       {"le TIME_DEPENDENCE n'est pas reconnu dans le bloc Zone", "---> par defaut : TIME_DEPENDENCE == NUV_FALSE"}},
      {"no motion key", "{ TIME_DEPENDENCE= NO }", false, "MvtCorpsRigideVide", nullptr, {absente}},
      {"unknown motion with its sub-block", "{ typeMvtCorpsRigide= Tourbillon } { Tourbillon= { vitesse= 3 } }",
       false, "Tourbillon", "MvtCorpsRigideVide", {}},
      {"unknown motion without sub-block", "{ typeMvtCorpsRigide= Tourbillon }", false, "Tourbillon",
       "MvtCorpsRigideVide", {"Le mot cle  Tourbillon n'a pas pu etre detecte dans le bloc Zone"}},
      {"known motion without sub-block", "{ typeMvtCorpsRigide= MvtCorpsRigideTranslation }", false,
       "MvtCorpsRigideTranslation", "MvtCorpsRigideTranslation",
       {"Le mot cle  MvtCorpsRigideTranslation n'a pas pu etre detecte dans le bloc Zone"}},
      {"a 300-character name kept whole", "{ typeMvtCorpsRigide= " + long300 + " }", false, long300,
       "MvtCorpsRigideVide", {"Le mot cle  " + long300 + " n'a pas pu etre detecte dans le bloc Zone"}},
  };
  for (const Cas& c : cas) {
    // The time 1.5 differs from the default 0, so the check at the end of the loop can tell
    // whether the motion received the zone's time during the reading.
    std::unique_ptr<Zone> z = lit("ZoneVide", c.texte, 1.5);
    ASSERT_TRUE(z);
    EXPECT_EQ(z->donneTimeDependence(), c.timeDependence) << c.nom;
    EXPECT_EQ(z->donneTypeMvtCorpsRigide(), c.type) << c.nom;
    EXPECT_EQ(lignes(erreurs), c.lignesErreur) << c.nom;
    if (!c.mouvement) {
      EXPECT_EQ(z->donneMvtCorpsRigide(), nullptr) << c.nom;
      // Without a motion setTemps changes only the time.
      z->setTemps(4);
      EXPECT_EQ(z->donneTemps(), 4) << c.nom;
      continue;
    }
    ASSERT_NE(z->donneMvtCorpsRigide(), nullptr) << c.nom;
    EXPECT_EQ(z->donneMvtCorpsRigide()->nomType(), c.mouvement) << c.nom;
    // The motion is evaluated at the zone's time.
    EXPECT_EQ(z->donneMvtCorpsRigide()->donneTemps(), 1.5) << c.nom;
  }
}

// ---------------------------------------------------------------------------
// Plane, box, tube, empty zone

TEST_F(Zones, PlaneZoneUsesItsNormalAsRead)
{
  std::unique_ptr<Zone> z = lit("ZonePlan", "{ plan= { dimension= 3 } { point= 0 0 0 } { normale= 0 0 2 } }");
  EXPECT_EQ(erreurs, "Zone :: Lire_MDF, Le mot cle typeMvtCorpsRigide n'a pas pu etre detecte dans le bloc Zone\n");
  // The distance is signed and multiplied by the normal's length: (0, 0, 1) times (0, 0, 2) gives
  // 2, although the point is 1 away. The plane zone keeps its normal as written, whereas the
  // rotation normalises its own.
  EXPECT_DOUBLE_EQ(z->Distance(vec({0, 0, 1})), 2.0);
  EXPECT_DOUBLE_EQ(z->Distance(vec({5, 5, -1})), -2.0);
  const double x[3] = {0, 0, 1};
  EXPECT_DOUBLE_EQ(z->Distance(x, 3), 2.0);
  // The zone is the half-space behind the normal, its plane included: z = 0 is in, and a point
  // 1e-9 in front of it is already out. The array form with two coordinates answers false.
  EXPECT_TRUE(z->Contiens_tu(vec({3, -1, 0})));
  EXPECT_TRUE(z->Contiens_tu(x, 2) == false);
  EXPECT_FALSE(z->Contiens_tu(vec({3, -1, 1e-9})));

  std::unique_ptr<Zone> sans = lit("ZonePlan", "");
  EXPECT_EQ(lignes(erreurs).back(), "la cle plan dans le bloc ZonePlan n'a pas ete detectee");
  // Without its plane the zone stays usable and contains nothing.
  EXPECT_FALSE(sans->Contiens_tu(vec({0, 0, 0})));
}

TEST_F(Zones, UnitCubeContainsItsInsideAndFaces)
{
  std::unique_ptr<Zone> z = lit("ZoneCube", faces(0, 1));
  // One point and the expected answer, put to both forms. The faces and the corner (0, 0, 0)
  // belong to the box, because a point on a plane counts as behind it, while an excess of 1e-12 is
  // enough to be outside.
  struct Cas {
    std::vector<double> x;
    bool dedans;
  };
  for (const Cas& c : std::vector<Cas>{{{0.5, 0.5, 0.5}, true},
                                       {{1.0, 0.5, 0.5}, true},
                                       {{0.0, 0.0, 0.0}, true},
                                       {{1.5, 0.5, 0.5}, false},
                                       {{0.5, -1e-12, 0.5}, false},
                                       {{0.5, 0.5, 1.0 + 1e-12}, false}}) {
    EXPECT_EQ(z->Contiens_tu(c.x.data(), 3), c.dedans) << c.x[0] << " " << c.x[1] << " " << c.x[2];
    EXPECT_EQ(z->Contiens_tu(vec({c.x[0], c.x[1], c.x[2]})), c.dedans);
  }
  // Two coordinates: refused with the dimension line.
  const double deux[2] = {0.5, 0.5};
  testing::internal::CaptureStderr();
  EXPECT_FALSE(z->Contiens_tu(deux, 2));
  EXPECT_FALSE(z->Contiens_tu(vec({0.5, 0.5})));
  EXPECT_EQ(lignes(testing::internal::GetCapturedStderr()),
            std::vector<std::string>(2, "ZoneCube :: Contiens_tu, la dimension n'est pas traitable !!!!"));
  // A box never read has no planes and contains nothing; one with a missing
  // plane contains nothing either.
  EXPECT_FALSE(ZoneCube().Contiens_tu(vec({0.5, 0.5, 0.5})));
  // Cuts the text at the second key, which leaves planes 2 to 6 and drops the face x = 0.
  std::unique_ptr<Zone> cinq = lit("ZoneCube", faces(0, 1).substr(faces(0, 1).find("{ plan_2")));
  // The capture keeps whatever the query writes off the test output; the text is not checked, just
  // the answer.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(cinq->Contiens_tu(vec({0.5, 0.5, 0.5})));
  testing::internal::GetCapturedStderr();
}

TEST_F(Zones, BoxMovedByItsTranslationAtEveryTime)
{
  // Read at time 2: the planes stand 2 further along x.
  std::unique_ptr<Zone> z = lit("ZoneCube", translation + faces(0, 1), 2.0);
  EXPECT_FALSE(z->Contiens_tu(vec({0.5, 0.5, 0.5})));
  EXPECT_TRUE(z->Contiens_tu(vec({2.5, 0.5, 0.5})));
  // setTemps moves the planes from where they stand: 2 more.
  z->setTemps(2.0);
  EXPECT_FALSE(z->Contiens_tu(vec({2.5, 0.5, 0.5})));
  EXPECT_TRUE(z->Contiens_tu(vec({4.5, 0.5, 0.5})));
  // A clone owns its motion and planes: the source may go.
  std::unique_ptr<Zone> copie(z->Clone());
  ASSERT_NE(copie->donneMvtCorpsRigide(), nullptr);
  EXPECT_NE(copie->donneMvtCorpsRigide(), z->donneMvtCorpsRigide());
  // The source is destroyed before the clone is asked, so a clone that pointed to the source's
  // motion or planes could not pass by luck. Moved once more at t = 1, it covers [5, 6].
  z.reset();
  EXPECT_TRUE(copie->Contiens_tu(vec({4.5, 0.5, 0.5})));
  copie->setTemps(1.0);
  EXPECT_TRUE(copie->Contiens_tu(vec({5.5, 0.5, 0.5})));
}

TEST_F(Zones, BoxTurnedByItsRotation)
{
  // A quarter turn about the z axis through the origin at t = 1.
  const std::string rotation = "{ typeMvtCorpsRigide= MvtCorpsRigideRotation } { MvtCorpsRigideRotation= "
                               "{ vitesse_rotation= 1.5707963267948966 } { plan_rotation= { dimension= 3 } "
                               "{ point= 0 0 0 } { normale= 0 0 1 } } } ";
  // The turn sends (x, y) to (-y, x), so the box covers x from -0.9 to -0.1 and y from 0.1 to 0.9.
  // The points asked are at least 0.4 from its faces, so the rounding of the sine and cosine
  // cannot change an answer.
  std::unique_ptr<Zone> z = lit("ZoneCube", rotation + faces(0.1, 0.9, 0.1, 0.9), 1.0);
  EXPECT_TRUE(z->Contiens_tu(vec({-0.5, 0.5, 0.5})));
  EXPECT_FALSE(z->Contiens_tu(vec({0.5, 0.5, 0.5})));
}

TEST_F(Zones, PlanePointFormAgreesWithTheVectorForm)
{
  std::mt19937 alea(3);
  std::uniform_real_distribution<double> u(-2, 2);
  // The tolerance is shared by all planes of the program. It is saved here and put back after the
  // loop, or later tests would judge their points with the last value used. The checks inside are
  // EXPECT, which do not leave the function, so the restoring line is reached even after a
  // failure.
  const double ancienne = Plan::tolerance;
  for (int essai = 0; essai < 200; ++essai) {
    // Multiples of 3 use no tolerance and even numbers use integer coordinates. The two conditions
    // combine over six tries, so exact coordinates are met both with and without a tolerance.
    Plan::tolerance = essai % 3 == 0 ? 0.0 : 0.3;
    // Integer coordinates make exact on-the-plane cases frequent.
    const auto tire = [&](bool entier) { return entier ? std::round(u(alea)) : u(alea); };
    const bool entier = essai % 2 == 0;
    const Plan p(vec({tire(entier), tire(entier), tire(entier)}), vec({tire(entier), tire(entier), tire(entier)}));
    const Vecteur<double> x = vec({tire(entier), tire(entier), tire(entier)});
    EXPECT_EQ(p.Sur_le_plan(x.element(0), 3), p.Sur_le_plan(x)) << essai;
    // The reference answer, written out from its definition: a negative product of the offset and
    // the normal means strictly behind the plane, and a point on the plane within the tolerance
    // counts too. Both forms are compared with this one value.
    const bool demi = (x - p.donnePoint()) * p.donneNormale() < 0.0 || p.Sur_le_plan(x);
    EXPECT_EQ(p.Dans_demi_espace(x.element(0), 3), demi) << essai;
    EXPECT_EQ(p.Dans_demi_espace(x), demi) << essai;
  }
  Plan::tolerance = ancienne;
}

TEST_F(Zones, TubeBetweenItsCapsAndStrictlyBetweenItsRadii)
{
  // The plane given is the top cap, at z = 1, and the height extends against the normal, so the
  // bottom cap is at z = 0. The inner radius is written as -0.5 on purpose: its absolute value is
  // kept.
  const auto tube = [](const char* normale, const char* hauteur) {
    return std::string("{ plan= { dimension= 3 } { point= 0 0 1 } { normale= ") + normale + " } } { hauteur= " +
           hauteur + " } { rayon_interne= -0.5 } { rayon_externe= 1 }";
  };
  struct Cas {
    const char* nom;
    const char* normale;
    const char* hauteur;
    std::vector<double> x;
    bool dedans;
  };
  // The caps belong to the tube but its two radii do not. At z = 1 the distance 0.75 is accepted,
  // while 0.5 and 1 are refused at mid-height, being equal to the inner and outer radius.
  for (const Cas& c : std::vector<Cas>{
           {"between the radii", "0 0 1", "1", {0.75, 0, 0.5}, true},
           {"on the top cap", "0 0 1", "1", {0, 0.75, 1}, true},
           {"on the bottom cap", "0 0 1", "1", {0, -0.75, 0}, true},
           {"inside the inner radius", "0 0 1", "1", {0.25, 0, 0.5}, false},
           {"above the top cap", "0 0 1", "1", {0.75, 0, 1.5}, false},
           {"below the bottom cap", "0 0 1", "1", {0.75, 0, -0.5}, false},
           {"on the inner radius", "0 0 1", "1", {0.5, 0, 0.5}, false},
           {"on the outer radius", "0 0 1", "1", {0, 1, 0.5}, false},
           {"negative height read as its absolute value", "0 0 1", "-1", {0.75, 0, 0.5}, true},
           {"normal shorter than 1", "0 0 0.9", "1", {0.75, 0, 0.5}, false},
       }) {
    std::unique_ptr<Zone> z = lit("ZoneTube", tube(c.normale, c.hauteur));
    EXPECT_EQ(z->Contiens_tu(c.x.data(), 3), c.dedans) << c.nom;
    EXPECT_EQ(z->Contiens_tu(vec({c.x[0], c.x[1], c.x[2]})), c.dedans) << c.nom;
  }
  std::unique_ptr<Zone> z = lit("ZoneTube", tube("0 0 1", "-1"));
  // The cast relies on the type asked of lit just above; it gives access to the values kept after
  // reading, where -1 has become 1 and -0.5 has become 0.5.
  auto* t = static_cast<ZoneTube*>(z.get());
  EXPECT_EQ(t->donneHauteur(), 1.0);
  EXPECT_EQ(t->donneRayonInterne(), 0.5);
  // The zone is dropped at once; what matters is the list of lines. The four missing keys are
  // reported in the order of the reading, after the line of the common reading, and none of them
  // stops it.
  lit("ZoneTube", "");
  EXPECT_EQ(lignes(erreurs), (std::vector<std::string>{
                                 "Zone :: Lire_MDF, Le mot cle typeMvtCorpsRigide n'a pas pu etre detecte dans le "
                                 "bloc Zone",
                                 "la cle plan dans le bloc ZoneTube n'a pas ete detectee",
                                 "la cle hauteur dans le bloc ZoneTube n'a pas ete detectee",
                                 "la cle rayon_interne dans le bloc ZoneTube n'a pas ete detectee",
                                 "la cle rayon_externe dans le bloc ZoneTube n'a pas ete detectee"}));
}

TEST_F(Zones, EmptyZoneContainsNothingAndHasNoDistance)
{
  std::unique_ptr<Zone> z = lit("ZoneVide", "");
  const double x[3] = {0, 0, 0};
  EXPECT_FALSE(z->Contiens_tu(x, 3));
  EXPECT_FALSE(z->Contiens_tu(vec({0, 0, 0})));
  testing::internal::CaptureStderr();
  EXPECT_EQ(z->Distance(x, 3), 0.0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Zone::Distance , a implementer dans la Zone :ZoneVide\n");
}

// ---------------------------------------------------------------------------
// Boolean combinations

TEST_F(Zones, OperatorTruthTableAndShortCut)
{
  // One row of the truth table. `bDemandee` tells whether the answer of A leaves the result open,
  // so that B has to be asked as well.
  struct Cas {
    const char* operateur;
    int a, b;
    bool resultat;
    bool bDemandee;
  };
  // SOUSTRACTION is A without B, and COMPLEMENTAIRE is the reverse, B without A. B is skipped when
  // A decides: A true settles UNION and COMPLEMENTAIRE, A false settles INTERSECTION and
  // SOUSTRACTION.
  const std::vector<Cas> table = {
      {"UNION", 0, 0, false, true},         {"UNION", 0, 1, true, true},
      {"UNION", 1, 0, true, false},         {"UNION", 1, 1, true, false},
      {"INTERSECTION", 0, 0, false, false}, {"INTERSECTION", 0, 1, false, false},
      {"INTERSECTION", 1, 0, false, true},  {"INTERSECTION", 1, 1, true, true},
      {"SOUSTRACTION", 0, 0, false, false}, {"SOUSTRACTION", 0, 1, false, false},
      {"SOUSTRACTION", 1, 0, true, true},   {"SOUSTRACTION", 1, 1, false, true},
      {"COMPLEMENTAIRE", 0, 0, false, true}, {"COMPLEMENTAIRE", 0, 1, true, true},
      {"COMPLEMENTAIRE", 1, 0, false, false}, {"COMPLEMENTAIRE", 1, 1, false, false},
  };
  for (const Cas& c : table) {
    std::unique_ptr<Zone> z = lit("ZoneOperateur", std::string("{ tabZone= A , B } { tabOPERATEUR= ") +
                                                       c.operateur + " } " + compteuse("A", c.a) +
                                                       compteuse("B", c.b));
    const std::string nom = std::string(c.operateur) + " " + std::to_string(c.a) + std::to_string(c.b);
    // Two zones need one operator, so the line about incompatible counts must not appear here. The
    // common reading still writes its own lines, which is why the whole text is not compared.
    EXPECT_EQ(erreurs.find("Attention"), std::string::npos) << nom << erreurs;
    // Reset after the reading and just before the query, so that the count covers this query
    // alone.
    ZoneCompteuse::questions = 0;
    const double x[3] = {0, 0, 0};
    EXPECT_EQ(z->Contiens_tu(x, 3), c.resultat) << nom;
    // A is asked in all the rows, so the count is 1 when B is skipped and 2 otherwise.
    EXPECT_EQ(ZoneCompteuse::questions, c.bDemandee ? 2 : 1) << nom;
  }
  // Three zones, UNION then INTERSECTION: (A or B) and C.
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b)
      for (int cc = 0; cc < 2; ++cc) {
        std::unique_ptr<Zone> z =
            lit("ZoneOperateur", "{ tabZone= A , B , C } { tabOPERATEUR= UNION , INTERSECTION } " +
                                     compteuse("A", a) + compteuse("B", b) + compteuse("C", cc));
        // The operators apply from left to right without priority. With A = 1, B = 0 and C = 0 the
        // result is (1 or 0) and 0, false; giving INTERSECTION priority would yield 1 or (0 and
        // 0), true.
        EXPECT_EQ(z->Contiens_tu(vec({0, 0, 0})), (a || b) && cc) << a << b << cc;
      }
}

TEST_F(Zones, OperatorDistancesBySigns)
{
  // The signed distances of A and B and the one expected for the combination. A negative value
  // means inside.
  struct Cas {
    const char* operateur;
    double a, b, resultat;
  };
  // UNION keeps the smaller value: 3 and 2 give 2. For SOUSTRACTION, -3 and 2 give -2: the point
  // is inside A and outside B, and the nearer boundary is B's, at 2. With -1 and 2 it is A's, at
  // 1, hence -1.
  const std::vector<Cas> table = {
      {"UNION", -1, 2, -1},         {"UNION", 3, 2, 2},
      {"INTERSECTION", -1, -3, -3}, {"INTERSECTION", -1, 2, 2}, {"INTERSECTION", 1, -2, 1},
      {"INTERSECTION", 1, 2, 2},    {"INTERSECTION", 0, 2, 0},
      {"SOUSTRACTION", -1, -3, 3},  {"SOUSTRACTION", -1, 2, -1}, {"SOUSTRACTION", -3, 2, -2},
      {"SOUSTRACTION", 1, -2, 1},   {"SOUSTRACTION", 1, 2, 1},
      {"COMPLEMENTAIRE", -1, -3, 1}, {"COMPLEMENTAIRE", -1, 2, 2}, {"COMPLEMENTAIRE", 2, -1, -2},
      {"COMPLEMENTAIRE", 1, -3, -3}, {"COMPLEMENTAIRE", 1, 2, 2},  {"COMPLEMENTAIRE", 1, 0, 1},
  };
  for (const Cas& c : table) {
    // The answer 0 passed to both sub-zones is irrelevant here, since the combination works from
    // the distances and their signs.
    std::unique_ptr<Zone> z = lit("ZoneOperateur", std::string("{ tabZone= A , B } { tabOPERATEUR= ") +
                                                       c.operateur + " } " + compteuse("A", 0, c.a) +
                                                       compteuse("B", 0, c.b));
    EXPECT_EQ(z->Distance(vec({0, 0, 0})), c.resultat) << c.operateur << " " << c.a << " " << c.b;
  }
}

TEST_F(Zones, OperatorCountsAndMissingPieces)
{
  const std::string attention =
      "ZoneOperateur::Lire_MDF, Attention : tab_Zone & tab_OPERATEUR n'ont pas des dimensions compatibles";
  // Two zones, no operator: both lines, then a union.
  std::unique_ptr<Zone> z = lit("ZoneOperateur", "{ tabZone= A , B } " + compteuse("A", 0) + compteuse("B", 1));
  // The operator zone's own reading, then each sub-zone's.
  std::vector<std::string> attendues(3, "Zone :: Lire_MDF, Le mot cle typeMvtCorpsRigide n'a pas pu etre detecte "
                                        "dans le bloc Zone");
  attendues.push_back("la cle tabOPERATEUR dans le bloc ZoneOperateur n'a pas ete detectee");
  attendues.push_back(attention);
  EXPECT_EQ(lignes(erreurs), attendues);
  // The missing operator is replaced by a union: with A = 0 and B = 1 an intersection would answer
  // false.
  EXPECT_TRUE(z->Contiens_tu(vec({0, 0, 0})));
  // Three operators for two zones: only the first is used.
  z = lit("ZoneOperateur", "{ tabZone= A , B } { tabOPERATEUR= INTERSECTION , UNION , UNION } " +
                               compteuse("A", 1) + compteuse("B", 0));
  EXPECT_EQ(lignes(erreurs).back(), attention);
  // With A = 1 and B = 0 the first operator, INTERSECTION, gives false, while a union would give
  // true; this shows which of the three operators is applied.
  EXPECT_FALSE(z->Contiens_tu(vec({0, 0, 0})));
  // No zone at all: every query refused after its line.
  z = lit("ZoneOperateur", "{ tabOPERATEUR= UNION }");
  EXPECT_EQ(lignes(erreurs).back(), attention);
  // An operator zone without sub-zones answers false or 0 and writes a line at each query, so
  // reading it is not fatal and the refusal happens when it is used.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(z->Contiens_tu(vec({0, 0, 0})));
  EXPECT_EQ(z->Distance(vec({0, 0, 0})), 0.0);
  EXPECT_EQ(lignes(testing::internal::GetCapturedStderr()),
            (std::vector<std::string>{
                "ZoneOperateur::Contiens_tu, Attention : tab_Zone & tab_OPERATEUR n'ont pas des dimensions compatibles",
                "ZoneOperateur::Distance, Attention : tab_Zone & tab_OPERATEUR n'ont pas des dimensions compatibles"}));
  // A missing sub-block, a block without type, an unknown type and an
  // unknown operator: empty zones and a union, each with its line.
  z = lit("ZoneOperateur", "{ tabZone= A , B , C , D } { tabOPERATEUR= UNION , OU , UNION } { B= { x= 1 } } "
                           "{ C= { typeZone= ZoneRonde } } " + compteuse("D", 1));
  // The motion line appears twice, for the operator zone and for D; the empty zones standing in
  // for A, B and C are not read. The index printed with OU counts from 0.
  EXPECT_EQ(lignes(erreurs), (std::vector<std::string>{
                                 "Zone :: Lire_MDF, Le mot cle typeMvtCorpsRigide n'a pas pu etre detecte dans le "
                                 "bloc Zone",
                                 "la cle A dans le bloc ZoneOperateur n'a pas ete detectee",
                                 "la cle typeZone dans le bloc ZoneOperateur n'a pas ete detectee",
                                 "la cle typeZone dans le bloc C n'est pas valide",
                                 "la cle ZoneRonde dans le bloc C n'a pas ete detectee",
                                 "Zone :: Lire_MDF, Le mot cle typeMvtCorpsRigide n'a pas pu etre detecte dans le "
                                 "bloc Zone",
                                 "la cle tabOPERATEUR[1] : OU dans le bloc ZoneOperateur n'a pas ete reconue !!!! "}));
  auto* o = static_cast<ZoneOperateur*>(z.get());
  ASSERT_EQ(o->donneZones().size(), 4u);
  // A place is kept for a zone that could not be read, filled with an empty zone. The positions of
  // the names, zones and operators thus stay aligned.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(o->donneZones()[i]->nomType(), "ZoneVide") << i;
  // 0 is the code of UNION, which also replaces the unknown operator. Three unions over empty
  // zones and D leave the answer to D, hence true.
  EXPECT_EQ(o->donneOperateurs(), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(o->donneNoms(), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_TRUE(z->Contiens_tu(vec({0, 0, 0})));
  // The point form takes three coordinates only.
  const double x[2] = {0, 0};
  testing::internal::CaptureStderr();
  EXPECT_FALSE(z->Contiens_tu(x, 2));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ZoneOperateur :: Contiens_tu, la dimension n'est pas traitable !!!!\n");
}

TEST_F(Zones, OperatorOfBoxesAndItsDeepClone)
{
  // A box between x0 and x1, with y and z from 0 to 1, written as a sub-zone: the name, the type,
  // then the block named after the type.
  const auto boite = [](const char* nom, double x0, double x1) {
    return std::string("{ ") + nom + "= { typeZone= ZoneCube } { ZoneCube= " + faces(x0, x1) + "} } ";
  };
  struct Cas {
    const char* operateur;
    bool a025, a075, a125;  // at x = 0.25, 0.75, 1.25
  };
  // A covers [0, 1] and B covers [0.5, 1.5], so the three points fall in A alone, in both and in B
  // alone. The three operators each accept a different one.
  for (const Cas& c : std::vector<Cas>{{"INTERSECTION", false, true, false},
                                       {"SOUSTRACTION", true, false, false},
                                       {"COMPLEMENTAIRE", false, false, true}}) {
    std::unique_ptr<Zone> z = lit("ZoneOperateur", std::string("{ tabZone= A , B } { tabOPERATEUR= ") +
                                                       c.operateur + " } " + boite("A", 0, 1) + boite("B", 0.5, 1.5));
    std::unique_ptr<Zone> copie(z->Clone());
    // The source goes before the questions, so the clone must own its sub-zones and not point to
    // those of the source.
    z.reset();
    EXPECT_EQ(copie->Contiens_tu(vec({0.25, 0.5, 0.5})), c.a025) << c.operateur;
    EXPECT_EQ(copie->Contiens_tu(vec({0.75, 0.5, 0.5})), c.a075) << c.operateur;
    EXPECT_EQ(copie->Contiens_tu(vec({1.25, 0.5, 0.5})), c.a125) << c.operateur;
  }
  // A real motion of the operator zone moves its sub-zones, which were read
  // at time 0: once when given, once more by the zone's own time.
  std::unique_ptr<Zone> z =
      lit("ZoneOperateur", "{ tabZone= A } " + translation + boite("A", 0, 1), 1.0);
  // The box [0, 1] is moved twice by 1 and covers [2, 3]. The point 1.5 would be inside after a
  // single move, so this pair of checks tells the two apart.
  EXPECT_TRUE(z->Contiens_tu(vec({2.5, 0.5, 0.5})));
  EXPECT_FALSE(z->Contiens_tu(vec({1.5, 0.5, 0.5})));
}

// ---------------------------------------------------------------------------
// List and field zones

TEST_F(Zones, ListKeepsTheFileOrderAndItsCloneIsSorted)
{
  // The first number is the count, 3, and is not stored among the values 7, 2 and 9.
  std::unique_ptr<Zone> z = lit("ZoneListe", "{ Liste= 3 7 2 9 }");
  auto* l = static_cast<ZoneListe*>(z.get());
  ASSERT_EQ(l->getTaille(), 3u);
  EXPECT_EQ((std::vector<unsigned>(l->getListe(), l->getListe() + 3)), (std::vector<unsigned>{7, 2, 9}));
  std::unique_ptr<Zone> copie(z->Clone());
  auto* c = static_cast<ZoneListe*>(copie.get());
  ASSERT_EQ(c->getTaille(), 3u);
  // A clone holds the same values in increasing order, so code that relies on the order of the
  // file must not work from a clone.
  EXPECT_EQ((std::vector<unsigned>(c->getListe(), c->getListe() + 3)), (std::vector<unsigned>{2, 7, 9}));
  // Two queries are made, one with three coordinates and one with none, and a single line is
  // expected for both together. Both answer false.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(z->Contiens_tu(vec({1, 2, 3})));
  EXPECT_FALSE(z->Contiens_tu(vec({})));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ZoneListe :: Contiens_tu, A FAIRE\n");

  z = lit("ZoneListe", "{ Liste= 0 }");
  // A count of 0 gives a null pointer and not an empty array, so the size has to be looked at
  // before the list is read.
  EXPECT_EQ(static_cast<ZoneListe*>(z.get())->getListe(), nullptr);
  z = lit("ZoneListe", "");
  EXPECT_EQ(lignes(erreurs).back(), "la cle Liste dans le bloc ZoneListe n'a pas ete detectee");
  EXPECT_EQ(static_cast<ZoneListe*>(z.get())->getTaille(), 0u);
}

TEST_F(Zones, FieldZoneThresholdsEntities)
{
  // Nodes from 1 (row 0 belongs to no node), elements from 0.
  ChampDefaut noeuds(4, 4, 1, 1, "Phi", 0, "P1_Scalaire_Par");
  ChampDefaut elements(3, 3, 1, 0, "Psi", 1, "P0_Scalaire_Par");
  // The node field has five values for four nodes. The 9 in row 0 belongs to none of them and is
  // far above the threshold, so a shift by one row would change the answer for node 1.
  const double vn[] = {9, 0.2, 0.5, 0.9, 0.7}, ve[] = {0.5, 0.7, 0.2};
  std::copy(vn, vn + 5, noeuds.getTableauValeurs());
  std::copy(ve, ve + 3, elements.getTableauValeurs());

  std::unique_ptr<Zone> z = lit("ZoneIssueDeChamp", "{ nom_Champ= Phi } { seuil= 0.5 }");
  auto* f = static_cast<ZoneIssueDeChamp*>(z.get());
  EXPECT_EQ(f->getNomChamp(), "Phi");
  // For this zone the second argument is the number of a node or element, not a dimension, and the
  // coordinates are not needed, hence the null pointer.
  EXPECT_FALSE(z->Contiens_tu(nullptr, 1));  // no field yet
  // The zone is given a pointer to a field that the test owns. The fields are declared before the
  // zone, so they outlive it.
  f->setChamp(&noeuds);
  struct Cas {
    Champ* champ;
    unsigned n;
    bool dedans;
  };
  // The threshold 0.5 is read in opposite directions. Nodes are in when their value is at most
  // 0.5, so 0.2 and 0.5 pass; elements are in when it is at least 0.5, so 0.5 and 0.7 pass.
  // Equality is accepted in both.
  for (const Cas& c : std::vector<Cas>{{&noeuds, 1, true},
                                       {&noeuds, 2, true},
                                       {&noeuds, 3, false},
                                       {&noeuds, 4, false},
                                       {&elements, 0, true},
                                       {&elements, 1, true},
                                       {&elements, 2, false}}) {
    f->setChamp(c.champ);
    EXPECT_EQ(z->Contiens_tu(nullptr, c.n), c.dedans) << c.champ->getNom() << " " << c.n;
  }
  EXPECT_FALSE(z->Contiens_tu(vec({0.5, 0.5, 0.5})));
  // Past the last entity: refused with a line.
  testing::internal::CaptureStderr();
  // The loop ended with the element field, whose entities are 0 to 2, so 3 is the first number
  // past the end. It must be refused before any value is read.
  EXPECT_FALSE(z->Contiens_tu(nullptr, 3));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ZoneIssueDeChamp :: Contiens_tu, l'entite 3 n'est pas dans le champ Psi\n");
  // Another entity code.
  ChampDefaut autre(2, 2, 1, 0, "Chi", 2, "P0_Scalaire_Par");
  f->setChamp(&autre);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(z->Contiens_tu(nullptr, 0));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ZoneIssueDeChamp :: Contiens_tu, l'Entite 2 n'est pas traitee\n");
  // A copy shares the field.
  f->setChamp(&noeuds);
  std::unique_ptr<Zone> copie(z->Clone());
  // The copy answers for node 1 without a setChamp of its own, so cloning carries the field along.
  EXPECT_TRUE(copie->Contiens_tu(nullptr, 1));

  // "seuil" without "nom_Champ": only the name's line, the threshold kept.
  z = lit("ZoneIssueDeChamp", "{ seuil= 0.8 }");
  // The reading of the name comes first, and without it the threshold is not taken from the block:
  // it stays at 0.0 although 0.8 is written.
  EXPECT_EQ(lignes(erreurs).back(), "Le cle nom_Champ n'est pas detectee dans le bloc ZoneIssueDeChamp");
  EXPECT_EQ(static_cast<ZoneIssueDeChamp*>(z.get())->donneSeuil(), 0.0);
  z = lit("ZoneIssueDeChamp", "{ nom_Champ= Phi }");
  EXPECT_EQ(lignes(erreurs).back(), "Le cle seuil n'est pas detectee dans le bloc ZoneIssueDeChamp");
}

// ---------------------------------------------------------------------------
// Printed text

TEST_F(Zones, PrintOfABoxWithARotation)
{
  // Cutting the faces before the third key leaves two planes. The box still has six places, and
  // the four that were not read are printed as empty planes.
  std::unique_ptr<Zone> z =
      lit("ZoneCube", "{ TIME_DEPENDENCE= YES } { typeMvtCorpsRigide= MvtCorpsRigideRotation } "
                      "{ MvtCorpsRigideRotation= { vitesse_rotation= 0.5 } { plan_rotation= { dimension= 3 } "
                      "{ point= 1 0 0 } { normale= 0 0 2 } } } " +
                          faces(0, 1).substr(0, faces(0, 1).find("{ plan_3")));
  // The step is set after the reading, so the 0.25 expected in the text can come from this call
  // alone.
  z->set_de_temps(0.25);
  std::ostringstream flux;
  flux << *z;
  // The text is compared exactly, including the space after "x0 :" and the blank lines, so an
  // editor that trims trailing spaces would break the test. The rotation's normal is printed as
  // (0, 0, 1) after normalisation, and its matrix is the identity because the time is 0.
  const char* attendu = R"(mon_type : ZoneCube
TIME_DEPENDENCE : YES
pas_de_temps : 0.25
temps_total : 0
typeMvtCorpsRigide : MvtCorpsRigideRotation
le_MvtCorpsRigide : temps : 0
vitesse_rotation : 0.5
plan_rotation : x0 : 
( 1 )
( 0 )
( 0 )

n : 
( 0 )
( 0 )
( 1 )


matrice_rotation : ( 1 0 0 )
( 0 1 0 )
( 0 0 1 )


nb_plan : 6
tab_plan[0] : x0 : 
( 0 )
( 0 )
( 0 )

n : 
( -1 )
( 0 )
( 0 )


tab_plan[1] : x0 : 
( 1 )
( 0 )
( 0 )

n : 
( 1 )
( 0 )
( 0 )


tab_plan[2] : plan_vide

tab_plan[3] : plan_vide

tab_plan[4] : plan_vide

tab_plan[5] : plan_vide

)";
  EXPECT_EQ(flux.str(), attendu);

  // The other classes' own lines.
  std::ostringstream liste, vide;
  // The zone returned by lit is a temporary that lives until the end of the statement, long enough
  // to be printed.
  liste << *lit("ZoneListe", "{ Liste= 2 4 1 }");
  // The count 2 is printed as the size, and the values 4 and 1 follow in the order of the file.
  // The null motion is printed as NULL.
  EXPECT_NE(liste.str().find("le_MvtCorpsRigide : NULL\ntaille : 2\nListe[0] = 4\nListe[1] = 1\n"), std::string::npos)
      << liste.str();
  std::unique_ptr<Zone> o = lit("ZoneOperateur", "{ tabZone= A , B } { tabOPERATEUR= SOUSTRACTION } " +
                                                     compteuse("A", 1) + compteuse("B", 1));
  std::ostringstream op;
  op << *o;
  // The sub-zones are printed in full between their names and the operators, so the text of A
  // starts right after "tab_Zone". The operators come back as names and not as their codes.
  EXPECT_NE(op.str().find("tab_nomZone : A , B\ntab_Zone : \nmon_type : ZoneCompteuse\n"), std::string::npos)
      << op.str();
  EXPECT_NE(op.str().find("\ntab_OPERATEUR : SOUSTRACTION\n"), std::string::npos) << op.str();
}

} // namespace
