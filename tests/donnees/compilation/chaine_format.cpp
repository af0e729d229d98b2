// The formatting constructor of Chaine checks its arguments against the format.
#include "utilitaires/Chaine.h"

Chaine texte()
{
#ifdef CORRECT
  return Chaine("valeur %d", 42);
#else
  return Chaine("valeur %s", 42);
#endif
}
