/*
 * Computes signed distances to a half-space, or a rod closed by a plane, and to a plane that may
 * be limited to a disc. The half-space follows the usual sign, positive inside; the plane has no
 * interior, so its distance is never positive and it brings its own inside test. That test works
 * on squared lengths and the raw normal, while the distance uses the inverse norm prepared by the
 * constructor.
 */
#include "geometrie/formes/FormesPlanes.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <limits>

template <int d>
FormeNewDemiPlan<d>::FormeNewDemiPlan(ManagerDeFichier* bloc) : FormeAnalytique<FormeNewDemiPlan, d>(bloc)
{
  // An absent key leaves rayon at 0, which distanceSignee takes as the unbounded half-space.
  this->lisReel("Data.Rayon", rayon);
  if (this->lisDilatation()) rayon *= this->dilatation;
}

template <int d>
double FormeNewDemiPlan<d>::distanceSignee(const double* x)
{
  if (rayon == 0.0) return -x[0];
  double s = 0.0;
  for (int i = 1; i < d; ++i) s += x[i] * x[i];
  const double r = std::sqrt(s), e = rayon - r;
  if (x[0] <= 0.0) {
    if (e < 0.0) return e;
    // The nearer of side and end plane wins: with rayon 2, x0 = -5 and r = 0.5, e is 1.5 and the
    // plane is 5 away, so 1.5 is returned.
    return -x[0] > e ? e : -x[0];
  }
  if (e >= 0.0) return -x[0];
  // Beyond the end plane and outside the radius: the distance to the rim.
  return -std::sqrt(x[0] * x[0] + (r - rayon) * (r - rayon));
}

template <int d>
FormeNewHyperplan<d>::FormeNewHyperplan() : rayonCarre(std::numeric_limits<double>::max())
{
  normale[0] = 1.0;
}

template <int d>
FormeNewHyperplan<d>::FormeNewHyperplan(ManagerDeFichier* bloc) : FormeNewHyperplan()
{
  // The delegated constructor sets the defaults but does not receive the block, so it is stored
  // here before the first read.
  this->blocDonnees = bloc;
  this->lisReels("Data.Centre", centre, d);
  if (this->lisDilatation())
    for (double& c : centre) c *= this->dilatation;
  this->lisReels("Data.NormaleSortante", normale, d);
  double n2 = 0.0;
  for (double n : normale) n2 += n * n;
  // A null normal would make every distance 0/0.
  if (!(n2 > 0.0))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : Forme %s : \"Data.NormaleSortante\" est nulle\n",
                         this->nomType());
  // For the normal (0, 3, 4) this is 0.2: a point 10 from the centre along the third axis has s =
  // 40 and distance -8.
  inverseNorme = 1.0 / std::sqrt(n2);
  double r = 0.0;
  if (this->lisReel("Data.Rayon", r)) rayonCarre = r * r;
}

template <int d>
bool FormeNewHyperplan<d>::estDedans(const double* x, double tolerance)
{
  double s = 0.0, q = 0.0;
  for (int i = 0; i < d; ++i) {
    const double e = x[i] - centre[i];
    s += e * normale[i];
    q += e * e;
  }
  // Written so that NaN compares false.
  return tolerance >= std::fabs(s) && q <= rayonCarre;
}

template <int d>
double FormeNewHyperplan<d>::distanceSignee(const double* x)
{
  double s = 0.0;
  for (int i = 0; i < d; ++i) s += (x[i] - centre[i]) * normale[i];
  return -std::fabs(s) * inverseNorme;
}

template class FormeNewDemiPlan<1>;
template class FormeNewDemiPlan<2>;
template class FormeNewDemiPlan<3>;
template class FormeNewHyperplan<1>;
template class FormeNewHyperplan<2>;
template class FormeNewHyperplan<3>;

void enregistreFormeNewDemiPlan() { enregistreFormeAnalytique<FormeNewDemiPlan>(); }
void enregistreFormeNewHyperplan() { enregistreFormeAnalytique<FormeNewHyperplan>(); }
