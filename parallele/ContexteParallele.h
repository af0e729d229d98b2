#pragma once

#include "utilitaires/Processus.h"

#include <petscsys.h>

#include <memory>

namespace KvParallelGlobal {
class Architecture;
}
class ManagerDeFichier;
class ContexteParallele;

// The parallel context of this process; null until the entry point builds it.
extern ContexteParallele* contexteParallele;
// The parallel context, for code that cannot run without it: ends the job
// with "Erreur : <demandeur> demande le contexte parallele" when there is none.
const ContexteParallele& contexteRequis(const char* demandeur);

// The one description of the run: own rank, process count, communicator, the
// master and root ranks, and the machine architecture. Building it also sets
// the message-tag rule, which lives exactly as long as the context.
class ContexteParallele {
public:
  // Collective. Kind 0 builds the homogeneous architecture, kind 1 the
  // heterogeneous one; the architecture is measured at once.
  ContexteParallele(int typeArchitecture, MPI_Comm communicateur);
  ~ContexteParallele();
  ContexteParallele(const ContexteParallele&) = delete;
  ContexteParallele& operator=(const ContexteParallele&) = delete;

  int donneRang() const { return rang; }
  int donneNbProcesseurs() const { return nbProcesseurs; }
  MPI_Comm donneCommunicateur() const { return communicateur; }
  int donneMaitre() const { return maitre; }
  int donneRacine() const { return racine; }
  KvParallelGlobal::Architecture* donneArchitecture() const { return architecture.get(); }
  // A duplicate of the communicator that carries nothing but the meeting of
  // the processes before a shared fatal error, so that it can never be taken
  // for a message or a collective of the run.
  MPI_Comm donneCommunicateurArret() const { return communicateurArret; }

  // Replaces the architecture by an unmeasured one: "Homogene", or
  // "Heterogene"/"Hierarchique". Any other name ends the job on every process
  // (status 1) with a message from the master.
  int setArchitecture(const char* nom);
  // Initialises the current architecture from a keyword block (collective).
  int initialiseArchitecture(ManagerDeFichier* bloc);

  // Largest message in bytes that the chunked exchanges post at once (1 MiB
  // unless set); a longer transfer travels over several cycles.
  long long tailleMaxMessage() const { return tailleMessageMax; }
  void fixeTailleMaxMessage(long long octets) { tailleMessageMax = octets; }

private:
  int rang = 0;
  int racine = 0;
  int maitre = 0;
  int nbProcesseurs = 1;
  MPI_Comm communicateur = MPI_COMM_NULL;
  MPI_Comm communicateurArret = MPI_COMM_NULL;
  std::unique_ptr<KvParallelGlobal::Architecture> architecture;
  long long tailleMessageMax = 1LL << 20;
};

// Counters of the exchanges that post their MPI calls themselves: messages
// and bytes posted each way, waits and the requests they covered, and
// reductions. Nothing prints them; they are there for a profile or a test.
struct StatistiquesEchanges {
  long long messagesEnvoyes = 0;
  long long messagesRecus = 0;
  long long octetsEnvoyes = 0;
  long long octetsRecus = 0;
  long long attentes = 0;
  long long requetesAttendues = 0;
  long long collectives = 0;
};
StatistiquesEchanges& statistiquesEchanges();

// Adds nombre x the size of `type` to *compteur and returns 0; returns 1,
// counter unchanged, when the size of the type cannot be had (the caller then
// does not post the message).
int compteOctets(long long* compteur, int nombre, MPI_Datatype type);

// Number of message kinds per ordered pair of processes.
constexpr int nbTypesMessages = 50;

// Sets the process-wide tag rule for `nbProcesseurs` processes whose MPI
// library accepts tags up to `borneTags`: the pair rule below when its largest
// tag fits, else 2000 + kind for every message (MPI already matches messages
// on their sender and communicator). Returns true for the pair rule.
bool construitTablesTags(int nbProcesseurs, long long borneTags = 2147483647LL);
void libereTablesTags();
// True while the pair rule is in force.
bool etiquettesParPaire();

// Tag of a message of kind `type` (0 to 49) from `source` to `destination`:
// 2000 + 50 (source + destination * nbProcesseurs) + type under the pair rule,
// else 2000 + type. The sender passes (own rank, neighbour), the receiver
// (neighbour, own rank), so both compute the same tag. The element count is
// not used.
int donneTag(int source, int destination, int nbElements, int type);

// Largest tag of the pair rule for `nbProcesseurs` processes.
long long plusGrandTag(int nbProcesseurs);
