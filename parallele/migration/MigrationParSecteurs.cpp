// The angular-sector migration driver and the angular weights it runs on.

#include "parallele/migration/MigrationParSecteurs.h"

#include <petscsys.h>

#include "parallele/MaillageT.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace KvPartitionnement {

namespace {

double centre[3] = {0.0, 0.0, 0.0};

// Truncation toward zero, held inside the int range (NaN gives 0).
int tronque(double x)
{
  if (std::isnan(x)) return 0;
  if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(x);
}

} // namespace

const double* centreSecteurs() { return centre; }

void fixeCentreSecteurs(const double* c)
{
  for (int j = 0; j < 3; ++j) centre[j] = c[j];
}

double angleSecteur(double dx, double dy)
{
  if (dx == 0) return dy > 0 ? 1.5707963268 : -1.5707963268;
  if (dx > 0 && dy >= 0) return std::atan(dy / dx);
  if (dx < 0 && dy >= 0) return 3.141592653589793 - std::atan(-dy / dx);
  if (dx < 0) return 3.141592653589793 + std::atan(dy / dx);
  return 6.28318530718 - std::atan(-dy / dx);
}

void MaillageT::poidsAngulaires()
{
  const int nN = nbNoeuds, nG = nbNoeudsRecouvrement(), nE = nbElementsLocaux(), V = nbSommets;
  if (!PoidN || (nE > 0 && !PoidE)) ErreurFatale("Erreur : poidsAngulaires : le maillage n'a pas de PoidN ou de PoidE\n");
  // By local number: own node i at i, ghost g at premierIndice + nN + g.
  std::vector<int> poids(static_cast<std::size_t>(premierIndice) + nN + nG, 0);
  double m = 360.0, M = -360.0;
  for (int i = 1; i <= nN; ++i) {
    const double* x = donneCoordonneesNoeud(i);
    // A mesh of one dimension lies on the line y = 0.
    const double y = dimension >= 2 ? x[1] : 0.0;
    const double theta = angleSecteur(x[0] - centre[0], y - centre[1]);
    m = std::min(m, theta);
    M = std::max(M, theta);
    poids[static_cast<std::size_t>(i)] = tronque(theta * 57.295779513 * 1000);
  }
  // Angles spread over most of the turn: those above 180 degrees are counted
  // below 0 instead, so that a sector across 0 stays in one range.
  if (M - m > 1.5 * 3.141592653589793)
    for (int i = 1; i <= nN; ++i)
      if (poids[static_cast<std::size_t>(i)] > 180000) poids[static_cast<std::size_t>(i)] -= 360000;

  ExporteVersMaillage(poids.data(), 1, MPI_INT);

  int* pN = PoidN.get() + (premierIndice - 1);
  for (int i = 1; i <= nN; ++i) pN[i] = poids[static_cast<std::size_t>(i)];
  const PairOO<int, int>* t = connectivite();
  for (int e = 0; e < nE; ++e) {
    long long somme = 0;
    for (int j = 0; j < V; ++j) {
      const int local = numeroLocalNoeud(t[static_cast<std::size_t>(e) * V + j].numero,
                                         t[static_cast<std::size_t>(e) * V + j].proc);
      if (local < 1 || static_cast<std::size_t>(local) >= poids.size())
        ErreurFatale("Erreur : poidsAngulaires : le sommet %d de l'element %d n'est ni un noeud propre ni un noeud "
                     "fantome\n", j, e);
      somme += poids[static_cast<std::size_t>(local)];
    }
    PoidE[e] = tronque(static_cast<double>(somme) * (1.0 / V));
  }
}

} // namespace KvPartitionnement
