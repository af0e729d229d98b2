/*
 * Extends a Stokes element with inertia: a mass term over the time step and convection, and in the
 * derived class a pressure mass and a transported phase as a third field. initialise picks the
 * matrix symmetry from newton, set_parametres samples the fields and folds the inertia sources
 * into the element's force values, and calcul_a_loc adds the matching blocks to the Stokes matrix.
 * The force values are overwritten in place, so set_parametres must be given fresh ones each time
 * it runs. The calcul methods then rely on the densities, velocities and gradients it stored.
 */
#include "solveurs/NavierStokesMini.h"

#include "champs/simplex/SimplexChamp.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "solveurs/TablesP1.h"
#include "solveurs/TermesFace.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/PasDeTemps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const std::string NavierStokesMini::nomType = "NavierStokesMini";
const std::string NavierStokesPhase::nomType = "NavierStokesPhase";

// --- NavierStokesMini ---------------------------------------------------------

NavierStokesMini::NavierStokesMini(Exemplaire e) : StokesMini(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

NavierStokesMini::NavierStokesMini(Exemplaire e, const std::string& nom) : StokesMini(e, nom) {}

NavierStokesMini::NavierStokesMini() = default;

NavierStokesMini::NavierStokesMini(ManagerDeFichier* bloc_) : StokesMini(bloc_)
{
  // The key is optional, and without it newton keeps its default. It is read in the constructor
  // because initialise, run later by lireParametres, chooses symmetry and solver settings from it.
  if (bloc_ && bloc_->existeCle("Newton")) bloc_->lireCleFormatee(newton, std::string("Newton"));
}

NavierStokesMini::NavierStokesMini(int dimension, int nbSommets, int parametres, int newton_) : newton(newton_)
{
  initialise(dimension, nbSommets, parametres);
}

NavierStokesMini::~NavierStokesMini() = default;

const std::string& NavierStokesMini::donneNom() const
{
  return nomType;
}

SolveurLocal* NavierStokesMini::CloneMDF(ManagerDeFichier* bloc_)
{
  return new NavierStokesMini(bloc_);
}

SolveurLocal* NavierStokesMini::Clone()
{
  // This is a default-constructed solver, not a copy: neither newton nor the sizes of the current
  // object are carried over.
  return new NavierStokesMini();
}

int NavierStokesMini::lireParametres(int dimension, int nbSommets, ManagerDeFichier* donnees)
{
  initialise(dimension, nbSommets, lireNbChampParametre(donnees));
  return 0;
}

void NavierStokesMini::initialise(int dimension, int nbSommets, int parametres)
{
  TablesP1::verifieNbChampsParametres(parametres, nbChampsLus());
  inverseDt = 0.0;
  // The parent comes before the allocations because they use d and n.
  StokesMini::initialise(dimension, nbSommets, parametres);
  forceBulleChamp.reset(creeSimplexChamp(1, d, n));
  if (!forceBulleChamp) ErreurFatale("Erreur : %s : pas d'ensemble de valeurs P1 vectoriel\n", donneNom().c_str());
  gradientVitesse.assign(static_cast<std::size_t>(d) * d, 0.0);
  convection.assign(static_cast<std::size_t>(n) * d, 0.0);
  initialiseQuadratureSecondMembre(1);
  // Newton puts the transport term in the matrix, where swapping i and j changes the value, so
  // symmetry is lost. Without it, the matrix gains a plain mass and convection goes to the
  // right-hand side, which keeps it symmetric.
  if (newton) {
    setSymetrique(0);
    setResolution(4, -1);
  } else {
    setSymetrique(1);
    setResolution(9, -1);
  }
  densites.assign(static_cast<std::size_t>(nbPointsR2), 0.0);
  iterePoints.assign(static_cast<std::size_t>(nbPointsR2) * d, 0.0);
  // Square block over the velocity unknowns, with row i * d + a and column j * d + b. A triangle
  // in dimension 2 has 6 of them, hence 36 entries.
  blocMasse.assign(static_cast<std::size_t>(n) * d * n * d, 0.0);
  std::vector<int> zeros(static_cast<std::size_t>(std::max(parametres, 0)), 0);
  setOptionsChamps(parametres, zeros.data());
}

int NavierStokesMini::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  // The Stokes part checks the list against NbChampParametre (at least 6)
  // and maps the gradients the convection needs.
  StokesMini::set_parametres(simplex, nbChamps, valeurs, tab);
  for (int f = 2; f < 6; ++f)
    if (!valeurs[f]) ErreurFatale("Erreur : %s : pas de valeurs pour le champ parametre %d\n", donneNom().c_str(), f);
  std::vector<double> v;
  evalueAuNoeud(valeurs[5], 0, 1, v);
  verifiePasDeTemps(v[0], donneNom(), 5, true);
  // A step of 0.01 gives 100. A step of 0 gives 0, which removes the time term from both the
  // matrix and the force instead of dividing by zero.
  inverseDt = v[0] != 0.0 ? 1.0 / v[0] : 0.0;
  for (int q = 0; q < nbPointsR2; ++q) {
    evalueEnPoint(valeurs[4], R2->donnePoint(q), 1, v);
    densites[q] = v[0];
  }

  // Velocity gradient (P0) and the convective term at the nodes, of the
  // iterate with Newton, of the previous velocity without.
  const SimplexChamp* transport = valeurs[newton ? 2 : 3];
  std::vector<double> noeuds(static_cast<std::size_t>(n) * d);
  for (int i = 0; i < n; ++i) {
    evalueAuNoeud(transport, i, d, v);
    std::copy_n(v.begin(), d, noeuds.begin() + static_cast<long>(i) * d);
  }
  // Entry (a, b) is du_a/dx_b, the sum over nodes of the nodal velocity times the shape gradient.
  // Linear shape functions have constant gradients, so point 0 stands for the whole element.
  for (int a = 0; a < d; ++a)
    for (int b = 0; b < d; ++b) {
      double s = 0.0;
      for (int i = 0; i < n; ++i) s += noeuds[static_cast<std::size_t>(i) * d + a] * gradient(i, b, 0);
      gradientVitesse[static_cast<std::size_t>(a) * d + b] = s;
    }
  // Node i gets the gradient times its own velocity. With rows (2, 0) and (0, -2) and a velocity
  // of (3, 1), the result is (6, -2).
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < d; ++a) {
      double s = 0.0;
      for (int b = 0; b < d; ++b)
        s += gradientVitesse[static_cast<std::size_t>(a) * d + b] * noeuds[static_cast<std::size_t>(i) * d + b];
      convection[static_cast<std::size_t>(i) * d + a] = s;
    }
  // The iterate at the rule points serves the transport term of the matrix, which calcul_a_loc
  // skips without Newton.
  if (newton)
    for (int q = 0; q < nbPointsR2; ++q) {
      evalueEnPoint(valeurs[2], R2->donnePoint(q), d, v);
      std::copy_n(v.begin(), d, iterePoints.begin() + static_cast<long>(q) * d);
    }

  // The total force, rewritten in place in the element's force values.
  auto* f = dynamic_cast<SimplexChampDefaut*>(valeurs[1]);
  // The cast also yields null for a missing field, so this one test covers both an absent force
  // and one of another type.
  if (!f) ErreurFatale("Erreur : %s : le champ de force (parametre 1) n'est pas modifiable\n", donneNom().c_str());
  const int nbForce = f->donneNbNoeudsStockes();
  // A P1 or P0 force: its nodes are the element's vertices or one value.
  if (nbForce < 1 || nbForce > n)
    ErreurFatale("Erreur : %s : le champ de force (parametre 1) a %d noeuds sur un element de %d sommets\n",
                 donneNom().c_str(), nbForce, n);
  // Density is read node by node when its value set has as many nodes as the force; otherwise the
  // value at node 0 serves the whole element.
  const bool densiteNodale = valeurs[4]->getNbNoeuds() == f->getNbNoeuds();
  std::vector<double> rho(static_cast<std::size_t>(n)), ancienne(static_cast<std::size_t>(n) * d);
  for (int i = 0; i < n; ++i) {
    evalueAuNoeud(valeurs[4], densiteNodale ? i : 0, 1, v);
    rho[i] = v[0];
    // The time derivative needs the previous velocity in both modes, so field 3 is read here even
    // when convection was built from the iterate.
    evalueAuNoeud(valeurs[3], i, d, v);
    std::copy_n(v.begin(), d, ancienne.begin() + static_cast<long>(i) * d);
  }
  // The bubble carries no mass in its block: it is loaded with the force
  // without the time-derivative source, rho f, less the explicit convection
  // rho (u_old . grad) u_old without Newton (as NavierStokesTest's bubble).
  // At rest this is rho f, the load that keeps a pressure balancing the
  // force exact, as in StokesMini.
  for (int i = 0; i < n; ++i) {
    double* bi = forceBulleChamp->getValeursNoeud(i);
    // A force with a single value is reused for each vertex through the min. This loop has to run
    // before the rewrite below, because it needs the force as it was given.
    const double* fi = f->getValeursNoeud(std::min(i, nbForce - 1));
    for (int a = 0; a < d; ++a)
      bi[a] = rho[i] * (fi[a] - (newton ? 0.0 : convection[static_cast<std::size_t>(i) * d + a]));
  }
  // Newton replaces (u . grad) u by (u_k . grad) u + (u . grad) u_k - (u_k . grad) u_k. The first
  // two parts go in the matrix and the last changes sign on its way to the right-hand side, hence
  // +1. Without Newton the explicit term is simply moved across, hence -1.
  const double signe = newton ? 1.0 : -1.0;
  for (int i = 0; i < nbForce; ++i) {
    double* fi = f->getValeursNoeud(i);
    for (int a = 0; a < d; ++a) {
      const std::size_t ia = static_cast<std::size_t>(i) * d + a;
      // With density 2, force 3, old velocity 1, inverseDt 2 and convection 4, this gives 6 + 4 -
      // 8 = 2 without Newton and 18 with it. A second pass over the same values would multiply the
      // result by the density again.
      fi[a] = rho[i] * fi[a] + rho[i] * ancienne[ia] * inverseDt + signe * rho[i] * convection[ia];
    }
  }
  // A borrowed pointer: forceBulleChamp keeps ownership, and the values stay valid until
  // initialise replaces them.
  forceBulle = forceBulleChamp.get();
  forceEvaluee = nullptr;
  return 0;
}

void NavierStokesMini::calcul_a_loc()
{
  StokesMini::calcul_a_loc();
  const int nd = n * d;
  std::fill(blocMasse.begin(), blocMasse.end(), 0.0);
  for (int q = 0; q < nbPointsR2; ++q) {
    const double wq = R2->donnePoids(q) * densites[q] * mesure;
    for (int i = 0; i < n; ++i) {
      const double Ni = N2[static_cast<std::size_t>(i) * nbPointsR2 + q];
      for (int j = 0; j < n; ++j) {
        const double Nj = N2[static_cast<std::size_t>(j) * nbPointsR2 + q];
        const double masse = wq * Ni * Nj;
        // Mass couples a velocity component with itself alone, so the same index k appears in row
        // and column.
        for (int k = 0; k < d; ++k) blocMasse[static_cast<std::size_t>(i * d + k) * nd + j * d + k] += inverseDt * masse;
        if (!newton) continue;
        // rho N_i (u_k . grad N_j) delta_ab + rho N_i N_j du_a/dx_b.
        double transport = 0.0;
        // This is u_k . grad N_j at the rule point, with j the unknown's node. Exchanging the
        // roles of i and j here would transpose the convection.
        for (int b = 0; b < d; ++b) transport += iterePoints[static_cast<std::size_t>(q) * d + b] * gradient(j, b, 0);
        for (int a = 0; a < d; ++a) {
          blocMasse[static_cast<std::size_t>(i * d + a) * nd + j * d + a] += wq * Ni * transport;
          // The gradient part couples different velocity components: row a and column b take
          // du_a/dx_b, so the full d by d sub-block is filled.
          for (int b = 0; b < d; ++b)
            blocMasse[static_cast<std::size_t>(i * d + a) * nd + j * d + b] +=
                masse * gradientVitesse[static_cast<std::size_t>(a) * d + b];
        }
      }
    }
  }
  // The finished block is added to the velocity-velocity position, on top of the Stokes terms
  // computed at the start.
  ajoute_bloc_a_loc(0, 0, blocMasse.data(), 0, 0);
}

int NavierStokesMini::calcul_b_loc_neumann()
{
  TermesFace::ajoutePressionImposee(*element, conditions, d, blockSize, *Rf, Nf.data(), false, b_loc, 2);
  return 0;
}

// --- NavierStokesPhase --------------------------------------------------------

NavierStokesPhase::NavierStokesPhase(Exemplaire e) : NavierStokesMini(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

NavierStokesPhase::NavierStokesPhase() = default;

NavierStokesPhase::NavierStokesPhase(ManagerDeFichier* bloc_) : NavierStokesMini(bloc_) {}

NavierStokesPhase::NavierStokesPhase(int dimension, int nbSommets, int parametres, int newton_)
{
  // newton is assigned before initialise because the sizing reads it. The base is
  // default-constructed, so its own sizing constructor does not run first.
  newton = newton_;
  initialise(dimension, nbSommets, parametres);
}

NavierStokesPhase::~NavierStokesPhase() = default;

const std::string& NavierStokesPhase::donneNom() const
{
  return nomType;
}

SolveurLocal* NavierStokesPhase::CloneMDF(ManagerDeFichier* bloc_)
{
  return new NavierStokesPhase(bloc_);
}

SolveurLocal* NavierStokesPhase::Clone()
{
  return new NavierStokesPhase();
}

int NavierStokesPhase::lireParametres(int dimension, int nbSommets, ManagerDeFichier* donnees)
{
  initialise(dimension, nbSommets, lireNbChampParametre(donnees));
  return 0;
}

void NavierStokesPhase::initialise(int dimension, int nbSommets, int parametres)
{
  // The base settings come first and are then replaced: the layout, the allocation, the symmetry
  // and the resolution below have to be the last word.
  NavierStokesMini::initialise(dimension, nbSommets, parametres);
  const int composantes_[3] = {d, 1, 1};
  // Velocity, pressure and phase make d + 2 unknowns per node. In dimension 2 that is 4, so a
  // triangle has a 12 by 12 matrix, larger than velocity and pressure alone need, and the arrays
  // are allocated anew.
  setChamps(3, composantes_);
  setBlockSize(d + 2);
  setTaille(n, n);
  alloue_a_b_loc();
  // Phase convection is not symmetric even without Newton, so the symmetric choice the base may
  // have made cannot stand.
  setSymetrique(0);
  setResolution(4, -1);
  vitesseAncienne.assign(static_cast<std::size_t>(nbPointsR2) * d, 0.0);
  phaseAncienne.assign(static_cast<std::size_t>(nbPointsR2), 0.0);
  coefficientPression.assign(static_cast<std::size_t>(nbPointsR2), 0.0);
  W.assign(static_cast<std::size_t>(n) * nbPointsR2, 0.0);
  blocPhase.assign(static_cast<std::size_t>(n) * n, 0.0);
}

int NavierStokesPhase::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  NavierStokesMini::set_parametres(simplex, nbChamps, valeurs, tab);
  for (int f = 7; f < 9; ++f)
    if (!valeurs[f]) ErreurFatale("Erreur : %s : pas de valeurs pour le champ parametre %d\n", donneNom().c_str(), f);
  std::vector<double> v;
  // Field 9 is optional: it must be supplied, declared in the parameter count and non-null.
  // Otherwise the bubble viscosity is left untouched here.
  if (nbChamps > 9 && nbParametres > 9 && valeurs[9]) {
    evalueAuNoeud(valeurs[9], 0, 1, v);
    setViscositeBulle(v[0]);
  }
  for (int q = 0; q < nbPointsR2; ++q) {
    const double* lambda = R2->donnePoint(q);
    // The phase is carried by the previous velocity even with Newton, so its equation stays linear
    // and this class adds no phase-velocity block.
    evalueEnPoint(valeurs[3], lambda, d, v);
    std::copy_n(v.begin(), d, vitesseAncienne.begin() + static_cast<long>(q) * d);
    evalueEnPoint(valeurs[7], lambda, 1, v);
    phaseAncienne[q] = v[0];
    evalueEnPoint(valeurs[8], lambda, 1, v);
    coefficientPression[q] = v[0];
  }

  // Upwind weights: N_i + (u_old . grad N_i) / (|u_old|_1 s), s the mean
  // l1 norm of the element gradients; plain N_i where the velocity is zero.
  double s = 0.0;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < d; ++k) s += std::fabs(gradient(i, k, 0));
  s /= n;
  for (int q = 0; q < nbPointsR2; ++q) {
    const double* u = vitesseAncienne.data() + static_cast<std::size_t>(q) * d;
    double a = 0.0;
    for (int k = 0; k < d; ++k) a += std::fabs(u[k]);
    for (int i = 0; i < n; ++i) {
      double c = 0.0;
      for (int k = 0; k < d; ++k) c += u[k] * gradient(i, k, 0);
      const std::size_t iq = static_cast<std::size_t>(i) * nbPointsR2 + q;
      // For shape gradients (-1, -1), (1, 0) and (0, 1), s is 4/3. A velocity of (3, 0) gives a =
      // 3 and shifts of -0.75, 0.75 and 0, favouring the downstream node. The shifts sum to zero
      // because the shape gradients do, so the weights still sum to one. The test on a * s avoids
      // dividing by zero at rest.
      W[iq] = N2[iq] + (a * s != 0.0 ? c / (a * s) : 0.0);
    }
  }
  return 0;
}

void NavierStokesPhase::calcul_a_loc()
{
  NavierStokesMini::calcul_a_loc();
  // Pressure mass, weighted by the pressure coefficient.
  std::fill(blocPhase.begin(), blocPhase.end(), 0.0);
  // The contribution is subtracted, so a positive coefficient makes the pressure diagonal more
  // negative. A zero coefficient leaves the pressure block as the base computed it.
  for (int q = 0; q < nbPointsR2; ++q)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        blocPhase[static_cast<std::size_t>(i) * n + j] -= mesure * R2->donnePoids(q) * coefficientPression[q] *
                                                          N2[static_cast<std::size_t>(i) * nbPointsR2 + q] *
                                                          N2[static_cast<std::size_t>(j) * nbPointsR2 + q];
  ajoute_bloc_a_loc(1, 1, blocPhase.data(), 0, 0);
  // Phase: plain mass over the step and upwind-weighted convection.
  std::fill(blocPhase.begin(), blocPhase.end(), 0.0);
  // blocPhase is shared with the pressure term, which is why it was copied into a_loc and cleared
  // before this loop.
  for (int q = 0; q < nbPointsR2; ++q) {
    const double wq = mesure * R2->donnePoids(q);
    const double* u = vitesseAncienne.data() + static_cast<std::size_t>(q) * d;
    for (int j = 0; j < n; ++j) {
      double transport = 0.0;
      for (int k = 0; k < d; ++k) transport += u[k] * gradient(j, k, 0);
      // The time term is tested with plain N2 and the convection with W. calcul_b_loc repeats the
      // plain weighting, so changing one side alone would alter a phase at rest.
      for (int i = 0; i < n; ++i) {
        const std::size_t iq = static_cast<std::size_t>(i) * nbPointsR2 + q;
        blocPhase[static_cast<std::size_t>(i) * n + j] +=
            wq * (inverseDt * N2[iq] * N2[static_cast<std::size_t>(j) * nbPointsR2 + q] + W[iq] * transport);
      }
    }
  }
  // Position 2 is the phase, following the order given to setChamps: velocity 0, pressure 1, phase
  // 2.
  ajoute_bloc_a_loc(2, 2, blocPhase.data(), 0, 0);
}

void NavierStokesPhase::calcul_b_loc()
{
  NavierStokesMini::calcul_b_loc();
  std::vector<double> phase(static_cast<std::size_t>(n), 0.0);
  // The old phase is weighted by the same rule, shape functions and inverseDt as the mass in
  // calcul_a_loc. With zero velocity both sides then match and a linear phase is returned
  // unchanged; with inverseDt = 0 this load vanishes.
  for (int q = 0; q < nbPointsR2; ++q)
    for (int i = 0; i < n; ++i)
      phase[i] += mesure * inverseDt * R2->donnePoids(q) * N2[static_cast<std::size_t>(i) * nbPointsR2 + q] *
                  phaseAncienne[q];
  ajoute_bloc_b_loc(2, phase.data());
}

void enregistreNavierStokesMini()
{
  // On the heap and never freed: the registry keeps the prototype.
  static NavierStokesMini* prototype = new NavierStokesMini(exemplaire);
  (void)prototype;
}

void enregistreNavierStokesPhase()
{
  // The local static creates the prototype on the first call, and later calls do not build
  // another.
  static NavierStokesPhase* prototype = new NavierStokesPhase(exemplaire);
  (void)prototype;
}
