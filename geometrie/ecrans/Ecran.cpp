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

// An index computed in reals, brought into 64 bits (a value that is not a
// number becomes `siRien`).
std::int64_t versIndice(double x, std::int64_t siRien)
{
  if (std::isnan(x)) return siRien;
  return static_cast<std::int64_t>(std::clamp(std::trunc(x), -1.0e18, 1.0e18));
}

} // namespace

Ecran::Ecran(unsigned n, const KvPartitionnement::MaillageT& maillage)
{
  definitBoiteMaillage(maillage);
  setResolution(n);
}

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
  std::vector<double> min(d, DBL_MAX), max(d, -DBL_MAX);
  maillage.boiteEnglobante(min.data(), max.data());
  afficheBoite(min.data(), max.data(), d, "", " ");
  definitBoite(min.data(), max.data(), d, static_cast<unsigned>(std::max(maillage.donneNbSommets(), 0)));
  nbElements = maillage.donneNbElementsVolumiques();
}

int Ecran::setResolution(unsigned n)
{
  calculeGrille(n);
  dimensionnePixels();
  return 1;
}

void Ecran::verifieResolution() const
{
  if (pixels.empty()) ErreurFatale(" il faut donner une resolution -> setResolution \n");
}

int Ecran::imprimer(const ModifMaillage& objet, bool clip)
{
  verifieResolution();
  // The object's elements are read as the screen's: same dimension, same
  // vertex count.
  if (objet.donneDimension() != static_cast<int>(dimension) || objet.donneNbSommets() != static_cast<int>(nbSommets))
    ErreurFatale("Erreur : Ecran : un maillage de dimension %d a %d sommets par element ne se dessine pas sur un "
                 "ecran de dimension %u a %u sommets\n",
                 objet.donneDimension(), objet.donneNbSommets(), dimension, nbSommets);
  const std::unique_ptr<double[]> L = objet.boiteMin(), U = objet.boiteMax();
  if (!clip) {
    for (unsigned l = 0; l < dimension; ++l) {
      if (L[l] < coinMin[l] || U[l] > coinMax[l]) {
        std::cerr << "Ecran :: imprimer ( const ModifMaillage* leMaillageObjet ), "
                  << "ERROR : l'objet sort de l'Ecran !!!!!" << std::endl;
        return 0;
      }
    }
  }
  std::unique_ptr<Simplex> element(objet.creeSimplex());
  const int n = objet.donneNbElementsVolumiques();
  for (int e = 0; e < n; ++e) marqueSimplex(*objet.donneSimplex(e, element.get()), pixels);
  return 1;
}

int Ecran::imprimer(const ZoneGeometrique& forme, bool clip)
{
  verifieResolution();
  if (forme.donneDimension() < static_cast<int>(dimension))
    ErreurFatale("Erreur : Ecran : une forme %s de dimension %d ne se dessine pas sur un ecran de dimension %u\n",
                 forme.donneNom().c_str(), forme.donneDimension(), dimension);
  const std::unique_ptr<double[]> L = forme.boiteMin(), U = forme.boiteMax();
  std::int64_t lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
  for (unsigned l = 0; l < dimension; ++l) {
    lo[l] = versIndice((L[l] - coinMin[l]) / pas[l], -1);
    hi[l] = versIndice((U[l] - coinMin[l]) / pas[l], std::int64_t(resolution[l]) + 1);
    if (lo[l] < 0) {
      if (!clip) return 0;
      lo[l] = 0;
    }
    if (hi[l] > std::int64_t(resolution[l])) {
      if (!clip) return 0;
      hi[l] = std::int64_t(resolution[l]) + 1;
    }
  }
  // The point handed to the solid: three coordinates, those beyond the
  // screen's 0 (a three-dimensional solid reads them all).
  double point[3] = {0.0, 0.0, 0.0};
  const auto parcourt = [&](auto&& visite) {
    for (std::int64_t k = lo[2]; k < hi[2]; ++k)
      for (std::int64_t j = lo[1]; j < hi[1]; ++j)
        for (std::int64_t i = lo[0]; i < hi[0]; ++i) {
          const std::int64_t ijk[3] = {i, j, k};
          for (unsigned l = 0; l < dimension; ++l) point[l] = coinMin[l] + static_cast<double>(ijk[l]) * pas[l];
          if (forme.contient(point) && !visite(indice(std::uint64_t(i), std::uint64_t(j), std::uint64_t(k))))
            return false;
        }
    return true;
  };
  // Two objects may not overlap: the check draws nothing.
  if (!clip && !parcourt([&](std::uint64_t p) { return pixels[p] == 0; })) return 0;
  parcourt([&](std::uint64_t p) {
    pixels[p] = 1;
    return true;
  });
  return 1;
}

int Ecran::imprimer(const Zone& zone, bool)
{
  verifieResolution();
  // Every grid point: the extent over the step is the resolution (computed
  // in reals it may fall just short of it and lose the last row).
  const unsigned n[3] = {resolution[0], resolution[1], resolution[2]};
  double point[3] = {0.0, 0.0, 0.0};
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
  ecran.imprimer(*copie, true);
}

// ---------------------------------------------------------------------------
// Overlap and fit

bool Ecran::aucunCommun(const Ecran& autre) const
{
  const std::size_t n = std::min(pixels.size(), autre.pixels.size());
  for (std::size_t p = 0; p < n; ++p)
    if (autre.pixels[p] && pixels[p]) return false;
  return true;
}

bool Ecran::estSansRecouvrement(const ModifMaillage& objet, const Ecran& modele)
{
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

int Ecran::tientDans(const Maillage& A, const Maillage& B)
{
  const std::unique_ptr<double[]> cotesA(A.dimensionsBoite()), cotesB(B.dimensionsBoite());
  double plusGrandB = 0.0;
  for (int l = 0; l < B.donneDimension(); ++l) plusGrandB = std::max(plusGrandB, cotesB[l]);
  for (int l = 1; l < A.donneDimension(); ++l)
    if (plusGrandB > cotesA[l]) return 0;
  return 1;
}
