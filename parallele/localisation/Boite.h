#pragma once

#include "maillage/Simplex.h"
#include "parallele/MaillageT.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <memory>
#include <ostream>

namespace lot {

// Axis-aligned box widened by a relative tolerance t: on each axis by t times
// its side at both ends. A plain value, ci <= cs on every axis once built
// from coordinates (an empty selection leaves the empty box, ci > cs, which
// contains and meets nothing).
template <int d>
class Boite
{
public:
  static constexpr int nbEnfants = 1 << d;

  // The zero box.
  Boite() = default;
  // Around an element's vertices.
  Boite(Simplex& simplex, double t)
  {
    simplex.boiteEnglobante(ci.data(), cs.data());
    elargit(t, 0.0);
  }
  // Around a boundary-face entry: every vertex but the placeholder last one.
  // A face flat along an axis gets the thickness 2 t t L there (L its largest
  // side), so that points on it still fall inside.
  Boite(Simplex& simplex, double t, int /*face*/)
  {
    simplex.boiteEnglobanteSommets(ci.data(), cs.data());
    double L = 0.0;
    for (int k = 0; k < d; ++k) L = std::max(L, std::fabs(cs[k] - ci[k]));
    elargit(t, t * t * L);
  }
  // Around the own and ghost nodes of the mesh part.
  Boite(const KvPartitionnement::MaillageT& maillage, double t)
  {
    maillage.calculeBoiteLocale(ci.data(), cs.data());
    elargit(t, 0.0);
  }
  // Around the own and ghost nodes whose flag (by local node number) is set.
  Boite(const KvPartitionnement::MaillageT& maillage, double t, const int* drapeaux)
  {
    ci.fill(DBL_MAX);
    cs.fill(-DBL_MAX);
    maillage.calculeBoiteSelection(ci.data(), cs.data(), drapeaux);
    elargit(t, 0.0);
  }
  Boite(const double* bas, const double* haut, double t)
  {
    std::copy(bas, bas + d, ci.begin());
    std::copy(haut, haut + d, cs.begin());
    elargit(t, 0.0);
  }

  bool contient(const double* p) const
  {
    for (int k = 0; k < d; ++k)
      if (p[k] < ci[k] || p[k] > cs[k]) return false;
    return true;
  }
  bool intersecte(const Boite& autre) const
  {
    for (int k = 0; k < d; ++k)
      if (autre.cs[k] < ci[k] || cs[k] < autre.ci[k]) return false;
    return true;
  }
  // Squared distance from p to the box, 0 inside.
  double distanceMin(const double* p) const
  {
    double s = 0.0;
    for (int k = 0; k < d; ++k) {
      if (p[k] > cs[k]) s += (p[k] - cs[k]) * (p[k] - cs[k]);
      else if (p[k] < ci[k]) s += (p[k] - ci[k]) * (p[k] - ci[k]);
    }
    return s;
  }
  // Squared distance from p to the farthest corner.
  double distanceMax(const double* p) const
  {
    double s = 0.0;
    for (int k = 0; k < d; ++k) {
      const double e = std::max(std::fabs(p[k] - ci[k]), std::fabs(p[k] - cs[k]));
      s += e * e;
    }
    return s;
  }

  // The box itself: what a tree's leaves keep to scan their items quickly;
  // a point inside it is inside the object.
  static constexpr bool cadreExact = true;
  void cadre(double* bas, double* haut) const
  {
    std::copy(ci.begin(), ci.end(), bas);
    std::copy(cs.begin(), cs.end(), haut);
  }

  // A box's measures are true bounds of the squared distance already.
  double borneInf(const double* p) const { return distanceMin(p); }
  double borneSup(const double* p) const { return distanceMax(p); }

  // The 2^d half boxes, each widened by t; child i takes on axis k the half
  // given by bit d - 1 - k of i (axis 0 the most significant).
  std::array<std::unique_ptr<Boite>, nbEnfants> divise(double t) const
  {
    Boite premier, dernier;
    moities(t, premier, dernier);
    std::array<std::unique_ptr<Boite>, nbEnfants> enfants;
    for (int i = 0; i < nbEnfants; ++i) enfants[i] = std::make_unique<Boite>(enfant(premier, dernier, i));
    return enfants;
  }
  // The first and the last child of divise: on each axis the lower and the
  // upper half, widened by t. A tree's point search walks down through these
  // instead of reading its children's boxes: the same operations on the same
  // values give the children's boxes to the bit.
  void moities(double t, Boite& premier, Boite& dernier) const
  {
    for (int k = 0; k < d; ++k) {
      const double h = (cs[k] - ci[k]) / 2.0;
      // 0 h rather than nothing: an unbounded side keeps its NaN halves.
      for (Boite* b : {&premier, &dernier}) {
        b->ci[k] = ci[k] + (b == &dernier ? 1.0 : 0.0) * h;
        b->cs[k] = b->ci[k] + h;
      }
    }
    premier.elargit(t, 0.0);
    dernier.elargit(t, 0.0);
  }
  // Child i of divise from its first and last children.
  static Boite enfant(const Boite& premier, const Boite& dernier, int i)
  {
    Boite b;
    for (int k = 0; k < d; ++k) {
      const Boite& moitie = (i >> (d - 1 - k)) & 1 ? dernier : premier;
      b.ci[k] = moitie.ci[k];
      b.cs[k] = moitie.cs[k];
    }
    return b;
  }

  // The children of divise share, on each axis, the interval of their half:
  // every child on the lower half the first child's, every child on the
  // upper half the last child's. So these two tell which children hold p:
  // bit i set when child i's contient would answer true.
  static constexpr bool enfantsParAxes = true;
  static unsigned enfantsContenant(const Boite& premier, const Boite& dernier, const double* p)
  {
    unsigned masque = (1u << nbEnfants) - 1;
    for (int k = 0; k < d; ++k) {
      unsigned moitieBasse = 0;  // the children on the lower half of axis k
      for (int i = 0; i < nbEnfants; ++i)
        if (!((i >> (d - 1 - k)) & 1)) moitieBasse |= 1u << i;
      const bool bas = !(p[k] < premier.ci[k] || p[k] > premier.cs[k]);
      const bool haut = !(p[k] < dernier.ci[k] || p[k] > dernier.cs[k]);
      masque &= (bas ? moitieBasse : 0u) | (haut ? ~moitieBasse : 0u);
    }
    return masque;
  }

  void affiche(std::ostream& flux) const
  {
    flux << " dim= " << d << " ci= ";
    for (int k = 0; k < d; ++k) flux << ci[k] << " ";
    flux << " cs= ";
    for (int k = 0; k < d; ++k) flux << cs[k] << " ";
    flux << std::endl;
  }

  std::array<double, d> ci{};
  std::array<double, d> cs{};

private:
  // Widens each axis by t times its side plus `epaisseur` at both ends; an
  // empty box (nothing selected) stays empty.
  void elargit(double t, double epaisseur)
  {
    for (int k = 0; k < d; ++k) {
      if (ci[k] > cs[k]) continue;
      const double marge = t * std::fabs(cs[k] - ci[k]) + epaisseur;
      ci[k] -= marge;
      cs[k] += marge;
    }
  }
};

} // namespace lot
