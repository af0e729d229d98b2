#pragma once

// Marks the zone of poor elements of the mesh: an element functional
// ("Data.SimplexSolveurFonctionnel", as for ModeleFonctionnel) evaluates a
// quality per element, the elements whose quality is below a threshold are
// flagged, the flagged zone grows by one layer of elements sharing a node
// with it, across process boundaries, and the nodes of the zone are flagged.
//
// Fields by position: own fields Q (element quality), Z (element flag), N
// (node flag); parameter fields F (what the functional reads) and s (a
// constant field: the threshold). With "Data.Optimisation" 1 only the
// elements of the previous zone (Z not 0) are evaluated, so the zone can only
// shrink; the others keep Q and Z.

#include "modeles/ModeleDeChamps.h"

#include <memory>
#include <string>
#include <vector>

namespace nuv {
class SimplexSolveurFonctionnel;
}

class ModeleZoneQualite : public ModeleDeChamps
{
public:
  static constexpr const char* nomType = "ModeleZoneQualite";

  explicit ModeleZoneQualite(Exemplaire e);
  explicit ModeleZoneQualite(ManagerDeFichier* bloc);
  ModeleZoneQualite();
  ~ModeleZoneQualite() override;

  const char* getType() const override { return nomType; }
  // The base's, then the fields' roles are checked: at least three own and
  // two parameter fields, Q and Z element fields, N a node field, s a
  // constant field, all on the model's mesh.
  void Activation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleZoneQualite(b); }
  Modele* Clone() const override { return new ModeleZoneQualite(); }

private:
  int optimisation = 0;
  std::unique_ptr<nuv::SimplexSolveurFonctionnel> fonctionnel;
};

void enregistreModeleZoneQualite();
