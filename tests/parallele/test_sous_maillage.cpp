// Sub-mesh extraction by node value, on a 4 x 3 rectangle of triangles cut
// into contiguous slices. Kept elements are checked against the old ones by
// the coordinates of their vertices, ghost vertices included: the new
// numbers must have reached the ghost copies.

#include "MaillageDistribueTest.h"
#include "commun/ContexteEssai.h"
#include "parallele/partitionnement/Partitionnement.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace essai;
using KvPartitionnement::MaillageT;

namespace {

int rangLocal() { return contexteParallele->donneRang(); }
int nbProcessus() { return contexteParallele->donneNbProcesseurs(); }

using Point = std::array<double, 2>;

// Coordinates of vertex s of mesh m (own or ghost; the ghosts' copies must
// have been exchanged).
Point position(const MaillageT& m, const Paire& s)
{
  if (s.proc == m.donneRang()) {
    const double* x = m.donneCoordonneesNoeud(s.numero);
    return {x[0], x[1]};
  }
  const int g = KvPartitionnement::rechercheDichotomiquePaire(s, m.nbNoeudsRecouvrement(), m.noeudsRecouvrement());
  EXPECT_GE(g, 0) << "sommet (" << s.numero << ", " << s.proc << ")";
  if (g < 0) return {-1, -1};
  const double* x = m.donneCoordonneesExternes() + 2 * g;
  return {x[0], x[1]};
}

// Local node number of vertex s (own node: its number; ghost: after the own
// nodes).
int numeroLocal(const MaillageT& m, const Paire& s)
{
  if (s.proc == m.donneRang()) return s.numero;
  return 1 + m.donneNbNoeuds() +
         KvPartitionnement::rechercheDichotomiquePaire(s, m.nbNoeudsRecouvrement(), m.noeudsRecouvrement());
}

std::vector<Point> sommets(const MaillageT& m, int e, int n)
{
  std::vector<Point> v;
  for (int j = 0; j < n; ++j) v.push_back(position(m, m.connectivite()[e * m.donneNbSommets() + j]));
  return v;
}

// The partitioned mesh of this process, with its boundary faces appended
// when asked, inside a partitioning whose initial mesh gives dimension 2 and
// 3 vertices.
struct Decoupe
{
  std::unique_ptr<Partitionnement> p;
  MaillageT* m = nullptr;

  explicit Decoupe(bool faces)
  {
    const MaillageGenere global = generateur::rectangleTriangles(4, 3, false);
    PartieEssai partie = partieDe(global, tranches(global.nbLignes(), nbProcessus()), rangLocal());
    m = partie.maillage.release();
    if (faces)
      construitTopologieComplete(*m);
    else
      construitTopologieNoeuds(*m);
    m->echangeCoordonneesExternes();
    p = std::make_unique<Partitionnement>(new MaillageT(rangLocal(), 2, 3), m, 0);
  }
  int nbLocaux() const { return 1 + m->donneNbNoeuds() + m->nbNoeudsRecouvrement(); }
  // Node values from a rule on the local number and coordinates.
  std::vector<double> valeurs(const std::function<double(int, Point)>& regle) const
  {
    std::vector<double> v(nbLocaux(), -7.0);
    for (int i = 1; i < nbLocaux(); ++i) {
      const Paire s = i <= m->donneNbNoeuds() ? Paire(i, rangLocal())
                                               : m->noeudsRecouvrement()[i - 1 - m->donneNbNoeuds()];
      v[i] = regle(i, position(*m, s));
    }
    return v;
  }
};

// Checks the extracted mesh against the old elements the predicate keeps, in
// order, by vertex coordinates; returns the number kept here.
int verifie(const MaillageT& ancien, MaillageT& nouveau, int debut, int fin, int n,
            const std::function<bool(int)>& garde, const std::string& nom)
{
  nouveau.echangeCoordonneesExternes();
  int k = 0;
  for (int e = debut; e < fin; ++e) {
    if (!garde(e)) continue;
    EXPECT_LT(k, nouveau.donneNbEntites(KvPartitionnement::ELEMENTS)) << nom;
    if (k >= nouveau.donneNbEntites(KvPartitionnement::ELEMENTS)) return k;
    EXPECT_EQ(sommets(nouveau, k, n), sommets(ancien, e, n)) << nom << " element " << e;
    ++k;
  }
  EXPECT_EQ(nouveau.donneNbEntites(KvPartitionnement::ELEMENTS), k) << nom;
  EXPECT_EQ(nouveau.donneNbSommets(), n) << nom;
  return k;
}

TEST(SousMaillage, elementsParValeurDesNoeuds)
{
  // The value of an own node (at x, held or not by other processes) and of a
  // ghost copy (at x), on every process.
  struct Cas
  {
    const char* nom;
    std::function<double(Point, bool)> propre;
    std::function<double(Point)> fantome;
    int total; // elements kept over all processes; -1: depends on the split
  };
  const auto gauche = [](Point x) { return x[0] <= 2 ? 1.0 : 0.0; };
  const Cas cas[] = {
      {"moitie gauche", [&](Point x, bool) { return gauche(x); }, gauche, 12},
      {"tout", [](Point, bool) { return 1.0; }, [](Point) { return 1.0; }, 24},
      // Ghost copies that differ from their owners' values: an element with
      // such a vertex is not kept, though its own vertices carry the value.
      {"copies fantomes differentes", [](Point, bool) { return 1.0; }, [](Point) { return 0.0; }, -1},
      // The owner does not keep the nodes other processes hold, whose ghost
      // copies still carry the value: no element may name a node not kept.
      {"proprietaire sans le noeud", [](Point, bool partage) { return partage ? 0.0 : 1.0; },
       [](Point) { return 1.0; }, -1},
  };
  for (const Cas& c : cas) {
    Decoupe d(false);
    const MaillageT& m = *d.m;
    const int N = m.donneNbNoeuds();
    const std::vector<double> V = d.valeurs([&](int i, Point x) {
      return i <= N ? c.propre(x, m.donneProcsNoeuds()[i] != nullptr) : c.fantome(x);
    });
    // Kept: every vertex carries the value here, and at its owner (a ghost is
    // a shared node there).
    const auto garde = [&](int e) {
      for (int j = 0; j < 3; ++j) {
        const Paire s = m.connectivite()[3 * e + j];
        if (V[numeroLocal(m, s)] != 1.0) return false;
        if (s.proc != rangLocal() && c.propre(position(m, s), true) != 1.0) return false;
      }
      return true;
    };
    std::vector<int> O(d.nbLocaux(), 99);
    std::unique_ptr<MaillageT> s(d.p->extraitSousMaillage(1.0, V.data(), nullptr, O.data()));
    const int kept = verifie(m, *s, 0, m.nbElementsLocaux(), 3, garde, c.nom);
    // Own nodes kept in order, the others -1; entry 0 is -1.
    EXPECT_EQ(O[0], -1) << c.nom;
    int suivant = 0;
    for (int i = 1; i <= N; ++i) EXPECT_EQ(O[i], V[i] == 1.0 ? ++suivant : -1) << c.nom << " " << i;
    EXPECT_EQ(s->donneNbNoeuds(), suivant) << c.nom;
    const int total = somme(kept);
    if (c.total >= 0) {
      EXPECT_EQ(total, c.total) << c.nom;
    }
    if (nbProcessus() == 1) {
      EXPECT_EQ(total, std::string(c.nom) == "moitie gauche" ? 12 : 24) << c.nom;
    }
  }
}

TEST(SousMaillage, valeurQueNulNoeudNePorte)
{
  Decoupe d(false);
  const std::vector<double> V = d.valeurs([](int, Point) { return 1.0; });
  std::unique_ptr<MaillageT> s(d.p->extraitSousMaillage(2.0, V.data(), nullptr, nullptr));
  EXPECT_EQ(s->donneNbNoeuds(), 0);
  EXPECT_EQ(s->donneNbEntites(KvPartitionnement::ELEMENTS), 0);
  EXPECT_EQ(s->nbNoeudsRecouvrement(), 0);
}

// Faces: the appended boundary faces whose value is x, as segments.
TEST(SousMaillage, facesFrontiere)
{
  Decoupe d(true);
  const MaillageT& m = *d.m;
  // Nodes of the two lower rows carry 1; faces of the lower edge are chosen.
  const std::vector<double> V = d.valeurs([](int, Point x) { return x[1] <= 1 ? 1.0 : 0.0; });
  const int premiere = m.nbElementsLocaux(), fin = m.donneNbEntites(KvPartitionnement::ELEMENTS);
  std::vector<double> W;
  for (int e = premiere; e < fin; ++e) {
    const std::vector<Point> x = sommets(m, e, 2);
    W.push_back(x[0][1] == 0 && x[1][1] == 0 ? 3.0 : 0.0);
  }
  std::vector<int> O(d.nbLocaux(), 99);
  std::unique_ptr<MaillageT> s(d.p->extraitSousMaillage(3.0, V.data(), W.data(), O.data()));
  // No node carries 3: nothing is kept, whatever the faces say.
  EXPECT_EQ(s->donneNbEntites(KvPartitionnement::ELEMENTS), 0);
  EXPECT_EQ(O[0], -1);

  for (double& w : W) w = w == 3.0 ? 1.0 : 0.0;
  std::unique_ptr<MaillageT> u(d.p->extraitSousMaillage(1.0, V.data(), W.data(), O.data()));
  const int kept =
      verifie(m, *u, premiere, fin, 2, [&](int e) { return W[e - premiere] == 1.0; }, "faces du bas");
  EXPECT_EQ(somme(kept), 4);
  EXPECT_EQ(O[0], -1);
  // Own nodes of the lower rows numbered in order.
  int suivant = 0;
  for (int i = 1; i <= m.donneNbNoeuds(); ++i) EXPECT_EQ(O[i], V[i] == 1.0 ? ++suivant : -1) << i;
}

} // namespace
