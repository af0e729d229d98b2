// Complete solves with the in-house system handed to the linear solver: a
// symmetric positive definite and a symmetric indefinite problem with four
// unknowns per node, for every preconditioner code, against the distributed
// PETSc system at every process count.
#include <petscsys.h>

#include "ProblemeP1Essai.h"
#include "SolveurP1Essai.h"

#include "champs/parallele/Champ_Par.h"
#include "commun/ContexteEssai.h"
#include "enregistrement/Enregistrement.h"
#include "resolution/SLNuvRenumeroteMaison.h"
#include "solveursglobaux/SolveurLineaire.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace essai;

namespace {

void enregistre()
{
  static bool fait = false;
  if (fait) return;
  fait = true;
  modeVerbeux = false;
  enregistreExemplaires();
}

// K + M (lumped) on each of the four unknowns, the fourth with the sign
// `signe`, and a symmetric coupling of the first and the fourth by `couplage`
// times the same operator: positive definite for signe 1 and a small
// coupling, indefinite for signe -1. The right-hand side varies in space and
// by unknown.
class SolveurSymetrique : public SolveurP1Essai {
public:
  SolveurSymetrique(double signe, double couplage)
    : SolveurP1Essai(3, 4, {0, 0, 0}, 1.0, 13, 11), signe(signe), couplage(couplage)
  {
    setReaction(1.0, 0.0, false);
  }

  int set_parametres(Simplex* e, int nbChamps, SimplexChamp** v, TabCL* cl) override
  {
    element = e;
    // No Dirichlet node: the flags stay 0 and the operator symmetric.
    return SolveurP1Essai::set_parametres(e, 0, v, cl);
  }

  void calcul_a_loc() override
  {
    SolveurP1Essai::calcul_a_loc();
    for (int bloc = 0; bloc < 16; ++bloc) {
      double* B = a_loc + 16 * bloc;
      const double a = B[0];
      B[15] *= signe;
      B[3] = B[12] = couplage * a;
    }
  }

  void calcul_b_loc() override
  {
    SolveurP1Essai::calcul_b_loc();
    for (int i = 0; i < 4; ++i) {
      const double* x = element->donneNoeud(i);
      for (int c = 0; c < 4; ++c) b_loc[4 * i + c] *= 1.0 + c + x[0] - 2.0 * x[1] + 0.5 * x[2] * x[2];
    }
  }

private:
  Simplex* element = nullptr;
  double signe, couplage;
};

struct Cas {
  const char* nom;
  double signe;
  int code;
};

class ResolutionMaison : public ::testing::TestWithParam<Cas> {
protected:
  void SetUp() override { enregistre(); }
};

// Largest |a - b| over the own nodes of every process, every component.
double ecartChamps(const Champ_Par& a, const Champ_Par& b)
{
  double e = 0.0;
  for (int k = a.getIndiceDebut(); k < a.getIndiceFin(); ++k)
    for (int m = 0; m < a.getNbComposantes(); ++m)
      e = std::max(e, std::fabs(*a.getAdresseValeur(k, m) - *b.getAdresseValeur(k, m)));
  MPI_Allreduce(MPI_IN_PLACE, &e, 1, MPI_DOUBLE, MPI_MAX, communicateur());
  return e;
}

TEST_P(ResolutionMaison, SameSolutionAsThePetscSystem)
{
  const Cas& cas = GetParam();
  auto p = monte(3, 3);
  SolveurSymetrique local(cas.signe, 0.5);
  double temps[2];

  Montage reference(*p, local);
  auto v0 = p->champ("P1_Vecteur_Par", "V");
  auto q0 = p->champ("P1_Scalaire_Par", "P");
  Champ_Par* attendus[] = {v0.get(), q0.get()};
  ASSERT_EQ(reference.solveur.Resoudre(temps, 2, attendus, 1e-12, 1, 0), 0);
  ASSERT_GT(reference.solveur.getCodeDeConvergence(), 0) << reference.solveur.getNombreIterations() << " " << reference.solveur.getNormeDuResidu() << " " << reference.solveur.getNormeDuResiduInitial();

  Montage m(*p, local);
  NuvSystemeLineaire::SLNuvRenumeroteMaison maison;
  maison.init_systeme(4, &p->maillage(), 0, 0, nullptr, nullptr, nullptr);
  ASSERT_EQ(maison.allocate_systeme(0), 0);
  maison.setPreconditionneur(cas.code);
  m.solveur.setSystemeLineaire(&maison);
  auto v = p->champ("P1_Vecteur_Par", "V");
  auto q = p->champ("P1_Scalaire_Par", "P");
  Champ_Par* solutions[] = {v.get(), q.get()};
  testing::internal::CaptureStdout();
  const int erreur = m.solveur.Resoudre(temps, 2, solutions, 1e-8, 1, 0);
  const std::string sortie = testing::internal::GetCapturedStdout();
  ASSERT_EQ(erreur, 0);

  EXPECT_LT(ecartChamps(*v, *v0), 1e-7) << sortie;
  EXPECT_LT(ecartChamps(*q, *q0), 1e-7) << sortie;
  // What the finite-element model stores in its result fields.
  EXPECT_EQ(m.solveur.getCodeDeConvergence(), 3) << sortie;
  EXPECT_GT(m.solveur.getNombreIterations(), 0);
  EXPECT_GT(m.solveur.getNormeDuResiduInitial(), m.solveur.getNormeDuResidu());
  EXPECT_GT(m.solveur.getNormeSecondMembre(), 0.0);
  EXPECT_NEAR(m.solveur.getNormeSecondMembre(), reference.solveur.getNormeSecondMembre(),
              1e-12 * reference.solveur.getNormeSecondMembre());
  // The report is the master's alone.
  EXPECT_EQ(sortie.find("iterations") != std::string::npos, rangEssai() == 0) << sortie;
  EXPECT_EQ(maison.donnePreconditionneur(), cas.code);
}

INSTANTIATE_TEST_SUITE_P(Cas, ResolutionMaison,
                         ::testing::Values(Cas{"defini_choleski", 1, -1}, Cas{"defini_diagonal", 1, 0},
                                           Cas{"defini_ivp", 1, 2}, Cas{"defini_tot", 1, 4},
                                           Cas{"indefini_choleski", -1, -1}, Cas{"indefini_diagonal", -1, 0},
                                           Cas{"indefini_ivp", -1, 2}, Cas{"indefini_tot", -1, 4}),
                         [](const ::testing::TestParamInfo<Cas>& i) { return std::string(i.param.nom); });

} // namespace
