#pragma once

#include <cstddef>
#include <vector>

// A growable array of int with the list operations the mesh code uses for
// marks, node lists and element lists.
class ListeEntiers
{
public:
  ListeEntiers() = default;

  int size() const { return static_cast<int>(valeurs.size()); }
  int capacity() const { return static_cast<int>(valeurs.capacity()); }
  bool empty() const { return valeurs.empty(); }
  int& operator[](int i) { return valeurs[static_cast<std::size_t>(i)]; }
  int operator[](int i) const { return valeurs[static_cast<std::size_t>(i)]; }
  void push_back(int v) { valeurs.push_back(v); }
  std::vector<int>::iterator begin() { return valeurs.begin(); }
  std::vector<int>::iterator end() { return valeurs.end(); }
  std::vector<int>::const_iterator begin() const { return valeurs.begin(); }
  std::vector<int>::const_iterator end() const { return valeurs.end(); }

  // conserve true: the size becomes n, existing entries kept and new ones 0.
  // conserve false: the list is emptied, its storage released and room
  // reserved for n entries.
  void dimensionne(int n, bool conserve);
  // Every entry becomes v.
  void remplit(int v);
  // Smallest and largest entry, each written only when its output is given.
  // Not defined on an empty list.
  void minMax(int* min, int* max) const;
  // Position of the first entry equal to v, or -1.
  int cherche(int v) const;
  // Removes the first entry equal to v; true when one was removed.
  bool retire(int v);
  // Removes the entry at position i when 0 <= i < size.
  void retireIndice(int i);
  // Ascending sort, skipped when the list is already ascending.
  void trie();
  // Sort, then one entry of each run of equal values.
  void trieUnique();
  // Keeps the ascending common values of this list and the other (a value
  // present k times here and m times there is kept min(k, m) times).
  void intersecte(const ListeEntiers& autre);
  // Size 0 and storage released.
  void vide();
  // Empty, then n zeros with capacity exactly n.
  void redimensionne(int n);
  int* donnees() { return valeurs.data(); }
  const int* donnees() const { return valeurs.data(); }

private:
  std::vector<int> valeurs;
};
