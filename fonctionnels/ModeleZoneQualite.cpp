/*
 * Evaluates a quality on the active elements, flags those below a threshold, widens the flagged
 * zone by one layer and flags its nodes. Activation checks the fields' roles, so that Resoudre can
 * take them by position and dereference them directly. The node field N links the passes: elements
 * write their flag to their vertices, the processes combine these flags, and elements read them
 * back to find out whether they touch the zone. Z lasts from one resolution to the next and, with
 * the optimisation on, selects the elements of the next one.
 */
#include <petscsys.h>

#include "fonctionnels/ModeleZoneQualite.h"

#include "champs/OperateurAffecteur.h"
#include "champs/parallele/Champ_Par.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "fonctionnels/ModeleFonctionnel.h"
#include "fonctionnels/SimplexSolveurFonctionnel.h"
#include "maillage/ListeIndices.h"
#include "maillage/Simplex.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

using KvPartitionnement::MaillageT;

ModeleZoneQualite::ModeleZoneQualite(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleZoneQualite::ModeleZoneQualite() = default;

// Defined where the functional's type is complete, as its unique_ptr requires.
ModeleZoneQualite::~ModeleZoneQualite() = default;

ModeleZoneQualite::ModeleZoneQualite(ManagerDeFichier* b) : ModeleDeChamps(b)
{
  // Stays 0 without the key; only the exact value 1 restricts the evaluation.
  if (bloc->existeCle(std::string("Data.Optimisation")))
    bloc->lireCleFormatee(optimisation, std::string("Data.Optimisation"));
  BlocFonctionnel lu = lireBlocFonctionnel(*bloc, nom.c_str());
  fonctionnel = std::move(lu.fonctionnel);
}

void ModeleZoneQualite::Activation()
{
  ModeleDeChamps::Activation();
  // The roles come from the data file, the same on every process.
  auto refuse = [&](const char* quoi) {
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le modele %s attend %s\n", nom.c_str(), quoi);
  };
  // The counts come first because the iterator below is advanced and dereferenced for three own
  // fields without testing for the end.
  if (nbChampsPropres() < 3)
    refuse("trois champs propres : la qualite et le drapeau des elements, le drapeau des noeuds");
  if (nbChampsParametres() < 2) refuse("deux champs parametres : l'entree du fonctionnel et le seuil");
  auto propre = champsPropres.begin();
  const Champ_Par* Q = *propre++;
  const Champ_Par* Z = *propre++;
  const Champ_Par* N = *propre;
  const Champ_Par* F = donneChampParametre(0);
  const Champ_Par* s = donneChampParametre(1);
  // Accepts a null pointer and answers false, so a missing field ends in the same refusal as one
  // of the wrong support.
  auto element = [](const Champ_Par* c) { return c && c->getSupport() == SupportP0; };
  if (!element(Q) || !element(Z)) refuse("des champs aux elements (P0) pour ses deux premiers champs propres");
  if (!N || N->getSupport() != SupportP1) refuse("un champ aux noeuds (P1) pour son troisieme champ propre");
  if (!F) refuse("un premier champ parametre");
  // Resoudre reads the threshold as one value, at entry 0, component 0.
  if (!s || !s->estConstant() || !s->getValeurs()) refuse("un champ constant (P0C) pour le seuil");
  // Resoudre takes its mesh from Q's partitioning, which therefore has to be the model's.
  if (!donnePartitionnement() || !donnePartitionnement()->donneMaillage() ||
      Q->getPartitionnement() != donnePartitionnement())
    refuse("ses champs sur son maillage (Dependance.Maillage)");
}

void ModeleZoneQualite::Resoudre()
{
  Modele::Resoudre();
  const double debut = MPI_Wtime();
  auto propre = champsPropres.begin();
  Champ_Par& Q = **propre++;
  Champ_Par& Z = **propre++;
  Champ_Par& N = **propre;
  const Champ_Par* F = donneChampParametre(0);
  const double seuil = donneChampParametre(1)->getValeur(0, 0);
  MaillageT& m = *Q.getPartitionnement()->donneMaillage();
  const int E = m.nbElementsLocaux();
  if (Q.getNbTotal() < E || Z.getNbTotal() < E)
    ErreurFatale("Erreur : le modele %s : ses champs aux elements ne tiennent pas sur les %d elements du maillage\n",
                 nom.c_str(), E);

  // The list is fixed before Z is rewritten. With the optimisation on and Z = 1, 0, 1, elements 0
  // and 2 are active and element 1 keeps its Q and Z. If Z is 0 everywhere the list is empty and
  // no quality is evaluated.
  std::vector<int> actifs;
  actifs.reserve(static_cast<std::size_t>(E));
  for (int e = 0; e < E; ++e)
    if (optimisation != 1 || static_cast<int>(Z.getValeur(e, 0)) != 0) actifs.push_back(e);

  {
    std::unique_ptr<Simplex> simplex(m.creeSimplex());
    std::unique_ptr<SimplexChampDefaut> jeuQ(Q.creeSimplexChampVide()), jeuF(F->creeSimplexChampVide());
    if (!simplex || !jeuQ || !jeuF)
      ErreurFatale("Erreur : le modele %s ne peut pas preparer ses elements\n", nom.c_str());
    std::vector<SimplexChampDefaut*> solutions{jeuQ.get()}, parametres{jeuF.get()};
    // The functional borrows these local objects through raw pointers; they are set back to null
    // before the block ends and destroys them.
    fonctionnel->simplex = simplex.get();
    fonctionnel->solutions = &solutions;
    fonctionnel->parametres = &parametres;
    for (int e : actifs) {
      m.remplitSimplex(e, simplex.get());
      Q.extraitSimplexChamp(e, jeuQ.get());
      F->extraitSimplexChamp(e, jeuF.get());
      fonctionnel->calcule();
      // Only the first component at the first node of the set is copied back, as the element's
      // single quality.
      Q.donneValeurs(e)[0] = jeuQ->getValeursNoeud(0)[0];
    }
    fonctionnel->simplex = nullptr;
    fonctionnel->solutions = fonctionnel->parametres = nullptr;
  }

  // On flags of 0 and 1 the maximum acts as a logical or: a node is flagged if any process flagged
  // it.
  const nuv::Maximise<double> maximum;
  // Flags left from the last resolution would otherwise keep their nodes in the zone.
  std::fill(N.getValeurs(), N.getValeurs() + static_cast<std::ptrdiff_t>(N.getNbTotal()) * N.getNbComposantes(), 0.0);
  ListeIndices sommets(m.donneNbSommets());
  const int nbNoeuds = N.getNbTotal();
  // Fills the shared list of vertices, overwritten at each call, and checks every index before it
  // is used to access N.
  auto indices = [&](int e) {
    m.numerosLocaux(KvPartitionnement::NOEUDS, e, &sommets);
    for (int v = 0; v < sommets.donneNombre(); ++v)
      if (sommets[v] < 0 || sommets[v] >= nbNoeuds)
        ErreurFatale("Erreur : le modele %s : un sommet de l'element %d n'est pas un noeud du champ %s\n", nom.c_str(),
                     e, N.donneNom());
  };
  // N = 1 at the vertices of every active element of the zone.
  auto marqueSommets = [&] {
    for (int e : actifs) {
      if (Z.getValeur(e, 0) == 0.0) continue;
      indices(e);
      for (int v = 0; v < sommets.donneNombre(); ++v) N.donneValeurs(sommets[v])[0] = 1.0;
    }
  };
  // The comparison is strict: with a threshold of 0.3, a quality of 0.29 gives 1 and 0.3 gives 0.
  for (int e : actifs) Z.donneValeurs(e)[0] = Q.getValeur(e, 0) < seuil ? 1.0 : 0.0;
  marqueSommets();
  // Every owner takes the flags of the other processes' copies, and the
  // copies the owner's: the neighbouring process then sees the zone.
  N.combineRecouvrement(maximum);
  N.miseAJourRecouvrement();
  // One layer more: every active element touching a flagged node.
  for (int e : actifs) {
    // N must not change during this loop. On a strip of elements 0 to 3 where only 1 is poor, the
    // zone becomes 0, 1, 2; marking vertices on the way would let 2 flag the node it shares with
    // 3, and 3 would join too.
    indices(e);
    bool touche = false;
    for (int v = 0; v < sommets.donneNombre() && !touche; ++v) touche = N.getValeur(sommets[v], 0) != 0.0;
    Z.donneValeurs(e)[0] = touche ? 1.0 : 0.0;
  }
  // N needs no clearing here: poor elements touch their own flagged vertices and stay in the zone,
  // so this pass only adds nodes.
  marqueSommets();
  N.combineRecouvrement(maximum);
  // Every process reads the owner's flag, and the ghost copies of the
  // element fields hold their owners' values.
  N.miseAJourRecouvrement();
  Q.miseAJourRecouvrement();
  Z.miseAJourRecouvrement();

  if (modeVerbeux && estProcesseurMaitre() && affichage == 1)
    std::printf("Temps de Resolution= %g\n", MPI_Wtime() - debut);
}

void enregistreModeleZoneQualite() { new ModeleZoneQualite(exemplaire); }
