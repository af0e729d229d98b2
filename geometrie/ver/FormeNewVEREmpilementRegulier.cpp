#include "geometrie/ver/FormeNewVEREmpilementRegulier.h"

#include "donnees/ManagerDeFichier.h"
#include "geometrie/ver/DistributionNewVERDefaut.h"
#include "geometrie/ver/FichiersVER.h"
#include "geometrie/ver/OutilsTessellation.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

const double piEmpilement = 3.141592653589793;

double volumeSphereEmpilement(int d, double rho)
{
  return d == 2 ? piEmpilement * rho * rho : 4.0 * piEmpilement * rho * rho * rho / 3.0;
}

} // namespace

template <int d>
FormeNewVEREmpilementRegulier<d>::FormeNewVEREmpilementRegulier(Exemplaire e)
    : FormeNewVERDefaut(e, nomFormeVER<FormeNewVEREmpilementRegulier, d>().c_str())
{
  if (modeVerbeux) std::printf("%s\n", nomFormeVER<FormeNewVEREmpilementRegulier, d>().c_str());
}

template <int d>
FormeNewVEREmpilementRegulier<d>::FormeNewVEREmpilementRegulier(ManagerDeFichier* bloc) : FormeNewVERDefaut(bloc)
{
  // Every process reads the same block and stops alike, each with its line.
  const bool maitre = estProcesseurMaitre();
  dimensions.assign(d, 0.0);
  if (!bloc->existeCle(std::string("Data.NbSitesMax")))
    ErreurFatalePartagee(true, "Probleme : Forme EmpilementRegulier sans clés  \"Data.NbSitesMax\" !\n");
  bloc->lireCleFormatee(nombreSitesMax, std::string("Data.NbSitesMax"));
  if (nombreSitesMax < 2)
    ErreurFatalePartagee(true, "Probleme : Dans Forme EmpilementRegulier, NbSitesMax doit etre superieur ou egal à 2!\n");
  if (!lisListeReels("Data.Dimensions", dimensions, d))
    ErreurFatalePartagee(true, "Probleme : Forme EmpilementRegulier sans Dimensions!\n");

  if (bloc->existeCle(std::string("Data.Empilement"))) {
    std::string mot;
    bloc->lireCleFormatee(mot, std::string("Data.Empilement"));
    if (mot == "Cubique")
      empilement = 0;
    else if (mot == "CubiqueCentre")
      empilement = 1;
    else if (mot == "CubiqueFaceCentree" && d == 3)
      empilement = 2;
    else if (mot == "CubiqueFaceCentree")
      ErreurFatalePartagee(true, "Erreur : Forme EmpilementRegulier : l'empilement CubiqueFaceCentree n'existe qu'en "
                                 "dimension 3\n");
    else if (mot == "Hexagonal")
      empilement = 3;
    else
      ErreurFatalePartagee(true, "Probleme : Forme EmpilementRegulier avec empilement inexistant\n");
  }
  if (bloc->existeCle(std::string("Data.Cellule"))) {
    std::string mot;
    bloc->lireCleFormatee(mot, std::string("Data.Cellule"));
    typeCellule = mot == "Voronoi" ? 1 : 0;
  }
  double B = 1.0;
  for (int k = 0; k < d; ++k) B *= dimensions[k];

  double V = -1.0, R = -1.0;
  if (bloc->existeCle(std::string("Data.Volume")))
    bloc->lireCleFormatee(V, std::string("Data.Volume"));
  else if (bloc->existeCle(std::string("Data.Rayon")))
    bloc->lireCleFormatee(R, std::string("Data.Rayon"));
  else
    ErreurFatalePartagee(true, "Probleme : Forme EmpilementRegulier sans clés  \"Data.Volume\" ou \"Data.Rayon\"!\n");
  if (V > 0.0)
    R = d == 2 ? std::sqrt(V / piEmpilement) : std::cbrt(3.0 * V / (4.0 * piEmpilement));
  else
    V = volumeSphereEmpilement(d, R);
  // A lattice of spheres needs a positive radius.
  if (!(R > 0.0) || !std::isfinite(R) || !std::isfinite(V))
    ErreurFatalePartagee(true, "Erreur : Forme EmpilementRegulier : \"Data.Volume\" ou \"Data.Rayon\" doit etre un "
                               "reel positif\n");

  OutilsTessellation outils;
  {
    // The lattice is built up to one site past what NbSitesMax allows: a
    // count just over it is told exactly, a larger one stops the building.
    const long long plafond = static_cast<long long>(nombreSitesMax) + 1;
    std::unique_ptr<double[]> reseau(outils.genereEmpilement(d, empilement, R, dimensions.data(), plafond));
    const long long N = static_cast<long long>(reseau[0]);
    if (N > plafond)
      ErreurFatalePartagee(true, "Probleme : il faut augmenter NbSitesMax !\nNbSitesMax doit etre superieur a %lld\n",
                           plafond);
    if (N > nombreSitesMax)
      ErreurFatalePartagee(true, "Probleme : il faut augmenter NbSitesMax !\nNbSitesMax doit etre superieur ou egal a %lld\n", N);
    nombreCellules = static_cast<int>(N);
    coordonneesSites.assign(reseau.get() + 1, reseau.get() + 1 + static_cast<std::size_t>(N) * d);
  }
  const int N = nombreCellules;
  volumes.assign(N, V);
  rayonsSites.assign(N, R);

  lisEntier("Data.SortieTriangulation", sortieTriangulation);
  std::unique_ptr<int[]> triangulation(construitCellules(d, rayonsSites.data()));
  if (sortieTriangulation && maitre) {
    FichiersVER::ecritTriangulation(d, N, coordonneesSites.data(), nombreSimplexes, simplexes.data());
    FichiersVER::ecritSphereVtu(d, N, coordonneesSites.data(), rayonsSites.data());
  }

  epsilons.assign(N, 0.0);
  if (!lisListeReels("Data.Epsilons", epsilons, N) && bloc->existeCle(std::string("Data.DistributionEpsilon"))) {
    std::unique_ptr<DistributionNewVERDefaut> loi(creeLoi("Data.DistributionEpsilon"));
    std::unique_ptr<double[]> tirage(loi->tireValeurs(N));
    epsilons.assign(tirage.get(), tirage.get() + N);
  }

  double couvert = 0.0;
  for (int i = 0; i < N; ++i) couvert += volumeSphereEmpilement(d, rayonsSites[i] - epsilons[i]);
  densite = couvert / B;
  if (bloc->existeCle(std::string("Data.DensiteVoulue"))) {
    double cible = 0.0;
    bloc->lireCleFormatee(cible, std::string("Data.DensiteVoulue"));
    // No covered volume cannot be scaled to any density.
    if (!(densite != 0.0) || !std::isfinite(densite))
      ErreurFatalePartagee(true, "Erreur : Forme EmpilementRegulier : \"Data.DensiteVoulue\" sans volume couvert a "
                                 "mettre a l'echelle\n");
    const double facteur = d == 2 ? std::sqrt(cible / densite) : std::cbrt(cible / densite);
    for (int i = 0; i < N; ++i) {
      rayonsSites[i] = epsilons[i] + (rayonsSites[i] - epsilons[i]) * facteur;
      volumes[i] = volumeSphereEmpilement(d, rayonsSites[i]);
    }
    densite = cible;
  }
  if (typeCellule == 0 && maitre)
    std::printf("La densite finale obtenue dans EmpilementRegulier est egal a %g\n", densite);

  lisEntier("Data.SortieCoorSites", sortieCoorSites);
  if (sortieCoorSites && maitre) FichiersVER::ecritCoordonnees("CoorSitesVoronoi.txt", d, N, coordonneesSites.data());
  lisEntier("Data.SortieEpsilons", sortieEpsilons);
  if (sortieEpsilons && maitre) FichiersVER::ecritValeurs("EpsilonsSitesVoronoi.txt", N, epsilons.data());
  ecritVolumesRayons(N, volumes.data(), rayonsSites.data());
  lisEntier("Data.SortieCaracCellules", sortieCaracCellules);
  if (sortieCaracCellules && maitre) {
    const auto mesures = outils.caracteristiquesCellules(d, N, coordonneesSites.data(), triangulation.get(),
                                                         rayonsSites.data());
    FichiersVER::ecritCaracteristiques(FichiersVER::Disposition::Spheres, d, N, coordonneesSites.data(),
                                       rayonsSites.data(), volumes.data(), epsilons.data(), mesures,
                                       nombreVoisins.data(), coloration.data());
  }
  afficheBilanSites(N);
  ecritImagePreQuorvel(true, d, rayonsSites.data());
  blocDonnees = nullptr;
}

template <int d>
double FormeNewVEREmpilementRegulier<d>::distanceCellule(int i, const double* x)
{
  if (typeCellule == 1) return distancePuissance(i, x, d, nullptr);
  const double* c = coordonneesSites.data() + static_cast<std::size_t>(i) * d;
  double s = 0.0;
  for (int k = 0; k < d; ++k) s += (x[k] - c[k]) * (x[k] - c[k]);
  return rayonsSites[i] - epsilons[i] - std::sqrt(s);
}

template class FormeNewVEREmpilementRegulier<2>;
template class FormeNewVEREmpilementRegulier<3>;

void enregistreFormeNewVEREmpilementRegulier() { enregistreFormesVERDeuxTrois<FormeNewVEREmpilementRegulier>(); }
