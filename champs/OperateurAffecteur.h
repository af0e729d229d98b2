#pragma once

// In-place combinations of one value into a target: the reverse exchanges of
// the parallel fields hand one of these to the owners of shared nodes, and
// the element loops bring element results onto nodes with them. Stateless;
// each is made with new by whoever needs it and deleted by its owner. The
// comparisons are ordered: a NaN on either side never replaces the target.

#include <limits>
#include <string>

namespace nuv {

template <class T>
class OperateurAffecteur
{
public:
  virtual ~OperateurAffecteur() = default;
  // The target becomes the target combined with the value.
  virtual void affecte(T* cible, const T* valeur) const = 0;
  // The start of a value that should carry only what is combined into it:
  // combining it into a target leaves the target as it was.
  virtual T neutre() const = 0;
  // How a partial value built from the neutral start joins the full one: the
  // operator itself, except for "-=" and "/=", whose partial values hold the
  // negated sum and the inverse product of what they took.
  virtual const OperateurAffecteur& combinaisonPartielle() const { return *this; }
};

template <class T>
class Ajoute : public OperateurAffecteur<T>
{
public:
  void affecte(T* cible, const T* valeur) const override { *cible += *valeur; }
  T neutre() const override { return T(0); }
};

template <class T>
class Maximise : public OperateurAffecteur<T>
{
public:
  void affecte(T* cible, const T* valeur) const override
  {
    if (*valeur > *cible) *cible = *valeur;
  }
  T neutre() const override { return -std::numeric_limits<T>::infinity(); }
};

template <class T>
class Minimise : public OperateurAffecteur<T>
{
public:
  void affecte(T* cible, const T* valeur) const override
  {
    if (*cible > *valeur) *cible = *valeur;
  }
  T neutre() const override { return std::numeric_limits<T>::infinity(); }
};

template <class T>
class Multiplie : public OperateurAffecteur<T>
{
public:
  void affecte(T* cible, const T* valeur) const override { *cible *= *valeur; }
  T neutre() const override { return T(1); }
};

template <class T>
class Retranche : public OperateurAffecteur<T>
{
public:
  void affecte(T* cible, const T* valeur) const override { *cible -= *valeur; }
  T neutre() const override { return T(0); }
  const OperateurAffecteur<T>& combinaisonPartielle() const override
  {
    static const Ajoute<T> ajoute;
    return ajoute;
  }
};

// No test of the divisor: a zero gives what the arithmetic gives.
template <class T>
class Divise : public OperateurAffecteur<T>
{
public:
  void affecte(T* cible, const T* valeur) const override { *cible /= *valeur; }
  T neutre() const override { return T(1); }
  const OperateurAffecteur<T>& combinaisonPartielle() const override
  {
    static const Multiplie<T> multiplie;
    return multiplie;
  }
};

// A NaN value counts as non-zero and is copied; -0.0 counts as zero.
template <class T>
class RemplaceSiNonNul : public OperateurAffecteur<T>
{
public:
  void affecte(T* cible, const T* valeur) const override
  {
    if (*valeur != T(0)) *cible = *valeur;
  }
  T neutre() const override { return T(0); }
};

} // namespace nuv

// A new operator (the caller's) for its word, compared exactly: "+=",
// "min=", "max=", "*=", "-=", "/=", "nonnul="; null for any other word.
inline nuv::OperateurAffecteur<double>* creeOperateurAffecteur(const std::string& mot)
{
  if (mot == "+=") return new nuv::Ajoute<double>();
  if (mot == "min=") return new nuv::Minimise<double>();
  if (mot == "max=") return new nuv::Maximise<double>();
  if (mot == "*=") return new nuv::Multiplie<double>();
  if (mot == "-=") return new nuv::Retranche<double>();
  if (mot == "/=") return new nuv::Divise<double>();
  if (mot == "nonnul=") return new nuv::RemplaceSiNonNul<double>();
  return nullptr;
}
