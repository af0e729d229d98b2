/*
 * Holds a curve as two parallel arrays, abscissae and ordinates, and reads it by bisection and
 * linear interpolation, forwards or inverted. The constructor fixes the number of points, and the
 * setters then copy exactly that many. Lookups rely on abscissae in ascending order, which nothing
 * here checks or sorts. The point lookups end the job on an empty table through verifieNonVide.
 */
#include "geometrie/tables/TableLineaire.h"

#include "utilitaires/Messages.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

// nbValeurs counts abscissae and ordinates together: 8 gives 4 points, 7 gives 3, and a negative
// count an empty table.
TableLineaire::TableLineaire(int nbValeurs) : n_(std::max(nbValeurs / 2, 0))
{
  x_.assign(n_, 0.0);
  y_.assign(n_, 0.0);
}

void TableLineaire::setValeurs(const double* abscisses, const double* ordonnees)
{
  std::copy(abscisses, abscisses + n_, x_.begin());
  std::copy(ordonnees, ordonnees + n_, y_.begin());
}

void TableLineaire::setValeursAlternees(const double* valeurs)
{
  for (int i = 0; i < n_; ++i) {
    x_[i] = valeurs[2 * i];
    y_[i] = valeurs[2 * i + 1];
  }
}

void TableLineaire::setValeursAlternees(const std::vector<double>& valeurs)
{
  if (valeurs.size() < 2 * static_cast<std::size_t>(n_))
    ErreurFatale("Erreur : TableLineaire : %zu valeurs pour %d points\n", valeurs.size(), n_);
  setValeursAlternees(valeurs.data());
}

void TableLineaire::copie(const TableLineaire& autre)
{
  if (&autre == this) return;
  x_ = autre.x_;
  y_ = autre.y_;
  n_ = autre.n_;
}

// The result keeps a's abscissae only: b is interpolated there, held at its end values outside its
// range, and its own breakpoints are not added.
void TableLineaire::produit(const TableLineaire& a, const TableLineaire& b)
{
  // Built aside, so that a or b may be this table.
  std::vector<double> x(a.x_), y(a.n_);
  for (int i = 0; i < a.n_; ++i) y[i] = a.valeur(x[i]) * b.valeur(x[i]);
  x_ = std::move(x);
  y_ = std::move(y);
  n_ = a.n_;
}

void TableLineaire::verifieNonVide(const char* message) const
{
  if (n_ > 0) return;
  std::fprintf(stderr, "%s\n", message);
  std::fflush(stderr);
  ErreurFatale("%s", "");
}

// Smallest index r with x <= x_[r], or the last index if there is none. The loop keeps x above
// x_[lo - 1] and at most x_[hi - 1]. With abscissae 0, 10, 20, 30 and x = 15, lo becomes 2, then
// hi becomes 3, and the result is 2.
int TableLineaire::intervalle(double x) const
{
  int hi = n_, lo = 0;
  while (hi - lo > 1) {
    const int milieu = (hi + lo) / 2;
    if (x <= x_[milieu - 1])
      hi = milieu;
    else
      lo = milieu;
  }
  return hi - 1;
}

int TableLineaire::intervalleInverse(double y, bool decroissant) const
{
  int hi = n_, lo = 0;
  while (hi - lo > 1) {
    const int milieu = (hi + lo) / 2;
    if (decroissant ? y >= y_[milieu - 1] : y <= y_[milieu - 1])
      hi = milieu;
    else
      lo = milieu;
  }
  return hi - 1;
}

double TableLineaire::valeur(double x, bool modeEscalier) const
{
  verifieNonVide("Probleme dans la table ");
  if (n_ == 1 || x <= x_[0]) return y_[0];
  if (x >= x_[n_ - 1]) return y_[n_ - 1];
  // Inside the range, 1 <= r <= N - 1.
  const int r = dernier_ = intervalle(x);
  // A step takes the ordinate at the interval's right end.
  if (modeEscalier) return y_[r];
  // The search leaves x_[r - 1] < x <= x_[r], so the divisor is positive even where the table
  // repeats an abscissa.
  return y_[r - 1] + (x - x_[r - 1]) * (y_[r] - y_[r - 1]) / (x_[r] - x_[r - 1]);
}

// Unlike valeur, extends the end intervals' lines beyond the range instead of holding the end
// values.
void TableLineaire::valeurEtPente(double x, double& valeur, double& pente) const
{
  verifieNonVide("Probleme dans la table ");
  if (n_ == 1) {
    valeur = y_[0];
    pente = 0.0;
    return;
  }
  // The interval (a, a + 1) whose line gives the answer: an end interval
  // outside the range, the one found inside.
  int a;
  if (x <= x_[0])
    a = 0;
  else if (x >= x_[n_ - 1])
    a = n_ - 2;
  else
    a = (dernier_ = intervalle(x)) - 1;
  pente = (y_[a + 1] - y_[a]) / (x_[a + 1] - x_[a]);
  valeur = y_[a] + (x - x_[a]) * pente;
}

// The ordinates must be monotonic in the direction the caller gives. With ordinates 30, 20, 10,
// decroissant and y = 25, r is 1 and the result lies midway between x_[0] and x_[1].
double TableLineaire::valeurInverse(double y, bool modeEscalier, bool decroissant) const
{
  verifieNonVide("Probleme dans la table (taille nulle)");
  if (n_ == 1) return x_[0];
  if (decroissant ? y >= y_[0] : y <= y_[0]) return x_[0];
  if (decroissant ? y <= y_[n_ - 1] : y >= y_[n_ - 1]) return x_[n_ - 1];
  const int r = dernier_ = intervalleInverse(y, decroissant);
  if (modeEscalier) return x_[r];
  return x_[r - 1] + (y - y_[r - 1]) * (x_[r] - x_[r - 1]) / (y_[r] - y_[r - 1]);
}

double TableLineaire::abscisse(int i) const
{
  verifieNonVide("Probleme dans la table (taille nulle)");
  // std::clamp needs a lower bound no greater than the upper one, hence the empty check first.
  return x_[std::clamp(i, 0, n_ - 1)];
}

double TableLineaire::ordonnee(int i) const
{
  verifieNonVide("Probleme dans la table (taille nulle)");
  return y_[std::clamp(i, 0, n_ - 1)];
}

// A factor that is not positive would break the ascending order intervalle needs.
void TableLineaire::multiplieAbscisses(double f) { for (double& v : x_) v *= f; }
void TableLineaire::multiplieOrdonnees(double f) { for (double& v : y_) v *= f; }
void TableLineaire::decaleAbscisses(double d) { for (double& v : x_) v += d; }
void TableLineaire::decaleOrdonnees(double d) { for (double& v : y_) v += d; }

namespace {

// Scans every value, since ordinates may come in any order; an empty table yields the starting
// bound.
double plusGrandeValeur(const std::vector<double>& v)
{
  double m = -1e15;
  for (double a : v)
    if (a > m) m = a;
  return m;
}

double plusPetiteValeur(const std::vector<double>& v)
{
  double m = 1e15;
  for (double a : v)
    if (a < m) m = a;
  return m;
}

} // namespace

double TableLineaire::maxAbscisse() const { return plusGrandeValeur(x_); }
double TableLineaire::maxOrdonnee() const { return plusGrandeValeur(y_); }
double TableLineaire::minAbscisse() const { return plusPetiteValeur(x_); }
double TableLineaire::minOrdonnee() const { return plusPetiteValeur(y_); }

void TableLineaire::imprimer() const
{
  for (int i = 0; i < n_; ++i)
    std::cout << "X[" << i << "]= " << x_[i] << " - " << "Y[" << i << "]= " << y_[i] << std::endl;
}
