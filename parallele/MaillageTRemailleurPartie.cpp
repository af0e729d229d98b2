// Hand-over of the tail of a process's mesh (own nodes from a on, volume
// elements from b on) to the in-house mesher and back. The nodes that must not
// move go out with distinct negative codes: the nodes other processes hold,
// the ghosts the range uses, and the own nodes of the range that the kept
// elements also use (the cut). On the way back the kept elements take the new
// numbers of the cut nodes, and the interface nodes' new numbers go to the
// processes that hold them as ghosts.
#include <petscsys.h>

#include "parallele/MaillageT.h"

#include "maillage/LectureMaillageTexte.h"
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

template <class T>
T* alloueC(std::size_t n)
{
  // One spare entry, so that an empty array is still a valid pointer.
  T* p = static_cast<T*>(std::malloc((n + 1) * sizeof(T)));
  if (!p) ErreurFatale("Erreur : exportePartieVersRemailleur : allocation de %zu valeurs impossible\n", n);
  return p;
}

} // namespace

void MaillageT::envoieCoordonneesPartagees(TamponEchange<double>& envoi, const char* operation) const
{
  const int d = dimension;
  std::vector<int> remplis(static_cast<std::size_t>(envoi.donneNbVoisins()), 0);
  if (!procsNoeuds.empty())
    for (int k = 0; k <= nbNoeuds; ++k)
      for (const NoeudListe* q = procsNoeuds[static_cast<std::size_t>(k)]; q; q = q->suivant) {
        const int j = positionVoisin(*voisinsReception, q->valeur);
        if (remplis[j] == envoi.nbEntites(j))
          ErreurFatale("Erreur : %s : les listes de partage ne correspondent pas aux ensembles de voisins "
                       "(processus %d)\n", operation, q->valeur);
        const double* x = donneCoordonneesNoeud(k);
        std::copy(x, x + d, envoi.entite(j, remplis[j]++));
      }
  for (int j = 0; j < envoi.donneNbVoisins(); ++j)
    if (remplis[j] != envoi.nbEntites(j))
      ErreurFatale("Erreur : %s : les listes de partage ne correspondent pas aux ensembles de voisins "
                   "(processus %d)\n", operation, voisinsReception->donneVoisin(j));
}

void MaillageT::remplitNumerosInterface(const OrdreEnvoi& ordre, const std::vector<int>& interface,
                                        TamponEchange<int>& envoi) const
{
  int s = 0;
  for (std::size_t k = 0; k + 1 < ordre.debutsLignes.size(); ++k) {
    if (ordre.debutsLignes[k + 1] == ordre.debutsLignes[k]) continue;
    const int numero = interface[static_cast<std::size_t>(++s)];
    for (int i = ordre.debutsLignes[k]; i < ordre.debutsLignes[k + 1]; ++i) *envoi.entite(ordre.entites[i]) = numero;
  }
}

void MaillageT::prendNumerosFantomes(TamponEchange<int>& recus, const char* operation,
                                     PairOO<int, int>* cible) const
{
  for (int j = 0, g = 0; j < recus.donneNbVoisins(); ++j)
    for (int i = 0; i < recus.nbEntites(j); ++i, ++g) {
      const int numero = *recus.entite(j, i);
      if (numero < 1)
        ErreurFatale("Erreur : %s : le processus %d donne le numero %d au noeud fantome %d\n", operation,
                     voisinsEnvoi->donneVoisin(j), numero, g);
      cible[g].fixe(numero, voisinsEnvoi->donneVoisin(j));
    }
}

MaillageRemailleur* MaillageT::exportePartieVersRemailleur(int a, int b, int* marques, int** codesExportes,
                                                          int** carteFantomes)
{
  const char* operation = "exportePartieVersRemailleur";
  if (premierIndice != 1 || !coordonnees || (nbElements > 0 && !SimpletB::connectivite))
    ErreurFatale("Erreur : %s : le maillage du processus %d n'a pas de noeuds numerotes depuis 1 avec "
                 "coordonnees et connectivite\n", operation, rang);
  verifieVoisNoeuds(operation);
  if (procsNoeuds.empty() && voisinsReception->donneNbVois() > 0)
    ErreurFatale("Erreur : %s : les listes de partage des noeuds n'existent pas (reconstruitProcsNoeuds)\n",
                 operation);
  if (!voisinsElements)
    ErreurFatale("Erreur : %s : la table des voisins des elements n'existe pas (construireVoisinsElements)\n",
                 operation);
  if (!aTableFaces()) construireTableFaces();
  const int N = nbNoeuds;
  const int L = nbElementsLocaux();
  const int v = nbSommets;
  const int d = dimension;
  const int G = nbNoeudsExternes;
  if (a < 1 || a > N + 1 || b < 0 || b > L)
    ErreurFatale("Erreur : %s : partie depuis le noeud %d et l'element %d, hors de 1..%d et 0..%d\n", operation, a,
                 b, N + 1, L);

  // 1. The owners send the coordinates of their shared nodes.
  TamponEchange<double> envoi(d, *voisinsReception);
  TamponEchange<double> recus(d, *voisinsEnvoi);
  RequetesEchange requetesRecues = recus.recevoir();
  envoieCoordonneesPartagees(envoi, operation);
  RequetesEchange requetesEnvoyees = envoi.envoyer();

  // 3. The range's elements: the ghosts they use, and a face row for every
  // face whose other side is not in the range.
  const PairOO<int, int>* t = SimpletB::connectivite.get();
  std::vector<int> carte(static_cast<std::size_t>(G), 0);
  std::vector<char> coupe(static_cast<std::size_t>(N) + 1, 0);
  std::vector<PairOO<int, int>> faces;
  auto positionFantome = [&](const PairOO<int, int>& p, int e) {
    const int g = rechercheDichotomiquePaire(p, G, Equi.get());
    if (g < 0)
      ErreurFatale("Erreur : %s : element %d : le noeud <%d %d> n'est pas dans la liste des noeuds fantomes\n",
                   operation, e, p.numero, p.proc);
    return g;
  };
  for (int e = b; e < L; ++e) {
    const PairOO<int, int>* ligne = t + static_cast<std::ptrdiff_t>(e) * v;
    for (int i = 0; i < v; ++i) {
      const PairOO<int, int>& p = ligne[i];
      if (p.proc == rang) {
        // The caller's permutation puts every own vertex of the range at a or
        // above.
        if (p.numero < a || p.numero > N)
          ErreurFatale("Erreur : %s : l'element %d de la partie remaillee utilise le noeud %d, hors de %d..%d\n",
                       operation, e, p.numero, a, N);
        continue;
      }
      const int g = positionFantome(p, e);
      if (carte[static_cast<std::size_t>(g)] == 0) {
        carte[static_cast<std::size_t>(g)] = -1;
        if (marques) marques[N + 1 + g] = 1;
      }
    }
    const int* voisins = donneVoisinsElement(e);
    for (int f = 0; f < v; ++f) {
      const int E = voisins[f];
      if (E >= nbElements)
        ErreurFatale("Erreur : %s : element %d, face %d : voisin %d hors de 0..%d\n", operation, e, f, E,
                     nbElements - 1);
      if (E >= b && E < L) continue; // inside the range
      for (int i = 0; i < v - 1; ++i) faces.push_back(ligne[tableFaces[f * (v - 1) + i]]);
    }
  }
  // The cut: the own nodes of the range that a kept element also uses (the
  // own vertices of the faces shared with kept elements among them). They
  // must come back, or the kept elements would lose them.
  for (int e = 0; e < b; ++e) {
    const PairOO<int, int>* ligne = t + static_cast<std::ptrdiff_t>(e) * v;
    for (int i = 0; i < v; ++i)
      if (ligne[i].proc == rang && ligne[i].numero >= a && ligne[i].numero <= N)
        coupe[static_cast<std::size_t>(ligne[i].numero)] = 1;
  }
  const int nbLignesFaces = v > 1 ? static_cast<int>(faces.size()) / (v - 1) : 0;

  // 4. The ghosts used, after the own part, in Equi order.
  int nbReferences = 0;
  for (int g = 0; g < G; ++g)
    if (carte[static_cast<std::size_t>(g)] != 0) carte[static_cast<std::size_t>(g)] = N - a + 2 + nbReferences++;

  auto numeroRecord = [&](const PairOO<int, int>& p) {
    if (p.proc == rang) return p.numero - a + 1;
    return carte[static_cast<std::size_t>(rechercheDichotomiquePaire(p, G, Equi.get()))];
  };

  // 6. The record.
  recus.attendre(requetesRecues);
  const int nbPropres = N - a + 1;
  const int nbn = nbPropres + nbReferences;
  if (static_cast<long long>(L - b) + nbLignesFaces > INT_MAX / std::max(v, 1))
    ErreurFatale("Erreur : %s : maillage trop grand pour le remailleur\n", operation);
  const int nbt = (L - b) + nbLignesFaces;
  MaillageRemailleur* r = new MaillageRemailleur();
  r->d = v;
  r->dim = d;
  r->nbn = nbn;
  r->nbt = nbt;
  r->nbFaces = nbLignesFaces;
  r->marge = 5;
  r->coordonnees = alloueC<double>(static_cast<std::size_t>(nbn + 1) * d);
  std::fill(r->coordonnees, r->coordonnees + d, DBL_MAX);
  for (int j = 1; j <= nbPropres; ++j) {
    const double* x = donneCoordonneesNoeud(a + j - 1);
    std::copy(x, x + d, r->coordonnees + static_cast<std::ptrdiff_t>(j) * d);
  }
  for (int g = 0; g < G; ++g) {
    const int j = carte[static_cast<std::size_t>(g)];
    if (j != 0) std::copy(recus.entite(g), recus.entite(g) + d, r->coordonnees + static_cast<std::ptrdiff_t>(j) * d);
  }

  // 7. Element rows, then face rows closed by 0.
  r->connectivite = alloueC<int32_t>(static_cast<std::size_t>(nbt) * v);
  int32_t* c = r->connectivite;
  for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(b) * v; i < static_cast<std::ptrdiff_t>(L) * v; ++i)
    *c++ = numeroRecord(t[i]);
  for (int f = 0; f < nbLignesFaces; ++f) {
    for (int i = 0; i < v - 1; ++i) *c++ = numeroRecord(faces[static_cast<std::size_t>(f) * (v - 1) + i]);
    *c++ = 0;
  }

  // 8. Codes: the shared and cut own nodes, then the ghosts used.
  r->etats = alloueC<int32_t>(static_cast<std::size_t>(nbn) + 1);
  r->etats[0] = 0;
  int compte = 0;
  for (int j = 1; j <= nbPropres; ++j) {
    const int k = a + j - 1;
    const bool partage = !procsNoeuds.empty() && procsNoeuds[static_cast<std::size_t>(k)] != nullptr;
    r->etats[j] = (partage || coupe[static_cast<std::size_t>(k)]) ? -(++compte) : 0;
  }
  for (int g = 0; g < G; ++g)
    if (carte[static_cast<std::size_t>(g)] != 0) r->etats[carte[static_cast<std::size_t>(g)]] = -(++compte);

  // 9.
  envoi.attendre(requetesEnvoyees);
  *codesExportes = new int[static_cast<std::size_t>(nbn) + 1];
  std::copy(r->etats, r->etats + nbn + 1, *codesExportes);
  *carteFantomes = new int[static_cast<std::size_t>(G) + 1];
  std::copy(carte.begin(), carte.end(), *carteFantomes);
  return r;
}

void MaillageT::importePartieDepuisRemailleur(int a, int b, const MaillageRemailleur* resultat,
                                              const int* codesExportes, const int* carteFantomes)
{
  // Everything the result and the export's arrays say is checked before
  // anything is released or sent.
  const char* operation = "importePartieDepuisRemailleur";
  if (!resultat || !codesExportes || (nbNoeudsExternes > 0 && !carteFantomes))
    ErreurFatale("Erreur : %s : maillage remaille, codes ou carte des noeuds fantomes absents\n", operation);
  if (premierIndice != 1 || !coordonnees || (nbElements > 0 && !SimpletB::connectivite))
    ErreurFatale("Erreur : %s : premier indice %d, 1 attendu, avec coordonnees et connectivite\n", operation,
                 premierIndice);
  verifieVoisNoeuds(operation);
  if (procsNoeuds.empty() && voisinsReception->donneNbVois() > 0)
    ErreurFatale("Erreur : %s : les listes de partage des noeuds n'existent pas (reconstruitProcsNoeuds)\n",
                 operation);
  const int N = nbNoeuds;
  const int L = nbElementsLocaux();
  const int v = nbSommets;
  const int d = dimension;
  const int G = nbNoeudsExternes;
  if (a < 1 || a > N + 1 || b < 0 || b > L)
    ErreurFatale("Erreur : %s : partie depuis le noeud %d et l'element %d, hors de 1..%d et 0..%d\n", operation, a,
                 b, N + 1, L);

  // The ghosts the range used, in Equi order, as the export numbered them.
  std::vector<int> references;
  for (int g = 0; g < G; ++g) {
    if (carteFantomes[g] == 0) continue;
    if (carteFantomes[g] != N - a + 2 + static_cast<int>(references.size()))
      ErreurFatale("Erreur : %s : la carte des noeuds fantomes ne vient pas de l'exportation (noeud fantome %d)\n",
                   operation, g);
    references.push_back(g);
  }
  const int nbReferences = static_cast<int>(references.size());
  const int nbExportes = N - a + 1 + nbReferences;
  // The exported codes run -1, -2, ... in record order.
  int nbNegatifs = 0;
  for (int j = 1; j <= nbExportes; ++j) {
    if (codesExportes[j] == 0) continue;
    if (codesExportes[j] != -(nbNegatifs + 1))
      ErreurFatale("Erreur : %s : les codes ne viennent pas de l'exportation (noeud %d, code %d)\n", operation, j,
                   codesExportes[j]);
    ++nbNegatifs;
  }
  if (!procsNoeuds.empty())
    for (int k = a; k <= N; ++k)
      if (procsNoeuds[static_cast<std::size_t>(k)] && codesExportes[k - a + 1] >= 0)
        ErreurFatale("Erreur : %s : le noeud partage %d a ete exporte sans code negatif\n", operation, k);

  const MaillageRemailleur& m = *resultat;
  const int n = m.nbn;
  if (m.d != v || m.dim != d || n < 0 || n == INT_MAX || m.nbt < 0 || m.nbFaces < 0 || m.nbFaces > m.nbt ||
      static_cast<long long>(m.nbt) * m.d > INT_MAX)
    ErreurFatale("Erreur : %s : maillage remaille de %d noeuds, %d lignes (%d faces) de %d sommets en dimension %d "
                 "impossible (%d sommets en dimension %d attendus)\n", operation, n, m.nbt, m.nbFaces, m.d, m.dim, v,
                 d);
  const int nbLignes = m.nbt - m.nbFaces;
  if (!m.coordonnees || !m.etats || (nbLignes > 0 && !m.connectivite))
    ErreurFatale("Erreur : %s : coordonnees, connectivite ou codes absents du maillage remaille\n", operation);
  const std::ptrdiff_t nbEntrees = static_cast<std::ptrdiff_t>(nbLignes) * v;
  for (std::ptrdiff_t i = 0; i < nbEntrees; ++i)
    if (m.connectivite[i] < 1 || m.connectivite[i] > n)
      ErreurFatale("Erreur : %s : ligne %td, noeud %d hors de 1..%d\n", operation, i / v, m.connectivite[i], n);
  std::vector<int> vus(static_cast<std::size_t>(nbNegatifs) + 1, 0);
  for (int k = 1; k <= n; ++k) {
    const int code = m.etats[k];
    if (code >= 0) continue;
    if (code < -nbNegatifs)
      ErreurFatale("Erreur : %s : le noeud %d porte le code %d, qui n'a pas ete exporte (codes -1..-%d)\n",
                   operation, k, code, nbNegatifs);
    if (++vus[static_cast<std::size_t>(-code)] > 1)
      ErreurFatale("Erreur : %s : le code %d revient plusieurs fois\n", operation, code);
  }
  for (int s = 1; s <= nbNegatifs; ++s)
    if (vus[static_cast<std::size_t>(s)] != 1)
      ErreurFatale("Erreur : %s : le noeud de code %d n'est pas revenu du remailleur\n", operation, -s);
  if (static_cast<long long>(a) - 1 + (n - nbReferences) >= INT_MAX || static_cast<long long>(b) + nbLignes > INT_MAX)
    ErreurFatale("Erreur : %s : maillage remaille trop grand\n", operation);

  // 2-3. With every code back, T - 1 is the number of own nodes exported with
  // a negative code: codes -1..-(T - 1) are own nodes, -(T + i) is the i-th
  // ghost used.
  const int T = nbNegatifs - nbReferences + 1;
  std::vector<int> nouveau(static_cast<std::size_t>(n) + 1, 0); // kept node: new number; ghost: 0
  std::vector<int> nouveauDuCode(static_cast<std::size_t>(nbNegatifs) + 1, 0);
  int nbGardes = 0;
  for (int k = 1; k <= n; ++k) {
    const int code = m.etats[k];
    if (code >= 0 || -code < T) {
      nouveau[static_cast<std::size_t>(k)] = a + nbGardes++;
      if (code < 0) nouveauDuCode[static_cast<std::size_t>(-code)] = nouveau[static_cast<std::size_t>(k)];
    }
  }
  auto nouveauNumero = [&](int k) {
    return k < a ? k : nouveauDuCode[static_cast<std::size_t>(-codesExportes[k - a + 1])];
  };

  // 1. Receives of the interface nodes' new numbers; the old arrays are kept
  // for the copies below.
  TamponEchange<int> envoi(1, *voisinsReception);
  TamponEchange<int> recus(1, *voisinsEnvoi);
  RequetesEchange requetesRecues = recus.recevoir();
  std::unique_ptr<double[]> anciennesCoordonnees = std::move(coordonnees);
  std::unique_ptr<PairOO<int, int>[]> ancienneConnectivite = std::move(SimpletB::connectivite);
  std::unique_ptr<PairOO<int, int>[]> ancienEqui = std::move(Equi);
  facesFrontiere.reset();
  nbFacesFrontiere = 0;
  libereCorrespondances();
  // The chains describe the old connectivity: the caller rebuilds them.
  libereInverse();
  NbTnNext.reset();
  poidsNoeudsExternes.reset();
  qualiteNoeudsExternes.reset();

  // 4. Each shared own node's number, unchanged below a, to every process
  // that holds it, in the order of the node sets.
  std::vector<int> remplis(static_cast<std::size_t>(envoi.donneNbVoisins()), 0);
  if (!procsNoeuds.empty())
    for (int k = 0; k <= N; ++k)
      for (const NoeudListe* q = procsNoeuds[static_cast<std::size_t>(k)]; q; q = q->suivant) {
        const int j = positionVoisin(*voisinsReception, q->valeur);
        if (remplis[j] == envoi.nbEntites(j))
          ErreurFatale("Erreur : %s : les listes de partage ne correspondent pas aux ensembles de voisins "
                       "(processus %d)\n", operation, q->valeur);
        *envoi.entite(j, remplis[j]++) = k >= 1 ? nouveauNumero(k) : 0;
      }
  libereOrdreEnvoi();
  libereListes(procsNoeuds);
  RequetesEchange requetesEnvoyees = envoi.envoyer();

  // 5-6. New sizes; the kept rows copied.
  fixeTailles(premierIndice, rang, a - 1 + (n - nbReferences), d, b + nbLignes, v, operation);
  // Rows 1..a - 1; row 0 stays the sentinel the allocation writes.
  alloueCoordonnees();
  std::copy(anciennesCoordonnees.get() + d, anciennesCoordonnees.get() + static_cast<std::ptrdiff_t>(a) * d,
            coordonnees.get() + d);
  anciennesCoordonnees.reset();
  alloueConnectivite();
  PairOO<int, int>* t = SimpletB::connectivite.get();
  std::copy(ancienneConnectivite.get(), ancienneConnectivite.get() + static_cast<std::ptrdiff_t>(b) * v, t);
  ancienneConnectivite.reset();

  // 7. The owners' new numbers of the ghosts, in the old Equi order.
  recus.attendre(requetesRecues);
  std::unique_ptr<PairOO<int, int>[]> nouvelEqui(new PairOO<int, int>[static_cast<std::size_t>(G) + 1]);
  prendNumerosFantomes(recus, operation, nouvelEqui.get());
  envoi.attendre(requetesEnvoyees);

  // 8. Coordinates of the kept result nodes.
  for (int k = 1; k <= n; ++k) {
    const int j = nouveau[static_cast<std::size_t>(k)];
    if (j == 0) continue;
    const double* x = m.coordonnees + static_cast<std::ptrdiff_t>(k) * d;
    std::copy(x, x + d, donneCoordonneesNoeud(j));
  }

  // 9. Kept elements: ghosts by their owners' new numbers, the cut nodes by
  // their new numbers.
  for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(b) * v; ++i) {
    PairOO<int, int>& p = t[i];
    if (p.proc != rang) {
      const int g = rechercheDichotomiquePaire(p, G, ancienEqui.get());
      if (g < 0)
        ErreurFatale("Erreur : %s : element %td : le noeud <%d %d> n'est pas dans la liste des noeuds fantomes\n",
                     operation, i / v, p.numero, p.proc);
      p = nouvelEqui[g];
    } else if (p.numero >= a) {
      if (p.numero > N || codesExportes[p.numero - a + 1] >= 0)
        ErreurFatale("Erreur : %s : l'element garde %td utilise le noeud %d, qui n'a pas ete exporte comme noeud "
                     "de coupe\n", operation, i / v, p.numero);
      p.numero = nouveauNumero(p.numero);
    }
  }

  // 10-11. New elements.
  Equi = std::move(nouvelEqui);
  PairOO<int, int>* nouvelles = t + static_cast<std::ptrdiff_t>(b) * v;
  for (std::ptrdiff_t i = 0; i < nbEntrees; ++i) {
    const int x = m.connectivite[i];
    if (nouveau[static_cast<std::size_t>(x)] != 0)
      nouvelles[i].fixe(nouveau[static_cast<std::size_t>(x)], rang);
    else
      nouvelles[i] = Equi[references[static_cast<std::size_t>(-m.etats[x] - T)]];
  }
  // The mesher turns its elements its own way (clockwise triangles): each
  // new row is turned, by its first two vertices, to the orientation the
  // element loops assume.
  if (v <= d + 1)
    for (int e = 0; e < nbLignes; ++e) {
      const int32_t* ligne = m.connectivite + static_cast<std::ptrdiff_t>(e) * v;
      const double* sommets[4];
      for (int k = 0; k < v; ++k) sommets[k] = m.coordonnees + static_cast<std::ptrdiff_t>(ligne[k]) * d;
      orienteLigne(nouvelles + static_cast<std::ptrdiff_t>(e) * v, sommets, v, d);
    }

  // 12. The caller rebuilds the ghost list and the node sets from the new
  // connectivity.
  Equi.reset();
  nbNoeudsExternes = 0;
  coordonneesExternes.reset();
  detruitVoisNoeuds();
  creePoidsUnitaires();
  creeOrigines();
}

} // namespace KvPartitionnement
