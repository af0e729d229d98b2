/*
 * Builds the element matrix and right-hand side of a weighted gradient projection on simplexes.
 * lireParametres checks the field count and initialise sizes the arrays; set_parametres then
 * caches the geometry, point values and nodal norms of one element. calcul_a_loc and calcul_b_loc
 * read that cache and do not depend on each other, but both need set_parametres to have run for
 * the current element. The flags surFace and w2Nul tell them to do nothing or to stop the run.
 */
#include "solveurs/LissageGradient.h"

#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/TablesP1.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <cmath>
#include <cstdio>

const std::string LissageGradient::nomType = "LissageGradient";

namespace {
const char* const messageNbChamps = "Erreur ! Le nombre de champs parametre ne correspond pas !\n";
}

LissageGradient::LissageGradient(Exemplaire e) : SolveurLocal(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

LissageGradient::~LissageGradient() = default;

int LissageGradient::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int nb = TablesP1::lireNbChampsParametres(b);
  // Every process reads the same block: each says it.
  if (nb < nbParametres) ErreurFatalePartagee(true, "%s", messageNbChamps);
  return initialise(dimension, nbNoeuds, nb);
}

int LissageGradient::initialise(int dimension, int nbNoeuds, int nb)
{
  if (dimension < 1 || dimension > 3 || nbNoeuds != dimension + 1)
    ErreurFatale("Erreur : %s : elements de %d sommets en dimension %d, des simplexes de %d sommets attendus\n",
                 nomType.c_str(), nbNoeuds, dimension, dimension + 1);
  d = dimension;
  n = nbNoeuds;
  setSymetrique(1);
  setBlockSize(1);
  setTaille(n, n);
  setEntite(0);
  alloue_a_b_loc();
  const std::vector<int> zeros(static_cast<std::size_t>(nb > 0 ? nb : 0), 0);
  setOptionsChamps(nb, zeros.data());
  centre.initialise(d, nomType);
  G0.assign(static_cast<std::size_t>(centre.Q * d), 0.0);
  G1 = G0;
  poids.assign(static_cast<std::size_t>(centre.Q), 0.0);
  m0.assign(static_cast<std::size_t>(n), 0.0);
  m1 = m0;
  initialise_a_b_loc();
  return 0;
}

int LissageGradient::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  if (!centre.regle) ErreurFatale("Erreur : %s : solveur local sans parametres (lireParametres)\n", nomType.c_str());
  initialise_a_b_loc();
  simplex = element;
  conditions = tab;
  surFace = TermesMinimisation::estLigneFace(element, n, d);
  // The cached values still belong to an earlier element at this point, which is why both calcul
  // methods test surFace first.
  if (surFace) return 0;
  if (nbChamps < nbParametres || !valeurs) ErreurFatale("%s", messageNbChamps);
  mesure = centre.prepare(*element, nomType);
  const int Q = centre.Q;
  TablesP1::valeursAuxPoints(*valeurs[0], *centre.regle, Q, d, nomType, "G0", G0.data());
  TablesP1::valeursAuxPoints(*valeurs[1], *centre.regle, Q, d, nomType, "G1", G1.data());
  // The one-point rule: w1 and w2 at the centroid.
  double w1 = 0.0, w2 = 0.0;
  TablesP1::valeursAuxPoints(*valeurs[4], *centre.regle, 1, 1, nomType, "w1", &w1);
  TablesP1::valeursAuxPoints(*valeurs[8], *centre.regle, 1, 1, nomType, "w2", &w2);
  // Refused when the system is computed (a boundary-face row computes none).
  w2Nul = w2 == 0.0;
  // One ratio serves all the points; with a zero w2 the division is skipped here and the refusal
  // comes later.
  for (int q = 0; q < Q; ++q) poids[q] = w2Nul ? 0.0 : w1 / w2;
  for (int i = 0; i < n; ++i) {
    m0[i] = TermesMinimisation::normeAuNoeud(valeurs[0], i, d);
    m1[i] = TermesMinimisation::normeAuNoeud(valeurs[1], i, d);
  }
  return 0;
}

void LissageGradient::calcul_a_loc()
{
  if (surFace) return;
  if (w2Nul) TermesMinimisation::verifieNonNul(0.0, nomType, 8, "w2");
  // There is no mass term: P1 gradients sum to zero over the nodes, so each row does too, and this
  // matrix alone leaves u free up to a constant.
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) a_loc[i * n + j] = a_loc[j * n + i] = mesure * centre.gradGrad(i, j, d, poids.data());
}

void LissageGradient::calcul_b_loc()
{
  if (surFace) return;
  if (w2Nul) TermesMinimisation::verifieNonNul(0.0, nomType, 8, "w2");
  const int Q = centre.Q;
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    // The test uses nodal norms, the limiting below works per component at the points. With d = 2
    // and constant G0 = (3, 4), G1 = (-6, 1), the norms are 5 and about 6.1, so the node counts
    // and g = (-3, 1).
    if (m1[i] - m0[i] > 0.0)
      for (int k = 0; k < d; ++k)
        for (int q = 0; q < Q; ++q) {
          const double g0 = G0[q * d + k], g1 = G1[q * d + k];
          const double g = std::fabs(g1) > std::fabs(g0) ? (g1 >= 0.0 ? g0 : -g0) : g1;
          s += centre.regle->donnePoids(q) * poids[q] * g * centre.grad[(i * d + k) * Q + q];
        }
    // Assigned, not added, so a repeated call gives the same vector.
    b_loc[i] = mesure * s;
  }
}

void enregistreLissageGradient()
{
  // Built once, on the first call. nomType must be constructed by then, so a static initialiser in
  // another source file must not call this.
  static LissageGradient* prototype = new LissageGradient(exemplaire);
  (void)prototype;
}
