// The minimisation elements from a data file, as a run builds them: a mesh
// model on one domain file per process (the unit square, 2 triangles per
// square), constant and nodal fields, no imposed node and a finite-element
// model. The assembled system adds, at every node, the same nodal terms from
// each element around it, so its solution is known at every node whatever
// the partition: the previous values v0 = l, a linear function, at the root
// of the nodal equation with g (or G) = grad l are reproduced, and the
// node-count element from a constant v0 takes one nodal Newton step.
#include "commun/CasModeles.h"
#include "commun/EnregistrementEssai.h"

#include "champs/parallele/Champ_Par.h"
#include "maillage/GenerateurBoite.h"
#include "modeles/Modele.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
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

const std::string conditionsLibres =
    "{ CL= { Type= ModeleCLSurBorder } { Dependance= { Maillage= Maillage } }\n"
    "  { Data= { Dimension= 2 } { Plan= { Precision= 1e-6 } { Nombres= 1 1 } { Plan0= 5 0  1 0  1  0 } "
    "{ Priorite= 3 } } } }\n";

// l = 1.5 + 0.4 x - 0.3 y, its gradient as a P0 vector field Gl, V0 and W
// nodal fields the test fills.
const double gradient[2] = {0.4, -0.3};
double lineaire(const double* x) { return 1.5 + gradient[0] * x[0] + gradient[1] * x[1]; }

std::string champs(const std::vector<std::pair<std::string, double>>& constantes)
{
  std::string texte = "{ Proprietes= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } } { Data=\n"
                      "  { Champ= { Type= P0_Tenseur_Par } { Nom= Gl } { Data= ValeurItem 2 0.4 -0.3 } }\n"
                      "  { Champ= { Type= P0_Tenseur_Par } { Nom= Hg } { Data= ValeurItem 2 0.4 -0.3 } }\n"
                      "  { Champ= { Type= P1_Scalaire_Par } { Nom= V0 } { Data= ValeurItem 1 0 } }\n"
                      "  { Champ= { Type= P1_Scalaire_Par } { Nom= W } { Data= ValeurItem 1 0 } }\n";
  for (const auto& [nom, v] : constantes)
    texte += "  { Champ= { Type= P0C_Scalaire_Par } { Nom= " + nom + " } { Data= 1 1 " + std::to_string(v) + " } }\n";
  return texte + "} }\n";
}

std::string modele(const std::string& type, const std::vector<std::string>& parametres, const std::string& cles = "")
{
  std::vector<std::string> noms;
  std::string dependances, liste;
  for (const std::string& nom : parametres) {
    liste += nom + " ";
    if (std::find(noms.begin(), noms.end(), nom) == noms.end()) {
      dependances += (noms.empty() ? "" : " , ") + nom;
      noms.push_back(nom);
    }
  }
  return "{ Taille= { Type= ModeleElementsFinis }\n"
         "  { Dependance= { Maillage= Maillage } { ModeleCL= CL } { Champ= " + dependances + " } }\n"
         "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= T } { Data= ValeurItem 1 0 } }\n"
         "    { SolveurLocal= { Type= " + type + " } { NbChampParametre= " + std::to_string(parametres.size()) +
         " } " + cles + "\n      { ChampParametre= " + liste + "} { NbChampSolution= 1 } { ChampSolution= T } }\n"
         "    { Solveur= { Type= SolveurLineaire } { Precision= 1e-14 } } } }\n";
}

double ecartMax(const std::string& nom, const std::function<double(const double*)>& exacte)
{
  Champ_Par* c = champ(nom);
  Champ_Par* x = champ("Coord");
  EXPECT_TRUE(c && x) << nom;
  if (!c || !x) return 1e300;
  double e = 0.0;
  for (int i = c->getIndiceDebut(); i < c->getIndiceFin(); ++i)
    e = std::max(e, std::fabs(c->getValeur(i, 0) - exacte(x->getAdresseValeur(i, 0))));
  MPI_Allreduce(MPI_IN_PLACE, &e, 1, MPI_DOUBLE, MPI_MAX, communicateur());
  return e;
}

void resout(const std::function<double(const double*)>& v0, const std::function<double(const double*)>& w)
{
  remplitNoeuds("V0", v0);
  remplitNoeuds("W", w);
  trouveModele("CL")->ResoudreSiActif();
  trouveModele("Taille")->ResoudreSiActif();
}

// Error minimisation, d = 2: F(v) = v - w + K v^-5 + L v^-3 with
// K = -2 C u^4, L = 2 C u^2 N, C = alpha gamma^2 / E^2; w makes l a root.
// The smoothed form adds a relaxation (zero at v = v0) and a limiter kept
// out of action by a wide band.
TEST(MinimisationDonnees, ErreurReproduitLaRacine)
{
  const double u = 1.1, alpha = 0.1, gamma = 1.3, E = 2.0, N = 3.0;
  const double C = alpha * gamma * gamma / (E * E), K = -2.0 * C * std::pow(u, 4), L = 2.0 * C * u * u * N;
  auto w = [&](const double* x) {
    const double l = lineaire(x);
    return l + K * std::pow(l, -5) + L * std::pow(l, -3);
  };
  const std::vector<std::string> base = {"U", "V0", "W", "N", "Gl", "M", "Alpha", "Eta", "Gamma", "E", "Cc"};
  std::vector<std::string> lisse = base;
  for (const char* nom : {"Hg", "Gl", "Beta", "P", "Rho", "Theta", "Tau"}) lisse.push_back(nom);
  for (const auto& [type, liste, cles] :
       {std::tuple<const char*, std::vector<std::string>, std::string>{"MinimisationErreur", base, ""},
        {"MinimisationErreurLisse", lisse, "{ LimiteLissageTemps= 100 }"}}) {
    DossierPartage dossier;
    lanceCas(dossier,
             blocMaillage(dossier, carreUnite(4)) + conditionsLibres +
                 champs({{"U", u}, {"N", N}, {"M", 0.5}, {"Alpha", alpha}, {"Eta", 0.7}, {"Gamma", gamma}, {"E", E},
                         {"Cc", 2.0}, {"Beta", 1.0}, {"P", 0.8}, {"Rho", 1.2}, {"Theta", 1.0}, {"Tau", 0.9}}) +
                 modele(type, liste, cles),
             [&] {
               resout(lineaire, w);
               EXPECT_LT(ecartMax("T", lineaire), 1e-10) << type;
             });
  }
}

// Node-count minimisation, d = 2: F(v) = lambda (v - w) + K v^-3,
// K = -2 u^2 sigma^2 / N. From v0 = 1 the solution is one Newton step,
// v = (lambda w - 4 K) / (lambda - 3 K) at every node; from v0 = l with w
// making l a root, l itself, also for the smoothed form with G = grad l.
TEST(MinimisationDonnees, NbNoeudsPasDeNewtonEtRacine)
{
  const double u = 0.9, lambda = 1.5, sigma = 0.7, N = 2.0, K = -2.0 * u * u * sigma * sigma / N;
  const std::vector<std::string> base = {"U", "V0", "W", "M", "Lambda", "Sigma", "N"};
  std::vector<std::string> lisse = base;
  for (const char* nom : {"Hg", "Gl", "Beta", "P", "Rho", "Theta", "Tau"}) lisse.push_back(nom);
  const std::string constantes =
      champs({{"U", u}, {"M", 0.25}, {"Lambda", lambda}, {"Sigma", sigma}, {"N", N}, {"Beta", 1.3}, {"P", 0.6},
              {"Rho", 1.1}, {"Theta", 0.8}, {"Tau", 1.2}});
  auto w = [&](const double* x) {
    const double l = lineaire(x);
    return l + K / lambda * std::pow(l, -3);
  };
  {
    DossierPartage dossier;
    lanceCas(dossier, blocMaillage(dossier, carreUnite(4)) + conditionsLibres + constantes + modele("MinimisationNbNoeuds", base),
             [&] {
               auto cible = [](const double* x) { return 2.0 + x[0]; };
               resout([](const double*) { return 1.0; }, cible);
               EXPECT_LT(ecartMax("T", [&](const double* x) { return (lambda * cible(x) - 4.0 * K) / (lambda - 3.0 * K); }),
                         1e-10);
               resout(lineaire, w);
               EXPECT_LT(ecartMax("T", lineaire), 1e-10);
             });
  }
  DossierPartage dossier;
  lanceCas(dossier,
           blocMaillage(dossier, carreUnite(4)) + conditionsLibres + constantes +
               modele("MinimisationNbNoeudsLisse", lisse, "{ LimiteLissageTemps= 100 }"),
           [&] {
             resout(lineaire, w);
             EXPECT_LT(ecartMax("T", lineaire), 1e-10);
           });
}

}  // namespace
