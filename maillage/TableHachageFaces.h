#pragma once

#include <memory>

// Hash table of face numbers with a fixed pool of entries: one allocation for
// all the entries, none per insertion. Buckets and entries are referred to by
// index; -1 means none.
class TableHachageFaces
{
public:
  struct Entree
  {
    int valeur;
    int suivant; // next entry of the same bucket, -1 at the end
  };

  TableHachageFaces() = default;
  TableHachageFaces(const TableHachageFaces&) = delete;
  TableHachageFaces& operator=(const TableHachageFaces&) = delete;

  // Releases what the table holds, then allocates nbCases empty buckets and a
  // pool of capacite entries. False (and an empty table) when either
  // allocation fails.
  bool initialise(int capacite, int nbCases);
  // Links the value in front of the bucket's chain; returns the bucket.
  int insere(int cle, int valeur);
  // Inserts into bucket valeur mod nbCases.
  int insereCle(int valeur);
  // First entry of the bucket, -1 when it is empty.
  int tete(int cle) const { return tetes[cle]; }
  const Entree& entree(int i) const { return entrees[i]; }
  int donneNbCases() const { return nbCases; }
  int donneNbEntrees() const { return nbEntrees; }
  void libere();

private:
  std::unique_ptr<int[]> tetes;
  std::unique_ptr<Entree[]> entrees;
  int nbEntrees = 0;
  int nbCases = 0;
  int capacite = 0;
};
