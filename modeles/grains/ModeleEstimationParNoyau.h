#pragma once

// Estimates a probability density by Gaussian kernels: the samples are the
// values of the field X at its own entities (nodes or elements), each
// component a separate one-dimensional sample, and the density of component
// k is evaluated at every sample and written to the solution field D:
//   D(i, k) = 1 / (sqrt(2 pi) h N) sum_j exp(-((X(i, k) - X(j, k)) / h)^2 / 2),
// the sum running over the N samples of every process, gathered, so that the
// estimate does not depend on the partition. The bandwidth h is the first
// value of the second parameter field; h <= 0 stops every process. Without
// any sample, D is left as it was.
//
// Keys: "Data.ChampParametre" X H, "Data.ChampSolution" D (with their counts).

#include "modeles/ModeleDeChamps.h"

#include <string>
#include <vector>

class ModeleEstimationParNoyau : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleEstimationParNoyau";

  explicit ModeleEstimationParNoyau(Exemplaire e);
  explicit ModeleEstimationParNoyau(ManagerDeFichier* bloc);
  ModeleEstimationParNoyau();
  ~ModeleEstimationParNoyau() override;

  const char* getType() const override { return nomType; }
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleEstimationParNoyau(b); }
  Modele* Clone() const override { return new ModeleEstimationParNoyau(); }

private:
  std::vector<std::string> parametres;
  std::vector<std::string> solutions;
};

void enregistreModeleEstimationParNoyau();
