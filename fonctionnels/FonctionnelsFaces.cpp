/*
 * Computes quantities tied to one face of a simplex, such as blended normals, contact forces,
 * averages, edge points and measures, plus element sizes. A calcule() takes its inputs through
 * parametre(k), writes through solution(k) and reads geometry from the current simplex. The face
 * is usually the nodes before the last one, which is a placeholder or the vertex off the face, so
 * node loops stop short of it. Some methods return early or write only at marked nodes, and what
 * the solution held before then stays; others clear their nodes first. Where a face normal is
 * needed, calculNormales must run before getNormaleFace.
 */
#include <petscsys.h>

#include "fonctionnels/FonctionnelsFaces.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "fonctionnels/OutilsJeuxValeurs.h"
#include "maillage/Simplex.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

namespace nuv {

namespace {

// The comparison is strict: a mark of exactly 0.8 does not count, nor does a NaN.
bool marqueFace(double x) { return x > 0.8; }

// The three edges of a triangle face, in the order the marks are applied.
const int aretesFace[3][2] = {{0, 1}, {0, 2}, {1, 2}};

} // namespace

// Each marked vertex's normal is compared with a unit normal blended from the whole face but
// weighted towards that vertex. S1 receives the agreement, and S0 receives the blend only when the
// agreement is under the vertex's threshold.
void SsfNormalesZEL::calcule()
{
  const SimplexChampDefaut& normales = parametre(0);
  const SimplexChampDefaut& marqueur = parametre(1);
  const SimplexChampDefaut& seuil = parametre(2);
  const int n = normales.getNbNoeuds(), c = normales.getNbComposantes();
  // The blend uses one barycentric coordinate per element node, so the normals must have exactly
  // as many nodes as the element, placeholder included.
  if (n != simplex->getNbNoeuds() || c > simplex->getDimension())
    ErreurFatale("Erreur : le fonctionnel %s attend des normales aux %d noeuds de l'element, a %d composantes au "
                 "plus (le champ parametre 0 a %d noeuds de %d composantes)\n",
                 nomClasse, simplex->getNbNoeuds(), simplex->getDimension(), n, c);
  exigeNoeuds(marqueur, n - 1, 1, nomClasse, "parametre", 1);
  exigeNoeuds(seuil, n - 1, 1, nomClasse, "parametre", 2);
  bool rien = true;
  // A face with no mark leaves before the solutions are requested, so both keep their contents and
  // the element's last node is not moved.
  for (int i = 0; i < n - 1; ++i) rien = rien && marqueur.getValeursNoeud(i)[0] == 0.0;
  if (rien) return;
  SimplexChampDefaut& S0 = solution(0, c);
  SimplexChampDefaut& S1 = solution(1);
  exigeNoeuds(S0, n - 1, c, nomClasse, "solution", 0);
  exigeNoeuds(S1, n - 1, 1, nomClasse, "solution", 1);

  // An apex off the face in place of the placeholder, so that the entity is
  // a proper simplex in which the face's points have barycentric coordinates.
  const int d = simplex->getDimension();
  std::array<double, 3> apex{};
  // Works per coordinate: with node 0 at 0, another node at 5 leaves the apex at 10, while one at
  // 12 moves it to 22.
  for (int j = 0; j < d; ++j) apex[j] = simplex->donneNoeud(0)[j] + 10.0;
  for (int i = 1; i <= n - 2; ++i)
    for (int j = 0; j < d; ++j)
      if (simplex->donneNoeud(i)[j] > apex[j]) apex[j] = simplex->donneNoeud(i)[j] + 10.0;
  // This overwrites the last node in the simplex itself and is not undone here. It has to come
  // before coordonneesBarycentriques, which works from the element's node coordinates.
  std::copy(apex.begin(), apex.begin() + d, simplex->donneNoeud(n - 1));

  blend.resize(static_cast<std::size_t>(c));
  std::array<double, 4> lambda{};
  for (int i = 0; i < n - 1; ++i) {
    if (marqueur.getValeursNoeud(i)[0] == 0.0) continue;
    // A point of the face pulled towards vertex i (counted three times).
    std::array<double, 3> y{};
    for (int j = 0; j < d; ++j) {
      // The weights add up to n + 1: two extra for vertex i and one for each of the n - 1 face
      // nodes. On a triangle face (n = 4) vertex i weighs 3/5 and the others 1/5 each; on an edge
      // (n = 3) the weights are 3/4 and 1/4.
      double s = 2.0 * simplex->donneNoeud(i)[j];
      for (int k = 0; k < n - 1; ++k) s += simplex->donneNoeud(k)[j];
      y[j] = s / (n + 1);
    }
    simplex->coordonneesBarycentriques(y.data(), lambda.data());
    // Forces the placeholder's share to exactly zero, so rounding cannot let its stored normal
    // into the blend.
    lambda[n - 1] = 0.0;
    double* r = normales.combinaison(lambda.data(), blend.data());
    double norme = 0.0;
    for (int k = 0; k < c; ++k) norme += r[k] * r[k];
    norme = std::sqrt(norme);
    for (int k = 0; k < c; ++k) r[k] /= norme;
    double e = 0.0;
    for (int k = 0; k < c; ++k) e += normales.getValeursNoeud(i)[k] * r[k];
    // The absolute value makes opposite directions agree fully, so a normal that is merely flipped
    // scores 1 and is not replaced.
    e = std::fabs(e);
    S1.getValeursNoeud(i)[0] = e;
    // On an edge with normals (1, 0) at vertex i and (0, 1) at the other end, the blend is (0.75,
    // 0.25) before scaling and e is about 0.949. A threshold of 0.96 replaces the normal; 0.9
    // leaves S0 as it was.
    if (e < seuil.getValeursNoeud(i)[0]) std::copy(r, r + c, S0.getValeursNoeud(i));
  }
}

namespace {

// The sign that turns the face normal N of face n - 1 (Simplex::calculNormales,
// outward for a positively oriented element) outward whatever the element's
// orientation: -1 when node n - 1, the element's vertex off the face, lies on
// the side N points to. A row whose last node is the mesh's marker (no
// coordinates) keeps the face's own orientation.
double signeSortant(const Simplex& s, const double* N)
{
  const int n = s.getNbNoeuds(), d = s.getDimension();
  const double* sommet = s.donneNoeud(n - 1);
  const double* origine = s.donneNoeud(0);
  double sens = 0.0;
  for (int k = 0; k < d; ++k) {
    // The coordinates must be tested before they enter the dot product, since a marker value would
    // make the sign meaningless. A dot product of exactly zero also keeps the face's own
    // orientation.
    if (!std::isfinite(sommet[k]) || std::fabs(sommet[k]) >= DBL_MAX) return 1.0;
    sens += N[k] * (sommet[k] - origine[k]);
  }
  return sens > 0.0 ? -1.0 : 1.0;
}

} // namespace

// Builds two directions orthogonal to m: tau1 in the plane of the first two axes, then tau2 as the
// cross product m x tau1. Both have unit length when m has. For m = (0.6, 0.8, 0), tau1 is (-0.8,
// 0.6, 0) and tau2 is (0, 0, 1).
void SsfForceDeContact::tangentes3D(const double* m, double* tau1, double* tau2)
{
  const double h = m[0] * m[0] + m[1] * m[1];
  if (h != 0.0) {
    const double r = std::sqrt(h);
    tau1[0] = -m[1] / r;
    tau1[1] = m[0] / r;
    tau1[2] = 0.0;
  } else {
    // With m along the third axis the division by r is impossible, so tau1 is taken along the
    // first axis. For m = (0, 0, 1) this gives tau1 = (-1, 0, 0) and tau2 = (0, -1, 0).
    tau1[0] = -m[2];
    tau1[1] = 0.0;
    tau1[2] = 0.0;
  }
  tau2[0] = m[1] * tau1[2] - m[2] * tau1[1];
  tau2[1] = m[2] * tau1[0] - m[0] * tau1[2];
  tau2[2] = m[0] * tau1[1] - m[1] * tau1[0];
}

void SsfForceDeContact::tangente2D(const double* m, double* tau1)
{
  // A quarter turn counterclockwise that keeps m's length: (1, 0) becomes (0, 1).
  tau1[0] = -m[1];
  tau1[1] = m[0];
}

// Projects the stress vector on the face onto a normal direction and, depending on how many
// solutions are listed, onto one or two tangents. The numbers of parameters and solutions
// therefore choose the work done.
void SsfForceDeContact::calcule()
{
  const int n = simplex->getNbNoeuds(), d = simplex->getDimension();
  const SimplexChampDefaut& indicateur = parametre(0);
  exigeNoeuds(indicateur, n - 1, 1, nomClasse, "parametre", 0);
  double s = 0.0;
  for (int i = 0; i < n - 1; ++i) s += indicateur.getValeursNoeud(i)[0];
  // A face with no positive total indicator contributes nothing, and its solutions are left
  // untouched rather than set to zero.
  if (s <= 0.0) return;

  const int nbParametres = static_cast<int>(parametres->size());
  const int nbSolutions = static_cast<int>(solutions->size());
  // No second tangent exists in the plane, and no tangent on a point face.
  if ((nbSolutions >= 3 && d < 3) || (nbSolutions >= 2 && d < 2))
    ErreurFatale("Erreur : le fonctionnel %s n'a pas %d composantes tangentielles en dimension %d\n", nomClasse,
                 nbSolutions - 1, d);
  simplex->calculNormales(nullptr);
  const double* N = simplex->getNormaleFace(n - 1);
  double A = 0.0;
  for (int k = 0; k < d; ++k) A += N[k] * N[k];
  A = std::sqrt(A);
  std::array<double, 3> nu{}, t{}, tau1{}, tau2{};
  // nu points into the element, towards its vertex off the face.
  const double signe = signeSortant(*simplex, N);
  // The direction matters when the caller supplies m, because t changes sign with nu. Without a
  // supplied m, nu appears twice in the normal product and its sign cancels.
  for (int k = 0; k < d; ++k) nu[k] = -signe * N[k] / A;
  const double w = s * A / (n - 1);

  const SimplexChampDefaut& sigma = parametre(1);
  exigeNoeuds(sigma, 1, d * d, nomClasse, "parametre", 1);
  const double* S = sigma.getValeursNoeud(0);
  for (int j = 0; j < d; ++j)
    for (int k = 0; k < d; ++k) t[j] += S[d * j + k] * nu[k];

  auto vecteur = [&](int k) {
    const SimplexChampDefaut& v = parametre(k);
    exigeNoeuds(v, 1, d, nomClasse, "parametre", k);
    return v.getValeursNoeud(0);
  };
  auto scalaire = [&](const double* a, const double* b) {
    double x = 0.0;
    for (int k = 0; k < d; ++k) x += a[k] * b[k];
    return x;
  };
  // The third parameter, when present, replaces the computed normal for the projection and for the
  // built tangents, but not for the stress vector t.
  const double* m = nbParametres >= 3 ? vecteur(2) : nu.data();
  solution(0).getValeursNoeud(0)[0] = w * scalaire(t.data(), m);
  if (nbSolutions < 2) return;

  const double* t1 = tau1.data();
  const double* t2 = tau2.data();
  // Supplied tangents are used only as a full set: one in 2D, two in 3D. A 3D call with four
  // parameters ignores the fourth and builds both tangents from m.
  if (d == 2 && nbParametres >= 4)
    t1 = vecteur(3);
  else if (d == 3 && nbParametres >= 5) {
    t1 = vecteur(3);
    t2 = vecteur(4);
  } else if (d == 3)
    tangentes3D(m, tau1.data(), tau2.data());
  else
    tangente2D(m, tau1.data());
  solution(1).getValeursNoeud(0)[0] = w * scalaire(t.data(), t1);
  if (nbSolutions >= 3) solution(2).getValeursNoeud(0)[0] = w * scalaire(t.data(), t2);
}

void SsfNombreSommetDsGeo::calcule()
{
  const int n = simplex->getNbNoeuds();
  const SimplexChampDefaut& indicateur = parametre(0);
  exigeNoeuds(indicateur, n - 1, 1, nomClasse, "parametre", 0);
  // Adds to the value already stored instead of resetting it, so the count continues from whatever
  // the solution held. Only indicators exactly equal to 1 are counted, unlike the 0.8 cut used for
  // face marks.
  double& compte = solution(0).getValeursNoeud(0)[0];
  for (int i = 0; i < n - 1; ++i)
    if (indicateur.getValeursNoeud(i)[0] == 1.0) compte += 1.0;
}

// Copies the single source value to each node of S0, except the last, where the two scalars a and
// b are exactly equal. Other nodes keep their contents; nothing is summed.
void SsfSommePond::calcule()
{
  SimplexChampDefaut& S0 = solution(0);
  const int c = S0.getNbComposantes(), noeuds = S0.getNbNoeuds() - 1;
  const SimplexChampDefaut& source = parametre(0);
  const SimplexChampDefaut& a = parametre(1);
  const SimplexChampDefaut& b = parametre(2);
  exigeNoeuds(S0, noeuds, c, nomClasse, "solution", 0);
  exigeNoeuds(source, 1, c, nomClasse, "parametre", 0);
  exigeNoeuds(a, noeuds, 1, nomClasse, "parametre", 1);
  exigeNoeuds(b, noeuds, 1, nomClasse, "parametre", 2);
  const double* valeur = source.getValeursNoeud(0);
  for (int i = 0; i < noeuds; ++i)
    if (a.getValeursNoeud(i)[0] == b.getValeursNoeud(i)[0]) std::copy(valeur, valeur + c, S0.getValeursNoeud(i));
}

SsfP1P0Surface::SsfP1P0Surface(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc)
{
  nbChampSolution = lireEntierCle(*bloc, "NbChampSolution", 1);
  nbChampParametre = lireEntierCle(*bloc, "NbChampParametre", 1);
}

void SsfP1P0Surface::calcule()
{
  // With unequal counts nothing is written; a mismatch in components further down only prints a
  // message and the averaging goes on.
  if (nbChampParametre != nbChampSolution) {
    std::printf("Probleme dans SsfP1P0Surface : Le nombre ce champs solutions doit etre le meme que le nombre de "
                "champs parametres!\n");
    return;
  }
  for (int k = 0; k < nbChampSolution; ++k) {
    const SimplexChampDefaut& p = parametre(k);
    SimplexChampDefaut& s = solution(k);
    const int cp = p.getNbComposantes(), cs = s.getNbComposantes();
    if (cp != cs)
      std::printf(" Probleme le nombre de composantes du champ parametre %d ne correspond pas a celui du champ "
                  "solution %d\n Solution[i]->nbComp() %d Parametre[i]->nbComp() %d\n",
                  k, k, cs, cp);
    // The last node is the face's placeholder; an element parameter has one
    // value and no placeholder. Only the components both sets hold are
    // written.
    const int m = p.getNbNoeuds();
    // For a four-node set holding 3, 6, 9 and a placeholder, the result is 18 / 3 = 6. A one-node
    // set is divided by 1 and passes through unchanged.
    const int noeuds = m > 1 ? m - 1 : 1;
    for (int j = 0; j < std::min(p.donneTailleBloc(), s.donneTailleBloc()); ++j) {
      double somme = 0.0;
      for (int v = 0; v < noeuds; ++v) somme += p.getValeursNoeud(v)[j];
      s.getValeursNoeud(0)[j] = somme / noeuds;
    }
  }
}

// Here c is both the space dimension and the number of face vertices: two for an edge in the
// plane, three for a triangle in space. The check on c also keeps the divisor c - 1 from being
// zero.
void SsfBarycentrageSurfacique::calcule()
{
  const SimplexChampDefaut& X = parametre(0);
  const int c = X.getNbComposantes();
  if (c < 2) ErreurFatale("Erreur : le fonctionnel %s attend des coordonnees de 2 ou 3 composantes, il en a %d\n",
                          nomClasse, c);
  const SimplexChampDefaut& W = parametre(1);
  const SimplexChampDefaut& F = parametre(2);
  SimplexChampDefaut& S0 = solution(0, c);
  exigeNoeuds(X, c, c, nomClasse, "parametre", 0);
  exigeNoeuds(W, c, 1, nomClasse, "parametre", 1);
  exigeNoeuds(F, c, 1, nomClasse, "parametre", 2);
  exigeNoeuds(S0, c, c, nomClasse, "solution", 0);
  for (int i = 0; i < c; ++i) std::fill(S0.getValeursNoeud(i), S0.getValeursNoeud(i) + c, 0.0);
  // Only the marked vertices enter the sum; every vertex takes its own
  // coordinate away, and the divisor is c - 1 whatever the marks.
  for (int i = 0; i < c; ++i) {
    // With three marked vertices at 0, 3 and 6 along one axis, s is 9 and the first vertex gets (9
    // - 0) / 2 = 4.5, the midpoint of the other two, times its weight.
    double s = 0.0;
    for (int j = 0; j < c; ++j)
      if (marqueFace(F.getValeursNoeud(j)[0])) s += X.getValeursNoeud(j)[i];
    for (int j = 0; j < c; ++j)
      S0.getValeursNoeud(j)[i] = (s - X.getValeursNoeud(j)[i]) / (c - 1) * W.getValeursNoeud(j)[0];
  }
}

void SsfBarycentrageArrete3D::calcule()
{
  const SimplexChampDefaut& X = parametre(0);
  const int c = X.getNbComposantes(), noeuds = std::max(c, 3);
  const SimplexChampDefaut& A = parametre(1);
  const SimplexChampDefaut& B = parametre(2);
  const SimplexChampDefaut& C = parametre(3);
  SimplexChampDefaut& S0 = solution(0, c);
  exigeNoeuds(X, 3, c, nomClasse, "parametre", 0);
  exigeNoeuds(A, 3, 1, nomClasse, "parametre", 1);
  exigeNoeuds(B, 3, 1, nomClasse, "parametre", 2);
  exigeNoeuds(C, 3, 1, nomClasse, "parametre", 3);
  // S0 must cover both the c nodes cleared next and the three face nodes that the edges can write.
  exigeNoeuds(S0, noeuds, c, nomClasse, "solution", 0);
  for (int i = 0; i < c; ++i) std::fill(S0.getValeursNoeud(i), S0.getValeursNoeud(i) + c, 0.0);
  auto a = [&](int i) { return A.getValeursNoeud(i)[0]; };
  if (!(marqueFace(a(0)) && marqueFace(a(1)) && marqueFace(a(2)))) return;
  // Edges sharing a vertex overwrite each other, so the order of aretesFace decides the result.
  // When all three vertices are marked in B, node 0 ends with the value of edge 0-2, and nodes 1
  // and 2 with that of edge 1-2.
  for (const auto& arete : aretesFace) {
    const int p = arete[0], q = arete[1];
    if (!(marqueFace(B.getValeursNoeud(p)[0]) && marqueFace(B.getValeursNoeud(q)[0]))) continue;
    const double cp = C.getValeursNoeud(p)[0], cq = C.getValeursNoeud(q)[0];
    for (int i = 0; i < c; ++i) {
      // The weights are crossed, so the point lies nearer the end with the smaller C. With C = 1
      // at p and 3 at q, and coordinates 0 and 8, the weighted point is 2 and the stored half is
      // 1.
      const double x = 0.5 * (cq * X.getValeursNoeud(p)[i] + cp * X.getValeursNoeud(q)[i]) / (cp + cq);
      S0.getValeursNoeud(p)[i] = x;
      S0.getValeursNoeud(q)[i] = x;
    }
  }
}

// Gives 0.5 to both ends of an edge whose two vertices are marked in B, provided the whole face is
// marked in A. A lone B mark yields zeros, and shared vertices are harmless because the same
// constant is rewritten.
void SsfCalculArreteOuverte::calcule()
{
  const SimplexChampDefaut& A = parametre(0);
  const SimplexChampDefaut& B = parametre(1);
  SimplexChampDefaut& S0 = solution(0);
  exigeNoeuds(A, 3, 1, nomClasse, "parametre", 0);
  exigeNoeuds(B, 3, 1, nomClasse, "parametre", 1);
  exigeNoeuds(S0, 3, 1, nomClasse, "solution", 0);
  for (int k = 0; k < 3; ++k) S0.getValeursNoeud(k)[0] = 0.0;
  if (!(marqueFace(A.getValeursNoeud(0)[0]) && marqueFace(A.getValeursNoeud(1)[0]) && marqueFace(A.getValeursNoeud(2)[0])))
    return;
  for (const auto& arete : aretesFace)
    if (marqueFace(B.getValeursNoeud(arete[0])[0]) && marqueFace(B.getValeursNoeud(arete[1])[0]))
      S0.getValeursNoeud(arete[0])[0] = S0.getValeursNoeud(arete[1])[0] = 0.5;
}

SsfDiametre::SsfDiametre(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc)
{
  // Only the presence of the key counts; its value is not read.
  if (bloc->existeCle(std::string("Min"))) minimum = 1;
}

void SsfDiametre::calcule()
{
  solution(0).getValeursNoeud(0)[0] = minimum ? simplex->tailleBoiteMin() : simplex->tailleBoiteMax();
}

void SsfDiametreMin::calcule() { solution(0).getValeursNoeud(0)[0] = simplex->tailleBoiteMin(); }

void SsfNormale::calcule()
{
  const int d = simplex->getDimension();
  // Face d is the one opposite node d, so the element must be a full simplex with exactly one
  // vertex off that face.
  if (simplex->getNbNoeuds() != d + 1)
    ErreurFatale("Erreur : le fonctionnel %s demande un element a %d noeuds en dimension %d, il en a %d\n", nomClasse,
                 d + 1, d, simplex->getNbNoeuds());
  SimplexChampDefaut& S0 = solution(0, d);
  simplex->calculNormales(nullptr);
  const double* N = simplex->getNormaleFace(d);
  double norme = 0.0;
  for (int i = 0; i < d; ++i) norme += N[i] * N[i];
  norme = std::sqrt(norme);
  // Written as a negated test so that a NaN length is refused along with a zero one, before the
  // division.
  if (!(norme > 0.0))
    ErreurFatale("Erreur : le fonctionnel %s : la face %d de l'element n'a pas de mesure\n", nomClasse, d);
  // The opposite of face d's normal: towards node d on a positively oriented
  // element, away from it on an inverted one.
  for (int i = 0; i < d; ++i) S0.getValeursNoeud(0)[i] = -N[i] / norme;
}

// Measures the face formed by the nodes before the last, whose coordinates are not read. A shape
// matching neither case gets 0.
void SsfSurfaceFaceFrontiere::calcule()
{
  const int n = simplex->getNbNoeuds();
  double mesure = 0.0;
  if (n == 4 && simplex->getDimension() == 3) {
    const double* a = simplex->donneNoeud(0);
    const double* b = simplex->donneNoeud(1);
    const double* c = simplex->donneNoeud(2);
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    // Half the length of the cross product of two edges: vertices (0,0,0), (3,0,0) and (0,4,0)
    // give 12 / 2 = 6.
    mesure = 0.5 * std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  } else if (n == 3 && simplex->getDimension() >= 2) {
    const double* a = simplex->donneNoeud(0);
    const double* b = simplex->donneNoeud(1);
    // Only the first two coordinates enter the length, even if the element's dimension is higher.
    mesure = std::hypot(b[0] - a[0], b[1] - a[1]);
  }
  solution(0).getValeursNoeud(0)[0] = mesure;
}

} // namespace nuv
