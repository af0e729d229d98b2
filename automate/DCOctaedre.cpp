/*
 * Grows a crystal-aligned envelope inside one cell and builds the smaller envelope that starts in
 * a neighbour it covers. The growth calls record the current fraction before lengthening the
 * half-diagonals, so the change over a step can be read afterwards. Capture goes through
 * CaptureStructureSous to a version compiled per dimension, which creates its result through the
 * virtual creeOctaedre and so keeps the capturing class. possedeGrain decides who frees the grain
 * and has to follow each handover. Packing puts the grain first, because its dimension fixes how
 * many values follow.
 */
#include "automate/DCOctaedre.h"

#include "automate/DCGrain.h"
#include "automate/OctetsCellule.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>

std::int32_t DCOctaedre::compteurCaptures = 0;

DCOctaedre::DCOctaedre(DCGrain* g, double v) : grain(g), d(g ? g->donneDimension() : 0)
{
  if (d == 0) return;
  alloue();
  for (int j = 0; j < 3 * d; ++j) valeurs[j] = -1.0;
  valeurs[3 * d] = v;
}

DCOctaedre::DCOctaedre(DCGrain* g, double demiDiagonale, const double* c, double v)
  : grain(g), d(g ? g->donneDimension() : 0)
{
  // An envelope grows in the space of its grain: without one it would have
  // no extent to grow.
  if (d == 0) ErreurFatale("Erreur : une enveloppe ne peut croitre sur un grain sans dimension\n");
  alloue();
  for (int j = 0; j < 2 * d; ++j) valeurs[j] = demiDiagonale;
  for (int j = 0; j < d; ++j) valeurs[2 * d + j] = c[j];
  valeurs[3 * d] = v;
}

DCOctaedre::DCOctaedre(DCGrain* g, const double* a, const double* c, double v, double m0, double m1)
  : grain(g), d(g ? g->donneDimension() : 0)
{
  if (d == 0) return;
  alloue();
  for (int j = 0; j < 2 * d; ++j) valeurs[j] = a[j];
  for (int j = 0; j < d; ++j) valeurs[2 * d + j] = c[j];
  valeurs[3 * d] = v;
  valeurs[3 * d + 1] = m0;
  valeurs[3 * d + 2] = m1;
}

DCOctaedre::~DCOctaedre() = default;

void DCOctaedre::alloue()
{
  // valeurs has 13 places, exactly what d = 3 needs (3 * 3 + 4); d = 2 uses the first 10. A larger
  // d would make the fill write past the end.
  if (d != 2 && d != 3) ErreurFatale("Erreur : une enveloppe de dimension %d n'est pas prevue\n", d);
  std::fill(valeurs, valeurs + 3 * d + 4, 0.0);
}

void DCOctaedre::libere()
{
  if (possedeGrain) delete grain;
  delete this;
}

void DCOctaedre::detruit()
{
  if (possedeGrain) delete grain;
  delete this;
}

DonneesCellulaire* DCOctaedre::substitueStructure(DonneesCellulaire* donnees, int i)
{
  // The cell keeps the grain: it is no longer this envelope's to free.
  if (donnees == grain) possedeGrain = false;
  // This object is gone after the call; only the parameter may still be used.
  libere();
  return donnees;
}

DonneesCellulaire* DCOctaedre::Copy()
{
  // A copy must outlive its original: an owned grain is copied with it.
  DCGrain* g = possedeGrain && grain ? grain->duplique() : grain;
  DCOctaedre* copie = creeOctaedreVide(g, 0.0);
  if (g != grain) copie->prendGrain();
  if (d) {
    // The creator took d from the grain. This envelope's own d replaces it, so the copied values
    // keep the layout they were written in.
    copie->d = d;
    std::copy(valeurs, valeurs + 3 * d + 4, copie->valeurs);
  }
  return copie;
}

void DCOctaedre::setGrain(DonneesCellulaire* g, int i)
{
  // An owned grain that another one replaces has no other holder.
  DCGrain* nouveau = dynamic_cast<DCGrain*>(g);
  if (possedeGrain && grain != nouveau) delete grain;
  grain = nouveau;
  // Giving the grain already held deletes nothing but still ends the ownership.
  possedeGrain = false;
}

// These accessors ignore i and ask the grain at index 0; without a grain they answer nullptr or 0.
DonneesCellulaire* DCOctaedre::donneGrain(int i) { return grain; }
const float* DCOctaedre::donneOrientation(int i) const { return grain ? grain->donneOrientation(0) : nullptr; }
const int* DCOctaedre::donneNumeroGrain(int i) const { return grain ? grain->donneNumeroGrain(0) : nullptr; }
float* DCOctaedre::orientation(int i) { return grain ? grain->orientation(0) : nullptr; }
int* DCOctaedre::numeroGrain(int i) { return grain ? grain->numeroGrain(0) : nullptr; }
int DCOctaedre::donneNombreCellules(int i) const { return grain ? grain->donneNombreCellules(0) : 0; }
int* DCOctaedre::nombreCellules(int i) { return grain ? grain->nombreCellules(0) : nullptr; }
const double* DCOctaedre::donneEtendue(int i) const { return grain ? grain->donneEtendue(0) : nullptr; }
double* DCOctaedre::etendue(int i) { return grain ? grain->etendue(0) : nullptr; }
const double* DCOctaedre::donneDonneesEnthalpie(int i) const
{
  return grain ? grain->donneDonneesEnthalpie(0) : nullptr;
}
double* DCOctaedre::donneesEnthalpie(int i) { return grain ? grain->donneesEnthalpie(0) : nullptr; }
int DCOctaedre::donneStructureId(int i) const { return grain ? grain->donneStructureId(0) : 0; }

void DCOctaedre::matriceOrientation(double* M) const
{
  const double* R = rotation();
  std::copy(R, R + d * d, M);
}

const double* DCOctaedre::rotation() const
{
  if (grain) return grain->matriceOrientation(d);
  static const double identite2[4] = {1, 0, 0, 1};
  static const double identite3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  return d == 2 ? identite2 : identite3;
}

double DCOctaedre::mesure(const double* a) const
{
  if (!a) return 0.0;
  // The sum factors into (a[0] + a[1]) * (a[2] + a[3]), the product of the two diagonals. The
  // third axis puts a pyramid on each side, hence the division by 3. With half-diagonals of 2 the
  // result is 4 * 4 / 2 = 8 in 2-D and 8 * 4 / 3 = 10.67 in 3-D.
  const double aire = (a[0] * a[2] + a[2] * a[1] + a[1] * a[3] + a[3] * a[0]) / 2.0;
  return d == 2 ? aire : aire * (a[4] + a[5]) / 3.0;
}

void DCOctaedre::calculeSommets(double* sortie) const
{
  double M[9];
  matriceOrientation(M);
  const double* c = valeurs + 2 * d;
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) {
      sortie[(2 * i) * d + j] = c[j] + valeurs[2 * i] * M[i * d + j];
      sortie[(2 * i + 1) * d + j] = c[j] - valeurs[2 * i + 1] * M[i * d + j];
    }
}

namespace {
// x^d by the library's pow even where the compiler knows d: rewritten as a
// product it could differ in the last bit, and the measures of captured
// envelopes must not depend on how the capture was compiled.
double puissance(double x, int d)
{
  volatile double exposant = d;
  return std::pow(x, exposant);
}

// The measures of a new envelope by the secondary arm spacing.
double mesureBras(int d, double lambda1)
{
  // Equals mesure with each half-diagonal at lambda1 / 2: lambda1 = 4 gives 8 in 2-D and 10.67 in
  // 3-D.
  const double l = lambda1 / 2.0;
  return d == 2 ? 2.0 * l * l : 4.0 * l * l * l / 3.0;
}
} // namespace

void DCOctaedre::calculAmax_init(int methode, double h, double lambda1, int i)
{
  double* m = valeurs + 3 * d + 1;
  if (methode == 0) {
    double M[9];
    matriceOrientation(M);
    double S = 0.0;
    // S is the half-diagonal a regular envelope needs to reach the centre of the diagonal
    // neighbour at (h, h, ..). With the identity in 2-D and h = 2, S = 4 and m1 = 16.
    for (int r = 0; r < d; ++r) {
      double g = 0.0;
      for (int j = 0; j < d; ++j) g += M[r * d + j];
      S += std::fabs(g * h);
    }
    m[1] = std::pow(S, d);
    m[0] = std::pow(h / 1000.0, d);
  } else if (methode == 1) {
    m[0] = 0.0;
    m[1] = mesureBras(d, lambda1);
  } else {
    ErreurFatale("Erreur: [DCOctaedre::calculAmax_init] methode (%d) inconnue.\n", methode);
  }
}

double DCOctaedre::donneFraction(int i) const
{
  const double m0 = valeurs[3 * d + 1], m1 = valeurs[3 * d + 2];
  if (!(m1 > m0) && !(m1 < m0)) return 1.0; // degenerate: full
  const double f = (mesure(valeurs) - m0) / (m1 - m0);
  // Only the top is bounded: with m0 = 2 and m1 = 10, a measure of 4 gives 0.25, 12 gives 1 and 1
  // gives -0.125.
  return f >= 1.0 ? 1.0 : f;
}

void DCOctaedre::croitDe(const double* increments, int i)
{
  // Taken before the half-diagonals change: donneIncrementFraction subtracts it from the new
  // fraction, and after the loop the difference would be 0.
  valeurs[3 * d + 3] = donneFraction(0);
  for (int j = 0; j < 2 * d; ++j) valeurs[j] += increments[j];
}

void DCOctaedre::croitSelon(double dt, const double* increments, int i)
{
  valeurs[3 * d + 3] = donneFraction(0);
  for (int j = 0; j < 2 * d; ++j) valeurs[j] += increments[j] * dt;
}

void DCOctaedre::croit(double dt, int i)
{
  valeurs[3 * d + 3] = donneFraction(0);
  for (int j = 0; j < 2 * d; ++j) valeurs[j] += valeurs[3 * d] * dt;
}

void DCOctaedre::Capture(const double* point, int methode, double h, double lambda1, double& distance,
                         DonneesCellulaire*& nouvelles, double* travail)
{
  CaptureStructureSous(point, methode, h, lambda1, 0.0, distance, nouvelles, travail, 0);
}

void DCOctaedre::CaptureStructureSous(const double* point, int methode, double h, double lambda1, double seuil,
                                      double& distance, DonneesCellulaire*& nouvelles, double* travail, int i)
{
  ++compteurCaptures;
  nouvelles = nullptr;
  // The dimension as a constant lets the compiler unroll the small loops;
  // the operations and their order are those of every dimension.
  if (d == 2) {
    captureEnDimension<2>(point, methode, h, lambda1, seuil, distance, nouvelles);
  } else if (d == 3) {
    captureEnDimension<3>(point, methode, h, lambda1, seuil, distance, nouvelles);
  } else {
    // An envelope without values: only its centre lies on it.
    distance = 0.0;
  }
}

template <int D>
void DCOctaedre::captureEnDimension(const double* point, int methode, double h, double lambda1, double seuil,
                                    double& distance, DonneesCellulaire*& nouvelles)
{
  // The grain's kept rotation, read in place.
  const double* const M = rotation();
  const double* a = valeurs;
  const double* C = a + 2 * D;
  // The point in the crystal frame, its octant and the half-diagonals there.
  double r[D], A[D], s[D];
  // The two halves of an axis can differ in length, so the sign of each coordinate picks the half
  // to use; 0 goes to the positive side.
  for (int i = 0; i < D; ++i) {
    r[i] = 0.0;
    for (int j = 0; j < D; ++j) r[i] += M[i * D + j] * (point[j] - C[j]);
    s[i] = r[i] >= 0.0 ? 1.0 : -1.0;
    A[i] = a[2 * i + (s[i] > 0 ? 0 : 1)];
  }
  double n[D];
  if constexpr (D == 2) {
    // The face cuts the axes at A, so its normal is proportional to 1 / A[i]. Multiplying by the
    // product of the A avoids dividing by a zero half-diagonal.
    n[0] = A[1], n[1] = A[0];
  } else {
    n[0] = A[1] * A[2], n[1] = A[0] * A[2], n[2] = A[0] * A[1];
  }
  double norme = 0.0;
  for (int i = 0; i < D; ++i) norme += n[i] * n[i];
  norme = std::sqrt(norme);
  double dist = 0.0;
  double delta = 0.0;
  if (norme > 0.0) {
    for (int i = 0; i < D; ++i) n[i] /= norme;
    // delta is the distance from the centre to the face plane; subtracting it makes dist negative
    // inside. With A = (4, 4) and the point at (3, 0), delta = 2.83 and dist = 2.12 - 2.83 =
    // -0.71.
    delta = A[0] * n[0];
    for (int i = 0; i < D; ++i) dist += n[i] * std::fabs(r[i]);
    dist -= delta;
  } else {
    // An envelope without extent: only its centre lies on it.
    for (int i = 0; i < D; ++i) dist += std::fabs(r[i]);
  }
  distance = dist;
  // Outside (or a NaN distance), or no deeper than the caller's best.
  if (!(dist < 0.0) || !(dist < seuil)) return;

  // The vertex on the axis nearest to the point (the first of equals).
  double rho[D];
  int k = 0;
  for (int i = 0; i < D; ++i) {
    rho[i] = std::fabs(r[i]);
    if (rho[i] > rho[k]) k = i;
  }
  double q[D];
  // dist is negative here, so this pushes the point out onto the face; the next line then measures
  // it from vertex k. In the example (3, 0) becomes (3.5, 0.5), then (-0.5, 0.5).
  for (int i = 0; i < D; ++i) q[i] = rho[i] - dist * n[i];
  q[k] -= A[k];
  const double limite = std::sqrt(static_cast<double>(D)) * h;
  double L = 0.0;
  bool premier = true;
  for (int i = 0; i < D; ++i) {
    if (i == k) continue;
    const double Li = std::sqrt(A[k] * A[k] + A[i] * A[i]);
    // t is how far the projected point lies along the edge from vertex k to vertex i. Each of the
    // two parts is cut at the cell diagonal, so a long envelope does not pass its full size on. In
    // the example with h = 1, t = 0.71, the rest 4.95 is cut to 1.41 and seg = 1.06. In 3-D the
    // larger of the two edges' results is kept.
    const double t = (-A[k] * q[k] + A[i] * q[i]) / Li;
    const double seg = (std::min(t, limite) + std::min(Li - t, limite)) / 2.0;
    L = premier ? seg : std::max(L, seg);
    premier = false;
  }
  // A negative length would turn the new envelope inside out.
  L = std::max(L, 0.0);
  const double lambda = L * std::sqrt(2.0 / D);
  // One factor for all half-diagonals keeps the parent's proportions and gives the one towards
  // vertex k the length lambda.
  const double sigma = lambda / A[k];
  double aN[2 * D];
  for (int j = 0; j < 2 * D; ++j) aN[j] = a[j] * sigma;
  double o[D] = {};
  // Moving the centre out by A[k] - lambda makes both envelopes share vertex k: 2.94 + 1.06 = 4 in
  // the example.
  o[k] = s[k] * (A[k] - lambda);

  double m0 = 0.0, m1 = 0.0;
  if (methode == 0) {
    const double V = mesure(aN);
    // A new envelope without extent keeps both measures at 0, which donneFraction reports as full.
    if (V > 0.0) {
      double fmax = 1.0;
      const int nbVoisins = D == 2 ? 9 : 27;
      for (int p = 0; p < nbVoisins; ++p) {
        // p visits the point and its neighbours: p = 0 is (-h, -h, -h) and p = 13 the point itself
        // in 3-D. In 2-D the third component is not read.
        const double dq[3] = {h * (p % 3 - 1), h * ((p % 9) / 3 - 1), h * (p / 9 - 1)};
        double f = 0.0;
        for (int j = 0; j < D; ++j) {
          double u = -o[j];
          for (int l = 0; l < D; ++l) u += M[j * D + l] * (point[l] + dq[l] - C[l]);
          // f is the factor by which the new envelope must grow to touch that centre; it is 1 on
          // the surface.
          f += std::fabs(u) / aN[2 * j + (u >= 0.0 ? 0 : 1)];
        }
        fmax = std::max(fmax, f);
      }
      // A measure scales as length to the power D. m0 shrinks V by the captured point's relative
      // depth, (2.83 - 0.71) / 2.83 = 0.75 in the example, and m1 is the measure at which the
      // furthest neighbour centre is reached.
      m0 = V * puissance((delta + dist) / delta, D);
      m1 = V * puissance(fmax, D);
    }
  } else if (methode == 1) {
    m0 = 0.0;
    m1 = mesureBras(D, lambda1);
  } else {
    ErreurFatale("Erreur [DCOctaedre::Capture] la methode de calcul de zone pateuse %d est inconnue\n", methode);
  }

  double centreN[D];
  for (int j = 0; j < D; ++j) {
    centreN[j] = C[j];
    // The transposed matrix takes the offset back from the crystal frame to the sample frame.
    for (int i = 0; i < D; ++i) centreN[j] += M[i * D + j] * o[i];
  }
  // With the enthalpy coupling each captured cell has a grain of its own.
  const bool prive = grain && grain->donneDonneesEnthalpie(0);
  DCGrain* g = prive ? new DCGrain(this) : grain;
  // The velocity starts at 0, so croit leaves the size unchanged until a velocity is set.
  DCOctaedre* nouvelle = creeOctaedre(g, aN, centreN, 0.0, m0, m1);
  if (prive) nouvelle->prendGrain();
  nouvelles = nouvelle;
}

int DCOctaedre::SizePack() const
{
  // 16 bytes stand for the empty grain that Pack writes in this case; both methods must agree on
  // the count. The values add 80 bytes in 2-D and 104 in 3-D.
  const int tailleGrain = grain ? grain->SizePack() : 16;
  return tailleGrain + 8 * (3 * d + 4);
}

void DCOctaedre::Pack(char* tampon) const
{
  if (grain) {
    grain->Pack(tampon);
    tampon += grain->SizePack();
  } else {
    DCGrain().Pack(tampon);
    tampon += 16;
  }
  if (d) {
    ecritOctets<double>(tampon, valeurs, 3 * d + 4);
  } else {
    for (int j = 0; j < 3 * d + 4; ++j) ecritOctets<double>(tampon, 0.0);
  }
}

DonneesCellulaire* DCOctaedre::Unpack(const char* tampon, const char* fin)
{
  // The received grain is this cell's own: a grain shared with other cells
  // (a table grain) is left as it is and a new one takes the bytes.
  if (!grain || !possedeGrain) {
    grain = new DCGrain();
    possedeGrain = true;
  }
  grain->rendPrive();
  // Read before the values, because the grain gives both their number and the offset where they
  // begin.
  grain->Unpack(tampon, fin);
  const int dRecue = grain->donneDimension();
  if (dRecue != 2 && dRecue != 3)
    ErreurFatale("Erreur : DCOctaedre::Unpack, enveloppe recue sans dimension (%d)\n", dRecue);
  if (dRecue != d) {
    d = dRecue;
    alloue();
  }
  LecteurOctets l(tampon + grain->SizePack(), fin, "DCOctaedre::Unpack");
  l.lit<double>(valeurs, 3 * d + 4);
  return this;
}

void DCOctaedre::litSurGrainPartage(DCGrain* partage, int dimensionRecue, const char* valeursRecues, const char* fin)
{
  if (dimensionRecue != 2 && dimensionRecue != 3)
    ErreurFatale("Erreur : DCOctaedre::Unpack, enveloppe recue sans dimension (%d)\n", dimensionRecue);
  if (possedeGrain && grain != partage) delete grain;
  grain = partage;
  possedeGrain = false;
  if (dimensionRecue != d) {
    d = dimensionRecue;
    alloue();
  }
  LecteurOctets l(valeursRecues, fin, "DCOctaedre::Unpack");
  l.lit<double>(valeurs, 3 * d + 4);
}

DCOctaedre* DCOctaedre::creeOctaedre(DonneesCellulaire* g, const double* a, const double* c, double v, double m0,
                                     double m1) const
{
  return new DCOctaedre(dynamic_cast<DCGrain*>(g), a, c, v, m0, m1);
}

DCOctaedre* DCOctaedre::creeOctaedreVide(DonneesCellulaire* g, double v) const
{
  return new DCOctaedre(dynamic_cast<DCGrain*>(g), v);
}

bool DCEutectique::peutCapturer(const DonneesCellulaire* cellule) const
{
  // A cell with no structure passes the loop and can be captured.
  const int moi = donneStructureId(0);
  for (int z = 0; z < cellule->donneNombreStructures(); ++z)
    if (cellule->donneStructureId(z) == moi) return false;
  return true;
}

DCOctaedre* DCEutectique::creeOctaedre(DonneesCellulaire* g, const double* a, const double* c, double v, double m0,
                                       double m1) const
{
  // Copy and the capture create through these overrides; without them the result would be a plain
  // DCOctaedre and lose the eutectic capture rule.
  return new DCEutectique(dynamic_cast<DCGrain*>(g), a, c, v, m0, m1);
}

DCOctaedre* DCEutectique::creeOctaedreVide(DonneesCellulaire* g, double v) const
{
  return new DCEutectique(dynamic_cast<DCGrain*>(g), v);
}
