#pragma once

#include "parallele/localisation/Boite.h"
#include "parallele/localisation/LocalisationLogarithmique.h"

#include <memory>
#include <string>
#include <vector>

namespace lot {

template <int d, class O>
class LocalisationLogarithmiquePar;

// The box tree locator plus the root box of every process, gathered once at
// construction: the distance from a point to another process's part of the
// mesh is then a local box test. Building it is collective over the parallel
// context's communicator.
template <int d>
class LocalisationLogarithmiquePar<d, Boite<d>> : public LocalisationLogarithmique<d, Boite<d>>
{
public:
  LocalisationLogarithmiquePar(const KvPartitionnement::MaillageT* maillage, const std::string& region, int tailleMax,
                               double tolerance);
  ~LocalisationLogarithmiquePar() override;

  // Appends the boundary faces whose boxes lie within `rayon` of the point,
  // with their signed distances and cosines, except a row whose `parRangee`
  // value is `exclue` and a face whose vertices all carry -1 in `parNoeud`
  // (read at local node numbers). Returns the position of the nearest entry
  // of the whole list (entries already there compete), or its size.
  std::size_t LocaliseTous(const double* point, double inutilise, double exclue, double rayon,
                           const void* inutilise2, const double* parRangee, const double* parNoeud,
                           ListeFacesProches& liste) override;
  // Squared distance from the point to process `rang`'s box, 0 inside; the
  // largest double for a rank that names no process.
  double Distance(const double* point, int rang) override;

  const std::vector<Boite<d>>& donneBoites() const { return boites; }

private:
  using Base = LocalisationLogarithmique<d, Boite<d>>;
  std::vector<Boite<d>> boites;  // by rank
};

} // namespace lot
