// The saturated-profile reinitialisation and the M1 radiation elements from
// a data file, as a run builds them: a strip of triangles on one domain file
// per process, constant fields and a finite-element model. Checked at every
// own node of every process:
// - a linear level set, reinitialised by pseudo-time steps (its own solution
//   as phi0 and phi_n), relaxes to tanh(beta d) / beta, its zero level kept
//   within h and the nodal error below h (beta 1.5, inside the band);
// - the M1 equations in the diffusion limit (sa = 0, large ss, D = I/3,
//   dt = 0) with E imposed at both ends give E linear and F = -c^2 / (3 st)
//   dE/dx at every node (the discrete solution is exact there); F is
//   imposed at the ends too, where a free flux would take the boundary term
//   E n of the element. With dt = 0
//   and sa = 0 the energy block is empty and the equal-order coupling has a
//   checkerboard mode (the system is singular), so the limit is taken as the
//   steady state of a time step: dt > 0 with the previous values at the
//   steady solution, where the time terms cancel.
#include "commun/CasModeles.h"
#include "commun/EnregistrementEssai.h"

#include "champs/parallele/Champ_Par.h"
#include "maillage/GenerateurBoite.h"
#include "modeles/Modele.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace essai;

namespace {

// [0, 1] x [0, ny / nx], 2 triangles per square.
MaillageGenere bande(int nx, int ny)
{
  MaillageGenere g = generateur::rectangleTriangles(nx, ny, true);
  for (double& c : g.coordonnees) c /= nx;
  return g;
}

// No node imposed: the only plane lies outside the strip.
const std::string conditionsLibres =
    "{ CL= { Type= ModeleCLSurBorder } { Dependance= { Maillage= Maillage } }\n"
    "  { Data= { Dimension= 2 } { Plan= { Precision= 1e-6 } { Nombres= 1 1 } { Plan0= 5 0  1 0  1  0 } "
    "{ Priorite= 3 } } } }\n";

// The largest |value - exact| over the own nodes of every process.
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

// --- Reinitialisation -----------------------------------------------------------

const double beta = 1.5;

double profil(const double* x) { return std::tanh(beta * (x[0] - 0.5)) / beta; }

// The nodal error of the relaxed profile on a strip of nx squares, and the
// distance from 0.5 of the zero level (the largest over the lines of nodes,
// by linear interpolation between neighbouring nodes of a line).
std::pair<double, double> reinitialise(int nx, int pas, double dt)
{
  DossierPartage dossier;
  double ecart = 1e300, zero = 1e300;
  lanceCas(dossier,
           blocMaillage(dossier, bande(nx, 2)) + conditionsLibres +
               "{ Proprietes= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } } { Data=\n"
               "  { Champ= { Type= P0C_Scalaire_Par } { Nom= Dt } { Data= 1 1 " + std::to_string(dt) + " } }\n"
               "  { Champ= { Type= P0C_Scalaire_Par } { Nom= Beta } { Data= 1 1 " + std::to_string(beta) + " } }\n"
               "  { Champ= { Type= P1_Scalaire_Par } { Nom= Psi } { Data= ValeurItem 1 0 } } } }\n"
               "{ Reinit= { Type= ModeleElementsFinis }\n"
               "  { Dependance= { Maillage= Maillage } { ModeleCL= CL } { Champ= Phi , Psi , Dt , Beta } }\n"
               "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= Phi } { Data= ValeurItem 1 0 } }\n"
               "    { SolveurLocal= { Type= ReinitLevellerT } { NbChampParametre= 5 }\n"
               "      { ChampParametre= Phi Phi Psi Dt Beta } { NbChampSolution= 1 } { ChampSolution= Phi } }\n"
               "    { Solveur= { Type= SolveurLineaire } { Precision= 1e-12 } } } }\n",
           [&] {
             const auto lineaire = [](const double* x) { return x[0] - 0.5; };
             remplitNoeuds("Psi", lineaire);
             remplitNoeuds("Phi", lineaire);
             trouveModele("CL")->ResoudreSiActif();
             for (int k = 0; k < pas; ++k) trouveModele("Reinit")->ResoudreSiActif();
             ecart = ecartMax("Phi", 0, profil);
             // Zero level: between the own nodes of one line whose values change
             // sign (the nodes of a line follow one another in x).
             Champ_Par* phi = champ("Phi");
             Champ_Par* x = champ("Coord");
             std::vector<std::array<double, 3>> noeuds;
             for (int i = phi->getIndiceDebut(); i < phi->getIndiceFin(); ++i)
               noeuds.push_back({x->getValeur(i, 1), x->getValeur(i, 0), phi->getValeur(i, 0)});
             std::sort(noeuds.begin(), noeuds.end());
             double pire = 0.0;
             for (std::size_t k = 0; k + 1 < noeuds.size(); ++k) {
               const auto& a = noeuds[k];
               const auto& b = noeuds[k + 1];
               if (a[0] != b[0] || a[2] * b[2] > 0.0 || a[2] == b[2]) continue;
               const double x0 = a[1] + (b[1] - a[1]) * a[2] / (a[2] - b[2]);
               pire = std::max(pire, std::fabs(x0 - 0.5));
             }
             MPI_Allreduce(MPI_IN_PLACE, &pire, 1, MPI_DOUBLE, MPI_MAX, communicateur());
             zero = pire;
           });
  return {ecart, zero};
}

// From phi = x - 0.5 (slope 1, inside the saturation band |phi| < 1/beta)
// to tanh(1.5 (x - 0.5)) / 1.5 (0.42 at the ends), by pseudo-time steps
// dt = h up to 0.6 (past the half-width of the strip): the nodal error and
// the shift of the zero level stay below h.
TEST(RayonnementDonnees, ReinitialisationVersLeProfilSature)
{
  for (int nx : {10, 20}) {
    const double h = 1.0 / nx;
    const auto [ecart, zero] = reinitialise(nx, static_cast<int>(std::ceil(0.6 / h - 1e-9)), h);
    if (rangEssai() == 0) std::printf("nx %d : ecart %.4g, niveau zero a %.3g de 0.5\n", nx, ecart, zero);
    EXPECT_LT(zero, h) << nx;
    EXPECT_LT(ecart, h) << nx;
  }
}

// --- M1 radiation -----------------------------------------------------------------

// Every digit of a double, for the data file.
std::string exact(double x)
{
  char texte[32];
  std::snprintf(texte, sizeof texte, "%.17g", x);
  return texte;
}

const double sigmaS = 10.0;
const double fluxExact = 1.0 / (3.0 * sigmaS);  // -c^2 / (3 st) dE/dx, E = 1 - x

TEST(RayonnementDonnees, M1LimiteDeDiffusion)
{
  DossierPartage dossier;
  // Unknowns F_x, F_y, E per node: E and F_x imposed at x = 0 and x = 1 (a
  // face node whose E is imposed and F_x free would take the boundary term).
  const std::string f = exact(fluxExact);
  const std::string conditions =
      "{ CL= { Type= ModeleCLSurBorder } { Dependance= { Maillage= Maillage } }\n"
      "  { Data= { Dimension= 2 } { Plan= { Precision= 1e-6 } { Nombres= 2 3 }\n"
      "    { Plan0= 0 0  1 0  1 1 1  " + f + " 0 1 } { Plan1= 1 0  1 0  1 1 1  " + f + " 0 0 }\n"
      "    { Priorite= 3 3 } } } }\n";
  lanceCas(dossier,
           blocMaillage(dossier, bande(9, 2)) + conditions +
               "{ Proprietes= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } } { Data=\n"
               "  { Champ= { Type= P0C_Scalaire_Par } { Nom= Dt } { Data= 1 1 0.5 } }\n"
               "  { Champ= { Type= P0C_Scalaire_Par } { Nom= Sa } { Data= 1 1 0 } }\n"
               "  { Champ= { Type= P0C_Tenseur_Par } { Nom= Eddington } { Data= 1 4 " +
               exact(1.0 / 3.0) + " 0 0 " + exact(1.0 / 3.0) + " } }\n"
               "  { Champ= { Type= P0C_Vecteur_Par } { Nom= Zero2 } { Data= 1 2 0 0 } }\n"
               "  { Champ= { Type= P0C_Scalaire_Par } { Nom= Un } { Data= 1 1 1 } }\n"
               "  { Champ= { Type= P0C_Vecteur_Par } { Nom= Fn } { Data= 1 2 " + f + " 0 } }\n"
               "  { Champ= { Type= P1_Scalaire_Par } { Nom= En } { Data= ValeurItem 1 0 } }\n"
               "  { Champ= { Type= P0C_Scalaire_Par } { Nom= Zero } { Data= 1 1 0 } }\n"
               "  { Champ= { Type= P0C_Scalaire_Par } { Nom= Ss } { Data= 1 1 " + std::to_string(sigmaS) + " } }\n"
               "} }\n"
               "{ Rayonnement= { Type= ModeleElementsFinis }\n"
               "  { Dependance= { Maillage= Maillage } { ModeleCL= CL }\n"
               "    { Champ= Dt , Sa , Eddington , Zero2 , Fn , En , Zero , Ss , Un } }\n"
               "  { Data= { Champ= { Type= P1_Vecteur_Par } { Nom= Flux } { Data= ValeurItem 2 0 0 } }\n"
               "    { Champ= { Type= P1_Scalaire_Par } { Nom= E } { Data= ValeurItem 1 0 } }\n"
               "    { SolveurLocal= { Type= SolveurRayonnementM1 } { NbChampParametre= 9 }\n"
               "      { ChampParametre= Dt Sa Eddington Zero2 Fn En Zero Ss Un }\n"
               "      { NbChampSolution= 2 } { ChampSolution= Flux E } { Resolution= 4 } { Preconditionneur= 9 } }\n"
               "    { Solveur= { Type= SolveurLineaire } { Precision= 1e-13 } } } }\n",
           [&] {
             remplitNoeuds("En", [](const double* x) { return 1.0 - x[0]; });
             trouveModele("CL")->ResoudreSiActif();
             trouveModele("Rayonnement")->ResoudreSiActif();
             EXPECT_LT(ecartMax("E", 0, [](const double* x) { return 1.0 - x[0]; }), 1e-8);
             EXPECT_LT(ecartMax("Flux", 0, [](const double*) { return fluxExact; }), 1e-8);
             EXPECT_LT(ecartMax("Flux", 1, [](const double*) { return 0.0; }), 1e-8);
           });
}

}  // namespace
