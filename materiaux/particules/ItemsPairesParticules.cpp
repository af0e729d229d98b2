/*
 * Computes values for a pair of particles: the periodic gap with its direction, a correction
 * projected on a chosen direction, and a coefficient built from the two radii. The prepare methods
 * check the sizes that the calcule methods then index. For the gap, calcule stores the mode, loads
 * the periods into members and lets a distance method move its local copy of B to the nearest
 * image; the direction is taken afterwards, from the moved B. The members periodicite, periodes
 * and decalage thus describe the current entry and must be set before a distance method is called.
 */
#include "materiaux/particules/ItemsPairesParticules.h"

#include "utilitaires/Messages.h"

#include <cmath>
#include <vector>

namespace nuv {

void ISDistanceEntreParticules::prepare()
{
  const unsigned d = dimensionDe(1);
  verifieParticule(0, d);
  verifieParticule(4, d);
  exigeParametres({8}, 1);
  exigeSolution(0, 1);
  if (nbSorties() > 1) exigeSolution(1, d);
  if (nbSorties() > 2) exigeSolution(2, 1);
}

// Reached in modes 1 and 2 alone. Mode 1 returns before parameter 10, so a model without shear
// need not give an offset. In two dimensions periodes[2] is left as it was, and
// distancePeriodique2D does not read it.
void ISDistanceEntreParticules::lirePeriodes(unsigned d)
{
  exigeParametres({9}, d);
  for (unsigned i = 0; i < d; ++i) periodes[i] = valeurs(9)[i];
  if (periodicite != 2) return;
  exigeParametres({10}, 1);
  decalage = valeur(10);
  // The image loops go no further than two periods along x, so an offset of several periods would
  // put the nearest image out of their reach. With Px = 1, an offset of 3.2 becomes 0.2.
  decalage = reduitDecalage(nomClasse, decalage, periodes[0]);
}

double ISDistanceEntreParticules::distancePeriodique2D(const Particules& a, Particules& b, int& ligne) const
{
  double meilleure = a.distance(b);
  if (periodicite != 1 && periodicite != 2) return meilleure;
  const double x = b.donneCentre()[0], y = b.donneCentre()[1];
  // One moving copy of B serves every image.
  Particules image(b);
  double* c = image.donneCentre();
  double mx = x, my = y;
  const auto essaie = [&](double xi, double yi, int j) {
    c[0] = xi;
    c[1] = yi;
    const double g = a.distance(image);
    if (g < meilleure) {
      meilleure = g;
      mx = xi;
      my = yi;
      if (periodicite == 2) ligne = j;
    }
  };
  const double Px = periodes[0], Py = periodes[1];
  // Mode 1 repeats the cell along x and tries no image along y.
  if (periodicite == 1) {
    essaie(x + Px, y, 0);
    essaie(x - Px, y, 0);
  } else {
    // Two periods are needed along x because the offset shifts the rows above and below. With Px =
    // 1, s = 0.8, A at x = 0.05 and B at 0.95, row j = 1 has images at 0.75 (i = -1) and -0.25 (i
    // = -2): the second is the nearer.
    for (int i = -2; i <= 2; ++i)
      for (int j = -1; j <= 1; ++j)
        if (i != 0 || j != 0) essaie(x + i * Px + j * decalage, y + j * Py, j);
  }
  // B is handed back at the image kept, so that directionVers in calcule points to it and not to
  // the original position.
  b.donneCentre()[0] = mx;
  b.donneCentre()[1] = my;
  return meilleure;
}

double ISDistanceEntreParticules::distancePeriodique3D(const Particules& a, Particules& b, int& ligne) const
{
  double meilleure = a.distance(b);
  if (periodicite != 1 && periodicite != 2) return meilleure;
  const double x = b.donneCentre()[0], y = b.donneCentre()[1], z = b.donneCentre()[2];
  Particules image(b);
  double* c = image.donneCentre();
  double m[3] = {x, y, z};
  const auto essaie = [&](double xi, double yi, double zi, int j) {
    c[0] = xi;
    c[1] = yi;
    c[2] = zi;
    const double g = a.distance(image);
    if (g < meilleure) {
      meilleure = g;
      m[0] = xi;
      m[1] = yi;
      m[2] = zi;
      if (periodicite == 2) ligne = j;
    }
  };
  const double Px = periodes[0], Py = periodes[1], Pz = periodes[2];
  if (periodicite == 1) {
    // Periodic along x and z, not y: eight images besides B itself.
    for (int i = -1; i <= 1; ++i)
      for (int j = -1; j <= 1; ++j)
        if (i != 0 || j != 0) essaie(x + i * Px, y, z + j * Pz, 0);
  } else {
    // The offset follows the row j alone; a step k along z does not shift x. That makes 44 images
    // besides B.
    for (int i = -2; i <= 2; ++i)
      for (int j = -1; j <= 1; ++j)
        for (int k = -1; k <= 1; ++k)
          if (i != 0 || j != 0 || k != 0) essaie(x + i * Px + j * decalage, y + j * Py, z + k * Pz, j);
  }
  for (int i = 0; i < 3; ++i) b.donneCentre()[i] = m[i];
  return meilleure;
}

void ISDistanceEntreParticules::calcule()
{
  const std::size_t n = nbSorties();
  const unsigned d = entree(1).getNbComposantes();
  const Particules a = particule(0);
  Particules b = particule(4);
  periodicite = code(8);
  int ligne = 0;
  double g;
  // Tested before the periods are read: a particle paired with itself has no gap to measure, and
  // the huge value keeps it from looking like a contact.
  if (a.estIdentique(b)) {
    g = 1e10 * (a.donneRayon() + b.donneRayon());
    if (n > 1)
      for (unsigned i = 0; i < d; ++i) resultat(1)[i] = g;
  } else {
    if (periodicite == 1 || periodicite == 2) lirePeriodes(d);
    g = d == 2 ? distancePeriodique2D(a, b, ligne) : distancePeriodique3D(a, b, ligne);
    if (n > 1) {
      const std::vector<double> e = a.directionVers(b);
      for (unsigned i = 0; i < d; ++i) resultat(1)[i] = e[i];
    }
  }
  resultat(0)[0] = g;
  if (periodicite > 1 && n > 2) resultat(2)[0] = ligne;
}

void ISCorrectionDistanceAB::prepare()
{
  const unsigned d = dimensionDe(0);
  exigeParametres({1, 2}, d);
  exigeParametres({3}, 1);
  exigeSolution(0, 1);
}

void ISCorrectionDistanceAB::calcule()
{
  const unsigned d = entree(0).getNbComposantes();
  const int k = code(3);
  const unsigned nbDirections = entree(1).getNbComposantes() / d;
  // The index is checked here because it is a value of the entry, unknown to prepare. With d = 2
  // and six values in parameter 1, k may be 0, 1 or 2.
  if (k < 0 || static_cast<unsigned>(k) >= nbDirections)
    ErreurFatale("Erreur : l'item ISCorrectionDistanceAB : direction %d demandee, le champ parametre 1 en a %u\n", k,
                 nbDirections);
  int m = 0;
  if (nbEntrees() == 5) {
    if (static_cast<unsigned>(k) >= entree(4).getNbComposantes())
      ErreurFatale("Erreur : l'item ISCorrectionDistanceAB : valeur %d demandee, le champ parametre 4 en a %u\n", k,
                   entree(4).getNbComposantes());
    m = entierTronque(valeurs(4)[k], 0);
  }
  const double* A = valeurs(0);
  const double* B = valeurs(2);
  const double* v = valeurs(1) + static_cast<std::size_t>(k) * d;
  double s = 0.0;
  // The integer m acts on the x component alone, as half a unit length. With B - A = (0.4, 0), v =
  // (1, 0) and m = 1 the sum is -0.2 + 0.5 = 0.3.
  for (unsigned i = 0; i < d; ++i) s += (-0.5 * (B[i] - A[i]) + m * (i == 0 ? 0.5 : 0.0)) * v[i];
  resultat(0)[0] = s;
}

void ISCoefficientInteraction::prepare()
{
  dimensionDe(3);
  exigeParametres({2, 6}, 1);
  exigeSolution(0, 1);
}

void ISCoefficientInteraction::calcule()
{
  const unsigned d = entree(3).getNbComposantes();
  const double ra = valeur(2), rb = valeur(6);
  // Both radii are checked before the formulas, which divide by their product or raise their sum
  // to a negative power.
  exigeRayonPositif(nomClasse, ra, 2);
  exigeRayonPositif(nomClasse, rb, 6);
  const double s = ra + rb;
  // For rA = rB = 1 this gives -2^(-1.5), about -0.354, in two dimensions and -(2/1)^2 = -4 in
  // three.
  resultat(0)[0] = d == 2 ? -std::pow(s, -1.5) : -(s / (ra * rb)) * (s / (ra * rb));
}

} // namespace nuv
