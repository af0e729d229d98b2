/*
 * Builds, element by element, a small linear system for a nodal field: the base class contributes
 * diagonal terms, and the derived class first adds a gradient fit and a limiter. lireParametres
 * sizes the arrays through the virtual initialise, set_parametres zeroes the system and samples
 * the fields, and calcul_a_loc and calcul_b_loc then accumulate into it. Because the base's two
 * methods add without clearing, set_parametres must run before them for each element. The flag
 * surFace, set there, makes the later steps return at once and leaves a boundary row at zero.
 */
#include "solveurs/MinimisationNbNoeuds.h"

#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/TablesP1.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <cmath>
#include <cstdio>


const std::string MinimisationNbNoeuds::nomType = "MinimisationNbNoeuds";
const std::string MinimisationNbNoeudsLisse::nomType = "MinimisationNbNoeudsLisse";


// --- MinimisationNbNoeuds ---------------------------------------------------------

MinimisationNbNoeuds::MinimisationNbNoeuds(Exemplaire e) : SolveurLocal(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

MinimisationNbNoeuds::~MinimisationNbNoeuds() = default;

int MinimisationNbNoeuds::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int nb = TablesP1::lireNbChampsParametres(b);
  // Every process reads the same block: each says it, as it would for the
  // value sets it is handed.
  if (nb < nbParametresMinimum())
    ErreurFatalePartagee(true, "Une erreur est survenue ! Le nb de champs paramètre est incorrect !\n");
  // initialise is virtual, so this call also sizes the derived class's arrays when the object is a
  // MinimisationNbNoeudsLisse.
  return initialise(dimension, nbNoeuds, nb);
}

int MinimisationNbNoeuds::initialise(int dimension, int nbNoeuds, int nb)
{
  // Simplexes only: a triangle in dimension 2 has 3 nodes and passes, while a 4-node quadrilateral
  // is refused.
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
  for (std::vector<double>* t : {&u, &v0, &w, &K, &m, &inverseM}) t->assign(static_cast<std::size_t>(n), 0.0);
  initialise_a_b_loc();
  return 0;
}

int MinimisationNbNoeuds::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  const std::string& nom = donneNom();
  // n is still 0 on an object fresh from Clone, whose arrays stay empty until initialise has run.
  if (n == 0) ErreurFatale("Erreur : %s : solveur local sans parametres (lireParametres)\n", nom.c_str());
  initialise_a_b_loc();
  simplex = element;
  conditions = tab;
  surFace = TermesMinimisation::estLigneFace(element, n, d);
  // A boundary row leaves before the field count is checked and keeps the previous element's nodal
  // values, which the calcul methods do not read when surFace is set.
  if (surFace) return 0;
  if (nbChamps < nbParametresMinimum() || !valeurs) TermesMinimisation::refuseNbChamps();
  for (int i = 0; i < n; ++i) {
    u[i] = TermesMinimisation::auNoeud(valeurs[0], i);
    v0[i] = TermesMinimisation::auNoeud(valeurs[1], i);
    w[i] = TermesMinimisation::auNoeud(valeurs[2], i);
    // First part of K; the factor sigma^2 / N follows once those fields are read. With d = 2, u =
    // 2, sigma = 1 and N = 4, this gives -8 and the final K is -2.
    K[i] = -d * TermesMinimisation::puissance(u[i], d);
  }
  for (int i = 0; i < n; ++i) {
    m[i] = TermesMinimisation::auNoeud(valeurs[3], i);
    // A zero m gives an infinite inverse here without stopping; verifieDiviseurs tests m itself
    // before the inverse enters the system.
    inverseM[i] = 1.0 / m[i];
  }
  lambda = TermesMinimisation::auNoeud(valeurs[4], 0);
  sigma = TermesMinimisation::auNoeud(valeurs[5], 0);
  // Truncation makes 0.7 count as 0, so a fraction below one is refused like a true zero.
  N = TermesMinimisation::tronque(TermesMinimisation::auNoeud(valeurs[6], 0), nom, 6, "N");
  // N = 0 is refused when the system is computed.
  for (int i = 0; i < n; ++i) K[i] = N != 0 ? K[i] * (sigma * sigma / N) : 0.0;
  return 0;
}

void MinimisationNbNoeuds::verifieDiviseurs() const
{
  const std::string& nom = donneNom();
  for (int i = 0; i < n; ++i) TermesMinimisation::verifieNonNul(v0[i], nom, 1, "v0");
  for (int i = 0; i < n; ++i) TermesMinimisation::verifieNonNul(m[i], nom, 3, "m");
  TermesMinimisation::verifieNonNul(N, nom, 6, "N");
}

void MinimisationNbNoeuds::calcul_a_loc()
{
  if (surFace) return;
  verifieDiviseurs();
  // K is negative for positive u and N, so this subtraction raises the diagonal: K = -2, d = 2, v0
  // = 1 and m = 1 add 6.
  for (int i = 0; i < n; ++i) a_loc[i * n + i] -= K[i] * (d + 1) / TermesMinimisation::puissance(v0[i], d + 2) * inverseM[i];
  for (int i = 0; i < n; ++i) a_loc[i * n + i] += lambda * inverseM[i];
}

void MinimisationNbNoeuds::calcul_b_loc()
{
  if (surFace) return;
  verifieDiviseurs();
  // Comes from F'(v0) v0 - F(v0): the lambda v0 parts cancel and the K parts sum to d + 2, one
  // more than in the matrix. With K = -2, d = 2, v0 = 1 and m = 1 this adds 8, so with lambda = 0
  // the node moves from 1 to 8/6.
  for (int i = 0; i < n; ++i) b_loc[i] -= K[i] * (d + 2) / TermesMinimisation::puissance(v0[i], d + 1) * inverseM[i];
  for (int i = 0; i < n; ++i) b_loc[i] += lambda * w[i] * inverseM[i];
}

// --- MinimisationNbNoeudsLisse ----------------------------------------------------

MinimisationNbNoeudsLisse::MinimisationNbNoeudsLisse(Exemplaire e) : MinimisationNbNoeuds(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

MinimisationNbNoeudsLisse::~MinimisationNbNoeudsLisse() = default;

int MinimisationNbNoeudsLisse::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  // The base call reaches this class's initialise through virtual dispatch, so the arrays are
  // sized before the limiter reads its own setting.
  MinimisationNbNoeuds::lireParametres(dimension, nbNoeuds, b);
  limiteur.lit(b);
  return 0;
}

int MinimisationNbNoeudsLisse::initialise(int dimension, int nbNoeuds, int nb)
{
  // The base goes first because it sets d and n, on which the sizes below depend.
  MinimisationNbNoeuds::initialise(dimension, nbNoeuds, nb);
  centre.initialise(d, donneNom());
  H.assign(static_cast<std::size_t>(centre.Q * d), 0.0);
  G = H;
  normeH.assign(static_cast<std::size_t>(n), 0.0);
  normeG = normeH;
  kappa.assign(static_cast<std::size_t>(centre.Q), 0.0);
  return 0;
}

int MinimisationNbNoeudsLisse::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  const std::string& nom = donneNom();
  MinimisationNbNoeuds::set_parametres(element, nbChamps, valeurs, tab);
  if (surFace) return 0;
  mesure = centre.prepare(*element, nom);
  const int Q = centre.Q;
  thetaNul = false;
  TablesP1::valeursAuxPoints(*valeurs[7], *centre.regle, Q, d, nom, "H", H.data());
  TablesP1::valeursAuxPoints(*valeurs[8], *centre.regle, Q, d, nom, "G", G.data());
  beta.resize(static_cast<std::size_t>(Q));
  theta.resize(beta.size());
  sigmaQ.resize(beta.size());
  TablesP1::valeursAuxPoints(*valeurs[9], *centre.regle, Q, 1, nom, "beta", beta.data());
  TablesP1::valeursAuxPoints(*valeurs[12], *centre.regle, Q, 1, nom, "theta", theta.data());
  TablesP1::valeursAuxPoints(*valeurs[5], *centre.regle, Q, 1, nom, "sigma", sigmaQ.data());
  for (int q = 0; q < Q; ++q) {
    // A zero theta is noted instead of divided by; kappa gets 0 and verifieDiviseurs ends the run
    // later. sigma = 2, beta = 3 and theta = 4 give kappa = 1.5.
    thetaNul = thetaNul || theta[q] == 0.0;
    kappa[q] = theta[q] != 0.0 ? sigmaQ[q] * beta[q] / theta[q] : 0.0;
  }
  actif = false;
  for (int i = 0; i < n; ++i) {
    normeG[i] = TermesMinimisation::normeAuNoeud(valeurs[8], i, d);
    normeH[i] = TermesMinimisation::normeAuNoeud(valeurs[7], i, d);
    // Equality switches the term on, but calcul_b_loc limits a node only when G's norm is strictly
    // larger, so equal norms fit G unchanged. One such node is enough for the whole element.
    if (normeG[i] >= normeH[i]) actif = true;
  }
  double rho = 0.0;
  TablesP1::valeursAuxPoints(*valeurs[11], *centre.regle, 1, 1, nom, "rho", &rho);
  limiteur.prepare(n, valeurs[0], valeurs[2], rho, TermesMinimisation::auNoeud(valeurs[13], 0), TermesMinimisation::auNoeud(valeurs[10], 0), nom, 0);
  return 0;
}

void MinimisationNbNoeudsLisse::verifieDiviseurs() const
{
  MinimisationNbNoeuds::verifieDiviseurs();
  // The flag already records that some theta was zero, so 0.0 is passed to trigger the refusal
  // that names field 12.
  if (thetaNul) TermesMinimisation::verifieNonNul(0.0, donneNom(), 12, "theta");
  limiteur.verifie(donneNom(), 0);
}

void MinimisationNbNoeudsLisse::calcul_a_loc()
{
  if (surFace) return;
  verifieDiviseurs();
  if (actif) {
    // This loop assigns rather than adds, so it has to come before the limiter and the base terms,
    // or it would erase them.
    for (int i = 0; i < n; ++i)
      for (int j = i; j < n; ++j)
        a_loc[i * n + j] = a_loc[j * n + i] = mesure * centre.gradGrad(i, j, d, kappa.data());
  }
  limiteur.ajouteMatrice(a_loc, n, inverseM.data(), v0.data());
  MinimisationNbNoeuds::calcul_a_loc();
}

void MinimisationNbNoeudsLisse::calcul_b_loc()
{
  if (surFace) return;
  verifieDiviseurs();
  if (actif) {
    const int Q = centre.Q;
    for (int i = 0; i < n; ++i) {
      const bool limite = normeG[i] - normeH[i] > 0.0;
      double s = 0.0;
      for (int j = 0; j < d; ++j)
        for (int q = 0; q < Q; ++q) {
          const double gj = G[q * d + j], hj = H[q * d + j];
          // At a node over the limit, gj = -5 with hj = 2 gives t = -2, while gj = 1 with hj = 2
          // keeps 1.
          const double t = !limite ? gj : std::fabs(gj) > std::fabs(hj) ? (gj < 0.0 ? -hj : hj) : gj;
          s += centre.regle->donnePoids(q) * centre.grad[(i * d + j) * Q + q] * t * kappa[q];
        }
      b_loc[i] += s;
    }
    // Scales the whole of b_loc, hence its place before the limiter and the base terms, which must
    // stay free of the element measure.
    for (int i = 0; i < n; ++i) b_loc[i] *= mesure;
  }
  limiteur.ajouteSecondMembre(b_loc, n, inverseM.data(), v0.data());
  MinimisationNbNoeuds::calcul_b_loc();
}

void enregistreMinimisationNbNoeuds()
{
  static MinimisationNbNoeuds* prototype = new MinimisationNbNoeuds(exemplaire);
  (void)prototype;
}

void enregistreMinimisationNbNoeudsLisse()
{
  static MinimisationNbNoeudsLisse* prototype = new MinimisationNbNoeudsLisse(exemplaire);
  (void)prototype;
}
