/*
 * Assembles the element system of one theta step that carries a level set and reinitialises it in
 * the same solve. For each element, set_parametres gathers the geometry and the field values, lets
 * the class fill its velocities, weights and source at the rule points, then builds the test
 * functions. calcul_a_loc and calcul_b_loc only integrate what it stored, so it must run before
 * them on every element. The three classes share this path and differ in the sign, the time
 * weight, the target slope, the elements they skip and the form of the test functions.
 */
#include "solveurs/Leveller.h"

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
#include <cfloat>
#include <cmath>
#include <cstdio>

const std::string Leveller::nomType = "Leveller";
const std::string LevellerT::nomType = "LevellerT";
const std::string LevellerS::nomType = "LevellerS";

namespace {

// Below this, an element's measure or bounding-box side counts as zero.
constexpr double seuilDegenere = 1e-16;
// The sine profile's half period is 2E / pi with this value of pi.
constexpr double piProfil = 3.1415;

// An optional key of the levellers: a missing one keeps its default, which
// every process states.
void lireOuGarder(ManagerDeFichier* b, const char* cle, const char* nom, double& valeur)
{
  // A missing key leaves valeur untouched, so the caller must set the default before the call.
  if (b->existeCle(cle))
    b->lireCleFormatee(valeur, cle);
  else
    std::printf(" %s Garde sa valeur à : %g\n", nom, valeur);
}

}  // namespace

// --- Leveller -------------------------------------------------------------------

Leveller::Leveller(Exemplaire e) : ConvectionP1(e, nomType)
{
  theta = 0.5;
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

Leveller::Leveller(int dimension, int nbNoeuds, int nbParametres)
{
  theta = 0.5;
  Leveller::initialise(dimension, nbNoeuds, nbParametres);
}

int Leveller::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int nbParametres = TablesP1::lireNbChampsParametres(b);
  // psi, phi_n and dt are read on every element.
  TablesP1::verifieNbChampsParametres(nbParametres, 3, donneNom());
  // Reset before the keys are read: an object that reads a second block must not keep values from
  // the first.
  theta = 0.5;
  galerkin = 1.0;
  relax = 1.0;
  lireOuGarder(b, "Methode.Implicite", "Implicite", theta);
  lireOuGarder(b, "Methode.Galerkin", "Galerkin", galerkin);
  lireOuGarder(b, "Methode.Relax", "Relax", relax);
  // Virtual call: for LevellerS it also sizes the band and thickness tables, before its own
  // lireParametres goes on.
  return initialise(dimension, nbNoeuds, nbParametres);
}

int Leveller::initialise(int dimension, int nbNoeuds, int nbParametres)
{
  // The base goes first, since the sizes d, m and n are used right after it.
  ConvectionP1::initialise(dimension, nbNoeuds, nbParametres);
  const auto dd = static_cast<std::size_t>(d), mm = static_cast<std::size_t>(m);
  gradPsi.assign(dd, 0.0);
  psi.assign(mm, 0.0);
  signe.assign(mm, 0.0);
  poidsTemps.assign(mm, 1.0);
  w.assign(mm * dd, 0.0);
  a.assign(mm * dd, 0.0);
  sommesNodales.assign(static_cast<std::size_t>(n), 0.0);
  return 0;
}

int Leveller::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL*)
{
  // Set first so that each early return leaves the element skipped; it is cleared only once all
  // the tables are filled.
  saute = true;
  if (!debutElement(element, nbChamps, valeurs, 3)) return 0;
  simplex = element;
  // A tetrahedron's measure has the sign of its vertex order; the system has not.
  mesure = std::fabs(element->calculMesure(nullptr));
  // h and the measure must both be known before estDegenere, which tests them ahead of the inverse
  // Jacobian.
  h = element->tailleBoiteMin();
  if (estDegenere(*element)) return 0;
  // The measure is taken above: only the gradients remain.
  element->calculJacobienInverse();
  TablesP1::gradientsReels(*element, 1, gradRef.data(), grad.data());

  const double dt = noeud(valeurs[2], 0)[0];
  verifiePasDeTemps(dt, donneNom(), 2, true);
  // With dt = 0, inverseDt and lambda are both 0, so w, the source and the mass block vanish and
  // only transport by u is left. With h = 0.1, dt = 0.05 and no fifth field, inverseDt = 20 and
  // lambda = 2.
  inverseDt = dt == 0.0 ? 0.0 : 1.0 / dt;
  lambda = h * inverseDt * (nbChamps > 4 ? noeud(valeurs[4], 0)[0] : 1.0);
  gradientScalaire(valeurs[0], "psi", gradPsi.data());
  gradientScalaire(valeurs[1], "phi", gradU0.data());
  normeGradPsi = 0.0;
  for (double g : gradPsi) normeGradPsi += g * g;
  normeGradPsi = std::sqrt(normeGradPsi);
  const std::string& nom = donneNom();
  TablesP1::valeursAuxPoints(*valeurs[0], *regle, m, 1, nom, "psi", psi.data());
  TablesP1::valeursAuxPoints(*valeurs[1], *regle, m, 1, nom, "phi", u0.data());
  avecTransport = nbChamps > 3;
  if (avecTransport) TablesP1::valeursAuxPoints(*valeurs[3], *regle, m, d, nom, "vitesse", vitesse.data());

  // Order matters from here: this call fills a, the loop below derives S and convectionU0 from a,
  // and fonctionsTest then reads S.
  champsAuxPoints(nbChamps, valeurs);
  for (int q = 0; q < m; ++q) {
    const double* aq = &a[static_cast<std::size_t>(q * d)];
    double p = 0.0;
    for (int c = 0; c < d; ++c) p += aq[c] * gradU0[c];
    convectionU0[q] = p;
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int c = 0; c < d; ++c) s += aq[c] * gradient(j, c);
      S[j * m + q] = s;
    }
  }
  fonctionsTest();
  saute = false;
  return 0;
}

// Writes w and the source of point q from one common factor, so both vanish together when the sign
// or lambda is 0. gradPsi, normeGradPsi and lambda must already be those of the current element.
void Leveller::reinitialisation(int q, double signeQ, double D, double pente)
{
  signe[q] = signeQ;
  const double facteur = lambda * signeQ / D;
  for (int c = 0; c < d; ++c) w[q * d + c] = facteur * gradPsi[c];
  source[q] = facteur * normeGradPsi * pente;
}

// Reads w, so it comes after reinitialisation and after any correction made to w.
void Leveller::transport(int q, double t)
{
  for (int c = 0; c < d; ++c) a[q * d + c] = w[q * d + c] + (avecTransport ? t * vitesse[q * d + c] : 0.0);
}

void Leveller::champsAuxPoints(int nbChamps, SimplexChamp** valeurs)
{
  const double E = nbChamps > 5 ? noeud(valeurs[5], 0)[0] : 0.5;
  // D is a blend that equals 1 when the gradient has length 1, whatever E is. With E = 0.5, a
  // length of 3 gives D = 0.5 + 1.5 = 2.
  const double D = E + normeGradPsi * (1.0 - E);
  // Smooths the sign over about one element: with h = 0.1, relax = 1 and a unit gradient it is
  // 0.11, so psi = 0.11 gives a sign of 0.5.
  const double lissage = relax * h + normeGradPsi * normeGradPsi * h * h;
  for (int q = 0; q < m; ++q) {
    poidsTemps[q] = 1.0;
    reinitialisation(q, psi[q] / (std::fabs(psi[q]) + lissage), D, 1.0);
    transport(q, 1.0);
  }
}

void Leveller::fonctionsTest()
{
  // Norm of every basis gradient entry (the gradients are constant).
  double normeGrad = 0.0;
  for (int j = 0; j < n; ++j)
    for (int c = 0; c < d; ++c) normeGrad += gradient(j, c) * gradient(j, c);
  normeGrad = std::sqrt(normeGrad);
  const double gamma = 1.0 - galerkin;
  for (int q = 0; q < m; ++q) {
    double a2 = 0.0;
    for (int c = 0; c < d; ++c) a2 += a[q * d + c] * a[q * d + c];
    // The 0.01 keeps the root at 0.1 or more where a vanishes, so rho is zero only if every basis
    // gradient is.
    const double rho = std::sqrt(0.01 + a2) * normeGrad;
    for (int j = 0; j < n; ++j) {
      const int jq = j * m + q;
      W[jq] = rho == 0.0 ? N[jq] : N[jq] + gamma * S[jq] / rho;
    }
  }
}

// Shifts each N_j by one amount common to all points. The 1e-6 keeps the division finite when
// every P_j is 0. For gamma = 1 and P = (2, -1, -1) the shifts are about 0.5, -0.25 and -0.25; as
// P1 gradients sum to zero, so do the shifts, and the W_j still sum to 1.
void Leveller::fonctionsTestNodales()
{
  // P_j of every node first: the weights share the denominator.
  double somme = 1e-6;
  for (int j = 0; j < n; ++j) {
    double P = 0.0;
    for (int q = 0; q < m; ++q) P += S[j * m + q];
    sommesNodales[j] = P;
    somme += std::fabs(P);
  }
  const double gamma = 1.0 - galerkin;
  for (int j = 0; j < n; ++j)
    for (int q = 0; q < m; ++q) W[j * m + q] = N[j * m + q] + gamma * sommesNodales[j] / somme;
}

void Leveller::calcul_a_loc()
{
  if (saute) return;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < m; ++q) s += regle->donnePoids(q) * W[i * m + q] * S[j * m + q];
      // A is a scratch block, fully overwritten for each of the two terms and added in between.
      // Only the mass term carries poidsTemps.
      A[i * n + j] = theta * mesure * s;
    }
  ajoute_bloc_a_loc(0, 0, A.data(), 0, 0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < m; ++q) s += regle->donnePoids(q) * W[i * m + q] * N[j * m + q] * poidsTemps[q];
      A[i * n + j] = inverseDt * mesure * s;
    }
  ajoute_bloc_a_loc(0, 0, A.data(), 0, 0);
}

void Leveller::calcul_b_loc()
{
  if (saute) return;
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    // The explicit convection drops out at theta = 1; poidsTemps weighs phi_n here exactly as it
    // weighs the mass term in calcul_a_loc.
    for (int q = 0; q < m; ++q)
      s += regle->donnePoids(q) * W[i * m + q] *
           (inverseDt * poidsTemps[q] * u0[q] - (1.0 - theta) * convectionU0[q] + source[q]);
    b[i] = mesure * s;
  }
  ajoute_bloc_b_loc(0, b.data());
}

// --- LevellerT ------------------------------------------------------------------

LevellerT::LevellerT(Exemplaire e) : Leveller(e, nomType)
{
  // The protected base constructor prints nothing, so the name appears once.
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

LevellerT::LevellerT(int dimension, int nbNoeuds, int nbParametres)
{
  Leveller::initialise(dimension, nbNoeuds, nbParametres);
}

bool LevellerT::estDegenere(const Simplex&) const
{
  // h is tested too because the default E is 20 h, and E is a divisor in champsAuxPoints.
  return mesure < seuilDegenere || h < seuilDegenere;
}

void LevellerT::champsAuxPoints(int nbChamps, SimplexChamp** valeurs)
{
  const double E = nbChamps > 6 ? noeud(valeurs[6], 0)[0] : 20.0 * h;
  // With the default E = 20 h, r = 0.005: D stays above zero even where psi is flat.
  const double r = 0.1 * h / E;
  const double D = r + normeGradPsi * (1.0 - r);
  for (int q = 0; q < m; ++q) {
    // The weight falls away from the interface: 2 at psi = 0, 1 at |psi| = E / 2, 2/3 at |psi| =
    // E. The sign psi / E * s is 2/3 at psi = E and tends to 1 further out.
    const double s = 1.0 / (0.5 + std::fabs(psi[q]) / E);
    poidsTemps[q] = s;
    const double rapport = u0[q] / E;
    // Not clipped: beyond |phi_n| = E the source changes sign.
    reinitialisation(q, psi[q] / E * s, D, 1.0 - rapport * rapport);
    transport(q, s);
  }
}

// --- LevellerS ------------------------------------------------------------------

LevellerS::LevellerS(Exemplaire e) : Leveller(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

LevellerS::LevellerS(int dimension, int nbNoeuds, int nbParametres)
{
  LevellerS::initialise(dimension, nbNoeuds, nbParametres);
}

int LevellerS::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int resultat = Leveller::lireParametres(dimension, nbNoeuds, b);
  mvi = 0.0;
  if (b->existeCle("Methode.MVI"))
    b->lireCleFormatee(mvi, "Methode.MVI");
  else if (estProcesseurMaitre())
    std::printf(" On n'utilise pas la méthode MVI !\n");
  return resultat;
}

int LevellerS::initialise(int dimension, int nbNoeuds, int nbParametres)
{
  Leveller::initialise(dimension, nbNoeuds, nbParametres);
  bande.assign(static_cast<std::size_t>(m), 0.0);
  epaisseur.assign(static_cast<std::size_t>(m), 0.0);
  return 0;
}

bool LevellerS::estDegenere(const Simplex& element) const
{
  // The mesh storage fills the coordinates of unset node slots with the
  // largest finite double.
  return mesure < seuilDegenere || element.donneNoeud(n - 1)[0] == DBL_MAX || h < seuilDegenere;
}

void LevellerS::champsAuxPoints(int nbChamps, SimplexChamp** valeurs)
{
  const std::string& nom = donneNom();
  if (nbChamps > 5)
    TablesP1::valeursAuxPoints(*valeurs[5], *regle, m, 1, nom, "bande", bande.data());
  else
    std::fill(bande.begin(), bande.end(), 2.0 * h);
  if (nbChamps > 6)
    TablesP1::valeursAuxPoints(*valeurs[6], *regle, m, 1, nom, "epaisseur", epaisseur.data());
  else
    std::fill(epaisseur.begin(), epaisseur.end(), 20.0 * h);
  // Any value other than exactly 1 turns the correction off, as does a missing eighth field.
  SimplexChamp* direction = mvi == 1.0 && nbChamps > 7 ? valeurs[7] : nullptr;
  if (direction && direction->getNbComposantes() < d)
    ErreurFatale("Erreur : %s : la direction MVI a %d composantes, %d attendues\n", nom.c_str(),
                 direction->getNbComposantes(), d);

  for (int q = 0; q < m; ++q) {
    const double E = epaisseur[q];
    const double r = h / E;
    // Strict test: a point at |psi| = e counts as outside. With h = 0.1 and the default band of
    // 0.2, psi = 0.15 has zero w and source and moves with u alone, while psi = -0.3 has sign -1
    // and ignores u.
    const bool dansBande = std::fabs(psi[q]) < bande[q];
    poidsTemps[q] = 1.0;
    const double rapport = piProfil * u0[q] / (2.0 * E);
    // The root is the slope of the sine profile in terms of phi_n. Beyond its plateau, |phi_n| =
    // 2E / 3.1415 or about 0.637 E, the max gives 0 instead of the root of a negative number.
    reinitialisation(q, dansBande ? 0.0 : psi[q] / std::fabs(psi[q]), r + normeGradPsi * (1.0 - r),
                     std::sqrt(std::max(0.0, 1.0 - rapport * rapport)));
    if (direction) {
      // Entry q: the q-th node's vector (the rule has a point per node), or
      // the element's one.
      const double* nu = noeud(direction, direction->getNbNoeuds() == 1 ? 0 : std::min(q, n - 1));
      double nuW = 0.0;
      for (int c = 0; c < d; ++c) nuW += nu[c] * w[q * d + c];
      // Removes the whole component only if nu has length 1: w = (-1, 1) with nu = (1, 0) becomes
      // (0, 1). The source keeps the value set by reinitialisation, and transport must follow so
      // that a receives the corrected w.
      if (nuW < 0.0)
        for (int c = 0; c < d; ++c) w[q * d + c] -= nuW * nu[c];
    }
    transport(q, dansBande ? 1.0 : 0.0);
  }
}

void enregistreLeveller()
{
  // The local static is built on the first call only, so a repeated call creates no second
  // prototype.
  static Leveller* prototype = new Leveller(exemplaire);
  (void)prototype;
}

void enregistreLevellerT()
{
  static LevellerT* prototype = new LevellerT(exemplaire);
  (void)prototype;
}

void enregistreLevellerS()
{
  static LevellerS* prototype = new LevellerS(exemplaire);
  (void)prototype;
}
