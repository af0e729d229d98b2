// The in-house system on partitioned tetrahedral meshes: right-hand side and
// product against the distributed PETSc system and against the element sums
// of the whole mesh, every copy of an interface node agreeing, and the
// interface sums in messages of any bounded length.
#include <petscsys.h>

#include "SystemeMaisonEssai.h"
#include "SystemeParEssai.h"

#include "resolution/ALRenumeroteMaison.h"
#include "resolution/AssembleurLocalPetsc.h"
#include "resolution/ContextePetsc.h"
#include "resolution/SLNuvPetscPar.h"
#include "resolution/SLNuvRenumeroteMaison.h"
#include "utilitaires/Drapeaux.h"

#include <petscmat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

using namespace NuvSystemeLineaire;
using essai::PartieSysteme;

namespace {

struct Silence {
  Silence()
  {
    modeVerbeux = false;
    enregistreAssembleursMaison();
    enregistreAssembleursPetsc();
  }
};
const Silence silence;

double valeurX(int g, int u) { return std::sin(0.7 * g + 0.3 * u); }

// The tetrahedral cases: slices, round robin with both owner rules, and (from
// two processes on) a last process without any element.
std::vector<CasMaillage> casTetraedres(bool avecFaces)
{
  const int P = nbProcsEssai();
  const MaillageGenere cube = generateur::boiteTetraedres(3, 2, 2, avecFaces);
  const int ne = cube.nbLignes() - cube.nbFaces;
  std::vector<int> tourniquet(ne);
  for (int e = 0; e < ne; ++e) tourniquet[e] = (e / 5) % P;
  std::vector<CasMaillage> cas = {{"cube en tranches", cube, tranches(ne, P)},
                                  {"cube en tourniquet", cube, tourniquet},
                                  {"cube en tourniquet, proprietaires mixtes", cube, tourniquet, Proprietaires::mixtes}};
  if (P > 1) cas.push_back({"dernier processus sans element", cube, tranches(ne, P - 1)});
  return cas;
}

// Whole-mesh node of every local node of a part (local number from 1).
std::vector<int> globaux(const PartieEssai& p)
{
  std::vector<int> g(p.noeudsGlobaux.begin(), p.noeudsGlobaux.end());
  g.insert(g.end(), p.recouvrementGlobaux.begin(), p.recouvrementGlobaux.end());
  return g;
}

// The part of this process with the boundary faces of the whole mesh whose
// three nodes it holds appended, so that the in-house system renumbers it.
PartieEssai partieAvecFaces(const CasMaillage& cas, int rang)
{
  PartieEssai p = partieDe(cas, rang);
  const MaillageGenere& g = cas.global;
  const std::vector<int> local = globaux(p);
  std::map<int, int> numeroLocal;
  for (std::size_t k = 1; k < local.size(); ++k) numeroLocal[local[k]] = static_cast<int>(k);
  std::vector<double> x(3, 0.0);
  for (std::size_t k = 1; k < p.noeudsGlobaux.size(); ++k)
    for (int d = 0; d < 3; ++d) x.push_back(g.coordonnees[3 * (p.noeudsGlobaux[k] - 1) + d]);
  std::vector<Paire> t;
  for (int e : p.elementsGlobaux)
    for (int v = 0; v < 4; ++v) t.push_back(p.numerotation[g.lignes[4 * e + v]]);
  int nbFaces = 0;
  for (int f = g.nbLignes() - g.nbFaces; f < g.nbLignes(); ++f) {
    const int* face = g.lignes.data() + 4 * f;
    if (!numeroLocal.count(face[0]) || !numeroLocal.count(face[1]) || !numeroLocal.count(face[2])) continue;
    for (int v = 0; v < 3; ++v) t.push_back(p.numerotation[face[v]]);
    t.push_back(p.numerotation[face[0]]);
    ++nbFaces;
  }
  const int nbNoeuds = static_cast<int>(p.noeudsGlobaux.size()) - 1;
  const int nbElements = static_cast<int>(p.elementsGlobaux.size());
  p.maillage = std::make_unique<MaillageTEssai>(1, rang, nbNoeuds, 3, nbElements + nbFaces, 4, nbFaces, x.data(),
                                                t.data(), nullptr, nullptr);
  p.installeRecouvrement();
  return p;
}

// Every local element into the system, in local numbers from 0.
void assembleElements(SystemeLineaire& s, const PartieEssai& p, const MaillageGenere& g)
{
  const KvPartitionnement::MaillageT& T = *p.maillage;
  std::vector<double> a, b;
  for (int e = 0; e < T.nbElementsLocaux(); ++e) {
    std::vector<int> sommets(4), locaux(4);
    for (int i = 0; i < 4; ++i) {
      sommets[i] = g.lignes[4 * p.elementsGlobaux[e] + i];
      const Paire q = T.connectivite()[4 * e + i];
      locaux[i] = T.numeroLocalNoeud(q.numero, q.proc) - 1;
    }
    essai::elementMaison(sommets, a, b);
    s.ajoute_a_loc(4, locaux.data(), 4, locaux.data(), a.data());
    s.ajoute_b_loc(4, locaux.data(), b.data());
  }
  s.assemble(0);
}

// Right-hand side and product x -> A x of the whole mesh, summed element by
// element; node g's values at 4 (g - 1).
void oracle(const MaillageGenere& g, std::vector<double>& b, std::vector<double>& y,
            double (*x)(int, int) = valeurX)
{
  b.assign(4 * static_cast<std::size_t>(g.nbNoeuds), 0.0);
  y.assign(b.size(), 0.0);
  std::vector<double> a, be;
  for (int e = 0; e < g.nbLignes() - g.nbFaces; ++e) {
    const std::vector<int> s(g.lignes.begin() + 4 * e, g.lignes.begin() + 4 * e + 4);
    essai::elementMaison(s, a, be);
    for (int i = 0; i < 4; ++i)
      for (int u = 0; u < 4; ++u) {
        b[4 * (s[i] - 1) + u] += be[4 * i + u];
        for (int j = 0; j < 4; ++j)
          for (int v = 0; v < 4; ++v) y[4 * (s[i] - 1) + u] += a[16 * (4 * i + j) + 4 * u + v] * x(s[j], v);
      }
  }
}

// The in-house right-hand side and product over every local node, against
// the whole-mesh oracle; returns the product in local order.
std::vector<double> verifieMaison(SLNuvRenumeroteMaison& s, const PartieEssai& p, const MaillageGenere& g)
{
  std::vector<double> b, y;
  oracle(g, b, y);
  const std::vector<int> local = globaux(p);
  const int n = s.donneNumNoeuds();
  EXPECT_EQ(n + 1, static_cast<int>(local.size()));
  std::vector<double> rhs(4 * static_cast<std::size_t>(n)), x(rhs.size()), produit(rhs.size());
  s.get_second_membre(rhs.data(), 0);
  for (int k = 1; k <= n; ++k)
    for (int u = 0; u < 4; ++u) {
      x[4 * (s.donneNewnum()[k] - 1) + u] = valeurX(local[k], u);
      EXPECT_NEAR(rhs[4 * (k - 1) + u], b[4 * (local[k] - 1) + u], 1e-9) << "node " << local[k];
    }
  s.produitMatriceVecteur(s.donneHess().data(), x.data(), produit.data());
  std::vector<double> enOrdreLocal(produit.size());
  for (int k = 1; k <= n; ++k)
    for (int u = 0; u < 4; ++u) {
      enOrdreLocal[4 * (k - 1) + u] = produit[4 * (s.donneNewnum()[k] - 1) + u];
      EXPECT_NEAR(enOrdreLocal[4 * (k - 1) + u], y[4 * (local[k] - 1) + u], 1e-8) << "node " << local[k];
    }
  return enOrdreLocal;
}

} // namespace

TEST(SLNuvRenumeroteMaisonPar, MatchesTheDistributedPetscSystem)
{
  for (const CasMaillage& cas : casTetraedres(false)) {
    if (cas.nom == std::string("dernier processus sans element")) continue;
    SCOPED_TRACE(cas.nom);
    PartieSysteme s = essai::prepareSysteme(cas);
    SLNuvRenumeroteMaison maison;
    maison.init_systeme(4, &s.T(), 0, 0, nullptr, nullptr, nullptr);
    ASSERT_EQ(maison.allocate_systeme(0), 0);
    assembleElements(maison, s.partie, cas.global);
    const std::vector<double> produit = verifieMaison(maison, s.partie, cas.global);

    SLNuvPetscPar petsc;
    petsc.init_systeme(4, &s.T(), 0, 0, nullptr, nullptr, nullptr);
    ASSERT_EQ(petsc.allocate_systeme(0), 0);
    petsc.annule(0);
    assembleElements(petsc, s.partie, cas.global);
    ContextePetsc& c = *petsc.donneContextePetsc();
    Vec x, y;
    VecDuplicate(c.x, &x);
    VecDuplicate(c.x, &y);
    PetscScalar* v;
    VecGetArray(x, &v);
    const int n = s.T().donneNbNoeuds();
    for (int k = 1; k <= n; ++k)
      for (int u = 0; u < 4; ++u) v[4 * (k - 1) + u] = valeurX(s.partie.noeudsGlobaux[k], u);
    VecRestoreArray(x, &v);
    ASSERT_EQ(MatMult(c.A, x, y), 0);
    const PetscScalar *py, *pb;
    VecGetArrayRead(y, &py);
    VecGetArrayRead(c.b, &pb);
    std::vector<double> rhs(4 * static_cast<std::size_t>(maison.donneNumNoeuds()));
    maison.get_second_membre(rhs.data(), 0);
    for (int i = 0; i < 4 * n; ++i) {
      EXPECT_NEAR(produit[i], py[i], 1e-9 * (1 + std::fabs(py[i]))) << "own value " << i;
      EXPECT_NEAR(rhs[i], pb[i], 1e-12 * (1 + std::fabs(pb[i]))) << "own value " << i;
    }
    VecRestoreArrayRead(y, &py);
    VecRestoreArrayRead(c.b, &pb);
    VecDestroy(&x);
    VecDestroy(&y);
  }
}

// A right-hand side that is not a number at one node of the last process
// only: every process ends every attempt at its first iteration, together,
// and the solve says it did not converge.
TEST(SLNuvRenumeroteMaisonPar, NotANumberOnOneProcessEndsTheSolveEverywhere)
{
  const CasMaillage cas = casTetraedres(false).front();
  for (int code : {-1, 0, 2, 4}) {
    SCOPED_TRACE("code " + std::to_string(code));
    PartieSysteme s = essai::prepareSysteme(cas);
    SLNuvRenumeroteMaison maison;
    maison.init_systeme(4, &s.T(), 0, 0, nullptr, nullptr, nullptr);
    ASSERT_EQ(maison.allocate_systeme(0), 0);
    assembleElements(maison, s.partie, cas.global);
    if (rangEssai() == nbProcsEssai() - 1 && maison.donneNbNoeudsPropres() > 0)
      maison.donneGrad()[4 * static_cast<std::size_t>(maison.donneNewnum()[1] - 1)] = std::nan("");
    maison.setPreconditionneur(code);
    std::vector<double> x(4 * static_cast<std::size_t>(maison.donneNbNoeudsPropres()) + 1, 0.0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(maison.Resoudre(x.data()), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_LE(maison.getNombreIterations(), 8);
    EXPECT_EQ(maison.getCodeDeConvergence(), -3);
    EXPECT_EQ(essai::maximum(maison.getNombreIterations()), maison.getNombreIterations());
  }
}

TEST(SLNuvRenumeroteMaisonPar, RenumberedPartsGiveTheSameSystem)
{
  for (const CasMaillage& cas : casTetraedres(true)) {
    SCOPED_TRACE(cas.nom);
    PartieEssai p = partieAvecFaces(cas, rangEssai());
    SLNuvRenumeroteMaison maison;
    maison.init_systeme(4, p.maillage.get(), 0, 0, nullptr, nullptr, nullptr);
    ASSERT_EQ(maison.allocate_systeme(0), 0);
    assembleElements(maison, p, cas.global);
    verifieMaison(maison, p, cas.global);
    // Own nodes weigh 1 and ghosts 0 at their new positions.
    for (int k = 1; k <= maison.donneNumNoeuds(); ++k)
      EXPECT_EQ(maison.donneWeight()[maison.donneNewnum()[k] - 1], k <= maison.donneNbNoeudsPropres() ? 1 : 0);
    // At least one process narrowed its band (the whole mesh on one process).
    int renumerote = 0;
    for (int k = 1; k <= maison.donneNumNoeuds(); ++k) renumerote |= maison.donneNewnum()[k] != k;
    const int unAuMoins = essai::maximum(renumerote);
    if (cas.nom == std::string("cube en tranches")) {
      EXPECT_EQ(unAuMoins, 1);
    }
  }
}

TEST(SLNuvRenumeroteMaisonPar, InterfaceSumsReachEveryCopyWhateverTheMessageLimit)
{
  const int P = nbProcsEssai(), rang = rangEssai();
  const long long limiteParDefaut = contexteParallele->tailleMaxMessage();
  for (const CasMaillage& cas : casTetraedres(true)) {
    SCOPED_TRACE(cas.nom);
    PartieEssai p = partieAvecFaces(cas, rang);
    SLNuvRenumeroteMaison s;
    s.init_systeme(4, p.maillage.get(), 0, 0, nullptr, nullptr, nullptr);
    s.allocate_systeme(0);
    const std::vector<int> local = globaux(p);
    const int n = s.donneNumNoeuds();
    // Sum of (rank + 1) over the processes that hold each node.
    std::vector<int> poids(cas.global.nbNoeuds + 1, 0);
    std::vector<std::set<int>> detenteurs(cas.global.nbNoeuds + 1);
    for (int e = 0; e < cas.global.nbLignes() - cas.global.nbFaces; ++e)
      for (int v = 0; v < 4; ++v) detenteurs[cas.global.lignes[4 * e + v]].insert(cas.procs[e]);
    for (int g = 1; g <= cas.global.nbNoeuds; ++g)
      for (int q : detenteurs[g]) poids[g] += q + 1;

    // The longest message of an exchange of a values per node.
    const auto plusLong = [&](int a) {
      int m = 0;
      std::map<int, int> parProprietaire;
      for (const Paire& q : p.recouvrement) ++parProprietaire[q.proc];
      for (const auto& [q, nombre] : parProprietaire) m = std::max(m, nombre * (a + 1));
      return essai::maximum(m);
    };
    for (int a : {1, 4, 10, 16}) {
      struct Limite {
        const char* nom;
        long long octets;
        int cycles; // per phase, when an interface exists
      };
      const int exact = plusLong(a);
      for (const Limite& l : {Limite{"par defaut", limiteParDefaut, 1}, Limite{"une valeur par message", 32, -1},
                               Limite{"le plus long message tout juste", 32LL * std::max(exact, 1), 2}}) {
        SCOPED_TRACE(std::string(l.nom) + ", valeurs par noeud " + std::to_string(a));
        contexteParallele->fixeTailleMaxMessage(l.octets);
        const auto valeur = [&](int g, int c) { return g + 0.01 * c; };
        std::vector<double> v(static_cast<std::size_t>(a) * n);
        for (int k = 1; k <= n; ++k)
          for (int c = 0; c < a; ++c) {
            const double x = valeur(local[k], c) * (rang + 1);
            if (a == 16)
              s.donneHess()[16 * static_cast<std::size_t>(s.donnePosDiag()[s.donneNewnum()[k] - 1]) + c] = x;
            else
              v[static_cast<std::size_t>(a) * (s.donneNewnum()[k] - 1) + c] = x;
          }
        const long long avant = statistiquesEchanges().collectives;
        if (a == 16)
          s.sommeBlocsDiagonauxInterface();
        else
          s.sommeInterface(a, v.data());
        const long long collectives = statistiquesEchanges().collectives - avant;
        if (P == 1) {
          EXPECT_EQ(collectives, 0);
        } else if (l.cycles > 0 && exact > 0) {
          EXPECT_EQ(collectives, 2 * l.cycles);
        }
        for (int k = 1; k <= n; ++k)
          for (int c = 0; c < a; ++c) {
            const double lu = a == 16 ? s.donneHess()[16 * static_cast<std::size_t>(
                                                          s.donnePosDiag()[s.donneNewnum()[k] - 1]) + c]
                                      : v[static_cast<std::size_t>(a) * (s.donneNewnum()[k] - 1) + c];
            const double attendu = valeur(local[k], c) * poids[local[k]];
            EXPECT_NEAR(lu, attendu, 1e-12 * (1 + std::fabs(attendu))) << "node " << local[k] << " value " << c;
          }
      }
    }
    contexteParallele->fixeTailleMaxMessage(limiteParDefaut);
  }
}

// The product with ones gives the row sums of the whole mesh's matrix at
// every copy of a node, in the local order, and their global norm.
TEST(SLNuvRenumeroteMaisonPar, ProductWithOnesGivesTheRowSums)
{
  for (const CasMaillage& cas : casTetraedres(true)) {
    SCOPED_TRACE(cas.nom);
    PartieEssai p = partieAvecFaces(cas, rangEssai());
    SLNuvRenumeroteMaison s;
    s.init_systeme(4, p.maillage.get(), 0, 0, nullptr, nullptr, nullptr);
    ASSERT_EQ(s.allocate_systeme(0), 0);
    assembleElements(s, p, cas.global);
    std::vector<double> b, sommes;
    oracle(cas.global, b, sommes, [](int, int) { return 1.0; });
    double carres = 0.0;
    for (double v : sommes) carres += v * v;
    const std::vector<int> local = globaux(p);
    std::vector<double> v(4 * static_cast<std::size_t>(s.donneNumNoeuds()));
    const double norme = s.produitParVecteurBloc(-1, 0, 0, 0, nullptr, v.data());
    EXPECT_NEAR(norme, std::sqrt(carres), 1e-12 * std::sqrt(carres));
    for (int k = 1; k <= s.donneNumNoeuds(); ++k)
      for (int u = 0; u < 4; ++u) {
        const double attendu = sommes[4 * (local[k] - 1) + u];
        EXPECT_NEAR(v[4 * (k - 1) + u], attendu, 1e-10 * (1 + std::fabs(attendu))) << "node " << local[k];
      }
  }
}

// The local numbering kept: the same system as the renumbered one, the same
// solution, and the band said before and after by every process.
TEST(SLNuvRenumeroteMaisonPar, IdentityNumberingSolvesTheSameSystem)
{
  for (const CasMaillage& cas : casTetraedres(true)) {
    SCOPED_TRACE(cas.nom);
    PartieEssai p = partieAvecFaces(cas, rangEssai());
    SLNuvRenumeroteMaison renumerote, identite;
    renumerote.init_systeme(4, p.maillage.get(), 0, 0, nullptr, nullptr, nullptr);
    identite.init_systeme(4, p.maillage.get(), 0, 0, nullptr, nullptr, nullptr);
    testing::internal::CaptureStdout();
    identite.renumeroteIdentite(p.maillage.get());
    const std::string lignes = testing::internal::GetCapturedStdout();
    const int n = identite.donneNumNoeuds();
    for (int k = 0; k <= n; ++k) EXPECT_EQ(identite.donneNewnum()[k], k);
    for (int k = 1; k <= n; ++k) EXPECT_EQ(identite.donneWeight()[k - 1], k <= identite.donneNbNoeudsPropres() ? 1 : 0);
    const int bande = identite.largeurDeBandeMaillageT(p.maillage.get());
    EXPECT_EQ(lignes, "LARGEUR DE BANDE INITIALE : " + std::to_string(bande) + "\nLARGEUR DE BANDE FINALE : " +
                          std::to_string(bande) + "\n");

    std::vector<std::vector<double>> solutions;
    for (SLNuvRenumeroteMaison* s : {&renumerote, &identite}) {
      ASSERT_EQ(s->allocate_systeme(0), 0);
      assembleElements(*s, p, cas.global);
      verifieMaison(*s, p, cas.global);
      solutions.emplace_back(4 * static_cast<std::size_t>(s->donneNbNoeudsPropres()) + 1, 0.0);
      testing::internal::CaptureStdout();
      EXPECT_EQ(s->Resoudre(solutions.back().data()), 0);
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(s->getCodeDeConvergence(), 3);
    }
    double ecart = 0.0, norme = 0.0;
    for (std::size_t i = 0; i + 1 < solutions[0].size(); ++i) {
      ecart = std::max(ecart, std::fabs(solutions[0][i] - solutions[1][i]));
      norme = std::max(norme, std::fabs(solutions[0][i]));
    }
    EXPECT_LE(ecart, 1e-6 * (1 + norme));
  }
}

// The strip of three tetrahedra of the sequential test, held whole by the
// first process: its band and mean worked by hand, before the set-up (local
// numbers) and after it (the Cuthill-McKee numbers); the other processes
// hold no element.
TEST(SLNuvRenumeroteMaisonPar, BandStatisticsOfTheLocalNodes)
{
  MaillageGenere g;
  g.nbNoeuds = 6;
  g.dimension = 3;
  g.nbSommets = 4;
  // Volume rows, then the boundary faces (three nodes and a fourth entry).
  g.lignes = {1, 6, 2, 5, 6, 2, 5, 3, 2, 5, 3, 4, 1, 6, 2, 0, 1, 6, 5, 0, 1, 2, 5, 0, 6, 2, 3, 0,
              6, 5, 3, 0, 2, 5, 4, 0, 2, 3, 4, 0, 5, 3, 4, 0};
  g.nbFaces = 8;
  g.coordonnees.resize(18);
  for (int i = 0; i < 6; ++i) g.coordonnees[3 * i] = i;
  const CasMaillage cas{"rangee", g, std::vector<int>(3, 0)};
  PartieEssai p = partieAvecFaces(cas, rangEssai());
  const bool premier = rangEssai() == 0;
  SLNuvRenumeroteMaison s;
  int moyenne = -7;
  EXPECT_EQ(s.statistiquesBandeMaillageT(p.maillage.get(), &moyenne), premier ? 5 : -1);
  EXPECT_EQ(moyenne, premier ? 2 : 0);
  s.init_systeme(4, p.maillage.get(), 0, 0, nullptr, nullptr, nullptr);
  moyenne = -7;
  EXPECT_EQ(s.statistiquesBandeMaillageT(p.maillage.get(), &moyenne), premier ? 4 : -1);
  EXPECT_EQ(moyenne, premier ? 3 : 0);
}
