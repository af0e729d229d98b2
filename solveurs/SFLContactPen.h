#pragma once

// Penalty contact on the mesh's boundary faces (face kind 0), on the first d
// unknowns of the face vertices, each contribution on the components the
// row's conditions leave free. eps is the penalty, chi the contact
// indicator (a face takes part when one of its vertices has chi != 0), Dt
// the time step.
//
// Integrated over the face:
// - SFLContactBiPen (6 fields: eps, signed distance delta, reference
//   velocity V, normal n (node 0), tolerance c, Dt), degree-3 rule: where
//   delta >= -c the normal velocity is pulled to V.n - delta/Dt:
//   eps int (u.n - V.n + delta/Dt)(w.n).
// - SFLContactUniPen (10 or 11 fields: eps, chi, distance o, reference
//   velocity W, normal n (scaled to unit length), Dt, current velocity v,
//   regularisation a, bound factors r1 r2, optional multiplier mu): the
//   force eps chi P(g) n, P(g) = g (1 + g / (|g| + a)) / 2 the regularised
//   positive part of the gap rate g = (v - W).n + min(o, Dt r1 r2)/Dt
//   (+ mu/eps), linearised about v with D = dP/dg. A point with a zero
//   normal is skipped; with a = 0 and g = 0, P = 0 and D = 1/2.
//
// Per vertex, a diagonal block of each flagged vertex, weighted by the
// integral of its shape function (|F|/m):
// - SFLContactBiPenNodal (8 fields as BiPen's nodal values: eps, chi,
//   distance h clamped to [0, Dt r1 r2], V, n, Dt, r1, r2; with exactly 9
//   fields a multiplier mu, weight 1 and -mu n on the right-hand side).
// - SFLContactUniPenNodal (the first 10 fields of UniPen, at the vertices,
//   the normal as given).
// - SFLContactBiPenNorMulti (3 fields: eps, one not read, K normals of d
//   components each): eps |F| S1 S2 n n^T per normal, S1 and S2 the rule's
//   sums of N and N^2, on vertices that impose none of their d components.
//
// Between two bodies, on the further face rows (face kind 1): the d vertices
// of a face of one body, then a node of the other facing it (the slave):
// - SFLContactBiPenNodalMultiCorps (5 fields: eps, the contact flag kappa
//   (slave, truncated; off when 0), the penetration f (slave), the normal n
//   (slave), Dt). With beta the barycentric weights of the slave's
//   projection on the face (outside [0, 1] when it projects outside) and
//   e = (-beta_0 .. -beta_(d-1), 1), the relative normal velocity e.u of the
//   slave against its projection is pulled to -0.96 max(f, 0)/Dt:
//   eps |F| (e.u + 0.96 max(f, 0)/Dt)(e.w). The right-hand sides of a row
//   balance (action and reaction). A block (i, j) is masked, in both of its
//   indices, by the conditions of its upper-triangle row node.

#include "solveurs/SolveurFrontiereLocal.h"

#include <string>
#include <vector>

class SFLContactBiPen : public SolveurFrontiereLocal {
public:
  static const std::string nomType;
  explicit SFLContactBiPen(Exemplaire e);
  explicit SFLContactBiPen(ManagerDeFichier* b) : SolveurFrontiereLocal(b) {}
  SFLContactBiPen() = default;

  void initialise(int dimension, int nbSommets) override;
  int set_parametres(Simplex* face, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurFrontiereLocal* CloneMDF(ManagerDeFichier* b) override { return new SFLContactBiPen(b); }
  SolveurFrontiereLocal* Clone() override { return new SFLContactBiPen(); }

private:
  SimplexChamp* champs[6] = {};
  std::vector<double> delta;        // at the face points
  std::vector<unsigned char> actif;  // at the face points
  std::vector<double> tampon;
  bool faceActive = false;
};

class SFLContactUniPen : public SolveurFrontiereLocal {
public:
  static const std::string nomType;
  explicit SFLContactUniPen(Exemplaire e);
  explicit SFLContactUniPen(ManagerDeFichier* b) : SolveurFrontiereLocal(b) {}
  SFLContactUniPen() = default;

  void initialise(int dimension, int nbSommets) override;
  int set_parametres(Simplex* face, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurFrontiereLocal* CloneMDF(ManagerDeFichier* b) override { return new SFLContactUniPen(b); }
  SolveurFrontiereLocal* Clone() override { return new SFLContactUniPen(); }

private:
  SimplexChamp* champs[11] = {};
  bool avecMultiplicateur = false;
  // At the face points: chi (0 where the normal vanishes), D, the unit normal.
  std::vector<double> chi, derivee, normale;
  std::vector<double> force;  // at the face points, reused from face to face
  std::vector<double> facteurs;  // w_q chi_q D_q, then phi_i phi_j at the points
  std::vector<double> tampon;
  bool faceActive = false;
};

class SFLContactBiPenNodal : public SolveurFrontiereLocal {
public:
  static const std::string nomType;
  explicit SFLContactBiPenNodal(Exemplaire e);
  explicit SFLContactBiPenNodal(ManagerDeFichier* b) : SolveurFrontiereLocal(b) {}
  SFLContactBiPenNodal() = default;

  void initialise(int dimension, int nbSommets) override;
  int set_parametres(Simplex* face, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurFrontiereLocal* CloneMDF(ManagerDeFichier* b) override { return new SFLContactBiPenNodal(b); }
  SolveurFrontiereLocal* Clone() override { return new SFLContactBiPenNodal(); }

private:
  SimplexChamp* champs[9] = {};
  bool avecMultiplicateur = false;
  std::vector<double> poids;  // omega_i at the face vertices
  bool faceActive = false;
};

class SFLContactUniPenNodal : public SolveurFrontiereLocal {
public:
  static const std::string nomType;
  explicit SFLContactUniPenNodal(Exemplaire e);
  explicit SFLContactUniPenNodal(ManagerDeFichier* b) : SolveurFrontiereLocal(b) {}
  SFLContactUniPenNodal() = default;

  void initialise(int dimension, int nbSommets) override;
  int set_parametres(Simplex* face, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurFrontiereLocal* CloneMDF(ManagerDeFichier* b) override { return new SFLContactUniPenNodal(b); }
  SolveurFrontiereLocal* Clone() override { return new SFLContactUniPenNodal(); }

private:
  SimplexChamp* champs[10] = {};
  std::vector<double> poids, ecart;  // omega_i and gamma_i at the face vertices
  bool faceActive = false;
};

class SFLContactBiPenNorMulti : public SolveurFrontiereLocal {
public:
  static const std::string nomType;
  explicit SFLContactBiPenNorMulti(Exemplaire e);
  explicit SFLContactBiPenNorMulti(ManagerDeFichier* b) : SolveurFrontiereLocal(b) {}
  SFLContactBiPenNorMulti() = default;

  void initialise(int dimension, int nbSommets) override;
  int set_parametres(Simplex* face, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override { faceActive = true; }
  const std::string& donneNom() const override { return nomType; }
  SolveurFrontiereLocal* CloneMDF(ManagerDeFichier* b) override { return new SFLContactBiPenNorMulti(b); }
  SolveurFrontiereLocal* Clone() override { return new SFLContactBiPenNorMulti(); }

private:
  SimplexChamp* champs[3] = {};
  int nbNormales = 0;
  bool faceActive = false;
};

class SFLContactBiPenNodalMultiCorps : public SolveurFrontiereLocal {
public:
  static const std::string nomType;
  explicit SFLContactBiPenNodalMultiCorps(Exemplaire e);
  explicit SFLContactBiPenNodalMultiCorps(ManagerDeFichier* b) : SolveurFrontiereLocal(b) {}
  SFLContactBiPenNodalMultiCorps() = default;

  void initialise(int dimension, int nbSommets) override;
  int set_parametres(Simplex* face, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurFrontiereLocal* CloneMDF(ManagerDeFichier* b) override { return new SFLContactBiPenNodalMultiCorps(b); }
  SolveurFrontiereLocal* Clone() override { return new SFLContactBiPenNodalMultiCorps(); }

private:
  // e_i of the row's nodes: -beta_i on the face, 1 at the slave.
  double coefficient(int i) const { return i == nbNoeudsLigne - 1 ? 1.0 : -beta[static_cast<std::size_t>(i)]; }

  SimplexChamp* champs[5] = {};
  std::vector<double> beta;  // the row's nodes, 0 at the slave
  bool faceActive = false;
};

void enregistreSFLContactBiPen();
void enregistreSFLContactBiPenNorMulti();
void enregistreSFLContactBiPenNodal();
void enregistreSFLContactBiPenNodalMultiCorps();
void enregistreSFLContactUniPen();
void enregistreSFLContactUniPenNodal();
