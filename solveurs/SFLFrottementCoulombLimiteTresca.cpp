/*
 * Computes regularised friction forces and their derivative, for a face sliding on a given surface
 * velocity and for a face paired with a slave node. In both solvers set_parametres does the
 * physics: it decides whether the face takes part, finds the normal stress and the tangential
 * sliding velocity, and stores alpha and beta from loiCoulombLimiteTresca. calcul_b_loc and
 * calcul_a_loc only assemble that stored state, so they must follow set_parametres for the same
 * face. faceActive makes both return at once on a face that was left out.
 */
#include "solveurs/SFLFrottementCoulombLimiteTresca.h"

#include "solveurs/LecturesFace.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lf = lecturesface;

const std::string SFLFrottementCoulombLimiteTresca::nomType = "SFLFrottementCoulombLimiteTresca";
const std::string SFLFrottementMultiCorpsCoulombLimiteTresca::nomType = "SFLFrottementMultiCorpsCoulombLimiteTresca";

// s is the squared speed, not the speed. sigmaN is negative in compression: with mu = 0.1 and
// sigmaT = 100 sqrt(3) the cap is 20, so sigmaN = -150 gives tau = 15, sigmaN = -300 gives 20
// instead of 30, and a tensile sigmaN = 50 gives 0.
void loiCoulombLimiteTresca(double s, double mu, double p, double sigmaT, double sigmaN, double m, double tau0,
                            double kappa, double& alpha, double& beta)
{
  // eps2 keeps the power and the division finite at s = 0 when p < 1: with p = 0, r is at most 1 /
  // 0.01 = 100.
  const double racine3 = std::sqrt(3.0), eps2 = 0.01 * 0.01;
  if (sigmaT == 0.0) {
    const double tau = sigmaN == 0.0 ? 2.0 * mu * tau0 / racine3 : 2.0 * mu;
    alpha = std::max(tau, 0.0) * m;
    // alpha does not depend on s in this branch, so its derivative term vanishes.
    beta = 0.0;
    return;
  }
  const double tau = std::max(std::min(2.0 * mu * sigmaT / racine3, -mu * sigmaN), 0.0);
  const double r = std::pow(s + eps2, 0.5 * (p - 1.0));
  alpha = tau * m * (r + kappa);
  // beta comes from differentiating r with respect to the velocity: the factor 2 from s = |dv_t|^2
  // cancels the 1/2 of the exponent. With p = 1, r = 1 and beta = 0; with p < 1, beta is negative
  // or zero.
  beta = tau * m * r * (p - 1.0) / (s + eps2);
}

SFLFrottementCoulombLimiteTresca::SFLFrottementCoulombLimiteTresca(Exemplaire e) : SolveurFrontiereLocal(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

void SFLFrottementCoulombLimiteTresca::initialise(int d, int nn)
{
  // Runs before the three arrays are sized, as they hold one entry, or d, per point of the face
  // rule.
  initialiseFace(d, nn, true, 12);
  glissement.assign(static_cast<std::size_t>(nbPointsFace * d), 0.0);
  alpha.assign(static_cast<std::size_t>(nbPointsFace), 0.0);
  beta.assign(static_cast<std::size_t>(nbPointsFace), 0.0);
}

int SFLFrottementCoulombLimiteTresca::set_parametres(Simplex* f, int nbChamps, SimplexChamp** v, TabCL* tab)
{
  const int d = nbNoeudsLigne - 1;
  lf::verifieChamps(nomType, nbChamps, v, 12, {2, 11}, d);
  // The double loop below reads T up to index d * d - 1. The message counts fields from 1, so v[5]
  // is its number 6.
  if (v[5]->getNbComposantes() < d * d)
    ErreurFatale("Erreur : %s : le champ parametre 6 (tenseur des contraintes) a %d composantes, il en faut %d\n",
                 nomType.c_str(), v[5]->getNbComposantes(), d * d);
  initialise_a_b_loc();
  setSimplex(f, tab);
  // Cleared before the early return, otherwise a face left out would reuse the slip and
  // coefficients of the previous one.
  faceActive = false;
  const double mu = lf::premiere(v[6]);
  // Zero counts as non-negative. With d = 3, values -1, 0, 2 give 2 and the face takes part; -1,
  // -1, 2 give 1 and it does not.
  int positifs = 0;
  for (int i = 0; i < d; ++i) positifs += lf::premiere(v[3], i) >= 0.0;
  // A face in contact has exactly one vertex with a negative value.
  if (mu == 0.0 || positifs != d - 1) return 0;
  faceActive = true;
  // Some shapes fill the buffer, others hand out their own.
  const double* n = f->normaleUnitaire(normale);
  if (n != normale)
    for (int k = 0; k < d; ++k) normale[k] = n[k];
  const double* T = lf::noeud(v[5], 0);
  // One normal stress serves the whole face. It is quadratic in the normal, as is the tangential
  // projection below, so reversing the normal changes neither.
  double sigmaN = 0.0;
  for (int k = 0; k < d; ++k)
    for (int l = 0; l < d; ++l) sigmaN += normale[k] * T[k * d + l] * normale[l];
  const double p = lf::premiere(v[7]), sigmaT = lf::premiere(v[4]), tau0 = lf::premiere(v[9]),
               kappa = lf::premiere(v[10]);
  // U needs its own copy because both interpolations are handed the same tampon, and the second
  // may overwrite the first.
  double U[3];
  for (int q = 0; q < nbPointsFace; ++q) {
    const std::size_t qq = static_cast<std::size_t>(q);
    const double* w = poidsPointFace(q);
    const double* Ui = lf::interpole(v[2], w, tampon);
    for (int k = 0; k < d; ++k) U[k] = Ui[k];
    const double* V = lf::interpole(v[11], w, tampon);
    double* dvt = &glissement[qq * d];
    double dn = 0.0;
    for (int k = 0; k < d; ++k) {
      dvt[k] = U[k] - V[k];
      dn += dvt[k] * normale[k];
    }
    // A second pass, because dn must be complete before it is removed. With dv = (3, 4) and n =
    // (0, 1), dn = 4, the slip is (3, 0) and s = 9.
    double s = 0.0;
    for (int k = 0; k < d; ++k) {
      dvt[k] -= dn * normale[k];
      s += dvt[k] * dvt[k];
    }
    loiCoulombLimiteTresca(s, mu, p, sigmaT, sigmaN, mesureFace, tau0, kappa, alpha[qq], beta[qq]);
  }
  return 0;
}

void SFLFrottementCoulombLimiteTresca::calcul_b_loc()
{
  if (!faceActive) return;
  const int d = nbNoeudsLigne - 1, bs = blockSize;
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) {
      if (estImpose(i, j)) continue;
      double somme = 0.0;
      for (int q = 0; q < nbPointsFace; ++q)
        somme += regleFace->donnePoids(q) * alpha[static_cast<std::size_t>(q)] *
                 glissement[static_cast<std::size_t>(q * d + j)] * phiFace[static_cast<std::size_t>(i * nbPointsFace + q)];
      // The minus sign makes the force oppose the slip.
      b_loc[i * bs + j] = -mesureFace * somme;
    }
}

void SFLFrottementCoulombLimiteTresca::calcul_a_loc()
{
  if (!faceActive) return;
  const int d = nbNoeudsLigne - 1, nn = nbNoeudsLigne, bs = blockSize;
  for (int i = 0; i < d; ++i)
    for (int j = 0; j <= i; ++j)
      for (int k = 0; k < d; ++k)
        for (int l = 0; l < d; ++l) {
          // An imposed component drops out both as a row and as a column, which keeps the matrix
          // symmetric.
          if (estImpose(i, k) || estImpose(j, l)) continue;
          double somme = 0.0;
          for (int q = 0; q < nbPointsFace; ++q) {
            const std::size_t qq = static_cast<std::size_t>(q);
            const double* dvt = &glissement[qq * d];
            // The bracket is the derivative of alpha dv_t. With n = (0, 1) and a slip of (3, 0),
            // only entry (0, 0) survives, equal to alpha + 9 beta; the normal direction gets
            // nothing.
            somme += regleFace->donnePoids(q) * phiFace[static_cast<std::size_t>(i * nbPointsFace + q)] *
                     phiFace[static_cast<std::size_t>(j * nbPointsFace + q)] *
                     (((k == l ? 1.0 : 0.0) - normale[k] * normale[l]) * alpha[qq] + dvt[k] * dvt[l] * beta[qq]);
          }
          lf::entree(a_loc, nn, bs, i, k, j, l) += mesureFace * somme;
        }
  // Only blocks with j <= i were summed. The kernel is symmetric in k and l and phi_i phi_j in i
  // and j, so the remaining blocks follow from these.
  lf::copieBlocsInferieurs(a_loc, nn, bs, d, d);
}

void enregistreSFLFrottementCoulombLimiteTresca()
{
  static SFLFrottementCoulombLimiteTresca* prototype = new SFLFrottementCoulombLimiteTresca(exemplaire);
  (void)prototype;
}

// ---------------------------------------------------------------- between two bodies

SFLFrottementMultiCorpsCoulombLimiteTresca::SFLFrottementMultiCorpsCoulombLimiteTresca(Exemplaire e)
    : SolveurFrontiereLocal(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

void SFLFrottementMultiCorpsCoulombLimiteTresca::initialise(int d, int nn)
{
  initialiseFace(d, nn, true, 11);
  // Face kind 1 selects the rows that hold a face and its slave node.
  type = 1;
  phi.assign(static_cast<std::size_t>(nn), 0.0);
}

namespace {

// The mean of the first `nb` components over the face vertices of a value
// set given at the row's nodes, or its one value.
void moyenneFace(SimplexChamp* champ, int m, int nb, double* sortie)
{
  // A field with several nodes is averaged over the first m only, which leaves out the slave at
  // index m. With m = 3, values 3, 6, 9 and any slave value give 6.
  const int n = champ->getNbNoeuds() > 1 ? m : 1;
  for (int c = 0; c < nb; ++c) sortie[c] = 0.0;
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < nb; ++c) sortie[c] += lf::noeud(champ, i)[c] / n;
}

}  // namespace

int SFLFrottementMultiCorpsCoulombLimiteTresca::set_parametres(Simplex* f, int nbChamps, SimplexChamp** v,
                                                                 TabCL* tab)
{
  // The row holds d face vertices and the slave, so N is at once the dimension and the slave's
  // index.
  const int nn = nbNoeudsLigne, N = nn - 1, d = N;
  lf::verifieChamps(nomType, nbChamps, v, 11, {1, 2}, d);
  if (v[5]->getNbComposantes() < d * d)
    ErreurFatale("Erreur : %s : le champ parametre 6 (tenseur des contraintes) a %d composantes, il en faut %d\n",
                 nomType.c_str(), v[5]->getNbComposantes(), d * d);
  // The slave's position is read from this simplex at index N further down, so the row must carry
  // all its vertices.
  if (simplexVolumique == nullptr || simplexVolumique->getNbNoeuds() != nn)
    ErreurFatale("Erreur : %s : ligne de face sans ses %d sommets\n", nomType.c_str(), nn);
  initialise_a_b_loc();
  setSimplex(f, tab);
  faceActive = false;
  const double mu = lf::premiere(v[6]), a = lf::premiere(v[3], N);
  // Past this line a is strictly positive, which the division by a below relies on.
  if (!lf::drapeauActif(lf::premiere(v[0], N)) || mu == 0.0 || a <= 0.0) return 0;
  faceActive = true;
  double nF[3] = {};
  const double* n = f->normaleUnitaire(nF);
  if (n != nF)
    for (int k = 0; k < d; ++k) nF[k] = n[k];
  double T[9], sigmaT = 0.0;
  moyenneFace(v[5], d, d * d, T);
  moyenneFace(v[4], d, 1, &sigmaT);
  // The stress uses the face's normal nF, while the slip below is projected with the contact
  // normal nu; the two can differ.
  double sigmaN = 0.0;
  for (int k = 0; k < d; ++k)
    for (int l = 0; l < d; ++l) sigmaN += nF[k] * T[k * d + l] * nF[l];
  const double* xs = simplexVolumique->donneNoeud(N);
  const double* q = lf::noeud(v[1], N);
  double distance = 0.0;
  for (int k = 0; k < d; ++k) distance += (xs[k] - q[k]) * (xs[k] - q[k]);
  // The foot and the distance come from different computations: a mismatch
  // is reported on the process that meets it, and the face still counts.
  if (std::fabs(std::sqrt(distance) - std::fabs(a)) > 1e-10) std::printf("Diff de calcul de distance : bizarre...\n");
  // For a slave at (1, 0.2) with its foot at (1, 0) and a = 0.2, nu = (0, 1). When a is tiny the
  // quotient would be mostly rounding noise, hence the face's normal.
  for (int k = 0; k < d; ++k) normale[k] = std::fabs(a) > 1e-10 ? (xs[k] - q[k]) / a : nF[k];
  std::fill(phi.begin(), phi.end(), 0.0);
  lf::coordonneesSurFace(f, d, q, phi.data());
  // Snapping rounding noise to an exact 0 keeps a vertex that carries no weight out of the force
  // and the matrix.
  for (int i = 0; i < N; ++i)
    if (std::fabs(phi[static_cast<std::size_t>(i)]) < 1e-14) phi[static_cast<std::size_t>(i)] = 0.0;
  phi[static_cast<std::size_t>(N)] = 0.0;
  double dv[3] = {}, dn = 0.0, s = 0.0;
  // The weights of a point on the face sum to 1, so a common translation of both bodies gives no
  // slip. With phi = (0.25, 0.75), face velocities 4 and 0 and a slave at 2, dv = -1 + 2 = 1.
  for (int i = 0; i < nn; ++i) {
    const double* vi = lf::noeud(v[2], i);
    for (int k = 0; k < d; ++k) dv[k] += coefficient(i) * vi[k];
  }
  for (int k = 0; k < d; ++k) dn += dv[k] * normale[k];
  for (int k = 0; k < d; ++k) {
    glissement[k] = dv[k] - dn * normale[k];
    s += glissement[k] * glissement[k];
  }
  loiCoulombLimiteTresca(s, mu, lf::premiere(v[7]), sigmaT, sigmaN, mesureFace, lf::premiere(v[9]),
                         lf::premiere(v[10]), alpha, beta);
  return 0;
}

void SFLFrottementMultiCorpsCoulombLimiteTresca::calcul_b_loc()
{
  if (!faceActive) return;
  const int nn = nbNoeudsLigne, d = nn - 1, bs = blockSize;
  // The slave gets -alpha dv_t and the face vertices share the opposite force by their weights.
  // There is no sum over points: the slip is taken once, at the foot.
  for (int i = 0; i < nn; ++i)
    for (int j = 0; j < d; ++j) b_loc[i * bs + j] -= coefficient(i) * alpha * glissement[j];
}

void SFLFrottementMultiCorpsCoulombLimiteTresca::calcul_a_loc()
{
  if (!faceActive) return;
  const int nn = nbNoeudsLigne, d = nn - 1, bs = blockSize;
  for (int i = 0; i < nn; ++i)
    for (int j = 0; j <= i; ++j) {
      // The coefficient enters once through the relative velocity and once through the sharing of
      // the force, so block (i, j) scales with c_i c_j. Two face vertices with weights 0.25 and
      // 0.75 couple with +0.1875, the slave with the second one with -0.75.
      const double c = coefficient(i) * coefficient(j);
      for (int k = 0; k < d; ++k)
        for (int l = 0; l < d; ++l)
          lf::entree(a_loc, nn, bs, i, k, j, l) +=
              c * (((k == l ? 1.0 : 0.0) - normale[k] * normale[l]) * alpha + glissement[k] * glissement[l] * beta);
    }
  // The slave takes part in the copy too, hence nn nodes here.
  lf::copieBlocsInferieurs(a_loc, nn, bs, nn, d);
}

void enregistreSFLFrottementMultiCorpsCoulombLimiteTresca()
{
  // Built once, on the first call; the constructor hands nomType to the base class.
  static SFLFrottementMultiCorpsCoulombLimiteTresca* prototype =
      new SFLFrottementMultiCorpsCoulombLimiteTresca(exemplaire);
  (void)prototype;
}
