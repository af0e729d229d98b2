// Element loop of the P1 transport element ConvectionP1 (SUPG, theta = 0.5)
// over the tetrahedra of a structured cube, against the stabilised P1
// advection element ConvectionEST (SUPG) on the same elements and velocity:
// per element, the values of its fields are copied into the value sets (as
// the assembly loop extracts them), then set_parametres, calcul_a_loc and
// calcul_b_loc. Prints the time per element of each (best of the runs), their
// ratio and the heap allocations per element inside each loop.
//
//   bench_convection [N [runs]]   N^3 cubes of 6 tetrahedra (default 55: 998250)

#include "BoucleElements.h"
#include "solveurs/ConvectionEST.h"
#include "solveurs/ConvectionP1.h"

#include <cstdio>
#include <memory>
#include <vector>

using namespace bench;

int main(int argc, char** argv)
{
  const Lancement lancement(argc, argv, "nuv_bench_convection");
  if (!lancement.valide) return 1;
  const int n = lancement.n, essais = lancement.essais;
  const std::filesystem::path& dossier = lancement.dossier;

  const Cube cube(n);
  const int nbNoeuds = (n + 1) * (n + 1) * (n + 1);
  std::vector<double> vitesse(static_cast<std::size_t>(nbNoeuds) * 3), u0(static_cast<std::size_t>(nbNoeuds));
  for (int k = 0; k < nbNoeuds; ++k) {
    const double* x = &cube.noeuds[static_cast<std::size_t>(k) * 3];
    vitesse[k * 3 + 0] = 1.0 + 0.3 * x[1];
    vitesse[k * 3 + 1] = -0.5 + 0.2 * x[2];
    vitesse[k * 3 + 2] = 0.7 - 0.1 * x[0];
    u0[k] = x[0] + 2.0 * x[1] - x[2] + 0.1 * x[0] * x[1];
  }

  // ConvectionP1: velocity, u0, time step. ConvectionEST: velocity, source.
  ConvectionP1 p1;
  litParametres(p1, dossier, "{ Type= ConvectionP1 } { NbChampParametre= 3 } { Methode= { Type= SUPG } { Implicite= 0.5 } }");
  ConvectionEST est;
  litParametres(est, dossier, "{ Type= ConvectionEST } { NbChampParametre= 2 } { Methode= { Type= SUPG } }");

  std::unique_ptr<Simplex> element(Simplex::creeSimplex(3, 4));
  std::unique_ptr<SimplexChampDefaut> v(creeSimplexChamp(1, 3, 4)), u(creeSimplexChamp(1, 1, 4)),
      dt(creeSimplexChamp(0, 1, 1)), f(creeSimplexChamp(1, 1, 4));
  dt->getValeursNoeud(0)[0] = 0.01;
  for (int s = 0; s < 4; ++s) f->getValeursNoeud(s)[0] = 1.0;
  std::vector<SimplexChamp*> champsP1{v.get(), u.get(), dt.get()}, champsEST{v.get(), f.get()};
  auto remplitVitesse = [&](const int* t) {
    for (int s = 0; s < 4; ++s) std::copy_n(&vitesse[static_cast<std::size_t>(t[s]) * 3], 3, v->getValeursNoeud(s));
  };
  auto remplitP1 = [&](const int* t) {
    remplitVitesse(t);
    for (int s = 0; s < 4; ++s) u->getValeursNoeud(s)[0] = u0[static_cast<std::size_t>(t[s])];
  };

  Mesure meilleurP1{1e300, 0, 0}, meilleurEST{1e300, 0, 0};
  for (int r = 0; r < essais; ++r) {
    const Mesure a = boucle(cube, p1, *element, champsP1, remplitP1);
    const Mesure b = boucle(cube, est, *element, champsEST, remplitVitesse);
    if (a.secondes < meilleurP1.secondes) meilleurP1 = a;
    if (b.secondes < meilleurEST.secondes) meilleurEST = b;
  }
  const double ne = static_cast<double>(cube.nbElements());
  std::printf("tetraedres %ld\n", cube.nbElements());
  std::printf("convection_p1_par_element %.1f ns\n", meilleurP1.secondes / ne * 1e9);
  std::printf("convection_est_par_element %.1f ns\n", meilleurEST.secondes / ne * 1e9);
  std::printf("rapport_p1_sur_est %.3f\n", meilleurP1.secondes / meilleurEST.secondes);
  std::printf("allocations_par_element_p1 %.3g\n", static_cast<double>(meilleurP1.allocations) / ne);
  std::printf("allocations_par_element_est %.3g\n", static_cast<double>(meilleurEST.allocations) / ne);
  // Keeps the loops' results alive.
  std::printf("controle %.6e %.6e\n", meilleurP1.somme, meilleurEST.somme);
  return 0;
}
