#pragma once

#include "maillage/Localisation.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class Simplex;

namespace lot {

// Point location by a scan of every row's bounding object O (Sphere<d> or
// Boite<d>), then an exact choice among the objects that contain the point.
// Linear in the rows per query: the yardstick of the tree locators, and the
// nearest-face search of small boundaries.
template <int d, class O>
class LocalisationLineaire : public Localisation
{
public:
  LocalisationLineaire(const KvPartitionnement::MaillageT* maillage, const std::string& region, double tolerance);
  LocalisationLineaire(const KvPartitionnement::MaillageT* maillage, const std::string& region, double tolerance,
                       const ChampsExclusion* champsExclusion, int valeurExclusion);
  ~LocalisationLineaire() override;

  // Not a region test: warns and answers 1.
  int Contient(const double* point) override;
  // Among the rows whose objects contain the point, the one in which it lies
  // deepest (smallest criterion, the lowest row on a tie). With no such
  // object, dumps the point and every object and returns -1 (criterion 1e20).
  int Localise(const double* point, double* critere, double* coordonnees, int mode) override;
  // The nearest boundary face (rows read as faces), skipping excluded faces.
  int PlusProche(const double* point, double* cosinus, double* distance) override;

  std::size_t nbEntrees() const { return elements.size(); }

private:
  std::vector<O> objets;                        // owned, one per entry
  std::vector<std::pair<int, const O*>> elements;  // (row, object), ascending rows
  std::unique_ptr<Simplex> simplex;             // work geometry of one row
};

} // namespace lot
