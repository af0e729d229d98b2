// The stabilised P1-P1 flow element from a data file, as a run builds it:
// the unit square (2 triangles per square) on one domain file per process,
// constant fields, conditions on planes and a finite-element model whose
// latest and previous velocities are its own solution field. A linear shear
// flow u = (y, 0), p = 0 solves the steady Navier-Stokes equations exactly;
// every element's residual vanishes, so the stabilised element reproduces it
// at every node, from rest (the first solve) and from itself (the second),
// with the convection linearised by Newton or advected by u_n.
#include "commun/CasModeles.h"
#include "commun/EnregistrementEssai.h"

#include "champs/parallele/Champ_Par.h"
#include "maillage/GenerateurBoite.h"
#include "modeles/Modele.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace essai;

namespace {

MaillageGenere carreUnite(int n)
{
  MaillageGenere g = generateur::rectangleTriangles(n, n, true);
  for (double& c : g.coordonnees) c /= n;
  return g;
}

// The walls y = 0 (at rest) and y = 1 (velocity (1, 0)) win over the sides
// x = 0 and x = 1, where only u_y is held at 0: u_x and the pressure are
// free there, and the zero traction fixes the pressure level.
const std::string conditions =
    "{ CL= { Type= ModeleCLSurBorder } { Dependance= { Maillage= Maillage } }\n"
    "  { Data= { Dimension= 2 } { Plan= { Precision= 1e-6 } { Nombres= 4 3 }\n"
    "    { Plan0= 0 0  0 1  1 1 0  0 0 0 } { Plan1= 0 1  0 1  1 1 0  1 0 0 }\n"
    "    { Plan2= 0 0  1 0  0 1 0  0 0 0 } { Plan3= 1 0  1 0  0 1 0  0 0 0 }\n"
    "    { Priorite= 4 4 3 3 } } } }\n";

std::string proprietes(double mu, double rho)
{
  return "{ Proprietes= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } } { Data=\n"
         "  { Champ= { Type= P0C_Scalaire_Par } { Nom= Mu } { Data= 1 1 " + std::to_string(mu) + " } }\n"
         "  { Champ= { Type= P0C_Scalaire_Par } { Nom= Rho } { Data= 1 1 " + std::to_string(rho) + " } }\n"
         "  { Champ= { Type= P0C_Scalaire_Par } { Nom= Dt } { Data= 1 1 0 } }\n"
         "  { Champ= { Type= P1_Vecteur_Par } { Nom= F } { Data= ValeurItem 2 0 0 } } } }\n";
}

std::string modele(const std::string& newton)
{
  return "{ Flux= { Type= ModeleElementsFinis }\n"
         "  { Dependance= { Maillage= Maillage } { ModeleCL= CL } { Champ= Mu , F , Vitesse , Rho , Dt } }\n"
         "  { Data=\n"
         "    { Champ= { Type= P1_Vecteur_Par } { Nom= Vitesse } { Data= ValeurItem 2 0 0 } }\n"
         "    { Champ= { Type= P1_Scalaire_Par } { Nom= Pression } { Data= ValeurItem 1 0 } }\n"
         "    { SolveurLocal= { Type= NavierStokesVMS } { NbChampParametre= 6 } { Newton= " + newton + " }\n"
         "      { ChampParametre= Mu F Vitesse Vitesse Rho Dt }\n"
         "      { NbChampSolution= 2 } { ChampSolution= Vitesse Pression }\n"
         "      { Resolution= 4 } { Preconditionneur= 9 } }\n"
         "    { Solveur= { Type= SolveurLineaire } { Precision= 1e-13 } } } }\n";
}

double ecartMax(const std::string& nom, int composante, double (*exacte)(const double*))
{
  Champ_Par* c = champ(nom);
  Champ_Par* x = champ("Coord");
  EXPECT_TRUE(c && x) << nom;
  if (!c || !x) return 1e300;
  double e = 0.0;
  for (int i = c->getIndiceDebut(); i < c->getIndiceFin(); ++i)
    e = std::max(e, std::fabs(c->getValeur(i, composante) - exacte(x->getAdresseValeur(i, 0))));
  MPI_Allreduce(MPI_IN_PLACE, &e, 1, MPI_DOUBLE, MPI_MAX, communicateur());
  return e;
}

class ChampLineaire : public ::testing::TestWithParam<const char*> {};

TEST_P(ChampLineaire, CisaillementExact)
{
  DossierPartage dossier;
  lanceCas(dossier, blocMaillage(dossier, carreUnite(4)) + conditions + proprietes(0.05, 2.0) + modele(GetParam()),
           [&] {
             trouveModele("CL")->ResoudreSiActif();
             for (int resolution = 0; resolution < 2; ++resolution) {
               trouveModele("Flux")->ResoudreSiActif();
               EXPECT_LT(ecartMax("Vitesse", 0, [](const double* x) { return x[1]; }), 1e-9) << resolution;
               EXPECT_LT(ecartMax("Vitesse", 1, [](const double*) { return 0.0; }), 1e-9) << resolution;
               EXPECT_LT(ecartMax("Pression", 0, [](const double*) { return 0.0; }), 1e-9) << resolution;
             }
           });
}

INSTANTIATE_TEST_SUITE_P(Convection, ChampLineaire, ::testing::Values("1", "0.5"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.param) == "1" ? std::string("Newton") : std::string("Picard");
                         });

}  // namespace
