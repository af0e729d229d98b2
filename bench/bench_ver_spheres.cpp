// Volume elements on sphere packings: what each generator does after its
// packing, in spheres per second (goal at least 1e4), for a sphere
// population and Laguerre cells of about 10^4 spheres in 2-D (frontal
// filling) and in 3-D (drop and roll); the packing alone is timed on the
// same block and the same state, and taken off the generator's time. Then the band
// filter of the spheres along cell boundaries, on 3-D centres against the
// cells of a stacking (sphere tests per second; goal at least 1e6), and the
// random thinning of 10^6 spheres. Each figure is the best of the runs. The
// generators are replicated (every process builds the whole element, no
// exchange), so the figures at 4 processes run at once (mpirun -np 4) should
// stay within 10 % of those at 1.
//
//   bench_ver_spheres [runs]

#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "geometrie/empilement/EmpilementSpheres.h"
#include "geometrie/ver/EmpilementVER.h"
#include "geometrie/ver/FormeNewVERDefaut.h"
#include "geometrie/ver/FormeNewVERPopulationSpherique.h"
#include "geometrie/ver/FormeNewVERTzo.h"
#include "utilitaires/Aleatoire.h"
#include "utilitaires/Drapeaux.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

double maintenant()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::unique_ptr<ManagerDeFichier> racine;

ManagerDeFichier* bloc(const std::string& nom, const std::string& texte)
{
  std::ofstream(nom + ".kwd") << "{ " << nom << "= " << texte << " }\n";
  racine = std::make_unique<ManagerDeFichier>(nom + ".kwd");
  return racine->creeManagerCle(nom);
}

// The generator of the block, built from the state 1, and its time.
double construit(const std::string& texte, int& n)
{
  std::unique_ptr<ManagerDeFichier> b(bloc("ver", texte));
  graineAleatoire(1);
  const double t0 = maintenant();
  std::unique_ptr<FormeNewVERDefaut> ver(FormeNewVERDefaut::creeFormeVER(b.get()));
  const double t = maintenant() - t0;
  n = ver->nombreCellules;
  return t;
}

// One packing of the block's laws from the state 1 in the unit square or
// cube (algorithm 1 frontal, 2 drop and roll), and its time.
double empile(const std::string& texte, int d, int algorithme, int passes, bool securite)
{
  std::unique_ptr<ManagerDeFichier> b(bloc("ver", texte));
  std::unique_ptr<ManagerDeFichier> taille(b->creeManagerCle(std::string("Data.DistributionRay")));
  std::unique_ptr<ManagerDeFichier> sec(securite ? b->creeManagerCle(std::string("Data.DistributionDistSec")) : nullptr);
  const double L[3] = {1, 1, 1};
  graineAleatoire(1);
  const double t0 = maintenant();
  for (int p = 0; p < passes; ++p) {
    std::unique_ptr<EmpilementSpheres> e(
        securite ? new EmpilementSpheres(algorithme, d, 100000, L, taille.get(), sec.get(), 1, 0)
                 : new EmpilementSpheres(algorithme, d, 100000, L, taille.get(), 1, 0));
    e->remplir();
  }
  return maintenant() - t0;
}

} // namespace

int main(int argc, char** argv)
{
  const int essais = argc > 1 ? std::atoi(argv[1]) : 3;
  if (essais < 1) {
    std::fprintf(stderr, "usage: bench_ver_spheres [runs >= 1]\n");
    return 1;
  }
  const std::filesystem::path ici = std::filesystem::current_path();
  std::string modele = (std::filesystem::temp_directory_path() / "nuv_bench_ver_spheres_XXXXXX").string();
  if (!mkdtemp(modele.data())) return 1;
  std::filesystem::current_path(modele);
  modeVerbeux = false;
  modeVerbeuxDonnees = 0;
  enregistreExemplaires();
  // The generators' report lines are not figures.
  std::fflush(stdout);
  const int console = dup(1);
  if (!std::freopen("/dev/null", "w", stdout)) return 1;

  struct Cas
  {
    const char* nom;
    std::string bloc;
    int d;
    int algorithme;
    int passes;
    bool securite;
  };
  const Cas cas[] = {
      {"PopulationSpherique2",
       "{ Type= PopulationSpherique } { Dimension= 2 } { Data= { NbSitesMax= 100000 } { Dimensions= 1 1 } "
       "{ DistributionRay= { Type= Uniforme } { Data= { Bornes= 0.003 0.005 } } } "
       "{ DistributionDistSec= { Type= Uniforme } { Data= { Bornes= 0 0.0005 } } } { SortieDistInterparticulaire= 1 } "
       "{ DensiteVoulue= 0.3 } }",
       2, 1, 1, true},
      {"Laguerre2",
       "{ Type= Laguerre } { Dimension= 2 } { Data= { NbSitesMax= 100000 } { Dimensions= 1 1 } "
       "{ DistributionRay= { Type= Uniforme } { Data= { Bornes= 0.004 0.006 } } } }",
       2, 1, 2, false},
      {"PopulationSpherique3",
       "{ Type= PopulationSpherique } { Dimension= 3 } { Data= { NbSitesMax= 100000 } { Dimensions= 1 1 1 } "
       "{ DistributionRay= { Type= Uniforme } { Data= { Bornes= 0.019 0.023 } } } "
       "{ DistributionDistSec= { Type= Uniforme } { Data= { Bornes= 0 0.002 } } } { Algo= DropRoll } "
       "{ SortieDistInterparticulaire= 1 } { DensiteVoulue= 0.3 } }",
       3, 2, 1, true},
      {"Laguerre3",
       "{ Type= Laguerre } { Dimension= 3 } { Data= { NbSitesMax= 100000 } { Dimensions= 1 1 1 } "
       "{ DistributionRay= { Type= Uniforme } { Data= { Bornes= 0.02 0.027 } } } { Algo= DropRoll } }",
       3, 2, 2, false},
  };
  std::vector<std::string> lignes;
  for (const Cas& c : cas) {
    double meilleur = 1e300, paquet = 1e300;
    int n = 0;
    for (int e = 0; e < essais; ++e) {
      meilleur = std::min(meilleur, construit(c.bloc, n));
      paquet = std::min(paquet, empile(c.bloc, c.d, c.algorithme, c.passes, c.securite));
    }
    char ligne[256];
    std::snprintf(ligne, sizeof ligne,
                  "%s: %d spheres, %.3f s built, %.3f s packing, after it %.0f spheres/s (goal >= 1e4)\n", c.nom, n,
                  meilleur, paquet, n / std::max(meilleur - paquet, 1e-9));
    lignes.push_back(ligne);
  }

  // The band filter: 10^5 centres in the unit cube against 125 spheres of a
  // cubic stacking.
  std::unique_ptr<FormeNewVERDefaut> cellules;
  {
    std::unique_ptr<ManagerDeFichier> b(bloc("cellules", "{ Type= EmpilementRegulier } { Dimension= 3 } { Data= "
                                                          "{ NbSitesMax= 200 } { Dimensions= 1 1 1 } { Rayon= 0.1 } }"));
    cellules.reset(FormeNewVERDefaut::creeFormeVER(b.get()));
  }
  SpheresVER spheres;
  spheres.d = 3;
  const int N = 100000;
  graineAleatoire(5);
  for (int i = 0; i < 3 * N; ++i) spheres.centres.push_back(uniformeAleatoire());
  spheres.rayons.assign(N, 0.01);
  double meilleur = 1e300;
  long gardees = 0;
  for (int e = 0; e < essais; ++e) {
    const double t0 = maintenant();
    const std::vector<char> g = FormeNewVERTzo<3>::filtreBande(*cellules, 1e-6, spheres);
    meilleur = std::min(meilleur, maintenant() - t0);
    gardees = std::count(g.begin(), g.end(), 1);
  }
  char ligne[256];
  std::snprintf(ligne, sizeof ligne, "band filter 3D, %d cells: %d spheres, %ld kept, %.0f sphere tests/s (goal >= 1e6)\n",
                cellules->nombreCellules, N, gardees, N / meilleur);
  lignes.push_back(ligne);

  // Thinning 10^6 spheres to half their volume.
  meilleur = 1e300;
  int restantes = 0;
  for (int e = 0; e < essais; ++e) {
    SpheresVER s;
    s.d = 2;
    const int M = 1000000;
    s.centres.assign(2 * static_cast<std::size_t>(M), 0.5);
    s.rayons.assign(M, 1e-4);
    s.distancesSecurite.assign(M, 0.0);
    s.volumes.assign(M, volumeBouleVER(2, 1e-4));
    const double V = s.volumeTotal();
    graineAleatoire(3);
    const double t0 = maintenant();
    eclaircitSpheresVER(s, 0.5 * V, 1.0);
    meilleur = std::min(meilleur, maintenant() - t0);
    restantes = s.nombre();
  }
  std::snprintf(ligne, sizeof ligne, "thinning 1e6 spheres to half their volume: %d left, %.3f s, %.0f removals/s\n",
                restantes, meilleur, (1000000 - restantes) / meilleur);
  lignes.push_back(ligne);

  std::filesystem::current_path(ici);
  std::filesystem::remove_all(modele);
  std::fflush(stdout);
  dup2(console, 1);
  close(console);
  for (const std::string& l : lignes) std::fputs(l.c_str(), stdout);
  return 0;
}
