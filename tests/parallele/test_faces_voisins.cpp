// Neighbours across faces, interface matching, boundary faces and the
// per-ghost sharing lists of a distributed mesh, at every process count.
#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "VerificationMaillage.h"
#include "commun/ContexteEssai.h"
#include "commun/DossierTemporaire.h"
#include "parallele/ListeChainee.h"
#include "parallele/MaillageT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace KvPartitionnement;
using namespace essai;

namespace {

MaillageGenere maillageDe(int dimension, int nbSommets, int nbNoeuds, std::vector<int> lignes)
{
  MaillageGenere m;
  m.dimension = dimension;
  m.nbSommets = nbSommets;
  m.nbNoeuds = nbNoeuds;
  m.lignes = std::move(lignes);
  for (int n = 0; n < nbNoeuds; ++n)
    for (int j = 0; j < dimension; ++j) m.coordonnees.push_back(n + 0.5 * j);
  return m;
}

// Faces of the global mesh that belong to one element only.
int facesFrontiereSequentielles(const MaillageGenere& g)
{
  const int V = g.nbSommets;
  std::map<std::vector<int>, int> vues;
  for (int e = 0; e < g.nbLignes(); ++e)
    for (int j = 0; j < V; ++j) {
      std::vector<int> face;
      for (int v = 0; v < V; ++v)
        if (v != j) face.push_back(g.lignes[e * V + v]);
      std::sort(face.begin(), face.end());
      ++vues[face];
    }
  int n = 0;
  for (const auto& [face, compte] : vues) n += compte == 1;
  return n;
}

std::vector<int> table(const MaillageT& m)
{
  const int n = m.donneNbEntites(ELEMENTS) * m.donneNbSommets();
  return n > 0 ? std::vector<int>(m.donneVoisinsElement(0), m.donneVoisinsElement(0) + n) : std::vector<int>();
}

std::vector<Paire> externes(const MaillageT& m)
{
  std::vector<Paire> v;
  for (int k = 0; k < m.donneNbElementsExternes(); ++k) v.push_back(*m.donneElementExterne(k));
  return v;
}

// Global element of an external neighbour, through the fixture of its owner.
int elementGlobal(const std::vector<PartieEssai>& parties, Paire p) { return parties[p.proc].elementsGlobaux[p.numero]; }

std::vector<CasMaillage> casMaillages()
{
  const int P = nbProcsEssai();
  const MaillageGenere carre = generateur::rectangleTriangles(5, 4, false);
  const MaillageGenere cube = generateur::boiteTetraedres(3, 3, 2, false);
  std::vector<int> tourniquet(cube.nbLignes());
  for (int e = 0; e < cube.nbLignes(); ++e) tourniquet[e] = (e / 5) % P;
  return {{"carre en tranches", carre, tranches(carre.nbLignes(), P)},
          {"cube en tranches", cube, tranches(cube.nbLignes(), P)},
          {"cube en tourniquet", cube, tourniquet}};
}

} // namespace

// Two triangles sharing an edge, one per process (both on process 0 alone).
TEST(VoisinsFaces, DeuxTrianglesSurDeuxProcessus)
{
  const int r = rangEssai(), P = nbProcsEssai();
  const MaillageGenere g = maillageDe(2, 3, 4, {1, 2, 3, 1, 3, 4});
  const std::vector<int> procs = {0, 1 % P};
  PartieEssai partie = partieDe(g, procs, r);
  MaillageT& m = *partie.maillage;
  construitTopologieNoeuds(m);
  m.construireVoisinsElements(1, 0, 0, 0);
  m.recollerInterfaces();
  EXPECT_EQ(verification::verifieTout(m), "");
  if (P == 1) {
    // Edge (1 3) is face 1 of the first triangle and face 2 of the second.
    EXPECT_EQ(table(m), (std::vector<int>{-1, 1, -1, -1, -1, 0}));
    EXPECT_EQ(m.donneNbElementsExternes(), 0);
  } else if (r < 2) {
    const int j = r == 0 ? 1 : 2;
    std::vector<int> attendu = {-1, -1, -1};
    attendu[j] = -2;
    EXPECT_EQ(table(m), attendu);
    EXPECT_EQ(externes(m), (std::vector<Paire>{Paire(0, 1 - r)}));
    EXPECT_EQ(m.donneVoisin(0, j), 1) << "external neighbours come after the element rows";
    EXPECT_EQ(m.donneVoisinPaire(0, j), Paire(0, 1 - r));
    EXPECT_EQ(m.donneVoisinPaire(0, 0), Paire(-1, r));
    EXPECT_EQ(m.donneIndiceVoisinExterne(0, j), 0);
    EXPECT_EQ(m.donneIndiceVoisinExterne(0, 0), -1);
  } else {
    EXPECT_EQ(m.donneNbEntites(ELEMENTS), 0);
  }
  // A stale code on a boundary face (here beyond any array) is forgotten by
  // the next matching instead of being read as a position.
  const std::vector<int> apres = table(m);
  const std::vector<Paire> externesApres = externes(m);
  if (m.donneNbEntites(ELEMENTS) > 0) m.donneVoisinsElement(0)[0] = -9;
  m.recollerInterfaces();
  EXPECT_EQ(table(m), apres);
  EXPECT_EQ(externes(m), externesApres);
  m.listeFacesFrontiere();
  EXPECT_EQ(somme(m.donneNbFacesFrontiere()), 4);
}

// Face (1 2 3) of tetrahedra on processes 0 and 1, its vertices also touched
// by two tetrahedra of process 2 that do not contain it.
TEST(VoisinsFaces, FacePartageeParTroisProcessus)
{
  const int r = rangEssai(), P = nbProcsEssai();
  const MaillageGenere g = maillageDe(3, 4, 8, {1, 2, 3, 4, 1, 3, 2, 5, 1, 2, 6, 7, 3, 6, 7, 8});
  const std::vector<int> procs = {0, 1 % P, 2 % P, 2 % P};
  const std::vector<PartieEssai> parties = [&] {
    std::vector<PartieEssai> v;
    for (int q = 0; q < P; ++q) v.push_back(partieDe(g, procs, q));
    return v;
  }();
  PartieEssai partie = partieDe(g, procs, r);
  MaillageT& m = *partie.maillage;
  construitTopologieNoeuds(m);
  m.construireVoisinsElements(1, 0, 0, 0);
  m.recollerInterfaces();
  EXPECT_EQ(verification::verifieTout(m), "");
  // The face is matched (external or local) between the two first
  // tetrahedra only.
  for (std::size_t e = 0; e < partie.elementsGlobaux.size(); ++e) {
    const int ge = partie.elementsGlobaux[e];
    for (int j = 0; j < 4; ++j) {
      const Paire v = m.donneVoisinPaire(static_cast<int>(e), j);
      const int gv = v.numero < 0 ? -1 : (v.proc == r ? partie.elementsGlobaux[v.numero] : elementGlobal(parties, v));
      const bool faceCommune = (ge == 0 && j == 3) || (ge == 1 && j == 3);
      EXPECT_EQ(gv, faceCommune ? 1 - ge : -1) << "element " << ge << " face " << j;
    }
  }
  m.listeFacesFrontiere();
  EXPECT_EQ(somme(m.donneNbFacesFrontiere()), facesFrontiereSequentielles(g));
}

// Square and cube split over the processes: the boundary faces add up to the
// sequential count, every external neighbour is reciprocal and listed once,
// a second matching changes nothing, and after the append every former
// boundary entry points to its face row, which points back.
TEST(VoisinsFaces, ReciprociteEtFacesFrontiere)
{
  const int r = rangEssai();
  for (const CasMaillage& c : casMaillages()) {
    SCOPED_TRACE(c.nom);
    std::vector<PartieEssai> parties;
    for (int q = 0; q < nbProcsEssai(); ++q) parties.push_back(partieDe(c.global, c.procs, q));
    PartieEssai partie = partieDe(c.global, c.procs, r);
    MaillageT& m = *partie.maillage;
    const int V = m.donneNbSommets(), L = m.donneNbEntites(ELEMENTS);
    construitTopologieNoeuds(m);
    m.construireVoisinsElements(1, 0, 0, 0);
    m.recollerInterfaces();
    EXPECT_EQ(verification::verifieTout(m), "");

    // Neighbours against the global mesh: the element sharing the face.
    int nbDeuxFaces = 0;
    std::map<Paire, int> faceParExterne;
    for (int e = 0; e < L; ++e)
      for (int j = 0; j < V; ++j) {
        const Paire v = m.donneVoisinPaire(e, j);
        if (v.proc != r) ++faceParExterne[v];
        std::set<int> face;
        for (int k = 0; k < V; ++k)
          if (k != j) face.insert(c.global.lignes[partie.elementsGlobaux[e] * V + k]);
        int attendu = -1;
        for (int h = 0; h < c.global.nbLignes(); ++h) {
          if (h == partie.elementsGlobaux[e]) continue;
          int communs = 0;
          for (int k = 0; k < V; ++k) communs += face.count(c.global.lignes[h * V + k]);
          if (communs == V - 1) attendu = h;
        }
        const int obtenu =
            v.numero < 0 ? -1 : (v.proc == r ? partie.elementsGlobaux[v.numero] : elementGlobal(parties, v));
        EXPECT_EQ(obtenu, attendu) << "element " << e << " face " << j;
      }
    for (const auto& [p, n] : faceParExterne) nbDeuxFaces += n >= 2;
    EXPECT_EQ(static_cast<int>(faceParExterne.size()), m.donneNbElementsExternes());
    // With the tourniquet some remote element is met across two faces.
    if (c.nom == "cube en tourniquet" && nbProcsEssai() > 1) {
      EXPECT_GT(somme(nbDeuxFaces), 0);
    }

    const std::vector<int> avant = table(m);
    const std::vector<Paire> externesAvant = externes(m);
    m.recollerInterfaces();
    EXPECT_EQ(table(m), avant);
    EXPECT_EQ(externes(m), externesAvant);

    // Local boundary (interfaces included) and global boundary.
    m.construitFacesFrontiere();
    const int locales = m.donneNbFacesFrontiere();
    m.libereFacesFrontiere();
    m.construitVoisFaces();
    m.listeFacesFrontiere();
    const int nbFaces = m.donneNbFacesFrontiere();
    EXPECT_GE(locales, nbFaces);
    EXPECT_EQ(somme(nbFaces), facesFrontiereSequentielles(c.global));
    // The difference is the faces matched with another process.
    EXPECT_EQ(somme(locales - nbFaces),
              somme(static_cast<int>(std::count_if(avant.begin(), avant.end(), [](int x) { return x < -1; }))));

    m.ajouteFacesFrontiere();
    EXPECT_EQ(m.nbElementsLocaux(), L);
    // The neighbours were built before the face rows: they name none.
    std::vector<std::pair<int, int>> proprietaires;
    if (m.donneNbEntites(ELEMENTS) > L) {
      EXPECT_FALSE(m.proprietairesFacesFrontiere(proprietaires));
    }
    construitTopologieNoeuds(m);
    m.construireVoisinsElements(m.donneNbNoeuds(), L, L, 1);
    m.recollerInterfaces();
    m.construitVoisFaces();
    EXPECT_EQ(verification::verifieTout(m), "");
    EXPECT_EQ(externes(m), externesAvant);
    for (int e = 0; e < L; ++e)
      for (int j = 0; j < V; ++j) {
        const int x = m.donneVoisinsElement(e)[j];
        if (avant[e * V + j] == -1) {
          ASSERT_GE(x, L) << "element " << e << " face " << j;
          EXPECT_EQ(m.donneVoisinsElement(x)[V - 1], e) << "face row " << x;
        } else {
          EXPECT_EQ(x, avant[e * V + j]);
        }
      }
    // Each face row's owner from the neighbours: the only element that holds
    // all the face's vertices, and the position of its vertex off the face.
    ASSERT_TRUE(m.proprietairesFacesFrontiere(proprietaires));
    const int E = m.donneNbEntites(ELEMENTS);
    ASSERT_EQ(static_cast<int>(proprietaires.size()), E - L);
    const Paire* t = m.connectivite();
    for (int n = L; n < E; ++n) {
      int porteur = -1, hors = -1, nbPorteurs = 0;
      for (int e = 0; e < L; ++e) {
        int surFace = 0, dehors = -1;
        for (int k = 0; k < V; ++k) {
          if (std::find(t + n * V, t + n * V + V - 1, t[e * V + k]) != t + n * V + V - 1)
            ++surFace;
          else
            dehors = k;
        }
        if (surFace == V - 1) {
          porteur = e;
          hors = dehors;
          ++nbPorteurs;
        }
      }
      ASSERT_EQ(nbPorteurs, 1) << "face row " << n;
      EXPECT_EQ(proprietaires[n - L], std::make_pair(porteur, hors)) << "face row " << n;
    }
  }
}

// A full build by face keys gives the table of the element lists, the path
// it replaces, entry for entry: ghost nodes, one to three dimensions and
// five-vertex elements, own nodes numbered against the global order,
// appended boundary faces whose sides through the fictitious node are held
// by four rows, restricted candidates. A node named twice by one element, a
// vertex unknown to its process or missing chains leave the build to the
// lists, on the processes concerned.
TEST(VoisinsFaces, ClesCommeListes)
{
  const int r = rangEssai(), P = nbProcsEssai();
  enum Preparation { topologie, facesAjoutees, noeudInconnu, sansChaines };
  struct Cas
  {
    std::string nom;
    MaillageGenere global;
    std::vector<int> procs;
    Preparation preparation;
    int premierCandidat; // first candidate node; 0 for the upper half of the own nodes
    int avecFaces;
    int elementListes; // -1 keys everywhere, -2 lists everywhere, e >= 0 lists where global element e is
    int premier = 1;
    bool inverse = false;
    Proprietaires regle = Proprietaires::plusPetitRang;
  };
  auto avecCoordonnees = [](MaillageGenere g, std::vector<double> x) {
    g.coordonnees = std::move(x);
    return g;
  };
  const MaillageGenere cube = generateur::boiteTetraedres(3, 3, 2, false);
  const MaillageGenere carre = generateur::rectangleTriangles(5, 4, false);
  std::vector<int> tourniquet(cube.nbLignes());
  for (int e = 0; e < cube.nbLignes(); ++e) tourniquet[e] = (e / 5) % P;
  // Two tetrahedra through the edge (1 2) only, two triangles through the
  // node 1 only: four boundary faces hold that edge or node.
  const MaillageGenere arete = avecCoordonnees(maillageDe(3, 4, 6, {1, 2, 3, 4, 1, 2, 5, 6}),
                                               {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -1, 0, 0, 0, -1});
  const MaillageGenere sommet =
      avecCoordonnees(maillageDe(2, 3, 5, {1, 2, 3, 1, 4, 5}), {0, 0, 1, 0, 0, 1, -1, 0, 0, -1});
  const MaillageGenere segments = maillageDe(1, 2, 6, {1, 2, 2, 3, 3, 4, 4, 5, 5, 6});
  const MaillageGenere cinq = maillageDe(3, 5, 7, {1, 2, 3, 4, 5, 2, 3, 4, 5, 6, 1, 3, 4, 5, 7});
  // Node 4 twice in the last triangle: its list holds that row twice, and
  // the side (4 4) finds the row itself.
  const MaillageGenere repete = maillageDe(2, 3, 5, {1, 2, 3, 2, 3, 5, 4, 4, 5});
  auto parTranches = [&](const MaillageGenere& g) { return tranches(g.nbLignes(), P); };
  const std::vector<Cas> cas = {
      {"cube en tranches", cube, parTranches(cube), topologie, 1, 0, -1},
      {"cube en tourniquet, premier indice 2", cube, tourniquet, topologie, 1, 0, -1, 2},
      {"carre, numeros inverses, proprietaires mixtes", carre, parTranches(carre), topologie, 1, 0, -1, 1, true,
       Proprietaires::mixtes},
      {"segments", segments, parTranches(segments), topologie, 1, 0, -1},
      {"simplexes a cinq sommets", cinq, parTranches(cinq), topologie, 1, 0, -1},
      {"cube, faces ajoutees", cube, parTranches(cube), facesAjoutees, 1, 0, -1},
      {"cube en tourniquet, faces ajoutees, moitie des candidats", cube, tourniquet, facesAjoutees, 0, 0, -1},
      {"cube, faces ajoutees, moitie des candidats et noeuds des faces", cube, parTranches(cube), facesAjoutees, 0,
       1, -1},
      {"tetraedres par une arete, faces ajoutees", arete, parTranches(arete), facesAjoutees, 1, 0, -1},
      {"triangles par un sommet, faces ajoutees, noeuds des faces", sommet, parTranches(sommet), facesAjoutees, 0,
       1, -1},
      {"noeud repete", repete, parTranches(repete), topologie, 1, 0, 2},
      {"noeud inconnu", cube, parTranches(cube), noeudInconnu, 1, 0, 0},
      {"sans chaines", carre, parTranches(carre), sansChaines, 1, 0, -2},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom + " (process " + std::to_string(r) + ")");
    PartieEssai partie = partieDe(c.global, c.procs, r, c.premier, c.inverse, c.regle);
    MaillageTEssai& m = *partie.maillage;
    construitTopologieNoeuds(m);
    if (c.preparation == facesAjoutees) construitTopologieComplete(m);
    if (c.preparation == noeudInconnu && !partie.elementsGlobaux.empty() && partie.elementsGlobaux[0] == 0)
      m.fixeSommet(0, 0, Paire(1, P + 3));
    if (c.preparation == sansChaines) m.libereInverse();
    const int a = c.premierCandidat > 0 ? c.premierCandidat : m.donneNbNoeuds() / 2 + 1;

    const bool parCles = m.voisinsComplets(a, c.avecFaces, true);
    const std::vector<int> cles = table(m);
    EXPECT_FALSE(m.voisinsComplets(a, c.avecFaces, false));
    const std::vector<int> listes = table(m);
    EXPECT_EQ(cles, listes);

    const bool tient = std::find(partie.elementsGlobaux.begin(), partie.elementsGlobaux.end(), c.elementListes) !=
                       partie.elementsGlobaux.end();
    EXPECT_EQ(parCles, c.elementListes == -1 || (c.elementListes >= 0 && !tient));
    // One process holding the whole mesh finds neighbours, except without
    // chains.
    const int trouves = static_cast<int>(std::count_if(listes.begin(), listes.end(), [](int x) { return x >= 0; }));
    if (P == 1) {
      EXPECT_EQ(trouves > 0, c.preparation != sansChaines);
    }
  }
}

// reconstruitTopologie on a mesh with its faces appended gives the rows and
// the external array of the same mesh without them.
TEST(VoisinsFaces, ReconstruitTopologie)
{
  const int r = rangEssai();
  for (const CasMaillage& c : casMaillages()) {
    SCOPED_TRACE(c.nom);
    PartieEssai nu = partieDe(c.global, c.procs, r);
    PartieEssai habille = partieDe(c.global, c.procs, r);
    nu.maillage->reconstruitTopologie();
    construitTopologieComplete(*habille.maillage);
    habille.maillage->reconstruitTopologie();
    const MaillageT& a = *nu.maillage;
    const MaillageT& b = *habille.maillage;
    ASSERT_EQ(a.donneNbEntites(ELEMENTS), b.donneNbEntites(ELEMENTS));
    const int n = a.donneNbEntites(ELEMENTS) * a.donneNbSommets();
    EXPECT_EQ(std::vector<Paire>(a.connectivite(), a.connectivite() + n),
              std::vector<Paire>(b.connectivite(), b.connectivite() + n));
    EXPECT_EQ(externes(a), externes(b));
    // The table is not extended to the appended rows: the real rows agree.
    const int L = b.nbElementsLocaux();
    EXPECT_EQ(L, a.nbElementsLocaux());
    for (int e = 0; e < L; ++e)
      for (int j = 0; j < b.donneNbSommets(); ++j)
        EXPECT_EQ(b.donneVoisinsElement(e)[j], a.donneVoisinsElement(e)[j]) << "element " << e << " face " << j;
  }
}

// Per-ghost lists: the processes holding the node besides this one, in the
// owner's sharing order with the owner in this process's place, each with its
// element count around the node.
TEST(Interfaces, ListesNoeudsExternesEtCoordonnees)
{
  const int r = rangEssai(), P = nbProcsEssai();
  for (const CasMaillage& c : casMaillages()) {
    SCOPED_TRACE(c.nom);
    std::vector<PartieEssai> parties;
    for (int q = 0; q < P; ++q) parties.push_back(partieDe(c.global, c.procs, q));
    PartieEssai partie = partieDe(c.global, c.procs, r);
    MaillageT& m = *partie.maillage;
    construitTopologieNoeuds(m);
    m.calculeCorrespondances();
    m.construitListesNoeudsExternes();
    auto entrees = [&](int q, int gn) {
      int n = 0;
      for (int e : parties[q].elementsGlobaux)
        for (int v = 0; v < c.global.nbSommets; ++v) n += c.global.lignes[e * c.global.nbSommets + v] == gn;
      return n;
    };
    const int G = m.nbNoeudsRecouvrement();
    if (G == 0) {
      EXPECT_EQ(m.donneListesNoeudsExternes(), nullptr);
    }
    for (int g = 0; g < G; ++g) {
      const int gn = partie.recouvrementGlobaux[g];
      const std::vector<int> procs = liste(m.donneListesNoeudsExternes()[g]);
      const std::vector<int> valeurs = liste(m.donneListesNbElementsExternes()[g]);
      std::set<int> attendus;
      for (int q = 0; q < P; ++q)
        if (q != r && entrees(q, gn) > 0) attendus.insert(q);
      EXPECT_EQ(std::set<int>(procs.begin(), procs.end()), attendus) << "ghost " << g;
      ASSERT_EQ(procs.size(), valeurs.size());
      for (std::size_t k = 0; k < procs.size(); ++k) EXPECT_EQ(valeurs[k], entrees(procs[k], gn)) << "ghost " << g;
      // The owner's sharing list is in decreasing rank, the owner in this
      // process's place.
      const int proprietaire = m.noeudsRecouvrement()[g].proc;
      std::vector<int> ordre;
      for (int q = P - 1; q >= 0; --q)
        if (q != proprietaire && entrees(q, gn) > 0) ordre.push_back(q == r ? proprietaire : q);
      EXPECT_EQ(procs, ordre) << "ghost " << g;
    }

    m.echangeCoordonneesExternes();
    ASSERT_TRUE(G == 0 || m.donneCoordonneesExternes() != nullptr);
    for (int k = 0; k < G * c.global.dimension; ++k)
      EXPECT_EQ(m.donneCoordonneesExternes()[k], partie.coordonneesRecouvrement[k]) << k;
  }
}

// Interface descriptions: both sides list their common nodes in the same
// order; the written block matches the description.
TEST(Interfaces, DescriptionsEtBlocEcrit)
{
  const int r = rangEssai(), P = nbProcsEssai();
  for (const CasMaillage& c : casMaillages()) {
    SCOPED_TRACE(c.nom);
    PartieEssai partie = partieDe(c.global, c.procs, r);
    MaillageT& m = *partie.maillage;
    construitTopologieNoeuds(m);
    const std::unique_ptr<DescriptionInterfaces> d = m.creeDescriptionInterfaces(false);
    const int N = m.donneNbNoeuds();
    auto global = [&](int local) {
      return local <= N ? partie.noeudsGlobaux[local] : partie.recouvrementGlobaux[local - N - 1];
    };
    // Global numbers of the interface with each process, sent to it.
    std::vector<std::vector<int>> vers(P);
    if (d) {
      EXPECT_EQ(d->rang, r);
      EXPECT_EQ(d->debuts.front(), 1);
      for (int k = 0; k < d->nbVoisins; ++k)
        for (int i = d->debuts[k]; i < d->debuts[k + 1]; ++i) vers[d->voisins[k]].push_back(global(d->noeuds[i]));
    } else {
      EXPECT_EQ(P, 1);
    }
    const std::vector<std::vector<int>> recus = verification::detail::toutVersTous(vers);
    for (int q = 0; q < P; ++q) EXPECT_EQ(recus[q], vers[q]) << "interface with " << q;

    const std::unique_ptr<DescriptionInterfaces> d1 = m.creeDescriptionInterfaces(true);
    ASSERT_EQ(d == nullptr, d1 == nullptr);
    if (d1) {
      EXPECT_EQ(d1->rang, r + 1);
      for (int k = 0; k < d1->nbVoisins; ++k) EXPECT_EQ(d1->voisins[k], d->voisins[k] + 1);
      EXPECT_EQ(d1->debuts, d->debuts);
      EXPECT_EQ(d1->noeuds, d->noeuds);
    }

    // The written block says the same.
    DossierTemporaire dossier;
    const std::string nom = dossier / ("interfaces_essai_" + std::to_string(r) + ".txt");
    ASSERT_TRUE(m.ecrireInterfaces(nom.c_str()));
    std::ostringstream attendu;
    attendu << "{ Interfaces=\n" << (d ? d->nbVoisins : 0) << "\n";
    for (int k = 0; d && k < d->nbVoisins; ++k) attendu << d->voisins[k] << " ";
    attendu << "\n";
    for (int k = 0; d && k < d->nbVoisins; ++k) attendu << d->debuts[k + 1] - d->debuts[k] << " ";
    attendu << "\n";
    for (std::size_t i = 1; d && i < d->noeuds.size(); ++i) attendu << d->noeuds[i] << "\n";
    attendu << "}\n";
    std::ifstream lu(nom);
    std::stringstream contenu;
    contenu << lu.rdbuf();
    EXPECT_EQ(contenu.str(), attendu.str());
  }
}

// The block built from the node sets: for each process, the ghosts it owns
// and the own nodes its elements use, the lower rank's first, so that both
// sides list the same nodes in the same order; a node two processes hold only
// as ghosts of a third is not listed.
TEST(Interfaces, BlocDesEnsemblesDeVoisins)
{
  const int r = rangEssai(), P = nbProcsEssai();
  for (const CasMaillage& c : casMaillages()) {
    SCOPED_TRACE(c.nom);
    PartieEssai partie = partieDe(c.global, c.procs, r);
    MaillageT& m = *partie.maillage;
    construitTopologieNoeuds(m);
    const int N = m.donneNbNoeuds(), s = c.global.nbSommets;
    DossierTemporaire dossier;
    const std::string nom = dossier / ("interfaces_vois_" + std::to_string(r) + ".txt");
    ASSERT_TRUE(m.ecrireInterfacesVois(nom.c_str()));

    // What the fixture says: per process, the global nodes of this one's
    // elements that it owns, and this one's own nodes that its elements use.
    std::vector<std::vector<int>> fantomes(P), propres(P);
    for (std::size_t g = 0; g < partie.recouvrement.size(); ++g)
      fantomes[partie.recouvrement[g].proc].push_back(partie.recouvrementGlobaux[g]);
    for (int k = 1; k <= N; ++k) {
      std::set<int> utilisateurs;
      for (int e = 0; e < c.global.nbLignes(); ++e)
        for (int v = 0; v < s; ++v)
          if (c.global.lignes[e * s + v] == partie.noeudsGlobaux[k] && c.procs[e] != r) utilisateurs.insert(c.procs[e]);
      for (int p : utilisateurs) propres[p].push_back(partie.noeudsGlobaux[k]);
    }
    std::ostringstream attendu;
    std::vector<int> rangs;
    for (int p = 0; p < P; ++p)
      if (!fantomes[p].empty() || !propres[p].empty()) rangs.push_back(p);
    attendu << "{ Interfaces=\n" << rangs.size() << "\n";
    for (int p : rangs) attendu << p << " ";
    attendu << "\n";
    for (int p : rangs) attendu << fantomes[p].size() + propres[p].size() << " ";
    attendu << "\n";
    std::vector<std::vector<int>> vers(P);
    for (int p : rangs) {
      vers[p] = p < r ? fantomes[p] : propres[p];
      const std::vector<int>& suite = p < r ? propres[p] : fantomes[p];
      vers[p].insert(vers[p].end(), suite.begin(), suite.end());
      // Local numbers: own node k is k, ghost l is N + 1 + l.
      for (int g : vers[p]) {
        const auto propre = std::find(partie.noeudsGlobaux.begin() + 1, partie.noeudsGlobaux.end(), g);
        const auto fantome = std::find(partie.recouvrementGlobaux.begin(), partie.recouvrementGlobaux.end(), g);
        attendu << (propre != partie.noeudsGlobaux.end() ? propre - partie.noeudsGlobaux.begin()
                                                          : N + 1 + (fantome - partie.recouvrementGlobaux.begin()))
                << "\n";
      }
    }
    attendu << "}\n";
    std::ifstream lu(nom);
    std::stringstream contenu;
    contenu << lu.rdbuf();
    EXPECT_EQ(contenu.str(), attendu.str());

    // Both sides of each interface list the same nodes in the same order.
    const std::vector<std::vector<int>> recus = verification::detail::toutVersTous(vers);
    for (int q = 0; q < P; ++q) EXPECT_EQ(recus[q], vers[q]) << "interface with " << q;

    testing::internal::CaptureStdout();
    const bool ecrit = m.ecrireInterfacesVois((dossier / "absent/interfaces.txt").c_str());
    const std::string sortie = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ecrit);
    EXPECT_NE(sortie.find("Erreur : ecrireInterfacesVois"), std::string::npos) << sortie;
  }
}

// Node rows: for each node whose entry names a row, that row's first
// vertices and the node, past the element rows; the element count stays, and
// the rows are gone once the rows of the mesh change.
TEST(FacesFrontiere, LignesDesNoeuds)
{
  const int r = rangEssai();
  const MaillageGenere g = maillageDe(2, 3, 4, {1, 2, 3, 1, 3, 4});
  PartieEssai partie = partieDe(g, {r, r}, r);
  MaillageT& m = *partie.maillage;
  const std::vector<Paire> elements(m.connectivite(), m.connectivite() + 6);
  // Node 1 -> row 1, node 2 skipped, node 3 -> row 0, node 4 skipped.
  const std::vector<double> lignes = {-7.0, 1.0, -1.0, 0.0, -0.5};
  EXPECT_EQ(m.construitLignesNoeuds(lignes.data()), 2);
  EXPECT_EQ(m.donneNbEntites(ELEMENTS), 2);
  ASSERT_EQ(m.donneNbLignesNoeuds(), 2);
  EXPECT_EQ(std::vector<Paire>(m.connectivite(), m.connectivite() + 6), elements);
  EXPECT_EQ(std::vector<Paire>(m.donneLignesNoeuds(), m.donneLignesNoeuds() + 6),
            (std::vector<Paire>{Paire(1, r), Paire(3, r), Paire(1, r), Paire(1, r), Paire(2, r), Paire(3, r)}));

  // Rows of appended boundary faces count as rows; appending the faces
  // dropped the earlier node rows.
  construitTopologieComplete(m);
  EXPECT_EQ(m.donneNbLignesNoeuds(), 0);
  EXPECT_EQ(m.donneLignesNoeuds(), nullptr);
  const int L = m.nbElementsLocaux();
  ASSERT_EQ(L, 2);
  const std::vector<Paire> face(m.connectivite() + 3 * L, m.connectivite() + 3 * L + 3);
  const std::vector<double> versFace = {-1.0, -1.0, static_cast<double>(L), -1.0, -1.0};
  EXPECT_EQ(m.construitLignesNoeuds(versFace.data()), 1);
  ASSERT_EQ(m.donneNbLignesNoeuds(), 1);
  const Paire* ligne = m.donneLignesNoeuds();
  EXPECT_EQ(std::vector<Paire>(ligne, ligne + 3), (std::vector<Paire>{face[0], face[1], Paire(2, r)}));
}

// A process alone writes the empty block; a file that cannot be opened is
// reported, not written as a success.
TEST(Interfaces, BlocVideEtFichierImpossible)
{
  const int r = rangEssai();
  const MaillageGenere g = maillageDe(2, 3, 4, {1, 2, 3, 1, 3, 4});
  PartieEssai partie = partieDe(g, {r, r}, r);
  MaillageT& m = *partie.maillage;
  construitTopologieNoeuds(m);
  EXPECT_EQ(m.creeDescriptionInterfaces(false), nullptr);
  DossierTemporaire dossier;
  const std::string nom = dossier / ("interfaces_vide_" + std::to_string(r) + ".txt");
  ASSERT_TRUE(m.ecrireInterfaces(nom.c_str()));
  ASSERT_TRUE(m.ecrireInterfaces(nom.c_str()));
  std::ifstream lu(nom);
  std::stringstream contenu;
  contenu << lu.rdbuf();
  EXPECT_EQ(contenu.str(), "{ Interfaces=\n0\n\n\n}\n{ Interfaces=\n0\n\n\n}\n") << "appended, not replaced";

  testing::internal::CaptureStdout();
  const bool ecrit = m.ecrireInterfaces((dossier / "absent/interfaces.txt").c_str());
  const std::string sortie = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(ecrit);
  EXPECT_NE(sortie.find("Erreur :"), std::string::npos) << sortie;
}
