/*
 * Creates generators by name and gives them the shared steps for building a cell structure and
 * measuring distances in it. A factory looks up a prototype and asks it for a new object; that
 * object's constructor can then read keys through blocDonnees, fill the sites and call
 * construitCellules, which derives simplices, neighbours and colours. Later queries combine those
 * neighbours with the sites and epsilons, which must therefore be filled first. Keys are read on
 * every process even where only the master prints or writes, which keeps control flow and random
 * draws alike.
 */
#include "geometrie/ver/FormeNewVERDefaut.h"

#include "donnees/ManagerDeFichier.h"
#include "geometrie/ver/DistributionNewVERDefaut.h"
#include "geometrie/ver/FichiersVER.h"
#include "geometrie/ver/OutilsTessellation.h"
#include "utilitaires/Aleatoire.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <istream>
#include <limits>
#include <memory>
#include <string>

RegistreParNom<FormeNewVERDefaut>& registreFormesVER()
{
  // On the heap and never freed: prototypes stay reachable until the end.
  static RegistreParNom<FormeNewVERDefaut>* registre = new RegistreParNom<FormeNewVERDefaut>;
  return *registre;
}

FormeNewVERDefaut::FormeNewVERDefaut(Exemplaire, const char* nom)
{
  // The name arrives as an argument because nomType is still pure virtual while this base
  // constructor runs. Lookups hand this very object back, so it must outlive them.
  registreFormesVER().insere(nom, this);
  if (modeVerbeux) std::printf("FormeNewVERDefaut : %s ", nom);
}

FormeNewVERDefaut::~FormeNewVERDefaut() = default;

// Written so that a distance that is not a number compares false.
bool FormeNewVERDefaut::estDansCellule(int cellule, const double* point, double tolerance)
{
  // A distance of -0.01 is accepted with a tolerance of 0.02, so a positive tolerance widens the
  // cell and a negative one shrinks it.
  return distanceCellule(cellule, point) >= -tolerance;
}

bool FormeNewVERDefaut::estDedans(const double* point, double tolerance)
{
  return distanceSignee(point) >= -tolerance;
}

bool FormeNewVERDefaut::estDansCouleur(int couleur, const double* point, double tolerance)
{
  return distanceCouleur(couleur, point) >= -tolerance;
}

FormeNewVERDefaut* FormeNewVERDefaut::creeFormeVER(ManagerDeFichier* bloc)
{
  // -1 marks a missing dimension, in which case the type word alone is looked up.
  int dimension = -1;
  if (bloc->existeCle(std::string("Dimension")))
    bloc->lireCleFormatee(dimension, std::string("Dimension"));
  else if (estProcesseurMaitre())
    std::printf("Attention : Forme sans dimension declaree !\n");
  if (!bloc->existeCle(std::string("Type")))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : Forme sans type !\n");
  std::string nom;
  bloc->lireCleFormatee(nom, std::string("Type"));
  // "Voronoi" with dimension 2 becomes "Voronoi2", the form under which nomFormeVER builds the
  // registered names.
  if (dimension >= 0) nom += std::to_string(dimension);
  FormeNewVERDefaut* prototype = registreFormesVER().trouve(nom);
  // Every process reads the same block: each names the type, all stop together.
  if (!prototype) ErreurFatalePartagee(true, "Forme de type %s n'est pas repertoriee\n", nom.c_str());
  return prototype->nouveau(bloc);
}

FormeNewVERDefaut* FormeNewVERDefaut::creeFormeVERDefaut(const std::string& type, int dimension)
{
  const std::string nom = type + std::to_string(dimension);
  FormeNewVERDefaut* prototype = registreFormesVER().trouve(nom);
  if (!prototype) ErreurFatalePartagee(true, "Forme de type %s n'est pas repertoriee\n", nom.c_str());
  return prototype->nouveauDefaut();
}

FormeNewVERDefaut* FormeNewVERDefaut::creeFormeVERParNom(const std::string& type, int dimension,
                                                         ManagerDeFichier* bloc)
{
  const std::string nom = type + std::to_string(dimension);
  FormeNewVERDefaut* prototype = registreFormesVER().trouve(nom);
  if (!prototype) ErreurFatalePartagee(true, "Forme de type %s n'est pas repertoriee\n", nom.c_str());
  return prototype->nouveau(bloc);
}

void FormeNewVERDefaut::lisEntier(const char* cle, int& cible) const
{
  // Without the key, cible keeps its value, so callers set their default beforehand.
  if (blocDonnees->existeCle(std::string(cle))) blocDonnees->lireCleFormatee(cible, std::string(cle));
}

int* FormeNewVERDefaut::construitCellules(int d, const double* poids)
{
  // nombreCellules, dimensions and coordonneesSites must be set before this point, as the
  // triangulation is computed from them.
  const int n = nombreCellules;
  OutilsTessellation outils;
  int* triangulation =
      outils.triangulationPonderee(d, n, dimensions.data(), coordonneesSites.data(), poids);
  nombreSimplexes = triangulation[0];
  // Skips the leading count and copies d + 1 indices per simplex. The product is taken in long
  // long so that it cannot overflow an int.
  simplexes.assign(triangulation + 1, triangulation + 1 + static_cast<long long>(nombreSimplexes) * (d + 1));

  TableVoisins table = outils.construitVoisins(d, n, triangulation);
  nombreVoisins = table.nombres();
  voisins = table.listes;

  // Order 1 is the default, restored on each call before the key may replace it.
  choixColoration = 1;
  lisEntier("Data.ChoixColoration", choixColoration);
  coloration = outils.coloration(n, table, choixColoration);
  nombreCouleurs = coloration[0];
  // Counts first, then reserves and fills. A coloration of [2, 0, 1, 0] gives counts 2 and 1 and
  // the lists {0, 2} and {1}; walking the sites upwards is what keeps each list increasing.
  nombreCellulesCouleur.assign(nombreCouleurs, 0);
  cellulesCouleur.assign(nombreCouleurs, {});
  for (int i = 0; i < n; ++i) ++nombreCellulesCouleur[coloration[1 + i]];
  for (int c = 0; c < nombreCouleurs; ++c) cellulesCouleur[c].reserve(nombreCellulesCouleur[c]);
  for (int i = 0; i < n; ++i) cellulesCouleur[coloration[1 + i]].push_back(i);
  return triangulation;
}

bool FormeNewVERDefaut::lisListeReels(const char* cle, std::vector<double>& valeurs, long long n) const
{
  if (!blocDonnees->existeCle(std::string(cle))) return false;
  valeurs.clear();
  std::istream* flux = blocDonnees->ouvreFluxCle(std::string(cle));
  // The size is tested before each read, so nothing beyond the n-th real is consumed and longer
  // lists are accepted. Reading also stops at the first word that is not a real, and the count
  // check below then reports how many were read.
  double v = 0.0;
  while (static_cast<long long>(valeurs.size()) < n && *flux >> v) valeurs.push_back(v);
  blocDonnees->fermeFlux(cle, flux);
  if (static_cast<long long>(valeurs.size()) < n)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : Forme %s : la cle \"%s\" attend %lld reels, %lld lus\n",
                         nomType(), cle, n, static_cast<long long>(valeurs.size()));
  return true;
}

void FormeNewVERDefaut::ecritImagePreQuorvel(bool grains, int d, const double* rayons)
{
  const char* cle = "Data.SortiePreQuorvel";
  std::vector<double> image;
  if (!lisListeReels(cle, image, 2)) return;
  int choix = 0;
  if (!grains) {
    // Checked before the cast because converting a NaN or an out-of-range real to int is undefined
    // behaviour.
    if (!(std::isfinite(image[1]) && image[1] >= INT_MIN && image[1] <= INT_MAX))
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : Forme %s : la cle \"%s\" attend un choix d'images entier, %g lu\n", nomType(),
                           cle, image[1]);
    choix = static_cast<int>(image[1]);
  }
  const int n = nombreCellules;
  if (!estProcesseurMaitre()) {
    // The draws are made only to advance the sequence and their values are dropped. tiragesImage
    // must therefore count exactly what the master's image writer draws; a change in one needs the
    // same change in the other.
    for (int k = OutilsTessellation::tiragesImage(grains, n, choix); k > 0; --k) tirageAleatoire();
    return;
  }
  OutilsTessellation outils;
  if (grains)
    outils.ecritImageGrains(d, dimensions.data(), n, coordonneesSites.data(), rayons, image[0]);
  else
    outils.ecritImageStructure(d, dimensions.data(), n, coordonneesSites.data(), nombreVoisins.data(), voisins,
                               rayons, image[0], choix);
}

void FormeNewVERDefaut::ecritVolumesRayons(int n, const double* volumes, const double* rayons)
{
  // The key is read on every process, so the member has the same value everywhere; only the
  // writing is left to the master.
  lisEntier("Data.SortieVolumes", sortieVolumes);
  if (sortieVolumes && estProcesseurMaitre()) FichiersVER::ecritValeurs("VolumesPoudre.txt", n, volumes);
  lisEntier("Data.SortieRayons", sortieRayons);
  if (sortieRayons && estProcesseurMaitre()) FichiersVER::ecritValeurs("RayonsPoudre.txt", n, rayons);
}

void FormeNewVERDefaut::afficheBilanSites(int n) const
{
  if (!estProcesseurMaitre()) return;
  std::printf("Le nombre de sites generes est egal a %d\n", n);
  std::printf("Avec coloration, le nombre de fonctions distances necessaire est egal a %d\n", nombreCouleurs);
}

double FormeNewVERDefaut::distancePuissance(int i, const double* x, int d, const double* poids) const
{
  // The power bisector of i and j lies at (b + (r_i^2 - r_j^2) / b) / 2 from
  // s_i along a = s_j - s_i, b = |a|; with no weights that is b / 2 exactly.
  double resultat = std::numeric_limits<double>::max();
  // The vectors a and x are both taken from site i, so ax / b is the point's position along the
  // line towards the neighbour.
  const double* si = coordonneesSites.data() + static_cast<std::size_t>(i) * d;
  const double ri2 = poids ? poids[i] * poids[i] : 0.0;
  for (int j : voisins[i]) {
    const double* sj = coordonneesSites.data() + static_cast<std::size_t>(j) * d;
    double a2 = 0.0, ax = 0.0;
    for (int k = 0; k < d; ++k) {
      const double a = sj[k] - si[k];
      a2 += a * a;
      ax += a * (x[k] - si[k]);
    }
    const double b = std::sqrt(a2);
    const double rj2 = poids ? poids[j] * poids[j] : 0.0;
    // For sites at 0 and 2 on an axis and x at 0.5, b = 2 and ax = 1, so v = 1 - 0.5 = 0.5 before
    // the offset. With radii 1 and 0 the bisector moves to (2 + 1/2) / 2 = 1.25 and v becomes
    // 0.75. Two coincident sites give b = 0 and ax / b = 0/0, so that neighbour does not count.
    const double v = (b + (ri2 - rj2) / b) / 2.0 - ax / b - epsilons[i];
    // A term that is not a number never replaces the minimum.
    if (v < resultat) resultat = v;
  }
  return resultat;
}

double FormeNewVERDefaut::plusGrandeDistance(const double* x, const std::vector<int>* cellules)
{
  // The distance to a union is taken as the largest of its cells' distances. An empty list returns
  // this lowest real, which reads as far outside, and a cell whose distance is not a number is
  // passed over.
  double resultat = -std::numeric_limits<double>::max();
  if (cellules) {
    for (int i : *cellules) {
      const double v = distanceCellule(i, x);
      if (v > resultat) resultat = v;
    }
  } else {
    for (int i = 0; i < nombreCellules; ++i) {
      const double v = distanceCellule(i, x);
      if (v > resultat) resultat = v;
    }
  }
  return resultat;
}

DistributionNewVERDefaut* FormeNewVERDefaut::creeLoi(const char* cle) const
{
  // The sub-block is destroyed on return, so the law must take all it needs from it while it is
  // being created.
  std::unique_ptr<ManagerDeFichier> sousBloc(blocDonnees->creeManagerCle(std::string(cle)));
  return DistributionNewVERDefaut::creeDistribution(sousBloc.get());
}
