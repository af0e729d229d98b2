#pragma once

// In-place combinations of one value into a target: the reverse exchanges of
// the parallel fields hand one of these to the owners of shared nodes.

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

} // namespace nuv
