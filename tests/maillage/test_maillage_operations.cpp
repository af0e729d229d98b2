#include "maillage/Maillage.h"
#include "maillage/ListeIndices.h"
#include "maillage/MaillageRemailleur.h"
#include "maillage/Simplex.h"

#include "GenerateurBoite.h"
#include "commun/DossierTemporaire.h"
#include "commun/EnregistrementEssai.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<int> ligne(const Maillage& m, int e)
{
  return std::vector<int>(m.donneT(e), m.donneT(e) + m.donneNbSommets());
}

std::vector<int> liste(const ListeEntiers& l) { return std::vector<int>(l.begin(), l.end()); }

// A mesh read from text written into the test's folder (the mesh's name is
// that file).
std::unique_ptr<Maillage> lit(const DossierTemporaire& dossier, const std::string& nom, const std::string& texte)
{
  const std::string chemin = dossier / nom;
  std::ofstream(chemin) << texte;
  return std::make_unique<Maillage>(chemin, 0);
}

std::unique_ptr<Maillage> genere(const DossierTemporaire& dossier, const std::string& nom, const MaillageGenere& g)
{
  const std::string chemin = dossier / nom;
  EXPECT_TRUE(generateur::ecrisMaillageTexte(g, chemin));
  return std::make_unique<Maillage>(chemin, 0);
}

const char* carreA = "4 2 6 3\n0 0\n1 0\n1 1\n0.123456789 1\n1 2 3\n1 3 4\n1 2 0\n2 3 0\n3 4 0\n4 1 0\n";
const char* carreB = "4 2 2 3\n1 0\n2 0\n2 1\n1 1\n1 2 3\n1 3 4\n";

TEST(MaillageFusion, TwoSquaresSharingAnEdge)
{
  DossierTemporaire dossier;
  std::unique_ptr<Maillage> a = lit(dossier, "A.t.r", carreA);
  std::unique_ptr<Maillage> b = lit(dossier, "B.t.r", carreB);
  testing::internal::CaptureStdout();
  Maillage m(*a, *b);
  const std::string sortie = testing::internal::GetCapturedStdout();
  EXPECT_EQ(sortie, "\tnbre noeuds dedoubles: 2\n\tNBNOE et NBELT du maillage resultat: 6  4\n");

  EXPECT_EQ(m.donneNom(), dossier / "A_couple.t.r");
  EXPECT_EQ(m.donneNbNoeuds(), 6);
  EXPECT_EQ(m.donneNbElements(), 4);
  EXPECT_EQ(m.donneNbFacesFrontiere(), 0);
  EXPECT_EQ(m.donneEtat(), 1);
  EXPECT_EQ(ligne(m, 1), (std::vector<int>{1, 3, 4}));
  // B's nodes 1 and 4 are A's 2 and 3; its nodes 2 and 3 are new.
  EXPECT_EQ(ligne(m, 2), (std::vector<int>{2, 5, 6}));
  EXPECT_EQ(ligne(m, 3), (std::vector<int>{2, 6, 3}));
  EXPECT_EQ(m.donneX(5)[0], 2.0);
  EXPECT_EQ(m.donneX(6)[1], 1.0);
  // Full precision in the result; the file has the default six digits.
  EXPECT_EQ(m.donneX(4)[0], 0.123456789);
  EXPECT_DOUBLE_EQ(m.mesureTotale(), 1.5 + 0.5 * (1 - 0.123456789));
  // The inputs are unchanged.
  EXPECT_EQ(a->donneNbFacesFrontiere(), 4);
  EXPECT_EQ(a->donneNbElements(), 6);

  std::ifstream fichier(dossier / "A_couple.t.r");
  std::stringstream texte;
  texte << fichier.rdbuf();
  EXPECT_EQ(texte.str(), "6 2 4 3\n0 0 \n1 0 \n1 1 \n0.123457 1 \n2 0 \n2 1 \n1 2 3 \n1 3 4 \n2 5 6 \n2 6 3 \n");
  Maillage relu(dossier / "A_couple.t.r", 0);
  EXPECT_EQ(relu.donneNbNoeuds(), 6);
  EXPECT_EQ(relu.donneNbElements(), 4);
}

TEST(MaillageFusion, NodeMatchingTolerance)
{
  struct Cas {
    const char* second;
    int dedoubles;
    std::vector<int> ligne; // the second mesh's triangle in the merged numbering
  };
  // First mesh: one triangle (0,0) (1,0) (0,1).
  const Cas cas[] = {
      // 0.5e-4 away in each coordinate: merged.
      {"3 2 1 3\n1.00005 -0.00005\n0.00005 0.99995\n1 1\n2 1 3\n", 2, {3, 2, 4}},
      // 2e-4 away along one coordinate: not merged.
      {"3 2 1 3\n1.0002 0\n0 1\n1 1\n2 1 3\n", 1, {3, 4, 5}},
      // Two nodes of the second mesh on one point (in two triangles), far
      // from the first mesh: both new.
      {"4 2 2 3\n5 5\n5 5\n1 0\n6 5\n1 3 4\n2 3 4\n", 1, {4, 2, 6}},
      // Far from everything.
      {"3 2 1 3\n7 0\n8 0\n7 1\n1 2 3\n", 0, {4, 5, 6}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.second);
    DossierTemporaire dossier;
    std::unique_ptr<Maillage> a = lit(dossier, "T.t.r", "3 2 1 3\n0 0\n1 0\n0 1\n1 2 3\n");
    std::unique_ptr<Maillage> b = lit(dossier, "U.t.r", c.second);
    testing::internal::CaptureStdout();
    Maillage m(*a, *b);
    const std::string sortie = testing::internal::GetCapturedStdout();
    EXPECT_EQ(sortie.substr(0, sortie.find('\n') + 1),
              "\tnbre noeuds dedoubles: " + std::to_string(c.dedoubles) + "\n");
    EXPECT_EQ(m.donneNbNoeuds(), a->donneNbNoeuds() + b->donneNbNoeuds() - c.dedoubles);
    EXPECT_EQ(ligne(m, 1), c.ligne);
  }
}

// The node matching of a large merge against the plain scan: the first node
// of the first mesh within 1e-4 in every coordinate.
TEST(MaillageFusion, MatchesThePlainScanOnAGrid)
{
  DossierTemporaire dossier;
  MaillageGenere g1 = generateur::rectangleTriangles(30, 20, false);
  MaillageGenere g2 = generateur::rectangleTriangles(25, 25, false);
  // The second grid moved so that some nodes fall just inside, some just
  // outside the tolerance, and some of its nodes coincide with each other
  // (copies of every seventh node, in no element: an element with two nodes
  // on one point would have no area).
  for (std::size_t i = 0; i < g2.coordonnees.size(); ++i) {
    const double decalage[] = {0.0, 0.00009, -0.00011, 12.5};
    g2.coordonnees[i] += decalage[(i / 2) % 4];
  }
  for (int k = 0, n = g2.nbNoeuds; k < n; k += 7) {
    g2.coordonnees.push_back(g2.coordonnees[static_cast<std::size_t>(2 * k)]);
    g2.coordonnees.push_back(g2.coordonnees[static_cast<std::size_t>(2 * k + 1)]);
    ++g2.nbNoeuds;
  }
  std::unique_ptr<Maillage> a = genere(dossier, "G.t.r", g1);
  // Built from the arrays: a mesh file with nodes in no element is refused.
  std::vector<int> lignes(3, 0);
  lignes.insert(lignes.end(), g2.lignes.begin(), g2.lignes.end());
  auto b = std::make_unique<Maillage>(g2.nbNoeuds, 2, g2.nbLignes(), 3, 0, lignes.data(), g2.coordonnees.data());
  testing::internal::CaptureStdout();
  Maillage m(*a, *b);
  testing::internal::GetCapturedStdout();

  int compte = a->donneNbNoeuds();
  std::vector<int> renum(static_cast<std::size_t>(b->donneNbNoeuds()) + 1, 0);
  for (int i = 1; i <= b->donneNbNoeuds(); ++i) {
    int trouve = 0;
    for (int j = 1; j <= a->donneNbNoeuds() && !trouve; ++j)
      if (std::fabs(a->donneX(j)[0] - b->donneX(i)[0]) <= 1e-4 && std::fabs(a->donneX(j)[1] - b->donneX(i)[1]) <= 1e-4)
        trouve = j;
    renum[static_cast<std::size_t>(i)] = trouve ? trouve : ++compte;
  }
  ASSERT_EQ(m.donneNbNoeuds(), compte);
  const int decalageLignes = a->donneNbElementsVolumiques();
  for (int e = 0; e < b->donneNbElementsVolumiques(); ++e)
    for (int k = 0; k < 3; ++k)
      ASSERT_EQ(m.donneT(decalageLignes + e)[k], renum[static_cast<std::size_t>(b->donneT(e)[k])])
          << "row " << e << " vertex " << k;
}

TEST(MaillageFusion, DifferentKindsAreRefused)
{
  DossierTemporaire dossier;
  std::unique_ptr<Maillage> a = lit(dossier, "A.t.r", carreA);
  std::unique_ptr<Maillage> t = lit(dossier, "T.t.r", "4 3 1 4\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n1 2 3 4\n");
  EXPECT_EXIT(
      {
        dup2(2, 1); // the message goes to standard output
        Maillage m(*a, *t);
      },
      testing::ExitedWithCode(1), "Erreur : fusion des maillages");
}

TEST(MaillageCopie, RecopieTakesTheVolumeViewAndRebuildsItsTables)
{
  Maillage source("data/carre.t", 0);
  source.construireTdeT(); // whole table: boundary faces give their face rows
  ASSERT_GE(source.donneTdeT(0)[2], 2);
  Maillage copie;
  copie.recopie(source);
  EXPECT_EQ(copie.donneEtat(), 1);
  EXPECT_EQ(copie.donneNbElementsVue(), 2);
  EXPECT_EQ(copie.donneNbElements(), 6);
  EXPECT_EQ(copie.donneNbFacesFrontiere(), 4);
  EXPECT_EQ(copie.donneNom(), "data/carre.t");
  ASSERT_TRUE(copie.aTdeT());
  ASSERT_TRUE(copie.aTablesInverses());
  // Tables of the copy's own rows: faces without a volume neighbour are -1,
  // and every chain stays inside its slots.
  for (int e = 0; e < 2; ++e)
    for (int f = 0; f < 3; ++f) EXPECT_LT(copie.donneTdeT(e)[f], 2) << e << " " << f;
  EXPECT_EQ(copie.donneTdeT(0)[1], 1);
  for (int n = 0; n <= 4; ++n) {
    EXPECT_LT(copie.donneTNloc()[n], 6) << "node " << n;
    EXPECT_LT(copie.donneTNlocr()[n], 6) << "node " << n;
  }
  EXPECT_EQ(copie.donneNbtn()[1], 2);
  EXPECT_EQ(copie.donneNbtn()[0], 0);

  // From a volume view, the tables are copied as they are.
  source.changeEtat(1);
  std::unique_ptr<Maillage> autre(source.copie());
  ASSERT_TRUE(autre->aTdeT());
  for (int s = 0; s < 6; ++s) EXPECT_EQ(autre->donneTdeT(0)[s], source.donneTdeT(0)[s]);
  std::unique_ptr<Maillage> sans(source.copieSansTables());
  EXPECT_FALSE(sans->aTdeT());
  EXPECT_FALSE(sans->aTablesInverses());
  EXPECT_EQ(sans->donneNbElementsVue(), 2);
}

TEST(MaillageCopie, CopyConstructorKeepsTheView)
{
  Maillage source("data/deux_tetraedres_faces.t", 0);
  source.changeEtat(-1);
  Maillage copie(source);
  EXPECT_EQ(copie.donneEtat(), -1);
  EXPECT_EQ(copie.donneNbElementsVue(), 6);
  EXPECT_EQ(copie.donneNbSommets(), 3);
  ASSERT_TRUE(copie.aTdeT());
  for (int e = 0; e < 6; ++e) {
    EXPECT_EQ(ligne(copie, e), ligne(source, e));
    for (int f = 0; f < 3; ++f) EXPECT_EQ(copie.donneTdeT(e)[f], source.donneTdeT(e)[f]);
  }
  for (int n = 0; n <= copie.donneNbNoeuds(); ++n) EXPECT_EQ(copie.donneNbtn()[n], source.donneNbtn()[n]);
  // The copy owns its tables.
  source.vueComplete(0);
  EXPECT_EQ(copie.donneEtat(), -1);
  EXPECT_TRUE(copie.aTdeT());
}

TEST(MaillageCompactage, UnusedNodeRemoved)
{
  // Built from the arrays (row 0 skipped): a mesh file with node 2 in no
  // element is refused.
  const int lignes[] = {0, 0, 0, 1, 3, 4, 1, 4, 5, 1, 3, 0, 3, 4, 0, 4, 5, 0};
  const double x[] = {0, 0, 9, 9, 1, 0, 1, 1, 0, 1};
  auto m = std::make_unique<Maillage>(5, 2, 5, 3, 0, lignes, x);
  m->construireTdeT();
  ListeEntiers voisins;
  m->voisinsNoeud(3, voisins);
  std::vector<int> anciens(6, -1);
  m->compacteNoeuds(anciens.data());
  EXPECT_EQ(m->donneNbNoeuds(), 4);
  EXPECT_EQ(m->donneNbNoeudsTable(), 4);
  EXPECT_EQ(m->donneEtat(), 0);
  EXPECT_FALSE(m->aTdeT());
  EXPECT_EQ((std::vector<int>(anciens.begin(), anciens.begin() + 5)), (std::vector<int>{0, 1, 3, 4, 5}));
  EXPECT_EQ(ligne(*m, 0), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ligne(*m, 1), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(ligne(*m, 2), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(ligne(*m, 4), (std::vector<int>{3, 4, 0}));
  EXPECT_EQ(m->donneX(2)[0], 1.0);
  EXPECT_EQ(m->donneX(4)[1], 1.0);
  EXPECT_EQ(m->donneNbFacesFrontiere(), 3);
  // The per-node lists follow the new numbering.
  m->voisinsNoeud(2, voisins);
  EXPECT_EQ(liste(voisins), (std::vector<int>{1, 3}));
}

TEST(MaillageLocalisation, PointTable)
{
  // 4 x 3 squares of side 1, two triangles each.
  DossierTemporaire dossier;
  std::unique_ptr<Maillage> m = genere(dossier, "R.t", generateur::rectangleTriangles(4, 3, true));
  m->changeEtat(1);
  struct Cas {
    double x, y;
    int strict, inclusif, tolerant; // expected elements; -1 none
  };
  const Cas cas[] = {
      {0.7, 0.2, 0, 0, 0},        // well inside row 0
      {2.2, 2.7, 21, 21, 21},     // inside the upper triangle of square (2, 2)
      {3.5, -0.0005, -1, -1, 6},  // 0.0005 below a boundary edge
      {3.5, -0.002, -1, -1, -1},  // outside every tolerance
      {-1.0, 5.0, -1, -1, -1},    // far away
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y));
    const double p[] = {c.x, c.y};
    double lambda[3];
    EXPECT_EQ(m->chercheElementStrict(p), c.strict);
    EXPECT_EQ(m->chercheElement(p, lambda), c.inclusif);
    EXPECT_EQ(m->chercheElementTolerant(p, lambda), c.tolerant);
    if (c.tolerant >= 0) {
      EXPECT_TRUE(m->contientPoint(p, lambda, c.tolerant));
      EXPECT_NEAR(lambda[0] + lambda[1] + lambda[2], 1.0, 1e-12);
    }
    // The walk from the far corner finds what the tolerant scan finds.
    EXPECT_EQ(m->chercheElementParVoisinage(p, nullptr, 23), c.tolerant);
  }
  // Without TdeT the walk says so and scans.
  m->libereTdeT();
  const double p[] = {2.2, 2.7};
  testing::internal::CaptureStdout();
  EXPECT_EQ(m->chercheElementParVoisinage(p, nullptr, 0), 21);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " il faut construire T De T  \n");
}

TEST(MaillageLocalisation, WalkAgreesWithTheScanIn3D)
{
  DossierTemporaire dossier;
  std::unique_ptr<Maillage> m = genere(dossier, "B.t", generateur::boiteTetraedres(3, 3, 3, false));
  m->construireTdeT();
  int trouves = 0;
  for (int i = 0; i < 40; ++i) {
    const double p[] = {0.073 * i, 3.0 - 0.071 * i, 0.037 * i + 0.01};
    // A point near a face may lie in two elements within the tolerance: the
    // walk finds one of them, not necessarily the scan's.
    const int attendu = m->chercheElementTolerant(p, nullptr);
    const int trouve = m->chercheElementParVoisinage(p, nullptr, i % 162);
    EXPECT_EQ(trouve >= 0, attendu >= 0) << "point " << i;
    if (trouve >= 0) {
      EXPECT_TRUE(m->contientPoint(p, nullptr, trouve)) << "point " << i;
    }
    if (attendu >= 0) ++trouves;
  }
  EXPECT_GT(trouves, 20);
}

TEST(MaillageQualite, RegularTetrahedronPrint)
{
  DossierTemporaire dossier;
  const double r = 1.0 / std::sqrt(2.0);
  std::ostringstream texte;
  texte.precision(17);
  texte << "4 3 1 4\n1 0 " << -r << "\n-1 0 " << -r << "\n0 1 " << r << "\n0 -1 " << r << "\n1 2 4 3\n";
  std::unique_ptr<Maillage> m = lit(dossier, "Q.t", texte.str());
  ASSERT_GT(m->mesureTotale(), 0.0);
  testing::internal::CaptureStdout();
  m->critereQualite();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nInfos critere min et moy :  1.0000130e+00  1.0000130e+00\n\nCritere min au tetraedre resultant 0\n");
}

TEST(MaillageRequetes, IndexListsAndNodeQueries)
{
  Maillage t("data/deux_tetraedres.t", 0);
  t.construireTdeT();
  std::unique_ptr<ListeIndices> l(t.creeConnectivite(1));
  ASSERT_EQ(l->donneNombre(), 5);
  t.donneConnectivite(1, 1, l.get());
  EXPECT_EQ(*l->element(0), 1);
  for (int f = 0; f < 4; ++f) EXPECT_EQ((*l)[f + 1], t.donneTdeT(1)[f]);
  std::unique_ptr<ListeIndices> n(t.donneConnectivite(0, 0));
  EXPECT_EQ(std::vector<int>(n->donnees(), n->donnees() + 4), ligne(t, 0));
  testing::internal::CaptureStdout();
  EXPECT_EQ(t.creeConnectivite(2), nullptr);
  EXPECT_EQ(t.donneConnectivite(-1, 0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "soit NOEUDS soit ELEMENTS\nsoit NOEUDS soit ELEMENTS\n");

  // Unit square, boundary faces appended by the mesh (outward order).
  DossierTemporaire dossier;
  std::unique_ptr<Maillage> m = lit(dossier, "S.t", "4 2 2 3\n0 0\n1 0\n1 1\n0 1\n1 2 3\n1 3 4\n");
  m->ajouteFacesFrontiere();
  ASSERT_EQ(m->donneNbFacesFrontiere(), 4);
  ListeEntiers sortie;
  m->voisinsNoeud(1, sortie);
  EXPECT_EQ(liste(sortie), (std::vector<int>{2, 3, 4}));
  m->voisinsNoeud(2, sortie);
  EXPECT_EQ(liste(sortie), (std::vector<int>{1, 3}));
  m->elementsArete(sortie, 1, -1);
  EXPECT_EQ(liste(sortie), (std::vector<int>{0, 1}));
  m->elementsArete(sortie, 1, 2);
  EXPECT_EQ(liste(sortie), (std::vector<int>{0}));
  m->facesArete(sortie, 1, 2);
  ASSERT_EQ(sortie.size(), 1);
  EXPECT_GE(sortie[0], 2);
  const Maillage::LignesNoeud lignes3 = m->listeElementsNoeud(3);
  EXPECT_EQ(lignes3.nombre, 4); // two triangles, two boundary edges
  EXPECT_EQ(lignes3.debut[0], 0);
  EXPECT_EQ(lignes3.debut[1], 1);
  ListeEntiers marques;
  EXPECT_EQ(m->marqueNoeudsFrontiere(marques), 4);
  EXPECT_EQ(liste(marques), (std::vector<int>{0, 1, 1, 1, 1}));

  struct Cas {
    std::vector<int> noeuds;
    std::vector<double> normale;
  };
  const double s = 1.0 / std::sqrt(2.0);
  const Cas cas[] = {
      {{1}, {-s, -s}}, {{2, 3}, {1, 0}}, {{3}, {s, s}}, {{1, 3}, {0, 0}}, {{}, {0, 0}},
  };
  for (const Cas& c : cas) {
    ListeEntiers noeuds;
    for (int k : c.noeuds) noeuds.push_back(k);
    std::unique_ptr<double[]> normale(m->normaleMoyenne(noeuds));
    EXPECT_NEAR(normale[0], c.normale[0], 1e-14) << c.noeuds.size();
    EXPECT_NEAR(normale[1], c.normale[1], 1e-14) << c.noeuds.size();
  }

  // Face geometry.
  std::unique_ptr<Simplex> face(m->donneSimplexFrontiere(0));
  EXPECT_DOUBLE_EQ(face->calculMesure(nullptr), 1.0);
  std::unique_ptr<Simplex> cote(m->donneSimplexFace(0, 1));
  EXPECT_EQ(cote->donneNoeud(0)[0], 0.0); // face 1 of (1, 2, 3): nodes 1 then 3
  EXPECT_EQ(cote->donneNoeud(1)[1], 1.0);
  double min[2], max[2];
  m->boiteEnglobante(min, max);
  std::unique_ptr<double[]> tailles(m->dimensionsBoite());
  EXPECT_EQ((std::vector<double>{min[0], min[1], max[0], max[1], tailles[0], tailles[1]}),
            (std::vector<double>{0, 0, 1, 1, 1, 1}));
}

TEST(MaillageRequetes, MesherRecord)
{
  Maillage m("data/carre.t", 0);
  for (bool codes : {false, true}) {
    MaillageRemailleur* r = m.versMailleur(codes);
    EXPECT_EQ(r->d, 3);
    EXPECT_EQ(r->dim, 2);
    EXPECT_EQ(r->nbn, 4);
    EXPECT_EQ(r->nbt, 6);
    EXPECT_EQ(r->nbFaces, 4);
    EXPECT_EQ(std::vector<int>(r->connectivite, r->connectivite + 18),
              (std::vector<int>{1, 2, 3, 1, 3, 4, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 0}));
    EXPECT_EQ(std::vector<double>(r->coordonnees + 2, r->coordonnees + 10),
              (std::vector<double>{0, 0, 1, 0, 1, 1, 0, 1}));
    EXPECT_EQ(r->tailles, nullptr);
    EXPECT_EQ(r->premiereOccurrence, nullptr);
    if (codes) {
      EXPECT_EQ(std::vector<int>(r->etats, r->etats + 5), (std::vector<int>{0, 1, 2, 3, 4}));
    } else {
      EXPECT_EQ(r->etats, nullptr);
    }
    std::free(r->connectivite);
    std::free(r->coordonnees);
    std::free(r->etats);
    delete r;
  }
  // The volume view hands over the elements alone, and says there is no face.
  m.vueVolumique(0);
  MaillageRemailleur* r = m.versMailleur(false);
  EXPECT_EQ(r->nbt, 2);
  EXPECT_EQ(r->nbFaces, 0);
  std::free(r->connectivite);
  std::free(r->coordonnees);
  delete r;
}

} // namespace
