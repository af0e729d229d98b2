#pragma once

// Representative volume elements: a box [0, L1] x .. x [0, Ld] (d = 2 or 3)
// filled with cells built from sites. A generator builds its structure once,
// in its block constructor, on every process alike (no exchange), and is then
// read-only: it answers whether a point lies in a cell, in the union of the
// cells or in the union of the cells of one colour, and at what signed
// distance (positive inside). Cells of one colour never touch, so one
// distance function stands for many cells.
//
// Prototypes register by name: the type word followed by the dimension digit
// ("Voronoi2"); the first registration of a name wins.

#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <string>
#include <vector>

class DistributionNewVERDefaut;
class ManagerDeFichier;

class FormeNewVERDefaut
{
public:
  // Prototype: registers the object under `nom` (a second prototype of that
  // name is not registered) and, verbose, starts the listing line.
  FormeNewVERDefaut(Exemplaire, const char* nom);
  FormeNewVERDefaut() = default;
  explicit FormeNewVERDefaut(ManagerDeFichier* bloc) : blocDonnees(bloc) {}
  virtual ~FormeNewVERDefaut();
  FormeNewVERDefaut(const FormeNewVERDefaut&) = delete;
  FormeNewVERDefaut& operator=(const FormeNewVERDefaut&) = delete;

  virtual const char* nomType() const = 0;
  // Points are d reals in box coordinates. A distance that is not a number
  // answers false.
  bool estDansCellule(int cellule, const double* point, double tolerance);
  bool estDedans(const double* point, double tolerance);
  virtual double distanceCellule(int cellule, const double* point) = 0;
  virtual double distanceSignee(const double* point) = 0;
  bool estDansCouleur(int couleur, const double* point, double tolerance);
  virtual double distanceCouleur(int couleur, const double* point) = 0;
  void* donneNul() { return nullptr; }
  void neFaitRien() {}
  virtual FormeNewVERDefaut* nouveau(ManagerDeFichier* bloc) = 0;
  virtual FormeNewVERDefaut* nouveauDefaut() = 0;

  // The generator of the block's "Type" and "Dimension". A missing "Type" or
  // an unregistered name ends the run (status 1).
  static FormeNewVERDefaut* creeFormeVER(ManagerDeFichier* bloc);
  // The named prototype's nouveauDefaut / nouveau; the name must be registered.
  static FormeNewVERDefaut* creeFormeVERDefaut(const std::string& type, int dimension);
  static FormeNewVERDefaut* creeFormeVERParNom(const std::string& type, int dimension, ManagerDeFichier* bloc);

  int nombreCellules = 0;
  int nombreSitesMax = 0;
  int nombreCouleurs = 0;
  std::vector<double> dimensions;        // L1 .. Ld
  std::vector<double> coordonneesSites;  // d per site, site after site
  std::vector<double> epsilons;          // per cell, subtracted from its distance
  std::vector<int> simplexes;            // (d+1) site indices (from 0) per simplex
  std::vector<std::vector<int>> voisins; // neighbour sites of each site
  std::vector<int> nombreVoisins;
  std::vector<int> coloration;           // [colour count, colour of site 0, ...]
  std::vector<std::vector<int>> cellulesCouleur; // sites of each colour, increasing
  std::vector<int> nombreCellulesCouleur;
  std::vector<double> rayonsSites;       // weights of power constructions; may be empty
  int nombreSimplexes = 0;
  int choixColoration = 0;
  int sortieCoorSites = 0;
  int sortieTriangulation = 0;
  int sortieEpsilons = 0;
  int sortieCaracCellules = 0;
  int sortieVolumes = 0;
  int sortieRayons = 0;

protected:
  // Valid only while the block constructor runs.
  ManagerDeFichier* blocDonnees = nullptr;

  // Fills simplexes, voisins, coloration and the colour lists from the sites
  // (the triangulation with `poids` as weights, then neighbours and the
  // colouring of order choixColoration). Returns the triangulation array
  // (count first), which the caller releases.
  int* construitCellules(int d, const double* poids);
  // Reads an integer key into `cible` when present.
  void lisEntier(const char* cle, int& cible) const;
  // Reads the first n reals of a list key into `valeurs`; false when the key
  // is missing. A list with fewer than n reals ends the run ("Erreur :").
  bool lisListeReels(const char* cle, std::vector<double>& valeurs, long long n) const;
  // The voxel image of "Data.SortiePreQuorvel" (voxel edge, then the choice
  // of files, an integer), when the key is present: the spheres of radii
  // `rayons` with `grains`, else the cells of power weights `rayons` and of
  // the neighbours in `voisins`. Called on every process: the key is read
  // and checked on all of them, the master writes and the others draw the
  // colours it draws, so the random sequence stays the same everywhere.
  void ecritImagePreQuorvel(bool grains, int d, const double* rayons);
  // "VolumesPoudre.txt" and "RayonsPoudre.txt" from the master, as
  // "Data.SortieVolumes" and "Data.SortieRayons" ask.
  void ecritVolumesRayons(int n, const double* volumes, const double* rayons);
  // The master's closing lines: the site count and the colour count.
  void afficheBilanSites(int n) const;
  // Distance to the power cell of site i (d coordinates) for the weights
  // `poids` read as radii, the Voronoi cell when null: the smallest, over
  // its neighbours, of the distance to their power bisector, less the
  // cell's offset; the largest finite real for a site without neighbours.
  double distancePuissance(int i, const double* x, int d, const double* poids) const;
  // The law of the sub-block of key `cle` (the sub-block is released at once).
  DistributionNewVERDefaut* creeLoi(const char* cle) const;
  // The largest distanceCellule over the listed cells (all cells when null).
  double plusGrandeDistance(const double* x, const std::vector<int>* cellules);
};

RegistreParNom<FormeNewVERDefaut>& registreFormesVER();

// The name a generator class registers under: its type word and the digit d.
template <class Classe, int d>
const std::string& nomFormeVER()
{
  static const std::string nom = std::string(Classe::motType) + static_cast<char>('0' + d);
  return nom;
}

// The start-up registration of a generator made for 2 and 3 dimensions: its
// two names, then one prototype of each (kept for the run), which registers.
template <template <int> class Generateur>
void enregistreFormesVERDeuxTrois()
{
  nomFormeVER<Generateur<2>, 2>();
  nomFormeVER<Generateur<3>, 3>();
  static Generateur<2>* prototype2 = new Generateur<2>(exemplaire);
  static Generateur<3>* prototype3 = new Generateur<3>(exemplaire);
  (void)prototype2;
  (void)prototype3;
}
