/*
 * Builds the element matrix and load of a two-medium velocity-pressure problem, where the level
 * set decides which medium's coefficients apply. Setup creates the quadrature rules and their
 * tables; set_parametres then loads an element's coefficients and marks the derived data stale.
 * The first matrix or load request computes gradients, the cut, tau and eta, and later requests
 * for that element reuse them. Setup, parameters and assembly must therefore run in that order.
 */
#include "solveurs/StokesElastiqueASGS.h"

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

const std::string StokesElastiqueASGS::nomType = "StokesElastiqueASGS";

namespace {

const double pi = 3.141592653589793;

// Share of the negative medium at a point where the level set is l.
double fractionNegative(double l, double epsilon)
{
  if (l < -epsilon) return 1.0;
  if (l > epsilon) return 0.0;
  // Continuous with both branches: l = -epsilon gives 2 epsilon / (2 epsilon) = 1, l = 0 gives 0.5
  // and l = epsilon gives 0. set_parametres refuses a zero epsilon before this division.
  return (epsilon - l - (epsilon / pi) * std::sin(pi * l / epsilon)) / (2.0 * epsilon);
}

double premiereValeur(SimplexChamp* champ)
{
  return static_cast<SimplexChampDefaut*>(champ)->getValeursNoeud(0)[0];
}

}  // namespace

// The prototype has no dimension or rules yet; set_parametres refuses to work on it until
// lireParametres or initialise has run.
StokesElastiqueASGS::StokesElastiqueASGS(Exemplaire e) : SolveurMultiChamp(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

StokesElastiqueASGS::StokesElastiqueASGS(int dimension, int nbSommets, int nb, int degre, int h, int p, int s)
    : heaviside(h), pDiscontinue(h ? 0 : p), secondMembre(s)
{
  // Runs after the option flags are stored, because it reads heaviside to decide whether to build
  // R_H.
  initialise(dimension, nbSommets, nb, degre);
}

StokesElastiqueASGS::~StokesElastiqueASGS() = default;

int StokesElastiqueASGS::nbChampsRequis(int h, int s)
{
  return 6 + (h != 0 ? 1 : 0) + (s != 0 ? 1 : 0);
}

int StokesElastiqueASGS::lireParametres(int dimension, int nbSommets, ManagerDeFichier* b)
{
  if (!b || !b->existeCle("NbChampParametre"))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : la cle NbChampParametre n'existe pas!!!\n");
  int nb = 0, degre = 1;
  b->lireCleFormatee(nb, "NbChampParametre");
  TablesP1::verifieNbChampsParametresMax(nb);
  if (b->existeCle("LeDegreSecondMembre")) b->lireCleFormatee(degre, "LeDegreSecondMembre");
  heaviside = pDiscontinue = secondMembre = 0;
  if (b->existeCle("Heaviside")) b->lireCleFormatee(heaviside, "Heaviside");
  if (heaviside == 0 && b->existeCle("PDiscontinue")) b->lireCleFormatee(pDiscontinue, "PDiscontinue");
  if (b->existeCle("SecondMembre")) b->lireCleFormatee(secondMembre, "SecondMembre");
  // Checked after the options are read because they set the minimum: 6 fields alone, 7 with either
  // Heaviside or SecondMembre, 8 with both.
  TablesP1::verifieNbChampsParametres(nb, nbChampsRequis(heaviside, secondMembre));
  initialise(dimension, nbSommets, nb, degre);
  return 0;
}

void StokesElastiqueASGS::initialise(int dimension, int nbSommets, int nb, int degre)
{
  if (dimension < 2 || dimension > 3 || nbSommets != dimension + 1)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : triangles et tetraedres seulement, pas %d sommets en dimension %d\n",
                         donneNom().c_str(), nbSommets, dimension);
  d = dimension;
  n = nbSommets;
  nbParametres = nb;
  const int composantes[] = {d, 1};
  setSymetrique(1);
  setBlockSize(d + 1);
  setChamps(2, composantes);
  setTaille(n, n);
  setEntite(0);
  setResolution(9, -1);
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(nb, 0)), 0);
  setOptionsChamps(static_cast<int>(zeros.size()), zeros.data());
  A11.assign(static_cast<std::size_t>(n * d * n * d), 0.0);
  A12.assign(static_cast<std::size_t>(n * d * n), 0.0);
  A22.assign(static_cast<std::size_t>(n * n), 0.0);
  B1.assign(static_cast<std::size_t>(n * d), 0.0);
  B2.assign(static_cast<std::size_t>(n), 0.0);
  alloue_a_b_loc();

  intersection = std::make_unique<Intersection>(d, n);
  regleA = TablesP1::regle(d, 1, donneNom());
  phiA.assign(static_cast<std::size_t>(n * regleA->donneNbPoints()), 0.0);
  gradRef.assign(static_cast<std::size_t>(n * d * regleA->donneNbPoints()), 0.0);
  TablesP1::valeursBase(n, *regleA, phiA.data());
  TablesP1::gradientsReference(d, *regleA, gradRef.data());
  grad.assign(gradRef.size(), 0.0);
  regleH.reset();
  phiH.clear();
  if (heaviside) {
    regleH = TablesP1::regle(d, d == 2 ? 4 : 3, donneNom());
    phiH.assign(static_cast<std::size_t>(n * regleH->donneNbPoints()), 0.0);
    TablesP1::valeursBase(n, *regleH, phiH.data());
    chiMoins.assign(static_cast<std::size_t>(regleH->donneNbPoints()), 0.0);
    chiPlus = chiMoins;
  }
  niveau.assign(static_cast<std::size_t>(n), 0.0);
  charge.assign(static_cast<std::size_t>(n * d), 0.0);
  set_degre_second_membre(degre);
}

void StokesElastiqueASGS::set_degre_second_membre(int degre)
{
  // Besides the load, this rule integrates the sharp-mode pressure mass in calcul_A22. The default
  // degre = 1 gives a degree 2 rule, exact for the product of two linear functions; a lower degre
  // would under-integrate that mass. Needs d and n to be set.
  regleB = TablesP1::regle(d, degre + 1, donneNom());
  phiB.assign(static_cast<std::size_t>(n * regleB->donneNbPoints()), 0.0);
  TablesP1::valeursBase(n, *regleB, phiB.data());
  fB.assign(static_cast<std::size_t>(regleB->donneNbPoints() * d), 0.0);
}

void StokesElastiqueASGS::initialise_a_b_loc()
{
  SolveurMultiChamp::initialise_a_b_loc();
  for (auto* bloc : {&A11, &A12, &A22, &B1, &B2}) std::fill(bloc->begin(), bloc->end(), 0.0);
}

void StokesElastiqueASGS::verifieCoefficient(double v, const char* quoi) const
{
  // tau and the blocks divide by these: a zero or non-finite one would
  // give an infinite tau or a pressure mass without meaning.
  if (v == 0.0 || !std::isfinite(v))
    ErreurFatale("Erreur : %s : %s : valeur nulle ou non finie (%g) sur l'element\n", donneNom().c_str(), quoi, v);
}

int StokesElastiqueASGS::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL*)
{
  if (!valeurs || nbChamps < nbChampsRequis(heaviside, secondMembre))
    ErreurFatale("Probleme : Verifiez le nombre de champs parametres!!!\n");
  if (!regleB) ErreurFatale("Erreur : %s : solveur local sans parametres (lireParametres)\n", donneNom().c_str());
  element = simplex;
  G = premiereValeur(valeurs[0]);
  mu = premiereValeur(valeurs[1]);
  // Not checked like the others since it is no divisor: kappa = 0 gives c- = 1 and removes the
  // pressure mass.
  kappa = premiereValeur(valeurs[2]);
  // Borrowed pointer, read later by calcul_donnees_element: the field must stay alive until the
  // first assembly call for this element.
  force = valeurs[3];
  dt = premiereValeur(valeurs[5]);
  verifieCoefficient(G, "module de cisaillement");
  verifieCoefficient(mu, "viscosite");
  verifieCoefficient(dt, "pas de temps");
  verifiePasDeTemps(dt, donneNom(), 5);
  if (heaviside) {
    epsilon = premiereValeur(valeurs[6]);
    verifieCoefficient(epsilon, "demi-largeur de l'interface");
  }
  auto* ls = static_cast<SimplexChampDefaut*>(valeurs[4]);
  for (int j = 0; j < n; ++j) {
    niveau[j] = ls->getValeursNoeud(j)[0];
    if (!std::isfinite(niveau[j]))
      ErreurFatale("Erreur : %s : level set non fini (%g) sur l'element\n", donneNom().c_str(), niveau[j]);
  }
  if (secondMembre) {
    auto* c = static_cast<SimplexChampDefaut*>(valeurs[heaviside ? 7 : 6]);
    if (c->getNbComposantes() < d)
      ErreurFatale("Erreur : %s : le champ de charge nodale a %d composantes, %d attendues\n", donneNom().c_str(),
                   c->getNbComposantes(), d);
    for (int i = 0; i < n; ++i) std::copy_n(c->getValeursNoeud(i), d, charge.begin() + i * d);
  }
  // Forces the next assembly call to recompute gradients, cut, tau and eta; otherwise the previous
  // element's values would be used.
  donneesCalculees = false;
  initialise_a_b_loc();
  return 0;
}

double StokesElastiqueASGS::sommeMesures(const Cote& c)
{
  double s = 0.0;
  for (double m : c.mesures) s += m;
  return s;
}

void StokesElastiqueASGS::remplitCote(Cote& c, int nombre, const double* coordonnees, const int* etiquettes,
                                      int signe)
{
  c.nombre = coordonnees && etiquettes ? nombre : 0;
  c.mesures.assign(static_cast<std::size_t>(c.nombre), 0.0);
  c.pression.assign(static_cast<std::size_t>(c.nombre * n * n), 0.0);
  for (int s = 0; s < c.nombre; ++s) {
    c.mesures[s] = intersection->mesureInterface(coordonnees + s * n * d);
    for (int v = 0; v < n; ++v) {
      const int t = etiquettes[s * n + v];
      for (int j = 0; j < n; ++j) {
        // A vertex's pressure function ends at the interface on the side it
        // does not belong to when the pressure may jump there.
        if (pDiscontinue && niveau[j] * signe < 0.0) continue;
        // A label below 10 is an element vertex, where function j is 1 at its own vertex and 0
        // elsewhere; from 10 on it is interface point t - 10. For example t = 11 reads
        // pressionInterface[j * nbPointsInterface + 1], so that table must be filled before this
        // method runs. Functions skipped above keep the 0 set by assign.
        c.pression[(s * n + v) * n + j] = t < 10 ? (t == j ? 1.0 : 0.0) : pressionInterface[j * nbPointsInterface + t - 10];
      }
    }
  }
}

void StokesElastiqueASGS::calcul_donnees_element()
{
  donneesCalculees = true;
  mesure = std::fabs(element->calculMesure(nullptr));
  element->calculJacobienInverse();
  TablesP1::gradientsReels(*element, regleA->donneNbPoints(), gradRef.data(), grad.data());
  TablesP1::verifieNonDegenere(*element, mesure, grad.data(), static_cast<int>(grad.size()), donneNom());
  TablesP1::valeursAuxPoints(*force, *regleB, regleB->donneNbPoints(), d, donneNom(), "force", fB.data());

  int c = 0, zeros = 0;
  intersection->estCoupe(niveau.data(), c, zeros);
  coupe = c != 0;
  // An uncut element may touch the level at some vertices, so zeros are passed over: values 0, -2,
  // -1 give side -1. The default 1 remains if no vertex is off the level.
  cote = 1;
  for (int j = 0; j < n; ++j)
    if (niveau[j] != 0.0) {
      cote = niveau[j] > 0.0 ? 1 : -1;
      break;
    }

  const double h = element->tailleBoiteMin();
  // h^2 / (2 eta) for each medium, with G dt as the elastic viscosity: h = 0.1, G = 10 and dt =
  // 0.05 give 0.01 / (2 * 0.5) = 0.01.
  const double moins = h * h / (2.0 * G * dt), plus = h * h / (2.0 * mu);
  if (heaviside) {
    const int np = regleH->donneNbPoints();
    tau = 0.0;
    for (int q = 0; q < np; ++q) {
      double l = 0.0;
      for (int j = 0; j < n; ++j) l += niveau[j] * phiH[j * np + q];
      chiMoins[q] = fractionNegative(l, epsilon);
      chiPlus[q] = 1.0 - chiMoins[q];
      tau += regleH->donnePoids(q) * (chiMoins[q] * moins + chiPlus[q] * plus);
    }
    eta = viscosite_Heaviside();
    return;
  }

  // Cleared for each element, since an uncut one fills neither side and would otherwise report the
  // measures of the last cut element.
  nbPointsInterface = 0;
  pressionInterface.clear();
  negatifs = Cote();
  positifs = Cote();
  double* points = nullptr;
  int* aretes = nullptr;
  intersection->pointsIntersection(*element, niveau.data(), nbPointsInterface, points, aretes);
  // The arrays returned through points and aretes are owned from here on; the raw pointers stay
  // valid for decoupe below, up to the end of the method.
  std::unique_ptr<double[]> gardePoints(points);
  std::unique_ptr<int[]> gardeAretes(aretes);
  if (nbPointsInterface > 0) {
    pressionInterface.assign(static_cast<std::size_t>(n * nbPointsInterface), 0.0);
    std::vector<double> sommet(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
      std::fill(sommet.begin(), sommet.end(), 0.0);
      // Giving the unit vector of vertex j as nodal values yields pressure function j at the
      // interface points, stored as row j of pressionInterface.
      sommet[j] = 1.0;
      double* sortie = pressionInterface.data() + j * nbPointsInterface;
      if (pDiscontinue)
        intersection->valeursNoeud(sommet.data(), niveau.data(), sortie, j);
      else
        intersection->interpoleValeurs(sommet.data(), niveau.data(), sortie);
    }
  }
  if (coupe) {
    int nbNeg = 0, nbPos = 0;
    double *cNeg = nullptr, *cPos = nullptr;
    int *eNeg = nullptr, *ePos = nullptr;
    intersection->decoupe(*element, niveau.data(), nbPointsInterface, points, aretes, nbNeg, cNeg, nbPos, cPos, eNeg,
                          ePos);
    std::unique_ptr<double[]> g1(cNeg), g2(cPos);
    std::unique_ptr<int[]> g3(eNeg), g4(ePos);
    // pressionInterface is complete at this point, as remplitCote reads it for sub-vertices on the
    // interface. The signs -1 and 1 tell it which vertices belong to the far side.
    remplitCote(negatifs, nbNeg, cNeg, eNeg, -1);
    remplitCote(positifs, nbPos, cPos, ePos, 1);
    // Measure-weighted mean of both sides: with mesure 2, sides 0.5 and 1.5, moins 0.01 and plus
    // 0.02, tau = (0.005 + 0.03) / 2 = 0.0175.
    tau = (sommeMesures(negatifs) * moins + sommeMesures(positifs) * plus) / mesure;
  } else {
    tau = cote < 0 ? moins : plus;
  }
  eta = viscosite_interface();
}

double StokesElastiqueASGS::viscosite_Heaviside() const
{
  if (!coupe) return mesure * (chiMoins[0] * G * dt + chiPlus[0] * mu);
  double s = 0.0;
  for (int q = 0; q < regleH->donneNbPoints(); ++q) s += regleH->donnePoids(q) * (chiMoins[q] * G * dt + chiPlus[q] * mu);
  return mesure * s;
}

double StokesElastiqueASGS::viscosite_interface() const
{
  if (coupe) return G * dt * sommeMesures(negatifs) + mu * sommeMesures(positifs);
  return mesure * (cote < 0 ? G * dt : mu);
}

void StokesElastiqueASGS::integre_A12(const nuv::IntegSimplex& regle, const double* psi, const double* w1,
                                      const double* w2, double M)
{
  // Factor on the elastic side's pressure: G = 3 and kappa = 0.1 give 1 - 0.6 / 3 = 0.8.
  // integre_A22 computes the same factor, and the two must stay equal.
  const double cMoins = 1.0 - 2.0 * G * kappa / 3.0;
  const int np = regle.donneNbPoints();
  for (int j = 0; j < n; ++j) {
    double s = 0.0;
    for (int q = 0; q < np; ++q)
      s -= regle.donnePoids(q) * ((w1 ? w1[q] : 0.0) * cMoins + (w2 ? w2[q] : 0.0)) * psi[j * np + q];
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < d; ++k) A12[(i * d + k) * n + j] += M * s * grad[i * d + k];
  }
}

void StokesElastiqueASGS::integre_A22(const nuv::IntegSimplex& regle, const double* psi, const double* w1, double M)
{
  const double cMoins = 1.0 - 2.0 * G * kappa / 3.0;
  const int np = regle.donneNbPoints();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < np; ++q) s += regle.donnePoids(q) * (w1 ? w1[q] : 1.0) * psi[i * np + q] * psi[j * np + q];
      // Subtracted, so for positive c- and kappa the mass has the same sign as the Laplacian term
      // that calcul_A22 adds with -tau.
      A22[i * n + j] -= M * cMoins * kappa / dt * s;
    }
}

void StokesElastiqueASGS::pressionSousSimplexe(const Cote& c, int s, const nuv::IntegSimplex& regle,
                                               std::vector<double>& psi) const
{
  const int np = regle.donneNbPoints();
  psi.assign(static_cast<std::size_t>(n * np), 0.0);
  for (int q = 0; q < np; ++q) {
    const double* lambda = regle.donnePoint(q);
    // The point's barycentric coordinates weight the values at the sub-simplex vertices: at a
    // triangle's centroid, values 1, 0.5 and 0 give 1.5 / 3 = 0.5.
    for (int v = 0; v < n; ++v)
      for (int j = 0; j < n; ++j) psi[j * np + q] += lambda[v] * c.pression[(s * n + v) * n + j];
  }
}

void StokesElastiqueASGS::calcul_A11()
{
  // eta is the viscosity integrated over the element, measure included, so no further factor is
  // applied here.
  TablesP1::blocVisqueux(d, grad.data(), eta, A11.data());
}

void StokesElastiqueASGS::calcul_A12()
{
  // integre_A12 adds into the block, once per sub-simplex, so it must start from zero on each
  // call.
  std::fill(A12.begin(), A12.end(), 0.0);
  if (heaviside) {
    integre_A12(*regleH, phiH.data(), chiMoins.data(), chiPlus.data(), mesure);
    return;
  }
  // A null weight means 0 in integre_A12 but 1 in integre_A22, so a pure side needs an explicit
  // array of ones here.
  const std::vector<double> un(static_cast<std::size_t>(regleA->donneNbPoints()), 1.0);
  if (!coupe) {
    integre_A12(*regleA, phiA.data(), cote < 0 ? un.data() : nullptr, cote < 0 ? nullptr : un.data(), mesure);
    return;
  }
  std::vector<double> psi;
  for (int s = 0; s < negatifs.nombre; ++s) {
    pressionSousSimplexe(negatifs, s, *regleA, psi);
    integre_A12(*regleA, psi.data(), un.data(), nullptr, negatifs.mesures[s]);
  }
  for (int s = 0; s < positifs.nombre; ++s) {
    pressionSousSimplexe(positifs, s, *regleA, psi);
    integre_A12(*regleA, psi.data(), nullptr, un.data(), positifs.mesures[s]);
  }
}

void StokesElastiqueASGS::calcul_A22()
{
  std::fill(A22.begin(), A22.end(), 0.0);
  if (heaviside) {
    integre_A22(*regleH, phiH.data(), chiMoins.data(), mesure);
  } else if (!coupe) {
    if (cote < 0) integre_A22(*regleB, phiB.data(), nullptr, mesure);
  } else {
    std::vector<double> psi;
    for (int s = 0; s < negatifs.nombre; ++s) {
      pressionSousSimplexe(negatifs, s, *regleB, psi);
      integre_A22(*regleB, psi.data(), nullptr, negatifs.mesures[s]);
    }
  }
  // Covers the full element in all three cases, even when the pressure functions are cut, with the
  // single tau that calcul_B2 also uses.
  TablesP1::ajouteLaplacien(d, grad.data(), -mesure * tau, A22.data());
}

void StokesElastiqueASGS::calcul_B1()
{
  const int np = regleB->donneNbPoints();
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < d; ++k) {
      double s = 0.0;
      for (int q = 0; q < np; ++q) s += regleB->donnePoids(q) * phiB[i * np + q] * fB[q * d + k];
      // The nodal load is already a vertex value, so it is added without quadrature or measure.
      B1[i * d + k] = mesure * s + (secondMembre ? charge[i * d + k] : 0.0);
    }
}

void StokesElastiqueASGS::calcul_B2()
{
  // The load that matches -tau (grad p, grad q): the pressure rows then hold
  // -tau (grad p - f, grad q), zero for a pressure that balances the force.
  const int np = regleB->donneNbPoints();
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int q = 0; q < np; ++q) {
      double gf = 0.0;
      for (int k = 0; k < d; ++k) gf += grad[i * d + k] * fB[q * d + k];
      s += regleB->donnePoids(q) * gf;
    }
    // Same tau, measure and sign as the Laplacian in calcul_A22; changing one without the other
    // breaks the balance described above.
    B2[i] = -tau * mesure * s;
  }
}

void StokesElastiqueASGS::calcul_a_loc()
{
  // Whichever of the matrix and the load is requested first fills the shared data.
  if (!donneesCalculees) calcul_donnees_element();
  // Each block follows the interface mode and the element's cut itself.
  calcul_A11();
  ajoute_bloc_a_loc(0, 0, A11.data(), 0, 0);
  calcul_A12();
  ajoute_bloc_a_loc(0, 1, A12.data(), 1, 0);
  calcul_A22();
  ajoute_bloc_a_loc(1, 1, A22.data(), 0, 0);
}

void StokesElastiqueASGS::calcul_b_loc()
{
  if (!donneesCalculees) calcul_donnees_element();
  calcul_B1();
  ajoute_bloc_b_loc(0, B1.data());
  calcul_B2();
  ajoute_bloc_b_loc(1, B2.data());
}

void enregistreStokesElastiqueASGS()
{
  // The static local is built on the first call, so further calls create no second prototype; it
  // is not deleted here.
  static StokesElastiqueASGS* prototype = new StokesElastiqueASGS(exemplaire);
  (void)prototype;
}
