/*
 * These element functionals carry out the steps of an explicit thermomechanical computation:
 * stresses, strain corrections, heat conduction, nodal forces and temperature-dependent hardening.
 * Each calcule fetches its numbered parameter sets, checks their sizes, computes in local
 * variables and writes its solution sets. Conduction and internal forces share the shape-function
 * gradients, which must be preceded by the coordinate checks. The elastoplastic return is the
 * longest path: it stores its elastic coefficients, time step and trial stress in members, because
 * the residual and tangent helpers read them there. Tensors are stored row by row, entry (i, j) at
 * i * d + j.
 */
#include "fonctionnels/FonctionnelsExplicites.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Simplex.h"
#include "materiaux/fibres/IndicesTenseurs.h"
#include "solveurs/TablesP1.h"
#include "solveurs/mecanique/LoisThermiquesExplicites.h"
#include "utilitaires/Messages.h"
#include "utilitaires/PasDeTemps.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace nuv {

namespace {
namespace ssfExplicites {

// Turns the norm of a deviator into its von Mises equivalent: eq = sqrt(3/2) |s|.
const double racine15 = std::sqrt(1.5);
// Turns the norm of a plastic strain increment into the equivalent plastic strain increment.
const double racine23 = std::sqrt(2.0 / 3.0);

using fibres::kronecker;

// At least `attendu` components in parameter set k.
const SimplexChampDefaut& exigeParametre(const SimplexChampDefaut& jeu, int attendu, const char* classe, int k)
{
  // Handing the checked set back lets callers chain the read of its values onto the check.
  if (jeu.donneTailleBloc() < attendu)
    ErreurFatale("Erreur : le fonctionnel %s lit %d composantes du champ parametre %d, qui en a %d\n", classe,
                 attendu, k, jeu.donneTailleBloc());
  return jeu;
}

// A set read or written at `noeuds` nodes holds them (an element set has
// one slot that every node shares).
void exigeNoeuds(const SimplexChampDefaut& jeu, int noeuds, const char* classe, const char* genre, int k)
{
  const int stockes = jeu.donneNbNoeudsStockes();
  if (stockes != 1 && stockes < noeuds)
    ErreurFatale("Erreur : le fonctionnel %s utilise %d noeuds du champ %s %d, qui en a %d\n", classe, noeuds, genre,
                 k, stockes);
}

// Lame coefficients of an elastic-law vector of code 1 or 2; false for
// another code.
bool lame(const SimplexChampDefaut& loi, double& lambda, double& mu)
{
  const double* v = loi.getValeursNoeud(0);
  // Code 1 stores mu before lambda, the reverse of this function's output order.
  if (v[0] == 1.0) {
    mu = v[1];
    lambda = v[2];
    return true;
  }
  // Code 2 holds Young's modulus and Poisson's ratio. E = 200 and nu = 0.25 give lambda = 50 /
  // (1.25 * 0.5) = 80 and mu = 200 / 2.5 = 80. The formula for lambda divides by 1 - 2 nu, so nu =
  // 0.5 has no finite value.
  if (v[0] == 2.0) {
    const double E = v[1], nu = v[2];
    lambda = E * nu / ((1.0 + nu) * (1.0 - 2.0 * nu));
    mu = E / (2.0 * (1.0 + nu));
    return true;
  }
  // Neither output has been assigned at this point, so a caller must not use them after a false
  // return.
  return false;
}

// The gradients G[m * 3 + j] of the linear shape functions of nodes 0 to d
// of the element whose node coordinates (d components) are `coordonnees`.
// A flat element (zero Jacobian) ends the run naming the functional.
void gradientsFonctionsForme(const Simplex& element, const SimplexChampDefaut& coordonnees, int d, double* G,
                             const char* classe)
{
  double J[9] = {0}, Ji[9] = {0};
  // Reference gradient of node m along axis i: -1 for node 0, delta(m, i + 1).
  const double* x0 = coordonnees.getValeursNoeud(0);
  // Row i of J is the edge from node 0 to node i + 1, packed with stride d, whereas G keeps a
  // stride of 3 for any d.
  for (int i = 0; i < d; ++i) {
    const double* xi = coordonnees.getValeursNoeud(i + 1);
    for (int j = 0; j < d; ++j) J[i * d + j] = xi[j] - x0[j];
  }
  double det = J[0];
  if (d == 1)
    Ji[0] = 1.0 / J[0];
  else
    det = TablesP1::inversePetite(d, J, Ji);
  // G(m, j) = sum_i Ji(j, i) g(m, i), g the reference gradients.
  for (int j = 0; j < d; ++j) {
    // The shape functions sum to one, so their gradients sum to zero and node 0 takes minus the
    // sum of the others. For the triangle (0,0), (2,0), (0,4), node 1 gets (0.5, 0), node 2 gets
    // (0, 0.25) and node 0 gets (-0.5, -0.25).
    double somme = 0.0;
    for (int i = 0; i < d; ++i) {
      G[(i + 1) * 3 + j] = Ji[j * d + i];
      somme += Ji[j * d + i];
    }
    G[j] = -somme;
  }
  // Repacked without the columns j >= d, which are not filled in G when d is below 3.
  double gradients[12];
  for (int m = 0; m <= d; ++m)
    for (int j = 0; j < d; ++j) gradients[m * d + j] = G[m * 3 + j];
  TablesP1::verifieNonDegenere(element, std::fabs(det), gradients, (d + 1) * d, classe);
}

// The node coordinates of the gradient functionals: d components, d the
// element's dimension (1 to 3), at nodes 0 to d.
int dimensionCoordonnees(const Simplex& element, const SimplexChampDefaut& coordonnees, const char* classe)
{
  // Call this before gradientsFonctionsForme, which reads nodes 0 to d without checking them and
  // whose local arrays have room for three dimensions at most.
  const int d = coordonnees.getNbComposantes();
  if (d < 1 || d > 3 || coordonnees.donneTailleBloc() < d || d != element.getDimension())
    ErreurFatale("Erreur : le fonctionnel %s attend des coordonnees de %d composantes (la dimension de l'element), "
                 "le champ parametre 0 en a %d\n",
                 classe, element.getDimension(), d);
  exigeNoeuds(coordonnees, d + 1, classe, "parametre", 0);
  if (coordonnees.donneNbNoeudsStockes() == 1)
    ErreurFatale("Erreur : le fonctionnel %s attend les coordonnees aux noeuds (champ P1) au champ parametre 0\n",
                 classe);
  return d;
}

// A solution written node by node: one value per node, not an element set
// whose single slot every node would overwrite.
SimplexChampDefaut& exigeSolutionAuxNoeuds(SimplexChampDefaut& jeu, int noeuds, const char* classe, int k)
{
  if (jeu.donneNbNoeudsStockes() < noeuds)
    ErreurFatale("Erreur : le fonctionnel %s ecrit une valeur a chacun des %d noeuds du champ solution %d, qui en "
                 "a %d\n",
                 classe, noeuds, k, jeu.donneNbNoeudsStockes());
  return jeu;
}

} // namespace ssfExplicites
} // namespace

// -- Prandtl-Reuss return -------------------------------------------------------

double SsfContraintesExpliciteEVP::calculeSigma0(double eps, double vitesse, const double* h)
{
  // Flow stress for a hardening vector h whose first entry is the law code: 0 linear, 1 power law
  // in strain and rate, 4 power law in strain with a logarithmic rate factor. With h = {0, 100,
  // 50, 2}, a strain of 0.1 and a rate of 3 give 100 + 5 + 6 = 111. In code 4 a zero rate gives
  // log(1) = 0, hence a factor of 1. The two derivatives below must follow any change made here,
  // or the Newton iteration loses its exact tangent.
  if (h[0] == 0.0) return h[1] + h[2] * eps + h[3] * vitesse;
  if (h[0] == 1.0) return h[1] * std::pow(eps + h[4], h[2]) * std::pow(vitesse, h[3]);
  if (h[0] == 4.0) return h[1] * std::pow(eps + h[4], h[2]) * (1.0 + h[3] * std::log((vitesse + h[5]) / h[5]));
  return 0.0;
}

double SsfContraintesExpliciteEVP::deriveeSigma0Deformation(double eps, double vitesse, const double* h)
{
  // Partial derivative at fixed rate, one line for each law of calculeSigma0; another code gives
  // 0, like the flow stress itself.
  if (h[0] == 0.0) return h[2];
  if (h[0] == 1.0) return h[1] * h[2] * std::pow(eps + h[4], h[2] - 1.0) * std::pow(vitesse, h[3]);
  if (h[0] == 4.0)
    return h[1] * h[2] * std::pow(eps + h[4], h[2] - 1.0) * (1.0 + h[3] * std::log((vitesse + h[5]) / h[5]));
  return 0.0;
}

double SsfContraintesExpliciteEVP::deriveeSigma0Vitesse(double eps, double vitesse, const double* h)
{
  // Partial derivative at fixed strain. For code 4 the derivative of log((v + h[5]) / h[5]) is 1 /
  // (v + h[5]), so the reference rate h[5] cancels from the inner quotient.
  if (h[0] == 0.0) return h[3];
  if (h[0] == 1.0) return h[1] * h[3] * std::pow(eps + h[4], h[2]) * std::pow(vitesse, h[3] - 1.0);
  if (h[0] == 4.0) return h[1] * std::pow(eps + h[4], h[2]) * h[3] / (vitesse + h[5]);
  return 0.0;
}

// Gap between the equivalent stress left after a plastic multiplier deltaLambda and the flow
// stress at the given strain and rate; the return looks for its zero. DevSigmaTrialEq and mu must
// already belong to the current element.
double SsfContraintesExpliciteEVP::residuPrandtlReuss(double deltaLambda, double eps, double vitesse,
                                                      const double* h) const
{
  // (1 - 2 mu dl sqrt(1.5) / sbar) sbar, written without the division.
  return DevSigmaTrialEq - 2.0 * mu * deltaLambda * ssfExplicites::racine15 - calculeSigma0(eps, vitesse, h);
}

double SsfContraintesExpliciteEVP::tangentePrandtlReuss(double eps, double vitesse, const double* h) const
{
  // Derivative of the residual with respect to the multiplier, by the chain rule: the strain moves
  // by sqrt(2/3) per unit of multiplier and the rate by sqrt(2/3) / dt. It therefore needs a
  // nonzero dt. A return of 0 tells the caller to stop iterating.
  const double T = -2.0 * mu * ssfExplicites::racine15 -
                   ssfExplicites::racine23 * deriveeSigma0Deformation(eps, vitesse, h) -
                   ssfExplicites::racine23 * deriveeSigma0Vitesse(eps, vitesse, h) / dt;
  if (T == 0.0) {
    std::printf("Attention, tangentes nulles dans la résolution de prandtl-reuss!! \n");
    return 0.0;
  }
  return T;
}

void SsfContraintesExpliciteEVP::calcule() { retourPrandtlReuss(); }

// Radial return for one element: assume an elastic step, compare the trial equivalent stress with
// the flow stress, and if it is exceeded solve for the plastic multiplier by Newton's method. Both
// branches fill the stress, plastic strain and rate, equivalent strain and rate, and flow stress;
// the damping term is added afterwards. The time step is checked in the plastic branch, where it
// divides.
void SsfContraintesExpliciteEVP::retourPrandtlReuss()
{
  const int d = simplex->getDimension(), dd = d * d;
  const double* eps = ssfExplicites::exigeParametre(parametre(0), dd, nomClasse, 0).getValeursNoeud(0);
  const double* vitesseEps = ssfExplicites::exigeParametre(parametre(1), dd, nomClasse, 1).getValeursNoeud(0);
  const double* epsP = ssfExplicites::exigeParametre(parametre(2), dd, nomClasse, 2).getValeursNoeud(0);
  parametre(3);
  const double epsInit = parametre(4).getValeursNoeud(0)[0];
  const double vitesseInit = parametre(5).getValeursNoeud(0)[0];
  const SimplexChampDefaut& loiElastique = ssfExplicites::exigeParametre(parametre(6), 3, nomClasse, 6);
  const SimplexChampDefaut& ecrouissage = parametre(7);
  const double* h = ecrouissage.getValeursNoeud(0);
  // The law code decides how many entries the flow stress reads: up to h[4] for code 1, h[5] for
  // code 4 and h[3] for code 0.
  ssfExplicites::exigeParametre(ecrouissage, h[0] == 1.0 ? 5 : h[0] == 4.0 ? 6 : h[0] == 0.0 ? 4 : 1, nomClasse, 7);
  dt = parametre(8).getValeursNoeud(0)[0];
  parametre(9);
  beta = parametre(10).getValeursNoeud(0)[0];

  double* sigma = solution(0, dd).getValeursNoeud(0);
  double* pression = solution(1).getValeursNoeud(0);
  double* epsPFin = solution(2, dd).getValeursNoeud(0);
  double* vitesseEpsP = solution(3, dd).getValeursNoeud(0);
  double* epsBarre = solution(4).getValeursNoeud(0);
  double* vitesseBarre = solution(5).getValeursNoeud(0);
  double* Sigma0 = solution(6).getValeursNoeud(0);

  // Every element names its own law: coefficients kept from another element
  // would make the stresses depend on the order elements are met in.
  if (!ssfExplicites::lame(loiElastique, lambda, mu))
    ErreurFatale("Erreur : le fonctionnel %s : loi elastique de code %g inconnu (1 : mu, lambda ; 2 : E, nu)\n",
                 nomClasse, loiElastique.getValeursNoeud(0)[0]);

  // Scratch tensors of the element: trial stress and trial deviator.
  double sigmaTrial[9], s[9];
  double t = 0.0;
  for (int i = 0; i < d; ++i) t += eps[i * d + i];
  // Pressure is minus the bulk modulus times the volume strain, so it is positive in compression.
  // With lambda = 1, mu = 1.5 and t = 0.03 the modulus is 2 and p = -0.06.
  const double p = -((3.0 * lambda + 2.0 * mu) / 3.0) * t;
  pression[0] = p;
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) {
      const int k = i * d + j;
      sigmaTrial[k] = 2.0 * mu * (eps[k] - epsP[k]) + ssfExplicites::kronecker(i, j) * lambda * t;
      // Adding the pressure on the diagonal removes the spherical part of the trial stress, since
      // p carries the opposite sign.
      s[k] = sigmaTrial[k] + ssfExplicites::kronecker(i, j) * p;
    }
  const double sigma0Debut = calculeSigma0(epsInit, vitesseInit, h);
  double somme = 0.0;
  for (int k = 0; k < dd; ++k) somme += s[k] * s[k];
  // Von Mises equivalent of the trial deviator, stored in a member because residuPrandtlReuss
  // reads it. A 3D uniaxial stress of 300 has the deviator diagonal 200, -100, -100; the squares
  // sum to 60000 and sqrt(1.5 * 60000) gives back 300.
  DevSigmaTrialEq = std::sqrt(1.5 * somme);
  const double PhiTrial = DevSigmaTrialEq - sigma0Debut;

  // On or inside the yield surface the trial state is the answer and the plastic strain is carried
  // over unchanged.
  if (PhiTrial <= 0.0) {
    for (int k = 0; k < dd; ++k) {
      sigma[k] = sigmaTrial[k];
      epsPFin[k] = epsP[k];
      vitesseEpsP[k] = 0.0;
    }
    epsBarre[0] = epsInit;
    // Not 0: the power laws of codes 1 and 4 stay finite at this rate.
    vitesseBarre[0] = 1e-15;
    Sigma0[0] = sigma0Debut;
  } else {
    // The plastic rates are increments over the step.
    if (!pasDeTempsValide(dt))
      ErreurFatale("Erreur : le fonctionnel %s : pas de temps %g (champ parametre 8) nul ou negatif dans une etape "
                   "plastique\n",
                   nomClasse, dt);
    double DeltaLambda = 0.0;
    epsBarre[0] = epsInit;
    vitesseBarre[0] = vitesseInit;
    // With a zero multiplier this equals PhiTrial, which is positive in this branch, so R0 gives
    // the relative tolerance a nonzero scale.
    double R = residuPrandtlReuss(0.0, epsInit, vitesseInit, h);
    const double R0 = std::fabs(R);
    int k = 0;
    // Stops on a tiny absolute residual or on a drop by a factor of 1e8: from R0 = 50, at 5e-7.
    // The counter is raised inside the loop and can reach 101, the value that the message after
    // the loop tests for.
    while (std::fabs(R) >= 1e-15 && std::fabs(R) >= 1e-8 * R0 && k <= 100) {
      ++k;
      const double T = tangentePrandtlReuss(epsBarre[0], vitesseBarre[0], h);
      // No Newton step on a zero tangent: the return keeps what it reached.
      if (T == 0.0) break;
      // Newton step. When the flow stress does not depend on strain or rate, the residual is
      // linear in the multiplier and, up to rounding, one step lands on PhiTrial / (2 mu
      // sqrt(1.5)).
      DeltaLambda -= R / T;
      const double increment = ssfExplicites::racine23 * DeltaLambda;
      // Strain and rate are recomputed from the start of the step and the total multiplier, so
      // corrections from earlier iterations do not pile up.
      epsBarre[0] = epsInit + increment;
      vitesseBarre[0] = increment / dt;
      // The rate derivative of the power law raises the rate to h[3] - 1, a negative exponent when
      // h[3] is below 1; the floor keeps it away from a division by zero.
      if (vitesseBarre[0] < 1e-15) vitesseBarre[0] = 1e-15;
      R = residuPrandtlReuss(DeltaLambda, epsBarre[0], vitesseBarre[0], h);
    }
    if (k > 100) std::printf("Attention!! Non convergence du Prandtl-Reuss\n");
    if (DeltaLambda < 0.0) std::printf("DeltaLambda Negatif!!!!!!!!!\n");
    // The flow follows the trial deviator; a zero one (a negative flow
    // stress at a spherical strain) has no direction and gives no flow.
    const double direction = DevSigmaTrialEq > 0.0 ? DeltaLambda * ssfExplicites::racine15 / DevSigmaTrialEq : 0.0;
    for (int a = 0; a < dd; ++a) {
      // The scaled deviator has norm |DeltaLambda|, because |s| = DevSigmaTrialEq / sqrt(1.5).
      // This is what ties the tensor increment to the sqrt(2/3) DeltaLambda used for the
      // equivalent strain.
      const double dEpsP = direction * s[a];
      epsPFin[a] = epsP[a] + dEpsP;
      vitesseEpsP[a] = dEpsP / dt;
    }
    // The stress is recomputed from the strain left after the plastic part. The volume term keeps
    // the trace t of the total strain, as in the trial stress.
    for (int i = 0; i < d; ++i)
      for (int j = 0; j < d; ++j)
        sigma[i * d + j] =
          2.0 * mu * (eps[i * d + j] - epsPFin[i * d + j]) + ssfExplicites::kronecker(i, j) * lambda * t;
    // Evaluated at the final strain and rate, so the stored flow stress matches the stored state.
    Sigma0[0] = calculeSigma0(epsBarre[0], vitesseBarre[0], h);
  }

  // Viscous damping, elastic or plastic.
  double te = 0.0;
  // Adds a Hooke stress of the strain rate scaled by beta * dt. It comes last because it
  // accumulates onto the stress that either branch has just written, and it takes no part in the
  // yield test.
  for (int i = 0; i < d; ++i) te += vitesseEps[i * d + i];
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j)
      sigma[i * d + j] += 2.0 * mu * beta * dt * vitesseEps[i * d + j] +
                          ssfExplicites::kronecker(i, j) * lambda * te * beta * dt;
}

// -- Hooke stress, strain averaging, thermal strain ------------------------------

void SsfContraintesElasticiteBis::calcule()
{
  const int d = simplex->getDimension(), dd = d * d;
  double* eps = parametre(0).getValeursNoeud(0);
  ssfExplicites::exigeParametre(parametre(0), dd, nomClasse, 0);
  const SimplexChampDefaut& loi = ssfExplicites::exigeParametre(parametre(1), 3, nomClasse, 1);
  const double* vitesse = ssfExplicites::exigeParametre(parametre(2), dd, nomClasse, 2).getValeursNoeud(0);
  // The strain increment is the rate times the product of two scalar parameters. An unknown law
  // code ends the run before the strain is modified.
  const double facteur = parametre(3).getValeursNoeud(0)[0] * parametre(4).getValeursNoeud(0)[0];
  double* sigma = solution(0, dd).getValeursNoeud(0);
  double lambda = 0.0, mu = 0.0;
  if (!ssfExplicites::lame(loi, lambda, mu))
    ErreurFatale("Erreur : le fonctionnel %s : loi elastique de code %g inconnu (1 : mu, lambda ; 2 : E, nu)\n",
                 nomClasse, loi.getValeursNoeud(0)[0]);
  // The strain of the element is advanced in place and used from then on.
  for (int k = 0; k < dd; ++k) eps[k] += facteur * vitesse[k];
  double t = 0.0;
  for (int i = 0; i < d; ++i) t += eps[i * d + i];
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j)
      sigma[i * d + j] = 2.0 * mu * eps[i * d + j] + ssfExplicites::kronecker(i, j) * lambda * t;
}

void SsfMoyennageEpsilonSpherique::calcule()
{
  const int d = simplex->getDimension(), dd = d * d;
  const double* eps = ssfExplicites::exigeParametre(parametre(0), dd, nomClasse, 0).getValeursNoeud(0);
  const SimplexChampDefaut& J = parametre(1);
  ssfExplicites::exigeNoeuds(J, d + 1, nomClasse, "parametre", 1);
  double* corrige = solution(0, dd).getValeursNoeud(0);
  double* correction = solution(1).getValeursNoeud(0);
  double t = 0.0;
  for (int i = 0; i < d; ++i) t += eps[i * d + i];
  double Jm = 0.0;
  // Plain mean over the d + 1 vertices; a set with a single shared slot gives back its own value.
  for (int m = 0; m <= d; ++m) Jm += J.getValeursNoeud(m)[0] * (1.0 / (d + 1));
  // A third whatever d: the spherical part of a 3D strain.
  const double r = (Jm - 1.0 - t) / 3.0;
  // In 3D the corrected trace is t + 3 r = Jm - 1, so the volume change follows the averaged J.
  // With t = 0.01 and Jm = 1.04, r = 0.01 and the new trace is 0.04.
  correction[0] = r;
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) corrige[i * d + j] = eps[i * d + j] + ssfExplicites::kronecker(i, j) * r;
}

void SsfAjoutEpsilonThermique::calcule()
{
  const int d = simplex->getDimension(), dd = d * d;
  const double* eps = ssfExplicites::exigeParametre(parametre(0), dd, nomClasse, 0).getValeursNoeud(0);
  const double alpha = parametre(1).getValeursNoeud(0)[0];
  const SimplexChampDefaut& T = parametre(2);
  ssfExplicites::exigeNoeuds(T, d + 1, nomClasse, "parametre", 2);
  const double Tref = parametre(3).getValeursNoeud(0)[0];
  double* O0 = solution(0, dd).getValeursNoeud(0);
  double Tm = 0.0;
  for (int m = 0; m <= d; ++m) Tm += T.getValeursNoeud(m)[0];
  Tm /= d + 1;
  // Isotropic expansion relative to the reference temperature, subtracted so that the mechanical
  // strain remains. With alpha = 1e-5, a mean of 120 and a reference of 20, each diagonal entry
  // drops by 0.001.
  const double b = alpha * (Tm - Tref);
  for (int i = 0; i < d; ++i) O0[i * d + i] = eps[i * d + i] - b;
}

void SsfAutoEchauffementPlastique::calcule()
{
  const int d = simplex->getDimension();
  const double produit = parametre(3).getValeursNoeud(0)[0] * parametre(0).getValeursNoeud(0)[0] *
                         parametre(1).getValeursNoeud(0)[0] * parametre(2).getValeursNoeud(0)[0];
  SimplexChampDefaut& O0 = solution(0);
  ssfExplicites::exigeNoeuds(O0, d + 1, nomClasse, "solution", 0);
  // An equal share per vertex, so that the nodal values add up to the element's product: 6 on a
  // triangle gives 2 at each node.
  for (int i = 0; i <= d; ++i) O0.getValeursNoeud(i)[0] = produit / (d + 1);
}

// -- Conduction and internal forces ----------------------------------------------

void SsfConductionThermiqueExplicite::calcule()
{
  // Heat flow received by each vertex: -w k grad(N_i) . grad(T). The dimension check has to
  // precede the gradients, as it verifies the coordinates they read.
  const int d = ssfExplicites::dimensionCoordonnees(*simplex, parametre(0), nomClasse);
  double G[12];
  ssfExplicites::gradientsFonctionsForme(*simplex, parametre(0), d, G, nomClasse);
  const double w = parametre(1).getValeursNoeud(0)[0];
  const SimplexChampDefaut& T = parametre(2);
  ssfExplicites::exigeNoeuds(T, d + 1, nomClasse, "parametre", 2);
  const SimplexChampDefaut& loi = parametre(3);
  // The law code is stored as a floating-point value and converted to an integer before it is
  // compared.
  const int code = loisThermiques::codeArrondi(loi.getValeursNoeud(0)[0]);
  double k = 0.0;
  if (code == 0) {
    ssfExplicites::exigeParametre(loi, 3, nomClasse, 3);
    k = loi.getValeursNoeud(0)[2];
  } else if (code == 1) {
    ssfExplicites::exigeParametre(loi, 9, nomClasse, 3);
    ssfExplicites::exigeNoeuds(loi, d + 1, nomClasse, "parametre", 3);
    for (int m = 0; m <= d; ++m) {
      const double* l = loi.getValeursNoeud(m);
      const double Tm = T.getValeursNoeud(m)[0];
      // The law is evaluated at each vertex with that vertex's own temperature and coefficients,
      // then averaged, rather than evaluated once at the mean temperature.
      k += loisThermiques::lineaire(Tm, l[6], l[5], l[8], l[7]);
    }
    k /= d + 1;
  } else {
    ErreurFatale("Erreur : le fonctionnel %s : code de loi de conductivite %g inconnu (0 constante, 1 lineaire)\n",
                 nomClasse, loi.getValeursNoeud(0)[0]);
  }
  double gradT[3] = {0, 0, 0};
  for (int j = 0; j < d; ++j)
    for (int m = 0; m <= d; ++m) gradT[j] += G[m * 3 + j] * T.getValeursNoeud(m)[0];
  SimplexChampDefaut& O0 = ssfExplicites::exigeSolutionAuxNoeuds(solution(0), d + 1, nomClasse, 0);
  for (int i = 0; i <= d; ++i) {
    double produit = 0.0;
    for (int j = 0; j < d; ++j) produit += G[i * 3 + j] * gradT[j];
    // The shape gradients sum to zero, so the contributions balance over the element. On a segment
    // of length 2 with w = 2, k = 3 and temperatures 10 and 14, the gradient is 2 and the nodes
    // receive 6 and -6: heat moves to the colder end.
    O0.getValeursNoeud(i)[0] = -w * k * produit;
  }
}

void SsfCalculEffortsInternes::calcule()
{
  const int d = ssfExplicites::dimensionCoordonnees(*simplex, parametre(0), nomClasse);
  double G[12];
  ssfExplicites::gradientsFonctionsForme(*simplex, parametre(0), d, G, nomClasse);
  const double w = parametre(1).getValeursNoeud(0)[0];
  const double* sigma = ssfExplicites::exigeParametre(parametre(2), d * d, nomClasse, 2).getValeursNoeud(0);
  SimplexChampDefaut& O0 = ssfExplicites::exigeSolutionAuxNoeuds(solution(0, d), d + 1, nomClasse, 0);
  for (int i = 0; i <= d; ++i) {
    double* f = O0.getValeursNoeud(i);
    for (int j = 0; j < d; ++j) {
      double somme = 0.0;
      // Row j of the stress times the gradient of node i gives force component j. As in
      // conduction, the forces add up to zero over the nodes, up to rounding.
      for (int k = 0; k < d; ++k) somme += G[i * 3 + k] * sigma[j * d + k];
      // Assigned rather than accumulated, so the set holds this element's contribution alone. With
      // w = 4, a node gradient (0.5, 0) and a first stress entry of 10, the first component is
      // -20.
      f[j] = -w * somme;
    }
  }
}

// -- Thermal hardening ---------------------------------------------------------

SsfUpdateThermiqueParamEcrouissage::SsfUpdateThermiqueParamEcrouissage(ManagerDeFichier* bloc)
  : SimplexSolveurFonctionnelEnregistre(bloc), nbChampSolution(1), nbChampParametre(1)
{
  // The counts start at 1 in the initialiser list and are replaced only when the block has the
  // key.
  if (bloc->existeCle(std::string("NbChampSolution")))
    bloc->lireCleFormatee(nbChampSolution, std::string("NbChampSolution"));
  if (bloc->existeCle(std::string("NbChampParametre")))
    bloc->lireCleFormatee(nbChampParametre, std::string("NbChampParametre"));
}

// Produces the element's hardening vector at its mean nodal temperature, in the layout that
// calculeSigma0 reads. Input codes other than 2 and 4 leave the solution as it was.
void SsfUpdateThermiqueParamEcrouissage::calcule()
{
  const int n = simplex->getNbNoeuds();
  const SimplexChampDefaut& T = parametre(0);
  ssfExplicites::exigeNoeuds(T, n, nomClasse, "parametre", 0);
  const SimplexChampDefaut& thermique = parametre(1);
  const double* l = thermique.getValeursNoeud(0);
  SimplexChampDefaut& loi = solution(0);
  double Tm = 0.0;
  for (int m = 0; m < n; ++m) Tm += T.getValeursNoeud(m)[0];
  Tm /= n;
  // The counts the law is described with are `sortie` and `entree`; it reads
  // `lus` of the input (fewer would be read past, as fewer outputs written).
  const auto composantes = [&](int sortie, int entree, int lus) {
    // A count that differs from the described one is reported, and the size requests that follow
    // still apply.
    if (loi.donneTailleBloc() != sortie || thermique.donneTailleBloc() != entree)
      std::printf(" Pb dans le nb de parametres d'écrouissage\n");
    solution(0, sortie);
    ssfExplicites::exigeParametre(thermique, lus, nomClasse, 1);
  };
  double* O0 = loi.getValeursNoeud(0);
  if (l[0] == 2.0) {
    composantes(5, 6, 6);
    // Thermal code 2 becomes hardening code 1, its strength scaled by exp(-l[5] Tm): l[1] = 100,
    // l[5] = 0.01 and Tm = 100 give about 36.8. All results are gathered in H before the first
    // write, so they stay right even if input and output share storage.
    const double H[5] = {1.0, l[1] * std::exp(-l[5] * Tm), l[2], l[3], l[4]};
    for (int k = 0; k < 5; ++k) O0[k] = H[k];
  } else if (l[0] == 4.0) {
    composantes(6, 9, 8);
    // The temperature is capped at 2.5 times l[6], which keeps the softening factor from falling
    // further. With l[6] = 400 and l[7] = 2, a mean of 1200 is treated as 1000 and f = exp(-6.25),
    // about 0.0019.
    const double Tc = Tm > 2.5 * l[6] ? 2.5 * l[6] : Tm;
    const double f = std::exp(-std::pow(Tc / l[6], l[7]));
    const double H[6] = {4.0, l[1] * f, l[2] * f, l[3], l[4], l[5]};
    for (int k = 0; k < 6; ++k) O0[k] = H[k];
  }
}

void enregistreFonctionnelsExplicites()
{
  // Each functional class defined above has its own call here; a class added to them needs one
  // too, or this function will not register it.
  enregistreFonctionnel<SsfContraintesElasticiteBis>();
  enregistreFonctionnel<SsfContraintesExpliciteEVP>();
  enregistreFonctionnel<SsfMoyennageEpsilonSpherique>();
  enregistreFonctionnel<SsfConductionThermiqueExplicite>();
  enregistreFonctionnel<SsfCalculEffortsInternes>();
  enregistreFonctionnel<SsfAjoutEpsilonThermique>();
  enregistreFonctionnel<SsfAutoEchauffementPlastique>();
  enregistreFonctionnel<SsfUpdateThermiqueParamEcrouissage>();
}

} // namespace nuv
