// Node classes from element weights, by the mean weight around each node:
// a node shared between processes averages the elements of all of them, the
// ghosts' sums and counts travelling to the owner.

#include "parallele/KwdObj.h"
#include "parallele/MaillageT.h"
#include "parallele/migration/PoidsQualite.h"
#include "utilitaires/Processus.h"
#include "utilitaires/Messages.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <istream>
#include <vector>

namespace KvPartitionnement {

namespace {

// Truncation toward zero, held inside the int range.
int tronque(double x)
{
  if (std::isnan(x)) return 0;
  if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(x);
}

} // namespace

void MaillageT::equilibreParPoidsElements(const double* poids, double a, double b)
{
  const char* nom = "equilibreParPoidsElements";
  const OrdreEnvoi& ordre = ordreEnvoi(nom);
  int* Q = donneQualiteN();
  if (!Q) ErreurFatale("Erreur : %s : le maillage n'a pas de QualiteN\n", nom);
  const int nE = nbElementsLocaux(), V = nbSommets, nN = nbNoeuds, nG = nbNoeudsRecouvrement();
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
  for (int n = 1; n <= nN; ++n)
    Q[n] = C[n] > 0 ? tronque(1.0 + a * tronque(b * (S[n] / static_cast<double>(C[n]) - 1.0))) : 1;
  aEnvoyer.attendre(requetesEnvoyees);
}

void poidsElementsParQualiteE(MaillageT& m, KwdObj& objet, double a, double b)
{
  const char* nom = "poidsElementsParQualiteE";
  const int nE = m.nbElementsLocaux();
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
      w[e] = q == 0.0f ? 1000.0 : 1.0 / q;
    }
    objet.fermeLecture("QualiteE", flux);
  }
  int* pE = m.donnePoidE();
  if (nE > 0 && !pE) ErreurFatale("Erreur : %s : le maillage n'a pas de PoidE\n", nom);
  for (int e = 0; e < nE; ++e) pE[e] = tronque(a * tronque(b * (w[e] - 1.0)));
  m.equilibreParPoidsElements(w.data(), a, b);
  if (int* pN = m.donnePoidN()) {
    pN += m.donnePremierIndice() - 1;
    for (int k = 1; k <= m.donneNbNoeuds(); ++k)
      if (pN[k] > 0) pN[k] = 0;
  }
  for (int e = 0; e < nE; ++e)
    if (pE[e] > 0) pE[e] = 1;
  if (estProcesseurMaitre()) {
    std::printf(" fin ");
    std::fflush(stdout);
  }
}

} // namespace KvPartitionnement
