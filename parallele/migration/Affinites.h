#pragma once

// Affinity strategies of a migration step: every process rates each of its
// candidate partners (the larger, the more wanted) after exchanging one small
// record of ints with each (tag 25; 39 for the orphan-node strategy).
//
// Common shape:
// - n candidates: process ranks in ascending order; a rank listed twice is
//   two candidates (two records each way, two affinities). Every process of
//   the communicator calls the same strategy in the same step, and when i
//   lists j, j lists i as many times.
// - The affinity table (new float[n]) is returned; the per-candidate outputs
//   (new[] arrays of n entries) receive the candidates' element and node
//   counts and what each strategy adds. Both belong to the caller. With n = 0
//   there is no table and the array outputs are null; the strategies with
//   global means still take part in them.
// - Affinities are single-precision sums from 0: each term is computed in
//   double precision and rounded to single precision before it is added, in
//   the order each strategy gives.
// - The mesh needs its chains (prepareMigration), node sets, sharing lists and
//   their counts (calculeCorrespondances); the quality strategies also the
//   ghosts' weights (echangePoidsNoeudsExternes), and the node-balance one
//   the ghosts' sharer lists (construitListesNoeudsExternes).
//
// Notation for candidate k of rank pk: a vertex entry of pk is a connectivity
// entry owned by pk (once per element using it); a sharing of pk is an own
// node i whose sharing list holds pk, carrying c, pk's element count at i.

namespace KvPartitionnement {

class MaillageT;
class ParametresAction;

// Code 0: a|E - Ek|, a|N - Nk|, b per vertex entry of pk, b c per sharing.
float* amitieCharge(double a, double b, int n, const int* candidats, int*& elements, int*& noeuds,
                    const MaillageT& m);
// Code 14 with b = 0: |E - Ek| + |N - Nk|; a and b are not used.
float* amitieEcartBrut(double a, double b, int n, const int* candidats, int*& elements, int*& noeuds,
                       const MaillageT& m);
// Code 1: the interface score sent to k is the sum over the sharings of pk of
// f Q(i), f = 7500 c when c exceeds this process's element count at i, else c,
// in wrapping 32-bit arithmetic; a negative score is sent as 2147483647.
// Affinity a|dE|, a|dN|, b score received, b score sent.
float* amitieInterfacePenalisee(double a, double b, int n, const int* candidats, int*& elements, int*& noeuds,
                                const MaillageT& m);
// Code 2: (a|dE| + a|dN|) x (b per vertex entry + b c per sharing), the load
// part alone when b is 0.
float* amitieProduit(double a, double b, int n, const int* candidats, int*& elements, int*& noeuds,
                     const MaillageT& m);
// Code 3: a|dE|, a|dN|, b (Qg - 1) per vertex entry, b (Q - 1) c per sharing.
// comptesPropres[k]: the sharings of pk with a quality above 1, sent to k;
// comptesCandidats[k]: k's count toward this process.
float* amitieQualite(double a, double b, int n, const int* candidats, int*& elements, int*& noeuds,
                     int*& comptesPropres, int*& comptesCandidats, const MaillageT& m);
// Code 5: as code 1 with the score c Q(i) over the sharings where c exceeds
// this process's count, sent as it is.
float* amitieInterfaceDominante(double a, double b, int n, const int* candidats, int*& elements, int*& noeuds,
                                const MaillageT& m);
// Code 6: a|dE|, a|dN|, b Q (c - e)^2 / (c + e) per sharing, then per ghost
// and per other holder of it that is pk, b Qg (c - eg)^2 / (c + eg).
float* amitieEquilibreNoeuds(double a, double b, int n, const int* candidats, int*& elements, int*& noeuds,
                             const MaillageT& m);
// Code 7: the pieces 1..nbMorceaux of the local mesh (labels per volume
// element, per node number 0..N and per ghost) go to the candidate they touch
// most (the first candidate when they touch none), except the largest one and
// those larger than `seuil`. The element and node labels are rewritten into
// destinations: the candidate's rank, or -1 (stays). Affinity: the pieces
// this process sends to k plus those k sends here.
float* amitieMorceaux(int nbMorceaux, int* etiquettesElements, int* etiquettesNoeuds, const int* etiquettesExternes,
                      int seuil, int n, const int* candidats, int*& elements, int*& noeuds, const MaillageT& m);
// Code 8: a|PE - PEk|, a|PN - PNk|, b Qg per vertex entry, b Q c per sharing;
// PE, PN the element and node weight sums. Outputs each candidate's sums and
// the means of the sums over all processes (collective over every process).
float* amitiePoids(double a, double b, int n, const int* candidats, int*& elements, int*& noeuds,
                   int*& poidsElements, int*& poidsNoeuds, double& moyennePoidsElements,
                   double& moyennePoidsNoeuds, const MaillageT& m);
// Code 10: as code 8 with b (Qg - 1) and b (Q - 1) c.
float* amitiePoidsQualite(double a, double b, int n, const int* candidats, int*& elements, int*& noeuds,
                          int*& poidsElements, int*& poidsNoeuds, double& moyennePoidsElements,
                          double& moyennePoidsNoeuds, const MaillageT& m);
// Codes 9, 13 and 15: M, the volume elements whose proposed destination is
// pk (each destination counted toward its last listing only); affinity
// M + M'.
float* amitieDestinations(const int* destinations, int n, const int* candidats, int*& elements, int*& noeuds,
                          const MaillageT& m);
// Codes 11 and 12: load gap scaled by the whole part of the capacities, then
// the interface terms of code 8. The capacity travels in hundredths; one below
// 1 (whole part 0) ends the job. Outputs as code 8, plus each candidate's
// capacity and the mean capacity (collective over every process). a is not
// used.
float* amitieCapacite(double capacite, double a, double b, int n, const int* candidats, int*& elements,
                      int*& noeuds, int*& poidsElements, int*& poidsNoeuds, double*& capacites,
                      double& moyennePoidsElements, double& moyennePoidsNoeuds, double& moyenneCapacite,
                      const MaillageT& m);
// Code 17: drapeaux (one int per node number, slot 0 included) gets 1 for the
// nodes an own element uses, 0 for the orphans, and slot 0 the orphan count;
// orphelins (n + 1 ints, the caller's) gets each candidate's orphan count.
// Affinity: 10 per (orphan, sharing list entry of pk) on each side, summed.
float* amitieNoeudsOrphelins(int* drapeaux, int n, const int* candidats, int*& elements, int*& noeuds,
                             int* orphelins, const MaillageT& m);
// Code 18: as code 3, the count being the sum of (Q - 1) c over the sharings
// of pk with a quality above 1; the affinity is 0 for every candidate that a
// ParametresAction18 among the parameters no longer allows.
float* amitieQualiteUneSeuleFois(double a, double b, const ParametresAction* parametres, int n,
                                 const int* candidats, int*& elements, int*& noeuds, int*& comptesPropres,
                                 int*& comptesCandidats, const MaillageT& m);

// Variants no code selects.
// a|E - Ek|, a|N - Nk|, b Qg per vertex entry, b Q c per sharing.
float* amitieChargeQualite(double a, double b, int n, const int* candidats, int*& elements, int*& noeuds,
                           const MaillageT& m);
// |E - Ek| per candidate (a new int array); elements gets each Ek.
int* ecartElements(int n, const int* candidats, int*& elements, const MaillageT& m);
// Loads E + N against the capacities (capacite this process's, capacites
// this process's table of all P processes, each at least 0.01): the load
// transfer J between the pair, b J over the receiver's capacity, plus the
// corrections of both sides (c times the capacity-weighted keys that pay,
// exchanged on tag 35). Outputs the candidates' counts, capacities and
// tables (n rows of P).
float* amitieCapacites(double capacite, const double* capacites, double b, double c, int n, const int* candidats,
                       int*& elements, int*& noeuds, double*& capacitesCandidats, double*& tablesCandidats,
                       const MaillageT& m);

} // namespace KvPartitionnement
