#pragma once

// Welding of a metal surrounded by air on one tetrahedral mesh, with the
// mini element (P1 velocity plus a condensed bubble, P1 pressure). Each
// element system is a Newton tangent and residual of the momentum and mass
// balances at the current velocity, pressure and stress.
//
// The element state is chosen at every call: air (material indicator
// phi <= 0, Newtonian, compressible through "Dilatation"), viscous metal
// above the threshold temperature (power law, or constant viscosity when the
// rate sensitivity exceeds 0.999), elastic or elasto-visco-plastic solid
// metal (radial return, the plastic rate from a scalar Newton against the
// flow stress mixed over one rheology law per phase).
//
// Parameter fields by position (27, or 28 with a traced element number;
// tensors 9 values row by row):
//  0 velocity (P1, 3)            1 pressure (P1)
//  2 second velocity (unused)    3 previous pressure (P1)
//  4 stress deviator (written)   5 viscoplastic strain rate (written)
//  6 elastic strain rate (written)
//  7 cumulated plastic strain (written)  8 equivalent / yield stress (written)
//  9 previous cumulated plastic strain   10 temperature T  11 previous T'
// 12 threshold temperature       13 time step dt
// 14 previous stress deviator    15 body force per unit mass (3, scaled by
//                                   the density in place)
// 16 density (RhoAir in air)     17 volumetric source rate
// 18 nodal weight of the mass balance    19 Adim (element scale factor)
// 20 additive viscosity          21 phase fractions (one law each)
// 22 material indicator phi      23 air viscosity
// 24 damage d                    25 second damage d'
// 26 element state (written: 2 elastic, 1 plastic flow, -1 power-law
//    viscous, -2 constant viscosity, -3 air)
// 27 traced element number (4201 prints the element's dumps)
//
// Blocks: velocity (node i, direction a) at 3 i + a, pressure of node i at
// i; 6 x 6 tangents in Voigt order xx, yy, zz, xy, yz, xz.

#include "maillage/IntegSimplex.h"
#include "solveurs/Solveur2ChampsMixte.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class LoiRheologique;
class SimplexChamp;
class SimplexChampDefaut;

class SolveurFermolisEVPMini : public Solveur2ChampsMixte {
public:
  static const std::string nomType;
  static constexpr int elementTrace = 4201;

  using Matrice6 = std::array<double, 36>;
  // What the local return gives besides the fields it writes.
  struct Retour {
    double a = 0.0, b = 0.0, c = 0.0;
    int etat = 0;
  };
  struct ResultatNewton {
    double sigmaY = 0.0, h = 0.0, x = 0.0;
    int iterations = 0;
  };

  explicit SolveurFermolisEVPMini(Exemplaire e);
  SolveurFermolisEVPMini() = default;
  ~SolveurFermolisEVPMini() override;

  int lireParametres(int d, int n, ManagerDeFichier* bloc) override;
  void initialise(int d, int n, int nbChamps, int k);
  // R2 of degree k + 1 and the shape values at its points.
  void setDegreSecondMembre(int k);

  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  // Once per element after convergence: the local return on the previous
  // stress (parameter 14), written back with the state.
  int miseAJourLocale(SimplexChamp** valeurs, int nbChamps, Simplex* element) override;
  void setLoisRheologiques(LoiRheologique** lois, int nbLois) override;
  const std::string& donneNom() const override;
  void initialise_a_b_loc() override;
  SolveurLocal* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurLocal* Clone() override;

  void calcul_A11() override;
  void calcul_A12() override;
  void calcul_A22() override;
  void calcul_Ab1() override {}
  void calcul_Abb() override;
  void calcul_Ab2() override;
  void calcul_B1() override;
  void calcul_B2() override;
  void calcul_Bb() override;
  double facteur_a_b_loc() override { return adim; }

  // Flow stress and its derivative at plastic rate x and cumulated strain s.
  std::array<double, 2> contrainteEcoulement(double x, double s, double T) const;
  // G, lambda, E, nu, 1/K.
  std::array<double, 5> modulesElastiques(double T) const;
  // The seven viscoplastic values of law 0.
  std::array<double, 7> parametresViscoplastiques(double T) const;
  // The local return on stress S (9, in and out), the work strain rate D (9,
  // out, deviatoric), cumulated strain p, rates F and W, yield output.
  Retour retourEVP(double* S, double* D, double* p, double* F, double* W, double* sOut);
  ResultatNewton newtonVitessePlastique(double p, double sigma, double dt, double T, double G, double d,
                                        double dPrime) const;
  Retour etatAir(double mu, double* sigmaAir, double* D) const;

  void tangenteVP(const double* t, double a, double b);
  void tangenteEVP(const double* S, double a, double b, double c);
  void tangenteElastique(double a);
  void tangenteAir(double b);

  // What the tests read.
  int donneEtat() const { return static_cast<int>(etat); }
  bool estEVP() const { return evp; }
  bool estAir() const { return air; }
  const Matrice6& donneTangenteP1() const { return tangenteP1; }
  const Matrice6& donneTangenteBulle() const { return tangenteBulle; }
  double donneMesure() const { return mesure; }
  double donneCoefficient(int i) const { return i == 0 ? coefA : i == 1 ? coefB : coefC; }

private:
  static constexpr int D3 = 3;
  static constexpr int N4 = 4;
  static constexpr int pointsMax = 5;
  // Positions of the parameter fields (see the table above).
  enum Parametre {
    pVitesse = 0,
    pPression = 1,
    pPressionPrecedente = 3,
    pContrainte = 4,
    pVitesseVP = 5,
    pVitesseElastique = 6,
    pDeformation = 7,
    pSeuil = 8,
    pDeformationPrecedente = 9,
    pTemperature = 10,
    pTemperaturePrecedente = 11,
    pTemperatureSeuil = 12,
    pPasDeTemps = 13,
    pContraintePrecedente = 14,
    pForce = 15,
    pDensite = 16,
    pSource = 17,
    pPoids = 18,
    pAdim = 19,
    pViscositeAdditive = 20,
    pFractions = 21,
    pIndicateur = 22,
    pViscositeAir = 23,
    pEndommagement = 24,
    pEndommagement2 = 25,
    pEtat = 26,
    pTrace = 27
  };
  static constexpr int nbLus = 27;
  // Components a parameter field must have at least.
  static int composantesMinimales(int i);

  void lireCles(ManagerDeFichier* bloc);
  void prendChamps(SimplexChamp** valeurs, int nbChamps);
  void prepareGeometrie(Simplex* e);
  SimplexChampDefaut& jeu(int i) const { return *champs[static_cast<std::size_t>(i)]; }
  double* ecrit(int i) const;
  double noeud(int i, int j, int c = 0) const
  {
    return adresses[static_cast<std::size_t>(i)][pasNoeud[static_cast<std::size_t>(i)] * j + c];
  }
  double valeur(int i) const { return noeud(i, 0); }
  double auCentre(int i, int c = 0) const;
  // Sets every value of the first component of parameter i.
  void remplit(int i, double v);
  double vitesseDeformation(double* D) const;
  bool trace() const { return numeroTrace == static_cast<double>(elementTrace); }
  // phi + (1 - phi) Ppen / rho: 1 for metal whatever the density.
  double facteurCouplage() const { return phi == 1.0 ? 1.0 : phi + (1.0 - phi) * ppenRho; }
  void afficheBloc(const char* titre, unsigned dimension, const double* v, int n, const char* fin) const;

  // Keys.
  int nbParametres = 0;
  int degreSecondMembre = 1;
  double implicite = 1.0;
  double supg = 0.0;
  double compressibiliteAir = 1.0;
  double transportDecouple = 0.0;
  double graviteDansBulle = 1.0;
  double ppen = 1e-12;
  double dilatation = 10.0;
  double rhoAir = 1.3;

  std::vector<LoiRheologique*> lois;

  Simplex* element = nullptr;
  TabCL* conditions = nullptr;
  double mesure = 0.0;
  std::vector<SimplexChampDefaut*> champs;
  std::vector<double*> adresses;
  std::vector<int> pasNoeud, nbNoeudsChamp;

  Matrice6 tangenteP1{}, tangenteBulle{};
  std::unique_ptr<nuv::IntegSimplex> regle1, regle2;
  int m2 = 0;
  std::array<double, N4> N1{};  // shape values at the centroid
  std::array<double, N4 * pointsMax> N2{};  // [i * m2 + q]
  std::array<double, pointsMax> poids2{};
  std::array<double, N4 * D3> gradientsReference{}, gradients{};  // [i * 3 + k]

  std::array<double, 9> D{}, sigmaAir{};
  std::array<double, N4 * D3> forceBulle{};
  double divV = 0.0, rapportE = 1.0, ppenRho = 0.0, cAir = 0.0, dElement = 0.0, dPrimeElement = 0.0;
  double inverseK = 0.0, phi = 1.0;
  double numeroTrace = 0.0;
  double coefA = 0.0, coefB = 0.0, coefC = 0.0, etat = 0.0;
  double adim = 1.0, muAir = 0.0, dt = 0.0, invDt = 0.0, Ts = 0.0, etaAdd = 0.0;
  bool evp = false, air = false;
};

void enregistreSolveurFermolisEVPMini();
