/*
 * Turns differences of node values along an element's edges into sums per vertex or single element
 * values. calcule() picks one operation from `passe`. The three moment passes hand a pointer and a
 * stride to moments(), which sizes the solutions and runs the edge loop compiled for the
 * dimension. The other passes call prepareAretes() before they read `aretes`, which describes the
 * current element only until the next call. `cumul` holds a sum in pass 2 and a scale in passes 3
 * and 4; passes 11 and 5 leave it as it was.
 */
#include <petscsys.h>

#include "fonctionnels/FonctionnelsMaTC.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "fonctionnels/OutilsJeuxValeurs.h"
#include "maillage/Simplex.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace nuv {

namespace {

// Node j's values of a set read with a stride: n for a node set, 0 for an
// element set (whose nodes all share one value set).
struct NoeudsMaTC {
  const double* valeurs;
  int pas;
  // With `pas` 0 every j gives the same address, so an element set yields zero differences without
  // a special case in the loops.
  const double* operator()(int j) const { return valeurs + j * pas; }
};

NoeudsMaTC noeudsMaTC(const SimplexChampDefaut& jeu)
{
  // One stored node is what marks an element set. The view points into the set's own storage and
  // expects its nodes to lie one block apart, so it must not outlive the set.
  return {jeu.getValeursNoeud(0), jeu.donneNbNoeudsStockes() == 1 ? 0 : jeu.donneTailleBloc()};
}

// Single values (reals given as fields) are component 0 of node 0.
double valeurMaTC(const SimplexChampDefaut& jeu) { return jeu.getValeursNoeud(0)[0]; }

// B_i = sum over j of (u_j - u_i) dx^T (n rows of D) and, when A is given,
// A_i = sum of dx dx^T, for the M vertices x (D coordinates each); node j
// of u at u + j pas. Written, not added. Each edge is met once and adds to
// both ends (dx and du both change sign from the other end, so the terms
// are the same), in the order that a loop over j at each vertex gives.
template <int D>
void sommesAretesMaTC(const double* x, int M, const double* u, int pas, int n, SimplexChampDefaut& S0,
                  SimplexChampDefaut* S1)
{
  // One packed upper triangle per vertex, 6 entries in 3D and 3 in 2D. The 4 bounds M, which
  // moments() checks before calling.
  double a[4][D * (D + 1) / 2] = {};
  // All vertices are cleared before the edge loop, because an edge also writes to its far end j;
  // clearing j on reaching it would erase what earlier edges had added.
  for (int i = 0; i < M; ++i) {
    double* B = S0.getValeursNoeud(i);
    for (int e = 0; e < D * n; ++e) B[e] = 0.0;
  }
  for (int i = 0; i < M; ++i) {
    double* Bi = S0.getValeursNoeud(i);
    const double* ui = u + i * pas;
    for (int j = i + 1; j < M; ++j) {
      double dx[D];
      for (int l = 0; l < D; ++l) dx[l] = x[D * j + l] - x[D * i + l];
      int e = 0;
      // `e` walks the upper triangle row by row: (0,0), (0,1), (0,2), (1,1), (1,2), (2,2) in 3D.
      // The unpacking loop at the end must keep the same order.
      for (int k = 0; k < D; ++k)
        for (int l = k; l < D; ++l, ++e) {
          const double t = dx[k] * dx[l];
          a[i][e] += t;
          a[j][e] += t;
        }
      double* Bj = S0.getValeursNoeud(j);
      const double* uj = u + j * pas;
      for (int c = 0; c < n; ++c) {
        // With u_i = 1, u_j = 3 and dx = (2, 0), du is 2 and both ends receive 4 in column 0; seen
        // from j, (-2)(-2) gives the same 4.
        const double du = uj[c] - ui[c];
        for (int l = 0; l < D; ++l) {
          const double t = du * dx[l];
          Bi[D * c + l] += t;
          Bj[D * c + l] += t;
        }
      }
    }
  }
  // Pass 11 stops here: its A sums stay in the local array and solution 1 is not touched.
  if (!S1) return;
  for (int i = 0; i < M; ++i) {
    double* A = S1->getValeursNoeud(i);
    int e = 0;
    for (int k = 0; k < D; ++k)
      for (int l = k; l < D; ++l, ++e) A[D * k + l] = A[D * l + k] = a[i][e];
  }
}

} // namespace

SsfMaTC::SsfMaTC(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc)
{
  passe = lireEntierCle(*bloc, "Passe", 1);
  // Without this key p keeps its default of 2. It must not be 0 in pass 3, which takes a power 1 /
  // p.
  if (bloc->existeCle(std::string("p"))) bloc->lireCleFormatee(p, std::string("p"));
}

void SsfMaTC::calcule()
{
  switch (passe) {
  case 1: momentsGradient(); break;
  case 11: momentsValeurs(); break;
  case 0: momentsPuissance(); break;
  case 2: indicateurAretes(); break;
  case 3: metriqueAretes(); break;
  case 4: metriqueCourbure(); break;
  case 5: sautMaximal(); break;
  default: break;
  }
}

// Fills both directions of each edge. The diagonal entries are not written, so loops over ordered
// pairs must skip j == i before reading the table.
void SsfMaTC::prepareAretes()
{
  const int M = simplex->getNbNoeuds(), d = simplex->getDimension();
  if (M > 4 || d > 3)
    ErreurFatale("Erreur : le fonctionnel %s travaille sur des elements de 4 sommets et 3 coordonnees au plus "
                 "(%d sommets, %d coordonnees)\n",
                 nomClasse, M, d);
  for (int i = 0; i < M; ++i) {
    const double* xi = simplex->donneNoeud(i);
    for (int j = i + 1; j < M; ++j) {
      const double* xj = simplex->donneNoeud(j);
      double L2 = 0.0;
      for (int l = 0; l < d; ++l) {
        const double e = xj[l] - xi[l];
        aretes.dx[i][j][l] = e;
        aretes.dx[j][i][l] = -e;
        L2 += e * e;
      }
      aretes.L2[i][j] = aretes.L2[j][i] = L2;
    }
  }
}

// Example in 2D with m = 1: gradients (0, 0) and (3, 1) and dx = (2, 0) give t = 6, hence a jump
// of 6. An element set gives 0. The 3D branch is the same sum written out.
double SsfMaTC::saut(const SimplexChampDefaut& G, int m, int i, int j, const double* dx) const
{
  const int d = simplex->getDimension();
  const NoeudsMaTC g = noeudsMaTC(G);
  const double* gi = g(i);
  const double* gj = g(j);
  double s = 0.0;
  if (d == 3)
    for (int k = 0; k < m; ++k) {
      const double* a = gi + 3 * k;
      const double* b = gj + 3 * k;
      const double t = (b[0] - a[0]) * dx[0] + (b[1] - a[1]) * dx[1] + (b[2] - a[2]) * dx[2];
      s += t * t;
    }
  else
    for (int k = 0; k < m; ++k) {
      double t = 0.0;
      for (int l = 0; l < d; ++l) t += (gj[d * k + l] - gi[d * k + l]) * dx[l];
      s += t * t;
    }
  return std::sqrt(s);
}

// `u` must stay readable at j * pas for each vertex j. The solutions are overwritten, so adding up
// over elements is left to the caller.
void SsfMaTC::moments(const double* u, int pas, int n, bool sansA)
{
  const int M = simplex->getNbNoeuds(), d = simplex->getDimension();
  SimplexChampDefaut& S0 = solution(0, d * n);
  exigeNoeuds(S0, M, d * n, nomClasse, "solution", 0);
  SimplexChampDefaut* S1 = nullptr;
  if (!sansA) {
    S1 = &solution(1, d * d);
    exigeNoeuds(*S1, M, d * d, nomClasse, "solution", 1);
    cumul = 0.0;
  }
  if (M > 4 || d > 3 || d < 1)
    ErreurFatale("Erreur : le fonctionnel %s travaille sur des elements de 4 sommets et 3 coordonnees au plus "
                 "(%d sommets, %d coordonnees)\n",
                 nomClasse, M, d);
  // The vertices are read as one block from node 0, d coordinates apart, unlike prepareAretes(),
  // which asks for each node.
  const double* x = simplex->donneNoeud(0);
  if (d == 3)
    sommesAretesMaTC<3>(x, M, u, pas, n, S0, S1);
  else if (d == 2)
    sommesAretesMaTC<2>(x, M, u, pas, n, S0, S1);
  else
    sommesAretesMaTC<1>(x, M, u, pas, n, S0, S1);
}

void SsfMaTC::momentsGradient()
{
  const SimplexChampDefaut& u = parametre(0);
  exigeNoeuds(u, simplex->getNbNoeuds(), u.donneTailleBloc(), nomClasse, "parametre", 0);
  const NoeudsMaTC v = noeudsMaTC(u);
  moments(v.valeurs, v.pas, u.donneTailleBloc(), false);
}

// Same path as pass 1 with `sansA` set: A depends on the coordinates alone, so a new u on the same
// mesh changes only B.
void SsfMaTC::momentsValeurs()
{
  const SimplexChampDefaut& u = parametre(0);
  exigeNoeuds(u, simplex->getNbNoeuds(), u.donneTailleBloc(), nomClasse, "parametre", 0);
  const NoeudsMaTC v = noeudsMaTC(u);
  moments(v.valeurs, v.pas, u.donneTailleBloc(), true);
}

void SsfMaTC::momentsPuissance()
{
  const SimplexChampDefaut& u = parametre(0);
  const int M = simplex->getNbNoeuds(), n = u.donneTailleBloc();
  exigeNoeuds(u, M, n, nomClasse, "parametre", 0);
  const double q = valeurMaTC(parametre(1));
  cumul = 0.0;
  // Any element size and component count: the buffer grows to M n once.
  if (valeursPuissance.size() < static_cast<std::size_t>(M * n))
    valeursPuissance.resize(static_cast<std::size_t>(M * n));
  const NoeudsMaTC v = noeudsMaTC(u);
  for (int i = 0; i < M; ++i) {
    const double* ui = v(i);
    // The small term keeps r at 1e-5 or more, so a zero vector gives a finite positive divisor and
    // transforms to zero whatever the finite exponent.
    double r = 1e-10;
    for (int c = 0; c < n; ++c) r += ui[c] * ui[c];
    r = std::pow(r, 0.5);
    // Dividing by r^(1 - q) is multiplying by r^(q - 1). For a scalar 4 and q = 0.5 the divisor is
    // about 2 and the result about 2.
    const double facteur = std::pow(r, 1.0 - q);
    for (int c = 0; c < n; ++c) valeursPuissance[i * n + c] = ui[c] / facteur;
  }
  // The stride is n even when u is an element set, since the loop above wrote one block for each
  // vertex.
  moments(valeursPuissance.data(), n, n, false);
}

void SsfMaTC::indicateurAretes()
{
  const int M = simplex->getNbNoeuds(), d = simplex->getDimension();
  const SimplexChampDefaut& G = parametre(0);
  const int m = G.donneTailleBloc() / d;
  exigeNoeuds(G, M, d * m, nomClasse, "parametre", 0);
  const double beta = valeurMaTC(parametre(1));
  double& E = solution(0).getValeursNoeud(0)[0];
  SimplexChampDefaut& I = solution(1);
  exigeNoeuds(I, M, 1, nomClasse, "solution", 1);
  double& W = solution(2).getValeursNoeud(0)[0];
  const double exposant = p / (p + 2.0);
  cumul = 0.0;
  double T = 0.0;
  prepareAretes();
  // An edge's jump is the same both ways (both differences change sign):
  // each is computed once, then met from both ends.
  double c[4][4], f[4][4];
  for (int i = 0; i < M; ++i)
    for (int j = i + 1; j < M; ++j) {
      // The floor beta L2 keeps an edge with no jump from counting as zero when beta is positive.
      c[i][j] = c[j][i] = std::max(saut(G, m, i, j, aretes.dx[i][j]), beta * aretes.L2[i][j]);
      // p = 2, the default, is a square root.
      f[i][j] = f[j][i] = exposant == 0.5 ? std::sqrt(c[i][j]) : std::pow(c[i][j], exposant);
    }
  for (int i = 0; i < M; ++i) {
    double& Ii = I.getValeursNoeud(i)[0];
    Ii = 0.0;
    double t = 0.0;
    for (int j = 0; j < M; ++j) {
      if (j == i) continue;
      t += c[i][j];
      Ii += f[i][j];
      cumul += f[i][j];
    }
    // Each edge enters T from both ends. A triangle whose three edges have c = 1 gives t = 2 per
    // vertex and T = 6 / 16 = 0.375.
    T += t / 16.0;
  }
  W += T * std::fabs(simplex->calculMesure(nullptr));
  E += cumul;
}

void SsfMaTC::metriqueAretes()
{
  const int M = simplex->getNbNoeuds(), d = simplex->getDimension();
  const SimplexChampDefaut& G = parametre(0);
  const int m = G.donneTailleBloc() / d;
  exigeNoeuds(G, M, d * m, nomClasse, "parametre", 0);
  const double F = valeurMaTC(parametre(1)), N = valeurMaTC(parametre(2)), beta = valeurMaTC(parametre(3));
  const double a = valeurMaTC(parametre(4)), D = valeurMaTC(parametre(5));
  SimplexChampDefaut& H = solution(0, d * d);
  SimplexChampDefaut& K = solution(1);
  exigeNoeuds(H, M, d * d, nomClasse, "solution", 0);
  exigeNoeuds(K, M, 1, nomClasse, "solution", 1);
  // The share of F / N given to one ordered pair, of which there are M (M - 1). In a tetrahedron,
  // F = 120 and N = 10 give 120 / (10 * 12) = 1. N must not be 0 and M must exceed 1.
  cumul = F / (N * M * (M - 1));
  for (int i = 0; i < M; ++i) {
    K.getValeursNoeud(i)[0] = 0.0;
    std::fill(H.getValeursNoeud(i), H.getValeursNoeud(i) + d * d, 0.0);
  }
  const double exposant = p / (p + 2.0);
  prepareAretes();
  for (int i = 0; i < M; ++i) {
    double* Hi = H.getValeursNoeud(i);
    for (int j = 0; j < M; ++j) {
      if (j == i) continue;
      const double* dx = aretes.dx[i][j];
      const double L2 = aretes.L2[i][j];
      double c = saut(G, m, i, j, dx);
      if (beta * L2 > c) c = beta * L2;
      // With p = 2, c = 16 and cumul = 1, lambda is sqrt(16^0.5) = 2, so s = 0.5 and the edge adds
      // 0.25 dx dx^T.
      double lambda = std::pow(std::pow(c, exposant) / cumul, 1.0 / p);
      // Bounding lambda by L / a keeps the scaled length s L at a or more, unless the cap D on s
      // takes over.
      lambda = std::min(lambda, std::sqrt(L2) / a);
      lambda = std::min(lambda, D);
      // A zero jump with beta = 0 makes lambda 0 and its inverse infinite; the minimum brings s
      // back to D.
      const double s = std::min(1.0 / lambda, D);
      K.getValeursNoeud(i)[0] += 1.0;
      for (int k = 0; k < d; ++k)
        for (int l = 0; l < d; ++l) Hi[d * k + l] += s * s * dx[k] * dx[l];
    }
  }
}

void SsfMaTC::metriqueCourbure()
{
  const int M = simplex->getNbNoeuds(), d = simplex->getDimension();
  const SimplexChampDefaut& g = parametre(0);
  exigeNoeuds(g, M, d, nomClasse, "parametre", 0);
  const double F = valeurMaTC(parametre(1)), N = valeurMaTC(parametre(2)), eps = valeurMaTC(parametre(3));
  SimplexChampDefaut& H = solution(0, d * d);
  SimplexChampDefaut& K = solution(1);
  exigeNoeuds(H, M, d * d, nomClasse, "solution", 0);
  exigeNoeuds(K, M, 1, nomClasse, "solution", 1);
  cumul = F / (6.0 * N);
  for (int i = 0; i < M; ++i) {
    K.getValeursNoeud(i)[0] = 0.0;
    std::fill(H.getValeursNoeud(i), H.getValeursNoeud(i) + d * d, 0.0);
  }
  const NoeudsMaTC v = noeudsMaTC(g);
  prepareAretes();
  for (int i = 0; i < M; ++i) {
    double* Hi = H.getValeursNoeud(i);
    for (int j = 0; j < M; ++j) {
      if (j == i) continue;
      const double* dx = aretes.dx[i][j];
      const double L2 = aretes.L2[i][j];
      double t = 0.0;
      for (int k = 0; k < d; ++k) t += (v(j)[k] - v(i)[k]) * dx[k];
      // With F = 60 and N = 10, cumul is 1; |t| = 4, eps = 0 and L = 2 then give w = 1 / 2 / 2 =
      // 0.25. A positive eps keeps w finite when g does not change along the edge.
      const double w = cumul / std::sqrt(std::fabs(t) + eps) / std::sqrt(L2);
      K.getValeursNoeud(i)[0] += 1.0;
      for (int k = 0; k < d; ++k)
        for (int l = 0; l < d; ++l) Hi[d * k + l] += w * dx[k] * dx[l];
    }
  }
}

void SsfMaTC::sautMaximal()
{
  const int M = simplex->getNbNoeuds(), d = simplex->getDimension();
  const SimplexChampDefaut& G = parametre(0);
  const double mLu = valeurMaTC(parametre(1));
  // Checked as read (a count beyond any int, or not a number, would not
  // survive the conversion), then truncated toward zero.
  if (!(mLu > -1.0) || !(std::trunc(mLu) * d <= G.donneTailleBloc()))
    ErreurFatale("Erreur : le fonctionnel %s lit %g composantes d'un gradient de %d valeurs par noeud en dimension "
                 "%d\n",
                 nomClasse, mLu, G.donneTailleBloc(), d);
  // The test above makes this conversion well defined: 2.7 reads 2 components, and -0.5 reads none
  // and leaves J at 0.
  const int m = static_cast<int>(mLu);
  exigeNoeuds(G, M, d * m, nomClasse, "parametre", 0);
  double& J = solution(0).getValeursNoeud(0)[0];
  J = 0.0;
  const NoeudsMaTC v = noeudsMaTC(G);
  prepareAretes();
  for (int i = 0; i < M; ++i)
    for (int j = 0; j < M; ++j) {
      if (j == i) continue;
      const double* dx = aretes.dx[i][j];
      // The squares are taken term by term.
      double c = 0.0;
      for (int k = 0; k < m; ++k) {
        double s = 0.0;
        for (int l = 0; l < d; ++l) {
          // Squaring before summing stops axes from cancelling, unlike saut(). With dG = (3, -3)
          // and dx = (1, 1), saut() gives 0, while here s = 18 and J = sqrt(18 / 2) = 3.
          const double t = (v(j)[d * k + l] - v(i)[d * k + l]) * dx[l];
          s += t * t;
        }
        // The largest component is kept, not the sum over components.
        c = std::max(c, s);
      }
      J = std::max(J, std::pow(c / 2.0, 0.5));
    }
}

} // namespace nuv
