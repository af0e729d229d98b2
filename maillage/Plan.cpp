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
  if (d < 0 || d > 64) ErreurFatale("Erreur : Plan : dimension %d invalide\n", d);
  Vecteur<double> p(static_cast<std::uint32_t>(d));
  Vecteur<double> n(static_cast<std::uint32_t>(d));
  std::istream* flux = bloc->ouvreFluxCle("point");
  for (int i = 0; i < d; ++i) *flux >> *p.element(i);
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
  if (point.taille() != x.taille() || normale.taille() != x.taille()) return false;
  const double nn = normale.norme();
  if (nn == 0.0) return true;
  const Vecteur<double> d = point - x;
  const double nd = d.norme();
  if (nd == 0.0) return true;
  return std::fabs((normale * (1.0 / nn)) * (d * (1.0 / nd))) <= tolerance;
}

bool Plan::Dans_demi_espace(const Vecteur<double>& x) const
{
  return produitNormal(x) < 0.0 || Sur_le_plan(x);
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
  return std::fabs(ab - na) <= tolerance || std::fabs(ab + na) <= tolerance;
}

std::ostream& operator<<(std::ostream& flux, const Plan& plan)
{
  if (plan.point.taille() > 0 || plan.normale.taille() > 0)
    return flux << "x0 : \n" << plan.point << '\n' << "n : \n" << plan.normale << '\n';
  return flux << "plan_vide" << '\n';
}
