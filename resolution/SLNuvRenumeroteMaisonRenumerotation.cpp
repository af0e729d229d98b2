// Node renumbering of the in-house system: each process numbers its own and
// ghost nodes by Cuthill-McKee, and keeps its local numbering when that does
// not narrow the band. No communication.
#include "resolution/SLNuvRenumeroteMaison.h"

#include "maillage/Maillage.h"
#include "parallele/MaillageT.h"
#include "resolution/RenumerotationCuthillMcKee.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace NuvSystemeLineaire {

namespace {

// The boundary nodes (first three entries of every face row), ascending,
// each once.
std::vector<int> noeudsFrontiere(int n, const std::vector<int>& faces)
{
  // One slot more than n, so 1-based node numbers index it directly; slot 0 stays unused.
  std::vector<char> marque(static_cast<std::size_t>(n) + 1, 0);
  // Entries outside 1..n are skipped, and a flag absorbs repeats: with n = 5, the entries 4, 2, 4,
  // 0 give departs = {2, 4}.
  for (int v : faces)
    if (v >= 1 && v <= n) marque[v] = 1;
  std::vector<int> departs;
  for (int p = 1; p <= n; ++p)
    if (marque[p]) departs.push_back(p);
  return departs;
}

// n values that lie in 1..n without a repeat must cover 1..n, so no separate search for missing
// numbers is needed. numeros must hold n + 1 entries; entry 0 is ignored. For n = 3 and numbers 2,
// 3, 2, the third one finds its mark already set and the result is false.
bool estPermutation(const std::vector<int>& numeros, int n)
{
  std::vector<char> vu(static_cast<std::size_t>(n) + 1, 0);
  for (int p = 1; p <= n; ++p) {
    // The range tests come first because numeros[p] then serves as an index into vu.
    if (numeros[p] < 1 || numeros[p] > n || vu[numeros[p]]) return false;
    vu[numeros[p]] = 1;
  }
  return true;
}

} // namespace

// Needs numnoeuds and nbNoeudsPropres set beforehand. Leaves newnum as a map from local node
// (1-based) to row (1-based), and weight, indexed by 0-based row, with 1 on the rows of this
// process's own nodes and 0 on those of ghosts. The identity is installed first and replaced only
// by a candidate that passes the tests below.
void SLNuvRenumeroteMaison::renumerote(const std::vector<int>& elements, const std::vector<int>& faces,
                                       int rang)
{
  // rang < 0: a sequential mesh, whose messages name no process.
  const bool distribue = rang >= 0;
  // elements is a flat table with four node numbers per tetrahedral row, hence the division by 4.
  const int largeurInitiale = largeurDeBande(static_cast<int>(elements.size() / 4), 4, elements.data(), nullptr);
  const int n = numnoeuds;
  newnum.resize(static_cast<std::size_t>(n) + 1);
  std::iota(newnum.begin(), newnum.end(), 0);
  weight.assign(static_cast<std::size_t>(n), 0);
  // Under the identity the own nodes are 1..nbNoeudsPropres, so their rows are the first ones.
  for (int j = 0; j < nbNoeudsPropres; ++j) weight[j] = 1;

  const int nbElements = static_cast<int>(elements.size() / 4);
  const std::vector<int> departs = noeudsFrontiere(n, faces);
  // The candidate is built in a copy, so a failed or useless renumbering leaves newnum untouched.
  std::vector<int> nouveau(newnum);
  int largeur = largeurInitiale, erreur = 0;
  if (nbElements > 0)
    renumeroteCuthillMcKee(n, 4, nbElements, elements.data(), static_cast<int>(departs.size()), departs.data(),
                           largeur, erreur, nouveau.data());
  // The front width only estimates the band: the new numbering is kept when
  // it is a numbering of every node and its true band is no wider.
  const bool ameliore = nbElements > 0 && erreur == 0 && largeur != largeurInitiale && estPermutation(nouveau, n) &&
                        largeurDeBande(nbElements, 4, elements.data(), nouveau.data()) <= largeurInitiale;
  // newnum and weight already describe the identity here, so rejecting the candidate takes no
  // undoing. The two message conditions exclude each other: an error, or a changed width whose
  // candidate was refused, prints the first; an unchanged width or an empty mesh without error
  // prints the second.
  if (!ameliore) {
    if (modeVerbeux) {
      if (erreur != 0 || (nbElements > 0 && largeur != largeurInitiale)) {
        if (distribue)
          std::printf("%d   ERREUR LORS DE LA RENUMEROTATION\n", rang);
        else
          std::printf("ERREUR LORS DE LA RENUMEROTATION\n");
      }
      if (erreur == 0 && (nbElements == 0 || largeur == largeurInitiale)) {
        if (distribue)
          std::printf("%d  PAS D'AMELIORATION DE LB\n", rang);
        else
          std::printf("PAS D'AMELIORATION DE LB\n");
      }
      std::fflush(stdout);
    }
    return;
  }
  newnum = std::move(nouveau);
  // Own nodes may now sit on any row, so the marks are redone through newnum. With 2 own nodes out
  // of 3, newnum[1] = 3 and newnum[2] = 1 give weight = {1, 0, 1}.
  std::fill(weight.begin(), weight.end(), 0);
  for (int j = 1; j <= nbNoeudsPropres; ++j) weight[newnum[j] - 1] = 1;
  if (modeVerbeux) {
    if (distribue)
      std::printf("Nb Noeuds frontiere : %d    Largeur de bande initiale : %d    Largeur de bande finale : %d\n",
                  static_cast<int>(departs.size()), largeurInitiale, largeur);
    else
      std::printf("Nb Noeuds frontiere : %d  Largeur de bande initiale: %d  finale : %d\n",
                  static_cast<int>(departs.size()), largeurInitiale, largeur);
    std::fflush(stdout);
  }
}

void SLNuvRenumeroteMaison::renumeroteMaillage(Maillage* M)
{
  std::vector<int> elements, faces;
  tableElements(*M, elements, faces);
  renumerote(elements, faces, -1);
}

void SLNuvRenumeroteMaison::renumeroteMaillageT(MaillageT* T)
{
  std::vector<int> elements, faces;
  tableElements(*T, elements, faces);
  renumerote(elements, faces, T->donneRang());
}

int SLNuvRenumeroteMaison::largeurDeBandeMaillage(Maillage* M)
{
  std::vector<int> elements, faces;
  tableElements(*M, elements, faces);
  return largeurDeBande(static_cast<int>(elements.size() / 4), 4, elements.data(), nullptr);
}

int SLNuvRenumeroteMaison::largeurDeBandeMaillageT(MaillageT* T)
{
  std::vector<int> elements, faces;
  tableElements(*T, elements, faces);
  return largeurDeBande(static_cast<int>(elements.size() / 4), 4, elements.data(), nullptr);
}

// Measures the same elements as largeurDeBandeMaillageT but through newnum, which must already be
// filled for this mesh.
int SLNuvRenumeroteMaison::largeurDeBandeFinaleMaillageT(MaillageT* T)
{
  std::vector<int> elements, faces;
  tableElements(*T, elements, faces);
  return largeurDeBande(static_cast<int>(elements.size() / 4), 4, elements.data(), newnum.data());
}

// Returns the largest difference of numbers between two nodes of one element, or -1 without
// elements, and optionally a mean per node. Numbers come from newnum when it is filled, otherwise
// they are the local ones. Element (1, 5, 2, 9) in local numbers: pair 1-5 lifts m to 4, pair 1-9
// lifts it to 8, the other pairs change nothing. So valeurs is 8 for nodes 1 and 9, 4 for node 5,
// 0 for node 2; with n = 9 the mean is 20 / 9 = 2.
int SLNuvRenumeroteMaison::statistiques(const std::vector<int>& elements, int n, int* moyenne) const
{
  const bool renumerote = !newnum.empty();
  // newnum is indexed by the mesh's nodes below, so a numbering of another size must stop here.
  if (renumerote && newnum.size() != static_cast<std::size_t>(n) + 1)
    ErreurFatale("Erreur : SLNuvRenumeroteMaison::statistiquesBandeMaillage : la numerotation porte sur %d noeuds, "
                 "le maillage en a %d\n",
                 static_cast<int>(newnum.size()) - 1, n);
  // valeurs[p]: the largest running maximum that lifted local node p.
  std::vector<int> valeurs(static_cast<std::size_t>(n) + 1, 0);
  int largeur = -1;
  for (std::size_t e = 0; e + 4 <= elements.size(); e += 4) {
    const int* x = elements.data() + e;
    int m = -1;
    for (int a = 0; a < 4; ++a)
      for (int b = a + 1; b < 4; ++b) {
        const int u = renumerote ? newnum[x[a]] : x[a], v = renumerote ? newnum[x[b]] : x[b];
        const int ecart = std::abs(u - v);
        // Only a pair that beats the element's running maximum counts, so valeurs depends on the
        // order of the nodes in the element, while largeur does not.
        if (ecart <= m) continue;
        m = ecart;
        valeurs[x[a]] = std::max(valeurs[x[a]], m);
        valeurs[x[b]] = std::max(valeurs[x[b]], m);
      }
    largeur = std::max(largeur, m);
  }
  // A 64-bit sum, since n bandwidths added together can exceed an int; the mean is then truncated.
  long long somme = 0;
  for (int p = 1; p <= n; ++p) somme += valeurs[p];
  // No node: nothing to average.
  if (moyenne) *moyenne = n > 0 ? static_cast<int>(somme / n) : 0;
  return largeur;
}

int SLNuvRenumeroteMaison::statistiquesBandeMaillage(Maillage* M, int* moyenne)
{
  if (!M) ErreurFatale("Erreur : SLNuvRenumeroteMaison::statistiquesBandeMaillage : aucun maillage\n");
  std::vector<int> elements, faces;
  tableElements(*M, elements, faces);
  return statistiques(elements, M->donneNbNoeuds(), moyenne);
}

int SLNuvRenumeroteMaison::statistiquesBandeMaillageT(MaillageT* T, int* moyenne)
{
  if (!T) ErreurFatale("Erreur : SLNuvRenumeroteMaison::statistiquesBandeMaillageT : aucun maillage\n");
  // Local numbers need the node counts and ghost table of the set-up.
  if (numnoeuds == 0) prendNoeuds(T);
  std::vector<int> elements, faces;
  tableElements(*T, elements, faces);
  return statistiques(elements, nbNoeudsPropres + nbNoeudsDoubles, moyenne);
}

// Set-up that keeps the local numbering. prendNoeuds comes first because numnoeuds sizes newnum
// and weight, and newnum must be filled before the final width is read through it.
void SLNuvRenumeroteMaison::renumeroteIdentite(MaillageT* T)
{
  prendNoeuds(T);
  // Values laid out for an earlier pattern would no longer match it.
  if (!_Hess.empty() || !_Grad.empty()) libereSysteme();
  const int n = numnoeuds;
  newnum.resize(static_cast<std::size_t>(n) + 1);
  std::iota(newnum.begin(), newnum.end(), 0);
  weight.assign(static_cast<std::size_t>(n), 0);
  std::printf("LARGEUR DE BANDE INITIALE : %d\n", largeurDeBandeMaillageT(T));
  std::fflush(stdout);
  numblocstotal = 0;
  compteBlocs(T, nullptr, nullptr);
  construitStructure(T, nullptr, nullptr);
  // Marked through newnum rather than by j, so the marks agree with whatever numbering newnum
  // holds at this point.
  for (int j = 1; j <= nbNoeudsPropres; ++j) weight[newnum[j] - 1] = 1;
  std::printf("LARGEUR DE BANDE FINALE : %d\n", largeurDeBandeFinaleMaillageT(T));
  std::fflush(stdout);
  // The rest of the set-up, as after the renumbering.
  construitEchanges();
  associeAssembleur();
}

} // namespace NuvSystemeLineaire
