// Queries on the in-house system's matrix: copy, products with unit blocks,
// single entries, and the magnitude of entries (largest, mean, spread of the
// diagonal).
#include <petscsys.h>

#include "resolution/SLNuvRenumeroteMaison.h"

#include "parallele/ContexteParallele.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace NuvSystemeLineaire {

// Copies the stored blocks as they lie, in row order and not in local node order. pHess must have
// room for _Hess.size() values.
int SLNuvRenumeroteMaison::get_matrice(double* pHess)
{
  // Without a parallel context the process counts as rank 0 and prints.
  const int rang = contexteParallele ? contexteParallele->donneRang() : 0;
  if (rang == 0 || rang == 1) {
    std::printf("%d Nombre de noeuds : %d\n", rang, numnoeuds);
    std::printf("%d Nombre de noeuds propres : %d\n", rang, nbNoeudsPropres);
    std::printf("%d Nombre de noeuds doubles : %d\n", rang, nbNoeudsDoubles);
    if (rang == 0 && numnoeuds > 0) {
      std::printf("0 Newnum : %d\n", newnum[numnoeuds - 1]);
      std::printf("0 Newnum : %d\n", newnum[numnoeuds]);
    }
    std::fflush(stdout);
  }
  std::copy(_Hess.begin(), _Hess.end(), pHess);
  return 0;
}

// Multiplies the matrix by a vector of ones (selection -1) or by one that repeats bloc on the
// nodes premier..dernier - 1, counted from 0, and is zero elsewhere. Returns the norm of the
// product and leaves the product in local order in resultat. That array also holds the input
// vector, so it needs 4 * numnoeuds values.
double SLNuvRenumeroteMaison::produitParVecteurBloc(int selection, int premier, int dernier, int, double* bloc,
                                                    double* resultat)
{
  if (selection != -1 && (premier < 0 || dernier > numnoeuds || premier > dernier))
    ErreurFatale("Erreur : SLNuvRenumeroteMaison::produitParVecteurBloc : noeuds %d a %d hors de 0..%d\n", premier,
                 dernier, numnoeuds);
  const std::size_t N = 4 * static_cast<std::size_t>(numnoeuds);
  std::vector<double> w(N, 0.0);
  double* v = resultat;
  std::fill(v, v + N, selection == -1 ? 1.0 : 0.0);
  if (selection != -1)
    for (int i = premier; i < dernier; ++i) std::copy(bloc, bloc + 4, v + 4 * static_cast<std::ptrdiff_t>(newnum[i + 1] - 1));
  // The product needs its own array w because v is still the operand; v is overwritten only once
  // the norm has been taken.
  produitMatriceVecteur(_Hess.data(), v, w.data());
  const double normeProduit = norme(w.data());
  versOrdreLocal(w.data(), v);
  return normeProduit;
}

double SLNuvRenumeroteMaison::donneCoefficient(int k)
{
  if (k < 0 || static_cast<std::size_t>(k) >= _Hess.size())
    ErreurFatale("Erreur : SLNuvRenumeroteMaison::donneCoefficient : indice %d hors de 0..%zu\n", k, _Hess.size());
  return _Hess[k];
}

// Calls visite on stored coefficients: every one when noeud is -1 (composantes is then not read),
// otherwise those coupling the chosen components in the blocks that touch the 0-based local node
// noeud. Only the lower half is stored, so an upper block is reached through its transpose.
template <class Visite>
void SLNuvRenumeroteMaison::parcourtCoefficients(int noeud, int nombre, const int* composantes, Visite visite) const
{
  if (noeud == -1) {
    for (double v : _Hess) visite(v);
    return;
  }
  if (noeud < 0 || noeud >= numnoeuds || nombre < 0)
    ErreurFatale("Erreur : SLNuvRenumeroteMaison : noeud %d hors de -1..%d\n", noeud, numnoeuds - 1);
  for (int c = 0; c < nombre; ++c)
    if (composantes[c] < 1 || composantes[c] > 4)
      ErreurFatale("Erreur : SLNuvRenumeroteMaison : composante %d hors de 1..4\n", composantes[c]);
  const int* posDiag = donnePosDiag();
  // Takes the nombre x nombre sub-block of block k. Components {1, 2} visit offsets 0, 1, 4 and 5
  // from 16 * k; pairing both ways makes the set the same for a transposed block.
  const auto paires = [&](int k) {
    for (int a = 0; a < nombre; ++a)
      for (int b = 0; b < nombre; ++b)
        visite(_Hess[16 * static_cast<std::size_t>(k) + 4 * (composantes[a] - 1) + (composantes[b] - 1)]);
  };
  // The node's row (its lower blocks and its diagonal), then the rows below
  // that hold it as a column (its upper blocks, by transposition).
  const int ligne = newnum[noeud + 1] - 1;
  // A row runs from the block after the previous row's diagonal up to its own diagonal. For ligne
  // = 0 this reads posDiag[-1], so the pointer from donnePosDiag must be readable there.
  for (int k = posDiag[ligne - 1] + 1; k <= posDiag[ligne]; ++k) paires(k);
  // Stopping once pc[k] passes ligne relies on ascending columns within a row; k < posDiag[i]
  // leaves out the diagonal block.
  for (int i = ligne + 1; i < numnoeuds; ++i)
    for (int k = posDiag[i - 1] + 1; k < posDiag[i] && pc[k] <= ligne; ++k)
      if (pc[k] == ligne) paires(k);
}

int SLNuvRenumeroteMaison::maxAbsCoefficients(double* resultat, int noeud, int nombre, const int* composantes)
{
  double plusGrand = noeud == -1 && !_Hess.empty() ? std::fabs(_Hess[0]) : 0.0;
  parcourtCoefficients(noeud, nombre, composantes, [&](double v) { plusGrand = std::max(plusGrand, std::fabs(v)); });
  *resultat = plusGrand;
  return 0;
}

// Averages signed values, so opposite coefficients cancel, unlike in maxAbsCoefficients. Gives 0
// when nothing was visited.
int SLNuvRenumeroteMaison::moyenneCoefficients(double* resultat, int noeud, int nombre, const int* composantes)
{
  double somme = 0.0;
  long long compte = 0;
  parcourtCoefficients(noeud, nombre, composantes, [&](double v) {
    somme += v;
    ++compte;
  });
  *resultat = compte > 0 ? somme / static_cast<double>(compte) : 0.0;
  return 0;
}

double SLNuvRenumeroteMaison::rapportDiagonale()
{
  if (_Hess.empty()) return 0.0;
  const int* posDiag = donnePosDiag();
  double plusGrand = std::fabs(_Hess[0]), plusPetit = plusGrand;
  for (int r = 0; r < numnoeuds; ++r)
    for (int m = 0; m < 4; ++m) {
      // Step 5 walks the diagonal of a 4 x 4 block stored by rows: offsets 0, 5, 10, 15.
      const double v = std::fabs(_Hess[16 * static_cast<std::size_t>(posDiag[r]) + 5 * m]);
      plusGrand = std::max(plusGrand, v);
      plusPetit = std::min(plusPetit, v);
    }
  return plusGrand / plusPetit;
}

// x and y are in row order: unlike produitParVecteurBloc, nothing is converted from or to local
// order here.
int SLNuvRenumeroteMaison::produitHess(const double* x, double* y)
{
  produitMatriceVecteur(_Hess.data(), x, y);
  return 1;
}

} // namespace NuvSystemeLineaire
