#pragma once

// One sphere's descent in the three-dimensional drop-and-roll, shared by the
// generation (new spheres released above the box) and the settling (the
// spheres of a packing let fall, lowest first). The moving sphere C1 falls
// vertically onto a first sphere C2 (or the floor), rolls over C2 to a second
// obstacle C3, rolls on C2 and C3 to a third one C4, and is tested for
// stability on C2, C3 and C4; each phase may send it back to an earlier one
// with new supports until one of the endings. A side plane of the box stands
// as a support through the mirror image of C2 in it (index -1).
//
// Every position of C1 is written at once into the moving sphere's slot of
// `centres`, so that the other phases, and the next sphere, read the packing
// as it is. Candidates are scanned in the operation's order (the height order
// of the pass, or increasing index); the grid of the packing only narrows the
// set, ties still go to the candidate first in that order.

#include "maillage/Gauss.h"

#include <cstdint>
#include <vector>

class EmpilementSpheres;

// A support of the moving sphere: a sphere of the packing (its index) or the
// mirror image of one in a side plane (index -1).
struct Appui3D {
  int indice = -1;
  double c[3] = {0.0, 0.0, 0.0};
  double r = 0.0;
};

class ChuteRoulement3D {
public:
  enum class Phase { Chute, PremierRoulement, SecondRoulement, Stabilite, Fin };
  enum class Issue {
    EnCours,
    SolAuDepart,         // settling: the bottom was not above the floor
    ChuteAuSol,          // fell on the floor without meeting a sphere
    SolPremierRoulement, // rolled on C2 down to the floor
    PlanSecondRoulement, // rolled on C2 and C3 to the floor or a side plane
    Stable,
    Zone2,               // beyond the corner C2, higher than C2
    Zone23,              // beyond the side C2-C3 (generation: also a top above the box)
    LimiteStabilite,     // twentieth stability test for this sphere
    ArretPlan,           // a side plane or the floor it cannot roll along
    Degeneree,           // no finite position further on: stays at the last one
    LimitePhases,        // too many phases for one sphere: stays where it is
  };

  // `ordre` lists the `nbCandidats` candidates in scan order and `rang` gives
  // each one's position in it (both null: indices 0 to nbCandidats - 1).
  // `tassement` selects the settling's rules (the moving sphere is among the
  // candidates and skipped; a sphere on the floor does not fall) over the
  // generation's (a start below the floor stops the job).
  ChuteRoulement3D(EmpilementSpheres& empilement, bool tassement, const int* ordre, const int* rang, int nbCandidats);

  // A new moving sphere: slot `mobile` of `centres` holds its start, R1 is
  // its radius; the excluded sphere and the stability counter restart.
  void commence(int mobile, double rayon);
  // The whole descent from the dropping phase; returns its ending.
  Issue deroule();

  // The phases, each from the current state; each returns the next one
  // (Fin with `issue` set when the sphere stops).
  Phase chute();
  Phase premierRoulement();
  Phase secondRoulement();
  Phase stabilite();

  // Steps of each phase's entry, apart for the tests.
  void directionRoulement(double h, double* cosPhi, double* sinPhi) const;

  // The moving-sphere state.
  int mobile = -1;
  double C1[3] = {0.0, 0.0, 0.0};
  double R1 = 0.0;
  Appui3D C2, C3, C4;
  // The sphere the first rolling never takes as C3 (-2 none) while it rolls
  // on the support `exclueSur`: the other support of the pair it has just
  // left, which it touches where that roll starts. On any other support the
  // exclusion lapses: kept, it would let the sphere roll through that sphere.
  int exclue = -2;
  int exclueSur = -2;
  int compteurStabilite = 0;
  Issue issue = Issue::EnCours;
  long nbPhases = 0;

  // Phase entries allowed for one sphere before it is left where it is.
  static constexpr long phasesMax = 100000;

private:
  EmpilementSpheres& e;
  bool tassement;
  const int* ordre;
  const int* rang;
  int nbCandidats;
  double tol;

  int rangDe(int j) const { return rang ? rang[j] : j; }
  // Calls f(j, centre, radius) for every candidate whose centre lies within
  // `portee` plus the largest radius of `p` (and some beyond; all of them
  // without a grid); the grid's copies of the centres are those of
  // `centres`, the moving sphere's excepted.
  template <class F>
  void balaye(const double* p, double portee, F&& f) const;
  // A candidate the sphere touches where a roll starts (within the
  // tolerance) and overlaps a little further along: a contact at the start,
  // whatever the signs of its roots say. `unPeuPlusLoin(p)` gives in p the
  // position a little further along the roll.
  template <class F>
  bool contactAuDepart(const double* C, double R, F&& unPeuPlusLoin) const;
  void ecritC1();
  Phase termine(Issue fin);
  // Inverse of the 3 x 3 row-major m (the rolling frames), without allocating.
  void inverse3(const double* m, double* inverse);
  Gauss inverseur;
  std::vector<std::uint64_t> couches; // the dropping's occupied layers

};
