/*
 * Reads plane-bounded zones from a data block, answers whether a point lies in them and prints
 * them. Each Lire_MDF first lets Zone read the common keys, then resets and fills its own planes
 * and lengths, so a second reading keeps nothing from the first. The box then moves its planes in
 * place, and does so again at every setTemps. The tube instead derives its bottom cap once per
 * reading, and its point test relies on that cap.
 */
#include "geometrie/zones/ZonesGeometriques.h"

#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/zones/MvtCorpsRigide.h"

#include <cmath>
#include <iostream>
#include <memory>

const std::string ZoneVide::nomClasse = "ZoneVide";
const char* const ZoneVide::messageEgalite = "ZoneVide :: operator== , A FAIRE";
const std::string ZonePlan::nomClasse = "ZonePlan";
const char* const ZonePlan::messageEgalite = "ZonePlan :: operator== , A FAIRE";
const std::string ZoneCube::nomClasse = "ZoneCube";
const char* const ZoneCube::messageEgalite =
    "NUVbool ZoneCube :: operator== ( const ZoneCube & autre_ZoneCube ) const, a faire";
const std::string ZoneTube::nomClasse = "ZoneTube";
const char* const ZoneTube::messageEgalite =
    "NUVbool ZoneTube :: operator== ( const ZoneTube & autre_ZoneTube ) const, a faire";

namespace {

// The sub-block `cle` read as a plane; false (plane untouched) when absent.
bool lirePlan(ManagerDeFichier* bloc, const char* cle, Plan& plan)
{
  if (!bloc->existeCle(cle)) return false;
  // The created sub-block is owned here and freed on return, once the plane has been filled from
  // it.
  std::unique_ptr<ManagerDeFichier> sousBloc(bloc->creeManagerCle(cle));
  plan.Lire_MDF(sousBloc.get());
  return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Plane

void ZonePlan::Lire_MDF(ManagerDeFichier* bloc)
{
  Zone::Lire_MDF(bloc);
  plan = Plan();
  if (!lirePlan(bloc, "plan", plan)) afficheLigne("la cle plan dans le bloc ZonePlan n'a pas ete detectee");
}

// Signed and scaled by the normal's length: with point (0,0,0) and normal (0,0,2), x = (0,0,3)
// gives 6.
double ZonePlan::Distance(const Vecteur<double>& x) const { return (x - plan.donnePoint()) * plan.donneNormale(); }

void ZonePlan::imprimer(std::ostream& flux) const
{
  imprimerBase(flux);
  flux << "Le Plan : " << std::endl << plan;
}

// ---------------------------------------------------------------------------
// Box

void ZoneCube::Lire_MDF(ManagerDeFichier* bloc)
{
  Zone::Lire_MDF(bloc);
  tab_plan.assign(6, Plan());
  // Keys count from 1 and the vector from 0, so "plan_1" lands in tab_plan[0].
  for (int k = 1; k <= 6; ++k) lirePlan(bloc, ("plan_" + std::to_string(k)).c_str(), tab_plan[k - 1]);
  // Freshly read planes stand at time 0: place them at the zone's time.
  deplacePlans();
}

void ZoneCube::setTemps(double t)
{
  // The base call comes first because deplacePlans takes no time argument and relies on the state
  // already set.
  Zone::setTemps(t);
  deplacePlans();
}

void ZoneCube::deplacePlans()
{
  if (!le_MvtCorpsRigide) return;
  for (Plan& p : tab_plan) {
    // A plane missing from the data has nothing to move (and a rotation
    // could not be applied to it); it keeps the box empty.
    if (p.donnePoint().taille() == 0 && p.donneNormale().taille() == 0) continue;
    // Both results are computed before p is overwritten, since they read from it. The normal is a
    // direction and the point a position, hence the two different transformations.
    Vecteur<double> normale = le_MvtCorpsRigide->TransformationDirection(p.donneNormale());
    Vecteur<double> point = le_MvtCorpsRigide->Transformation(p.donnePoint());
    p = Plan(point, normale);
  }
}

bool ZoneCube::Contiens_tu(const double* x, unsigned n) const
{
  if (n != 3) {
    afficheLigne("ZoneCube :: Contiens_tu, la dimension n'est pas traitable !!!!");
    return false;
  }
  // Without this test the loop below would reject nothing and an unread box would contain every
  // point.
  if (tab_plan.empty()) return false;
  for (const Plan& p : tab_plan)
    if (!p.Dans_demi_espace(x, 3)) return false;
  return true;
}

void ZoneCube::imprimer(std::ostream& flux) const
{
  imprimerBase(flux);
  if (tab_plan.empty()) {
    flux << "tab_plan : NULL" << std::endl;
    return;
  }
  flux << "nb_plan : " << tab_plan.size() << std::endl;
  for (std::size_t i = 0; i < tab_plan.size(); ++i) flux << "tab_plan[" << i << "] : " << tab_plan[i] << std::endl;
}

// ---------------------------------------------------------------------------
// Tube

void ZoneTube::Lire_MDF(ManagerDeFichier* bloc)
{
  Zone::Lire_MDF(bloc);
  plan = Plan();
  if (!lirePlan(bloc, "plan", plan)) afficheLigne("la cle plan dans le bloc ZoneTube n'a pas ete detectee");
  const auto longueur = [&](const char* cle, double& valeur) {
    valeur = 0.0;
    // A missing key leaves 0. For rayon_externe this empties the tube, as no radial distance is
    // below 0.
    if (!lireSiPresente(*bloc, cle, valeur))
      afficheLigne(std::string("la cle ") + cle + " dans le bloc ZoneTube n'a pas ete detectee");
    valeur = std::fabs(valeur);
  };
  longueur("hauteur", hauteur);
  longueur("rayon_interne", rayon_interne);
  longueur("rayon_externe", rayon_externe);
  // Must follow the reading of both plan and hauteur, from which the bottom cap is built.
  prepareFond();
}

void ZoneTube::prepareFond()
{
  const Vecteur<double>& c = plan.donnePoint();
  const Vecteur<double>& n = plan.donneNormale();
  // The integer part of |n|, as an unsigned count (a length past the
  // largest count, or not a number, would not convert).
  const double l = n.norme();
  k = l < 4294967296.0 ? static_cast<unsigned>(l) : (l >= 4294967296.0 ? 4294967295u : 0u);
  // With n = (0,0,2) and hauteur 10, k is 2, the factor is 5 and the base point is c - (0,0,10).
  // The test on k avoids a division by zero.
  const Vecteur<double> base = k != 0 ? c - n * (hauteur / k) : c;
  fond = Plan(base, n * -1.0);
}

bool ZoneTube::Contiens_tu(const double* x, unsigned dimension) const
{
  const Vecteur<double>& c = plan.donnePoint();
  const Vecteur<double>& n = plan.donneNormale();
  // Without a whole normal length the radial distance is 0, never strictly
  // above the inner radius.
  if (k == 0 || c.taille() != dimension || n.taille() != dimension) return false;
  double nw = 0.0;
  for (unsigned i = 0; i < dimension; ++i) nw += n[i] * (x[i] - c[i]);
  double r2 = 0.0;
  for (unsigned i = 0; i < dimension; ++i) {
    // Takes the axial part out of x - c. With c at the origin and n = (0,0,1), x = (3,4,-2) gives
    // nw = -2, a remainder of (3,4,0) and r = 5.
    const double e = (x[i] - c[i]) - nw * n[i];
    r2 += e * e;
  }
  const double r = std::sqrt(r2);
  // Both radius comparisons are strict, so even with rayon_interne at 0 the axis itself is
  // outside.
  return rayon_interne < r && r < rayon_externe && fond.Dans_demi_espace(x, dimension) &&
         plan.Dans_demi_espace(x, dimension);
}

void ZoneTube::imprimer(std::ostream& flux) const
{
  imprimerBase(flux);
  flux << "Le Plan : " << std::endl << plan << std::endl;
  flux << "La hauteur : " << std::endl << hauteur << std::endl;
  flux << "Le rayon interne : " << std::endl << rayon_interne << std::endl;
  flux << "Le rayon externe : " << std::endl << rayon_externe << std::endl;
}
