#pragma once

// Dirichlet conditions on the boundary of the distributed mesh by planes.
//
// The "Data" block lists planes (a point and a normal each) with the
// components they constrain and the values they impose, and a default for the
// boundary that lies on no plane. A boundary face belongs to a plane when all
// its vertices lie on it within the precision; a later plane wins over an
// earlier one. Element-wise, every appended boundary face takes the condition
// of its plane (a CLVecteurDirichlet); node-wise, every node of a boundary
// face takes the conditions of the planes of its faces merged by priority (a
// CLDirichlet): the highest priority wins, equal priorities unite their
// components and keep the smallest value of a component imposed twice.
// Faces on no plane take part with priority 2, above the planes' default 1.
// Interior nodes and volume elements keep their free condition.
//
// Plane marks of nodes shared by processes are combined over every process
// that holds one of their faces, so a shared node gets the same condition at
// every process count; only its owner writes it.
//
// A run whose inputs are, bit for bit, those of the run before on every
// process (the same mesh object, its own coordinates, its boundary-face
// rows, its ghost list and counts) and whose condition field nobody changed
// since keeps that run's conditions: they are the ones a new build would
// give. It says and warns what the build said.
//
// Keys of "Data": "Dimension" (default 2), "Plan" { "Precision" (0.0001),
// "Nombres" n m, "Plan0" .. "Plan<n-1>" (point, normal, m flags, m values),
// "Priorite" (n ints, default 1), "Defaut" (m flags, m values, default 0) }.
// No "Data" or no "Plan": nothing is imposed.

#include "conditions/ModeleConditionsLimites.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class ChampCL_Par;
class Champ_Par;
class ManagerDeFichier;
class Partitionnement;

class BorderPlan {
public:
  static constexpr int dimensionMax = 4;
  static constexpr int composantesMax = 8;

  BorderPlan() = default;
  virtual ~BorderPlan() = default;

  // Sizes beyond the arrays end the job.
  void dimensionne(int dimension, int nbComposantes);
  // Point (dimension reals), normal (dimension reals), flags, values.
  void lire(std::istream& flux);
  // Sum over the coordinates of (P_i - X_i) * N_i; the normal is not
  // normalised, so a longer normal makes the precision stricter.
  double distance(const double* X) const;
  // False when the normal is zero or not finite.
  bool aNormale() const;
  // Strictly within the precision.
  bool estSurPlan(double precision, const double* X) const;
  void donneCL(int* drapeauxSortie, double* valeursSortie) const;
  int donneDimension() const { return dimension; }
  int donneNbComposantes() const { return nbComposantes; }
  const int* donneDrapeaux() const { return drapeaux; }
  const double* donneValeurs() const { return valeurs; }

private:
  double normale[dimensionMax] = {};
  double point[dimensionMax] = {};
  int dimension = 2;
  int nbComposantes = -1;
  int drapeaux[composantesMax] = {};
  double valeurs[composantesMax] = {};
};

class Border {
public:
  // From the model's "Data" block; a plane count below 0, a component count
  // outside 0..8, a dimension above 4 or a value that does not hold what it
  // announces end every process (status 1). A missing "Plan<k>" throws the
  // value stream's "Cle introuvable".
  Border(ManagerDeFichier* data, const std::string& nomModele);
  virtual ~Border() = default;

  // Element-wise condition field: a CLVecteurDirichlet on every appended
  // boundary face. Collective.
  void appliqueSurFaces(Partitionnement* partitionnement, ChampCL_Par* champ);
  // Node-wise condition field: a CLDirichlet on every own node of a boundary
  // face. Collective.
  void appliqueSurNoeuds(Partitionnement* partitionnement, ChampCL_Par* champ);
  // What the last appliqueSurFaces (surFaces) or appliqueSurNoeuds printed,
  // again, without computing anything: the line of the build, then the
  // master's warnings for the planes on which no face lay.
  void rappelle(bool surFaces) const;

  // False when the block has no "Plan": nothing to impose.
  bool aDesPlans() const { return avecPlan; }
  int donneNbPlans() const { return nbPlans; }
  int donneNbComposantes() const { return nbComposantes; }
  int donneDimension() const { return dimension; }
  double donnePrecision() const { return precision; }
  // Entry 0: faces on no plane; entry k: plane k (1..n).
  int donnePriorite(int k) const { return priorites[k]; }
  const BorderPlan& donnePlan(int k) const { return plans[k - 1]; }

private:
  // The plane of every appended boundary face (0: none), from the plane
  // marks of the nodes; ghost marks must be their owners'.
  std::vector<int> facesSurPlans(Partitionnement* partitionnement, Champ_Par& marques) const;
  // Collective: a plane on which no boundary face of the whole mesh lies
  // imposes nothing; the master says so once per plane (a point or normal
  // mistyped, a plane off the mesh).
  void signalePlansVides(const std::vector<int>& planF);
  // The master's warnings for the planes without a face (nbFacesParPlan).
  void avertitPlansVides() const;
  // Marks of the own nodes on each plane, then sent to the ghosts; the
  // dimension is checked first. Returns the field (caller's).
  Champ_Par* marqueNoeuds(Partitionnement* partitionnement) const;

  std::string nomModele;
  bool avecPlan = false;
  // Planes 1..n at positions 0..n-1.
  std::vector<BorderPlan> plans;
  int nbPlans = 0;
  int nbComposantes = 0;
  double precision = 0.0001;
  std::vector<int> priorites;
  int dimension = 2;
  std::vector<int> drapeauxDefaut;
  std::vector<double> valeursDefaut;
  bool plansVidesSignales = false;
  // Faces of the whole mesh on each plane (entry 0: on none), from the
  // last signalePlansVides.
  std::vector<int> nbFacesParPlan;
};

class ModeleCLSurBorder : public ModeleConditionsLimites {
public:
  static constexpr const char* nomType = "ModeleCLSurBorder";

  explicit ModeleCLSurBorder(Exemplaire e);
  // Reads "Data" once here: a run that never solves the model still checks
  // (and reads) its planes.
  explicit ModeleCLSurBorder(ManagerDeFichier* bloc);
  ModeleCLSurBorder();
  ~ModeleCLSurBorder() override;

  const char* getType() const override { return nomType; }
  // The conditions of the last run kept when nothing they are made of has
  // changed (decided by every process together); otherwise free conditions,
  // then the planes of "Data".
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleCLSurBorder(b); }
  Modele* Clone() const override { return new ModeleCLSurBorder(); }

private:
  // The inputs of the last build and the condition field's stamps after it;
  // null before the first build and after a run that built nothing.
  struct Apercu;
  std::unique_ptr<Apercu> apercu;
};

void enregistreModeleCLSurBorder();
