#pragma once

// A composite local solver that computes no terms of its own: its
// sub-solvers (one sub-model of unknowns each, stacked in every node block
// in their order) and its coupling solvers, whose block matrices and two
// block right-hand sides have the size of the whole element system (the
// velocity-temperature coupling CouplagePVT is made for it). Per element
// each sub-solver's system lands in its own diagonal block and every
// coupling block is added entry by entry, after all sub-solvers.
//
// Parameter fields: each child takes, in declaration order, a consecutive
// slice as long as its own "NbChampParametre", from field 0 on; the
// composite's "NbChampParametre" covers them all.
//
// On a boundary face, each sub-model of d + 1 unknowns (velocity then
// pressure) takes the traction -p n of a pressure its condition flags with
// code 2 (TermesComposites).

#include "solveurs/SolveurMultiModele.h"
#include "solveurs/TermesComposites.h"

#include <string>

class PVT : public SolveurMultiModele {
public:
  static const std::string nomType;
  explicit PVT(Exemplaire e);
  explicit PVT(ManagerDeFichier* bloc) : SolveurMultiModele(bloc) {}
  PVT() = default;
  ~PVT() override;

  // The frame's reading and sizing, then initialise.
  int lireParametres(int dimension, int nbSommets, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  int calcul_b_loc_neumann() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new PVT(b); }
  SolveurLocal* Clone() override { return new PVT(); }

  // This class's own sizing, after the frame's: element system, face tables,
  // and the checks that every child fits the composite's layout.
  void initialise(int dimension, int nbSommets, int nbParametres);

private:
  int d = 0;
  Simplex* element = nullptr;
  TabCL* conditions = nullptr;
  int nbRequis = 0;
  // a_loc as set_parametres left it (zero): calcul_a_loc need not clear it.
  bool aLocNul = false;
  TermesComposites::TablesFace face;
};

void enregistrePVT();
