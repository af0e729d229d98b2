// Voxel images of OutilsTessellation.
#include "geometrie/ver/OutilsTessellation.h"

#include "utilitaires/Aleatoire.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"

#include <algorithm>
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
// yet, by fronts over the 3^d - 1 neighbours; `accepte`(j, centre, reste,
// out marge of the candidate) decides each candidate from its centre, and
// `refus`(visite) is told of every refusal met from the front voxel
// `visite`. Returns the owner of each voxel (-1 for none).
//
// The marge of an accepted voxel is a lower bound of the distance from its
// centre to the site's cell boundary (-infinity when unknown); `reste` is
// the front voxel's marge less the distance between the two centres (with
// a slack for rounding, relative to the largest coordinate met), so that a
// test may accept the candidate at once when it is positive.
//
// A site's answer for a voxel depends on the voxel alone, so a voxel the
// growing site refused stays marked so while that site grows: the front
// voxels around it meet the same refusal without the test.
template <class Test, class Refus>
std::vector<int> remplitVoxels(const GrilleVoxels& g, int N, const double* x, Test accepte, Refus refus)
{
  const int d = g.d;
  std::vector<int> proprietaire(g.total, -1);
  // A byte per voxel, which the growth reads far more often than the owner:
  // claimed (exactly when owned), refused by the site growing, or neither.
  enum : char { libre = 0, pris = 1, refuse = 2 };
  std::vector<char> etat(g.total, libre);
  std::vector<int> refuses;  // the voxels the growing site refused
  if (g.total == 0) return proprietaire;
  // Per axis, for the voxel indices -1 .. n_k: the centre coordinate, and
  // whether it lies in the box (a centre on a face does).
  std::vector<double> centres[3];
  std::vector<char> dedans[3];
  for (int k = 0; k < 3; ++k) {
    const long long nk = k < d ? g.n[k] : 1;
    centres[k].resize(nk + 2);
    dedans[k].resize(nk + 2);
    for (long long q = -1; q <= nk; ++q) {
      const double c = (static_cast<double>(q) + 0.5) * g.h;
      centres[k][q + 1] = c;
      dedans[k][q + 1] = k < d ? c >= 0.0 && c <= g.L[k] : q == 0;
    }
  }
  // A voxel of a front: its linear index and its indices per axis.
  struct Voxel
  {
    int v, i[3];
    double marge;
  };
  std::vector<Voxel> front, suivant;
  const int bas2 = d == 3 ? -1 : 0, haut2 = d == 3 ? 1 : 0;
  double echelle = 0.0;
  for (int k = 0; k < d; ++k) echelle = std::max(echelle, std::fabs(g.L[k]));
  for (long long q = 0; q < static_cast<long long>(N) * d; ++q) echelle = std::max(echelle, std::fabs(x[q]));
  // The distance between the centres of voxels k axes apart.
  double ecartCentres[4];
  for (int k = 0; k < 4; ++k) ecartCentres[k] = g.h * std::sqrt(static_cast<double>(k)) * (1 + 1e-12) + 1e-12 * echelle;
  for (int j = 0; j < N; ++j) {
    const long long s = g.graine(x + static_cast<std::size_t>(j) * d);
    proprietaire[s] = j;
    etat[s] = pris;
    Voxel germe{static_cast<int>(s), {0, 0, 0}, -std::numeric_limits<double>::infinity()};
    long long reste = s;
    for (int k = d - 1; k >= 0; --k) {
      germe.i[k] = static_cast<int>(reste / g.pas[k]);
      reste -= germe.i[k] * g.pas[k];
    }
    front.assign(1, germe);
    while (!front.empty()) {
      suivant.clear();
      for (const Voxel& visite : front) {
        // The neighbours in the box no site has claimed, as bits in the
        // order of p = 0 .. 26 (offset o_k = digit k of p in base 3, minus
        // 1, first axis fastest): read at once, then taken in that order.
        // Claims made while this voxel is visited are of these neighbours
        // themselves, so the bits stay true.
        unsigned libres = 0, refusees = 0;
        const bool gauche = dedans[0][visite.i[0]], droite = dedans[0][visite.i[0] + 2];
        for (int o2 = bas2; o2 <= haut2; ++o2) {
          if (!dedans[2][visite.i[2] + o2 + 1]) continue;
          for (int o1 = -1; o1 <= 1; ++o1) {
            if (!dedans[1][visite.i[1] + o1 + 1]) continue;
            const char* rangee = etat.data() + visite.v + o1 * g.pas[1] + o2 * g.pas[2];
            const int bit = 3 * (o1 + 1) + 9 * (o2 + 1);
            for (int o0 = -1; o0 <= 1; ++o0) {
              if ((o0 < 0 && !gauche) || (o0 > 0 && !droite)) continue;
              libres |= static_cast<unsigned>(rangee[o0] == libre) << (bit + o0 + 1);
              refusees |= static_cast<unsigned>(rangee[o0] == refuse);
            }
          }
        }
        if (refusees != 0) refus(visite.v);
        while (libres != 0) {
          const int p = __builtin_ctz(libres);
          libres &= libres - 1;
          const int o0 = p % 3 - 1, o1 = p / 3 % 3 - 1, o2 = p / 9 - 1;
          const int q0 = visite.i[0] + o0, q1 = visite.i[1] + o1, q2 = visite.i[2] + o2;
          const long long candidat = visite.v + o0 + o1 * g.pas[1] + o2 * g.pas[2];
          const double c[3] = {centres[0][q0 + 1], centres[1][q1 + 1], centres[2][q2 + 1]};
          double marge = -std::numeric_limits<double>::infinity();
          const int axes = (o0 != 0) + (o1 != 0) + (o2 != 0);
          if (!accepte(j, c, visite.marge - ecartCentres[axes], marge)) {
            etat[candidat] = refuse;
            refuses.push_back(static_cast<int>(candidat));
            refus(visite.v);
            continue;
          }
          proprietaire[candidat] = j;
          etat[candidat] = pris;
          suivant.push_back(Voxel{static_cast<int>(candidat), {q0, q1, q2}, marge});
        }
      }
      front.swap(suivant);
    }
    for (int v : refuses) etat[v] = libre;
    refuses.clear();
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
  const std::vector<int> proprietaire = remplitVoxels(
      g, N, x,
      [&](int j, const double* c, double, double&) {
        return distanceSites(c, x + static_cast<std::size_t>(j) * d, d) <= r[j];
      },
      [](long long) {});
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
  // the unit vector towards each neighbour (a row per axis) and the distance
  // to the bisector. A candidate passes only when every test passes, so the
  // order of the tests is free: the neighbour that failed last is tried
  // first, then all of them at once.
  int siteCourant = -1, dernierEchec = 0;
  std::vector<double> directions[3], seuils;
  // Per neighbour, the side of the site's bisector: 1 when it lies beyond
  // the site, -1 behind it. A bisector through the site itself (t = 0)
  // never refuses a voxel and is left out.
  std::vector<double> cotes;
  const std::vector<int> proprietaire = remplitVoxels(
      g, N, x,
      [&](int j, const double* c, double reste, double& marge) {
        // Every bisector test passes here, whatever the radius test says.
        if (reste > 0.0) {
          marge = reste;
          return true;
        }
        const double* xj = x + static_cast<std::size_t>(j) * d;
        double e[3] = {0.0, 0.0, 0.0}, carre = 0.0;
        for (int a = 0; a < d; ++a) {
          e[a] = c[a] - xj[a];
          carre += e[a] * e[a];
        }
        // Within the site's own radius (the square root is 0 only for 0).
        if (w[j] > 0.0 ? std::sqrt(carre) <= w[j] : w[j] == 0.0 && carre == 0.0) return true;
        if (j != siteCourant) {
          siteCourant = j;
          dernierEchec = 0;
          for (int a = 0; a < 3; ++a) directions[a].clear();
          seuils.clear();
          cotes.clear();
          for (int q = 0; q < m[j]; ++q) {
            const int k = V[j][q];
            const double* xk = x + static_cast<std::size_t>(k) * d;
            const double D = distanceSites(xk, xj, d);
            const double seuil = 0.5 * (D + (w[j] * w[j] - w[k] * w[k]) / D);
            if (seuil == 0.0) continue;
            for (int a = 0; a < 3; ++a) directions[a].push_back(a < d ? (xk[a] - xj[a]) / D : 0.0);
            seuils.push_back(seuil);
            cotes.push_back(seuil > 0.0 ? 1.0 : -1.0);
          }
        }
        const int nv = static_cast<int>(seuils.size());
        const double *u = directions[0].data(), *v = directions[1].data(), *z = directions[2].data();
        const double* t = seuils.data();
        // The distance along the direction, axis after axis as a sum from 0.
        auto echoue = [&](int q) {
          double s = 0.0;
          s += u[q] * e[0];
          s += v[q] * e[1];
          if (d == 3) s += z[q] * e[2];
          return (s - t[q]) * (-t[q]) < 0.0;
        };
        if (nv == 0) return true;
        if (echoue(dernierEchec)) return false;
        // The third axis of a 2-D element has zero directions and offsets,
        // and adding 0.0 to the sum changes no bit of it (a sum from 0.0 is
        // never -0.0), so one loop serves both.
        int echecs = 0;
        double plusProche = std::numeric_limits<double>::infinity();
        const double* cote = cotes.data();
        for (int q = 0; q < nv; ++q) {
          double s = 0.0;
          s += u[q] * e[0];
          s += v[q] * e[1];
          s += z[q] * e[2];
          echecs += (s - t[q]) * (-t[q]) < 0.0;
          // How far the centre lies inside this bisector's half-space.
          const double ecart = cote[q] * (t[q] - s);
          plusProche = ecart < plusProche ? ecart : plusProche;
        }
        if (echecs == 0) {
          marge = plusProche;
          return true;
        }
        for (int q = 0; q < nv; ++q)
          if (echoue(q)) {
            dernierEchec = q;
            break;
          }
        return false;
      },
      [&](long long visite) { joints[visite] = 0; });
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

int OutilsTessellation::tiragesImage(bool grains, int N, int choix)
{
  return grains || choix != 1 ? N : 0;
}
