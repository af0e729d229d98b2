#pragma once

// Measures the grains of one or more grain-number fields: at a node, a value
// above 0.001 of field G_k is the number (from 1) of the node's grain in set
// k, and the first value of the count field N_k is the number of grains of
// set k. The grains of all sets get one global numbering (set after set; a
// node counted in several sets belongs to the first). Each element's measure
// is shared equally among its vertices, so a grain's volume (area in 2D) is
// the sum of its nodes' shares over all processes; with "Data.RayonEq" the
// volumes become equivalent radii. Every own node of the output field V gets
// its grain's value (-1 outside every grain), the field M the mean over the
// grains of the whole domain's measure, and with "Data.SortieVolumes" and a
// counter field "Data.CompteurTemps" the master writes one line per grain to
// "VolumeGrains_<t>.txt" (or "RayonGrains_<t>.txt"), t the counter's value.
//
// Keys: "Data.ChampParametre" G N, "Data.ChampSolution" V M; a G that names
// no parameter field stands for the family G_0, G_1 ... (N likewise), and
// "Data.ChoixMultiple" C skips set k when C_k holds 0.

#include "modeles/ModeleDeChamps.h"

#include <string>
#include <vector>

class ModeleVolumeGrains : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleVolumeGrains";

  explicit ModeleVolumeGrains(Exemplaire e);
  explicit ModeleVolumeGrains(ManagerDeFichier* bloc);
  ModeleVolumeGrains();
  ~ModeleVolumeGrains() override;

  const char* getType() const override { return nomType; }
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleVolumeGrains(b); }
  Modele* Clone() const override { return new ModeleVolumeGrains(); }

private:
  struct Ensemble {
    Champ_Par* numeros = nullptr; // G_k
    int nbGrains = 0;             // from N_k
  };
  std::vector<Ensemble> listeEnsembles() const;
  // The master writes one value per line; a file it cannot write is
  // reported and the run goes on.
  void ecritFichier(const std::vector<double>& valeurs, double compteur) const;

  int nbChampSolution = 0;
  int nbChampParametre = 0;
  int rayonEq = 0;
  int sortieVolumes = 0;
  std::string nomNumeros;
  std::string nomNombres;
  std::string nomChoix;
  std::string nomCompteur;
  std::string nomSortie;
  std::string nomMoyenne;
};

void enregistreModeleVolumeGrains();
