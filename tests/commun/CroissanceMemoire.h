#pragma once

// For the statement of a death test: how much the process's peak memory
// grows from this call to its end, printed on the error stream as it ends,
// "croissance memoire : petite" below `seuilMo` megabytes, else "grande".
// A reader that refuses a file after sizing its arrays on a count of the
// file shows as "grande".

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

inline long picMemoireKo()
{
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

inline void signaleCroissanceMemoire(long seuilMo)
{
  static long depart = 0, seuil = 0;
  depart = picMemoireKo();
  seuil = seuilMo * 1024;
  std::atexit([] {
    std::fprintf(stderr, "croissance memoire : %s\n", picMemoireKo() - depart < seuil ? "petite" : "grande");
  });
}
