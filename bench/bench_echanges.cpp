// Halo update of one double per node on a box of tetrahedra split in slabs
// over the processes, against a raw MPI_Neighbor_alltoallv and a raw
// MPI_Alltoallv moving the same bytes between the same processes, in the same
// run (buffers packed beforehand, and packed from and unpacked into the
// per-node array on every call like the halo update). One line per figure (master only): name, value, unit.
//
//   mpirun -np 4 bench_echanges        box of 55 x 55 x 55 cubes (998 250 tetrahedra)
//   mpirun -np 4 bench_echanges <n>    box of n x n x n cubes (6 n^3 tetrahedra)
#include <petscsys.h>

#include "parallele/MaillageDistribueTest.h"
#include "parallele/ContexteParallele.h"
#include "parallele/ListeChainee.h"
#include "parallele/MaillageT.h"
#include "parallele/Vois.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace KvPartitionnement;

namespace {

// Mean time of one call over `repetitions` calls, the slowest process's, best
// of a few rounds.
double tempsMoyen(const std::function<void()>& f, int repetitions, MPI_Comm comm)
{
  for (int i = 0; i < 10; ++i) f(); // warm-up: connections, caches
  double meilleur = 1e300;
  for (int tour = 0; tour < 5; ++tour) {
    MPI_Barrier(comm);
    const double debut = MPI_Wtime();
    for (int i = 0; i < repetitions; ++i) f();
    double t = (MPI_Wtime() - debut) / repetitions;
    MPI_Allreduce(MPI_IN_PLACE, &t, 1, MPI_DOUBLE, MPI_MAX, comm);
    meilleur = std::min(meilleur, t);
  }
  return meilleur;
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

    const MaillageGenere global = generateur::boiteTetraedres(n, n, n, false);
    PartieEssai partie = partieDe(global, tranches(global.nbLignes(), P), rang);
    MaillageT& m = *partie.maillage;
    m.prepareMigration(0, nullptr);
    m.construitVoisNoeuds();
    m.reconstruitProcsNoeuds();
    const int nbNoeuds = m.donneNbNoeuds(), G = m.nbNoeudsRecouvrement();

    std::vector<double> valeurs(static_cast<std::size_t>(1 + nbNoeuds + G), 0.0);
    for (int k = 1; k <= nbNoeuds; ++k) valeurs[k] = partie.noeudsGlobaux[k];
    auto halo = [&] { m.ExporteVersMaillage(valeurs.data(), 1, MPI_DOUBLE); };

    // The same messages, raw: receive from the owners of the ghosts, send to
    // the holders of the own nodes, buffers already packed.
    const Vois& sources = *m.voisEnvoi();
    const Vois& destinations = *m.voisReception();
    std::vector<int> rangsSources, comptesRecus, deplRecus, rangsDestinations, comptesEnvoyes, deplEnvoyes;
    int total = 0;
    for (int i = 0; i < sources.donneNbVois(); ++i) {
      rangsSources.push_back(sources.donneVoisin(i));
      comptesRecus.push_back(sources.donneNombre(i));
      deplRecus.push_back(total);
      total += sources.donneNombre(i);
    }
    std::vector<double> recus(total + 1);
    total = 0;
    for (int i = 0; i < destinations.donneNbVois(); ++i) {
      rangsDestinations.push_back(destinations.donneVoisin(i));
      comptesEnvoyes.push_back(destinations.donneNombre(i));
      deplEnvoyes.push_back(total);
      total += destinations.donneNombre(i);
    }
    std::vector<double> envoyes(total + 1, 1.0);
    // Send order of the owners: own nodes ascending, per holder.
    std::vector<int> ordreEnvoi(total + 1);
    {
      std::vector<int> curseurs(deplEnvoyes.begin(), deplEnvoyes.end());
      NoeudListe** procsNoeuds = m.donneProcsNoeuds();
      for (int k = 1; k <= nbNoeuds; ++k)
        for (const NoeudListe* q = procsNoeuds[k]; q; q = q->suivant)
          for (std::size_t j = 0; j < rangsDestinations.size(); ++j)
            if (rangsDestinations[j] == q->valeur) ordreEnvoi[curseurs[j]++] = k;
    }
    MPI_Comm graphe;
    MPI_Dist_graph_create_adjacent(comm, static_cast<int>(rangsSources.size()), rangsSources.data(), MPI_UNWEIGHTED,
                                   static_cast<int>(rangsDestinations.size()), rangsDestinations.data(),
                                   MPI_UNWEIGHTED, MPI_INFO_NULL, 0, &graphe);
    auto voisinage = [&] {
      MPI_Neighbor_alltoallv(envoyes.data(), comptesEnvoyes.data(), deplEnvoyes.data(), MPI_DOUBLE, recus.data(),
                             comptesRecus.data(), deplRecus.data(), MPI_DOUBLE, graphe);
    };

    // The same with the values gathered from and scattered into the per-node
    // array, as the halo update does.
    auto voisinageAvecCopies = [&] {
      for (int i = 0; i < total; ++i) envoyes[i] = valeurs[ordreEnvoi[i]];
      voisinage();
      std::copy(recus.begin(), recus.begin() + G, valeurs.begin() + 1 + nbNoeuds);
    };

    std::vector<int> cE(P, 0), dE(P, 0), cR(P, 0), dR(P, 0);
    for (std::size_t i = 0; i < rangsDestinations.size(); ++i) {
      cE[rangsDestinations[i]] = comptesEnvoyes[i];
      dE[rangsDestinations[i]] = deplEnvoyes[i];
    }
    for (std::size_t i = 0; i < rangsSources.size(); ++i) {
      cR[rangsSources[i]] = comptesRecus[i];
      dR[rangsSources[i]] = deplRecus[i];
    }
    auto tousATous = [&] {
      MPI_Alltoallv(envoyes.data(), cE.data(), dE.data(), MPI_DOUBLE, recus.data(), cR.data(), dR.data(), MPI_DOUBLE,
                    comm);
    };

    // The same messages with plain non-blocking point-to-point calls.
    std::vector<MPI_Request> requetes(rangsSources.size() + rangsDestinations.size());
    auto pointAPoint = [&] {
      std::size_t r = 0;
      for (std::size_t i = 0; i < rangsSources.size(); ++i)
        MPI_Irecv(recus.data() + deplRecus[i], comptesRecus[i], MPI_DOUBLE, rangsSources[i], 77, comm, &requetes[r++]);
      for (std::size_t i = 0; i < rangsDestinations.size(); ++i)
        MPI_Isend(envoyes.data() + deplEnvoyes[i], comptesEnvoyes[i], MPI_DOUBLE, rangsDestinations[i], 77, comm,
                  &requetes[r++]);
      MPI_Waitall(static_cast<int>(r), requetes.data(), MPI_STATUSES_IGNORE);
    };

    long long elements = m.nbElementsLocaux(), fantomes = G;
    MPI_Allreduce(MPI_IN_PLACE, &elements, 1, MPI_LONG_LONG, MPI_SUM, comm);
    MPI_Allreduce(MPI_IN_PLACE, &fantomes, 1, MPI_LONG_LONG, MPI_SUM, comm);
    const int repetitions = 500;
    const double tHalo = tempsMoyen(halo, repetitions, comm);
    const double tVoisinage = tempsMoyen(voisinage, repetitions, comm);
    const double tVoisinageCopies = tempsMoyen(voisinageAvecCopies, repetitions, comm);
    const double tTous = tempsMoyen(tousATous, repetitions, comm);
    const double tPointAPoint = tempsMoyen(pointAPoint, repetitions, comm);
    const double tHalo2 = tempsMoyen(halo, repetitions, comm); // again, after the raw ones

    // The halo must have delivered the owners' values.
    int faux = 0;
    for (int p = 0; p < G; ++p) faux += valeurs[1 + nbNoeuds + p] != partie.recouvrementGlobaux[p];
    MPI_Allreduce(MPI_IN_PLACE, &faux, 1, MPI_INT, MPI_SUM, comm);

    if (rang == 0) {
      std::printf("processus %d\n", P);
      std::printf("tetraedres %lld\n", elements);
      std::printf("noeuds_fantomes_total %lld\n", fantomes);
      std::printf("octets_par_echange_total %lld\n", fantomes * static_cast<long long>(sizeof(double)));
      std::printf("ExporteVersMaillage %.2f us\n", 1e6 * std::min(tHalo, tHalo2));
      std::printf("MPI_Neighbor_alltoallv %.2f us\n", 1e6 * tVoisinage);
      std::printf("MPI_Neighbor_alltoallv_avec_copies %.2f us\n", 1e6 * tVoisinageCopies);
      std::printf("MPI_Alltoallv %.2f us\n", 1e6 * tTous);
      std::printf("MPI_Isend_Irecv_Waitall %.2f us\n", 1e6 * tPointAPoint);
      std::printf("rapport_ExporteVersMaillage_sur_Neighbor_alltoallv %.2f\n", std::min(tHalo, tHalo2) / tVoisinage);
      std::printf("rapport_ExporteVersMaillage_sur_Neighbor_alltoallv_avec_copies %.2f\n",
                  std::min(tHalo, tHalo2) / tVoisinageCopies);
      std::printf("rapport_ExporteVersMaillage_sur_Alltoallv %.2f\n", std::min(tHalo, tHalo2) / tTous);
      std::printf("valeurs_fantomes_fausses %d\n", faux);
    }
    MPI_Comm_free(&graphe);
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
