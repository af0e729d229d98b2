/*
 * Reads vertex values out of a parameter set by evaluating it with unit weights, one vertex at a
 * time. Both entry points share one size check, since premiere is auxSommets reduced to one vertex
 * and one component.
 */
#include "solveurs/ValeursSommets.h"

#include "champs/simplex/SimplexChamp.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <array>

namespace ValeursSommets {

namespace {

constexpr int composantesMax = 16;
constexpr int sommetsMax = 4;

// The upper bounds match the fixed buffers of auxSommets: 4 weights and 16 components.
void verifie(const SimplexChamp& champ, int n, int nb, const std::string& nom, const char* quoi)
{
  const int c = champ.getNbComposantes();
  if (c < nb || c > composantesMax || n < 1 || n > sommetsMax)
    ErreurFatale("Erreur : %s : le champ %s a %d composantes, %d attendues\n", nom.c_str(), quoi, c, nb);
}

}  // namespace

double premiere(const SimplexChamp& champ, const std::string& nom, const char* quoi)
{
  double v = 0.0;
  auxSommets(champ, 1, 1, nom, quoi, &v);
  return v;
}

void auxSommets(const SimplexChamp& champ, int n, int nb, const std::string& nom, const char* quoi, double* sortie)
{
  verifie(champ, n, nb, nom, quoi);
  // combinaison reads one weight per node of the set (at most 4 here).
  std::array<double, sommetsMax> poids{};
  std::array<double, composantesMax> valeur{};
  for (int i = 0; i < n; ++i) {
    // Weight 1 on vertex i, 0 elsewhere: for i = 2 the weights are 0, 0, 1, 0.
    poids.fill(0.0);
    poids[static_cast<std::size_t>(i)] = 1.0;
    champ.combinaison(poids.data(), valeur.data());
    std::copy_n(valeur.data(), nb, sortie + i * nb);
  }
}

}  // namespace ValeursSommets
