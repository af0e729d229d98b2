// Element loops of the enthalpy heat elements ThermiqueP1Enthalpique and
// ThermiqueP1Enthalpique_Inc (SUPG, their twelve parameter fields) over the
// tetrahedra of a structured cube, each against the stabilised P1
// convection-diffusion element ConvectionDiffusionEST (SUPG) on the same
// elements and velocity: per element, the values of its P1 fields are
// copied into the value sets (as the assembly loop extracts them), then
// set_parametres, calcul_a_loc and calcul_b_loc. Prints the time per element
// of each (best of the runs), their ratio and the heap allocations per
// element inside each loop.
//
//   bench_enthalpie [N [runs]]   N^3 cubes of 6 tetrahedra (default 55: 998250)

#include "BoucleElements.h"
#include "solveurs/ConvectionEST.h"
#include "solveurs/ThermiqueP1Enthalpique.h"
#include "solveurs/ThermiqueP1Enthalpique_Inc.h"

#include <cstdio>
#include <memory>
#include <vector>

using namespace bench;

int main(int argc, char** argv)
{
  const Lancement lancement(argc, argv, "nuv_bench_enthalpie");
  if (!lancement.valide) return 1;
  const int n = lancement.n, essais = lancement.essais;
  const std::filesystem::path& dossier = lancement.dossier;

  const Cube cube(n);
  const int nbNoeuds = cube.nbNoeuds();
  std::vector<double> vitesse(static_cast<std::size_t>(nbNoeuds) * 3), H(static_cast<std::size_t>(nbNoeuds)),
      H0(H.size()), T(H.size()), T0(H.size());
  for (int k = 0; k < nbNoeuds; ++k) {
    const double* x = &cube.noeuds[static_cast<std::size_t>(k) * 3];
    vitesse[k * 3 + 0] = 1.0 + 0.3 * x[1];
    vitesse[k * 3 + 1] = -0.5 + 0.2 * x[2];
    vitesse[k * 3 + 2] = 0.7 - 0.1 * x[0];
    H[k] = 2.0 * (x[0] + 2.0 * x[1] - x[2]);
    H0[k] = H[k] - 0.1 * x[0] * x[1];
    T[k] = 0.5 * H[k];
    T0[k] = 0.5 * H0[k];
  }

  ThermiqueP1Enthalpique_Inc enthalpie;
  litParametres(enthalpie, dossier,
                "{ Type= ThermiqueP1Enthalpique_Inc } { NbChampParametre= 12 } { Methode= SUPG } { Implicite= 0.5 }");
  ThermiqueP1Enthalpique newton;
  litParametres(newton, dossier,
                "{ Type= ThermiqueP1Enthalpique } { NbChampParametre= 12 } { Methode= SUPG } { Implicite= 0.5 }");
  ConvectionDiffusionEST est;
  litParametres(est, dossier, "{ Type= ConvectionDiffusionEST } { NbChampParametre= 3 } { Methode= { Type= SUPG } }");

  std::unique_ptr<Simplex> element(Simplex::creeSimplex(3, 4));
  auto p0 = [](double v) {
    std::unique_ptr<SimplexChampDefaut> s(creeSimplexChamp(0, 1, 1));
    s->getValeursNoeud(0)[0] = v;
    return s;
  };
  std::unique_ptr<SimplexChampDefaut> v(creeSimplexChamp(1, 3, 4));
  std::unique_ptr<SimplexChampDefaut> h(creeSimplexChamp(1, 1, 4)), h0(creeSimplexChamp(1, 1, 4)),
      t(creeSimplexChamp(1, 1, 4)), t0(creeSimplexChamp(1, 1, 4)), f(creeSimplexChamp(1, 1, 4));
  auto kappa = p0(2.0), rho = p0(3.0), cp = p0(0.5), q = p0(1.0), dtdh = p0(2.0), dt = p0(0.01), kstar = p0(2.0);
  for (int s = 0; s < 4; ++s) f->getValeursNoeud(s)[0] = 1.0;
  std::vector<SimplexChamp*> champsH{kappa.get(), rho.get(), cp.get(),  q.get(),    v.get(),  h.get(),
                                     h0.get(),    t.get(),   t0.get(),  dtdh.get(), dt.get(), kstar.get()};
  std::vector<SimplexChamp*> champsEST{v.get(), f.get(), kappa.get()};
  auto remplitVitesse = [&](const int* e) {
    for (int s = 0; s < 4; ++s) std::copy_n(&vitesse[static_cast<std::size_t>(e[s]) * 3], 3, v->getValeursNoeud(s));
  };
  auto remplitH = [&](const int* e) {
    remplitVitesse(e);
    for (int s = 0; s < 4; ++s) {
      const auto k = static_cast<std::size_t>(e[s]);
      h->getValeursNoeud(s)[0] = H[k];
      h0->getValeursNoeud(s)[0] = H0[k];
      t->getValeursNoeud(s)[0] = T[k];
      t0->getValeursNoeud(s)[0] = T0[k];
    }
  };

  Mesure meilleurH, meilleurN, meilleurEST;
  for (int r = 0; r < essais; ++r) {
    const Mesure a = boucle(cube, enthalpie, *element, champsH, remplitH);
    const Mesure c = boucle(cube, newton, *element, champsH, remplitH);
    const Mesure b = boucle(cube, est, *element, champsEST, remplitVitesse);
    if (a.secondes < meilleurH.secondes) meilleurH = a;
    if (c.secondes < meilleurN.secondes) meilleurN = c;
    if (b.secondes < meilleurEST.secondes) meilleurEST = b;
  }
  const double ne = static_cast<double>(cube.nbElements());
  std::printf("tetraedres %ld\n", cube.nbElements());
  std::printf("enthalpie_par_element %.1f ns\n", meilleurH.secondes / ne * 1e9);
  std::printf("convection_diffusion_est_par_element %.1f ns\n", meilleurEST.secondes / ne * 1e9);
  std::printf("rapport_enthalpie_sur_est %.3f\n", meilleurH.secondes / meilleurEST.secondes);
  std::printf("enthalpie_newton_par_element %.1f ns\n", meilleurN.secondes / ne * 1e9);
  std::printf("rapport_enthalpie_newton_sur_est %.3f\n", meilleurN.secondes / meilleurEST.secondes);
  std::printf("allocations_par_element_enthalpie_newton %.3g\n", static_cast<double>(meilleurN.allocations) / ne);
  std::printf("allocations_par_element_enthalpie %.3g\n", static_cast<double>(meilleurH.allocations) / ne);
  std::printf("allocations_par_element_est %.3g\n", static_cast<double>(meilleurEST.allocations) / ne);
  // Keeps the loops' results alive.
  std::printf("controle %.6e %.6e %.6e\n", meilleurH.somme, meilleurN.somme, meilleurEST.somme);
  return 0;
}
