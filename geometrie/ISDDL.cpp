#include "geometrie/ISDDL.h"

#include "champs/ItemChamp.h"
#include "utilitaires/Messages.h"

namespace nuv {

void ISDDL::calcule()
{
  const auto d = static_cast<unsigned>(regles.dimension());
  exigeComposantes(sortie(0), d, "solution", 0);
  exigeComposantes(sortie(1), d, "solution", 1);
  exigeComposantes(sortie(2), 1, "solution", 2);
  // Every field rule's view must be there (entree checks the position).
  if (const int n = regles.plusGrandNumeroChamp(); n > 0) exigeComposantes(entree(n - 1), 1, "parametre", n - 1);
  const double* point = regles.aDesGeometres() ? entree(0).getValeurs() : nullptr;
  static const std::vector<ItemChamp*> aucune;
  regles.applique(point, parametres ? *parametres : aucune, sortie(0), sortie(1), sortie(2), nullptr);
}

void enregistreISDDL() { enregistreItem<ISDDL>(); }

} // namespace nuv
