/*
 * Builds, one element at a time, the small least-squares systems of a rigid motion, of a 2D
 * ellipse and of vertex-centred linear fits, plus one scalar integral of a momentum balance tested
 * against a velocity. Each calcule reads the parameter sets of the current simplex and writes its
 * solution sets; nothing here solves a system. The rigid motion, the ellipse and the scalar
 * integral interpolate at the points of a quadrature rule cached in the functional and scale by
 * the element measure, while the linear fits sample the barycentre and the vertices directly. The
 * rule and most scratch vectors are members, so one object handles one element at a time.
 */
#include <petscsys.h>

#include "fonctionnels/FonctionnelsSystemes.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "fonctionnels/OutilsJeuxValeurs.h"
#include "maillage/Simplex.h"
#include "utilitaires/Conversions.h"
#include "utilitaires/Messages.h"
#include "utilitaires/PasDeTemps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace nuv {

namespace {

// The plain rule of the degree for the dimension, kept in `regle` while the
// dimension stays the same.
IntegSimplex& regleSysteme(std::unique_ptr<IntegSimplex>& regle, int dimension, int degre, const char* classe)
{
  // The cache is keyed on the dimension alone: the degree is not compared, so a given `regle` must
  // be asked for the same degree on every call, or the earlier rule comes back unchanged.
  if (!regle || regle->donneDimension() != dimension) {
    const int genre = genreStandard;
    regle.reset(IntegSimplex::creeIntegSimplex(dimension, &degre, &genre));
    if (!regle)
      ErreurFatale("Erreur : le fonctionnel %s n'a pas de regle d'integration de degre %d en dimension %d\n", classe,
                   degre, dimension);
  }
  // The reference stays valid until a call with another dimension replaces the rule; ownership
  // remains with the caller's unique_ptr.
  return *regle;
}

} // namespace

// ------------------------------------------------------------ SsfSystemeMvtRigide

void SsfSystemeMvtRigide::calcule()
{
  // An element of any other dimension leaves both solution sets untouched and raises no error.
  const int d = simplex->getDimension();
  if (d == 2)
    assemble2D();
  else if (d == 3)
    assemble3D();
}

// Calls ajoute(position, target, weight) at each quadrature point where the indicator is positive,
// the weight being the rule's weight times the element measure. Position and target are
// interpolated into separate buffers because ajoute needs both at once.
template <class Ajoute>
void SsfSystemeMvtRigide::parcourt(int d, Ajoute&& ajoute)
{
  const IntegSimplex& r = regleSysteme(integration, d, 2, nomClasse);
  const SimplexChampDefaut& indicateur = parametre(0);
  const SimplexChampDefaut& position = parametre(1);
  const SimplexChampDefaut& cible = parametre(2);
  exigeNoeuds(position, 1, d, nomClasse, "parametre", 1);
  exigeNoeuds(cible, 1, d, nomClasse, "parametre", 2);
  double mesure = 0.0;
  bool mesuree = false;
  for (int q = 0; q < r.donneNbPoints(); ++q) {
    const double* lambda = r.donnePoint(q);
    // The test is strict and written as a negation, so a point where the indicator is exactly 0,
    // or NaN, is left out. An element wholly outside adds nothing and never computes its measure.
    if (!(valeursAuPoint(indicateur, lambda, phi)[0] > 0.0)) continue;
    // The measure is asked once, at the first point inside.
    if (!mesuree) {
      mesure = simplex->calculMesure(nullptr);
      mesuree = true;
    }
    ajoute(valeursAuPoint(position, lambda, x), valeursAuPoint(cible, lambda, f), mesure * r.donnePoids(q));
  }
}

// Normal equations, row by row in a 3 x 3 matrix, of the fit v = (a - r y, b + r x) with unknowns
// (a, b, r). For one point (1, 2) of weight 1 and target (-2, 1), column 2 is (-2, 1, 5) and the
// right-hand side is the same, which a = b = 0, r = 1 satisfies. Entries 1 and 3 receive nothing.
void SsfSystemeMvtRigide::assemble2D()
{
  double* M = solution(0, 9).getValeursNoeud(0);
  double* b = solution(1, 3).getValeursNoeud(0);
  parcourt(2, [&](const double* p, const double* v, double w) {
    const double x = p[0], y = p[1];
    M[0] += w;
    M[2] -= w * y;
    b[0] += w * v[0];
    M[4] += w;
    M[5] += w * x;
    b[1] += w * v[1];
    M[6] -= w * y;
    M[7] += w * x;
    M[8] += w * (x * x + y * y);
    b[2] += w * (x * v[1] - y * v[0]);
  });
}

// Fits v = t + r x p, the unknowns being the three components of t and then those of r. Rows 3 to
// 5 are the rotation equations multiplied by -1, on both sides: the diagonal there is negative and
// the coupling blocks are antisymmetric, as m(1, 3) -= w z against m(3, 1) += w z. The solution is
// unaffected, but a solver must not assume a symmetric positive matrix, and a sign changed in one
// of these rows must be changed in its right-hand side too.
void SsfSystemeMvtRigide::assemble3D()
{
  double* M = solution(0, 36).getValeursNoeud(0);
  double* b = solution(1, 6).getValeursNoeud(0);
  auto m = [M](int i, int j) -> double& { return M[6 * i + j]; };
  parcourt(3, [&](const double* p, const double* v, double w) {
    const double x = p[0], y = p[1], z = p[2];
    m(0, 0) += w, m(0, 4) += w * z, m(0, 5) -= w * y;
    b[0] += w * v[0];
    m(1, 1) += w, m(1, 3) -= w * z, m(1, 5) += w * x;
    b[1] += w * v[1];
    m(2, 2) += w, m(2, 3) += w * y, m(2, 4) -= w * x;
    b[2] += w * v[2];
    m(3, 1) += w * z, m(3, 2) -= w * y, m(3, 3) -= w * (y * y + z * z), m(3, 4) += w * x * y, m(3, 5) += w * x * z;
    b[3] += w * (v[1] * z - v[2] * y);
    m(4, 0) -= w * z, m(4, 2) += w * x, m(4, 3) += w * x * y, m(4, 4) -= w * (x * x + z * z), m(4, 5) += w * y * z;
    b[4] += w * (v[2] * x - v[0] * z);
    m(5, 0) += w * y, m(5, 1) -= w * x, m(5, 3) += w * x * z, m(5, 4) += w * y * z, m(5, 5) -= w * (x * x + y * y);
    b[5] += w * (v[0] * y - v[1] * x);
  });
}

// -------------------------------------------------------------- SsfSystemeEllipse

void SsfSystemeEllipse::calcule()
{
  const int d = simplex->getDimension();
  if (d == 2)
    assemble2D();
  else if (d == 3)
    ErreurFatale("Non implemente en 3D\n");
}

// Least-squares fit of A (X - 0.5)^2 + B (Y - 0.5)^2 = 1 over a band around the zero level of
// parameter 0: an ellipse centred on (0.5, 0.5) with axes along the coordinates. The integrand is
// of degree 4 in the coordinates, hence the rule of degree 4.
void SsfSystemeEllipse::assemble2D()
{
  const IntegSimplex& r = regleSysteme(integration, 2, 4, nomClasse);
  const SimplexChampDefaut& phi = parametre(0);
  const SimplexChampDefaut& coordonnees = parametre(1);
  exigeNoeuds(phi, 3, 1, nomClasse, "parametre", 0);
  exigeNoeuds(coordonnees, 1, 2, nomClasse, "parametre", 1);
  const double eps = parametre(2).getValeursNoeud(0)[0];
  const double phibar = (phi.getValeursNoeud(0)[0] + phi.getValeursNoeud(1)[0] + phi.getValeursNoeud(2)[0]) / 3.0;
  // The whole element is kept or dropped on its vertex mean. Returning here, before the solution
  // sets are requested, means that a dropped element writes nothing.
  if (std::fabs(phibar) > eps) return;
  double* M = solution(0, 4).getValeursNoeud(0);
  double* b = solution(1, 2).getValeursNoeud(0);
  // Five decimals of pi: at |phibar| = eps the weight is small, not 0.
  const double g = 0.5 * simplex->calculMesure(nullptr) * (1.0 + std::cos(3.14159 * phibar / eps));
  for (int q = 0; q < r.donneNbPoints(); ++q) {
    const double* X = valeursAuPoint(coordonnees, r.donnePoint(q), xy);
    const double w = r.donnePoids(q) * g;
    const double p = (X[0] - 0.5) * (X[0] - 0.5), s = (X[1] - 0.5) * (X[1] - 0.5);
    M[0] += w * p * p;
    M[1] += w * p * s;
    M[2] += w * p * s;
    M[3] += w * s * s;
    // The target value is 1 at every point, so the right-hand side is just the weighted basis
    // functions.
    b[0] += w * p;
    b[1] += w * s;
  }
}

// --------------------------------------------------------------- SsfSprAssemblage

SsfSprAssemblage::SsfSprAssemblage(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc)
{
  // Six parameters are fixed and each further one is a right-hand side, so the default of 7 means
  // a single fitted component.
  nbChampParametre = lireEntierCle(*bloc, "NbChampParametre", 7);
  if (bloc->existeCle(std::string("Regularization")))
    bloc->lireCleFormatee(regularisation, std::string("Regularization"));
}

// Regularisation strength for iteration l: zero up to 3, then ten times larger at each step from
// 0.001 at 4 to 10 at 8, and still 10 at 9. Reaching the limit ends the run.
double SsfSprAssemblage::etha(int l)
{
  if (l >= limit_Glob_itr)
    ErreurFatale("Maximum no of Global iteration is over, Iteration No = .%d\n"
                 "Try changing limit_Glob_itr in SssfAssemblage or \n"
                 "Increase the value of Etha from %g in SssfAssemblage\n",
                 l, 0.0);
  switch (l) {
  case 4: return 0.001;
  case 5: return 0.01;
  case 6: return 0.1;
  case 7: return 1.0;
  case 8:
  case 9: return 10.0;
  default: return 0.0;
  }
}

// Writes w v v^T into P (n x n) and, for each component k, c[k] w v into row k of R. Both are
// overwritten, not accumulated, so the caller needs no reset before the call and must add several
// samples itself.
void SsfSprAssemblage::produitPondere(double w, const double* vecteur, const double* c, double Etha, double* P,
                                      double* R) const
{
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b) P[a * n + b] = w * vecteur[a] * vecteur[b];
  for (int k = 0; k < lignes; ++k)
    for (int b = 0; b < n; ++b) R[k * n + b] = c[k] * w * vecteur[b];
  if (Etha == 0.0) return;
  // The constant term's entry is not regularised.
  double sigma = 0.0;
  // The sum is completed before any diagonal entry changes, otherwise later entries would be
  // regularised by already enlarged ones. With w = 1, v = (1, 0.5, 0) and Etha = 0.1, sigma is
  // 1.25 and the diagonal goes from (1, 0.25, 0) to (1, 0.375, 0.125).
  for (int a = 0; a < n; ++a) sigma += std::fabs(P[a * n + a]);
  for (int a = 1; a < n; ++a) P[a * n + a] += Etha * sigma;
}

void SsfSprAssemblage::calcule()
{
  const int d = simplex->getDimension();
  // One constant term plus one slope per axis: the size of a linear polynomial's coefficient set.
  n = d + 1;
  const int nbParametres = parametres ? static_cast<int>(parametres->size()) : 0;
  const double mLu = parametre(1).getValeursNoeud(0)[0];
  // m sizes the right-hand sides and the element values read: it must be a
  // count the parameter list holds and the one the block declares.
  lignes = nbChampParametre - 6;
  // The range is tested before the cast, since converting a NaN or a huge double to int is
  // undefined. A fractional count is truncated: with NbChampParametre 8, any value in [2, 3) is
  // accepted, provided at least 8 parameters are given. A negative `lignes` can never match and is
  // refused as well.
  if (!(mLu >= 0.0 && mLu < 1e9) || static_cast<int>(mLu) != lignes || 6 + lignes > nbParametres)
    ErreurFatale("Erreur : le fonctionnel %s ajuste %g composantes (parametre 1) pour %d seconds membres "
                 "(NbChampParametre - 6) et %d champs parametres\n",
                 nomClasse, mLu, lignes, nbParametres);
  // Truncated within the int range: an iteration number no int holds is
  // past every limit rather than undefined.
  const int l = entierTronque(parametre(2).getValeursNoeud(0)[0]);
  const SimplexChampDefaut& x = parametre(0);
  const SimplexChampDefaut& drapeaux = parametre(3);
  const SimplexChampDefaut& polynomes = parametre(4);
  const double h = parametre(5).getValeursNoeud(0)[0];
  SimplexChampDefaut& S0 = solution(0, n * n);
  SimplexChampDefaut& S1 = solution(1, lignes * n);
  // The number of nodes stored by solution 0 decides how many vertices get a system; the other
  // vertex sets are checked against it before the loops index them.
  const int sommets = S0.donneNbNoeudsStockes();
  if (sommets > simplex->getNbNoeuds())
    ErreurFatale("Erreur : le fonctionnel %s ecrit %d noeuds du champ solution 0 sur un element de %d sommets\n",
                 nomClasse, sommets, simplex->getNbNoeuds());
  exigeNoeuds(S1, sommets, lignes * n, nomClasse, "solution", 1);
  exigeNoeuds(x, sommets, d, nomClasse, "parametre", 0);
  exigeNoeuds(drapeaux, sommets, 1, nomClasse, "parametre", 3);
  exigeNoeuds(polynomes, sommets, lignes * n, nomClasse, "parametre", 4);

  A.assign(static_cast<std::size_t>(n * n), 0.0);
  H.assign(A.size(), 0.0);
  B.assign(static_cast<std::size_t>(lignes * n), 0.0);
  I.assign(B.size(), 0.0);
  v.assign(static_cast<std::size_t>(n), 0.0);
  g.assign(v.size(), 0.0);
  C.assign(static_cast<std::size_t>(lignes), 0.0);
  L.assign(C.size(), 0.0);
  for (int k = 0; k < lignes; ++k) C[k] = parametre(6 + k).getValeursNoeud(0)[0];
  // The flag is truncated to an integer first, so 0.5 counts as not known.
  auto connu = [&](int i) { return entierTronque(drapeaux.getValeursNoeud(i)[0]) != 0; };
  std::array<double, 3> centre{};

  for (int i = 0; i < sommets; ++i) {
    const double* xi = x.getValeursNoeud(i);
    // A known vertex gets the identity and a zero right-hand side. The fills are needed because A
    // and B still hold the previous vertex's system.
    if (connu(i)) {
      std::fill(A.begin(), A.end(), 0.0);
      for (int a = 0; a < n; ++a) A[a * n + a] = 1.0;
      std::fill(B.begin(), B.end(), 0.0);
    } else {
      // Evaluated only for vertices not yet known, so an element whose vertices are all known
      // passes even beyond the iteration limit.
      const double Etha = etha(l);
      simplex->barycentre(centre.data());
      double longueur2 = 0.0;
      v[0] = 1.0;
      for (int a = 0; a < d; ++a) {
        // The basis uses offsets divided by h to keep its entries of comparable size, whereas the
        // weight uses the true distance to the power -4: at distance 0.1, longueur2 is 0.01 and
        // the weight 10000.
        const double delta = centre[a] - xi[a];
        v[a + 1] = delta / h;
        longueur2 += delta * delta;
      }
      produitPondere(1.0 / (longueur2 * longueur2), v.data(), C.data(), Etha, A.data(), B.data());
      for (int j = 0; j < sommets; ++j) {
        // Only known neighbours contribute, as the others have no fitted polynomial to offer yet.
        if (j == i || !connu(j)) continue;
        const double* xj = x.getValeursNoeud(j);
        double u2 = 0.0;
        g[0] = 1.0;
        for (int a = 0; a < d; ++a) {
          const double u = xj[a] - xi[a];
          g[a + 1] = u / h;
          u2 += u * u;
        }
        // Entry k * n is the constant term of component k's polynomial. The basis is centred on
        // its own vertex, so this is the fitted value at vertex j itself.
        for (int k = 0; k < lignes; ++k) L[k] = polynomes.getValeursNoeud(j)[k * n];
        produitPondere(1.0 / (u2 * u2), g.data(), L.data(), Etha, H.data(), I.data());
        // The factor also scales the Etha part already included in H, so a neighbour's influence
        // is reduced as a whole compared with the barycentre sample.
        for (std::size_t e = 0; e < A.size(); ++e) A[e] += regularisation * H[e];
        for (std::size_t e = 0; e < B.size(); ++e) B[e] += regularisation * I[e];
      }
    }
    std::copy(A.begin(), A.end(), S0.getValeursNoeud(i));
    std::copy(B.begin(), B.end(), S1.getValeursNoeud(i));
  }
}

// -------------------------------------------------------------------- SsfDragLift

void SsfDragLift::calcule()
{
  // Computes the integral over the element of -p div w + ((u . grad) u) . w + eta grad u : grad w
  // + (u - u0) . w / dt, and stores it in value 0 of solution 0.
  const int d = simplex->getDimension();
  const SimplexChampDefaut& p = parametre(0);
  const SimplexChampDefaut& eta = parametre(1);
  const SimplexChampDefaut& u = parametre(2);
  const SimplexChampDefaut& u0 = parametre(3);
  const SimplexChampDefaut& w = parametre(4);
  const double dt = parametre(5).getValeursNoeud(0)[0];
  verifiePasDeTemps(dt, nomClasse, 5);
  for (int k : {2, 3, 4})
    if (parametre(k).getNbComposantes() != d)
      ErreurFatale("Erreur : le fonctionnel %s attend une vitesse a %d composantes (champ parametre %d), elle en a "
                   "%d\n",
                   nomClasse, d, k, parametre(k).getNbComposantes());
  SimplexChampDefaut& F = solution(0);

  // The derived sets are created by these calls and owned here, so they are released at the end of
  // each element. Gu must be tested before it is used to form the convective term.
  const std::unique_ptr<SimplexChampDefaut> Gu(u.gradient(simplex, nullptr, nullptr));
  const std::unique_ptr<SimplexChampDefaut> Gw(w.gradient(simplex, nullptr, nullptr));
  if (!Gu || !Gw) ErreurFatale("Erreur : le fonctionnel %s ne sait pas deriver les vitesses\n", nomClasse);
  // (u . grad) u at the nodes of u.
  const std::unique_ptr<SimplexChampDefaut> C(Gu->produitMatriceVecteur(&u, nullptr));
  const std::unique_ptr<SimplexChampDefaut> divw(w.divergenceVecteur(simplex, nullptr));
  if (!C || !divw) ErreurFatale("Erreur : le fonctionnel %s ne sait pas deriver les vitesses\n", nomClasse);
  const double div = divw->getValeursNoeud(0)[0];
  // Gradients and divergence are read at node 0 only and taken as constant over the element, so
  // their products can be formed once, outside the quadrature loops.
  const double* gu = Gu->getValeursNoeud(0);
  const double* gw = Gw->getValeursNoeud(0);
  double contraction = 0.0;
  for (int e = 0; e < d * d; ++e) contraction += gu[e] * gw[e];

  const IntegSimplex& r = regleSysteme(integration, d, 2, nomClasse);
  std::vector<double> tp, te, tu, tu0, tw, tc;
  auto scalaire = [d](const double* a, const double* b) {
    double s = 0.0;
    for (int k = 0; k < d; ++k) s += a[k] * b[k];
    return s;
  };
  // The four terms in turn, each over every point.
  double S = 0.0;
  // Merging the loops would change the order of the additions, and so the last digits of S.
  const int Q = r.donneNbPoints();
  for (int q = 0; q < Q; ++q) S -= r.donnePoids(q) * valeursAuPoint(p, r.donnePoint(q), tp)[0] * div;
  for (int q = 0; q < Q; ++q)
    S += r.donnePoids(q) *
         scalaire(valeursAuPoint(*C, r.donnePoint(q), tc), valeursAuPoint(w, r.donnePoint(q), tw));
  for (int q = 0; q < Q; ++q) S += r.donnePoids(q) * valeursAuPoint(eta, r.donnePoint(q), te)[0] * contraction;
  for (int q = 0; q < Q; ++q) {
    const double* uq = valeursAuPoint(u, r.donnePoint(q), tu);
    const double* u0q = valeursAuPoint(u0, r.donnePoint(q), tu0);
    const double* wq = valeursAuPoint(w, r.donnePoint(q), tw);
    double s = 0.0;
    for (int k = 0; k < d; ++k) s += (uq[k] - u0q[k]) * wq[k];
    S += r.donnePoids(q) * s / dt;
  }
  // The measure is applied once to the finished sum, and the result is assigned, not added to what
  // the set held.
  F.getValeursNoeud(0)[0] = S * simplex->calculMesure(nullptr);
}

} // namespace nuv
