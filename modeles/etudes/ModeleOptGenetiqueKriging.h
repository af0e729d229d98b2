#pragma once

// The optimiser of the parameter-study family. Its genetic optimisation with
// kriging needs the optional library Tenvix, which this build lacks: the
// model reads its keys, links its evaluation model ("Dependance.
// ModeleCalculExt"), its termination model ("Dependance.ModeleTerminaison")
// and its counter field ("Data.NomCompteur", default "Compteur"), and its
// solve reports the missing library and ends the run with status 1.

#include "modeles/etudes/ModeleEtude.h"

#include <string>

class ModeleTerminaison;

class ModeleOptGenetiqueKriging : public ModeleEtude {
public:
  static constexpr const char* nomType = "ModeleOptGenetiqueKriging";

  explicit ModeleOptGenetiqueKriging(Exemplaire e);
  explicit ModeleOptGenetiqueKriging(ManagerDeFichier* bloc);
  ModeleOptGenetiqueKriging() = default;

  const char* getType() const override { return nomType; }
  void MiseEnRelation() override;
  void Activation() override;
  [[noreturn]] void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleOptGenetiqueKriging(b); }
  Modele* Clone() const override { return new ModeleOptGenetiqueKriging(); }

  Modele* donneModeleCalcul() const { return modeleCalcul; }
  ModeleTerminaison* donneModeleTerminaison() const { return modeleTerminaison; }
  Champ_Par* donneCompteur() const { return compteur; }

private:
  std::string nomCompteur = "Compteur";
  Champ_Par* compteur = nullptr;
  Modele* modeleCalcul = nullptr;
  ModeleTerminaison* modeleTerminaison = nullptr;
  int nbParametresOptimises = 0;
};

void enregistreModeleOptGenetiqueKriging();
