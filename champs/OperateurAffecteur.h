#pragma once

// In-place combinations of one value into a target: the reverse exchanges of
// the parallel fields hand one of these to the owners of shared nodes, and
// the element loops bring element results onto nodes with them. Stateless;
// each is made with new by whoever needs it and deleted by its owner. The
// comparisons are ordered: a NaN on either side never replaces the target.

#include <string>

namespace nuv {

template <class T>
class OperateurAffecteur
{
public:
  virtual ~OperateurAffecteur() = default;
  // The target becomes the target combined with the value.
  virtual void affecte(T* cible, const T* valeur) const = 0;
};

template <class T>
class Ajoute : public OperateurAffecteur<T>
{
public:
  void affecte(T* cible, const T* valeur) const override { *cible += *valeur; }
};

template <class T>
class Maximise : public OperateurAffecteur<T>
{
public:
  void affecte(T* cible, const T* valeur) const override
  {
    if (*valeur > *cible) *cible = *valeur;
  }
};

template <class T>
class Minimise : public OperateurAffecteur<T>
{
public:
  void affecte(T* cible, const T* valeur) const override
  {
    if (*cible > *valeur) *cible = *valeur;
  }
};

template <class T>
class Multiplie : public OperateurAffecteur<T>
{
public:
  void affecte(T* cible, const T* valeur) const override { *cible *= *valeur; }
};

template <class T>
class Retranche : public OperateurAffecteur<T>
{
public:
  void affecte(T* cible, const T* valeur) const override { *cible -= *valeur; }
};

// No test of the divisor: a zero gives what the arithmetic gives.
template <class T>
class Divise : public OperateurAffecteur<T>
{
public:
  void affecte(T* cible, const T* valeur) const override { *cible /= *valeur; }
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
