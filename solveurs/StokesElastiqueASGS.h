#pragma once

// Two media on triangles or tetrahedra, split by the zero level of a level
// set l: where l < 0 an elastic medium written in velocity form over a time
// step (shear modulus G, compressibility kappa, step dt: its viscosity is
// G dt, its pressure factor c- = 1 - 2 G kappa / 3 and it carries the
// pressure mass c- kappa / dt), where l > 0 a viscous fluid (viscosity mu).
// Velocity and pressure are P1; the pressure block carries -tau (grad p,
// grad q) with tau = h^2 / (2 eta) of the side, h the smallest side of the
// element's bounding box.
//
// Interface ("Heaviside"): non-zero blends the media with a smoothed
// Heaviside of half-width eps over a rule of degree 4 (triangles) or 3
// (tetrahedra); zero cuts the elements the level crosses into sub-simplices
// of each side, and with "PDiscontinue" the pressure functions of a vertex
// vanish on the far side of the cut (the pressure may jump there).
// An element is cut when it has vertices of both signs, or d vertices on the
// level; otherwise it lies on the side of its first vertex off the level.
//
// Parameter fields, in the element loop's order: 0 G, 1 mu, 2 kappa (first
// values), 3 the body force f (d components), 4 the level set (vertex
// values), 5 dt, then 6 eps with "Heaviside", then the nodal load (d values
// per vertex, added to the velocity load) with "SecondMembre".
// Element system: block size d + 1 (velocity, then pressure), n x n
// vertices; blocks vertex-major, velocity row (i, k) at i * d + k. The
// element matrix is symmetric; there is no boundary term.

#include "maillage/IntegSimplex.h"
#include "maillage/Intersection.h"
#include "solveurs/SolveurMultiChamp.h"

#include <memory>
#include <string>
#include <vector>

class StokesElastiqueASGS : public SolveurMultiChamp {
public:
  static const std::string nomType;

  // Prototype: registers "StokesElastiqueASGS", prints the name when verbose.
  explicit StokesElastiqueASGS(Exemplaire e);
  explicit StokesElastiqueASGS(ManagerDeFichier* bloc) : SolveurMultiChamp(bloc) {}
  StokesElastiqueASGS() = default;
  // Set up without reading keys: the interface mode, the pressure option
  // and the nodal load as the keys of the same names would.
  StokesElastiqueASGS(int dimension, int nbSommets, int nbParametres, int degre, int heaviside, int pDiscontinue,
                      int secondMembre);
  ~StokesElastiqueASGS() override;

  // "NbChampParametre" (required), "LeDegreSecondMembre" (1), "Heaviside"
  // (0), "PDiscontinue" (0, sharp mode only), "SecondMembre" (0); the count
  // must cover the fields these options read.
  int lireParametres(int dimension, int nbSommets, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  int calcul_b_loc_neumann() override { return 0; }
  const std::string& donneNom() const override { return nomType; }
  void initialise_a_b_loc() override;
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new StokesElastiqueASGS(b); }
  SolveurLocal* Clone() override { return new StokesElastiqueASGS(); }

  void initialise(int dimension, int nbSommets, int nbParametres, int degre);
  // The load rule R_B of degree `degre` + 1.
  virtual void set_degre_second_membre(int degre);

  // Parameter fields the options need.
  static int nbChampsRequis(int heaviside, int secondMembre);

  // What the element tests read, valid once an element is computed.
  bool estCoupe() const { return coupe; }
  // -1 or 1: the side of an uncut element.
  int donneCote() const { return cote; }
  double donneTau() const { return tau; }
  double donneEta() const { return eta; }
  double donneMesure() const { return mesure; }
  // Summed measures of the negative and positive sub-simplices.
  double donneMesureNegative() const { return sommeMesures(negatifs); }
  double donneMesurePositive() const { return sommeMesures(positifs); }

protected:
  // The sub-simplices of one side: their measures and, per sub-simplex
  // vertex, the value of each element vertex's pressure function there.
  struct Cote {
    int nombre = 0;
    std::vector<double> mesures;
    std::vector<double> pression;  // [(s * n + v) * n + j]
  };
  static double sommeMesures(const Cote& c);

  void calcul_donnees_element();
  void calcul_A11();
  void calcul_A12();
  void calcul_A22();
  void calcul_B1();
  void calcul_B2();
  double viscosite_Heaviside() const;
  double viscosite_interface() const;
  // Adds M sum_q w_q (-(w1_q c- + w2_q)) psi_j(x_q) d_k phi_i to A12 row
  // (i, k), column j; psi[j * points + q]; a null weight array counts as 0.
  void integre_A12(const nuv::IntegSimplex& regle, const double* psi, const double* w1, const double* w2,
                   double M);
  // Adds -M (c- kappa / dt) sum_q w_q w1_q psi_i psi_j to A22 (the pressure
  // mass of the negative medium); a null w1 counts as 1.
  void integre_A22(const nuv::IntegSimplex& regle, const double* psi, const double* w1, double M);
  // psi_j at the points of a rule mapped onto sub-simplex s of a side.
  void pressionSousSimplexe(const Cote& c, int s, const nuv::IntegSimplex& regle, std::vector<double>& psi) const;
  // The sub-simplices of a side from Intersection::decoupe's output.
  void remplitCote(Cote& c, int nombre, const double* coordonnees, const int* etiquettes, int signe);
  void verifieCoefficient(double v, const char* quoi) const;

  int d = 0;
  int n = 0;
  int nbParametres = 0;
  int heaviside = 0;
  int pDiscontinue = 0;
  int secondMembre = 0;
  std::unique_ptr<nuv::IntegSimplex> regleA, regleB, regleH;
  std::vector<double> phiA, phiB, phiH;  // [i * points + q]
  std::vector<double> gradRef;           // [(i * d + k) * points of R_A]
  std::unique_ptr<Intersection> intersection;

  // Current element.
  Simplex* element = nullptr;
  bool donneesCalculees = false;
  double G = 0.0, mu = 0.0, kappa = 0.0, dt = 0.0, epsilon = 0.0;
  SimplexChamp* force = nullptr;
  std::vector<double> niveau;   // the level set at the vertices
  std::vector<double> charge;   // nodal load, [i * d + k]
  double mesure = 0.0;
  std::vector<double> grad;     // d_k phi_i at [i * d + k]
  bool coupe = false;
  int cote = 1;
  double tau = 0.0;
  double eta = 0.0;
  std::vector<double> chiMoins, chiPlus;  // at the points of R_H
  // Interface points and, per vertex j, its pressure function there
  // [j * points + k].
  int nbPointsInterface = 0;
  std::vector<double> pressionInterface;
  Cote negatifs, positifs;
  std::vector<double> fB;       // f at the points of R_B: [q * d + k]
  std::vector<double> A11, A12, A22, B1, B2;
};

void enregistreStokesElastiqueASGS();
