// Every mini element solving Stokes problems given by a data file, as a run
// builds them: conditions from a flags and a values field
// (ModeleCLSurChamps), a finite-element model, a linear solve, at every
// process count. A divergence-free linear velocity with a linear pressure
// comes out exactly, the pressure pinned at one node; in a channel whose
// ends carry imposed pressures, equal values leave the fluid at rest and a
// pressure drop drives the Poiseuille flux from the high pressure to the low,
// in a channel of triangles as in a square duct of tetrahedra.
#include "ModelesCLEssai.h"

#include "champs/parallele/Champ_Par.h"
#include "modeles/Modele.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace essai;
using KvPartitionnement::MaillageT;

namespace {

const double viscosite = 2.5;
const double pression0 = 0.4;
const double gradP[3] = {1.5, -2.0, 0.75};

// Divergence-free: (x + 2y, 3x - y) and (x + 2y - z, 3x - y + 2z, x - y).
double vitesse(const double* x, int d, int k)
{
  if (d == 2) return k == 0 ? x[0] + 2.0 * x[1] : 3.0 * x[0] - x[1];
  if (k == 0) return x[0] + 2.0 * x[1] - x[2];
  if (k == 1) return 3.0 * x[0] - x[1] + 2.0 * x[2];
  return x[0] - x[1];
}

double pression(const double* x, int d)
{
  double p = pression0;
  for (int k = 0; k < d; ++k) p += gradP[k] * x[k];
  return p;
}

// Each class with the parameter fields it reads, in its order: the friction
// variant gets a zero friction weight, so that its solution is Stokes'.
struct Classe {
  const char* type;
  const char* champs;
  int nombre;
  // Largest pressure error along the channel, as a share of the drop.
  double ecartPression = 0.05;
  // Keys of the local solver's block beyond the fields, and the case's name
  // when the type alone does not tell it.
  const char* cles = "";
  const char* nom = nullptr;
  // Whether the element takes a boundary pressure as a traction (the channel).
  bool traction = true;
};

std::string nomClasse(const Classe& c) { return c.nom ? c.nom : c.type; }

const Classe classes[] = {
    {"StokesMini", "Viscosite Force", 2},
    {"StokesMiniTest", "Viscosite Force", 2},
    {"StokesMiniTestBulle", "Viscosite Force", 2},
    {"StokesMiniTestNavier", "Viscosite Force Direction Frottement Travers Long Cinquieme", 7},
    // The equal-order element's pressure stabilisation leaves a boundary
    // layer at the channel's corners (7% of the drop on this mesh, under 5%
    // at half the spacing).
    {"StokesStab", "Viscosite Force", 2, 0.1},
    {"StokesMiniEST", "Viscosite Force Identite", 3},
    {"StokesMiniRigide", "Viscosite Force Frottement TenseurNul", 4},
    {"StokesMiniExtraContrainte", "Viscosite Force TenseurNul", 3},
    {"StokesMiniRigideExtraContrainte", "Viscosite Force Frottement TenseurNul TenseurNul", 5},
    {"StokesStabExtraContrainte", "Viscosite Force Viscosite TenseurNul", 4, 0.1},
    {"StokesStabRigide", "Viscosite Force Viscosite Frottement TenseurNul", 5, 0.1},
    {"StokesStabTensionSurface", "Viscosite Force Viscosite Direction Frottement", 5, 0.1},
    // At rest (zero velocities and time step, unit density): Stokes' problem.
    {"NavierStokesMini", "Viscosite Force VitesseNulle VitesseNulle Un Frottement", 6},
    {"NavierStokesMini", "Viscosite Force VitesseNulle VitesseNulle Un Frottement", 6, 0.05, "{ Newton= 1 }",
     "NavierStokesMini_Newton"},
    {"NavierStokesTest", "Viscosite Force VitesseNulle VitesseNulle Un Frottement", 6},
    {"NavierStokesTest", "Viscosite Force VitesseNulle VitesseNulle Un Frottement", 6, 0.05, "{ Newton= 1 }",
     "NavierStokesTest_Newton"},
    // Without compressibility nor source (Newton by default).
    {"NavierStokesMiniCompressible",
     "Viscosite Force VitesseNulle VitesseNulle Un Frottement Frottement Frottement Frottement", 9},
    {"NavierStokesEST", "Viscosite Force Identite VitesseNulle VitesseNulle Un", 6},
    {"NavierStokesEST", "Viscosite Force Identite VitesseNulle VitesseNulle Un", 6, 0.05, "{ Newton= 1 }",
     "NavierStokesEST_Newton"},
    {"NavierStokesExtraContrainte", "Viscosite Force VitesseNulle VitesseNulle Un Frottement TenseurNul", 7},
    {"NavierStokesExtraContrainte", "Viscosite Force VitesseNulle VitesseNulle Un Frottement TenseurNul", 7, 0.05,
     "{ Newton= 1 }", "NavierStokesExtraContrainte_Newton"},
    // No density rate and no compressibility: an incompressible fluid.
    {"StokesMiniCompressibleP0", "Viscosite Force Un Frottement Frottement Frottement Un", 7},
    // A rigid iterate: no strain, no viscosity derivative.
    {"StokesNonLineaire", "Viscosite Force VitesseNulle Frottement Frottement", 5},
    // A permeability so large that the Darcy term is below the solve's precision.
    {"StokesMiniBrinkman", "Viscosite Force Impermeable", 3},
    // The fluid side (level set 1: viscosity 2.5) and the elastic side (level
    // set -1: G dt = 2.5, no compressibility) of the two-media element.
    // It has no boundary term.
    {"StokesElastiqueASGS", "Un Viscosite Frottement Force Un Un", 6, 0.1, "", "StokesElastiqueASGS_fluide", false},
    {"StokesElastiqueASGS", "Viscosite Un Frottement Force MoinsUn Un", 6, 0.1, "", "StokesElastiqueASGS_solide",
     false},
};

std::string valeurItem(int nb, double v = 0.0)
{
  std::string t = "ValeurItem " + std::to_string(nb);
  for (int k = 0; k < nb; ++k) t += " " + std::to_string(v);
  return t;
}

std::string identite(int d)
{
  std::string t = "ValeurItem " + std::to_string(d * d);
  for (int k = 0; k < d * d; ++k) t += k % (d + 1) == 0 ? " 1" : " 0";
  return t;
}

// The models of a case; `options` goes into the linear solver's block.
std::string donnees(const Classe& c, int d, const double* force, const std::string& options)
{
  const std::string D = std::to_string(d), D1 = std::to_string(d + 1);
  std::string f = "ValeurItem " + D;
  for (int k = 0; k < d; ++k) f += " " + std::to_string(force[k]);
  std::string dependances;
  for (std::size_t debut = 0, fin; debut < std::string(c.champs).size(); debut = fin + 1) {
    fin = std::string(c.champs).find(' ', debut);
    if (fin == std::string::npos) fin = std::string(c.champs).size();
    dependances += " { Champ= " + std::string(c.champs).substr(debut, fin - debut) + " }";
  }
  // The conditions have d + 1 components (velocity, pressure): a tensor field
  // has room for them.
  return "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
         "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= Viscosite } { Data= " + valeurItem(1, viscosite) + " } }\n"
         "          { Champ= { Type= P1_Vecteur_Par } { Nom= Force } { Data= " + f + " } }\n"
         "          { Champ= { Type= P1_Vecteur_Par } { Nom= Direction } { Data= " + valeurItem(d, 0.5) + " } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= Frottement } { Data= " + valeurItem(1) + " } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= Travers } { Data= " + valeurItem(1, 1.0) + " } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= Long } { Data= " + valeurItem(1, 3.0) + " } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= Cinquieme } { Data= " + valeurItem(1) + " } }\n"
         "          { Champ= { Type= P1_Vecteur_Par } { Nom= VitesseNulle } { Data= " + valeurItem(d) + " } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= Un } { Data= " + valeurItem(1, 1.0) + " } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= Impermeable } { Data= ValeurItem 1 1e20 } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= Poreux } { Data= ValeurItem 1 1e-4 } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= MoinsUn } { Data= ValeurItem 1 -1 } }\n"
         "          { Champ= { Type= P1_Tenseur_Par } { Nom= Identite } { Data= " + identite(d) + " } }\n"
         "          { Champ= { Type= P1_Tenseur_Par } { Nom= TenseurNul } { Data= " + valeurItem(d * d) + " } }\n"
         "          { Champ= { Type= P1_Tenseur_Par } { Nom= Drapeaux } { Data= " + valeurItem(d * d) + " } }\n"
         "          { Champ= { Type= P1_Tenseur_Par } { Nom= Valeurs } { Data= " + valeurItem(d * d) + " } } } }\n"
         "{ CL= { Type= ModeleCLSurChamps } { Data= { Dimension= " + D1 + " } { ChampsParametres= Drapeaux Valeurs } }\n"
         "  { Dependance= { Maillage= Maillage } { Champ= Drapeaux } { Champ= Valeurs } } }\n"
         "{ Stokes= { Type= ModeleElementsFinis }\n"
         "  { Dependance= { Maillage= Maillage } { ModeleCL= CL }" + dependances + " }\n"
         "  { Data= { Champ= { Type= P1_Vecteur_Par } { Nom= Vitesse } { Data= " + valeurItem(d) + " } }\n"
         "    { Champ= { Type= P1_Scalaire_Par } { Nom= Pression } { Data= ValeurItem 1 0 } }\n"
         "    { SolveurLocal= { Type= " + c.type + " } { NbChampParametre= " + std::to_string(c.nombre) + " }"
         " { ChampParametre= " + c.champs + " } { NbChampSolution= 2 } { ChampSolution= Vitesse Pression }"
         " { Resolution= 4 } { Preconditionneur= 9 } " + c.cles + " }\n"
         "    { Solveur= { Type= SolveurLineaire } { Precision= 1e-13 } " + options + " } } }\n";
}

// Runs the case: `conditions` fills the flags and values of node k (d + 1
// each) from its coordinates before the conditions are built, `verifie`
// reads the solution.
void resous(const std::string& texte, const MaillageGenere& g, int d,
            const std::function<void(const double*, double*, double*)>& conditions,
            const std::function<void(const MaillageT&, const Champ_Par&, const Champ_Par&)>& verifie)
{
  DossierPartage dossier;
  const std::string maillage = blocMaillage(dossier, g, tranches(g.nbLignes(), nbProcsEssai()));
  lanceCas(dossier, maillage + texte, [&] {
    ModeleConditionsLimites* cl = modeleCL("CL");
    Modele* stokes = trouveModele("Stokes");
    ASSERT_NE(cl, nullptr);
    ASSERT_NE(stokes, nullptr);
    const MaillageT& m = maillageDe(cl);
    Champ_Par* drapeaux = *trouveChamp("Drapeaux");
    Champ_Par* valeurs = *trouveChamp("Valeurs");
    for (int k = 1; k <= m.donneNbNoeuds(); ++k)
      conditions(m.donneCoordonneesNoeud(k), drapeaux->getAdresseValeur(k, 0), valeurs->getAdresseValeur(k, 0));
    cl->ResoudreSiActif();
    stokes->ResoudreSiActif();
    verifie(m, **trouveChamp("Vitesse"), **trouveChamp("Pression"));
  });
}

// Largest |field - exact| over every process's own nodes.
double ecart(const MaillageT& m, const Champ_Par& u, int composante,
             const std::function<double(const double*)>& exacte)
{
  double e = 0.0;
  for (int k = u.getIndiceDebut(); k < u.getIndiceFin(); ++k)
    e = std::max(e, std::fabs(u.getValeur(k, composante) - exacte(m.donneCoordonneesNoeud(k))));
  MPI_Allreduce(MPI_IN_PLACE, &e, 1, MPI_DOUBLE, MPI_MAX, communicateur());
  return e;
}

bool proche(double a, double b) { return std::fabs(a - b) < 1e-9; }

struct Cas {
  Classe classe;
  int d;
};

std::string nomCas(const ::testing::TestParamInfo<Cas>& i)
{
  return nomClasse(i.param.classe) + (i.param.d == 2 ? "_triangles" : "_tetraedres");
}

class StokesVariantes : public ::testing::TestWithParam<Cas> {};

// The velocity imposed on the whole boundary, the pressure pinned at the
// origin only (a node found by its position, whatever the mesh spacing):
// every class reproduces the linear fields with GMRES and (block Jacobi) LU,
// and on triangles with a Schur-complement field split, which takes the
// point matrix ("AssemblageBloc= 0").
TEST_P(StokesVariantes, SolutionLineaireExacte)
{
  const Cas& c = GetParam();
  const int d = c.d, n = d == 2 ? 5 : 3;
  MaillageGenere g = d == 2 ? generateur::rectangleTriangles(n, n, false) : generateur::boiteTetraedres(n, n, n, false);
  for (double& v : g.coordonnees) v /= n;
  const auto conditions = [d](const double* x, double* drapeaux, double* valeurs) {
    bool bord = false, origine = true;
    for (int j = 0; j < d; ++j) {
      bord = bord || proche(x[j], 0.0) || proche(x[j], 1.0);
      origine = origine && proche(x[j], 0.0);
    }
    for (int j = 0; j < d; ++j) {
      drapeaux[j] = bord ? 1.0 : 0.0;
      valeurs[j] = vitesse(x, d, j);
    }
    drapeaux[d] = origine ? 1.0 : 0.0;
    valeurs[d] = pression(x, d);
  };
  const std::string vitesses = d == 2 ? "0,1" : "0,1,2";
  const std::vector<std::pair<std::string, std::string>> champs = {
      {"-pc_type", "fieldsplit"}, {"-pc_fieldsplit_block_size", std::to_string(d + 1)},
      {"-pc_fieldsplit_0_fields", vitesses}, {"-pc_fieldsplit_1_fields", std::to_string(d)},
      {"-pc_fieldsplit_type", "schur"}, {"-pc_fieldsplit_schur_precondition", "selfp"},
      {"-fieldsplit_0_pc_type", "gamg"}, {"-fieldsplit_1_pc_type", "jacobi"}, {"-ksp_pc_side", "right"}};
  for (bool parChamps : {false, true}) {
    if (parChamps && d == 3) break;
    SCOPED_TRACE(parChamps ? "field split" : "LU");
    if (parChamps)
      for (const auto& o : champs) PetscOptionsSetValue(nullptr, o.first.c_str(), o.second.c_str());
    resous(donnees(c.classe, d, gradP, parChamps ? "{ AssemblageBloc= 0 }" : ""), g, d, conditions,
           [&](const MaillageT& m, const Champ_Par& u, const Champ_Par& p) {
             // The iterative solve stops on its true residual, which the
             // pressure's conditioning amplifies; a wrong operator misses by far more.
             const double seuil = parChamps ? 1e-4 : 1e-8;
             for (int k = 0; k < d; ++k)
               EXPECT_LT(ecart(m, u, k, [&](const double* x) { return vitesse(x, d, k); }), seuil) << k;
             EXPECT_LT(ecart(m, p, 0, [&](const double* x) { return pression(x, d); }), seuil);
           });
    if (parChamps)
      for (const auto& o : champs) PetscOptionsClearValue(nullptr, o.first.c_str());
  }
}

// Every class on triangles and on tetrahedra.
std::vector<Cas> tousLesCas()
{
  std::vector<Cas> cas;
  for (const Classe& c : classes)
    for (int d : {2, 3}) cas.push_back({c, d});
  return cas;
}

INSTANTIATE_TEST_SUITE_P(Cas, StokesVariantes, ::testing::ValuesIn(tousLesCas()), nomCas);

class Canal : public ::testing::TestWithParam<Classe> {};

// The channel [0, 2] x [0, 1]: walls y = 0 and y = 1 at rest, the ends
// x = 0 and x = 2 with their tangential velocity held at 0 and the pressure
// given as a traction (flag 2: not imposed as a value). For p_in = p_out = P
// the fluid stays at rest at the pressure P. For a drop, the flux through
// the middle section is the Poiseuille flux (p_in - p_out) / (12 mu L) up to
// the discretisation error, and flows toward the low pressure.
TEST_P(Canal, DebitDePoiseuille)
{
  const Classe& c = GetParam();
  const double L = 2.0;
  const int nx = 12, ny = 8;
  MaillageGenere g = generateur::rectangleTriangles(nx, ny, true);
  for (std::size_t k = 0; k < g.coordonnees.size(); k += 2) {
    g.coordonnees[k] *= L / nx;
    g.coordonnees[k + 1] /= ny;
  }
  const double zero[3] = {0.0, 0.0, 0.0};
  const struct {
    const char* nom;
    double entree, sortie;
  } chutes[] = {{"repos", 0.7, 0.7}, {"chute", 1.3, 0.1}};
  for (const auto& chute : chutes) {
    SCOPED_TRACE(chute.nom);
    const auto conditions = [&](const double* x, double* drapeaux, double* valeurs) {
      const bool paroi = proche(x[1], 0.0) || proche(x[1], 1.0);
      const bool bout = proche(x[0], 0.0) || proche(x[0], L);
      drapeaux[0] = paroi ? 1.0 : 0.0;
      drapeaux[1] = paroi || bout ? 1.0 : 0.0;
      drapeaux[2] = bout && !paroi ? 2.0 : 0.0;
      valeurs[0] = valeurs[1] = 0.0;
      valeurs[2] = proche(x[0], 0.0) ? chute.entree : chute.sortie;
    };
    resous(donnees(c, 2, zero, ""), g, 2, conditions, [&](const MaillageT& m, const Champ_Par& u, const Champ_Par& p) {
      if (chute.entree == chute.sortie) {
        for (int k = 0; k < 2; ++k) EXPECT_LT(ecart(m, u, k, [](const double*) { return 0.0; }), 1e-9) << k;
        EXPECT_LT(ecart(m, p, 0, [&](const double*) { return chute.entree; }), 1e-9);
        return;
      }
      // Trapezoidal flux through x = L / 2 from the own nodes of that line.
      double debit = 0.0;
      for (int k = u.getIndiceDebut(); k < u.getIndiceFin(); ++k) {
        const double* x = m.donneCoordonneesNoeud(k);
        if (!proche(x[0], L / 2)) continue;
        const double poids = proche(x[1], 0.0) || proche(x[1], 1.0) ? 0.5 : 1.0;
        debit += poids * u.getValeur(k, 0) / ny;
      }
      MPI_Allreduce(MPI_IN_PLACE, &debit, 1, MPI_DOUBLE, MPI_SUM, communicateur());
      const double poiseuille = (chute.entree - chute.sortie) / (12.0 * viscosite * L);
      EXPECT_GT(debit, 0.0);
      EXPECT_NEAR(debit, poiseuille, 0.05 * poiseuille);
      // The pressure falls linearly along the channel.
      EXPECT_LT(ecart(m, p, 0, [&](const double* x) { return chute.entree + (chute.sortie - chute.entree) * x[0] / L; }),
                c.ecartPression * (chute.entree - chute.sortie));
    });
  }
}

// The square duct [0, 2] x [0, 1] x [0, 1] in tetrahedra: walls at rest,
// the ends x = 0 and x = 2 with their tangential velocity held at 0 and the
// pressure given as a traction. Equal end pressures P leave the fluid at rest
// at the pressure P (a traction taken with the wrong side on one end would
// push the fluid through); a drop drives it toward the low pressure.
TEST_P(Canal, ConduiteCarreeEnTetraedres)
{
  const Classe& c = GetParam();
  const double L = 2.0;
  const int nx = 4, ny = 3, nz = 3;
  MaillageGenere g = generateur::boiteTetraedres(nx, ny, nz, true);
  for (std::size_t k = 0; k < g.coordonnees.size(); k += 3) {
    g.coordonnees[k] *= L / nx;
    g.coordonnees[k + 1] /= ny;
    g.coordonnees[k + 2] /= nz;
  }
  const double zero[3] = {0.0, 0.0, 0.0};
  const struct {
    const char* nom;
    double entree, sortie;
  } chutes[] = {{"repos", 0.7, 0.7}, {"chute", 1.3, 0.1}};
  for (const auto& chute : chutes) {
    SCOPED_TRACE(chute.nom);
    const auto conditions = [&](const double* x, double* drapeaux, double* valeurs) {
      const bool paroi = proche(x[1], 0.0) || proche(x[1], 1.0) || proche(x[2], 0.0) || proche(x[2], 1.0);
      const bool bout = proche(x[0], 0.0) || proche(x[0], L);
      drapeaux[0] = paroi ? 1.0 : 0.0;
      drapeaux[1] = drapeaux[2] = paroi || bout ? 1.0 : 0.0;
      drapeaux[3] = bout && !paroi ? 2.0 : 0.0;
      valeurs[0] = valeurs[1] = valeurs[2] = 0.0;
      valeurs[3] = proche(x[0], 0.0) ? chute.entree : chute.sortie;
    };
    resous(donnees(c, 3, zero, ""), g, 3, conditions, [&](const MaillageT& m, const Champ_Par& u, const Champ_Par& p) {
      if (chute.entree == chute.sortie) {
        for (int k = 0; k < 3; ++k) EXPECT_LT(ecart(m, u, k, [](const double*) { return 0.0; }), 1e-9) << k;
        EXPECT_LT(ecart(m, p, 0, [&](const double*) { return chute.entree; }), 1e-9);
        return;
      }
      // Every node of the middle section moves toward the low pressure.
      double plusLent = 1.0;
      for (int k = u.getIndiceDebut(); k < u.getIndiceFin(); ++k) {
        const double* x = m.donneCoordonneesNoeud(k);
        if (!proche(x[0], L / 2) || proche(x[1], 0.0) || proche(x[1], 1.0) || proche(x[2], 0.0) ||
            proche(x[2], 1.0))
          continue;
        plusLent = std::min(plusLent, u.getValeur(k, 0));
      }
      MPI_Allreduce(MPI_IN_PLACE, &plusLent, 1, MPI_DOUBLE, MPI_MIN, communicateur());
      EXPECT_GT(plusLent, 0.0);
      EXPECT_LT(plusLent, 1.0);
    });
  }
}

// A porous channel, K = 1e-4 (layers of width sqrt(K) at the walls, finer
// than the mesh): the Darcy flux K (p_in - p_out) / (mu L) toward the low
// pressure, whatever the process count.
TEST(CanalPoreux, DebitDeDarcy)
{
  const double L = 2.0, K = 1e-4, entree = 1.3, sortie = 0.1;
  const int nx = 12, ny = 8;
  MaillageGenere g = generateur::rectangleTriangles(nx, ny, true);
  for (std::size_t k = 0; k < g.coordonnees.size(); k += 2) {
    g.coordonnees[k] *= L / nx;
    g.coordonnees[k + 1] /= ny;
  }
  const double zero[3] = {0.0, 0.0, 0.0};
  const Classe brinkman = {"StokesMiniBrinkman", "Viscosite Force Poreux", 3};
  const std::string texte = donnees(brinkman, 2, zero, "");
  const auto conditions = [&](const double* x, double* drapeaux, double* valeurs) {
    const bool paroi = proche(x[1], 0.0) || proche(x[1], 1.0);
    const bool bout = proche(x[0], 0.0) || proche(x[0], L);
    drapeaux[0] = paroi ? 1.0 : 0.0;
    drapeaux[1] = paroi || bout ? 1.0 : 0.0;
    drapeaux[2] = bout && !paroi ? 2.0 : 0.0;
    valeurs[0] = valeurs[1] = 0.0;
    valeurs[2] = proche(x[0], 0.0) ? entree : sortie;
  };
  resous(texte, g, 2, conditions, [&](const MaillageT& m, const Champ_Par& u, const Champ_Par&) {
    double debit = 0.0;
    for (int k = u.getIndiceDebut(); k < u.getIndiceFin(); ++k) {
      const double* x = m.donneCoordonneesNoeud(k);
      if (!proche(x[0], L / 2)) continue;
      const double poids = proche(x[1], 0.0) || proche(x[1], 1.0) ? 0.5 : 1.0;
      debit += poids * u.getValeur(k, 0) / ny;
    }
    MPI_Allreduce(MPI_IN_PLACE, &debit, 1, MPI_DOUBLE, MPI_SUM, communicateur());
    const double darcy = K * (entree - sortie) / (viscosite * L);
    EXPECT_NEAR(debit, darcy, 0.2 * darcy);
  });
}

std::vector<Classe> classesAvecTraction()
{
  std::vector<Classe> r;
  for (const Classe& c : classes)
    if (c.traction) r.push_back(c);
  return r;
}

INSTANTIATE_TEST_SUITE_P(Cas, Canal, ::testing::ValuesIn(classesAvecTraction()),
                         [](const ::testing::TestParamInfo<Classe>& i) { return nomClasse(i.param); });

}  // namespace
