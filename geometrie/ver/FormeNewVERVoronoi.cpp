#include "geometrie/ver/FormeNewVERVoronoi.h"

#include "donnees/ManagerDeFichier.h"
#include "geometrie/ver/DistributionNewVERDefaut.h"
#include "geometrie/ver/FichiersVER.h"
#include "geometrie/ver/OutilsTessellation.h"
#include "utilitaires/Aleatoire.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdio>
#include <istream>
#include <limits>
#include <memory>
#include <string>

namespace {

// The first site (from 0) that is the same point as another site, or -1: the
// sites sorted by their coordinates, equal neighbours in that order.
int premierSiteRepete(int d, int n, const double* x)
{
  std::vector<int> ordre(n);
  for (int i = 0; i < n; ++i) ordre[i] = i;
  const auto point = [&](int i) { return x + static_cast<std::size_t>(i) * d; };
  const auto egaux = [&](int a, int b) { return std::equal(point(a), point(a) + d, point(b)); };
  std::sort(ordre.begin(), ordre.end(), [&](int a, int b) {
    if (egaux(a, b)) return a < b;
    return std::lexicographical_compare(point(a), point(a) + d, point(b), point(b) + d);
  });
  // Within a run of one point the indices ascend: its first pair holds the
  // run's lowest index.
  int premier = -1;
  for (int k = 1; k < n; ++k)
    if (egaux(ordre[k - 1], ordre[k]) && (premier < 0 || ordre[k - 1] < premier)) premier = ordre[k - 1];
  return premier;
}

} // namespace

template <int d>
FormeNewVERVoronoi<d>::FormeNewVERVoronoi(Exemplaire e) : FormeNewVERDefaut(e, nomFormeVER<FormeNewVERVoronoi, d>().c_str())
{
  if (modeVerbeux) std::printf("%s\n", nomFormeVER<FormeNewVERVoronoi, d>().c_str());
}

template <int d>
FormeNewVERVoronoi<d>::FormeNewVERVoronoi(ManagerDeFichier* bloc) : FormeNewVERDefaut(bloc)
{
  const bool maitre = estProcesseurMaitre();
  dimensions.assign(d, 0.0);
  if (!bloc->existeCle(std::string("Data.NbSites")))
    ErreurFatalePartagee(maitre, "Probleme : Forme Voronoi sans cle \"Data.NbSites\" !\n");
  int n = 0;
  bloc->lireCleFormatee(n, std::string("Data.NbSites"));
  if (n < 2) ErreurFatalePartagee(maitre, "Probleme : Dans Forme Voronoi, le nombre de site doit etre superieur ou egal à 2!\n");
  // The triangulation's index arrays are 32-bit: about 20 simplices of 4
  // indices a site, with room to spare.
  if (n > std::numeric_limits<int>::max() / 128)
    ErreurFatalePartagee(maitre, "Erreur : Forme Voronoi : %d sites, plus que les %d que les tableaux d'indices "
                                 "permettent\n", n, std::numeric_limits<int>::max() / 128);
  nombreCellules = nombreSitesMax = n;
  const long long nd = static_cast<long long>(n) * d;

  // The key the sites come from, named when one of them makes no cell.
  const char* cleSites = "Data.CoorSites";
  if (lisListeReels("Data.Dimensions", dimensions, d)) {
    if (!lisListeReels(cleSites, coordonneesSites, nd)) {
      cleSites = "Data.NbSites";
      coordonneesSites.assign(nd, 0.0);
      for (int i = 0; i < n; ++i) tirageAleatoire();
      for (long long q = 0; q < nd; ++q) coordonneesSites[q] = tirageAleatoire() / 32767.0 * dimensions[q % d];
    }
  } else if (bloc->existeCle(std::string("Data.DistributionCoor"))) {
    cleSites = "Data.DistributionCoor";
    std::unique_ptr<DistributionNewVERDefaut> loi(creeLoi(cleSites));
    if (static_cast<int>(loi->bornes.size()) < 2 * d)
      ErreurFatalePartagee(maitre, "Erreur : Forme Voronoi : la loi de \"Data.DistributionCoor\" doit avoir %d composantes\n", d);
    for (int k = 0; k < d; ++k) dimensions[k] = loi->bornes[d + k];
    std::unique_ptr<double[]> tirage(loi->tireValeurs(n));
    coordonneesSites.assign(tirage.get(), tirage.get() + nd);
  } else {
    ErreurFatalePartagee(maitre, "Probleme : Forme Voronoi sans clés \"Data.Dimensions\"  !\n");
  }

  // Sized once the sites are there: a count larger than the sites given
  // sizes nothing.
  epsilons.assign(n, 0.0);
  if (!lisListeReels("Data.Epsilons", epsilons, n) && bloc->existeCle(std::string("Data.DistributionEpsilon"))) {
    std::unique_ptr<DistributionNewVERDefaut> loi(creeLoi("Data.DistributionEpsilon"));
    std::unique_ptr<double[]> tirage(loi->tireValeurs(n));
    epsilons.assign(tirage.get(), tirage.get() + n);
  }

  lisEntier("Data.SortieCoorSites", sortieCoorSites);
  if (sortieCoorSites && maitre) FichiersVER::ecritCoordonnees("CoorSitesVoronoi.txt", d, n, coordonneesSites.data());
  lisEntier("Data.SortieEpsilons", sortieEpsilons);
  if (sortieEpsilons && maitre) FichiersVER::ecritValeurs("EpsilonsSitesVoronoi.txt", n, epsilons.data());
  lisEntier("Data.SortieTriangulation", sortieTriangulation);

  rayonsSites.assign(n, 0.0);
  std::unique_ptr<int[]> triangulation(construitCellules(d, rayonsSites.data()));
  // A site in no simplex (the repeat of an earlier site, or one far outside
  // the box) would have no bisector: its distance would claim every point.
  for (int i = 0; i < n && nombreSimplexes > 0; ++i)
    if (nombreVoisins[i] == 0)
      ErreurFatalePartagee(maitre, "Erreur : Forme Voronoi : le site %d de \"%s\" ne forme aucune cellule (site "
                                   "repete ou hors de la boite)\n", i + 1, cleSites);
  // Without any simplex (fewer than d + 1 sites, or all on one line or
  // plane) every site borders every other: a repeated site has no bisector
  // with its twin, and the two would share one cell (the whole box when all
  // the sites are one point).
  if (nombreSimplexes == 0)
    if (const int i = premierSiteRepete(d, n, coordonneesSites.data()); i >= 0)
      ErreurFatalePartagee(maitre, "Erreur : Forme Voronoi : le site %d de \"%s\" ne forme aucune cellule (site "
                                   "repete ou hors de la boite)\n", i + 1, cleSites);
  if (sortieTriangulation && maitre)
    FichiersVER::ecritTriangulation(d, n, coordonneesSites.data(), nombreSimplexes, simplexes.data());

  afficheBilanSites(n);
  lisEntier("Data.SortieCaracCellules", sortieCaracCellules);
  if (sortieCaracCellules && maitre) {
    OutilsTessellation outils;
    const auto mesures = outils.caracteristiquesCellules(d, n, coordonneesSites.data(), triangulation.get(),
                                                         rayonsSites.data());
    FichiersVER::ecritCaracteristiques(FichiersVER::Disposition::Tessellation, d, n, coordonneesSites.data(),
                                       nullptr, nullptr, epsilons.data(), mesures, nombreVoisins.data(),
                                       coloration.data());
  }
  ecritImagePreQuorvel(false, d, rayonsSites.data());
  blocDonnees = nullptr;
}

template class FormeNewVERVoronoi<2>;
template class FormeNewVERVoronoi<3>;

void enregistreFormeNewVERVoronoi() { enregistreFormesVERDeuxTrois<FormeNewVERVoronoi>(); }
