// Reassembly into the pattern of an earlier assembly: a system assembled
// step after step (values changing at every step, sometimes the calls too)
// must hold, after every step, the matrix and right-hand side that a new
// system assembled once with the same calls holds. The new system is the
// oracle: without its per-row counts, its one assembly takes the plain road,
// every value through PETSc; the systems under test sum their first
// assembly's own rows apart. One test compares every entry, by whole-mesh
// node numbers, with the sums of the whole mesh's element calls.
#include <petscsys.h>

#include "SystemeParEssai.h"

#include "resolution/AssembleurLocalPetsc.h"
#include "resolution/ContextePetsc.h"
#include "resolution/ReassemblageDirect.h"
#include "resolution/TamponAssemblage.h"
#include "resolution/SLNuvPetscPar.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace NuvSystemeLineaire;
using essai::PartieSysteme;
using Paire = KvPartitionnement::PairOO<int, int>;

namespace {

// Before MPI, as at start-up: the assemblers the systems ask for by name.
struct Silence {
  Silence()
  {
    modeVerbeux = false;
    enregistreAssembleursPetsc();
  }
};
const Silence silence;

// What one step gives the system besides new values.
enum class Appels {
  memes,     // every element, as at the first step
  renverses, // each element lists its vertices in the opposite order
  retires,   // every third element drops its last vertex (-1)
  couplage,  // one more call, coupling two nodes no element couples
  repetes,   // each element lists its second vertex again at the end
  longs,     // each element lists its vertices three times over
};

// Entry (r, c) of the block coupling node gi with node gj at a step:
// non-symmetric, and not a multiple of the previous step's.
double valeur(int gi, int gj, int r, int c, int pas)
{
  const double base = gi == gj && r == c ? 10.0 + 0.01 * gi : -1.0 + 0.001 * (7 * gi + gj) + 0.1 * r - 0.05 * c;
  return base * (1.0 + 0.25 * pas) + 0.01 * pas * (gi - 2 * gj + r);
}

// Every local element of this process in its local numbering, then the
// final assembly; the values are those of whole-mesh nodes, so that every
// process count gives the same matrix.
void assemble(SystemeLineaire& systeme, PartieSysteme& s, int bs, int pas, Appels appels)
{
  KvPartitionnement::MaillageT& T = s.T();
  const int nv = T.donneNbSommets();
  std::vector<double> a, b;
  auto ajoute = [&](const std::vector<int>& globaux, std::vector<int>& locaux) {
    const int n = static_cast<int>(locaux.size());
    a.assign(static_cast<std::size_t>(n * n * bs * bs), 0.0);
    b.assign(static_cast<std::size_t>(n * bs), 0.0);
    for (int i = 0; i < n; ++i) {
      for (int c = 0; c < bs; ++c) b[i * bs + c] = 1.0 + 0.5 * globaux[i] - 0.25 * c + pas;
      for (int j = 0; j < n; ++j)
        for (int r = 0; r < bs; ++r)
          for (int c = 0; c < bs; ++c) a[bs * bs * (n * i + j) + r * bs + c] = valeur(globaux[i], globaux[j], r, c, pas);
    }
    EXPECT_EQ(systeme.ajoute_a_loc(n, locaux.data(), n, locaux.data(), a.data()), 0);
    EXPECT_EQ(systeme.ajoute_b_loc(n, locaux.data(), b.data()), 0);
  };
  const MaillageGenere& entier = s.cas.global;
  for (int e = 0; e < T.nbElementsLocaux(); ++e) {
    const int ge = s.partie.elementsGlobaux[e];
    std::vector<int> globaux(entier.lignes.begin() + ge * nv, entier.lignes.begin() + (ge + 1) * nv), locaux(nv);
    for (int i = 0; i < nv; ++i) {
      const Paire p = T.connectivite()[e * nv + i];
      locaux[i] = T.numeroLocalNoeud(p.numero, p.proc) - 1;
    }
    if (appels == Appels::renverses) {
      std::reverse(globaux.begin(), globaux.end());
      std::reverse(locaux.begin(), locaux.end());
    }
    if (appels == Appels::retires && s.partie.elementsGlobaux[e] % 3 == 0) locaux.back() = -1;
    // A node twice in one call: its row and its column receive twice.
    if (appels == Appels::repetes) {
      globaux.push_back(globaux[1]);
      locaux.push_back(locaux[1]);
    }
    // More columns than an element usually has (nine or twelve), each
    // vertex three times.
    if (appels == Appels::longs)
      for (int fois = 0; fois < 2; ++fois)
        for (int i = 0; i < nv; ++i) {
          globaux.push_back(globaux[i]);
          locaux.push_back(locaux[i]);
        }
    ajoute(globaux, locaux);
  }
  // The first and the last own node: apart in the larger parts of the cases.
  const int n = T.donneNbNoeuds();
  if (appels == Appels::couplage && n > 1) {
    std::vector<int> locaux{0, n - 1};
    std::vector<int> globaux{s.partie.noeudsGlobaux[1], s.partie.noeudsGlobaux[n]};
    ajoute(globaux, locaux);
  }
  EXPECT_EQ(systeme.assemble(0), 0);
}

// y = A x for x_i = sin(i + 1), and b, this process's part of both.
std::vector<double> produitEtSecondMembre(SLNuvPetscPar& systeme)
{
  ContextePetsc& c = *systeme.donneContextePetsc();
  Vec x = nullptr, y = nullptr;
  VecDuplicate(c.b, &x);
  VecDuplicate(c.b, &y);
  PetscInt debut = 0, fin = 0;
  VecGetOwnershipRange(x, &debut, &fin);
  for (PetscInt i = debut; i < fin; ++i) VecSetValue(x, i, std::sin(static_cast<double>(i + 1)), INSERT_VALUES);
  VecAssemblyBegin(x);
  VecAssemblyEnd(x);
  EXPECT_EQ(MatMult(c.A, x, y), 0);
  std::vector<double> resultat;
  const PetscScalar* v;
  VecGetArrayRead(y, &v);
  resultat.assign(v, v + (fin - debut));
  VecRestoreArrayRead(y, &v);
  VecGetArrayRead(c.b, &v);
  resultat.insert(resultat.end(), v, v + (fin - debut));
  VecRestoreArrayRead(c.b, &v);
  VecDestroy(&x);
  VecDestroy(&y);
  return resultat;
}

// Largest difference over every process, relative to the largest value.
double ecartRelatif(const std::vector<double>& a, const std::vector<double>& b)
{
  double e[2] = {a.size() == b.size() ? 0.0 : 1.0, 0.0};
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    e[0] = std::max(e[0], std::fabs(a[i] - b[i]));
    e[1] = std::max(e[1], std::fabs(b[i]));
  }
  MPI_Allreduce(MPI_IN_PLACE, e, 2, MPI_DOUBLE, MPI_MAX, PETSC_COMM_WORLD);
  return e[0] / std::max(e[1], 1e-300);
}

struct Stockage {
  const char* nom;
  int bs;
  int assemblageBloc;
};

// Point matrices of one and of four values per node, and a block matrix.
const Stockage stockages[] = {{"points, bs 1", 1, 1}, {"blocs, bs 4", 4, 1}, {"points, bs 4", 4, 0}};

void metEnPlace(SLNuvPetscPar& systeme, PartieSysteme& s, const Stockage& st)
{
  systeme.setAssemblageBloc(st.assemblageBloc);
  ASSERT_EQ(systeme.init_systeme(st.bs, &s.T(), 0, 0, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(systeme.allocate_systeme(0), 0);
}

// The oracle of one step: a new system, assembled once by the plain road.
std::vector<double> attendu(PartieSysteme& s, const Stockage& st, int pas, Appels appels)
{
  SLNuvPetscPar neuf;
  metEnPlace(neuf, s, st);
  neuf.donneContextePetsc()->libereCompteursParLigne();
  EXPECT_EQ(neuf.annule(0), 0);
  assemble(neuf, s, st.bs, pas, appels);
  EXPECT_EQ(neuf.donneReassemblage()->donneNbAssemblagesDirects(), 0);
  EXPECT_EQ(neuf.donneTampon()->donneNbAssemblagesTamponnes(), 0);
  return produitEtSecondMembre(neuf);
}

long long minimum(long long v)
{
  MPI_Allreduce(MPI_IN_PLACE, &v, 1, MPI_LONG_LONG, MPI_MIN, PETSC_COMM_WORLD);
  return v;
}

// Entry (whole-mesh row node, row component, whole-mesh column node, column
// component) -> value.
using Entrees = std::map<std::array<int, 4>, double>;

// The matrix of one step summed straight from the whole mesh's element
// lists, the calls made the same way as assemble() makes them on every
// process: the oracle of every entry, whatever the process count.
Entrees entreesAttendues(PartieSysteme& s, int bs, int pas, Appels appels)
{
  const MaillageGenere& entier = s.cas.global;
  const int nv = entier.nbSommets;
  Entrees e;
  auto ajoute = [&](const std::vector<int>& globaux, const std::vector<bool>& gardes) {
    const std::size_t n = globaux.size();
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) {
        if (!gardes[i] || !gardes[j]) continue;
        for (int r = 0; r < bs; ++r)
          for (int c = 0; c < bs; ++c) e[{globaux[i], r, globaux[j], c}] += valeur(globaux[i], globaux[j], r, c, pas);
      }
  };
  for (int ge = 0; ge < s.NE; ++ge) {
    std::vector<int> globaux(entier.lignes.begin() + ge * nv, entier.lignes.begin() + (ge + 1) * nv);
    std::vector<bool> gardes(globaux.size(), true);
    if (appels == Appels::retires && ge % 3 == 0) gardes.back() = false;
    if (appels == Appels::repetes) {
      globaux.push_back(globaux[1]);
      gardes.push_back(true);
    }
    if (appels == Appels::longs)
      for (int fois = 0; fois < 2; ++fois)
        for (int i = 0; i < nv; ++i) {
          globaux.push_back(globaux[i]);
          gardes.push_back(true);
        }
    ajoute(globaux, gardes);
  }
  // Every process's coupling of its first and last own node.
  if (appels == Appels::couplage) {
    const int n = s.T().donneNbNoeuds();
    int paire[2] = {-1, -1};
    if (n > 1) {
      paire[0] = s.partie.noeudsGlobaux[1];
      paire[1] = s.partie.noeudsGlobaux[n];
    }
    std::vector<int> paires(2 * static_cast<std::size_t>(nbProcsEssai()));
    MPI_Allgather(paire, 2, MPI_INT, paires.data(), 2, MPI_INT, PETSC_COMM_WORLD);
    for (std::size_t q = 0; q < paires.size(); q += 2)
      if (paires[q] >= 0) ajoute({paires[q], paires[q + 1]}, {true, true});
  }
  return e;
}

// This process's rows of the matrix against the oracle, entry by entry: every
// expected entry there with its value (none lost, none at another's place),
// any other entry zero. The number of faults over every process.
int defautsEntrees(SLNuvPetscPar& systeme, PartieSysteme& s, int bs, const Entrees& attendues)
{
  Mat A = systeme.donneContextePetsc()->A;
  std::vector<int> noeudDuBloc(static_cast<std::size_t>(s.N), 0);
  for (int g = 1; g <= s.N; ++g) noeudDuBloc[s.petscNoeud[g]] = g;
  PetscInt debut = 0, fin = 0;
  MatGetOwnershipRange(A, &debut, &fin);
  int defauts = 0;
  auto signale = [&](const char* quoi, PetscInt ligne, PetscInt colonne) {
    if (++defauts <= 3)
      std::fprintf(stderr, "rang %d : %s, ligne PETSc %d colonne %d\n", s.rang(), quoi, static_cast<int>(ligne),
                   static_cast<int>(colonne));
  };
  for (PetscInt R = debut; R < fin; ++R) {
    const int gi = noeudDuBloc[R / bs], r = static_cast<int>(R % bs);
    PetscInt n = 0;
    const PetscInt* colonnes = nullptr;
    const PetscScalar* valeurs = nullptr;
    MatGetRow(A, R, &n, &colonnes, &valeurs);
    long long trouvees = 0;
    for (PetscInt k = 0; k < n; ++k) {
      const int gj = noeudDuBloc[colonnes[k] / bs], c = static_cast<int>(colonnes[k] % bs);
      const auto a = attendues.find({gi, r, gj, c});
      // An entry an earlier step opened stays in the pattern, zeroed.
      if (a == attendues.end()) {
        if (valeurs[k] != 0.0) signale("valeur hors des entrees attendues", R, colonnes[k]);
        continue;
      }
      ++trouvees;
      if (std::fabs(valeurs[k] - a->second) > 1e-13 * std::max(1.0, std::fabs(a->second)))
        signale(("valeur " + std::to_string(valeurs[k]) + " pour " + std::to_string(a->second)).c_str(), R, colonnes[k]);
    }
    const auto premiere = attendues.lower_bound({gi, r, 0, 0});
    const auto apres = attendues.lower_bound({gi, r + 1, 0, 0});
    if (std::distance(premiere, apres) != trouvees) signale("entree perdue", R, -1);
    MatRestoreRow(A, R, &n, &colonnes, &valeurs);
  }
  MPI_Allreduce(MPI_IN_PLACE, &defauts, 1, MPI_INT, MPI_SUM, PETSC_COMM_WORLD);
  return defauts;
}
} // namespace

// The third assembly of unchanged calls on is direct; calls that change, an
// entry the pattern lacks, vertices left out: the step is still right, and
// the places are found again from the new calls.
TEST(ReassemblageDirect, EveryStepEqualsANewSystem)
{
  using A = Appels;
  struct Suite {
    const char* nom;
    std::vector<Appels> pas;
    long long directs; // assemblies that went straight to their places
    bool motifExact;   // the first step's rows hold exactly their counted entries
  };
  const Suite suites[] = {
      {"appels inchanges", {A::memes, A::memes, A::memes, A::memes, A::memes}, 3, true},
      {"ordre des sommets change", {A::memes, A::memes, A::memes, A::renverses, A::renverses, A::renverses, A::memes}, 2,
       true},
      {"sommets retires", {A::memes, A::memes, A::memes, A::retires, A::memes}, 1, true},
      {"entree hors du motif", {A::memes, A::memes, A::memes, A::couplage, A::memes, A::memes, A::memes}, 3, true},
      {"sommets retires au premier pas", {A::retires, A::retires, A::retires}, 1, false},
      {"entree hors des comptes au premier pas", {A::couplage, A::couplage, A::couplage}, 1, false},
      {"sommet repete dans un appel", {A::repetes, A::repetes, A::repetes, A::memes, A::memes}, 1, true},
      {"appels de neuf colonnes et plus", {A::longs, A::longs, A::longs}, 1, true},
  };
  for (const CasMaillage& cas : essai::casSystemePar()) {
    PartieSysteme s = essai::prepareSysteme(cas);
    for (const Stockage& st : stockages)
      for (const Suite& suite : suites) {
        SLNuvPetscPar systeme;
        metEnPlace(systeme, s, st);
        for (std::size_t k = 0; k < suite.pas.size(); ++k) {
          SCOPED_TRACE(cas.nom + ", " + st.nom + ", " + suite.nom + ", pas " + std::to_string(k));
          const int pas = static_cast<int>(k);
          ASSERT_EQ(systeme.annule(0), 0);
          assemble(systeme, s, st.bs, pas, suite.pas[k]);
          const double ecart = ecartRelatif(produitEtSecondMembre(systeme), attendu(s, st, pas, suite.pas[k]));
          EXPECT_LT(ecart, 1e-14);
          // A first assembly whose rows are the whole pattern sums every
          // entry in PETSc's order: the same bits.
          if (k == 0 && suite.motifExact) {
            EXPECT_EQ(ecart, 0.0);
          }
        }
        SCOPED_TRACE(cas.nom + ", " + st.nom + ", " + suite.nom);
        EXPECT_EQ(minimum(systeme.donneReassemblage()->donneNbAssemblagesDirects()), suite.directs);
        // Only the first assembly of a point matrix in the node-block layout
        // sums its rows apart, on a process that owns rows.
        const bool tampon = st.assemblageBloc == 1 && st.bs == 1 && systeme.donneContextePetsc()->nbBlocs > 0;
        EXPECT_EQ(systeme.donneTampon()->donneNbAssemblagesTamponnes(), tampon ? 1 : 0);
        // A first step whose rows hold exactly their counted entries, with
        // those other processes deliver at the assembly, gives PETSc its
        // whole pattern at once on every process. Rows short of their counts
        // or beyond them take PETSc's insertion (on one process always; on
        // several, where the rows hit are).
        if (suite.motifExact || nbProcsEssai() == 1) {
          EXPECT_EQ(systeme.donneTampon()->donneNbMotifsPoses(), tampon && suite.motifExact ? 1 : 0);
        }
      }
  }
}

// Entry by entry, by whole-mesh numbers: the first assembly (own rows summed
// apart), the second (places found), the third on (straight to the places),
// an assembly that opens entries the pattern lacks, and the steps after it,
// each against the matrix summed from the whole mesh.
TEST(ReassemblageDirect, EveryEntryAtItsPlace)
{
  using A = Appels;
  struct Suite {
    const char* nom;
    std::vector<Appels> pas;
  };
  const Suite suites[] = {
      {"motif garde puis ouvert", {A::memes, A::memes, A::memes, A::couplage, A::memes, A::memes, A::memes}},
      {"sommets retires au premier pas puis rendus", {A::retires, A::retires, A::retires, A::memes}},
      {"sommets rendus au deuxieme pas", {A::retires, A::memes}},
      {"sommet repete au premier pas", {A::repetes, A::repetes, A::repetes}},
      {"neuf colonnes et plus au premier pas", {A::longs, A::longs, A::longs}},
  };
  for (const CasMaillage& cas : essai::casSystemePar()) {
    PartieSysteme s = essai::prepareSysteme(cas);
    for (const Stockage& st : stockages)
      for (const Suite& suite : suites) {
        SLNuvPetscPar systeme;
        metEnPlace(systeme, s, st);
        for (std::size_t k = 0; k < suite.pas.size(); ++k) {
          SCOPED_TRACE(cas.nom + ", " + st.nom + ", " + suite.nom + ", pas " + std::to_string(k));
          const int pas = static_cast<int>(k);
          ASSERT_EQ(systeme.annule(0), 0);
          assemble(systeme, s, st.bs, pas, suite.pas[k]);
          EXPECT_EQ(defautsEntrees(systeme, s, st.bs, entreesAttendues(s, st.bs, pas, suite.pas[k])), 0);
        }
      }
  }
}

// A new set-up (another mesh, as after remeshing) or a new allocation gives
// a new matrix: the places of the old one are never used for it, and its own
// are found from its second assembly (the count goes on from the old one).
TEST(ReassemblageDirect, NewSetUpOrAllocationStartsAgain)
{
  const std::vector<CasMaillage> cas = essai::casSystemePar();
  PartieSysteme premier = essai::prepareSysteme(cas[0]);
  PartieSysteme second = essai::prepareSysteme(cas[2]);
  for (const Stockage& st : stockages) {
    SCOPED_TRACE(st.nom);
    SLNuvPetscPar systeme;
    auto etapes = [&](PartieSysteme& s, int debut) {
      for (int pas = debut; pas < debut + 3; ++pas) {
        ASSERT_EQ(systeme.annule(0), 0);
        assemble(systeme, s, st.bs, pas, Appels::memes);
        EXPECT_LT(ecartRelatif(produitEtSecondMembre(systeme), attendu(s, st, pas, Appels::memes)), 1e-14)
            << "pas " << pas;
      }
    };
    metEnPlace(systeme, premier, st);
    etapes(premier, 0);
    EXPECT_EQ(minimum(systeme.donneReassemblage()->donneNbAssemblagesDirects()), 1);
    metEnPlace(systeme, second, st);
    etapes(second, 3);
    EXPECT_EQ(minimum(systeme.donneReassemblage()->donneNbAssemblagesDirects()), 2);
    // The same numbering, a new matrix.
    ASSERT_EQ(systeme.allocate_systeme(0), 0);
    etapes(second, 6);
    EXPECT_EQ(minimum(systeme.donneReassemblage()->donneNbAssemblagesDirects()), 3);
  }
}

// Counts that a row outgrows (here one block per row, as a count that missed
// a coupling would be): the blocks past the count go to PETSc as they come,
// the others wait in their row, and the first assembly still equals the
// plain road's.
TEST(ReassemblageDirect, FirstAssemblyBeyondItsCounts)
{
  for (const CasMaillage& cas : essai::casSystemePar()) {
    PartieSysteme s = essai::prepareSysteme(cas);
    for (const Stockage& st : stockages) {
      if (st.assemblageBloc != 1 || st.bs != 1) continue;
      for (int compte : {0, 1, 2}) {
        SCOPED_TRACE(cas.nom + ", " + st.nom + ", " + std::to_string(compte) + " bloc(s) par ligne");
        SLNuvPetscPar systeme;
        metEnPlace(systeme, s, st);
        ContextePetsc& c = *systeme.donneContextePetsc();
        ASSERT_TRUE(c.nnzDiagonal);
        for (int i = 0; i < c.nbBlocs; ++i) c.nnzDiagonal[i] = compte;
        if (systeme.donneNumerotation()->nnzHorsDiagonal)
          for (int i = 0; i < c.nbBlocs; ++i) systeme.donneNumerotation()->nnzHorsDiagonal[i] = 0;
        ASSERT_EQ(systeme.annule(0), 0);
        assemble(systeme, s, st.bs, 0, Appels::couplage);
        EXPECT_LT(ecartRelatif(produitEtSecondMembre(systeme), attendu(s, st, 0, Appels::couplage)), 1e-14);
        EXPECT_EQ(systeme.donneTampon()->donneNbAssemblagesTamponnes(), c.nbBlocs > 0 ? 1 : 0);
      }
    }
  }
}
