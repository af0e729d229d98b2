// The mixed displacement-pressure element, the displacement element with a
// constitutive-matrix field and the P1 smoothing from data files, as a run
// builds them: a mesh model on one domain file per process (the unit square
// or cube), constant coefficients, conditions read from a flags field and a
// values field, and a finite-element model. Checked on the own nodes of
// every process: a linear displacement imposed on the boundary is found
// everywhere (with p = -kappa div u for the mixed element), a smooth
// manufactured displacement converges as h^2 with the same errors at every
// process count, and the smoothing gives the exact gradient of a linear
// field and the exact divergence of a linear vector field.
#include "commun/CasModeles.h"
#include "commun/EnregistrementEssai.h"

#include "champs/parallele/Champ_Par.h"
#include "maillage/GenerateurBoite.h"
#include "modeles/Modele.h"
#include "modeles/ModeleDeChamps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace essai;

namespace {

const double mu = 1.3, kappa = 2.0, lambda = 3.1;

MaillageGenere boiteUnite(int d, int n)
{
  MaillageGenere g = d == 2 ? generateur::rectangleTriangles(n, n, false) : generateur::boiteTetraedres(n, n, n, false);
  for (double& c : g.coordonnees) c /= n;
  return g;
}

std::string nombres(int nb, double v)
{
  std::string t;
  for (int k = 0; k < nb; ++k) t += " " + std::to_string(v);
  return t;
}

// The constant field C of the isotropic material (lambda + 2 mu, lambda;
// 4 mu on the tensor shear components, row-major) put in place of the
// stand-in that model "Proprietes" declares: a vector field read from a data
// file holds at most d components, so the S x S one is made here, the way a
// model replaces one of its fields (its users hold the slot, not the field).
void remplaceMatrice(int d)
{
  auto* proprietes = dynamic_cast<ModeleDeChamps*>(trouveModele("Proprietes"));
  ASSERT_NE(proprietes, nullptr);
  const int S = d * (d + 1) / 2;
  for (Champ_Par** slot : proprietes->donneSlotsChampsPropres()) {
    if (std::string((*slot)->donneNom()) != "C") continue;
    Champ_Par* C = creeChamp_ParVide((*slot)->getPartitionnement(), "P0C_Vecteur_Par", "C", S * S, 0);
    ASSERT_NE(C, nullptr);
    ASSERT_EQ(C->getNbComposantes(), S * S);
    for (int a = 0; a < S; ++a)
      for (int b = 0; b < S; ++b) {
        double c = 0.0;
        if (a < d && b < d) c = lambda + (a == b ? 2.0 * mu : 0.0);
        if (a >= d && a == b) c = 4.0 * mu;
        C->donneValeurs(0)[a * S + b] = c;
      }
    delete *slot;
    *slot = C;
    return;
  }
  ADD_FAILURE() << "pas de champ C";
}

// The coefficients, the load F, and the conditions: bs flags and values
// per node, filled by the test.
std::string proprietes(int d, int bs)
{
  return "{ Proprietes= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } } { Data=\n"
         "  { Champ= { Type= P0C_Scalaire_Par } { Nom= Mu } { Data= 1 1 " + std::to_string(mu) + " } }\n"
         "  { Champ= { Type= P0C_Scalaire_Par } { Nom= Kappa } { Data= 1 1 " + std::to_string(kappa) + " } }\n"
         "  { Champ= { Type= P0C_Scalaire_Par } { Nom= Lambda } { Data= 1 1 " + std::to_string(lambda) + " } }\n"
         "  { Champ= { Type= P0C_Scalaire_Par } { Nom= Lissage } { Data= 1 1 0.05 } }\n"
         // A stand-in for C: no field class takes S x S components from a
         // data file (see remplaceMatrice).
         "  { Champ= { Type= P0C_Vecteur_Par } { Nom= C } { Data= 1 " + std::to_string(d) + nombres(d, 0.0) + " } }\n"
         "  { Champ= { Type= P1_Vecteur_Par } { Nom= F } { Data= ValeurItem " + std::to_string(d) + nombres(d, 0.0) +
         " } }\n"
         "  { Champ= { Type= P1_Scalaire_Par } { Nom= S } { Data= ValeurItem 1 0 } }\n"
         // d x d components hold the d + 1 of a node block.
         "  { Champ= { Type= P1_Tenseur_Par } { Nom= Drapeaux } { Data= ValeurItem " + std::to_string(d * d) +
         nombres(d * d, 0.0) + " } }\n"
         "  { Champ= { Type= P1_Tenseur_Par } { Nom= ValeursCL } { Data= ValeurItem " + std::to_string(d * d) +
         nombres(d * d, 0.0) + " } } } }\n"
         "{ CL= { Type= ModeleCLSurChamps } { Dependance= { Maillage= Maillage } { Champ= Drapeaux , ValeursCL } }\n"
         "  { Data= { Dimension= " + std::to_string(bs) + " } { ChampsParametres= Drapeaux ValeursCL } } }\n";
}

// A finite-element model "Calcul" of the local solver block `solveur`.
std::string modele(const std::string& parametres, const std::string& solutions, const std::string& solveur)
{
  return "{ Calcul= { Type= ModeleElementsFinis }\n"
         "  { Dependance= { Maillage= Maillage } { ModeleCL= CL } { Champ= " + parametres + " } }\n"
         "  { Data= " + solutions + "\n"
         "    { SolveurLocal= " + solveur + " { Resolution= 4 } { Preconditionneur= 9 } }\n"
         "    { Solveur= { Type= SolveurLineaire } { Precision= 1e-13 } } } }\n";
}

std::string champP1(const std::string& nom, int nb)
{
  return "{ Champ= { Type= " + std::string(nb == 1 ? "P1_Scalaire_Par" : "P1_Vecteur_Par") + " } { Nom= " + nom +
         " } { Data= ValeurItem " + std::to_string(nb) + nombres(nb, 0.0) + " } }";
}

enum class Element { Mixte, Deplacement };

std::string donnees(const DossierPartage& dossier, Element e, int d, int n)
{
  const std::string D = std::to_string(d);
  const std::string texte = blocMaillage(dossier, boiteUnite(d, n)) + proprietes(d, e == Element::Mixte ? d + 1 : d);
  if (e == Element::Mixte)
    return texte + modele("Mu , F , Kappa , Lambda", champP1("U", d) + " " + champP1("P", 1),
                          "{ Type= ElasticiteMixte } { NbChampParametre= 4 } { ChampParametre= Mu F Kappa Lambda }"
                          " { NbChampSolution= 2 } { ChampSolution= U P }");
  return texte + modele("C , F", champP1("U", d),
                        "{ Type= DeplacementP1 } { NbChampParametre= 2 } { ChampParametre= C F }"
                        " { NbChampSolution= 1 } { ChampSolution= U }");
}

bool surBord(const double* x, int d)
{
  for (int k = 0; k < d; ++k)
    if (x[k] < 1e-9 || x[k] > 1.0 - 1e-9) return true;
  return false;
}

using Exacte = std::function<double(const double*, int)>;

// Own node values of a field from f(x, component), ghosts updated.
void remplit(const std::string& nom, const Exacte& f)
{
  Champ_Par* c = champ(nom);
  Champ_Par* x = champ("Coord");
  ASSERT_TRUE(c && x) << nom;
  for (int i = c->getIndiceDebut(); i < c->getIndiceFin(); ++i)
    for (int k = 0; k < c->getNbComposantes(); ++k) c->donneValeurs(i)[k] = f(x->getAdresseValeur(i, 0), k);
  c->miseAJourRecouvrement();
}

// The first nb components imposed at the boundary nodes of the unit box of
// dimension d with the values of `u`; the others (the pressure) free.
void conditionsDeBord(int d, int nb, const Exacte& u)
{
  remplit("Drapeaux", [&](const double* x, int k) { return k < nb && surBord(x, d) ? 1.0 : 0.0; });
  remplit("ValeursCL", [&](const double* x, int k) { return k < nb ? u(x, k) : 0.0; });
}

// Largest |value - exact| and sum of the squares over the own nodes of
// every process, components 0 .. nb - 1.
struct Ecarts {
  double max = 0.0, carres = 0.0;
};

Ecarts ecarts(const std::string& nom, int nb, const Exacte& exacte)
{
  Champ_Par* c = champ(nom);
  Champ_Par* x = champ("Coord");
  EXPECT_TRUE(c && x) << nom;
  if (!c || !x) return {1e300, 1e300};
  double m = 0.0, s = 0.0;
  for (int i = c->getIndiceDebut(); i < c->getIndiceFin(); ++i)
    for (int k = 0; k < nb; ++k) {
      const double e = c->getValeur(i, k) - exacte(x->getAdresseValeur(i, 0), k);
      m = std::max(m, std::fabs(e));
      s += e * e;
    }
  MPI_Allreduce(MPI_IN_PLACE, &m, 1, MPI_DOUBLE, MPI_MAX, communicateur());
  MPI_Allreduce(MPI_IN_PLACE, &s, 1, MPI_DOUBLE, MPI_SUM, communicateur());
  return {m, s};
}

void resout()
{
  trouveModele("CL")->ResoudreSiActif();
  trouveModele("Calcul")->ResoudreSiActif();
}

struct Cas {
  const char* nom;
  Element element;
  int d;
};

const Cas tousLesCas[] = {{"mixte 2D", Element::Mixte, 2},
                          {"mixte 3D", Element::Mixte, 3},
                          {"deplacement 2D", Element::Deplacement, 2},
                          {"deplacement 3D", Element::Deplacement, 3}};

// u = b + A x, with no load: both elements give it at every node.
TEST(ElasticiteDonnees, PatchLineaire)
{
  const double A[3][3] = {{0.3, -0.2, 0.15}, {0.1, 0.25, -0.05}, {-0.1, 0.2, 0.4}}, b[3] = {0.1, -0.05, 0.2};
  for (const Cas& c : tousLesCas) {
    const int d = c.d;
    const Exacte u = [&](const double* x, int k) {
      double v = b[k];
      for (int j = 0; j < d; ++j) v += A[k][j] * x[j];
      return v;
    };
    double divergence = 0.0;
    for (int k = 0; k < d; ++k) divergence += A[k][k];
    DossierPartage dossier;
    lanceCas(dossier, donnees(dossier, c.element, d, d == 2 ? 4 : 2), [&] {
      remplaceMatrice(d);
      conditionsDeBord(d, d, u);
      resout();
      EXPECT_LT(ecarts("U", d, u).max, 1e-9) << c.nom;
      if (c.element == Element::Mixte) {
        EXPECT_LT(ecarts("P", 1, [&](const double*, int) { return -kappa * divergence; }).max, 1e-9) << c.nom;
      }
    });
  }
}

// u_k = a_k sin(w.x + 0.3), imposed on the boundary, with the load
// f = -div sigma = -mu lap u - (mu + lambda) grad div u
//   = (mu |w|^2 a_k + (mu + lambda) (a.w) w_k) sin(w.x + 0.3):
// the nodal error falls as h^2, and is the same at every process count.
TEST(ElasticiteDonnees, OrdreEnEspace)
{
  const double a[3] = {1.0, 0.5, -0.7}, w[3] = {1.0, 2.0, -1.0};
  // The L2 errors of the coarse and fine meshes, from the run at one
  // process.
  const double attendus[4][2] = {
      {4.4060522539e-3, 1.0991810636e-3}, {5.6823564840e-3, 1.5956069043e-3},
      {3.8496473316e-3, 9.6532486726e-4}, {4.7697155535e-3, 1.3788153187e-3}};
  int numero = 0;
  for (const Cas& c : tousLesCas) {
    const int d = c.d;
    double ww = 0.0, aw = 0.0;
    for (int j = 0; j < d; ++j) {
      ww += w[j] * w[j];
      aw += a[j] * w[j];
    }
    auto phi = [&](const double* x) {
      double p = 0.3;
      for (int j = 0; j < d; ++j) p += w[j] * x[j];
      return std::sin(p);
    };
    const Exacte u = [&](const double* x, int k) { return a[k] * phi(x); };
    const Exacte f = [&](const double* x, int k) { return (mu * ww * a[k] + (mu + lambda) * aw * w[k]) * phi(x); };
    double e[2] = {0.0, 0.0};
    const int grossier = d == 2 ? 6 : 4;
    for (int r = 0; r < 2; ++r) {
      DossierPartage dossier;
      lanceCas(dossier, donnees(dossier, c.element, d, grossier * (r + 1)), [&] {
        remplaceMatrice(d);
        conditionsDeBord(d, d, u);
        remplit("F", f);
        resout();
        // The L2 norm by the nodal rule of the uniform mesh: h^d per node.
        e[r] = std::sqrt(ecarts("U", d, u).carres * std::pow(1.0 / (grossier * (r + 1)), d));
      });
    }
    if (rangEssai() == 0) std::printf("%s : ecarts %.10e %.10e, ordre %.2f\n", c.nom, e[0], e[1], std::log2(e[0] / e[1]));
    // 2.0 in 2D; 1.8 in 3D on these coarse meshes, nearing 2 as h falls.
    EXPECT_GT(std::log2(e[0] / e[1]), d == 2 ? 1.95 : 1.75) << c.nom;
    for (int r = 0; r < 2; ++r) EXPECT_NEAR(e[r], attendus[numero][r], 1e-8 * attendus[numero][r]) << c.nom << " " << r;
    ++numero;
  }
}

// The smoothing with the exact values on the boundary: the gradient of a
// linear s, with and without the smoothing term, and the divergence of a
// linear h, at every node.
TEST(ElasticiteDonnees, LissageExactSurUnChampLineaire)
{
  for (int d : {2, 3}) {
    const double g[3] = {2.0, -3.0, 0.5};
    auto s = [&](const double* x) {
      double v = 1.0;
      for (int k = 0; k < d; ++k) v += g[k] * x[k];
      return v;
    };
    for (int lisse : {0, 1}) {
      DossierPartage dossier;
      const std::string parametres = lisse ? "S , Lissage" : "S";
      lanceCas(dossier,
               blocMaillage(dossier, boiteUnite(d, d == 2 ? 4 : 2)) + proprietes(d, d) +
                   modele(parametres, champP1("G", d),
                          "{ Type= LissageP1 } { NbChampParametre= " + std::string(lisse ? "2" : "1") +
                              " } { ChampParametre= " + (lisse ? "S Lissage" : "S") + " } { Dimension= " +
                              std::to_string(d) + " } { NbChampSolution= 1 } { ChampSolution= G }"),
               [&] {
                 const Exacte gradient = [&](const double*, int k) { return g[k]; };
                 conditionsDeBord(d, d, gradient);
                 remplit("S", [&](const double* x, int) { return s(x); });
                 resout();
                 EXPECT_LT(ecarts("G", d, gradient).max, 1e-9) << "gradient d=" << d << " lisse=" << lisse;
               });
    }
    // div h for h = (2 x0 + x1, 3 x0 - x1 + x2, 0.5 x2): 2 - 1 (+ 0.5).
    DossierPartage dossier;
    const double divergence = d == 2 ? 1.0 : 1.5;
    lanceCas(dossier,
             blocMaillage(dossier, boiteUnite(d, d == 2 ? 4 : 2)) + proprietes(d, 1) +
                 modele("F", champP1("Div", 1),
                        "{ Type= LissageP1 } { NbChampParametre= 1 } { ChampParametre= F } { Dimension= 1 }"
                        " { NbChampSolution= 1 } { ChampSolution= Div }"),
             [&] {
               conditionsDeBord(d, 1, [&](const double*, int) { return divergence; });
               remplit("F", [&](const double* x, int k) {
                 if (k == 0) return 2.0 * x[0] + x[1];
                 if (k == 1) return 3.0 * x[0] - x[1] + (d == 3 ? x[2] : 0.0);
                 return 0.5 * x[2];
               });
               resout();
               EXPECT_LT(ecarts("Div", 1, [&](const double*, int) { return divergence; }).max, 1e-9) << "d=" << d;
             });
  }
}

}  // namespace
