#pragma once

#include <algorithm>
#include <array>
#include <cfloat>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace lot {

template <int d>
class Boite;

// One node of a tree of bounding objects O (Sphere<d> or Boite<d>) whose
// nodes split their region into 2^d children; the root stands for the tree.
// An item is (element row, its object); the objects belong to the locator
// that built the tree, which only copies items. Items sit in every leaf whose
// region they meet, in ascending row order.
//
// Splitting stops at a leaf of at most tailleMax items, at depth
// profondeurMax, or when a split would hand some child every item of its
// parent: objects sharing one point (the elements around a vertex) cannot be
// separated by any number of splits, and splitting them again only deepens the
// tree.
template <int d, class O>
class Arbre
{
public:
  using Item = std::pair<int, const O*>;
  static constexpr int profondeurMax = 24;

  // Root: a copy of the region and of the items.
  Arbre(unsigned tailleMax, const O& region, const std::vector<Item>& items)
      : tailleMax(tailleMax), region(std::make_unique<O>(region)), elements(items)
  {
  }
  // Child: adopts its region, no item yet.
  Arbre(unsigned tailleMax, std::unique_ptr<O> region) : tailleMax(tailleMax), region(std::move(region)) {}

  // Builds the whole subtree; the tolerance widens the child regions.
  void subdivise(double tolerance) { subdivise(tolerance, 0); }

  // Ascending distinct rows whose objects contain p, from the leaves reached
  // through regions that contain p. `resultat` starts empty.
  void candidats(const double* p, std::vector<int>& resultat) const
  {
    collecteCandidats(p, resultat);
    trieSansRepetition(resultat);
  }

  // Rows that may be the nearest to p, as (row, object's distanceMin), in
  // ascending (row, value) order; a row reached through several leaves may
  // come more than once. `borne` is read and lowered: start it at DBL_MAX.
  // The search prunes on true bounds of the squared distance (borneInf,
  // borneSup), and only items' upper bounds lower `borne`: the object nearest
  // to p is therefore always listed.
  void plusProches(const double* p, double& borne, std::vector<std::pair<int, double>>& resultat) const
  {
    plusProches(p, borne, resultat, [](int) { return true; });
  }
  // The same among the rows `accepte` keeps: a row it refuses neither lowers
  // the bound nor is listed, so that skipped faces cannot hide the nearest
  // kept one.
  template <class Filtre>
  void plusProches(const double* p, double& borne, std::vector<std::pair<int, double>>& resultat,
                   const Filtre& accepte) const
  {
    collecteProches(p, borne, resultat, accepte);
    std::sort(resultat.begin(), resultat.end());
  }

  // The smallest region bound (borneSup) over the non-empty leaves reached,
  // and that leaf.
  void feuilleProche(const double* p, double& borne, const Arbre*& feuille) const
  {
    if (!enfants) return;
    for (const auto& enfant : *enfants) {
      if (enfant->enfants || enfant->elements.empty()) continue;
      const double v = enfant->region->borneSup(p);
      if (v < borne) {
        borne = v;
        feuille = enfant.get();
      }
    }
    for (const auto& enfant : *enfants)
      if (enfant->region->borneInf(p) <= borne) enfant->feuilleProche(p, borne, feuille);
  }

  // Ascending distinct rows whose boxes lie within `rayon` of p (closed).
  void dansBoule(const double* p, double rayon, std::vector<int>& resultat) const
  {
    static_assert(std::is_same_v<O, Boite<d>>, "dansBoule needs boxes: a sphere's distanceMin is no distance");
    collecteBoule(p, rayon * rayon, resultat);
    trieSansRepetition(resultat);
  }

  double distanceMax(const double* p) const { return region->distanceMax(p); }

  int profondeur() const
  {
    if (!enfants) return 0;
    int p = 0;
    for (const auto& enfant : *enfants) p = std::max(p, enfant->profondeur());
    return 1 + p;
  }
  // Nodes below this one.
  int nombreNoeuds() const
  {
    if (!enfants) return 0;
    int n = O::nbEnfants;
    for (const auto& enfant : *enfants) n += enfant->nombreNoeuds();
    return n;
  }
  bool estFeuille() const { return !enfants; }
  const std::vector<Item>& donneElements() const { return elements; }

private:
  using Enfants = std::array<std::unique_ptr<Arbre>, O::nbEnfants>;

  void subdivise(double tolerance, int profondeur)
  {
    if (elements.size() <= tailleMax || profondeur >= profondeurMax) return;
    auto regions = region->divise(tolerance);
    auto fils = std::make_unique<Enfants>();
    for (int i = 0; i < O::nbEnfants; ++i) (*fils)[i] = std::make_unique<Arbre>(tailleMax, std::move(regions[i]));
    for (const Item& item : elements)
      for (auto& enfant : *fils)
        if (enfant->region->intersecte(*item.second)) enfant->elements.push_back(item);
    for (const auto& enfant : *fils)
      if (enfant->elements.size() == elements.size()) return;
    std::vector<Item>().swap(elements);
    enfants = std::move(fils);
    for (auto& enfant : *enfants) enfant->subdivise(tolerance, profondeur + 1);
  }

  void collecteCandidats(const double* p, std::vector<int>& resultat) const
  {
    if (enfants) {
      for (const auto& enfant : *enfants)
        if (enfant->region->contient(p)) enfant->collecteCandidats(p, resultat);
      return;
    }
    for (const Item& item : elements)
      if (item.second->contient(p)) resultat.push_back(item.first);
  }

  template <class Filtre>
  void collecteProches(const double* p, double& borne, std::vector<std::pair<int, double>>& resultat,
                       const Filtre& accepte) const
  {
    if (borne == DBL_MAX) {
      // First bound: the nearest item of the nearest non-empty leaf. The
      // leaf's own region bound is no bound on its items (an item only meets
      // the region), so it only chooses the leaf.
      const Arbre* feuille = this;
      double borneFeuille = DBL_MAX;
      feuilleProche(p, borneFeuille, feuille);
      for (const Item& item : feuille->elements)
        if (accepte(item.first)) borne = std::min(borne, item.second->borneSup(p));
    }
    if (enfants) {
      for (const auto& enfant : *enfants)
        if (enfant->region->borneInf(p) <= borne) enfant->collecteProches(p, borne, resultat, accepte);
      return;
    }
    std::vector<char> gardes(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
      gardes[i] = accepte(elements[i].first);
      if (gardes[i]) borne = std::min(borne, elements[i].second->borneSup(p));
    }
    for (std::size_t i = 0; i < elements.size(); ++i)
      if (gardes[i] && elements[i].second->borneInf(p) <= borne)
        resultat.emplace_back(elements[i].first, elements[i].second->distanceMin(p));
  }

  void collecteBoule(const double* p, double carreRayon, std::vector<int>& resultat) const
  {
    if (enfants) {
      for (const auto& enfant : *enfants)
        if (enfant->region->distanceMin(p) <= carreRayon) enfant->collecteBoule(p, carreRayon, resultat);
      return;
    }
    for (const Item& item : elements)
      if (item.second->distanceMin(p) <= carreRayon) resultat.push_back(item.first);
  }

  static void trieSansRepetition(std::vector<int>& v)
  {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  }

  unsigned tailleMax;
  std::unique_ptr<O> region;
  std::vector<Item> elements;        // empty once split
  std::unique_ptr<Enfants> enfants;  // null for a leaf
};

} // namespace lot
