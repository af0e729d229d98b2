/*
 * Splits a symmetric tensor by the sign of its eigenvalues and carries a tensor from one basis to
 * another. Both items first deduce the order of the tensor from its component count, then work on
 * copies, so the input fields are not altered. They share the small vector helpers below, which
 * project and normalise the basis vectors. Outputs are written last, from finished local results
 * or copied operands.
 */
#include "modeles/particulaire/ItemsBasesPropres.h"

#include "champs/ItemChamp.h"
#include "utilitaires/Lapack.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace nuv {

namespace {

// The floating-point root is only a first guess; the two loops correct it by exact integer
// comparison, in 64 bits so that the squares do not wrap. 9 gives 3, and 8 gives 2, whose square
// differs from 8 and lets the caller refuse the count.
unsigned racineEntiereBase(unsigned N)
{
  auto q = static_cast<unsigned>(std::sqrt(static_cast<double>(N)));
  while (static_cast<unsigned long long>(q) * q > N) --q;
  while (static_cast<unsigned long long>(q + 1) * (q + 1) <= N) ++q;
  return q;
}

// The order d of a tensor view of d^2 components; another count ends the
// job.
unsigned ordreTenseur(const ItemChamp& vue, const char* item, const char* genre, int position)
{
  const unsigned N = vue.getNbComposantes();
  const unsigned d = racineEntiereBase(N);
  if (d * d != N)
    ErreurFatale("Erreur : l'item %s : le champ %s %d a %u composantes, ce n'est pas un tenseur carre\n", item, genre,
                 position, N);
  return d;
}

// Stops with the split's own message, on the error stream, status 1.
[[noreturn]] void arreteSplit(const char* message)
{
  // The text is printed and flushed here, before ErreurFatale, which gets an empty message and
  // only has to end the job.
  std::fprintf(stderr, "%s\n", message);
  std::fflush(stderr);
  ErreurFatale("%s", "");
}

double scalaireBase(const double* a, const double* b, unsigned n)
{
  double s = 0.0;
  for (unsigned i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

// The vector must not be zero, as its length divides the components.
void normaliseBase(double* a, unsigned n)
{
  const double norme = std::sqrt(scalaireBase(a, a, n));
  for (unsigned i = 0; i < n; ++i) a[i] /= norme;
}

} // namespace

void ISAdditiveSplitStress::calcule()
{
  const ItemChamp& sigma = entree(0);
  const unsigned d = ordreTenseur(sigma, nomClasse, "parametre", 0);
  const unsigned N = d * d;
  // This test must precede the copy: A, e and the two parts hold 9 values at most, and travail
  // holds 3 * 3 - 1 = 8.
  if (d != 2 && d != 3) arreteSplit(" d=2 ou d=3 : ISAdditiveSplitStress");
  // Read as LAPACK's column-major matrix, the row-major tensor's upper
  // triangle is its lower one; eigenvector k comes back as block k.
  double A[9], lambda[3] = {0.0, 0.0, 0.0}, travail[8];
  // The solver replaces the matrix by its eigenvectors, so it is given a copy and the input field
  // stays intact.
  std::copy(sigma.getValeurs(), sigma.getValeurs() + N, A);
  const int statut = valeursPropresSymetriques(static_cast<int>(d), A, lambda, true, travail, static_cast<int>(3 * d - 1));
  if (statut > 0) arreteSplit(" Erreur dans le calcul des vecteurs propres : no convergence: ISAdditiveSplitStress ");

  // Gram-Schmidt in block order, each block against the original ones.
  double e[9];
  std::copy(A, A + N, e);
  normaliseBase(e, d);
  // The projections do not divide by a squared length, so they are right only because e's first
  // block has been normalised before.
  const double p01 = scalaireBase(e, A + d, d);
  for (unsigned u = 0; u < d; ++u) e[d + u] = A[d + u] - p01 * e[u];
  normaliseBase(e + d, d);
  if (d == 3) {
    const double p02 = scalaireBase(e, A + 6, 3), p12 = scalaireBase(e + 3, A + 6, 3);
    for (unsigned u = 0; u < 3; ++u) e[6 + u] = A[6 + u] - p02 * e[u] - p12 * e[3 + u];
    normaliseBase(e + 6, 3);
  }

  double plus[9] = {}, moins[9] = {};
  for (unsigned k = 0; k < d; ++k) {
    // An eigenvalue of 0 goes to the negative part, where it adds nothing. For the diagonal tensor
    // (3, -2), plus becomes diag(3, 0) and moins diag(0, -2), and their sum gives the tensor back.
    double* partie = lambda[k] > 0.0 ? plus : moins;
    const double* v = e + d * k;
    for (unsigned u = 0; u < d; ++u)
      for (unsigned w = 0; w < d; ++w) partie[d * u + w] += lambda[k] * v[u] * v[w];
  }
  if (nbSorties() < 2) return;
  exigeComposantes(sortie(0), N, "solution", 0);
  exigeComposantes(sortie(1), N, "solution", 1);
  if (nbSorties() >= 3) exigeComposantes(sortie(2), N, "solution", 2);
  std::copy(plus, plus + N, sortie(0).getValeurs());
  std::copy(moins, moins + N, sortie(1).getValeurs());
  if (nbSorties() >= 3)
    for (unsigned k = 0; k < N; ++k) sortie(2).getValeurs()[k] = plus[k] + moins[k];
}

void ISChangementDeBase::calcule()
{
  const ItemChamp& tenseur = entree(0);
  const ItemChamp& base = entree(1);
  const unsigned n = ordreTenseur(base, nomClasse, "parametre", 1);
  const unsigned c = n * n;
  const unsigned m = tenseur.getNbComposantes();
  // The basis fixes n, and the count of input 0 then tells its form: with a 9-component basis, 3
  // values are principal values and otherwise the full 9 are required.
  if (m != n) exigeComposantes(tenseur, c, "parametre", 0);
  exigeComposantes(sortie(0), c, "solution", 0);

  // The zeros matter when only principal values are given: the off-diagonal terms are not written
  // afterwards.
  T.assign(c, 0.0);
  if (m == n)
    for (unsigned i = 0; i < n; ++i) T[n * i + i] = tenseur.getValeurs()[i];
  else
    std::copy(tenseur.getValeurs(), tenseur.getValeurs() + c, T.begin());
  // The basis is corrected in this copy, not in the input field.
  P.assign(base.getValeurs(), base.getValeurs() + c);
  if (c == 9) {
    // Orthonormal and right-handed: the third row is rebuilt from the first
    // two, whatever was given.
    double* p = P.data();
    // Row 0 keeps its direction and row 1 only loses its part along row 0. The rows must therefore
    // be neither zero nor parallel, or a normalisation would divide by zero.
    normaliseBase(p, 3);
    const double p01 = scalaireBase(p, p + 3, 3);
    for (unsigned u = 0; u < 3; ++u) p[3 + u] -= p01 * p[u];
    normaliseBase(p + 3, 3);
    p[6] = p[1] * p[5] - p[2] * p[4];
    p[7] = p[2] * p[3] - p[0] * p[5];
    p[8] = p[0] * p[4] - p[1] * p[3];
  }
  // Q = T P, then P^T Q into the output.
  Q.assign(c, 0.0);
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = 0; j < n; ++j) {
      double s = 0.0;
      for (unsigned k = 0; k < n; ++k) s += T[n * i + k] * P[n * k + j];
      Q[n * i + j] = s;
    }
  // T and P are copies by now, so writing the output cannot disturb the operands, even if it
  // shared storage with an input. With rows (0, 1) and (-1, 0) and principal values 3 and 5, the
  // result is diag(5, 3): value i is laid along row i.
  double* r = sortie(0).getValeurs();
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = 0; j < n; ++j) {
      double s = 0.0;
      for (unsigned k = 0; k < n; ++k) s += P[n * k + i] * Q[n * k + j];
      r[n * i + j] = s;
    }
}

} // namespace nuv
