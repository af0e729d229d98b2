#pragma once

// Selection, displacement and blending items, and the empty item. Input i
// and output i are the views of the driver's i-th parameter and solution
// fields at the current entry; a view too small for what an item reads or
// writes, or an index outside its table, ends the job with "Erreur :"
// naming the item.

#include "modeles/particulaire/ItemSolveur.h"

namespace nuv {

// Output 0 = component k of input 0, k the first component of input 1
// truncated toward zero.
class ISVariationParametre : public ItemSolveurEnregistre<ISVariationParametre>
{
public:
  static constexpr const char* nomClasse = "ISVariationParametre";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;
};

// Output 0 = x + dt v: the position x (input 2, n components) advanced by
// the step dt (input 0) times the velocity v (input 1).
class ISDeplacerParticule : public ItemSolveurEnregistre<ISDeplacerParticule>
{
public:
  static constexpr const char* nomClasse = "ISDeplacerParticule";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;
};

// Output i (i < S, the output count) = a_i + f (b_i - a_i), with the body's
// value b_i (input 2i + 1) and the base value a_i (input 2i + 2), and the
// weight f = phi / r clamped into [0, 1] (phi input 0, r the last input);
// for |r| <= 1e-5, f = 1 where phi > 0 and 0 elsewhere.
class ISMelangeCorpsSolides : public ItemSolveurEnregistre<ISMelangeCorpsSolides>
{
public:
  static constexpr const char* nomClasse = "ISMelangeCorpsSolides";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;
};

// Nothing: a sweep that runs it still initialises, averages and refreshes
// the ghost copies of its outputs.
class ISBrouillon : public ItemSolveurEnregistre<ISBrouillon>
{
public:
  static constexpr const char* nomClasse = "ISBrouillon";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override {}
};

} // namespace nuv
