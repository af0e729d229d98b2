// Element loop of the stabilised P1-P1 flow element NavierStokesVMS (Newton
// convection, transient) over the tetrahedra of a structured cube, against
// the mini element StokesMini on the same elements: per element, the values
// of its fields are copied into the value sets (as the assembly loop extracts
// them), then set_parametres, calcul_a_loc and calcul_b_loc. Prints the time
// per element of each (best of the runs), their ratio and the heap
// allocations per element inside each loop.
//
//   bench_vms [N [runs]]   N^3 cubes of 6 tetrahedra (default 40: 384000)

#include "BoucleElements.h"

#include <cstdio>
#include <memory>
#include <vector>

using namespace bench;

int main(int argc, char** argv)
{
  const Lancement lancement(argc, argv, "nuv_bench_vms", 40);
  if (!lancement.valide) return 1;
  const int n = lancement.n, essais = lancement.essais;
  const std::filesystem::path& dossier = lancement.dossier;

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
  const std::unique_ptr<SolveurLocal> vms =
      creeSolveur(dossier, "{ Type= NavierStokesVMS } { NbChampParametre= 6 } { Newton= 1 }");
  const std::unique_ptr<SolveurLocal> mini = creeSolveur(dossier, "{ Type= StokesMini } { NbChampParametre= 1 }");
  if (!vms || !mini) {
    std::fprintf(stderr, "Erreur : NavierStokesVMS ou StokesMini absent\n");
    return 1;
  }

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
