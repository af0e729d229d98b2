// Boundary-condition zones on small structured meshes: the membership rules
// of every zone kind and priority, the claims shared by the zones of one
// assembly with exclusivity on and off, the conditions asked of the
// generator, the summary, the deep copy, and the characteristic function
// (from the zone with its threshold, from a file, given by the assembler,
// refreshed by its period rule).
#include "commun/DossierTemporaire.h"
#include "commun/EnregistrementEssai.h"
#include "champs/sequentiel/Champ.h"
#include "conditions/CLvitesse.h"
#include "conditions/GenCL.h"
#include "conditions/ZoneCL.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/zones/Zone.h"
#include "maillage/GenerateurBoite.h"
#include "maillage/Maillage.h"
#include "maillage/Plan.h"
#include "solveurs/ConditionLimite.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Rows are numbered from 0 here, but the table handed to the constructor starts with one extra
// row. For triangles nbSommets is 3, so three zeros come first and row 0 of the mesh begins at
// index 3 of the vector. The vector is local and gone at the return, so this works only if the
// constructor does not keep that pointer.
std::unique_ptr<Maillage> maillageDe(const MaillageGenere& g)
{
  std::vector<int> lignes(static_cast<std::size_t>(g.nbSommets), 0);  // row 0 is skipped
  lignes.insert(lignes.end(), g.lignes.begin(), g.lignes.end());
  return std::make_unique<Maillage>(g.nbNoeuds, g.dimension, g.nbLignes(), g.nbSommets, g.nbFaces, lignes.data(),
                                    g.coordonnees.data());
}

// The square [0, 2]^2 in 2 x 2 cells of two triangles; its nodes are
//   7 8 9
//   4 5 6
//   1 2 3
// and its 8 boundary faces follow the 8 triangles.
const MaillageGenere& carre()
{
  // The function-local static is generated at the first call and shared by every test as a const
  // reference. A test that needs other coordinates has to work on a copy.
  static const MaillageGenere g = generateur::rectangleTriangles(2, 2, true);
  return g;
}

// The box [0, 2] x [0, 1] x [0, 1] in two cubes of six tetrahedra: the first
// cube (x <= 1) holds rows 0 to 5 and nodes 1 2 4 5 7 8 10 11.
const MaillageGenere& boite()
{
  // Two cubes of six tetrahedra give rows 0 to 11. The outer surface has ten unit squares of two
  // triangles each, so rows 12 to 31 are boundary faces and the mesh has 32 rows in all.
  static const MaillageGenere g = generateur::boiteTetraedres(2, 1, 1, true);
  return g;
}

// The row of the boundary face made of these nodes.
unsigned face(const Maillage& m, std::set<int> noeuds)
{
  // A row has as many columns as a volume element has nodes, and a face uses one fewer. On the
  // square P is 3, so only the first 2 entries of a face row are compared.
  const int P = m.donneNbColonnes();
  // Boundary faces follow the volume elements, so the search starts at the first row after them.
  // Comparing sets makes the node order within the face irrelevant.
  for (int e = m.donneNbElementsVolumiques(); e < m.donneNbElements(); ++e) {
    std::set<int> f(m.donneT(e), m.donneT(e) + P - 1);
    if (f == noeuds) return static_cast<unsigned>(e);
  }
  // ADD_FAILURE marks the test as failed but does not stop it. The 0 returned afterwards is the
  // row of a volume element, so later comparisons in the same test may fail too.
  ADD_FAILURE() << "pas de face frontiere sur ces noeuds";
  return 0;
}

// The result is sorted because calcule sorts the elements of a zone as well; the two lists can
// then be compared with ==, whatever order the faces were named in.
std::vector<unsigned> faces(const Maillage& m, const std::vector<std::set<int>>& liste)
{
  std::vector<unsigned> r;
  for (const auto& f : liste) r.push_back(face(m, f));
  std::sort(r.begin(), r.end());
  return r;
}

// Blank lines are kept as empty strings, but a final line break adds none: "a\n\n" gives "a" and
// "". SummaryLines counts on this when it compares the blank lines around the summary.
std::vector<std::string> lignes(const std::string& texte)
{
  std::vector<std::string> r;
  std::istringstream flux(texte);
  for (std::string l; std::getline(flux, l);) r.push_back(l);
  return r;
}

// The whole line must be equal, not just contain the text. A message with anything more before or
// after it is not found, so expected messages have to be written out in full. Tests that know only
// the start of a line use rfind(..., 0) == 0 instead.
bool contientLigne(const std::string& texte, const std::string& ligne)
{
  const std::vector<std::string> l = lignes(texte);
  return std::find(l.begin(), l.end(), ligne) != l.end();
}

// Zone blocks.
std::string plan2D(int px, int py, int nx, int ny)
{
  // The plane is given by a point and a normal. For example plan2D(0, 0, 1, 0) is the line x = 0,
  // because a node belongs to it when the direction to the point is perpendicular to (1, 0),
  // within the plane tolerance.
  std::ostringstream s;
  s << "{ typeZone= ZonePlan } { ZonePlan= { plan= { dimension= 2 } { point= " << px << " " << py
    << " } { normale= " << nx << " " << ny << " } } } ";
  return s.str();
}

// The box [x0, x1] x [0, 1] x [0, 1].
std::string boiteX(double x0, double x1)
{
  // Each of the six planes carries its outward normal: plan_1 at x0 points to -x, plan_2 at x1 to
  // +x, and so on for y and z. A reversed sign would put the inside of the box on the wrong side
  // of that plane. Equal x0 and x1 give a flat box, which FractionsFromTheZoneAndTheThresholdClamp
  // uses to catch only the nodes at x = 0.
  const auto plan = [](int k, double px, double py, double pz, int nx, int ny, int nz) {
    std::ostringstream s;
    s << "{ plan_" << k << "= { dimension= 3 } { point= " << px << " " << py << " " << pz << " } { normale= " << nx
      << " " << ny << " " << nz << " } } ";
    return s.str();
  };
  return "{ typeZone= ZoneCube } { ZoneCube= " + plan(1, x0, 0, 0, -1, 0, 0) + plan(2, x1, 0, 0, 1, 0, 0) +
         plan(3, x0, 0, 0, 0, -1, 0) + plan(4, x0, 1, 0, 0, 1, 0) + plan(5, x0, 0, 0, 0, 0, -1) +
         plan(6, x0, 0, 1, 0, 0, 1) + "} ";
}

// These strings are built at start-up in the order of their definitions, so nulle has to stay
// above the three that append it. Its generator block is empty but present: leaving out the block
// of a named generator can bring a message, as the zone "sansbloc" shows further down.
const std::string nulle = "{ typeGenCL= GenCLvitesseNulle } { GenCLvitesseNulle= } ";
const std::string gauche = plan2D(0, 0, 1, 0) + nulle;  // nodes 1 4 7
const std::string bas = plan2D(0, 0, 0, 1) + nulle;     // nodes 1 2 3
// This zone has no geometry of its own. It takes what the zones computed before it have not
// claimed, so its result depends on its place in the list.
const std::string complement = "{ typeZone= ZoneComplementaire } { ZoneComplementaire= } " + nulle;

// What one zone gave in an assembly.
struct Resultat {
  // The nodes stay in the order the zone gives them, so a test comparing them also checks that
  // order. The elements are sorted by calcule, so their original order is not tested.
  std::vector<unsigned> noeuds, elements;
  // The measure depends on what is selected: lengths for edges, areas for triangles, volumes for
  // tetrahedra. A mixed selection adds them up, such as one triangle of 0.5 and eight unit edges
  // giving 8.5.
  double surface = 0.0;
  // sortie holds only what the computation printed. erreurs holds the messages of the reading
  // followed by those of the computation, so a test can look for either kind in the same string.
  std::string sortie, erreurs;
  // The zone stays alive with the result, so tests can ask it for its conditions or its function
  // after the assembly. CopyOutlivesItsSource has to drop every such reference to destroy it.
  std::shared_ptr<ZoneCL> zone;
};

// Fixture for tests that write zones as text, read them back and compute them on a small mesh.
// donnees makes the file, assemble runs a list of zones in order, and calcule runs a single one.
// The claims on nodes and elements are static in ZoneCL, so they are shared by all zones and
// outlive each of them; whoever calls calcule directly must release them afterwards.
class ZonesCL : public testing::Test {
protected:
  // An ASSERT that fails leaves its test at once and may skip the release in the body. Releasing
  // here keeps the claims of one test from removing nodes or elements in the next.
  void TearDown() override { ZoneCL::Libere_Complementaires(); }

  // The file "{ <name>= <text> } ..." of the zones, its root manager kept.
  ManagerDeFichier& donnees(const std::vector<std::pair<std::string, std::string>>& zones)
  {
    // The counter gives each call its own file. A test may call this many times while the managers
    // of the earlier files are still held in racines.
    const std::string fichier = dossier / ("z" + std::to_string(numero++) + ".kwd");
    std::ofstream f(fichier);
    for (const auto& [nom, texte] : zones) f << "{ " << nom << "= " << texte << " }\n";
    // The stream is closed before the reader opens the file. Otherwise part of the text could
    // still sit in the buffer and the reader would see a cut file.
    f.close();
    // The reader's loading lines are not the zones'.
    const bool verbeux = modeVerbeux;
    // Both verbosity settings are globals, so they are saved, silenced for the load only, and put
    // back as they were. The zones are then read and computed with the settings the program had.
    const int verbeuxDonnees = modeVerbeuxDonnees;
    modeVerbeux = false;
    modeVerbeuxDonnees = 0;
    // Keeping a pointer to the manager, rather than the manager itself, in the vector means the
    // returned reference stays valid when later calls make the vector grow.
    racines.push_back(std::make_unique<ManagerDeFichier>(fichier));
    modeVerbeux = verbeux;
    modeVerbeuxDonnees = verbeuxDonnees;
    return *racines.back();
  }

  // One assembly: the zones read, then computed in list order on the mesh,
  // as the assembler does; the claim tables are released after the last.
  std::vector<Resultat> assemble(Maillage& m, const std::vector<std::pair<std::string, std::string>>& zones,
                                 const std::vector<Champ*>& champs = {})
  {
    // All zones are read before the first is computed, in two separate loops. Claims are made
    // during the computation, so the order of the list decides who gets a shared corner, and the
    // reading has no part in it.
    ManagerDeFichier& racine = donnees(zones);
    std::vector<Resultat> r(zones.size());
    for (std::size_t i = 0; i < zones.size(); ++i) {
      std::unique_ptr<ManagerDeFichier> bloc(racine.creeManagerCle(zones[i].first));
      r[i].zone = std::make_shared<ZoneCL>();
      // The name is set before the reading because messages quote it, as in "... dans le bloc
      // ZoneCL : sansbloc". It also names the characteristic function when no domain name is
      // given.
      r[i].zone->Set_nom(zones[i].first);
      r[i].zone->Set_maillage(&m);
      // Google Test allows one capture per stream at a time. This one is closed before the second
      // loop, where calcule opens its own.
      testing::internal::CaptureStderr();
      r[i].zone->Lire_MDF(bloc.get());
      r[i].erreurs = testing::internal::GetCapturedStderr();
    }
    for (std::size_t i = 0; i < zones.size(); ++i) {
      // The block used for the reading ended with its loop turn, so a new one is created from the
      // same root. Compute needs it to reach the sub-block of the zone type.
      std::unique_ptr<ManagerDeFichier> bloc(racine.creeManagerCle(zones[i].first));
      calcule(*r[i].zone, bloc.get(), m, champs, r[i]);
    }
    // The release comes after the last zone only. Inside the loop it would make every zone see an
    // unclaimed mesh, and the exclusivity tests would lose their meaning.
    ZoneCL::Libere_Complementaires();
    return r;
  }

  // Computes one zone and gathers what it printed and selected. It leaves the claims in place, so
  // that zones computed one after the other see each other's; a second run of the same zone
  // without a release would find its own nodes already taken.
  static void calcule(ZoneCL& z, ManagerDeFichier* bloc, Maillage& m, const std::vector<Champ*>& champs,
                      Resultat& r)
  {
    z.Set_maillage(&m);
    // The fields are handed over before Compute, since field zones and the field generator look
    // them up by name during it. An empty list is a case of its own, with its own message.
    z.Set_tab_Champ(champs);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    z.Compute(bloc);
    // Appended, not assigned, so that the reading messages already stored by assemble are kept.
    r.erreurs += testing::internal::GetCapturedStderr();
    r.sortie = testing::internal::GetCapturedStdout();
    r.noeuds = z.Get_tab_noe_zone();
    r.elements = z.Get_tab_elmt_zone();
    // The list zone may be given its faces in any order. Sorting here lets the tests compare the
    // selection as a set.
    std::sort(r.elements.begin(), r.elements.end());
    r.surface = z.Get_surface();
  }

  // Members are destroyed in the reverse order of their declaration, so the managers in racines go
  // before the temporary folder that holds their files.
  DossierTemporaire dossier;
  int numero = 0;
  std::vector<std::unique_ptr<ManagerDeFichier>> racines;
};

// ---------------------------------------------------------------------------
// Membership rules

TEST_F(ZonesCL, RulesOfEveryKindAndPriorityWithTheirClaims)
{
  const std::unique_ptr<Maillage> sq = maillageDe(carre());
  const std::unique_ptr<Maillage> bx = maillageDe(boite());
  Maillage& c = *sq;
  Maillage& b = *bx;
  const std::vector<unsigned> facesGauche = faces(c, {{1, 4}, {4, 7}});
  const std::vector<unsigned> facesBas = faces(c, {{1, 2}, {2, 3}});
  const std::vector<unsigned> facesDroiteHaut = faces(c, {{3, 6}, {6, 9}, {7, 8}, {8, 9}});
  // The expected result of a complement that comes right after the left zone: the two bottom faces
  // and the four on the right and the top, six unit edges with a measure of 6.
  std::vector<unsigned> toutSaufGauche = facesBas;
  toutSaufGauche.insert(toutSaufGauche.end(), facesDroiteHaut.begin(), facesDroiteHaut.end());
  std::sort(toutSaufGauche.begin(), toutSaufGauche.end());
  const std::string haute = "{ type_priorite= haute } ", basse = "{ type_priorite= basse } ";
  const std::string volume = "{ FRONTIERE= NO } ";

  // One entry per zone, in the order of the list. Nodes and elements are checked apart because
  // priority trims only the nodes: with "basse" the left side keeps both its faces and its length
  // 2, but only node 4, since nodes 1 and 7 also lie on faces of the bottom and the top.
  struct Attendu {
    std::vector<unsigned> noeuds, elements;
    double surface;
  };
  // One assembly with its mesh and what each zone should give. The zones of a case share their
  // claims, while separate cases do not, because assemble releases them at its end.
  struct Cas {
    std::string nom;
    Maillage* m;
    std::vector<std::pair<std::string, std::string>> zones;
    std::vector<Attendu> attendus;
  };
  // The corner node 1 shows the claim rule: it lies on both the left and the bottom side. The
  // first zone keeps it and the second is left with 2 and 3, unless the second turns
  // EXCLUSIVITE_NOE off or the first gave it up through a low priority.
  const std::vector<Cas> cas = {
      {"bord, priorite moyenne", &c, {{"gauche", gauche}}, {{{1, 4, 7}, facesGauche, 2}}},
      {"bord, priorite haute, maximale", &c, {{"gauche", gauche + haute}, {"bas", bas + "{ type_priorite= maximale } "}},
       {{{1, 4, 7}, facesGauche, 2}, {{2, 3}, facesBas, 2}}},
      // The low priorities give up the corners, where a face leaves the zone.
      {"bord, priorite basse", &c, {{"gauche", gauche + basse}}, {{{4}, facesGauche, 2}}},
      {"bord, priorite minimale puis moyenne", &c,
       {{"gauche", gauche + "{ type_priorite= minimale } "}, {"bas", bas}},
       {{{4}, facesGauche, 2}, {{1, 2, 3}, facesBas, 2}}},
      {"coin au premier, exclusif", &c, {{"gauche", gauche}, {"bas", bas}},
       {{{1, 4, 7}, facesGauche, 2}, {{2, 3}, facesBas, 2}}},
      {"coin partage sans exclusivite", &c, {{"gauche", gauche}, {"bas", bas + "{ EXCLUSIVITE_NOE= NO } "}},
       {{{1, 4, 7}, facesGauche, 2}, {{1, 2, 3}, facesBas, 2}}},
      {"complementaire en dernier", &c, {{"gauche", gauche}, {"bas", bas}, {"reste", complement}},
       {{{1, 4, 7}, facesGauche, 2}, {{2, 3}, facesBas, 2}, {{6, 8, 9}, facesDroiteHaut, 4}}},
      // After the complement the claim tables are gone: the next zone sees
      // everything unclaimed.
      {"complementaire avant une zone", &c, {{"gauche", gauche}, {"reste", complement}, {"bas", bas}},
       {{{1, 4, 7}, facesGauche, 2}, {{2, 3, 6, 8, 9}, toutSaufGauche, 6}, {{1, 2, 3}, facesBas, 2}}},
      {"volume", &b, {{"cube", boiteX(0, 1) + volume + nulle}},
       {{{1, 2, 4, 5, 7, 8, 10, 11}, {0, 1, 2, 3, 4, 5}, 1}}},
      {"volume exclusif", &b, {{"cube", boiteX(0, 1) + volume + nulle}, {"tout", boiteX(0, 2) + volume + nulle}},
       {{{1, 2, 4, 5, 7, 8, 10, 11}, {0, 1, 2, 3, 4, 5}, 1}, {{3, 6, 9, 12}, {6, 7, 8, 9, 10, 11}, 2}}},
      {"volume sans exclusivite", &b,
       {{"cube", boiteX(0, 1) + volume + nulle},
        {"tout", boiteX(0, 2) + volume + nulle + "{ EXCLUSIVITE_NOE= NO } { EXCLUSIVITE_ELMT= NO } "}},
       {{{1, 2, 4, 5, 7, 8, 10, 11}, {0, 1, 2, 3, 4, 5}, 1},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 2}}},
  };
  for (const Cas& k : cas) {
    const std::vector<Resultat> r = assemble(*k.m, k.zones);
    // ASSERT is needed here, because the loop below indexes the expected list with the positions
    // of the results.
    ASSERT_EQ(r.size(), k.attendus.size()) << k.nom;
    for (std::size_t i = 0; i < r.size(); ++i) {
      EXPECT_EQ(r[i].noeuds, k.attendus[i].noeuds) << k.nom << ", zone " << i;
      EXPECT_EQ(r[i].elements, k.attendus[i].elements) << k.nom << ", zone " << i;
      EXPECT_NEAR(r[i].surface, k.attendus[i].surface, 1e-12) << k.nom << ", zone " << i;
    }
    // Checked after each case: a claim left behind would change the next case on the same mesh and
    // make the result depend on the order of the table.
    EXPECT_TRUE(ZoneCL::Get_Complementaire_elmt().empty()) << k.nom;
    EXPECT_TRUE(ZoneCL::Get_Complementaire_noe().empty()) << k.nom;
  }
}

// Checks on tetrahedra the boundary rules seen on the square. Only faces whose nodes all lie in
// the box [0, 1] count, which leaves five sides of two triangles with area 1/2 each, hence 10
// faces and a measure of 5.
TEST_F(ZonesCL, BoundaryOfTheBoxByPriority)
{
  const std::unique_ptr<Maillage> b = maillageDe(boite());
  // The first cube's ten boundary triangles (its face x = 1 is inside the
  // box); every node of the box is a boundary node.
  const std::vector<Resultat> moyenne = assemble(*b, {{"cube", boiteX(0, 1) + nulle}});
  EXPECT_EQ(moyenne[0].noeuds, (std::vector<unsigned>{1, 2, 4, 5, 7, 8, 10, 11}));
  EXPECT_EQ(moyenne[0].elements.size(), 10u);
  EXPECT_NEAR(moyenne[0].surface, 5.0, 1e-12);
  // The faces are tested by property instead of by number. Rows 0 to 11 are tetrahedra, so a
  // boundary row is at least 12, and none of its three nodes may lie beyond x = 1.
  for (unsigned e : moyenne[0].elements) {
    ASSERT_GE(e, 12u);
    for (int k = 0; k < 3; ++k) EXPECT_LE(b->donneX(b->donneT(static_cast<int>(e))[k])[0], 1.0);
  }
  // Low priority: the nodes at x = 1 also lie on faces of the second cube.
  const std::vector<Resultat> basse = assemble(*b, {{"cube", boiteX(0, 1) + nulle + "{ type_priorite= basse } "}});
  // Only the nodes at x = 0 have all their boundary faces in the zone. Nodes 2, 5, 8 and 11 at x =
  // 1 are shared with faces of the second cube and are given up, while the faces themselves stay.
  EXPECT_EQ(basse[0].noeuds, (std::vector<unsigned>{1, 4, 7, 10}));
  EXPECT_EQ(basse[0].elements, moyenne[0].elements);
}

// The third zone repeats the first, so everything it selects is already claimed. The messages
// count what each zone loses: one node for "bas" (node 1), then two faces and three nodes for
// "encore".
TEST_F(ZonesCL, ExclusivityLinesNameTheLaterZone)
{
  const std::unique_ptr<Maillage> c = maillageDe(carre());
  const std::vector<Resultat> r = assemble(*c, {{"gauche", gauche}, {"bas", bas}, {"encore", gauche}});
  EXPECT_TRUE(contientLigne(r[1].sortie, "EXCLUSIVITE_NOE : correction de 1 noeuds ds la ZoneCL : bas"));
  EXPECT_TRUE(contientLigne(r[2].sortie, "EXCLUSIVITE_ELMT : correction de 2 elmt ds la ZoneCL : encore"));
  EXPECT_TRUE(contientLigne(r[2].sortie, "EXCLUSIVITE_NOE : correction de 3 noeuds ds la ZoneCL : encore"));
  // An empty zone is not an error that stops the assembly. It is reported twice, once for the
  // measure and once for the conditions, and ends with no condition at all.
  EXPECT_TRUE(r[2].noeuds.empty());
  EXPECT_TRUE(r[2].elements.empty());
  EXPECT_TRUE(contientLigne(r[2].erreurs, "ZoneCL :: Calcul_surface, Pas de calcul de la surface de la ZoneCL "
                                          "encore : la zone est vide"));
  EXPECT_TRUE(contientLigne(r[2].erreurs, "ZoneCL :: Compute_tab_CL, La ZoneCL : encore est vide, pas de calcul de CL"));
  EXPECT_EQ(r[2].zone->Get_nb_CL(), 0u);
}

TEST_F(ZonesCL, ListZoneKeepsBoundaryFacesAndDropsOtherNumbers)
{
  const std::unique_ptr<Maillage> c = maillageDe(carre());
  const std::vector<unsigned> facesGauche = faces(*c, {{1, 4}, {4, 7}});
  // Row 3 is a triangle and 99 no row at all: both are left out, in one line.
  std::ostringstream liste;
  // The first number after "Liste=" is the count, here 4, and the row numbers follow. The two
  // faces are given in reverse order, so the test does not depend on a sorted list.
  liste << "{ typeZone= ZoneListe } { ZoneListe= { Liste= 4 " << facesGauche[1] << " 3 " << facesGauche[0]
        << " 99 } } " << nulle;
  const std::vector<Resultat> r = assemble(*c, {{"liste", liste.str()}});
  EXPECT_EQ(r[0].elements, facesGauche);
  EXPECT_EQ(r[0].noeuds, (std::vector<unsigned>{1, 4, 7}));
  EXPECT_NEAR(r[0].surface, 2.0, 1e-12);
  // Counts the lines that start with the message instead of just finding one. Two bad numbers must
  // give a single line with the count 2, not one line each.
  int lignesHors = 0;
  for (const std::string& l : lignes(r[0].erreurs))
    if (l.rfind("ZoneCL :: Compute_Zone_frontiere_ELEMENTS_Liste, 2 numero(s) de la Liste hors des faces", 0) == 0)
      ++lignesHors;
  EXPECT_EQ(lignesHors, 1) << r[0].erreurs;

  // A second zone on the same faces: exclusive, it loses them; without
  // exclusivity it keeps them.
  const std::vector<Resultat> deux =
      assemble(*c, {{"gauche", gauche}, {"liste", liste.str()},
                    {"libre", liste.str() + "{ EXCLUSIVITE_ELMT= NO } { EXCLUSIVITE_NOE= NO } "}});
  // "liste" comes after "gauche" on the same two faces and loses both, and the nodes with them.
  // "libre" is last and has the same list, yet keeps everything, because it turned off both kinds
  // of exclusivity.
  EXPECT_TRUE(deux[1].elements.empty());
  EXPECT_TRUE(deux[1].noeuds.empty());
  EXPECT_EQ(deux[2].elements, facesGauche);
  EXPECT_EQ(deux[2].noeuds, (std::vector<unsigned>{1, 4, 7}));
}

TEST_F(ZonesCL, FieldZoneOnNodesAndOnElements)
{
  const std::unique_ptr<Maillage> c = maillageDe(carre());
  // A node field has one value per node, with nodes counted from 1. An element field has one per
  // row from 0, and the boundary faces are rows too, hence the 16 values on the square.
  std::unique_ptr<Champ> t(creeChampVide(c.get(), "P1_Scalaire", "T", false));
  std::unique_ptr<Champ> q(creeChampVide(c.get(), "P0_Scalaire", "Q", false));
  ASSERT_TRUE(t && q);
  // Each value is its entity's number.
  for (int n = 1; n <= 9; ++n) t->getTableauValeurs()[n] = n;
  for (int e = 0; e < 16; ++e) q->getTableauValeurs()[e] = e;
  // Builds a zone from a field name and a threshold. The field is found by its name in the list
  // given to calcule, so the name here must match the one given to creeChampVide.
  const auto champ = [](const std::string& nom, double seuil) {
    std::ostringstream s;
    s << "{ typeZone= ZoneIssueDeChamp } { ZoneIssueDeChamp= { nom_Champ= " << nom << " } { seuil= " << seuil
      << " } } " << nulle;
    return s.str();
  };
  const std::vector<Champ*> champs = {t.get(), q.get()};

  // Nodes: value at most the threshold.
  const std::vector<Resultat> noeuds = assemble(*c, {{"froid", champ("T", 3)}}, champs);
  // The comparison runs in opposite directions for the two kinds of field: nodes are taken at or
  // below the threshold, elements at or above it. A node field selects nodes only, so the element
  // list stays empty.
  EXPECT_EQ(noeuds[0].noeuds, (std::vector<unsigned>{1, 2, 3}));
  EXPECT_TRUE(noeuds[0].elements.empty());

  // Elements: value at least the threshold. Rows 14 and 15 are faces; with
  // the threshold 7 the triangle 7 (area 1/2) comes with the eight faces.
  const std::vector<Resultat> faces2 = assemble(*c, {{"chaud", champ("Q", 14)}}, champs);
  // Rows 14 and 15 are two unit edges meeting at node 9, hence the nodes 6, 8 and 9 and the
  // measure 2. The value 14 is taken, which shows that the threshold itself is included.
  EXPECT_EQ(faces2[0].elements, (std::vector<unsigned>{14, 15}));
  EXPECT_EQ(faces2[0].noeuds, (std::vector<unsigned>{6, 8, 9}));
  EXPECT_NEAR(faces2[0].surface, 2.0, 1e-12);
  const std::vector<Resultat> mixte = assemble(*c, {{"chaud", champ("Q", 7)}}, champs);
  EXPECT_EQ(mixte[0].elements, (std::vector<unsigned>{7, 8, 9, 10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(mixte[0].noeuds, (std::vector<unsigned>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_NEAR(mixte[0].surface, 8.5, 1e-12);

  // The nodes of an element selection are corrected once more: after a zone
  // that took nodes 1 4 7, nothing more is removed the second time.
  const std::vector<Resultat> apres = assemble(*c, {{"gauche", gauche}, {"chaud", champ("Q", 7)}}, champs);
  // The left side holds rows 9 and 13 and nodes 1, 4 and 7. These are what is missing here from
  // the full selection of rows 7 to 15 and nodes 1 to 9.
  EXPECT_EQ(apres[1].noeuds, (std::vector<unsigned>{2, 3, 5, 6, 8, 9}));
  EXPECT_EQ(apres[1].elements, (std::vector<unsigned>{7, 8, 10, 11, 12, 14, 15}));

  // A boundary zone claims boundary faces only: a volume zone after it
  // still finds the triangle 7.
  const std::vector<Resultat> volume =
      assemble(*c, {{"chaud", champ("Q", 7)}, {"volume", champ("Q", 7) + "{ FRONTIERE= NO } "}}, champs);
  // "volume" selects rows 7 to 15 as well, and the eight faces are already claimed. Triangle 7 was
  // also in the first selection but was not claimed by it, so it is left, with its area 1/2. All
  // nine nodes are claimed, so the node list is empty.
  EXPECT_EQ(volume[1].elements, (std::vector<unsigned>{7}));
  EXPECT_NEAR(volume[1].surface, 0.5, 1e-12);
  EXPECT_TRUE(volume[1].noeuds.empty());

  // No field of that name, or no field at all.
  const std::vector<Resultat> absent = assemble(*c, {{"z", champ("X", 1)}}, champs);
  EXPECT_TRUE(contientLigne(absent[0].erreurs, "ZoneCL :: Compute_Zone_volume_IssueDeChamp, Pas de calcul de "
                                               "tab_zone : le Champ n'existe pas"));
  // No field list is passed here, so the default empty one applies. The message differs from the
  // one for an unknown name, which lets a reader tell a wrong name from missing fields.
  const std::vector<Resultat> vide = assemble(*c, {{"z", champ("T", 1)}});
  EXPECT_TRUE(contientLigne(vide[0].erreurs, "ZoneCL :: Compute_Zone_volume_IssueDeChamp, Pas de calcul de "
                                             "tab_zone : tab_Champ est vide"));
}

TEST_F(ZonesCL, FieldOfALargerMeshSelectsOnlyThisMeshsEntities)
{
  const std::unique_ptr<Maillage> c = maillageDe(carre());
  const std::unique_ptr<Maillage> b = maillageDe(boite());
  // A node field of the box (12 nodes) used on the square (9 nodes), no
  // exclusivity to clean up after it: nodes 10 to 12 are left out.
  std::unique_ptr<Champ> t(creeChampVide(b.get(), "P1_Scalaire", "T", false));
  const std::vector<Resultat> r =
      assemble(*c,
               {{"z", "{ typeZone= ZoneIssueDeChamp } { ZoneIssueDeChamp= { nom_Champ= T } { seuil= 0 } } "
                      "{ EXCLUSIVITE_NOE= NO } " + nulle}},
               {t.get()});
  // The field is left as created, and the threshold 0 takes all of its nodes. Nodes 10, 11 and 12
  // do not exist in the square, so they have to go before conditions are asked for; the count of 9
  // conditions confirms it.
  EXPECT_EQ(r[0].noeuds, (std::vector<unsigned>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(r[0].zone->Get_nb_CL(), 9u);
  EXPECT_TRUE(contientLigne(r[0].erreurs, "ZoneCL :: Compute_Zone_volume_IssueDeChamp, 3 entite(s) du Champ T hors "
                                          "du maillage de la ZoneCL : z ignoree(s)"));
}

// ---------------------------------------------------------------------------
// Conditions, summary, plane tolerance

TEST_F(ZonesCL, OneConditionPerListedEntity)
{
  const std::unique_ptr<Maillage> c = maillageDe(carre());
  std::unique_ptr<Champ> v(creeChampVide(c.get(), "P1_Vecteur", "V", false));
  // A vector field stores the components of a node side by side, two here. Index 2 * n is
  // therefore the first component of node n, and node 6 gets 60.
  for (int n = 1; n <= 9; ++n) v->getTableauValeurs()[2 * n] = 10.0 * n;
  const std::vector<Resultat> r =
      assemble(*c,
               {{"noeuds", gauche},
                {"elements", bas + "{ typeEntite= ELEMENTS } "},
                {"champ", plan2D(2, 0, 1, 0) + "{ typeGenCL= GenCLvitesseChamp } { GenCLvitesseChamp= "
                                               "{ nom_Champ= V } } "},
                {"sansbloc", plan2D(0, 2, 0, 1) + "{ typeGenCL= GenCLvitesseChamp } "}},
               {v.get()});
  // One condition for each of the nodes 1, 4 and 7. The generator gives an imposed velocity with
  // one component per space dimension, hence the size 2.
  ASSERT_EQ(r[0].zone->Get_nb_CL(), 3u);
  for (const auto& cl : r[0].zone->Get_tab_CL()) {
    const auto* v = dynamic_cast<const CLvitesseImposee*>(cl.get());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->donneVitesse().taille(), 2u);
  }
  // One per element of the list: the two bottom faces (their nodes were
  // taken by the first zone's corner only).
  ASSERT_EQ(r[1].zone->Get_nb_CL(), 2u);
  for (const auto& cl : r[1].zone->Get_tab_CL()) EXPECT_NE(cl.get(), nullptr);
  // The field generator answers by node number: node 3 was claimed by the
  // bottom zone, nodes 6 and 9 remain.
  ASSERT_EQ(r[2].noeuds, (std::vector<unsigned>{6, 9}));
  // The conditions are stored in the order of the nodes, so entry j belongs to noeuds[j]. Here the
  // values are 60 for node 6 and 90 for node 9, which would fail if the generator were asked by
  // position instead of node number.
  ASSERT_EQ(r[2].zone->Get_nb_CL(), 2u);
  for (std::size_t j = 0; j < 2; ++j) {
    ConditionLimite* cl = r[2].zone->Get_tab_CL()[j].get();
    ASSERT_NE(cl, nullptr);
    EXPECT_EQ(cl->get_valeurs()[0], 10.0 * r[2].noeuds[j]);
  }
  // Without its generator block the field generator has no field: every
  // entry stays empty.
  ASSERT_EQ(r[3].zone->Get_nb_CL(), r[3].zone->Get_nb_noe_zone());
  // Without this check the loop below would pass on an empty list and prove nothing.
  EXPECT_GT(r[3].zone->Get_nb_CL(), 0u);
  for (const auto& cl : r[3].zone->Get_tab_CL()) EXPECT_EQ(cl.get(), nullptr);
  EXPECT_TRUE(contientLigne(r[3].erreurs, "ZoneCL :: Lire_le_GenCL, La cle GenCLvitesseChamp n'est pas detectee "
                                          "dans le bloc ZoneCL : sansbloc"));
}

// The zone has low priority, so the summary shows different counts for nodes and elements, 1 and
// 2, and a swap of the two lines would be noticed.
TEST_F(ZonesCL, SummaryLines)
{
  const std::unique_ptr<Maillage> c = maillageDe(carre());
  const std::vector<Resultat> r = assemble(*c, {{"gauche", gauche + "{ type_priorite= basse } "}});
  const std::vector<std::string> l = lignes(r[0].sortie);
  const std::vector<std::string> attendu = {"",
                                            "ZoneCL : gauche",
                                            "Type de la zone : ZonePlan",
                                            "surface : 2",
                                            "Type de priorite de la zone : BASSE",
                                            "typeEntite : NOEUDS",
                                            "Nbre de noeuds dans la zone : 1",
                                            "Nbre d'elements dans la zone : 2",
                                            "Type de generateur de CL : GenCLvitesseNulle",
                                            ""};
  // The summary is the last thing printed, so only the final ten lines are compared. This size
  // check must come first: stepping back ten lines from the end of a shorter list would leave the
  // vector.
  ASSERT_GE(l.size(), attendu.size());
  EXPECT_EQ(std::vector<std::string>(l.end() - static_cast<long>(attendu.size()), l.end()), attendu);
  EXPECT_EQ(l.front(), "ZoneCL, Debut de calcul des elmts et des noeuds de la ZoneCL : gauche");
}

// Plan::tolerance is shared by every plane in the program. The zone may replace it with its own
// zero_num_PLAN, but must put the former value back; the test sets 0.25 so that a reset to some
// fixed default would be seen.
TEST_F(ZonesCL, PlaneToleranceHoldsTheZonesValueOnlyWhileItComputes)
{
  const std::unique_ptr<Maillage> c = maillageDe(carre());
  Plan::tolerance = 0.25;
  // |cos| <= 0.5 between the plane's normal and the direction to its point
  // takes node 8 as well (cos = 1 / sqrt 5).
  const std::vector<Resultat> r = assemble(*c, {{"gauche", gauche + "{ zero_num_PLAN= 0.5 } "}});
  EXPECT_EQ(r[0].noeuds, (std::vector<unsigned>{1, 4, 7, 8}));
  EXPECT_EQ(Plan::tolerance, 0.25);
  // The value set here outlives the test, since the tolerance is static. Ending on 0.0 keeps the
  // 0.25 above from reaching later tests in the same process.
  Plan::tolerance = 0.0;
  const std::vector<Resultat> exact = assemble(*c, {{"gauche", gauche}});
  EXPECT_EQ(exact[0].noeuds, (std::vector<unsigned>{1, 4, 7}));
  EXPECT_EQ(Plan::tolerance, 0.0);
}

// ---------------------------------------------------------------------------
// Reading

TEST_F(ZonesCL, KeysAndTheirRefusals)
{
  // Each case reads one block and checks both the resulting settings and the full error output. A
  // refused value must leave the default in place and give exactly one message.
  struct Cas {
    std::string bloc;
    std::function<bool(const ZoneCL&)> verifie;
    std::string erreur;  // empty: nothing on the error stream
  };
  // Values are compared as written, case included: "ELEMENT", "non", "MOYENNE" and "1" are refused
  // while "ELEMENTS", "NO" and "minimale" are accepted. A refusal falls back to the default, so
  // "FRONTIERE= non" still means a boundary zone.
  const std::vector<Cas> cas = {
      {"{ typeEntite= ELEMENT } { typeZone= ZoneVide } { typeGenCL= GenCLDefault }",
       [](const ZoneCL& z) { return z.Get_typeEntite() == ZoneCL::NOEUDS; },
       "ZoneCL :: Lire_typeEntite, la valeur de typeEntite n'est pas reconnue dans le bloc ZoneCL"},
      {"{ typeEntite= ELEMENTS } { FRONTIERE= NO } { typeZone= ZoneVide } { typeGenCL= GenCLDefault }",
       [](const ZoneCL& z) { return z.Get_typeEntite() == ZoneCL::ELEMENTS && !z.Get_FRONTIERE(); }, ""},
      {"{ FRONTIERE= non } { typeZone= ZoneVide } { typeGenCL= GenCLDefault }",
       [](const ZoneCL& z) { return z.Get_FRONTIERE(); },
       "ZoneCL :: Lire_typeEntite, la valeur de FRONTIERE n'est pas reconnue dans le bloc ZoneCL"},
      {"{ typeGenCL= GenCLDefault }", [](const ZoneCL& z) { return z.Get_typeZone() == "ZoneVide"; },
       "ZoneCL :: Lire_typeZone, Le type de la Zone n'a pas pu etre detecte dans le bloc ZoneCL"},
      {"{ typeZone= ZoneVide }", [](const ZoneCL& z) { return z.Get_typeGenCL() == "GenCLDefault"; },
       "ZoneCL :: Lire_typeGenCL, Le typeGenCL n'a pas pu etre detecte dans le bloc ZoneCL"},
      {"{ typeZone= ZoneVide } { typeGenCL= GenCLDefault } { type_priorite= MOYENNE }",
       [](const ZoneCL& z) { return z.Get_type_priorite() == ZoneCL::MOYENNE; },
       "ZoneCL :: Lire_type_priorite, la valeur de type_priorite n'est pas reconnue dans le bloc ZoneCL"},
      {"{ typeZone= ZoneVide } { typeGenCL= GenCLDefault } { type_priorite= minimale } { zero_num_PLAN= 0.125 }",
       [](const ZoneCL& z) { return z.Get_type_priorite() == ZoneCL::MINIMALE && z.Get_zero_num_PLAN() == 0.125; },
       ""},
      {"{ typeZone= ZoneVide } { typeGenCL= GenCLDefault } { EXCLUSIVITE_NOE= peut-etre } { EXCLUSIVITE_ELMT= NO }",
       [](const ZoneCL& z) { return z.Get_EXCLUSIVITE_NOE() && !z.Get_EXCLUSIVITE_ELMT(); },
       "ZoneCL :: Lire_EXCLUSIVITE, la valeur de EXCLUSIVITE_NOE n'est pas reconnue dans le bloc ZoneCL"},
      {"{ typeZone= ZoneVide } { typeGenCL= GenCLDefault } { EXCLUSIVITE_ELMT= 1 }",
       [](const ZoneCL& z) { return z.Get_EXCLUSIVITE_ELMT(); },
       "ZoneCL :: Lire_EXCLUSIVITE, la valeur de EXCLUSIVITE_ELMT n'est pas reconnue dans le bloc ZoneCL"},
      {"{ typeZone= ZoneVide } { typeGenCL= GenCLDefault } { EntreeSortie= oui } { POUR_SORTIE_LISTE= YES }",
       [](const ZoneCL& z) { return !z.Get_EntreeSortie() && z.Get_POUR_SORTIE_LISTE(); },
       "ZoneCL :: Lire_MDF, la valeur de EntreeSortie n'est pas reconnue dans le bloc ZoneCL"},
      {"{ typeZone= ZoneVide } { typeGenCL= GenCLDefault } { POUR_SORTIE_LISTE= 0 }",
       [](const ZoneCL& z) { return !z.Get_POUR_SORTIE_LISTE(); },
       "ZoneCL :: Lire_MDF, la valeur de POUR_SORTIE_LISTE n'est pas reconnue dans le bloc ZoneCL"},
      {"{ typeZone= ZoneVide } { typeGenCL= GenCLDefault } { ExportFncar= { nom_domaine= D } { Export_dom= YES } "
       "{ pdt_actualisation= 2.5 } { nom_fich_fncar= f.txt } { complementaire_domaine= C } "
       "{ seuil_remplissage_elmt= -0.5 } }",
       [](const ZoneCL& z) {
         // The threshold is brought into [0, 1] without a message: -0.5 becomes 0 here, and 2
         // becomes 1 in the next case. The error text of this case is empty, which confirms that
         // the clamp is silent.
         return z.Get_ExportFncar() && z.donneNomDom() == "D" && z.Get_Export_dom() &&
                z.Get_pdt_actualisation() == 2.5 && z.Get_nom_fich_fncar() == "f.txt" &&
                z.Get_complementaire_domaine() == "C" && z.Get_seuil_remplissage_elmt() == 0.0;
       },
       ""},
      {"{ typeZone= ZoneVide } { typeGenCL= GenCLDefault } { ExportFncar= { Export_dom= peut-etre } "
       "{ seuil_remplissage_elmt= 2 } }",
       [](const ZoneCL& z) {
         return z.Get_ExportFncar() && !z.Get_Export_dom() && z.Get_seuil_remplissage_elmt() == 1.0 &&
                z.donneNomDom().empty() && z.Get_pdt_actualisation() == 0.0;
       },
       "ZoneCL :: Lire_ExportFncar, la valeur de Export_dom n'est pas reconnue dans le bloc ZoneCL"},
      {"{ typeZone= ZoneVide } { typeGenCL= GenCLDefault }",
       [](const ZoneCL& z) {
         // The defaults of a block that sets only the two types: boundary zone, conditions on
         // nodes, both exclusivities on, threshold 1 and no function to export.
         return !z.Get_ExportFncar() && z.Get_seuil_remplissage_elmt() == 1.0 && z.Get_type_priorite() == 2 &&
                z.Get_EXCLUSIVITE_NOE() && z.Get_EXCLUSIVITE_ELMT() && z.Get_FRONTIERE() &&
                z.Get_typeEntite() == ZoneCL::NOEUDS;
       },
       ""},
  };
  for (std::size_t i = 0; i < cas.size(); ++i) {
    ManagerDeFichier& racine = donnees({{"z", cas[i].bloc}});
    std::unique_ptr<ManagerDeFichier> bloc(racine.creeManagerCle("z"));
    // This zone has neither name nor mesh, since only the reading is tested. That is why the
    // expected messages end at "ZoneCL" without " : " and a name.
    ZoneCL z;
    testing::internal::CaptureStderr();
    z.Lire_MDF(bloc.get());
    const std::string erreurs = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(cas[i].verifie(z)) << "cas " << i << " : " << cas[i].bloc;
    // The output is compared in full, with its line break. An extra message, even a correct one,
    // makes the case fail.
    if (cas[i].erreur.empty())
      EXPECT_EQ(erreurs, "") << "cas " << i;
    else
      EXPECT_EQ(erreurs, cas[i].erreur + "\n") << "cas " << i;
  }
}

// Two ways to have no usable zone. A known type without its block is reported at the reading and
// again in both the element and the node step; an unknown type creates no zone object, so the
// computation reports that instead. Either way the assembly goes on.
TEST_F(ZonesCL, MissingZoneBlockLeavesTheZoneWithItsDefaults)
{
  const std::unique_ptr<Maillage> c = maillageDe(carre());
  const std::vector<Resultat> r = assemble(*c, {{"z", "{ typeZone= ZonePlan } " + nulle}});
  EXPECT_TRUE(contientLigne(r[0].erreurs, "ZoneCL :: Lire_le_Zone, La cle ZonePlan n'est pas detectee dans le bloc "
                                          "ZoneCL : z"));
  EXPECT_TRUE(contientLigne(r[0].erreurs, "ZoneCL :: Compute_Zone_frontiere_ELEMENTS, Le ManagerDeFichier associe a "
                                          "la Zone est vide"));
  EXPECT_TRUE(contientLigne(r[0].erreurs, "ZoneCL :: Compute_Zone_frontiere_NOEUDS, Le ManagerDeFichier associe a la "
                                          "Zone est vide"));
  EXPECT_TRUE(r[0].noeuds.empty());
  EXPECT_TRUE(r[0].elements.empty());

  // The type name is read without trouble but matches no kind of zone, so the refusal comes only
  // when the zone object is to be created.
  const std::vector<Resultat> inconnue = assemble(*c, {{"z", "{ typeZone= ZoneInconnue } " + nulle}});
  EXPECT_TRUE(contientLigne(inconnue[0].erreurs, "ZoneCL :: Lire_le_Zone, Le typeZone : ZoneInconnue associe a la "
                                                 "ZoneCL : z n'est pas valable => pas de Zone !!!!"));
  EXPECT_TRUE(contientLigne(inconnue[0].erreurs, "ZoneCL :: Compute_tab_zone, Le le_Zone associe a la ZoneCL : z est "
                                                 "vide"));
}

// ---------------------------------------------------------------------------
// Copy

TEST_F(ZonesCL, CopyOutlivesItsSource)
{
  const std::unique_ptr<Maillage> b = maillageDe(boite());
  std::vector<Resultat> r =
      assemble(*b, {{"cube", boiteX(0, 1) + "{ FRONTIERE= NO } { ExportFncar= { nom_domaine= D } } " + nulle}});
  std::shared_ptr<ZoneCL> source = r[0].zone;
  // The function is read through this pointer just below, so the test must stop here if there is
  // none.
  ASSERT_NE(source->Get_la_fncar(), nullptr);
  // The values are saved before the source disappears, so the copies are compared with data that
  // does not depend on any zone.
  const std::vector<double> fncar(source->Get_la_fncar()->getTableauValeurs(),
                                  source->Get_la_fncar()->getTableauValeurs() + source->Get_la_fncar()->getNbValeurs());
  ZoneCL copie(*source);
  // Copy construction and assignment are separate code paths, so both are tested. The assignment
  // goes to a zone that already exists with its defaults.
  ZoneCL affectee;
  affectee = *source;
  // The source is held twice, by the result and by the local pointer, and both must let go for it
  // to be destroyed. With either one kept, a copy that merely shared the pointers of the source
  // would still pass.
  r.clear();
  source.reset();
  for (const ZoneCL* z : {&copie, &affectee}) {
    EXPECT_EQ(z->Get_nom(), "cube");
    EXPECT_EQ(z->Get_tab_noe_zone(), (std::vector<unsigned>{1, 2, 4, 5, 7, 8, 10, 11}));
    EXPECT_EQ(z->Get_tab_elmt_zone(), (std::vector<unsigned>{0, 1, 2, 3, 4, 5}));
    ASSERT_EQ(z->Get_nb_CL(), 8u);
    for (const auto& cl : z->Get_tab_CL()) EXPECT_STREQ(cl->getType(), "CLvitesseImposee");
    ASSERT_NE(z->Get_le_Zone(), nullptr);
    EXPECT_EQ(z->Get_le_Zone()->nomType(), "ZoneCube");
    ASSERT_NE(z->Get_le_GenCL(), nullptr);
    EXPECT_EQ(z->Get_le_GenCL()->getType(), "GenCLvitesseNulle");
    const Champ* f = z->Get_la_fncar();
    ASSERT_NE(f, nullptr);
    // The function takes its name from nom_domaine, here D, and not from the zone, which is called
    // "cube".
    EXPECT_STREQ(f->getNom(), "Fncar_D");
    EXPECT_STREQ(f->getType(), "P0_Scalaire");
    EXPECT_EQ(std::vector<double>(f->getTableauValeurs(), f->getTableauValeurs() + f->getNbValeurs()), fncar);
  }
  // The copy computes again on its own.
  ManagerDeFichier& racine =
      donnees({{"cube", boiteX(0, 1) + "{ FRONTIERE= NO } { ExportFncar= { nom_domaine= D } } " + nulle}});
  std::unique_ptr<ManagerDeFichier> bloc(racine.creeManagerCle("cube"));
  Resultat encore;
  // Recomputing proves that the copy has a working zone and generator of its own, not just the
  // finished lists. It finds all eight nodes because assemble released the claims of the first
  // computation.
  calcule(copie, bloc.get(), *b, {}, encore);
  EXPECT_EQ(encore.noeuds, (std::vector<unsigned>{1, 2, 4, 5, 7, 8, 10, 11}));
}

// ---------------------------------------------------------------------------
// Characteristic function

// The values of la_fncar, rows 0.. in order.
std::vector<double> valeurs(const ZoneCL& z)
{
  // A zone without function gives an empty list, so the size check in the calling test fails
  // cleanly instead of a null pointer being read.
  const Champ* f = z.Get_la_fncar();
  if (!f) return {};
  return std::vector<double>(f->getTableauValeurs(), f->getTableauValeurs() + f->getNbEntites());
}

TEST_F(ZonesCL, FractionsFromTheZoneAndTheThresholdClamp)
{
  const std::unique_ptr<Maillage> b = maillageDe(boite());
  const int E = b->donneNbElements();
  // The plane x = 0 only: each tetrahedron of the first cube has 1, 2 or 3
  // of its nodes there, those of the second none; faces stay 0.
  struct Cas {
    // Put into the export block as text; an empty string leaves the key out and so tests the
    // default threshold.
    std::string seuil;
    double effectif;  // after the clamp to [0, 1]
    std::size_t nombre;
  };
  // The six fractions are 0.25, 0.5 and 0.75, twice each. Threshold 0.5 takes four of them, 0.75
  // takes two and 1 none. Threshold 0 takes all 12 tetrahedra, even those of the second cube with
  // the value 0, but no face.
  const std::vector<Cas> cas = {{"", 1.0, 0},
                                {"{ seuil_remplissage_elmt= 0.5 } ", 0.5, 4},
                                {"{ seuil_remplissage_elmt= 0.75 } ", 0.75, 2},
                                {"{ seuil_remplissage_elmt= -0.5 } ", 0.0, 12},
                                {"{ seuil_remplissage_elmt= 2 } ", 1.0, 0}};
  for (const Cas& k : cas) {
    const std::vector<Resultat> r =
        assemble(*b, {{"x0", boiteX(0, 0) + "{ FRONTIERE= NO } { ExportFncar= " + k.seuil + "} " + nulle}});
    const std::vector<double> v = valeurs(*r[0].zone);
    ASSERT_EQ(static_cast<int>(v.size()), E) << k.seuil;
    // Which tetrahedron has which fraction depends on how the cube is cut, so the values are
    // sorted and only their distribution is checked. Quarters are exact in binary, which allows ==
    // on doubles.
    std::vector<double> premierCube(v.begin(), v.begin() + 6);
    std::sort(premierCube.begin(), premierCube.end());
    EXPECT_EQ(premierCube, (std::vector<double>{0.25, 0.25, 0.5, 0.5, 0.75, 0.75})) << k.seuil;
    for (int e = 6; e < E; ++e) EXPECT_EQ(v[e], 0.0) << k.seuil << ", ligne " << e;
    EXPECT_STREQ(r[0].zone->Get_la_fncar()->getNom(), "Fncar_x0");
    // The volume elements whose value reaches the threshold, never a face.
    std::vector<unsigned> attendus;
    // The selection is rebuilt from the values with the clamped threshold. The loop stops at row
    // 12 because faces also hold 0 and would wrongly be expected at threshold 0.
    for (int e = 0; e < 12; ++e)
      if (v[e] >= k.effectif) attendus.push_back(static_cast<unsigned>(e));
    EXPECT_EQ(r[0].elements, attendus) << k.seuil;
    EXPECT_EQ(r[0].elements.size(), k.nombre) << k.seuil;
  }
  // The whole first cube: all nodes inside for its six elements.
  const std::vector<Resultat> cube = assemble(*b, {{"cube", boiteX(0, 1) + "{ FRONTIERE= NO } { ExportFncar= } " + nulle}});
  // With an empty export block the threshold is 1, so an element needs all four of its nodes
  // inside. The six tetrahedra of the first cube qualify, each with a volume of 1/6, hence the
  // measure 1.
  EXPECT_EQ(cube[0].elements, (std::vector<unsigned>{0, 1, 2, 3, 4, 5}));
  EXPECT_NEAR(cube[0].surface, 1.0, 1e-12);
  EXPECT_EQ(cube[0].noeuds, (std::vector<unsigned>{1, 2, 4, 5, 7, 8, 10, 11}));
  EXPECT_TRUE(contientLigne(cube[0].sortie, "Mise a jour de la_fncar via le_Zone."));
  EXPECT_TRUE(contientLigne(cube[0].sortie, "ExportFncar : "));
}

TEST_F(ZonesCL, FncarFromAFile)
{
  const std::unique_ptr<Maillage> b = maillageDe(boite());
  const int E = b->donneNbElements();
  // Writes a count and then that many values, or deliberately another number of them, so the two
  // can disagree. The first six values are 1 and the others multiples of 0.125 up to 0.375, which
  // print and read back exactly and stay below the threshold.
  const auto ecrit = [&](const std::string& nom, long long annonce, int nombre) {
    std::ofstream f(dossier / nom);
    f << annonce << "\n";
    for (int i = 0; i < nombre; ++i) f << (i < 6 ? 1.0 : 0.125 * (i % 4)) << " ";
    return dossier / nom;
  };
  struct Cas {
    std::string nom;
    std::string fichier;
    int lus;               // values expected in rows 0..lus - 1, the others 0
    std::string erreur;    // start of the one line, or empty
  };
  const std::string prefixe = "ZoneCL :: Compute_la_fncar_from_fich, le fichier : ";
  // The mesh has E = 32 rows. Fewer values than rows is allowed and the rest stays 0, while a
  // count above 32 is reported and the surplus ignored. A file that ends early keeps the 8 values
  // it gave, and a count that is negative or not a whole number means that nothing is read.
  const std::vector<Cas> cas = {
      {"exact", ecrit("exact.txt", E, E), E, ""},
      {"moins de valeurs", ecrit("court.txt", 10, 10), 10, ""},
      {"compte trop grand", ecrit("long.txt", E + 5, E + 5), E, prefixe + dossier / "long.txt" + " annonce "},
      {"fichier court", ecrit("tronque.txt", E, 8), 8, prefixe + dossier / "tronque.txt" + " ne donne que 8 "},
      {"compte negatif", ecrit("negatif.txt", -3, 4), 0, prefixe + dossier / "negatif.txt" + " ne commence pas"},
      // A real count is no count: read as 12 it would shift every value.
      {"compte reel", [&] {
         // The temporary stream is destroyed at the end of this statement, which writes the file
         // out before its path is returned.
         std::ofstream(dossier / "reel.txt") << "12.0\n1 1 1 1 1 1 1 1 1 1 1 1\n";
         return dossier / "reel.txt";
       }(),
       0, prefixe + dossier / "reel.txt" + " ne commence pas"},
  };
  for (const Cas& k : cas) {
    const std::vector<Resultat> r = assemble(
        *b, {{"f", boiteX(0, 1) + "{ FRONTIERE= NO } { ExportFncar= { nom_fich_fncar= " + k.fichier + " } } " + nulle}});
    const std::vector<double> v = valeurs(*r[0].zone);
    ASSERT_EQ(static_cast<int>(v.size()), E) << k.nom;
    // For "fichier court" lus is 8: rows 0 to 5 hold 1, row 6 holds 0.25, row 7 holds 0.375 and
    // all later rows 0.
    for (int e = 0; e < E; ++e) EXPECT_EQ(v[e], e < k.lus ? (e < 6 ? 1.0 : 0.125 * (e % 4)) : 0.0) << k.nom << " " << e;
    int lignesFichier = 0;
    for (const std::string& l : lignes(r[0].erreurs))
      if (l.rfind("ZoneCL :: Compute_la_fncar_from_fich", 0) == 0) ++lignesFichier;
    if (k.erreur.empty()) {
      EXPECT_EQ(lignesFichier, 0) << k.nom << " : " << r[0].erreurs;
    } else {
      EXPECT_EQ(lignesFichier, 1) << k.nom << " : " << r[0].erreurs;
      EXPECT_NE(r[0].erreurs.find(k.erreur), std::string::npos) << k.nom << " : " << r[0].erreurs;
    }
    EXPECT_TRUE(contientLigne(r[0].sortie, "Lecture de la_fncar a partir du fichier : " + k.fichier)) << k.nom;
    // Rows with the value 1 (at least the threshold 1) are the zone.
    std::vector<unsigned> attendus;
    // Only the first six values reach the threshold, and only if they were read. With lus = 0 the
    // expected zone is empty.
    for (int e = 0; e < std::min(k.lus, 6); ++e) attendus.push_back(static_cast<unsigned>(e));
    EXPECT_EQ(r[0].elements, attendus) << k.nom;
  }

  // A file that does not open: one line, then the zone's own fractions.
  const std::string absent = dossier / "absent.txt";
  // An unreadable file is treated differently from a bad one: the function is then computed from
  // the box itself, so the six tetrahedra are found after all.
  const std::vector<Resultat> r = assemble(
      *b, {{"f", boiteX(0, 1) + "{ FRONTIERE= NO } { ExportFncar= { nom_fich_fncar= " + absent + " } } " + nulle}});
  EXPECT_TRUE(contientLigne(r[0].erreurs, "ZoneCL :: Compute_la_fncar_from_fich, Pas de lecture de la fncar, le "
                                          "fichier : " + absent + " ne peux pas etre ouvert => Reactualisation de la "
                                          "fncar via le_Zone"));
  EXPECT_TRUE(contientLigne(r[0].sortie, "Mise a jour de la_fncar via le_Zone."));
  EXPECT_EQ(r[0].elements, (std::vector<unsigned>{0, 1, 2, 3, 4, 5}));
}

TEST_F(ZonesCL, RefreshRule)
{
  const std::unique_ptr<Maillage> c = maillageDe(carre());
  struct Cas {
    std::string exporte;
    double pas, temps;
    bool oui;
  };
  // With period 10 and step 1, time 20.5 is 0.5 past a multiple of the period, less than a step,
  // so the function is refreshed; 21.5 is 1.5 past and is not. At step 0 only a time on a multiple
  // counts, and -9.5 is 0.5 past -10. Without a period, or without an export block, the answer is
  // no.
  const std::vector<Cas> cas = {
      {"{ ExportFncar= { pdt_actualisation= 10 } }", 1, 20, true},
      {"{ ExportFncar= { pdt_actualisation= 10 } }", 1, 20.5, true},
      {"{ ExportFncar= { pdt_actualisation= 10 } }", 1, 21.5, false},
      {"{ ExportFncar= { pdt_actualisation= 10 } }", 0, 0, true},
      {"{ ExportFncar= { pdt_actualisation= 10 } }", 0, 5, false},
      {"{ ExportFncar= { pdt_actualisation= 10 } }", 1, -9.5, true},
      {"{ ExportFncar= }", 1, 0, false},
      {"", 1, 0, false},
  };
  for (const Cas& k : cas) {
    const std::vector<Resultat> r = assemble(*c, {{"z", "{ typeZone= ZoneVide } " + k.exporte + " " + nulle}});
    EXPECT_EQ(r[0].zone->Fncar_a_actualiser(k.pas, k.temps), k.oui) << k.exporte << " " << k.pas << " " << k.temps;
  }

  // Under the assembler (step and time 0): period 0 computes once and keeps
  // the function, any other period computes it at every computation.
  const std::unique_ptr<Maillage> b = maillageDe(boite());
  // Time 0 is a multiple of any period, so with 5 both computations refresh the function. With 0
  // the second computation must reuse it.
  for (const std::string periode : {"0", "5"}) {
    ManagerDeFichier& racine = donnees(
        {{"v", boiteX(0, 1) + "{ FRONTIERE= NO } { ExportFncar= { pdt_actualisation= " + periode + " } } " + nulle}});
    std::unique_ptr<ManagerDeFichier> bloc(racine.creeManagerCle("v"));
    ZoneCL z;
    z.Set_nom("v");
    z.Set_maillage(b.get());
    z.Lire_MDF(bloc.get());
    Resultat premier, second;
    calcule(z, bloc.get(), *b, {}, premier);
    // The claims are released between the two runs. Otherwise the zone would meet its own claims
    // and the second selection would be empty.
    ZoneCL::Libere_Complementaires();
    const Champ* avant = z.Get_la_fncar();
    calcule(z, bloc.get(), *b, {}, second);
    ZoneCL::Libere_Complementaires();
    EXPECT_TRUE(contientLigne(premier.sortie, "Mise a jour de la_fncar via le_Zone.")) << periode;
    EXPECT_EQ(contientLigne(second.sortie, "Mise a jour de la_fncar via le_Zone."), periode != "0") << periode;
    if (periode == "0") {
      // The same pointer, not just equal values, shows that the function was kept and not built
      // again. With period 5 nothing is said about the pointer, since the old function may have
      // been replaced.
      EXPECT_EQ(z.Get_la_fncar(), avant);
    }
    EXPECT_EQ(second.elements, (std::vector<unsigned>{0, 1, 2, 3, 4, 5})) << periode;
  }
}

// A zone whose domain is the complement of another takes its function from outside and selects
// nothing itself. The first zone is given one and must keep it untouched; the second has none and
// falls back on its own geometry, with a message.
TEST_F(ZonesCL, ComplementDomainKeepsAGivenFunctionAndHasNoEntities)
{
  const std::unique_ptr<Maillage> b = maillageDe(boite());
  const std::string bloc =
      boiteX(0, 1) + "{ FRONTIERE= NO } { ExportFncar= { nom_domaine= R } { complementaire_domaine= A } } " + nulle;
  ManagerDeFichier& racine = donnees({{"r", bloc}});
  std::unique_ptr<ManagerDeFichier> sous(racine.creeManagerCle("r"));

  ZoneCL donnee;
  donnee.Set_nom("r");
  donnee.Set_maillage(b.get());
  donnee.Lire_MDF(sous.get());
  Champ* f = creeChampVide(b.get(), "P0_Scalaire", "Fncar_R", false);
  f->getTableauValeurs()[3] = 0.5;
  // The test does not delete f after handing it over, and the pointer check below needs it to be
  // still alive after the computation.
  donnee.Set_la_fncar(f);
  Resultat r;
  calcule(donnee, sous.get(), *b, {}, r);
  ZoneCL::Libere_Complementaires();
  EXPECT_EQ(donnee.Get_la_fncar(), f);
  // Row 3 lies in the box, so a function computed from the zone would hold 1 there. Finding 0.5
  // shows that nothing was recomputed.
  EXPECT_EQ(valeurs(donnee)[3], 0.5);
  EXPECT_TRUE(r.noeuds.empty());
  EXPECT_TRUE(r.elements.empty());
  EXPECT_EQ(donnee.Get_nb_CL(), 0u);

  ZoneCL sans;
  sans.Set_nom("r");
  sans.Set_maillage(b.get());
  sans.Lire_MDF(sous.get());
  Resultat s;
  calcule(sans, sous.get(), *b, {}, s);
  ZoneCL::Libere_Complementaires();
  EXPECT_TRUE(contientLigne(s.erreurs, "la_fncar de la ZoneCL : r n'existe pas => reactualisation via le_Zone"));
  ASSERT_NE(sans.Get_la_fncar(), nullptr);
  EXPECT_STREQ(sans.Get_la_fncar()->getNom(), "Fncar_R");
  // Row 0 has the value 1 and reaches the threshold, yet the element list stays empty. It is the
  // complement setting that suppresses the selection, not a lack of filled elements.
  EXPECT_EQ(valeurs(sans)[0], 1.0);
  EXPECT_TRUE(s.elements.empty());
}

TEST_F(ZonesCL, ListZoneMarksItsOwnNumbersInAGivenFunction)
{
  const std::unique_ptr<Maillage> c = maillageDe(carre());
  const std::vector<unsigned> facesGauche = faces(*c, {{1, 4}, {4, 7}});
  std::ostringstream texte;
  texte << "{ typeZone= ZoneListe } { ZoneListe= { Liste= 2 " << facesGauche[0] << " " << facesGauche[1]
        << " } } { ExportFncar= } " << nulle;
  ManagerDeFichier& racine = donnees({{"l", texte.str()}});
  std::unique_ptr<ManagerDeFichier> sous(racine.creeManagerCle("l"));
  ZoneCL z;
  z.Set_nom("l");
  z.Set_maillage(c.get());
  z.Lire_MDF(sous.get());
  Champ* f = creeChampVide(c.get(), "P0_Scalaire", "Fncar_l", false);
  // Every row starts at 0.5, a value that the zone itself never writes. This shows that the listed
  // rows are set to 1 and also that all the others are cleared to 0, instead of keeping what the
  // given function held.
  for (int e = 0; e < 16; ++e) f->getTableauValeurs()[e] = 0.5;
  z.Set_la_fncar(f);
  Resultat r;
  calcule(z, sous.get(), *c, {}, r);
  ZoneCL::Libere_Complementaires();
  const std::vector<double> v = valeurs(z);
  for (unsigned e = 0; e < 16; ++e)
    EXPECT_EQ(v[e], e == facesGauche[0] || e == facesGauche[1] ? 1.0 : 0.0) << "ligne " << e;
  EXPECT_EQ(r.elements, facesGauche);
}

// The export block turns a working plane zone into an empty one. Without it the same text selects
// nodes 1, 4 and 7, as the first cases show; with it there is no function, no entity and no
// condition.
TEST_F(ZonesCL, PlaneZoneWithFncarComputesNothing)
{
  const std::unique_ptr<Maillage> c = maillageDe(carre());
  const std::vector<Resultat> r = assemble(*c, {{"p", gauche + "{ ExportFncar= } "}});
  EXPECT_TRUE(r[0].noeuds.empty());
  EXPECT_TRUE(r[0].elements.empty());
  EXPECT_EQ(r[0].zone->Get_la_fncar(), nullptr);
  EXPECT_TRUE(contientLigne(r[0].erreurs, "ZoneCL :: Compute_tab_CL, La ZoneCL : p est vide, pas de calcul de CL"));
}

}  // namespace

namespace {

// A mesh zone: the unit cube of six tetrahedra read from a file, attached at
// `attache`.
std::string zoneMaillage(const DossierTemporaire& dossier, const std::string& attache)
{
  // The name is fixed, so each call in a test writes the same mesh over the last one. Only the
  // point of attachment differs between calls, and it is in the returned text.
  const std::string fichier = dossier / "objet.t";
  // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
  // returns a string.
  EXPECT_TRUE(generateur::ecrisMaillageTexte(generateur::boiteTetraedres(1, 1, 1, false), fichier));
  // The text "{ resolution= 20 } " with its final space is 19 characters long. Two tests below
  // search for exactly this piece and replace 19 characters, so a change in its spelling or
  // spacing must be made there too.
  return "{ typeZone= ZoneMaillage } { ZoneMaillage= { nom_fich_maillage= " + fichier +
         " } { point_attach= { dimension= 3 } { point= " + attache + " } } { resolution= 20 } } ";
}

// The type is given without its block, so there is neither a mesh file nor a resolution to draw
// with. The zone ends without a function, and with no function it selects nothing.
TEST_F(ZonesCL, MeshZoneFncarNeedsItsBlock)
{
  const std::unique_ptr<Maillage> b = maillageDe(boite());
  const std::vector<Resultat> r =
      assemble(*b, {{"m", "{ typeZone= ZoneMaillage } { FRONTIERE= NO } { ExportFncar= } " + nulle}});
  EXPECT_TRUE(contientLigne(r[0].erreurs, "ZoneCL :: Compute_la_fncar_from_ecran, Le ManagerDeFichier associe a la "
                                          "Zone : ZoneMaillage est vide"));
  EXPECT_EQ(r[0].zone->Get_la_fncar(), nullptr);
  EXPECT_TRUE(r[0].elements.empty());
  EXPECT_TRUE(r[0].noeuds.empty());
}

TEST_F(ZonesCL, MeshZoneFncarFromTheScreen)
{
  const std::unique_ptr<Maillage> b = maillageDe(boite());
  const int E = b->donneNbElements();
  // The unit cube drawn where it is attached: over the first cube of the
  // box, then over the second.
  struct Cas {
    std::string attache;
    std::vector<unsigned> elements;
  };
  // The object mesh is the same both times and only its point of attachment moves, by 1 along x.
  // The selected rows must move with it from the first cube to the second.
  const std::vector<Cas> cas = {{"0 0 0", {0, 1, 2, 3, 4, 5}}, {"1 0 0", {6, 7, 8, 9, 10, 11}}};
  for (const Cas& k : cas) {
    const std::vector<Resultat> r = assemble(
        *b, {{"m", zoneMaillage(dossier, k.attache) +
                       "{ FRONTIERE= NO } { ExportFncar= { seuil_remplissage_elmt= 0.5 } } " + nulle}});
    const std::vector<double> v = valeurs(*r[0].zone);
    ASSERT_EQ(static_cast<int>(v.size()), E) << k.attache;
    EXPECT_STREQ(r[0].zone->Get_la_fncar()->getNom(), "Fncar_m");
    EXPECT_EQ(r[0].elements, k.elements) << k.attache;
    // The fractions come from a drawing on a grid of limited resolution, so they are only required
    // to be close to 1. The threshold of 0.5 leaves the same margin for the selection.
    for (unsigned e : k.elements) EXPECT_GT(v[e], 0.9) << k.attache << ", element " << e;
    for (int e = 12; e < E; ++e) EXPECT_EQ(v[e], 0.0) << k.attache << ", ligne " << e;
    EXPECT_TRUE(contientLigne(r[0].sortie, "Mise a jour de la_fncar via ecran.")) << k.attache;
    EXPECT_TRUE(contientLigne(r[0].sortie, "Resolution de l'ecran : 20")) << k.attache;
    EXPECT_EQ(r[0].noeuds.size(), 8u) << k.attache;
  }

  // Without a resolution the screen cannot draw: one line, no function.
  std::string sansResolution = zoneMaillage(dossier, "0 0 0");
  // If the piece were not found, find would return npos and replace would throw, so the test
  // cannot go on with an unchanged text.
  sansResolution.replace(sansResolution.find("{ resolution= 20 } "), 19, "");
  const std::vector<Resultat> r =
      assemble(*b, {{"m", sansResolution + "{ FRONTIERE= NO } { ExportFncar= } " + nulle}});
  EXPECT_EQ(r[0].zone->Get_la_fncar(), nullptr);
  EXPECT_TRUE(r[0].elements.empty());
  EXPECT_TRUE(contientLigne(r[0].erreurs, "ZoneCL :: Compute_la_fncar_from_ecran, Pas de calcul de la_fncar : la "
                                          "resolution de la ZoneMaillage est nulle"));
}

// A screen that cannot be laid on the zone's mesh, or a grid that the memory
// cannot hold, leaves the zone without function, with one line: the
// assembly goes on.
TEST_F(ZonesCL, MeshZoneScreenThatCannotBeBuiltLeavesNoFunction)
{
  const std::unique_ptr<Maillage> b = maillageDe(boite());
  // The box with every node on the origin: a screen of no extent.
  MaillageGenere point = boite();
  // point is a copy, so the shared box behind boite() keeps its coordinates for the other tests.
  // The rows stay valid and only the extent of the mesh shrinks to nothing.
  std::fill(point.coordonnees.begin(), point.coordonnees.end(), 0.0);
  const std::unique_ptr<Maillage> p = maillageDe(point);
  const std::string prefixe = "ZoneCL :: Compute_la_fncar_from_ecran, Pas de calcul de la_fncar : ";
  struct Cas {
    const char* quoi;
    Maillage* m;
    std::string resolution, ligne;
  };
  // The box measures 2 by 1 by 1, so 4000000000 steps along its length give 2e9 along each of the
  // other two axes. The product is 1.6e28, far above 2^64, which is about 1.8e19, so the size must
  // be checked before the grid is allocated.
  const std::vector<Cas> cas = {
      // 2^32 - 1 steps along the box's length.
      {"axe trop long", b.get(), "4294967295", prefixe + "un ecran de resolution 4294967295 ne tient pas en memoire"},
      // (A negative resolution is refused at the read of its key.)
      // Axes of 4e9 and 2e9 steps: more pixels than 64 bits count.
      {"grille trop grande", b.get(), "4000000000",
       prefixe + "un ecran de resolution 4000000000 ne tient pas en memoire"},
      {"maillage ponctuel", p.get(), "20",
       prefixe + "aucun ecran ne se pose sur le maillage de la ZoneCL (boite de taille nulle ou elements inconnus)"},
  };
  for (const Cas& k : cas) {
    std::string zone = zoneMaillage(dossier, "0 0 0");
    zone.replace(zone.find("{ resolution= 20 } "), 19, "{ resolution= " + k.resolution + " } ");
    const std::vector<Resultat> r = assemble(*k.m, {{"m", zone + "{ FRONTIERE= NO } { ExportFncar= } " + nulle}});
    // Whatever the reason, the outcome is the same: a null function, no elements and a line that
    // names the cause. Callers of Get_la_fncar must be ready for null even when an export was
    // requested.
    EXPECT_EQ(r[0].zone->Get_la_fncar(), nullptr) << k.quoi;
    EXPECT_TRUE(r[0].elements.empty()) << k.quoi;
    EXPECT_TRUE(contientLigne(r[0].erreurs, k.ligne)) << k.quoi << "\n" << r[0].erreurs;
  }
}

}  // namespace
