// Signed distances of analytic shapes (in local coordinates) on 1 000 000
// random points of [-2, 2]^d, each through the shape interface as a geometre
// calls it: Boule3, Brique3, Cylindre3, DemiPlan3 (the half-space and the
// rod), Ellipse2 (a bisection per point); then the twin-screw element and
// kneading block of three flights, Booy3 and Malaxeur3, and the turning
// ZoneBooy's inside test and distance on the same points (goal: at least
// 2e6 queries per second each). The yardstick is the plain ball
// formula written inline on the same points. Goals: at least 1e7 distances
// per second for the ball, the box, the cylinder and the half-space, 1e6 for
// the ellipse, with no allocation per call (counted by a replaced operator
// new).
//
// The shapes of many parts, on a tenth of the points: MultiBoule3 with 1 000
// listed balls and SuiteDeSegments2 (a closed polygon) with 1 000 points,
// reported as ball or segment tests per second (distances times parts).
// Goal: at least 1e8 tests per second.
//
// One line per figure: name, value, unit. Processor time of the thread
// (the machine is shared), wall time beside it; the median of five runs.
//
//   bench_formes [points]

#include "CompteAllocations.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "geometrie/FormeNewDefaut.h"
#include "geometrie/zones/Zone.h"
#include "utilitaires/Drapeaux.h"

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using bench::allocations;

namespace {

double horloge(clockid_t c)
{
  timespec t{};
  clock_gettime(c, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Mesure {
  double cpu, mur;
  long long allocations;
  double somme;
};

// The median (by processor time) of five runs of the loop over the points.
Mesure mesure(const std::function<double()>& boucle)
{
  std::vector<Mesure> m;
  for (int essai = 0; essai < 5; ++essai) {
    const long long a0 = static_cast<long long>(allocations.load());
    const double c0 = horloge(CLOCK_THREAD_CPUTIME_ID), w0 = horloge(CLOCK_MONOTONIC);
    const double somme = boucle();
    const double c1 = horloge(CLOCK_THREAD_CPUTIME_ID), w1 = horloge(CLOCK_MONOTONIC);
    m.push_back({c1 - c0, w1 - w0, static_cast<long long>(allocations.load()) - a0, somme});
  }
  std::sort(m.begin(), m.end(), [](const Mesure& a, const Mesure& b) { return a.cpu < b.cpu; });
  return m[2];
}

void ligne(const std::string& nom, double valeur, const char* unite)
{
  std::printf("%s %.6g %s\n", nom.c_str(), valeur, unite);
  std::fflush(stdout);
}

void rapporte(const std::string& nom, const Mesure& m, long long n)
{
  ligne(nom + "_distances_par_seconde_cpu", static_cast<double>(n) / m.cpu, "1/s");
  ligne(nom + "_distances_par_seconde_mur", static_cast<double>(n) / m.mur, "1/s");
  ligne(nom + "_allocations_par_appel", static_cast<double>(m.allocations) / static_cast<double>(n), "1");
  // Printed so that the loop cannot be optimised away.
  ligne(nom + "_somme", m.somme, "1");
}

} // namespace

int main(int argc, char** argv)
{
  modeVerbeux = false; // no registration listing
  enregistreExemplaires();
  modeVerbeuxDonnees = 0;
  const long long n = argc > 1 ? std::atoll(argv[1]) : 1000000;
  if (n <= 0) {
    std::fprintf(stderr, "Erreur : bench_formes : nombre de points %s invalide\n", argv[1]);
    return 1;
  }

  // The shapes' data file, in a folder of its own.
  std::string modele = (std::filesystem::temp_directory_path() / "bench_formes_XXXXXX").string();
  if (!mkdtemp(modele.data())) {
    std::perror("Erreur : bench_formes : mkdtemp");
    return 1;
  }
  const std::filesystem::path dossier = modele;
  const std::string fichier = (dossier / "formes.kwd").string();
  // 1 000 balls on a grid of [-2, 2]^3, and a polygon of 1 000 points on the
  // circle of radius 1.5 (the last repeats the first).
  const int nbParties = 1000;
  std::string centres, rayons, sommets;
  for (int i = 0; i < nbParties; ++i) {
    for (int j : {i % 10, (i / 10) % 10, i / 100}) centres += std::to_string(-1.8 + 0.4 * j) + " ";
    rayons += "0.15 ";
    const double t = 2.0 * 3.141592653589793 * i / (nbParties - 1);
    sommets += std::to_string(1.5 * std::cos(t)) + " " + std::to_string(1.5 * std::sin(t)) + " ";
  }
  std::ofstream(fichier) << "{ MultiBoule= { Type= MultiBoule } { Dimension= 3 } { Data= { Nombre= " << nbParties
                         << " } { Centres= " << centres << " } { Rayons= " << rayons << " } } }\n"
                         << "{ Segments= { Type= SuiteDeSegments } { Dimension= 2 } { Data= { NbPoints= " << nbParties
                         << " } { Points= " << sommets << " } } }\n"
                         << "{ Boule= { Type= Boule } { Dimension= 3 } { Data= { Rayon= 1 } } }\n"
                            "{ Brique= { Type= Brique } { Dimension= 3 } { Data= { Dimension= 1 2 1.5 } } }\n"
                            "{ Cylindre= { Type= Cylindre } { Dimension= 3 } { Data= { Rayon= 1 } { Longueur= 2 } "
                            "{ Axe= Z } } }\n"
                            "{ DemiPlan= { Type= DemiPlan } { Dimension= 3 } }\n"
                            "{ Tige= { Type= DemiPlan } { Dimension= 3 } { Data= { Rayon= 1 } } }\n"
                            "{ Ellipse= { Type= Ellipse } { Dimension= 2 } { Data= { Axes= 1.5 0.5 } } }\n"
                            // Twin-screw elements of three flights (goal 2e6 queries per second each).
                            "{ Booy= { Type= Booy } { Dimension= 3 } { Data= { RayonExterieur= 1 } { Entraxe= 1.8 } "
                            "{ Longueur= 4 } { Pas= 1.5 } { NbFilets= 3 } { Jeu= 0.05 } { Sens= Positif } } }\n"
                            "{ Malaxeur= { Type= Malaxeur } { Dimension= 3 } { Data= { RayonExterieur= 1 } "
                            "{ Entraxe= 1.8 } { Longueur= 4 } { NbFilets= 3 } { Jeu= 0.05 } { Dephasage= 0.5 } "
                            "{ NbElements= 8 } { Sens= Positif } } }\n"
                            "{ ZoneBooy= { typeMvtCorpsRigide= MvtCorpsRigideVide } { plan= { dimension= 3 } "
                            "{ point= -2 0 0 } { normale= 1 0 0 } } { Re= 1 } { entraxe= 1.8 } { L= 4 } { pas= 1.5 } "
                            "{ nb_filet= 3 } { jeu= 0.05 } { Rotation= { vitesse_rotation= 3 } } }\n";
  ManagerDeFichier donnees(fichier);
  const auto forme = [&](const char* cle) {
    std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle(std::string(cle)));
    return std::unique_ptr<FormeNewDefaut>(FormeNewDefaut::creeForme(bloc.get()));
  };

  std::mt19937_64 aleatoire(110);
  std::uniform_real_distribution<double> u(-2.0, 2.0);
  std::vector<double> points3(static_cast<std::size_t>(3 * n)), points2(static_cast<std::size_t>(2 * n));
  for (double& x : points3) x = u(aleatoire);
  for (double& x : points2) x = u(aleatoire);

  const auto boucle = [&](FormeNewDefaut* f, const std::vector<double>& points, int d) {
    return [f, &points, d, n] {
      double somme = 0.0;
      for (long long i = 0; i < n; ++i) somme += f->distanceSignee(points.data() + d * i);
      return somme;
    };
  };

  // The yardstick: the ball's formula inline, no virtual call.
  rapporte("boule_en_ligne", mesure([&] {
             double somme = 0.0;
             for (long long i = 0; i < n; ++i) {
               const double* x = points3.data() + 3 * i;
               somme += 1.0 - std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
             }
             return somme;
           }),
           n);
  const struct {
    const char* nom;
    const char* cle;
    int d;
  } formes[] = {{"Boule3", "Boule", 3},       {"Brique3", "Brique", 3}, {"Cylindre3", "Cylindre", 3},
                {"DemiPlan3", "DemiPlan", 3}, {"DemiPlan3_tige", "Tige", 3}, {"Ellipse2", "Ellipse", 2}};
  for (const auto& c : formes) {
    std::unique_ptr<FormeNewDefaut> f = forme(c.cle);
    rapporte(c.nom, mesure(boucle(f.get(), c.d == 3 ? points3 : points2, c.d)), n);
  }

  // Twin-screw elements: the two shapes, then the zone's inside test and
  // distance (pointer forms) at a time of its own.
  for (const char* cle : {"Booy", "Malaxeur"}) {
    std::unique_ptr<FormeNewDefaut> f = forme(cle);
    rapporte(std::string(cle) + "3", mesure(boucle(f.get(), points3, 3)), n);
  }
  {
    std::unique_ptr<Zone> zone(Zone::creeZone("ZoneBooy"));
    zone->setTemps(0.25);
    std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle(std::string("ZoneBooy")));
    zone->Lire_MDF(bloc.get());
    rapporte("ZoneBooy_Contiens_tu", mesure([&] {
               double somme = 0.0;
               for (long long i = 0; i < n; ++i) somme += zone->Contiens_tu(points3.data() + 3 * i, 3u) ? 1.0 : 0.0;
               return somme;
             }),
             n);
    rapporte("ZoneBooy_Distance", mesure([&] {
               double somme = 0.0;
               for (long long i = 0; i < n; ++i) somme += zone->Distance(points3.data() + 3 * i, 3u);
               return somme;
             }),
             n);
  }

  // Shapes of many parts: each distance tests every part.
  const long long nParties = std::max(1LL, n / 10);
  const struct {
    const char* nom;
    const char* cle;
    int d;
  } composites[] = {{"MultiBoule3_1000", "MultiBoule", 3}, {"SuiteDeSegments2_1000", "Segments", 2}};
  for (const auto& c : composites) {
    std::unique_ptr<FormeNewDefaut> f = forme(c.cle);
    const std::vector<double>& points = c.d == 3 ? points3 : points2;
    FormeNewDefaut* g = f.get();
    const int d = c.d;
    const Mesure m = mesure([g, &points, d, nParties] {
      double somme = 0.0;
      for (long long i = 0; i < nParties; ++i) somme += g->distanceSignee(points.data() + d * i);
      return somme;
    });
    rapporte(c.nom, m, nParties);
    // One test per ball, or per segment (the chain's 999 segments, each met
    // by the distance pass and by the inside test).
    const double parties = c.d == 3 ? nbParties : nbParties - 1;
    ligne(std::string(c.nom) + "_tests_par_seconde_cpu", parties * static_cast<double>(nParties) / m.cpu, "1/s");
  }

  std::error_code e;
  std::filesystem::remove_all(dossier, e);
  return 0;
}
