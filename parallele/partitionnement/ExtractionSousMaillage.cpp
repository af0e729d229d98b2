// Sub-mesh extraction: the part of the partitioned mesh whose nodes carry a
// given value, as a new distributed mesh with its own numbering.

#include "parallele/partitionnement/Partitionnement.h"

#include <petscsys.h>

#include "parallele/ContexteParallele.h"
#include "parallele/PairOO.h"
#include "parallele/TamponEchange.h"
#include "utilitaires/Messages.h"

#include <vector>

using KvPartitionnement::MaillageT;
using KvPartitionnement::RequetesEchange;
using KvPartitionnement::TamponEchange;
using Paire = KvPartitionnement::PairOO<int, int>;

MaillageT* Partitionnement::extraitSousMaillage(double valeur, const double* valeursNoeuds,
                                                const double* valeursFaces, int* nouveauxNumeros)
{
  const char* nom = "extraitSousMaillage";
  if (!maillage) ErreurFatale("Erreur : %s : le partitionnement n'a pas de maillage\n", nom);
  MaillageT& m = *maillage;
  const MaillageT& reference = maillageInitial ? *maillageInitial : m;
  const int d = reference.donneDimension(), v = reference.donneNbSommets();
  const int f = m.donnePremierIndice(), N = m.donneNbNoeuds(), G = m.nbNoeudsRecouvrement();
  const int T = f + N + G, E = m.donneNbEntites(KvPartitionnement::ELEMENTS), rang = m.donneRang();
  if (T > f && !valeursNoeuds) ErreurFatale("Erreur : %s : les valeurs aux noeuds manquent\n", nom);
  const MaillageT::OrdreEnvoi& ordre = m.ordreEnvoi(nom);

  // New numbers of the kept own nodes, in order, with their coordinates
  // (row 0 and the rows before f empty). Every other entry, entry 0 included,
  // is -1: a vertex numbered -1 is not kept.
  std::vector<int> nouveaux(static_cast<std::size_t>(T) + 1, -1);
  std::vector<double> coordonnees(static_cast<std::size_t>(f) * d, 0.0);
  const double* x = m.donneCoordonnees();
  int nbGardes = 0;
  for (int i = f; i < f + N; ++i)
    if (valeursNoeuds[i] == valeur) {
      nouveaux[i] = ++nbGardes;
      for (int j = 0; j < d; ++j) coordonnees.push_back(x[static_cast<std::size_t>(i) * d + j]);
    }

  // The owners' new numbers reach the ghost copies: one block per holder,
  // each in ascending number, the ghost order on the holder's side.
  TamponEchange<int> aEnvoyer(1, *m.voisReception(), MPI_INT);
  TamponEchange<int> recus(1, *m.voisEnvoi(), MPI_INT);
  RequetesEchange requetesRecues = recus.recevoirType();
  RequetesEchange requetesEnvoyees;
  if (aEnvoyer.donneNbVoisins() > 0) {
    for (std::size_t i = 0; i < ordre.lignes.size(); ++i)
      *aEnvoyer.entite(static_cast<int>(i)) = nouveaux[static_cast<std::size_t>(ordre.lignes[i])];
    requetesEnvoyees = aEnvoyer.envoyerType();
  }
  if (recus.donneNbVoisins() > 0) {
    recus.attendre(requetesRecues);
    for (int g = 0; g < G; ++g) nouveaux[static_cast<std::size_t>(f + N + g)] = *recus.entite(g);
  }

  // Selected rows: every element, or the appended faces whose value is x
  // (their last vertex, the fictitious node, left out).
  const int premiereFace = m.nbElementsLocaux();
  const int debut = valeursFaces ? premiereFace : 0;
  const int nbSommetsGardes = valeursFaces ? v - 1 : v;
  const Paire* t = m.connectivite();
  const Paire* fantomes = m.noeudsRecouvrement();
  const int V = m.donneNbSommets();
  std::vector<Paire> connectivite;
  int nbElements = 0;
  for (int e = debut; e < E; ++e) {
    if (valeursFaces && valeursFaces[e - premiereFace] != valeur) continue;
    bool garde = true;
    const std::size_t taille = connectivite.size();
    for (int j = 0; j < nbSommetsGardes && garde; ++j) {
      const Paire s = t[static_cast<std::size_t>(e) * V + j];
      int local = s.numero;
      if (s.proc != rang) {
        const int g = KvPartitionnement::rechercheDichotomiquePaire(s, G, fantomes);
        if (g < 0)
          ErreurFatale("Erreur : %s : le sommet (%d, %d) de l'element %d n'est pas un noeud fantome\n", nom,
                       s.numero, s.proc, e);
        local = f + N + g;
      } else if (local < 0 || local >= f + N) {
        garde = false;
        break;
      }
      const int numero = nouveaux[static_cast<std::size_t>(local)];
      garde = valeursNoeuds[local] == valeur && numero > 0;
      connectivite.emplace_back(numero, s.proc);
    }
    if (garde)
      ++nbElements;
    else
      connectivite.resize(taille);
  }

  MaillageT* resultat = new MaillageT(f, rang, nbGardes, d, nbElements, nbSommetsGardes, 0, coordonnees.data(),
                                      connectivite.data(), nullptr, nullptr);
  resultat->prepareMigration(0, nullptr);
  resultat->construitVoisNoeuds();
  resultat->reconstruitProcsNoeuds();
  resultat->construireVoisinsElements(1, 0, 0, 0);
  resultat->recollerInterfaces();
  resultat->listeFacesFrontiere();

  if (nouveauxNumeros)
    for (int i = 0; i < T; ++i) nouveauxNumeros[i] = nouveaux[static_cast<std::size_t>(i)];
  aEnvoyer.attendre(requetesEnvoyees);
  return resultat;
}
