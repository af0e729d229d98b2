#pragma once

// Vector and tensor products and rearrangements: products chosen by keys
// and component counts, transposes, projections, copies of field pairs and
// cylindrical coordinates. A d x d tensor is stored row by row (entry (i, j)
// at d i + j), a fourth-order one at d^3 i + d^2 j + d k + l. Input i and
// output i are the views of the driver's i-th parameter and solution fields
// at the current entry; a layout that does not fit the case an item runs
// ends the job with "Erreur :" naming the item, before anything is written.

#include "modeles/particulaire/ItemSolveur.h"

#include <vector>

namespace nuv {

// Output 0 (N components) from inputs a, b, ... (n, c components of inputs 0
// and 1), the first case that applies:
//  - "ProduitVectoriel" 1: a x b (N = 3), or a0 b1 - a1 b0 (N = 1, n = 2);
//    other counts write nothing;
//  - "TermeATerme" 1: the term-by-term product of the K
//    ("NbChampParametre") inputs; when a factor has fewer than N components,
//    every factor after the first acts through its first component;
//  - K = 1: a (x) a (N = n^2) or a (x) a (x) a (x) a (N = n^4);
//  - K = 2: a . b (N = 1), the matrix product A B (n = c = N), else with L
//    the larger factor and S the other: L : S, the double contraction of a
//    fourth-order tensor (N > 3), or L S, a matrix times a vector (N <= 3).
// Any other case stops the run with its message (status 1).
class ISProduit : public ItemSolveurEnregistre<ISProduit>
{
public:
  static constexpr const char* nomClasse = "ISProduit";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISProduit() = default;
  explicit ISProduit(ManagerDeFichier* bloc);
  void calcule() override;

private:
  // Each case writes its product into `resultat` (N values), which then
  // goes to output 0, so that an output that is also a factor is read
  // whole before it is written.
  bool produitVectorielCalcule(unsigned N);
  void produitTermeATerme(unsigned N);
  void produitDyadique(unsigned N);
  void produitDeDeux(unsigned N);
  // The integer square root of N; a count that is no square ends the job.
  unsigned racineExacte(unsigned N, const char* cas) const;

  int termeATerme = 0;
  int produitVectoriel = 0;
  int nbChampParametre = 1;
  std::vector<double> resultat;
};

// Output i = the transpose of input i (full tensors), for as many outputs
// as inputs.
class ISTransposeTenseur : public ItemSolveurEnregistre<ISTransposeTenseur>
{
public:
  static constexpr const char* nomClasse = "ISTransposeTenseur";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;
};

// Output 0 = v - (e . v) e, e the direction of input 0 (n components, not
// normalised) and v input 1.
class ISProjectionVecteur : public ItemSolveurEnregistre<ISProjectionVecteur>
{
public:
  static constexpr const char* nomClasse = "ISProjectionVecteur";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;
};

// Output i = input i, the N components of output 0 for every pair; as many
// outputs as inputs, and output 0 and input 0 of one count. Checked once
// per sweep on every process: a sweep's views do not change.
class ISConcatenationChampMultiple : public ItemSolveurEnregistre<ISConcatenationChampMultiple>
{
public:
  static constexpr const char* nomClasse = "ISConcatenationChampMultiple";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void prepare() override;
  void calcule() override;

private:
  // The counts; `partagee`: every process checks at once (before a sweep),
  // else the process that meets the entry stops alone.
  void verifieComptes(bool partagee) const;
};

// Outputs 0, 1 and 2: the radius, the angle in (-pi, pi] and the axial
// coordinate (0 unless the position has 3 components) of the position of
// input 0. On the axis (x = y = 0) the angle is 0.
class ISCoordonneeCylindrique : public ItemSolveurEnregistre<ISCoordonneeCylindrique>
{
public:
  static constexpr const char* nomClasse = "ISCoordonneeCylindrique";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;
};

} // namespace nuv
