/*
 * Assembles the matrix and right-hand side of one P1 element for heat transfer with the enthalpy
 * as unknown. Sizes, rules and reference tables are set once by initialise; set_parametres then
 * turns the fields of each element into point values, centroid means and gradients, and finishes
 * with the test functions. The two calcul methods work only from that stored state, so
 * set_parametres has to come before them for every element. Vertex values of the scalar fields
 * pass through one shared buffer, which each read overwrites.
 */
#include "solveurs/ThermiqueP1Enthalpique.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/TablesP1.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/PasDeTemps.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const std::string ThermiqueP1Enthalpique::nomType = "ThermiqueP1Enthalpique";

namespace {

// Parameter positions, and their names in the messages.
enum : int { posKappa = 0, posRho, posCp, posQ, posV, posHi, posHn, posTi, posTs, posD, posDt, posKstar, nbParametresThermique };
// Indexed by field position, so the order must follow the enum above; the last enumerator, 12, is
// also the smallest number of fields accepted.
const char* const nomsParametresThermique[nbParametresThermique] = {"Kappa", "Rho", "Cp", "Q",  "V",  "Hi",
                                                     "Hn",    "Ti",  "Ts", "DtDh", "Dt", "Kstar"};

}  // namespace

ThermiqueP1Enthalpique::ThermiqueP1Enthalpique(Exemplaire e) : SolveurMultiChamp(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

ThermiqueP1Enthalpique::ThermiqueP1Enthalpique(int dimension, int nbNoeuds, int nbParametres)
{
  // The qualified name fixes which initialise runs: an override in a derived class is out of reach
  // during construction. No key is read on this path; fixeCles supplies the settings.
  ThermiqueP1Enthalpique::initialise(dimension, nbNoeuds, nbParametres);
}

ThermiqueP1Enthalpique::~ThermiqueP1Enthalpique() = default;

int ThermiqueP1Enthalpique::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int nbParametres = TablesP1::lireNbChampsParametres(b);
  cles = EnthalpieP1::lisCles(b);
  TablesP1::verifieNbChampsParametres(nbParametres, nbParametresThermique, nomType);
  initialise(dimension, nbNoeuds, nbParametres);
  return 0;
}

int ThermiqueP1Enthalpique::initialise(int dimension, int nbNoeuds, int nbParametres)
{
  EnthalpieP1::dimensionneSysteme(*this, dimension, nbNoeuds, nbParametres, nomType);
  d = dimension;
  n = nbNoeuds;
  simplex = nullptr;
  conditions = nullptr;

  const auto nn = static_cast<std::size_t>(n), nd = static_cast<std::size_t>(n * d);
  blocA.assign(nn * nn, 0.0);
  vecteur.assign(nn, 0.0);
  // Needs d and n, set above, to size its tables; the argument 1 selects the degree 2 rule.
  changeOrdreIntegration(1);
  R1 = TablesP1::regle(d, 1, nomType);
  // The centroid rule has one point: the reference gradients are [j * d + l].
  gradRef.assign(nd * static_cast<std::size_t>(R1->donneNbPoints()), 0.0);
  TablesP1::gradientsReference(d, *R1, gradRef.data());
  gradRef.resize(nd);
  grad.assign(nd, 0.0);
  vNoeuds.assign(nd, 0.0);
  gradV.assign(static_cast<std::size_t>(d * d), 0.0);
  sommets.assign(nn, 0.0);
  for (auto* g : {&gHi, &gHn, &gTi, &gTs}) g->assign(static_cast<std::size_t>(d), 0.0);
  return 0;
}

// Resizes everything that depends on the number of points, so tables and rule stay in step. The
// point values of the current element are lost: set_parametres must run again before the next
// assembly.
void ThermiqueP1Enthalpique::changeOrdreIntegration(int k)
{
  R2 = TablesP1::regle(d, k + 1, nomType);
  q2 = R2->donneNbPoints();
  const auto q = static_cast<std::size_t>(q2);
  N.assign(static_cast<std::size_t>(n) * q, 0.0);
  TablesP1::valeursBase(n, *R2, N.data());
  W = N;
  a.assign(N.size(), 0.0);
  for (auto* t : {&rho, &cp, &kstar, &Q, &Hn, &vGradHn}) t->assign(q, 0.0);
  vPoints.assign(q * static_cast<std::size_t>(d), 0.0);
}

void ThermiqueP1Enthalpique::auxSommets(const SimplexChamp& champ, const char* quoi, double* s) const
{
  // The shape was checked by set_parametres; the first read checks the
  // kind of set, the others read its values straight.
  s[0] = TablesP1::valeurNoeud(champ, 0, 0, nomType);
  const auto& jeu = static_cast<const SimplexChampDefaut&>(champ);
  for (int j = 1; j < n; ++j) s[j] = jeu.getValeursNoeud(j)[0];
}

void ThermiqueP1Enthalpique::auxPoints(const double* s, double* points) const
{
  for (int k = 0; k < q2; ++k) {
    double v = 0.0;
    // With shape values 1/6, 1/6 and 2/3 at a point, vertex values 1, 2 and 3 give 2.5.
    for (int j = 0; j < n; ++j) v += N[static_cast<std::size_t>(j * q2 + k)] * s[j];
    points[k] = v;
  }
}

// The gradient is constant over a P1 element. A field with equal vertex values, as a P0 one, gives
// zero up to rounding, because the basis gradients sum to zero.
void ThermiqueP1Enthalpique::gradient(const double* s, double* g) const
{
  for (int l = 0; l < d; ++l) {
    double v = 0.0;
    for (int j = 0; j < n; ++j) v += s[j] * grad[static_cast<std::size_t>(j * d + l)];
    g[l] = v;
  }
}

int ThermiqueP1Enthalpique::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  const bool face = TablesP1::verifieElement(element, d, n, R2 != nullptr, nomType);
  if (nbChamps < nbParametresThermique || !valeurs)
    ErreurFatale("Erreur : %s : %d champs parametres donnes a l'element, il en faut au moins %d\n", nomType.c_str(),
                 nbChamps, nbParametresThermique);
  initialise_a_b_loc();
  simplex = element;
  conditions = tab;
  // On a face row the stored values remain those of an earlier element; this flag keeps both
  // calcul methods from using them.
  saute = face;
  if (saute) return 0;
  mesure = TablesP1::geometrieElement(*element, 1, gradRef.data(), grad.data(), n * d, nomType);

  // Every set is read at the vertices: P0 or P1 only, checked before use.
  // The velocity aside, each is a scalar: a vector given for one is refused.
  for (int p = 0; p < nbParametresThermique; ++p) {
    TablesP1::verifieNoeudsP0P1(*valeurs[p], n, p == posV ? d : 1, nomType, nomsParametresThermique[p]);
    if (p != posV) TablesP1::verifieScalaire(*valeurs[p], nomType, nomsParametresThermique[p]);
  }

  // Step.
  const double dt = TablesP1::valeurNoeud(*valeurs[posDt], 0, 0, nomType);
  unSurDt = 1.0 / dt;
  if (!pasDeTempsValide(dt))
    ErreurFatale("Erreur : %s : le pas de temps (champ parametre 10, Dt) vaut %g\n", nomType.c_str(), dt);

  // Velocity at the vertices and the points, and its gradient.
  const bool decouple = cles.transportDecouple == 1.0;
  // The result is dropped on purpose: reading the last component checks the set before the cast
  // below and the direct reads that follow.
  TablesP1::valeurNoeud(*valeurs[posV], 0, d - 1, nomType);
  const auto& vitesse = static_cast<const SimplexChampDefaut&>(*valeurs[posV]);
  // With decoupled transport the velocity is replaced by zeros, which removes the implicit and
  // explicit convection together and makes fonctionsPonderation keep W equal to N.
  for (int j = 0; j < n; ++j)
    for (int l = 0; l < d; ++l)
      vNoeuds[static_cast<std::size_t>(j * d + l)] = decouple ? 0.0 : vitesse.getValeursNoeud(j)[l];
  for (int k = 0; k < q2; ++k)
    for (int l = 0; l < d; ++l) {
      double v = 0.0;
      for (int j = 0; j < n; ++j) v += N[static_cast<std::size_t>(j * q2 + k)] * vNoeuds[static_cast<std::size_t>(j * d + l)];
      vPoints[static_cast<std::size_t>(k * d + l)] = v;
    }
  for (int l = 0; l < d; ++l)
    for (int q = 0; q < d; ++q) {
      double g = 0.0;
      for (int j = 0; j < n; ++j) g += vNoeuds[static_cast<std::size_t>(j * d + l)] * grad[static_cast<std::size_t>(j * d + q)];
      gradV[static_cast<std::size_t>(l * d + q)] = g;
    }
  // Serves twice: as the column factor of the convection matrix and as the upwind direction in the
  // test functions. Its sum over j is zero up to rounding, so a uniform enthalpy is not convected.
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < q2; ++k) {
      double s = 0.0;
      for (int l = 0; l < d; ++l)
        s += vPoints[static_cast<std::size_t>(k * d + l)] * grad[static_cast<std::size_t>(j * d + l)];
      a[static_cast<std::size_t>(j * q2 + k)] = s;
    }

  // Conductivity of the implicit conduction, on the element's copy.
  EnthalpieP1::conductiviteImplicite(*valeurs[posKappa], *valeurs[posKstar], cles.condSplit, nomType);

  // Values at the points and the centroid (the mean of the vertices), and
  // the element gradients.
  const double unSurN = 1.0 / n;
  // Averages whatever the shared buffer holds, so it must be called after the auxSommets of its
  // field and before the next one.
  const auto moyenne = [&] {
    double s = 0.0;
    for (int j = 0; j < n; ++j) s += sommets[static_cast<std::size_t>(j)];
    return s * unSurN;
  };
  double* s = sommets.data();
  auxSommets(*valeurs[posRho], "Rho", s);
  auxPoints(s, rho.data());
  auxSommets(*valeurs[posCp], "Cp", s);
  auxPoints(s, cp.data());
  auxSommets(*valeurs[posQ], "Q", s);
  auxPoints(s, Q.data());
  // Read after conductiviteImplicite, so that the points and the centroid see the adjusted k*.
  // When k* has been replaced by k, kstarC equals kappaC and the T_s term of calcul_b_loc
  // vanishes.
  auxSommets(*valeurs[posKstar], "Kstar", s);
  auxPoints(s, kstar.data());
  kstarC = moyenne();
  auxSommets(*valeurs[posKappa], "Kappa", s);
  kappaC = moyenne();
  auxSommets(*valeurs[posD], "DtDh", s);
  D = moyenne();
  auxSommets(*valeurs[posHi], "Hi", s);
  gradient(s, gHi.data());
  auxSommets(*valeurs[posTi], "Ti", s);
  gradient(s, gTi.data());
  auxSommets(*valeurs[posTs], "Ts", s);
  gradient(s, gTs.data());
  auxSommets(*valeurs[posHn], "Hn", s);
  gradient(s, gHn.data());
  auxPoints(s, Hn.data());
  for (int k = 0; k < q2; ++k) {
    double v = 0.0;
    for (int l = 0; l < d; ++l) v += gHn[static_cast<std::size_t>(l)] * vPoints[static_cast<std::size_t>(k * d + l)];
    vGradHn[static_cast<std::size_t>(k)] = v;
  }

  // Comes last because it reads the velocities, the gradients, a, rho, cp and kstar computed
  // above.
  fonctionsPonderation();
  return 0;
}

void ThermiqueP1Enthalpique::fonctionsPonderation()
{
  // The branches below modify W in place, so it restarts from N for each element.
  W = N;
  // U: the L1 norm of the mean nodal velocity; S: the mean over the nodes of
  // the L1 norms of the gradients, summed over the axes.
  double U = 0.0, S = 0.0;
  for (int l = 0; l < d; ++l) {
    double somme = 0.0, g = 0.0;
    for (int j = 0; j < n; ++j) {
      somme += vNoeuds[static_cast<std::size_t>(j * d + l)];
      g += std::fabs(grad[static_cast<std::size_t>(j * d + l)]);
    }
    // The components are summed before the absolute value, so opposite nodal velocities cancel.
    // Nodes at (1, 0), (3, 0) and (2, -3) give sums 6 and -3, hence U = 9 / 3 = 3.
    U += std::fabs(somme);
    S += g;
  }
  U /= n;
  S /= n;
  // Without mean flow W stays N, and the divisions by U below are never reached.
  if (U * S == 0.0) return;

  const double h = simplex->tailleBoiteMax();
  static const double racine15 = std::sqrt(15.0);
  const double G = cles.galerkin;
  switch (cles.choix) {
  case EnthalpieP1::Methode::SUPG:
    // With h = 0.1, U = 2 and a = 4 the test function gains 0.2; downstream nodes (a > 0) gain
    // weight and upstream ones lose it.
    for (std::size_t jk = 0; jk < W.size(); ++jk) W[jk] += h * a[jk] / U;
    break;
  case EnthalpieP1::Methode::SUPG_TC:
    // The factors reduce to 2 - G and G: G = 0.8 gives 1.2 where a is positive and 0.8 elsewhere,
    // and G = 1 gives back N.
    for (std::size_t jk = 0; jk < W.size(); ++jk) W[jk] *= a[jk] > 0.0 ? 1.0 + (1.0 - G) : 1.0 - (1.0 - G);
    break;
  case EnthalpieP1::Methode::SUPG_PECLET:
    for (int k = 0; k < q2; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      const double q = rho[kk] * cp[kk] / kstar[kk];
      const double P = q == 0.0 ? 0.0 : U * h * q;
      // Written as a negation so that a P that is not a number is skipped too. The threshold also
      // keeps 1 - e away from zero.
      if (!(P > 0.001)) continue;
      const double e = std::exp(-2.0 * P);
      // coth P written with a decaying exponential, so a large P cannot overflow: C tends to 1. At
      // P = 10 the bracket below is about 0.5 - 0.2 = 0.3.
      const double C = (1.0 + e) / (1.0 - e);
      // 0.5 coth P - 2/P: negative below P of about 4, and tau with it.
      const double tau = h / (racine15 * U) * (0.5 * C - 2.0 / P);
      for (int j = 0; j < n; ++j) W[static_cast<std::size_t>(j * q2 + k)] += tau * a[static_cast<std::size_t>(j * q2 + k)];
    }
    break;
  case EnthalpieP1::Methode::DCS:
    // W stays N; the trace of 1/gamma, from every process.
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < q2; ++k) {
        // Sums |(v.grad) v_l| |v_l| over the axes at point k. It feeds the printed value only and
        // changes no weight.
        double gamma = 0.0;
        for (int l = 0; l < d; ++l) {
          double r = 0.0;
          for (int q = 0; q < d; ++q)
            r += gradV[static_cast<std::size_t>(l * d + q)] * vPoints[static_cast<std::size_t>(k * d + q)];
          gamma += std::fabs(r) * std::fabs(vPoints[static_cast<std::size_t>(k * d + l)]);
        }
        std::printf("UnSurGamma= %g\n", 1.0 / gamma);
      }
    break;
  case EnthalpieP1::Methode::Galerkin:
    break;
  }
}

void ThermiqueP1Enthalpique::calcul_a_loc()
{
  if (saute) return;
  const auto nn = static_cast<std::size_t>(n);
  const double wc = R1->donnePoids(0);

  // Conduction at the centroid.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double g = 0.0;
      for (int l = 0; l < d; ++l) g += grad[static_cast<std::size_t>(i * d + l)] * grad[static_cast<std::size_t>(j * d + l)];
      // Assigned, not accumulated, so the block needs no clearing first. Conduction is tested with
      // the gradients of N rather than W, and uses the product of the centroid means of D and k*.
      blocA[static_cast<std::size_t>(i) * nn + static_cast<std::size_t>(j)] = mesure * wc * g * D * kstarC;
    }
  ajoute_bloc_a_loc(0, 0, blocA.data(), 0, 0);

  // Convection, then mass.
  for (int passe = 0; passe < 2; ++passe) {
    // The block was already added to the element system, so it is cleared before each pass;
    // otherwise the previous term would be counted again.
    std::fill(blocA.begin(), blocA.end(), 0.0);
    // Pass 0 pairs theta with v.grad N_j, pass 1 pairs 1/dt with N_j; both are weighted by the
    // density. With dt = 0.01 the mass factor is 100 times the measure.
    const double facteur = mesure * (passe == 0 ? cles.theta : unSurDt);
    const std::vector<double>& colonne = passe == 0 ? a : N;
    for (int k = 0; k < q2; ++k) {
      const double p = R2->donnePoids(k) * rho[static_cast<std::size_t>(k)] * facteur;
      for (int i = 0; i < n; ++i) {
        const double wi = p * W[static_cast<std::size_t>(i * q2 + k)];
        for (int j = 0; j < n; ++j)
          blocA[static_cast<std::size_t>(i) * nn + static_cast<std::size_t>(j)] += wi * colonne[static_cast<std::size_t>(j * q2 + k)];
      }
    }
    ajoute_bloc_a_loc(0, 0, blocA.data(), 0, 0);
  }
}

void ThermiqueP1Enthalpique::calcul_b_loc()
{
  if (saute) return;
  // Uses the same points, weights and W as the matrix, so the mass terms of both sides balance
  // when the unknown equals H_n. Each call overwrites vecteur, which must be added to the system
  // before the next call.
  const auto pondere = [&](const auto& f) {
    for (int i = 0; i < n; ++i) {
      double s = 0.0;
      for (int k = 0; k < q2; ++k) s += R2->donnePoids(k) * W[static_cast<std::size_t>(i * q2 + k)] * f(static_cast<std::size_t>(k));
      vecteur[static_cast<std::size_t>(i)] = mesure * s;
    }
  };
  // Source.
  pondere([&](std::size_t k) { return Q[k]; });
  ajoute_bloc_b_loc(0, vecteur.data());
  // Mass.
  pondere([&](std::size_t k) { return unSurDt * Hn[k] * rho[k]; });
  ajoute_bloc_b_loc(0, vecteur.data());
  // Explicit convection (no density) and conduction terms.
  pondere([&](std::size_t k) { return -(1.0 - cles.theta) * vGradHn[k]; });
  // vecteur still holds the explicit convection: the loop below adds conduction on top of it, and
  // one call adds both.
  const double wc = R1->donnePoids(0);
  for (int i = 0; i < n; ++i) {
    double gTi_ = 0.0, gTs_ = 0.0, gHi_ = 0.0;
    for (int l = 0; l < d; ++l) {
      const double g = grad[static_cast<std::size_t>(i * d + l)];
      gTi_ += g * gTi[static_cast<std::size_t>(l)];
      gTs_ += g * gTs[static_cast<std::size_t>(l)];
      gHi_ += g * gHi[static_cast<std::size_t>(l)];
    }
    // The H_i part balances the conduction of the matrix once H reaches H_i, which leaves the flux
    // on T_i. With k* = 3, k = 2 and T_s equal to T_i, the first two terms give -3 + 1 = -2 times
    // the gradient product: the physical conductivity.
    vecteur[static_cast<std::size_t>(i)] +=
        mesure * wc * (-kstarC * gTi_ + (kstarC - kappaC) * gTs_ + kstarC * D * gHi_);
  }
  ajoute_bloc_b_loc(0, vecteur.data());
}

void enregistreThermiqueP1Enthalpique()
{
  // A function-local static, so only the first call builds the prototype; later calls do nothing.
  static ThermiqueP1Enthalpique* prototype = new ThermiqueP1Enthalpique(exemplaire);
  (void)prototype;
}
