#pragma once

// Puts a population of balls onto a mesh as a level set: every entity (node
// or element centre) of the weight field W is the centre of a ball whose
// radius is W's value there. At every own entity of the level-set field F
// the model writes the largest (radius - distance to the centre) over all
// balls, positive inside their union, and the indicator I gets 1 where
// F >= 0, else 0. W and F may live on different meshes; distances use F's
// mesh dimension. The balls of every process are gathered, so a ball reaches
// the entities of every process and the result does not depend on the
// partition; without any ball, F and I are left as they were.
//
// Keys: "Data.ChampParametre" W, "Data.ChampSolution" F I (with their counts).

#include "modeles/ModeleDeChamps.h"

#include <string>
#include <vector>

class ModeleVERSurMaillage : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleVERSurMaillage";

  explicit ModeleVERSurMaillage(Exemplaire e);
  explicit ModeleVERSurMaillage(ManagerDeFichier* bloc);
  ModeleVERSurMaillage();
  ~ModeleVERSurMaillage() override;

  const char* getType() const override { return nomType; }
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleVERSurMaillage(b); }
  Modele* Clone() const override { return new ModeleVERSurMaillage(); }

private:
  std::vector<std::string> parametres;
  std::vector<std::string> solutions;
};

void enregistreModeleVERSurMaillage();
