/*
 * Measures and moves a mesh by working directly on its node coordinates. The moves of the Forme
 * interface, translater and tourner, end with calculeCentre, so position() agrees with the nodes
 * after them. The single-purpose transformations further down change the coordinates and leave the
 * stored centre as it is; calculeCentre brings it up to date.
 */
#include "geometrie/ecrans/ModifMaillage.h"

#include <algorithm>
#include <cmath>
#include <iostream>

ModifMaillage::~ModifMaillage() { libereTables(); }

namespace {

// The corner of the nodes' box: min when `plusPetit`, else max.
std::unique_ptr<double[]> coinNoeuds(const ModifMaillage& m, bool plusPetit)
{
  const int d = m.donneDimension();
  // The trailing parentheses zero the array, which is what a mesh without nodes returns. At least
  // one value is allocated even in dimension 0.
  std::unique_ptr<double[]> b(new double[d > 0 ? d : 1]());
  if (m.donneNbNoeuds() < 1) return b;
  // Starting from a real node, the comparisons need no artificial extreme values.
  const double* x1 = m.donneX(1);
  for (int i = 0; i < d; ++i) b[i] = x1[i];
  for (int n = 2; n <= m.donneNbNoeuds(); ++n) {
    const double* x = m.donneX(n);
    for (int i = 0; i < d; ++i) b[i] = plusPetit ? std::min(b[i], x[i]) : std::max(b[i], x[i]);
  }
  return b;
}

} // namespace

std::unique_ptr<double[]> ModifMaillage::boiteMin() const { return coinNoeuds(*this, true); }

std::unique_ptr<double[]> ModifMaillage::boiteMax() const { return coinNoeuds(*this, false); }

void ModifMaillage::translater(const double* v)
{
  for (int n = 1; n <= nbNoeuds; ++n) {
    double* x = donneX(n);
    for (int i = 0; i < dimension; ++i) x[i] += v[i];
  }
  calculeCentre();
}

void ModifMaillage::tourner(const double* C, const double* A, double angle)
{
  static const double axeZ[3] = {0.0, 0.0, 1.0};
  const bool plan = dimension == 2;
  // In dimension 2 neither C[2] nor A is read, so C may hold two values only.
  const double centreRotation[3] = {C[0], C[1], plan ? 0.0 : C[2]};
  // One matrix for every node (what tournerPoint builds for each point).
  const std::unique_ptr<double[]> M = matriceRotation(nullptr, plan ? axeZ : A, angle);
  for (int n = 1; n <= nbNoeuds; ++n) {
    double* x = donneX(n);
    // The node is taken relative to the centre of rotation, with 1 as fourth homogeneous
    // coordinate; the centre is added back after the matrix.
    double h[4] = {x[0] - centreRotation[0], (dimension > 1 ? x[1] : 0.0) - centreRotation[1],
                   (dimension > 2 ? x[2] : 0.0) - centreRotation[2], 1.0};
    appliqueMatrice(h, M.get());
    for (int i = 0; i < dimension && i < 3; ++i) x[i] = h[i] + centreRotation[i];
  }
  calculeCentre();
}

double* ModifMaillage::position()
{
  // An empty vector means not yet computed. The returned pointer leads into the object's own
  // storage, so a later move changes the values seen through it.
  if (centre.empty()) calculeCentre();
  return centre.data();
}

void ModifMaillage::reinitialiser()
{
  const std::vector<double> decalage(position(), position() + dimension);
  translater(decalage.data());
}

int ModifMaillage::calculeCentre()
{
  // Starts again from zeros, so repeated calls do not accumulate. Nodes weigh the same whatever
  // the elements around them: x values 0, 0 and 3 give 1.
  centre.assign(static_cast<std::size_t>(dimension > 0 ? dimension : 0), 0.0);
  for (int n = 1; n <= nbNoeuds; ++n) {
    const double* x = donneX(n);
    for (int i = 0; i < dimension; ++i) centre[i] += x[i];
  }
  for (int i = 0; i < dimension; ++i) centre[i] /= nbNoeuds;
  return dimension;
}

int ModifMaillage::decaleCoordonnee(double x, int k)
{
  for (int n = 1; n <= nbNoeuds; ++n) donneX(n)[k] += x;
  return nbNoeuds;
}

int ModifMaillage::tourneCoordonnees(int a, int b, double angle)
{
  const double c = std::cos(angle), s = std::sin(angle);
  for (int n = 1; n <= nbNoeuds; ++n) {
    double* x = donneX(n);
    // Both old values are saved first, since x[b] needs the unrotated x[a]. With a = 0, b = 1 and
    // a quarter turn, (1, 0) becomes (0, 1) up to rounding.
    const double xa = x[a], xb = x[b];
    x[a] = xa * c - xb * s;
    x[b] = xa * s + xb * c;
  }
  return nbNoeuds;
}

int ModifMaillage::tourneXY(double angle) { return tourneCoordonnees(0, 1, angle); }

int ModifMaillage::tourneYZ(double angle) { return tourneCoordonnees(1, 2, angle); }

int ModifMaillage::tourneXZ(double angle) { return tourneCoordonnees(0, 2, angle); }

int ModifMaillage::divise(double x)
{
  // x must not be 0; with x = 4, a coordinate 2 becomes 0.5.
  for (int n = 1; n <= nbNoeuds; ++n)
    for (int i = 0; i < dimension; ++i) donneX(n)[i] = (1.0 / x) * donneX(n)[i];
  return nbNoeuds;
}

int ModifMaillage::diviseCoordonnee(double x, int k)
{
  for (int n = 1; n <= nbNoeuds; ++n) donneX(n)[k] = (1.0 / x) * donneX(n)[k];
  return nbNoeuds;
}

int ModifMaillage::centreCoordonnee(int k)
{
  double moyenne = 0.0;
  for (int n = 1; n <= nbNoeuds; ++n) moyenne += donneX(n)[k];
  moyenne /= nbNoeuds;
  // A second pass, because the mean must be complete before a node moves: 1, 2, 6 have mean 3 and
  // become -2, -1, 3.
  for (int n = 1; n <= nbNoeuds; ++n) donneX(n)[k] -= moyenne;
  return nbNoeuds;
}

int ModifMaillage::centreSurOrigine()
{
  for (int i = 0; i < dimension; ++i) centreCoordonnee(i);
  return nbNoeuds;
}

int ModifMaillage::annulePetitesCoordonnees(double x)
{
  // With x = 0.01, -0.005 becomes 0 while 0.01 itself stays.
  for (int n = 1; n <= nbNoeuds; ++n)
    for (int i = 0; i < dimension; ++i)
      if (std::fabs(donneX(n)[i]) < x) donneX(n)[i] = 0.0;
  std::cout << std::endl;
  return nbNoeuds;
}
