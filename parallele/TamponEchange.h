#pragma once

// petscsys.h first: the MPI calls below then go through PETSc's logged
// wrappers, which count every message and wait in PETSc's communication log
// and skip a message whose datatype size cannot be read.
#include <petscsys.h>

#include "utilitaires/Messages.h"
#include "parallele/ContexteParallele.h"
#include "parallele/PairOO.h"
#include "parallele/Vois.h"

#include <cassert>
#include <climits>
#include <memory>
#include <vector>

namespace KvPartitionnement {

// Message kinds of the neighbour exchanges (last term of donneTag). A new
// exchange that may be in flight at the same time as another one between the
// same two processes takes a kind of its own.
enum GenreMessage {
  genreOctets = 1,       // byte buffers of the boundary-condition fields
  genreEntiers = 2,      // int buffers, PairOO buffers
  genreReelsChamps = 4,  // double buffers of the parallel fields
  genreReels = 5,        // double buffers of the distributed mesh
  genreType = 6,         // buffers with an explicit datatype
  genreTailleNoeuds = 7, // migration: length of the node records
  genreNoeuds = 8,       // migration: node records
  genreElements = 9,     // migration: element records
  // The in-house linear system's interface exchanges (resolution/): set-up
  // lists, node vectors summed onto owners and copied back, diagonal blocks.
  genreListesInterface = 20,
  genreSommeInterface = 21,
  genreCopieInterface = 22,
  genreSommeBlocsInterface = 23,
  genreCopieBlocsInterface = 24
};

// How one value of a buffer travels: its MPI datatype, how many of them make
// one value, and the message kind of the buffer.
template <class T>
struct ValeurEchangee;

template <>
struct ValeurEchangee<int>
{
  static MPI_Datatype type() { return MPI_INT; }
  static constexpr int nbParValeur = 1;
  static constexpr int genre = genreEntiers;
};

template <>
struct ValeurEchangee<double>
{
  static MPI_Datatype type() { return MPI_DOUBLE; }
  static constexpr int nbParValeur = 1;
  static constexpr int genre = genreReels;
};

// Packed bytes (boundary conditions).
template <>
struct ValeurEchangee<char>
{
  static MPI_Datatype type() { return MPI_CHAR; }
  static constexpr int nbParValeur = 1;
  static constexpr int genre = genreOctets;
};

// A pair travels as its two ints (number on the owner, owner).
template <>
struct ValeurEchangee<PairOO<int, int>>
{
  static MPI_Datatype type() { return MPI_INT; }
  static constexpr int nbParValeur = 2;
  static constexpr int genre = genreEntiers;
};

// Requests of the messages posted by one call; every slot starts as
// MPI_REQUEST_NULL, so a message that was not posted is simply complete. A
// receive may carry the element count it was posted with (attendReception):
// its wait then checks that exactly that many arrived.
class RequetesEchange
{
public:
  RequetesEchange() = default;
  RequetesEchange(std::size_t n, MPI_Request valeur) : requetes(n, valeur), attendus(n, -1), sources(n, -1) {}

  MPI_Request& operator[](std::size_t i) { return requetes[i]; }
  MPI_Request* data() { return requetes.data(); }
  std::size_t size() const { return requetes.size(); }
  bool empty() const { return requetes.empty(); }
  void clear()
  {
    requetes.clear();
    attendus.clear();
    sources.clear();
  }
  // Request i is a receive of `compte` elements of `type` from `source`.
  void attendReception(std::size_t i, int compte, MPI_Datatype type, int source)
  {
    attendus[i] = compte;
    sources[i] = source;
    typeRecu = type;
  }
  int attendu(std::size_t i) const { return attendus[i]; }
  int source(std::size_t i) const { return sources[i]; }
  MPI_Datatype type() const { return typeRecu; }

private:
  std::vector<MPI_Request> requetes;
  std::vector<int> attendus; // posted count of each receive, -1 for a send
  std::vector<int> sources;
  MPI_Datatype typeRecu = MPI_DATATYPE_NULL;
};

// Waits for every request of one post, or for the one of a single message
// (the migration records), and empties the array. A receive whose message did
// not hold exactly the posted count ends the job: both sides sized it from
// tables that no longer agree. (A longer message is also a truncation error,
// which the MPI error handler reports; it may already have written past the
// block, which is why the sizes must agree before anything is posted.)
inline void attendreMessage(RequetesEchange& requetes)
{
  if (requetes.empty()) return;
  const std::size_t n = requetes.size();
  std::vector<MPI_Status> statuts(n);
  MPI_Waitall(static_cast<int>(n), requetes.data(), statuts.data());
  for (std::size_t i = 0; i < n; ++i) {
    if (requetes.attendu(i) < 0) continue;
    int recu = -1;
    MPI_Get_count(&statuts[i], requetes.type(), &recu);
    if (recu != requetes.attendu(i))
      ErreurFatale("Erreur : echange entre processus : %d valeurs recues du processus %d, %d attendues (tables de "
                   "voisinage perimees ou differentes d'un processus a l'autre)\n",
                   recu, requetes.source(i), requetes.attendu(i));
  }
  requetes.clear();
}

// One side of a neighbour exchange: one contiguous value array cut into one
// block per neighbour of a Vois. Neighbour i owns the entities
// debuts[i] .. debuts[i + 1] - 1; entity k holds tailleBloc values starting at
// valeurs[tailleBloc * k]. Each block travels as one message.
//
// Calling order of an exchange, so that no process blocks on a send whose
// receive is not posted:
//   1. receiving buffer on the set of the processes that send to this one,
//      sending buffer on the reverse set;
//   2. recevoir() on the receiving buffer;
//   3. fill the sending blocks in the order the receiver expects;
//   4. envoyer() on the sending buffer;
//   5. attendre() the receives, then read the received blocks;
//   6. attendre() the sends;
//   7. destroy both buffers (never before their requests are waited for).
template <class T>
class TamponEchange
{
public:
  // int (kind 2), double (kind 5) and PairOO (kind 2) buffers.
  TamponEchange(int tailleBloc, const Vois& vois)
    : TamponEchange(tailleBloc, vois, ValeurEchangee<T>::type(), ValeurEchangee<T>::nbParValeur,
                    ValeurEchangee<T>::genre)
  {
  }
  // Buffer whose values are one element each of the given datatype (kind 6).
  TamponEchange(int tailleBloc, const Vois& vois, MPI_Datatype type)
    : TamponEchange(tailleBloc, vois, type, 1, genreType)
  {
  }
  // The same over the caller's storage of tailleBloc x (total count) values,
  // which must outlive the buffer's requests: a halo update receives straight
  // into the ghost rows of the caller's array.
  TamponEchange(int tailleBloc, const Vois& vois, MPI_Datatype type, T* stockage)
    : TamponEchange(tailleBloc, vois, type, 1, genreType, nullptr, stockage)
  {
  }
  // The same buffer with nombres[i] entities for neighbour i instead of the
  // set's own counts (one count per neighbour of the set). The counts often
  // come from other processes: they are checked like the set's.
  TamponEchange(int tailleBloc, const int* nombres, const Vois& vois)
    : TamponEchange(tailleBloc, vois, ValeurEchangee<T>::type(), ValeurEchangee<T>::nbParValeur,
                    ValeurEchangee<T>::genre, nombres)
  {
  }
  ~TamponEchange() = default;
  TamponEchange(const TamponEchange&) = delete;
  TamponEchange& operator=(const TamponEchange&) = delete;

  int debutBloc(int i) const { return debuts[i]; }
  int nbEntites(int i) const { return debuts[i + 1] - debuts[i]; }
  int donneTailleBloc() const { return tailleBloc; }
  int donneNbVoisins() const { return nbVoisins; }
  // Values of entity k (from 0 over all blocks).
  T* entite(int k)
  {
    assert(k >= 0 && k < debuts[nbVoisins]);
    return donnees + static_cast<std::ptrdiff_t>(tailleBloc) * k;
  }
  // Values of entity k of neighbour i's block.
  T* entite(int i, int k)
  {
    assert(k >= 0 && k < nbEntites(i));
    return entite(debuts[i] + k);
  }
  T* donneValeurs() { return donnees; }

  // Posts one non-blocking receive per neighbour, in set order, into its
  // block, with the tag donneTag(neighbour, own rank, kind). Empty blocks are
  // posted too. No request without neighbours.
  RequetesEchange recevoir() { return poste(false); }
  // The same with sends from each block, tag donneTag(own rank, neighbour, kind).
  RequetesEchange envoyer() { return poste(true); }
  // Names of the typed buffer's operations.
  RequetesEchange recevoirType() { return poste(false); }
  RequetesEchange envoyerType() { return poste(true); }

  // Waits for every request of one post and empties the array; nothing to do
  // without neighbours. Each received block must hold exactly its posted size.
  void attendre(RequetesEchange& requetes) const { attendreMessage(requetes); }

private:
  TamponEchange(int taille, const Vois& ensemble, MPI_Datatype type, int parValeur, int genreMessage,
                const int* nombres = nullptr, T* stockage = nullptr)
    : tailleBloc(taille),
      nbVoisins(ensemble.donneNbVois()),
      debuts(new int[ensemble.donneNbVois() + 1]),
      vois(&ensemble),
      typeMpi(type),
      nbParValeur(parValeur),
      genre(genreMessage)
  {
    // The counts may come from other processes (reverse sets): a negative one
    // or a total that no message count can hold is refused before any
    // allocation or offset is computed from it.
    if (tailleBloc < 0) ErreurFatale("Erreur : tampon d'echange : taille de bloc %d negative\n", tailleBloc);
    debuts[0] = 0;
    long long total = 0;
    for (int i = 0; i < nbVoisins; ++i) {
      const int n = nombres ? nombres[i] : ensemble.donneNombre(i);
      total += n;
      if (n < 0 || total * tailleBloc * nbParValeur > INT_MAX)
        ErreurFatale("Erreur : tampon d'echange : %d entites annoncees pour le processus %d (total %lld)\n", n,
                     ensemble.donneVoisin(i), total);
      debuts[i + 1] = static_cast<int>(total);
    }
    // Contents unset: every block is either received or filled before it is
    // sent.
    if (stockage)
      donnees = stockage;
    else if (nbVoisins > 0) {
      valeurs.reset(new T[static_cast<std::size_t>(total) * tailleBloc + 1]);
      donnees = valeurs.get();
    }
  }

  RequetesEchange poste(bool envoi)
  {
    RequetesEchange requetes(static_cast<std::size_t>(nbVoisins), MPI_REQUEST_NULL);
    if (nbVoisins == 0) return requetes;
    if (!contexteParallele) ErreurFatale("Erreur : un echange entre processus demande le contexte parallele\n");
    const int moi = contexteParallele->donneRang();
    const MPI_Comm communicateur = contexteParallele->donneCommunicateur();
    for (int i = 0; i < nbVoisins; ++i) {
      const int p = vois->donneVoisin(i);
      assert(p >= 0 && p < contexteParallele->donneNbProcesseurs());
      const int compte = tailleBloc * nbEntites(i) * nbParValeur;
      T* bloc = donnees + static_cast<std::ptrdiff_t>(tailleBloc) * debuts[i];
      if (envoi)
        MPI_Isend(bloc, compte, typeMpi, p, donneTag(moi, p, compte, genre), communicateur, &requetes[i]);
      else {
        MPI_Irecv(bloc, compte, typeMpi, p, donneTag(p, moi, compte, genre), communicateur, &requetes[i]);
        requetes.attendReception(static_cast<std::size_t>(i), compte, typeMpi, p);
      }
    }
    return requetes;
  }

  int tailleBloc;                 // values per entity
  int nbVoisins;                  // neighbours of the set
  std::unique_ptr<int[]> debuts;  // nbVoisins + 1 entity offsets
  const Vois* vois;               // not owned
  std::unique_ptr<T[]> valeurs;   // own storage: tailleBloc x debuts[nbVoisins]; absent without neighbours
  T* donnees = nullptr;           // the values: own storage or the caller's
  MPI_Datatype typeMpi;           // element type of the messages
  int nbParValeur;                // elements of typeMpi per value
  int genre;                      // message kind
};

// Index of the process p in the set, by linear search (a process has few
// neighbours); ends the job when p is not there, which means that two
// processes built their sets from different sharing tables.
inline int positionVoisin(const Vois& vois, int p)
{
  for (int i = 0; i < vois.donneNbVois(); ++i)
    if (vois.donneVoisin(i) == p) return i;
  ErreurFatale("Erreur : le processus %d n'est pas dans l'ensemble de voisins\n", p);
}

} // namespace KvPartitionnement
