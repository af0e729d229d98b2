/*
 * Builds a population of spheres kept only near the boundaries of another set of cells. The
 * constructor first builds those cells, then packs the spheres, tests each centre against the
 * cells' signed distance, and hands the survivors to adopteSpheres as its own sites. A wanted
 * density takes a first trial of the filter, whose result corrects the threshold before the real
 * one. The order matters, because cells and packing may draw from the same pseudo-random sequence.
 */
#include "geometrie/ver/FormeNewVERTzo.h"

#include "donnees/ManagerDeFichier.h"
#include "geometrie/ver/EmpilementVER.h"
#include "geometrie/ver/FichiersVER.h"
#include "geometrie/ver/FormeNewVERPopulationSpherique.h"
#include "utilitaires/Aleatoire.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

template <int d>
FormeNewVERTzo<d>::FormeNewVERTzo(Exemplaire e) : FormeNewVERSpheres(e, nomFormeVER<FormeNewVERTzo, d>().c_str())
{
  if (modeVerbeux) std::printf("%s\n", nomFormeVER<FormeNewVERTzo, d>().c_str());
}

template <int d>
FormeNewVERTzo<d>::FormeNewVERTzo(ManagerDeFichier* bloc) : FormeNewVERSpheres(bloc)
{
  const bool maitre = estProcesseurMaitre();
  graineAleatoire(0);
  if (!bloc->existeCle(std::string("Data.Cells"))) ErreurFatalePartagee(true, "Probleme : Forme Tzo sans cellules!\n");
  {
    std::unique_ptr<ManagerDeFichier> blocCellules(bloc->creeManagerCle(std::string("Data.Cells")));
    // The cells are kept as a member and outlive their block, which is destroyed at the end of
    // this scope.
    formeCellules.reset(FormeNewVERDefaut::creeFormeVER(blocCellules.get()));
  }
  // The cells answer for points of their own dimension: a point of another
  // would be read beyond its coordinates.
  if (formeCellules->dimensions.size() != static_cast<std::size_t>(d))
    ErreurFatalePartagee(true, "Erreur : Forme Tzo : les cellules \"Data.Cells\" (%s) doivent etre de dimension %d\n",
                         formeCellules->nomType(), d);
  // Also fills nombreSitesMax and dimensions, so the box volume can only be computed after this
  // call.
  SpheresVER spheres = tireSpheresVER(d, bloc, nomType(), nombreSitesMax, dimensions);
  double volumeBoite = 1.0;
  for (int k = 0; k < d; ++k) volumeBoite *= dimensions[k];

  double seuil = 1e-6;
  if (bloc->existeCle(std::string("Data.Seuil"))) bloc->lireCleFormatee(seuil, std::string("Data.Seuil"));
  if (bloc->existeCle(std::string("Data.DensiteVoulue"))) {
    double cible = 0.0;
    bloc->lireCleFormatee(cible, std::string("Data.DensiteVoulue"));
    // A trial band of the threshold alone gives the fraction f0 it keeps.
    const std::vector<char> essai = filtreBande(*formeCellules, seuil, spheres);
    double V0 = 0.0;
    for (int i = 0; i < spheres.nombre(); ++i)
      if (essai[i]) V0 += spheres.volumes[i];
    const double B = mesureFrontieres(*formeCellules);
    // Cells without radii (Voronoi, populations, powders) have no boundary
    // measure to spread the missing volume over.
    if (!(B > 0.0) || !std::isfinite(B))
      ErreurFatalePartagee(true, "Probleme : Dans Forme Tzo, la densite voulue demande des cellules de rayons positifs "
                                 "(mesure des frontieres %g)!\n", B);
    // First-order estimate: the missing volume is spread as a layer over the boundary measure.
    // With a box of 100, V0 = 20, a target of 0.3 and B = 50, the threshold grows by 100 * (0.3 -
    // 0.2) / 50 = 0.2. A target below the trial fraction lowers it. The fraction reached is
    // therefore approximate, and it is measured again below.
    seuil += volumeBoite * (cible - V0 / volumeBoite) / B;
  }
  spheres.garde(filtreBande(*formeCellules, seuil, spheres));
  // Computed from the kept spheres before adopteSpheres, which receives them by non-const
  // reference.
  densite = spheres.volumeTotal() / volumeBoite;

  // The radii are the sites' weights: cells with radii for another Tzo.
  adopteSpheres(d, spheres, rayonsSites);
  const int n = nombreCellules;
  if (maitre) {
    std::printf("Le nombre de sites generes est egal a %d\n", n);
    std::printf("La densite finale obtenue dans la PopulationSpherique est egal a %g\n", densite);
    std::printf("Avec coloration, le nombre de fonctions distances necessaire est egal a %d\n", nombreCouleurs);
  }
  blocDonnees = nullptr;
  graineAleatoire(0);
}

template <int d>
std::vector<char> FormeNewVERTzo<d>::filtreBande(FormeNewVERDefaut& cellules, double seuil, const SpheresVER& spheres)
{
  const int n = spheres.nombre();
  std::vector<char> gardees(n, 0);
  for (int i = 0; i < n; ++i)
    gardees[i] = !(cellules.distanceSignee(spheres.centres.data() + static_cast<std::size_t>(i) * d) > seuil);
  return gardees;
}

template <int d>
double FormeNewVERTzo<d>::mesureFrontieres(const FormeNewVERDefaut& cellules)
{
  const double pi = 3.141592653589793;
  double B = 0.0;
  // Fewer radii than cells counts as no measure; the constructor then stops if a density was asked
  // for.
  if (cellules.rayonsSites.size() < static_cast<std::size_t>(cellules.nombreCellules)) return 0.0;
  for (int k = 0; k < cellules.nombreCellules; ++k) {
    const double R = cellules.rayonsSites[k];
    // Perimeter of a disc or surface of a ball: radii 1 and 2 sum to 6 pi in 2-D and 20 pi in 3-D.
    // Boundaries shared by neighbours are not deduced.
    B += d == 2 ? 2.0 * pi * R : 4.0 * pi * R * R;
  }
  return B;
}

template <int d>
double FormeNewVERTzo<d>::distanceCellule(int i, const double* x)
{
  // Uses the radii stored by adopteSpheres, which leave out the safety distance used for packing.
  return distanceBouleVER(d, coordonneesSites.data() + static_cast<std::size_t>(i) * d, rayonsSites[i], x);
}

template class FormeNewVERTzo<2>;
template class FormeNewVERTzo<3>;

void enregistreFormeNewVERTzo() { enregistreFormesVERDeuxTrois<FormeNewVERTzo>(); }
