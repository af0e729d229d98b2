/*
 * Computes the element source terms that drive degrees of conversion. For each law, lireParametres
 * fixes the constants, set_parametres then stores what depends on the current element (an absolute
 * temperature, or q), and calcul_b_loc combines both with the transport right-hand side, so the
 * calls must come in that order. The explicit scalar laws share one right-hand side and differ in
 * their rate; the Avrami law also changes the matrix, and the Coran law advances four coupled
 * quantities.
 */
#include "solveurs/CinetiquesPn.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const std::string IsayevP0Pn::nomType = "IsayevP0Pn";
const std::string KamalP0Pn::nomType = "KamalP0Pn";
const std::string PiloyanP0Pn::nomType = "PiloyanP0Pn";
const std::string AvramiDirectP0Pn::nomType = "AvramiDirectP0Pn";
const std::string CoranP0Pn::nomType = "CoranP0Pn";

namespace {

// An optional real key: its value, or `valeur` left as it is.
void lireReel(ManagerDeFichier* bloc, const char* cle, double& valeur)
{
  if (bloc && bloc->existeCle(cle)) bloc->lireCleFormatee(valeur, cle);
}

double* copie(std::initializer_list<double> valeurs)
{
  // The array belongs to the caller, who releases it with delete[].
  double* resultat = new double[valeurs.size()];
  std::copy(valeurs.begin(), valeurs.end(), resultat);
  return resultat;
}

}  // namespace

// --- CinetiqueP0Pn -------------------------------------------------------------------

int CinetiqueP0Pn::lireParametres(int dimension, int nbSommets, ManagerDeFichier* b)
{
  ConvectionPn::lireParametres(dimension, nbSommets, b);
  // lireLoi is virtual: the derived law sets its own constants here, after the transport has read
  // its part.
  lireLoi(b);
  SchemaPn::declareOptions(*this, 4);
  return 0;
}

int CinetiqueP0Pn::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  ConvectionPn::set_parametres(element, nbChamps, valeurs, tab);
  // One value of field 3 serves the whole element, so 20 degrees Celsius is kept as 293.15 for
  // every later rate call.
  temperatureAbsolue = SchemaPn::premiereValeur(valeurs[3]) + zeroCelsius;
  return 0;
}

void CinetiqueP0Pn::calcul_b_loc()
{
  ConvectionPn::calcul_b_loc();
  // After the transport call b_loc[0] holds the start value. The rate must be taken before the
  // loop, which overwrites that entry. With a start value of 0.2, r = 2 and T = {0.1, 0.005} (dt =
  // 0.1), b_loc becomes {0.4, 0.01}.
  const double r = vitesse(b_loc[0], temperatureAbsolue);
  const MatricesTempsPn& temps = schema.temps();
  for (int i = 0; i < temps.taille(); ++i) b_loc[i] += temps.t(i) * r;
}

// --- IsayevP0Pn ------------------------------------------------------------------------

IsayevP0Pn::IsayevP0Pn(Exemplaire e) : CinetiqueP0Pn(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

void IsayevP0Pn::lireLoi(ManagerDeFichier* b)
{
  // Defaults are assigned first because lireReel leaves a value alone when its key is absent; a
  // second reading thus keeps nothing of the first.
  K0 = 0.0, n = 1.0, ti = 0.0, E = 0.0, Ei = 0.0;
  lireReel(b, "un_sur_temps_relaxation", K0);
  lireReel(b, "exposant", n);
  lireReel(b, "module_temps_induction", ti);
  lireReel(b, "energie_activation", E);
  lireReel(b, "energie_activation_temps_induction", Ei);
  // These exponents depend on n alone and must be recomputed whenever it changes; n must not be 0.
  // For n = 2 they are 0.5, 1.5 and 0.5.
  nMoinsUnSurN = (n - 1.0) / n;
  nPlusUnSurN = (n + 1.0) / n;
  unSurN = 1.0 / n;
}

double IsayevP0Pn::croissance(double alpha, double TK) const
{
  // For n > 1 the factor in alpha is 0 at alpha = 0, so growth cannot start from exactly 0; for n
  // = 1 that factor is 1. Above alpha = 1 a non-integer exponent gives NaN. Example: n = 2, K0
  // exp(-E/TK) = 0.04 and alpha = 0.25 give 0.2 * 0.5 * 0.75^1.5, about 0.065.
  return std::pow(K0 * std::exp(-E / TK), unSurN) * std::pow(alpha, nMoinsUnSurN) *
         std::pow(1.0 - alpha, nPlusUnSurN);
}

double IsayevP0Pn::vitesse(double alpha, double TK) const
{
  // A negative degree is the induction stage, run at 1 / t_ind(T).
  if (alpha < 0.0) return 1.0 / (ti * std::exp(Ei / TK));
  return croissance(alpha, TK);
}

double IsayevP0Pn::vitesseReaction(double a, double)
{
  // Zero, negative and NaN degrees all give 0 here, whereas vitesse sends alpha = 0 to the growth
  // law. The temperature is the one left by the last set_parametres call.
  return a > 0.0 ? croissance(a, temperatureAbsolue) : 0.0;
}

double* IsayevP0Pn::donneParametresCinetique()
{
  return copie({K0, n, ti, E, Ei});
}

void enregistreIsayevP0Pn()
{
  // The local static is initialised on the first call only, so repeated calls register a single
  // prototype.
  static IsayevP0Pn* prototype = new IsayevP0Pn(exemplaire);
  (void)prototype;
}

// --- KamalP0Pn ---------------------------------------------------------------------------

KamalP0Pn::KamalP0Pn(Exemplaire e) : CinetiqueP0Pn(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

void KamalP0Pn::lireLoi(ManagerDeFichier* b)
{
  A1 = 0.0, A2 = 0.0, n = 1.0, m = 1.0, E1 = 0.0, E2 = 0.0;
  lireReel(b, "un_sur_temps_relaxation_k1", A1);
  lireReel(b, "un_sur_temps_relaxation_k2", A2);
  // Read after the previous key: when both are given, this one wins.
  lireReel(b, "vitesse_expansion", A2);
  lireReel(b, "exposant_n", n);
  lireReel(b, "exposant_m", m);
  lireReel(b, "energie_activation_k1", E1);
  lireReel(b, "energie_activation_k2", E2);
}

double KamalP0Pn::vitesse(double alpha, double TK) const
{
  // The A1 term does not depend on alpha^m, so it can start the reaction from alpha = 0 when m >
  // 0. With both rate constants already at temperature, 0.1 and 0.4, alpha = 0.5 and m = n = 1,
  // the rate is (0.1 + 0.2) * 0.5 = 0.15.
  return (A1 * std::exp(-E1 / TK) + A2 * std::exp(-E2 / TK) * std::pow(alpha, m)) * std::pow(1.0 - alpha, n);
}

double KamalP0Pn::vitesseReaction(double a, double T)
{
  // vitesse expects kelvin, hence the shift of T here.
  return vitesse(a, T + zeroCelsius);
}

double* KamalP0Pn::donneParametresCinetique()
{
  // Callers read this array by position: m comes before n, unlike in the member declaration.
  return copie({A1, A2, E1, E2, m, n});
}

void enregistreKamalP0Pn()
{
  static KamalP0Pn* prototype = new KamalP0Pn(exemplaire);
  (void)prototype;
}

// --- PiloyanP0Pn -------------------------------------------------------------------------

PiloyanP0Pn::PiloyanP0Pn(Exemplaire e) : CinetiqueP0Pn(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

void PiloyanP0Pn::lireLoi(ManagerDeFichier* b)
{
  A = 0.0, E = 0.0, n = 1.0, m = 1.0;
  lireReel(b, "un_sur_temps_relaxation", A);
  lireReel(b, "energie_activation", E);
  lireReel(b, "exposant_n", n);
  lireReel(b, "exposant_m", m);
}

double PiloyanP0Pn::vitesse(double alpha, double TK) const
{
  return A * std::exp(-E / TK) * std::pow(alpha + 0.01, m) * std::pow(1.0 - alpha, n);
}

double PiloyanP0Pn::vitesseReaction(double a, double T)
{
  // Without the shift the rate is 0 at a = 0 when m > 0, so this value differs from the one
  // calcul_b_loc uses.
  return A * std::exp(-E / (T + zeroCelsius)) * std::pow(a, m) * std::pow(1.0 - a, n);
}

double* PiloyanP0Pn::donneParametresCinetique()
{
  return copie({A, E, m, n});
}

void enregistrePiloyanP0Pn()
{
  static PiloyanP0Pn* prototype = new PiloyanP0Pn(exemplaire);
  (void)prototype;
}

// --- AvramiDirectP0Pn --------------------------------------------------------------------

AvramiDirectP0Pn::AvramiDirectP0Pn(Exemplaire e) : ConvectionPn(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

int AvramiDirectP0Pn::lireParametres(int dimension, int nbSommets, ManagerDeFichier* b)
{
  ConvectionPn::lireParametres(dimension, nbSommets, b);
  SchemaPn::declareOptions(*this, 4);
  return 0;
}

int AvramiDirectP0Pn::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  ConvectionPn::set_parametres(element, nbChamps, valeurs, tab);
  // The test below is false for NaN, which therefore takes the fallback too. k = 0.5 gives q = 2,
  // and q never exceeds 1e6.
  const double k = SchemaPn::premiereValeur(valeurs[3]);
  // A rate constant of 1e-6 or less, or not a number, counts as 1e-6.
  q = k > 1e-6 ? 1.0 / k : 1e6;
  return 0;
}

void AvramiDirectP0Pn::calcul_a_loc()
{
  // The transport equation times 1/k, plus the implicit decay alpha.
  ConvectionPn::calcul_a_loc();
  // Scaling must come before the mass is added: dividing the equation by k leaves the decay term
  // with a factor of 1, not q.
  for (long i = 0; i < tailleA(); ++i) a_loc[i] *= q;
  schema.ajouteMasse(a_loc, 1.0);
}

void AvramiDirectP0Pn::calcul_b_loc()
{
  ConvectionPn::calcul_b_loc();
  const MatricesTempsPn& temps = schema.temps();
  // Divided by k, the source k becomes 1, so T[i] is added unscaled. The q must be the one used in
  // calcul_a_loc. With k = 0.5, a start value of 0.2 and dt = 0.1, b_loc[0] is 2 * 0.2 + 0.1 =
  // 0.5.
  for (int i = 0; i < temps.taille(); ++i) b_loc[i] = q * b_loc[i] + temps.t(i);
}

void enregistreAvramiDirectP0Pn()
{
  static AvramiDirectP0Pn* prototype = new AvramiDirectP0Pn(exemplaire);
  (void)prototype;
}

// --- CoranP0Pn ---------------------------------------------------------------------------

CoranP0Pn::CoranP0Pn(Exemplaire e) : ConvectionVecteurPn(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

int CoranP0Pn::lireParametres(int, int nbSommets, ManagerDeFichier* b)
{
  const int ordre = SchemaPn::lireOrdre(b, donneNom());
  SchemaPn::verifieSommets(nbSommets, donneNom());
  initialise(ordre, nbSommets, 4);
  // The order of the keys is the layout vitesses indexes: factors at 0 to 5, and the activation
  // temperature of factor i at i + 6.
  static const char* const cles[12] = {
      "un_sur_temps_relaxation_k",  "un_sur_temps_relaxation_kp", "un_sur_temps_relaxation_k1",
      "un_sur_temps_relaxation_k2", "un_sur_temps_relaxation_k6", "module_temps_induction",
      "energie_activation_k",       "energie_activation_kp",      "energie_activation_k1",
      "energie_activation_k2",      "energie_activation_k6",      "energie_activation_temps_induction"};
  for (int i = 0; i < 12; ++i) {
    // Entry 1 divides in vitesses, so its default is 1 rather than 0.
    constantes[i] = i == 1 ? 1.0 : 0.0;
    lireReel(b, cles[i], constantes[i]);
  }
  SchemaPn::declareOptions(*this, 4);
  return 0;
}

int CoranP0Pn::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  ConvectionVecteurPn::set_parametres(element, nbChamps, valeurs, tab);
  temperatureAbsolue = SchemaPn::premiereValeur(valeurs[3]) + CinetiqueP0Pn::zeroCelsius;
  return 0;
}

void CoranP0Pn::vitesses(const double* x, double TK, double* r) const
{
  const double* c = constantes;
  const double K = c[0] * std::exp(-c[6] / TK);
  const double Kp = c[1] * std::exp(-c[7] / TK);
  const double K1 = c[2] * std::exp(-c[8] / TK);
  const double K2 = c[3] * std::exp(-c[9] / TK);
  const double K6 = c[4] * std::exp(-c[10] / TK);
  // The exponent is positive, unlike those above: the induction time grows as the temperature
  // falls, provided c[11] > 0.
  const double tauInduction = c[5] * std::exp(c[11] / TK);
  // x[1] selects the stage and zero already counts as past induction, where r[1] = 0 keeps it from
  // moving further. With x[1] = -1 and an induction time of 50, r[1] is 0.02.
  if (x[1] < 0.0) {
    r[0] = K * K2 * (1.0 - x[2]) / x[2];
    r[1] = 1.0 / tauInduction;
    // Equal to -K2 (1 - x2) - K1 x2, so with positive constants x2 falls while it lies between 0
    // and 1.
    r[2] = x[2] * (K2 - K1) - K2;
    r[3] = 0.0;
  } else {
    // With K2 = 0.3, K6 = 0.1, Kp = 2, x3 = 0.5 and x0 = 0.2, r[0] = 0.05 - 0.02 = 0.03 and r[3] =
    // 0.15.
    r[0] = (K2 - K6) * (1.0 - x[3]) / Kp - K6 * x[0];
    r[1] = 0.0;
    r[2] = 0.0;
    r[3] = K2 * (1.0 - x[3]);
  }
}

void CoranP0Pn::calcul_b_loc()
{
  ConvectionVecteurPn::calcul_b_loc();
  double r[4];
  // The first four entries of b_loc are the start values; all four rates go to a separate array
  // before the loop changes them.
  vitesses(b_loc, temperatureAbsolue, r);
  const MatricesTempsPn& temps = schema.temps();
  for (int i = 0; i < temps.taille(); ++i)
    for (int k = 0; k < 4; ++k) b_loc[i * 4 + k] += temps.t(i) * r[k];
}

double* CoranP0Pn::donneParametresCinetique()
{
  double* resultat = new double[12];
  std::copy(constantes, constantes + 12, resultat);
  return resultat;
}

void enregistreCoranP0Pn()
{
  static CoranP0Pn* prototype = new CoranP0Pn(exemplaire);
  (void)prototype;
}
