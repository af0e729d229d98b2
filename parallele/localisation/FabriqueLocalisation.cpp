// The distributed mesh's point-locator factory and the hooks that replace the
// mesh's locator.

#include "parallele/MaillageT.h"
#include "parallele/localisation/Boite.h"
#include "parallele/localisation/LocalisationLineaire.h"
#include "parallele/localisation/LocalisationLogarithmique.h"
#include "parallele/localisation/LocalisationLogarithmiquePar.h"
#include "parallele/localisation/Sphere.h"

namespace KvPartitionnement {

namespace {

// The locator of dimension d for the names, or null. `exclusion` is the
// third form (no parallel tree there).
template <int d>
lot::Localisation* fabrique(const MaillageT* m, const std::string& methode, const std::string& objet,
                            const std::string& region, int tailleMax, double t, bool formeExclusion,
                            const lot::ChampsExclusion* champs, int valeur)
{
  using namespace lot;
  // The names are matched exactly, case included. An object name that is neither of the two leaves
  // both flags false, so every branch below falls through to the null return: "Lineaire" with
  // "Cube" gives null, not a default locator.
  const bool sphere = objet == "Sphere", boite = objet == "Boite";
  if (methode == "Lineaire") {
    // The linear scan has no leaves to bound, so tailleMax is dropped here. A null `champs` is
    // passed on as it stands, which lets one constructor serve both the plain and the exclusion
    // form.
    if (sphere) return new LocalisationLineaire<d, Sphere<d>>(m, region, t, champs, valeur);
    if (boite) return new LocalisationLineaire<d, Boite<d>>(m, region, t, champs, valeur);
  } else if (methode == "Logarithmique") {
    if (sphere) return new LocalisationLogarithmique<d, Sphere<d>>(m, region, tailleMax, t, champs, valeur);
    if (boite) return new LocalisationLogarithmique<d, Boite<d>>(m, region, tailleMax, t, champs, valeur);
  } else if (methode == "LogarithmiquePar" && boite && !formeExclusion) {
    // This constructor takes no exclusion arrays. The test is on the form called, not on `champs`,
    // so the exclusion form gets null for this method even when its arrays are null.
    return new LocalisationLogarithmiquePar<d, Boite<d>>(m, region, tailleMax, t);
  }
  return nullptr;
}

// Turns the run-time dimension into the template argument of fabrique, since the locators fix d at
// compile time. A dimension other than 1, 2 or 3 gives null, like an unknown name.
lot::Localisation* fabriqueDimension(const MaillageT* m, const std::string& methode, const std::string& objet,
                                     const std::string& region, int tailleMax, double t, bool formeExclusion,
                                     const lot::ChampsExclusion* champs, int valeur)
{
  switch (m->donneDimension()) {
  case 1: return fabrique<1>(m, methode, objet, region, tailleMax, t, formeExclusion, champs, valeur);
  case 2: return fabrique<2>(m, methode, objet, region, tailleMax, t, formeExclusion, champs, valeur);
  case 3: return fabrique<3>(m, methode, objet, region, tailleMax, t, formeExclusion, champs, valeur);
  default: return nullptr;
  }
}

} // namespace

// The locator comes from a plain new, so the caller must take ownership, as creeLocalisation does
// by handing it to `localisation`. Null means that no locator matches the names or the dimension.
lot::Localisation* MaillageT::fabriqueLocalisation(const std::string& methode, const std::string& objet,
                                                   const std::string& region, int tailleMax, double tolerance) const
{
  return fabriqueDimension(this, methode, objet, region, tailleMax, tolerance, false, nullptr, 0);
}

lot::Localisation* MaillageT::fabriqueLocalisation(const std::string& methode, const std::string& objet,
                                                   const std::string& region, int tailleMax, double tolerance,
                                                   const lot::ChampsExclusion* champs, int valeur) const
{
  return fabriqueDimension(this, methode, objet, region, tailleMax, tolerance, true, champs, valeur);
}

// Either flag array may be null. Without node flags the tree's outer box surrounds the whole mesh
// part, with them only the flagged nodes.
lot::Localisation* MaillageT::fabriqueLocalisation(const int* drapeauxNoeuds, const int* drapeauxElements,
                                                   const std::string& methode, const std::string& objet,
                                                   const std::string& region, int tailleMax, double tolerance) const
{
  // Only the box tree has a selection constructor that works: the same constructor on another
  // object type ends in ErreurFatale. Other names are turned away here with null instead.
  if (methode != "Logarithmique" || objet != "Boite") return nullptr;
  using lot::Boite;
  using lot::LocalisationLogarithmique;
  switch (dimension) {
  case 1:
    return new LocalisationLogarithmique<1, Boite<1>>(this, drapeauxNoeuds, drapeauxElements, region, tailleMax,
                                                      tolerance);
  case 2:
    return new LocalisationLogarithmique<2, Boite<2>>(this, drapeauxNoeuds, drapeauxElements, region, tailleMax,
                                                      tolerance);
  case 3:
    return new LocalisationLogarithmique<3, Boite<3>>(this, drapeauxNoeuds, drapeauxElements, region, tailleMax,
                                                      tolerance);
  default: return nullptr;
  }
}

// One flag array is enough to choose the selection form; with both null the plain form is used.
// Since the old locator is dropped before the names are checked, a request that matches nothing
// leaves the mesh with no locator at all.
void MaillageT::creeLocalisation(const std::string& methode, const std::string& objet, const std::string& region,
                                 int tailleMax, double tolerance, const int* drapeauxNoeuds,
                                 const int* drapeauxElements)
{
  // The old locator goes first: it reads the mesh the new one is built from.
  localisation.reset();
  if (drapeauxNoeuds || drapeauxElements)
    localisation.reset(
        fabriqueLocalisation(drapeauxNoeuds, drapeauxElements, methode, objet, region, tailleMax, tolerance));
  else
    localisation.reset(fabriqueLocalisation(methode, objet, region, tailleMax, tolerance));
}

// This route goes through the exclusion form even when `champs` is null, so "LogarithmiquePar",
// which creeLocalisation accepts with "Boite", leaves the mesh without a locator here.
void MaillageT::creeLocalisationParNoms(const std::string& methode, const std::string& objet,
                                        const std::string& region, int tailleMax, double tolerance,
                                        const lot::ChampsExclusion* champs, int valeur)
{
  // The second reset alone would build the new locator before deleting the old one, and both would
  // be held in memory at once.
  localisation.reset();
  localisation.reset(fabriqueLocalisation(methode, objet, region, tailleMax, tolerance, champs, valeur));
}

} // namespace KvPartitionnement
