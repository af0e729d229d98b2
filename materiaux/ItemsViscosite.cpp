/*
 * Evaluates nine apparent-viscosity laws and their rate derivatives at a point, entirely from the
 * input values. A calcule reads the required inputs by fixed position, then the optional ones with
 * their defaults, forms the regularised squared rate E, and hands both results to ecrit, which
 * drops the derivative if there is no second output. The items hold no coefficients of their own,
 * so changing the input order changes the meaning of the driver's data. Powers of E are half the
 * matching powers of the rate sqrt(E).
 */
#include "materiaux/ItemsViscosite.h"

#include "champs/ItemChamp.h"

#include <cmath>

namespace nuv {

namespace {

// A stress over the shear rate sqrt(2) s equals (stress / sqrt(2)) / s, which is why the yield and
// critical stresses are divided by it once, on reading.
const double racine2 = std::sqrt(2.0);

// K' = K 2^((n - 1) / 2).
double consistance(double K, double n) { return K * std::pow(2.0, (n - 1.0) / 2.0); }

} // namespace

void ISCross::calcule()
{
  (void)entree(3);
  const double eta0 = requis(0), b = requis(1), s = requis(2), tau = requis(3) / racine2;
  const double r = optionnel(4, 0.0), etaInf = optionnel(5, 0.0), smin = optionnel(6, 0.0);
  const double E = tauxRegularise(s, r, smin);
  // Takes s and not sqrt(E), so r and smin act on output 1 only. For a non-integer b the base must
  // not be negative, or pow gives NaN. X = 1 puts the viscosity halfway between eta0 and etaInf.
  const double X = std::pow(s * eta0 / tau, b);
  ecrit((eta0 - etaInf) / (1.0 + X) + etaInf,
        b * (eta0 - etaInf) * std::pow(1.0 + X, -2.0) * std::pow(eta0 / tau, b) * std::pow(E, (b - 1.0) / 2.0));
}

void ISCarreau::calcule()
{
  (void)entree(3);
  const double eta0 = requis(0), n = requis(1), s = requis(2), tau = requis(3) / racine2;
  const double a = optionnel(4, 2.0), r = optionnel(5, 0.0), etaInf = optionnel(6, 0.0), smin = optionnel(7, 0.0);
  const double E = tauxRegularise(s, r, smin);
  const double X = std::pow(s * eta0 / tau, a);
  // With a = 2, n = 0.5 and X = 3 the factor is 4^(-0.25), about 0.707. In the derivative the a
  // from X cancels the one in (n - 1) / a, leaving n - 1.
  ecrit((eta0 - etaInf) * std::pow(1.0 + X, (n - 1.0) / a) + etaInf,
        (n - 1.0) * (eta0 - etaInf) * std::pow(1.0 + X, (n - 1.0) / a - 1.0) * std::pow(eta0 / tau, a) *
          std::pow(E, (a - 1.0) / 2.0));
}

void ISCarreauSeuil::calcule()
{
  (void)entree(4);
  const double eta0 = requis(0), n = requis(1), s = requis(2), tau = requis(3) / racine2;
  const double sigma0 = requis(4) / racine2;
  const double a = optionnel(5, 2.0), r = optionnel(6, 0.0), etaInf = optionnel(7, 0.0), smin = optionnel(8, 0.0);
  const double E = tauxRegularise(s, r, smin);
  const double X = std::pow(s * eta0 / tau, a);
  // The Carreau law plus a yield term sigma0 / sqrt(E), whose derivative is -sigma0 / E. Here r
  // and smin do reach the viscosity, through that term alone.
  ecrit(sigma0 / std::sqrt(E) + (eta0 - etaInf) * std::pow(1.0 + X, (n - 1.0) / a) + etaInf,
        -sigma0 / E + (n - 1.0) * (eta0 - etaInf) * std::pow(1.0 + X, (n - 1.0) / a - 1.0) *
                        std::pow(eta0 / tau, a) * std::pow(E, (a - 1.0) / 2.0));
}

void ISPuissance::calcule()
{
  (void)entree(2);
  // n is read first because K is rescaled with it. For K = 1, n = 0.5 and E = 4, the rescaled K is
  // about 0.841 and the viscosity about 0.595, the same as (2 sqrt(2))^(-0.5).
  const double n = requis(1), s = requis(2), K = consistance(requis(0), n);
  const double r = optionnel(3, 0.0), etaA = optionnel(4, 0.0), smin = optionnel(5, 0.0);
  const double E = tauxRegularise(s, r, smin);
  ecrit(K * std::pow(E, (n - 1.0) / 2.0) + etaA, (n - 1.0) * K * std::pow(E, (n - 2.0) / 2.0));
}

void ISPapanastasiou::calcule()
{
  (void)entree(4);
  const double n = requis(1), s = requis(2), K = consistance(requis(0), n);
  const double tau0 = requis(3) / racine2, m = requis(4) * racine2;
  const double r = optionnel(5, 0.0), etaA = optionnel(6, 0.0), smin = optionnel(7, 0.0);
  const double E = tauxRegularise(s, r, smin);
  const double q = std::sqrt(E), g = std::exp(-m * q);
  // The factor 1 - g bounds the yield term: as q shrinks it tends to tau0 * m instead of growing
  // like 1 / q. The two scalings by sqrt(2) cancel in that limit.
  ecrit(K * std::pow(E, (n - 1.0) / 2.0) + (tau0 / q) * (1.0 - g) + etaA,
        (n - 1.0) * K * std::pow(E, (n - 2.0) / 2.0) + (tau0 / q) * (m * g - (1.0 - g) / q));
}

void ISBingham::calcule()
{
  (void)entree(2);
  const double eta = requis(0), tau0 = requis(1) / racine2, s = requis(2);
  const double r = optionnel(3, 0.0), smin = optionnel(4, 0.0);
  const double E = tauxRegularise(s, r, smin);
  // With a rescaled tau0 of 1 and E = 4 this gives eta + 0.5 and a derivative of -0.25.
  ecrit(tau0 / std::sqrt(E) + eta, -tau0 / E);
}

void ISCasson::calcule()
{
  (void)entree(2);
  const double eta = requis(0), tau0 = requis(1) / racine2, s = requis(2);
  const double r = optionnel(3, 0.0), smin = optionnel(4, 0.0);
  const double E = tauxRegularise(s, r, smin);
  const double racine = std::sqrt(tau0 * eta);
  ecrit(racine / std::pow(E, 0.25) + eta, -0.5 * racine / std::pow(E, 0.75));
}

void ISHerschelBulkley::calcule()
{
  (void)entree(3);
  const double n = requis(1), s = requis(2), K = consistance(requis(0), n), tau0 = requis(3) / racine2;
  const double r = optionnel(4, 0.0), etaA = optionnel(5, 0.0), smin = optionnel(6, 0.0);
  const double E = tauxRegularise(s, r, smin);
  // For n = 1 the power term is the constant K and its derivative vanishes, which leaves the
  // Bingham form plus etaA.
  ecrit(tau0 / std::sqrt(E) + K * std::pow(E, (n - 1.0) / 2.0) + etaA,
        -tau0 / E + (n - 1.0) * K * std::pow(E, (n - 2.0) / 2.0));
}

void ISLoiVisqueuseGeneralisee::calcule()
{
  (void)entree(7);
  const double eta0 = requis(0), n = requis(1), c = requis(2), s = requis(3), tau = requis(4) / racine2;
  const double tau0 = requis(5) / racine2, m = requis(6) * racine2, D = requis(7);
  const double a = optionnel(8, 2.0), r = optionnel(9, 0.0), etaInf = optionnel(10, 0.0), smin = optionnel(11, 0.0);
  const double E = tauxRegularise(s, r, smin);
  const double q = std::sqrt(E), g = std::exp(-m * q);
  // Built on q, unlike the Carreau items, so r and smin shape this term too. With c = 1 it has the
  // Carreau form; with c = 0 it becomes a pure power n - 1 of q * eta0 / tau.
  const double Y = std::pow(q * eta0 / tau, a);
  // D sets how far the exponential softens the yield term: 0 leaves tau0 / q, 1 gives the
  // Papanastasiou form.
  ecrit((tau0 / q) * (1.0 - D * g) + (eta0 - etaInf) * std::pow(c + Y, (n - 1.0) / a) + etaInf,
        (tau0 / q) * (D * m * g - (1.0 - D * g) / q) +
          (n - 1.0) * (eta0 - etaInf) * std::pow(c + Y, (n - 1.0) / a - 1.0) * std::pow(eta0 / tau, a) *
            std::pow(E, (a - 1.0) / 2.0));
}

// The call order fixes the catalogue order, and a new law needs its own line here.
void enregistreItemsViscosite()
{
  enregistreItem<ISCross>();
  enregistreItem<ISCarreau>();
  enregistreItem<ISCarreauSeuil>();
  enregistreItem<ISPuissance>();
  enregistreItem<ISPapanastasiou>();
  enregistreItem<ISBingham>();
  enregistreItem<ISCasson>();
  enregistreItem<ISHerschelBulkley>();
  enregistreItem<ISLoiVisqueuseGeneralisee>();
}

} // namespace nuv
