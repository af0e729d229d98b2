#pragma once

// The cross-section of a fully wiped co-rotating twin-screw element of one,
// two or three flights (Booy's self-wiping profile), shared by the screw
// element and kneading-block shapes and by the screw-element zone.
//
// Two screws of outer radius Re turn about axes a centre distance C apart.
// A section is made of tip arcs on the circle of radius Re - j (j the
// clearance), root arcs on the circle of radius Ri = C - Re, and flanks that
// are arcs of radius C centred on the outer circle. Tips are centred at the
// angles 2πm/n, roots at (2m+1)π/n. From the section point's polar angle θ
// (in [0, 2π), see maillage/AnglePolaire.h) and radius r the profile gives a
// distance h, positive outside the screw, and a plain inside test.
//
// The sectors of each flight count are laid out once, at construction, in
// the order they are tested: the first tip includes θ = 0, every later
// sector excludes its lower bound (the previous sector's upper bound) and
// includes its upper bound; the last tip ends at 2π. With α <= 0 the
// sectors overlap or invert and the first one whose test holds decides; an
// angle that is not a number lies in none.

#include <array>

class ProfilBooy
{
public:
  static constexpr double pi = 3.14159265358979323846;

  enum class Genre { pointe, fond, flanc };

  struct Secteur {
    double haut = 0.0;  // upper bound, included
    Genre genre = Genre::pointe;
    double qy = 0.0, qz = 0.0;  // flank centre, in the section plane
  };

  ProfilBooy() = default;
  // Re, C, the flight count n (as a real: the zone's count is unsigned) and
  // j; derives ψ, α, Ri and ε and lays out the sectors of 1, 2 and 3 flights
  // with them. Nothing is validated: an impossible geometry gives values
  // that are not numbers, and angles that then fall in no sector.
  ProfilBooy(double rayonExterieur, double entraxe, double nbFilets, double jeu);

  // The sector of `nbFilets` (1, 2 or 3) holding θ, or null.
  const Secteur* secteur(int nbFilets, double theta) const;

  // The profile distance at the section point (y, z) of radius r and angle
  // θ: tip r - (Re - j), root r - Ri, flank |P - Q| - (Re + Ri) corrected
  // next to the root and tip circles. False when θ lies in no sector (h is
  // then left alone).
  bool distance(int nbFilets, double y, double z, double theta, double r, double& h) const;
  // The inside test of the same sectors: tip r <= Re - j, root r <= Ri,
  // flank |P - Q| <= Re + Ri. False when θ lies in no sector.
  bool contient(int nbFilets, double y, double z, double theta, double r, bool& dedans) const;

  // An angle brought into [0, 2π) by whole turns: 2π subtracted while it is
  // at least 2π, added while it is below 0; an angle of many turns is first
  // reduced in one step, so the cost stays bounded. Not a number stays so.
  static double angleDansTour(double angle);

  double rayonExterieur = 0.0;
  double jeu = 0.0;
  double angleInterpenetration = 0.0;  // ψ = arccos(C / (2 Re))
  double angleLargeurHelice = 0.0;     // α = π/n - 2ψ, the angular width of a tip
  double rayonInterne = 0.0;           // Ri = C - Re
  double angleUsure = 0.0;             // ε, by which the clearance widens a tip on each side

private:
  void disposeSecteurs();

  // Index n - 1: 5, 9 and 13 sectors.
  std::array<std::array<Secteur, 13>, 3> secteurs{};
  std::array<int, 3> nbSecteurs{{0, 0, 0}};
};
