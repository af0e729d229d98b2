// Builds the parallel topology of a box of tetrahedra split in slabs over the
// processes and times each step: chains and ghost list (prepareMigration),
// node neighbour sets and sharing lists (construitVoisNoeuds +
// reconstruitProcsNoeuds), element neighbours (construireVoisinsElements) and
// the node adjacency across processes (VoisinagePar, with the per-holder
// counts it reads). Each time is the slowest process's, best of a few rounds;
// the per-element time divides it by the largest local element count. One
// line per figure (master only): name, value, unit.
//
//   mpirun -np 4 bench_topologie        box of 55 x 55 x 55 cubes (998 250 tetrahedra)
//   mpirun -np 4 bench_topologie <n>    box of n x n x n cubes (6 n^3 tetrahedra)
#include <petscsys.h>

#include "parallele/MaillageDistribueTest.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/VoisinagePar.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace KvPartitionnement;

namespace {

// Time of f on the slowest process.
double temps(const std::function<void()>& f, MPI_Comm comm)
{
  MPI_Barrier(comm);
  const double debut = MPI_Wtime();
  f();
  double t = MPI_Wtime() - debut;
  MPI_Allreduce(MPI_IN_PLACE, &t, 1, MPI_DOUBLE, MPI_MAX, comm);
  return t;
}

} // namespace

int main(int argc, char** argv)
{
  if (PetscInitializeNoArguments() != 0) return 1;
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    const MPI_Comm comm = contexte.donneCommunicateur();
    const int rang = contexte.donneRang(), P = contexte.donneNbProcesseurs();
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 55;
    const int tours = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    const MaillageGenere global = generateur::boiteTetraedres(n, n, n, false);
    PartieEssai partie = partieDe(global, tranches(global.nbLignes(), P), rang);
    MaillageT& m = *partie.maillage;
    partie.recouvrement.clear();
    partie.coordonneesRecouvrement.clear();

    double chaines = 1e300, ensembles = 1e300, voisins = 1e300, voisinage = 1e300;
    for (int tour = 0; tour < tours; ++tour) {
      chaines = std::min(chaines, temps([&] { m.prepareMigration(0, nullptr); }, comm));
      ensembles = std::min(ensembles, temps([&] {
                                        m.construitVoisNoeuds();
                                        m.reconstruitProcsNoeuds();
                                      }, comm));
      voisins = std::min(voisins, temps([&] { m.construireVoisinsElements(1, 0, 0, 0); }, comm));
      voisinage = std::min(voisinage, temps([&] {
                                        m.calculeCorrespondances();
                                        std::unique_ptr<VoisinagePar> v(new VoisinagePar(m));
                                      }, comm));
    }

    long long elements = m.nbElementsLocaux(), fantomes = m.nbNoeudsRecouvrement();
    long long plusGrand = elements, plusDeFantomes = fantomes;
    MPI_Allreduce(MPI_IN_PLACE, &elements, 1, MPI_LONG_LONG, MPI_SUM, comm);
    MPI_Allreduce(MPI_IN_PLACE, &fantomes, 1, MPI_LONG_LONG, MPI_SUM, comm);
    MPI_Allreduce(MPI_IN_PLACE, &plusGrand, 1, MPI_LONG_LONG, MPI_MAX, comm);
    MPI_Allreduce(MPI_IN_PLACE, &plusDeFantomes, 1, MPI_LONG_LONG, MPI_MAX, comm);

    if (rang == 0) {
      const double parElement = 1e9 / static_cast<double>(std::max(1LL, plusGrand));
      std::printf("processus %d\n", P);
      std::printf("tetraedres %lld\n", elements);
      std::printf("tetraedres_locaux_max %lld\n", plusGrand);
      std::printf("noeuds_fantomes_total %lld\n", fantomes);
      std::printf("noeuds_fantomes_locaux_max %lld\n", plusDeFantomes);
      std::printf("prepareMigration %.4f s %.1f ns/element\n", chaines, chaines * parElement);
      std::printf("construitVoisNoeuds_reconstruitProcsNoeuds %.4f s %.1f ns/element\n", ensembles,
                  ensembles * parElement);
      std::printf("construireVoisinsElements %.4f s %.1f ns/element\n", voisins, voisins * parElement);
      std::printf("VoisinagePar %.4f s %.1f ns/element\n", voisinage, voisinage * parElement);
    }
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
