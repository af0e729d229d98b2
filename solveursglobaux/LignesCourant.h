#pragma once

// The stream function of a plane flow. The element system is that of the
// scalar psi whose gradient best fits a vector field a in the least-squares
// sense, int grad psi . grad v = int a . grad v for every P1 test function
// v: a Poisson problem whose boundary flux a . n is natural. With a = (v, -u)
// for the velocity u = (u, v), dpsi/dx = v and dpsi/dy = -u: psi is the
// stream function and its iso-lines are the streamlines.
//
// The element has no keyword to read: it is sized by its sized constructor
// or by initialise. A LignesCourant named in a data file stops the run when
// the model asks it to read its block.
//
// calculLignesCourant solves for psi on a distributed mesh: psi = 0 at the
// node of lowest global number of every connected part of the mesh, which
// fixes the constant on each part.

#include "solveurs/SolveurMultiChamp.h"

#include <memory>
#include <string>
#include <vector>

class Champ_Par;
class Partitionnement;
namespace nuv {
class IntegSimplex;
}

class LignesCourant : public SolveurMultiChamp {
public:
  static const std::string nomType;

  explicit LignesCourant(Exemplaire e);
  LignesCourant();
  // Reads nothing: the object stays unsized.
  explicit LignesCourant(ManagerDeFichier* bloc);
  LignesCourant(int dimension, int nbSommets, int nbParametres);
  ~LignesCourant() override;

  // Stops the run on every process: the element cannot be sized from a
  // data file.
  int lireParametres(int dimension, int nbSommets, ManagerDeFichier* bloc) override;
  // Parameter field 0 is the vector field a.
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  // The flux a . n is natural: a boundary entry adds nothing (its matrix
  // and right-hand side are zero).
  int calcul_b_loc_neumann() override;
  const std::string& donneNom() const override;
  SolveurLocal* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurLocal* Clone() override;

  virtual void initialise(int dimension, int nbSommets, int nbParametres);

  // psi of the velocity field on the partitioning's mesh, into `psi` (a P1
  // scalar field, own nodes and ghosts). Option "norme": the stream function
  // of the unit direction field u / |u| (0 where u = 0); "log": psi becomes
  // sign(psi) ln|psi| (0 where psi = 0). Collective. Only in 2D: in another
  // dimension the master says so and nothing is solved. A failed solve ends
  // the run. Returns 0.
  int calculLignesCourant(Partitionnement* partition, Champ_Par* vitesse, Champ_Par* psi, const std::string& option);

private:
  void calculMatrice(double* K) const;
  void calculSecondMembre(double* b) const;

  int d = 0;
  int n = 0;
  Simplex* element = nullptr;
  double mesure = 0.0;
  SimplexChamp* champ = nullptr;  // a, borrowed for the element
  std::unique_ptr<nuv::IntegSimplex> R1;
  int nbPointsR1 = 0;
  std::vector<double> N1;    // [i * nbPointsR1 + q]
  std::vector<double> Gref;  // [(i * d + k) * nbPointsR1 + q]
  std::vector<double> G;     // same layout, the current element
  std::vector<double> travail;
};

void enregistreLignesCourant();
