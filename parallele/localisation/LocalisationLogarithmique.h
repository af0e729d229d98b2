#pragma once

#include "maillage/Localisation.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class Simplex;

namespace lot {

template <int d, class O>
class Arbre;

// Point location through a tree of the rows' bounding objects O (Sphere<d>
// or Boite<d>): a query visits the few leaves whose regions reach the point.
//
// Localise modes: 0 and 1 return only a row whose coordinates are all
// non-negative up to the criterion (at most 1/n); 2 falls back on the nearest
// rows when no object contains the point and returns the best even outside
// it; 3 also rounds the coordinates onto the element; 4 and more rank the
// candidates by distance and prune the fallback.
template <int d, class O>
class LocalisationLogarithmique : public Localisation
{
public:
  LocalisationLogarithmique(const KvPartitionnement::MaillageT* maillage, const std::string& region, int tailleMax,
                            double tolerance);
  // Boxes only: the root box surrounds the flagged nodes and only flagged
  // rows are located; a null selection selects everything. Prints nothing.
  LocalisationLogarithmique(const KvPartitionnement::MaillageT* maillage, const int* drapeauxNoeuds,
                            const int* drapeauxElements, const std::string& region, int tailleMax, double tolerance);
  // Rows marked by the exclusion arrays are left out of the tree; the arrays
  // also skip faces in every later PlusProche.
  LocalisationLogarithmique(const KvPartitionnement::MaillageT* maillage, const std::string& region, int tailleMax,
                            double tolerance, const ChampsExclusion* champsExclusion, int valeurExclusion);
  ~LocalisationLogarithmique() override;

  // 1 when the root object contains the point.
  int Contient(const double* point) override;
  int Localise(const double* point, double* critere, double* coordonnees, int mode) override;
  // The nearest entry read as a boundary face; outside the root object every
  // distance counts as inside (negative).
  int PlusProche(const double* point, double* cosinus, double* distance) override;

  const Arbre<d, O>& donneRacine() const { return *racine; }
  const O& donneEnglobant() const { return *englobant; }

protected:
  int tailleMax;
  std::unique_ptr<O> englobant;                    // around the located part of the mesh
  std::vector<O> objets;                           // owned, one per entry
  std::vector<std::pair<int, const O*>> elements;  // (row, object), ascending rows
  std::unique_ptr<Arbre<d, O>> racine;
  std::unique_ptr<Simplex> simplex;                // work geometry, a face one for "Surface"
  int surface = 0;
  // What the exact test of a located element reads, prepared at build so
  // that a query reads neither its vertex list nor its vertices: by row,
  // tailleAffine values each, the element's measure, its first vertex and
  // its inverse Jacobian's rows, all as the simplex computes them (the rows
  // left out of the tree are never written nor read). Null when the rows are
  // no full-dimension elements (faces, "Surface"). Like the bounding
  // objects, it holds the mesh as it was at build.
  static constexpr int tailleAffine = 1 + d + d * d;
  std::unique_ptr<double[]> affines;

private:
  // Work lists of the searches, kept to spare an allocation per point.
  std::vector<int> lignesTravail;
  std::vector<std::pair<int, double>> prochesTravail;

  void construit(const std::string& region, const int* drapeauxElements, const ChampsExclusion* exclusion,
                 bool imprime);
  void prepareAffines(bool surface);
};

} // namespace lot
