#pragma once

// Distributed meshes ready for the distributed PETSc system: the parallel
// test fixtures with their node topology, node adjacency, face neighbours and
// whole-mesh origins, and the PETSc numbering every process can compute from
// the whole mesh (the oracle of the tests).

#include <petscsys.h>

#include "commun/ContexteEssai.h"
#include "maillage/Maillage.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/MaillageT.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace essai {

// Every node of the whole mesh belongs to some element.
inline std::vector<CasMaillage> casSystemePar()
{
  const int P = nbProcsEssai();
  const MaillageGenere carre = generateur::rectangleTriangles(5, 4, false);
  const MaillageGenere cube = generateur::boiteTetraedres(3, 2, 2, false);
  std::vector<int> tourniquet(cube.nbLignes());
  for (int e = 0; e < cube.nbLignes(); ++e) tourniquet[e] = (e / 5) % P;
  // The last process holds one element amid the first process's slice: every
  // node of it is owned by a lower rank, so it owns no node.
  std::vector<int> sansNoeud = tranches(carre.nbLignes(), std::max(1, P - 1));
  if (P > 1) sansNoeud[7] = P - 1;
  return {{"carre en tranches", carre, tranches(carre.nbLignes(), P)},
          {"carre, un processus sans noeud", carre, sansNoeud},
          {"cube en tourniquet", cube, tourniquet},
          {"cube en tourniquet, proprietaires mixtes", cube, tourniquet, Proprietaires::mixtes}};
}

struct PartieSysteme {
  CasMaillage cas;
  PartieEssai partie;
  int N = 0;                            // whole-mesh nodes
  int NE = 0;                           // whole-mesh elements
  std::vector<int> petscNoeud;          // whole-mesh node g (1..N) -> PETSc block
  std::vector<int> petscElement;        // whole-mesh element e -> PETSc block
  std::vector<int> offsetsNoeuds;       // per process
  std::vector<int> offsetsElements;

  KvPartitionnement::MaillageT& T() { return *partie.maillage; }
  int rang() const { return partie.maillage->donneRang(); }
};

// The part of this process with everything the system reads.
inline PartieSysteme prepareSysteme(const CasMaillage& cas)
{
  const int r = rangEssai(), P = nbProcsEssai();
  PartieSysteme s;
  s.cas = cas;
  s.partie = partieDe(cas, r);
  KvPartitionnement::MaillageT& m = *s.partie.maillage;
  construitTopologieNoeuds(m, true);
  m.calculeVoisinagePar(1);
  m.construireVoisinsElements(1, 0, 0, 0);
  m.recollerInterfaces();
  m.construitVoisFaces();
  // Origins: the whole-mesh numbers.
  Paire* noeuds = m.donneOrigineNoeuds();
  for (int k = 1; k <= m.donneNbNoeuds(); ++k) noeuds[k] = Paire(s.partie.noeudsGlobaux[k], r);
  Paire* elements = m.donneOrigineElements();
  for (int e = 0; e < m.nbElementsLocaux(); ++e) elements[e] = Paire(s.partie.elementsGlobaux[e], r);

  // PETSc numbering from the whole mesh: contiguous per process, own nodes
  // (elements) in the order of their local numbers.
  s.N = cas.global.nbNoeuds;
  s.NE = cas.global.nbLignes() - cas.global.nbFaces;
  std::vector<int> nbNoeuds(P, 0), nbElements(P, 0);
  for (int g = 1; g <= s.N; ++g) ++nbNoeuds[s.partie.numerotation[g].proc];
  for (int e = 0; e < s.NE; ++e) ++nbElements[cas.procs[e]];
  s.offsetsNoeuds.assign(P + 1, 0);
  s.offsetsElements.assign(P + 1, 0);
  for (int q = 0; q < P; ++q) {
    s.offsetsNoeuds[q + 1] = s.offsetsNoeuds[q] + nbNoeuds[q];
    s.offsetsElements[q + 1] = s.offsetsElements[q] + nbElements[q];
  }
  s.petscNoeud.assign(s.N + 1, -1);
  for (int g = 1; g <= s.N; ++g) {
    const Paire p = s.partie.numerotation[g];
    s.petscNoeud[g] = s.offsetsNoeuds[p.proc] + p.numero - 1;
  }
  s.petscElement.assign(s.NE, -1);
  std::vector<int> suivant(P, 0);
  for (int e = 0; e < s.NE; ++e) s.petscElement[e] = s.offsetsElements[cas.procs[e]] + suivant[cas.procs[e]]++;
  return s;
}

// The whole mesh as the master holds it after partitioning: the sequential
// mesh, and the same mesh as a MaillageT whose node origins give each node's
// (local number, process).
struct MaillageEntier {
  std::unique_ptr<Maillage> M;
  std::unique_ptr<KvPartitionnement::MaillageT> P;
};

inline MaillageEntier maillageEntier(const PartieSysteme& s)
{
  const MaillageGenere& g = s.cas.global;
  MaillageEntier entier;
  std::vector<int> t(static_cast<std::size_t>(g.nbSommets), 0); // row 0 is not read
  t.insert(t.end(), g.lignes.begin(), g.lignes.begin() + static_cast<std::ptrdiff_t>(s.NE) * g.nbSommets);
  entier.M = std::make_unique<Maillage>(g.nbNoeuds, g.dimension, s.NE, g.nbSommets, 0, t.data(), g.coordonnees.data());
  entier.M->construitVoisinage();
  std::vector<double> x(static_cast<std::size_t>(g.dimension), 0.0);
  x.insert(x.end(), g.coordonnees.begin(), g.coordonnees.end());
  std::vector<Paire> connectivite;
  for (int i = 0; i < s.NE * g.nbSommets; ++i) connectivite.emplace_back(g.lignes[i], 0);
  entier.P = std::make_unique<KvPartitionnement::MaillageT>(1, 0, g.nbNoeuds, g.dimension, s.NE, g.nbSommets, 0,
                                                            x.data(), connectivite.data(), nullptr, nullptr);
  Paire* origines = entier.P->donneOrigineNoeuds();
  for (int i = 1; i <= g.nbNoeuds; ++i) origines[i] = s.partie.numerotation[i];
  return entier;
}

} // namespace essai
