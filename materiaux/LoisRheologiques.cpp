/*
 * Computes the flow stress of the rheology laws and its derivative with respect to strain rate,
 * along with the elastic and viscoplastic constants of the multiplicative law. Each law pairs a
 * key array with an evalueCoefficients that copies the tables, by index, into members. The stress
 * and constant getters call it first and then work from those members. An evaluation therefore
 * overwrites the previous one, the printing methods show the latest, and one law object cannot
 * serve concurrent callers. The time step must be set before contrainte for the strain part of the
 * derivative to count.
 */
#include "materiaux/LoisRheologiques.h"

#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <cstdio>

namespace {

// The position of a key is the index used in evalueCoefficients: "n" is entry 3 and is read by
// coefficient(3, theta). Reordering one side alone would swap coefficients without any error.
const char* const clesAdditive[] = {"Consistance_EVP", "Sensibilite_EVP", "H", "n", "SeuilPlasticite", "Eb0"};
// Same pairing by position as above, in a different order from the additive law: "Eb0" is entry 1
// here and entry 5 there.
const char* const clesMultiplicative[] = {"Consistance_EVP", "Eb0",           "Ecrouissage",       "Sensibilite_EVP",
                                          "SeuilPlasticite", "ModuleYoung",   "CoefficientPoisson", "Consistance_VP",
                                          "Sensibilite_VP",  "Ebp0"};
// No "m8": the default law reads these nine.
const char* const clesHanselSpittel[] = {"A1", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m9"};
const char* const clesLineairePuissance[] = {"Consistance_EVP", "Ecrouissage", "a"};

bool afficheIci() { return modeVerbeux && estProcesseurMaitre(); }

}  // namespace

// --- LoiAdditive -------------------------------------------------------------

const std::string LoiAdditive::nomType = "LoiAdditive";

// Leaves nombreCoefficients at 0, unlike the default constructor, as the prototype reads no file.
LoiAdditive::LoiAdditive(Exemplaire e) : LoiRheologique(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

// Must match both the length of clesAdditive and the highest index in evalueCoefficients, plus
// one.
LoiAdditive::LoiAdditive() { nombreCoefficients = 6; }

const char* const* LoiAdditive::clesCoefficients() const { return clesAdditive; }

void LoiAdditive::evalueCoefficients(double theta)
{
  K = coefficient(0, theta);
  m = coefficient(1, theta);
  H = coefficient(2, theta);
  n = coefficient(3, theta);
  sigma0 = coefficient(4, theta);
  e0 = coefficient(5, theta);
}

// With sigma0 = 10, H = 100, n = 0.5, strain 0.04, K = 5, m = 0.5, e0 = 0, rate 4 and a time step
// of 0.01: h = 20 and v = 10, so sigma = 40; dv = 1.25 and dh = 250, so dsigma = 1.25 + 0.01 * 250
// = 3.75.
void LoiAdditive::contrainte(double theta, double vitesse, double deformation, double& sigma, double& dsigma)
{
  evalueCoefficients(theta);
  double h = H, dh = 0.0;
  // With n = 0 the hardening term is the constant H and its slope stays 0, so neither the power
  // nor the division is needed.
  if (n != 0.0) {
    // The small offset keeps the base above zero at zero strain, so the division on the next line
    // stays finite. For n = 0.5 the slope there is 50000 H: large, but usable.
    h = H * std::pow(deformation + 1e-10, n);
    dh = n * h / (deformation + 1e-10);
  }
  double v = K, dv = 0.0;
  if (m != 0.0) {
    // e0 plays the part of the offset for the rate, so the division that follows needs vitesse +
    // e0 to be non-zero.
    v = K * std::pow(vitesse + e0, m);
    dv = m * v / (vitesse + e0);
  }
  sigma = sigma0 + h + v;
  // Strain grows by pasDeTemps times the rate, so the chain rule multiplies the strain slope by
  // pasDeTemps.
  dsigma = dv + pasDeTemps * dh;
}

int LoiAdditive::afficheParametres()
{
  if (!afficheIci()) return 0;
  std::printf("Parametres de la loi rheologique standart:\n");
  std::printf("   K               : %g\n", K);
  std::printf("   Eb0             : %g\n", e0);
  std::printf("   n\t\t\t    : %g\n", n);
  std::printf("   H\t\t\t    : %g\n", H);
  std::printf("   m\t\t\t    : %g\n", m);
  std::printf("   Sig0            : %g\n", sigma0);
  std::printf("   PasDeTemps      : %g\n", pasDeTemps);
  return 0;
}

// --- LoiMultiplicative -------------------------------------------------------

const std::string LoiMultiplicative::nomType = "LoiMultiplicative";

LoiMultiplicative::LoiMultiplicative(Exemplaire e) : LoiRheologique(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

LoiMultiplicative::LoiMultiplicative() { nombreCoefficients = 10; }

const char* const* LoiMultiplicative::clesCoefficients() const { return clesMultiplicative; }

void LoiMultiplicative::evalueCoefficients(double theta)
{
  K = coefficient(0, theta);
  e0 = coefficient(1, theta);
  n = coefficient(2, theta);
  m = coefficient(3, theta);
  sigmaY = coefficient(4, theta);
  E = coefficient(5, theta);
  nu = coefficient(6, theta);
  Kvp = coefficient(7, theta);
  mvp = coefficient(8, theta);
  r0 = coefficient(9, theta);
}

// With sigmaY = 50, K = 100, m = 0.5, d = 4, n = 0.5, deformation + e0 = 0.25 and a time step of
// 0.1: v = 200 and h = 0.5, so sigma = 150; dv = 25 and dh = 1, so dsigma = 0.1 * 200 + 0.5 * 25 =
// 32.5.
void LoiMultiplicative::contrainte(double theta, double vitesse, double deformation, double& sigma, double& dsigma)
{
  evalueCoefficients(theta);
  const double d = vitesse + r0;
  const double v = m != 0.0 ? K * std::pow(d, m) : K;
  const double h = std::pow(deformation + e0, n);
  sigma = sigmaY + h * v;
  // sigma has already been written and may be NaN, a negative base with a fractional exponent
  // having no real power, but the job ends here.
  if (d < 0.0) {
    std::printf("ebpc=%g\n", d);
    ErreurFatale("LoiMultiplicative: ebpc est nul!\n");
  }
  // Testing m avoids 0 times infinity, which is NaN, when m and d are both zero.
  const double dv = m != 0.0 ? m * K * std::pow(d, m - 1.0) : 0.0;
  // When h is 0 the slope is taken as 0; for n = 0.5 and deformation + e0 = 0 the power would
  // otherwise be infinite.
  const double dh = n != 0.0 && h != 0.0 ? n * std::pow(deformation + e0, n - 1.0) : 0.0;
  dsigma = pasDeTemps * dh * v + h * dv;
}

// The last line reads the members E and nu, so it relies on donneElasticite having just refreshed
// them at this theta. E = 200 and nu = 0.25 give 3 * 0.5 / 200 = 0.0075, the inverse of the bulk
// modulus.
void LoiMultiplicative::donneElasticiteCompressible(double theta, double& mu, double& lambda, double& module,
                                                    double& poisson, double& compressibilite)
{
  donneElasticite(theta, mu, lambda, module, poisson);
  compressibilite = 3.0 * (1.0 - 2.0 * nu) / E;
}

// The outputs are called module and poisson so that E and nu still mean the members. E = 200 and
// nu = 0.25 give mu = 80 and lambda = 80. lambda grows without bound as nu nears 0.5, where its
// divisor is zero.
void LoiMultiplicative::donneElasticite(double theta, double& mu, double& lambda, double& module, double& poisson)
{
  evalueCoefficients(theta);
  mu = E / (2.0 * (1.0 + nu));
  lambda = E * nu / ((1.0 + nu) * (1.0 - 2.0 * nu));
  module = E;
  poisson = nu;
}

// The trailing underscores mark the caller's outputs; the plain names are the members just
// evaluated.
void LoiMultiplicative::donneParametresViscoplastiques(double theta, double& K_, double& m_, double& n_,
                                                       double& e0_, double& Kvp_, double& mvp_, double& r0_)
{
  evalueCoefficients(theta);
  K_ = K;
  m_ = m;
  n_ = n;
  e0_ = e0;
  Kvp_ = Kvp;
  mvp_ = mvp;
  r0_ = r0;
}

int LoiMultiplicative::afficheParametres()
{
  if (!afficheIci()) return 0;
  std::printf("Parametres de la loi rheologique standart:\n");
  std::printf("   Consistance_EVP     : %g\n", K);
  std::printf("   Eb0             \t: %g\n", e0);
  std::printf("   Ecrouissage     \t: %g\n", n);
  std::printf("   Sensibilite_EVP     : %g\n", m);
  std::printf("   SeuilPlasticite \t: %g\n", sigmaY);
  std::printf("   PasDeTemps      \t: %g\n", pasDeTemps);
  std::printf("   Consistance_VP      : %g\n", Kvp);
  std::printf("   Sensibilite_VP      : %g\n", mvp);
  std::printf("   Ebp0      \t\t\t: %g\n", r0);
  return 0;
}

// --- LoiHanselSpittel --------------------------------------------------------

const std::string LoiHanselSpittel::nomType = "LoiHanselSpittel";

LoiHanselSpittel::LoiHanselSpittel(Exemplaire e) : LoiRheologique(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

// The count sets how many of the nine keys are read. It must be at least 5, or evalueCoefficients
// ends the job on a missing table, and at most 9, the length of the key array.
LoiHanselSpittel::LoiHanselSpittel(int nbCoefficients) { nombreCoefficients = nbCoefficients; }

const char* const* LoiHanselSpittel::clesCoefficients() const { return clesHanselSpittel; }

// Uses the first five tables whichever count was chosen; a default law's other four are loaded but
// not evaluated here.
void LoiHanselSpittel::evalueCoefficients(double theta)
{
  A1 = coefficient(0, theta);
  m1 = coefficient(1, theta);
  m2 = coefficient(2, theta);
  m3 = coefficient(3, theta);
  m4 = coefficient(4, theta);
}

int LoiHanselSpittel::afficheParametres()
{
  if (!afficheIci()) return 0;
  std::printf("Parametres de la loi rheologique standart:\n");
  std::printf("   Consistance     : %g\n", A1);
  std::printf("   Eb0             : %g\n", m1);
  std::printf("   Ecrouissage     : %g\n", m2);
  std::printf("   Sensibilite     : %g\n", m3);
  std::printf("   SeuilPlasticite : %g\n", m4);
  std::printf("   PasDeTemps      : %g\n", pasDeTemps);
  return 0;
}

// --- LoiLineairePuissance ----------------------------------------------------

const std::string LoiLineairePuissance::nomType = "LoiLineairePuissance";

LoiLineairePuissance::LoiLineairePuissance(Exemplaire e) : LoiRheologique(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

LoiLineairePuissance::LoiLineairePuissance() { nombreCoefficients = 3; }

const char* const* LoiLineairePuissance::clesCoefficients() const { return clesLineairePuissance; }

// Sets K back to the unscaled table value, which contrainte depends on.
void LoiLineairePuissance::evalueCoefficients(double theta)
{
  K = coefficient(0, theta);
  n = coefficient(1, theta);
  a = coefficient(2, theta);
}

// The rate is ignored, so dsigma comes from strain growth alone. With a table value K = 100, a =
// 2, n = 0.5, strain 0.25 and a time step of 0.01, the scaled K is 173.2, sigma = 346.4 and dsigma
// = 3.464.
void LoiLineairePuissance::contrainte(double theta, double, double deformation, double& sigma, double& dsigma)
{
  // Has to run on each call: without it the scaling below would pile up, 100 becoming 173.2 and
  // then 300.
  evalueCoefficients(theta);
  // The printed consistency shows the scaled value until the next evaluation.
  K *= std::sqrt(3.0);
  sigma = K * (1.0 + a * std::pow(deformation, n));
  // The test on n avoids 0 times infinity at zero strain.
  dsigma = n != 0.0 ? pasDeTemps * n * a * K * std::pow(deformation, n - 1.0) : 0.0;
}

int LoiLineairePuissance::afficheParametres()
{
  if (!afficheIci()) return 0;
  std::printf("Parametres de la loi lineaire puissance:\n");
  std::printf("   Consistance     : %g\n", K);
  std::printf("   Ecrouissage     : %g\n", n);
  std::printf("   a     : %g\n", a);
  std::printf("   PasDeTemps      : %g\n", pasDeTemps);
  return 0;
}

// The local static makes repeated calls harmless: the prototype is built and registered once. It
// is not deleted, as the registry holds a bare pointer to it.
void enregistreLoiAdditive()
{
  static LoiRheologique* const prototype = new LoiAdditive(exemplaire);
  (void)prototype;
}

void enregistreLoiMultiplicative()
{
  static LoiRheologique* const prototype = new LoiMultiplicative(exemplaire);
  (void)prototype;
}

// The prototype fixes no coefficient count; nouveau() chooses 5 and nouveauDefaut() chooses 9.
void enregistreLoiHanselSpittel()
{
  static LoiRheologique* const prototype = new LoiHanselSpittel(exemplaire);
  (void)prototype;
}

// Once this has run, both factories can find the law by its name.
void enregistreLoiLineairePuissance()
{
  static LoiRheologique* const prototype = new LoiLineairePuissance(exemplaire);
  (void)prototype;
}
