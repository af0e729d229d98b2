/*
 * Provides a minimal local solver: the sizing constructor or lireParametres fixes the sizes and
 * allocates the system, set_parametres clears it for each element, and calcul_a_loc then puts ones
 * on its diagonal.
 */
#include "solveurs/SolveurBrouillon.h"

#include "solveurs/TablesP1.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cstdio>
#include <vector>

const std::string SolveurBrouillon::nomType = "SolveurBrouillon";

SolveurBrouillon::SolveurBrouillon(Exemplaire e) : SolveurLocal(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

// The parameter count is ignored; unlike lireParametres, this path sets no field options.
SolveurBrouillon::SolveurBrouillon(int dimension, int nbNoeuds, int)
{
  dimensionne(dimension, nbNoeuds);
}

int SolveurBrouillon::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int nbParametres = TablesP1::lireNbChampsParametres(b);
  dimensionne(dimension, nbNoeuds);
  // The element loop extracts every parameter field the plain way.
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(nbParametres, 0)), 0);
  setOptionsChamps(nbParametres, zeros.data());
  return 0;
}

void SolveurBrouillon::dimensionne(int dimension, int nbNoeuds)
{
  // At least one node is required; a smaller count ends the run.
  if (nbNoeuds < 1)
    ErreurFatale("Erreur : %s : elements de %d noeuds\n", nomType.c_str(), nbNoeuds);
  nn = nbNoeuds;
  d = dimension;
  setSymetrique(1);
  setBlockSize(1);
  setTaille(nn, nn);
  setEntite(0);
  setResolution(9, -1);
  alloue_a_b_loc();
  initialise_a_b_loc();
}

int SolveurBrouillon::set_parametres(Simplex*, int, SimplexChamp**, TabCL*)
{
  initialise_a_b_loc();
  return 0;
}

void SolveurBrouillon::calcul_a_loc()
{
  // Diagonal entries lie nn + 1 apart in the row-major array: 0, 4 and 8 for three nodes.
  for (int i = 0; i < nn; ++i) a_loc[i * nn + i] += 1.0;
}

void enregistreSolveurBrouillon()
{
  static SolveurBrouillon* prototype = new SolveurBrouillon(exemplaire);
  (void)prototype;
}
