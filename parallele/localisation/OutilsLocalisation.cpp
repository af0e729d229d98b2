/*
 * Holds the non-template helpers of the locators: they pick the row range of a region, reject
 * marked faces, compute and grade barycentric coordinates, and settle the nearest face. The
 * functions keep no state of their own, but coordonneesBarycentriques works through the caller's
 * simplex, which must already hold the element.
 */
#include "parallele/localisation/OutilsLocalisation.h"

#include "utilitaires/Messages.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace lot {

Rangees choisitRangees(const KvPartitionnement::MaillageT& maillage, const std::string& region, bool accepteSurface)
{
  Rangees r;
  const int nbLignes = maillage.donneNbEntites(KvPartitionnement::ELEMENTS);
  const int nbVolumes = maillage.nbElementsLocaux();
  // When "Surface" is not accepted it falls through to the last branch and selects the volume
  // elements.
  if (region == "Frontiere" || (accepteSurface && region == "Surface")) {
    r.debut = nbVolumes;
    r.fin = nbLignes;
    r.surface = region == "Surface";
  } else if (region == "Total") {
    r.fin = nbLignes;
  } else {
    r.fin = nbVolumes;
  }
  return r;
}

bool estExclue(const KvPartitionnement::MaillageT& maillage, int ligne, const ChampsExclusion& champs, int valeur)
{
  const int n = maillage.donneNbSommets() - 1;
  const KvPartitionnement::PairOO<int, int>* sommets = maillage.donneSommetsElement(ligne);
  // One array is enough to mark the row, but within it every vertex must match; with no arrays the
  // row is kept.
  for (std::size_t a = 0; a < champs.size(); ++a) {
    const ValeursExclusion& tableau = champs[a];
    bool marquee = true;
    for (int j = 0; j < n && marquee; ++j) {
      // A ghost's number is its owner's: only its local number reads this
      // process's copy of the value.
      const int local = maillage.numeroLocalNoeud(sommets[j].numero, sommets[j].proc);
      if (local < 0 || local >= tableau.taille || !tableau.valeurs)
        ErreurFatale("Erreur : exclusion de faces : le tableau %zu n'a pas de valeur pour le sommet <%d %d> "
                     "de la ligne %d (%d valeurs)\n",
                     a, sommets[j].numero, sommets[j].proc, ligne, tableau.taille);
      // Truncation makes 2.9 match 2, and -0.5 match 0.
      const double v = std::trunc(tableau.valeurs[local]);
      marquee = v == static_cast<double>(valeur);
    }
    if (marquee) return true;
  }
  return false;
}

double critereBarycentrique(const double* lambda, int n)
{
  double m = 0.0;
  for (int i = 0; i < n; ++i) {
    // Tested explicitly because std::max(m, NaN) returns m, which would hide the bad coordinate.
    if (std::isnan(lambda[i])) return DBL_MAX;
    // For a triangle, (0.5, 0.5, 0) gives 1/3, on the edge; (1.2, -0.1, -0.1) gives about 0.433,
    // outside.
    m = std::max(m, 1.0 / n - lambda[i]);
  }
  return m;
}

void coordonneesBarycentriques(Simplex& simplex, const double* p, double* lambda)
{
  const int d = simplex.getDimension(), n = simplex.getNbNoeuds();
  // For instance a triangle in 3-D, with 3 nodes, has no square Jacobian to invert.
  if (n != d + 1) {
    simplex.coordonneesBarycentriques(p, lambda);
    return;
  }
  // Must come before getLigneGradient, whose rows are read as the inverse for the element now
  // loaded.
  simplex.calculJacobienInverse();
  coordonneesAffines(d, simplex.donneNoeud(0), simplex.getLigneGradient(0), p, lambda);
}

ChoixFace choixFinal(const ChoixFace& interieur, const ChoixFace& exterieur)
{
  if (interieur.ligne < 0) return exterieur;
  if (exterieur.ligne < 0) return interieur;
  const double o = exterieur.distance, i = interieur.distance;
  // Here o >= 0 and i < 0, so the divisor is positive. For o = 0.5 and i = -0.2 the ratio is about
  // 0.86, no tie, and the sum 0.3 selects the inside face.
  if (2.0 * std::fabs(o + i) / (o - i) < 1e-10) return interieur.cosinus > exterieur.cosinus ? interieur : exterieur;
  return o + i < 0.0 ? exterieur : interieur;
}

} // namespace lot
