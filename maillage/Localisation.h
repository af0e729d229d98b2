#pragma once

#include <cstddef>
#include <vector>

namespace KvPartitionnement {
class MaillageT;
}

namespace lot {

// One per-node array by which the nearest-face searches skip faces. It is
// indexed by local node number: own node k at k, ghost position l at
// premierIndice + nbNoeuds + l (a node field's value array, ghosts
// included); `taille` is its entry count, so that a vertex outside it is
// refused instead of read past the end.
struct ValeursExclusion
{
  const double* valeurs = nullptr;
  int taille = 0;
};
using ChampsExclusion = std::vector<ValeursExclusion>;

// One boundary face gathered by LocaliseTous: its row in the element table,
// the signed distance of the point to it and the cosine of that direction
// with the face normal.
struct FaceProche
{
  int ligne = -1;
  double distance = 0.0;
  double cosinus = 0.0;
};
using ListeFacesProches = std::vector<FaceProche>;

// Base of the point locators: finds the element of a distributed mesh that
// holds a point (with its barycentric coordinates), the boundary face nearest
// to a point, and, in the parallel form, the faces near a point and the
// distance to another process's part. A distributed mesh owns its locator and
// deletes it through this base.
//
// Element numbers are rows of the mesh's element table: the volume elements,
// then the appended boundary faces. Points are d doubles, coordinates n doubles
// (n vertices per element); the caller provides every output.
class Localisation
{
public:
  virtual ~Localisation() = default;

  // Non-zero when the point lies in the region the locator covers.
  virtual int Contient(const double* point) = 0;
  // The row holding the point, or -1; `critere` measures how far the point
  // lies from the inside of that row (0 or small inside). Larger modes ask
  // the tree locators for wider searches.
  virtual int Localise(const double* point, double* critere, double* coordonnees, int mode) = 0;
  // Localise for each of nbPoints points of `dimension` coordinates stored
  // one after the other: lignes[i], criteres[i] and the `pas` values at
  // coordonnees + i pas (pas at least a row's vertex count; dimension + 1
  // fits every row) get what Localise gives point i. The points are visited
  // along a space-filling curve, so that consecutive searches find the
  // leaves and element records of a tree locator still in the caches; each
  // search depends on its point alone, so the answers are those of the
  // one-by-one calls in any order.
  void LocaliseLot(const double* points, int nbPoints, int dimension, int mode, int* lignes, double* criteres,
                   double* coordonnees, int pas);
  // Appends the boundary faces within `rayon` of the point (skipping those
  // whose parRangee value is `exclue`) and returns the position of the
  // nearest entry of the list, or its size when none. The second and fifth
  // arguments are kept for callers and read by no locator.
  virtual std::size_t LocaliseTous(const double* point, double inutilise, double exclue, double rayon,
                                   const void* inutilise2, const double* parRangee, const double* parNoeud,
                                   ListeFacesProches& liste);
  // Row of the nearest boundary face, or -1, with its cosine and signed
  // distance.
  virtual int PlusProche(const double* point, double* cosinus, double* distance) = 0;
  // Squared distance from the point to process `rang`'s part of the mesh.
  virtual double Distance(const double* point, int rang);

  // The skipped faces of the next nearest-face searches; the arrays are not
  // owned and must outlive those searches.
  void fixeChampsExclusion(const ChampsExclusion* champs) { champsExclusion = champs; }
  void fixeValeurExclusion(int valeur) { valeurExclusion = valeur; }
  double donneTolerance() const { return tolerance; }

protected:
  Localisation(const KvPartitionnement::MaillageT* maillage, double tolerance,
               const ChampsExclusion* champsExclusion = nullptr, int valeurExclusion = 0)
      : tolerance(tolerance), maillage(maillage), champsExclusion(champsExclusion), valeurExclusion(valeurExclusion)
  {
  }
  Localisation(const Localisation&) = delete;
  Localisation& operator=(const Localisation&) = delete;

  double tolerance;                              // relative enlargement of every bounding object
  const KvPartitionnement::MaillageT* maillage;  // not owned; outlives the locator
  const ChampsExclusion* champsExclusion;        // not owned, may be null
  int valeurExclusion;
};

} // namespace lot
