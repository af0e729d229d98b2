#pragma once

// Small square dense matrices (row-major) and the free routines built on them:
// products, solve, in-place inverse and the spherical changes of basis.
//
// A matrix keeps a stored determinant that is a cache refreshed only by
// calculeDeterminant: it starts at 1.0 (constructor with an order, copy
// constructor, every matrix returned by value), is copied by assignment and
// becomes its reciprocal after MatriceInverse. MatriceSysteme and
// MatriceInverse refuse to work only when it equals 0, so a caller that wants
// the singularity test calls calculeDeterminant first.

#include "maillage/Gauss.h"
#include "maillage/Vecteur.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <vector>

// Determinant by elimination with partial pivoting on a copy of the n x n
// row-major entries; a pivot of magnitude at most 1e-15 gives 0. Order 1 gives
// the entry itself, with no threshold.
double calculeDeterminantMatrice(const double* matrice, int n);

// Cholesky factor of the symmetric n x n row-major matrix `a` (its lower
// triangle is read): on success `a` holds L with A = L L^T, zeros above the
// diagonal. Returns false, `a` partly overwritten, when a pivot is not
// positive (A not positive definite) or not finite. Nothing is allocated.
bool factoriseCholesky(double* a, int n);

// Writes the text on the standard error stream (no line end) and ends the job
// with status 1.
[[noreturn]] void arretErreurDimension(const char* texte);

template <class T>
class Matrice {
public:
  Matrice() = default;
  explicit Matrice(std::uint32_t n) { alloue(n); }
  Matrice(const Matrice& m) { copieValeurs(m); }
  ~Matrice() { libere(); }

  Matrice& operator=(const Matrice& m)
  {
    if (this == &m) return *this;
    if (m.ordre_ != ordre_) {
      libere();
      alloue(m.ordre_);
    }
    std::copy(m.valeurs_.get(), m.valeurs_.get() + std::size_t(ordre_) * ordre_, valeurs_.get());
    determinant_ = m.determinant_;
    return *this;
  }

  void libere()
  {
    valeurs_.reset();
    ordre_ = 0;
  }

  std::uint32_t ordre() const { return ordre_; }
  // Entry at the flat index k = i * n + j.
  T* element(std::size_t k) { return valeurs_.get() + k; }
  const T* element(std::size_t k) const { return valeurs_.get() + k; }

  Matrice operator*(const Matrice& b) const;
  Vecteur<T> operator*(const Vecteur<T>& x) const;

  Matrice Transposee() const
  {
    Matrice r(ordre_);
    for (std::uint32_t i = 0; i < ordre_; ++i)
      for (std::uint32_t j = 0; j < ordre_; ++j) r.valeurs_[i * ordre_ + j] = valeurs_[j * ordre_ + i];
    return r;
  }
  static Matrice Identite(std::uint32_t n)
  {
    Matrice r(n);
    for (std::uint32_t i = 0; i < n; ++i) r.valeurs_[i * n + i] = T(1);
    return r;
  }

  void calculeDeterminant()
  {
    std::vector<double> copie(valeurs_.get(), valeurs_.get() + std::size_t(ordre_) * ordre_);
    determinant_ = calculeDeterminantMatrice(copie.data(), static_cast<int>(ordre_));
  }
  double getDeterminant() const { return determinant_; }

  // Rotation by norme(axe) * angle about axe.
  static Matrice Rotation_R3(const Vecteur<T>& axe, T angle);

private:
  template <class U>
  friend void MatriceInverse(Matrice<U>& a);

  void alloue(std::uint32_t n)
  {
    ordre_ = n;
    determinant_ = 1.0;
    if (n > 0) valeurs_.reset(new T[std::size_t(n) * n]());
  }
  void copieValeurs(const Matrice& m)
  {
    alloue(m.ordre_);
    if (ordre_ > 0) std::copy(m.valeurs_.get(), m.valeurs_.get() + std::size_t(ordre_) * ordre_, valeurs_.get());
  }

  std::uint32_t ordre_ = 0;
  double determinant_ = 1.0;
  std::unique_ptr<T[]> valeurs_;  // ordre_ * ordre_ entries, row-major; null when ordre_ is 0
};

// y <- A x. x and y must both hold n components.
template <class T>
void PMV(const Matrice<T>& a, Vecteur<T>& y, const Vecteur<T>& x)
{
  const std::uint32_t n = a.ordre();
  if (x.taille() != n || y.taille() != n)
    ErreurFatale("PROBLEME dans PMV : incompatibilite de dimension...\n");
  std::vector<T> r(n, T(0));
  for (std::uint32_t i = 0; i < n; ++i)
    for (std::uint32_t j = 0; j < n; ++j) r[i] += *a.element(std::size_t(i) * n + j) * x[j];
  for (std::uint32_t i = 0; i < n; ++i) *y.element(i) = r[i];
}

// C <- A B, leaving C's stored determinant alone.
template <class T>
void PMMD(const Matrice<T>& a, Matrice<T>& c, const Matrice<T>& b)
{
  const std::uint32_t n = a.ordre();
  if (b.ordre() != n || c.ordre() != n)
    ErreurFatale("PROBLEME dans PMMD : incompatibilite de dimension...\n");
  std::vector<T> r(std::size_t(n) * n, T(0));
  for (std::uint32_t i = 0; i < n; ++i)
    for (std::uint32_t j = 0; j < n; ++j) {
      T s = T(0);
      for (std::uint32_t k = 0; k < n; ++k) s += *a.element(std::size_t(i) * n + k) * *b.element(std::size_t(k) * n + j);
      r[std::size_t(i) * n + j] = s;
    }
  std::copy(r.begin(), r.end(), c.element(0));
}

template <class T>
Matrice<T> Matrice<T>::operator*(const Matrice& b) const
{
  Matrice r(ordre_);
  PMMD(*this, r, b);
  return r;
}

template <class T>
Vecteur<T> Matrice<T>::operator*(const Vecteur<T>& x) const
{
  Vecteur<T> y(ordre_);
  PMV(*this, y, x);
  return y;
}

// Solves A x = b into x by Gauss elimination on a copy of A.
template <class T>
void MatriceSysteme(const Matrice<T>& a, Vecteur<T>& x, const Vecteur<T>& b)
{
  const std::uint32_t n = a.ordre();
  if (a.getDeterminant() == 0.0 || b.taille() != n || x.taille() != n) {
    std::cout << "PROBLEME dans MatriceSysteme..." << std::endl;
    return;
  }
  std::vector<double> entrees(a.element(0), a.element(0) + std::size_t(n) * n);
  std::vector<double> secondMembre(b.element(0), b.element(0) + n);
  std::vector<double> solution(n);
  Gauss gauss(entrees.data(), static_cast<int>(n));
  gauss.resoutCopie(solution.data(), secondMembre.data(), 0);
  for (std::uint32_t i = 0; i < n; ++i) *x.element(i) = static_cast<T>(solution[i]);
}

// Replaces A by its inverse, one unit vector per column with one
// factorisation; the stored determinant becomes its reciprocal.
template <class T>
void MatriceInverse(Matrice<T>& a)
{
  if (a.getDeterminant() == 0.0) {
    std::cout << "PROBLEME dans MatriceInverse : le determinant est nul " << std::endl;
    return;
  }
  const std::uint32_t n = a.ordre();
  std::vector<double> entrees(a.element(0), a.element(0) + std::size_t(n) * n);
  Gauss gauss(entrees.data(), static_cast<int>(n));
  std::vector<double> unite(n, 0.0), colonne(n, 0.0);
  for (std::uint32_t j = 0; j < n; ++j) {
    std::fill(unite.begin(), unite.end(), 0.0);
    unite[j] = 1.0;
    gauss.resoutCopie(colonne.data(), unite.data(), j == 0 ? 0 : 1);
    for (std::uint32_t i = 0; i < n; ++i) *a.element(std::size_t(i) * n + j) = static_cast<T>(colonne[i]);
  }
  a.determinant_ = 1.0 / a.determinant_;
}

// Rows: the spherical unit vectors (radial, polar, azimuthal) at v.
template <class T>
Matrice<T> PassCart2Sph(const Vecteur<T>& v)
{
  if (v.taille() != 3) arretErreurDimension("PassCart2Sph, erreur de dimension");
  Matrice<T> p(3);
  const T r = v.norme();
  if (r == T(0)) {
    std::cerr << "PassCart2Sph, erreur le vecteur est nul" << std::endl;
    return p;
  }
  const T ux = v[0] / r, uy = v[1] / r, uz = v[2] / r;
  const T cosTheta = uz;
  const T sinTheta = std::sqrt(std::max(T(0), T(1) - uz * uz));
  const T phi = (ux == T(0) && uy == T(0)) ? T(1.5707963267948966) : std::atan2(uy, ux);
  const T cosPhi = std::cos(phi), sinPhi = std::sin(phi);
  const T lignes[9] = {sinTheta * cosPhi, sinTheta * sinPhi, cosTheta,
                       cosTheta * cosPhi, cosTheta * sinPhi, -sinTheta,
                       -sinPhi,           cosPhi,            T(0)};
  std::copy(lignes, lignes + 9, p.element(0));
  return p;
}

template <class T>
Matrice<T> PassSph2Cart(const Vecteur<T>& v)
{
  if (v.taille() != 3) arretErreurDimension("PassSph2Cart, erreur de dimension");
  return PassCart2Sph(v).Transposee();
}

template <class T>
Matrice<T> Matrice<T>::Rotation_R3(const Vecteur<T>& axe, T angle)
{
  if (axe.taille() != 3) arretErreurDimension("Matrice<T>::Rotation_R3, erreur de dimension");
  const Matrice p = PassCart2Sph(axe);
  const T omega = axe.norme() * angle;
  Matrice d(3);
  const T lignes[9] = {T(1), T(0), T(0), T(0), std::cos(omega), -std::sin(omega), T(0), std::sin(omega), std::cos(omega)};
  std::copy(lignes, lignes + 9, d.element(0));
  return p.Transposee() * d * p;
}

template <class T>
std::ostream& operator<<(std::ostream& flot, const Matrice<T>& m)
{
  const std::uint32_t n = m.ordre();
  if (n == 0) return flot << "matrice_vide";
  for (std::uint32_t i = 0; i < n; ++i) {
    flot << "( ";
    for (std::uint32_t j = 0; j < n; ++j) flot << *m.element(std::size_t(i) * n + j) << " ";
    flot << ")" << std::endl;
  }
  return flot;
}
