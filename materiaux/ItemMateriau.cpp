#include "materiaux/ItemMateriau.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <string>

namespace nuv {

double decalageTemperatureDuBloc(ManagerDeFichier* bloc)
{
  return bloc != nullptr && bloc->existeCle(std::string("LoiGenerique")) ? 0.0 : decalageCelsiusKelvin;
}

double constanteGazDuBloc(ManagerDeFichier* bloc)
{
  return bloc != nullptr && bloc->existeCle(std::string("EnergieActivationGenerique")) ? 1.0
                                                                                        : constanteGazCinetique;
}

void verifieNombreVues(const std::string& nom, std::size_t nbParametres, std::size_t parametresRequis,
                       std::size_t nbSolutions, std::size_t solutionsRequises)
{
  // Every process holds the same lists (they come from the data file) and
  // meets this before its first entry: the master speaks for all.
  if (nbParametres < parametresRequis)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : l'item %s attend au moins %zu champs parametres, il en a %zu\n",
                         nom.c_str(), parametresRequis, nbParametres);
  if (nbSolutions < solutionsRequises)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : l'item %s attend au moins %zu champs solutions, il en a %zu\n",
                         nom.c_str(), solutionsRequises, nbSolutions);
}

} // namespace nuv
