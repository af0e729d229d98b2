// Preconditioners of the in-house system and the kernels its Krylov solvers
// share: weighted global dot products and norms, the packed symmetric 4 x 4
// inverse, the node-block preconditioners and the incomplete LDL^T
// factorisation without fill-in.
//
// Node vectors hold 4 values per row in the new numbering (row r at 4r).
// Packed symmetric blocks hold P00 P11 P22 P33, P01 P12 P23, P02 P13, P03.
#include <petscsys.h>

#include "resolution/SLNuvRenumeroteMaison.h"

#include "utilitaires/Drapeaux.h"
#include "utilitaires/LigneFormatee.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace NuvSystemeLineaire {

namespace {

// (row, column) of each packed position.
constexpr int lignePaquet[10] = {0, 1, 2, 3, 0, 1, 2, 0, 1, 0};
// Read with lignePaquet: position 7 is row 0, column 2, thus P02, and position 6 is row 2, column
// 3, thus P23. The packing loop, the inverse and the kernel of appliquePreconditionneur all rely
// on this order.
constexpr int colonnePaquet[10] = {0, 1, 2, 3, 1, 2, 3, 2, 3, 3};

// Positions 6, 8 and 9: the couplings of the fourth unknown.
void sansQuatrieme(double* p) { p[6] = p[8] = p[9] = 0.0; }

} // namespace

// The comparison is exact and case-sensitive; any other value of langueMessages selects the
// English texts.
bool SLNuvRenumeroteMaison::enFrancais() { return std::strcmp(langueMessages, "FRANCAIS") == 0; }

// --- Weighted products ------------------------------------------------------------

namespace {

// Local part of the weighted product; four sums, one per unknown.
double produitLocal(const double* x, const double* y, const std::vector<int>& weight, int n)
{
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  for (int i = 0; i < n; ++i) {
    const double w = weight[i];
    const double* a = x + 4 * static_cast<std::ptrdiff_t>(i);
    const double* b = y + 4 * static_cast<std::ptrdiff_t>(i);
    s0 += w * a[0] * b[0];
    s1 += w * a[1] * b[1];
    s2 += w * a[2] * b[2];
    s3 += w * a[3] * b[3];
  }
  return s0 + s1 + s2 + s3;
}

} // namespace

double SLNuvRenumeroteMaison::produitScalaire(const double* x, const double* y)
{
  return sommeGlobale(produitLocal(x, y, weight, numnoeuds));
}

void SLNuvRenumeroteMaison::produitsScalairesCouples(const double* x1, const double* y1, double* sortie1,
                                                     const double* x2, const double* y2, double* sortie2)
{
  // Both local sums travel in one reduction, which saves a Krylov iteration a second global
  // exchange. All processes must take part in the call.
  double deux[2] = {produitLocal(x1, y1, weight, numnoeuds), produitLocal(x2, y2, weight, numnoeuds)};
  sommeGlobaleTableau(2, deux);
  *sortie1 = deux[0];
  *sortie2 = deux[1];
}

// The weights are 0 or 1, so the sum under the root cannot be negative. A NaN in a weighted row
// comes out as a NaN norm, which the solvers test for.
double SLNuvRenumeroteMaison::norme(const double* x) { return std::sqrt(produitScalaire(x, x)); }

// --- Packed 4 x 4 inverse ---------------------------------------------------------

double SLNuvRenumeroteMaison::determinant3(const double* m)
{
  // m holds the 3 x 3 matrix by rows: three products along the falling diagonals less three along
  // the rising ones.
  return m[0] * m[4] * m[8] + m[1] * m[5] * m[6] + m[2] * m[3] * m[7] - m[1] * m[3] * m[8] - m[0] * m[5] * m[7] -
         m[2] * m[4] * m[6];
}

// Inverts by cofactors. Returns 1 and leaves out untouched when the determinant is exactly 0, else
// returns 0. The callers count on this: after a failure their block still holds its values for
// another try.
int SLNuvRenumeroteMaison::inverseBlocSymetrique(const double* in, double* out)
{
  double P[4][4];
  for (int k = 0; k < 10; ++k) P[lignePaquet[k]][colonnePaquet[k]] = P[colonnePaquet[k]][lignePaquet[k]] = in[k];
  // Minor (a, b): the determinant left without row a and column b.
  const auto mineur = [&](int a, int b) {
    double m[9];
    int l = 0;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        if (i != a && j != b) m[l++] = P[i][j];
    return determinant3(m);
  };
  // Expansion along row 0, with alternating signs.
  const double det = P[0][0] * mineur(0, 0) - P[0][1] * mineur(0, 1) + P[0][2] * mineur(0, 2) - P[0][3] * mineur(0, 3);
  if (det == 0.0) return 1;
  const double h = 1.0 / det;
  for (int k = 0; k < 10; ++k) {
    const int a = lignePaquet[k], b = colonnePaquet[k];
    // The inverse is the transposed cofactor matrix over the determinant, hence mineur(b, a). For
    // the diagonal block 1, 2, 4, 5 the determinant is 40, and out[1] = 1 * 4 * 5 / 40 = 0.5.
    out[k] = ((a + b) % 2 == 0 ? 1.0 : -1.0) * mineur(b, a) * h;
  }
  return 0;
}

// --- Set-up -----------------------------------------------------------------------

void SLNuvRenumeroteMaison::extraitBlocsDiagonaux()
{
  const int* posDiag = donnePosDiag();
  blocsPreconditionneur.assign(10 * static_cast<std::size_t>(numnoeuds), 0.0);
  // The upper triangle of each diagonal block, taken as symmetric.
  constexpr int source[10] = {0, 5, 10, 15, 1, 6, 11, 2, 7, 3};
  for (int r = 0; r < numnoeuds; ++r) {
    const double* D = _Hess.data() + 16 * static_cast<std::ptrdiff_t>(posDiag[r]);
    for (int k = 0; k < 10; ++k) blocsPreconditionneur[10 * static_cast<std::size_t>(r) + k] = D[source[k]];
  }
  // Adds up the shares that the processes hold of an interface node's block. It has to come before
  // the inversion, as the inverse of a sum is not the sum of the inverses.
  sommeInterface(10, blocsPreconditionneur.data());
}

// Prepares the data of the current code: facteurL and inverseD for -1, blocsPreconditionneur for
// 0, 2 and 4. It must run again whenever the matrix or the code changes; strategie changes the
// code between attempts, and each attempt calls it.
void SLNuvRenumeroteMaison::initialisePreconditionneur()
{
  // Every solver starts here: a system without its values cannot be solved.
  if (_Hess.size() != 16 * static_cast<std::size_t>(numblocstotal) ||
      _Grad.size() != 4 * static_cast<std::size_t>(numnoeuds) || pletendu.size() != static_cast<std::size_t>(numnoeuds) + 2)
    ErreurFatale("Erreur : SLNuvRenumeroteMaison : resolution d'un systeme qui n'est pas alloue\n");
  // Both families are released first, so that no data of an earlier code or matrix stays behind.
  // The size tests made on application then catch a missing set-up.
  std::vector<double>().swap(blocsPreconditionneur);
  std::vector<double>().swap(facteurL);
  std::vector<double>().swap(inverseD);
  const bool maitre = estProcesseurMaitre();
  const auto banniere = [&](const char* francais, const char* anglais) {
    if (maitre) afficheLigneFormatee(75, enFrancais() ? francais : anglais);
  };
  if (preconditionneur == -1) {
    banniere("Preconditionneur Choleski Incomplet", "Incomplete Choleski Preconditioner");
    factoriseCholeskiIncomplet();
    return;
  }
  if (preconditionneur != 0 && preconditionneur != 2 && preconditionneur != 4)
    ErreurFatale("Preconditionneur %d non implemente\n", preconditionneur);
  extraitBlocsDiagonaux();
  if (preconditionneur == 0) banniere("Preconditionneur Diagonal", "Diagonal Preconditioner  ");
  if (preconditionneur == 2 && maitre) afficheLigneFormatee(75, "Preconditionneur IVP");
  if (preconditionneur == 4) banniere("Preconditionneur TOT", "TOT Preconditioner  ");
  for (int r = 0; r < numnoeuds; ++r) {
    double* p = blocsPreconditionneur.data() + 10 * static_cast<std::ptrdiff_t>(r);
    double inverse[10];
    switch (preconditionneur) {
    case 0:
      for (int k = 0; k < 4; ++k) p[k] = 1.0 / p[k];
      // Clearing the six couplings lets the common 4 x 4 kernel serve as a plain diagonal product.
      std::fill(p + 4, p + 10, 0.0);
      break;
    case 2:
      // Velocity-pressure blocks: the pressure is decoupled and its sign
      // turned, so that the block stays positive.
      sansQuatrieme(p);
      // With the couplings of the fourth unknown cleared, the inverse splits into that of the
      // leading 3 x 3 block and 1 / P33.
      if (inverseBlocSymetrique(p, inverse) != 0)
        ErreurFatale("Inversion de matrice impossible, preconditionneur IVP\n");
      std::copy(inverse, inverse + 10, p);
      // For P33 = -0.5 the inverse holds -2 here, and 2 is kept.
      p[3] = -p[3];
      break;
    default:
      // Code 4 tries the full block first. If that is singular, it clears the couplings of the
      // fourth unknown and tries again; the reciprocals of the diagonal are the last resort.
      if (inverseBlocSymetrique(p, inverse) == 0) {
        std::copy(inverse, inverse + 10, p);
        break;
      }
      sansQuatrieme(p);
      if (inverseBlocSymetrique(p, inverse) == 0) {
        std::copy(inverse, inverse + 10, p);
        break;
      }
      for (int k = 0; k < 4; ++k) p[k] = 1.0 / p[k];
      break;
    }
  }
}

void SLNuvRenumeroteMaison::appliquePreconditionneur(const double* r, double* z)
{
  if (preconditionneur == -1) {
    resoutCholeskiIncomplet(r, z);
    return;
  }
  if (preconditionneur != 0 && preconditionneur != 2 && preconditionneur != 4)
    ErreurFatale("Preconditionneur %d non connu\n", preconditionneur);
  if (blocsPreconditionneur.size() != 10 * static_cast<std::size_t>(numnoeuds))
    ErreurFatale("Erreur : SLNuvRenumeroteMaison : preconditionneur %d applique avant sa mise en place\n",
                 preconditionneur);
  for (int i = 0; i < numnoeuds; ++i) {
    const double* p = blocsPreconditionneur.data() + 10 * static_cast<std::ptrdiff_t>(i);
    const double* ri = r + 4 * static_cast<std::ptrdiff_t>(i);
    double* zi = z + 4 * static_cast<std::ptrdiff_t>(i);
    // Copied before z is written, so in this branch r and z may be the same array.
    const double r0 = ri[0], r1 = ri[1], r2 = ri[2], r3 = ri[3];
    // Row 0 of the symmetric block is P00, P01, P02, P03, found at packed positions 0, 4, 7 and 9;
    // the next rows follow the same table.
    zi[0] = p[0] * r0 + p[4] * r1 + p[7] * r2 + p[9] * r3;
    zi[1] = p[4] * r0 + p[1] * r1 + p[5] * r2 + p[8] * r3;
    zi[2] = p[7] * r0 + p[5] * r1 + p[2] * r2 + p[6] * r3;
    zi[3] = p[9] * r0 + p[8] * r1 + p[6] * r2 + p[3] * r3;
  }
}

// --- Incomplete Cholesky ------------------------------------------------------------

void SLNuvRenumeroteMaison::factoriseCholeskiIncomplet()
{
  // The zeros matter: the factorisation does not write the upper part of the diagonal blocks of L.
  facteurL.assign(16 * static_cast<std::size_t>(numblocstotal), 0.0);
  inverseD.assign(4 * static_cast<std::size_t>(numnoeuds), 0.0);
  if (reductionsLocales()) {
    factorisationIncomplete();
    return;
  }
  // The factor uses the assembled diagonal blocks of the interface nodes,
  // but _Hess must keep its partial ones for the products: save and restore
  // them around the factorisation.
  std::vector<double> sauves;
  // Run twice in the same order, once to save and once to restore. A node shared by several lists
  // is saved several times, but before the sum, so all its copies are equal and restoring it
  // repeatedly does no harm.
  const auto parcourt = [&](auto&& action) {
    for (int n = nbNoeudsPropres + 1; n <= numnoeuds; ++n) action(valeursNoeud(nullptr, 16, n));
    for (const auto& liste : noeudsPartages)
      for (int n : liste) action(valeursNoeud(nullptr, 16, n));
  };
  parcourt([&](const double* bloc) { sauves.insert(sauves.end(), bloc, bloc + 16); });
  sommeBlocsDiagonauxInterface();
  factorisationIncomplete();
  std::size_t l = 0;
  parcourt([&](double* bloc) {
    std::copy(sauves.begin() + l, sauves.begin() + l + 16, bloc);
    l += 16;
  });
}

// Computes A ~ L D L^T with L unit lower triangular and D diagonal, scalar by scalar inside the 4
// x 4 blocks. L keeps the block pattern of the matrix: a product falling outside it is dropped.
// Rows go in increasing order because row i needs the finished rows and pivots of its columns c <
// i.
void SLNuvRenumeroteMaison::factorisationIncomplete()
{
  const int* posDiag = donnePosDiag();
  double* L = facteurL.data();
  double* D = inverseD.data(); // the pivots while the factorisation runs
  const auto bloc = [](double* base, int k) { return base + 16 * static_cast<std::ptrdiff_t>(k); };
  const double* A = _Hess.data();
  for (int i = 0; i < numnoeuds; ++i) {
    // For i = 0 this reads the entry before posDiag[0], so donnePosDiag must return a pointer with
    // a valid entry of -1 there; premier is then 0.
    const int premier = posDiag[i - 1] + 1, diagonale = posDiag[i];
    double* Lii = bloc(L, diagonale);
    const double* Aii = A + 16 * static_cast<std::ptrdiff_t>(diagonale);
    for (int j = 0; j < 4; ++j) {
      Lii[5 * j] = 1.0;
      double sigma = 0.0;
      for (int k = premier; k < diagonale; ++k) {
        const int c = pc[k];
        double* Lic = bloc(L, k);
        const double* Lcc = bloc(L, posDiag[c]);
        const double* Dc = D + 4 * static_cast<std::ptrdiff_t>(c);
        for (int l = 0; l < 4; ++l) {
          double f = A[16 * static_cast<std::ptrdiff_t>(k) + 4 * j + l];
          // Columns g shared by row i (before column c) and row c.
          for (int a = premier, b = posDiag[c - 1] + 1; a < k && b < posDiag[c];) {
            // Both column lists are sorted, so one pass finds the common columns. For columns 0,
            // 2, 5 and 1, 2, only column 2 contributes.
            if (pc[a] < pc[b]) {
              ++a;
            } else if (pc[b] < pc[a]) {
              ++b;
            } else {
              const double* Lig = bloc(L, a);
              const double* Lcg = bloc(L, b);
              const double* Dg = D + 4 * static_cast<std::ptrdiff_t>(pc[a]);
              for (int t = 0; t < 4; ++t) f -= Lig[4 * j + t] * Lcg[4 * l + t] * Dg[t];
              ++a;
              ++b;
            }
          }
          // Scalar columns of block c to the left of l, already found for this scalar row.
          for (int t = 0; t < l; ++t) f -= Lic[4 * j + t] * Lcc[4 * l + t] * Dc[t];
          // f is L times D at this point, so f / D gives L and L * f is the term L * L * D of the
          // pivot. With f = 6 and a pivot of 3, L is 2 and sigma grows by 12.
          Lic[4 * j + l] = f * (1.0 / Dc[l]);
          sigma += Lic[4 * j + l] * f;
        }
      }
      const double* Di = D + 4 * static_cast<std::ptrdiff_t>(i);
      // The same elimination inside the diagonal block, whose strictly lower terms are read here.
      // Row j needs the pivots of the scalar rows before it, hence the increasing order of j.
      for (int l = 0; l < j; ++l) {
        double f = Aii[4 * j + l];
        for (int k = premier; k < diagonale; ++k) {
          const double* Lig = bloc(L, k);
          const double* Dg = D + 4 * static_cast<std::ptrdiff_t>(pc[k]);
          for (int t = 0; t < 4; ++t) f -= Lig[4 * j + t] * Lig[4 * l + t] * Dg[t];
        }
        for (int t = 0; t < l; ++t) f -= Lii[4 * j + t] * Lii[4 * l + t] * Di[t];
        Lii[4 * j + l] = f * (1.0 / Di[l]);
        sigma += Lii[4 * j + l] * f;
      }
      D[4 * static_cast<std::ptrdiff_t>(i) + j] = Aii[5 * j] - sigma;
    }
  }
  // Only now: the loops above need the pivots themselves, while the solve multiplies by their
  // inverses.
  for (double& d : inverseD) d = 1.0 / d;
}

void SLNuvRenumeroteMaison::resoutCholeskiIncomplet(const double* r, double* z)
{
  if (facteurL.size() != 16 * static_cast<std::size_t>(numblocstotal))
    ErreurFatale("Erreur : SLNuvRenumeroteMaison : Choleski incomplet applique avant sa factorisation\n");
  const int* posDiag = donnePosDiag();
  const double* L = facteurL.data();
  // Forward: L y = r.
  for (int i = 0; i < numnoeuds; ++i) {
    double t[4] = {0.0, 0.0, 0.0, 0.0};
    for (int k = posDiag[i - 1] + 1; k < posDiag[i]; ++k) {
      const double* B = L + 16 * static_cast<std::ptrdiff_t>(k);
      // pc[k] is below i, so this part of z is already solved.
      const double* zc = z + 4 * static_cast<std::ptrdiff_t>(pc[k]);
      for (int a = 0; a < 4; ++a) t[a] += B[4 * a] * zc[0] + B[4 * a + 1] * zc[1] + B[4 * a + 2] * zc[2] + B[4 * a + 3] * zc[3];
    }
    const double* Li = L + 16 * static_cast<std::ptrdiff_t>(posDiag[i]);
    const double* ri = r + 4 * static_cast<std::ptrdiff_t>(i);
    double* zi = z + 4 * static_cast<std::ptrdiff_t>(i);
    zi[0] = ri[0] - t[0];
    // Li[4], Li[8], Li[9], Li[12], Li[13] and Li[14] are the strictly lower terms of the block.
    // Its diagonal is 1, so there is no division.
    zi[1] = ri[1] - (t[1] + Li[4] * zi[0]);
    zi[2] = ri[2] - (t[2] + Li[8] * zi[0] + Li[9] * zi[1]);
    zi[3] = ri[3] - (t[3] + Li[12] * zi[0] + Li[13] * zi[1] + Li[14] * zi[2]);
  }
  // The D^-1 step, which must lie between the two triangular solves.
  for (std::size_t m = 0; m < inverseD.size(); ++m) z[m] *= inverseD[m];
  // Backward: L^T x = y, scattering each row's columns into w so that L is
  // read by rows as in the forward pass.
  std::vector<double> w(4 * static_cast<std::size_t>(numnoeuds), 0.0);
  // Going down from the last row, w at row i is complete on arrival, since each later row coupled
  // to i has already added its part.
  for (int i = numnoeuds - 1; i >= 0; --i) {
    const double* Li = L + 16 * static_cast<std::ptrdiff_t>(posDiag[i]);
    double* zi = z + 4 * static_cast<std::ptrdiff_t>(i);
    const double* wi = w.data() + 4 * static_cast<std::ptrdiff_t>(i);
    // The unknowns are solved from the last to the first, as the transposed block is upper
    // triangular: x2 needs x3, and x0 needs all three.
    const double x3 = zi[3] - wi[3];
    const double x2 = zi[2] - (wi[2] + Li[14] * x3);
    const double x1 = zi[1] - (wi[1] + Li[13] * x3 + Li[9] * x2);
    const double x0 = zi[0] - (wi[0] + Li[12] * x3 + Li[8] * x2 + Li[4] * x1);
    for (int k = posDiag[i - 1] + 1; k < posDiag[i]; ++k) {
      const double* B = L + 16 * static_cast<std::ptrdiff_t>(k);
      double* wc = w.data() + 4 * static_cast<std::ptrdiff_t>(pc[k]);
      // B is read by columns here, which applies its transpose: entry b takes B[b], B[4 + b], B[8
      // + b] and B[12 + b].
      for (int b = 0; b < 4; ++b) wc[b] += B[b] * x0 + B[4 + b] * x1 + B[8 + b] * x2 + B[12 + b] * x3;
    }
    zi[0] = x0;
    zi[1] = x1;
    zi[2] = x2;
    zi[3] = x3;
  }
  // Each process has solved with its own factor, so the results at the interface nodes are summed
  // here. The block codes need no such step, their blocks being summed at set-up.
  sommeInterface(4, z);
}

// --- Report ---------------------------------------------------------------------------

void SLNuvRenumeroteMaison::afficheConvergence(int iterations, double residu)
{
  // Only the master process prints; the solvers pass a residual that is already a global value.
  if (!estProcesseurMaitre()) return;
  afficheLigneFormatee(75, "");
  afficheLigneFormatee(75, Chaine(" ----> %d iterations", iterations));
  afficheLigneFormatee(75, Chaine("residu = %14.7e", residu));
  afficheLigneFormatee(75, "");
}

} // namespace NuvSystemeLineaire
