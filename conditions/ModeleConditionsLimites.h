#pragma once

// The base of the models that compute the boundary conditions of a
// finite-element problem. It owns one ChampCL_Par on the nodes or on the
// elements of the mesh named by "Dependance.Maillage" and, at every run,
// puts it back to a free condition (CLDefault) on every entity; the
// subclass then puts its conditions on the entities it concerns.
//
// A finite-element model that names this model under "Dependance.ModeleCL"
// takes the field through donneChampCL() before each solve and hands it to
// its linear solver. The field object lives as long as the model (only its
// entries change from run to run), but a reader asks for it again after
// every run: a subclass may keep a run's conditions as they are when the
// next run would give the same ones.
//
// Keys: "Data.Entite" ("ELEMENTS" or "1": elements; any other text: nodes;
// default nodes), "Data.Champ_Externe" (non-zero: the model's own fields are
// not activated).

#include "modeles/ModeleDeChamps.h"

#include <memory>
#include <string>

class ChampCL_Par;

class ModeleConditionsLimites : public ModeleDeChamps {
public:
  // Prototype constructor of a derived class: hands the tag and the class's
  // type name on, printing nothing.
  ModeleConditionsLimites(Exemplaire e, const char* type);
  // The block constructor of ModeleDeChamps, then the keys above; the
  // condition field exists at once on its support, without partitioning.
  explicit ModeleConditionsLimites(ManagerDeFichier* bloc);
  ModeleConditionsLimites();
  // Deletes the condition field with every condition it holds.
  ~ModeleConditionsLimites() override;

  // The links of ModeleDeChamps; a mesh is required ("Probleme : le maillage
  // <nom> n'existe pas!!!" and status 1 on every process).
  void MiseEnRelation() override;
  // The own fields (unless external), then the condition field on the
  // partitioning with a CLDefault per entity.
  void Activation() override;
  // The banner, then remetConditionsLibres. Subclasses call it first.
  void Resoudre() override;

  // The condition field of the last run (of the activation before any run).
  virtual ChampCL_Par* donneChampCL() const { return champCL.get(); }

  // 0: conditions on nodes, 1: on elements.
  int donneEntite() const { return entite; }
  int donneChampExterne() const { return champExterne; }

protected:
  // Every entry of the condition field back to a free condition on the
  // current mesh, as a new field would hold them (ChampCL_Par::remetLibre).
  void remetConditionsLibres();

  // The condition field's entries of the own entities are replaced by the
  // subclass; an entry's old condition is deleted by whoever replaces it.
  std::unique_ptr<ChampCL_Par> champCL;
  int entite = 0;
  int champExterne = 0;
};
