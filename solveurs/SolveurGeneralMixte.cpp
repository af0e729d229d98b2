/*
 * Computes the element blocks and loads of two velocity-pressure solvers with a bubble: one takes
 * its stiffness from fourth-order tensors and its pressure mass from 1/K, the other adapts the
 * Stokes element to linear elasticity. For each element, set_parametres selects the fields,
 * calculGeometrieElement turns them into tables of values, and the calcul_ methods read those
 * tables, so they must run in that order. SolveurGeneralMixte keeps its tensor stiffness between
 * calls because both A11 and B1 use it; a flag cleared for each element marks it stale. The
 * functions at the end create the prototypes.
 */
#include "solveurs/SolveurGeneralMixte.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "solveurs/TablesP1.h"
#include "utilitaires/Drapeaux.h"

#include <algorithm>
#include <cstdio>

const std::string SolveurGeneralMixte::nomType = "SolveurGeneralMixte";
const std::string ElasticiteLineaireTest::nomType = "ElasticiteLineaireTest";

// --- SolveurGeneralMixte -------------------------------------------------------------

SolveurGeneralMixte::SolveurGeneralMixte(Exemplaire e) : NavierStokesTest(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

SolveurGeneralMixte::SolveurGeneralMixte(int dimension, int nbSommets, int m, int avecNewton)
{
  newton = avecNewton;
  initialise(dimension, nbSommets, m);
}

const std::string& SolveurGeneralMixte::donneNom() const
{
  return nomType;
}

SolveurLocal* SolveurGeneralMixte::CloneMDF(ManagerDeFichier* b)
{
  return new SolveurGeneralMixte(b);
}

SolveurLocal* SolveurGeneralMixte::Clone()
{
  return new SolveurGeneralMixte();
}

int SolveurGeneralMixte::lireParametres(int dimension, int nbSommets, ManagerDeFichier* b)
{
  const int m = lireChampsEtViscositeBulle(b);
  viscositeBulleChamp = 0;
  initialise(dimension, nbSommets, m);
  return 0;
}

void SolveurGeneralMixte::initialise(int dimension, int nbSommets, int m)
{
  // The base goes first: the table sizes below depend on d and on the integration rules.
  NavierStokesTestBase::initialise(dimension, nbSommets, m);
  const std::size_t p = static_cast<std::size_t>(regleSecondMembre->donneNbPoints());
  const std::size_t nv = static_cast<std::size_t>(nbInconnuesVitesse()), dd = static_cast<std::size_t>(d) * d;
  inverseK.assign(p, 0.0);
  phiK.assign(p, 0.0);
  // A fourth-order tensor has d^4 entries, 16 in 2D and 81 in 3D. valeursS instead holds one d x d
  // tensor per point of the element rule.
  valeursC.assign(dd * dd, 0.0);
  valeursCb.assign(dd * dd, 0.0);
  valeursS.assign(static_cast<std::size_t>(regleElement->donneNbPoints()) * dd, 0.0);
  valeursW.assign(nv, 0.0);
  tenseurA11.assign(nv * nv, 0.0);
  tenseurAbb.assign(dd, 0.0);
  tenseurA11AJour = false;
}

int SolveurGeneralMixte::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  NavierStokesTest::set_parametres(simplex, nbChamps, valeurs, tab);
  const int dd = d * d;
  sourcePhi = champ(valeurs, 6, 1, "source phi");
  contrainte = champ(valeurs, 7, dd, "contrainte imposee");
  tenseurC = champ(valeurs, 8, dd * dd, "tenseur C");
  tenseurBulle = champ(valeurs, 9, dd * dd, "tenseur de bulle");
  champW = champ(valeurs, 10, d, "champ W");
  compressibiliteK = champ(valeurs, 11, 1, "coefficient K");
  // The thirteenth field is optional; without it the pointer is null and alpha stays 1.
  champAlpha = nbChamps > 12 ? champ(valeurs, 12, 1, "alpha") : nullptr;
  // A_T is the previous element's until this element's is computed.
  tenseurA11AJour = false;
  return 0;
}

void SolveurGeneralMixte::calculGeometrieElement()
{
  NavierStokesTest::calculGeometrieElement();
  const int p = regleSecondMembre->donneNbPoints(), dd = d * d;
  // K <= 0 takes the point out of the pressure block and load.
  evalue(*compressibiliteK, *regleSecondMembre, p, 1, inverseK.data());
  // This check has to precede the inversion: a NaN fails the test K > 0 and would silently become
  // 0, like a point deliberately taken out.
  verifieFini(inverseK.data(), p, "coefficient K");
  // K = 4 gives 0.25, while K = 0 or K = -1 gives 0 without a division.
  for (int q = 0; q < p; ++q) inverseK[q] = inverseK[q] > 0.0 ? 1.0 / inverseK[q] : 0.0;
  // A second check is needed because a positive but extremely small K can overflow to infinity
  // when inverted.
  verifieFini(inverseK.data(), p, "inverse du coefficient K");
  evalue(*sourcePhi, *regleSecondMembre, p, 1, phiK.data());
  verifieFini(phiK.data(), p, "source phi");
  // From here phiK holds phi / K, already 0 at the points taken out, so calcul_B2 needs no test on
  // K.
  for (int q = 0; q < p; ++q) phiK[q] *= inverseK[q];

  // Both tensors are read at node 0 alone and treated as constant over the element; their
  // variation between vertices is ignored.
  valeurSommet(*tenseurC, 0, dd * dd, valeursC.data());
  valeurSommet(*tenseurBulle, 0, dd * dd, valeursCb.data());
  verifieFini(valeursC.data(), dd * dd, "tenseur C");
  verifieFini(valeursCb.data(), dd * dd, "tenseur de bulle");
  // S at node 0, the same at each element-rule point.
  const int pe = regleElement->donneNbPoints();
  valeurSommet(*contrainte, 0, dd, valeursS.data());
  for (int m = 1; m < pe; ++m) std::copy_n(valeursS.begin(), dd, valeursS.begin() + m * dd);
  verifieFini(valeursS.data(), pe * dd, "contrainte imposee");
  // Stored at i d + k, the ordering of the velocity unknowns, so that calcul_B1 can multiply the
  // stiffness by it directly.
  for (int i = 0; i < n; ++i) valeurSommet(*champW, i, d, &valeursW[static_cast<std::size_t>(i) * d]);
  verifieFini(valeursW.data(), n * d, "champ W");
  alpha = 1.0;
  if (champAlpha) valeurSommet(*champAlpha, 0, 1, &alpha);
  verifieFini(&alpha, 1, "alpha");
}

// Contracts C with the symmetric parts of the test and trial gradients: the four index swaps,
// divided by 4, are the product of the two symmetrisations. P1 gradients are constant, so the
// integral is the integrand times the measure.
void SolveurGeneralMixte::calculA11Tenseur()
{
  const int nv = nbInconnuesVitesse();
  // Flat row-major index: in 2D, C(1, 0, 1, 1) is entry ((1*2 + 0)*2 + 1)*2 + 1 = 11.
  const auto C = [&](int k, int a, int l, int b) { return valeursC[((k * d + a) * d + l) * d + b]; };
  for (int r = 0; r < nv; ++r)
    for (int c = r; c < nv; ++c) {
      // Splits an unknown into node and component: in 2D, r = 5 is component 1 of node 2.
      const int i = r / d, k = r % d, j = c / d, l = c % d;
      double s = 0.0;
      for (int a = 0; a < d; ++a)
        for (int b = 0; b < d; ++b)
          s += gradient(i, a) * gradient(j, b) * (C(k, a, l, b) + C(k, a, b, l) + C(a, k, l, b) + C(a, k, b, l));
      // Only c >= r is computed and then mirrored, which presumes that C keeps its value when its
      // two index pairs are exchanged.
      tenseurA11[static_cast<std::size_t>(r) * nv + c] = tenseurA11[static_cast<std::size_t>(c) * nv + r] =
          mesure / 4.0 * s;
    }
  tenseurA11AJour = true;
}

void SolveurGeneralMixte::calcul_A11()
{
  calculA11Tenseur();
  // The copy overwrites A11, so it must come before the two additions. They go into A11 only,
  // leaving tenseurA11 as the pure tensor stiffness that calcul_B1 applies to W.
  std::copy(tenseurA11.begin(), tenseurA11.end(), A11.donnees());
  ajouteDivergenceA11(-1.0);
  ajouteMasseA11();
}

// -alpha iota |K| times the integral of N_i N_j / K over the points where
// K > 0.
void SolveurGeneralMixte::calcul_A22()
{
  double* a = A22.donnees();
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j)
      a[i * n + j] = a[j * n + i] = -alpha * mesure * inversePas * integraleProduit(i, j, inverseK.data());
}

// The factor n |K| matches a bubble equal to n N_v on each of n sub-elements of measure |K|/n: the
// squared gradient brings n^2, the measure 1/n. For a triangle that is 9/3 = 3. Cb must allow the
// exchange of its index pairs, since only j >= i is computed.
void SolveurGeneralMixte::calculAbbTenseur()
{
  const auto Cb = [&](int i, int k, int j, int l) { return valeursCb[((i * d + k) * d + j) * d + l]; };
  for (int i = 0; i < d; ++i)
    for (int j = i; j < d; ++j) {
      double s = 0.0;
      for (int k = 0; k < d; ++k)
        for (int l = 0; l < d; ++l) {
          double gradients = 0.0;
          for (int v = 0; v < n; ++v) gradients += gradient(v, k) * gradient(v, l);
          s += (Cb(i, k, j, l) + Cb(i, k, l, j) + Cb(k, i, j, l) + Cb(k, i, l, j)) * gradients;
        }
      tenseurAbb[i * d + j] = tenseurAbb[j * d + i] = n * mesure / 4.0 * s;
    }
}

// The bubble counterpart of -eta (div u)(div v) is built on the sum of the
// vertex gradients, which is zero for P1: it adds nothing.
void SolveurGeneralMixte::calcul_Abb()
{
  double* a = Abb.donnees();
  // Abb is cleared because both contributions below are added to it; skipping this would
  // accumulate values from the previous element.
  std::fill_n(a, d * d, 0.0);
  ajouteMasseAbb();
  calculAbbTenseur();
  for (int r = 0; r < d * d; ++r) a[r] += tenseurAbb[r];
}

void SolveurGeneralMixte::calcul_B1()
{
  StokesMiniTest::calcul_B1();
  if (!B1.existe()) return;
  ajouteChargeTenseurB1(*regleElement, valeursS.data(), -1.0);
  // A right-hand-side-only pass reaches here without calcul_A11.
  if (!tenseurA11AJour) calculA11Tenseur();
  const int nv = nbInconnuesVitesse();
  double* b = B1.donnees();
  // Adds the tensor stiffness times W to the load, so that in the assembled equation this
  // stiffness acts on u - W. The divergence and mass terms of A11 take no part in the shift.
  for (int r = 0; r < nv; ++r) {
    double s = 0.0;
    for (int c = 0; c < nv; ++c) s += tenseurA11[static_cast<std::size_t>(r) * nv + c] * valeursW[c];
    b[r] += s;
  }
}

// -iota |K| times the integral of N_i phi / K over the points where K > 0.
void SolveurGeneralMixte::calcul_B2()
{
  StokesMiniTest::calcul_B2();
  if (!B2.existe()) return;
  double* b = B2.donnees();
  for (int i = 0; i < n; ++i) b[i] -= mesure * inversePas * integraleBase(i, phiK.data());
}

// --- ElasticiteLineaireTest -------------------------------------------------------------

ElasticiteLineaireTest::ElasticiteLineaireTest(Exemplaire e) : StokesMiniTest(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

ElasticiteLineaireTest::ElasticiteLineaireTest(int dimension, int nbSommets, int m)
{
  initialise(dimension, nbSommets, m);
}

const std::string& ElasticiteLineaireTest::donneNom() const
{
  return nomType;
}

SolveurLocal* ElasticiteLineaireTest::CloneMDF(ManagerDeFichier* b)
{
  return new ElasticiteLineaireTest(b);
}

SolveurLocal* ElasticiteLineaireTest::Clone()
{
  return new ElasticiteLineaireTest();
}

int ElasticiteLineaireTest::lireParametres(int dimension, int nbSommets, ManagerDeFichier* b)
{
  const int m = lireChampsEtViscositeBulle(b);
  // The bubble's shear modulus is field 0.
  viscositeBulleChamp = 0;
  initialise(dimension, nbSommets, m);
  return 0;
}

void ElasticiteLineaireTest::initialise(int dimension, int nbSommets, int m)
{
  nbParametres = m;
  // Checks the field count before the base set-up.
  TablesP1::verifieNbChampsParametres(m, nbChampsLus());
  // A load rule of degree 2: the pressure mass is exact.
  StokesMiniTest::initialise(dimension, nbSommets, m, 1);
  // Sized after the base set-up, which provides the load rule whose points are counted here.
  coefficientsPoints.assign(static_cast<std::size_t>(regleSecondMembre->donneNbPoints()), 0.0);
}

int ElasticiteLineaireTest::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  StokesMiniTest::set_parametres(simplex, nbChamps, valeurs, tab);
  coefficientPression = champ(valeurs, 2, 1, "coefficient de pression");
  return 0;
}

void ElasticiteLineaireTest::calculGeometrieElement()
{
  StokesMiniTest::calculGeometrieElement();
  const int p = regleSecondMembre->donneNbPoints();
  // Unlike K above, the coefficient is used directly, not inverted, and zero or negative values
  // pass through. If it is 0 at every point, the pressure block vanishes, as for an incompressible
  // material.
  evalue(*coefficientPression, *regleSecondMembre, p, 1, coefficientsPoints.data());
  verifieFini(coefficientsPoints.data(), p, "coefficient de pression");
}

// The bubble counterpart of the -(2/3) mu term is built on the sum of the
// vertex gradients, zero for P1: Abb is StokesMiniTest's.
void ElasticiteLineaireTest::calcul_A11()
{
  StokesMiniTest::calcul_A11();
  // Added after the base stiffness to remove the volumetric part. With a stiffness 2 mu e(u):e(v),
  // the uniform 3D expansion u = v = x gives 6 mu - (2/3) 9 mu = 0.
  ajouteDivergenceA11(-2.0 / 3.0);
}

void ElasticiteLineaireTest::calcul_A22()
{
  double* a = A22.donnees();
  // Assigns every entry, so nothing from an earlier element survives. The minus sign matches the
  // pressure block of SolveurGeneralMixte, but there is neither alpha nor a time-step factor here.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a[i * n + j] = -mesure * integraleProduit(i, j, coefficientsPoints.data());
}

// --- Registration ----------------------------------------------------------------------

// On the heap and never freed: the registry keeps the prototypes.
void enregistreSolveurGeneralMixte()
{
  // The static local makes construction, and with it registration, happen once however often the
  // function is called.
  static SolveurGeneralMixte* prototype = new SolveurGeneralMixte(exemplaire);
  (void)prototype;
}

void enregistreElasticiteLineaireTest()
{
  static ElasticiteLineaireTest* prototype = new ElasticiteLineaireTest(exemplaire);
  (void)prototype;
}
