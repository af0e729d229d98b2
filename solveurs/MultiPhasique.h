#pragma once

// The composite local solver of several phases, each a velocity-pressure
// sub-solver, coupled by SolveurCouplage or SolveurCouplage_LiquideSolide.
// As PVT, but: parameter field 0 is the composite's own phase fraction f
// and the children's slices (declaration order, each its own
// "NbChampParametre") follow from field 1; a coupling solver's block
// matrices are laid out like the a_loc of the sub-models they couple (of
// equal block sizes) and land at the pair of sub-models its block pairs
// name; its right-hand sides, when it has them, go one per sub-model; the
// boundary pressure term of sub-model 0 is weighted by f and that of every
// other sub-model by 1 - f.

#include "solveurs/SolveurMultiModele.h"
#include "solveurs/TermesComposites.h"

#include <string>

class SimplexChamp;

class MultiPhasique : public SolveurMultiModele {
public:
  static const std::string nomType;
  explicit MultiPhasique(Exemplaire e);
  explicit MultiPhasique(ManagerDeFichier* bloc) : SolveurMultiModele(bloc) {}
  MultiPhasique() = default;
  ~MultiPhasique() override;

  int lireParametres(int dimension, int nbSommets, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  int calcul_b_loc_neumann() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new MultiPhasique(b); }
  SolveurLocal* Clone() override { return new MultiPhasique(); }

  // This class's sizing after the frame's, with the checks that every
  // coupling solver fits the sub-models it names.
  void initialise(int dimension, int nbSommets, int nbParametres);

  double donneFraction() const { return fraction; }

private:
  int d = 0;
  double facteur = 1.0;
  double fraction = 1.0;
  Simplex* element = nullptr;
  TabCL* conditions = nullptr;
  int nbRequis = 1;
  TermesComposites::TablesFace face;
};

void enregistreMultiPhasique();
