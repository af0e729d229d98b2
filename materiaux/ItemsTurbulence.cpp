/*
 * Fills the coefficient outputs of two turbulence models and an effective viscosity at a single
 * point, from the values the driver has put in the input views. The two items with variants turn
 * the "TypeDeLoi" word into a number at construction, and calcule branches on that number alone.
 * Nothing is kept from one calcule to the next, so a result depends on the current inputs and the
 * variant. Within a calcule the order matters: the general values are written first, then
 * particular variants or signs overwrite some of them.
 */
#include "materiaux/ItemsTurbulence.h"

#include "champs/ItemChamp.h"
#include "donnees/ManagerDeFichier.h"

#include <cmath>
#include <string>

namespace nuv {

namespace {

// The value, or 0 unless it is positive (an undefined value included).
double partiePositive(double x) { return x > 0.0 ? x : 0.0; }

// The numbers must agree with the enum at the head of ISTermeskepsilon::calcule, so a new variant
// has to be added in both places.
int varianteKEpsilon(const std::string& nom)
{
  if (nom == "Launder") return 1;
  if (nom == "Smith") return 2;
  if (nom == "Medic") return 3;
  if (nom == "Menter") return 4;
  if (nom == "Chien") return 5;
  return 0;
}

// calcule tests only for 2; the numbers 0, 1 and 3 take the same path through it.
int varianteSpalartAllmaras(const std::string& nom)
{
  if (nom == "Standard") return 1;
  if (nom == "SALA") return 2;
  if (nom == "SAneg") return 3;
  return 0;
}

} // namespace

// --- ISTermeskepsilon ---------------------------------------------------------------

ISTermeskepsilon::ISTermeskepsilon(ManagerDeFichier* bloc)
{
  // With a null block the member keeps its initial 1, whereas an unknown word sets 0.
  if (bloc) typeDeLoi = varianteKEpsilon(lireMot(*bloc, "TypeDeLoi", "Launder"));
}

void ISTermeskepsilon::calcule()
{
  enum { launder = 1, smith, medic, menter, chien };
  (void)entree(9);
  (void)sortie(13);
  const ItemChamp& vitesse = entree(0);
  double U = 0.0;
  for (unsigned i = 0; i < vitesse.getNbComposantes(); ++i) U += vitesse.getValeurs()[i] * vitesse.getValeurs()[i];
  U = std::sqrt(U);
  const auto P = [this](std::size_t j) { return entree(j).getValeurs()[0]; };
  const auto S = [this](std::size_t i) -> double& { return sortie(i).getValeurs()[0]; };
  const double k = P(1), eps = P(2), mu = P(3), G = P(4), rho = P(6), y = P(7);
  const double mut = rho * 0.09 * k * k / eps;
  // The clamp keeps a slightly negative k from putting a NaN into the friction velocity.
  const double c = std::pow(0.09, 0.25) * std::sqrt(k > 0.0 ? k : 0.0);

  // The wall law; every variant has its friction velocity before the
  // near-wall factors below use it.
  double utau = 0.0, yPlus = 0.0;
  switch (typeDeLoi) {
  case launder:
    utau = U / 17.083;
    S(9) = -rho * utau * utau;
    // Derivative of rho (U / 17.083)^2 with respect to U. With rho = 1 and U = 17.083, utau is 1,
    // the traction -1 and this coefficient about 0.117.
    S(10) = 2.0 * rho * utau / 17.083;
    break;
  case smith: {
    const double tau = P(9);
    utau = std::sqrt(tau / rho);
    S(9) = tau;
    S(10) = 0.0;
    break;
  }
  case medic: {
    yPlus = rho * y * c / mu;
    // Linear sublayer below 11.06, logarithmic law above. The two nearly meet: at 11.06 the
    // logarithm gives about 11.25.
    const double uPlus = yPlus < 11.06 ? yPlus : std::log(9.1 * yPlus) / 0.41;
    S(9) = -rho * c * U / uPlus;
    S(10) = 0.0;
    utau = c;
    break;
  }
  case menter:
    // The larger of the two estimates, so the friction velocity does not vanish where k is 0 but
    // the fluid still moves. Outputs 9 and 10 wait for the block after the near-wall factors.
    utau = c > U / 11.06 ? c : U / 11.06;
    break;
  case chien:
    utau = c;
    break;
  default:
    break;
  }

  // f is y+ / 10 capped at 1, and g blends from 0.3 at the wall to 1. For y+ = 5, f = 0.5 and g =
  // 0.5 + 0.3 * 0.25 = 0.575.
  double f = 0.1 * rho * y * utau / mu;
  if (f >= 1.0) f = 1.0;
  double g = f + 0.3 * (1.0 - f) * (1.0 - f);
  if (g >= 1.0) g = 1.0;
  S(1) = g * std::fabs(utau * utau * utau / (0.41 * y));

  // Must follow the general S(1), which it replaces by the value without the blend g.
  if (typeDeLoi == menter) {
    S(9) = 0.0;
    S(10) = rho * utau / 11.06;
    S(1) = utau * utau * utau / (0.41 * y);
    S(12) = 0.41 * utau / 1.44;
  }

  S(0) = f * utau * utau / 0.3;
  // partiePositive also turns a NaN into 0, as for 0 / 0 in eps / k; an infinite positive value
  // passes through.
  S(2) = partiePositive(mut * G);
  S(4) = partiePositive(rho * eps / k);
  S(6) = mu + mut;
  S(3) = partiePositive(1.44 * mut * G * eps / k);
  S(5) = partiePositive(rho * 1.92 * eps / k);
  S(7) = mu + mut / 1.3;
  S(8) = P(5);

  // Replaces the two sink coefficients written above, so it has to come after them. The 0.001
  // keeps w finite at yc = 0, and f2 runs from 0.78 at small Rt6 to 1.
  if (typeDeLoi == chien) {
    const double yc = std::fabs(P(8));
    const double yEtoile = rho * c * yc / mu;
    const double fmu = 1.0 - std::exp(-0.0115 * yEtoile);
    const double Rt6 = rho * k * k / (6.0 * mu * eps);
    const double f2 = 1.0 - 0.22 * std::exp(-Rt6 * Rt6);
    const double w = 2.0 * mu / (rho * (yc + 0.001) * (yc + 0.001));
    S(5) = partiePositive(f2 * rho * 1.92 * eps / k + w * std::exp(-0.5 * yEtoile));
    S(4) = partiePositive(rho * eps / k + w);
    S(11) = fmu;
    utau = c;
    yPlus = yEtoile;
  }
  // Only the variants that define a wall coordinate give this term.
  if (typeDeLoi == medic || typeDeLoi == chien) S(13) = rho * utau * 1.42 / yPlus;
}

// --- ISViscositeTurbulente ----------------------------------------------------------

void ISViscositeTurbulente::calcule()
{
  (void)entree(5);
  (void)sortie(2);
  const auto P = [this](std::size_t j) { return entree(j).getValeurs()[0]; };
  const double mu = P(0), rho = P(1), k = P(2), eps = P(3), R = P(4), F = P(5);
  const double kU = k < 1e-4 ? 0.01 * R : k;
  // Uses the replaced kU, so k must be treated first. With k = eps = 0, R = 1, rho = 1 and mu =
  // 0.001, kU = 0.01 and epsU = 9e-5, hence a turbulent part of 0.1, which is 100 mu.
  const double epsU = eps < 1e-4 ? rho * 0.09 * kU * kU * 0.01 / mu : eps;
  sortie(1).getValeurs()[0] = kU;
  sortie(2).getValeurs()[0] = epsU;
  double v = F * (mu + rho * (0.09 * kU * kU / epsU));
  // Written as a negation so that a NaN also becomes mu.
  if (!(v > mu)) v = mu;
  const double plafond = 10.0 * std::sqrt(R);
  if (plafond < v) v = plafond;
  sortie(0).getValeurs()[0] = v;
}

// --- ISSpalartAllmaras --------------------------------------------------------------

ISSpalartAllmaras::ISSpalartAllmaras(ManagerDeFichier* bloc)
{
  if (bloc) typeDeLoi = varianteSpalartAllmaras(lireMot(*bloc, "TypeDeLoi", "Standard"));
}

void ISSpalartAllmaras::calcule()
{
  constexpr double cb1 = 0.1355, cb2 = 0.622, cv1 = 7.1, sigma = 2.0 / 3.0, kappa = 0.41;
  constexpr double cw1 = cb1 / (kappa * kappa) + (1.0 + cb2) / sigma, cw2 = 0.3, cw3 = 2.0;
  constexpr double cv2 = 0.7, cv3 = 0.9, ct3 = 1.2, ct4 = 0.5;
  (void)entree(7);
  (void)sortie(3);
  const ItemChamp& u = entree(0);
  const unsigned d = u.getNbComposantes();
  // The loops below run over d or d * d values taken from the velocity's size, so the other views
  // must match it first.
  exigeComposantes(entree(1), d * d, "parametre", 1);
  exigeComposantes(entree(3), d, "parametre", 3);
  exigeComposantes(sortie(0), d, "solution", 0);
  const auto P = [this](std::size_t j) { return entree(j).getValeurs()[0]; };
  const double nuT = P(2), delta = P(4), mu = P(5), rho = P(6);
  const double nu = mu / rho;
  // Only a negative delta counts as distance: -0.2 with an offset of 0.01 gives 0.21, while +0.2
  // gives 0.01. The offset keeps the later divisions by dw * dw finite there.
  const double dw = (-delta > 0.0 ? -delta : 0.0) + P(7);
  double* convection = sortie(0).getValeurs();
  double& diffusion = sortie(1).getValeurs()[0];
  double& reaction = sortie(2).getValeurs()[0];

  const double* grad = entree(3).getValeurs();
  // The quadratic gradient term of the model is carried as a correction to the velocity.
  for (unsigned i = 0; i < d; ++i) convection[i] = u.getValeurs()[i] - (cb2 / sigma) * grad[i];
  diffusion = (nu + nuT) / sigma;

  const double* vorticite = entree(1).getValeurs();
  double omega = 0.0;
  // A plane tensor with off-diagonal values 0.5 and -0.5 gives omega = 1.
  for (unsigned i = 0; i < d * d; ++i) omega += 2.0 * vorticite[i] * vorticite[i];
  omega = std::sqrt(omega);

  const double chi = nuT / nu, chi3 = chi * chi * chi;
  const double fv1 = chi3 / (chi3 + cv1 * cv1 * cv1);
  sortie(3).getValeurs()[0] = fv1;
  const double fv2 = 1.0 - chi / (1.0 + chi * fv1);
  const double kd2 = kappa * kappa * dw * dw;
  const double Sbarre = nuT * fv2 / kd2;
  // The second form keeps Stilde positive when Sbarre is strongly negative. Both forms give 0.3
  // omega at the switch, and the second falls towards 0.1 omega.
  const double Stilde = Sbarre >= -cv2 * omega
                          ? omega + Sbarre
                          : omega + omega * (cv2 * cv2 * omega + cv3 * Sbarre) / ((cv3 - 2.0 * cv2) * omega - Sbarre);
  double r = nuT / (Stilde * kd2);
  // The negation also catches the NaN of 0 / 0, met when nuT and omega are both 0.
  if (!(r < 10.0)) r = 10.0;
  const double gw = r + cw2 * (std::pow(r, 6) - r);
  const double cw36 = std::pow(cw3, 6);
  const double fw = gw * std::pow((1.0 + cw36) / (std::pow(gw, 6) + cw36), 1.0 / 6.0);
  const double ft2 = ct3 * std::exp(-ct4 * chi * chi);

  reaction = cw1 * fw * nuT / (dw * dw) - cb1 * Stilde;
  if (typeDeLoi == 2) reaction += cb1 * Stilde * ft2 - cb1 * ft2 * nuT / (dw * dw * kappa * kappa);
  // Comes last because it replaces the reaction, ft2 terms included, and the diffusion. For chi =
  // -2, fn = 8 / 24 and the diffusion is (nu / 3) / sigma, where nu + nuT would be negative.
  if (nuT < 0.0) {
    reaction = -cb1 * (1.0 - ct3) * omega - cw1 * nuT / (dw * dw);
    const double fn = (16.0 + chi3) / (16.0 - chi3);
    diffusion = (nu + nuT * fn) / sigma;
  }
}

void enregistreISTermeskepsilon() { enregistreItem<ISTermeskepsilon>(); }
void enregistreISViscositeTurbulente() { enregistreItem<ISViscositeTurbulente>(); }
void enregistreISSpalartAllmaras() { enregistreItem<ISSpalartAllmaras>(); }

} // namespace nuv
