/*
 * Records the two ring neighbours of this process, zeroes the affinities of candidates outside
 * them, and picks which elements and nodes a process hands to a partner. The neighbours are state
 * shared by these functions, so fixeVoisinsAnneau has to run before the others are used. The
 * handover exchanges nothing: it sorts the local entities by weight and writes the result into the
 * owner arrays.
 */
#include "parallele/migration/Anneau.h"

#include "maillage/Tri.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/migration/Affinites.h"
#include "utilitaires/Messages.h"

#include <vector>

namespace KvPartitionnement {

namespace {

int voisinGauche = -1;
int voisinDroit = -1;

} // namespace

void fixeVoisinsAnneau()
{
  if (!contexteParallele) ErreurFatale("Erreur : fixeVoisinsAnneau demande le contexte parallele\n");
  const int r = contexteParallele->donneRang(), P = contexteParallele->donneNbProcesseurs();
  // With four processes, rank 0 gets 3 and 1. With two, both neighbours are the same rank, which
  // reaffectationAnneau then treats as the left one.
  voisinGauche = r == 0 ? P - 1 : r - 1;
  voisinDroit = r == P - 1 ? 0 : r + 1;
}

void donneVoisinsAnneau(int& gauche, int& droit)
{
  gauche = voisinGauche;
  droit = voisinDroit;
}

float* amitieAnneau(double a, double b, int n, const int* candidats, int*& elements, int*& noeuds, const MaillageT& m)
{
  // The whole strategy runs first because its exchanges pair with every candidate, ring neighbour
  // or not; only the finished table is filtered.
  float* amities = b != 0.0 ? amitieCharge(a, b, n, candidats, elements, noeuds, m)
                            : amitieEcartBrut(a, b, n, candidats, elements, noeuds, m);
  for (int k = 0; amities && k < n; ++k)
    if (candidats[k] != voisinGauche && candidats[k] != voisinDroit) amities[k] = 0.0f;
  return amities;
}

int MaillageT::reaffectationAnneau(int p, int* proprietairesElements, int* proprietairesNoeuds,
                                   int poidsElementsPartenaire, int poidsNoeudsPartenaire)
{
  const int nE = nbElementsLocaux(), nN = nbNoeuds;
  for (int e = 0; e < nE; ++e) proprietairesElements[e] = rang;
  for (int k = 1; k <= nN; ++k) proprietairesNoeuds[k] = rang;

  // Both lists sorted by weight, increasing, carrying the entity numbers.
  const int* poidsN = PoidN ? PoidN.get() + (premierIndice - 1) : nullptr;
  std::vector<int> clesE(static_cast<std::size_t>(nE) + 1), idsE(static_cast<std::size_t>(nE) + 1);
  std::vector<int> clesN(static_cast<std::size_t>(nN) + 1), idsN(static_cast<std::size_t>(nN) + 1);
  for (int e = 0; e < nE; ++e) {
    clesE[e] = PoidE ? PoidE[e] : 1;
    idsE[e] = e;
  }
  for (int k = 1; k <= nN; ++k) {
    clesN[k - 1] = poidsN ? poidsN[k] : 1;
    idsN[k - 1] = k;
  }
  triRapideEntiers(0, nE - 1, clesE.data(), idsE.data());
  triRapideEntiers(0, nN - 1, clesN.data(), idsN.data());

  // Towards the left neighbour the lowest weights go first, towards any
  // other partner the highest.
  const bool gauche = p == voisinGauche;
  int iE = 0, iN = 0; // entries of each list already read
  auto positionE = [&] { return gauche ? iE : nE - 1 - iE; };
  auto positionN = [&] { return gauche ? iN : nN - 1 - iN; };
  long long E = nE, N = nN, Ep = poidsElementsPartenaire, Np = poidsNoeudsPartenaire;
  int donnes = 0;
  // When one list is used up the other goes on alone; the rule stops when
  // both are, or when the loads meet.
  while (iE < nE || iN < nN) {
    bool element;
    if (iE >= nE)
      element = false;
    else if (iN >= nN)
      element = true;
    else {
      const int We = clesE[positionE()], Wn = clesN[positionN()];
      // Both comparisons are strict, so on equal weights the node goes first in either direction.
      element = gauche ? We < Wn : We > Wn;
    }
    if (element) {
      proprietairesElements[idsE[positionE()]] = p;
      ++iE;
      --E;
      ++Ep;
    } else {
      proprietairesNoeuds[idsN[positionN()]] = p;
      ++iN;
      --N;
      ++Np;
    }
    ++donnes;
    // Tested after the move, so at least one entity goes whenever the process has any. With 6
    // entities against 2, the first move gives 5 and 3, and 4 < 4 fails; the second gives 4 and 4,
    // and 3 < 5 stops the loop.
    if (N + E - 1 < Np + Ep + 1) break;
  }
  return donnes;
}

} // namespace KvPartitionnement
