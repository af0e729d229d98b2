#pragma once

// Turns level-set fields into signed distances to their zero contour, over
// the whole distributed mesh and without pseudo-time transport.
//
// At each solve, for each level set phi: its zero contour is cut element by
// element into pieces (segments in 2D, triangles in 3D); each process builds
// an ArbreContour over its own pieces, the contour boxes of every process are
// gathered, and each own node takes its distance to the local pieces, then,
// in a ring of P - 1 steps, asks in turn every process whose box is nearer
// than both its current distance and the cut-off. The result is
// min(r, distance to the nearest piece anywhere) for |phi| < r, and r for the
// other nodes; the value is multiplied by the factor where it equals r, takes
// the sign of phi, and goes to the solution field (own nodes, then a ghost
// update).
//
// Keys (each optional; a missing one is said once by the master):
//   Data.NbChampParametre, Data.NbChampSolution   counts (the second unused);
//   Data.ChampParametre   the level-set field, then (when the count is 2 or
//                         more) the cut-off field, then (3) the factor field;
//   Data.ChampSolution    the solution field;
//   Data.ChoixMultiple    base name of the per-function switch fields.
// A level-set name that no parameter field carries stands for its numbered
// family name_0, name_1 ... up to the first missing member; the cut-off,
// solution and switch names are numbered alike (not the factor). A switch
// name_k holding 0 skips function k. The cut-off is the first value of its
// field when above 0, else there is none (r = the largest finite double).

#include "modeles/ModeleDeChamps.h"

#include <string>
#include <vector>

class ArbreContour;

class ModeleReinitLevelSetDRT : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleReinitLevelSetDRT";

  explicit ModeleReinitLevelSetDRT(Exemplaire e);
  // Reads the names; a missing key keeps its default.
  explicit ModeleReinitLevelSetDRT(ManagerDeFichier* bloc);
  ModeleReinitLevelSetDRT();
  ~ModeleReinitLevelSetDRT() override;

  const char* getType() const override { return nomType; }
  // The base's, then the mesh: one of dimension 2 or 3 made of simplices,
  // else the run ends on every process ("Erreur :", status 1).
  void Activation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleReinitLevelSetDRT(b); }
  Modele* Clone() const override { return new ModeleReinitLevelSetDRT(); }

  // Collective. Distance of every own node (entries 1 .. node count; entry 0
  // unused) to the contour of every process, bounded by r: `arbre` holds the
  // own pieces, `boites` the contour box of each process in rank order.
  std::vector<double> calculeDistances(const ArbreContour& arbre, const std::vector<double>& boites,
                                       const Champ_Par& levelSet, double r) const;

  // Cumulative times of the four stages, in seconds.
  double donneTempsContour() const { return tempsContour; }
  double donneTempsCommunication() const { return tempsCommunication; }
  double donneTempsArbre() const { return tempsArbre; }
  double donneTempsDistance() const { return tempsDistance; }

private:
  // One level set to reinitialise: its field, its cut-off field (or null)
  // and the field that receives the distances.
  struct FonctionLevelSet {
    Champ_Par* levelSet;
    Champ_Par* coupure;
    Champ_Par* solution;
  };
  std::vector<FonctionLevelSet> listeFonctions() const;
  // A P1 scalar field on the model's mesh, else the run ends.
  void verifieChampNoeuds(const Champ_Par* champ, const std::string& nomChamp, const char* role) const;
  // The first value of a parameter field that must hold one.
  double premiereValeur(const Champ_Par* champ, const std::string& nomChamp) const;
  void reinitialise(const FonctionLevelSet& f, double facteur);

  double tempsContour = 0.0;
  double tempsCommunication = 0.0;
  double tempsArbre = 0.0;
  double tempsDistance = 0.0;
  int nbChampSolution = 0;
  int nbChampParametre = 0;
  std::string nomLevelSet;
  std::string nomCoupure;
  std::string nomFacteur;
  std::string nomSolution;
  std::string nomChoix; // switch base name
};

// The zero contour of one simplex: `sommets` its nbSommets vertices (d
// coordinates each), `phi` its vertex values. Points are collected in order:
// the strict sign changes along the edges (0,1), (0,2), ... (nbSommets-2,
// nbSommets-1), then the vertices where phi is exactly 0. Fewer than d points
// give nothing; otherwise the first d make one piece, and a tetrahedron cut
// through four edges gives both triangles of its quadrilateral. Writes the
// pieces (d x d doubles each, at most two) to `pieces` and returns their
// count.
int extraitContourElement(const double* sommets, const double* phi, int nbSommets, int dimension, double* pieces);

void enregistreModeleReinitLevelSetDRT();
