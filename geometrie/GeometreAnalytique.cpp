#include "geometrie/GeometreAnalytique.h"

#include "donnees/ManagerDeFichier.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdio>

GeometreAnalytique::GeometreAnalytique(Exemplaire e) : Geometre(e, type)
{
  if (modeVerbeux) std::printf("%s\n", type);
}

GeometreAnalytique::GeometreAnalytique() = default;

GeometreAnalytique::GeometreAnalytique(ManagerDeFichier* bloc) : Geometre(bloc)
{
  // Every process reads the same block: all stop here together.
  if (bloc->existeCle("Data.Repere"))
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : Geometre %s : le repere de \"Data.Repere\" n'est pas disponible, seul le repere "
                         "global l'est\n",
                         nom.c_str());
  std::unique_ptr<ManagerDeFichier> sousBloc(bloc->creeManagerCle("Data.Forme"));
  if (!sousBloc) return;
  if (sousBloc->existeCle("Dimension")) sousBloc->lireCleFormatee(dimension, std::string("Dimension"));
  forme.reset(FormeNewDefaut::creeForme(sousBloc.get()));
}

GeometreAnalytique::GeometreAnalytique(const std::string& nom_, int dimension_, std::unique_ptr<FormeNewDefaut> forme_)
    : forme(std::move(forme_)), dimension(dimension_)
{
  nom = nom_;
}

GeometreAnalytique::~GeometreAnalytique() = default;

bool GeometreAnalytique::estDedans(const double* point, double tolerance)
{
  return forme && forme->estDedans(point, tolerance);
}

double GeometreAnalytique::distanceSigneeRelative(const double* point, const double* reference, unsigned ajoute)
{
  if (!forme) return 0.0;
  // The global frame's axes are the unit vectors: the offset is unchanged.
  double local[3] = {0.0, 0.0, 0.0};
  for (int k = 0; k < std::clamp(dimension, 0, 3); ++k) local[k] = point[k] - reference[k] + (ajoute ? reference[k] : 0.0);
  return forme->distanceSignee(local);
}

double GeometreAnalytique::distanceSignee(const double* point) { return forme ? forme->distanceSignee(point) : 0.0; }
double* GeometreAnalytique::couleur(const double* point) { return forme ? forme->couleur(point) : nullptr; }
double* GeometreAnalytique::DistanceE(const double* point) { return forme ? forme->DistanceE(point) : nullptr; }
Geometre* GeometreAnalytique::nouveau(ManagerDeFichier* bloc) { return new GeometreAnalytique(bloc); }
Geometre* GeometreAnalytique::nouveauDefaut() { return new GeometreAnalytique(); }

double* GeometreAnalytique::coordonneesNoeudsTransformees(double* tableau) const
{
  Partitionnement* partitionnement = forme ? forme->getPartitionnement() : nullptr;
  const Partitionnement::MaillageT* maillage = partitionnement ? partitionnement->donneMaillage() : nullptr;
  if (!maillage) return tableau;
  const int n = maillage->donneNbNoeuds(), d = maillage->donneDimension();
  if (!tableau) tableau = new double[static_cast<std::size_t>(n + 1) * d]();
  // The global frame: local coordinates are global ones.
  for (int i = 1; i <= n; ++i) {
    const double* x = maillage->donneCoordonneesNoeud(i);
    std::copy(x, x + d, tableau + static_cast<std::size_t>(i) * d);
  }
  return tableau;
}

void enregistreGeometreAnalytique()
{
  static GeometreAnalytique prototype(exemplaire);
}
