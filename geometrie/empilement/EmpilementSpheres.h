#pragma once

// A packing of disks (dimension 2) or spheres (dimension 3) in the box
// [0, Lx] x [0, Ly] (x [0, Lz]), their sizes drawn from a random law. A
// volume-element generator builds one, calls remplir once, reads nbSpheres,
// centres, rayons and distancesSecurite, and deletes it.
//
// Every random value comes from the process's one generator, in an order that
// is part of each algorithm; the packing never seeds it. It runs on the
// calling process alone: every process that runs it with the same generator
// state gets the same packing, bit for bit.
//
// Built here: the object, the two-dimensional front filling (walls, then the
// interior front; the planar front also fills the faces of a box, faces 1 to
// 6), the three-dimensional front filling (edges and faces, then a front of
// triangles), the drop-and-roll generation and settling in two and three
// dimensions (ChuteRoulement3D.h), and the moving-and-enlarging of any
// packing.

#include "geometrie/empilement/GrilleEmpilement.h"
#include "geometrie/empilement/LoiEmpilement.h"

#include <array>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class ManagerDeFichier;

class EmpilementSpheres {
public:
  using Arete = std::pair<int, int>;
  using Face = std::array<int, 3>;

  // The three constructors; the blocks stay the caller's. After the laws:
  // (1) loiEnRayon, optimisation; (2) loiEnRayon, optimisation, densite (every
  // sphere volume scaled by densite); (3) the security-law block, loiEnRayon,
  // optimisation. A capacity below the laws' needs stops the job (status 1).
  EmpilementSpheres(int algorithme, int dimension, int nbSitesMax, const double* longueurs, ManagerDeFichier* blocTaille,
                    int loiEnRayon, int optimisation);
  EmpilementSpheres(int algorithme, int dimension, int nbSitesMax, const double* longueurs, ManagerDeFichier* blocTaille,
                    int loiEnRayon, int optimisation, double densite);
  EmpilementSpheres(int algorithme, int dimension, int nbSitesMax, const double* longueurs, ManagerDeFichier* blocTaille,
                    ManagerDeFichier* blocSecurite, int loiEnRayon, int optimisation);
  // The same from laws already made (owned from then on); loiSecurite may be
  // null, densite <= 0 means no density scaling (the first or third form).
  EmpilementSpheres(int algorithme, int dimension, int nbSitesMax, const double* longueurs,
                    std::unique_ptr<LoiEmpilement> loiTaille, std::unique_ptr<LoiEmpilement> loiSecurite,
                    int loiEnRayon, int optimisation, double densite = 0.0);
  EmpilementSpheres(const EmpilementSpheres&) = delete;
  EmpilementSpheres& operator=(const EmpilementSpheres&) = delete;
  ~EmpilementSpheres();

  // The generating algorithm, then the optimisation.
  void remplir();

  double rayonSphere(double volume) const;
  double volumeSphere(double rayon) const;

  // --- Steps the algorithms share ----------------------------------------
  // Effective radius of the next sphere: one draw of the size law (a volume
  // converted to a radius), plus one share of the security law when there is
  // one, times facteurEchelle. *part receives the share (0 without a law).
  double tirerRayon(double* part);
  // No placed sphere is closer to p than the sum of radii minus tolerance.
  bool estLibre(const double* p, double r) const;
  double rayonMin() const;
  double rayonMax() const;
  bool loiConstante() const;
  double distanceCentres(const double* coordonnees, int a, int b) const;
  // Indices sorted by ascending last coordinate: a quicksort whose pivot is
  // the first element of each sub-list (ties stay right of the pivot).
  void trierParHauteur(int* indices, int n) const;

  // --- Two-dimensional front filling ----------------------------------------
  void remplirBords2D();
  // Face 0: the rectangle, from the wall front. Faces 1 to 6 (dimension 3):
  // the face list aretesFaces[face - 1] becomes the working front.
  void remplirFront2D(int face);
  // Centre (face coordinates) of a disk of radius r touching (p1, r1) and
  // (p2, r2), on the side of the line p1p2 where ref lies.
  static std::array<double, 2> centreTangent(const double* p1, const double* p2, double r1, double r2, double r,
                                             const double* ref);

  // --- Two-dimensional drop-and-roll -------------------------------------
  void deposerRouler2D();
  void tasser2D();

  // --- Three-dimensional drop-and-roll -----------------------------------
  void deposerRouler3D();
  void tasser3D();

  // --- Three-dimensional front filling ------------------------------------
  // The box's corner, edge and face spheres; the face fillings leave their
  // triangles in facesFront for the interior front.
  void remplirBords3D();
  // Grows the front of triangles inwards until it is empty; with
  // cyclesAuPlus >= 0, stops after that many cycles (to step through it).
  void remplirFront3D(long long cyclesAuPlus = -1);
  // Centre of a sphere of radius r touching the three spheres (ci, ri), on
  // the side of their plane that faces the middle of the box; when no such
  // sphere exists, a centre in their plane against the widest pair.
  static std::array<double, 3> centreTangent3D(const double* longueurs, const double* c1, const double* c2,
                                               const double* c3, double r1, double r2, double r3, double r);

  // --- Moving and enlarging ---------------------------------------------
  // Moves every sphere towards the barycentre of its neighbours in the
  // weighted Delaunay triangulation, then enlarges each to its nearest one.
  void deplacerAgrandir();
  // Its two passes on given neighbour lists (by sphere index).
  void deplacerVersVoisins(const std::vector<std::vector<int>>& voisins);
  void agrandirJusquAuxVoisins(const std::vector<std::vector<int>>& voisins);

  // Searches scan every sphere rather than the grid's cells (the reference
  // the grid must agree with).
  bool rechercheExhaustive = false;

  // --- State read by callers ---------------------------------------------
  int nbSpheres = 0;
  int algorithme = 1;
  std::vector<double> rayons;            // nbSpheresMax
  std::vector<double> distancesSecurite; // nbSpheresMax, unscaled shares
  std::vector<double> centres;           // dimension per sphere: x, y (, z)
  double tolerance = 0.0;
  int dimension = 2;
  int nbSpheresMax = 0;
  int optimisation = 0;
  int loiEnRayon = 1;
  int avecDistanceSecurite = 0;
  double facteurEchelle = 1.0;
  int nbAretesFront = 0;
  int niveauCourant3D = 0;
  int nbFacesFront = 0;
  std::array<int, 6> nbAretesFaces{};
  std::vector<double> dimensions;
  std::vector<int> niveauxSpheres2D;
  std::vector<int> niveauxAretes;
  std::vector<int> niveauxSpheres3D;
  std::vector<int> niveauxFaces;
  std::vector<Arete> aretesFront;
  std::vector<Face> facesFront;
  std::array<std::vector<Arete>, 6> aretesFaces;
  std::unique_ptr<LoiEmpilement> loiTaille;
  std::unique_ptr<LoiEmpilement> loiDistanceSecurite;

private:
  void construit(int algorithme, int dimension, int nbSitesMax, const double* longueurs, int loiEnRayon,
                 int optimisation, double densite);
  double toleranceBoite() const;
  // Grid of the placed spheres, rebuilt by each operation.
  void prepareGrille();
  void ajouteGrille(int i);
  // Spheres close enough to matter for a search around p within `portee`
  // (beyond both radii), in no particular order.
  void voisins(const double* p, double portee, std::vector<int>& liste) const;
  // Calls f(i, centre, radius) for the same spheres, read from the grid's
  // cells (every sphere from the arrays when the grid is not in use); an f
  // returning a bool stops the walk with false.
  template <class F>
  void pourVoisins(const double* p, double portee, F&& f) const;
  // The same for a search that only wants the spheres it overlaps within
  // the tolerance: the grid's cells beyond their reach are left out.
  template <class F>
  void pourChevauchables(const double* p, double portee, F&& f) const;
  // Room for one more sphere; otherwise one "Attention :" line and false.
  bool placeLibre(const char* operation);
  // Closing step's offenders: every sphere the candidate overlaps, by index.
  void chevauchementsDe(const double* p, double r, std::vector<int>& liste) const;
  // Drop-and-roll of one disk (index `mobile`) among `nbCandidats` disks,
  // scanned in `ordre`; returns false when the disk ended by dropping alone.
  bool deposeEtRoule(int mobile, const int* ordre, const int* rang, int nbCandidats, bool tassement);
  double chute(int mobile, const int* ordre, const int* rang, int nbCandidats, int* c2) const;

  // Three-dimensional front: no placed sphere within rayons + r - tolerance
  // or closer (stricter than estLibre), the centre in the box widened by
  // `marge`. A non-finite centre fails. `obstacle` names a sphere to try
  // first (or -1); it comes back as a sphere the candidate overlaps, or -1
  // when none was found (free, or failed on the box).
  bool libre3D(const double* p, double r, double marge, int* obstacle) const;
  // Places sphere nbSpheres at p with radius r and share s, layers 0.
  void placeSphere3D(const double* p, double r, double s);

  GrilleEmpilement grille;
  bool grillePrete = false; // set once an operation has filled the grid
  mutable std::vector<int> tamponVoisins;
  bool capaciteSignalee = false;
  bool roulementsSignales = false;

  friend class ChuteRoulement3D;
  bool roulementsSignales3D = false;
};

template <class F>
void EmpilementSpheres::pourVoisins(const double* p, double portee, F&& f) const
{
  if (rechercheExhaustive || !grillePrete) {
    for (int i = 0; i < nbSpheres; ++i) {
      const double* c = &centres[static_cast<std::size_t>(i) * dimension];
      const double r = rayons[static_cast<std::size_t>(i)];
      if constexpr (std::is_same_v<std::invoke_result_t<F&, int, const double*, double>, bool>) {
        if (!f(i, c, r)) return;
      } else {
        f(i, c, r);
      }
    }
    return;
  }
  const double demiCote = portee + grille.rayonMaximal();
  double bas[3], haut[3];
  for (int k = 0; k < dimension; ++k) {
    bas[k] = p[k] - demiCote;
    haut[k] = p[k] + demiCote;
  }
  grille.parcourt(bas, haut, f);
}

template <class F>
void EmpilementSpheres::pourChevauchables(const double* p, double portee, F&& f) const
{
  // With a tolerance of at least 0 an overlapping sphere has its centre
  // within portee + its radius of p, inside the ball.
  if (rechercheExhaustive || !grillePrete || !(tolerance >= 0.0)) {
    pourVoisins(p, portee, f);
    return;
  }
  grille.parcourtBoule(p, portee + grille.rayonMaximal(), f);
}
