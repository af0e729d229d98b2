/*
 * Assembles the local matrix and load of a stabilised Navier-Stokes element on linear triangles
 * and tetrahedra, with velocity and pressure as unknowns and an optional porous (Darcy) mode.
 * lireParametres reads the options and sizes the tables once. For each element, set_parametres
 * then reads the fields and computes the stabilisation parameters, after which calcul_a_loc and
 * calcul_b_loc build the blocks from those shared tables. The flag actif links the two stages:
 * while it is false, both assembly calls add nothing. The tensor variants reuse all of this and
 * add one term to the momentum load.
 */
#include "solveurs/NavierStokesVMS.h"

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
#include <type_traits>

const std::string NavierStokesVMS::nomType = "NavierStokesVMS";
const std::string NavierStokesVMSSurfaceTension::nomType = "NavierStokesVMSSurfaceTension";
const std::string NavierStokesVMSExtraContrainte::nomType = "NavierStokesVMSExtraContrainte";

namespace {

// Below this fraction the porous terms take this one.
constexpr double fractionMinimale = 0.005;
// An element of smaller measure contributes nothing.
constexpr double mesureMinimale = 1e-16;

// Calls f with the dimension as a compile-time constant (2 or 3), so that the
// component loops of the element terms, which run for every element, unroll.
template <class F>
void avecDimensionVMS(int d, F f)
{
  // Any value other than 3 is run as 2, which is enough because initialise refuses dimensions
  // outside 2 and 3.
  if (d == 3) f(std::integral_constant<int, 3>{});
  else f(std::integral_constant<int, 2>{});
}

}  // namespace

NavierStokesVMS::NavierStokesVMS(Exemplaire e) : SolveurMultiChamp(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

NavierStokesVMS::~NavierStokesVMS() = default;

double NavierStokesVMS::permeabiliteInverse(double eps, double lambda)
{
  // The formula grows without bound as eps goes to 0, so it is frozen at its value for eps =
  // 0.005, about 1.43e9 / lambda^2. Zero and negative fractions land here too.
  if (eps <= fractionMinimale) {
    const double r = 1.0 - fractionMinimale;
    return 180.0 * r * r / (lambda * lambda * fractionMinimale * fractionMinimale * fractionMinimale);
  }
  // A pure fluid has no resistance. Returning early also avoids dividing by lambda.
  if (eps == 1.0) return 0.0;
  return 180.0 * (1.0 - eps) * (1.0 - eps) / (lambda * lambda * eps * eps * eps);
}

// Reads the keys shared by the base solver and the tensor variants. Keys that are absent keep
// their defaults, and the options are reset first, so reading twice leaves nothing over from the
// first time.
int NavierStokesVMS::lireCommun(ManagerDeFichier* b, int degreDefaut, bool avecOptions, int& nb, int& degre)
{
  nb = TablesP1::lireNbChampsParametres(b);
  degre = degreDefaut;
  if (b->existeCle("LeDegreSecondMembre")) b->lireCleFormatee(degre, std::string("LeDegreSecondMembre"));
  // newton is compared exactly with three values. 1 linearises the convection about the current
  // velocity, 0.5 transports the unknown by the previous velocity, and 0 puts the convection of
  // the previous velocity in the load. Any other value matches no test, and no convection term is
  // assembled.
  newton = 0.0;
  if (b->existeCle("Newton")) b->lireCleFormatee(newton, std::string("Newton"));
  darcy = solideDeformable = 0;
  if (avecOptions) {
    if (b->existeCle("Darcy")) b->lireCleFormatee(darcy, std::string("Darcy"));
    if (b->existeCle("SolideDeformable")) b->lireCleFormatee(solideDeformable, std::string("SolideDeformable"));
  }
  // Any nonzero Darcy value turns the mode on, whereas the moving solid needs exactly 1. From here
  // on darcy is 0 or 1.
  darcy = darcy != 0 ? 1 : 0;
  // The moving solid acts in Darcy mode only.
  solideDeformable = darcy && solideDeformable == 1 ? 1 : 0;
  return 0;
}

int NavierStokesVMS::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  int nb = 0, degre = 1;
  // The options must be read before the field count is checked, since the minimum depends on them:
  // indices 0 to 5 are always used, 6 and 7 in Darcy mode, and 8 for the solid velocity.
  lireCommun(b, 1, true, nb, degre);
  // Field 8 is the solid velocity when the moving solid is on, and only
  // then is it not a scalar continuity source.
  const int minimum = solideDeformable ? 9 : darcy ? 8 : 6;
  TablesP1::verifieNbChampsParametres(nb, minimum, donneNom());
  // With 9 fields and no moving solid, index 8 is the continuity source, even outside Darcy mode,
  // where indices 6 and 7 are then left unread.
  sourceContinuite = nb > 8 && !solideDeformable ? 1 : 0;
  return initialise(dimension, nbNoeuds, nb, degre);
}

// Fixes the dimension, then sizes every table for it. The element methods index these tables
// without checking, so a change of d, n or a quadrature rule has to go through here.
int NavierStokesVMS::initialise(int dimension, int nbNoeuds, int nb, int degre)
{
  if (dimension < 2 || dimension > 3 || nbNoeuds != dimension + 1)
    ErreurFatale("Erreur : %s : elements de %d sommets en dimension %d, des triangles ou des tetraedres attendus\n",
                 donneNom().c_str(), nbNoeuds, dimension);
  d = dimension;
  n = nbNoeuds;
  nbParametres = nb;
  element = nullptr;
  conditions = nullptr;
  mesure = 0.0;
  actif = false;
  // Two unknown fields: a velocity of d components and a scalar pressure, hence blocks of d + 1
  // values per node.
  const int composantes[2] = {d, 1};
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

  regle1 = TablesP1::regle(d, 1, donneNom());
  q1 = regle1->donneNbPoints();
  w1.resize(static_cast<std::size_t>(q1));
  for (int q = 0; q < q1; ++q) w1[static_cast<std::size_t>(q)] = regle1->donnePoids(q);
  phi1.assign(static_cast<std::size_t>(n * q1), 0.0);
  TablesP1::valeursBase(n, *regle1, phi1.data());
  gradReference.assign(static_cast<std::size_t>(n * d * q1), 0.0);
  TablesP1::gradientsReference(d, *regle1, gradReference.data());
  grad.assign(static_cast<std::size_t>(n * d), 0.0);
  // A face has one dimension and one vertex less than the element: in 2D it is a segment with two
  // basis functions, in 3D a triangle with three.
  regleFace = TablesP1::regle(d - 1, 2, donneNom());
  qf = regleFace->donneNbPoints();
  phiFace.assign(static_cast<std::size_t>((n - 1) * qf), 0.0);
  TablesP1::valeursBase(n - 1, *regleFace, phiFace.data());

  mu1.assign(static_cast<std::size_t>(q1), 0.0);
  rho1 = mu1;
  // The fractions start at 1 so that the terms dividing by them, such as the viscous one, also
  // hold outside Darcy mode, where these tables are not written again.
  eps1.assign(static_cast<std::size_t>(q1), 1.0);
  const auto sn = static_cast<std::size_t>(n), sd = static_cast<std::size_t>(d);
  ukNoeuds.assign(sn * sd, 0.0);
  unNoeuds = sourceNoeuds = convection = ukNoeuds;
  epsNoeuds.assign(sn, 1.0);
  G.assign(sd * sd, 0.0);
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

// Prepares the second rule, of degree k + 1, used for products of fields and basis functions. A
// degree of 1 asks for a rule of degree 2. It needs n and d, so initialise calls it after setting
// them.
void NavierStokesVMS::initialiseSecondMembre(int k)
{
  regle2 = TablesP1::regle(d, k + 1, donneNom());
  q2 = regle2->donneNbPoints();
  w2.resize(static_cast<std::size_t>(q2));
  for (int q = 0; q < q2; ++q) w2[static_cast<std::size_t>(q)] = regle2->donnePoids(q);
  phi2.assign(static_cast<std::size_t>(n * q2), 0.0);
  TablesP1::valeursBase(n, *regle2, phi2.data());
  const auto s2 = static_cast<std::size_t>(q2), sd = static_cast<std::size_t>(d);
  // Two layouts live side by side. Field values are stored point first, as q * d + a, while
  // basis-like tables (phi2, psi, advectionK, advectionN) are stored node first, as i * q2 + q.
  mu2.assign(s2, 0.0);
  rho2 = invK2 = g2 = mu2;
  eps2.assign(s2, 1.0);
  un2.assign(s2 * sd, 0.0);
  uk2 = vs2 = source2 = un2;
  psi.assign(static_cast<std::size_t>(n) * s2, 0.0);
  advectionK = advectionN = psi;
  poidsRho2.assign(s2, 0.0);
  // poidsTravail2, poidsMasse2 and charge2 are scratch space that the const methods overwrite, so
  // their content means nothing from one call to the next.
  poidsConvection2 = poidsPSPGConvection2 = poidsMasse2 = poidsTravail2 = poidsRho2;
  charge2.assign(s2 * sd, 0.0);
}

void NavierStokesVMS::calculGradients()
{
  // set_parametres has already checked that this count equals n, so the tables sized in initialise
  // still fit.
  n = element->getNbNoeuds();
  // The rules' single point: the gradients are the element's constants.
  TablesP1::gradientsReels(*element, q1, gradReference.data(), grad.data());
}

void NavierStokesVMS::valeursNoeuds(const SimplexChamp& champ, int nb, const char* quoi, double* sortie) const
{
  TablesP1::valeursSommets(champ, n, nb, donneNom(), quoi, sortie);
}

// Loads one element. It either returns early with actif false, and the element then adds no volume
// term, or fills every table the blocks read and ends with the stabilisation parameters. The order
// inside matters: gradients come before G, and G before the source.
int NavierStokesVMS::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  if (!regle1) ErreurFatale("Erreur : %s : element demande avant lireParametres\n", donneNom().c_str());
  // The local system is cleared and actif lowered before any early return, so a skipped element
  // cannot hand on the values of the previous one.
  initialise_a_b_loc();
  actif = false;
  element = simplex;
  conditions = tab;
  if (!simplex || simplex->getNbNoeuds() != n || simplex->getDimension() != d)
    ErreurFatale("Erreur : %s : l'element n'est pas un simplexe de %d sommets en dimension %d\n",
                 donneNom().c_str(), n, d);
  // A boundary face without its opposite vertex: only what the face term
  // needs is kept.
  if (simplex->donneNoeud(n - 1)[0] == std::numeric_limits<double>::max()) return 0;
  // Checked only after the return for a bare face, so such a face may come without parameter
  // fields.
  if (nbChamps < nbParametres || !valeurs)
    ErreurFatale("Erreur : %s : %d champs parametres donnes a l'element, %d attendus (NbChampParametre)\n",
                 donneNom().c_str(), nbChamps, nbParametres);
  // A reversed element has a negative measure; the integrals take its size.
  mesure = std::fabs(simplex->calculMesure(nullptr));
  // A triangle with legs of 1e-9 measures 5e-19 and is skipped, while one with legs of 1e-7
  // measures 5e-15 and is kept. Leaving here also avoids inverting a degenerate Jacobian.
  if (mesure < mesureMinimale) return 0;
  simplex->calculJacobienInverse();
  calculGradients();

  SimplexChamp* viscosite = valeurs[0];
  SimplexChamp* source = valeurs[1];
  SimplexChamp* courante = valeurs[2];
  SimplexChamp* precedente = valeurs[3];
  SimplexChamp* densite = valeurs[4];
  std::array<double, 4> premiers{};
  // premiers is a scratch array for scalar fields of which only the value at vertex 0 is kept. It
  // is reused below, so each value must be copied out before the next read.
  valeursNoeuds(*valeurs[5], 1, "pas de temps", premiers.data());
  dt = premiers[0];
  verifiePasDeTemps(dt, donneNom(), 5, true);
  // A zero time step means a stationary problem: inverseDt = 0 cancels the time terms instead of
  // dividing by zero. A step of 0.01 gives 100.
  inverseDt = dt == 0.0 ? 0.0 : 1.0 / dt;
  // Each field read once: at the vertices and at the points of the rules.
  const std::string& nom = donneNom();
  std::array<double, 4> rhoNoeuds{};
  TablesP1::valeursSommetsEtPoints(*viscosite, n, 1, nom, "viscosite", premiers.data(), regle1.get(), q1, mu1.data(),
                                   regle2.get(), q2, mu2.data());
  muPremier = premiers[0];
  TablesP1::valeursSommetsEtPoints(*densite, n, 1, nom, "densite", rhoNoeuds.data(), regle1.get(), q1, rho1.data(),
                                   regle2.get(), q2, rho2.data());
  TablesP1::valeursSommetsEtPoints(*precedente, n, d, nom, "vitesse precedente", unNoeuds.data(), regle2.get(), q2,
                                   un2.data());
  TablesP1::valeursSommetsEtPoints(*courante, n, d, nom, "vitesse courante", ukNoeuds.data(), regle2.get(), q2,
                                   uk2.data());

  if (darcy) {
    valeursNoeuds(*valeurs[6], 1, "longueur de Darcy", premiers.data());
    lambda = premiers[0];
    // Written as a negated comparison so that a NaN is refused as well as zero and negative
    // values, since permeabiliteInverse divides by lambda squared.
    if (!(lambda > 0.0))
      ErreurFatale("Erreur : %s : longueur de Darcy %g, positive attendue\n", donneNom().c_str(), lambda);
    SimplexChamp* fraction = valeurs[7];
    valeursNoeuds(*fraction, 1, "fraction", epsNoeuds.data());
    TablesP1::valeursAuxPoints(*fraction, *regle1, q1, 1, donneNom(), "fraction", eps1.data());
    TablesP1::valeursAuxPoints(*fraction, *regle2, q2, 1, donneNom(), "fraction", eps2.data());
    // The permeability takes the fraction as given; every term that divides
    // by it takes it raised.
    for (int q = 0; q < q2; ++q) invK2[static_cast<std::size_t>(q)] = permeabiliteInverse(eps2[static_cast<std::size_t>(q)], lambda);
    for (double& e : eps1) e = std::max(e, fractionMinimale);
    for (double& e : eps2) e = std::max(e, fractionMinimale);
  } else {
    // The fraction tables keep the values 1 (and 1/K = 0) they got when
    // sized: nothing writes them outside Darcy mode.
    lambda = 0.0;
  }
  avecSolide = solideDeformable != 0;
  if (avecSolide) TablesP1::valeursAuxPoints(*valeurs[8], *regle2, q2, d, donneNom(), "vitesse du solide", vs2.data());
  avecSource = sourceContinuite != 0;
  if (avecSource)
    TablesP1::valeursAuxPoints(*valeurs[8], *regle2, q2, 1, donneNom(), "source de continuite", g2.data());

  // G and the nodal convection about u_k (Newton) or u_n (explicit).
  avecG = newton == 1.0 || newton == 0.0;
  // Picard (0.5) needs neither table: its convection goes into the matrix through advectionN.
  if (avecG) {
    const double* u = newton == 1.0 ? ukNoeuds.data() : unNoeuds.data();
    avecDimensionVMS(d, [&](auto dim) {
      constexpr int D = decltype(dim)::value, nn = D + 1;
      // G(a, b) is the derivative of velocity component a along axis b, constant over the element
      // because the basis is linear. For u = (x, -y), G is diag(1, -1).
      for (int a = 0; a < D; ++a)
        for (int b = 0; b < D; ++b) {
          double s = 0.0;
          for (int j = 0; j < nn; ++j) s += u[j * D + a] * grad[static_cast<std::size_t>(j * D + b)];
          G[static_cast<std::size_t>(a * D + b)] = s;
        }
      // The nodal convection is G times the nodal velocity. With u = (x, -y), the vertex (0, 1)
      // has u = (0, -1) and gets (0, 1).
      for (int i = 0; i < nn; ++i)
        for (int a = 0; a < D; ++a) {
          double s = 0.0;
          for (int b = 0; b < D; ++b) s += G[static_cast<std::size_t>(a * D + b)] * u[i * D + b];
          convection[static_cast<std::size_t>(i * D + a)] = s;
        }
    });
  }

  // The source per unit volume at the nodes: rho f, the time term and the
  // convection moved to the right-hand side.
  if (source->getNbNoeuds() != courante->getNbNoeuds() && !messageDegreDonne) {
    // The mismatch is reported without stopping. The flag is raised on every process that meets
    // it, although only the master prints.
    messageDegreDonne = true;
    if (estProcesseurMaitre())
      std::printf("Erreur dans le degre d'interpolation des champs parametres de SNavierStokes!!!\n");
  }
  std::vector<double>& f = sourceNoeuds;
  valeursNoeuds(*source, d, "source", f.data());
  rhoPremier = rhoNoeuds[0];
  // calculParametresStabilisation divides by this density. The negated test refuses NaN too.
  if (!(rhoPremier > 0.0))
    ErreurFatale("Erreur : %s : densite %g, positive attendue\n", donneNom().c_str(), rhoPremier);
  // Turns the nodal source into a load per unit volume in place. With rho = 1000, a step of 0.01,
  // u_n = 0.2, no source, no convection and no Darcy mode, the entry becomes 1000 * 100 * 0.2 =
  // 20000.
  for (int i = 0; i < n; ++i) {
    const double rho = rhoNoeuds[static_cast<std::size_t>(i)];
    const double eps = std::max(epsNoeuds[static_cast<std::size_t>(i)], fractionMinimale);
    for (int a = 0; a < d; ++a) {
      const auto k = static_cast<std::size_t>(i * d + a);
      // Outside Darcy mode eps is 1: the divisions would change nothing.
      f[k] = rho * f[k] + (darcy ? rho * inverseDt * unNoeuds[k] / eps : rho * inverseDt * unNoeuds[k]);
      const double c = darcy ? rho * convection[k] / (eps * eps) : rho * convection[k];
      // The signs differ because the terms do. Newton's linearisation counts u_k . grad u_k twice
      // in the matrix, so one copy is given back to the load; the explicit scheme moves the whole
      // convection across with a minus. Picard adds nothing here.
      if (newton == 1.0) f[k] += c;
      else if (newton == 0.0) f[k] -= c;
    }
  }
  avecDimensionVMS(d, [&](auto dim) {
    constexpr int D = decltype(dim)::value, nn = D + 1;
    // The finished nodal products are interpolated, rather than the factors multiplied at the
    // points, so the density, source and convection enter the load as one linear field.
    for (int q = 0; q < q2; ++q)
      for (int a = 0; a < D; ++a) {
        double s = 0.0;
        for (int i = 0; i < nn; ++i) s += N2(i, q) * f[static_cast<std::size_t>(i * D + a)];
        source2[static_cast<std::size_t>(q * D + a)] = s;
      }
  });
  // Raised only once every field is loaded. NavierStokesVMSTenseur tests it to know whether the
  // element is assembled.
  actif = true;
  calculParametresStabilisation();
  return 0;
}

// Computes tauM and tauC, then the advection tables and the point weights derived from them. It
// relies on the gradients, velocities, densities and fractions that set_parametres has just
// loaded, so it has to run last.
void NavierStokesVMS::calculParametresStabilisation()
{
  // The element's speed is the norm of the mean current velocity, not the mean of the norms:
  // opposite nodal velocities can cancel out.
  std::array<double, 3> moyenne{};
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < d; ++a) moyenne[static_cast<std::size_t>(a)] += ukNoeuds[static_cast<std::size_t>(i * d + a)] / n;
  double norme = 0.0;
  for (int a = 0; a < d; ++a) norme += moyenne[static_cast<std::size_t>(a)] * moyenne[static_cast<std::size_t>(a)];
  norme = std::sqrt(norme);
  h = StabilisationVMS::longueurElement(*element, d, grad.data(), moyenne.data(), norme);

  // First values: component 0 of node 0.
  const double rho0 = rhoPremier, muPremier0 = muPremier;
  double e1 = 0.0;
  double invKMoyen = 0.0;
  if (darcy) {
    double epsMoyen = 0.0;
    for (int i = 0; i < n; ++i) epsMoyen += epsNoeuds[static_cast<std::size_t>(i)] / n;
    invKMoyen = permeabiliteInverse(epsMoyen, lambda);
  }
  // e1 is the squared inverse of the time scale. In a stationary run only the Darcy resistance can
  // provide one, and otherwise e1 stays 0.
  if (inverseDt == 0.0) {
    if (darcy) {
      const double t = 2.0 * muPremier0 * invKMoyen / rho0;
      e1 = t * t;
    }
  } else {
    // Inverting T gives 1/T = 2/dt + 2 mu invK / rho. With dt = 0.1, rho = 1 and mu invK = 10, T =
    // 0.05 / 2 = 0.025 and 1/T = 40 = 20 + 20. As dt grows this tends to the stationary expression
    // above.
    const double T = darcy ? 0.5 * dt * rho0 / (rho0 + muPremier0 * invKMoyen * dt) : 0.5 * dt;
    e1 = T == 0.0 ? 0.0 : 1.0 / (T * T);
  }
  const double e2 = norme > 0.0 ? (2.0 * norme / h) * (2.0 * norme / h) : 0.0;
  const double g = rho0 * h * h / (4.0 * muPremier0);
  // g is the viscous time scale. Without viscosity the division gives no finite value, so the test
  // drops the term, as fits a diffusion time that never limits tauM.
  const double e3 = muPremier0 > 0.0 && g != 0.0 ? 1.0 / (g * g) : 0.0;
  // With dt = 0.1, speed 1, h = 0.1, rho = 1, mu = 0.001 and no Darcy mode: e1 = 400, e2 = 400, g
  // = 2.5 so e3 = 0.16, and tauM = 1 / sqrt(800.16), about 0.0354. The shortest time scale
  // dominates.
  const double somme = e1 + e2 + e3;
  if (!(somme > 0.0))
    ErreurFatale("Erreur : %s : parametre de stabilisation infini (viscosite %g, densite %g, vitesse nulle, "
                 "probleme stationnaire)\n",
                 donneNom().c_str(), muPremier0, rho0);
  // The sum is zero for a stationary, inviscid fluid at rest, and tauM would be infinite; hence
  // the fatal error just before.
  tauM = 1.0 / std::sqrt(somme);
  tauC = StabilisationVMS::tauC(norme, h, rho0, muPremier0);

  avecDimensionVMS(d, [&](auto dim) {
    constexpr int D = decltype(dim)::value, nn = D + 1;
    for (int i = 0; i < nn; ++i)
      for (int q = 0; q < q2; ++q) {
        double cn = 0.0, ck = 0.0;
        for (int a = 0; a < D; ++a) {
          cn += un2[static_cast<std::size_t>(q * D + a)] * grad[static_cast<std::size_t>(i * D + a)];
          ck += uk2[static_cast<std::size_t>(q * D + a)] * grad[static_cast<std::size_t>(i * D + a)];
        }
        const auto k = static_cast<std::size_t>(i * q2 + q);
        advectionN[k] = cn;
        advectionK[k] = ck;
        // psi is the stabilised test function of the momentum rows. It is advected by the previous
        // velocity whatever the value of newton, while tauM comes from the current one.
        psi[k] = N2(i, q) + tauM * cn;
      }
  });
  // Weights of the Q2 sums that do not depend on the node pair.
  for (int q = 0; q < q2; ++q) {
    const auto k = static_cast<std::size_t>(q);
    poidsRho2[k] = w2[k] * rho2[k];
    // Outside Darcy mode eps is 1: the divisions would change nothing.
    poidsConvection2[k] = darcy ? w2[k] * rho2[k] / (eps2[k] * eps2[k]) : poidsRho2[k];
    // No density here, unlike poidsConvection2: the pressure rows test the momentum residual
    // divided by rho.
    poidsPSPGConvection2[k] = darcy ? w2[k] / (eps2[k] * eps2[k]) : w2[k];
  }
}

// --- Element blocks --------------------------------------------------------

void NavierStokesVMS::calcul_A11(double* A)
{
  // Viscous term, with the symmetric gradient, divided by the fraction: it
  // sets every entry of the block.
  double eta = 0.0;
  // Must come first in the block: the viscous term assigns the entries and all the later ones add
  // to them. The fraction is already raised to its minimum, so the division is bounded.
  for (int q = 0; q < q1; ++q) eta += w1[static_cast<std::size_t>(q)] * mu1[static_cast<std::size_t>(q)] / eps1[static_cast<std::size_t>(q)];
  TablesP1::blocVisqueux(d, grad.data(), mesure * eta, A);
  // The common case of Newton without Darcy takes the merged pass. The other combinations chain
  // the separate methods below.
  if (newton == 1.0 && !darcy) return ajouteMasseNewtonGradDiv(A);
  if (darcy) ajouteMasseDarcy(A);
  else ajouteMasse(A);
  if (newton == 1.0) ajouteConvectionNewton(A);
  else if (newton == 0.5) ajouteConvectionPicard(A);
  ajouteGradDiv(A);
}

// ajouteMasse, ajouteConvectionNewton and ajouteGradDiv in one pass over the
// block, each entry receiving the same terms in the same order. Outside
// Darcy mode the mass's sum over Q2 is the Newton term's r (eps = 1).
void NavierStokesVMS::ajouteMasseNewtonGradDiv(double* A) const
{
  // A change to the mass, Newton or grad-div term in its own method has to be repeated here, or
  // runs with and without Darcy mode would no longer solve the same equations.
  double rho = 0.0;
  for (int q = 0; q < q1; ++q) rho += w1[static_cast<std::size_t>(q)] * rho1[static_cast<std::size_t>(q)];
  const double c = mesure * tauC * rho;
  const double masse = mesure * inverseDt;
  avecDimensionVMS(d, [&](auto dim) {
    constexpr int D = decltype(dim)::value, nn = D + 1, nd = nn * D;
    // Local copies: the block's stores cannot touch them, so they stay in
    // registers.
    std::array<double, D * D> mG{};
    for (int k = 0; k < D * D; ++k) mG[static_cast<std::size_t>(k)] = G[static_cast<std::size_t>(k)];
    std::array<double, nd> g{};
    for (int k = 0; k < nd; ++k) g[static_cast<std::size_t>(k)] = grad[static_cast<std::size_t>(k)];
    const bool avecMasse = inverseDt != 0.0;
    std::vector<double>& pp = poidsTravail2;
    for (int i = 0; i < nn; ++i) {
      for (int q = 0; q < q2; ++q)
        pp[static_cast<std::size_t>(q)] = poidsRho2[static_cast<std::size_t>(q)] * psi[static_cast<std::size_t>(i * q2 + q)];
      for (int j = 0; j < nn; ++j) {
        // s integrates psi_i rho u_k . grad N_j and r integrates psi_i rho N_j. The second serves
        // both the time term, scaled by inverseDt, and the Newton coupling, scaled by G.
        double s = 0.0, r = 0.0;
        for (int q = 0; q < q2; ++q) {
          const double poids = pp[static_cast<std::size_t>(q)];
          s += poids * advectionK[static_cast<std::size_t>(j * q2 + q)];
          r += poids * phi2[static_cast<std::size_t>(j * q2 + q)];
        }
        for (int a = 0; a < D; ++a) {
          // Rows and columns number the node first, then the component. In 2D, nd = 6, so i = 1, a
          // = 0 and j = 2 start at 2 * 6 + 4 = 16, and b = 1 is entry 17.
          double* ligne = A + (i * D + a) * nd + j * D;
          std::array<double, D> v;
          for (int b = 0; b < D; ++b) v[static_cast<std::size_t>(b)] = ligne[b];
          if (avecMasse) v[static_cast<std::size_t>(a)] += masse * r;
          v[static_cast<std::size_t>(a)] += mesure * s;
          for (int b = 0; b < D; ++b) v[static_cast<std::size_t>(b)] += mesure * mG[static_cast<std::size_t>(a * D + b)] * r;
          const double ca = c * g[static_cast<std::size_t>(i * D + a)];
          for (int b = 0; b < D; ++b) v[static_cast<std::size_t>(b)] += ca * g[static_cast<std::size_t>(j * D + b)];
          for (int b = 0; b < D; ++b) ligne[b] = v[static_cast<std::size_t>(b)];
        }
      }
    }
  });
}

// The velocity-diagonal term c_ij delta_ab of A11, c_ij = facteur *
// sum_q poids_q psi_i(q) v_j(q).
void NavierStokesVMS::ajouteDiagonaleA11(double* A, const double* poids, const double* v, double facteur) const
{
  avecDimensionVMS(d, [&](auto dim) {
    constexpr int D = decltype(dim)::value, nn = D + 1, nd = nn * D;
    // The scratch table is overwritten for each row node, so the poids argument must not point to
    // poidsTravail2 itself: the second row would read the products of the first.
    std::vector<double>& pp = poidsTravail2;
    for (int i = 0; i < nn; ++i) {
      for (int q = 0; q < q2; ++q) pp[static_cast<std::size_t>(q)] = poids[q] * psi[static_cast<std::size_t>(i * q2 + q)];
      for (int j = 0; j < nn; ++j) {
        double s = 0.0;
        for (int q = 0; q < q2; ++q) s += pp[static_cast<std::size_t>(q)] * v[j * q2 + q];
        for (int a = 0; a < D; ++a) A[(i * D + a) * nd + j * D + a] += facteur * s;
      }
    }
  });
}

void NavierStokesVMS::ajouteMasse(double* A) const
{
  if (inverseDt == 0.0) return;
  ajouteDiagonaleA11(A, poidsRho2.data(), phi2.data(), mesure * inverseDt);
}

void NavierStokesVMS::ajouteMasseDarcy(double* A) const
{
  // Kept apart from poidsTravail2, which ajouteDiagonaleA11 overwrites while reading these
  // weights.
  std::vector<double>& poids = poidsMasse2;
  for (int q = 0; q < q2; ++q) {
    const auto k = static_cast<std::size_t>(q);
    // Time term plus resistance. With rho = 1000, inverseDt = 100, eps = 0.5, mu = 0.001 and invK
    // = 3.6e6, the bracket is 200000 + 3600. The resistance remains in a stationary run, so there
    // is no early return as in ajouteMasse.
    poids[k] = w2[k] * (rho2[k] * inverseDt / eps2[k] + mu2[k] * invK2[k]);
  }
  ajouteDiagonaleA11(A, poids.data(), phi2.data(), mesure);
}

void NavierStokesVMS::ajouteConvectionPicard(double* A) const
{
  // The previous velocity transports the unknown, so the term is linear as it stands and couples
  // no velocity components.
  ajouteDiagonaleA11(A, poidsConvection2.data(), advectionN.data(), mesure);
}

void NavierStokesVMS::ajouteConvectionNewton(double* A) const
{
  avecDimensionVMS(d, [&](auto dim) {
    constexpr int D = decltype(dim)::value, nn = D + 1, nd = nn * D;
    std::array<double, D * D> mG{};
    for (int k = 0; k < D * D; ++k) mG[static_cast<std::size_t>(k)] = G[static_cast<std::size_t>(k)];
    std::vector<double>& pp = poidsTravail2;
    for (int i = 0; i < nn; ++i)
      for (int j = 0; j < nn; ++j) {
        // The row weights depend on i alone, so they are computed for the first column and reused
        // for the others.
        if (j == 0)
          for (int q = 0; q < q2; ++q)
            pp[static_cast<std::size_t>(q)] = poidsConvection2[static_cast<std::size_t>(q)] * psi[static_cast<std::size_t>(i * q2 + q)];
        double s = 0.0, r = 0.0;
        for (int q = 0; q < q2; ++q) {
          const double poids = pp[static_cast<std::size_t>(q)];
          s += poids * advectionK[static_cast<std::size_t>(j * q2 + q)];
          r += poids * phi2[static_cast<std::size_t>(j * q2 + q)];
        }
        for (int a = 0; a < D; ++a) {
          double* ligne = A + (i * D + a) * nd + j * D;
          // u_k . grad u acts on each component alone, hence the diagonal entry; u . grad u_k
          // couples component a to every b through G(a, b).
          ligne[a] += mesure * s;
          for (int b = 0; b < D; ++b) ligne[b] += mesure * mG[static_cast<std::size_t>(a * D + b)] * r;
        }
      }
  });
}

void NavierStokesVMS::ajouteGradDiv(double* A) const
{
  double rho = 0.0;
  for (int q = 0; q < q1; ++q) rho += w1[static_cast<std::size_t>(q)] * rho1[static_cast<std::size_t>(q)];
  const double c = mesure * tauC * rho;
  avecDimensionVMS(d, [&](auto dim) {
    constexpr int D = decltype(dim)::value, nn = D + 1, nd = nn * D;
    for (int i = 0; i < nn; ++i)
      for (int a = 0; a < D; ++a) {
        // Product of the divergences of the test and trial functions. grad is laid out as (j, b),
        // exactly like a row of the block, so a single index k covers all the columns.
        const double ca = c * grad[static_cast<std::size_t>(i * D + a)];
        double* ligne = A + (i * D + a) * nd;
        for (int k = 0; k < nd; ++k) ligne[k] += ca * grad[static_cast<std::size_t>(k)];
      }
  });
}

void NavierStokesVMS::calcul_A12(double* A)
{
  // Row (i, a) of the velocity, column j of the pressure.
  avecDimensionVMS(d, [&](auto dim) {
    constexpr int D = decltype(dim)::value, nn = D + 1;
    // s holds the integrals of the pressure basis functions, per unit measure. The pressure term
    // is integrated by parts, so the derivative falls on the velocity test function and the sign
    // is negative.
    std::array<double, nn> s{};
    for (int j = 0; j < nn; ++j)
      for (int q = 0; q < q1; ++q) s[static_cast<std::size_t>(j)] += w1[static_cast<std::size_t>(q)] * N1(j, q);
    for (int i = 0; i < nn; ++i)
      for (int a = 0; a < D; ++a)
        for (int j = 0; j < nn; ++j)
          A[(i * D + a) * nn + j] = 0.0 - mesure * s[static_cast<std::size_t>(j)] * grad[static_cast<std::size_t>(i * D + a)];
  });
  // Has to follow the loop above, which assigns the entries this term adds to.
  ajouteSUPGPression(A);
}

void NavierStokesVMS::ajouteSUPGPression(double* A) const
{
  avecDimensionVMS(d, [&](auto dim) {
    constexpr int D = decltype(dim)::value, nn = D + 1;
    for (int i = 0; i < nn; ++i) {
      double s = 0.0;
      // Only the advected part of psi is used here: the plain N_i part of the pressure term is the
      // one already integrated by parts.
      for (int q = 0; q < q2; ++q) s += w2[static_cast<std::size_t>(q)] * advectionN[static_cast<std::size_t>(i * q2 + q)];
      const double c = mesure * tauM * s;
      for (int a = 0; a < D; ++a)
        for (int j = 0; j < nn; ++j) A[(i * D + a) * nn + j] += c * grad[static_cast<std::size_t>(j * D + a)];
    }
  });
}

void NavierStokesVMS::calcul_A21(double* A)
{
  // Row i of the pressure, column (j, b) of the velocity.
  avecDimensionVMS(d, [&](auto dim) {
    constexpr int D = decltype(dim)::value, nn = D + 1, nd = nn * D;
    for (int i = 0; i < nn; ++i) {
      double s = 0.0;
      for (int q = 0; q < q1; ++q) s += w1[static_cast<std::size_t>(q)] * N1(i, q);
      // This part is the transpose of the first part of A12: the continuity equation is written
      // with a minus sign, and so are the other terms of the pressure rows. Subtracting from 0.0
      // yields +0 where a plain negation would yield -0.
      for (int k = 0; k < nd; ++k) A[i * nd + k] = 0.0 - mesure * s * grad[static_cast<std::size_t>(k)];
    }
  });
  if (darcy) ajoutePSPGMasseDarcy(A);
  else ajoutePSPGMasse(A);
  if (newton == 1.0) ajoutePSPGConvectionNewton(A);
  else if (newton == 0.5) ajoutePSPGConvectionPicard(A);
}

// The term -facteur s_j d_b N_i of A21, s_j given per column node.
void NavierStokesVMS::ajouteColonnesA21(double* A, const double* s, double facteur) const
{
  avecDimensionVMS(d, [&](auto dim) {
    constexpr int D = decltype(dim)::value, nn = D + 1, nd = nn * D;
    for (int i = 0; i < nn; ++i)
      for (int j = 0; j < nn; ++j)
        for (int b = 0; b < D; ++b) A[i * nd + j * D + b] -= facteur * s[j] * grad[static_cast<std::size_t>(i * D + b)];
  });
}

void NavierStokesVMS::ajoutePSPGMasse(double* A) const
{
  // The time term of the momentum residual, tested by tauM grad N_i. The density has cancelled
  // out, and N_j is linear, so the degree 1 rule integrates it exactly.
  if (inverseDt == 0.0) return;
  std::array<double, 4> s{};
  for (int j = 0; j < n; ++j)
    for (int q = 0; q < q1; ++q) s[static_cast<std::size_t>(j)] += w1[static_cast<std::size_t>(q)] * N1(j, q);
  ajouteColonnesA21(A, s.data(), mesure * inverseDt * tauM);
}

void NavierStokesVMS::ajoutePSPGMasseDarcy(double* A) const
{
  std::array<double, 4> s{};
  for (int j = 0; j < n; ++j)
    for (int q = 0; q < q2; ++q) {
      const auto k = static_cast<std::size_t>(q);
      // The bracket of ajouteMasseDarcy divided by rho. It varies from point to point with the
      // fraction, hence the second rule.
      s[static_cast<std::size_t>(j)] += w2[k] * N2(j, q) * (inverseDt / eps2[k] + mu2[k] * invK2[k] / rho2[k]);
    }
  ajouteColonnesA21(A, s.data(), mesure * tauM);
}

void NavierStokesVMS::ajoutePSPGConvectionPicard(double* A) const
{
  std::array<double, 4> s{};
  for (int j = 0; j < n; ++j)
    for (int q = 0; q < q2; ++q) {
      const auto k = static_cast<std::size_t>(q);
      // Same operator as ajouteConvectionPicard, without the density for the reason given for the
      // other pressure-row terms.
      s[static_cast<std::size_t>(j)] += w2[k] * advectionN[static_cast<std::size_t>(j * q2 + q)] / (eps2[k] * eps2[k]);
    }
  ajouteColonnesA21(A, s.data(), mesure * tauM);
}

void NavierStokesVMS::ajoutePSPGConvectionNewton(double* A) const
{
  avecDimensionVMS(d, [&](auto dim) {
    constexpr int D = decltype(dim)::value, nn = D + 1, nd = nn * D;
    // The Q2 sums depend on the column node alone.
    std::array<double, nn> s{}, r{};
    for (int j = 0; j < nn; ++j)
      for (int q = 0; q < q2; ++q) {
        const double poids = poidsPSPGConvection2[static_cast<std::size_t>(q)];
        s[static_cast<std::size_t>(j)] += poids * advectionK[static_cast<std::size_t>(j * q2 + q)];
        r[static_cast<std::size_t>(j)] += poids * phi2[static_cast<std::size_t>(j * q2 + q)];
      }
    const double c = mesure * tauM;
    for (int i = 0; i < nn; ++i) {
      // gi is the transpose of G applied to grad N_i. It gathers the coupling u . grad u_k over
      // the equation's components, leaving one value per column component b.
      std::array<double, D> gi{};
      for (int b = 0; b < D; ++b)
        for (int e = 0; e < D; ++e)
          gi[static_cast<std::size_t>(b)] += grad[static_cast<std::size_t>(i * D + e)] * G[static_cast<std::size_t>(e * D + b)];
      for (int j = 0; j < nn; ++j)
        for (int b = 0; b < D; ++b)
          A[i * nd + j * D + b] -= c * (s[static_cast<std::size_t>(j)] * grad[static_cast<std::size_t>(i * D + b)] +
                                        r[static_cast<std::size_t>(j)] * gi[static_cast<std::size_t>(b)]);
    }
  });
}

void NavierStokesVMS::calcul_A22(double* A)
{
  // The Laplacian is added, not assigned, so the block left by the previous element must be
  // cleared first.
  std::fill(A, A + n * n, 0.0);
  double s = 0.0;
  // The pressure gradient of the residual is divided by rho, so it is the mean of 1/rho that
  // counts, not the inverse of the mean density.
  for (int q = 0; q < q1; ++q) s += w1[static_cast<std::size_t>(q)] / rho1[static_cast<std::size_t>(q)];
  TablesP1::ajouteLaplacien(d, grad.data(), -mesure * tauM * s, A);
}

// The momentum load per unit volume at the Q2 points: the updated source
// and, with the moving solid, its drag towards the solid velocity.
const double* NavierStokesVMS::chargeAuxPoints() const
{
  // The pointer refers to the object's own tables: the caller must not free it, and the next call
  // or element may change what it points to.
  if (!avecSolide) return source2.data();
  std::vector<double>& f = charge2;
  for (int q = 0; q < q2; ++q)
    for (int a = 0; a < d; ++a) {
      const auto k = static_cast<std::size_t>(q);
      // The resistance acts on the fluid velocity relative to the solid. Its fluid part is in the
      // matrix, and this is the solid part, with vs2 weighted by the fraction.
      f[k * d + a] = source2[k * d + a] + mu2[k] * invK2[k] * eps2[k] * vs2[k * d + a];
    }
  return f.data();
}

void NavierStokesVMS::calcul_B1(double* B)
{
  const double* f = chargeAuxPoints();
  avecDimensionVMS(d, [&](auto dim) {
    constexpr int D = decltype(dim)::value, nn = D + 1;
    for (int i = 0; i < nn; ++i)
      for (int a = 0; a < D; ++a) {
        double s = 0.0;
        // psi already contains tauM u_n . grad N_i, so this single sum gives both the plain load
        // and its stabilising part.
        for (int q = 0; q < q2; ++q)
          s += w2[static_cast<std::size_t>(q)] * psi[static_cast<std::size_t>(i * q2 + q)] * f[q * D + a];
        // Adding 0.0 turns a -0 into +0 and changes no other value.
        B[i * D + a] = 0.0 + mesure * s;
      }
  });
}

void NavierStokesVMS::calcul_B2(double* B)
{
  const double* f = chargeAuxPoints();
  avecDimensionVMS(d, [&](auto dim) {
    constexpr int D = decltype(dim)::value, nn = D + 1;
    // The gradients are constant: sum_q w_q f(q) / rho(q) once.
    std::array<double, D> m{};
    for (int q = 0; q < q2; ++q) {
      const double c = w2[static_cast<std::size_t>(q)] / rho2[static_cast<std::size_t>(q)];
      for (int a = 0; a < D; ++a) m[static_cast<std::size_t>(a)] += c * f[q * D + a];
    }
    for (int i = 0; i < nn; ++i) {
      double s = 0.0;
      for (int a = 0; a < D; ++a) s += grad[static_cast<std::size_t>(i * D + a)] * m[static_cast<std::size_t>(a)];
      // The load's share of the residual tested by tauM grad N_i, with the minus sign carried by
      // all the pressure rows.
      B[i] = 0.0 - mesure * tauM * s;
    }
  });
  // Added after the loop, which assigns B.
  if (avecSource) ajouteSourceContinuite(B);
}

// Both sides of the continuity rows are negated, so subtracting the source here imposes div u =
// g2.
void NavierStokesVMS::ajouteSourceContinuite(double* B) const
{
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int q = 0; q < q2; ++q) s += w2[static_cast<std::size_t>(q)] * N2(i, q) * g2[static_cast<std::size_t>(q)];
    B[i] -= mesure * s;
  }
}

// Each block is computed in its own buffer, then added to the local matrix at its pair of fields:
// 0 is the velocity, 1 the pressure. set_parametres must have been called for the element.
void NavierStokesVMS::calcul_a_loc()
{
  if (!actif) return;
  calcul_A11(A11.data());
  ajoute_bloc_a_loc(0, 0, A11.data(), 0, 0);
  calcul_A12(A12.data());
  ajoute_bloc_a_loc(0, 1, A12.data(), 0, 0);
  calcul_A21(A21.data());
  ajoute_bloc_a_loc(1, 0, A21.data(), 0, 0);
  calcul_A22(A22.data());
  ajoute_bloc_a_loc(1, 1, A22.data(), 0, 0);
}

void NavierStokesVMS::calcul_b_loc()
{
  // As for the matrix, nothing is added for a bare face or an element of negligible measure, and
  // the tables may then still describe an earlier element.
  if (!actif) return;
  calcul_B1(B1.data());
  ajoute_bloc_b_loc(0, B1.data());
  calcul_B2(B2.data());
  ajoute_bloc_b_loc(1, B2.data());
}

int NavierStokesVMS::calcul_b_loc_neumann()
{
  // Tests the element and not actif: a bare face leaves actif false, yet it still has a face term
  // to compute.
  if (!element) return 0;
  // The load is cleared here, so anything calcul_b_loc left in it is lost unless the caller has
  // collected it first.
  std::fill(b_loc, b_loc + n * (d + 1), 0.0);
  TermesFace::ajoutePressionImposee(*element, conditions, d, d + 1, *regleFace, phiFace.data(), true, b_loc);
  return 0;
}

// --- The tensor variants ---------------------------------------------------

int NavierStokesVMSTenseur::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  // The tensor variants default to degree 2, one more than the base solver, and ignore the Darcy
  // and moving solid keys, which lireCommun leaves at 0. The seventh field, at index 6, is the
  // tensor.
  int nb = 0, degre = 2;
  lireCommun(b, 2, false, nb, degre);
  TablesP1::verifieNbChampsParametres(nb, 7, donneNom());
  // Field 8 is not read: no continuity source.
  sourceContinuite = 0;
  initialise(dimension, nbNoeuds, nb, degre);
  // Sized after initialise, which sets both d and q2.
  tenseur.assign(static_cast<std::size_t>(d * d * q2), 0.0);
  return 0;
}

int NavierStokesVMSTenseur::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  // The base call decides whether the element is active. The tensor is read only if it is, so a
  // bare face needs no fields here either.
  NavierStokesVMS::set_parametres(simplex, nbChamps, valeurs, tab);
  if (actif)
    TablesP1::valeursAuxPoints(*valeurs[6], *regle2, q2, d * d, donneNom(), "tenseur", tenseur.data());
  return 0;
}

void NavierStokesVMSTenseur::calcul_B1(double* B)
{
  // The base method assigns B, so it must run before the tensor term is added.
  NavierStokesVMS::calcul_B1(B);
  const int dd = d * d;
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < d; ++a) {
      double s = 0.0;
      // Adds the integral of dN_i/dx_b times T(a, b), the tensor being stored row by row at each
      // point: in 3D, q = 2, a = 1, b = 2 is entry 2 * 9 + 3 + 2 = 23. The tensor enters the
      // momentum load alone, since calcul_B2 does not use it.
      for (int q = 0; q < q2; ++q)
        for (int b = 0; b < d; ++b)
          s += w2[static_cast<std::size_t>(q)] * dN(i, b) * tenseur[static_cast<std::size_t>(q * dd + a * d + b)];
      B[i * d + a] += mesure * s;
    }
}

// This variant and the next share all their computation through NavierStokesVMSTenseur; here they
// differ only in the name they pass on.
NavierStokesVMSSurfaceTension::NavierStokesVMSSurfaceTension(Exemplaire e) : NavierStokesVMSTenseur(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

NavierStokesVMSExtraContrainte::NavierStokesVMSExtraContrainte(Exemplaire e) : NavierStokesVMSTenseur(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

// The function-local static makes repeated calls harmless: the prototype is built on the first one
// only. The two functions below work the same way.
void enregistreNavierStokesVMS()
{
  // On the heap and never freed: the registry keeps the prototype.
  static NavierStokesVMS* prototype = new NavierStokesVMS(exemplaire);
  (void)prototype;
}

void enregistreNavierStokesVMSSurfaceTension()
{
  static NavierStokesVMSSurfaceTension* prototype = new NavierStokesVMSSurfaceTension(exemplaire);
  (void)prototype;
}

void enregistreNavierStokesVMSExtraContrainte()
{
  static NavierStokesVMSExtraContrainte* prototype = new NavierStokesVMSExtraContrainte(exemplaire);
  (void)prototype;
}
