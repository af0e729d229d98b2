/*
 * Evaluates closed-form test functions and small dense matrix operations at one entry, the case
 * being picked by the number read as "Passe". For both items prepare runs first and checks the
 * views the chosen case uses, so that the case functions can index the raw value arrays without
 * testing them again. Limits that depend on the values of an entry are tested inside the case
 * itself. Several cases multiply or add to what the output already holds, so their result depends
 * on its earlier content and on how often they run.
 */
#include <petscsys.h>

#include "modeles/particulaire/ItemsFonctionsTest.h"

#include "champs/ItemChamp.h"
#include "maillage/Matrice.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace nuv {

namespace {

const double piTC = 4.0 * std::atan(1.0);

// n x n row-major `a` replaced by its inverse (a singular matrix is reported
// by the inverse and left as it is).
void inverseMatriceTC(double* a, int n)
{
  Matrice<double> m(static_cast<std::uint32_t>(n));
  // Both copies go through element(0) and rely on the n * n values lying one after the other, row
  // by row.
  std::copy(a, a + n * n, m.element(0));
  m.calculeDeterminant();
  MatriceInverse(m);
  std::copy(m.element(0), m.element(0) + n * n, a);
}

double sinusCarre(double x)
{
  const double s = std::sin(x);
  return s * s;
}

} // namespace

// ---------------------------------------------------------------------------
// Test functions

ISfonctionTC::ISfonctionTC(ManagerDeFichier* bloc) { passe = lireEntier(*bloc, "Passe", 1); }

// The length of the list is the least number of inputs: {2, 1, 1} with s0 = 1 and s1 = 0 asks for
// three inputs, the first with two components, and one output. The field counts are tested first
// because the component checks below access those views.
void ISfonctionTC::exige(std::initializer_list<unsigned> composantes, unsigned s0, unsigned s1) const
{
  const std::size_t nbSol = s1 > 0 ? 2 : 1;
  // The same views on every process: every process meets the fault.
  if (nbEntrees() < composantes.size() || nbSorties() < nbSol)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : l'item %s (Passe %d) attend %zu champs parametres et %zu champs solutions, il en a "
                         "%zu et %zu\n",
                         nomClasse, passe, composantes.size(), nbSol, nbEntrees(), nbSorties());
  std::size_t k = 0;
  for (unsigned c : composantes) exigeComposantes(entree(k), c, "parametre", k), ++k;
  exigeComposantes(sortie(0), s0, "solution", 0);
  if (s1 > 0) exigeComposantes(sortie(1), s1, "solution", 1);
}

void ISfonctionTC::prepare()
{
  // At most 3 coordinates for the cases that sum over them.
  auto auPlusTrois = [&] {
    if (entree(0).getNbComposantes() > 3)
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : l'item %s (Passe %d) : la position (champ parametre 0) a %u composantes, 3 au "
                           "plus\n",
                           nomClasse, passe, entree(0).getNbComposantes());
  };
  switch (passe) {
  case 1: case 2: exige({2}, 1, 0); break;
  case 3: case 4: case 7: case 23: exige({1, 1}, 1, 0); break;
  case 5:
    exige({1}, 1, 0);
    // The number of coefficients is free, so every input after x is checked here instead of being
    // listed.
    for (std::size_t k = 1; k < nbEntrees(); ++k) exigeComposantes(entree(k), 1, "parametre", k);
    break;
  case 6: exige({1, 2, 2}, 1, 0); break;
  case 8: exige({3, 1, 1}, 1, 0); break;
  case 9: exige({1, 1, 1}, 1, 0); break;
  case 10: exige({1, 1, 1, 1}, 1, 0); auPlusTrois(); break;
  // One component is enough for the position here because cas11 returns without writing unless it
  // has exactly two.
  case 11: exige({1, 2, 1, 2, 1}, 2, 0); break;
  case 12: exige({1, 1, 1, 1, 1}, 1, 0); auPlusTrois(); break;
  case 15: case 17: exige({2, 1, 1, 2, 1}, 1, 0); break;
  // The output needs as many components as the position, a count that can be read only once the
  // first call has established that both views exist.
  case 16: exige({1, 1, 1}, 1, 0); exigeComposantes(sortie(0), entree(0).getNbComposantes(), "solution", 0); break;
  case 20: case 21: exige({2, 1, 1}, 1, 0); break;
  case 30: exige({1, 1, 1, 1, 1}, 1, 2); break;
  case 31: exige({1, 1, 1}, 1, 2); break;
  // A minimum of 0 for S0 fits the weights of cases 40 and 41, which scale however many components
  // the output has.
  case 40: exige({1, 1}, 0, 0); break;
  case 41: exige({1, 1, 1}, 0, 0); break;
  case 100: exige({1, 1}, 0, 1); break;
  default: break;
  }
}

double ISfonctionTC::valeur(std::size_t k, std::size_t i) const { return entree(k).getValeurs()[i]; }

void ISfonctionTC::calcule()
{
  switch (passe) {
  case 1: cas1(); break;
  case 2: cas2(); break;
  case 3: cas3(); break;
  case 4: cas4(); break;
  case 5: cas5(); break;
  case 6: cas6(); break;
  case 7: cas7(); break;
  case 8: cas8(); break;
  case 9: cas9(); break;
  case 10: cas10(); break;
  case 11: cas11(); break;
  case 12: cas12(); break;
  case 15: cas15(); break;
  case 16: cas16(); break;
  case 17: cas17(); break;
  case 20: cas20(); break;
  case 21: cas21(); break;
  case 23: cas23(); break;
  case 30: cas30(); break;
  case 31: cas31(); break;
  case 40: cas40(); break;
  case 41: cas41(); break;
  case 100: cas100(); break;
  default: break;
  }
}

void ISfonctionTC::cas1()
{
  // Coordinates in [0, 1] are mapped to [-1, 1] before the formula is applied.
  const double X = 2.0 * valeur(0, 0) - 1.0, Y = 2.0 * valeur(0, 1) - 1.0;
  sortie(0).getValeurs()[0] = 0.025 * std::sin(50.0 * X) + std::atan(0.1 / (std::sin(5.0 * Y) - 2.0 * X) + 1e-9);
}

void ISfonctionTC::cas2()
{
  const double x = valeur(0, 0), y = valeur(0, 1);
  sortie(0).getValeurs()[0] = std::tanh(40.0 * y + 30.0 * std::sin(0.5 - 10.0 * x) + 0.5);
}

void ISfonctionTC::cas3()
{
  const double x = valeur(0);
  sortie(0).getValeurs()[0] = x / (std::fabs(x) + valeur(1));
}

void ISfonctionTC::cas4()
{
  const double L = valeur(1), s = valeur(0) / L;
  // u is a hat: 1 at s = 0, falling linearly to 0 at s = -1 and s = 1, and 0 beyond. For s = 0.5,
  // u is 0.5 and the output is sin(pi/4) / L.
  const double u = (s >= -1.0 && s <= 0.0) ? s + 1.0 : (s > 0.0 && s <= 1.0) ? 1.0 - s : 0.0;
  sortie(0).getValeurs()[0] = std::sin(piTC * u / 2.0) / L;
}

void ISfonctionTC::cas5()
{
  const double x = valeur(0);
  double* s = sortie(0).getValeurs();
  const std::size_t n = nbEntrees();
  // With x as the only input there are no coefficients, and the square of x replaces the output
  // instead of being added to it.
  if (n == 1) {
    s[0] = x * x;
    return;
  }
  // The polynomial is added to what the entry holds.
  double puissance = 1.0;
  // Input i + 1 is the coefficient of x^i. With x = 2 and coefficients 1, 3, 5 the loop adds 1 + 6
  // + 20 = 27.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    s[0] += puissance * valeur(i + 1);
    puissance *= x;
  }
}

void ISfonctionTC::cas6()
{
  const double* p1 = entree(1).getValeurs();
  const double* p2 = entree(2).getValeurs();
  // The sign of t selects the amplitude, p2[0] from zero on and p2[1] below. The two sides meet at
  // x = 0 only if these amplitudes are equal or p1[0] is 0.
  const double t = std::tanh(valeur(0) / p1[1]);
  sortie(0).getValeurs()[0] = t >= 0.0 ? p2[0] * (t + p1[0]) : p2[1] * (p1[0] - t);
}

void ISfonctionTC::cas7()
{
  const double x = valeur(0), L0 = valeur(1);
  // prepare asks for one length only; a second component, when there is one, sets the length for x
  // >= 0. Both branches have value 0 and slope 1 at x = 0, so they join smoothly even with
  // different lengths.
  const double L1 = entree(1).getNbComposantes() >= 2 ? valeur(1, 1) : L0;
  sortie(0).getValeurs()[0] = x < 0.0 ? L0 * std::tanh(x / L0) : L1 * std::tanh(x / L1);
}

void ISfonctionTC::cas8()
{
  // The third component of the position counts turns: 0.25 gives theta = pi/2 and puts the centre
  // at (0.5, 0.5 + r).
  const double theta = 2.0 * piTC * valeur(0, 2), r = valeur(1), R = valeur(2);
  const double X = valeur(0, 0) - 0.5 - r * std::cos(theta), Y = valeur(0, 1) - 0.5 - r * std::sin(theta);
  // Plus, not minus, before Y^2.
  const double q = R * R - X * X + Y * Y;
  // The root keeps the sign of q, which avoids the root of a negative number: q = -4 gives -2.
  sortie(0).getValeurs()[0] = q >= 0.0 ? std::sqrt(q) : -std::sqrt(-q);
}

void ISfonctionTC::cas9()
{
  const double x = valeur(0), a = valeur(1), w = valeur(2);
  double& s = sortie(0).getValeurs()[0];
  // The identity holds for |x| < a, then the value levels off towards a + w or -(a + w), with
  // equal value and slope at the joins. With a = 1, w = 0.5 and x = 2 the result is 1 + 0.5
  // tanh(2), about 1.48.
  if (std::fabs(x) < a)
    s = x;
  else if (x > 0.0)
    s = a + w * std::tanh((x - a) / w);
  else
    s = -a + w * std::tanh((x + a) / w);
}

void ISfonctionTC::cas10()
{
  const int n = static_cast<int>(entree(0).getNbComposantes());
  const double* p = entree(0).getValeurs();
  const double k = valeur(1), A = valeur(3);
  const int m = entierTronque(valeur(2), 0);
  // Entry i is used only as coordinate i of centre i, the other coordinates being 0. In three
  // dimensions the centres are thus (1, 0, 0), (0, 0, 0) and (0, 0, 1). The array has three
  // entries, which is why prepare refuses a longer position.
  const double centre[3] = {1.0, 0.0, 1.0};
  double& s0 = sortie(0).getValeurs()[0];
  s0 = 0.0;
  for (int i = 0; i < n; ++i) {
    double d = (p[i] - centre[i]) * (p[i] - centre[i]);
    for (int j = 0; j < n; ++j)
      if (j != i) d += p[j] * p[j];
    double s = A * std::sin(2.0 * piTC * k * std::sqrt(d));
    // Each pass feeds the previous value back through the sine; m of 0 or less keeps the plain
    // wave.
    for (int r = 0; r < m; ++r) s = std::sin(2.0 * piTC * k * std::tanh(s));
    s0 += s;
  }
}

void ISfonctionTC::cas11()
{
  if (entree(0).getNbComposantes() != 2) return;
  const double dx = valeur(0, 0) - valeur(1, 0), dy = valeur(0, 1) - valeur(1, 1);
  const double omega = valeur(2), R = valeur(4);
  double* s = sortie(0).getValeurs();
  // The offset is rotated by a quarter turn and scaled by omega, then added to the velocity of
  // input 3. With omega = 2 and an offset of (1, 0), the second component gains 2. A point exactly
  // at distance R counts as outside and gets 0.
  if (dx * dx + dy * dy < R * R) {
    s[0] = valeur(3, 0) - omega * dy;
    s[1] = valeur(3, 1) + omega * dx;
  } else {
    s[0] = s[1] = 0.0;
  }
}

void ISfonctionTC::cas12()
{
  const int n = static_cast<int>(entree(0).getNbComposantes());
  const double* p = entree(0).getValeurs();
  const double k = valeur(1), A = valeur(3);
  const int m = entierTronque(valeur(2), 0);
  // The number of centres is a value of the entry, so it is tested here and not in prepare. K = 0
  // is accepted and gives 0.
  const int K = entierTronque(valeur(4), -1);
  // Two centres only: (0, 0, 0) and (1, 1, 1).
  if (K < 0 || K > 2)
    ErreurFatale("Erreur : l'item %s (Passe 12) : %d centres demandes (champ parametre 4), 0 a 2 possibles\n",
                 nomClasse, K);
  // For a whole k the sine is 1 at distance 1 from a centre: k = 1 gives omega = 5 pi / 2.
  const double omega = (4.0 * k + 1.0) * piTC / 2.0;
  double& s0 = sortie(0).getValeurs()[0];
  s0 = 0.0;
  for (int i = 0; i < K; ++i) {
    double d = 0.0;
    // All coordinates of centre i equal i, so the loop index itself serves as the centre.
    for (int j = 0; j < n; ++j) d += (p[j] - i) * (p[j] - i);
    double s = A * std::tanh(std::sin(omega * std::sqrt(d)) / A);
    for (int r = 0; r < m; ++r) s = A * std::tanh(std::sin(omega * s) / A);
    s0 += s;
  }
}

void ISfonctionTC::cas15()
{
  const double dx = valeur(0, 0) - valeur(3, 0), dy = valeur(0, 1) - valeur(3, 1);
  const double w = std::sqrt((dx * dx + dy * dy) / valeur(4));
  // B falls as the scaled distance w grows: an input of 4 with w = 0.75 gives 4 / (1 + 3) = 1.
  double B = valeur(1) / (1.0 + valeur(1) * w);
  // B is a divisor below, so a value of 0 or less is replaced by a small positive one.
  if (B <= 0.0) B = 1e-6;
  const double f = 2.0 * piTC * valeur(2);
  sortie(0).getValeurs()[0] =
    (std::tanh(B * sinusCarre(f * dx) + 1.0 / B) + std::tanh(B * sinusCarre(f * dy) + 1.0 / B)) / 2.0;
}

void ISfonctionTC::cas16()
{
  const int n = static_cast<int>(entree(0).getNbComposantes());
  const double* p = entree(0).getValeurs();
  double r = 0.0;
  for (int k = 0; k < n; ++k) r += p[k] * p[k];
  r = std::sqrt(r);
  // The lower bound on the radius stops the factor from growing without limit near the origin.
  // With p = (3, 4), a strength of 10 and a bound of 1, r is 5, the factor 2 and the output (-6,
  // -8).
  const double rho = std::max(r, valeur(2));
  const double facteur = valeur(1) / std::pow(rho, n - 1);
  double* s = sortie(0).getValeurs();
  for (int k = 0; k < n; ++k) s[k] = -facteur * p[k];
}

void ISfonctionTC::cas17()
{
  // Half of input 4 times the squared length of input 3, scaled by input 1: values 1, (3, 4) and 2
  // give B = 25.
  double B = valeur(1) * 0.5 * valeur(4) * (valeur(3, 0) * valeur(3, 0) + valeur(3, 1) * valeur(3, 1));
  if (B <= 0.0) B = 1e-6;
  const double f = 2.0 * piTC * valeur(2);
  double& s = sortie(0).getValeurs()[0];
  // The output is both read and written: a value of 0 or more is multiplied by the pattern, a
  // negative one stays as it is.
  if (s >= 0.0)
    s *= (std::tanh(B * sinusCarre(f * valeur(0, 0)) + 1.0 / B) + std::tanh(B * sinusCarre(f * valeur(0, 1)) + 1.0 / B)) /
         2.0;
}

void ISfonctionTC::cas20()
{
  const double x = valeur(0, 0), y = valeur(0, 1);
  const double m = x * x, t = (valeur(1) * y) * (valeur(1) * y), w = valeur(2);
  // Before the tanh, the level function on the line y = 0 is x^4 - 2 x^2: 0 at the origin, -1 at x
  // = 1 and 8 at x = 2. The tanh bounds the result by w and keeps the zero line in place.
  sortie(0).getValeurs()[0] = w * std::tanh(((m + t) * (m + t) - 2.0 * (m - t)) / w);
}

void ISfonctionTC::cas21()
{
  const double x = valeur(0, 0), y = valeur(0, 1), R = valeur(1), w = valeur(2);
  // The signed distance to the circle of radius R, negative inside, levelled off at -w and w; near
  // the circle it stays close to the true distance.
  sortie(0).getValeurs()[0] = w * std::tanh((std::sqrt(x * x + y * y) - R) / w);
}

void ISfonctionTC::cas23()
{
  const double x = valeur(0), a = valeur(1);
  sortie(0).getValeurs()[0] = std::tanh(x / a) / (x + a * a);
}

void ISfonctionTC::cas30()
{
  const double A = valeur(0), a = valeur(1), w = valeur(2), T = valeur(4);
  double t = valeur(3);
  // t brought back to (0, T] by whole periods; a period that is not
  // positive would never bring it back.
  if (t - T > 0.0) {
    if (!(T > 0.0))
      ErreurFatale("Erreur : l'item %s (Passe 30) : la periode (champ parametre 4) vaut %g, elle doit etre "
                   "positive\n",
                   nomClasse, T);
    // With t = 7 and T = 2, ceil(2.5) = 3 periods go and t becomes 1; t = 6 loses 2 periods and
    // stays at T, not 0. The loop after it removes what rounding may leave above T. A t that is
    // already at most T is not changed.
    t -= std::ceil((t - T) / T) * T;
    while (t - T > 0.0) t -= T;
  }
  // Dividing by tanh(1) makes the rise reach A exactly at t = a, where the decay starts from A as
  // well, so the pulse is continuous.
  const double v = a > t ? A * std::tanh(t / a) / std::tanh(1.0) : A * (1.0 - std::tanh((t - a) / w));
  sortie(0).getValeurs()[0] = v;
  double* s1 = sortie(1).getValeurs();
  s1[0] = v;
  s1[1] = 0.0;
}

void ISfonctionTC::cas31()
{
  const double H = valeur(0), h = valeur(1), X = valeur(2), g = 9.81;
  const double c = 1.0 + H / (2.0 * h);
  const double th = std::tanh(std::sqrt(3.0 * g * H) * c / (2.0 * h) * X);
  // 1 - th^2 is the squared hyperbolic secant: the pulse peaks at X = 0 with H c sqrt(g / h) and
  // dies out evenly on both sides.
  const double v = H * c * std::sqrt(g / h) * (1.0 - th * th);
  sortie(0).getValeurs()[0] = v;
  double* s1 = sortie(1).getValeurs();
  s1[0] = v;
  s1[1] = 0.0;
}

void ISfonctionTC::cas40()
{
  const double L = valeur(1), s = valeur(0) / L;
  // The parabola turns negative beyond |s| = 1 and is cut to 0 there, so values outside the band
  // are wiped out. For L = 1 and s = 0.5 the weight is 0.375.
  double f = (1.0 - s * s) / (2.0 * L);
  if (f < 0.0) f = 0.0;
  ItemChamp& s0 = sortie(0);
  for (unsigned k = 0; k < s0.getNbComposantes(); ++k) s0.getValeurs()[k] *= f;
}

void ISfonctionTC::cas41()
{
  const double a = valeur(1), w = valeur(2), z = std::fabs(valeur(0));
  double f;
  if (z < a) {
    f = 1.0 / (2.0 * w);
  } else {
    // c is 0 at z = a and 1 at z = a + w, so the parabola starts at the plateau value 1 / (2 w)
    // and ends at 0.
    const double c = (z - a) / w;
    f = (1.0 - c * c) / (2.0 * w);
  }
  if (f < 0.0) f = 0.0;
  ItemChamp& s0 = sortie(0);
  for (unsigned k = 0; k < s0.getNbComposantes(); ++k) s0.getValeurs()[k] *= f;
}

void ISfonctionTC::cas100()
{
  const ItemChamp& p0 = entree(0);
  const unsigned n = p0.getNbComposantes();
  ItemChamp& s0 = sortie(0);
  // The first component written comes from the data: the copy must fit S0.
  const int j = entierTronque(valeur(1), -1);
  // The sign is tested before the conversion to unsigned, which would turn a negative j into a
  // huge number. With n = 2 and four components in S0, j = 2 still fits and j = 3 ends the run.
  if (j < 0 || static_cast<unsigned>(j) + n > s0.getNbComposantes())
    ErreurFatale("Erreur : l'item %s (Passe 100) : copier %u composantes a partir de la composante %d depasse le "
                 "champ solution 0, qui en a %u\n",
                 nomClasse, n, j, s0.getNbComposantes());
  for (unsigned i = 0; i < n; ++i) s0.getValeurs()[static_cast<unsigned>(j) + i] = p0.getValeurs()[i];
  sortie(1).getValeurs()[0] = n;
}

// ---------------------------------------------------------------------------
// Matrix operations

ISMaTC::ISMaTC(ManagerDeFichier* bloc)
{
  passe = lireEntier(*bloc, "Passe", 1);
  dimension = lireEntier(*bloc, "Dimension", 2);
  nbChampSolution = lireEntier(*bloc, "NbChampSolution", 1);
}

void ISMaTC::prepare()
{
  auto comptes = [&](std::size_t parametres, std::size_t solutions) {
    if (nbEntrees() < parametres || nbSorties() < solutions)
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : l'item %s (Passe %d) attend %zu champs parametres et %zu champs solutions, il en "
                           "a %zu et %zu\n",
                           nomClasse, passe, parametres, solutions, nbEntrees(), nbSorties());
  };
  switch (passe) {
  case 1: {
    comptes(2, 2);
    // The order is computed in single precision exactly as in appliqueInverse; the sizes checked
    // here hold there only while both formulas agree.
    const unsigned n = static_cast<unsigned>(std::sqrt(static_cast<float>(entree(0).getNbComposantes())));
    // An order of 0 has to stop here, before the division by n on the next line.
    if (n < 1) exigeComposantes(entree(0), 1, "parametre", 0);
    exigeComposantes(sortie(0), n * (entree(1).getNbComposantes() / n), "solution", 0);
    exigeComposantes(sortie(1), 1, "solution", 1);
    break;
  }
  case 2:
    comptes(1, nbChampSolution > 1 ? 2 : 1);
    exigeComposantes(entree(0), 1, "parametre", 0);
    exigeComposantes(sortie(0), 1, "solution", 0);
    if (nbChampSolution > 1) exigeComposantes(sortie(1), 1, "solution", 1);
    break;
  case 3:
    // For another dimension rapportAnisotropie prints its message and touches no view, so nothing
    // needs checking.
    if (dimension != 2) break;
    comptes(1, 1);
    exigeComposantes(entree(0), 4, "parametre", 0);
    exigeComposantes(sortie(0), 1, "solution", 0);
    break;
  default: break;
  }
}

void ISMaTC::calcule()
{
  switch (passe) {
  case 1: appliqueInverse(); break;
  case 2: normaliseEtInverse(); break;
  case 3: rapportAnisotropie(); break;
  default: break;
  }
}

void ISMaTC::appliqueInverse()
{
  const ItemChamp& matrice = entree(0);
  const ItemChamp& vecteurs = entree(1);
  // The square root in single precision, as the order was always taken.
  const int n = static_cast<int>(std::sqrt(static_cast<float>(matrice.getNbComposantes())));
  // Only whole blocks of n values are mapped: with n = 3 and 7 components, K is 2 and the last
  // value is ignored.
  const int K = static_cast<int>(vecteurs.getNbComposantes()) / n;
  sortie(1).getValeurs()[0] = 0.0;
  // The inversion overwrites its argument, so it works on a copy and the input matrix stays
  // intact.
  std::vector<double> inverse(matrice.getValeurs(), matrice.getValeurs() + n * n);
  inverseMatriceTC(inverse.data(), n);
  const double* p1 = vecteurs.getValeurs();
  double* s0 = sortie(0).getValeurs();
  for (int i = 0; i < K; ++i)
    for (int j = 0; j < n; ++j) {
      // Row j still reads the whole block after earlier rows have been written, so S0 must not
      // share its storage with P1.
      double somme = 0.0;
      for (int k = 0; k < n; ++k) somme += inverse[j * n + k] * p1[n * i + k];
      s0[n * i + j] = somme;
    }
}

void ISMaTC::normaliseEtInverse()
{
  ItemChamp& tenseur = sortie(0);
  const int n = static_cast<int>(std::sqrt(static_cast<double>(tenseur.getNbComposantes())));
  const double compte = entree(0).getValeurs()[0];
  double* s0 = tenseur.getValeurs();
  for (int i = 0; i < n * n; ++i) s0[i] *= n / compte;
  if (nbChampSolution > 1) sortie(1).getValeurs()[0] /= compte;
  inverseMatriceTC(s0, n);
}

void ISMaTC::rapportAnisotropie()
{
  if (dimension != 2) {
    std::printf(" PAS IMPLEMENTE POUR LA DIMENSION %d\n", dimension);
    return;
  }
  const double* m = entree(0).getValeurs();
  const double a = m[0], b = m[1], c = m[2], d = m[3];
  // The eigenvalues come from the trace and the determinant, l1 being the larger. The matrix (4,
  // 0, 0, 1) gives T = 5, D = 3, l1 = 4, l2 = 1 and a ratio of 2. The result is a finite real
  // number only for real eigenvalues of the same sign with l2 not 0.
  const double T = a + d, D = std::sqrt(T * T - 4.0 * (a * d - b * c));
  const double l1 = (T + D) / 2.0, l2 = (T - D) / 2.0;
  sortie(0).getValeurs()[0] = std::sqrt(l1 / l2);
}

void enregistreISfonctionTC() { enregistreItem<ISfonctionTC>(); }
void enregistreISMaTC() { enregistreItem<ISMaTC>(); }

} // namespace nuv
