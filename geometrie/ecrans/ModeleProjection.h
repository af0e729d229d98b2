#pragma once

// Transfers a zone (any kind of the zone family) onto the first modifiable
// field: an element field receives, element by element, the fraction of
// the element the zone covers (the zone rasterised into a screen over each
// process's part of the mesh, a mesh zone drawn element by element); a node
// field receives the zone's distance at every own node. When a parameter
// field bears the name "Data.NomTemps" ("Temps"), the zone is moved to its
// time before each transfer.
//
// Keys: "Data.typeZone" (the zone kind T) and its block "Data.T",
// "Data.Resolution" (pixels along the largest extent). The model's own
// problems are messages on the error stream that skip the step, as its
// users expect: a block without a zone runs its solves as "pas de
// traitement".

#include "modeles/ModeleDeChamps.h"

#include <memory>
#include <string>

class Ecran;
class Zone;

class ModeleProjection : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleProjection";

  explicit ModeleProjection(Exemplaire e);
  explicit ModeleProjection(ManagerDeFichier* bloc);
  ModeleProjection();
  ~ModeleProjection() override;

  const char* getType() const override { return nomType; }
  void Lire_MDF(ManagerDeFichier* b);
  // The mesh model's own linking; the screen waits for the distributed mesh
  // (Activation, or the next solve after a new mesh).
  void MiseEnRelation() override;
  void Activation() override;
  void ApresRemaillage(KvPartitionnement::MaillageT*, KvPartitionnement::MaillageT*) override;
  void ApresRepartitionnement(KvPartitionnement::MaillageT*, KvPartitionnement::MaillageT*) override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleProjection(b); }
  Modele* Clone() const override { return new ModeleProjection(); }

  void construitEcran();

  std::unique_ptr<Zone> zone;
  std::unique_ptr<Ecran> ecran;
  double resolution = 0.0;
  std::string nomTemps = "Temps";
};

void enregistreModeleProjection();
