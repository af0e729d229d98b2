// Disk packing in a square box, by front filling and by drop-and-roll
// generation, at 10^3, 10^4 and 10^5 disks (radius law uniform on [0.8, 1.2],
// the box side chosen for about that many disks).
//
// Yardstick: the same packings with every search scanning all the disks (the
// plain algorithm), in the same run, where it finishes in reasonable time
// (10^3 and 10^4 disks); the packings must be equal bit for bit.
// Goals: at least 10^5 disks per second for the front filling, 5 x 10^4 for
// the drop-and-roll; the time per disk at 10^5 within twice that at 10^3.
//
// Also, in a cube, the three-dimensional front filling at 10^3, 10^4 and
// 10^5 spheres (same law, against the scan of every sphere up to 10^4), and
// the moving-and-enlarging of the 2-D and 3-D front packings, its two
// triangulations timed apart. Goals: at least 2 x 10^4 spheres per second
// for the 3-D front, 5 x 10^4 for moving and enlarging beside its
// triangulations; the time per sphere at 10^5 within twice that at 10^3
// (the front's times are the best of 30 runs at 10^3, of 3 at 10^4).
//
// Three dimensions, drop-and-roll: the generation in a cube at 10^3, 10^4
// and 10^5 spheres (radius law uniform on [0.8, 1.2]), and the settling of a
// loose jittered lattice of as many spheres; the yardstick is the scan of
// every sphere at 10^3 and 10^4, equal bit for bit. Goals: at least 10^4
// spheres per second; the time per sphere at 10^5 within twice that at 10^3.
//
// Every packing made through the grid also prints its control sum (a hash of
// its count, centres and radii, bit for bit) and whether it equals the sum
// recorded for it: a faster search must leave every packing as it was.
//
// One line per figure: name, value, unit (wall time, one process). An
// argument runs that section alone (front, dropRoll, front3D, dropRoll3D or
// tassement3D; front3D includes the moving and enlarging).
//
//   bench_empilement [section]

#include "Mesures.h"

#include <petscsys.h>

#include "geometrie/empilement/EmpilementSpheres.h"
#include "geometrie/ver/OutilsTessellation.h"
#include "utilitaires/Aleatoire.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// FNV-1a over the count, then the bytes of every centre and radius.
std::uint64_t sommeControle(const EmpilementSpheres& e)
{
  std::uint64_t h = 14695981039346656037ULL;
  const auto ajoute = [&h](const void* donnees, std::size_t octets) {
    const auto* o = static_cast<const unsigned char*>(donnees);
    for (std::size_t i = 0; i < octets; ++i) h = (h ^ o[i]) * 1099511628211ULL;
  };
  ajoute(&e.nbSpheres, sizeof e.nbSpheres);
  const std::size_t n = static_cast<std::size_t>(e.nbSpheres);
  ajoute(e.centres.data(), n * static_cast<std::size_t>(e.dimension) * sizeof(double));
  ajoute(e.rayons.data(), n * sizeof(double));
  return h;
}

// The control sums of the packings as recorded (equal to the scan of
// every sphere where the bench runs it).
const std::map<std::string, std::uint64_t> sommesAttendues = {
    {"dropRoll_1000", 0x937b51a83fb81514ULL},
    {"dropRoll_10000", 0x6920a613f52e64aeULL},
    {"dropRoll_100000", 0xd7a197ae88a8f6c7ULL},
    {"dropRoll3D_1000", 0x414a851f400d84a8ULL},
    {"dropRoll3D_10000", 0x005847e64904b215ULL},
    {"dropRoll3D_100000", 0xb0656a286004539aULL},
    {"front_1000", 0x70db7a28b1574727ULL},
    {"front_10000", 0xbb5a0216d3bc9164ULL},
    {"front_100000", 0x0389a96aef898c46ULL},
    {"front3D_1000", 0xe4ed6f52d1ba0da5ULL},
    {"front3D_10000", 0xd8456dbdea501322ULL},
    {"front3D_100000", 0x0a26a8fe3b04df01ULL},
    {"tassement3D_1000", 0x472da6f53d4eaa11ULL},
    {"tassement3D_10000", 0x4ddf22a8fd5ac513ULL},
    {"tassement3D_100000", 0x7f2508ef95abf362ULL},
};

void afficheSomme(const std::string& nom, const EmpilementSpheres& e)
{
  const std::uint64_t h = sommeControle(e);
  const auto attendue = sommesAttendues.find(nom);
  std::printf("%s somme_controle %016llx\n", nom.c_str(), static_cast<unsigned long long>(h));
  if (attendue != sommesAttendues.end())
    std::printf("%s somme_controle_egale %d\n", nom.c_str(), attendue->second == h ? 1 : 0);
}

// The largest overlap between two spheres of a 3-D packing (0 when none
// touch), how far a sphere crosses a side or the floor at most, and the
// number of centres outside them; a cell list of side the largest diameter
// keeps it linear.
void afficheChevauchement(const std::string& nom, const EmpilementSpheres& e)
{
  const int n = e.nbSpheres;
  double rmax = 0.0;
  for (int i = 0; i < n; ++i) rmax = std::max(rmax, e.rayons[static_cast<std::size_t>(i)]);
  const double cote = 2 * rmax;
  int m[3], dehors = 0;
  double haut = 0.0, depasse = 0.0;
  for (int i = 0; i < n; ++i) haut = std::max(haut, e.centres[3 * static_cast<std::size_t>(i) + 2]);
  for (int k = 0; k < 3; ++k)
    m[k] = std::max(1, static_cast<int>(std::ceil((k == 2 ? std::max(haut, e.dimensions[2]) : e.dimensions[k]) / cote)));
  const auto cellule = [&](const double* c, int k) { return std::min(m[k] - 1, std::max(0, static_cast<int>(c[k] / cote))); };
  std::vector<int> debut(static_cast<std::size_t>(m[0]) * m[1] * m[2] + 1, 0), liste(static_cast<std::size_t>(n));
  const auto indice = [&](int x, int y, int z) { return (static_cast<std::size_t>(z) * m[1] + y) * m[0] + x; };
  for (int i = 0; i < n; ++i) {
    const double* c = &e.centres[3 * static_cast<std::size_t>(i)];
    ++debut[indice(cellule(c, 0), cellule(c, 1), cellule(c, 2)) + 1];
    if (!(c[0] >= 0 && c[0] <= e.dimensions[0] && c[1] >= 0 && c[1] <= e.dimensions[1] && c[2] >= 0)) ++dehors;
    const double r = e.rayons[static_cast<std::size_t>(i)];
    depasse = std::max({depasse, r - c[0], c[0] + r - e.dimensions[0], r - c[1], c[1] + r - e.dimensions[1], r - c[2]});
  }
  for (std::size_t k = 1; k < debut.size(); ++k) debut[k] += debut[k - 1];
  std::vector<int> place(debut.begin(), debut.end() - 1);
  for (int i = 0; i < n; ++i) {
    const double* c = &e.centres[3 * static_cast<std::size_t>(i)];
    liste[static_cast<std::size_t>(place[indice(cellule(c, 0), cellule(c, 1), cellule(c, 2))]++)] = i;
  }
  double pire = 0.0;
  for (int i = 0; i < n; ++i) {
    const double* c = &e.centres[3 * static_cast<std::size_t>(i)];
    const int x = cellule(c, 0), y = cellule(c, 1), z = cellule(c, 2);
    for (int cz = std::max(0, z - 1); cz <= std::min(m[2] - 1, z + 1); ++cz)
      for (int cy = std::max(0, y - 1); cy <= std::min(m[1] - 1, y + 1); ++cy)
        for (int cx = std::max(0, x - 1); cx <= std::min(m[0] - 1, x + 1); ++cx)
          for (int k = debut[indice(cx, cy, cz)]; k < debut[indice(cx, cy, cz) + 1]; ++k) {
            const int j = liste[static_cast<std::size_t>(k)];
            if (j <= i) continue;
            const double ecart = e.distanceCentres(e.centres.data(), i, j) - e.rayons[static_cast<std::size_t>(i)] -
                                 e.rayons[static_cast<std::size_t>(j)];
            pire = std::max(pire, -ecart);
          }
  }
  std::printf("%s chevauchement_maximal %.3g\n", nom.c_str(), pire);
  std::printf("%s depassement_maximal %.3g\n", nom.c_str(), depasse);
  std::printf("%s centres_hors_boite %d\n", nom.c_str(), dehors);
}

bool retenue(const char* filtre, const char* section)
{
  return filtre == nullptr || std::strcmp(section, filtre) == 0;
}

struct Resultat {
  int disques;
  double secondes;
  std::unique_ptr<EmpilementSpheres> empilement;
};

Resultat remplit(int algorithme, double cote, bool exhaustive)
{
  const double longueurs[2] = {cote, cote};
  auto e = std::make_unique<EmpilementSpheres>(algorithme, 2, 1 << 30, longueurs,
                                               std::make_unique<LoiEmpilementUniforme>(0.8, 1.2), nullptr, 1, 0);
  e->rechercheExhaustive = exhaustive;
  graineAleatoire(1);
  const auto debut = std::chrono::steady_clock::now();
  e->remplir();
  const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
  return {e->nbSpheres, t, std::move(e)};
}

Resultat remplit3D(double cote, bool exhaustive)
{
  const double longueurs[3] = {cote, cote, cote};
  auto e = std::make_unique<EmpilementSpheres>(1, 3, 1 << 30, longueurs,
                                               std::make_unique<LoiEmpilementUniforme>(0.8, 1.2), nullptr, 1, 0);
  e->rechercheExhaustive = exhaustive;
  graineAleatoire(1);
  const auto debut = std::chrono::steady_clock::now();
  e->remplir();
  return {e->nbSpheres, bench::secondesDepuis(debut), std::move(e)};
}

// Moving and enlarging of a packing: the seconds of its two triangulations
// and of its two passes.
void deplaceAgrandit(EmpilementSpheres& e, double* triangulations, double* passes)
{
  OutilsTessellation outils;
  const auto voisins = [&]() {
    const auto debut = std::chrono::steady_clock::now();
    std::unique_ptr<int[]> t(
        outils.triangulationPonderee(e.dimension, e.nbSpheres, e.dimensions.data(), e.centres.data(), e.rayons.data()));
    auto listes = outils.construitVoisins(e.dimension, e.nbSpheres, t.get()).listes;
    *triangulations += bench::secondesDepuis(debut);
    return listes;
  };
  *triangulations = *passes = 0.0;
  const auto avant = voisins();
  auto debut = std::chrono::steady_clock::now();
  e.deplacerVersVoisins(avant);
  *passes += bench::secondesDepuis(debut);
  const auto apres = voisins();
  debut = std::chrono::steady_clock::now();
  e.agrandirJusquAuxVoisins(apres);
  *passes += bench::secondesDepuis(debut);
}

void mesureDeplacerAgrandir(const char* nom, int n, EmpilementSpheres& e, double* parSphere1000)
{
  double triangulations = 0.0, passes = 0.0;
  deplaceAgrandit(e, &triangulations, &passes);
  const double parSphere = passes / e.nbSpheres;
  if (n == 1000) *parSphere1000 = parSphere;
  std::printf("%s_%d spheres %d\n", nom, n, e.nbSpheres);
  std::printf("%s_%d passes %.0f spheres/s\n", nom, n, e.nbSpheres / passes);
  std::printf("%s_%d triangulations %.0f spheres/s\n", nom, n, e.nbSpheres / triangulations);
  std::printf("%s_%d temps_par_sphere_sur_1000 %.2f\n", nom, n, parSphere / *parSphere1000);
}

// Drop-and-roll generation in a cube of side `cote`.
Resultat genere3D(double cote, bool exhaustive)
{
  const double longueurs[3] = {cote, cote, cote};
  auto e = std::make_unique<EmpilementSpheres>(2, 3, 1 << 30, longueurs,
                                               std::make_unique<LoiEmpilementUniforme>(0.8, 1.2), nullptr, 1, 0);
  e->rechercheExhaustive = exhaustive;
  graineAleatoire(1);
  const auto debut = std::chrono::steady_clock::now();
  e->remplir();
  return {e->nbSpheres, bench::secondesDepuis(debut), std::move(e)};
}

// Settling of n spheres on a jittered lattice of spacing 3, from 1.5 above
// the floor, in a box n^(1/3) lattice steps wide.
Resultat tasse3D(int n, bool exhaustive)
{
  const int cote = static_cast<int>(std::ceil(std::cbrt(static_cast<double>(n))));
  const double pas = 3.0, longueurs[3] = {cote * pas, cote * pas, cote * pas + 1.5};
  auto e = std::make_unique<EmpilementSpheres>(1, 3, 1 << 30, longueurs,
                                               std::make_unique<LoiEmpilementUniforme>(0.8, 1.2), nullptr, 1, 0);
  e->rechercheExhaustive = exhaustive;
  e->tolerance = std::sqrt((longueurs[0] * longueurs[0] * 2 + longueurs[2] * longueurs[2]) / 3) / 1e6;
  graineAleatoire(1);
  // Sphere i at lattice point i * 7919 mod n (layer by layer from the floor):
  // the indices are not in height order, which the quicksort of the height
  // order would take quadratic time over.
  for (int i = 0; i < n; ++i) {
    const long k = static_cast<long>(i) * 7919 % n;
    const long ix = k % cote, iy = k / cote % cote, iz = k / (static_cast<long>(cote) * cote);
    double* c = &e->centres[3 * static_cast<std::size_t>(i)];
    c[0] = (ix + 0.5) * pas + 0.5 * (uniformeAleatoire() - 0.5);
    c[1] = (iy + 0.5) * pas + 0.5 * (uniformeAleatoire() - 0.5);
    c[2] = (iz + 0.5) * pas + 1.5;
    e->rayons[static_cast<std::size_t>(i)] = 0.8 + 0.4 * uniformeAleatoire();
  }
  e->nbSpheres = n;
  const auto debut = std::chrono::steady_clock::now();
  e->tasser3D();
  return {e->nbSpheres, bench::secondesDepuis(debut), std::move(e)};
}

} // namespace

int main(int argc, char** argv)
{
  const char* filtre = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
  if (PetscInitialize(&argc, &argv, nullptr, nullptr) != 0) return 1;
  const char* noms[2] = {"front", "dropRoll"};
  for (int algorithme = 1; algorithme <= 2; ++algorithme) {
    if (!retenue(filtre, noms[algorithme - 1])) continue;
    double parDisque1000 = 0.0;
    for (int n : {1000, 10000, 100000}) {
      // About 0.8 of the area covered by disks of mean area pi.
      const double cote = std::sqrt(n * 3.141592653589793 * 1.0133 / 0.8);
      Resultat grille = remplit(algorithme, cote, false);
      const double parDisque = grille.secondes / grille.disques;
      if (n == 1000) parDisque1000 = parDisque;
      std::printf("%s_%d disques %d\n", noms[algorithme - 1], n, grille.disques);
      std::printf("%s_%d grille %.0f disques/s\n", noms[algorithme - 1], n, grille.disques / grille.secondes);
      std::printf("%s_%d temps_par_disque_sur_1000 %.2f\n", noms[algorithme - 1], n, parDisque / parDisque1000);
      afficheSomme(std::string(noms[algorithme - 1]) + "_" + std::to_string(n), *grille.empilement);
      if (n <= 10000) {
        Resultat tous = remplit(algorithme, cote, true);
        const auto& a = *grille.empilement;
        const auto& b = *tous.empilement;
        const bool egaux = a.nbSpheres == b.nbSpheres && a.centres == b.centres && a.rayons == b.rayons;
        std::printf("%s_%d balayage_complet %.0f disques/s\n", noms[algorithme - 1], n, tous.disques / tous.secondes);
        std::printf("%s_%d egal_au_balayage_complet %d\n", noms[algorithme - 1], n, egaux ? 1 : 0);
      }
      std::fflush(stdout);
    }
  }
  double parSphere1000 = 0.0, movEnl2D1000 = 0.0, movEnl3D1000 = 0.0;
  for (int n : {1000, 10000, 100000}) {
    if (!retenue(filtre, "front3D")) break;
    // About half the cube filled by spheres of mean volume 4/3 pi 1.04.
    const double cote = std::cbrt(n * 4.18879 * 1.04 / 0.5);
    // A filling of 10^3 spheres takes a few milliseconds: its time is the
    // best of several (as many as bring each size to about 3 x 10^4
    // spheres), so that the ratios compare warm runs with warm runs.
    Resultat grille = remplit3D(cote, false);
    for (int fois = 1; fois < 30000 / n; ++fois) grille.secondes = std::min(grille.secondes, remplit3D(cote, false).secondes);
    const double parSphere = grille.secondes / grille.disques;
    if (n == 1000) parSphere1000 = parSphere;
    std::printf("front3D_%d spheres %d\n", n, grille.disques);
    std::printf("front3D_%d grille %.0f spheres/s\n", n, grille.disques / grille.secondes);
    std::printf("front3D_%d temps_par_sphere_sur_1000 %.2f\n", n, parSphere / parSphere1000);
    afficheSomme("front3D_" + std::to_string(n), *grille.empilement);
    if (n <= 10000) {
      Resultat tous = remplit3D(cote, true);
      const auto& a = *grille.empilement;
      const auto& b = *tous.empilement;
      const bool egaux = a.nbSpheres == b.nbSpheres && a.centres == b.centres && a.rayons == b.rayons;
      std::printf("front3D_%d balayage_complet %.0f spheres/s\n", n, tous.disques / tous.secondes);
      std::printf("front3D_%d egal_au_balayage_complet %d\n", n, egaux ? 1 : 0);
    }
    mesureDeplacerAgrandir("movEnl3D", n, *grille.empilement, &movEnl3D1000);
    const double cote2D = std::sqrt(n * 3.141592653589793 * 1.0133 / 0.8);
    Resultat disques = remplit(1, cote2D, false);
    mesureDeplacerAgrandir("movEnl2D", n, *disques.empilement, &movEnl2D1000);
    std::fflush(stdout);
  }
  for (int operation = 0; operation < 2; ++operation) {
    const char* nom = operation == 0 ? "dropRoll3D" : "tassement3D";
    if (!retenue(filtre, nom)) continue;
    double parSphere1000 = 0.0;
    for (int n : {1000, 10000, 100000}) {
      // About 0.55 of the volume filled by spheres of mean volume 4.3.
      const double cote = std::cbrt(n * 4.3 / 0.55);
      const auto lance = [&](bool exhaustive) { return operation == 0 ? genere3D(cote, exhaustive) : tasse3D(n, exhaustive); };
      Resultat grille = lance(false);
      const double parSphere = grille.secondes / grille.disques;
      if (n == 1000) parSphere1000 = parSphere;
      std::printf("%s_%d spheres %d\n", nom, n, grille.disques);
      std::printf("%s_%d grille %.0f spheres/s\n", nom, n, grille.disques / grille.secondes);
      std::printf("%s_%d temps_par_sphere_sur_1000 %.2f\n", nom, n, parSphere / parSphere1000);
      afficheSomme(std::string(nom) + "_" + std::to_string(n), *grille.empilement);
      afficheChevauchement(std::string(nom) + "_" + std::to_string(n), *grille.empilement);
      if (n <= 10000) {
        Resultat tous = lance(true);
        const auto& a = *grille.empilement;
        const auto& b = *tous.empilement;
        const bool egaux = a.nbSpheres == b.nbSpheres && a.centres == b.centres && a.rayons == b.rayons;
        std::printf("%s_%d balayage_complet %.0f spheres/s\n", nom, n, tous.disques / tous.secondes);
        std::printf("%s_%d egal_au_balayage_complet %d\n", nom, n, egaux ? 1 : 0);
      }
      std::fflush(stdout);
    }
  }
  PetscFinalize();
  return 0;
}
