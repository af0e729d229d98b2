#pragma once

// Numbers the connected sets of the nodes where a phase indicator is exactly
// 1 (two nodes are connected when they share an element): every own node of
// a set gets the set's number in a label field, every other own node 0. A set
// that crosses process boundaries has one number everywhere; the numbers run
// from 1 without gaps, on one process in the order of each set's smallest
// node number.
//
// Keys: "Data.ChampParametre" names the indicator (and, with
// "Data.NbChampParametre" above 1, a constant field whose value is the first
// label number), "Data.ChampSolution" the label field (and, with
// "Data.NbChampSolution" above 1, a constant field that receives one past the
// last label, one less with "Data.ExclureMatrice"). An indicator name that is
// no parameter field stands for the family N_0, N_1 ... and every name takes
// the member's suffix; "Data.ChoixMultiple" C skips member k when C_k is 0.
//
// Each process numbers its sets on its own, depth first. The contacts of its
// sets with the nodes of higher-ranked processes go to those processes, which
// turn them into edges between local sets (local set j of process r is the
// vertex j P + r); the master numbers the connected components of that graph
// (one vertex per local set, not per node) and hands each process the numbers
// of its sets.

#include "modeles/ModeleDeChamps.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace KvPartitionnement {
class VoisinagePar;
}

class ModeleIndicesPhases : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleIndicesPhases";

  explicit ModeleIndicesPhases(Exemplaire e);
  explicit ModeleIndicesPhases(ManagerDeFichier* bloc);
  ModeleIndicesPhases();
  ~ModeleIndicesPhases() override;

  const char* getType() const override { return nomType; }
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleIndicesPhases(b); }
  Modele* Clone() const override { return new ModeleIndicesPhases(); }

private:
  // The fields of one tagging job.
  struct Paire {
    Champ_Par* indicatrice = nullptr;
    Champ_Par* etiquette = nullptr;
    Champ_Par* decalage = nullptr; // with NbChampParametre > 1
    Champ_Par* nombre = nullptr;   // with NbChampSolution > 1
  };
  using Contact = std::pair<long long, long long>; // (node number on the receiver, label) or an edge

  std::vector<Paire> listePaires() const;
  void etiquettePaire(const Paire& paire);

  // Depth-first fill of the set of node i with label c.
  void propageEtiquette(const KvPartitionnement::VoisinagePar& voisinage, int i, int c);
  void etiquetteNoeud(const KvPartitionnement::VoisinagePar& voisinage, int x, int c, std::vector<int>& pile);
  // Entry q: how many ints process q sends to this one.
  std::vector<int> echangeTailles() const;
  // The pairs (node, label) the other processes found at the boundary of
  // this one's nodes, as edges between global set identities.
  void echangeContacts(const std::vector<int>& tailles, int nbEtiquettes);
  void rassembleAretes();
  // Master: number n for every vertex reachable from vertex v (an index into
  // the sorted vertices), without recursion.
  void parcoursGraphe(int v, int n, const std::vector<long long>& debuts, const std::vector<int>& voisins,
                      std::vector<int>& numeros) const;
  // Master: the component numbers; returns one past the last.
  int numeroteGraphe();
  // Every process gets the final number of each of its local labels;
  // returns one past the last number.
  int diffuseNumerotation(int n, std::vector<int>& numeros, int nbEtiquettes);

  std::string nomChoix;
  int exclureMatrice = 0;
  int nbChampParametre = 0;
  int nbChampSolution = 0;
  std::vector<std::string> nomsParametres; // indicator, then offset
  std::vector<std::string> nomsSolutions;  // label, then count

  // Work data of one pair.
  Champ_Par* etiquettes = nullptr;
  std::vector<std::set<Contact>> contacts; // per process of higher rank
  std::set<Contact> aretes;
  std::vector<Contact> numerotation; // master: (identity, final number), ascending identity
};

void enregistreModeleIndicesPhases();
