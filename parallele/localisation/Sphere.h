#pragma once

#include "maillage/Simplex.h"
#include "parallele/MaillageT.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <ostream>

namespace lot {

// Sphere enlarged by a relative tolerance t (radius times 1 + t) around an
// element, a boundary face, a mesh part or a tree region. A plain value: the
// tests compare squared distances with r2 and never take a root.
template <int d>
class Sphere
{
public:
  static constexpr int nbEnfants = 1 << d;

  // Around an element: its circumsphere. A degenerate element has none; it
  // gets the sphere about its centroid through its farthest vertex.
  Sphere(Simplex& simplex, double t)
  {
    double rayon = 0.0;
    const double mesure = simplex.calculMesure(nullptr);
    if (mesure != 0.0) simplex.centreCirconscrit(&rayon, c.data());
    if (mesure == 0.0 || !std::isfinite(rayon) || !finiCentre()) rayon = autourDesSommets(simplex, simplex.getNbNoeuds());
    fixeRayon(rayon, t);
  }
  // Around a boundary-face entry: its last vertex is the placeholder node 0,
  // so the sphere surrounds the other vertices about their centroid.
  Sphere(Simplex& simplex, double t, int /*face*/)
  {
    fixeRayon(autourDesSommets(simplex, simplex.getNbNoeuds() - 1), t);
  }
  // Around the mesh part held by this process (own and ghost nodes).
  Sphere(const KvPartitionnement::MaillageT& maillage, double t)
  {
    double rayon = 0.0;
    maillage.calculeSphereEnglobante(rayon, c.data());
    fixeRayon(rayon, t);
  }
  Sphere(double rayon, const double* centre, double t)
  {
    std::copy(centre, centre + d, c.begin());
    fixeRayon(rayon, t);
  }

  bool contient(const double* p) const { return carreDistanceCentre(p) <= r2; }
  bool intersecte(const Sphere& autre) const
  {
    return carreDistanceCentre(autre.c.data()) <= (r + autre.r) * (r + autre.r);
  }
  // Not a squared distance: negative inside, -r2 at the centre.
  double distanceMin(const double* p) const { return carreDistanceCentre(p) - r2; }
  double distanceMax(const double* p) const { return carreDistanceCentre(p) + r2; }
  // Not every point of that box is in the sphere.
  static constexpr bool cadreExact = false;
  // The children of a sphere share no interval: each is tested whole.
  static constexpr bool enfantsParAxes = false;
  // A box around the sphere, what a tree's leaves keep to scan their items
  // quickly. It is widened by far more than the rounding of contient's
  // squared distance, so that no point that test accepts lies outside.
  void cadre(double* bas, double* haut) const
  {
    for (int k = 0; k < d; ++k) {
      const double e = r + 1e-9 * (std::fabs(c[k]) + r);
      bas[k] = c[k] - e;
      haut[k] = c[k] + e;
    }
  }
  // True bounds of the squared distance from p to the points of the sphere,
  // which the nearest search of a tree prunes with: |p - c|^2 - r2 is no lower
  // bound (a small sphere near p beside a large one far from it would prune
  // the large one's region, and the faces in it).
  double borneInf(const double* p) const
  {
    const double e = std::max(0.0, std::sqrt(carreDistanceCentre(p)) - r);
    return e * e;
  }
  double borneSup(const double* p) const
  {
    const double e = std::sqrt(carreDistanceCentre(p)) + r;
    return e * e;
  }

  // The 2^d spheres circumscribing the halves of the cube that this sphere
  // circumscribes (half-side r / sqrt(d)): each of radius r / 2. Child i
  // takes on axis k the half given by bit d - 1 - k of i (axis 0 the most
  // significant). The children cover that cube, and the root's cube holds
  // the whole mesh part, so every point of the mesh stays reachable; halving
  // the radius at each level keeps the overlap of the regions bounded, where
  // children circumscribing the halves of the cube around the sphere (radius
  // sqrt(d) r / 2) would cover each point 2^d (sqrt(d) / 2)^d times more at
  // every level (5.2 in 3-D), and a tree over a large mesh could not be built.
  std::array<std::unique_ptr<Sphere>, nbEnfants> divise(double t) const
  {
    std::array<std::unique_ptr<Sphere>, nbEnfants> enfants;
    const double h = r / (2.0 * std::sqrt(static_cast<double>(d)));
    for (int i = 0; i < nbEnfants; ++i) {
      std::array<double, d> centre;
      for (int k = 0; k < d; ++k) centre[k] = c[k] + (2 * ((i >> (d - 1 - k)) & 1) - 1) * h;
      enfants[i] = std::make_unique<Sphere>(std::sqrt(static_cast<double>(d)) * h, centre.data(), t);
    }
    return enfants;
  }

  void affiche(std::ostream& flux) const
  {
    flux << "r= " << r << " c= ";
    for (int k = 0; k < d; ++k) flux << c[k] << " ";
    flux << std::endl;
  }

  double r = 0.0;
  double r2 = 0.0;
  std::array<double, d> c{};

private:
  double carreDistanceCentre(const double* p) const
  {
    double s = 0.0;
    for (int k = 0; k < d; ++k) s += (p[k] - c[k]) * (p[k] - c[k]);
    return s;
  }
  bool finiCentre() const
  {
    return std::all_of(c.begin(), c.end(), [](double x) { return std::isfinite(x); });
  }
  // Centre at the centroid of the first n vertices; returns the distance to
  // the farthest of them.
  double autourDesSommets(const Simplex& simplex, int n)
  {
    c.fill(0.0);
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < d; ++k) c[k] += simplex.donneNoeud(j)[k] / n;
    double plusGrand = 0.0;
    for (int j = 0; j < n; ++j) plusGrand = std::max(plusGrand, carreDistanceCentre(simplex.donneNoeud(j)));
    return std::sqrt(plusGrand);
  }
  void fixeRayon(double rayon, double t)
  {
    r = rayon * (1.0 + t);
    r2 = r * r;
  }
};

} // namespace lot
