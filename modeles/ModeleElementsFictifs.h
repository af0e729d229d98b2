#pragma once

// Bridges the gaps between separate bodies held in one distributed
// tetrahedral mesh. Each run finds, for every node, the nearest boundary face
// of another body within a search radius (on this process and on the
// neighbours whose boundary comes that close); where the face is closer than
// the creation tolerance and every face vertex carries a greater body label
// than the node, the face and the node make a fictitious tetrahedron. The
// fictitious elements of all processes form a second distributed mesh on the
// real mesh's nodes, with its own partitioning, written to "MFictif" files;
// fictitious copies of the fields named by "Data.ChampsFictifs" live on it.
//
// Parameter fields by position of "Data.ChampParametre": node label, face
// label (an element field read at the boundary-face rows), symmetry marker
// (-1 on a symmetry plane), one the search ignores, search radius (first
// value) and, optionally, the creation tolerance (first value, 0 for the
// default 0.01). Own fields, in order: distance to the chosen face (-R when
// none), created flag, label of the last face vertex, cosine, nearest point
// (three components).

#include "modeles/ModeleDeChamps.h"
#include "parallele/PairOO.h"

#include <string>
#include <vector>

class Partitionnement;

namespace KvPartitionnement {
class MaillageT;
}

// What one node learnt of its nearest face of another body.
struct ResultatFictif
{
  double distance = 0.0;  // the largest double while no face was found
  double cree = 0.0;      // 1 when an element was formed with the node
  double label = 0.0;     // label of the last face vertex of that element
  double cosinus = 0.0;
  double pied[3] = {0.0, 0.0, 0.0};
};

// Width of a result row sent back to a node's owner: distance, cosine,
// created flag, label, nearest point.
constexpr int largeurLigneResultat = 7;

// The answer of another process (a result row) against the node's own: the
// nearer face wins by relative distance (beyond 1e-10), a tie goes to the
// greater cosine and, cosines equal, to the row; a found face beats none.
// True when the node took the row's results.
bool fusionneResultatFictif(ResultatFictif& local, const double* ligne);

// Everything the layer construction reads.
struct EntreesCoucheFictive
{
  std::string methode, brique;
  int tailleMax = 256;
  const double* labels = nullptr;     // node label by local node number (ghosts included)
  const double* labelsFaces = nullptr; // face label by element row
  const double* marqueurs = nullptr;  // symmetry marker by local node number
  double rayon = 0.0;
  double tolerance = 0.01;
};

struct CoucheFictive
{
  // nbSommets vertex references per fictitious element, in creation order.
  std::vector<KvPartitionnement::PairOO<int, int>> elements;
  std::vector<ResultatFictif> resultats; // own node p at p - 1
};

// The fictitious elements and the per-node results on the real mesh m (3-D
// tetrahedra with its boundary faces appended). Collective: every process
// runs it together. The mesh's point locator is replaced during the run and
// deleted at its end.
CoucheFictive construitCoucheFictive(KvPartitionnement::MaillageT& m, const EntreesCoucheFictive& entrees);

// The fictitious mesh on m's nodes made of `elements` (consumed), with its
// ghost nodes, their coordinates and its neighbour exchanges. Collective.
KvPartitionnement::MaillageT* construitMaillageFictif(const KvPartitionnement::MaillageT& m,
                                                       std::vector<KvPartitionnement::PairOO<int, int>>& elements);

// "MFictif.t.r" with one process, "MFictif_<rank>.t.r" with several.
std::string nomFichierFictif(int rang, int nbProcesseurs);

class ModeleElementsFictifs : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleElementsFictifs";

  explicit ModeleElementsFictifs(Exemplaire e);
  explicit ModeleElementsFictifs(ManagerDeFichier* bloc);
  ModeleElementsFictifs() = default;
  ~ModeleElementsFictifs() override;

  const char* getType() const override { return nomType; }
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleElementsFictifs(b); }
  Modele* Clone() const override { return new ModeleElementsFictifs(); }

  // Copies every real field's values into its fictitious copy.
  void actualiseChampsFictifs();
  // Null before the first run.
  KvPartitionnement::MaillageT* donneMaillageFictif() const { return maillageFictif; }
  const std::vector<Champ_Par*>& donneChampsFictifs() const { return champsFictifs; }
  Partitionnement* donnePartitionFictive() const { return partitionFictive; }
  // Registers a fictitious copy of `reel` unless `fictif` is already there.
  void ajouteChampFictif(Champ_Par* fictif, Champ_Par* reel);

  const std::vector<std::string>& donneNomsChampsFictifs() const { return nomsChampsFictifs; }

private:
  // The checks of the data the construction reads; they stop every process
  // before the first collective.
  void verifieDonnees(KvPartitionnement::MaillageT* m) const;
  void libereChampsFictifs();

  std::string methodeLocalisation, briqueLocalisation;
  unsigned tailleMax = 256;
  int optionInOut = 2;
  int nbChampParametre = 0, nbChampSolution = 0;
  std::vector<std::string> nomsChampParametre, nomsChampSolution;
  std::vector<std::string> nomsChampsFictifs;
  Partitionnement* partitionFictive = nullptr;       // owned
  KvPartitionnement::MaillageT* maillageFictif = nullptr; // owned through partitionFictive
  std::vector<Champ_Par*> champsFictifs;             // owned
  std::vector<Champ_Par*> champsReels;               // not owned
};

void enregistreModeleElementsFictifs();
