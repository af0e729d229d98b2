#include "entreesortie/TypeChampFichier.h"

#include <cstring>

TypeChampFichier typeChampFichier(const char* type)
{
  // In the order of the enumeration, which is the order of the tests.
  static const char* const prefixes[nbTypesChampFichier] = {
      "P0_Scalaire", "P0_Vecteur", "P0_Tenseur_Sym", "P0_Tenseur",   "P1_Scalaire",
      "P1_Vecteur",  "P1_Tenseur_Sym", "P1_Tenseur", "P0C_Scalaire", "P0C_Vecteur",
  };
  if (!type) return TypeChampFichier::Aucun;
  for (int i = 0; i < nbTypesChampFichier; ++i)
    if (std::strncmp(type, prefixes[i], std::strlen(prefixes[i])) == 0) return static_cast<TypeChampFichier>(i);
  return TypeChampFichier::Aucun;
}
