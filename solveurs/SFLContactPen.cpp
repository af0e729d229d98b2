/*
 * Assembles penalty contact terms, acting along a contact normal, into the local matrix a_loc and
 * right-hand side b_loc of a face row. SFLContactBiPen and SFLContactUniPen integrate at
 * quadrature points, the nodal classes lump a weight on each node, and the multi-body class links
 * a node of another body to the face it projects on. The UniPen laws pass the gap rate through a
 * smoothed positive part and linearise it about the current velocity. initialise sizes the work
 * arrays and set_parametres loads one face. Where calcul_b_loc is defined here, it must precede
 * calcul_a_loc, which reuses faceActive and the stored point or node values.
 */
#include "solveurs/SFLContactPen.h"

#include "solveurs/LecturesFace.h"
#include "solveurs/TablesP1.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/PasDeTemps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>


namespace lf = lecturesface;

// These strings are built when this translation unit is initialised, and the constructors hand
// them to the base class. The enregistre functions must therefore not be called from a static
// initialiser elsewhere, which could run before the names exist.
const std::string SFLContactBiPen::nomType = "SFLContactBiPen";
const std::string SFLContactUniPen::nomType = "SFLContactUniPen";
const std::string SFLContactBiPenNodal::nomType = "SFLContactBiPenNodal";
const std::string SFLContactUniPenNodal::nomType = "SFLContactUniPenNodal";
const std::string SFLContactBiPenNorMulti::nomType = "SFLContactBiPenNorMulti";
const std::string SFLContactBiPenNodalMultiCorps::nomType = "SFLContactBiPenNodalMultiCorps";

namespace {

// The regularised positive part P(g) and its derivative D(g); at a = 0 and
// g = 0, where neither is defined, the mean of the two sides.
inline void partiePositive(double g, double a, double& P, double& D)
{
  // Without this branch t would be 1 / 0 and g * t would be 0 times infinity, a NaN that would
  // spread into the whole face's terms.
  if (a == 0.0 && g == 0.0) {
    P = 0.0;
    D = 0.5;
    return;
  }
  // With a = 0 this is exactly max(g, 0) and its slope: g = 2 gives P = 2, D = 1, and g = -2 gives
  // 0 and 0. A positive a rounds the corner: g = 1, a = 1 gives t = 0.5, P = 0.75, D = 0.875. On
  // the open side P is then slightly negative, -0.25 for g = -1, and stays above -a / 2.
  const double t = 1.0 / (std::fabs(g) + a);
  P = 0.5 * g * (1.0 + g * t);
  D = 0.5 * (1.0 + g * t * (1.0 + a * t));
}

// Only warns; the run goes on, and a node whose weight is zero then adds nothing to the matrix or
// the right-hand side.
void avertitSurfaceNulle()
{
  std::printf(" Attention ! surface de contact nulle !!! \n");
}

}  // namespace

// ---------------------------------------------------------------- BiPen

SFLContactBiPen::SFLContactBiPen(Exemplaire e) : SolveurFrontiereLocal(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

// The rule is replaced after initialiseFace, so the point count, the basis table and the per-point
// arrays must all be rebuilt from the new rule, in this order. phiFace holds the values of face
// node i at point q in slot i * nbPointsFace + q.
void SFLContactBiPen::initialise(int d, int nn)
{
  initialiseFace(d, nn, true, 6);
  // This law integrates with a degree-3 rule.
  regleFace = TablesP1::regle(d - 1, 3, nomType);
  nbPointsFace = regleFace->donneNbPoints();
  phiFace.assign(static_cast<std::size_t>((nn - 1) * nbPointsFace), 0.0);
  TablesP1::valeursBase(nn - 1, *regleFace, phiFace.data());
  delta.assign(static_cast<std::size_t>(nbPointsFace), 0.0);
  actif.assign(static_cast<std::size_t>(nbPointsFace), 0);
}

// The indices in braces are the fields read below as vectors of d components. faceActive is
// cleared here so that calcul_a_loc adds nothing until calcul_b_loc has found an active point on
// this face.
int SFLContactBiPen::set_parametres(Simplex* f, int nbChamps, SimplexChamp** v, TabCL* tab)
{
  lf::verifieChamps(nomType, nbChamps, v, 6, {2, 3}, nbNoeudsLigne - 1);
  initialise_a_b_loc();
  setSimplex(f, tab);
  faceActive = false;
  for (int c = 0; c < 6; ++c) champs[c] = v[c];
  return 0;
}

// At each active point the penalty drives the normal component of the unknown towards s - delta /
// dt, where s is the normal part of field 2. Terms are added to b_loc, so a second call for the
// same face would count them twice.
void SFLContactBiPen::calcul_b_loc()
{
  const int d = nbNoeudsLigne - 1, m = d, bs = blockSize;
  const double eps = lf::premiere(champs[0]), c = lf::premiere(champs[4]), dt = lf::premiere(champs[5]);
  // The normal is read at node 0 and serves for the whole face, so this law takes the field as
  // constant over it.
  const double* n = lf::noeud(champs[3], 0);
  std::vector<double> s(static_cast<std::size_t>(nbPointsFace), 0.0);
  for (int q = 0; q < nbPointsFace; ++q) {
    const double* w = poidsPointFace(q);
    s[static_cast<std::size_t>(q)] = lf::scalaire(lf::interpole(champs[2], w, tampon), n, d);
    delta[static_cast<std::size_t>(q)] = lf::interpole(champs[1], w, tampon)[0];
    // The test has a tolerance c: with c = 0.01 a point at delta = -0.005 still takes part, one at
    // -0.02 does not. The flag is kept because calcul_a_loc must sum over exactly the same points.
    actif[static_cast<std::size_t>(q)] = delta[static_cast<std::size_t>(q)] >= -c;
    faceActive = faceActive || actif[static_cast<std::size_t>(q)];
  }
  if (!faceActive) return;
  // An inactive face divides by nothing: its zero holds for any step.
  verifiePasDeTemps(dt, nomType, 5);
  for (int i = 0; i < m; ++i) {
    double somme = 0.0;
    for (int q = 0; q < nbPointsFace; ++q)
      if (actif[static_cast<std::size_t>(q)])
        somme += regleFace->donnePoids(q) * (s[static_cast<std::size_t>(q)] - delta[static_cast<std::size_t>(q)] / dt) *
                 phiFace[static_cast<std::size_t>(i * nbPointsFace + q)];
    for (int k = 0; k < d; ++k)
      if (!estImpose(i, k)) b_loc[i * bs + k] += eps * mesureFace * somme * n[k];
  }
}

// The matrix is eps |F| times the mass matrix of the active points times n n^T. Only blocks with j
// <= i are summed, as the form is symmetric.
void SFLContactBiPen::calcul_a_loc()
{
  if (!faceActive) return;
  const int d = nbNoeudsLigne - 1, m = d, nn = nbNoeudsLigne, bs = blockSize;
  const double eps = lf::premiere(champs[0]);
  const double* n = lf::noeud(champs[3], 0);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j <= i; ++j) {
      double somme = 0.0;
      for (int q = 0; q < nbPointsFace; ++q)
        if (actif[static_cast<std::size_t>(q)])
          somme += regleFace->donnePoids(q) * phiFace[static_cast<std::size_t>(i * nbPointsFace + q)] *
                   phiFace[static_cast<std::size_t>(j * nbPointsFace + q)];
      for (int k = 0; k < d; ++k)
        for (int l = 0; l < d; ++l)
          if (!estImpose(i, k) && !estImpose(j, l))
            lf::entree(a_loc, nn, bs, i, k, j, l) += eps * mesureFace * somme * n[k] * n[l];
    }
  // The blocks with j > i were not computed above; this copy supplies them, and without it the
  // matrix would lack its upper half.
  lf::copieBlocsInferieurs(a_loc, nn, bs, m, d);
}

// ---------------------------------------------------------------- UniPen

SFLContactUniPen::SFLContactUniPen(Exemplaire e) : SolveurFrontiereLocal(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

// The rule set up by initialiseFace is kept here. normale stores d components per point, and
// facteurs holds two consecutive arrays of nbPointsFace values, which calcul_a_loc uses as scratch
// space.
void SFLContactUniPen::initialise(int d, int nn)
{
  initialiseFace(d, nn, true, 10);
  chi.assign(static_cast<std::size_t>(nbPointsFace), 0.0);
  derivee.assign(static_cast<std::size_t>(nbPointsFace), 0.0);
  normale.assign(static_cast<std::size_t>(nbPointsFace * d), 0.0);
  force.assign(static_cast<std::size_t>(nbPointsFace), 0.0);
  facteurs.assign(static_cast<std::size_t>(2 * nbPointsFace), 0.0);
}

int SFLContactUniPen::set_parametres(Simplex* f, int nbChamps, SimplexChamp** v, TabCL* tab)
{
  lf::verifieChamps(nomType, nbChamps, v, 10, {3, 4, 6}, nbNoeudsLigne - 1);
  // Field 10 is optional: a missing or null multiplier turns the term off, and champs[10] is then
  // null, so it may be read only behind this flag.
  avecMultiplicateur = nbChamps > 10 && v[10] != nullptr;
  initialise_a_b_loc();
  setSimplex(f, tab);
  faceActive = false;
  for (int c = 0; c < 10; ++c) champs[c] = v[c];
  champs[10] = avecMultiplicateur ? v[10] : nullptr;
  return 0;
}

// One Newton step on the force eps P(g): linearised about the current velocity vit, it gives the
// matrix eps D n n^T and the right-hand side eps (D vit . n - P) n. With a = 0, vit . n = 2 and g
// = 0.5, the right-hand side factor is 1.5, which is the normal velocity that brings g back to
// zero.
void SFLContactUniPen::calcul_b_loc()
{
  const int d = nbNoeudsLigne - 1, m = d, bs = blockSize;
  // One node with a nonzero indicator is enough to activate the face. A face without any returns
  // before the time step is checked, so it accepts any step.
  for (int i = 0; i < m && !faceActive; ++i) faceActive = lf::premiere(champs[1], i) != 0.0;
  if (!faceActive) return;
  const double eps = lf::premiere(champs[0]), dt = lf::premiere(champs[5]), a = lf::premiere(champs[7]);
  verifiePasDeTemps(dt, nomType, 5);
  const double borne = dt * lf::premiere(champs[8]) * lf::premiere(champs[9]);
  // Points skipped below for lack of a normal never write their force, so the values of the
  // previous face must be cleared first.
  std::fill(force.begin(), force.end(), 0.0);  // chi (D s - P) at the face points
  double W[3], vit[3];
  for (int q = 0; q < nbPointsFace; ++q) {
    const std::size_t qq = static_cast<std::size_t>(q);
    const double* w = poidsPointFace(q);
    double* nq = &normale[qq * static_cast<std::size_t>(d)];
    // All interpolations are given the same tampon, so each result is used up or copied (into nq,
    // vit, W) before the next call.
    const double* ni = lf::interpole(champs[4], w, tampon);
    const double norme = std::sqrt(lf::scalaire(ni, ni, d));
    chi[qq] = derivee[qq] = 0.0;
    for (int k = 0; k < d; ++k) nq[k] = 0.0;
    // No direction to push along: the point does not take part.
    if (norme == 0.0) continue;
    for (int k = 0; k < d; ++k) nq[k] = ni[k] / norme;
    // The indicator is interpolated, so a partly flagged face acts partially: if only the first
    // node carries 1, a point with weights (2/3, 1/6, 1/6) gets chi = 2/3.
    chi[qq] = lf::interpole(champs[1], w, tampon)[0];
    const double* vi = lf::interpole(champs[6], w, tampon);
    for (int k = 0; k < d; ++k) vit[k] = vi[k];
    const double* Wi = lf::interpole(champs[3], w, tampon);
    for (int k = 0; k < d; ++k) W[k] = Wi[k];
    double o = lf::interpole(champs[2], w, tampon)[0];
    // Only a positive gap is capped, which limits the rate o / dt to field 8 times field 9. With
    // dt = 0.1 and fields 2 and 0.5, borne is 0.1, so o = 0.3 becomes 0.1, while o = -0.2 is kept
    // whole and still delays contact.
    if (o > 0.0 && o > borne) o = borne;
    double g = 0.0;
    for (int k = 0; k < d; ++k) g += (vit[k] - W[k]) * nq[k];
    g += o / dt;
    // Dividing by eps lets the multiplier come back at its own size once the force is multiplied
    // by eps: with eps = 1000, a multiplier of 50 shifts g by 0.05, which is a force of 50 where
    // P(g) = g.
    if (avecMultiplicateur) g += lf::interpole(champs[10], w, tampon)[0] / eps;
    double P = 0.0, D = 0.0;
    partiePositive(g, a, P, D);
    derivee[qq] = D;
    force[qq] = chi[qq] * (D * lf::scalaire(vit, nq, d) - P);
  }
  for (int i = 0; i < m; ++i)
    for (int k = 0; k < d; ++k) {
      if (estImpose(i, k)) continue;
      double somme = 0.0;
      for (int q = 0; q < nbPointsFace; ++q)
        somme += regleFace->donnePoids(q) * force[static_cast<std::size_t>(q)] *
                 normale[static_cast<std::size_t>(q * d + k)] * phiFace[static_cast<std::size_t>(i * nbPointsFace + q)];
      b_loc[i * bs + k] = eps * mesureFace * somme;
    }
}

// Uses chi, derivee and normale as calcul_b_loc left them for this face, so the matrix is the
// exact derivative of the force used there. Nothing is recomputed, and the time step has already
// been checked.
void SFLContactUniPen::calcul_a_loc()
{
  if (!faceActive) return;
  const int d = nbNoeudsLigne - 1, m = d, nn = nbNoeudsLigne, bs = blockSize, nq = nbPointsFace;
  const double eps = lf::premiere(champs[0]);
  // Once per face: the free components and the point factors w_q chi_q D_q.
  bool libre[9];
  for (int i = 0; i < m; ++i)
    for (int k = 0; k < d; ++k) libre[i * d + k] = !estImpose(i, k);
  double* poids = facteurs.data();
  double* produit = poids + nq;
  for (int q = 0; q < nq; ++q) {
    const std::size_t qq = static_cast<std::size_t>(q);
    poids[q] = regleFace->donnePoids(q) * chi[qq] * derivee[qq];
  }
  // The product of weights and basis functions does not depend on k and l, so it is formed once
  // per node pair. The normal stays inside the sum because it may change from point to point.
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j) {
      for (int q = 0; q < nq; ++q)
        produit[q] = poids[q] * phiFace[static_cast<std::size_t>(i * nq + q)] *
                     phiFace[static_cast<std::size_t>(j * nq + q)];
      for (int k = 0; k < d; ++k) {
        if (!libre[i * d + k]) continue;
        for (int l = 0; l < d; ++l) {
          if (!libre[j * d + l]) continue;
          double somme = 0.0;
          for (int q = 0; q < nq; ++q)
            somme += produit[q] * normale[static_cast<std::size_t>(q * d + k)] * normale[static_cast<std::size_t>(q * d + l)];
          lf::entree(a_loc, nn, bs, i, k, j, l) = eps * mesureFace * somme;
        }
      }
    }
}

// ---------------------------------------------------------------- BiPenNodal

SFLContactBiPenNodal::SFLContactBiPenNodal(Exemplaire e) : SolveurFrontiereLocal(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

// poids has one slot per face node, filled by calcul_b_loc and read again by calcul_a_loc.
void SFLContactBiPenNodal::initialise(int d, int nn)
{
  initialiseFace(d, nn, true, 8);
  poids.assign(static_cast<std::size_t>(nn - 1), 0.0);
}

int SFLContactBiPenNodal::set_parametres(Simplex* f, int nbChamps, SimplexChamp** v, TabCL* tab)
{
  lf::verifieChamps(nomType, nbChamps, v, 8, {3, 4}, nbNoeudsLigne - 1);
  // The multiplier is read only when exactly nine fields are given.
  avecMultiplicateur = nbChamps == 9 && v[8] != nullptr;
  initialise_a_b_loc();
  setSimplex(f, tab);
  faceActive = false;
  for (int c = 0; c < 8; ++c) champs[c] = v[c];
  champs[8] = avecMultiplicateur ? v[8] : nullptr;
  return 0;
}

// Each flagged node gets a penalty on its own components only, which aims at a normal value of s -
// h / dt. The optional multiplier is subtracted along the normal as it stands, without eps or the
// node weight.
void SFLContactBiPenNodal::calcul_b_loc()
{
  const int d = nbNoeudsLigne - 1, m = d, bs = blockSize;
  for (int i = 0; i < m && !faceActive; ++i) faceActive = lf::premiere(champs[1], i) != 0.0;
  if (!faceActive) return;
  const double eps = lf::premiere(champs[0]), dt = lf::premiere(champs[5]);
  verifiePasDeTemps(dt, nomType, 5);
  const double borne = dt * lf::premiere(champs[6]) * lf::premiere(champs[7]);
  for (int i = 0; i < m; ++i) {
    double& omega = poids[static_cast<std::size_t>(i)];
    // The weight is reset before the indicator test so that an unflagged node does not keep the
    // value of an earlier face.
    omega = 0.0;
    if (lf::premiere(champs[1], i) == 0.0) continue;
    if (avecMultiplicateur)
      omega = 1.0;
    else {
      // The lumped weight is the integral of the node's basis function. For a linear basis on a
      // triangle, with rule weights summing to 1, that is |F| / 3. With a multiplier the weight is
      // 1 instead, so the penalty no longer scales with the face.
      for (int q = 0; q < nbPointsFace; ++q)
        omega += regleFace->donnePoids(q) * phiFace[static_cast<std::size_t>(i * nbPointsFace + q)];
      omega *= mesureFace;
      if (omega == 0.0) avertitSurfaceNulle();
    }
    const double* n = lf::noeud(champs[4], i);
    const double s = lf::scalaire(lf::noeud(champs[3], i), n, d);
    double h = lf::premiere(champs[2], i);
    // The distance is held between 0 and borne: a negative h counts as 0, and a large one is
    // closed over several steps, at a rate of at most field 6 times field 7.
    if (h < 0.0) h = 0.0;
    if (h > borne) h = borne;
    const double mu = avecMultiplicateur ? lf::premiere(champs[8], i) : 0.0;
    for (int k = 0; k < d; ++k) {
      if (estImpose(i, k)) continue;
      b_loc[i * bs + k] += eps * (s - h / dt) * n[k] * omega;
      if (avecMultiplicateur) b_loc[i * bs + k] -= mu * n[k];
    }
  }
}

// Only the diagonal block of a node is filled, since lumping couples no two nodes. The indicator
// test must match the one in calcul_b_loc, which set the weights.
void SFLContactBiPenNodal::calcul_a_loc()
{
  if (!faceActive) return;
  const int d = nbNoeudsLigne - 1, m = d, nn = nbNoeudsLigne, bs = blockSize;
  const double eps = lf::premiere(champs[0]);
  for (int i = 0; i < m; ++i) {
    if (lf::premiere(champs[1], i) == 0.0) continue;
    const double* n = lf::noeud(champs[4], i);
    for (int k = 0; k < d; ++k)
      for (int l = 0; l < d; ++l)
        if (!estImpose(i, k) && !estImpose(i, l))
          lf::entree(a_loc, nn, bs, i, k, i, l) += eps * n[k] * n[l] * poids[static_cast<std::size_t>(i)];
  }
}

// ---------------------------------------------------------------- UniPenNodal

SFLContactUniPenNodal::SFLContactUniPenNodal(Exemplaire e) : SolveurFrontiereLocal(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

void SFLContactUniPenNodal::initialise(int d, int nn)
{
  initialiseFace(d, nn, true, 10);
  poids.assign(static_cast<std::size_t>(nn - 1), 0.0);
  ecart.assign(static_cast<std::size_t>(nn - 1), 0.0);
}

int SFLContactUniPenNodal::set_parametres(Simplex* f, int nbChamps, SimplexChamp** v, TabCL* tab)
{
  lf::verifieChamps(nomType, nbChamps, v, 10, {3, 4, 6}, nbNoeudsLigne - 1);
  initialise_a_b_loc();
  setSimplex(f, tab);
  faceActive = false;
  for (int c = 0; c < 10; ++c) champs[c] = v[c];
  return 0;
}

// Same linearised law as SFLContactUniPen, but evaluated at the nodes with their own normals.
// These normals are used as given, without normalisation, so their length scales the terms.
void SFLContactUniPenNodal::calcul_b_loc()
{
  const int d = nbNoeudsLigne - 1, m = d, bs = blockSize;
  for (int i = 0; i < m && !faceActive; ++i) faceActive = lf::premiere(champs[1], i) != 0.0;
  if (!faceActive) return;
  const double eps = lf::premiere(champs[0]), dt = lf::premiere(champs[5]), a = lf::premiere(champs[7]);
  verifiePasDeTemps(dt, nomType, 5);
  const double borne = dt * lf::premiere(champs[8]) * lf::premiere(champs[9]);
  for (int i = 0; i < m; ++i) {
    double& omega = poids[static_cast<std::size_t>(i)];
    double& gamma = ecart[static_cast<std::size_t>(i)];
    omega = gamma = 0.0;
    if (lf::premiere(champs[1], i) == 0.0) continue;
    for (int q = 0; q < nbPointsFace; ++q)
      omega += regleFace->donnePoids(q) * phiFace[static_cast<std::size_t>(i * nbPointsFace + q)];
    omega *= mesureFace;
    if (omega == 0.0) avertitSurfaceNulle();
    const double* n = lf::noeud(champs[4], i);
    const double* vit = lf::noeud(champs[6], i);
    const double* W = lf::noeud(champs[3], i);
    const double s = lf::scalaire(vit, n, d);
    // ecart keeps the velocity part of the gap rate alone; the distance part o / dt is added
    // separately here and again in calcul_a_loc.
    for (int k = 0; k < d; ++k) gamma += (vit[k] - W[k]) * n[k];
    double o = lf::premiere(champs[2], i);
    if (o > 0.0 && o > borne) o = borne;
    double P = 0.0, D = 0.0;
    partiePositive(gamma + o / dt, a, P, D);
    for (int k = 0; k < d; ++k)
      if (!estImpose(i, k)) b_loc[i * bs + k] += eps * omega * n[k] * (D * s - P);
  }
}

// The slope D is recomputed from the stored ecart, so the cap on o must stay identical to the one
// in calcul_b_loc. If the two differed, the matrix would no longer be the derivative of the force
// on the right-hand side.
void SFLContactUniPenNodal::calcul_a_loc()
{
  if (!faceActive) return;
  const int d = nbNoeudsLigne - 1, m = d, nn = nbNoeudsLigne, bs = blockSize;
  const double eps = lf::premiere(champs[0]), dt = lf::premiere(champs[5]), a = lf::premiere(champs[7]);
  verifiePasDeTemps(dt, nomType, 5);
  const double borne = dt * lf::premiere(champs[8]) * lf::premiere(champs[9]);
  for (int i = 0; i < m; ++i) {
    if (lf::premiere(champs[1], i) == 0.0) continue;
    double o = lf::premiere(champs[2], i);
    if (o > 0.0 && o > borne) o = borne;
    double P = 0.0, D = 0.0;
    partiePositive(ecart[static_cast<std::size_t>(i)] + o / dt, a, P, D);
    const double* n = lf::noeud(champs[4], i);
    for (int k = 0; k < d; ++k)
      for (int l = 0; l < d; ++l)
        if (!estImpose(i, k) && !estImpose(i, l))
          lf::entree(a_loc, nn, bs, i, k, i, l) += eps * poids[static_cast<std::size_t>(i)] * D * n[k] * n[l];
  }
}

// ---------------------------------------------------------------- BiPenNorMulti

SFLContactBiPenNorMulti::SFLContactBiPenNorMulti(Exemplaire e) : SolveurFrontiereLocal(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

void SFLContactBiPenNorMulti::initialise(int d, int nn)
{
  initialiseFace(d, nn, true, 3);
  regleFace = TablesP1::regle(d - 1, 3, nomType);
  nbPointsFace = regleFace->donneNbPoints();
  phiFace.assign(static_cast<std::size_t>((nn - 1) * nbPointsFace), 0.0);
  TablesP1::valeursBase(nn - 1, *regleFace, phiFace.data());
}

// Field 2 packs several normals per node, one after the other: in dimension 3, six components mean
// two normals, and seven end the run. nbNormales is derived again for each face.
int SFLContactBiPenNorMulti::set_parametres(Simplex* f, int nbChamps, SimplexChamp** v, TabCL* tab)
{
  const int d = nbNoeudsLigne - 1;
  lf::verifieChamps(nomType, nbChamps, v, 3, {2}, d);
  const int nc = v[2]->getNbComposantes();
  // A normal cut short would read the next normal's components.
  if (nc % d != 0)
    ErreurFatale("Erreur : %s : le champ des normales a %d composantes, un multiple de %d est attendu\n",
                 nomType.c_str(), nc, d);
  nbNormales = nc / d;
  initialise_a_b_loc();
  setSimplex(f, tab);
  faceActive = false;
  for (int c = 0; c < 3; ++c) champs[c] = v[c];
  return 0;
}

void SFLContactBiPenNorMulti::calcul_a_loc()
{
  if (!faceActive) return;
  const int d = nbNoeudsLigne - 1, m = d, nn = nbNoeudsLigne, bs = blockSize;
  const double eps = lf::premiere(champs[0]);
  for (int j = 0; j < m; ++j) {
    // A node with even one imposed component is left out entirely, whereas the point and nodal
    // laws above drop only the imposed components.
    bool impose = false;
    for (int k = 0; k < d; ++k) impose = impose || estImpose(j, k);
    if (impose) continue;
    double s1 = 0.0, s2 = 0.0;
    for (int q = 0; q < nbPointsFace; ++q) {
      const double N = phiFace[static_cast<std::size_t>(j * nbPointsFace + q)];
      s1 += regleFace->donnePoids(q) * N;
      s2 += regleFace->donnePoids(q) * N * N;
    }
    // Normal p starts at component p * d. Summing n n^T over the normals penalises the node along
    // every direction they span, so two independent normals in dimension 3 leave it free along one
    // line.
    for (int p = 0; p < nbNormales; ++p) {
      const double* n = lf::noeud(champs[2], j) + p * d;
      for (int k = 0; k < d; ++k)
        for (int l = 0; l < d; ++l) lf::entree(a_loc, nn, bs, j, k, j, l) += eps * mesureFace * s1 * s2 * n[k] * n[l];
    }
  }
}

// ---------------------------------------------------------------- BiPenNodalMultiCorps

SFLContactBiPenNodalMultiCorps::SFLContactBiPenNodalMultiCorps(Exemplaire e) : SolveurFrontiereLocal(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

// Kind 1 selects the face rows whose last slot holds a node of another body. beta therefore has nn
// slots, one more than the face has nodes.
void SFLContactBiPenNodalMultiCorps::initialise(int d, int nn)
{
  initialiseFace(d, nn, true, 5);
  type = 1;
  beta.assign(static_cast<std::size_t>(nn), 0.0);
}

int SFLContactBiPenNodalMultiCorps::set_parametres(Simplex* f, int nbChamps, SimplexChamp** v, TabCL* tab)
{
  lf::verifieChamps(nomType, nbChamps, v, 5, {3}, nbNoeudsLigne - 1);
  // calcul_b_loc reads the coordinates of all the row's nodes, including the last, so a row
  // without them is refused. The test comes before setSimplex, hence simplexVolumique must already
  // describe this row at the call.
  if (simplexVolumique == nullptr || simplexVolumique->getNbNoeuds() != nbNoeudsLigne)
    ErreurFatale("Erreur : %s : ligne de face sans ses %d sommets\n", nomType.c_str(), nbNoeudsLigne);
  initialise_a_b_loc();
  setSimplex(f, tab);
  faceActive = false;
  for (int c = 0; c < 5; ++c) champs[c] = v[c];
  return 0;
}

// Only the indicator of the last node N decides whether the row acts. The right-hand side and the
// matrix share the row coefficients, so together they penalise one scalar, the relative normal
// velocity between N and its projection.
void SFLContactBiPenNodalMultiCorps::calcul_b_loc()
{
  const int nn = nbNoeudsLigne, N = nn - 1, d = N, bs = blockSize;
  faceActive = lf::drapeauActif(lf::premiere(champs[1], N));
  if (!faceActive) return;
  // The slave's projection on the face's plane, and its weights there.
  double tampon[3] = {};
  const double* nu = face->normaleUnitaire(tampon);
  const double* xs = simplexVolumique->donneNoeud(N);
  const double* x0 = simplexVolumique->donneNoeud(0);
  double h = 0.0;
  // h is the signed distance from N to the face's plane. Reversing nu reverses h as well, so the
  // projected point does not depend on the orientation of the face.
  for (int k = 0; k < d; ++k) h += (xs[k] - x0[k]) * nu[k];
  double xp[3] = {};
  for (int k = 0; k < d; ++k) xp[k] = xs[k] - h * nu[k];
  std::fill(beta.begin(), beta.end(), 0.0);
  lf::coordonneesSurFace(face, d, xp, beta.data());
  // Slot N is not a face node, so it must carry no barycentric weight.
  beta[static_cast<std::size_t>(N)] = 0.0;
  const double eps = lf::premiere(champs[0]), dt = lf::premiere(champs[4]);
  const double f = std::max(lf::premiere(champs[2], N), 0.0);
  // Only a penetration divides by the step.
  if (f > 0.0) verifiePasDeTemps(dt, nomType, 4);
  // The penalty aims at a relative normal velocity of -0.96 f / dt, which removes 96 % of the
  // penetration in one step: f = 0.01 and dt = 0.1 give -0.096. Without penetration l is 0, but
  // the matrix still holds the relative normal velocity near zero.
  const double l = f > 0.0 ? eps * (0.96 * f) / dt : 0.0;
  const double* n = lf::noeud(champs[3], N);
  for (int i = 0; i < nn; ++i)
    for (int k = 0; k < d; ++k)
      if (!estImpose(i, k)) b_loc[i * bs + k] -= l * mesureFace * coefficient(i) * n[k];
}

// Relies on the state calcul_b_loc left for this row. Blocks with j >= i are summed first and the
// others are then mirrored from them, so the mirror loop has to come last.
void SFLContactBiPenNodalMultiCorps::calcul_a_loc()
{
  if (!faceActive) return;
  const int nn = nbNoeudsLigne, d = nn - 1, bs = blockSize;
  const double eps = lf::premiere(champs[0]);
  const double* n = lf::noeud(champs[3], nn - 1);
  for (int i = 0; i < nn; ++i)
    for (int j = i; j < nn; ++j) {
      const double c = eps * coefficient(i) * coefficient(j) * mesureFace;
      for (int k = 0; k < d; ++k)
        for (int l = 0; l < d; ++l)
          if (!estImpose(i, k) && !estImpose(i, l)) lf::entree(a_loc, nn, bs, i, k, j, l) += c * n[k] * n[l];
    }
  // The lower blocks copy the upper ones entry by entry, masks included.
  for (int i = 0; i < nn; ++i)
    for (int j = 0; j < i; ++j)
      for (int k = 0; k < d; ++k)
        for (int l = 0; l < d; ++l) lf::entree(a_loc, nn, bs, i, k, j, l) = lf::entree(a_loc, nn, bs, j, k, i, l);
}

// The prototype is a function-local static: the first call creates it, later calls do nothing, and
// it is never deleted, so it stays valid until the program ends. The other registration functions
// work the same way.
void enregistreSFLContactBiPenNodalMultiCorps()
{
  static SFLContactBiPenNodalMultiCorps* prototype = new SFLContactBiPenNodalMultiCorps(exemplaire);
  (void)prototype;
}

void enregistreSFLContactBiPen()
{
  static SFLContactBiPen* prototype = new SFLContactBiPen(exemplaire);
  (void)prototype;
}

void enregistreSFLContactBiPenNorMulti()
{
  static SFLContactBiPenNorMulti* prototype = new SFLContactBiPenNorMulti(exemplaire);
  (void)prototype;
}

void enregistreSFLContactBiPenNodal()
{
  static SFLContactBiPenNodal* prototype = new SFLContactBiPenNodal(exemplaire);
  (void)prototype;
}

void enregistreSFLContactUniPen()
{
  static SFLContactUniPen* prototype = new SFLContactUniPen(exemplaire);
  (void)prototype;
}

void enregistreSFLContactUniPenNodal()
{
  static SFLContactUniPenNodal* prototype = new SFLContactUniPenNodal(exemplaire);
  (void)prototype;
}
