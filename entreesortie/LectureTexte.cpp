/*
 * Copies whitespace-separated numbers from a stream into a field, entity by entity, through a map
 * that sends each value to a component or drops it.
 */
#include "entreesortie/LectureTexte.h"

#include "champs/sequentiel/Champ.h"

namespace lecture {

bool litValeurs(std::istream& flux, Champ& champ, int premier, int nombre, int parEntite, const int* composantes)
{
  double v = 0.0;
  for (int i = premier; i < premier + nombre && flux; ++i) {
    double* bloc = champ.getValeursEntite(i);
    for (int k = 0; k < parEntite && flux; ++k) {
      flux >> v;
      // The stream is tested again because a failed extraction sets v to 0, which must not be
      // stored.
      if (flux && composantes[k] >= 0) bloc[composantes[k]] = v;
    }
  }
  return static_cast<bool>(flux);
}

std::vector<int> composantesPremieres(int c, int parEntite)
{
  std::vector<int> composantes(static_cast<std::size_t>(parEntite > 0 ? parEntite : 0));
  for (int k = 0; k < parEntite; ++k) composantes[static_cast<std::size_t>(k)] = k < c ? k : -1;
  return composantes;
}

}  // namespace lecture
