/*
 * Registers the prototype of the free condition and creates fresh conditions when asked by its
 * exact name; the type index stays -1 until enregistreCLDefault runs.
 */
#include "conditions/CLDefault.h"

#include "utilitaires/Drapeaux.h"

#include <cstdio>
#include <cstring>

int CLDefault::indiceType = -1;

CLDefault::CLDefault(Exemplaire e) : ConditionLimite(e)
{
  indiceType = prototypesConditions().nombre() - 1;
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ConditionLimite* CLDefault::creeSiNom(const char* nom, int) const
{
  return std::strcmp(nom, nomType) == 0 ? new CLDefault() : nullptr;
}

void enregistreCLDefault()
{
  static CLDefault prototype(exemplaire);
}
