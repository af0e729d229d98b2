/*
 * Turns the vertex values of a scalar into interface points, then into tagged sub-simplices on
 * each side of the zero level, then into areas or volumes. Points and edges from
 * pointsIntersection feed decoupe, which must get the same element and the same phi. The two
 * interpolation methods repeat the same scan, so their k-th output belongs to point k. decoupe
 * reasons on integer tags alone and looks up coordinates at the end; its pieces can then go one at
 * a time to mesureInterface, which overwrites the object's work arrays.
 */
#include "maillage/Intersection.h"

#include "maillage/Simplex.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

// The three tetrahedra of a prism, as positions among its six points.
const int ordrePrisme[12] = {3, 1, 0, 2, 3, 4, 1, 2, 3, 5, 4, 2};

const double unTiers = 0.3333333333333333;

// Visits the interface points in their fixed order: visite(i, i) for a vertex
// on the level, visite(i, j) for a crossing edge.
template <class Visite>
void parcourtPoints(const double* phi, int nbNoeuds, Visite visite)
{
  // A vertex on the level yields itself and none of its edges, and its zero product also keeps it
  // out of edges started from lower vertices. With phi = (1, 0, -1) the points are (0, 2) then (1,
  // 1). NaN fails both tests and gives no point.
  for (int i = 0; i < nbNoeuds; ++i) {
    if (phi[i] == 0.0) {
      visite(i, i);
      continue;
    }
    for (int j = i + 1; j < nbNoeuds; ++j)
      if (phi[i] * phi[j] < 0.0) visite(i, j);
  }
}

// Position along edge (i, j) of its crossing point, from vertex i.
double fraction(const double* phi, int i, int j) { return std::fabs(phi[i] / (phi[i] - phi[j])); }

} // namespace

// normale is allocated only in dimension 3, and aireEtNormale tests it to decide whether to keep
// its vectors. cotes is needed in any dimension.
Intersection::Intersection(int dimensionDonnee, int nbNoeudsDonne)
  : dimension(dimensionDonnee), nbNoeuds(nbNoeudsDonne), cotes(new double[3])
{
  if (dimension == 3) {
    arete1.reset(new double[3]);
    arete2.reset(new double[3]);
    normale.reset(new double[3]);
  }
}

Intersection::~Intersection() = default;

void Intersection::estCoupe(const double* phi, int& coupe, int& nbZeros)
{
  int a = 0, z = 0, b = 0;
  for (int i = 0; i < nbNoeuds; ++i) {
    if (phi[i] > 0.0) ++a;
    else if (phi[i] == 0.0) ++z;
    else ++b; // negative, and NaN
  }
  const bool deuxSignes = a > 0 && b > 0;
  bool estCoupee = false;
  // Two vertices of a triangle, or three of a tetrahedron, on the level count as a cut even with
  // no change of sign: (0, 0, 5) gives coupe 1 and nbZeros 2, although decoupe then puts the whole
  // triangle on the positive side.
  if (nbNoeuds == 3) estCoupee = (deuxSignes && z <= 1) || z >= 2;
  else if (nbNoeuds == 4) estCoupee = (deuxSignes && z <= 2) || z >= 3;
  coupe = estCoupee ? 1 : 0;
  // An element merely touched reports no zeros: (0, 1, 2) gives 0 for both outputs.
  nbZeros = estCoupee ? z : 0;
}

void Intersection::pointsIntersection(const Simplex& element, const double* phi, int& nbPoints, double*& points,
                                      int*& aretes)
{
  if (element.getDimension() != dimension || element.getNbNoeuds() != nbNoeuds)
    ErreurFatale("Erreur : Intersection : element de %d noeuds en dimension %d, %d noeuds en dimension %d "
                 "attendus\n", element.getNbNoeuds(), element.getDimension(), nbNoeuds, dimension);
  int P = 0;
  // The first pass counts and the second fills, so both must visit the same points for the arrays
  // to have the right size.
  parcourtPoints(phi, nbNoeuds, [&](int, int) { ++P; });
  nbPoints = P;
  if (P == 0) return;

  // The caller's two pointers are overwritten here, not freed; earlier arrays must be released
  // beforehand.
  points = new double[static_cast<std::size_t>(P) * dimension];
  aretes = new int[2 * static_cast<std::size_t>(P)];
  int k = 0;
  parcourtPoints(phi, nbNoeuds, [&](int i, int j) {
    double* x = points + k * dimension;
    const double* xi = element.donneNoeud(i);
    const double* xj = element.donneNoeud(j);
    // With phi_i = 1 and phi_j = -3 the fraction is |1 / 4| = 0.25, a quarter of the way from i to
    // j. A vertex point copies its coordinates unchanged, without rounding.
    const double t = (i == j) ? 0.0 : fraction(phi, i, j);
    for (int c = 0; c < dimension; ++c) x[c] = (i == j) ? xi[c] : xi[c] + t * (xj[c] - xi[c]);
    aretes[2 * k] = i;
    aretes[2 * k + 1] = j;
    ++k;
  });
}

// Uses the same fraction as the point coordinates, so f is taken exactly where the point lies:
// ends 10 and 20 with t = 0.25 give 12.5. sortie needs room for one value per interface point.
void Intersection::interpoleValeurs(const double* f, const double* phi, double* sortie)
{
  int k = 0;
  parcourtPoints(phi, nbNoeuds, [&](int i, int j) {
    sortie[k++] = (i == j) ? f[i] : f[i] + fraction(phi, i, j) * (f[j] - f[i]);
  });
}

void Intersection::valeursNoeud(const double* f, const double* phi, double* sortie, int c)
{
  int k = 0;
  parcourtPoints(phi, nbNoeuds, [&](int i, int j) {
    // c is not consulted for a vertex point, whose entry is therefore the same whatever c is.
    if (i == j) sortie[k] = f[i];
    else sortie[k] = (c == i || c == j) ? f[c] : 0.0;
    ++k;
  });
}

void Intersection::decoupe(const Simplex& element, const double* phi, int nbPoints, const double* points,
                           const int* aretes, int& nbNegatifs, double*& coordonneesNegatives, int& nbPositifs,
                           double*& coordonneesPositives, int*& etiquettesNegatives, int*& etiquettesPositives)
{
  const int N = nbNoeuds;
  const int d = dimension;
  if (element.getDimension() != d || element.getNbNoeuds() != N)
    ErreurFatale("Erreur : Intersection : element de %d noeuds en dimension %d, %d noeuds en dimension %d "
                 "attendus\n", element.getNbNoeuds(), element.getDimension(), N, d);
  // At most one point per vertex and per edge.
  if (N < 2 || N > 4 || nbPoints < 0 || nbPoints > N + N * (N - 1) / 2) return;
  if (nbPoints > 0 && (points == nullptr || aretes == nullptr)) return;
  // The edge ends index phi and the element's vertices below, so they are checked before any use.
  for (int k = 0; k < 2 * nbPoints; ++k)
    if (aretes[k] < 0 || aretes[k] >= N) return;

  int z = 0;
  for (int i = 0; i < N; ++i)
    if (phi[i] == 0.0) ++z;

  // The pieces of each side as tags, N per sub-simplex.
  std::vector<int> negatifs, positifs;
  // Side of a vertex off the level; NaN goes with the negative side.
  auto cote = [&](int v) -> std::vector<int>& { return phi[v] > 0.0 ? positifs : negatifs; };
  auto ajoute = [](std::vector<int>& c, std::initializer_list<int> tags) { c.insert(c.end(), tags); };
  auto entier = [&](int v) {
    std::vector<int>& c = cote(v);
    for (int i = 0; i < N; ++i) c.push_back(i);
  };
  auto prisme = [&](std::vector<int>& c, const int six[6]) {
    for (int p : ordrePrisme) c.push_back(six[p]);
  };
  // Crossing points (edges with two distinct ends), in point order.
  std::vector<int> croisements;
  for (int k = 0; k < nbPoints; ++k)
    if (aretes[2 * k] != aretes[2 * k + 1]) croisements.push_back(k);
  // Vertex indices stay below 4, so a tag of 10 or more can only be an interface point; remplit
  // separates the two on that threshold.
  auto point = [](int k) { return 10 + k; };
  // The end shared by the edges of points k and l, -1 if none.
  auto extremiteCommune = [&](int k, int l) {
    const int a0 = aretes[2 * k], a1 = aretes[2 * k + 1];
    const int b0 = aretes[2 * l], b1 = aretes[2 * l + 1];
    if (a0 == b0 || a0 == b1) return a0;
    if (a1 == b0 || a1 == b1) return a1;
    return -1;
  };
  auto autreExtremite = [&](int k, int v) { return aretes[2 * k] == v ? aretes[2 * k + 1] : aretes[2 * k]; };
  // Point of edge (i, j), -1 if none.
  auto pointArete = [&](int i, int j) {
    // The scan stores each edge with its smaller vertex first, so the pair is sorted before
    // comparing.
    const int a = std::min(i, j), b = std::max(i, j);
    for (int k : croisements)
      if (aretes[2 * k] == a && aretes[2 * k + 1] == b) return k;
    return -1;
  };

  // z == d needs its own test because those d vertices are themselves d interface points, so
  // nbPoints < d misses them. A triangle with (0, 0, 5) has two points, and its first vertex off
  // the level, 2, sends it whole to the positive side.
  if (nbPoints < d || z == d) {
    // The level touches no more than a vertex or an edge, or holds a whole
    // face: the element goes to the side of its first vertex off the level.
    int v = 0;
    while (v < N && phi[v] == 0.0) ++v;
    if (v == N) return;
    entier(v);
  } else if (z > d) {
    return;
  } else if (z > 0) {
    std::vector<int> zeros;
    for (int i = 0; i < N; ++i)
      if (phi[i] == 0.0) zeros.push_back(i);
    if (N == 3 && z == 1 && croisements.size() == 1) {
      const int k = croisements[0];
      const int p = aretes[2 * k], q = aretes[2 * k + 1], w = zeros[0];
      // With phi = (0, 1, -1) the crossing of edge (1, 2) is point 1: the positive side gets {1,
      // 0, 11} and the negative side {2, 0, 11}.
      ajoute(cote(p), {p, w, point(k)});
      ajoute(cote(q), {q, w, point(k)});
    } else if (N == 4 && z == 2 && croisements.size() == 1) {
      const int k = croisements[0];
      const int p = aretes[2 * k], q = aretes[2 * k + 1];
      ajoute(cote(p), {p, zeros[0], zeros[1], point(k)});
      ajoute(cote(q), {q, zeros[0], zeros[1], point(k)});
    } else if (N == 4 && z == 1 && croisements.size() == 2) {
      const int l = croisements[0], m = croisements[1];
      const int g = extremiteCommune(l, m);
      if (g < 0) return;
      const int w = zeros[0];
      // g is alone on its side and gets one tetrahedron. The rest is a pyramid of apex w on the
      // quadrilateral f, h, m, l, split along the diagonal from h to l. With phi = (0, 2, -1, -1),
      // g = 1, f = 2, h = 3: {0, 11, 12, 1} is positive, {0, 2, 3, 11} and {0, 3, 12, 11} are
      // negative.
      const int f = autreExtremite(l, g), h = autreExtremite(m, g);
      ajoute(cote(g), {w, point(l), point(m), g});
      ajoute(cote(f), {w, f, h, point(l)});
      ajoute(cote(f), {w, h, point(m), point(l)});
    } else {
      return;
    }
  } else if (N == 3 && nbPoints == 2 && croisements.size() == 2) {
    const int a = extremiteCommune(0, 1);
    if (a < 0) return;
    // The side of a is a triangle; the other is a quadrilateral split along the diagonal from
    // point 0 to g. For (1, -1, -1): {10, 11, 0} against {10, 1, 2} and {10, 2, 11}.
    const int e = autreExtremite(0, a), g = autreExtremite(1, a);
    ajoute(cote(a), {point(0), point(1), a});
    ajoute(cote(e), {point(0), e, g});
    ajoute(cote(e), {point(0), g, point(1)});
  } else if (N == 4 && nbPoints == 3 && croisements.size() == 3) {
    const int a = extremiteCommune(0, 1);
    if (a < 0 || extremiteCommune(0, 2) != a || extremiteCommune(1, 2) != a) return;
    const int e = autreExtremite(0, a), f = autreExtremite(1, a), h = autreExtremite(2, a);
    ajoute(cote(a), {point(0), point(1), point(2), a});
    // Each of e, f, h must face the point on its own edge to a, since those pairs are the prism's
    // lateral edges.
    const int six[6] = {e, f, h, point(0), point(1), point(2)};
    prisme(cote(e), six);
  } else if (N == 4 && nbPoints == 4 && croisements.size() == 4) {
    // Two vertices on each side: one prism per side, the side of vertex 0
    // first, then the side of the first vertex of the other side.
    auto memeCote = [&](int i, int j) { return (phi[i] > 0.0) == (phi[j] > 0.0); };
    int autre = 1;
    while (autre < N && memeCote(0, autre)) ++autre;
    if (autre == N) return;
    for (int s : {0, autre}) {
      int t = -1, u = -1, v = -1;
      for (int i = 0; i < N; ++i) {
        if (i == s) continue;
        if (memeCote(s, i)) t = i;
        else if (u < 0) u = i;
        else v = i;
      }
      if (t < 0 || u < 0 || v < 0) return;
      const int su = pointArete(s, u), sv = pointArete(s, v), tu = pointArete(t, u), tv = pointArete(t, v);
      if (su < 0 || sv < 0 || tu < 0 || tv < 0) return;
      // The triangles at s and t are joined by the edge s-t and by the points sharing the far
      // vertex u or v. For (1, 1, -1, -1) the side of vertex 0 gives {0, 10, 11, 1, 12, 13}, that
      // of vertex 2 {2, 10, 12, 3, 11, 13}.
      const int six[6] = {s, point(su), point(sv), t, point(tu), point(tv)};
      prisme(cote(s), six);
    }
  } else {
    return;
  }

  // Coordinates from the tags.
  auto remplit = [&](const std::vector<int>& tags, int& nb, double*& coordonnees, int*& etiquettes) {
    nb = static_cast<int>(tags.size()) / N;
    coordonnees = nullptr;
    etiquettes = nullptr;
    if (nb == 0) return;
    coordonnees = new double[tags.size() * static_cast<std::size_t>(d)];
    etiquettes = new int[tags.size()];
    for (std::size_t v = 0; v < tags.size(); ++v) {
      etiquettes[v] = tags[v];
      const double* x = tags[v] < 10 ? element.donneNoeud(tags[v]) : points + (tags[v] - 10) * d;
      std::copy(x, x + d, coordonnees + v * d);
    }
  };
  // The outputs are first written here, which is why each earlier return leaves them untouched.
  remplit(negatifs, nbNegatifs, coordonneesNegatives, etiquettesNegatives);
  remplit(positifs, nbPositifs, coordonneesPositives, etiquettesPositives);
}

double Intersection::mesureInterface(const double* c)
{
  if (dimension == 2) return aireTriangle(c, c + 2, c + 4);
  if (dimension == 3) return aireEtNormale(c, c + 3, c + 6, c + 9);
  return 0.0;
}

double Intersection::aireEtNormale(const double* p0, const double* p1, const double* p2, const double* p3)
{
  double u[3], v[3], n[3];
  for (int c = 0; c < 3; ++c) {
    u[c] = p1[c] - p0[c];
    v[c] = p2[c] - p0[c];
  }
  n[0] = u[1] * v[2] - u[2] * v[1];
  n[1] = u[2] * v[0] - u[0] * v[2];
  n[2] = u[0] * v[1] - u[1] * v[0];
  // The cross product is twice the triangle's area long, hence the half here and the division by 2
  // x aire below. The unit tetrahedron at the origin has area 0.5 and height 1, so volume 1/6.
  const double aire = 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  double unitaire[3] = {0.0, 0.0, 0.0};
  if (aire != 0.0)
    for (int c = 0; c < 3; ++c) unitaire[c] = n[c] / (2.0 * aire);
  if (normale) {
    std::copy(u, u + 3, arete1.get());
    std::copy(v, v + 3, arete2.get());
    std::copy(unitaire, unitaire + 3, normale.get());
  }
  // A degenerate base leaves unitaire at zero, so the height and the volume are 0. The normal's
  // direction follows the order of p0, p1, p2, not the sign of phi; fabs removes that dependence
  // from the volume.
  double hauteur = 0.0;
  for (int c = 0; c < 3; ++c) hauteur += (p3[c] - p0[c]) * unitaire[c];
  return aire * std::fabs(hauteur) * unTiers;
}

double Intersection::aireTriangle(const double* p0, const double* p1, const double* p2)
{
  cotes[0] = longueurSegment(p0, p1);
  cotes[1] = longueurSegment(p1, p2);
  cotes[2] = longueurSegment(p2, p0);
  // Half the perimeter: sides 3, 4, 5 give s = 6, a product of 36 and an area of 6.
  const double s = 0.5 * (cotes[0] + cotes[1] + cotes[2]);
  // A flat piece (the level through a vertex, up to rounding) can make the
  // product slightly negative: its area is 0, not NaN.
  const double produit = s * (s - cotes[0]) * (s - cotes[1]) * (s - cotes[2]);
  return std::sqrt(produit < 0.0 ? 0.0 : produit);
}

double Intersection::longueurSegment(const double* p0, const double* p1)
{
  double somme = 0.0;
  for (int c = 0; c < dimension; ++c) somme += (p1[c] - p0[c]) * (p1[c] - p0[c]);
  return std::sqrt(somme);
}

// The caller provides 36 doubles and 12 ints. decoupe applies the same ordrePrisme to its tags, so
// a change to that table alters both.
void Intersection::assembleSousSimplexes(const double* const points[6], const int tags[6], double* coordonnees,
                                         int* etiquettes)
{
  for (int v = 0; v < 12; ++v) {
    const int p = ordrePrisme[v];
    std::copy(points[p], points[p] + 3, coordonnees + 3 * v);
    etiquettes[v] = tags[p];
  }
}
