/*
 * Finds eigenvalues, and eigenvectors on request, through LAPACK's dsyev_: the shorter overload
 * allocates the work array, the longer one makes the call and ends the job on a negative INFO.
 */
#include "utilitaires/Lapack.h"

#include "utilitaires/Messages.h"

#include <vector>

#include <cstddef>

// Fortran character arguments carry a hidden length each, passed after the
// other arguments; leaving them out works by accident only.
extern "C" void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
                       double* work, const int* lwork, int* info, std::size_t jobzLongueur,
                       std::size_t uploLongueur);

int valeursPropresSymetriques(int n, double* a, double* valeurs, bool vecteurs)
{
  if (n < 1) return 0;
  // For n = 3 this is 8 doubles, the least DSYEV accepts.
  std::vector<double> travail(static_cast<std::size_t>(3 * n - 1 > 1 ? 3 * n - 1 : 1));
  return valeursPropresSymetriques(n, a, valeurs, vecteurs, travail.data(), static_cast<int>(travail.size()));
}

int valeursPropresSymetriques(int n, double* a, double* valeurs, bool vecteurs, double* travail, int nbTravail)
{
  if (n < 1) return 0;
  const char jobz = vecteurs ? 'V' : 'N';
  const char uplo = 'U';
  int info = 0;
  // n is also the leading dimension, so columns must be contiguous; the final 1, 1 are the hidden
  // lengths.
  dsyev_(&jobz, &uplo, &n, a, &n, valeurs, travail, &nbTravail, &info, 1, 1);
  if (info < 0) ErreurFatale("Erreur : DSYEV refuse son argument %d (ordre %d)\n", -info, n);
  return info;
}
