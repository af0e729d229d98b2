#pragma once

// The work data of one increment step of ModeleCellules, shared by the step
// (ModeleCellulesPas.cpp) and its micro steps (ModeleCellulesMicroPas.cpp).
// It lives from the creation of the work data to their release, inside one
// call of ModeleCellules::incremente.
//
// Interpolating at a cell k of element e fills `x` with the centre of k,
// `lambda` with its barycentric coordinates in e (kept for the growth laws
// called next), and Ta, Tb with the end and start temperatures there.

#include "automate/ModeleCellules.h"
#include "champs/parallele/Champ_Par.h"

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

class Simplex;
class SimplexChampDefaut;
class VoisinageCellulaire;
namespace KvPartitionnement {
class MaillageT;
}

struct ModeleCellules::TravailPas {
  TravailPas(ModeleCellules& modele, Champ_Par* champFin, Champ_Par* champDebut, Champ_Par* champLevelSet);
  ~TravailPas();
  TravailPas(const TravailPas&) = delete;
  TravailPas& operator=(const TravailPas&) = delete;

  // Fills x, lambda, Ta and Tb (and phi when a level-set field is held).
  void interpole(std::uint32_t k, int e);
  // Ta only, from the end temperature.
  void interpoleFin(std::uint32_t k, int e);
  void interpoleLevelSet(int e);
  // Local indices of the vertices of e into `noeuds`: an own node keeps
  // its number (1 to nbNoeuds), a ghost comes after them.
  void noeudsElement(int e);
  bool estNoeudPropre(int n) const { return n >= 1 && n <= nbNoeuds; }

  ModeleCellules& modele;
  KvPartitionnement::MaillageT* maillage; // the model's mesh, not owned
  int dimension;
  int nbSommets;
  int nbNoeuds;
  Champ_Par* champFin;   // T_fin, not owned
  Champ_Par* champDebut; // T_deb, not owned
  Champ_Par* champLevelSet; // null without level set, not owned
  std::unique_ptr<Simplex> simplex;
  std::unique_ptr<SimplexChampDefaut> valeursFin, valeursDebut, valeursLevelSet;
  std::unique_ptr<Champ_Par> activable, activableLocal;
  std::unique_ptr<VoisinageCellulaire> voisinage;
  std::vector<double> x, lambda;
  std::vector<int> noeuds;
  std::vector<double> travailCapture; // scratch of the envelopes' capture tests
  // The spherulites of the cell being captured (grain number, object), for
  // the table of known grains when remelting frees them.
  std::vector<std::pair<int, DonneesCellulaire*>> spherolites;
  double Ta = 0.0, Tb = 0.0, phi = 0.0;
};

// True when the field's type name starts with `debut` ("P1_", "P0_").
inline bool typeCommencePar(const Champ_Par* champ, const char* debut)
{
  return std::strncmp(champ->getType(), debut, std::strlen(debut)) == 0;
}
