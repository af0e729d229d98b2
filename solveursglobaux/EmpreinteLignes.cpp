#include "solveursglobaux/EmpreinteLignes.h"

std::uint64_t empreinteLignes(const KvPartitionnement::PairOO<int, int>* t, std::ptrdiff_t n)
{
  // Four interleaved digests, folded at the end: the multiplications of one
  // digest wait on each other, four of them run side by side. Their seeds
  // differ above the 32 bits an entry brings, so no two lanes can meet on
  // their first entries; the fold takes the lanes in order, so lanes whose
  // contents are exchanged fold to another value.
  constexpr std::uint64_t premier = 1099511628211ULL, base = 1469598103934665603ULL;
  std::uint64_t h[4];
  for (int k = 0; k < 4; ++k) h[k] = base ^ (static_cast<std::uint64_t>(k + 1) << 40);
  std::ptrdiff_t i = 0;
  if (t)
    for (; i + 4 <= n; i += 4)
      for (int k = 0; k < 4; ++k) {
        h[k] = (h[k] ^ static_cast<std::uint32_t>(t[i + k].numero)) * premier;
        h[k] = (h[k] ^ static_cast<std::uint32_t>(t[i + k].proc)) * premier;
      }
  for (; t && i < n; ++i) {
    h[0] = (h[0] ^ static_cast<std::uint32_t>(t[i].numero)) * premier;
    h[0] = (h[0] ^ static_cast<std::uint32_t>(t[i].proc)) * premier;
  }
  std::uint64_t somme = base;
  for (int k = 0; k < 4; ++k) somme = (somme ^ h[k]) * premier;
  return somme;
}
