// The disk packing: capacity, radius draws, the free-position test, the
// order by height, the front filling and the drop-and-roll, on small boxes
// with fixed or recording laws; and the grid searches against the scan of
// every disk, bit for bit.
#include "geometrie/empilement/EmpilementSpheres.h"

#include "utilitaires/Aleatoire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

// A law that hands out fixed values in turn and records every call: 'T' for
// a value, 'D' for a share.
class LoiEnregistreuse : public LoiEmpilement {
public:
  // The bounds and the values are independent: the values are not checked against inf and sup, so
  // a test can hand out draws outside the range that the capacity is computed from. The list must
  // not be empty, since both draw methods take an index modulo its size.
  LoiEnregistreuse(double inf, double sup, std::vector<double> valeurs, std::string* journal, char lettre)
      : valeurs(std::move(valeurs)), journal(journal), lettre(lettre)
  {
    bornes[0] = inf;
    bornes[1] = sup;
  }
  double tireValeur() override
  {
    journal->push_back(lettre);
    const double v = valeurs[suivant % valeurs.size()];
    ++suivant;
    return v;
  }
  double tireDemiValeur() override
  {
    journal->push_back('D');
    return valeurs[suivant++ % valeurs.size()];
  }

private:
  std::vector<double> valeurs;
  // The journal belongs to the test and must outlive the law. Two laws may share one journal, and
  // then it shows how their calls interleave.
  std::string* journal;
  char lettre;
  // One position serves both draw methods, so a value and a share taken from the same law use up
  // successive entries; past the end the list starts again.
  std::size_t suivant = 0;
};

// A uniform law that counts its draws.
class LoiComptee : public LoiEmpilementUniforme {
public:
  // The counter stays with the caller, because the packing takes ownership of the law and the test
  // still needs the count after the filling.
  LoiComptee(double inf, double sup, long* compte) : LoiEmpilementUniforme(inf, sup), compte(compte) {}
  double tireValeur() override
  {
    ++*compte;
    // The draw goes through the base law, so counting leaves the random sequence as it would be
    // without the counter.
    return LoiEmpilementUniforme::tireValeur();
  }

private:
  long* compte;
};

// With loiEnRayon at 1 the bounds inf and sup are radii; at 0 they are disk areas. The limit 1 <<
// 30 is far above the capacities these boxes give, so it does not bind here. The null second law
// means no safety distance.
std::unique_ptr<EmpilementSpheres> empilement(int algorithme, double lx, double ly, double inf, double sup,
                                              int optimisation = 0, double densite = 0.0, int loiEnRayon = 1)
{
  const double longueurs[2] = {lx, ly};
  return std::make_unique<EmpilementSpheres>(algorithme, 2, 1 << 30, longueurs,
                                             std::make_unique<LoiEmpilementUniforme>(inf, sup), nullptr, loiEnRayon,
                                             optimisation, densite);
}

// A packing whose disks are given: box lx x ly, tolerance as the front sets it.
std::unique_ptr<EmpilementSpheres> disques(double lx, double ly, const std::vector<std::array<double, 3>>& d)
{
  // The law serves only to size the arrays: radius 0.01 in a 1 x 1 box leaves room for 1 / (pi *
  // 0.0001) = 3183 disks. The writes below are unchecked, so the given disks must fit in that
  // capacity.
  auto e = empilement(1, lx, ly, 0.01, 0.01);
  // For a 1 x 1 box this gives sqrt(2 / 2) / 1e6 = 1e-6, the value the ring test expects after
  // remplirBords2D. It has to be set by hand because no filling runs here.
  e->tolerance = std::sqrt((lx * lx + ly * ly) / 2) / 1e6;
  e->nbSpheres = static_cast<int>(d.size());
  for (std::size_t i = 0; i < d.size(); ++i) {
    e->centres[2 * i] = d[i][0];
    e->centres[2 * i + 1] = d[i][1];
    e->rayons[i] = d[i][2];
  }
  return e;
}

// No two disks overlap by more than the tolerance; every centre lies in the box.
void verifiePacking(const EmpilementSpheres& e, const std::string& cas)
{
  for (int i = 0; i < e.nbSpheres; ++i) {
    for (int k = 0; k < 2; ++k) {
      // Coordinates are stored as x, y pairs, so disk i starts at 2 * i. Only the centre is
      // checked against the box, not the rim of the disk. A centre that is not a number fails the
      // test too, since both comparisons are then false.
      const double c = e.centres[static_cast<std::size_t>(2 * i + k)];
      EXPECT_TRUE(c >= 0.0 && c <= e.dimensions[static_cast<std::size_t>(k)]) << cas << " disque " << i;
    }
    for (int j = i + 1; j < e.nbSpheres; ++j) {
      const double ecart = e.distanceCentres(e.centres.data(), i, j) - e.rayons[static_cast<std::size_t>(i)] -
                           e.rayons[static_cast<std::size_t>(j)];
      // The factor 1 + 1e-9 leaves room for rounding when a disk was accepted right at the
      // tolerance.
      EXPECT_GE(ecart, -e.tolerance * (1 + 1e-9)) << cas << " disques " << i << " et " << j;
    }
  }
}

} // namespace

TEST(EmpilementSpheres, CapaciteDesTroisFormes)
{
  struct Cas {
    const char* nom;
    double inf, securite, densite;
    int loiEnRayon, capacite;
    double facteur;
  };
  // The capacity is the box area over the area of the smallest disk, rounded down. Radius 0.1
  // gives 1 / 0.031416 = 31.8, so 31. An area law uses its bound directly: 1 / 0.01 = 100. Density
  // 0.5 shrinks the radius by sqrt(0.5), giving 63.7, so 63. A safety distance adds to the radius:
  // 0.15 gives 14.1, so 14.
  const Cas cas[] = {
      {"rayon", 0.1, -1, 0, 1, 31, 1.0},
      {"volume", 0.01, -1, 0, 0, 100, 1.0},
      {"densite", 0.1, -1, 0.5, 1, 63, 0.7071067811865476},
      {"securite", 0.1, 0.05, 0, 1, 14, 1.0},
  };
  for (const Cas& c : cas) {
    const double longueurs[2] = {1, 1};
    std::unique_ptr<LoiEmpilement> securite;
    // A negative value in the table stands for no safety law, which is why the packing must then
    // report avecDistanceSecurite as 0.
    if (c.securite >= 0) securite = std::make_unique<LoiEmpilementUniforme>(c.securite, c.securite);
    // Accepted exactly at capacity.
    EmpilementSpheres e(1, 2, c.capacite, longueurs, std::make_unique<LoiEmpilementUniforme>(c.inf, 0.2),
                        std::move(securite), c.loiEnRayon, 0, c.densite);
    EXPECT_EQ(e.nbSpheresMax, c.capacite) << c.nom;
    EXPECT_EQ(e.facteurEchelle, c.facteur) << c.nom;
    EXPECT_EQ(e.avecDistanceSecurite, c.securite >= 0 ? 1 : 0) << c.nom;
    EXPECT_EQ(e.nbSpheres, 0) << c.nom;
  }
}

TEST(EmpilementSpheres, VolumesRayonsEtDistances)
{
  // The temporary array of lengths dies at the end of this statement, so its pointer is good only
  // while the constructor runs.
  auto e3 = std::make_unique<EmpilementSpheres>(1, 3, 1 << 30, std::array<double, 3>{1, 1, 1}.data(),
                                                std::make_unique<LoiEmpilementUniforme>(0.1, 0.1), nullptr, 1, 0);
  EXPECT_EQ(e3->volumeSphere(1), 4.1887902047863905);
  EXPECT_DOUBLE_EQ(e3->rayonSphere(4.1887902047863905), 1.0);
  auto e2 = empilement(1, 1, 1, 0.1, 0.1);
  // The points are read in pairs because the packing is in two dimensions: (0, 0) and (3, 4) are 5
  // apart. A stride of three would bring the 99s into the second point and spoil the result.
  const double c[6] = {0, 0, 3, 4, 99, 99};
  EXPECT_EQ(e2->distanceCentres(c, 0, 1), 5.0);
}

TEST(EmpilementSpheres, TirerRayonConvertitAjouteLaPartPuisMetAEchelle)
{
  std::string journal;
  const double longueurs[2] = {10, 10};
  // Volume law 0.5 then 2; shares 0.25 then 0.5; density 0.25: factor 0.5.
  EmpilementSpheres e(1, 2, 1 << 30, longueurs,
                      std::make_unique<LoiEnregistreuse>(0.5, 2.0, std::vector<double>{0.5, 2.0}, &journal, 'T'),
                      std::make_unique<LoiEnregistreuse>(0.25, 0.5, std::vector<double>{0.25, 0.5}, &journal, 'T'), 0, 0,
                      0.25);
  double s = -1;
  // In two dimensions an area of 0.5 is a radius of sqrt(0.5 / pi) = 0.3989; adding 0.25 and
  // halving gives about 0.3245. The share returned through s stays at 0.25, before scaling.
  EXPECT_EQ(e.tirerRayon(&s), (e.rayonSphere(0.5) + 0.25) * 0.5);
  EXPECT_EQ(s, 0.25);
  EXPECT_EQ(e.tirerRayon(&s), (e.rayonSphere(2.0) + 0.5) * 0.5);
  EXPECT_EQ(s, 0.5);
  EXPECT_EQ(journal, "TDTD");
}

TEST(EmpilementSpheres, EstLibreAuContactALaToleranceEtAuDela)
{
  auto e = disques(1, 1, {{0.5, 0.5, 0.1}});
  const double tol = e->tolerance;
  struct Cas {
    double x;
    bool libre;
  };
  // Two radii of 0.1 touch when the centres are 0.2 apart, at x = 0.7. An overlap of half the
  // tolerance is still free and one of twice the tolerance is not. The abscissa that is not a
  // number must be refused, although a plain "too close" comparison would be false for it.
  const Cas cas[] = {{0.7, true}, {0.7 - tol / 2, true}, {0.7 - 2 * tol, false}, {0.75, true}, {0.5, false},
                     {NAN, false}};
  for (const Cas& c : cas) {
    const double p[2] = {c.x, 0.5};
    EXPECT_EQ(e->estLibre(p, 0.1), c.libre) << "x = " << c.x;
  }
}

namespace {

// The order by height as the recursion writes it: the reference.
void triReference(const std::vector<double>& h, std::vector<int>& l, int a, int b)
{
  if (a >= b) return;
  const double hp = h[static_cast<std::size_t>(l[static_cast<std::size_t>(a)])];
  int m = a;
  for (int i = a + 1; i <= b; ++i)
    if (hp > h[static_cast<std::size_t>(l[static_cast<std::size_t>(i)])]) std::swap(l[static_cast<std::size_t>(++m)], l[static_cast<std::size_t>(i)]);
  std::swap(l[static_cast<std::size_t>(m)], l[static_cast<std::size_t>(a)]);
  triReference(h, l, a, m - 1);
  triReference(h, l, m + 1, b);
}

} // namespace

TEST(EmpilementSpheres, TrierParHauteur)
{
  struct Cas {
    std::vector<double> hauteurs;
    std::vector<int> attendu;
  };
  const Cas cas[] = {
      {{2, 1, 3}, {1, 0, 2}},
      {{1, 0, 1, 0}, {3, 1, 0, 2}},
      {{5, 5, 5, 5}, {0, 1, 2, 3}},
      {{}, {}},
  };
  for (const Cas& c : cas) {
    auto e = disques(10, 10, {});
    // The height of a disk is its ordinate, in the odd slots. The number of disks stays 0, as the
    // sort takes its count from the argument.
    for (std::size_t i = 0; i < c.hauteurs.size(); ++i) e->centres[2 * i + 1] = c.hauteurs[i];
    std::vector<int> l(c.hauteurs.size());
    std::iota(l.begin(), l.end(), 0);
    e->trierParHauteur(l.data(), static_cast<int>(l.size()));
    EXPECT_EQ(l, c.attendu) << "cas de " << c.hauteurs.size() << " hauteurs";
  }
  // Long lists against the recursive reference: presorted, all equal, many
  // ties, distinct in random and in descending order, presorted runs of ties
  // with a few out of place, ties with a height that is not a number, and
  // zeros of both signs; the list itself starts in index order or shuffled.
  const int n = 3000;
  auto e = empilement(1, 1, 1, 0.01, 0.01); // room for 3183 disks
  for (int forme = 0; forme < 8; ++forme) {
    for (int melange = 0; melange < 2; ++melange) {
      std::vector<double> h(n);
      // Seeding again before the heights are drawn gives both passes of a shape the same heights,
      // so that they differ only by the starting order of the list.
      graineAleatoire(7);
      for (int i = 0; i < n; ++i) {
        double& x = h[static_cast<std::size_t>(i)];
        switch (forme) {
        case 0: x = i; break;
        case 1: x = 1.0; break;
        case 2: x = tirageAleatoire() % 17; break;
        case 3: x = uniformeAleatoire() + i * 1e-9; break;
        case 4: x = n - i; break;
        // The small term growing with i separates draws that would otherwise be equal.
        case 5: x = i / 40 + (i % 97 == 0 ? 7.0 : 0.0); break;
        // Comparisons with the value that is not a number are false, so there is no true sorted
        // order. The expected list is simply what the reference's sequence of swaps leaves.
        case 6: x = i == n / 2 ? std::nan("") : tirageAleatoire() % 5; break;
        // The integer division makes runs of 40 equal heights, and one index in 97 is lifted by 7:
        // disk 97 gets 2 + 7 = 9.
        default: x = i % 2 == 0 ? 0.0 : -0.0; break;
        }
      }
      for (int i = 0; i < n; ++i) e->centres[2 * static_cast<std::size_t>(i) + 1] = h[static_cast<std::size_t>(i)];
      std::vector<int> l(n);
      std::iota(l.begin(), l.end(), 0);
      // The list is shuffled from the end, swapping place i with a place from 0 to i.
      if (melange == 1)
        for (int i = n - 1; i > 0; --i) std::swap(l[static_cast<std::size_t>(i)], l[static_cast<std::size_t>(tirageAleatoire() % (i + 1))]);
      // The reference starts from a copy of the same list, since the place of ties depends on the
      // starting order.
      std::vector<int> r = l;
      e->trierParHauteur(l.data(), n);
      triReference(h, r, 0, n - 1);
      EXPECT_EQ(l, r) << "forme " << forme << (melange ? ", liste melangee" : "");
    }
  }
}

TEST(EmpilementFront2D, AnneauDeSeizeDisquesPuisPremierDisqueInterieur)
{
  auto e = empilement(1, 1, 1, 0.1, 0.1);
  e->remplirBords2D();
  // The centres run from 0.1 to 0.9 in steps of 0.2, five on a side with the corners shared: 4 * 5
  // - 4 = 16. They turn counterclockwise from the lower left corner, and the edge from 15 to 0
  // closes the front.
  const double attendus[16][2] = {{0.1, 0.1}, {0.3, 0.1}, {0.5, 0.1}, {0.7, 0.1}, {0.9, 0.1}, {0.9, 0.3},
                                  {0.9, 0.5}, {0.9, 0.7}, {0.9, 0.9}, {0.7, 0.9}, {0.5, 0.9}, {0.3, 0.9},
                                  {0.1, 0.9}, {0.1, 0.7}, {0.1, 0.5}, {0.1, 0.3}};
  ASSERT_EQ(e->nbSpheres, 16);
  ASSERT_EQ(e->nbAretesFront, 16);
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(e->centres[static_cast<std::size_t>(2 * i)], attendus[i][0], 1e-12) << "disque " << i;
    EXPECT_NEAR(e->centres[static_cast<std::size_t>(2 * i + 1)], attendus[i][1], 1e-12) << "disque " << i;
    EXPECT_EQ(e->aretesFront[static_cast<std::size_t>(i)], EmpilementSpheres::Arete(i, (i + 1) % 16)) << "arete " << i;
    EXPECT_EQ(e->niveauxSpheres2D[static_cast<std::size_t>(i)], 0);
  }
  EXPECT_EQ(e->tolerance, 1e-6);
  e->remplirFront2D(0);
  ASSERT_GT(e->nbSpheres, 16);
  // Disk 16 rests on disks 1 and 2, at height sqrt(0.2 * 0.2 - 0.1 * 0.1) = sqrt(0.03) above them.
  // Over disks 0 and 1 the centre would be (0.2, 0.273), only about 0.104 from disk 15 where 0.2
  // is needed.
  EXPECT_NEAR(e->centres[32], 0.4, 1e-12);
  EXPECT_NEAR(e->centres[33], 0.1 + std::sqrt(0.03), 1e-12);
  EXPECT_EQ(e->niveauxSpheres2D[16], 1);
  verifiePacking(*e, "anneau");
}

TEST(EmpilementFront2D, CentreTangentEtMilieuDeLEcart)
{
  // With three radii of 1 the centres form an equilateral triangle of side 2, whose height is
  // sqrt(3). Two solutions exist, and the last point passed selects the side of the segment.
  const double p1[2] = {0, 0}, p2[2] = {2, 0}, haut[2] = {1, 1}, bas[2] = {1, -1};
  const auto a = EmpilementSpheres::centreTangent(p1, p2, 1, 1, 1, haut);
  EXPECT_NEAR(a[0], 1, 1e-15);
  EXPECT_NEAR(a[1], 1.7320508075688772, 1e-15);
  const auto b = EmpilementSpheres::centreTangent(p1, p2, 1, 1, 1, bas);
  EXPECT_NEAR(b[1], -1.7320508075688772, 1e-15);

  // A two-edge front across a wide gap: the first disk goes to the middle of
  // the gap, with the layer its edge's layers give.
  struct Cas {
    double x1, y1, x2, y2;
    int la, lb, couche;
    double x, y;
  };
  // The radii at the ends are 1 and 2, so over a distance of 10 the gap runs from 1 to 8 and its
  // middle is 4.5, not the midpoint 5 of the centres. Layers 0 and 0 give 1, 2 and 2 give 3, but 1
  // and 3 give 3 and not 4.
  const Cas cas[] = {{0, 0, 0, 10, 0, 0, 1, 0, 4.5}, {0, 0, 10, 0, 1, 3, 3, 4.5, 0}, {0, 0, 10, 0, 2, 2, 3, 4.5, 0}};
  for (const Cas& c : cas) {
    const double longueurs[2] = {20, 20};
    EmpilementSpheres e(1, 2, 1 << 30, longueurs, std::make_unique<LoiEmpilementUniforme>(1, 1), nullptr, 1, 0);
    // The state that the border filling would leave is written by hand: tolerance, two disks,
    // their layers and a closed front going from 0 to 1 and back.
    e.tolerance = 1e-6;
    e.nbSpheres = 2;
    e.centres[0] = c.x1, e.centres[1] = c.y1, e.rayons[0] = 1;
    e.centres[2] = c.x2, e.centres[3] = c.y2, e.rayons[1] = 2;
    e.niveauxSpheres2D[0] = c.la, e.niveauxSpheres2D[1] = c.lb;
    e.aretesFront = {{0, 1}, {1, 0}};
    e.nbAretesFront = 2;
    e.remplirFront2D(0);
    // The filling may go on after the first disk, so the count is only a minimum; index 2 is the
    // first one added.
    ASSERT_GE(e.nbSpheres, 3);
    EXPECT_DOUBLE_EQ(e.centres[4], c.x) << "couches " << c.la << " " << c.lb;
    EXPECT_DOUBLE_EQ(e.centres[5], c.y) << "couches " << c.la << " " << c.lb;
    EXPECT_EQ(e.niveauxSpheres2D[2], c.couche) << "couches " << c.la << " " << c.lb;
  }
}

TEST(EmpilementFront2D, FrontDeMoinsDeDeuxAretesInchange)
{
  long tirages = 0;
  const double longueurs[2] = {1, 1};
  EmpilementSpheres e(1, 2, 1 << 30, longueurs, std::make_unique<LoiComptee>(0.1, 0.1, &tirages), nullptr, 1, 0);
  e.nbSpheres = 1;
  // The only edge joins disk 0 to itself. The front must be left before a radius is drawn, which
  // the count of 0 draws proves.
  e.aretesFront = {{0, 0}};
  e.nbAretesFront = 1;
  e.remplirFront2D(0);
  EXPECT_EQ(tirages, 0);
  EXPECT_EQ(e.nbSpheres, 1);
}

TEST(EmpilementFront2D, ALaCapaciteUnSeulAvertissement)
{
  // A law whose draws lie below its lower bound: its capacity (3) is too
  // small for the disks it gives.
  std::string journal;
  const double longueurs[2] = {1, 1};
  EmpilementSpheres e(1, 2, 1 << 30, longueurs,
                      std::make_unique<LoiEnregistreuse>(0.3, 0.3, std::vector<double>{0.05}, &journal, 'T'), nullptr,
                      1, 0);
  // The lower bound 0.3 gives 1 / (pi * 0.09) = 3.5, so 3 places, while the disks really drawn
  // have radius 0.05.
  ASSERT_EQ(e.nbSpheresMax, 3);
  testing::internal::CaptureStdout();
  e.remplir();
  const std::string sortie = testing::internal::GetCapturedStdout();
  EXPECT_EQ(e.nbSpheres, 3);
  const auto premier = sortie.find("Attention :");
  ASSERT_NE(premier, std::string::npos);
  // The second search starts one character after the first hit, so it finds only a repeated
  // warning.
  EXPECT_EQ(sortie.find("Attention :", premier + 1), std::string::npos) << sortie;
}

TEST(EmpilementTassement, Montages)
{
  const double r1 = 0.1;
  struct Cas {
    const char* nom;
    double lx;
    std::vector<std::array<double, 3>> disques;
    double x, y; // the last disk's final centre
  };
  // Disks of radius 0.1 in contact have centres 0.2 apart. Against the wall of the 0.35 box the
  // centre cannot pass x = 0.25, so it stays 0.05 to the side of the lower disk, at height 0.2 *
  // sqrt(1 - 0.25 * 0.25) above it. Between floor disks at 0.3 and 0.5 the resting place is x =
  // 0.4, sqrt(0.03) higher, whichever side the disk rolls from.
  const Cas cas[] = {
      {"seul, tombe au sol", 1, {{0.5, 0.7, r1}}, 0.5, 0.1},
      {"au sol, ne bouge pas", 1, {{0.5, 0.1, r1}}, 0.5, 0.1},
      {"a peine au-dessus du sol", 1, {{0.5, 0.1 + 1e-9, r1}}, 0.5, 0.1},
      {"lache au-dessus du centre : roule a droite et quitte le disque", 1, {{0.5, 0.1, r1}, {0.5, 0.8, r1}}, 0.7, 0.1},
      {"arrete par le mur, au-dessus du vide", 0.35, {{0.2, 0.1, r1}, {0.25, 0.8, r1}}, 0.25,
       0.1 + 0.2 * std::sqrt(1 - 0.0625)},
      {"stable sur deux disques", 1, {{0.3, 0.1, r1}, {0.5, 0.1, r1}, {0.35, 0.9, r1}}, 0.4, 0.1 + std::sqrt(0.03)},
      {"chutes egales, contact au depart", 1, {{0.3, 0.1, r1}, {0.5, 0.1, r1}, {0.4, 0.9, r1}}, 0.4,
       0.1 + std::sqrt(0.03)},
      {"roule vers la gauche sur deux disques", 1, {{0.3, 0.1, r1}, {0.5, 0.1, r1}, {0.45, 0.9, r1}}, 0.4,
       0.1 + std::sqrt(0.03)},
  };
  for (const Cas& c : cas) {
    auto e = disques(c.lx, 1, c.disques);
    const std::vector<double> rayons(e->rayons);
    e->tasser2D();
    // The settling must leave the disks at their own index, so the moved disk is still read in the
    // last place.
    const std::size_t k = c.disques.size() - 1;
    EXPECT_NEAR(e->centres[2 * k], c.x, 1e-12) << c.nom;
    EXPECT_NEAR(e->centres[2 * k + 1], c.y, 1e-12) << c.nom;
    EXPECT_EQ(e->nbSpheres, static_cast<int>(c.disques.size())) << c.nom;
    EXPECT_EQ(e->rayons, rayons) << c.nom;
  }
}

TEST(EmpilementDeposerRouler, PremierDisqueEtTiragesComptes)
{
  struct Cas {
    const char* nom;
    double lx, ly, r;
    int spheres;
    long tirages;
  };
  // Every disk taller than the box falls to the floor: 200 rejections. A
  // disk that the wall stops above the first one is rejected after a clamp:
  // the limit test waits for the 201st.
  const Cas cas[] = {{"plus haut que la boite", 1, 0.1, 0.1, 0, 200}, {"arrete par le mur", 0.2, 0.35, 0.1, 1, 202}};
  for (const Cas& c : cas) {
    long tirages = 0;
    const double longueurs[2] = {c.lx, c.ly};
    EmpilementSpheres e(2, 2, 1 << 30, longueurs, std::make_unique<LoiComptee>(c.r, c.r, &tirages), nullptr, 1, 0);
    graineAleatoire(12345);
    e.remplir();
    EXPECT_EQ(e.nbSpheres, c.spheres) << c.nom;
    EXPECT_EQ(tirages, c.tirages) << c.nom;
    // One abscissa draw per disk after the law's: the next draw tells.
    const int suivant = tirageAleatoire();
    graineAleatoire(12345);
    // For 202 disks tried, 404 numbers are replayed. The match also shows that a law with equal
    // bounds, and a release range of zero width, still use up their number.
    for (long i = 0; i < 2 * tirages; ++i) tirageAleatoire();
    EXPECT_EQ(suivant, tirageAleatoire()) << c.nom;
  }
  // The first disk of a roomy box lands on the floor where it was released.
  const double longueurs[2] = {2, 1};
  long tirages = 0;
  EmpilementSpheres e(2, 2, 1 << 30, longueurs, std::make_unique<LoiComptee>(0.1, 0.1, &tirages), nullptr, 1, 0);
  graineAleatoire(99);
  e.remplir();
  graineAleatoire(99);
  // The first number belongs to the radius law and is thrown away; the second gives the abscissa,
  // spread from 0.1 to 1.9. The comparison is exact, so the expected value is computed in this
  // form.
  tirageAleatoire();
  const double u = uniformeAleatoire();
  EXPECT_EQ(e.centres[0], 0.1 + (2 - 0.2) * u);
  EXPECT_EQ(e.centres[1], 0.1);
  verifiePacking(e, "boite 2 x 1");
}

TEST(EmpilementSpheres, GrilleEgaleAuBalayageComplet)
{
  struct Cas {
    int algorithme, optimisation;
    double lx, ly, inf, sup;
    int loiEnRayon;
  };
  // The last case gives areas and not radii: 0.001 to 0.02 means radii from about 0.018 to 0.080.
  const Cas cas[] = {
      {1, 0, 1, 1, 0.03, 0.07, 1}, {1, 0, 2.3, 0.7, 0.02, 0.09, 1}, {1, 2, 0.5, 1.3, 0.03, 0.06, 1},
      {2, 0, 1, 1, 0.03, 0.07, 1}, {2, 0, 1.7, 0.6, 0.001, 0.02, 0},
  };
  for (const Cas& c : cas) {
    const std::string nom = "algorithme " + std::to_string(c.algorithme) + " optimisation " +
                            std::to_string(c.optimisation) + " boite " + std::to_string(c.lx) + " x " +
                            std::to_string(c.ly);
    std::unique_ptr<EmpilementSpheres> e[2];
    int suivants[2];
    for (int exhaustive = 0; exhaustive < 2; ++exhaustive) {
      // Both runs start from the same seed, and the search mode must be set before the filling. A
      // single different answer from the grid would change the later draws and positions.
      graineAleatoire(2024);
      e[exhaustive] = empilement(c.algorithme, c.lx, c.ly, c.inf, c.sup, c.optimisation, 0.0, c.loiEnRayon);
      e[exhaustive]->rechercheExhaustive = exhaustive == 1;
      e[exhaustive]->remplir();
      suivants[exhaustive] = tirageAleatoire();
    }
    // A nearly empty box would make the comparison prove little, hence the minimum.
    ASSERT_GT(e[0]->nbSpheres, 10) << nom;
    EXPECT_EQ(e[0]->nbSpheres, e[1]->nbSpheres) << nom;
    EXPECT_EQ(e[0]->centres, e[1]->centres) << nom;
    EXPECT_EQ(e[0]->rayons, e[1]->rayons) << nom;
    // Equal next numbers show that both runs used up the same count of draws, rejected disks
    // included.
    EXPECT_EQ(suivants[0], suivants[1]) << nom;
    verifiePacking(*e[0], nom);
  }
}

TEST(EmpilementTassement, GardeLeNombreEtLesRayons)
{
  graineAleatoire(5);
  auto avant = empilement(1, 1.2, 0.8, 0.03, 0.08);
  avant->remplir();
  // The same seed gives both packings the same filling, so disk i can be compared before and after
  // the settling that the last argument, 2, turns on.
  graineAleatoire(5);
  auto apres = empilement(1, 1.2, 0.8, 0.03, 0.08, 2);
  apres->remplir();
  EXPECT_EQ(avant->nbSpheres, apres->nbSpheres);
  EXPECT_EQ(avant->rayons, apres->rayons);
  EXPECT_EQ(avant->distancesSecurite, apres->distancesSecurite);
  // This keeps the test from passing when the settling moves nothing.
  EXPECT_NE(avant->centres, apres->centres);
  for (int i = 0; i < apres->nbSpheres; ++i) {
    // No disk may sink below the floor, and the next check allows none to end higher than it
    // started; 1e-12 covers rounding.
    EXPECT_GE(apres->centres[static_cast<std::size_t>(2 * i + 1)], apres->rayons[static_cast<std::size_t>(i)] - 1e-12);
    EXPECT_LE(apres->centres[static_cast<std::size_t>(2 * i + 1)], avant->centres[static_cast<std::size_t>(2 * i + 1)] + 1e-12)
        << "disque " << i << " remonte";
  }
}
