// Element loops of the M1 radiation element SolveurRayonnementM1 (flux and
// energy, 4 unknowns per node in 3D, nine parameter fields) and of the
// saturated-profile reinitialisation element ReinitLevellerT (one unknown,
// five fields) over the tetrahedra of a structured cube, against the
// mini-element Stokes solver StokesMini (the same 16 x 16 element system)
// and the stabilised advection-diffusion element ConvectionDiffusionEST (one
// unknown) on the same elements: per element, the node values of the P1
// fields are copied into the value sets, as the assembly loop extracts them,
// then set_parametres, calcul_a_loc and calcul_b_loc. Then three pointwise
// items (a Carreau viscosity, the k-epsilon terms, the thermal mixing of two
// phases) over as many entries as tetrahedra, against the Carreau formula
// written inline. Prints the time per element or entry (best of the runs),
// the ratios and the heap allocations per element inside each loop.
//
//   bench_rayonnement [N [runs]]   N^3 cubes of 6 tetrahedra (default 55: 998250)

#include "BoucleElements.h"
#include "champs/ItemChamp.h"
#include "materiaux/ItemsMelange.h"
#include "materiaux/ItemsTurbulence.h"
#include "materiaux/ItemsViscosite.h"
#include "solveurs/ConvectionEST.h"
#include "solveurs/ReinitLevellerT.h"
#include "solveurs/SolveurRayonnementM1.h"
#include "solveurs/StokesMini.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace bench;

namespace {

// Views on `valeurs`, one per entry of `tailles` (its component count).
struct VuesItem {
  std::vector<std::unique_ptr<nuv::ItemChamp>> porteurs;
  std::vector<nuv::ItemChamp*> liste;
  VuesItem(std::vector<double>& valeurs, const std::vector<unsigned>& tailles)
  {
    std::size_t debut = 0;
    for (unsigned t : tailles) {
      nuv::ItemChamp* v = t == 1 ? static_cast<nuv::ItemChamp*>(new nuv::ItemChampScalaire(1))
                                 : static_cast<nuv::ItemChamp*>(new nuv::ItemChampVecteur(t, 1));
      v->setAdresse(valeurs.data() + debut);
      debut += t;
      porteurs.emplace_back(v);
      liste.push_back(v);
    }
  }
};

struct MesureItem {
  double secondes = 1e300;
  unsigned long long allocations = 0;
  double somme = 0.0;
};

// `entrees` calls of the item, the rate (input `taux`) varying by entry.
MesureItem boucleItem(nuv::ItemSolveur& item, std::vector<double>& p, const std::vector<unsigned>& tp, std::size_t taux,
                      const std::vector<unsigned>& ts, long entrees)
{
  std::vector<double> s(32, 0.0);
  VuesItem P(p, tp), S(s, ts);
  item.setItemsParametre(&P.liste);
  item.setItemsSolution(&S.liste);
  const unsigned long long avant = allocations;
  double somme = 0.0;
  const double base = p[taux];
  const auto debut = std::chrono::steady_clock::now();
  for (long e = 0; e < entrees; ++e) {
    p[taux] = base + 1e-6 * static_cast<double>(e & 1023);
    item.calcule();
    somme += s[0];
  }
  const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
  p[taux] = base;
  return {t, allocations - avant, somme};
}

}  // namespace

int main(int argc, char** argv)
{
  const Lancement lancement(argc, argv, "nuv_bench_rayonnement");
  if (!lancement.valide) return 1;
  const int n = lancement.n, essais = lancement.essais;
  const std::filesystem::path& dossier = lancement.dossier;

  const Cube cube(n);
  const int nbNoeuds = cube.nbNoeuds();
  std::vector<double> scalaire(static_cast<std::size_t>(nbNoeuds)), vecteur(static_cast<std::size_t>(nbNoeuds) * 3);
  for (int k = 0; k < nbNoeuds; ++k) {
    const double* x = &cube.noeuds[static_cast<std::size_t>(k) * 3];
    scalaire[k] = x[0] - 0.5 + 0.1 * x[1] * x[2];
    vecteur[k * 3 + 0] = 1.0 + 0.3 * x[1];
    vecteur[k * 3 + 1] = -0.5 + 0.2 * x[2];
    vecteur[k * 3 + 2] = 0.7 - 0.1 * x[0];
  }

  SolveurRayonnementM1 m1;
  litParametres(m1, dossier, "{ Type= SolveurRayonnementM1 } { NbChampParametre= 9 }");
  ReinitLevellerT reinit;
  litParametres(reinit, dossier, "{ Type= ReinitLevellerT } { NbChampParametre= 6 }");
  StokesMini stokes;
  litParametres(stokes, dossier, "{ Type= StokesMini } { NbChampParametre= 2 }");
  ConvectionDiffusionEST est;
  litParametres(est, dossier, "{ Type= ConvectionDiffusionEST } { NbChampParametre= 3 }");

  std::unique_ptr<Simplex> element(Simplex::creeSimplex(3, 4));
  auto p0 = [](std::vector<double> valeurs) {
    std::unique_ptr<SimplexChampDefaut> s(creeSimplexChamp(0, static_cast<int>(valeurs.size()), 1));
    std::copy(valeurs.begin(), valeurs.end(), s->getValeursNoeud(0));
    return s;
  };
  // P1 sets refilled per element: a scalar (E_n, phi0, psi, viscosity) and a
  // vector (F_n, the force, the velocity).
  std::unique_ptr<SimplexChampDefaut> s1(creeSimplexChamp(1, 1, 4)), v1(creeSimplexChamp(1, 3, 4));
  std::unique_ptr<SimplexChampDefaut> dt = p0({0.01}), sa = p0({0.5}), ss = p0({3.0}), c = p0({1.0}),
                                      D = p0({1.0 / 3, 0, 0, 0, 1.0 / 3, 0, 0, 0, 1.0 / 3}), sF = p0({0, 0, 0}),
                                      sE = p0({0.2}), beta = p0({2.0}), nu = p0({0.01}), k = p0({1.3}),
                                      f = p0({0.5});
  // The M1 element adds nothing into its value sets: they stay as filled.
  std::vector<SimplexChamp*> champsM1{dt.get(), sa.get(), D.get(), sF.get(), v1.get(),
                                      s1.get(), sE.get(), ss.get(), c.get()};
  std::vector<SimplexChamp*> champsReinit{s1.get(), s1.get(), s1.get(), dt.get(), beta.get(), nu.get()};
  std::vector<SimplexChamp*> champsStokes{s1.get(), v1.get()};
  std::vector<SimplexChamp*> champsEST{v1.get(), f.get(), k.get()};
  auto remplit = [&](const int* t) {
    for (int s = 0; s < 4; ++s) {
      s1->getValeursNoeud(s)[0] = 1.0 + scalaire[static_cast<std::size_t>(t[s])];
      std::copy_n(&vecteur[static_cast<std::size_t>(t[s]) * 3], 3, v1->getValeursNoeud(s));
    }
  };

  Mesure mM1, mReinit, mStokes, mEST;
  for (int r = 0; r < essais; ++r) {
    const Mesure a = boucle(cube, m1, *element, champsM1, remplit);
    const Mesure b = boucle(cube, stokes, *element, champsStokes, remplit);
    const Mesure e = boucle(cube, reinit, *element, champsReinit, remplit);
    const Mesure g = boucle(cube, est, *element, champsEST, remplit);
    if (a.secondes < mM1.secondes) mM1 = a;
    if (b.secondes < mStokes.secondes) mStokes = b;
    if (e.secondes < mReinit.secondes) mReinit = e;
    if (g.secondes < mEST.secondes) mEST = g;
  }

  // Items, as many entries as tetrahedra.
  const long entrees = cube.nbElements();
  nuv::ISCarreau carreau;
  nuv::ISTermeskepsilon kEpsilon;
  nuv::ISMelangeProprieteThermique melange;
  std::vector<double> pCarreau = {1000, 0.4, 1.0, 5000, 2.0, 0.1, 20, 0.01};
  std::vector<double> pKE = {3, 4, 0, 0.2, 0.5, 1e-3, 2, 9, 1.2, 0.01, -0.02, 0.3};
  std::vector<double> pMelange = {0.001, 1000, 1, 4000, 1000, 1, 100, 2, 3, 0.01, 0.001};
  const std::vector<unsigned> unChacun8(8, 1), unChacun11(11, 1), unChacun14(14, 1);
  std::vector<unsigned> tKE(10, 1);
  tKE[0] = 3;
  MesureItem iCarreau, iKE, iMelange, iLigne;
  for (int r = 0; r < essais; ++r) {
    const MesureItem a = boucleItem(carreau, pCarreau, unChacun8, 2, {1, 1}, entrees);
    const MesureItem b = boucleItem(kEpsilon, pKE, tKE, 3, unChacun14, entrees);
    const MesureItem m = boucleItem(melange, pMelange, unChacun11, 0, std::vector<unsigned>(5, 1), entrees);
    // The same viscosity and derivative written inline.
    double somme = 0.0;
    const auto debut = std::chrono::steady_clock::now();
    for (long e = 0; e < entrees; ++e) {
      const double s = 1.0 + 1e-6 * static_cast<double>(e & 1023);
      const double eta0 = 1000, nIdx = 0.4, tau = 5000 / std::sqrt(2.0), a = 2.0, rr = 0.1, inf = 20, smin = 0.01;
      const double E = (smin > s ? smin * smin : s * s) + rr * rr;
      const double X = std::pow(s * eta0 / tau, a);
      const double v = (eta0 - inf) * std::pow(1 + X, (nIdx - 1) / a) + inf;
      const double dv = (nIdx - 1) * (eta0 - inf) * std::pow(1 + X, (nIdx - 1) / a - 1) * std::pow(eta0 / tau, a) *
                        std::pow(E, (a - 1) / 2);
      somme += v + 1e-9 * dv;
    }
    const MesureItem l{std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count(), 0, somme};
    if (a.secondes < iCarreau.secondes) iCarreau = a;
    if (b.secondes < iKE.secondes) iKE = b;
    if (m.secondes < iMelange.secondes) iMelange = m;
    if (l.secondes < iLigne.secondes) iLigne = l;
  }

  const double ne = static_cast<double>(cube.nbElements());
  std::printf("tetraedres %ld\n", cube.nbElements());
  std::printf("rayonnement_m1_par_element %.1f ns\n", mM1.secondes / ne * 1e9);
  std::printf("stokes_mini_par_element %.1f ns\n", mStokes.secondes / ne * 1e9);
  std::printf("rapport_m1_sur_stokes %.3f\n", mM1.secondes / mStokes.secondes);
  std::printf("reinit_leveller_t_par_element %.1f ns\n", mReinit.secondes / ne * 1e9);
  std::printf("convection_diffusion_est_par_element %.1f ns\n", mEST.secondes / ne * 1e9);
  std::printf("rapport_reinit_sur_est %.3f\n", mReinit.secondes / mEST.secondes);
  std::printf("allocations_par_element_m1 %.3g\n", static_cast<double>(mM1.allocations) / ne);
  std::printf("allocations_par_element_reinit %.3g\n", static_cast<double>(mReinit.allocations) / ne);
  std::printf("allocations_par_element_stokes %.3g\n", static_cast<double>(mStokes.allocations) / ne);
  std::printf("allocations_par_element_est %.3g\n", static_cast<double>(mEST.allocations) / ne);
  std::printf("item_carreau_par_entree %.1f ns\n", iCarreau.secondes / ne * 1e9);
  std::printf("carreau_en_ligne_par_entree %.1f ns\n", iLigne.secondes / ne * 1e9);
  std::printf("rapport_item_carreau_sur_en_ligne %.3f\n", iCarreau.secondes / iLigne.secondes);
  std::printf("item_termes_k_epsilon_par_entree %.1f ns\n", iKE.secondes / ne * 1e9);
  std::printf("item_melange_thermique_par_entree %.1f ns\n", iMelange.secondes / ne * 1e9);
  std::printf("allocations_par_entree_items %.3g\n",
              static_cast<double>(iCarreau.allocations + iKE.allocations + iMelange.allocations) / (3 * ne));
  // Keeps the loops' results alive.
  std::printf("controle %.6e %.6e %.6e %.6e %.6e %.6e %.6e %.6e\n", mM1.somme, mStokes.somme, mReinit.somme,
              mEST.somme, iCarreau.somme, iKE.somme, iMelange.somme, iLigne.somme);
  return 0;
}
