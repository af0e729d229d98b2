// Builds the volume element of the block Data.<argument 2> (default "ver")
// of the data file <argument 1> on every process, each process's generator
// first put in another state and then given the master's; then every
// process prints its counts and a checksum of queries on a grid of points
// over the box ("cellules", "simplexes", "couleurs", "controle"), which must
// be the same at every process count and on every process.
#include <petscsys.h>

#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "geometrie/ver/FormeNewVERDefaut.h"
#include "parallele/ContexteParallele.h"
#include "utilitaires/Aleatoire.h"
#include "utilitaires/Drapeaux.h"

#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
  modeVerbeux = false;
  enregistreExemplaires();
  if (PetscInitialize(&argc, &argv, nullptr, nullptr) != 0) return 1;
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    modeVerbeuxDonnees = 0;
    ManagerDeFichier donnees(argc > 1 ? argv[1] : "donnees.kwd");
    std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle(std::string("Data.") + (argc > 2 ? argv[2] : "ver")));
    // Without the shared state the drawn sites would differ between ranks.
    graineAleatoire(1u + 7919u * static_cast<unsigned>(contexte.donneRang()));
    partageEtatAleatoire();
    std::unique_ptr<FormeNewVERDefaut> ver(FormeNewVERDefaut::creeFormeVER(bloc.get()));
    bloc.reset();

    const int d = static_cast<int>(ver->dimensions.size());
    const int pas = d == 2 ? 41 : 13;
    double somme = 0.0;
    long dedans = 0;
    int indices[3] = {0, 0, 0};
    for (long q = 0, total = d == 2 ? pas * pas : pas * pas * pas; q < total; ++q) {
      double x[3];
      for (int k = 0, r = static_cast<int>(q); k < d; ++k, r /= pas) {
        indices[k] = r % pas;
        x[k] = (indices[k] + 0.5) / pas * ver->dimensions[k];
      }
      somme += ver->distanceSignee(x);
      if (ver->nombreCouleurs > 0) somme += 0.5 * ver->distanceCouleur(static_cast<int>(q % ver->nombreCouleurs), x);
      if (ver->nombreCellules > 0 && ver->estDansCellule(static_cast<int>(q % ver->nombreCellules), x, 0.0)) ++dedans;
    }
    std::printf("cellules %d simplexes %d couleurs %d\n", ver->nombreCellules, ver->nombreSimplexes, ver->nombreCouleurs);
    std::printf("controle %.9e dedans %ld\n", somme, dedans);
    // Only once every rank got here: the master's files are written by it
    // alone, and a write that fails there aborts the job while the other
    // ranks would already be done.
    MPI_Barrier(PETSC_COMM_WORLD);
    std::printf("termine sans erreur\n");
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
