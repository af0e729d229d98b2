/*
 * Joins several sub-solvers into one element system by placing their matrices and right-hand sides
 * in blocks of its own, then adding the blocks of the coupling solvers. lireParametres runs the
 * parent's reading first, and initialise then sizes the arrays and checks that the blocks fit. For
 * an element, set_parametres keeps field 0 and passes the following fields down, after which the
 * calcul methods make the children compute and gather the results. Those methods clear their
 * target first, so the boundary terms replace the volume ones in b_loc instead of joining them.
 */
#include "solveurs/MultiPhasique.h"

#include "maillage/Simplex.h"
#include "solveurs/ValeursSommets.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdio>
#include <vector>

const std::string MultiPhasique::nomType = "MultiPhasique";

MultiPhasique::MultiPhasique(Exemplaire e) : SolveurMultiModele(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

MultiPhasique::~MultiPhasique() = default;

int MultiPhasique::lireParametres(int dimension, int nbSommets, ManagerDeFichier* b)
{
  SolveurMultiModele::lireParametres(dimension, nbSommets, b);
  // Sizing comes second because it takes the field count that the parent's reading leaves behind.
  initialise(dimension, nbSommets, getNbOptionsChamps());
  return 0;
}

void MultiPhasique::initialise(int, int nbSommets, int nbParametres)
{
  nbNoeuds = nbSommets;
  // The dimension argument is ignored: a simplex has one vertex more than its dimension, so 3
  // vertices give d = 2.
  d = nbSommets - 1;
  setEntite(0);
  setResolution(4, -1);
  face.prepare(d, nomType);
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(nbParametres, 0)), 0);
  setOptionsChamps(nbParametres, zeros.data());
  setTaille(nbSommets, nbSommets);
  alloue_a_b_loc();
  initialise_a_b_loc();
  setResolution(4, -1);

  // Field 0 is the phase fraction.
  verifieNbChampsEnfants(nbParametres, 1);
  nbRequis = donneNbChampsRequis(1);
  const bool maitre = estProcesseurMaitre();
  for (int s = 0; s < nbSousSolveurs; ++s)
    if (sousSolveurs[s]->donneNbNoeudsLignes() != nbSommets || sousSolveurs[s]->donneNbNoeudsColonnes() != nbSommets)
      ErreurFatalePartagee(maitre, "Erreur : MultiPhasique : le sous-solveur %d (%s) n'a pas %d noeuds par element\n",
                           s, sousSolveurs[s]->donneNom().c_str(), nbSommets);
  for (int c = 0; c < nbSolveursCouplage; ++c) {
    SolveurLocal& k = *solveursCouplage[c];
    const char* nom = k.donneNom().c_str();
    if (k.donneNbNoeudsLignes() != nbSommets || k.donneNbNoeudsColonnes() != nbSommets)
      ErreurFatalePartagee(maitre, "Erreur : MultiPhasique : le solveur de couplage %d (%s) n'a pas %d noeuds\n", c,
                           nom, nbSommets);
    // A coupling solver with no blocks may lack pairs; with blocks, this null test has to precede
    // the loop that reads them.
    if (k.donneNbBlocs() > 0 && !k.donneIndicesBlocs())
      ErreurFatalePartagee(maitre, "Erreur : MultiPhasique : le solveur de couplage %d (%s) n'a pas de paires\n", c,
                           nom);
    for (int j = 0; j < k.donneNbBlocs(); ++j) {
      // Pairs are stored flat: block 1 takes its two sub-models from entries 2 and 3.
      const int I = k.donneIndicesBlocs()[2 * j], J = k.donneIndicesBlocs()[2 * j + 1];
      if (I < 0 || J < 0 || I >= nbSousSolveurs || J >= nbSousSolveurs)
        ErreurFatalePartagee(maitre,
                             "Erreur : MultiPhasique : le bloc %d du solveur de couplage %d (%s) couple les "
                             "sous-modeles %d et %d, il y en a %d\n",
                             j, c, nom, I, J, nbSousSolveurs);
      // The blocks are laid out like the coupling solver's own a_loc.
      if (inconnues[I] != k.nbInconnuesLocales() || inconnues[J] != k.nbInconnuesLocales())
        ErreurFatalePartagee(maitre,
                             "Erreur : MultiPhasique : le solveur de couplage %d (%s) a %d inconnues par noeud, les "
                             "sous-modeles %d et %d en ont %d et %d\n",
                             c, nom, k.nbInconnuesLocales(), I, J, inconnues[I], inconnues[J]);
    }
    // A null first block means the solver has no right-hand side and is exempt. Otherwise
    // calcul_b_loc asks for one block per sub-model, so too few would send it past the last one.
    const int nb = TermesComposites::nbSecondsMembres(k);
    if (k.donneBlocSecondMembre(0) && nb < nbSousSolveurs)
      ErreurFatalePartagee(maitre,
                           "Erreur : MultiPhasique : le solveur de couplage %d (%s) donne %d seconds membres, un par "
                           "sous-modele attendu (%d)\n",
                           c, nom, nb, nbSousSolveurs);
  }
}

int MultiPhasique::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  // A boundary face adds a_loc and b_loc as an element does: nothing of the
  // previous element may stay in them.
  initialise_a_b_loc();
  element = simplex;
  conditions = tab;
  if (!simplex || simplex->getNbNoeuds() != nbNoeuds)
    ErreurFatale("Erreur : MultiPhasique : element de %d noeuds, %d attendus\n", simplex ? simplex->getNbNoeuds() : 0,
                 nbNoeuds);
  if (nbChamps < nbRequis || !valeurs || !valeurs[0])
    ErreurFatale("Erreur : MultiPhasique : %d champs parametres donnes a l'element, %d attendus\n", nbChamps,
                 nbRequis);
  fraction = ValeursSommets::premiere(*valeurs[0], nomType, "fraction de phase");
  facteur = 1.0;
  distribueParametres(simplex, valeurs, 1, tab);
  return 0;
}

void MultiPhasique::calcul_a_loc()
{
  std::fill(a_loc, a_loc + tailleA(), 0.0);
  for (int s = 0; s < nbSousSolveurs; ++s) {
    sousSolveurs[s]->calcul_a_loc();
    // Sub-model s lands on diagonal block (s, s), and its own a_loc has to be computed just before
    // it is copied.
    ajoute_bloc_modele_a_loc_facteur(s, s, sousSolveurs[s]->donneA_loc(), 1.0);
  }
  for (auto& c : solveursCouplage) {
    c->calcul_a_loc();
    // The pointer may be null, but initialise has then made sure that the block count is 0 and the
    // loop does not run.
    const int* paires = c->donneIndicesBlocs();
    for (int j = 0; j < c->donneNbBlocs(); ++j)
      ajoute_bloc_modele_a_loc_facteur(paires[2 * j], paires[2 * j + 1], c->donneBlocMatrice(j), facteur);
  }
}

void MultiPhasique::calcul_b_loc()
{
  std::fill(b_loc, b_loc + tailleB(), 0.0);
  for (int s = 0; s < nbSousSolveurs; ++s) {
    sousSolveurs[s]->calcul_b_loc();
    ajoute_bloc_modele_b_loc_facteur(s, sousSolveurs[s]->donneB_loc(), facteur);
  }
  for (auto& c : solveursCouplage) {
    // The same null test as in initialise: without a right-hand side, the coupling solver is not
    // asked to compute one.
    if (!c->donneBlocSecondMembre(0)) continue;
    c->calcul_b_loc();
    for (int s = 0; s < nbSousSolveurs; ++s) ajoute_bloc_modele_b_loc_facteur(s, c->donneBlocSecondMembre(s), facteur);
  }
}

int MultiPhasique::calcul_b_loc_neumann()
{
  // Emptying b_loc here means the caller must already have used the volume terms from
  // calcul_b_loc.
  std::fill(b_loc, b_loc + tailleB(), 0.0);
  // Without an element or a face rule the contribution is zero and the call still succeeds.
  if (!element || !face.regle) return 0;
  for (int s = 0; s < nbSousSolveurs; ++s) {
    // With fraction = 0.3, sub-model 0 gets weight 0.3 and sub-model 1 gets 0.7, since
    // set_parametres leaves facteur at 1.0.
    const double poids = (s == 0 ? fraction : 1.0 - fraction) * facteur;
    TermesComposites::ajoutePressionSousModele(*element, conditions, d, blockSize, decalages[s], inconnues[s],
                                               *face.regle, face.phi.data(), poids, b_loc);
  }
  return 0;
}

void enregistreMultiPhasique()
{
  static MultiPhasique* prototype = new MultiPhasique(exemplaire);
  (void)prototype;
}
