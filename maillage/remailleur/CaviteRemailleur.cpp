// Judging a cavity replacement and writing it into the mesh. A pass hands
// over a cavity (its elements), the records of its boundary faces and the
// candidate apexes; the attempt keeps the apexes whose star fills the cavity
// without changing the domain (volume screening), then the one whose star
// has the best worst qualities, or failing a decision the better node
// degrees, or the larger sum of qualities.
#include "maillage/remailleur/Remailleur.h"

#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Pairs (d, dim) whose signed volume of (x, face) is an affine function of
// the point x: a simplex of full dimension.
bool volumeAffine(int d, int dim) { return d == dim + 1; }

}  // namespace

double ExecutionRemailleur::volumeEnPoint(const double* x, const int32_t* face, bool signe) const
{
  const MaillageRemailleur& m = *maillage;
  const int d = m.d, dim = m.dim;
  double V[5 * 4] = {};
  for (int k = 1; k < d; ++k)
    for (int j = 0; j < dim; ++j) V[k * dim + j] = m.coordonnees[dim * face[k - 1] + j] - x[j];
  return volumeSimplexe(V, d, dim, signe);
}

double ExecutionRemailleur::volumeFace(int f, int32_t c) const
{
  const MaillageRemailleur& m = *maillage;
  const int d = m.d, dim = m.dim;
  const double* x = m.coordonnees + dim * c;
  if (!volumeAffine(d, dim)) return volumeEnPoint(x, listeFaces.donnees() + static_cast<int64_t>(d) * f + 1, false);
  // The coefficients are taken about node 0, which stands inside the
  // cavity: about the origin, a cavity far from it would lose to rounding
  // the small volume differences the screening compares.
  const double* a = coefficientsVolume.data() + (dim + 1) * f;
  double v = a[dim];
  for (int j = 0; j < dim; ++j) v += a[j] * (x[j] - m.coordonnees[j]);
  return std::fabs(v);
}

int ExecutionRemailleur::compareOrdonnes(const double* reference) const
{
  const ReglagesRemailleur& r = reglages;
  for (int i = 0; i < nbPlaces; ++i) {
    const double nouveau = pires[i], ancien = reference[i];
    const double tolerance = r.toleranceNullite * ancien;
    if (ancien - nouveau > tolerance && nouveau < r.cmin) return -1;
    if (nouveau - ancien > tolerance && ancien < r.cmin) return 1;
  }
  return 0;
}

int32_t ExecutionRemailleur::degreMaxApres(int32_t c)
{
  // The degrees without the cavity (degres, from the attempt) plus the new
  // simplices, node 0's included; the maximum over the nodes of the new
  // real elements.
  const int d = maillage->d;
  const int32_t* deg = degres.donnees();
  int32_t* essai = degresEssai.donnees();
  const int32_t* faces = listeFaces.donnees();
  essai[c] = deg[c];
  for (int64_t i = 0; i < static_cast<int64_t>(d) * nbFacesCavite; ++i)
    if (i % d != 0 && faces[i] != 0) essai[faces[i]] = deg[faces[i]];
  for (int32_t f = 0; f < nbFacesCavite; ++f) {
    const int32_t* face = faces + static_cast<int64_t>(d) * f + 1;
    if (contientNoeud(face, d - 1, c)) continue;
    ++essai[c];
    for (int k = 0; k < d - 1; ++k)
      if (face[k] != 0) ++essai[face[k]];
  }
  int32_t maximum = 0;
  for (int32_t f = 0; f < nbFacesCavite; ++f) {
    const int32_t* face = faces + static_cast<int64_t>(d) * f + 1;
    if (contientNoeud(face, d - 1, c) || contientNoeud(face, d - 1, 0)) continue;
    maximum = std::max(maximum, essai[c]);
    for (int k = 0; k < d - 1; ++k) maximum = std::max(maximum, essai[face[k]]);
  }
  return maximum;
}

int32_t ExecutionRemailleur::ecritNouveaux(int32_t c)
{
  const int d = maillage->d;
  const int32_t* faces = listeFaces.donnees();
  int32_t* nouveaux = listeElementsPleins.donnees();
  nbNouveaux = 0;
  for (int32_t f = 0; f < nbFacesCavite; ++f) {
    const int32_t* face = faces + static_cast<int64_t>(d) * f + 1;
    if (contientNoeud(face, d - 1, c)) continue;
    int32_t* s = nouveaux + static_cast<int64_t>(d) * nbNouveaux++;
    s[0] = c;
    std::copy(face, face + d - 1, s + 1);
  }
  nouveaux[static_cast<int64_t>(d) * nbNouveaux] = finListe;
  return nbNouveaux;
}

int ExecutionRemailleur::remailleCavite()
{
  MaillageRemailleur& m = *maillage;
  const ReglagesRemailleur& r = reglages;
  const int d = m.d, dim = m.dim;
  const int32_t* cavite = listeElements.donnees();
  int32_t* faces = listeFaces.donnees();
  int32_t* candidats = listeNoeuds.donnees();

  // The cavity's measures; its qualities make the reference worst list.
  // Boundary faces are measured with node 0 standing at the processed node;
  // a face of a volume mesh then has no volume.
  const bool faceSansVolume = (d == 3 && dim == 3) || (d == 4 && dim == 3) || (d == 5 && dim == 4);
  reinitialiseOrdonnes();
  double X = 0.0, Y = 0.0, Z = 0.0, aretes = 0.0;
  int nbReels = 0;
  bool touche = false;
  for (int32_t i = 0; i < nbCavite; ++i) {
    const int32_t e = cavite[i];
    const int32_t* s = m.connectivite + d * e;
    if (contientNoeud(s, d, 0)) {
      touche = true;
      if (!faceSansVolume) Y += volumeElement(s, false, false);
      continue;
    }
    X += volumes[e];
    Z = nbReels == 0 ? volumes[e] : std::min(Z, volumes[e]);
    aretes += sommesAretes[e];
    qualiteElement(s);
    ++nbReels;
  }
  if (nbReels == 0) return finListe;
  double piresReference[10];
  std::copy(pires, pires + 10, piresReference);
  long nbReference = nbInseres;
  double sommeReference = sommeInseres;
  const double echelle = std::pow(aretes / (2.0 * d * (d - 1) * nbReels), d - 1);

  if (!r.frontiereImposee && touche && Y > Z * r.precisionFrontiere) return finListe;

  // Degrees: the reference maximum over the candidates, then the degrees
  // without the cavity, from which every new star is counted.
  int32_t* deg = degres.donnees();
  compteDegres(deg, candidats);
  int32_t degreReference = 0;
  for (int32_t i = 0; i < nbCandidats; ++i) degreReference = std::max(degreReference, deg[candidats[i]]);
  for (int32_t i = 0; i < nbCavite; ++i) {
    const int32_t* s = m.connectivite + d * cavite[i];
    for (int k = 0; k < d; ++k)
      if (s[k] != 0) --deg[s[k]];
  }

  // The processed nodes are not apexes: they are what the change removes.
  int32_t nbGardes = 0;
  for (int32_t i = 0; i < nbCandidats; ++i) {
    bool traite = false;
    for (const int32_t* t = traites; *t >= 0; ++t) traite = traite || *t == candidats[i];
    if (!traite) candidats[nbGardes++] = candidats[i];
  }
  nbCandidats = nbGardes;
  candidats[nbCandidats] = finListe;

  // Faces through node 0 last; n1 faces before them.
  int32_t* tampon = listeElementsPleins.donnees();
  int32_t n1 = 0, place = 0;
  for (int passe = 0; passe < 2; ++passe)
    for (int32_t f = 0; f < nbFacesCavite; ++f) {
      const int32_t* rec = faces + static_cast<int64_t>(d) * f;
      const bool zero = contientNoeud(rec + 1, d - 1, 0);
      if (zero != (passe == 1)) continue;
      std::copy(rec, rec + d, tampon + static_cast<int64_t>(d) * place++);
      if (!zero) ++n1;
    }
  std::copy(tampon, tampon + static_cast<int64_t>(d) * nbFacesCavite, faces);
  // The two scratch lists of an attempt grow with the largest cavity met
  // (at most once per size, nothing after); without room the run stops.
  try {
    retenus.reserve(static_cast<std::size_t>(nbCandidats));
    if (volumeAffine(d, dim)) coefficientsVolume.resize(static_cast<std::size_t>(dim + 1) * nbFacesCavite);
  } catch (const std::bad_alloc&) {
    std::fflush(sortie);
    ErreurFatale(" NOT ENOUGH AVAILABLE MEMORY \n");
  }
  // The volume of (x, face) is affine in x: its coefficients once per face.
  if (volumeAffine(d, dim)) {
    // V(x) = V(x0) + sum_j (V(x0 + p e_j) - V(x0)) (x_j - x0_j) / p, x0 node
    // 0's place; the function is affine, so any step p gives the same
    // coefficients, and the cavity's mean edge rounds least.
    const double pas = aretes / (nbReels * d * (d - 1) / 2);
    double x[4] = {};
    for (int32_t f = 0; f < nbFacesCavite; ++f) {
      const int32_t* face = faces + static_cast<int64_t>(d) * f + 1;
      double* a = coefficientsVolume.data() + (dim + 1) * f;
      std::copy(m.coordonnees, m.coordonnees + dim, x);
      a[dim] = volumeEnPoint(x, face, true);
      for (int j = 0; j < dim; ++j) {
        x[j] += pas;
        a[j] = (volumeEnPoint(x, face, true) - a[dim]) / pas;
        x[j] = m.coordonnees[j];
      }
    }
  }

  // Screening: the apexes whose star keeps the volume, and the boundary
  // where the cavity touches it.
  const double h = 1e-10 * echelle;
  const double l = r.conservation ? r.precisionFrontiere * echelle : h;
  retenus.clear();
  bool reduction = false;
  for (int32_t i = 0; i < nbCandidats; ++i) {
    const int32_t c = candidats[i];
    double Xc = 0.0, Yc = 0.0, Zc = -1.0, v0 = 0.0, v1 = 0.0;
    for (int32_t f = 0; f < nbFacesCavite; ++f) {
      const double v = volumeFace(f, c);
      if (f >= n1) {
        Yc += v;
        continue;
      }
      Xc += v;
      if (f == 0) v0 = v;
      if (f == 1) v1 = v;
      if (!contientNoeud(faces + static_cast<int64_t>(d) * f + 1, d - 1, c)) Zc = Zc < 0 ? v : std::min(Zc, v);
    }
    if (d == 2 && n1 == 2 && v0 != 0.0) Xc = std::fabs(v0 - v1);
    if (Zc < 0) Zc = 0.0;
    const double dX = r.conservation ? std::fabs(Xc - X) : Xc - X;
    const double dY = std::fabs(Yc - Y);
    const double Zm = std::max(Zc, Z);
    const bool garde = touche ? dY < r.precisionFrontiere * Zm + l && dX < dY + l : dX < l;
    if (!garde) continue;
    const bool plusPetit = touche ? dX < -dY - l : dX < -l;
    if (plusPetit) {
      X = Xc;
      Y = Yc;
      Z = Zc;
      reduction = true;
      retenus.assign(1, c);
    } else {
      retenus.push_back(c);
      if (Zm > h) std::swap(retenus.front(), retenus.back());
    }
  }
  if (retenus.empty()) return finListe;

  // Judgement: the last accepted apex wins.
  int32_t gagnant = -1;
  int32_t sommets[5];
  for (std::size_t i = 0; i < retenus.size(); ++i) {
    const int32_t c = retenus[i];
    reinitialiseOrdonnes();
    sommets[0] = c;
    for (int32_t f = 0; f < nbFacesCavite; ++f) {
      const int32_t* face = faces + static_cast<int64_t>(d) * f + 1;
      if (contientNoeud(face, d - 1, c) || contientNoeud(face, d - 1, 0)) continue;
      std::copy(face, face + d - 1, sommets + 1);
      qualiteElement(sommets);
    }
    bool accepte = reduction && i == 0;
    int32_t degreNouveau = -1;
    if (!accepte) {
      const int verdict = compareOrdonnes(piresReference);
      if (verdict > 0) {
        accepte = true;
      } else if (verdict == 0) {
        degreNouveau = degreMaxApres(c);
        const int32_t limite = r.degreMax[d];
        if (degreReference > limite || degreNouveau > limite)
          accepte = degreNouveau < degreReference;
        else
          accepte = sommeInseres - sommeReference + (nbInseres - nbReference) * qualiteMoy > 1e-10;
      }
    }
    if (!accepte) continue;
    gagnant = c;
    std::copy(pires, pires + 10, piresReference);
    nbReference = nbInseres;
    sommeReference = sommeInseres;
    degreReference = degreNouveau >= 0 ? degreNouveau : degreMaxApres(c);
  }
  if (gagnant < 0) return finListe;
  ecritNouveaux(gagnant);
  for (int32_t i = 0; i < nbCandidats; ++i)
    if (candidats[i] == gagnant) return i;
  return finListe;
}

void ExecutionRemailleur::appliqueChangement()
{
  MaillageRemailleur& m = *maillage;
  const int d = m.d;
  int32_t* elements = listeElements.donnees();
  const int32_t* nouveaux = listeElementsPleins.donnees();
  int32_t* suivante = m.occurrenceSuivante;
  int32_t* precedente = m.occurrencePrecedente;

  // Every occurrence of the cavity leaves its node's list.
  for (int32_t i = 0; i < nbCavite; ++i)
    for (int k = 0; k < d; ++k) {
      const int32_t p = d * elements[i] + k, n = m.connectivite[p];
      if (precedente[p] >= 0)
        suivante[precedente[p]] = suivante[p];
      else
        m.premiereOccurrence[n] = suivante[p];
      if (suivante[p] >= 0)
        precedente[suivante[p]] = precedente[p];
      else
        m.derniereOccurrence[n] = precedente[p];
    }

  // The new elements take the cavity's slots, then free ones; the slots
  // left over go back on the free chain. The element list then holds the
  // new elements.
  for (int32_t j = 0; j < nbNouveaux; ++j) {
    const int32_t e = j < nbCavite ? elements[j] : prendElement();
    std::copy(nouveaux + static_cast<int64_t>(d) * j, nouveaux + static_cast<int64_t>(d) * (j + 1),
              m.connectivite + static_cast<int64_t>(d) * e);
    elements[j] = e;
  }
  for (int32_t j = nbNouveaux; j < nbCavite; ++j) libereElement(elements[j]);
  elements[nbNouveaux] = -1;

  // Their occurrences go at the head of their nodes' lists.
  const int niveau = remailleurNiveauAffichage();
  for (int32_t j = 0; j < nbNouveaux; ++j)
    for (int k = 0; k < d; ++k) {
      const int32_t p = d * elements[j] + k, n = m.connectivite[p];
      int32_t tete = m.premiereOccurrence[n];
      if (tete < 0) {
        if (m.derniereOccurrence[n] >= 0 && niveau != 0) ecrit(" ERREUR\n");
        tete = -1;
        m.derniereOccurrence[n] = p;
      } else {
        precedente[tete] = p;
      }
      suivante[p] = tete;
      precedente[p] = -1;
      m.premiereOccurrence[n] = p;
    }
  nbCavite = 0;
  mesuresElements(elements);
}
