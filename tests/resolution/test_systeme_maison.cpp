// The in-house system on one process: block pattern, assemblers against a
// dense assembly, values, product, and the renumbering.
#include "SystemeMaisonEssai.h"

#include "maillage/GenerateurBoite.h"
#include "maillage/Maillage.h"
#include "resolution/ALRenumeroteMaison.h"
#include "resolution/RenumerotationCuthillMcKee.h"
#include "resolution/SLNuvRenumeroteMaison.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace NuvSystemeLineaire;

namespace {

struct Silence {
  Silence()
  {
    modeVerbeux = false;
    enregistreAssembleursMaison();
  }
};
const Silence silence;

using essai::assemble;
using essai::maillage;
using essai::systemeSur;

double ecartMax(const std::vector<double>& x, const std::vector<double>& y)
{
  double e = x.size() == y.size() ? 0.0 : INFINITY;
  for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) e = std::max(e, std::fabs(x[i] - y[i]));
  return e;
}

// A box of tetrahedra with its boundary faces, node numbers shuffled so that
// the mesh's own numbering is poor.
MaillageGenere boiteMelangee(int nx, int ny, int nz, unsigned graine)
{
  MaillageGenere g = generateur::boiteTetraedres(nx, ny, nz, true);
  std::vector<int> p(g.nbNoeuds + 1);
  std::iota(p.begin(), p.end(), 0);
  std::mt19937 alea(graine);
  std::shuffle(p.begin() + 1, p.end(), alea);
  for (int& v : g.lignes)
    if (v != 0) v = p[v];
  std::vector<double> x(g.coordonnees.size());
  for (int i = 1; i <= g.nbNoeuds; ++i)
    for (int d = 0; d < 3; ++d) x[3 * (p[i] - 1) + d] = g.coordonnees[3 * (i - 1) + d];
  g.coordonnees = x;
  return g;
}

} // namespace

// --- Pattern ------------------------------------------------------------------

TEST(SLNuvRenumeroteMaison, PatternHoldsEachCoupledPairOnce)
{
  // Meshes without boundary faces keep the identity numbering, so the rows
  // are the node numbers.
  struct Cas {
    const char* nom;
    int nbNoeuds;
    std::vector<int> lignes;
    std::vector<int> groupes, debuts;
    std::vector<int> pletendu, pc;
  };
  const std::vector<Cas> cas = {
      {"deux tetraedres par une face",
       5,
       {1, 2, 3, 4, 2, 3, 4, 5},
       {},
       {},
       {-1, 0, 2, 5, 9, 13, 14},
       {0, 0, 1, 0, 1, 2, 0, 1, 2, 3, 1, 2, 3, 4}},
      {"une arete repetee",
       6,
       {1, 2, 3, 4, 1, 2, 5, 6},
       {},
       {},
       {-1, 0, 2, 5, 9, 12, 16, 17},
       {0, 0, 1, 0, 1, 2, 0, 1, 2, 3, 0, 1, 4, 0, 1, 4, 5}},
      {"un noeud sans element",
       5,
       {1, 2, 3, 4},
       {},
       {},
       {-1, 0, 2, 5, 9, 10, 11},
       {0, 0, 1, 0, 1, 2, 0, 1, 2, 3, 4}},
      {"un groupe couple le noeud isole",
       5,
       {1, 2, 3, 4},
       {2, 5, 1, 1, 5},
       {1, 3, 5},
       {-1, 0, 2, 5, 9, 11, 12},
       {0, 0, 1, 0, 1, 2, 0, 1, 2, 3, 0, 4}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    auto M = maillage(c.nbNoeuds, c.lignes);
    std::vector<int> groupes = c.groupes, debuts = c.debuts;
    if (!groupes.empty()) groupes[0] = static_cast<int>(debuts.size()) - 1;
    SLNuvRenumeroteMaison s;
    s.init_systeme(4, nullptr, 0, 0, M.get(), groupes.empty() ? nullptr : groupes.data(),
                   debuts.empty() ? nullptr : debuts.data());
    std::vector<int> identite(c.nbNoeuds + 1);
    std::iota(identite.begin(), identite.end(), 0);
    EXPECT_EQ(std::vector<int>(s.donneNewnum().begin() + 1, s.donneNewnum().end()),
              std::vector<int>(identite.begin() + 1, identite.end()));
    EXPECT_EQ(s.donnePletendu(), c.pletendu);
    EXPECT_EQ(s.donnePc(), c.pc);
    EXPECT_EQ(s.donneNumBlocsTotal(), static_cast<int>(c.pc.size()));
    s.compteBlocsSequentiel(M.get(), groupes.empty() ? nullptr : groupes.data(),
                            debuts.empty() ? nullptr : debuts.data());
    EXPECT_EQ(s.donneNumBlocsTotal(), static_cast<int>(c.pc.size()));
  }
}

// --- Assemblers -----------------------------------------------------------------

TEST(ALRenumeroteMaison, SymmetricElementsGiveTheFullSymmetricMatrix)
{
  // A renumbered mesh: the blocks land in rows other than their nodes'.
  auto M = maillage(boiteMelangee(3, 2, 2, 7));
  auto s = systemeSur(*M);
  std::vector<int> identite(s->donneNumNoeuds() + 1);
  std::iota(identite.begin(), identite.end(), 0);
  ASSERT_NE(s->donneNewnum(), identite) << "the shuffled box should have been renumbered";
  std::vector<double> A, b;
  assemble(*s, *M, A, b);
  EXPECT_LT(ecartMax(essai::denseMaison(*s), A), 1e-9);
  std::vector<double> rhs(4 * static_cast<std::size_t>(s->donneNumNoeuds()));
  s->get_second_membre(rhs.data(), 0);
  EXPECT_LT(ecartMax(rhs, b), 1e-12);

  // Adding again doubles everything.
  std::vector<double> A2, b2;
  assemble(*s, *M, A2, b2);
  for (double& v : A) v *= 2;
  EXPECT_LT(ecartMax(essai::denseMaison(*s), A), 1e-9);

  // The product equals the dense product, in the new numbering.
  const int n = s->donneNumNoeuds();
  std::vector<double> x(4 * n), xNouveau(4 * n), y(4 * n), attendu(4 * n, 0.0);
  for (int i = 0; i < 4 * n; ++i) x[i] = std::sin(1.0 + i);
  for (int i = 1; i <= n; ++i)
    for (int a = 0; a < 4; ++a) xNouveau[4 * (s->donneNewnum()[i] - 1) + a] = x[4 * (i - 1) + a];
  s->produitMatriceVecteur(s->donneHess().data(), xNouveau.data(), y.data());
  for (int i = 0; i < 4 * n; ++i)
    for (int j = 0; j < 4 * n; ++j) attendu[i] += A[static_cast<std::size_t>(i) * 4 * n + j] * x[j];
  for (int i = 1; i <= n; ++i)
    for (int a = 0; a < 4; ++a)
      EXPECT_NEAR(y[4 * (s->donneNewnum()[i] - 1) + a], attendu[4 * (i - 1) + a], 1e-9) << "node " << i;
}

TEST(ALRenumeroteMaison, CallsOfEveryShape)
{
  // One tetrahedron 1 2 3 4 and a free node 5 coupled to nothing.
  auto M = maillage(5, {1, 2, 3, 4});
  const std::size_t N = 20;

  struct Cas {
    const char* nom;
    std::vector<int> lignes, colonnes;
  };
  // Nodes as local numbers (from 0).
  for (const Cas& c : std::vector<Cas>{{"une ligne, quatre colonnes", {1}, {0, 1, 2, 3}},
                                        {"-1 ignore", {0, -1, 2}, {0, -1, 2}},
                                        {"colonnes sans leurs miroirs", {3, 2}, {0, 1}}}) {
    SCOPED_TRACE(c.nom);
    auto s = systemeSur(*M);
    const int nl = static_cast<int>(c.lignes.size()), nc = static_cast<int>(c.colonnes.size());
    std::vector<double> E(16 * nl * nc);
    for (std::size_t k = 0; k < E.size(); ++k) E[k] = 1.0 + 0.25 * k;
    std::vector<int> l = c.lignes, co = c.colonnes;
    s->ajoute_a_loc(nl, l.data(), nc, co.data(), E.data());
    // Expected: every (row, column) block once, and its transpose in the
    // mirror position when the call does not give that one itself.
    std::vector<double> attendu(N * N, 0.0);
    for (int i = 0; i < nl; ++i)
      for (int j = 0; j < nc; ++j) {
        const int r = c.lignes[i], k = c.colonnes[j];
        if (r < 0 || k < 0) continue;
        const bool miroir = std::count(c.lignes.begin(), c.lignes.end(), k) &&
                            std::count(c.colonnes.begin(), c.colonnes.end(), r);
        for (int u = 0; u < 4; ++u)
          for (int v = 0; v < 4; ++v) {
            const double e = E[16 * (nc * i + j) + 4 * u + v];
            if (r == k || !miroir || s->donneNewnum()[r + 1] > s->donneNewnum()[k + 1])
              attendu[(4 * r + u) * N + 4 * k + v] += e;
            if (r != k && !miroir) attendu[(4 * k + v) * N + 4 * r + u] += e;
          }
      }
    // A mirrored pair keeps the lower block of the new numbering; make the
    // expectation symmetric from it.
    for (std::size_t i = 0; i < N; ++i)
      for (std::size_t j = 0; j < N; ++j)
        if (attendu[i * N + j] == 0.0) attendu[i * N + j] = attendu[j * N + i];
    EXPECT_LT(ecartMax(essai::denseMaison(*s), attendu), 1e-12);
  }

  // Velocity form: a three-node element of order 9, column by column; the
  // fourth unknown stays untouched.
  {
    auto s = systemeSur(*M);
    ALRenumeroteMaisonV v;
    v.associe(*s);
    std::vector<int> noeuds = {0, 2, 3};
    std::vector<double> E(81), b(9);
    for (int r = 0; r < 9; ++r)
      for (int c = 0; c < 9; ++c) E[r + 9 * c] = 1.0 / (1 + r + c) + (r == c ? 5 : 0) + 0.1 * r * c;
    for (int k = 0; k < 9; ++k) b[k] = k + 1;
    v.ajoute_a_loc_bloc(3, noeuds.data(), noeuds.data(), E.data());
    v.ajoute_b_loc(3, noeuds.data(), b.data());
    std::vector<double> attendu(N * N, 0.0);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c) attendu[(4 * noeuds[i] + r) * N + 4 * noeuds[j] + c] = E[3 * i + r + 9 * (3 * j + c)];
    EXPECT_LT(ecartMax(essai::denseMaison(*s), attendu), 1e-12);
    std::vector<double> rhs(N);
    s->get_second_membre(rhs.data(), 0);
    EXPECT_EQ(rhs, (std::vector<double>{1, 2, 3, 0, 0, 0, 0, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 0}));
  }
  // Velocity-pressure form, order 4n with the pressures last.
  {
    auto s = systemeSur(*M);
    ALRenumeroteMaisonVP vp;
    vp.associe(*s);
    std::vector<int> noeuds = {3, 0, 1, 2};
    const int n = 4, ordre = 16;
    std::vector<double> E(ordre * ordre), b(ordre);
    for (int r = 0; r < ordre; ++r)
      for (int c = 0; c < ordre; ++c) E[r + ordre * c] = 1.0 / (1 + r + c) + (r == c ? 5 : 0) + 0.1 * r * c;
    for (int k = 0; k < ordre; ++k) b[k] = k + 1;
    vp.ajoute_a_loc_bloc(n, noeuds.data(), noeuds.data(), E.data());
    vp.ajoute_b_loc(n, noeuds.data(), b.data());
    const auto u = [&](int i, int r) { return r < 3 ? 3 * i + r : 3 * n + i; };
    std::vector<double> attendu(N * N, 0.0), rhsAttendu(N, 0.0);
    for (int i = 0; i < n; ++i) {
      for (int r = 0; r < 4; ++r) rhsAttendu[4 * noeuds[i] + r] = b[u(i, r)];
      for (int j = 0; j < n; ++j)
        for (int r = 0; r < 4; ++r)
          for (int c = 0; c < 4; ++c) attendu[(4 * noeuds[i] + r) * N + 4 * noeuds[j] + c] = E[u(i, r) + ordre * u(j, c)];
    }
    EXPECT_LT(ecartMax(essai::denseMaison(*s), attendu), 1e-12);
    std::vector<double> rhs(N);
    s->get_second_membre(rhs.data(), 0);
    EXPECT_EQ(rhs, rhsAttendu);
  }
}

TEST(ALRenumeroteMaison, DirectAccessToValues)
{
  auto M = maillage(5, {1, 2, 3, 4});
  auto s = systemeSur(*M);
  ALRenumeroteMaison a;
  a.associe(*s);
  std::vector<int> noeuds = {1, 4}, composantes = {0, 3};
  std::vector<double> valeurs = {7.0, -2.0};
  EXPECT_EQ(a.set_matrice_diagonal_values(2, noeuds.data(), 2, composantes.data(), valeurs.data()), 1);
  // Components from 1 when reading: 1 and 4 are the two just written.
  std::vector<int> lues = {1, 4}, positions(4);
  std::vector<double> lu(4);
  EXPECT_EQ(a.get_matrice_diagonal_values(2, noeuds.data(), 2, lues.data(), lu.data(), positions.data()), 1);
  EXPECT_EQ(lu, (std::vector<double>{7.0, -2.0, 7.0, -2.0}));
  // Positions read back write the same entries.
  std::vector<double> nouvelles = {1, 2, 3, 4};
  a.set_matrice_values(4, positions.data(), nouvelles.data());
  const std::vector<double> A = essai::denseMaison(*s);
  EXPECT_EQ(A[(4 * 1 + 0) * 20 + 4 * 1 + 0], 1.0);
  EXPECT_EQ(A[(4 * 1 + 3) * 20 + 4 * 1 + 3], 2.0);
  EXPECT_EQ(A[(4 * 4 + 3) * 20 + 4 * 4 + 3], 4.0);

  std::vector<double> b(20, 1.5);
  std::vector<int> tous = {0, 1, 2, 3, 4};
  s->ajoute_b_loc(5, tous.data(), b.data());
  std::vector<int> un = {2};
  a.set_second_membre_value(-3.0, 1, un.data());
  std::vector<double> rhs(20);
  s->get_second_membre(rhs.data(), 0);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(rhs[i], i / 4 == 2 ? -3.0 : 1.5) << i;
  // 10 values asked: 2 nodes copied.
  std::vector<double> court(10, 99.0);
  s->get_second_membre(court.data(), 10);
  EXPECT_EQ(court, (std::vector<double>{1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 99.0, 99.0}));

  // Statistics of the stored values: the two diagonals just written, zeros
  // elsewhere (node 1's first diagonal value is the smallest in size).
  testing::internal::CaptureStdout();
  s->infosHessien();
  const std::string infos = testing::internal::GetCapturedStdout();
  for (const char* ligne : {"Diag min   0.00000000000000e+00 (noe 1) at hessindex 1\n",
                            "Diag max   4.00000000000000e+00 (noe 5) at hessindex 176\n",
                            "hessMax :   4.00000000000000e+00 , noe 5, col 5\n",
                            "hessMin :   0.00000000000000e+00 , noe 0, col 0\n",
                            "Norme=   5.47722557505166e+00\n", "Infos hessien (GLOBAL)\n",
                            "hessAbsMax :   4.00000000000000e+00\n"})
    EXPECT_NE(infos.find(ligne), std::string::npos) << ligne << " in\n" << infos;

  // annule: 2 changes nothing, 1 the right-hand side only, 0 both.
  s->annule(2);
  EXPECT_EQ(essai::denseMaison(*s), A);
  s->annule(1);
  s->get_second_membre(rhs.data(), 0);
  EXPECT_EQ(rhs, std::vector<double>(20, 0.0));
  EXPECT_EQ(essai::denseMaison(*s), A);
  s->annule(0);
  EXPECT_EQ(essai::denseMaison(*s), std::vector<double>(400, 0.0));
}

TEST(ALRenumeroteMaison, RefusesWhatThePatternCannotHold)
{
  auto M = maillage(5, {1, 2, 3, 4});
  struct Cas {
    const char* nom;
    std::function<void(SLNuvRenumeroteMaison&)> appel;
    const char* message;
  };
  const std::vector<Cas> cas = {
      {"paire hors du motif",
       [](SLNuvRenumeroteMaison& s) {
         std::vector<int> n = {0, 4};
         std::vector<double> E(64, 1.0);
         s.ajoute_a_loc(2, n.data(), 2, n.data(), E.data());
       },
       "Erreur : ALRenumeroteMaison : les noeuds de nouveaux numeros 5 et 1 ne sont couples"},
      {"noeud hors du systeme",
       [](SLNuvRenumeroteMaison& s) {
         std::vector<int> n = {5};
         std::vector<double> b(4, 1.0);
         s.ajoute_b_loc(1, n.data(), b.data());
       },
       "Erreur : ALRenumeroteMaison : noeud 5 hors de 0..4"},
      {"element vitesse de quatre noeuds",
       [](SLNuvRenumeroteMaison& s) {
         ALRenumeroteMaisonV v;
         v.associe(s);
         std::vector<int> n = {0, 1, 2, 3};
         std::vector<double> E(144, 1.0);
         v.ajoute_a_loc_bloc(4, n.data(), n.data(), E.data());
       },
       "Erreur : ALRenumeroteMaisonV : element de 4 noeuds"},
      {"GetResidu",
       [](SLNuvRenumeroteMaison& s) {
         std::vector<double> x(20);
         s.GetResidu(x.data());
       },
       "GetResidu\\(\\) pas implemente dans SLNuvRenumeroteMaison"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EXIT(
        {
          dup2(2, 1);
          auto s = systemeSur(*M);
          c.appel(*s);
        },
        testing::ExitedWithCode(1), c.message);
  }
  // Set-ups it cannot take: elements, no mesh, triangles.
  const std::vector<int> triangles = {0, 0, 0, 1, 2, 3, 2, 3, 4};
  const std::vector<double> x(8, 0.0);
  Maillage plan(4, 2, 2, 3, 0, triangles.data(), x.data());
  EXPECT_EXIT(
      {
        dup2(2, 1);
        SLNuvRenumeroteMaison s;
        s.init_systeme(4, nullptr, 1, 0, M.get(), nullptr, nullptr);
      },
      testing::ExitedWithCode(1), "Solveur lineaire SLNuvMaison sur noeuds uniquement");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        SLNuvRenumeroteMaison s;
        s.init_systeme(4, nullptr, 0, 0, nullptr, nullptr, nullptr);
      },
      testing::ExitedWithCode(1), "init_systeme aucun maillage disponible");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        SLNuvRenumeroteMaison s;
        s.init_systeme(4, nullptr, 0, 0, &plan, nullptr, nullptr);
      },
      testing::ExitedWithCode(1), "Erreur : SLNuvRenumeroteMaison : le maillage n'est pas un maillage de tetraedres");
}

TEST(SLNuvRenumeroteMaison, StubsAnswerWithoutWaiting)
{
  auto M = maillage(5, {1, 2, 3, 4});
  auto s = systemeSur(*M);
  testing::internal::CaptureStdout();
  EXPECT_EQ(s->getNombreIterations(), 0);
  EXPECT_EQ(s->getNormeDuResidu(), 0.0);
  EXPECT_EQ(s->getNormeDuResiduInitial(), 0.0);
  EXPECT_EQ(s->multiplie(0, nullptr), 0);
  EXPECT_EQ(s->sauvegarde("a", "b"), 0);
  EXPECT_EQ(s->donnePasAssemblage(), 2147483647);
  EXPECT_EQ(s->setPreconditionneur(2), 2);
  EXPECT_EQ(s->donnePreconditionneur(), 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "PAS IMPLEMENTE 13\nPAS IMPLEMENTE 36\n");

  std::unique_ptr<SystemeLineaire> nomme(s->creeSiNom("SLNuvRenumeroteMaisonQuelconque"));
  ASSERT_NE(nomme, nullptr);
  EXPECT_EQ(nomme->donneTypeLibrairie(), 4);
  EXPECT_EQ(s->creeSiNom("SLNuvPetscPar"), nullptr);
  EXPECT_EQ(s->creeSiNom("SLNuvRenumerote"), nullptr);
}

// --- Renumbering ------------------------------------------------------------------

TEST(RenumerotationCuthillMcKee, Cases)
{
  struct Cas {
    const char* nom;
    int n;
    int nv;
    std::vector<int> elements;
    std::vector<int> departs;
    int borne;
    int largeur;              // width returned
    int erreur;
    std::vector<int> newnum;  // from entry 1; empty: left as it was
  };
  const std::vector<Cas> cas = {
      // Every start has a front of 3: nothing better than the bound.
      {"un tetraedre", 4, 4, {1, 2, 3, 4}, {1, 2, 3, 4}, 3, 3, 0, {}},
      // Node 3 has the smallest degree at the start 1's step: candidates of
      // equal degree go by increasing node number.
      {"deux tetraedres, depart a une pointe",
       5,
       4,
       {5, 2, 3, 4, 2, 3, 4, 1},
       {5},
       4,
       3,
       0,
       {5, 2, 3, 4, 1}},
      // Two parts: the first pass numbers the part of the best start, the
      // second the other part after it; the width is the second pass's.
      {"deux composantes separees",
       9,
       4,
       {9, 2, 3, 4, 2, 3, 4, 5, 1, 6, 7, 8},
       {9, 1},
       8,
       3,
       0,
       {1, 6, 7, 8, 9, 2, 3, 4, 5}},
      // Trailing elements with equal entries leave the graph with the last numbers.
      {"elements degeneres en fin",
       7,
       4,
       {7, 2, 3, 4, 2, 3, 4, 5, 1, 1, 1, 1, 6, 6, 6, 6},
       {7},
       5,
       3,
       0,
       {6, 2, 3, 4, 5, 7, 1}},
      {"dix sommets par element", 10, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1}, 9, 9, erreurSommetsParElement, {}},
      {"sans depart", 4, 4, {1, 2, 3, 4}, {}, 3, 3, 0, {}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    std::vector<int> newnum(c.n + 1, -7);
    int largeur = c.borne, erreur = -1;
    renumeroteCuthillMcKee(c.n, c.nv, static_cast<int>(c.elements.size()) / c.nv, c.elements.data(),
                           static_cast<int>(c.departs.size()), c.departs.data(), largeur, erreur, newnum.data());
    EXPECT_EQ(erreur, c.erreur);
    EXPECT_EQ(largeur, c.largeur);
    if (c.newnum.empty())
      EXPECT_EQ(newnum, std::vector<int>(c.n + 1, -7));
    else
      EXPECT_EQ(std::vector<int>(newnum.begin() + 1, newnum.end()), c.newnum);
  }
}

TEST(SLNuvRenumeroteMaison, RenumberingNeverWidensTheBand)
{
  struct Cas {
    const char* nom;
    MaillageGenere g;
    int ameliore; // 1: narrower; 0: the identity kept; -1: either
  };
  MaillageGenere sansFaces = boiteMelangee(3, 3, 2, 3);
  sansFaces.lignes.resize(static_cast<std::size_t>(sansFaces.nbLignes() - sansFaces.nbFaces) * 4);
  sansFaces.nbFaces = 0;
  const std::vector<Cas> cas = {
      {"boite melangee", boiteMelangee(4, 3, 3, 11), 1},
      {"boite melangee, autre graine", boiteMelangee(2, 5, 3, 5), 1},
      {"boite ordonnee", generateur::boiteTetraedres(3, 3, 3, true), -1},
      {"sans faces frontiere : identite", sansFaces, 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    auto M = maillage(c.g);
    SLNuvRenumeroteMaison s;
    s.init_systeme(4, nullptr, 0, 0, M.get(), nullptr, nullptr);
    const int n = s.donneNumNoeuds();
    const std::vector<int>& newnum = s.donneNewnum();
    std::vector<int> tri(newnum.begin() + 1, newnum.end());
    std::sort(tri.begin(), tri.end());
    std::vector<int> un(n);
    std::iota(un.begin(), un.end(), 1);
    EXPECT_EQ(tri, un) << "newnum is not a permutation";
    const int avant = s.largeurDeBandeMaillage(M.get());
    std::vector<int> volumes(c.g.lignes.begin(), c.g.lignes.begin() + 4 * (c.g.nbLignes() - c.g.nbFaces));
    const int apres = largeurDeBande(static_cast<int>(volumes.size() / 4), 4, volumes.data(), newnum.data());
    EXPECT_LE(apres, avant);
    if (c.ameliore == 1) {
      EXPECT_LT(apres, avant);
    } else if (c.ameliore == 0) {
      EXPECT_EQ(std::vector<int>(newnum.begin() + 1, newnum.end()), un);
    }
    EXPECT_EQ(s.donneWeight(), std::vector<int>(n, 1));
  }
}

// Three tetrahedra in a row, p1 .. p6 along it, (p1 p2 p3 p4), (p2 p3 p4 p5),
// (p3 p4 p5 p6), numbered 1 6 2 5 3 4 so that the band is 5. Every node lies
// on a boundary face, so every node is a start candidate.
std::vector<int> rangeeMelangee(bool avecFaces)
{
  std::vector<int> lignes = {1, 6, 2, 5, 6, 2, 5, 3, 2, 5, 3, 4};
  if (avecFaces)
    for (int f : {1, 6, 2, 0, 1, 6, 5, 0, 1, 2, 5, 0, 6, 2, 3, 0, 6, 5, 3, 0, 2, 5, 4, 0, 2, 3, 4, 0, 5, 3, 4, 0})
      lignes.push_back(f);
  return lignes;
}

// Band and mean worked by hand. Mesh numbering: the pairs that raise each
// element's running maximum lift nodes 1 and 6 to 5, node 2 to 4, node 5 to
// 3: mean 17 / 6 = 2. Cuthill-McKee keeps the last start whose front stays
// within the bound, node 6: new numbers 2 4 3 6 5 1 (band 4), under which the
// nodes end at 4 3 3 3 4 3: mean 20 / 6 = 3.
TEST(SLNuvRenumeroteMaison, BandStatisticsBeforeAndAfterTheRenumbering)
{
  struct Cas {
    const char* nom;
    bool avecFaces;
    std::vector<int> newnum; // from entry 1
    int largeur, moyenne;    // after the set-up
  };
  const std::vector<Cas> cas = {
      {"renumerotee", true, {2, 4, 3, 6, 5, 1}, 4, 3},
      {"sans faces frontiere : identite", false, {1, 2, 3, 4, 5, 6}, 5, 2},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    auto M = maillage(6, rangeeMelangee(c.avecFaces));
    SLNuvRenumeroteMaison s;
    int moyenne = -7;
    EXPECT_EQ(s.statistiquesBandeMaillage(M.get(), &moyenne), 5);
    EXPECT_EQ(moyenne, 2);
    s.init_systeme(4, nullptr, 0, 0, M.get(), nullptr, nullptr);
    EXPECT_EQ(std::vector<int>(s.donneNewnum().begin() + 1, s.donneNewnum().end()), c.newnum);
    moyenne = -7;
    EXPECT_EQ(s.statistiquesBandeMaillage(M.get(), &moyenne), c.largeur);
    EXPECT_EQ(moyenne, c.moyenne);
    // The mesh's own band does not move.
    EXPECT_EQ(s.largeurDeBandeMaillage(M.get()), 5);
  }
}
