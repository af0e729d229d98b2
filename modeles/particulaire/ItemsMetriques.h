#pragma once

// Pointwise items that build the mesh-size and metric fields of a remeshing.
// Metrics are d x d tensors stored row by row (component i d + j is row i,
// column j). Each item says which reciprocal its eigenvalues hold: 1/h or
// 1/h^2 for a size h along the eigen-direction.
//
// Every entry works on small arrays of at most 3 x 3 values on the stack:
// nothing is allocated per entry. Layouts that the views must follow (their
// number, their component counts) are checked once per sweep in prepare, and
// a fault ends the run with "Erreur :" naming the item.

#include "modeles/particulaire/ItemSolveur.h"

#include <string>
#include <vector>

class ModeleDeMouvements;
class RepereDefaut;

namespace nuv {

// Metric from sizes along the radial and tangential directions about a
// centre: 2D polar, 3D spherical; 1/s^2 along a direction of size s.
// Input 0 the entry's position, input 1 its activation (0: the entry keeps
// its metric), output 0 the metric. The centre is "Centre", or the origin of
// the frame of the motion model that "Repere" names, read at each sweep so
// that a moving frame moves the centre.
class ISMetriquePolaireSpherique : public ItemSolveur
{
public:
  static constexpr const char* nomClasse = "ISMetriquePolaireSpherique";
  explicit ISMetriquePolaireSpherique(Exemplaire e);
  ISMetriquePolaireSpherique() = default;
  explicit ISMetriquePolaireSpherique(ManagerDeFichier* bloc);

  const std::string& donneNomClasse() const override;
  ItemSolveur* CloneMDF(ManagerDeFichier* bloc) const override { return new ISMetriquePolaireSpherique(bloc); }
  ItemSolveur* Clone() const override { return new ISMetriquePolaireSpherique(); }
  void MiseEnRelation() override;
  void prepare() override;
  void calcule() override;

protected:
  // A derived class's prototype: registers under its own name, prints nothing.
  ISMetriquePolaireSpherique(Exemplaire e, const char* nom) : ItemSolveur(e, nom) {}
  // Reads "Dimension", "TaillesDeMaille" and "Repere", and "Centre" without
  // "Repere"; `dimensionImposee` > 0 refuses any other dimension.
  void lireCles(ManagerDeFichier& bloc, int dimensionImposee);
  // The frame of the model "Repere" names; a missing frame, or one of
  // fewer than d dimensions, ends the run.
  const RepereDefaut& repere() const;
  // Position input 0 minus the centre into x; false when the activation is
  // 0 (the entry is left alone).
  bool positionRelative(double* x) const;
  // Output 0 := sum over m of (1/s_m)^2 e_m e_m^T for the d unit directions.
  void ecritMetrique(const double (*directions)[3]) const;

  std::vector<double> inverseTailles;
  int dimension = 0;
  std::vector<double> centrePropre;
  std::string nomRepere;
  // The motion model "Repere" names, found at link.
  ModeleDeMouvements* modeleRepere = nullptr;
  // Set at each sweep: the centre (own, or the frame's origin) and the
  // frame's axes (null without a frame).
  const double* centre = nullptr;
  const double* axesRepere = nullptr;
};

// Metric about an axis (3D): s0 radial, s1 tangential, s2 along the axis
// ("Axes", or the first axis of the frame "Repere" names). Inputs and output
// as the polar item's.
class ISMetriqueCylindrique : public ISMetriquePolaireSpherique
{
public:
  static constexpr const char* nomClasse = "ISMetriqueCylindrique";
  explicit ISMetriqueCylindrique(Exemplaire e);
  ISMetriqueCylindrique() = default;
  explicit ISMetriqueCylindrique(ManagerDeFichier* bloc);

  const std::string& donneNomClasse() const override;
  ItemSolveur* CloneMDF(ManagerDeFichier* bloc) const override { return new ISMetriqueCylindrique(bloc); }
  ItemSolveur* Clone() const override { return new ISMetriqueCylindrique(); }
  void calcule() override;

private:
  // Rows 0 and 1 span the plane across the axis, row 2 is the axis; the
  // rows are rebuilt at every entry and kept normalised.
  double repereCylindre[3][3] = {};
};

// One constant diagonal metric, 1/s_i (not squared) on the diagonal; input 0
// the activation (0: every component of the entry is set to 0).
class ISMetriqueDiagonale : public ItemSolveurEnregistre<ISMetriqueDiagonale>
{
public:
  static constexpr const char* nomClasse = "ISMetriqueDiagonale";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISMetriqueDiagonale() = default;
  explicit ISMetriqueDiagonale(ManagerDeFichier* bloc);
  void prepare() override;
  void calcule() override;

private:
  std::vector<double> taillesDeMaille;
  int dimension = 0;
};

// A size going linearly from h1 at distance d1 to h2 at d2. Inputs: distance
// (absolute value unless "Abs" 0), h1, d1, h2, d2; output 0 the size.
class ISTailleDeMailleSelonDistance : public ItemSolveurEnregistre<ISTailleDeMailleSelonDistance>
{
public:
  static constexpr const char* nomClasse = "ISTailleDeMailleSelonDistance";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISTailleDeMailleSelonDistance() = default;
  explicit ISTailleDeMailleSelonDistance(ManagerDeFichier* bloc);
  void prepare() override;
  void calcule() override;

private:
  int valeurAbsolue = 1;
};

// A refinement factor A near a surface from its curvature: output 0 is
// scaled by A in every component, output 1 (when given) receives A. Inputs:
// distance, start and end distances, curvature, factors at zero, infinite
// and reference curvature, reference curvature.
class ISTDMCourbure : public ItemSolveurEnregistre<ISTDMCourbure>
{
public:
  static constexpr const char* nomClasse = "ISTDMCourbure";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void prepare() override;
  void calcule() override;
};

// A piecewise-constant size by the interval of |input 0|: input 1 the count
// n of intervals, then n + 1 bounds, n sizes and the size outside; exactly
// 2n + 4 inputs.
class ISTailleDeMailleParametre : public ItemSolveurEnregistre<ISTailleDeMailleParametre>
{
public:
  static constexpr const char* nomClasse = "ISTailleDeMailleParametre";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void prepare() override;
  void calcule() override;
};

// Metric near one surface (1/h along a direction of size h): across the
// normal h_n, along it h_t, blended into the isotropic 1/h_far between two
// distances. Inputs: normal (d components, d = 1 to 3), h_n, h_t, distance,
// blend start, blend end, h_far.
class ISMetriqueDistance : public ItemSolveurEnregistre<ISMetriqueDistance>
{
public:
  static constexpr const char* nomClasse = "ISMetriqueDistance";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void prepare() override;
  void calcule() override;
};

// What the two multi-surface items share: their keys, the count K of
// surfaces from the number of inputs, the selection and the direction frame.
class ItemMetriqueSurfaces : public ItemSolveur
{
public:
  ItemMetriqueSurfaces() = default;
  explicit ItemMetriqueSurfaces(ManagerDeFichier* bloc);
  void prepare() override;

protected:
  using ItemSolveur::ItemSolveur;
  // Fills `selection` with the entry's surfaces whose indicator (if any) is
  // exactly 1, whose |distance| is below `portee`, under a positive condition
  // and, with `normaleNonNulle`, whose normal has a squared length above
  // 0.001; `trie` orders them by increasing |distance|.
  void selectionne(double portee, bool normaleNonNulle, bool trie);
  // Up to min(d, 3) directions u_m with their squared lengths from the
  // normals of the selected surfaces, nearly parallel normals merged; returns
  // their count.
  int construitDirections(double (*u)[3], double* sigma) const;
  const double* normale(int j) const;
  double distance(int j) const;

  int isotrope = 0;
  int avecCondition = 0;
  int avecIndicateurs = 0;
  // Fixed in prepare from the views.
  int nbSurfaces = 0;
  int dimension = 0;
  // The selected surfaces of the entry; room for every surface is taken in
  // prepare.
  std::vector<int> selection;
};

// Several surfaces within an influence distance: their normals combined
// into up to three directions, each blended from 1/h_n to 1/h_far by the
// distance of its surface.
class ISMetriqueMultiDistances : public ItemMetriqueSurfaces
{
public:
  static constexpr const char* nomClasse = "ISMetriqueMultiDistances";
  explicit ISMetriqueMultiDistances(Exemplaire e);
  ISMetriqueMultiDistances() = default;
  explicit ISMetriqueMultiDistances(ManagerDeFichier* bloc) : ItemMetriqueSurfaces(bloc) {}
  const std::string& donneNomClasse() const override;
  ItemSolveur* CloneMDF(ManagerDeFichier* bloc) const override { return new ISMetriqueMultiDistances(bloc); }
  ItemSolveur* Clone() const override { return new ISMetriqueMultiDistances(); }
  void calcule() override;
};

// One layer of thickness L about a surface cut into N_c cells across it
// (N_c / L across, the background m0 elsewhere), scaled down to the bound
// m_max on the metric's Frobenius norm. Inputs: normal, N_c, m0, m_max, L,
// distance.
class ISMetriqueMD_S : public ItemSolveurEnregistre<ISMetriqueMD_S>
{
public:
  static constexpr const char* nomClasse = "ISMetriqueMD_S";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISMetriqueMD_S() = default;
  explicit ISMetriqueMD_S(ManagerDeFichier* bloc);
  void prepare() override;
  void calcule() override;

private:
  int isotrope = 0;
};

// Several layers, the normals combined as in the multi-distance item.
class ISMetriqueMultiMD_S : public ItemMetriqueSurfaces
{
public:
  static constexpr const char* nomClasse = "ISMetriqueMultiMD_S";
  explicit ISMetriqueMultiMD_S(Exemplaire e);
  ISMetriqueMultiMD_S() = default;
  explicit ISMetriqueMultiMD_S(ManagerDeFichier* bloc) : ItemMetriqueSurfaces(bloc) {}
  const std::string& donneNomClasse() const override;
  ItemSolveur* CloneMDF(ManagerDeFichier* bloc) const override { return new ISMetriqueMultiMD_S(bloc); }
  ItemSolveur* Clone() const override { return new ISMetriqueMultiMD_S(); }
  void calcule() override;
};

// Two metrics M1 (input 0) and M2 (input 1) of one entry combined into
// output 0 by "Methode": 1 weighted mean, 2 weighted power mean ("Exposant"),
// 3 intersection (the default), 4 M1 scaled until it holds M2, 5 mean of the
// two one-sided intersections; any other number writes zeros. Methods 3 and
// 4 reduce the pair together: with M1 = L L^T and L^-1 M2 L^-T = W diag(l) W^T,
// method 3 gives L W diag(max(1, l)) W^T L^T, whose quadratic form is the
// larger of the two along every common direction; method 4 gives r M1 with r
// the largest of 1 and the l (the l itself in 1D).
class ISIntersectionMetrique : public ItemSolveurEnregistre<ISIntersectionMetrique>
{
public:
  static constexpr const char* nomClasse = "ISIntersectionMetrique";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISIntersectionMetrique() = default;
  explicit ISIntersectionMetrique(ManagerDeFichier* bloc);
  void prepare() override;
  void calcule() override;

private:
  // Eigenvalues (ascending) into `valeurs` and eigenvectors into the rows of
  // `a` (row-major d x d, overwritten); a failure ends the run.
  void elementsPropres(int d, double* a, double* valeurs) const;
  // M := M^x through its eigen-decomposition.
  void puissance(int d, double* m, double x) const;
  // L of M1 = L L^T, or the end of the run when M1 is not positive definite.
  void cholesky(int d, double* l) const;
  // Common eigenvalues l of M1 and M2 into `valeurs`, and L W into `lw`.
  void reductionSimultanee(int d, const double* m1, const double* m2, double* lw, double* valeurs) const;

  int methodeIntersection = 3;
  double exposant = 1.0;
  int nbCoefficients = 0;
  std::vector<double> coefficients;
};

// Registration in catalogue order; each function is one contiguous run of
// the catalogue.
void enregistreItemsMetriquesAnalytiques();  // polar/spherical, diagonal, cylindrical
void enregistreItemsTaillesEtDistances();    // sizes by distance, curvature and interval; distance metrics
void enregistreItemsMetriquesCouches();      // layer metrics
void enregistreISIntersectionMetrique();

} // namespace nuv
