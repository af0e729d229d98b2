#pragma once

#include <memory>

// The node or element numbers of one element, as an element loop hands them
// to the assembly: a fixed count and that many ints. Made once per loop with
// its count and refilled element after element.
class ListeIndices
{
public:
  // The entries are left unset.
  explicit ListeIndices(int n) : nombre(n > 0 ? n : 0), valeurs(new int[nombre > 0 ? nombre : 1]) {}
  ListeIndices(const ListeIndices&) = delete;
  ListeIndices& operator=(const ListeIndices&) = delete;

  int donneNombre() const { return nombre; }
  // Address of entry i, for reading and writing.
  int* element(int i) { return valeurs.get() + i; }
  int& operator[](int i) { return valeurs[i]; }
  int operator[](int i) const { return valeurs[i]; }
  int* donnees() { return valeurs.get(); }
  const int* donnees() const { return valeurs.get(); }

private:
  int nombre;
  std::unique_ptr<int[]> valeurs;
};
