/*
 * Imposes chosen components of one node in a local block system, in place on the solver's matrix
 * and right-hand side. With a base, the node's blocks are rotated into that frame, the conditions
 * are set there and everything is rotated back. Elimination, which moves the known columns to the
 * right-hand side, runs before the rows are reset and the values written, because it reads the old
 * blocks and alters b at node i too.
 */
#include "conditions/ImpositionNoeud.h"

#include "solveurs/SolveurLocal.h"

#include <vector>

namespace {

// x <- B.x.B^T (aller) or B^T.x.B (retour) on an n x n block, row-major.
void tourneDeuxCotes(double* x, const double* b, int n, bool aller, std::vector<double>& t)
{
  t.assign(static_cast<std::size_t>(n) * n, 0.0);
  // t = P.x with P = B or B^T
  for (int r = 0; r < n; ++r)
    for (int k = 0; k < n; ++k) {
      const double p = aller ? b[r * n + k] : b[k * n + r];
      if (p == 0.0) continue;
      for (int l = 0; l < n; ++l) t[r * n + l] += p * x[k * n + l];
    }
  // x = t.Q with Q = B^T or B
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      double s = 0.0;
      for (int l = 0; l < n; ++l) s += t[r * n + l] * (aller ? b[c * n + l] : b[l * n + c]);
      x[r * n + c] = s;
    }
}

// x <- x.B^T (aller) or x.B (retour).
void tourneColonnes(double* x, const double* b, int n, bool aller, std::vector<double>& t)
{
  // Results overwrite x as they come, so the sums read from a copy.
  t.assign(x, x + static_cast<std::size_t>(n) * n);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      double s = 0.0;
      for (int l = 0; l < n; ++l) s += t[r * n + l] * (aller ? b[c * n + l] : b[l * n + c]);
      x[r * n + c] = s;
    }
}

// v <- B.v (aller) or B^T.v (retour).
void tourneVecteur(double* v, const double* b, int n, bool aller, std::vector<double>& t)
{
  t.assign(v, v + n);
  for (int r = 0; r < n; ++r) {
    double s = 0.0;
    for (int k = 0; k < n; ++k) s += (aller ? b[r * n + k] : b[k * n + r]) * t[k];
    v[r] = s;
  }
}

} // namespace

void imposeSurNoeud(SolveurLocal* solveur, int i, const int* composantes, int nbImposees, const double* valeurs,
                    bool elimination, const double* base)
{
  const int n = solveur->nbInconnuesLocales();
  const int lignes = solveur->donneNbNoeudsLignes();
  const int colonnes = solveur->donneNbNoeudsColonnes();
  double* a = solveur->donneA_loc();
  double* b = solveur->donneB_loc();
  if (n <= 0 || i < 0 || i >= lignes || i >= colonnes || !a || !b) return;
  const long n2 = static_cast<long>(n) * n;
  auto bloc = [&](int I, int J) { return a + (static_cast<long>(I) * colonnes + J) * n2; };
  std::vector<double> t;

  // B^T serves as the inverse on the way back, so base must be orthogonal. The column loop skips J
  // == i because the two-sided pass already turns that block's columns.
  if (base) {
    if (elimination)
      for (int J = 0; J < lignes; ++J)
        if (J != i) tourneColonnes(bloc(J, i), base, n, true, t);
    for (int J = 0; J < colonnes; ++J) tourneDeuxCotes(bloc(i, J), base, n, true, t);
    tourneVecteur(b + static_cast<long>(i) * n, base, n, true, t);
  }

  if (elimination)
    for (int k = 0; k < nbImposees; ++k) {
      const int c = composantes[k];
      if (c < 0 || c >= n) continue;
      for (int J = 0; J < lignes; ++J) {
        double* aji = bloc(J, i);
        for (int r = 0; r < n; ++r) {
          // valeurs is indexed by component, not by k, and is taken in the rotated frame when
          // there is a base.
          b[static_cast<long>(J) * n + r] -= aji[r * n + c] * valeurs[c];
          aji[r * n + c] = 0.0;
        }
      }
    }
  // With n = 1 and elimination, rows (4, 1) and (1, 3) with b = (5, 6) and 2 imposed on node 0 end
  // as rows (1, 0) and (0, 3) with b = (2, 4).
  for (int k = 0; k < nbImposees; ++k) {
    const int c = composantes[k];
    if (c < 0 || c >= n) continue;
    for (int J = 0; J < colonnes; ++J)
      for (int l = 0; l < n; ++l) bloc(i, J)[c * n + l] = 0.0;
    bloc(i, i)[c * n + c] = 1.0;
  }
  for (int k = 0; k < nbImposees; ++k) {
    const int c = composantes[k];
    if (c < 0 || c >= n) continue;
    b[static_cast<long>(i) * n + c] = valeurs[c];
  }

  if (base) {
    for (int J = 0; J < colonnes; ++J) tourneDeuxCotes(bloc(i, J), base, n, false, t);
    if (elimination)
      for (int J = 0; J < lignes; ++J)
        if (J != i) tourneColonnes(bloc(J, i), base, n, false, t);
    tourneVecteur(b + static_cast<long>(i) * n, base, n, false, t);
  }
}
