#pragma once

// The zones built from planes: nothing (ZoneVide), the points of one plane
// (ZonePlan), a convex box bounded by six planes (ZoneCube, the only one
// that moves) and a hollow cylinder between two caps (ZoneTube). Their
// on-the-plane tests use the process-wide plane tolerance (Plan::tolerance).

#include "geometrie/zones/Zone.h"
#include "maillage/Plan.h"

#include <string>
#include <vector>

class ZoneVide : public ZoneClasse<ZoneVide> {
public:
  static const std::string nomClasse;
  static const char* const messageEgalite;

  explicit ZoneVide(Exemplaire e) : ZoneClasse(e) {}
  ZoneVide() = default;

  void imprimer(std::ostream& flux) const override { imprimerBase(flux); }
  void Lire_MDF(ManagerDeFichier* bloc) override { Zone::Lire_MDF(bloc); }
  bool Contiens_tu(const Vecteur<double>&) const override { return false; }
  bool Contiens_tu(const double*, unsigned) const override { return false; }
};

// The plane read from the sub-block "plan"; it does not move.
class ZonePlan : public ZoneClasse<ZonePlan> {
public:
  static const std::string nomClasse;
  static const char* const messageEgalite;

  explicit ZonePlan(Exemplaire e) : ZoneClasse(e) {}
  ZonePlan() = default;

  void imprimer(std::ostream& flux) const override;
  void Lire_MDF(ManagerDeFichier* bloc) override;
  // On the plane (Plan::Sur_le_plan).
  bool Contiens_tu(const Vecteur<double>& x) const override { return plan.Sur_le_plan(x); }
  bool Contiens_tu(const double* x, unsigned n) const override { return plan.Sur_le_plan(x, n); }
  // (x - c) . n with the normal as read (not normalised): positive on the
  // side the normal points to.
  double Distance(const Vecteur<double>& x) const override;

  const Plan& donnePlan() const { return plan; }

private:
  Plan plan;
};

// Six planes "plan_1" .. "plan_6", normals pointing out: the box is the
// intersection of their half-spaces (a point on a face counts when that
// face's on-the-plane test accepts it). Three coordinates only. The motion
// moves the planes where they stand at every setTemps.
class ZoneCube : public ZoneClasse<ZoneCube> {
public:
  static const std::string nomClasse;
  static const char* const messageEgalite;

  explicit ZoneCube(Exemplaire e) : ZoneClasse(e) {}
  ZoneCube() = default;

  void imprimer(std::ostream& flux) const override;
  void setTemps(double t) override;
  // A missing plane stays empty (silently) and then contains no point.
  void Lire_MDF(ManagerDeFichier* bloc) override;
  bool Contiens_tu(const Vecteur<double>& x) const override { return Contiens_tu(x.element(0), x.taille()); }
  // Allocates nothing when the planes are three-dimensional.
  bool Contiens_tu(const double* x, unsigned n) const override;

  const std::vector<Plan>& donnePlans() const { return tab_plan; }

private:
  // Each plane moved by the motion at its current time.
  void deplacePlans();

  std::vector<Plan> tab_plan;  // empty until read (such a box contains nothing)
};

// A hollow cylinder: "plan" is the top cap (its point on the axis, its normal
// along the axis pointing out of the tube), "hauteur" the length towards the
// bottom cap, and a point is inside when its distance to the axis lies
// strictly between "rayon_interne" and "rayon_externe" (lengths read as
// absolute values). The tube does not move.
//
// The normal is used as read: the axis step is the integer part k of its
// length, so a normal shorter than 1 gives a tube that contains nothing.
class ZoneTube : public ZoneClasse<ZoneTube> {
public:
  static const std::string nomClasse;
  static const char* const messageEgalite;

  explicit ZoneTube(Exemplaire e) : ZoneClasse(e) {}
  ZoneTube() = default;

  void imprimer(std::ostream& flux) const override;
  void Lire_MDF(ManagerDeFichier* bloc) override;
  bool Contiens_tu(const Vecteur<double>& x) const override { return Contiens_tu(x.element(0), x.taille()); }
  bool Contiens_tu(const double* x, unsigned n) const override;

  const Plan& donnePlan() const { return plan; }
  double donneHauteur() const { return hauteur; }
  double donneRayonInterne() const { return rayon_interne; }
  double donneRayonExterne() const { return rayon_externe; }

private:
  // The bottom cap, from the top cap and the height (after every reading).
  void prepareFond();

  Plan plan;
  double hauteur = 0.0;
  double rayon_interne = 0.0;
  double rayon_externe = 0.0;
  unsigned k = 0;  // integer part of the normal's length
  Plan fond;       // through the base point, normal -n
};
