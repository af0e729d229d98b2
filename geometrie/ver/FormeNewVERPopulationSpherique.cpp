#include "geometrie/ver/FormeNewVERPopulationSpherique.h"

#include "donnees/ManagerDeFichier.h"
#include "geometrie/empilement/EmpilementSpheres.h"
#include "geometrie/ver/EmpilementVER.h"
#include "geometrie/ver/FichiersVER.h"
#include "geometrie/ver/OutilsTessellation.h"
#include "utilitaires/Aleatoire.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <istream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

double SpheresVER::volumeTotal() const
{
  double V = 0.0;
  for (double v : volumes) V += v;
  return V;
}

void SpheresVER::garde(const std::vector<char>& gardees)
{
  std::size_t m = 0;
  for (std::size_t i = 0; i < rayons.size(); ++i) {
    if (!gardees[i]) continue;
    for (int k = 0; k < d; ++k) centres[m * d + k] = centres[i * d + k];
    rayons[m] = rayons[i];
    distancesSecurite[m] = distancesSecurite[i];
    volumes[m] = volumes[i];
    ++m;
  }
  centres.resize(m * d);
  rayons.resize(m);
  distancesSecurite.resize(m);
  volumes.resize(m);
}

SpheresVER tireSpheresVER(int d, ManagerDeFichier* bloc, const char* nomForme, int& nombreSitesMax,
                          std::vector<double>& dimensions)
{
  // Every process reads the same block and stops alike, each with its line.
  if (!bloc->existeCle(std::string("Data.NbSitesMax")))
    ErreurFatalePartagee(true, "Probleme : Forme PopulationSpherique sans clés  \"Data.NbSitesMax\" !\n");
  bloc->lireCleFormatee(nombreSitesMax, std::string("Data.NbSitesMax"));
  if (nombreSitesMax < 2)
    ErreurFatalePartagee(true, "Probleme : Dans Forme PopulationSpherique, NbSitesMax doit etre superieur ou egal à "
                               "2!\n");
  if (!bloc->existeCle(std::string("Data.Dimensions")))
    ErreurFatalePartagee(true, "Probleme : Forme PopulationSpherique sans Dimensions!\n");
  dimensions.assign(d, 0.0);
  {
    std::istream* flux = bloc->ouvreFluxCle(std::string("Data.Dimensions"));
    int lus = 0;
    while (lus < d && *flux >> dimensions[lus]) ++lus;
    bloc->fermeFlux("Data.Dimensions", flux);
    if (lus < d)
      ErreurFatalePartagee(true, "Erreur : Forme %s : la cle \"Data.Dimensions\" attend %d reels, %d lus\n", nomForme, d,
                           lus);
  }
  int loiEnRayon = 0;
  std::unique_ptr<ManagerDeFichier> blocTaille(creeBlocLoiTailleVER(bloc, loiEnRayon));
  if (!blocTaille)
    ErreurFatalePartagee(true, "Probleme : Dans Forme PopulationSpherique, vous devez definir une distribution pour le "
                               "volume ou le rayon!\n");
  if (!bloc->existeCle(std::string("Data.DistributionDistSec")))
    ErreurFatalePartagee(true, "Probleme : Dans Forme PopulationSpherique, vous devez definir une distribution pour la "
                               "distance de securite!\n");
  std::unique_ptr<ManagerDeFichier> blocSecurite(bloc->creeManagerCle(std::string("Data.DistributionDistSec")));
  const ChoixEmpilementVER choix = lisChoixEmpilementVER(bloc, "PopulationSpherique");

  EmpilementSpheres empilement(choix.algorithme, d, nombreSitesMax, dimensions.data(), blocTaille.get(),
                               blocSecurite.get(), loiEnRayon, choix.optimisation);
  empilement.remplir();
  verifieNombreSitesVER(empilement.nbSpheres, nomForme);
  const int n = empilement.nbSpheres;
  SpheresVER spheres;
  spheres.d = d;
  spheres.centres.assign(empilement.centres.begin(), empilement.centres.begin() + static_cast<std::size_t>(n) * d);
  spheres.distancesSecurite.assign(empilement.distancesSecurite.begin(), empilement.distancesSecurite.begin() + n);
  spheres.rayons.resize(n);
  spheres.volumes.resize(n);
  for (int i = 0; i < n; ++i) {
    // The packing's radius carries the safety distance.
    spheres.rayons[i] = empilement.rayons[i] - spheres.distancesSecurite[i];
    spheres.volumes[i] = empilement.volumeSphere(spheres.rayons[i]);
  }
  return spheres;
}

double eclaircitSpheresVER(SpheresVER& spheres, double fraction, double volumeBoite)
{
  const int total = spheres.nombre();
  double V = spheres.volumeTotal();
  const double plafond = fraction * volumeBoite;
  // The spheres left, counted by a Fenwick tree, so that the sphere of rank k
  // among them is found in log N steps rather than by shifting the arrays.
  std::vector<int> arbre(static_cast<std::size_t>(total) + 1, 0);
  for (int i = 1; i <= total; ++i) {
    arbre[i] += 1;
    const int j = i + (i & -i);
    if (j <= total) arbre[j] += arbre[i];
  }
  int pasMax = 1;
  while (pasMax * 2 <= total) pasMax *= 2;
  std::vector<char> gardees(total, 1);
  int N = total;
  while (V > plafond && N > 0) {
    const int rang = tirageAleatoire() % N;
    int position = 0, reste = rang + 1;
    for (int pas = pasMax; pas > 0; pas /= 2)
      if (position + pas <= total && arbre[position + pas] < reste) {
        position += pas;
        reste -= arbre[position];
      }
    // `position` is the 0-based index of the sphere of that rank.
    V -= spheres.volumes[position];
    gardees[position] = 0;
    for (int i = position + 1; i <= total; i += i & -i) --arbre[i];
    --N;
  }
  spheres.garde(gardees);
  // The subtractions leave a rounding residue once every sphere is gone.
  return N > 0 ? V : 0.0;
}

void distancesInterparticulairesVER(int d, int n, const double* centres, const double* rayons,
                                    const std::vector<std::vector<int>>& voisins, std::vector<double>& minimales,
                                    std::vector<double>& moyennes)
{
  minimales.assign(n, 0.0);
  moyennes.assign(n, 0.0);
  for (int i = 0; i < n; ++i) {
    double plusPetit = std::numeric_limits<double>::max(), somme = 0.0;
    for (int j : voisins[i]) {
      double s = 0.0;
      for (int k = 0; k < d; ++k) {
        const double e = centres[static_cast<std::size_t>(i) * d + k] - centres[static_cast<std::size_t>(j) * d + k];
        s += e * e;
      }
      const double g = std::sqrt(s) - rayons[i] - rayons[j];
      if (g < plusPetit) plusPetit = g;
      somme += g;
    }
    minimales[i] = plusPetit;
    // A sphere without neighbours (a population of one) has no mean gap to
    // divide: it is 0.
    moyennes[i] = voisins[i].empty() ? 0.0 : somme / static_cast<double>(voisins[i].size());
  }
}

void ecritDistancesInterparticulairesVER(int n, const double* minimales, const double* moyennes)
{
  // The layout of the other volume-element files: six significant digits,
  // a NUL byte after the last line.
  std::ostringstream s;
  for (int i = 0; i < n; ++i) s << minimales[i] << ' ' << moyennes[i] << '\n';
  std::string contenu = s.str();
  contenu.push_back('\0');
  const char* nom = "DistInterparticulairePopulationSpherique.txt";
  if (ecritFichierAtomique(nom, contenu)) return;
  const int raison = errno;
  Avertissement("Attention : le fichier \"%s\" n'a pas pu etre ecrit\n", nom);
  ecritureImpossible(nom, raison);
}

void FormeNewVERSpheres::adopteSpheres(int d, SpheresVER& spheres, std::vector<double>& rayons)
{
  const bool maitre = estProcesseurMaitre();
  const int n = nombreCellules = spheres.nombre();
  coordonneesSites = std::move(spheres.centres);
  rayons = std::move(spheres.rayons);
  distancesSecurite = std::move(spheres.distancesSecurite);
  volumes = std::move(spheres.volumes);
  distancesMinimales.assign(n, 0.0);
  distancesMoyennes.assign(n, 0.0);
  epsilons.assign(n, 0.0);

  lisEntier("Data.SortieCoorSites", sortieCoorSites);
  if (sortieCoorSites && maitre) FichiersVER::ecritCoordonnees("CoorSitesVoronoi.txt", d, n, coordonneesSites.data());
  lisEntier("Data.SortieDistSec", sortieDistSec);
  if (sortieDistSec && maitre) FichiersVER::ecritValeurs("DistSecPopulationSpherique.txt", n, distancesSecurite.data());
  ecritVolumesRayons(n, volumes.data(), rayons.data());
  lisEntier("Data.SortieTriangulation", sortieTriangulation);

  // The plain Delaunay triangulation of the centres: every weight 0.
  const std::vector<double> zeros(n, 0.0);
  std::unique_ptr<int[]> triangulation(construitCellules(d, zeros.data()));
  if (sortieTriangulation && maitre) {
    FichiersVER::ecritTriangulation(d, n, coordonneesSites.data(), nombreSimplexes, simplexes.data());
    FichiersVER::ecritSphereVtu(d, n, coordonneesSites.data(), rayons.data());
  }
  lisEntier("Data.SortieDistInterparticulaire", sortieDistInterparticulaire);
  if (sortieDistInterparticulaire) {
    distancesInterparticulairesVER(d, n, coordonneesSites.data(), rayons.data(), voisins, distancesMinimales,
                                   distancesMoyennes);
    if (maitre) ecritDistancesInterparticulairesVER(n, distancesMinimales.data(), distancesMoyennes.data());
  }
}

template <int d>
FormeNewVERPopulationSpherique<d>::FormeNewVERPopulationSpherique(Exemplaire e)
    : FormeNewVERSpheres(e, nomFormeVER<FormeNewVERPopulationSpherique, d>().c_str())
{
  if (modeVerbeux) std::printf("%s\n", nomFormeVER<FormeNewVERPopulationSpherique, d>().c_str());
}

template <int d>
FormeNewVERPopulationSpherique<d>::FormeNewVERPopulationSpherique(ManagerDeFichier* bloc) : FormeNewVERSpheres(bloc)
{
  const bool maitre = estProcesseurMaitre();
  SpheresVER spheres = tireSpheresVER(d, bloc, nomType(), nombreSitesMax, dimensions);
  double volumeBoite = 1.0;
  for (int k = 0; k < d; ++k) volumeBoite *= dimensions[k];

  double V = spheres.volumeTotal();
  if (bloc->existeCle(std::string("Data.DensiteVoulue"))) {
    double cible = 0.0;
    bloc->lireCleFormatee(cible, std::string("Data.DensiteVoulue"));
    if (V / volumeBoite < cible)
      ErreurFatalePartagee(true, "Probleme : Dans Forme PopulationSpherique, la densite voulue est trop importante vis "
                                 "à vis de la loi en rayon et de la loi pour la distance de securite!\n");
    V = eclaircitSpheresVER(spheres, cible, volumeBoite);
  }
  densite = V / volumeBoite;
  adopteSpheres(d, spheres, rayons);
  const int n = nombreCellules;
  // The image choice has no effect on spheres.
  ecritImagePreQuorvel(true, d, rayons.data());
  if (maitre) {
    std::printf("Le nombre de sites generes est egal a %d\n", n);
    std::printf("La densite finale obtenue dans la PopulationSpherique est egal a %g\n", densite);
    std::printf("Avec coloration, le nombre de fonctions distances necessaire est egal a %d\n", nombreCouleurs);
  }
  blocDonnees = nullptr;
}

template <int d>
double FormeNewVERPopulationSpherique<d>::distanceCellule(int i, const double* x)
{
  return distanceBouleVER(d, coordonneesSites.data() + static_cast<std::size_t>(i) * d, rayons[i], x);
}

template class FormeNewVERPopulationSpherique<2>;
template class FormeNewVERPopulationSpherique<3>;

void enregistreFormeNewVERPopulationSpherique() { enregistreFormesVERDeuxTrois<FormeNewVERPopulationSpherique>(); }
