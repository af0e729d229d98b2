/*
 * Takes a cell's spherulites out of the grain table, erasing an entry when it points at that very
 * object and not merely at one with the same number.
 */
#include "automate/GermesCellule.h"

#include "automate/DonneesCellulaire.h"

void oublieSpherolite(TableGrains& table, DonneesCellulaire* donnees, int l)
{
  if (!donnees || donnees->donneTypeStructure(l) != CodeCellule::spherolite) return;
  const int* numero = donnees->donneNumeroGrain(l);
  if (!numero) return;
  auto it = table.find(*numero);
  if (it != table.end() && it->second == donnees->donneGrain(l)) table.erase(it);
}

void oublieSpherolites(TableGrains& table, DonneesCellulaire* donnees)
{
  if (!donnees) return;
  for (int l = 0; l < donnees->donneNombreStructures(); ++l) oublieSpherolite(table, donnees, l);
}
