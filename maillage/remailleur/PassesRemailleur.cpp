// The mesher's actions: node, edge and element passes over the selectable
// nodes (or elements), the node states that decide what is examined, and the
// extraction builder that turns a ball or a shell into a cavity, its face
// records and its candidate apexes. Nothing here moves a node: a change
// removes, adds or reconnects nodes; CaviteRemailleur judges and applies it.
#include "maillage/remailleur/Remailleur.h"

#include <algorithm>

void ExecutionRemailleur::tireEstampilles()
{
  // Fresh stamps for one attempt: nothing is cleared between attempts, an
  // older stamp simply never equals a new one.
  const int d = maillage->d;
  sDebut = compteurEstampilles + 1;
  sPlein = compteurEstampilles + d;
  sUsage = compteurEstampilles + d + 1;
  compteurEstampilles += d + 1;
}

bool ExecutionRemailleur::dansZone(int32_t n) const
{
  const MemoireProcessusRemailleur& z = memoireProcessusRemailleur();
  const int dim = std::min(maillage->dim, z.dimensionZone);
  double d2 = 0.0;
  for (int j = 0; j < dim; ++j) {
    const double delta = maillage->coordonnees[maillage->dim * n + j] - z.centreZone[j];
    d2 += delta * delta;
  }
  return d2 < z.rayonZone2;
}

int32_t ExecutionRemailleur::degreJusqua(int32_t n, int32_t limite) const
{
  int32_t degre = 0;
  for (int32_t p = maillage->premiereOccurrence[n]; p >= 0 && degre <= limite; p = maillage->occurrenceSuivante[p])
    ++degre;
  return degre;
}

bool ExecutionRemailleur::noeudSelectionnable(int32_t n) const
{
  const int32_t etat = maillage->etats[n];
  if (etat != enAttente && etat != encore) return false;
  if (maillage->premiereOccurrence[n] < 0) return false;
  if (reglages.zoneurGeometrique && !dansZone(n)) return false;
  const int32_t limite = reglages.tailleMaxSousDomaines;
  return degreJusqua(n, limite) <= limite;
}

void ExecutionRemailleur::sansChangement(int32_t entree)
{
  int32_t& etat = maillage->etats[entree];
  if (etat == enAttente)
    etat = inchange;
  else if (etat == encore)
    etat = stable;
}

void ExecutionRemailleur::initialiseEtats()
{
  const int niveau = remailleurNiveauAffichage();
  int32_t* etats = maillage->etats;
  const int32_t n = nbEntreesEtats();
  if (reglages.seuil < 1.0 && !reglages.zoneurGeometrique) {
    // The threshold selection has no element list and no node values to
    // work on: it selects nothing, and so every state stays as it is.
    if (niveau > 1) ecrit(" Nombre d elements = %d \n", 0);
    for (int i = 0; i < reglages.profondeur; ++i)
      if (niveau > 1) ecrit(" Nombre de gris = %d \n", 0);
    return;
  }
  // With the zoner, nodes outside its sphere are left out at selection
  // rather than frozen here: a frozen state would come back to the caller as
  // one of its own frozen nodes.
  for (int32_t i = 0; i < n; ++i)
    if (etats[i] >= 0) etats[i] = change;
}

void ExecutionRemailleur::debutPasse()
{
  const MaillageRemailleur& m = *maillage;
  std::fill(estampillesNoeuds.donnees(), estampillesNoeuds.donnees() + m.nbnMax, 0);
  compteurEstampilles = 0;
  const int32_t n = nbEntreesEtats();
  for (int32_t i = 0; i < n; ++i)
    if (m.etats[i] == change) m.etats[i] = enAttente;
}

int ExecutionRemailleur::executeAction()
{
  ReglagesRemailleur& r = reglages;
  const int niveau = remailleurNiveauAffichage();
  const int choix = r.choix, n = r.nbIterations;
  if (choix == 1 || choix == 2 || choix == 6 || choix == 11) initialiseEtats();
  int total = 0;
  if (choix == 1 || choix == 2 || choix == 6) {
    for (int iteration = 1; iteration <= n; ++iteration) {
      const int c = choix == 1 ? passeNoeuds() : choix == 2 ? passeAretes() : passeElements();
      total += c;
      if (niveau > 1) ecrit(" %d changements(%d)\n", c, iteration);
      if (c == 0) break;
    }
  } else if (choix == 10 || choix == 11) {
    int32_t* etats = maillage->etats;
    for (int iteration = 1; iteration <= n; ++iteration) {
      int changements = 0, passes[2] = {0, 0};
      for (int phase = 0; phase < 2; ++phase) {
        auto passe = [&] {
          ++passes[phase];
          const int c = phase == 0 ? passeNoeuds() : passeAretes();
          changements += c;
          return c;
        };
        for (int32_t i = 1; i <= maillage->nbn; ++i) {
          if (etats[i] == inchange)
            etats[i] = change;
          else if (etats[i] == examine)
            etats[i] = encore;
        }
        const int c = passe();
        for (int32_t i = 1; i <= maillage->nbn; ++i)
          if (etats[i] == inchange) etats[i] = examine;
        // Passes again until one changes nothing, n more at most.
        for (int k = 0; c > 0 && k < n; ++k)
          if (passe() == 0) break;
      }
      total += changements;
      if (niveau > 1) ecrit(" %d changements(%d ( %d,%d))\n", changements, iteration, passes[0], passes[1]);
      if (changements == 0) break;
    }
  }
  return total;
}

void ExecutionRemailleur::construitCavite(const int32_t* boule, int32_t nb, bool frontiere)
{
  const MaillageRemailleur& m = *maillage;
  const int d = m.d;
  int32_t* cavite = listeElements.donnees();
  int32_t* faces = listeFaces.donnees();
  int32_t* candidats = listeNoeuds.donnees();
  const int32_t* estampilles = estampillesNoeuds.donnees();
  nbCavite = nbFacesCavite = nbCandidats = 0;
  if (reglages.modeExtraction == 0) {
    // Generation hands on only the elements with more than d nodes in the
    // cavity, and there are none: its cavities are empty and change nothing.
    cavite[0] = -1;
    faces[0] = finListe;
    candidats[0] = finListe;
    return;
  }
  // First records: the apex (node 0 of a boundary face when the boundary is
  // imposed, else the first processed node) in slot 0, the opposite face in
  // the others.
  for (int32_t i = 0; i < nb; ++i) {
    const int32_t e = boule[i];
    int32_t* r = faces + static_cast<int64_t>(d) * nbFacesCavite++;
    std::copy(m.connectivite + d * e, m.connectivite + d * e + d, r);
    int sommet = -1;
    if (frontiere)
      for (int k = 0; k < d && sommet < 0; ++k)
        if (r[k] == 0) sommet = k;
    for (int k = 0; k < d && sommet < 0; ++k)
      if (estampilles[r[k]] == sPlein) sommet = k;
    std::swap(r[0], r[sommet]);
    if (r[0] != 0 || !frontiere) cavite[nbCavite++] = e;
  }
  // Second records: the face opposite the other processed node of an edge,
  // so that the face list closes the shell.
  const int32_t premiers = nbFacesCavite;
  for (int32_t i = 0; i < premiers; ++i) {
    const int32_t* r = faces + static_cast<int64_t>(d) * i;
    if (r[0] == 0 && frontiere) continue;
    for (int k = 1; k < d; ++k) {
      if (r[k] == 0 || estampilles[r[k]] != sPlein) continue;
      int32_t* s = faces + static_cast<int64_t>(d) * nbFacesCavite++;
      std::copy(r, r + d, s);
      std::swap(s[0], s[k]);
    }
  }
  cavite[nbCavite] = -1;
  faces[static_cast<int64_t>(d) * nbFacesCavite] = finListe;
  // Candidate apexes: every node of the records once, node 0 left out.
  int32_t* marques = estampillesNoeuds.donnees();
  for (int64_t i = 0; i < static_cast<int64_t>(d) * nbFacesCavite; ++i) {
    const int32_t n = faces[i];
    if (n == 0 || marques[n] == sUsage) continue;
    marques[n] = sUsage;
    candidats[nbCandidats++] = n;
  }
  candidats[nbCandidats] = finListe;
}

void ExecutionRemailleur::placeNoeudZero(int32_t a)
{
  // While a cavity around a is judged, node 0 stands for a: the boundary
  // faces it closes are measured from there.
  MaillageRemailleur& m = *maillage;
  const int dim = m.dim;
  std::copy(m.coordonnees + dim * a, m.coordonnees + dim * a + dim, m.coordonnees);
  m.tailles[0] = m.tailles[a];
  if (m.metriques) std::copy(m.metriques + dim * dim * a, m.metriques + dim * dim * (a + 1), m.metriques);
}

void ExecutionRemailleur::moyenneCandidats(double* x) const
{
  const MaillageRemailleur& m = *maillage;
  const int dim = m.dim;
  std::fill(x, x + dim, 0.0);
  for (int32_t i = 0; i < nbCandidats; ++i)
    for (int j = 0; j < dim; ++j) x[j] += m.coordonnees[dim * listeNoeuds[i] + j];
  if (nbCandidats > 0)
    for (int j = 0; j < dim; ++j) x[j] /= nbCandidats;
}

void ExecutionRemailleur::centreCavite(double* x) const
{
  // The mean over the cavity's boundary faces when it has some (the new node
  // then stays on the boundary), otherwise over all its elements; node 0
  // counts where it stands.
  const MaillageRemailleur& m = *maillage;
  const int d = m.d, dim = m.dim;
  double tous[4] = {}, bord[4] = {};
  int nbTous = 0, nbBord = 0;
  for (int32_t i = 0; i < nbCavite; ++i) {
    const int32_t* s = m.connectivite + d * listeElements[i];
    const bool face = contientNoeud(s, d, 0);
    for (int k = 0; k < d; ++k)
      for (int j = 0; j < dim; ++j) {
        const double v = m.coordonnees[dim * s[k] + j];
        tous[j] += v;
        if (face) bord[j] += v;
      }
    ++nbTous;
    if (face) ++nbBord;
  }
  const double* somme = nbBord > 0 ? bord : tous;
  const int nombre = (nbBord > 0 ? nbBord : nbTous) * d;
  for (int j = 0; j < dim; ++j) x[j] = nombre > 0 ? somme[j] / nombre : 0.0;
}

void ExecutionRemailleur::offreNoeud(const double* x, double taille, const int32_t* source, int nb)
{
  MaillageRemailleur& m = *maillage;
  const int32_t n = prendNoeud();
  if (n == 0) return;
  const int dim = m.dim, bloc = dim * dim;
  std::copy(x, x + dim, m.coordonnees + dim * n);
  m.tailles[n] = taille;
  if (m.metriques) {
    double* t = m.metriques + bloc * n;
    std::fill(t, t + bloc, 0.0);
    for (int i = 0; i < nb; ++i)
      for (int j = 0; j < bloc; ++j) t[j] += m.metriques[bloc * source[i] + j] / nb;
  }
  listeNoeuds[nbCandidats++] = n;
  listeNoeuds[nbCandidats] = finListe;
}

void ExecutionRemailleur::marqueChanges()
{
  // Nodes of the new elements that were left alone are examined again.
  int32_t* etats = maillage->etats;
  for (int32_t i = 0; i < nbNouveaux * maillage->d; ++i) {
    const int32_t n = listeElementsPleins[i];
    if (n > 0 && etats[n] >= stable && etats[n] <= examine) etats[n] = change;
  }
}

int ExecutionRemailleur::passeNoeuds()
{
  MaillageRemailleur& m = *maillage;
  const ReglagesRemailleur& r = reglages;
  const int niveau = remailleurNiveauAffichage();
  const int d = m.d;
  debutPasse();
  int changements = 0, selectionnes = 0, libres = 0;
  int32_t* boule = voisinsNoeud.donnees() + m.nbnMax;
  double x[4];
  for (int32_t a = 1; a <= m.nbn; ++a) {
    if (m.premiereOccurrence[a] < 0) {
      ++libres;
      continue;
    }
    if (!noeudSelectionnable(a)) continue;
    ++selectionnes;
    if (niveau > 3) ecrit(" noeud %d : ", a);
    tireEstampilles();
    estampillesNoeuds[a] = sPlein;
    int32_t nb = 0;
    for (int32_t p = m.premiereOccurrence[a]; p >= 0; p = m.occurrenceSuivante[p]) boule[nb++] = p / d;
    traites[0] = a;
    traites[1] = finListe;
    construitCavite(boule, nb, r.frontiereImposee != 0);
    placeNoeudZero(a);
    if (r.creationNoeuds) {
      if (!r.frontiereImposee)
        centreCavite(x);
      else
        moyenneCandidats(x);
      offreNoeud(x, m.tailles[a], listeNoeuds.donnees(), nbCandidats);
    }
    if (remailleCavite() == finListe) {
      sansChangement(a);
      if (niveau > 3) ecrit(" pas de changement");
    } else {
      marqueChanges();
      appliqueChangement();
      ++changements;
      if (niveau > 3) ecrit(" changement");
    }
    bilanNoeud(a);
    if (niveau > 3) ecrit("\n");
  }
  if (niveau > 2) ecrit("\n %d  noeuds selectionnés (No libre : %d) \n", selectionnes, libres);
  return changements;
}

int ExecutionRemailleur::passeAretes()
{
  MaillageRemailleur& m = *maillage;
  const ReglagesRemailleur& r = reglages;
  const int niveau = remailleurNiveauAffichage();
  const int d = m.d, dim = m.dim;
  debutPasse();
  int changements = 0, pris = 0, libres = 0, aretes = 0;
  // The neighbours of a at the front of the second node list, the shell of
  // the current edge after nbnMax places.
  int32_t* voisins = voisinsNoeud.donnees();
  int32_t* coque = voisinsNoeud.donnees() + m.nbnMax;
  int32_t* marques = estampillesNoeuds.donnees();
  double x[4];
  for (int32_t a = 1; a <= m.nbn; ++a) {
    if (m.premiereOccurrence[a] < 0) {
      ++libres;
      continue;
    }
    if (!noeudSelectionnable(a)) continue;
    ++pris;
    if (niveau > 3) ecrit(" noeud %d : ", a);
    tireEstampilles();
    int32_t nbVoisins = 0;
    for (int32_t p = m.premiereOccurrence[a]; p >= 0; p = m.occurrenceSuivante[p]) {
      const int32_t* s = m.connectivite + d * (p / d);
      for (int k = 0; k < d; ++k) {
        const int32_t b = s[k];
        if (b == 0 || b == a || marques[b] == sDebut) continue;
        marques[b] = sDebut;
        if (b > a || m.etats[b] < 0) voisins[nbVoisins++] = b;
      }
    }
    bool aChange = false;
    for (int32_t i = 0; i < nbVoisins; ++i) {
      const int32_t b = voisins[i];
      tireEstampilles();
      int32_t nb = 0;
      for (int32_t p = m.premiereOccurrence[a]; p >= 0; p = m.occurrenceSuivante[p])
        if (contientNoeud(m.connectivite + d * (p / d), d, b)) coque[nb++] = p / d;
      if (nb == 0) continue;
      ++aretes;
      marques[a] = marques[b] = sPlein;
      traites[0] = a;
      traites[1] = b;
      traites[2] = finListe;
      construitCavite(coque, nb, r.frontiereImposee != 0);
      placeNoeudZero(a);
      if (r.creationNoeuds) {
        const int32_t bout[2] = {a, b};
        if (r.surfaceMinimale) {
          if (!r.frontiereImposee)
            for (int j = 0; j < dim; ++j) x[j] = 0.5 * (m.coordonnees[dim * a + j] + m.coordonnees[dim * b + j]);
          else
            moyenneCandidats(x);
          offreNoeud(x, 0.5 * (m.tailles[a] + m.tailles[b]), bout, 2);
        } else {
          if (!r.frontiereImposee)
            centreCavite(x);
          else
            moyenneCandidats(x);
          offreNoeud(x, m.tailles[a], listeNoeuds.donnees(), nbCandidats);
        }
      }
      const bool change = remailleCavite() != finListe;
      if (niveau > 3) ecrit(change ? " (%d) changement ; " : " (%d) pas de changement ; ", b);
      if (change) {
        marqueChanges();
        appliqueChangement();
        ++changements;
        aChange = true;
      }
      bilanNoeud(b);
    }
    if (niveau > 3) ecrit("\n");
    if (!aChange) sansChangement(a);
  }
  if (niveau > 2) ecrit("\n %d  noeuds selectionnes (nol : %d ) nb aretes: %d\n", pris, libres, aretes);
  return changements;
}

int ExecutionRemailleur::passeElements()
{
  // The state array is read at element numbers here (it is sized for both).
  // The size limit applies to the largest degree among the element's nodes:
  // node degrees are not element data.
  MaillageRemailleur& m = *maillage;
  const ReglagesRemailleur& r = reglages;
  const int d = m.d;
  debutPasse();
  int changements = 0;
  double x[4];
  for (int32_t i = 0; i < m.nbt; ++i) {
    const int32_t etat = m.etats[i];
    if ((etat != enAttente && etat != encore) || !estOccupe(i)) continue;
    const int32_t* s = m.connectivite + d * i;
    int32_t a = 0, degreMax = 0;
    bool dedans = !r.zoneurGeometrique;
    for (int k = 0; k < d; ++k) {
      if (s[k] == 0) continue;
      if (a == 0) a = s[k];
      degreMax = std::max(degreMax, degreJusqua(s[k], r.tailleMaxSousDomaines));
      if (!dedans) dedans = dansZone(s[k]);
    }
    if (a == 0 || !dedans || degreMax > r.tailleMaxSousDomaines) continue;
    tireEstampilles();
    for (int k = 0; k < d; ++k) estampillesNoeuds[s[k]] = sPlein;
    estampillesNoeuds[0] = 0;
    traites[0] = a;
    traites[1] = finListe;
    construitCavite(&i, 1, true);
    placeNoeudZero(a);
    if (r.creationNoeuds) {
      moyenneCandidats(x);
      double taille = 0.0;
      for (int32_t c = 0; c < nbCandidats; ++c) taille += m.tailles[listeNoeuds[c]] / nbCandidats;
      offreNoeud(x, taille, listeNoeuds.donnees(), nbCandidats);
    }
    if (remailleCavite() == finListe) {
      sansChangement(i);
    } else {
      appliqueChangement();
      ++changements;
      // The new elements' numbers are in listeElements after the change.
      for (const int32_t* e = listeElements.donnees(); *e >= 0; ++e)
        if (m.etats[*e] >= stable && m.etats[*e] <= examine) m.etats[*e] = change;
    }
    bilanNoeud(a);
  }
  return changements;
}
