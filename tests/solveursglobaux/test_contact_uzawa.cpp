// The particle contact model from a data file: the nodes of a mesh of
// separate triangles are the particles (each triangle's three nodes on one
// process; one test shares an edge between two processes), the pair data
// are nodal fields filled from the coordinates, and
// the velocities written back are compared, particle by particle through its
// coordinates, with a plain dense Uzawa iteration over every particle of
// the mesh kept here as the oracle. Pairs of different triangles are far
// apart and separating, so the partition changes nothing once converged.
#include "commun/CasModeles.h"
#include "commun/EnregistrementEssai.h"

#include "champs/parallele/Champ_Par.h"
#include "maillage/GenerateurBoite.h"
#include "modeles/Modele.h"
#include "modeles/ModeleDeChamps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace essai;

namespace {

using Point = std::array<double, 2>;

// Triangles given by their vertices, element e on process procs[e].
MaillageGenere triangles(const std::vector<std::array<Point, 3>>& t)
{
  MaillageGenere m;
  m.dimension = 2;
  m.nbSommets = 3;
  for (const auto& tri : t)
    for (const Point& p : tri) {
      m.coordonnees.push_back(p[0]);
      m.coordonnees.push_back(p[1]);
      m.lignes.push_back(++m.nbNoeuds);
    }
  return m;
}

// What a particle is given, from its position.
struct Donnees {
  std::function<Point(const Point&)> vitesse;
  std::function<double(const Point&)> masse = [](const Point&) { return 2.0; };
  // gamma of a pair (negative: bonded).
  std::function<double(const Point&, const Point&)> gamma = [](const Point&, const Point&) { return 0.0; };
  std::function<double(const Point&, const Point&)> lambda = [](const Point&, const Point&) { return 0.0; };
  double rayon = 0.45, dt = 0.2, rho = 1.0, lambdaInit = 0.01, precision = 1e-13;
  int iterations = 10000;
};

struct Resultat {
  std::vector<Point> x, v;
  std::vector<double> lambda;  // pairs i < j, over dt
  double erreur = 0.0;
  int m = 0;
};

// The plain iteration over particles x: dense loops, nothing shared with the
// model but the equations.
Resultat oracle(const std::vector<Point>& x, const Donnees& D)
{
  const int N = static_cast<int>(x.size());
  Resultat r;
  r.x = x;
  std::vector<Point> v0(N), v(N);
  std::vector<double> m(N);
  struct Paire {
    int i, j;
    double delta, gamma, plus, moins, brut;
    Point e;
  };
  std::vector<Paire> paires;
  for (int i = 0; i < N; ++i) {
    v0[i] = v[i] = D.vitesse(x[i]);
    m[i] = D.masse(x[i]);
    for (int j = i + 1; j < N; ++j) {
      const double dx = x[j][0] - x[i][0], dy = x[j][1] - x[i][1], l = std::hypot(dx, dy);
      const double brut = D.lambda(x[i], x[j]);
      const double debut =
          std::fabs(brut) < 0.001 * D.lambdaInit || std::fabs(brut) > 100.0 * D.lambdaInit ? D.lambdaInit : brut;
      paires.push_back({i, j, l - 2.0 * D.rayon, D.gamma(x[i], x[j]), debut, 0.0, brut, {dx / l, dy / l}});
    }
  }
  auto mouvement = [&](int i, int c) {
    double w = m[i] * v0[i][c];
    for (const Paire& p : paires) {
      const double l = p.plus - p.moins;
      if (p.i == i) w -= p.e[c] * l;
      if (p.j == i) w += p.e[c] * l;
    }
    return w;
  };
  for (const Paire& p : paires) r.lambda.push_back(p.brut);
  double erreur = 1.0;
  int it = 0;
  while (it < D.iterations && erreur > D.precision) {
    std::vector<Point> avant = v;
    for (int i = 0; i < N; ++i)
      for (int c = 0; c < 2; ++c) v[i][c] = mouvement(i, c) / m[i];
    for (std::size_t k = 0; k < paires.size(); ++k) {
      Paire& p = paires[k];
      const double g = p.delta + D.dt * (p.e[0] * (v[p.j][0] - v[p.i][0]) + p.e[1] * (v[p.j][1] - v[p.i][1]));
      p.plus -= D.rho * g;
      p.moins += D.rho * g;
      if (p.gamma >= 0.0) {
        p.plus = std::max(p.plus, 0.0);
        p.moins = 0.0;
      }
      r.lambda[k] = p.plus - p.moins;
    }
    erreur = 0.0;
    for (int i = 0; i < N; ++i)
      for (int c = 0; c < 2; ++c) erreur += (avant[i][c] - v[i][c]) * (avant[i][c] - v[i][c]);
    erreur = std::sqrt(erreur);
    ++it;
  }
  for (double& l : r.lambda) l /= D.dt;
  r.v = v;
  r.erreur = erreur;
  r.m = it;
  return r;
}

// Runs the model on the mesh g (element e on process procs[e]) and returns
// this process's particles.
Resultat lance(const MaillageGenere& g, const std::vector<int>& procs, const Donnees& D)
{
  const int NT = g.nbNoeuds;
  DossierPartage dossier;
  const std::string texte =
      blocMaillage(dossier, g, procs) +
      "{ Donnees= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } } { Data=\n"
      "  { Champ= { Type= P0C_Scalaire_Par } { Nom= PasDeTemps } { Data= 1 1 " + std::to_string(D.dt) + " } }\n"
      "  { Champ= { Type= P1_Scalaire_Par } { Nom= Diagonale } { Data= ValeurItem 1 1 } }\n"
      "  } }\n"
      "{ Contact= { Type= ModeleContactUzawa }\n"
      "  { Dependance= { Maillage= Maillage } { Champ= PasDeTemps , Diagonale } }\n"
      "  { Data= { Rho= " + std::to_string(D.rho) + " } { Precision= 1e-13 } { NbIteration= " +
      std::to_string(D.iterations) + " }\n"
      "    { Champ= { Type= P1_Vecteur_Par } { Nom= VitesseParticules } { Data= ValeurItem 2 0 0 } }\n"
      "    { Champ= { Type= P0C_Scalaire_Par } { Nom= Erreur } { Data= 1 1 -1 } }\n"
      "    { Champ= { Type= P0C_Scalaire_Par } { Nom= NbreIteration } { Data= 1 1 -1 } } } }\n";
  Resultat r;
  lanceCas(dossier, texte, [&] {
    // A data file declares no node field wider than a tensor: the pair
    // fields (N, 2 N components per particle) are made here, the data ones
    // owned by Donnees and handed to Contact as parameters, the multipliers
    // owned by Contact.
    auto* donnees = dynamic_cast<ModeleDeChamps*>(trouveModele("Donnees"));
    auto* contact = dynamic_cast<ModeleDeChamps*>(trouveModele("Contact"));
    ASSERT_TRUE(donnees && contact);
    for (const auto& [nomChamp, largeur] : {std::pair<const char*, int>{"DistanceIJ", NT}, {"GammaIJ", NT},
                                            {"Eij", 2 * NT}, {"LambdaIJ", NT}}) {
      Champ_Par* c = creeChamp_ParVide(contact->donnePartitionnement(), "P1_Tenseur_Par", nomChamp, largeur, 0);
      ASSERT_TRUE(c);
      c->dimensionne();
      if (std::string(nomChamp) == "LambdaIJ") {
        contact->ajouteChampVariable(c);
        continue;
      }
      donnees->ajouteChampVariable(c);
      for (Champ_Par** slot : donnees->donneSlotsChampsPropres())
        if (*slot == c) contact->ajouteChampParametre(slot);
    }
    Champ_Par* x = champ("Coord");
    const int debut = x->getIndiceDebut(), fin = x->getIndiceFin();
    auto point = [&](int k) { return Point{x->getValeur(k, 0), x->getValeur(k, 1)}; };
    for (int k = debut; k < fin; ++k) {
      const Point p = point(k);
      *champ("Diagonale")->getAdresseValeur(k, 0) = D.masse(p);
      const Point v = D.vitesse(p);
      for (int c = 0; c < 2; ++c) *champ("VitesseParticules")->getAdresseValeur(k, c) = v[c];
      for (int l = k + 1; l < fin; ++l) {
        const Point q = point(l);
        const double dx = q[0] - p[0], dy = q[1] - p[1], n = std::hypot(dx, dy);
        const int j = l - debut;
        *champ("DistanceIJ")->getAdresseValeur(k, j) = n - 2.0 * D.rayon;
        *champ("GammaIJ")->getAdresseValeur(k, j) = D.gamma(p, q);
        *champ("LambdaIJ")->getAdresseValeur(k, j) = D.lambda(p, q);
        *champ("Eij")->getAdresseValeur(k, 2 * j) = dx / n;
        *champ("Eij")->getAdresseValeur(k, 2 * j + 1) = dy / n;
      }
    }
    trouveModele("Contact")->ResoudreSiActif();
    for (int k = debut; k < fin; ++k) {
      r.x.push_back(point(k));
      r.v.push_back({champ("VitesseParticules")->getValeur(k, 0), champ("VitesseParticules")->getValeur(k, 1)});
      for (int l = k + 1; l < fin; ++l) r.lambda.push_back(champ("LambdaIJ")->getValeur(k, l - debut) );
    }
    r.erreur = champ("Erreur")->getValeur(0, 0);
    r.m = static_cast<int>(champ("NbreIteration")->getValeur(0, 0));
  });
  return r;
}

Resultat lance(const std::vector<std::array<Point, 3>>& t, const std::vector<int>& procs, const Donnees& D)
{
  return lance(triangles(t), procs, D);
}

// Each of this process's particles against the oracle's particle at the
// same place.
void compare(const Resultat& modele, const Resultat& attendu, double tolerance, const std::string& quoi)
{
  for (std::size_t k = 0; k < modele.x.size(); ++k) {
    std::size_t a = 0;
    while (a < attendu.x.size() && (attendu.x[a][0] != modele.x[k][0] || attendu.x[a][1] != modele.x[k][1])) ++a;
    ASSERT_LT(a, attendu.x.size()) << quoi << " : particule inconnue";
    for (int c = 0; c < 2; ++c)
      EXPECT_NEAR(modele.v[k][c], attendu.v[a][c], tolerance) << quoi << ", rang " << rangEssai() << ", particule " << k;
  }
}

int nbProcs()
{
  int n = 1;
  MPI_Comm_size(communicateur(), &n);
  return n;
}

// A (0, 0) at rest, B (1, 0) moving towards it at v, C far above at rest:
// with radius 0.45 the gap of A B is 0.1, and v dt = 0.2 closes it. The
// converged multiplier is m (v dt - delta) / (2 dt), stored over dt; the
// velocities become -lambda/m and -v + lambda/m; C's pairs stay inactive.
// On every other process there is no particle: error 0 and count 0.
TEST(ContactUzawa, DeuxParticulesEnContact)
{
  const std::vector<std::array<Point, 3>> t = {{{{0, 0}, {1, 0}, {0, 5}}}};
  for (double v : {1.0, -1.0}) {
    Donnees D;
    D.vitesse = [v](const Point& p) { return p[0] == 1.0 ? Point{-v, 0} : Point{0, 0}; };
    const Resultat r = lance(t, {0}, D);
    if (rangEssai() != 0) {
      EXPECT_EQ(r.x.size(), 0u);
      EXPECT_EQ(r.erreur, 0.0);
      EXPECT_EQ(r.m, 0);
      continue;
    }
    ASSERT_EQ(r.x.size(), 3u);
    const double m = 2.0, lambda = v > 0 ? m * (v * D.dt - 0.1) / (2.0 * D.dt) : 0.0;
    for (std::size_t k = 0; k < 3; ++k) {
      const Point& p = r.x[k];
      const Point attendu = p[1] == 5.0 ? Point{0, 0} : p[0] == 0.0 ? Point{-lambda / m, 0} : Point{-v + lambda / m, 0};
      EXPECT_NEAR(r.v[k][0], attendu[0], 1e-10) << "v = " << v << ", particule " << k;
      EXPECT_NEAR(r.v[k][1], attendu[1], 1e-10) << "v = " << v << ", particule " << k;
    }
    // Pair (A, B) is the first pair: A and B come first in the triangle.
    EXPECT_NEAR(r.lambda[0], lambda / D.dt, 1e-9) << "v = " << v;
    EXPECT_LE(r.erreur, 1e-13);
    EXPECT_GT(r.m, 1);
    if (v < 0) {
      EXPECT_EQ(r.erreur, 0.0) << "des particules qui s'eloignent gardent leurs vitesses";
    }
    compare(r, oracle(r.x, D), 1e-10, "oracle");
  }
}

// A bonded pair (gamma < 0) at gap 0.3 with no relative velocity is pulled
// until delta + dt e . (v_B - v_A) = 0; unequal masses (1 and 3) keep the
// total momentum.
TEST(ContactUzawa, PaireLieeEtQuantiteDeMouvement)
{
  const std::vector<std::array<Point, 3>> t = {{{{0, 0}, {1.2, 0}, {0, 5}}}};
  for (bool liee : {true, false}) {
    Donnees D;
    D.masse = [](const Point& p) { return p[0] > 1.0 ? 3.0 : 1.0; };
    D.vitesse = [liee](const Point& p) { return liee ? Point{0.5, 0.25} : p[0] > 1.0 ? Point{-2.0, 0.1} : Point{0.3, 0}; };
    if (liee) D.gamma = [](const Point& p, const Point& q) { return p[1] == 0 && q[1] == 0 ? -1.0 : 0.0; };
    D.rho = 0.2;
    const Resultat r = lance(t, {0}, D);
    if (rangEssai() != 0) continue;
    ASSERT_EQ(r.x.size(), 3u);
    Point avant{0, 0}, apres{0, 0};
    for (std::size_t k = 0; k < 3; ++k)
      for (int c = 0; c < 2; ++c) {
        avant[c] += D.masse(r.x[k]) * D.vitesse(r.x[k])[c];
        apres[c] += D.masse(r.x[k]) * r.v[k][c];
      }
    EXPECT_NEAR(apres[0], avant[0], 1e-11) << (liee ? "liee" : "contact");
    EXPECT_NEAR(apres[1], avant[1], 1e-11) << (liee ? "liee" : "contact");
    const double gap = 0.3 + D.dt * (r.v[1][0] - r.v[0][0]);
    EXPECT_NEAR(gap, 0.0, 1e-10) << (liee ? "liee" : "contact");
    compare(r, oracle(r.x, D), 1e-10, liee ? "liee" : "contact");
  }
}

// The stored multiplier starts the iteration unless its magnitude is below
// 0.001 lambda0 or above 100 lambda0 (strict), when lambda0 does; with no
// iteration the velocities stay, the multipliers come back over dt, the
// error is 1 and the count 0.
TEST(ContactUzawa, DepartDesMultiplicateursEtZeroIteration)
{
  const std::vector<std::array<Point, 3>> t = {{{{0, 0}, {1, 0}, {0, 5}}}};
  struct Cas {
    double stocke;
    bool commeLambda0;
  };
  const Cas cas[] = {{0.0, true}, {0.5e-5, true}, {1e-5, false}, {0.005, false}, {-0.005, false}, {1.0, false},
                     {1.0001, true}, {-2.0, true}};
  auto lambdaAB = [](double s) {
    return [s](const Point& p, const Point& q) { return p[1] == 0 && q[1] == 0 ? s : 0.0; };
  };
  Donnees base;
  base.vitesse = [](const Point& p) { return p[0] == 1.0 ? Point{-1, 0} : Point{0, 0}; };
  base.iterations = 1;
  Donnees reference = base;
  reference.lambda = lambdaAB(base.lambdaInit);
  const Resultat r0 = lance(t, {0}, reference);
  for (const Cas& c : cas) {
    Donnees D = base;
    D.lambda = lambdaAB(c.stocke);
    const Resultat r = lance(t, {0}, D);
    Donnees Z = D;
    Z.iterations = 0;
    const Resultat z = lance(t, {0}, Z);
    if (rangEssai() != 0) continue;
    const std::string quoi = "stocke " + std::to_string(c.stocke);
    EXPECT_EQ(r.m, 1) << quoi;
    double ecart = 0.0;
    for (std::size_t k = 0; k < 3; ++k) ecart = std::max(ecart, std::fabs(r.v[k][0] - r0.v[k][0]));
    if (c.commeLambda0) {
      EXPECT_EQ(ecart, 0.0) << quoi;
    } else {
      EXPECT_GT(ecart, 0.0) << quoi;
    }
    compare(r, oracle(r.x, D), 1e-12, quoi);

    EXPECT_EQ(z.m, 0) << quoi;
    EXPECT_EQ(z.erreur, 1.0) << quoi;
    compare(z, oracle(z.x, Z), 0.0, quoi + ", 0 iteration");
    EXPECT_DOUBLE_EQ(z.lambda[0], c.stocke / D.dt) << quoi;
  }
}

// Three far-apart triangles, each with a contact inside, spread over the
// processes (triangle e on process e mod P): every particle ends with the
// velocity the one-process iteration gives it.
TEST(ContactUzawa, PartiesSepareesCommeUnProcessus)
{
  std::vector<std::array<Point, 3>> t;
  for (int e = 0; e < 3; ++e) {
    const double y = 20.0 * e;
    t.push_back({{{0, y}, {1, y}, {0.5, y + 0.9}}});
  }
  const int P = nbProcs();
  Donnees D;
  D.vitesse = [](const Point& p) {
    const double y = std::fmod(p[1], 20.0);
    return Point{p[0] == 1.0 ? -0.8 : 0.2 * (1 + p[1] / 20), y > 0.5 ? -0.6 : 0.0};
  };
  D.masse = [](const Point& p) { return 1.0 + p[0] + p[1] / 20; };
  D.rho = 0.3;
  std::vector<int> procs;
  for (int e = 0; e < 3; ++e) procs.push_back(e % P);
  const Resultat r = lance(t, procs, D);
  std::vector<Point> tous;
  for (const auto& tri : t)
    for (const Point& p : tri) tous.push_back(p);
  EXPECT_EQ(static_cast<int>(r.x.size()), 3 * static_cast<int>((3 - rangEssai() + P - 1) / P));
  compare(r, oracle(tous, D), 1e-9, "parties");
}

// Two triangles sharing an edge, the second on process 1: a node belongs to
// the lowest process of its elements, so process 1 holds one particle of its
// own, (1, 1), and no pair. Its velocity is its momentum over its own mass:
// the first iteration leaves it as read, with error 0, and the loop ends
// after one iteration. A third process holds no particle: error 0 and count
// 0. Process 0's particles are those of the oracle.
TEST(ContactUzawa, UneParticuleSurUnProcessus)
{
  MaillageGenere g;
  g.dimension = 2;
  g.nbSommets = 3;
  g.nbNoeuds = 4;
  g.coordonnees = {0, 0, 1, 0, 0, 1, 1, 1};
  g.lignes = {1, 2, 3, 2, 4, 3};
  const int P = nbProcs();
  Donnees D;
  D.vitesse = [](const Point& p) { return p[0] == 1.0 && p[1] == 1.0 ? Point{0.3, -0.7} : Point{0.1 * p[0], 0}; };
  // A mass of 4 divides its momentum back to the very velocity read.
  D.masse = [](const Point& p) { return p[0] == 1.0 && p[1] == 1.0 ? 4.0 : 1.5 + p[0] + 2 * p[1]; };
  const Resultat r = lance(g, {0, std::min(1, P - 1)}, D);
  const int rang = rangEssai();
  const std::size_t attendues = P == 1 ? 4u : rang == 0 ? 3u : rang == 1 ? 1u : 0u;
  ASSERT_EQ(r.x.size(), attendues);
  if (rang == 1) {
    EXPECT_EQ(r.x[0], (Point{1, 1}));
    EXPECT_EQ(r.v[0], (Point{0.3, -0.7}));
    EXPECT_EQ(r.erreur, 0.0);
    EXPECT_EQ(r.m, 1);
  } else if (rang > 1) {
    EXPECT_EQ(r.erreur, 0.0);
    EXPECT_EQ(r.m, 0);
  }
  compare(r, oracle(r.x, D), 1e-10, "une particule");
}

// Runs that end unconverged, each said once by the master however the
// parts are spread: the iteration count running out on the last process
// while the master's separating pairs settle, and bonded pairs under a step
// rho far beyond the convergence bound, whose iterates grow without end
// until the error is no longer a number.
TEST(ContactUzawa, NonConvergenceDiteParLeMaitre)
{
  const std::array<Point, 3> separee = {{{0, 0}, {1, 0}, {0.5, 0.9}}};
  const std::array<Point, 3> pressee = {{{0, 20}, {1, 20}, {0.5, 20.9}}};
  struct Cas {
    const char* quoi;
    double rho;
    int iterations;
    bool liee;
  };
  const Cas cas[] = {{"nombre d'iterations epuise", 1.0, 4, false}, {"pas rho divergent", 1e3, 10000, true}};
  for (const Cas& c : cas) {
    Donnees D;
    D.vitesse = [](const Point& p) {
      if (p[1] < 10) return Point{p[0] == 1.0 ? 0.5 : -0.5, p[1] > 0.5 ? 0.5 : 0.0};
      return Point{p[0] == 1.0 ? -0.8 : 0.2, p[1] > 20.5 ? -0.6 : 0.0};
    };
    if (c.liee) D.gamma = [](const Point& p, const Point&) { return p[1] > 10 ? -1.0 : 0.0; };
    D.rho = c.rho;
    D.iterations = c.iterations;
    ASSERT_LE(oracle({separee.begin(), separee.end()}, D).erreur, D.precision) << c.quoi;
    const double erreur = oracle({pressee.begin(), pressee.end()}, D).erreur;
    ASSERT_TRUE(c.liee ? std::isnan(erreur) : erreur > D.precision) << c.quoi;
    testing::internal::CaptureStdout();
    lance({separee, pressee}, {0, nbProcs() - 1}, D);
    const std::string sortie = testing::internal::GetCapturedStdout();
    const std::string message = "Attention : ModeleContactUzawa : pas de convergence";
    std::size_t nombre = 0;
    for (std::size_t k = sortie.find(message); k != std::string::npos; k = sortie.find(message, k + 1)) ++nombre;
    EXPECT_EQ(nombre, rangEssai() == 0 ? 1u : 0u) << c.quoi << "\n" << sortie;
  }
}

}  // namespace
