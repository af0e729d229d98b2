// Element loop of the mini-element elasticity solver ElasticiteLineaireMini
// (E, nu, c and a body force: the displacement-pressure blocks and the
// condensed bubble) over the tetrahedra of a structured cube, against the
// mini-element Stokes solver StokesMini (viscosity and body force) on the
// same elements: per element, the node values of the P1 fields are copied
// into the value sets, as the assembly loop extracts them (the modulus is
// refilled: the solver turns it into G in place), then set_parametres,
// calcul_a_loc and calcul_b_loc. Prints the time per element of each (best
// of the runs), their ratio and the heap allocations per element inside each
// loop.
//
//   bench_elasticite [N [runs]]   N^3 cubes of 6 tetrahedra (default 55: 998250)

#include "CompteAllocations.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "maillage/Simplex.h"
#include "solveurs/ElasticiteLineaireMini.h"
#include "solveurs/StokesMini.h"
#include "utilitaires/Drapeaux.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

using bench::allocations;

namespace {

// The unit cube cut into n^3 cubes, each into the 6 tetrahedra round its
// main diagonal.
struct Cube {
  int n;
  std::vector<double> noeuds;  // 3 per node
  std::vector<int> tetraedres; // 4 per element
  explicit Cube(int n) : n(n)
  {
    const int m = n + 1;
    for (int k = 0; k < m; ++k)
      for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) noeuds.insert(noeuds.end(), {double(i) / n, double(j) / n, double(k) / n});
    const int axes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int k = 0; k < n; ++k)
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
          for (const auto& a : axes) {
            int p[3] = {i, j, k};
            auto numero = [&] { return (p[2] * m + p[1]) * m + p[0]; };
            tetraedres.push_back(numero());
            for (int s = 0; s < 3; ++s) {
              ++p[a[s]];
              tetraedres.push_back(numero());
            }
          }
  }
  long nbElements() const { return static_cast<long>(tetraedres.size() / 4); }
};

std::unique_ptr<ManagerDeFichier> racine;

// A solver block written to a temporary file of our own.
std::unique_ptr<ManagerDeFichier> bloc(const std::filesystem::path& dossier, const std::string& texte)
{
  const auto fichier = dossier / "solveur.kwd";
  std::ofstream(fichier) << "{ SolveurLocal= " << texte << " }\n";
  racine = std::make_unique<ManagerDeFichier>(fichier.string());
  return std::unique_ptr<ManagerDeFichier>(racine->creeManagerCle("SolveurLocal"));
}

struct Mesure {
  double secondes;
  unsigned long long allocations;
  double somme;
};

// One pass of the element loop with `champs` value sets; `remplit` copies
// element e's values into them.
template <class Remplit>
Mesure boucle(const Cube& cube, SolveurLocal& solveur, Simplex& element, std::vector<SimplexChamp*>& champs,
              Remplit remplit)
{
  const unsigned long long avant = allocations;
  double somme = 0.0;
  const auto debut = std::chrono::steady_clock::now();
  for (long e = 0; e < cube.nbElements(); ++e) {
    const int* t = &cube.tetraedres[static_cast<std::size_t>(e) * 4];
    for (int s = 0; s < 4; ++s) std::copy_n(&cube.noeuds[static_cast<std::size_t>(t[s]) * 3], 3, element.donneNoeud(s));
    remplit(t);
    solveur.set_parametres(&element, static_cast<int>(champs.size()), champs.data(), nullptr);
    solveur.calcul_a_loc();
    solveur.calcul_b_loc();
    somme += solveur.donneA_loc()[5] + solveur.donneB_loc()[1];
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
  return {s, allocations - avant, somme};
}

}  // namespace

int main(int argc, char** argv)
{
  const int n = argc > 1 ? std::atoi(argv[1]) : 55;
  const int essais = argc > 2 ? std::atoi(argv[2]) : 3;
  if (n < 1 || n > 200 || essais < 1 || essais > 100) {
    std::fprintf(stderr, "Erreur : N dans 1..200 et essais dans 1..100\n");
    return 1;
  }
  modeVerbeux = false;
  enregistreExemplaires();
  std::string modele = (std::filesystem::temp_directory_path() / "nuv_bench_elasticite_XXXXXX").string();
  if (!mkdtemp(modele.data())) {
    std::fprintf(stderr, "Erreur : pas de dossier temporaire\n");
    return 1;
  }
  const std::filesystem::path dossier = modele;

  const Cube cube(n);
  const int nbNoeuds = (n + 1) * (n + 1) * (n + 1);
  std::vector<double> module(static_cast<std::size_t>(nbNoeuds)), force(static_cast<std::size_t>(nbNoeuds) * 3);
  for (int k = 0; k < nbNoeuds; ++k) {
    const double* x = &cube.noeuds[static_cast<std::size_t>(k) * 3];
    module[k] = 2.0 + x[0] + 0.5 * x[1] * x[2];
    force[k * 3 + 0] = 1.0 + 0.3 * x[1];
    force[k * 3 + 1] = -0.5 + 0.2 * x[2];
    force[k * 3 + 2] = 0.7 - 0.1 * x[0];
  }

  ElasticiteLineaireMini elasticite;
  {
    auto b = bloc(dossier, "{ Type= ElasticiteLineaireMini } { NbChampParametre= 4 }");
    elasticite.lireParametres(3, 4, b.get());
  }
  StokesMini stokes;
  {
    auto b = bloc(dossier, "{ Type= StokesMini } { NbChampParametre= 2 }");
    stokes.lireParametres(3, 4, b.get());
  }
  racine.reset();
  std::filesystem::remove_all(dossier);

  std::unique_ptr<Simplex> element(Simplex::creeSimplex(3, 4));
  auto p0 = [](double valeur) {
    std::unique_ptr<SimplexChampDefaut> s(creeSimplexChamp(0, 1, 1));
    s->getValeursNoeud(0)[0] = valeur;
    return s;
  };
  std::unique_ptr<SimplexChampDefaut> E(creeSimplexChamp(1, 1, 4)), f(creeSimplexChamp(1, 3, 4));
  std::unique_ptr<SimplexChampDefaut> nu = p0(0.3), c = p0(0.01);
  std::vector<SimplexChamp*> champsElasticite{E.get(), nu.get(), c.get(), f.get()};
  std::vector<SimplexChamp*> champsStokes{E.get(), f.get()};
  auto remplit = [&](const int* t) {
    for (int s = 0; s < 4; ++s) {
      E->getValeursNoeud(s)[0] = module[static_cast<std::size_t>(t[s])];
      std::copy_n(&force[static_cast<std::size_t>(t[s]) * 3], 3, f->getValeursNoeud(s));
    }
  };

  Mesure meilleurElasticite{1e300, 0, 0}, meilleurStokes{1e300, 0, 0};
  for (int r = 0; r < essais; ++r) {
    const Mesure a = boucle(cube, elasticite, *element, champsElasticite, remplit);
    const Mesure b = boucle(cube, stokes, *element, champsStokes, remplit);
    if (a.secondes < meilleurElasticite.secondes) meilleurElasticite = a;
    if (b.secondes < meilleurStokes.secondes) meilleurStokes = b;
  }
  const double ne = static_cast<double>(cube.nbElements());
  std::printf("tetraedres %ld\n", cube.nbElements());
  std::printf("elasticite_lineaire_mini_par_element %.1f ns\n", meilleurElasticite.secondes / ne * 1e9);
  std::printf("stokes_mini_par_element %.1f ns\n", meilleurStokes.secondes / ne * 1e9);
  std::printf("rapport_elasticite_sur_stokes %.3f\n", meilleurElasticite.secondes / meilleurStokes.secondes);
  std::printf("allocations_par_element_elasticite %.3g\n", static_cast<double>(meilleurElasticite.allocations) / ne);
  std::printf("allocations_par_element_stokes %.3g\n", static_cast<double>(meilleurStokes.allocations) / ne);
  // Keeps the loops' results alive.
  std::printf("controle %.6e %.6e\n", meilleurElasticite.somme, meilleurStokes.somme);
  return 0;
}
