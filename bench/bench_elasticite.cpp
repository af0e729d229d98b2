// Element loops of the elasticity solvers over the tetrahedra of a
// structured cube, against the mini-element Stokes solver StokesMini
// (viscosity and body force) on the same elements: ElasticiteLineaireMini
// (E, nu, c and a body force: the displacement-pressure blocks and the
// condensed bubble), ElasticiteMixte (mu, body force, kappa, lambda: the same
// blocks with its own bubble) and DeplacementP1 (a constant 6 x 6
// constitutive matrix and a body force). Per element, the node values of the
// P1 fields are copied into the value sets, as the assembly loop extracts
// them (the modulus is refilled: ElasticiteLineaireMini turns it into G in
// place), then set_parametres, calcul_a_loc and calcul_b_loc. Prints the
// time per element of each (best of the runs), the ratio of each elasticity
// solver to Stokes, and the heap allocations per element inside each loop.
//
//   bench_elasticite [N [runs]]   N^3 cubes of 6 tetrahedra (default 55: 998250)

#include "BoucleElements.h"
#include "solveurs/DeplacementP1.h"
#include "solveurs/ElasticiteLineaireMini.h"
#include "solveurs/ElasticiteMixte.h"
#include "solveurs/StokesMini.h"

#include <cstdio>
#include <memory>
#include <vector>

using namespace bench;

int main(int argc, char** argv)
{
  const Lancement lancement(argc, argv, "nuv_bench_elasticite");
  if (!lancement.valide) return 1;
  const int n = lancement.n, essais = lancement.essais;
  const std::filesystem::path& dossier = lancement.dossier;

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
  litParametres(elasticite, dossier, "{ Type= ElasticiteLineaireMini } { NbChampParametre= 4 }");
  StokesMini stokes;
  litParametres(stokes, dossier, "{ Type= StokesMini } { NbChampParametre= 2 }");
  ElasticiteMixte mixte;
  litParametres(mixte, dossier, "{ Type= ElasticiteMixte } { NbChampParametre= 4 } { Methode= { Processus= Isotherme } }");
  DeplacementP1 deplacement;
  litParametres(deplacement, dossier, "{ Type= DeplacementP1 } { NbChampParametre= 2 }");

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
  // mu is the modulus field; kappa and lambda constants.
  std::unique_ptr<SimplexChampDefaut> kappa = p0(2.0), lambda = p0(3.0);
  std::vector<SimplexChamp*> champsMixte{E.get(), f.get(), kappa.get(), lambda.get()};
  // An isotropic C (lambda 3, mu 1.5), one value for every element.
  std::unique_ptr<SimplexChampDefaut> C(creeSimplexChamp(0, 36, 1));
  for (int a = 0; a < 6; ++a)
    for (int b = 0; b < 6; ++b)
      C->getValeursNoeud(0)[a * 6 + b] = a < 3 && b < 3 ? 3.0 + (a == b ? 3.0 : 0.0) : (a == b ? 6.0 : 0.0);
  std::vector<SimplexChamp*> champsDeplacement{C.get(), f.get()};
  auto remplit = [&](const int* t) {
    for (int s = 0; s < 4; ++s) {
      E->getValeursNoeud(s)[0] = module[static_cast<std::size_t>(t[s])];
      std::copy_n(&force[static_cast<std::size_t>(t[s]) * 3], 3, f->getValeursNoeud(s));
    }
  };

  Mesure meilleurElasticite{1e300, 0, 0}, meilleurStokes{1e300, 0, 0}, meilleurMixte{1e300, 0, 0},
      meilleurDeplacement{1e300, 0, 0};
  auto garde = [](Mesure& meilleur, const Mesure& m) {
    if (m.secondes < meilleur.secondes) meilleur = m;
  };
  for (int r = 0; r < essais; ++r) {
    garde(meilleurElasticite, boucle(cube, elasticite, *element, champsElasticite, remplit));
    garde(meilleurStokes, boucle(cube, stokes, *element, champsStokes, remplit));
    garde(meilleurMixte, boucle(cube, mixte, *element, champsMixte, remplit));
    garde(meilleurDeplacement, boucle(cube, deplacement, *element, champsDeplacement, remplit));
  }
  const double ne = static_cast<double>(cube.nbElements());
  std::printf("tetraedres %ld\n", cube.nbElements());
  std::printf("elasticite_lineaire_mini_par_element %.1f ns\n", meilleurElasticite.secondes / ne * 1e9);
  std::printf("stokes_mini_par_element %.1f ns\n", meilleurStokes.secondes / ne * 1e9);
  std::printf("elasticite_mixte_par_element %.1f ns\n", meilleurMixte.secondes / ne * 1e9);
  std::printf("deplacement_p1_par_element %.1f ns\n", meilleurDeplacement.secondes / ne * 1e9);
  std::printf("rapport_elasticite_sur_stokes %.3f\n", meilleurElasticite.secondes / meilleurStokes.secondes);
  std::printf("rapport_mixte_sur_stokes %.3f\n", meilleurMixte.secondes / meilleurStokes.secondes);
  std::printf("rapport_deplacement_sur_stokes %.3f\n", meilleurDeplacement.secondes / meilleurStokes.secondes);
  std::printf("allocations_par_element_elasticite %.3g\n", static_cast<double>(meilleurElasticite.allocations) / ne);
  std::printf("allocations_par_element_stokes %.3g\n", static_cast<double>(meilleurStokes.allocations) / ne);
  std::printf("allocations_par_element_mixte %.3g\n", static_cast<double>(meilleurMixte.allocations) / ne);
  std::printf("allocations_par_element_deplacement %.3g\n", static_cast<double>(meilleurDeplacement.allocations) / ne);
  // Keeps the loops' results alive.
  std::printf("controle %.6e %.6e %.6e %.6e\n", meilleurElasticite.somme, meilleurStokes.somme, meilleurMixte.somme,
              meilleurDeplacement.somme);
  return 0;
}
