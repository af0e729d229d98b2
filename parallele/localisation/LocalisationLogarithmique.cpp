/*
 * Locates points and nearest faces through a tree of bounding objects, so that a query runs exact
 * tests on a few rows only. Construction collects the rows, subdivides the tree, then stores one
 * affine record per volume row where the geometry allows it. Localise takes its candidates from
 * the tree and compares them by these records or, failing them, by the work simplex; PlusProche
 * measures the faces the tree returns. The queries share the work simplex and the work lists, so
 * one instance serves one query at a time.
 */
#include "parallele/localisation/LocalisationLogarithmique.h"

#include "maillage/Simplex.h"
#include "parallele/MaillageT.h"
#include "parallele/localisation/Arbre.h"
#include "parallele/localisation/Boite.h"
#include "parallele/localisation/OutilsLocalisation.h"
#include "parallele/localisation/Sphere.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <type_traits>

namespace lot {

template <int d, class O>
LocalisationLogarithmique<d, O>::LocalisationLogarithmique(const KvPartitionnement::MaillageT* m,
                                                           const std::string& region, int tailleMax, double t)
    : LocalisationLogarithmique(m, region, tailleMax, t, nullptr, 0)
{
}

// Unlike the linear locator, this one also hands the exclusion arrays to construitObjets, and not
// only to the nearest-face search.
template <int d, class O>
LocalisationLogarithmique<d, O>::LocalisationLogarithmique(const KvPartitionnement::MaillageT* m,
                                                           const std::string& region, int tailleMax, double t,
                                                           const ChampsExclusion* champs, int valeur)
    : Localisation(m, t, champs, valeur), tailleMax(tailleMax), englobant(std::make_unique<O>(*m, t))
{
  construit(region, nullptr, champs, true);
}

template <int d, class O>
LocalisationLogarithmique<d, O>::LocalisationLogarithmique(const KvPartitionnement::MaillageT* m,
                                                           const int* drapeauxNoeuds, const int* drapeauxElements,
                                                           const std::string& region, int tailleMax, double t)
    : Localisation(m, t), tailleMax(tailleMax)
{
  // The choice has to be made at compile time: with an ordinary if, the construction from node
  // flags would have to compile for spheres too.
  if constexpr (std::is_same_v<O, Boite<d>>) {
    englobant = drapeauxNoeuds ? std::make_unique<O>(*m, t, drapeauxNoeuds) : std::make_unique<O>(*m, t);
  } else {
    ErreurFatale("Erreur : la localisation par arbre sur une selection demande des boites\n");
  }
  construit(region, drapeauxElements, nullptr, false);
}

// `englobant` must be set before this call, since the tree's root is built from it.
template <int d, class O>
void LocalisationLogarithmique<d, O>::construit(const std::string& region, const int* drapeauxElements,
                                                const ChampsExclusion* exclusion, bool imprime)
{
  simplex.reset(maillage->creeSimplex());
  const Rangees rangees = choisitRangees(*maillage, region, true);
  construitObjets(*maillage, rangees, tolerance, exclusion, valeurExclusion, drapeauxElements, *simplex, objets,
                  elements);
  // tailleMax becomes unsigned here, so a negative value would turn into a very large one.
  racine = std::make_unique<Arbre<d, O>>(static_cast<unsigned>(tailleMax), *englobant, elements);
  racine->subdivise(tolerance);
  // Runs while `simplex` is still the element geometry, before a surface region swaps it for the
  // face one.
  prepareAffines(rangees.surface);
  if (rangees.surface) {
    surface = 1;
    // A dimension without face geometry keeps the element one.
    if (Simplex* face = maillage->creeSimplexFace()) simplex.reset(face);
  }
  if (imprime)
    std::cout << tailleMax << " Localisation par arbre : " << racine->profondeur() << " " << racine->nombreNoeuds()
              << std::endl;
}

template <int d, class O>
void LocalisationLogarithmique<d, O>::prepareAffines(bool surface)
{
  affines.reset();
  // A record describes a full simplex of the space, with d + 1 vertices and a square Jacobian.
  // Triangles in dimension 3, for instance, get none: `affines` stays null, and Localise works
  // from the simplex instead.
  if (surface || simplex->getDimension() != d || simplex->getNbNoeuds() != d + 1) return;
  // Only the volume rows get exact tests; a selection may end early.
  const int nbVolumes = maillage->nbElementsLocaux();
  // Ends as one past the last volume row listed. With 6 volume rows and entries 0, 2, 5 and 9, fin
  // is 6 and row 9 gets no record.
  int fin = 0;
  for (const auto& e : elements)
    if (e.first < nbVolumes) fin = e.first + 1;
  if (fin == 0) return;
  // Not cleared first: on a large mesh that pass costs as much as the records.
  affines.reset(new double[static_cast<std::size_t>(fin) * tailleAffine]);
  // Records are indexed by row, not by position in the list. Rows absent from the selection keep
  // unset memory, which is harmless only as long as candidates come from these same entries.
  for (const auto& e : elements) {
    if (e.first >= fin) continue;
    maillage->remplitSimplex(e.first, simplex.get());
    // Layout of a record: the measure, the d coordinates of the first vertex, then the d x d
    // inverse, which makes 13 values in dimension 3. Localise reads it with the same offsets.
    double* a = &affines[static_cast<std::size_t>(e.first) * tailleAffine];
    // The order of the exact test: the measure first, then the inverse.
    a[0] = simplex->calculMesure(nullptr);
    simplex->calculJacobienInverse();
    const double* x0 = simplex->donneNoeud(0);
    const double* inverse = simplex->getLigneGradient(0);
    for (int k = 0; k < d; ++k) a[1 + k] = x0[k];
    // Reads all d x d values from the first row onwards, so it relies on the gradient rows lying
    // one after another in memory.
    for (int k = 0; k < d * d; ++k) a[1 + d + k] = inverse[k];
  }
}

template <int d, class O>
LocalisationLogarithmique<d, O>::~LocalisationLogarithmique() = default;

// Tests the widened outer object only, not the elements: 1 does not mean that some element holds
// the point. PlusProche uses the answer to settle the sign of its distances.
template <int d, class O>
int LocalisationLogarithmique<d, O>::Contient(const double* point)
{
  return englobant->contient(point) ? 1 : 0;
}

// The mode adds behaviour by steps. Below 2, only rows whose objects hold the point are tried, and
// a poor criterion is refused. From 2, the nearest rows stand in when there are none; from 3, the
// coordinates are rounded onto the element; from 4, the criterion is a distance instead of a
// barycentric measure. Returns -1 when no row is kept.
template <int d, class O>
int LocalisationLogarithmique<d, O>::Localise(const double* p, double* critere, double* coordonnees, int mode)
{
  const int n = simplex->getNbNoeuds();
  double echelle = 0.0, petit = 0.0;
  if (mode >= 4) {
    echelle = std::sqrt(racine->distanceMax(p));
    petit = 1e-12 * echelle;
  }
  std::vector<int>& L = lignesTravail;
  L.clear();
  racine->candidats(p, L);
  if (mode >= 2 && L.empty()) {
    double borne = DBL_MAX;
    std::vector<std::pair<int, double>>& C = prochesTravail;
    C.clear();
    racine->plusProches(p, borne, C);
    // unique only drops equal neighbours, and the pairs must match in both row and distance.
    C.erase(std::unique(C.begin(), C.end()), C.end());
    if (mode >= 4) {
      double m = DBL_MAX;
      for (const auto& c : C) m = std::min(m, c.second);
      // A point inside a sphere has a negative distance to it: the threshold
      // is taken from zero then, so that the nearest candidates stay.
      m = std::max(m, 0.0);
      // With a nearest distance of 0.02 and a scale of 5, candidates up to about 0.2 stay. When
      // the nearest is at 0, the second term still leaves a margin of 5e-8.
      const double seuil = 10.0 * m + 1e-8 * echelle;
      C.erase(std::remove_if(C.begin(), C.end(), [&](const auto& c) { return c.second > seuil; }), C.end());
    }
    for (const auto& c : C) L.push_back(c.first);
  }

  // A boundary-face row holds no volume: only the face geometry of "Surface"
  // locates a point in one.
  const int finLignes = surface ? maillage->donneNbEntites(KvPartitionnement::ELEMENTS) : maillage->nbElementsLocaux();
  // Every candidate is tried: ask for what their tests read at once, so that
  // on a mesh larger than the caches the reads overlap instead of following
  // one another.
  const bool prepare = affines != nullptr;
  for (int k : L) {
    if (k >= finLignes) continue;
    if (prepare) {
      const double* a = &affines[static_cast<std::size_t>(k) * tailleAffine];
      __builtin_prefetch(a);
      // A record can run past one cache line, so its far end is requested as well.
      __builtin_prefetch(a + tailleAffine - 1);
    } else {
      __builtin_prefetch(maillage->donneSommetsElement(k));
    }
  }
  int meilleur = -1;
  double meilleurCritere = DBL_MAX;
  std::array<double, 4> meilleures{}, travail{};
  for (int k : L) {
    if (k >= finLignes) continue;
    if (prepare) {
      const double* a = &affines[static_cast<std::size_t>(k) * tailleAffine];
      // A zero measure marks a degenerate element, whose inverse gives no usable coordinates.
      if (a[0] == 0.0) continue;
      coordonneesAffines(d, a + 1, a + 1 + d, p, coordonnees);
    } else {
      maillage->remplitSimplex(k, simplex.get());
      if (simplex->calculMesure(nullptr) == 0.0) continue;
      coordonneesBarycentriques(*simplex, p, coordonnees);
    }
    double c = 0.0;
    if (mode < 4) {
      // A point on a face may get -3e-11 by rounding; it becomes 0 before the criterion is taken.
      // The cleaned values are also the ones returned.
      for (int i = 0; i < n; ++i)
        if (std::fabs(coordonnees[i]) < 1e-10) coordonnees[i] = 0.0;
      c = critereBarycentrique(coordonnees, n);
    } else {
      // Barycentric coordinates sum to 1, so the sum of their absolute values exceeds 1 just when
      // one is negative. (0.6, 0.5, -0.1) gives 1.2, hence outside; (0.2, 0.3, 0.5) gives 1, hence
      // inside, and c stays 0 for a volume element.
      double somme = 0.0;
      for (int i = 0; i < n; ++i) somme += std::fabs(coordonnees[i]);
      if (somme - 1.0 > 1e-10) {
        // The prepared test left the work simplex as it was.
        if (prepare) maillage->remplitSimplex(k, simplex.get());
        double cosinus = 0.0;
        c = std::fabs(simplex->distanceSigneeFace(p, &cosinus, nullptr));
      } else if (surface) {
        // Coordinates within a face only say that the point projects into it; it may still lie off
        // the face, so the distance is measured.
        c = std::fabs(simplex->distancePoint(p, travail.data(), petit, echelle));
      }
    }
    if (c < meilleurCritere) {
      meilleur = k;
      meilleurCritere = c;
      std::copy(coordonnees, coordonnees + n, meilleures.begin());
    }
    // The criterion is never below 0 in the distance modes, so nothing later could beat an exact
    // hit.
    if (c == 0.0) break;
  }
  *critere = meilleurCritere;
  // For a triangle the limit is 1/3: a criterion of 0.4 means the row is refused, although its
  // object held the point.
  if (mode < 2 && meilleurCritere > 1.0 / n) {
    meilleur = -1;
    *critere = DBL_MAX;
  }
  if (meilleur >= 0) {
    if (mode >= 3) {
      // Round onto the element: tiny values to 0, near-ones to 1, the first
      // n - 1 at most 1 in sum, the last one closing the partition of unity.
      double somme = 0.0;
      // On a triangle, (0.7, 0.5, -0.2) sums to 1.2 over the first two, which are scaled to about
      // 0.583 and 0.417, leaving 0 for the last. (-0.1, 0.4, 0.7) becomes (0, 0.4, 0.6).
      for (int i = 0; i < n - 1; ++i) {
        if (meilleures[i] < 1e-12) meilleures[i] = 0.0;
        else if (meilleures[i] > 0.999999999999) meilleures[i] = 1.0;
        somme += meilleures[i];
      }
      if (somme > 1.0) {
        const double f = 1.0 / somme;
        somme = 0.0;
        // The sum is taken again from the scaled values, so that the last coordinate closes on
        // what is really stored.
        for (int i = 0; i < n - 1; ++i) somme += (meilleures[i] *= f);
      }
      meilleures[n - 1] = 1.0 - somme;
    }
    std::copy(meilleures.begin(), meilleures.begin() + n, coordonnees);
  }
  return meilleur;
}

template <int d, class O>
int LocalisationLogarithmique<d, O>::PlusProche(const double* p, double* cosinus, double* distance)
{
  // The skipped faces are left out of the search itself: were they only
  // dropped from its result, near skipped faces would hide the kept ones.
  double borne = DBL_MAX;
  std::vector<std::pair<int, double>>& C = prochesTravail;
  C.clear();
  if (champsExclusion)
    racine->plusProches(p, borne, C,
                        [&](int k) { return !estExclue(*maillage, k, *champsExclusion, valeurExclusion); });
  else
    racine->plusProches(p, borne, C);
  const bool dedans = Contient(p) != 0;
  ChoixFace interieur{-1, -DBL_MAX, 0.0}, exterieur{-1, DBL_MAX, 0.0};
  for (const auto& c : C) {
    const int k = c.first;
    maillage->remplitSimplex(k, simplex.get());
    double a = 0.0;
    double D = simplex->distanceSigneeFace(p, &a, nullptr);
    // Outside the outer object, positive distances are made negative, so 0.3 competes as -0.3 and
    // all faces but those at distance 0 meet in `interieur`.
    if (!dedans && D > 0.0) D = -D;
    ChoixFace& b = D < 0.0 ? interieur : exterieur;
    const double r = ecartRelatif(D, b.distance);
    // A clearly nearer face wins outright. Otherwise the cosine decides: a slightly nearer face
    // needs one above 1e-4, an equal one must beat the kept cosine, and a farther one wins only
    // over a kept cosine below 1e-4. So a face at 0.12 with cosine 0.9 replaces one at 0.10 with
    // cosine 0; this last case sets no limit on how much farther the new face is.
    bool prend = false;
    if (r > 1e-10) prend = true;
    else if (std::fabs(D) < std::fabs(b.distance)) prend = a > 1e-4;
    else if (D == b.distance) prend = a > b.cosinus;
    else if (std::fabs(D) > std::fabs(b.distance)) prend = b.cosinus < 1e-4 && a > 1e-4;
    if (prend) b = ChoixFace{k, D, a};
  }
  const ChoixFace choix = choixFinal(interieur, exterieur);
  *cosinus = choix.cosinus;
  *distance = choix.distance;
  return choix.ligne;
}

// As the definitions are in this source file, a new dimension or object type needs its own line
// here to link.
template class LocalisationLogarithmique<1, Sphere<1>>;
template class LocalisationLogarithmique<2, Sphere<2>>;
template class LocalisationLogarithmique<3, Sphere<3>>;
template class LocalisationLogarithmique<1, Boite<1>>;
template class LocalisationLogarithmique<2, Boite<2>>;
template class LocalisationLogarithmique<3, Boite<3>>;

} // namespace lot
