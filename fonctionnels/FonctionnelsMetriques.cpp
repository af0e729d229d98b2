#include <petscsys.h>

#include "fonctionnels/FonctionnelsMetriques.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "utilitaires/Lapack.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace nuv {

namespace {
namespace ssfMetriques {

// A value set must hold `attendu` components (at least, or exactly for a
// tensor) for what the class reads: fewer would read past it.
void exigeComposantes(const SimplexChampDefaut& jeu, int attendu, bool exactement, const char* classe, int position)
{
  const int n = jeu.donneTailleBloc();
  if (exactement ? n != attendu : n < attendu)
    ErreurFatale("Erreur : le fonctionnel %s attend %s%d composantes au champ parametre %d, il en a %d\n", classe,
                 exactement ? "" : "au moins ", attendu, position, n);
}

// A node set read at the element's n vertices holds them all (an element set
// gives its one value at every vertex).
void exigeNoeuds(const SimplexChampDefaut& jeu, int n, const char* classe, int position)
{
  const int noeuds = jeu.donneNbNoeudsStockes();
  if (noeuds != 1 && noeuds < n)
    ErreurFatale("Erreur : le fonctionnel %s lit %d noeuds du champ parametre %d, qui en a %d\n", classe, n, position,
                 noeuds);
}

// Triangles and tetrahedra: the shape-function gradients and the constants
// of the estimators exist for them only.
int dimensionTriangleOuTetraedre(const Simplex& s, const char* classe)
{
  const int d = s.getDimension();
  if ((d != 2 && d != 3) || s.getNbNoeuds() != d + 1)
    ErreurFatale("Erreur : le fonctionnel %s ne traite que les triangles et les tetraedres (dimension %d, %d noeuds)\n",
                 classe, d, s.getNbNoeuds());
  return d;
}

// Measure of the regular element of unit edge.
double mesureRegulier(int d) { return d == 2 ? std::sqrt(3.0) / 4.0 : std::sqrt(2.0) / 12.0; }

// The eigen decomposition of the symmetric d x d matrix `a` (row by row, its
// lower triangle read): eigenvalues upwards, eigenvector k at a[d k ...].
// The row-major array is the column-major transpose LAPACK reads, so its
// columns of eigenvectors are our rows.
bool elementsPropres(int d, double* a, double* valeurs)
{
  double travail[3 * 3 - 1];
  return valeursPropresSymetriques(d, a, valeurs, true, travail, 3 * d - 1) == 0;
}

// The symmetric square root U of the symmetric positive d x d matrix B
// (row by row) whose determinant's root is `racineDet`, into U. In 2D, U =
// (B + sqrt(det B) I) / sqrt(tr B + 2 sqrt(det B)). In 3D, from the
// invariants i1, i2, i3 of U (its eigenvalues being the roots of B's),
// Cayley-Hamilton gives U^3 - i1 U^2 + i2 U - i3 I = 0 with U^2 = B, so
// U = (B + i2 I)^-1 (i1 B + i3 I); B's eigenvalues come from the
// trigonometric solution of its characteristic cubic.
void racineSymetrique(int d, const double* B, double racineDet, double* U)
{
  if (d == 1) {
    U[0] = std::sqrt(std::fabs(B[0]));
    return;
  }
  if (d == 2) {
    const double t = std::sqrt(B[0] + B[3] + 2.0 * racineDet);
    U[0] = (B[0] + racineDet) / t;
    U[1] = B[1] / t;
    U[2] = B[2] / t;
    U[3] = (B[3] + racineDet) / t;
    return;
  }
  const double q = (B[0] + B[4] + B[8]) / 3.0;
  const double horsDiagonale = B[1] * B[1] + B[2] * B[2] + B[5] * B[5];
  const double ecart = (B[0] - q) * (B[0] - q) + (B[4] - q) * (B[4] - q) + (B[8] - q) * (B[8] - q) +
                       2.0 * horsDiagonale;
  const double p = std::sqrt(ecart / 6.0);
  double lambda[3] = {q, q, q};
  if (p > 0.0) {
    // (B - q I) / p has eigenvalues 2 cos(phi + 2 pi k / 3).
    double C[9];
    for (int k = 0; k < 9; ++k) C[k] = (B[k] - (k % 4 == 0 ? q : 0.0)) / p;
    const double r = 0.5 * (C[0] * (C[4] * C[8] - C[5] * C[7]) - C[1] * (C[3] * C[8] - C[5] * C[6]) +
                            C[2] * (C[3] * C[7] - C[4] * C[6]));
    const double phi = std::acos(std::min(1.0, std::max(-1.0, r))) / 3.0;
    const double pi = 3.14159265358979323846;
    lambda[0] = q + 2.0 * p * std::cos(phi);
    lambda[2] = q + 2.0 * p * std::cos(phi + 2.0 * pi / 3.0);
    lambda[1] = 3.0 * q - lambda[0] - lambda[2];
  }
  double mu[3];
  for (int k = 0; k < 3; ++k) mu[k] = std::sqrt(std::fabs(lambda[k]));
  const double i1 = mu[0] + mu[1] + mu[2];
  const double i2 = mu[0] * mu[1] + mu[0] * mu[2] + mu[1] * mu[2];
  const double i3 = racineDet;
  // M = B + i2 I, positive; U = M^-1 (i1 B + i3 I), M^-1 by cofactors.
  double M[9];
  for (int k = 0; k < 9; ++k) M[k] = B[k] + (k % 4 == 0 ? i2 : 0.0);
  double inverse[9];
  inverse[0] = M[4] * M[8] - M[5] * M[7];
  inverse[1] = M[2] * M[7] - M[1] * M[8];
  inverse[2] = M[1] * M[5] - M[2] * M[4];
  inverse[3] = M[5] * M[6] - M[3] * M[8];
  inverse[4] = M[0] * M[8] - M[2] * M[6];
  inverse[5] = M[2] * M[3] - M[0] * M[5];
  inverse[6] = M[3] * M[7] - M[4] * M[6];
  inverse[7] = M[1] * M[6] - M[0] * M[7];
  inverse[8] = M[0] * M[4] - M[1] * M[3];
  const double det = M[0] * inverse[0] + M[1] * inverse[3] + M[2] * inverse[6];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += inverse[i * 3 + k] * (i1 * B[k * 3 + j] + (k == j ? i3 : 0.0));
      U[i * 3 + j] = s / det;
    }
}

} // namespace ssfMetriques
} // namespace

// -- SsfTailleDeMailleEcoulement ---------------------------------------------

void SsfTailleDeMailleEcoulement::calcule()
{
  const int d = ssfMetriques::dimensionTriangleOuTetraedre(*simplex, nomClasse);
  const int n = d + 1;
  const SimplexChampDefaut& vitesse = parametre(0);
  ssfMetriques::exigeComposantes(vitesse, d, false, nomClasse, 0);
  ssfMetriques::exigeNoeuds(vitesse, n, nomClasse, 0);

  double u[3] = {0.0, 0.0, 0.0};
  for (int k = 0; k < n; ++k)
    for (int a = 0; a < d; ++a) u[a] += vitesse.getValeursNoeud(k)[a];
  double norme = 0.0;
  for (int a = 0; a < d; ++a) {
    u[a] = (1.0 / n) * u[a];
    norme += u[a] * u[a];
  }
  norme = std::sqrt(norme);

  // Gradients of the linear shape functions.
  double grad[4][3] = {};
  const double* x0 = simplex->donneNoeud(0);
  const double* x1 = simplex->donneNoeud(1);
  const double* x2 = simplex->donneNoeud(2);
  if (d == 2) {
    const double E = (x1[0] - x0[0]) * (x2[1] - x0[1]) - (x1[1] - x0[1]) * (x2[0] - x0[0]);
    grad[0][0] = (x1[1] - x2[1]) / E, grad[0][1] = (x2[0] - x1[0]) / E;
    grad[1][0] = (x2[1] - x0[1]) / E, grad[1][1] = (x0[0] - x2[0]) / E;
    grad[2][0] = (x0[1] - x1[1]) / E, grad[2][1] = (x1[0] - x0[0]) / E;
  } else {
    // Rows of the inverse of J = [x1 - x0, x2 - x0, x3 - x0] (columns), by
    // cofactors over the determinant.
    const double* x3 = simplex->donneNoeud(3);
    double j[3][3];
    for (int r = 0; r < 3; ++r) {
      j[r][0] = x1[r] - x0[r];
      j[r][1] = x2[r] - x0[r];
      j[r][2] = x3[r] - x0[r];
    }
    const double det = j[0][0] * (j[1][1] * j[2][2] - j[1][2] * j[2][1]) -
                       j[0][1] * (j[1][0] * j[2][2] - j[1][2] * j[2][0]) +
                       j[0][2] * (j[1][0] * j[2][1] - j[1][1] * j[2][0]);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        // Inverse entry (r, c) is the cofactor of J's entry (c, r).
        const int c1 = (c + 1) % 3, c2 = (c + 2) % 3, r1 = (r + 1) % 3, r2 = (r + 2) % 3;
        grad[r + 1][c] = (j[c1][r1] * j[c2][r2] - j[c1][r2] * j[c2][r1]) / det;
      }
    for (int c = 0; c < 3; ++c) grad[0][c] = -(grad[1][c] + grad[2][c] + grad[3][c]);
  }

  double S = 0.0;
  for (int k = 0; k < n; ++k) {
    double p = 0.0;
    for (int a = 0; a < d; ++a) p += u[a] * grad[k][a];
    S += std::fabs(p);
  }
  // A zero mean velocity (S = 0) has no streamline: the element's mean edge
  // stands for its size and 1 / S, which only ever scales a velocity term,
  // is 0, where 0 / 0 and 1 / 0 would carry a NaN and an infinity into the
  // adaptation. A NaN from bad data goes through as it comes.
  if (S == 0.0) {
    solution(0).getValeursNoeud(0)[0] = simplex->calcul_arete(1);
    solution(1).getValeursNoeud(0)[0] = 0.0;
    return;
  }
  solution(0).getValeursNoeud(0)[0] = 2.0 * norme / S;
  solution(1).getValeursNoeud(0)[0] = 1.0 / S;
}

// -- SsfCritere --------------------------------------------------------------

SsfCritere::SsfCritere(Exemplaire e) : SimplexSolveurFonctionnelEnregistre(e) {}
SsfCritere::SsfCritere() = default;
SsfCritere::SsfCritere(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc)
{
  if (bloc->existeCle(std::string("Metrique"))) bloc->lireCleFormatee(metrique, std::string("Metrique"));
}
SsfCritere::~SsfCritere() = default;

void SsfCritere::calcule()
{
  if (parametres == nullptr || parametres->size() != 1) {
    // The working element keeps the previous element's measure, which the
    // 2D quality reads: it is measured first.
    simplex->calculMesure(nullptr);
    solution(0).getValeursNoeud(0)[0] = simplex->calculQualite();
    return;
  }
  const SimplexChampDefaut& m = parametre(0);
  const int d = simplex->getDimension();
  const int c = m.donneTailleBloc();
  if (c != 1 && c != d * d)
    ErreurFatale("Erreur : le fonctionnel %s attend une metrique a 1 ou %d composantes (une taille ou un tenseur %d x "
                 "%d), elle en a %d\n", nomClasse, d * d, d, d, c);
  if (!metriqueMoyenne || metriqueMoyenne->donneTailleBloc() != c) {
    metriqueMoyenne.reset(creeSimplexChamp(0, c, 1));
    if (!metriqueMoyenne) ErreurFatale("Erreur : le fonctionnel %s : pas de jeu de %d valeurs\n", nomClasse, c);
  }
  double* moyenne = metriqueMoyenne->getValeursNoeud(0);
  std::fill(moyenne, moyenne + c, 0.0);
  const int noeuds = m.donneNbNoeudsStockes();
  for (int j = 0; j < noeuds; ++j) {
    const double* v = m.getValeursNoeud(j);
    for (int k = 0; k < c; ++k) moyenne[k] += v[k];
  }
  for (int k = 0; k < c; ++k) moyenne[k] /= noeuds;

  simplex->calculNormalisation();
  simplex->calculTailleMetrique(metriqueMoyenne.get(), metrique);
  simplex->calculMesureMetrique(metriqueMoyenne.get(), metrique);
  simplex->calculCritere();
  solution(0).getValeursNoeud(0)[0] = simplex->qualiteMetrique;
}

// -- SsfMinimisationEstimateur3D ---------------------------------------------

SsfMinimisationEstimateur3D::SsfMinimisationEstimateur3D(Exemplaire e) : SimplexSolveurFonctionnelEnregistre(e) {}
SsfMinimisationEstimateur3D::SsfMinimisationEstimateur3D() = default;
SsfMinimisationEstimateur3D::SsfMinimisationEstimateur3D(ManagerDeFichier* bloc)
  : SimplexSolveurFonctionnelEnregistre(bloc)
{
}
SsfMinimisationEstimateur3D::~SsfMinimisationEstimateur3D() = default;

void SsfMinimisationEstimateur3D::prepare(int d)
{
  if (dimensionTravail == d) return;
  gradient.reset(creeSimplexChamp(0, d * d, 1));
  derivee.reset(creeSimplexChamp(0, d, 1));
  const int degre = 2, genre = 1;
  regle.reset(IntegSimplex::creeIntegSimplex(d, &degre, &genre));
  if (!gradient || !derivee || !regle)
    ErreurFatale("Erreur : le fonctionnel %s : pas de jeu de travail ou de regle d'ordre 2 en dimension %d\n",
                 nomClasse, d);
  dimensionTravail = d;
}

void SsfMinimisationEstimateur3D::calcule()
{
  const int d = ssfMetriques::dimensionTriangleOuTetraedre(*simplex, nomClasse);
  const SimplexChampDefaut& u = parametre(0);
  ssfMetriques::exigeComposantes(u, d, true, nomClasse, 0);
  const double hMin = parametre(1).getValeursNoeud(0)[0];
  const double hMax = parametre(2).getValeursNoeud(0)[0];
  double* valeurs = solution(0, d).getValeursNoeud(0);
  double* vecteurs = solution(1, d * d).getValeursNoeud(0);
  double* estimation = solution(2).getValeursNoeud(0);
  double* symetrique = solution(3, d * d).getValeursNoeud(0);
  double* facteur = solution(4).getValeursNoeud(0);
  prepare(d);

  if (!u.gradient(simplex, gradient.get(), derivee.get()))
    ErreurFatale("Erreur : le fonctionnel %s ne sait pas deriver son champ parametre 0\n", nomClasse);
  const double* G = gradient->getValeursNoeud(0);
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) {
      symetrique[i * d + j] = G[i * d + j] + G[j * d + i];
      vecteurs[i * d + j] = 0.5 * (G[i * d + j] + G[j * d + i]);
    }

  double lambda[3];
  if (!ssfMetriques::elementsPropres(d, vecteurs, lambda)) {
    std::fprintf(stderr, "Erreur dans le calcul des vecteurs propres: dans SsfMinimisationEstimateur3D \n");
    std::fflush(stderr);
    ErreurFatale("Erreur : le fonctionnel %s : la decomposition en elements propres n'a pas converge\n", nomClasse);
  }
  for (int k = 0; k < d; ++k)
    lambda[k] = std::min(1.0 / (hMin * hMin), std::max(1.0 / (hMax * hMax), std::fabs(lambda[k])));
  // Selection sort; of equal values the later one comes first.
  for (int i = 0; i < d; ++i) {
    int u = i;
    for (int j = i + 1; j < d; ++j)
      if (lambda[j] <= lambda[u]) u = j;
    if (u == i) continue;
    std::swap(lambda[i], lambda[u]);
    for (int m = 0; m < d; ++m) std::swap(vecteurs[i * d + m], vecteurs[u * d + m]);
  }
  std::copy(lambda, lambda + d, valeurs);

  double beta = 1.0;
  for (int i = 1; i < d; ++i) {
    const double r = std::sqrt(lambda[i] / lambda[i - 1]);
    beta *= i == 1 ? r : r * r;
  }

  // Interpolation error: S = Q diag(|lambda|) Q^T, Q's row k being
  // eigenvector k, applied at the degree-2 points around the centroid.
  double S[3][3] = {};
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j)
      for (int k = 0; k < d; ++k) S[i][j] += vecteurs[i * d + k] * std::fabs(lambda[k]) * vecteurs[j * d + k];
  double c[3] = {0.0, 0.0, 0.0};
  for (int v = 0; v <= d; ++v)
    for (int a = 0; a < d; ++a) c[a] += simplex->donneNoeud(v)[a];
  for (int a = 0; a < d; ++a) c[a] /= d + 1;
  double somme = 0.0;
  for (int q = 0; q < regle->donneNbPoints(); ++q) {
    const double* l = regle->donnePoint(q);
    double y[3] = {0.0, 0.0, 0.0};
    for (int v = 0; v <= d; ++v)
      for (int a = 0; a < d; ++a) y[a] += l[v] * simplex->donneNoeud(v)[a];
    for (int a = 0; a < d; ++a) y[a] -= c[a];
    double terme = 0.0;
    for (int m = 0; m < d; ++m) {
      double z = 0.0;
      for (int a = 0; a < d; ++a) z += S[m][a] * y[a];
      terme += (z * y[m]) * (z * y[m]);
    }
    somme += regle->donnePoids(q) * terme;
  }
  *estimation = std::sqrt(somme);

  const double a = ssfMetriques::mesureRegulier(d);
  const double mesure = simplex->calculMesure(nullptr);
  const double D = 2.0 / d * (d + 2);
  const double g = 1.0 / (a * beta), f = 1.0 / D;
  const double phi = (d + 4.0) / d * a * d * d * beta * lambda[d - 1] * lambda[d - 1];
  *facteur = std::pow(1.0 / (mesure * g), f) * (mesure * g) * std::pow(phi, f);
}

// -- SsfRemaillageMiniEstimateur3D -------------------------------------------

void SsfRemaillageMiniEstimateur3D::calcule()
{
  const int d = ssfMetriques::dimensionTriangleOuTetraedre(*simplex, nomClasse);
  const SimplexChampDefaut& valeurs = parametre(0);
  const SimplexChampDefaut& vecteurs = parametre(1);
  ssfMetriques::exigeComposantes(valeurs, d, false, nomClasse, 0);
  ssfMetriques::exigeComposantes(vecteurs, d * d, true, nomClasse, 1);
  const double p = parametre(2).getValeursNoeud(0)[0];
  const double q = parametre(3).getValeursNoeud(0)[0];
  double* M = solution(0, d * d).getValeursNoeud(0);
  double* facteurRapport = solution(1).getValeursNoeud(0);
  double* facteurTaille = solution(2).getValeursNoeud(0);
  double* taille = solution(3).getValeursNoeud(0);

  const double* l = valeurs.getValeursNoeud(0);
  const double* v = vecteurs.getValeursNoeud(0);
  double r[2] = {1.0, 1.0};
  double beta = 1.0;
  for (int i = 1; i < d; ++i) {
    r[i - 1] = std::sqrt(l[i] / l[i - 1]);
    beta *= i == 1 ? r[0] : r[1] * r[1];
  }
  const double D = 2.0 / d * (d + 2);
  // p and q are most often the same at every element: their factor is kept.
  if (!(p == pDernier && q == qDernier && d == dimensionDerniere)) {
    rhoDernier = std::pow(1.0 / q, D) * std::pow(p, D);
    pDernier = p, qDernier = q, dimensionDerniere = d;
  }
  const double rho = rhoDernier;
  const double a = ssfMetriques::mesureRegulier(d);
  const double mesure = simplex->calculMesure(nullptr);
  const double g = 1.0 / (a * beta);
  const double sigma = std::pow(3.0 * a * d * d * beta * l[d - 1] * l[d - 1] / (rho * mesure * g), 1.0 / D);
  const double s = 1.0 / std::pow(sigma, 1.0 / d);
  *facteurRapport = rho;
  *facteurTaille = sigma;
  *taille = s;

  // M = sum of v_k v_k^T over the stretch of direction k.
  double coefficient[3];
  if (d == 3) {
    coefficient[0] = 1.0 / (r[0] * r[1] * s);
    coefficient[1] = 1.0 / (r[1] * s);
    coefficient[2] = 1.0 / s;
  } else {
    coefficient[0] = 1.0 / (r[0] * s);
    coefficient[1] = 1.0 / s;
  }
  std::fill(M, M + d * d, 0.0);
  for (int k = 0; k < d; ++k)
    for (int i = 0; i < d; ++i)
      for (int j = 0; j < d; ++j) M[i * d + j] += coefficient[k] * v[k * d + i] * v[k * d + j];

  if (mesure < 0.0) {
    std::printf("!!!!!Attention, element retourne!!!!!\n");
    double plusGrande = 0.0;
    for (int k = 0; k < d; ++k) plusGrande = std::max(plusGrande, l[k]);
    std::fill(M, M + d * d, 0.0);
    for (int i = 0; i < d; ++i) M[i * d + i] = plusGrande;
  }
}

// -- SsfMetriqueElementaire --------------------------------------------------

SsfMetriqueElementaire::SsfMetriqueElementaire(Exemplaire e) : SimplexSolveurFonctionnelEnregistre(e) {}
SsfMetriqueElementaire::SsfMetriqueElementaire() = default;
SsfMetriqueElementaire::SsfMetriqueElementaire(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc) {}
SsfMetriqueElementaire::~SsfMetriqueElementaire() = default;

void SsfMetriqueElementaire::prepare(int d, int n)
{
  if (centre && centre->getDimension() == d && centre->getNbNoeuds() == n) return;
  if (d < 1 || d > 3 || n != d + 1)
    ErreurFatale("Erreur : le fonctionnel %s ne traite que les segments, triangles et tetraedres (dimension %d, %d "
                 "noeuds)\n", nomClasse, d, n);
  centre.reset(Simplex::creeSimplex(d, n));
  reference.reset(Simplex::creeSimplex(d, n));
  if (!centre || !reference)
    ErreurFatale("Erreur : le fonctionnel %s : pas d'element de dimension %d a %d noeuds\n", nomClasse, d, n);

  // The regular element of unit edge centred on the origin.
  const double r3 = std::sqrt(3.0), r6 = std::sqrt(6.0), r2 = std::sqrt(2.0);
  const double sommets[3][4][3] = {
    {{-0.5}, {0.5}},
    {{-0.5, -1.0 / (2.0 * r3)}, {0.5, -1.0 / (2.0 * r3)}, {0.0, 1.0 / r3}},
    {{-0.5, -1.0 / (2.0 * r3), -1.0 / (2.0 * r6)},
     {0.5, -1.0 / (2.0 * r3), -1.0 / (2.0 * r6)},
     {0.0, 1.0 / r3, -1.0 / (2.0 * r6)},
     {0.0, 0.0, r3 / (2.0 * r2)}},
  };
  for (int i = 0; i < n; ++i) std::copy(sommets[d - 1][i], sommets[d - 1][i] + d, reference->donneNoeud(i));
  double r = 0.0;
  for (int a = 0; a < d; ++a) r += reference->donneNoeud(0)[a] * reference->donneNoeud(0)[a];
  rayon = std::sqrt(r);
  rayonPuissanceD = std::pow(rayon, d);
  reference->calculJacobien();
  for (int i = 0; i < d; ++i) std::copy(reference->getLigneJacobien(i), reference->getLigneJacobien(i) + d,
                                        jacobienReference + i * d);
}

void SsfMetriqueElementaire::calcule()
{
  const int d = simplex->getDimension(), n = simplex->getNbNoeuds();
  double* resultat = solution(0, d * d).getValeursNoeud(0);
  prepare(d, n);

  double c[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < d; ++a) c[a] += simplex->donneNoeud(i)[a];
  for (int a = 0; a < d; ++a) c[a] /= n;
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < d; ++a) centre->donneNoeud(i)[a] = simplex->donneNoeud(i)[a] - c[a];
  centre->calculJacobienInverse();

  // A = J_R J_C^-1 takes the element's edges onto the regular element's.
  double A[3][3] = {};
  for (int r = 0; r < d; ++r)
    for (int s = 0; s < d; ++s)
      for (int p = 0; p < d; ++p) A[r][s] += jacobienReference[r * d + p] * centre->getLigneGradient(p)[s];

  // The upper triangle of A^T A, packed row by row, off-diagonal entries
  // counted twice.
  double m[6] = {};
  for (int p = 0; p < d; ++p) {
    int k = 0;
    for (int r = 0; r < d; ++r)
      for (int s = r; s < d; ++s, ++k) m[k] += s == r ? A[p][r] * A[p][r] : 2.0 * A[p][r] * A[p][s];
  }
  const double rayon2 = rayon * rayon;
  for (double& x : m) x /= rayon2;
  double B[9];
  for (int r = 0, k = 0; r < d; ++r)
    for (int s = r; s < d; ++s, ++k) {
      if (s == r) B[r * d + r] = m[k];
      else B[r * d + s] = B[s * d + r] = 0.5 * m[k];
    }

  // rho sqrt(B) = sqrt(A^T A), the sum over the eigenpairs of B of
  // rho sqrt(|lambda_k|) v_k v_k^T, in closed form: the loop runs on millions
  // of elements and an eigen decomposition would cost most of it.
  double detA = A[0][0];
  if (d == 2) detA = A[0][0] * A[1][1] - A[0][1] * A[1][0];
  if (d == 3)
    detA = A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) - A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
           A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]);
  ssfMetriques::racineSymetrique(d, B, std::fabs(detA) / rayonPuissanceD, resultat);
  for (int k = 0; k < d * d; ++k) resultat[k] *= rayon;
  // A flat element has no metric.
  for (int k = 0; k < d * d; ++k)
    if (!std::isfinite(resultat[k]))
      ErreurFatale("Erreur : le fonctionnel %s : element degenere, de mesure %g\n", nomClasse,
                   simplex->calculMesure(nullptr));
}

} // namespace nuv
