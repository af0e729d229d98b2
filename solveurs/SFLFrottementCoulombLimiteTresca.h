#pragma once

// Coulomb friction capped by a Tresca stress, in Newton form, on the mesh's
// boundary faces (face kind 0): the residual on the right-hand side, its
// derivative in the matrix, on the first d unknowns of the face vertices
// that the row's conditions leave free.
//
// SFLFrottementCoulombLimiteTresca, 12 fields: 0 and 1 not read (every face
// vertex takes part; the face's own unit normal n is used), 2 the body's
// velocity U, 3 the activation values (the face takes part when exactly one
// of its vertices has a negative value), 4 sigma_T, 5 the stress tensor T
// (d x d, row-major, node 0), 6 mu (0 switches the face off), 7 the
// exponent p, 8 not read, 9 tau_0, 10 kappa, 11 the opposite surface's
// velocity V. With the sliding velocity dv_t = (U - V)_t tangent to the face
// and sigma_n = n.(T n), the friction force -alpha dv_t comes from
// loiCoulombLimiteTresca.
//
// SFLFrottementMultiCorpsCoulombLimiteTresca, 11 fields, on the further face
// rows (face kind 1) of a face of one body and a node of the other (the
// slave, last slot): 0 the contact status (slave, truncated; off when 0),
// 1 the slave's foot q on the face, 2 the velocities of the row's nodes,
// 3 the distance a (slave; off when a <= 0), 4 sigma_T (node 0, or the mean
// over the face vertices), 5 the stress tensor T (d x d, row-major; the
// mean over the face vertices, or its one value), 6 mu (0 switches the face
// off), 7 p, 8 not read, 9 tau_0, 10 kappa. With phi the barycentric weights
// of q on the face, the contact normal nu = (x_slave - q) / a (the face's
// normal when |a| <= 1e-10), the sliding velocity
// dv_t = (v_slave - sum phi_i v_i)_t tangent to nu and sigma_n = n.(T n),
// the force -alpha dv_t is shared out by c = (-phi_0 .. -phi_(d-1), 1), so
// the row's forces balance; no component is masked by the conditions. A
// foot whose distance to the slave is not |a| (within 1e-10) prints
// "Diff de calcul de distance : bizarre..." and the face still counts.

#include "solveurs/SolveurFrontiereLocal.h"

#include <string>
#include <vector>

// The friction law at a squared sliding speed s = |dv_t|^2 on a face of
// measure m: the threshold tau is the Coulomb stress -mu sigma_n capped by
// 2 mu sigma_T / sqrt(3) (and at least 0), applied through the regularised
// power r = (s + 0.01^2)^((p - 1) / 2):
//   alpha = tau m (r + kappa),  beta = tau m r (p - 1) / (s + 0.01^2),
// so that d(alpha dv_t)/d dv = alpha (I - n n^T) + beta dv_t dv_t^T. With
// sigma_T = 0: tau = 2 mu tau_0 / sqrt(3) when sigma_n = 0, else 2 mu;
// alpha = max(tau, 0) m and beta = 0.
void loiCoulombLimiteTresca(double s, double mu, double p, double sigmaT, double sigmaN, double m, double tau0,
                            double kappa, double& alpha, double& beta);

class SFLFrottementCoulombLimiteTresca : public SolveurFrontiereLocal {
public:
  static const std::string nomType;
  explicit SFLFrottementCoulombLimiteTresca(Exemplaire e);
  explicit SFLFrottementCoulombLimiteTresca(ManagerDeFichier* b) : SolveurFrontiereLocal(b) {}
  SFLFrottementCoulombLimiteTresca() = default;

  void initialise(int dimension, int nbSommets) override;
  int set_parametres(Simplex* face, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurFrontiereLocal* CloneMDF(ManagerDeFichier* b) override { return new SFLFrottementCoulombLimiteTresca(b); }
  SolveurFrontiereLocal* Clone() override { return new SFLFrottementCoulombLimiteTresca(); }

private:
  // At the face points: the sliding velocity (d each), alpha and beta.
  std::vector<double> glissement, alpha, beta;
  std::vector<double> tampon;
  double normale[3] = {0, 0, 0};
  bool faceActive = false;
};

class SFLFrottementMultiCorpsCoulombLimiteTresca : public SolveurFrontiereLocal {
public:
  static const std::string nomType;
  explicit SFLFrottementMultiCorpsCoulombLimiteTresca(Exemplaire e);
  explicit SFLFrottementMultiCorpsCoulombLimiteTresca(ManagerDeFichier* b) : SolveurFrontiereLocal(b) {}
  SFLFrottementMultiCorpsCoulombLimiteTresca() = default;

  void initialise(int dimension, int nbSommets) override;
  int set_parametres(Simplex* face, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurFrontiereLocal* CloneMDF(ManagerDeFichier* b) override
  {
    return new SFLFrottementMultiCorpsCoulombLimiteTresca(b);
  }
  SolveurFrontiereLocal* Clone() override { return new SFLFrottementMultiCorpsCoulombLimiteTresca(); }

private:
  // c_i of the row's nodes: -phi_i on the face, 1 at the slave.
  double coefficient(int i) const { return i == nbNoeudsLigne - 1 ? 1.0 : -phi[static_cast<std::size_t>(i)]; }

  std::vector<double> phi;  // the row's nodes, 0 at the slave
  double normale[3] = {0, 0, 0};     // nu
  double glissement[3] = {0, 0, 0};  // dv_t
  double alpha = 0.0, beta = 0.0;
  bool faceActive = false;
};

void enregistreSFLFrottementCoulombLimiteTresca();
void enregistreSFLFrottementMultiCorpsCoulombLimiteTresca();
