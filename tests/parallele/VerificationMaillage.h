#pragma once

// Consistency checks of a distributed mesh, for tests: each returns an empty
// string when the mesh is consistent, else one line per problem found.
//
// Local checks: verifieChaines, verifieRecouvrement, verifieComptes,
// verifieVoisinsLocaux. Collective checks (every process of the parallel
// context calls them together): verifieListesPartage, verifieVoisinsExternes.
// verifieTout runs them all.
#include <petscsys.h>

#include "parallele/ContexteParallele.h"
#include "parallele/ListeChainee.h"
#include "parallele/MaillageT.h"
#include "parallele/PairOO.h"
#include "parallele/Vois.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace verification {

using KvPartitionnement::MaillageT;
using KvPartitionnement::NoeudListe;
using PaireV = KvPartitionnement::PairOO<int, int>;

namespace detail {

inline MPI_Comm communicateur() { return contexteParallele->donneCommunicateur(); }

// Sends vers[q] to every process q; returns what every process sent here,
// per process.
inline std::vector<std::vector<int>> toutVersTous(const std::vector<std::vector<int>>& vers)
{
  const int P = contexteParallele->donneNbProcesseurs();
  std::vector<int> nbEnvoyes(P), nbRecus(P), debutsEnvoi(P + 1, 0), debutsRecus(P + 1, 0);
  for (int q = 0; q < P; ++q) nbEnvoyes[q] = static_cast<int>(vers[q].size());
  MPI_Alltoall(nbEnvoyes.data(), 1, MPI_INT, nbRecus.data(), 1, MPI_INT, communicateur());
  for (int q = 0; q < P; ++q) {
    debutsEnvoi[q + 1] = debutsEnvoi[q] + nbEnvoyes[q];
    debutsRecus[q + 1] = debutsRecus[q] + nbRecus[q];
  }
  std::vector<int> envoi(debutsEnvoi[P] + 1), recus(debutsRecus[P] + 1);
  for (int q = 0; q < P; ++q) std::copy(vers[q].begin(), vers[q].end(), envoi.begin() + debutsEnvoi[q]);
  MPI_Alltoallv(envoi.data(), nbEnvoyes.data(), debutsEnvoi.data(), MPI_INT, recus.data(), nbRecus.data(),
                debutsRecus.data(), MPI_INT, communicateur());
  std::vector<std::vector<int>> parProcessus(P);
  for (int q = 0; q < P; ++q) parProcessus[q].assign(recus.begin() + debutsRecus[q], recus.begin() + debutsRecus[q + 1]);
  return parProcessus;
}

inline std::vector<int> valeurs(const NoeudListe* q)
{
  std::vector<int> v;
  for (; q; q = q->suivant) v.push_back(q->valeur);
  return v;
}

} // namespace detail

// Every chain walks, through the successor array, exactly the connectivity
// entries that name its node, with the right count, tail and predecessors;
// every entry of the connectivity is in one chain.
inline std::string verifieChaines(const MaillageT& m)
{
  std::ostringstream probleme;
  if (!m.aInverse()) return "chaines absentes\n";
  const int V = m.donneNbSommets(), E = m.donneNbEntites(KvPartitionnement::ELEMENTS), N = m.donneNbNoeuds();
  const PaireV* t = m.connectivite();
  const int* suivant = m.donneSuivantInverse();
  const int* precedent = m.donnePrecedentInverse();
  std::vector<int> vues(static_cast<std::size_t>(E) * V, 0);
  auto parcours = [&](const char* nom, int indice, PaireV noeud, int tete, int queue, int compte) {
    int n = 0, avant = -1, k = tete;
    for (; k >= 0 && n <= E * V; k = suivant[k], ++n) {
      if (k >= E * V) {
        probleme << nom << " " << indice << " : entree " << k << " hors de la connectivite\n";
        return;
      }
      if (!(t[k] == noeud)) probleme << nom << " " << indice << " : entree " << k << " nomme " << t[k] << "\n";
      if (precedent[k] != (avant < 0 ? -1 : avant) && avant >= 0)
        probleme << nom << " " << indice << " : predecesseur de " << k << " faux\n";
      ++vues[k];
      avant = k;
    }
    if (n != compte) probleme << nom << " " << indice << " : " << n << " entrees, compte " << compte << "\n";
    if (n > 0 && avant != queue) probleme << nom << " " << indice << " : queue " << queue << " au lieu de " << avant << "\n";
  };
  for (int n = 0; n <= N; ++n)
    parcours("noeud", n, PaireV(n, m.donneRang()), m.donneTeteInverse()[n], m.donneQueueInverse()[n],
             m.donneNbElementsParNoeud()[n]);
  for (int g = 0; g < m.nbNoeudsRecouvrement(); ++g)
    parcours("fantome", g, m.noeudsRecouvrement()[g], m.donneTeteInverseExterne()[g], m.donneQueueInverseExterne()[g],
             m.donneNbElementsParNoeudExterne()[g]);
  for (int k = 0; k < E * V; ++k)
    if (vues[k] != 1) probleme << "entree " << k << " (" << t[k] << ") dans " << vues[k] << " chaines\n";
  return probleme.str();
}

// The ghost list: ascending without repeats, no own node, and exactly the
// nodes of other processes that the connectivity names.
inline std::string verifieRecouvrement(const MaillageT& m)
{
  std::ostringstream probleme;
  const int G = m.nbNoeudsRecouvrement();
  const PaireV* equi = m.noeudsRecouvrement();
  std::set<PaireV> attendus;
  const int V = m.donneNbSommets(), E = m.donneNbEntites(KvPartitionnement::ELEMENTS);
  for (int k = 0; k < E * V; ++k)
    if (m.connectivite()[k].proc != m.donneRang()) attendus.insert(m.connectivite()[k]);
  for (int g = 0; g < G; ++g) {
    if (g > 0 && !(equi[g - 1] < equi[g])) probleme << "fantomes " << g - 1 << " et " << g << " mal ordonnes\n";
    if (equi[g].proc == m.donneRang()) probleme << "fantome " << g << " appartient au processus\n";
    if (!attendus.count(equi[g])) probleme << "fantome " << equi[g] << " inutilise\n";
  }
  if (static_cast<int>(attendus.size()) != G)
    probleme << attendus.size() << " noeuds d'autres processus, " << G << " fantomes\n";
  return probleme.str();
}

// Counts and origins: appended faces are the last rows and the only rows
// closed by node 0, with (0, rang); the element and node arrays exist.
inline std::string verifieComptes(const MaillageT& m)
{
  std::ostringstream probleme;
  const int V = m.donneNbSommets(), E = m.donneNbEntites(KvPartitionnement::ELEMENTS), L = m.nbElementsLocaux();
  if (L < 0 || L > E) probleme << L << " elements locaux pour " << E << " lignes\n";
  for (int e = 0; e < E; ++e) {
    const PaireV dernier = m.connectivite()[(e + 1) * V - 1];
    const bool face = dernier.numero == 0;
    if (face != (e >= L)) probleme << "ligne " << e << " : dernier sommet " << dernier << "\n";
    if (face && dernier.proc != m.donneRang()) probleme << "face " << e << " fermee par " << dernier << "\n";
  }
  if (E > 0 && !m.donneOrigineElements()) probleme << "origines des elements absentes\n";
  if (!m.donneOrigineNoeuds()) probleme << "origines des noeuds absentes\n";
  if (m.voisEnvoi()) {
    int total = 0;
    for (int i = 0; i < m.voisEnvoi()->donneNbVois(); ++i) {
      const int p = m.voisEnvoi()->donneVoisin(i);
      const int n = static_cast<int>(std::count_if(m.noeudsRecouvrement(), m.noeudsRecouvrement() + m.nbNoeudsRecouvrement(),
                                                   [p](PaireV x) { return x.proc == p; }));
      if (n != m.voisEnvoi()->donneNombre(i)) probleme << "processus " << p << " : " << n << " fantomes, ensemble " << m.voisEnvoi()->donneNombre(i) << "\n";
      total += n;
    }
    if (total != m.nbNoeudsRecouvrement()) probleme << "ensemble des proprietaires incomplet\n";
  }
  return probleme.str();
}

// Local neighbours are mutual; external codes point into the external array,
// which is ascending without repeats.
inline std::string verifieVoisinsLocaux(const MaillageT& m)
{
  std::ostringstream probleme;
  if (!m.aVoisinsElements()) return "table des voisins absente\n";
  const int V = m.donneNbSommets(), E = m.donneNbEntites(KvPartitionnement::ELEMENTS);
  const int nbExt = m.donneNbElementsExternes();
  for (int k = 1; k < nbExt; ++k)
    if (!(*m.donneElementExterne(k - 1) < *m.donneElementExterne(k))) probleme << "elements externes " << k << " mal ordonnes\n";
  for (int e = 0; e < E; ++e)
    for (int j = 0; j < V; ++j) {
      const int x = m.donneVoisinsElement(e)[j];
      if (x >= E) probleme << "element " << e << " face " << j << " : voisin " << x << " hors des lignes\n";
      else if (x >= 0) {
        const int* ligne = m.donneVoisinsElement(x);
        if (std::find(ligne, ligne + V, e) == ligne + V) probleme << "element " << e << " voit " << x << " qui ne le voit pas\n";
      } else if (x < -1 && m.donneIndiceVoisinExterne(e, j) >= nbExt)
        probleme << "element " << e << " face " << j << " : code " << x << " hors du tableau externe\n";
    }
  return probleme.str();
}

// Each process's sharing list of an own node names exactly the processes
// that hold the node as a ghost, and the receiving set mirrors the owner sets.
inline std::string verifieListesPartage(const MaillageT& m)
{
  std::ostringstream probleme;
  const int P = contexteParallele->donneNbProcesseurs();
  std::vector<std::vector<int>> vers(P);
  for (int g = 0; g < m.nbNoeudsRecouvrement(); ++g) {
    const PaireV x = m.noeudsRecouvrement()[g];
    if (x.proc >= 0 && x.proc < P) vers[x.proc].push_back(x.numero);
  }
  const std::vector<std::vector<int>> recus = detail::toutVersTous(vers);
  std::map<int, std::set<int>> detenteurs;
  for (int q = 0; q < P; ++q)
    for (int n : recus[q]) detenteurs[n].insert(q);
  NoeudListe** procs = m.donneProcsNoeuds();
  for (int n = 1; n <= m.donneNbNoeuds(); ++n) {
    const std::vector<int> liste = procs ? detail::valeurs(procs[n]) : std::vector<int>();
    const std::set<int> obtenu(liste.begin(), liste.end());
    if (obtenu.size() != liste.size()) probleme << "noeud " << n << " : processus repetes\n";
    if (obtenu != detenteurs[n]) probleme << "noeud " << n << " : liste de partage differente des fantomes voisins\n";
  }
  if (m.voisReception())
    for (int q = 0; q < P; ++q) {
      int compte = 0;
      for (int i = 0; i < m.voisReception()->donneNbVois(); ++i)
        if (m.voisReception()->donneVoisin(i) == q) compte = m.voisReception()->donneNombre(i);
      if (compte != static_cast<int>(recus[q].size()))
        probleme << "processus " << q << " : " << recus[q].size() << " fantomes chez lui, " << compte << " annonces\n";
    }
  return probleme.str();
}

// Every external neighbour is reciprocal: when element e of p sees element b
// of q across a face, b sees (e, p) across one of its faces.
inline std::string verifieVoisinsExternes(const MaillageT& m)
{
  std::ostringstream probleme;
  const int P = contexteParallele->donneNbProcesseurs();
  const int V = m.donneNbSommets(), E = m.donneNbEntites(KvPartitionnement::ELEMENTS), r = m.donneRang();
  std::vector<std::vector<int>> vers(P);
  for (int e = 0; m.aVoisinsElements() && e < E; ++e)
    for (int j = 0; j < V; ++j)
      if (m.donneIndiceVoisinExterne(e, j) >= 0) {
        const PaireV b = m.donneVoisinPaire(e, j);
        if (b.proc == r || b.proc < 0 || b.proc >= P) {
          probleme << "element " << e << " : voisin externe " << b << "\n";
          continue;
        }
        vers[b.proc].push_back(b.numero);
        vers[b.proc].push_back(e);
      }
  const std::vector<std::vector<int>> recus = detail::toutVersTous(vers);
  for (int p = 0; p < P; ++p)
    for (std::size_t k = 0; k + 1 < recus[p].size(); k += 2) {
      const int b = recus[p][k], e = recus[p][k + 1];
      bool trouve = false;
      for (int j = 0; b >= 0 && b < E && j < V; ++j)
        trouve = trouve || (m.donneIndiceVoisinExterne(b, j) >= 0 && m.donneVoisinPaire(b, j) == PaireV(e, p));
      if (!trouve) probleme << "element " << e << " de " << p << " voit " << b << " qui ne le voit pas\n";
    }
  return probleme.str();
}

// --- What a migration pass must keep ---------------------------------------------

namespace detail {

// Per connectivity entry, the origin of the node it names, asked to the node's
// owner; (-1, -1) when the owner has no such node, which is reported.
inline std::vector<PaireV> originesDesSommets(const MaillageT& m, std::ostringstream& probleme)
{
  const int P = contexteParallele->donneNbProcesseurs(), r = m.donneRang();
  const int nbEntrees = m.donneNbSommets() * m.nbElementsLocaux();
  const PaireV* t = m.connectivite();
  auto origine = [&](int n) {
    if (n < 1 || n > m.donneNbNoeuds()) return PaireV(-1, -1);
    return m.donneOrigine(KvPartitionnement::NOEUDS)[n];
  };
  std::vector<std::vector<int>> vers(P);
  std::vector<PaireV> origines(nbEntrees, PaireV(-1, -1));
  for (int k = 0; k < nbEntrees; ++k) {
    if (t[k].proc < 0 || t[k].proc >= P) {
      probleme << "entree " << k << " : processus " << t[k].proc << "\n";
    } else if (t[k].proc == r) {
      origines[k] = origine(t[k].numero);
      if (origines[k].proc < 0) probleme << "entree " << k << " : " << t[k] << " n'est pas un noeud du processus\n";
    } else {
      vers[t[k].proc].push_back(t[k].numero);
    }
  }
  const std::vector<std::vector<int>> demandes = toutVersTous(vers);
  std::vector<std::vector<int>> reponses(P);
  for (int q = 0; q < P; ++q)
    for (int n : demandes[q]) {
      const PaireV o = origine(n);
      if (o.proc < 0) probleme << "le processus " << q << " nomme le noeud " << n << ", absent ici\n";
      reponses[q].push_back(o.numero);
      reponses[q].push_back(o.proc);
    }
  const std::vector<std::vector<int>> recues = toutVersTous(reponses);
  std::vector<std::size_t> curseurs(P, 0);
  for (int k = 0; k < nbEntrees; ++k) {
    const int q = t[k].proc;
    if (q < 0 || q >= P || q == r) continue;
    origines[k] = PaireV(recues[q][curseurs[q]], recues[q][curseurs[q] + 1]);
    curseurs[q] += 2;
  }
  return origines;
}

// Records of every process, gathered everywhere.
inline std::vector<int> rassemble(const std::vector<int>& local)
{
  const int P = contexteParallele->donneNbProcesseurs();
  int n = static_cast<int>(local.size());
  std::vector<int> comptes(P), debuts(P + 1, 0);
  MPI_Allgather(&n, 1, MPI_INT, comptes.data(), 1, MPI_INT, communicateur());
  for (int p = 0; p < P; ++p) debuts[p + 1] = debuts[p] + comptes[p];
  std::vector<int> tout(debuts[P] + 1);
  MPI_Allgatherv(local.data(), n, MPI_INT, tout.data(), comptes.data(), debuts.data(), MPI_INT, communicateur());
  tout.pop_back();
  return tout;
}

} // namespace detail

// Every connectivity entry (n, q) names an existing own node of q. Collective.
inline std::string verifieSommetsExistent(const MaillageT& m)
{
  std::ostringstream probleme;
  detail::originesDesSommets(m, probleme);
  return probleme.str();
}

// The elements and own nodes of all processes, by origin: each element's
// weight and the origins of its vertices' nodes, each node's weight and
// quality. Entities found twice are listed in `doublons`.
struct EtatGlobal
{
  std::map<PaireV, std::pair<int, std::vector<PaireV>>> elements;
  std::map<PaireV, std::pair<int, int>> noeuds;
  std::string doublons;
};

// Collective.
inline EtatGlobal etatGlobal(const MaillageT& m)
{
  std::ostringstream probleme;
  const std::vector<PaireV> sommets = detail::originesDesSommets(m, probleme);
  const int V = m.donneNbSommets();
  std::vector<int> elements, noeuds;
  for (int e = 0; e < m.nbElementsLocaux(); ++e) {
    const PaireV o = m.donneOrigine(KvPartitionnement::ELEMENTS)[e];
    elements.insert(elements.end(), {o.numero, o.proc, m.donnePoidE()[e]});
    for (int v = 0; v < V; ++v) elements.insert(elements.end(), {sommets[e * V + v].numero, sommets[e * V + v].proc});
  }
  const int b = m.donnePremierIndice();
  for (int n = 1; n <= m.donneNbNoeuds(); ++n) {
    const PaireV o = m.donneOrigine(KvPartitionnement::NOEUDS)[n];
    noeuds.insert(noeuds.end(), {o.numero, o.proc, m.donnePoidN()[n + b - 1], m.donneQualiteN()[n]});
  }
  EtatGlobal etat;
  std::ostringstream doublons;
  const std::vector<int> tousElements = detail::rassemble(elements), tousNoeuds = detail::rassemble(noeuds);
  for (std::size_t k = 0; k + 3 + 2 * V <= tousElements.size(); k += 3 + 2 * V) {
    const PaireV o(tousElements[k], tousElements[k + 1]);
    std::vector<PaireV> s;
    for (int v = 0; v < V; ++v) s.emplace_back(tousElements[k + 3 + 2 * v], tousElements[k + 4 + 2 * v]);
    if (!etat.elements.emplace(o, std::make_pair(tousElements[k + 2], s)).second) doublons << "element " << o << " deux fois\n";
  }
  for (std::size_t k = 0; k + 4 <= tousNoeuds.size(); k += 4) {
    const PaireV o(tousNoeuds[k], tousNoeuds[k + 1]);
    if (!etat.noeuds.emplace(o, std::make_pair(tousNoeuds[k + 2], tousNoeuds[k + 3])).second)
      doublons << "noeud " << o << " deux fois\n";
  }
  etat.doublons = probleme.str() + doublons.str();
  return etat;
}

// Over all processes each element and node of the reference is present once
// (by origin) with its weights, and each element still names its vertices
// (through the owners' node origins). Collective.
inline std::string verifieConservation(const MaillageT& m, const EtatGlobal& reference)
{
  const EtatGlobal etat = etatGlobal(m);
  std::ostringstream probleme;
  probleme << etat.doublons;
  if (etat.elements.size() != reference.elements.size())
    probleme << etat.elements.size() << " elements, " << reference.elements.size() << " attendus\n";
  for (const auto& [o, donnees] : reference.elements) {
    const auto it = etat.elements.find(o);
    if (it == etat.elements.end())
      probleme << "element " << o << " perdu\n";
    else if (it->second.first != donnees.first)
      probleme << "element " << o << " : poids " << it->second.first << " au lieu de " << donnees.first << "\n";
    else if (it->second.second != donnees.second)
      probleme << "element " << o << " : sommets changes\n";
  }
  if (etat.noeuds.size() != reference.noeuds.size())
    probleme << etat.noeuds.size() << " noeuds, " << reference.noeuds.size() << " attendus\n";
  for (const auto& [o, poids] : reference.noeuds) {
    const auto it = etat.noeuds.find(o);
    if (it == etat.noeuds.end())
      probleme << "noeud " << o << " perdu\n";
    else if (it->second != poids)
      probleme << "noeud " << o << " : poids et qualite changes\n";
  }
  return probleme.str();
}

// The chains (as sets of entries) and the ghost list equal what
// prepareMigration rebuilds from the connectivity on a copy. Local.
inline std::string verifieCommeReconstruit(const MaillageT& m)
{
  std::ostringstream probleme;
  if (!m.aInverse()) return "chaines absentes\n";
  const int V = m.donneNbSommets(), E = m.donneNbEntites(KvPartitionnement::ELEMENTS), N = m.donneNbNoeuds();
  MaillageT copie(m.donnePremierIndice(), m.donneRang(), N, m.donneDimension(), E, V, m.donneNbFacesFrontiere(),
                  nullptr, m.connectivite(), nullptr, nullptr);
  copie.prepareMigration(0, nullptr);
  auto entrees = [&](const MaillageT& x, int tete) {
    std::vector<int> v;
    for (int k = tete; k >= 0 && static_cast<int>(v.size()) <= E * V; k = x.donneSuivantInverse()[k]) v.push_back(k);
    std::sort(v.begin(), v.end());
    return v;
  };
  for (int n = 0; n <= N; ++n)
    if (entrees(m, m.donneTeteInverse()[n]) != entrees(copie, copie.donneTeteInverse()[n]) ||
        m.donneNbElementsParNoeud()[n] != copie.donneNbElementsParNoeud()[n])
      probleme << "noeud " << n << " : chaine differente de la chaine reconstruite\n";
  const int G = m.nbNoeudsRecouvrement();
  if (G != copie.nbNoeudsRecouvrement())
    return probleme.str() + std::to_string(G) + " fantomes, " + std::to_string(copie.nbNoeudsRecouvrement()) +
           " reconstruits\n";
  for (int g = 0; g < G; ++g) {
    if (m.noeudsRecouvrement()[g] != copie.noeudsRecouvrement()[g])
      probleme << "fantome " << g << " : " << m.noeudsRecouvrement()[g] << " au lieu de "
               << copie.noeudsRecouvrement()[g] << "\n";
    else if (entrees(m, m.donneTeteInverseExterne()[g]) != entrees(copie, copie.donneTeteInverseExterne()[g]) ||
             m.donneNbElementsParNoeudExterne()[g] != copie.donneNbElementsParNoeudExterne()[g])
      probleme << "fantome " << g << " : chaine differente de la chaine reconstruite\n";
  }
  return probleme.str();
}

// What a migration pass keeps, once the node sets are rebuilt: chains,
// ghost list, sharing lists, vertices, conservation. Collective.
inline std::string verifiePasse(const MaillageT& m, const EtatGlobal& reference)
{
  return verifieChaines(m) + verifieRecouvrement(m) + verifieComptes(m) + verifieListesPartage(m) +
         verifieSommetsExistent(m) + verifieConservation(m, reference) + verifieCommeReconstruit(m);
}

// Every check; collective.
inline std::string verifieTout(const MaillageT& m)
{
  std::string s = verifieChaines(m) + verifieRecouvrement(m) + verifieComptes(m) + verifieListesPartage(m);
  if (m.aVoisinsElements()) s += verifieVoisinsLocaux(m);
  s += verifieVoisinsExternes(m);
  return s;
}

} // namespace verification
