// Element patches around the nodes of partitioned meshes, checked against
// distances in the node graph of the local elements.
#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "commun/ContexteEssai.h"
#include "maillage/ListeEntiers.h"
#include "parallele/MaillageT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <queue>
#include <string>
#include <vector>

using namespace KvPartitionnement;

namespace {

void topologieComplete(MaillageT& m)
{
  essai::construitTopologieNoeuds(m);
  m.construireVoisinsElements(1, 0, 0, 0);
  m.recollerInterfaces();
  m.construitVoisFaces();
  m.listeFacesFrontiere();
  m.ajouteFacesFrontiere();
  essai::construitTopologieNoeuds(m);
}

struct Couches
{
  std::vector<std::vector<int>> elements, noeuds;
};

// Layers from graph distances: a node's distance is the fewest local
// elements crossed from the start, walking on only through the start node and
// the nodes that may grow the patch (own nodes; ghost nodes too when
// parRecouvrement). Node layer l holds the nodes reached at distance l that
// may grow the patch; element layer i the local volume elements whose
// nearest growing vertex is at distance i.
Couches reference(const MaillageT& m, int depart, int profondeur, bool parRecouvrement)
{
  const int n = m.donneNbNoeuds(), G = m.nbNoeudsRecouvrement(), V = m.donneNbSommets();
  const int L = m.nbElementsLocaux();
  std::vector<std::vector<int>> elementsDuNoeud(static_cast<std::size_t>(n + G) + 1);
  auto indice = [&](int e, int v) {
    const Paire p = m.donneSommetsElement(e)[v];
    return m.numeroLocalNoeud(p.numero, p.proc);
  };
  for (int e = 0; e < L; ++e)
    for (int v = 0; v < V; ++v) elementsDuNoeud[indice(e, v)].push_back(e);
  auto croissant = [&](int k) { return k == depart || k <= n || parRecouvrement; };

  std::vector<int> distance(static_cast<std::size_t>(n + G) + 1, INT_MAX);
  std::queue<int> file;
  distance[depart] = 0;
  file.push(depart);
  while (!file.empty()) {
    const int k = file.front();
    file.pop();
    if (!croissant(k)) continue;
    for (int e : elementsDuNoeud[k])
      for (int v = 0; v < V; ++v) {
        const int j = indice(e, v);
        if (distance[j] == INT_MAX) {
          distance[j] = distance[k] + 1;
          file.push(j);
        }
      }
  }
  Couches c;
  c.elements.resize(profondeur);
  c.noeuds.resize(profondeur);
  for (int k = 1; k <= n + G; ++k)
    if (croissant(k) && distance[k] >= 1 && distance[k] <= profondeur) c.noeuds[distance[k] - 1].push_back(k);
  for (int e = 0; e < L; ++e) {
    int plusProche = INT_MAX;
    for (int v = 0; v < V; ++v) {
      const int j = indice(e, v);
      if (croissant(j)) plusProche = std::min(plusProche, distance[j]);
    }
    if (plusProche < profondeur) c.elements[plusProche].push_back(e);
  }
  return c;
}

std::vector<std::vector<int>> valeurs(const std::vector<ListeEntiers>& listes)
{
  std::vector<std::vector<int>> v;
  for (const ListeEntiers& l : listes) v.emplace_back(l.begin(), l.end());
  return v;
}

} // namespace

TEST(Patchs, CouchesAutourDeChaqueNoeud)
{
  const int P = nbProcsEssai(), r = rangEssai();
  const MaillageGenere carre = generateur::rectangleTriangles(4, 3, false);
  const MaillageGenere cube = generateur::boiteTetraedres(2, 2, 2, false);
  std::vector<int> tourniquet(cube.nbLignes());
  for (int e = 0; e < cube.nbLignes(); ++e) tourniquet[e] = (e / 5) % P;
  struct Cas
  {
    const char* nom;
    const MaillageGenere& global;
    std::vector<int> procs;
  };
  const Cas cas[] = {{"carre en deux", carre, tranches(carre.nbLignes(), std::min(P, 2))},
                     {"cube en tourniquet", cube, tourniquet}};
  const int profondeur = 3;
  for (const Cas& c : cas) {
    PartieEssai partie = partieDe(c.global, c.procs, r);
    MaillageT& m = *partie.maillage;
    topologieComplete(m);
    const int total = m.donneNbNoeuds() + m.nbNoeudsRecouvrement();
    for (int depart = 1; depart <= total; ++depart)
      for (bool par : {false, true}) {
        SCOPED_TRACE(std::string(c.nom) + (par ? " par recouvrement" : "") + ", noeud " + std::to_string(depart));
        const Couches attendu = reference(m, depart, profondeur, par);
        std::vector<ListeEntiers> elements(profondeur), noeuds(profondeur);
        if (par)
          m.construirePatchsPar(depart, profondeur, elements.data(), noeuds.data());
        else
          m.construirePatchs(depart, profondeur, elements.data(), noeuds.data());
        EXPECT_EQ(valeurs(elements), attendu.elements);
        EXPECT_EQ(valeurs(noeuds), attendu.noeuds);
        // Without node lists, the same element layers.
        std::vector<ListeEntiers> seuls(profondeur);
        if (par)
          m.construirePatchsPar(depart, profondeur, seuls.data(), nullptr);
        else
          m.construirePatchs(depart, profondeur, seuls.data(), nullptr);
        EXPECT_EQ(valeurs(seuls), attendu.elements);
      }
  }
}

// A strip of four squares, two triangles each: squares 0-1 on process 0 and
// 2-3 on process 1. Process 1 owns global nodes 4, 5, 9, 10 as 1-4 and holds
// the shared nodes 3 and 8 of process 0 as ghosts 5 and 6; its elements are
// (3 4 9), (3 9 8), (4 5 10), (4 10 9), followed by its boundary faces.
TEST(Patchs, InterfaceEntreDeuxProcessus)
{
  const int P = nbProcsEssai(), r = rangEssai();
  if (P < 2) GTEST_SKIP() << "needs two processes";
  const MaillageGenere bande = generateur::rectangleTriangles(4, 1, false);
  PartieEssai partie = partieDe(bande, {0, 0, 0, 0, 1, 1, 1, 1}, r);
  MaillageT& m = *partie.maillage;
  topologieComplete(m);
  if (r != 1) return;
  ASSERT_EQ(m.nbNoeudsRecouvrement(), 2);
  ASSERT_GT(m.donneNbEntites(ELEMENTS), 4);
  using Listes = std::vector<std::vector<int>>;
  struct Cas
  {
    int depart, profondeur;
    bool par;
    Listes elements, noeuds;
  };
  const Cas cas[] = {
      // From own node 4: the ghosts end the growth, or join the last layer.
      {4, 3, false, {{2, 3}, {0, 1}, {}}, {{1, 2, 3}, {}, {}}},
      {4, 3, true, {{2, 3}, {0, 1}, {}}, {{1, 2, 3}, {5, 6}, {}}},
      // From ghost 5 (global node 3): its local elements first.
      {5, 2, false, {{0, 1}, {2, 3}}, {{1, 3}, {2, 4}}},
      {5, 2, true, {{0, 1}, {2, 3}}, {{1, 3, 6}, {2, 4}}},
  };
  for (const Cas& c : cas) {
    std::vector<ListeEntiers> e(c.profondeur), n(c.profondeur);
    if (c.par)
      m.construirePatchsPar(c.depart, c.profondeur, e.data(), n.data());
    else
      m.construirePatchs(c.depart, c.profondeur, e.data(), n.data());
    EXPECT_EQ(valeurs(e), c.elements) << c.depart << (c.par ? " par" : "");
    EXPECT_EQ(valeurs(n), c.noeuds) << c.depart << (c.par ? " par" : "");
  }
}

// The layers of a large patch: around the hub of a fan of 40000 triangles
// the second layer finds every rim node's elements in the first layer. A
// walk that scanned the first layer for each of them took seconds here (the
// time is not asserted: a test does not time; it shows as this test's run
// time). The layers are those of the node graph.
TEST(Patchs, CoutLineaireDansLaTailleDuPatch)
{
  if (nbProcsEssai() != 1) GTEST_SKIP() << "one mesh, one process";
  const int M = 40000, profondeur = 3;
  MaillageGenere eventail;
  eventail.dimension = 2;
  eventail.nbSommets = 3;
  eventail.nbNoeuds = M + 1;
  eventail.coordonnees = {0.0, 0.0};
  for (int i = 0; i < M; ++i) {
    const double a = 2 * M_PI * i / M;
    eventail.coordonnees.insert(eventail.coordonnees.end(), {std::cos(a), std::sin(a)});
  }
  for (int i = 0; i < M; ++i) eventail.lignes.insert(eventail.lignes.end(), {1, 2 + i, 2 + (i + 1) % M});
  PartieEssai partie = partieDe(eventail, std::vector<int>(eventail.nbLignes(), 0), 0);
  MaillageT& m = *partie.maillage;
  essai::construitTopologieNoeuds(m);
  int moyeu = 0;
  for (int k = 1; k <= m.donneNbNoeuds() && moyeu == 0; ++k)
    if (m.donneCoordonneesNoeud(k)[0] == 0.0 && m.donneCoordonneesNoeud(k)[1] == 0.0) moyeu = k;
  ASSERT_GT(moyeu, 0);
  std::vector<ListeEntiers> elements(profondeur), noeuds(profondeur);
  m.construirePatchs(moyeu, profondeur, elements.data(), noeuds.data());
  const Couches attendu = reference(m, moyeu, profondeur, false);
  EXPECT_EQ(valeurs(elements), attendu.elements);
  EXPECT_EQ(valeurs(noeuds), attendu.noeuds);
  EXPECT_EQ(static_cast<int>(attendu.elements[0].size()), M);
}
