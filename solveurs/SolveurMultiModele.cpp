/*
 * Combines several local solvers into one element system in which each sub-solver owns a range of
 * unknowns inside every node block. The constructor reading a data block creates the children,
 * lireParametres passes each its own block and then derives the ranges from the sub-solvers.
 * distribueParametres cuts the element's parameter fields into consecutive windows, one per child
 * in declaration order. The ajoute_ methods add child results into a_loc and b_loc at those
 * ranges. The set_parametres and calcul_ methods here only print a notice.
 */
#include "solveurs/SolveurMultiModele.h"

#include "donnees/ManagerDeFichier.h"
#include "solveurs/TablesP1.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <climits>
#include <cstdio>
#include <iostream>
#include <istream>

namespace {

// Echoes the n words of a name list; they are not kept.
void afficheListeNoms(ManagerDeFichier* donnees, const std::string& cle, int n, const char* etiquette)
{
  // The stream is owned here and closed on return.
  std::unique_ptr<std::istream> flux(donnees->ouvreFluxCle(cle));
  for (int i = 0; i < n; ++i) {
    std::string nom;
    // On failure i is the number of names read so far, which is what the message reports. Names
    // beyond n are ignored.
    if (!(*flux >> nom))
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : SolveurMultiModele : la cle %s donne %d noms, %d attendus\n", cle.c_str(), i, n);
    std::printf("| --->%s[%d] = %s |\n", etiquette, i, nom.c_str());
  }
  std::printf("\n");
}

// A count key that must hold an integer >= 0.
int litCompte(ManagerDeFichier* donnees, const char* cle)
{
  // Starting at -1 means that a read which leaves the value untouched is refused like a negative
  // count.
  int valeur = -1;
  donnees->lireCleFormatee(valeur, std::string(cle));
  if (valeur < 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : SolveurMultiModele : la cle %s doit etre un entier >= 0\n",
                         cle);
  return valeur;
}

std::unique_ptr<ManagerDeFichier> blocEnfant(ManagerDeFichier* donnees, int b)
{
  return std::unique_ptr<ManagerDeFichier>(donnees->creeManagerCle("SolveurLocal[%d]", b));
}

// The child's "Type", or an empty text when the block or its key is missing.
std::string typeEnfant(ManagerDeFichier* bloc)
{
  std::string type;
  if (bloc && bloc->existeCle("Type")) bloc->lireCleFormatee(type, std::string("Type"));
  return type;
}

}  // namespace

// Decides which of the two lists a child belongs to. The constructor and lireParametres both rely
// on it, so their walks pair the same blocks with the same solvers. The match is exact; a type not
// named here counts as a sub-solver.
bool SolveurMultiModele::estTypeCouplage(const std::string& type)
{
  return type == "SolveurCouplage_LiquideSolide" || type == "SolveurCouplage" || type == "CouplagePVT";
}

SolveurMultiModele::SolveurMultiModele(Exemplaire e, const std::string& nom) : SolveurLocal(e, nom) {}

SolveurMultiModele::SolveurMultiModele() = default;

// Takes ownership of the given solvers, so the caller must not delete them. Unknown counts {4, 2}
// give the offsets {0, 4, 6} and a block size of 6. Each child is recorded with 0 parameter
// fields, so distribueParametres gives them all the same starting field.
SolveurMultiModele::SolveurMultiModele(int nbNoeuds_, int n, const int* nbInconnues, SolveurLocal** solveurs)
    : nbSousSolveurs(n), nbNoeuds(nbNoeuds_)
{
  decalages.push_back(0);
  for (int s = 0; s < n; ++s) {
    sousSolveurs.emplace_back(solveurs[s]);
    enfantsDeclares.push_back(solveurs[s]);
    inconnues.push_back(nbInconnues[s]);
    decalages.push_back(decalages.back() + nbInconnues[s]);
  }
  nbChampsParametre.assign(n, 0);
  nbChampsEnfants.assign(n, 0);
  setBlockSize(decalages.back());
}

SolveurMultiModele::SolveurMultiModele(ManagerDeFichier* donnees) : SolveurLocal(donnees)
{
  std::printf("\n");
  if (!donnees->existeCle("NbSolveurParametre"))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : la cle NbSolveurParametre n'existe pas!!!\n");
  nbSousSolveurs = litCompte(donnees, "NbSolveurParametre");
  std::printf("| Nb solveur = %d |\n", nbSousSolveurs);
  std::printf("|----------------|\n");
  // Both name lists are only echoed; the children are chosen by the Type of their own blocks.
  if (donnees->existeCle("SolveurParametre"))
    afficheListeNoms(donnees, "SolveurParametre", nbSousSolveurs, "SolveurParametres");
  if (donnees->existeCle("NbSolveurCouplage")) {
    nbSolveursCouplage = litCompte(donnees, "NbSolveurCouplage");
    std::printf("| Nb solveur couplage= %d |\n", nbSolveursCouplage);
    std::printf("|----------------|\n");
  }
  if (donnees->existeCle("SolveurCouplageParametre"))
    afficheListeNoms(donnees, "SolveurCouplageParametre", nbSolveursCouplage, "SolveurCouplageParametre");

  // The blocks are counted by kind before any solver is made, so that a
  // data file whose blocks disagree with the two counts is refused whole.
  // Every one of the N + C blocks must name its type for the counts to hold,
  // so the walk stops at the first that does not.
  const long total = static_cast<long>(nbSousSolveurs) + nbSolveursCouplage;
  // The sum is formed in long and checked here because lireParametres forms it again in int.
  if (total > INT_MAX)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : SolveurMultiModele : NbSolveurParametre + NbSolveurCouplage trop grand\n");
  std::vector<bool> couplage;
  int nbSous = 0, nbCouplage = 0;
  for (int b = 0; b < total; ++b) {
    const std::string type = typeEnfant(blocEnfant(donnees, b).get());
    if (type.empty())
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : SolveurMultiModele : le bloc SolveurLocal[%d] manque ou n'a pas de Type "
                           "(NbSolveurParametre = %d, NbSolveurCouplage = %d)\n",
                           b, nbSousSolveurs, nbSolveursCouplage);
    const bool estCouplage = estTypeCouplage(type);
    couplage.push_back(estCouplage);
    // Counts the block, then compares. As there are exactly N + C blocks and neither limit may be
    // passed, finishing the loop proves that both counts are met. With N = 2 and C = 1, three
    // sub-solver blocks fail on the third, where 3 > 2.
    if (estCouplage ? ++nbCouplage > nbSolveursCouplage : ++nbSous > nbSousSolveurs)
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : SolveurMultiModele : le bloc SolveurLocal[%d] (Type %s) depasse %s = %d\n", b,
                           type.c_str(), estCouplage ? "NbSolveurCouplage" : "NbSolveurParametre",
                           estCouplage ? nbSolveursCouplage : nbSousSolveurs);
  }

  sousSolveurs.reserve(nbSousSolveurs);
  solveursCouplage.reserve(nbSolveursCouplage);
  nbChampsParametre.assign(total, 0);
  int nbComptes = 0;
  for (int b = 0; b < total; ++b) {
    std::unique_ptr<ManagerDeFichier> bloc_ = blocEnfant(donnees, b);
    std::unique_ptr<SolveurLocal> enfant(SolveurLocal::creeSolveurLocal(bloc_.get()));
    if (!enfant)
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : SolveurMultiModele : le solveur du bloc SolveurLocal[%d] n'a pas pu etre cree\n",
                           b);
    // The raw pointer is taken before the move below empties enfant. This list keeps the order of
    // the blocks, which the two owning lists lose by splitting the children by kind.
    enfantsDeclares.push_back(enfant.get());
    (couplage[b] ? solveursCouplage : sousSolveurs).push_back(std::move(enfant));
    nbChampsEnfants.push_back(0);
    // nbChampsEnfants has an entry for every child, 0 without the key, while nbChampsParametre
    // packs the counts found at its front. Children with 3, no key and 2 give {3, 0, 2} and {3, 2,
    // 0}.
    if (bloc_->existeCle("NbChampParametre")) {
      nbChampsEnfants.back() = litCompte(bloc_.get(), "NbChampParametre");
      nbChampsParametre[nbComptes++] = nbChampsEnfants.back();
    }
    // The block has to outlive the child made from it, so it is kept until the destructor.
    blocsEnfants.push_back(std::move(bloc_));
  }
}

SolveurMultiModele::~SolveurMultiModele()
{
  // The children first: they keep pointers to their blocks.
  enfantsDeclares.clear();
  sousSolveurs.clear();
  solveursCouplage.clear();
  blocsEnfants.clear();
}

// Every child reads its parameters before the sizes are computed, since a solver may fix its block
// size only then, as SolveurMixteLC does.
int SolveurMultiModele::lireParametres(int dimension, int nbSommets, ManagerDeFichier* donnees)
{
  if (!donnees->existeCle("NbChampParametre"))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : la cle NbChampParametre n'existe pas!!!\n");
  const int nbParametres = litCompte(donnees, "NbChampParametre");
  TablesP1::verifieNbChampsParametresMax(nbParametres);

  // Same walk and type test as at construction.
  std::size_t nbSous = 0, nbCouplage = 0;
  const int total = nbSousSolveurs + nbSolveursCouplage;
  for (int b = 0; b < total; ++b) {
    std::unique_ptr<ManagerDeFichier> bloc_ = blocEnfant(donnees, b);
    const std::string type = typeEnfant(bloc_.get());
    // A block without a type is passed over and uses up no solver of either list.
    if (type.empty()) continue;
    auto& liste = estTypeCouplage(type) ? solveursCouplage : sousSolveurs;
    std::size_t& suivant = estTypeCouplage(type) ? nbCouplage : nbSous;
    // Stops when the data names more children of a kind than this object holds, for instance when
    // it was default-constructed and has none.
    if (suivant >= liste.size())
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : SolveurMultiModele : le bloc SolveurLocal[%d] (Type %s) ne correspond a aucun "
                           "solveur cree\n",
                           b, type.c_str());
    // The k-th block of a kind goes to the k-th solver of that kind: the types A, SolveurCouplage,
    // B reach sousSolveurs[0], solveursCouplage[0] and sousSolveurs[1].
    liste[suivant++]->lireParametres(dimension, nbSommets, bloc_.get());
    // Appended, not swapped for the blocks of the construction, so pointers that children hold to
    // the earlier ones stay valid.
    blocsEnfants.push_back(std::move(bloc_));
  }

  const std::vector<int> zeros(nbParametres, 0);
  setOptionsChamps(nbParametres, zeros.data());
  // The qualified name runs this class's version even if a deriving class has its own.
  SolveurMultiModele::initialiseTailles(dimension, nbSommets, nbParametres);
  return 0;
}

// Only sub-solvers get unknowns; coupling solvers add none to the node block. Sub-solvers with 4
// and 1 unknowns give the offsets {0, 4, 5} and a block size of 5.
void SolveurMultiModele::initialiseTailles(int, int nbSommets, int)
{
  inconnues.assign(nbSousSolveurs, 0);
  decalages.assign(nbSousSolveurs + 1, 0);
  for (int s = 0; s < nbSousSolveurs; ++s) {
    inconnues[s] = sousSolveurs[s]->nbInconnuesLocales();
    decalages[s + 1] = decalages[s] + inconnues[s];
  }
  setBlockSize(decalages[nbSousSolveurs]);
  nbNoeuds = nbSommets;
}

// Adds the children's fields to the `premier` ones used by the composite itself. The sum is capped
// at INT_MAX instead of wrapping, so a huge total still fails the comparison in
// verifieNbChampsEnfants.
int SolveurMultiModele::donneNbChampsRequis(int premier) const
{
  long total = premier;
  for (int c : nbChampsEnfants) total += c;
  return total > INT_MAX ? INT_MAX : static_cast<int>(total);
}

// With premier = 2 and children taking {3, 0, 2}, 7 fields are needed, so 6 stops the run and 8
// passes.
void SolveurMultiModele::verifieNbChampsEnfants(int nbParametres, int premier) const
{
  const int requis = donneNbChampsRequis(premier);
  if (nbParametres < requis)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : NbChampParametre = %d, mais le composite et ses solveurs en prennent %d (dont "
                         "%d pour le composite)\n",
                         donneNom().c_str(), nbParametres, requis, premier);
}

// Windows follow the declaration order, coupling solvers included. With premier = 1 and counts {3,
// 0, 2}, the children start at fields 1, 4 and 4, and the last one reads 4 and 5. valeurs has to
// hold that many entries, which verifieNbChampsEnfants can check beforehand. A null valeurs is
// passed on as null, without pointer arithmetic.
void SolveurMultiModele::distribueParametres(Simplex* element, SimplexChamp** valeurs, int premier, TabCL* tab)
{
  int champ = premier;
  for (std::size_t b = 0; b < enfantsDeclares.size(); ++b) {
    enfantsDeclares[b]->set_parametres(element, nbChampsEnfants[b], valeurs ? valeurs + champ : nullptr, tab);
    champ += nbChampsEnfants[b];
  }
}

// Leaves the children untouched: an override has to call distribueParametres for them to receive
// the element.
int SolveurMultiModele::set_parametres(Simplex*, int, SimplexChamp**, TabCL*)
{
  std::printf("set_parametres n'est pas implemente!!!\n");
  return 0;
}

void SolveurMultiModele::calcul_a_loc()
{
  std::printf("calcul_a_loc n'est pas implemente!!!\n");
}

void SolveurMultiModele::calcul_b_loc()
{
  std::printf("calcul_b_loc n'est pas implemente!!!\n");
}

int SolveurMultiModele::calcul_b_loc_neumann()
{
  std::printf("calcul_b_loc_neumann n'est pas implemente!!!\n");
  return 0;
}

// Tests against inconnues, which is empty until the sizes are known, so any index is refused
// before that.
void SolveurMultiModele::verifieSousSolveur(int s, const char* operation) const
{
  if (s < 0 || s >= static_cast<int>(inconnues.size()))
    ErreurFatale("Erreur : SolveurMultiModele::%s : sous-solveur %d hors de 0..%d\n", operation, s,
                 static_cast<int>(inconnues.size()) - 1);
}

void SolveurMultiModele::ajoute_bloc_modele_a_loc(int s, int t, const double* bloc_)
{
  ajoute_bloc_modele_a_loc_facteur(s, t, bloc_, 1.0);
}

// bloc_ is ordered by node pairs, each an ns x nt matrix stored whole, unlike the dense layout of
// ajoute_sous_bloc_a_loc. With 3 nodes and ns = nt = 4, pair (1, 2) starts at (1 * 3 + 2) * 16 =
// 80. It is the layout of an a_loc whose block size is ns, so a child's own matrix fits when s =
// t.
void SolveurMultiModele::ajoute_bloc_modele_a_loc_facteur(int s, int t, const double* bloc_, double facteur)
{
  verifieSousSolveur(s, "ajoute_bloc_modele_a_loc");
  verifieSousSolveur(t, "ajoute_bloc_modele_a_loc");
  const int ns = inconnues[s], nt = inconnues[t];
  const long bs = blockSize;
  const long taille = static_cast<long>(ns) * nt;
  for (int i = 0; i < nbNoeuds; ++i)
    for (int j = 0; j < nbNoeuds; ++j) {
      double* cible = a_loc + (static_cast<long>(i) * nbColonnes + j) * bs * bs + decalages[s] * bs + decalages[t];
      const double* source = bloc_ + (static_cast<long>(i) * nbNoeuds + j) * taille;
      for (int r = 0; r < ns; ++r)
        for (int c = 0; c < nt; ++c) cible[r * bs + c] += facteur * source[r * nt + c];
    }
}

void SolveurMultiModele::ajoute_bloc_modele_b_loc(int s, const double* vecteur)
{
  ajoute_bloc_modele_b_loc_facteur(s, vecteur, 1.0);
}

// vecteur holds ns values per node without gaps; the target skips a whole node block between
// nodes.
void SolveurMultiModele::ajoute_bloc_modele_b_loc_facteur(int s, const double* vecteur, double facteur)
{
  verifieSousSolveur(s, "ajoute_bloc_modele_b_loc");
  const int ns = inconnues[s];
  for (int i = 0; i < nbNoeuds; ++i)
    for (int k = 0; k < ns; ++k)
      b_loc[static_cast<long>(i) * blockSize + decalages[s] + k] += facteur * vecteur[static_cast<long>(i) * ns + k];
}

// Adds to part of the (s, t) block: rows r0 to r1 - 1 and columns c0 to c1 - 1, numbered inside
// each sub-solver. For a sub-solver of 4 unknowns, r0 = 3 and r1 = 4 select its last one. An empty
// range is accepted and adds nothing.
void SolveurMultiModele::ajoute_sous_bloc_a_loc(int s, int t, int r0, int r1, int c0, int c1, const double* bloc_,
                                                double facteur)
{
  verifieSousSolveur(s, "ajoute_sous_bloc_a_loc");
  verifieSousSolveur(t, "ajoute_sous_bloc_a_loc");
  if (r0 < 0 || r1 < r0 || r1 > inconnues[s] || c0 < 0 || c1 < c0 || c1 > inconnues[t])
    ErreurFatale("Erreur : SolveurMultiModele::ajoute_sous_bloc_a_loc : lignes %d..%d ou colonnes %d..%d hors des "
                 "sous-solveurs %d (%d inconnues) et %d (%d inconnues)\n",
                 r0, r1, c0, c1, s, inconnues[s], t, inconnues[t]);
  const int nl = r1 - r0, nc = c1 - c0;
  const long bs = blockSize;
  const long largeur = static_cast<long>(nbNoeuds) * nc;
  for (int i = 0; i < nbNoeuds; ++i)
    for (int j = 0; j < nbNoeuds; ++j) {
      double* cible =
          a_loc + (static_cast<long>(i) * nbColonnes + j) * bs * bs + (decalages[s] + r0) * bs + decalages[t] + c0;
      for (int k = 0; k < nl; ++k) {
        // Here the source is one dense row-major matrix over all nodes, sized by the selected
        // ranges and not by the full unknown counts: nl rows per node, each largeur values wide.
        const double* ligne = bloc_ + (static_cast<long>(i) * nl + k) * largeur + static_cast<long>(j) * nc;
        for (int l = 0; l < nc; ++l) cible[k * bs + l] += facteur * ligne[l];
      }
    }
}

// A wrong index prints a message and returns, where the ajoute_ methods stop the run. Each printed
// line is one unknown of s at one node, across all the nodes of t.
void SolveurMultiModele::afficheALocModele(int s, int t)
{
  std::printf("\n_Aloc Modele: %d %d\n", s, t);
  const int n = static_cast<int>(inconnues.size());
  if (s < 0 || t < 0 || s >= n || t >= n) {
    std::printf("Cannot display matrix : bad Modele number!!!!\n");
    return;
  }
  const long bs = blockSize;
  std::printf(" BlockSize %ld\n", bs);
  for (int i = 0; i < nbNoeuds; ++i)
    for (int r = 0; r < inconnues[s]; ++r) {
      for (int j = 0; j < nbNoeuds; ++j) {
        const double* ligne =
            a_loc + (static_cast<long>(i) * nbColonnes + j) * bs * bs + (decalages[s] + r) * bs + decalages[t];
        for (int c = 0; c < inconnues[t]; ++c) std::printf("%e ", ligne[c]);
        std::printf("  ");
      }
      std::printf("\n");
    }
  std::printf(" _Aloc\n");
}

// Prints the full matrix with scalar rows in order: the node blocks are stored one after another,
// so each printed row gathers bs values from every block of node row i.
void SolveurMultiModele::afficheALoc()
{
  std::cout << "_ALoc :" << '\n';
  const long bs = blockSize;
  for (int i = 0; i < nbLignes; ++i)
    for (int r = 0; r < bs; ++r) {
      for (int j = 0; j < nbColonnes; ++j) {
        const double* ligne = a_loc + (static_cast<long>(i) * nbColonnes + j) * bs * bs + r * bs;
        for (int c = 0; c < bs; ++c) std::cout << ligne[c] << ' ';
        std::cout << "  ";
      }
      std::cout << '\n';
    }
  std::cout << " _Aloc" << std::endl;
}

void SolveurMultiModele::afficheBLoc()
{
  std::printf("_BLoc :\n");
  for (long k = 0; k < tailleB(); ++k) std::printf("%e ", b_loc[k]);
  std::printf("\n _Bloc\n");
}

// Picks the range of s out of each node block, so the output has inconnues[s] values per node, on
// a single line.
void SolveurMultiModele::afficheBLocModele(int s)
{
  std::printf("\n_Bloc Modele : %d\n", s);
  if (s < 0 || s >= static_cast<int>(inconnues.size())) {
    std::printf("Cannot display matrix : bad Modele number!!!!\n");
    return;
  }
  for (int i = 0; i < nbLignesB; ++i)
    for (int k = 0; k < inconnues[s]; ++k)
      std::printf("%e ", b_loc[static_cast<long>(i) * blockSize + decalages[s] + k]);
  std::printf("\n _Bloc\n");
}
