/*
 * Builds the local matrix and right-hand side of steady advection on P1 simplices; the second
 * class adds isotropic diffusion on top of the first. Set-up comes first: initialise, reached from
 * the key reader or from a sizing constructor, fixes the dimensions, the two quadrature rules and
 * the reference tables. For each element, set_parametres then samples the fields, maps the
 * gradients and fills the test functions W and the streamline parameter in members. calcul_a_loc
 * and calcul_b_loc only read those members, so they are valid for the element last passed to
 * set_parametres.
 */
#include "solveurs/ConvectionEST.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/TablesP1.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const std::string ConvectionEST::nomType = "ConvectionEST";
const std::string ConvectionDiffusionEST::nomType = "ConvectionDiffusionEST";

namespace {

// The caller owns the returned rule; both uses hand it straight to a unique_ptr. A null result
// stops here, so the callers use the rule without testing it.
nuv::IntegSimplex* regleEST(int dimension, int degre)
{
  const int genre = 1;
  nuv::IntegSimplex* r = nuv::IntegSimplex::creeIntegSimplex(dimension, &degre, &genre);
  if (!r) ErreurFatale("Erreur : pas de regle d'integration de degre %d en dimension %d\n", degre, dimension);
  return r;
}

}  // namespace

// --- ConvectionEST ------------------------------------------------------------

ConvectionEST::ConvectionEST(Exemplaire e) : SolveurMultiChamp(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

ConvectionEST::ConvectionEST(int dimension, int nbSommets, int nbParametres)
{
  ConvectionEST::initialise(dimension, nbSommets, nbParametres);
}

ConvectionEST::~ConvectionEST() = default;

int ConvectionEST::lireParametres(int dimension, int nbSommets, ManagerDeFichier* b)
{
  return lireCommun(dimension, nbSommets, b, 1);
}

// The minimum is the number of parameter fields the calling class needs: 1 for pure advection, 3
// with diffusion.
int ConvectionEST::lireCommun(int dimension, int nbSommets, ManagerDeFichier* b, int minimum)
{
  const int nbParametres = TablesP1::lireNbChampsParametres(b);
  TablesP1::verifieNbChampsParametres(nbParametres, minimum);

  // Both settings go back to their defaults before the keys are looked up, so reading a second
  // block does not inherit values from the first.
  galerkin = 1.0;
  methodeTest = "Galerkin";
  if (b->existeCle("Methode.Galerkin"))
    b->lireCleFormatee(galerkin, "Methode.Galerkin");
  else if (estProcesseurMaitre())
    std::printf(" Galerkin Garde sa valeur a : %g\n", galerkin);
  if (b->existeCle("Methode.Type"))
    b->lireCleFormatee(methodeTest, "Methode.Type");
  else if (estProcesseurMaitre())
    std::printf(" Type de Methode : %s\n", methodeTest.c_str());
  // No test function is defined for it: refused rather than solved with
  // values nobody chose.
  if (methodeTest == "Multiscale")
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : la methode Multiscale ne definit pas de fonction test\n",
                         donneNom().c_str());
  // Virtual call: on a ConvectionDiffusionEST it reaches the override, which also sizes D and kA.
  initialise(dimension, nbSommets, nbParametres);
  return 0;
}

void ConvectionEST::initialise(int dimension, int nbSommets, int nbParametres)
{
  if (dimension < 1 || dimension > 3 || nbSommets != dimension + 1)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : elements P1 seulement, pas %d sommets en dimension %d\n",
                         donneNom().c_str(), nbSommets, dimension);
  d = dimension;
  n = nbSommets;
  const int un[] = {1};
  setChamps(1, un);
  setSymetrique(0);
  setBlockSize(1);
  setTaille(n, n);
  setEntite(0);
  setResolution(4, -1);
  alloue_a_b_loc();
  // The clamp keeps a negative count from turning into a huge unsigned size.
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(nbParametres, 0)), 0);
  setOptionsChamps(static_cast<int>(zeros.size()), zeros.data());

  // Needs d and n, set above. It puts the right-hand-side rule back to its default, so a different
  // degree has to be requested after initialise.
  set_degre_second_membre(1);
  // Degree 1 is enough for diffusion: P1 gradients are constant on the element, so a linear
  // diffusivity is integrated exactly.
  regleA.reset(regleEST(d, 1));
  npA = regleA->donneNbPoints();
  phiA.assign(static_cast<std::size_t>(n * npA), 0.0);
  gradRef.assign(static_cast<std::size_t>(n * d * npA), 0.0);
  TablesP1::valeursBase(n, *regleA, phiA.data());
  TablesP1::gradientsReference(d, *regleA, gradRef.data());
  grad.assign(gradRef.size(), 0.0);
  A.assign(static_cast<std::size_t>(n * n), 0.0);
  b.assign(static_cast<std::size_t>(n), 0.0);
}

// The extra degree pays for the test function: with degree 1, a linear source times a linear basis
// function is quadratic and the degree-2 rule integrates it exactly. The arrays sampled at the
// rule's points are resized and zeroed, so set_parametres must run again before any assembly.
void ConvectionEST::set_degre_second_membre(int degre)
{
  regleB.reset(regleEST(d, degre + 1));
  npB = regleB->donneNbPoints();
  phiB.assign(static_cast<std::size_t>(n * npB), 0.0);
  TablesP1::valeursBase(n, *regleB, phiB.data());
  vitesse.assign(static_cast<std::size_t>(npB * d), 0.0);
  source.assign(static_cast<std::size_t>(npB), 0.0);
  W.assign(static_cast<std::size_t>(n * npB), 0.0);
}

// The result points into the shared buffer tampon and lasts only until the next call; callers copy
// what they need at once. A null field counts as having 0 components and is refused by the same
// test.
const double* ConvectionEST::evalue(SimplexChamp* champ, const double* lambda, int nb, const char* quoi)
{
  const int c = champ ? champ->getNbComposantes() : 0;
  if (c < nb)
    ErreurFatale("Erreur : %s : le champ %s a %d composantes, %d attendues\n", donneNom().c_str(), quoi, c, nb);
  // Sized for all components of the field, not just the nb requested, because combinaison is given
  // no count.
  tampon.resize(static_cast<std::size_t>(c));
  if (!champ->combinaison(lambda, tampon.data()))
    ErreurFatale("Erreur : %s : le champ %s ne s'evalue pas sur l'element\n", donneNom().c_str(), quoi);
  return tampon.data();
}

int ConvectionEST::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  preparerElement(element, nbChamps, valeurs, tab);
  return 0;
}

void ConvectionEST::preparerElement(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  if (nbChamps < 1 || !valeurs) ErreurFatale("Probleme : Verifiez le nombre de champs parametres!!!\n");
  // regleB is created during set-up, so a null pointer means the solver was never initialised.
  if (!regleB) ErreurFatale("Erreur : %s : solveur local sans parametres (lireParametres)\n", donneNom().c_str());
  initialise_a_b_loc();

  // 1. Velocity and source at the points of R_B.
  for (int q = 0; q < npB; ++q) {
    const double* u = evalue(valeurs[0], regleB->donnePoint(q), d, "vitesse");
    std::copy(u, u + d, vitesse.begin() + q * d);
  }
  avecSource = nbChamps > 1;
  for (int q = 0; q < npB; ++q) source[q] = avecSource ? evalue(valeurs[1], regleB->donnePoint(q), 1, "source")[0] : 0.0;

  // 2. Geometry.
  simplex = element;
  conditions = tab;
  // A tetrahedron's measure has the sign of its vertex order; the system has not.
  mesure = std::fabs(element->calculMesure(nullptr));
  element->calculJacobienInverse();
  // Has to precede steps 3 and 4, which read the real gradients through gradient(i, k); that
  // accessor takes the first point of the rule, enough since P1 gradients are constant.
  TablesP1::gradientsReels(*element, npA, gradRef.data(), grad.data());

  // 3. 1-norm of the mean vertex velocity, mean gradient size.
  auto* sommets = static_cast<SimplexChampDefaut*>(valeurs[0]);
  // Components are summed over the vertices before the absolute value, so opposite velocities
  // cancel: (1,0), (-1,0), (0,0) give U = 0. For the unit right triangle the gradients (-1,-1),
  // (1,0), (0,1) give Gamma = 4/3.
  double U = 0.0, Gamma = 0.0;
  for (int k = 0; k < d; ++k) {
    double s = 0.0;
    for (int j = 0; j < n; ++j) {
      s += sommets->getValeursNoeud(j)[k];
      Gamma += std::fabs(gradient(j, k));
    }
    U += std::fabs(s);
  }
  U /= n;
  Gamma /= n;
  const double g = U * Gamma;

  // 4. Test functions.
  const double e = 1.0 - galerkin;
  // On that triangle with uniform u = (1,0), g = 4/3, so "SUPG" gives vertex 0, where a = -1, the
  // value phi - 0.75. With G = 0.8, "SUPG_TC" uses 1.2 phi where a > 0 and 0.8 phi elsewhere, a =
  // 0 included. "RFB" leaves W equal to phi; its extra terms are assembled separately.
  for (int i = 0; i < n; ++i)
    for (int q = 0; q < npB; ++q) {
      const double phi = phiB[i * npB + q];
      double a = 0.0;
      for (int k = 0; k < d; ++k) a += vitesse[q * d + k] * gradient(i, k);
      double w = phi;
      if (methodeTest == "SUPG_TC")
        w = a > 0.0 ? phi * (1.0 + e) : phi * (1.0 - e);
      else if (methodeTest == "SUPG")
        w = g != 0.0 ? phi + a / g : phi;
      // g = 0 falls back to phi, which avoids dividing by zero when the mean velocity vanishes.
      W[i * npB + q] = w;
    }

  // 5. Streamline parameter.
  tau = U == 0.0 ? 1.0 : element->tailleBoiteMax() / (2.0 * U);
}

// The P1 gradients sum to zero over the vertices, so each row of A sums to zero up to rounding: a
// constant c is not advected.
void ConvectionEST::calcul_advection()
{
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < npB; ++q) {
        double ugj = 0.0;
        for (int k = 0; k < d; ++k) ugj += vitesse[q * d + k] * gradient(j, k);
        s += regleB->donnePoids(q) * W[i * npB + q] * ugj;
      }
      A[i * n + j] = mesure * s;
    }
}

// Overwrites the same block A as calcul_advection. W plays no part here: the test function is
// u.grad(phi_i) itself, which makes this block symmetric.
void ConvectionEST::calcul_advection_RFB()
{
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < npB; ++q) {
        double ugi = 0.0, ugj = 0.0;
        for (int k = 0; k < d; ++k) {
          ugi += vitesse[q * d + k] * gradient(i, k);
          ugj += vitesse[q * d + k] * gradient(j, k);
        }
        s += regleB->donnePoids(q) * ugi * ugj;
      }
      A[i * n + j] = mesure * tau * s;
    }
}

// Without a source, b is still written, with zeros, so nothing from an earlier element remains in
// it.
void ConvectionEST::calcul_source()
{
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    if (avecSource)
      for (int q = 0; q < npB; ++q) s += regleB->donnePoids(q) * W[i * npB + q] * source[q];
    b[i] = mesure * s;
  }
}

void ConvectionEST::calcul_source_RFB()
{
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    if (avecSource)
      for (int q = 0; q < npB; ++q) {
        double ugi = 0.0;
        for (int k = 0; k < d; ++k) ugi += vitesse[q * d + k] * gradient(i, k);
        s += regleB->donnePoids(q) * ugi * source[q];
      }
    b[i] = mesure * tau * s;
  }
}

void ConvectionEST::calcul_a_loc()
{
  // A is a single work block, so the advection part must be added to the element matrix before
  // calcul_advection_RFB replaces it. calcul_b_loc follows the same order with b.
  calcul_advection();
  ajoute_bloc_a_loc(0, 0, A.data(), 0, 0);
  if (methodeTest == "RFB") {
    calcul_advection_RFB();
    ajoute_bloc_a_loc(0, 0, A.data(), 0, 0);
  }
}

void ConvectionEST::calcul_b_loc()
{
  calcul_source();
  ajoute_bloc_b_loc(0, b.data());
  if (methodeTest == "RFB") {
    calcul_source_RFB();
    ajoute_bloc_b_loc(0, b.data());
  }
}

// --- ConvectionDiffusionEST ------------------------------------------------------

ConvectionDiffusionEST::ConvectionDiffusionEST(Exemplaire e) : ConvectionEST(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

ConvectionDiffusionEST::ConvectionDiffusionEST(int dimension, int nbSommets, int nbParametres)
{
  ConvectionDiffusionEST::initialise(dimension, nbSommets, nbParametres);
}

int ConvectionDiffusionEST::lireParametres(int dimension, int nbSommets, ManagerDeFichier* b)
{
  return lireCommun(dimension, nbSommets, b, 3);
}

void ConvectionDiffusionEST::initialise(int dimension, int nbSommets, int nbParametres)
{
  // The base call sets n and npA, which size the two arrays below.
  ConvectionEST::initialise(dimension, nbSommets, nbParametres);
  D.assign(static_cast<std::size_t>(n * n), 0.0);
  kA.assign(static_cast<std::size_t>(npA), 0.0);
}

int ConvectionDiffusionEST::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  // Velocity, source and diffusivity: the source is field 1 whenever the
  // three are given.
  if (nbChamps < 3 || !valeurs) ErreurFatale("Probleme : Verifiez le nombre de champs parametres!!!\n");
  // The diffusivity is held back from the base, which therefore sees at least two fields and
  // always takes the second as the source. Its check for a missing set-up also runs before regleA
  // is used below.
  preparerElement(element, nbChamps - 1, valeurs, tab);
  for (int m = 0; m < npA; ++m) kA[m] = evalue(valeurs[2], regleA->donnePoint(m), 1, "diffusivite")[0];
  return 0;
}

// Symmetric, so only j >= i is computed and then mirrored. Relies on mesure and grad from
// preparerElement and on kA.
void ConvectionDiffusionEST::calcul_diffusion()
{
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      double s = 0.0;
      for (int m = 0; m < npA; ++m) {
        double gg = 0.0;
        for (int k = 0; k < d; ++k) gg += grad[(i * d + k) * npA + m] * grad[(j * d + k) * npA + m];
        s += regleA->donnePoids(m) * kA[m] * gg;
      }
      D[i * n + j] = D[j * n + i] = mesure * s;
    }
}

void ConvectionDiffusionEST::calcul_a_loc()
{
  ConvectionEST::calcul_a_loc();
  // D is separate from A and goes into a_loc directly, on top of the advection terms already
  // there.
  calcul_diffusion();
  // Block size 1: block (i, j) is entry i * n + j.
  for (int k = 0; k < n * n; ++k) a_loc[k] += D[k];
}

void ConvectionDiffusionEST::calcul_b_loc()
{
  ConvectionEST::calcul_b_loc();
}

void enregistreConvectionEST()
{
  // A function-local static is built on the first call only, so repeated calls keep a single
  // prototype; it is never deleted.
  static ConvectionEST* prototype = new ConvectionEST(exemplaire);
  (void)prototype;
}

void enregistreConvectionDiffusionEST()
{
  static ConvectionDiffusionEST* prototype = new ConvectionDiffusionEST(exemplaire);
  (void)prototype;
}
