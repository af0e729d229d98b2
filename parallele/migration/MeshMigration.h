#pragma once

#include <iosfwd>

// Drivers of the mesh migration: they repeat migration steps, in which pairs of
// neighbouring processes move elements and nodes between them, until the loads
// (own nodes plus own elements) are balanced or nothing moves any more, then
// tell the copy of the mesh taken before the migration where every entity went
// and give the received nodes their coordinates.
//
// Every process runs a driver at the same time and in lockstep: each loop test
// uses values that are equal on all processes (broadcast answers, reduced step
// results, spreads from reductions).

namespace KvPartitionnement {

class MaillageT;

// Settings of the scripted driver.
class ParametresMigrationModule
{
public:
  ParametresMigrationModule() = default;
  ParametresMigrationModule(int inutilise, int maxOptimisationsSansEffet, int passes13)
      : inutilise(inutilise), maxOptimisationsSansEffet(maxOptimisationsSansEffet), passes13(passes13)
  {
  }
  virtual ~ParametresMigrationModule() = default;

  int inutilise = 1; // not read by the drivers
  // Global optimisations in a row that may leave the spread unchanged before
  // global optimisation stops.
  int maxOptimisationsSansEffet = 1;
  // Non-zero: the interface passes also run strategy 13.
  int passes13 = 1;
};

// Interactive form: the master reads sets of answers from `reponses` (weights,
// then strategies and an iteration limit, then the depth of strategy 15 or the
// once-only flag of strategy 18) and broadcasts them; each set runs steps until
// nothing moves or the limit is reached; the weights "0 0" end the loop. An
// answer stream that ends or fails before "0 0" ends it too, after one
// "Attention :" line from the master. Only the master reads the stream.
void MeshMigration(double tolerance, MaillageT& maillage, MaillageT& copie, std::istream& reponses);

// Scripted form: a fixed schedule of strategies with weights that grow as the
// iterations go by; `amitieNettoyage` is the affinity of the cleaning passes.
// A null `parametres` takes the defaults.
void MeshMigration(double tolerance, MaillageT& maillage, MaillageT& copie, int amitieNettoyage,
                   const ParametresMigrationModule* parametres);

// The scripted form on one process, where no step can move anything (a
// process has no neighbour to give to): its schedule, its listing and its
// end, each step saying its strategies without running. The listing names
// the steps the schedule runs there (the cleaning pass, one interface pass,
// one last pass), and its spread 0 and its target, the tolerance times the
// load, are the ones the scripted form ends with.
void MeshMigrationSansEtape(double tolerance, MaillageT& maillage, MaillageT& copie, int amitieNettoyage,
                            const ParametresMigrationModule* parametres);

// Pieces of the frame that other drivers share. Collective.
//
// Load of this process: own nodes plus own elements.
double chargeProcessus(const MaillageT& maillage);
// Mean load over the processes.
double chargeMoyenne(const MaillageT& maillage);
// Largest load minus smallest load.
double ecartCharges(const MaillageT& maillage);
// The common start on the mesh: chains, node sets and sharing lists.
void prepareMeshMigration(MaillageT& maillage);
// The common end: the copy's origins become the entities' new places, and the
// migrated mesh takes the coordinates of the nodes it received.
void termineMeshMigration(MaillageT& maillage, MaillageT& copie);

} // namespace KvPartitionnement
