#pragma once

// The banner: a data file places this model first in the launcher's
// sequence, and its run prints, on the master and only when verbose, a frame
// of star lines around the product's name in block letters ("Data.Soft":
// "NUVlib", the default, or "Pilgo") and, below it, one of the module names
// the banner knows ("Data.Module": "Fluide" or "Solide"; empty, the default,
// for none). Any other name draws nothing; the star lines are always there.
// It has no fields and computes nothing.

#include "modeles/ModeleDeChamps.h"

#include <string>

class ModeleEnTete : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleEnTete";

  explicit ModeleEnTete(Exemplaire e);
  explicit ModeleEnTete(ManagerDeFichier* bloc);
  ModeleEnTete() = default;

  const char* getType() const override { return nomType; }
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleEnTete(b); }
  Modele* Clone() const override { return new ModeleEnTete(); }

private:
  std::string logiciel = "NUVlib";
  std::string module;
};

void enregistreModeleEnTete();
