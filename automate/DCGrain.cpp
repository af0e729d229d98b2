/*
 * Covers the life, rotation, capture, growth and byte exchange of the grains a cell can point to.
 * Ownership steers much of it: a shared grain ignores libere and is its own Copy, while a private
 * grain or a spherulite belongs to one cell and is duplicated and deleted with it. The dimension
 * fixes how many angles and extent values exist, so it must be set before those arrays are made.
 * The reference table is process-wide, and fixeTable must install it before
 * DCGrainReference::Unpack can find a grain.
 */
#include "automate/DCGrain.h"

#include "automate/OctetsCellule.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// In 2-D an angle of 90 degrees gives the rows (0, 1) and (-1, 0): the first crystal axis lies
// along the second sample axis. In 3-D, p0 = 90 with the other two at 0 gives the same turn about
// the third axis.
void matriceOrientationAngles(int d, const float* angles, double* M)
{
  constexpr double radiansParDegre = 0.0174532925199433;
  if (d == 2) {
    const double t = angles ? angles[0] * radiansParDegre : 0.0;
    const double c = std::cos(t), s = std::sin(t);
    M[0] = c, M[1] = s, M[2] = -s, M[3] = c;
    return;
  }
  const double p0 = angles ? angles[0] * radiansParDegre : 0.0;
  const double p1 = angles ? angles[1] * radiansParDegre : 0.0;
  const double p2 = angles ? angles[2] * radiansParDegre : 0.0;
  const double c0 = std::cos(p0), s0 = std::sin(p0), c1 = std::cos(p1), s1 = std::sin(p1), c2 = std::cos(p2),
               s2 = std::sin(p2);
  const double m[9] = {c2 * c0 - c1 * s0 * s2,  c2 * s0 + c1 * c0 * s2,  s2 * s1,
                       -s2 * c0 - c1 * s0 * c2, -s2 * s0 + c1 * c0 * c2, c2 * s1,
                       s1 * s0,                 -s1 * c0,                c1};
  for (int k = 0; k < 9; ++k) M[k] = m[k];
}

DCGrain::DCGrain(int numero, int structure, bool avecEnthalpie, bool avecEtendue)
  : numero(numero), structure(structure)
{
  if (avecEnthalpie) creeEnthalpie();
  if (avecEtendue) creeEtendue();
}

DCGrain::DCGrain(int numero, int structure, int dimension, bool avecEnthalpie, bool avecEtendue)
  : numero(numero), dimension(dimension), structure(structure)
{
  if (nbAngles() > 0) angles.reset(new float[nbAngles()]());
  if (avecEnthalpie) creeEnthalpie();
  if (avecEtendue) creeEtendue();
}

DCGrain::DCGrain(int numero, int structure, int dimension, const float* source, bool avecEnthalpie,
                 bool avecEtendue)
  : DCGrain(numero, structure, dimension, avecEnthalpie, avecEtendue)
{
  for (int a = 0; a < nbAngles(); ++a) angles[a] = source[a];
}

// The dimension comes from the source's grain when that is a DCGrain; otherwise it is 0, which
// leaves the new grain without angles. It has to be known before creeEtendue, which sizes its
// array by it: 4 values in 2-D, 6 in 3-D or without dimension.
DCGrain::DCGrain(DonneesCellulaire* source) : prive(true)
{
  const int* n = source->numeroGrain(0);
  numero = n ? *n : -1;
  const auto* grain = dynamic_cast<const DCGrain*>(source->donneGrain(0));
  dimension = grain ? grain->dimension : 0;
  structure = source->donneStructureId(0);
  nbCellules = source->donneNombreCellules(0);
  if (source->donneDonneesEnthalpie(0)) creeEnthalpie();
  if (source->donneEtendue(0)) creeEtendue();
  if (nbAngles() > 0) {
    angles.reset(new float[nbAngles()]());
    if (const float* a = source->donneOrientation(0))
      for (int k = 0; k < nbAngles(); ++k) angles[k] = a[k];
  }
}

void DCGrain::libere()
{
  if (prive) delete this;
}

DonneesCellulaire* DCGrain::Copy() { return prive ? duplique() : this; }

DCGrain* DCGrain::duplique() const
{
  // No extent is asked for here: the dimension is still 0, so it would get 6 values where a 2-D
  // grain has 4. It is allocated below, once the dimension is set. The rotation cache stays empty
  // until first use.
  auto* g = new DCGrain(numero, structure, enthalpie != nullptr, false);
  g->dimension = dimension;
  g->nbCellules = nbCellules;
  g->prive = prive;
  if (nbAngles() > 0) {
    g->angles.reset(new float[nbAngles()]);
    std::copy(angles.get(), angles.get() + nbAngles(), g->angles.get());
  }
  if (enthalpie) std::copy(enthalpie.get(), enthalpie.get() + 3, g->enthalpie.get());
  if (etendueGrain) {
    g->etendueGrain.reset(new double[tailleEtendue()]);
    std::copy(etendueGrain.get(), etendueGrain.get() + tailleEtendue(), g->etendueGrain.get());
  }
  return g;
}

// The result points into the grain's own cache: a later call with another dimension or changed
// angles overwrites it.
const double* DCGrain::matriceOrientation(int d) const
{
  // The key: the dimension, then the angles bit for bit (a grain without
  // angles turns nothing: the identity).
  const float* a = angles.get();
  const int n = a ? 2 * d - 3 : 0;
  // A positive key means angles, a negative one the identity. The initial 0 equals neither, so the
  // first call computes. With angles, d = 3 compares three of them and d = 2 one.
  const int cle = a ? d : -d;
  if (!rotation) rotation.reset(new double[9]);
  bool meme = dimensionRotation == cle;
  for (int k = 0; meme && k < n; ++k) meme = std::memcmp(&anglesRotation[k], &a[k], sizeof(float)) == 0;
  if (!meme) {
    matriceOrientationAngles(d, a, rotation.get());
    for (int k = 0; k < n; ++k) anglesRotation[k] = a[k];
    dimensionRotation = cle;
  }
  return rotation.get();
}

void DCGrain::creeEnthalpie()
{
  enthalpie.reset(new double[3]{-1.0, 0.0, 0.0});
}

void DCGrain::creeEtendue()
{
  const int n = tailleEtendue();
  etendueGrain.reset(new double[n]);
  // The first position a grain takes sets both ends of every pair.
  for (int k = 0; k < n; k += 2) {
    etendueGrain[k] = std::numeric_limits<double>::max();
    etendueGrain[k + 1] = -std::numeric_limits<double>::max();
  }
}

namespace {
DCGrainReference* const* tableReferences = nullptr;
int nbReferences = 0;
} // namespace

DCGrainReference::DCGrainReference()
{
  numero = -2;
  structure = -1;
}

DCGrainReference::DCGrainReference(int s)
{
  numero = -2;
  structure = s;
}

void DCGrainReference::fixeTable(DCGrainReference* const* table, int nombre)
{
  tableReferences = table;
  // A null table counts as empty, so that reference gives null for every structure instead of
  // reading through it.
  nbReferences = table ? nombre : 0;
}

DCGrainReference* DCGrainReference::reference(int s)
{
  return s >= 0 && s < nbReferences ? tableReferences[s] : nullptr;
}

DCGrainReference* DCGrainReference::referenceStatique()
{
  static DCGrainReference statique;
  return &statique;
}

DCGrainRecreee::DCGrainRecreee() { structure = -2; }

DCGrainRecreee* DCGrainRecreee::instance()
{
  static DCGrainRecreee recreee;
  return &recreee;
}

namespace {
int coordonneesSphere(int dimension)
{
  if (dimension < 0 || dimension > 3)
    ErreurFatale("Erreur : une spherolite de dimension %d n'est pas prevue\n", dimension);
  return dimension;
}
} // namespace

DCSpherolite::DCSpherolite(int dimension, double v, bool avecEnthalpie, bool avecEtendue)
  : DCGrain(-1, 0, avecEnthalpie, avecEtendue), nbCoordonnees(coordonneesSphere(dimension))
{
  for (int k = 0; k <= dimension; ++k) sphere[k] = -1.0;
  sphere[dimension + 1] = v;
}

DCSpherolite::DCSpherolite(int numero, double rayon, int dimension, const double* c, double v, bool avecEnthalpie,
                           bool avecEtendue)
  : DCGrain(numero, 0, avecEnthalpie, avecEtendue), nbCoordonnees(coordonneesSphere(dimension))
{
  sphere[0] = rayon;
  for (int k = 0; k < dimension; ++k) sphere[k + 1] = c[k];
  sphere[dimension + 1] = v;
}

DonneesCellulaire* DCSpherolite::Copy()
{
  // The constructor makes a fresh record and extent, so their values are not carried over, and it
  // sets structure 0, hence the assignment that follows.
  auto* copie = new DCSpherolite(numero, sphere[0], nbCoordonnees, sphere + 1, sphere[nbCoordonnees + 1],
                                 enthalpie != nullptr, etendueGrain != nullptr);
  copie->structure = structure;
  return copie;
}

void DCSpherolite::Capture(const double* point, int methode, double tailleCellule, double lambda1,
                           double& distance, DonneesCellulaire*& nouvelles, double* travail)
{
  CaptureStructureSous(point, methode, tailleCellule, lambda1, 0.0, distance, nouvelles, travail, 0);
}

// The distance is signed, negative inside, and is set whether or not there is a capture. With
// radius 2, a point 1.5 from the centre gives -0.5: captured for seuil 0, but not for seuil -1. A
// sphere not yet nucleated (radius -1) gives at least 1 and so captures nothing.
void DCSpherolite::CaptureStructureSous(const double* point, int methode, double tailleCellule, double lambda1,
                                        double seuil, double& distance, DonneesCellulaire*& nouvelles,
                                        double* travail, int i)
{
  double somme = 0.0;
  for (int k = 0; k < nbCoordonnees; ++k) {
    const double ecart = point[k] - sphere[k + 1];
    somme += ecart * ecart;
  }
  distance = std::sqrt(somme) - sphere[0];
  nouvelles = nullptr;
  if (distance < 0.0 && distance < seuil) {
    auto* prise = new DCSpherolite(*donneNumeroGrain(0), sphere[0], nbCoordonnees, sphere + 1, 0.0,
                                   donneDonneesEnthalpie(0) != nullptr, etendueGrain != nullptr);
    prise->structure = structure;
    nouvelles = prise;
  }
}

void DCSpherolite::croit(double dt, int i)
{
  // A radius of 0 counts as nucleated, -1 does not. Radius 2, velocity 3 and dt 0.5 give 3.5.
  if (sphere[0] >= 0.0) sphere[0] += sphere[nbCoordonnees + 1] * dt;
}

// --- Packing ----------------------------------------------------------------

int DCGrain::SizePack() const { return 16 + 4 * nbAngles(); }

// The order must match the reads in Unpack, and the total must match SizePack: 16 bytes without
// angles, 20 in 2-D, 28 in 3-D. The extent goes as a count, without its values.
void DCGrain::Pack(char* tampon) const
{
  ecritOctets<int>(tampon, numero);
  ecritOctets<int>(tampon, structure);
  ecritOctets<int>(tampon, dimension);
  ecritOctets<int>(tampon, nbValeursEtendue());
  ecritOctets<float>(tampon, angles.get(), nbAngles());
}

DonneesCellulaire* DCGrain::Unpack(const char* tampon, const char* fin)
{
  LecteurOctets l(tampon, fin, "DCGrain::Unpack");
  const int n = l.lit<int>();
  const int s = l.lit<int>();
  const int d = l.lit<int>();
  const int nbEtendue = l.lit<int>();
  // Dimension 1 is refused too, since nbAngles would then be -1. Both checks come before the first
  // field changes.
  if (d != 0 && d != 2 && d != 3) ErreurFatale("Erreur : DCGrain::Unpack, dimension recue %d\n", d);
  const int attendue = d == 0 ? 6 : 2 * d;
  if (nbEtendue != 0 && nbEtendue != attendue)
    ErreurFatale("Erreur : DCGrain::Unpack, etendue recue de %d valeurs pour la dimension %d\n", nbEtendue, d);
  numero = n;
  structure = s;
  const bool autreDimension = d != dimension;
  dimension = d;
  if (nbAngles() > 0) {
    if (!angles || autreDimension) angles.reset(new float[nbAngles()]);
    l.lit<float>(angles.get(), nbAngles());
  } else {
    angles.reset();
  }
  if (nbEtendue != 0 && (!etendueGrain || autreDimension)) creeEtendue();
  return this;
}

void DCGrainReference::Pack(char* tampon) const { ecritOctets<int>(tampon, structure); }

// The object called is left unchanged: the result is the installed grain, so the caller must go on
// with the returned pointer.
DonneesCellulaire* DCGrainReference::Unpack(const char* tampon, const char* fin)
{
  LecteurOctets l(tampon, fin, "DCGrainReference::Unpack");
  const int s = l.lit<int>();
  DCGrainReference* r = reference(s);
  if (!r) ErreurFatale("Erreur : DCGrainReference::Unpack, pas de grain de reference pour la structure %d\n", s);
  return r;
}

void DCSpherolite::Pack(char* tampon) const
{
  ecritOctets<int>(tampon, numero);
  // A spherulite of another structure than 0 stays one on the receiver.
  ecritOctets<int>(tampon, structure);
  ecritOctets<double>(tampon, sphere, nbCoordonnees + 2);
}

DonneesCellulaire* DCSpherolite::Unpack(const char* tampon, const char* fin)
{
  LecteurOctets l(tampon, fin, "DCSpherolite::Unpack");
  // The coordinate count is not sent, so the receiver reads by its own: 40 bytes in 2-D, 48 in
  // 3-D.
  l.exige<char>(SizePack());
  numero = l.lit<int>();
  structure = l.lit<int>();
  l.lit<double>(sphere, nbCoordonnees + 2);
  return this;
}
