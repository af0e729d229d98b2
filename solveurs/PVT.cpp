/*
 * Builds the element system of a composite model by summing its children. Sub-solvers fill their
 * own diagonal blocks, while coupling solvers give blocks as large as the whole system. The
 * children are read first, then initialise checks that their sizes agree; for an element,
 * set_parametres hands them the fields before the calcul methods gather their results in a_loc and
 * b_loc.
 */
#include "solveurs/PVT.h"

#include "maillage/Simplex.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdio>
#include <vector>

const std::string PVT::nomType = "PVT";

PVT::PVT(Exemplaire e) : SolveurMultiModele(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

PVT::~PVT() = default;

int PVT::lireParametres(int dimension, int nbSommets, ManagerDeFichier* b)
{
  // The base class must run first: initialise relies on the children, the block size and the field
  // count it leaves.
  SolveurMultiModele::lireParametres(dimension, nbSommets, b);
  initialise(dimension, nbSommets, getNbOptionsChamps());
  return 0;
}

void PVT::initialise(int, int nbSommets, int nbParametres)
{
  nbNoeuds = nbSommets;
  // Taken from the vertex count, the dimension argument being ignored: 3 vertices give 2, 4 give
  // 3.
  d = nbSommets - 1;
  setEntite(0);
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(nbParametres, 0)), 0);
  setOptionsChamps(nbParametres, zeros.data());
  face.prepare(d, nomType);
  setTaille(nbSommets, nbSommets);
  alloue_a_b_loc();
  initialise_a_b_loc();

  verifieNbChampsEnfants(nbParametres, 0);
  nbRequis = donneNbChampsRequis(0);
  const bool maitre = estProcesseurMaitre();
  for (int s = 0; s < nbSousSolveurs; ++s)
    if (sousSolveurs[s]->donneNbNoeudsLignes() != nbSommets || sousSolveurs[s]->donneNbNoeudsColonnes() != nbSommets)
      ErreurFatalePartagee(maitre, "Erreur : PVT : le sous-solveur %d (%s) n'a pas %d noeuds par element\n", s,
                           sousSolveurs[s]->donneNom().c_str(), nbSommets);
  for (int c = 0; c < nbSolveursCouplage; ++c) {
    // Coupling blocks are added to a_loc entry by entry, so unknowns per node and node counts must
    // match the composite's.
    SolveurLocal& k = *solveursCouplage[c];
    if (k.nbInconnuesLocales() != blockSize || k.donneNbNoeudsLignes() != nbSommets ||
        k.donneNbNoeudsColonnes() != nbSommets)
      ErreurFatalePartagee(maitre,
                           "Erreur : PVT : le solveur de couplage %d (%s) a %d inconnues par noeud, le composite %d\n",
                           c, k.donneNom().c_str(), k.nbInconnuesLocales(), blockSize);
    // calcul_b_loc reads blocks 0 and 1 once block 0 exists, so a solver that has one must have
    // both.
    const int nb = TermesComposites::nbSecondsMembres(k);
    if (k.donneBlocSecondMembre(0) && nb < 2)
      ErreurFatalePartagee(maitre,
                           "Erreur : PVT : le solveur de couplage %d (%s) donne %d seconds membres, 2 attendus\n", c,
                           k.donneNom().c_str(), nb);
  }
}

int PVT::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  initialise_a_b_loc();
  element = simplex;
  conditions = tab;
  if (!simplex || simplex->getNbNoeuds() != nbNoeuds)
    ErreurFatale("Erreur : PVT : element de %d noeuds, %d attendus\n", simplex ? simplex->getNbNoeuds() : 0,
                 nbNoeuds);
  if (nbChamps < nbRequis || (nbRequis > 0 && !valeurs))
    ErreurFatale("Erreur : PVT : %d champs parametres donnes a l'element, %d attendus\n", nbChamps, nbRequis);
  distribueParametres(simplex, valeurs, 0, tab);
  // Tells the next calcul_a_loc that a_loc is already zero and need not be cleared again.
  aLocNul = true;
  return 0;
}

void PVT::calcul_a_loc()
{
  // A second call on the same element clears the earlier sum first, so the terms are not counted
  // twice.
  if (!aLocNul) std::fill(a_loc, a_loc + tailleA(), 0.0);
  aLocNul = false;
  for (int s = 0; s < nbSousSolveurs; ++s) {
    sousSolveurs[s]->calcul_a_loc();
    ajoute_bloc_modele_a_loc(s, s, sousSolveurs[s]->donneA_loc());
  }
  const long taille = tailleA();
  double* __restrict a = a_loc;
  for (auto& c : solveursCouplage) {
    c->calcul_a_loc();
    // One pass over a_loc for up to three blocks at a time: the blocks are
    // as large as the whole element system.
    const int nb = c->donneNbBlocs();
    // With nb = 5, blocks 0 to 2 go in one pass, then j = 3 takes the last two one by one. The
    // short branch is reached only on the final step, so nothing is added twice.
    for (int j = 0; j < nb; j += 3) {
      const double* __restrict m0 = c->donneBlocMatrice(j);
      if (j + 2 < nb) {
        const double* __restrict m1 = c->donneBlocMatrice(j + 1);
        const double* __restrict m2 = c->donneBlocMatrice(j + 2);
        for (long k = 0; k < taille; ++k) a[k] += m0[k] + m1[k] + m2[k];
      } else {
        for (int l = j; l < nb; ++l) {
          const double* __restrict m = c->donneBlocMatrice(l);
          for (long k = 0; k < taille; ++k) a[k] += m[k];
        }
      }
    }
  }
}

void PVT::calcul_b_loc()
{
  std::fill(b_loc, b_loc + tailleB(), 0.0);
  for (int s = 0; s < nbSousSolveurs; ++s) {
    sousSolveurs[s]->calcul_b_loc();
    ajoute_bloc_modele_b_loc(s, sousSolveurs[s]->donneB_loc());
  }
  const long taille = tailleB();
  // Block 0 is tested before calcul_b_loc is called, so a null pointer there means the solver adds
  // no load.
  for (auto& c : solveursCouplage) {
    // A coupling solver without right-hand sides is not asked for them.
    if (!c->donneBlocSecondMembre(0)) continue;
    c->calcul_b_loc();
    for (int j = 0; j < 2; ++j) {
      const double* v = c->donneBlocSecondMembre(j);
      for (long k = 0; k < taille; ++k) b_loc[k] += v[k];
    }
  }
}

int PVT::calcul_b_loc_neumann()
{
  // Replaces the volume load instead of adding to it, so a caller needing both must take b_loc
  // before this call. Only sub-solvers contribute, at their own offsets within the node block.
  std::fill(b_loc, b_loc + tailleB(), 0.0);
  if (!element || !face.regle) return 0;
  for (int s = 0; s < nbSousSolveurs; ++s)
    TermesComposites::ajoutePressionSousModele(*element, conditions, d, blockSize, decalages[s], inconnues[s],
                                               *face.regle, face.phi.data(), 1.0, b_loc);
  return 0;
}

void enregistrePVT()
{
  // On the heap and never freed: the registry keeps the prototype.
  static PVT* prototype = new PVT(exemplaire);
  (void)prototype;
}
