#pragma once

// One element of a fully wiped co-rotating twin screw, in three dimensions:
// Booy's self-wiping section (geometrie/formes/ProfilBooy.h) of "nb_filet"
// flights (1, 2 or 3), outer radius "Re", centre distance "entraxe" and
// clearance "jeu", swept over 0 <= x <= "L" along the axis of the sub-block
// "plan" (its point is the element's origin, its normal the axis) and
// twisted into a helix of pitch "pas" and sense "sens" (1 direct, -1
// inverse), or kept straight for a kneading element ("MALAXEUR" YES).
//
// The element turns about its axis: at the zone's time t its angle is
// "Rotation.vitesse_rotation" * t + "rot_init" (radians), so a zone read
// once follows every later setTemps. The rigid motion of the Zone part is
// read and kept as in every zone but does not move the element.
//
// Contiens_tu is the inside test of the section's sectors; Distance is the
// section's profile distance between the end faces (negative inside) and
// ten times the axial excess beyond them. Missing keys, a flight count
// other than 1, 2 or 3 and an angle in no sector are named on the error
// stream by every process, and the run goes on.

#include "geometrie/formes/ProfilBooy.h"
#include "geometrie/zones/Zone.h"
#include "maillage/Matrice.h"
#include "maillage/Plan.h"

#include <cmath>
#include <string>

class ZoneBooy : public ZoneClasse<ZoneBooy> {
public:
  static const std::string nomClasse;
  static const char* const messageEgalite;

  explicit ZoneBooy(Exemplaire e) : ZoneClasse(e) {}
  ZoneBooy() = default;

  void imprimer(std::ostream& flux) const override;
  void Lire_MDF(ManagerDeFichier* bloc) override;
  bool Contiens_tu(const Vecteur<double>& x) const override { return Contiens_tu(x.element(0), x.taille()); }
  // Allocates nothing for a point of three coordinates.
  bool Contiens_tu(const double* x, unsigned n) const override;
  double Distance(const Vecteur<double>& x) const override { return Distance(x.element(0), x.taille()); }
  double Distance(const double* x, unsigned n) const override;

  const Plan& donnePlan() const { return plan; }
  const Matrice<double>& donneMatricePassage() const { return matrice_passage; }
  const ProfilBooy& donneProfil() const { return profil; }
  double donneVitesseRotation() const { return v_rot; }
  bool donneRotation() const { return rotation; }
  bool donneMalaxeur() const { return MALAXEUR; }
  int donneSens() const { return sens; }
  double donneRotationInitiale() const { return rot_init; }
  unsigned donneNbFilets() const { return nb_filet; }

private:
  // The element coordinates P = matrice_passage (x - o) of a global point.
  void coordonnees(const double* x, unsigned n, double P[3]) const;
  // The axial position within a pitch, x - floor(x / pas) pas.
  double dansPas(double x) const { return x - std::floor(x / pas) * pas; }
  // Turns P back by the screw's angle at its axial position xr, in place,
  // and gives the section angle θ (the "attention" line when P is not a
  // number).
  double angleSection(double P[3], double xr) const;

  Plan plan;
  double Re = 0.0;
  double entraxe = 0.0;
  double L = 0.0;
  double pas = 0.0;
  unsigned nb_filet = 0;
  double jeu = 0.0;
  int sens = 1;
  double rot_init = 0.0;
  bool MALAXEUR = false;
  ProfilBooy profil;  // ψ, α, Ri, ε and the sectors
  Matrice<double> matrice_passage = Matrice<double>::Identite(3);
  bool rotation = false;
  double v_rot = 0.0;
};
