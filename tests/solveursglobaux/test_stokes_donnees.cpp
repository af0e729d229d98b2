// A Stokes problem given by a data file, as a run builds it: a mesh model on
// one domain file per process, constant fields, conditions on geometres and
// region fields (the boundary velocity taken from a field, one pinned
// pressure node), and a finite-element model with the mini element. A
// divergence-free linear velocity and a constant pressure come out at every
// node, on triangles and tetrahedra, at every process count.
#include "ModelesCLEssai.h"
#include "ModeleGeometresEssai.h"

#include "champs/parallele/Champ_Par.h"
#include "modeles/Modele.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace essai;
using KvPartitionnement::MaillageT;

namespace {

// Divergence-free: (x + 2y, 3x - y) and (x + 2y - z, 3x - y + 2z, x - y).
double vitesse(const double* x, int d, int k)
{
  // Each field has zero divergence: 1 - 1 in 2D, 1 - 1 + 0 in 3D. Being linear, it also has a zero
  // Laplacian, so with a constant pressure it solves Stokes without a body force, whatever the
  // constant viscosity. Linear elements represent it exactly, which leaves only solver and
  // rounding error. At (1, 2) it gives (5, 1).
  if (d == 2) return k == 0 ? x[0] + 2.0 * x[1] : 3.0 * x[0] - x[1];
  if (k == 0) return x[0] + 2.0 * x[1] - x[2];
  if (k == 1) return 3.0 * x[0] - x[1] + 2.0 * x[2];
  return x[0] - x[1];
}

// Only the pressure gradient enters the equations, so this level comes entirely from the pinned
// node. It reaches the data through std::to_string, which keeps six decimals: a value with more
// digits would be rounded there but not in the comparison.
const double pression = 0.4;

// Builds the data text for dimension d. The names given here are the ones the test later looks up,
// so both must change together.
std::string donnees(int d)
{
  // A condition carries d velocity components followed by the pressure, hence d + 1 values.
  const std::string D = std::to_string(d), D1 = std::to_string(d + 1);
  const std::string zeros = d == 2 ? "0 0" : "0 0 0", uns = d == 2 ? "1 1" : "1 1 1";
  // The 0.1 half-width box catches the corner node at the origin, where the exact velocity is
  // zero, so its values are zeros followed by the pressure. That corner also lies on the boundary,
  // where the other condition fixes velocity and leaves pressure free; Priorite settles the
  // overlap. Bord and Uexacte start at zero and are filled by the test before any solve.
  return "{ Geos= { Type= ModeleGeometresEssai } { Data= { Geometre= { Type= BoiteEssai } { Nom= origine }"
         " { Data= { Dimension= " + D + " } { Min= -0.1 -0.1 -0.1 } { Max= 0.1 0.1 0.1 } } } } }\n"
         "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
         "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= Viscosite } { Data= ValeurItem 1 2.5 } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= Precision } { Data= ValeurItem 1 1e-9 } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= Bord } { Data= ValeurItem 1 0 } }\n"
         "          { Champ= { Type= P1_Vecteur_Par } { Nom= Uexacte } { Data= ValeurItem " + D + " " + zeros + " } }\n"
         "          { Champ= { Type= P1_Vecteur_Par } { Nom= DegresU } { Data= ValeurItem " + D + " " + uns + " } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= PressionLibre } { Data= ValeurItem 1 0 } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= DegresP } { Data= ValeurItem 1 0 } } } }\n"
         "{ CL= { Type= ModeleCLSurGeometres } { Precision= Precision }\n"
         "  { Data=\n"
         "    { ConditionLimite= { Type= CLDirichlet } { Data= { Dimension= " + D1 + " } { Degres= " + zeros + " 0 }"
         " { Valeurs= " + zeros + " 0 } } { NbChamps= 2 } { Valeurs= Uexacte PressionLibre } { Degres= DegresU DegresP }"
         " { Appartient= Bord } }\n"
         "    { ConditionLimite= { Type= CLDirichlet } { Data= { Dimension= " + D1 + " } { Degres= " + uns + " 1 }"
         " { Valeurs= " + zeros + " " + std::to_string(pression) + " } } { Priorite= 1 } { Appartient= origine } } }\n"
         "  { Dependance= { Maillage= Maillage } { Champ= Precision } { Champ= Bord } { Champ= Uexacte }"
         " { Champ= DegresU } { Champ= PressionLibre } { Champ= DegresP } } }\n"
         "{ Stokes= { Type= ModeleElementsFinis }\n"
         "  { Dependance= { Maillage= Maillage } { Champ= Viscosite } { ModeleCL= CL } }\n"
         "  { Data= { Champ= { Type= P1_Vecteur_Par } { Nom= Vitesse } { Data= ValeurItem " + D + " " + zeros + " } }\n"
         "    { Champ= { Type= P1_Scalaire_Par } { Nom= Pression } { Data= ValeurItem 1 0 } }\n"
         "    { SolveurLocal= { Type= StokesMini } { NbChampParametre= 1 } { ChampParametre= Viscosite }"
         " { NbChampSolution= 2 } { ChampSolution= Vitesse Pression } { Resolution= 4 } { Preconditionneur= 9 } }\n"
         "    { Solveur= { Type= SolveurLineaire } { Precision= 1e-13 } } } }\n";
}

// n is both the size handed to the mesh generator and the upper coordinate of the domain in each
// direction. nom becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
struct Cas {
  const char* nom;
  int d, n;
};

class StokesDonnees : public ::testing::TestWithParam<Cas> {};

TEST_P(StokesDonnees, ReproduitLaSolutionExacte)
{
  enregistreModeleGeometresEssai();
  const Cas& c = GetParam();
  const int d = c.d;
  DossierPartage dossier;
  const MaillageGenere g =
      d == 2 ? generateur::rectangleTriangles(c.n, c.n, false) : generateur::boiteTetraedres(c.n, c.n, c.n, false);
  const std::string maillage = blocMaillage(dossier, g, tranches(g.nbLignes(), nbProcsEssai()));
  // The assertions inside the lambda return from the lambda only, not from the test body.
  lanceCas(dossier, maillage + donnees(d), [&] {
    ModeleConditionsLimites* cl = modeleCL("CL");
    Modele* stokes = trouveModele("Stokes");
    ASSERT_NE(cl, nullptr);
    ASSERT_NE(stokes, nullptr);
    const MaillageT& m = maillageDe(cl);
    Champ_Par* bord = *trouveChamp("Bord");
    Champ_Par* u = *trouveChamp("Uexacte");
    // Mesh nodes are numbered from 1, with the last one included.
    for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
      const double* x = m.donneCoordonneesNoeud(k);
      bool surBord = false;
      // A node is on the boundary when any coordinate is within 1e-9 of 0 or n: with n = 6, 6
      // qualifies and 5 does not.
      for (int j = 0; j < d; ++j) surBord = surBord || x[j] < 1e-9 || x[j] > c.n - 1e-9;
      *bord->getAdresseValeur(k, 0) = surBord ? 1.0 : 0.0;
      // Interior nodes receive the exact velocity too, but Bord is 0 there, so the boundary
      // condition does not impose it.
      for (int j = 0; j < d; ++j) *u->getAdresseValeur(k, j) = vitesse(x, d, j);
    }
    // The conditions read the fields just filled, and the Stokes model depends on the conditions,
    // so this order matters.
    cl->ResoudreSiActif();
    stokes->ResoudreSiActif();
    const Champ_Par* v = *trouveChamp("Vitesse");
    const Champ_Par* p = *trouveChamp("Pression");
    double ecart[2] = {0.0, 0.0};
    // Here the end index is excluded, unlike the filling loop above; k still indexes both the
    // field and the mesh.
    for (int k = v->getIndiceDebut(); k < v->getIndiceFin(); ++k) {
      const double* x = m.donneCoordonneesNoeud(k);
      for (int j = 0; j < d; ++j) ecart[0] = std::max(ecart[0], std::fabs(v->getValeur(k, j) - vitesse(x, d, j)));
      ecart[1] = std::max(ecart[1], std::fabs(p->getValeur(k, 0) - pression));
    }
    // Collective call: every process has to reach it. Taking the maximum gives all of them the
    // same two errors, velocity then pressure, and so the same verdict.
    MPI_Allreduce(MPI_IN_PLACE, ecart, 2, MPI_DOUBLE, MPI_MAX, communicateur());
    EXPECT_LT(ecart[0], 1e-7) << c.nom;
    EXPECT_LT(ecart[1], 1e-7) << c.nom;
  });
}

// The lambda replaces the numeric suffix by nom, giving for instance
// Cas/StokesDonnees.ReproduitLaSolutionExacte/triangles.
INSTANTIATE_TEST_SUITE_P(Cas, StokesDonnees, ::testing::Values(Cas{"triangles", 2, 6}, Cas{"tetraedres", 3, 3}),
                         [](const ::testing::TestParamInfo<Cas>& i) { return std::string(i.param.nom); });

}  // namespace
