#pragma once

// What the element-loop benchmarks share: the structured cube of tetrahedra,
// a solver block read from a scratch file, one timed pass of the element loop
// as the assembly runs it (vertex positions and field values copied into the
// value sets, then set_parametres, calcul_a_loc and calcul_b_loc), the best
// of the runs, and the command line with its scratch folder. Counts the
// program's heap allocations: include it in the one source of a benchmark.

#include "CompteAllocations.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "maillage/Simplex.h"
#include "solveurs/SolveurLocal.h"
#include "utilitaires/Drapeaux.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// The unit cube cut into n^3 cubes, each into the 6 tetrahedra round its
// main diagonal.
struct Cube {
  int n;
  std::vector<double> noeuds;  // 3 per node
  std::vector<int> tetraedres; // 4 per element
  explicit Cube(int n) : n(n)
  {
    const int m = n + 1;
    for (int k = 0; k < m; ++k)
      for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) noeuds.insert(noeuds.end(), {double(i) / n, double(j) / n, double(k) / n});
    const int axes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int k = 0; k < n; ++k)
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
          for (const auto& a : axes) {
            int p[3] = {i, j, k};
            auto numero = [&] { return (p[2] * m + p[1]) * m + p[0]; };
            tetraedres.push_back(numero());
            for (int s = 0; s < 3; ++s) {
              ++p[a[s]];
              tetraedres.push_back(numero());
            }
          }
  }
  int nbNoeuds() const { return static_cast<int>(noeuds.size() / 3); }
  long nbElements() const { return static_cast<long>(tetraedres.size() / 4); }
};

// Smooth values at the cube's nodes for the element loops: a scalar and a
// three-component vector, neither constant in any direction.
struct ValeursNoeuds {
  std::vector<double> scalaire, vecteur;
  explicit ValeursNoeuds(const Cube& cube)
      : scalaire(static_cast<std::size_t>(cube.nbNoeuds())), vecteur(static_cast<std::size_t>(cube.nbNoeuds()) * 3)
  {
    for (int k = 0; k < cube.nbNoeuds(); ++k) {
      const double* x = &cube.noeuds[static_cast<std::size_t>(k) * 3];
      scalaire[k] = x[0] - 0.5 + 0.1 * x[1] * x[2];
      vecteur[k * 3 + 0] = 1.0 + 0.3 * x[1] + 2.0 * x[2];
      vecteur[k * 3 + 1] = -0.5 + 0.2 * x[2] - 1.5 * x[0];
      vecteur[k * 3 + 2] = 0.7 - 0.1 * x[0] + x[1];
    }
  }
};

// An element-constant value set holding `valeurs`.
inline std::unique_ptr<SimplexChampDefaut> ensembleP0(const std::vector<double>& valeurs)
{
  std::unique_ptr<SimplexChampDefaut> s(creeSimplexChamp(0, static_cast<int>(valeurs.size()), 1));
  std::copy(valeurs.begin(), valeurs.end(), s->getValeursNoeud(0));
  return s;
}

// A P1 value set of a tetrahedron, `composantes` values per node, all
// `valeur`.
inline std::unique_ptr<SimplexChampDefaut> ensembleP1(int composantes, double valeur)
{
  std::unique_ptr<SimplexChampDefaut> s(creeSimplexChamp(1, composantes, 4));
  for (int j = 0; j < 4; ++j) std::fill_n(s->getValeursNoeud(j), composantes, valeur);
  return s;
}

// The command line `[N [runs]]` (defaults `nDefaut` and 3), registration,
// and a scratch folder for the solver blocks; `prefixe` names the folder.
struct Lancement {
  int n = 55, essais = 3;
  std::filesystem::path dossier;
  bool valide = false;
  Lancement(int argc, char** argv, const char* prefixe, int nDefaut = 55)
  {
    n = argc > 1 ? std::atoi(argv[1]) : nDefaut;
    essais = argc > 2 ? std::atoi(argv[2]) : 3;
    if (n < 1 || n > 200 || essais < 1 || essais > 100) {
      std::fprintf(stderr, "Erreur : N dans 1..200 et essais dans 1..100\n");
      return;
    }
    modeVerbeux = false;
    enregistreExemplaires();
    std::string modele = (std::filesystem::temp_directory_path() / (std::string(prefixe) + "_XXXXXX")).string();
    if (!mkdtemp(modele.data())) {
      std::fprintf(stderr, "Erreur : pas de dossier temporaire\n");
      return;
    }
    dossier = modele;
    valide = true;
  }
  ~Lancement()
  {
    std::error_code e;
    if (!dossier.empty()) std::filesystem::remove_all(dossier, e);
  }
};

// The block `{ SolveurLocal= <texte> }`, written to a file of the scratch
// folder, then `utilise`(block) while the file is open.
template <class Utilise>
void avecBlocSolveur(const std::filesystem::path& dossier, const std::string& texte, Utilise utilise)
{
  const auto fichier = dossier / "solveur.kwd";
  std::ofstream(fichier) << "{ SolveurLocal= " << texte << " }\n";
  ManagerDeFichier racine(fichier.string());
  std::unique_ptr<ManagerDeFichier> bloc(racine.creeManagerCle("SolveurLocal"));
  utilise(bloc.get());
}

// Reads the solver's parameters from the block `texte` (its keys).
inline void litParametres(SolveurLocal& solveur, const std::filesystem::path& dossier, const std::string& texte)
{
  avecBlocSolveur(dossier, texte, [&](ManagerDeFichier* bloc) { solveur.lireParametres(3, 4, bloc); });
}

// The solver the block `texte` names through the registry, its parameters
// read.
inline std::unique_ptr<SolveurLocal> creeSolveur(const std::filesystem::path& dossier, const std::string& texte)
{
  std::unique_ptr<SolveurLocal> solveur;
  avecBlocSolveur(dossier, texte, [&](ManagerDeFichier* bloc) {
    solveur.reset(SolveurLocal::creeSolveurLocal(bloc));
    if (solveur) solveur->lireParametres(3, 4, bloc);
  });
  return solveur;
}

struct Mesure {
  double secondes = 1e300;
  unsigned long long allocations = 0;
  double somme = 0.0;
};

// One pass of the element loop with `champs` value sets; `remplit` copies
// element e's values into them.
template <class Remplit>
Mesure boucle(const Cube& cube, SolveurLocal& solveur, Simplex& element, std::vector<SimplexChamp*>& champs,
              Remplit remplit)
{
  const unsigned long long avant = allocations;
  double somme = 0.0;
  const auto debut = std::chrono::steady_clock::now();
  for (long e = 0; e < cube.nbElements(); ++e) {
    const int* t = &cube.tetraedres[static_cast<std::size_t>(e) * 4];
    for (int s = 0; s < 4; ++s) std::copy_n(&cube.noeuds[static_cast<std::size_t>(t[s]) * 3], 3, element.donneNoeud(s));
    remplit(t);
    solveur.set_parametres(&element, static_cast<int>(champs.size()), champs.data(), nullptr);
    solveur.calcul_a_loc();
    solveur.calcul_b_loc();
    somme += solveur.donneA_loc()[5] + solveur.donneB_loc()[1];
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
  return {s, allocations - avant, somme};
}

}  // namespace bench
