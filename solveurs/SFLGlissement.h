#pragma once

// Tangential friction, Navier sliding and a weakly imposed value on the
// mesh's boundary faces (face kind 0), on the first d unknowns of the face
// vertices (the opposite slot never receives anything), each contribution
// on the components the row's conditions leave free; degree-2 face rule.
//
// - SFLFrottementNortonLin (6 fields: indicator chi, reference velocity V,
//   normal n (scaled to unit length unless its norm is exactly 0 or 1),
//   factors alpha1 alpha2, offset c): on faces with a vertex at chi != 0,
//   the traction -chi alpha (u - V)_t, alpha = alpha1 alpha2 (1 + c),
//   (.)_t the part orthogonal to n, on the flagged vertices.
// - SFLNavier (4 fields chi, n (as given), alpha, beta; a fifth, an imposed
//   vector V, when given): alpha times the tangential projector minus beta
//   times the normal one, int (alpha u - (alpha + beta)(u.n) n).w, and
//   int V.w on the right-hand side.
// - SFLDirichlet (2 fields: penalty eps, indicator chi; a third, the value
//   g, when given): int eps (u - g).w, component by component.
// Navier and Dirichlet act only on faces whose vertices' chi sum to the
// vertex count exactly, and their matrix couples flagged vertices only.

#include "solveurs/SolveurFrontiereLocal.h"

#include <string>
#include <vector>

class SFLFrottementNortonLin : public SolveurFrontiereLocal {
public:
  static const std::string nomType;
  explicit SFLFrottementNortonLin(Exemplaire e);
  explicit SFLFrottementNortonLin(ManagerDeFichier* b) : SolveurFrontiereLocal(b) {}
  SFLFrottementNortonLin() = default;

  void initialise(int dimension, int nbSommets) override;
  int set_parametres(Simplex* face, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurFrontiereLocal* CloneMDF(ManagerDeFichier* b) override { return new SFLFrottementNortonLin(b); }
  SolveurFrontiereLocal* Clone() override { return new SFLFrottementNortonLin(); }

private:
  SimplexChamp* champs[6] = {};
  std::vector<double> alpha, chi, normale;  // at the face points
  std::vector<double> tampon;
  bool faceActive = false;
};

class SFLNavier : public SolveurFrontiereLocal {
public:
  static const std::string nomType;
  explicit SFLNavier(Exemplaire e);
  explicit SFLNavier(ManagerDeFichier* b) : SolveurFrontiereLocal(b) {}
  SFLNavier() = default;

  void initialise(int dimension, int nbSommets) override;
  int set_parametres(Simplex* face, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurFrontiereLocal* CloneMDF(ManagerDeFichier* b) override { return new SFLNavier(b); }
  SolveurFrontiereLocal* Clone() override { return new SFLNavier(); }

private:
  SimplexChamp* champs[5] = {};
  std::vector<double> tampon;
  bool faceActive = false;
};

class SFLDirichlet : public SolveurFrontiereLocal {
public:
  static const std::string nomType;
  explicit SFLDirichlet(Exemplaire e);
  explicit SFLDirichlet(ManagerDeFichier* b) : SolveurFrontiereLocal(b) {}
  SFLDirichlet() = default;

  void initialise(int dimension, int nbSommets) override;
  int set_parametres(Simplex* face, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurFrontiereLocal* CloneMDF(ManagerDeFichier* b) override { return new SFLDirichlet(b); }
  SolveurFrontiereLocal* Clone() override { return new SFLDirichlet(); }

private:
  SimplexChamp* champs[3] = {};
  std::vector<double> tampon;
  bool faceActive = false;
};

void enregistreSFLFrottementNortonLin();
void enregistreSFLNavier();
void enregistreSFLDirichlet();
