/*
 * Moves particle centres onto or away from walls of several shapes: a plane, a ball, a cylinder, a
 * channel with a narrowing profile and an annular gap. The prepare methods check sizes, then
 * calcule works on one entry at a time, tests the shape code and the distance to the wall, and
 * writes the new centre. Except in the annular gap, where the centre is copied first, an early
 * return leaves the output untouched, so the output field should already hold the centre. The two
 * channel items share one template and differ by their static profil.
 */
#include "materiaux/particules/ItemsParoisParticules.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <string>
#include <vector>

namespace nuv {

void ISCLPlan::prepare()
{
  const unsigned d = dimensionDe(1);
  verifieParticule(0, d);
  exigeParametres({4, 5}, d);
  if (d == 3) exigeParametres({6}, d);
  exigeSolution(0, d);
}

// The base class builds the particle from parameters 0 to 3; the repousse methods return the new
// centre, which is copied component by component.
void ISCLPlan::calcule()
{
  const unsigned d = entree(1).getNbComposantes();
  const Particules p = particule(0);
  if (p.donneType() != Particules::sphere) return;
  // The wall's normal comes from its directions.
  for (int k = 5; k < (d == 2 ? 6 : 7); ++k)
    if (p.norme(valeurs(k)) == 0.0)
      ErreurFatale("Erreur : l'item ISCLPlan : direction de paroi nulle (champ parametre %d)\n", k);
  const std::vector<double> c =
      d == 2 ? p.repousseParoiDroite(valeurs(4), valeurs(5)) : p.repousseParoiPlan(valeurs(4), valeurs(5), valeurs(6));
  for (std::size_t i = 0; i < c.size(); ++i) resultat(0)[i] = c[i];
}

void ISCLBoule::prepare()
{
  const unsigned d = dimensionDe(0);
  exigeParametres({1, 3, 4}, 1);
  exigeParametres({2}, d);
  exigeSolution(0, 2);
}

void ISCLBoule::calcule()
{
  if (code(1) != Particules::sphere) return;
  const unsigned d = entree(0).getNbComposantes();
  const double* c = valeurs(0);
  const double* C = valeurs(2);
  const double R = valeur(3), t = valeur(4);
  // q ends as |c - C|^2 - R^2, a difference of squares, so the tolerance t is a squared length
  // too. With R = 2 and t = 0.5, centres between about 1.871 and 2.121 from C are accepted. horsY
  // gathers the same sum without y, for the vertical projection below.
  double q = -R * R, horsY = 0.0;
  for (unsigned i = 0; i < d; ++i) {
    q += (c[i] - C[i]) * (c[i] - C[i]);
    if (i != 1) horsY += (c[i] - C[i]) * (c[i] - C[i]);
  }
  // Written as a negated comparison so that a NaN also leaves the particle where it is.
  if (!(t > std::fabs(q))) return;
  // Beside the ball (further from its vertical axis than R) there is no
  // point of the surface straight above or below.
  const double argument = R * R - horsY;
  if (argument < 0.0) return;
  const double f = std::sqrt(argument);
  // A centre level with C goes to the upper half. With C at the origin, R = 5, t = 1 and c = (3,
  // 4.1), q is 0.81 and f = sqrt(25 - 9) = 4, so y becomes 4.
  resultat(0)[1] = C[1] > c[1] ? C[1] - f : C[1] + f;
}

void ISCLCylindre::prepare()
{
  const unsigned d = dimensionDe(0);
  exigeParametres({1, 3, 4}, 1);
  // Two components suffice for the axis point in three dimensions as well, since the axis is
  // parallel to z.
  exigeParametres({2}, 2);
  exigeSolution(0, d);
}

void ISCLCylindre::calcule()
{
  if (code(1) != Particules::sphere) return;
  const unsigned d = entree(0).getNbComposantes();
  const double* c = valeurs(0);
  const double* C = valeurs(2);
  const double R = valeur(3), t = valeur(4);
  const double dx = c[0] - C[0], dy = c[1] - C[1];
  const double rho = std::sqrt(dx * dx + dy * dy);
  // A centre on the axis has no radial direction.
  if (rho == 0.0 || !(t > std::fabs(rho - R))) return;
  double* s = resultat(0);
  // Here t is a plain distance, unlike in ISCLBoule. With C at the origin, R = 5 and c = (3.06,
  // 4.08), rho is 5.1 and the centre moves by -0.1 along (0.6, 0.8), to (3, 4).
  s[0] = c[0] + (R - rho) * dx / rho;
  s[1] = c[1] + (R - rho) * dy / rho;
  if (d == 3) s[2] = c[2];
}

template <class D>
void ItemCouchemince<D>::prepare()
{
  this->exigeParametres({0}, 2);
  this->exigeParametres({1, 2}, 1);
  this->exigeSolution(0, 2);
}

template <class D>
void ItemCouchemince<D>::calcule()
{
  if (this->code(1) != Particules::sphere) return;
  const double* c = this->valeurs(0);
  const double f = D::profil(c[0]);
  // The distance is measured vertically, not along the wall's normal, and x is not written.
  if (this->valeur(2) > std::fabs(c[1] - f)) this->resultat(0)[1] = f;
}

// The template's members are defined in this source file, so each profile class must be
// instantiated here; a new one without its line would fail to link.
template class ItemCouchemince<ISCLThinLayer>;
template class ItemCouchemince<ISCLThinLayer1>;

double ISCLThinLayer::profil(double x)
{
  if (x <= 2.0) return 1.0;
  if (x >= 8.0) return 0.5;
  const double pi = 4.0 * std::atan(1.0);
  // The cosine meets both plateaus: the angle is 0 at x = 2 (value 1), pi/2 at x = 5 (0.75) and pi
  // at x = 8 (0.5).
  return 0.75 + 0.25 * std::cos(pi * (x / 6.0 - 1.0 / 3.0));
}

double ISCLThinLayer1::profil(double x)
{
  if (x <= 2.0) return 1.0;
  if (x >= 8.0) return 0.5;
  const double x2 = x * x, x3 = x2 * x, x4 = x3 * x, x5 = x4 * x;
  // The quintic expanded in powers of x. Its slope and curvature vanish at 2 and 8, whereas the
  // cosine profile matches the plateaus in slope but not in curvature. Any change to the ends 2
  // and 8 means recomputing all six coefficients.
  return 1.2901234567901234 - 0.49382716049382713 * x + 0.30864197530864196 * x2 - 0.08487654320987655 * x3 +
         0.009645061728395061 * x4 - 0.00038580246913580245 * x5;
}

ISCLCouetteTaylor::ISCLCouetteTaylor(ManagerDeFichier* bloc)
{
  // A null block is treated like a missing key.
  const auto lit = [bloc](const char* cle) {
    if (bloc == nullptr || !bloc->existeCle(std::string(cle)))
      ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le parametre  %s n'est pas donne \n", cle);
    double x = 0.0;
    bloc->lireCleFormatee(x, std::string(cle));
    return x;
  };
  rayonInterieur = lit("RayonInterieur");
  rayonExterieur = lit("RayonExterieur");
  decalage = lit("Decalage");
}

void ISCLCouetteTaylor::prepare()
{
  const unsigned d = dimensionDe(0);
  exigeParametres({1, 2}, 1);
  exigeParametres({3}, d);
  exigeSolution(0, d);
}

void ISCLCouetteTaylor::calcule()
{
  const unsigned d = entree(0).getNbComposantes();
  const double* c = valeurs(0);
  double* s = resultat(0);
  // The centre is copied first, so z, other shapes and particles that cross no wall come out
  // unchanged.
  for (unsigned i = 0; i < d; ++i) s[i] = c[i];
  const double Ri = rayonInterieur, Ro = rayonExterieur, delta = decalage;
  const int forme = code(1);
  if (forme == Particules::sphere) {
    const double r = valeur(2);
    const double l = std::sqrt(c[0] * c[0] + c[1] * c[1]);
    // A centre on the axis has no radial direction.
    if (l == 0.0) return;
    const double cx = c[0] / l, sy = c[1] / l;
    // The move starts once the sphere crosses the wall itself, and then adds the clearance. With
    // Ro = 2, delta = 0.01, l = 1.8 and r = 0.3, e is 0.11 and l becomes 1.69, so the surface
    // stops at 1.99.
    if (l + r > Ro) {
      const double e = l + r + delta - Ro;
      s[0] = c[0] - e * cx;
      s[1] = c[1] - e * sy;
    }
    // Also computed from the centre as read: if both walls are crossed, this result replaces the
    // outer one.
    if (Ri > l - r) {
      const double e = Ri - (l - r) + delta;
      s[0] = c[0] + e * cx;
      s[1] = c[1] + e * sy;
    }
  } else if (forme == Particules::fibre) {
    const double* o = valeurs(3);
    double L = 0.0;
    // The norm takes all d components, so in three dimensions (ux, uy) is the in-plane part of the
    // unit axis and is shorter than 1 for a tilted fibre.
    for (unsigned i = 0; i < d; ++i) L += o[i] * o[i];
    L = std::sqrt(L);
    if (L == 0.0) refuseOrientationNulle(nomClasse, forme, 3);
    const double ux = o[0] / L, uy = o[1] / L, h = 0.5 * L;
    // Each end in turn; every correction starts from the centre as read, a
    // later one replaces an earlier one. A case whose root has no real
    // value (an end moving across the axis) is skipped.
    for (double signe : {1.0, -1.0}) {
      const double Ex = c[0] + signe * h * ux, Ey = c[1] + signe * h * uy;
      const double m = std::sqrt(Ex * Ex + Ey * Ey);
      const double k = ux * Ex + uy * Ey;
      if (m > Ro) {
        const double q = (m * m - (Ro - delta) * (Ro - delta)) / (2.0 * k);
        if (k != 0.0 && q >= 0.0) {
          const double a = std::sqrt(q);
          s[0] = c[0] - a * ux;
          s[1] = c[1] - a * uy;
        }
      } else if (m < Ri) {
        const double q = ((Ri + delta) * (Ri + delta) - m * m) / (2.0 * k);
        if (k != 0.0 && q >= 0.0) {
          const double a = std::sqrt(q);
          s[0] = c[0] + a * ux;
          s[1] = c[1] + a * uy;
        }
      }
    }
  }
}

} // namespace nuv
