/*
 * Computes the element system of one Newton step for a nodal equation, combined with a Galerkin
 * gradient fit, and a variant that adds limiter terms. set_parametres evaluates the fields and the
 * coefficients K and L, and defers the zero-divisor checks to verifieDiviseurs, which both calcul
 * methods run first. Those methods add to a_loc and b_loc and then scale them in place, so each
 * must run at most once after a set_parametres call. The variant relies on this: it adds its own
 * terms, then calls the base method.
 */
#include "solveurs/MinimisationErreur.h"

#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/TablesP1.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <cstdio>


const std::string MinimisationErreur::nomType = "MinimisationErreur";
const std::string MinimisationErreurLisse::nomType = "MinimisationErreurLisse";


// --- MinimisationErreur -----------------------------------------------------------

MinimisationErreur::MinimisationErreur(Exemplaire e) : SolveurLocal(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

MinimisationErreur::~MinimisationErreur() = default;

int MinimisationErreur::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int nb = TablesP1::lireNbChampsParametres(b);
  // Every process reads the same block: each says it, as it would for the
  // value sets it is handed.
  if (nb < nbParametresMinimum())
    ErreurFatalePartagee(true, "Une erreur est survenue ! Le nb de champs paramètre est incorrect !\n");
  return initialise(dimension, nbNoeuds, nb);
}

int MinimisationErreur::initialise(int dimension, int nbNoeuds, int nb)
{
  if (dimension < 1 || dimension > 3 || nbNoeuds != dimension + 1)
    ErreurFatale("Erreur : %s : elements de %d sommets en dimension %d, des simplexes de %d sommets attendus\n",
                 donneNom().c_str(), nbNoeuds, dimension, dimension + 1);
  d = dimension;
  n = nbNoeuds;
  setSymetrique(1);
  setBlockSize(1);
  setTaille(n, n);
  setEntite(0);
  alloue_a_b_loc();
  const std::vector<int> zeros(static_cast<std::size_t>(nb > 0 ? nb : 0), 0);
  setOptionsChamps(nb, zeros.data());
  centre.initialise(d, donneNom());
  const auto nn = static_cast<std::size_t>(n);
  for (std::vector<double>* t : {&u, &v0, &w, &m, &inverseM, &K, &L}) t->assign(nn, 0.0);
  for (std::vector<double>* t : {&gamma, &eta, &c}) t->assign(static_cast<std::size_t>(centre.Q), 0.0);
  g.assign(static_cast<std::size_t>(centre.Q * d), 0.0);
  initialise_a_b_loc();
  return 0;
}

int MinimisationErreur::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  const std::string& nom = donneNom();
  if (!centre.regle) ErreurFatale("Erreur : %s : solveur local sans parametres (lireParametres)\n", nom.c_str());
  initialise_a_b_loc();
  simplex = element;
  conditions = tab;
  surFace = TermesMinimisation::estLigneFace(element, n, d);
  if (surFace) return 0;
  if (nbChamps < nbParametresMinimum() || !valeurs) TermesMinimisation::refuseNbChamps();
  mesure = centre.prepare(*element, nom);

  for (int i = 0; i < n; ++i) {
    m[i] = TermesMinimisation::auNoeud(valeurs[5], i);
    // A zero m gives a non-finite value here; verifieDiviseurs stops the run before it enters a
    // system.
    inverseM[i] = 1.0 / m[i];
  }
  N = TermesMinimisation::tronque(TermesMinimisation::auNoeud(valeurs[3], 0), nom, 3, "N");
  // Truncation can itself create the zero: E = 0.7 becomes 0, which verifieDiviseurs refuses
  // later.
  E = TermesMinimisation::tronque(TermesMinimisation::auNoeud(valeurs[9], 0), nom, 9, "E");
  alpha = TermesMinimisation::auNoeud(valeurs[6], 0);
  gamma0 = TermesMinimisation::auNoeud(valeurs[8], 0);
  const int Q = centre.Q;
  TablesP1::valeursAuxPoints(*valeurs[4], *centre.regle, Q, d, nom, "g", g.data());
  TablesP1::valeursAuxPoints(*valeurs[8], *centre.regle, Q, 1, nom, "gamma", gamma.data());
  TablesP1::valeursAuxPoints(*valeurs[7], *centre.regle, Q, 1, nom, "eta", eta.data());
  TablesP1::valeursAuxPoints(*valeurs[10], *centre.regle, Q, 1, nom, "c", c.data());
  // Dividing twice stays in double, whereas E * E would be an int product that can overflow.
  C = alpha * gamma0 * gamma0 / E / E;
  for (int i = 0; i < n; ++i) {
    u[i] = TermesMinimisation::auNoeud(valeurs[0], i);
    v0[i] = TermesMinimisation::auNoeud(valeurs[1], i);
    w[i] = TermesMinimisation::auNoeud(valeurs[2], i);
    // With d = 2, C = 0.5, u = 2 and N = 3, K = -0.5 * 2 * 16 = -16 and L = 0.5 * 2 * 4 * 3 = 12.
    K[i] = -C * d * TermesMinimisation::puissance(u[i], 2 * d);
    L[i] = C * d * TermesMinimisation::puissance(u[i], d) * N;
  }
  return 0;
}

void MinimisationErreur::verifieDiviseurs() const
{
  const std::string& nom = donneNom();
  for (int i = 0; i < n; ++i) TermesMinimisation::verifieNonNul(m[i], nom, 5, "m");
  TermesMinimisation::verifieNonNul(E, nom, 9, "E");
  for (int q = 0; q < centre.Q; ++q) TermesMinimisation::verifieNonNul(c[q], nom, 10, "c");
  for (int i = 0; i < n; ++i) TermesMinimisation::verifieNonNul(v0[i], nom, 1, "v0");
}

void MinimisationErreur::calcul_a_loc()
{
  if (surFace) return;
  verifieDiviseurs();
  const int Q = centre.Q;
  kappa.resize(static_cast<std::size_t>(Q));
  for (int q = 0; q < Q; ++q) kappa[q] = gamma[q] * eta[q] / c[q];
  // Added to what a derived element put there; the lower triangle comes
  // from the upper one, and the measure scales everything so far.
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) a_loc[i * n + j] += centre.gradGrad(i, j, d, kappa.data());
  // This overwrites the lower triangle, so a derived class must put its off-diagonal terms in the
  // upper one or lose them.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < i; ++j) a_loc[i * n + j] = a_loc[j * n + i];
  // The scaling has to come before the nodal terms below, which carry 1/m and no measure.
  for (int k = 0; k < n * n; ++k) a_loc[k] *= mesure;
  for (int i = 0; i < n; ++i) a_loc[i * n + i] += 1.0 * inverseM[i];
  for (int i = 0; i < n; ++i) {
    // These two lines finish the diagonal F'(v0): differentiating v^-(2d+1) brings down -(2d+1)
    // and gives the power 2d+2. For d = 2 they subtract 5 K / v0^6 and 3 L / v0^4, each divided by
    // m.
    a_loc[i * n + i] -= K[i] * (2 * d + 1) / TermesMinimisation::puissance(v0[i], 2 * d + 2) * inverseM[i];
    a_loc[i * n + i] -= L[i] * (d + 1) / TermesMinimisation::puissance(v0[i], d + 2) * inverseM[i];
  }
}

void MinimisationErreur::calcul_b_loc()
{
  if (surFace) return;
  verifieDiviseurs();
  const int Q = centre.Q;
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int j = 0; j < d; ++j)
      for (int q = 0; q < Q; ++q)
        s += centre.regle->donnePoids(q) * centre.grad[(i * d + j) * Q + q] * gamma[q] * g[q * d + j] * eta[q] / c[q];
    b_loc[i] += s;
  }
  for (int i = 0; i < n; ++i) b_loc[i] *= mesure;
  for (int i = 0; i < n; ++i) b_loc[i] += w[i] * inverseM[i];
  for (int i = 0; i < n; ++i) {
    // In F'(v0) v0 - F(v0) the bare v0 cancels, leaving w, and each factor gains one: 2d+1 becomes
    // 2(d+1) and d+1 becomes d+2. For d = 2 that subtracts 6 K / v0^5 and 4 L / v0^3, each divided
    // by m.
    b_loc[i] -= 2.0 * K[i] * (d + 1) / TermesMinimisation::puissance(v0[i], 2 * d + 1) * inverseM[i];
    b_loc[i] -= L[i] * (d + 2) / TermesMinimisation::puissance(v0[i], d + 1) * inverseM[i];
  }
}

// --- MinimisationErreurLisse ------------------------------------------------------

MinimisationErreurLisse::MinimisationErreurLisse(Exemplaire e) : MinimisationErreur(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

int MinimisationErreurLisse::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  // The base compares the count with the virtual nbParametresMinimum, so 18 is required here, not
  // 11.
  MinimisationErreur::lireParametres(dimension, nbNoeuds, b);
  limiteur.lit(b);
  return 0;
}

int MinimisationErreurLisse::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  // Must come first: it sets surFace and n, prepares the rule, and its count check is what allows
  // indices 14, 15 and 17 below.
  MinimisationErreur::set_parametres(element, nbChamps, valeurs, tab);
  if (surFace) return 0;
  double rho = 0.0;
  TablesP1::valeursAuxPoints(*valeurs[15], *centre.regle, 1, 1, donneNom(), "rho", &rho);
  limiteur.prepare(n, valeurs[0], valeurs[2], rho, TermesMinimisation::auNoeud(valeurs[17], 0), TermesMinimisation::auNoeud(valeurs[14], 0), donneNom(), 0);
  return 0;
}

void MinimisationErreurLisse::verifieDiviseurs() const
{
  MinimisationErreur::verifieDiviseurs();
  limiteur.verifie(donneNom(), 0);
}

void MinimisationErreurLisse::calcul_a_loc()
{
  if (surFace) return;
  // Has to precede the limiter, which receives inverseM and v0. The base method then repeats the
  // same checks on unchanged values.
  verifieDiviseurs();
  limiteur.ajouteMatrice(a_loc, n, inverseM.data(), v0.data());
  MinimisationErreur::calcul_a_loc();
}

void MinimisationErreurLisse::calcul_b_loc()
{
  if (surFace) return;
  verifieDiviseurs();
  limiteur.ajouteSecondMembre(b_loc, n, inverseM.data(), v0.data());
  // The base scales b_loc by the measure before adding its nodal terms, so limiter terms added
  // after this call would miss that factor.
  MinimisationErreur::calcul_b_loc();
}

void enregistreMinimisationErreur()
{
  static MinimisationErreur* prototype = new MinimisationErreur(exemplaire);
  (void)prototype;
}

void enregistreMinimisationErreurLisse()
{
  // Built once, on the first call, and kept in a static pointer; nomType must already be
  // constructed by then.
  static MinimisationErreurLisse* prototype = new MinimisationErreurLisse(exemplaire);
  (void)prototype;
}
