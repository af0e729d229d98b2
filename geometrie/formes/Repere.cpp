/*
 * Holds a local frame as an origin and a matrix with one axis per row, and converts points between
 * global and local coordinates. A block, a setter or a stream supplies the values, completeAxes
 * derives the other axes from a normal, and calculeMatrices then builds the two matrices that the
 * conversions read. After the axes are written through donneAxes, calculeMatrices must run again
 * before a conversion; the origin is read directly and needs no such step.
 */
#include "geometrie/formes/Repere.h"

#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>

namespace {

// `n` reals of the frame's key `cle`; a shorter list ends the run.
void lisReelsRepere(ManagerDeFichier& bloc, const char* cle, double* valeurs, int n, const std::string& nom)
{
  if (!lireValeursCompletes(bloc, cle, valeurs, n))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : repère %s : la cle \"%s\" attend %d reel%s\n", nom.c_str(),
                         cle, n, n > 1 ? "s" : "");
}

} // namespace

template <int d>
Repere<d>::Repere(Exemplaire e) : RepereDefaut(e, d)
{
  if (modeVerbeux) std::printf("Repere %d\n", d);
}

template <int d>
Repere<d>::Repere(const double* o, const double* a)
{
  std::copy(o, o + d, origine);
  std::copy(a, a + d * d, axes);
  calculeMatrices();
}

// "Axes" wins over "Normale" when both are present, and its rows are kept as given, neither
// normalised nor made orthogonal. The name is settled first because later error messages quote it.
template <int d>
Repere<d>::Repere(ManagerDeFichier* bloc)
{
  const char* cle = bloc->donneNomCle();
  nom = cle ? cle : "";
  lireSiPresente(*bloc, "Nom", nom);
  if (!bloc->existeCle(std::string("Origine")))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : Repere sans origine !\n");
  lisReelsRepere(*bloc, "Origine", origine, d, nom);
  if (bloc->existeCle(std::string("Axes")))
    lisReelsRepere(*bloc, "Axes", axes, d * d, nom);
  else if (bloc->existeCle(std::string("Normale"))) {
    lisReelsRepere(*bloc, "Normale", axes, d, nom);
    completeAxes();
  } else {
    for (int i = 0; i < d; ++i) axes[i * d + i] = 1.0;
    if (estProcesseurMaitre()) std::printf("Attention : repère canonique par défaut !\n");
  }
  // 0 marks an absent scale, so an explicit 0 also leaves the origin as read. With 2, an origin
  // (1, 3) becomes (2, 6).
  dilatation = 0.0;
  if (bloc->existeCle(std::string("Dilatation")))
    lisReelsRepere(*bloc, "Dilatation", &dilatation, 1, nom);
  // The dilatation scales the origin only.
  if (dilatation != 0.0)
    for (double& o : origine) o *= dilatation;
  calculeMatrices();
}

template <int d>
void Repere<d>::setNormale(const double* valeurs)
{
  std::copy(valeurs, valeurs + d, axes);
  completeAxes();
  calculeMatrices();
}

template <int d>
void Repere<d>::setOrigine(const double* valeurs)
{
  std::copy(valeurs, valeurs + d, origine);
}

template <int d>
void Repere<d>::setAxes(const double* valeurs)
{
  std::copy(valeurs, valeurs + d * d, axes);
  calculeMatrices();
}

// Works about `centre` instead of the frame's origin; a non-zero `ajoute` adds the centre back.
// The caller must free the result with delete[].
template <int d>
double* Repere<d>::versLocalCentre(const double* x, const double* centre, int ajoute)
{
  const double* m = inverse->element(0);
  double* z = new double[d];
  for (int i = 0; i < d; ++i) {
    double s = 0.0;
    for (int j = 0; j < d; ++j) s += m[j * d + i] * (x[j] - centre[j]);
    z[i] = ajoute ? s + centre[i] : s;
  }
  return z;
}

template <int d>
double* Repere<d>::versLocal(const double* x, double* y)
{
  // y = (E^T)^-1 (x - o): the components of x - o in the basis of the axes.
  const double* m = inverse->element(0);
  // The difference is stored before y is written, so y may be x itself. With origin (1, 0) and
  // axes (0, 1) and (-1, 0), the point (3, 0) gives the difference (2, 0) and y = (0, -2).
  double ecart[d];
  for (int j = 0; j < d; ++j) ecart[j] = x[j] - origine[j];
  if (!y) y = new double[d];
  for (int i = 0; i < d; ++i) {
    double s = 0.0;
    for (int j = 0; j < d; ++j) s += m[j * d + i] * ecart[j];
    y[i] = s;
  }
  return y;
}

template <int d>
double* Repere<d>::versGlobal(const double* y, double* x)
{
  // x = o + sum over j of y_j axis j.
  const double* n = matriceAxes->element(0);
  // The copy lets x and y be the same array. In the frame of versLocal's example, (0, -2) returns
  // to (3, 0).
  double local[d];
  std::copy(y, y + d, local);
  if (!x) x = new double[d];
  for (int i = 0; i < d; ++i) {
    double s = origine[i];
    for (int j = 0; j < d; ++j) s += n[j * d + i] * local[j];
    x[i] = s;
  }
  return x;
}

template <int d>
void Repere<d>::calculeMatrices()
{
  inverse = std::make_unique<Matrice<double>>(d);
  std::copy(axes, axes + d * d, inverse->element(0));
  inverse->calculeDeterminant();
  // Singular axes: the inversion says so and leaves the copy of the axes.
  MatriceInverse(*inverse);
  matriceAxes = std::make_unique<Matrice<double>>(d);
  std::copy(axes, axes + d * d, matriceAxes->element(0));
}

// Normalises row 0 in place, then fills the rows after it so that the axes are orthonormal and
// direct. In 1-D the value is left as given.
template <int d>
void Repere<d>::completeAxes()
{
  if constexpr (d > 1) {
    double* n = axes;
    double s = 0.0;
    for (int i = 0; i < d; ++i) s += n[i] * n[i];
    if (s == 0.0)
      ErreurFatalePartagee(estProcesseurMaitre(), "Problème : normale nulle dans le repère %s\n", nom.c_str());
    const double norme = std::sqrt(s);
    for (int i = 0; i < d; ++i) n[i] /= norme;
    if constexpr (d == 2) {
      // A quarter turn of the normal: (3, 4) becomes (0.6, 0.8) and the tangent is (-0.8, 0.6).
      axes[2] = -n[1];
      axes[3] = n[0];
    } else {
      double* t = axes + 3;
      // The tangent is perpendicular to both the normal and z. For a normal along z, r would be 0,
      // hence the separate case: (0, 0, 1) gives t = (-1, 0, 0) and b = (0, -1, 0).
      const double q = n[0] * n[0] + n[1] * n[1];
      if (q != 0.0) {
        const double r = std::sqrt(q);
        t[0] = -n[1] / r;
        t[1] = n[0] / r;
        t[2] = 0.0;
      } else {
        t[0] = -n[2];
        t[1] = 0.0;
        t[2] = 0.0;
      }
      double* b = axes + 6;
      b[0] = n[1] * t[2] - n[2] * t[1];
      b[1] = n[2] * t[0] - n[0] * t[2];
      b[2] = n[0] * t[1] - n[1] * t[0];
    }
  }
}

template <int d>
RepereDefaut* Repere<d>::nouveauOrigineAxes(const double* o, const double* a)
{
  return new Repere<d>(o, a);
}

template <int d>
RepereDefaut* Repere<d>::nouveau(ManagerDeFichier* bloc)
{
  return new Repere<d>(bloc);
}

// The axes are all 0 and the matrices null until setNormale or setAxes is called.
template <int d>
RepereDefaut* Repere<d>::nouveauDefaut()
{
  return new Repere<d>();
}

template <int d>
void Repere<d>::imprimer(std::ostream& flux) const
{
  flux << "{ Repere= \n\t{ Dimension= " << d << " } \n\t{ Nom= " << nom << " } \n\t{ Origine= ";
  for (double o : origine) flux << o << " ";
  flux << " } \n\t{ Axes= ";
  for (double a : axes) flux << a << " ";
  flux << " } \n }" << std::endl;
}

template <int d>
bool Repere<d>::lisOrigineAxes(std::istream& flux)
{
  // Read into temporaries so that a short or malformed stream leaves the frame unchanged.
  double o[d], a[d * d];
  for (double& v : o) flux >> v;
  for (double& v : a) flux >> v;
  if (flux.fail()) return false;
  std::copy(o, o + d, origine);
  std::copy(a, a + d * d, axes);
  calculeMatrices();
  return true;
}

template class Repere<1>;
template class Repere<2>;
template class Repere<3>;

void enregistreReperes()
{
  static Repere<1>* prototype1 = new Repere<1>(exemplaire);
  static Repere<2>* prototype2 = new Repere<2>(exemplaire);
  static Repere<3>* prototype3 = new Repere<3>(exemplaire);
  (void)prototype1;
  (void)prototype2;
  (void)prototype3;
}
