#pragma once

// What the elasto-visco-plastic mini elements share: tensor helpers on 3 x 3
// tensors held row by row, the strain operator of a vector in Voigt order
// xx, yy, zz, xy, yz, xz, and the mixture of one rheology law per phase.

#include "champs/simplex/SimplexChampDefaut.h"
#include "materiaux/LoiRheologique.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace evp {

// Voigt order of a tensor held row by row.
constexpr int voigt[6] = {0, 4, 8, 1, 5, 2};

// t:t = t_xx^2 + t_yy^2 + t_zz^2 + 2 (t_xy^2 + t_xz^2 + t_yz^2).
double produitScalaire(const double* t);
// Takes the trace's third off the normal values, zz closing the trace to
// zero; returns the third.
double rendDeviatorique(double* t);

// C B(g) (6 x 3) and B(g)^T M (3 x 3) for M of 6 x 3, C 6 x 6 row-major and
// B(g) the strain matrix of a vector g (three non-zeros per column).
void produitCB(const double* C, const double* g, double* CB);
void produitBtM(const double* g, const double* M, double* bloc);

// One law per phase fraction of `fractions` (at least one law): the solver
// `nom` ends the run otherwise ("Erreur :").
void verifieLois(const std::vector<LoiRheologique*>& lois, const SimplexChamp& fractions, const std::string& nom);

// N outputs of `evalue`(law, out) mixed over the phases: law 0 alone when
// the fractions have one component, else the sum of fraction i times law
// i's outputs.
template <std::size_t N, class F>
std::array<double, N> melange(const std::vector<LoiRheologique*>& lois, const SimplexChamp& fractions,
                              const std::string& nom, F evalue)
{
  verifieLois(lois, fractions, nom);
  std::array<double, N> total{};
  const int q = fractions.getNbComposantes();
  if (q == 1) {
    evalue(*lois[0], total.data());
    return total;
  }
  const double* f = static_cast<const SimplexChampDefaut&>(fractions).getValeursNoeud(0);
  for (int i = 0; i < q; ++i) {
    std::array<double, N> un{};
    evalue(*lois[static_cast<std::size_t>(i)], un.data());
    for (std::size_t k = 0; k < N; ++k) total[k] += f[i] * un[k];
  }
  return total;
}

}  // namespace evp
