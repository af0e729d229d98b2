// Node-to-element chains and the ghost-node list of the distributed mesh.
#include "parallele/MaillageT.h"

#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"
#include "parallele/ContexteParallele.h"
#include "parallele/ListeChainee.h"

#include <petscsys.h>

#include <algorithm>
#include <cassert>
#include <fstream>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

namespace KvPartitionnement {

namespace {

void ecritTableau(std::ostream& flux, int rang, const char* etiquette, const int* tableau, std::ptrdiff_t n)
{
  flux << rang << etiquette;
  for (std::ptrdiff_t i = 0; tableau && i < n; ++i) flux << tableau[i] << " ";
  flux << "\n";
}

} // namespace

void MaillageT::construitExternes(std::ptrdiff_t debut, std::ptrdiff_t fin, bool queues)
{
  const int vide = -premierIndice;
  const PairOO<int, int>* t = SimpletB::connectivite.get();
  // (owner, number, entry) of every entry naming another process's node,
  // sorted: owners ascending, numbers ascending within an owner (the pair
  // order of Equi), entries ascending within a node.
  struct Entree
  {
    int proc, numero, entree;
  };
  std::vector<Entree> entrees;
  const int moi = rang;
  for (std::ptrdiff_t k = debut; k < fin; ++k)
    if (t[k].proc != moi) {
      if (t[k].proc < 0) ErreurFatale("Erreur : sommet %td du maillage : processus %d negatif\n", k, t[k].proc);
      entrees.push_back({t[k].proc, t[k].numero, static_cast<int>(k)});
    }
  std::sort(entrees.begin(), entrees.end(), [](const Entree& a, const Entree& b) {
    return a.proc != b.proc ? a.proc < b.proc : a.numero != b.numero ? a.numero < b.numero : a.entree < b.entree;
  });

  nbNoeudsExternes = 0;
  Equi.reset();
  TnLocNext.reset();
  TnLocNextR.reset();
  NbTnNext.reset();
  generationRecouvrement = nouvelleGeneration();
  const std::size_t n = entrees.size();
  for (std::size_t i = 0; i < n; ++i)
    if (i == 0 || entrees[i].proc != entrees[i - 1].proc || entrees[i].numero != entrees[i - 1].numero)
      ++nbNoeudsExternes;
  if (nbNoeudsExternes == 0) return;
  Equi.reset(new PairOO<int, int>[nbNoeudsExternes]);
  TnLocNext.reset(new int[nbNoeudsExternes]);
  TnLocNextR.reset(new int[nbNoeudsExternes]);
  NbTnNext.reset(new int[nbNoeudsExternes]);
  // Each run of one node is its chain: it starts at the highest entry and
  // goes down.
  int g = -1;
  for (std::size_t i = 0; i < n; ++i) {
    const Entree& x = entrees[i];
    const bool premier = i == 0 || x.proc != entrees[i - 1].proc || x.numero != entrees[i - 1].numero;
    const bool dernier = i + 1 == n || x.proc != entrees[i + 1].proc || x.numero != entrees[i + 1].numero;
    if (premier) {
      ++g;
      Equi[g].fixe(x.numero, x.proc);
      TnLocNextR[g] = queues ? x.entree : vide;
      NbTnNext[g] = 0;
    }
    ++NbTnNext[g];
    Tn[x.entree] = premier ? vide : entrees[i - 1].entree;
    if (queues) TnR[x.entree] = dernier ? vide : entrees[i + 1].entree;
    if (dernier) TnLocNext[g] = x.entree;
  }
}

int MaillageT::prepareMigration(int, void*)
{
  const int fin = -premierIndice;
  const std::ptrdiff_t nbLignes = static_cast<std::ptrdiff_t>(premierIndice) + nbNoeudsTable;
  const std::ptrdiff_t nbEntreesTable = static_cast<std::ptrdiff_t>(nbSommets) * nbElementsTable;
  const std::ptrdiff_t nbEntrees = static_cast<std::ptrdiff_t>(nbSommets) * nbElements;

  // Every entry of an element gets both its links below, an own node's here
  // and another process's in construitExternes: only the room past the
  // elements starts unlinked.
  Tn.reset(new int[nbEntreesTable + 1]);
  TnR.reset(new int[nbEntreesTable + 1]);
  std::fill(Tn.get() + nbEntrees, Tn.get() + nbEntreesTable + 1, fin);
  std::fill(TnR.get() + nbEntrees, TnR.get() + nbEntreesTable + 1, fin);
  BufTnLoc.reset(new int[nbLignes]);
  BufTnLocR.reset(new int[nbLignes]);
  BufNbTn.reset(new int[nbLignes]);
  std::fill(BufTnLoc.get(), BufTnLoc.get() + nbLignes, fin);
  std::fill(BufTnLocR.get(), BufTnLocR.get() + nbLignes, fin);
  std::fill(BufNbTn.get(), BufNbTn.get() + nbLignes, 0);
  nbEntreesChaines = nbEntreesTable;
  nbLignesChaines = nbLignes;

  // Own nodes by direct indexing: every entry is pushed at the head of its
  // node's chain, so a chain runs from the highest entry down. The links back
  // come from a second pass, downwards: an entry's is the last one of its
  // node met above it, and the last one met is the chain's tail. Each pass
  // writes its table in order, where links set at the next entry of a node
  // would land anywhere.
  const PairOO<int, int>* t = SimpletB::connectivite.get();
  int* const suivant = Tn.get();
  int* const precedent = TnR.get();
  int* const tetes = BufTnLoc.get();
  int* const queues = BufTnLocR.get();
  int* const comptes = BufNbTn.get();
  const int moi = rang;
  const std::ptrdiff_t decalage = static_cast<std::ptrdiff_t>(premierIndice) - 1;
  // The entries naming another process's node lie in debutExternes..finExternes - 1.
  std::ptrdiff_t debutExternes = 0, finExternes = 0;
  for (std::ptrdiff_t k = 0; k < nbEntrees; ++k) {
    const PairOO<int, int> s = t[k];
    if (s.proc != moi) {
      if (finExternes == 0) debutExternes = k;
      finExternes = k + 1;
      continue;
    }
    const std::ptrdiff_t r = static_cast<std::ptrdiff_t>(s.numero) + decalage;
    if (r < 0 || r >= nbLignes)
      ErreurFatale("Erreur : prepareMigration : element %td, noeud propre %d hors de %d..%d\n", k / nbSommets,
                   s.numero, 1 - premierIndice, nbNoeudsTable);
    suivant[k] = tetes[r];
    tetes[r] = static_cast<int>(k);
    ++comptes[r];
  }
  for (std::ptrdiff_t k = nbEntrees - 1; k >= 0; --k) {
    const PairOO<int, int> s = t[k];
    if (s.proc != moi) continue;
    const std::ptrdiff_t r = static_cast<std::ptrdiff_t>(s.numero) + decalage;
    precedent[k] = queues[r];
    queues[r] = static_cast<int>(k);
  }
  // The other processes' nodes, grouped by a sort.
  construitExternes(debutExternes, finExternes, true);
  return static_cast<int>(nbEntrees);
}

void MaillageT::ajouteNoeudsExternes(int n, const PairOO<int, int>* paires)
{
  if (n <= 0) return;
  const int total = nbNoeudsExternes + n;
  auto etend = [&](auto& tableau, auto valeur) {
    using Type = std::remove_reference_t<decltype(tableau[0])>;
    std::unique_ptr<Type[]> nouveau(new Type[total]);
    if (tableau) std::copy(tableau.get(), tableau.get() + nbNoeudsExternes, nouveau.get());
    std::fill(nouveau.get() + nbNoeudsExternes, nouveau.get() + total, valeur);
    tableau = std::move(nouveau);
  };
  etend(Equi, PairOO<int, int>(0, 0));
  std::copy(paires, paires + n, Equi.get() + nbNoeudsExternes);
  etend(TnLocNext, -premierIndice);
  etend(TnLocNextR, -premierIndice);
  // A new ghost is named by no entry yet: its count is 0.
  etend(NbTnNext, 0);
  nbNoeudsExternes = total;
  generationRecouvrement = nouvelleGeneration();
}

void MaillageT::ecrireMiseAJour(int nbLignesGardees, int nbElementsAvant, int garderLigneZero)
{
  const int a = nbLignesGardees, b = nbElementsAvant;
  const int fin = -premierIndice;
  const std::ptrdiff_t nbLignes = static_cast<std::ptrdiff_t>(premierIndice) + nbNoeudsTable;
  const std::ptrdiff_t nbEntreesTable = static_cast<std::ptrdiff_t>(nbSommets) * nbElementsTable;
  const std::ptrdiff_t nbEntrees = static_cast<std::ptrdiff_t>(nbSommets) * nbElements;
  const std::ptrdiff_t limite = static_cast<std::ptrdiff_t>(b) * nbSommets;
  // The kept rows and entries must exist in the old tables.
  if (!Tn || a < 0 || a > nbLignes || a > nbLignesChaines || b < 0 || b > nbElements || limite > nbEntreesChaines)
    ErreurFatale("Erreur : ecrireMiseAJour : %d lignes et %d elements gardes pour %td lignes et %d elements%s\n", a,
                 b, nbLignes, nbElements, Tn ? "" : " (chaines absentes)");

  const int rangFichier = contexteParallele ? contexteParallele->donneRang() : rang;
  // A diagnostic trace of this process's chains, replaced as a whole.
  FichierAtomique fichierTrace("update_" + std::to_string(rangFichier) + ".txt");
  std::ostream& trace = fichierTrace.flux();
  trace << garderLigneZero << "\n";
  afficheTampons(trace);
  trace << a << " " << nbNoeuds << "\n"
        << b << " " << nbElements << "\n"
        << limite << " " << nbEntreesTable << "\n";
  for (int i = 0; i < a; ++i) {
    int e = BufTnLoc[i];
    while (e > limite) e = Tn[e];
    trace << i << " entree=" << e << "\n";
  }
  trace << "InverseLoc : \n";
  for (int i = 0; i < a; ++i) {
    trace << "i= " << i << " : ";
    for (int e = BufTnLoc[i]; e >= 0; e = Tn[e]) {
      trace << "( " << e << " ) ";
      if (Tn[e] > limite) trace << " supp ";
    }
    trace << "\n";
  }
  trace << "zzzzzz\n";
  if (!fichierTrace.valide()) {
    // Each process writes its own trace: ErreurFatale stops them all.
    Avertissement("Attention : ecrireMiseAJour : impossible d'ecrire le fichier %s\n", fichierTrace.donneCible().c_str());
    ecritureImpossible(fichierTrace);
  }

  // Old entries keep their links; the appended ones start unlinked.
  auto nouvelleTable = [&](std::unique_ptr<int[]>& table) {
    std::unique_ptr<int[]> nouveau(new int[nbEntreesTable + 1]);
    std::fill(nouveau.get(), nouveau.get() + nbEntreesTable + 1, fin);
    std::copy(table.get(), table.get() + limite, nouveau.get());
    table = std::move(nouveau);
  };
  nouvelleTable(Tn);
  nouvelleTable(TnR);
  auto nouvellesLignes = [&](std::unique_ptr<int[]>& table, int vide) {
    std::unique_ptr<int[]> nouveau(new int[nbLignes]);
    std::fill(nouveau.get(), nouveau.get() + nbLignes, vide);
    if (table) {
      if (garderLigneZero && a > 0) nouveau[0] = table[0];
      for (int i = 1; i < a; ++i) nouveau[i] = table[i];
    }
    table = std::move(nouveau);
  };
  nouvellesLignes(BufTnLoc, fin);
  nouvellesLignes(BufTnLocR, fin);
  nouvellesLignes(BufNbTn, 0);
  nbEntreesChaines = nbEntreesTable;
  nbLignesChaines = nbLignes;


  const PairOO<int, int>* t = SimpletB::connectivite.get();
  for (std::ptrdiff_t k = limite; k < nbEntrees; ++k) {
    if (t[k].proc != rang) continue;
    const int entree = static_cast<int>(k);
    const std::ptrdiff_t r = static_cast<std::ptrdiff_t>(t[k].numero) + premierIndice - 1;
    if (r < 0 || r >= nbLignes)
      ErreurFatale("Erreur : ecrireMiseAJour : element %td, noeud propre %d hors de %d..%d\n", k / nbSommets,
                   t[k].numero, 1 - premierIndice, nbNoeudsTable);
    if (BufTnLoc[r] >= 0)
      TnR[BufTnLoc[r]] = entree;
    else
      BufTnLocR[r] = entree;
    Tn[k] = BufTnLoc[r];
    BufTnLoc[r] = entree;
    ++BufNbTn[r];
  }
  // The ghost list then holds the ghosts of the appended elements only, their
  // chain tails and backward links left unset as before.
  construitExternes(limite, nbEntrees, false);
}

void MaillageT::afficheTampons(std::ostream& flux) const
{
  if (!Tn) return;
  // Elements or nodes added since the chains were built have no entry yet.
  const std::ptrdiff_t nbEntrees = std::min(static_cast<std::ptrdiff_t>(nbSommets) * nbElements, nbEntreesChaines);
  const std::ptrdiff_t nbLignes = std::min(static_cast<std::ptrdiff_t>(nbNoeuds) + premierIndice, nbLignesChaines);
  ecritTableau(flux, rang, "Tn ", Tn.get(), nbEntrees);
  ecritTableau(flux, rang, "TnR ", TnR.get(), nbEntrees);
  ecritTableau(flux, rang, "BufTnLoc ", BufTnLoc.get(), nbLignes);
  ecritTableau(flux, rang, "BufTnLocR ", BufTnLocR.get(), nbLignes);
  ecritTableau(flux, rang, "BufNbTn ", BufNbTn.get(), nbLignes);
  ecritTableau(flux, rang, "TnLocNext ", TnLocNext.get(), nbNoeudsExternes);
  ecritTableau(flux, rang, "TnLocNextR ", TnLocNextR.get(), nbNoeudsExternes);
  ecritTableau(flux, rang, "NbTnNext ", NbTnNext.get(), nbNoeudsExternes);
  if (Equi) {
    flux << rang << "Equi ";
    for (int i = 0; i < nbNoeudsExternes; ++i) flux << Equi[i] << " ";
    flux << "\n";
  }
}

void MaillageT::afficheInverse(std::ostream& flux) const
{
  flux << "InverseLoc : \n";
  if (!BufTnLoc) return;
  for (int i = 0; i < std::min(static_cast<std::ptrdiff_t>(nbNoeuds) + premierIndice, nbLignesChaines); ++i) {
    flux << "i= " << i << " ";
    for (int e = BufTnLoc[i]; e >= 0; e = Tn[e]) flux << "( " << e / nbSommets << " " << e % nbSommets << " ) ";
    flux << "\n";
  }
}

int MaillageT::afficheProcsNoeuds(std::ostream& flux) const
{
  flux << rang << " " << static_cast<const void*>(procsNoeuds.empty() ? nullptr : procsNoeuds.data()) << " ";
  for (int i = 0; i <= nbNoeuds; ++i) {
    flux << i << " : ";
    afficheListe(procsNoeuds.empty() ? nullptr : procsNoeuds[i], flux);
    flux << "\n";
  }
  return nbNoeuds;
}

} // namespace KvPartitionnement
