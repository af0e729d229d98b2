#pragma once

// The contact face solvers: a penalty eps on a gap rate, per node, sliding
// (sigma = 0: along a direction only) or sticking (sigma != 0: on all d
// components).
//
// Nodal contact against an obstacle, on the mesh's boundary faces (face kind
// 0): SFLContactUnilateralIncremental and SFLContactBilateralIncremental.
// Parameter fields (NbChampParametre 8): 0 sigma_i, 1 eps, 2 the candidate
// indicator a_i, 3 the distance d_i, 4 the reference vector X0_i, 5 the
// current vector X_i, 6 the normal n_i, 7 the scale s. Every face node with
// a_i != 0 gets a block on its own unknowns only, scaled by the face measure
// |F| (a node shared by several faces gets one per face):
//   gap rate g_i = (X_i - X0_i) . n_i + d_i / s;
//   sliding  b_(i,k) = -eps |F| g_i n_(i,k),  a = eps |F| n_i n_i^T;
//   sticking b_(i,k) = -eps |F| (X_(i,k) - X0_(i,k) + (d_i / s) n_(i,k)),
//            a = eps |F| I;
// on the components the row's conditions leave free. The unilateral solver
// acts where g_i > 0 only; the bilateral one always, with max(d_i, 0).
//
// Multi-body contact, on the further face rows (face kind 1), whose last slot
// N holds a node of another body facing the face:
// SFLContactUnilateralIncrementalMultiCorps and
// SFLContactBilateralIncrementalMultiCorps. Parameter fields
// (NbChampParametre 9): 0 sigma_i, 1 eps, 2 the candidate indicator a (at N),
// 3 the signed distance d_N of N to the face, 4 N's foot point q on the face,
// 5 the current vectors X_i, 6 unused, 7 the scale s, 8 the exclusion flags
// f_(i,k) (at least bs - 1 components). With lambda the barycentric
// coordinates of q on the face, m = (p_N - q) / d_N (the face normal when
// |d_N| <= 1e-10) and the row coefficients c_i = -lambda_i, c_N = 1, the gap
// rate g = (X_N - sum_j lambda_j X_j) . m + d_N / s is penalised with the
// force shared by c, so the row's forces balance. Excluded components get
// nothing, and their rows become unit rows whether or not contact acts.
//
// A zero scale s ends the run, naming the field.

#include "solveurs/SolveurFrontiereLocal.h"

#include <string>
#include <vector>

// The nodal pair: one class, the bilateral flag chosen by the registered
// name.
class SFLContactNodal : public SolveurFrontiereLocal {
public:
  void initialise(int dimension, int nbSommets) override;
  int set_parametres(Simplex* face, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;

protected:
  SFLContactNodal(Exemplaire e, const std::string& nom, bool bilateral);
  SFLContactNodal(ManagerDeFichier* b, bool bilateral) : SolveurFrontiereLocal(b), bilateral(bilateral) {}
  explicit SFLContactNodal(bool bilateral) : bilateral(bilateral) {}

private:
  // Node i takes part: a candidate, and for the unilateral solver a
  // positive gap rate.
  bool actif(int i) const;
  double premiere(int champ, int i) const;
  const double* vecteur(int champ, int i) const;

  bool bilateral;
  SimplexChamp* champs[8] = {};
  double mesure = 0.0;
  double echelle = 1.0;
  double penalite = 0.0;
  std::vector<double> ecart;  // g_i of the face nodes (unilateral)
};

class SFLContactUnilateralIncremental : public SFLContactNodal {
public:
  static const std::string nomType;
  explicit SFLContactUnilateralIncremental(Exemplaire e) : SFLContactNodal(e, nomType, false) {}
  explicit SFLContactUnilateralIncremental(ManagerDeFichier* b) : SFLContactNodal(b, false) {}
  SFLContactUnilateralIncremental() : SFLContactNodal(false) {}
  SFLContactUnilateralIncremental(int dimension, int nbSommets);
  const std::string& donneNom() const override { return nomType; }
  SolveurFrontiereLocal* CloneMDF(ManagerDeFichier* b) override { return new SFLContactUnilateralIncremental(b); }
  SolveurFrontiereLocal* Clone() override { return new SFLContactUnilateralIncremental(); }
};

class SFLContactBilateralIncremental : public SFLContactNodal {
public:
  static const std::string nomType;
  explicit SFLContactBilateralIncremental(Exemplaire e) : SFLContactNodal(e, nomType, true) {}
  explicit SFLContactBilateralIncremental(ManagerDeFichier* b) : SFLContactNodal(b, true) {}
  SFLContactBilateralIncremental() : SFLContactNodal(true) {}
  SFLContactBilateralIncremental(int dimension, int nbSommets);
  const std::string& donneNom() const override { return nomType; }
  SolveurFrontiereLocal* CloneMDF(ManagerDeFichier* b) override { return new SFLContactBilateralIncremental(b); }
  SolveurFrontiereLocal* Clone() override { return new SFLContactBilateralIncremental(); }
};

// The multi-body pair.
class SFLContactMultiCorps : public SolveurFrontiereLocal {
public:
  void initialise(int dimension, int nbSommets) override;
  int set_parametres(Simplex* face, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;

protected:
  SFLContactMultiCorps(Exemplaire e, const std::string& nom, bool bilateral);
  SFLContactMultiCorps(ManagerDeFichier* b, bool bilateral) : SolveurFrontiereLocal(b), bilateral(bilateral) {}
  explicit SFLContactMultiCorps(bool bilateral) : bilateral(bilateral) {}

private:
  bool agit() const { return actif && (bilateral || ecart > 0.0); }
  bool exclu(int i, int k) const;
  double coefficient(int i) const { return i == nbNoeudsLigne - 1 ? 1.0 : -lambda[static_cast<std::size_t>(i)]; }

  bool bilateral;
  SimplexChamp* champs[9] = {};
  double penalite = 0.0, echelle = 1.0, distanceEchelle = 0.0, mesure = 0.0;
  bool actif = false;
  double ecart = 0.0;
  std::vector<double> lambda, vecteurFace, direction, normale;
};

class SFLContactUnilateralIncrementalMultiCorps : public SFLContactMultiCorps {
public:
  static const std::string nomType;
  explicit SFLContactUnilateralIncrementalMultiCorps(Exemplaire e) : SFLContactMultiCorps(e, nomType, false) {}
  explicit SFLContactUnilateralIncrementalMultiCorps(ManagerDeFichier* b) : SFLContactMultiCorps(b, false) {}
  SFLContactUnilateralIncrementalMultiCorps() : SFLContactMultiCorps(false) {}
  SFLContactUnilateralIncrementalMultiCorps(int dimension, int nbSommets);
  const std::string& donneNom() const override { return nomType; }
  SolveurFrontiereLocal* CloneMDF(ManagerDeFichier* b) override
  {
    return new SFLContactUnilateralIncrementalMultiCorps(b);
  }
  SolveurFrontiereLocal* Clone() override { return new SFLContactUnilateralIncrementalMultiCorps(); }
};

class SFLContactBilateralIncrementalMultiCorps : public SFLContactMultiCorps {
public:
  static const std::string nomType;
  explicit SFLContactBilateralIncrementalMultiCorps(Exemplaire e) : SFLContactMultiCorps(e, nomType, true) {}
  explicit SFLContactBilateralIncrementalMultiCorps(ManagerDeFichier* b) : SFLContactMultiCorps(b, true) {}
  SFLContactBilateralIncrementalMultiCorps() : SFLContactMultiCorps(true) {}
  SFLContactBilateralIncrementalMultiCorps(int dimension, int nbSommets);
  const std::string& donneNom() const override { return nomType; }
  SolveurFrontiereLocal* CloneMDF(ManagerDeFichier* b) override
  {
    return new SFLContactBilateralIncrementalMultiCorps(b);
  }
  SolveurFrontiereLocal* Clone() override { return new SFLContactBilateralIncrementalMultiCorps(); }
};

void enregistreSFLContactUnilateralIncrementalMultiCorps();
void enregistreSFLContactBilateralIncrementalMultiCorps();
void enregistreSFLContactBilateralIncremental();
void enregistreSFLContactUnilateralIncremental();
