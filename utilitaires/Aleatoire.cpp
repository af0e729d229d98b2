#include "utilitaires/Aleatoire.h"

namespace {

// Unsigned arithmetic wraps modulo 2^32, which is the recurrence's modulus.
std::uint32_t etat = 1;

} // namespace

void graineAleatoire(std::uint32_t graine) { etat = graine; }

int tirageAleatoire()
{
  etat = etat * 214013u + 2531011u;
  return static_cast<int>((etat >> 16) & 0x7fffu);
}

double uniformeAleatoire() { return tirageAleatoire() / 32767.0; }
