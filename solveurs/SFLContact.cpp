/*
 * Adds penalty contact terms to boundary-face systems, in a nodal and a multi-body form, each
 * unilateral or bilateral. The nodal form holds each node of the line but the last against its own
 * reference point and normal; the multi-body form couples the last node of the line with the face
 * made by the others. In both, set_parametres checks and stores the value sets and computes the
 * gap, and calcul_b_loc and calcul_a_loc then read them. The stored pointers belong to the caller,
 * so they must remain valid until both calls are done.
 */
#include "solveurs/SFLContact.h"

#include "solveurs/LecturesFace.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "maillage/Simplex.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const std::string SFLContactUnilateralIncremental::nomType = "SFLContactUnilateralIncremental";
const std::string SFLContactBilateralIncremental::nomType = "SFLContactBilateralIncremental";
const std::string SFLContactUnilateralIncrementalMultiCorps::nomType = "SFLContactUnilateralIncrementalMultiCorps";
const std::string SFLContactBilateralIncrementalMultiCorps::nomType = "SFLContactBilateralIncrementalMultiCorps";

namespace {

const double* noeud(SimplexChamp* champ, int i)
{
  // The cast is not checked at run time: every value set handed to these solvers has to be a
  // SimplexChampDefaut.
  return static_cast<SimplexChampDefaut*>(champ)->getValeursNoeud(i);
}

// The row's value sets, each present, the vector ones with d components.
void verifieChamps(const std::string& nom, int nbChamps, SimplexChamp** v, int nombre,
                   std::initializer_list<int> vecteurs, int d)
{
  if (nbChamps < nombre || v == nullptr)
    ErreurFatale("Erreur : %s : %d champs parametres donnes a la face, il en faut %d\n", nom.c_str(), nbChamps,
                 nombre);
  // Null entries are looked for before the component counts, which dereference the pointers.
  for (int j = 0; j < nombre; ++j)
    if (v[j] == nullptr) ErreurFatale("Erreur : %s : pas de valeurs du champ parametre %d\n", nom.c_str(), j);
  for (int j : vecteurs)
    if (v[j]->getNbComposantes() < d)
      ErreurFatale("Erreur : %s : le champ parametre %d a %d composantes, il en faut %d\n", nom.c_str(), j,
                   v[j]->getNbComposantes(), d);
}

// The scale divides every distance: zero (or not a number) is refused.
double echelleDistances(const std::string& nom, SimplexChamp* champ)
{
  // A NaN compares as different from zero, so the finiteness test is what catches it, along with
  // infinities. Negative scales are accepted and reverse the sign of the distances.
  const double s = noeud(champ, 0)[0];
  if (!(s != 0.0) || !std::isfinite(s))
    ErreurFatale("Erreur : %s : le champ parametre 7 (echelle des distances) vaut %g, non nul attendu\n",
                 nom.c_str(), s);
  return s;
}

}  // namespace

// ------------------------------------------------------------ nodal contact

SFLContactNodal::SFLContactNodal(Exemplaire e, const std::string& nom, bool b)
    : SolveurFrontiereLocal(e, nom), bilateral(b)
{
  if (modeVerbeux) std::printf("%s\n", nom.c_str());
}

// The flag passed to the base is the only difference from the bilateral class; both share the gap,
// load and matrix code.
SFLContactUnilateralIncremental::SFLContactUnilateralIncremental(int d, int nn) : SFLContactNodal(false)
{
  initialise(d, nn);
}

SFLContactBilateralIncremental::SFLContactBilateralIncremental(int d, int nn) : SFLContactNodal(true)
{
  initialise(d, nn);
}

void SFLContactNodal::initialise(int d, int nn)
{
  std::fill(std::begin(champs), std::end(champs), nullptr);
  initialiseFace(d, nn, true, 8);
  // One gap per node except the last of the line, which the nodal form leaves without any term.
  ecart.assign(static_cast<std::size_t>(nn - 1), 0.0);
}

double SFLContactNodal::premiere(int champ, int i) const
{
  // Reads through the pointers stored by set_parametres, so it is usable only after that call.
  return noeud(champs[champ], i)[0];
}

const double* SFLContactNodal::vecteur(int champ, int i) const
{
  return noeud(champs[champ], i);
}

int SFLContactNodal::set_parametres(Simplex* f, int nbChamps, SimplexChamp** v, TabCL* tab)
{
  verifieChamps(donneNom(), nbChamps, v, 8, {4, 5, 6}, dimensionFace);
  initialise_a_b_loc();
  setSimplex(f, tab);
  std::copy_n(v, 8, champs);
  mesure = mesureFace;
  penalite = premiere(1, 0);
  echelle = echelleDistances(donneNom(), champs[7]);
  const int nf = nbNoeudsLigne - 1, d = dimensionFace;
  // The gap is the displacement from x0 to x along n plus the scaled distance. With 0.2 along n, a
  // distance of -0.1 and a scale of 2, it is 0.2 - 0.05 = 0.15 and the node is in contact; a
  // distance of -0.5 gives -0.05 and no contact. Bilateral nodes keep 0 here, since actif does not
  // look at their gap.
  for (int i = 0; i < nf; ++i) {
    double g = 0.0;
    if (!bilateral && premiere(2, i) != 0.0) {
      const double *x0 = vecteur(4, i), *x = vecteur(5, i), *n = vecteur(6, i);
      for (int k = 0; k < d; ++k) g += (x[k] - x0[k]) * n[k];
      g += premiere(3, i) / echelle;
    }
    ecart[static_cast<std::size_t>(i)] = g;
  }
  return 0;
}

bool SFLContactNodal::actif(int i) const
{
  // Field 2 enables the node in both forms. The comparison is strict, so a unilateral node with a
  // gap of exactly zero adds nothing.
  return premiere(2, i) != 0.0 && (bilateral || ecart[static_cast<std::size_t>(i)] > 0.0);
}

void SFLContactNodal::calcul_b_loc()
{
  const int nf = nbNoeudsLigne - 1, d = dimensionFace, bs = blockSize;
  const double facteur = penalite * mesure;
  for (int i = 0; i < nf; ++i) {
    if (!actif(i)) continue;
    const double *x0 = vecteur(4, i), *x = vecteur(5, i), *n = vecteur(6, i);
    double distance = premiere(3, i);
    // A bilateral node ignores a negative distance, whereas a unilateral one keeps its sign, as in
    // the gap computed by set_parametres.
    if (bilateral) distance = std::max(distance, 0.0);
    distance /= echelle;
    // Computed again rather than taken from ecart, which stays at zero for bilateral nodes.
    double g = distance;
    for (int k = 0; k < d; ++k) g += (x[k] - x0[k]) * n[k];
    const bool colle = premiere(0, i) != 0.0;
    for (int k = 0; k < d; ++k) {
      if (estImpose(i, k)) continue;
      // A stuck node is pulled back in every direction, a sliding one only along n. With a factor
      // of 10, x - x0 = (0.3, 0.2), n = (0, 1) and distance 0.1, the stuck case subtracts (3, 3)
      // and the sliding case (0, 3).
      b_loc[i * bs + k] -= colle ? facteur * (x[k] - x0[k] + distance * n[k]) : facteur * g * n[k];
    }
  }
}

void SFLContactNodal::calcul_a_loc()
{
  const int nf = nbNoeudsLigne - 1, nn = nbNoeudsLigne, d = dimensionFace, bs = blockSize;
  const double facteur = penalite * mesure;
  for (int i = 0; i < nf; ++i) {
    if (!actif(i)) continue;
    // Blocks are stored by node row, then node column, each of bs * bs entries. Only diagonal
    // blocks are touched because nodal contact links no two nodes: with nn = 3, bs = 3 and i = 1
    // the offset is 4 * 9 = 36.
    double* bloc = a_loc + (static_cast<std::size_t>(i) * nn + i) * bs * bs;
    const double* n = vecteur(6, i);
    const bool colle = premiere(0, i) != 0.0;
    for (int k = 0; k < d; ++k) {
      if (estImpose(i, k)) continue;
      // These entries are minus the derivative of the load in calcul_b_loc with respect to x, for
      // a fixed contact state: the identity when stuck, n n^T when sliding. A change to either
      // method must be carried over to the other.
      if (colle) {
        bloc[k * bs + k] += facteur;
        continue;
      }
      // Imposed components are left out as columns as well as rows, which keeps the contribution
      // symmetric.
      for (int l = 0; l < d; ++l)
        if (!estImpose(i, l)) bloc[k * bs + l] += facteur * n[k] * n[l];
    }
  }
}

// ------------------------------------------------------- multi-body contact

SFLContactMultiCorps::SFLContactMultiCorps(Exemplaire e, const std::string& nom, bool b)
    : SolveurFrontiereLocal(e, nom), bilateral(b)
{
  if (modeVerbeux) std::printf("%s\n", nom.c_str());
}

SFLContactUnilateralIncrementalMultiCorps::SFLContactUnilateralIncrementalMultiCorps(int d, int nn)
    : SFLContactMultiCorps(false)
{
  initialise(d, nn);
}

SFLContactBilateralIncrementalMultiCorps::SFLContactBilateralIncrementalMultiCorps(int d, int nn)
    : SFLContactMultiCorps(true)
{
  initialise(d, nn);
}

void SFLContactMultiCorps::initialise(int d, int nn)
{
  type = 1;
  std::fill(std::begin(champs), std::end(champs), nullptr);
  initialiseFace(d, nn, true, 9);
  lambda.assign(static_cast<std::size_t>(nn), 0.0);
  vecteurFace.assign(static_cast<std::size_t>(d), 0.0);
  direction.assign(static_cast<std::size_t>(d), 0.0);
  normale.assign(static_cast<std::size_t>(d), 0.0);
}

bool SFLContactMultiCorps::exclu(int i, int k) const
{
  // Components beyond the field's count are never excluded.
  if (k >= champs[8]->getNbComposantes()) return false;
  const double f = noeud(champs[8], i)[k];
  return bilateral ? f != 0.0 : f == 1.0;
}

int SFLContactMultiCorps::set_parametres(Simplex* f, int nbChamps, SimplexChamp** v, TabCL* tab)
{
  const std::string& nom = donneNom();
  const int d = dimensionFace;
  verifieChamps(nom, nbChamps, v, 9, {4, 5}, d);
  if (v[8]->getNbComposantes() < blockSize - 1)
    ErreurFatale("Erreur : %s : le champ parametre 8 (exclusions) a %d composantes, il en faut au moins %d\n",
                 nom.c_str(), v[8]->getNbComposantes(), blockSize - 1);
  // The line element supplies the position of its last node below, so it must be in place before
  // this call and have exactly as many nodes as the local system.
  if (simplexVolumique == nullptr || simplexVolumique->getNbNoeuds() != nbNoeudsLigne)
    ErreurFatale("Erreur : %s : ligne de face sans ses %d sommets\n", nom.c_str(), nbNoeudsLigne);
  initialise_a_b_loc();
  face = f;
  conditions = tab;
  std::copy_n(v, 9, champs);
  // Index of the contacting node; nodes 0 to N - 1 are those of the opposite face.
  const int N = nbNoeudsLigne - 1;
  penalite = noeud(champs[1], 0)[0];
  echelle = echelleDistances(nom, champs[7]);
  const double dN = noeud(champs[3], N)[0];
  mesure = face->calculMesure(nullptr);
  double tampon[3] = {};
  // The normal is copied into the member at once, because the returned pointer may refer to the
  // local buffer.
  const double* n = face->normaleUnitaire(tampon);
  std::copy_n(n, d, normale.begin());
  // The flag is truncated to an integer, so a value such as 0.5 counts as inactive.
  actif = static_cast<int>(noeud(champs[2], N)[0]) != 0;
  const double* p = simplexVolumique->donneNoeud(N);
  // Field 4 at node N holds the foot point on the face; its distance to the node is compared with
  // the size of dN, whose sign tells the side.
  const double* q = noeud(champs[4], N);
  double distance = 0.0;
  for (int k = 0; k < d; ++k) distance += (p[k] - q[k]) * (p[k] - q[k]);
  distance = std::sqrt(distance);
  // Kept as a warning on whichever process meets it: the foot point and the
  // distance come from different computations, and the run goes on.
  if (std::fabs(distance - std::fabs(dN)) > 1e-10) std::printf("Diff de calcul de distance : bizarre...\n");
  // Dividing by the signed distance gives a direction that does not flip with the side: p - q =
  // (0, -0.2) and dN = -0.2 give (0, 1). Near zero distance the quotient is meaningless and the
  // face normal replaces it.
  for (int k = 0; k < d; ++k)
    direction[static_cast<std::size_t>(k)] = std::fabs(dN) > 1e-10 ? (p[k] - q[k]) / dN : normale[static_cast<std::size_t>(k)];
  face->coordonneesBarycentriques(q, lambda.data());
  // Must come before the weights are used, since from here on index j selects both a weight and a
  // node of the line.
  lecturesface::versOrdreLigne(N, lambda.data());
  // Rounding noise such as -1e-16, from a foot point on an edge of the face, becomes exactly zero
  // in the unilateral form; the bilateral form keeps the weights as computed.
  if (!bilateral)
    for (int j = 0; j < N; ++j)
      if (std::fabs(lambda[static_cast<std::size_t>(j)]) < 1e-14) lambda[static_cast<std::size_t>(j)] = 0.0;
  lambda[static_cast<std::size_t>(N)] = 0.0;
  std::fill(vecteurFace.begin(), vecteurFace.end(), 0.0);
  // Interpolates field 5 to the foot point. In 2D, weights 0.25 and 0.75 with nodal values 0 and
  // 0.4 give 0.3.
  for (int j = 0; j < N; ++j)
    for (int k = 0; k < d; ++k) vecteurFace[static_cast<std::size_t>(k)] += lambda[static_cast<std::size_t>(j)] * noeud(champs[5], j)[k];
  distanceEchelle = dN / echelle;
  // Starts from the scaled distance and adds the motion of node N relative to the face along
  // direction. With dN = 0.1, a scale of 2 and relative motion 0.15, the gap is 0.05 + 0.15 = 0.2.
  ecart = distanceEchelle;
  const double* xN = noeud(champs[5], N);
  for (int k = 0; k < d; ++k) ecart += (xN[k] - vecteurFace[static_cast<std::size_t>(k)]) * direction[static_cast<std::size_t>(k)];
  return 0;
}

void SFLContactMultiCorps::calcul_b_loc()
{
  if (!agit()) return;
  const int N = nbNoeudsLigne - 1, d = dimensionFace, bs = blockSize;
  const double facteur = penalite * mesure;
  const double* xN = noeud(champs[5], N);
  for (int i = 0; i <= N; ++i) {
    const bool colle = noeud(champs[0], i)[0] != 0.0;
    const double c = coefficient(i);
    for (int k = 0; k < d; ++k) {
      if (exclu(i, k)) continue;
      const double m = direction[static_cast<std::size_t>(k)];
      // The same relative motion loads every node, scaled by that node's coefficient. Stuck nodes
      // take the whole vector plus the scaled distance, sliding ones only the gap along direction.
      const double v = colle ? xN[k] - vecteurFace[static_cast<std::size_t>(k)] + distanceEchelle * m : ecart * m;
      b_loc[i * bs + k] -= facteur * c * v;
    }
  }
}

void SFLContactMultiCorps::calcul_a_loc()
{
  const int nn = nbNoeudsLigne, N = nn - 1, d = dimensionFace, bs = blockSize;
  auto bloc = [&](int i, int j) { return a_loc + (static_cast<std::size_t>(i) * nn + j) * bs * bs; };
  if (agit()) {
    const double facteur = penalite * mesure;
    for (int i = 0; i <= N; ++i) {
      const bool colle = noeud(champs[0], i)[0] != 0.0;
      // Only blocks with j >= i are computed, so the stuck flag of the lower-numbered node decides
      // the form of each pair.
      for (int j = i; j <= N; ++j) {
        double* b = bloc(i, j);
        const double cc = facteur * coefficient(i) * coefficient(j);
        for (int k = 0; k < d; ++k) {
          if (colle) {
            b[k * bs + k] += cc;
            continue;
          }
          for (int l = 0; l < d; ++l)
            b[k * bs + l] += cc * direction[static_cast<std::size_t>(k)] * direction[static_cast<std::size_t>(l)];
        }
      }
    }
    // The mirror copies each block without transposing it, which is right only because every block
    // is symmetric, either a multiple of the identity or of the product of direction with itself.
    // A non-symmetric term would need k and l swapped.
    for (int i = 0; i <= N; ++i)
      for (int j = 0; j < i; ++j)
        for (int k = 0; k < d; ++k)
          for (int l = 0; l < d; ++l) bloc(i, j)[k * bs + l] = bloc(j, i)[k * bs + l];
  }
  // Excluded components: unit rows, contact or not.
  const int nbFlags = std::min(bs - 1, champs[8]->getNbComposantes());
  // Has to follow the contact terms and the mirroring, which would otherwise write into the unit
  // rows. It also runs when agit() is false, and nbFlags stops before the last component of the
  // block.
  for (int i = 0; i <= N; ++i)
    for (int k = 0; k < nbFlags; ++k) {
      if (noeud(champs[8], i)[k] == 0.0) continue;
      // Clears the row over all nodes and all block components, the last one included; the
      // matching columns keep their entries, so the matrix may lose its symmetry.
      for (int j = 0; j <= N; ++j)
        for (int l = 0; l < bs; ++l) bloc(i, j)[k * bs + l] = 0.0;
      bloc(i, i)[k * bs + k] = 1.0;
    }
}

void enregistreSFLContactUnilateralIncrementalMultiCorps()
{
  // Built once, on the first call, and kept for the life of the program; the three functions below
  // work the same way for their own class.
  static auto* prototype = new SFLContactUnilateralIncrementalMultiCorps(exemplaire);
  (void)prototype;
}

void enregistreSFLContactBilateralIncrementalMultiCorps()
{
  static auto* prototype = new SFLContactBilateralIncrementalMultiCorps(exemplaire);
  (void)prototype;
}

void enregistreSFLContactBilateralIncremental()
{
  static auto* prototype = new SFLContactBilateralIncremental(exemplaire);
  (void)prototype;
}

void enregistreSFLContactUnilateralIncremental()
{
  static auto* prototype = new SFLContactUnilateralIncremental(exemplaire);
  (void)prototype;
}
