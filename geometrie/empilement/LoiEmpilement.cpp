#include "geometrie/empilement/LoiEmpilement.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Aleatoire.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <string>

LoiEmpilementUniforme::LoiEmpilementUniforme(double inf, double sup)
{
  bornes[0] = inf;
  bornes[1] = sup;
}

double LoiEmpilementUniforme::tireValeur() { return uniformeAleatoire() * (bornes[1] - bornes[0]) + bornes[0]; }

std::unique_ptr<LoiEmpilement> creeLoiEmpilement(ManagerDeFichier* bloc)
{
  const bool maitre = estProcesseurMaitre();
  if (bloc == nullptr || !bloc->existeCle("Type"))
    ErreurFatalePartagee(maitre, "Probleme : Distribution sans type !\n");
  std::string type;
  bloc->lireCleFormatee(type, "Type");
  if (type != "Uniforme") ErreurFatalePartagee(maitre, "Distribution de type %s n'est pas repertoriee\n", type.c_str());
  if (!bloc->existeCle("Data.Bornes"))
    ErreurFatalePartagee(maitre, "Probleme : Distribution Uniforme sans Data.Bornes !\n");
  double lues[2] = {0.0, -1.0};
  double* tableau = lues;
  bloc->lireTableauxCleFormatee(&tableau, 2, "Data.Bornes");
  if (!(lues[0] <= lues[1]) || !std::isfinite(lues[0]) || !std::isfinite(lues[1]))
    ErreurFatalePartagee(maitre, "Erreur : Distribution Uniforme : Data.Bornes doit donner deux bornes croissantes\n");
  return std::make_unique<LoiEmpilementUniforme>(lues[0], lues[1]);
}
