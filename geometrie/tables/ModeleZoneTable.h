#pragma once

// Fills one field, the solution, from a curve y(x) read at the values of
// another field, the parameter: typically a material property as a function
// of the temperature, read from a property file.
//
// Keys: "Dependance.Maillage", "Data.ChampSolution" and "Data.ChampParametre"
// (first words), and the table keys of modeles/FichierTables.h: the curve is
// the key "Data.NomCleSecondaire" ("Solide") of the block
// "Data.NomClePrimaire" (by default the solution field's name) of the table
// file, a one-value tabulated function (CourbeTabulee n x0 y0 ... for one).
//
// By the solution's type, with p_k the parameter's first component at the
// element's vertex k:
//   P1_Scalaire_Par   each vertex of each local element: y(p_k);
//   P0_Scalaire_Par   each local element: y(mean of its p_k);
//   P0_Vecteur_Par    each local element, component j of the parameter:
//                     y(component j at the element's first vertex);
//   P0C_Scalaire_Par  its value: y(the parameter's value), the parameter
//                     being one value for the whole domain.
// An element or constant parameter has the same value at every vertex.
// "Data.Operation" "Min" ("Max") writes the curve's smallest (largest)
// ordinate instead on P1, P0 and P0C scalars; "StepMode" reads the curve by
// steps on a P0C scalar. The other pairs of a type and an operation (and
// other types) leave the solution as it is. The curve holds its end values
// outside its range. Ghost copies are updated after each write.
//
// The fields are looked up by name at every run (their owners may replace
// them); the mesh is read through the mesh model's partitioning.

#include "modeles/ModeleDeChamps.h"

#include <memory>
#include <string>

class Fonction;
class ListeIndices;
class TableLineaire;

class ModeleZoneTable : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleZoneTable";

  explicit ModeleZoneTable(Exemplaire e);
  explicit ModeleZoneTable(ManagerDeFichier* bloc);
  ModeleZoneTable();
  ~ModeleZoneTable() override;

  const char* getType() const override { return nomType; }
  // The own fields, the field names, then the curve, read once. A missing
  // mesh, field, file, block or curve, an unknown operation, or fields the
  // model cannot read or write together end the run with status 1.
  void Activation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleZoneTable(b); }
  Modele* Clone() const override { return new ModeleZoneTable(); }
  void ApresRemaillage(KvPartitionnement::MaillageT*, KvPartitionnement::MaillageT*) override {}
  void ApresRepartitionnement(KvPartitionnement::MaillageT*, KvPartitionnement::MaillageT*) override {}

  // What the run writes instead of reading the curve.
  enum class Operation { Neant, Min, Max, StepMode };

private:
  struct Champs {
    Champ_Par* solution;
    Champ_Par* parametre;
  };
  // The mesh and the two fields by name, and whether Resoudre can read and
  // write them together (sized, on the model's mesh, components that fit);
  // every refusal ends the run (each process meets it alike).
  Champs champsTrouves() const;
  void verifieFormes(const Champs& champs) const;
  void remplitNoeuds(Champ_Par& solution, const Champ_Par& parametre) const;
  void remplitElements(Champ_Par& solution, const Champ_Par& parametre) const;
  void remplitConstante(Champ_Par& solution, const Champ_Par& parametre) const;
  // The local indices of element e's vertices; a vertex that is neither an
  // own nor a ghost node ends the job.
  void lisSommets(const KvPartitionnement::MaillageT& m, int e, ListeIndices& sommets) const;

  std::string nomParametre;
  std::string nomSolution;
  std::string operation = "Neant";
  Operation drapeau = Operation::Neant;
  std::unique_ptr<TableLineaire> table;
  std::unique_ptr<Fonction> courbe;
};

void enregistreModeleZoneTable();
