// The mesher's element measures, the quality of one element (plain, under
// node sizes, or in a node metric), the list of the worst qualities, the node
// sizes prepared before an action, and the statistics block.
#include "maillage/remailleur/Remailleur.h"

#include "maillage/remailleur/LectureNombres.h"
#include "maillage/remailleur/SourceEntreeRemailleur.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Largest d and dim the mesher handles.
constexpr int dMax = 5, dimMax = 4;

// Inverse of the volume of the regular simplex of unit edge, by d: a regular
// simplex then has quality 1.
double facteurDeForme(int d)
{
  // These are inverse volumes, not volumes: for a triangle, 20.784609 / 9 is about 2.3094, and an
  // equilateral triangle of unit edge has area 0.4330, so the product is 1. A segment of unit
  // length needs no correction.
  switch (d) {
    case 3: return 20.784609 / 9.0;
    case 4: return 1832.8205 / 216.0;
    case 5: return 96.0 / std::sqrt(5.0);
    default: return 1.0;
  }
}

// Determinant of the rows a, b, c, which is six times the signed volume of the tetrahedron on
// these three edges.
double det3(const double* a, const double* b, const double* c)
{
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

double det4(const double* V)
{
  // Expansion along the first row of the 4 x 4 matrix of rows V[0..3].
  double det = 0.0;
  for (int c = 0; c < 4; ++c) {
    double mineur[3][3];
    // k advances only on the columns that are kept, so column c is skipped and the minor stays
    // packed in three columns.
    for (int i = 1; i < 4; ++i)
      for (int j = 0, k = 0; j < 4; ++j)
        if (j != c) mineur[i - 1][k++] = V[4 * i + j];
    const double m = det3(mineur[0], mineur[1], mineur[2]);
    det += (c % 2 == 0 ? 1.0 : -1.0) * V[c] * m;
  }
  return det;
}

}  // namespace

const double* remailleurDonneeNommee(const char* /*cle*/)
{
  // Sizes or a metric by name ("H=", "metrique=", ...) would come from a
  // named-data source; nothing in this system fills one, so every lookup
  // finds nothing, and no file is opened for it.
  return nullptr;
}

// A signed result exists only where the simplex fills its space (d = dim + 1). A segment in the
// plane or a triangle in space has no side to refer to, so `signe` is ignored there and the result
// is never negative.
double ExecutionRemailleur::volumeSimplexe(const double* V, int d, int dim, bool signe) const
{
  // V holds the d edge vectors from vertex 0, dim values each (row 0 is zero).
  const double* V1 = V + dim;
  // Formed before d is tested, so it must stay inside the buffer even for a segment; the callers
  // here pass dMax * dimMax values whatever d is.
  const double* V2 = V + 2 * dim;
  if (d == 2 && dim == 1) return signe ? V1[0] : std::fabs(V1[0]);
  if (d == 2 && dim == 2) return std::hypot(V1[0], V1[1]);
  if (d == 3 && dim == 2) {
    const double c = V1[0] * V2[1] - V1[1] * V2[0];
    // The plane sign is the reverse of the cross product: edges (1,0) and (0,1) give c = 1 and a
    // signed area of -0.5.
    return signe ? -0.5 * c : 0.5 * std::fabs(c);
  }
  if (d == 3 && dim == 3) {
    const double c[3] = {V1[1] * V2[2] - V1[2] * V2[1], V1[2] * V2[0] - V1[0] * V2[2], V1[0] * V2[1] - V1[1] * V2[0]};
    return 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  }
  if (d == 4 && dim == 3) {
    const double v = det3(V1, V2, V + 3 * dim) / 6.0;
    return signe ? v : std::fabs(v);
  }
  if (d == 5 && dim == 4) {
    // Rows 1 to 4 of V are contiguous with four values each, which is the layout det4 expects.
    const double v = det4(V1) / 24.0;
    return signe ? v : std::fabs(v);
  }
  // Other pairs of d and dim have no formula and measure 0.
  return 0.0;
}

// With `origine0`, the coordinates stored for node 0 are ignored and zeros are used in their
// place; the record itself is not changed.
void ExecutionRemailleur::coordonneesSommet(int32_t n, bool origine0, double* x) const
{
  const int dim = maillage->dim;
  for (int j = 0; j < dim; ++j) x[j] = (n == 0 && origine0) ? 0.0 : maillage->coordonnees[dim * n + j];
}

double ExecutionRemailleur::volumeElement(const int32_t* sommets, bool signe, bool origine0) const
{
  const int d = maillage->d, dim = maillage->dim;
  double x0[dimMax], V[dMax * dimMax] = {};
  coordonneesSommet(sommets[0], origine0, x0);
  for (int k = 1; k < d; ++k) {
    coordonneesSommet(sommets[k], origine0, V + k * dim);
    for (int j = 0; j < dim; ++j) V[k * dim + j] -= x0[j];
  }
  return volumeSimplexe(V, d, dim, signe);
}

// Fills volumes[e] and sommesAretes[e], which prepareTailles and statistiques read without
// recomputing, so it has to run again after elements or coordinates change. Listed slots are not
// tested for occupancy, unlike those of the full sweep, so a list must name occupied slots only.
double ExecutionRemailleur::mesuresElements(const int32_t* liste)
{
  const MaillageRemailleur& m = *maillage;
  const int d = m.d, dim = m.dim;
  // Boundary faces have no volume, except segments and plane triangles,
  // which are measured with node 0 where it stands.
  const bool faceMesuree = (d == 3 && dim == 2) || (d == 2 && dim == 1);
  double somme = 0.0;
  auto mesure = [&](int32_t e) {
    const int32_t* s = m.connectivite + d * e;
    // A face that is not measured still gets an explicit 0, so no volume from an earlier occupant
    // of the slot remains.
    volumes[e] = (!contientNoeud(s, d, 0) || faceMesuree) ? volumeElement(s, false, false) : 0.0;
    double aretes = 0.0;
    for (int i = 0; i < d; ++i)
      for (int j = i + 1; j < d; ++j) {
        // Each pair of vertices is an edge, counted once: a triangle with sides 3, 4 and 5 gets an
        // edge sum of 12.
        double l2 = 0.0;
        for (int c = 0; c < dim; ++c) {
          const double delta = m.coordonnees[dim * s[j] + c] - m.coordonnees[dim * s[i] + c];
          l2 += delta * delta;
        }
        aretes += std::sqrt(l2);
      }
    sommesAretes[e] = aretes;
    somme += volumes[e];
  };
  if (liste) {
    for (; *liste >= 0; ++liste) mesure(*liste);
  } else {
    for (int32_t e = 0; e < m.nbt; ++e)
      if (estOccupe(e)) mesure(e);
  }
  return somme;
}

// Each boundary face becomes a cone with its apex at the origin. For a unit square with a corner
// at the origin, the two sides through the origin give 0 and the other two give 0.5 each, so the
// faces sum to 1 in magnitude. This needs faces oriented alike; otherwise their terms cancel.
void ExecutionRemailleur::volumesSignes(double& faces, double& elements, const int32_t* liste) const
{
  const MaillageRemailleur& m = *maillage;
  faces = elements = 0.0;
  auto ajoute = [&](int32_t e) {
    const int32_t* s = m.connectivite + m.d * e;
    (contientNoeud(s, m.d, 0) ? faces : elements) += volumeElement(s, true, true);
  };
  if (liste) {
    for (; *liste >= 0; ++liste) ajoute(*liste);
  } else {
    for (int32_t e = 0; e < m.nbt; ++e)
      if (estOccupe(e)) ajoute(e);
  }
}

void ExecutionRemailleur::calculeVolumeReference()
{
  double faces = 0.0, elements = 0.0;
  volumesSignes(faces, elements);
  // The absolute value is taken after the sum: it removes the overall orientation of the mesh, not
  // disagreements between faces.
  volumeS = std::fabs(faces);
}

// Sets the flags and shape factor that qualiteElement reads, so it must run first, and again when
// the size control, the metric kind or the mesh's arrays change. It may also rewrite
// controleTaille and the process-wide metric kind.
void ExecutionRemailleur::prepareQualite()
{
  const MaillageRemailleur& m = *maillage;
  ReglagesRemailleur& r = reglages;
  facteurForme = facteurDeForme(m.d);
  parTailles = r.controleTaille > 0 && m.tailles;
  parMetrique = false;
  // Kind 4 is a deliberate choice and is kept; any other kind is reset to follow the presence of
  // metrics.
  if (r.controleTaille > 0 && remailleurTypeMetrique() != 4) remailleurFixeMetrique(m.metriques ? 1 : 0);
  if (r.controleTaille > 1 && remailleurTypeMetrique() != 0) {
    r.controleTaille = 2;
    // A kind-4 setting left from an earlier run does not make a metric of a
    // mesh that has none: the sizes then stay in charge.
    parMetrique = m.metriques != nullptr;
  }
  // Lengths in the metric are the products of the transformed edges with the
  // raw ones, which only holds when the edges are transformed by the metric
  // (or not at all).
  metrique4 = remailleurTypeMetrique() == 4 && (parMetrique || !parTailles);
}

// Transforms the edges by metric or size, scales them to unit mean length, and takes the smaller
// of a shape and a size measure. Triangle example with node sizes 1 and edges of 2: L = 2, the
// scaled triangle has shape 1, the size term is (1/2)^2 = 0.25, so q = 0.25.
double ExecutionRemailleur::qualiteElement(const int32_t* sommets)
{
  const MaillageRemailleur& m = *maillage;
  const int d = m.d, dim = m.dim;
  double R[dMax * dimMax] = {}, S[dMax * dimMax] = {};
  const double* x0 = m.coordonnees + dim * sommets[0];
  for (int k = 1; k < d; ++k)
    for (int j = 0; j < dim; ++j) R[k * dim + j] = m.coordonnees[dim * sommets[k] + j] - x0[j];

  if (parMetrique) {
    // One tensor serves the whole element: the plain mean of those at its vertices. S then
    // receives M times each edge.
    double M[dimMax * dimMax] = {};
    const int bloc = dim * dim;
    for (int k = 0; k < d; ++k)
      for (int i = 0; i < bloc; ++i) M[i] += m.metriques[bloc * sommets[k] + i] / d;
    for (int k = 1; k < d; ++k)
      for (int i = 0; i < dim; ++i)
        for (int j = 0; j < dim; ++j) S[k * dim + i] += M[i * dim + j] * R[k * dim + j];
  } else if (parTailles) {
    double h = 0.0;
    for (int k = 0; k < d; ++k) h += m.tailles[sommets[k]] / d;
    for (int i = 0; i < d * dim; ++i) S[i] = R[i] / h;
  } else {
    std::copy(R, R + d * dim, S);
  }

  // With T = R the products are edge · M · edge, squared lengths in the metric; with T = S they
  // are squared lengths of the transformed edges.
  const double* T = metrique4 ? R : S;
  // Row 0 is zero, so differences of rows cover every edge, including those that leave vertex 0.
  double moyenne = 0.0;
  for (int i = 0; i < d; ++i)
    for (int j = i + 1; j < d; ++j)
      for (int c = 0; c < dim; ++c)
        moyenne += (S[i * dim + c] - S[j * dim + c]) * (T[i * dim + c] - T[j * dim + c]);
  moyenne /= d * (d - 1) / 2;

  double L = 0.0;
  if (metrique4) {
    L = std::sqrt(moyenne);
    // S is divided by the squared length because only one of the two volumes multiplied below is
    // scaled: the square root of their product then amounts to volume * sqrt(det M) / L^(d-1) when
    // the simplex fills its space.
    for (int i = 0; i < d * dim; ++i) S[i] /= moyenne;
  } else {
    L = std::sqrt(moyenne);
    for (int i = 0; i < d * dim; ++i) S[i] /= L;
  }
  double v = volumeSimplexe(S, d, dim, false);
  if (metrique4) v = std::sqrt(volumeSimplexe(R, d, dim, false) * v);
  // Too long and too short are penalised alike: for a triangle, L = 2 and L = 0.5 both give 0.25,
  // and only L = 1 gives 1.
  const double taille = reglages.controleTaille > 0 ? std::pow(std::min(L, 1.0 / L), d - 1) : 1.0;
  const double q = std::min(taille, facteurForme * v);
  // Every evaluation enters the worst list and its running mean, so a caller wanting figures for
  // one set of elements calls reinitialiseOrdonnes first.
  inserePire(q);
  return q;
}

void ExecutionRemailleur::reinitialiseOrdonnes()
{
  ReglagesRemailleur& r = reglages;
  // The setting itself is cut to the length of `pires`: the default of 100 becomes 10. A negative
  // count leaves no places, and inserePire then only counts and sums.
  r.nbElementsOrdonnes = std::min(r.nbElementsOrdonnes, 10);
  nbPlaces = std::max(r.nbElementsOrdonnes, 0);
  std::fill(pires, pires + 10, 1.0);
  nbInseres = 0;
  sommeInseres = 0.0;
}

// `pires` is kept in ascending order, worst first. With three places holding 0.2, 0.5, 1 and q =
// 0.3, it becomes 0.2, 0.3, 0.5.
void ExecutionRemailleur::inserePire(double q)
{
  // Counted before the test on places, so moyenneOrdonnes is the mean of all qualities offered,
  // not of those kept.
  ++nbInseres;
  sommeInseres += q;
  int i = 0;
  while (i < nbPlaces && pires[i] < q) ++i;
  if (i >= nbPlaces) return;
  // Shifts from the back so that no value is overwritten before it is moved; the last one drops
  // out.
  for (int j = nbPlaces - 1; j > i; --j) pires[j] = pires[j - 1];
  pires[i] = q;
}

double ExecutionRemailleur::volumeRegulier(double h) const
{
  // The inverse of facteurDeForme scaled by h: for a triangle with h = 1, 9 / 20.784609 is about
  // 0.4330.
  switch (maillage->d) {
    case 2: return h;
    case 3: return (3.0 * h) * (3.0 * h) / 20.784609;
    case 4: return (6.0 * h) * (6.0 * h) * (6.0 * h) / 1832.8205;
    default: return 0.0;
  }
}

// The steps run in order on the same array: imposed size, mean of edges, reduction, circle. Each
// later one replaces or scales what the earlier ones wrote. They write into m.tailles, so the
// record must have that array when one of them is asked for.
void ExecutionRemailleur::prepareTailles()
{
  MaillageRemailleur& m = *maillage;
  ReglagesRemailleur& r = reglages;
  volumeHmin = volumeRegulier(r.hmin);
  volumeHmax = volumeRegulier(r.hmax);
  if (r.tailleImposee)
    for (int32_t n = 1; n <= m.nbn; ++n) m.tailles[n] = r.hmin;
  if (r.moyenneTailles) {
    // Cleared so that the averaging happens once per request and later actions keep the sizes.
    r.moyenneTailles = 0;
    // Mean edge length of the real elements around each node, summed element
    // by element into two scratch arrays (both at least nbnMax long).
    double* somme = coefficientsFaces.donnees();
    int32_t* nombre = degresEssai.donnees();
    std::fill(somme, somme + m.nbn + 1, 0.0);
    std::fill(nombre, nombre + m.nbn + 1, 0);
    for (int32_t e = 0; e < m.nbt; ++e) {
      const int32_t* s = m.connectivite + m.d * e;
      // Boundary faces are left out because their edge sums include edges to the virtual node.
      if (!estOccupe(e) || contientNoeud(s, m.d, 0)) continue;
      for (int k = 0; k < m.d; ++k) {
        somme[s[k]] += sommesAretes[e];
        ++nombre[s[k]];
      }
    }
    // Edges per element, 3 for a triangle: a node shared by triangles of perimeter 12 and 9 gets
    // 21 / (3 * 2) = 3.5. A node with no real element keeps its size.
    const double paires = m.d * (m.d - 1) / 2;
    for (int32_t n = 1; n <= m.nbn; ++n)
      if (nombre[n] > 0) m.tailles[n] = somme[n] / (paires * nombre[n]);
  }
  if (r.modeReduction == 1) {
    for (int32_t n = 1; n <= m.nbn; ++n) m.tailles[n] *= r.facteurReduction;
    // Moving to 2 keeps the factor from being applied again at every action, which would shrink
    // the sizes each time.
    r.modeReduction = 2;
  }
  MemoireProcessusRemailleur& memoire = memoireProcessusRemailleur();
  if (r.adaptation == 2 && !memoire.cercleLu) {
    // Set before reading, so an incomplete answer is not asked for again.
    memoire.cercleLu = true;
    if (remailleurNiveauAffichage() != 0) ecrit(" x0,y0,r0,r1,h0,h1 : ");
    // x0, y0, r0, r1, h0, h1 from the terminal; at the end of the input the
    // sizes stay as they are.
    double c[6] = {};
    int lus = 0;
    std::string mot;
    while (lus < 6 && lisMotEntree(mot)) {
      const char* p = mot.c_str();
      if (!remailleur::lisFlottant(p, c[lus])) break;
      ++lus;
    }
    if (lus == 6) {
      const double r0 = c[2], r12 = c[3] * c[3], h0 = c[4], h1 = c[5];
      for (int32_t n = 1; n <= m.nbn; ++n) {
        const double x = m.coordonnees[m.dim * n], y = m.dim > 1 ? m.coordonnees[m.dim * n + 1] : 0.0;
        // Gap between the squared distance to the centre and r0 squared: zero on the circle,
        // growing on both sides.
        const double e = std::fabs((x - c[0]) * (x - c[0]) + (y - c[1]) * (y - c[1]) - r0 * r0);
        // The size is h1 on the circle and grows linearly with e up to h1 + h0. With r0 = 1, r1 =
        // 2, h0 = 0.4, h1 = 0.1, a node at distance 2 has e = 3 and gets 0.4; at distance 3, e = 8
        // exceeds 4 and it gets 0.5. When r1 is 0 the division is not reached.
        m.tailles[n] = h1 + (r12 > e ? e * h0 / r12 : h0);
      }
    }
  }
}

// Recomputes qualities and degrees but takes volumes, edge sums and volumeS as last stored, so
// mesuresElements and calculeVolumeReference must have run on the current mesh.
void ExecutionRemailleur::statistiques()
{
  const MaillageRemailleur& m = *maillage;
  const int d = m.d;
  prepareQualite();
  reinitialiseOrdonnes();

  double total = 0.0, sommeA = 0.0, minA = 0.0, maxA = 0.0, sommeQ = 0.0, minQ = 100.0;
  int nbElements = 0, zeros = 0;
  for (int32_t e = 0; e < m.nbt; ++e) {
    const int32_t* s = m.connectivite + d * e;
    if (!estOccupe(e) || contientNoeud(s, d, 0)) continue;
    total += volumes[e];
    sommeA += sommesAretes[e];
    // The first element sets the minimum, since the starting 0 would otherwise win every
    // comparison.
    minA = nbElements == 0 ? sommesAretes[e] : std::min(minA, sommesAretes[e]);
    maxA = std::max(maxA, sommesAretes[e]);
    const double q = qualiteElement(s);
    sommeQ += q;
    minQ = std::min(minQ, q);
    ++nbElements;
    if (q <= 1e-6) ++zeros;
  }

  int32_t* degresNoeuds = degres.donnees();
  compteDegres(degresNoeuds);
  // Starts from the slot count, which no node's degree can exceed.
  int minD = m.nbt, maxD = 0, nbNoeuds = 0;
  double sommeD = 0.0;
  for (int32_t n = 1; n <= m.nbn; ++n) {
    // Nodes that no element uses would pull the minimum and mean to 0.
    if (degresNoeuds[n] <= 0) continue;
    minD = std::min(minD, degresNoeuds[n]);
    maxD = std::max(maxD, degresNoeuds[n]);
    sommeD += degresNoeuds[n];
    ++nbNoeuds;
  }

  const double moyQ = nbElements > 0 ? sommeQ / nbElements : 0.0;
  const double nbAretes = d == 5 ? 10 : d == 4 ? 6 : d == 3 ? 3 : 1;
  const double moyA = (nbElements > 0 ? sommeA / nbElements : 0.0) / nbAretes;
  // The lengths reported are mean edges per element, so this is the smallest such mean, not the
  // shortest edge in the mesh.
  minA /= nbAretes;
  maxA /= nbAretes;
  const double ecart = total > 0 ? (total - volumeS) * 100.0 / total : 0.0;
  // Stored before the silent return, so the accessors work at log level 0 too.
  qualiteMin = minQ;
  qualiteMoy = moyQ;

  const int niveau = remailleurNiveauAffichage();
  if (niveau == 0) return;
  MemoireProcessusRemailleur& memoire = memoireProcessusRemailleur();
  // Relative change of volume plus the shortfalls of mean and minimum quality from 1. With volume
  // going from 1 to 1.1, mean 0.8 and minimum 0.5, phi = 0.1 + 0.2 + 0.5 = 0.8.
  const double phi = (total - memoire.volumePrecedent) / memoire.volumePrecedent + (1.0 - moyQ) + (1.0 - minQ);
  if (niveau > 2) ecrit(" PHI = %lf , reduction = %lf ", phi, phi - memoire.phiPrecedent);
  // Updated at every level but 0, even when PHI is not printed; silent calls leave the previous
  // reference in place.
  memoire.volumePrecedent = total;
  memoire.phiPrecedent = phi;
  if (niveau > 1) ecrit("\n          ----------\n(action : %d)\n************************************\n", reglages.choix);
  ecrit("\n----------\n %s \n", "KWD_2.4 (novembre 2003)");
  ecrit("\n******************************************\n");
  ecrit("| Qualites :  moyenne   ||  minimale  || Zeros\n");
  ecrit("|             %lf  ||  %lf  || %d\n******************************************\n", moyQ, minQ, zeros);
  ecrit("\n***************************************************\n|| diametres :  minimal  ||   moyen    ||  maximal \n");
  ecrit("||           :  %lf ||  %lf ||  %lf\n***************************************************\n", minA, moyA, maxA);
  ecrit("\n*******************************************\n|| degres : minimal ||  moyen  ||  maximal \n");
  ecrit("||           %4d   || %4d    ||   %4d \n*******************************************\n", minD,
        nbNoeuds > 0 ? static_cast<int>(sommeD / nbNoeuds) : 0, maxD);
  ecrit("\n\t----------------------------\n\t Maillage : %d elements et %d noeuds\n", nbElements, nbNoeuds);
  ecrit("\n\t----------------------------\n\t volume  %e  >  volumeS  %e ( %e )\n\n", total, volumeS, ecart);
  ecrit("\t----------------------------\n");
  if (reglages.choix == 1) ecrit(" %d changements en %d iterations\n", 0, 0);
}
