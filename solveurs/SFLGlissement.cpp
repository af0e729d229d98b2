/*
 * Builds the local matrix and right-hand side of three boundary-face conditions by summing terms
 * over the points of regleFace. For each face, set_parametres resets the local system and stores
 * the field pointers, then the calcul methods add into b_loc and a_loc, leaving out the components
 * that estImpose reports. The friction solver needs calcul_b_loc before calcul_a_loc, because the
 * first sets faceActive and fills the point arrays that the second reads. In the other two solvers
 * set_parametres settles faceActive, so either calcul method can run first.
 */
#include "solveurs/SFLGlissement.h"

#include "solveurs/LecturesFace.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "utilitaires/Drapeaux.h"

#include <cmath>
#include <cstdio>


namespace lf = lecturesface;

// The constructors taking an Exemplaire pass these strings to the base class, so the enregistre
// functions must not run before this file's static initialisation.
const std::string SFLFrottementNortonLin::nomType = "SFLFrottementNortonLin";
const std::string SFLNavier::nomType = "SFLNavier";
const std::string SFLDirichlet::nomType = "SFLDirichlet";

namespace {

// Every face vertex flagged: the indicators sum to the vertex count exactly.
bool tousMarques(SimplexChamp* indicateur, int m)
{
  // Only the sum is compared: on three vertices 1, 1, 0 gives 2 and fails, while 2, 1, 0 gives 3
  // and passes. The matrix loops therefore still test each vertex for zero.
  double somme = 0.0;
  for (int i = 0; i < m; ++i) somme += lf::premiere(indicateur, i);
  return somme == static_cast<double>(m);
}

}  // namespace

// ---------------------------------------------------------------- NortonLin

SFLFrottementNortonLin::SFLFrottementNortonLin(Exemplaire e) : SolveurFrontiereLocal(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

void SFLFrottementNortonLin::initialise(int d, int nn)
{
  // The point arrays are sized from nbPointsFace, so initialiseFace comes first. In normale,
  // component k at point q sits at q * d + k.
  initialiseFace(d, nn, true, 6);
  alpha.assign(static_cast<std::size_t>(nbPointsFace), 0.0);
  chi.assign(static_cast<std::size_t>(nbPointsFace), 0.0);
  normale.assign(static_cast<std::size_t>(nbPointsFace * d), 0.0);
}

int SFLFrottementNortonLin::set_parametres(Simplex* f, int nbChamps, SimplexChamp** v, TabCL* tab)
{
  lf::verifieChamps(nomType, nbChamps, v, 6, {1, 2}, nbNoeudsLigne - 1);
  initialise_a_b_loc();
  setSimplex(f, tab);
  // Cleared per face because the search in calcul_b_loc runs only while this is false; a true left
  // by the previous face would make an unflagged face count as active.
  faceActive = false;
  // Only the pointers are kept, so the fields must stay alive until both calcul methods have run
  // on this face.
  for (int c = 0; c < 6; ++c) champs[c] = v[c];
  return 0;
}

void SFLFrottementNortonLin::calcul_b_loc()
{
  const int d = nbNoeudsLigne - 1, m = d, bs = blockSize;
  // One nonzero indicator is enough here, unlike the sum test of the other two solvers. On an
  // inactive face the early return leaves old values in the point arrays; calcul_a_loc tests the
  // same flag before reading them.
  for (int i = 0; i < m && !faceActive; ++i) faceActive = lf::premiere(champs[0], i) != 0.0;
  if (!faceActive) return;
  const double c = lf::premiere(champs[5]);
  std::vector<double> V(static_cast<std::size_t>(nbPointsFace * d), 0.0);
  for (int q = 0; q < nbPointsFace; ++q) {
    const std::size_t qq = static_cast<std::size_t>(q);
    const double* w = poidsPointFace(q);
    alpha[qq] = lf::interpole(champs[3], w, tampon)[0];
    // With factors 2 and 3 and c = 0.5 the point gets 2 * 3 * 1.5 = 9. The offset c is read once
    // for the face, whereas both factors are interpolated at the point.
    alpha[qq] *= lf::interpole(champs[4], w, tampon)[0] * (1.0 + c);
    chi[qq] = lf::interpole(champs[0], w, tampon)[0];
    double* nq = &normale[qq * d];
    const double* ni = lf::interpole(champs[2], w, tampon);
    for (int k = 0; k < d; ++k) nq[k] = ni[k];
    const double norme = std::sqrt(lf::scalaire(nq, nq, d));
    // A zero normal is left as it is, which avoids dividing by zero; s is then 0 and the projector
    // is the identity, so friction acts on the whole velocity. A normal (0, 2) becomes (0, 1).
    if (norme != 1.0 && norme != 0.0)
      for (int k = 0; k < d; ++k) nq[k] /= norme;
    const double* Vi = lf::interpole(champs[1], w, tampon);
    // Removes the normal part of the reference velocity: Vi = (3, 4) with nq = (0, 1) gives s = 4
    // and leaves (3, 0).
    const double s = lf::scalaire(Vi, nq, d);
    for (int k = 0; k < d; ++k) V[qq * d + k] = Vi[k] - s * nq[k];
  }
  for (int i = 0; i < m; ++i) {
    if (lf::premiere(champs[0], i) == 0.0) continue;
    for (int k = 0; k < d; ++k) {
      if (estImpose(i, k)) continue;
      double somme = 0.0;
      for (int q = 0; q < nbPointsFace; ++q) {
        const std::size_t qq = static_cast<std::size_t>(q);
        somme += regleFace->donnePoids(q) * chi[qq] * alpha[qq] * phiFace[static_cast<std::size_t>(i * nbPointsFace + q)] *
                 V[qq * d + k];
      }
      b_loc[i * bs + k] += mesureFace * somme;
    }
  }
}

void SFLFrottementNortonLin::calcul_a_loc()
{
  if (!faceActive) return;
  const int d = nbNoeudsLigne - 1, m = d, nn = nbNoeudsLigne, bs = blockSize;
  for (int i = 0; i < m; ++i) {
    if (lf::premiere(champs[0], i) == 0.0) continue;
    for (int j = 0; j <= i; ++j) {
      if (lf::premiere(champs[0], j) == 0.0) continue;
      for (int k = 0; k < d; ++k)
        for (int l = 0; l < d; ++l) {
          // An imposed component on either side drops the entry, so this loop adds nothing to its
          // row or its column.
          if (estImpose(i, k) || estImpose(j, l)) continue;
          double somme = 0.0;
          for (int q = 0; q < nbPointsFace; ++q) {
            const std::size_t qq = static_cast<std::size_t>(q);
            // Entry (k, l) of I - n n^T: in 2D, n = (0, 1) gives 1 at (0, 0) and 0 elsewhere, so
            // motion along the normal meets no friction.
            const double projecteur = (k == l ? 1.0 : 0.0) - normale[qq * d + k] * normale[qq * d + l];
            somme += regleFace->donnePoids(q) * chi[qq] * alpha[qq] *
                     phiFace[static_cast<std::size_t>(i * nbPointsFace + q)] *
                     phiFace[static_cast<std::size_t>(j * nbPointsFace + q)] * projecteur;
          }
          lf::entree(a_loc, nn, bs, i, k, j, l) += mesureFace * somme;
        }
    }
  }
  lf::copieBlocsInferieurs(a_loc, nn, bs, m, d);
}

// ---------------------------------------------------------------- Navier

SFLNavier::SFLNavier(Exemplaire e) : SolveurFrontiereLocal(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

void SFLNavier::initialise(int d, int nn)
{
  initialiseFace(d, nn, true, 4);
}

int SFLNavier::set_parametres(Simplex* f, int nbChamps, SimplexChamp** v, TabCL* tab)
{
  const int d = nbNoeudsLigne - 1;
  lf::verifieChamps(nomType, nbChamps, v, 4, {1, 4}, d);
  initialise_a_b_loc();
  setSimplex(f, tab);
  for (int c = 0; c < 4; ++c) champs[c] = v[c];
  // Reset to null when absent, so that calcul_b_loc cannot pick up the fifth field of an earlier
  // face.
  champs[4] = nbChamps > 4 ? v[4] : nullptr;
  faceActive = tousMarques(champs[0], d);
  return 0;
}

void SFLNavier::calcul_b_loc()
{
  if (!faceActive || champs[4] == nullptr) return;
  const int d = nbNoeudsLigne - 1, m = d, bs = blockSize;
  for (int q = 0; q < nbPointsFace; ++q) {
    const double* V = lf::interpole(champs[4], poidsPointFace(q), tampon);
    for (int i = 0; i < m; ++i) {
      if (lf::premiere(champs[0], i) == 0.0) continue;
      const double base = mesureFace * regleFace->donnePoids(q) * phiFace[static_cast<std::size_t>(i * nbPointsFace + q)];
      for (int k = 0; k < d; ++k)
        if (!estImpose(i, k)) b_loc[i * bs + k] += base * V[k];
    }
  }
}

void SFLNavier::calcul_a_loc()
{
  if (!faceActive) return;
  const int d = nbNoeudsLigne - 1, m = d, nn = nbNoeudsLigne, bs = blockSize;
  double n[3];
  for (int q = 0; q < nbPointsFace; ++q) {
    const double* w = poidsPointFace(q);
    const double* ni = lf::interpole(champs[1], w, tampon);
    // Copied out because the next interpole calls are handed the same tampon. No scaling follows,
    // so the normal's length enters the matrix squared.
    for (int k = 0; k < d; ++k) n[k] = ni[k];
    const double a = lf::interpole(champs[2], w, tampon)[0];
    const double b = lf::interpole(champs[3], w, tampon)[0];
    for (int i = 0; i < m; ++i) {
      if (lf::premiere(champs[0], i) == 0.0) continue;
      // j covers the full range, unlike in the friction matrix, so no mirroring step follows.
      for (int j = 0; j < m; ++j) {
        if (lf::premiere(champs[0], j) == 0.0) continue;
        const double base = mesureFace * regleFace->donnePoids(q) * phiFace[static_cast<std::size_t>(i * nbPointsFace + q)] *
                            phiFace[static_cast<std::size_t>(j * nbPointsFace + q)];
        // With n = (0, 1), a = 2 and b = 5, entry (0, 0) is weighted by 2 and entry (1, 1) by 2 -
        // 7 = -5. An oblique normal also couples different components.
        for (int k = 0; k < d; ++k)
          for (int l = 0; l < d; ++l)
            if (!estImpose(i, k) && !estImpose(j, l))
              lf::entree(a_loc, nn, bs, i, k, j, l) += base * ((k == l ? a : 0.0) - (a + b) * n[k] * n[l]);
      }
    }
  }
}

// ---------------------------------------------------------------- Dirichlet

SFLDirichlet::SFLDirichlet(Exemplaire e) : SolveurFrontiereLocal(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

void SFLDirichlet::initialise(int d, int nn)
{
  initialiseFace(d, nn, true, 2);
}

int SFLDirichlet::set_parametres(Simplex* f, int nbChamps, SimplexChamp** v, TabCL* tab)
{
  const int d = nbNoeudsLigne - 1;
  lf::verifieChamps(nomType, nbChamps, v, 2, {2}, d);
  initialise_a_b_loc();
  setSimplex(f, tab);
  for (int c = 0; c < 2; ++c) champs[c] = v[c];
  champs[2] = nbChamps > 2 ? v[2] : nullptr;
  faceActive = tousMarques(champs[1], d);
  return 0;
}

void SFLDirichlet::calcul_b_loc()
{
  // Without a third field nothing is added here, yet calcul_a_loc still adds its penalty, which
  // pulls the unknown toward zero.
  if (!faceActive || champs[2] == nullptr) return;
  const int d = nbNoeudsLigne - 1, m = d, bs = blockSize;
  double g[3];
  for (int q = 0; q < nbPointsFace; ++q) {
    const double* w = poidsPointFace(q);
    const double eps = lf::interpole(champs[0], w, tampon)[0];
    const double* gi = lf::interpole(champs[2], w, tampon);
    for (int k = 0; k < d; ++k) g[k] = gi[k];
    for (int i = 0; i < m; ++i) {
      const double base =
          mesureFace * eps * regleFace->donnePoids(q) * phiFace[static_cast<std::size_t>(i * nbPointsFace + q)];
      for (int k = 0; k < d; ++k)
        if (!estImpose(i, k)) b_loc[i * bs + k] += base * g[k];
    }
  }
}

void SFLDirichlet::calcul_a_loc()
{
  if (!faceActive) return;
  const int d = nbNoeudsLigne - 1, m = d, nn = nbNoeudsLigne, bs = blockSize;
  for (int q = 0; q < nbPointsFace; ++q) {
    const double eps = lf::interpole(champs[0], poidsPointFace(q), tampon)[0];
    for (int i = 0; i < m; ++i) {
      if (lf::premiere(champs[1], i) == 0.0) continue;
      for (int j = 0; j < m; ++j) {
        if (lf::premiere(champs[1], j) == 0.0) continue;
        const double base = mesureFace * eps * regleFace->donnePoids(q) *
                            phiFace[static_cast<std::size_t>(i * nbPointsFace + q)] *
                            phiFace[static_cast<std::size_t>(j * nbPointsFace + q)];
        // The same component stands on both sides, so the blocks are diagonal. With mesureFace
        // 0.5, eps 10, weight 1 and both shape values 0.5, base is 0.5 * 10 * 0.25 = 1.25.
        for (int k = 0; k < d; ++k)
          if (!estImpose(i, k) && !estImpose(j, k)) lf::entree(a_loc, nn, bs, i, k, j, k) += base;
      }
    }
  }
}

void enregistreSFLFrottementNortonLin()
{
  // The static local makes the first call create the prototype and later calls do nothing. The
  // object is never deleted here.
  static SFLFrottementNortonLin* prototype = new SFLFrottementNortonLin(exemplaire);
  (void)prototype;
}

void enregistreSFLNavier()
{
  static SFLNavier* prototype = new SFLNavier(exemplaire);
  (void)prototype;
}

void enregistreSFLDirichlet()
{
  static SFLDirichlet* prototype = new SFLDirichlet(exemplaire);
  (void)prototype;
}
