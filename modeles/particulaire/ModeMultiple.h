#pragma once

// Multiple mode of the models that run one operation per member r of field
// families (a name N that no field holds stands for N_0, N_1 ...):
// "Data.CalculMultiple" 1 runs every member, "Data.ChoixMultiple" C only the
// members r whose switch field C_r (a parameter field of the model) is not 0
// at entity 0 on some process. The two keys exclude each other.

#include "modeles/ModeleDeChamps.h"

#include <functional>
#include <string>
#include <vector>

class ManagerDeFichier;

// The parameter and solution fields a model names, families expanded
// (ModeleDeChamps::developpeFamilles); a name that gives no field stops the
// run ("Probleme : le champ parametre|variable <nom> n'existe pas!!!").
void resoutFamilles(const ModeleDeChamps& modele, const std::vector<std::string>& nomsParametres,
                    ModeleDeChamps::Familles& parametres, const std::vector<std::string>& nomsSolutions,
                    ModeleDeChamps::Familles& solutions);

class ModeMultiple
{
public:
  // Reads both keys of the model block; both at once end the run.
  void lit(ManagerDeFichier& bloc);
  bool estActif() const { return calculMultiple != 0 || choixMultiple; }

  using Lancement = std::function<void(std::vector<Champ_Par*>& parametres, std::vector<Champ_Par*>& solutions)>;
  // Prints the mode on the master, checks the families (each expanded
  // parameter family holds J members at least, each solution family exactly
  // J, J the size of the last expanded parameter family) and the switch
  // fields, then runs `lance` once per active member r: parameter j is
  // member r of its family when it has several, else its single field;
  // solution m is member r of family m. Collective: every process runs the
  // same members.
  void lanceInstances(const ModeleDeChamps& modele, const std::vector<std::string>& nomsParametres,
                      const ModeleDeChamps::Familles& parametres, const std::vector<std::string>& nomsSolutions,
                      const ModeleDeChamps::Familles& solutions, const Lancement& lance) const;

private:
  // Whether member r runs (an all-reduction under ChoixMultiple).
  bool instanceActive(const ModeleDeChamps& modele, int r) const;

  int calculMultiple = 0;
  bool choixMultiple = false;
  std::string nomChoix;
};
