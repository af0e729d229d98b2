#pragma once

// Follows seed points through the mesh and labels the region attached to
// each one. Every run rebuilds the mesh's point locator, locates each seed
// and moves it by the mean velocity of its element over one time step; with
// the labelling switch on, it runs the condition model once, then for each
// seed i (from 0) sets the seed indicator to 1 at the vertices of the seed's
// element, runs the finite-element model (which works on the indicator) and
// gives label i + 1 to the own nodes where the indicator came out positive
// (a later seed overwrites an earlier one). Two layers of growth then give
// the unlabelled vertices of a labelled element its label (the largest one
// where several meet), the same whatever the partition.
//
// A seed lying on a process boundary is found by several processes: the one
// where it lies deepest (smallest locator criterion, lowest rank on a tie)
// owns it, marks its element and moves it, and every process takes the new
// coordinates, so the copies never diverge.
//
// Keys: "Data.ModeleElementFini", "Data.ModeleCL", "Data.Dimension",
// "Data.Point[k]", "Data.NbChampSolution" (at least 2) and
// "Data.ChampSolution" (label ... indicator), "Data.NbChampParametre" (at
// least 3) and "Data.ChampParametre" (velocity, time step, switch), and the
// locator "Data.Transport.Methode", ".Brique", ".TailleMax".

#include "modeles/ModeleDeChamps.h"

#include <string>
#include <vector>

class ModeleComposantesConnexes : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleComposantesConnexes";

  explicit ModeleComposantesConnexes(Exemplaire e);
  // Every key of the block is checked here: a missing or impossible one
  // stops every process with status 1.
  explicit ModeleComposantesConnexes(ManagerDeFichier* bloc);
  ModeleComposantesConnexes();
  ~ModeleComposantesConnexes() override;

  const char* getType() const override { return nomType; }
  void MiseEnRelation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleComposantesConnexes(b); }
  Modele* Clone() const override { return new ModeleComposantesConnexes(); }

  const std::vector<std::vector<double>>& donneGermes() const { return germes; }

private:
  std::string nomModeleEF;
  std::string nomModeleCL;
  Modele* modeleEF = nullptr;
  Modele* modeleCL = nullptr;
  int dimension = 0;
  std::vector<std::vector<double>> germes; // "dimension" coordinates each
  std::vector<std::string> solutions;     // label first, indicator last
  std::vector<std::string> parametres;    // velocity, time step, switch
  std::string methode;
  std::string brique;
  int tailleMax = 256;
};

void enregistreModeleComposantesConnexes();
