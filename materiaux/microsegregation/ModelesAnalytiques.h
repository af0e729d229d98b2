#pragma once

// The analytic models of a binary alloy with a eutectic: the lever rule
// (full equilibrium at every temperature) and the incremental Scheil model
// (no back-diffusion in the solid, the solid of earlier steps kept). Both
// split the point into liquid (0), primary solid (1) and secondary eutectic
// solid (2), each a (fraction, concentration) pair, from the liquidus and
// solidus of their diagram.
//
// Where a closed form would divide by zero (equal liquid and solid
// compositions, as on a pure metal, or no eutectic solid) the point is taken
// as fully primary solid and the missing concentration as zero, so no NaN
// reaches the owner's fields.

#include "materiaux/microsegregation/Microsegregation.h"

namespace Microsegregation {

// a / b, or `siNul` when b is zero.
inline double quotientOuDefaut(double a, double b, double siNul) { return b != 0 ? a / b : siNul; }

// Shared part of the two models: their phases and the reading of "Teut".
class ModeleBinaireEutectique : public Modele {
public:
  explicit ModeleBinaireEutectique(const char* type) : Modele(type) {}
  // Checks 3 phases and 1 solute (else `messageNombres`), reads "Teut".
  ModeleBinaireEutectique(ManagerDeFichier& bloc, const char* messageNombres, const std::string& contexte);

  void initialise() override {}
  void afficheNumerosPhases() const override;
  const double* donnePhase(int numero) const override;

protected:
  enum { liquide = 0, primaire = 1, secondaire = 2 };
  // (fraction, concentration) of each phase after the last calcule.
  double phases[3][2] = {{0, 0}, {0, 0}, {0, 0}};
  double Teut = 0;

  void fixe(int phase, double fraction, double concentration)
  {
    phases[phase][0] = fraction;
    phases[phase][1] = concentration;
  }
  void fixeLiquide(double w);
  // Fraction of primary solid the lever rule gives at the eutectic.
  double fractionPrimaireEutectique(double w) const;
};

class ModeleLeviers : public ModeleBinaireEutectique {
public:
  explicit ModeleLeviers(const char* type);
  explicit ModeleLeviers(ManagerDeFichier& bloc);

  int nbVariables() const override { return 1; }
  void debutPas(double, double*) override {}
  // Variables: 0 the mean concentration w.
  void calcule(double T, double* variables) override;
  Modele* CloneMDF(ManagerDeFichier& bloc) const override;
};

class ModeleScheil : public ModeleBinaireEutectique {
public:
  explicit ModeleScheil(const char* type);
  explicit ModeleScheil(ManagerDeFichier& bloc);

  int nbVariables() const override { return 4; }
  // Liquid concentration at the start of the step: on the liquidus once
  // solid exists, else the mean concentration.
  void debutPas(double T, double* variables) override;
  // Variables: 0 w, 1 previous primary fraction, 2 mean concentration of
  // the primary solid so far, 3 previous secondary fraction.
  void calcule(double T, double* variables) override;
  Modele* CloneMDF(ManagerDeFichier& bloc) const override;

private:
  double wlDebut = 0;
};

// The three analytic models, in registration order (Leviers, Scheil,
// WangBeckermann).
void enregistreModelesAnalytiques();

} // namespace Microsegregation
