/*
 * Computes the element blocks that tie velocity and temperature together and hands them over as a
 * list of separate matrices and vectors. lireParametres reads the keys and calls initialise, which
 * tabulates the reference element and sets up the block list once. For each element,
 * set_parametres derives the strain rate, its norm and the products with the basis gradients;
 * calcul_a_loc and calcul_b_loc then compute compact blocks and spread them into the full-size
 * arrays. The actif flag links the two stages: while it is false, the arrays are only cleared.
 */
#include "solveurs/CouplagePVT.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/TablesP1.h"
#include "solveurs/ValeursSommets.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

const std::string CouplagePVT::nomType = "CouplagePVT";

namespace {

// An absolute bound, independent of the mesh scale: a right triangle with legs of 1e-8 has an area
// of 5e-17 and counts as flat.
constexpr double mesureMinimalePVT = 1e-16;

}  // namespace

CouplagePVT::CouplagePVT(Exemplaire e) : SolveurMultiChamp(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

CouplagePVT::CouplagePVT(ManagerDeFichier*) {}

CouplagePVT::CouplagePVT() = default;

// Defined here, where IntegSimplex is a complete type; the header only declares it, and destroying
// the unique_ptr needs the full definition.
CouplagePVT::~CouplagePVT() = default;

int CouplagePVT::lireParametres(int dimension, int nbSommets, ManagerDeFichier* b)
{
  const int nb = TablesP1::lireNbChampsParametres(b);
  TablesP1::verifieNbChampsParametres(nb, 7, nomType);
  // Reset first so that an absent key means 0, even when the object is configured again.
  pointFixe = 0;
  if (b->existeCle("PointFixe")) b->lireCleFormatee(pointFixe, std::string("PointFixe"));
  initialise(dimension, nbSommets, nb);
  return 0;
}

void CouplagePVT::initialise(int dimension, int nbSommets, int nb)
{
  if (dimension < 1 || dimension > 3 || nbSommets != dimension + 1)
    ErreurFatale("Erreur : %s : elements de %d sommets en dimension %d, des simplexes attendus\n", nomType.c_str(),
                 nbSommets, dimension);
  d = dimension;
  n = nbSommets;
  const int composantes[3] = {d, 1, 1};
  setChamps(3, composantes);
  setBlockSize(d + 2);
  setTaille(n, n);
  setSymetrique(0);
  setEntite(0);
  // The max keeps a negative count from turning into a huge unsigned size.
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(nb, 0)), 0);
  setOptionsChamps(nb, zeros.data());
  alloue_a_b_loc();
  initialise_a_b_loc();

  // Degree 2 suits the products N_i N_j of two linear functions. A non-null regle also tells
  // set_parametres that initialise has run.
  regle = TablesP1::regle(d, 2, nomType);
  nq = regle->donneNbPoints();
  w.resize(static_cast<std::size_t>(nq));
  for (int q = 0; q < nq; ++q) w[static_cast<std::size_t>(q)] = regle->donnePoids(q);
  phi.assign(static_cast<std::size_t>(n * nq), 0.0);
  TablesP1::valeursBase(n, *regle, phi.data());
  // P1 gradients are constant: the reference ones at one point serve all.
  const std::unique_ptr<nuv::IntegSimplex> un = TablesP1::regle(d, 1, nomType);
  gradReference.assign(static_cast<std::size_t>(n * d * un->donneNbPoints()), 0.0);
  TablesP1::gradientsReference(d, *un, gradReference.data());
  grad.assign(static_cast<std::size_t>(n * d), 0.0);

  const auto sn = static_cast<std::size_t>(n), sd = static_cast<std::size_t>(d);
  Avt.assign(sn * sd * sn, 0.0);
  Atv = Avt;
  Att.assign(sn * sn, 0.0);
  Fv.assign(sn * sd, 0.0);
  Ft.assign(sn, 0.0);
  M0.assign(static_cast<std::size_t>(tailleA()), 0.0);
  M1 = M2 = M0;
  R0.assign(static_cast<std::size_t>(tailleB()), 0.0);
  R1 = R0;
  // The list holds raw pointers into these vectors. Anything that resizes M0 to R1 must rebuild
  // both pointer arrays, whereas the std::fill calls made for each element leave them valid.
  pointeursMatrices = {M0.data(), M1.data(), M2.data()};
  pointeursSecondsMembres = {R0.data(), R1.data()};
  paires = {0, 0, 1, 1, 0, 1};
  blocsMatrices = pointeursMatrices.data();
  blocsSecondsMembres = pointeursSecondsMembres.data();
  nbBlocsListe = 3;
  indicesBlocs = paires.data();
  temperatures.assign(sn, 0.0);
  vitesses.assign(sn * sd, 0.0);
  epsilon.assign(sd * sd, 0.0);
  epsGradients.assign(sn * sd, 0.0);
  integrales.assign(sn, 0.0);
  // These sums depend on the reference element only, so they are formed once; the element's
  // measure is applied later, in each block.
  for (int i = 0; i < n; ++i)
    for (int q = 0; q < nq; ++q)
      integrales[static_cast<std::size_t>(i)] +=
          w[static_cast<std::size_t>(q)] * phi[static_cast<std::size_t>(i * nq + q)];
  facteur09 = 0.9;
  facteur1000 = 1000.0;
}

int CouplagePVT::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  // The blocks are cleared where they are computed (calcul_a_loc,
  // calcul_b_loc), which fill every entry of the work arrays.
  element = simplex;
  conditions = tab;
  // Cleared before the early returns, so that a skipped element yields zero blocks rather than
  // values from the previous one.
  actif = false;
  gammaCarre = 0.0;
  if (!regle) ErreurFatale("Erreur : %s : element demande avant lireParametres\n", nomType.c_str());
  if (!simplex || simplex->getNbNoeuds() != n || simplex->getDimension() != d)
    ErreurFatale("Erreur : %s : l'element n'est pas un simplexe de %d sommets en dimension %d\n", nomType.c_str(), n,
                 d);
  // This coordinate value marks a boundary face. The test precedes the field count check, so such
  // a face needs no parameter fields.
  if (simplex->donneNoeud(n - 1)[0] == std::numeric_limits<double>::max()) return 0;
  if (nbChamps < 7 || !valeurs)
    ErreurFatale("Erreur : %s : %d champs parametres donnes a l'element, 7 attendus\n", nomType.c_str(), nbChamps);
  mesure = std::fabs(simplex->calculMesure(nullptr));
  // Written as a negation so that a NaN measure is rejected too.
  if (!(mesure >= mesureMinimalePVT)) return 0;
  simplex->calculJacobienInverse();
  TablesP1::gradientsReels(*simplex, 1, gradReference.data(), grad.data());

  ValeursSommets::auxSommets(*valeurs[0], n, 1, nomType, "temperature", temperatures.data());
  eta = ValeursSommets::premiere(*valeurs[1], nomType, "viscosite");
  etaT = ValeursSommets::premiere(*valeurs[5], nomType, "eta_T");
  etaGamma = ValeursSommets::premiere(*valeurs[6], nomType, "eta_gamma");
  const std::vector<double>& u = vitesses;
  ValeursSommets::auxSommets(*valeurs[2], n, d, nomType, "vitesse", vitesses.data());
  // grad u at k d + l, then its symmetric part and norm.
  double g[9] = {};
  // For u = (y, 0) in 2D, g[0][1] = 1, both off-diagonal entries of epsilon are 0.5, and norme2 =
  // 0.5, hence gamma is about 0.707.
  for (int k = 0; k < d; ++k)
    for (int l = 0; l < d; ++l)
      for (int i = 0; i < n; ++i)
        g[k * d + l] += u[static_cast<std::size_t>(i * d + k)] * grad[static_cast<std::size_t>(i * d + l)];
  double norme2 = 0.0;
  for (int k = 0; k < d; ++k)
    for (int l = 0; l < d; ++l) {
      const double e = 0.5 * (g[k * d + l] + g[l * d + k]);
      epsilon[static_cast<std::size_t>(k * d + l)] = e;
      norme2 += e * e;
    }
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < d; ++k) {
      double e = 0.0;
      for (int l = 0; l < d; ++l)
        e += epsilon[static_cast<std::size_t>(k * d + l)] * grad[static_cast<std::size_t>(i * d + l)];
      epsGradients[static_cast<std::size_t>(i * d + k)] = e;
    }
  const double gamma = std::sqrt(norme2);
  // The cast gives null for a null pointer or another field type, and gamma is then not passed on.
  // Skipped elements never get here, so their value is left as it was.
  if (auto* porteur = dynamic_cast<SimplexChampDefaut*>(valeurs[4])) porteur->getValeursNoeud(0)[0] = gamma;
  gammaCarre = gamma * gamma;
  sourcePointFixe = 2.0 * facteur09 * gammaCarre * eta;
  // Set last, once everything the block methods read is in place.
  actif = true;
  return 0;
}

void CouplagePVT::calculBlocVitesseTemperature(double* A)
{
  if (pointFixe != 0) return;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < d; ++k) {
      const double e = epsGrad(i, k);
      // Plain assignment covers the whole block, so no clearing is needed. In 2D, vertex 1 and
      // component 1 form row 3, which starts at offset 9.
      for (int j = 0; j < n; ++j) A[(i * d + k) * n + j] = 2.0 * mesure * etaT * e * integraleN(j);
    }
}

void CouplagePVT::calculBlocTemperatureVitesse(double* A)
{
  if (pointFixe != 0) return;
  const double c = facteur09 * facteur1000;
  const int nd = n * d;
  // Needed because the two passes below accumulate, one for the eta term and one for the etaGamma
  // term.
  std::fill(A, A + n * nd, 0.0);
  for (int part = 0; part < 2; ++part) {
    const double coefficient = part == 0 ? 4.0 * eta : 2.0 * etaGamma * gammaCarre;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < d; ++k) A[i * nd + j * d + k] += -c * mesure * coefficient * integraleN(i) * epsGrad(j, k);
  }
}

void CouplagePVT::calculBlocTemperature(double* A)
{
  if (pointFixe != 0) return;
  const double c = facteur09 * facteur1000;
  // The block is symmetric, so only j >= i is integrated and the value is mirrored.
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < nq; ++q)
        s += w[static_cast<std::size_t>(q)] * phi[static_cast<std::size_t>(i * nq + q)] *
             phi[static_cast<std::size_t>(j * nq + q)];
      A[i * n + j] = A[j * n + i] = -c * mesure * 2.0 * etaT * gammaCarre * s;
    }
}

void CouplagePVT::calculSecondMembreVitesse(double* F)
{
  if (pointFixe != 0) return;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < d; ++k)
      F[i * d + k] = 2.0 * mesure * etaT * temperatures[static_cast<std::size_t>(i)] * epsGrad(i, k);
}

void CouplagePVT::calculSecondMembreTemperature(double* F)
{
  // Unlike the other block methods, this one does not return when pointFixe is set, since the
  // heating source is the term that remains in that mode.
  const double c = facteur09 * facteur1000;
  for (int i = 0; i < n; ++i) {
    const double N = integraleN(i);
    if (pointFixe != 0)
      F[i] = mesure * sourcePointFixe * eta * facteur1000 * N;
    else
      F[i] = -c * mesure * 2.0 * gammaCarre *
             (eta + etaT * temperatures[static_cast<std::size_t>(i)] + etaGamma * gammaCarre) * N;
  }
}

void CouplagePVT::calcul_a_loc()
{
  // Clearing comes before the return because the list keeps pointing at these arrays, even for a
  // skipped element.
  std::fill(M0.begin(), M0.end(), 0.0);
  std::fill(M1.begin(), M1.end(), 0.0);
  std::fill(M2.begin(), M2.end(), 0.0);
  if (!actif || pointFixe != 0) return;
  calculBlocVitesseTemperature(Avt.data());
  // Avt has velocity rows and temperature columns and is passed with fields (2, 0); Atv, laid out
  // the other way round, takes (0, 2). Pressure, field 1, receives nothing.
  ajoute_bloc_a(2, 0, Avt.data(), M0.data(), 0);
  calculBlocTemperatureVitesse(Atv.data());
  ajoute_bloc_a(0, 2, Atv.data(), M1.data(), 0);
  calculBlocTemperature(Att.data());
  ajoute_bloc_a(2, 2, Att.data(), M2.data(), 0);
}

void CouplagePVT::calcul_b_loc()
{
  std::fill(R0.begin(), R0.end(), 0.0);
  std::fill(R1.begin(), R1.end(), 0.0);
  if (!actif) return;
  // With pointFixe set, Fv would keep its old content, so R0 is left at zero instead of receiving
  // it.
  if (pointFixe == 0) {
    calculSecondMembreVitesse(Fv.data());
    ajoute_bloc_b(0, Fv.data(), R0.data());
  }
  calculSecondMembreTemperature(Ft.data());
  ajoute_bloc_b(2, Ft.data(), R1.data());
}

void enregistreCouplagePVT()
{
  static CouplagePVT* prototype = new CouplagePVT(exemplaire);
  (void)prototype;
}
