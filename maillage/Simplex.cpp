#include "maillage/Simplex.h"

#include "utilitaires/Registres.h"
#include "maillage/Matrice.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Drapeaux.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <vector>

namespace {

// Prototypes in registration order (room 10, grown by 10).
TableauPrototypes<Simplex>& prototypesSimplex()
{
  static TableauPrototypes<Simplex> tableau(10);
  return tableau;
}

}  // namespace

Simplex::Simplex(Exemplaire)
{
  TableauPrototypes<Simplex>& tableau = prototypesSimplex();
  tableau.ajoute(this);
  if (tableau.begin() == nullptr) ErreurFatale("Erreur dans l'initialisation des exemplaires de simplexes");
  if (modeVerbeux) std::printf("Simplex %d\n", tableau.nombre());
}

Simplex::Simplex(int dimension, int nbNoeuds) : dimension(dimension), nbNoeuds(nbNoeuds) {}

Simplex* Simplex::creeSimplex(int dimension, int nbNoeuds)
{
  for (Simplex* prototype : prototypesSimplex()) {
    Simplex* s = prototype->creeSiCode(dimension, nbNoeuds);
    if (s != nullptr) return s;
  }
  return nullptr;
}

double* Simplex::barycentre(double* sortie)
{
  if (sortie == nullptr) sortie = new double[dimension];
  for (int i = 0; i < dimension; ++i) {
    double s = 0.0;
    for (int j = 0; j < nbNoeuds; ++j) s += coordonnees[j * dimension + i] / nbNoeuds;
    sortie[i] = s;
  }
  return sortie;
}

// Rows 0 to n - 2 hold the node coordinates, the last row the partition of
// unity. The stored determinant stays 1.0, so the solve is always attempted.
double* Simplex::coordonneesBarycentriques(const double* point, double* sortie)
{
  const int n = nbNoeuds;
  Matrice<double> a(n);
  Vecteur<double> b(n), x(n);
  for (int r = 0; r < n - 1; ++r) {
    for (int j = 0; j < n; ++j) *a.element(r * n + j) = coordonnees[j * dimension + r];
    *b.element(r) = point[r];
  }
  for (int j = 0; j < n; ++j) *a.element((n - 1) * n + j) = 1.0;
  *b.element(n - 1) = 1.0;
  MatriceSysteme(a, x, b);
  if (sortie == nullptr) sortie = new double[n];
  for (int i = 0; i < n; ++i) sortie[i] = x[i];
  return sortie;
}

double* Simplex::centreCirconscrit(double*, double*)
{
  std::cerr << "Pas implementer dans Simplex" << std::endl;
  return nullptr;
}

double Simplex::distanceSigneeFace(const double*, double*, double*)
{
  std::cerr << "Pas implementer dans Simplex" << std::endl;
  return 0.0;
}

double Simplex::distancePoint(const double*, double*, double, double)
{
  std::cerr << "NON implementE dans Simplex" << std::endl;
  return 0.0;
}

namespace {

double distance(const double* a, const double* b, int d)
{
  double s = 0.0;
  for (int k = 0; k < d; ++k) s += (b[k] - a[k]) * (b[k] - a[k]);
  return std::sqrt(s);
}

double reduit(const std::vector<double>& longueurs, int choix)
{
  switch (choix) {
    case 0: return *std::min_element(longueurs.begin(), longueurs.end());
    case 2: return *std::max_element(longueurs.begin(), longueurs.end());
    default: {
      double s = 0.0;
      for (double l : longueurs) s += l;
      return s / static_cast<double>(longueurs.size());
    }
  }
}

}  // namespace

double Simplex::calcul_arete(int choix) const
{
  if (choix < 0 || choix > 2) ErreurFatale("Les choix possible dans calcul_arete sont 0 1 ou 2\n");
  std::vector<double> longueurs;
  for (int i = 0; i < nbNoeuds; ++i)
    for (int j = i + 1; j < nbNoeuds; ++j) longueurs.push_back(distance(donneNoeud(i), donneNoeud(j), dimension));
  return reduit(longueurs, choix);
}

double Simplex::calcul_arete_AuxNoeuds(int choix, int noeud) const
{
  if (choix < 0 || choix > 2) ErreurFatale("Les choix possible dans calcul_arete_AuxNoeuds sont 0 1 ou 2\n");
  std::vector<double> longueurs;
  for (int j = 0; j < nbNoeuds; ++j)
    if (j != noeud) longueurs.push_back(distance(donneNoeud(noeud), donneNoeud(j), dimension));
  return reduit(longueurs, choix);
}

namespace {

void boite(const double* coordonnees, int nbPoints, int d, double* min, double* max)
{
  for (int k = 0; k < d; ++k) {
    min[k] = coordonnees[k];
    max[k] = coordonnees[k];
  }
  for (int i = 1; i < nbPoints; ++i)
    for (int k = 0; k < d; ++k) {
      min[k] = std::min(min[k], coordonnees[i * d + k]);
      max[k] = std::max(max[k], coordonnees[i * d + k]);
    }
}

}  // namespace

void Simplex::boiteEnglobante(double* min, double* max) const { boite(coordonnees, nbNoeuds, dimension, min, max); }

void Simplex::boiteEnglobanteSommets(double* min, double* max) const
{
  boite(coordonnees, nbNoeuds - 1, dimension, min, max);
}

double Simplex::tailleBoiteMax() const
{
  // On the stack: element loops ask for it on every element.
  std::array<double, 3> min{}, max{};
  boiteEnglobante(min.data(), max.data());
  double t = max[0] - min[0];
  for (int k = 1; k < dimension; ++k) t = std::max(t, max[k] - min[k]);
  return t;
}

double Simplex::tailleBoiteMin() const
{
  // On the stack: element loops ask for it on every element.
  std::array<double, 3> min{}, max{};
  boiteEnglobante(min.data(), max.data());
  double t = max[0] - min[0];
  for (int k = 1; k < dimension; ++k) t = std::min(t, max[k] - min[k]);
  return t;
}

void Simplex::simplexDeReference()
{
  std::fill(coordonnees, coordonnees + nbNoeuds * dimension, 0.0);
  for (int i = 0; i < dimension && i + 1 < nbNoeuds; ++i) coordonnees[(i + 1) * dimension + i] = 1.0;
}

// The formulas below count with the element's own dimension (nbNoeuds - 1),
// which is the space dimension for the full-dimensional classes and one less
// for the embedded ones (a segment in the plane, a triangle in space).
void Simplex::calculTailleMetriqueValeurs(const double* metrique, int nbComposantes, int estTenseur)
{
  const int d = dimension;
  double somme = 0.0;
  double v[3];  // one edge; dimension is at most 3
  for (int i = 0; i < nbNoeuds; ++i)
    for (int j = i + 1; j < nbNoeuds; ++j) {
      for (int k = 0; k < d; ++k) v[k] = coordonnees[j * d + k] - coordonnees[i * d + k];
      if (metrique == nullptr) {
        for (int k = 0; k < d; ++k) somme += v[k] * v[k];
      } else if (nbComposantes == 1) {
        const double h = metrique[0];
        for (int k = 0; k < d; ++k) somme += (v[k] / h) * (v[k] / h);
      } else {
        for (int k = 0; k < d; ++k) {
          double w = 0.0;
          for (int l = 0; l < d; ++l) w += metrique[k * d + l] * v[l];
          somme += estTenseur != 0 ? v[k] * w : w * w;
        }
      }
    }
  // nbNoeuds (nbNoeuds - 1) / 2 edges.
  const int dimensionElement = nbNoeuds - 1;
  tailleMetrique = std::sqrt(2.0 * somme / (dimensionElement * nbNoeuds));
}

namespace {

// Measure in a matrix metric of an element whose dimension de is below the
// space dimension d: from the Gram matrix of its edge vectors e_k = x_k - x_0
// measured in the metric (e_k.M e_l for a tensor, (M e_k).(M e_l) for a linear
// map), sqrt(det G) / de!.
double mesureMetriqueGram(const double* x, int d, int de, const double* m, int estTenseur)
{
  double aretes[2][3] = {};
  double images[2][3] = {};
  for (int k = 0; k < de; ++k)
    for (int c = 0; c < d; ++c) aretes[k][c] = x[(k + 1) * d + c] - x[c];
  for (int k = 0; k < de; ++k)
    for (int r = 0; r < d; ++r) {
      double w = 0.0;
      for (int c = 0; c < d; ++c) w += m[r * d + c] * aretes[k][c];
      images[k][r] = w;
    }
  double gram[2][2] = {};
  for (int k = 0; k < de; ++k)
    for (int l = 0; l < de; ++l) {
      double g = 0.0;
      for (int c = 0; c < d; ++c) g += (estTenseur != 0 ? aretes[k][c] : images[k][c]) * images[l][c];
      gram[k][l] = g;
    }
  const double det = de == 1 ? gram[0][0] : gram[0][0] * gram[1][1] - gram[0][1] * gram[1][0];
  const double factorielle = de == 1 ? 1.0 : 2.0;
  return std::sqrt(std::fabs(det)) / factorielle;
}

}  // namespace

void Simplex::calculMesureMetriqueValeurs(const double* metrique, int nbComposantes, double determinant,
                                          int estTenseur)
{
  calculMesure(nullptr);
  const int dimensionElement = nbNoeuds - 1;
  double facteur = 1.0;
  if (metrique != nullptr) {
    if (nbComposantes == 1) {
      const double h = metrique[0];
      facteur = std::sqrt(std::pow(1.0 / (h * h), dimensionElement));
    } else if (dimensionElement < dimension) {
      mesureMetrique = mesureMetriqueGram(coordonnees, dimension, dimensionElement, metrique, estTenseur);
      return;
    } else {
      const double f = std::fabs(determinant);
      facteur = estTenseur != 0 ? std::sqrt(f) : f;
    }
  }
  mesureMetrique = facteur * mesure;
}

namespace {

// x^n for n >= 0, by repeated products as the quality's integer powers are.
double puissanceEntiere(double x, int n)
{
  double p = 1.0;
  for (int k = 0; k < n; ++k) p *= x;
  return p;
}

}  // namespace

void Simplex::calculNormalisation()
{
  const int dimensionElement = nbNoeuds - 1;
  double factorielle = 1.0;
  for (int k = 2; k <= dimensionElement; ++k) factorielle *= k;
  constanteQualiteMetrique =
    factorielle * std::pow(2.0, 0.5 * dimensionElement) / std::sqrt(static_cast<double>(nbNoeuds));
}

void Simplex::calculCritere()
{
  const int dimensionElement = nbNoeuds - 1;
  const double L = tailleMetrique;
  const double Ld = puissanceEntiere(L, dimensionElement);
  const double q = constanteQualiteMetrique * mesureMetrique / Ld;
  qualiteMetrique = q;
  // Too long or too short edges bound the quality by min(L, 1/L)^de.
  double a = L > 1.0 ? 1.0 / L : L;
  const double b = Ld > 1.0 ? 1.0 / Ld : Ld;
  if (b < a) a = b;
  if (q > a) qualiteMetrique = a;
}

// One prototype per class, built on the first call and kept for the process.
void enregistreSimplex1D() { static Simplex1D prototype(exemplaire); }
void enregistreSimplex1D2d() { static Simplex1D2d prototype(exemplaire); }
void enregistreSimplex2D() { static Simplex2D prototype(exemplaire); }
void enregistreSimplex2D3d() { static Simplex2D3d prototype(exemplaire); }
void enregistreSimplex3D() { static Simplex3D prototype(exemplaire); }
