/*
 * Builds the local system of a two-unknown element from four matrix blocks and one load vector.
 * set_parametres must run first on each element: it reduces the fields to scalars, constant
 * gradients and the matrices M and S, which the calcul methods then only combine. Each block
 * passes through the shared array A and is added before the next one overwrites it.
 */
#include "solveurs/CurvatureFlow.h"

#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/TablesP1.h"
#include "utilitaires/Drapeaux.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const std::string CurvatureFlow::nomType = "CurvatureFlow";

namespace {

// A squared gradient norm not above this is taken as a norm of 1.
constexpr double seuilNorme = 1e-8;

}  // namespace

CurvatureFlow::CurvatureFlow(Exemplaire e) : ConvectionP1(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

CurvatureFlow::CurvatureFlow(int dimension, int nbNoeuds, int nbParametres)
{
  CurvatureFlow::initialise(dimension, nbNoeuds, nbParametres);
}

int CurvatureFlow::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int nbParametres = TablesP1::lireNbChampsParametres(b);
  // psi, w-, c2, c3 and mu are read on every element.
  TablesP1::verifieNbChampsParametres(nbParametres, 5, donneNom());
  return initialise(dimension, nbNoeuds, nbParametres);
}

int CurvatureFlow::initialise(int dimension, int nbNoeuds, int nbParametres)
{
  // Comes first: d, n, m and the rule used below are not set by this class.
  ConvectionP1::initialise(dimension, nbNoeuds, nbParametres);
  // kappa and w at every node: two fields of one component.
  const int uns[] = {1, 1};
  setChamps(2, uns);
  setBlockSize(2);
  setResolution(9, -1);
  alloue_a_b_loc();
  const auto dd = static_cast<std::size_t>(d), nn = static_cast<std::size_t>(n);
  gradPsi.assign(dd, 0.0);
  gradW.assign(dd, 0.0);
  tangents.assign(nn * dd, 0.0);
  masse.assign(nn * nn, 0.0);
  raideur.assign(nn * nn, 0.0);
  // The mass matrix on the reference element: an element's is this times its
  // measure.
  masseReference.assign(nn * nn, 0.0);
  // For a triangle this gives 1/6 on the diagonal and 1/12 elsewhere.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int q = 0; q < m; ++q) masseReference[i * n + j] += regle->donnePoids(q) * N[i * m + q] * N[j * m + q];
  return 0;
}

int CurvatureFlow::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL*)
{
  if (!debutElement(element, nbChamps, valeurs, 5)) return 0;
  prepareGeometrie(element);
  // c3 and c2 are taken at node 0 alone: a variation inside the element is ignored.
  c3 = noeud(valeurs[3], 0)[0];
  c2 = noeud(valeurs[2], 0)[0];
  gradientScalaire(valeurs[0], "psi", gradPsi.data());
  gradientScalaire(valeurs[1], "w", gradW.data());
  TablesP1::valeursAuxPoints(*valeurs[4], *regleCentre, 1, 1, donneNom(), "mu", &mu);

  double l2 = 0.0, n2 = 0.0;
  for (int c = 0; c < d; ++c) {
    l2 += gradPsi[c] * gradPsi[c];
    // With grad psi = (3, 4) and c3 grad w- = (3, 0), L is 5 and N is 4.
    const double g = gradPsi[c] - c3 * gradW[c];
    n2 += g * g;
  }
  // The squares are compared, so the cut on the norm itself is 1e-4: 5e-5 becomes 1, 1e-3 is kept.
  L = l2 <= seuilNorme ? 1.0 : std::sqrt(l2);
  normeDeplacee = n2 <= seuilNorme ? 1.0 : std::sqrt(n2);
  for (int i = 0; i < n; ++i) {
    double nG = 0.0;
    for (int c = 0; c < d; ++c) nG += gradPsi[c] / L * gradient(i, c);
    // Removes the part along n: grad N_i = (1, 0) with grad psi = (3, 4) gives nG = 0.6 and (0.64,
    // -0.48), orthogonal to grad psi.
    for (int c = 0; c < d; ++c) tangents[i * d + c] = gradient(i, c) - nG * gradPsi[c] / L;
  }

  // M and S serve several blocks.
  for (std::size_t k = 0; k < masse.size(); ++k) masse[k] = mesure * masseReference[k];
  std::fill(raideur.begin(), raideur.end(), 0.0);
  TablesP1::ajouteLaplacien(d, grad.data(), mesure, raideur.data());
  return 0;
}

void CurvatureFlow::calcul_bloc_00()
{
  for (int k = 0; k < n * n; ++k) A[k] = masse[k] + c2 * raideur[k];
}

void CurvatureFlow::calcul_bloc_10()
{
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      // Only the column's gradient is projected: for a unit n, P is symmetric and P P = P, so
      // projecting both sides would give the same sum.
      for (int c = 0; c < d; ++c) s += gradient(i, c) * tangents[j * d + c];
      A[i * n + j] = mesure * mu * L * s;
    }
}

void CurvatureFlow::calcul_bloc_01()
{
  // Integration by parts leaves grad N_a . grad(psi - c3 w) / N on the left; this is its w part,
  // with the new w, while N keeps the previous one.
  for (int k = 0; k < n * n; ++k) A[k] = -c3 / normeDeplacee * raideur[k];
}

void CurvatureFlow::calcul_bloc_11()
{
  for (int k = 0; k < n * n; ++k) A[k] = L * masse[k];
}

void CurvatureFlow::calcul_second_membre_0()
{
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int c = 0; c < d; ++c) s += gradient(i, c) * gradPsi[c];
    // The psi part of the same term, moved to the right, hence the minus sign.
    b[i] = -mesure * s / normeDeplacee;
  }
}

void CurvatureFlow::calcul_a_loc()
{
  if (surFace) return;
  calcul_bloc_00();
  ajoute_bloc_a_loc(0, 0, A.data(), 0, 0);
  calcul_bloc_11();
  ajoute_bloc_a_loc(1, 1, A.data(), 0, 0);
  calcul_bloc_01();
  ajoute_bloc_a_loc(0, 1, A.data(), 0, 0);
  calcul_bloc_10();
  ajoute_bloc_a_loc(1, 0, A.data(), 0, 0);
}

void CurvatureFlow::calcul_b_loc()
{
  if (surFace) return;
  // The right-hand side of w is zero: only kappa's is added.
  calcul_second_membre_0();
  ajoute_bloc_b_loc(0, b.data());
}

void enregistreCurvatureFlow()
{
  static CurvatureFlow* prototype = new CurvatureFlow(exemplaire);
  (void)prototype;
}
