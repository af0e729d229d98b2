#include "geometrie/ver/OutilsTessellation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

namespace {

// Determinant of the n x n matrix `a` (row after row, overwritten) by
// elimination with partial pivoting. Exactly 0 when, at one of the first n-1
// steps, the largest pivot available is 1e-15 or less in absolute value: a
// nearly flat simplex then counts as flat.
double determinantPivotSeuil(double* a, int n)
{
  if (n == 1) return a[0];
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
    const int premier = nouveauSimplexe();
    for (int k = 0; k < D1; ++k) sommets[premier * D1 + k] = n + k;
    liste.push_back(premier);
    position[premier] = 0;
  }

  int* resultat()
  {
    for (int i = 0; i < n; ++i) insere(i);
    // Simplices that keep a vertex of the super-simplex go, by the same
    // replacement with the last one.
    for (std::size_t p = 0; p < liste.size();) {
      const int id = liste[p];
      bool super = false;
      for (int k = 0; k < D1; ++k) super = super || sommets[id * D1 + k] >= n;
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
      for (int k = 0; k < D1; ++k) r[1 + p * D1 + k] = sommets[liste[p] * D1 + k];
    return r;
  }

private:
  const int d, n, D1;
  std::vector<double> points;        // the n sites, then the super-simplex
  std::vector<double> ponderations;  // their radii (0 for the super-simplex)
  std::vector<int> sommets;          // D1 per simplex id
  std::vector<int> adjacents;        // D1 per id: across the face opposite vertex k, -1 none
  std::vector<int> position;         // id -> position in `liste`, -1 once removed
  std::vector<int> marque;           // id -> last search that met it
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
  unsigned tour = 0;
  // Set once a flat tetrahedron was left out (cospherical or coplanar
  // sites): the neighbour links then have holes a search cannot cross, and
  // every later site scans the whole list.
  bool troue = false;


  std::vector<int> conflits;
  std::vector<int> pile;
  std::vector<FaceCavite> faces;
  std::vector<int> ordre;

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
    if (p >= 0 && position[simplexeDuSite[p]] >= 0) return simplexeDuSite[p];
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
      if (p >= 0 && position[simplexeDuSite[p]] >= 0) return simplexeDuSite[p];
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
      id = static_cast<int>(position.size());
      sommets.resize(sommets.size() + D1);
      adjacents.resize(adjacents.size() + D1);
      position.push_back(-1);
      marque.push_back(0);
    }
    std::fill(adjacents.begin() + id * D1, adjacents.begin() + (id + 1) * D1, -1);
    return id;
  }

  bool conflit(int id, int i) const
  {
    const double* p[5];
    double w[5];
    p[0] = point(i);
    w[0] = ponderations[i];
    for (int k = 0; k < D1; ++k) {
      p[1 + k] = point(sommets[id * D1 + k]);
      w[1 + k] = ponderations[sommets[id * D1 + k]];
    }
    return OutilsTessellation::estDansSpherePonderee(d, p, w);
  }

  // The simplex holding site i, by a walk across the faces that separate it
  // from i; -1 when the walk leaves the triangulation or meets a flat simplex.
  int localise(int i)
  {
    if (liste.empty()) return -1;
    int courant = position[dernier] >= 0 ? dernier : liste[0];
    const int proche = simplexeProche(i);
    if (proche >= 0) courant = proche;
    const double* p = point(i);
    for (std::size_t pas = 0; pas < 4 * liste.size() + 16; ++pas) {
      const double* v[4];
      for (int k = 0; k < D1; ++k) v[k] = point(sommets[courant * D1 + k]);
      const double o = orientationSimplexe(d, v);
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
          courant = adjacents[courant * D1 + k];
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
    const int depart = troue ? -1 : localise(i);
    if (depart >= 0 && conflit(depart, i)) {
      ++recherche;
      pile.assign(1, depart);
      marque[depart] = recherche;
      while (!pile.empty()) {
        const int id = pile.back();
        pile.pop_back();
        conflits.push_back(id);
        for (int k = 0; k < D1; ++k) {
          const int a = adjacents[id * D1 + k];
          if (a < 0 || marque[a] == recherche) continue;
          marque[a] = recherche;
          if (conflit(a, i)) pile.push_back(a);
        }
      }
      return;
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
    std::set<int> positions;
    for (int id : conflits) positions.insert(position[id]);
    faces.clear();
    while (!positions.empty()) {
      const int p = *positions.begin();
      positions.erase(positions.begin());
      const int id = liste[p];
      for (int k = 0; k < D1; ++k) {
        FaceCavite f{};
        for (int j = 0; j < d; ++j) f.sommets[j] = sommets[id * D1 + (k + j) % D1];
        f.cle = f.sommets;
        std::sort(f.cle.begin(), f.cle.begin() + d);
        f.dehors = adjacents[id * D1 + (k + d) % D1];
        f.retire = id;
        f.interieure = false;
        faces.push_back(f);
      }
      const int fin = static_cast<int>(liste.size()) - 1;
      const int idFin = liste[fin];
      liste[p] = idFin;
      position[idFin] = p;
      liste.pop_back();
      position[id] = -1;
      if (fin != p) {
        auto it = positions.find(fin);
        if (it != positions.end()) {
          positions.erase(it);
          positions.insert(p);
        }
      }
    }

    // A face met twice lies inside the cavity; copies pair up in list order
    // (first with second, third with fourth).
    const int nf = static_cast<int>(faces.size());
    ordre.resize(nf);
    for (int f = 0; f < nf; ++f) ordre[f] = f;
    std::sort(ordre.begin(), ordre.end(), [this](int a, int b) {
      return faces[a].cle != faces[b].cle ? faces[a].cle < faces[b].cle : a < b;
    });
    for (int q = 0; q + 1 < nf;) {
      if (faces[ordre[q]].cle == faces[ordre[q + 1]].cle) {
        faces[ordre[q]].interieure = faces[ordre[q + 1]].interieure = true;
        q += 2;
      } else {
        ++q;
      }
    }

    // New simplices: each boundary face, in list order, with the site.
    struct Arete
    {
      std::array<int, 2> cle;
      int id, k;
    };
    std::vector<Arete> aretes;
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
          if (adjacents[f.dehors * D1 + k] == f.retire) {
            adjacents[f.dehors * D1 + k] = id;
            break;
          }
      if (plat) continue;
      for (int j = 0; j < d; ++j) sommets[id * D1 + j] = f.sommets[j];
      sommets[id * D1 + d] = i;
      for (int k = 0; k <= d; ++k) simplexeDuSite[sommets[id * D1 + k]] = id;
      adjacents[id * D1 + d] = f.dehors;
      position[id] = static_cast<int>(liste.size());
      liste.push_back(id);
      dernierNouveau = id;
      // Face opposite vertex k (< d): the site and the face's other vertices.
      for (int k = 0; k < d; ++k) {
        Arete e{{-1, -1}, id, k};
        int m = 0;
        for (int j = 0; j < d; ++j)
          if (j != k) e.cle[m++] = f.sommets[j];
        if (m == 2 && e.cle[0] > e.cle[1]) std::swap(e.cle[0], e.cle[1]);
        aretes.push_back(e);
      }
    }
    std::sort(aretes.begin(), aretes.end(), [](const Arete& a, const Arete& b) {
      return a.cle != b.cle ? a.cle < b.cle : (a.id != b.id ? a.id < b.id : a.k < b.k);
    });
    for (std::size_t q = 0; q + 1 < aretes.size();) {
      if (aretes[q].cle == aretes[q + 1].cle) {
        adjacents[aretes[q].id * D1 + aretes[q].k] = aretes[q + 1].id;
        adjacents[aretes[q + 1].id * D1 + aretes[q + 1].k] = aretes[q].id;
        q += 2;
      } else {
        ++q;
      }
    }
    for (int id : conflits) libres.push_back(id);
    if (dernierNouveau >= 0) {
      dernier = dernierNouveau;
      grille[caseGrille(i)] = i;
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
