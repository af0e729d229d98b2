/*
 * Turns the nodal values of phi into surface-tension forces, element by element. When the loop
 * starts, debutBoucle checks that a quadrature rule exists; calcule then rebuilds its tables
 * through prepare whenever the dimension or node count changes. Each call zeroes the force set
 * before deciding whether the interface concerns the element, so an early return leaves zeros. The
 * gradients and normal kept in the shared TensionSurface are those of the current element, so
 * calculeGradientsEtNormale must run before projection or normale is used.
 */
#include <petscsys.h>

#include "fonctionnels/FonctionnelsTensionSurface.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "fonctionnels/ValeursNoeudsElement.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Intersection.h"
#include "maillage/Simplex.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <memory>
#include <string>

namespace nuv {

namespace {

const double piTension = 3.141592653589793;

// The plain rule of that dimension and degree, or null.
IntegSimplex* regleTension(int dimension, int degre)
{
  return IntegSimplex::creeIntegSimplex(dimension, &degre, &genreStandard);
}

// At the start of the loop, on every process alike.
void exigeRegle(const char* classe, int dimension, int degre)
{
  // The rule is built only to learn whether it exists and is freed on return; prepare builds the
  // one that is used.
  std::unique_ptr<IntegSimplex> essai(regleTension(dimension, degre));
  if (!essai)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : pas de regle d'integration de degre %d en dimension %d\n",
                         classe, degre, dimension);
}

// Reads a quantity taken as constant over the element, such as epsilon or sigma: component 0 of
// node 0 stands for the whole element.
double premiereValeurTension(const SimplexChampDefaut& jeu, const char* classe)
{
  if (jeu.donneTailleBloc() < 1)
    ErreurFatale("Erreur : le fonctionnel %s lit une valeur d'un champ sans composante\n", classe);
  return jeu.getValeursNoeud(0)[0];
}

// The forces' set, zeroed: d components at each of the n nodes.
SimplexChampDefaut& forcesNulles(SimplexChampDefaut& forces, int n, int d, const char* classe)
{
  if (forces.donneNbNoeudsStockes() != 1 && forces.donneNbNoeudsStockes() < n)
    ErreurFatale("Erreur : le fonctionnel %s ecrit %d noeuds dans un champ solution qui en a %d\n", classe, n,
                 forces.donneNbNoeudsStockes());
  // The callers accumulate with += and -=, so the forces must start from zero.
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < d; ++k) forces.getValeursNoeud(i)[k] = 0.0;
  return forces;
}

// An element the tables cannot serve: a simplex of full dimension only.
void exigeSimplexPlein(const Simplex& s, const char* classe)
{
  const int d = s.getDimension(), n = s.getNbNoeuds();
  // These bounds also protect the fixed arrays: n is at most 4, the size of phi and kappa in
  // calcule, and d at most 3, the size of normale.
  if (n != d + 1 || d < 1 || d > 3)
    ErreurFatale("Erreur : le fonctionnel %s ne traite pas un element de %d noeuds en dimension %d\n", classe, n, d);
}

} // namespace

void TensionSurface::lireCles(ManagerDeFichier* bloc, int degreDefaut)
{
  // Defaults are set before the null test, so a functional built without a block is fully
  // configured.
  degre = degreDefaut;
  courbure = 0;
  if (!bloc) return;
  if (bloc->existeCle(std::string("DegreIntegration")))
    bloc->lireCleFormatee(degre, std::string("DegreIntegration"));
  if (bloc->existeCle(std::string("Methode"))) {
    std::string methode;
    bloc->lireCleFormatee(methode, std::string("Methode"));
    // The comparison is exact: "tensorielle" in lower case selects the curvature form.
    courbure = methode == "Tensorielle" ? 0 : 1;
  }
}

void TensionSurface::calculeGradientsEtNormale(Simplex& s, const double* phi)
{
  // Row j of the inverse Jacobian is the gradient of N_{j+1}; N_0's is
  // minus their sum, the shape functions adding up to one.
  s.calculJacobienInverse();
  // Row 0 is built by successive subtractions, so the previous element's values must be cleared
  // first.
  gradients.assign(static_cast<std::size_t>(n * d), 0.0);
  for (int j = 0; j < d; ++j) {
    const double* ligne = s.getLigneGradient(j);
    for (int k = 0; k < d; ++k) {
      gradients[(j + 1) * d + k] = ligne[k];
      // In 2D, rows (1, 0) and (0, 1) for N_1 and N_2 leave (-1, -1) for N_0.
      gradients[k] -= ligne[k];
    }
  }
  // phi is linear on the element, so its gradient, the sum of phi_i grad N_i, is one constant
  // vector.
  double g[3] = {0.0, 0.0, 0.0}, carre = 0.0;
  for (int k = 0; k < d; ++k) {
    for (int i = 0; i < n; ++i) g[k] += phi[i] * gradients[i * d + k];
    carre += g[k] * g[k];
  }
  const double norme = std::sqrt(carre);
  // The threshold applies to the squared norm, so gradients no longer than 1e-3 give a zero normal
  // and the division is skipped. Components beyond d are also set to zero.
  for (int k = 0; k < 3; ++k) normale[k] = carre > 1e-6 && k < d ? g[k] / norme : 0.0;
}

// Gives minus the part of grad N_i tangent to the interface. With normal (1, 0) and gradient (2,
// 3), nG is 2 and the components are 2 - 2 = 0 and 0 - 3 = -3. A zero normal leaves the whole
// gradient, negated.
double TensionSurface::projection(int i, int k) const
{
  const double* G = gradients.data() + i * d;
  double nG = 0.0;
  for (int a = 0; a < d; ++a) nG += normale[a] * G[a];
  return normale[k] * nG - G[k];
}

SsfLaPlaceCSF::SsfLaPlaceCSF() { t.lireCles(nullptr, 4); }

SsfLaPlaceCSF::SsfLaPlaceCSF(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc)
{
  t.lireCles(bloc, 4);
}

SsfLaPlaceCSF::~SsfLaPlaceCSF() = default;

void SsfLaPlaceCSF::debutBoucle(int dimension) { exigeRegle(nomClasse, dimension, t.degre); }

void SsfLaPlaceCSF::prepare()
{
  exigeSimplexPlein(*simplex, nomClasse);
  t.d = simplex->getDimension();
  t.n = simplex->getNbNoeuds();
  t.regle.reset(regleTension(t.d, t.degre));
  if (!t.regle)
    ErreurFatale("Erreur : %s : pas de regle d'integration de degre %d en dimension %d\n", nomClasse, t.degre, t.d);
  // N_i at a point of the rule is its barycentric coordinate i.
  const int q = t.regle->donneNbPoints();
  // Point p occupies entries p n to p n + n - 1, the layout interpole and the curvature loop rely
  // on.
  barycentriques.assign(static_cast<std::size_t>(q * t.n), 0.0);
  for (int p = 0; p < q; ++p)
    for (int i = 0; i < t.n; ++i) barycentriques[p * t.n + i] = t.regle->donnePoint(p)[i];
}

void SsfLaPlaceCSF::calcule()
{
  // The tables follow the element kind.
  if (!t.regle || simplex->getDimension() != t.d || simplex->getNbNoeuds() != t.n) prepare();
  const int n = t.n, d = t.d;
  double phi[4];
  composanteZeroAuxNoeuds(parametre(0), n, phi, nomClasse);
  const double epsilon = premiereValeurTension(parametre(1), nomClasse);

  // The sign test catches an interface crossing an element whose nodes all lie outside the band:
  // with epsilon = 1 and phi = (2, -3, 4), no node is within 1 of zero, yet the element is active.
  // A node exactly at 0 counts as not positive.
  bool actif = false, positif = false, autre = false;
  for (int i = 0; i < n; ++i) {
    actif = actif || std::fabs(phi[i]) < epsilon;
    if (phi[i] > 0.0) positif = true;
    else autre = true;
  }
  actif = actif || (positif && autre);
  SimplexChampDefaut& forces = forcesNulles(solution(0, d), n, d, nomClasse);
  if (!actif) return;

  const double sigma = premiereValeurTension(parametre(2), nomClasse);
  // The absolute value keeps a negative measure from reversing the forces.
  const double mesure = std::fabs(simplex->calculMesure(nullptr));
  t.calculeGradientsEtNormale(*simplex, phi);
  const IntegSimplex& regle = *t.regle;
  const int q = regle.donneNbPoints();
  // The peak is 1 / epsilon at s = 0, and the function falls to 0 at the band's edges, with unit
  // integral across it. For epsilon = 0.5, s = 0 gives 2 and s = 0.25 gives 1. If epsilon is zero
  // or negative the test fails and nothing is divided.
  auto dirac = [epsilon](double s) {
    return std::fabs(s) < epsilon ? (1.0 + std::cos(piTension * s / epsilon)) / (2.0 * epsilon) : 0.0;
  };
  auto interpole = [&](const double* valeurs, int p) {
    double v = 0.0;
    for (int i = 0; i < n; ++i) v += barycentriques[p * n + i] * valeurs[i];
    return v;
  };

  if (!t.courbure) {
    // The projection is constant over the element, so only the Dirac has to be integrated; poids
    // times mesure is that integral.
    double poids = 0.0;
    for (int p = 0; p < q; ++p) poids += regle.donnePoids(p) * dirac(interpole(phi, p));
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < d; ++k) forces.getValeursNoeud(i)[k] += sigma * t.projection(i, k) * poids * mesure;
    return;
  }
  // Only the curvature form needs the fourth parameter, so it is checked after the tensorial
  // return.
  if (parametres->size() < 4)
    ErreurFatale("Probleme dans SsfLaPlaceCSF : Verifiez le nombre de champs parametres !!!\n");
  double kappa[4];
  composanteZeroAuxNoeuds(parametre(3), n, kappa, nomClasse);
  for (int p = 0; p < q; ++p) {
    // The quadrature point's force is shared among the nodes by their N_i, which add up to one, so
    // the nodes together receive minus facteur times the normal.
    const double facteur = sigma * interpole(kappa, p) * dirac(interpole(phi, p)) * regle.donnePoids(p) * mesure;
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < d; ++k) forces.getValeursNoeud(i)[k] -= facteur * t.normale[k] * barycentriques[p * n + i];
  }
}

SsfLaPlaceSLR::SsfLaPlaceSLR() { t.lireCles(nullptr, 2); }

SsfLaPlaceSLR::SsfLaPlaceSLR(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc)
{
  t.lireCles(bloc, 2);
  // Any character, "0" included, switches it on.
  if (bloc->existeCle(std::string("PDiscontinue"))) {
    bloc->lireCleFormatee(pDiscontinue, std::string("PDiscontinue"));
    // Later code tests this character for non-zero, so a zero byte after the read is replaced to
    // keep the option on.
    if (pDiscontinue == 0) pDiscontinue = '0';
  }
}

SsfLaPlaceSLR::~SsfLaPlaceSLR() = default;

// The rule covers the interface, one dimension below the mesh: segments in 2D, triangles in 3D.
void SsfLaPlaceSLR::debutBoucle(int dimension) { exigeRegle(nomClasse, dimension - 1, t.degre); }

void SsfLaPlaceSLR::prepare()
{
  exigeSimplexPlein(*simplex, nomClasse);
  t.d = simplex->getDimension();
  t.n = simplex->getNbNoeuds();
  t.regle.reset(regleTension(t.d - 1, t.degre));
  if (!t.regle)
    ErreurFatale("Erreur : %s : pas de regle d'integration de degre %d en dimension %d\n", nomClasse, t.degre,
                 t.d - 1);
  intersection.reset(new Intersection(t.d, t.n));
}

void SsfLaPlaceSLR::calcule()
{
  if (!t.regle || simplex->getDimension() != t.d || simplex->getNbNoeuds() != t.n) prepare();
  const int n = t.n, d = t.d;
  double phi[4];
  composanteZeroAuxNoeuds(parametre(0), n, phi, nomClasse);
  // In 1D estCoupe is not called, coupe stays 0 and the element keeps zero forces.
  int coupe = 0, zeros = 0;
  if (d == 2 || d == 3) intersection->estCoupe(phi, coupe, zeros);
  SimplexChampDefaut& forces = forcesNulles(solution(0, d), n, d, nomClasse);
  // Nodes all at 0: the element lies in the interface, whose forces its
  // neighbours carry.
  if (!coupe || zeros == n) return;

  const double sigma = premiereValeurTension(parametre(1), nomClasse);
  t.calculeGradientsEtNormale(*simplex, phi);
  int m = 0;
  double* brut = nullptr;
  int* aretesBrutes = nullptr;
  intersection->pointsIntersection(*simplex, phi, m, brut, aretesBrutes);
  // The raw arrays are adopted at once, so they are freed on every return path.
  const std::unique_ptr<double[]> points(brut);
  const std::unique_ptr<int[]> aretes(aretesBrutes);
  // A whole side or face in the interface is shared with the neighbour.
  const double b = zeros == n - 1 ? 0.5 : 1.0;

  // Piece i is the simplex of points i .. i + d - 1.
  auto mesurePiece = [&](int i) {
    // Too few points remain for a piece starting at i. In 3D with m = 4, pieces 0 and 1 use points
    // 0 to 2 and 1 to 3; they cover the quadrilateral once only if points 1 and 2 are the ends of
    // a diagonal.
    if (i + d > m) return 0.0;
    if (m >= 3) return intersection->aireTriangle(&points[i * d], &points[(i + 1) * d], &points[(i + 2) * d]);
    if (m == 2) return intersection->longueurSegment(&points[i * d], &points[(i + 1) * d]);
    return 0.0;
  };

  if (!t.courbure) {
    double aire = 0.0;
    // As n = d + 1, the last piece is m - d: one segment for two points in 2D, one or two
    // triangles for three or four points in 3D. With fewer than d points the loop does not run.
    for (int i = 0; i <= m - n + 1; ++i) aire += mesurePiece(i);
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < d; ++k) forces.getValeursNoeud(j)[k] += sigma * t.projection(j, k) * aire * b;
    return;
  }
  if (parametres->size() < 3)
    ErreurFatale("Probleme dans SsfLaPlaceSLR : Verifiez le nombre de champs parametres !!!\n");
  if (m <= 0) return;
  double kappaNoeuds[4];
  composanteZeroAuxNoeuds(parametre(2), n, kappaNoeuds, nomClasse);
  // N_j and kappa at the interface points.
  std::vector<double> formes(static_cast<std::size_t>(n * m)), kappa(static_cast<std::size_t>(m));
  for (int j = 0; j < n; ++j) {
    // Interpolating the values 1 at node j and 0 elsewhere yields N_j itself; row j of formes
    // holds it at the m points.
    double unite[4] = {0.0, 0.0, 0.0, 0.0};
    unite[j] = 1.0;
    if (pDiscontinue) intersection->valeursNoeud(unite, phi, &formes[j * m], j);
    else intersection->interpoleValeurs(unite, phi, &formes[j * m]);
  }
  // The curvature is interpolated linearly even when pDiscontinue changes the weights.
  intersection->interpoleValeurs(kappaNoeuds, phi, kappa.data());
  const IntegSimplex& regle = *t.regle;
  for (int i = 0; i <= m - n + 1; ++i) {
    const double gamma = mesurePiece(i);
    if (gamma == 0.0) continue;
    for (int p = 0; p < regle.donneNbPoints(); ++p) {
      // The point has d barycentric coordinates, one per vertex of the piece, which weight both
      // the curvature and the shape functions. On a 2D segment, (0.5, 0.5) with curvatures 2 and 4
      // gives kq = 3.
      const double* lambda = regle.donnePoint(p);
      double kq = 0.0;
      for (int v = 0; v < d; ++v) kq += lambda[v] * kappa[i + v];
      for (int j = 0; j < n; ++j) {
        double Nq = 0.0;
        for (int v = 0; v < d; ++v) Nq += lambda[v] * formes[j * m + i + v];
        const double facteur = b * sigma * kq * Nq * regle.donnePoids(p) * gamma;
        for (int k = 0; k < d; ++k) forces.getValeursNoeud(j)[k] -= facteur * t.normale[k];
      }
    }
  }
}

} // namespace nuv
