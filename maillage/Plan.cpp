/*
 * Reads a plane from a keyed input block and classifies points against it. The signed product of
 * (x - point) with the normal picks the side, while a separate angular test decides whether x
 * counts as on the plane; the half-space tests combine the two, the inclusive ones adding the
 * on-plane points and the strict ones removing them. The angular test uses the tolerance in force
 * at the call, so the same point can change class when that value changes.
 */
#include "maillage/Plan.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"

#include <cmath>
#include <iostream>

double Plan::tolerance = 0.0;

void Plan::Lire_MDF(ManagerDeFichier* bloc)
{
  const bool aDimension = bloc->existeCle("dimension");
  const bool aPoint = bloc->existeCle("point");
  const bool aNormale = bloc->existeCle("normale");
  if (!aDimension || !aPoint || !aNormale) {
    if (!aDimension) std::cerr << "la cle dimension du plan n'a pas ete detectee" << std::endl;
    if (!aPoint) std::cerr << "la cle point du plan n'a pas ete detectee" << std::endl;
    if (!aNormale) std::cerr << "la cle normale du plan n'a pas ete detectee" << std::endl;
    return;
  }
  int d = 0;
  bloc->lireCleFormatee(d, "dimension");
  // Checked before the casts to unsigned, where -1 would become 4294967295 components.
  if (d < 0 || d > 64) ErreurFatale("Erreur : Plan : dimension %d invalide\n", d);
  Vecteur<double> p(static_cast<std::uint32_t>(d));
  Vecteur<double> n(static_cast<std::uint32_t>(d));
  std::istream* flux = bloc->ouvreFluxCle("point");
  for (int i = 0; i < d; ++i) *flux >> *p.element(i);
  // The read status is taken while the stream is still open, since flux is then handed back and
  // reused for the normal.
  bool lu = !flux->fail();
  bloc->fermeFluxCle(flux, "point");
  flux = bloc->ouvreFluxCle("normale");
  for (int i = 0; i < d; ++i) *flux >> *n.element(i);
  lu = lu && !flux->fail();
  bloc->fermeFluxCle(flux, "normale");
  if (!lu) ErreurFatale("Erreur : Plan : point et normale attendent %d reels chacun\n", d);
  point = p;
  normale = n;
}

bool Plan::Sur_le_plan(const Vecteur<double>& x) const
{
  return Sur_le_plan(x.element(0), x.taille());
}

bool Plan::Sur_le_plan(const double* x, std::uint32_t n) const
{
  if (point.taille() != n || normale.taille() != n) return false;
  double nn = 0.0, dd = 0.0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const double d = point[i] - x[i];
    nn += normale[i] * normale[i];
    dd += d * d;
  }
  nn = std::sqrt(nn);
  if (nn == 0.0) return true;
  dd = std::sqrt(dd);
  if (dd == 0.0) return true;
  // Both vectors scaled to unit length first, as the vector form did.
  const double an = 1.0 / nn, ad = 1.0 / dd;
  double c = 0.0;
  for (std::uint32_t i = 0; i < n; ++i) c += (normale[i] * an) * ((point[i] - x[i]) * ad);
  // This bounds an angle, not a distance: with point (0, 0), normal (0, 1) and tolerance 0.01, x =
  // (100, 0.5) gives about 0.005 and passes, while (1, 0.5) gives about 0.447 and fails.
  return std::fabs(c) <= tolerance;
}

bool Plan::Dans_demi_espace(const Vecteur<double>& x) const
{
  // A negative product is the side away from the normal; the second test also admits points
  // slightly on the positive side.
  return produitNormal(x) < 0.0 || Sur_le_plan(x);
}

bool Plan::Dans_demi_espace(const double* x, std::uint32_t n) const
{
  if (point.taille() != n || normale.taille() != n) {
    // Mismatched sizes: the vector form reports them.
    Vecteur<double> v(n);
    for (std::uint32_t i = 0; i < n; ++i) *v.element(i) = x[i];
    return Dans_demi_espace(v);
  }
  double s = 0.0;
  for (std::uint32_t i = 0; i < n; ++i) s += (x[i] - point[i]) * normale[i];
  return s < 0.0 || Sur_le_plan(x, n);
}

bool Plan::Dans_demi_espace_strict(const Vecteur<double>& x) const
{
  return produitNormal(x) < 0.0 && !Sur_le_plan(x);
}

bool Plan::Dans_demi_espace_oppose(const Vecteur<double>& x) const
{
  return produitNormal(x) > 0.0 || Sur_le_plan(x);
}

bool Plan::Dans_demi_espace_oppose_strict(const Vecteur<double>& x) const
{
  return produitNormal(x) > 0.0 && !Sur_le_plan(x);
}

bool Plan::operator==(const Plan& autre) const
{
  const std::uint32_t n = point.taille();
  if (autre.point.taille() != n || normale.taille() != n || autre.normale.taille() != n) return false;
  if (point != autre.point) return Sur_le_plan(autre.point) && autre.Sur_le_plan(point);
  const double ab = normale * autre.normale;
  const double na = normale.norme() * autre.normale.norme();
  // Parallel normals make the product equal to plus or minus the product of the lengths, so
  // orientation is ignored: (0, 2) and (0, -3) give ab = -6, na = 6 and a sum of 0.
  return std::fabs(ab - na) <= tolerance || std::fabs(ab + na) <= tolerance;
}

std::ostream& operator<<(std::ostream& flux, const Plan& plan)
{
  if (plan.point.taille() > 0 || plan.normale.taille() > 0)
    return flux << "x0 : \n" << plan.point << '\n' << "n : \n" << plan.normale << '\n';
  return flux << "plan_vide" << '\n';
}
