#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>

class Maillage;

// Node adjacency of a sequential mesh: for every node 0..nbNoeuds, the
// ascending list of the distinct nodes that share a row of the current view
// with it.
//
// Node 0 stands for the closing 0 of the boundary-face rows: built on the
// whole-table view its list holds every node of those rows (so its count is
// the number of boundary nodes); built on the volume view it is empty. The
// value 0 itself is never listed. A node lists itself only when a row holds
// it twice.
//
// The lists share one array: Voisins[i] points at node i's list in
// VoisinsData, NbVoisins[i] long, and Voisins[i + 1] = Voisins[i] + NbVoisins[i].
class Voisinage
{
public:
  // Runs Calcul; on failure prints a line and leaves the object unusable.
  explicit Voisinage(const Maillage& maillage);
  Voisinage(const Voisinage& autre);
  Voisinage& operator=(const Voisinage&) = delete;
  ~Voisinage();

  // Builds the lists from the rows of the mesh's current view. 0 on success,
  // 1 after an allocation failure (message printed).
  int Calcul(const Maillage& maillage);
  // The same lists for nodes 1..nbNoeuds, built with one growable list per
  // node; node 0's list is left as collected, repeats included.
  int CalculParListes(const Maillage& maillage);

  // Entries of the temporary list with repeats for nbLignes rows of
  // nbSommets nodes: nbSommets - 1 per node of every row.
  static std::size_t entreesAvecDoublons(int nbLignes, int nbSommets);

  // False after a failed construction: the object must not be used then.
  bool estConstruit() const { return NbVoisins && Voisins && VoisinsData; }
  int donneNbNoeuds() const { return nbNoeuds; }
  int donneNbSommets() const { return nbSommets; }
  long long donneNbTotal() const { return nbTotal; }
  int donneNbVoisins(int i) const { return NbVoisins[i]; }
  // Start of node i's list; its length is donneNbVoisins(i).
  const int* donneVoisins(int i) const { return Voisins[i]; }

  // "nbNoeuds nbSommets", then one line "noeud i : " and the neighbours, each
  // followed by a blank.
  void affiche(std::ostream& flux) const;

private:
  // Frees the three tables and zeroes the counts.
  void libere();
  // Checks that every entry of the view's rows names a node 0..nbNoeuds.
  void verifieNoeuds(const Maillage& maillage) const;
  // Common start of both builds: the tables freed, the counts taken from the
  // mesh and its rows checked; returns the row count of its view.
  int commenceCalcul(const Maillage& maillage);
  // Voisins and VoisinsData for the counts of NbVoisins (nbTotal entries in
  // all), each Voisins[i] at the start of node i's list; 1 after a message
  // when memory is short.
  int alloueListes(std::size_t n);

  int nbNoeuds = 0;
  int nbSommets = 0;
  long long nbTotal = 0;
  std::unique_ptr<int[]> NbVoisins;   // nbNoeuds + 1 counts
  std::unique_ptr<int*[]> Voisins;    // nbNoeuds + 1 starts into VoisinsData
  std::unique_ptr<int[]> VoisinsData; // nbTotal entries, node 0's list first
};

// Voisinage::affiche, or "Le Voisinage n'existe pas !" when there is none.
std::ostream& operator<<(std::ostream& flux, const Voisinage* voisinage);
