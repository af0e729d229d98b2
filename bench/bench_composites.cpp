// Element loop of the composite PVT made of NavierStokesVMS (Newton
// convection, transient), LaplacienP1 and CouplagePVT (PointFixe 0, its
// three blocks and two right-hand sides) over the tetrahedra of a
// structured cube, against its three children run alone on the same
// elements, one loop each, their times summed: per element, the values of
// the fields are copied into the value sets (as the assembly loop extracts
// them), then set_parametres, calcul_a_loc and calcul_b_loc. Prints the
// time per element of each (best of the runs), their ratio (the goal: at
// most 1.3) and the heap allocations per element inside each loop.
//
//   bench_composites [N [runs]]   N^3 cubes of 6 tetrahedra (default 30: 162000)

#include "BoucleElements.h"

#include <cstdio>
#include <memory>
#include <vector>

using namespace bench;

int main(int argc, char** argv)
{
  const Lancement lancement(argc, argv, "nuv_bench_composites", 30);
  if (!lancement.valide) return 1;
  const int n = lancement.n, essais = lancement.essais;
  const std::filesystem::path& dossier = lancement.dossier;

  const Cube cube(n);
  const int nbNoeuds = (n + 1) * (n + 1) * (n + 1);
  std::vector<double> vitesse(static_cast<std::size_t>(nbNoeuds) * 3), temperature(static_cast<std::size_t>(nbNoeuds));
  for (int k = 0; k < nbNoeuds; ++k) {
    const double* x = &cube.noeuds[static_cast<std::size_t>(k) * 3];
    vitesse[k * 3 + 0] = 1.0 + 0.3 * x[1];
    vitesse[k * 3 + 1] = -0.5 + 0.2 * x[2];
    vitesse[k * 3 + 2] = 0.7 - 0.1 * x[0];
    temperature[k] = 20.0 + x[0] * x[1];
  }

  const std::string vms = "{ SolveurLocal= { Type= NavierStokesVMS } { NbChampParametre= 6 } { Newton= 1 } }";
  const std::string laplacien = "{ SolveurLocal= { Type= LaplacienP1 } { NbChampParametre= 3 } }";
  const std::string couplage = "{ SolveurLocal= { Type= CouplagePVT } { NbChampParametre= 7 } }";
  const std::unique_ptr<SolveurLocal> pvt = creeSolveur(
      dossier, "{ Type= PVT } { NbChampParametre= 16 } { NbSolveurParametre= 2 } { NbSolveurCouplage= 1 } " + vms +
                   laplacien + couplage);
  const std::unique_ptr<SolveurLocal> seulVMS =
      creeSolveur(dossier, "{ Type= NavierStokesVMS } { NbChampParametre= 6 } { Newton= 1 }");
  const std::unique_ptr<SolveurLocal> seulLaplacien =
      creeSolveur(dossier, "{ Type= LaplacienP1 } { NbChampParametre= 3 }");
  const std::unique_ptr<SolveurLocal> seulCouplage =
      creeSolveur(dossier, "{ Type= CouplagePVT } { NbChampParametre= 7 }");
  if (!pvt || !seulVMS || !seulLaplacien || !seulCouplage) {
    std::fprintf(stderr, "Erreur : PVT ou un de ses enfants absent\n");
    return 1;
  }

  std::unique_ptr<Simplex> element(Simplex::creeSimplex(3, 4));
  auto p0 = [](double v) {
    std::unique_ptr<SimplexChampDefaut> s(creeSimplexChamp(0, 1, 1));
    s->getValeursNoeud(0)[0] = v;
    return s;
  };
  std::unique_ptr<SimplexChampDefaut> mu = p0(0.01), rho = p0(1.0), dt = p0(0.01), zero = p0(0.0), k = p0(0.5),
                                      gamma = p0(0.0), etaT = p0(0.02), etaG = p0(0.01);
  std::unique_ptr<SimplexChampDefaut> f(creeSimplexChamp(1, 3, 4)), u(creeSimplexChamp(1, 3, 4)),
      T(creeSimplexChamp(1, 1, 4));
  std::vector<SimplexChamp*> champsVMS{mu.get(), f.get(), u.get(), u.get(), rho.get(), dt.get()};
  std::vector<SimplexChamp*> champsLaplacien{zero.get(), k.get(), zero.get()};
  std::vector<SimplexChamp*> champsCouplage{T.get(),     mu.get(),   u.get(),   zero.get(),
                                            gamma.get(), etaT.get(), etaG.get()};
  std::vector<SimplexChamp*> champsPVT(champsVMS);
  champsPVT.insert(champsPVT.end(), champsLaplacien.begin(), champsLaplacien.end());
  champsPVT.insert(champsPVT.end(), champsCouplage.begin(), champsCouplage.end());
  auto remplit = [&](const int* t) {
    for (int s = 0; s < 4; ++s) {
      std::copy_n(&vitesse[static_cast<std::size_t>(t[s]) * 3], 3, u->getValeursNoeud(s));
      std::fill_n(f->getValeursNoeud(s), 3, 1.0);
      T->getValeursNoeud(s)[0] = temperature[static_cast<std::size_t>(t[s])];
    }
  };

  Mesure meilleurPVT, meilleurEnfants;
  for (int r = 0; r < essais; ++r) {
    const Mesure a = boucle(cube, *pvt, *element, champsPVT, remplit);
    const Mesure b1 = boucle(cube, *seulVMS, *element, champsVMS, remplit);
    const Mesure b2 = boucle(cube, *seulLaplacien, *element, champsLaplacien, remplit);
    const Mesure b3 = boucle(cube, *seulCouplage, *element, champsCouplage, remplit);
    const Mesure b{b1.secondes + b2.secondes + b3.secondes, b1.allocations + b2.allocations + b3.allocations,
                   b1.somme + b2.somme + b3.somme};
    if (a.secondes < meilleurPVT.secondes) meilleurPVT = a;
    if (b.secondes < meilleurEnfants.secondes) meilleurEnfants = b;
  }
  const double ne = static_cast<double>(cube.nbElements());
  std::printf("tetraedres %ld\n", cube.nbElements());
  std::printf("pvt_par_element %.1f ns\n", meilleurPVT.secondes / ne * 1e9);
  std::printf("enfants_seuls_par_element %.1f ns\n", meilleurEnfants.secondes / ne * 1e9);
  std::printf("rapport_pvt_sur_enfants %.3f (objectif 1.3 au plus)\n", meilleurPVT.secondes / meilleurEnfants.secondes);
  std::printf("allocations_par_element_pvt %.3g\n", static_cast<double>(meilleurPVT.allocations) / ne);
  std::printf("allocations_par_element_enfants %.3g\n", static_cast<double>(meilleurEnfants.allocations) / ne);
  // Keeps the loops' results alive.
  std::printf("controle %.6e %.6e\n", meilleurPVT.somme, meilleurEnfants.somme);
  return 0;
}
