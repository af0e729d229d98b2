// The screw zones: the single screw's inside test (axial range, core and
// flight radii, flight windows with their wrap-around, hand, flight count),
// the twin-screw sections (one flight, two lobes, the kneading block), their
// turn in time, the refusals of a degenerate screw, the warnings kept from
// the reading and the queries, and the printed text.
#include "commun/BlocsEssai.h"
#include "commun/EnregistrementEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/zones/Zone.h"
#include "geometrie/zones/ZonesVis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iomanip>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr double pi = 3.14159265358979323846;

// Splits a captured stream into its lines. An empty text gives an empty vector and a final newline
// adds no empty entry, so line counts and back() refer to real messages; back() on an empty result
// would be undefined.
std::vector<std::string> lignesVis(const std::string& texte)
{
  std::vector<std::string> r;
  std::istringstream flux(texte);
  for (std::string l; std::getline(flux, l);) r.push_back(l);
  return r;
}

// Seventeen significant digits let a double come back unchanged from the text. The stream default
// of six would shift the derived widths, and with them the section angle that the zone computes
// back.
std::string nombre(double x)
{
  std::ostringstream s;
  s << std::setprecision(17) << x;
  return s.str();
}

// The plane through the origin with the normal (1, 0, 0): the screw frame
// has the rows (1, 0, 0), (0, 0, -1), (0, 1, 0), so the screw coordinates
// (y0, y1, y2) are the global point (y0, y2, -y1).
const std::string planX = "{ plan= { dimension= 3 } { point= 0 0 0 } { normale= 1 0 0 } } ";

// Turns screw coordinates into the global point to query. For example the screw point (0, 0, 1.5),
// at θ = π/2 in the section, becomes the global point (0, 1.5, 0), and (0, 1.5, 0) becomes (0, 0,
// -1.5).
Vecteur<double> global(double y0, double y1, double y2)
{
  Vecteur<double> x(3);
  *x.element(0) = y0;
  *x.element(1) = y2;
  *x.element(2) = -y1;
  return x;
}

// The flight width that gives the section angle β (at the outer radius).
double largeurPourAngle(double L0, double rayon_externe, double beta)
{
  // The helix angle at the outer radius is α = atan(L0 / (2π R)), and a width w covers the section
  // angle w / (R sin α); this is that relation solved for w. With L0 = 10, R = 2 and β = 1: tan α
  // = 0.796, sin α = 0.623, w = 1.245.
  return beta * rayon_externe * std::sin(std::atan(L0 / (2 * pi * rayon_externe)));
}

// The keys of a single screw with usable defaults, so that a case changes just the field it is
// about. One test fills it by position, so the order of the fields must stay as it is.
struct Vis {
  // beta is the section angle of a flight in radians, not a key of the block: texte() converts it
  // to largeur_filet.
  double L0 = 10, rayon_interne = 1, rayon_externe = 2, beta = 1.0, sens = 1, v_rot = 0;
  unsigned nb_pas = 2, nb_filet = 1;

  std::string texte() const
  {
    std::ostringstream s;
    // The rotation speed goes inside its own Rotation block; a vitesse_rotation key at the level
    // of the zone is not taken as the speed.
    s << planX << "{ L0= " << L0 << " } { nb_pas= " << nb_pas << " } { rayon_interne= " << rayon_interne
      << " } { rayon_externe= " << rayon_externe << " } { largeur_filet= "
      << nombre(largeurPourAngle(L0, rayon_externe, beta)) << " } { nb_filet= " << nb_filet << " } { sens= " << sens
      << " } { Rotation= { vitesse_rotation= " << nombre(v_rot) << " } } ";
    return s.str();
  }
};

// A twin screw: rayon_interne 1, rayon_externe 2, L0 10, nb_pas periods,
// the given width (absent when negative).
std::string biVis(double largeur, const std::string& autres = "", unsigned nb_pas = 1)
{
  std::ostringstream s;
  s << planX << "{ L0= 10 } { nb_pas= " << nb_pas << " } { rayon_interne= 1 } { rayon_externe= 2 } ";
  // A width of 0 is still written; a negative one leaves the key out, which is how the tests reach
  // the missing-key branch.
  if (largeur >= 0) s << "{ largeur_filet= " << nombre(largeur) << " } ";
  return s.str() + autres;
}

// The width of the two-lobe section with rayon_externe sin(β/2) = 0.5: the
// flank circles are centred at (∓3, 0) with the radius 4.
const double largeurLobes = largeurPourAngle(10, 2, 2 * std::asin(0.25));

// Shared fixture: lit() builds a zone from text, and the messages of the latest reading stay in
// erreurs and sortie until the next captured one.
class ZonesVis : public testing::Test, protected BlocsEssai {
protected:
  ZonesVis() : BlocsEssai("Z") {}

  // A zone of the type at the time t, read from the block; what the reading
  // wrote goes to `erreurs` (error stream) and `sortie` (standard output).
  std::unique_ptr<Zone> lit(const std::string& type, const std::string& texte, double t = 0.0)
  {
    // The factory returns a raw pointer that the test then owns; an unknown type is expected to
    // show up as null, and the null is handed back rather than dereferenced.
    std::unique_ptr<Zone> z(Zone::creeZone(type));
    EXPECT_TRUE(z) << type;
    if (!z) return z;
    // The time is set before the block is read, so a zone meant for another instant is built again
    // through lit() instead of being moved in time afterwards.
    z->setTemps(t);
    std::unique_ptr<ManagerDeFichier> b = bloc(texte);
    if (capture) {
      // Google Test allows one capture per stream at a time. Both are closed again before lit()
      // returns, so a test may open its own capture around a query.
      testing::internal::CaptureStderr();
      testing::internal::CaptureStdout();
    }
    z->Lire_MDF(b.get());
    if (capture) {
      sortie = testing::internal::GetCapturedStdout();
      erreurs = testing::internal::GetCapturedStderr();
    }
    // The block reader is destroyed on return, so later queries run on what the zone took from it
    // during the reading.
    return z;
  }

  std::string erreurs, sortie;
  // When false, messages go straight to the real streams, and erreurs and sortie keep their former
  // content.
  bool capture = true;
};

// Fixture for the tests where the process must exit.
class ZonesVisMort : public ZonesVis {
protected:
  // A death test matches what its child process writes to the error stream. With the capture on,
  // the message would go to the capture's file and the child would exit before releasing it, so
  // nothing would match.
  ZonesVisMort() { capture = false; }
};

// ---------------------------------------------------------------------------
// The single screw

TEST_F(ZonesVis, SingleScrewInsideTestTable)
{
  // Screw coordinates of the point; the zone at time t.
  struct Cas {
    const char* nom;
    Vis vis;
    double t;
    double y0, y1, y2;
    bool dedans;
  };
  // With these values a flight is centred at θ = π/2 on the plane and spans β/2 = 0.5 to each
  // side. The axial range is [0, L0 * nb_pas] = [0, 20].
  Vis base;  // L0 10, two pitches, core 1, flights to 2, β = 1, one flight
  Vis sansPas = base, sansFilet = base, troisFilets = base, deuxFilets = base, inverse = base, tournant = base;
  sansPas.nb_pas = 0;
  sansFilet.nb_filet = 0;
  troisFilets.nb_filet = 3;
  deuxFilets.nb_filet = 2;
  inverse.sens = -1;
  tournant.beta = 0.4;
  tournant.v_rot = 1;
  // The window is centred at π/2 plus the phase v_rot * t, here 2π + 0.1, and spans 0.2 to each
  // side. An angle θ = 0.2 must therefore be recognised as 2π + 0.2, while 0.35 falls just past
  // the end.
  const double enveloppe = 3 * pi / 2 + 0.1;  // φ: the window [2π - 0.1, 2π + 0.3]
  const double c = 1.5;                       // between the core and the tips
  const auto polaire = [&](double y0, double r, double theta) {
    return std::vector<double>{y0, r * std::cos(theta), r * std::sin(theta)};
  };
  // The bounds are inclusive: points exactly on the plane, on the last pitch, on the core radius
  // and on the tip radius count as inside, and a step of 1e-9 beyond leaves. Along the axis the
  // flight turns by 2π y0 / L0 times the hand: at y0 = 2.5 by π/2, which puts it at θ = π for sens
  // 1 and at θ = 0 for sens -1.
  std::vector<Cas> cas = {
      {"core on the plane", base, 0, 0, 0.5, 0, true},
      {"flight on the plane", base, 0, 0, 0, c, true},
      {"channel on the plane", base, 0, 0, 0, -c, false},
      {"core at the end of the pitches", base, 0, 20, 0.5, 0, true},
      {"core just beyond the pitches", base, 0, 20 + 1e-9, 0.5, 0, false},
      {"core just before the plane", base, 0, -1e-9, 0.5, 0, false},
      {"on the core radius", base, 0, 0, 0, -1, true},
      {"on the tip radius in the flight", base, 0, 0, 0, 2, true},
      {"on the tip radius in the channel", base, 0, 0, 0, -2, false},
      {"just beyond the tips", base, 0, 0, 0, 2 + 1e-9, false},
      {"no flight: between the radii", sansFilet, 0, 0, 0, c, false},
      {"no flight: core", sansFilet, 0, 0, 0.5, 0, true},
      {"three flights: between the radii", troisFilets, 0, 0, 0, c, false},
      {"three flights: core", troisFilets, 0, 0, 0, 0.5, true},
      {"second flight", deuxFilets, 0, 0, 0, -c, true},
      {"between two flights", deuxFilets, 0, 0, c, 0, false},
      {"a quarter pitch on, θ = π/2", base, 0, 2.5, 0, c, false},
      {"a quarter pitch on, θ = π", base, 0, 2.5, -c, 0, true},
      {"inverse hand, a quarter pitch on, θ = 0", inverse, 0, 2.5, c, 0, true},
      {"inverse hand, a quarter pitch on, θ = π", inverse, 0, 2.5, -c, 0, false},
      {"no pitch: core on the plane", sansPas, 0, 0, 0.5, 0, true},
      {"no pitch: flight on the plane", sansPas, 0, 0, 0, c, true},
      {"no pitch: core off the plane", sansPas, 0, 1e-9, 0.5, 0, false},
  };
  // The window that passes 2π.
  for (const auto& [theta, dedans] : std::vector<std::pair<double, bool>>{
           {0.2, true}, {2 * pi - 0.05, true}, {0.35, false}, {2 * pi - 0.15, false}}) {
    const std::vector<double> y = polaire(0, c, theta);
    // With v_rot = 1 the time is the phase itself, so the envelope value is passed as t.
    cas.push_back({"wrap-around window", tournant, enveloppe, y[0], y[1], y[2], dedans});
  }
  for (const Cas& k : cas) {
    std::unique_ptr<Zone> z = lit("ZoneVis", k.vis.texte(), k.t);
    ASSERT_TRUE(z);
    const Vecteur<double> x = global(k.y0, k.y1, k.y2);
    EXPECT_EQ(z->Contiens_tu(x), k.dedans) << k.nom << " (θ " << std::atan2(k.y2, k.y1) << ")";
    // The overload taking a raw pointer and a dimension must agree with the one taking a vector.
    EXPECT_EQ(z->Contiens_tu(x.element(0), 3), k.dedans) << k.nom;
    std::unique_ptr<Zone> copie(z->Clone());
    // The original is destroyed before the clone is queried, so a clone that shared its plane or
    // its frame matrix by pointer would be caught here.
    z.reset();
    EXPECT_EQ(copie->Contiens_tu(x), k.dedans) << k.nom << ", clone";
  }
}

// Uses a plane away from the origin and a normal of length 5, which the other tests do not have.
TEST_F(ZonesVis, SingleScrewFrameFollowsThePlane)
{
  // An axis along +z through (1, 1, 0): the frame is PassCart2Sph of the
  // normal, the core stands on the normal's side only.
  std::unique_ptr<Zone> z =
      lit("ZoneVis", "{ plan= { dimension= 3 } { point= 1 1 0 } { normale= 0 0 5 } } { L0= 4 } { nb_pas= 1 } "
                     "{ rayon_interne= 0.5 } { rayon_externe= 1 } { largeur_filet= 0.1 } { nb_filet= 1 }");
  auto* vis = static_cast<ZoneVis*>(z.get());
  const Matrice<double> attendue = PassCart2Sph(vis->donnePlan().donneNormale());
  // Exact equality is meant: the same function on the same normal must give the same bits.
  for (int k = 0; k < 9; ++k) EXPECT_EQ(*vis->donneMatricePassage().element(k), *attendue.element(k)) << k;
  // The point is 0.2 from the axis and 3 above the plane, in a range of [0, 4]. If the length 5 of
  // the normal scaled the axial coordinate, it would read 15 and fall outside.
  const double coeur[3] = {1.2, 1, 3};
  EXPECT_TRUE(z->Contiens_tu(coeur, 3));
  // One point for each bound: below the plane, above the single pitch of 4, and 1.5 from the axis
  // where the tips end at 1.
  const double dessous[3] = {1.2, 1, -0.1}, dessus[3] = {1.2, 1, 4.1}, loin[3] = {2.5, 1, 2};
  EXPECT_FALSE(z->Contiens_tu(dessous, 3));
  EXPECT_FALSE(z->Contiens_tu(dessus, 3));
  EXPECT_FALSE(z->Contiens_tu(loin, 3));
  // The derived angles of the reading.
  const double alpha = std::atan(4 / (2 * pi * 1));
  EXPECT_DOUBLE_EQ(vis->donneAngleHelice(), alpha);
  // The width is measured across the flight. Dividing by cos α gives its extent along the axis,
  // and dividing by R sin α its angle in the section; R is 1 here, so it does not appear in the
  // next formula.
  EXPECT_DOUBLE_EQ(vis->donneLargeurAxiale(), 0.1 / std::cos(alpha));
  EXPECT_DOUBLE_EQ(vis->donneAngleLargeur(), 0.1 / std::sin(alpha));
  // No "Rotation" block: no speed even with the key elsewhere.
  EXPECT_EQ(vis->donneVitesseRotation(), 0.0);
}

TEST_F(ZonesVis, SingleScrewMissingKeysAndAbsoluteValues)
{
  // Several keys are left out on purpose. The speed stands outside a Rotation block and must be
  // ignored, and the negative lengths are read as 10 and 2.
  std::unique_ptr<Zone> z = lit("ZoneVis", planX + "{ L0= -10 } { rayon_externe= -2 } { vitesse_rotation= 3 }");
  // The whole list is compared, so the order in which the keys are looked up is fixed too. The
  // absent sens and Rotation produce no line: they are optional.
  EXPECT_EQ(lignesVis(erreurs),
            (std::vector<std::string>{
                "Zone :: Lire_MDF, Le mot cle typeMvtCorpsRigide n'a pas pu etre detecte dans le bloc Zone",
                "la cle nb_pas dans le bloc ZoneVis n'a pas ete detectee",
                "la cle rayon_interne dans le bloc ZoneVis n'a pas ete detectee",
                "la cle largeur_filet dans le bloc ZoneVis n'a pas ete detectee",
                "la cle nb_filet dans le bloc ZoneVis n'a pas ete detectee"}));
  EXPECT_EQ(sortie, "");
  auto* vis = static_cast<ZoneVis*>(z.get());
  EXPECT_DOUBLE_EQ(vis->donneAngleHelice(), std::atan(10 / (2 * pi * 2)));
  EXPECT_EQ(vis->donneVitesseRotation(), 0.0);
  // No pitch counted: only the plane's axis point (the core of radius 0).
  EXPECT_TRUE(z->Contiens_tu(global(0, 0, 0)));
  EXPECT_FALSE(z->Contiens_tu(global(1, 0, 0)));
  EXPECT_FALSE(z->Contiens_tu(global(0, 0, 0.5)));

  // Without "plan" the reading stops in the frame's builder.
  capture = false;
  EXPECT_EXIT(lit("ZoneVis", "{ L0= 1 } { rayon_externe= 1 }"), testing::ExitedWithCode(1),
              "la cle plan dans le bloc ZoneVis n'a pas ete detectee\n(.|\n)*PassCart2Sph, erreur de dimension");
}

// ---------------------------------------------------------------------------
// Twin screws

TEST_F(ZonesVis, OneFlightTwinScrew)
{
  const double alpha = std::atan(10 / (2 * pi * 2));
  // For one flight the tip angle follows from the radii alone: β = π - 2 acos((rayon_interne +
  // rayon_externe) / (2 rayon_externe)) = π - 2 acos(3 / 4) = 1.696. The width read, 0.3, does not
  // enter.
  const double beta = pi - 2 * std::acos(0.75);
  std::unique_ptr<Zone> z = lit("ZoneBiVisMonoFilet", biVis(0.3, "{ sens= 1 } { rot_init= 0 }"));
  auto* mono = static_cast<ZoneBiVisMonoFilet*>(z.get());
  EXPECT_NEAR(mono->donneAngleLargeur(), beta, 1e-12);
  EXPECT_NEAR(mono->donneAngleLargeur(), 1.6961, 1e-4);
  // The width is recomputed from that angle as R sin α β, about 2.11, and replaces the 0.3 of the
  // block.
  EXPECT_NEAR(mono->donneLargeurFilet(), 2 * std::sin(alpha) * beta, 1e-12);
  // The axial width keeps the width read.
  EXPECT_DOUBLE_EQ(mono->donneLargeurAxiale(), 0.3 / std::cos(alpha));
  std::ostringstream largeur;
  // The expected number goes through a stream of default precision, as the notice prints six
  // significant digits and not the full value.
  largeur << mono->donneLargeurFilet();
  EXPECT_EQ(sortie, "ZoneBivisMonoFilet::Lire_MDF, Modification de largeur_filet : " + largeur.str() + "\n");
  // The flank circles: centred at the ends of the tip arc, radius 3.
  EXPECT_NEAR(mono->donneCentresFlancs()[0], -1.5, 1e-12);
  EXPECT_NEAR(mono->donneCentresFlancs()[1], std::sqrt(4 - 2.25), 1e-12);
  EXPECT_NEAR(mono->donneCentresFlancs()[2], 1.5, 1e-12);
  EXPECT_EQ(mono->donneRayonFlancs(), 3.0);

  struct Cas {
    const char* nom;
    double rot_init;
    double x[3];
    bool dedans;
  };
  // These points are global, so the second coordinate is y2 and the third is -y1. The point at y2
  // = -1.05 is 2.81 from both flank centres, less than the radius 3, and yet outside: the flank
  // circles alone do not decide, the root sector opposite the flight must be excluded as well.
  for (const Cas& k : std::vector<Cas>{{"the flight", 0, {0, 1.9, 0}, true},
                                       {"the root sector", 0, {0, -1.5, 0}, false},
                                       {"the root sector within both flanks", 0, {0, -1.05, 0}, false},
                                       {"the core", 0, {0, -0.9, 0}, true},
                                       {"beyond the tips", 0, {0, 2.05, 0}, false},
                                       {"beside the flight, beyond its flank", 0, {0, 0, 1.9}, false},
                                       {"before the plane", 0, {-0.1, 0, 0.5}, false},
                                       {"turned by π/2: the flight at θ = π", pi / 2, {0, 0, 1.9}, true},
                                       {"turned by π/2: the channel at θ = 0", pi / 2, {0, 0, -1.9}, false},
                                       {"turned by π: the flight", pi, {0, -1.9, 0}, true},
                                       {"turned by π: the root sector", pi, {0, 1.9, 0}, false}}) {
    // A new zone for each case, as the initial angle is a key of the block. It adds to θ: with π/2
    // the flight moves from θ = π/2 to θ = π, the global point (0, 0, 1.9).
    std::unique_ptr<Zone> zk =
        lit("ZoneBiVisMonoFilet", biVis(0.3, "{ rot_init= " + nombre(k.rot_init) + " }"));
    EXPECT_EQ(zk->Contiens_tu(k.x, 3), k.dedans) << k.nom;
  }

  // Without a width: its missing-key line, no replacement line, the same
  // width.
  z = lit("ZoneBiVisMonoFilet", biVis(-1));
  // The missing-key line has to be the last one, and the empty standard output shows that the
  // notice of a replaced width is tied to a width having been read.
  EXPECT_EQ(lignesVis(erreurs).back(), "la cle largeur_filet dans le bloc ZoneBiVisMonoFilet n'a pas ete detectee");
  EXPECT_EQ(sortie, "");
  EXPECT_NEAR(static_cast<ZoneBiVisMonoFilet*>(z.get())->donneAngleLargeur(), beta, 1e-12);
}

TEST_F(ZonesVis, TwoLobeTwinScrew)
{
  std::unique_ptr<Zone> z = lit("ZoneBiVisBiFilet", biVis(largeurLobes));
  // Unlike the one-flight screw, the two-lobe screw keeps the width it is given, so no notice is
  // expected.
  EXPECT_EQ(sortie, "");
  auto* bi = static_cast<ZoneBiVisBiFilet*>(z.get());
  // With s = R sin(β/2) = 0.5 the centres lie at ∓(R² - r²) / (2 (r - s)) = ∓3 / (2 * 0.5) = ∓3.
  // The radius 3 + 1 = 4 makes the arc touch the core at (1, 0) and reach the end of the tip at
  // (0.5, 1.936), which is also 4 away from (-3, 0).
  EXPECT_NEAR(bi->donneCentresFlancs()[0], -3, 1e-12);
  EXPECT_NEAR(bi->donneCentresFlancs()[2], 3, 1e-12);
  EXPECT_NEAR(bi->donneRayonFlancs(), 4, 1e-12);
  struct Cas {
    const char* nom;
    double t;  // v_rot 1
    double x[3];
    bool dedans;
  };
  const std::string tournant = "{ Rotation= { vitesse_rotation= 1 } }";
  // The lobes lie along ±y2. Between them the point y1 = -1.5 is 4.5 from the centre (3, 0),
  // beyond the radius 4. A quarter turn in time and a quarter pitch along the axis both turn the
  // section by π/2, so the same pair of points swaps its answers.
  for (const Cas& k : std::vector<Cas>{{"lobe +", 0, {0, 1.9, 0}, true},
                                       {"lobe -", 0, {0, -1.9, 0}, true},
                                       {"between the lobes +", 0, {0, 0, 1.5}, false},
                                       {"between the lobes -", 0, {0, 0, -1.5}, false},
                                       {"core +", 0, {0, 0, 0.9}, true},
                                       {"core -", 0, {0, 0, -0.9}, true},
                                       {"beyond the tips", 0, {0, 2.1, 0}, false},
                                       {"beyond the period", 0, {10.01, 1.9, 0}, false},
                                       {"a quarter turn: the old lobe", pi / 2, {0, 1.9, 0}, false},
                                       {"a quarter turn: the new lobe", pi / 2, {0, 0, -1.9}, true},
                                       {"a quarter pitch on: the helix turned it", 0, {2.5, 1.9, 0}, false},
                                       {"a quarter pitch on: the lobe", 0, {2.5, 0, -1.9}, true}}) {
    std::unique_ptr<Zone> zk = lit("ZoneBiVisBiFilet", biVis(largeurLobes, tournant), k.t);
    EXPECT_EQ(zk->Contiens_tu(k.x, 3), k.dedans) << k.nom;
  }
}

// A kneading block is a straight prism: the section found at the plane must hold at any height
// within its range.
TEST_F(ZonesVis, KneadingBlockIsTheSameAlongTheAxisAndEndsAtItsBlocks)
{
  // Blocks of 3 on a pitch of 10: the range ends at 2 * 3.
  const std::string texte = biVis(largeurLobes, "{ L1= 3 } ", 2);
  std::unique_ptr<Zone> z = lit("ZoneBiVisMalaxeur", texte);
  ASSERT_EQ(lignesVis(erreurs).size(), 1u) << erreurs;  // the motion line only
  // A fixed seed repeats the same points from run to run.
  std::mt19937 alea(3);
  std::uniform_real_distribution<double> u(-2.2, 2.2), axe(0, 6);
  int dedans = 0;
  for (int essai = 0; essai < 200; ++essai) {
    const double y1 = u(alea), y2 = u(alea);
    const bool reference = z->Contiens_tu(global(0, y1, y2));
    dedans += reference;
    // 6.0 is included because the end of the last block belongs to the range; 6.001 must be
    // outside whatever the section answers.
    for (double y0 : {axe(alea), axe(alea), 6.0}) EXPECT_EQ(z->Contiens_tu(global(y0, y1, y2)), reference) << y0;
    EXPECT_FALSE(z->Contiens_tu(global(6.001, y1, y2)));
  }
  // Guards against a comparison of nothing but outside points. The core alone fills π / 4.4²,
  // about 16 % of the sampled square, or some 32 of the 200 points.
  EXPECT_GT(dedans, 20);
  // The same lobes as the two-lobe screw at its plane.
  EXPECT_TRUE(z->Contiens_tu(global(5, 0, 1.9)));
  EXPECT_FALSE(z->Contiens_tu(global(5, 1.5, 0)));

  // Without "L1": its line, and only the plane itself is in the range.
  z = lit("ZoneBiVisMalaxeur", biVis(largeurLobes));
  EXPECT_EQ(lignesVis(erreurs).back(), "la cle L1 dans le bloc ZoneBiVisMalaxeur n'a pas ete detectee");
  EXPECT_TRUE(z->Contiens_tu(global(0, 0, 1.9)));
  // The point lies well inside the core radius, so it is the axial range, of length 0 without L1,
  // that refuses it.
  EXPECT_FALSE(z->Contiens_tu(global(0.5, 0, 0.5)));
}

TEST_F(ZonesVis, TwinScrewMissingKeysNameTheirClass)
{
  for (const char* type : {"ZoneBiVisMonoFilet", "ZoneBiVisBiFilet", "ZoneBiVisMalaxeur"}) {
    const std::string classe = type;
    // The zone itself is dropped; what counts is the text left in erreurs. A hand of 5 is read
    // without any message.
    lit(type, planX + "{ L0= 10 } { rayon_externe= 2 } { rayon_interne= 1 } { sens= 5 }");
    std::vector<std::string> attendues = {
        "Zone :: Lire_MDF, Le mot cle typeMvtCorpsRigide n'a pas pu etre detecte dans le bloc Zone"};
    // The block length is looked up before nb_pas and largeur_filet, so its line comes second. No
    // line names nb_filet: the number of flights is fixed by the class of a twin screw.
    if (classe == "ZoneBiVisMalaxeur") attendues.push_back("la cle L1 dans le bloc ZoneBiVisMalaxeur n'a pas ete detectee");
    for (const char* cle : {"nb_pas", "largeur_filet"})
      attendues.push_back(std::string("la cle ") + cle + " dans le bloc " + classe + " n'a pas ete detectee");
    EXPECT_EQ(lignesVis(erreurs), attendues) << type;
  }
}

// ---------------------------------------------------------------------------
// Every class

TEST_F(ZonesVis, OneFullTurnGivesTheAnswersOfTimeZero)
{
  struct Cas {
    const char* type;
    std::string texte;
  };
  const std::string rotation = "{ Rotation= { vitesse_rotation= 0.7 } } ";
  const std::vector<Cas> cas = {
      {"ZoneVis", planX + "{ L0= 10 } { nb_pas= 1 } { rayon_interne= 1 } { rayon_externe= 2 } "
                          "{ largeur_filet= 0.5 } { nb_filet= 2 } " + rotation},
      {"ZoneBiVisMonoFilet", biVis(0.3, "{ rot_init= 0.4 } " + rotation)},
      {"ZoneBiVisBiFilet", biVis(largeurLobes, "{ sens= -1 } " + rotation)},
      {"ZoneBiVisMalaxeur", biVis(largeurLobes, "{ L1= 10 } { rot_init= 2 } " + rotation)},
  };
  std::mt19937 alea(11);
  // The axial draw goes 0.5 past both ends of the range [0, 10], which all four zones share, so
  // the end conditions are compared as well.
  std::uniform_real_distribution<double> u(-2.2, 2.2), axe(-0.5, 10.5);
  for (const Cas& k : cas) {
    std::unique_ptr<Zone> debut = lit(k.type, k.texte, 0.0);
    // The speed is 0.7, so 2π / 0.7 is one turn and π / 0.7 half a turn.
    std::unique_ptr<Zone> tour = lit(k.type, k.texte, 2 * pi / 0.7);
    std::unique_ptr<Zone> demi = lit(k.type, k.texte, pi / 0.7);
    int dedans = 0, differents = 0;
    for (int essai = 0; essai < 2000; ++essai) {
      const double x[3] = {axe(alea), u(alea), u(alea)};
      const bool d = debut->Contiens_tu(x, 3);
      dedans += d;
      EXPECT_EQ(tour->Contiens_tu(x, 3), d) << k.type << " " << x[0] << " " << x[1] << " " << x[2];
      differents += demi->Contiens_tu(x, 3) != d;
    }
    // Inside points and outside points, and half a turn moves the section.
    EXPECT_GT(dedans, 200) << k.type;
    EXPECT_LT(dedans, 1800) << k.type;
    // The ZoneVis text has nb_filet = 2, so like the lobes its section maps onto itself after π.
    // The one-flight screw has no such symmetry and must differ somewhere.
    if (std::string(k.type) == "ZoneVis" || std::string(k.type) == "ZoneBiVisBiFilet" ||
        std::string(k.type) == "ZoneBiVisMalaxeur")
      EXPECT_EQ(differents, 0) << k.type << ": two flights or lobes, symmetric by half a turn";
    else
      EXPECT_GT(differents, 50) << k.type;
  }
}

TEST_F(ZonesVis, PhaseOfManyTurnsOrInfiniteEndsTheQuery)
{
  // A million turns: the remainder is taken at once, the answers are those
  // of time 0 (the remainder is a few ulps of 2π).
  const std::string texte = Vis{10, 1, 2, 1.0, 1, 1, 2, 1}.texte();
  std::unique_ptr<Zone> debut = lit("ZoneVis", texte, 0.0);
  std::unique_ptr<Zone> tard = lit("ZoneVis", texte, 2 * pi * 1e6);
  // An infinite time makes the phase infinite and its remainder not a number. Comparisons with it
  // are false, so no flight window accepts a point, and the query must still return.
  std::unique_ptr<Zone> infini = lit("ZoneVis", texte, std::numeric_limits<double>::infinity());
  std::unique_ptr<Zone> jumelleInfinie =
      lit("ZoneBiVisBiFilet", biVis(largeurLobes, "{ Rotation= { vitesse_rotation= 1 } }"),
          std::numeric_limits<double>::infinity());
  std::mt19937 alea(5);
  std::uniform_real_distribution<double> u(-2.2, 2.2), axe(0, 20);
  for (int essai = 0; essai < 500; ++essai) {
    const double x[3] = {axe(alea), u(alea), u(alea)};
    // The first global axis is the screw axis here, so this is the distance of the point from the
    // axis.
    const double c = std::hypot(x[1], x[2]);
    EXPECT_EQ(tard->Contiens_tu(x, 3), debut->Contiens_tu(x, 3));
    // An undefined phase puts no point in a flight; the core stays.
    EXPECT_EQ(infini->Contiens_tu(x, 3), c <= 1) << c;
    // The twin screw has one pitch, so its core ends at 10, while the draw goes to 20, the end of
    // the two pitches of the single screw.
    EXPECT_EQ(jumelleInfinie->Contiens_tu(x, 3), c <= 1 && x[0] <= 10) << c;
  }
}

TEST_F(ZonesVis, ZeroNormalPutsEveryPointInside)
{
  const std::string plan0 = "{ plan= { dimension= 3 } { point= 0 0 0 } { normale= 0 0 0 } } ";
  for (const char* type : {"ZoneVis", "ZoneBiVisMonoFilet", "ZoneBiVisBiFilet", "ZoneBiVisMalaxeur"}) {
    // One text serves all four types and carries the keys of each, so the message about the null
    // normal is the last line and not a missing key.
    std::unique_ptr<Zone> z = lit(type, plan0 + "{ L0= 10 } { L1= 1 } { rayon_externe= 2 } { rayon_interne= 1 } "
                                                "{ largeur_filet= 0.1 } { nb_filet= 1 } { nb_pas= 1 }");
    EXPECT_EQ(lignesVis(erreurs).back(), "PassCart2Sph, erreur le vecteur est nul") << type;
    // The reading goes on after the message. The expected answers are those of a point at the
    // origin of the screw, on the axis and on the plane, however far away the real point is.
    for (const double x : {-100.0, 0.0, 3.0, 1e9}) {
      const double p[3] = {x, -x, 2 * x};
      EXPECT_TRUE(z->Contiens_tu(p, 3)) << type << " " << x;
    }
  }
}

TEST_F(ZonesVis, PointsWithoutAnAngleWarnOnStandardOutput)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::pair<const char*, std::string>> cas = {
      {"ZoneVis", Vis{}.texte()},
      {"ZoneBiVisMonoFilet", biVis(0.3)},
      {"ZoneBiVisBiFilet", biVis(largeurLobes)},
      {"ZoneBiVisMalaxeur", biVis(largeurLobes, "{ L1= 5 }")}};
  for (const auto& [type, texte] : cas) {
    std::unique_ptr<Zone> z = lit(type, texte);
    // The point is within the axial range, so the query gets as far as the angle, which cannot be
    // computed from a coordinate that is not a number.
    const double x[3] = {1, nan, 0.5};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(z->Contiens_tu(x, 3)) << type;
    const std::vector<std::string> l = lignesVis(testing::internal::GetCapturedStdout());
    // One warning per query, beginning with its prefix and showing the offending coordinate, and
    // the answer is outside.
    ASSERT_EQ(l.size(), 1u) << type;
    EXPECT_EQ(l[0].rfind("attention : ", 0), 0u) << type << ": " << l[0];
    EXPECT_NE(l[0].find("nan , "), std::string::npos) << type << ": " << l[0];
    // A point with an angle says nothing.
    const double y[3] = {1, 1.5, 0.5};
    testing::internal::CaptureStdout();
    // The answer does not matter here, just the silence.
    z->Contiens_tu(y, 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << type;
  }
}

TEST_F(ZonesVis, NoDistanceAndTheCommonMembers)
{
  for (const char* type : {"ZoneVis", "ZoneBiVisMonoFilet", "ZoneBiVisBiFilet", "ZoneBiVisMalaxeur"}) {
    std::unique_ptr<Zone> z = lit(type, biVis(largeurLobes, "{ L1= 5 }"));
    const std::string classe = type;
    testing::internal::CaptureStderr();
    EXPECT_EQ(z->Distance(global(0, 0, 0)), 0.0);
    std::istringstream vide;
    vide >> *z;
    // Both lines carry the name of the concrete class although the calls go through a Zone, and
    // they come in the order of the two calls.
    EXPECT_EQ(lignesVis(testing::internal::GetCapturedStderr()),
              (std::vector<std::string>{"Zone::Distance , a implementer dans la Zone :" + classe,
                                        classe + " :: Lecture, A FAIRE"}));
  }
  ZoneVis a, b;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  // Each comparison writes the message once, so two lines are expected after == and !=.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            std::string(ZoneVis::messageEgalite) + "\n" + ZoneVis::messageEgalite + "\n");
  EXPECT_EQ(std::string(ZoneBiVisMalaxeur::messageEgalite),
            "NUVbool ZoneBiVisMalaxeur :: operator== ( const ZoneBiVisMalaxeur & autre_ZoneBiVisMalaxeur ) const, a "
            "faire");
}

// ---------------------------------------------------------------------------
// Refusals and stops

TEST_F(ZonesVisMort, DegenerateScrewsAreRefused)
{
  struct Cas {
    const char* type;
    std::string texte;
    const char* message;
  };
  // L0 and rayon_externe are refused at zero because the angles divide by them: L0 = 0 gives sin α
  // = 0 in the flight angle w / (R sin α). An absent key counts as zero and takes the same path.
  const std::vector<Cas> cas = {
      {"ZoneVis", planX + "{ rayon_externe= 2 }", "Erreur : ZoneVis : la cle L0 est nulle ou absente"},
      {"ZoneVis", planX + "{ L0= 10 } { rayon_externe= 0 }",
       "Erreur : ZoneVis : la cle rayon_externe est nulle ou absente"},
      {"ZoneBiVisMonoFilet", planX + "{ L0= 0 } { rayon_externe= 2 }",
       "Erreur : ZoneBiVisMonoFilet : la cle L0 est nulle ou absente"},
      {"ZoneBiVisMalaxeur", planX + "{ L0= 1 } { L1= 1 }",
       "Erreur : ZoneBiVisMalaxeur : la cle rayon_externe est nulle ou absente"},
      // rayon_externe sin(β/2) = rayon_interne: β = π with equal radii.
      {"ZoneBiVisBiFilet",
       planX + "{ L0= 10 } { rayon_interne= 2 } { rayon_externe= 2 } { largeur_filet= " +
           nombre(largeurPourAngle(10, 2, pi)) + " }",
       "Erreur : ZoneBiVisBiFilet : le rayon des flancs"},
      {"ZoneBiVisMalaxeur",
       planX + "{ L0= 10 } { L1= 2 } { rayon_interne= 2 } { rayon_externe= 2 } { largeur_filet= " +
           nombre(largeurPourAngle(10, 2, pi)) + " }",
       "Erreur : ZoneBiVisMalaxeur : le rayon des flancs"},
  };
  for (const Cas& k : cas) {
    EXPECT_EXIT(
        {
          dup2(2, 1);  // fatal messages go to the standard output
          lit(k.type, k.texte);
        },
        testing::ExitedWithCode(1), k.message)
        << k.type << " " << k.texte;
  }
}

TEST_F(ZonesVisMort, PointOfAnotherDimensionOrUnreadZoneStops)
{
  const auto planePoint = [&] {
    dup2(2, 1);
    std::unique_ptr<Zone> z = lit("ZoneVis", Vis{}.texte());
    // A point of two coordinates cannot be multiplied by the 3 by 3 frame matrix; the product
    // stops the program after the dimension message.
    const double x[2] = {0, 0};
    z->Contiens_tu(x, 2);
  };
  EXPECT_EXIT(planePoint(), testing::ExitedWithCode(1),
              "erreur de dimension(.|\n)*PROBLEME dans PMV : incompatibilite de dimension");
  const auto nonLue = [] {
    dup2(2, 1);
    // A zone that has read no block has no frame matrix of the right size yet, so even a correct
    // 3D point ends in the same product error. Reading must come before querying.
    ZoneBiVisBiFilet z;
    const double x[3] = {0, 0, 0};
    z.Contiens_tu(x, 3);
  };
  EXPECT_EXIT(nonLue(), testing::ExitedWithCode(1), "PROBLEME dans PMV : incompatibilite de dimension");
}

// ---------------------------------------------------------------------------
// Printed text

TEST_F(ZonesVis, PrintOfASingleScrew)
{
  std::unique_ptr<Zone> z =
      lit("ZoneVis", planX + "{ L0= 10 } { nb_pas= 3 } { rayon_interne= 1 } { rayon_externe= 2 } "
                             "{ largeur_filet= 0.5 } { nb_filet= 2 } { sens= -1 } "
                             "{ Rotation= { vitesse_rotation= 0.25 } }",
          1.5);
  std::ostringstream flux;
  flux << *z;
  const double alpha = std::atan(10 / (4 * pi));
  std::ostringstream angles;
  angles << "Angle entre l'helice et une section perpendiculaire a l'axe de rotation : \n"
         << alpha << "\nLargeur du filet ds la direction de l'axe : \n"
         << 0.5 / std::cos(alpha)
         << "\nAngle de la largeur de l'helice ds une section perpendiculaire a l'axe de rotation : \n"
         << 0.5 / (2 * std::sin(alpha)) << "\n";
  // The whole text is compared byte for byte, including the trailing spaces, the blank lines and
  // the negative zero in the last row of the matrix.
  const std::string attendu = std::string(R"(mon_type : ZoneVis
TIME_DEPENDENCE : NO
pas_de_temps : 0
temps_total : 1.5
typeMvtCorpsRigide : MvtCorpsRigideVide
le_MvtCorpsRigide : NULL
Le Plan : 
x0 : 
( 0 )
( 0 )
( 0 )

n : 
( 1 )
( 0 )
( 0 )


La longueur d'un pas de vis : 
10
Le nombre de pas de vis : 
3
Le rayon interne : 
1
Le rayon externe : 
2
La largeur du filet : 
0.5
Le nombre de filet : 
2
Le sens du pas d'helice : inverse
La matrice de passage ds la base de la vis : 
( 1 0 0 )
( 0 0 -1 )
( -0 1 0 )

)") + angles.str() + std::string("ROTATION : \x01\nv_rot : 0.25\n");
  EXPECT_EQ(flux.str(), attendu);

  // A hand that is neither 1 nor -1 writes no word; no speed writes the
  // byte 0.
  z = lit("ZoneVis", planX + "{ L0= 10 } { rayon_externe= 2 } { sens= 0.5 }");
  // Empties the stream, otherwise the searches below could match the text of the first screw.
  flux.str("");
  flux << *z;
  EXPECT_NE(flux.str().find("Le sens du pas d'helice : La matrice de passage"), std::string::npos) << flux.str();
  // The zero byte is appended as a character: inside a plain literal it would end the C string and
  // cut the expected text short.
  EXPECT_NE(flux.str().find(std::string("ROTATION : ") + '\0' + "\nv_rot : 0\n"), std::string::npos);
}

TEST_F(ZonesVis, PrintOfTheTwinScrews)
{
  const std::string texte = biVis(largeurLobes, "{ L1= 4 } { rot_init= 0.5 } ");
  for (const char* type : {"ZoneBiVisMonoFilet", "ZoneBiVisBiFilet", "ZoneBiVisMalaxeur"}) {
    std::unique_ptr<Zone> z = lit(type, texte);
    std::ostringstream flux;
    flux << *z;
    const std::string s = flux.str();
    // The kneading block is the odd one out: it prints its block length and, having no helix, no
    // hand.
    const bool malaxeur = std::string(type) == "ZoneBiVisMalaxeur";
    EXPECT_EQ(s.rfind(std::string("mon_type : ") + type + "\n", 0), 0u) << s;
    EXPECT_EQ(s.find("Le nombre de filet"), std::string::npos) << type;
    EXPECT_EQ(s.find("La longueur d'un pas de vis : \n10\nLa longueur du Malaxeur : \n4\nLe nombre de pas de vis : "
                     "\n1\n") != std::string::npos,
              malaxeur)
        << type;
    EXPECT_EQ(s.find("La largeur du filet : \n") != std::string::npos, true);
    // The block has no sens key, so the hand printed is the default one, direct.
    EXPECT_EQ(s.find("Le sens du pas d'helice : direct\nLa matrice") != std::string::npos, !malaxeur) << type;
    // The initial angle and the rotation flag close the text in all three classes, here with the
    // byte 0 as no Rotation block was read.
    const std::string fin = "\nAngle de rotation initiale de la vis ( par rapport a la position de reference : \n0.5\n"
                            "ROTATION : " + std::string(1, '\0') + "\nv_rot : 0\n";
    EXPECT_EQ(s.substr(s.size() - fin.size()), fin) << type;
    const std::size_t largeur = s.find("Angle de la largeur de l'helice ds une section perpendiculaire a l'axe de "
                                       "rotation : \n");
    EXPECT_NE(largeur, std::string::npos);
    // The derived angles must come before the closing part, not just somewhere in the text.
    EXPECT_LT(largeur, s.size() - fin.size());
  }
}

} // namespace
