#pragma once

// Where the own entities of a target field lie in a source mesh, kept from
// one transport to the next so that a later run interpolates without
// searching again.
//
// Building a plan: every target point (a node, or an element's centre) is
// first looked for in this process's part of the source mesh. The points not
// placed there ("missing") travel only to the processes whose part of the
// source mesh may hold them: every process publishes the box of its part,
// enlarged so that it holds every bounding object its locator tests; a point
// goes to the processes whose box holds it, and, in the relaxed search modes
// (2 and above), a point that no box holds goes to the processes of the
// nearest boxes. Each of them searches it and returns its placement
// criterion; the owner keeps the smallest (itself on a tie, else the lowest
// rank) and tells the searchers which of their answers it kept, so that an
// interpolation moves one value per missing point and nothing more.
// Without a locator no point travels: a point held only by another process
// is not taken from it.
//
// Nothing here is sized on another process's word: every block travels
// through a TamponEchange whose counts were exchanged first and are checked,
// and every wait checks what arrived against what was posted.

#include "parallele/Vois.h"

#include <memory>
#include <vector>

class Champ_Par;

namespace KvPartitionnement {
class MaillageT;
}
namespace lot {
class Localisation;
}

// How the points of one plan are searched.
struct RechercheTransport {
  lot::Localisation* localisation = nullptr; // null: the mesh's own element search
  int optionInOut = 0;                       // search mode of the shared search; 0: unplaced points take 0
  bool parPasses = false;                    // a strict pass first, then relaxed passes (modes 2 and above)
  bool enrichissement = false;               // coordinates in the sub-simplex of the element's centre
};

class PlanTransport {
public:
  PlanTransport() = default;
  PlanTransport(const PlanTransport&) = delete;
  PlanTransport& operator=(const PlanTransport&) = delete;

  // Locates the own entities debut .. fin - 1 of kind `genre` (0 nodes,
  // 1 elements) of the target mesh in the source mesh. Collective.
  void construit(const KvPartitionnement::MaillageT& cible, int genre, int debut, int fin,
                 const KvPartitionnement::MaillageT& source, const RechercheTransport& recherche);
  // True when the plan was built for these entities of these meshes.
  bool convient(const KvPartitionnement::MaillageT& cible, int debut, int fin,
                const KvPartitionnement::MaillageT& source) const;
  bool estConstruit() const { return construitPour.cible != nullptr; }

  // The source S (and, with enrichment, the element field E of the source
  // mesh giving each element's centre value) interpolated onto the target
  // T's own entities; the ghost copies of T are updated. Unplaced entities
  // take 0 when optionInOut is 0 and keep their values otherwise.
  // Collective.
  void interpole(const Champ_Par& S, const Champ_Par* E, Champ_Par& T, int optionInOut) const;

  // Set when the plan was built in the current run.
  int fait = 0;

  // Missing entities, and those another process supplies (for tests and
  // reports).
  int nbManquants() const { return static_cast<int>(manquants.size()); }
  int nbPrisAilleurs() const { return static_cast<int>(choisisAilleurs.size()); }
  // Copies of missing points sent to other processes at the last build.
  long long nbPointsEnvoyes() const { return pointsEnvoyes; }

private:
  // One placement: source element (-1 none), vertex replaced by the centre
  // with enrichment, barycentric coordinates (n of them, in `coordonnees`).
  struct Places {
    std::vector<int> elements;
    std::vector<int> sommets;
    std::vector<double> coordonnees;
    void redimensionne(std::size_t nb, int n);
  };

  struct Identite {
    const KvPartitionnement::MaillageT* cible = nullptr;
    const KvPartitionnement::MaillageT* source = nullptr;
    long long generationCible = -1, generationSource = -1;
    int debut = 0, fin = 0;
  } construitPour;

  int n = 0;                  // barycentric coordinates per point
  int debut = 0, fin = 0;     // own entity range of the target
  bool enrichi = false;
  long long pointsEnvoyes = 0;

  // Owner side. Entities placed in the own part, indexed by entity number.
  Places locaux;
  std::vector<int> manquants;          // entities not placed in the own part, increasing
  // Missing entities this process keeps for itself, with its own search.
  std::vector<int> choisisIci;         // entity numbers
  Places placesIci;
  // Missing entities taken from other processes, in the order of the
  // processes (ascending rank) then of the entities; values arrive that way.
  std::vector<int> choisisAilleurs;
  std::unique_ptr<KvPartitionnement::Vois> voisValeursRecues;

  // Searcher side: the points other processes' owners kept from this
  // process's search, in the order of the owners, and the sizes they expect.
  Places placesPourAutres;
  std::unique_ptr<KvPartitionnement::Vois> voisValeursEnvoyees;
};

// Replaces the smallest barycentric coordinate's vertex by the element's
// centre: the point's coordinates in the simplex of the centre and the face
// opposite that vertex, the centre taking the vertex's place. Returns the
// vertex (the first one on a tie).
int enrichitCoordonnees(double* lambda, int n);

// The process whose answer a missing point takes: this process keeps it
// unless another reports a strictly smaller criterion; among those reporting
// the smallest, the lowest rank. Returns the position in `rangs` (nb other
// processes and their criteria), or -1 for this process.
int choisitProcessus(double critereIci, int nb, const int* rangs, const double* criteres);

// The boxes of every process's part (2d doubles per rank, lower corner then
// upper corner; lower above upper for an empty part) in a binary tree of
// their unions, so that a point meets a few boxes near it instead of all P
// of them. Distances are squared, 0 inside a box.
class ArbreBoites {
public:
  ArbreBoites(const std::vector<double>& boites, int d);
  // The smallest distance from p to a non-empty box; the largest double
  // when there is none.
  double plusPetiteDistance(const double* p) const;
  // The ranks whose non-empty box lies within `seuil` of p, ascending.
  void dansSeuil(const double* p, double seuil, std::vector<int>& rangs) const;
  // Boxes (of parts or of unions) measured since construction.
  long long nbBoitesMesurees() const { return mesurees; }

private:
  struct Noeud {
    int rang = -1;            // a part's box; -1 for a union
    int gauche = -1, droite = -1;
  };
  int construit(const std::vector<double>& boites, std::vector<int>& rangs, std::size_t debut, std::size_t fin);
  double distance(int noeud, const double* p) const;
  void plusProche(int noeud, const double* p, double& meilleure) const;
  void collecte(int noeud, const double* p, double seuil, std::vector<int>& rangs) const;

  int d;
  std::vector<double> boitesNoeuds; // 2d doubles per node
  std::vector<Noeud> noeuds;
  int racine = -1;
  mutable long long mesurees = 0;
};
