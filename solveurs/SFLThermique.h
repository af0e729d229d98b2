#pragma once

// Thermal laws on the mesh's boundary faces, for a scalar unknown (one per
// node). A face row has d + 1 nodes, the d face nodes then a last slot that
// never receives anything; degree-2 face rule, whose weights sum to 1.
//
// A parameter is read at face point q as component q of its first node when
// its value set has as many components as the rule has points (values given
// point by point), else as the set combined with the face weights of q.
//
// - SFLFourier: exchange with an outside temperature, with the effective
//   coefficient H = h + eps sigma (T + Te)(T^2 + Te^2) (sigma = 5.6696e-8)
//   when radiation is on, H = h otherwise:
//     A_ij += |F| sum_q w_q l_i l_j H g,
//     b_i  += |F| sum_q w_q (-H (E T - Te)) l_i.
//   Parameters: 0 Te, 1 h, 2 g (the derivative of T with respect to the
//   unknown), 3 T; exactly 5 parameters: 4 eps (first value), radiation on;
//   6 or more: 5 the switch s (first value), position 4 unread. The face
//   acts only when s = 1, and not at all when h = 0 at every point without
//   radiation. "Enthalpie" (E, default 1): 1 the right-hand side is the whole
//   flux at the current temperature (the system gives an increment), 0 only
//   its outside part H Te.
// - SFLFluxThermique: an imposed flux q, right-hand side only,
//     b_i += |F| sum_q w_q q l_i
//   on the face nodes whose condition leaves the unknown free. Parameters:
//   0 q, 1 (optional) the switch s. Nothing when q = 0 at every point or
//   s != 1.

#include "solveurs/SolveurFrontiereLocal.h"

#include <string>
#include <vector>

// What both laws share: the scalar face system and the point readings.
class SFLThermiqueBase : public SolveurFrontiereLocal {
public:
  using SolveurFrontiereLocal::SolveurFrontiereLocal;
  // Face rows of d + 1 nodes, one unknown per node.
  void initialise(int dimension, int nbSommets) override;

protected:
  // The parameter at every face point, into `sortie` (nbPointsFace values).
  void auxPoints(SimplexChamp* champ, double* sortie);
  // Right-hand-side and matrix entries of face nodes i, j.
  double& b(int i) { return b_loc[i]; }
  double& a(int i, int j) { return a_loc[i * nbNoeudsLigne + j]; }
  int minimumParametres = 1;
  std::vector<double> tampon;
};

class SFLFourier : public SFLThermiqueBase {
public:
  static const std::string nomType;
  static constexpr double sigma = 5.6696e-8;

  explicit SFLFourier(Exemplaire e);
  // Reads "Enthalpie" (default 1).
  explicit SFLFourier(ManagerDeFichier* b);
  SFLFourier() { minimumParametres = 4; }

  int set_parametres(Simplex* face, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurFrontiereLocal* CloneMDF(ManagerDeFichier* b) override { return new SFLFourier(b); }
  SolveurFrontiereLocal* Clone() override { return new SFLFourier(); }

  int donneEnthalpie() const { return enthalpie; }
  bool avecRayonnement() const { return rayonnement; }
  bool estSaute() const { return saute; }
  // The effective coefficient at face point q of the current face.
  double coefficient(int q) const;

private:
  std::vector<double> Te, h, g, T;  // at the face points
  double eps = 0.0;
  bool rayonnement = false;
  double interrupteur = 1.0;
  bool saute = false;
  int enthalpie = 1;
};

class SFLFluxThermique : public SFLThermiqueBase {
public:
  static const std::string nomType;

  explicit SFLFluxThermique(Exemplaire e);
  explicit SFLFluxThermique(ManagerDeFichier* b) : SFLThermiqueBase(b) {}
  SFLFluxThermique() = default;

  int set_parametres(Simplex* face, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  // No matrix term.
  void calcul_a_loc() override {}
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurFrontiereLocal* CloneMDF(ManagerDeFichier* b) override { return new SFLFluxThermique(b); }
  SolveurFrontiereLocal* Clone() override { return new SFLFluxThermique(); }

private:
  SimplexChamp* flux = nullptr;
  std::vector<double> q;
  double interrupteur = 1.0;
};

void enregistreSFLFourier();
void enregistreSFLFluxThermique();
