#pragma once

// The condition model of the assembler road: at every solve it gathers the
// distributed mesh and its parameter fields onto the master, lets its
// CLassembleur compute one condition per node or element of the whole mesh
// there, and scatters the table into its ChampCL_Par; ghost nodes then take
// their owners' conditions. A finite-element model that names it under
// "Dependance.ModeleCL" takes that field through donneChampCL().
//
// Keys: "Dependance.Maillage" (the mesh model), "Dependance.Champ[%d]" (the
// parameter fields the zones may use, each once), "Data.Condition_Limite"
// (the name N of the assembler block) and "Data.N" (the block; its
// "typeEntite" ELEMENTS puts the conditions on elements, else on nodes).
//
// Only the master's assembler is named (at activation), which sends the
// master into the computing branch of Resoudre; both branches make the same
// collective calls in the same order (mesh gather, one gather per parameter
// field, the scatter, the ghost exchange). A missing key is reported and
// never stops the run: without the assembler block the master scatters a
// table of CLDefault.

#include "conditions/CLassembleur.h"
#include "conditions/ModeleConditionsLimites.h"

#include <memory>
#include <vector>

class Maillage;

class ModeleDeCL : public ModeleConditionsLimites {
public:
  static constexpr const char* nomType = "ModeleDeCL";

  explicit ModeleDeCL(Exemplaire e);
  explicit ModeleDeCL(ManagerDeFichier* bloc);
  ModeleDeCL();
  ~ModeleDeCL() override;

  const char* getType() const override { return nomType; }
  void MiseEnRelation() override;
  void Activation() override;
  // No activity test.
  void ResoudreSiActif() override { Resoudre(); }
  void Resoudre() override;
  Champ_Par** donneChamp(const char*) override { return nullptr; }
  Geometre** donneGeometre(const char*) override { return nullptr; }
  Partitionnement** donneMaillage(const char*, ModeleDeChamps*) override { return nullptr; }
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleDeCL(b); }
  Modele* Clone() const override { return new ModeleDeCL(); }

  void Lire_MDF();
  const CLassembleur& donneAssembleur() const { return assembleur; }
  // The parameter fields as they stand now (the holders are read at each
  // call), in list order.
  std::vector<Champ_Par*> donneChampsParametres() const;

private:
  // The value of "Data.Condition_Limite", empty when missing.
  std::string nomAssembleur() const;

  // The master's gathered mesh of the last solve: the assembler's zones
  // (and their characteristic functions) refer to it until the next
  // reading, so it outlives them (declared before the assembler).
  std::unique_ptr<Maillage> maillageRassemble;
  CLassembleur assembleur;
  // The holders trouveChamp gives, not the fields: a repartitioning or a
  // remeshing replaces the fields behind them.
  std::vector<Champ_Par**> ChampsParametres; // not owned
};

void enregistreModeleDeCL();
