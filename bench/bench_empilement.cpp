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
// One line per figure: name, value, unit (wall time, one process).
//
//   bench_empilement

#include <petscsys.h>

#include "geometrie/empilement/EmpilementSpheres.h"
#include "utilitaires/Aleatoire.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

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

} // namespace

int main(int argc, char** argv)
{
  if (PetscInitialize(&argc, &argv, nullptr, nullptr) != 0) return 1;
  const char* noms[2] = {"front", "dropRoll"};
  for (int algorithme = 1; algorithme <= 2; ++algorithme) {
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
  PetscFinalize();
  return 0;
}
