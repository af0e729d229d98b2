// Raster screens and the zone of a mesh file.
//
// 1. remplitFncar: the unit cube of n^3 cubes of six tetrahedra (n = 55:
//    998,250 tetrahedra), in slabs over the processes; each process's
//    screen at resolution 128 holds a sphere, and the projection fills
//    "Fncar". Elements per second on the slowest process; the goal is at
//    least 10^6.
// 2. ZoneMaillage::Contiens_tu on a mesh of n^3 cubes (n = 26: 105,456
//    tetrahedra) read from its file: random points of the mesh's box
//    through the zone (its bounding grid, built on the first query), against
//    the linear scan of the elements (Maillage::chercheElementStrict) on a
//    subset of the points, which must give the same answers. The goal is a
//    ratio of at least 100.
// 3. The background-mesh screen (ecranOld) on the unit cube of n^3 cubes as
//    a sequential mesh (n_projection), at the same resolution, holding the
//    half-cube x <= 1/2 drawn as a mesh of its own: setFncar, the samples of
//    every element (goal at least 10^6 elements per second), and
//    Compute_Fncar, the grid points inside every element (reported), each
//    checked by the covered volume (1/2).
// 4. ModeleEcran on the mesh of 1: nbFibres cylinders (radius 0.01, length
//    0.2) at random centres and directions, the same on every process, turned
//    and drawn into each process's screen (dessineFibres), then projected
//    into the element field. Elements per second of the drawing and the
//    projection together on the slowest process; the goal is at least 10^6.
//
// One line per figure (name, value, unit), on the master; the zone and
// background-screen parts run on the master alone.
//
//   mpirun -np P bench_ecrans [n_projection n_zone resolution essais nbFibres]
//   (defaults 55 26 128 3 10000)

#include "OutilsBench.h"

#include "champs/parallele/ChampsPar.h"
#include "champs/sequentiel/ChampsSequentiels.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/ecrans/Ecran.h"
#include "geometrie/ecrans/Forme.h"
#include "geometrie/ecrans/ModeleEcran.h"
#include "geometrie/ecrans/ProjectionEcran.h"
#include "geometrie/ecrans/ecranOld.h"
#include "geometrie/zones/Zone.h"
#include "geometrie/zones/ZoneMaillage.h"
#include "maillage/Maillage.h"
#include "maillage/Simplex.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

using namespace bench;

namespace {

// Console lines of the screen (its box and resolution) kept out of the
// figures.
template <class F>
void silencieux(F&& f)
{
  std::streambuf* ancien = std::cout.rdbuf();
  std::ostringstream poubelle;
  std::cout.rdbuf(poubelle.rdbuf());
  f();
  std::cout.rdbuf(ancien);
}

void fibres(Partitionnement& p, unsigned resolution, int essais, int nbFibres, long long nbTetraedres)
{
  ModeleEcran modele;
  const double origine[3] = {0.0, 0.0, 0.0}, axe[3] = {0.0, 0.0, 0.2};
  modele.forme = std::make_unique<Cylindre>(origine, axe, 0.01);
  modele.dimension = 3;
  modele.nbFibres = nbFibres;
  std::mt19937 alea(7);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::normal_distribution<double> g(0.0, 1.0);
  for (int i = 0; i < nbFibres; ++i) {
    for (int j = 0; j < 3; ++j) modele.centres.push_back(u(alea));
    for (int j = 0; j < 3; ++j) modele.vecteurs.push_back(g(alea));
  }
  modele.calculeAngles();
  ligne("fibres_nombre", nbFibres, "");

  const KvPartitionnement::MaillageT& m = *p.donneMaillage();
  std::vector<double> dessin, remplissage;
  double somme = 0;
  for (int k = 0; k < essais; ++k) {
    silencieux([&] { modele.ecran = std::make_unique<Ecran>(resolution, m); });
    dessin.push_back(chronometre([&] { modele.dessineFibres(); }));
    std::unique_ptr<P0_Scalaire_Par> fncar;
    remplissage.push_back(chronometre([&] {
      fncar.reset(ProjectionEcran(modele.ecran.get(), &p, nullptr).remplitFncar());
    }));
    double local = 0;
    for (int e = 0; e < m.nbElementsLocaux(); ++e) local += fncar->getValeur(e, 0);
    somme = reduit(local, MPI_SUM);
  }
  const double tempsDessin = mediane(dessin), tempsRemplissage = mediane(remplissage);
  ligne("fibres_dessin", tempsDessin, "s");
  ligne("fibres_par_seconde", nbFibres / tempsDessin, "fibres/s");
  ligne("fibres_remplitFncar", tempsRemplissage, "s");
  ligne("fibres_elements_par_seconde", static_cast<double>(nbTetraedres) / (tempsDessin + tempsRemplissage),
        "elements/s");
  // Covered volume; at most nbFibres pi 0.01^2 0.2 (overlaps and the cube's
  // sides take some).
  ligne("fibres_volume", somme / static_cast<double>(nbTetraedres), "");
}

void projection(int n, unsigned resolution, int essais, int nbFibres, std::string& dossier)
{
  double ecriture = 0;
  const std::string chemin = fichierMaillage(n, "", "nuv_bench_ecrans", dossier, ecriture);
  TempsDistribution t;
  long long nbTetraedres = 0;
  std::unique_ptr<Partitionnement> p = distribue(chemin, t, nbTetraedres);
  const KvPartitionnement::MaillageT& m = *p->donneMaillage();
  ligne("projection_tetraedres", static_cast<double>(nbTetraedres), "");
  ligne("projection_resolution", resolution, "");

  std::unique_ptr<Ecran> ecran;
  const double centre[3] = {0.5, 0.5, 0.5};
  std::vector<double> dessin, remplissage;
  double somme = 0;
  for (int k = 0; k < essais; ++k) {
    silencieux([&] { ecran = std::make_unique<Ecran>(resolution, m); });
    dessin.push_back(chronometre([&] { ecran->imprimer(Sphere(3, centre, 0.3), true); }));
    std::unique_ptr<P0_Scalaire_Par> fncar;
    remplissage.push_back(chronometre([&] {
      fncar.reset(ProjectionEcran(ecran.get(), p.get(), nullptr).remplitFncar());
    }));
    double local = 0;
    for (int e = 0; e < m.nbElementsLocaux(); ++e) local += fncar->getValeur(e, 0);
    somme = reduit(local, MPI_SUM);
  }
  const double temps = mediane(remplissage);
  ligne("projection_dessin_sphere", mediane(dessin), "s");
  ligne("projection_remplitFncar", temps, "s");
  ligne("projection_elements_par_seconde", static_cast<double>(nbTetraedres) / temps, "elements/s");
  // Sum of Fncar |e| against the sphere's volume 4/3 pi 0.3^3 = 0.1131.
  ligne("projection_volume_sphere", somme / static_cast<double>(nbTetraedres), "");
  fibres(*p, resolution, essais, nbFibres, nbTetraedres);
}

void zone(int n, int essais)
{
  if (rang() != 0) return;
  const std::string dossier = dossierTemporaire("nuv_bench_zone_maillage");
  const std::string chemin = dossier + "/cube.t";
  ecrisCube(n, chemin);
  {
    std::ofstream(dossier + "/zone.kwd") << "{ Z= { nom_fich_maillage= " << chemin
                                         << " } { point_attach= { dimension= 3 } { point= 0 0 0 } } }\n";
  }
  ManagerDeFichier racine(dossier + "/zone.kwd");
  std::unique_ptr<ManagerDeFichier> bloc(racine.creeManagerCle("Z"));
  std::unique_ptr<Zone> z(Zone::creeZone("ZoneMaillage"));
  std::streambuf* ancien = std::cerr.rdbuf();
  std::ostringstream poubelle;
  std::cerr.rdbuf(poubelle.rdbuf());
  z->Lire_MDF(bloc.get());
  std::cerr.rdbuf(ancien);
  const Maillage& maillage = *static_cast<const ZoneMaillage&>(*z).donneMaillage();
  ligne("zone_tetraedres", maillage.donneNbElementsVolumiques(), "");

  const int nbPoints = 100000, nbBalayes = 200;
  std::mt19937 alea(1);
  std::uniform_real_distribution<double> u(-0.05, 1.05);
  std::vector<double> points(3 * static_cast<std::size_t>(nbPoints));
  for (double& x : points) x = u(alea);

  const double debut = tempsProcesseur();
  z->Contiens_tu(points.data(), 3);
  ligne("zone_construction_grille", tempsProcesseur() - debut, "s");
  std::vector<double> temps;
  long long dedans = 0;
  for (int k = 0; k < essais; ++k) {
    const double t0 = tempsProcesseur();
    dedans = 0;
    for (int i = 0; i < nbPoints; ++i) dedans += z->Contiens_tu(points.data() + 3 * i, 3);
    temps.push_back(tempsProcesseur() - t0);
  }
  const double parGrille = mediane(temps) / nbPoints;
  ligne("zone_points_dedans", static_cast<double>(dedans), "");
  ligne("zone_grille_par_point", parGrille * 1e6, "us");

  // The linear scan, on the first points; the answers must agree.
  int desaccords = 0;
  const double t0 = tempsProcesseur();
  for (int i = 0; i < nbBalayes; ++i)
    desaccords += (maillage.chercheElementStrict(points.data() + 3 * i) >= 0) != z->Contiens_tu(points.data() + 3 * i, 3);
  const double parBalayage = (tempsProcesseur() - t0) / nbBalayes;
  ligne("zone_balayage_par_point", parBalayage * 1e6, "us");
  ligne("zone_desaccords", desaccords, "");
  ligne("zone_rapport_balayage_sur_grille", parBalayage / parGrille, "");
  std::filesystem::remove_all(dossier);
}

// The sequential mesh of a generated mesh, its coordinates scaled.
std::unique_ptr<Maillage> maillageSequentiel(MaillageGenere g, double echelle)
{
  for (double& x : g.coordonnees) x *= echelle;
  const int nbVolumes = g.nbLignes();
  std::vector<int> lignes(static_cast<std::size_t>(g.nbSommets), 0);  // row 0 is skipped
  lignes.insert(lignes.end(), g.lignes.begin(), g.lignes.end());
  return std::make_unique<Maillage>(g.nbNoeuds, g.dimension, nbVolumes, g.nbSommets, 0, lignes.data(),
                                    g.coordonnees.data());
}

// Sum of f_e |e| over the mesh.
double volumeCouvert(const Maillage& m, const Champ& f)
{
  std::unique_ptr<Simplex> s(m.creeSimplex());
  double somme = 0;
  for (int e = 0; e < m.donneNbElementsVolumiques(); ++e)
    somme += f.getValeur(e) * std::fabs(m.donneSimplex(e, s.get())->calculMesure(nullptr));
  return somme;
}

void fond(int n, unsigned resolution, int essais)
{
  if (rang() != 0) return;
  const std::unique_ptr<Maillage> cube = maillageSequentiel(generateur::boiteTetraedres(n, n, n, false), 1.0 / n);
  const int moitie = std::max(n / 2, 1);
  const std::unique_ptr<Maillage> objet =
      maillageSequentiel(generateur::boiteTetraedres(moitie, 2 * moitie, 2 * moitie, false), 0.5 / moitie);
  const int nbTetraedres = cube->donneNbElementsVolumiques();
  ligne("fond_tetraedres", nbTetraedres, "");
  ligne("fond_resolution", resolution, "");
  P0_Scalaire fncar(cube.get(), "fncar", false);
  // Compute_Fncar writes its list of badly defined elements in the working
  // folder.
  const std::string dossier = dossierTemporaire("nuv_bench_ecran_fond");
  const std::filesystem::path precedent = std::filesystem::current_path();
  std::filesystem::current_path(dossier);

  std::vector<double> grille, dessin, echantillons, comptage;
  double volumeEchantillons = 0, volumeComptage = 0;
  for (int k = 0; k < essais; ++k) {
    std::unique_ptr<ecranOld> ecran;
    silencieux([&] {
      double t0 = tempsProcesseur();
      ecran = std::make_unique<ecranOld>(resolution, *cube, 0);
      grille.push_back(tempsProcesseur() - t0);
      ecran->setTolerance(1e-9);
      t0 = tempsProcesseur();
      ecran->imprimer(*objet, false);
      dessin.push_back(tempsProcesseur() - t0);
      t0 = tempsProcesseur();
      ecran->setFncar(fncar);
      echantillons.push_back(tempsProcesseur() - t0);
    });
    volumeEchantillons = volumeCouvert(*cube, fncar);
    std::streambuf* ancien = std::cerr.rdbuf();
    std::ostringstream poubelle;
    std::cerr.rdbuf(poubelle.rdbuf());
    silencieux([&] {
      const double t0 = tempsProcesseur();
      ecran->Compute_Fncar(fncar);
      comptage.push_back(tempsProcesseur() - t0);
    });
    std::cerr.rdbuf(ancien);
    volumeComptage = volumeCouvert(*cube, fncar);
  }
  std::filesystem::current_path(precedent);
  std::filesystem::remove_all(dossier);
  ligne("fond_grille_et_masque", mediane(grille), "s");
  ligne("fond_dessin_objet", mediane(dessin), "s");
  ligne("fond_setFncar", mediane(echantillons), "s");
  ligne("fond_setFncar_elements_par_seconde", nbTetraedres / mediane(echantillons), "elements/s");
  // On a shared machine the best trial says what the code costs alone.
  ligne("fond_setFncar_elements_par_seconde_meilleur",
        nbTetraedres / *std::min_element(echantillons.begin(), echantillons.end()), "elements/s");
  ligne("fond_setFncar_volume", volumeEchantillons, "");
  ligne("fond_Compute_Fncar", mediane(comptage), "s");
  ligne("fond_Compute_Fncar_elements_par_seconde", nbTetraedres / mediane(comptage), "elements/s");
  ligne("fond_Compute_Fncar_volume", volumeComptage, "");
}

} // namespace

int main(int argc, char** argv)
{
  const int nProjection = argc > 1 ? std::atoi(argv[1]) : 55;
  const int nZone = argc > 2 ? std::atoi(argv[2]) : 26;
  const int resolution = argc > 3 ? std::atoi(argv[3]) : 128;
  const int essais = argc > 4 ? std::atoi(argv[4]) : 3;
  const int nbFibres = argc > 5 ? std::atoi(argv[5]) : 10000;
  return executeBench([&] {
    if (!tailleEtEssaisValides(nProjection, essais) || !tailleEtEssaisValides(nZone, essais)) return 1;
    if (resolution < 1 || resolution > 4096) {
      if (rang() == 0) std::fprintf(stderr, "Erreur : resolution dans 1..4096\n");
      return 1;
    }
    if (nbFibres < 1 || nbFibres > 10000000) {
      if (rang() == 0) std::fprintf(stderr, "Erreur : nbFibres dans 1..10000000\n");
      return 1;
    }
    const double debut = MPI_Wtime();
    std::string dossier;
    ligne("processus", nbProcessus(), "");
    projection(nProjection, static_cast<unsigned>(resolution), essais, nbFibres, dossier);
    zone(nZone, essais);
    fond(nProjection, static_cast<unsigned>(resolution), essais);
    termineMesure(debut, dossier);
    return 0;
  });
}
