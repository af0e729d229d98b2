/*
 * Sets up a packing of disks or spheres in a box, launches the chosen generation, and supplies the
 * radius draws, overlap tests, height sort and neighbour searches. Each constructor stores its
 * laws, then runs one shared set-up that sizes the arrays from the smallest size the laws allow.
 * remplir dispatches on algorithm, dimension and optimisation. Placed spheres sit in flat arrays
 * counted by nbSpheres, mirrored by a grid: until the grid is prepared, searches scan the arrays;
 * afterwards a new sphere must be written to the arrays and then added to the grid.
 */
#include "geometrie/empilement/EmpilementSpheres.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr double piEmpilement = 3.141592653589793;

} // namespace

EmpilementSpheres::EmpilementSpheres(int algorithme_, int dimension_, int nbSitesMax, const double* longueurs,
                                     ManagerDeFichier* blocTaille, int loiEnRayon_, int optimisation_)
{
  // The law has to exist before construit, which reads its bounds to compute the capacity.
  loiTaille = creeLoiEmpilement(blocTaille);
  construit(algorithme_, dimension_, nbSitesMax, longueurs, loiEnRayon_, optimisation_, 0.0);
}

EmpilementSpheres::EmpilementSpheres(int algorithme_, int dimension_, int nbSitesMax, const double* longueurs,
                                     ManagerDeFichier* blocTaille, int loiEnRayon_, int optimisation_, double densite)
{
  loiTaille = creeLoiEmpilement(blocTaille);
  // construit takes a density of 0 or less as no scaling, so a bad value must be stopped here or
  // it would be silently ignored. The negated test also catches NaN.
  if (!(densite > 0.0) || !std::isfinite(densite))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : EmpilementSpheres : la densite %g n'est pas positive\n",
                         densite);
  construit(algorithme_, dimension_, nbSitesMax, longueurs, loiEnRayon_, optimisation_, densite);
}

EmpilementSpheres::EmpilementSpheres(int algorithme_, int dimension_, int nbSitesMax, const double* longueurs,
                                     ManagerDeFichier* blocTaille, ManagerDeFichier* blocSecurite, int loiEnRayon_,
                                     int optimisation_)
{
  loiTaille = creeLoiEmpilement(blocTaille);
  loiDistanceSecurite = creeLoiEmpilement(blocSecurite);
  construit(algorithme_, dimension_, nbSitesMax, longueurs, loiEnRayon_, optimisation_, 0.0);
}

EmpilementSpheres::EmpilementSpheres(int algorithme_, int dimension_, int nbSitesMax, const double* longueurs,
                                     std::unique_ptr<LoiEmpilement> taille, std::unique_ptr<LoiEmpilement> securite,
                                     int loiEnRayon_, int optimisation_, double densite)
    : loiTaille(std::move(taille)), loiDistanceSecurite(std::move(securite))
{
  // A null size law is rejected inside construit; a null security law simply turns the security
  // distance off.
  construit(algorithme_, dimension_, nbSitesMax, longueurs, loiEnRayon_, optimisation_, densite);
}

EmpilementSpheres::~EmpilementSpheres() = default;

void EmpilementSpheres::construit(int algorithme_, int dimension_, int nbSitesMax, const double* longueurs,
                                  int loiEnRayon_, int optimisation_, double densite)
{
  const bool maitre = estProcesseurMaitre();
  if (dimension_ != 2 && dimension_ != 3)
    ErreurFatalePartagee(maitre, "Erreur : EmpilementSpheres : la dimension %d n'est ni 2 ni 3\n", dimension_);
  // Set before any call to rayonSphere or volumeSphere, which choose their formula from it.
  dimension = dimension_;
  loiEnRayon = loiEnRayon_;
  avecDistanceSecurite = loiDistanceSecurite ? 1 : 0;
  // Radii are multiplied by this factor, so areas or volumes are multiplied by densite: a density
  // of 8 in three dimensions gives a factor of 2, and 0.25 in two dimensions gives 0.5.
  facteurEchelle = densite > 0.0 ? std::pow(densite, 1.0 / dimension) : 1.0;
  algorithme = algorithme_;
  dimensions.assign(longueurs, longueurs + dimension);
  double volumeBoite = 1.0;
  for (int k = 0; k < dimension; ++k) {
    if (!(dimensions[k] > 0.0) || !std::isfinite(dimensions[k]))
      ErreurFatalePartagee(maitre, "Erreur : EmpilementSpheres : la longueur %d de la boite (%g) n'est pas positive\n",
                           k + 1, dimensions[k]);
    volumeBoite *= dimensions[k];
  }
  // The capacity rule divides by the smallest size: a law that can give a
  // zero or negative size has no capacity.
  if (!loiTaille || !(loiTaille->bornes[0] > 0.0) || !std::isfinite(loiTaille->bornes[1]))
    ErreurFatalePartagee(maitre, "Erreur : EmpilementSpheres : la borne inferieure de la loi de taille (%g) n'est pas "
                                 "positive\n",
                         loiTaille ? loiTaille->bornes[0] : 0.0);
  // Zero is accepted here, unlike for the size law, because the share is added to a radius that is
  // already positive.
  if (loiDistanceSecurite && (!(loiDistanceSecurite->bornes[0] >= 0.0) || !std::isfinite(loiDistanceSecurite->bornes[1])))
    ErreurFatalePartagee(maitre, "Erreur : EmpilementSpheres : la borne inferieure de la loi de distance de securite "
                                 "(%g) est negative\n",
                         loiDistanceSecurite->bornes[0]);
  double volumeMin;
  if (loiDistanceSecurite) {
    // The share is a length, so a law in volume is converted to a radius before the two are added.
    const double rmin = loiEnRayon == 1 ? loiTaille->bornes[0] : rayonSphere(loiTaille->bornes[0]);
    volumeMin = volumeSphere(rmin + loiDistanceSecurite->bornes[0]);
  } else {
    volumeMin = loiEnRayon == 1 ? volumeSphere(loiTaille->bornes[0]) : loiTaille->bornes[0];
    if (densite > 0.0) volumeMin *= densite;
  }
  // Upper limit on the count, as if the smallest spheres filled the box without gaps. A 10 by 10
  // box with a smallest radius of 0.5 gives 100 / 0.785 = 127.3, hence 127.
  const double capacite = std::floor(volumeBoite / volumeMin);
  // Tested as a double before the cast, since converting an out-of-range value to int is
  // undefined. The negated form also rejects NaN.
  if (!(capacite <= static_cast<double>(INT_MAX)))
    ErreurFatalePartagee(maitre, "Erreur : EmpilementSpheres : la capacite %g depasse le plus grand entier\n", capacite);
  nbSpheresMax = static_cast<int>(capacite);
  // nbSitesMax is just checked against the capacity; the arrays below are sized by nbSpheresMax.
  if (nbSitesMax < nbSpheresMax)
    ErreurFatalePartagee(maitre,
                         "Probleme : il faut augmenter NbSitesMax !\n"
                         "Par rapport a la loi en volume ou rayon imposee, NbSitesMax doit etre superieur ou egal a "
                         "%d\n",
                         nbSpheresMax);
  const auto taille = static_cast<std::size_t>(nbSpheresMax);
  niveauxSpheres2D.assign(taille, 0);
  niveauxAretes.assign(taille, 0);
  niveauxSpheres3D.assign(taille, 0);
  niveauxFaces.clear();
  aretesFront.clear();
  rayons.assign(taille, 0.0);
  distancesSecurite.assign(taille, 0.0);
  centres.assign(taille * static_cast<std::size_t>(dimension), 0.0);
  facesFront.clear();
  optimisation = optimisation_;
  nbSpheres = 0;
  nbAretesFront = 0;
  niveauCourant3D = 0;
}

void EmpilementSpheres::remplir()
{
  // Any other algorithm leaves the packing as it is, and the optimisation is skipped too.
  if (algorithme != 1 && algorithme != 2) return;
  if (algorithme == 1) {
    if (dimension == 2) {
      remplirBords2D();
      remplirFront2D(0);
      // Settling follows the front filling only: with algorithm 2, an optimisation of 2 has no
      // effect, whereas 1 applies after either algorithm.
      if (optimisation == 2) tasser2D();
    } else {
      remplirBords3D();
      remplirFront3D();
      if (optimisation == 2) tasser3D();
    }
  } else if (dimension == 2) {
    deposerRouler2D();
  } else {
    deposerRouler3D();
  }
  if (optimisation == 1) deplacerAgrandir();
}

double EmpilementSpheres::rayonSphere(double volume) const
{
  if (dimension == 2) return std::sqrt(volume / piEmpilement);
  return std::pow(3 * volume / (4 * piEmpilement), 0.3333333333333333);
}

double EmpilementSpheres::volumeSphere(double rayon) const
{
  if (dimension == 2) return piEmpilement * rayon * rayon;
  return (4 * piEmpilement) * rayon * rayon * rayon / 3;
}

double EmpilementSpheres::tirerRayon(double* part)
{
  // The size is drawn before the security share. Both laws feed on the same generator, so swapping
  // the draws would change every later sphere.
  double r = loiTaille->tireValeur();
  if (loiEnRayon == 0) r = rayonSphere(r);
  double s = 0.0;
  if (avecDistanceSecurite == 1) {
    s = loiDistanceSecurite->tireDemiValeur();
    r = r + s;
  }
  // The scaling covers the share as well, while part receives the unscaled one: a radius of 2, a
  // share of 0.5 and a factor of 2 return 5 and report 0.5.
  r = r * facteurEchelle;
  if (!(r > 0.0) || !std::isfinite(r))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : EmpilementSpheres : un rayon tire (%g) n'est pas positif\n", r);
  if (part) *part = s;
  return r;
}

double EmpilementSpheres::toleranceBoite() const
{
  // Root mean square of the box sides, divided by a million, so the tolerance follows the size of
  // the box: sides 3 and 4 give about 3.5e-6.
  double somme = 0.0;
  for (int k = 0; k < dimension; ++k) somme += std::pow(dimensions[k], 2.0);
  return std::sqrt(somme / dimension) / 1e6;
}

bool EmpilementSpheres::estLibre(const double* p, double r) const
{
  // Comparisons with NaN are false, so without these checks a centre that is not a number would
  // pass as free.
  for (int k = 0; k < dimension; ++k)
    if (!std::isfinite(p[k])) return false;
  if (!std::isfinite(r)) return false;
  bool libre = true;
  pourVoisins(p, r, [&](int, const double* c, double rayon) {
    double d2 = 0.0;
    for (int k = 0; k < dimension; ++k) d2 += (c[k] - p[k]) * (c[k] - p[k]);
    // The tolerance lets tangent spheres pass despite rounding: with two radii of 1 and a
    // tolerance of 1e-6, a distance of 1.9999995 still counts as free.
    if (std::sqrt(d2) < rayon + r - tolerance) libre = false;
    // Returning false ends the walk at the first overlap.
    return libre;
  });
  return libre;
}

void EmpilementSpheres::chevauchementsDe(const double* p, double r, std::vector<int>& liste) const
{
  // An empty result means either no overlap or a centre that is not finite; callers cannot tell
  // the two apart from the list.
  liste.clear();
  for (int k = 0; k < dimension; ++k)
    if (!std::isfinite(p[k])) return;
  pourVoisins(p, r, [&](int i, const double* c, double rayon) {
    double d2 = 0.0;
    for (int k = 0; k < dimension; ++k) d2 += (c[k] - p[k]) * (c[k] - p[k]);
    if (std::sqrt(d2) < rayon + r - tolerance) liste.push_back(i);
  });
  // The closing step breaks ties by the lowest index.
  std::sort(liste.begin(), liste.end());
}

double EmpilementSpheres::rayonMin() const
{
  // Follows the steps of tirerRayon with the lower bounds in place of draws, so it leaves the
  // random sequence untouched.
  const double b = loiTaille->bornes[0];
  double r = loiEnRayon == 1 ? b : rayonSphere(b);
  if (avecDistanceSecurite == 1) r += loiDistanceSecurite->bornes[0];
  return r * facteurEchelle;
}

double EmpilementSpheres::rayonMax() const
{
  const double b = loiTaille->bornes[1];
  double r = loiEnRayon == 1 ? b : rayonSphere(b);
  if (avecDistanceSecurite == 1) r += loiDistanceSecurite->bornes[1];
  return r * facteurEchelle;
}

// Looks at the size law alone; a security law can still make the effective radii differ.
bool EmpilementSpheres::loiConstante() const { return loiTaille->bornes[0] == loiTaille->bornes[1]; }

double EmpilementSpheres::distanceCentres(const double* coordonnees, int a, int b) const
{
  double somme = 0.0;
  for (int k = 0; k < dimension; ++k) {
    // a and b are sphere indices, not offsets, into any array laid out like centres.
    const double d = coordonnees[b * dimension + k] - coordonnees[a * dimension + k];
    somme += d * d;
  }
  return std::sqrt(somme);
}

void EmpilementSpheres::trierParHauteur(int* indices, int n) const
{
  const auto hauteur = [&](int i) { return centres[static_cast<std::size_t>(i) * dimension + dimension - 1]; };
  if (n < 2) return;
  // Distinct heights have a single ascending order, whatever sort finds it:
  // only ties (or heights that are not numbers) need the quicksort's own
  // arrangement.
  {
    std::vector<std::pair<double, int>> paires(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) paires[static_cast<std::size_t>(i)] = {hauteur(indices[i]), indices[i]};
    bool nombres = true;
    // NaN would break the strict ordering std::sort requires, so such lists go to the quicksort
    // below.
    for (const auto& x : paires) nombres = nombres && !std::isnan(x.first);
    if (nombres) {
      std::sort(paires.begin(), paires.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
      bool distinctes = true;
      for (int i = 1; i < n && distinctes; ++i)
        distinctes = paires[static_cast<std::size_t>(i - 1)].first < paires[static_cast<std::size_t>(i)].first;
      // indices is written only when all heights differ; otherwise the quicksort starts from the
      // caller's arrangement, on which the order of ties depends.
      if (distinctes) {
        for (int i = 0; i < n; ++i) indices[i] = paires[static_cast<std::size_t>(i)].second;
        return;
      }
    }
  }
  // The recursion's sub-lists on an explicit stack, the larger side pushed
  // first so that the stack stays logarithmic; the sub-lists are disjoint, so
  // the order in which they are sorted does not change the result.
  std::vector<std::pair<int, int>> pile;
  pile.emplace_back(0, n - 1);
  while (!pile.empty()) {
    auto [a, b] = pile.back();
    pile.pop_back();
    while (a < b) {
      // A sub-list already in non-decreasing order is left as it is: each
      // pivot is its smallest, nothing moves and the rest stays in order. This
      // skips the quadratic chain of one-sided partitions on runs of equal or
      // presorted heights.
      int i = a + 1;
      while (i <= b && hauteur(indices[i - 1]) <= hauteur(indices[i])) ++i;
      if (i > b) break;
      const double hp = hauteur(indices[a]);
      int m = a;
      // Positions a + 1 to m hold the heights strictly below the pivot. Heights 3, 1, 3, 2 become
      // 3, 1, 2, 3, then the swap after the loop gives 2, 1, 3, 3 with the pivot at position 2.
      for (int i = a + 1; i <= b; ++i)
        if (hp > hauteur(indices[i])) {
          ++m;
          std::swap(indices[m], indices[i]);
        }
      std::swap(indices[m], indices[a]);
      const int p = m;
      // An empty side needs no special case: with a = 0, b = 9 and p = 0, the range 1 to 9 is
      // pushed, b becomes -1 and the inner loop ends.
      if (p - a < b - p) {
        pile.emplace_back(p + 1, b);
        b = p - 1;
      } else {
        pile.emplace_back(a, p - 1);
        a = p + 1;
      }
    }
  }
}

void EmpilementSpheres::prepareGrille()
{
  double rayon = rayonMax();
  // Spheres already placed may exceed the law's upper bound, for example after enlarging, so their
  // real radii count too.
  for (int i = 0; i < nbSpheres; ++i) rayon = std::max(rayon, rayons[static_cast<std::size_t>(i)]);
  grille.prepare(dimension, dimensions.data(), 2.0 * rayon, 4L * nbSpheresMax + 16);
  grille.ajouteTous(nbSpheres, centres.data(), rayons.data());
  // Set last: from here on searches trust the grid instead of scanning the arrays.
  grillePrete = true;
}

void EmpilementSpheres::ajouteGrille(int i)
{
  // The centre and radius must already be in the arrays, since they are read from there.
  grille.ajoute(i, &centres[static_cast<std::size_t>(i) * dimension], rayons[static_cast<std::size_t>(i)]);
}

void EmpilementSpheres::voisins(const double* p, double portee, std::vector<int>& liste) const
{
  liste.clear();
  if (rechercheExhaustive || !grillePrete) {
    for (int i = 0; i < nbSpheres; ++i) liste.push_back(i);
    return;
  }
  // Widened by the grid's largest radius because cells are searched by centre: with a reach of 1
  // and a largest radius of 2, a touching sphere's centre can be 3 away. The list may hold spheres
  // that are too far, so callers must test distances themselves.
  const double demiCote = portee + grille.rayonMaximal();
  double bas[3], haut[3];
  for (int k = 0; k < dimension; ++k) {
    bas[k] = p[k] - demiCote;
    haut[k] = p[k] + demiCote;
  }
  grille.collecte(bas, haut, liste);
}

bool EmpilementSpheres::placeLibre(const char* operation)
{
  // To be asked before writing at index nbSpheres, as the arrays end at nbSpheresMax.
  if (nbSpheres < nbSpheresMax) return true;
  if (!capaciteSignalee && estProcesseurMaitre())
    Avertissement("Attention : EmpilementSpheres : %s s'arrete a la capacite de %d spheres\n", operation, nbSpheresMax);
  // Set on every process, though only the master prints, so the warning appears once per packing.
  capaciteSignalee = true;
  return false;
}
