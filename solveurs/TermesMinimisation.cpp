/*
 * Builds the shared pieces of nodal size operators: a one-point P1 rule with its gradients,
 * checked reads of node values, and a limiter added to the diagonal and the right-hand side.
 * RegleCentre is initialised once for a dimension, then prepared for each element before gradGrad
 * is used. Limiteur follows a similar path: lit sets the ratio bound, prepare classes the nodes of
 * one element, verifie stops on a zero divisor, and the two ajoute methods read the stored states
 * and must both be applied to keep the system consistent.
 */
#include "solveurs/TermesMinimisation.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/TablesP1.h"
#include "utilitaires/Messages.h"

#include <cmath>
#include <limits>

namespace TermesMinimisation {

void refuseNbChamps()
{
  ErreurFatale("Une erreur est survenue ! Le nb de champs paramètre est incorrect !\n");
}

bool estLigneFace(Simplex* element, int n, int d)
{
  // The node count is compared first, so node n - 1 is read only on an entry that has exactly n
  // nodes.
  return element->getNbNoeuds() != n || element->getDimension() != d ||
         element->donneNoeud(n - 1)[0] == std::numeric_limits<double>::max();
}

// The minimisation solvers read their value sets node by node.
const std::string nomMinimisation = "solveur de minimisation";

double auNoeud(SimplexChamp* champ, int j) { return TablesP1::valeurNoeud(*champ, j, 0, nomMinimisation); }

double auNoeud(SimplexChamp* champ, int j, int c) { return TablesP1::valeurNoeud(*champ, j, c, nomMinimisation); }

double normeAuNoeud(SimplexChamp* champ, int j, int d)
{
  double s = 0.0;
  for (int k = 0; k < d; ++k) {
    const double v = TablesP1::valeurNoeud(*champ, j, k, nomMinimisation);
    s += v * v;
  }
  return std::sqrt(s);
}

void verifieNonNul(double v, const std::string& nom, int position, const char* quoi)
{
  if (v == 0.0)
    ErreurFatale("Erreur : %s : le champ parametre %d (%s) vaut 0, il divise les termes de l'element\n", nom.c_str(),
                 position, quoi);
}

int tronque(double v, const std::string& nom, int position, const char* quoi)
{
  // Negating the comparison also catches a value that is not a number. The bound is 2 to the power
  // 31, so the cast below stays defined: 2.9 gives 2 and -2.9 gives -2.
  if (!(std::fabs(v) < 2147483648.0))
    ErreurFatale("Erreur : %s : le champ parametre %d (%s) vaut %g, un entier est attendu\n", nom.c_str(), position,
                 quoi, v);
  return static_cast<int>(v);
}

RegleCentre::RegleCentre() = default;
RegleCentre::~RegleCentre() = default;

void RegleCentre::initialise(int d, const std::string& nom)
{
  regle = TablesP1::regle(d, 0, nom);
  Q = regle->donneNbPoints();
  gradReference.assign(static_cast<std::size_t>((d + 1) * d * Q), 0.0);
  TablesP1::gradientsReference(d, *regle, gradReference.data());
  grad.assign(gradReference.size(), 0.0);
}

double RegleCentre::prepare(Simplex& element, const std::string& nom)
{
  const double mesure = std::fabs(element.calculMesure(nullptr));
  element.calculJacobienInverse();
  TablesP1::gradientsReels(element, Q, gradReference.data(), grad.data());
  TablesP1::verifieNonDegenere(element, mesure, grad.data(), static_cast<int>(grad.size()), nom);
  return mesure;
}

// The sum leaves out the element measure: the caller multiplies by what prepare returned. f holds
// one value per rule point.
double RegleCentre::gradGrad(int i, int j, int d, const double* f) const
{
  double s = 0.0;
  for (int q = 0; q < Q; ++q) {
    double gg = 0.0;
    for (int k = 0; k < d; ++k) gg += grad[(i * d + k) * Q + q] * grad[(j * d + k) * Q + q];
    s += regle->donnePoids(q) * gg * f[q];
  }
  return s;
}

void Limiteur::lit(ManagerDeFichier* bloc)
{
  L = 1.25;
  if (bloc && bloc->existeCle("LimiteLissageTemps")) bloc->lireCleFormatee(L, std::string("LimiteLissageTemps"));
}

void Limiteur::prepare(int n, SimplexChamp* champU, SimplexChamp* champW, double rho, double tau, double relaxation,
                       const std::string& nom, int pu)
{
  etat.assign(static_cast<std::size_t>(n), 0);
  Kp.assign(static_cast<std::size_t>(n), 0.0);
  Mp.assign(static_cast<std::size_t>(n), 0.0);
  u.assign(static_cast<std::size_t>(n), 0.0);
  P = relaxation;
  Cp = rho * tau * tau;
  for (int i = 0; i < n; ++i) {
    const double ui = auNoeud(champU, i), r = ui / auNoeud(champW, i);
    // With L = 1.25 the band is [0.8, 1.25]: a ratio of 0.7 gives state 1, 0.9 state 0 and 1.3
    // state 2. The tests against 1 keep states 1 and 2 apart when L is below 1.
    u[i] = ui;
    // A ratio that is not a number (0 / 0) compares false: state 0.
    etat[i] = (r < 1.0 && r < 1.0 / L) ? 1 : (r > 1.0 && r > L) ? 2 : 0;
    Kp[i] = -Cp * ui * ui;
    Mp[i] = Cp * ui * L;
  }
}

void Limiteur::verifie(const std::string& nom, int pu) const
{
  // For a positive L, u = 0 with a non-zero w gives a ratio of 0, hence state 1, so such a node
  // ends the run here, before the divisions by u.
  for (std::size_t i = 0; i < etat.size(); ++i)
    if (etat[i] == 1) verifieNonNul(u[i], nom, pu, "u");
}

void Limiteur::ajouteMatrice(double* a, int n, const double* inverseM, const double* v0) const
{
  for (int i = 0; i < n; ++i) {
    double& aii = a[i * n + i];
    if (etat[i] == 1) aii += Cp * inverseM[i] / u[i] / u[i];
    if (etat[i] == 2) {
      const double v = v0[i];
      // Minus the slope terms of K v^-3 + M v^-2 at v0, which must not be 0. With K = -2, M =
      // 1.25, v0 = 1 and a unit weight, the diagonal gets 6 - 2.5 = 3.5.
      aii -= 3.0 * Kp[i] * inverseM[i] / (v * v * v * v);
      aii -= 2.0 * Mp[i] * inverseM[i] / (v * v * v);
    }
  }
  for (int i = 0; i < n; ++i) a[i * n + i] += P * inverseM[i];
}

void Limiteur::ajouteSecondMembre(double* b, int n, const double* inverseM, const double* v0) const
{
  for (int i = 0; i < n; ++i) {
    if (etat[i] == 1) b[i] += Cp * L * inverseM[i] / u[i];
    if (etat[i] == 2) {
      const double v = v0[i];
      // Slope times v0 minus the function at v0, hence the factors 4 and 3. The same numbers give
      // 8 - 3.75 = 4.25, so the limiter alone would yield v = 4.25 / 3.5, about 1.21.
      b[i] -= 4.0 * Kp[i] * inverseM[i] / (v * v * v);
      b[i] -= 3.0 * Mp[i] * inverseM[i] / (v * v);
    }
  }
  // Matches the P term of ajouteMatrice: where the state is 0, the two together pull v to v0.
  for (int i = 0; i < n; ++i) b[i] += v0[i] * P * inverseM[i];
}

}  // namespace TermesMinimisation
