// Element loop of the stabilised P1-P1 flow element NavierStokesVMS (Newton
// convection, transient) over the tetrahedra of a structured cube, against
// the mini element StokesMini on the same elements: per element, the values
// of its fields are copied into the value sets (as the assembly loop extracts
// them), then set_parametres, calcul_a_loc and calcul_b_loc. Prints the time
// per element of each (best of the runs), their ratio and the heap
// allocations per element inside each loop.
//
//   bench_vms [N [runs]]   N^3 cubes of 6 tetrahedra (default 40: 384000)

#include "CompteAllocations.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "maillage/Simplex.h"
#include "solveurs/SolveurLocal.h"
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
  const int n = argc > 1 ? std::atoi(argv[1]) : 40;
  const int essais = argc > 2 ? std::atoi(argv[2]) : 3;
  if (n < 1 || n > 200 || essais < 1 || essais > 100) {
    std::fprintf(stderr, "Erreur : N dans 1..200 et essais dans 1..100\n");
    return 1;
  }
  modeVerbeux = false;
  enregistreExemplaires();
  std::string modele = (std::filesystem::temp_directory_path() / "nuv_bench_vms_XXXXXX").string();
  if (!mkdtemp(modele.data())) {
    std::fprintf(stderr, "Erreur : pas de dossier temporaire\n");
    return 1;
  }
  const std::filesystem::path dossier = modele;

  const Cube cube(n);
  const int nbNoeuds = (n + 1) * (n + 1) * (n + 1);
  std::vector<double> vitesse(static_cast<std::size_t>(nbNoeuds) * 3);
  for (int k = 0; k < nbNoeuds; ++k) {
    const double* x = &cube.noeuds[static_cast<std::size_t>(k) * 3];
    vitesse[k * 3 + 0] = 1.0 + 0.3 * x[1];
    vitesse[k * 3 + 1] = -0.5 + 0.2 * x[2];
    vitesse[k * 3 + 2] = 0.7 - 0.1 * x[0];
  }

  // NavierStokesVMS: viscosity, force, u_k, u_n, density, time step.
  // StokesMini: viscosity.
  std::unique_ptr<SolveurLocal> vms, mini;
  {
    auto b = bloc(dossier, "{ Type= NavierStokesVMS } { NbChampParametre= 6 } { Newton= 1 }");
    vms.reset(SolveurLocal::creeSolveurLocal(b.get()));
    vms->lireParametres(3, 4, b.get());
  }
  {
    auto b = bloc(dossier, "{ Type= StokesMini } { NbChampParametre= 1 }");
    mini.reset(SolveurLocal::creeSolveurLocal(b.get()));
    mini->lireParametres(3, 4, b.get());
  }
  racine.reset();
  std::filesystem::remove_all(dossier);

  std::unique_ptr<Simplex> element(Simplex::creeSimplex(3, 4));
  std::unique_ptr<SimplexChampDefaut> mu(creeSimplexChamp(0, 1, 1)), f(creeSimplexChamp(1, 3, 4)),
      u(creeSimplexChamp(1, 3, 4)), rho(creeSimplexChamp(0, 1, 1)), dt(creeSimplexChamp(0, 1, 1));
  mu->getValeursNoeud(0)[0] = 0.01;
  rho->getValeursNoeud(0)[0] = 1.0;
  dt->getValeursNoeud(0)[0] = 0.01;
  std::vector<SimplexChamp*> champsVMS{mu.get(), f.get(), u.get(), u.get(), rho.get(), dt.get()}, champsMini{mu.get()};
  auto remplitVMS = [&](const int* t) {
    for (int s = 0; s < 4; ++s) {
      std::copy_n(&vitesse[static_cast<std::size_t>(t[s]) * 3], 3, u->getValeursNoeud(s));
      std::fill_n(f->getValeursNoeud(s), 3, 1.0);
    }
  };
  auto remplitMini = [&](const int*) {};

  Mesure meilleurVMS{1e300, 0, 0}, meilleurMini{1e300, 0, 0};
  for (int r = 0; r < essais; ++r) {
    const Mesure a = boucle(cube, *vms, *element, champsVMS, remplitVMS);
    const Mesure b = boucle(cube, *mini, *element, champsMini, remplitMini);
    if (a.secondes < meilleurVMS.secondes) meilleurVMS = a;
    if (b.secondes < meilleurMini.secondes) meilleurMini = b;
  }
  const double ne = static_cast<double>(cube.nbElements());
  std::printf("tetraedres %ld\n", cube.nbElements());
  std::printf("vms_par_element %.1f ns\n", meilleurVMS.secondes / ne * 1e9);
  std::printf("stokes_mini_par_element %.1f ns\n", meilleurMini.secondes / ne * 1e9);
  std::printf("rapport_vms_sur_mini %.3f\n", meilleurVMS.secondes / meilleurMini.secondes);
  std::printf("allocations_par_element_vms %.3g\n", static_cast<double>(meilleurVMS.allocations) / ne);
  std::printf("allocations_par_element_mini %.3g\n", static_cast<double>(meilleurMini.allocations) / ne);
  // Keeps the loops' results alive.
  std::printf("controle %.6e %.6e\n", meilleurVMS.somme, meilleurMini.somme);
  return 0;
}
