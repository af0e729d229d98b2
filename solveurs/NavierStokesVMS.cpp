#include "solveurs/NavierStokesVMS.h"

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
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

const std::string NavierStokesVMS::nomType = "NavierStokesVMS";
const std::string NavierStokesVMSSurfaceTension::nomType = "NavierStokesVMSSurfaceTension";
const std::string NavierStokesVMSExtraContrainte::nomType = "NavierStokesVMSExtraContrainte";

namespace {

// Below this fraction the porous terms take this one.
constexpr double fractionMinimale = 0.005;
// An element of smaller measure contributes nothing.
constexpr double mesureMinimale = 1e-16;
constexpr double tauCMinimal = 1e-6;

}  // namespace

NavierStokesVMS::NavierStokesVMS(Exemplaire e) : SolveurMultiChamp(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

NavierStokesVMS::~NavierStokesVMS() = default;

double NavierStokesVMS::permeabiliteInverse(double eps, double lambda)
{
  if (eps <= fractionMinimale) {
    const double r = 1.0 - fractionMinimale;
    return 180.0 * r * r / (lambda * lambda * fractionMinimale * fractionMinimale * fractionMinimale);
  }
  if (eps == 1.0) return 0.0;
  return 180.0 * (1.0 - eps) * (1.0 - eps) / (lambda * lambda * eps * eps * eps);
}

int NavierStokesVMS::lireCommun(ManagerDeFichier* b, int degreDefaut, bool avecOptions, int& nb, int& degre)
{
  nb = TablesP1::lireNbChampsParametres(b);
  degre = degreDefaut;
  if (b->existeCle("LeDegreSecondMembre")) b->lireCleFormatee(degre, std::string("LeDegreSecondMembre"));
  newton = 0.0;
  if (b->existeCle("Newton")) b->lireCleFormatee(newton, std::string("Newton"));
  darcy = solideDeformable = 0;
  if (avecOptions) {
    if (b->existeCle("Darcy")) b->lireCleFormatee(darcy, std::string("Darcy"));
    if (b->existeCle("SolideDeformable")) b->lireCleFormatee(solideDeformable, std::string("SolideDeformable"));
  }
  darcy = darcy != 0 ? 1 : 0;
  // The moving solid acts in Darcy mode only.
  solideDeformable = darcy && solideDeformable == 1 ? 1 : 0;
  return 0;
}

int NavierStokesVMS::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  int nb = 0, degre = 1;
  lireCommun(b, 1, true, nb, degre);
  // Field 8 is the solid velocity when the moving solid is on, and only
  // then is it not a scalar continuity source.
  const int minimum = solideDeformable ? 9 : darcy ? 8 : 6;
  TablesP1::verifieNbChampsParametres(nb, minimum, donneNom());
  sourceContinuite = nb > 8 && !solideDeformable ? 1 : 0;
  return initialise(dimension, nbNoeuds, nb, degre);
}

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
  regleFace = TablesP1::regle(d - 1, 2, donneNom());
  qf = regleFace->donneNbPoints();
  phiFace.assign(static_cast<std::size_t>((n - 1) * qf), 0.0);
  TablesP1::valeursBase(n - 1, *regleFace, phiFace.data());

  mu1.assign(static_cast<std::size_t>(q1), 0.0);
  rho1 = eps1 = mu1;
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

void NavierStokesVMS::initialiseSecondMembre(int k)
{
  regle2 = TablesP1::regle(d, k + 1, donneNom());
  q2 = regle2->donneNbPoints();
  w2.resize(static_cast<std::size_t>(q2));
  for (int q = 0; q < q2; ++q) w2[static_cast<std::size_t>(q)] = regle2->donnePoids(q);
  phi2.assign(static_cast<std::size_t>(n * q2), 0.0);
  TablesP1::valeursBase(n, *regle2, phi2.data());
  const auto s2 = static_cast<std::size_t>(q2), sd = static_cast<std::size_t>(d);
  mu2.assign(s2, 0.0);
  rho2 = eps2 = invK2 = g2 = mu2;
  un2.assign(s2 * sd, 0.0);
  uk2 = vs2 = source2 = un2;
  psi.assign(static_cast<std::size_t>(n) * s2, 0.0);
  advectionK = advectionN = psi;
}

void NavierStokesVMS::calculGradients()
{
  n = element->getNbNoeuds();
  // The rules' single point: the gradients are the element's constants.
  TablesP1::gradientsReels(*element, q1, gradReference.data(), grad.data());
}

void NavierStokesVMS::valeursNoeuds(const SimplexChamp& champ, int nb, const char* quoi, double* sortie) const
{
  const int c = champ.getNbComposantes();
  if (c < nb || c > 16)
    ErreurFatale("Erreur : %s : le champ %s a %d composantes, %d attendues\n", donneNom().c_str(), quoi, c, nb);
  std::array<double, 4> poids{};
  std::array<double, 16> valeur{};
  for (int i = 0; i < n; ++i) {
    poids.fill(0.0);
    poids[static_cast<std::size_t>(i)] = 1.0;
    champ.combinaison(poids.data(), valeur.data());
    std::copy_n(valeur.data(), nb, sortie + i * nb);
  }
}

int NavierStokesVMS::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  if (!regle1) ErreurFatale("Erreur : %s : element demande avant lireParametres\n", donneNom().c_str());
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
  if (nbChamps < nbParametres || !valeurs)
    ErreurFatale("Erreur : %s : %d champs parametres donnes a l'element, %d attendus (NbChampParametre)\n",
                 donneNom().c_str(), nbChamps, nbParametres);
  // A reversed element has a negative measure; the integrals take its size.
  mesure = std::fabs(simplex->calculMesure(nullptr));
  if (mesure < mesureMinimale) return 0;
  simplex->calculJacobienInverse();
  calculGradients();

  SimplexChamp* viscosite = valeurs[0];
  SimplexChamp* source = valeurs[1];
  SimplexChamp* courante = valeurs[2];
  SimplexChamp* precedente = valeurs[3];
  SimplexChamp* densite = valeurs[4];
  std::array<double, 4> premiers{};
  valeursNoeuds(*valeurs[5], 1, "pas de temps", premiers.data());
  dt = premiers[0];
  inverseDt = dt == 0.0 ? 0.0 : 1.0 / dt;
  valeursNoeuds(*viscosite, 1, "viscosite", premiers.data());
  muPremier = premiers[0];

  TablesP1::valeursAuxPoints(*viscosite, *regle1, q1, 1, donneNom(), "viscosite", mu1.data());
  TablesP1::valeursAuxPoints(*densite, *regle1, q1, 1, donneNom(), "densite", rho1.data());
  TablesP1::valeursAuxPoints(*viscosite, *regle2, q2, 1, donneNom(), "viscosite", mu2.data());
  TablesP1::valeursAuxPoints(*densite, *regle2, q2, 1, donneNom(), "densite", rho2.data());
  TablesP1::valeursAuxPoints(*precedente, *regle2, q2, d, donneNom(), "vitesse precedente", un2.data());
  TablesP1::valeursAuxPoints(*courante, *regle2, q2, d, donneNom(), "vitesse courante", uk2.data());
  valeursNoeuds(*courante, d, "vitesse courante", ukNoeuds.data());
  valeursNoeuds(*precedente, d, "vitesse precedente", unNoeuds.data());

  if (darcy) {
    valeursNoeuds(*valeurs[6], 1, "longueur de Darcy", premiers.data());
    lambda = premiers[0];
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
    lambda = 0.0;
    std::fill(epsNoeuds.begin(), epsNoeuds.end(), 1.0);
    std::fill(eps1.begin(), eps1.end(), 1.0);
    std::fill(eps2.begin(), eps2.end(), 1.0);
    std::fill(invK2.begin(), invK2.end(), 0.0);
  }
  avecSolide = solideDeformable != 0;
  if (avecSolide) TablesP1::valeursAuxPoints(*valeurs[8], *regle2, q2, d, donneNom(), "vitesse du solide", vs2.data());
  avecSource = sourceContinuite != 0;
  if (avecSource)
    TablesP1::valeursAuxPoints(*valeurs[8], *regle2, q2, 1, donneNom(), "source de continuite", g2.data());

  // G and the nodal convection about u_k (Newton) or u_n (explicit).
  avecG = newton == 1.0 || newton == 0.0;
  if (avecG) {
    const std::vector<double>& u = newton == 1.0 ? ukNoeuds : unNoeuds;
    for (int a = 0; a < d; ++a)
      for (int b = 0; b < d; ++b) {
        double s = 0.0;
        for (int j = 0; j < n; ++j) s += u[static_cast<std::size_t>(j * d + a)] * dN(j, b);
        G[static_cast<std::size_t>(a * d + b)] = s;
      }
    for (int i = 0; i < n; ++i)
      for (int a = 0; a < d; ++a) {
        double s = 0.0;
        for (int b = 0; b < d; ++b) s += G[static_cast<std::size_t>(a * d + b)] * u[static_cast<std::size_t>(i * d + b)];
        convection[static_cast<std::size_t>(i * d + a)] = s;
      }
  }

  // The source per unit volume at the nodes: rho f, the time term and the
  // convection moved to the right-hand side.
  if (source->getNbNoeuds() != courante->getNbNoeuds() && !messageDegreDonne) {
    messageDegreDonne = true;
    if (estProcesseurMaitre())
      std::printf("Erreur dans le degre d'interpolation des champs parametres de SNavierStokes!!!\n");
  }
  std::vector<double>& f = sourceNoeuds;
  valeursNoeuds(*source, d, "source", f.data());
  std::array<double, 4> rhoNoeuds{};
  valeursNoeuds(*densite, 1, "densite", rhoNoeuds.data());
  rhoPremier = rhoNoeuds[0];
  if (!(rhoPremier > 0.0))
    ErreurFatale("Erreur : %s : densite %g, positive attendue\n", donneNom().c_str(), rhoPremier);
  for (int i = 0; i < n; ++i) {
    const double rho = rhoNoeuds[static_cast<std::size_t>(i)];
    const double eps = std::max(epsNoeuds[static_cast<std::size_t>(i)], fractionMinimale);
    for (int a = 0; a < d; ++a) {
      const auto k = static_cast<std::size_t>(i * d + a);
      f[k] = rho * f[k] + rho * inverseDt * unNoeuds[k] / eps;
      if (newton == 1.0) f[k] += rho * convection[k] / (eps * eps);
      else if (newton == 0.0) f[k] -= rho * convection[k] / (eps * eps);
    }
  }
  for (int q = 0; q < q2; ++q)
    for (int a = 0; a < d; ++a) {
      double s = 0.0;
      for (int i = 0; i < n; ++i) s += N2(i, q) * f[static_cast<std::size_t>(i * d + a)];
      source2[static_cast<std::size_t>(q * d + a)] = s;
    }
  actif = true;
  calculParametresStabilisation();
  return 0;
}

void NavierStokesVMS::calculParametresStabilisation()
{
  std::array<double, 3> moyenne{};
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < d; ++a) moyenne[static_cast<std::size_t>(a)] += ukNoeuds[static_cast<std::size_t>(i * d + a)] / n;
  double norme = 0.0;
  for (int a = 0; a < d; ++a) norme += moyenne[static_cast<std::size_t>(a)] * moyenne[static_cast<std::size_t>(a)];
  norme = std::sqrt(norme);
  double s = 0.0;
  for (int i = 0; i < n; ++i) {
    double p = 0.0;
    for (int a = 0; a < d; ++a) p += moyenne[static_cast<std::size_t>(a)] * dN(i, a);
    s += std::fabs(p);
  }
  h = s > 1e-10 ? 2.0 * norme / s : element->calcul_arete(0);

  // First values: component 0 of node 0.
  const double rho0 = rhoPremier, muPremier0 = muPremier;
  double e1 = 0.0;
  double invKMoyen = 0.0;
  if (darcy) {
    double epsMoyen = 0.0;
    for (int i = 0; i < n; ++i) epsMoyen += epsNoeuds[static_cast<std::size_t>(i)] / n;
    invKMoyen = permeabiliteInverse(epsMoyen, lambda);
  }
  if (inverseDt == 0.0) {
    if (darcy) {
      const double t = 2.0 * muPremier0 * invKMoyen / rho0;
      e1 = t * t;
    }
  } else {
    const double T = darcy ? 0.5 * dt * rho0 / (rho0 + muPremier0 * invKMoyen * dt) : 0.5 * dt;
    e1 = T == 0.0 ? 0.0 : 1.0 / (T * T);
  }
  const double e2 = norme > 0.0 ? (2.0 * norme / h) * (2.0 * norme / h) : 0.0;
  const double g = rho0 * h * h / (4.0 * muPremier0);
  const double e3 = muPremier0 > 0.0 && g != 0.0 ? 1.0 / (g * g) : 0.0;
  const double somme = e1 + e2 + e3;
  if (!(somme > 0.0))
    ErreurFatale("Erreur : %s : parametre de stabilisation infini (viscosite %g, densite %g, vitesse nulle, "
                 "probleme stationnaire)\n",
                 donneNom().c_str(), muPremier0, rho0);
  tauM = 1.0 / std::sqrt(somme);
  const double Re = muPremier0 > 0.0 ? norme * h * rho0 / (2.0 * muPremier0) : std::numeric_limits<double>::infinity();
  const double xi = Re > 3.0 ? 1.0 : Re / 3.0;
  tauC = std::max(xi * h * norme / 2.0, tauCMinimal);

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
      psi[k] = N2(i, q) + tauM * cn;
    }
}

// --- Element blocks --------------------------------------------------------

void NavierStokesVMS::calcul_A11(double* A)
{
  const int nd = n * d;
  std::fill(A, A + nd * nd, 0.0);
  // Viscous term, with the symmetric gradient, divided by the fraction.
  double eta = 0.0;
  for (int q = 0; q < q1; ++q) eta += w1[static_cast<std::size_t>(q)] * mu1[static_cast<std::size_t>(q)] / eps1[static_cast<std::size_t>(q)];
  TablesP1::blocVisqueux(d, grad.data(), mesure * eta, A);
  if (darcy) ajouteMasseDarcy(A);
  else ajouteMasse(A);
  if (newton == 1.0) ajouteConvectionNewton(A);
  else if (newton == 0.5) ajouteConvectionPicard(A);
  ajouteGradDiv(A);
}

void NavierStokesVMS::ajouteMasse(double* A) const
{
  if (inverseDt == 0.0) return;
  const int nd = n * d;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < q2; ++q) s += w2[static_cast<std::size_t>(q)] * rho2[static_cast<std::size_t>(q)] * psi[static_cast<std::size_t>(i * q2 + q)] * N2(j, q);
      for (int a = 0; a < d; ++a) A[(i * d + a) * nd + j * d + a] += mesure * inverseDt * s;
    }
}

void NavierStokesVMS::ajouteMasseDarcy(double* A) const
{
  const int nd = n * d;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < q2; ++q) {
        const auto k = static_cast<std::size_t>(q);
        s += w2[k] * (rho2[k] * inverseDt / eps2[k] + mu2[k] * invK2[k]) * psi[static_cast<std::size_t>(i * q2 + q)] * N2(j, q);
      }
      for (int a = 0; a < d; ++a) A[(i * d + a) * nd + j * d + a] += mesure * s;
    }
}

void NavierStokesVMS::ajouteConvectionPicard(double* A) const
{
  const int nd = n * d;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < q2; ++q) {
        const auto k = static_cast<std::size_t>(q);
        s += w2[k] * rho2[k] / (eps2[k] * eps2[k]) * advectionN[static_cast<std::size_t>(j * q2 + q)] *
             psi[static_cast<std::size_t>(i * q2 + q)];
      }
      for (int a = 0; a < d; ++a) A[(i * d + a) * nd + j * d + a] += mesure * s;
    }
}

void NavierStokesVMS::ajouteConvectionNewton(double* A) const
{
  const int nd = n * d;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0, r = 0.0;
      for (int q = 0; q < q2; ++q) {
        const auto k = static_cast<std::size_t>(q);
        const double poids = w2[k] * rho2[k] / (eps2[k] * eps2[k]) * psi[static_cast<std::size_t>(i * q2 + q)];
        s += poids * advectionK[static_cast<std::size_t>(j * q2 + q)];
        r += poids * N2(j, q);
      }
      for (int a = 0; a < d; ++a) {
        A[(i * d + a) * nd + j * d + a] += mesure * s;
        for (int b = 0; b < d; ++b) A[(i * d + a) * nd + j * d + b] += mesure * G[static_cast<std::size_t>(a * d + b)] * r;
      }
    }
}

void NavierStokesVMS::ajouteGradDiv(double* A) const
{
  const int nd = n * d;
  double rho = 0.0;
  for (int q = 0; q < q1; ++q) rho += w1[static_cast<std::size_t>(q)] * rho1[static_cast<std::size_t>(q)];
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < d; ++a)
      for (int j = 0; j < n; ++j)
        for (int b = 0; b < d; ++b) A[(i * d + a) * nd + j * d + b] += mesure * tauC * rho * dN(i, a) * dN(j, b);
}

void NavierStokesVMS::calcul_A12(double* A)
{
  // Row (i, a) of the velocity, column j of the pressure.
  std::fill(A, A + n * d * n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < d; ++a)
      for (int j = 0; j < n; ++j) {
        double s = 0.0;
        for (int q = 0; q < q1; ++q) s += w1[static_cast<std::size_t>(q)] * N1(j, q);
        A[(i * d + a) * n + j] -= mesure * s * dN(i, a);
      }
  ajouteSUPGPression(A);
}

void NavierStokesVMS::ajouteSUPGPression(double* A) const
{
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int q = 0; q < q2; ++q) s += w2[static_cast<std::size_t>(q)] * advectionN[static_cast<std::size_t>(i * q2 + q)];
    for (int a = 0; a < d; ++a)
      for (int j = 0; j < n; ++j) A[(i * d + a) * n + j] += mesure * tauM * s * dN(j, a);
  }
}

void NavierStokesVMS::calcul_A21(double* A)
{
  // Row i of the pressure, column (j, b) of the velocity.
  const int nd = n * d;
  std::fill(A, A + n * nd, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < q1; ++q) s += w1[static_cast<std::size_t>(q)] * N1(i, q);
      for (int b = 0; b < d; ++b) A[i * nd + j * d + b] -= mesure * s * dN(j, b);
    }
  if (darcy) ajoutePSPGMasseDarcy(A);
  else ajoutePSPGMasse(A);
  if (newton == 1.0) ajoutePSPGConvectionNewton(A);
  else if (newton == 0.5) ajoutePSPGConvectionPicard(A);
}

void NavierStokesVMS::ajoutePSPGMasse(double* A) const
{
  if (inverseDt == 0.0) return;
  const int nd = n * d;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < q1; ++q) s += w1[static_cast<std::size_t>(q)] * N1(j, q);
      for (int b = 0; b < d; ++b) A[i * nd + j * d + b] -= mesure * inverseDt * tauM * s * dN(i, b);
    }
}

void NavierStokesVMS::ajoutePSPGMasseDarcy(double* A) const
{
  const int nd = n * d;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < q2; ++q) {
        const auto k = static_cast<std::size_t>(q);
        s += w2[k] * N2(j, q) * (inverseDt / eps2[k] + mu2[k] * invK2[k] / rho2[k]);
      }
      for (int b = 0; b < d; ++b) A[i * nd + j * d + b] -= mesure * tauM * s * dN(i, b);
    }
}

void NavierStokesVMS::ajoutePSPGConvectionPicard(double* A) const
{
  const int nd = n * d;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < q2; ++q) {
        const auto k = static_cast<std::size_t>(q);
        s += w2[k] * advectionN[static_cast<std::size_t>(j * q2 + q)] / (eps2[k] * eps2[k]);
      }
      for (int b = 0; b < d; ++b) A[i * nd + j * d + b] -= mesure * tauM * s * dN(i, b);
    }
}

void NavierStokesVMS::ajoutePSPGConvectionNewton(double* A) const
{
  const int nd = n * d;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0, r = 0.0;
      for (int q = 0; q < q2; ++q) {
        const auto k = static_cast<std::size_t>(q);
        const double poids = w2[k] / (eps2[k] * eps2[k]);
        s += poids * advectionK[static_cast<std::size_t>(j * q2 + q)];
        r += poids * N2(j, q);
      }
      for (int b = 0; b < d; ++b) {
        double gi = 0.0;
        for (int c = 0; c < d; ++c) gi += dN(i, c) * G[static_cast<std::size_t>(c * d + b)];
        A[i * nd + j * d + b] -= mesure * tauM * (s * dN(i, b) + r * gi);
      }
    }
}

void NavierStokesVMS::calcul_A22(double* A)
{
  std::fill(A, A + n * n, 0.0);
  double s = 0.0;
  for (int q = 0; q < q1; ++q) s += w1[static_cast<std::size_t>(q)] / rho1[static_cast<std::size_t>(q)];
  TablesP1::ajouteLaplacien(d, grad.data(), -mesure * tauM * s, A);
}

void NavierStokesVMS::calcul_B1(double* B)
{
  std::fill(B, B + n * d, 0.0);
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < d; ++a) {
      double s = 0.0;
      for (int q = 0; q < q2; ++q) {
        const auto k = static_cast<std::size_t>(q);
        double f = source2[k * d + a];
        if (avecSolide) f += mu2[k] * invK2[k] * eps2[k] * vs2[k * d + a];
        s += w2[k] * psi[static_cast<std::size_t>(i * q2 + q)] * f;
      }
      B[i * d + a] += mesure * s;
    }
}

void NavierStokesVMS::calcul_B2(double* B)
{
  std::fill(B, B + n, 0.0);
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int q = 0; q < q2; ++q) {
      const auto k = static_cast<std::size_t>(q);
      double p = 0.0;
      for (int a = 0; a < d; ++a) {
        double f = source2[k * d + a];
        if (avecSolide) f += mu2[k] * invK2[k] * eps2[k] * vs2[k * d + a];
        p += dN(i, a) * f;
      }
      s += w2[k] * p / rho2[k];
    }
    B[i] -= mesure * tauM * s;
  }
  if (avecSource) ajouteSourceContinuite(B);
}

void NavierStokesVMS::ajouteSourceContinuite(double* B) const
{
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int q = 0; q < q2; ++q) s += w2[static_cast<std::size_t>(q)] * N2(i, q) * g2[static_cast<std::size_t>(q)];
    B[i] -= mesure * s;
  }
}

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
  if (!actif) return;
  calcul_B1(B1.data());
  ajoute_bloc_b_loc(0, B1.data());
  calcul_B2(B2.data());
  ajoute_bloc_b_loc(1, B2.data());
}

int NavierStokesVMS::calcul_b_loc_neumann()
{
  if (!element) return 0;
  std::fill(b_loc, b_loc + n * (d + 1), 0.0);
  TermesFace::ajoutePressionImposee(*element, conditions, d, d + 1, *regleFace, phiFace.data(), true, b_loc);
  return 0;
}

// --- The tensor variants ---------------------------------------------------

int NavierStokesVMSTenseur::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  int nb = 0, degre = 2;
  lireCommun(b, 2, false, nb, degre);
  TablesP1::verifieNbChampsParametres(nb, 7, donneNom());
  // Field 8 is not read: no continuity source.
  sourceContinuite = 0;
  initialise(dimension, nbNoeuds, nb, degre);
  tenseur.assign(static_cast<std::size_t>(d * d * q2), 0.0);
  return 0;
}

int NavierStokesVMSTenseur::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  NavierStokesVMS::set_parametres(simplex, nbChamps, valeurs, tab);
  if (actif)
    TablesP1::valeursAuxPoints(*valeurs[6], *regle2, q2, d * d, donneNom(), "tenseur", tenseur.data());
  return 0;
}

void NavierStokesVMSTenseur::calcul_B1(double* B)
{
  NavierStokesVMS::calcul_B1(B);
  const int dd = d * d;
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < d; ++a) {
      double s = 0.0;
      for (int q = 0; q < q2; ++q)
        for (int b = 0; b < d; ++b)
          s += w2[static_cast<std::size_t>(q)] * dN(i, b) * tenseur[static_cast<std::size_t>(q * dd + a * d + b)];
      B[i * d + a] += mesure * s;
    }
}

NavierStokesVMSSurfaceTension::NavierStokesVMSSurfaceTension(Exemplaire e) : NavierStokesVMSTenseur(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

NavierStokesVMSExtraContrainte::NavierStokesVMSExtraContrainte(Exemplaire e) : NavierStokesVMSTenseur(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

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
