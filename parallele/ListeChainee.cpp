/*
 * Builds, searches and frees singly linked lists, through a bare head pointer or inside two owning
 * classes. The classes keep `nombre` in step with the nodes reachable from `tete`, so both must
 * change together. Their sorted insertions stop at the first node whose key is not smaller, then
 * update that node or link a new one before it. `rechercheDichotomique` stands apart: it bisects a
 * plain array.
 */
#include "parallele/ListeChainee.h"

#include "utilitaires/Messages.h"

#include <ostream>

namespace KvPartitionnement {

// Nothing is freed here: a head that still owns nodes must go through libereListe first, or they
// leak.
void initialiseListe(NoeudListe*& tete) { tete = nullptr; }

void ajouteEnTete(NoeudListe*& tete, int valeur) { tete = new NoeudListe{valeur, 0, tete}; }

void ajouteEnQueue(NoeudListe*& tete, int valeur)
{
  // fin points at the link to fill, which is the head itself for an empty list, so that case needs
  // no branch.
  NoeudListe** fin = &tete;
  while (*fin) fin = &(*fin)->suivant;
  *fin = new NoeudListe{valeur, 0, nullptr};
}

void retireDeListe(NoeudListe*& tete, int valeur)
{
  // lien is the link that leads to the current node, so removing the first node updates the
  // caller's head like any other link.
  for (NoeudListe** lien = &tete; *lien; lien = &(*lien)->suivant) {
    if ((*lien)->valeur == valeur) {
      NoeudListe* retire = *lien;
      *lien = retire->suivant;
      delete retire;
      return;
    }
  }
}

int positionDansListe(const NoeudListe* tete, int valeur)
{
  int position = 1;
  for (const NoeudListe* n = tete; n; n = n->suivant, ++position)
    if (n->valeur == valeur) return position;
  return 0;
}

int longueurListe(const NoeudListe* tete)
{
  int longueur = 0;
  for (const NoeudListe* n = tete; n; n = n->suivant) ++longueur;
  return longueur;
}

int valeurEnPosition(const NoeudListe* tete, int position)
{
  const NoeudListe* n = tete;
  // Counting starts at 2 because n is already at position 1: position 3 takes two steps.
  for (int i = 2; n && i <= position; ++i) n = n->suivant;
  if (!n)
    ErreurFatale("Erreur : valeurEnPosition : position %d hors d'une liste de %d valeurs\n", position,
                 longueurListe(tete));
  return n->valeur;
}

void retireTete(NoeudListe*& tete)
{
  if (!tete) return;
  NoeudListe* suivant = tete->suivant;
  delete tete;
  tete = suivant;
}

void libereListe(NoeudListe*& tete)
{
  while (tete) {
    NoeudListe* suivant = tete->suivant;
    delete tete;
    tete = suivant;
  }
}

std::ostream& afficheListe(const NoeudListe* tete, std::ostream& flux)
{
  flux << "( ";
  for (const NoeudListe* n = tete; n; n = n->suivant) flux << n->valeur << " ";
  return flux << ")";
}

ListeChainee::~ListeChainee()
{
  if (tete) vide();
}

void ListeChainee::affecte(ListeChainee& autre)
{
  // Without this test, vide would delete the very nodes about to be taken.
  if (&autre == this) return;
  vide();
  nombre = autre.nombre;
  tete = autre.tete;
  autre.nombre = 0;
  autre.tete = nullptr;
}

void ListeChainee::ajouteCompteTrie(int cle, int increment)
{
  NoeudListe* precedent = nullptr;
  NoeudListe* courant = tete;
  while (courant && courant->valeur < cle) {
    precedent = courant;
    courant = courant->suivant;
  }
  if (courant && courant->valeur == cle) {
    courant->compte += increment;
    return;
  }
  // courant is null or holds a larger key: with keys 2 and 5, adding 4 links it after 2 and before
  // 5.
  NoeudListe* nouveau = new NoeudListe{cle, increment, courant};
  if (precedent)
    precedent->suivant = nouveau;
  else
    tete = nouveau;
  ++nombre;
}

void ListeChainee::retireTete()
{
  // Callers drain exactly `nombre` nodes; a call past the end must leave the
  // list empty rather than follow a null head or drive the count negative.
  if (!tete) return;
  NoeudListe* premier = tete;
  tete = premier->suivant;
  delete premier;
  --nombre;
}

void ListeChainee::vide()
{
  libereListe(tete);
  nombre = 0;
}

ListeAssociative::~ListeAssociative()
{
  if (tete) vide();
}

PairOO<int, int>* ListeAssociative::cherche(int cle)
{
  NoeudListeAssociative* courant = tete;
  while (courant && courant->cle < cle) courant = courant->suivant;
  // The walk stopped at the first key not below cle, so one comparison settles it. The address
  // lasts as long as the node.
  return (courant && courant->cle == cle) ? &courant->valeur : nullptr;
}

void ListeAssociative::insere(int cle, PairOO<int, int> paire)
{
  NoeudListeAssociative* precedent = nullptr;
  NoeudListeAssociative* courant = tete;
  while (courant && courant->cle < cle) {
    precedent = courant;
    courant = courant->suivant;
  }
  if (courant && courant->cle == cle) {
    // numero accumulates while proc is overwritten: a stored (3, 1) given (2, 4) becomes (5, 4).
    courant->valeur.fixe(courant->valeur.numero + paire.numero, paire.proc);
    return;
  }
  NoeudListeAssociative* nouveau = new NoeudListeAssociative{cle, paire, courant};
  if (precedent)
    precedent->suivant = nouveau;
  else
    tete = nouveau;
  ++nombre;
}

void ListeAssociative::vide()
{
  while (tete) {
    NoeudListeAssociative* suivant = tete->suivant;
    delete tete;
    tete = suivant;
  }
  nombre = 0;
}

int positionPaireDansListe(const NoeudPaire* tete, PairOO<int, int> paire)
{
  int position = 1;
  for (const NoeudPaire* n = tete; n; n = n->suivant, ++position)
    if (n->valeur == paire) return position;
  return 0;
}

void ajoutePaireEnTete(NoeudPaire*& tete, PairOO<int, int> paire) { tete = new NoeudPaire{paire, tete}; }

void liberePaires(NoeudPaire*& tete)
{
  while (tete) {
    NoeudPaire* suivant = tete->suivant;
    delete tete;
    tete = suivant;
  }
}

int rechercheDichotomique(int x, int n, const int* tableau)
{
  if (n < 1) return -1;
  int bas = 0, haut = n - 1, milieu = 0;
  // With {3, 8, 12, 20} and x = 12, milieu 1 moves bas to 1, then milieu 2 equals x and ends the
  // loop; the tests below return 2.
  while (haut - bas > 1) {
    milieu = (bas + haut) / 2;
    if (tableau[bas] < x && x < tableau[milieu])
      haut = milieu;
    else if (tableau[milieu] < x && x < tableau[haut])
      bas = milieu;
    else
      break;
  }
  if (tableau[milieu] == x) return milieu;
  if (tableau[bas] == x) return bas;
  if (tableau[haut] == x) return haut;
  return -1;
}

} // namespace KvPartitionnement
