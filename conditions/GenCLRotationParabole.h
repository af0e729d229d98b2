#pragma once

// The two generators that compute a velocity from each node's position: a
// rigid rotation about the normal of a plane, and a parabolic inflow through
// a rectangle. Their geometry is always given in three dimensions; on a 2-D
// mesh a node is (x0, x1, 0) and the answer keeps two components. Elements
// (dim 0) get nothing.

#include "conditions/GenCL.h"
#include "maillage/Matrice.h"
#include "maillage/Plan.h"
#include "maillage/Vecteur.h"

#include <string>

// "plan" (a sub-block: "dimension", "point", "normale") and
// "vitesse_rotation" (radians per unit of time).
//
// Steady (no TIME_DEPENDENCE, or a zero step): u = w n x (X - c), n the unit
// normal (z on a 2-D mesh), c the plane's point. With TIME_DEPENDENCE and a
// step: the displacement of the node over one step of the rotation, divided
// by the step; the rotation matrix is rebuilt when the step is set.
class GenCLvitesseRotation : public GenCLClasse<GenCLvitesseRotation> {
public:
  static const std::string nomType;

  explicit GenCLvitesseRotation(Exemplaire e) : GenCLClasse(e) {}
  GenCLvitesseRotation() = default;

  void affiche(std::ostream& flux) const override;
  void Lire_MDF(ManagerDeFichier* bloc) override;
  // Stores the step, then with TIME_DEPENDENCE rebuilds the rotation matrix
  // from the plane, the speed and the step (a normal of other than three
  // components then ends the run).
  void set_de_temps(double pas) override;
  ConditionLimite* calculeCL(const double* x, unsigned dim) override;

  const Plan& donnePlan() const { return plan; }
  double donneVitesseRotation() const { return vitesse_rotation; }
  const Matrice<double>& donneMatriceRotation() const { return rotation; }

private:
  // The plane of the "plan" block; a point or normal that holds fewer
  // numbers than the dimension announces leaves the generator incomplete.
  void litPlan(ManagerDeFichier* blocPlan);

  Plan plan;
  double vitesse_rotation = 0.0;
  Matrice<double> rotation = Matrice<double>::Identite(3);
};

// "dimension" d, then d reals for each of "centre", "DegDeLib" (a weight per
// direction), "normale" (the flow direction, not normalised) and
// "taille_plan" (full sizes of the rectangle); "debit" (flow rate).
//
// u = normale * debit / S * (1 - m^2), m the largest weighted |d_i / h_i|
// (d = X - centre, h = half sizes) and S the rectangle's area; 1 at the
// centre, 0 on the edges along a weight-1 direction, not clipped beyond.
class GenCLDebitParabole : public GenCLClasse<GenCLDebitParabole> {
public:
  static const std::string nomType;

  explicit GenCLDebitParabole(Exemplaire e) : GenCLClasse(e) {}
  GenCLDebitParabole() = default;

  void affiche(std::ostream& flux) const override;
  void Lire_MDF(ManagerDeFichier* bloc) override;
  void set_de_temps(double pas) override { GenCL::set_de_temps(pas); }
  // On a 2-D mesh the third weight of DegDeLib becomes 0 (the member).
  ConditionLimite* calculeCL(const double* x, unsigned dim) override;

  const Vecteur<double>& donneCentre() const { return centre; }
  const Vecteur<double>& donneDegDeLib() const { return DegDeLib; }
  const Vecteur<double>& donneNormale() const { return normale; }
  const Vecteur<double>& donneTaillePlan() const { return taille_plan; }
  double donneDebit() const { return debit; }

  // The rectangle's area from its three sizes, two of which are used (the
  // third, along the flow, is 0).
  static double aire(const Vecteur<double>& taille);

private:
  Vecteur<double> centre;
  Vecteur<double> DegDeLib;
  Vecteur<double> normale;
  Vecteur<double> taille_plan;
  double debit = 0.0;
};
