#pragma once

// The model that owns geometres: one per block "Data.Geometre[0]",
// "Data.Geometre[1]" ... (geometrie/Geometre.h, made from its "Type"), each
// found by every model through its name (its "Nom", else its block's key).
// A name that a geometre of this model or of a model built earlier already
// bears ends the run.
//
// "Dependance.Modele[%d]" names the motion models (ModeleDeMouvements)
// whose frames the geometres may take: at activation an analytic or a
// volume-element geometre gets the frame of the first listed model whose
// frame bears the name of its "Data.Repere", and follows it from then on
// (no frame of that name ends the run). "Dependance.Geometre[%d]" and
// "DependanceModifiable.Geometre[%d]" name geometres of other models that
// this one reads (and may change). Every geometre is then linked, in block
// order.
//
// A geometre block may list flag fields "NomFlag[0]" ...: for an analytic
// geometre on a FormeNewMaillageBis they must be parameter fields of this
// model, and their node values go to the shape before each rebuild of its
// locator (its nearest-face searches skip the faces they flag).
//
// Every run lets the shape of every analytic geometre rebuild its point
// location (work only for a shape made of a mesh, collective there: every
// process runs the same model, so every process reaches it).

#include "modeles/ModeleDeChamps.h"

#include <list>
#include <string>
#include <vector>

class Geometre;
class ModeleDeMouvements;

class ModeleDeGeometres : public ModeleDeChamps
{
public:
  static constexpr const char* nomType = "ModeleDeGeometres";

  explicit ModeleDeGeometres(Exemplaire e);
  explicit ModeleDeGeometres(ManagerDeFichier* bloc);
  ModeleDeGeometres();
  ~ModeleDeGeometres() override;

  const char* getType() const override { return nomType; }
  void MiseEnRelation() override;
  void Activation() override;
  void Resoudre() override;
  // The slot of the own geometre of that name, or null.
  Geometre** donneGeometre(const char* nom) override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleDeGeometres(b); }
  Modele* Clone() const override { return new ModeleDeGeometres(); }

  std::vector<ModeleDeMouvements*> modelesMouvement;
  // Owned; a list so that the slots handed out stay valid.
  std::list<Geometre*> geometresVariables;
  std::vector<Geometre**> geometresParametres;
  std::vector<Geometre**> geometresModifiables;
  // One entry per own geometre, in the same order (empty: no flags).
  std::vector<std::vector<std::string>> nomsFlags;
};

void enregistreModeleDeGeometres();
