// A key path expands "%d" from an int: a double must not compile.
#include "donnees/ManagerDeFichier.h"

void lit(ManagerDeFichier& m)
{
  int v = 0;
#ifdef CORRECT
  m.lireCleFormatee(v, "A[%d]", 1);
#else
  m.lireCleFormatee(v, "A[%d]", 1.0);
#endif
}
