// The start-up registration sequence: the single place that fixes in which
// order the prototypes of every family are built (and, with modeVerbeux set,
// listed). Each family unit provides one `enregistre...` function per class,
// which builds that class's static prototype; this table calls them in order.

#include "enregistrement/Enregistrement.h"

#include "enregistrement/Exemplaire.h"

Exemplaire exemplaire;

void enregistreExemplaires()
{
  static bool fait = false;
  if (fait) return;
  fait = true;

  // Families are appended here in registration order as they are built.

  // Modele: one heap prototype per model class, in catalogue order; each
  // enregistreModeleX() is `new ModeleX(exemplaire)`, and the class's
  // prototype constructor prints "Modele : " and its type name while verbose.
  // No model class is registered yet.
}
