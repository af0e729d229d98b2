#pragma once

// Thermomechanics of a metal that is liquid above a threshold temperature
// and elasto-visco-plastic below it, surrounded by air, on tetrahedra with
// the mini element: P1 velocity enriched by a bubble condensed inside the
// element, P1 pressure. Each element system is in Newton form: the matrix is
// the consistent tangent, the right-hand side the residual of the momentum
// and mass balances at the current iterate, so the global solver solves for
// corrections of velocity and pressure.
//
// Every element is classified at every call by the constitutive update:
// liquid (regularised power law), elasto-visco-plastic (radial return on the
// von Mises stress, the plastic rate from a scalar Newton against a flow
// stress mixed from one rheology law per phase), elastic, or air (Newtonian).
//
// Parameter fields by position (36 at least; P0 one value per element, P1
// one per node; tensors 9 values row by row xx, xy, xz, yx, ..., zz):
//  0 velocity v (P1, 3)           1 pressure p (P1)
//  2 start-of-step velocity v_n   3 start-of-step pressure p_n
//  4 stress (P0, 9, written)      5 plastic strain rate (P0, 9, written)
//  6 elastic strain rate (P0, 9, written)
//  7 cumulated plastic strain (P0, written)  8 equivalent stress (written)
//  9 start-of-step cumulated plastic strain  10 temperature T
// 11 threshold temperature T_s    12 time step dt
// 13 start-of-step stress (P0, 9; the update writes the new stress there)
// 14 body force per unit mass g (3)  15 density rho   16 imposed dilatation q
// 17 pressure weight theta        18 scale factor Adim (not 0)
// 19 compressibility chi (written in the solid states)
// 20 start-of-step pressure weight
// 21..24 liquid law: consistency K, sensitivity m, Newtonian fraction,
//        regularisation rate
// 25 factor of the start-of-step stress in the trial stress
// 26 shear modulus (written)      27 phase fractions (one law each)
// 28 metal indicator phi (1 metal, 0 air)  29 air viscosity
// 30 damage D                     31 yield-stress reduction omega
// 32 element state (written: 0 liquid, 1 plastic, 2 elastic, 3 air)
// 33 Young's modulus, 34 Poisson's ratio (written)
// 35 deviatoric strain rate (P0, 9, written by the update)
//
// Block layout (Solveur2ChampsMixte): velocity (node i, component k) is
// i * 3 + k, pressure of node i is i, bubble component j is j. The 6 x 6
// tangent operators are in Voigt order xx, yy, zz, xy, yz, xz, the shear
// columns acting on engineering shear strains.

#include "maillage/IntegSimplex.h"
#include "solveurs/Solveur2ChampsMixte.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class LoiRheologique;
class SimplexChamp;
class SimplexChampDefaut;

class SolveurEVPMini : public Solveur2ChampsMixte {
public:
  static const std::string nomType;
  static constexpr int nbChampsMinimum = 36;

  // One 6 x 6 operator, row-major.
  using Operateur = std::array<double, 36>;
  // The consistent operator (element matrix) and the second one (bubble).
  struct Paire {
    Operateur coherent{};
    Operateur second{};
  };
  // What the constitutive update gives besides the fields it writes.
  struct Etat {
    int s = 0;  // 0 liquid, 1 elasto-visco-plastic, 2 elastic
    double a = 0.0, b = 0.0, c = 0.0;
  };
  // Result of the scalar Newton on the equivalent plastic strain rate.
  struct ResultatNewton {
    double sigmaEq = 0.0, dSigma = 0.0, Ebp = 0.0;
    int iterations = 0;
    bool echec = false;  // the first correction could not be made positive
  };

  // Prototype: registers "SolveurEVPMini" and prints the name when verbose.
  explicit SolveurEVPMini(Exemplaire e);
  SolveurEVPMini() = default;
  // The block is not read here: lireParametres reads it.
  explicit SolveurEVPMini(ManagerDeFichier* bloc) : Solveur2ChampsMixte(bloc) {}
  // d, n nodes, p parameter fields, "LeDegreSecondMembre" k.
  SolveurEVPMini(int d, int n, int p, int k);
  ~SolveurEVPMini() override;

  // The keys of the block, then initialise (d, n, NbChampParametre,
  // LeDegreSecondMembre).
  int lireParametres(int d, int n, ManagerDeFichier* bloc) override;
  void initialise(int d, int n, int p, int k);
  // The right-hand-side rule of degree k + 1 and its shape values.
  void setIntegrationSecondMembre(int k);

  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  // The constitutive update on the stored stress (parameter 13), then the
  // state, stress and strain-rate outputs of the element.
  int miseAJourLocale(SimplexChamp** valeurs, int nbChamps, Simplex* element) override;
  // Keeps a copy of the pointer array (the laws stay the caller's).
  void setLoisRheologiques(LoiRheologique** lois, int nbLois) override;
  const std::string& donneNom() const override;
  void alloue_a_b_loc() override;
  // Also clears the condensation flag: every element condenses anew.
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
  // Adim of the current element.
  double facteur_a_b_loc() override { return adim; }

  // The constitutive update of one element: stress (9 values, trial stress
  // in, new stress out), work strain rate (9 values out, deviatoric),
  // parameters 7, 5, 6, 8 (and 19, 26, 33, 34 in the solid states) written.
  // The element's gradients must be those of `valeurs`' element.
  Etat integreLoiEVP(SimplexChamp** valeurs, double* sigma, double* vitesseDeformation);
  ResultatNewton resoutNewtonEbp(double epsPlastiqueDebut, double b0, double dt, double T, const SimplexChamp& f,
                                 double G, double D, double omega) const;
  // Flow stress and its derivative mixed over the phases.
  void contrainteEcoulement(double vitesse, double deformation, double& sigma, double& dsigma, double T,
                            const SimplexChamp& f) const;
  void parametresElastiques(double& G, double& lambda, double& E, double& nu, double T,
                            const SimplexChamp& f) const;
  // Newtonian air stress from the deviatoric strain rate (out, 9 values).
  Etat contraintesAir(double mu, double* sigmaAir, double* vitesseDeformation) const;

  static void tangenteVisqueuse(Paire& p, const double* e, double a, double b);
  static void tangenteEVP(Paire& p, const double* sigma, double a, double b, double c);
  static void tangenteElastique(Paire& p, double x);
  // I(t) = t_xx^2 + t_yy^2 + t_zz^2 + 2 (t_xy^2 + t_xz^2 + t_yz^2).
  static double produitScalaire(const double* t);

  // What the element tests read.
  int donneEtat() const { return etat.s; }
  bool estSolide() const { return solide; }
  bool estAir() const { return air; }
  const Paire& donnePaireSolide() const { return paireSolide; }
  const Paire& donnePaireVisqueuse() const { return paireVisqueuse; }
  double donneMesure() const { return mesure; }
  int donneNbPointsSecondMembre() const { return m2; }

private:
  static constexpr int D3 = 3;  // the only space dimension treated
  static constexpr int N4 = 4;  // nodes of a tetrahedron
  // Right-hand-side rules of tetrahedra have at most five points.
  static constexpr int pointsMax = 5;

  void lireCles(ManagerDeFichier* bloc);
  // Measure, inverse Jacobian and gradients of the element.
  void prepareGeometrie(Simplex* e);
  // The parameter sets of an element, checked against what is read.
  void prendChamps(SimplexChamp** valeurs, int nbChamps);
  SimplexChampDefaut& jeu(int i) const { return *champs[static_cast<std::size_t>(i)]; }
  double valeur(int i) const;
  double auCentre(int i) const;
  double moyenne(int i) const;
  // Component c of set i at node j (a one-node set: its value), from the
  // addresses prendChamps keeps.
  double noeud(int i, int j, int c = 0) const
  {
    return adresses[static_cast<std::size_t>(i)][pasNoeud[static_cast<std::size_t>(i)] * j + c];
  }
  // Strain rate of the velocity (9 values) and its trace / 3.
  double vitesseDeformationVitesse(double* e) const;
  void verifieLois(const SimplexChamp& f) const;
  void calculeFonctionsTest();
  // Abb, its inverse, Ab2 and Ab2^T Abb^-1 of the element, condensation
  // marked done (set_parametres, after the element system is zeroed).
  void condenseBulle();
  void ajouteMasse(double* a);
  void ajouteAdvection(double* a);
  // C B(g) (6 x 3) and B(g)^T M (3 x 3) for M of 6 x 3, B(g) the strain
  // matrix of a vector g (three non-zeros per column).
  static void produitCB(const Operateur& C, const double* g, double* CB);
  static void produitBtM(const double* g, const double* M, double* bloc);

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
  double rhoAir = 0.0;  // read, not used: air carries no density

  std::vector<LoiRheologique*> lois;

  // The current element.
  Simplex* element = nullptr;
  TabCL* conditions = nullptr;
  std::vector<SimplexChampDefaut*> champs;
  // Per set of the current element: its values and the stride from one node
  // to the next (0 for a one-node set).
  std::vector<const double*> adresses;
  std::vector<int> pasNoeud, nbNoeudsChamp;
  double mesure = 0.0;
  std::unique_ptr<nuv::IntegSimplex> regleElement, regleSecondMembre;
  int m2 = 0;
  double poidsCentre = 1.0;
  std::array<double, N4> lambdaCentre{};
  std::array<double, N4 * D3> gradientsReference{};
  std::array<double, N4 * D3> gradients{};  // [i * 3 + k]
  std::array<double, N4 * pointsMax> N2{}, phiTest{};  // [i * m2 + q]
  std::array<double, pointsMax> poids2{}, rho2{};  // weights, mixture density

  Paire paireVisqueuse, paireSolide, paireAir;
  Etat etat;
  std::array<double, 9> eDev{}, vitesseTravail{}, sigmaAir{}, gradV{}, sigma{};
  double divV = 0.0;
  std::array<double, N4 * D3> forceBulle{}, forceVolume{}, advImpl{}, advExpl{};
  std::array<double, N4> p{}, theta{}, chi{}, pn{};
  double thetaN = 0.0;
  double De = 0.0, omegaE = 0.0;
  double cAir = 0.0;
  double Ts = 0.0, dt = 0.0, invDt = 0.0, adim = 1.0;
  double r = 0.0;
  double alpha = 1.0;  // pressure coupling phi + (1 - phi) r
  double phi = 1.0;
  bool solide = false, air = false;
};

void enregistreSolveurEVPMini();
