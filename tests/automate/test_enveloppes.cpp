// Octahedral envelopes and the byte packing of every cell-data class: the
// orientation matrix, captures computed by hand (inside, on a face, on a
// diagonal, degenerate), measures and fractions, vertex positions, the
// eutectic's capture rule, grain ownership, and a round trip through bytes
// for each class with the refusals of bad bytes.
#include "automate/DCGrain.h"
#include "automate/DCMultiple.h"
#include "automate/DCOctaedre.h"
#include "automate/DonneesCellulaire.h"
#include "utilitaires/Aleatoire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

constexpr double unSurRacine2 = 0.70710678118654752;

std::vector<char> emballe(const DonneesCellulaire& d)
{
  std::vector<char> octets(static_cast<std::size_t>(d.SizePack()) + 1, '\x55');
  d.Pack(octets.data());
  EXPECT_EQ(octets.back(), '\x55') << "Pack wrote past SizePack";
  octets.pop_back();
  return octets;
}

template <class T>
T litA(const std::vector<char>& o, std::size_t position)
{
  T v;
  std::memcpy(&v, o.data() + position, sizeof(T));
  return v;
}

} // namespace

TEST(Enveloppes, MatriceOrthogonalePourTousAngles)
{
  graineAleatoire(17);
  for (int d : {2, 3}) {
    for (int essai = 0; essai < 50; ++essai) {
      float angles[3];
      for (float& a : angles) a = static_cast<float>(360.0 * uniformeAleatoire());
      DCGrain g(0, 0, d, angles, false, false);
      DCOctaedre o(&g, 1.0);
      double M[9];
      o.matriceOrientation(M);
      for (int i = 0; i < d; ++i)
        for (int j = 0; j < d; ++j) {
          double p = 0.0;
          for (int l = 0; l < d; ++l) p += M[i * d + l] * M[j * d + l];
          EXPECT_NEAR(p, i == j ? 1.0 : 0.0, 1e-12) << "d=" << d << " angles " << angles[0];
        }
    }
  }
}

TEST(Enveloppes, CaptureALaMain)
{
  DCGrain g(3, 0, 2, false, false); // angle 0: crystal axes along x and y
  const double centre[] = {0.0, 0.0};
  DCOctaedre o(&g, 1.0, centre, 0.0);
  DCOctaedre::razCompteurCaptures();

  // (0.5, 0.2), h = 1: inside by 0.3 / sqrt 2; the vertex on +x is shared;
  // the new half-diagonal is sqrt 2 / 2.
  const double point[] = {0.5, 0.2};
  double distance = 0.0;
  DonneesCellulaire* n = nullptr;
  o.Capture(point, 0, 1.0, 0.0, distance, n, nullptr);
  EXPECT_NEAR(distance, -0.3 * unSurRacine2, 1e-12);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->donneType(), 1);
  EXPECT_EQ(n->donneGrain(0), &g);
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(n->donneDimensions(0)[j], unSurRacine2, 1e-12) << j;
  EXPECT_NEAR(n->donneCentre(0)[0], 1.0 - unSurRacine2, 1e-12);
  EXPECT_NEAR(n->donneCentre(0)[1], 0.0, 1e-12);
  EXPECT_EQ(*n->donneVitesse(0), 0.0);
  // m0 = V' ((delta + dist) / delta)^2 with V' = 1; m1 = V' fmax^2, fmax from
  // the farthest neighbour centre (1.5, 1.2).
  EXPECT_NEAR(n->donneMesures(0)[0], 0.49, 1e-12);
  const double fmax = (1.5 - (1.0 - unSurRacine2) + 1.2) / unSurRacine2;
  EXPECT_NEAR(n->donneMesures(0)[1], fmax * fmax, 1e-9);
  n->libere();

  // A smaller cell bounds the new half-diagonal by sqrt(d) h; method 1
  // takes its measures from lambda1.
  o.Capture(point, 1, 0.2, 0.4, distance, n, nullptr);
  ASSERT_NE(n, nullptr);
  EXPECT_NEAR(n->donneDimensions(0)[0], 0.2 * std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(n->donneCentre(0)[0], 1.0 - 0.2 * std::sqrt(2.0), 1e-12);
  EXPECT_EQ(n->donneMesures(0)[0], 0.0);
  EXPECT_NEAR(n->donneMesures(0)[1], 0.08, 1e-15);
  n->libere();

  struct Cas {
    const char* quoi;
    double point[2];
    double distance;
    bool capture;
    double centreX, centreY; // of the new envelope
  };
  const Cas table[] = {
      {"on a face", {0.5, 0.5}, 0.0, false, 0, 0},
      {"outside", {1.0, 1.0}, unSurRacine2, false, 0, 0},
      {"on the diagonal: the x axis", {0.3, 0.3}, -0.4 * unSurRacine2, true, 1.0 - unSurRacine2, 0.0},
      {"-y side", {0.1, -0.6}, -0.3 * unSurRacine2, true, 0.0, -(1.0 - unSurRacine2)},
  };
  for (const Cas& c : table) {
    SCOPED_TRACE(c.quoi);
    n = &o;
    o.Capture(c.point, 0, 1.0, 0.0, distance, n, nullptr);
    EXPECT_NEAR(distance, c.distance, 1e-12);
    EXPECT_EQ(n != nullptr, c.capture);
    if (!n) continue;
    EXPECT_NEAR(n->donneCentre(0)[0], c.centreX, 1e-12);
    EXPECT_NEAR(n->donneCentre(0)[1], c.centreY, 1e-12);
    n->libere();
  }
  EXPECT_EQ(DCOctaedre::compteurCaptures, 6);

  // A rotated grain: 90 degrees maps the crystal x axis on sample y.
  const float quart[] = {90.0f};
  DCGrain tourne(4, 0, 2, quart, false, false);
  DCOctaedre ot(&tourne, 1.0, centre, 0.0);
  const double auDessus[] = {0.2, 0.5};
  ot.Capture(auDessus, 0, 1.0, 0.0, distance, n, nullptr);
  ASSERT_NE(n, nullptr);
  EXPECT_NEAR(n->donneCentre(0)[0], 0.0, 1e-12);
  EXPECT_NEAR(n->donneCentre(0)[1], 1.0 - unSurRacine2, 1e-12);
  n->libere();
  double sommets[8];
  ot.calculeSommets(sommets);
  const double attendus[] = {0, 1, 0, -1, -1, 0, 1, 0};
  for (int j = 0; j < 8; ++j) EXPECT_NEAR(sommets[j], attendus[j], 1e-12) << j;

  // A point so near the vertex that the projection falls beyond the edges:
  // the new envelope has no extent, sits on the old vertex, and is full.
  const double a[] = {1.0, 1.0, 1e-3, 1e-3};
  DCOctaedre plat(&g, a, centre, 0.0, 0.0, 0.0);
  const double pres[] = {0.99, 0.0};
  plat.Capture(pres, 0, 1.0, 0.0, distance, n, nullptr);
  ASSERT_NE(n, nullptr);
  EXPECT_GE(n->donneDimensions(0)[0], 0.0);
  EXPECT_FALSE(std::isnan(n->donneFraction(0)));
  n->libere();
}

TEST(Enveloppes, TrancheDeCaptureEnTroisDimensions)
{
  DCGrain g(1, 0, 3, false, false);
  const double centre[] = {0.0, 0.0, 0.0};
  DCOctaedre o(&g, 1.0, centre, 0.0);
  const double point[] = {0.1, 0.1, 0.6};
  double distance = 0.0;
  DonneesCellulaire* n = nullptr;
  o.Capture(point, 1, 1.0, 0.2, distance, n, nullptr);
  // Normal (1, 1, 1) / sqrt 3: distance (0.8 - 1) / sqrt 3; the z vertex.
  EXPECT_NEAR(distance, -0.2 / std::sqrt(3.0), 1e-12);
  ASSERT_NE(n, nullptr);
  EXPECT_NEAR(n->donneCentre(0)[0], 0.0, 1e-12);
  EXPECT_GT(n->donneCentre(0)[2], 0.0);
  EXPECT_NEAR(n->donneCentre(0)[2] + n->donneDimensions(0)[4], 1.0, 1e-12); // the shared +z vertex
  EXPECT_NEAR(n->donneMesures(0)[1], 4.0 * 0.001 / 3.0, 1e-15);
  n->libere();
}

TEST(Enveloppes, MesuresFractionsEtCroissance)
{
  DCGrain g(1, 0, 2, false, false);
  const double centre[] = {0.0, 0.0};
  DCOctaedre o(&g, 1.0, centre, 0.5);
  EXPECT_DOUBLE_EQ(o.donneVolume(0), 2.0);
  o.calculAmax_init(0, 1.0, 0.0, 0);
  EXPECT_DOUBLE_EQ(o.donneMesures(0)[1], 4.0); // ((cos + sin) + (cos - sin))^2
  EXPECT_DOUBLE_EQ(o.donneMesures(0)[0], 1e-6);
  o.mesures(0)[0] = 1.0;
  o.mesures(0)[1] = 9.0;
  EXPECT_DOUBLE_EQ(o.donneFraction(0), 1.0 / 8.0);
  o.croit(1.0, 0); // half-diagonals 1.5: measure 4.5
  EXPECT_DOUBLE_EQ(*o.donneFractionPrecedente(0), 1.0 / 8.0);
  EXPECT_DOUBLE_EQ(o.donneFraction(0), 3.5 / 8.0);
  EXPECT_DOUBLE_EQ(o.donneIncrementFraction(0), 2.5 / 8.0);
  const double increments[] = {1.5, 1.5, 1.5, 1.5};
  o.croitSelon(2.0, increments, 0);
  EXPECT_EQ(o.donneFraction(0), 1.0); // capped
  o.croitDe(increments, 0);
  EXPECT_DOUBLE_EQ(o.donneDimensions(0)[3], 6.0);
  o.mesures(0)[0] = o.mesures(0)[1] = 2.0;
  EXPECT_EQ(o.donneFraction(0), 1.0); // degenerate measures: full

  DCGrain g3(1, 0, 3, false, false);
  const double c3[] = {0, 0, 0};
  DCOctaedre o3(&g3, 1.0, c3, 0.0);
  EXPECT_DOUBLE_EQ(o3.donneVolume(0), 4.0 / 3.0);
  o3.calculAmax_init(1, 1.0, 0.2, 0);
  EXPECT_DOUBLE_EQ(o3.donneMesures(0)[1], 4.0 * 0.001 / 3.0);

  struct Cas {
    const char* quoi;
    void (*appel)(DCOctaedre&);
    const char* message;
  };
  const Cas refus[] = {
      {"init", [](DCOctaedre& e) { e.calculAmax_init(2, 1.0, 0.0, 0); },
       "Erreur: \\[DCOctaedre::calculAmax_init\\] methode \\(2\\) inconnue."},
      {"capture",
       [](DCOctaedre& e) {
         const double p[] = {0.1, 0.1};
         double dist;
         DonneesCellulaire* n;
         e.Capture(p, 7, 1.0, 0.0, dist, n, nullptr);
       },
       "Erreur \\[DCOctaedre::Capture\\] la methode de calcul de zone pateuse 7 est inconnue"},
  };
  for (const Cas& c : refus)
    EXPECT_EXIT(
        {
          dup2(STDERR_FILENO, STDOUT_FILENO);
          c.appel(o);
        },
        testing::ExitedWithCode(1), c.message)
        << c.quoi;
}

TEST(Enveloppes, GrainPartageOuPossede)
{
  auto* g = new DCGrain(5, 2, 2, false, false);
  const double centre[] = {0.0, 0.0};
  auto* o = new DCOctaedre(g, 1.0, centre, 0.25);
  DonneesCellulaire* copie = o->Copy();
  EXPECT_NE(copie, o);
  EXPECT_EQ(copie->donneGrain(0), g);
  EXPECT_EQ(*copie->donneVitesse(0), 0.25);
  EXPECT_EQ(copie->donneStructureId(0), 2);
  EXPECT_EQ(*copie->donneNumeroGrain(0), 5);
  // Neither copy owns the grain: destroying both leaves it.
  copie->detruit();
  o->detruit();
  EXPECT_EQ(*g->donneNumeroGrain(0), 5);
  // An envelope that owns its grain frees it (the sanitizer sees any leak).
  auto* proprietaire = new DCOctaedre(g, 1.0, centre, 0.0);
  proprietaire->prendGrain();
  proprietaire->detruit();

  // With the enthalpy coupling, a captured cell gets a private grain.
  DCGrain enthalpique(6, 0, 2, true, false);
  DCOctaedre e(&enthalpique, 1.0, centre, 0.0);
  const double point[] = {0.2, 0.1};
  double distance;
  DonneesCellulaire* n = nullptr;
  e.Capture(point, 1, 1.0, 0.1, distance, n, nullptr);
  ASSERT_NE(n, nullptr);
  EXPECT_NE(n->donneGrain(0), &enthalpique);
  EXPECT_EQ(*n->donneNumeroGrain(0), 6);
  n->detruit();
}

// An envelope that owns its grain (a private grain of a captured cell, an
// unpacked envelope) hands a copy a grain of its own: the copy outlives its
// original, and each frees its own grain whether released or destroyed.
TEST(Enveloppes, CopieDUnGrainPossede)
{
  const double centre[] = {1.0, 2.0};
  const float angle[] = {30.0f};
  enum Fin { liberee, detruite };
  for (Fin finOriginal : {liberee, detruite})
    for (Fin finCopie : {liberee, detruite}) {
      auto* g = new DCGrain(7, 1, 2, angle, true, true);
      g->donneesEnthalpie(0)[1] = 4.5;
      g->etendue(0)[0] = -3.0;
      auto* o = new DCOctaedre(g, 0.5, centre, 0.25);
      o->prendGrain();
      DonneesCellulaire* copie = o->Copy();
      EXPECT_NE(copie->donneGrain(0), g);
      finOriginal == liberee ? o->libere() : o->detruit();
      // Everything the copy reads of its grain is still there.
      EXPECT_EQ(*copie->donneNumeroGrain(0), 7);
      EXPECT_EQ(copie->donneStructureId(0), 1);
      EXPECT_EQ(copie->donneOrientation(0)[0], 30.0f);
      EXPECT_EQ(copie->donneDonneesEnthalpie(0)[1], 4.5);
      EXPECT_EQ(copie->donneEtendue(0)[0], -3.0);
      EXPECT_EQ(*copie->donneVitesse(0), 0.25);
      double M[4];
      static_cast<DCOctaedre*>(copie)->matriceOrientation(M);
      EXPECT_NEAR(M[1], 0.5, 1e-7);
      finCopie == liberee ? copie->libere() : copie->detruit();
    }

  // A full envelope gives way to its own grain: the cell keeps it, alone or
  // as a member of a multiple cell.
  auto* g = new DCGrain(8, 0, 2, false, false);
  auto* o = new DCOctaedre(g, 0.5, centre, 0.0);
  o->prendGrain();
  DonneesCellulaire* cellule = o->substitueStructure(o->donneGrain(0), 0);
  EXPECT_EQ(cellule, g);
  EXPECT_EQ(*cellule->donneNumeroGrain(0), 8);
  auto* h = new DCGrain(9, 1, 2, false, false);
  auto* p = new DCOctaedre(h, 0.5, centre, 0.0);
  p->prendGrain();
  DonneesCellulaire* multiple = DCLiquide::instance()->ajouteStructure(p);
  multiple = multiple->ajouteStructure(g);
  ASSERT_EQ(multiple->donneNombreStructures(), 2);
  const int ip = multiple->donneStructureId(0) == 1 ? 0 : 1;
  multiple = multiple->substitueStructure(multiple->donneGrain(ip), ip);
  EXPECT_EQ(*multiple->donneNumeroGrain(ip), 9);
  multiple->libere();
  delete g;
  delete h;
}

TEST(Enveloppes, CaptureEutectique)
{
  DCGrain g(1, 2, 2, false, false);
  const double centre[] = {0.0, 0.0};
  DCEutectique e(&g, 1.0, centre, 0.0);
  EXPECT_EQ(e.donneType(), 4);
  EXPECT_TRUE(e.peutCapturerStructure(false, 0));
  DCGrain autre(2, 0, 2, false, false), meme(3, 2, 2, false, false);
  DCMultiple avecMeme(&autre, &meme), sansMeme(&autre, DCLiquide::instance());
  EXPECT_FALSE(e.peutCapturer(&avecMeme));
  EXPECT_TRUE(e.peutCapturer(&sansMeme));
  EXPECT_TRUE(e.peutCapturer(&autre));
  EXPECT_TRUE(e.peutCapturer(DCLiquide::instance()));
  // Its captures are eutectic envelopes too.
  const double point[] = {0.2, 0.1};
  double distance;
  DonneesCellulaire* n = nullptr;
  e.Capture(point, 1, 1.0, 0.1, distance, n, nullptr);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->donneType(), 4);
  n->libere();
}

TEST(Enveloppes, EmballageDeChaqueClasse)
{
  // Shared kinds: nothing written, the shared object back.
  for (DonneesCellulaire* p : std::vector<DonneesCellulaire*>{DCLiquide::instance(), DCAir::instance(),
                                                              DCGrainRecreee::instance()}) {
    EXPECT_EQ(p->SizePack(), 0);
    EXPECT_EQ(p->Unpack(nullptr, nullptr), p);
  }

  // A 2-D grain: 7, 1, 2, 4, then 30.0 as a float.
  const float trente[] = {30.0f};
  DCGrain g2(7, 1, 2, trente, false, true);
  *g2.nombreCellules(0) = 9;
  std::vector<char> o = emballe(g2);
  ASSERT_EQ(o.size(), 20u);
  EXPECT_EQ(litA<int>(o, 0), 7);
  EXPECT_EQ(litA<int>(o, 4), 1);
  EXPECT_EQ(litA<int>(o, 8), 2);
  EXPECT_EQ(litA<int>(o, 12), 4);
  EXPECT_EQ(litA<float>(o, 16), 30.0f);
  DCGrain recu;
  EXPECT_EQ(recu.Unpack(o.data(), o.data() + o.size()), &recu);
  EXPECT_EQ(*recu.donneNumeroGrain(0), 7);
  EXPECT_EQ(recu.donneStructureId(0), 1);
  EXPECT_EQ(recu.donneDimension(), 2);
  EXPECT_EQ(recu.donneOrientation(0)[0], 30.0f);
  EXPECT_EQ(recu.nbValeursEtendue(), 4);
  EXPECT_EQ(recu.donneEtendue(0)[2], std::numeric_limits<double>::max());
  EXPECT_EQ(recu.donneNombreCellules(0), 0); // the count does not travel

  // A 3-D grain without extent: 28 bytes.
  const float euler[] = {10.0f, 20.0f, 30.0f};
  DCGrain g3(8, 0, 3, euler, false, false);
  o = emballe(g3);
  ASSERT_EQ(o.size(), 28u);
  DCGrain recu3;
  recu3.Unpack(o.data(), o.data() + o.size());
  EXPECT_EQ(recu3.donneOrientation(0)[2], 30.0f);
  EXPECT_EQ(recu3.donneEtendue(0), nullptr);

  // A reference grain travels as its structure number.
  DCGrainReference r0(0), r1(1);
  DCGrainReference* table[] = {&r0, &r1};
  DCGrainReference::fixeTable(table, 2);
  o = emballe(r1);
  ASSERT_EQ(o.size(), 4u);
  EXPECT_EQ(DCGrainReference::referenceStatique()->Unpack(o.data(), o.data() + 4), &r1);

  // A spherulite: grain number, structure number and sphere data.
  const double c[] = {1.0, 2.0, 3.0};
  DCSpherolite s(4, 0.5, 3, c, 0.125, false, false);
  s.fixeStructure(1);
  o = emballe(s);
  ASSERT_EQ(o.size(), 48u);
  EXPECT_EQ(litA<std::int32_t>(o, 4), 1);
  DCSpherolite sRecue(3, 0.0, false, false);
  sRecue.Unpack(o.data(), o.data() + o.size());
  EXPECT_EQ(*sRecue.donneNumeroGrain(0), 4);
  EXPECT_EQ(sRecue.donneStructureId(0), 1);
  EXPECT_EQ(sRecue.donneDimensions(0)[0], 0.5);
  EXPECT_EQ(sRecue.donneCentre(0)[2], 3.0);
  EXPECT_EQ(*sRecue.donneVitesse(0), 0.125);

  // Envelopes in 2-D and 3-D: the grain, then 3d + 4 doubles.
  for (DCGrain* grain : {&g2, &g3}) {
    const int d = grain->donneDimension();
    std::vector<double> a(2 * d), centre(d);
    for (int j = 0; j < 2 * d; ++j) a[j] = 0.1 * (j + 1);
    for (int j = 0; j < d; ++j) centre[j] = -1.0 - j;
    DCOctaedre env(grain, a.data(), centre.data(), 0.75, 0.01, 0.02);
    *env.fractionPrecedente(0) = 0.3;
    o = emballe(env);
    ASSERT_EQ(o.size(), static_cast<std::size_t>(grain->SizePack() + 8 * (3 * d + 4)));
    // Built on a dimensionless grain it owns, as a receiver is.
    auto* vide = new DCOctaedre(new DCGrain(), 0.0);
    vide->prendGrain();
    EXPECT_EQ(vide->donneDimensions(0), nullptr);
    EXPECT_EQ(vide->Unpack(o.data(), o.data() + o.size()), vide);
    EXPECT_EQ(vide->donneDimension(), d);
    EXPECT_EQ(*vide->donneNumeroGrain(0), *grain->donneNumeroGrain(0));
    for (int j = 0; j < 3 * d + 4; ++j) EXPECT_EQ(vide->donneDimensions(0)[j], env.donneDimensions(0)[j]) << j;
    vide->detruit();
  }

  // A multiple (liquid, 3-D grain without extent): 4 + (4 + 0) + (4 + 28).
  DCMultiple m(DCLiquide::instance(), &g3);
  o = emballe(m);
  ASSERT_EQ(o.size(), 40u);
  EXPECT_EQ(litA<int>(o, 0), 2);
  EXPECT_EQ(litA<int>(o, 4), 0);
  EXPECT_EQ(litA<int>(o, 8), 2);
  DCMultiple mRecu;
  EXPECT_EQ(mRecu.Unpack(o.data(), o.data() + o.size()), &mRecu);
  ASSERT_EQ(mRecu.donneNombreStructures(), 2);
  EXPECT_EQ(mRecu.membre(0), DCLiquide::instance());
  EXPECT_EQ(mRecu.donneTypeStructure(1), 2);
  EXPECT_EQ(*mRecu.donneNumeroGrain(1), 8);
  mRecu.membre(1)->detruit();

  // Envelope, eutectic and spherulite members.
  const double c2[] = {0.5, 0.5};
  auto* env = new DCOctaedre(&g2, 0.2, c2, 0.1);
  auto* eut = new DCEutectique(&g2, 0.3, c2, 0.0);
  auto* sph = new DCSpherolite(9, 0.4, 2, c2, 0.2, false, false);
  DCMultiple trois(env, eut);
  trois.ajouteStructure(sph);
  o = emballe(trois);
  auto* tRecu = new DCMultiple();
  tRecu->setDimensionSpherolites(2);
  tRecu->Unpack(o.data(), o.data() + o.size());
  ASSERT_EQ(tRecu->donneNombreStructures(), 3);
  EXPECT_EQ(tRecu->donneTypeStructure(0), 1);
  EXPECT_EQ(tRecu->donneTypeStructure(1), 4);
  EXPECT_EQ(tRecu->donneTypeStructure(2), 3);
  EXPECT_EQ(tRecu->donneDimensions(1)[0], 0.3);
  EXPECT_EQ(*tRecu->donneVitesse(0), 0.1);
  EXPECT_EQ(tRecu->donneDimensions(2)[0], 0.4);
  EXPECT_EQ(tRecu->SizePack(), trois.SizePack());
  tRecu->detruit();
  env->libere();
  eut->libere();
  sph->libere();
}

TEST(Enveloppes, OctetsRefuses)
{
  const float trente[] = {30.0f};
  DCGrain g2(7, 1, 2, trente, false, true);
  const std::vector<char> grain = emballe(g2);
  DCMultiple m(DCLiquide::instance(), DCAir::instance());
  const std::vector<char> avecAir = emballe(m);
  std::vector<char> code5 = avecAir;
  const int cinq = 5;
  std::memcpy(code5.data() + 8, &cinq, 4);
  std::vector<char> tropDeMembres = avecAir;
  const int mille = 1000;
  std::memcpy(tropDeMembres.data(), &mille, 4);
  std::vector<char> mauvaiseDimension = grain;
  const int sept = 7;
  std::memcpy(mauvaiseDimension.data() + 8, &sept, 4);
  struct Cas {
    const char* quoi;
    std::vector<char> octets;
    bool multiple;
    const char* message;
  };
  const Cas table[] = {
      {"air in a multiple", avecAir, true, "Erreur: \\[DCMultiple::Unpack\\] switch indefini \\(-10\\)"},
      {"a multiple in a multiple", code5, true, "Erreur: \\[DCMultiple::Unpack\\] switch indefini \\(5\\)"},
      {"more members than bytes", tropDeMembres, true, "Erreur : DCMultiple::Unpack, donnees recues tronquees"},
      {"short grain", std::vector<char>(grain.begin(), grain.end() - 1), false,
       "Erreur : DCGrain::Unpack, donnees recues tronquees"},
      {"bad dimension", mauvaiseDimension, false, "Erreur : DCGrain::Unpack, dimension recue 7"},
  };
  for (const Cas& c : table) {
    EXPECT_EXIT(
        {
          dup2(STDERR_FILENO, STDOUT_FILENO);
          const char* debut = c.octets.data();
          if (c.multiple) {
            DCMultiple recu;
            recu.Unpack(debut, debut + c.octets.size());
          } else {
            DCGrain recu;
            recu.Unpack(debut, debut + c.octets.size());
          }
        },
        testing::ExitedWithCode(1), c.message)
        << c.quoi;
  }
}

// An envelope on a grain without dimension would have no extent to grow:
// refused where it is made (it wrote through a null array).
TEST(Enveloppes, GrainSansDimensionRefuse)
{
  const auto cree = [] {
    dup2(STDERR_FILENO, STDOUT_FILENO);
    DCGrain grain;
    const double centre[2] = {0.0, 0.0};
    DCOctaedre enveloppe(&grain, 0.1, centre, 0.0);
  };
  EXPECT_EXIT(cree(), testing::ExitedWithCode(1), "Erreur : une enveloppe ne peut croitre sur un grain sans dimension");
}

// An envelope or a spherulite keeps its values in the object, room for three
// dimensions: a larger one would write past it.
TEST(Enveloppes, DimensionSansPlaceRefusee)
{
  struct Cas {
    const char* quoi;
    void (*cree)();
    const char* message;
  };
  const Cas table[] = {
      {"envelope",
       [] {
         DCGrain grain(0, 0, 4, false, false);
         const double centre[4] = {};
         DCOctaedre enveloppe(&grain, 0.1, centre, 0.0);
       },
       "Erreur : une enveloppe de dimension 4 n'est pas prevue"},
      {"empty envelope",
       [] {
         DCGrain grain(0, 0, 4, false, false);
         DCEutectique enveloppe(&grain, 0.0);
       },
       "Erreur : une enveloppe de dimension 4 n'est pas prevue"},
      {"spherulite", [] { DCSpherolite sphere(4, 0.0, false, false); },
       "Erreur : une spherolite de dimension 4 n'est pas prevue"},
  };
  for (const Cas& c : table) {
    const auto cree = [&] {
      dup2(STDERR_FILENO, STDOUT_FILENO);
      c.cree();
    };
    EXPECT_EXIT(cree(), testing::ExitedWithCode(1), c.message) << c.quoi;
  }
}

// What each cell holds after a capture, a transfer or a copy, and what
// releasing it frees: private grains go with their cell, shared ones (a
// table grain) are never written nor freed. Leaks show under the sanitizer.
TEST(Enveloppes, GrainsPrivesEtPartages)
{
  const float angle[] = {30.0f};
  const double centre[] = {0.0, 0.0};
  const double point[] = {0.2, 0.1};
  DCGrain table(6, 0, 2, angle, true, true);
  table.donneesEnthalpie(0)[1] = 2.5;

  // Under the enthalpy coupling the captured cell's grain is private; once
  // the envelope is full the cell keeps that grain, and releasing the cell
  // frees it. A copy of it is a second private grain with the same values.
  DCOctaedre e(&table, 1.0, centre, 0.0);
  double distance = 0.0;
  DonneesCellulaire* prise = nullptr;
  e.Capture(point, 1, 1.0, 0.1, distance, prise, nullptr);
  ASSERT_NE(prise, nullptr);
  DonneesCellulaire* cellule = prise->substitueStructure(prise->donneGrain(0), 0);
  ASSERT_NE(cellule, &table);
  ASSERT_TRUE(static_cast<DCGrain*>(cellule)->estPrive());
  cellule->donneesEnthalpie(0)[1] = 4.5;
  DonneesCellulaire* copie = cellule->Copy();
  EXPECT_NE(copie, cellule);
  EXPECT_EQ(*copie->donneNumeroGrain(0), 6);
  EXPECT_EQ(copie->donneOrientation(0)[0], 30.0f);
  EXPECT_EQ(copie->donneDonneesEnthalpie(0)[1], 4.5);
  cellule->libere();
  EXPECT_EQ(copie->donneDonneesEnthalpie(0)[1], 4.5);
  copie->libere();
  // A shared grain is its own copy and outlives its release.
  EXPECT_EQ(table.Copy(), &table);
  table.libere();
  EXPECT_EQ(*table.donneNumeroGrain(0), 6);

  // An envelope received into a receiver built on the table grain: the
  // bytes go to a grain of its own, the table grain keeps its values.
  const float autreAngle[] = {45.0f};
  DCGrain envoye(9, 0, 2, autreAngle, false, false);
  DCOctaedre envoi(&envoye, 0.5, point, 0.25);
  std::vector<char> o = emballe(envoi);
  auto* recue = new DCOctaedre(&table, 0.0);
  recue->Unpack(o.data(), o.data() + o.size());
  EXPECT_EQ(*recue->donneNumeroGrain(0), 9);
  EXPECT_EQ(recue->donneOrientation(0)[0], 45.0f);
  EXPECT_EQ(*table.donneNumeroGrain(0), 6);
  EXPECT_EQ(table.donneOrientation(0)[0], 30.0f);
  EXPECT_NE(recue->donneGrain(0), &table);
  // Handed the local grain in place of the received one, it frees the latter.
  recue->setGrain(&table, 0);
  EXPECT_EQ(recue->donneGrain(0), &table);
  recue->libere();
  EXPECT_EQ(*table.donneNumeroGrain(0), 6);

  // A received multiple cell owns its received grain members: released as a
  // whole, or once full an envelope member hands on a grain that goes with
  // the cell.
  DCMultiple envoiMultiple(DCLiquide::instance(), &envoye);
  envoiMultiple.ajouteStructure(new DCOctaedre(&table, 0.5, point, 0.0));
  o = emballe(envoiMultiple);
  for (bool plein : {false, true}) {
    SCOPED_TRACE(plein);
    auto* m = new DCMultiple();
    DonneesCellulaire* c = m->Unpack(o.data(), o.data() + o.size());
    ASSERT_EQ(c->donneNombreStructures(), 3);
    EXPECT_EQ(*c->donneNumeroGrain(1), 9);
    EXPECT_EQ(*c->donneNumeroGrain(2), 6);
    if (plein) c = c->substitueStructure(c->donneGrain(2), 2);
    c->libere();
  }
  envoiMultiple.libereStructure(2);
}

// The capture reuses the grain's rotation until its angles change: every
// result equals, bit for bit, that of an envelope on a grain just built with
// the same angles.
TEST(Enveloppes, RotationDuGrainSuitSesAngles)
{
  auto captureSur = [](DCGrain& g, int d, std::vector<double>& sortie) {
    const double a[] = {1.0, 0.8, 0.9, 0.7, 0.6, 1.1};
    const double c[] = {0.1, -0.2, 0.05};
    const double p[] = {0.35, 0.2, -0.1};
    DCOctaedre o(&g, a, c, 0.0, 0.0, 1.0);
    double distance = 0.0;
    DonneesCellulaire* n = nullptr;
    o.Capture(p, 0, 0.3, 0.0, distance, n, nullptr);
    sortie = {distance};
    if (n) {
      for (int j = 0; j < 3 * d + 4; ++j) sortie.push_back(n->donneDimensions(0)[j]);
      n->libere();
    }
    double sommets[18];
    o.calculeSommets(sommets);
    sortie.insert(sortie.end(), sommets, sommets + 2 * d * d);
  };
  const std::vector<std::vector<float>> suites[] = {{{30.0f}, {-12.5f}, {30.0f}}, // 2-D
                                                    {{10.0f, 20.0f, 30.0f}, {10.0f, 25.0f, 30.0f}}};
  for (const auto& suite : suites) {
    const int d = suite[0].size() == 1 ? 2 : 3;
    DCGrain g(1, 0, d, suite[0].data(), false, false);
    for (const std::vector<float>& angles : suite) {
      std::copy(angles.begin(), angles.end(), g.orientation(0));
      DCGrain neuf(1, 0, d, angles.data(), false, false);
      std::vector<double> garde, attendu;
      captureSur(g, d, garde);
      captureSur(neuf, d, attendu);
      ASSERT_EQ(garde.size(), attendu.size());
      ASSERT_GT(garde.size(), 1u + 2u * d * d) << "the point must be captured";
      EXPECT_EQ(std::memcmp(garde.data(), attendu.data(), garde.size() * sizeof(double)), 0) << angles[0];
    }
  }
}

// A spherulite of a structure other than 0 answers that structure, and so do
// the cells it captures and its copies: a multiple finds it by its number.
TEST(Enveloppes, SpheroliteDUneAutreStructure)
{
  const double centre[] = {0.0, 0.0};
  auto* s = new DCSpherolite(4, 1.0, 2, centre, 0.5, false, false);
  s->fixeStructure(2);
  EXPECT_EQ(s->donneStructureId(0), 2);
  const double point[] = {0.5, 0.5};
  double distance = 0.0;
  DonneesCellulaire* prise = nullptr;
  s->Capture(point, 0, 1.0, 0.0, distance, prise, nullptr);
  ASSERT_NE(prise, nullptr);
  EXPECT_EQ(prise->donneStructureId(0), 2);
  DonneesCellulaire* copie = s->Copy();
  EXPECT_EQ(copie->donneStructureId(0), 2);
  DCGrain g(1, 0, 2, false, false);
  DCMultiple m(&g, s);
  EXPECT_EQ(m.indiceStructure(2), 1);
  EXPECT_EQ(m.indiceStructure(0), 0);
  s->libere();
  prise->libere();
  copie->libere();
}
