#include <petscsys.h>

#include "fonctionnels/FonctionnelsLevelSet.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "fonctionnels/ValeursNoeudsElement.h"
#include "maillage/Intersection.h"
#include "maillage/Simplex.h"
#include "utilitaires/Messages.h"

#include <cmath>
#include <memory>
#include <string>

namespace nuv {

namespace {

// The element's nodes and phi - c at them, for the sign-case functionals.
struct ElementCoupe
{
  const Simplex& s;
  int n, d;
  double ecart[4];

  ElementCoupe(const Simplex& simplex, const SimplexChampDefaut& phi, double c, const char* classe)
    : s(simplex), n(simplex.getNbNoeuds()), d(simplex.getDimension())
  {
    if (n > 4) ErreurFatale("Erreur : le fonctionnel %s ne mesure pas un element de %d noeuds\n", classe, n);
    composanteZeroAuxNoeuds(phi, n, ecart, classe);
    for (int i = 0; i < n; ++i) ecart[i] -= c;
  }

  const double* x(int i) const { return s.donneNoeud(i); }

  // Where the linear interpolant equals c on edge i-j (ends in different
  // classes, so the denominator is not zero), d coordinates.
  void pointCoupe(int i, int j, double* p) const
  {
    const double t = ecart[i] / (ecart[j] - ecart[i]);
    for (int a = 0; a < d; ++a) p[a] = x(i)[a] + (x(i)[a] - x(j)[a]) * t;
  }

  // The corner at node a, the first of the class `dans` (the node alone in
  // its class): the cuts of the edges from a to the others, in node order.
  int coupesCoin(const bool* classe, bool dans, double q[3][3]) const
  {
    int a = 0;
    while (classe[a] != dans) ++a;
    int k = 0;
    for (int i = 0; i < n; ++i)
      if (i != a) pointCoupe(a, i, q[k++]);
    return a;
  }

  // Tetrahedron split two and two: b is in node 0's class, e < f in the
  // other; q = X0e, X0f, Xbe, Xbf, the cuts of the four edges joining them.
  int coupesPaires(const bool* classe, double q[4][3]) const
  {
    int b = 1;
    while (classe[b] != classe[0]) ++b;
    int ef[2], k = 0;
    for (int i = 1; i < 4; ++i)
      if (i != b) ef[k++] = i;
    pointCoupe(0, ef[0], q[0]);
    pointCoupe(0, ef[1], q[1]);
    pointCoupe(b, ef[0], q[2]);
    pointCoupe(b, ef[1], q[3]);
    return b;
  }

  double distance(const double* p, const double* q) const
  {
    double somme = 0.0;
    for (int a = 0; a < d; ++a) somme += (p[a] - q[a]) * (p[a] - q[a]);
    return std::sqrt(somme);
  }

  // Heron's formula from the three side lengths.
  double aire(const double* p, const double* q, const double* r) const
  {
    const double l1 = distance(p, q), l2 = distance(q, r), l3 = distance(r, p);
    const double m = 0.5 * (l1 + l2 + l3);
    const double produit = m * (m - l1) * (m - l2) * (m - l3);
    // A flat triangle can make the product slightly negative.
    return produit > 0.0 ? std::sqrt(produit) : 0.0;
  }
};

// |det(Q - P, R - P, S - P)|: six times the volume of the tetrahedron.
double sixVolumes(const double* p, const double* q, const double* r, const double* s)
{
  const double u[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
  const double v[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
  const double w[3] = {s[0] - p[0], s[1] - p[1], s[2] - p[2]};
  return std::fabs(u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
                   u[2] * (v[0] * w[1] - v[1] * w[0]));
}

double valeurIso(const SimplexSolveurFonctionnel& f, const SimplexChampDefaut& jeu)
{
  if (jeu.donneTailleBloc() < 1)
    ErreurFatale("Erreur : le fonctionnel %s lit une valeur d'un champ sans composante\n", f.donneNomClasse().c_str());
  return jeu.getValeursNoeud(0)[0];
}

double volumeAuDessus(const ElementCoupe& e)
{
  bool positif[4];
  int p = 0;
  for (int i = 0; i < e.n; ++i) p += (positif[i] = e.ecart[i] > 0.0);
  double q[4][3];
  if (e.n == 3) {
    const double K = e.aire(e.x(0), e.x(1), e.x(2));
    if (p == 0 || p == 3) return p == 0 ? 0.0 : K;
    // The corner triangle at the node alone in its class.
    const int a = e.coupesCoin(positif, p == 1, q);
    const double coin = e.aire(e.x(a), q[0], q[1]);
    return p == 1 ? coin : K - coin;
  }
  if (e.n != 4 || e.d != 3) return 0.0;
  const double VK = sixVolumes(e.x(0), e.x(1), e.x(2), e.x(3));
  if (p == 0 || p == 4) return p == 0 ? 0.0 : VK / 6.0;
  if (p == 1 || p == 3) {
    // The corner tetrahedron at the node alone in its class.
    const int a = e.coupesCoin(positif, p == 1, q);
    const double coin = sixVolumes(e.x(a), q[0], q[1], q[2]);
    return (p == 1 ? coin : VK - coin) / 6.0;
  }
  // Two and two: the prism on node 0's side, between the triangles
  // (X0, X0e, X0f) and (Xb, Xbe, Xbf), as the mean of its two splits into
  // three tetrahedra around X0 (its faces are plane: both are exact).
  const int b = e.coupesPaires(positif, q);
  const double *x0 = e.x(0), *xb = e.x(b);
  const double *x0e = q[0], *x0f = q[1], *xbe = q[2], *xbf = q[3];
  const double W = (sixVolumes(x0, x0e, x0f, xbe) + sixVolumes(x0, x0f, xbe, xbf) + 2.0 * sixVolumes(x0, xb, xbe, xbf) +
                    sixVolumes(x0, x0e, x0f, xbf) + sixVolumes(x0, x0e, xbe, xbf)) /
                   12.0;
  return positif[0] ? W : VK / 6.0 - W;
}

double surfaceCoupe(const ElementCoupe& e)
{
  // A node at c counts with the nodes above it.
  bool negatif[4];
  int m = 0;
  for (int i = 0; i < e.n; ++i) m += (negatif[i] = e.ecart[i] < 0.0);
  if (m == 0 || m == e.n || (e.n != 3 && e.n != 4)) return 0.0;
  double q[4][3];
  if (e.n == 3) {
    e.coupesCoin(negatif, m == 1, q);
    return e.distance(q[0], q[1]);
  }
  if (e.d != 3) return 0.0;
  if (m == 1 || m == 3) {
    e.coupesCoin(negatif, m == 1, q);
    return e.aire(q[0], q[1], q[2]);
  }
  // Two and two: the quadrilateral of the four cuts, as the mean of its two
  // triangulations.
  e.coupesPaires(negatif, q);
  return 0.5 * (e.aire(q[0], q[1], q[2]) + e.aire(q[0], q[1], q[3]) + e.aire(q[0], q[2], q[3]) +
                e.aire(q[1], q[2], q[3]));
}

} // namespace

void SsfVolumeLevelSet::calcule()
{
  const double c = valeurIso(*this, parametre(1));
  const ElementCoupe e(*simplex, parametre(0), c, nomClasse);
  solution(0).getValeursNoeud(0)[0] = volumeAuDessus(e);
}

void SsfSurfaceLevelSet::calcule()
{
  const double c = valeurIso(*this, parametre(1));
  const ElementCoupe e(*simplex, parametre(0), c, nomClasse);
  solution(0).getValeursNoeud(0)[0] = surfaceCoupe(e);
}

SsfVolumeLevelSetRy::SsfVolumeLevelSetRy(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc)
{
  int valeur = 1;
  if (bloc->existeCle(std::string("Positif"))) {
    bloc->lireCleFormatee(valeur, std::string("Positif"));
    positif = static_cast<unsigned char>(valeur);
  }
  if (bloc->existeCle(std::string("Negatif"))) {
    bloc->lireCleFormatee(valeur, std::string("Negatif"));
    positif = valeur == 0 ? 1 : 0;
  }
}

void SsfVolumeLevelSetRy::calcule()
{
  const SimplexChampDefaut& phi = parametre(0);
  if (phi.donneTailleBloc() < 1)
    ErreurFatale("Erreur : le fonctionnel %s lit un champ parametre sans composante\n", nomClasse);
  double A = 0.0, B = 0.0;
  for (int i = 0; i < phi.donneNbNoeudsStockes(); ++i) {
    const double v = phi.getValeursNoeud(i)[0];
    B += std::fabs(v);
    if (positif ? v > 0.0 : v < 0.0) A += v;
  }
  double resultat = 0.0;
  if (std::fabs(A) > 1e-15) resultat = std::fabs(simplex->calculMesure(nullptr)) * std::fabs(A / B);
  solution(0).getValeursNoeud(0)[0] = resultat;
}

SsfIsoVolume::SsfIsoVolume() = default;

SsfIsoVolume::SsfIsoVolume(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc)
{
  if (bloc->existeCle(std::string("Negative"))) bloc->lireCleFormatee(negative, std::string("Negative"));
  if (bloc->existeCle(std::string("Positif"))) bloc->lireCleFormatee(positif, std::string("Positif"));
  if (bloc->existeCle(std::string("Surface"))) bloc->lireCleFormatee(surface, std::string("Surface"));
}

SsfIsoVolume::~SsfIsoVolume() = default;

void SsfIsoVolume::calcule()
{
  const SimplexChampDefaut& phi = parametre(0);
  iso = parametres->size() == 1 ? 0.0 : valeurIso(*this, parametre(1));
  const int n = simplex->getNbNoeuds();
  const int d = n - 1;
  // The work objects follow the element kind (rebuilt if it changes, so a
  // mixed mesh is never read past them).
  if (!intersection || n != nbNoeudsTravail) {
    ecarts.reset(new double[static_cast<std::size_t>(n)]);
    intersection.reset(new Intersection(d, n));
    nbNoeudsTravail = n;
  }
  composanteZeroAuxNoeuds(phi, n, ecarts.get(), nomClasse);
  bool tousNuls = true;
  for (int i = 0; i < n; ++i) {
    ecarts[i] -= iso;
    tousNuls = tousNuls && ecarts[i] == 0.0;
  }

  double negatif = 0.0, positifMesure = 0.0, interface = 0.0;
  int coupe = 0, zeros = 0;
  intersection->estCoupe(ecarts.get(), coupe, zeros);
  if (tousNuls) {
    // The whole element lies in the level: neither side, and no cut that
    // would belong to it rather than to its neighbours.
  } else if (coupe) {
    int m = 0;
    double* points = nullptr;
    int* aretes = nullptr;
    intersection->pointsIntersection(*simplex, ecarts.get(), m, points, aretes);
    const std::unique_ptr<double[]> gardePoints(points);
    const std::unique_ptr<int[]> gardeAretes(aretes);
    int nbNeg = 0, nbPos = 0;
    double *coordNeg = nullptr, *coordPos = nullptr;
    int *etiqNeg = nullptr, *etiqPos = nullptr;
    intersection->decoupe(*simplex, ecarts.get(), m, points, aretes, nbNeg, coordNeg, nbPos, coordPos, etiqNeg,
                          etiqPos);
    const std::unique_ptr<double[]> g1(coordNeg), g2(coordPos);
    const std::unique_ptr<int[]> g3(etiqNeg), g4(etiqPos);
    auto mesure = [&](const double* c) {
      if (d == 2) return intersection->aireTriangle(c, c + 2, c + 4);
      if (d == 3) return intersection->aireEtNormale(c, c + 3, c + 6, c + 9);
      return 0.0;
    };
    for (int s = 0; s < nbNeg; ++s) negatif += mesure(coordNeg + s * n * d);
    for (int s = 0; s < nbPos; ++s) positifMesure += mesure(coordPos + s * n * d);
    // The cut: one segment (2D), one triangle or the two halves (0, 1, 2)
    // and (1, 2, 3) of the quadrilateral (3D), in the points' fixed order.
    for (int i = 0; i <= m - n + 1; ++i) {
      if (m >= 3 && i + 2 < m)
        interface += intersection->aireTriangle(points + i * d, points + (i + 1) * d, points + (i + 2) * d);
      else if (m == 2)
        interface += intersection->longueurSegment(points + i * d, points + (i + 1) * d);
    }
  } else {
    // Not cut: the element lies on the side of its first node off the level.
    for (int i = 0; i < n; ++i) {
      if (ecarts[i] < 0.0) {
        negatif = std::fabs(simplex->calculMesure(nullptr));
        break;
      }
      if (ecarts[i] > 0.0) {
        positifMesure = std::fabs(simplex->calculMesure(nullptr));
        break;
      }
    }
  }

  int k = 0;
  if (negative) solution(k++).getValeursNoeud(0)[0] = negatif;
  if (positif) solution(k++).getValeursNoeud(0)[0] = positifMesure;
  if (surface) solution(k).getValeursNoeud(0)[0] = interface;
}

} // namespace nuv
