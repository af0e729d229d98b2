#pragma once

// The growth laws of the automaton's structures: the velocity of an
// envelope at an undercooling dT = T_L - T (0 unless T < T_L).
//   StructureHunt       eutectic growth, V = dT^2 / (4 K1 K2) (Jackson-Hunt)
//   StructurePuissance  a sum of powers of dT, plus an optional exponential
//   StructureIvantsov   dendrite tip of a binary alloy: Ivantsov solution
//                       with the marginal stability criterion
//   StructureBLC_r      the 3-D Ivantsov tip corrected for a liquid flow by
//                       a boundary-layer correlation, one velocity per
//                       growth direction
// Each reads its keys in "LoiCroissance" after the structure's own, and
// needs at least four parameter fields (five for the flow-corrected law):
// the fourth holds the composition, the fifth the liquid velocity.

#include "automate/Structure.h"

#include <functional>
#include <vector>

namespace CA {

// The error function and its complement, to about 1e-12.
double fonctionErf(double x);
double fonctionErfc(double x);

class StructureHunt : public Structure {
public:
  explicit StructureHunt(ManagerDeFichier& bloc);
  double CalculVitesse(double T, int element, DonneesCellulaire* cellule, int indice, const double* poids) override;
  // The velocity from the current parameter values.
  double vitesseAuxValeurs(double T);
  double donneA() const { return A; }
  double donneK1() const { return K1; }
  double donneK2() const { return K2; }

private:
  double K2 = 0.0, K1 = 0.0, A = 0.0;
};

class StructurePuissance : public Structure {
public:
  explicit StructurePuissance(ManagerDeFichier& bloc);
  double CalculVitesse(double T, int element, DonneesCellulaire* cellule, int indice, const double* poids) override;
  double vitesseAuxValeurs(double T);

private:
  std::vector<double> coefficients; // absent terms are 0
  std::vector<double> exposants;
  double coefExponentiel = 0.0;
  double constExp = 0.0;
};

class StructureIvantsov : public Structure {
public:
  explicit StructureIvantsov(ManagerDeFichier& bloc);
  double CalculVitesse(double T, int element, DonneesCellulaire* cellule, int indice, const double* poids) override;
  double vitesseAuxValeurs(double T);
  // Ivantsov function minus supersaturation at tip radius R, for the state
  // of the current evaluation.
  virtual double residu(double R, const int* bavard);
  // The tip radius at which the Peclet number of the current state is Pe.
  double rayonPourPeclet(double Pe) const;
  // Brent's method on residu after a bracketing phase (expansion: 1 lowers
  // a, 2 raises b, 3 both, 0 neither): 0 found, 1 not bracketed, 2 not
  // converged.
  int chercheRacine(double a, double b, int expansion, double tol, double& racine, bool bavard,
                    const int* bavardResidu);
  // The state an evaluation works on (set by CalculVitesse, or by a caller
  // that evaluates the residual alone).
  void fixeEtat(double T_, double TFusion_, double w_, double m_, double k_)
  {
    T = T_, TFusion = TFusion_, w = w_, m = m_, k = k_;
  }
  double donneSursaturation() const { return sursaturation; }
  double donneGamma() const { return gamma; }
  double donneSigmaEtoile() const { return sigmaEtoile; }

protected:
  // The state at the point: parameters, liquidus, composition, slope and
  // partition coefficient; false when T is not below the liquidus.
  bool prepareEtat(double T_, bool verifieComposition);
  // The tip velocity at radius R.
  double vitessePointe(double R, double Dcoef) const;
  // The tip velocity of the current state: the root of residu between the
  // radii of Peclet numbers 10 and 1e-4, within tolRelative times the
  // smaller; 0 when it is not bracketed. When the search does not converge
  // `nonConvergent` is called with the two radii and ends the run.
  double vitesseParRacine(double tolRelative, double Dcoef,
                          const std::function<void(double a, double b)>& nonConvergent);

  double gamma = 0.0;
  double sigmaEtoile = 0.025330295910584444;
  int dimensionIvantsov = 3;
  double T = 0.0, TFusion = 0.0, w = 0.0, m = 0.0, k = 0.0;
  double valeurResidu = 0.0, sursaturation = 0.0;
};

class StructureBLC_r : public StructureIvantsov {
public:
  explicit StructureBLC_r(ManagerDeFichier& bloc);
  double CalculVitesse(double T, int element, DonneesCellulaire* cellule, int indice, const double* poids) override;
  double CalculVMax(double T, int element, DonneesCellulaire* cellule, int indice, const double* poids) override;
  // From the current parameter values; `cellule` gives the orientation.
  double vitesseAuxValeurs(double T, const DonneesCellulaire* cellule);
  double vmaxAuxValeurs(double T, const DonneesCellulaire* cellule);
  void faitCroitre(double T, int element, DonneesCellulaire* cellule, int indice, const double* poids, double dt,
                   double* vitesseSortie) override;
  double residu(double R, const int* bavard) override;
  const double* donneVitessesDirections() const { return vitessesDirections; }

private:
  // Liquid velocity, its norm and the diffusion coefficient at the point;
  // false when T is not below the liquidus.
  bool prepare(double T_);
  // The crystal components of the liquid velocity (the cell's angles).
  void vitesseSurAxes(const DonneesCellulaire* cellule);
  double resous(const char* etiquette);

  double schmidt = 0.0;
  double vl = 0.0;
  double phi = 0.0;
  double diffusion = 0.0;
  const double* vitesseLiquide = nullptr;
  double vitessesDirections[6] = {0, 0, 0, 0, 0, 0};
  double vitesseCristal[3] = {0, 0, 0};
  double matriceOrientation[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
};

} // namespace CA
