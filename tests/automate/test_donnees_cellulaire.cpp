// Cell data: what every class answers (kind, state, structure, what joining
// another structure gives), the shared objects, the grain constructors and
// the spherulite's capture, computed by hand.
#include "automate/DCGrain.h"
#include "automate/DCMultiple.h"
#include "automate/DonneesCellulaire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// An extent that has received no point holds this value in its even slots and its negative in its
// odd ones, an inverted interval. The constructor test compares with exact equality, so it must be
// the same limit as in the classes.
constexpr double grandDouble = std::numeric_limits<double>::max();

// Cell data that answers none of the four mandatory questions.
class DonneesMuettes : public DonneesCellulaire {
};

} // namespace

// One table puts the same questions to each kind of cell data. They all hold a single structure,
// so index 0 is the only index used and every row must count exactly one structure.
TEST(DonneesCellulaire, ReponsesParClasse)
{
  // The number 4 and the structure 1 differ, so an accessor returning the wrong field shows up.
  // The 3 given to the reference is its structure: its grain number stays -2.
  DCGrain grain(4, 1, 2, false, false);
  DCGrainReference reference(3);
  DCSpherolite spherolite(2, 0.5, false, false);
  struct Cas {
    const char* quoi;
    DonneesCellulaire* d;
    int type;
    bool evolutif, actif;
    int structure;
    double fraction;
    int numeroGrain;
  };
  // Columns after the object: kind, evolving, active, structure, fraction, grain number. Negative
  // values are ordinary answers here: the recreated grain has kind -1 and structure -2, and air
  // gives -10 both as kind and as grain number.
  const Cas table[] = {
      {"liquide", DCLiquide::instance(), 0, true, false, -1, 0.0, -1},
      {"air", DCAir::instance(), -10, false, false, 0, 1.0, -10},
      {"grain", &grain, 2, false, true, 1, 1.0, 4},
      {"grain de reference", &reference, -2, false, true, 3, 1.0, -2},
      {"grain recree", DCGrainRecreee::instance(), -1, true, false, -2, 0.0, -1},
      {"spherolite", &spherolite, 3, true, true, 0, 1.0, -1},
  };
  for (const Cas& c : table) {
    SCOPED_TRACE(c.quoi);
    EXPECT_EQ(c.d->donneType(), c.type);
    EXPECT_EQ(c.d->donneTypeStructure(0), c.type);
    EXPECT_EQ(c.d->estEvolutif(), c.evolutif);
    EXPECT_EQ(c.d->estEvolutifStructure(0), c.evolutif);
    EXPECT_EQ(c.d->estActif(), c.actif);
    EXPECT_EQ(c.d->donneStructureId(0), c.structure);
    // Looking up the structure a cell has just reported must lead back to index 0, even for a
    // negative one such as the -2 of the recreated grain. No row has structure 5, so that lookup
    // gives the "not found" index -1.
    EXPECT_EQ(c.d->indiceStructure(c.structure), 0);
    EXPECT_EQ(c.d->indiceStructure(5), -1);
    EXPECT_EQ(c.d->donneFraction(0), c.fraction);
    // Fatal on null, because the next line dereferences the pointer.
    ASSERT_NE(c.d->donneNumeroGrain(0), nullptr);
    EXPECT_EQ(*c.d->donneNumeroGrain(0), c.numeroGrain);
    EXPECT_EQ(c.d->donneNombreStructures(), 1);
    // Data with a single structure is its own member 0, so the same object comes back and not a
    // copy.
    EXPECT_EQ(c.d->donneesStructure(0), c.d);
  }
  // The constant grain numbers of the shared kinds cannot be written.
  EXPECT_EQ(DCLiquide::instance()->numeroGrain(0), nullptr);
  EXPECT_EQ(DCAir::instance()->numeroGrain(0), nullptr);
  // The first two calls differ only in the object asked: a grain may capture, while a reference
  // refuses although it also reports itself active.
  EXPECT_TRUE(grain.peutCapturerStructure(true, 0));
  EXPECT_FALSE(reference.peutCapturerStructure(true, 0));
  EXPECT_FALSE(DCLiquide::instance()->peutCapturerStructure(true, 0));
  EXPECT_TRUE(grain.peutCapturer(DCLiquide::instance()));
  EXPECT_FALSE(grain.peutCapturer(DCAir::instance()));
}

TEST(DonneesCellulaire, ObjetsPartages)
{
  EXPECT_EQ(DCLiquide::instance(), DCLiquide::instance());
  EXPECT_EQ(DCAir::instance(), DCAir::instance());
  EXPECT_EQ(DCGrainRecreee::instance(), DCGrainRecreee::instance());
  EXPECT_EQ(DCGrainReference::referenceStatique(), DCGrainReference::referenceStatique());
  // The order matters: Unpack is called after both the release and the destruction, so the object
  // must have survived them. Its null arguments also show that these kinds rebuild themselves
  // without reading any packed data.
  for (DonneesCellulaire* partage : std::vector<DonneesCellulaire*>{DCLiquide::instance(), DCAir::instance(),
                                                                    DCGrainRecreee::instance()}) {
    EXPECT_EQ(partage->Copy(), partage);
    // Releasing or destroying a shared object leaves it in place.
    partage->libere();
    partage->detruit();
    EXPECT_EQ(partage->Unpack(nullptr, nullptr), partage);
  }
  EXPECT_EQ(DCGrainReference::referenceStatique()->donneStructureId(0), -1);
  EXPECT_EQ(*DCGrainReference::referenceStatique()->donneNumeroGrain(0), -2);

  // The table is shared by the whole class and its entries point to these two locals. It must be
  // emptied before the test ends, or later tests would find dangling pointers.
  DCGrainReference r0(0), r1(1);
  DCGrainReference* table[] = {&r0, &r1};
  DCGrainReference::fixeTable(table, 2);
  EXPECT_EQ(DCGrainReference::reference(1), &r1);
  // Valid indices run from 0 to count - 1. With two entries, 2 and -1 both give null instead of
  // reading outside the table.
  EXPECT_EQ(DCGrainReference::reference(2), nullptr);
  EXPECT_EQ(DCGrainReference::reference(-1), nullptr);
  DCGrainReference::fixeTable(nullptr, 0);
  EXPECT_EQ(DCGrainReference::reference(0), nullptr);
}

TEST(DonneesCellulaire, AjouteStructure)
{
  // A liquid or recreated cell becomes the joining data; air absorbs it.
  DCGrain g(1, 0, 2, false, false);
  // The joining data itself is returned, not a copy: the caller must store the returned pointer in
  // the cell, since it may differ from the object asked.
  EXPECT_EQ(DCLiquide::instance()->ajouteStructure(&g), &g);
  EXPECT_EQ(DCGrainRecreee::instance()->ajouteStructure(&g), &g);
  EXPECT_EQ(DCAir::instance()->ajouteStructure(&g), DCAir::instance());

  // A grain that a second structure reaches becomes a multiple (grain, new).
  auto* spherolite = new DCSpherolite(2, 0.0, false, false);
  DonneesCellulaire* cellule = g.ajouteStructure(spherolite);
  ASSERT_NE(cellule, &g);
  EXPECT_EQ(cellule->donneType(), 5);
  EXPECT_EQ(cellule->donneNombreStructures(), 2);
  EXPECT_EQ(cellule->donneTypeStructure(0), 2);
  EXPECT_EQ(cellule->donneTypeStructure(1), 3);
  EXPECT_EQ(cellule->indiceStructure(0), 0); // both structure 0: the first
  // The grain is shared: removing the spherulite's place gives the grain back.
  cellule->libereStructure(1);
  // Two steps are needed: libereStructure releases the member's data, then retireStructureIndice
  // removes its place. With one member left, the call returns that member, and the multiple must
  // not be used afterwards.
  EXPECT_EQ(cellule->retireStructureIndice(1), &g);
}

TEST(DonneesCellulaire, MembresDUnMultiple)
{
  DCGrain a(1, 2, 2, false, false), b(2, 0, 2, false, false), c(3, 1, 2, false, false);
  // (a, b): structures 2 and 0.
  auto* m = new DCMultiple(&a, &b);
  // Position and structure are different things: a is member 0 with structure 2, b is member 1
  // with structure 0. Looking up structure 0 therefore gives 1.
  EXPECT_EQ(m->indiceStructure(0), 1);
  EXPECT_EQ(m->indiceStructure(2), 0);
  EXPECT_EQ(m->indiceStructure(7), -1);
  EXPECT_EQ(*m->donneNumeroGrain(1), 2);
  // A multiple grows in place and returns itself, unlike a single grain, which is replaced by a
  // new multiple. The new member goes last, so c is at index 2.
  EXPECT_EQ(m->ajouteStructure(&c), m);
  EXPECT_EQ(m->donneNombreStructures(), 3);
  EXPECT_EQ(m->donneStructureId(2), 1);

  struct Cas {
    const char* quoi;
    std::vector<DonneesCellulaire*> membres;
    int retire;                  // index, or -1 to remove `donnee`
    DonneesCellulaire* donnee;
    DonneesCellulaire* seul;     // the single data left, or null when a multiple stays
    std::vector<DonneesCellulaire*> reste;
  };
  // Removing from two members leaves a single data, returned directly; removing from three leaves
  // the same multiple with its order kept. For example (a, b, c) without index 1 becomes (a, c),
  // so c moves from index 2 to 1.
  const Cas table[] = {
      {"(a, b) sans 0", {&a, &b}, 0, nullptr, &b, {}},
      {"(a, b) sans 1", {&a, &b}, 1, nullptr, &a, {}},
      {"(a, b, c) sans 0", {&a, &b, &c}, 0, nullptr, nullptr, {&b, &c}},
      {"(a, b, c) sans 1", {&a, &b, &c}, 1, nullptr, nullptr, {&a, &c}},
      {"(a, b) sans b", {&a, &b}, -1, &b, &a, {}},
      {"(a, b, c) sans b", {&a, &b, &c}, -1, &b, nullptr, {&a, &c}},
  };
  for (const Cas& t : table) {
    SCOPED_TRACE(t.quoi);
    DonneesCellulaire* x = new DCMultiple(t.membres[0], t.membres[1]);
    for (std::size_t j = 2; j < t.membres.size(); ++j) x = x->ajouteStructure(t.membres[j]);
    DonneesCellulaire* r = t.retire >= 0 ? x->retireStructureIndice(t.retire) : x->retireStructure(t.donnee);
    // When a single member is left, r is one of the local grains and must not be deleted. Only a
    // multiple that stays is freed here.
    if (t.seul) {
      EXPECT_EQ(r, t.seul);
    } else {
      ASSERT_EQ(r, x);
      ASSERT_EQ(r->donneNombreStructures(), static_cast<int>(t.reste.size()));
      for (std::size_t j = 0; j < t.reste.size(); ++j)
        EXPECT_EQ(static_cast<DCMultiple*>(r)->membre(static_cast<int>(j)), t.reste[j]);
      delete r;
    }
  }
  // The members are shared grains: the multiple owns its list only.
  delete m;

  // One member is enough for each answer: the liquid makes the pair evolving and the grain makes
  // it active. Two liquids have no active member, so that pair is inactive.
  DCMultiple grainEtLiquide(&a, DCLiquide::instance());
  EXPECT_TRUE(grainEtLiquide.estEvolutif());
  EXPECT_TRUE(grainEtLiquide.estActif());
  EXPECT_TRUE(grainEtLiquide.peutCapturer(DCLiquide::instance()));
  EXPECT_FALSE(grainEtLiquide.peutCapturer(&b));
  DCMultiple deuxLiquides(DCLiquide::instance(), DCLiquide::instance());
  EXPECT_FALSE(deuxLiquides.estActif());
}

TEST(DonneesCellulaire, ConstructeursDeGrain)
{
  DCGrain defaut;
  EXPECT_EQ(*defaut.donneNumeroGrain(0), -1);
  EXPECT_EQ(defaut.donneStructureId(0), 0);
  EXPECT_EQ(defaut.donneDimension(), 0);
  EXPECT_EQ(defaut.donneOrientation(0), nullptr);
  EXPECT_EQ(defaut.donneDonneesEnthalpie(0), nullptr);
  EXPECT_EQ(defaut.donneEtendue(0), nullptr);

  struct Cas {
    const char* quoi;
    DCGrain grain;
    int angles;
    int etendue;
  };
  // The dimension sets the sizes: one angle in 2D, three in 3D, and two extent values per axis, so
  // 4 or 6. Without a dimension there is no angle, but the extent still has room for three axes.
  const float troisAngles[] = {10.0f, 20.0f, 30.0f};
  Cas table[] = {
      {"sans dimension, avec etendue", DCGrain(5, 1, false, true), 0, 6},
      {"2D", DCGrain(5, 1, 2, true, true), 1, 4},
      {"3D", DCGrain(5, 1, 3, false, true), 3, 6},
      {"3D aux angles donnes", DCGrain(5, 1, 3, troisAngles, true, false), 3, 0},
  };
  for (Cas& c : table) {
    SCOPED_TRACE(c.quoi);
    EXPECT_EQ(c.grain.nbAngles(), c.angles);
    EXPECT_EQ(c.grain.nbValeursEtendue(), c.etendue);
    // The expected angles depend on the row's label: only one containing "donnes" expects the
    // given angles, the others zero. Renaming a row can therefore change what is checked.
    for (int a = 0; a < c.angles; ++a)
      EXPECT_EQ(c.grain.donneOrientation(0)[a], std::string(c.quoi).find("donnes") != std::string::npos
                                                     ? troisAngles[a]
                                                     : 0.0f);
    for (int k = 0; k < c.etendue; k += 2) {
      EXPECT_EQ(c.grain.donneEtendue(0)[k], grandDouble);
      EXPECT_EQ(c.grain.donneEtendue(0)[k + 1], -grandDouble);
    }
  }
  const double* record = table[1].grain.donneDonneesEnthalpie(0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record[0], -1.0);
  EXPECT_EQ(record[1], 0.0);
  EXPECT_EQ(record[2], 0.0);

  // A private grain copies number, structure, count and angles, not the
  // record's or the extent's values.
  DCGrain source(9, 2, 3, troisAngles, true, true);
  *source.nombreCellules(0) = 12;
  // These values differ from the initial ones, so a copy that wrongly took them would show 1.0 and
  // 5.0 instead of grandDouble and -1.0.
  source.etendue(0)[0] = 1.0;
  source.donneesEnthalpie(0)[0] = 5.0;
  DCGrain copie(&source);
  EXPECT_EQ(*copie.donneNumeroGrain(0), 9);
  EXPECT_EQ(copie.donneStructureId(0), 2);
  EXPECT_EQ(copie.donneNombreCellules(0), 12);
  EXPECT_EQ(copie.donneDimension(), 3);
  EXPECT_EQ(copie.donneOrientation(0)[2], 30.0f);
  EXPECT_NE(copie.donneOrientation(0), source.donneOrientation(0));
  EXPECT_EQ(copie.donneEtendue(0)[0], grandDouble);
  EXPECT_EQ(copie.donneDonneesEnthalpie(0)[0], -1.0);

  DCGrainReference parDefaut;
  EXPECT_EQ(parDefaut.donneStructureId(0), -1);
  EXPECT_EQ(*parDefaut.donneNumeroGrain(0), -2);
}

TEST(DonneesCellulaire, CaptureParUneSpherolite)
{
  DCSpherolite neuve(2, 0.0, false, false);
  const double* s = neuve.donneDimensions(0);
  EXPECT_EQ(s[0], -1.0);
  EXPECT_EQ(s[1], -1.0);
  EXPECT_EQ(s[2], -1.0);
  EXPECT_EQ(*neuve.donneVitesse(0), 0.0);
  neuve.croit(10.0, 0);
  EXPECT_EQ(s[0], -1.0); // not nucleated: no growth

  const double centre[] = {0.0, 0.0};
  DCSpherolite sphere(7, 1.0, 2, centre, 0.25, true, true);
  struct Cas {
    double point[2];
    double distance;
    bool capture;
  };
  // The distance is signed, measured from the surface of the sphere of radius 1: (0.5, 0.5) gives
  // 0.707 - 1 = -0.293 and is captured, (1, 1) gives 0.414 and is not. Capture needs a strictly
  // negative value.
  const Cas table[] = {{{0.5, 0.5}, std::sqrt(0.5) - 1.0, true},
                       {{1.0, 1.0}, std::sqrt(2.0) - 1.0, false},
                       {{1.0, 0.0}, 0.0, false}}; // on the sphere: not inside
  for (const Cas& c : table) {
    SCOPED_TRACE(c.point[0]);
    // Both outputs start with values no row expects, so Capture must write them each time: the
    // distance even when it refuses, and null in place of the sphere.
    double distance = 99.0;
    DonneesCellulaire* nouvelle = &sphere;
    sphere.Capture(c.point, 0, 1.0, 0.0, distance, nouvelle, nullptr);
    EXPECT_NEAR(distance, c.distance, 1e-12);
    if (!c.capture) {
      EXPECT_EQ(nouvelle, nullptr);
      continue;
    }
    ASSERT_NE(nouvelle, nullptr);
    EXPECT_EQ(nouvelle->donneType(), 3);
    EXPECT_EQ(*nouvelle->donneNumeroGrain(0), 7);
    EXPECT_EQ(nouvelle->donneDimensions(0)[0], 1.0);
    EXPECT_EQ(nouvelle->donneCentre(0)[0], 0.0);
    // The captured cell keeps the number, radius and centre of the capturing sphere but starts
    // with speed 0, not 0.25.
    EXPECT_EQ(*nouvelle->donneVitesse(0), 0.0);
    EXPECT_NE(nouvelle->donneDonneesEnthalpie(0), nullptr);
    EXPECT_NE(nouvelle->donneEtendue(0), nullptr);
    nouvelle->libere();
  }
  // Growth adds speed times duration to the radius: 1.0 + 0.25 x 2.0 = 1.5. It comes after the
  // table, whose distances assume radius 1.
  sphere.croit(2.0, 0);
  EXPECT_EQ(sphere.donneDimensions(0)[0], 1.5);

  // A copy is a distinct sphere; releasing it leaves the first intact.
  DonneesCellulaire* copie = sphere.Copy();
  ASSERT_NE(copie, &sphere);
  EXPECT_EQ(copie->donneDimensions(0)[0], 1.5);
  EXPECT_EQ(*copie->donneVitesse(0), 0.25);
  copie->libere();
  EXPECT_EQ(sphere.donneDimensions(0)[0], 1.5);
}

TEST(DonneesCellulaire, QuestionsSansReponseArretent)
{
  struct Cas {
    const char* quoi;
    void (*appel)(DonneesCellulaire&);
    const char* message;
  };
  const Cas table[] = {
      {"type", [](DonneesCellulaire& d) { d.donneType(); }, "TYPE non defini"},
      {"evolutif", [](DonneesCellulaire& d) { d.estEvolutif(); }, "EVOLUTIF non defini"},
      {"actif", [](DonneesCellulaire& d) { d.estActif(); }, "ACTIF non defini "},
      {"copie", [](DonneesCellulaire& d) { d.Copy(); }, "Copy non implementee dans DC"},
  };
  for (const Cas& c : table) {
    SCOPED_TRACE(c.quoi);
    // The call ends the process with code 1, so each row runs in a child process. The death test
    // matches its pattern against standard error only, which is why standard output is redirected
    // there first.
    EXPECT_EXIT(
        {
          dup2(STDERR_FILENO, STDOUT_FILENO); // the messages go to standard output
          DonneesMuettes d;
          c.appel(d);
        },
        testing::ExitedWithCode(1), c.message);
  }
}
