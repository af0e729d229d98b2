#pragma once

#include "parallele/PairOO.h"

#include <iosfwd>

// Small singly linked lists of the distributed mesh and of the migration: the
// processes that share a node, the per-process counts from which neighbour
// sets are built, the foreign nodes met while a migration is prepared. They
// stay short, so every insertion and search is a linear walk.
namespace KvPartitionnement {

// Node of the int lists. `compte` is used by the sorted counting list only.
struct NoeudListe
{
  int valeur;
  int compte;
  NoeudListe* suivant;
};

// Lists given by their head (null for an empty list, no count kept). The head
// is passed by reference where it can change.
void initialiseListe(NoeudListe*& tete);
void ajouteEnTete(NoeudListe*& tete, int valeur);
void ajouteEnQueue(NoeudListe*& tete, int valeur);
// Removes the node holding valeur, if any (lists hold each value once).
void retireDeListe(NoeudListe*& tete, int valeur);
// Position from 1 of the first node holding valeur; 0 when there is none.
int positionDansListe(const NoeudListe* tete, int valeur);
int longueurListe(const NoeudListe* tete);
// Value at a position from 1 (positions below 2 give the head); ends the job
// for an empty list or a position past its end.
int valeurEnPosition(const NoeudListe* tete, int position);
// Unlinks and frees the head node (nothing for an empty list).
void retireTete(NoeudListe*& tete);
// Deletes every node; the head is null after.
void libereListe(NoeudListe*& tete);
// "( ", each value followed by " ", then ")".
std::ostream& afficheListe(const NoeudListe* tete, std::ostream& flux);

// Counted list. Used as a sorted counting list: nodes in strictly ascending
// valeur, compte the count of that key.
class ListeChainee
{
public:
  ListeChainee() = default;
  ~ListeChainee();
  // The nodes have one owner: no copy, only a transfer through affecte.
  ListeChainee(const ListeChainee&) = delete;
  ListeChainee& operator=(const ListeChainee&) = delete;

  // Takes the count and the nodes of the other list, which is left empty, so
  // that the nodes are deleted once.
  void affecte(ListeChainee& autre);
  bool estVide() const { return nombre == 0; }
  // Adds increment to the count of key cle, inserting the key in order when
  // absent.
  void ajouteCompteTrie(int cle, int increment);
  // Removes and deletes the first node; nothing for an empty list.
  void retireTete();
  // Deletes every node; count 0.
  void vide();

  int nombre = 0;
  NoeudListe* tete = nullptr;
};

struct NoeudListeAssociative
{
  int cle;
  PairOO<int, int> valeur;
  NoeudListeAssociative* suivant;
};

// Sorted list (strictly ascending cle) mapping an int key to a pair whose
// first member accumulates and whose second member keeps the last value given.
// Callers walk the nodes in key order through tete.
class ListeAssociative
{
public:
  ListeAssociative() = default;
  ~ListeAssociative();
  ListeAssociative(const ListeAssociative&) = delete;
  ListeAssociative& operator=(const ListeAssociative&) = delete;

  // Address of the pair stored under cle; null when cle is absent.
  PairOO<int, int>* cherche(int cle);
  // An existing key's pair becomes (stored numero + paire.numero, paire.proc);
  // an absent key is inserted in order with paire.
  void insere(int cle, PairOO<int, int> paire);
  bool estVide() const { return nombre == 0; }
  void vide();

  int nombre = 0;
  NoeudListeAssociative* tete = nullptr;
};

// Lists of pairs given by their head.
struct NoeudPaire
{
  PairOO<int, int> valeur;
  NoeudPaire* suivant;
};

// Position from 1 of the first node whose pair equals paire; 0 when none.
int positionPaireDansListe(const NoeudPaire* tete, PairOO<int, int> paire);
void ajoutePaireEnTete(NoeudPaire*& tete, PairOO<int, int> paire);
void liberePaires(NoeudPaire*& tete);

// Index of x in the n strictly ascending ints of tableau; -1 when absent.
int rechercheDichotomique(int x, int n, const int* tableau);

} // namespace KvPartitionnement
