/*
 * Reads the required integer keys of an item's block and ends the job, naming the item, when a key
 * is absent or a dimension is out of range. The dimension is read through lireEntierRequis, so
 * absence is refused before the range is tested.
 */
#include "materiaux/fibres/ItemFibre.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"

#include <string>

namespace nuv::fibres {

void refuseCleAbsente(const char* item, const char* cle)
{
  ErreurFatalePartagee(true, "Erreur : %s sans cle %s\n", item, cle);
}

void refuseDimension(const char* item, int d, const char* admises)
{
  ErreurFatalePartagee(true, "Erreur : l'item %s : la dimension %d n'est pas %s\n", item, d, admises);
}

int lireEntierRequis(ManagerDeFichier& bloc, const char* item, const char* cle)
{
  // The refusal does not return, so the read below runs only for a key that exists.
  if (!bloc.existeCle(std::string(cle))) refuseCleAbsente(item, cle);
  int valeur = 0;
  bloc.lireCleFormatee(valeur, std::string(cle));
  return valeur;
}

int lireDimensionRequise(ManagerDeFichier& bloc, const char* item, int dMin, int dMax)
{
  const int d = lireEntierRequis(bloc, item, "Dimension");
  if (d < dMin || d > dMax) {
    // Bounds 3 and 3 give "3", bounds 2 and 3 give "2 a 3".
    const std::string admises = dMin == dMax ? std::to_string(dMin)
                                             : std::to_string(dMin) + " a " + std::to_string(dMax);
    refuseDimension(item, d, admises.c_str());
  }
  return d;
}

} // namespace nuv::fibres
