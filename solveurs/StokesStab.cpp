/*
 * Builds the element matrix and load of a stabilised P1/P1 Stokes problem, with three variants
 * that add a tensor term to the velocity load. initialise sizes the blocks and tabulates the basis
 * functions once; set_parametres then loads each element, evaluating its fields, gradients and tau
 * into members that the block methods read. calcul_a_loc and calcul_b_loc compute these blocks and
 * add them to the local system, so they need a prior set_parametres on the same element. Variants
 * hook in through gardeChamps, calcul_donnees_element and calcul_B1, each of the last two calling
 * the base version first.
 */
#include "solveurs/StokesStab.h"

#include "champs/simplex/SimplexChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/TablesP1.h"
#include "solveurs/TermesFace.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const std::string StokesStab::nomType = "StokesStab";
const std::string StokesStabTensionSurface::nomType = "StokesStabTensionSurface";
const std::string StokesStabExtraContrainte::nomType = "StokesStabExtraContrainte";
const std::string StokesStabRigide::nomType = "StokesStabRigide";

namespace {

// The smallest tau: keeps the pressure block invertible whatever the mean.
const double tauMinimum = 1e-7;
// Below this length the direction is not normalised. The stress entries are then at most 1e-12 in
// size, since each is bounded by the squared norm.
const double normeMinimum = 1e-6;

}  // namespace

// --- StokesStab -------------------------------------------------------------------

StokesStab::StokesStab(Exemplaire e) : SolveurMultiChamp(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

StokesStab::StokesStab(int dimension, int nbSommets, int nb, int degre)
{
  StokesStab::initialise(dimension, nbSommets, nb, degre);
}

StokesStab::~StokesStab() = default;

int StokesStab::lireParametres(int dimension, int nbSommets, ManagerDeFichier* b)
{
  const int nb = TablesP1::lireNbChampsParametres(b);
  TablesP1::verifieNbChampsParametres(nb, nbChampsMinimum());
  // The degree is optional and stays at 2 without the key, while the field count is checked
  // against the minimum of the actual class before anything is sized.
  int degre = 2;
  if (b->existeCle("LeDegreSecondMembre")) b->lireCleFormatee(degre, "LeDegreSecondMembre");
  initialise(dimension, nbSommets, nb, degre);
  return 0;
}

void StokesStab::initialise(int dimension, int nbSommets, int nb, int degre)
{
  // A linear simplex has one vertex more than its dimension: 3 in the plane, 4 in space. The index
  // formulas and the face rule below rely on it.
  if (dimension < 2 || dimension > 3 || nbSommets != dimension + 1)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : triangles et tetraedres seulement, pas %d sommets en dimension %d\n",
                         donneNom().c_str(), nbSommets, dimension);
  d = dimension;
  n = nbSommets;
  nbParametres = nb;
  const int composantes[] = {d, 1};
  setChamps(2, composantes);
  setSymetrique(1);
  setBlockSize(d + 1);
  setTaille(n, n);
  setEntite(0);
  setResolution(9, -1);
  // One zero option per parameter field; the clamp keeps a negative count from becoming a huge
  // unsigned size.
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(nb, 0)), 0);
  setOptionsChamps(static_cast<int>(zeros.size()), zeros.data());
  // For a triangle (d = 2, n = 3) the five blocks hold 36, 18, 9, 6 and 3 entries.
  A11.assign(static_cast<std::size_t>(n * d * n * d), 0.0);
  A12.assign(static_cast<std::size_t>(n * d * n), 0.0);
  A22.assign(static_cast<std::size_t>(n * n), 0.0);
  B1.assign(static_cast<std::size_t>(n * d), 0.0);
  B2.assign(static_cast<std::size_t>(n), 0.0);
  alloue_a_b_loc();

  // Degree 1 suffices for the matrix because the gradients are constant, which leaves a linear
  // viscosity or basis function to integrate. The face rule has degree 2, enough for a product of
  // two linear functions, and lives in dimension d - 1 with d vertices.
  regleA = TablesP1::regle(d, 1, donneNom());
  regleF = TablesP1::regle(d - 1, 2, donneNom());
  const int npA = regleA->donneNbPoints();
  phiA.assign(static_cast<std::size_t>(n * npA), 0.0);
  gradRef.assign(static_cast<std::size_t>(n * d * npA), 0.0);
  phiF.assign(static_cast<std::size_t>(d * regleF->donneNbPoints()), 0.0);
  TablesP1::valeursBase(n, *regleA, phiA.data());
  TablesP1::gradientsReference(d, *regleA, gradRef.data());
  TablesP1::valeursBase(d, *regleF, phiF.data());
  // gradient(i, k) reads entry i * d + k with no point index, so it relies on the matrix rule
  // having a single point.
  grad.assign(gradRef.size(), 0.0);
  muA.assign(static_cast<std::size_t>(npA), 0.0);
  cA.assign(static_cast<std::size_t>(npA), 0.0);
  // Last, because it builds its tables from the d and n set above.
  set_degre_second_membre(degre);
}

void StokesStab::set_degre_second_membre(int degre)
{
  // A new degree changes the number of load points and clears fB, so set_parametres must run again
  // before the next load is computed.
  regleB = TablesP1::regle(d, degre, donneNom());
  const int npB = regleB->donneNbPoints();
  phiB.assign(static_cast<std::size_t>(n * npB), 0.0);
  TablesP1::valeursBase(n, *regleB, phiB.data());
  fB.assign(static_cast<std::size_t>(npB * d), 0.0);
}

void StokesStab::initialise_a_b_loc()
{
  SolveurMultiChamp::initialise_a_b_loc();
  for (auto* bloc : {&A11, &A12, &A22, &B1, &B2}) std::fill(bloc->begin(), bloc->end(), 0.0);
}

int StokesStab::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  if (!valeurs || nbChamps < nbChampsMinimum())
    ErreurFatale("Probleme : Verifiez le nombre de champs parametres!!!\n");
  // regleB exists only once the degree has been set, so a null pointer reveals an object that was
  // never initialised.
  if (!regleB) ErreurFatale("Erreur : %s : solveur local sans parametres (lireParametres)\n", donneNom().c_str());
  initialise_a_b_loc();
  element = simplex;
  conditions = tab;
  viscosite = valeurs[0];
  force = valeurs[1];
  // Without a third field, or with a null one, tau falls back on the viscosity.
  champTau = nbChamps > 2 ? valeurs[2] : nullptr;
  // Must precede calcul_donnees_element, whose overrides evaluate the fields kept here.
  gardeChamps(valeurs);
  calcul_donnees_element();
  return 0;
}

void StokesStab::calcul_donnees_element()
{
  // The absolute value makes the measure independent of the vertex orientation.
  mesure = std::fabs(element->calculMesure(nullptr));
  element->calculJacobienInverse();
  const int npA = regleA->donneNbPoints(), npB = regleB->donneNbPoints();
  TablesP1::gradientsReels(*element, npA, gradRef.data(), grad.data());
  TablesP1::verifieNonDegenere(*element, mesure, grad.data(), static_cast<int>(grad.size()), donneNom());
  TablesP1::valeursAuxPoints(*viscosite, *regleA, npA, 1, donneNom(), "viscosite", muA.data());
  TablesP1::valeursAuxPoints(*force, *regleB, npB, d, donneNom(), "force", fB.data());

  const double* valeursTau = muA.data();
  if (champTau) {
    TablesP1::valeursAuxPoints(*champTau, *regleA, npA, 1, donneNom(), "du parametre de stabilisation", cA.data());
    valeursTau = cA.data();
  }
  double moyenne = 0.0;
  // The weights act as fractions of the element: their sum gives a mean, and mesure is applied
  // separately wherever an integral is needed.
  for (int m = 0; m < npA; ++m) moyenne += regleA->donnePoids(m) * valeursTau[m];
  // A zero or non-finite mean gives an infinite or undefined tau, which the
  // floor below would let through.
  if (moyenne == 0.0 || !std::isfinite(moyenne))
    ErreurFatale("Erreur : %s : viscosite moyenne nulle ou non finie (%g) sur l'element\n", donneNom().c_str(),
                 moyenne);
  const double h = element->calcul_arete(0);
  // With h = 0.1 and a mean of 1, tau is 0.01 / 4 = 0.0025. A mean of -1 gives -0.0025, which the
  // next line raises to 1e-7.
  tau = h * h / (4.0 * moyenne);
  // Written as a negated comparison so that a NaN, for which every ordering test is false, also
  // ends at the floor.
  if (!(tau >= tauMinimum)) tau = tauMinimum;
}

void StokesStab::calcul_A11()
{
  // Constant gradients let the viscosity leave the integral, so its mean is all the viscous block
  // needs.
  double eta = 0.0;
  for (int m = 0; m < regleA->donneNbPoints(); ++m) eta += regleA->donnePoids(m) * muA[m];
  TablesP1::blocVisqueux(d, grad.data(), mesure * eta, A11.data());
}

void StokesStab::calcul_A12()
{
  const int npA = regleA->donneNbPoints();
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < d; ++k)
      for (int j = 0; j < n; ++j) {
        double s = 0.0;
        for (int m = 0; m < npA; ++m) s += regleA->donnePoids(m) * phiA[j * npA + m];
        // The pressure term integrated by parts, -(p, div v). On a triangle s is 1/3, so an area
        // of 0.5 and a gradient of 1 give -1/6. No separate block is computed for the divergence
        // rows.
        A12[(i * d + k) * n + j] = -mesure * s * gradient(i, k);
      }
}

void StokesStab::calcul_A22()
{
  // Cleared here because ajouteLaplacien accumulates; a second call on the same element would
  // otherwise double the block.
  std::fill(A22.begin(), A22.end(), 0.0);
  TablesP1::ajouteLaplacien(d, grad.data(), -tau * mesure, A22.data());
}

void StokesStab::calcul_B1()
{
  const int npB = regleB->donneNbPoints();
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < d; ++k) {
      double s = 0.0;
      for (int q = 0; q < npB; ++q) s += regleB->donnePoids(q) * phiB[i * npB + q] * fB[q * d + k];
      // Assigned, not accumulated: this wipes earlier content, so the variants add their term
      // after this method.
      B1[i * d + k] = mesure * s;
    }
}

void StokesStab::calcul_B2()
{
  // The load that matches -tau (grad p, grad q): the pressure rows then
  // hold -tau (grad p - f, grad q), zero for the exact linear solution.
  const int npB = regleB->donneNbPoints();
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int q = 0; q < npB; ++q) {
      double gf = 0.0;
      for (int k = 0; k < d; ++k) gf += gradient(i, k) * fB[q * d + k];
      s += regleB->donnePoids(q) * gf;
    }
    // Uses the same tau and sign as calcul_A22, and a change to one must be made in the other to
    // keep the residual consistent. With tau = 0.0025, a measure of 0.5 and s = 2, the entry is
    // -0.0025.
    B2[i] = -tau * mesure * s;
  }
}

void StokesStab::ajouteDivergenceTenseur(const double* tenseur, const double* poids)
{
  const int npB = regleB->donneNbPoints();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < d; ++j) {
      double s = 0.0;
      for (int q = 0; q < npB; ++q) {
        double t = 0.0;
        // The gradient contracts the column index k and the row index j selects the velocity
        // component, so a non-symmetric tensor must not be passed transposed. In the plane, point
        // 1, row 0, column 1 is entry (2 + 0) * 2 + 1 = 5.
        for (int k = 0; k < d; ++k) t += gradient(i, k) * tenseur[(q * d + j) * d + k];
        s += regleB->donnePoids(q) * (poids ? poids[q] : 1.0) * t;
      }
      B1[i * d + j] += mesure * s;
    }
}

void StokesStab::calcul_a_loc()
{
  calcul_A11();
  ajoute_bloc_a_loc(0, 0, A11.data(), 0, 0);
  calcul_A12();
  ajoute_bloc_a_loc(0, 1, A12.data(), 1, 0);
  calcul_A22();
  ajoute_bloc_a_loc(1, 1, A22.data(), 0, 0);
}

void StokesStab::calcul_b_loc()
{
  // Virtual: the variants' extra load enters through this call, so they need no calcul_b_loc of
  // their own.
  calcul_B1();
  ajoute_bloc_b_loc(0, B1.data());
  calcul_B2();
  ajoute_bloc_b_loc(1, B2.data());
}

int StokesStab::calcul_b_loc_neumann()
{
  // The boundary load starts from zero and holds no volume term. The element and its conditions
  // are those of the last set_parametres.
  std::fill_n(b_loc, tailleB(), 0.0);
  TermesFace::ajoutePressionImposee(*element, conditions, d, blockSize, *regleF, phiF.data(), true, b_loc);
  return 0;
}

// --- StokesStabTensionSurface -----------------------------------------------------

StokesStabTensionSurface::StokesStabTensionSurface(Exemplaire e) : StokesStab(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

StokesStabTensionSurface::StokesStabTensionSurface(int dimension, int nbSommets, int nb, int degre)
{
  // Called from this constructor rather than the base's, so the virtual calls inside, such as
  // donneNom in error messages, resolve to this class.
  StokesStab::initialise(dimension, nbSommets, nb, degre);
}

void StokesStabTensionSurface::gardeChamps(SimplexChamp** valeurs)
{
  // Indices 3 and 4 exist because set_parametres has already required the 5 fields of
  // nbChampsMinimum.
  direction = valeurs[3];
  coefficient = valeurs[4];
}

void StokesStabTensionSurface::calcul_donnees_element()
{
  StokesStab::calcul_donnees_element();
  const int npB = regleB->donneNbPoints();
  std::vector<double> g(static_cast<std::size_t>(npB * d)), sigma(static_cast<std::size_t>(npB));
  TablesP1::valeursAuxPoints(*direction, *regleB, npB, d, donneNom(), "normale", g.data());
  TablesP1::valeursAuxPoints(*coefficient, *regleB, npB, 1, donneNom(), "tension de surface", sigma.data());
  S.assign(static_cast<std::size_t>(npB * d * d), 0.0);
  for (int q = 0; q < npB; ++q) {
    const double* gq = g.data() + q * d;
    double norme2 = 0.0;
    for (int k = 0; k < d; ++k) norme2 += gq[k] * gq[k];
    const double norme = std::sqrt(norme2);
    // Where g nearly vanishes the weight sigma / |g| is left out.
    const double facteur = norme > normeMinimum ? sigma[q] / norme : 1.0;
    for (int j = 0; j < d; ++j)
      for (int k = 0; k < d; ++k)
        S[(q * d + j) * d + k] = facteur * (gq[j] * gq[k] - (j == k ? norme2 : 0.0));
  }
}

void StokesStabTensionSurface::calcul_B1()
{
  // The base assigns B1, so calling it after the tensor term would erase that term.
  StokesStab::calcul_B1();
  ajouteDivergenceTenseur(S.data(), nullptr);
}

// --- StokesStabExtraContrainte ----------------------------------------------------

StokesStabExtraContrainte::StokesStabExtraContrainte(Exemplaire e) : StokesStab(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

StokesStabExtraContrainte::StokesStabExtraContrainte(int dimension, int nbSommets, int nb, int degre)
{
  StokesStab::initialise(dimension, nbSommets, nb, degre);
}

void StokesStabExtraContrainte::gardeChamps(SimplexChamp** valeurs)
{
  contrainte = valeurs[3];
}

void StokesStabExtraContrainte::calcul_donnees_element()
{
  StokesStab::calcul_donnees_element();
  const int npB = regleB->donneNbPoints();
  // Sized on each element because the number of load points follows the degree, which may have
  // changed since the last one.
  T.resize(static_cast<std::size_t>(npB * d * d));
  TablesP1::valeursAuxPoints(*contrainte, *regleB, npB, d * d, donneNom(), "extra-contrainte", T.data());
}

void StokesStabExtraContrainte::calcul_B1()
{
  StokesStab::calcul_B1();
  ajouteDivergenceTenseur(T.data(), nullptr);
}

// --- StokesStabRigide -------------------------------------------------------------

StokesStabRigide::StokesStabRigide(Exemplaire e) : StokesStab(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

StokesStabRigide::StokesStabRigide(int dimension, int nbSommets, int nb, int degre)
{
  StokesStab::initialise(dimension, nbSommets, nb, degre);
}

void StokesStabRigide::gardeChamps(SimplexChamp** valeurs)
{
  poids = valeurs[3];
  contrainte = valeurs[4];
}

void StokesStabRigide::calcul_donnees_element()
{
  StokesStab::calcul_donnees_element();
  const int npB = regleB->donneNbPoints();
  // The viscosity is evaluated again because muA holds it at the points of the matrix rule, not at
  // those of the load rule.
  std::vector<double> mu(static_cast<std::size_t>(npB));
  poidsB.resize(static_cast<std::size_t>(npB));
  T.resize(static_cast<std::size_t>(npB * d * d));
  TablesP1::valeursAuxPoints(*poids, *regleB, npB, 1, donneNom(), "poids rigide", poidsB.data());
  TablesP1::valeursAuxPoints(*viscosite, *regleB, npB, 1, donneNom(), "viscosite", mu.data());
  TablesP1::valeursAuxPoints(*contrainte, *regleB, npB, d * d, donneNom(), "tenseur rigide", T.data());
  // The product is formed point by point, so variations of both factors within the element count:
  // a weight of 0.5 and a viscosity of 4 store 2, and a zero weight removes the tensor at that
  // point.
  for (int q = 0; q < npB; ++q) poidsB[q] *= mu[q];
}

void StokesStabRigide::calcul_B1()
{
  StokesStab::calcul_B1();
  ajouteDivergenceTenseur(T.data(), poidsB.data());
}

// --- Registration -----------------------------------------------------------------

void enregistreStokesStab()
{
  // Created on the first call and kept for the life of the program; the pointer is static, so
  // later calls do nothing. The three functions below work alike.
  static StokesStab* prototype = new StokesStab(exemplaire);
  (void)prototype;
}

void enregistreStokesStabTensionSurface()
{
  static StokesStabTensionSurface* prototype = new StokesStabTensionSurface(exemplaire);
  (void)prototype;
}

void enregistreStokesStabExtraContrainte()
{
  static StokesStabExtraContrainte* prototype = new StokesStabExtraContrainte(exemplaire);
  (void)prototype;
}

void enregistreStokesStabRigide()
{
  static StokesStabRigide* prototype = new StokesStabRigide(exemplaire);
  (void)prototype;
}
