/*
 * Turns a node's position into an imposed velocity, from a rigid rotation or from a parabolic
 * profile over a rectangle. Lire_MDF fills the geometry, set_de_temps stores the step, and
 * calculeCL answers with a new condition, or null when the geometry is incomplete or not
 * three-dimensional. set_de_temps has to follow Lire_MDF, because the rotation matrix is built
 * there from the plane and speed held at that moment. Both calculeCL methods compute in three
 * dimensions and leave the cut to two components to conditionVitesse.
 */
#include "conditions/GenCLRotationParabole.h"

#include "conditions/CLvitesse.h"
#include "conditions/GenCLVitesse.h"
#include "donnees/ManagerDeFichier.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <ostream>
#include <vector>

const std::string GenCLvitesseRotation::nomType = "GenCLvitesseRotation";
const std::string GenCLDebitParabole::nomType = "GenCLDebitParabole";

namespace {

// The node as a point of space: (x0, x1, 0) on a 2-D mesh.
Vecteur<double> pointEspace(const double* x, unsigned dim)
{
  Vecteur<double> X(3);
  for (unsigned i = 0; i < dim && i < 3; ++i) *X.element(i) = x[i];
  return X;
}

// A zero vector comes back as it is, since dividing by its length would fill it with NaN.
Vecteur<double> unitaire(const Vecteur<double>& v)
{
  const double longueur = v.norme();
  return longueur != 0.0 ? v * (1.0 / longueur) : v;
}

// The velocity the mesh holds: u itself in 3-D, its first two components in
// 2-D (with the warning when the third was not 0).
ConditionLimite* conditionVitesse(const Vecteur<double>& u, unsigned dim, const char* avertissement)
{
  // Callers check dim with dimensionTraitable first, so anything but 3 means 2 here. (1, 2, 0.5)
  // then becomes (1, 2) with the warning.
  if (dim == 3) return new CLvitesseImposee(u);
  if (u[2] != 0.0) std::cerr << avertissement << std::endl;
  Vecteur<double> plan(2);
  *plan.element(0) = u[0];
  *plan.element(1) = u[1];
  return new CLvitesseImposee(plan);
}

bool dimensionTraitable(unsigned dim)
{
  if (dim == 2 || dim == 3) return true;
  std::cerr << "la dimension du maillage est intraitable pour le moment" << std::endl;
  return false;
}

} // namespace

// ---------------------------------------------------------------------------

void GenCLvitesseRotation::affiche(std::ostream& flux) const
{
  afficheBase(flux);
  flux << "Plan de la rotation : " << std::endl << plan << std::endl;
  flux << "Vitesse de la rotation : " << vitesse_rotation << std::endl;
  if (timeDependence) flux << "matrice de la rotation : " << rotation << std::endl;
}

void GenCLvitesseRotation::litPlan(ManagerDeFichier* bloc)
{
  if (!bloc->existeCle("plan.dimension") || !bloc->existeCle("plan.point") || !bloc->existeCle("plan.normale")) {
    // The plane reports what it misses and keeps its point and normal.
    std::unique_ptr<ManagerDeFichier> blocPlan(bloc->creeManagerCle("plan"));
    plan.Lire_MDF(blocPlan.get());
    return;
  }
  unsigned long long d = 0;
  std::vector<double> point, normale;
  if (!litCompte(bloc, "plan.dimension", d) || !litNombres(bloc, "plan.point", d, point) ||
      !litNombres(bloc, "plan.normale", d, normale))
    return;
  // Reached only when all three reads succeed, so a failed one never pairs a new point with an old
  // normal.
  plan = Plan(vecteurDe(point), vecteurDe(normale));
}

void GenCLvitesseRotation::Lire_MDF(ManagerDeFichier* bloc)
{
  Lire_TIME_DEPENDENCE(bloc);
  // Without a plane the speed goes back to 0 too, even if its own key is present.
  if (!bloc->existeCle("plan")) {
    plan = Plan();
    vitesse_rotation = 0.0;
    std::cerr << "Le cle plan n'est pas detectee dans le bloc GenCLvitesseRotation" << std::endl;
    return;
  }
  litPlan(bloc);
  if (bloc->existeCle("vitesse_rotation")) {
    litNombre(bloc, "vitesse_rotation", vitesse_rotation);
  } else {
    vitesse_rotation = 0.0;
    std::cerr << "pas de lecture de vitesse_rotation" << std::endl;
  }
}

void GenCLvitesseRotation::set_de_temps(double pas)
{
  // The base call comes first because the angle uses the stored step: a speed of 2 with a step of
  // 0.1 turns by 0.2 radians.
  GenCL::set_de_temps(pas);
  if (!timeDependence) return;
  rotation = Matrice<double>::Rotation_R3(unitaire(plan.donneNormale()), vitesse_rotation * pas_de_temps);
}

ConditionLimite* GenCLvitesseRotation::calculeCL(const double* x, unsigned dim)
{
  const Vecteur<double>& normalePlan = plan.donneNormale();
  if (estIncomplet() || normalePlan.taille() != 3 || plan.donnePoint().taille() != 3) return nullptr;
  if (!dimensionTraitable(dim)) return nullptr;
  const Vecteur<double> X = pointEspace(x, dim);
  const Vecteur<double>& c = plan.donnePoint();

  Vecteur<double> u;
  // A zero step cannot be divided by and falls back to the instantaneous velocity. Otherwise, with
  // c = 0, a turn taking (1, 0, 0) to (0, 1, 0) in a step of 0.5 moves the node by (-1, 1, 0), so
  // u = (-2, 2, 0).
  if (timeDependence && pas_de_temps != 0.0) {
    u = (rotation * (X - c) + c - X) * (1.0 / pas_de_temps);
  } else {
    Vecteur<double> axe(3);
    if (dim == 3)
      axe = normalePlan;
    else
      *axe.element(2) = 1.0;
    const Vecteur<double> n = unitaire(axe);
    // In the frame whose first axis is n, the rotation's velocity at r is
    // (0, -w r_phi, w r_theta): that is w n x r back in the global frame.
    const Vecteur<double> f = PassCart2Sph(n) * (X - c);
    // Component 0 lies along the axis and stays at 0. With n = z, a speed of 2 and X - c = (1, 0,
    // 0), u is (0, 2, 0).
    Vecteur<double> l(3);
    *l.element(1) = -vitesse_rotation * f[2];
    *l.element(2) = vitesse_rotation * f[1];
    u = PassSph2Cart(n) * l;
  }
  return conditionVitesse(u, dim, "Attention, le vecteur de rotation a ete tronque");
}

// ---------------------------------------------------------------------------

double GenCLDebitParabole::aire(const Vecteur<double>& t)
{
  // The first pair without a zero gives the area: (2, 3, 0), (2, 0, 3) and (0, 2, 3) all give 6.
  // Two zeros give 0, and a third nonzero size is ignored.
  if (t[0] != 0.0 && t[1] != 0.0) return t[0] * t[1];
  if (t[0] != 0.0) return t[0] * t[2];
  return t[1] * t[2];
}

void GenCLDebitParabole::affiche(std::ostream& flux) const
{
  afficheBase(flux);
  flux << "Centre : " << std::endl << centre << std::endl;
  flux << "Normale : " << std::endl << normale << std::endl;
  flux << "Degre de liberte bloques : " << std::endl << DegDeLib << std::endl;
  flux << "Taille du plan : " << std::endl << taille_plan << std::endl;
  flux << "Debit impose : " << debit << std::endl;
}

void GenCLDebitParabole::Lire_MDF(ManagerDeFichier* bloc)
{
  Lire_TIME_DEPENDENCE(bloc);
  if (bloc->existeCle("dimension")) {
    // The four vectors are replaced together, or not at all.
    unsigned long long d = 0;
    std::vector<double> c, p, n, t;
    if (litCompte(bloc, "dimension", d) && litNombres(bloc, "centre", d, c) && litNombres(bloc, "DegDeLib", d, p) &&
        litNombres(bloc, "normale", d, n) && litNombres(bloc, "taille_plan", d, t)) {
      centre = vecteurDe(c);
      DegDeLib = vecteurDe(p);
      normale = vecteurDe(n);
      taille_plan = vecteurDe(t);
    }
  } else {
    std::cerr << "la cle dimension du plan n'a pas ete detectee" << std::endl;
  }
  // aire reads three components, hence the size test before it. calculeCL divides by this area, so
  // a zero is reported while reading.
  if (!estIncomplet() && taille_plan.taille() == 3 && aire(taille_plan) == 0.0)
    signaleIncomplet("taille_plan", "donne un rectangle d'aire nulle");

  if (bloc->existeCle("debit")) {
    litNombre(bloc, "debit", debit);
  } else {
    debit = 0.0;
    std::cerr << "pas de lecture de debit" << std::endl;
  }
}

ConditionLimite* GenCLDebitParabole::calculeCL(const double* x, unsigned dim)
{
  if (estIncomplet() || normale.taille() != 3) return nullptr;
  if (centre.taille() != 3 || DegDeLib.taille() != 3 || taille_plan.taille() != 3) return nullptr;
  if (!dimensionTraitable(dim)) return nullptr;
  const Vecteur<double> X = pointEspace(x, dim);
  // A centre off the plane x2 = 0 must not count in m on a 2-D mesh. The weight stays 0 after the
  // call.
  if (dim == 2) *DegDeLib.element(2) = 0.0;

  Vecteur<double> u(3);
  if (!timeDependence || pas_de_temps == 0.0) {
    const Vecteur<double> d = X - centre;
    double m = 0.0;
    for (std::uint32_t i = 0; i < 3; ++i) {
      const double h = taille_plan[i] / 2.0;
      // A direction of size 0, such as the one along the flow, adds nothing instead of dividing by
      // zero.
      const double xi = h != 0.0 ? DegDeLib[i] * std::fabs(d[i] / h) : 0.0;
      m = i == 0 ? xi : std::max(m, xi);
    }
    // Sizes (0, 2, 4), weights of 1 and d = (0, 0.5, 1) give m = 0.5 and a factor of 0.75; a debit
    // of 8 over the area 8 then gives 0.75 * normale.
    u = (normale * (debit / aire(taille_plan))) * (1.0 - m * m);
  }
  return conditionVitesse(u, dim, "Attention, les conditions limites ont ete tronquees");
}
