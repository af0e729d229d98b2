// The boundary of a three-dimensional front filling: a sphere in the corner
// at the origin, rows of spheres along the twelve edges of the box, each
// touching the two faces that meet there, the edge rows joined into one
// closed edge list per face, and then each face covered by the planar front.
#include "geometrie/empilement/EmpilementSpheres.h"

#include <cmath>

namespace {

// One walk along a box edge. The candidate moves along `axe` by the spacing
// of two tangent spheres resting on a line; on the other two axes it keeps
// the radius (low side) or the length minus the radius (high side).
struct Marche {
  int axe;
  bool montante;
  bool hautX, hautY, hautZ; // side of each axis other than `axe`
};

} // namespace

void EmpilementSpheres::placeSphere3D(const double* p, double r, double s)
{
  const int n = nbSpheres;
  rayons[static_cast<std::size_t>(n)] = r;
  distancesSecurite[static_cast<std::size_t>(n)] = s;
  for (int k = 0; k < 3; ++k) centres[static_cast<std::size_t>(n) * 3 + k] = p[k];
  niveauxSpheres2D[static_cast<std::size_t>(n)] = 0;
  niveauxSpheres3D[static_cast<std::size_t>(n)] = 0;
  ++nbSpheres;
  ajouteGrille(n);
}

void EmpilementSpheres::remplirBords3D()
{
  const double L[3] = {dimensions[0], dimensions[1], dimensions[2]};
  nbSpheres = 0;
  tolerance = toleranceBoite();
  const double rMin = rayonMin();
  facesFront.clear();
  niveauxFaces.clear();
  nbFacesFront = 0;
  for (auto& liste : aretesFaces) liste.clear();
  nbAretesFaces.fill(0);
  niveauCourant3D = 0;
  prepareGrille();
  if (!placeLibre("le remplissage des bords")) return;

  const auto centre = [&](int i, int k) { return centres[static_cast<std::size_t>(i) * 3 + k]; };
  const auto rayon = [&](int i) { return rayons[static_cast<std::size_t>(i)]; };
  std::vector<Arete>* face = &aretesFaces[0];
  bool plein = false;

  // Sphere 0 in the corner.
  double s = 0.0;
  const double r0 = tirerRayon(&s);
  const double p0[3] = {r0, r0, r0};
  placeSphere3D(p0, r0, s);
  face->emplace_back(0, 1);
  double c[3] = {r0, r0, r0}; // the candidate point, kept through the stage

  // A walk: the continuation reads c on the walk's axis against `limite`;
  // returns the sphere placed last when it ends. Accepted spheres append
  // (n, n + 1) to the face list and their entry to the walk's own list:
  // (n - 1, n) when `chaine`, else (n, n + 1).
  const auto marche = [&](const Marche& m, double limite, bool chaine, std::vector<Arete>& liste) {
    const int axe = m.axe;
    const int borne = static_cast<int>(std::floor(L[axe] / (2 * rMin)));
    int echecs = 0;
    while (!plein) {
      const bool continuer = m.montante ? c[axe] < limite : c[axe] > limite;
      if (!continuer || echecs > borne) break;
      if (!placeLibre("le remplissage des bords")) {
        plein = true;
        break;
      }
      double part = 0.0;
      const double r = tirerRayon(&part);
      const int p = nbSpheres - 1;
      const double pas = 2 * std::sqrt(r * rayon(p));
      const bool haut[3] = {m.hautX, m.hautY, m.hautZ};
      for (int k = 0; k < 3; ++k) c[k] = haut[k] ? L[k] - r : r;
      c[axe] = centre(p, axe) + (m.montante ? pas : -pas);
      const bool auMur = m.montante ? c[axe] + r > L[axe] : c[axe] - r < 0;
      if (auMur || !estLibre(c, r)) {
        ++echecs;
        continue;
      }
      const int n = nbSpheres;
      placeSphere3D(c, r, part);
      face->emplace_back(n, n + 1);
      if (chaine)
        liste.emplace_back(n - 1, n);
      else
        liste.emplace_back(n, n + 1);
    }
    return nbSpheres - 1;
  };
  // An opening: a sphere placed without any test next to the anchor `a`,
  // spaced from it along `axe` (upwards when `montante`); the edges (a, f)
  // and (f, f + 1) go to the face list. Returns f, or -1 at capacity.
  const auto ouverture = [&](int a, int axe, bool montante, bool hautX, bool hautY, bool hautZ) {
    if (plein || !placeLibre("le remplissage des bords")) {
      plein = true;
      return -1;
    }
    double part = 0.0;
    const double r = tirerRayon(&part);
    const double pas = 2 * std::sqrt(r * rayon(a));
    const bool haut[3] = {hautX, hautY, hautZ};
    double p[3];
    for (int k = 0; k < 3; ++k) p[k] = haut[k] ? L[k] - r : r;
    p[axe] = centre(a, axe) + (montante ? pas : -pas);
    const int f = nbSpheres;
    placeSphere3D(p, r, part);
    face->emplace_back(a, f);
    face->emplace_back(f, f + 1);
    c[axe] = p[axe];
    return f;
  };
  const auto ferme = [&](std::vector<Arete>& liste, int cible) {
    if (!liste.empty()) liste.back().second = cible;
  };
  const auto ajoute = [&](std::vector<Arete>& dans, const std::vector<Arete>& liste) {
    dans.insert(dans.end(), liste.begin(), liste.end());
  };

  std::vector<Arete> m[13]; // the walks' edge lists, m[1] .. m[12]
  // Face 1 (z = 0): the four bottom edges.
  const int e1 = marche({0, true, false, false, false}, L[0], true, m[1]);
  const int e2 = marche({1, true, true, false, false}, L[1], true, m[2]);
  const int e3 = marche({0, false, false, true, false}, 0.0, true, m[3]);
  m[4].emplace_back(nbSpheres - 1, nbSpheres);
  marche({1, false, false, false, false}, centre(0, 1) + rayon(0), false, m[4]);
  ferme(m[4], 0);
  ferme(*face, 0);

  // Face 2 (x = 0): up from sphere 0, along the top, down to end(W3).
  face = &aretesFaces[1];
  const int f2 = ouverture(0, 2, true, false, false, false);
  m[5].emplace_back(0, f2);
  const int e5 = marche({2, true, false, false, false}, L[2], true, m[5]);
  const int e6 = marche({1, true, false, false, true}, L[1], true, m[6]);
  m[7].emplace_back(nbSpheres - 1, nbSpheres);
  marche({2, false, false, true, false}, centre(e3, 2) + rayon(e3), false, m[7]);
  ferme(m[7], e3);
  ferme(*face, e3);
  ajoute(*face, m[4]);

  // Face 3 (z = Lz): the three top edges not yet walked.
  face = &aretesFaces[2];
  const int f3 = ouverture(e5, 0, true, false, false, true);
  m[8].emplace_back(e5, f3);
  const int e8 = marche({0, true, false, false, true}, L[0], true, m[8]);
  const int e9 = marche({1, true, true, false, true}, L[1], true, m[9]);
  m[10].emplace_back(nbSpheres - 1, nbSpheres);
  marche({0, false, false, true, true}, centre(e6, 0) + rayon(e6), false, m[10]);
  ferme(m[10], e6);
  ferme(*face, e6);
  ajoute(*face, m[6]);

  // Face 4 (x = Lx): down from end(W8) to end(W1), up from end(W2) to end(W9).
  face = &aretesFaces[3];
  const auto debut4 = face->size();
  const int f4 = ouverture(e8, 2, false, true, false, false);
  if (f4 >= 0) m[11].assign(face->begin() + static_cast<long>(debut4), face->end());
  marche({2, false, true, false, false}, centre(e1, 2) + rayon(e1), false, m[11]);
  ferme(m[11], e1);
  ferme(*face, e1);
  ajoute(*face, m[2]);
  const auto debut5 = face->size();
  const int f5 = ouverture(e2, 2, true, true, true, false);
  if (f5 >= 0) m[12].assign(face->begin() + static_cast<long>(debut5), face->end());
  marche({2, true, true, true, false}, centre(e9, 2) - rayon(e9), false, m[12]);
  ferme(m[12], e9);
  ferme(*face, e9);
  ajoute(*face, m[9]);

  // Faces 5 (y = 0) and 6 (y = Ly) from the edge lists alone.
  for (int w : {1, 5, 8, 11}) ajoute(aretesFaces[4], m[w]);
  for (int w : {3, 7, 10, 12}) ajoute(aretesFaces[5], m[w]);

  if (plein) {
    // At capacity the lists may name spheres never placed: no face filling.
    for (auto& liste : aretesFaces) liste.clear();
    return;
  }
  for (int k = 0; k < 6; ++k) nbAretesFaces[static_cast<std::size_t>(k)] = static_cast<int>(aretesFaces[static_cast<std::size_t>(k)].size());
  for (int k = 1; k <= 6; ++k) remplirFront2D(k);
  niveauCourant3D = 0;
}
