/*
 * Computes one value or one small tensor per element for flow, elasticity, fibre suspensions and
 * welding, written at node 0 of solution set 0. The calcule() methods check the parameter sets
 * they index with the shared helpers, then combine the values. Where a strain rate or gradient is
 * needed, it is often evaluated straight into the solution set and transformed there, so anything
 * read from the whole tensor, such as its trace, must be taken before the entries are overwritten.
 * Square tensors are stored row by row. SsfExtraContrainte first writes its base term, to which a
 * closure method then adds.
 */
#include <petscsys.h>

#include "fonctionnels/FonctionnelsMecanique.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Simplex.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace nuv {

namespace {
namespace ssfMecanique {

// At least `attendu` components (exactly, for a tensor the class reads as
// a square).
void exigeComposantes(const SimplexChampDefaut& jeu, int attendu, bool exactement, const char* classe, int position)
{
  const int n = jeu.donneTailleBloc();
  if (exactement ? n != attendu : n < attendu)
    ErreurFatale("Erreur : le fonctionnel %s attend %s%d composantes au champ parametre %d, il en a %d\n", classe,
                 exactement ? "" : "au moins ", attendu, position, n);
}

// A set read at `noeuds` nodes holds them (an element set gives its one
// value at every node).
void exigeNoeuds(const SimplexChampDefaut& jeu, int noeuds, const char* classe, int position)
{
  const int stockes = jeu.donneNbNoeudsStockes();
  if (stockes != 1 && stockes < noeuds)
    ErreurFatale("Erreur : le fonctionnel %s lit %d noeuds du champ parametre %d, qui en a %d\n", classe, noeuds,
                 position, stockes);
}

// A derivative the element calculus cannot give (a P0 set, another shape).
void exigeDerivee(const void* resultat, const char* classe)
{
  if (resultat == nullptr)
    ErreurFatale("Erreur : le fonctionnel %s ne sait pas deriver son champ parametre 0\n", classe);
}

double premiere(const SimplexChampDefaut& jeu) { return jeu.getValeursNoeud(0)[0]; }

// The mean over the element's n nodes of component 0 (the value itself for
// an element set).
double moyenneNoeuds(const SimplexChampDefaut& jeu, int n)
{
  // For a linear field on a simplex this is both the value at the centroid and the average over
  // the element. n must not be 0.
  double s = 0.0;
  for (int k = 0; k < n; ++k) s += jeu.getValeursNoeud(k)[0];
  return s / n;
}

// x^n for n >= 0, by repeated products.
double puissanceEntiere(double x, int n)
{
  double p = 1.0;
  for (int k = 0; k < n; ++k) p *= x;
  return p;
}

// Takes a matrix stored row by row with m from 1 to 3; any other m would be read as 3 by 3. For m
// = 2, (2, 1, 1, 3) gives 6 - 1 = 5.
double determinant(const double* A, int m)
{
  if (m == 1) return A[0];
  if (m == 2) return A[0] * A[3] - A[1] * A[2];
  return A[0] * (A[4] * A[8] - A[5] * A[7]) - A[1] * (A[3] * A[8] - A[5] * A[6]) + A[2] * (A[3] * A[7] - A[4] * A[6]);
}

} // namespace ssfMecanique
} // namespace

// -- Stresses -----------------------------------------------------------------

void SsfContraintesStokes::calcule()
{
  const int d = simplex->getDimension(), n = simplex->getNbNoeuds();
  const SimplexChampDefaut& v = parametre(0);
  const SimplexChampDefaut& viscosite = parametre(1);
  const SimplexChampDefaut& pression = parametre(2);
  ssfMecanique::exigeComposantes(v, d, true, nomClasse, 0);
  ssfMecanique::exigeNoeuds(pression, n, nomClasse, 2);
  SimplexChampDefaut& s = solution(0, d * d);
  // The strain rate lands in the solution itself and is turned into the stress below. This works
  // in place because each entry of the stress needs just the same entry of the rate.
  ssfMecanique::exigeDerivee(v.epsilon(simplex, &s), nomClasse);
  const double pm = ssfMecanique::moyenneNoeuds(pression, n);
  // Viscosity may be given per node or per element: it is averaged when its node count matches the
  // element's, otherwise its first value is used.
  const double visc =
    viscosite.getNbNoeuds() == n ? ssfMecanique::moyenneNoeuds(viscosite, n) : ssfMecanique::premiere(viscosite);
  double* sigma = s.getValeursNoeud(0);
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) sigma[i * d + j] = 2.0 * visc * sigma[i * d + j] - (i == j ? pm : 0.0);
}

// Needs nu different from 0.5 and from -1, where L and mu divide by zero.
void SsfContraintesElasticite::calcule()
{
  const int d = simplex->getDimension();
  const SimplexChampDefaut& u = parametre(0);
  ssfMecanique::exigeComposantes(u, d, true, nomClasse, 0);
  const double E = ssfMecanique::premiere(parametre(1)), nu = ssfMecanique::premiere(parametre(2));
  SimplexChampDefaut& s = solution(0, d * d);
  const double mu = E / (2.0 * (1.0 + nu));
  // L multiplies the trace in the spherical part. E = 2.5 and nu = 0.25 in 3D give mu = 1 and L =
  // 2 * 1.25 / 1.5 = 5 / 3; the diagonal factor used below is then -2 / 3 + 5 / 3 = 1.
  const double L = 2.0 * mu * ((d - 2.0) * nu + 1.0) / (static_cast<double>(d) * (1.0 - 2.0 * nu));
  ssfMecanique::exigeDerivee(u.epsilon(simplex, &s), nomClasse);
  double* sigma = s.getValeursNoeud(0);
  // The trace is summed before the loop below, which replaces the diagonal strains by stresses.
  double trace = 0.0;
  for (int i = 0; i < d; ++i) trace += sigma[i * d + i];
  // -2 mu / d + L is the Lame coefficient 2 mu nu / (1 - 2 nu) in any dimension.
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j)
      sigma[i * d + j] = 2.0 * mu * sigma[i * d + j] + (i == j ? (-2.0 * mu / d + L) * trace : 0.0);
}

// -- Fibre suspension extra stress ---------------------------------------------

SsfExtraContrainte::SsfExtraContrainte(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc)
{
  if (bloc->existeCle(std::string("Fibres"))) bloc->lireCleFormatee(fibres, std::string("Fibres"));
  if (bloc->existeCle(std::string("ViscoElastique"))) {
    bloc->lireCleFormatee(viscoElastique, std::string("ViscoElastique"));
    std::printf("Lecture cle ViscoElastique mais calcul de l'extra contrainte non implementee dans resoudre()\n");
  }
  if (bloc->existeCle(std::string("Fibres.Fermeture"))) {
    std::string mot;
    bloc->lireCleFormatee(mot, std::string("Fibres.Fermeture"));
    // An unknown word gives 4, for which calcule() prints a message at each element and keeps the
    // base term alone.
    fermeture = mot == "Lineaire" ? 0 : mot == "Quadratique" ? 1 : mot == "Hybride" ? 2 : mot == "ORT" ? 3 : 4;
  }
}

void SsfExtraContrainte::calcule()
{
  // Without fibres the solution is left untouched, not set to zero.
  if (fibres == 0) return;
  const double a = ssfMecanique::premiere(parametre(0)), b = ssfMecanique::premiere(parametre(1));
  const SimplexChampDefaut& taux = parametre(2);
  const SimplexChampDefaut& orientation = parametre(3);
  const int n = taux.donneTailleBloc();
  // The truncated root is only a candidate, confirmed by m * m == n: 5 components give m = 2 and
  // are refused.
  const int m = static_cast<int>(std::sqrt(static_cast<double>(n)));
  // The rate is a square tensor whose orientation has a known packed form.
  if (m < 1 || m > 3 || m * m != n)
    ErreurFatale("Erreur : le fonctionnel %s attend un tenseur de 1, 4 ou 9 composantes au champ parametre 2, il en a "
                 "%d\n", nomClasse, n);
  ssfMecanique::exigeComposantes(orientation, m * (m + 1) / 2, false, nomClasse, 3);
  const double* D = taux.getValeursNoeud(0);
  const double* a3 = orientation.getValeursNoeud(0);
  // The orientation is packed as the upper triangle row by row. For m = 3 the index j + 2 i sends
  // (0,1), (0,2), (1,2) to 1, 2, 4, and the diagonal sits at 0, 3, 5; for m = 2 the off-diagonal
  // is at 1 and the diagonal at 0 and 2.
  double A[9] = {};
  for (int i = 0; i < m; ++i)
    for (int j = i + 1; j < m; ++j) A[i * m + j] = A[j * m + i] = a3[j + i * (m - 1)];
  A[0] = a3[0];
  if (m > 1) A[m + 1] = a3[m];
  if (m == 3) A[8] = a3[5];

  // T is assigned b (A D + D A) here, before the switch, because the closures add to what it
  // already holds.
  double* T = solution(0, m * m).getValeursNoeud(0);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j) {
      double s = 0.0;
      for (int k = 0; k < m; ++k) s += b * (A[i * m + k] * D[k * m + j] + D[i * m + k] * A[k * m + j]);
      T[i * m + j] = s;
    }
  switch (fermeture) {
  case 0: fermetureLineaire(a, D, A, T, m); break;
  case 1: fermetureQuadratique(a, D, A, T, m); break;
  case 2: fermetureHybride(a, D, A, T, m); break;
  case 3: fermetureORT(a, D, A, T, m); break;
  default: std::printf("Terme Np Epsilon(v) :a4 non implemente\n"); break;
  }
}

// Adds x times the closure to T and reads D and A without changing them. Check for m = 2 with A =
// I / 2 and D of zero trace: A D + D A is D and the trace term vanishes, so L = (-1 / 12 + 1 / 3)
// D = D / 4. For m = 1 both coefficients are 0 and nothing is added.
void SsfExtraContrainte::fermetureLineaire(double x, const double* D, const double* A, double* T, int m)
{
  const double alpha = m == 2 ? -1.0 / 24.0 : m == 3 ? -1.0 / 35.0 : 0.0;
  const double beta = m == 2 ? 1.0 / 6.0 : m == 3 ? 1.0 / 7.0 : 0.0;
  double trace = 0.0;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j) trace += A[i * m + j] * D[j * m + i];
  double L[9];
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j) {
      double s = 0.0;
      for (int k = 0; k < m; ++k) s += A[i * m + k] * D[k * m + j] + D[i * m + k] * A[k * m + j];
      L[i * m + j] = 2.0 * alpha * D[i * m + j] + 2.0 * beta * s + (i == j ? 2.0 * beta * trace : 0.0);
    }
  for (int k = 0; k < m * m; ++k) T[k] += x * L[k];
}

void SsfExtraContrainte::fermetureQuadratique(double, const double*, const double*, double*, int)
{
  std::printf("Le calcul de l'approximation quadratique n'est pas implemente dans ... SsfExtraContrainte\n");
}

void SsfExtraContrainte::fermetureORT(double, const double*, const double*, double*, int)
{
  std::printf("Le calcul de l'approximation ORT n'est pas implemente dans ... SsfExtraContrainte\n");
}

// (1 - f) times the linear closure and f times the quadratic one, f = 1 -
// m^m det(A): 0 for the isotropic orientation, 1 for aligned fibres.
void SsfExtraContrainte::fermetureHybride(double x, const double* D, const double* A, double* T, int m)
{
  // With m = 2 and A = diag(0.75, 0.25), det(A) is 0.1875, so f = 1 - 4 * 0.1875 = 0.25 and the
  // linear closure weighs 0.75.
  const double f = 1.0 - ssfMecanique::puissanceEntiere(m, m) * ssfMecanique::determinant(A, m);
  // Z starts at zero because the closures add to their target; going through it lets each one be
  // weighted before it reaches T.
  double Z[9] = {};
  if (f != 1.0) {
    fermetureLineaire(x, D, A, Z, m);
    for (int k = 0; k < m * m; ++k) T[k] += (1.0 - f) * Z[k];
    // Without this reset the linear part would still be in Z and would be added again with weight
    // f.
    std::fill(Z, Z + 9, 0.0);
  }
  if (f != 0.0) {
    fermetureQuadratique(x, D, A, Z, m);
    for (int k = 0; k < m * m; ++k) T[k] += f * Z[k];
  }
}

// -- Strain-rate norms and energies ----------------------------------------------

SsfEpsilonBarre::SsfEpsilonBarre(Exemplaire e) : SimplexSolveurFonctionnelEnregistre(e) {}
SsfEpsilonBarre::SsfEpsilonBarre() = default;
SsfEpsilonBarre::SsfEpsilonBarre(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc) {}
SsfEpsilonBarre::~SsfEpsilonBarre() = default;

// The two work sets are kept from one element to the next and rebuilt when the component count or
// the dimension changes. They are made together, so testing the first for null is enough before
// reading the second.
void SsfEpsilonBarre::calcule()
{
  const SimplexChampDefaut& u = parametre(0);
  const int N = u.donneTailleBloc(), d = simplex->getDimension();
  // The gradient holds N d values (N x N for a velocity).
  if (!gradientTravail || gradientTravail->donneTailleBloc() != N * d || travail->donneTailleBloc() != N) {
    gradientTravail.reset(creeSimplexChamp(0, N * d, 1));
    travail.reset(creeSimplexChamp(0, N, 1));
    if (!gradientTravail || !travail)
      ErreurFatale("Erreur : le fonctionnel %s : pas de jeu de travail pour %d composantes\n", nomClasse, N);
  }
  ssfMecanique::exigeDerivee(u.normeEpsilon(simplex, &solution(0), gradientTravail.get(), travail.get()), nomClasse);
}

void SsfProductionTurbulente::calcule()
{
  const SimplexChampDefaut& u = parametre(0);
  const int d = simplex->getDimension();
  ssfMecanique::exigeComposantes(u, d, true, nomClasse, 0);
  // Given no target set, gradient() and epsilon() return sets that this method owns; the smart
  // pointers release them at the end of each call.
  const std::unique_ptr<SimplexChampDefaut> G(u.gradient(simplex, nullptr, nullptr));
  const std::unique_ptr<SimplexChampDefaut> E(u.epsilon(simplex, nullptr));
  ssfMecanique::exigeDerivee(G.get(), nomClasse);
  ssfMecanique::exigeDerivee(E.get(), nomClasse);
  double s = 0.0;
  // The full contraction G : E. When E is symmetric, the rotation part of G drops out: a single
  // shear gradient of 4 has off-diagonal rates of 2, so s = 4 * 2 = 8 and the result is 16.
  for (int k = 0; k < d * d; ++k) s += G->getValeursNoeud(0)[k] * E->getValeursNoeud(0)[k];
  solution(0).getValeursNoeud(0)[0] = 2.0 * s;
}

void SsfReactualisationEpsilon::calcule()
{
  const SimplexChampDefaut& epsilon = parametre(0);
  const SimplexChampDefaut& taux = parametre(1);
  const int c = epsilon.donneTailleBloc();
  ssfMecanique::exigeComposantes(taux, c, false, nomClasse, 1);
  const double facteur = ssfMecanique::premiere(parametre(2));
  double* s = solution(0, c).getValeursNoeud(0);
  // The component count comes from the first set, so extra components of the second are ignored.
  // With 0.1, a rate of 0.2 and a factor of 0.5 the result is 0.2.
  for (int i = 0; i < c; ++i) s[i] = epsilon.getValeursNoeud(0)[i] + facteur * taux.getValeursNoeud(0)[i];
}

// The element's measure is not read here, so the result is scaled by a and b alone.
void SsfEnergieCinetique::calcule()
{
  const double a = ssfMecanique::premiere(parametre(0)), b = ssfMecanique::premiere(parametre(1));
  const SimplexChampDefaut& u = parametre(2);
  const int c = u.getNbComposantes();
  // The element is the linear simplex of the vector's dimension: c + 1 nodes.
  ssfMecanique::exigeNoeuds(u, c + 1, nomClasse, 2);
  double energie = 0.0;
  for (int i = 0; i < c; ++i) {
    double moyenne = 0.0;
    for (int j = 0; j <= c; ++j) moyenne += u.getValeursNoeud(j)[i];
    // The mean is taken before squaring, which differs from averaging squares: node values 3, 0, 0
    // give a mean of 1 and contribute 1, whereas the mean of their squares is 3.
    moyenne /= c + 1;
    energie += moyenne * moyenne;
  }
  solution(0).getValeursNoeud(0)[0] = energie * (0.5 * a * b);
}

// -- Welding ---------------------------------------------------------------------

void SsfFermolisContrainteEquivalente::calcule()
{
  const int d = simplex->getDimension();
  const SimplexChampDefaut& s = parametre(0);
  ssfMecanique::exigeComposantes(s, d * d, true, nomClasse, 0);
  double somme = 0.0;
  for (int k = 0; k < d * d; ++k) somme += s.getValeursNoeud(0)[k] * s.getValeursNoeud(0)[k];
  // This is the von Mises norm if the tensor has zero trace, which is not enforced here. Uniaxial
  // tension 3 has the deviator diag(2, -1, -1): the sum is 6 and sqrt(1.5 * 6) = 3.
  solution(0).getValeursNoeud(0)[0] = std::sqrt(1.5 * somme);
}

void SsfFermolisContraintes::calcule()
{
  const int d = simplex->getDimension();
  const SimplexChampDefaut& s = parametre(0);
  const SimplexChampDefaut& p = parametre(1);
  ssfMecanique::exigeComposantes(s, d * d, true, nomClasse, 0);
  ssfMecanique::exigeNoeuds(p, d + 1, nomClasse, 1);
  // The pressure is averaged over the d + 1 vertices of a linear simplex, then taken off the
  // diagonal; shear entries are copied unchanged.
  double moyenne = 0.0;
  for (int k = 0; k <= d; ++k) moyenne += p.getValeursNoeud(k)[0];
  moyenne /= d + 1;
  double* sigma = solution(0, d * d).getValeursNoeud(0);
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) sigma[i * d + j] = s.getValeursNoeud(0)[i * d + j] - (i == j ? moyenne : 0.0);
}

void SsfFermolisTenseurTauxDeformation::calcule()
{
  // The 9 components and the division of the trace by 3 below hold only in three dimensions.
  if (simplex->getDimension() != 3 || simplex->getNbNoeuds() != 4)
    ErreurFatale("Erreur : le fonctionnel %s ne traite que les tetraedres (dimension %d, %d noeuds)\n", nomClasse,
                 simplex->getDimension(), simplex->getNbNoeuds());
  const SimplexChampDefaut& v = parametre(0);
  ssfMecanique::exigeComposantes(v, 3, true, nomClasse, 0);
  SimplexChampDefaut& s = solution(0, 9);
  ssfMecanique::exigeDerivee(v.gradient(simplex, &s, nullptr), nomClasse);
  // D points to the same storage as the gradient, hence the copy: symmetrising in place would
  // change entry (0,1) before entry (1,0) reads it.
  double g[9];
  std::copy(s.getValeursNoeud(0), s.getValeursNoeud(0) + 9, g);
  double* D = s.getValeursNoeud(0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) D[i * 3 + j] = 0.5 * (g[i * 3 + j] + g[j * 3 + i]);
  // The trace is stored first, as the loop changes the diagonal it comes from. A diagonal of (3,
  // 0, 0) becomes (2, -1, -1), whose trace is 0.
  const double trace = D[0] + D[4] + D[8];
  for (int i = 0; i < 3; ++i) D[i * 3 + i] -= trace / 3.0;
}

} // namespace nuv
