// petscsys.h first: the MPI calls then go through PETSc's logged wrappers.
#include <petscsys.h>

#include "parallele/migration/Partenaires.h"

#include "maillage/Tri.h"
#include "utilitaires/Messages.h"
#include "parallele/ContexteParallele.h"
#include "parallele/Vois.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace KvPartitionnement {

namespace {

constexpr int etiquetteAnnonces = 15;

// Announcements besides a process number.
constexpr int LIBRE = -1;   // no proposal
constexpr int APPARIE = -2; // paired: leaves
constexpr int SEUL = -3;    // no candidate left: leaves

} // namespace

int* listePartenairesCandidats(int& longueur, const Vois& N, const Vois& R, const VoisF& F)
{
  const int nN = N.donneNbVois(), nR = R.donneNbVois(), nF = F.donneNbVoisF();
  longueur = 0;
  const long long total = static_cast<long long>(nN) + nR + nF;
  if (total == 0) return nullptr;
  std::vector<int> liste;
  liste.reserve(static_cast<std::size_t>(total));
  for (int i = 0; i < nN; ++i) liste.push_back(N.donneVoisin(i));
  // Membership in N by binary search over a sorted copy: linear up to the sort
  // whatever the order the sets come in.
  std::vector<int> dansN(liste);
  std::sort(dansN.begin(), dansN.end());
  for (int i = 0; i < nR; ++i) {
    const int r = R.donneVoisin(i);
    if (!std::binary_search(dansN.begin(), dansN.end(), r)) liste.push_back(r);
  }
  for (int i = 0; i < nF; ++i) liste.push_back(F.donneVoisinF(i));
  longueur = static_cast<int>(liste.size());
  int* resultat = new int[liste.size()];
  std::copy(liste.begin(), liste.end(), resultat);
  return resultat;
}

void triRapidePaires(int premier, int dernier, PaireAmitie* paires, int* compagnon)
{
  triRapideAccompagne(premier, dernier, paires, compagnon);
}

int choisitPartenaire(int n, int* processus, const float* amities)
{
  if (n <= 0) return APPARIE;
  if (!contexteParallele) ErreurFatale("Erreur : choisitPartenaire demande le contexte parallele\n");
  const int moi = contexteParallele->donneRang();
  const int P = contexteParallele->donneNbProcesseurs();
  const MPI_Comm comm = contexteParallele->donneCommunicateur();
  for (int j = 0; j < n; ++j)
    if (processus[j] < 0 || processus[j] >= P || processus[j] == moi)
      ErreurFatale("Erreur : choisitPartenaire : candidat %d hors des autres processus 0..%d\n", processus[j], P - 1);

  std::vector<PaireAmitie> paires(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) paires[j] = PaireAmitie(processus[j], amities[j]);
  triRapidePaires(0, n - 1, paires.data(), processus);

  const PaireAmitie vide(-1, -1.0f);
  int X = LIBRE;      // this process's announcement
  int R = -1;         // the result, once known
  PaireAmitie B = vide; // the pair of the current proposal
  std::vector<int> A(static_cast<std::size_t>(n), LIBRE); // last announcement heard from each candidate
  // Two slots per candidate: a longer message than one announcement is
  // reported below, not truncated.
  std::vector<int> recus(2 * static_cast<std::size_t>(n), -2);
  std::vector<int> actifs;
  std::vector<MPI_Request> receptions, envois;
  std::vector<MPI_Status> statuts;

  // Affinities that differ from one side to the other (rounding, once-only
  // flags, an affinity below -1.0 that one side never accepts) can make the
  // proposals chase each other for ever. Every run that ends by itself does so
  // within about P turns; after twice that, the processes still unpaired leave
  // together (all processes in the loop are at the same turn, one exchange
  // with each active candidate per turn) and sit the step out.
  const long long derniereTour = 2LL * P + 8;
  for (long long tour = 1; X >= LIBRE; ++tour) {
    bool unActif = false, retrait = false;
    for (int j = 0; j < n && R == -1 && !retrait; ++j) {
      if (A[j] < LIBRE) continue; // left
      unActif = true;
      if (A[j] == moi) {
        if (X == processus[j]) {
          R = processus[j];
          X = APPARIE;
        } else if (paires[j] > B) {
          X = processus[j];
          B = paires[j];
        }
      } else if (A[j] >= 0) {
        // The candidate proposes to another process: withdraw if it was ours.
        if (X == processus[j]) {
          X = LIBRE;
          B = vide;
          retrait = true;
        }
      } else if (paires[j] > B) {
        X = processus[j];
        B = paires[j];
      }
    }
    if (!unActif || (X >= LIBRE && tour >= derniereTour)) {
      X = SEUL;
      R = -2;
    }

    // One announcement each way with every candidate still there; a candidate
    // listed twice gets two, matched in order.
    actifs.clear();
    for (int j = 0; j < n; ++j)
      if (A[j] >= LIBRE) actifs.push_back(j);
    const int k = static_cast<int>(actifs.size());
    receptions.assign(static_cast<std::size_t>(k), MPI_REQUEST_NULL);
    envois.assign(static_cast<std::size_t>(k), MPI_REQUEST_NULL);
    statuts.resize(static_cast<std::size_t>(k));
    for (int i = 0; i < k; ++i)
      MPI_Irecv(&recus[2 * static_cast<std::size_t>(actifs[i])], 2, MPI_INT, processus[actifs[i]], etiquetteAnnonces, comm, &receptions[i]);
    for (int i = 0; i < k; ++i)
      MPI_Isend(&X, 1, MPI_INT, processus[actifs[i]], etiquetteAnnonces, comm, &envois[i]);
    MPI_Waitall(k, envois.data(), MPI_STATUSES_IGNORE);
    MPI_Waitall(k, receptions.data(), statuts.data());
    for (int i = 0; i < k; ++i) {
      int compte = -1;
      MPI_Get_count(&statuts[i], MPI_INT, &compte);
      if (compte != 1)
        ErreurFatale("Erreur : choisitPartenaire : %d entiers recus du processus %d, 1 attendu\n", compte,
                     processus[actifs[i]]);
      A[actifs[i]] = recus[2 * static_cast<std::size_t>(actifs[i])];
    }
  }
  return R;
}

} // namespace KvPartitionnement
