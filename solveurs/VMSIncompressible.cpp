/*
 * Builds the local matrix and right-hand side of stabilised incompressible flow on one P1 triangle
 * or tetrahedron, with variable density and an optional extra force. lireParametres reads the
 * options and initialise prepares rules and arrays; set_parametres loads an element, moves the
 * time and known convection terms into a load per unit volume, and computes the stabilisation
 * parameters. calcul_a_loc and calcul_b_loc then fill and hand over velocity and pressure blocks
 * from that shared state, so they must come after set_parametres for the same element. Faces and
 * degenerate elements leave actif false and skip this assembly.
 */
#include "solveurs/VMSIncompressible.h"

#include "champs/simplex/SimplexChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/StabilisationVMS.h"
#include "solveurs/TablesP1.h"
#include "solveurs/TermesFace.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/PasDeTemps.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

const std::string VMSIncompressible::nomType = "VMSIncompressible";

namespace {

// An element of smaller measure contributes nothing.
constexpr double mesureMinimaleVMSI = 1e-16;

}  // namespace

VMSIncompressible::VMSIncompressible(Exemplaire e) : SolveurMultiChamp(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

VMSIncompressible::~VMSIncompressible() = default;

int VMSIncompressible::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  // The count is checked before any other option is read; the fields 0 to 5 are used for each
  // volume element.
  const int nb = TablesP1::lireNbChampsParametres(b);
  TablesP1::verifieNbChampsParametres(nb, 6, donneNom());
  // The extra force (field 6) comes with its factor (field 7).
  if (nb == 7)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : NbChampParametre vaut 7 : la force supplementaire (champ 6) va avec son "
                         "facteur (champ 7), il faut 6 ou au moins 8 champs parametres\n",
                         donneNom().c_str());
  int degre = 1;
  if (b->existeCle("LeDegreSecondMembre")) b->lireCleFormatee(degre, std::string("LeDegreSecondMembre"));
  // Compared later with == against 0, 0.5 and 1: explicit convection in the load, advection by the
  // previous velocity, and Newton about field 2. Another value leaves the convection out.
  newton = 0.0;
  if (b->existeCle("Newton")) b->lireCleFormatee(newton, std::string("Newton"));
  return initialise(dimension, nbNoeuds, nb, degre);
}

int VMSIncompressible::initialise(int dimension, int nbNoeuds, int nb, int degre)
{
  if (dimension < 2 || dimension > 3 || nbNoeuds != dimension + 1)
    ErreurFatale("Erreur : %s : elements de %d sommets en dimension %d, des triangles ou des tetraedres attendus\n",
                 donneNom().c_str(), nbNoeuds, dimension);
  // The sizes are set before the layout and array calls that follow, and initialiseSecondMembre
  // also reads them.
  d = dimension;
  n = nbNoeuds;
  nbParametres = nb;
  element = nullptr;
  conditions = nullptr;
  mesure = 0.0;
  actif = false;
  // From 8 fields on, set_parametres reads both field 6 and field 7. A direct call of initialise
  // must therefore give 6 or at least 8, as the count of 7 is refused only in lireParametres.
  avecForce = nb > 6;
  const int composantes[2] = {d, 1};
  // The streamline test functions and the convection make the matrix non-symmetric. The block of d
  // + 1 unknowns is the velocity followed by the pressure.
  setSymetrique(0);
  setChamps(2, composantes);
  setBlockSize(d + 1);
  setTaille(n, n);
  setEntite(0);
  setResolution(9, -1);
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(nb, 0)), 0);
  setOptionsChamps(nb, zeros.data());
  alloue_a_b_loc();
  initialiseSecondMembre(degre);

  // A degree 1 rule is exact for the pressure-divergence products, which are linear on the
  // element. Terms with two shape functions or the advection use the finer Q2 rule, apart from the
  // mass term of the pressure rows.
  regle1 = TablesP1::regle(d, 1, donneNom());
  q1 = regle1->donneNbPoints();
  w1.resize(static_cast<std::size_t>(q1));
  for (int q = 0; q < q1; ++q) w1[static_cast<std::size_t>(q)] = regle1->donnePoids(q);
  phi1.assign(static_cast<std::size_t>(n * q1), 0.0);
  TablesP1::valeursBase(n, *regle1, phi1.data());
  gradReference.assign(static_cast<std::size_t>(n * d * q1), 0.0);
  TablesP1::gradientsReference(d, *regle1, gradReference.data());
  grad.assign(static_cast<std::size_t>(n * d), 0.0);
  regleFace = TablesP1::regle(d - 1, 2, donneNom());
  qf = regleFace->donneNbPoints();
  phiFace.assign(static_cast<std::size_t>((n - 1) * qf), 0.0);
  TablesP1::valeursBase(n - 1, *regleFace, phiFace.data());

  mu1.assign(static_cast<std::size_t>(q1), 0.0);
  rho1 = mu1;
  const auto sn = static_cast<std::size_t>(n), sd = static_cast<std::size_t>(d);
  ukNoeuds.assign(sn * sd, 0.0);
  // The copies give the other arrays the size of ukNoeuds; set_parametres later writes in place
  // and does not resize them.
  unNoeuds = sourceNoeuds = convection = ukNoeuds;
  G.assign(sd * sd, 0.0);
  metrique = tau = G;
  const std::size_t nd = sn * sd;
  A11.assign(nd * nd, 0.0);
  A12.assign(nd * sn, 0.0);
  A21.assign(sn * nd, 0.0);
  A22.assign(sn * sn, 0.0);
  B1.assign(nd, 0.0);
  B2.assign(sn, 0.0);
  initialise_a_b_loc();
  return 0;
}

void VMSIncompressible::initialiseSecondMembre(int k)
{
  // The default k = 1 gives a degree 2 rule, which integrates N_i N_j exactly at constant density.
  // A new call zeroes the Q2 values, so the element has to be loaded again before its blocks are
  // computed.
  regle2 = TablesP1::regle(d, k + 1, donneNom());
  q2 = regle2->donneNbPoints();
  w2.resize(static_cast<std::size_t>(q2));
  for (int q = 0; q < q2; ++q) w2[static_cast<std::size_t>(q)] = regle2->donnePoids(q);
  phi2.assign(static_cast<std::size_t>(n * q2), 0.0);
  TablesP1::valeursBase(n, *regle2, phi2.data());
  const auto s2 = static_cast<std::size_t>(q2), sd = static_cast<std::size_t>(d);
  rho2.assign(s2, 0.0);
  un2.assign(s2 * sd, 0.0);
  uk2 = charge2 = force2 = un2;
  psi.assign(static_cast<std::size_t>(n) * s2, 0.0);
  advectionK = advectionN = psi;
}

void VMSIncompressible::calculGradients()
{
  // The value does not change here, as set_parametres has compared the two vertex counts just
  // before.
  n = element->getNbNoeuds();
  // The rules' single point: the gradients are the element's constants.
  TablesP1::gradientsReels(*element, q1, gradReference.data(), grad.data());
}

void VMSIncompressible::calculTenseurMetrique()
{
  // The result goes to metrique, which the directional parameters need. A tensor that cannot be
  // inverted stops the run, since no tau could be formed from it.
  if (!StabilisationVMS::tenseurMetrique(d, grad.data(), metrique.data()))
    ErreurFatale("Erreur : %s : tenseur de taille de l'element non inversible\n", donneNom().c_str());
}

int VMSIncompressible::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  if (!regle1) ErreurFatale("Erreur : %s : element demande avant lireParametres\n", donneNom().c_str());
  initialise_a_b_loc();
  // Cleared before any return, so an element left early cannot be assembled with the previous
  // one's values.
  actif = false;
  element = simplex;
  conditions = tab;
  if (!simplex || simplex->getNbNoeuds() != n || simplex->getDimension() != d)
    ErreurFatale("Erreur : %s : l'element n'est pas un simplexe de %d sommets en dimension %d\n",
                 donneNom().c_str(), n, d);
  // A boundary face without its opposite vertex: only what the face term
  // needs is kept.
  if (simplex->donneNoeud(n - 1)[0] == std::numeric_limits<double>::max()) return 0;
  // The test comes after the face return, so faces need no fields. It compares with the count
  // given to initialise, which guarantees that fields 6 and 7 are there when avecForce is true.
  if (nbChamps < nbParametres || !valeurs)
    ErreurFatale("Erreur : %s : %d champs parametres donnes a l'element, %d attendus (NbChampParametre)\n",
                 donneNom().c_str(), nbChamps, nbParametres);
  // A reversed element has a negative measure; the integrals take its size.
  mesure = std::fabs(simplex->calculMesure(nullptr));
  // The element is kept but stays inactive, which avoids inverting the Jacobian of a nearly flat
  // simplex.
  if (mesure < mesureMinimaleVMSI) return 0;
  simplex->calculJacobienInverse();
  calculGradients();

  SimplexChamp* viscosite = valeurs[0];
  SimplexChamp* source = valeurs[1];
  SimplexChamp* advection = valeurs[2];
  SimplexChamp* precedente = valeurs[3];
  SimplexChamp* densite = valeurs[4];
  // Room for the vertices of a tetrahedron, the largest element accepted. Only the first value is
  // used, so the time step is taken as uniform over the element.
  std::array<double, 4> premiers{};
  TablesP1::valeursSommets(*valeurs[5], n, 1, donneNom(), "pas de temps", premiers.data());
  verifiePasDeTemps(premiers[0], donneNom(), 5, true);
  // Zero stands for a steady problem and makes each term with inverseDt vanish; a step of 0.02
  // gives 50.
  inverseDt = premiers[0] == 0.0 ? 0.0 : 1.0 / premiers[0];

  TablesP1::valeursAuxPoints(*viscosite, *regle1, q1, 1, donneNom(), "viscosite", mu1.data());
  TablesP1::valeursAuxPoints(*densite, *regle1, q1, 1, donneNom(), "densite", rho1.data());
  // The density is read at both rules because the grad-div and pressure-row mass terms sum over
  // Q1, and the others over Q2.
  TablesP1::valeursAuxPoints(*densite, *regle2, q2, 1, donneNom(), "densite", rho2.data());
  TablesP1::valeursAuxPoints(*precedente, *regle2, q2, d, donneNom(), "vitesse precedente", un2.data());
  TablesP1::valeursAuxPoints(*advection, *regle2, q2, d, donneNom(), "vitesse d'advection", uk2.data());
  TablesP1::valeursSommets(*advection, n, d, donneNom(), "vitesse d'advection", ukNoeuds.data());
  TablesP1::valeursSommets(*precedente, n, d, donneNom(), "vitesse precedente", unNoeuds.data());
  std::array<double, 4> rhoNoeuds{}, muNoeuds{};
  TablesP1::valeursSommets(*densite, n, 1, donneNom(), "densite", rhoNoeuds.data());
  TablesP1::valeursSommets(*viscosite, n, 1, donneNom(), "viscosite", muNoeuds.data());
  // Plain vertex averages, used only in the stabilisation parameters; the integrals use the values
  // at the points. Densities 1, 1 and 4 give a mean of 2.
  rhoMoyen = muMoyen = 0.0;
  for (int i = 0; i < n; ++i) {
    rhoMoyen += rhoNoeuds[static_cast<std::size_t>(i)] / n;
    muMoyen += muNoeuds[static_cast<std::size_t>(i)] / n;
  }

  // G and the nodal convection about u_k (Newton) or u_n (explicit).
  if (newton == 1.0 || newton == 0.0) {
    // Newton needs the gradient of field 2, the explicit form that of the previous velocity. With
    // 0.5 neither array is refreshed, and no term of that mode reads them.
    const std::vector<double>& u = newton == 1.0 ? ukNoeuds : unNoeuds;
    for (int a = 0; a < d; ++a)
      for (int b = 0; b < d; ++b) {
        double s = 0.0;
        for (int j = 0; j < n; ++j) s += u[static_cast<std::size_t>(j * d + a)] * dN(j, b);
        G[static_cast<std::size_t>(a * d + b)] = s;
      }
    // A constant gradient times a linear velocity is linear, so these vertex values reproduce (u .
    // grad) u exactly inside the element.
    for (int i = 0; i < n; ++i)
      for (int a = 0; a < d; ++a) {
        double s = 0.0;
        for (int b = 0; b < d; ++b) s += G[static_cast<std::size_t>(a * d + b)] * u[static_cast<std::size_t>(i * d + b)];
        convection[static_cast<std::size_t>(i * d + a)] = s;
      }
  }

  // The source per unit mass at the vertices, with the time term and the
  // convection moved to the right-hand side; the values handed in are left
  // as they are.
  if (source->getNbNoeuds() != advection->getNbNoeuds() && !messageDegreDonne) {
    // One message per object, printed by the master process alone; the fields are used as given.
    messageDegreDonne = true;
    if (estProcesseurMaitre())
      std::printf("Erreur dans le degre d'interpolation des champs parametres de VMSIncompressible!!!\n");
  }
  std::vector<double>& f = sourceNoeuds;
  TablesP1::valeursSommets(*source, n, d, donneNom(), "source", f.data());
  // The signs follow from the side of the equation. Newton leaves (u_k . grad) u + (u . grad) u_k
  // in the matrix, so the extra (u_k . grad) u_k is added here; the explicit convection is
  // subtracted. With f = 0, u_n = 1, dt = 0.1 and c = 4 the result is 14 for Newton and 6 for the
  // explicit form.
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < d; ++a) {
      const auto k = static_cast<std::size_t>(i * d + a);
      f[k] += inverseDt * unNoeuds[k];
      if (newton == 1.0) f[k] += convection[k];
      else if (newton == 0.0) f[k] -= convection[k];
    }
  // The extra force, per unit volume, times its factor: each of its values
  // is scaled once, whatever its interpolation.
  if (avecForce) {
    // premiers is reused, which is possible because inverseDt has already been taken from it. The
    // factor is one number per element, that of the first vertex.
    TablesP1::valeursSommets(*valeurs[7], n, 1, donneNom(), "facteur de la force", premiers.data());
    const double facteur = premiers[0];
    TablesP1::valeursAuxPoints(*valeurs[6], *regle2, q2, d, donneNom(), "force supplementaire", force2.data());
    for (double& g : force2) g *= facteur;
  }
  // charge2 is per unit volume: the source is multiplied by the density at the point, the extra
  // force is not. With rho = 2, f = 3, a force of 5 and a factor of 0.5 it is 6 + 2.5 = 8.5.
  for (int q = 0; q < q2; ++q)
    for (int a = 0; a < d; ++a) {
      double s = 0.0;
      for (int i = 0; i < n; ++i) s += N2(i, q) * f[static_cast<std::size_t>(i * d + a)];
      const auto k = static_cast<std::size_t>(q * d + a);
      charge2[k] = rho2[static_cast<std::size_t>(q)] * s + (avecForce ? force2[k] : 0.0);
    }
  actif = true;
  calculParametresStabilisation();
  return 0;
}

void VMSIncompressible::calculParametresStabilisation()
{
  // The mean of field 2 gives the direction and size of the flow used for h, tau_M and tau_C, so
  // these parameters change from one nonlinear iteration to the next.
  std::array<double, 3> moyenne{};
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < d; ++a) moyenne[static_cast<std::size_t>(a)] += ukNoeuds[static_cast<std::size_t>(i * d + a)] / n;
  double norme = 0.0;
  for (int a = 0; a < d; ++a) norme += moyenne[static_cast<std::size_t>(a)] * moyenne[static_cast<std::size_t>(a)];
  norme = std::sqrt(norme);
  h = StabilisationVMS::longueurElement(*element, d, grad.data(), moyenne.data(), norme);
  calculTenseurMetrique();

  // Each rate is squared before the sum, so the fastest process dominates. A steady case with rho
  // = 1, |u| = 2, h = 0.5 and mu = 0.1 gives 0, 64 and 2.56, and tau_M = 0.123.
  t1 = 2.0 * rhoMoyen * inverseDt;
  t1 *= t1;
  t2 = 2.0 * rhoMoyen * norme / h;
  t2 *= t2;
  t3 = 4.0 * muMoyen / (h * h);
  t3 *= t3;
  const double somme = t1 + t2 + t3;
  // The negated test refuses NaN as well as 0. A zero sum needs a steady problem without velocity
  // or viscosity, and tau_M would be infinite.
  if (!(somme > 0.0) || !std::isfinite(somme))
    ErreurFatale("Erreur : %s : parametre de stabilisation infini (viscosite %g, densite %g, vitesse nulle, "
                 "probleme stationnaire)\n",
                 donneNom().c_str(), muMoyen, rhoMoyen);
  tauM = 1.0 / std::sqrt(somme);
  tauC = StabilisationVMS::tauC(norme, h, rhoMoyen, muMoyen);
  // Only t1 + t2 is passed: the isotropic viscous rate t3 is replaced by one built from the
  // viscosity and the metric tensor, so metrique must be up to date. tau_M keeps t3.
  StabilisationVMS::tauDirectionnel(d, t1 + t2, 4.0, muMoyen, metrique.data(), tau.data());

  // u . grad N_i is stored for both velocities because several blocks reuse it. The test function
  // psi is built with the previous velocity in each mode; advectionK is read only by the Newton
  // terms.
  for (int i = 0; i < n; ++i)
    for (int q = 0; q < q2; ++q) {
      double cn = 0.0, ck = 0.0;
      for (int a = 0; a < d; ++a) {
        cn += un2[static_cast<std::size_t>(q * d + a)] * dN(i, a);
        ck += uk2[static_cast<std::size_t>(q * d + a)] * dN(i, a);
      }
      const auto k = static_cast<std::size_t>(i * q2 + q);
      advectionN[k] = cn;
      advectionK[k] = ck;
      psi[k] = N2(i, q) + tauM * cn * rho2[static_cast<std::size_t>(q)];
    }
}

// --- Element blocks --------------------------------------------------------

void VMSIncompressible::calcul_A11(double* A)
{
  // Entry (i, a), (j, b) lies at (i d + a) nd + j d + b. On a triangle nd = 6, so row node 1,
  // component 0 and column node 2, component 1 give 2 * 6 + 5 = 17. The block is cleared first, as
  // the terms below add to it.
  const int nd = n * d;
  std::fill(A, A + nd * nd, 0.0);
  // Viscous term, with the symmetric gradient.
  double eta = 0.0;
  for (int q = 0; q < q1; ++q) eta += w1[static_cast<std::size_t>(q)] * mu1[static_cast<std::size_t>(q)];
  TablesP1::blocVisqueux(d, grad.data(), mesure * eta, A);
  ajouteMasse(A);
  // Nothing is added in the explicit mode, whose convection is already in charge2.
  if (newton == 1.0) ajouteConvectionNewton(A);
  else if (newton == 0.5) ajouteConvectionPicard(A);
  ajouteGradDiv(A);
}

void VMSIncompressible::ajouteMasse(double* A) const
{
  // The d velocity components share one scalar mass, tested with psi. The matching u_n / dt part
  // of the load is tested with the same function in calcul_B1.
  if (inverseDt == 0.0) return;
  const int nd = n * d;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < q2; ++q)
        s += w2[static_cast<std::size_t>(q)] * rho2[static_cast<std::size_t>(q)] * psi[static_cast<std::size_t>(i * q2 + q)] * N2(j, q);
      for (int a = 0; a < d; ++a) A[(i * d + a) * nd + j * d + a] += mesure * inverseDt * s;
    }
}

void VMSIncompressible::ajouteConvectionPicard(double* A) const
{
  // The advection velocity is known, so the components do not mix and one scalar serves the d
  // diagonal entries.
  const int nd = n * d;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < q2; ++q)
        s += w2[static_cast<std::size_t>(q)] * rho2[static_cast<std::size_t>(q)] *
             advectionN[static_cast<std::size_t>(j * q2 + q)] * psi[static_cast<std::size_t>(i * q2 + q)];
      for (int a = 0; a < d; ++a) A[(i * d + a) * nd + j * d + a] += mesure * s;
    }
}

void VMSIncompressible::ajouteConvectionNewton(double* A) const
{
  // s is the transport by u_k, on the diagonal. r weights G_ab and couples the components, as it
  // stands for the unknown velocity carried along the known gradient.
  const int nd = n * d;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0, r = 0.0;
      for (int q = 0; q < q2; ++q) {
        const double poids = w2[static_cast<std::size_t>(q)] * rho2[static_cast<std::size_t>(q)] * psi[static_cast<std::size_t>(i * q2 + q)];
        s += poids * advectionK[static_cast<std::size_t>(j * q2 + q)];
        r += poids * N2(j, q);
      }
      for (int a = 0; a < d; ++a) {
        A[(i * d + a) * nd + j * d + a] += mesure * s;
        for (int b = 0; b < d; ++b) A[(i * d + a) * nd + j * d + b] += mesure * G[static_cast<std::size_t>(a * d + b)] * r;
      }
    }
}

void VMSIncompressible::ajouteGradDiv(double* A) const
{
  // tau_C rho times the product of the divergences of the trial and test functions. It couples
  // each velocity component with the others and is symmetric.
  const int nd = n * d;
  double rho = 0.0;
  for (int q = 0; q < q1; ++q) rho += w1[static_cast<std::size_t>(q)] * rho1[static_cast<std::size_t>(q)];
  const double c = mesure * tauC * rho;
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < d; ++a)
      for (int j = 0; j < n; ++j)
        for (int b = 0; b < d; ++b) A[(i * d + a) * nd + j * d + b] += c * dN(i, a) * dN(j, b);
}

void VMSIncompressible::calcul_A12(double* A)
{
  // Row (i, a) of the velocity, column j of the pressure.
  std::fill(A, A + n * d * n, 0.0);
  // The mean of N_j does not depend on the row, so it is computed once per column. It is 1/4 on a
  // tetrahedron.
  for (int j = 0; j < n; ++j) {
    double s = 0.0;
    for (int q = 0; q < q1; ++q) s += w1[static_cast<std::size_t>(q)] * N1(j, q);
    for (int i = 0; i < n; ++i)
      for (int a = 0; a < d; ++a) A[(i * d + a) * n + j] -= mesure * s * dN(i, a);
  }
  ajouteSUPGPression(A);
}

void VMSIncompressible::ajouteSUPGPression(double* A) const
{
  // The streamline part of psi against the constant pressure gradient. The Galerkin part was
  // integrated by parts above, which is why the two have opposite signs and different gradients.
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int q = 0; q < q2; ++q)
      s += w2[static_cast<std::size_t>(q)] * rho2[static_cast<std::size_t>(q)] * advectionN[static_cast<std::size_t>(i * q2 + q)];
    for (int a = 0; a < d; ++a)
      for (int j = 0; j < n; ++j) A[(i * d + a) * n + j] += mesure * tauM * s * dN(j, a);
  }
}

void VMSIncompressible::calcul_A21(double* A)
{
  // Row i of the pressure, column (j, b) of the velocity.
  const int nd = n * d;
  // Without the stabilising terms this block is the transpose of the Galerkin part of A12, with
  // the same sign, so the continuity equation appears here multiplied by -1. The terms added next
  // keep that sign.
  std::fill(A, A + n * nd, 0.0);
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int q = 0; q < q1; ++q) s += w1[static_cast<std::size_t>(q)] * N1(i, q);
    for (int j = 0; j < n; ++j)
      for (int b = 0; b < d; ++b) A[i * nd + j * d + b] -= mesure * s * dN(j, b);
  }
  ajoutePSPGMasse(A);
  if (newton == 1.0) ajoutePSPGConvectionNewton(A);
  else if (newton == 0.5) ajoutePSPGConvectionPicard(A);
}

void VMSIncompressible::ajoutePSPGMasse(double* A) const
{
  // The time derivative of the momentum residual, weighted by tau grad N_i. The sum uses the Q1
  // rule, unlike the velocity mass.
  if (inverseDt == 0.0) return;
  const int nd = n * d;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < q1; ++q) s += w1[static_cast<std::size_t>(q)] * rho1[static_cast<std::size_t>(q)] * N1(j, q);
      for (int b = 0; b < d; ++b) {
        double t = 0.0;
        for (int c = 0; c < d; ++c) t += tauAB(b, c) * dN(i, c);
        A[i * nd + j * d + b] -= mesure * inverseDt * s * t;
      }
    }
}

void VMSIncompressible::ajoutePSPGConvectionPicard(double* A) const
{
  // s is the weighted convection of N_j and t the component b of tau grad N_i. They are
  // independent, so the points are summed once per pair of nodes.
  const int nd = n * d;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < q2; ++q)
        s += w2[static_cast<std::size_t>(q)] * rho2[static_cast<std::size_t>(q)] * advectionN[static_cast<std::size_t>(j * q2 + q)];
      for (int b = 0; b < d; ++b) {
        double t = 0.0;
        for (int c = 0; c < d; ++c) t += tauAB(b, c) * dN(i, c);
        A[i * nd + j * d + b] -= mesure * s * t;
      }
    }
}

// The derivative of the continuity rows' convection,
// -sum_ab tau_ab d_b N_i rho ((u . grad) u)_a, about u_k: with the same
// directional parameters as the right-hand side and the pressure block, so
// that a converged Newton iteration solves the problem Picard's does.
void VMSIncompressible::ajoutePSPGConvectionNewton(double* A) const
{
  // Multiplying t by G once per row node avoids a sum over components inside the point loop. For t
  // = (1, 2) and G with rows (3, 4) and (5, 6), tG = (1 * 3 + 2 * 5, 1 * 4 + 2 * 6) = (13, 16).
  const int nd = n * d;
  for (int i = 0; i < n; ++i) {
    // t_a = sum_b tau_ab d_b N_i, then (t G)_c.
    std::array<double, 3> t{}, tG{};
    for (int a = 0; a < d; ++a)
      for (int b = 0; b < d; ++b) t[static_cast<std::size_t>(a)] += tauAB(a, b) * dN(i, b);
    for (int c = 0; c < d; ++c)
      for (int a = 0; a < d; ++a) tG[static_cast<std::size_t>(c)] += t[static_cast<std::size_t>(a)] * G[static_cast<std::size_t>(a * d + c)];
    // s belongs to (u_k . grad) u and meets t directly; r belongs to (u . grad) u_k and meets tG,
    // because the derivative passes through G.
    for (int j = 0; j < n; ++j) {
      double s = 0.0, r = 0.0;
      for (int q = 0; q < q2; ++q) {
        const double poids = w2[static_cast<std::size_t>(q)] * rho2[static_cast<std::size_t>(q)];
        s += poids * advectionK[static_cast<std::size_t>(j * q2 + q)];
        r += poids * N2(j, q);
      }
      for (int b = 0; b < d; ++b)
        A[i * nd + j * d + b] -= mesure * (s * t[static_cast<std::size_t>(b)] + r * tG[static_cast<std::size_t>(b)]);
    }
  }
}

void VMSIncompressible::calcul_A22(double* A)
{
  // Each row sums to zero because the shape function gradients do, so this block does not see a
  // constant pressure. It gives the pressure rows the diagonal terms that equal-order elements
  // lack.
  std::fill(A, A + n * n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int a = 0; a < d; ++a)
        for (int b = 0; b < d; ++b) s += tauAB(a, b) * dN(i, a) * dN(j, b);
      A[i * n + j] -= mesure * s;
    }
}

void VMSIncompressible::calcul_B1(double* B)
{
  // charge2 already holds the density, the time term, the known convection and the extra force, so
  // testing it with psi gives both the Galerkin and the streamline load.
  std::fill(B, B + n * d, 0.0);
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < d; ++a) {
      double s = 0.0;
      for (int q = 0; q < q2; ++q)
        s += w2[static_cast<std::size_t>(q)] * psi[static_cast<std::size_t>(i * q2 + q)] *
             charge2[static_cast<std::size_t>(q * d + a)];
      B[i * d + a] += mesure * s;
    }
}

void VMSIncompressible::calcul_B2(double* B)
{
  // tau and grad N_i are constant on the element, so the load is summed over the points once and
  // reused for each pressure row.
  std::fill(B, B + n, 0.0);
  // The mean load per unit volume, sum_q w_q (rho f + g)(x_q).
  std::array<double, 3> charge{};
  for (int q = 0; q < q2; ++q)
    for (int a = 0; a < d; ++a)
      charge[static_cast<std::size_t>(a)] += w2[static_cast<std::size_t>(q)] * charge2[static_cast<std::size_t>(q * d + a)];
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int a = 0; a < d; ++a)
      for (int b = 0; b < d; ++b) s += tauAB(a, b) * dN(i, b) * charge[static_cast<std::size_t>(a)];
    B[i] -= mesure * s;
  }
}

void VMSIncompressible::calcul_a_loc()
{
  // An inactive element adds no block, and its local matrix stays as initialise_a_b_loc left it in
  // set_parametres.
  if (!actif) return;
  // Each block is computed in its own array and then added at its field pair, 0 for the velocity
  // and 1 for the pressure.
  calcul_A11(A11.data());
  ajoute_bloc_a_loc(0, 0, A11.data(), 0, 0);
  calcul_A12(A12.data());
  ajoute_bloc_a_loc(0, 1, A12.data(), 0, 0);
  calcul_A21(A21.data());
  ajoute_bloc_a_loc(1, 0, A21.data(), 0, 0);
  calcul_A22(A22.data());
  ajoute_bloc_a_loc(1, 1, A22.data(), 0, 0);
}

void VMSIncompressible::calcul_b_loc()
{
  // The same test as in calcul_a_loc, so an element contributes to both the matrix and the load or
  // to neither.
  if (!actif) return;
  calcul_B1(B1.data());
  ajoute_bloc_b_loc(0, B1.data());
  calcul_B2(B2.data());
  ajoute_bloc_b_loc(1, B2.data());
}

int VMSIncompressible::calcul_b_loc_neumann()
{
  // Relies on element, which set_parametres keeps even for a face, and not on actif, which is
  // false there.
  if (!element) return 0;
  // Clears the n (d + 1) entries before adding the face term, so any volume load still in b_loc is
  // lost and must have been collected before.
  std::fill(b_loc, b_loc + n * (d + 1), 0.0);
  TermesFace::ajoutePressionImposee(*element, conditions, d, d + 1, *regleFace, phiFace.data(), true, b_loc);
  return 0;
}

void enregistreVMSIncompressible()
{
  // On the heap and never freed: the registry keeps the prototype.
  static VMSIncompressible* prototype = new VMSIncompressible(exemplaire);
  (void)prototype;
}
