/*
 * Computes pointwise formulas on the views of one entry: a periodic wrap of positions, a time
 * derivative from three states, the expansion of a compact symmetric tensor, a deviatoric part and
 * four distance filters. Settings are read once in the constructors, and the sizes of many views
 * are checked in calcule before their values are used. The filters share one template that fetches
 * a and b and leaves the formula to the static filtre of the derived class.
 */
#include "modeles/particulaire/ItemsPonctuels.h"

#include "champs/ItemChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>

namespace nuv {

void ISPeriodique::calcule()
{
  const ItemChamp& position = entree(0);
  const unsigned c = position.getNbComposantes();
  exigeComposantes(sortie(0), c, "solution", 0);
  exigeComposantes(entree(1), 1, "parametre", 1);
  exigeComposantes(entree(2), c, "parametre", 2);
  exigeComposantes(entree(3), c, "parametre", 3);
  const double* x = position.getValeurs();
  const double* o = entree(2).getValeurs();
  const double* L = entree(3).getValeurs();
  double* y = sortie(0).getValeurs();
  const int mode = entierTronque(entree(1).getValeurs()[0], 0);
  // Relative coordinates before any change: every test below reads them.
  double r[3] = {0.0, 0.0, 0.0};
  for (unsigned i = 0; i < c && i < 3; ++i) r[i] = x[i] - o[i];
  for (unsigned i = 0; i < c; ++i) y[i] = x[i];
  // The position has been copied by now, so any other mode passes it through unchanged.
  if (mode != 1 && mode != 2) return;
  if (c >= 1) {
    // One period at most is taken off or added, and a point exactly on a bound stays. With origin
    // 0 and L = 1, 1.2 becomes 0.2 but 2.5 becomes 1.5.
    if (r[0] > L[0]) y[0] -= L[0];
    if (r[0] < 0.0) y[0] += L[0];
  }
  if (c == 3) {
    if (r[2] > L[2]) y[2] -= L[2];
    if (r[2] < 0.0) y[2] += L[2];
  }
  if (mode != 2) return;
  // The shift is an input of mode 2 only, so mode 1 runs without it.
  exigeComposantes(entree(4), 1, "parametre", 4);
  if (c < 2) ErreurFatale("Erreur : ISPeriodique : le mode 2 demande une position de 2 composantes au moins\n");
  if (!(L[0] > 0.0)) ErreurFatale("Erreur : ISPeriodique : la periode %g du mode 2 n'est pas positive\n", L[0]);
  // The shift is brought into (0, L0] when it exceeds L0; whole periods go at
  // once (a shift far beyond the box would otherwise take as many steps).
  double s = entree(4).getValeurs()[0];
  // For L0 = 1 a shift of 2.5 loses 2 periods and becomes 0.5, while 2 loses one and stays at 1.
  // The loop after it catches a remainder left by rounding.
  if (s > L[0] && std::isfinite(s)) s -= (std::ceil(s / L[0]) - 1.0) * L[0];
  while (s > L[0]) s -= L[0];
  if (r[1] > L[1]) {
    y[1] -= L[1];
    // Crossing the upper bound moves x by -s, or by L0 - s where -s would leave the box; both are
    // the same modulo L0. With L0 = 1 and s = 0.3, 0.5 goes to 0.2 and 0.1 to 0.8.
    y[0] += r[0] > s ? -s : L[0] - s;
  }
  if (r[1] < 0.0) {
    y[1] += L[1];
    // The opposite move, which undoes the one above: with the same numbers 0.2 returns to 0.5 and
    // 0.8 to 0.1.
    y[0] += r[0] > L[0] - s ? -(L[0] - s) : s;
  }
}

ISTimeDerivative::ISTimeDerivative(ManagerDeFichier* bloc)
{
  if (!bloc->existeCle(std::string("NbChampParametre")))
    ErreurFatalePartagee(true, "Probleme : la cle NbChampParametre n'existe pas!!!\n");
  nbChampParametre = lireEntier(*bloc, "NbChampParametre", 0);
}

void ISTimeDerivative::calcule()
{
  const unsigned c = entree(2).getNbComposantes();
  exigeComposantes(entree(3), c, "parametre", 3);
  exigeComposantes(entree(4), c, "parametre", 4);
  exigeComposantes(sortie(0), c, "solution", 0);
  const double t1 = entree(0).getValeurs()[0];
  const double t2 = entree(1).getValeurs()[0];
  const double* u0 = entree(2).getValeurs();
  const double* u1 = entree(3).getValeurs();
  const double* u2 = entree(4).getValeurs();
  double* v = sortie(0).getValeurs();
  for (unsigned i = 0; i < c; ++i) {
    const double d1 = u0[i] - u1[i];
    const double d2 = u1[i] - u2[i];
    // This is the least-squares slope v for d1 = v t1 and d2 = v t2. States 3, 2, 1 with both
    // steps 0.5 give (0.5 + 0.5) / 0.5 = 2.
    v[i] = (d1 * t1 + d2 * t2) / (t1 * t1 + t2 * t2);
  }
}

ISPartieSymetriqueTenseur::ISPartieSymetriqueTenseur(ManagerDeFichier* bloc)
{
  if (!bloc->existeCle(std::string("Dimension")))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : l'item ISPartieSymetriqueTenseur sans cle Dimension\n");
  d = lireEntier(*bloc, "Dimension", 0);
  if (d < 1 || d > 3)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : l'item ISPartieSymetriqueTenseur : la Dimension %d n'est pas 1, 2 ou 3\n", d);
  indices.assign(static_cast<std::size_t>(d * d), 0);
  // Pairs (i, j), i <= j, ranked row by row: the compact storage order.
  int rang = 0;
  for (int i = 0; i < d; ++i)
    for (int j = i; j < d; ++j) {
      // Both (i, j) and (j, i) point to the same compact value. For d = 3 the table reads 0 1 2, 1
      // 3 4, 2 4 5.
      indices[static_cast<std::size_t>(i * d + j)] = rang;
      indices[static_cast<std::size_t>(j * d + i)] = rang;
      ++rang;
    }
}

void ISPartieSymetriqueTenseur::calcule()
{
  if (d == 0) return;
  exigeComposantes(entree(0), static_cast<unsigned>(d * (d + 1) / 2), "parametre", 0);
  exigeComposantes(sortie(0), static_cast<unsigned>(d * d), "solution", 0);
  const double* compact = entree(0).getValeurs();
  double* plein = sortie(0).getValeurs();
  for (std::size_t k = 0; k < indices.size(); ++k) plein[k] = compact[indices[k]];
}

void ISPartieDeviatorique::calcule()
{
  const double trace = entree(0).PartieDeviatorique(&sortie(0));
  if (nbSorties() > 1) sortie(1).getValeurs()[0] = trace;
}

template <class D>
void ItemFiltreDistance<D>::calcule()
{
  const double a = this->entree(0).getValeurs()[0];
  const double b = this->entree(1).getValeurs()[0];
  this->sortie(0).getValeurs()[0] = D::filtre(a, b);
}

namespace {

const double pi = 4.0 * std::atan(1.0);

} // namespace

double ISFiltreDistanceEnSinus::filtre(double a, double b)
{
  // The strict test also implies b > 0, so the division is defined. The slope is 1 at a = 0, and
  // at a = b the sine reaches 2 b / pi, the constant used beyond.
  if (b > std::fabs(a)) return 2.0 * b / pi * std::sin(pi * a / (2.0 * b));
  return a >= b ? 2.0 * b / pi : -2.0 * b / pi;
}

double ISFiltreDistanceEnCosinus::filtre(double a, double b)
{
  // The factor pi / (4 b) gives the bump a unit integral over [-b, b].
  return b > std::fabs(a) ? pi / (4.0 * b) * std::cos(pi * a / (2.0 * b)) : 0.0;
}

// Here b acts as an inverse width: the slope at 0 is 1 and the value levels off at 1 / b, so a
// larger b gives a narrower filter.
double ISFiltreDistanceEnTanh::filtre(double a, double b) { return std::tanh(b * a) / b; }

double ISFiltreDistanceEnDtanh::filtre(double a, double b)
{
  const double t = std::tanh(b * a);
  // For b > 0 the factor b / 2 gives this bump a unit integral over the whole line.
  return (1.0 - t * t) * b / 2.0;
}

template class ItemFiltreDistance<ISFiltreDistanceEnSinus>;
template class ItemFiltreDistance<ISFiltreDistanceEnCosinus>;
template class ItemFiltreDistance<ISFiltreDistanceEnTanh>;
template class ItemFiltreDistance<ISFiltreDistanceEnDtanh>;

} // namespace nuv
