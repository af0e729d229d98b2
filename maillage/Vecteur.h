/*
 * Owns one heap array per vector and copies it deeply, so two vectors never share components.
 * Construction, assignment and resizing go through the private alloue and copie, which expect the
 * storage to be released beforehand. Operations on two vectors compare sizes first; the compound
 * operators change the left side, while sums, differences and scaling work on a copy.
 */
#pragma once

// Small dense vector of a few components (element and pointwise computations).
// A size mismatch is reported on the standard error stream and the operation
// gives a neutral result; element access does not check its index.

#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>

template <class T>
class Vecteur {
public:
  Vecteur() = default;
  explicit Vecteur(std::uint32_t n) { alloue(n); }
  Vecteur(const Vecteur& v) { copie(v); }
  ~Vecteur() { libere(); }

  Vecteur& operator=(const Vecteur& v)
  {
    // Without this test, v = v would release the components before copie reads them.
    if (this == &v) return *this;
    libere();
    copie(v);
    return *this;
  }

  void libere()
  {
    valeurs_.reset();
    taille_ = 0;
  }
  // Old values are not kept, even when n equals the current size: every component restarts at T().
  void redimensionne(std::uint32_t n)
  {
    libere();
    alloue(n);
  }

  std::uint32_t taille() const { return taille_; }
  T* element(std::uint32_t i) { return valeurs_.get() + i; }
  const T* element(std::uint32_t i) const { return valeurs_.get() + i; }
  T operator[](std::uint32_t i) const { return valeurs_[i]; }

  Vecteur& operator+=(const Vecteur& v)
  {
    if (v.taille_ != taille_) {
      std::cerr << "Vecteur<T> & operator+= ( const Vecteur<T> & v ), erreur de dimension" << std::endl;
      return *this;
    }
    for (std::uint32_t i = 0; i < taille_; ++i) valeurs_[i] += v.valeurs_[i];
    return *this;
  }
  Vecteur& operator-=(const Vecteur& v)
  {
    if (v.taille_ != taille_) {
      std::cerr << "Vecteur<T> & operator-= ( const Vecteur<T> & v ), erreur de dimension" << std::endl;
      return *this;
    }
    for (std::uint32_t i = 0; i < taille_; ++i) valeurs_[i] -= v.valeurs_[i];
    return *this;
  }
  Vecteur operator+(const Vecteur& v) const
  {
    // The empty result has size 0, so adding it to a non-empty vector reports an error again.
    if (v.taille_ != taille_) {
      std::cerr << "Vecteur<T> & Vecteur<T>::operator+" << suffixeErreur << std::endl;
      return Vecteur();
    }
    Vecteur r(*this);
    for (std::uint32_t i = 0; i < taille_; ++i) r.valeurs_[i] += v.valeurs_[i];
    return r;
  }
  Vecteur operator-(const Vecteur& v) const
  {
    if (v.taille_ != taille_) {
      std::cerr << "Vecteur<T> & Vecteur<T>::operator-" << suffixeErreur << std::endl;
      return Vecteur();
    }
    Vecteur r(*this);
    for (std::uint32_t i = 0; i < taille_; ++i) r.valeurs_[i] -= v.valeurs_[i];
    return r;
  }
  Vecteur operator*(T s) const
  {
    Vecteur r(*this);
    for (std::uint32_t i = 0; i < taille_; ++i) r.valeurs_[i] *= s;
    return r;
  }
  // Dot product.
  T operator*(const Vecteur& v) const
  {
    // Two empty vectors have equal sizes and give 0 without a message.
    if (v.taille_ != taille_) {
      std::cerr << "T Vecteur<T>::operator* ( const Vecteur<T> & v ) const, erreur de dimension" << std::endl;
      return T(0);
    }
    T s = T(0);
    for (std::uint32_t i = 0; i < taille_; ++i) s += valeurs_[i] * v.valeurs_[i];
    return s;
  }
  // A vector always matches its own size, so the product cannot fail the size test; an empty
  // vector has norm 0.
  T norme() const { return std::sqrt((*this) * (*this)); }

  Vecteur ProduitVectoriel(const Vecteur& v) const
  {
    if (taille_ != 3 || v.taille_ != 3) {
      std::cerr << "Vecteur<T> Vecteur<T>::ProduitVectoriel" << suffixeErreur << std::endl;
      return Vecteur();
    }
    Vecteur r(3);
    const T* a = valeurs_.get();
    const T* b = v.valeurs_.get();
    r.valeurs_[0] = a[1] * b[2] - a[2] * b[1];
    r.valeurs_[1] = a[2] * b[0] - a[0] * b[2];
    r.valeurs_[2] = a[0] * b[1] - a[1] * b[0];
    return r;
  }

  bool operator==(const Vecteur& v) const
  {
    // Unequal sizes are an ordinary answer here and print nothing. A floating-point NaN component
    // makes a vector differ even from itself.
    if (v.taille_ != taille_) return false;
    for (std::uint32_t i = 0; i < taille_; ++i)
      if (!(valeurs_[i] == v.valeurs_[i])) return false;
    return true;
  }
  bool operator!=(const Vecteur& v) const { return !(*this == v); }

private:
  static constexpr const char* suffixeErreur = " ( const Vecteur<T> & v ) const, erreur de dimension";

  void alloue(std::uint32_t n)
  {
    taille_ = n;
    if (n > 0) valeurs_.reset(new T[n]());
  }
  void copie(const Vecteur& v)
  {
    taille_ = v.taille_;
    // valeurs_ is not touched on this path, so it must already be null for an empty vector to hold
    // no storage.
    if (taille_ == 0) return;
    valeurs_.reset(new T[taille_]);
    for (std::uint32_t i = 0; i < taille_; ++i) valeurs_[i] = v.valeurs_[i];
  }

  std::uint32_t taille_ = 0;
  std::unique_ptr<T[]> valeurs_;  // null when taille_ is 0
};

// T is deduced from both operands, so 2 * v does not compile for a vector of double; write 2.0 *
// v.
template <class T>
Vecteur<T> operator*(T s, const Vecteur<T>& v)
{
  return v * s;
}

template <class T>
std::ostream& operator<<(std::ostream& flot, const Vecteur<T>& v)
{
  // An empty vector prints one word without a line end; otherwise each component ends its own
  // line.
  if (v.taille() == 0) return flot << "vecteur_vide";
  for (std::uint32_t i = 0; i < v.taille(); ++i) flot << "( " << v[i] << " )" << std::endl;
  return flot;
}
