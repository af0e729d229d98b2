/*
 * Computes the element matrix and load of a linear elastic triangle or tetrahedron with
 * displacement and pressure unknowns at the nodes, after eliminating an extra bubble displacement
 * inside the element. initialise fixes the dimension, the integration rules and the buffers, and
 * has to run before set_parametres, which loads the geometry, gradients and coefficients of one
 * element. calcul_a_loc and calcul_b_loc then work from that shared state in either order, because
 * marqueur and forceEvaluee let them share the condensed bubble and the force values.
 * set_parametres resets both for each element.
 */
#include "solveurs/ElasticiteLineaireMini.h"

#include "champs/simplex/SimplexChampDefaut.h"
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
#include <limits>

const std::string ElasticiteLineaireMini::nomType = "ElasticiteLineaireMini";

ElasticiteLineaireMini::ElasticiteLineaireMini(Exemplaire e) : SolveurMultiChamp(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

ElasticiteLineaireMini::ElasticiteLineaireMini(ManagerDeFichier* bloc) : SolveurMultiChamp(bloc) {}

ElasticiteLineaireMini::ElasticiteLineaireMini() = default;

ElasticiteLineaireMini::~ElasticiteLineaireMini() = default;

int ElasticiteLineaireMini::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int nbParametres = TablesP1::lireNbChampsParametres(b);
  // E, nu and c are read on every element.
  TablesP1::verifieNbChampsParametres(nbParametres, 3, donneNom());
  return initialise(dimension, nbNoeuds, nbParametres);
}

int ElasticiteLineaireMini::initialise(int dimension, int nbNoeuds, int nbParametres)
{
  // Only 3 vertices in 2D or 4 in 3D pass. The fixed arrays further down, moyenne[4], C[4][3] and
  // Mb[9], rely on it.
  if (dimension < 2 || dimension > 3 || nbNoeuds != dimension + 1)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : elements de %d sommets en dimension %d, des triangles ou des tetraedres "
                         "attendus\n",
                         donneNom().c_str(), nbNoeuds, dimension);
  d = dimension;
  n = nbNoeuds;
  nbParametres_ = nbParametres;
  mesure = 0.0;
  conditions = nullptr;
  champForce = champPrecontrainte = nullptr;
  const int composantes[2] = {d, 1};
  setChamps(2, composantes);
  setSymetrique(1);
  // b_loc is indexed with this stride: in 2D, node 2 has its displacements at 6 and 7 and its
  // pressure at 8.
  setBlockSize(d + 1);
  setTaille(n, n);
  setEntite(0);
  setResolution(9, -1);
  alloue_a_b_loc();
  pressionCondensee.assign(static_cast<std::size_t>(n * n), 0.0);
  secondMembreCondense.assign(static_cast<std::size_t>(n), 0.0);
  marqueur = 0;
  initialiseSecondMembre(1);
  // This rule has to keep a single point: set_parametres hands gradReference to gradientsReels
  // with a point count of 1.
  regle = TablesP1::regle(d, 1, donneNom());
  regleFace = TablesP1::regle(d - 1, 2, donneNom());
  q1 = regle->donneNbPoints();
  phi1.assign(static_cast<std::size_t>(n * q1), 0.0);
  TablesP1::valeursBase(n, *regle, phi1.data());
  gradReference.assign(static_cast<std::size_t>(n * d * q1), 0.0);
  TablesP1::gradientsReference(d, *regle, gradReference.data());
  // P1 gradients are constant: the element's are kept at the first point.
  grad.assign(static_cast<std::size_t>(n * d), 0.0);
  phiFace.assign(static_cast<std::size_t>((n - 1) * regleFace->donneNbPoints()), 0.0);
  TablesP1::valeursBase(n - 1, *regleFace, phiFace.data());
  // Area of the reference triangle or volume of the reference tetrahedron, which makes the factor
  // below 4 in 2D and 36 in 3D.
  const double mesureReference = d == 2 ? 0.5 : 1.0 / 6.0;
  facteurReference = 1.0 / (mesureReference * mesureReference);
  moduleQ1.assign(static_cast<std::size_t>(q1), 0.0);
  coefficientQ1.assign(static_cast<std::size_t>(q1), 0.0);
  const auto nd = static_cast<std::size_t>(n * d);
  A11.assign(nd * nd, 0.0);
  B.assign(nd * static_cast<std::size_t>(n), 0.0);
  A22.assign(static_cast<std::size_t>(n * n), 0.0);
  g.assign(static_cast<std::size_t>(n * (d + 1)), 0.0);
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(nbParametres, 0)), 0);
  setOptionsChamps(nbParametres, zeros.data());
  initialise_a_b_loc();
  return 0;
}

// Uses d and n, so initialise stores them before calling it. The k = 1 passed there gives degree
// 2, enough for a linear force times a linear shape function.
void ElasticiteLineaireMini::initialiseSecondMembre(int k)
{
  regleSecondMembre = TablesP1::regle(d, k + 1, donneNom());
  q2 = regleSecondMembre->donneNbPoints();
  phi2.assign(static_cast<std::size_t>(n * q2), 0.0);
  TablesP1::valeursBase(n, *regleSecondMembre, phi2.data());
  force.assign(static_cast<std::size_t>(q2 * d), 0.0);
}

// The element, field and condition pointers are kept for the later calls: the force and the
// initial stress are read only when the load or the bubble needs them, so they must stay valid
// until then. Field 0 is overwritten, so each call needs it filled with E again.
int ElasticiteLineaireMini::set_parametres(Simplex* e, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  if (!regle) ErreurFatale("Erreur : %s : solveur local sans parametres (lireParametres)\n", donneNom().c_str());
  if (!e || e->getNbNoeuds() != n || e->getDimension() != d)
    ErreurFatale("Erreur : %s : l'element n'est pas un simplexe de %d sommets en dimension %d\n",
                 donneNom().c_str(), n, d);
  initialise_a_b_loc();
  marqueur = 0;
  forceEvaluee = false;
  element = e;
  conditions = tab;
  beta = 0.0;
  // Cleared before the early return for a face row, so that no field of the previous element can
  // be read there.
  champModule = champCoefficient = champForce = champPrecontrainte = nullptr;
  // A boundary-face row whose last node has no coordinates: only the face
  // term is asked of it.
  surFace = e->donneNoeud(n - 1)[0] == std::numeric_limits<double>::max();
  if (surFace) return 0;
  if (nbChamps < 3 || !valeurs || !valeurs[0] || !valeurs[1] || !valeurs[2])
    ErreurFatale("Erreur : %s : %d champs parametres donnes a l'element, il en faut au moins 3\n",
                 donneNom().c_str(), nbChamps);
  // A reversed element gives the same system.
  mesure = std::fabs(e->calculMesure(nullptr));
  e->calculJacobienInverse();
  TablesP1::gradientsReels(*e, 1, gradReference.data(), grad.data());
  TablesP1::verifieNonDegenere(*e, mesure, grad.data(), static_cast<int>(grad.size()), donneNom());
  champModule = valeurs[0];
  champCoefficient = valeurs[2];
  // E becomes G at every node value; nu is constant on the element.
  // A negative modulus, or a ratio of -1 or below, gives a negative or
  // infinite shear modulus: a body that pushes back the wrong way. (A zero
  // modulus is an element without stiffness, whose bubble is left out.)
  const double nu = static_cast<SimplexChampDefaut*>(valeurs[1])->getValeursNoeud(0)[0];
  // The negated comparison also refuses NaN. A ratio of 0.5 passes and gives G = E / 3, as nu
  // serves only to form G.
  if (!(nu > -1.0) || !std::isfinite(nu))
    ErreurFatale("Erreur : %s : le coefficient de Poisson (champ parametre 1) vaut %g : il doit etre superieur a -1 "
                 "et fini\n",
                 donneNom().c_str(), nu);
  auto* module = static_cast<SimplexChampDefaut*>(champModule);
  for (int j = 0; j < module->getNbNoeuds(); ++j) {
    double& E = module->getValeursNoeud(j)[0];
    if (!(E >= 0.0) || !std::isfinite(E))
      ErreurFatale("Erreur : %s : le module d'Young (champ parametre 0) vaut %g : il doit etre positif (ou nul) et "
                   "fini\n",
                   donneNom().c_str(), E);
    // With E = 200 and nu = 0.25 the node value becomes 200 / 2.5 = 80. This must precede
    // valeursAuxPoints, which fills moduleQ1 from the converted field.
    E /= 2.0 * (1.0 + nu);
  }
  TablesP1::valeursAuxPoints(*champModule, *regle, q1, 1, donneNom(), "module", moduleQ1.data());
  TablesP1::valeursAuxPoints(*champCoefficient, *regle, q1, 1, donneNom(), "coefficient de pression",
                             coefficientQ1.data());
  // The loop hands every field of the model, the face solvers' after this
  // solver's own: the optional ones are those the block counts.
  const int lus = std::min(nbChamps, nbParametres_);
  if (lus >= 4 && valeurs[3]) {
    champForce = valeurs[3];
    if (champForce->getNbComposantes() < d)
      ErreurFatale("Erreur : %s : la force (champ parametre 3) a %d composantes, il en faut %d\n",
                   donneNom().c_str(), champForce->getNbComposantes(), d);
  }
  if (lus >= 5 && valeurs[4]) {
    champPrecontrainte = valeurs[4];
    if (champPrecontrainte->getNbComposantes() < d * d)
      ErreurFatale("Erreur : %s : la precontrainte (champ parametre 4) a %d composantes, il en faut %d\n",
                   donneNom().c_str(), champPrecontrainte->getNbComposantes(), d * d);
  }
  // The bubble belongs to this element whatever the order of the calls.
  calculCoefficientBulle();
  return 0;
}

// One weighted value of G is enough, because the P1 gradients do not vary inside the element.
void ElasticiteLineaireMini::calcul_A11(double* A)
{
  double eta = 0.0;
  for (int q = 0; q < q1; ++q) eta += regle->donnePoids(q) * moduleQ1[static_cast<std::size_t>(q)];
  TablesP1::blocVisqueux(d, grad.data(), mesure * eta, A);
}

// Entry (j, b), i is minus the integral of N_i times d_b N_j. The gradient is constant, so only
// N_i needs integrating. In 2D the row of node 2, component 1 starts at (2 * 2 + 1) * 3 = 15.
void ElasticiteLineaireMini::calcul_A12(double* A)
{
  double moyenne[4];
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int q = 0; q < q1; ++q) s += regle->donnePoids(q) * phi1[static_cast<std::size_t>(i * q1 + q)];
    moyenne[i] = -mesure * s;
  }
  for (int j = 0; j < n; ++j)
    for (int b = 0; b < d; ++b)
      for (int i = 0; i < n; ++i) A[static_cast<std::size_t>((j * d + b) * n + i)] = moyenne[i] * gradient(j, b);
}

// At the single centroid point each N_i is 1 / n, so all entries are equal: area 0.5 and a
// coefficient of 2 give -0.5 * 2 / 9 = -1 / 9. Entries are assigned, not accumulated, which lets
// calcul_a_loc add the bubble part on every call.
void ElasticiteLineaireMini::calcul_A22(double* A)
{
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < q1; ++q)
        s += regle->donnePoids(q) * coefficientQ1[static_cast<std::size_t>(q)] *
             phi1[static_cast<std::size_t>(i * q1 + q)] * phi1[static_cast<std::size_t>(j * q1 + q)];
      A[static_cast<std::size_t>(i * n + j)] = -mesure * s;
    }
}

// Dividing by facteurReference multiplies by the squared reference measure: G = 80 gives 80 / 4 =
// 20 in 2D.
void ElasticiteLineaireMini::calculCoefficientBulle()
{
  double s = 0.0;
  for (int q = 0; q < q1; ++q) s += regle->donnePoids(q) * moduleQ1[static_cast<std::size_t>(q)];
  beta = s / facteurReference;
}

// Solves Mb u_b - C^T p = f_b for the bubble displacement u_b and puts it into the pressure rows
// as -C u_b, which leaves P on the matrix side and r on the right. beta must not be zero, since it
// multiplies every entry of Mb; calculBulle filters that case.
void ElasticiteLineaireMini::condensationBulle(double* P, double* r, const double* fb)
{
  // C_ia = -(|K| / n) d_a N_i: the bubble's gradient against N_i, as the
  // P1 gradients sum to zero.
  double C[4][3] = {};
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < d; ++a) C[i][a] = -mesure / n * gradient(i, a);
  double Mb[9] = {};
  for (int a = 0; a < d; ++a)
    for (int b = 0; b < d; ++b) {
      double s = 0.0;
      for (int i = 0; i < n; ++i) {
        if (a == b) {
          double carre = 0.0, somme = 0.0;
          for (int e = 0; e < d; ++e) {
            carre += gradient(i, e) * gradient(i, e);
            somme += gradient(i, e);
          }
          s += gradient(i, a) * gradient(i, a) + carre - 2.0 / 3.0 * gradient(i, a) * somme;
        } else {
          s += gradient(i, a) * gradient(i, b);
        }
      }
      Mb[a * d + b] = s * beta * mesure * n;
    }
  double inv[9];
  const double det = TablesP1::inversePetite(d, Mb, inv);
  if (!std::isfinite(det) || det == 0.0)
    ErreurFatale("Erreur : %s : matrice de bulle singuliere (determinant %g, mesure %g, coefficient de bulle %g)\n",
                 donneNom().c_str(), det, mesure, beta);
  for (int i = 0; i < n; ++i) {
    for (int l = 0; l < n; ++l) {
      double s = 0.0;
      for (int a = 0; a < d; ++a)
        for (int b = 0; b < d; ++b) s += C[i][a] * inv[a * d + b] * C[l][b];
      P[i * n + l] = -s;
    }
    double s = 0.0;
    for (int a = 0; a < d; ++a)
      for (int b = 0; b < d; ++b) s += C[i][a] * inv[a * d + b] * fb[b];
    r[i] = s;
  }
}

// After set_parametres the marker is 0: calcul_a_loc condenses and leaves 1, then calcul_b_loc
// reuses the result and leaves 2. A second calcul_b_loc in a row finds its own 2 and condenses
// again. P and r come from one pass, so the force is evaluated even when the matrix is asked for
// first.
void ElasticiteLineaireMini::calculBulle(int appelant)
{
  if (marqueur == 0 || marqueur == appelant) {
    if (beta == 0.0) {
      // The zeros have to be written: the buffers may still hold another element's values, and
      // calcul_b_loc adds secondMembreCondense without testing beta.
      std::fill(pressionCondensee.begin(), pressionCondensee.end(), 0.0);
      std::fill(secondMembreCondense.begin(), secondMembreCondense.end(), 0.0);
    } else {
      double fb[3] = {};
      if (champForce) {
        evalueForce();
        // The bubble's mean is 1 / n, so a triangle of area 0.5 under a constant force of 6 gets
        // 0.5 / 3 * 6 = 1.
        for (int q = 0; q < q2; ++q)
          for (int a = 0; a < d; ++a)
            fb[a] += mesure / n * regleSecondMembre->donnePoids(q) * force[static_cast<std::size_t>(q * d + a)];
      }
      condensationBulle(pressionCondensee.data(), secondMembreCondense.data(), fb);
    }
  }
  marqueur = appelant;
}

void ElasticiteLineaireMini::calcul_a_loc()
{
  if (surFace || !champModule) return;
  std::fill(a_loc, a_loc + tailleA(), 0.0);
  calcul_A11(A11.data());
  ajoute_bloc_a_loc(0, 0, A11.data(), 0, 0);
  calcul_A12(B.data());
  // No call places block (1, 0) on its own; this is the only call here whose fourth argument is 1.
  ajoute_bloc_a_loc(0, 1, B.data(), 1, 0);
  calcul_A22(A22.data());
  calculCoefficientBulle();
  if (beta != 0.0) {
    calculBulle(1);
    // One placement for the pressure block and the condensed bubble.
    for (std::size_t k = 0; k < A22.size(); ++k) A22[k] += pressionCondensee[k];
  }
  ajoute_bloc_a_loc(1, 1, A22.data(), 0, 0);
}

// champForce must not be null, which both callers, calculBulle and calcul_b_loc, test first.
void ElasticiteLineaireMini::evalueForce()
{
  if (forceEvaluee) return;
  TablesP1::valeursAuxPoints(*champForce, *regleSecondMembre, q2, d, donneNom(), "force", force.data());
  forceEvaluee = true;
}

void ElasticiteLineaireMini::calcul_b_loc()
{
  if (surFace || !champModule) return;
  std::fill(b_loc, b_loc + tailleB(), 0.0);
  if (!champForce) return;
  calculBulle(2);
  evalueForce();
  const int bs = d + 1;
  for (int i = 0; i < n; ++i) {
    for (int a = 0; a < d; ++a) {
      double s = 0.0;
      for (int q = 0; q < q2; ++q)
        s += regleSecondMembre->donnePoids(q) * phi2[static_cast<std::size_t>(i * q2 + q)] *
             force[static_cast<std::size_t>(q * d + a)];
      b_loc[i * bs + a] += mesure * s;
    }
    b_loc[i * bs + d] += secondMembreCondense[static_cast<std::size_t>(i)];
  }
  if (champPrecontrainte) {
    ajoutePrecontrainte(g.data());
    for (int k = 0; k < n * bs; ++k) b_loc[k] -= mesure * g[static_cast<std::size_t>(k)];
  }
}

// Writes over sortie rather than adding to it, and leaves out the element measure, which
// calcul_b_loc multiplies in. sortie needs n * (d + 1) values, laid out like b_loc.
void ElasticiteLineaireMini::ajoutePrecontrainte(double* sortie)
{
  // A stress constant on the element, read at its first node.
  const double* s0 = static_cast<SimplexChampDefaut*>(champPrecontrainte)->getValeursNoeud(0);
  double poids = 0.0;
  for (int q = 0; q < q1; ++q) poids += regle->donnePoids(q);
  const int bs = d + 1;
  for (int i = 0; i < n; ++i) {
    for (int a = 0; a < d; ++a) {
      double s = 0.0;
      for (int b = 0; b < d; ++b) s += gradient(i, b) * s0[a * d + b];
      sortie[i * bs + a] = poids * s;
    }
    sortie[i * bs + d] = 0.0;
  }
}

// Clears b_loc, so the volume load left there by calcul_b_loc has to be collected before this
// call.
int ElasticiteLineaireMini::calcul_b_loc_neumann()
{
  std::fill(b_loc, b_loc + tailleB(), 0.0);
  if (surFace) return 0;  // no opposite vertex: no outward side to tell
  TermesFace::ajoutePressionImposee(*element, conditions, d, d + 1, *regleFace, phiFace.data(), false, b_loc);
  return 0;
}

// The static local builds the prototype on the first call only and is never deleted. The
// constructor reads nomType, so that static string must already be initialised.
void enregistreElasticiteLineaireMini()
{
  static ElasticiteLineaireMini* prototype = new ElasticiteLineaireMini(exemplaire);
  (void)prototype;
}
