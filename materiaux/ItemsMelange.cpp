/*
 * Blends phase properties at one entry, with weights taken from smoothed Heavisides of level sets.
 * The multiphase items share melange and differ only in the Heaviside they pass to it; the thermal
 * and initial-temperature items use the sinusoidal one and choose their averaging rule by the law
 * number read at construction. The calcule methods first touch the highest input they need, so
 * that a short input list is met before an output is written.
 */
#include "materiaux/ItemsMelange.h"

#include "champs/ItemChamp.h"
#include "donnees/ManagerDeFichier.h"

#include <algorithm>
#include <cmath>

namespace nuv {

double heavisideLineaire(double phi, double eps)
{
  // The negated test also sends a NaN phi to 0. With eps = 0 it catches phi = 0 here, before the
  // division below.
  if (!(phi > -eps)) return 0.0;
  // With eps = 0 a positive phi fails phi < eps and gives 1 without dividing. For eps = 2, phi = 1
  // gives 0.5 + 1/4 = 0.75.
  return phi < eps ? 0.5 + phi / (2.0 * eps) : 1.0;
}

double heavisideSinusoidal(double phi, double eps)
{
  if (!(phi > -eps)) return 0.0;
  const double pi = 4.0 * std::atan(1.0);
  // The sine term flattens the slope to zero at both ends of the band; phi = eps / 2 gives about
  // 0.909 where the linear form gives 0.75.
  return phi < eps ? 0.5 * ((1.0 + phi / eps) + std::sin(pi * phi / eps) / pi) : 1.0;
}

template <class D>
void ItemMultiphase<D>::melange(double (*heaviside)(double, double))
{
  const std::size_t N = this->nbEntrees(), n = this->nbSorties();
  (void)this->sortie(0);
  // Every output needs one value per phase and the width: at least n + 1.
  (void)this->entree(n);
  // With n = 2 outputs and N = 9 inputs, m = 3: level sets 0 and 1, first property 2 to 4, second
  // property 5 to 7, eps at 8.
  const std::size_t m = N / (n + 1);
  const double eps = this->entree(N - 1).getValeurs()[0];
  for (std::size_t i = 0; i < n; ++i) {
    ItemChamp& s = this->sortie(i);
    const unsigned c = s.getNbComposantes();
    const std::size_t dernier = (m - 1) + i * m + (m - 1);
    this->exigeComposantes(this->entree(dernier), c, "parametre", dernier);
    const double* B = this->entree(dernier).getValeurs();
    double* v = s.getValeurs();
    // The last phase has no level set and takes the weight the others leave. The corrections below
    // are differences from B, not from the changing v, so the weights still sum to 1.
    std::copy_n(B, c, v);
    double somme = 0.0;
    for (std::size_t j = 0; j + 1 < m; ++j) {
      const double H = heaviside(this->entree(j).getValeurs()[0], eps);
      // A phase of zero weight is skipped before its property is read or its component count
      // checked.
      if (H == 0.0) continue;
      somme += H;
      const bool sature = somme > 1.0;
      // Weights 0.7 then 0.6 bring the sum to 1.3, so the second phase gets 1 - 1.3 + 0.6 = 0.3. A
      // sum of exactly 1 does not stop the walk, but the next phase then gets 0.
      const double w = sature ? 1.0 - somme + H : H;
      const std::size_t k = (m - 1) + i * m + j;
      this->exigeComposantes(this->entree(k), c, "parametre", k);
      const double* A = this->entree(k).getValeurs();
      for (unsigned l = 0; l < c; ++l) v[l] += w * (A[l] - B[l]);
      if (sature) break;
    }
  }
}

// The body of melange is visible only in this source, so each class deriving from ItemMultiphase
// needs its instantiation here to link.
template class ItemMultiphase<ISRheologieContinue>;
template class ItemMultiphase<ISRheologieSinusoide>;

void ISMelange2Champs::calcule()
{
  (void)entree(2);
  const double f = entree(0).getValeurs()[0];
  const double a = entree(1).getValeurs()[0];
  const double b = entree(2).getValeurs()[0];
  // f = 0.25, a = 8, b = 4 give 2 + 3 = 5; f is not limited to 0..1.
  sortie(0).getValeurs()[0] = f * a + (1.0 - f) * b;
}

ISMelangeProprieteThermique::ISMelangeProprieteThermique(ManagerDeFichier* bloc)
{
  // The number is not checked here: calcule tests it at each entry. Without a block the law stays
  // 1.
  if (bloc) loiMelange = lireEntier(*bloc, "LoiMelange", 1);
}

void ISMelangeProprieteThermique::calcule()
{
  if (loiMelange < 1 || loiMelange > 5) return;
  (void)entree(loiMelange == 5 ? 10 : 9);
  (void)sortie(4);
  const auto P = [this](std::size_t j) { return entree(j).getValeurs()[0]; };
  const double H = heavisideSinusoidal(P(0), P(9));
  const double r1 = P(1), r2 = P(2), c1 = P(3), c2 = P(4), k1 = P(5), k2 = P(6), q1 = P(7), q2 = P(8);
  const double G = 1.0 - H;
  double& rho = sortie(0).getValeurs()[0];
  double& c = sortie(1).getValeurs()[0];
  double& k = sortie(2).getValeurs()[0];
  double& q = sortie(3).getValeurs()[0];
  double& rhoC = sortie(4).getValeurs()[0];
  // rho is set before the switch because laws 1, 2 and 3 read it back.
  rho = r1 * H + r2 * G;
  const auto harmonique = [H, G](double x1, double x2) { return 1.0 / (H / x1 + G / x2); };
  switch (loiMelange) {
  case 1: {
    const double Y = r1 / rho;
    // Y H + G is not 1 in general, so the division normalises the two weights.
    const auto masse = [H, G, Y](double x1, double x2) { return (x1 * Y * H + x2 * G) / (Y * H + G); };
    c = masse(c1, c2);
    k = masse(k1, k2);
    q = masse(q1, q2);
    rhoC = rho * c;
    break;
  }
  case 2: {
    const double X = r1 / rho;
    c = c1 * X + c2 * (1.0 - X);
    k = harmonique(k1, k2);
    q = harmonique(q1, q2);
    rhoC = harmonique(c1 * r1, c2 * r2);
    break;
  }
  case 3:
    c = c1 * H + c2 * G;
    k = k1 * H + k2 * G;
    q = q1 * H + q2 * G;
    rhoC = rho * c;
    break;
  // Laws 4 and 5 share this branch; the test at the top has excluded other numbers.
  default: {
    c = c1 * H + c2 * G;
    k = harmonique(k1, k2);
    q = q1 * H + q2 * G;
    rhoC = c1 * r1 * H + c2 * r2 * G;
    if (loiMelange == 5 && H > 0.01 && H < 0.99) {
      // Inside the band the conductivity is capped at 2 eps / h.
      const double K = 2.0 * P(9) / P(10);
      // K replaces the harmonic value even when it is larger: k1 = 10, k2 = 1, H = 0.5 give 1.82,
      // and K = 4 is stored. A K above 10 would leave 1.82.
      if (!(K > std::max(k1, k2))) k = K;
    }
    break;
  }
  }
}

ISMelangeTemperatureInitiale::ISMelangeTemperatureInitiale(ManagerDeFichier* bloc)
{
  if (bloc) loiMelange = lireEntier(*bloc, "LoiMelange", 1);
}

void ISMelangeTemperatureInitiale::calcule()
{
  if (loiMelange < 1 || loiMelange > 3) return;
  (void)entree(7);
  const auto P = [this](std::size_t j) { return entree(j).getValeurs()[0]; };
  const double H = heavisideSinusoidal(P(0), P(7));
  const double T1 = P(1), T2 = P(2), a1 = P(3), a2 = P(4), b1 = P(5), b2 = P(6);
  const double G = 1.0 - H;
  double& T = sortie(0).getValeurs()[0];
  if (loiMelange == 1) {
    const double R = std::sqrt(a1 * b1) / std::sqrt(a2 * b2);
    // With a1 b1 = 4 and a2 b2 = 1, R = 2; H = 0.5, T1 = 300 and T2 = 270 then give (300 + 135) /
    // 1.5 = 290.
    T = (T1 * H * R + T2 * G) / (H * R + G);
  } else if (loiMelange == 2)
    T = (T1 * a1 * H + T2 * a2 * G) / (a1 * H + a2 * G);
  else
    T = T1 * H + T2 * G;
}

void enregistreISRheologieContinue() { enregistreItem<ISRheologieContinue>(); }
void enregistreISMelange2Champs() { enregistreItem<ISMelange2Champs>(); }
void enregistreISRheologieSinusoide() { enregistreItem<ISRheologieSinusoide>(); }
void enregistreISMelangeProprieteThermique() { enregistreItem<ISMelangeProprieteThermique>(); }
void enregistreISMelangeTemperatureInitiale() { enregistreItem<ISMelangeTemperatureInitiale>(); }

} // namespace nuv
