#pragma once

// The model that owns the rheology law of one material phase. Its block
// "Data.LoiRheologique" is the law's block: "Type" names the law,
// "Data.Phase" and "Data.Fichier" its material data (LoiRheologique.h), and
// "NbChampParametre" with "ChampParametre" the names of the parameter fields
// (declared by "Dependance.Champ") whose values the law receives at every
// solve, the first one being the time step. Each value is the field's first
// value on the master (its constant for a field of one value), the same on
// every process. A finite-element model names its rheology models with
// "Dependance.ModeleRheologique[%d]" and hands their laws to its local solver.

#include "modeles/ModeleDeChamps.h"

#include <memory>
#include <string>
#include <vector>

class LoiRheologique;

class ModeleRheologique : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleRheologique";

  explicit ModeleRheologique(Exemplaire e);
  // Reads the name list and creates the law, which reads its material file.
  // A missing law block or count, fewer names than the count, or a law that
  // cannot be made ends the run.
  explicit ModeleRheologique(ManagerDeFichier* bloc);
  // No law: nothing to solve.
  ModeleRheologique();
  ~ModeleRheologique() override;

  const char* getType() const override { return nomType; }
  // Hands the law the parameter fields' values (none when the count is 0).
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleRheologique(b); }
  Modele* Clone() const override { return new ModeleRheologique(); }
  void ApresRemaillage(KvPartitionnement::MaillageT*, KvPartitionnement::MaillageT*) override {}
  void ApresRepartitionnement(KvPartitionnement::MaillageT*, KvPartitionnement::MaillageT*) override {}

  LoiRheologique* donneLoi() const { return loi.get(); }
  int donneNbChampParametre() const { return NbChampParametre; }
  const std::vector<std::string>& donneNomsChampsParametres() const { return nomsChampsParametres; }

private:
  // The master's first value of the field, shared with every process.
  double premiereValeur(const std::string& nomChamp) const;

  std::unique_ptr<LoiRheologique> loi;
  int NbChampParametre = 0;
  std::vector<std::string> nomsChampsParametres;
};

void enregistreModeleRheologique();
