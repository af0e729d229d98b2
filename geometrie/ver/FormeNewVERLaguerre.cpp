#include "geometrie/ver/FormeNewVERLaguerre.h"

#include "donnees/ManagerDeFichier.h"
#include "geometrie/empilement/EmpilementSpheres.h"
#include "geometrie/ver/DistributionNewVERDefaut.h"
#include "geometrie/ver/EmpilementVER.h"
#include "geometrie/ver/FichiersVER.h"
#include "geometrie/ver/OutilsTessellation.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

template <int d>
FormeNewVERLaguerre<d>::FormeNewVERLaguerre(Exemplaire e) : FormeNewVERDefaut(e, nomFormeVER<FormeNewVERLaguerre, d>().c_str())
{
  if (modeVerbeux) std::printf("%s\n", nomFormeVER<FormeNewVERLaguerre, d>().c_str());
}

template <int d>
FormeNewVERLaguerre<d>::FormeNewVERLaguerre(ManagerDeFichier* bloc) : FormeNewVERDefaut(bloc)
{
  // Every process reads the same block and stops alike, each with its line.
  const bool maitre = estProcesseurMaitre();
  dimensions.assign(d, 0.0);
  if (!bloc->existeCle(std::string("Data.NbSitesMax")))
    ErreurFatalePartagee(true, "Probleme : Forme Laguerre sans clé  \"Data.NbSitesMax\" !\n");
  bloc->lireCleFormatee(nombreSitesMax, std::string("Data.NbSitesMax"));
  if (nombreSitesMax < 2)
    ErreurFatalePartagee(true, "Probleme : Dans Forme Laguerre, NbSitesMax doit etre superieur ou egal à 2!\n");
  if (!lisListeReels("Data.Dimensions", dimensions, d))
    ErreurFatalePartagee(true, "Probleme : Forme Laguerre avec NbSitesMax mais sans Dimensions!\n");
  double volumeBoite = 1.0;
  for (int k = 0; k < d; ++k) volumeBoite *= dimensions[k];

  int loiEnRayon = 0;
  std::unique_ptr<ManagerDeFichier> blocLoi(creeBlocLoiTailleVER(bloc, loiEnRayon));
  if (!blocLoi)
    ErreurFatalePartagee(true, "Probleme : Dans Forme Laguerre, vous devez definir une distribution pour le volume ou "
                               "le rayon!\n");
  const ChoixEmpilementVER choix = lisChoixEmpilementVER(bloc, "Laguerre");

  // The first packing only measures the density the law reaches.
  double densite = 0.0;
  {
    EmpilementSpheres essai(choix.algorithme, d, nombreSitesMax, dimensions.data(), blocLoi.get(), loiEnRayon,
                            choix.optimisation);
    essai.remplir();
    double couvert = 0.0;
    for (int i = 0; i < essai.nbSpheres; ++i) couvert += essai.volumeSphere(essai.rayons[i]);
    densite = couvert / volumeBoite;
  }
  // The packing refuses a density that is not positive (no sphere placed).
  EmpilementSpheres empilement(choix.algorithme, d, nombreSitesMax, dimensions.data(), blocLoi.get(), loiEnRayon,
                               choix.optimisation, densite);
  empilement.remplir();
  blocLoi.reset();
  verifieNombreSitesVER(empilement.nbSpheres, "Laguerre");
  const int n = nombreCellules = empilement.nbSpheres;
  coordonneesSites.assign(empilement.centres.begin(), empilement.centres.begin() + static_cast<std::size_t>(n) * d);
  rayonsSites.assign(empilement.rayons.begin(), empilement.rayons.begin() + n);
  volumes.resize(n);
  for (int i = 0; i < n; ++i) volumes[i] = empilement.volumeSphere(rayonsSites[i]);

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

  std::unique_ptr<int[]> triangulation(construitCellules(d, rayonsSites.data()));
  if (sortieTriangulation && maitre) {
    FichiersVER::ecritTriangulation(d, n, coordonneesSites.data(), nombreSimplexes, simplexes.data());
    FichiersVER::ecritSphereVtu(d, n, coordonneesSites.data(), rayonsSites.data());
  }
  afficheBilanSites(n);
  lisEntier("Data.SortieCaracCellules", sortieCaracCellules);
  if (sortieCaracCellules && maitre) {
    OutilsTessellation outils;
    const auto mesures = outils.caracteristiquesCellules(d, n, coordonneesSites.data(), triangulation.get(),
                                                         rayonsSites.data());
    const std::vector<int> dedans = sitesDansBoite();
    // An empty list would mean every site to the writer: no site inside
    // writes the header alone.
    FichiersVER::ecritCaracteristiques(FichiersVER::Disposition::SpheresVoisins, d, dedans.empty() ? 0 : n,
                                       coordonneesSites.data(), rayonsSites.data(), volumes.data(), epsilons.data(),
                                       mesures, nombreVoisins.data(), coloration.data(), dedans);
  }
  ecritImagePreQuorvel(false, d, rayonsSites.data());
  ecritVolumesRayons(n, volumes.data(), rayonsSites.data());
  blocDonnees = nullptr;
}

template <int d>
double FormeNewVERLaguerre<d>::distanceCellule(int i, const double* x)
{
  return distancePuissance(i, x, d, rayonsSites.data());
}

template <int d>
std::vector<int> FormeNewVERLaguerre<d>::sitesDansBoite() const
{
  double diagonale = 0.0;
  for (int k = 0; k < d; ++k) diagonale += dimensions[k] * dimensions[k];
  // The divisor is 2 in 3-D as well.
  const double tau = std::sqrt(diagonale / 2.0) / 1e6;
  std::vector<int> dedans;
  for (int i = 0; i < nombreCellules; ++i) {
    bool interieur = true;
    for (int k = 0; k < d && interieur; ++k)
      interieur = std::fabs(coordonneesSites[static_cast<std::size_t>(i) * d + k] - dimensions[k] / 2.0) <=
                  dimensions[k] / 2.0 - (rayonsSites[i] + tau);
    if (interieur) dedans.push_back(i);
  }
  return dedans;
}

template class FormeNewVERLaguerre<2>;
template class FormeNewVERLaguerre<3>;

void enregistreFormeNewVERLaguerre() { enregistreFormesVERDeuxTrois<FormeNewVERLaguerre>(); }
