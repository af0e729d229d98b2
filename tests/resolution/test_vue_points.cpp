// The point view of a block matrix against a point copy of it: every piece
// the view cuts must act as the copy's piece does (A x compared), after new
// values too, whether or not their zeros moved, and for pieces of any shape.
#include "resolution/VuePointsBloc.h"

#include <gtest/gtest.h>
#include <petscksp.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr PetscInt bs = 4;
constexpr PetscInt blocsParProcessus = 5;

int rang()
{
  int r;
  MPI_Comm_rank(PETSC_COMM_WORLD, &r);
  return r;
}

int taille()
{
  int t;
  MPI_Comm_size(PETSC_COMM_WORLD, &t);
  return t;
}

// Block (I, J) of the matrix at a stage: a chain I-1, I, I+1 and a coupling
// to the block half the matrix away (on another process from two on).
// Components 0..2 couple only with themselves among them (as a viscous term
// does): the other entries of that 3 x 3 part are stored zeros, except at
// stage 1, where one of them becomes non-zero in some blocks.
double valeur(PetscInt I, PetscInt J, PetscInt r, PetscInt c, int stade)
{
  if (r < 3 && c < 3 && r != c) return stade == 1 && (I + J) % 3 == 0 && r == 0 && c == 1 ? 0.5 : 0.0;
  const double base = I == J && r == c ? 8.0 + 0.1 * I : 0.3 - 0.01 * (3 * I + J) + 0.07 * r - 0.05 * c;
  return base * (1.0 + 0.5 * stade);
}

// Every owned block row at a stage (the block matrix is built once, its
// values written again at every stage).
void remplit(Mat A, int stade)
{
  const PetscInt N = blocsParProcessus * taille();
  const PetscInt premier = blocsParProcessus * rang();
  for (PetscInt I = premier; I < premier + blocsParProcessus; ++I) {
    std::vector<PetscInt> colonnes = {I};
    if (I > 0) colonnes.push_back(I - 1);
    if (I + 1 < N) colonnes.push_back(I + 1);
    const PetscInt loin = (I + N / 2) % N;
    if (loin != I && loin != I - 1 && loin != I + 1) colonnes.push_back(loin);
    for (PetscInt J : colonnes) {
      double bloc[bs * bs];
      for (PetscInt r = 0; r < bs; ++r)
        for (PetscInt c = 0; c < bs; ++c) bloc[r * bs + c] = valeur(I, J, r, c, stade);
      ASSERT_EQ(MatSetValuesBlocked(A, 1, &I, 1, &J, bloc, INSERT_VALUES), 0);
    }
  }
  ASSERT_EQ(MatAssemblyBegin(A, MAT_FINAL_ASSEMBLY), 0);
  ASSERT_EQ(MatAssemblyEnd(A, MAT_FINAL_ASSEMBLY), 0);
}

Mat matriceBlocs()
{
  Mat A;
  const PetscInt n = blocsParProcessus * bs;
  EXPECT_EQ(MatCreateBAIJ(PETSC_COMM_WORLD, bs, n, n, PETSC_DETERMINE, PETSC_DETERMINE, 4, nullptr, 4, nullptr, &A),
            0);
  return A;
}

// The rows of the owned blocks this process gives to a piece: the listed
// components of every owned block, or, for `irregulier`, of every other one.
IS ensemble(const std::vector<PetscInt>& composantes, bool irregulier = false)
{
  std::vector<PetscInt> lignes;
  const PetscInt premier = blocsParProcessus * rang();
  for (PetscInt i = 0; i < blocsParProcessus; ++i)
    if (!irregulier || i % 2 == 0)
      for (PetscInt c : composantes) lignes.push_back((premier + i) * bs + c);
  IS is;
  EXPECT_EQ(ISCreateGeneral(PETSC_COMM_WORLD, static_cast<PetscInt>(lignes.size()), lignes.data(), PETSC_COPY_VALUES,
                            &is),
            0);
  return is;
}

// |P x - Q x| / |Q x| for an x that differs at every entry.
double ecartProduits(Mat P, Mat Q)
{
  Vec x, yP, yQ;
  EXPECT_EQ(MatCreateVecs(Q, &x, &yQ), 0);
  EXPECT_EQ(VecDuplicate(yQ, &yP), 0);
  PetscInt debut, fin;
  EXPECT_EQ(VecGetOwnershipRange(x, &debut, &fin), 0);
  for (PetscInt i = debut; i < fin; ++i) EXPECT_EQ(VecSetValue(x, i, 1.0 + 0.37 * i - 0.002 * i * i, INSERT_VALUES), 0);
  EXPECT_EQ(VecAssemblyBegin(x), 0);
  EXPECT_EQ(VecAssemblyEnd(x), 0);
  EXPECT_EQ(MatMult(P, x, yP), 0);
  EXPECT_EQ(MatMult(Q, x, yQ), 0);
  PetscReal nQ, ecart;
  EXPECT_EQ(VecNorm(yQ, NORM_2, &nQ), 0);
  EXPECT_EQ(VecAXPY(yP, -1.0, yQ), 0);
  EXPECT_EQ(VecNorm(yP, NORM_2, &ecart), 0);
  VecDestroy(&x);
  VecDestroy(&yP);
  VecDestroy(&yQ);
  return nQ > 0 ? ecart / nQ : ecart;
}

double nonNuls(Mat M)
{
  MatInfo info;
  EXPECT_EQ(MatGetInfo(M, MAT_GLOBAL_SUM, &info), 0);
  return info.nz_used;
}

struct Morceau {
  const char* nom;
  std::vector<PetscInt> lignes, colonnes;
  bool irregulier;
};

const Morceau morceaux[] = {
  {"vitesses", {0, 1, 2}, {0, 1, 2}, false},       {"gradient", {0, 1, 2}, {3}, false},
  {"divergence", {3}, {0, 1, 2}, false},           {"pression", {3}, {3}, false},
  {"composantes_melees", {1, 3}, {0, 2}, false},   {"un_bloc_sur_deux", {0, 1, 2}, {0, 1, 2}, true},
};

TEST(VuePoints, ChaqueMorceauAgitCommeCeluiDeLaCopie)
{
  Mat A = matriceBlocs();
  remplit(A, 0);
  Mat vue;
  ASSERT_EQ(vue_points::cree(A, &vue), 0);
  EXPECT_EQ(vue_points::blocsDe(vue), A);
  EXPECT_EQ(vue_points::blocsDe(A), nullptr);

  std::vector<Mat> pieces;
  for (const Morceau& m : morceaux) {
    SCOPED_TRACE(m.nom);
    IS lignes = ensemble(m.lignes, m.irregulier), colonnes = ensemble(m.colonnes, m.irregulier);
    Mat piece;
    ASSERT_EQ(MatCreateSubMatrix(vue, lignes, colonnes, MAT_INITIAL_MATRIX, &piece), 0);
    pieces.push_back(piece);

    Mat copie, attendue;
    ASSERT_EQ(MatConvert(A, MATAIJ, MAT_INITIAL_MATRIX, &copie), 0);
    ASSERT_EQ(MatCreateSubMatrix(copie, lignes, colonnes, MAT_INITIAL_MATRIX, &attendue), 0);
    EXPECT_LT(ecartProduits(piece, attendue), 1e-14);
    if (!m.irregulier) {
      PetscInt rbs, cbs;
      ASSERT_EQ(MatGetBlockSizes(piece, &rbs, &cbs), 0);
      EXPECT_EQ(rbs, static_cast<PetscInt>(m.lignes.size()));
      EXPECT_EQ(cbs, static_cast<PetscInt>(m.colonnes.size()));
    }
    // The stored zeros between velocity components stay out of the pieces
    // cut from the blocks.
    if (std::string(m.nom) == "vitesses") { EXPECT_LT(nonNuls(piece), nonNuls(attendue) / 2); }
    MatDestroy(&attendue);
    MatDestroy(&copie);
    ISDestroy(&lignes);
    ISDestroy(&colonnes);
  }

  // New values (stage 2 keeps the zeros where they were, stage 1 fills some
  // of them): the pieces asked again, in place, act as new copies' do.
  for (int stade : {2, 1, 2}) {
    SCOPED_TRACE(stade);
    remplit(A, stade);
    ASSERT_EQ(vue_points::signaleNouvellesValeurs(vue), 0);
    Mat copie;
    ASSERT_EQ(MatConvert(A, MATAIJ, MAT_INITIAL_MATRIX, &copie), 0);
    for (size_t k = 0; k < pieces.size(); ++k) {
      const Morceau& m = morceaux[k];
      SCOPED_TRACE(m.nom);
      IS lignes = ensemble(m.lignes, m.irregulier), colonnes = ensemble(m.colonnes, m.irregulier);
      ASSERT_EQ(MatCreateSubMatrix(vue, lignes, colonnes, MAT_REUSE_MATRIX, &pieces[k]), 0);
      Mat attendue;
      ASSERT_EQ(MatCreateSubMatrix(copie, lignes, colonnes, MAT_INITIAL_MATRIX, &attendue), 0);
      EXPECT_LT(ecartProduits(pieces[k], attendue), 1e-14);
      MatDestroy(&attendue);
      ISDestroy(&lignes);
      ISDestroy(&colonnes);
    }
    MatDestroy(&copie);
  }

  // The view multiplies as the block matrix does.
  EXPECT_LT(ecartProduits(vue, A), 1e-15);
  for (Mat& p : pieces) MatDestroy(&p);
  MatDestroy(&vue);
  MatDestroy(&A);
}

// The diagonal of the "selfp" Schur approximation against the one PETSc
// forms from the copy's pieces, for two splits of the components.
TEST(VuePoints, DiagonaleDeSchurCommeCelleDePetsc)
{
  Mat A = matriceBlocs(), vue;
  ASSERT_EQ(vue_points::cree(A, &vue), 0);
  const std::vector<PetscInt> scissions[][2] = {{{0, 1, 2}, {3}}, {{0, 2}, {1, 3}}};
  for (int stade : {0, 1}) {
    remplit(A, stade);
    ASSERT_EQ(vue_points::signaleNouvellesValeurs(vue), 0);
    Mat copie;
    ASSERT_EQ(MatConvert(A, MATAIJ, MAT_INITIAL_MATRIX, &copie), 0);
    for (const auto& scission : scissions) {
      SCOPED_TRACE(::testing::Message() << "stade " << stade << ", " << scission[1].size() << " composantes");
      long long v = 0, q = 0;
      for (PetscInt k : scission[0]) v |= 1LL << k;
      for (PetscInt k : scission[1]) q |= 1LL << k;
      Mat diagonale;
      ASSERT_EQ(vue_points::diagonaleSchur(vue, v, q, &diagonale), 0);

      IS iv = ensemble(scission[0]), iq = ensemble(scission[1]);
      Mat Avv, Avq, Aqv, Aqq, Sp;
      ASSERT_EQ(MatCreateSubMatrix(copie, iv, iv, MAT_INITIAL_MATRIX, &Avv), 0);
      ASSERT_EQ(MatCreateSubMatrix(copie, iv, iq, MAT_INITIAL_MATRIX, &Avq), 0);
      ASSERT_EQ(MatCreateSubMatrix(copie, iq, iv, MAT_INITIAL_MATRIX, &Aqv), 0);
      ASSERT_EQ(MatCreateSubMatrix(copie, iq, iq, MAT_INITIAL_MATRIX, &Aqq), 0);
      ASSERT_EQ(MatCreateSchurComplementPmat(Avv, Avq, Aqv, Aqq, MAT_SCHUR_COMPLEMENT_AINV_DIAG, MAT_INITIAL_MATRIX,
                                             &Sp),
                0);
      Vec attendue, obtenue;
      ASSERT_EQ(MatCreateVecs(Sp, &attendue, nullptr), 0);
      ASSERT_EQ(VecDuplicate(attendue, &obtenue), 0);
      ASSERT_EQ(MatGetDiagonal(Sp, attendue), 0);
      ASSERT_EQ(MatGetDiagonal(diagonale, obtenue), 0);
      PetscReal n, ecart;
      ASSERT_EQ(VecNorm(attendue, NORM_INFINITY, &n), 0);
      ASSERT_EQ(VecAXPY(obtenue, -1.0, attendue), 0);
      ASSERT_EQ(VecNorm(obtenue, NORM_INFINITY, &ecart), 0);
      EXPECT_GT(n, 0.0);
      EXPECT_LT(ecart, 1e-13 * n);
      VecDestroy(&attendue);
      VecDestroy(&obtenue);
      for (Mat* m : {&Avv, &Avq, &Aqv, &Aqq, &Sp, &diagonale}) MatDestroy(m);
      ISDestroy(&iv);
      ISDestroy(&iq);
    }
    MatDestroy(&copie);
  }
  MatDestroy(&vue);
  MatDestroy(&A);
}

// The one-process block matrix gives its Schur diagonal in one pass over
// the blocks, the parallel one through cut copies and a transpose: both must
// give the same bits for the same matrix. Here on this process alone, the
// matrix held once as a sequential and once as a parallel block matrix, with
// a block pattern that is not symmetric, stored zeros inside the blocks,
// the velocity rows of a block turned into Dirichlet rows (their columns
// kept) and a velocity point whose diagonal is zero.
TEST(VuePoints, DiagonaleDeSchurEnUnePasseCommeParTransposee)
{
  constexpr PetscInt N = 7;
  auto remplitSeul = [](Mat A, int stade) {
    for (PetscInt I = 0; I < N; ++I) {
      std::vector<PetscInt> colonnes = {I};
      if (I > 0) colonnes.push_back(I - 1);
      if (I + 1 < N) colonnes.push_back(I + 1);
      // I + 3 couples to I, not the other way round.
      if (I + 3 < N) colonnes.push_back(I + 3);
      for (PetscInt J : colonnes) {
        double bloc[bs * bs];
        for (PetscInt r = 0; r < bs; ++r)
          for (PetscInt c = 0; c < bs; ++c) bloc[r * bs + c] = valeur(I, J, r, c, stade);
        ASSERT_EQ(MatSetValuesBlocked(A, 1, &I, 1, &J, bloc, INSERT_VALUES), 0);
      }
    }
    ASSERT_EQ(MatAssemblyBegin(A, MAT_FINAL_ASSEMBLY), 0);
    ASSERT_EQ(MatAssemblyEnd(A, MAT_FINAL_ASSEMBLY), 0);
    const PetscInt dirichlet[] = {2 * bs, 2 * bs + 1, 2 * bs + 2}, pivotNul = 5 * bs + 1;
    ASSERT_EQ(MatZeroRows(A, 3, dirichlet, 1.0, nullptr, nullptr), 0);
    ASSERT_EQ(MatZeroRows(A, 1, &pivotNul, 0.0, nullptr, nullptr), 0);
  };
  auto diagonale = [&](MatType type, int stade, long long v, long long q, std::vector<PetscScalar>& valeurs) {
    Mat A, vue, D;
    ASSERT_EQ(MatCreate(PETSC_COMM_SELF, &A), 0);
    ASSERT_EQ(MatSetSizes(A, N * bs, N * bs, N * bs, N * bs), 0);
    ASSERT_EQ(MatSetType(A, type), 0);
    ASSERT_EQ(MatSeqBAIJSetPreallocation(A, bs, 4, nullptr), 0);
    ASSERT_EQ(MatMPIBAIJSetPreallocation(A, bs, 4, nullptr, 0, nullptr), 0);
    remplitSeul(A, stade);
    ASSERT_EQ(vue_points::cree(A, &vue), 0);
    ASSERT_EQ(vue_points::diagonaleSchur(vue, v, q, &D), 0);
    Vec d;
    ASSERT_EQ(MatCreateVecs(D, nullptr, &d), 0);
    ASSERT_EQ(MatGetDiagonal(D, d), 0);
    const PetscScalar* a;
    PetscInt n;
    ASSERT_EQ(VecGetLocalSize(d, &n), 0);
    ASSERT_EQ(VecGetArrayRead(d, &a), 0);
    valeurs.assign(a, a + n);
    ASSERT_EQ(VecRestoreArrayRead(d, &a), 0);
    VecDestroy(&d);
    MatDestroy(&D);
    MatDestroy(&vue);
    MatDestroy(&A);
  };
  const long long scissions[][2] = {{0b0111, 0b1000}, {0b0101, 0b1010}};
  for (int stade : {0, 1})
    for (const auto& scission : scissions) {
      SCOPED_TRACE(::testing::Message() << "stade " << stade << ", vitesse " << scission[0]);
      std::vector<PetscScalar> unePasse, transposee;
      diagonale(MATSEQBAIJ, stade, scission[0], scission[1], unePasse);
      diagonale(MATMPIBAIJ, stade, scission[0], scission[1], transposee);
      ASSERT_EQ(unePasse.size(), transposee.size());
      for (std::size_t l = 0; l < unePasse.size(); ++l) EXPECT_EQ(unePasse[l], transposee[l]) << "ligne " << l;
    }
}

// Pieces asked to be products (those of the chosen rows) multiply as the
// copy's pieces do, before and after new values, and stay products when
// asked again; the other pieces are still cut.
TEST(VuePoints, LesPiecesParProduitAgissentCommeCellesDeLaCopie)
{
  Mat A = matriceBlocs(), vue;
  remplit(A, 0);
  ASSERT_EQ(vue_points::cree(A, &vue), 0);
  ASSERT_EQ(vue_points::piecesParProduit(vue, 1LL << 1 | 1LL << 3), 0);
  const std::vector<PetscInt> v = {0, 2}, q = {1, 3};
  struct Cas {
    const std::vector<PetscInt>&lignes, &colonnes;
    bool produit;
  };
  const Cas cas[] = {{q, v, true}, {q, q, true}, {v, q, false}, {v, v, false}};
  std::vector<Mat> pieces(4, nullptr);
  for (int stade : {0, 1}) {
    if (stade > 0) {
      remplit(A, stade);
      ASSERT_EQ(vue_points::signaleNouvellesValeurs(vue), 0);
    }
    Mat copie;
    ASSERT_EQ(MatConvert(A, MATAIJ, MAT_INITIAL_MATRIX, &copie), 0);
    for (size_t k = 0; k < pieces.size(); ++k) {
      SCOPED_TRACE(::testing::Message() << "stade " << stade << ", piece " << k);
      IS lignes = ensemble(cas[k].lignes), colonnes = ensemble(cas[k].colonnes);
      ASSERT_EQ(MatCreateSubMatrix(vue, lignes, colonnes, stade == 0 ? MAT_INITIAL_MATRIX : MAT_REUSE_MATRIX,
                                   &pieces[k]),
                0);
      PetscBool coquille = PETSC_FALSE;
      ASSERT_EQ(PetscObjectTypeCompare(reinterpret_cast<PetscObject>(pieces[k]), MATSHELL, &coquille), 0);
      EXPECT_EQ(static_cast<bool>(coquille), cas[k].produit);
      Mat attendue;
      ASSERT_EQ(MatCreateSubMatrix(copie, lignes, colonnes, MAT_INITIAL_MATRIX, &attendue), 0);
      EXPECT_LT(ecartProduits(pieces[k], attendue), 1e-14);
      MatDestroy(&attendue);
      ISDestroy(&lignes);
      ISDestroy(&colonnes);
    }
    MatDestroy(&copie);
  }
  for (Mat& p : pieces) MatDestroy(&p);
  MatDestroy(&vue);
  MatDestroy(&A);
}

// A field split of velocity and pressure on the view solves the system as on
// a point copy, and again after new values.
TEST(VuePoints, UnePartitionEnChampsResoutCommeSurLaCopie)
{
  Mat A = matriceBlocs(), vue;
  remplit(A, 0);
  ASSERT_EQ(vue_points::cree(A, &vue), 0);
  KSP ksp;
  ASSERT_EQ(KSPCreate(PETSC_COMM_WORLD, &ksp), 0);
  ASSERT_EQ(KSPSetType(ksp, KSPGMRES), 0);
  ASSERT_EQ(KSPSetTolerances(ksp, 1e-12, 1e-50, PETSC_DEFAULT, 200), 0);
  PC pc;
  ASSERT_EQ(KSPGetPC(ksp, &pc), 0);
  ASSERT_EQ(PCSetType(pc, PCFIELDSPLIT), 0);
  ASSERT_EQ(PCFieldSplitSetType(pc, PC_COMPOSITE_SCHUR), 0);
  ASSERT_EQ(PCFieldSplitSetSchurPre(pc, PC_FIELDSPLIT_SCHUR_PRE_SELFP, nullptr), 0);
  IS u = ensemble({0, 1, 2}), p = ensemble({3});
  ASSERT_EQ(PCFieldSplitSetIS(pc, "0", u), 0);
  ASSERT_EQ(PCFieldSplitSetIS(pc, "1", p), 0);
  for (int stade : {0, 1}) {
    SCOPED_TRACE(stade);
    if (stade > 0) {
      remplit(A, stade);
      ASSERT_EQ(vue_points::signaleNouvellesValeurs(vue), 0);
    }
    ASSERT_EQ(KSPSetOperators(ksp, vue, vue), 0);
    Vec x, b, r;
    ASSERT_EQ(MatCreateVecs(A, &x, &b), 0);
    ASSERT_EQ(VecDuplicate(b, &r), 0);
    ASSERT_EQ(VecSet(b, 1.0), 0);
    ASSERT_EQ(KSPSolve(ksp, b, x), 0);
    KSPConvergedReason raison;
    ASSERT_EQ(KSPGetConvergedReason(ksp, &raison), 0);
    EXPECT_GT(raison, 0);
    ASSERT_EQ(MatMult(A, x, r), 0);
    ASSERT_EQ(VecAXPY(r, -1.0, b), 0);
    PetscReal residu, nb;
    ASSERT_EQ(VecNorm(r, NORM_2, &residu), 0);
    ASSERT_EQ(VecNorm(b, NORM_2, &nb), 0);
    EXPECT_LT(residu / nb, 1e-9);
    VecDestroy(&x);
    VecDestroy(&b);
    VecDestroy(&r);
  }
  ISDestroy(&u);
  ISDestroy(&p);
  KSPDestroy(&ksp);
  MatDestroy(&vue);
  MatDestroy(&A);
}

} // namespace
