#pragma once

// Index tables of symmetric second-order tensors of dimension d = 2 or 3,
// carried as their b = d(d+1)/2 upper-triangle components:
//   d = 2: (a11, a12, a22);  d = 3: (a11, a12, a13, a22, a23, a33).
// A full d x d tensor is flat and row-major: entry (p, q) at p*d + q.
//
// The products A.a and a.C of a full tensor with a symmetric one are not
// symmetric in general; what the transport elements need is their upper
// triangle as a linear map of the b stored components of a. The tables give,
// for each (row r, column c) of that b x b map, the entry of the full tensor
// it takes; the index d*d stands for a zero (the component does not appear),
// so a full tensor extended by a zero at d*d reads the map off directly.
//   t1: L(A)[r][c] = A[t1[r*b + c]], the map a -> A.a;
//   t2: R(C)[r][c] = C[t2[r*b + c]], the map a -> a.C;
//   t3: full index p*d + q -> symmetric component (d*d entries).

namespace IndicesTenseursSymetriques {

// b = d(d+1)/2.
constexpr int nbComposantes(int d) { return d * (d + 1) / 2; }
// The tables exist for d = 2 and d = 3 only.
constexpr bool estDisponible(int d) { return d == 2 || d == 3; }

// The tables of dimension d (b*b, b*b and d*d ints); null for any other d.
const int* t1(int d);
const int* t2(int d);
const int* t3(int d);

// M += facteur L(A) and M += facteur R(C): M is b x b, row-major (row = the
// component of the product, column = the component of a it multiplies); A
// and C are full d x d tensors (d*d values, no extension needed). Nothing is
// done for a d without tables.
void ajouteOperateurGauche(int d, double facteur, const double* A, double* M);
void ajouteOperateurDroit(int d, double facteur, const double* C, double* M);

}  // namespace IndicesTenseursSymetriques
