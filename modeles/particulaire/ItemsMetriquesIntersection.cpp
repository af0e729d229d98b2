#include <petscsys.h>

#include "modeles/particulaire/ItemsMetriques.h"

#include "champs/ItemChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Matrice.h"
#include "modeles/ModeleDeChamps.h"
#include "utilitaires/Lapack.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace nuv {

namespace {

// Matrices of order d <= 3, row by row, on the stack.
constexpr int nMax = 9;

// r := sum over b of poids_b v_b v_b^T, v_b the rows of `v`.
void sommeProjecteurs(int d, const double* v, const double* poids, double* r)
{
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) {
      double s = 0.0;
      for (int b = 0; b < d; ++b) s += poids[b] * v[b * d + i] * v[b * d + j];
      r[i * d + j] = s;
    }
}

// v^T m v.
double formeQuadratique(int d, const double* m, const double* v)
{
  double s = 0.0;
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) s += v[i] * m[i * d + j] * v[j];
  return s;
}

} // namespace

ISIntersectionMetrique::ISIntersectionMetrique(ManagerDeFichier* bloc)
{
  methodeIntersection = lireEntier(*bloc, "Methode", 3);
  if (bloc->existeCle(std::string("Exposant")))
    bloc->lireCleFormatee(exposant, std::string("Exposant"));
  else if (methodeIntersection == 2)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Probleme dans ISIntersectionMetrique :\n\tLa methode 2 desiree necessite une cle Exposant!\n");
  if (!bloc->existeCle(std::string("NbChampParametre")))
    ErreurFatalePartagee(estProcesseurMaitre(), "ISIntersectionMetrique defini sans cle NbChampParametre!\n");
  bloc->lireCleFormatee(nbCoefficients, std::string("NbChampParametre"));
  // Without "Coefficients" every weight is 1; only the first two are used.
  if (bloc->existeCle(std::string("Coefficients")))
    coefficients = lireValeursCle<double>(*bloc, "Coefficients", nbCoefficients, nomClasse);
}

void ISIntersectionMetrique::prepare()
{
  if (nbEntrees() != 2)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : l'item %s attend 2 champs parametres (les deux metriques), il en a %zu\n",
                         nomClasse, nbEntrees());
  // The order comes from the first metric's views at every sweep: a 2D and
  // a 3D item may run in one process.
  const unsigned c = entree(0).getNbComposantes();
  const unsigned d = c == 1 ? 1 : c == 4 ? 2 : c == 9 ? 3 : 0;
  const auto refuse = [&](const char* quoi, std::size_t position, unsigned n) {
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : l'item %s : le champ %s %zu a %u composantes, il en faut %u (d x d, d de 1 a 3)\n",
                         nomClasse, quoi, position, n, d * d);
  };
  if (d == 0) refuse("parametre", 0, c);
  if (entree(1).getNbComposantes() != d * d) refuse("parametre", 1, entree(1).getNbComposantes());
  if (sortie(0).getNbComposantes() != d * d) refuse("solution", 0, sortie(0).getNbComposantes());
}

void ISIntersectionMetrique::elementsPropres(int d, double* a, double* valeurs) const
{
  // The row-major array is LAPACK's column-major transpose: its upper
  // triangle is our lower one, and its eigenvector columns are our rows.
  double travail[3 * 3];
  if (valeursPropresSymetriques(d, a, valeurs, true, travail, 3 * 3) != 0) {
    std::fprintf(stderr, "Erreur dans le calcul des vecteurs propres: dans ISIntersectionMetrique \n");
    std::fflush(stderr);
    ErreurFatale("Erreur : ISIntersectionMetrique : la decomposition en elements propres n'a pas converge\n");
  }
}

void ISIntersectionMetrique::puissance(int d, double* m, double x) const
{
  double valeurs[3];
  elementsPropres(d, m, valeurs);
  for (int b = 0; b < d; ++b) {
    valeurs[b] = std::pow(valeurs[b], x);
    // A negative eigenvalue under a fractional power, or zero under a
    // negative one: the metric was not positive definite.
    if (!std::isfinite(valeurs[b]))
      ErreurFatale("Erreur : ISIntersectionMetrique : une metrique n'est pas definie positive (puissance %g)\n", x);
  }
  double vecteurs[nMax];
  std::copy(m, m + d * d, vecteurs);
  sommeProjecteurs(d, vecteurs, valeurs, m);
}

void ISIntersectionMetrique::cholesky(int d, double* l) const
{
  if (!factoriseCholesky(l, d))
    ErreurFatale("Erreur : ISIntersectionMetrique : la premiere metrique n'est pas definie positive (methode %d)\n",
                 methodeIntersection);
}

void ISIntersectionMetrique::reductionSimultanee(int d, const double* m1, const double* m2, double* lw,
                                                 double* valeurs) const
{
  double l[nMax];
  std::copy(m1, m1 + d * d, l);
  cholesky(d, l);
  // x := L^-1 M2 by forward substitution, column by column; then
  // n := L^-1 x^T = L^-1 M2 L^-T, M2 being symmetric.
  double x[nMax], n[nMax];
  const auto descente = [&](const double* b, int pas, double* y) {
    for (int i = 0; i < d; ++i) {
      double s = b[i * pas];
      for (int k = 0; k < i; ++k) s -= l[i * d + k] * y[k * pas];
      y[i * pas] = s / l[i * d + i];
    }
  };
  for (int j = 0; j < d; ++j) descente(m2 + j, d, x + j);
  double xt[nMax];
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) xt[i * d + j] = x[j * d + i];
  for (int j = 0; j < d; ++j) descente(xt + j, d, n + j);
  // Rounding leaves n a little unsymmetric; the eigensolver reads one
  // triangle, so both are made equal.
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < i; ++j) n[i * d + j] = n[j * d + i] = 0.5 * (n[i * d + j] + n[j * d + i]);
  elementsPropres(d, n, valeurs);
  // Row b of lw: L w_b, the direction whose M1 and M2 lengths are 1 and l_b
  // expressed in the dual basis (P^-T with P = L^-T W).
  for (int b = 0; b < d; ++b)
    for (int i = 0; i < d; ++i) {
      double s = 0.0;
      for (int k = 0; k <= i; ++k) s += l[i * d + k] * n[b * d + k];
      lw[b * d + i] = s;
    }
}

void ISIntersectionMetrique::calcule()
{
  const ItemChamp& p0 = entree(0);
  const int d = p0.getNbComposantes() == 9 ? 3 : p0.getNbComposantes() == 4 ? 2 : 1;
  const int nn = d * d;
  double m1[nMax], m2[nMax], r[nMax] = {};
  std::copy(p0.getValeurs(), p0.getValeurs() + nn, m1);
  std::copy(entree(1).getValeurs(), entree(1).getValeurs() + nn, m2);
  const double c0 = coefficients.size() > 0 ? coefficients[0] : 1.0;
  const double c1 = coefficients.size() > 1 ? coefficients[1] : 1.0;

  switch (methodeIntersection) {
  case 1:
    for (int k = 0; k < nn; ++k) r[k] = (c0 * m1[k] + c1 * m2[k]) / (c0 + c1);
    break;
  case 2: {
    puissance(d, m1, exposant);
    puissance(d, m2, exposant);
    for (int k = 0; k < nn; ++k) r[k] = (c0 * m1[k] + c1 * m2[k]) / (c0 + c1);
    puissance(d, r, 1.0 / exposant);
    break;
  }
  case 3: {
    double lw[nMax], valeurs[3];
    reductionSimultanee(d, m1, m2, lw, valeurs);
    for (int b = 0; b < d; ++b) valeurs[b] = std::max(1.0, valeurs[b]);
    sommeProjecteurs(d, lw, valeurs, r);
    break;
  }
  case 4: {
    double lw[nMax], valeurs[3];
    reductionSimultanee(d, m1, m2, lw, valeurs);
    double facteur = valeurs[0];
    for (int b = 1; b < d; ++b) facteur = std::max({facteur, 1.0, valeurs[b]});
    for (int k = 0; k < nn; ++k) r[k] = facteur * m1[k];
    break;
  }
  case 5: {
    // Each metric's eigen-directions, each length the larger of the two.
    double r1[nMax], r2[nMax];
    const auto unilaterale = [&](const double* a, const double* b, double* res) {
      double e[nMax], valeurs[3];
      std::copy(a, a + nn, e);
      elementsPropres(d, e, valeurs);
      for (int q = 0; q < d; ++q) valeurs[q] = std::max(valeurs[q], formeQuadratique(d, b, e + q * d));
      sommeProjecteurs(d, e, valeurs, res);
    };
    unilaterale(m1, m2, r1);
    unilaterale(m2, m1, r2);
    for (int k = 0; k < nn; ++k) r[k] = (c0 * r1[k] + c1 * r2[k]) / (c0 + c1);
    break;
  }
  default:
    break;
  }
  std::copy(r, r + nn, sortie(0).getValeurs());
}

void enregistreISIntersectionMetrique() { enregistreItem<ISIntersectionMetrique>(); }

} // namespace nuv
