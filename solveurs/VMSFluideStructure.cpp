/*
 * Builds the local matrix and right-hand side of one triangle or tetrahedron for stabilised P1
 * velocity and pressure, with solid tensors added to the velocity equations. lireParametres reads
 * the options and calls initialise, which sizes the work arrays. set_parametres then loads one
 * element's fields, gradients and stabilisation parameters, and calcul_a_loc and calcul_b_loc turn
 * them into blocks. This state sits in members that the next element overwrites, so the assembly
 * calls must follow the set_parametres of their own element. The flag actif is false for boundary
 * faces and nearly flat elements, which then add no volume terms.
 */
#include "solveurs/VMSFluideStructure.h"

#include "champs/simplex/SimplexChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/TablesP1.h"
#include "solveurs/TermesFace.h"
#include "solveurs/ValeursSommets.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/PasDeTemps.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

const std::string VMSFluideStructure::nomType = "VMSFluideStructure";

namespace {

// set_parametres leaves an element inactive when its measure is below this bound. The bound is
// absolute, not relative to the mesh: a right triangle with legs of 1e-8 has measure 5e-17 and is
// skipped.
constexpr double mesureMinimaleFS = 1e-16;
// Floor of tau_C. At zero mean velocity the formula in calculParametresStabilisation gives 0, and
// this value keeps a small grad-div term in A11.
constexpr double tauCMinimalFS = 1e-6;

}  // namespace

VMSFluideStructure::VMSFluideStructure(Exemplaire e) : SolveurMultiChamp(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

// The members of this class keep their defaults here: no quadrature rule and zero sizes.
// lireParametres or initialise must run before set_parametres, which stops on a null regle1. Clone
// and CloneMDF return objects in this same state, without the options of the object they are
// called on.
VMSFluideStructure::VMSFluideStructure(ManagerDeFichier* b) : SolveurMultiChamp(b) {}

VMSFluideStructure::VMSFluideStructure() = default;

// Defined here and not in the header because the unique_ptr members need the complete IntegSimplex
// to delete it, and the header only declares that class.
VMSFluideStructure::~VMSFluideStructure() = default;

int VMSFluideStructure::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int nb = TablesP1::lireNbChampsParametres(b);
  TablesP1::verifieNbChampsParametres(nb, 9, nomType);
  // Each option gets its default before its key is looked up, so reading a second block without
  // the key returns to the default instead of keeping the earlier value.
  int degre = 1;
  if (b->existeCle("LeDegreSecondMembre")) b->lireCleFormatee(degre, std::string("LeDegreSecondMembre"));
  // The mode is later compared with == against 0, 0.5 and 1, three values a double holds exactly.
  // A value such as 0.99 matches none of them and leaves the convection out of both the matrix and
  // the load.
  newton = 0.0;
  if (b->existeCle("Newton")) b->lireCleFormatee(newton, std::string("Newton"));
  greenLagrange = 0;
  if (b->existeCle("GreenLagrange")) b->lireCleFormatee(greenLagrange, std::string("GreenLagrange"));
  return initialise(dimension, nbNoeuds, nb, degre);
}

int VMSFluideStructure::initialise(int dimension, int nbNoeuds, int nb, int degre)
{
  if (dimension < 2 || dimension > 3 || nbNoeuds != dimension + 1)
    ErreurFatale("Erreur : %s : elements de %d sommets en dimension %d, des triangles ou des tetraedres attendus\n",
                 nomType.c_str(), nbNoeuds, dimension);
  // d and n come first: the field layout, initialiseSecondMembre and the array sizes below are
  // computed from them.
  d = dimension;
  n = nbNoeuds;
  nbParametres = nb;
  element = nullptr;
  conditions = nullptr;
  mesure = 0.0;
  actif = false;
  // Declared non-symmetric because the convection and the streamline part T of the test functions
  // make row (i, j) differ from row (j, i). The layout is d velocity components and one pressure
  // per node, so 9 local unknowns on a triangle and 16 on a tetrahedron.
  setSymetrique(0);
  const int composantes[2] = {d, 1};
  setChamps(2, composantes);
  setBlockSize(d + 1);
  setTaille(n, n);
  setEntite(0);
  setResolution(9, -1);
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(nb, 0)), 0);
  setOptionsChamps(nb, zeros.data());
  alloue_a_b_loc();
  initialise_a_b_loc();
  initialiseSecondMembre(degre);

  // The degree 1 rule integrates a P1 function times constant gradients exactly. The tensor forms
  // of A11 read only its point 0, so they rely on this rule having a single point.
  regle1 = TablesP1::regle(d, 1, nomType);
  q1 = regle1->donneNbPoints();
  // Sized again here because q1 was not yet known when initialiseSecondMembre ran above. The
  // buffer must hold the larger of the two rules, as P6 is read at the Q1 points and P7 at the Q2
  // points.
  tenseurParPoint.assign(static_cast<std::size_t>(std::max(q1, q2) * d * d), 0.0);
  w1.resize(static_cast<std::size_t>(q1));
  for (int q = 0; q < q1; ++q) w1[static_cast<std::size_t>(q)] = regle1->donnePoids(q);
  phi1.assign(static_cast<std::size_t>(n * q1), 0.0);
  TablesP1::valeursBase(n, *regle1, phi1.data());
  gradReference.assign(static_cast<std::size_t>(n * d * q1), 0.0);
  TablesP1::gradientsReference(d, *regle1, gradReference.data());
  grad.assign(static_cast<std::size_t>(n * d), 0.0);
  regleFace = TablesP1::regle(d - 1, 2, nomType);
  phiFace.assign(static_cast<std::size_t>((n - 1) * regleFace->donneNbPoints()), 0.0);
  TablesP1::valeursBase(n - 1, *regleFace, phiFace.data());

  const auto s1 = static_cast<std::size_t>(q1), sn = static_cast<std::size_t>(n), sd = static_cast<std::size_t>(d);
  mu1.assign(s1, 0.0);
  p8_1 = rho1 = mu1;
  p6_1.assign(s1 * sd * sd, 0.0);
  ukNoeuds.assign(sn * sd, 0.0);
  unNoeuds = fNoeuds = convection = ukNoeuds;
  rhoNoeuds.assign(sn, 0.0);
  muNoeuds = rhoNoeuds;
  gradU.assign(sd * sd, 0.0);
  Gm = gradU;
  divP7.assign(sd, 0.0);
  p7Noeuds.assign(sn * sd * sd, 0.0);
  const std::size_t nd = sn * sd;
  A11.assign(nd * nd, 0.0);
  A12.assign(nd * sn, 0.0);
  A21.assign(sn * nd, 0.0);
  A22.assign(sn * sn, 0.0);
  B1.assign(nd, 0.0);
  B2.assign(sn, 0.0);
  return 0;
}

void VMSFluideStructure::initialiseSecondMembre(int k)
{
  // With k = 1 the rule has degree 2, exact for N_i N_j at constant density. Calling this again
  // with another k resizes the Q2 arrays and zeroes them, so set_parametres must run again before
  // any block is computed. It needs d and n to be set.
  regle2 = TablesP1::regle(d, k + 1, nomType);
  q2 = regle2->donneNbPoints();
  w2.resize(static_cast<std::size_t>(q2));
  for (int q = 0; q < q2; ++q) w2[static_cast<std::size_t>(q)] = regle2->donnePoids(q);
  phi2.assign(static_cast<std::size_t>(n * q2), 0.0);
  TablesP1::valeursBase(n, *regle2, phi2.data());
  const auto s2 = static_cast<std::size_t>(q2), sd = static_cast<std::size_t>(d);
  rho2.assign(s2, 0.0);
  un2.assign(s2 * sd, 0.0);
  uk2 = f2 = un2;
  p7_2.assign(s2 * sd * sd, 0.0);
  tenseurParPoint.assign(static_cast<std::size_t>(std::max(q1, q2)) * sd * sd, 0.0);
  S.assign(static_cast<std::size_t>(n) * s2, 0.0);
  T = S;
}

void VMSFluideStructure::calculGradients()
{
  // n keeps its value here, since set_parametres has already checked the vertex count. P1
  // gradients are constant, so one point is enough and grad holds n x d numbers for the whole
  // element.
  n = element->getNbNoeuds();
  TablesP1::gradientsReels(*element, 1, gradReference.data(), grad.data());
}

int VMSFluideStructure::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  if (!regle1) ErreurFatale("Erreur : %s : element demande avant lireParametres\n", nomType.c_str());
  initialise_a_b_loc();
  // Reset before the early returns below, so that a face or a flat element cannot be assembled
  // with the arrays left by the previous element.
  actif = false;
  element = simplex;
  conditions = tab;
  if (!simplex || simplex->getNbNoeuds() != n || simplex->getDimension() != d)
    ErreurFatale("Erreur : %s : l'element n'est pas un simplexe de %d sommets en dimension %d\n", nomType.c_str(), n,
                 d);
  // A boundary face: only the element and its conditions are kept.
  if (simplex->donneNoeud(n - 1)[0] == std::numeric_limits<double>::max()) return 0;
  // Checked after the return for boundary faces, so a face may come without parameter fields.
  if (nbChamps < 9 || !valeurs)
    ErreurFatale("Erreur : %s : %d champs parametres donnes a l'element, 9 attendus\n", nomType.c_str(), nbChamps);
  // An element given in the other orientation counts with its size.
  mesure = std::fabs(simplex->calculMesure(nullptr));
  if (mesure < mesureMinimaleFS) return 0;
  simplex->calculJacobienInverse();
  calculGradients();

  const std::string& nom = nomType;
  // One time step is used for the whole element. A step of 0 means a steady problem: inverseDt
  // becomes 0, which drops the mass terms, the u_n / dt part of the source and t1. A step of 0.01
  // gives inverseDt = 100.
  const double dt = ValeursSommets::premiere(*valeurs[5], nom, "pas de temps");
  verifiePasDeTemps(dt, nom, 5, true);
  inverseDt = dt == 0.0 ? 0.0 : 1.0 / dt;
  // Vertex values serve the gradients, the element means and the updated source. The same fields
  // are read again below at the quadrature points, where the integrals need them.
  ValeursSommets::auxSommets(*valeurs[2], n, d, nom, "vitesse courante", ukNoeuds.data());
  ValeursSommets::auxSommets(*valeurs[3], n, d, nom, "vitesse precedente", unNoeuds.data());
  ValeursSommets::auxSommets(*valeurs[4], n, 1, nom, "densite", rhoNoeuds.data());
  ValeursSommets::auxSommets(*valeurs[0], n, 1, nom, "viscosite", muNoeuds.data());

  // Velocity gradient and nodal convection about u_k (Newton) or u_n.
  const bool avecConvection = newton == 1.0 || newton == 0.0;
  if (avecConvection) {
    // Newton linearises about the latest velocity, the explicit form evaluates the convection at
    // the previous one. In the other modes gradU and convection keep old values, which no term of
    // those modes reads.
    const std::vector<double>& u = newton == 1.0 ? ukNoeuds : unNoeuds;
    for (int a = 0; a < d; ++a)
      for (int b = 0; b < d; ++b) {
        double s = 0.0;
        for (int j = 0; j < n; ++j) s += u[static_cast<std::size_t>(j * d + a)] * dN(j, b);
        gradU[static_cast<std::size_t>(a * d + b)] = s;
      }
    // c_i = gradU u_i. The gradient is constant on the element and u is linear, so c is linear too
    // and its vertex values describe (u . grad) u exactly.
    for (int i = 0; i < n; ++i)
      for (int a = 0; a < d; ++a) {
        double s = 0.0;
        for (int b = 0; b < d; ++b)
          s += gradU[static_cast<std::size_t>(a * d + b)] * u[static_cast<std::size_t>(i * d + b)];
        convection[static_cast<std::size_t>(i * d + a)] = s;
      }
  }

  // Each field is sampled where its integrals are computed. The density is needed at both rules:
  // the grad-div and pressure-stabilising mass terms use Q1, while the mass, convection and load
  // terms use Q2.
  TablesP1::valeursAuxPoints(*valeurs[0], *regle1, q1, 1, nom, "viscosite", mu1.data());
  TablesP1::valeursAuxPoints(*valeurs[8], *regle1, q1, 1, nom, "coefficient du solide", p8_1.data());
  TablesP1::valeursAuxPoints(*valeurs[4], *regle1, q1, 1, nom, "densite", rho1.data());
  TablesP1::valeursAuxPoints(*valeurs[4], *regle2, q2, 1, nom, "densite", rho2.data());
  TablesP1::valeursAuxPoints(*valeurs[3], *regle2, q2, d, nom, "vitesse precedente", un2.data());
  TablesP1::valeursAuxPoints(*valeurs[2], *regle2, q2, d, nom, "vitesse courante", uk2.data());
  // The tensors, read point by point, stored entry by entry.
  const int dd = d * d;
  // P6 and P7 share this buffer, so P6 must be copied into p6_1 before P7 is read over it.
  std::vector<double>& parPoint = tenseurParPoint;
  TablesP1::valeursAuxPoints(*valeurs[6], *regle1, q1, dd, nom, "tenseur P6", parPoint.data());
  for (int q = 0; q < q1; ++q)
    for (int e = 0; e < dd; ++e)
      p6_1[static_cast<std::size_t>(e * q1 + q)] = parPoint[static_cast<std::size_t>(q * dd + e)];
  TablesP1::valeursAuxPoints(*valeurs[7], *regle2, q2, dd, nom, "contrainte P7", parPoint.data());
  // The index order is turned from point first to entry first. With d = 2 and q2 = 3, entry (1, 0)
  // has e = 2, and its value at point 1 moves from parPoint[6] to p7_2[7].
  for (int q = 0; q < q2; ++q)
    for (int e = 0; e < dd; ++e)
      p7_2[static_cast<std::size_t>(e * q2 + q)] = parPoint[static_cast<std::size_t>(q * dd + e)];
  // div P7 from its vertex values (zero for element values).
  ValeursSommets::auxSommets(*valeurs[7], n, dd, nom, "contrainte P7", p7Noeuds.data());
  // (div P7)_a is the sum over b of d_b P7_ab, so the derivative acts on the second index. It is
  // constant on the element.
  for (int a = 0; a < d; ++a) {
    double s = 0.0;
    for (int i = 0; i < n; ++i)
      for (int b = 0; b < d; ++b) s += p7Noeuds[static_cast<std::size_t>(i * dd + a * d + b)] * dN(i, b);
    divP7[static_cast<std::size_t>(a)] = s;
  }

  // The message is given once per object, and the flag is set on each process even though only the
  // master prints. The computation goes on with the values as they were read.
  if (valeurs[1]->getNbNoeuds() != valeurs[2]->getNbNoeuds() && !messageDegreDonne) {
    messageDegreDonne = true;
    if (estProcesseurMaitre())
      std::printf("Erreur dans le degre d'interpolation des champs parametres de SNavierStokes!!!\n");
  }
  // The source at the vertices with the time term and the convection moved
  // to the right-hand side, then at the Q2 points.
  ValeursSommets::auxSommets(*valeurs[1], n, d, nom, "source", fNoeuds.data());
  // Newton replaces (u . grad) u by (u_k . grad) u + (u . grad) u_k - (u_k . grad) u_k. The first
  // two parts go to the matrix and the last one comes here with a plus sign. The explicit form
  // moves the whole term here with a minus sign. For example f = 1, u_n = 2, dt = 0.5 and c = 3
  // give 8 with Newton and 2 in the explicit form.
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < d; ++a) {
      const auto k = static_cast<std::size_t>(i * d + a);
      fNoeuds[k] += inverseDt * unNoeuds[k];
      if (newton == 1.0) fNoeuds[k] += convection[k];
      else if (newton == 0.0) fNoeuds[k] -= convection[k];
    }
  // f2 stays per unit mass, and calcul_B1 and calcul_B2 multiply it by the density.
  for (int q = 0; q < q2; ++q)
    for (int a = 0; a < d; ++a) {
      double s = 0.0;
      for (int i = 0; i < n; ++i) s += N2(i, q) * fNoeuds[static_cast<std::size_t>(i * d + a)];
      f2[static_cast<std::size_t>(q * d + a)] = s;
    }
  // Comes after the reads above because it uses the vertex values and the Q2 values of u_n and
  // rho. Only then is the element marked ready for assembly.
  calculParametresStabilisation();
  actif = true;
  return 0;
}

void VMSFluideStructure::calculTenseurMetrique()
{
  // On the right triangle with unit legs the gradients are (-1, -1), (1, 0) and (0, 1), and the
  // squared norms sum to 4. M is then 9 on the diagonal and 1.5 off it, with determinant 78.75, so
  // G_00 = 0.114 and G_01 = -0.019.
  double M[9] = {};
  for (int i = 0; i < n; ++i) {
    double norme2 = 0.0;
    for (int c = 0; c < d; ++c) norme2 += dN(i, c) * dN(i, c);
    for (int a = 0; a < d; ++a) {
      for (int b = 0; b < d; ++b) M[a * d + b] += 0.5 * n * dN(i, a) * dN(i, b);
      M[a * d + a] += 0.5 * n * norme2;
    }
  }
  const double det = TablesP1::inversePetite(d, M, Gm.data());
  // The first test catches a determinant of 0; a NaN passes it and is stopped by isfinite.
  if (!(det != 0.0) || !std::isfinite(det))
    ErreurFatale("Erreur : %s : tenseur metrique singulier sur un element\n", nomType.c_str());
}

void VMSFluideStructure::calculParametresStabilisation()
{
  double moyenne[3] = {};
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < d; ++a) moyenne[a] += ukNoeuds[static_cast<std::size_t>(i * d + a)] / n;
  double norme = 0.0;
  for (int a = 0; a < d; ++a) norme += moyenne[a] * moyenne[a];
  norme = std::sqrt(norme);
  // h = 2 |u| / sum_i |u . grad N_i| measures the element along the mean velocity. On the unit
  // right triangle u = (1, 0) gives a sum of 2 and h = 1, and u = (1, 1) gives a sum of 4 and h =
  // 0.71. When the sum is close to 0 the quotient would be 0 / 0, and an edge value replaces it.
  double s = 0.0;
  for (int i = 0; i < n; ++i) {
    double p = 0.0;
    for (int a = 0; a < d; ++a) p += moyenne[a] * dN(i, a);
    s += std::fabs(p);
  }
  h = s > 1e-10 ? 2.0 * norme / s : element->calcul_arete(0);
  calculTenseurMetrique();
  rhoMoyen = muMoyen = 0.0;
  for (int i = 0; i < n; ++i) {
    rhoMoyen += rhoNoeuds[static_cast<std::size_t>(i)] / n;
    muMoyen += muNoeuds[static_cast<std::size_t>(i)] / n;
  }
  // Squared rates of the time step, the convection and the viscosity; the largest one dominates
  // tau_M. With rho = 1, dt = 0.1, |u| = 1, h = 1 and mu = 0.01 they are 400, 4 and 0.0016, and
  // tau_M = 0.0498.
  t1 = inverseDt == 0.0 ? 0.0 : (2.0 * rhoMoyen * inverseDt) * (2.0 * rhoMoyen * inverseDt);
  t2 = (2.0 * rhoMoyen * norme / h) * (2.0 * rhoMoyen * norme / h);
  t3 = (4.0 * muMoyen / (h * h)) * (4.0 * muMoyen / (h * h));
  const double somme = t1 + t2 + t3;
  // Written as a negated comparison so that a NaN is refused as well as a zero sum, which would
  // make tau_M infinite.
  if (!(somme > 0.0) || !std::isfinite(somme))
    ErreurFatale("Erreur : %s : parametre de stabilisation infini (viscosite %g, densite %g, vitesse nulle, "
                 "probleme stationnaire)\n",
                 nomType.c_str(), muMoyen, rhoMoyen);
  tauM = tauM2 = 1.0 / std::sqrt(somme);
  // A zero viscosity gives an infinite Re, hence xi = 1, without a division by zero. With |u| = h
  // = rho = 1, mu = 1 gives Re = 0.5, xi = 1/6 and tau_C = 0.083, while mu = 0.01 gives tau_C =
  // 0.5.
  const double Re = muMoyen > 0.0 ? norme * h * rhoMoyen / (2.0 * muMoyen) : std::numeric_limits<double>::infinity();
  const double xi = Re > 3.0 ? 1.0 : Re / 3.0;
  tauC = std::max(xi * h * norme / 2.0, tauCMinimalFS);
  // The advection in T is u_n in each mode, Newton included; only the convected velocity term is
  // linearised about u_k. The blocks read S and T, so they must be filled before assembly.
  for (int i = 0; i < n; ++i)
    for (int q = 0; q < q2; ++q) {
      double a = 0.0;
      for (int c = 0; c < d; ++c) a += un2[static_cast<std::size_t>(q * d + c)] * dN(i, c);
      const auto k = static_cast<std::size_t>(i * q2 + q);
      T[k] = tauM * a * rho2[static_cast<std::size_t>(q)];
      S[k] = N2(i, q) + T[k];
    }
}

double VMSFluideStructure::tauDirectionnel(int a, int b) const
{
  const double g = Gm[static_cast<std::size_t>(a * d + b)];
  // An entry 0 makes 0.5 mu / G_ab infinite: no stabilisation along it.
  if (g == 0.0) return 0.0;
  // The square removes the sign of G_ab, so an off-diagonal parameter is positive even where G_ab
  // is negative. For the unit right triangle with mu = 1 and t1 = t2 = 0, tau_00 = 1 / 4.375 =
  // 0.229 and tau_01 = 1 / 26.25 = 0.038.
  const double r = 0.5 * muMoyen / g;
  const double somme = t1 + t2 + r * r;
  return somme > 0.0 ? 1.0 / std::sqrt(somme) : 0.0;
}

// --- Element blocks --------------------------------------------------------

void VMSFluideStructure::calcul_A11()
{
  // The block is cleared here and nowhere else during assembly, so this must run before the
  // tensor, mass, grad-div and convection terms, which add into it.
  std::fill(A11.begin(), A11.end(), 0.0);
  double eta = 0.0;
  for (int q = 0; q < q1; ++q) {
    const auto k = static_cast<std::size_t>(q);
    eta += w1[k] * (mu1[k] + h * p8_1[k]);
  }
  // Symmetric: 2 eta eps(u) : eps(v).
  TablesP1::blocVisqueux(d, grad.data(), mesure * eta, A11.data());
}

void VMSFluideStructure::calcul_A11_Tenseur()
{
  // Row (i, a), column (j, b): P6_ba (grad N_i . grad N_j) + d_a N_j sum_c P6_bc d_c N_i. The
  // tensor is indexed by the column component b first because u_b is the unknown it multiplies.
  // The term couples the velocity components.
  const double m = mesure * mu1[0];
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double gg = 0.0;
      for (int c = 0; c < d; ++c) gg += dN(i, c) * dN(j, c);
      for (int a = 0; a < d; ++a)
        for (int b = 0; b < d; ++b) {
          double pg = 0.0;
          for (int c = 0; c < d; ++c) pg += p6_1[static_cast<std::size_t>((b * d + c) * q1)] * dN(i, c);
          a11(i, a, j, b) += m * (p6_1[static_cast<std::size_t>((b * d + a) * q1)] * gg + dN(j, a) * pg);
        }
    }
}

void VMSFluideStructure::calcul_A11_GreenLagrange()
{
  // Here the second part, grad N_i . P6 grad N_j, multiplies u_a alone and goes on the diagonal a
  // = b. The first, d_b N_i (P6 grad N_j)_a, couples the components, so it fills the whole d x d
  // sub-block.
  const double m = mesure * mu1[0];
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double gpg = 0.0;
      for (int c = 0; c < d; ++c)
        for (int e = 0; e < d; ++e) gpg += dN(i, c) * p6_1[static_cast<std::size_t>((c * d + e) * q1)] * dN(j, e);
      for (int a = 0; a < d; ++a) {
        double pg = 0.0;
        for (int c = 0; c < d; ++c) pg += p6_1[static_cast<std::size_t>((a * d + c) * q1)] * dN(j, c);
        for (int b = 0; b < d; ++b) a11(i, a, j, b) += m * dN(i, b) * pg;
        a11(i, a, j, a) += m * gpg;
      }
    }
}

void VMSFluideStructure::ajouteMasse()
{
  // The trial function is N_j and the test function S_i, so the stabilised mass is not symmetric.
  // Its counterpart, u_n / dt, is already in the source and is tested with the same S_i.
  if (inverseDt == 0.0) return;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < q2; ++q)
        s += w2[static_cast<std::size_t>(q)] * rho2[static_cast<std::size_t>(q)] *
             S[static_cast<std::size_t>(i * q2 + q)] * N2(j, q);
      for (int a = 0; a < d; ++a) a11(i, a, j, a) += mesure * inverseDt * s;
    }
}

void VMSFluideStructure::ajouteGradDiv()
{
  // The weighted density is taken out of the integral because the two divergences are constant on
  // the element.
  double rho = 0.0;
  for (int q = 0; q < q1; ++q) rho += w1[static_cast<std::size_t>(q)] * rho1[static_cast<std::size_t>(q)];
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < d; ++a)
      for (int j = 0; j < n; ++j)
        for (int b = 0; b < d; ++b) a11(i, a, j, b) += mesure * tauC * rho * dN(i, a) * dN(j, b);
}

void VMSFluideStructure::ajouteConvectionPicard()
{
  // (u_n . grad) u: the advection is known, so each velocity component meets only itself and s is
  // the same for the d components.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < q2; ++q) {
        double a = 0.0;
        for (int c = 0; c < d; ++c) a += un2[static_cast<std::size_t>(q * d + c)] * dN(j, c);
        s += w2[static_cast<std::size_t>(q)] * rho2[static_cast<std::size_t>(q)] * a *
             S[static_cast<std::size_t>(i * q2 + q)];
      }
      for (int a = 0; a < d; ++a) a11(i, a, j, a) += mesure * s;
    }
}

void VMSFluideStructure::ajouteConvectionNewton()
{
  // C carries (u_k . grad) u and stays on the diagonal; M carries (u . grad) u_k, which couples
  // component a to b through gradU_ab. The remaining product of u_k with itself was added to the
  // source by set_parametres.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double C = 0.0, M = 0.0;
      for (int q = 0; q < q2; ++q) {
        double a = 0.0;
        for (int c = 0; c < d; ++c) a += uk2[static_cast<std::size_t>(q * d + c)] * dN(j, c);
        const double p = w2[static_cast<std::size_t>(q)] * rho2[static_cast<std::size_t>(q)] *
                         S[static_cast<std::size_t>(i * q2 + q)];
        C += p * a;
        M += p * N2(j, q);
      }
      for (int a = 0; a < d; ++a) {
        a11(i, a, j, a) += mesure * C;
        for (int b = 0; b < d; ++b) a11(i, a, j, b) += mesure * gradU[static_cast<std::size_t>(a * d + b)] * M;
      }
    }
}

void VMSFluideStructure::calcul_A12()
{
  // Row (i, a) of the velocity, column j of the pressure.
  std::fill(A12.begin(), A12.end(), 0.0);
  // -integral N_j d_a N_i. The sum over q is the mean of N_j, 1/3 on a triangle, so an area of 0.5
  // and d_a N_i = 1 give -1/6.
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < d; ++a)
      for (int j = 0; j < n; ++j) {
        double s = 0.0;
        for (int q = 0; q < q1; ++q) s += w1[static_cast<std::size_t>(q)] * N1(j, q);
        A12[static_cast<std::size_t>((i * d + a) * n + j)] -= mesure * s * dN(i, a);
      }
  ajouteSUPGPression();
}

void VMSFluideStructure::ajouteSUPGPression()
{
  // The pressure gradient is constant, so T_i only needs its integral. s leaves out tau_M, which
  // is applied once in the update below.
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int q = 0; q < q2; ++q) {
      double a = 0.0;
      for (int c = 0; c < d; ++c) a += un2[static_cast<std::size_t>(q * d + c)] * dN(i, c);
      s += w2[static_cast<std::size_t>(q)] * rho2[static_cast<std::size_t>(q)] * a;
    }
    for (int a = 0; a < d; ++a)
      for (int j = 0; j < n; ++j) A12[static_cast<std::size_t>((i * d + a) * n + j)] += mesure * tauM * dN(j, a) * s;
  }
}

void VMSFluideStructure::calcul_A21()
{
  // Row i of the pressure, column (j, b) of the velocity.
  const int nd = n * d;
  std::fill(A21.begin(), A21.end(), 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < q1; ++q) s += w1[static_cast<std::size_t>(q)] * N1(i, q);
      for (int b = 0; b < d; ++b) A21[static_cast<std::size_t>(i * nd + j * d + b)] -= mesure * s * dN(j, b);
    }
  // These terms add to the cleared block. In the explicit mode there is no convection term, since
  // set_parametres has put it in the source that calcul_B2 uses.
  ajoutePSPGMasse();
  if (newton == 1.0) ajoutePSPGConvectionNewton();
  else if (newton == 0.5) ajoutePSPGConvectionPicard();
}

void VMSFluideStructure::ajoutePSPGMasse()
{
  // The density and N_j are sampled at the Q1 rule. t is component b of tau grad N_i, so each
  // velocity component is weighted by its own directional parameters.
  if (inverseDt == 0.0) return;
  const int nd = n * d;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < q1; ++q) s += w1[static_cast<std::size_t>(q)] * rho1[static_cast<std::size_t>(q)] * N1(j, q);
      for (int b = 0; b < d; ++b) {
        double t = 0.0;
        for (int c = 0; c < d; ++c) t += tauDirectionnel(b, c) * dN(i, c);
        A21[static_cast<std::size_t>(i * nd + j * d + b)] -= mesure * inverseDt * t * s;
      }
    }
}

void VMSFluideStructure::ajoutePSPGConvectionNewton()
{
  const int nd = n * d;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int b = 0; b < d; ++b) {
        double gi = 0.0;
        for (int c = 0; c < d; ++c) gi += dN(i, c) * gradU[static_cast<std::size_t>(c * d + b)];
        double s = 0.0;
        for (int q = 0; q < q2; ++q) {
          double a = 0.0;
          for (int c = 0; c < d; ++c) a += uk2[static_cast<std::size_t>(q * d + c)] * dN(j, c);
          s += w2[static_cast<std::size_t>(q)] * rho2[static_cast<std::size_t>(q)] * (a * dN(i, b) + N2(j, q) * gi);
        }
        A21[static_cast<std::size_t>(i * nd + j * d + b)] -= mesure * tauM2 * s;
      }
}

void VMSFluideStructure::ajoutePSPGConvectionPicard()
{
  const int nd = n * d;
  // s depends on the column node j only and t on the row node i and component b, so the entry is a
  // product of the two.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < q2; ++q) {
        double a = 0.0;
        for (int c = 0; c < d; ++c) a += un2[static_cast<std::size_t>(q * d + c)] * dN(j, c);
        s += w2[static_cast<std::size_t>(q)] * rho2[static_cast<std::size_t>(q)] * a;
      }
      for (int b = 0; b < d; ++b) {
        double t = 0.0;
        for (int c = 0; c < d; ++c) t += tauDirectionnel(b, c) * dN(i, c);
        A21[static_cast<std::size_t>(i * nd + j * d + b)] -= mesure * t * s;
      }
    }
}

void VMSFluideStructure::calcul_A22()
{
  // The gradients of the N_j sum to zero, so each row of this block sums to zero and a constant
  // pressure adds nothing through it.
  std::fill(A22.begin(), A22.end(), 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int a = 0; a < d; ++a)
        for (int b = 0; b < d; ++b) s += tauDirectionnel(a, b) * dN(i, a) * dN(j, b);
      A22[static_cast<std::size_t>(i * n + j)] = -mesure * s;
    }
}

void VMSFluideStructure::calcul_B1()
{
  // S tests the source, and the divergence of P7 meets only T, because its Galerkin part is the
  // integral against grad N_i added by ajouteContrainte.
  std::fill(B1.begin(), B1.end(), 0.0);
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < d; ++a) {
      double s = 0.0;
      for (int q = 0; q < q2; ++q) {
        const auto k = static_cast<std::size_t>(i * q2 + q);
        s += w2[static_cast<std::size_t>(q)] *
             (rho2[static_cast<std::size_t>(q)] * S[k] * f2[static_cast<std::size_t>(q * d + a)] -
              T[k] * divP7[static_cast<std::size_t>(a)]);
      }
      B1[static_cast<std::size_t>(i * d + a)] = mesure * s;
    }
  ajouteContrainte();
}

void VMSFluideStructure::ajouteContrainte()
{
  // P7 keeps its index order: row a takes sum_b P7_ab d_b N_i. The gradient is constant, so only
  // the tensor is summed over the Q2 points.
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < d; ++a) {
      double s = 0.0;
      for (int b = 0; b < d; ++b) {
        double p = 0.0;
        for (int q = 0; q < q2; ++q)
          p += w2[static_cast<std::size_t>(q)] * p7_2[static_cast<std::size_t>((a * d + b) * q2 + q)];
        s += dN(i, b) * p;
      }
      B1[static_cast<std::size_t>(i * d + a)] -= mesure * s;
    }
}

void VMSFluideStructure::calcul_B2()
{
  // tau_ab and grad N_i are constant, so the load enters through its weighted sum over the points
  // and div P7 directly.
  std::fill(B2.begin(), B2.end(), 0.0);
  for (int i = 0; i < n; ++i) {
    double s = 0.0, r = 0.0;
    for (int a = 0; a < d; ++a)
      for (int b = 0; b < d; ++b) {
        const double t = tauDirectionnel(a, b) * dN(i, b);
        double f = 0.0;
        for (int q = 0; q < q2; ++q)
          f += w2[static_cast<std::size_t>(q)] * rho2[static_cast<std::size_t>(q)] *
               f2[static_cast<std::size_t>(q * d + a)];
        s += t * f;
        r += t * divP7[static_cast<std::size_t>(a)];
      }
    B2[static_cast<std::size_t>(i)] = -mesure * s + mesure * r;
  }
}

void VMSFluideStructure::calcul_a_loc()
{
  if (!actif) return;
  calcul_A11();
  // The tensor form comes after calcul_A11, which clears the block. A value other than 0 or 1 adds
  // no P6 term.
  if (greenLagrange == 0) calcul_A11_Tenseur();
  else if (greenLagrange == 1) calcul_A11_GreenLagrange();
  ajouteMasse();
  ajouteGradDiv();
  if (newton == 1.0) ajouteConvectionNewton();
  else if (newton == 0.5) ajouteConvectionPicard();
  // The block is handed over once its velocity terms are complete; block 0 is the velocity and
  // block 1 the pressure.
  ajoute_bloc_a_loc(0, 0, A11.data(), 0, 0);
  calcul_A12();
  ajoute_bloc_a_loc(0, 1, A12.data(), 0, 0);
  calcul_A21();
  ajoute_bloc_a_loc(1, 0, A21.data(), 0, 0);
  calcul_A22();
  ajoute_bloc_a_loc(1, 1, A22.data(), 0, 0);
}

void VMSFluideStructure::calcul_b_loc()
{
  if (!actif) return;
  calcul_B1();
  ajoute_bloc_b_loc(0, B1.data());
  calcul_B2();
  ajoute_bloc_b_loc(1, B2.data());
}

int VMSFluideStructure::calcul_b_loc_neumann()
{
  // Does not test actif, because a boundary face is inactive and is the case this serves. With no
  // element set, b_loc is left untouched.
  if (!element) return 0;
  // The whole local vector is cleared, so a volume load already in b_loc would be lost; face and
  // volume loads have to be collected in separate passes.
  std::fill(b_loc, b_loc + tailleB(), 0.0);
  TermesFace::ajoutePressionImposee(*element, conditions, d, d + 1, *regleFace, phiFace.data(), false, b_loc);
  return 0;
}

void enregistreVMSFluideStructure()
{
  // The local static builds one prototype however many times this is called, and it is never
  // deleted.
  static VMSFluideStructure* prototype = new VMSFluideStructure(exemplaire);
  (void)prototype;
}
