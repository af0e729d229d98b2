#include "geometrie/ver/OutilsTessellation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace {

// Determinant of the n x n matrix `a` (row after row, overwritten) by
// elimination with partial pivoting. Exactly 0 when, at one of the first n-1
// steps, the largest pivot available is 1e-15 or less in absolute value: a
// nearly flat simplex then counts as flat.
//
// The elimination itself, for a size given at run time (an int) or when
// compiling (std::integral_constant, so that the loops unroll): the same
// operations in the same order either way.
template <class Taille>
double elimineAvecPivot(double* a, Taille taille)
{
  const int n = static_cast<int>(taille);
  double det = 1.0;
  for (int k = 0; k < n - 1; ++k) {
    int p = k;
    double plusGrand = std::fabs(a[k * n + k]);
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(a[i * n + k]) > plusGrand) {
        plusGrand = std::fabs(a[i * n + k]);
        p = i;
      }
    if (plusGrand <= 1e-15) return 0.0;
    if (p != k) {
      for (int j = 0; j < n; ++j) std::swap(a[k * n + j], a[p * n + j]);
      det = -det;
    }
    const double pivot = a[k * n + k];
    det *= pivot;
    for (int i = k + 1; i < n; ++i) {
      const double f = a[i * n + k] / pivot;
      if (f == 0.0) continue;
      for (int j = k; j < n; ++j) a[i * n + j] -= f * a[k * n + j];
    }
  }
  return det * a[n * n - 1];
}

double determinantPivotSeuil(double* a, int n)
{
  if (n == 1) return a[0];
  return elimineAvecPivot(a, n);
}

// The same, for a size known when compiling.
template <int n>
double determinantPivotSeuil(double* a)
{
  return elimineAvecPivot(a, std::integral_constant<int, n>());
}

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

// One face of the cavity: its d vertices in the order the simplex gave them,
// the simplex beyond it (-1 for none) and the cavity simplex it came from.
struct FaceCavite
{
  std::array<int, 3> sommets;
  std::array<int, 3> cle;  // the vertices sorted
  int dehors;
  int retire;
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
  double orientation;    // signed volume, for the walk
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
class Triangulateur
{
public:
  Triangulateur(int d, int n, const double* L, const double* coordonnees, const double* poids)
      : d(d), n(n), D1(d + 1)
  {
    points.assign(static_cast<std::size_t>(n + D1) * d, 0.0);
    ponderations.assign(n + D1, 0.0);
    std::copy(coordonnees, coordonnees + static_cast<std::size_t>(n) * d, points.begin());
    if (poids) std::copy(poids, poids + n, ponderations.begin());
    double c[3] = {0.0, 0.0, 0.0};
    double A = 0.0;
    for (int k = 0; k < d; ++k) {
      c[k] = L[k] / 2.0;
      A = std::max(A, L[k]);
    }
    double* s = points.data() + static_cast<std::size_t>(n) * d;
    if (d == 2) {
      const double super[6] = {c[0] - 20 * A, c[1] - A, c[0] + 20 * A, c[1] - A, c[0], c[1] + 20 * A};
      std::copy(super, super + 6, s);
    } else {
      const double super[12] = {c[0],         c[1] + 4 * A, c[2] - A, c[0] - 4 * A, c[1] - 4 * A, c[2] - A,
                                c[0] + 4 * A, c[1] - 4 * A, c[2] - A, c[0],         c[1],         c[2] + 4 * A};
      std::copy(super, super + 12, s);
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
    const int premier = nouveauSimplexe();
    for (int k = 0; k < D1; ++k) S[premier].sommets[k] = n + k;
    factorise(premier);
    liste.push_back(premier);
    S[premier].position = 0;
  }

  int* resultat()
  {
    for (int i = 0; i < n; ++i) insere(i);
    // Simplices that keep a vertex of the super-simplex go, by the same
    // replacement with the last one.
    for (std::size_t p = 0; p < liste.size();) {
      const int id = liste[p];
      bool super = false;
      for (int k = 0; k < D1; ++k) super = super || S[id].sommets[k] >= n;
      if (super) {
        liste[p] = liste.back();
        liste.pop_back();
      } else {
        ++p;
      }
    }
    int* r = new int[1 + liste.size() * D1];
    r[0] = static_cast<int>(liste.size());
    for (std::size_t p = 0; p < liste.size(); ++p)
      for (int k = 0; k < D1; ++k) r[1 + p * D1 + k] = S[liste[p]].sommets[k];
    return r;
  }

private:
  const int d, n, D1;
  std::vector<double> points;        // the n sites, then the super-simplex
  std::vector<double> ponderations;  // their radii (0 for the super-simplex)
  // One simplex, by id: what a search reads of it lies together.
  struct Simplexe
  {
    int adjacents[4];  // across the face opposite vertex k, -1 none
    int position;      // in `liste`, -1 once removed
    int marque;        // the last search that met it
    int sommets[4];
    FacteursSimplexe facteurs;
  };
  std::vector<Simplexe> S;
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
  int recherche = 0;
  bool parRecherche = false;  // the conflicts come from the search, not a scan
  unsigned tour = 0;
  // Set once a flat tetrahedron was left out (cospherical or coplanar
  // sites), a simplex that can never conflict was made (the search cannot
  // cross it) or a cavity's boundary did not close: the neighbour links can
  // then miss part of a conflict region, and every later site scans the
  // whole list.
  bool troue = false;


  std::vector<int> conflits;
  std::vector<int> pile;
  std::vector<FaceCavite> faces;
  std::vector<int> ordre;
  std::vector<int> positionsConflits;
  // A face of a new simplex through the site, keyed by its other vertices.
  struct Arete
  {
    std::uint64_t cle;  // the other vertices, the smaller in the high half
    int id, k;
  };
  std::vector<Arete> aretes;

  const double* point(int i) const { return points.data() + static_cast<std::size_t>(i) * d; }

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
    if (p >= 0 && S[simplexeDuSite[p]].position >= 0) return simplexeDuSite[p];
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
      if (p >= 0 && S[simplexeDuSite[p]].position >= 0) return simplexeDuSite[p];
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
      S[id].position = -1;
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
    const double* v[4];
    for (int k = 0; k < D1; ++k) {
      const int s = S[id].sommets[k];
      const double* q = point(s);
      v[k] = q;
      double carre = 0.0;
      for (int r = 0; r < dim; ++r) {
        m1[r * D1 + k] = q[r];
        m2[r * D2 + k] = q[r];
        carre += q[r] * q[r];
      }
      m1[dim * D1 + k] = 1.0;
      m2[dim * D2 + k] = carre - ponderations[s] * ponderations[s];
      m2[D1 * D2 + k] = 1.0;
    }
    F.a = determinantPivotSeuil<D1>(m1);
    F.orientation = orientationSimplexe(dim, v);
    F.nul = false;
    double det = 1.0;
    int f = 0;
    for (int k = 0; k < D1; ++k) {
      int p = k;
      double plusGrand = std::fabs(m2[k * D2 + k]);
      for (int i = k + 1; i < D2; ++i)
        if (std::fabs(m2[i * D2 + k]) > plusGrand) {
          plusGrand = std::fabs(m2[i * D2 + k]);
          p = i;
        }
      if (plusGrand <= 1e-15) {
        F.nul = true;
        break;
      }
      F.lignes[k] = static_cast<unsigned char>(p);
      if (p != k) {
        for (int j = 0; j < D1; ++j) std::swap(m2[k * D2 + j], m2[p * D2 + j]);
        det = -det;
      }
      const double pivot = m2[k * D2 + k];
      det *= pivot;
      for (int i = k + 1; i < D2; ++i) {
        const double facteur = m2[i * D2 + k] / pivot;
        F.facteurs[f++] = facteur;
        if (facteur == 0.0) continue;
        for (int j = k; j < D1; ++j) m2[i * D2 + j] -= facteur * m2[k * D2 + j];
      }
    }
    F.produitPivots = det;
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
      double carre = 0.0;
      for (int r = 0; r < dim; ++r) {
        c[r] = q[r];
        carre += q[r] * q[r];
      }
      c[dim] = carre - ponderations[i] * ponderations[i];
      c[D1] = 1.0;
      int f = 0;
      for (int k = 0; k < D1; ++k) {
        const int p = F.lignes[k];
        if (p != k) std::swap(c[k], c[p]);
        for (int r = k + 1; r < D2; ++r) {
          const double facteur = F.facteurs[f++];
          if (facteur != 0.0) c[r] -= facteur * c[k];
        }
      }
      b = F.produitPivots * c[D1];
    }
    return F.a * b >= 0.0;
  }

  // The simplex holding site i, by a walk across the faces that separate it
  // from i; -1 when the walk leaves the triangulation or meets a flat simplex.
  int localise(int i)
  {
    if (liste.empty()) return -1;
    int courant = S[dernier].position >= 0 ? dernier : liste[0];
    const int proche = simplexeProche(i);
    if (proche >= 0) courant = proche;
    const double* p = point(i);
    for (std::size_t pas = 0; pas < 4 * liste.size() + 16; ++pas) {
      const double* v[4];
      for (int k = 0; k < D1; ++k) v[k] = point(S[courant].sommets[k]);
      const double o = S[courant].facteurs.orientation;
      if (o == 0.0) return -1;
      bool avance = false;
      const int debut = static_cast<int>(tour++ % D1);
      for (int e = 0; e < D1 && !avance; ++e) {
        const int k = (debut + e) % D1;
        const double* garde = v[k];
        v[k] = p;
        const double ok = orientationSimplexe(d, v);
        v[k] = garde;
        if ((ok < 0.0 && o > 0.0) || (ok > 0.0 && o < 0.0)) {
          courant = S[courant].adjacents[k];
          if (courant < 0) return -1;
          avance = true;
        }
      }
      if (!avance) return courant;
    }
    return -1;
  }

  void trouveConflits(int i)
  {
    conflits.clear();
    parRecherche = false;
    const int depart = troue ? -1 : localise(i);
    if (depart >= 0 && conflit(depart, i)) {
      // Marks: -recherche in conflict, recherche tested and not.
      ++recherche;
      pile.assign(1, depart);
      S[depart].marque = -recherche;
      while (!pile.empty() && !troue) {
        const int id = pile.back();
        pile.pop_back();
        conflits.push_back(id);
        for (int k = 0; k < D1; ++k)
          if (S[id].adjacents[k] >= 0) __builtin_prefetch(&S[S[id].adjacents[k]]);
        for (int k = 0; k < D1; ++k) {
          const int a = S[id].adjacents[k];
          if (a < 0 || S[a].marque == recherche || S[a].marque == -recherche) continue;
          S[a].marque = recherche;
          if (S[a].position < 0) {
            // A link to a removed simplex: the links are no longer to be
            // trusted.
            troue = true;
            break;
          }
          if (conflit(a, i)) {
            S[a].marque = -recherche;
            pile.push_back(a);
          }
        }
      }
      parRecherche = !troue;
      if (parRecherche) return;
      conflits.clear();
    }
    // No simplex found to start from (a site outside the triangulation, a
    // degenerate walk, or a site its neighbours dominate): the whole list.
    for (int id : liste)
      if (conflit(id, i)) conflits.push_back(id);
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
    positionsConflits.clear();
    for (int id : conflits) positionsConflits.push_back(S[id].position);
    std::sort(positionsConflits.begin(), positionsConflits.end());
    faces.clear();
    std::size_t bas = 0, haut = positionsConflits.size();
    while (bas < haut) {
      const int p = positionsConflits[bas];
      const int id = liste[p];
      for (int k = 0; k < D1; ++k) {
        FaceCavite f{};
        for (int j = 0; j < d; ++j) f.sommets[j] = S[id].sommets[(k + j) % D1];
        if (!parRecherche) {
          f.cle = f.sommets;
          std::sort(f.cle.begin(), f.cle.begin() + d);
        }
        f.dehors = S[id].adjacents[(k + d) % D1];
        f.retire = id;
        f.interieure = false;
        faces.push_back(f);
      }
      const int fin = static_cast<int>(liste.size()) - 1;
      const int idFin = liste[fin];
      liste[p] = idFin;
      S[idFin].position = p;
      liste.pop_back();
      S[id].position = -1;
      // The last position, when it conflicts, is the greatest one left.
      if (fin != p && positionsConflits[haut - 1] == fin)
        --haut;
      else
        ++bas;
    }

    // A face met twice lies inside the cavity. With the cavity found through
    // trusted links, that is a face whose far side is in the cavity too;
    // otherwise copies pair up in list order (first with second, third with
    // fourth).
    if (parRecherche)
      for (FaceCavite& f : faces) f.interieure = f.dehors >= 0 && S[f.dehors].marque == -recherche;
    else
      marqueFacesInterieures();
    // New simplices: each boundary face, in list order, with the site.
    aretes.clear();
    int dernierNouveau = -1;
    for (const FaceCavite& f : faces) {
      if (f.interieure) continue;
      bool plat = false;
      if (d == 3) {
        const double* p = point(i);
        const double* a = point(f.sommets[0]);
        const double* b = point(f.sommets[1]);
        const double* c = point(f.sommets[2]);
        const double u[3] = {a[0] - p[0], a[1] - p[1], a[2] - p[2]};
        const double v[3] = {b[0] - p[0], b[1] - p[1], b[2] - p[2]};
        const double w[3] = {c[0] - p[0], c[1] - p[1], c[2] - p[2]};
        const double triple = (u[1] * v[2] - u[2] * v[1]) * w[0] + (u[2] * v[0] - u[0] * v[2]) * w[1] +
                              (u[0] * v[1] - u[1] * v[0]) * w[2];
        plat = triple == 0.0;
        troue = troue || plat;
      }
      const int id = plat ? -1 : nouveauSimplexe();
      if (f.dehors >= 0)
        for (int k = 0; k < D1; ++k)
          if (S[f.dehors].adjacents[k] == f.retire) {
            S[f.dehors].adjacents[k] = id;
            break;
          }
      if (plat) continue;
      for (int j = 0; j < d; ++j) S[id].sommets[j] = f.sommets[j];
      S[id].sommets[d] = i;
      factorise(id);
      troue = troue || S[id].facteurs.a == 0.0;
      for (int k = 0; k <= d; ++k) simplexeDuSite[S[id].sommets[k]] = id;
      S[id].adjacents[d] = f.dehors;
      S[id].position = static_cast<int>(liste.size());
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
    // Only the pairs matter, not their order.
    std::sort(aretes.begin(), aretes.end(), [](const Arete& a, const Arete& b) { return a.cle < b.cle; });
    // Each such face is shared by exactly two new simplices when the
    // cavity's boundary closes.
    for (std::size_t q = 0; q < aretes.size();) {
      if (q + 1 < aretes.size() && aretes[q].cle == aretes[q + 1].cle &&
          (q + 2 == aretes.size() || aretes[q + 2].cle != aretes[q].cle)) {
        S[aretes[q].id].adjacents[aretes[q].k] = aretes[q + 1].id;
        S[aretes[q + 1].id].adjacents[aretes[q + 1].k] = aretes[q].id;
        q += 2;
      } else {
        troue = true;
        ++q;
      }
    }
    for (int id : conflits) libres.push_back(id);
    if (dernierNouveau >= 0) {
      dernier = dernierNouveau;
      grille[caseGrille(i)] = i;
    }
  }

  void marqueFacesInterieures()
  {
    const int nf = static_cast<int>(faces.size());
    ordre.resize(nf);
    for (int f = 0; f < nf; ++f) ordre[f] = f;
    std::sort(ordre.begin(), ordre.end(), [this](int a, int b) {
      const std::array<int, 3>& u = faces[a].cle;
      const std::array<int, 3>& v = faces[b].cle;
      if (u[0] != v[0]) return u[0] < v[0];
      if (u[1] != v[1]) return u[1] < v[1];
      if (u[2] != v[2]) return u[2] < v[2];
      return a < b;
    });
    for (int q = 0; q + 1 < nf;) {
      if (faces[ordre[q]].cle == faces[ordre[q + 1]].cle) {
        faces[ordre[q]].interieure = faces[ordre[q + 1]].interieure = true;
        q += 2;
      } else {
        ++q;
      }
    }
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
