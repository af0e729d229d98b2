#pragma once

// Conditions read from two fields at every run: the flags field (its values
// truncated toward zero) and the values field, d components each.
// On nodes every own node gets a CLDirichlet(d, flags, values), whatever the
// flags; on elements a volume element gets a CLVecteurDirichlet when its first
// flag is non-zero (else it stays free) and every appended boundary face gets
// one without that test.
//
// Keys: "Data.Dimension" (d) and "Data.ChampsParametres" (two names, kept),
// both required; "Dependance.Champ[0]" the flags field and
// "Dependance.Champ[1]" the values field, exactly two.

#include "conditions/ModeleConditionsLimites.h"

#include <string>
#include <vector>

class Champ_Par;

class ModeleCLSurChamps : public ModeleConditionsLimites {
public:
  static constexpr const char* nomType = "ModeleCLSurChamps";

  explicit ModeleCLSurChamps(Exemplaire e);
  explicit ModeleCLSurChamps(ManagerDeFichier* bloc);
  ModeleCLSurChamps() = default;

  const char* getType() const override { return nomType; }
  // The base's links, then the two dependence fields by name.
  void MiseEnRelation() override;
  // A new field of free conditions, then the conditions of the fields.
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleCLSurChamps(b); }
  Modele* Clone() const override { return new ModeleCLSurChamps(); }

  int donneDimension() const { return d; }
  const std::string& donneNomParametre(int i) const { return nomsParametres[i]; }

  // A flag value as an int: truncated toward zero, clamped to the int range;
  // a value that is not a number gives 0.
  static int drapeau(double valeur);

private:
  // Stops every process when a field cannot give d components on every
  // entity up to `dernier` on this process.
  void verifieChamps(int dernier) const;
  void imposeSurNoeuds();
  void imposeSurElements();

  int d = 0;
  std::string nomsParametres[2];
  // Slots of the flags field, then of the values field.
  std::vector<Champ_Par**> champs;
};

void enregistreModeleCLSurChamps();
