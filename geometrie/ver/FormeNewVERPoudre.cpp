/*
 * Builds a powder of balls, read from the data block or packed at random, and answers distance
 * queries to each of them. The block constructor works in a fixed order: box, particles, optional
 * rescaling to a wanted fraction, then the triangulation with the final radii. Its two loaders,
 * lisParticules and empileParticules, fill the same arrays, indexed by particle, so the later
 * steps need not know which one ran. After construction, distanceCellule depends only on the
 * centres, radii and epsilons.
 */
#include "geometrie/ver/FormeNewVERPoudre.h"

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
#include <memory>
#include <string>

template <int d>
FormeNewVERPoudre<d>::FormeNewVERPoudre(Exemplaire e) : FormeNewVERDefaut(e, nomFormeVER<FormeNewVERPoudre, d>().c_str())
{
  if (modeVerbeux) std::printf("%s\n", nomFormeVER<FormeNewVERPoudre, d>().c_str());
}

template <int d>
FormeNewVERPoudre<d>::FormeNewVERPoudre(ManagerDeFichier* bloc) : FormeNewVERDefaut(bloc)
{
  // Every process reads the same block and stops alike, each with its line.
  const bool maitre = estProcesseurMaitre();
  dimensions.assign(d, 0.0);
  // Read before the particles, because empileParticules hands these lengths to the packing and the
  // fraction below divides by their product.
  if (!lisListeReels("Data.Dimensions", dimensions, d))
    ErreurFatalePartagee(true, "Probleme : Forme Poudre sans Dimensions!\n");
  double volumeBoite = 1.0;
  for (int k = 0; k < d; ++k) volumeBoite *= dimensions[k];
  const bool echelle = bloc->existeCle(std::string("Data.DensiteVoulue"));
  double cible = 0.0;
  if (echelle) bloc->lireCleFormatee(cible, std::string("Data.DensiteVoulue"));

  // The presence of "Data.NbSites" alone decides the source: when "Data.NbSitesMax" is given as
  // well, it is not read here.
  const bool donnees = bloc->existeCle(std::string("Data.NbSites"));
  if (donnees)
    lisParticules();
  else
    empileParticules();
  const int n = nombreCellules;
  // Given particles count by their volumes as given; packed ones by their
  // balls of radius r_i - e_i.
  double couvert = 0.0;
  for (int i = 0; i < n; ++i) couvert += donnees ? volumes[i] : volumeBouleVER(d, rayons[i] - epsilons[i]);
  densite = couvert / volumeBoite;
  if (echelle) {
    // A factor from no covered volume, or towards a negative fraction, would
    // be infinite or not a number.
    if (!(densite > 0.0) || !std::isfinite(densite) || !(cible >= 0.0) || !std::isfinite(cible))
      ErreurFatalePartagee(true, "Erreur : Forme Poudre : \"Data.DensiteVoulue\" %g ne peut pas etre atteinte depuis "
                                 "la densite %g des particules\n", cible, densite);
    // An area grows as the square of the radius and a volume as its cube, hence the two roots. In
    // 2-D, going from 0.2 to 0.45 gives sqrt(2.25) = 1.5; in 3-D, a ratio of 8 gives 2.
    const double facteur = d == 2 ? std::sqrt(cible / densite) : std::cbrt(cible / densite);
    for (int i = 0; i < n; ++i) {
      // Only the occupied part r - e is scaled and the epsilon keeps its value: with a factor of
      // 1.5, r = 1.1 and e = 0.1 become r = 0.1 + 1.5 * 1.0 = 1.6. A target of 0 leaves r = e, a
      // ball of radius 0.
      rayons[i] = epsilons[i] + facteur * (rayons[i] - epsilons[i]);
      // Recomputed from the full radius, epsilon included, so these volumes can sum to more than
      // the wanted fraction of the box.
      volumes[i] = volumeBouleVER(d, rayons[i]);
    }
    // Taken as the target itself, not summed again: the common factor gives this fraction by
    // construction, up to rounding.
    densite = cible;
  }
  if (maitre) std::printf("La densite finale obtenue dans la poudre est egale a %g\n", densite);

  lisEntier("Data.SortieCoorSites", sortieCoorSites);
  if (sortieCoorSites && maitre) FichiersVER::ecritCoordonnees("CoorSitesVoronoi.txt", d, n, coordonneesSites.data());
  lisEntier("Data.SortieEpsilons", sortieEpsilons);
  if (sortieEpsilons && maitre) FichiersVER::ecritValeurs("EpsilonsSitesVoronoi.txt", n, epsilons.data());
  // Comes after the scaling, so it receives the final volumes and radii.
  ecritVolumesRayons(n, volumes.data(), rayons.data());
  lisEntier("Data.SortieTriangulation", sortieTriangulation);

  // The radii are the weights of the triangulation, so they must be final here. The simplices
  // written below are read only after this call, and the returned array is freed when the
  // constructor ends.
  std::unique_ptr<int[]> triangulation(construitCellules(d, rayons.data()));
  if (sortieTriangulation && maitre) {
    FichiersVER::ecritTriangulation(d, n, coordonneesSites.data(), nombreSimplexes, simplexes.data());
    FichiersVER::ecritSphereVtu(d, n, coordonneesSites.data(), rayons.data());
  }
  // The image choice has no effect on a powder.
  ecritImagePreQuorvel(true, d, rayons.data());
  afficheBilanSites(n);
  // lisParticules and empileParticules reach the block through this pointer, so both must have run
  // by now. The object keeps no link to the block once built.
  blocDonnees = nullptr;
}

// Takes the particles as given. Whichever size key is found, the other quantity is derived from
// it, so radii and volumes describe the same balls on return.
template <int d>
void FormeNewVERPoudre<d>::lisParticules()
{
  ManagerDeFichier* bloc = blocDonnees;
  int n = 0;
  bloc->lireCleFormatee(n, std::string("Data.NbSites"));
  if (n < 2) ErreurFatalePartagee(true, "Probleme : Dans Forme Poudre, NbSites doit etre superieur ou egal à 2!\n");
  verifieNombreSitesVER(n, "Poudre");
  // The sites are given: the largest count is theirs.
  nombreCellules = nombreSitesMax = n;
  // The centres are read before anything is sized by n: a short list stops
  // the run first.
  if (!lisListeReels("Data.CoorSites", coordonneesSites, static_cast<long long>(n) * d))
    ErreurFatalePartagee(true, "Probleme : Dans Forme Poudre, si choix de NbSites, le mot cle CoorSites doit être "
                               "renseigne!\n");
  epsilons.assign(n, 0.0);
  // The tests run from the most specific key to the least: a list of radii, a list of volumes, one
  // common radius, one common volume. A later key is ignored once an earlier one has matched. A
  // common radius of 2 in 2-D gives each particle the area 4 pi, about 12.57.
  if (lisListeReels("Data.Rayons", rayons, n)) {
    volumes.resize(n);
    for (int i = 0; i < n; ++i) volumes[i] = volumeBouleVER(d, rayons[i]);
  } else if (lisListeReels("Data.Volumes", volumes, n)) {
    rayons.resize(n);
    for (int i = 0; i < n; ++i) rayons[i] = rayonBouleVER(d, volumes[i]);
  } else if (bloc->existeCle(std::string("Data.Rayon"))) {
    double r = 0.0;
    bloc->lireCleFormatee(r, std::string("Data.Rayon"));
    rayons.assign(n, r);
    volumes.assign(n, volumeBouleVER(d, r));
  } else if (bloc->existeCle(std::string("Data.Volume"))) {
    double v = 0.0;
    bloc->lireCleFormatee(v, std::string("Data.Volume"));
    volumes.assign(n, v);
    rayons.assign(n, rayonBouleVER(d, v));
  } else {
    ErreurFatalePartagee(true, "Probleme : Dans Forme Poudre, si choix de NbSites, l'un des mots cles Rayons, Volumes, "
                               "Rayon ou Volume doit être renseigne!\n");
  }
}

// Packs the particles in the box, whose dimensions must already be set, then attaches their
// epsilons.
template <int d>
void FormeNewVERPoudre<d>::empileParticules()
{
  ManagerDeFichier* bloc = blocDonnees;
  if (!bloc->existeCle(std::string("Data.NbSitesMax")))
    ErreurFatalePartagee(true, "Probleme : Forme Poudre sans clés  \"Data.NbSitesMax\" ou  \"Data.NbSites\"!\n");
  bloc->lireCleFormatee(nombreSitesMax, std::string("Data.NbSitesMax"));
  if (nombreSitesMax < 2)
    ErreurFatalePartagee(true, "Probleme : Dans Forme Poudre, NbSitesMax doit etre superieur ou egal à 2!\n");
  int loiEnRayon = 0;
  // The packing receives this block as a raw pointer, so it is released only after remplir has
  // returned.
  std::unique_ptr<ManagerDeFichier> blocLoi(creeBlocLoiTailleVER(bloc, loiEnRayon));
  if (!blocLoi)
    ErreurFatalePartagee(true, "Probleme : Dans Forme Poudre, vous devez definir une distribution pour le volume ou "
                               "le rayon!\n");
  const ChoixEmpilementVER choix = lisChoixEmpilementVER(bloc, "Poudre");
  EmpilementSpheres empilement(choix.algorithme, d, nombreSitesMax, dimensions.data(), blocLoi.get(), loiEnRayon,
                               choix.optimisation);
  empilement.remplir();
  blocLoi.reset();
  verifieNombreSitesVER(empilement.nbSpheres, "Poudre");
  // The count reached by the packing, not the maximum asked for, sizes everything from here on.
  // Only the first n entries of the packing's arrays are copied: 3 discs take 6 coordinates and 3
  // radii.
  const int n = nombreCellules = empilement.nbSpheres;
  coordonneesSites.assign(empilement.centres.begin(), empilement.centres.begin() + static_cast<std::size_t>(n) * d);
  rayons.assign(empilement.rayons.begin(), empilement.rayons.begin() + n);
  volumes.resize(n);
  for (int i = 0; i < n; ++i) volumes[i] = empilement.volumeSphere(rayons[i]);

  epsilons.assign(n, 0.0);
  // An explicit list wins, and the law is looked up only without one. With neither key, the zeros
  // set above remain and each ball occupies its full radius.
  if (!lisListeReels("Data.Epsilons", epsilons, n) && bloc->existeCle(std::string("Data.DistributionEpsilon"))) {
    std::unique_ptr<DistributionNewVERDefaut> loi(creeLoi("Data.DistributionEpsilon"));
    std::unique_ptr<double[]> tirage(loi->tireValeurs(n));
    epsilons.assign(tirage.get(), tirage.get() + n);
  }
}

template <int d>
double FormeNewVERPoudre<d>::distanceCellule(int i, const double* x)
{
  // Centres are stored d by d: in 3-D, particle 3 starts at index 9. The radius is the occupied
  // one, r - e, as in the printed fraction.
  return distanceBouleVER(d, coordonneesSites.data() + static_cast<std::size_t>(i) * d, rayons[i] - epsilons[i], x);
}

// The header declares these two instantiations extern, so the member definitions above are emitted
// here for both dimensions.
template class FormeNewVERPoudre<2>;
template class FormeNewVERPoudre<3>;

void enregistreFormeNewVERPoudre() { enregistreFormesVERDeuxTrois<FormeNewVERPoudre>(); }
