#pragma once

// A model that runs an ordered list of other models ("Dependance.Modele[%d]",
// repeats allowed) and hands its own and inherited fields down to those that
// own fields.

#include "modeles/ModeleDeChamps.h"

#include <vector>

class ModeleDeModeles : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleDeModeles";

  // Registers "ModeleDeModeles" and prints its name line.
  explicit ModeleDeModeles(Exemplaire e);
  // Prototype of a derived class: hands its name on, printing nothing.
  ModeleDeModeles(Exemplaire e, const char* type) : ModeleDeChamps(e, type) {}
  explicit ModeleDeModeles(ManagerDeFichier* bloc) : ModeleDeChamps(bloc) {}
  ModeleDeModeles() = default;

  const char* getType() const override { return nomType; }
  void MiseEnRelation() override;
  // The banner, then every sub-model through its activity gate, in order.
  void Resoudre() override;
  Champ_Par** donneChamp(const char* nom) override { return ModeleDeChamps::donneChamp(nom); }
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleDeModeles(b); }
  Modele* Clone() const override { return new ModeleDeModeles(); }

  // Appends a model; one already listed draws a warning and is appended all
  // the same (it then runs twice per pass).
  void ajouteModele(Modele* modele);
  const std::vector<Modele*>& donneModeles() const { return modeles; }

protected:
  std::vector<Modele*> modeles;
};

void enregistreModeleDeModeles();
