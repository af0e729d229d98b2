#pragma once

// Counts every heap allocation of the process, the library's included, by
// replacing the global operators new and delete. Include it in exactly one
// source of a benchmark program.

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<unsigned long long> allocations{0};
}

void* operator new(std::size_t taille)
{
  bench::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(taille ? taille : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t taille) { return operator new(taille); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
