/*
 * Builds the local system of one implicit reinitialisation step for a level set on a P1 simplex.
 * initialise fixes the quadrature tables and sizes the work arrays; set_parametres then evaluates,
 * for each element, the velocity, source, reaction and two sets of upwinded tests. calcul_a_loc
 * and calcul_b_loc only combine these stored values, so they must follow set_parametres on the
 * same element. Both leave the system at zero when the element was marked as skipped.
 */
#include "solveurs/ReinitLevellerT.h"

#include "champs/simplex/SimplexChamp.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/TablesP1.h"
#include "solveurs/ValeursSommets.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/PasDeTemps.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

const std::string ReinitLevellerT::nomType = "ReinitLevellerT";

namespace {

// Below this, an element's measure or bounding-box side counts as zero.
constexpr double seuilReinitDegenere = 1e-16;
// Keeps the upwind weights finite where the advection vanishes.
constexpr double gardeReinitAmont = 1e-7;

// The first value of a scalar parameter (dt, beta, nu): P0 or P1.
double premiereValeurReinit(SimplexChamp* champ, int n, const char* quoi)
{
  // The layout is checked before the value is read, so an unsuitable field is reported under the
  // name given in quoi.
  TablesP1::verifieNoeudsP0P1(*champ, n, 1, ReinitLevellerT::nomType, quoi);
  return ValeursSommets::premiere(*champ, ReinitLevellerT::nomType, quoi);
}

}  // namespace

ReinitLevellerT::ReinitLevellerT(Exemplaire e) : SolveurMultiChamp(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

ReinitLevellerT::ReinitLevellerT(int dimension, int nbNoeuds, int nbParametres)
{
  initialise(dimension, nbNoeuds, nbParametres);
}

ReinitLevellerT::~ReinitLevellerT() = default;

int ReinitLevellerT::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int nbParametres = TablesP1::lireNbChampsParametres(b);
  // phi0, phi_n, psi, dt and beta are read on every element.
  TablesP1::verifieNbChampsParametres(nbParametres, 5, nomType);
  return initialise(dimension, nbNoeuds, nbParametres);
}

int ReinitLevellerT::initialise(int dimension, int nbNoeuds, int nbParametres)
{
  if (dimension < 1 || dimension > 3 || nbNoeuds != dimension + 1)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : elements P1 seulement, pas %d noeuds en dimension %d\n",
                         nomType.c_str(), nbNoeuds, dimension);
  d = dimension;
  n = nbNoeuds;
  const int un[] = {1};
  setChamps(1, un);
  setBlockSize(1);
  setTaille(n, n);
  setSymetrique(0);
  setEntite(0);
  setResolution(4, -1);
  alloue_a_b_loc();
  // One zero option per parameter field; a negative count is treated as none.
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(nbParametres, 0)), 0);
  setOptionsChamps(static_cast<int>(zeros.size()), zeros.data());

  // Needs d and n, set above, and chooses the degree-2 rule (k + 1 with k = 1). It also sizes
  // every array that depends on mR.
  changeRegleSecondMembre(1);
  regleCentre = TablesP1::regle(d, 1, nomType);
  regle3 = TablesP1::regle(d, 3, nomType);
  m3 = regle3->donneNbPoints();
  N3.assign(static_cast<std::size_t>(n * m3), 0.0);
  TablesP1::valeursBase(n, *regle3, N3.data());
  gradRef.assign(static_cast<std::size_t>(n * d), 0.0);
  // P1 gradients are constant, so the single evaluation at the centroid rule serves the whole
  // element.
  TablesP1::gradientsReference(d, *regleCentre, gradRef.data());

  const auto dd = static_cast<std::size_t>(d), nn = static_cast<std::size_t>(n);
  grad.assign(nn * dd, 0.0);
  gradPhi0.assign(dd, 0.0);
  normale.assign(dd, 0.0);
  psi3.assign(static_cast<std::size_t>(m3), 0.0);
  phi03.assign(psi3.size(), 0.0);
  F.assign(psi3.size(), 0.0);
  D.assign(psi3.size(), 0.0);
  // Sized from N3, so the degree-3 basis table has to be built before this point.
  Wp.assign(N3.size(), 0.0);
  A.assign(nn * nn, 0.0);
  b.assign(nn, 0.0);
  amont.assign(nn, 0.0);
  return 0;
}

// Replaces the rule of the time and advection terms together with all arrays indexed by its
// points. Their element values are reset to zero, so set_parametres must run again before a system
// is computed. The degree-3 source rule is untouched.
void ReinitLevellerT::changeRegleSecondMembre(int k)
{
  regleR = TablesP1::regle(d, k + 1, nomType);
  mR = regleR->donneNbPoints();
  NR.assign(static_cast<std::size_t>(n * mR), 0.0);
  TablesP1::valeursBase(n, *regleR, NR.data());
  const auto m = static_cast<std::size_t>(mR);
  phin.assign(m, 0.0);
  psiR.assign(m, 0.0);
  U.assign(m * static_cast<std::size_t>(d), 0.0);
  W.assign(NR.size(), 0.0);
}

int ReinitLevellerT::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL*)
{
  initialise_a_b_loc();
  // Set before any early return, so that calcul_a_loc and calcul_b_loc add nothing and the freshly
  // initialised system stays as it is.
  saute = true;
  if (nbChamps < 5)
    ErreurFatale("Erreur : %s : %d champs parametres, il en faut au moins 5\n", nomType.c_str(), nbChamps);
  // A tetrahedron's measure has the sign of its vertex order; the system has not.
  mesure = std::fabs(element->calculMesure(nullptr));
  h = element->tailleBoiteMin();
  // Leaving here avoids inverting a degenerate Jacobian, and guarantees a non-zero h for the
  // smoothed signs, which divide by sqrt(h^2 + psi^2).
  if (mesure < seuilReinitDegenere || h < seuilReinitDegenere) return 0;
  saute = false;

  element->calculJacobienInverse();
  TablesP1::gradientsReels(*element, 1, gradRef.data(), grad.data());

  const double dt = premiereValeurReinit(valeurs[3], n, "dt");
  verifiePasDeTemps(dt, nomType, 3, true);
  inverseDt = dt == 0.0 ? 0.0 : 1.0 / dt;
  beta = premiereValeurReinit(valeurs[4], n, "beta");
  // alpha = 0.1 h / beta: a scale that is not positive has no profile.
  if (!(beta > 0.0))
    ErreurFatale("Erreur : %s : le parametre beta (champ parametre 4) vaut %g, il doit etre positif\n",
                 nomType.c_str(), beta);
  // With h = 0.5 and beta = 2, alpha is 0.1 * 0.5 / 2 = 0.025.
  const double alpha = 0.1 * h / beta;
  nu = nbChamps > 5 ? premiereValeurReinit(valeurs[5], n, "nu") : 0.0;

  // Gradient of phi0 (zero for an element-wise value).
  // Every value set read at the nodes or the points: P0 or P1 only.
  const char* noms[] = {"phi0", "phi_n", "psi"};
  for (int j = 0; j < 3; ++j) TablesP1::verifieNoeudsP0P1(*valeurs[j], n, 1, nomType, noms[j]);
  std::fill(gradPhi0.begin(), gradPhi0.end(), 0.0);
  // Differences to node 0: a constant phi0 has exactly zero gradient, so
  // that U and n vanish and the upwind weights with them.
  if (valeurs[0]->getNbNoeuds() > 1) {
    std::array<double, 4> phi0{};
    ValeursSommets::auxSommets(*valeurs[0], n, 1, nomType, "phi0", phi0.data());
    // Leaving out node 0 loses nothing, because the basis gradients sum to zero. On a 1D element
    // of length 0.5 with phi0 = 1 and 2, the difference 1 times the gradient 2 gives a slope of 2.
    for (int i = 1; i < n; ++i) {
      const double v = phi0[static_cast<std::size_t>(i)] - phi0[0];
      for (int k = 0; k < d; ++k) gradPhi0[k] += v * grad[i * d + k];
    }
  }
  double normeG = 0.0;
  for (double g : gradPhi0) normeG += g * g;
  normeG = std::sqrt(normeG);
  // A zero gradient gives delta = alpha, which is positive, so the divisions below stay finite; a
  // unit gradient gives delta = 1. With alpha = 0.025 and a norm of 2, delta is 1.975 and the
  // normalised gradient has length about 1.013.
  const double delta = alpha + (1.0 - alpha) * normeG;

  TablesP1::valeursAuxPoints(*valeurs[1], *regleR, mR, 1, nomType, "phi_n", phin.data());
  TablesP1::valeursAuxPoints(*valeurs[2], *regleR, mR, 1, nomType, "psi", psiR.data());
  // grad phi0 is constant on the element, so n and delta are the same at
  // every point.
  for (int k = 0; k < d; ++k) normale[k] = gradPhi0[k] / delta;
  for (int g = 0; g < mR; ++g) {
    // The smoothed sign is 0 on the zero level of psi and about 0.707 where psi = h, so the
    // velocity fades out towards the interface.
    const double S = psiR[g] / std::sqrt(h * h + psiR[g] * psiR[g]);
    for (int k = 0; k < d; ++k) U[g * d + k] = S * gradPhi0[k] / delta;
  }

  TablesP1::valeursAuxPoints(*valeurs[2], *regle3, m3, 1, nomType, "psi", psi3.data());
  TablesP1::valeursAuxPoints(*valeurs[0], *regle3, m3, 1, nomType, "phi0", phi03.data());
  const double beta2 = beta * beta;
  // With h = 0.5, beta = 2 and psi = phi0 = 0.25, S is about 0.447 and B = 0.75, giving F of about
  // 0.335 and D of about 0.744. Where |phi0| = 1 / beta, B is zero and both terms vanish.
  for (int q = 0; q < m3; ++q) {
    const double S = psi3[q] / std::sqrt(h * h + psi3[q] * psi3[q]);
    const double B = 1.0 - beta2 * phi03[q] * phi03[q];
    F[q] = S * std::fabs(B);
    D[q] = 2.0 * S * beta2 * phi03[q] * B / std::sqrt(h * h + B * B);
  }

  // Upwind weights of the advection and time terms.
  double Z = gardeReinitAmont;
  // The sum over the points is not weighted by the rule; only its size relative to Z matters. Z
  // collects the absolute values of all nodes, so each shift amont[i] / Z stays below 1 in
  // magnitude.
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int g = 0; g < mR; ++g)
      for (int k = 0; k < d; ++k) s += grad[i * d + k] * U[g * d + k];
    amont[i] = s;
    Z += std::fabs(s);
  }
  // W must be complete before the source weights are computed, because amont is overwritten for
  // them.
  for (int i = 0; i < n; ++i)
    for (int g = 0; g < mR; ++g) W[i * mR + g] = NR[i * mR + g] + amont[i] / Z;

  // Upwind weights of the source terms, along n.
  double Zp = gardeReinitAmont;
  double signes = 0.0;
  // The normal and the basis gradients are constant on the element, so the sum over the degree-3
  // points reduces to this one factor. Points on both sides of the zero level of phi0 partly
  // cancel, which weakens the upwinding there.
  for (int q = 0; q < m3; ++q) signes += phi03[q] / std::sqrt(h * h + phi03[q] * phi03[q]);
  for (int i = 0; i < n; ++i) {
    double gn = 0.0;
    for (int k = 0; k < d; ++k) gn += grad[i * d + k] * normale[k];
    amont[i] = signes * gn;
    Zp += std::fabs(amont[i]);
  }
  for (int i = 0; i < n; ++i)
    for (int q = 0; q < m3; ++q) Wp[i * m3 + q] = N3[i * m3 + q] + amont[i] / Zp;
  return 0;
}

void ReinitLevellerT::calcul_a_loc()
{
  if (saute) return;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // Advection, then time, both on the degree-2 rule.
      double advection = 0.0, temps = 0.0;
      for (int g = 0; g < mR; ++g) {
        double uGrad = 0.0;
        for (int k = 0; k < d; ++k) uGrad += U[g * d + k] * grad[j * d + k];
        const double wW = regleR->donnePoids(g) * W[i * mR + g];
        advection += wW * uGrad;
        temps += wW * NR[j * mR + g];
      }
      // The implicit part of D (phi0 - phi), moved to the left with a plus sign; calcul_b_loc
      // carries the matching D phi0 with the same tests Wp.
      double source = 0.0;
      for (int q = 0; q < m3; ++q) source += regle3->donnePoids(q) * D[q] * Wp[i * m3 + q] * N3[j * m3 + q];
      double diffusion = 0.0;
      for (int k = 0; k < d; ++k) diffusion += grad[i * d + k] * grad[j * d + k];
      // The diffusion integrand is constant, so it needs no point sum and takes only the factor
      // mesure. With inverseDt = 0 the time term drops out.
      A[i * n + j] = mesure * (advection + inverseDt * temps + source + nu * diffusion);
    }
  ajoute_bloc_a_loc(0, 0, A.data(), 0, 0);
}

void ReinitLevellerT::calcul_b_loc()
{
  if (saute) return;
  for (int i = 0; i < n; ++i) {
    double temps = 0.0;
    // Uses the same tests W and the same rule as the time term of the matrix; changing one side
    // alone would make the step inconsistent with phi_n.
    for (int g = 0; g < mR; ++g) temps += regleR->donnePoids(g) * W[i * mR + g] * phin[g];
    double source = 0.0;
    // F is the explicit source, while D phi0 balances the reaction in the matrix: where phi equals
    // phi0 the two D terms cancel and only F acts.
    for (int q = 0; q < m3; ++q) source += regle3->donnePoids(q) * Wp[i * m3 + q] * (F[q] + D[q] * phi03[q]);
    b[i] = mesure * (inverseDt * temps + source);
  }
  ajoute_bloc_b_loc(0, b.data());
}

void enregistreReinitLevellerT()
{
  // Repeated calls keep the one prototype built the first time.
  static ReinitLevellerT* prototype = new ReinitLevellerT(exemplaire);
  (void)prototype;
}
