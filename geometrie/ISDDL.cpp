/*
 * Passes input 1's array to the rules, checking first that it holds the d components they read.
 */
#include "geometrie/ISDDL.h"

namespace nuv {

void ISDDLChamp::calcule()
{
  exigeComposantes(entree(1), static_cast<unsigned>(regles.dimension()), "parametre", 1);
  appliqueRegles(entree(1).getValeurs());
}

void enregistreISDDL() { enregistreItem<ISDDL>(); }
void enregistreISDDLChamp() { enregistreItem<ISDDLChamp>(); }

} // namespace nuv
