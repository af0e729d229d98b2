// Element loops of the elasto-visco-plastic mini element SolveurEVPMini (36
// parameter fields, the constitutive update at every call) over the
// tetrahedra of a structured cube, in its liquid and its plastic states,
// and its element-wise update of the stored state, against the mini-element
// Stokes solver StokesMini (the same 16 x 16 element system) on the same
// elements: per element, the node values of the P1 fields are copied into
// the value sets, as the assembly loop extracts them, then set_parametres,
// calcul_a_loc and calcul_b_loc (or miseAJourLocale). Prints the time per
// element (best of the runs), the ratios and the heap allocations per
// element inside each loop.
//
//   bench_evp [N [runs]]   N^3 cubes of 6 tetrahedra (default 26: 105456)

#include "BoucleElements.h"
#include "Mesures.h"
#include "materiaux/LoiRheologique.h"
#include "solveurs/StokesMini.h"
#include "solveurs/mecanique/SolveurEVPMini.h"

#include <time.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace bench;

namespace {

// A linear hardening law: sigma = 50 + 100 eps + 20 rate.
class LoiLineaire : public LoiRheologique {
public:
  void contrainte(double, double vitesse, double deformation, double& sigma, double& dsigma) override
  {
    sigma = 50.0 + 100.0 * deformation + 20.0 * vitesse;
    dsigma = 20.0 + 0.1 * 100.0;
  }
  void donneElasticite(double, double& mu, double& lambda, double& E, double& nu) override
  {
    E = 2.0e4;
    nu = 0.3;
    mu = E / (2 * (1 + nu));
    lambda = E * nu / ((1 + nu) * (1 - 2 * nu));
  }
};

}  // namespace

int main(int argc, char** argv)
{
  const Lancement lancement(argc, argv, "nuv_bench_evp", 26);
  if (!lancement.valide) return 1;
  const int n = lancement.n, essais = lancement.essais;
  const std::filesystem::path& dossier = lancement.dossier;

  const Cube cube(n);
  const ValeursNoeuds valeursNoeuds(cube);
  const std::vector<double>& scalaire = valeursNoeuds.scalaire;
  const std::vector<double>& vecteur = valeursNoeuds.vecteur;

  SolveurEVPMini evp;
  litParametres(evp, dossier, "{ Type= SolveurEVPMini } { NbChampParametre= 36 }");
  LoiLineaire loi;
  LoiRheologique* lois[1] = {&loi};
  evp.setLoisRheologiques(lois, 1);
  StokesMini stokes;
  litParametres(stokes, dossier, "{ Type= StokesMini } { NbChampParametre= 2 }");

  std::unique_ptr<Simplex> element(Simplex::creeSimplex(3, 4));
  const auto p0 = [](const std::vector<double>& v) { return std::shared_ptr<SimplexChampDefaut>(ensembleP0(v)); };
  const auto p1 = [](int c, double v) { return std::shared_ptr<SimplexChampDefaut>(ensembleP1(c, v)); };
  // P1 sets refilled per element: the pressure and the velocity.
  std::unique_ptr<SimplexChampDefaut> s1(creeSimplexChamp(1, 1, 4)), v1(creeSimplexChamp(1, 3, 4));
  const std::vector<double> zero9(9, 0.0);
  std::shared_ptr<SimplexChampDefaut> temperature = p0({1000.0});
  std::vector<std::shared_ptr<SimplexChampDefaut>> porteurs = {
      nullptr, nullptr, p1(3, 0.0), p1(1, 0.0), p0(zero9), p0(zero9), p0(zero9), p0({0.0}), p0({0.0}), p0({0.0}),
      temperature, p0({500.0}), p0({0.1}), p0(zero9), p1(3, -9.81), p1(1, 7000.0), p0({0.0}), p1(1, 1.0),
      p0({1.0}), p1(1, 1e-4), p1(1, 1.0), p0({3.0}), p0({0.3}), p0({0.1}), p0({0.01}), p0({1.0}), p0({0.0}),
      p0({1.0}), p0({1.0}), p0({1e-3}), p0({0.0}), p0({0.0}), p0({0.0}), p0({0.0}), p0({0.0}), p0(zero9)};
  std::vector<SimplexChamp*> champsEVP;
  for (auto& p : porteurs) champsEVP.push_back(p.get());
  champsEVP[0] = v1.get();
  champsEVP[1] = s1.get();
  std::shared_ptr<SimplexChampDefaut> viscosite = p1(1, 2.0), force = p1(3, -9.81);
  std::vector<SimplexChamp*> champsStokes{viscosite.get(), force.get()};
  auto remplit = [&](const int* t) {
    for (int s = 0; s < 4; ++s) {
      s1->getValeursNoeud(s)[0] = 1.0 + scalaire[static_cast<std::size_t>(t[s])];
      std::copy_n(&vecteur[static_cast<std::size_t>(t[s]) * 3], 3, v1->getValeursNoeud(s));
    }
  };
  // The update: the same extraction, then miseAJourLocale.
  auto miseAJour = [&]() {
    const unsigned long long avant = allocations;
    double somme = 0.0;
    const auto debut = std::chrono::steady_clock::now();
    for (long e = 0; e < cube.nbElements(); ++e) {
      const int* t = &cube.tetraedres[static_cast<std::size_t>(e) * 4];
      for (int s = 0; s < 4; ++s)
        std::copy_n(&cube.noeuds[static_cast<std::size_t>(t[s]) * 3], 3, element->donneNoeud(s));
      remplit(t);
      evp.miseAJourLocale(champsEVP.data(), static_cast<int>(champsEVP.size()), element.get());
      somme += champsEVP[4]->getNbComposantes();
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    return Mesure{s, allocations - avant, somme};
  };

  Mesure mLiquide, mPlastique, mMiseAJour, mStokes;
  // Best processor time of each loop.
  double cpu[4] = {1e300, 1e300, 1e300, 1e300};
  const auto garde = [&](int i, Mesure& meilleure, const Mesure& m, double debut) {
    cpu[i] = std::min(cpu[i], horloge(CLOCK_PROCESS_CPUTIME_ID) - debut);
    if (m.secondes < meilleure.secondes) meilleure = m;
  };
  for (int r = 0; r < essais; ++r) {
    temperature->getValeursNoeud(0)[0] = 1000.0;
    double t = horloge(CLOCK_PROCESS_CPUTIME_ID);
    garde(0, mLiquide, boucle(cube, evp, *element, champsEVP, remplit), t);
    temperature->getValeursNoeud(0)[0] = 20.0;
    t = horloge(CLOCK_PROCESS_CPUTIME_ID);
    garde(1, mPlastique, boucle(cube, evp, *element, champsEVP, remplit), t);
    t = horloge(CLOCK_PROCESS_CPUTIME_ID);
    garde(2, mMiseAJour, miseAJour(), t);
    t = horloge(CLOCK_PROCESS_CPUTIME_ID);
    garde(3, mStokes, boucle(cube, stokes, *element, champsStokes, remplit), t);
  }

  const double ne = static_cast<double>(cube.nbElements());
  std::printf("tetraedres %ld\n", cube.nbElements());
  std::printf("evp_liquide_par_element %.1f ns\n", mLiquide.secondes / ne * 1e9);
  std::printf("evp_plastique_par_element %.1f ns\n", mPlastique.secondes / ne * 1e9);
  std::printf("evp_mise_a_jour_par_element %.1f ns\n", mMiseAJour.secondes / ne * 1e9);
  std::printf("stokes_mini_par_element %.1f ns\n", mStokes.secondes / ne * 1e9);
  std::printf("rapport_liquide_sur_stokes %.3f\n", mLiquide.secondes / mStokes.secondes);
  std::printf("rapport_plastique_sur_stokes %.3f\n", mPlastique.secondes / mStokes.secondes);
  std::printf("rapport_mise_a_jour_sur_stokes %.3f\n", mMiseAJour.secondes / mStokes.secondes);
  std::printf("processeur_liquide_sur_stokes %.3f\n", cpu[0] / cpu[3]);
  std::printf("processeur_plastique_sur_stokes %.3f\n", cpu[1] / cpu[3]);
  std::printf("processeur_mise_a_jour_sur_stokes %.3f\n", cpu[2] / cpu[3]);
  std::printf("allocations_par_element_evp_liquide %.3g\n", static_cast<double>(mLiquide.allocations) / ne);
  std::printf("allocations_par_element_evp_plastique %.3g\n", static_cast<double>(mPlastique.allocations) / ne);
  std::printf("allocations_par_element_evp_mise_a_jour %.3g\n", static_cast<double>(mMiseAJour.allocations) / ne);
  std::printf("allocations_par_element_stokes %.3g\n", static_cast<double>(mStokes.allocations) / ne);
  std::printf("controle %g\n", mLiquide.somme + mPlastique.somme + mMiseAJour.somme + mStokes.somme);
  return 0;
}
