#pragma once

// Makes the case folders of a parameter study. For every case i of the range:
// the template folder D is copied into D_i (recursively, over what is there),
// D_i/<FichierDonnee> receives the keyword text of the case's parameter field
// under the first parameter name, the old result D_i/<FichierResultat> is
// removed, and D_i/<FichierALancer> becomes the case's command file: the
// template's first 15 lines, "cd D_i/", then its next 20 lines (36 lines).
// Only the master touches the files; the others take its outcome.

#include "modeles/etudes/ModeleEtude.h"

#include <string>

class ModeleAPPreparationCas : public ModeleEtude {
public:
  static constexpr const char* nomType = "ModeleAPPreparationCas";

  explicit ModeleAPPreparationCas(Exemplaire e);
  explicit ModeleAPPreparationCas(ManagerDeFichier* bloc);
  ModeleAPPreparationCas() = default;

  const char* getType() const override { return nomType; }
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleAPPreparationCas(b); }
  Modele* Clone() const override { return new ModeleAPPreparationCas(); }

  // Collective: prepares every case of the range.
  void prepareCasUnix();

  // The command file of a case from the template's lines: 15 lines, the
  // line that enters the case folder, 20 lines; missing lines are empty, a
  // line longer than 999 bytes is cut there and the later ones are empty.
  static std::string fichierCommandes(const std::string& modele, const std::string& dossierCas);

private:
  std::string fichierALancer;  // FA
  std::string fichierDonnee;   // FD
  std::string fichierResultat; // FR
  int pause = 0;
};

void enregistreModeleAPPreparationCas();
