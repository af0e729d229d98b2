/*
 * Advances the dendritic model by one step in two calls. debutPas copies the state array and
 * derives the step quantities, then calcule picks a regime and writes the four (fraction,
 * concentration) pairs that donnePhase hands out. In the regime with envelopes growing above Teut,
 * a bracketed search calls residuMasseSolute repeatedly, and that method writes into the same
 * pairs. calcule ignores its own array argument, so debutPas must come first at each step.
 */
#include "materiaux/microsegregation/ModeleWangBeckermann.h"

#include "donnees/ManagerDeFichier.h"
#include "materiaux/ResolutionCellules.h"
#include "materiaux/microsegregation/ModelesAnalytiques.h"
#include "utilitaires/Messages.h"

#include <cmath>
#include <iostream>

namespace Microsegregation {

namespace {
// Row indices of phases; column 0 is the fraction, column 1 the concentration.
enum { libre = 0, interdendritique = 1, primaire = 2, secondaire = 3 };
}

ModeleWangBeckermann::ModeleWangBeckermann(const char* type) : Modele(type) {}

ModeleWangBeckermann::ModeleWangBeckermann(ManagerDeFichier& bloc) : Modele(bloc)
{
  if (nbPhases != 4 || nbSolutes != 1)
    erreurDescription("Erreur: modele Wang-Beckermann compatible seuleument pour 4 phases (l,d,s1,s2), 1 solute");
  const std::string contexte = "(Modele Wang-Beckermann)";
  lireCleObligatoire(bloc, "Dimension", dimension, contexte);
  lireCleObligatoire(bloc, "Teut", Teut, contexte);
  lireCleObligatoire(bloc, "Lambda1", lambda1, contexte);
  lireCleObligatoire(bloc, "Lambda2", lambda2, contexte);
  // A diffusivity is Arrhenius (mode 2) when its prefactor key exists,
  // else constant (mode 1).
  auto lireDiffusivite = [&](const char* cle, int& mode, double& D, double& D0, double& Q) {
    // The key names derive from the constant's name: "Dl" gives the prefactor "Dl0" and the
    // activation key "Ql".
    const std::string constante(cle), prefacteur = constante + "0", activation = std::string("Q") + cle[1];
    if (bloc.existeCle(prefacteur)) {
      mode = 2;
      lireCleObligatoire(bloc, prefacteur, D0, contexte);
      lireCleObligatoire(bloc, activation, Q, contexte);
    } else {
      lireCleObligatoire(bloc, constante, D, contexte);
    }
  };
  lireDiffusivite("Dl", modeDl, Dl, Dl0, Ql);
  lireDiffusivite("Ds", modeDs, Ds, Ds0, Qs);
  Rf = 0.5 * lambda1;
  // The order must follow the indices read in debutPas, v[0] to v[10], since an owner can only
  // tell the variables apart by these texts.
  for (const char* d : {"Concentration moyenne <w>", "Fraction de zone pateuse gm",
                        "Fraction precedante de zone pateuse", "Fraction precedante de liquide total gf",
                        "Fraction precedante de liquide libre gl", "Concentration precedante de liquide libre <wl>l",
                        "Fraction precedante de solide primaire gs", "Concentration precedante de solide primaire <ws>s",
                        "Fraction precedante de solide secondaire", "Concentration moyenne precedente", "Pas de temps"})
    descriptions.push_back(d);
}

double ModeleWangBeckermann::racine(double x) const { return dimension == 2 ? std::sqrt(x) : std::cbrt(x); }

void ModeleWangBeckermann::debutPas(double T, double* v)
{
  w = v[0];
  gm = v[1];
  gmP = v[2];
  gfP = v[3];
  glP = v[4];
  wlP = v[5];
  gsP = v[6];
  wsP = v[7];
  gs2P = v[8];
  dw = w - v[9];
  dt = v[10];
  // A zero step is this model's still point (no growth speed); a negative
  // one or one that is not a number would move the envelope backwards or
  // fill every fraction with NaN.
  if (!(dt >= 0.0) || !std::isfinite(dt))
    ErreurFatale("Erreur : modele Wang-Beckermann : le pas de temps (variable 10, \"Pas de temps\") vaut %g : il "
                 "doit etre positif (ou nul) et fini\n", dt);

  gl = 1 - gm;
  if (gl < 1e-7) gl = 0;
  // The states turned away here are those that calcule settles in its branches before the search,
  // or below Teut, without the step quantities. Those members then keep the values of an earlier
  // step, so a change to this test must be matched in calcule.
  if (!(gm != 0 && gsP >= 1e-4 && gsP < 1 && gfP != 0)) return;

  const double a2 = 2 * gm / lambda2;
  if (gl > 0) {
    const double m = racine(gm);
    R = Rf * m;
    // Envelope surface per unit volume: with gm = m * m and R = Rf * m this is 2 gm / R in
    // dimension 2, and likewise 3 gm / R for spheres.
    Sv = dimension == 2 ? 2 * m / Rf : 3 * m * m / Rf;
  } else {
    R = Rf;
    Sv = 0;
  }
  const double avance = R - Rf * racine(gmP);
  // A shrinking envelope counts as standing still, and the test on dt keeps a zero step from
  // dividing by zero.
  V = avance >= 0 && dt != 0 ? avance / dt : 0;
  if (modeDl == 2) Dl = Dl0 * std::exp(-Ql / (Rg * T));
  if (modeDs == 2) Ds = Ds0 * std::exp(-Qs / (Rg * T));
  ld = longueurDiffusionLibre(V, R, Rf, Dl);
  aS = a2 * Ds * dt;
  // t is the free-liquid fraction enlarged by the diffusion exchange of the step. A zero ld means
  // no usable length, and the exchange term is dropped.
  double t = gl;
  if (ld != 0) t += Sv * Dl * dt / ld;
  invT = t != 0 ? 1 / t : 0;
  bT = t - glP;
  sV = lambda2 / (6 * gm);

  const double u = gm < 1e-8 ? 1e-8 : gm;
  // The search starts around the previous interdendritic fraction vb, with a lower bound 0.1 below
  // it and gm as the upper bound. With gmP 0.6, gsP 0.4 and gm 0.65 the points are 0.1, 0.2, 0.65.
  double vb = gmP - gsP;
  if (vb < 0) vb = 0;
  double a = vb - 0.1;
  if (a < 0) a = 0;
  // The envelope may have shrunk below the old bracket: gm 0.3 with vb 0.5 moves a from 0.4 to
  // 0.2, and the middle point becomes 0.25. The three points thus stay in increasing order.
  if (a >= u) {
    a = u - 0.1;
    if (a <= 0) a = 0;
  }
  bornesGd[0] = a;
  bornesGd[1] = a < vb && vb < u ? vb : a + 0.5 * (u - a);
  bornesGd[2] = u;
}

double ModeleWangBeckermann::longueurDiffusionLibre(double V, double R, double Rf, double Dl)
{
  const double Pe = V * R / Dl;
  const double A = R * R / (Rf * Rf - R * R);
  const double rho = Rf / R;
  double ld;
  // For a small Pe the terms in 1/Pe and 1/Pe² are large and nearly cancel, and at V = 0 they
  // would divide by zero; the other branch has no Pe in it.
  if (Pe > 1e-4) {
    const double E = std::exp(-Pe * (rho - 1));
    ld = R * A *
         ((1 / Pe) * (rho * rho * ResolutionCellules::ivantsov(Pe) - rho * E * ResolutionCellules::ivantsov(Pe * rho)) + E * (rho / Pe + 1 / (Pe * Pe)) -
          (1 / Pe + 1 / (Pe * Pe)));
  } else {
    ld = R * A * (rho + rho * rho * (std::log(rho) - 1));
  }
  // R equal to Rf makes A infinite and the product not a number; this test turns that into 0,
  // which debutPas reads as "no exchange".
  return std::isfinite(ld) && ld >= 0 ? ld : 0;
}

// Has side effects: each call overwrites the primary solid, the free-liquid concentration and gd
// in phases. It needs the interdendritic concentration set beforehand.
double ModeleWangBeckermann::residuMasseSolute(double gd)
{
  const double wd = phases[interdendritique][1];
  double gs = gm - gd;
  if (gs < 1e-7) gs = 0;
  double ws = 0;
  if (gs > 1e-7) {
    const double s = gs * sV;
    double b = gs;
    if (s != 0) b += aS / s;
    // Old solid keeps its solute and the rest of b comes in at wsEtoile; back-diffusion enlarges
    // b. Without it, gsP 0.2 at 0.01 growing to 0.3 with wsEtoile 0.02 gives 0.004 / 0.3, about
    // 0.0133.
    ws = quotientOuDefaut(wsP * gsP + wsEtoile * (b - gsP), b, 0.0);
    if (ws < 0) ws = wsEtoile;
  }
  double wl = 0;
  if (gl > 1e-7) {
    const double q = gl / (gl * gd + gd * gd + gl * gl);
    // glP and bT add up to t, so with dw = 0 this is a weighted mean of wlP and wd: glP 0.5 and t
    // 0.6 give five sixths of wlP and one sixth of wd.
    wl = invT * (wlP * glP + wd * (bT + gl * q * dw));
    if (wl < 0) wl = wd;
  }
  phases[primaire][0] = gs;
  phases[primaire][1] = ws;
  phases[libre][1] = wl;
  phases[interdendritique][0] = gd;
  return w - gs * ws - gd * wd - gl * wl;
}

void ModeleWangBeckermann::calcule(double T, double*)
{
  double wd = diagramme->compositionLiquide(T, 0);
  wsEtoile = diagramme->compositionSolide(T, 0);
  auto fixe = [this](int p, double f, double c) {
    phases[p][0] = f;
    phases[p][1] = c;
  };
  auto fixeSolide = [&](double gs, double ws, double gs2) {
    fixe(libre, 0, 0);
    fixe(interdendritique, 0, 0);
    fixe(primaire, gs, ws);
    // The secondary solid takes the solute that the primary leaves, so the mean stays w; with no
    // secondary solid its concentration is 0.
    fixe(secondaire, gs2, quotientOuDefaut(w - gs * ws, gs2, 0.0));
  };

  if (gm == 0) {
    fixe(libre, 1, w);
    fixe(interdendritique, 0, w);
    fixe(primaire, 0, 0);
    fixe(secondaire, 0, 0);
  } else if (gsP >= 1 || gfP < 1e-12) {
    fixeSolide(gsP, wsP, 1 - gsP);
  } else if (gsP < 1e-4) {
    const double gs = gm * quotientOuDefaut(w - wsEtoile, wd - wsEtoile, 1.0);
    fixe(libre, 1 - gm, w);
    fixe(primaire, gs, wsEtoile);
    fixe(interdendritique, gm - gs, wd);
    fixe(secondaire, 0, 0);
  } else if (T >= Teut) {
    fixe(secondaire, 0, 0);
    phases[libre][0] = gl;
    // Must precede the search, because residuMasseSolute reads wd from here.
    phases[interdendritique][1] = wd;
    double gd = bornesGd[1];
    ResolutionCellules::resoud_brent_min(*this, bornesGd, 3, 1e-7, gd, nullptr, 0);
    phases[interdendritique][0] = gd;
  } else {
    // Liquid left at the eutectic freezes at once, split by r: gsP 0.6, gs2P 0 and r 0.5 give 0.8
    // primary and 0.2 secondary. With none left, the fractions stay as they were.
    const double c = 1 - gsP - gs2P;
    if (c <= 0) {
      fixeSolide(gsP, wsP, gs2P);
    } else {
      const double wsE = diagramme->compositionSolide(Teut, 0);
      const double wlE = diagramme->compositionLiquide(Teut, 0);
      const double r = quotientOuDefaut(wlE - w, wlE - wsE, 1.0);
      const double gs = gsP + c * r;
      fixeSolide(gs, quotientOuDefaut(gsP * wsP + (gs - gsP) * wsE, gs, 0.0), 1 - gs);
    }
  }
}

void ModeleWangBeckermann::afficheNumerosPhases() const
{
  std::cout << "   Les numeros des phases sont:" << std::endl;
  std::cout << "    0- Liquide libre" << std::endl;
  std::cout << "    1- Lique interdendritique" << std::endl;
  std::cout << "    2- Phase primaire dendritique" << std::endl;
  std::cout << "    3- Phase primaire eutectique" << std::endl;
  std::cout << "    4- Phase secondaire eutectique" << std::endl;
}

const double* ModeleWangBeckermann::donnePhase(int numero) const
{
  return numero >= 0 && numero < 4 ? phases[numero] : nullptr;
}

Modele* ModeleWangBeckermann::CloneMDF(ManagerDeFichier& bloc) const { return new ModeleWangBeckermann(bloc); }

} // namespace Microsegregation
