#pragma once

// Runs the cases of a parameter study, at most K at once
// ("Data.NbCalculSimultane", default 1): once a second, the lowest waiting
// case starts when fewer than K run, and a running case is finished when its
// result file D_i/<FichierResultat> exists. A case whose process ends
// without that file, or that cannot start, stops being waited for with a
// warning. Only the master starts processes and tests the files; every
// process takes the case states from it and prints the same lines.

#include "modeles/etudes/ModeleEtude.h"

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

class ModeleAPExecute : public ModeleEtude {
public:
  static constexpr const char* nomType = "ModeleAPExecute";

  // Case states.
  enum { Inactif = 0, EnCours = 1, EnAttente = 2 };

  explicit ModeleAPExecute(Exemplaire e);
  explicit ModeleAPExecute(ManagerDeFichier* bloc);
  ModeleAPExecute() = default;

  const char* getType() const override { return nomType; }
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleAPExecute(b); }
  Modele* Clone() const override { return new ModeleAPExecute(); }

  // Master: starts "sh -- D_i/<FichierALancer>" and does not wait. Every
  // process: case i is running.
  void lanceCas(int i);
  // Master: 1 when the result file of case i can be opened (case i is then
  // idle), else 0.
  int estCasFini(int i);

private:
  // Master, one cycle: starts a case when room is left, then tests the
  // running ones. States set to -1 ended without their result.
  void cycleMaitre(int simultanes, int& enCours);

  std::string fichierALancer;
  std::string fichierDonnee;
  std::string fichierResultat;
  std::vector<int> etats;            // one per member of the case family
  std::map<int, pid_t> processus;    // master: running cases' processes
  std::vector<pid_t> detaches;       // master: finished cases whose process still runs
};

void enregistreModeleAPExecute();
