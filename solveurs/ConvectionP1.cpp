/*
 * Builds, element by element, the dense n x n system of one P1 transport step: a time term,
 * convection by a given velocity and an optional source. Setup sizes the arrays and tabulates what
 * depends only on the reference element. set_parametres then fills the shared members (S, W, u0,
 * source, 1/dt, tauBulle) that calcul_a_loc and calcul_b_loc integrate, so it must run before them
 * on each element. ReinitLevelSet rewrites the input fields and hands them to the base class,
 * while the reaction and diffusion classes let the base assemble and then add their own matrix to
 * a_loc.
 */
#include "solveurs/ConvectionP1.h"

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

// The prototype constructors read these strings, so the enregistre functions must not be called
// from another file's static initialisers, where C++ does not fix the order against these
// definitions.
const std::string ConvectionP1::nomType = "ConvectionP1";
const std::string ReinitLevelSet::nomType = "ReinitLevelSet";
const std::string ConvectionReactionP1::nomType = "ConvectionReactionP1";
const std::string ConvectionDiffusionP1::nomType = "ConvectionDiffusionP1";

namespace {

// Scale of the multiscale mass weights.
constexpr double echelleMultiscale = 31.6;

// N / (sinh(a N) sinh(a)); N / sinh(a N) tends to 1/a at N = 0, where the
// quotient itself is 0/0 (the 2D rule's edge midpoints sit there).
double poidsMultiscale(double N)
{
  const double quotient = N == 0.0 ? 1.0 / echelleMultiscale : N / std::sinh(echelleMultiscale * N);
  return quotient / std::sinh(echelleMultiscale);
}

}  // namespace

const double* ConvectionP1::noeud(SimplexChamp* champ, int j)
{
  return static_cast<SimplexChampDefaut*>(champ)->getValeursNoeud(j);
}

double ConvectionP1::fonctionAmont(double peclet)
{
  // At Pe = 1e-4 both terms of the closed form are near 10000 and differ by only 3.3e-5. The
  // series gives that value directly, and gives 0 at Pe = 0, where the closed form would divide by
  // zero.
  if (std::fabs(peclet) < 1e-3) return peclet / 3.0 - peclet * peclet * peclet / 45.0;
  return 1.0 / std::tanh(peclet) - 1.0 / peclet;
}

// --- ConvectionP1 ---------------------------------------------------------------

ConvectionP1::ConvectionP1(Exemplaire e) : SolveurMultiChamp(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

ConvectionP1::ConvectionP1(int dimension, int nbNoeuds, int nbParametres)
{
  ConvectionP1::initialise(dimension, nbNoeuds, nbParametres);
}

ConvectionP1::~ConvectionP1() = default;

void ConvectionP1::lireImplicite(ManagerDeFichier* b)
{
  theta = 1.0;
  if (b->existeCle("Methode.Implicite"))
    b->lireCleFormatee(theta, "Methode.Implicite");
  else if (estProcesseurMaitre())
    std::printf(" Implicite Garde sa valeur a : %g\n", theta);
}

int ConvectionP1::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int nbParametres = TablesP1::lireNbChampsParametres(b);
  // Fields 0 to nbParametresMinimum() - 1 are read on every element.
  TablesP1::verifieNbChampsParametres(nbParametres, nbParametresMinimum(), donneNom());

  galerkin = 1.0;
  nomMethode = "Galerkin";
  lireImplicite(b);
  if (b->existeCle("Methode.Galerkin"))
    b->lireCleFormatee(galerkin, "Methode.Galerkin");
  else if (estProcesseurMaitre())
    std::printf(" Galerkin Garde sa valeur a : %g\n", galerkin);
  if (b->existeCle("Methode.Type"))
    b->lireCleFormatee(nomMethode, "Methode.Type");
  else if (estProcesseurMaitre())
    std::printf(" Type de Methode : %s\n", nomMethode.c_str());
  // Decided once here, not by a string compare per element.
  methode = nomMethode == "SUPG"         ? Methode::supg
            : nomMethode == "SUPG_TC"    ? Methode::supgTC
            : nomMethode == "Multiscale" ? Methode::multiscale
            : nomMethode == "RFB"        ? Methode::rfb
                                         : Methode::galerkin;
  // The virtual call lets a derived class size its own arrays after the base ones. initialise
  // leaves theta, galerkin and methode as the keys set them.
  return initialise(dimension, nbNoeuds, nbParametres);
}

int ConvectionP1::initialise(int dimension, int nbNoeuds, int nbParametres)
{
  // A P1 simplex has d + 1 nodes: 2 on a segment, 3 on a triangle, 4 on a tetrahedron. The test
  // precedes the assignments, so a refused pair sizes nothing.
  if (dimension < 1 || dimension > 3 || nbNoeuds != dimension + 1)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : elements P1 seulement, pas %d noeuds en dimension %d\n",
                         donneNom().c_str(), nbNoeuds, dimension);
  d = dimension;
  n = nbNoeuds;
  mesure = 0.0;
  const int un[] = {1};
  setChamps(1, un);
  setSymetrique(0);
  setBlockSize(1);
  setTaille(n, n);
  setEntite(0);
  setResolution(4, -1);
  alloue_a_b_loc();
  A.assign(static_cast<std::size_t>(n * n), 0.0);
  b.assign(static_cast<std::size_t>(n), 0.0);
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(nbParametres, 0)), 0);
  setOptionsChamps(static_cast<int>(zeros.size()), zeros.data());

  initialiseIntegration(ordreProduit);
  // P1 gradients are constant over the element, so one point is enough to tabulate them and the
  // same n x d array serves at every product point.
  regleCentre = TablesP1::regle(d, 1, donneNom());
  gradRef.assign(static_cast<std::size_t>(n * d), 0.0);
  TablesP1::gradientsReference(d, *regleCentre, gradRef.data());
  grad.assign(gradRef.size(), 0.0);
  gradU0.assign(static_cast<std::size_t>(d), 0.0);

  // The multiscale mass weights depend on N_i(x_k) alone: the same on every
  // element.
  M.resize(N.size());
  std::transform(N.begin(), N.end(), M.begin(), poidsMultiscale);
  vitesse.assign(static_cast<std::size_t>(m * d), 0.0);
  u0.assign(static_cast<std::size_t>(m), 0.0);
  source.assign(static_cast<std::size_t>(m), 0.0);
  convectionU0.assign(static_cast<std::size_t>(m), 0.0);
  S.assign(N.size(), 0.0);
  W.assign(N.size(), 0.0);
  return 0;
}

// Needs d and n already set. It replaces only the rule, m and N; initialise sizes M, S, W and the
// point values afterwards, so they must be resized too if m changes.
void ConvectionP1::initialiseIntegration(int k)
{
  regle = TablesP1::regle(d, k + 1, donneNom());
  m = regle->donneNbPoints();
  N.assign(static_cast<std::size_t>(n * m), 0.0);
  TablesP1::valeursBase(n, *regle, N.data());
}

void ConvectionP1::prepareGeometrie(Simplex* element)
{
  simplex = element;
  // A tetrahedron's measure has the sign of its vertex order; the system has not.
  mesure = std::fabs(element->calculMesure(nullptr));
  element->calculJacobienInverse();
  TablesP1::gradientsReels(*element, 1, gradRef.data(), grad.data());
}

void ConvectionP1::gradientScalaire(SimplexChamp* champ, const char* quoi, double* g, int composante) const
{
  std::fill(g, g + d, 0.0);
  const int nb = champ->getNbNoeuds();
  if (nb == 1) return;  // P0: constant on the element
  if (nb != n)
    ErreurFatale("Erreur : %s : le champ %s n'est ni P1 ni P0 (%d noeuds sur l'element)\n", donneNom().c_str(),
                 quoi, nb);
  // Differences to node 0 (the basis gradients sum to zero): a constant
  // field has exactly zero gradient, whatever the rounding of the gradients.
  const double u0 = noeud(champ, 0)[composante];
  // Node 0 is skipped because its difference is zero. On a segment of length 0.5 with values 2 and
  // 3, grad N_1 = 2 and g = (3 - 2) * 2 = 2.
  for (int j = 1; j < n; ++j) {
    const double du = noeud(champ, j)[composante] - u0;
    for (int c = 0; c < d; ++c) g[c] += du * gradient(j, c);
  }
}

// On a segment of length 0.5 the gradients are -2 and 2, so e = 1 gives somme = 4 and the result
// 0.5, the segment's own length. With parTerme the terms cannot cancel, so the sum is at least as
// large and the length no longer, the fallback aside.
double ConvectionP1::longueur(const double* e, bool parTerme, double repli) const
{
  double somme = 0.0;
  for (int j = 0; j < n; ++j) {
    double s = 0.0;
    for (int c = 0; c < d; ++c) s += parTerme ? std::fabs(e[c] * gradient(j, c)) : e[c] * gradient(j, c);
    somme += std::fabs(s);
  }
  return somme > 1e-10 ? 2.0 / somme : repli;
}

bool ConvectionP1::debutElement(Simplex* element, int nbChamps, SimplexChamp** valeurs, int minimum)
{
  // A solver fresh from Clone or CloneMDF has no rule until it is set up; this stops the run
  // before the null pointer is used.
  if (!regle) ErreurFatale("Erreur : %s : solveur local sans parametres (lireParametres)\n", donneNom().c_str());
  // Zeroing comes before the face test, so a face leaves with a cleared system and not the
  // previous element's. The field count is checked after it, so a face may come with fewer value
  // sets.
  initialise_a_b_loc();
  // A boundary face contributes nothing: its system stays zero.
  surFace = element->getNbNoeuds() != n || element->getDimension() != d;
  if (surFace) return false;
  if (nbChamps < minimum || !valeurs) ErreurFatale("Probleme : Verifiez le nombre de champs parametres!!!\n");
  return true;
}

int ConvectionP1::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  if (!debutElement(element, nbChamps, valeurs, 3)) return 0;

  prepareGeometrie(element);
  gradientScalaire(valeurs[1], "u0", gradU0.data());
  // 0 is the steady transport.
  const double dt = noeud(valeurs[2], 0)[0];
  verifiePasDeTemps(dt, donneNom(), 2, true);
  // dt = 0.1 gives 10. dt = 0 gives 0, which removes the mass term from the matrix and u0/dt from
  // the right-hand side together.
  inverseDt = dt == 0.0 ? 0.0 : 1.0 / dt;
  // A fourth value set switches the source on. Without one, the array source is not refilled and
  // may hold an earlier element's values, so calcul_b_loc must go by this flag.
  avecSource = nbChamps > 3;

  // Values at the product points.
  const std::string& nom = donneNom();
  TablesP1::valeursAuxPoints(*valeurs[0], *regle, m, d, nom, "vitesse", vitesse.data());
  TablesP1::valeursAuxPoints(*valeurs[1], *regle, m, 1, nom, "u0", u0.data());
  if (avecSource) TablesP1::valeursAuxPoints(*valeurs[3], *regle, m, 1, nom, "source", source.data());
  for (int k = 0; k < m; ++k) {
    const double* v = &vitesse[static_cast<std::size_t>(k * d)];
    double s = 0.0;
    for (int c = 0; c < d; ++c) s += v[c] * gradU0[c];
    convectionU0[k] = s;
    for (int i = 0; i < n; ++i) {
      double si = 0.0;
      for (int c = 0; c < d; ++c) si += v[c] * gradient(i, c);
      S[i * m + k] = si;
    }
  }

  // V: 1-norm of the mean nodal velocity (a P0 set has one slot for every
  // node); the sum comes first, so that nodal values summing to zero give
  // exactly V = 0. Gamma: mean 1-norm of the basis gradients.
  double V = 0.0, Gamma = 0.0;
  // On the triangle (0,0), (1,0), (0,1) the gradients are (-1,-1), (1,0), (0,1), so Gamma = 4/3; a
  // uniform velocity (3,0) gives V = 3 and produit = 4.
  for (int c = 0; c < d; ++c) {
    double somme = 0.0;
    for (int j = 0; j < n; ++j) {
      somme += noeud(valeurs[0], j)[c];
      Gamma += std::fabs(gradient(j, c));
    }
    V += std::fabs(somme);
  }
  V /= n;
  Gamma /= n;
  normeVitesse = V;
  produit = V * Gamma;

  // With the default galerkin of 1, gamma is 0 and SUPG_TC gives the Galerkin weights; with 0.8
  // the two factors are 1.2 and 0.8.
  const double gamma = 1.0 - galerkin;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < m; ++k) {
      const int ik = i * m + k;
      switch (methode) {
        case Methode::supgTC:
          // A node whose streamline derivative is exactly 0 takes the upstream factor.
          W[ik] = (S[ik] > 0.0 ? 1.0 + gamma : 1.0 - gamma) * N[ik];
          break;
        case Methode::supg:
          // On the triangle above S = -3, 3, 0, so the weights shift by -0.75, 0.75 and 0. The
          // shifts sum to zero because the basis gradients do, so the W_i still sum to 1 at each
          // point.
          W[ik] = produit != 0.0 ? N[ik] + S[ik] / produit : N[ik];
          break;
        // Multiscale and RFB also keep N_i here: the first differs only through M in the mass
        // block, the second through the tauBulle terms added during assembly.
        default:
          W[ik] = N[ik];
      }
    }
  tauBulle = V != 0.0 ? element->tailleBoiteMax() / (2.0 * V) : 1.0;
  return 0;
}

void ConvectionP1::calcul_a_loc()
{
  // On a face S and W may still hold an earlier element's values; this return keeps them out of
  // the face's system.
  if (surFace) return;
  const double* masse = methode == Methode::multiscale ? M.data() : W.data();
  const bool bulle = methode == Methode::rfb;
  // Convection, mass and, for RFB, the bubble mass and convection blocks,
  // summed point by point into one block.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int k = 0; k < m; ++k) {
        const int ik = i * m + k, jk = j * m + k;
        // With theta = 0.5 and dt = 0.1 this is 0.5 W_i S_j + 10 masse_i N_j. The bubble line
        // below tests the same operator with tauBulle S_i, and calcul_b_loc weights the right-hand
        // side the same way; the two must change together or the bubble term no longer multiplies
        // the residual.
        double t = theta * W[ik] * S[jk] + inverseDt * masse[ik] * N[jk];
        if (bulle) t += tauBulle * S[ik] * (inverseDt * N[jk] + theta * S[jk]);
        s += regle->donnePoids(k) * t;
      }
      A[i * n + j] = mesure * s;
    }
  ajoute_bloc_a_loc(0, 0, A.data(), 0, 0);
}

void ConvectionP1::calcul_b_loc()
{
  if (surFace) return;
  const bool bulle = methode == Methode::rfb;
  // At theta = 1 the v.grad u0 term drops out; at theta = 0.5 it takes the half that the matrix
  // leaves.
  const double explicite = theta != 1.0 ? 1.0 - theta : 0.0;
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int k = 0; k < m; ++k) {
      const int ik = i * m + k;
      const double crochet =
          inverseDt * u0[k] + (avecSource ? source[k] : 0.0) - explicite * convectionU0[k];
      s += regle->donnePoids(k) * (bulle ? W[ik] + tauBulle * S[ik] : W[ik]) * crochet;
    }
    b[i] = mesure * s;
  }
  ajoute_bloc_b_loc(0, b.data());
}

// --- ReinitLevelSet -------------------------------------------------------------

ReinitLevelSet::ReinitLevelSet(Exemplaire e) : ConvectionP1(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

ReinitLevelSet::ReinitLevelSet(int dimension, int nbNoeuds, int nbParametres)
{
  ReinitLevelSet::initialise(dimension, nbNoeuds, nbParametres);
}

int ReinitLevelSet::initialise(int dimension, int nbNoeuds, int nbParametres)
{
  ConvectionP1::initialise(dimension, nbNoeuds, nbParametres);
  gradPhi.assign(static_cast<std::size_t>(d), 0.0);
  gradPsi.assign(static_cast<std::size_t>(d), 0.0);
  return 0;
}

// The base element then advances phi itself, since value set 1 is its u0 and value set 2 its step.
// With v = S grad phi/|grad phi| and source S, the rate of change is S (1 - |grad phi|), which
// vanishes where |grad phi| = 1.
int ReinitLevelSet::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  if (!debutElement(element, nbChamps, valeurs, 4)) return 0;
  // The values are rewritten in place: they must hold what is written.
  if (valeurs[0]->getNbComposantes() < d || valeurs[3]->getNbComposantes() < 1)
    ErreurFatale("Erreur : %s : la vitesse doit avoir %d composantes et le signe une\n", donneNom().c_str(), d);

  // Needed here although the base call repeats it: gradientScalaire reads grad, which must already
  // belong to this element.
  prepareGeometrie(element);
  const double h = element->tailleBoiteMax();
  gradientScalaire(valeurs[1], "phi", gradPhi.data());
  double L = 0.0;
  for (double g : gradPhi) L += g * g;
  L = std::sqrt(L);
  SimplexChamp* psi = valeurs[1];
  double delta = L;
  if (nbChamps > 4) {
    psi = valeurs[4];
    gradientScalaire(psi, "psi", gradPsi.data());
    delta = 0.0;
    for (double g : gradPsi) delta += g * g;
    delta = std::sqrt(delta);
  }
  if ((valeurs[0]->getNbNoeuds() != n || valeurs[3]->getNbNoeuds() != n) && !degreSignale) {
    // Said once per solver, not once per element; the solve goes on.
    degreSignale = true;
    if (estProcesseurMaitre())
      std::printf("Erreur dans le degre d'interpolation des champs parametres de ReinitLevelSet!!!\n");
  }

  auto* vitesseNoeuds = static_cast<SimplexChampDefaut*>(valeurs[0]);
  auto* signeNoeuds = static_cast<SimplexChampDefaut*>(valeurs[3]);
  // This is the squared smoothing width of the sign. With |grad psi| = 1 and h = 0.1, psi = 0.1
  // gives 0.1/sqrt(0.02) = 0.71 and psi = 1 gives 0.995, so the sign changes smoothly over about
  // one element.
  const double echelle = delta * delta * h * h;
  for (int i = 0; i < n; ++i) {
    const double p = noeud(psi, i)[0];
    const double rayon = std::sqrt(p * p + echelle);
    // psi = 0 with delta h = 0 is 0/0: the sign of zero is 0.
    const double signe = rayon == 0.0 ? 0.0 : p / rayon;
    signeNoeuds->getValeursNoeud(i)[0] = signe;
    double* v = vitesseNoeuds->getValeursNoeud(i);
    // grad phi = (3, 4) has L = 5, so a sign of 0.5 gives v = (0.3, 0.4).
    for (int c = 0; c < d; ++c) v[c] = L != 0.0 ? signe * gradPhi[c] / L : signe;
  }
  // The sign is the source of the convection element.
  return ConvectionP1::set_parametres(element, 4, valeurs, tab);
}

// --- ConvectionReactionP1 ---------------------------------------------------------

ConvectionReactionP1::ConvectionReactionP1(Exemplaire e) : ConvectionP1(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

ConvectionReactionP1::ConvectionReactionP1(int dimension, int nbNoeuds, int nbParametres)
{
  ConvectionReactionP1::initialise(dimension, nbNoeuds, nbParametres);
}

int ConvectionReactionP1::initialise(int dimension, int nbNoeuds, int nbParametres)
{
  ConvectionP1::initialise(dimension, nbNoeuds, nbParametres);
  rho.assign(static_cast<std::size_t>(m), 0.0);
  R.assign(static_cast<std::size_t>(n * n), 0.0);
  return 0;
}

int ConvectionReactionP1::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  if (!debutElement(element, nbChamps, valeurs, 5)) return 0;
  // Dropping one from the count still leaves at least four fields, so the base switches the source
  // on. rho is read afterwards, at the points of the same product rule.
  ConvectionP1::set_parametres(element, nbChamps - 1, valeurs, tab);
  TablesP1::valeursAuxPoints(*valeurs[4], *regle, m, 1, donneNom(), "reaction", rho.data());
  return 0;
}

// W is the weight chosen by set_parametres, so the SUPG shift reaches the reaction, while the RFB
// bubble terms and the multiscale mass weights do not. theta does not enter, and nothing goes to
// the right-hand side.
int ConvectionReactionP1::calculMatriceReaction()
{
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int k = 0; k < m; ++k) s += regle->donnePoids(k) * rho[k] * W[i * m + k] * N[j * m + k];
      R[i * n + j] = mesure * s;
    }
  return 0;
}

void ConvectionReactionP1::calcul_a_loc()
{
  // Without this return a face would receive the reaction matrix of an earlier element's rho.
  if (surFace) return;
  ConvectionP1::calcul_a_loc();
  calculMatriceReaction();
  // Block size 1: block (i, j) is entry i * n + j.
  for (int k = 0; k < n * n; ++k) a_loc[k] += R[k];
}

// --- ConvectionDiffusionP1 --------------------------------------------------------

ConvectionDiffusionP1::ConvectionDiffusionP1(Exemplaire e) : ConvectionP1(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

ConvectionDiffusionP1::ConvectionDiffusionP1(int dimension, int nbNoeuds, int nbParametres)
{
  ConvectionDiffusionP1::initialise(dimension, nbNoeuds, nbParametres);
}

int ConvectionDiffusionP1::initialise(int dimension, int nbNoeuds, int nbParametres)
{
  ConvectionP1::initialise(dimension, nbNoeuds, nbParametres);
  kappa = 0.0;
  D.assign(static_cast<std::size_t>(n * n), 0.0);
  return 0;
}

int ConvectionDiffusionP1::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  if (!debutElement(element, nbChamps, valeurs, 5)) return 0;
  ConvectionP1::set_parametres(element, nbChamps - 1, valeurs, tab);
  // One value serves the whole element: a P1 field with nodal values 1, 2 and 6 gives 3 at the
  // centroid. kappa acts as an output array of one point and one component.
  TablesP1::valeursAuxPoints(*valeurs[4], *regleCentre, 1, 1, donneNom(), "diffusivite", &kappa);
  return 0;
}

int ConvectionDiffusionP1::calculMatriceDiffusion()
{
  // Cleared on each call, or D would carry over the previous element's diffusion.
  std::fill(D.begin(), D.end(), 0.0);
  TablesP1::ajouteLaplacien(d, grad.data(), mesure * kappa, D.data());
  return 0;
}

void ConvectionDiffusionP1::calcul_a_loc()
{
  if (surFace) return;
  ConvectionP1::calcul_a_loc();
  calculMatriceDiffusion();
  // Block size 1: block (i, j) is entry i * n + j.
  for (int k = 0; k < n * n; ++k) a_loc[k] += D[k];
}

void enregistreConvectionP1()
{
  // The static local is built on the first call only, so later calls create no second prototype.
  // It is not deleted here; the three functions below work the same way.
  static ConvectionP1* prototype = new ConvectionP1(exemplaire);
  (void)prototype;
}

void enregistreReinitLevelSet()
{
  static ReinitLevelSet* prototype = new ReinitLevelSet(exemplaire);
  (void)prototype;
}

void enregistreConvectionReactionP1()
{
  static ConvectionReactionP1* prototype = new ConvectionReactionP1(exemplaire);
  (void)prototype;
}

void enregistreConvectionDiffusionP1()
{
  static ConvectionDiffusionP1* prototype = new ConvectionDiffusionP1(exemplaire);
  (void)prototype;
}
