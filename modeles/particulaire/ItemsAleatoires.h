#pragma once

// Random values by law: at every entry, one value drawn from the process's
// generator (utilitaires/Aleatoire.h) into component 0 of output 0. The law
// and its parameters are read once, from the item block.
//
// Every item built from a block restarts the generator from the calendar
// time in seconds, taken on the master and broadcast, so every process
// starts the same sequence and draws it along its own entries in the sweep's
// order; two items built within the same second restart it at the same
// state.

#include "modeles/particulaire/ItemSolveur.h"

#include <vector>

namespace nuv {

// "Distribution": "Uniforme" ("ValMin", "ValMax"), "Discrete" ("NbValeurs",
// evenly spaced values from "ValMin" to "ValMax" or else "Valeurs", and
// "Probs" adding up to exactly 1), "Normale" and "LogNormale" ("Moyenne",
// "EcartType" > 0; of the logarithm for the second), "Cauchy" ("Position",
// "Echelle" > 0), "Exponentielle" ("Lambda" > 0). A default item draws
// uniformly from [0, 1] without restarting the generator.
class ISVASelonDistribution : public ItemSolveurEnregistre<ISVASelonDistribution>
{
public:
  static constexpr const char* nomClasse = "ISVASelonDistribution";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISVASelonDistribution() = default;
  explicit ISVASelonDistribution(ManagerDeFichier* bloc);
  void calcule() override;

  enum Loi { Uniforme = 0, Discrete = 1, Normale = 2, LogNormale = 3, Cauchy = 4, Exponentielle = 5 };

private:
  void lireDiscrete(ManagerDeFichier& bloc);
  // Box-Muller: one standard normal deviate from two non-zero draws, the
  // first of which is `u`.
  static double normaleReduite(double u);

  double valMin = 0.0, valMax = 1.0;
  int loi = Uniforme;
  int nbValeurs = 0;
  double moyenne = 0.0, ecartType = 1.0;
  double echelle = 1.0, position = 0.0;
  double lambda = 1.0;
  // The discrete law only: nbValeurs values and their probabilities.
  std::vector<double> valeurs, probabilites;
};

} // namespace nuv
