// The topology of the mesher's closed mesh: per-node incidence lists, node
// degrees, element neighbours, consistent orientation by connected component,
// compaction, and the boundary faces that close the mesh again.
#include "maillage/remailleur/Remailleur.h"

#include "utilitaires/Messages.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Vertex positions of local face k, d - 1 per face. For d = 2, 3, 4 face k is
// the face opposite vertex k; the faces of a 4-simplex are cyclic.
constexpr int faces2[2][1] = {{1}, {0}};
constexpr int faces3[3][2] = {{2, 1}, {0, 2}, {1, 0}};
constexpr int faces4[4][3] = {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};
constexpr int faces5[5][4] = {{0, 1, 2, 3}, {1, 2, 3, 4}, {2, 3, 4, 0}, {3, 4, 0, 1}, {4, 0, 1, 2}};

}  // namespace

const int* ExecutionRemailleur::faceLocale(int d, int k)
{
  switch (d) {
    case 2: return faces2[k];
    case 3: return faces3[k];
    case 4: return faces4[k];
    default: return faces5[k];
  }
}

void ExecutionRemailleur::construitOccurrences()
{
  MaillageRemailleur& m = *maillage;
  const int d = m.d;
  const int64_t n = static_cast<int64_t>(d) * m.nbt;
  std::fill(m.premiereOccurrence, m.premiereOccurrence + m.nbnMax, -1);
  std::fill(m.derniereOccurrence, m.derniereOccurrence + m.nbnMax, -1);
  // Each list runs from the highest position down. Free slots hold a chain
  // code, not nodes, and occur in no list.
  for (int64_t i = 0; i < n; ++i) {
    m.occurrencePrecedente[i] = -1;
    if (!estOccupe(static_cast<int32_t>(i / d))) {
      m.occurrenceSuivante[i] = -1;
      continue;
    }
    const int32_t noeud = m.connectivite[i];
    m.occurrenceSuivante[i] = m.premiereOccurrence[noeud];
    m.premiereOccurrence[noeud] = static_cast<int32_t>(i);
  }
  for (int64_t i = 0; i < n; ++i) {
    if (!estOccupe(static_cast<int32_t>(i / d))) continue;
    const int32_t suivante = m.occurrenceSuivante[i];
    if (suivante == -1)
      m.derniereOccurrence[m.connectivite[i]] = static_cast<int32_t>(i);
    else
      m.occurrencePrecedente[suivante] = static_cast<int32_t>(i);
  }
}

void ExecutionRemailleur::compteDegres(int32_t* sortieDegres, const int32_t* liste) const
{
  const MaillageRemailleur& m = *maillage;
  auto compte = [&](int32_t n) {
    int32_t nombre = 0;
    // A head below zero is the end (-1) or a free-chain code.
    for (int32_t p = m.premiereOccurrence[n]; p >= 0; p = m.occurrenceSuivante[p]) ++nombre;
    sortieDegres[n] = nombre;
  };
  if (liste) {
    for (; *liste >= 0; ++liste) compte(*liste);
  } else {
    for (int32_t n = 0; n <= m.nbn; ++n) compte(n);
  }
}

void ExecutionRemailleur::construitVoisins()
{
  MaillageRemailleur& m = *maillage;
  const int d = m.d;
  int32_t* deg = degres.donnees();
  compteDegres(deg);
  for (int32_t e = 0; e < m.nbt; ++e) {
    if (!estOccupe(e)) {
      std::fill(m.voisins + d * e, m.voisins + d * e + d, -1);
      continue;
    }
    const int32_t* s = m.connectivite + d * e;
    for (int k = 0; k < d; ++k) {
      int32_t face[4];
      const int* positions = faceLocale(d, k);
      for (int i = 0; i < d - 1; ++i) face[i] = s[positions[i]];
      // The least used node first: its list is the shortest to walk.
      for (int i = 0; i < d - 1; ++i)
        for (int j = 0; j + 1 < d - 1 - i; ++j)
          if (deg[face[j]] > deg[face[j + 1]]) std::swap(face[j], face[j + 1]);
      int32_t voisin = -1;
      for (int32_t p = m.premiereOccurrence[face[0]]; p >= 0 && voisin < 0; p = m.occurrenceSuivante[p]) {
        const int32_t f = p / d;
        if (f == e) continue;
        bool toutes = true;
        for (int i = 1; i < d - 1 && toutes; ++i) toutes = contientNoeud(m.connectivite + d * f, d, face[i]);
        if (toutes) voisin = f;
      }
      m.voisins[d * e + k] = voisin;
    }
  }
}

void ExecutionRemailleur::orienteComposantes()
{
  MaillageRemailleur& m = *maillage;
  const int d = m.d;
  const int niveau = remailleurNiveauAffichage();
  int32_t* marque = estampillesElements.donnees();
  std::fill(marque, marque + m.nbt, 0);
  // Depth-first walk without recursion: the element and the next local face
  // to try, for every element of the current path.
  int32_t* pile = listeElements.donnees();
  int32_t* faceSuivante = listeElementsPleins.donnees();
  int orientes = 0, composantes = 0;
  for (int32_t graine = 0; graine < m.nbt; ++graine) {
    if (marque[graine] || !estOccupe(graine) || m.connectivite[d * graine + d - 1] == 0) continue;
    ++composantes;
    int32_t* s = m.connectivite + d * graine;
    if (volumeElement(s, true, true) < 0) std::swap(s[0], s[1]);
    marque[graine] = 1;
    ++orientes;
    int hauteur = 0;
    pile[hauteur] = graine;
    faceSuivante[hauteur] = 0;
    ++hauteur;
    while (hauteur > 0) {
      const int32_t e = pile[hauteur - 1];
      const int k = faceSuivante[hauteur - 1]++;
      if (k >= d) {
        --hauteur;
        continue;
      }
      const int32_t n = m.voisins[d * e + k];
      if (n < 0 || marque[n]) continue;
      const int32_t* se = m.connectivite + d * e;
      int32_t* sn = m.connectivite + d * n;
      int pv = -1;
      int32_t w = -1;
      for (int i = 0; i < d && pv < 0; ++i)
        if (!contientNoeud(sn, d, se[i])) pv = i;
      for (int i = 0; i < d && w < 0; ++i)
        if (!contientNoeud(se, d, sn[i])) w = sn[i];
      if (pv < 0 || w < 0) {
        if (niveau != 0) ecrit(" Topologie non conforme \n");
        ecrit(" Probleme entre %d ( ", e);
        for (int i = 0; i < d; ++i) ecrit("%d ", se[i]);
        ecrit(") et %d ( ", n);
        for (int i = 0; i < d; ++i) ecrit("%d ", sn[i]);
        ecrit(")\n");
        continue;
      }
      // n takes e's vertex order with its own vertex in place of the one it
      // lacks, then one transposition: across a shared face the orders must
      // be opposite. Node 0 is kept last when it can be.
      std::copy(se, se + d, sn);
      sn[pv] = w;
      if (w == 0 && pv != d - 1)
        std::swap(sn[pv], sn[d - 1]);
      else
        std::swap(sn[0], sn[1]);
      marque[n] = 1;
      ++orientes;
      pile[hauteur] = n;
      faceSuivante[hauteur] = 0;
      ++hauteur;
    }
  }
  if (niveau != 0) ecrit(" %d elements orientes en %d composante connexe\n", orientes, composantes);
}

void ExecutionRemailleur::compactage()
{
  MaillageRemailleur& m = *maillage;
  const int d = m.d;
  const int niveau = remailleurNiveauAffichage();
  // Slots in use, in order: a free slot holds a chain code (at most -108) in
  // its second entry. A segment's boundary face holds node 0 there, so the
  // test is "not negative".
  int32_t garde = 0;
  for (int32_t e = 0; e < m.nbt; ++e) {
    if (!estOccupe(e)) continue;
    if (garde != e) std::copy(m.connectivite + d * e, m.connectivite + d * e + d, m.connectivite + d * garde);
    int32_t* s = m.connectivite + d * garde;
    for (int k = 0; k < d - 1; ++k)
      if (s[k] <= 0) {
        std::swap(s[k], s[d - 1]);
        break;
      }
    ++garde;
  }
  // Real elements first in their order, the boundary faces after them.
  int32_t* faces = listeFaces.donnees();
  int32_t nbReels = 0, nbFaces = 0;
  for (int32_t e = 0; e < garde; ++e) {
    const int32_t* s = m.connectivite + d * e;
    if (s[d - 1] > 0)
      std::copy(s, s + d, m.connectivite + d * nbReels++);
    else
      std::copy(s, s + d, faces + d * nbFaces++);
  }
  std::copy(faces, faces + d * nbFaces, m.connectivite + d * nbReels);
  m.nbFaces = nbFaces;
  m.nbt = garde;

  // Nodes kept: those of an element, and the frozen ones, in their order.
  int32_t* nouveau = listeNoeuds.donnees();
  std::fill(nouveau, nouveau + m.nbn + 1, 0);
  for (int64_t i = 0; i < static_cast<int64_t>(d) * m.nbt; ++i) nouveau[m.connectivite[i]] = 1;
  const int dim = m.dim, bloc = dim * dim;
  int32_t nbn = 0;
  for (int32_t j = 1; j <= m.nbn; ++j) {
    if (!nouveau[j] && !(m.etats && m.etats[j] < 0)) continue;
    nouveau[j] = ++nbn;
    std::copy(m.coordonnees + dim * j, m.coordonnees + dim * j + dim, m.coordonnees + dim * nbn);
    if (m.tailles) m.tailles[nbn] = m.tailles[j];
    if (m.etats) m.etats[nbn] = m.etats[j];
    // The qualities of the result are measured after compaction, in the
    // metric when there is one.
    if (m.metriques) std::copy(m.metriques + bloc * j, m.metriques + bloc * j + bloc, m.metriques + bloc * nbn);
  }
  nouveau[0] = 0;
  if (niveau > 1) ecrit("%d noeuds detruits", m.nbn - nbn);
  m.nbn = nbn;
  for (int64_t i = 0; i < static_cast<int64_t>(d) * m.nbt; ++i) m.connectivite[i] = nouveau[m.connectivite[i]];
  if (niveau > 1)
    ecrit(" COMPACTAGE : %d elements  dont %d faces frontieres, et %d noeuds ", m.nbt, m.nbFaces, m.nbn);
}

void ExecutionRemailleur::fermeFrontiere()
{
  MaillageRemailleur& m = *maillage;
  const int d = m.d;
  if (!m.voisins) {
    m.voisins = static_cast<int32_t*>(std::malloc(static_cast<std::size_t>(m.tailleConnectivite) * sizeof(int32_t)));
    if (!m.voisins) plusDeMemoire(m.nbtMax);
    construitVoisins();
  }
  // The local face of a boundary face that leaves out node 0 (its last vertex).
  int faceInterieure = 0;
  for (int k = 0; k < d; ++k) {
    const int* positions = faceLocale(d, k);
    if (std::find(positions, positions + d - 1, d - 1) == positions + d - 1) faceInterieure = k;
  }
  const int32_t nbAvant = m.nbt;
  int32_t ajoutees = 0;
  for (int32_t e = 0; e < nbAvant; ++e) {
    // Face rows already there (node 0 last) are closed already.
    if (!estOccupe(e) || m.connectivite[d * e + d - 1] == 0) continue;
    for (int k = 0; k < d; ++k) {
      if (m.voisins[d * e + k] != -1) continue;
      if (m.nbt >= m.nbtMax) plusDeMemoire(static_cast<int64_t>(m.nbt) + 1);
      const int32_t f = m.nbt++;
      const int* positions = faceLocale(d, k);
      int32_t* s = m.connectivite + d * f;
      for (int i = 0; i < d - 1; ++i) s[i] = m.connectivite[d * e + positions[i]];
      s[d - 1] = 0;
      std::fill(m.voisins + d * f, m.voisins + d * f + d, -1);
      m.voisins[d * f + faceInterieure] = e;
      m.voisins[d * e + k] = f;
      ++ajoutees;
    }
  }
  m.nbFaces += ajoutees;
}
