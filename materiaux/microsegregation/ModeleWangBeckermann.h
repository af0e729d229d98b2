#pragma once

// The two-scale model of equiaxed dendritic solidification of a binary
// alloy: grain envelopes of fraction gm hold the primary solid and the
// interdendritic liquid, the free liquid lies outside them. Solute diffuses
// back into the solid over the secondary arm spacing and out of the
// envelopes over the Ivantsov diffusion length; the interdendritic liquid
// fraction closes the solute balance of the step.
//
// Phases: 0 free liquid, 1 interdendritic liquid, 2 primary solid, 3
// secondary eutectic solid. Divisions by zero (no eutectic solid, equal
// liquid and solid compositions, a zero time step or an envelope at its
// final radius) give zero terms, never a NaN.

#include "materiaux/microsegregation/Microsegregation.h"

namespace Microsegregation {

class ModeleWangBeckermann : public Modele {
public:
  explicit ModeleWangBeckermann(const char* type);
  // "Dimension", "Teut", "Lambda1", "Lambda2", then "Dl0" and "Ql" or "Dl",
  // then "Ds0" and "Qs" or "Ds".
  explicit ModeleWangBeckermann(ManagerDeFichier& bloc);

  int nbVariables() const override { return 11; }
  void initialise() override {}
  // Copies the state variables and sets the step quantities (envelope
  // radius and velocity, diffusivities and lengths, search brackets).
  void debutPas(double T, double* variables) override;
  void calcule(double T, double* variables) override;
  void afficheNumerosPhases() const override;
  const double* donnePhase(int numero) const override;
  Modele* CloneMDF(ManagerDeFichier& bloc) const override;

  // Diffusion length of the free liquid around an envelope of radius R
  // growing at V towards its final radius Rf; 0 when it is not a finite
  // non-negative number.
  static double longueurDiffusionLibre(double V, double R, double Rf, double Dl);
  // Solute balance w - gs ws - gd wd - gl wl for an interdendritic liquid
  // fraction gd; sets gs, ws and wl.
  double residuMasseSolute(double gd);
  // Objective form for the bracketed minimisation.
  double residu(double gd, void*) { return residuMasseSolute(gd); }

  // The search brackets of the last debutPas.
  const double* bornes() const { return bornesGd; }

private:
  double racine(double x) const;

  static constexpr double Rg = 8.3144621;
  int dimension = 3;
  double Teut = 0, lambda1 = 0, lambda2 = 0;
  int modeDl = 1, modeDs = 1; // 1 constant, 2 Arrhenius
  double Dl0 = 0, Ql = 0, Ds0 = 0, Qs = 0;
  double Rf = 0;

  // Copies of the state variables.
  double w = 0, gm = 0, gmP = 0, gfP = 0, glP = 0, wlP = 0, gsP = 0, wsP = 0, gs2P = 0, dw = 0, dt = 0;
  // Step quantities; gl the free-liquid fraction of the step.
  double gl = 0, R = 0, Sv = 0, V = 0, Dl = 0, Ds = 0, ld = 0, aS = 0, invT = 0, bT = 0, sV = 0;
  double bornesGd[3] = {0, 0, 0};

  // Results: (fraction, concentration) of free liquid, interdendritic
  // liquid, primary solid, secondary solid; ws* the solidus composition.
  double phases[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
  double wsEtoile = 0;
};

} // namespace Microsegregation
