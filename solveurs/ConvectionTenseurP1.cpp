/*
 * Builds, simplex by simplex, the element matrix and right-hand side that move a symmetric tensor
 * with a flow, with optional relaxation and velocity-gradient coupling. Parameters are read and
 * arrays sized first. Then, for each element, set_parametres calls preparePoints, which fills the
 * shared per-point arrays, and overwrites the factors its own equation needs. The two assembly
 * methods know nothing of the equation: they combine the test functions W, the per-point factors,
 * the coupling matrix and the brackets left by the latest set_parametres. They must therefore run
 * after it and before the next element.
 */
#include "solveurs/ConvectionTenseurP1.h"

#include "champs/simplex/SimplexChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/IndicesTenseursSymetriques.h"
#include "solveurs/TablesP1.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// These strings are built during static initialisation and the registration functions below hand
// them to the prototypes, so registration has to run after this file's statics exist, for instance
// from main.
const std::string ConvectionTenseurP1::nomType = "ConvectionTenseurP1";
const std::string OrientationP1::nomType = "OrientationP1";
const std::string MaxwellP1::nomType = "MaxwellP1";

namespace Indices = IndicesTenseursSymetriques;

// --- ElementTenseurP1 -------------------------------------------------------------

int ElementTenseurP1::initialise(int dimension, int nbNoeuds, int nbParametres)
{
  if (avecTables() && !Indices::estDisponible(dimension))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : tenseurs en dimension 2 ou 3 seulement, pas %d\n",
                         donneNom().c_str(), dimension);
  // The scalar set-up comes first because d, n and m, used for every size below, are taken from
  // it. Its one-component system is then replaced: on a triangle in 2D, nb = 3 and n = 3 give nine
  // 3 x 3 blocks, 81 matrix entries, and 9 right-hand side entries.
  ConvectionP1::initialise(dimension, nbNoeuds, nbParametres);
  // One field of b components at every node, in place of the scalar's.
  nb = Indices::nbComposantes(d);
  setChamps(1, &nb);
  setSymetrique(1);
  setBlockSize(nb);
  setTaille(n, n);
  alloue_a_b_loc();
  const auto mb = static_cast<std::size_t>(m * nb), mm = static_cast<std::size_t>(m);
  couplage.assign(static_cast<std::size_t>(nb * nb), 0.0);
  pleinY.assign(static_cast<std::size_t>(d * d), 0.0);
  tenseur0.assign(mb, 0.0);
  sourceT.assign(mb, 0.0);
  convectionT.assign(mb, 0.0);
  gradT.assign(static_cast<std::size_t>(nb * d), 0.0);
  masse.assign(mm, 0.0);
  facteurCouplage.assign(mm, 0.0);
  facteurConvection.assign(mm, 0.0);
  crochet.assign(mb, 0.0);
  crochetBulle.assign(mb, 0.0);
  Ad.assign(static_cast<std::size_t>(n * n), 0.0);
  Ac.assign(Ad.size(), 0.0);
  return 0;
}

bool ElementTenseurP1::preparePoints(Simplex* element, int nbChamps, SimplexChamp** valeurs, int champVitesse,
                                     int champTenseur, int champPas, int champSource, TabCL* conditions)
{
  if (!debutElement(element, nbChamps, valeurs, nbParametresMinimum())) return false;
  // The scalar element expects velocity, transported field and time step at positions 0, 1, 2.
  // This small array reorders the caller's fields, which MaxwellP1 keeps at 2, 1 and 3.
  SimplexChamp* scalaires[3] = {valeurs[champVitesse], valeurs[champTenseur], valeurs[champPas]};
  // The qualified name matters: a virtual call would land in the derived set_parametres, which
  // calls preparePoints again without end.
  ConvectionP1::set_parametres(element, 3, scalaires, conditions);

  const std::string& nom = donneNom();
  TablesP1::valeursAuxPoints(*valeurs[champTenseur], *regle, m, nb, nom, "tenseur", tenseur0.data());
  // A position beyond the fields supplied means no source: ConvectionTenseurP1 asks for field 3,
  // and with only three fields given the source is zero.
  if (champSource >= 0 && champSource < nbChamps)
    TablesP1::valeursAuxPoints(*valeurs[champSource], *regle, m, nb, nom, "source", sourceT.data());
  else
    std::fill(sourceT.begin(), sourceT.end(), 0.0);
  // The explicit convection of a0 only where theta leaves some.
  const double explicite = theta != 1.0 ? 1.0 - theta : 0.0;
  if (explicite != 0.0) {
    // The gradient of a P1 field is constant over the element, so one gradient per component is
    // enough; only the velocity changes from point to point.
    for (int c = 0; c < nb; ++c) gradientScalaire(valeurs[champTenseur], "tenseur", &gradT[static_cast<std::size_t>(c * d)], c);
    for (int q = 0; q < m; ++q)
      for (int c = 0; c < nb; ++c) {
        double s = 0.0;
        for (int x = 0; x < d; ++x) s += gradT[static_cast<std::size_t>(c * d + x)] * vitesse[static_cast<std::size_t>(q * d + x)];
        convectionT[static_cast<std::size_t>(q * nb + c)] = s;
      }
  }
  // At each point this is a0/dt + f - (1 - theta) u.grad a0. With theta = 1, convectionT is not
  // refreshed and may hold an earlier element's values, which is why the last term is skipped
  // rather than multiplied by zero.
  for (std::size_t k = 0; k < crochet.size(); ++k)
    crochet[k] = inverseDt * tenseur0[k] + sourceT[k] - (explicite != 0.0 ? explicite * convectionT[k] : 0.0);
  // Leaves C at zero for a solver without coupling. A solver that has one must call couplageDeux
  // after preparePoints, or its matrix is wiped here.
  std::fill(couplage.begin(), couplage.end(), 0.0);
  return true;
}

// Rebuilds W entirely from N and S, so weights made by the scalar element are replaced, not added
// to.
void ElementTenseurP1::poidsDecentres(double tau)
{
  for (std::size_t k = 0; k < W.size(); ++k) W[k] = N[k] + tau * S[k];
}

double ElementTenseurP1::tauStreamline(double v, double h) const
{
  // With dt = 0.1, v = 1 and h = 0.2, a = 20 and c = 10, the root is about 22.36 and tau about
  // 0.0447. The smaller of the two time scales dominates: a short step shrinks tau even in a slow
  // flow.
  const double a = 2.0 * inverseDt, c = 2.0 * v / h;
  const double racine = std::sqrt(a * a + c * c);
  return racine > 0.0 ? 1.0 / racine : 0.0;
}

// Only the values of node 0 are used, so a field that varies over the element acts as a constant
// one. Extra components are accepted; fewer than d * d (4 in 2D) stop the run.
const double* ElementTenseurP1::tenseurPlein(SimplexChamp* champ, const char* quoi) const
{
  const int c = champ->getNbComposantes();
  if (c < d * d)
    ErreurFatale("Erreur : %s : le champ %s a %d composantes, %d attendues\n", donneNom().c_str(), quoi, c, d * d);
  return noeud(champ, 0);
}

void ElementTenseurP1::couplageDeux(SimplexChamp* X, double facteurGauche, SimplexChamp* Y, double facteurDroit,
                                    bool transposeY, const char* quoiX, const char* quoiY)
{
  const double* x = tenseurPlein(X, quoiX);
  const double* y = tenseurPlein(Y, quoiY);
  if (transposeY) {
    // The transpose goes to a member buffer, so the field's own values stay untouched and y
    // remains valid for the operator call below.
    for (int p = 0; p < d; ++p)
      for (int q = 0; q < d; ++q) pleinY[static_cast<std::size_t>(p * d + q)] = y[q * d + p];
    y = pleinY.data();
  }
  std::fill(couplage.begin(), couplage.end(), 0.0);
  Indices::ajouteOperateurGauche(d, facteurGauche, x, couplage.data());
  Indices::ajouteOperateurDroit(d, facteurDroit, y, couplage.data());
}

// C is constant over the element, so it comes out of the integral: each node pair needs only two
// scalar integrals, Ad and Ac, which are then spread over its b x b block. The bubble term enters
// Ad alone and so never couples components.
void ElementTenseurP1::calcul_a_loc()
{
  if (surFace || degenere) return;
  // The scalar blocks first (diagonal in the components, and the one the
  // coupling matrix multiplies), then the b x b blocks of every node pair.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double diagonal = 0.0, couple = 0.0, bulle = 0.0;
      for (int k = 0; k < m; ++k) {
        const int ik = i * m + k, jk = j * m + k;
        const double w = regle->donnePoids(k);
        diagonal += w * W[ik] * (N[jk] * masse[k] + S[jk] * facteurConvection[k]);
        couple += w * W[ik] * N[jk] * facteurCouplage[k];
        if (avecBulle) bulle += w * S[ik] * (inverseDt * N[jk] + theta * S[jk]);
      }
      Ad[static_cast<std::size_t>(i * n + j)] = mesure * (diagonal + tauBulle * bulle);
      Ac[static_cast<std::size_t>(i * n + j)] = mesure * couple;
    }
  const int bb = nb * nb;
  for (int ij = 0; ij < n * n; ++ij) {
    // Blocks follow each other by node pair: in 2D on a triangle, i = 1 and j = 2 give ij = 5, and
    // the block starts at entry 45.
    double* bloc = a_loc + static_cast<std::ptrdiff_t>(ij) * bb;
    for (int k = 0; k < bb; ++k) bloc[k] += Ac[static_cast<std::size_t>(ij)] * couplage[static_cast<std::size_t>(k)];
    for (int c = 0; c < nb; ++c) bloc[c * nb + c] += Ad[static_cast<std::size_t>(ij)];
  }
}

// Uses the same W and quadrature weights as the matrix, so both sides of the equation are tested
// alike. A face or degenerate element returns early and keeps the zeroed system.
void ElementTenseurP1::calcul_b_loc()
{
  if (surFace || degenere) return;
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < nb; ++c) {
      double s = 0.0;
      for (int k = 0; k < m; ++k) {
        const int ik = i * m + k;
        const auto kc = static_cast<std::size_t>(k * nb + c);
        double t = W[ik] * crochet[kc];
        if (avecBulle) t += tauBulle * S[ik] * crochetBulle[kc];
        s += regle->donnePoids(k) * t;
      }
      b_loc[i * nb + c] += mesure * s;
    }
}

// --- ConvectionTenseurP1 ----------------------------------------------------------

ConvectionTenseurP1::ConvectionTenseurP1(Exemplaire e) : ElementTenseurP1(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

ConvectionTenseurP1::ConvectionTenseurP1(int dimension, int nbNoeuds, int nbParametres)
{
  // Sizing is done in this constructor's body, not in a base constructor, because virtual calls
  // made during construction reach only the class being built. Here avecTables already answers
  // false, so the dimension check is skipped.
  ConvectionTenseurP1::initialise(dimension, nbNoeuds, nbParametres);
}

int ConvectionTenseurP1::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int retour = ConvectionP1::lireParametres(dimension, nbNoeuds, b);
  // The scalar element's other words are plain Galerkin here.
  if (methode != Methode::supg && methode != Methode::supgTC) methode = Methode::galerkin;
  return retour;
}

int ConvectionTenseurP1::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  if (!preparePoints(element, nbChamps, valeurs, 0, 1, 2, 3, tab)) return 0;
  // With these factors the matrix integrand is W_i (N_j/dt + theta u.grad N_j) on the diagonal,
  // and the bracket from preparePoints serves unchanged as the right-hand side.
  std::fill(masse.begin(), masse.end(), inverseDt);
  std::fill(facteurCouplage.begin(), facteurCouplage.end(), 0.0);
  std::fill(facteurConvection.begin(), facteurConvection.end(), theta);
  return 0;
}

// --- OrientationP1 ----------------------------------------------------------------

OrientationP1::OrientationP1(Exemplaire e) : ElementTenseurP1(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

OrientationP1::OrientationP1(int dimension, int nbNoeuds, int nbParametres)
{
  OrientationP1::initialise(dimension, nbNoeuds, nbParametres);
}

// Zeros sit at the off-diagonal places of the packed storage: index 1 in 2D, indices 1, 2 and 4 in
// 3D. Other dimensions give a null pointer, which set_parametres does not meet because initialise
// refuses them.
const double* OrientationP1::isotrope(int d)
{
  static const double deux[] = {0.5, 0.0, 0.5};
  static const double trois[] = {0.33333, 0.0, 0.0, 0.33333, 0.0, 0.33333};
  return d == 2 ? deux : d == 3 ? trois : nullptr;
}

int OrientationP1::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int retour = ConvectionP1::lireParametres(dimension, nbNoeuds, b);
  test = nomMethode == "SUPG"      ? Test::supg
         : nomMethode == "SUPG_TC" ? Test::supgTC
         : nomMethode == "SGS"     ? Test::sgs
         : nomMethode == "RFB"     ? Test::rfb
                                   : Test::galerkin;
  // The scalar element makes the Galerkin and upwind weights; the streamline
  // weights are made here, and RFB keeps Galerkin weights beside its bubble.
  methode = test == Test::supgTC ? Methode::supgTC : Methode::galerkin;
  // Assembly reads crochetBulle only when this flag is set, and set_parametres fills it under the
  // same flag.
  avecBulle = test == Test::rfb;
  return retour;
}

int OrientationP1::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  if (!preparePoints(element, nbChamps, valeurs, 0, 1, 2, 3, tab)) return 0;
  // Gives C = G.a - a.H^T: the factor -1 carries the sign, and the flag the transpose of H.
  couplageDeux(valeurs[4], 1.0, valeurs[5], -1.0, true, "G", "H");
  const double inverseTauR = 1.0 / noeud(valeurs[6], 0)[0];
  const double* P = tenseurPlein(valeurs[7], "P");
  const int* t3 = Indices::t3(d);
  const double* e = isotrope(d);
  // Copied before the loop adds the relaxation term, because the bubble's matrix part holds only
  // the time and convection terms; its right-hand side has to match.
  if (avecBulle) crochetBulle = crochet;
  for (int q = 0; q < m; ++q) {
    // 2 P : a0, every off-diagonal entry of a0 counted twice through t3.
    double fermeture = 0.0;
    for (int k = 0; k < d * d; ++k) fermeture += P[k] * tenseur0[static_cast<std::size_t>(q * nb + t3[k])];
    // The closure takes a0 from the previous step, which keeps the system linear in the new
    // tensor. In 2D, P = (1, 2, 2, 1) and a0 = (0.6, 0.1, 0.4) give P : a0 = 1.4; with tau_r = 0.5
    // and dt = 0.1, masse = 2.8 + 2 + 10 = 14.8.
    masse[q] = 2.0 * fermeture + inverseTauR + inverseDt;
    facteurCouplage[q] = 1.0;
    facteurConvection[q] = theta;
    // Right-hand counterpart of the inverseTauR in masse. Neither is weighted by theta, so the
    // relaxation is implicit whatever theta is.
    for (int c = 0; c < nb; ++c) crochet[static_cast<std::size_t>(q * nb + c)] += e[c] * inverseTauR;
  }
  if (test == Test::supg) {
    tauS = tauStreamline(normeVitesse, element->tailleBoiteMax());
    poidsDecentres(tauS);
  } else if (test == Test::sgs) {
    poidsDecentres(0.5 * noeud(valeurs[2], 0)[0]);
  }
  return 0;
}

// --- MaxwellP1 ----------------------------------------------------------------------

MaxwellP1::MaxwellP1(Exemplaire e) : ElementTenseurP1(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

MaxwellP1::MaxwellP1(int dimension, int nbNoeuds, int nbParametres)
{
  nomMethode = "SUPG";
  MaxwellP1::initialise(dimension, nbNoeuds, nbParametres);
}

int MaxwellP1::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int nbParametres = TablesP1::lireNbChampsParametres(b);
  TablesP1::verifieNbChampsParametres(nbParametres, nbParametresMinimum(), donneNom());
  nomMethode = "SUPG";
  if (b->existeCle("Methode.Type"))
    b->lireCleFormatee(nomMethode, "Methode.Type");
  else if (estProcesseurMaitre())
    std::printf(" Type de Methode : %s\n", nomMethode.c_str());
  // Refused here, on every process alike, rather than at the first element
  // that a process may never have.
  if (nomMethode != "SUPG")
    ErreurFatalePartagee(estProcesseurMaitre(), "La methode + %s + n'est pas disponible \n", nomMethode.c_str());
  // Set before initialise and the first element: theta = 1 makes preparePoints skip the explicit
  // convection, and the Galerkin weights are only a starting point that poidsDecentres replaces.
  theta = 1.0;
  methode = Methode::galerkin;
  return initialise(dimension, nbNoeuds, nbParametres);
}

int MaxwellP1::initialise(int dimension, int nbNoeuds, int nbParametres)
{
  // The base call fixes m and d, on which the two sizes below depend.
  ElementTenseurP1::initialise(dimension, nbNoeuds, nbParametres);
  lambda.assign(static_cast<std::size_t>(m), 0.0);
  vMoyenne.assign(static_cast<std::size_t>(d), 0.0);
  return 0;
}

int MaxwellP1::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  // The solver object serves one element after another; without this reset, a single flat element
  // would silence all those that follow.
  degenere = false;
  // preparePoints makes this call too, but a flat element returns before reaching it and still
  // needs its system zeroed.
  if (!debutElement(element, nbChamps, valeurs, nbParametresMinimum())) return 0;
  // A flat element has no gradients: it adds nothing.
  if (std::fabs(element->calculMesure(nullptr)) < 1e-16 || element->tailleBoiteMin() < 1e-16) {
    degenere = true;
    return 0;
  }
  preparePoints(element, nbChamps, valeurs, 2, 1, 3, 4, tab);
  couplageDeux(valeurs[5], 1.0, valeurs[6], 1.0, false, "A", "B");
  TablesP1::valeursAuxPoints(*valeurs[7], *regle, m, 1, donneNom(), "lambda", lambda.data());
  for (int q = 0; q < m; ++q) {
    const double l = lambda[static_cast<std::size_t>(q)];
    // Multiplying the equation by lambda instead of dividing by it keeps lambda = 0 valid: the
    // system then reduces to tau = f. With lambda = 0.5 and dt = 0.1, masse is 6 and both other
    // factors are 0.5.
    masse[q] = 1.0 + l * inverseDt;
    facteurCouplage[q] = l;
    facteurConvection[q] = l;
    for (int c = 0; c < nb; ++c) {
      const auto k = static_cast<std::size_t>(q * nb + c);
      // Overwrites the bracket from preparePoints, whose a0/dt lacks the factor lambda.
      crochet[k] = l * inverseDt * tenseur0[k] + sourceT[k];
    }
  }

  // Length along the mean velocity; the shortest edge where it gives none.
  std::fill(vMoyenne.begin(), vMoyenne.end(), 0.0);
  for (int j = 0; j < n; ++j)
    for (int c = 0; c < d; ++c) vMoyenne[static_cast<std::size_t>(c)] += noeud(valeurs[2], j)[c] / n;
  double norme = 0.0, somme = 0.0;
  for (double v : vMoyenne) norme += v * v;
  norme = std::sqrt(norme);
  for (int j = 0; j < n; ++j) {
    double s = 0.0;
    for (int c = 0; c < d; ++c) s += gradient(j, c) * vMoyenne[static_cast<std::size_t>(c)];
    somme += std::fabs(s);
  }
  // For a right triangle with unit legs and v = (1, 0), the terms |v.grad N_j| are 1, 1 and 0, so
  // h = 2 * 1 / 2 = 1, the extent along the flow. The threshold avoids dividing by a sum close to
  // zero when the fluid is almost at rest.
  const double h = somme > 1e-10 ? 2.0 * norme / somme : element->calcul_arete(0);
  tauS = tauStreamline(norme, h);
  // The mean velocity sets only the size of tau; the direction of the upwinding still comes from
  // the velocity at each point, through S.
  poidsDecentres(tauS);
  return 0;
}

// The local static builds the prototype on the first call only, so repeated calls register nothing
// more. It is not deleted here, and so outlives the call; the two functions below work alike.
void enregistreConvectionTenseurP1()
{
  static ConvectionTenseurP1* prototype = new ConvectionTenseurP1(exemplaire);
  (void)prototype;
}

void enregistreOrientationP1()
{
  static OrientationP1* prototype = new OrientationP1(exemplaire);
  (void)prototype;
}

void enregistreMaxwellP1()
{
  static MaxwellP1* prototype = new MaxwellP1(exemplaire);
  (void)prototype;
}
