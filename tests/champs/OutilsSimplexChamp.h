#pragma once

// Helpers shared by the value-set tests: owned sets from the factories,
// filled elements, and the standard output of a call.
#include "champs/simplex/SimplexChampDefaut.h"
#include "maillage/Simplex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Ensemble = std::unique_ptr<SimplexChampDefaut>;

inline Ensemble cree(int degre, int n, int m) { return Ensemble(creeSimplexChamp(degre, n, m)); }

// A set of the factory filled with the given values in storage order.
inline Ensemble creeRempli(int degre, int n, int m, const std::vector<double>& v)
{
  Ensemble s = cree(degre, n, m);
  if (s) std::copy(v.begin(), v.end(), s->getValeursNoeud(0));
  return s;
}

inline std::vector<double> valeursDe(const SimplexChampDefaut& s, int nombre)
{
  return std::vector<double>(s.getValeursNoeud(0), s.getValeursNoeud(0) + nombre);
}

// What the call writes on standard output (printf and std::cout alike).
inline std::string sortieDe(const std::function<void()>& f)
{
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  f();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

inline std::unique_ptr<Simplex> element(int dimension, int nbNoeuds, const std::vector<double>& coordonnees)
{
  std::unique_ptr<Simplex> s(Simplex::creeSimplex(dimension, nbNoeuds));
  if (s) std::copy(coordonnees.begin(), coordonnees.end(), s->donneNoeud(0));
  return s;
}
