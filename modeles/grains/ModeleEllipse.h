#pragma once

// Records the history of an ellipse given by the inverses of its squared
// semi-axes: at every solve the master appends "t  a" to "a_num.dat" and
// "t  b" to "b_num.dat" in the folder of the run, t the first value of the
// parameter field "Temps", 1/a^2 and 1/b^2 components 0 and 1 of "InvAxes"
// at entity 0. Activation creates the two files and the companions
// "va_num.dat" and "vb_num.dat" empty (each made as one step). Only the
// master writes; each solve appends its line to the end of the file, the
// earlier lines never rewritten. A file it cannot write is reported and
// ends the run.

#include "modeles/ModeleDeChamps.h"

class ModeleEllipse : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleEllipse";

  explicit ModeleEllipse(Exemplaire e);
  explicit ModeleEllipse(ManagerDeFichier* bloc);
  ModeleEllipse();
  ~ModeleEllipse() override;

  const char* getType() const override { return nomType; }
  void Activation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleEllipse(b); }
  Modele* Clone() const override { return new ModeleEllipse(); }

  int donneNbResolutions() const { return compteur; }

private:
  int compteur = 0; // solves since activation
};

void enregistreModeleEllipse();
