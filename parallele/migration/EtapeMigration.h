#pragma once

// One step of the mesh migration: every process rates its neighbouring
// processes (the affinity stage), the processes pair up mutually, and each
// pair moves elements and nodes in two stages. In the hand-over stage the
// lighter process (the heavier one for choice 13) hands a band to its
// partner; in the decision stage the partner re-assigns all it now holds and
// sends back what goes. Each stage ends with the element and the node
// transfers, which every process runs, paired or not.

#include <vector>

namespace KvPartitionnement {

class MaillageT;
class ParametresAction;

// Collective: every process calls it with the same affinity number, choice
// number, neighbour flag and fraction. Before any message the triple
// (affinity, choice, parameter object) is checked and an unsupported one ends
// the job on every process ("Erreur :", status 1): affinity 4, 16 or outside
// 0..18; affinity or choice 15 without a ParametresAction15; a choice that
// reads what its affinity does not produce (3 and 18 need affinity 3 or 18,
// 7 needs 7, 8 needs 8, 10, 11 or 12, 10 needs 10, 11 and 12 need 11 or 12,
// 17 needs 17, 6 and 13 need 6, 10, 13 or 18). Choice 16 and choices outside
// 1..18 choose nothing.
//
// partenairePrecedent: the partner of the previous step (-1 for none); the
// same partner again sits the step out, else it becomes the new partner.
// drapeauVoisins 1 makes every process a neighbour of every other. fraction
// is read by affinity 7 only. parametres may be null.
//
// Returns the entities (elements plus nodes) that changed process in the
// decision stage, counted by the deciding side of each pair; 0 elsewhere.
// On return the mesh's chains, ghost list, node sets and sharing lists are
// current; its correspondences are freed.
int etapeMigration(MaillageT& m, double poidsCalcul, double poidsCommunication, int amitie, int choix,
                   int& partenairePrecedent, int drapeauVoisins, double fraction, ParametresAction* parametres);

// What a step lists first: its strategies "(affinity choice)", from the
// master, with the verbose or the reports flag on. Not collective.
void annonceEtape(int amitie, int choix);

// Seconds this process spent in the two choice stages of one step (0 for a
// stage it did not run: no partner, or the other side of the pair), whether
// it had a partner, whether anything moved anywhere in either transfer pass,
// and the messages it sent in those passes (PETSc's counts of sends).
struct DureesEtape
{
  double aller = 0.0, retour = 0.0;
  bool apparie = false, mouvement = false;
  long long envoisTransferts = 0;
};

// While on, every step appends its stage times to this process's journal, so
// that a caller can take, step by step, the slowest process of each stage
// (every process runs the same steps). Switching it on or off empties the
// journal; it is off by default, so a long run keeps nothing.
void journaliseEtapesMigration(bool actif);
const std::vector<DureesEtape>& journalEtapesMigration();

} // namespace KvPartitionnement
