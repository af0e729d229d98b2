// Element-by-face neighbour table and boundary faces of one process's mesh,
// and the sorted-list searches they use.
#include "parallele/ListesTriees.h"
#include "parallele/MaillageT.h"
#include "parallele/TamponEchange.h"
#include "parallele/Vois.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace KvPartitionnement;
using Paire = PairOO<int, int>;

namespace {

// A mesh of one process (rank 0) from rows of own node numbers.
std::unique_ptr<MaillageT> maillage(int nbNoeuds, int nbSommets, const std::vector<int>& lignes)
{
  const int d = 3;
  std::vector<double> x(static_cast<std::size_t>(nbNoeuds + 1) * d);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = 0.5 * static_cast<double>(i);
  std::vector<Paire> t;
  for (int n : lignes) t.emplace_back(n, 0);
  const int E = static_cast<int>(lignes.size()) / nbSommets;
  return std::make_unique<MaillageT>(1, 0, nbNoeuds, d, E, nbSommets, 0, x.data(), t.data(), nullptr, nullptr);
}

std::vector<int> table(const MaillageT& m)
{
  const int n = m.donneNbEntites(ELEMENTS) * m.donneNbSommets();
  return std::vector<int>(m.donneVoisinsElement(0), m.donneVoisinsElement(0) + n);
}

std::vector<Paire> ligne(const MaillageT& m, int e)
{
  const int V = m.donneNbSommets();
  return std::vector<Paire>(m.connectivite() + e * V, m.connectivite() + (e + 1) * V);
}

void construit(MaillageT& m)
{
  m.prepareMigration(0, nullptr);
  m.construireVoisinsElements(1, 0, 0, 0);
}

} // namespace

TEST(ListesTriees, RechercheBorneInferieure)
{
  const std::vector<int> l = {2, 4, 6, 8, 10, 12, 14};
  struct Cas { int x; int attendu; };
  for (const Cas c : {Cas{1, 0}, {2, 0}, {3, 1}, {8, 3}, {9, 4}, {14, 6}, {15, 7}, {13, 6}})
    EXPECT_EQ(rechercheBorneInferieure(c.x, 7, l.data()), c.attendu) << "x = " << c.x;
  EXPECT_EQ(rechercheBorneInferieure(5, 0, l.data()), -1);
  const std::vector<int> un = {5};
  EXPECT_EQ(rechercheBorneInferieure(5, 1, un.data()), 0);
  EXPECT_EQ(rechercheBorneInferieure(6, 1, un.data()), 1);
}

// The first two common values of 1 to 4 lists, short and long (bisection).
TEST(ListesTriees, IntersectionListesMultiples)
{
  std::vector<int> longue, paire;
  for (int i = 0; i < 300; ++i) longue.push_back(3 * i);
  for (int i = 0; i < 200; ++i) paire.push_back(2 * i);
  struct Cas { std::string nom; std::vector<std::vector<int>> listes; std::vector<int> attendu; };
  const std::vector<Cas> cas = {
      {"une liste", {{4, 7, 9}}, {4, 7}},
      {"deux listes", {{1, 3, 5, 7}, {3, 4, 7, 9}}, {3, 7}},
      {"trois listes", {{1, 3, 5, 7}, {3, 5, 7}, {0, 5, 7, 8}}, {5, 7}},
      {"rien de commun", {{1, 3}, {2, 4}}, {}},
      {"liste vide", {{1, 3}, {}}, {}},
      {"un seul commun", {{1, 3}, {3, 4}, {0, 3}}, {3}},
      {"longues listes", {longue, paire, {0, 6, 12, 17, 18}}, {0, 6}},
      {"longues listes loin", {longue, paire, {299, 300, 305, 306, 400}}, {300, 306}},
      {"quatre listes", {{1, 2, 3, 4, 5}, {2, 3, 4, 5}, {3, 4, 5}, {0, 4, 5}}, {4, 5}},
  };
  for (const Cas& c : cas) {
    const int n = static_cast<int>(c.listes.size());
    std::vector<int> longueurs, positions(n);
    std::vector<const int*> listes;
    for (const auto& l : c.listes) {
      longueurs.push_back(static_cast<int>(l.size()));
      listes.push_back(l.data());
    }
    int resultat[2] = {-1, -1}, nb = -1;
    const int retour = intersectionListesMultiples(n, positions.data(), longueurs.data(), listes.data(), nb, resultat);
    EXPECT_EQ(retour, nb) << c.nom;
    EXPECT_EQ(std::vector<int>(resultat, resultat + nb), c.attendu) << c.nom;
  }
}

// Three short lists, up to three common values (the face lookup of the
// tetrahedra, which looks for a third holder): fixed cases, then random lists
// checked against four lists, the fourth holding every value.
TEST(ListesTriees, IntersectionDeTroisListesCourtes)
{
  auto intersection = [](const std::vector<std::vector<int>>& l) {
    const int n = static_cast<int>(l.size());
    std::vector<int> longueurs, positions(n);
    std::vector<const int*> listes;
    for (const auto& x : l) {
      longueurs.push_back(static_cast<int>(x.size()));
      listes.push_back(x.data());
    }
    int resultat[3] = {-1, -1, -1}, nb = -1;
    const int retour = intersectionListesMultiples(n, positions.data(), longueurs.data(), listes.data(), nb, resultat, 3);
    EXPECT_EQ(retour, nb);
    return std::vector<int>(resultat, resultat + nb);
  };
  struct Cas { std::string nom; std::vector<std::vector<int>> listes; std::vector<int> attendu; };
  const std::vector<Cas> cas = {
      {"trois communs", {{1, 2, 3, 4}, {1, 2, 3}, {0, 1, 2, 3}}, {1, 2, 3}},
      {"plus de trois communs", {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}}, {1, 2, 3}},
      {"commun au bout", {{0, 9}, {1, 2, 3, 9}, {4, 5, 6, 7, 8, 9}}, {9}},
      {"tetes en retard", {{0, 1, 2, 3, 10, 20}, {10, 11, 20}, {5, 6, 7, 8, 9, 20}}, {20}},
      {"premiere vide", {{}, {1}, {1}}, {}},
      {"derniere vide", {{1}, {1}, {}}, {}},
      {"rien de commun", {{1, 4}, {2, 4}, {1, 2}}, {}},
  };
  for (const Cas& c : cas) EXPECT_EQ(intersection(c.listes), c.attendu) << c.nom;

  std::mt19937 tirage(7);
  std::vector<int> tout(40);
  for (int i = 0; i < 40; ++i) tout[static_cast<std::size_t>(i)] = i;
  for (int essai = 0; essai < 500; ++essai) {
    std::vector<std::vector<int>> l(3);
    for (auto& x : l)
      for (int v = 0; v < 40; ++v)
        if (tirage() % 3 != 0) x.push_back(v);
    auto general = l;
    general.push_back(tout);
    EXPECT_EQ(intersection(l), intersection(general)) << "essai " << essai;
  }
}

TEST(ListesTriees, IntersectionEtTriDePaires)
{
  std::vector<Paire> a = {{5, 1}, {2, 0}, {7, 0}, {1, 2}, {3, 1}, {2, 2}};
  triPaires(0, static_cast<int>(a.size()) - 1, a.data());
  EXPECT_EQ(a, (std::vector<Paire>{{2, 0}, {7, 0}, {3, 1}, {5, 1}, {1, 2}, {2, 2}}));
  const std::vector<Paire> b = {{7, 0}, {4, 1}, {5, 1}, {2, 2}, {3, 2}};
  int nb = 0;
  auto communs = intersectionPaires(6, a.data(), 5, b.data(), nb);
  ASSERT_EQ(nb, 3);
  EXPECT_EQ(std::vector<Paire>(communs.get(), communs.get() + nb), (std::vector<Paire>{{7, 0}, {5, 1}, {2, 2}}));
  EXPECT_EQ(intersectionPaires(0, nullptr, 5, b.data(), nb), nullptr);
  EXPECT_EQ(nb, 0);
}

// Full builds on small meshes: the table, row by row.
TEST(VoisinsElements, ConstructionComplete)
{
  struct Cas { std::string nom; int nbNoeuds; int V; std::vector<int> lignes; std::vector<int> attendu; };
  const std::vector<Cas> cas = {
      {"un tetraedre", 4, 4, {1, 2, 3, 4}, {-1, -1, -1, -1}},
      {"deux tetraedres", 5, 4, {1, 2, 3, 4, 1, 3, 2, 5}, {-1, -1, -1, 1, -1, -1, -1, 0}},
      {"segments", 4, 2, {1, 2, 2, 3, 3, 4}, {1, -1, 2, 0, -1, 1}},
      {"triangles", 4, 3, {1, 2, 3, 1, 3, 4}, {-1, 1, -1, -1, -1, 0}},
  };
  for (const Cas& c : cas) {
    auto m = maillage(c.nbNoeuds, c.V, c.lignes);
    construit(*m);
    EXPECT_EQ(table(*m), c.attendu) << c.nom;
  }
}

// The table against the plain search of every other row holding a face's
// vertices: a fan of triangles whose centre lies in more than a hundred rows
// (its lists are searched by bisection), a grid of tetrahedra (6 per cube)
// in which every interior face is found once from each side, and a grid of
// rows listed backwards.
TEST(VoisinsElements, EgaleALaRechercheParLignes)
{
  struct Cas { std::string nom; int nbNoeuds; int V; std::vector<int> lignes; };
  std::vector<Cas> cas;
  {
    Cas eventail{"eventail de 120 triangles", 121, 3, {}};
    for (int i = 0; i < 120; ++i) eventail.lignes.insert(eventail.lignes.end(), {1, 2 + i, 2 + (i + 1) % 120});
    cas.push_back(eventail);
  }
  {
    const int n = 3;
    auto noeud = [&](int i, int j, int k) { return 1 + i + (n + 1) * (j + (n + 1) * k); };
    Cas grille{"grille de 3 x 3 x 3 cubes", (n + 1) * (n + 1) * (n + 1), 4, {}};
    // The six tetrahedra of a cube around its diagonal from corner 0 to 7,
    // one per order of the three axes.
    const int ordres[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int k = 0; k < n; ++k)
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
          for (const auto& o : ordres) {
            int c[3] = {i, j, k};
            grille.lignes.push_back(noeud(c[0], c[1], c[2]));
            for (int a : o) {
              ++c[a];
              grille.lignes.push_back(noeud(c[0], c[1], c[2]));
            }
          }
    cas.push_back(grille);
    Cas envers{"la meme grille, lignes a l'envers", grille.nbNoeuds, 4, {}};
    for (int e = static_cast<int>(grille.lignes.size()) / 4 - 1; e >= 0; --e)
      envers.lignes.insert(envers.lignes.end(), grille.lignes.begin() + 4 * e, grille.lignes.begin() + 4 * e + 4);
    cas.push_back(envers);
  }
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    auto m = maillage(c.nbNoeuds, c.V, c.lignes);
    construit(*m);
    const int E = static_cast<int>(c.lignes.size()) / c.V;
    int interieures = 0;
    for (int e = 0; e < E; ++e)
      for (int j = 0; j < c.V; ++j) {
        // The other row holding every vertex of face j (opposite vertex j).
        int attendu = -1;
        for (int h = 0; h < E && attendu < 0; ++h) {
          if (h == e) continue;
          int communs = 0;
          for (int k = 0; k < c.V; ++k)
            if (k != j)
              for (int q = 0; q < c.V; ++q) communs += c.lignes[h * c.V + q] == c.lignes[e * c.V + k];
          if (communs == c.V - 1) attendu = h;
        }
        interieures += attendu >= 0;
        ASSERT_EQ(m->donneVoisinsElement(e)[j], attendu) << "ligne " << e << " face " << j;
      }
    EXPECT_GT(interieures, 0);
  }
}

// A face held by more than two local rows has no single neighbour: the build
// ends the run and names it.
TEST(VoisinsElementsDeathTest, FacePorteeParPlusDeDeuxElements)
{
  struct Cas { std::string nom; int nbNoeuds; int V; std::vector<int> lignes; std::string face; };
  const std::vector<Cas> cas = {
      {"face a trois elements", 6, 4, {1, 2, 3, 4, 1, 3, 2, 5, 1, 2, 3, 6}, "<[123] 0> <[123] 0> <[123] 0>"},
      {"element repete", 5, 4, {1, 2, 3, 4, 1, 3, 2, 5, 1, 3, 2, 5}, "<[123] 0> <[123] 0> <[123] 0>"},
      {"face frontiere sur une face interieure", 5, 4, {1, 2, 3, 4, 1, 3, 2, 5, 1, 2, 3, 0},
       "<[123] 0> <[123] 0> <[123] 0>"},
      {"trois triangles sur une arete", 5, 3, {1, 2, 3, 2, 1, 4, 1, 2, 5}, "<[12] 0> <[12] 0>"},
      {"trois segments en un noeud", 4, 2, {1, 2, 1, 3, 4, 1}, "<1 0>"},
  };
  for (const Cas& c : cas) {
    EXPECT_EXIT(
        {
          dup2(2, 1); // the message goes to standard output
          auto m = maillage(c.nbNoeuds, c.V, c.lignes);
          construit(*m);
        },
        testing::ExitedWithCode(1), "Erreur : maillage du processus 0 : la face \\(" + c.face +
                                        "\\) est portee par plus de deux elements")
        << c.nom;
  }
}

// Two tetrahedra touching along an edge only: four appended boundary faces
// share it through the fictitious node. The build after the append links
// every real face to its face row.
TEST(VoisinsElements, AreteFrontierePartageeParQuatreFaces)
{
  auto m = maillage(6, 4, {1, 2, 3, 4, 1, 2, 6, 5});
  construit(*m);
  m->listeFacesFrontiere();
  m->ajouteFacesFrontiere();
  ASSERT_EQ(m->donneNbEntites(ELEMENTS), 10);
  m->prepareMigration(0, nullptr);
  m->construireVoisinsElements(m->donneNbNoeuds(), 2, 2, 1);
  for (int e = 0; e < 2; ++e)
    for (int j = 0; j < 4; ++j) EXPECT_GE(m->donneVoisinsElement(e)[j], 2) << e << " " << j;
  for (int r = 2; r < 10; ++r) EXPECT_EQ(m->donneVoisinsElement(r)[3], r < 6 ? 0 : 1) << r;
}

TEST(VoisinsElements, Accesseurs)
{
  auto m = maillage(5, 4, {1, 2, 3, 4, 1, 3, 2, 5});
  construit(*m);
  m->donneVoisinsElement(0)[0] = -2; // as a matching would code external neighbour 0
  EXPECT_EQ(m->donneVoisin(0, 0), 2);
  EXPECT_EQ(m->donneVoisin(0, 3), 1);
  EXPECT_EQ(m->donneVoisin(0, 1), -1);
  EXPECT_EQ(m->donneIndiceVoisinExterne(0, 0), 0);
  EXPECT_EQ(m->donneIndiceVoisinExterne(0, 3), -1);
  Paire p;
  m->donneVoisinPaire(0, 3, p);
  EXPECT_EQ(p, Paire(1, 0));
  EXPECT_EQ(m->donneVoisinPaire(0, 1), Paire(-1, 0));
}

// A region build keeps carried external codes, forgets carried entries that
// pointed to appended faces (>= c) and recomputes the rest.
TEST(VoisinsElements, ConstructionDeRegion)
{
  auto m = maillage(6, 4, {1, 2, 3, 4, 1, 3, 2, 5, 1, 2, 4, 6});
  construit(*m);
  EXPECT_EQ(table(*m), (std::vector<int>{-1, -1, 2, 1, -1, -1, -1, 0, -1, -1, -1, 0}));
  m->donneVoisinsElement(0)[0] = -2;
  m->donneVoisinsElement(0)[1] = 7; // beyond c: a stale appended face
  m->construireVoisinsElements(1, 1, 3, 0);
  EXPECT_EQ(table(*m), (std::vector<int>{-2, -1, 2, 1, -1, -1, -1, 0, -1, -1, -1, 0}));
}

// Boundary faces of one tetrahedron: listed in face order, appended as rows
// closed by (0, rank); the after-append build links real and face rows.
TEST(FacesFrontiere, UnTetraedre)
{
  auto m = maillage(4, 4, {1, 2, 3, 4});
  construit(*m);
  m->listeFacesFrontiere();
  ASSERT_EQ(m->donneNbFacesFrontiere(), 4);
  const Paire* f = m->donneFacesFrontiere();
  EXPECT_EQ(std::vector<Paire>(f, f + 12), (std::vector<Paire>{{2, 0}, {3, 0}, {4, 0}, {1, 0}, {4, 0}, {3, 0},
                                                                 {1, 0}, {2, 0}, {4, 0}, {1, 0}, {3, 0}, {2, 0}}));
  m->ajouteFacesFrontiere();
  EXPECT_EQ(m->donneNbEntites(ELEMENTS), 5);
  EXPECT_EQ(m->nbElementsLocaux(), 1);
  EXPECT_EQ(m->donneFacesFrontiere(), nullptr);
  EXPECT_EQ(ligne(*m, 1), (std::vector<Paire>{{2, 0}, {3, 0}, {4, 0}, {0, 0}}));
  EXPECT_EQ(ligne(*m, 4), (std::vector<Paire>{{1, 0}, {3, 0}, {2, 0}, {0, 0}}));

  m->prepareMigration(0, nullptr);
  m->construireVoisinsElements(m->donneNbNoeuds(), 1, 1, 1);
  EXPECT_EQ(std::vector<int>(m->donneVoisinsElement(0), m->donneVoisinsElement(0) + 4), (std::vector<int>{1, 2, 3, 4}));
  for (int r = 1; r <= 4; ++r) {
    const int* x = m->donneVoisinsElement(r);
    EXPECT_EQ(x[3], 0) << "face row " << r << " sees its element across its real face";
    for (int j = 0; j < 3; ++j) EXPECT_TRUE(x[j] >= 1 && x[j] <= 4 && x[j] != r) << "face row " << r;
  }
  m->compteFacesFrontiere();
  EXPECT_EQ(m->donneNbFacesFrontiere(), 4);
}

// The face states, step by step: (operation, E, count, volume elements, list).
TEST(FacesFrontiere, MachineDEtats)
{
  auto m = maillage(5, 4, {1, 2, 3, 4, 1, 3, 2, 5});
  construit(*m);
  struct Etape { std::string nom; std::function<void(MaillageT&)> operation; int E; int nb; int L; bool liste; };
  const std::vector<Etape> etapes = {
      {"liste", [](MaillageT& x) { x.listeFacesFrontiere(); }, 2, 6, -4, true},
      {"ajoute", [](MaillageT& x) { x.ajouteFacesFrontiere(); }, 8, 6, 2, false},
      {"ajoute sans liste", [](MaillageT& x) { x.ajouteFacesFrontiere(); }, 8, 6, 2, false},
      {"libere", [](MaillageT& x) { x.libereFacesFrontiere(); }, 8, 0, 8, false},
      {"compte", [](MaillageT& x) { x.compteFacesFrontiere(); }, 8, 6, 2, false},
      {"retire 0", [](MaillageT& x) { x.retireFacesFrontiere(0); }, 2, 6, -4, false},
      {"reprend", [](MaillageT& x) { EXPECT_EQ(x.reprendFacesFrontiere(), 8); }, 8, 6, 2, false},
      {"retire 1", [](MaillageT& x) { x.retireFacesFrontiere(1); }, 2, 6, -4, false},
      {"libere", [](MaillageT& x) { x.libereFacesFrontiere(); }, 2, 0, 2, false},
      {"construit", [](MaillageT& x) { x.construitFacesFrontiere(); }, 2, 6, -4, true},
      {"ajoute encore", [](MaillageT& x) { x.ajouteFacesFrontiere(); }, 8, 6, 2, false},
  };
  for (const Etape& e : etapes) {
    e.operation(*m);
    EXPECT_EQ(m->donneNbEntites(ELEMENTS), e.E) << e.nom;
    EXPECT_EQ(m->donneNbFacesFrontiere(), e.nb) << e.nom;
    EXPECT_EQ(m->nbElementsLocaux(), e.L) << e.nom;
    EXPECT_EQ(m->donneFacesFrontiere() != nullptr, e.liste) << e.nom;
    if (e.nom == "retire 1") {
      // The fictitious node 0 is used by appended faces only: empty chain.
      EXPECT_LT(m->donneTeteInverse()[0], 0);
      EXPECT_EQ(m->donneNbElementsParNoeud()[0], 0);
      EXPECT_EQ(m->donneNbElementsParNoeud()[1], 2);
    }
  }
  // The rows appended again are the same rows.
  for (int r = 2; r < 8; ++r) EXPECT_EQ(ligne(*m, r)[3], Paire(0, 0)) << r;
}

// Level 2 forgets external codes and every reference to the removed rows.
TEST(FacesFrontiere, RetraitNiveauDeux)
{
  auto m = maillage(5, 4, {1, 2, 3, 4, 1, 3, 2, 5});
  construit(*m);
  m->listeFacesFrontiere();
  m->ajouteFacesFrontiere();
  m->prepareMigration(0, nullptr);
  m->construireVoisinsElements(m->donneNbNoeuds(), 2, 2, 1);
  m->donneVoisinsElement(0)[3] = -3;
  m->retireFacesFrontiere(2);
  EXPECT_EQ(m->donneNbEntites(ELEMENTS), 2);
  EXPECT_EQ(std::vector<int>(m->donneVoisinsElement(0), m->donneVoisinsElement(0) + 8),
            (std::vector<int>{-1, -1, -1, -1, -1, -1, -1, 0}));
}

TEST(FacesFrontiere, SupprimeMarques)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto m = maillage(6, 4, {1, 2, 3, 4, 1, 3, 2, 5, 1, 2, 4, 6});
  const double x5 = m->donneCoordonneesNoeud(6)[0];
  // Nothing flagged: only the renumbering.
  {
    const std::vector<double> e = {0.0, nan, 2.0}, n(7, 0.0);
    const std::vector<int> nouveaux = {0, 1, 2, 3, 4, 5, 6};
    m->supprimeMarques(e.data(), n.data(), nouveaux.data(), nullptr);
    EXPECT_EQ(m->donneNbEntites(ELEMENTS), 3);
    EXPECT_EQ(m->donneNbNoeuds(), 6);
  }
  // Row 1 and node 5 flagged; node 6 becomes 5.
  const std::vector<double> e = {0.0, 1.0, 0.0}, n = {0, 0, 0, 0, 0, 1.0, 0};
  const std::vector<int> nouveaux = {0, 1, 2, 3, 4, -1, 5};
  m->supprimeMarques(e.data(), n.data(), nouveaux.data(), nullptr);
  EXPECT_EQ(m->donneNbEntites(ELEMENTS), 2);
  EXPECT_EQ(m->donneNbNoeuds(), 5);
  EXPECT_EQ(ligne(*m, 1), (std::vector<Paire>{{1, 0}, {2, 0}, {4, 0}, {5, 0}}));
  EXPECT_EQ(m->donneCoordonneesNoeud(5)[0], x5);
}

TEST(FacesFrontiere, AjouteElements)
{
  auto m = maillage(5, 4, {1, 2, 3, 4});
  construit(*m);
  m->listeFacesFrontiere();
  m->ajouteFacesFrontiere();
  auto vide = maillage(0, 4, {});
  m->ajouteElements(*vide);
  EXPECT_EQ(m->donneNbEntites(ELEMENTS), 5) << "an empty mesh changes nothing";
  EXPECT_EQ(m->donneNbFacesFrontiere(), 4);
  auto autre = maillage(5, 4, {1, 3, 2, 5});
  m->ajouteElements(*autre);
  EXPECT_EQ(m->donneNbEntites(ELEMENTS), 2);
  EXPECT_EQ(m->donneNbFacesFrontiere(), 0);
  EXPECT_EQ(ligne(*m, 1), (std::vector<Paire>{{1, 0}, {3, 0}, {2, 0}, {5, 0}}));
  EXPECT_EQ(m->donneOrigineElements()[0], Paire(0, 0));
}

// Counts announced by another process are checked before any buffer is sized.
TEST(TamponEchange, NombresExplicitesNegatifsRefuses)
{
  const int rangs[] = {1}, nombres[] = {3};
  const Vois vois(1, rangs, nombres);
  const int annonces[] = {-4};
  EXPECT_EXIT(
      {
        dup2(2, 1); // the message goes to standard output
        TamponEchange<int> t(2, annonces, vois);
      },
      testing::ExitedWithCode(1), "Erreur : tampon d'echange : -4 entites");
  const int corrects[] = {5};
  TamponEchange<int> t(2, corrects, vois);
  EXPECT_EQ(t.nbEntites(0), 5);
}
