// The stabilised P1-P1 flow elements from a data file, as a run builds it:
// the unit square (2 triangles per square) on one domain file per process,
// constant fields, conditions on planes and a finite-element model whose
// latest and previous velocities are its own solution field. A linear shear
// flow u = (y, 0), p = 0 solves the steady Navier-Stokes equations exactly;
// every element's residual vanishes, so each stabilised element (the plain
// one, its two tensor variants with a constant tensor whose xx entry is 0,
// so that the free sides x = 0, 1 get no traction from it, and the element
// with directional pressure stabilisation) reproduces it at every node, from
// rest (the first solve) and from itself (the second), with the convection
// linearised by Newton or advected by u_n. A smooth
// flow held at rest on the walls of the square, with the force that makes it
// a steady Navier-Stokes solution, converged by Newton iterations: the nodal
// velocity error falls about 4 times per halving of h.
#include "commun/CasModeles.h"
#include "commun/EnregistrementEssai.h"

#include "champs/parallele/Champ_Par.h"
#include "maillage/GenerateurBoite.h"
#include "modeles/Modele.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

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
         "  { Champ= { Type= P1_Vecteur_Par } { Nom= F } { Data= ValeurItem 2 0 0 } }\n"
         "  { Champ= { Type= P0C_Tenseur_Par } { Nom= T } { Data= 1 4 0 0.3 -0.2 0.5 } } } }\n";
}

// The element `type` with the fields 0 to 5, and the tensor T as field 6
// for the tensor variants.
std::string modele(const std::string& newton, const std::string& solveur = "SolveurLineaire",
                   const std::string& type = "NavierStokesVMS")
{
  const bool tenseur = type.rfind("NavierStokesVMS", 0) == 0 && type != "NavierStokesVMS";
  return "{ Flux= { Type= ModeleElementsFinis }\n"
         "  { Dependance= { Maillage= Maillage } { ModeleCL= CL } { Champ= Mu , F , Vitesse , Rho , Dt , T } }\n"
         "  { Data=\n"
         "    { Champ= { Type= P1_Vecteur_Par } { Nom= Vitesse } { Data= ValeurItem 2 0 0 } }\n"
         "    { Champ= { Type= P1_Scalaire_Par } { Nom= Pression } { Data= ValeurItem 1 0 } }\n"
         "    { SolveurLocal= { Type= " + type + " } { NbChampParametre= " + (tenseur ? "7" : "6") +
         " } { Newton= " + newton + " }\n"
         "      { ChampParametre= Mu F Vitesse Vitesse Rho Dt" + (tenseur ? " T" : "") + " }\n"
         "      { NbChampSolution= 2 } { ChampSolution= Vitesse Pression }\n"
         "      { Resolution= 4 } { Preconditionneur= 9 } }\n"
         "    { Solveur= { Type= " + solveur + " } { Precision= 1e-11 } { IterMax= 20 } } } }\n";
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

struct CasCisaillement {
  const char* type;
  const char* newton;
};

void PrintTo(const CasCisaillement& c, std::ostream* flux) { *flux << c.type << " Newton " << c.newton; }

class ChampLineaire : public ::testing::TestWithParam<CasCisaillement> {};

TEST_P(ChampLineaire, CisaillementExact)
{
  DossierPartage dossier;
  lanceCas(dossier,
           blocMaillage(dossier, carreUnite(4)) + conditions + proprietes(0.05, 2.0) +
               modele(GetParam().newton, "SolveurLineaire", GetParam().type),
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

const double pi = 3.141592653589793;
const double muOrdre = 0.05;

// u = (sin^2(pi x) sin(2 pi y), -sin(2 pi x) sin^2(pi y)), divergence-free and
// zero on the walls, p = 0; the force per unit mass (rho 1) is
// (u . grad) u - mu lap u.
void vitesseExacte(const double* x, double* u, double* f)
{
  const double sx = std::sin(pi * x[0]), sy = std::sin(pi * x[1]);
  const double Sx = std::sin(2 * pi * x[0]), Sy = std::sin(2 * pi * x[1]);
  const double Cx = std::cos(2 * pi * x[0]), Cy = std::cos(2 * pi * x[1]);
  u[0] = sx * sx * Sy;
  u[1] = -Sx * sy * sy;
  const double u1x = pi * Sx * Sy, u1y = 2 * pi * sx * sx * Cy;
  const double u2x = -2 * pi * Cx * sy * sy, u2y = -pi * Sx * Sy;
  const double lap1 = 2 * pi * pi * Cx * Sy - 4 * pi * pi * sx * sx * Sy;
  const double lap2 = 4 * pi * pi * Sx * sy * sy - 2 * pi * pi * Sx * Cy;
  f[0] = u[0] * u1x + u[1] * u1y - muOrdre * lap1;
  f[1] = u[0] * u2x + u[1] * u2y - muOrdre * lap2;
}

// Every wall at rest; the pressure pinned at the corner (0, 0) by a plane
// whose reach x + y < 1.5 h holds the two boundary faces there only.
std::string conditionsParois(int n)
{
  const double a = 1e-3 / (1.5 / n);
  return "{ CL= { Type= ModeleCLSurBorder } { Dependance= { Maillage= Maillage } }\n"
         "  { Data= { Dimension= 2 } { Plan= { Precision= 1e-3 } { Nombres= 5 3 }\n"
         "    { Plan0= 0 0  0 1  1 1 0  0 0 0 } { Plan1= 0 1  0 1  1 1 0  0 0 0 }\n"
         "    { Plan2= 0 0  1 0  1 1 0  0 0 0 } { Plan3= 1 0  1 0  1 1 0  0 0 0 }\n"
         "    { Plan4= 0 0  " + std::to_string(a) + " " + std::to_string(a) + "  1 1 1  0 0 0 }\n"
         "    { Priorite= 4 4 4 4 1 } } } }\n";
}

TEST(FluxDonnees, OrdreEnEspaceAvecConvection)
{
  DossierPartage dossier;
  std::vector<double> ecarts;
  for (int n : {16, 32}) {
    lanceCas(dossier,
             blocMaillage(dossier, carreUnite(n)) + conditionsParois(n) + proprietes(muOrdre, 1.0) +
                 modele("1", "SolveurNonLineaireConvergence"),
             [&] {
               Champ_Par* f = champ("F");
               Champ_Par* x = champ("Coord");
               ASSERT_TRUE(f && x);
               for (int i = f->getIndiceDebut(); i < f->getIndiceFin(); ++i) {
                 double u[2], v[2];
                 vitesseExacte(x->getAdresseValeur(i, 0), u, v);
                 f->donneValeurs(i)[0] = v[0];
                 f->donneValeurs(i)[1] = v[1];
               }
               f->miseAJourRecouvrement();
               trouveModele("CL")->ResoudreSiActif();
               trouveModele("Flux")->ResoudreSiActif();
               double e = 0.0;
               for (int k = 0; k < 2; ++k) {
                 Champ_Par* c = champ("Vitesse");
                 for (int i = c->getIndiceDebut(); i < c->getIndiceFin(); ++i) {
                   double u[2], v[2];
                   vitesseExacte(x->getAdresseValeur(i, 0), u, v);
                   e = std::max(e, std::fabs(c->getValeur(i, k) - u[k]));
                 }
               }
               MPI_Allreduce(MPI_IN_PLACE, &e, 1, MPI_DOUBLE, MPI_MAX, communicateur());
               ecarts.push_back(e);
             });
  }
  ASSERT_EQ(ecarts.size(), 2u);
  const double rapport = ecarts[0] / ecarts[1];
  if (rangEssai() == 0) std::printf("rapport des ecarts %.3f (%g, %g)\n", rapport, ecarts[0], ecarts[1]);
  EXPECT_GT(rapport, 3.5) << ecarts[0] << " " << ecarts[1];
  EXPECT_LT(rapport, 4.5) << ecarts[0] << " " << ecarts[1];
}

INSTANTIATE_TEST_SUITE_P(Convection, ChampLineaire,
                         ::testing::Values(CasCisaillement{"NavierStokesVMS", "1"},
                                           CasCisaillement{"NavierStokesVMS", "0.5"},
                                           CasCisaillement{"NavierStokesVMSSurfaceTension", "1"},
                                           CasCisaillement{"NavierStokesVMSSurfaceTension", "0.5"},
                                           CasCisaillement{"NavierStokesVMSExtraContrainte", "1"},
                                           CasCisaillement{"NavierStokesVMSExtraContrainte", "0.5"},
                                           CasCisaillement{"VMSIncompressible", "1"},
                                           CasCisaillement{"VMSIncompressible", "0.5"}),
                         [](const ::testing::TestParamInfo<CasCisaillement>& i) {
                           return std::string(i.param.type) +
                                  (std::string(i.param.newton) == "1" ? "_Newton" : "_Picard");
                         });

}  // namespace
