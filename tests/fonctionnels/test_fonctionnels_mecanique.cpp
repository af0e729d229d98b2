// The stress, strain-rate, closure, energy and mixture functionals on one
// element: linear velocity and displacement fields have exact element
// gradients, so each result has a closed form.
#include "FonctionnelsEssai.h"
#include "champs/OutilsSimplexChamp.h"
#include "commun/EnregistrementEssai.h"
#include "fonctionnels/FonctionnelsMelanges.h"
#include "fonctionnels/SimplexSolveurFonctionnel.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using essai::calcule;
using essai::fonctionnel;
using nuv::SimplexSolveurFonctionnel;

namespace {

// A triangle and a tetrahedron in general position.
std::vector<double> sommets(int d)
{
  if (d == 2) return {0.1, 0.2, 1.3, 0.4, 0.5, 1.7};
  return {0, 0, 0, 1.2, 0.1, 0.2, 0.3, 1.1, 0.1, 0.2, 0.4, 1.3};
}

// The field u = G x at the vertices of sommets(d), G of n x d.
Ensemble lineaire(int d, int n, const std::vector<double>& G)
{
  std::vector<double> u;
  const std::vector<double> x = sommets(d);
  for (int v = 0; v <= d; ++v)
    for (int c = 0; c < n; ++c) {
      double s = 0.0;
      for (int a = 0; a < d; ++a) s += G[c * d + a] * x[v * d + a];
      u.push_back(s);
    }
  return creeRempli(1, n, d + 1, u);
}

Ensemble scalaire(double x) { return creeRempli(0, 1, 1, {x}); }

void attendsProche(const SimplexChampDefaut& s, const std::vector<double>& attendu, double tolerance)
{
  for (std::size_t k = 0; k < attendu.size(); ++k)
    EXPECT_NEAR(s.getValeursNoeud(0)[k], attendu[k], tolerance) << "entry " << k;
}

} // namespace

// Viscous and elastic stresses of linear fields.
TEST(FonctionnelsMecanique, Contraintes)
{
  auto stokes = fonctionnel("{ Type= SsfContraintesStokes }");
  auto elasticite = fonctionnel("{ Type= SsfContraintesElasticite }");
  ASSERT_TRUE(stokes && elasticite);
  {
    // v = (y, 0), viscosity 2, pressure 1: eps = ((0, 0.5), (0.5, 0)).
    auto s = element(2, 3, sommets(2));
    Ensemble v = lineaire(2, 2, {0, 1, 0, 0});
    Ensemble sigma = cree(0, 4, 1);
    Ensemble mu = scalaire(2), p = scalaire(1);
    calcule(*stokes, *s, {v.get(), mu.get(), p.get()}, {sigma.get()});
    attendsProche(*sigma, {-1, 2, 2, -1}, 1e-12);
    // Node viscosities and pressures count by their means (2 and 1 again).
    Ensemble muNoeuds = creeRempli(1, 1, 3, {1, 2, 3}), pNoeuds = creeRempli(1, 1, 3, {0, 3, 0});
    calcule(*stokes, *s, {v.get(), muNoeuds.get(), pNoeuds.get()}, {sigma.get()});
    attendsProche(*sigma, {-1, 2, 2, -1}, 1e-12);
  }
  // E = 2.6 and nu = 0.3: mu = 1, lambda = 1.5; u = (0.01 x, 0[, 0]).
  for (const int d : {2, 3}) {
    SCOPED_TRACE("dimension " + std::to_string(d));
    auto s = element(d, d + 1, sommets(d));
    std::vector<double> G(d * d, 0.0);
    G[0] = 0.01;
    Ensemble u = lineaire(d, d, G);
    Ensemble sigma = cree(0, d * d, 1), E = scalaire(2.6), nu = scalaire(0.3);
    calcule(*elasticite, *s, {u.get(), E.get(), nu.get()}, {sigma.get()});
    std::vector<double> attendu(d * d, 0.0);
    for (int i = 0; i < d; ++i) attendu[i * d + i] = 0.015;
    attendu[0] = 0.035;
    attendsProche(*sigma, attendu, 1e-14);
    // A shear u = (0.02 y, 0, ...): 2 mu eps off the diagonal, no trace.
    std::fill(G.begin(), G.end(), 0.0);
    G[1] = 0.02;
    Ensemble cisaillement = lineaire(d, d, G);
    calcule(*elasticite, *s, {cisaillement.get(), E.get(), nu.get()}, {sigma.get()});
    std::fill(attendu.begin(), attendu.end(), 0.0);
    attendu[1] = attendu[d] = 0.02;
    attendsProche(*sigma, attendu, 1e-14);
  }
  // A scalar "velocity" has no d x d strain.
  auto s = element(2, 3, sommets(2));
  Ensemble scal = creeRempli(1, 1, 3, {0, 1, 2});
  Ensemble sigma = cree(0, 4, 1), un = scalaire(1);
  EXPECT_EXIT(
    {
      dup2(2, 1);
      calcule(*stokes, *s, {scal.get(), un.get(), un.get()}, {sigma.get()});
    },
    testing::ExitedWithCode(1), "Erreur : le fonctionnel SsfContraintesStokes attend 2 composantes au champ parametre 0, il en a 1");
}

// The fibre extra stress: the b term, then the closure chosen.
TEST(FonctionnelsMecanique, ExtraContrainte)
{
  struct Cas {
    const char* quoi;
    const char* cles;
    double a, b;
    std::vector<double> D, A; // D full, A packed
    std::vector<double> attendu;
    std::string sortie;
  };
  const std::string quadratique =
    "Le calcul de l'approximation quadratique n'est pas implemente dans ... SsfExtraContrainte\n";
  const double tiers = 1.0 / 3;
  const Cas cas[] = {
    {"without Fibres, untouched", "", 1, 1, {1, 0, 0, -1}, {1, 0, 0}, {7, 7, 7, 7}, ""},
    {"a = b = 0", "{ Fibres= 1 }", 0, 0, {1, 0, 0, -1}, {1, 0, 0}, {0, 0, 0, 0}, ""},
    // b (A D + D A) = 2 diag(2, 0) only.
    {"b term", "{ Fibres= 1 }", 0, 2, {1, 0, 0, -1}, {1, 0, 0}, {4, 0, 0, 0}, ""},
    // tr = 1, A D + D A = diag(2, 0): L = diag(-1/12 + 2/3 + 1/3, 1/12 + 1/3).
    {"linear closure", "{ Fibres= 1 }", 1, 0, {1, 0, 0, -1}, {1, 0, 0}, {11.0 / 12, 0, 0, 5.0 / 12}, ""},
    // A = ((0.5, 0.25), (0.25, 0.5)), D the swap: tr = 0.5, A D + D A =
    // ((0.5, 1), (1, 0.5)), L = -D / 12 + (A D + D A) / 3 + I / 6.
    {"linear closure, off-diagonal", "{ Fibres= 1 { Fermeture= Lineaire } }", 1, 0, {0, 1, 1, 0},
     {0.5, 0.25, 0.5}, {1.0 / 3, 0.25, 0.25, 1.0 / 3}, ""},
    // Aligned fibres: f = 1, the quadratic closure's message and nothing added.
    {"hybrid, aligned", "{ Fibres= 1 { Fermeture= Hybride } }", 1, 0, {1, 0, 0, 0, -1, 0, 0, 0, 0},
     {1, 0, 0, 0, 0, 0}, std::vector<double>(9, 0.0), quadratique},
    {"quadratic", "{ Fibres= 1 { Fermeture= Quadratique } }", 1, 1, {1, 0, 0, -1}, {1, 0, 0},
     {2, 0, 0, 0}, quadratique},
    {"ORT", "{ Fibres= 1 { Fermeture= ORT } }", 1, 0, {1, 0, 0, -1}, {1, 0, 0}, {0, 0, 0, 0},
     "Le calcul de l'approximation ORT n'est pas implemente dans ... SsfExtraContrainte\n"},
    {"another word", "{ Fibres= 1 { Fermeture= Autre } }", 1, 1, {1, 0, 0, -1}, {1, 0, 0}, {2, 0, 0, 0},
     "Terme Np Epsilon(v) :a4 non implemente\n"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    auto f = fonctionnel(std::string("{ Type= SsfExtraContrainte } ") + c.cles);
    ASSERT_TRUE(f);
    const int n = static_cast<int>(c.D.size());
    auto s = element(2, 3, sommets(2));
    Ensemble a = scalaire(c.a), b = scalaire(c.b), D = creeRempli(0, n, 1, c.D);
    Ensemble A = creeRempli(0, static_cast<int>(c.A.size()), 1, c.A);
    Ensemble T = creeRempli(0, n, 1, std::vector<double>(n, 7.0));
    const std::string sortie = sortieDe([&] { calcule(*f, *s, {a.get(), b.get(), D.get(), A.get()}, {T.get()}); });
    attendsProche(*T, c.attendu, 1e-14);
    EXPECT_EQ(sortie, c.sortie);
  }

  // Isotropic orientation in 3D: f = 1 - 27 det(A) vanishes, no quadratic
  // message, and the whole linear term is added: with D = diag(1, -1, 0), tr = 0 and
  // A D + D A = 2 D / 3, L = (-2/35 + 4/21) D.
  auto hybride = fonctionnel("{ Type= SsfExtraContrainte } { Fibres= 1 { Fermeture= Hybride } }");
  auto s = element(2, 3, sommets(2));
  Ensemble a = scalaire(1), b = scalaire(0), D = creeRempli(0, 9, 1, {1, 0, 0, 0, -1, 0, 0, 0, 0});
  Ensemble A = creeRempli(0, 6, 1, {tiers, 0, 0, tiers, 0, tiers}), T = cree(0, 9, 1);
  EXPECT_EQ(sortieDe([&] { calcule(*hybride, *s, {a.get(), b.get(), D.get(), A.get()}, {T.get()}); }), "");
  const double k = -2.0 / 35 + 4.0 / 21;
  attendsProche(*T, {k, 0, 0, 0, -k, 0, 0, 0, 0}, 1e-14);

  // A visco-elastic flag is read and reported, once, when the object is made.
  EXPECT_EQ(sortieDe([] { fonctionnel("{ Type= SsfExtraContrainte } { ViscoElastique= 1 }"); }),
            "Lecture cle ViscoElastique mais calcul de l'extra contrainte non implementee dans resoudre()\n");
  // A rate whose component count is not a square.
  Ensemble six = creeRempli(0, 6, 1, {1, 0, 0, 1, 0, 1});
  EXPECT_EXIT(
    {
      dup2(2, 1);
      calcule(*hybride, *s, {a.get(), b.get(), six.get(), A.get()}, {T.get()});
    },
    testing::ExitedWithCode(1),
    "Erreur : le fonctionnel SsfExtraContrainte attend un tenseur de 1, 4 ou 9 composantes au champ parametre 2, il en a 6");
}

// Strain-rate norms, turbulence production, strain update, kinetic energy.
TEST(FonctionnelsMecanique, TauxEtEnergies)
{
  struct Cas {
    const char* type;
    int d;
    std::vector<double> G;
    double attendu;
  };
  const Cas cas[] = {
    {"SsfEpsilonBarre", 2, {0, -1, 1, 0}, 0.0}, // a rigid rotation
    {"SsfEpsilonBarre", 2, {1, 0, 0, 0}, 1.0},
    {"SsfEpsilonBarre", 3, {0, 0, 2, 0, 0, 0, 0, 0, 0}, std::sqrt(2.0)},
    {"SsfProductionTurbulente", 2, {0, 1, 0, 0}, 1.0},
    {"SsfProductionTurbulente", 3, {1, 0, 0, 0, -1, 0, 0, 0, 0}, 4.0},
    {"SsfProductionTurbulente", 2, {0, -1, 1, 0}, 0.0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.type) + " " + testing::PrintToString(c.G));
    auto f = fonctionnel(std::string("{ Type= ") + c.type + " }");
    ASSERT_TRUE(f);
    auto s = element(c.d, c.d + 1, sommets(c.d));
    Ensemble u = lineaire(c.d, c.d, c.G), r = cree(0, 1, 1);
    calcule(*f, *s, {u.get()}, {r.get()});
    EXPECT_NEAR(r->getValeursNoeud(0)[0], c.attendu, 1e-12);
    // The same object on the next element reuses its work sets.
    calcule(*f, *s, {u.get()}, {r.get()});
    EXPECT_NEAR(r->getValeursNoeud(0)[0], c.attendu, 1e-12);
  }

  auto s = element(2, 3, sommets(2));
  auto mise = fonctionnel("{ Type= SsfReactualisationEpsilon }");
  Ensemble eps = creeRempli(0, 3, 1, {1, 2, 3}), taux = creeRempli(0, 3, 1, {0.5, -1, 4}), r = cree(0, 3, 1);
  Ensemble zero = scalaire(0), deux = scalaire(2);
  calcule(*mise, *s, {eps.get(), taux.get(), zero.get()}, {r.get()});
  EXPECT_EQ(valeursDe(*r, 3), (std::vector<double>{1, 2, 3}));
  calcule(*mise, *s, {eps.get(), taux.get(), deux.get()}, {r.get()});
  EXPECT_EQ(valeursDe(*r, 3), (std::vector<double>{2, 0, 11}));

  // 0.5 a b |mean u|^2, the mean over c + 1 nodes.
  auto energie = fonctionnel("{ Type= SsfEnergieCinetique }");
  Ensemble un = scalaire(1), e = cree(0, 1, 1);
  Ensemble u = creeRempli(1, 2, 3, {1, 0, 1, 0, 1, 0});
  calcule(*energie, *s, {un.get(), un.get(), u.get()}, {e.get()});
  EXPECT_DOUBLE_EQ(e->getValeursNoeud(0)[0], 0.5);
  Ensemble u3 = creeRempli(1, 3, 4, {0, 0, 0, 4, 0, 0, 0, 8, 0, 0, 0, 4});
  Ensemble rho = scalaire(3), demi = scalaire(0.5);
  calcule(*energie, *s, {rho.get(), demi.get(), u3.get()}, {e.get()});
  EXPECT_DOUBLE_EQ(e->getValeursNoeud(0)[0], 0.75 * (1 + 4 + 1));
  // A three-component vector on a triangle would be read at a fourth node.
  EXPECT_EXIT(
    {
      dup2(2, 1);
      Ensemble court = creeRempli(1, 3, 3, std::vector<double>(9, 1.0));
      calcule(*energie, *s, {rho.get(), demi.get(), court.get()}, {e.get()});
    },
    testing::ExitedWithCode(1), "Erreur : le fonctionnel SsfEnergieCinetique lit 4 noeuds du champ parametre 2, qui en a 3");

  // The draft computes nothing.
  Ensemble intact = creeRempli(0, 1, 1, {42});
  calcule(*fonctionnel("{ Type= SsfBrouillon }"), *s, {}, {intact.get()});
  EXPECT_EQ(intact->getValeursNoeud(0)[0], 42);
}

// Welding: the equivalent stress, the stress from its deviator and a node
// pressure, the deviatoric strain rate.
TEST(FonctionnelsMecanique, Soudage)
{
  auto equivalente = fonctionnel("{ Type= SsfFermolisContrainteEquivalente }");
  auto contraintes = fonctionnel("{ Type= SsfFermolisContraintes }");
  auto taux = fonctionnel("{ Type= SsfFermolisTenseurTauxDeformation }");
  ASSERT_TRUE(equivalente && contraintes && taux);
  auto t = element(3, 4, sommets(3));
  Ensemble r = cree(0, 1, 1);
  struct CasEquivalente {
    std::vector<double> s;
    double attendu;
  };
  for (const CasEquivalente& c : {CasEquivalente{{2, 0, 0, 0, -1, 0, 0, 0, -1}, 3.0},
                                  CasEquivalente{std::vector<double>(9, 0.0), 0.0},
                                  CasEquivalente{{0, 1, 0, 1, 0, 0, 0, 0, 0}, std::sqrt(3.0)}}) {
    Ensemble s = creeRempli(0, 9, 1, c.s);
    calcule(*equivalente, *t, {s.get()}, {r.get()});
    EXPECT_NEAR(r->getValeursNoeud(0)[0], c.attendu, 1e-14) << testing::PrintToString(c.s);
  }

  const std::vector<double> deviateur = {1, 2, 3, 2, -4, 5, 3, 5, 3};
  Ensemble s = creeRempli(0, 9, 1, deviateur), sigma = cree(0, 9, 1);
  for (const std::vector<double>& p : {std::vector<double>{3, 3, 3, 3}, std::vector<double>{1, 2, 3, 6}}) {
    Ensemble pression = creeRempli(1, 1, 4, p);
    calcule(*contraintes, *t, {s.get(), pression.get()}, {sigma.get()});
    std::vector<double> attendu = deviateur;
    for (int i = 0; i < 3; ++i) attendu[i * 4] -= 3;
    EXPECT_EQ(valeursDe(*sigma, 9), attendu) << testing::PrintToString(p);
  }

  struct CasTaux {
    std::vector<double> G;
    std::vector<double> attendu;
  };
  const CasTaux cas[] = {
    {{0, 0, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0.5, 0, 0, 0, 0.5, 0, 0}}, // v = (z, 0, 0)
    {{1, 0, 0, 0, 1, 0, 0, 0, 1}, std::vector<double>(9, 0.0)},     // a uniform dilatation
    {{3, 2, 0, 0, 0, 0, 0, 4, 0}, {2, 1, 0, 1, -1, 2, 0, 2, -1}},
  };
  for (const CasTaux& c : cas) {
    Ensemble v = lineaire(3, 3, c.G), D = cree(0, 9, 1);
    calcule(*taux, *t, {v.get()}, {D.get()});
    attendsProche(*D, c.attendu, 1e-12);
  }

  // A deviator that is not a d x d tensor; the strain rate off tetrahedra.
  Ensemble six = creeRempli(0, 6, 1, {1, 0, 0, 1, 0, 1});
  EXPECT_EXIT(
    {
      dup2(2, 1);
      calcule(*equivalente, *t, {six.get()}, {r.get()});
    },
    testing::ExitedWithCode(1),
    "Erreur : le fonctionnel SsfFermolisContrainteEquivalente attend 9 composantes au champ parametre 0, il en a 6");
  auto triangle = element(2, 3, sommets(2));
  Ensemble v2 = lineaire(2, 2, {1, 0, 0, 1}), D = cree(0, 9, 1);
  EXPECT_EXIT(
    {
      dup2(2, 1);
      calcule(*taux, *triangle, {v2.get()}, {D.get()});
    },
    testing::ExitedWithCode(1), "Erreur : le fonctionnel SsfFermolisTenseurTauxDeformation ne traite que les tetraedres");
}

// Mixing laws, the element fraction of a node fraction, pairs of fields.
TEST(FonctionnelsMecanique, Melanges)
{
  struct CasLoi {
    double loi, e, g, attendu;
  };
  const CasLoi lois[] = {
    {1, 0.001, 0.25, 0.15625}, {2, 0.001, 0.25, 0.203125}, {0, 0.001, 0.25, 0.25},
    {4, 0.001, 0.25, 0.25},    {3, 0.001, 0.75, 0.5 * (1 + 2 * 0.501 * 0.25 / 0.251)},
  };
  for (const CasLoi& c : lois) EXPECT_DOUBLE_EQ(nuv::SsfMelange2Champs::loi(c.loi, c.e, c.g), c.attendu) << c.loi;
  for (double loi : {1.0, 2.0, 3.0})
    for (double g : {0.0, 0.5, 1.0}) EXPECT_NEAR(nuv::SsfMelange2Champs::loi(loi, 0.001, g), g, 1e-15) << loi;
  EXPECT_NEAR(nuv::SsfMelange2Champs::loi(3, 0.001, 0.75), 0.999004, 1e-6);
  // A ramp of zero width is a step; its middle still maps to itself.
  for (const CasLoi& c : {CasLoi{3, 0, 0.5, 0.5}, CasLoi{3, 0, 0.75, 1}, CasLoi{3, 0, 0.25, 0}})
    EXPECT_DOUBLE_EQ(nuv::SsfMelange2Champs::loi(c.loi, c.e, c.g), c.attendu) << "zero width at " << c.g;

  struct Cas {
    const char* quoi;
    const char* cles;
    int degreFraction;
    std::vector<double> fraction;
    int degreSolution; // A, B and the solution
    std::vector<double> attendu;
    std::string sortie;
  };
  std::string sixMessages;
  for (int k = 0; k < 6; ++k) sixMessages += "Pas implemente dans SsfMelange2Champs!\n";
  // A = 10 at every node (component 0) and 20 (component 1), B = 0 and 4.
  const Cas cas[] = {
    {"element fraction 1/3", "", 1, {1, -1, -1}, 0, {10.0 / 3, 20.0 / 3 + 4 * 2.0 / 3}, ""},
    {"zero node fraction: ValeurP0SiP1Nul", "", 1, {0, 0, 0}, 0, {10, 20}, ""},
    {"zero node fraction, ValeurP0SiP1Nul 0.5", "{ ValeurP0SiP1Nul= 0.5 }", 1, {0, 0, 0}, 0, {5, 12}, ""},
    {"node fraction, node solution", "", 1, {1, 0.5, 0}, 1, {10, 20, 5, 12, 0, 4}, ""},
    {"law 1 on an element fraction", "{ LoiMelange= 1 }", 0, {0.25}, 0, {1.5625, 0.15625 * 20 + 0.84375 * 4}, ""},
    // No fraction at the nodes: 0, and the message at each value written.
    {"element fraction, node solution", "", 0, {0.5}, 1, {0, 4, 0, 4, 0, 4}, sixMessages},
    {"two pairs announced, three fields", "{ NbChampSolution= 2 } { NbChampParametre= 3 }", 0, {0.5}, 0, {-1, -1},
     "Probleme dans SsfMelange2Champs!\n"},
  };
  auto s = element(2, 3, sommets(2));
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    auto f = fonctionnel(std::string("{ Type= SsfMelange2Champs } ") + c.cles);
    ASSERT_TRUE(f);
    const int noeuds = c.degreSolution ? 3 : 1;
    Ensemble fraction = creeRempli(c.degreFraction, 1, c.degreFraction ? 3 : 1, c.fraction);
    std::vector<double> a, b;
    for (int k = 0; k < noeuds; ++k) a.insert(a.end(), {10, 20}), b.insert(b.end(), {0, 4});
    Ensemble A = creeRempli(c.degreSolution, 2, noeuds, a), B = creeRempli(c.degreSolution, 2, noeuds, b);
    Ensemble resultat = creeRempli(c.degreSolution, 2, noeuds, std::vector<double>(2 * noeuds, -1.0));
    const std::string sortie = sortieDe([&] { calcule(*f, *s, {fraction.get(), A.get(), B.get()}, {resultat.get()}); });
    attendsProche(*resultat, c.attendu, 1e-13);
    EXPECT_EQ(sortie, c.sortie);
  }

  // Two pairs, each into its own solution.
  auto deux = fonctionnel("{ Type= SsfMelange2Champs } { NbChampSolution= 2 } { NbChampParametre= 5 }");
  Ensemble g = scalaire(0.25), A1 = scalaire(4), B1 = scalaire(8), A2 = scalaire(-4), B2 = scalaire(0);
  Ensemble s1 = cree(0, 1, 1), s2 = cree(0, 1, 1);
  calcule(*deux, *s, {g.get(), A1.get(), B1.get(), A2.get(), B2.get()}, {s1.get(), s2.get()});
  EXPECT_DOUBLE_EQ(s1->getValeursNoeud(0)[0], 7);
  EXPECT_DOUBLE_EQ(s2->getValeursNoeud(0)[0], -1);
}

// A fraction falling between two thresholds, with its rate; a density
// mixture and its products.
TEST(FonctionnelsMecanique, FractionEtMasseVolumique)
{
  struct Cas {
    double T, precedente, pas;
    double a, r;
  };
  const Cas cas[] = {
    {250, 260, 1, 0, 0}, {50, 40, 1, 1, 0}, {150, 160, 1, 0.5, 0.1}, {100, 100, 1, 1, 0},
    {200, 150, 2, 0, -0.25}, {175, 125, 5, 0.25, -0.1},
  };
  auto alpha = fonctionnel("{ Type= SsfAlpha }");
  ASSERT_TRUE(alpha);
  auto s = element(2, 3, sommets(2));
  for (const Cas& c : cas) {
    SCOPED_TRACE("T = " + std::to_string(c.T));
    Ensemble T = scalaire(c.T), P = scalaire(c.precedente), D = scalaire(c.pas), bas = scalaire(100), haut = scalaire(200);
    Ensemble a = cree(0, 1, 1), complement = cree(0, 1, 1), r = creeRempli(0, 1, 1, {9});
    calcule(*alpha, *s, {T.get(), P.get(), D.get(), bas.get(), haut.get()}, {a.get(), complement.get(), r.get()});
    EXPECT_DOUBLE_EQ(a->getValeursNoeud(0)[0], c.a);
    EXPECT_DOUBLE_EQ(complement->getValeursNoeud(0)[0], 1 - c.a);
    EXPECT_NEAR(r->getValeursNoeud(0)[0], c.r, 1e-15);
  }

  auto rho = fonctionnel("{ Type= SsfCalculRhoSolide }");
  ASSERT_TRUE(rho);
  Ensemble f = scalaire(0.25), p1 = scalaire(8), p2 = scalaire(4), p3 = scalaire(2), p4 = scalaire(3);
  Ensemble r0 = cree(0, 1, 1), r1 = cree(0, 1, 1), r2 = cree(0, 1, 1);
  calcule(*rho, *s, {f.get(), p1.get(), p2.get(), p3.get(), p4.get()}, {r0.get(), r1.get(), r2.get()});
  EXPECT_EQ(r0->getValeursNoeud(0)[0], 5);
  EXPECT_EQ(r1->getValeursNoeud(0)[0], 8);
  EXPECT_EQ(r2->getValeursNoeud(0)[0], 48);
}
