#include "geometrie/ecrans/ecranOld.h"

#include "champs/sequentiel/Champ.h"
#include "maillage/Maillage.h"
#include "maillage/Simplex.h"
#include "parallele/MaillageT.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <iostream>
#include <memory>
#include <type_traits>
#include <vector>

std::unique_ptr<Simplex> ecranOld::simplexDuMaillage(const Maillage& maillage)
{
  std::unique_ptr<Simplex> element(maillage.creeSimplex());
  if (!element)
    ErreurFatale("Erreur : ecranOld : pas d'element pour %d sommets en dimension %d\n", maillage.donneNbSommets(),
                 maillage.donneDimension());
  return element;
}

ecranOld::ecranOld(const Maillage& fond) { definitBoiteMaillage(fond); }

ecranOld::ecranOld(unsigned n, const Maillage& fond, int mode)
{
  definitBoiteMaillage(fond);
  setResolution(n, fond, mode);
}

void ecranOld::definitBoiteMaillage(const Maillage& fond)
{
  const unsigned d = static_cast<unsigned>(std::max(fond.donneDimension(), 0));
  std::vector<double> min(d, DBL_MAX), max(d, -DBL_MAX);
  fond.boiteEnglobante(min.data(), max.data());
  definitBoite(min.data(), max.data(), d, static_cast<unsigned>(std::max(fond.donneNbSommets(), 0)));
  nbElements = fond.donneNbElementsVolumiques();
}

void ecranOld::definitBoiteMaillage(const KvPartitionnement::MaillageT& maillage)
{
  const unsigned d = static_cast<unsigned>(std::max(maillage.donneDimension(), 0));
  std::vector<double> min(d, DBL_MAX), max(d, -DBL_MAX);
  maillage.calculeBoiteLocale(min.data(), max.data());
  // "x0, x1,x2": the separators of the three-dimensional line, for as many
  // coordinates as the mesh has.
  const auto ligne = [&](const char* debut, const std::vector<double>& x) {
    std::cout << debut;
    for (unsigned l = 0; l < d; ++l) std::cout << (l == 1 ? ", " : l == 2 ? "," : "") << x[l];
    std::cout << ")" << std::endl;
  };
  ligne("Min : (", min);
  ligne("Max : (", max);
  definitBoite(min.data(), max.data(), d, static_cast<unsigned>(std::max(maillage.donneNbSommets(), 0)));
  nbElements = maillage.donneNbEntites(KvPartitionnement::ELEMENTS);
}

int ecranOld::setResolution(unsigned n, const Maillage& fond, int mode)
{
  dimensionneGrille(n, mode);
  if (mode != 1) imprimeFond(fond);
  return 1;
}

int ecranOld::setResolution(unsigned n, const KvPartitionnement::MaillageT&, int mode)
{
  dimensionneGrille(n, mode);
  return 1;
}

bool ecranOld::dessinableSur(const Maillage& fond)
{
  const int d = fond.donneDimension();
  if (d < 1 || d > 3 || fond.donneNbSommets() < 1) return false;
  if (!std::unique_ptr<Simplex>(fond.creeSimplex())) return false;
  // definitBoite's refusal, asked without stopping.
  double min[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, max[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
  fond.boiteEnglobante(min, max);
  double etendueMaximale = max[0] - min[0];
  for (int l = 1; l < d; ++l) etendueMaximale = std::max(etendueMaximale, max[l] - min[l]);
  return etendueMaximale > 0.0 && std::isfinite(etendueMaximale);
}

bool ecranOld::essaieResolution(unsigned n, const Maillage& fond)
{
  for (unsigned l = 0; l < dimension; ++l)
    if (!(pixelsSurAxe(n, l) < 4294967295.0)) return false;
  calculeGrille(n);
  if (!essaieDimensionner(pixels, 0) || !essaieDimensionner(masqueFond, 0)) {
    std::vector<std::uint8_t>().swap(pixels);
    std::vector<std::uint8_t>().swap(masqueFond);
    return false;
  }
  imprimeFond(fond);
  return true;
}

void ecranOld::dimensionneGrille(unsigned n, int mode)
{
  calculeGrille(n);
  dimensionnePixels();
  dimensionne(masqueFond, mode == 1 ? 1 : 0);
}

int ecranOld::imprimeFond(const Maillage& fond)
{
  verifieResolution();
  verifieElements(fond.donneDimension(), fond.donneNbSommets(), "ecranOld");
  const std::unique_ptr<Simplex> element = simplexDuMaillage(fond);
  const int n = fond.donneNbElementsVolumiques();
  for (int e = 0; e < n; ++e) imprimeSimplex(*fond.donneSimplex(e, element.get()), masqueFond);
  return 1;
}

int ecranOld::imprimer(const Maillage& objet, bool clip)
{
  verifieResolution();
  verifieElements(objet.donneDimension(), objet.donneNbSommets(), "ecranOld");
  const unsigned d = dimension;
  std::vector<double> L(d, DBL_MAX), U(d, -DBL_MAX);
  objet.boiteEnglobante(L.data(), U.data());
  if (!clip && sortDeLaBoite(L.data(), U.data())) {
    std::cerr << "ecranOld :: imprimer ( const ModifMaillage* leMaillageObjet ), "
              << "ERROR : l'objet sort de l'ecranOld !!!!!" << std::endl;
    return 0;
  }
  const std::unique_ptr<Simplex> element = simplexDuMaillage(objet);
  const int n = objet.donneNbElementsVolumiques();
  for (int e = 0; e < n; ++e) imprimeSimplex(*objet.donneSimplex(e, element.get()), pixels);
  return 1;
}

int ecranOld::imprimer(const ZoneGeometrique& forme, bool clip) { return dessineForme(forme, clip, 1); }

int ecranOld::imprimeSimplex(const Simplex& element, std::vector<std::uint8_t>& cible) const
{
  double sommets[maxCoordonnees];
  if (!copieSommets(element, sommets)) return 0;
  const unsigned d = dimension;
  for (unsigned v = 0; v < nbSommets; ++v)
    for (unsigned l = 0; l < d; ++l)
      if (sommets[v * d + l] < coinMin[l] || sommets[v * d + l] > coinMax[l]) return 0;
  parcourtDemiPixels(sommets, [&](const double* P) {
    std::uint64_t p = 0;
    if (pixelDuPoint(P, p)) cible[p] = 1;
  });
  return 1;
}

// ---------------------------------------------------------------------------
// Characteristic function by samples

void ecranOld::verifieChampFond(const Champ& fncar, const char* operation) const
{
  verifieResolution();
  const Maillage* maillage = fncar.getMaillage();
  if (maillage == nullptr || fncar.getTableauValeurs() == nullptr || fncar.getEntite() != 1 ||
      fncar.getNbComposantes() != 1)
    ErreurFatale("Erreur : ecranOld::%s : le champ %s n'est pas un champ scalaire par element d'un maillage\n",
                 operation, fncar.getNom());
  verifieElements(maillage->donneDimension(), maillage->donneNbSommets(), "ecranOld");
  if (maillage->donneNbElementsVolumiques() != nbElements || fncar.getNbEntites() < nbElements)
    ErreurFatale("Erreur : ecranOld::%s : le champ %s porte %d elements (%d volumiques), l'ecran en attend %d\n",
                 operation, fncar.getNom(), fncar.getNbEntites(), maillage->donneNbElementsVolumiques(), nbElements);
}

void ecranOld::corrigeFncar(double& valeur, int e, const char* operation)
{
  if (!(valeur > 1.0) && !(valeur < 0.0)) return;
  const char* borne = valeur > 1.0 ? " <- 1" : " <- 0";
  std::cerr << "ERROR, ecranOld::" << operation << std::endl;
  std::cerr << "Correction de la fncar (" << e + 1 << ") : " << valeur << borne << std::endl;
  valeur = valeur > 1.0 ? 1.0 : 0.0;
}

// The accepted weights (l0, l1, l2, l3) of the half-pixel walk of an element
// whose vertices got the division counts (c1, c2, c3), for counts below
// `borne`, built on first use: the elements of a mesh share few of them.
// The weights are the walk's own values, so the samples are too.
struct ecranOld::PoidsDemiPixels {
  static constexpr std::int64_t borne = 16;
  // Slot c1 + borne (c2 + borne c3); an empty one is not built (every
  // element has its vertex-0 sample).
  std::vector<std::vector<double>> tables = std::vector<std::vector<double>>(borne * borne * borne);

  // Nullptr for counts too large.
  const std::vector<double>* donne(const double (&c)[4], int directions)
  {
    const auto c1 = static_cast<std::int64_t>(c[1]), c2 = static_cast<std::int64_t>(c[2]),
               c3 = static_cast<std::int64_t>(c[3]);
    if (c1 >= borne || c2 >= borne || c3 >= borne) return nullptr;
    std::vector<double>& poids = tables[static_cast<std::size_t>(c1 + borne * (c2 + borne * c3))];
    if (poids.empty()) {
      // parcourtEchantillonsFixes's loops.
      for (std::int64_t a = 0; a <= c1; ++a) {
        const double l1 = static_cast<double>(a) / c[1];
        const std::int64_t n2 = directions > 1 ? plafond(c[2] * (1.0 - l1)) : 0;
        for (std::int64_t b = 0; b <= n2; ++b) {
          const double l2 = static_cast<double>(b) / c[2];
          const std::int64_t n3 = directions > 2 ? plafond(c[3] * (1.0 - l1 - l2)) : 0;
          for (std::int64_t e = 0; e <= n3; ++e) {
            const double l3 = static_cast<double>(e) / c[3];
            const double l0 = 1.0 - l1 - l2 - l3;
            if (!(l0 > -0.00001)) continue;
            poids.insert(poids.end(), {l0, l1, l2, l3});
          }
        }
      }
    }
    return &poids;
  }
};

int ecranOld::setFncar(Champ& fncar) const
{
  verifieChampFond(fncar, "setFncar");
  const Maillage& maillage = *fncar.getMaillage();
  // An element's samples lie in its vertices' hull, about every half pixel:
  // an element of the screen's box holds a few per pixel it covers, one far
  // larger than the box any number. A field of another mesh than the
  // background is refused, as one of another element count.
  if (nbElements > 0) {
    double min[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, max[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    maillage.boiteEnglobante(min, max);
    for (unsigned l = 0; l < dimension; ++l)
      if (!(min[l] >= coinMin[l] - pas[l] && max[l] <= coinMax[l] + pas[l]))
        ErreurFatale("Erreur : ecranOld::setFncar : le maillage du champ %s sort de la boite de l'ecran (axe %u : "
                     "[%g, %g] hors de [%g, %g])\n",
                     fncar.getNom(), l, min[l], max[l], coinMin[l], coinMax[l]);
  }
  const std::unique_ptr<Simplex> element = simplexDuMaillage(maillage);
  PoidsDemiPixels poids;
  for (int e = 0; e < nbElements; ++e) {
    double& valeur = *fncar.getAdresseValeur(e);
    double sommets[maxCoordonnees];
    valeur = copieSommets(*maillage.donneSimplex(e, element.get()), sommets) ? fractionSommets(sommets, &poids) : 0.0;
    corrigeFncar(valeur, e, "setFncar");
  }
  return 1;
}

namespace {

// The grid of D axes as the count of samples reads it, in locals: half
// steps, the point-to-pixel rule's constants and the index strides.
template <int D>
struct GrilleDemiPixels {
  GrilleDemiPixels(const double* pas, const double* inverse, const double* decal, const unsigned* resolution,
                   const std::uint8_t* octets)
      : pixels(octets)
  {
    std::uint64_t pasIndice = 1;
    for (int l = 0; l < D; ++l) {
      demiPas[l] = 0.5 * pas[l];
      inversePas[l] = inverse[l];
      decalage[l] = decal[l];
      dernier[l] = resolution[l];
      borne[l] = static_cast<double>(resolution[l]) + 2.0;
      strides[l] = pasIndice;
      pasIndice *= std::uint64_t(resolution[l]) + 1;
    }
  }
  double demiPas[D];
  double inversePas[D];
  double decalage[D];
  double borne[D];  // resolution + 2, the rule's first bound
  std::int64_t dernier[D];
  std::uint64_t strides[D];
  const std::uint8_t* pixels;
};

// One sample of weights (l0, l1, l2, l3) through the point-to-pixel rule of
// indicePixel, operation for operation, without branches: `n` counts it
// when it falls on the grid, `dessus` when on a set pixel. Without `bords`
// the caller has shown it to fall well inside the grid on every axis, and
// the rule's bounds are not tested.
template <int M, int D, bool bords>
inline void compteEchantillon(double l0, double l1, double l2, double l3, const double (&x)[4][D],
                              const GrilleDemiPixels<D>& g, std::uint64_t& n, std::uint64_t& dessus)
{
  bool dans = true;
  std::uint64_t position = 0;
  for (int k = 0; k < D; ++k) {
    // The sample's coordinate as parcourtEchantillonsFixes sums it.
    double s = 0.0 + l0 * x[0][k];
    s += l1 * x[1][k];
    if constexpr (M > 2) s += l2 * x[2][k];
    if constexpr (M > 3) s += l3 * x[3][k];
    double w = g.inversePas[k] * s + g.decalage[k];
    bool borne = true;
    if constexpr (bords) {
      // Out of the rule's first bounds, the sample goes through the rest
      // of it as 0 and is not counted.
      borne = w > -2.0 && w < g.borne[k];
      w = borne ? w : 0.0;
    }
    const auto tronque = static_cast<std::int64_t>(w);
    // The floor; away from the bounds w is positive and it is the
    // truncation.
    double plancher = static_cast<double>(tronque);
    if constexpr (bords) plancher -= static_cast<double>(w < plancher);
    const double r = w + static_cast<double>(w - plancher > 0.5);
    const auto t = static_cast<std::int64_t>(r);
    if constexpr (bords) dans = dans & borne & (t >= 0) & (t <= g.dernier[k]);
    position += static_cast<std::uint64_t>(t) * g.strides[k];
  }
  if constexpr (bords) {
    n += dans;
    dessus += dans & (g.pixels[dans ? position : 0] != 0);
  } else {
    ++n;
    dessus += g.pixels[position] != 0;
  }
}

// The walk of parcourtEchantillonsFixes over the samples of one element,
// each counted by compteEchantillon.
template <int M, int D, bool bords>
void parcourtLignes(const double (&x)[4][D], const double (&c)[4], const GrilleDemiPixels<D>& g,
                    std::uint64_t& n, std::uint64_t& dessus)
{
  constexpr int directions = M - 1;
  const auto n1 = static_cast<std::int64_t>(c[1]);
  for (std::int64_t a = 0; a <= n1; ++a) {
    const double l1 = static_cast<double>(a) / c[1];
    const std::int64_t n2 = directions > 1 ? plafond(c[2] * (1.0 - l1)) : 0;
    for (std::int64_t b = 0; b <= n2; ++b) {
      const double l2 = static_cast<double>(b) / c[2];
      // 1 - l1 - l2 - l3 is evaluated from the left: its first two terms
      // are the row's.
      const double reste = 1.0 - l1 - l2;
      const std::int64_t n3 = directions > 2 ? plafond(c[3] * reste) : 0;
      for (std::int64_t e = 0; e <= n3; ++e) {
        const double l3 = static_cast<double>(e) / c[3];
        const double l0 = reste - l3;
        // l0 only falls along the row: the rest of it is rejected too.
        if (!(l0 > -0.00001)) break;
        compteEchantillon<M, D, bords>(l0, l1, l2, l3, x, g, n, dessus);
      }
    }
  }
}

// The same from the walk's weights, four per sample.
template <int M, int D, bool bords>
void parcourtPoids(const std::vector<double>& poids, const double (&x)[4][D], const GrilleDemiPixels<D>& g,
                   std::uint64_t& n, std::uint64_t& dessus)
{
  const double* l = poids.data();
  const double* fin = l + poids.size();
  for (; l != fin; l += 4) compteEchantillon<M, D, bords>(l[0], l[1], l[2], l[3], x, g, n, dessus);
}

// The half-pixel samples of an element of M vertices, D coordinates each,
// counted: `total` those on the grid, `couverts` those on set pixels (the
// counts of parcourtEchantillonsFixes's walk through pixelDuPoint, to the
// last sample). The weights come from `poids` when it has them.
template <int M, int D, class Poids>
void compteDemiPixels(const double* sommets, const GrilleDemiPixels<D>& g, Poids* poids, std::uint64_t& total,
                      std::uint64_t& couverts)
{
  double c[4] = {1.0, 1.0, 1.0, 1.0};
  for (int v = 1; v < M; ++v) {
    double plusGrand = 0.0;
    for (int l = 0; l < D; ++l) {
      // std::fmax's answer (this one is never negative, and a value that is
      // not a number leaves the larger one), without the library call.
      const double q = std::fabs(sommets[v * D + l] - sommets[l]) / g.demiPas[l];
      plusGrand = q > plusGrand ? q : plusGrand;
    }
    // A vertex on vertex 0 (or a count that means nothing): no sample.
    if (!(plusGrand > 0.0 && plusGrand < 9.0e15)) return;
    c[v] = static_cast<double>(plafond(plusGrand));
  }
  // Vertex v's coordinate on axis k, for v < M (zero beyond).
  double x[4][D] = {};
  for (int v = 0; v < M; ++v)
    for (int k = 0; k < D; ++k) x[v][k] = sommets[v * D + k];
  // Whether every sample stays a quarter pixel inside the grid on every
  // axis. An accepted sample lies in the vertices' hull but for l0 >
  // -0.00001 (a thousandth of the element's extent bounds it), and its
  // coordinates carry rounding errors of a few units in the last place of
  // the largest terms (bounded by 1e-12 of them). Within these bounds the
  // rule's index stays in 0..resolution, whatever the rounding.
  bool auCentre = true;
  for (int k = 0; k < D; ++k) {
    double bas = g.inversePas[k] * x[0][k] + g.decalage[k], haut = bas, grand = 0.0;
    for (int v = 0; v < M; ++v) {
      const double u = g.inversePas[k] * x[v][k] + g.decalage[k];
      const double terme = std::fabs(g.inversePas[k] * x[v][k]);
      // A coordinate that is not a number (or infinite) takes the bounds.
      auCentre = auCentre && std::isfinite(u) && std::isfinite(terme);
      bas = u < bas ? u : bas;
      haut = u > haut ? u : haut;
      grand = terme > grand ? terme : grand;
    }
    const double marge = 0.25 + 1e-3 * (haut - bas) + 1e-12 * (grand + std::fabs(g.decalage[k]) + g.borne[k]);
    auCentre = auCentre && bas - marge > 0.0 && haut + marge < static_cast<double>(g.dernier[k]);
  }
  std::uint64_t n = 0, dessus = 0;
  const std::vector<double>* table = poids ? poids->donne(c, M - 1) : nullptr;
  if (table && auCentre)
    parcourtPoids<M, D, false>(*table, x, g, n, dessus);
  else if (table)
    parcourtPoids<M, D, true>(*table, x, g, n, dessus);
  else if (auCentre)
    parcourtLignes<M, D, false>(x, c, g, n, dessus);
  else
    parcourtLignes<M, D, true>(x, c, g, n, dessus);
  total += n;
  couverts += dessus;
}

} // namespace

double ecranOld::fractionSommets(const double* sommets, PoidsDemiPixels* poids) const
{
  std::uint64_t total = 0, couverts = 0;
  const auto compte = [&](auto dimensionFixe, auto sommetsFixes) {
    constexpr int D = decltype(dimensionFixe)::value, M = decltype(sommetsFixes)::value;
    compteDemiPixels<M, D>(sommets,
                           GrilleDemiPixels<D>(pas.data(), inversePas.data(), decalage.data(), resolution,
                                               pixels.data()),
                           poids, total, couverts);
  };
  using U = std::integral_constant<int, 1>;
  using Deux = std::integral_constant<int, 2>;
  using Trois = std::integral_constant<int, 3>;
  using Quatre = std::integral_constant<int, 4>;
  switch (10 * nbSommets + dimension) {
  case 21: compte(U{}, Deux{}); break;
  case 22: compte(Deux{}, Deux{}); break;
  case 23: compte(Trois{}, Deux{}); break;
  case 32: compte(Deux{}, Trois{}); break;
  case 33: compte(Trois{}, Trois{}); break;
  case 43: compte(Trois{}, Quatre{}); break;
  default: break;
  }
  return total == 0 ? 0.0 : static_cast<double>(couverts) / static_cast<double>(total);
}

double ecranOld::fractionSimplex(const Simplex& element) const
{
  double sommets[maxCoordonnees];
  if (!copieSommets(element, sommets)) return 0.0;
  return fractionSommets(sommets, nullptr);
}

// ---------------------------------------------------------------------------
// Placement and periodic drawing

int ecranOld::verifiePlacement(const Maillage& objet) const
{
  verifieResolution();
  verifieElements(objet.donneDimension(), objet.donneNbSommets(), "ecranOld");
  const std::unique_ptr<Simplex> element = simplexDuMaillage(objet);
  const int n = objet.donneNbElementsVolumiques();
  for (int e = 0; e < n; ++e)
    if (!verifiePlacementSimplex(*objet.donneSimplex(e, element.get()))) return 0;
  return 1;
}

int ecranOld::verifiePlacementSimplex(const Simplex& element) const
{
  double sommets[maxCoordonnees];
  if (!copieSommets(element, sommets)) return 0;
  int place = 1;
  parcourtDemiPixels(sommets, [&](const double* P) {
    std::uint64_t p = 0;
    const char* raison = nullptr;
    if (!pixelDuPoint(P, p))
      raison = " MaillageObjet en dehors de l'ecranOld \n";
    else if (masqueFond[p] == 0)
      raison = " MaillageObjet n'est pas dans le maillage de fond \n";
    else if (pixels[p] != 0)
      raison = " il y a surperposition \n";
    if (raison == nullptr) return true;
    std::cout << raison;
    place = 0;
    return false;
  });
  return place;
}

int ecranOld::imprimePeriodique(const Maillage& objet, unsigned a)
{
  verifieResolution();
  verifieElements(objet.donneDimension(), objet.donneNbSommets(), "ecranOld");
  const std::unique_ptr<Simplex> element = simplexDuMaillage(objet);
  const int n = objet.donneNbElementsVolumiques();
  for (int e = 0; e < n; ++e) imprimeSimplexPeriodique(*objet.donneSimplex(e, element.get()), a, pixels);
  return 1;
}

int ecranOld::imprimeSimplexPeriodique(const Simplex& element, unsigned a, std::vector<std::uint8_t>& cible) const
{
  double sommets[maxCoordonnees];
  if (!copieSommets(element, sommets)) return 1;
  const unsigned d = dimension;
  parcourtDemiPixels(sommets, [&](const double* P) {
    // Once into the box on every axis but a.
    double Q[3] = {0.0, 0.0, 0.0};
    for (unsigned l = 0; l < d; ++l) {
      Q[l] = P[l];
      if (l == a) continue;
      if (Q[l] < coinMin[l]) Q[l] += etendue[l];
      if (Q[l] > coinMin[l] + etendue[l]) Q[l] -= etendue[l];
    }
    std::uint64_t p = 0;
    if (pixelDuPoint(Q, p)) cible[p] = 1;
  });
  return 1;
}

// ---------------------------------------------------------------------------
// Advised resolution and interface measure

unsigned ecranOld::resolutionOptimale(const Maillage& fond, const Maillage& objet, unsigned k) const
{
  // The object's sides that count: all of them when it fits in the
  // background's box, else all but the last.
  const int axes = tientDans(fond, objet) == 1 ? static_cast<int>(dimension) : static_cast<int>(dimension) - 1;

  double hMax = 0.0, hMin = etendueMax;
  const int n = fond.donneNbElementsVolumiques();
  if (n > 0) {
    const std::unique_ptr<Simplex> element = simplexDuMaillage(fond);
    for (int e = 0; e < n; ++e) {
      const Simplex& s = *fond.donneSimplex(e, element.get());
      hMax = std::max(hMax, s.tailleBoiteMax());
      hMin = std::min(hMin, s.tailleBoiteMin());
    }
  }
  std::cout << "h_min = " << hMin << " ; h_max = " << hMax << std::endl;

  const std::unique_ptr<double[]> cotes(objet.dimensionsBoite());
  const int c = std::min(std::max(axes, 1), std::max(objet.donneDimension(), 0));
  double longueur = c > 0 ? cotes[0] : 0.0, epaisseur = longueur;
  for (int l = 1; l < c; ++l) {
    longueur = std::max(longueur, cotes[l]);
    epaisseur = std::min(epaisseur, cotes[l]);
  }
  std::cout << "Longueur_objet = " << longueur << " ; Epaisseur_objet =" << epaisseur << std::endl;

  const double ratio = epaisseur / hMax;
  std::cout << "ratio Epaisseur_objet/h_max = " << ratio << std::endl;
  if (ratio <= 4)
    std::cout << "!!!!!!!!!  le  Maillage de fond n'est pas assez fin : Changer de Maillage ou Deplacement de "
                 "Maillage !!!!!!  \n";

  // An object without thickness (or so thin that no grid holds it) has no
  // resolution to advise.
  const double r = std::floor(k * etendueMax / epaisseur) + 1.0;
  if (!(r <= static_cast<double>(UINT_MAX)))
    ErreurFatale("Erreur : ecranOld::resolutionOptimale : l'objet d'epaisseur %g ne tient sur aucun ecran "
                 "(resolution %g)\n",
                 epaisseur, r);
  const unsigned resolutionConseillee = std::max(static_cast<unsigned>(r), 100u);
  std::cout << "resolution optimale calculee = " << resolutionConseillee << std::endl;
  return resolutionConseillee;
}

double ecranOld::mesureInterface(const Champ& f) const
{
  const Maillage* maillage = f.getMaillage();
  if (maillage == nullptr || f.getTableauValeurs() == nullptr || f.getEntite() != 1)
    ErreurFatale("Erreur : ecranOld::mesureInterface : le champ %s n'est pas un champ par element d'un maillage\n",
                 f.getNom());
  const int n = std::min(maillage->donneNbElementsVolumiques(), f.getNbEntites());
  if (n <= 0) return 0.0;
  const std::unique_ptr<Simplex> element = simplexDuMaillage(*maillage);
  double somme = 0.0;
  for (int e = 0; e < n; ++e) {
    const double fe = f.getValeursEntite(e)[0];
    // The measure of a tetrahedron is signed by its orientation.
    somme += fe * (1.0 - fe) * std::fabs(maillage->donneSimplex(e, element.get())->calculMesure(nullptr));
  }
  return std::sqrt(somme);
}
