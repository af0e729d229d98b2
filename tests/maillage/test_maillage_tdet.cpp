#include "GenerateurBoite.h"
#include "commun/DossierTemporaire.h"
#include "maillage/Maillage.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using Table = std::vector<std::vector<int>>;

Table tdet(const Maillage& m)
{
  Table t;
  for (int e = 0; e < m.donneNbElementsVue(); ++e)
    t.emplace_back(m.donneTdeT(e), m.donneTdeT(e) + m.donneNbSommets());
  return t;
}

// The neighbour table by brute force over sorted face node sets: for each
// face, the other row holding the same nodes (node 0 included), -1 if none.
Table tdetDeReference(const Maillage& m)
{
  const int n = m.donneNbSommets(), k = n - 1;
  std::map<std::vector<int>, std::vector<int>> lignesDeFace;
  std::vector<std::vector<int>> cles;
  for (int e = 0; e < m.donneNbElementsVue(); ++e)
    for (int f = 0; f < n; ++f) {
      std::vector<int> cle(static_cast<std::size_t>(k));
      m.noeudsFace(f, e, cle.data());
      std::sort(cle.begin(), cle.end());
      lignesDeFace[cle].push_back(e);
      cles.push_back(cle);
    }
  Table t;
  for (int e = 0; e < m.donneNbElementsVue(); ++e) {
    t.emplace_back();
    for (int f = 0; f < n; ++f) {
      int voisin = -1;
      for (int l : lignesDeFace[cles[e * n + f]])
        if (l != e) voisin = l;
      t.back().push_back(voisin);
    }
  }
  return t;
}

// Both builders on the current view; both must give the reference table.
void verifieLesDeuxConstructeurs(Maillage& m, const std::string& cas)
{
  m.construireTdeT();
  ASSERT_TRUE(m.aTdeT()) << cas;
  const Table parHachage = tdet(m);
  m.construireTdeTParNoeuds();
  const Table parNoeuds = tdet(m);
  EXPECT_EQ(parHachage, parNoeuds) << cas;
  EXPECT_EQ(parHachage, tdetDeReference(m)) << cas;
}

// The mesh as a text file in the test's own folder.
std::string ecris(const DossierTemporaire& dossier, const MaillageGenere& g, const std::string& nom)
{
  const std::string chemin = dossier / nom;
  EXPECT_TRUE(generateur::ecrisMaillageTexte(g, chemin));
  return chemin;
}

} // namespace

TEST(TdeT, CarreDesDeuxConstructeurs)
{
  Maillage m("data/carre.t", 0);
  const Table attendu = {{3, 1, 2}, {4, 5, 0}, {3, 5, 0}, {4, 2, 0}, {5, 3, 1}, {2, 4, 1}};
  m.construireTdeT();
  EXPECT_EQ(tdet(m), attendu);
  m.construireTdeTParNoeuds();
  EXPECT_EQ(tdet(m), attendu);

  EXPECT_EQ(m.elementDeFace(0), 0);
  EXPECT_EQ(m.elementDeFace(1), 0);
  EXPECT_EQ(m.elementDeFace(2), 1);
  EXPECT_EQ(m.elementDeFace(3), 1);
  EXPECT_EQ(m.elementDeFace(4), -1);
  ListeEntiers marques;
  EXPECT_EQ(m.marqueElementsFrontiere(marques), 4);
  EXPECT_EQ(std::vector<int>(marques.begin(), marques.end()), (std::vector<int>{1, 1}));

  m.changeEtat(1);
  EXPECT_EQ(tdet(m), (Table{{-1, 1, -1}, {-1, -1, 0}}));
  m.construireTdeTParNoeuds();
  EXPECT_EQ(tdet(m), (Table{{-1, 1, -1}, {-1, -1, 0}}));
  const std::unique_ptr<int[]> nb = m.nbVoisinsElements();
  EXPECT_EQ(nb[0], 2);
  EXPECT_EQ(nb[1], 2);
}

TEST(TdeT, DeuxTetraedres)
{
  Maillage sans("data/deux_tetraedres.t", 0);
  for (int constructeur = 0; constructeur < 2; ++constructeur) {
    constructeur == 0 ? sans.construireTdeT() : sans.construireTdeTParNoeuds();
    EXPECT_EQ(tdet(sans), (Table{{1, -1, -1, -1}, {-1, -1, -1, 0}})) << constructeur;
  }

  Maillage avec("data/deux_tetraedres_faces.t", 0);
  const Table attendu = {{1, 2, 3, 4}, {5, 6, 7, 0}, {5, 4, 3, 0}, {6, 2, 4, 0},
                         {7, 3, 2, 0}, {6, 7, 2, 1}, {5, 3, 7, 1}, {5, 6, 4, 1}};
  for (int constructeur = 0; constructeur < 2; ++constructeur) {
    constructeur == 0 ? avec.construireTdeT() : avec.construireTdeTParNoeuds();
    EXPECT_EQ(tdet(avec), attendu) << constructeur;
  }
  for (int f = 0; f < 6; ++f) EXPECT_EQ(avec.elementDeFace(f), f < 3 ? 0 : 1) << f;

  // In the volume view every boundary face is -1.
  avec.changeEtat(1);
  EXPECT_EQ(tdet(avec), (Table{{1, -1, -1, -1}, {-1, -1, -1, 0}}));
}

TEST(TdeT, TablesNoeudElement)
{
  Maillage m("data/deux_tetraedres_faces.t", 0);
  m.construireTN();
  ASSERT_TRUE(m.aTablesInverses());
  const int n = m.donneNbSommets();
  for (int noeud = 0; noeud <= m.donneNbNoeuds(); ++noeud) {
    std::vector<int> descendants, montants, attendus;
    for (int s = m.donneTNloc()[noeud]; s >= 0; s = m.donneTN()[s]) descendants.push_back(s);
    for (int s = m.donneTNlocr()[noeud]; s >= 0; s = m.donneTNr()[s]) montants.push_back(s);
    for (int s = 0; s < m.donneNbElementsVue() * n; ++s)
      if (m.donneT(s / n)[s % n] == noeud) attendus.push_back(s);
    EXPECT_EQ(montants, attendus) << noeud;
    std::reverse(descendants.begin(), descendants.end());
    EXPECT_EQ(descendants, attendus) << noeud;
    EXPECT_EQ(m.donneNbtn()[noeud], int(attendus.size())) << noeud;
  }
  // Node 0 lists the closing 0 of the six face rows.
  EXPECT_EQ(m.donneNbtn()[0], 6);
  EXPECT_EQ(m.donneTNloc()[0], 7 * 4 + 3);
}

TEST(TdeT, ElementSeulEtCollisionsDeCles)
{
  // One element: one bucket, every face -1.
  Maillage seul(4, 3, 1, 4);
  const int tetra[] = {1, 2, 3, 4};
  std::copy(tetra, tetra + 4, seul.donneT(0));
  seul.construireTdeT();
  EXPECT_EQ(tdet(seul), (Table{{-1, -1, -1, -1}}));

  // Two separate tetrahedra: eight faces in one bucket, none shared.
  Maillage separes(8, 3, 2, 4);
  const int lignes[] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::copy(lignes, lignes + 8, separes.donneT(0));
  separes.construireTdeT();
  EXPECT_EQ(tdet(separes), (Table{{-1, -1, -1, -1}, {-1, -1, -1, -1}}));

  // Faces (1, 4) and (2, 3) of two triangles have equal node sums.
  Maillage triangles(5, 2, 2, 3);
  const int t2[] = {1, 4, 5, 2, 3, 5};
  std::copy(t2, t2 + 6, triangles.donneT(0));
  triangles.construireTdeT();
  EXPECT_EQ(tdet(triangles), (Table{{-1, -1, -1}, {-1, -1, -1}}));
}

// The two builders and a brute-force reference agree on generated conforming
// meshes, in each view.
TEST(TdeT, ConstructeursIdentiquesSurMaillagesGeneres)
{
  struct Cas
  {
    std::string nom;
    MaillageGenere maillage;
  };
  const std::vector<Cas> cas = {
    {"boite_4x3x5", generateur::boiteTetraedres(4, 3, 5, false)},
    {"boite_3x3x2_faces", generateur::boiteTetraedres(3, 3, 2, true)},
    {"rectangle_6x4", generateur::rectangleTriangles(6, 4, false)},
    {"rectangle_5x3_faces", generateur::rectangleTriangles(5, 3, true)},
  };
  DossierTemporaire dossier;
  for (const Cas& c : cas) {
    Maillage m(ecris(dossier, c.maillage, c.nom + ".t"), 0);
    EXPECT_EQ(m.donneNbFacesFrontiere(), c.maillage.nbFaces) << c.nom;
    verifieLesDeuxConstructeurs(m, c.nom);
    m.changeEtat(1);
    verifieLesDeuxConstructeurs(m, c.nom + " vue volumique");
    if (c.maillage.nbFaces > 0) {
      m.changeEtat(-1);
      verifieLesDeuxConstructeurs(m, c.nom + " vue frontiere");
      // A closed boundary: every face row has a neighbour across each side.
      for (const auto& voisins : tdet(m))
        for (int v : voisins) EXPECT_GE(v, 0) << c.nom;
    }
  }
}

// Every interior face seen from both sides, every boundary face row behind
// exactly one element.
TEST(TdeT, FacesFrontiereDeLaBoite)
{
  const MaillageGenere g = generateur::boiteTetraedres(3, 2, 2, true);
  DossierTemporaire dossier;
  Maillage m(ecris(dossier, g, "boite_faces.t"), 0);
  m.construireTdeT();
  const int nv = m.donneNbElementsVolumiques();
  for (int e = 0; e < nv; ++e)
    for (int f = 0; f < 4; ++f) {
      const int v = m.donneTdeT(e)[f];
      ASSERT_GE(v, 0);
      if (v < nv) {
        const int* retour = m.donneTdeT(v);
        EXPECT_NE(std::find(retour, retour + 4, e), retour + 4);
      } else {
        EXPECT_EQ(m.elementDeFace(v - nv), e);
      }
    }
  ListeEntiers marques;
  EXPECT_EQ(m.marqueElementsFrontiere(marques), g.nbFaces);
  ASSERT_EQ(marques.size(), nv);
  std::vector<int> attendues(static_cast<std::size_t>(nv), 0);
  for (int f = 0; f < g.nbFaces; ++f) attendues[m.elementDeFace(f)] = 1;
  EXPECT_EQ(std::vector<int>(marques.begin(), marques.end()), attendues);
  // Some tetrahedra of each boundary cube touch the boundary by an edge only.
  EXPECT_LT(std::count(marques.begin(), marques.end(), 1), nv);
}

TEST(TdeT, AjouteFacesFrontiere)
{
  // Two triangles sharing an edge: four face rows ending in 0.
  Maillage m("data/carre.t", 0);
  m.changeEtat(1);
  Maillage deux(4, 2, 2, 3, 0, std::vector<int>{0, 0, 0, 1, 2, 3, 1, 3, 4}.data(),
                std::vector<double>{0, 0, 1, 0, 1, 1, 0, 1}.data());
  deux.ajouteFacesFrontiere();
  EXPECT_EQ(deux.donneNbElements(), 6);
  EXPECT_EQ(deux.donneNbFacesFrontiere(), 4);
  EXPECT_EQ(deux.donneNbNoeudsFrontiere(), 4);
  EXPECT_EQ(deux.donneEtat(), 0);
  for (int e = 2; e < 6; ++e) EXPECT_EQ(deux.donneT(e)[2], 0) << e;
  EXPECT_FALSE(deux.aTdeT());
  // The appended rows describe the same boundary as the file's.
  deux.construireTdeT();
  for (int f = 0; f < 4; ++f) EXPECT_GE(deux.elementDeFace(f), 0);

  // Nothing more to add: the table is unchanged.
  deux.ajouteFacesFrontiere();
  EXPECT_EQ(deux.donneNbElements(), 6);

  // On a generated box the rows match the generator's boundary.
  const MaillageGenere g = generateur::boiteTetraedres(3, 4, 2, false);
  const MaillageGenere gf = generateur::boiteTetraedres(3, 4, 2, true);
  DossierTemporaire dossier;
  Maillage boite(ecris(dossier, g, "boite_sans_faces.t"), 0);
  boite.ajouteFacesFrontiere();
  EXPECT_EQ(boite.donneNbFacesFrontiere(), gf.nbFaces);
  EXPECT_EQ(std::vector<int>(boite.donneT(0), boite.donneT(0) + boite.donneNbElements() * 4), gf.lignes);
  verifieLesDeuxConstructeurs(boite, "boite apres ajout");

  // From the volume view of a mesh that has face rows, nothing is duplicated.
  Maillage carre("data/carre.t", 0);
  carre.changeEtat(1);
  carre.ajouteFacesFrontiere();
  EXPECT_EQ(carre.donneNbElements(), 6);
  EXPECT_EQ(carre.donneNbFacesFrontiere(), 4);
}

TEST(TdeT, NbVoisinsElements)
{
  const MaillageGenere g = generateur::rectangleTriangles(3, 1, false);
  DossierTemporaire dossier;
  Maillage m(ecris(dossier, g, "rectangle_3x1.t"), 0);
  m.construireTdeT();
  const std::unique_ptr<int[]> nb = m.nbVoisinsElements();
  // Square i holds triangles 2i (below its diagonal) and 2i + 1 (above it).
  // The lower one has the upper one and, across its right side, the next
  // square's upper one (except in the last square); the upper one has the
  // lower one and, across its left side, the previous square's lower one.
  EXPECT_EQ(std::vector<int>(nb.get(), nb.get() + 6), (std::vector<int>{3, 2, 3, 3, 2, 3}));
}

TEST(TdeTDeathTest, NbVoisinsElementsSansTdeT)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Maillage m("data/carre.t", 0);
  EXPECT_EXIT(
    {
      dup2(2, 1);
      m.nbVoisinsElements();
    },
    ::testing::ExitedWithCode(1), "il faut dans un premier temps appeller construireTdeT\\(\\)");
}

namespace {

Maillage maillageDeLignes(int nbNoeuds, int dimension, int nbSommets, const std::vector<int>& lignes)
{
  std::vector<int> connectivite(static_cast<std::size_t>(nbSommets), 0); // row 0 is skipped
  connectivite.insert(connectivite.end(), lignes.begin(), lignes.end());
  std::vector<double> coordonnees(static_cast<std::size_t>(nbNoeuds) * dimension);
  for (std::size_t i = 0; i < coordonnees.size(); ++i) coordonnees[i] = 0.25 * double(i % 7) + double(i / 7);
  return Maillage(nbNoeuds, dimension, int(lignes.size()) / nbSommets, nbSommets, 0, connectivite.data(),
                  coordonnees.data());
}

} // namespace

// A face held by more than two rows has no neighbour to give: both builders
// end the run and name it, rather than build a one-sided table.
TEST(TdeTDeathTest, FacePorteeParPlusDeDeuxLignes)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Cas
  {
    std::string nom;
    int nbNoeuds, dimension, nbSommets;
    std::vector<int> lignes;
    std::string face;
  };
  const std::vector<Cas> cas = {
    {"trois tetraedres sur une face", 6, 3, 4, {1, 2, 3, 4, 1, 3, 2, 5, 1, 2, 3, 6}, "[123] [123] [123]"},
    {"tetraedre repete", 5, 3, 4, {1, 2, 3, 4, 1, 3, 2, 5, 1, 3, 2, 5}, "[123] [123] [123]"},
    {"ligne de face sur une face interieure", 5, 3, 4, {1, 2, 3, 4, 1, 3, 2, 5, 1, 2, 3, 0}, "[123] [123] [123]"},
    {"trois triangles sur une arete", 5, 2, 3, {1, 2, 3, 2, 1, 4, 1, 2, 5}, "[12] [12]"},
    {"trois segments en un noeud", 4, 1, 2, {1, 2, 1, 3, 4, 1}, "1"},
  };
  for (const Cas& c : cas)
    for (int constructeur = 0; constructeur < 2; ++constructeur) {
      EXPECT_EXIT(
        {
          dup2(2, 1);
          Maillage m = maillageDeLignes(c.nbNoeuds, c.dimension, c.nbSommets, c.lignes);
          constructeur == 0 ? m.construireTdeT() : m.construireTdeTParNoeuds();
        },
        ::testing::ExitedWithCode(1), "Erreur : maillage .*la face \\(" + c.face + "\\) est portee par plus de deux lignes")
        << c.nom << " " << constructeur;
    }
  // Through the boundary faces appended on them as well.
  EXPECT_EXIT(
    {
      dup2(2, 1);
      Maillage m = maillageDeLignes(6, 3, 4, {1, 2, 3, 4, 1, 3, 2, 5, 1, 2, 3, 6});
      m.ajouteFacesFrontiere();
    },
    ::testing::ExitedWithCode(1), "la face .* est portee par plus de deux lignes");
}

// Two tetrahedra touching along an edge only: four boundary triangles share
// that edge. Those sides of the face rows are not faces of the mesh; the
// tables are built and every real face is matched.
TEST(TdeT, AreteFrontierePartageeParQuatreFaces)
{
  Maillage m = maillageDeLignes(6, 3, 4, {1, 2, 3, 4, 1, 2, 6, 5});
  m.ajouteFacesFrontiere();
  ASSERT_EQ(m.donneNbFacesFrontiere(), 8);
  for (int constructeur = 0; constructeur < 2; ++constructeur) {
    constructeur == 0 ? m.construireTdeT() : m.construireTdeTParNoeuds();
    for (int e = 0; e < 2; ++e)
      for (int f = 0; f < 4; ++f) EXPECT_GE(m.donneTdeT(e)[f], 2) << constructeur << " " << e << " " << f;
    for (int f = 0; f < 8; ++f) EXPECT_EQ(m.elementDeFace(f), f < 4 ? 0 : 1) << constructeur << " " << f;
  }
}
