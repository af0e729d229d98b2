#pragma once

#include "parallele/MaillageT.h"

#include <memory>
#include <string>
#include <vector>

class ManagerDeFichier;
class Maillage;
class Champ_Par;
class Champ;
class ChampDefaut;

// The partitioning of one mesh over the processes. Every process holds two
// distributed meshes: the partitioned mesh (its part, handed to every field,
// writer and model) and the initial mesh. On the master, once the tables are
// built, the initial mesh keeps only counts and origin tables mapping every
// global entity to (local number, owner process): the gathers and scatters
// place values through them.
//
// Global numbering: the partitioned mesh's origins hold (global number,
// master rank), nodes from 1 and elements from 0. With the concatenated
// numbering the own nodes of process 0 come first, then those of process 1...;
// elements likewise, but every true element of every process comes before the
// appended boundary faces, which follow in rank order.
//
// Every constructor and every operation that exchanges is collective: all
// processes call the same one at the same time.
class Partitionnement
{
public:
  using MaillageT = KvPartitionnement::MaillageT;

  // From the mesh model's keyword block: "Interactif", then "M" (the master
  // reads the text mesh file linked by the key, the others start empty with
  // its dimension and vertex count) or "Mpar" (each process reads
  // "<word>_<rank>.T"; a process whose file is missing starts empty and the
  // mesh is to be partitioned again, "APartitionner" otherwise). A missing
  // master file under "Mpar" ends the job on every process.
  explicit Partitionnement(ManagerDeFichier& bloc);
  // Every process reads the whole mesh of the key "M" (no message); both
  // meshes null without the key. All flags but `sequentiel` are 0.
  Partitionnement(ManagerDeFichier& bloc, int sequentiel);
  // The master (given rank equal to the master rank) builds the mesh from the
  // arrays: coordinates from node 1, connectivity (node numbers from 1) from
  // element 0; the others start empty.
  Partitionnement(int rang, int nbNoeuds, int dimension, int nbElements, int nbSommets, const double* coordonnees,
                  const int* connectivite);
  // From a sequential mesh on the master (ignored, and may be null, elsewhere).
  explicit Partitionnement(const Maillage* maillageSequentiel);
  // From a plain mesh record on the master (ignored, and may be null, elsewhere).
  explicit Partitionnement(const KvPartitionnement::DescriptionMaillage* description);
  // Each process reads "<base>_<rank>.T"; concatenated numbering, to be
  // partitioned. Nothing is exchanged.
  explicit Partitionnement(const std::string& base);
  // Only the initial mesh; non-zero `externe`: the caller keeps it.
  Partitionnement(MaillageT* initial, int externe);
  // Both meshes, one ownership flag for both.
  Partitionnement(MaillageT* initial, MaillageT* partitionne, int externe);
  // From a partitioned mesh on every process (the caller keeps it unless
  // `proprietaire`): the initial mesh is its duplicate, the numbering
  // concatenated; then effectue when `aPartitionner` is 1, else metAJourTables.
  Partitionnement(MaillageT* partitionne, int aPartitionner, bool proprietaire);
  ~Partitionnement();

  Partitionnement(const Partitionnement&) = delete;
  Partitionnement& operator=(const Partitionnement&) = delete;

  // Deletes the meshes the partitioning owns; both pointers become null.
  void detruitMaillages();
  MaillageT* donneMaillage() const { return maillage; }
  MaillageT* donneMaillageInitial() const { return maillageInitial; }
  int estSequentiel() const { return sequentiel; }
  int donneNumerotationConcatenee() const { return numerotationConcatenee; }
  int donneInteractif() const { return interactif; }
  int donneAPartitionner() const { return aPartitionner; }
  void setNumerotationConcatenee(int valeur) { numerotationConcatenee = valeur; }
  void setAPartitionner(int valeur) { aPartitionner = valeur; }

  // This process's count of the kind (NOEUDS: own nodes, ELEMENTS: rows with
  // the appended faces); -1 before the tables are built.
  int donneNbEntitesLocales(int type) const;
  // Master only: the count of every process, in rank order; null elsewhere
  // and before the tables are built.
  const int* donneNbEntitesParProcessus(int type) const;

  // --- Partitioning runs ------------------------------------------------------
  //
  // Every process calls them together. After effectue, effectueScript,
  // prepareSansPartitionner or finaliseApresMigration the partitioned mesh has
  // its parallel topology (neighbour table, interface matching, appended
  // boundary faces, node sets, correspondences, ghost coordinates) and the
  // tables and numbering are valid; the initial mesh keeps no connectivity and
  // no coordinates.

  // Deletes the meshes it owns, takes `nouveau` and a duplicate of it (both
  // owned from then on), then effectue
  // or metAJourTables as aPartitionner says; returns that call's result.
  int remplaceMaillage(MaillageT* nouveau);
  // With aPartitionner 0, prepareSansPartitionner. Otherwise the mesh migrates
  // until the loads are balanced (the scripted migration, or the interactive
  // one reading standard input when `interactif` is set), then the topology is
  // built (once: the migration builds only the chains and node sets it reads,
  // and on one process the automatic migration, which would move nothing,
  // does not run). A process left without elements takes part with empty
  // contributions. Returns 0.
  int effectue();
  // effectue with the interactive migration reading its answers from the file
  // `configFile` on the master. A file that cannot be opened ends the job on
  // every process.
  int effectueScript(const char* configFile);
  // The scripted migration and the neighbour table and interface matching of
  // the result; no coordinate recovery, no tables. Returns 0.
  int effectueLight();
  // After a migration made by the caller: origins of the faces, ghost
  // coordinates, correspondences, tables.
  void finaliseApresMigration();
  // reconstruitTopologie on the initial mesh (without concatenated numbering)
  // and on the partitioned mesh.
  void reconstruitTopologies();
  // The partition stays as it is: the topology, tables and numbering only.
  void prepareSansPartitionner();
  // The topology of the mesh just migrated (effectue's steps after the
  // migration, before the tables): chains, node sets, neighbour table,
  // interface matching, boundary faces appended, the same again, the faces'
  // origins, ghost coordinates, correspondences, node adjacency.
  void reconstruitApresMigration();

  // Frees the initial mesh's connectivity and coordinates, then metAJourTables.
  int recalculeTables();
  // 1, changing nothing, when a mesh is missing on any process; else the
  // count tables, then the concatenated numbering when it is chosen; 0.
  int metAJourTables();
  void compteEntites();
  void numeroteOrigines();

  // --- Gathers to the master and scatters from it -------------------------
  //
  // `valeurs` is the address of the values of this process's first own entity
  // (index f: 1 for nodes, 0 for elements), B per entity, own entities only.
  // On the master the destination (or source) is indexed like the field:
  // global entity f + i at B * (f + i), and must hold (f + total) * B values.
  // Each returns the global entity count on the master, 0 elsewhere (distribue
  // 0 everywhere). A count table out of date, a bad origin table or a missing
  // array ends the job on every process with a message.

  int rassembleValeurs(const double* valeurs, double* destination, int f, int B, int type);
  // The master allocates the destination (new[], the caller deletes it):
  // (total + f) * B values. The pointer is not touched elsewhere.
  int rassembleValeursAlloue(const double* valeurs, double** destination, int f, int B, int type);
  // Places the first n global entities only (n read on the master).
  int rassembleValeursN(const double* valeurs, double* destination, int f, int n, int B, int type);
  // First index 1 for nodes and 0 for elements; the destination is indexed
  // from 0 (global entity f + i at B * i); places n entities.
  int rassembleTableau(const double* source, double* destination, int B, int n, int type);
  // Global entities f .. f + n - 1 of the master's source go to their owners;
  // own entities that no global entity names get 0. Ghost values are left.
  int distribue(const double* source, double* valeurs, int f, int n, int B, int type);

  // Field forms (defined with the fields). `global` is a field on the master
  // sized for every global entity (ignored elsewhere); global entity f + i
  // is its entity f + i. A field too small, or of another shape, ends the job
  // on every process.
  int rassembleChampVersChamp(Champ_Par* champ, Champ_Par* global);
  // On the master the sequential field of every value (a new one, the
  // caller's, when `sequentiel` is null); elsewhere `sequentiel` as given.
  ChampDefaut* rassembleChamp(Champ_Par* champ, ChampDefaut* sequentiel);
  // The master's sequential field scattered into `champ`, or into a new zero
  // field of the parallel type "<type>_Par" and the same name when null.
  Champ_Par* distribueChamp(Champ* sequentiel, Champ_Par* champ);
  int distribueChampVersChamp(Champ_Par* global, Champ_Par* champ);

  // On the master a new sequential mesh (the caller's) of every process's own
  // nodes and elements, in the global numbering, appended faces closed by 0;
  // null elsewhere. Needs the node topology where elements use ghost nodes.
  Maillage* rassembleMaillage();
  // The bounding box of the whole mesh on every process (dimension values
  // each).
  void boiteEnglobanteGlobale(double* min, double* max);

  // A new distributed mesh (the caller's) made of the part of the
  // partitioned mesh whose nodes carry `valeur`. `valeursNoeuds` is indexed
  // by local node number (own nodes, then ghosts). Without `valeursFaces`
  // the elements are taken, with it the appended boundary faces whose value
  // (one per face, from the first face) is `valeur`, as elements of one
  // vertex less. An element is kept when every vertex carries the value on
  // this process and is kept by its owner. The kept own nodes are numbered
  // 1.. in order; when given, nouveauxNumeros[i] receives the new number of
  // local node i (-1 for a node not kept and for entry 0). The new mesh has
  // its chains, node sets, sharing lists, neighbour table, interface
  // matching and listed boundary faces. Collective.
  MaillageT* extraitSousMaillage(double valeur, const double* valeursNoeuds, const double* valeursFaces,
                                 int* nouveauxNumeros);

private:
  Partitionnement() = default;
  // effectue (configFile null) and effectueScript.
  int partitionne(bool script, const char* configFile);
  // Ends the job on every process when a mesh is missing on any.
  void verifieMaillages(const char* operation) const;
  // The master has built maillage (and maillageInitial) or not; the others
  // start empty with its dimension and vertex count. A master without a mesh
  // ends the job on every process.
  void termineDepuisMaitre(const char* origine);
  // Gathers (aAllouer: the master allocates) or scatters one value array.
  int rassemble(const double* valeurs, double* destination, double** aAllouer, int f, long long n, int B, int type,
                bool depuisZero, const char* operation);
  // Counts and displacements of the master for B values per entity; the
  // shared check before an exchange: every process's tables and arrays, and on
  // the master the origin table for `aPlacer` entities from index f
  // (-1: all). Ends the job on every process when anything is wrong.
  void prepareEchange(const char* operation, int type, int B, int f, long long aPlacer, bool valeursPresentes,
                      bool tableauMaitrePresent, std::vector<int>& comptes, std::vector<int>& debuts);

  int sequentiel = 0;
  int numerotationConcatenee = 0;
  int interactif = 0;
  int aPartitionner = 1;
  std::unique_ptr<int[]> nbEntitesLocales;      // (own nodes, rows)
  std::unique_ptr<int[]> nbEntitesParProcessus[2]; // master only: per process, nodes / rows
  // Set by a partitioning run that built no topology on the initial mesh:
  // reconstruitApresMigration appends its boundary faces as counted rows.
  bool facesInitialesParComptes = false;
  int maillageInitialExterne = 0;
  int maillageExterne = 0;
  MaillageT* maillageInitial = nullptr;
  MaillageT* maillage = nullptr;
};
