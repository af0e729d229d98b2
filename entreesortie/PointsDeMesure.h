#pragma once

// Points where the sensor and probe models read fields in the distributed
// mesh. Each point is reported by exactly one process, its owner: among the
// processes whose own volume elements hold the point, the one whose element
// has the smallest local number, the lowest rank among equals. Every process
// learns every owner from one all-reduction; only the owner keeps the
// element and the barycentric coordinates. A point no process holds has no
// owner and no message ever travels for it.

#include <mpi.h>

#include <vector>

class Champ_Par;
namespace KvPartitionnement {
class MaillageT;
}

class PointsDeMesure {
public:
  // `coordonnees`: nbPoints x dimension values.
  PointsDeMesure() = default;
  PointsDeMesure(int dimension, std::vector<double> coordonnees);

  int nbPoints() const { return static_cast<int>(element.size()); }
  int donneDimension() const { return dimension; }
  const double* donnePoint(int i) const { return coordonnees.data() + static_cast<std::size_t>(i) * dimension; }

  // Collective: locates every point among the own volume elements of the
  // mesh and chooses the owners. Returns the points no process holds.
  std::vector<int> localise(const KvPartitionnement::MaillageT& maillage);

  // Rank of the process that reports point i, -1 when none.
  int proprietaire(int i) const { return proprietaires[static_cast<std::size_t>(i)]; }
  bool estAMoi(int i) const { return element[static_cast<std::size_t>(i)] >= 0; }

  // On the owner of point i: the field's component values at the point,
  // interpolated in the element with the barycentric weights (the field
  // lives on the located mesh, or is a one-value field).
  std::vector<double> valeur(const Champ_Par& champ, int i) const;

  // Collective: the field's values at point i on the master, sent by the
  // owner as one message of the given tag and checked there; an empty
  // vector elsewhere, and on the master when nobody holds the point.
  std::vector<double> recueilleSurMaitre(const Champ_Par& champ, int i, int tag) const;

  // The material update of the points the owners hold: each owner locates
  // its points again in its own part of the mesh; where it finds one, the
  // point becomes the first `dimension` values of `position` interpolated
  // there. One all-reduction then gives every process the owners' new
  // points, so that the next location is the same everywhere. The owners
  // are not chosen again.
  void deplace(const KvPartitionnement::MaillageT& maillage, const Champ_Par& position);

private:
  // The point padded or cut to the mesh dimension.
  std::vector<double> pointDansMaillage(int i, int dimensionMaillage) const;

  int dimension = 0;
  std::vector<double> coordonnees;
  // Per point: this process's element holding it when it reports it, else -1.
  std::vector<int> element;
  // Per point: its dimension + 1 barycentric coordinates (mesh dimension + 1).
  std::vector<std::vector<double>> barycentriques;
  std::vector<int> proprietaires;
};
