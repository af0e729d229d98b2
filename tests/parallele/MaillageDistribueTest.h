#pragma once

// Test fixture: the part of a global mesh that one process holds, built the way
// a partitioning leaves it, without any exchange (every process computes the
// whole numbering from the same global mesh and element map).
//
// - Elements go to the process the map gives; local elements keep the global
//   order.
// - A node is owned by the lowest process among the processes of its elements
//   or, under the mixed rule, even global nodes by the lowest and odd ones by
//   the highest, so that a process both owns nodes its neighbour holds and
//   holds nodes its neighbour owns; the own nodes of a process are numbered
//   1.. in global order.
// - Every vertex is (number on the owner, owner); the ghost nodes of a process
//   are the nodes of its elements that another process owns, sorted by the
//   pair order without duplicate.
//
// The mesh comes out as the arrays constructor makes it: geometry and
// connectivity only. installeRecouvrement() adds the ghost list and the ghost
// coordinates, for tests that need them before the topology builders run.

#include <petscsys.h>

#include "maillage/GenerateurBoite.h"
#include "maillage/Localisation.h"
#include "parallele/ContexteParallele.h"
#include "parallele/ListeChainee.h"
#include "parallele/MaillageT.h"
#include "parallele/PairOO.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using Paire = KvPartitionnement::PairOO<int, int>;

// Small helpers of the parallel tests (`using namespace essai;` to call them
// unqualified).
namespace essai {

inline MPI_Comm communicateur() { return contexteParallele->donneCommunicateur(); }

// Sum and maximum over every process of the parallel context.
inline int somme(int x)
{
  MPI_Allreduce(MPI_IN_PLACE, &x, 1, MPI_INT, MPI_SUM, communicateur());
  return x;
}

inline int maximum(int x)
{
  MPI_Allreduce(MPI_IN_PLACE, &x, 1, MPI_INT, MPI_MAX, communicateur());
  return x;
}

// Chains, ghost list, node neighbour sets and sharing lists; with
// `correspondances`, the per-holder entry counts too.
inline void construitTopologieNoeuds(KvPartitionnement::MaillageT& m, bool correspondances = false)
{
  m.prepareMigration(0, nullptr);
  m.construitVoisNoeuds();
  m.reconstruitProcsNoeuds();
  if (correspondances) m.calculeCorrespondances();
}

// The whole road after a partitioning: node topology, face neighbours,
// matching, boundary faces appended, then node topology, neighbours and
// matching again in after-append mode.
inline void construitTopologieComplete(KvPartitionnement::MaillageT& m, bool correspondances = false)
{
  construitTopologieNoeuds(m, correspondances);
  m.construireVoisinsElements(1, 0, 0, 0);
  m.recollerInterfaces();
  m.construitVoisFaces();
  m.listeFacesFrontiere();
  m.ajouteFacesFrontiere();
  construitTopologieNoeuds(m, correspondances);
  m.construireVoisinsElements(m.donneNbNoeuds(), m.nbElementsLocaux(), m.nbElementsLocaux(), 1);
  m.recollerInterfaces();
  m.construitVoisFaces();
}

// The values of a list, head first.
inline std::vector<int> liste(const KvPartitionnement::NoeudListe* tete)
{
  std::vector<int> v;
  for (; tete; tete = tete->suivant) v.push_back(tete->valeur);
  return v;
}

} // namespace essai

// MaillageT with setters for the state that later builders fill.
class MaillageTEssai : public KvPartitionnement::MaillageT
{
public:
  using MaillageT::MaillageT;

  void fixeRecouvrement(const std::vector<Paire>& paires, const std::vector<double>& coordonnees)
  {
    nbNoeudsExternes = static_cast<int>(paires.size());
    generationRecouvrement = nouvelleGeneration();
    Equi.reset(new Paire[paires.size() + 1]);
    std::copy(paires.begin(), paires.end(), Equi.get());
    coordonneesExternes.reset(new double[coordonnees.size() + 1]);
    std::copy(coordonnees.begin(), coordonnees.end(), coordonneesExternes.get());
  }

  void fixeElementsExternes(const std::vector<Paire>& paires)
  {
    nbElementsExternes = static_cast<int>(paires.size());
    elementsExternes.reset(new Paire[paires.size() + 1]);
    std::copy(paires.begin(), paires.end(), elementsExternes.get());
  }

  // The mesh owns the locator from then on.
  void fixeLocalisation(lot::Localisation* l) { localisation.reset(l); }

  // Full neighbour build (rows from 0) by the face keys where they apply, or
  // by the element lists; true when the keys built it.
  bool voisinsComplets(int a, int avecFaces, bool parCles) { return construitVoisins(a, 0, 0, avecFaces, parCles); }
  void fixeSommet(int e, int v, Paire p) { SimpletB::connectivite[static_cast<std::ptrdiff_t>(e) * nbSommets + v] = p; }

  int nbFaces() const { return nbFacesFrontiere; }
  // Migration pass: the prepared renumbering block of neighbour j, and the
  // length of the node records packed or announced.
  std::vector<Paire> numerosPrepares(int j) const
  {
    std::vector<Paire> v;
    for (int k = 0; numerosEnvoyes && k < numerosEnvoyes->nbEntites(j); ++k) v.push_back(*numerosEnvoyes->entite(j, k));
    return v;
  }
  int longueurNoeudsEnvoyes() const { return longueurEnvoiNoeuds; }
  const double* coordonneesBrutes() const { return coordonnees.get(); }
};

struct PartieEssai
{
  std::unique_ptr<MaillageTEssai> maillage;
  std::vector<int> elementsGlobaux;  // local element -> global element
  std::vector<int> noeudsGlobaux;    // own node k (1..) -> global node; entry 0 unused
  std::vector<Paire> recouvrement;   // ghost nodes, sorted
  std::vector<int> recouvrementGlobaux; // ghost position -> global node
  std::vector<double> coordonneesRecouvrement; // dimension per ghost node
  std::vector<Paire> numerotation;   // global node g (1..) -> (number on owner, owner); (0, -1) if unused

  void installeRecouvrement() { maillage->fixeRecouvrement(recouvrement, coordonneesRecouvrement); }
};

// Owner of a node among the processes of its elements.
enum class Proprietaires
{
  plusPetitRang, // the lowest
  mixtes         // even global nodes the lowest, odd ones the highest
};

// A global mesh and the process of each of its elements: one case of the
// parallel tests.
struct CasMaillage
{
  std::string nom;
  MaillageGenere global;
  std::vector<int> procs;
  Proprietaires regle = Proprietaires::plusPetitRang;
};

// Part of `global` (its volume rows only) held by process `rang` when element
// e goes to process procElement[e]; own node k sits in row k + premier - 1.
// With `inverse`, every process numbers its own nodes in decreasing global
// order instead.
inline PartieEssai partieDe(const MaillageGenere& global, const std::vector<int>& procElement, int rang,
                            int premier = 1, bool inverse = false,
                            Proprietaires regle = Proprietaires::plusPetitRang)
{
  const int d = global.dimension;
  const int s = global.nbSommets;
  const int nbVolumes = global.nbLignes() - global.nbFaces;
  PartieEssai partie;

  std::vector<int> proprietaire(global.nbNoeuds + 1, -1);
  for (int e = 0; e < nbVolumes; ++e)
    for (int v = 0; v < s; ++v) {
      const int g = global.lignes[e * s + v];
      const bool plusGrand = regle == Proprietaires::mixtes && g % 2 == 1;
      int& p = proprietaire[g];
      if (p < 0 || (plusGrand ? procElement[e] > p : procElement[e] < p)) p = procElement[e];
    }
  partie.numerotation.assign(global.nbNoeuds + 1, Paire(0, -1));
  std::vector<int> ordre(global.nbNoeuds);
  for (int i = 0; i < global.nbNoeuds; ++i) ordre[i] = inverse ? global.nbNoeuds - i : i + 1;
  std::vector<int> compteurs;
  for (int g : ordre) {
    const int p = proprietaire[g];
    if (p < 0) continue;
    if (static_cast<int>(compteurs.size()) <= p) compteurs.resize(p + 1, 0);
    partie.numerotation[g] = Paire(++compteurs[p], p);
  }

  partie.noeudsGlobaux.push_back(0);
  std::vector<double> x(static_cast<std::size_t>(d) * premier, 0.0); // sentinel rows, overwritten by the constructor
  for (int g : ordre)
    if (proprietaire[g] == rang) {
      partie.noeudsGlobaux.push_back(g);
      for (int j = 0; j < d; ++j) x.push_back(global.coordonnees[(g - 1) * d + j]);
    }
  const int nbNoeuds = static_cast<int>(partie.noeudsGlobaux.size()) - 1;

  std::vector<Paire> t;
  std::vector<std::pair<Paire, int>> fantomes;
  for (int e = 0; e < nbVolumes; ++e) {
    if (procElement[e] != rang) continue;
    partie.elementsGlobaux.push_back(e);
    for (int v = 0; v < s; ++v) {
      const int g = global.lignes[e * s + v];
      t.push_back(partie.numerotation[g]);
      if (proprietaire[g] != rang) fantomes.emplace_back(partie.numerotation[g], g);
    }
  }
  std::sort(fantomes.begin(), fantomes.end(),
            [](const std::pair<Paire, int>& a, const std::pair<Paire, int>& b) { return a.first < b.first; });
  fantomes.erase(std::unique(fantomes.begin(), fantomes.end(),
                             [](const std::pair<Paire, int>& a, const std::pair<Paire, int>& b) {
                               return a.first == b.first;
                             }),
                 fantomes.end());
  for (const auto& f : fantomes) {
    partie.recouvrement.push_back(f.first);
    partie.recouvrementGlobaux.push_back(f.second);
    for (int j = 0; j < d; ++j) partie.coordonneesRecouvrement.push_back(global.coordonnees[(f.second - 1) * d + j]);
  }

  const int nbElements = static_cast<int>(partie.elementsGlobaux.size());
  partie.maillage = std::make_unique<MaillageTEssai>(premier, rang, nbNoeuds, d, nbElements, s, 0, x.data(), t.data(),
                                                     nullptr, nullptr);
  return partie;
}

// The part of process `rang` in a case of the parallel tests.
inline PartieEssai partieDe(const CasMaillage& cas, int rang, int premier = 1)
{
  return partieDe(cas.global, cas.procs, rang, premier, false, cas.regle);
}

// Element e to process e * nbProcesseurs / nbElements: contiguous slices.
inline std::vector<int> tranches(int nbElements, int nbProcesseurs)
{
  std::vector<int> procs(nbElements);
  for (int e = 0; e < nbElements; ++e)
    procs[e] = static_cast<int>(static_cast<long long>(e) * nbProcesseurs / nbElements);
  return procs;
}
