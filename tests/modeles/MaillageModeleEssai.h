#pragma once

// The mesh model of the mesh-change tests and the coordinates of its
// vertices.
#include "parallele/PairOO.h"
#include "modeles/Modele.h"
#include "modeles/ModeleMaillage.h"
#include "parallele/MaillageT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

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

} // namespace essai
