#pragma once

// Computes a time step at each run and writes it at entity 0 of its first
// solution field: the smallest, over every entity of every process, of a
// local stability bound built from six parameter fields given by position;
// with eight parameter fields (period, current time) the step is shortened so
// that the time lands on the next multiple of the period.

#include "modeles/ModeleDeChamps.h"

#include <string>
#include <vector>

class ModeleTemporelAdaptatif : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleTemporelAdaptatif";

  explicit ModeleTemporelAdaptatif(Exemplaire e);
  // The name lists of "Data.ChampParametre" and "Data.ChampSolution".
  explicit ModeleTemporelAdaptatif(ManagerDeFichier* bloc);
  ModeleTemporelAdaptatif() = default;

  const char* getType() const override { return nomType; }
  // At least six parameter names and one solution name, all of them fields.
  void Activation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleTemporelAdaptatif(b); }
  Modele* Clone() const override { return new ModeleTemporelAdaptatif(); }

  // The landing rule on the step H at time T for the period P. The landing
  // index k (the target time is k x P) and the last period seen are shared by
  // every adaptive model of the process; a changed period keeps the target.
  static double atterrit(double pas, double periode, double temps);
  static void donneAtterrissage(double& indice, double& dernierePeriode);
  static void fixeAtterrissage(double indice, double dernierePeriode);

private:
  // The fields by position; ends the run when one is missing.
  void trouveChamps(std::vector<Champ_Par*>& parametres, Champ_Par*& solution) const;

  int nbChampSolution = 0;
  int nbChampParametre = 0;
  std::vector<std::string> nomsSolution;
  std::vector<std::string> nomsParametre;
};

void enregistreModeleTemporelAdaptatif();
