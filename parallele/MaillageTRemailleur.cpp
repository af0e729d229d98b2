// Hand-over of a process's part of the distributed mesh to the in-house mesher
// and back. The parts stay consistent through the node codes: every node that
// another process also sees goes out with a distinct negative code that the
// mesher keeps, so that on the way back the codes tell the old interface nodes
// and the old ghosts apart, and the owners can send the interface nodes' new
// numbers to the processes that hold them as ghosts.
#include <petscsys.h>

#include "parallele/MaillageT.h"

#include "utilitaires/Messages.h"
#include "parallele/ListeChainee.h"
#include "maillage/Localisation.h"
#include "maillage/LectureMaillageTexte.h"
#include "maillage/MaillageRemailleur.h"
#include "parallele/TamponEchange.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <vector>

namespace KvPartitionnement {

namespace {

template <class T>
T* alloueC(std::size_t n, const char* quoi)
{
  // One spare entry, so that an empty array is still a valid pointer.
  T* p = static_cast<T*>(std::malloc((n + 1) * sizeof(T)));
  if (!p) ErreurFatale("Erreur : exporteVersRemailleur : allocation de %zu valeurs (%s) impossible\n", n, quoi);
  return p;
}

} // namespace

MaillageRemailleur* MaillageT::exporteVersRemailleur(const int* drapeaux, const double* valeurs)
{
  if (premierIndice != 1 || !coordonnees || (nbElements > 0 && !SimpletB::connectivite))
    ErreurFatale("Erreur : exporteVersRemailleur : le maillage du processus %d n'a pas de noeuds numerotes "
                 "depuis 1 avec coordonnees et connectivite\n", rang);
  const OrdreEnvoi& ordre = ordreEnvoi("exporteVersRemailleur");
  if (!voisinsElements)
    ErreurFatale("Erreur : exporteVersRemailleur : la table des voisins des elements n'existe pas "
                 "(construireVoisinsElements)\n");
  if (!aTableFaces()) construireTableFaces();
  const int d = dimension;
  const int v = nbSommets;
  const int G = nbNoeudsExternes;
  const int L = nbElementsLocaux();

  // 1-2. The owners send each shared node's coordinates (and value) to every
  // process holding it, block after block in increasing node number; the
  // holders receive them in Equi order.
  TamponEchange<double> envoi(d + 1, *voisinsReception);
  TamponEchange<double> recus(d + 1, *voisinsEnvoi);
  RequetesEchange requetesRecues = recus.recevoir();
  for (std::size_t i = 0; i < ordre.lignes.size(); ++i) {
    const int k = ordre.lignes[i]; // node k: premierIndice is 1
    double* bloc = envoi.entite(static_cast<int>(i));
    const double* x = donneCoordonneesNoeud(k);
    std::copy(x, x + d, bloc);
    bloc[d] = valeurs ? valeurs[k] : 0.0;
  }
  RequetesEchange requetesEnvoyees = envoi.envoyer();

  // 3. Face rows: every appended boundary face that bounds a volume element,
  // and every face shared with an element of another process (in face-table
  // order); interior faces and faces without a neighbour give none.
  const PairOO<int, int>* t = SimpletB::connectivite.get();
  std::vector<PairOO<int, int>> faces;
  for (int e = 0; e < L; ++e)
    for (int f = 0; f < v; ++f) {
      // Codes are checked before the neighbour rule reads through them.
      const int k = donneIndiceVoisinExterne(e, f);
      if (k >= 0 && (k >= nbElementsExternes || !elementsExternes))
        ErreurFatale("Erreur : exporteVersRemailleur : element %d, face %d : voisin externe %d hors de 0..%d\n", e,
                     f, k, nbElementsExternes - 1);
      PairOO<int, int> voisin;
      donneVoisinPaire(e, f, voisin);
      if (voisin.proc == rang && voisin.numero >= nbElements)
        ErreurFatale("Erreur : exporteVersRemailleur : element %d, face %d : voisin %d hors de 0..%d\n", e, f,
                     voisin.numero, nbElements - 1);
      if (voisin.proc == rang && voisin.numero >= L) {
        const PairOO<int, int>* ligne = t + static_cast<std::ptrdiff_t>(voisin.numero) * v;
        faces.insert(faces.end(), ligne, ligne + (v - 1));
      } else if (voisin.proc != rang) {
        const PairOO<int, int>* ligne = t + static_cast<std::ptrdiff_t>(e) * v;
        for (int i = 0; i < v - 1; ++i) faces.push_back(ligne[tableFaces[f * (v - 1) + i]]);
      }
    }
  const int nbLignesFaces = static_cast<int>(faces.size()) / (v - 1);

  // Record node of a vertex: own node k stays k, ghost g becomes nbNoeuds + 1 + g.
  auto numeroRecord = [&](const PairOO<int, int>& p) {
    if (p.proc == rang) {
      if (p.numero < 1 || p.numero > nbNoeuds)
        ErreurFatale("Erreur : exporteVersRemailleur : noeud propre %d hors de 1..%d\n", p.numero, nbNoeuds);
      return p.numero;
    }
    const int g = rechercheDichotomiquePaire(p, G, Equi.get());
    if (g < 0)
      ErreurFatale("Erreur : exporteVersRemailleur : le noeud <%d %d> n'est pas dans la liste des noeuds "
                   "fantomes (prepareMigration)\n", p.numero, p.proc);
    return nbNoeuds + 1 + g;
  };

  // 4. The ghosts' coordinates.
  recus.attendre(requetesRecues);

  // 5. The record.
  if (static_cast<long long>(L) + nbLignesFaces > INT_MAX || static_cast<long long>(nbNoeuds) + G >= INT_MAX)
    ErreurFatale("Erreur : exporteVersRemailleur : maillage trop grand pour le remailleur\n");
  const int nbn = nbNoeuds + G;
  const int nbt = L + nbLignesFaces;
  MaillageRemailleur* r = new MaillageRemailleur();
  r->d = v;
  r->dim = d;
  r->nbn = nbn;
  r->nbt = nbt;
  r->nbFaces = nbLignesFaces;
  r->marge = 5;
  r->coordonnees = alloueC<double>(static_cast<std::size_t>(nbn + 1) * d, "coordonnees");
  std::fill(r->coordonnees, r->coordonnees + d, DBL_MAX);
  for (int k = 1; k <= nbNoeuds; ++k) std::copy(donneCoordonneesNoeud(k), donneCoordonneesNoeud(k) + d,
                                                r->coordonnees + static_cast<std::ptrdiff_t>(k) * d);
  for (int g = 0; g < G; ++g)
    std::copy(recus.entite(g), recus.entite(g) + d, r->coordonnees + static_cast<std::ptrdiff_t>(nbNoeuds + 1 + g) * d);

  // 6. Element rows, then face rows closed by 0.
  r->connectivite = alloueC<int32_t>(static_cast<std::size_t>(nbt) * v, "connectivite");
  int32_t* c = r->connectivite;
  for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(L) * v; ++i) *c++ = numeroRecord(t[i]);
  for (int f = 0; f < nbLignesFaces; ++f) {
    for (int i = 0; i < v - 1; ++i) *c++ = numeroRecord(faces[static_cast<std::size_t>(f) * (v - 1) + i]);
    *c++ = 0;
  }

  // 7. Node values.
  if (valeurs) {
    r->tailles = alloueC<double>(static_cast<std::size_t>(nbn) + 1, "valeurs");
    std::copy(valeurs, valeurs + nbNoeuds + 1, r->tailles);
    for (int g = 0; g < G; ++g) r->tailles[nbNoeuds + 1 + g] = recus.entite(g)[d];
  }

  // 8. Codes, the shared own nodes counted in the order of step 2.
  r->etats = alloueC<int32_t>(static_cast<std::size_t>(nbn) + 1, "codes");
  r->etats[0] = 0;
  int S = 0;
  for (int k = 1; k <= nbNoeuds; ++k) {
    if (!procsNoeuds.empty() && procsNoeuds[static_cast<std::size_t>(k)])
      r->etats[k] = -(++S);
    else
      r->etats[k] = drapeaux ? (drapeaux[k] < 0 ? 5 : 3) : 0;
  }
  for (int g = 0; g < G; ++g) r->etats[nbNoeuds + 1 + g] = -(S + 1 + g);

  // 9.
  envoi.attendre(requetesEnvoyees);
  return r;
}

void MaillageT::importeDepuisRemailleur(const MaillageRemailleur* resultat, int** codes)
{
  // Everything the result says is checked before anything is released or
  // sent: a bad result ends the job instead of corrupting the mesh.
  if (!resultat) ErreurFatale("Erreur : importeDepuisRemailleur : pas de maillage remaille\n");
  if (premierIndice != 1)
    ErreurFatale("Erreur : importeDepuisRemailleur : premier indice %d, 1 attendu\n", premierIndice);
  const OrdreEnvoi& ordre = ordreEnvoi("importeDepuisRemailleur");
  const MaillageRemailleur& m = *resultat;
  const int n = m.nbn;
  if (m.d < 2 || m.d > 5 || m.dim < 1 || m.dim > 3 || n < 0 || n == INT_MAX || m.nbt < 0 ||
      static_cast<long long>(m.nbt) * m.d > INT_MAX)
    ErreurFatale("Erreur : importeDepuisRemailleur : maillage remaille de %d noeuds, %d lignes de %d sommets en "
                 "dimension %d impossible\n", n, m.nbt, m.d, m.dim);
  if (!m.coordonnees || !m.etats || (m.nbt > 0 && !m.connectivite))
    ErreurFatale("Erreur : importeDepuisRemailleur : coordonnees, connectivite ou codes absents du maillage "
                 "remaille\n");
  const std::ptrdiff_t nbEntrees = static_cast<std::ptrdiff_t>(m.nbt) * m.d;
  for (std::ptrdiff_t i = 0; i < nbEntrees; ++i) {
    // A 0 closes a face row: only in the last column.
    const int plancher = (i % m.d == m.d - 1) ? 0 : 1;
    if (m.connectivite[i] < plancher || m.connectivite[i] > n)
      ErreurFatale("Erreur : importeDepuisRemailleur : ligne %td, noeud %d hors de %d..%d\n", i / m.d,
                   m.connectivite[i], plancher, n);
  }

  // The exported codes: -1..-S for the shared own nodes, -(S + 1)..-(S + G)
  // for the ghosts. Each must come back exactly once, and no other negative
  // code may appear.
  const int G = nbNoeudsExternes;
  int S = 0;
  if (!procsNoeuds.empty())
    for (int k = 1; k <= nbNoeuds; ++k) S += procsNoeuds[static_cast<std::size_t>(k)] != nullptr;
  std::vector<int> vus(static_cast<std::size_t>(S) + G + 1, 0);
  for (int k = 1; k <= n; ++k) {
    const int code = m.etats[k];
    if (code >= 0) continue;
    if (code < -(S + G))
      ErreurFatale("Erreur : importeDepuisRemailleur : le noeud %d porte le code %d, qui n'a pas ete exporte "
                   "(codes -1..-%d)\n", k, code, S + G);
    if (++vus[static_cast<std::size_t>(-code)] > 1)
      ErreurFatale("Erreur : importeDepuisRemailleur : le code %d revient plusieurs fois\n", code);
  }
  for (int s = 1; s <= S + G; ++s)
    if (vus[static_cast<std::size_t>(s)] != 1)
      ErreurFatale("Erreur : importeDepuisRemailleur : le noeud de code %d n'est pas revenu du remailleur\n", -s);
  // With every code present this is S + 1: codes -1..-(T - 1) are own nodes,
  // code -(T + g) is ghost g.
  int plusPetit = 0;
  for (int k = 1; k <= n; ++k) plusPetit = std::min(plusPetit, static_cast<int>(m.etats[k]));
  const int T = 1 - plusPetit - G;

  // 1. Receives of the interface nodes' new numbers.
  TamponEchange<int> envoi(1, *voisinsReception);
  TamponEchange<int> recus(1, *voisinsEnvoi);
  RequetesEchange requetesRecues = recus.recevoir();

  // 2. What depends on the old numbering.
  SimpletB::connectivite.reset();
  coordonnees.reset();
  libereInverse();
  NbTnNext.reset();
  poidsNoeudsExternes.reset();
  qualiteNoeudsExternes.reset();
  facesFrontiere.reset();
  nbFacesFrontiere = 0;
  libereCorrespondances();
  origineNoeuds.reset();
  origineElements.reset();
  // Element neighbours, node adjacency and the point locator name old rows:
  // dropped, so that the topology is built anew rather than kept.
  libereTopologie();
  voisinagePar.reset();
  localisation.reset();

  // 3-4. Result node k is own when its code is >= 0 or above -T, else the old
  // ghost -code - T. Own nodes are numbered in result order.
  std::vector<int> nouveau(static_cast<std::size_t>(n) + 1, 0); // own: new number; ghost: 0
  std::vector<int> interface(static_cast<std::size_t>(S) + 1, 0);
  int nbPropres = 0;
  for (int k = 1; k <= n; ++k) {
    const int code = m.etats[k];
    if (code >= 0 || -code < T) {
      nouveau[static_cast<std::size_t>(k)] = ++nbPropres;
      if (code < 0) interface[static_cast<std::size_t>(-code)] = nbPropres;
    }
  }

  // 5. The s-th shared own node (code -s) sends its new number to every
  // process in its list, in the order of the export.
  remplitNumerosInterface(ordre, interface, envoi);
  libereListes(procsNoeuds);
  generationProcsNoeuds = voisNoeudsDesProcsNoeuds = -1;
  RequetesEchange requetesEnvoyees = envoi.envoyer();
  recus.attendre(requetesRecues);

  // 6. Ghost g takes its owner's new number; Equi keeps its order.
  prendNumerosFantomes(recus, "importeDepuisRemailleur", Equi.get());

  // 7.
  envoi.attendre(requetesEnvoyees);

  // 8. New sizes.
  fixeTailles(premierIndice, rang, nbPropres, m.dim, m.nbt, m.d, "importeDepuisRemailleur");

  // 9. Coordinates of the kept nodes (row 0 stays the sentinel), and codes.
  alloueCoordonnees();
  int* nouveauxCodes = new int[static_cast<std::size_t>(nbNoeuds) + 1];
  nouveauxCodes[0] = 0;
  for (int k = 1; k <= n; ++k) {
    const int j = nouveau[static_cast<std::size_t>(k)];
    if (j == 0) continue;
    const double* x = m.coordonnees + static_cast<std::ptrdiff_t>(k) * dimension;
    std::copy(x, x + dimension, donneCoordonneesNoeud(j));
    nouveauxCodes[j] = m.etats[k];
  }
  *codes = nouveauxCodes;

  // 10. Connectivity: kept nodes by their new number, old ghosts by their
  // owner's, the 0 that closes a face row as (0, rang).
  alloueConnectivite();
  PairOO<int, int>* t = SimpletB::connectivite.get();
  for (std::ptrdiff_t i = 0; i < nbEntrees; ++i) {
    const int x = m.connectivite[i];
    if (x == 0)
      t[i].fixe(0, rang);
    else if (nouveau[static_cast<std::size_t>(x)] != 0)
      t[i].fixe(nouveau[static_cast<std::size_t>(x)], rang);
    else
      t[i] = Equi[-m.etats[x] - T];
  }
  // The mesher turns its elements its own way (clockwise triangles): each
  // element row is turned, by its first two vertices, to the orientation
  // the element loops assume. The face rows go before anything reads them.
  if (m.d <= m.dim + 1)
    for (int e = 0; e < m.nbt; ++e) {
      const int32_t* ligne = m.connectivite + static_cast<std::ptrdiff_t>(e) * m.d;
      if (ligne[m.d - 1] == 0) continue;
      const double* sommets[4];
      for (int v = 0; v < m.d; ++v) sommets[v] = m.coordonnees + static_cast<std::ptrdiff_t>(ligne[v]) * m.dim;
      orienteLigne(t + static_cast<std::ptrdiff_t>(e) * m.d, sommets, m.d, m.dim);
    }

  // 11. The caller rebuilds the ghost list and the node sets from the new
  // connectivity before anything reads them.
  Equi.reset();
  nbNoeudsExternes = 0;
  generationRecouvrement = nouvelleGeneration();
  coordonneesExternes.reset();
  detruitVoisNoeuds();

  // 12.
  creePoidsUnitaires();
  creeOrigines();
}

} // namespace KvPartitionnement
