#pragma once

// A plane given by a point and a normal (not necessarily of unit length),
// with the point tests used by the zones, generators and screens.
// `tolerance` is process-wide: a user sets it for its own computation and
// restores the previous value afterwards.

#include "maillage/Vecteur.h"

#include <iosfwd>

class ManagerDeFichier;

class Plan {
public:
  static double tolerance;

  Plan() = default;
  Plan(const Vecteur<double>& point, const Vecteur<double>& normale) : point(point), normale(normale) {}

  // "dimension", "point", "normale"; a missing key is reported on the error
  // stream and the plane keeps its point and normal.
  void Lire_MDF(ManagerDeFichier* bloc);

  // |cos| of the angle between the normal and the direction from x to the
  // plane's point at most `tolerance`; true for a zero normal or x on the
  // point; false when the sizes differ.
  bool Sur_le_plan(const Vecteur<double>& x) const;
  bool Dans_demi_espace(const Vecteur<double>& x) const;
  // The same two tests on the n coordinates at x, with the same arithmetic
  // and without allocating (zones ask them per point).
  bool Sur_le_plan(const double* x, std::uint32_t n) const;
  bool Dans_demi_espace(const double* x, std::uint32_t n) const;
  bool Dans_demi_espace_strict(const Vecteur<double>& x) const;
  bool Dans_demi_espace_oppose(const Vecteur<double>& x) const;
  bool Dans_demi_espace_oppose_strict(const Vecteur<double>& x) const;

  bool operator==(const Plan& autre) const;
  bool operator!=(const Plan& autre) const { return !(*this == autre); }

  const Vecteur<double>& donnePoint() const { return point; }
  const Vecteur<double>& donneNormale() const { return normale; }

private:
  friend std::ostream& operator<<(std::ostream& flux, const Plan& plan);
  double produitNormal(const Vecteur<double>& x) const { return (x - point) * normale; }

  Vecteur<double> point;
  Vecteur<double> normale;
};

std::ostream& operator<<(std::ostream& flux, const Plan& plan);

// Plan::tolerance set for a scope and given back its previous value when the
// scope ends, however it ends.
class GardeTolerancePlan {
public:
  explicit GardeTolerancePlan(double t) : precedente(Plan::tolerance) { Plan::tolerance = t; }
  ~GardeTolerancePlan() { Plan::tolerance = precedente; }
  GardeTolerancePlan(const GardeTolerancePlan&) = delete;
  GardeTolerancePlan& operator=(const GardeTolerancePlan&) = delete;

private:
  double precedente;
};
