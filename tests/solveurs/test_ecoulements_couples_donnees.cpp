// The coupled-flow solvers from data files, as a run builds them, on the
// unit square (one domain file per process): the fluid-structure element
// reproduces a linear shear flow exactly with its solid terms on; the PVT
// composite of a flow, a temperature and CouplagePVT heats a sheared layer
// by viscous dissipation, whose temperature error falls at order 2 when h
// halves; two equal phases of MultiPhasique tied by SolveurCouplage give
// the one-phase flow.
#include "commun/CasModeles.h"
#include "commun/EnregistrementEssai.h"

#include "champs/parallele/Champ_Par.h"
#include "maillage/GenerateurBoite.h"
#include "modeles/Modele.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace essai;

namespace {

// n x n squares of two triangles; with `decale`, every interior node moves
// along y by up to 0.2 h (a fixed pattern), so that no row of nodes is
// straight and the P1 solution of a y-dependent problem is not exact at the
// nodes.
MaillageGenere carre(int n, bool decale = false)
{
  MaillageGenere g = generateur::rectangleTriangles(n, n, true);
  for (double& c : g.coordonnees) c /= n;
  if (decale)
    for (std::size_t k = 0; k + 1 < g.coordonnees.size(); k += 2) {
      const double x = g.coordonnees[k], y = g.coordonnees[k + 1];
      if (x > 1e-9 && x < 1 - 1e-9 && y > 1e-9 && y < 1 - 1e-9) {
        const int i = static_cast<int>(std::lround(x * n)), j = static_cast<int>(std::lround(y * n));
        g.coordonnees[k + 1] += 0.2 / n * std::sin(1.7 * i + 2.3 * j);
      }
    }
  return g;
}

double ecartMax(const std::string& nom, int composante, const std::function<double(const double*)>& exacte)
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

// The walls y = 0 (at rest) and y = 1 (velocity (s, 0)) win over the sides
// x = 0 and x = 1, where only u_y is held: the zero traction there fixes
// the pressure level. `extra` flags and values follow each plane's three
// flow components (a temperature held at 0 on the walls, or a second phase).
std::string conditions(int composantes, const std::string& paroi0, const std::string& paroi1,
                       const std::string& cote)
{
  return "{ CL= { Type= ModeleCLSurBorder } { Dependance= { Maillage= Maillage } }\n"
         "  { Data= { Dimension= 2 } { Plan= { Precision= 1e-6 } { Nombres= 4 " + std::to_string(composantes) + " }\n"
         "    { Plan0= 0 0  0 1  " + paroi0 + " } { Plan1= 0 1  0 1  " + paroi1 + " }\n"
         "    { Plan2= 0 0  1 0  " + cote + " } { Plan3= 1 0  1 0  " + cote + " }\n"
         "    { Priorite= 4 4 3 3 } } } }\n";
}

std::string constantes(const std::vector<std::pair<std::string, double>>& valeurs, const std::string& vecteurs = "")
{
  std::string t = "{ Proprietes= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } } { Data=\n";
  for (const auto& [nom, v] : valeurs)
    t += "  { Champ= { Type= P0C_Scalaire_Par } { Nom= " + nom + " } { Data= 1 1 " + std::to_string(v) + " } }\n";
  return t + vecteurs + " } }\n";
}

// --- The fluid-structure element -------------------------------------------

std::string modeleFS(int forme)
{
  return "{ Flux= { Type= ModeleElementsFinis }\n"
         "  { Dependance= { Maillage= Maillage } { ModeleCL= CL } { Champ= Mu , F , Vitesse , Rho , Dt , P6 , P7 , P8 "
         "} }\n"
         "  { Data=\n"
         "    { Champ= { Type= P1_Vecteur_Par } { Nom= Vitesse } { Data= ValeurItem 2 0 0 } }\n"
         "    { Champ= { Type= P1_Scalaire_Par } { Nom= Pression } { Data= ValeurItem 1 0 } }\n"
         "    { SolveurLocal= { Type= VMSFluideStructure } { NbChampParametre= 9 } { Newton= 1 }\n"
         "      { GreenLagrange= " +
         std::to_string(forme) +
         " }\n"
         "      { ChampParametre= Mu F Vitesse Vitesse Rho Dt P6 P7 P8 }\n"
         "      { NbChampSolution= 2 } { ChampSolution= Vitesse Pression }\n"
         "      { Resolution= 4 } { Preconditionneur= 9 } }\n"
         "    { Solveur= { Type= SolveurLineaire } { Precision= 1e-11 } { IterMax= 20 } } } }\n";
}

class CisaillementSolide : public ::testing::TestWithParam<int> {};

// u = (y, 0), p = 0 with P6 = I and P8 = 0.3: the element's residual
// vanishes, from rest and from itself.
TEST_P(CisaillementSolide, Exact)
{
  DossierPartage dossier;
  const std::string tenseurs =
      "  { Champ= { Type= P0C_Tenseur_Par } { Nom= P6 } { Data= 1 4 1 0 0 1 } }\n"
      "  { Champ= { Type= P0C_Tenseur_Par } { Nom= P7 } { Data= 1 4 0 0 0 0 } }\n"
      "  { Champ= { Type= P1_Vecteur_Par } { Nom= F } { Data= ValeurItem 2 0 0 } }\n";
  lanceCas(dossier,
           blocMaillage(dossier, carre(4)) + conditions(3, "1 1 0  0 0 0", "1 1 0  1 0 0", "0 1 0  0 0 0") +
               constantes({{"Mu", 0.05}, {"Rho", 2.0}, {"Dt", 0.0}, {"P8", 0.3}}, tenseurs) + modeleFS(GetParam()),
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

INSTANTIATE_TEST_SUITE_P(Formes, CisaillementSolide, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return i.param == 0 ? std::string("Tenseur") : std::string("GreenLagrange");
                         });

// --- The heated sheared layer -----------------------------------------------

const double cisaillement = 1.0, viscosite = 0.05, conduction = 1.0;

// Viscous heating of the fixed-point coupling: 1000 x 2 x 0.9 gamma^2 eta^2
// with gamma^2 = s^2 / 2; T = q y (1 - y) / (2 k), held at 0 on the walls.
double temperatureExacte(const double* x)
{
  const double q = 900.0 * cisaillement * cisaillement * viscosite * viscosite;
  return q * x[1] * (1.0 - x[1]) / (2.0 * conduction);
}

std::string modelePVT()
{
  return "{ Flux= { Type= ModeleElementsFinis }\n"
         "  { Dependance= { Maillage= Maillage } { ModeleCL= CL }\n"
         "    { Champ= Mu , F , Vitesse , Rho , Dt , Zero , K , T , Gamma , EtaT , EtaG } }\n"
         "  { Data=\n"
         "    { Champ= { Type= P1_Vecteur_Par } { Nom= Vitesse } { Data= ValeurItem 2 0 0 } }\n"
         "    { Champ= { Type= P1_Scalaire_Par } { Nom= Pression } { Data= ValeurItem 1 0 } }\n"
         "    { Champ= { Type= P1_Scalaire_Par } { Nom= T } { Data= ValeurItem 1 0 } }\n"
         "    { SolveurLocal= { Type= PVT } { NbChampParametre= 16 }\n"
         "      { NbSolveurParametre= 2 } { NbSolveurCouplage= 1 }\n"
         "      { SolveurLocal= { Type= NavierStokesVMS } { NbChampParametre= 6 } { Newton= 1 } }\n"
         "      { SolveurLocal= { Type= LaplacienP1 } { NbChampParametre= 3 } }\n"
         "      { SolveurLocal= { Type= CouplagePVT } { NbChampParametre= 7 } { PointFixe= 1 } }\n"
         "      { ChampParametre= Mu F Vitesse Vitesse Rho Dt  Zero K Zero  T Mu Vitesse Zero Gamma EtaT EtaG }\n"
         "      { NbChampSolution= 3 } { ChampSolution= Vitesse Pression T }\n"
         "      { Resolution= 4 } { Preconditionneur= 9 } }\n"
         "    { Solveur= { Type= SolveurLineaire } { Precision= 1e-12 } { IterMax= 20 } } } }\n";
}

// The first solve sets up the shear from rest (no heating yet), the second
// heats the layer by the shear's dissipation.
double ecartTemperature(DossierPartage& dossier, int n)
{
  double e = 1e300;
  lanceCas(dossier,
           blocMaillage(dossier, carre(n, true)) +
               conditions(4, "1 1 0 1  0 0 0 0", "1 1 0 1  " + std::to_string(cisaillement) + " 0 0 0",
                          "0 1 0 0  0 0 0 0") +
               constantes({{"Mu", viscosite}, {"Rho", 1.0}, {"Dt", 0.0}, {"Zero", 0.0}, {"K", conduction},
                           {"Gamma", 0.0}, {"EtaT", 0.0}, {"EtaG", 0.0}},
                          "  { Champ= { Type= P1_Vecteur_Par } { Nom= F } { Data= ValeurItem 2 0 0 } }\n") +
               modelePVT(),
           [&] {
             trouveModele("CL")->ResoudreSiActif();
             trouveModele("Flux")->ResoudreSiActif();
             trouveModele("Flux")->ResoudreSiActif();
             EXPECT_LT(ecartMax("Vitesse", 0, [](const double* x) { return cisaillement * x[1]; }), 1e-9);
             EXPECT_LT(ecartMax("Pression", 0, [](const double*) { return 0.0; }), 1e-9);
             e = ecartMax("T", 0, temperatureExacte);
           });
  return e;
}

TEST(CoucheCisaillee, TemperatureOrdreDeux)
{
  DossierPartage dossier;
  const double e8 = ecartTemperature(dossier, 8), e16 = ecartTemperature(dossier, 16);
  const double rapport = e8 / e16;
  if (rangEssai() == 0) std::printf("rapport des ecarts %.3f (%g, %g)\n", rapport, e8, e16);
  EXPECT_GT(e16, 1e-9);
  EXPECT_GT(rapport, 3.2) << e8 << " " << e16;
  EXPECT_LT(rapport, 5.0) << e8 << " " << e16;
}

// --- Two equal phases ---------------------------------------------------

std::string modeleFlux(bool deuxPhases)
{
  const std::string vms = "{ SolveurLocal= { Type= NavierStokesVMS } { NbChampParametre= 6 } { Newton= 0.7 } }\n";
  std::string t =
      "{ Flux= { Type= ModeleElementsFinis }\n"
      "  { Dependance= { Maillage= Maillage } { ModeleCL= CL } { Champ= Mu , F , Vitesse , " +
      std::string(deuxPhases ? "Vitesse1 , " : "") + "Rho , Dt , Phase , C0 } }\n"
      "  { Data=\n"
      "    { Champ= { Type= P1_Vecteur_Par } { Nom= Vitesse } { Data= ValeurItem 2 0 0 } }\n"
      "    { Champ= { Type= P1_Scalaire_Par } { Nom= Pression } { Data= ValeurItem 1 0 } }\n";
  if (deuxPhases)
    t += "    { Champ= { Type= P1_Vecteur_Par } { Nom= Vitesse1 } { Data= ValeurItem 2 0 0 } }\n"
         "    { Champ= { Type= P1_Scalaire_Par } { Nom= Pression1 } { Data= ValeurItem 1 0 } }\n"
         "    { SolveurLocal= { Type= MultiPhasique } { NbChampParametre= 14 }\n"
         "      { NbSolveurParametre= 2 } { NbSolveurCouplage= 1 }\n      " + vms + "      " + vms +
         "      { SolveurLocal= { Type= SolveurCouplage } { NbChampParametre= 1 } }\n"
         "      { ChampParametre= Phase  Mu F Vitesse Vitesse Rho Dt  Mu F Vitesse1 Vitesse1 Rho Dt  C0 }\n"
         "      { NbChampSolution= 4 } { ChampSolution= Vitesse Pression Vitesse1 Pression1 }\n";
  else
    t += "    " + vms.substr(0, vms.size() - 3) +
         "      { ChampParametre= Mu F Vitesse Vitesse Rho Dt }\n"
         "      { NbChampSolution= 2 } { ChampSolution= Vitesse Pression }\n";
  return t +
         "      { Resolution= 4 } { Preconditionneur= 9 } }\n"
         "    { Solveur= { Type= SolveurLineaire } { Precision= 1e-12 } { IterMax= 20 } } } }\n";
}

// A layer driven by a body force between walls at rest.
std::vector<double> vitesses(DossierPartage& dossier, bool deuxPhases)
{
  std::vector<double> v;
  const std::string flux = "0 1 0", libre = "0 0 0";
  lanceCas(dossier,
           blocMaillage(dossier, carre(6, true)) +
               (deuxPhases ? conditions(6, "1 1 0 1 1 0  0 0 0 0 0 0", "1 1 0 1 1 0  0 0 0 0 0 0",
                                        "0 1 0 0 1 0  0 0 0 0 0 0")
                           : conditions(3, "1 1 0  0 0 0", "1 1 0  0 0 0", "0 1 0  0 0 0")) +
               constantes({{"Mu", 0.05}, {"Rho", 1.0}, {"Dt", 0.0}, {"Phase", 0.5}, {"C0", 3.0}},
                          "  { Champ= { Type= P1_Vecteur_Par } { Nom= F } { Data= ValeurItem 2 1 0.5 } }\n") +
               modeleFlux(deuxPhases),
           [&] {
             trouveModele("CL")->ResoudreSiActif();
             trouveModele("Flux")->ResoudreSiActif();
             for (const char* nom : deuxPhases ? std::vector<const char*>{"Vitesse", "Vitesse1"}
                                               : std::vector<const char*>{"Vitesse"}) {
               Champ_Par* c = champ(nom);
               ASSERT_TRUE(c) << nom;
               for (int i = c->getIndiceDebut(); i < c->getIndiceFin(); ++i)
                 for (int a = 0; a < 2; ++a) v.push_back(c->getValeur(i, a));
             }
           });
  return v;
}

TEST(DeuxPhases, EgalesCommeUne)
{
  DossierPartage dossier;
  const std::vector<double> une = vitesses(dossier, false), deux = vitesses(dossier, true);
  ASSERT_EQ(deux.size(), 2 * une.size());
  double echelle = 0.0, ecart = 0.0;
  for (std::size_t k = 0; k < une.size(); ++k) {
    echelle = std::max(echelle, std::fabs(une[k]));
    ecart = std::max({ecart, std::fabs(deux[k] - une[k]), std::fabs(deux[k + une.size()] - une[k])});
  }
  MPI_Allreduce(MPI_IN_PLACE, &echelle, 1, MPI_DOUBLE, MPI_MAX, communicateur());
  MPI_Allreduce(MPI_IN_PLACE, &ecart, 1, MPI_DOUBLE, MPI_MAX, communicateur());
  EXPECT_GT(echelle, 1e-2);
  EXPECT_LT(ecart, 1e-9 * echelle);
}

}  // namespace
