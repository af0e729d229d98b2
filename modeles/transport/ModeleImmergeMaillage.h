#pragma once

// The signed distance of every node of a mesh to the nearest boundary face
// of a reference mesh (the mesh of the first model in "Dependance.Modele"),
// found by a locator built on the reference mesh; from it, optionally, the
// nodes that belong to the reference region (distance >= -precision) and,
// for those, the boundary face they touch.
//
// Components form ("NbComposantesConnexes" n > 0): the mesh is made of bodies
// labelled 1..n by a node field; the nodes of body j are measured against the
// faces of the other bodies only, and touch a face only when its body is a
// master of j ("MaitreEsclave[i]= master slave").

#include "modeles/ModeleDeModeles.h"

#include <string>
#include <utility>
#include <vector>

namespace lot {
class Localisation;
}

class ModeleImmergeMaillage : public ModeleDeModeles {
public:
  static constexpr const char* nomType = "ModeleImmergeMaillage";

  explicit ModeleImmergeMaillage(Exemplaire e);
  explicit ModeleImmergeMaillage(ManagerDeFichier* bloc);
  ModeleImmergeMaillage() = default;

  const char* getType() const override { return nomType; }
  // The container's links, then the fields named by the settings.
  void MiseEnRelation() override;
  // Measures the nodes; the sub-models are not run.
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleImmergeMaillage(b); }
  Modele* Clone() const override { return new ModeleImmergeMaillage(); }

private:
  std::string methode, brique;
  int tailleMax = 256;
  std::string boucle = "Frontiere";
  lot::Localisation* localisation = nullptr; // the reference mesh's; re-fetched after every rebuild
  int nbComposantes = 0;
  std::vector<std::pair<int, int>> maitresEsclaves; // (master body, slave body)
  std::string nomDistance, nomComposantes, nomPrecision, nomAppartient, nomContact;
};

void enregistreModeleImmergeMaillage();
