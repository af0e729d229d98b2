// Element loop of the transient P1 diffusion element DiffusionP1 (theta =
// 0.5, no lumping) over the tetrahedra of a structured cube, against the
// stabilised P1 advection-diffusion element ConvectionDiffusionEST (the heat
// case's element) on the same elements: per element, the node values of its
// P1 field (the previous temperature, or the velocity) are copied into the
// value sets, as the assembly loop extracts them, then set_parametres,
// calcul_a_loc and calcul_b_loc. Prints the time per element of each (best
// of the runs), their ratio and the heap allocations per element inside each
// loop.
//
//   bench_diffusion [N [runs]]   N^3 cubes of 6 tetrahedra (default 55: 998250)

#include "BoucleElements.h"
#include "solveurs/ConvectionEST.h"
#include "solveurs/DiffusionP1.h"

#include <cstdio>
#include <memory>
#include <vector>

using namespace bench;

int main(int argc, char** argv)
{
  const Lancement lancement(argc, argv, "nuv_bench_diffusion");
  if (!lancement.valide) return 1;
  const int n = lancement.n, essais = lancement.essais;
  const std::filesystem::path& dossier = lancement.dossier;

  const Cube cube(n);
  const int nbNoeuds = (n + 1) * (n + 1) * (n + 1);
  std::vector<double> vitesse(static_cast<std::size_t>(nbNoeuds) * 3), t0(static_cast<std::size_t>(nbNoeuds));
  for (int k = 0; k < nbNoeuds; ++k) {
    const double* x = &cube.noeuds[static_cast<std::size_t>(k) * 3];
    vitesse[k * 3 + 0] = 1.0 + 0.3 * x[1];
    vitesse[k * 3 + 1] = -0.5 + 0.2 * x[2];
    vitesse[k * 3 + 2] = 0.7 - 0.1 * x[0];
    t0[k] = x[0] + 2.0 * x[1] - x[2] + 0.1 * x[0] * x[1];
  }

  // DiffusionP1: T0, k, f, dt, rho, c, theta, switch. ConvectionDiffusionEST:
  // velocity, source, diffusivity.
  DiffusionP1 diffusion;
  litParametres(diffusion, dossier, "{ Type= DiffusionP1 } { NbChampParametre= 8 }");
  ConvectionDiffusionEST est;
  litParametres(est, dossier, "{ Type= ConvectionDiffusionEST } { NbChampParametre= 3 }");

  std::unique_ptr<Simplex> element(Simplex::creeSimplex(3, 4));
  auto p0 = [](double valeur) {
    std::unique_ptr<SimplexChampDefaut> s(creeSimplexChamp(0, 1, 1));
    s->getValeursNoeud(0)[0] = valeur;
    return s;
  };
  std::unique_ptr<SimplexChampDefaut> T0(creeSimplexChamp(1, 1, 4)), v(creeSimplexChamp(1, 3, 4));
  std::unique_ptr<SimplexChampDefaut> k = p0(1.3), f = p0(0.5), dt = p0(0.01), rho = p0(2.0), c = p0(0.7),
                                      theta = p0(0.5), bascule = p0(0.0);
  std::vector<SimplexChamp*> champsDiffusion{T0.get(),  k.get(), f.get(), dt.get(), rho.get(),
                                             c.get(), theta.get(), bascule.get()};
  std::vector<SimplexChamp*> champsEST{v.get(), f.get(), k.get()};
  auto remplitDiffusion = [&](const int* t) {
    for (int s = 0; s < 4; ++s) T0->getValeursNoeud(s)[0] = t0[static_cast<std::size_t>(t[s])];
  };
  auto remplitVitesse = [&](const int* t) {
    for (int s = 0; s < 4; ++s) std::copy_n(&vitesse[static_cast<std::size_t>(t[s]) * 3], 3, v->getValeursNoeud(s));
  };

  Mesure meilleurDiffusion{1e300, 0, 0}, meilleurEST{1e300, 0, 0};
  for (int r = 0; r < essais; ++r) {
    const Mesure a = boucle(cube, diffusion, *element, champsDiffusion, remplitDiffusion);
    const Mesure b = boucle(cube, est, *element, champsEST, remplitVitesse);
    if (a.secondes < meilleurDiffusion.secondes) meilleurDiffusion = a;
    if (b.secondes < meilleurEST.secondes) meilleurEST = b;
  }
  const double ne = static_cast<double>(cube.nbElements());
  std::printf("tetraedres %ld\n", cube.nbElements());
  std::printf("diffusion_p1_par_element %.1f ns\n", meilleurDiffusion.secondes / ne * 1e9);
  std::printf("convection_diffusion_est_par_element %.1f ns\n", meilleurEST.secondes / ne * 1e9);
  std::printf("rapport_diffusion_sur_est %.3f\n", meilleurDiffusion.secondes / meilleurEST.secondes);
  std::printf("allocations_par_element_diffusion %.3g\n", static_cast<double>(meilleurDiffusion.allocations) / ne);
  std::printf("allocations_par_element_est %.3g\n", static_cast<double>(meilleurEST.allocations) / ne);
  // Keeps the loops' results alive.
  std::printf("controle %.6e %.6e\n", meilleurDiffusion.somme, meilleurEST.somme);
  return 0;
}
