/*
 * Evaluates one named geometre at a point, entry by entry, and writes up to five groups of outputs
 * whose positions depend on which switches are on. The constructor only reads the keys; calcule
 * finds the geometre, derives the group size from the number of outputs, then fills the object
 * distances before the object memberships. The global distance and membership come last because
 * they reuse those per-object results when they are available.
 */
#include "materiaux/particules/ISGeometreVER.h"

#include "champs/ItemChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/Geometre.h"
#include "modeles/Modele.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cfloat>

namespace nuv {

ISGeometreVER::ISGeometreVER(ManagerDeFichier* bloc)
{
  nomGeometre = lireMot(*bloc, "GeometreVER", "");
  // Each switch is reduced to 0 or 1 because calcule adds them up as output offsets; a raw value
  // of 2 would shift the groups that follow.
  sortieAppartient = lireEntier(*bloc, "Appartient", 0) != 0;
  sortieDistance = lireEntier(*bloc, "Distance", 0) != 0;
  sortieAppartients = lireEntier(*bloc, "Appartients", 0) != 0;
  sortieDistances = lireEntier(*bloc, "Distances", 0) != 0;
  sortieTemoin = lireEntier(*bloc, "ChampTemoin", 0) != 0;
  optimisation = lireEntier(*bloc, "Optimisation", 0);
}

void ISGeometreVER::calcule()
{
  Geometre** trouve = trouveGeometre(nomGeometre.c_str());
  if (trouve == nullptr || *trouve == nullptr) ErreurFatale("Le Geometre %s n'existe pas\n", nomGeometre.c_str());
  geometre = *trouve;
  const int a = sortieAppartient, d = sortieDistance, A = sortieAppartients, D = sortieDistances, T = sortieTemoin;
  const int nbCellules = std::max(0, static_cast<int>(geometre->nbCellules));
  const int nbCouleurs = std::max(0, static_cast<int>(geometre->nbCouleurs));
  const int n = optimisation == 1 ? nbCouleurs : optimisation == 2 ? nbCellules + nbCouleurs : nbCellules;
  const int nS = static_cast<int>(nbSorties());
  // With a = d = A = D = 1, T = 0 and 10 outputs, g = (10 - 2) / 2 = 4: memberships sit at 2 to 5
  // and distances at 6 to 9. The max avoids a division by zero when no group is on.
  const int g = (nS - a - d) / std::max(1, A + D + T);
  if (n == 0)
    ErreurFatale("Probleme dans ISGeometreVER: Le Geometre %s n'est pas un geometre de type VER ou un GeometreConteneur "
                 "contenant un GeometreVER\n",
                 nomGeometre.c_str());
  if ((A || D) && g < n)
    ErreurFatale("Probleme dans ISGeometreVER: erreur dans le nombre de champs solutions et/ou leurs tailles\n");

  // A geometre reads three coordinates whatever the view holds.
  double x[3] = {0.0, 0.0, 0.0};
  const ItemChamp& point = entree(0);
  std::copy(point.getValeurs(), point.getValeurs() + std::min(point.getNbComposantes(), 3u), x);
  const double t = entree(1).getValeurs()[0];
  // Object j is a colour with "Optimisation" 1, and from the first colour
  // position s on with 2.
  const int s = optimisation == 2 ? nbCellules : 0;
  auto estCouleur = [&](int j) { return optimisation == 1 || (optimisation == 2 && j >= nbCellules); };
  // With 10 cells and "Optimisation" 2, object 12 is colour 2.
  auto indice = [&](int j) { return static_cast<unsigned>(optimisation == 2 && j >= nbCellules ? j - nbCellules : j); };
  auto ecrit = [&](int position, double v) { sortie(static_cast<std::size_t>(position)).getValeurs()[0] = v; };

  distances.assign(static_cast<std::size_t>(n), 0.0);
  membres.assign(static_cast<std::size_t>(n), 0);
  if (D)
    for (int j = 0; j < n; ++j) {
      distances[j] = estCouleur(j) ? geometre->distanceCouleur(indice(j), x) : geometre->distanceCellule(indice(j), x);
      ecrit(a + d + (A ? g : 0) + j, distances[j]);
    }
  if (A)
    for (int j = 0; j < n; ++j) {
      // Reuses the distance just computed, so the test and the distance output agree. The distance
      // is positive inside: with t = 0.05, a distance of -0.02 still counts as a member.
      membres[j] = D ? distances[j] > -t
                     : (estCouleur(j) ? geometre->estDedansCouleur(indice(j), x, t)
                                      : geometre->estDedansCellule(indice(j), x, t));
      ecrit(a + d + j, membres[j] ? 1.0 : 0.0);
    }
  double delta = 0.0;
  if (d) {
    if (D) {
      delta = -DBL_MAX;
      for (int j = s; j < n; ++j) delta = std::max(delta, distances[j]);
    } else {
      delta = geometre->distanceSignee(x);
    }
    ecrit(a, delta);
  }
  // The membership takes the cheapest source already computed: the global distance, then the
  // object flags, then the object distances.
  if (a) {
    bool dedans = false;
    if (d)
      dedans = delta > -t;
    else if (A)
      dedans = std::any_of(membres.begin() + s, membres.end(), [](char m) { return m != 0; });
    else if (D)
      dedans = std::any_of(distances.begin() + s, distances.end(), [t](double v) { return v > -t; });
    else
      dedans = geometre->estDedans(x, 0.0);
    ecrit(0, dedans ? 1.0 : 0.0);
  }
  if (T) {
    if (optimisation == 2) {
      for (int j = 0; j < nbCellules; ++j) ecrit(nS - g + j, geometre->couleurCellule(static_cast<unsigned>(j)));
      for (int j = 0; j < nbCouleurs; ++j) ecrit(nS - g + nbCellules + j, 1.0);
    } else {
      // Runs to g rather than n, so the unused tail of a larger group is written as 0.
      for (int j = 0; j < g; ++j) ecrit(nS - g + j, j < n ? 1.0 : 0.0);
    }
  }
}

void enregistreISGeometreVER() { enregistreItem<ISGeometreVER>(); }

} // namespace nuv
