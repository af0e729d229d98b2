// The face pressure term of the Navier-Stokes mini element against an exact
// flux, at every process count: a channel (the unit square) with walls at
// rest on y = 0 and y = 1 and pressures p_in, p_out given as face tractions
// (flag 2) on its ends x = 0 and x = 1, the tangential velocity held at 0
// there. Steady (time step 0) and at rest otherwise, the element is Stokes':
// equal pressures give u = 0 and p = P exactly; p_in > p_out the Poiseuille
// flow u_x = (p_in - p_out) y (1 - y) / (2 mu), of flux (p_in - p_out) / (12 mu).
#include <petscsys.h>

#include "ProblemeP1Essai.h"

#include "conditions/CLDirichlet.h"
#include "enregistrement/Enregistrement.h"
#include "solveurs/NavierStokesMini.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace essai;

namespace {

const double mu = 0.8;

struct CasCanal {
  const char* nom;
  double entree, sortie;
};

class CanalPression : public ::testing::TestWithParam<CasCanal> {
protected:
  void SetUp() override
  {
    modeVerbeux = false;
    enregistreExemplaires();
  }
};

bool proche(double a, double b) { return std::fabs(a - b) < 1e-12; }

TEST_P(CanalPression, FluxDePoiseuille)
{
  const CasCanal& c = GetParam();
  const int n = 8;
  auto p = monte(2, n);
  auto viscosite = p->champ("P1_Scalaire_Par", "Viscosite");
  auto densite = p->champ("P1_Scalaire_Par", "Densite");
  for (int k = viscosite->getIndiceDebut(); k < viscosite->getIndiceFin(); ++k) {
    *viscosite->getAdresseValeur(k, 0) = mu;
    *densite->getAdresseValeur(k, 0) = 1.0;
  }
  viscosite->miseAJourRecouvrement();
  densite->miseAJourRecouvrement();
  auto force = p->champ("P1_Vecteur_Par", "Force");
  auto itere = p->champ("P1_Vecteur_Par", "Itere");
  auto ancienne = p->champ("P1_Vecteur_Par", "Ancienne");
  auto pas = p->champ("P1_Scalaire_Par", "Pas");

  for (int k = 1; k <= p->maillage().donneNbNoeuds(); ++k) {
    const double* x = p->x(k);
    const bool mur = proche(x[1], 0.0) || proche(x[1], 1.0);
    const bool bout = proche(x[0], 0.0) || proche(x[0], 1.0);
    if (!mur && !bout) continue;
    // Walls: u = 0. Ends: u_y = 0 and the pressure as a traction.
    const int drapeaux[3] = {mur ? 1 : 0, 1, bout ? 2 : 0};
    const double valeurs[3] = {0.0, 0.0, proche(x[0], 0.0) ? c.entree : c.sortie};
    ConditionLimite** place = p->conditions->adresseCL(k);
    delete *place;
    *place = new CLDirichlet(3, drapeaux, valeurs, nullptr, false);
  }

  NavierStokesMini local(2, 3, 6, 0);
  local.setResolution(4, 9);
  SolveurLineaire solveur(&local);
  solveur.setMaillageT(&p->maillage());
  solveur.setChampCL(p->conditions.get());
  std::vector<Champ_Par*> parametres = {viscosite.get(), force.get(), itere.get(),
                                        ancienne.get(), densite.get(), pas.get()};
  solveur.setChampsParametres(6, parametres.data());
  auto u = p->champ("P1_Vecteur_Par", "Vitesse");
  auto pression = p->champ("P1_Scalaire_Par", "Pression");
  Champ_Par* solutions[] = {u.get(), pression.get()};
  double temps[2] = {0.0, 0.0};
  ASSERT_EQ(solveur.Resoudre(temps, 2, solutions, 1e-12, 1, 1), 0);
  EXPECT_GT(solveur.getCodeDeConvergence(), 0);

  // Nodes: the largest deviation from the exact flow, and the flux through
  // the mid-section x = 1/2 (a column of mesh edges: the trapezoidal rule is
  // the P1 integral there).
  const double dp = c.entree - c.sortie;
  double ecarts[3] = {0.0, 0.0, 0.0}, flux = 0.0;
  for (int k = u->getIndiceDebut(); k < u->getIndiceFin(); ++k) {
    const double* x = p->x(k);
    const double ux = dp * x[1] * (1.0 - x[1]) / (2.0 * mu);
    ecarts[0] = std::max(ecarts[0], std::fabs(u->getValeur(k, 0) - ux));
    ecarts[1] = std::max(ecarts[1], std::fabs(u->getValeur(k, 1)));
    // The pressure is compared away from the ends, where the corners'
    // singular stresses pull it by a few percent of the drop.
    if (std::fabs(x[0] - 0.5) < 0.25 + 1e-12 || dp == 0.0)
      ecarts[2] = std::max(ecarts[2], std::fabs(pression->getValeur(k, 0) - (c.entree - dp * x[0])));
    if (proche(x[0], 0.5)) flux += u->getValeur(k, 0) * (proche(x[1], 0.0) || proche(x[1], 1.0) ? 0.5 : 1.0) / n;
  }
  MPI_Allreduce(MPI_IN_PLACE, ecarts, 3, MPI_DOUBLE, MPI_MAX, communicateur());
  MPI_Allreduce(MPI_IN_PLACE, &flux, 1, MPI_DOUBLE, MPI_SUM, communicateur());
  if (dp == 0.0) {
    // Equal pressures: rest, exactly (to the solve's precision).
    EXPECT_LT(ecarts[0], 1e-9) << c.nom;
    EXPECT_LT(ecarts[1], 1e-9) << c.nom;
    EXPECT_LT(ecarts[2], 1e-9) << c.nom;
  } else {
    // The flow goes from the higher pressure to the lower: a reversed
    // traction would drive it backwards.
    const double exact = dp / (12.0 * mu);
    EXPECT_NEAR(flux, exact, 0.03 * std::fabs(exact)) << c.nom;
    EXPECT_LT(ecarts[0], 0.01 * std::fabs(dp) / (8.0 * mu)) << c.nom;
    EXPECT_LT(ecarts[1], 0.01 * std::fabs(dp) / (8.0 * mu)) << c.nom;
    EXPECT_LT(ecarts[2], 0.01 * std::fabs(dp)) << c.nom;
  }
}

INSTANTIATE_TEST_SUITE_P(Cas, CanalPression,
                         ::testing::Values(CasCanal{"repos", 2.5, 2.5}, CasCanal{"poiseuille", 3.0, 1.0},
                                           CasCanal{"poiseuille_inverse", -1.0, 0.5}),
                         [](const ::testing::TestParamInfo<CasCanal>& i) { return std::string(i.param.nom); });

}  // namespace
