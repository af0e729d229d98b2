// A process's part handed out as a plain mesh record for a local remeshing,
// and rebuilt from the remeshed record. The node codes carry the interface:
// the own nodes that other processes hold are -1, -2, ... in node order and
// the ghosts follow in ghost-list order, so that on the way back the owners
// can tell the holders the new number of every interface node.
#include <petscsys.h>

#include "parallele/MaillageT.h"

#include "maillage/MaillageRemailleur.h"
#include "parallele/ListeChainee.h"
#include "parallele/TamponEchange.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <vector>

namespace KvPartitionnement {

namespace {

// Code of an own node flagged at export; read back as the largest int.
constexpr int32_t codeDrapeau = -2147483647;

template <class T>
T* alloueEnregistrement(std::size_t n, const char* quoi)
{
  // One spare entry, so that an empty array is still a valid pointer.
  T* p = static_cast<T*>(std::malloc((n + 1) * sizeof(T)));
  if (!p) ErreurFatale("Erreur : exporteRemaillageLocal : allocation de %zu valeurs (%s) impossible\n", n, quoi);
  return p;
}

} // namespace

MaillageRemailleur* MaillageT::exporteRemaillageLocal(const int* drapeaux)
{
  const char* operation = "exporteRemaillageLocal";
  if (premierIndice != 1 || !coordonnees || (nbElements > 0 && !SimpletB::connectivite))
    ErreurFatale("Erreur : %s : le maillage du processus %d n'a pas de noeuds numerotes depuis 1 avec coordonnees "
                 "et connectivite\n", operation, rang);
  // The sharing lists must describe the ghost list as it stands: the import
  // sends along them.
  ordreEnvoi(operation);
  const int d = dimension, v = nbSommets, G = nbNoeudsExternes, E = nbElements;
  if (static_cast<long long>(nbNoeuds) + G >= INT_MAX)
    ErreurFatale("Erreur : %s : maillage trop grand pour l'enregistrement\n", operation);
  echangeCoordonneesExternes();

  // Record node of a vertex: own node k stays k, ghost g is nbNoeuds + 1 + g,
  // the (0, rang) that closes an appended boundary face is 0.
  const PairOO<int, int>* t = SimpletB::connectivite.get();
  auto numeroRecord = [&](std::ptrdiff_t i) -> int32_t {
    const PairOO<int, int>& p = t[i];
    if (p.proc == rang) {
      if (p.numero == 0 && i % v == v - 1) return 0;
      if (p.numero < 1 || p.numero > nbNoeuds)
        ErreurFatale("Erreur : %s : element %td : noeud propre %d hors de 1..%d\n", operation, i / v, p.numero,
                     nbNoeuds);
      return p.numero;
    }
    const int g = rechercheDichotomiquePaire(p, G, Equi.get());
    if (g < 0)
      ErreurFatale("Erreur : %s : le noeud <%d %d> n'est pas dans la liste des noeuds fantomes "
                   "(prepareMigration)\n", operation, p.numero, p.proc);
    return nbNoeuds + 1 + g;
  };

  const int nbn = nbNoeuds + G;
  MaillageRemailleur* r = new MaillageRemailleur();
  r->d = v;
  r->dim = d;
  r->nbn = nbn;
  r->nbt = E;
  r->marge = 5;
  r->connectivite = alloueEnregistrement<int32_t>(static_cast<std::size_t>(E) * v, "connectivite");
  int nbFaces = 0;
  for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(E) * v; ++i) {
    r->connectivite[i] = numeroRecord(i);
    if (i % v == v - 1 && r->connectivite[i] == 0) ++nbFaces;
  }
  r->nbFaces = nbFaces;

  r->coordonnees = alloueEnregistrement<double>(static_cast<std::size_t>(nbn + 1) * d, "coordonnees");
  std::fill(r->coordonnees, r->coordonnees + d, DBL_MAX);
  std::copy(donneCoordonneesNoeud(1), donneCoordonneesNoeud(1) + static_cast<std::ptrdiff_t>(nbNoeuds) * d,
            r->coordonnees + d);
  std::copy(coordonneesExternes.get(), coordonneesExternes.get() + static_cast<std::ptrdiff_t>(G) * d,
            r->coordonnees + static_cast<std::ptrdiff_t>(nbNoeuds + 1) * d);

  r->etats = alloueEnregistrement<int32_t>(static_cast<std::size_t>(nbn) + 1, "codes");
  r->etats[0] = 0;
  int S = 0;
  for (int k = 1; k <= nbNoeuds; ++k) {
    if (!procsNoeuds.empty() && procsNoeuds[static_cast<std::size_t>(k)])
      r->etats[k] = -(++S);
    else
      r->etats[k] = drapeaux && drapeaux[k] < 0 ? codeDrapeau : 0;
  }
  for (int g = 0; g < G; ++g) r->etats[nbNoeuds + 1 + g] = -(S + 1 + g);
  return r;
}

void MaillageT::importeRemaillageLocal(const MaillageRemailleur* R, int** renumerotation)
{
  const char* operation = "importeRemaillageLocal";
  // Everything the record says is checked before anything is released or
  // sent: a bad record ends the job instead of corrupting the mesh.
  if (!R || !renumerotation) ErreurFatale("Erreur : %s : pas de maillage remaille\n", operation);
  if (premierIndice != 1) ErreurFatale("Erreur : %s : premier indice %d, 1 attendu\n", operation, premierIndice);
  const OrdreEnvoi& ordre = ordreEnvoi(operation);
  const int n = R->nbn, v = R->d, d = R->dim, E = R->nbt;
  if (v < 2 || v > 5 || d < 1 || d > 3 || n < 0 || n == INT_MAX || E < 0 || static_cast<long long>(E) * v > INT_MAX)
    ErreurFatale("Erreur : %s : maillage remaille de %d noeuds, %d lignes de %d sommets en dimension %d "
                 "impossible\n", operation, n, E, v, d);
  if (!R->coordonnees || !R->etats || (E > 0 && !R->connectivite))
    ErreurFatale("Erreur : %s : coordonnees, connectivite ou codes absents du maillage remaille\n", operation);
  const std::ptrdiff_t nbEntrees = static_cast<std::ptrdiff_t>(E) * v;
  for (std::ptrdiff_t i = 0; i < nbEntrees; ++i) {
    // A 0 is the empty last vertex of a face row.
    const int plancher = (i % v == v - 1) ? 0 : 1;
    if (R->connectivite[i] < plancher || R->connectivite[i] > n)
      ErreurFatale("Erreur : %s : ligne %td, noeud %d hors de %d..%d\n", operation, i / v, R->connectivite[i],
                   plancher, n);
  }

  // Exported codes: -1..-S for the interface nodes, -(S + 1)..-(S + G) for the
  // ghosts. A node the record lacks has no new number to send, so each must
  // come back exactly once; no other negative code may appear.
  const int G = nbNoeudsExternes;
  int S = 0;
  if (!procsNoeuds.empty())
    for (int k = 1; k <= nbNoeuds; ++k) S += procsNoeuds[static_cast<std::size_t>(k)] != nullptr;
  std::vector<int> vus(static_cast<std::size_t>(S) + G + 1, 0);
  int K = 0; // largest magnitude of the negative codes
  for (int k = 1; k <= n; ++k) {
    const int code = R->etats[k];
    if (code >= 0 || code == codeDrapeau) continue;
    if (code < -(S + G))
      ErreurFatale("Erreur : %s : le noeud %d porte le code %d, qui n'a pas ete exporte (codes -1..-%d)\n",
                   operation, k, code, S + G);
    if (++vus[static_cast<std::size_t>(-code)] > 1)
      ErreurFatale("Erreur : %s : le code %d revient plusieurs fois\n", operation, code);
    K = std::max(K, -code);
  }
  for (int s = 1; s <= S + G; ++s)
    if (vus[static_cast<std::size_t>(s)] != 1)
      ErreurFatale("Erreur : %s : le noeud %s de code %d manque au maillage remaille\n", operation,
                   s <= S ? "d'interface" : "fantome", -s);
  // Every code is present, so this is S + 1: -1..-(T - 1) interface, -(T + p)
  // ghost p.
  const int T = 1 + K - G;

  // 1. Receives of the new numbers of this process's ghosts.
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
  coordonneesExternes.reset();
  facesFrontiere.reset();
  nbFacesFrontiere = 0;
  libereCorrespondances();
  libereListesNoeudsExternes();
  libereTopologie();
  detruitVoisFaces();
  origineNoeuds.reset();
  origineElements.reset();

  // 3. Own numbers in record order, then the ghosts' following numbers.
  std::vector<int> nouveau(static_cast<std::size_t>(n) + 1, 0);
  std::vector<int> interface(static_cast<std::size_t>(S) + 1, 0);
  int nbPropres = 0;
  for (int k = 1; k <= n; ++k) {
    const int code = R->etats[k];
    if (code >= 0 || code == codeDrapeau || -code < T) {
      nouveau[static_cast<std::size_t>(k)] = ++nbPropres;
      if (code < 0 && code != codeDrapeau) interface[static_cast<std::size_t>(-code)] = nbPropres;
    }
  }
  int suivant = nbPropres;
  for (int k = 1; k <= n; ++k)
    if (nouveau[static_cast<std::size_t>(k)] == 0) nouveau[static_cast<std::size_t>(k)] = ++suivant;

  // 4. The s-th interface node sends its new number to every process of its
  // sharing list, in node order.
  remplitNumerosInterface(ordre, interface, envoi);
  libereListes(procsNoeuds);
  generationProcsNoeuds = voisNoeudsDesProcsNoeuds = -1;
  RequetesEchange requetesEnvoyees = envoi.envoyer();

  // 5. Ghost p takes its owner's new number; the ghost list keeps its order.
  recus.attendre(requetesRecues);
  prendNumerosFantomes(recus, operation, Equi.get());
  envoi.attendre(requetesEnvoyees);

  // 6. Sizes and the own nodes' coordinates (row 0 stays the sentinel).
  fixeTailles(premierIndice, rang, nbPropres, d, E, v, operation);
  alloueCoordonnees();
  for (int k = 1; k <= n; ++k) {
    const int j = nouveau[static_cast<std::size_t>(k)];
    if (j > nbPropres) continue;
    const double* x = R->coordonnees + static_cast<std::ptrdiff_t>(k) * d;
    std::copy(x, x + d, donneCoordonneesNoeud(j));
  }

  // 7. Connectivity: own nodes by their new number, ghosts by their owner's,
  // the closing 0 of a face row as (0, rang).
  alloueConnectivite();
  PairOO<int, int>* t = SimpletB::connectivite.get();
  for (std::ptrdiff_t i = 0; i < nbEntrees; ++i) {
    const int x = R->connectivite[i];
    const int j = x == 0 ? 0 : nouveau[static_cast<std::size_t>(x)];
    if (j <= nbPropres)
      t[i].fixe(j, rang);
    else
      t[i] = Equi[-R->etats[x] - T];
  }

  // 8. The caller rebuilds the ghost list and the node sets from the new
  // connectivity (prepareMigration) before anything reads them.
  Equi.reset();
  nbNoeudsExternes = 0;
  generationRecouvrement = nouvelleGeneration();
  detruitVoisNoeuds();
  creePoidsUnitaires();
  creeOrigines();

  // 9.
  int* numeros = new int[static_cast<std::size_t>(n) + 1];
  numeros[0] = n + 1;
  for (int k = 1; k <= n; ++k) numeros[k] = nouveau[static_cast<std::size_t>(k)];
  *renumerotation = numeros;
}

} // namespace KvPartitionnement
