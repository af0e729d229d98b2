#include "geometrie/ver/OutilsTessellation.h"

#include "geometrie/ver/DeterminantPivot.h"

#include "utilitaires/Messages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace {

// Orientation of the d+1 points v (sign of the simplex's volume).
double orientationSimplexe(int d, const double* const* v)
{
  if (d == 2)
    return (v[1][0] - v[0][0]) * (v[2][1] - v[0][1]) - (v[1][1] - v[0][1]) * (v[2][0] - v[0][0]);
  const double a[3] = {v[1][0] - v[0][0], v[1][1] - v[0][1], v[1][2] - v[0][2]};
  const double b[3] = {v[2][0] - v[0][0], v[2][1] - v[0][1], v[2][2] - v[0][2]};
  const double c[3] = {v[3][0] - v[0][0], v[3][1] - v[0][1], v[3][2] - v[0][2]};
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// The same orientation, set to 0 unless its sign is certain: beyond the
// static bound of the rounding errors of the floating-point evaluation (the
// differences included), a few units of roundoff times the determinant's
// permanent.
double orientationSure(int d, const double* const* v)
{
  constexpr double erreurRelative = 1e-15;
  if (d == 2) {
    const double gauche = (v[1][0] - v[0][0]) * (v[2][1] - v[0][1]);
    const double droite = (v[1][1] - v[0][1]) * (v[2][0] - v[0][0]);
    const double o = gauche - droite;
    return std::fabs(o) > erreurRelative * (std::fabs(gauche) + std::fabs(droite)) ? o : 0.0;
  }
  const double a[3] = {v[1][0] - v[0][0], v[1][1] - v[0][1], v[1][2] - v[0][2]};
  const double b[3] = {v[2][0] - v[0][0], v[2][1] - v[0][1], v[2][2] - v[0][2]};
  const double c[3] = {v[3][0] - v[0][0], v[3][1] - v[0][1], v[3][2] - v[0][2]};
  const double o =
      a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
  const double permanent = std::fabs(a[0]) * (std::fabs(b[1] * c[2]) + std::fabs(b[2] * c[1])) +
                           std::fabs(a[1]) * (std::fabs(b[0] * c[2]) + std::fabs(b[2] * c[0])) +
                           std::fabs(a[2]) * (std::fabs(b[0] * c[1]) + std::fabs(b[1] * c[0]));
  return std::fabs(o) > erreurRelative * permanent ? o : 0.0;
}

// One face of the cavity: its d vertices in the order the simplex gave them,
// the simplex beyond it (-1 for none), the cavity simplex it came from and,
// for a boundary face, the sign of the volume of the new simplex it gives.
struct FaceCavite
{
  std::array<int, 3> sommets;
  int dehors;
  int retire;
  double orientation;
  bool interieure;
};

// What the conflict test of one simplex needs of its vertices alone, kept
// while the simplex lives. The in-sphere matrix has the simplex's vertices
// in its first d+1 columns and the point in its last: every pivot of the
// elimination comes from the vertices' columns, so the row exchanges, the
// multipliers and the pivots' product are the simplex's own; a test then
// carries the point's column through those same operations, in their order,
// and gives the bits the whole elimination would.
struct FacteursSimplexe
{
  double a;              // determinant of the vertices with a row of ones
  double produitPivots;  // the pivots' product, signed by the row exchanges
  double facteurs[10];   // the multipliers, step after step, row after row
  unsigned char lignes[4];
  bool nul;  // a pivot at or below the flatness bound: the determinant is 0
};

// The incremental insertion (Bowyer-Watson). The simplex list keeps the order
// of the plain algorithm, which scans the whole list for each site and
// replaces each conflicting simplex by the list's last one; here the
// conflicting simplices are found by a walk and a search through the
// neighbours, and that scan is replayed on their positions only.
//
// The cavity of a site is made star-shaped from it before it is filled: a
// boundary face that the site does not see strictly (the site on its plane
// or beyond it) has its cavity simplex taken out again. Sites on a common
// sphere (lattices, equal spheres) conflict with the simplices of that
// sphere by a tie, and those ties would otherwise leave flat or overlapping
// simplices; the cavity still holds every simplex the site is strictly
// inside the sphere of, so the triangulation stays a Delaunay (regular) one,
// and on sites in general position nothing changes. The boundary of a
// star-shaped cavity closes, so the neighbour links always hold.
class Triangulateur
{
public:
  Triangulateur(int d, int n, const double* L, const double* coordonnees, const double* poids)
      : d(d), n(n), D1(d + 1)
  {
    points.assign(static_cast<std::size_t>(n + D1) * D1, 0.0);
    double c[3] = {0.0, 0.0, 0.0};
    double A = 0.0;
    for (int k = 0; k < d; ++k) {
      c[k] = L[k] / 2.0;
      A = std::max(A, L[k]);
    }
    std::vector<double> tous(coordonnees, coordonnees + static_cast<std::size_t>(n) * d);
    if (d == 2) {
      tous.insert(tous.end(), {c[0] - 20 * A, c[1] - A, c[0] + 20 * A, c[1] - A, c[0], c[1] + 20 * A});
    } else {
      tous.insert(tous.end(), {c[0], c[1] + 4 * A, c[2] - A, c[0] - 4 * A, c[1] - 4 * A, c[2] - A, c[0] + 4 * A,
                               c[1] - 4 * A, c[2] - A, c[0], c[1], c[2] + 4 * A});
    }
    for (int i = 0; i < n + D1; ++i) {
      double* q = points.data() + static_cast<std::size_t>(i) * D1;
      double carre = 0.0;
      for (int r = 0; r < d; ++r) {
        q[r] = tous[static_cast<std::size_t>(i) * d + r];
        carre += q[r] * q[r];
      }
      const double w = i < n && poids ? poids[i] : 0.0;
      q[d] = carre - w * w;
    }
    // About one grid cell per site over the box.
    const double parAxe = std::max(1.0, std::floor(std::pow(static_cast<double>(n), 1.0 / d)));
    for (int k = 0; k < d; ++k) {
      cellulesAxe[k] = static_cast<int>(parAxe);
      pasGrille[k] = L[k] > 0.0 ? parAxe / L[k] : 0.0;
    }
    grille.assign(static_cast<std::size_t>(std::pow(parAxe, d)) + 1, -1);
    simplexeDuSite.assign(n + D1, -1);
    // About 2n triangles or 6.7n tetrahedra live at the end.
    S.reserve(static_cast<std::size_t>(n) * (d == 2 ? 2 : 7) + 64);
    G.reserve(S.capacity());
    const int premier = nouveauSimplexe();
    for (int k = 0; k < D1; ++k) G[premier].sommets[k] = n + k;
    factorise(premier);
    {
      const double* v[4];
      for (int k = 0; k < D1; ++k) v[k] = point(n + k);
      const double o = orientationSimplexe(d, v);
      G[premier].orientation = static_cast<signed char>(o > 0.0 ? 1 : o < 0.0 ? -1 : 0);
    }
    liste.push_back(premier);
    G[premier].position = 0;
  }

  int* resultat()
  {
    for (int i = 0; i < n; ++i) insere(i);
    // Simplices that keep a vertex of the super-simplex go, by the same
    // replacement with the last one.
    // The list is in no spatial order: the vertices a few places on are
    // asked for ahead.
    constexpr std::size_t avance = 16;
    for (std::size_t p = 0; p < liste.size();) {
      if (p + avance < liste.size()) __builtin_prefetch(&G[liste[p + avance]]);
      const int id = liste[p];
      bool super = false;
      for (int k = 0; k < D1; ++k) super = super || G[id].sommets[k] >= n;
      if (super) {
        liste[p] = liste.back();
        liste.pop_back();
      } else {
        ++p;
      }
    }
    int* r = new int[1 + liste.size() * D1];
    r[0] = static_cast<int>(liste.size());
    for (std::size_t p = 0; p < liste.size(); ++p) {
      if (p + avance < liste.size()) __builtin_prefetch(&G[liste[p + avance]]);
      for (int k = 0; k < D1; ++k) r[1 + p * D1 + k] = G[liste[p]].sommets[k];
    }
    return r;
  }

private:
  const int d, n, D1;
  // The n sites, then the super-simplex (radius 0): each one's coordinates
  // and its height on the lifting paraboloid, its squared norm less its
  // squared radius, as the in-sphere matrix has it.
  std::vector<double> points;
  // One simplex, by id, in two tables. The sites come in no spatial order,
  // so nearly every simplex a search meets is far from the last one in
  // memory: what the conflict search reads of a simplex fills two cache
  // lines of S exactly, and the rest lies in G.
  struct alignas(64) Simplexe
  {
    int marque;        // the last search that met it
    int adjacents[4];  // across the face opposite vertex k, -1 none
    FacteursSimplexe facteurs;
  };
  static_assert(sizeof(Simplexe) == 128, "a simplex's search record is two cache lines");
  struct SommetsSimplexe
  {
    int sommets[4];
    int position;             // in `liste`, -1 once removed
    signed char orientation;  // the sign of the volume, certain (never 0)
    // The sign of what voitFace answered for the face opposite vertex k
    // when it lay on the boundary of the last cavity the simplex was in.
    signed char vues[4];
  };
  std::vector<Simplexe> S;
  std::vector<SommetsSimplexe> G;
  std::vector<int> liste;            // the simplex list, in the plain algorithm's order
  std::vector<int> libres;           // ids of removed simplices, for reuse
  int dernier = 0;                   // start of the next walk
  // A regular grid over the box: for each cell, the last site inserted in
  // it; a later site of the cell (or of a cell around) starts its walk from
  // a simplex of that site. Every new simplex becomes the simplex of each of
  // its vertices, so a site's simplex is alive as long as the site is.
  std::vector<int> grille;
  std::vector<int> simplexeDuSite;
  int cellulesAxe[3] = {1, 1, 1};
  double pasGrille[3] = {0.0, 0.0, 0.0};
  // Marks of the current search: -recherche in the cavity, recherche met
  // and outside it.
  int recherche = 0;
  unsigned tour = 0;
  int tourModulo = 0;  // tour % D1, kept without dividing

  std::vector<int> conflits;
  std::vector<int> pile;
  std::vector<FaceCavite> faces;
  // The cavity simplices by position in the list: (position, id).
  std::vector<std::pair<int, int>> positionsConflits;
  // A face of a new simplex through the site, keyed by its other vertices.
  struct Arete
  {
    std::uint64_t cle;  // the other vertices, the smaller in the high half
    int id, k;
  };
  std::vector<Arete> aretes;
  // Those faces by key, to pair them: open addressing over a power of two
  // of slots, the slots of earlier sites told apart by their stamp.
  struct CaseArete
  {
    std::uint64_t cle;
    int q;  // in `aretes`, -1 once paired
    unsigned tampon;
  };
  std::vector<CaseArete> tableAretes;
  int bitsTable = 0;
  unsigned tamponAretes = 0;

  const double* point(int i) const { return points.data() + static_cast<std::size_t>(i) * D1; }

  void indicesGrille(int i, int* j) const
  {
    for (int k = 0; k < d; ++k) {
      const double t = point(i)[k] * pasGrille[k];
      j[k] = t > 0.0 ? std::min(static_cast<int>(std::min(t, 1e9)), cellulesAxe[k] - 1) : 0;
    }
  }
  std::size_t caseGrille(const int* j) const
  {
    std::size_t c = 0;
    for (int k = d - 1; k >= 0; --k) c = c * cellulesAxe[k] + j[k];
    return c;
  }
  std::size_t caseGrille(int i) const
  {
    int j[3];
    indicesGrille(i, j);
    return caseGrille(j);
  }
  // A live simplex of a site inserted in the cell of i or around it; -1 if none.
  int simplexeProche(int i) const
  {
    int j[3];
    indicesGrille(i, j);
    int p = grille[caseGrille(j)];
    if (p >= 0 && G[simplexeDuSite[p]].position >= 0) return simplexeDuSite[p];
    const int decalages = d == 2 ? 9 : 27;
    for (int o = 0; o < decalages; ++o) {
      int v[3];
      bool dedans = true;
      for (int k = 0, q = o; k < d; ++k, q /= 3) {
        v[k] = j[k] + q % 3 - 1;
        dedans = dedans && v[k] >= 0 && v[k] < cellulesAxe[k];
      }
      if (!dedans) continue;
      p = grille[caseGrille(v)];
      if (p >= 0 && G[simplexeDuSite[p]].position >= 0) return simplexeDuSite[p];
    }
    return -1;
  }

  int nouveauSimplexe()
  {
    int id;
    if (!libres.empty()) {
      id = libres.back();
      libres.pop_back();
    } else {
      id = static_cast<int>(S.size());
      S.emplace_back();
      G.emplace_back();
      G[id].position = -1;
      S[id].marque = 0;
    }
    std::fill(S[id].adjacents, S[id].adjacents + 4, -1);
    return id;
  }

  // The vertices' part of estDansSpherePonderee's two eliminations, done
  // once per simplex, in the same operations and order.
  void factorise(int id) { d == 2 ? factorise<2>(id) : factorise<3>(id); }
  template <int dim>
  void factorise(int id)
  {
    constexpr int D1 = dim + 1, D2 = dim + 2;
    FacteursSimplexe& F = S[id].facteurs;
    double m1[16], m2[25];
    for (int k = 0; k < D1; ++k) {
      const int s = G[id].sommets[k];
      const double* q = point(s);
      for (int r = 0; r < dim; ++r) {
        m1[r * D1 + k] = q[r];
        m2[r * D2 + k] = q[r];
      }
      m1[dim * D1 + k] = 1.0;
      m2[dim * D2 + k] = q[dim];
      m2[D1 * D2 + k] = 1.0;
    }
    // The two eliminations step by step side by side: they are independent,
    // and each step waits on its divisions.
    using Taille1 = std::integral_constant<int, D1>;
    using Taille2 = std::integral_constant<int, D2>;
    double det1 = 1.0, det2 = 1.0;
    bool plat = false;
    F.nul = false;
    int f = 0;
    for (int k = 0; k < D1; ++k) {
      if (!F.nul) {
        const int p = etapePivot(m2, Taille2(), Taille1(), Taille2(), k, det2, F.facteurs + f);
        if (p < 0) {
          F.nul = true;
        } else {
          F.lignes[k] = static_cast<unsigned char>(p);
          f += D2 - 1 - k;
        }
      }
      if (k < D1 - 1 && !plat) plat = etapePivot(m1, Taille1(), Taille1(), Taille1(), k, det1, nullptr) < 0;
    }
    // determinantPivotSeuil<D1>(m1), and the product of the pivots of the
    // second elimination as far as it went.
    F.a = plat ? 0.0 : det1 * m1[D1 * D1 - 1];
    F.produitPivots = det2;
  }

  // estDansSpherePonderee(site i, simplex id), bit for bit, from the
  // simplex's factors.
  bool conflit(int id, int i) const { return d == 2 ? conflit<2>(id, i) : conflit<3>(id, i); }
  template <int dim>
  bool conflit(int id, int i) const
  {
    constexpr int D1 = dim + 1, D2 = dim + 2;
    const FacteursSimplexe& F = S[id].facteurs;
    if (F.a == 0.0) return false;
    double b = 0.0;
    if (!F.nul) {
      const double* q = point(i);
      double c[5];
      for (int r = 0; r <= dim; ++r) c[r] = q[r];
      c[D1] = 1.0;
      int f = 0;
      for (int k = 0; k < D1; ++k) {
        // Swapped without a branch (a row swapped with itself stays).
        const int p = F.lignes[k];
        const double t = c[p];
        c[p] = c[k];
        c[k] = t;
        for (int r = k + 1; r < D2; ++r) {
          const double facteur = F.facteurs[f++];
          if (facteur != 0.0) c[r] -= facteur * c[k];
        }
      }
      b = F.produitPivots * c[D1];
    }
    return F.a * b >= 0.0;
  }

  // The signed volume of simplex id with vertex k replaced by site i when the
  // site sees the face opposite k strictly from the simplex's side, else 0.
  double voitFace(int id, int k, int i) const
  {
    const double* v[4];
    for (int j = 0; j < D1; ++j) v[j] = point(G[id].sommets[j]);
    v[k] = point(i);
    const double o = orientationSure(d, v);
    const int propre = G[id].orientation;
    return (o > 0.0 && propre > 0) || (o < 0.0 && propre < 0) ? o : 0.0;
  }

  // The simplex holding site i, by a walk across the faces that separate it
  // from i: -1 when the walk leaves the triangulation (the site lies outside
  // the super-simplex), -2 when it gives up.
  int localise(int i)
  {
    int courant = G[dernier].position >= 0 ? dernier : liste[0];
    const int proche = simplexeProche(i);
    if (proche >= 0) courant = proche;
    const double* p = point(i);
    for (std::size_t pas = 0; pas < 4 * liste.size() + 16; ++pas) {
      const double* v[4];
      // The walk goes on to one of the neighbours: their vertices and links
      // are on their way while this step's orientations are computed.
      for (int k = 0; k < D1; ++k) {
        const int a = S[courant].adjacents[k];
        if (a >= 0) {
          __builtin_prefetch(&S[a]);
          __builtin_prefetch(&G[a]);
        }
      }
      for (int k = 0; k < D1; ++k) v[k] = point(G[courant].sommets[k]);
      const int o = G[courant].orientation;
      bool avance = false;
      // The first face tried turns, so that the walk cannot cycle for ever.
      const int debut = tourModulo;
      ++tour;
      tourModulo = tour == 0 || tourModulo + 1 == D1 ? 0 : tourModulo + 1;
      for (int e = 0; e < D1 && !avance; ++e) {
        const int k = debut + e < D1 ? debut + e : debut + e - D1;
        const double* garde = v[k];
        v[k] = p;
        const double ok = orientationSimplexe(d, v);
        v[k] = garde;
        if ((ok < 0.0 && o > 0) || (ok > 0.0 && o < 0)) {
          courant = S[courant].adjacents[k];
          if (courant < 0) return -1;
          avance = true;
        }
      }
      if (!avance) return courant;
    }
    return -2;
  }

  // Both lines of every neighbour of simplex id at once: their tests then
  // wait for memory once, not once per neighbour.
  void prechargeVoisins(int id) const
  {
    for (int k = 0; k < D1; ++k)
      if (S[id].adjacents[k] >= 0) {
        const char* octets = reinterpret_cast<const char*>(&S[S[id].adjacents[k]]);
        __builtin_prefetch(octets);
        __builtin_prefetch(octets + 64);
      }
  }

  // The cavity of site i, marked -recherche: the simplices in conflict with
  // it connected to the one holding it, then made star-shaped. Empty when
  // the site is in conflict with none (dominated by its neighbours, or
  // outside the super-simplex).
  void trouveConflits(int i)
  {
    conflits.clear();
    ++recherche;
    const int depart = localise(i);
    if (depart == -1) return;
    if (depart >= 0) {
      if (!conflit(depart, i)) return;
      pile.assign(1, depart);
      S[depart].marque = -recherche;
      prechargeVoisins(depart);
      while (!pile.empty()) {
        const int id = pile.back();
        pile.pop_back();
        conflits.push_back(id);
        for (int k = 0; k < D1; ++k) {
          const int a = S[id].adjacents[k];
          if (a < 0 || S[a].marque == recherche || S[a].marque == -recherche) continue;
          S[a].marque = recherche;
          if (conflit(a, i)) {
            S[a].marque = -recherche;
            pile.push_back(a);
            // Its vertices are read next when the cavity is made star-shaped.
            __builtin_prefetch(&G[a]);
            prechargeVoisins(a);
          }
        }
      }
    } else {
      // The walk gave up: the whole list.
      for (int id : liste)
        if (conflit(id, i)) {
          S[id].marque = -recherche;
          conflits.push_back(id);
        }
    }
    rendEtoile(i);
  }

  // Takes out of the cavity every simplex with a boundary face the site does
  // not see strictly, until none is left.
  void rendEtoile(int i)
  {
    pile = conflits;
    bool retire = false;
    while (!pile.empty()) {
      const int id = pile.back();
      pile.pop_back();
      if (S[id].marque != -recherche) continue;
      for (int k = 0; k < D1; ++k) {
        const int a = S[id].adjacents[k];
        if (a >= 0 && S[a].marque == -recherche) continue;
        const double o = voitFace(id, k, i);
        G[id].vues[k] = static_cast<signed char>(o > 0.0 ? 1 : o < 0.0 ? -1 : 0);
        if (o != 0.0) continue;
        S[id].marque = recherche;
        retire = true;
        for (int j = 0; j < D1; ++j) {
          const int b = S[id].adjacents[j];
          if (b >= 0 && S[b].marque == -recherche) pile.push_back(b);
        }
        break;
      }
    }
    if (retire)
      conflits.erase(std::remove_if(conflits.begin(), conflits.end(),
                                    [this](int id) { return S[id].marque != -recherche; }),
                     conflits.end());
  }

  void appariePaires(int i)
  {
    while ((std::size_t{1} << bitsTable) < 2 * aretes.size() + 16) ++bitsTable;
    if (tableAretes.size() < (std::size_t{1} << bitsTable) || ++tamponAretes == 0) {
      tableAretes.assign(std::size_t{1} << bitsTable, CaseArete{0, -1, 0});
      tamponAretes = 1;
    }
    const std::size_t masque = tableAretes.size() - 1;
    int seules = 0;
    for (int q = 0; q < static_cast<int>(aretes.size()); ++q) {
      const std::uint64_t cle = aretes[q].cle;
      std::size_t c = (cle * 0x9E3779B97F4A7C15ull) >> (64 - bitsTable) & masque;
      for (;; c = (c + 1) & masque) {
        CaseArete& e = tableAretes[c];
        if (e.tampon != tamponAretes) {
          e = CaseArete{cle, q, tamponAretes};
          ++seules;
          break;
        }
        if (e.cle != cle) continue;
        if (e.q < 0) ErreurFatale("Erreur : triangulation : la cavite du site %d ne se referme pas\n", i);
        const Arete& a = aretes[e.q];
        const Arete& b = aretes[q];
        S[a.id].adjacents[a.k] = b.id;
        S[b.id].adjacents[b.k] = a.id;
        e.q = -1;
        --seules;
        break;
      }
    }
    if (seules != 0) ErreurFatale("Erreur : triangulation : la cavite du site %d ne se referme pas\n", i);
  }

  void insere(int i)
  {
    trouveConflits(i);
    if (conflits.empty()) return;

    // Replay of the scan: the first conflicting position is emptied by moving
    // the last simplex into it, which is examined again.
    // The scan meets the conflicting positions in increasing order; the
    // list's last simplex, moved into an emptied position, is met there
    // again at once.
    // The ids come with the positions: the list itself is read at its end
    // only.
    positionsConflits.clear();
    for (int id : conflits) positionsConflits.emplace_back(G[id].position, id);
    std::sort(positionsConflits.begin(), positionsConflits.end());
    faces.clear();
    std::size_t bas = 0, haut = positionsConflits.size();
    while (bas < haut) {
      const int p = positionsConflits[bas].first;
      // The last simplex moved here is the cavity's one at the greatest
      // position left.
      const int id = positionsConflits[bas].second;
      for (int k = 0; k < D1; ++k) {
        // Filled in place: a face built aside and copied in whole would be
        // read back before its separate writes have landed.
        faces.emplace_back();
        FaceCavite& f = faces.back();
        // Vertices k, k+1, .. modulo D1, and the one before k.
        for (int j = 0; j < d; ++j) f.sommets[j] = G[id].sommets[k + j < D1 ? k + j : k + j - D1];
        const int oppose = k == 0 ? d : k - 1;
        f.dehors = S[id].adjacents[oppose];
        f.retire = id;
        // A face met twice lies inside the cavity: its far side is in the
        // cavity too.
        f.interieure = f.dehors >= 0 && S[f.dehors].marque == -recherche;
        // The new simplex (the face's vertices, then the site) is the
        // removed one with the site in place of the opposite vertex, turned
        // k times: an odd permutation for odd k in 3-D, even in 2-D.
        if (!f.interieure) {
          const double o = G[id].vues[oppose];  // +1 or -1
          f.orientation = d == 3 && k % 2 == 1 ? -o : o;
        }
      }
      const int fin = static_cast<int>(liste.size()) - 1;
      const int idFin = liste[fin];
      liste[p] = idFin;
      G[idFin].position = p;
      liste.pop_back();
      G[id].position = -1;
      // The last position, when it conflicts, is the greatest one left: its
      // simplex, now at p, is met again at once.
      if (fin != p && positionsConflits[haut - 1].first == fin) {
        --haut;
        positionsConflits[bas].second = idFin;
      } else {
        ++bas;
      }
    }

    // New simplices: each boundary face, in list order, with the site. The
    // cavity is star-shaped, so none is flat.
    aretes.clear();
    int dernierNouveau = -1;
    for (const FaceCavite& f : faces) {
      if (f.interieure) continue;
      const int id = nouveauSimplexe();
      if (f.dehors >= 0)
        for (int k = 0; k < D1; ++k)
          if (S[f.dehors].adjacents[k] == f.retire) {
            S[f.dehors].adjacents[k] = id;
            break;
          }
      for (int j = 0; j < d; ++j) G[id].sommets[j] = f.sommets[j];
      G[id].sommets[d] = i;
      factorise(id);
      G[id].orientation = static_cast<signed char>(f.orientation > 0.0 ? 1 : f.orientation < 0.0 ? -1 : 0);
      for (int k = 0; k <= d; ++k) simplexeDuSite[G[id].sommets[k]] = id;
      S[id].adjacents[d] = f.dehors;
      G[id].position = static_cast<int>(liste.size());
      liste.push_back(id);
      dernierNouveau = id;
      // Face opposite vertex k (< d): the site and the face's other vertices.
      for (int k = 0; k < d; ++k) {
        int autres[2] = {-1, -1};
        int m = 0;
        for (int j = 0; j < d; ++j)
          if (j != k) autres[m++] = f.sommets[j];
        if (m == 2 && autres[0] > autres[1]) std::swap(autres[0], autres[1]);
        Arete e{static_cast<std::uint64_t>(static_cast<std::uint32_t>(autres[0])) << 32 |
                    static_cast<std::uint32_t>(autres[1]),
                id, k};
        aretes.push_back(e);
      }
    }
    // Only the pairs matter, not their order. The boundary of a star-shaped
    // cavity is a closed surface: each such face is shared by exactly two
    // new simplices.
    appariePaires(i);
    for (int id : conflits) libres.push_back(id);
    dernier = dernierNouveau;
    grille[caseGrille(i)] = i;
  }
};

} // namespace

std::vector<int> TableVoisins::nombres() const
{
  std::vector<int> r(listes.size());
  for (std::size_t i = 0; i < listes.size(); ++i) r[i] = static_cast<int>(listes[i].size());
  return r;
}

bool OutilsTessellation::estDansSpherePonderee(int d, const double* const* points, const double* poids)
{
  const int D1 = d + 1, D2 = d + 2;
  double m1[16];
  for (int k = 0; k < D1; ++k) {
    for (int r = 0; r < d; ++r) m1[r * D1 + k] = points[1 + k][r];
    m1[d * D1 + k] = 1.0;
  }
  const double a = determinantPivotSeuil(m1, D1);
  if (a == 0.0) return false;
  double m2[25];
  for (int k = 0; k < D2; ++k) {
    const double* q = points[k == D1 ? 0 : 1 + k];
    const double w = poids[k == D1 ? 0 : 1 + k];
    double carre = 0.0;
    for (int r = 0; r < d; ++r) {
      m2[r * D2 + k] = q[r];
      carre += q[r] * q[r];
    }
    m2[d * D2 + k] = carre - w * w;
    m2[D1 * D2 + k] = 1.0;
  }
  const double b = determinantPivotSeuil(m2, D2);
  return a * b >= 0.0;
}

int* OutilsTessellation::triangulationPonderee(int d, int n, const double* L, const double* coordonnees,
                                               const double* poids)
{
  return Triangulateur(d, n, L, coordonnees, poids).resultat();
}
