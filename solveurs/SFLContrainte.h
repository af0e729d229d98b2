#pragma once

// The traction face solvers, on the mesh's boundary faces (face kind 0):
// SFLContrainte, a pressure p along the face's unit normal n (the normal
// Simplex::normaleUnitaire gives the face simplex, turned towards the
// element's vertex off the face when the row holds it: into the body, so a
// positive p presses on it, on elements of either orientation), and
// SFLContrainteVect, a traction vector t of at least d components. On a
// loaded face (below)
//
//   b(i, k) += |F| sum_q w_q p(x_q) phi_i(x_q) n_k     (SFLContrainte),
//   b(i, k) += |F| sum_q w_q t_k(x_q) phi_i(x_q)       (SFLContrainteVect),
//
// for the d face nodes i and the first d components k that the row's
// conditions leave free; the last slot of the row and the components beyond d
// get nothing, and the face matrix stays zero.
//
// Parameter fields: 0 the load (p, or t), 1 the loaded-node indicator. A
// face is loaded when the indicator's first component, truncated toward
// zero, sums to d over its d nodes (so 0.999 counts as 0). The block needs
// "NbChampParametre" of at least 2.

#include "solveurs/SolveurFrontiereLocal.h"

#include <string>
#include <vector>

class SFLContrainte : public SolveurFrontiereLocal {
public:
  static const std::string nomType;

  explicit SFLContrainte(Exemplaire e);
  explicit SFLContrainte(ManagerDeFichier* b) : SolveurFrontiereLocal(b) {}
  SFLContrainte() = default;
  SFLContrainte(int dimension, int nbSommets);

  void initialise(int dimension, int nbSommets) override;
  int set_parametres(Simplex* face, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override {}
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurFrontiereLocal* CloneMDF(ManagerDeFichier* b) override { return new SFLContrainte(b); }
  SolveurFrontiereLocal* Clone() override { return new SFLContrainte(); }

private:
  SimplexChamp* champPression = nullptr;
  SimplexChamp* champIndicateur = nullptr;
  std::vector<double> valeurs;  // the pressure at the face points
  std::vector<double> travail;
  double normale[3] = {};
};

class SFLContrainteVect : public SolveurFrontiereLocal {
public:
  static const std::string nomType;

  explicit SFLContrainteVect(Exemplaire e);
  explicit SFLContrainteVect(ManagerDeFichier* b) : SolveurFrontiereLocal(b) {}
  SFLContrainteVect() = default;
  SFLContrainteVect(int dimension, int nbSommets);

  void initialise(int dimension, int nbSommets) override;
  int set_parametres(Simplex* face, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override {}
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurFrontiereLocal* CloneMDF(ManagerDeFichier* b) override { return new SFLContrainteVect(b); }
  SolveurFrontiereLocal* Clone() override { return new SFLContrainteVect(); }

private:
  SimplexChamp* champTraction = nullptr;
  SimplexChamp* champIndicateur = nullptr;
  std::vector<double> valeurs;  // the traction at the face points, [q * c + k]
  double mesure = 0.0;
};

// The loaded-face test of the traction solvers: the indicator's first
// component, truncated toward zero, sums to nf over the nf face nodes.
bool faceChargee(SimplexChamp& indicateur, int nf);

void enregistreSFLContrainte();
void enregistreSFLContrainteVect();
