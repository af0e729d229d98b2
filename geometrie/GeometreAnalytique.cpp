/*
 * Answers inside, distance and colour questions by moving a point into the attached frame and
 * asking the shape. Reading a block builds the shape but keeps just the frame's name; setRepere
 * supplies the frame later, and until then points pass through unconverted. estDedans,
 * distanceSignee, couleur and DistanceE share one pattern: a zeroed buffer, versLocal, then the
 * shape, with a neutral answer when there is no shape.
 */
#include "geometrie/GeometreAnalytique.h"

#include "donnees/ManagerDeFichier.h"
#include "modeles/RepereDefaut.h"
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
  const bool maitre = estProcesseurMaitre();
  std::unique_ptr<ManagerDeFichier> sousBloc(bloc->creeManagerCle("Data.Forme"));
  if (!sousBloc) ErreurFatalePartagee(maitre, "Probleme : GeometreAnalytique %s sans forme !\n", nom.c_str());
  // Without the key the member's initial 3 stands. Either value is provisional, since setRepere
  // replaces it by the frame's dimension.
  if (sousBloc->existeCle("Dimension")) sousBloc->lireCleFormatee(dimension, std::string("Dimension"));
  forme.reset(FormeNewDefaut::creeForme(sousBloc.get()));
  sousBloc.reset();
  if (!bloc->existeCle("Data.Repere")) ErreurFatalePartagee(maitre, "Probleme : GeometreAnalytique sans repere !\n");
  bloc->lireCleFormatee(nomRepere, std::string("Data.Repere"));
}

GeometreAnalytique::GeometreAnalytique(const std::string& nom_, int dimension_, std::unique_ptr<FormeNewDefaut> forme_)
    : forme(std::move(forme_)), dimension(dimension_)
{
  nom = nom_;
}

GeometreAnalytique::~GeometreAnalytique() = default;

void GeometreAnalytique::setRepere(RepereDefaut* r)
{
  // A dimension of 0, from a missing shape or one that reports 0, turns the check off. Otherwise a
  // 3-dimensional shape refuses a 2-dimensional frame before it is stored.
  const int dForme = forme ? forme->dimension() : 0;
  if (r && dForme != 0 && r->donneDimension() != dForme)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : GeometreAnalytique %s : forme %s de dimension %d dans le repere %s de dimension %d\n",
                         nom.c_str(), forme->nomType(), dForme, r->donneNom().c_str(), r->donneDimension());
  repere = r;
  if (r) dimension = r->donneDimension();
}

namespace {

// The point in the frame's local coordinates, in `local` (3 reals).
const double* versLocal(RepereDefaut* repere, const double* point, double* local)
{
  // Callers must read through the returned pointer: without a frame it is their own point, and the
  // buffer keeps its zeros.
  return repere ? repere->versLocal(point, local) : point;
}

} // namespace

bool GeometreAnalytique::estDedans(const double* point, double tolerance)
{
  double local[3] = {0.0, 0.0, 0.0};
  return forme && forme->estDedans(versLocal(repere, point, local), tolerance);
}

double GeometreAnalytique::distanceSigneeRelative(const double* point, const double* reference, unsigned ajoute)
{
  if (!forme) return 0.0;
  if (repere) {
    // The array belongs to this method, and unique_ptr frees it with delete[].
    std::unique_ptr<double[]> local(repere->versLocalCentre(point, reference, static_cast<int>(ajoute)));
    return forme->distanceSignee(local.get());
  }
  // The global frame's axes are the unit vectors: the offset is unchanged.
  double local[3] = {0.0, 0.0, 0.0};
  // The clamp keeps the loop inside the three-entry buffer whatever dimension was read. With point
  // 5 and reference 2 the entry is 3, or 5 again when ajoute is non-zero.
  for (int k = 0; k < std::clamp(dimension, 0, 3); ++k) local[k] = point[k] - reference[k] + (ajoute ? reference[k] : 0.0);
  return forme->distanceSignee(local);
}

double GeometreAnalytique::distanceSignee(const double* point)
{
  double local[3] = {0.0, 0.0, 0.0};
  return forme ? forme->distanceSignee(versLocal(repere, point, local)) : 0.0;
}

double* GeometreAnalytique::couleur(const double* point)
{
  double local[3] = {0.0, 0.0, 0.0};
  return forme ? forme->couleur(versLocal(repere, point, local)) : nullptr;
}

double* GeometreAnalytique::DistanceE(const double* point)
{
  double local[3] = {0.0, 0.0, 0.0};
  return forme ? forme->DistanceE(versLocal(repere, point, local)) : nullptr;
}

Geometre* GeometreAnalytique::nouveau(ManagerDeFichier* bloc) { return new GeometreAnalytique(bloc); }
Geometre* GeometreAnalytique::nouveauDefaut() { return new GeometreAnalytique(); }

double* GeometreAnalytique::coordonneesNoeudsTransformees(double* tableau) const
{
  Partitionnement* partitionnement = forme ? forme->getPartitionnement() : nullptr;
  const Partitionnement::MaillageT* maillage = partitionnement ? partitionnement->donneMaillage() : nullptr;
  if (!maillage) return tableau;
  const int n = maillage->donneNbNoeuds(), d = maillage->donneDimension();
  // Nodes are numbered from 1 but row 0 is allocated too: 4 nodes in 3 dimensions take 15 reals,
  // and node 1 starts at entry 3. The trailing () zeroes the array. A caller's own array needs the
  // same size.
  if (!tableau) tableau = new double[static_cast<std::size_t>(n + 1) * d]();
  for (int i = 1; i <= n; ++i) {
    const double* x = maillage->donneCoordonneesNoeud(i);
    double* sortie = tableau + static_cast<std::size_t>(i) * d;
    // A frame whose dimension differs from the mesh's is not applied; the nodes are then copied as
    // they are.
    if (repere && repere->donneDimension() == d)
      repere->versGlobal(x, sortie);
    else
      std::copy(x, x + d, sortie);
  }
  return tableau;
}

void enregistreGeometreAnalytique()
{
  static GeometreAnalytique prototype(exemplaire);
}
