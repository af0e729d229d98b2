#pragma once

// Steering a running computation from outside. At every run the model reads
// its steering file, a keyword file ("ihm.kwd", or the value of "IHM") with
// the keys "Target[0]", "Target[1]" ... up to the first missing one, each a
// field name of the model followed by one number per component of every own
// entity (made for one-value fields); the numbers overwrite the field. A name
// that is not a field of the model is skipped. The file is read afresh at
// every run, so an edit takes effect at the next one; the master reads it and
// every process takes the same entries and numbers from it.
//
// With a field "Prompt" (then "Prompteur" and "CompteurTemps" too), the run
// pauses when Prompt is not 0 or when Prompteur equals CompteurTemps, each
// truncated toward zero: the master prints a prompt and reads a word from
// its terminal, the other processes wait for it. A batch run never pauses.

#include "modeles/ModeleDeChamps.h"

#include <string>

class ModeleInteracteur : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleInteracteur";

  explicit ModeleInteracteur(Exemplaire e);
  explicit ModeleInteracteur(ManagerDeFichier* bloc);
  ModeleInteracteur() = default;

  const char* getType() const override { return nomType; }
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleInteracteur(b); }
  Modele* Clone() const override { return new ModeleInteracteur(); }

  const std::string& donneFichierPilotage() const { return fichierPilotage; }
  // The pause rule on the first values of Prompt, Prompteur and CompteurTemps.
  static bool doitPauser(double prompt, double prompteur, double compteurTemps);

private:
  void appliqueCibles();
  void pauseEventuelle();

  std::string fichierPilotage = "ihm.kwd";
};

void enregistreModeleInteracteur();
