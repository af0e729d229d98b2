#pragma once

// Collects the results of a parameter study: for every case i of the range,
// the key "Data" of the keyword file D_i/<FichierResultat> is read into the
// solution field at position i (member i of a solution family). A missing
// file, or one without "Data", leaves the field as it was, with a warning.

#include "modeles/etudes/ModeleEtude.h"

#include <string>

class ModeleAPRecupResultat : public ModeleEtude {
public:
  static constexpr const char* nomType = "ModeleAPRecupResultat";

  explicit ModeleAPRecupResultat(Exemplaire e);
  explicit ModeleAPRecupResultat(ManagerDeFichier* bloc);
  ModeleAPRecupResultat() = default;

  const char* getType() const override { return nomType; }
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleAPRecupResultat(b); }
  Modele* Clone() const override { return new ModeleAPRecupResultat(); }

  // Collective.
  void recupereResultats();

private:
  std::string fichierResultat;
};

void enregistreModeleAPRecupResultat();
