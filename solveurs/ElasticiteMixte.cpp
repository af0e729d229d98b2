/*
 * Computes the element matrix and load of a mixed displacement-pressure elasticity problem on
 * triangles and tetrahedra from mu, kappa and lambda, with an optional adiabatic term and a bubble
 * displacement condensed into the pressure rows. initialise sizes everything; set_parametres then
 * loads one element and evaluates its coefficients at the volume points. calcul_a_loc and
 * calcul_b_loc work from that state in either order, and phase records which of them last asked
 * for the condensed bubble. The face-load methods write to the same b_loc as calcul_b_loc, so the
 * order of those calls matters.
 */
#include "solveurs/ElasticiteMixte.h"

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

const std::string ElasticiteMixte::nomType = "ElasticiteMixte";

ElasticiteMixte::ElasticiteMixte(Exemplaire e) : SolveurMultiChamp(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

ElasticiteMixte::ElasticiteMixte(ManagerDeFichier* bloc) : SolveurMultiChamp(bloc) {}

ElasticiteMixte::ElasticiteMixte() = default;

// Prepares a solver without reading a data block. The minimum field count enforced by
// lireParametres is not checked here, but set_parametres still checks the fields it receives.
ElasticiteMixte::ElasticiteMixte(int dimension, int nbNoeuds, int nbParametres)
{
  initialise(dimension, nbNoeuds, nbParametres);
}

ElasticiteMixte::~ElasticiteMixte() = default;

int ElasticiteMixte::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int nbParametres = TablesP1::lireNbChampsParametres(b);
  processus = "Isotherme";
  if (b->existeCle("Methode.Processus"))
    b->lireCleFormatee(processus, std::string("Methode.Processus"));
  else if (estProcesseurMaitre())
    std::printf(" Le processus est isotherme \n");
  // The comparison is exact: with any text other than "adiabatique", the default included, kappa_a
  // is neither required nor read.
  adiabatique = processus == "adiabatique";
  // mu, f, kappa and lambda are read on every element, kappa_a too when
  // adiabatic.
  TablesP1::verifieNbChampsParametres(nbParametres, adiabatique ? 5 : 4, donneNom());
  return initialise(dimension, nbNoeuds, nbParametres);
}

int ElasticiteMixte::initialise(int dimension, int nbNoeuds, int nbParametres)
{
  // The arrays of condenseBulle, sized for 4 vertices and 3 directions, rely on this test.
  if (dimension < 2 || dimension > 3 || nbNoeuds != dimension + 1)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : elements de %d sommets en dimension %d, des triangles ou des tetraedres "
                         "attendus\n",
                         donneNom().c_str(), nbNoeuds, dimension);
  d = dimension;
  n = nbNoeuds;
  nbParametres_ = nbParametres;
  const int composantes[2] = {d, 1};
  setChamps(2, composantes);
  setSymetrique(1);
  setBlockSize(d + 1);
  setTaille(n, n);
  setEntite(0);
  setResolution(9, -1);
  alloue_a_b_loc();
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(nbParametres, 0)), 0);
  setOptionsChamps(nbParametres, zeros.data());
  Cchapeau.assign(static_cast<std::size_t>(n * n), 0.0);
  gchapeau.assign(static_cast<std::size_t>(n), 0.0);
  phase = 0;
  setOrdreIntegration(1);
  // set_parametres passes a point count of 1 along with gradReference, so this rule has to keep a
  // single point.
  regleVolume = TablesP1::regle(d, 1, donneNom());
  regleFace = TablesP1::regle(d - 1, 2, donneNom());
  nv = regleVolume->donneNbPoints();
  phiVolume.assign(static_cast<std::size_t>(n * nv), 0.0);
  TablesP1::valeursBase(n, *regleVolume, phiVolume.data());
  gradReference.assign(static_cast<std::size_t>(n * d * nv), 0.0);
  TablesP1::gradientsReference(d, *regleVolume, gradReference.data());
  grad.assign(static_cast<std::size_t>(n * d), 0.0);
  phiFace.assign(static_cast<std::size_t>((n - 1) * regleFace->donneNbPoints()), 0.0);
  TablesP1::valeursBase(n - 1, *regleFace, phiFace.data());
  for (auto* v : {&mu, &kappa, &lambda, &kappaA}) v->assign(static_cast<std::size_t>(nv), 0.0);
  const auto nd = static_cast<std::size_t>(n * d);
  blocDeplacement.assign(nd * nd, 0.0);
  blocCouplageTranspose.assign(nd * static_cast<std::size_t>(n), 0.0);
  blocPression.assign(static_cast<std::size_t>(n * n), 0.0);
  initialise_a_b_loc();
  return 0;
}

// Needs d and n, and picks a rule of degree a + 1 for the load alone. The force buffer is emptied
// here, so forceEvaluee is reset to have the values computed again at the new points.
void ElasticiteMixte::setOrdreIntegration(int a)
{
  regleCharge = TablesP1::regle(d, a + 1, donneNom());
  ns = regleCharge->donneNbPoints();
  phiCharge.assign(static_cast<std::size_t>(n * ns), 0.0);
  TablesP1::valeursBase(n, *regleCharge, phiCharge.data());
  force.assign(static_cast<std::size_t>(ns * d), 0.0);
  forceEvaluee = false;
}

// Coefficients are evaluated at once, but the force is kept as a pointer and read later, so its
// field must stay valid until the matrix and load are built. Field 1, the force, may be null,
// which means no volume load.
int ElasticiteMixte::set_parametres(Simplex* e, int nbChamps, SimplexChamp** v, TabCL* tab)
{
  // A boundary-face row without its opposite vertex asks for a face term only.
  surFace = TablesP1::verifieElement(e, d, n, regleVolume != nullptr, donneNom());
  initialise_a_b_loc();
  phase = 0;
  forceEvaluee = false;
  element = e;
  conditions = tab;
  champForce = nullptr;
  // On a face row the measure, gradients and coefficients of the previous element stay in place,
  // which is why the calcul methods test surFace and not only element.
  if (surFace) return 0;
  const int requis = adiabatique ? 5 : 4;
  if (nbChamps < requis || !v || !v[0] || !v[2] || !v[3] || (adiabatique && !v[4]))
    ErreurFatale("Erreur : %s : %d champs parametres donnes a l'element, il en faut %d\n", donneNom().c_str(),
                 nbChamps, requis);
  mesure = TablesP1::geometrieElement(*e, 1, gradReference.data(), grad.data(), static_cast<int>(grad.size()),
                                      donneNom());
  TablesP1::valeursAuxPoints(*v[0], *regleVolume, nv, 1, donneNom(), "mu", mu.data());
  // mu is tested at the integration points, not at the nodes. Zero is accepted; the negated
  // comparison also refuses NaN.
  for (const double m : mu)
    if (!(m >= 0.0) || !std::isfinite(m))
      ErreurFatale("Erreur : %s : mu (champ parametre 0) vaut %g, une valeur positive (ou nulle) finie est "
                   "attendue\n",
                   donneNom().c_str(), m);
  TablesP1::valeursAuxPoints(*v[2], *regleVolume, nv, 1, donneNom(), "kappa", kappa.data());
  TablesP1::valeursAuxPoints(*v[3], *regleVolume, nv, 1, donneNom(), "lambda", lambda.data());
  if (adiabatique) TablesP1::valeursAuxPoints(*v[4], *regleVolume, nv, 1, donneNom(), "kappa_a", kappaA.data());
  champForce = v[1];
  return 0;
}

void ElasticiteMixte::calculBlocCisaillement(double* A)
{
  // P1 gradients are constant: the rule only weighs mu.
  double eta = 0.0;
  for (int q = 0; q < nv; ++q) eta += regleVolume->donnePoids(q) * mu[static_cast<std::size_t>(q)];
  TablesP1::blocVisqueux(d, grad.data(), mesure * eta, A);
}

void ElasticiteMixte::calculBlocDivergence(double* A)
{
  const int nd = n * d;
  std::fill(A, A + nd * nd, 0.0);
  ajouteBlocDivergence(A);
}

// kappa is taken off lambda because the pressure brings it back: the pressure rows give p = -kappa
// div u, and -p div v then adds kappa div u div v. With lambda = 5 and kappa = 3 the coefficient
// is 2, or 6 in the adiabatic case with kappa_a = 4. The result is added to A, so the caller
// clears it first, as calculBlocDivergence does.
void ElasticiteMixte::ajouteBlocDivergence(double* A) const
{
  double c = 0.0;
  for (int q = 0; q < nv; ++q) {
    const auto k = static_cast<std::size_t>(q);
    c += regleVolume->donnePoids(q) * (lambda[k] - kappa[k] + (adiabatique ? kappaA[k] : 0.0));
  }
  const int nd = n * d;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < d; ++k) {
      const double a = mesure * c * gradient(i, k);
      double* ligne = A + (i * d + k) * nd;
      for (int j = 0; j < n; ++j)
        for (int l = 0; l < d; ++l) ligne[j * d + l] += a * gradient(j, l);
    }
}

// Visits the node pairs with i <= j and mirrors each value, so a triangle needs 6 pairs instead of
// 9. Every entry of A is assigned, so the block needs no clearing. Writing both halves from the
// same v keeps the matrix exactly symmetric, even for i = j, where an entry is written twice.
void ElasticiteMixte::blocsDeplacement(double* A) const
{
  double eta = 0.0, c = 0.0;
  for (int q = 0; q < nv; ++q) {
    const auto k = static_cast<std::size_t>(q);
    const double w = regleVolume->donnePoids(q);
    eta += w * mu[k];
    c += w * (lambda[k] - kappa[k] + (adiabatique ? kappaA[k] : 0.0));
  }
  eta *= mesure;
  c *= mesure;
  const int nd = n * d;
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      double gg = 0.0;
      for (int m = 0; m < d; ++m) gg += gradient(i, m) * gradient(j, m);
      for (int k = 0; k < d; ++k)
        for (int l = 0; l < d; ++l) {
          const double v = eta * ((k == l ? gg : 0.0) + gradient(i, l) * gradient(j, k)) + c * gradient(i, k) * gradient(j, l);
          A[(i * d + k) * nd + j * d + l] = v;
          A[(j * d + l) * nd + i * d + k] = v;
        }
    }
}

// Stores the coupling with displacement rows and pressure columns. In 2D, i = 1, j = 2, l = 0
// lands at (2 * 2 + 0) * 3 + 1 = 13, whereas calculBlocCouplage, with pressure rows, puts the same
// value at 1 * 6 + 4 = 10.
void ElasticiteMixte::couplageTranspose(double* Bt) const
{
  for (int i = 0; i < n; ++i) {
    double moyenne = 0.0;
    for (int q = 0; q < nv; ++q) moyenne += regleVolume->donnePoids(q) * phiVolume[static_cast<std::size_t>(i * nv + q)];
    for (int j = 0; j < n; ++j)
      for (int l = 0; l < d; ++l) Bt[(j * d + l) * n + i] = -mesure * moyenne * gradient(j, l);
  }
}

void ElasticiteMixte::calculBlocCouplage(double* B)
{
  const int nd = n * d;
  for (int i = 0; i < n; ++i) {
    double moyenne = 0.0;
    for (int q = 0; q < nv; ++q) moyenne += regleVolume->donnePoids(q) * phiVolume[static_cast<std::size_t>(i * nv + q)];
    for (int j = 0; j < n; ++j)
      for (int l = 0; l < d; ++l) B[i * nd + j * d + l] = -mesure * moyenne * gradient(j, l);
  }
}

// kappa is checked here, before the division, so a bad value stops the run only once this block is
// built. At the single centroid point N_i is 1 / n: a triangle of area 0.5 with kappa = 2 gets
// -0.5 / (9 * 2) = -1 / 36 in each entry.
void ElasticiteMixte::calculBlocPression(double* C)
{
  for (int q = 0; q < nv; ++q) {
    const double k = kappa[static_cast<std::size_t>(q)];
    if (!(k > 0.0) || !std::isfinite(k))
      ErreurFatale("Erreur : %s : kappa (champ parametre 2) vaut %g, une valeur positive finie est attendue\n",
                   donneNom().c_str(), k);
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < nv; ++q)
        s += regleVolume->donnePoids(q) * phiVolume[static_cast<std::size_t>(i * nv + q)] *
             phiVolume[static_cast<std::size_t>(j * nv + q)] / kappa[static_cast<std::size_t>(q)];
      C[i * n + j] = -mesure * s;
    }
}

// Solves M u_b - Bb^T p = F for the bubble displacement u_b and puts it into the pressure rows as
// -Bb u_b, which leaves Cc = -Bb M^-1 Bb^T and gc = Bb M^-1 F. The coefficients are those of a
// bubble linear on the n pieces that join the centroid to the faces, with gradient n g_k on a
// piece of measure |K| / n.
void ElasticiteMixte::condenseBulle(double* Cc, double* gc, const double* F)
{
  // Bubble-pressure coupling: Bb_il = (|K| / n) sum_j c_ij g_jl with
  // c_ii = 1 / n and c_ij = (n + 1) / n otherwise, summed through the
  // column sums of the gradients.
  double somme[3] = {};
  for (int j = 0; j < n; ++j)
    for (int l = 0; l < d; ++l) somme[l] += gradient(j, l);
  double Bb[4][3] = {};
  // For a triangle the weights are 1 / 3 for j = i and 4 / 3 otherwise. They differ by 1, so the
  // sum is 4 / 3 of the column sum minus the node's own gradient.
  for (int i = 0; i < n; ++i)
    for (int l = 0; l < d; ++l) Bb[i][l] = mesure / n * ((n + 1.0) / n * somme[l] - gradient(i, l));
  // Bubble stiffness: mu (delta_lm |g_k|^2 + g_kl g_km) + (lambda - kappa)
  // g_km g_kl summed over the vertices k, which turns with the element.
  double moyenneMu = 0.0, moyenneC = 0.0;
  for (int q = 0; q < nv; ++q) {
    const auto k = static_cast<std::size_t>(q);
    moyenneMu += regleVolume->donnePoids(q) * mu[k];
    moyenneC += regleVolume->donnePoids(q) * (lambda[k] - kappa[k]);
  }
  double carres = 0.0;
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < d; ++j) carres += gradient(k, j) * gradient(k, j);
  double M[9] = {};
  for (int l = 0; l < d; ++l)
    for (int m = l; m < d; ++m) {
      double s = 0.0;
      for (int k = 0; k < n; ++k) s += gradient(k, l) * gradient(k, m);
      // The product of two bubble gradients brings n * n and the measure of a piece 1 / n, hence
      // the factor n.
      M[l * d + m] = M[m * d + l] = n * mesure * ((moyenneMu + moyenneC) * s + (l == m ? moyenneMu * carres : 0.0));
    }
  double inv[9];
  const double det = TablesP1::inversePetite(d, M, inv);
  // An element where mu and lambda - kappa are both zero has a zero M and stops the run here.
  if (!std::isfinite(det) || det == 0.0)
    ErreurFatale("Erreur : %s : matrice de bulle singuliere (determinant %g, mesure %g)\n", donneNom().c_str(), det,
                 mesure);
  // Bb M^-1 once, then both products.
  double BbInv[4][3] = {};
  for (int i = 0; i < n; ++i)
    for (int m = 0; m < d; ++m)
      for (int l = 0; l < d; ++l) BbInv[i][m] += Bb[i][l] * inv[l * d + m];
  for (int i = 0; i < n; ++i) {
    for (int h = 0; h < n; ++h) {
      double s = 0.0;
      for (int m = 0; m < d; ++m) s += BbInv[i][m] * Bb[h][m];
      Cc[i * n + h] = -s;
    }
    double s = 0.0;
    for (int m = 0; m < d; ++m) s += BbInv[i][m] * F[m];
    gc[i] = s;
  }
}

void ElasticiteMixte::evalueForce()
{
  if (forceEvaluee) return;
  TablesP1::valeursAuxPoints(*champForce, *regleCharge, ns, d, donneNom(), "force", force.data());
  forceEvaluee = true;
}

// Matrix and load parts are condensed together, so a call from calcul_a_loc already evaluates the
// force. Alternating callers reuse the result; the same caller twice in a row redoes it. Without
// the reset of phase in set_parametres, a new element could take the condensation of the previous
// one.
void ElasticiteMixte::prepareCondensation(int appelant)
{
  if (phase == 0 || phase == appelant) {
    double F[3] = {};
    if (champForce) {
      evalueForce();
      // The load is the bubble's mean, 1 / n, times the integrated force: a tetrahedron of volume
      // 2 under a constant force of 10 gets 2 / 4 * 10 = 5.
      for (int q = 0; q < ns; ++q)
        for (int l = 0; l < d; ++l)
          F[l] += mesure / n * regleCharge->donnePoids(q) * force[static_cast<std::size_t>(q * d + l)];
    }
    condenseBulle(Cchapeau.data(), gchapeau.data(), F);
  }
  phase = appelant;
}

void ElasticiteMixte::calcul_a_loc()
{
  if (surFace || !element) return;
  std::fill(a_loc, a_loc + tailleA(), 0.0);
  // One placement for the shear and divergence blocks (computed together,
  // one triangle mirrored), one for the coupling, one for the pressure block
  // and the condensed bubble.
  blocsDeplacement(blocDeplacement.data());
  ajoute_bloc_a_loc(0, 0, blocDeplacement.data(), 0, 0);
  couplageTranspose(blocCouplageTranspose.data());
  ajoute_bloc_a_loc(0, 1, blocCouplageTranspose.data(), 1, 0);
  calculBlocPression(blocPression.data());
  prepareCondensation(1);
  // calculBlocPression has just assigned the block afresh, so the bubble part is not added twice
  // when calcul_a_loc runs again.
  for (std::size_t k = 0; k < blocPression.size(); ++k) blocPression[k] += Cchapeau[k];
  ajoute_bloc_a_loc(1, 1, blocPression.data(), 0, 0);
}

void ElasticiteMixte::calcul_b_loc()
{
  if (surFace || !element) return;
  std::fill(b_loc, b_loc + tailleB(), 0.0);
  // Without a force the bubble gives no load either, since gchapeau is proportional to F.
  if (!champForce) return;
  evalueForce();
  prepareCondensation(2);
  // In 3D the stride is 4: node 1 has its displacements at 4, 5 and 6 and its pressure at 7.
  const int bs = d + 1;
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < d; ++k) {
      double s = 0.0;
      for (int q = 0; q < ns; ++q)
        s += regleCharge->donnePoids(q) * phiCharge[static_cast<std::size_t>(i * ns + q)] *
             force[static_cast<std::size_t>(q * d + k)];
      b_loc[i * bs + k] += mesure * s;
    }
    b_loc[i * bs + d] += gchapeau[static_cast<std::size_t>(i)];
  }
}

// Starts by clearing b_loc, so the volume load left by calcul_b_loc has to be collected before
// this call.
int ElasticiteMixte::calcul_b_loc_neumann()
{
  std::fill(b_loc, b_loc + tailleB(), 0.0);
  if (surFace || !element) return 0;  // no opposite vertex: no outward side to tell
  TermesFace::ajoutePressionImposee(*element, conditions, d, d + 1, *regleFace, phiFace.data(), false, b_loc);
  return 0;
}

// Adds to b_loc without clearing it, so it has to come after calcul_b_loc or calcul_b_loc_neumann:
// either of them called later would wipe out the traction.
void ElasticiteMixte::chargeSurfacique()
{
  if (surFace || !element) return;
  TermesFace::ajouteTraction(*element, conditions, d, d + 1, *regleFace, phiFace.data(), b_loc);
}

void enregistreElasticiteMixte()
{
  // Built on the first call only; later calls change nothing, and the object lives until the
  // program ends.
  static ElasticiteMixte* prototype = new ElasticiteMixte(exemplaire);
  (void)prototype;
}
