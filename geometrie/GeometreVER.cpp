/*
 * Answers whole-region, per-cell and per-colour questions by converting the point to the frame's
 * coordinates and asking the generator. The constructor builds the generator, copies its counts
 * and keeps the frame's name; setRepere attaches the frame afterwards. The cell and colour methods
 * check the number before calling the generator, so it receives only numbers within its own
 * counts.
 */
#include "geometrie/GeometreVER.h"

#include "donnees/ManagerDeFichier.h"
#include "modeles/RepereDefaut.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>
#include <limits>

namespace {

// The most negative finite double; numeric_limits::min() would be the smallest positive normal
// one. In a container's union a real distance wins over it, while in an intersection it wins.
constexpr double loin = -std::numeric_limits<double>::max();

} // namespace

GeometreVER::GeometreVER(Exemplaire e) : Geometre(e, type)
{
  if (modeVerbeux) std::printf("%s\n", type);
}

GeometreVER::GeometreVER() = default;

GeometreVER::GeometreVER(ManagerDeFichier* bloc) : Geometre(bloc)
{
  // Every process reads the same block: all stop here together.
  const bool maitre = estProcesseurMaitre();
  std::unique_ptr<ManagerDeFichier> sousBloc(bloc->creeManagerCle("Data.Forme"));
  if (!sousBloc) ErreurFatalePartagee(maitre, "Probleme : GeometreVER %s sans forme !\n", nom.c_str());
  formeVER.reset(FormeNewVERDefaut::creeFormeVER(sousBloc.get()));
  sousBloc.reset();
  // The counts are copied once, after the generator exists, and are what a container reads when it
  // is linked.
  nbCellules = formeVER->nombreCellules;
  nbSites = formeVER->nombreSitesMax;
  nbCouleurs = formeVER->nombreCouleurs;
  if (!bloc->existeCle("Data.Repere")) ErreurFatalePartagee(maitre, "Probleme : GeometreVER sans repere !\n");
  bloc->lireCleFormatee(nomRepere, std::string("Data.Repere"));
}

GeometreVER::~GeometreVER() = default;

void GeometreVER::setRepere(RepereDefaut* r)
{
  // The generator's dimension is the number of entries in dimensions. With no generator, or no
  // entries, it is 0 and a frame of any dimension is accepted.
  const int d = formeVER ? static_cast<int>(formeVER->dimensions.size()) : 0;
  if (r && d != 0 && r->donneDimension() != d)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : GeometreVER %s : forme %s de dimension %d dans le repere %s de dimension %d\n",
                         nom.c_str(), formeVER->nomType(), d, r->donneNom().c_str(), r->donneDimension());
  repere = r;
}

const double* GeometreVER::versLocal(const double* point, double* local) const
{
  // The result may be point itself, with local left untouched, so callers pass on the returned
  // pointer and never the buffer.
  return repere ? repere->versLocal(point, local) : point;
}

bool GeometreVER::estDedans(const double* point, double tolerance)
{
  double local[3] = {0.0, 0.0, 0.0};
  return formeVER && formeVER->estDedans(versLocal(point, local), tolerance);
}

double GeometreVER::distanceSignee(const double* point)
{
  double local[3] = {0.0, 0.0, 0.0};
  return formeVER ? formeVER->distanceSignee(versLocal(point, local)) : loin;
}

double GeometreVER::distanceSigneeRelative(const double* point, const double* reference, unsigned ajoute)
{
  if (!formeVER) return loin;
  if (repere) {
    // The returned array is owned here and lives until the generator has answered.
    std::unique_ptr<double[]> local(repere->versLocalCentre(point, reference, static_cast<int>(ajoute)));
    return formeVER->distanceSignee(local.get());
  }
  // The global frame's axes are the unit vectors: the offset is unchanged.
  double local[3] = {0.0, 0.0, 0.0};
  // The second bound protects the three-entry buffer. Point 7 and reference 4 give 3, or 7 when
  // ajoute is non-zero; entries beyond the generator's dimension stay 0.
  for (std::size_t k = 0; k < formeVER->dimensions.size() && k < 3; ++k)
    local[k] = point[k] - reference[k] + (ajoute ? reference[k] : 0.0);
  return formeVER->distanceSignee(local);
}

bool GeometreVER::estDedansCellule(unsigned indice, const double* point, double tolerance)
{
  // Testing while the number is still unsigned also rejects a -1 converted by the caller, which
  // arrives as a huge value. With 8 cells, 0 to 7 pass.
  if (!formeVER || indice >= static_cast<unsigned>(formeVER->nombreCellules)) return false;
  double local[3] = {0.0, 0.0, 0.0};
  return formeVER->estDansCellule(static_cast<int>(indice), versLocal(point, local), tolerance);
}

double GeometreVER::distanceCellule(unsigned indice, const double* point)
{
  if (!formeVER || indice >= static_cast<unsigned>(formeVER->nombreCellules)) return loin;
  double local[3] = {0.0, 0.0, 0.0};
  return formeVER->distanceCellule(static_cast<int>(indice), versLocal(point, local));
}

bool GeometreVER::estDedansCouleur(unsigned indice, const double* point, double tolerance)
{
  // The limit is the length of the per-colour cell table, not the count in nombreCouleurs.
  if (!formeVER || indice >= formeVER->cellulesCouleur.size()) return false;
  double local[3] = {0.0, 0.0, 0.0};
  return formeVER->estDansCouleur(static_cast<int>(indice), versLocal(point, local), tolerance);
}

double GeometreVER::distanceCouleur(unsigned indice, const double* point)
{
  if (!formeVER || indice >= formeVER->cellulesCouleur.size()) return loin;
  double local[3] = {0.0, 0.0, 0.0};
  return formeVER->distanceCouleur(static_cast<int>(indice), versLocal(point, local));
}

std::int32_t GeometreVER::couleurCellule(unsigned indice)
{
  // Cell numbers start at 0 but the colour of cell 0 is in entry 1, so entry 0 is never read. With
  // 9 entries, cell 7 reads entry 8 and cell 8 gives -1. Widening before the addition keeps the
  // largest unsigned number from wrapping to 0 where size_t is wider.
  if (!formeVER || static_cast<std::size_t>(indice) + 1 >= formeVER->coloration.size()) return -1;
  return formeVER->coloration[indice + 1];
}

void enregistreGeometreVER()
{
  // A function-local static is built on the first call only, so calling this again creates no
  // second prototype, and the object lasts until the program ends.
  static GeometreVER prototype(exemplaire);
}
