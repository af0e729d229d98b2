// A key path expands "%d" from an int: a size_t must not compile.
#include "donnees/ManagerDeFichier.h"

#include <cstddef>

bool cherche(ManagerDeFichier& m, std::size_t i)
{
#ifdef CORRECT
  return m.existeCle("Data.Point[%d]", static_cast<int>(i));
#else
  return m.existeCle("Data.Point[%d]", i);
#endif
}
