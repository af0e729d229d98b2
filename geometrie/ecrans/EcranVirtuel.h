#pragma once

// Raster screens: a regular grid of points over an axis-aligned box, one
// byte per grid point ("pixel", in 3-D too), 1 where an object covers the
// point. `EcranVirtuel` is what the readers of a screen see (the projection
// onto element values reads nothing else); `GrilleEcran` holds the grid that
// every screen shares: its box, steps and pixel array, the point-to-pixel
// rule and the sampling of an element.
//
// Grid point (i, j, k) lies at coinMin + (i pas[0], j pas[1], k pas[2]) (the
// first d coordinates); axis l has resolution[l] + 1 points, and the axes
// from d on have resolution 0, so a 2-D screen is one layer k = 0. Point
// (i, j, k) is stored at i + (nx + 1)(j + k (ny + 1)), in 64 bits: screens
// may hold more than 2^32 pixels.

#include <cmath>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class Maillage;
class Simplex;
class ZoneGeometrique;

class EcranVirtuel {
public:
  virtual ~EcranVirtuel() = default;

  // Number of axes (1 to 3).
  virtual unsigned getDimension() const = 0;
  // Vertices per element of the meshes drawn on the screen.
  virtual unsigned getType() const = 0;
  // The screen's own arrays (3 step counts; d values for the others).
  virtual const unsigned* getResolution() const = 0;
  virtual const double* getPas() const = 0;
  virtual const double* getOrigine() const = 0;
  virtual const double* getInversePas() const = 0;
  virtual const double* getDecalage() const = 0;
  // 0 beyond the grid on any axis, else the stored byte.
  virtual unsigned getPixel(unsigned i, unsigned j, unsigned k) const = 0;
};

// The point-to-pixel rule on one axis: u = inversePas x + decalage, plus 1
// when its fractional part exceeds 0.5 (exactly 0.5 stays), truncated toward
// zero. True, with the index, when it lies in 0..resolution (a coordinate
// that is not a number, or too far off, lies nowhere).
inline bool indicePixel(double x, double inversePas, double decalage, unsigned resolution, unsigned& indice)
{
  const double u = inversePas * x + decalage;
  // Beyond these bounds no index falls in 0..resolution (nor for a value
  // that is not a number); within them the integer conversions are exact
  // floor and truncation.
  if (!(u > -2.0 && u < static_cast<double>(resolution) + 2.0)) return false;
  // Written without branches: across the samples of an element the
  // fractional part falls either side of 0.5 at random.
  const auto tronque = static_cast<std::int64_t>(u);
  const double plancher = static_cast<double>(tronque) - static_cast<double>(u < static_cast<double>(tronque));
  const double r = u + static_cast<double>(u - plancher > 0.5);
  const auto t = static_cast<std::int64_t>(r);
  if (t < 0 || t > static_cast<std::int64_t>(resolution)) return false;
  indice = static_cast<unsigned>(t);
  return true;
}

// ceil(x) for |x| < 2^62, without the library call (the samplers ask it for
// every row of samples).
inline std::int64_t plafond(double x)
{
  const auto t = static_cast<std::int64_t>(x);
  return t + static_cast<std::int64_t>(static_cast<double>(t) < x);
}

// The sample points of an element of M vertices (M - 1 <= 3 barycentric
// directions, D coordinates each): along the edges from vertex 0, about one
// sample per `fraction` of a pixel step. Vertex v gets
// c_v = ceil(max over the axes of |V(v) - V0| / (fraction pas)) divisions;
// the weights (l1, l2, l3) = (a / c1, b / c2, c / c3) run over
// a = 0..c1, b = 0..ceil(c2 (1 - l1)), c = 0..ceil(c3 (1 - l1 - l2)), and a
// sample is taken where l0 = 1 - l1 - l2 - l3 > -0.00001. An element with a
// vertex equal to vertex 0 has no sample. `visite` receives each sample
// point (D values); a visitor that answers a bool stops the walk by
// answering false.
template <int M, int D, class Visite>
void parcourtEchantillonsFixes(const double* sommets, const double* pas, double fraction, Visite&& visite)
{
  constexpr int directions = M - 1;
  double c[4] = {1.0, 1.0, 1.0, 1.0};
  for (int v = 1; v < M; ++v) {
    double plusGrand = 0.0;
    for (int l = 0; l < D; ++l)
      plusGrand = std::fmax(plusGrand, std::fabs(sommets[v * D + l] - sommets[l]) / (fraction * pas[l]));
    // A vertex on vertex 0 (or a count that means nothing): no sample.
    if (!(plusGrand > 0.0 && plusGrand < 9.0e15)) return;
    c[v] = static_cast<double>(plafond(plusGrand));
  }
  double P[D];
  // False when the visitor asks to stop.
  const auto echantillon = [&](double l1, double l2, double l3) -> bool {
    const double l[4] = {1.0 - l1 - l2 - l3, l1, l2, l3};
    if (!(l[0] > -0.00001)) return true;
    for (int k = 0; k < D; ++k) {
      double s = 0.0;
      for (int v = 0; v < M; ++v) s += l[v] * sommets[v * D + k];
      P[k] = s;
    }
    if constexpr (std::is_same_v<decltype(visite(static_cast<const double*>(P))), bool>) {
      return visite(static_cast<const double*>(P));
    } else {
      visite(static_cast<const double*>(P));
      return true;
    }
  };
  const auto n1 = static_cast<std::int64_t>(c[1]);
  for (std::int64_t a = 0; a <= n1; ++a) {
    const double l1 = static_cast<double>(a) / c[1];
    const std::int64_t n2 = directions > 1 ? plafond(c[2] * (1.0 - l1)) : 0;
    for (std::int64_t b = 0; b <= n2; ++b) {
      const double l2 = static_cast<double>(b) / c[2];
      const std::int64_t n3 = directions > 2 ? plafond(c[3] * (1.0 - l1 - l2)) : 0;
      for (std::int64_t e = 0; e <= n3; ++e)
        if (!echantillon(l1, l2, static_cast<double>(e) / c[3])) return;
    }
  }
}

// The same for m vertices of d coordinates known at run time (1 to 3 axes,
// 2 to 4 vertices; other shapes have no sample).
template <class Visite>
void parcourtEchantillons(const double* sommets, int m, int d, const double* pas, double fraction, Visite&& visite)
{
  switch (10 * m + d) {
  case 21: parcourtEchantillonsFixes<2, 1>(sommets, pas, fraction, visite); break;
  case 22: parcourtEchantillonsFixes<2, 2>(sommets, pas, fraction, visite); break;
  case 23: parcourtEchantillonsFixes<2, 3>(sommets, pas, fraction, visite); break;
  case 32: parcourtEchantillonsFixes<3, 2>(sommets, pas, fraction, visite); break;
  case 33: parcourtEchantillonsFixes<3, 3>(sommets, pas, fraction, visite); break;
  case 43: parcourtEchantillonsFixes<4, 3>(sommets, pas, fraction, visite); break;
  default: break;
  }
}

class GrilleEcran : public EcranVirtuel {
public:
  GrilleEcran() = default;
  GrilleEcran(const GrilleEcran&) = delete;
  GrilleEcran& operator=(const GrilleEcran&) = delete;

  unsigned getDimension() const override { return dimension; }
  unsigned getType() const override { return nbSommets; }
  const unsigned* getResolution() const override { return resolution; }
  const double* getPas() const override { return pas.data(); }
  const double* getOrigine() const override { return origine.data(); }
  const double* getInversePas() const override { return inversePas.data(); }
  const double* getDecalage() const override { return decalage.data(); }
  unsigned getPixel(unsigned i, unsigned j, unsigned k) const override;

  // Copies the corners and sets the extents; the steps are 0 and there is
  // no resolution yet. A box whose largest extent is not positive ends the
  // run ("Erreur : Ecran : boite de taille nulle", status 1).
  void definitBoite(const double* coinInferieur, const double* coinSuperieur, unsigned d, unsigned sommets);
  // Every pixel 0.
  void efface();
  // A copy of the pixel array.
  std::vector<std::uint8_t> donnePixels() const { return pixels; }

  // 1 when the largest side of B's box exceeds no side of A's box from the
  // second axis on (A's first axis is not compared), else 0.
  static int tientDans(const Maillage& A, const Maillage& B);

  std::uint64_t indice(std::uint64_t i, std::uint64_t j, std::uint64_t k) const
  {
    return i + (std::uint64_t(resolution[0]) + 1) * (j + k * (std::uint64_t(resolution[1]) + 1));
  }
  // (nx + 1)(ny + 1)(nz + 1).
  std::uint64_t nombrePixels() const;
  // The most pixels a table is given (one byte each): a finer grid, which a
  // resolution from a data file can ask for, is refused like one that does
  // not fit in memory, before anything is filled.
  static constexpr std::uint64_t nbPixelsMaxTable = std::uint64_t(1) << 31;
  // The pixel of the point, when it belongs to the screen (inline: the
  // samplers ask it for every sample).
  bool pixelDuPoint(const double* point, std::uint64_t& position) const
  {
    unsigned ijk[3] = {0, 0, 0};
    for (unsigned l = 0; l < dimension; ++l)
      if (!indicePixel(point[l], inversePas[l], decalage[l], resolution[l], ijk[l])) return false;
    position = indice(ijk[0], ijk[1], ijk[2]);
    return true;
  }

  // Exports of the pixels, for inspection (ImagesEcran.cpp). Files go
  // through a temporary renamed over the target; one that cannot be written
  // ends the run ("Erreur : <file> ...", status 1).
  // The screen projected on a plane: image column trunc(i ax + j ay + k az)
  // and row trunc(i bx + j by + k bz) of every set pixel (single
  // precision), as an ASCII PPM whose covered points are red by their count
  // and the others blue; pixels sent outside the image are skipped.
  void ecritProjectionPPM(std::ostream& flux, float ax, float bx, float ay, float by, float az, float bz) const;
  void ecritProjectionPPM(const std::string& fichier, float ax, float bx, float ay, float by, float az,
                          float bz) const;
  // One ASCII PPM per plane k (set pixels white), "<prefixe><k>.ppm" with k
  // on as many digits as nz + 1 has plus two, listed with their ".png"
  // names in "<prefixe>.list". Line i of a plane image holds the pixels
  // (i, 0..ny, k): the image is ny + 1 wide and nx + 1 high.
  void ecritCoupesPPM(const std::string& prefixe) const;
  // "Voxel Data File": four header lines, then one byte (0 or 1) per pixel,
  // x slowest and z fastest. Returns 0.
  int ecritVoxels(const std::string& fichier) const;

  const double* donneCoinMin() const { return coinMin.data(); }
  const double* donneCoinMax() const { return coinMax.data(); }
  const double* donneEtendue() const { return etendue.data(); }
  double donneEtendueMax() const { return etendueMax; }
  unsigned donneNbPixelsMax() const { return nbPixelsMax; }
  double donnePixelsParUnite() const { return pixelsParUnite; }
  int donneNbElements() const { return nbElements; }
  std::uint8_t pixel(std::uint64_t position) const { return pixels[position]; }

protected:
  // The vertex coordinates of an element the samplers take: at most 4
  // vertices of 3 coordinates.
  static constexpr int maxCoordonnees = 12;

  // The grid of n pixels along the largest extent, with its console lines
  // (thin axes, then the resolution of every axis); the pixel array is the
  // caller's to resize.
  void calculeGrille(unsigned n);
  // The step count of axis l for n pixels along the largest extent, before
  // the thin-axis rule: calculeGrille ends the run when it reaches 2^32 - 1.
  double pixelsSurAxe(unsigned n, unsigned l) const { return std::ceil(n / etendueMax * etendue[l]); }
  // The pixel array resized to the grid, new entries 0, old ones kept. A
  // grid that the memory cannot hold ends the run.
  void dimensionnePixels() { dimensionne(pixels, 0); }
  // An array of the grid's size (the pixels, or another array of the same
  // index), new entries `valeur`, old ones kept.
  void dimensionne(std::vector<std::uint8_t>& tableau, std::uint8_t valeur);
  // The same for a caller that must not stop: false, the array unchanged,
  // when the memory cannot hold the grid.
  bool essaieDimensionner(std::vector<std::uint8_t>& tableau, std::uint8_t valeur);
  // Ends the run when the screen has no pixels yet.
  void verifieResolution() const;
  // Ends the run when the mesh's elements are not the screen's (dimension
  // and vertex count); `ecran` names the screen's class in the message.
  void verifieElements(int dimensionMaillage, int sommetsMaillage, const char* ecran) const;
  // True when the box [L, U] leaves the screen's box on some axis.
  bool sortDeLaBoite(const double* L, const double* U) const;
  // Marks the samples of the element (half-pixel steps) in `cible`, an
  // array of the grid's size. The element's vertex count is the screen's.
  void marqueSimplex(const Simplex& element, std::vector<std::uint8_t>& cible) const;
  // The element's nbSommets vertices, `dimension` coordinates each, copied
  // into `sommets` for the samplers; false for an element of another shape
  // than the screen's meshes.
  bool copieSommets(const Simplex& element, double (&sommets)[maxCoordonnees]) const;
  // The half-pixel samples of the vertices handed to `visite` (see
  // parcourtEchantillonsFixes).
  template <class Visite>
  void parcourtDemiPixels(const double* sommets, Visite&& visite) const
  {
    parcourtEchantillons(sommets, static_cast<int>(nbSommets), static_cast<int>(dimension), pas.data(), 0.5,
                         std::forward<Visite>(visite));
  }
  // The grid points of the solid's index box that it contains set to 1
  // (upper bounds excluded). An upper index beyond resolution + `debord`
  // leaves the grid: refused unclipped, cut to resolution + 1 clipped; a
  // lower index below 0 likewise. Unclipped, a contained point already set
  // is refused. 1 when drawn, 0 when refused (nothing drawn).
  int dessineForme(const ZoneGeometrique& forme, bool clip, unsigned debord);

  unsigned dimension = 0;
  unsigned nbSommets = 0;
  int nbElements = 0;  // of the mesh the screen is built on; stored only
  std::vector<double> etendue;
  double etendueMax = 0.0;
  std::vector<double> coinMin;
  std::vector<double> coinMax;
  unsigned nbPixelsMax = 0;
  double pixelsParUnite = 0.0;
  unsigned resolution[3] = {0, 0, 0};
  std::vector<std::uint8_t> pixels;
  std::vector<double> pas;
  std::vector<double> origine;
  std::vector<double> inversePas;
  std::vector<double> decalage;
};
