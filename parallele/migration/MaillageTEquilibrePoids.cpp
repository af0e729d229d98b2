// Node classes from element weights, by the mean or the largest weight
// around each node: a node shared between processes takes the elements of all
// of them into account, the ghosts' sums and counts (or largest weights)
// travelling to the owner.

#include "parallele/KwdObj.h"
#include "parallele/MaillageT.h"
#include "parallele/migration/PoidsQualite.h"
#include "parallele/migration/Troncature.h"
#include "parallele/ListeChainee.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <istream>
#include <vector>

namespace KvPartitionnement {

// Turns element weights into node classes stored in QualiteN, from the mean or the largest weight
// around each node. Both routes work alike: a loop over the elements accumulates into own nodes
// and, for ghosts, into values to send; the owner merges what it receives, and the class formula
// runs on the merged result. An owner waits for its neighbours' blocks, so neighbouring processes
// must enter the same method together. poidsElementsParQualiteE derives the weights from a key,
// then takes the mean route.
void MaillageT::equilibreParPoidsElements(const double* poids, double a, double b)
{
  const char* nom = "equilibreParPoidsElements";
  const OrdreEnvoi& ordre = ordreEnvoi(nom);
  int* Q = donneQualiteN();
  if (!Q) ErreurFatale("Erreur : %s : le maillage n'a pas de QualiteN\n", nom);
  const int nE = nbElementsLocaux(), V = nbSommets, nN = nbNoeuds, nG = nbNoeudsRecouvrement();
  // A part without elements may pass null, which data() of an empty vector can return.
  if (nE > 0 && !poids) ErreurFatale("Erreur : %s : les poids des elements manquent\n", nom);
  const PairOO<int, int>* t = connectivite();
  const PairOO<int, int>* equi = noeudsRecouvrement();

  TamponEchange<double> aEnvoyer(2, *voisEnvoi());
  TamponEchange<double> recus(2, *voisReception());
  RequetesEchange requetesRecues = recus.recevoir();

  std::vector<double> S(static_cast<std::size_t>(nN) + 1, 0.0);
  std::vector<long long> C(static_cast<std::size_t>(nN) + 1, 0);
  std::vector<double> envoi(2 * static_cast<std::size_t>(nG), 0.0);
  for (int e = 0; e < nE; ++e)
    for (int j = 0; j < V; ++j) {
      const PairOO<int, int> s = t[static_cast<std::size_t>(e) * V + j];
      if (s.proc == rang) {
        if (s.numero < 1 || s.numero > nN)
          ErreurFatale("Erreur : %s : l'element %d cite le noeud %d, hors de 1..%d\n", nom, e, s.numero, nN);
        S[s.numero] += poids[e];
        ++C[s.numero];
      } else {
        const int h = rechercheDichotomiquePaire(s, nG, equi);
        if (h < 0)
          ErreurFatale("Erreur : %s : le sommet (%d, %d) n'est pas un noeud fantome\n", nom, s.numero, s.proc);
        // Two slots per ghost: the sum of weights, then the number of incidences. Sending both
        // rather than a mean keeps the owner's result exact: 2 and 4 here plus one 6 elsewhere
        // give 12 / 3 = 4, not the mean of 3 and 6.
        envoi[2 * static_cast<std::size_t>(h)] += poids[e];
        envoi[2 * static_cast<std::size_t>(h) + 1] += 1.0;
      }
    }
  RequetesEchange requetesEnvoyees;
  if (aEnvoyer.donneNbVoisins() > 0) {
    for (int h = 0; h < nG; ++h) {
      double* bloc = aEnvoyer.entite(h);
      bloc[0] = envoi[2 * static_cast<std::size_t>(h)];
      bloc[1] = envoi[2 * static_cast<std::size_t>(h) + 1];
    }
    requetesEnvoyees = aEnvoyer.envoyer();
  }
  if (recus.donneNbVoisins() > 0) {
    recus.attendre(requetesRecues);
    for (std::size_t i = 0; i < ordre.lignes.size(); ++i) {
      const double* bloc = recus.entite(static_cast<int>(i));
      const int n = ordre.lignes[i] - (premierIndice - 1);
      if (n < 1 || n > nN) continue;
      S[n] += bloc[0];
      C[n] += tronque(bloc[1]);
    }
  }
  Q[0] = 1;
  // A node without incidence gets class 1, which also avoids a division by zero. Weights 2 and 4
  // with a = 1 and b = 2 have mean 3 and give 1 + 2 * 2 = 5; a mean of 1 gives class 1 whatever a
  // and b are.
  for (int n = 1; n <= nN; ++n)
    Q[n] = C[n] > 0 ? tronque(1.0 + a * tronque(b * (S[n] / static_cast<double>(C[n]) - 1.0))) : 1;
  // aEnvoyer is local: the sends must finish before the return destroys their buffer.
  aEnvoyer.attendre(requetesEnvoyees);
}

// Without the limit, returns for each node 1..nN the largest weight around it over all processes;
// slot 0 and nodes without element stay at 0. The callers rely on the QualiteN test made here.
std::vector<double> MaillageT::poidsMaximaux(const double* poids, bool avecLimite, int limite, const char* nom)
{
  const OrdreEnvoi& ordre = ordreEnvoi(nom);
  if (!QualiteN) ErreurFatale("Erreur : %s : le maillage n'a pas de QualiteN\n", nom);
  const int nE = nbElementsLocaux(), V = nbSommets, nN = nbNoeuds, nG = nbNoeudsRecouvrement();
  if (nE > 0 && !poids) ErreurFatale("Erreur : %s : les poids des elements manquent\n", nom);
  const PairOO<int, int>* t = connectivite();
  const PairOO<int, int>* equi = noeudsRecouvrement();

  // Limited rule: how many other processes hold each vertex, read once.
  std::vector<int> tenantsNoeuds, tenantsExternes;
  if (avecLimite) {
    if (nG > 0 && nbListesNoeudsExternes != nG)
      ErreurFatale("Erreur : %s : les listes des processus tenant les noeuds fantomes manquent "
                   "(construitListesNoeudsExternes)\n", nom);
    tenantsNoeuds.assign(static_cast<std::size_t>(nN) + 1, 0);
    for (int n = 1; n <= nN && !procsNoeuds.empty(); ++n)
      tenantsNoeuds[n] = longueurListe(procsNoeuds[static_cast<std::size_t>(n) + premierIndice - 1]);
    tenantsExternes.assign(static_cast<std::size_t>(nG), 0);
    for (int g = 0; g < nG; ++g) tenantsExternes[g] = longueurListe(listesNoeudsExternes[g]);
  }

  TamponEchange<double> aEnvoyer(1, *voisEnvoi());
  TamponEchange<double> recus(1, *voisReception());
  RequetesEchange requetesRecues = recus.recevoir();

  std::vector<double> M(static_cast<std::size_t>(nN) + 1, 0.0);
  std::vector<double> envoi(static_cast<std::size_t>(nG), 0.0);
  std::vector<double*> valeurs(static_cast<std::size_t>(V));
  for (int e = 0; e < nE; ++e) {
    bool limitee = false;
    for (int j = 0; j < V; ++j) {
      const PairOO<int, int> s = t[static_cast<std::size_t>(e) * V + j];
      if (s.proc == rang) {
        if (s.numero < 1 || s.numero > nN)
          ErreurFatale("Erreur : %s : l'element %d cite le noeud %d, hors de 1..%d\n", nom, e, s.numero, nN);
        // Keeps the address of the slot, in M or envoi, so that the limited rule can rewrite it
        // after the loop; neither vector may be resized meanwhile.
        valeurs[j] = &M[s.numero];
        if (avecLimite && tenantsNoeuds[s.numero] > limite) limitee = true;
      } else {
        const int h = rechercheDichotomiquePaire(s, nG, equi);
        if (h < 0)
          ErreurFatale("Erreur : %s : le sommet (%d, %d) n'est pas un noeud fantome\n", nom, s.numero, s.proc);
        valeurs[j] = &envoi[h];
        if (avecLimite && tenantsExternes[h] > limite) limitee = true;
      }
      if (poids[e] > *valeurs[j]) *valeurs[j] = poids[e];
    }
    // One vertex held by more than limite other processes resets all vertices of the element to
    // 1.0, even over a larger weight already recorded. A later element can raise them again, so
    // element order counts: weight 5, then a limited element, then weight 3 leave 3.
    if (limitee)
      for (int j = 0; j < V; ++j) *valeurs[j] = 1.0;
  }
  RequetesEchange requetesEnvoyees;
  if (aEnvoyer.donneNbVoisins() > 0) {
    for (int h = 0; h < nG; ++h) *aEnvoyer.entite(h) = envoi[h];
    requetesEnvoyees = aEnvoyer.envoyer();
  }
  if (recus.donneNbVoisins() > 0) {
    recus.attendre(requetesRecues);
    for (std::size_t i = 0; i < ordre.lignes.size(); ++i) {
      const int n = ordre.lignes[i] - (premierIndice - 1);
      const double w = *recus.entite(static_cast<int>(i));
      // The merge takes the maximum, so a larger weight from a neighbour still wins over a local
      // reset to 1.0.
      if (n >= 1 && n <= nN && w > M[n]) M[n] = w;
    }
  }
  aEnvoyer.attendre(requetesEnvoyees);
  return M;
}

double MaillageT::fractionContrainte() const
{
  const int* Q = donneQualiteN();
  int inf = 0, plus = 0;
  // Counts this process's nodes only, by class equal to 1 or not: classes 1, 1, 3, 2 give 2 / 4 =
  // 0.5.
  for (int n = 1; n <= nbNoeuds; ++n) (Q[n] == 1 ? inf : plus) += 1;
  if (modeVerbeux) std::printf("%d  inf %d  plus %d sur %d fin\n", rang, inf, plus, nbNoeuds);
  // A process without node (an empty part while the mesh is spread) has
  // nothing constrained.
  return nbNoeuds > 0 ? static_cast<double>(plus) / nbNoeuds : 0.0;
}

double MaillageT::calculeClassesMax(const double* poids, double a, double b)
{
  const std::vector<double> M = poidsMaximaux(poids, false, 0, "calculeClassesMax");
  int* Q = donneQualiteN();
  // Weights 2 and 4 with a = 1 and b = 2 give 1 + 2 * 3 = 7, where the mean rule gives 5.
  for (int n = 0; n <= nbNoeuds; ++n) Q[n] = tronque(1.0 + a * tronque(b * (M[n] - 1.0)));
  return fractionContrainte();
}

double MaillageT::calculeClassesSeuil(const double* poids)
{
  const std::vector<double> M = poidsMaximaux(poids, false, 0, "calculeClassesSeuil");
  int* Q = donneQualiteN();
  for (int n = 0; n <= nbNoeuds; ++n) Q[n] = tronque(M[n]);
  return fractionContrainte();
}

// With ghosts present, their holder lists must be built first, or poidsMaximaux reports a fatal
// error. A node left at 1.0 by the limit ends in class 1.
void MaillageT::calculeClassesMaxLimite(const double* poids, double a, double b, int c)
{
  const std::vector<double> M = poidsMaximaux(poids, true, c, "calculeClassesMaxLimite");
  int* Q = donneQualiteN();
  for (int n = 0; n <= nbNoeuds; ++n) Q[n] = tronque(1.0 + a * tronque(b * (M[n] - 1.0)));
}

void poidsElementsParQualiteE(MaillageT& m, KwdObj& objet, double a, double b)
{
  const char* nom = "poidsElementsParQualiteE";
  const int nE = m.nbElementsLocaux();
  // Without the key the weights stay at 1, for which PoidE comes out as 0.
  std::vector<double> w(static_cast<std::size_t>(nE), 1.0);
  if (std::istream* flux = objet.ouvreLecture("QualiteE")) {
    int n = -1;
    *flux >> n;
    if (!*flux || n != nE)
      ErreurFatale("Erreur : %s : la cle \"QualiteE\" annonce %d valeurs pour %d elements\n", nom, n, nE);
    for (int e = 0; e < nE; ++e) {
      float q = 0.0f;
      *flux >> q;
      if (!*flux)
        ErreurFatale("Erreur : %s : la cle \"QualiteE\" s'arrete apres %d valeurs sur %d\n", nom, e, nE);
      // The weight is the inverse of the quality: 0.25 gives 4. A quality of 0 takes 1000 instead
      // of dividing by zero.
      w[e] = q == 0.0f ? 1000.0 : 1.0 / q;
    }
    objet.fermeLecture("QualiteE", flux);
  }
  int* pE = m.donnePoidE();
  if (nE > 0 && !pE) ErreurFatale("Erreur : %s : le maillage n'a pas de PoidE\n", nom);
  for (int e = 0; e < nE; ++e) pE[e] = tronque(a * tronque(b * (w[e] - 1.0)));
  // Runs even when this process has no element, since its neighbours wait for its part of the
  // exchange.
  m.equilibreParPoidsElements(w.data(), a, b);
  if (int* pN = m.donnePoidN()) {
    // Shifts the pointer so that k can run from 1. Only positive weights are cleared; negative
    // ones are kept.
    pN += m.donnePremierIndice() - 1;
    for (int k = 1; k <= m.donneNbNoeuds(); ++k)
      if (pN[k] > 0) pN[k] = 0;
  }
  // Flattens positive values to 1 and keeps the others: with a = 1 and b = 2, quality 0.25 gave 2
  // * 3 = 6 and ends as 1.
  for (int e = 0; e < nE; ++e)
    if (pE[e] > 0) pE[e] = 1;
  if (estProcesseurMaitre()) {
    std::printf(" fin ");
    std::fflush(stdout);
  }
}

} // namespace KvPartitionnement
