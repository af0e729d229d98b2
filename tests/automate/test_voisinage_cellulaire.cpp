// The capture neighbourhood: which neighbour takes a cell (deepest per
// structure, first on ties, one candidate per structure, several structures
// making a multiple cell), the completion of an envelope surrounded by its
// own structure, structure numbers outside the list, and the Potts
// reorientation's draw.
#include "automate/DCGrain.h"
#include "automate/DCMultiple.h"
#include "automate/DCOctaedre.h"
#include "automate/DonneesCellulaire.h"
#include "automate/LoisCroissance.h"
#include "automate/VoisinageCellulaire.h"
#include "commun/BlocsEssai.h"
#include "utilitaires/Aleatoire.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A growing envelope of structure s whose capture of any point lies at the
// given distance; its candidates note their release in the journal.
class EnveloppeTemoin : public DonneesCellulaire {
public:
  EnveloppeTemoin(int s, double distance, std::vector<int>& journal, int numero, double fraction = 0.0,
                  DonneesCellulaire* grain = nullptr)
    : s(s), distance(distance), journal(journal), numero(numero), fraction(fraction), grain(grain)
  {
  }
  void libere() override
  {
    journal.push_back(numero);
    delete this;
  }
  int donneType() const override { return 1; }
  bool estEvolutif() const override { return true; }
  bool estActif() const override { return true; }
  int donneStructureId(int) const override { return s; }
  double donneFraction(int) const override { return fraction; }
  DonneesCellulaire* donneGrain(int) override { return grain; }
  // Like an eutectic, it may take a cell that is not liquid.
  bool peutCapturerStructure(bool, int) const override { return true; }
  void Capture(const double*, int, double, double, double& d, DonneesCellulaire*& nouvelles, double*) override
  {
    d = distance;
    nouvelles = distance < 0 ? new EnveloppeTemoin(s, 0.0, journal, 100 + numero) : nullptr;
  }

  int numeroTemoin() const { return numero; }

private:
  int s;
  double distance;
  std::vector<int>& journal;
  int numero;
  double fraction;
  DonneesCellulaire* grain;
};

// Two structures of the power law: enough for the method and Lambda1.
struct DeuxStructures {
  DeuxStructures()
  {
    for (int s = 0; s < 2; ++s) {
      auto b = blocs.bloc("{ LoiCroissance= { TFusion= 933 } { PenteLiquidus= -5 } { CoefficientPartage= 0.2 } "
                          "{ NbTermes= 0 } } { NbChampSolution= 1 } { ChampSolution= Fs } { NbChampParametre= 4 } "
                          "{ ChampParametre= T A B W }");
      possedees.emplace_back(new CA::StructurePuissance(*b));
      liste.push_back(possedees.back().get());
    }
  }
  BlocsEssai blocs;
  std::vector<std::unique_ptr<CA::Structure>> possedees;
  std::vector<CA::Structure*> liste;
};

// A 2-D neighbourhood over nine slots, all liquid to start with.
struct Voisinage2D {
  explicit Voisinage2D(const std::vector<CA::Structure*>& s) : v(2, 1.0, static_cast<int>(s.size()), false, s)
  {
    cases.fill(DCLiquide::instance());
    for (int i = 0; i < 9; ++i) v.setVoisin(i, &cases[i]);
  }
  DonneesCellulaire* capture(int& nb)
  {
    return v.calculeCapture(1.0, travail, false, 900.0, 0.0, nullptr, 0, false, nb);
  }
  VoisinageCellulaire v;
  std::array<DonneesCellulaire*, 9> cases;
  double travail[32] = {};
};

int numeroDe(const DonneesCellulaire* d) { return static_cast<const EnveloppeTemoin*>(d)->numeroTemoin(); }

} // namespace

TEST(VoisinageCellulaire, CapturesParStructure)
{
  DeuxStructures s;
  std::vector<int> journal;
  struct Temoin {
    int voisin, structure;
    double distance;
  };
  struct Cas {
    const char* quoi;
    std::vector<Temoin> voisins;
    int captures;
    std::vector<int> gagnants; // candidate numbers kept, in structure order
    std::vector<int> liberes;
  };
  const Cas table[] = {
      {"all liquid", {}, 0, {}, {}},
      {"one envelope that misses", {{1, 0, 0.3}}, 1, {}, {}},
      {"the deeper of two", {{1, 0, -0.2}, {5, 0, -0.5}}, 2, {105}, {101}},
      {"equal depths: the first", {{3, 0, -0.5}, {7, 0, -0.5}}, 2, {103}, {107}},
      {"two structures", {{7, 1, -0.1}, {1, 0, -0.3}}, 2, {101, 107}, {}},
      {"a structure outside the list", {{1, 7, -0.9}}, 0, {}, {}},
  };
  for (const Cas& c : table) {
    SCOPED_TRACE(c.quoi);
    journal.clear();
    Voisinage2D v(s.liste);
    std::vector<DonneesCellulaire*> voisins;
    for (const Temoin& t : c.voisins) {
      voisins.push_back(new EnveloppeTemoin(t.structure, t.distance, journal, t.voisin));
      v.cases[t.voisin] = voisins.back();
    }
    int nb = -1;
    DonneesCellulaire* r = v.capture(nb);
    EXPECT_EQ(nb, c.captures);
    EXPECT_EQ(journal, c.liberes);
    if (c.gagnants.empty()) {
      EXPECT_EQ(r, nullptr);
      EXPECT_EQ(v.cases[4], DCLiquide::instance());
    } else {
      ASSERT_EQ(r, v.cases[4]);
      ASSERT_EQ(r->donneNombreStructures(), static_cast<int>(c.gagnants.size()));
      if (c.gagnants.size() == 1) {
        EXPECT_EQ(numeroDe(r), c.gagnants[0]);
      } else {
        EXPECT_EQ(r->donneType(), 5);
        for (std::size_t j = 0; j < c.gagnants.size(); ++j)
          EXPECT_EQ(numeroDe(static_cast<DCMultiple*>(r)->membre(static_cast<int>(j))), c.gagnants[j]);
      }
      // A multiple's release passes to its members and frees the multiple.
      r->libere();
    }
    for (DonneesCellulaire* d : voisins) d->libere();
  }
}

namespace {

std::vector<char> octetsDe(const DonneesCellulaire* d)
{
  std::vector<char> o(static_cast<std::size_t>(d->SizePack()));
  d->Pack(o.data());
  return o;
}

} // namespace

// The neighbourhood makes only the candidates that can win: what it keeps
// must be what asking every neighbour for its capture and keeping the
// deepest per structure (the first of equals) gives, on real envelopes,
// spherulites and multiples of two structures.
TEST(VoisinageCellulaire, CandidatsCommeToutesLesCaptures)
{
  DeuxStructures s;
  std::mt19937 alea(2024u);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<std::unique_ptr<DCGrain>> grains;
  for (int k = 0; k < 6; ++k) {
    const float a[] = {static_cast<float>(90.0 * u(alea))};
    grains.emplace_back(new DCGrain(k, k % 2, 2, a, false, false));
  }
  int captures = 0, multiples = 0;
  for (int tirage = 0; tirage < 300; ++tirage) {
    SCOPED_TRACE(tirage);
    Voisinage2D v(s.liste);
    v.v.donneCoordonnees()[0] = 0.0;
    v.v.donneCoordonnees()[1] = 0.0;
    std::vector<DonneesCellulaire*> voisins;
    for (int i = 0; i < 9; ++i) {
      if (i == 4 || u(alea) < 0.3) continue;
      const double c[] = {i % 3 - 1 + 0.4 * (u(alea) - 0.5), i / 3 - 1 + 0.4 * (u(alea) - 0.5)};
      auto octaedre = [&] {
        auto* o = new DCOctaedre(grains[static_cast<std::size_t>(6 * u(alea))].get(), 0.6 + u(alea), c, 0.0);
        o->calculAmax_init(0, 1.0, 0.0, 0);
        return o;
      };
      const double genre = u(alea);
      DonneesCellulaire* d = nullptr;
      if (genre < 0.6) {
        d = octaedre();
      } else if (genre < 0.8) {
        auto* sphere = new DCSpherolite(i, 0.6 + u(alea), 2, c, 0.0, false, false);
        sphere->fixeStructure(u(alea) < 0.5 ? 0 : 1);
        d = sphere;
      } else {
        // Members of both structures, in either order.
        DonneesCellulaire* a = octaedre();
        DonneesCellulaire* b = octaedre();
        d = a->donneStructureId(0) == b->donneStructureId(0) ? (b->libere(), a) : new DCMultiple(a, b);
      }
      v.cases[i] = d;
      voisins.push_back(d);
    }

    // The oracle: every capture made, the deepest kept per structure.
    double distances[2] = {0.0, 0.0};
    DonneesCellulaire* meilleurs[2] = {nullptr, nullptr};
    for (int i = 0; i < 9; ++i) {
      DonneesCellulaire* d = v.cases[i];
      if (i == 4 || d == DCLiquide::instance()) continue;
      for (int z = 0; z < d->donneNombreStructures(); ++z) {
        const int st = d->donneStructureId(z);
        double distance = 0.0;
        DonneesCellulaire* candidat = nullptr;
        d->CaptureStructure(v.v.donneCoordonnees(), 0, 1.0, 0.0, distance, candidat, v.travail, z);
        if (!candidat) continue;
        if (distance < distances[st]) {
          if (meilleurs[st]) meilleurs[st]->libere();
          meilleurs[st] = candidat;
          distances[st] = distance;
        } else {
          candidat->libere();
        }
      }
    }
    DonneesCellulaire* attendu = DCLiquide::instance();
    for (DonneesCellulaire* m : meilleurs)
      if (m) attendu = attendu->ajouteStructure(m);

    int nb = 0;
    DonneesCellulaire* r = v.capture(nb);
    if (attendu == DCLiquide::instance()) {
      EXPECT_EQ(r, nullptr);
      EXPECT_EQ(v.cases[4], DCLiquide::instance());
    } else {
      ASSERT_EQ(r, v.cases[4]);
      EXPECT_EQ(r->donneType(), attendu->donneType());
      EXPECT_EQ(octetsDe(r), octetsDe(attendu));
      ++captures;
      multiples += r->donneType() == CodeCellule::multiple;
      r->libere();
      attendu->libere();
    }
    for (DonneesCellulaire* d : voisins) d->libere();
  }
  // The draws reach both kinds of result.
  EXPECT_GT(captures, 30);
  EXPECT_GT(multiples, 5);
}

TEST(VoisinageCellulaire, OctaedreReelEtStructurePresente)
{
  DeuxStructures s;
  DCGrain g(3, 0, 2, false, false);
  const double c[] = {-1.0, 0.0};
  auto* env = new DCOctaedre(&g, 1.5, c, 0.0);
  Voisinage2D v(s.liste);
  v.cases[3] = env;
  v.v.donneCoordonnees()[0] = 0.0;
  v.v.donneCoordonnees()[1] = 0.0;
  int nb = 0;
  DonneesCellulaire* r = v.capture(nb);
  EXPECT_EQ(nb, 1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->donneType(), 1);
  EXPECT_EQ(r->donneGrain(0), &g);

  // The centre now holds structure 0: the envelope does not capture it
  // again, a neighbour of structure 1 still may.
  std::vector<int> journal;
  auto* autre = new EnveloppeTemoin(1, -0.4, journal, 5);
  v.cases[5] = autre;
  r = v.capture(nb);
  EXPECT_EQ(nb, 1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->donneType(), 5);
  EXPECT_EQ(r->donneStructureId(0), 0);
  EXPECT_EQ(r->donneStructureId(1), 1);
  r->libere();
  env->libere();
  autre->libere();
}

TEST(VoisinageCellulaire, EnveloppeEntoureeDevientSonGrain)
{
  DeuxStructures s;
  std::vector<int> journal;
  DCGrain g(4, 0, 2, false, false), autreGrain(5, 1, 2, false, false);
  for (bool intrus : {false, true}) {
    SCOPED_TRACE(intrus);
    journal.clear();
    Voisinage2D v(s.liste);
    v.cases.fill(&g);
    if (intrus) v.cases[1] = &autreGrain;
    auto* centre = new EnveloppeTemoin(0, 0.0, journal, 4, 1.0, &g);
    v.cases[4] = centre;
    int nb = 0;
    v.capture(nb);
    if (intrus) {
      EXPECT_EQ(v.cases[4], centre);
      centre->libere();
    } else {
      EXPECT_EQ(v.cases[4], &g);
      EXPECT_EQ(journal, std::vector<int>{4});
    }
  }
}

// A spherulite is its own grain: surrounded by its structure, it stays as it
// is (giving way to its grain would release the cell's very data).
TEST(VoisinageCellulaire, SpheroliteEntoureeResteElleMeme)
{
  DeuxStructures s;
  DCGrain g(4, 0, 2, false, false);
  Voisinage2D v(s.liste);
  v.cases.fill(&g);
  const double centre[] = {0.5, 0.5};
  auto* sphere = new DCSpherolite(7, 0.6, 2, centre, 0.0, false, false);
  v.cases[4] = sphere;
  int nb = 0;
  v.capture(nb);
  EXPECT_EQ(v.cases[4], sphere);
  EXPECT_EQ(*v.cases[4]->donneNumeroGrain(0), 7);
  sphere->libere();
}

TEST(VoisinageCellulaire, TirageDePotts)
{
  DeuxStructures s;
  // The centre's grain and eight grains of other angles around it: every
  // candidate has the same energy, -J.
  const float a0[] = {0.0f};
  DCGrain g0(0, 0, 2, a0, false, false), g1(1, 0, 2, std::vector<float>{10.0f}.data(), false, false);
  std::vector<std::unique_ptr<DCGrain>> autour;
  for (int j = 0; j < 8; ++j) {
    const float a[] = {10.0f * (j + 1)};
    autour.emplace_back(new DCGrain(j + 1, 0, 2, a, false, false));
  }
  graineAleatoire(12345);
  std::vector<int> gagnes(8, 0);
  const int tirages = 10000;
  for (int t = 0; t < tirages; ++t) {
    Voisinage2D v(s.liste);
    for (int i = 0, j = 0; i < 9; ++i) v.cases[i] = i == 4 ? &g0 : autour[j++].get();
    v.v.etapePotts(1.0, 900.0, 1e-21, tirageAleatoire);
    for (int j = 0; j < 8; ++j) gagnes[j] += v.cases[4] == autour[j].get();
  }
  int total = 0;
  for (int j = 0; j < 8; ++j) {
    EXPECT_NEAR(gagnes[j] / static_cast<double>(tirages), 1.0 / 8.0, 0.015) << j;
    total += gagnes[j];
  }
  EXPECT_EQ(total, tirages);

  // A liquid neighbour, or no other angle around: nothing changes.
  struct Cas {
    const char* quoi;
    bool liquide;
    bool memeAngle;
  };
  for (const Cas& c : {Cas{"liquid neighbour", true, false}, Cas{"one angle", false, true}}) {
    Voisinage2D v(s.liste);
    v.cases.fill(&g0);
    if (!c.memeAngle) v.cases[0] = &g1;
    if (c.liquide) v.cases[8] = DCLiquide::instance();
    v.v.etapePotts(1.0, 900.0, 1e-21, [] { return 0; });
    EXPECT_EQ(v.cases[4], &g0) << c.quoi;
  }
  // A cell without orientation takes no part.
  Voisinage2D v(s.liste);
  v.cases.fill(&g0);
  DCGrain sansAngle(9, 0, false, false);
  v.cases[4] = &sansAngle;
  v.cases[0] = &g1;
  v.v.etapePotts(1.0, 900.0, 1e-21, [] { return 0; });
  EXPECT_EQ(v.cases[4], &sansAngle);
}

// A flip to a neighbour's private grain (a received or captured cell's own)
// gives the cell a copy of it, and frees the cell's own private grain: no
// grain object ends up held by two cells (the sanitizers watch the release).
TEST(VoisinageCellulaire, TirageDePottsVersUnGrainPrive)
{
  DeuxStructures s;
  const float a0[] = {0.0f}, a1[] = {10.0f};
  DCGrain partage(3, 0, 2, a1, false, false);
  for (bool voisinPrive : {false, true}) {
    SCOPED_TRACE(voisinPrive);
    auto* propre = new DCGrain(0, 0, 2, a0, false, false);
    propre->rendPrive();
    std::unique_ptr<DCGrain> prive(new DCGrain(1, 0, 2, a1, false, false));
    prive->rendPrive();
    DonneesCellulaire* autour = voisinPrive ? static_cast<DonneesCellulaire*>(prive.get()) : &partage;
    Voisinage2D v(s.liste);
    v.cases.fill(autour);
    v.cases[4] = propre;
    v.v.etapePotts(1.0, 900.0, 1e-21, [] { return 0; });
    if (voisinPrive) {
      ASSERT_NE(v.cases[4], prive.get());
      EXPECT_EQ(*v.cases[4]->donneNumeroGrain(0), 1);
      EXPECT_EQ(v.cases[4]->donneOrientation(0)[0], 10.0f);
      EXPECT_TRUE(static_cast<DCGrain*>(v.cases[4])->estPrive());
      v.cases[4]->libere();
    } else {
      EXPECT_EQ(v.cases[4], &partage);
    }
  }
}

TEST(VoisinageCellulaire, DeplacementsLineaires)
{
  DeuxStructures s;
  VoisinageCellulaire v(3, 1.0, 2, false, s.liste);
  const std::uint32_t pas[] = {1, 10, 100};
  v.calculeDeplacements(pas);
  EXPECT_EQ(v.donneDeplacements()[0], -111);
  EXPECT_EQ(v.donneDeplacements()[13], 0);
  EXPECT_EQ(v.donneDeplacements()[14], 1);
  EXPECT_EQ(v.donneDeplacements()[22], 100);
  EXPECT_EQ(v.donneDeplacements()[26], 111);
}
