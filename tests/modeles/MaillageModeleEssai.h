#pragma once

// The mesh model of the mesh-change tests, the coordinates of its vertices
// and element centres, and its nodes found by their place on the grid.
#include "commun/ContexteEssai.h"
#include "parallele/PairOO.h"
#include "modeles/Modele.h"
#include "modeles/ModeleMaillage.h"
#include "parallele/MaillageT.h"

#include <gtest/gtest.h>
#include <mpi.h>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace essai {

// The mesh model named "Maillage" of the run.
inline ModeleMaillage& modeleMaillageEssai()
{
  auto* m = dynamic_cast<ModeleMaillage*>(trouveModele("Maillage"));
  EXPECT_NE(m, nullptr);
  return *m;
}

// Its current mesh.
inline KvPartitionnement::MaillageT& maillageEssai()
{
  return *modeleMaillageEssai().donnePartitionnementPropre()->donneMaillage();
}

// Coordinates of a vertex of m, own or ghost.
inline const double* sommetEssai(const KvPartitionnement::MaillageT& m, const KvPartitionnement::PairOO<int, int>& p)
{
  if (p.proc == m.donneRang()) return m.donneCoordonneesNoeud(p.numero);
  const int l = m.numeroLocalNoeud(p.numero, p.proc) - m.donnePremierIndice() - m.donneNbNoeuds();
  EXPECT_GE(l, 0) << "vertex <" << p.numero << " " << p.proc << ">";
  return m.donneCoordonneesExternes() + static_cast<std::ptrdiff_t>(std::max(l, 0)) * m.donneDimension();
}

// Coordinate j of the centre of element e of m.
inline double centreEssai(const KvPartitionnement::MaillageT& m, int e, int j)
{
  double p[3] = {0, 0, 0};
  m.donnePosition(e, KvPartitionnement::ELEMENTS, p);
  return p[j];
}

// The (number, owner) of every node of the 5 x 4 rectangle of unit cells by
// its grid position x + 6 y, from every process's own nodes.
inline std::pair<std::vector<int>, std::vector<int>> pairesParPositionEssai(const KvPartitionnement::MaillageT& m)
{
  std::vector<int> locaux;
  for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
    const double* q = m.donneCoordonneesNoeud(k);
    locaux.push_back(static_cast<int>(q[0]) + 6 * static_cast<int>(q[1]));
    locaux.push_back(k);
  }
  const int P = nbProcsEssai();
  int nb = static_cast<int>(locaux.size());
  std::vector<int> nbs(static_cast<std::size_t>(P)), debuts(static_cast<std::size_t>(P), 0);
  MPI_Allgather(&nb, 1, MPI_INT, nbs.data(), 1, MPI_INT, communicateur());
  for (int p = 1; p < P; ++p) debuts[static_cast<std::size_t>(p)] = debuts[p - 1] + nbs[p - 1];
  std::vector<int> tous(static_cast<std::size_t>(debuts[P - 1] + nbs[P - 1]));
  MPI_Allgatherv(locaux.data(), nb, MPI_INT, tous.data(), nbs.data(), debuts.data(), MPI_INT, communicateur());
  std::vector<int> numeros(30, 0), proprietaires(30, -1);
  for (int p = 0; p < P; ++p)
    for (int t = debuts[p]; t < debuts[p] + nbs[p]; t += 2) {
      numeros[static_cast<std::size_t>(tous[t])] = tous[t + 1];
      proprietaires[static_cast<std::size_t>(tous[t])] = p;
    }
  return {numeros, proprietaires};
}

} // namespace essai
