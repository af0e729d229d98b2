// Neighbour graph, colouring and cell measures of OutilsTessellation.
#include "geometrie/ver/OutilsTessellation.h"

#include "geometrie/ver/DeterminantPivot.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

// Solves m x = b (n <= 3) by elimination with partial pivoting; m and b are
// overwritten.
void resoutPetit(double* m, double* b, double* x, int n)
{
  for (int k = 0; k < n; ++k) {
    // The largest remaining entry of column k becomes the pivot, which keeps every multiplier f at
    // most 1 in absolute value. No pivot is tested for zero, so the caller must rule out a
    // singular matrix first.
    int p = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(m[i * n + k]) > std::fabs(m[p * n + k])) p = i;
    if (p != k) {
      for (int j = 0; j < n; ++j) std::swap(m[k * n + j], m[p * n + j]);
      std::swap(b[k], b[p]);
    }
    for (int i = k + 1; i < n; ++i) {
      const double f = m[i * n + k] / m[k * n + k];
      for (int j = k; j < n; ++j) m[i * n + j] -= f * m[k * n + j];
      b[i] -= f * b[k];
    }
  }
  // Back substitution runs from the last unknown up, because x[k] needs x[k + 1] and those after
  // it.
  for (int k = n - 1; k >= 0; --k) {
    double s = b[k];
    for (int j = k + 1; j < n; ++j) s -= m[k * n + j] * x[j];
    x[k] = s / m[k * n + k];
  }
}

double normeVecteur(const double* v, int d)
{
  double s = 0.0;
  for (int k = 0; k < d; ++k) s += v[k] * v[k];
  return std::sqrt(s);
}

} // namespace

TableVoisins OutilsTessellation::construitVoisins(int d, int n, const int* triangulation)
{
  TableVoisins t;
  t.listes.assign(n, {});
  const int m = triangulation[0];
  const int D1 = d + 1;
  bool aucun = true;
  for (int s = 0; s < m; ++s) {
    const int* v = triangulation + 1 + static_cast<std::size_t>(s) * D1;
    for (int a = 0; a < D1; ++a)
      for (int b = a + 1; b < D1; ++b) {
        const int p = v[a], q = v[b];
        std::vector<int>& lp = t.listes[p];
        // Both directions of a link are added together, so searching p's list alone is enough to
        // skip an edge shared by several simplices. coloreGraphe depends on this symmetry.
        if (std::find(lp.begin(), lp.end(), q) != lp.end()) continue;
        lp.push_back(q);
        t.listes[q].push_back(p);
        aucun = false;
      }
  }
  if (aucun)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if (j != i) t.listes[i].push_back(j);
  return t;
}

TableVoisins OutilsTessellation::composeVoisinages(int n, const TableVoisins& a, const TableVoisins& b)
{
  TableVoisins t;
  t.listes.assign(n, {});
  // dans[k] == i: k is already in site i's list (a search of the growing
  // list for each entry would make a dense graph quartic). The site itself
  // is not marked first: reached through a neighbour, it joins its own list.
  std::vector<int> dans(static_cast<std::size_t>(n), -1);
  for (int i = 0; i < n; ++i) {
    std::vector<int>& l = t.listes[i];
    l = a.listes[i];
    for (int k : l) dans[k] = i;
    // Only the entries copied from a are expanded. Without this fixed count, the loop would also
    // walk through the sites it appends and go further than one composition.
    const std::size_t premiers = l.size();
    for (std::size_t q = 0; q < premiers; ++q)
      for (int k : b.listes[l[q]])
        if (dans[k] != i) {
          dans[k] = i;
          l.push_back(k);
        }
    l.shrink_to_fit();
  }
  return t;
}

TableVoisins OutilsTessellation::voisinsSecondOrdre(int n, const TableVoisins& a)
{
  return composeVoisinages(n, a, a);
}

std::vector<int> OutilsTessellation::coloreGraphe(int n, const TableVoisins& h)
{
  std::vector<int> couleur(n, -1), priorite(n);
  // Uncoloured sites by decreasing priority, then increasing index.
  std::set<std::pair<int, int>> file;
  for (int i = 0; i < n; ++i) {
    // The priority starts as the site's degree. Once neighbours are coloured, it becomes the
    // number of distinct colours among them.
    priorite[i] = static_cast<int>(h.listes[i].size());
    file.insert({-priorite[i], i});
  }
  int m = 0;
  std::vector<int> vue;  // colour -> last site whose list carried it
  std::vector<std::vector<char>> couleursVues(n);  // site -> colours of its coloured neighbours (flags)
  for (int tourCouleur = 0; tourCouleur < n; ++tourCouleur) {
    const int s = file.begin()->second;
    file.erase(file.begin());
    // Stamping with s, which differs on each turn, spares clearing vue between sites. The search
    // below then takes the smallest colour not stamped by s.
    for (int k : h.listes[s])
      if (couleur[k] >= 0) vue[couleur[k]] = s;
    int c = 0;
    while (c < m && vue[c] == s) ++c;
    if (c == m) {
      ++m;
      // vue keeps one entry per colour, so it must grow together with m.
      vue.push_back(-1);
    }
    couleur[s] = c;
    for (int k : h.listes[s]) {
      // Whether another neighbour of k already carries c: the lists are
      // symmetric, so the colours k has seen from its coloured neighbours
      // say it without a pass over k's list (a pass that made a dense
      // graph, from collinear sites, cubic).
      std::vector<char>& vues = couleursVues[k];
      if (vues.size() <= static_cast<std::size_t>(c)) vues.resize(static_cast<std::size_t>(c) + 1, 0);
      const bool porte = vues[c] != 0;
      vues[c] = 1;
      int nouvelle = priorite[k];
      // A priority equal to the degree stands for "no coloured neighbour yet". The count itself
      // can climb to the degree only once every neighbour is coloured, and no update follows that.
      // With degree 4 and neighbours coloured 0, 0, 2 in turn, the priority goes 4, 1, 1, 2.
      if (priorite[k] == static_cast<int>(h.listes[k].size()))
        nouvelle = 1;
      else if (!porte)
        nouvelle = priorite[k] + 1;
      if (nouvelle == priorite[k]) continue;
      if (couleur[k] < 0) {
        // The set is keyed by priority, so the entry must be erased under its old value before
        // priorite[k] changes. Sites already coloured have left the set and must not be put back.
        file.erase({-priorite[k], k});
        file.insert({-nouvelle, k});
      }
      priorite[k] = nouvelle;
    }
  }
  std::vector<int> r(n + 1);
  r[0] = m;
  std::copy(couleur.begin(), couleur.end(), r.begin() + 1);
  return r;
}

std::vector<int> OutilsTessellation::coloration(int n, const TableVoisins& voisins, int ordre)
{
  if (ordre <= 1) return coloreGraphe(n, voisins);
  TableVoisins h = composeVoisinages(n, voisins, voisins);
  // h already reaches two steps, and each pass adds one more: an order of 3 takes a single pass.
  for (int k = 2; k < ordre; ++k) h = composeVoisinages(n, h, voisins);
  return coloreGraphe(n, h);
}

std::vector<std::vector<double>> OutilsTessellation::caracteristiquesCellules(int d, int n, const double* x,
                                                                           const int* triangulation,
                                                                           const double* r)
{
  // Columns are length, area or surface, then volume; the last stays 0 in 2-D. Each simplex adds
  // its share to its own vertices.
  std::vector<std::vector<double>> mesures(n, std::vector<double>(3, 0.0));
  const int D1 = d + 1;
  auto site = [x, d](int i) { return x + static_cast<std::size_t>(i) * d; };
  // Where the power bisector of p and q cuts the segment from p to q.
  auto coupe = [&](int p, int q) {
    double dist2 = 0.0;
    for (int k = 0; k < d; ++k) dist2 += (site(q)[k] - site(p)[k]) * (site(q)[k] - site(p)[k]);
    // The result is a fraction of the way from p to q, and falls outside 0..1 when one radius
    // dominates. For sites 4 apart with radii 2 and 0 it is 0.5 + 4/32 = 0.625: at 2.5 from p,
    // both powers are 2.25.
    return 0.5 + (r[p] * r[p] - r[q] * r[q]) / (2.0 * dist2);
  };
  const int m = triangulation[0];
  for (int t = 0; t < m; ++t) {
    const int* s = triangulation + 1 + static_cast<std::size_t>(t) * D1;
    double M[9], Mcopie[9], b[3], centre[3];
    const double* s0 = site(s[0]);
    for (int k = 1; k <= d; ++k) {
      const double* sk = site(s[k]);
      const double tk = coupe(s[0], s[k]);
      // Each row states that the centre lies on the bisector of s[0] and s[k]: its product with
      // the edge vector equals that of the bisector's foot. The solution has equal power to all
      // the simplex's vertices.
      b[k - 1] = 0.0;
      for (int j = 0; j < d; ++j) {
        M[(k - 1) * d + j] = sk[j] - s0[j];
        b[k - 1] += (sk[j] - s0[j]) * (s0[j] + tk * (sk[j] - s0[j]));
      }
    }
    // The flatness test works on a copy, so M reaches resoutPetit as built. A flat simplex is
    // skipped before any division by its pivots.
    std::copy(M, M + d * d, Mcopie);
    if (determinantPivotSeuil(Mcopie, d) == 0.0) continue;
    resoutPetit(M, b, centre, d);

    if (d == 2) {
      for (int j = 0; j < 3; ++j) {
        const int p = s[j];
        double px2 = 0.0;
        for (int k = 0; k < 2; ++k) px2 += (site(p)[k] - centre[k]) * (site(p)[k] - centre[k]);
        for (int o = 0; o < 3; ++o) {
          if (o == j) continue;
          const int q = s[o];
          const double pq[2] = {site(q)[0] - site(p)[0], site(q)[1] - site(p)[1]};
          const double h = normeVecteur(pq, 2) * coupe(p, q);
          // By Pythagoras, e is the distance from the bisector's foot on p-q to the centre; fabs
          // absorbs a slightly negative difference from rounding. For sites (0,0), (2,0), (0,2)
          // with zero radii, the centre is (1,1), and p = (0,0) gets h = e = 1 twice: length 2,
          // area 1.
          const double e = std::sqrt(std::fabs(px2 - h * h));
          mesures[p][0] += e;
          mesures[p][1] += h * e / 2.0;
        }
      }
      continue;
    }

    double g[4][3], normeG[4];
    for (int k = 0; k < 4; ++k) {
      const double* a = site(s[(k + 1) % 4]);
      const double* bb = site(s[(k + 2) % 4]);
      const double* c = site(s[(k + 3) % 4]);
      const double u[3] = {bb[0] - a[0], bb[1] - a[1], bb[2] - a[2]};
      const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      const double nk[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      const double n2 = nk[0] * nk[0] + nk[1] * nk[1] + nk[2] * nk[2];
      // f * nk is the vector from the centre perpendicular to the plane of the face opposite
      // vertex k. Dividing by n2 cancels both the length and the direction of the normal, so the
      // vertex order does not matter.
      const double f = (nk[0] * (a[0] - centre[0]) + nk[1] * (a[1] - centre[1]) + nk[2] * (a[2] - centre[2])) / n2;
      for (int j = 0; j < 3; ++j) g[k][j] = f * nk[j];
      normeG[k] = normeVecteur(g[k], 3);
      // The three vertices of face k each receive this length.
      for (int e = 1; e <= 3; ++e) mesures[s[(k + e) % 4]][0] += normeG[k];
    }
    for (int j = 0; j < 4; ++j) {
      const int p = s[j];
      const double* xp = site(p);
      double em[4][3], fm[4];
      for (int mm = 0; mm < 4; ++mm) {
        if (mm == j) continue;
        const double* xm = site(s[mm]);
        const double tm = coupe(p, s[mm]);
        double f[3];
        for (int k = 0; k < 3; ++k) {
          const double pied = xp[k] + tm * (xm[k] - xp[k]);
          // em runs from the centre to the bisector's foot on edge p-s[mm], and fm is the distance
          // from p to that foot. Entry j is left unset, and the loops below skip it.
          em[mm][k] = pied - centre[k];
          f[k] = pied - xp[k];
        }
        fm[mm] = normeVecteur(f, 3);
      }
      for (int k = 0; k < 4; ++k) {
        if (k == j) continue;
        for (int mm = 0; mm < 4; ++mm) {
          if (mm == j || mm == k) continue;
          const double diff[3] = {em[mm][0] - g[k][0], em[mm][1] - g[k][1], em[mm][2] - g[k][2]};
          // The centre, the foot of g[k] on face k and the foot on edge p-s[mm] form a triangle
          // with its right angle at g[k]'s foot, so this product is twice its area.
          const double aire = normeG[k] * normeVecteur(diff, 3);
          mesures[p][1] += aire / 2.0;
          // Pyramid with apex p on that triangle: a third of aire / 2 times the height fm[mm],
          // hence the 6.
          mesures[p][2] += aire * fm[mm] / 6.0;
        }
      }
    }
  }
  return mesures;
}
