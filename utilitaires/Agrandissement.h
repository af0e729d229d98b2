#pragma once

// Growing (or shrinking) an owned array.

#include <algorithm>
#include <cstddef>
#include <memory>

// Resizes `tableau` from `ancien` entries to `nouveau`, keeping the first
// min(ancien, nouveau) and giving the others `valeur`. An empty size still
// allocates one entry, so that the array is never null.
template <class T>
void agrandit(std::unique_ptr<T[]>& tableau, std::ptrdiff_t ancien, std::ptrdiff_t nouveau, T valeur)
{
  std::unique_ptr<T[]> grand(new T[nouveau > 0 ? nouveau : 1]);
  std::fill(grand.get(), grand.get() + std::max<std::ptrdiff_t>(nouveau, 0), valeur);
  if (tableau) std::copy(tableau.get(), tableau.get() + std::max<std::ptrdiff_t>(std::min(ancien, nouveau), 0), grand.get());
  tableau = std::move(grand);
}
