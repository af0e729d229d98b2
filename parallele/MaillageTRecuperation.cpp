// Values that follow their nodes to the new owners after a migration.
#include <petscsys.h>

#include "parallele/MaillageT.h"

#include "maillage/Tri.h"
#include "utilitaires/Messages.h"
#include "parallele/ContexteParallele.h"
#include "parallele/TamponEchange.h"
#include "parallele/Vois.h"

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

namespace KvPartitionnement {

// The old mesh sends each node it held to its destination process, blocks in
// increasing old number; this mesh finds each node's slot by the rank of its
// origin number among those it expects from that process.
template <class T>
void MaillageT::transfereApresMigration(const MaillageT& ancien, const T* anciennes, T* nouvelles, int c,
                                        MPI_Datatype type, bool typee, const char* operation)
{
  if (!contexteParallele) ErreurFatale("Erreur : %s demande le contexte parallele\n", operation);
  const int P = contexteParallele->donneNbProcesseurs(), r = contexteParallele->donneRang();
  // `type` counts only when `typee` is true. The coordinate methods pass false, which skips this
  // check and builds the buffers without a datatype. The size must match because values are copied
  // as raw bytes of T: MPI_INT for a double array gives 4 against 8 and stops here.
  if (typee) {
    int taille = 0;
    MPI_Type_size(type, &taille);
    if (taille != static_cast<int>(sizeof(T)))
      ErreurFatale("Erreur : %s : valeurs de %d octets pour un tableau de valeurs de %zu octets\n", operation, taille,
                   sizeof(T));
  }
  if (c < 1) ErreurFatale("Erreur : %s : %d valeurs par noeud\n", operation, c);
  // Both tables are read from index 1. For this mesh, entry k names the process and old number
  // node k comes from; in the old mesh's table only the process is used, as the place node k goes
  // to.
  const PairOO<int, int>* origines = donneOrigine(NOEUDS);
  const PairOO<int, int>* destinations = ancien.donneOrigine(NOEUDS);
  // A missing table is accepted only where there are no nodes, since the loops over it then never
  // run.
  if ((nbNoeuds > 0 && !origines) || (ancien.nbNoeuds > 0 && !destinations))
    ErreurFatale("Erreur : %s : origines des noeuds absentes\n", operation);
  const int n = nbNoeuds, nAncien = ancien.nbNoeuds;
  // The rank indexes arrays of size P. The two counting loops pass every node through this check,
  // so later loops can use the same ranks directly.
  auto processus = [&](PairOO<int, int> x, int k) {
    if (x.proc < 0 || x.proc >= P)
      ErreurFatale("Erreur : %s : noeud %d associe au processus %d, hors de 0..%d\n", operation, k, x.proc, P - 1);
    return x.proc;
  };

  // 1. Nodes expected from each process, nodes sent to each.
  std::vector<int> comptesRecus(P, 0), comptesEnvoyes(P, 0);
  for (int k = 1; k <= n; ++k) {
    const int p = processus(origines[k], k);
    // Nodes that stay here are left out of the counts, because step 4 copies them without a
    // message.
    if (p != r) ++comptesRecus[p];
  }
  for (int k = 1; k <= nAncien; ++k) {
    const int p = processus(destinations[k], k);
    if (p != r) ++comptesEnvoyes[p];
  }
  const Vois reception(P, comptesRecus.data());
  const Vois envoi(P, comptesEnvoyes.data());
  // Maps a rank to its index among the neighbours. It serves the sends first, then is refilled for
  // the receives.
  std::vector<int> position(P, -1);

  // 2. Buffers; receives first.
  std::unique_ptr<TamponEchange<T>> aRecevoir, aEnvoyer;
  if (typee) {
    aRecevoir = std::make_unique<TamponEchange<T>>(c, reception, type);
    aEnvoyer = std::make_unique<TamponEchange<T>>(c, envoi, type);
  } else {
    aRecevoir = std::make_unique<TamponEchange<T>>(c, reception);
    aEnvoyer = std::make_unique<TamponEchange<T>>(c, envoi);
  }
  RequetesEchange requetesRecues = aRecevoir->recevoir();

  // 3. Sends, in increasing old number per destination.
  if (envoi.donneNbVois() > 0) {
    for (int j = 0; j < envoi.donneNbVois(); ++j) position[envoi.donneVoisin(j)] = j;
    std::vector<int> curseurs(envoi.donneNbVois(), 0);
    // Walking k upwards is what puts each block in increasing old number. The receiver sorts by
    // that number to find the slots, so another order would give values to the wrong nodes.
    for (int k = 1; k <= nAncien; ++k) {
      const int p = destinations[k].proc;
      if (p == r) continue;
      const int j = position[p];
      // Node k starts at k * c, so row 0 of the caller's array is not read: with c = 3, node 2
      // occupies values 6 to 8.
      std::memcpy(aEnvoyer->entite(j, curseurs[j]++), anciennes + static_cast<std::ptrdiff_t>(k) * c,
                  sizeof(T) * c);
    }
  }
  RequetesEchange requetesEnvoyees = aEnvoyer->envoyer();

  // 4. Nodes that stayed on this process.
  for (int k = 1; k <= n; ++k) {
    if (origines[k].proc != r) continue;
    const int a = origines[k].numero;
    // A node that stayed names a row of the local old array, so its number can be checked against
    // the old node count before the copy.
    if (a < 1 || a > nAncien)
      ErreurFatale("Erreur : %s : le noeud %d vient du noeud %d, hors de 1..%d\n", operation, k, a, nAncien);
    std::memcpy(nouvelles + static_cast<std::ptrdiff_t>(k) * c, anciennes + static_cast<std::ptrdiff_t>(a) * c,
                sizeof(T) * c);
  }

  // 5. Per process of origin, the new nodes sorted by origin number: slot s of
  // its block is node ordre[debut + s].
  const int nbVoisRecus = reception.donneNbVois();
  std::vector<int> debuts(nbVoisRecus + 1, 0);
  // Running sums of the block sizes: blocks of 2 and 3 nodes give 0, 2, 5.
  for (int i = 0; i < nbVoisRecus; ++i) debuts[i + 1] = debuts[i] + reception.donneNombre(i);
  std::vector<int> cles(debuts[nbVoisRecus] + 1), ordre(debuts[nbVoisRecus] + 1);
  if (nbVoisRecus > 0) {
    std::fill(position.begin(), position.end(), -1);
    for (int i = 0; i < nbVoisRecus; ++i) position[reception.donneVoisin(i)] = i;
    // The cursors are a copy, because the block limits in `debuts` are needed again for the sort
    // and the final loop.
    std::vector<int> curseurs(debuts.begin(), debuts.end() - 1);
    for (int k = 1; k <= n; ++k) {
      if (origines[k].proc == r) continue;
      const int s = curseurs[position[origines[k].proc]]++;
      cles[s] = origines[k].numero;
      ordre[s] = k;
    }
    for (int i = 0; i < nbVoisRecus; ++i) {
      // If new nodes 4, 7 and 9 come from old nodes 12, 5 and 8 of one process, the sorted keys
      // are 5, 8, 12 and `ordre` reads 7, 9, 4, which matches the order of the sender's block.
      triRapideEntiers(debuts[i], debuts[i + 1] - 1, cles.data(), ordre.data());
      // Equal keys are neighbours after the sort. The sender packs an old node once, so a repeated
      // origin would shift every later slot of the block.
      for (int s = debuts[i] + 1; s < debuts[i + 1]; ++s)
        if (cles[s] == cles[s - 1])
          ErreurFatale("Erreur : %s : deux noeuds viennent du noeud %d du processus %d\n", operation, cles[s],
                       reception.donneVoisin(i));
    }
  }

  // 6-7. Received values to their nodes.
  aRecevoir->attendre(requetesRecues);
  // Here s runs across all blocks in neighbour order, the same numbering as `debuts` and `ordre`.
  for (int s = 0; s < debuts[nbVoisRecus]; ++s)
    std::memcpy(nouvelles + static_cast<std::ptrdiff_t>(ordre[s]) * c, aRecevoir->entite(s), sizeof(T) * c);
  // The send buffer is freed on return, so its requests must finish first.
  aEnvoyer->attendre(requetesEnvoyees);
}

namespace {

// A coordinate array of `lignes` rows, every value the largest finite double.
std::unique_ptr<double[]> coordonneesVides(std::ptrdiff_t lignes, int dimension)
{
  const std::ptrdiff_t taille = lignes * dimension;
  std::unique_ptr<double[]> x(new double[taille]);
  // `new double[]` leaves the values unset; the fill gives rows that receive no node a
  // recognisable value.
  std::fill(x.get(), x.get() + taille, DBL_MAX);
  return x;
}

} // namespace

void MaillageT::recupereCoordonnees(const MaillageT& ancien)
{
  // One row width serves both the old and the new array, so the dimensions must agree.
  if (ancien.dimension != dimension)
    ErreurFatale("Erreur : recupereCoordonnees : dimension %d pour un maillage de dimension %d\n", ancien.dimension,
                 dimension);
  // Room for every allocated node row, so that no code sizing from the node
  // capacity reads past the array.
  std::unique_ptr<double[]> x = coordonneesVides(premierIndice + std::max(nbNoeuds, nbNoeudsTable), dimension);
  // The transfer writes node k at row k of the pointer it gets, so this shift puts node k at row
  // premierIndice + k - 1.
  transfereApresMigration(ancien, ancien.donneCoordonnees(), x.get() + static_cast<std::ptrdiff_t>(premierIndice - 1) * dimension,
                          dimension, MPI_DOUBLE, false, "recupereCoordonnees");
  // The member is replaced only once the new array is filled.
  coordonnees = std::move(x);
}

// Works as recupereCoordonnees, but reads the old coordinates from the caller's table, where old
// node k is row k and row 0 is not read.
void MaillageT::recupereCoordonneesDepuisTableau(const MaillageT& ancien, const double* valeurs)
{
  if (ancien.dimension != dimension)
    ErreurFatale("Erreur : recupereCoordonneesDepuisTableau : dimension %d pour un maillage de dimension %d\n",
                 ancien.dimension, dimension);
  std::unique_ptr<double[]> x = coordonneesVides(premierIndice + std::max(nbNoeuds, nbNoeudsTable), dimension);
  transfereApresMigration(ancien, valeurs, x.get() + static_cast<std::ptrdiff_t>(premierIndice - 1) * dimension,
                          dimension, MPI_DOUBLE, false, "recupereCoordonneesDepuisTableau");
  coordonnees = std::move(x);
}

// Called on the new mesh, with `m` the old one and `iUn` the number of values per node. Every
// process with nodes to send or receive must take part, or the others wait. Row 0 of NewH is left
// untouched.
void MaillageT::Recuperer(double* NewH, const double* OldH, int iUn, const MaillageT& m, MPI_Datatype type)
{
  transfereApresMigration(m, OldH, NewH, iUn, type, true, "Recuperer");
}

void MaillageT::Recuperer(int* NewH, const int* OldH, int iUn, const MaillageT& m, MPI_Datatype type)
{
  transfereApresMigration(m, OldH, NewH, iUn, type, true, "Recuperer");
}

void MaillageT::recuperer_H(double* NewH, const double* OldH, const MaillageT& m)
{
  std::printf(" recuperer_H : \tthis->Recuperer(NewH, OldH, iUn, m ) \n");
  std::cout.flush();
  // A null argument flushes all open C output streams, so the message is out before the exchange
  // starts.
  std::fflush(nullptr);
  Recuperer(NewH, OldH, 1, m, MPI_DOUBLE);
  Avertissement("Attention fonction obsolette : recuperer_H");
  Avertissement(" Recuperer_H(NUVdouble *NewH,NUVdouble *OldH,const MaillageT & m)");
  Avertissement(" equivaut a Recuperer(NewH, OldH, iUn, m, MPI_NUVDOUBLE );");
}

// Integer counterpart of recuperer_H, with one value per node and the warnings given after the
// transfer.
void MaillageT::recuperer_S(int* NewS, const int* OldS, const MaillageT& m)
{
  Recuperer(NewS, OldS, 1, m, MPI_INT);
  Avertissement("Attention fonction obsolette : Recuperer_S");
  Avertissement(" recuperer_S(NUVint *NewS,NUVint *OldS,const MaillageT & m)");
  Avertissement(" equivaut a this->Recuperer(NewS, OldS, iUn, m, MPI_INT);");
}

} // namespace KvPartitionnement
