// Volume elements: the weighted triangulation of random sites in 2-D and 3-D
// (sites per second; goal at least 1e5 in 3-D), against the plain insertion
// that scans every simplex for each site (on fewer sites: it is quadratic),
// and of a cubic lattice of 8000 sites (all of them cospherical by eights);
// distanceSignee of a 3-D Voronoi element of 1000 cells (points per second);
// the structure image of that element on a 256^3 grid (voxels per second;
// goal at least 1e7). Each figure is the best of the runs. The generators are
// replicated (every process builds the whole element, no exchange), so the
// figures at 4 processes run at once (mpirun -np 4) should stay within 10 %
// of those at 1.
//
//   bench_ver [sites [runs]]   sites of the triangulations (default 100000)

#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "geometrie/ver/FormeNewVERDefaut.h"
#include "geometrie/ver/OutilsTessellation.h"
#include "utilitaires/Aleatoire.h"
#include "utilitaires/Drapeaux.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

double maintenant()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<double> sites(int d, int n, std::uint32_t graine)
{
  graineAleatoire(graine);
  std::vector<double> x(static_cast<std::size_t>(n) * d);
  for (double& v : x) v = uniformeAleatoire();
  return x;
}

// The plain insertion: every simplex tested for each site, the cavity's
// faces compared pairwise.
int triangulationSimple(int d, int n, const double* x)
{
  const int D1 = d + 1;
  std::vector<double> p(x, x + static_cast<std::size_t>(n) * d);
  if (d == 2)
    p.insert(p.end(), {0.5 - 20, 0.5 - 1, 0.5 + 20, 0.5 - 1, 0.5, 0.5 + 20});
  else
    p.insert(p.end(), {0.5, 4.5, -0.5, -3.5, -3.5, -0.5, 4.5, -3.5, -0.5, 0.5, 0.5, 4.5});
  const double w[5] = {0, 0, 0, 0, 0};
  std::vector<int> s;
  for (int k = 0; k < D1; ++k) s.push_back(n + k);
  std::vector<int> faces;
  for (int i = 0; i < n; ++i) {
    faces.clear();
    for (std::size_t j = 0; j < s.size() / D1;) {
      const double* q[5] = {&p[static_cast<std::size_t>(i) * d]};
      for (int k = 0; k < D1; ++k) q[1 + k] = &p[static_cast<std::size_t>(s[j * D1 + k]) * d];
      if (!OutilsTessellation::estDansSpherePonderee(d, q, w)) {
        ++j;
        continue;
      }
      for (int k = 0; k < D1; ++k)
        for (int m = 0; m < d; ++m) faces.push_back(s[j * D1 + (k + m) % D1]);
      std::copy(s.end() - D1, s.end(), s.begin() + j * D1);
      s.resize(s.size() - D1);
    }
    const int nf = static_cast<int>(faces.size()) / d;
    for (int a = 0; a < nf; ++a)
      for (int b = a + 1; b < nf; ++b) {
        int fa[3], fb[3];
        std::copy(&faces[a * d], &faces[a * d] + d, fa);
        std::copy(&faces[b * d], &faces[b * d] + d, fb);
        std::sort(fa, fa + d);
        std::sort(fb, fb + d);
        if (std::equal(fa, fa + d, fb))
          for (int m = 0; m < d; ++m) faces[a * d + m] = faces[b * d + m] = -1;
      }
    for (int a = 0; a < nf; ++a) {
      if (faces[a * d] < 0) continue;
      s.insert(s.end(), faces.begin() + a * d, faces.begin() + a * d + d);
      s.push_back(i);
    }
  }
  return static_cast<int>(s.size()) / D1;
}

} // namespace

int main(int argc, char** argv)
{
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int essais = argc > 2 ? std::atoi(argv[2]) : 3;
  if (n < 4 || essais < 1) {
    std::fprintf(stderr, "usage: bench_ver [sites >= 4 [runs >= 1]]\n");
    return 1;
  }
  OutilsTessellation outils;
  for (int d : {2, 3}) {
    const std::vector<double> x = sites(d, n, 17 + d);
    const std::vector<double> L(d, 1.0), w(n, 0.0);
    double meilleur = 1e300;
    int m = 0;
    for (int e = 0; e < essais; ++e) {
      const double t0 = maintenant();
      std::unique_ptr<int[]> t(outils.triangulationPonderee(d, n, L.data(), x.data(), w.data()));
      meilleur = std::min(meilleur, maintenant() - t0);
      m = t[0];
    }
    std::printf("triangulation %dD: %d sites, %d simplexes, %.3f s, %.0f sites/s%s\n", d, n, m, meilleur, n / meilleur,
                d == 3 ? " (goal >= 1e5)" : "");
    const int petit = std::min(n, d == 2 ? 4000 : 1500);
    const double t0 = maintenant();
    triangulationSimple(d, petit, x.data());
    const double simple = maintenant() - t0;
    std::printf("plain insertion %dD: %d sites, %.3f s, %.0f sites/s (yardstick)\n", d, petit, simple, petit / simple);
  }

  // A cubic lattice of 20^3 sites: every site on common spheres with its
  // neighbours. The simplices must fill the lattice's hull once.
  {
    std::unique_ptr<double[]> r(outils.genereEmpilement(3, 0, 0.5, std::vector<double>(3, 20.0).data()));
    const int nr = static_cast<int>(r[0]);
    const std::vector<double> L(3, 20.0), w(nr, 0.0);
    double meilleur = 1e300, volume = 0;
    int m = 0;
    for (int e = 0; e < essais; ++e) {
      const double t0 = maintenant();
      std::unique_ptr<int[]> t(outils.triangulationPonderee(3, nr, L.data(), r.get() + 1, w.data()));
      meilleur = std::min(meilleur, maintenant() - t0);
      m = t[0];
      volume = 0;
      for (int s = 0; s < m; ++s) {
        const double* p[4];
        for (int k = 0; k < 4; ++k) p[k] = r.get() + 1 + 3 * t[1 + 4 * s + k];
        double u[3][3];
        for (int a = 0; a < 3; ++a)
          for (int k = 0; k < 3; ++k) u[a][k] = p[a + 1][k] - p[0][k];
        volume += std::fabs(u[0][0] * (u[1][1] * u[2][2] - u[1][2] * u[2][1]) -
                            u[0][1] * (u[1][0] * u[2][2] - u[1][2] * u[2][0]) +
                            u[0][2] * (u[1][0] * u[2][1] - u[1][1] * u[2][0])) /
                  6;
      }
    }
    std::printf("cubic lattice 3D: %d sites, %d simplexes, volume %.6g of hull %.6g, %.3f s, %.0f sites/s\n", nr, m,
                volume, 19.0 * 19 * 19, meilleur, nr / meilleur);
  }

  // A Voronoi element of 1000 drawn cells in the unit cube, from its block,
  // in a scratch folder (the image is written there too).
  const std::filesystem::path ici = std::filesystem::current_path();
  std::string modele = (std::filesystem::temp_directory_path() / "nuv_bench_ver_XXXXXX").string();
  if (!mkdtemp(modele.data())) return 1;
  std::filesystem::current_path(modele);
  modeVerbeux = false;
  modeVerbeuxDonnees = 0;
  enregistreExemplaires();
  std::ofstream("ver.kwd") << "{ ver= { Type= Voronoi } { Dimension= 3 } { Data= { NbSites= 1000 } { Dimensions= 1 1 1 } } }\n";
  std::unique_ptr<FormeNewVERDefaut> ver;
  {
    ManagerDeFichier donnees("ver.kwd");
    std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle(std::string("ver")));
    ver.reset(FormeNewVERDefaut::creeFormeVER(bloc.get()));
  }
  const int nc = ver->nombreCellules;
  const int points = 2000;
  double meilleur = 1e300, somme = 0;
  for (int e = 0; e < essais; ++e) {
    const double t0 = maintenant();
    for (int q = 0; q < points; ++q) {
      const double p[3] = {(q % 13 + 0.5) / 13, (q / 13 % 13 + 0.5) / 13, (q / 169 + 0.5) / 12};
      somme += ver->distanceSignee(p);
    }
    meilleur = std::min(meilleur, maintenant() - t0);
  }
  std::printf("distanceSignee, %d cells: %.0f points/s (checksum %.6g)\n", nc, points / meilleur, somme);

  meilleur = 1e300;
  for (int e = 0; e < essais; ++e) {
    const double t0 = maintenant();
    outils.ecritImageStructure(3, ver->dimensions.data(), nc, ver->coordonneesSites.data(), ver->nombreVoisins.data(),
                               ver->voisins, ver->rayonsSites.data(), 1.0 / 256, 2);
    meilleur = std::min(meilleur, maintenant() - t0);
  }
  std::filesystem::current_path(ici);
  std::filesystem::remove_all(modele);
  std::printf("image 256^3, %d cells: %.3f s, %.3g voxels/s (goal >= 1e7)\n", nc, meilleur, 256.0 * 256 * 256 / meilleur);
  return 0;
}
