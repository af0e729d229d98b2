// The scalar P1 elements from a data file, as a run builds them: a mesh
// model on one domain file per process (the unit square, 2 triangles per
// square), constant fields, conditions on planes and a finite-element model.
// Checked at every node of every process: a linear solution exact, the
// nodal error of a manufactured sine of order 2 in the mesh size, the time
// order of the transient elements on a decaying sine mode (1 for the
// implicit theta scheme, 2 for Crank-Nicolson and the three-level scheme),
// and the projections onto the nodes reproducing constants.
#include "commun/CasModeles.h"
#include "commun/EnregistrementEssai.h"

#include "champs/parallele/Champ_Par.h"
#include "maillage/GenerateurBoite.h"
#include "modeles/Modele.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace essai;

namespace {

const double pi = 3.141592653589793;

// The unit square cut into n x n squares, with its boundary faces.
MaillageGenere carreUnite(int n)
{
  MaillageGenere g = generateur::rectangleTriangles(n, n, true);
  for (double& c : g.coordonnees) c /= n;
  return g;
}

// Component 0 imposed on the planes x = 0 and x = 1 (values a and b).
std::string conditions(double a, double b)
{
  return "{ CL= { Type= ModeleCLSurBorder } { Dependance= { Maillage= Maillage } }\n"
         "  { Data= { Dimension= 2 } { Plan= { Precision= 1e-6 } { Nombres= 2 1 } { Plan0= 0 0  1 0  1  " +
         std::to_string(a) + " } { Plan1= 1 0  1 0  1  " + std::to_string(b) +
         " } { Priorite= 3 3 } { Defaut= 0  0 } } } }\n";
}

// No node imposed: the only plane lies outside the square.
const std::string conditionsLibres =
    "{ CL= { Type= ModeleCLSurBorder } { Dependance= { Maillage= Maillage } }\n"
    "  { Data= { Dimension= 2 } { Plan= { Precision= 1e-6 } { Nombres= 1 1 } { Plan0= 5 0  1 0  1  0 } "
    "{ Priorite= 3 } } } }\n";

// A finite-element model "Chaleur" of that element, its solution field T.
std::string modele(const std::string& type, const std::string& parametres, int nb, const std::string& cles = "",
                   const std::string& solution = "{ Champ= { Type= P1_Scalaire_Par } { Nom= T } { Data= ValeurItem 1 0 } }")
{
  // Each field once, " , " between them.
  std::vector<std::string> noms;
  std::string dependances;
  std::istringstream flux(parametres);
  for (std::string nom; flux >> nom;)
    if (std::find(noms.begin(), noms.end(), nom) == noms.end()) {
      dependances += (noms.empty() ? "" : " , ") + nom;
      noms.push_back(nom);
    }
  return "{ Chaleur= { Type= ModeleElementsFinis }\n"
         "  { Dependance= { Maillage= Maillage } { ModeleCL= CL } { Champ= " + dependances + " } }\n"
         "  { Data= " + solution + "\n"
         "    { SolveurLocal= { Type= " + type + " } { NbChampParametre= " + std::to_string(nb) + " } " + cles +
         "\n      { ChampParametre= " + parametres + " } { NbChampSolution= 1 } { ChampSolution= T } }\n"
         "    { Solveur= { Type= SolveurLineaire } { Precision= 1e-13 } } } }\n";
}

std::string constantes(const std::vector<std::pair<std::string, double>>& valeurs)
{
  std::string texte = "{ Proprietes= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } } { Data=\n";
  for (const auto& [nom, v] : valeurs)
    texte += "  { Champ= { Type= P0C_Scalaire_Par } { Nom= " + nom + " } { Data= 1 1 " + std::to_string(v) + " } }\n";
  return texte + "} }\n";
}

// The largest |value - exact| over the own nodes of every process.
double ecartMax(const std::string& nom, const std::function<double(const double*)>& exacte, int composante = 0)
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

// Own node values of a field, in node order (the same partition every run).
std::vector<double> valeursPropres(const std::string& nom)
{
  Champ_Par* c = champ(nom);
  std::vector<double> v;
  for (int i = c->getIndiceDebut(); i < c->getIndiceFin(); ++i) v.push_back(c->getValeur(i, 0));
  return v;
}

double ecartEntre(const std::vector<double>& a, const std::vector<double>& b)
{
  double e = 0.0;
  for (std::size_t k = 0; k < a.size() && k < b.size(); ++k) e = std::max(e, std::fabs(a[k] - b[k]));
  MPI_Allreduce(MPI_IN_PLACE, &e, 1, MPI_DOUBLE, MPI_MAX, communicateur());
  return e;
}

// --- Steady problems ------------------------------------------------------------

// T = 20 + 80 x from the conditions alone, P0 and P1 coefficient fields;
// a manufactured sine -T'' = pi^2 sin(pi x) gives nodal errors falling as
// h^2 (the P1 source taken exactly by the degree-2 rule).
TEST(DiffusionDonnees, LaplacienLineaireEtOrdreEnEspace)
{
  DossierPartage dossier;
  lanceCas(dossier,
           blocMaillage(dossier, carreUnite(5)) + conditions(20.0, 100.0) +
               constantes({{"Rien", 0.0}, {"K", 2.5}, {"F", 0.0}}) + modele("LaplacienP1", "Rien K F", 3),
           [&] {
             trouveModele("CL")->ResoudreSiActif();
             trouveModele("Chaleur")->ResoudreSiActif();
             EXPECT_LT(ecartMax("T", [](const double* x) { return 20.0 + 80.0 * x[0]; }), 1e-9);
           });

  std::vector<double> ecarts;
  for (int n : {8, 16}) {
    lanceCas(dossier,
             blocMaillage(dossier, carreUnite(n)) + conditions(0.0, 0.0) +
                 constantes({{"Rien", 0.0}, {"K", 1.0}}) +
                 "{ Source= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
                 "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= F } { Data= ValeurItem 1 0 } } } }\n" +
                 modele("LaplacienP1", "Rien K F", 3),
             [&] {
               remplitNoeuds("F", [](const double* x) { return pi * pi * std::sin(pi * x[0]); });
               trouveModele("CL")->ResoudreSiActif();
               trouveModele("Chaleur")->ResoudreSiActif();
               ecarts.push_back(ecartMax("T", [](const double* x) { return std::sin(pi * x[0]); }));
             });
  }
  ASSERT_EQ(ecarts.size(), 2u);
  const double ordre = std::log2(ecarts[0] / ecarts[1]);
  if (rangEssai() == 0) std::printf("ordre en espace %.3f\n", ordre);
  EXPECT_GT(ordre, 1.8) << ecarts[0] << " " << ecarts[1];
  EXPECT_LT(ordre, 2.3) << ecarts[0] << " " << ecarts[1];
}

// The scratch element's diagonal system keeps every free node at 0 and
// every imposed one at its value, whatever the partition.
TEST(DiffusionDonnees, BrouillonGardeLesValeursImposees)
{
  DossierPartage dossier;
  lanceCas(dossier,
           blocMaillage(dossier, carreUnite(5)) + conditions(20.0, 100.0) + constantes({{"Rien", 0.0}}) +
               modele("SolveurBrouillon", "Rien", 1),
           [&] {
             trouveModele("CL")->ResoudreSiActif();
             trouveModele("Chaleur")->ResoudreSiActif();
             EXPECT_LT(ecartMax("T",
                                [](const double* x) {
                                  return x[0] < 1e-9 ? 20.0 : x[0] > 1.0 - 1e-9 ? 100.0 : 0.0;
                                }),
                       1e-9);
           });
}

// --- Transient problems ---------------------------------------------------------

struct Schema {
  const char* nom;
  const char* type;
  double theta;
  double ordre;
};

// T = sin(pi x) decaying to t = 0.1 in 8, 16 and 32 steps on a strip of 8
// squares, the mass lumped (switch 1, every step below the elements'
// critical one): the node values of sin(pi x) are then an exact mode of the
// discrete operators, so that nothing but the time scheme separates the
// runs, and the gaps between successive runs fall as dt^order. The previous temperature is
// the model's own solution field; the three-level element keeps the level
// before in Tm, and starts from one Crank-Nicolson step (Demarrage), which
// keeps its second order (a start from Tm = T0 would be of order 1).
class DiffusionTemps : public ::testing::TestWithParam<Schema> {};

TEST_P(DiffusionTemps, OrdreEnTemps)
{
  const Schema& s = GetParam();
  const bool troisNiveaux = std::string(s.type) == "DiffusionP1_F3";
  DossierPartage dossier;
  std::vector<std::vector<double>> resultats;
  for (int pas : {8, 16, 32}) {
    const double dt = 0.1 / pas;
    MaillageGenere bande = generateur::rectangleTriangles(8, 1, true);
    for (double& c : bande.coordonnees) c /= 8;
    std::string texte = blocMaillage(dossier, bande) + conditions(0.0, 0.0) + blocTemps(dt, 0.1 - 0.25 * dt) +
                        constantes({{"K", 0.25}, {"F", 0.0}, {"Rho", 2.0}, {"Cp", 0.5}, {"Theta", s.theta},
                                    {"Bascule", 1.0}, {"Dt", dt}});
    if (troisNiveaux) {
      texte += "{ Niveaux= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } } { Data=\n"
               "  { Champ= { Type= P1_Scalaire_Par } { Nom= Tm } { Data= ValeurItem 1 0 } }\n"
               "  { Champ= { Type= P1_Scalaire_Par } { Nom= Tg } { Data= ValeurItem 1 0 } } } }\n"
               "{ Garde= { Type= ModeleArithmetique } { Dependance= { Maillage= Maillage } { Champ= T } }\n"
               "  { DependanceModifiable= { Champ= Tg } } { Operation= Tg = T } }\n"
               "{ Recule= { Type= ModeleArithmetique } { Dependance= { Maillage= Maillage } { Champ= Tg } }\n"
               "  { DependanceModifiable= { Champ= Tm } } { Operation= Tm = Tg } }\n"
               "{ Pas= { Type= ModeleDeModeles } { Dependance= { Modele= Avance , CL , Garde , Chaleur , Recule } } }\n"
               "{ Demi= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
               "  { Data= { Champ= { Type= P0C_Scalaire_Par } { Nom= Demi } { Data= 1 1 0.5 } } } }\n"
               "{ Demarrage= { Type= ModeleElementsFinis }\n"
               "  { Dependance= { Maillage= Maillage } { ModeleCL= CL } { Champ= T , K , F , Dt , Rho , Cp , Demi , Bascule } }\n"
               "  { DependanceModifiable= { Champ= T } }\n"
               "  { Data= { SolveurLocal= { Type= DiffusionP1 } { NbChampParametre= 8 }\n"
               "      { ChampParametre= T K F Dt Rho Cp Demi Bascule } { NbChampSolution= 1 } { ChampSolution= T } }\n"
               "    { Solveur= { Type= SolveurLineaire } { Precision= 1e-13 } } } }\n" +
               modele(s.type, "T K F Dt Rho Cp Theta Bascule Tm Dt", 10);
    } else {
      texte += "{ Pas= { Type= ModeleDeModeles } { Dependance= { Modele= Avance , CL , Chaleur } } }\n" +
               modele(s.type, "T K F Dt Rho Cp Theta Bascule", 8);
    }
    lanceCas(dossier, texte, [&] {
      remplitNoeuds("T", [](const double* x) { return std::sin(pi * x[0]); });
      if (troisNiveaux) {
        remplitNoeuds("Tm", [](const double* x) { return std::sin(pi * x[0]); });
        trouveModele("CL")->ResoudreSiActif();
        trouveModele("Demarrage")->ResoudreSiActif();
        *champ("Temps")->getAdresseValeur(0, 0) = dt;
      }
      trouveModele("Calcul")->ResoudreSiActif();
      EXPECT_EQ(champ("Compteur")->getValeur(0, 0), troisNiveaux ? pas - 1 : pas) << s.nom;
      resultats.push_back(valeursPropres("T"));
      // The mode has decayed by about exp(-pi^2 t k / (rho c)) = 0.78.
      const double amplitude = std::exp(-pi * pi * 0.025);
      EXPECT_LT(ecartMax("T", [&](const double* x) { return amplitude * std::sin(pi * x[0]); }), 0.02) << s.nom;
    });
  }
  ASSERT_EQ(resultats.size(), 3u);
  const double e1 = ecartEntre(resultats[0], resultats[1]), e2 = ecartEntre(resultats[1], resultats[2]);
  const double ordre = std::log2(e1 / e2);
  if (rangEssai() == 0) std::printf("%s : ordre en temps %.3f\n", s.nom, ordre);
  EXPECT_NEAR(ordre, s.ordre, 0.3) << s.nom << ": " << e1 << " puis " << e2;
}

INSTANTIATE_TEST_SUITE_P(Schemas, DiffusionTemps,
                         ::testing::Values(Schema{"Euler", "DiffusionP1", 1.0, 1.0},
                                           Schema{"CrankNicolson", "DiffusionP1", 0.5, 2.0},
                                           Schema{"TroisNiveaux", "DiffusionP1_F3", 0.0, 2.0}),
                         [](const ::testing::TestParamInfo<Schema>& i) { return std::string(i.param.nom); });

// --- Projections ----------------------------------------------------------------

// Element fields constant per component come back as the same constants at
// every node: P0toP1 with three uncoupled components, LissageP0toP1 whatever
// its smoothing coefficient.
TEST(DiffusionDonnees, ProjectionsGardentLesConstantes)
{
  DossierPartage dossier;
  const std::string champs =
      "{ Elements= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } } { Data=\n"
      "  { Champ= { Type= P0_Tenseur_Par } { Nom= Fe } { Data= ValeurItem 3 1.5 -2 7 } }\n"
      "  { Champ= { Type= P0_Scalaire_Par } { Nom= Ge } { Data= ValeurItem 1 -3.25 } }\n"
      "  { Champ= { Type= P1_Scalaire_Par } { Nom= Eps } { Data= ValeurItem 1 0.7 } } } }\n";
  lanceCas(dossier,
           blocMaillage(dossier, carreUnite(5)) + conditionsLibres + champs +
               modele("P0toP1", "Fe", 1, "{ Dimension= 3 }",
                      "{ Champ= { Type= P1_Tenseur_Par } { Nom= T } { Data= ValeurItem 3 0 0 0 } }"),
           [&] {
             trouveModele("CL")->ResoudreSiActif();
             trouveModele("Chaleur")->ResoudreSiActif();
             const double attendu[] = {1.5, -2.0, 7.0};
             for (int k = 0; k < 3; ++k)
               EXPECT_LT(ecartMax("T", [&](const double*) { return attendu[k]; }, k), 1e-10) << "composante " << k;
           });
  for (double eps : {0.0, 0.7, 40.0}) {
    lanceCas(dossier,
             blocMaillage(dossier, carreUnite(5)) + conditionsLibres + champs +
                 constantes({{"EpsC", eps}}) + modele("LissageP0toP1", "Ge EpsC", 2),
             [&] {
               trouveModele("CL")->ResoudreSiActif();
               trouveModele("Chaleur")->ResoudreSiActif();
               EXPECT_LT(ecartMax("T", [](const double*) { return -3.25; }), 1e-10) << "eps = " << eps;
             });
  }
}

}  // namespace
