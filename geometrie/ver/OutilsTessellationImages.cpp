// Voxel images of OutilsTessellation.
#include "geometrie/ver/OutilsTessellation.h"

#include "utilitaires/Aleatoire.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

// The voxel grid over the box: counts per axis, strides of the linear index.
struct GrilleVoxels
{
  int d;
  double h;
  long long n[3] = {1, 1, 1};
  long long pas[3] = {1, 1, 1};
  long long total = 1;
  const double* L;

  GrilleVoxels(int d, const double* L, double h, const char* fichier) : d(d), h(h), L(L)
  {
    if (!(h > 0.0) || !std::isfinite(h))
      ErreurFatale("Erreur : image \"%s\" : la taille de voxel %g n'est pas un reel positif\n", fichier, h);
    for (int k = 0; k < d; ++k) {
      const double nk = std::ceil(L[k] / h);
      if (!std::isfinite(nk) || nk < 0.0 || nk > static_cast<double>(std::numeric_limits<int>::max()))
        ErreurFatale("Erreur : image \"%s\" : trop de voxels le long de l'axe %d\n", fichier, k + 1);
      n[k] = static_cast<long long>(nk);
    }
    for (int k = 0; k < d; ++k) {
      pas[k] = total;
      total *= n[k];
      // The linear index and the fronts are 32-bit.
      if (total > std::numeric_limits<int>::max())
        ErreurFatale("Erreur : image \"%s\" : %lld voxels et plus, trop pour une image\n", fichier, total);
    }
  }

  // The voxel holding x; a point on the far face, or outside the box, takes
  // the nearest voxel of the grid.
  long long graine(const double* x) const
  {
    long long indice = 0;
    for (int k = 0; k < d; ++k) {
      double t = std::trunc(x[k] / h);
      if (!(t >= 0.0)) t = 0.0;
      long long i = t > static_cast<double>(n[k] - 1) ? n[k] - 1 : static_cast<long long>(t);
      indice += i * pas[k];
    }
    return indice;
  }

  void afficheNote(const char* premiereLigne) const
  {
    std::printf("%s\n", premiereLigne);
    std::printf("Type de données: unsigned char, 8bits\n");
    std::printf("Nombre de pixels: ");
    for (int k = 0; k < d; ++k) std::printf("%lld ", n[k]);
    std::printf("\n");
  }
};

// Grows every site in turn from its seed through the voxels no site claimed
// yet, by fronts over the 3^d - 1 neighbours; `accepte`(j, centre, visite)
// decides each candidate. Returns the owner of each voxel (-1 for none).
template <class Test>
std::vector<int> remplitVoxels(const GrilleVoxels& g, int N, const double* x, Test accepte)
{
  const int d = g.d;
  std::vector<int> proprietaire(g.total, -1);
  std::vector<char> pris(g.total, 0);
  std::vector<int> front, suivant;
  int decalages = 1;
  for (int k = 0; k < d; ++k) decalages *= 3;
  if (g.total == 0) return proprietaire;
  for (int j = 0; j < N; ++j) {
    const long long s = g.graine(x + static_cast<std::size_t>(j) * d);
    proprietaire[s] = j;
    pris[s] = 1;
    front.assign(1, static_cast<int>(s));
    while (!front.empty()) {
      suivant.clear();
      for (int v : front) {
        long long i[3] = {0, 0, 0};
        long long reste = v;
        for (int k = d - 1; k >= 0; --k) {
          i[k] = reste / g.pas[k];
          reste -= i[k] * g.pas[k];
        }
        for (int p = 0; p < decalages; ++p) {
          int o[3] = {0, 0, 0};
          bool zero = true;
          for (int k = 0, q = p; k < d; ++k, q /= 3) {
            o[k] = q % 3 - 1;
            zero = zero && o[k] == 0;
          }
          if (zero) continue;
          double c[3];
          bool dedans = true;
          long long candidat = v;
          for (int k = 0; k < d; ++k) {
            c[k] = (static_cast<double>(i[k]) + 0.5 + o[k]) * g.h;
            dedans = dedans && c[k] >= 0.0 && c[k] <= g.L[k];
            candidat += o[k] * g.pas[k];
          }
          if (!dedans || pris[candidat]) continue;
          if (!accepte(j, c, v)) continue;
          proprietaire[candidat] = j;
          pris[candidat] = 1;
          suivant.push_back(static_cast<int>(candidat));
        }
      }
      front.swap(suivant);
    }
  }
  return proprietaire;
}

double distanceSites(const double* a, const double* b, int d)
{
  double s = 0.0;
  for (int k = 0; k < d; ++k) s += (a[k] - b[k]) * (a[k] - b[k]);
  return std::sqrt(s);
}

// Only the master writes; a failed write leaves the old image in place.
void ecritImage(const char* nom, const std::string& octets)
{
  if (!ecritFichierAtomique(nom, octets)) Avertissement("Attention : l'image \"%s\" n'a pas pu etre ecrite\n", nom);
}

} // namespace

int OutilsTessellation::ecritImageGrains(int d, const double* L, int N, const double* x, const double* r, double h)
{
  const GrilleVoxels g(d, L, h, "GrainsInitiaux.raw");
  const std::vector<int> proprietaire = remplitVoxels(g, N, x, [&](int j, const double* c, long long) {
    return distanceSites(c, x + static_cast<std::size_t>(j) * d, d) <= r[j];
  });
  std::vector<int> couleur(N);
  for (int j = 0; j < N; ++j) couleur[j] = 253 * tirageAleatoire() / 32767;
  std::string octets(static_cast<std::size_t>(g.total), '\0');
  for (long long v = 0; v < g.total; ++v)
    if (proprietaire[v] >= 0) octets[v] = static_cast<char>(couleur[proprietaire[v]] + 1);
  ecritImage("GrainsInitiaux.raw", octets);
  g.afficheNote("Pour lecture du fichier MicroInitiale.raw:");
  return 0;
}

int OutilsTessellation::ecritImageStructure(int d, const double* L, int N, const double* x, const int* m,
                                            const std::vector<std::vector<int>>& V, const double* w, double h,
                                            int choix)
{
  const GrilleVoxels g(d, L, h, choix == 1 ? "JoinsStructureInitiale.raw" : "StructureInitiale.raw");
  std::string joints(static_cast<std::size_t>(g.total), static_cast<char>(255));
  // The bisector tests of the site being grown, prepared once per site:
  // the unit vector towards each neighbour and the distance to the bisector.
  int siteCourant = -1;
  std::vector<double> directions, seuils;
  const std::vector<int> proprietaire = remplitVoxels(g, N, x, [&](int j, const double* c, long long visite) {
    const double* xj = x + static_cast<std::size_t>(j) * d;
    if (distanceSites(c, xj, d) <= w[j]) return true;
    if (j != siteCourant) {
      siteCourant = j;
      directions.assign(static_cast<std::size_t>(m[j]) * d, 0.0);
      seuils.assign(m[j], 0.0);
      for (int q = 0; q < m[j]; ++q) {
        const int k = V[j][q];
        const double* xk = x + static_cast<std::size_t>(k) * d;
        const double D = distanceSites(xk, xj, d);
        for (int a = 0; a < d; ++a) directions[q * d + a] = (xk[a] - xj[a]) / D;
        seuils[q] = 0.5 * (D + (w[j] * w[j] - w[k] * w[k]) / D);
      }
    }
    for (int q = 0; q < m[j]; ++q) {
      double s = 0.0;
      for (int a = 0; a < d; ++a) s += directions[q * d + a] * (c[a] - xj[a]);
      const double t = seuils[q];
      if ((s - t) * (-t) < 0.0) {
        joints[visite] = 0;
        return false;
      }
    }
    return true;
  });
  if (choix != 1) {
    std::vector<int> couleur(N);
    for (int j = 0; j < N; ++j) couleur[j] = 254 * tirageAleatoire() / 32767;
    // 255, which no cell colour takes, for a voxel no cell claimed.
    std::string octets(static_cast<std::size_t>(g.total), static_cast<char>(255));
    for (long long v = 0; v < g.total; ++v)
      if (proprietaire[v] >= 0) octets[v] = static_cast<char>(couleur[proprietaire[v]]);
    ecritImage("StructureInitiale.raw", octets);
  }
  if (choix != 0) ecritImage("JoinsStructureInitiale.raw", joints);
  g.afficheNote("Pour lecture des fichiers raw:");
  return 0;
}
