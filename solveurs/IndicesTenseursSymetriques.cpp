#include "solveurs/IndicesTenseursSymetriques.h"

namespace IndicesTenseursSymetriques {

namespace {

// Component r of the upper triangle is (p, q) with p <= q; (A.a)_pq =
// sum_k A_pk a_kq, and a_kq is the stored component of (min, max)(k, q).
// 4 and 9 are the zero slots (d*d) of the two dimensions.
constexpr int t1_2[9] = {0, 1, 4,
                         4, 0, 1,
                         4, 2, 3};
constexpr int t1_3[36] = {0, 1, 2, 9, 9, 9,
                          9, 0, 9, 1, 2, 9,
                          9, 9, 0, 9, 1, 2,
                          9, 3, 9, 4, 5, 9,
                          9, 9, 3, 9, 4, 5,
                          9, 9, 6, 9, 7, 8};
// (a.C)_pq = sum_k a_pk C_kq.
constexpr int t2_2[9] = {0, 2, 4,
                         1, 3, 4,
                         4, 1, 3};
constexpr int t2_3[36] = {0, 3, 6, 9, 9, 9,
                          1, 4, 7, 9, 9, 9,
                          2, 5, 8, 9, 9, 9,
                          9, 1, 9, 4, 7, 9,
                          9, 2, 9, 5, 8, 9,
                          9, 9, 2, 9, 5, 8};
constexpr int t3_2[4] = {0, 1, 1, 2};
constexpr int t3_3[9] = {0, 1, 2, 1, 3, 4, 2, 4, 5};

void ajoute(int d, const int* table, double facteur, const double* T, double* M)
{
  if (table == nullptr) return;
  const int b = nbComposantes(d);
  const int zero = d * d;
  for (int k = 0; k < b * b; ++k)
    if (table[k] != zero) M[k] += facteur * T[table[k]];
}

}  // namespace

const int* t1(int d) { return d == 2 ? t1_2 : d == 3 ? t1_3 : nullptr; }
const int* t2(int d) { return d == 2 ? t2_2 : d == 3 ? t2_3 : nullptr; }
const int* t3(int d) { return d == 2 ? t3_2 : d == 3 ? t3_3 : nullptr; }

void ajouteOperateurGauche(int d, double facteur, const double* A, double* M) { ajoute(d, t1(d), facteur, A, M); }
void ajouteOperateurDroit(int d, double facteur, const double* C, double* M) { ajoute(d, t2(d), facteur, C, M); }

}  // namespace IndicesTenseursSymetriques
