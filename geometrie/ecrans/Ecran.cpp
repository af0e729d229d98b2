/*
 * Builds a raster screen over a mesh's box and draws meshes, solids and zones on it by setting
 * bytes to 1. The box is fixed before the resolution, since the grid is computed from it; drawing
 * then writes into the pixel array inherited from GrilleEcran. Periodic copies go back through the
 * same drawing calls with clipping on. The overlap tests draw on a second screen with the model's
 * grid and compare the two arrays byte by byte.
 */
#include "geometrie/ecrans/Ecran.h"

#include "geometrie/ecrans/Forme.h"
#include "geometrie/ecrans/ModifMaillage.h"
#include "geometrie/zones/Zone.h"
#include "maillage/Maillage.h"
#include "maillage/Simplex.h"
#include "parallele/MaillageT.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cfloat>
#include <iostream>
#include <memory>

namespace {

// The box line of a mesh: coordinates separated by `separateur`, or each
// followed by `suivant`.
void afficheBoite(const double* min, const double* max, unsigned d, const char* separateur, const char* suivant)
{
  // One caller passes " , " as separator and the other a space as suffix, so the corner (0, 1)
  // prints as "0 , 1" or as "0 1 ".
  const auto coordonnees = [&](const double* x) {
    for (unsigned l = 0; l < d; ++l) {
      if (l > 0) std::cout << separateur;
      std::cout << x[l] << suivant;
    }
  };
  std::cout << " Maillage fond       Min : (";
  coordonnees(min);
  std::cout << " ) " << "    ;     Max : (";
  coordonnees(max);
  std::cout << " )" << std::endl;
}

} // namespace

Ecran::Ecran(unsigned n, const KvPartitionnement::MaillageT& maillage)
{
  definitBoiteMaillage(maillage);
  setResolution(n);
}

// The base class cannot be copied, so the grid is computed again from the model's box and pixel
// count; equal grids give every point the same position in both arrays.
Ecran::Ecran(const Ecran& modele) : GrilleEcran()
{
  definitBoite(modele.coinMin.data(), modele.coinMax.data(), modele.dimension, modele.nbSommets);
  nbElements = modele.nbElements;
  setResolution(modele.nbPixelsMax);
}

void Ecran::definitBoiteMaillage(const KvPartitionnement::MaillageT& maillage)
{
  const unsigned d = static_cast<unsigned>(std::max(maillage.donneDimension(), 0));
  std::vector<double> min(d), max(d);
  maillage.calculeBoiteLocale(min.data(), max.data());
  afficheBoite(min.data(), max.data(), d, " , ", "");
  definitBoite(min.data(), max.data(), d, static_cast<unsigned>(std::max(maillage.donneNbSommets(), 0)));
  nbElements = maillage.nbElementsLocaux();
}

void Ecran::definitBoiteMaillage(const Maillage& maillage)
{
  const unsigned d = static_cast<unsigned>(std::max(maillage.donneDimension(), 0));
  // The corners start inverted: if the mesh leaves them so, the extent is negative and
  // definitBoite ends the run.
  std::vector<double> min(d, DBL_MAX), max(d, -DBL_MAX);
  maillage.boiteEnglobante(min.data(), max.data());
  afficheBoite(min.data(), max.data(), d, "", " ");
  definitBoite(min.data(), max.data(), d, static_cast<unsigned>(std::max(maillage.donneNbSommets(), 0)));
  nbElements = maillage.donneNbElementsVolumiques();
}

int Ecran::setResolution(unsigned n)
{
  // The grid comes first because the array's size is taken from it. Old bytes keep their position,
  // not their point: going from 4 to 8 steps along x, position 5 changes from (0, 1) to (5, 0).
  calculeGrille(n);
  dimensionnePixels();
  return 1;
}

int Ecran::imprimer(const ModifMaillage& objet, bool clip)
{
  verifieResolution();
  // The object's elements are read as the screen's: same dimension, same
  // vertex count.
  verifieElements(objet.donneDimension(), objet.donneNbSommets(), "Ecran");
  const std::unique_ptr<double[]> L = objet.boiteMin(), U = objet.boiteMax();
  if (!clip && sortDeLaBoite(L.get(), U.get())) {
    std::cerr << "Ecran :: imprimer ( const ModifMaillage* leMaillageObjet ), "
              << "ERROR : l'objet sort de l'Ecran !!!!!" << std::endl;
    return 0;
  }
  std::unique_ptr<Simplex> element(objet.creeSimplex());
  const int n = objet.donneNbElementsVolumiques();
  // Clipping happens in marqueSimplex, which drops samples off the grid. Pixels already set are
  // not checked here, unlike for solids.
  for (int e = 0; e < n; ++e) marqueSimplex(*objet.donneSimplex(e, element.get()), pixels);
  return 1;
}

int Ecran::imprimer(const ZoneGeometrique& forme, bool clip) { return dessineForme(forme, clip, 0); }

int Ecran::imprimer(const Zone& zone, bool)
{
  verifieResolution();
  // Every grid point: the extent over the step is the resolution (computed
  // in reals it may fall just short of it and lose the last row).
  const unsigned n[3] = {resolution[0], resolution[1], resolution[2]};
  double point[3] = {0.0, 0.0, 0.0};
  // Axes beyond the screen's dimension have resolution 0, so their loop runs once and their
  // coordinate stays 0.
  for (std::uint64_t k = 0; k <= n[2]; ++k)
    for (std::uint64_t j = 0; j <= n[1]; ++j)
      for (std::uint64_t i = 0; i <= n[0]; ++i) {
        const std::uint64_t ijk[3] = {i, j, k};
        for (unsigned l = 0; l < dimension; ++l) point[l] = coinMin[l] + static_cast<double>(ijk[l]) * pas[l];
        if (zone.Contiens_tu(point, 3)) pixels[indice(i, j, k)] = 1;
      }
  return 1;
}

// ---------------------------------------------------------------------------
// Periodic copies

void Ecran::imprimePeriodique(const double* P, const double* Q, const ModifMaillage& objet, unsigned a, Ecran& ecran)
{
  std::cout << " impression periodique \n";
  const unsigned d = ecran.dimension;
  const std::unique_ptr<double[]> L = objet.boiteMin(), U = objet.boiteMax();
  std::vector<double> s(d, 0.0);
  std::vector<unsigned> axes;
  for (unsigned l = 0; l < d; ++l) {
    if (l == a) continue;
    axes.push_back(l);
    // With P = 0 and Q = 10, an object spanning 9 to 11 gets the shift -10, and its copy spans -1
    // to 1.
    if (U[l] > Q[l]) s[l] = -(Q[l] - P[l]);
    if (L[l] < P[l]) s[l] = Q[l] - P[l];
  }
  std::vector<double> v(d, 0.0);
  for (unsigned l : axes) {
    if (s[l] == 0.0) continue;
    std::fill(v.begin(), v.end(), 0.0);
    v[l] = s[l];
    imprimeCopieTranslatee(objet, v.data(), ecran);
  }
  if (d == 3 && axes.size() == 2 && s[axes[0]] != 0.0 && s[axes[1]] != 0.0) {
    std::fill(v.begin(), v.end(), 0.0);
    v[axes[0]] = s[axes[0]];
    v[axes[1]] = s[axes[1]];
    imprimeCopieTranslatee(objet, v.data(), ecran);
  }
}

void Ecran::imprimePeriodique(const double* P, const double* Q, const ZoneGeometrique& forme, unsigned a,
                              Ecran& ecran, double marge)
{
  std::cout << " impression periodique \n";
  const unsigned d = ecran.dimension;
  const std::unique_ptr<double[]> L = forme.boiteMin(), U = forme.boiteMax();
  const double w = 2.0 * marge;
  std::vector<double> bas(d, 0.0), haut(d, 0.0);
  std::vector<unsigned> axes;
  for (unsigned l = 0; l < d; ++l) {
    if (l == a) continue;
    axes.push_back(l);
    const double periode = Q[l] - P[l];
    // With P = 0, Q = 10 and a margin of 0.5, w is 1: a solid spanning 8.5 to 9.5 goes past 9, and
    // its copy, shifted by -9, spans -0.5 to 0.5. The two directions are stored apart, so a solid
    // near both faces gets a copy for each.
    if (U[l] > Q[l] - w) bas[l] = w - periode;
    if (L[l] < P[l] + w) haut[l] = periode - w;
  }
  std::vector<double> v(d, 0.0);
  const auto copie = [&](const std::vector<double>& decalages, std::initializer_list<unsigned> sur) {
    std::fill(v.begin(), v.end(), 0.0);
    for (unsigned l : sur) v[l] = decalages[l];
    imprimeCopieTranslatee(forme, v.data(), ecran);
  };
  for (unsigned l : axes)
    if (bas[l] != 0.0) copie(bas, {l});
  for (unsigned l : axes)
    if (haut[l] != 0.0) copie(haut, {l});
  if (d == 3 && axes.size() == 2) {
    if (bas[axes[0]] != 0.0 && bas[axes[1]] != 0.0) copie(bas, {axes[0], axes[1]});
    if (haut[axes[0]] != 0.0 && haut[axes[1]] != 0.0) copie(haut, {axes[0], axes[1]});
  }
}

void Ecran::imprimeCopieTranslatee(const ModifMaillage& objet, const double* vecteur, Ecran& ecran)
{
  ModifMaillage copie(objet);
  copie.translater(vecteur);
  ecran.imprimer(copie, true);
}

void Ecran::imprimeCopieTranslatee(const ZoneGeometrique& forme, const double* vecteur, Ecran& ecran)
{
  std::unique_ptr<ZoneGeometrique> copie(forme.clone());
  copie->translater(vecteur);
  // Clipping also turns off the overlap check in dessineForme, so the copy may cover pixels
  // already set.
  ecran.imprimer(*copie, true);
}

// ---------------------------------------------------------------------------
// Overlap

bool Ecran::aucunCommun(const Ecran& autre) const
{
  // Equal positions mean equal points only when both grids match, as they do for a screen built
  // from the model.
  const std::size_t n = std::min(pixels.size(), autre.pixels.size());
  for (std::size_t p = 0; p < n; ++p)
    if (autre.pixels[p] && pixels[p]) return false;
  return true;
}

bool Ecran::estSansRecouvrement(const ModifMaillage& objet, const Ecran& modele)
{
  // Drawing on a separate screen leaves the model untouched whatever the answer. The test works on
  // pixels: parts outside the box are ignored, and two objects sharing a single grid point
  // overlap.
  Ecran essai(modele);
  essai.imprimer(objet, true);
  return modele.aucunCommun(essai);
}

bool Ecran::estSansRecouvrement(const ZoneGeometrique& forme, const Ecran& modele)
{
  Ecran essai(modele);
  essai.imprimer(forme, true);
  return modele.aucunCommun(essai);
}
