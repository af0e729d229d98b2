/*
 * Sets up, element by element, a P1 system for the normal derivative of a field and its extension
 * across a level. set_parametres must run first: it derives the normal, the constant derivative
 * gn, the signed point values and the upwinded tests W that the other steps read. calcul_a_loc and
 * calcul_b_loc then split the rule points by sign, using the work arrays A and b for one term at a
 * time.
 */
#include "solveurs/Prolongement_gradn.h"

#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/TablesP1.h"
#include "utilitaires/Drapeaux.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const std::string Prolongement_gradn::nomType = "Prolongement_gradn";

namespace {

// Below this squared norm, grad psi gives no normal.
constexpr double seuilNormale = 0.001;

}  // namespace

Prolongement_gradn::Prolongement_gradn(Exemplaire e) : ConvectionP1(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

Prolongement_gradn::Prolongement_gradn(int dimension, int nbNoeuds, int nbParametres)
{
  // The qualified name shows which version of the virtual initialise runs here; dispatch inside a
  // constructor would not go beyond this class either.
  Prolongement_gradn::initialise(dimension, nbNoeuds, nbParametres);
}

int Prolongement_gradn::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int nbParametres = TablesP1::lireNbChampsParametres(b);
  // f, psi, c and eps are read on every element.
  TablesP1::verifieNbChampsParametres(nbParametres, 4, donneNom());
  return initialise(dimension, nbNoeuds, nbParametres);
}

int Prolongement_gradn::initialise(int dimension, int nbNoeuds, int nbParametres)
{
  // The base call comes first because d, m and n, which size the arrays below, are read right
  // after it.
  ConvectionP1::initialise(dimension, nbNoeuds, nbParametres);
  const auto dd = static_cast<std::size_t>(d);
  normale.assign(dd, 0.0);
  gradF.assign(dd, 0.0);
  cotes.assign(static_cast<std::size_t>(m), 0.0);
  derivees.assign(static_cast<std::size_t>(n), 0.0);
  return 0;
}

int Prolongement_gradn::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL*)
{
  if (!debutElement(element, nbChamps, valeurs, 4)) return 0;
  prepareGeometrie(element);
  gradientScalaire(valeurs[1], "psi", normale.data());
  double n2 = 0.0;
  for (double g : normale) n2 += g * g;
  // For grad psi = (0.03, 0) the squared norm 0.0009 is under the threshold and the normal becomes
  // zero; for (0.04, 0) it is 0.0016, the factor is 25 and the normal is (1, 0).
  const double inverse = n2 > seuilNormale ? 1.0 / std::sqrt(n2) : 0.0;
  for (double& g : normale) g *= inverse;
  gradientScalaire(valeurs[0], "f", gradF.data());
  gn = 0.0;
  for (int c = 0; c < d; ++c) gn += gradF[c] * normale[c];
  niveau = noeud(valeurs[2], 0)[0];
  epsilon = noeud(valeurs[3], 0)[0];
  TablesP1::valeursAuxPoints(*valeurs[1], *regle, m, 1, donneNom(), "psi", cotes.data());
  for (double& s : cotes) s -= niveau;

  // The small start value keeps tau finite when every derivative is zero. In 1D with derivatives
  // -2 and 2, tau is about 2 / 4 = 0.5, so W is N - 1 at one node and N + 1 at the other.
  double somme = 1e-6;
  for (int i = 0; i < n; ++i) {
    double t = 0.0;
    for (int c = 0; c < d; ++c) t += normale[c] * gradient(i, c);
    derivees[i] = t;
    somme += std::fabs(t);
  }
  const double tau = n / somme;
  for (int i = 0; i < n; ++i)
    for (int q = 0; q < m; ++q) W[i * m + q] = N[i * m + q] + tau * derivees[i];
  return 0;
}

void Prolongement_gradn::sommeTests(bool cotePositif, double* somme) const
{
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int q = 0; q < m; ++q)
      if ((cotes[q] >= 0.0) == cotePositif) s += regle->donnePoids(q) * W[i * m + q];
    somme[i] = mesure * s;
  }
}

void Prolongement_gradn::calcul_masse_loc()
{
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      // The strict test picks the same points as sommeTests(false, ...). Since the N_j sum to 1 at
      // a point, each row sum of this mass times gn equals the right-hand side entry, so u = gn
      // fits both.
      for (int q = 0; q < m; ++q)
        if (cotes[q] < 0.0) s += regle->donnePoids(q) * W[i * m + q] * N[j * m + q];
      A[i * n + j] = mesure * s;
    }
}

void Prolongement_gradn::calcul_diffusion_loc()
{
  // A still holds the mass block here, and the Laplacian is added to what A contains, so it must
  // be cleared; the other two terms overwrite every entry.
  std::fill(A.begin(), A.end(), 0.0);
  TablesP1::ajouteLaplacien(d, grad.data(), epsilon * mesure, A.data());
}

void Prolongement_gradn::calcul_transport_loc()
{
  // The row sums of the transport side are the vector block's until calcul_b_loc.
  sommeTests(true, b.data());
  // The gradient of a P1 unknown is constant, so n . grad N_j leaves the integral and only the row
  // sum of the tests remains.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) A[i * n + j] = b[i] * derivees[j];
}

void Prolongement_gradn::calcul_second_membre_loc()
{
  sommeTests(false, b.data());
  for (double& v : b) v *= gn;
}

void Prolongement_gradn::calcul_a_loc()
{
  if (surFace) return;
  // All three terms share A, so each one must be added to the local matrix before the next is
  // computed.
  calcul_masse_loc();
  ajoute_bloc_a_loc(0, 0, A.data(), 0, 0);
  calcul_diffusion_loc();
  ajoute_bloc_a_loc(0, 0, A.data(), 0, 0);
  calcul_transport_loc();
  ajoute_bloc_a_loc(0, 0, A.data(), 0, 0);
}

void Prolongement_gradn::calcul_b_loc()
{
  if (surFace) return;
  calcul_second_membre_loc();
  ajoute_bloc_b_loc(0, b.data());
}

void enregistreProlongement_gradn()
{
  // The static local builds the prototype on the first call only; later calls reuse it.
  static Prolongement_gradn* prototype = new Prolongement_gradn(exemplaire);
  (void)prototype;
}
