#pragma once

#include <algorithm>
#include <memory>

// Growable array with its own growth step: each time it is full, one append
// enlarges the storage by exactly `pas` entries. Used with int for the per-node
// row lists of the sequential mesh (capacity 10, step 5).
template <class T>
class tableau
{
public:
  tableau(int capacite, int pas)
    : nb(0), capacite(capacite > 0 ? capacite : 0), pas(pas > 0 ? pas : 1),
      valeurs(new T[this->capacite > 0 ? this->capacite : 1]())
  {
  }
  virtual ~tableau() = default;

  // Owns its storage: not copyable.
  tableau(const tableau&) = delete;
  tableau& operator=(const tableau&) = delete;

  // Appends one entry and returns its address; the caller writes the value.
  T* ajoute()
  {
    if (nb + 1 > capacite) agrandit();
    return &valeurs[nb++];
  }

  // Address of entry i when it exists; otherwise appends one entry and returns
  // the address of that new last entry (not of entry i).
  T* element(int i)
  {
    if (i >= 0 && i < nb) return &valeurs[i];
    return ajoute();
  }

  T donne(int i) const { return valeurs[i]; }
  int donneNb() const { return nb; }
  int donneCapacite() const { return capacite; }

private:
  void agrandit()
  {
    std::unique_ptr<T[]> nouvelles(new T[capacite + pas]());
    std::copy(valeurs.get(), valeurs.get() + capacite, nouvelles.get());
    valeurs = std::move(nouvelles);
    capacite += pas;
  }

  int nb;        // entries in use
  int capacite;  // allocated entries
  int pas;       // entries added to the capacity when full
  std::unique_ptr<T[]> valeurs;
};
