// Voxel images of OutilsTessellation.
#include "geometrie/ver/OutilsTessellation.h"

#include "utilitaires/Aleatoire.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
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

// The voxels a site accepts along one row of the grid, for the indices 0 ..
// m - 1 of the first axis: at most two intervals [debut, fin), the site's
// ball and the half-spaces of its bisectors.
struct RangeeAcceptee
{
  int debut[2] = {0, 0};
  int fin[2] = {0, 0};
  bool contient(int i) const { return (i >= debut[0] && i < fin[0]) || (i >= debut[1] && i < fin[1]); }
  // The same voxels as two intervals in order, apart (a voxel at least
  // between them), an empty one as [m, m) and last.
  void ordonne(int m)
  {
    for (int k = 0; k < 2; ++k)
      if (debut[k] >= fin[k]) debut[k] = fin[k] = m;
    if (debut[1] < debut[0]) {
      std::swap(debut[0], debut[1]);
      std::swap(fin[0], fin[1]);
    }
    if (debut[1] <= fin[0]) {
      fin[0] = std::max(fin[0], fin[1]);
      debut[1] = fin[1] = m;
    }
  }
};

// Grows every site in turn from its seed through the voxels no site claimed
// yet, across the 3^d - 1 neighbours of each voxel, as runs along the first
// axis: a site claims, row after row, the runs of free voxels it accepts
// that touch its runs in the rows around (the seed itself is always
// claimed). `rangee`(j, c1, c2, centres, m, out) gives the voxels of the row
// whose centres on the other axes are c1, c2 that site j accepts (centres:
// the m ones along the first axis). Then, when `joints` is set, `joint`(v)
// is told of every claimed voxel v with a free neighbour in the box that the
// site refused. The image holds a byte per voxel: `libre` until a site
// claims it, then that site's byte (never `libre`).
//
// A site's answer for a voxel depends on the voxel alone, so the runs are
// those of the voxel by voxel growth: the claimed voxels are the same, and
// so are the ones with a refused neighbour.
template <bool joints, class Rangee, class Joint>
void remplitVoxels(const GrilleVoxels& g, int N, const double* x, std::string& image, char libre,
                   const std::vector<char>& octetSite, Rangee rangee, Joint joint)
{
  const int d = g.d;
  image.assign(static_cast<std::size_t>(g.total), libre);
  if (g.total == 0) return;
  char* const octets = &image[0];
  auto pris = [&](long long v) { return octets[v] != libre; };
  // Per axis: the voxel centres, and how many of them lie in the box (a
  // centre on a face does); those are the first ones.
  std::vector<double> centres[3];
  int dans[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    const long long nk = k < d ? g.n[k] : 1;
    centres[k].resize(nk);
    for (long long q = 0; q < nk; ++q) {
      const double c = (static_cast<double>(q) + 0.5) * g.h;
      centres[k][q] = c;
      if (k < d ? c >= 0.0 && c <= g.L[k] : q == 0) dans[k] = static_cast<int>(q + 1);
    }
  }
  const long long n1 = g.n[1];
  // The accepted voxels of each row met by the growing site, computed once.
  std::vector<int> siteRangee(static_cast<std::size_t>(n1 * g.n[2]), -1);
  std::vector<RangeeAcceptee> acceptees(siteRangee.size());
  auto accepteesRangee = [&](int j, int y, int z) -> const RangeeAcceptee& {
    const std::size_t r = static_cast<std::size_t>(y + z * n1);
    if (siteRangee[r] != j) {
      siteRangee[r] = j;
      acceptees[r] = RangeeAcceptee{};
      rangee(j, centres[1][y], centres[2][z], centres[0].data(), static_cast<int>(g.n[0]), acceptees[r]);
      acceptees[r].ordonne(static_cast<int>(g.n[0]));
    }
    return acceptees[r];
  };
  // A run of claimed voxels: indices debut .. fin along the first axis.
  struct Segment
  {
    int y, z, debut, fin;
  };
  std::vector<Segment> pile, segments;
  std::vector<char> refusees;
  const int bas2 = d == 3 ? -1 : 0, haut2 = d == 3 ? 1 : 0;
  const int bas1 = d >= 2 ? -1 : 0, haut1 = d >= 2 ? 1 : 0;
  for (int j = 0; j < N; ++j) {
    const long long s = g.graine(x + static_cast<std::size_t>(j) * d);
    int i[3] = {0, 0, 0};
    long long reste = s;
    for (int k = d - 1; k >= 0; --k) {
      i[k] = static_cast<int>(reste / g.pas[k]);
      reste -= i[k] * g.pas[k];
    }
    const char octet = octetSite[j];
    octets[s] = octet;
    Segment germe{i[1], i[2], i[0], i[0]};
    // The seed's row, when in the box, holds the run through the seed.
    if (i[1] < dans[1] && i[2] < dans[2]) {
      const RangeeAcceptee& a = accepteesRangee(j, i[1], i[2]);
      const long long base = s - i[0];
      while (germe.debut > 0 && germe.debut - 1 < dans[0] && !pris(base + germe.debut - 1) &&
             a.contient(germe.debut - 1)) {
        --germe.debut;
        octets[base + germe.debut] = octet;
      }
      while (germe.fin + 1 < dans[0] && !pris(base + germe.fin + 1) && a.contient(germe.fin + 1)) {
        ++germe.fin;
        octets[base + germe.fin] = octet;
      }
    }
    pile.assign(1, germe);
    segments.assign(1, germe);
    while (!pile.empty()) {
      const Segment f = pile.back();
      pile.pop_back();
      const int debut = std::max(f.debut - 1, 0), fin = std::min(f.fin + 1, dans[0] - 1);
      for (int o2 = bas2; o2 <= haut2; ++o2)
        for (int o1 = bas1; o1 <= haut1; ++o1) {
          const int y = f.y + o1, z = f.z + o2;
          if ((o1 == 0 && o2 == 0) || y < 0 || y >= dans[1] || z < 0 || z >= dans[2]) continue;
          const RangeeAcceptee& a = accepteesRangee(j, y, z);
          const long long base = y * g.pas[1] + z * g.pas[2];
          auto prend = [&](int q) {
            Segment nouveau{y, z, q, q};
            while (nouveau.debut > 0 && nouveau.debut - 1 < dans[0] && !pris(base + nouveau.debut - 1) &&
                   a.contient(nouveau.debut - 1))
              --nouveau.debut;
            while (nouveau.fin + 1 < dans[0] && !pris(base + nouveau.fin + 1) && a.contient(nouveau.fin + 1))
              ++nouveau.fin;
            for (int r = nouveau.debut; r <= nouveau.fin; ++r) octets[base + r] = octet;
            pile.push_back(nouveau);
            segments.push_back(nouveau);
            return nouveau.fin;
          };
          // The free voxels the site accepts: most of the row is claimed.
          for (int k = 0; k < 2; ++k)
            for (int q = std::max(debut, a.debut[k]), haut = std::min(fin, a.fin[k] - 1); q <= haut;) {
              const void* libreVu = std::memchr(octets + base + q, libre, static_cast<std::size_t>(haut - q + 1));
              if (!libreVu) break;
              q = prend(static_cast<int>(static_cast<const char*>(libreVu) - (octets + base))) + 1;
            }
          // A seed in the last voxels along the first axis, whose centres
          // lie beyond the box, grows along them too: from such a voxel the
          // neighbours beside it, at the same index, are taken.
          if (f.fin >= dans[0] && !pris(base + f.fin) && a.contient(f.fin)) prend(f.fin);
        }
    }
    if (!joints) continue;
    // Every run claimed, each free voxel around a run is one the site
    // refused.
    for (const Segment& f : segments) {
      const int debut = f.debut - 1;
      refusees.assign(static_cast<std::size_t>(f.fin - f.debut + 3), 0);
      for (int o2 = bas2; o2 <= haut2; ++o2)
        for (int o1 = bas1; o1 <= haut1; ++o1) {
          const int y = f.y + o1, z = f.z + o2;
          if (y < 0 || y >= dans[1] || z < 0 || z >= dans[2]) continue;
          const RangeeAcceptee& a = accepteesRangee(j, y, z);
          const long long base = y * g.pas[1] + z * g.pas[2];
          // The free voxels between the accepted intervals.
          const int fin = std::min(f.fin + 1, dans[0] - 1);
          int q = std::max(debut, 0);
          for (int k = 0; k <= 2; ++k) {
            for (const int bout = k < 2 ? std::min(fin, a.debut[k] - 1) : fin; q <= bout; ++q)
              refusees[q - debut] |= static_cast<char>(octets[base + q] == libre);
            if (k < 2) q = std::max(q, a.fin[k]);
          }
        }
      // The same for a voxel beyond the box along the first axis, with the
      // neighbours beside it at its index.
      char auBout = 0;
      if (f.fin >= dans[0])
        for (int o2 = bas2; o2 <= haut2; ++o2)
          for (int o1 = bas1; o1 <= haut1; ++o1) {
            const int y = f.y + o1, z = f.z + o2;
            if ((o1 == 0 && o2 == 0) || y < 0 || y >= dans[1] || z < 0 || z >= dans[2]) continue;
            const long long v = y * g.pas[1] + z * g.pas[2] + f.fin;
            auBout |= static_cast<char>(!pris(v) && !accepteesRangee(j, y, z).contient(f.fin));
          }
      const long long base = f.y * g.pas[1] + f.z * g.pas[2];
      for (int q = f.debut; q <= f.fin; ++q)
        if (refusees[q - debut - 1] | refusees[q - debut] | refusees[q - debut + 1] | (q >= dans[0] ? auBout : 0))
          joint(base + q);
    }
  }
}

// The sites' balls along a row: the voxels whose centre lies within
// distance w of the site (of the site's centre only, for w = 0; none for a
// negative w). The squared distance grows with the distance along the row,
// so they form an interval around the voxel nearest the site.
void intervalleBoule(int d, const double* xj, double w, double e1, double e2, const double* centres, int m,
                     int& debut, int& fin)
{
  debut = fin = 0;
  if (m == 0 || !(w >= 0.0)) return;
  auto dedans = [&](int i) {
    const double e0 = centres[i] - xj[0];
    double carre = 0.0;
    carre += e0 * e0;
    if (d >= 2) carre += e1 * e1;
    if (d == 3) carre += e2 * e2;
    return w > 0.0 ? std::sqrt(carre) <= w : w == 0.0 && carre == 0.0;
  };
  // The first centre at or beyond the site, then the nearer of it and the
  // one before.
  int k = 0;
  {
    double t = std::ceil(xj[0] / (2.0 * centres[0]) - 0.5);
    if (!(t >= 0.0)) t = 0.0;
    if (t > m) t = m;
    k = static_cast<int>(t);
  }
  while (k > 0 && centres[k - 1] - xj[0] >= 0.0) --k;
  while (k < m && centres[k] - xj[0] < 0.0) ++k;
  int p;
  if (k > 0 && dedans(k - 1))
    p = k - 1;
  else if (k < m && dedans(k))
    p = k;
  else
    return;
  // Inside from p on each side up to a boundary: halve the intervals.
  int bas = 0, haut = p;  // the first inside is in [bas, haut]
  while (bas < haut) {
    const int c = bas + (haut - bas) / 2;
    if (dedans(c))
      haut = c;
    else
      bas = c + 1;
  }
  debut = bas;
  bas = p;
  haut = m - 1;  // the last inside is in [bas, haut]
  while (bas < haut) {
    const int c = bas + (haut - bas + 1) / 2;
    if (dedans(c))
      bas = c;
    else
      haut = c - 1;
  }
  fin = bas + 1;
}

double distanceSites(const double* a, const double* b, int d)
{
  double s = 0.0;
  for (int k = 0; k < d; ++k) s += (a[k] - b[k]) * (a[k] - b[k]);
  return std::sqrt(s);
}

// Only the master writes; a failed write leaves the old image in place and
// ends the run.
void ecritImage(const char* nom, const std::string& octets)
{
  if (ecritFichierAtomique(nom, octets)) return;
  const int raison = errno;
  Avertissement("Attention : l'image \"%s\" n'a pas pu etre ecrite\n", nom);
  ecritureImpossible(nom, raison);
}

} // namespace

int OutilsTessellation::ecritImageGrains(int d, const double* L, int N, const double* x, const double* r, double h)
{
  const GrilleVoxels g(d, L, h, "GrainsInitiaux.raw");
  // The colours first: the growth draws no number.
  std::vector<char> couleur(N);
  for (int j = 0; j < N; ++j) couleur[j] = static_cast<char>(253 * tirageAleatoire() / 32767 + 1);
  std::string octets;
  remplitVoxels<false>(
      g, N, x, octets, '\0', couleur,
      [&](int j, double c1, double c2, const double* centres, int m, RangeeAcceptee& a) {
        const double* xj = x + static_cast<std::size_t>(j) * d;
        const double e1 = d >= 2 ? c1 - xj[1] : 0.0, e2 = d == 3 ? c2 - xj[2] : 0.0;
        intervalleBoule(d, xj, r[j], e1, e2, centres, m, a.debut[0], a.fin[0]);
      },
      [](long long) {});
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
  // the unit vector towards each neighbour (a row per axis) and the signed
  // distance t from the site to the bisector. A voxel centre at offset e
  // from the site fails a test when s = u.e, summed axis after axis from 0,
  // lies beyond the bisector: (s - t)(-t) < 0. A bisector through the site
  // itself (t = 0) never refuses a voxel and is left out.
  int siteCourant = -1;
  std::vector<double> directions[3], seuils;
  // The colours first (none for the boundaries alone): the growth draws no
  // number. 255, which no colour takes, for a voxel no cell claimed.
  std::vector<char> couleur(N, '\0');
  if (choix != 1)
    for (int j = 0; j < N; ++j) couleur[j] = static_cast<char>(254 * tirageAleatoire() / 32767);
  std::string octets;
  remplitVoxels<true>(
      g, N, x, octets, static_cast<char>(255), couleur,
      [&](int j, double c1, double c2, const double* centres, int nombre, RangeeAcceptee& a) {
        const double* xj = x + static_cast<std::size_t>(j) * d;
        const double e1 = d >= 2 ? c1 - xj[1] : 0.0, e2 = d == 3 ? c2 - xj[2] : 0.0;
        intervalleBoule(d, xj, w[j], e1, e2, centres, nombre, a.debut[1], a.fin[1]);
        if (j != siteCourant) {
          siteCourant = j;
          for (int k = 0; k < 3; ++k) directions[k].clear();
          seuils.clear();
          for (int q = 0; q < m[j]; ++q) {
            const int k = V[j][q];
            const double* xk = x + static_cast<std::size_t>(k) * d;
            const double D = distanceSites(xk, xj, d);
            const double seuil = 0.5 * (D + (w[j] * w[j] - w[k] * w[k]) / D);
            if (seuil == 0.0) continue;
            for (int b = 0; b < 3; ++b) directions[b].push_back(b < d ? (xk[b] - xj[b]) / D : 0.0);
            seuils.push_back(seuil);
          }
        }
        // Along the row s is monotone in the voxel index (each rounded step
        // is), so each test passes on a prefix or a suffix of the row and
        // all of them on an interval [debut, fin); each end is found from
        // the plane's crossing, then checked by the test itself.
        int debut = 0, fin = nombre;
        const double pas = 2.0 * centres[0];  // the voxel edge
        for (std::size_t q = 0; q < seuils.size() && debut < fin; ++q) {
          const double u = directions[0][q], v = directions[1][q] * e1, z = directions[2][q] * e2, t = seuils[q];
          auto passe = [&](int i) {
            double s = 0.0;
            s += u * (centres[i] - xj[0]);
            s += v;
            s += z;
            return !((s - t) * (-t) < 0.0);
          };
          if (u == 0.0) {
            if (!passe(debut)) fin = debut;
            continue;
          }
          const double croisement = std::ceil((xj[0] + (t - v - z) / u) / pas - 0.5);
          auto depart = [&](int bas, int haut) {
            double c = croisement;
            if (!(c >= bas)) c = bas;
            if (c > haut) c = haut;
            return static_cast<int>(c);
          };
          if ((u > 0.0) == (t > 0.0)) {
            // Passes on a prefix: the first failure, at debut at least.
            if (passe(fin - 1)) continue;
            int i = depart(debut, fin - 1);
            while (i > debut && !passe(i - 1)) --i;
            while (passe(i)) ++i;
            fin = i;
          } else {
            // Passes on a suffix: the first pass, at fin at most.
            if (passe(debut)) continue;
            int i = depart(debut + 1, fin);
            while (i > debut + 1 && passe(i - 1)) --i;
            while (i < fin && !passe(i)) ++i;
            debut = i;
          }
        }
        a.debut[0] = debut;
        a.fin[0] = fin;
      },
      [&](long long v) { joints[v] = 0; });
  if (choix != 1) ecritImage("StructureInitiale.raw", octets);
  if (choix != 0) ecritImage("JoinsStructureInitiale.raw", joints);
  g.afficheNote("Pour lecture des fichiers raw:");
  return 0;
}

int OutilsTessellation::tiragesImage(bool grains, int N, int choix)
{
  return grains || choix != 1 ? N : 0;
}
