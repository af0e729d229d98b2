/*
 * Assembles the element system of a two-field solver and eliminates an interior bubble by static
 * condensation. A deriving class requests arrays, alloue_a_b_loc gives them storage, and the
 * builders fill them; which arrays exist decides which coupling terms are computed. calcul_a_loc
 * and calcul_b_loc share the inverse bubble block and the products Q1 and Q2, guarded by
 * condensationPrete. That flag has to be cleared between elements, or the next one would reuse the
 * old bubble data.
 */
#include "solveurs/Solveur2ChampsMixte.h"

#include "maillage/Matrice.h"
#include "solveurs/TablesP1.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const char* const pasImplementeMixte = "Pas implemente dans Solveur2ChampsMixte !! \n";

}  // namespace

void BlocTravail::alloue(std::size_t n)
{
  valeurs_.reset(new double[n]());
  taille_ = n;
  etat_ = EtatBloc::alloue;
}

void BlocTravail::libere()
{
  valeurs_.reset();
  taille_ = 0;
  etat_ = EtatBloc::absent;
}

void BlocTravail::metAZero()
{
  std::fill_n(valeurs_.get(), taille_, 0.0);
}

Solveur2ChampsMixte::Solveur2ChampsMixte(int d, int p, int symetrique)
{
  initialise(d, p, symetrique, nullptr);
}

// Freeing an array also drops its request, so the order is initialise, then the utilise calls,
// then alloue_a_b_loc.
void Solveur2ChampsMixte::initialise(int d, int p, int symetrique, const int* drapeaux)
{
  condensationPrete = 0;
  for (BlocTravail* b : {&A11, &A12, &A21, &A22, &B1, &B2, &A1b, &Ab1, &Abb, &Ab2, &A2b, &Bb, &W1, &W2, &invAbb,
                         &Q1, &Q2})
    b->libere();
  symetrieVitesseBulle = drapeaux ? drapeaux[0] : 1;
  symetrieVitessePression = drapeaux ? drapeaux[1] : 1;
  symetriePressionBulle = drapeaux ? drapeaux[2] : 1;
  dimension = d;
  composantesPression = p;
  setSymetrique(symetrique);
  setBlockSize(d + p);
  setTaille(d + 1, d + 1);
  const int composantes_[2] = {d, p};
  setChamps(2, composantes_);
}

// out is written row by row while v is still being read, so the two must not overlap.
void Solveur2ChampsMixte::produitAx(double x, int m, int n, const double* A, const double* v, double* out)
{
  for (int i = 0; i < m; ++i) {
    const double* ligne = A + static_cast<long>(i) * n;
    double s = 0.0;
    for (int j = 0; j < n; ++j) s += ligne[j] * v[j];
    out[i] = s;
  }
  if (x != 1.0)
    for (int i = 0; i < m; ++i) out[i] *= x;
}

// Transposition swaps the roles of a and b instead of copying A: for a 2 x 6 block, M = 6 and K =
// 2, and entry [i][k] is read at k * 6 + i. C is cleared before A and B are read, so it must
// overlap neither. With colonnesAlt only the first nAlt columns of B are used, which requires nAlt
// <= c.
void Solveur2ChampsMixte::produitAB(double x, int a, int b, int nAlt, int c, const double* A, const double* B,
                                   double* C, int transposeA, int colonnesAlt)
{
  const int M = transposeA ? b : a;
  const int K = transposeA ? a : b;
  const int N = colonnesAlt ? nAlt : c;
  std::fill_n(C, static_cast<long>(M) * N, 0.0);
  for (int i = 0; i < M; ++i) {
    double* ligneC = C + static_cast<long>(i) * N;
    for (int k = 0; k < K; ++k) {
      // op(A)[i][k]: A[i][k], or A[k][i] when transposed (A has b columns).
      const double aik = transposeA ? A[static_cast<long>(k) * b + i] : A[static_cast<long>(i) * b + k];
      const double* ligneB = B + static_cast<long>(k) * c;
      for (int j = 0; j < N; ++j) ligneC[j] += aik * ligneB[j];
    }
  }
  if (x != 1.0)
    for (long i = 0; i < static_cast<long>(M) * N; ++i) C[i] *= x;
}

int Solveur2ChampsMixte::set_parametres(Simplex*, int, SimplexChamp**, TabCL*)
{
  return 0;
}

int Solveur2ChampsMixte::calcul_b_loc_neumann()
{
  return 0;
}

void Solveur2ChampsMixte::calcul_A21()
{
  std::printf("%s", pasImplementeMixte);
}

void Solveur2ChampsMixte::calcul_A1b()
{
  std::printf("%s", pasImplementeMixte);
}

void Solveur2ChampsMixte::calcul_A2b()
{
  std::printf("%s", pasImplementeMixte);
}

double Solveur2ChampsMixte::facteur_a_b_loc()
{
  return 1.0;
}

void Solveur2ChampsMixte::alloue_a_b_loc()
{
  SolveurLocal::alloue_a_b_loc();
  const std::size_t d = dimension;
  const std::size_t nv = nbInconnuesVitesse();
  const std::size_t np = nbInconnuesPression();
  const struct {
    BlocTravail* bloc;
    std::size_t taille;
  } tailles[] = {{&A11, nv * nv}, {&A12, nv * np}, {&A21, np * nv}, {&A22, np * np}, {&B1, nv},
                 {&B2, np},       {&A1b, nv * d},  {&Ab1, d * nv},  {&Abb, d * d},   {&Ab2, d * np},
                 {&A2b, np * d},  {&Bb, d},        {&W1, nv},       {&W2, np},       {&invAbb, d * d}};
  for (const auto& t : tailles)
    if (t.bloc->etat() == EtatBloc::demande) t.bloc->alloue(t.taille);
  // Tested after the loop because existe() is true only once a block has storage. Either coupling
  // block is enough, since one can stand for the other by symmetry.
  if (invAbb.existe() && (A1b.existe() || Ab1.existe())) Q1.alloue(nv * d);
  if (invAbb.existe() && (A2b.existe() || Ab2.existe())) Q2.alloue(np * d);
}

void Solveur2ChampsMixte::initialise_a_b_loc()
{
  SolveurLocal::initialise_a_b_loc();
  for (BlocTravail* b : {&A11, &A12, &A21, &A22, &B1, &B2, &A1b, &Ab1, &Abb, &Ab2, &A2b, &Bb, &W1, &W2, &invAbb,
                         &Q1, &Q2})
    if (b->existe()) b->metAZero();
}

double* Solveur2ChampsMixte::requis(BlocTravail& b, const char* nom)
{
  if (!b.existe())
    ErreurFatale("Erreur : Solveur2ChampsMixte %s : le tableau %s n'est pas alloue (demande puis alloue_a_b_loc)\n",
                 donneNom().c_str(), nom);
  return b.donnees();
}

void Solveur2ChampsMixte::inverseAbb()
{
  const int d = dimension;
  const double* abb = requis(Abb, "Abb");
  double* inverse = requis(invAbb, "invAbb");
  if (d == 2 || d == 3) {
    // Once per element: the adjugate, without allocating.
    const double determinant = TablesP1::inversePetite(d, abb, inverse);
    // A NaN determinant compares unequal to zero, so the finiteness test is what catches it.
    if (determinant == 0.0 || !std::isfinite(determinant))
      ErreurFatale("Erreur : Solveur2ChampsMixte %s : la matrice Abb de la bulle est singuliere (determinant %g)\n",
                   donneNom().c_str(), determinant);
    return;
  }
  Matrice<double> m(static_cast<std::uint32_t>(d));
  std::copy_n(abb, static_cast<long>(d) * d, m.element(0));
  // MatriceInverse trusts the stored determinant: compute it first, so that
  // a singular bubble block stops the run instead of giving a silent inverse.
  m.calculeDeterminant();
  const double determinant = m.getDeterminant();
  if (determinant == 0.0 || !std::isfinite(determinant))
    ErreurFatale("Erreur : Solveur2ChampsMixte %s : la matrice Abb de la bulle est singuliere (determinant %g)\n",
                 donneNom().c_str(), determinant);
  MatriceInverse(m);
  std::copy_n(m.element(0), static_cast<long>(d) * d, inverse);
}

// The transposed branch reads Ab1 (d x nv) as if it were A1b (nv x d), which is valid only under
// the symmetry flag. When neither source is available Q1 is freed, and its absence makes
// calcul_a_loc and calcul_b_loc leave out the terms built on it.
void Solveur2ChampsMixte::produitA1bInvAbb()
{
  const int d = dimension;
  const int nv = nbInconnuesVitesse();
  if (A1b.existe())
    produitAB(1.0, nv, d, 0, d, A1b.donnees(), invAbb.donnees(), requis(Q1, "Q1"), 0, 0);
  else if (symetrieVitesseBulle != 0 && Ab1.existe())
    produitAB(1.0, d, nv, 0, d, Ab1.donnees(), invAbb.donnees(), requis(Q1, "Q1"), 1, 0);
  else
    Q1.libere();
}

void Solveur2ChampsMixte::produitA2bInvAbb()
{
  const int d = dimension;
  const int np = nbInconnuesPression();
  if (A2b.existe())
    produitAB(1.0, np, d, 0, d, A2b.donnees(), invAbb.donnees(), requis(Q2, "Q2"), 0, 0);
  else if (symetriePressionBulle != 0 && Ab2.existe())
    produitAB(1.0, d, np, 0, d, Ab2.donnees(), invAbb.donnees(), requis(Q2, "Q2"), 1, 0);
  else
    Q2.libere();
}

// Abb has to be built before it is inverted, and the inverse and the coupling blocks have to be
// ready before Q1 and Q2 are formed. Whichever of calcul_a_loc and calcul_b_loc runs first does
// this work for both.
void Solveur2ChampsMixte::prepareCondensation()
{
  calcul_Abb();
  inverseAbb();
  if (Ab1.existe()) calcul_Ab1();
  if (Ab2.existe()) calcul_Ab2();
  if (A1b.existe()) calcul_A1b();
  if (A2b.existe()) calcul_A2b();
  produitA1bInvAbb();
  produitA2bInvAbb();
  condensationPrete = 1;
}

// The corner blocks are placed before the corrections because their arrays then serve as scratch
// space: produitAB overwrites A11, A12 and A22, so a block not yet added would be lost.
void Solveur2ChampsMixte::calcul_a_loc()
{
  const int d = dimension;
  const int nv = nbInconnuesVitesse();
  const int np = nbInconnuesPression();

  calcul_A11();
  ajoute_bloc_a_loc(0, 0, requis(A11, "A11"), 0, 0);
  calcul_A12();
  ajoute_bloc_a_loc(0, 1, requis(A12, "A12"), symetrieVitessePression, 0);
  // With the symmetry on, the call above has already placed the transpose of A12, so adding A21
  // too would count the coupling twice.
  if (symetrieVitessePression == 0 && A21.existe()) {
    calcul_A21();
    ajoute_bloc_a_loc(1, 0, A21.donnees(), 0, 0);
  }
  calcul_A22();
  ajoute_bloc_a_loc(1, 1, requis(A22, "A22"), 0, 0);

  if (condensationPrete == 0) prepareCondensation();

  // Each correction is -(row coupling) invAbb (bubble row). A missing Q means
  // that coupling is zero (no A1b, A2b and no symmetry standing for it), and
  // so is the term.
  if (Ab1.existe() && Q1.existe()) {
    // If Q1 has a row (2, 1) and Ab1 a column (3, 4), the matching entry of A11 becomes -(2 * 3 +
    // 1 * 4) = -10.
    produitAB(-1.0, nv, d, 0, nv, Q1.donnees(), Ab1.donnees(), A11.donnees(), 0, 0);
    ajoute_bloc_a_loc(0, 0, A11.donnees(), 0, 0);
  }
  if (Ab2.existe()) {
    if (Q2.existe()) {
      produitAB(-1.0, np, d, 0, np, Q2.donnees(), Ab2.donnees(), A22.donnees(), 0, 0);
      ajoute_bloc_a_loc(1, 1, A22.donnees(), 0, 0);
    }
    if (Q1.existe()) {
      produitAB(-1.0, nv, d, 0, np, Q1.donnees(), Ab2.donnees(), A12.donnees(), 0, 0);
      ajoute_bloc_a_loc(0, 1, A12.donnees(), symetrieVitesseBulle, 0);
    }
  }
  // Without the symmetry the A12 correction above was not added transposed, so the
  // pressure-velocity correction -Q2 Ab1 is computed separately, in the storage of A21.
  if (symetrieVitesseBulle == 0 && A1b.existe() && Ab1.existe() && Q2.existe()) {
    double* a21 = requis(A21, "A21");
    produitAB(-1.0, np, d, 0, nv, Q2.donnees(), Ab1.donnees(), a21, 0, 0);
    ajoute_bloc_a_loc(1, 0, a21, 0, 0);
  }
}

void Solveur2ChampsMixte::calcul_b_loc()
{
  const int d = dimension;
  const int nv = nbInconnuesVitesse();
  const int np = nbInconnuesPression();

  calcul_B1();
  if (B1.existe()) ajoute_bloc_b_loc(0, B1.donnees());
  calcul_B2();
  if (B2.existe()) ajoute_bloc_b_loc(1, B2.donnees());

  if (condensationPrete == 0) prepareCondensation();

  calcul_Bb();
  if (Bb.existe()) {
    if (Q1.existe()) {
      double* w1 = requis(W1, "W1");
      produitAx(-1.0, nv, d, Q1.donnees(), Bb.donnees(), w1);
      ajoute_bloc_b_loc(0, w1);
    }
    if (Q2.existe()) {
      double* w2 = requis(W2, "W2");
      produitAx(-1.0, np, d, Q2.donnees(), Bb.donnees(), w2);
      ajoute_bloc_b_loc(1, w2);
    }
  }

  // A second call for the same element, without zeroing the system in between, would scale a_loc
  // again: with f = 0.5 it would end at 0.25 of its value.
  const double f = facteur_a_b_loc();
  if (f != 1.0) {
    std::for_each(b_loc, b_loc + tailleB(), [f](double& v) { v *= f; });
    std::for_each(a_loc, a_loc + tailleA(), [f](double& v) { v *= f; });
  }
}
