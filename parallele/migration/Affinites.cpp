// Affinity strategies of a migration step. Every strategy follows one frame:
// post a receive of each candidate's record, build and send this process's
// record to each candidate, wait for the records, compute the affinities,
// wait for the sends. The interface terms are gathered in one pass over the
// connectivity and one over the sharing lists for all candidates at once, in
// the order a per-candidate scan would add them, so the sums come out the
// same and the cost stays linear in the mesh whatever the candidate count.

// petscsys.h first: the MPI calls then go through PETSc's logged wrappers.
#include <petscsys.h>

#include "parallele/migration/Affinites.h"

#include "utilitaires/Messages.h"
#include "parallele/ContexteParallele.h"
#include "parallele/ListeChainee.h"
#include "parallele/MaillageT.h"
#include "parallele/PairOO.h"
#include "parallele/migration/ParametresAction.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace KvPartitionnement {

namespace {

using Paire = PairOO<int, int>;

// Records and corrections cross between the same pair of processes on one communicator in
// amitieCapacites, so the corrections need their own tag: with a shared one, a one-float
// correction could match a receive meant for a record of ints.
constexpr int etiquetteAmities = 25;
constexpr int etiquetteOrphelins = 39;
constexpr int etiquetteCorrections = 35;

// One term of an affinity: computed in double, rounded, then added.
inline void ajoute(float& somme, double terme) { somme += static_cast<float>(terme); }

// The 32-bit value of a wrapping sum (two's complement), without relying on
// signed overflow.
inline int enSigne(std::uint32_t v)
{
  // The upper half of the unsigned range maps to the negatives: 0xffffffff gives ~v = 0, hence -1,
  // and 0x80000000 gives -2147483647 - 1, the lowest int, with no step leaving the signed range.
  return v <= 0x7fffffffu ? static_cast<int>(v) : -static_cast<int>(~v) - 1;
}

// The arguments widen to 64 bits before the subtraction, so the gap between two arbitrary ints
// cannot overflow.
inline long long ecart(long long x, long long y) { return x > y ? x - y : y - x; }

// The listings of each rank in the candidate list: a rank listed twice has
// two indices, ascending.
class IndexCandidats
{
public:
  // Stores (rank, position) pairs and sorts them, so that equal ranks lie side by side with
  // positions ascending. Candidates {4, 2, 4} become (2,1), (4,0), (4,2). Ranks are not
  // range-checked here; the Cadre constructor does that.
  IndexCandidats(int n, const int* candidats)
  {
    tries.reserve(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) tries.emplace_back(candidats[k], k);
    std::sort(tries.begin(), tries.end());
  }
  // f(k) for every listing k of the rank, in list order.
  template <class F>
  void pourChaque(int rang, F f) const
  {
    for (auto it = debut(rang); it != tries.end() && it->first == rang; ++it) f(it->second);
  }
  // Last listing of the rank, -1 when it is not listed.
  int derniere(int rang) const
  {
    // Positions arrive ascending, so the last assignment wins: with candidates {4, 2, 4}, rank 4
    // gives 2 and rank 3 leaves -1.
    int k = -1;
    pourChaque(rang, [&](int j) { k = j; });
    return k;
  }

private:
  std::vector<std::pair<int, int>>::const_iterator debut(int rang) const
  {
    // Positions start at 0, so (rang, -1) sorts before every listing of the rank and the search
    // lands on its first one. For an unlisted rank it lands on a larger rank or the end, and
    // pourChaque then makes no call.
    return std::lower_bound(tries.begin(), tries.end(), std::make_pair(rang, -1));
  }
  std::vector<std::pair<int, int>> tries;
};

// What the strategies read of the mesh, checked once.
class Donnees
{
public:
  // Keeps raw pointers obtained from the mesh and copies none of the tables, so the mesh must
  // outlive this object and its tables must stay in place while a strategy runs.
  Donnees(const MaillageT& m, const char* nom)
      : nom(nom), me(m.donneRang()), E(m.donneNbEntites(ELEMENTS)), N(m.donneNbNoeuds()), V(m.donneNbSommets()),
        nG(m.nbNoeudsRecouvrement()), t(m.connectivite()), equi(m.noeudsRecouvrement()), Q(m.donneQualiteN()),
        Qg(m.donneQualiteNoeudsExternes()), PoidE(m.donnePoidE()), PoidN(m.donnePoidN()),
        e(m.donneNbElementsParNoeud()), eg(m.donneNbElementsParNoeudExterne()), procs(m.donneProcsNoeuds()),
        comptes(m.donneCorrespondances()), listesExternes(m.donneListesNoeudsExternes()),
        effectifsExternes(m.donneListesNbElementsExternes())
  {
    // Shifts the base so that PoidN[i] takes a node number: with a first index of 1 nothing moves,
    // with 0 node 1 reads the first entry. The null test comes first because a shifted null
    // pointer would no longer look absent to poidsNoeud.
    if (PoidN) PoidN += m.donnePremierIndice() - 1; // by node number
    // A process with no element may have no connectivity: the loops over E * V entries then run
    // zero times and never touch t.
    if (E > 0 && !t) ErreurFatale("Erreur : %s : le maillage n'a pas de connectivite\n", nom);
    // Sharing lists from the current node sets, when any process holds a node.
    m.verifieTopologieNoeuds(nom, true);
  }

  // The per-node element counts (chains) and, with `externes`, the ghosts'.
  void exigeEffectifs(bool externes) const
  {
    // The optional tables are demanded by the strategies that read them, not by the constructor,
    // so a strategy that does without them still runs on a mesh that lacks them. Passing
    // `externes` adds the ghost table to the demand.
    if (N > 0 && !e)
      ErreurFatale("Erreur : %s : les effectifs des noeuds n'existent pas (prepareMigration)\n", nom);
    if (externes && nG > 0 && !eg)
      ErreurFatale("Erreur : %s : les effectifs des noeuds fantomes n'existent pas (prepareMigration)\n", nom);
  }
  void exigeQualitesExternes() const
  {
    // Must be called before qualiteExterne, which reads Qg with no null test. A process without
    // ghosts passes even when the table is absent.
    if (nG > 0 && !Qg)
      ErreurFatale("Erreur : %s : les qualites des noeuds fantomes n'existent pas (echangePoidsNoeudsExternes)\n",
                   nom);
  }
  void exigeListesExternes() const
  {
    // Both tables are required together because they are walked in parallel, one giving the
    // processes and the other their element counts.
    if (nG > 0 && (!listesExternes || !effectifsExternes))
      ErreurFatale("Erreur : %s : les listes des noeuds fantomes n'existent pas (construitListesNoeudsExternes)\n",
                   nom);
  }

  // An absent quality table means quality 1 everywhere, which makes the terms in (quality - 1)
  // vanish.
  int qualite(int i) const { return Q ? Q[i] : 1; }
  // Without a weight table each element weighs 1, so the weight sum is simply E; poidsNoeud does
  // the same for N.
  int poidsElement(int j) const { return PoidE ? PoidE[j] : 1; }
  int poidsNoeud(int i) const { return PoidN ? PoidN[i] : 1; }
  // Ghost position of a vertex owned elsewhere; ends the job when the ghost
  // list does not hold it (stale list).
  int position(Paire s) const
  {
    // The result is a zero-based position in equi that also indexes Qg, eg and the ghost lists. A
    // negative result means not found and has to be caught before it is used as an index.
    const int g = rechercheDichotomiquePaire(s, nG, equi);
    if (g < 0)
      ErreurFatale("Erreur : %s : le sommet <%d %d> n'est pas un noeud fantome du processus %d\n", nom, s.numero,
                   s.proc, me);
    return g;
  }
  int qualiteExterne(Paire s) const { return Qg[position(s)]; }

  // f(k, s) for every vertex entry s and every listing k of its owner, in
  // connectivity order.
  template <class F>
  void pourEntrees(const IndexCandidats& index, F f) const
  {
    // The product is formed in ptrdiff_t because E * V may pass the int range: 600 million
    // elements of 4 vertices make 2.4 billion entries.
    const std::ptrdiff_t total = static_cast<std::ptrdiff_t>(E) * V;
    for (std::ptrdiff_t x = 0; x < total; ++x) {
      const Paire s = t[x];
      // Entries owned here are skipped. A foreign vertex is reported once per element that uses
      // it, so one ghost touched by three local elements gives its owner three calls.
      if (s.proc != me) index.pourChaque(s.proc, [&](int k) { f(k, s); });
    }
  }
  // f(k, i, c) for every sharing (own node i, process q of its list, q's
  // element count c) and every listing k of q, nodes ascending.
  template <class F>
  void pourPartages(const IndexCandidats& index, F f) const
  {
    // With no sharing table there are no shared nodes to report, so the pass adds nothing and is
    // not an error.
    if (!procs) return;
    for (int i = 1; i <= N; ++i) {
      // The counts are demanded only once a node with a non-empty sharing list turns up, so a mesh
      // without shared nodes needs none.
      if (procs[i] && !comptes)
        ErreurFatale("Erreur : %s : les effectifs des noeuds partages n'existent pas (calculeCorrespondances)\n",
                     nom);
      const NoeudListe* c = procs[i] ? comptes[i] : nullptr;
      // The two lists run in lockstep, the count at one place belonging to the process at the same
      // place. The check on c inside the loop comes before its use, which also keeps the loop step
      // from following a null pointer.
      for (const NoeudListe* q = procs[i]; q; q = q->suivant, c = c->suivant) {
        if (!c)
          ErreurFatale("Erreur : %s : le noeud %d a moins d'effectifs que de processus partageurs "
                       "(calculeCorrespondances)\n", nom, i);
        const int compte = c->valeur;
        index.pourChaque(q->valeur, [&](int k) { f(k, i, compte); });
      }
    }
  }
  // f(k, i) for every entry of the sharing list of own node i whose process
  // is listed (no count needed).
  template <class F>
  void pourProcessusNoeud(const IndexCandidats& index, int i, F f) const
  {
    // Reads the process list alone, so callers need neither the counts nor the check that goes
    // with them. Node i must lie in 1..N.
    if (!procs) return;
    for (const NoeudListe* q = procs[i]; q; q = q->suivant) index.pourChaque(q->valeur, [&](int k) { f(k); });
  }

  // Weight sums in wrapping 32-bit arithmetic.
  int sommePoidsElements() const
  {
    // Unsigned addition wraps modulo 2^32 by definition, so a total of 2147483648 comes out as
    // -2147483648 instead of being undefined behaviour.
    std::uint32_t s = 0;
    for (int j = 0; j < E; ++j) s += static_cast<std::uint32_t>(poidsElement(j));
    return enSigne(s);
  }
  int sommePoidsNoeuds() const
  {
    std::uint32_t s = 0;
    for (int i = 1; i <= N; ++i) s += static_cast<std::uint32_t>(poidsNoeud(i));
    return enSigne(s);
  }

  // Only the pointer is kept, for the error messages; the strategies pass string literals, which
  // outlive the object.
  const char* nom;
  // Own nodes are numbered from 1 to N, while elements and ghosts count from 0. Mixing the two
  // conventions shifts a table by one.
  int me, E, N, V, nG;
  // Element j occupies the V consecutive entries from j * V, each naming a vertex by its number
  // and its owning process.
  const Paire* t;
  // The ghosts as (number, process) pairs; the search in position relies on their order.
  const Paire* equi;
  const int* Q;  // by node number
  const int* Qg; // by ghost position
  const int* PoidE;
  const int* PoidN; // by node number
  const int* e;     // own elements around each own node
  const int* eg;    // own elements around each ghost
  // Indexed by own node number; a null entry means that the node is shared with nobody. comptes
  // has the same layout, list element for list element.
  NoeudListe** procs;
  NoeudListe** comptes;
  // Indexed by ghost position from 0, unlike procs and comptes; effectifsExternes runs parallel to
  // it.
  NoeudListe** listesExternes;
  NoeudListe** effectifsExternes;
};

// The records of one strategy: L ints to and from each candidate.
class Cadre
{
public:
  // Sizes all buffers once, since MPI holds their addresses while messages are pending. Requests
  // start as MPI_REQUEST_NULL, which a wait treats as already complete. Every candidate rank is
  // checked against the process count before any message is posted.
  Cadre(const char* nom, int n, const int* candidats, int L, int etiquette)
      : nom(nom), n(n), L(L), etiquette(etiquette), candidats(candidats), comm(contexteRequis(nom).donneCommunicateur()),
        envoyes(static_cast<std::size_t>(n) * L, 0), recus(static_cast<std::size_t>(n) * (L + 1), 0),
        receptions(static_cast<std::size_t>(n), MPI_REQUEST_NULL), envois(static_cast<std::size_t>(n), MPI_REQUEST_NULL)
  {
    const int P = contexteParallele->donneNbProcesseurs();
    for (int k = 0; k < n; ++k)
      if (candidats[k] < 0 || candidats[k] >= P)
        ErreurFatale("Erreur : %s : candidat %d hors des processus 0..%d\n", nom, candidats[k], P - 1);
  }
  // A copy would hold the same pending requests with different buffers, so two objects would wait
  // for one set of messages.
  Cadre(const Cadre&) = delete;
  Cadre& operator=(const Cadre&) = delete;

  // The record must be complete before envoyer and stay untouched until attendreEnvois returns,
  // because the non-blocking send may still be reading it.
  int* envoi(int k) { return &envoyes[static_cast<std::size_t>(k) * L]; }
  // Received records lie L + 1 ints apart, not L as in envoi, and hold meaningful values only
  // after attendreReceptions.
  const int* recu(int k) const { return &recus[static_cast<std::size_t>(k) * (L + 1)]; }

  // One more int of room per record: a longer record is reported below
  // instead of being truncated.
  void recevoir()
  {
    // With L = 3 each receive has room for 4 ints, so a 4-int record arrives whole and its count
    // shows the mismatch. The exchange must be mutual: a candidate that sends no record here with
    // this tag leaves attendreReceptions waiting. Receives for a rank listed twice match its
    // messages in posting order.
    for (int k = 0; k < n; ++k)
      MPI_Irecv(&recus[static_cast<std::size_t>(k) * (L + 1)], L + 1, MPI_INT, candidats[k], etiquette, comm,
                &receptions[k]);
  }
  void envoyer()
  {
    // The sends do not block, so two processes that are each other's candidates can both send
    // first without waiting on one another.
    for (int k = 0; k < n; ++k) MPI_Isend(envoi(k), L, MPI_INT, candidats[k], etiquette, comm, &envois[k]);
  }
  void attendreReceptions()
  {
    // The statuses are kept because the received length can be read only from them; a short record
    // would otherwise leave zeros that pass for data.
    std::vector<MPI_Status> statuts(static_cast<std::size_t>(n));
    MPI_Waitall(n, receptions.data(), statuts.data());
    for (int k = 0; k < n; ++k) {
      int compte = -1;
      MPI_Get_count(&statuts[k], MPI_INT, &compte);
      if (compte != L)
        ErreurFatale("Erreur : %s : enregistrement de %d entiers recu du processus %d, %d attendus\n", nom, compte,
                     candidats[k], L);
    }
  }
  // Must run before the object is destroyed, as the send buffers go with it. Lengths were checked
  // on the receiving side, so the statuses are of no use here.
  void attendreEnvois() { MPI_Waitall(n, envois.data(), MPI_STATUSES_IGNORE); }

  // The candidates' element and node counts (the first two fields).
  void effectifs(int*& elements, int*& noeuds) const
  {
    // Both arrays come from new[] and pass to the caller, in candidate order. The records must
    // have at least two fields, so a strategy with L = 1 cannot use this method.
    elements = new int[static_cast<std::size_t>(n)];
    noeuds = new int[static_cast<std::size_t>(n)];
    for (int k = 0; k < n; ++k) {
      elements[k] = recu(k)[0];
      noeuds[k] = recu(k)[1];
    }
  }
  // A further field of every candidate's record, into a new array.
  int* champ(int f) const
  {
    // The field number must be below L: slot L exists in the buffer but is only the spare room for
    // detecting long records.
    int* valeurs = new int[static_cast<std::size_t>(n)];
    for (int k = 0; k < n; ++k) valeurs[k] = recu(k)[f];
    return valeurs;
  }

private:
  const char* nom;
  int n, L, etiquette;
  const int* candidats;
  MPI_Comm comm;
  std::vector<int> envoyes, recus;
  std::vector<MPI_Request> receptions, envois;
};

// A new table of n affinities, each the load terms a|E - Ek|, a|N - Nk|.
float* termesCharge(const Cadre& cadre, int n, const Donnees& d, double a)
{
  // Requires the records to be received, with the element count in field 0 and the node count in
  // field 1. For a = 0.5, E = 100 against 140 and N = 60 against 50, the terms are 20 and 5,
  // giving 25. The new[] array belongs to the caller.
  float* amities = new float[static_cast<std::size_t>(n)];
  for (int k = 0; k < n; ++k) {
    amities[k] = 0.0f;
    ajoute(amities[k], a * static_cast<double>(ecart(d.E, cadre.recu(k)[0])));
    ajoute(amities[k], a * static_cast<double>(ecart(d.N, cadre.recu(k)[1])));
  }
  return amities;
}

// Records holding E, N and, when given, one more field per candidate.
void remplitEnregistrements(Cadre& cadre, int n, const Donnees& d, const std::vector<int>* champ)
{
  // With an extra field the frame must have been built with at least 3 ints per record, or r[2]
  // would fall into the next candidate's record.
  for (int k = 0; k < n; ++k) {
    int* r = cadre.envoi(k);
    r[0] = d.E;
    r[1] = d.N;
    if (champ) r[2] = (*champ)[k];
  }
}

void sortiesVides(int*& elements, int*& noeuds)
{
  elements = nullptr;
  noeuds = nullptr;
}

// Codes 0 and 14 (b = 0): E, N exchanged, then the load terms and, for code
// 0, the interface terms.
float* chargeEtInterface(const char* nom, double a, double b, bool interface, bool ponderee, int n,
                         const int* candidats, int*& elements, int*& noeuds, const MaillageT& m)
{
  // The outputs are cleared before the early return, so a call without candidates leaves null
  // pointers and not the caller's old values.
  sortiesVides(elements, noeuds);
  if (n == 0) return nullptr;
  const Donnees d(m, nom);
  const IndexCandidats index(n, candidats);
  Cadre cadre(nom, n, candidats, 2, etiquetteAmities);
  cadre.recevoir();
  remplitEnregistrements(cadre, n, d, nullptr);
  cadre.envoyer();
  cadre.attendreReceptions();
  cadre.effectifs(elements, noeuds);
  // When ponderee is false, weight 1 replaces a and the result is the plain gap |E - Ek| + |N -
  // Nk|. The unique_ptr holds the table until release hands it to the caller.
  std::unique_ptr<float[]> amities(termesCharge(cadre, n, d, ponderee ? a : 1.0));
  if (interface) {
    // Each foreign vertex entry adds b to its owner, then each sharing adds b times the sharer's
    // element count. With b = 2, three entries and one shared node with 4 elements on the other
    // side, the sum is 6 + 8 = 14. Swapping the two passes could change the float rounding.
    d.pourEntrees(index, [&](int k, Paire) { ajoute(amities[k], b); });
    d.pourPartages(index, [&](int k, int, int c) { ajoute(amities[k], b * c); });
  }
  cadre.attendreEnvois();
  return amities.release();
}

// Codes 1 and 5: an interface score per candidate, exchanged.
float* interfaceScore(const char* nom, bool penalisee, double a, double b, int n, const int* candidats,
                      int*& elements, int*& noeuds, const MaillageT& m)
{
  sortiesVides(elements, noeuds);
  if (n == 0) return nullptr;
  const Donnees d(m, nom);
  // The score compares each sharer's count with the local count e[i], so that table must exist
  // before the pass.
  d.exigeEffectifs(false);
  const IndexCandidats index(n, candidats);
  Cadre cadre(nom, n, candidats, 3, etiquetteAmities);
  cadre.recevoir();
  // Wrapping 32-bit sums: the score of a heavily shared interface may pass
  // 2^31.
  std::vector<std::uint32_t> score(static_cast<std::size_t>(n), 0);
  // Counts compare the elements each side has around the shared node. With quality 1, a sharer
  // count of 3 against 2 here scores 22500 when penalised and 3 otherwise; 2 against 2 scores 2
  // when penalised and 0 otherwise.
  d.pourPartages(index, [&](int k, int i, int c) {
    const std::uint32_t q = static_cast<std::uint32_t>(d.qualite(i));
    const std::uint32_t uc = static_cast<std::uint32_t>(c);
    if (penalisee)
      score[k] += (c > d.e[i] ? 7500u * uc : uc) * q;
    else if (c > d.e[i])
      score[k] += uc * q;
  });
  std::vector<int> envoye(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    envoye[k] = enSigne(score[k]);
    // A penalised score that reads as negative is replaced by the largest int before sending, so
    // both processes work with the same capped value. The other variant sends the wrapped value as
    // it is.
    if (penalisee && envoye[k] < 0) envoye[k] = 2147483647;
  }
  remplitEnregistrements(cadre, n, d, &envoye);
  cadre.envoyer();
  cadre.attendreReceptions();
  cadre.effectifs(elements, noeuds);
  std::unique_ptr<float[]> amities(termesCharge(cadre, n, d, a));
  for (int k = 0; k < n; ++k) {
    // Adds the score the candidate computed for this process and the one computed here for it, so
    // the affinity takes in both views of the interface.
    ajoute(amities[k], b * cadre.recu(k)[2]);
    ajoute(amities[k], b * envoye[k]);
  }
  cadre.attendreEnvois();
  return amities.release();
}

// Codes 3 and 18: quality counts exchanged, quality-less-one interface terms.
float* qualite(const char* nom, bool sommeQualites, double a, double b, const ParametresAction18* unique, int n,
               const int* candidats, int*& elements, int*& noeuds, int*& comptesPropres, int*& comptesCandidats,
               const MaillageT& m)
{
  sortiesVides(elements, noeuds);
  comptesPropres = nullptr;
  comptesCandidats = nullptr;
  if (n == 0) return nullptr;
  const Donnees d(m, nom);
  // The vertex entries below read ghost qualities, so the table is checked before any message is
  // posted.
  d.exigeQualitesExternes();
  const IndexCandidats index(n, candidats);
  Cadre cadre(nom, n, candidats, 3, etiquetteAmities);
  cadre.recevoir();
  std::vector<std::uint32_t> compte(static_cast<std::size_t>(n), 0);
  d.pourPartages(index, [&](int k, int i, int c) {
    const int q = d.qualite(i);
    // Only nodes of quality above 1 count. With quality 4 and a sharer count of 3, the summing
    // variant adds 3 * 3 = 9 and the counting variant adds 1.
    if (q > 1)
      compte[k] += sommeQualites ? static_cast<std::uint32_t>(q - 1) * static_cast<std::uint32_t>(c) : 1u;
  });
  std::vector<int> envoye(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) envoye[k] = enSigne(compte[k]);
  remplitEnregistrements(cadre, n, d, &envoye);
  cadre.envoyer();
  cadre.attendreReceptions();
  cadre.effectifs(elements, noeuds);
  // The caller needs an array of its own: envoye is local and disappears on return.
  comptesPropres = new int[static_cast<std::size_t>(n)];
  std::copy(envoye.begin(), envoye.end(), comptesPropres);
  comptesCandidats = cadre.champ(2);
  std::unique_ptr<float[]> amities(termesCharge(cadre, n, d, a));
  // Ghost vertices use the ghost quality and own shared nodes the local one. Quality 1 contributes
  // nothing in either pass, so an interface of such nodes leaves only the load terms.
  d.pourEntrees(index, [&](int k, Paire s) { ajoute(amities[k], b * (d.qualiteExterne(s) - 1)); });
  d.pourPartages(index, [&](int k, int i, int c) { ajoute(amities[k], b * (d.qualite(i) - 1) * c); });
  // Runs after all terms are added, so a candidate that is not allowed ends at exactly 0 whatever
  // its load and interface gave. A null `unique` skips the step.
  if (unique)
    for (int k = 0; k < n; ++k)
      if (!unique->autorise(candidats[k])) amities[k] = 0.0f;
  cadre.attendreEnvois();
  return amities.release();
}

// Means over all processes of float(x), one reduction each, divided in single
// precision.
double moyenne(float x, float diviseur, MPI_Comm comm)
{
  // A collective call: every process of the communicator has to reach it, in the same order as its
  // other reductions. Single precision keeps 24 significant bits, so a sum such as 16777217 is
  // rounded to 16777216.
  float somme = 0.0f;
  MPI_Allreduce(&x, &somme, 1, MPI_FLOAT, MPI_SUM, comm);
  return static_cast<double>(somme / diviseur);
}

// Codes 8 and 10: weight sums exchanged, quality interface terms, two means.
float* poids(const char* nom, bool moinsUn, double a, double b, int n, const int* candidats, int*& elements,
             int*& noeuds, int*& poidsElements, int*& poidsNoeuds, double& moyennePoidsElements,
             double& moyennePoidsNoeuds, const MaillageT& m)
{
  sortiesVides(elements, noeuds);
  poidsElements = nullptr;
  poidsNoeuds = nullptr;
  const MPI_Comm comm = contexteRequis(nom).donneCommunicateur();
  const int P = contexteParallele->donneNbProcesseurs();
  std::unique_ptr<float[]> amities;
  int PE = 0, PN = 0;
  // Nothing is exchanged in this branch and the four output arrays stay null, as does the returned
  // table, but PE and PN are still needed by the reductions after it.
  if (n == 0) {
    // No candidate: this process still weighs in the means.
    const Donnees d(m, nom);
    PE = d.sommePoidsElements();
    PN = d.sommePoidsNoeuds();
  } else {
    const Donnees d(m, nom);
    d.exigeQualitesExternes();
    const IndexCandidats index(n, candidats);
    Cadre cadre(nom, n, candidats, 4, etiquetteAmities);
    cadre.recevoir();
    PE = d.sommePoidsElements();
    PN = d.sommePoidsNoeuds();
    for (int k = 0; k < n; ++k) {
      int* r = cadre.envoi(k);
      r[0] = d.E;
      r[1] = d.N;
      // The sums use fields 2 and 3 because effectifs expects the element and node counts in the
      // first two.
      r[2] = PE;
      r[3] = PN;
    }
    cadre.envoyer();
    cadre.attendreReceptions();
    cadre.effectifs(elements, noeuds);
    poidsElements = cadre.champ(2);
    poidsNoeuds = cadre.champ(3);
    // Subtracted from each quality: for quality 3, sharer count 2 and b = 1, the term is 6 when u
    // is 0 and 4 when u is 1.
    const int u = moinsUn ? 1 : 0;
    amities.reset(new float[static_cast<std::size_t>(n)]);
    for (int k = 0; k < n; ++k) {
      amities[k] = 0.0f;
      // The load gap is taken between weight sums, not between counts as in termesCharge; the
      // counts are still exchanged, but only as outputs.
      ajoute(amities[k], a * static_cast<double>(ecart(PE, poidsElements[k])));
      ajoute(amities[k], a * static_cast<double>(ecart(PN, poidsNoeuds[k])));
    }
    d.pourEntrees(index, [&](int k, Paire s) { ajoute(amities[k], b * (d.qualiteExterne(s) - u)); });
    d.pourPartages(index, [&](int k, int i, int c) { ajoute(amities[k], b * (d.qualite(i) - u) * c); });
    cadre.attendreEnvois();
  }
  // Both branches lead here. If a process without candidates returned early, the others would wait
  // in the reduction for ever.
  moyennePoidsElements = moyenne(static_cast<float>(PE), static_cast<float>(P), comm);
  moyennePoidsNoeuds = moyenne(static_cast<float>(PN), static_cast<float>(P), comm);
  return amities.release();
}

} // namespace

float* amitieCharge(double a, double b, int n, const int* candidats, int*& elements, int*& noeuds,
                    const MaillageT& m)
{
  return chargeEtInterface("amitieCharge", a, b, true, true, n, candidats, elements, noeuds, m);
}

float* amitieEcartBrut(double a, double b, int n, const int* candidats, int*& elements, int*& noeuds,
                       const MaillageT& m)
{
  // With both flags false neither a nor b has any effect: the result is the unweighted load gap.
  return chargeEtInterface("amitieEcartBrut", a, b, false, false, n, candidats, elements, noeuds, m);
}

float* amitieInterfacePenalisee(double a, double b, int n, const int* candidats, int*& elements, int*& noeuds,
                                const MaillageT& m)
{
  return interfaceScore("amitieInterfacePenalisee", true, a, b, n, candidats, elements, noeuds, m);
}

float* amitieInterfaceDominante(double a, double b, int n, const int* candidats, int*& elements, int*& noeuds,
                                const MaillageT& m)
{
  return interfaceScore("amitieInterfaceDominante", false, a, b, n, candidats, elements, noeuds, m);
}

float* amitieProduit(double a, double b, int n, const int* candidats, int*& elements, int*& noeuds,
                     const MaillageT& m)
{
  const char* nom = "amitieProduit";
  sortiesVides(elements, noeuds);
  if (n == 0) return nullptr;
  const Donnees d(m, nom);
  const IndexCandidats index(n, candidats);
  Cadre cadre(nom, n, candidats, 2, etiquetteAmities);
  cadre.recevoir();
  remplitEnregistrements(cadre, n, d, nullptr);
  cadre.envoyer();
  cadre.attendreReceptions();
  cadre.effectifs(elements, noeuds);
  std::unique_ptr<float[]> amities(termesCharge(cadre, n, d, a));
  // For b = 0 the interface sums would all be 0 and wipe out the load terms, so the product is
  // skipped and the load gap stands alone.
  if (b != 0.0) {
    // The interface is summed apart from the load because the two are multiplied at the end: load
    // 10 and interface 4 give 40. A candidate with no common interface gets 0, however large its
    // load gap.
    std::vector<float> interface(static_cast<std::size_t>(n), 0.0f);
    d.pourEntrees(index, [&](int k, Paire) { ajoute(interface[k], b); });
    d.pourPartages(index, [&](int k, int, int c) { ajoute(interface[k], b * c); });
    for (int k = 0; k < n; ++k) amities[k] = amities[k] * interface[k];
  }
  cadre.attendreEnvois();
  return amities.release();
}

float* amitieQualite(double a, double b, int n, const int* candidats, int*& elements, int*& noeuds,
                     int*& comptesPropres, int*& comptesCandidats, const MaillageT& m)
{
  return qualite("amitieQualite", false, a, b, nullptr, n, candidats, elements, noeuds, comptesPropres,
                 comptesCandidats, m);
}

float* amitieQualiteUneSeuleFois(double a, double b, const ParametresAction* parametres, int n,
                                 const int* candidats, int*& elements, int*& noeuds, int*& comptesPropres,
                                 int*& comptesCandidats, const MaillageT& m)
{
  // Without the once-only flags no candidate is excluded.
  const ParametresAction18* unique = dynamic_cast<const ParametresAction18*>(parametres);
  // A null parametres also gives a null `unique`, as dynamic_cast passes null through. The true
  // flag selects the sum of (quality - 1) times count as the exchanged value.
  return qualite("amitieQualiteUneSeuleFois", true, a, b, unique, n, candidats, elements, noeuds, comptesPropres,
                 comptesCandidats, m);
}

float* amitieEquilibreNoeuds(double a, double b, int n, const int* candidats, int*& elements, int*& noeuds,
                             const MaillageT& m)
{
  const char* nom = "amitieEquilibreNoeuds";
  sortiesVides(elements, noeuds);
  if (n == 0) return nullptr;
  const Donnees d(m, nom);
  // This strategy reads the most optional tables: the counts of own nodes and ghosts, the ghost
  // qualities and the ghost lists. All are checked before the first receive is posted.
  d.exigeEffectifs(true);
  d.exigeQualitesExternes();
  d.exigeListesExternes();
  const IndexCandidats index(n, candidats);
  Cadre cadre(nom, n, candidats, 2, etiquetteAmities);
  cadre.recevoir();
  remplitEnregistrements(cadre, n, d, nullptr);
  cadre.envoyer();
  cadre.attendreReceptions();
  cadre.effectifs(elements, noeuds);
  std::unique_ptr<float[]> amities(termesCharge(cadre, n, d, a));
  // ((b q) d) d over the two counts summed in single precision; equal counts
  // give 0, also when both are 0.
  auto terme = [&](int q, int c, int x) {
    const int diff = c - x;
    // Returning early avoids 0/0 when both counts are 0, which would put a NaN into the affinity.
    if (diff == 0) return 0.0;
    const float somme = static_cast<float>(c) + static_cast<float>(x);
    // b leads the product, so everything is computed in double and the square of diff cannot
    // overflow an int. With b = 1, q = 2 and counts 5 and 3, the term is 2 * 2 * 2 / 8 = 1.
    return b * q * diff * diff / static_cast<double>(somme);
  };
  d.pourPartages(index, [&](int k, int i, int c) { ajoute(amities[k], terme(d.qualite(i), c, d.e[i])); });
  // Ghosts get the same term as own nodes, for each listed process in the ghost's sharing list and
  // not just its owner. Positions start at 0 here, against 1 for own nodes.
  for (int g = 0; g < d.nG; ++g) {
    const NoeudListe* c = d.effectifsExternes[g];
    for (const NoeudListe* q = d.listesExternes[g]; q; q = q->suivant, c = c->suivant) {
      if (!c)
        ErreurFatale("Erreur : %s : le noeud fantome %d a moins d'effectifs que de processus "
                     "(construitListesNoeudsExternes)\n", nom, g);
      const int compte = c->valeur;
      index.pourChaque(q->valeur, [&](int k) { ajoute(amities[k], terme(d.Qg[g], compte, d.eg[g])); });
    }
  }
  cadre.attendreEnvois();
  return amities.release();
}

float* amitieMorceaux(int nbMorceaux, int* etiquettesElements, int* etiquettesNoeuds, const int* etiquettesExternes,
                      int seuil, int n, const int* candidats, int*& elements, int*& noeuds, const MaillageT& m)
{
  const char* nom = "amitieMorceaux";
  sortiesVides(elements, noeuds);
  if (n == 0) return nullptr;
  const Donnees d(m, nom);
  const IndexCandidats index(n, candidats);
  Cadre cadre(nom, n, candidats, 3, etiquetteAmities);
  cadre.recevoir();

  const int P = std::max(nbMorceaux, 0);
  // The label arrays are sized by this local element count, which is asked for separately from
  // d.E.
  const int nE = m.nbElementsLocaux();
  // Labels outside 1..P all become 0, meaning no piece, so a stray label can never index past the
  // piece tables.
  auto morceau = [&](int l) { return l >= 1 && l <= P ? l : 0; };

  // Contacts (piece, candidate): every listed sharer of an own node, the
  // owner of a ghost; grouped by piece with a counting sort.
  std::vector<std::pair<int, int>> contacts;
  // An own node gives one contact per listed sharer, so a piece with many nodes shared with one
  // candidate leans towards it. Nodes are labelled by number from 1, ghosts below by position from
  // 0.
  for (int i = 1; i <= d.N; ++i)
    if (const int p = morceau(etiquettesNoeuds[i]))
      d.pourProcessusNoeud(index, i, [&](int k) { contacts.emplace_back(p, k); });
  for (int g = 0; g < d.nG; ++g)
    if (const int p = morceau(etiquettesExternes[g]))
      index.pourChaque(d.equi[g].proc, [&](int k) { contacts.emplace_back(p, k); });
  // Counts go one slot ahead so that the prefix sum leaves the contacts of piece p in
  // debuts[p]..debuts[p + 1] - 1. With P = 2 and contacts (2,0), (1,1), (2,1), the table ends as
  // 0, 0, 1, 3: piece 1 has slot 0, piece 2 slots 1 and 2.
  std::vector<int> debuts(static_cast<std::size_t>(P) + 2, 0);
  for (const auto& c : contacts) ++debuts[c.first + 1];
  for (int p = 1; p <= P + 1; ++p) debuts[p] += debuts[p - 1];
  std::vector<int> parMorceau(contacts.size());
  {
    // The filling advances a copy of the starts, because debuts is still needed as the bounds of
    // each piece.
    std::vector<int> curseur(debuts.begin(), debuts.end() - 1);
    for (const auto& c : contacts) parMorceau[curseur[c.first]++] = c.second;
  }

  // Destination of each piece: the candidate of most contacts, the first
  // listed on ties; one touching nobody goes to the first candidate.
  std::vector<int> destination(static_cast<std::size_t>(P) + 1, -1);
  std::vector<int> nbContacts(static_cast<std::size_t>(n), 0);
  for (int p = 1; p <= P; ++p) {
    // Starting from candidate 0 with 0 contacts gives a piece without contacts its default
    // destination. n is at least 1 here, so candidate 0 exists.
    int meilleur = 0, plus = 0;
    for (int x = debuts[p]; x < debuts[p + 1]; ++x) ++nbContacts[parMorceau[x]];
    for (int x = debuts[p]; x < debuts[p + 1]; ++x) {
      const int k = parMorceau[x];
      // The tie rule compares positions explicitly, so the choice does not depend on the order in
      // which contacts were gathered.
      if (nbContacts[k] > plus || (nbContacts[k] == plus && k < meilleur)) {
        plus = nbContacts[k];
        meilleur = k;
      }
    }
    // Only the counters this piece touched are reset, which keeps the total cost proportional to
    // the contacts and not to pieces times candidates.
    for (int x = debuts[p]; x < debuts[p + 1]; ++x) nbContacts[parMorceau[x]] = 0;
    destination[p] = meilleur;
  }

  // The largest piece and every piece above the threshold stay.
  std::vector<long long> taille(static_cast<std::size_t>(P) + 1, 0);
  // Size is elements plus own nodes; ghosts do not count. Slot 0 collects whatever belongs to no
  // piece and is ignored by the loops that follow.
  for (int j = 0; j < nE; ++j) ++taille[morceau(etiquettesElements[j])];
  for (int i = 1; i <= d.N; ++i) ++taille[morceau(etiquettesNoeuds[i])];
  int plusGrand = 0;
  // The strict comparison keeps the lowest piece number on equal sizes, and plusGrand stays 0 when
  // every piece is empty.
  for (int p = 1; p <= P; ++p)
    if (taille[p] > 0 && (plusGrand == 0 || taille[p] > taille[plusGrand])) plusGrand = p;
  // A piece of exactly `seuil` entities may still leave; one more keeps it here. The largest stays
  // whatever its size, so the process does not give away all its pieces.
  for (int p = 1; p <= P; ++p)
    if (p == plusGrand || taille[p] > seuil) destination[p] = -1;
  std::vector<int> G(static_cast<std::size_t>(n), 0);
  for (int p = 1; p <= P; ++p)
    if (destination[p] >= 0) ++G[destination[p]];

  remplitEnregistrements(cadre, n, d, &G);
  cadre.envoyer();

  // Labels become destinations: the candidate's rank, or -1 (stays).
  auto cible = [&](int l) {
    // Covers both reasons to stay: a label that names no piece and a piece whose destination was
    // set to -1.
    const int p = morceau(l);
    return p != 0 && destination[p] >= 0 ? candidats[destination[p]] : -1;
  };
  // The caller's labels are overwritten in place, so this must come after the contacts and sizes
  // have been taken from them. The ghost labels are only read.
  for (int j = 0; j < nE; ++j) etiquettesElements[j] = cible(etiquettesElements[j]);
  for (int i = 1; i <= d.N; ++i) etiquettesNoeuds[i] = cible(etiquettesNoeuds[i]);

  cadre.attendreReceptions();
  cadre.effectifs(elements, noeuds);
  std::unique_ptr<float[]> amities(new float[static_cast<std::size_t>(n)]);
  for (int k = 0; k < n; ++k) {
    amities[k] = 0.0f;
    // The affinity is the number of pieces bound for the candidate plus the number it announces
    // for this process: 3 one way and 2 the other give 5.
    ajoute(amities[k], G[k]);
    ajoute(amities[k], cadre.recu(k)[2]);
  }
  cadre.attendreEnvois();
  return amities.release();
}

float* amitiePoids(double a, double b, int n, const int* candidats, int*& elements, int*& noeuds,
                   int*& poidsElements, int*& poidsNoeuds, double& moyennePoidsElements,
                   double& moyennePoidsNoeuds, const MaillageT& m)
{
  return poids("amitiePoids", false, a, b, n, candidats, elements, noeuds, poidsElements, poidsNoeuds,
               moyennePoidsElements, moyennePoidsNoeuds, m);
}

float* amitiePoidsQualite(double a, double b, int n, const int* candidats, int*& elements, int*& noeuds,
                          int*& poidsElements, int*& poidsNoeuds, double& moyennePoidsElements,
                          double& moyennePoidsNoeuds, const MaillageT& m)
{
  return poids("amitiePoidsQualite", true, a, b, n, candidats, elements, noeuds, poidsElements, poidsNoeuds,
               moyennePoidsElements, moyennePoidsNoeuds, m);
}

float* amitieDestinations(const int* destinations, int n, const int* candidats, int*& elements, int*& noeuds,
                          const MaillageT& m)
{
  const char* nom = "amitieDestinations";
  sortiesVides(elements, noeuds);
  if (n == 0) return nullptr;
  const Donnees d(m, nom);
  const IndexCandidats index(n, candidats);
  Cadre cadre(nom, n, candidats, 3, etiquetteAmities);
  cadre.recevoir();
  // A destination listed twice counts toward its last listing only.
  std::vector<int> M(static_cast<std::size_t>(n), 0);
  const int nE = m.nbElementsLocaux();
  // A negative destination means that the element is not counted for anyone, and neither is a rank
  // missing from the candidate list. With candidates {3, 5, 3}, an element bound for rank 3 adds 1
  // to M[2] and nothing to M[0].
  for (int j = 0; j < nE; ++j)
    if (destinations[j] >= 0) {
      const int k = index.derniere(destinations[j]);
      if (k >= 0) ++M[k];
    }
  remplitEnregistrements(cadre, n, d, &M);
  cadre.envoyer();
  cadre.attendreReceptions();
  cadre.effectifs(elements, noeuds);
  std::unique_ptr<float[]> amities(new float[static_cast<std::size_t>(n)]);
  for (int k = 0; k < n; ++k) {
    amities[k] = 0.0f;
    // Elements going out plus elements the candidate announces as coming in, so traffic in either
    // direction raises the affinity.
    ajoute(amities[k], M[k]);
    ajoute(amities[k], cadre.recu(k)[2]);
  }
  cadre.attendreEnvois();
  return amities.release();
}

float* amitieCapacite(double capacite, double a, double b, int n, const int* candidats, int*& elements,
                      int*& noeuds, int*& poidsElements, int*& poidsNoeuds, double*& capacites,
                      double& moyennePoidsElements, double& moyennePoidsNoeuds, double& moyenneCapacite,
                      const MaillageT& m)
{
  (void)a;
  const char* nom = "amitieCapacite";
  sortiesVides(elements, noeuds);
  poidsElements = nullptr;
  poidsNoeuds = nullptr;
  capacites = nullptr;
  const MPI_Comm comm = contexteRequis(nom).donneCommunicateur();
  const int P = contexteParallele->donneNbProcesseurs();
  // The load gap divides by the square of the capacity's whole part: below 1
  // it would divide by zero.
  if (!(capacite >= 1.0 && capacite * 100.0 < 2147483648.0))
    ErreurFatale("Erreur : %s : capacite %g du processus %d hors de [1, 21474836]\n", nom, capacite,
                 contexteParallele->donneRang());
  // The range test above is written as a negation so that a NaN is stopped too, which keeps this
  // conversion to int within range. A capacity of 2.75 gives r = 275 and h = 2.
  const int r = static_cast<int>(100.0 * capacite); // hundredths, truncated
  const long long h = static_cast<long long>(r / 100.0);

  const Donnees d(m, nom);
  const int PE = d.sommePoidsElements();
  const int PN = d.sommePoidsNoeuds();
  // Three reductions in a fixed order, gathered in one lambda so that processes with and without
  // candidates make the same sequence of collective calls. Capacities are summed in hundredths,
  // hence the divisor 100 * P.
  auto moyennes = [&] {
    moyennePoidsElements = moyenne(static_cast<float>(PE), static_cast<float>(P), comm);
    moyennePoidsNoeuds = moyenne(static_cast<float>(PN), static_cast<float>(P), comm);
    moyenneCapacite = moyenne(static_cast<float>(r), static_cast<float>(100 * P), comm);
  };
  if (n == 0) {
    moyennes();
    return nullptr;
  }
  d.exigeQualitesExternes();
  const IndexCandidats index(n, candidats);
  Cadre cadre(nom, n, candidats, 5, etiquetteAmities);
  cadre.recevoir();
  for (int k = 0; k < n; ++k) {
    int* x = cadre.envoi(k);
    x[0] = d.E;
    x[1] = d.N;
    x[2] = PE;
    x[3] = PN;
    x[4] = r;
  }
  cadre.envoyer();
  cadre.attendreReceptions();
  cadre.effectifs(elements, noeuds);
  poidsElements = cadre.champ(2);
  poidsNoeuds = cadre.champ(3);
  capacites = new double[static_cast<std::size_t>(n)];
  // The candidates' capacities come back at hundredth precision, as truncated by their senders.
  for (int k = 0; k < n; ++k) capacites[k] = cadre.recu(k)[4] / 100.0;
  moyennes();

  std::unique_ptr<float[]> amities(new float[static_cast<std::size_t>(n)]);
  // Added in 64 bits, since two int sums may together pass the int range.
  const long long L = static_cast<long long>(PE) + PN;
  for (int k = 0; k < n; ++k) {
    const int rk = cadre.recu(k)[4];
    const long long hk = static_cast<long long>(rk / 100.0);
    // Checked before the division by hk * hk below.
    if (hk < 1)
      ErreurFatale("Erreur : %s : le processus %d annonce la capacite %g, inferieure a 1\n", nom, candidats[k],
                   rk / 100.0);
    const long long Lk = static_cast<long long>(poidsElements[k]) + poidsNoeuds[k];
    // Both divisions truncate. With Lk = 1000, hk = 2, L = 300 and h = 1, D is 250 - 300 = -50,
    // the bracket is 1 + 0.25 = 1.25 and the term is 2500 * 1.25 = 3125.
    const long long D = Lk / (hk * hk) - L / (h * h);
    const float crochet = 1.0f / static_cast<float>(h * h) + 1.0f / static_cast<float>(hk * hk);
    amities[k] = 0.0f;
    // Squared in double, because the square of a 64-bit gap might not fit a long long.
    ajoute(amities[k], static_cast<double>(D) * static_cast<double>(D) * crochet);
  }
  d.pourEntrees(index, [&](int k, Paire s) { ajoute(amities[k], b * d.qualiteExterne(s)); });
  d.pourPartages(index, [&](int k, int i, int c) { ajoute(amities[k], b * d.qualite(i) * c); });
  cadre.attendreEnvois();
  return amities.release();
}

float* amitieNoeudsOrphelins(int* drapeaux, int n, const int* candidats, int*& elements, int*& noeuds,
                             int* orphelins, const MaillageT& m)
{
  const char* nom = "amitieNoeudsOrphelins";
  sortiesVides(elements, noeuds);
  if (n == 0) return nullptr;
  const Donnees d(m, nom);
  const IndexCandidats index(n, candidats);
  // Built early for its rank check and buffers; no message is posted until the orphan counts are
  // ready.
  Cadre cadre(nom, n, candidats, 4, etiquetteOrphelins);

  // Used nodes, then per candidate 10 per (orphan, listing of a holder).
  std::fill(drapeaux, drapeaux + d.N + 1, 0);
  const std::ptrdiff_t total = static_cast<std::ptrdiff_t>(d.E) * d.V;
  for (std::ptrdiff_t x = 0; x < total; ++x) {
    const Paire s = d.t[x];
    // Only vertices owned here can mark a flag: a foreign vertex number counts in another
    // process's numbering.
    if (s.proc != d.me) continue;
    // Tested before the write, as drapeaux holds N + 1 flags. Number 0 is let through: its slot is
    // overwritten with the orphan count later.
    if (s.numero < 0 || s.numero > d.N)
      ErreurFatale("Erreur : %s : sommet %d hors de 0..%d\n", nom, s.numero, d.N);
    drapeaux[s.numero] = 1;
  }
  int O = 0;
  std::vector<std::uint32_t> somme(static_cast<std::size_t>(n), 0);
  // An own node that no local element uses is an orphan. Two orphans shared with a candidate add
  // 20 to its sum; an orphan with no listed sharer raises O only.
  for (int i = 1; i <= d.N; ++i)
    if (!drapeaux[i]) {
      ++O;
      d.pourProcessusNoeud(index, i, [&](int k) { somme[k] += 10u; });
    }
  // Slot 0 returns the number of orphans to the caller, while slots 1..N keep the used flags.
  drapeaux[0] = O;
  for (int k = 0; k < n; ++k) {
    int* r = cadre.envoi(k);
    r[0] = d.E;
    r[1] = d.N;
    r[2] = O;
    r[3] = enSigne(somme[k]);
  }

  cadre.recevoir();
  cadre.envoyer();
  cadre.attendreReceptions();
  cadre.attendreEnvois();
  cadre.effectifs(elements, noeuds);
  std::unique_ptr<float[]> amities(new float[static_cast<std::size_t>(n)]);
  for (int k = 0; k < n; ++k) {
    // The caller provides this array with room for n counts; it is filled here, unlike the element
    // and node tables, which are allocated.
    orphelins[k] = cadre.recu(k)[2];
    amities[k] = 0.0f;
    ajoute(amities[k], enSigne(somme[k]));
    ajoute(amities[k], cadre.recu(k)[3]);
  }
  return amities.release();
}

// ----- Variants no affinity code selects --------------------------------------

float* amitieChargeQualite(double a, double b, int n, const int* candidats, int*& elements, int*& noeuds,
                           const MaillageT& m)
{
  const char* nom = "amitieChargeQualite";
  sortiesVides(elements, noeuds);
  if (n == 0) return nullptr;
  const Donnees d(m, nom);
  // The full ghost quality is used here, not the quality less one, so an interface of quality 1
  // nodes still adds to the affinity.
  d.exigeQualitesExternes();
  const IndexCandidats index(n, candidats);
  Cadre cadre(nom, n, candidats, 2, etiquetteAmities);
  cadre.recevoir();
  remplitEnregistrements(cadre, n, d, nullptr);
  cadre.envoyer();
  cadre.attendreReceptions();
  cadre.effectifs(elements, noeuds);
  std::unique_ptr<float[]> amities(termesCharge(cadre, n, d, a));
  d.pourEntrees(index, [&](int k, Paire s) { ajoute(amities[k], b * d.qualiteExterne(s)); });
  d.pourPartages(index, [&](int k, int i, int c) { ajoute(amities[k], b * d.qualite(i) * c); });
  cadre.attendreEnvois();
  return amities.release();
}

int* ecartElements(int n, const int* candidats, int*& elements, const MaillageT& m)
{
  const char* nom = "ecartElements";
  elements = nullptr;
  if (n == 0) return nullptr;
  const Donnees d(m, nom);
  // One int per record, so effectifs, which reads a second field, does not apply and the counts
  // are copied out by hand below.
  Cadre cadre(nom, n, candidats, 1, etiquetteAmities);
  elements = new int[static_cast<std::size_t>(n)];
  cadre.recevoir();
  for (int k = 0; k < n; ++k) cadre.envoi(k)[0] = d.E;
  cadre.envoyer();
  cadre.attendreReceptions();
  int* ecarts = new int[static_cast<std::size_t>(n)];
  for (int k = 0; k < n; ++k) {
    elements[k] = cadre.recu(k)[0];
    // The gap is computed in 64 bits and capped at the largest int, so the conversion cannot
    // overflow.
    ecarts[k] = static_cast<int>(std::min<long long>(ecart(d.E, elements[k]), 2147483647LL));
  }
  cadre.attendreEnvois();
  return ecarts;
}

float* amitieCapacites(double capacite, const double* capacites, double b, double c, int n, const int* candidats,
                       int*& elements, int*& noeuds, double*& capacitesCandidats, double*& tablesCandidats,
                       const MaillageT& m)
{
  const char* nom = "amitieCapacites";
  sortiesVides(elements, noeuds);
  capacitesCandidats = nullptr;
  tablesCandidats = nullptr;
  if (n == 0) return nullptr;
  const MPI_Comm comm = contexteRequis(nom).donneCommunicateur();
  const int P = contexteParallele->donneNbProcesseurs();
  const int me = m.donneRang();
  // Capacities travel in hundredths and divide every key: each must keep at
  // least one hundredth.
  auto centiemes = [&](double x, int q) {
    if (!(x >= 0.01 && x * 100.0 < 2147483648.0))
      ErreurFatale("Erreur : %s : capacite %g du processus %d hors de [0.01, 21474836]\n", nom, x, q);
    // Truncates to hundredths, so 0.75 travels as 75. The negated test also rejects a NaN, which
    // would fail any comparison.
    return static_cast<int>(100.0 * x);
  };
  if (!capacites) ErreurFatale("Erreur : %s : la table des capacites manque\n", nom);
  const int propre = centiemes(capacite, me);
  std::vector<double> Gamma(static_cast<std::size_t>(P));
  std::vector<int> envoiTable(static_cast<std::size_t>(P));
  for (int q = 0; q < P; ++q) envoiTable[q] = centiemes(capacites[q], q);
  // Rebuilt from the truncated hundredths and not taken from the caller's table, so this process
  // computes with the very values its partners receive.
  for (int q = 0; q < P; ++q) Gamma[q] = envoiTable[q] / 100.0;

  const Donnees d(m, nom);
  const IndexCandidats index(n, candidats);
  // Each record carries the two counts, this process's capacity and its whole table of P
  // capacities, so its length depends on the number of processes.
  Cadre cadre(nom, n, candidats, P + 3, etiquetteAmities);
  cadre.recevoir();
  for (int k = 0; k < n; ++k) {
    int* x = cadre.envoi(k);
    x[0] = d.E;
    x[1] = d.N;
    x[2] = propre;
    std::copy(envoiTable.begin(), envoiTable.end(), x + 3);
  }
  cadre.envoyer();
  cadre.attendreReceptions();
  cadre.effectifs(elements, noeuds);
  capacitesCandidats = new double[static_cast<std::size_t>(n)];
  // One row of P values per candidate: entry k * P + q is what candidate k believes the capacity
  // of process q to be.
  tablesCandidats = new double[static_cast<std::size_t>(n) * P];
  for (int k = 0; k < n; ++k) {
    const int* x = cadre.recu(k);
    // Fields from 2 onward are all capacities used as divisors, so one below a hundredth stops the
    // job before anything is divided.
    for (int j = 2; j < P + 3; ++j)
      if (x[j] < 1)
        ErreurFatale("Erreur : %s : le processus %d annonce une capacite de %d centiemes\n", nom, candidats[k],
                     x[j]);
    capacitesCandidats[k] = x[2] / 100.0;
    for (int q = 0; q < P; ++q) tablesCandidats[static_cast<std::size_t>(k) * P + q] = x[3 + q] / 100.0;
  }
  auto GammaK = [&](int k, int q) { return tablesCandidats[static_cast<std::size_t>(k) * P + q]; };

  // Second round: the partners' corrections, received before the own ones
  // are computed.
  std::vector<float> recues(2 * static_cast<std::size_t>(n), 0.0f), envoyees(static_cast<std::size_t>(n), 0.0f);
  std::vector<MPI_Request> receptions(static_cast<std::size_t>(n)), envois(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k)
    MPI_Irecv(&recues[2 * static_cast<std::size_t>(k)], 2, MPI_FLOAT, candidats[k], etiquetteCorrections, comm,
              &receptions[k]);

  std::unique_ptr<float[]> amities(new float[static_cast<std::size_t>(n)]);
  const double H = static_cast<double>(d.E) + d.N, G = propre / 100.0;
  for (int k = 0; k < n; ++k) {
    const double F = static_cast<double>(elements[k]) + noeuds[k], I = capacitesCandidats[k];
    // J is the load that would have to move from the candidate to here to make load over capacity
    // equal. With H = 100, G = 3, F = 300 and I = 1, J = 800 / 4 = 200, and both ratios become
    // 100.
    const double J = (F * G - H * I) / (G + I);
    amities[k] = 0.0f;
    // The moved load is divided by the capacity of the side that gives it up: J = 200 from a
    // candidate of capacity 1 adds 200 b. Balanced pairs add nothing.
    ajoute(amities[k], J < 0.0 ? b * (-J / G) : J > 0.0 ? b * (J / I) : 0.0);
    float& o = envoyees[k];
    // When exactly one side is empty, a term proportional to the other side's load is added. If
    // both are empty, neither line applies.
    if (F == 0.0 && H != 0.0) ajoute(o, c * H * GammaK(k, me));
    if (H == 0.0 && F != 0.0) ajoute(o, c * F * Gamma[candidats[k]]);
  }
  // Sums of reciprocals that should cancel may leave a tiny residue; flattening it to 0 stops it
  // from passing for a negative key.
  auto arrondi = [](double x) { return std::fabs(x) < 1e-10 ? 0.0 : x; };
  // Element keys toward each candidate rank M among the owners of an
  // element's vertices (no key toward any other).
  for (int j = 0; j < d.E; ++j) {
    const Paire* s = d.t + static_cast<std::size_t>(j) * d.V;
    for (int v = 0; v < d.V; ++v) {
      const int M = s[v].proc;
      // Handles each foreign owner once per element, at its first vertex. With owners {me, 4, 4,
      // 7}, rank 4 is treated at vertex 1, skipped at vertex 2, and rank 7 is treated at vertex 3.
      if (M == me || std::find_if(s, s + v, [&](const Paire& x) { return x.proc == M; }) != s + v) continue;
      index.pourChaque(M, [&](int k) {
        double cle = 0.0;
        for (int w = 0; w < d.V; ++w) {
          const int o = s[w].proc;
          // Vertices of M lower the key and own vertices raise it. With capacities of 1 and owners
          // {me, M, M}, the key is 1 - 2 = -1 and adds c. A third owner matters only where the two
          // capacity tables differ.
          if (o == M) cle -= 1.0 / Gamma[M];
          else if (o == me) cle += 1.0 / Gamma[M];
          else cle += 1.0 / GammaK(k, o) - 1.0 / Gamma[o];
        }
        cle = arrondi(cle);
        if (cle < 0.0) ajoute(envoyees[k], -c * cle);
      });
    }
  }
  // Node keys toward each rank M of an own node's sharing list.
  if (d.procs) {
    // The local counts are read only in this pass, so they are demanded only when sharing lists
    // exist.
    d.exigeEffectifs(false);
    for (int i = 1; i <= d.N; ++i) {
      for (const NoeudListe* l = d.procs[i]; l; l = l->suivant) {
        const int M = l->valeur;
        index.pourChaque(M, [&](int k) {
          double cle = 0.0;
          const NoeudListe* e = d.comptes ? d.comptes[i] : nullptr;
          // Starts with no count when the table is absent, so the check below reports it at the
          // first sharer. Otherwise both lists advance together.
          for (const NoeudListe* q = d.procs[i]; q; q = q->suivant, e = e ? e->suivant : nullptr) {
            if (!e)
              ErreurFatale("Erreur : %s : le noeud %d a moins d'effectifs que de processus partageurs "
                           "(calculeCorrespondances)\n", nom, i);
            const double x = e->valeur;
            if (q->valeur == M) cle -= x / Gamma[M];
            else cle += x / GammaK(k, q->valeur) - x / Gamma[q->valeur];
          }
          // The local count enters with a plus sign: 2 elements here against 5 on M, with capacity
          // 1, give a key of -3 and add 3 c. The rounding comes last, over the whole sum.
          cle = arrondi(cle + d.e[i] / Gamma[M]);
          if (cle < 0.0) ajoute(envoyees[k], -c * cle);
        });
      }
    }
  }
  // Sent only now because both key passes add to envoyees; from here the buffer must not change
  // until the final wait.
  for (int k = 0; k < n; ++k)
    MPI_Isend(&envoyees[k], 1, MPI_FLOAT, candidats[k], etiquetteCorrections, comm, &envois[k]);
  std::vector<MPI_Status> statuts(static_cast<std::size_t>(n));
  MPI_Waitall(n, receptions.data(), statuts.data());
  for (int k = 0; k < n; ++k) {
    int compte = -1;
    MPI_Get_count(&statuts[k], MPI_FLOAT, &compte);
    if (compte != 1)
      ErreurFatale("Erreur : %s : correction de %d reels recue du processus %d, 1 attendu\n", nom, compte,
                   candidats[k]);
    // The own correction and the partner's are both added, so keys favourable on either side raise
    // the affinity.
    ajoute(amities[k], envoyees[k]);
    ajoute(amities[k], recues[2 * static_cast<std::size_t>(k)]);
  }
  // Both rounds of sends must finish before return, since envoyees and the record buffers are
  // destroyed with this scope.
  MPI_Waitall(n, envois.data(), MPI_STATUSES_IGNORE);
  cadre.attendreEnvois();
  return amities.release();
}

} // namespace KvPartitionnement
