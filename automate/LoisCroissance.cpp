/*
 * Turns the undercooling below the liquidus into a growth speed, by closed formulas (a squared
 * law, a sum of powers) or by solving for a tip radius. CalculVitesse first evaluates the
 * parameter fields for the element, then vitesseAuxValeurs works on those values. In the Ivantsov
 * laws prepareEtat stores temperature, composition, slope and partition in members, chercheRacine
 * finds the radius where residu vanishes, and vitessePointe converts it to a speed. The
 * flow-corrected law repeats that solve per crystal direction with the angle phi changed in
 * between. Because the state passes through members, calls on one object must not overlap, and the
 * preparation must come before a solve.
 */
#include <petscsys.h>

#include "automate/LoisCroissance.h"

#include "automate/DCGrain.h"
#include "automate/DonneesCellulaire.h"
#include "donnees/ManagerDeFichier.h"
#include "materiaux/Diagramme.h"
#include "materiaux/ResolutionCellules.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <istream>

namespace CA {

namespace {

constexpr double radiansParDegre = 0.0174532925199433;

// Stays 0 when there is no communicator, so messages can be tagged without calling MPI on a null
// one.
int rangProcessus()
{
  int rang = 0;
  if (communicateurProcessus() != MPI_COMM_NULL) MPI_Comm_rank(communicateurProcessus(), &rang);
  return rang;
}

// `n` doubles of a key's value, read one by one; all 0 when the key is
// absent. False when the value holds fewer.
bool lisReels(ManagerDeFichier& bloc, const std::string& cle, int n, std::vector<double>& valeurs)
{
  // Sized and zeroed before the key is looked up, so an absent key succeeds with n zeros.
  valeurs.assign(static_cast<std::size_t>(n), 0.0);
  if (!bloc.existeCle(cle)) return true;
  std::istream* flux = bloc.ouvreFluxCle(cle);
  int lus = 0;
  while (flux && lus < n && (*flux >> valeurs[lus])) ++lus;
  // The stream is closed even after a short read, and a positive return from fermeFlux also makes
  // the read fail.
  const int depassement = flux ? bloc.fermeFlux(cle.c_str(), flux) : 0;
  return lus == n && depassement <= 0;
}

} // namespace

// Power series for |x| up to 2.2, complement of fonctionErfc beyond. At exactly 2.2 both functions
// use their own expansion, so they cannot call each other endlessly; keep the two thresholds
// equal.
double fonctionErf(double x)
{
  if (std::fabs(x) > 2.2) return 1.0 - fonctionErfc(x);
  // Two terms of the series per step.
  const double x2 = x * x;
  double somme = x, t = x;
  // u and t are the next two series terms before division by their odd factor: the first pass adds
  // -x^3/3 + x^5/10, since t already carries the 1/2!.
  for (double j = 1.0; j < 1000.0; j += 2.0) {
    const double u = t * x2 / j;
    t = u * x2 / (j + 1.0);
    somme += -u / (2.0 * j + 1.0) + t / (2.0 * j + 3.0);
    // The zero test comes first because x = 0 leaves the sum at 0 and the ratio would be 0/0.
    if (somme == 0.0 || std::fabs(t / somme) <= 1e-12) break;
  }
  return somme * 1.1283791670955126;
}

// Negative arguments from -2.2 down use erfc(x) = 2 - erfc(-x), so the continued fraction sees
// only x of at least 2.2, where it converges quickly.
double fonctionErfc(double x)
{
  if (std::fabs(x) < 2.2) return 1.0 - fonctionErf(x);
  if (x <= -2.2) return 2.0 - fonctionErfc(-x);
  // The continued fraction by forward recurrences, capped.
  double P0 = 1.0, P1 = x, Q0 = x, Q1 = x * x + 0.5, c = 1.0;
  double r = P1 / Q1;
  // P2/Q2 is the next convergent; its partial numerator c grows by one half per step (1, 1.5,
  // 2...). The loop stops once two successive convergents agree to 1e-12 relative.
  for (int pas = 0; pas < 10000; ++pas) {
    const double P2 = c * P0 + x * P1, Q2 = c * Q0 + x * Q1;
    c += 0.5;
    const double rn = P2 / Q2;
    P0 = P1, P1 = P2, Q0 = Q1, Q1 = Q2;
    // Keep the recurrence in range: only the ratios matter.
    const double echelle = std::fabs(Q1);
    if (echelle > 1e100) {
      P0 /= echelle, P1 /= echelle, Q0 /= echelle, Q1 /= echelle;
    }
    const bool fini = std::fabs(r - rn) / rn <= 1e-12;
    r = rn;
    if (fini) break;
  }
  return 0.5641895835477563 * std::exp(-x * x) * r;
}

// --- Hunt ---------------------------------------------------------------------

StructureHunt::StructureHunt(ManagerDeFichier& bloc) : Structure(bloc)
{
  // The fourth field, index 3, is the composition in the Ivantsov laws, hence the minimum of four.
  if (nbChampParametre() < 4) erreurStructure("la loi Hunt demande au moins 4 champs parametre");
  const double ma = lireCleObligatoire(bloc, "PenteLiquidus");
  const double mb = lireCleObligatoire(bloc, "PenteLiquidusSecondaire");
  const double C0 = lireCleObligatoire(bloc, "LongueurEutectique");
  const double f = lireCleObligatoire(bloc, "FractionPhasePrimaire");
  const double Dl = lireCleObligatoire(bloc, "Diffusion");
  const double Ga = lireCleObligatoire(bloc, "GibbsThomson");
  const double Gb = lireCleObligatoire(bloc, "GibbsThomsonSecondaire");
  const double ta = lireCleObligatoire(bloc, "AngleContactPrimaire");
  const double tb = lireCleObligatoire(bloc, "AngleContactSecondaire");
  // A P given in the data is used as is; otherwise it is the Jackson-Hunt series of
  // sin²(nπf)/(nπ)³ cut at 299 terms. With f = 0.5 the even terms vanish and P is about 0.034.
  double P = 0.0;
  if (bloc.existeCle("LoiCroissance.ParametreP")) {
    bloc.lireCleFormatee(P, std::string("LoiCroissance.ParametreP"));
  } else {
    for (int n = 1; n <= 299; ++n) {
      const double npi = n * M_PI;
      const double s = std::sin(npi * f);
      P += s * s / (npi * npi * npi);
    }
    if (estProcesseurMaitre()) std::cout << "Pprime Jackson-Hunt=" << P << std::endl;
  }
  // Slopes enter by magnitude, so their sign in the data does not matter. Neither may be zero, and
  // f must lie strictly between 0 and 1, because f and 1 - f both divide below.
  const double mBarre = std::fabs(ma) * std::fabs(mb) / (std::fabs(ma) + std::fabs(mb));
  K1 = mBarre * C0 * P / (f * (1.0 - f) * Dl);
  K2 = 2.0 * mBarre *
       (Ga * std::sin(ta * radiansParDegre) / (f * std::fabs(ma)) +
        Gb * std::sin(tb * radiansParDegre) / ((1.0 - f) * std::fabs(mb)));
  // With undercooling K1·λ·v + K2/λ, the spacing λ of least undercooling gives dT² = 4·K1·K2·v,
  // hence v = A·dT².
  A = 1.0 / (4.0 * K2 * K1);
}

double StructureHunt::CalculVitesse(double T, int element, DonneesCellulaire*, int, const double* poids)
{
  evalueParametres(poids, element);
  return vitesseAuxValeurs(T);
}

double StructureHunt::vitesseAuxValeurs(double T)
{
  const double TL = calculeLiquidus();
  // Written as a negation so that a NaN temperature also gives zero speed. With A = 0.5, an
  // undercooling of 2 gives 2.
  if (!(TL > T)) return 0.0;
  return A * (TL - T) * (TL - T);
}

// --- Powers -------------------------------------------------------------------

StructurePuissance::StructurePuissance(ManagerDeFichier& bloc) : Structure(bloc)
{
  if (nbChampParametre() < 4) erreurStructure("la loi Puissance demande au moins 4 champs parametre");
  const int n = lireEntierObligatoire(bloc, "NbTermes");
  // Checked before the count sizes the two vectors: a negative value cast to an unsigned size
  // would ask for a huge allocation.
  if (n < 0 || n > 1000) erreurStructure("NbTermes doit etre entre 0 et 1000 (" + std::to_string(n) + ")");
  // Both vectors end with n entries, which the speed loop relies on. A key left out gives zeros:
  // no coefficients means no power terms, no exponents means each coefficient is added as a
  // constant.
  for (auto [cle, valeurs] : {std::pair<const char*, std::vector<double>*>{"Coefficients", &coefficients},
                               std::pair<const char*, std::vector<double>*>{"Exposants", &exposants}})
    if (!lisReels(bloc, std::string("LoiCroissance.") + cle, n, *valeurs))
      erreurStructure(std::string("la cle ") + cle + " ne donne pas NbTermes valeurs");
  if (bloc.existeCle("LoiCroissance.CoefExponentiel"))
    bloc.lireCleFormatee(coefExponentiel, std::string("LoiCroissance.CoefExponentiel"));
  if (bloc.existeCle("LoiCroissance.ConstExp")) bloc.lireCleFormatee(constExp, std::string("LoiCroissance.ConstExp"));
}

double StructurePuissance::CalculVitesse(double T, int element, DonneesCellulaire*, int, const double* poids)
{
  evalueParametres(poids, element);
  return vitesseAuxValeurs(T);
}

double StructurePuissance::vitesseAuxValeurs(double T)
{
  const double TL = calculeLiquidus();
  if (!(TL > T)) return 0.0;
  // Strictly positive here, so non-integer exponents are defined. Coefficients 1e-6 and 2e-6 with
  // exponents 2 and 3 give 4e-6 + 1.6e-5 = 2e-5 at dT = 2.
  const double dT = TL - T;
  double v = 0.0;
  for (std::size_t i = 0; i < coefficients.size(); ++i) v += coefficients[i] * std::pow(dT, exposants[i]);
  if (coefExponentiel != 0.0) v += coefExponentiel * std::exp(constExp * dT);
  return v;
}

// --- Ivantsov -----------------------------------------------------------------

StructureIvantsov::StructureIvantsov(ManagerDeFichier& bloc) : Structure(bloc)
{
  if (nbChampParametre() < 4) erreurStructure("la loi Ivantsov demande au moins 4 champs parametre");
  // The solved radius becomes a speed through the diffusion coefficient, so the law cannot work
  // without one.
  if (modeDiffusion == 0) erreurStructure("Erreur: le coefficient de diffusion n'est pas defini pour la structure");
  gamma = lireCleObligatoire(bloc, "GibbsThomson");
  if (bloc.existeCle("LoiCroissance.ConstanteStabilite"))
    bloc.lireCleFormatee(sigmaEtoile, std::string("LoiCroissance.ConstanteStabilite"));
  if (bloc.existeCle("LoiCroissance.Dimension"))
    bloc.lireCleFormatee(dimensionIvantsov, std::string("LoiCroissance.Dimension"));
  if (dimensionIvantsov != 2 && dimensionIvantsov != 3)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur: la dimension (%d) n'est pas implementee dans les lois de croissance type Ivantsov\n",
                         dimensionIvantsov);
}

// Inverse of the Peclet formula in residu, used to choose the search bounds. With sigmaEtoile =
// 0.025 and k = 0.5, Pe = 10 gives R = 6·gamma/(TFusion - T), and Pe = 1e-4 gives
// 400002·gamma/(TFusion - T).
double StructureIvantsov::rayonPourPeclet(double Pe) const
{
  return (gamma / (2.0 * sigmaEtoile * (k - 1.0) * Pe) - 2.0 * gamma) / (T - TFusion);
}

// Difference between the Ivantsov function of the Peclet number and the supersaturation, both
// written for tip radius R; its zero is the operating radius. For k < 1 below TFusion, Pe is
// positive only when R exceeds 2·gamma/(TFusion - T). It also leaves sursaturation and
// valeurResidu set for the last R tried.
double StructureIvantsov::residu(double R, const int* bavard)
{
  const double Pe = (gamma / (2.0 * sigmaEtoile * (k - 1.0))) / ((T - TFusion) * R + 2.0 * gamma);
  sursaturation = (1.0 - m * w / (T - TFusion + 2.0 * gamma / R)) / (1.0 - k);
  const double Iv = dimensionIvantsov == 3
                        ? Pe * std::exp(Pe) * expint(Pe)
                        : 1.77245385090552 * std::sqrt(Pe) * std::exp(Pe) * fonctionErfc(std::sqrt(Pe));
  valeurResidu = Iv - sursaturation;
  if (bavard && *bavard) std::printf("\t sursatPe=%e ssi=%e re=%e\n", Iv, sursaturation, valeurResidu);
  return valeurResidu;
}

// Brent's method on residu. Returns 0 with the root in racine, 1 when no sign change was
// bracketed, 2 when the iterations did not converge; racine is left untouched on 1 and 2.
int StructureIvantsov::chercheRacine(double a, double b, int expansion, double tol, double& racine, bool bavard,
                                     const int* bavardResidu)
{
  const int rang = bavard ? rangProcessus() : 0;
  double fa = residu(a, bavardResidu), fb = residu(b, bavardResidu);
  if (bavard) std::printf("[%d] a=%e b=%e fa=%e fb=%e\n", rang, a, b, fa, fb);
  int i = 0;
  // Widens until the residuals differ in sign: mode 1 lowers a, 2 raises b, 3 does both. The
  // factors 0.9 and 1.1 widen only a positive interval with a < b.
  for (; i < 50 && fa * fb > 0; ++i) {
    if (expansion == 1 || expansion == 3) {
      a *= 0.9;
      fa = residu(a, bavardResidu);
    }
    if (expansion == 2 || expansion == 3) {
      b *= 1.1;
      fb = residu(b, bavardResidu);
    }
    if (bavard && expansion != 0)
      std::printf("[%d] Rebraquette (%d) : a=%e b=%e fa=%e fb=%e\n", rang, i, a, b, fa, fb);
  }
  if (i == 50) {
    if (bavard) std::printf("[%d] Solution non braquettee.\n", rang);
    return 1;
  }
  const double a0 = a, b0 = b;
  // From here b is the best estimate, c the end holding the root between itself and b, and a the
  // previous b; d is the latest step and e the one before.
  double c = a, fc = fa, d = b - a, e = d;
  bool echange = false, arret = false;
  for (int iteration = 0; iteration < 50; ++iteration) {
    echange = false;
    if (std::fabs(fc) < std::fabs(fb)) {
      // Order matters: c receives the new a, the old b, so a == c afterwards and the next
      // interpolation is linear.
      a = b, b = c, c = a;
      fa = fb, fb = fc, fc = fa;
      echange = true;
    }
    const double xm = (c - b) / 2.0;
    if (bavard) std::printf("[%d] Iter (%d) : a=%e b=%e fa=%e fb=%e m=%e\n", rang, iteration, a0, b0, fa, fb, xm);
    if (std::fabs(xm) <= tol || fb == 0.0) {
      arret = true;
      break;
    }
    bool bissection = true;
    if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
      const double s = fb / fa;
      double p, q;
      // Only two distinct points exist when a == c, so a secant step is used; otherwise inverse
      // quadratic interpolation through three.
      if (a == c) {
        p = 2.0 * xm * s;
        q = 1.0 - s;
      } else {
        q = fa / fc;
        const double r = fb / fc;
        p = s * (2.0 * xm * q * (q - r) - (b - a) * (r - 1.0));
        q = (q - 1.0) * (r - 1.0) * (s - 1.0);
      }
      // Makes p non-negative with the sign carried by q, as the acceptance test below expects.
      if (p > 0) q = -q;
      else p = -p;
      // The interpolated step p/q is kept only if it stays within about three quarters of the way
      // to c and is under half of the step before last; otherwise the interval is bisected.
      if (2.0 * p < 3.0 * xm * q - std::fabs(tol * q) && 2.0 * p < std::fabs(e * q)) {
        e = d;
        d = p / q;
        bissection = false;
      }
    }
    if (bissection) {
      d = xm;
      e = d;
    }
    a = b;
    fa = fb;
    // Moves at least tol towards c, so tiny interpolated steps cannot stall the search.
    b += std::fabs(d) > tol ? d : (xm > 0 ? tol : -tol);
    fb = residu(b, bavardResidu);
    // When the new b has the same sign as c, the root lies between b and the previous point, so c
    // moves there and the step history restarts.
    if ((fb > 0 && fc > 0) || (fb <= 0 && fc <= 0)) {
      c = a;
      fc = fa;
      d = e = b - a;
    }
  }
  // Judged on the residuals' magnitudes: a large negative residual is no
  // convergence either.
  if (!arret && (std::fabs(fb) > tol || std::fabs(fa) > tol)) {
    std::printf("Erreur : non convergent\na=%e b=%e sa=%e sb=%e\nResidu = %e %e\nCritere de convergence = %e\n", a0,
                b0, a, b, fb, fa, tol);
    return 2;
  }
  // After a swap, the last residual computed belongs to another point than b; evaluating again
  // makes sursaturation and valeurResidu match the returned root.
  if (echange) residu(b, bavardResidu);
  racine = b;
  return 0;
}

// Loads the members that residu and vitessePointe read. Returns false at or above the liquidus,
// before m and k are refreshed, so the caller must then skip the solve.
bool StructureIvantsov::prepareEtat(double T_, bool verifieComposition)
{
  w = valeurParametre(3)[0];
  if (verifieComposition && w < 1e-16)
    ErreurFatale("%d> ERREUR [StructureIvantsov::CalculVitesse] : loi definie pour un alliage binaire uniquement "
                 "(w=%g)\n",
                 rangProcessus(), w);
  TFusion = diagramme->temperatureFusion();
  T = T_;
  const double TL = calculeLiquidus();
  if (T_ >= TL) return false;
  const double c[] = {w};
  diagramme->donnePenteEtPartage(c, m, k);
  return true;
}

double StructureIvantsov::vitessePointe(double R, double Dcoef) const
{
  // Liquid composition at the tip, taken from the liquidus line after the curvature shift
  // 2·gamma/R. The speed returned equals 2·Dcoef·Pe/R with the Pe of residu.
  const double cEtoile = (T + 2.0 * gamma / R - TFusion) / m;
  return Dcoef * gamma / (sigmaEtoile * m * cEtoile * (k - 1.0) * R * R);
}

double StructureIvantsov::vitesseParRacine(double tolRelative, double Dcoef,
                                           const std::function<void(double a, double b)>& nonConvergent)
{
  // For k < 1 below TFusion, Pe = 10 gives the small radius and Pe = 1e-4 the large one, so a < b.
  // Mode 2 then extends the search only towards larger radii, and tol scales with the smaller
  // bound.
  const double a = rayonPourPeclet(10.0), b = rayonPourPeclet(1e-4);
  const double tol = tolRelative * std::min(a, b);
  double R = 0.0;
  const int code = chercheRacine(a, b, 2, tol, R, false, nullptr);
  // No radius balances the equation in the range searched: this counts as no growth, not as an
  // error.
  if (code == 1) return 0.0;
  // The callback must end the run: R is still 0 and vitessePointe divides by R².
  if (code == 2) nonConvergent(a, b);
  return vitessePointe(R, Dcoef);
}

double StructureIvantsov::CalculVitesse(double T_, int element, DonneesCellulaire*, int, const double* poids)
{
  evalueParametres(poids, element);
  return vitesseAuxValeurs(T_);
}

double StructureIvantsov::vitesseAuxValeurs(double T_)
{
  if (!prepareEtat(T_, true)) return 0.0;
  const double Dcoef = coefficientDiffusion(T_);
  return vitesseParRacine(1e-4, Dcoef, [&](double, double) { ErreurFatale("CalculV(3):\nT=%e w=%e\n", T, w); });
}

// --- Flow-corrected Ivantsov ----------------------------------------------------

StructureBLC_r::StructureBLC_r(ManagerDeFichier& bloc) : StructureIvantsov(bloc)
{
  // The fifth field, index 4, is the liquid velocity read by prepare.
  if (nbChampParametre() < 5) erreurStructure("la loi BLC_linear demande au moins 5 champs parametre");
  schmidt = lireCleObligatoire(bloc, "Schmidt");
  if (dimensionIvantsov != 3) erreurStructure("Boundary Layer Correlation law only valid in 3D");
}

// Ivantsov residual corrected for flow at speed vl and angle phi, both of which must be set
// beforehand.
double StructureBLC_r::residu(double R, const int* bavard)
{
  // Schmidt number times diffusion is the viscosity of the Reynolds number; a zero in either gives
  // Re = 0 rather than a division by zero.
  const double Re = schmidt != 0.0 && diffusion != 0.0 ? 2.0 * R * vl / (schmidt * diffusion) : 0.0;
  sursaturation = (1.0 - m * w / (T - TFusion + 2.0 * gamma / R)) / (1.0 - k);
  const double Pe = (gamma / (2.0 * sigmaEtoile * (k - 1.0))) / ((T - TFusion) * R + 2.0 * gamma);
  const double denominateur = 0.5773 * std::pow(Re, 0.6596) * std::pow(schmidt, 0.5249) * std::sin(phi / 2.0);
  if (bavard && *bavard) {
    std::printf("\t r=%e denom=%e Pev=%e P2=%e\n", R, denominateur, Pe, Pe * (1.0 + 4.0 / denominateur));
    std::printf("T = %12.12f \n", T);
    std::printf("w = %12.12f \n", w);
    std::fflush(stdout);
  }
  // The denominator is 0 without flow or at phi = 0; the second form then avoids dividing by it
  // and equals the 3-D residual of StructureIvantsov.
  const double Iv = denominateur != 0.0
                        ? Pe * std::exp(Pe) * (expint(Pe) - expint(Pe * (1.0 + 4.0 / denominateur)))
                        : Pe * std::exp(Pe) * expint(Pe);
  valeurResidu = Iv - sursaturation;
  if (bavard && *bavard) std::printf("\t sursatPe=%e ssi=%e re=%e\n", Iv, sursaturation, valeurResidu);
  return valeurResidu;
}

bool StructureBLC_r::prepare(double T_)
{
  // Unlike the plain law, this accepts a near-zero composition. On false, the diffusion and flow
  // members keep their earlier values.
  if (!prepareEtat(T_, false)) return false;
  diffusion = coefficientDiffusion(T_);
  vitesseLiquide = valeurParametre(4);
  double n2 = 0.0;
  for (int j = 0; j < dimensionEspace; ++j) n2 += vitesseLiquide[j] * vitesseLiquide[j];
  vl = std::sqrt(n2);
  return true;
}

// Projects the liquid velocity onto the crystal axes, one matrix row per axis. prepare must have
// set vitesseLiquide first.
void StructureBLC_r::vitesseSurAxes(const DonneesCellulaire* cellule)
{
  const int d = dimensionEspace;
  const float* angles = cellule ? cellule->donneOrientation(0) : nullptr;
  // A cell's data, which one process alone may hold: that process ends the job.
  if (!angles) ErreurFatale("Erreur (structure %s): la loi BLC_linear demande l'orientation de la cellule\n", nom.c_str());
  matriceOrientationAngles(d, angles, matriceOrientation);
  for (int i = 0; i < d; ++i) {
    vitesseCristal[i] = 0.0;
    for (int j = 0; j < d; ++j) vitesseCristal[i] += matriceOrientation[i * d + j] * vitesseLiquide[j];
  }
}

double StructureBLC_r::resous(const char* etiquette)
{
  return vitesseParRacine(1e-7, diffusion, [&](double, double) {
    ErreurFatale("%s\nT=%e vl=%e phi=%e w=%e\n", etiquette, T, vl, phi, w);
  });
}

double StructureBLC_r::CalculVitesse(double T_, int element, DonneesCellulaire* cellule, int, const double* poids)
{
  evalueParametres(poids, element);
  return vitesseAuxValeurs(T_, cellule);
}

double StructureBLC_r::vitesseAuxValeurs(double T_, const DonneesCellulaire* cellule)
{
  const int d = dimensionEspace;
  if (!prepare(T_)) {
    // Cleared because faitCroitre passes this array to the cell whatever the speed, and values
    // from an earlier call must not remain.
    std::fill(vitessesDirections, vitessesDirections + 2 * d, 0.0);
    return 0.0;
  }
  // Without flow one solve serves all directions, the cell's orientation is not needed, and the
  // divisions by vl below are avoided.
  if (vl == 0.0) {
    phi = 0.0;
    const double v = resous("CalculV(3):");
    std::fill(vitessesDirections, vitessesDirections + 2 * d, v);
    return v;
  }
  vitesseSurAxes(cellule);
  double resultat = 0.0;
  for (int j = 0; j < d; ++j) {
    // Clamped because rounding can push the ratio just past 1, where acos gives NaN. Crystal
    // velocity (3, 0, 4) has vl = 5, so axis 0 gets acos(0.6) = 0.927 and its opposite direction π
    // - 0.927 = 2.214.
    phi = std::acos(std::max(-1.0, std::min(1.0, vitesseCristal[j] / vl)));
    vitessesDirections[2 * j] = resous("CalculV(1):");
    phi = M_PI - phi;
    vitessesDirections[2 * j + 1] = resous("CalculV(2):");
    // Entries 2j and 2j + 1 hold the two opposite directions of axis j; the returned value is the
    // largest of them.
    resultat = std::max({resultat, vitessesDirections[2 * j], vitessesDirections[2 * j + 1]});
  }
  return resultat;
}

double StructureBLC_r::CalculVMax(double T_, int element, DonneesCellulaire* cellule, int, const double* poids)
{
  evalueParametres(poids, element);
  return vmaxAuxValeurs(T_, cellule);
}

// Estimates the maximum with one solve instead of two per axis, and leaves vitessesDirections
// untouched.
double StructureBLC_r::vmaxAuxValeurs(double T_, const DonneesCellulaire* cellule)
{
  if (!prepare(T_)) return 0.0;
  phi = 0.0;
  if (vl != 0.0) {
    vitesseSurAxes(cellule);
    double u = 0.0;
    for (int j = 0; j < dimensionEspace; ++j) u = std::max(u, std::fabs(vitesseCristal[j]));
    // The largest angle among the crystal directions, the one most directly against the flow. For
    // (3, 0, 4), u = 4 and phi = acos(-0.8) = 2.498.
    phi = std::acos(std::max(-1.0, std::min(1.0, -u / vl)));
  }
  return vitesseParRacine(1e-7, diffusion, [&](double a, double b) {
    // The residuals at both ends, traced, before the run ends.
    const int oui = 1;
    std::printf("CalculVMax:\nT=%e vl=%e phi=%e w=%e\n\n", T, vl, phi, w);
    const double fa = residu(a, &oui);
    std::printf("a=%e fa:%e\n\n", a, fa);
    const double fb = residu(b, &oui);
    std::printf("b=%e fb:%e\n", b, fb);
    ErreurFatale("%s", "");
  });
}

void StructureBLC_r::faitCroitre(double T_, int element, DonneesCellulaire* cellule, int indice, const double* poids,
                                 double dt, double* vitesseSortie)
{
  // Must run before croitSelon: it fills vitessesDirections, which gives the cell a speed per
  // direction, while vitesseSortie receives only the maximum.
  const double v = CalculVitesse(T_, element, cellule, indice, poids);
  if (vitesseSortie) *vitesseSortie = v;
  cellule->croitSelon(dt, vitessesDirections, indice);
}

} // namespace CA
