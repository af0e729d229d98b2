/*
 * Computes factorials and binomials as int products: C(5, 3) is 4 * 5 / 2! = 10.
 */
#include "maillage/Combinatoire.h"

int factorielle(int n)
{
  int r = 1;
  for (int i = 2; i <= n; ++i) r *= i;
  return r;
}

int coefBinomial(int n, int k)
{
  int p = 1;
  for (int i = k + 1; i <= n; ++i) p *= i;
  return p / factorielle(n - k);
}
