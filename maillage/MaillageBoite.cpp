/*
 * Starts both corners at node 1 and widens them over the remaining nodes, leaving min and max
 * untouched when there are no nodes.
 */
#include "maillage/Maillage.h"

#include <algorithm>

void Maillage::boiteEnglobante(double* min, double* max) const
{
  const int n = donneNbNoeuds(), d = donneDimension();
  if (n < 1) return;
  std::copy(donneX(1), donneX(1) + d, min);
  std::copy(donneX(1), donneX(1) + d, max);
  for (int k = 2; k <= n; ++k) {
    const double* x = donneX(k);
    for (int j = 0; j < d; ++j) {
      min[j] = std::min(min[j], x[j]);
      max[j] = std::max(max[j], x[j]);
    }
  }
}
