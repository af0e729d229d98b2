// Element loops of the welding mini element SolveurFermolisEVPMini (27
// parameter fields, the local return at every call) over the tetrahedra of
// a structured cube, in its viscous, plastic and air states, and its update
// after convergence, against the mini-element Stokes solver StokesMini (the
// same 16 x 16 element system) on the same elements: per element, the node
// values of the P1 fields are copied into the value sets, as the assembly
// loop extracts them, then set_parametres, calcul_a_loc and calcul_b_loc
// (or miseAJourLocale). Prints the time per element (best of the runs), the
// ratios and the heap allocations per element inside each loop.
//
//   bench_soudage [N [runs]]   N^3 cubes of 6 tetrahedra (default 26: 105456)

#include "BoucleElements.h"
#include "materiaux/LoiRheologique.h"
#include "solveurs/StokesMini.h"
#include "solveurs/mecanique/SolveurFermolisEVPMini.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace bench;

namespace {

// sigma_y = 50 + 100 eps + 20 rate; E 2e4, nu 0.3; viscous K 3, m 0.3.
class LoiLineaire : public LoiRheologique {
public:
  void contrainte(double, double vitesse, double deformation, double& sigma, double& dsigma) override
  {
    sigma = 50.0 + 100.0 * deformation + 20.0 * vitesse;
    dsigma = 20.0 + 0.1 * 100.0;
  }
  void donneElasticiteCompressible(double, double& mu, double& lambda, double& E, double& nu, double& c) override
  {
    E = 2.0e4;
    nu = 0.3;
    mu = E / (2 * (1 + nu));
    lambda = E * nu / ((1 + nu) * (1 - 2 * nu));
    c = 3 * (1 - 2 * nu) / E;
  }
  void donneParametresViscoplastiques(double, double& a, double& b, double& c, double& d, double& K, double& m,
                                      double& e0) override
  {
    a = b = c = d = 0.0;
    K = 3.0;
    m = 0.3;
    e0 = 0.01;
  }
};

}  // namespace

int main(int argc, char** argv)
{
  const Lancement lancement(argc, argv, "nuv_bench_soudage", 26);
  if (!lancement.valide) return 1;
  const int n = lancement.n, essais = lancement.essais;
  const std::filesystem::path& dossier = lancement.dossier;

  const Cube cube(n);
  const ValeursNoeuds valeursNoeuds(cube);
  const std::vector<double>& scalaire = valeursNoeuds.scalaire;
  const std::vector<double>& vecteur = valeursNoeuds.vecteur;

  SolveurFermolisEVPMini soudage;
  litParametres(soudage, dossier, "{ Type= SolveurFermolisEVPMini } { NbChampParametre= 27 }");
  LoiLineaire loi;
  LoiRheologique* lois[1] = {&loi};
  soudage.setLoisRheologiques(lois, 1);
  StokesMini stokes;
  litParametres(stokes, dossier, "{ Type= StokesMini } { NbChampParametre= 2 }");

  std::unique_ptr<Simplex> element(Simplex::creeSimplex(3, 4));
  const auto p0 = [](const std::vector<double>& v) { return std::shared_ptr<SimplexChampDefaut>(ensembleP0(v)); };
  const auto p1 = [](int c, double v) { return std::shared_ptr<SimplexChampDefaut>(ensembleP1(c, v)); };
  // Refilled per element: the pressure, the velocity, and the body force and
  // density the element scales in place.
  std::unique_ptr<SimplexChampDefaut> s1(creeSimplexChamp(1, 1, 4)), v1(creeSimplexChamp(1, 3, 4));
  std::shared_ptr<SimplexChampDefaut> force = p1(3, -9.81), densite = p0({7000.0});
  const std::vector<double> zero9(9, 0.0);
  std::shared_ptr<SimplexChampDefaut> temperature = p0({1000.0}), indicateur = p0({1.0});
  std::vector<std::shared_ptr<SimplexChampDefaut>> porteurs = {
      nullptr, nullptr, p1(3, 0.0), p1(1, 0.0), p0(zero9), p0(zero9), p0(zero9), p0({0.0}), p0({0.0}),
      p0({0.0}), temperature, temperature, p0({500.0}), p0({0.1}), p0(zero9), force, densite, p0({0.0}),
      p1(1, 1.0), p0({1.0}), p0({0.1}), p0({1.0}), indicateur, p0({1e-3}), p0({0.0}), p0({0.0}), p0({0.0})};
  std::vector<SimplexChamp*> champs;
  for (auto& p : porteurs) champs.push_back(p.get());
  champs[0] = v1.get();
  champs[1] = s1.get();
  std::shared_ptr<SimplexChampDefaut> viscosite = p1(1, 2.0), forceStokes = p1(3, -9.81);
  std::vector<SimplexChamp*> champsStokes{viscosite.get(), forceStokes.get()};
  auto remplit = [&](const int* t) {
    for (int s = 0; s < 4; ++s) {
      s1->getValeursNoeud(s)[0] = 1.0 + scalaire[static_cast<std::size_t>(t[s])];
      std::copy_n(&vecteur[static_cast<std::size_t>(t[s]) * 3], 3, v1->getValeursNoeud(s));
      std::fill_n(force->getValeursNoeud(s), 3, -9.81);
    }
    densite->getValeursNoeud(0)[0] = 7000.0;
  };
  auto miseAJour = [&]() {
    const unsigned long long avant = allocations;
    double somme = 0.0;
    const auto debut = std::chrono::steady_clock::now();
    for (long e = 0; e < cube.nbElements(); ++e) {
      const int* t = &cube.tetraedres[static_cast<std::size_t>(e) * 4];
      for (int s = 0; s < 4; ++s)
        std::copy_n(&cube.noeuds[static_cast<std::size_t>(t[s]) * 3], 3, element->donneNoeud(s));
      remplit(t);
      soudage.miseAJourLocale(champs.data(), static_cast<int>(champs.size()), element.get());
      somme += champs[4]->getNbComposantes();
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    return Mesure{s, allocations - avant, somme};
  };

  Mesure mVisqueux, mPlastique, mAir, mMiseAJour, mStokes;
  for (int r = 0; r < essais; ++r) {
    indicateur->getValeursNoeud(0)[0] = 1.0;
    temperature->getValeursNoeud(0)[0] = 1000.0;
    const Mesure v = boucle(cube, soudage, *element, champs, remplit);
    if (v.secondes < mVisqueux.secondes) mVisqueux = v;
    temperature->getValeursNoeud(0)[0] = 20.0;
    const Mesure p = boucle(cube, soudage, *element, champs, remplit);
    if (p.secondes < mPlastique.secondes) mPlastique = p;
    const Mesure u = miseAJour();
    if (u.secondes < mMiseAJour.secondes) mMiseAJour = u;
    indicateur->getValeursNoeud(0)[0] = 0.0;
    const Mesure a = boucle(cube, soudage, *element, champs, remplit);
    if (a.secondes < mAir.secondes) mAir = a;
    const Mesure s = boucle(cube, stokes, *element, champsStokes, remplit);
    if (s.secondes < mStokes.secondes) mStokes = s;
  }

  const double ne = static_cast<double>(cube.nbElements());
  std::printf("tetraedres %ld\n", cube.nbElements());
  std::printf("soudage_visqueux_par_element %.1f ns\n", mVisqueux.secondes / ne * 1e9);
  std::printf("soudage_plastique_par_element %.1f ns\n", mPlastique.secondes / ne * 1e9);
  std::printf("soudage_air_par_element %.1f ns\n", mAir.secondes / ne * 1e9);
  std::printf("soudage_mise_a_jour_par_element %.1f ns\n", mMiseAJour.secondes / ne * 1e9);
  std::printf("stokes_mini_par_element %.1f ns\n", mStokes.secondes / ne * 1e9);
  std::printf("rapport_visqueux_sur_stokes %.3f\n", mVisqueux.secondes / mStokes.secondes);
  std::printf("rapport_plastique_sur_stokes %.3f\n", mPlastique.secondes / mStokes.secondes);
  std::printf("rapport_air_sur_stokes %.3f\n", mAir.secondes / mStokes.secondes);
  std::printf("rapport_mise_a_jour_sur_stokes %.3f\n", mMiseAJour.secondes / mStokes.secondes);
  std::printf("allocations_par_element_soudage %.3g\n",
              static_cast<double>(mVisqueux.allocations + mPlastique.allocations + mAir.allocations) / (3 * ne));
  std::printf("allocations_par_element_stokes %.3g\n", static_cast<double>(mStokes.allocations) / ne);
  std::printf("controle %g\n", mVisqueux.somme + mPlastique.somme + mAir.somme + mMiseAJour.somme + mStokes.somme);
  return 0;
}
