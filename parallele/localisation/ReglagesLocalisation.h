#pragma once

#include <string>

class ManagerDeFichier;

namespace lot {

// The "Localisation" block of a model's "Data" block: how the model makes
// the locator of its mesh (MaillageT::creeLocalisation).
struct ReglagesLocalisation
{
  bool present = false;            // the block exists
  std::string methode;             // "Methode": "Lineaire", "Logarithmique", "LogarithmiquePar"
  std::string brique;              // "Brique": "Sphere" or "Boite"
  int tailleMax = 256;             // "TailleMax": leaf capacity of the trees
  std::string boucle = "Frontiere";  // "Boucle": region name
  int flag = 0;                    // "Flag": 0 builds the locator at once, another value defers it
};

// Reads the block from `data` (the model's "Data" block), each key optional;
// when the block exists the master prints the chosen method. A leaf capacity
// below 1 stops every process with status 1.
ReglagesLocalisation lisReglagesLocalisation(ManagerDeFichier& data, const char* nomModele);

// True when the factory (MaillageT::fabriqueLocalisation) makes a locator
// for this method and bounding object: "Lineaire" or "Logarithmique" with
// "Sphere" or "Boite", "LogarithmiquePar" with "Boite". Any other pair gives
// no locator at all, which a model should refuse before it runs.
bool existeLocalisation(const std::string& methode, const std::string& brique);

} // namespace lot
