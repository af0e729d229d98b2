#pragma once

// The scratch element: one scalar unknown per node, the identity as element
// matrix and a zero right-hand side, whatever the element and its fields.
// Assembled, the matrix is diagonal, each node's entry the number of its
// elements; the right-hand side is zero but where conditions impose values.
// calcul_a_loc adds the identity to what a_loc holds: set_parametres zeroes
// it. "NbChampParametre" is required; it only sizes the per-field
// extraction options (all plain).

#include "solveurs/SolveurLocal.h"

#include <string>

class SolveurBrouillon : public SolveurLocal {
public:
  static const std::string nomType;

  explicit SolveurBrouillon(Exemplaire e);
  explicit SolveurBrouillon(ManagerDeFichier* bloc) : SolveurLocal(bloc) {}
  SolveurBrouillon() = default;
  SolveurBrouillon(int dimension, int nbNoeuds, int nbParametres);

  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override {}
  int calcul_b_loc_neumann() override { return 0; }
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new SolveurBrouillon(b); }
  SolveurLocal* Clone() override { return new SolveurBrouillon(); }

private:
  void dimensionne(int dimension, int nbNoeuds);

  int nn = 0;
  int d = 0;
};

void enregistreSolveurBrouillon();
