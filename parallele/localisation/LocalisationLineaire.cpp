/*
 * Answers point queries by going through every entry built once in the constructor, with no search
 * structure. Localise filters the entries by their bounding objects, then compares barycentric
 * coordinates on the few rows left, while PlusProche ignores the objects and measures each face
 * that is not excluded. Both refill the same work simplex, so one instance serves one query at a
 * time.
 */
#include "parallele/localisation/LocalisationLineaire.h"

#include "maillage/Simplex.h"
#include "parallele/MaillageT.h"
#include "parallele/localisation/Boite.h"
#include "parallele/localisation/OutilsLocalisation.h"
#include "parallele/localisation/Sphere.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <iostream>

namespace lot {

template <int d, class O>
LocalisationLineaire<d, O>::LocalisationLineaire(const KvPartitionnement::MaillageT* m, const std::string& region,
                                                 double t)
    : LocalisationLineaire(m, region, t, nullptr, 0)
{
}

template <int d, class O>
LocalisationLineaire<d, O>::LocalisationLineaire(const KvPartitionnement::MaillageT* m, const std::string& region,
                                                 double t, const ChampsExclusion* champs, int valeur)
    : Localisation(m, t, champs, valeur), simplex(m->creeSimplex())
{
  // The exclusion arrays only skip faces in PlusProche: every row is kept.
  construitObjets(*m, choisitRangees(*m, region, false), tolerance, nullptr, 0, nullptr, *simplex, objets, elements);
}

// Defined here because the header only declares Simplex, and deleting the work simplex needs its
// full type.
template <int d, class O>
LocalisationLineaire<d, O>::~LocalisationLineaire() = default;

template <int d, class O>
int LocalisationLineaire<d, O>::Contient(const double*)
{
  std::cout << "Danger : Contient pas implemente dans LocaclisationLinaire" << std::endl;
  return 1;
}

// The last argument, the mode, is ignored. `coordonnees` doubles as scratch space for each
// candidate, so its content means something only when the returned row is not -1.
template <int d, class O>
int LocalisationLineaire<d, O>::Localise(const double* point, double* critere, double* coordonnees, int)
{
  std::vector<int> candidats;
  for (const auto& e : elements)
    if (e.second->contient(point)) candidats.push_back(e.first);
  // The dump does not end the call: the loop below then has nothing to try, and the initial row -1
  // and criterion 1e20 are returned.
  if (candidats.empty()) {
    std::cout << "Big Big Danger !!!!!" << std::endl;
    for (int k = 0; k < d; ++k) std::cout << point[k] << " ";
    std::cout << std::endl;
    for (const auto& e : elements) e.second->affiche(std::cout);
  }
  const int n = simplex->getNbNoeuds();
  // Four places are enough: a simplex in dimension 3 has 4 vertices, and d goes no higher.
  std::array<double, 4> meilleures{};
  int meilleur = -1;
  double meilleurCritere = 1e20;
  for (int ligne : candidats) {
    // A boundary-face row holds no volume: it never holds the point.
    if (ligne >= maillage->nbElementsLocaux()) continue;
    maillage->remplitSimplex(ligne, simplex.get());
    // A degenerate element has no coordinates to offer.
    if (simplex->calculMesure(nullptr) == 0.0) continue;
    coordonneesBarycentriques(*simplex, point, coordonnees);
    const double m = critereBarycentrique(coordonnees, n);
    // The strict comparison keeps the earlier row on a tie: with criteria 0.2, 0.1 and 0.1 on rows
    // 3, 7 and 9, row 7 wins.
    if (meilleurCritere > m) {
      meilleur = ligne;
      meilleurCritere = m;
      std::copy(coordonnees, coordonnees + n, meilleures.begin());
    }
  }
  // `coordonnees` still holds the last candidate tried, which need not be the winner.
  if (meilleur >= 0) std::copy(meilleures.begin(), meilleures.begin() + n, coordonnees);
  *critere = meilleurCritere;
  return meilleur;
}

template <int d, class O>
int LocalisationLineaire<d, O>::PlusProche(const double* point, double* cosinus, double* distance)
{
  // The best face is kept separately for negative distances and for the others, zero included,
  // because the two signs are only weighed against each other at the end by choixFinal. The
  // infinite-like starting distances let the first real face in.
  ChoixFace interieur{-1, -DBL_MAX, 0.0}, exterieur{-1, DBL_MAX, 0.0};
  for (const auto& e : elements) {
    // Tested before the simplex is filled, so that an excluded face costs no geometry.
    if (champsExclusion && estExclue(*maillage, e.first, *champsExclusion, valeurExclusion)) continue;
    maillage->remplitSimplex(e.first, simplex.get());
    double c = 0.0;
    const double s = simplex->distanceSigneeFace(point, &c, nullptr);
    ChoixFace& b = s < 0.0 ? interieur : exterieur;
    // Nearer by more than a relative 1e-10, or as near with a larger cosine.
    const double r = ecartRelatif(s, b.distance);
    if (r > 1e-10 || (std::fabs(r) < 1e-10 && c > b.cosinus)) b = ChoixFace{e.first, s, c};
  }
  const ChoixFace choix = choixFinal(interieur, exterieur);
  *distance = choix.distance;
  *cosinus = choix.cosinus;
  return choix.ligne;
}

// The member definitions live in this source file, so only the combinations listed here can be
// linked elsewhere; they cover what the factory asks for.
template class LocalisationLineaire<1, Sphere<1>>;
template class LocalisationLineaire<2, Sphere<2>>;
template class LocalisationLineaire<3, Sphere<3>>;
template class LocalisationLineaire<1, Boite<1>>;
template class LocalisationLineaire<2, Boite<2>>;
template class LocalisationLineaire<3, Boite<3>>;

} // namespace lot
