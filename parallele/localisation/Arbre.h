#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace lot {

template <int d>
class Boite;

// A tree of bounding objects O (Sphere<d> or Boite<d>) whose nodes split
// their region into 2^d children. An item is (element row, its object); the
// objects belong to the locator that built the tree, which only copies items.
// Items sit in every leaf whose region they meet, in ascending row order.
//
// Splitting stops at a leaf of at most tailleMax items, at depth
// profondeurMax, or when a split would hand some child every item of its
// parent: objects sharing one point (the elements around a vertex) cannot be
// separated by any number of splits, and splitting them again only deepens the
// tree.
//
// The tree is stored flat, for the queries' sake: the nodes by value in one
// array, the 2^d children of a node side by side and each block of children
// before the blocks of its descendants (depth first). A point query spends
// most of its time in the leaf holding the point, and on a large mesh the
// tree no longer fits the caches, so each leaf keeps what the scan reads in
// one block: its items' bounding boxes coded on a grid of 256 slices per axis
// over the leaf's region (one byte per end), then its items' rows. The codes
// can only widen a box: an item whose coded box misses the point is skipped,
// one strictly inside by codes holds it when its object is a box, and the
// others go through their object's exact test, so the answers are those of
// the objects. The items themselves, read by the other searches, sit leaf
// after leaf in one array.
template <int d, class O>
class Arbre
{
public:
  using Item = std::pair<int, const O*>;
  static constexpr int profondeurMax = 24;

  // A single leaf holding a copy of the region and of the items.
  Arbre(unsigned tailleMax, const O& region, const std::vector<Item>& items) : tailleMax(tailleMax)
  {
    noeuds.push_back(Noeud{region, -1});
    enfile(0, items);
  }

  // Builds the whole tree; the tolerance widens the child regions.
  void subdivise(double tolerance)
  {
    if (noeuds.size() > 1) return;
    std::vector<Item> racine;
    racine.swap(elements);
    blocs.clear();
    subdivise(0, std::move(racine), tolerance, 0);
    elements.shrink_to_fit();
    blocs.shrink_to_fit();
  }

  // Ascending distinct rows whose objects contain p, from the leaves reached
  // through regions that contain p. `resultat` starts empty.
  void candidats(const double* p, std::vector<int>& resultat) const
  {
    collecteCandidats(0, p, resultat);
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
    collecteProches(0, p, borne, resultat, accepte);
    std::sort(resultat.begin(), resultat.end());
  }

  // Ascending distinct rows whose boxes lie within `rayon` of p (closed).
  void dansBoule(const double* p, double rayon, std::vector<int>& resultat) const
  {
    static_assert(std::is_same_v<O, Boite<d>>, "dansBoule needs boxes: a sphere's distanceMin is no distance");
    collecteBoule(0, p, rayon * rayon, resultat);
    trieSansRepetition(resultat);
  }

  double distanceMax(const double* p) const { return noeuds[0].region.distanceMax(p); }

  int profondeur() const { return profondeurAtteinte; }
  // Nodes below the root.
  int nombreNoeuds() const { return static_cast<int>(noeuds.size()) - 1; }
  bool estFeuille() const { return noeuds.size() == 1; }

private:
  static constexpr int nbEnfants = O::nbEnfants;

  struct Noeud
  {
    O region;
    // The first of the 2^d children's indices; for a leaf, -1 - the offset
    // of its block in `blocs`.
    std::ptrdiff_t lien;
  };
  // A leaf's block in `blocs`, read in one stream: this head, the 2 d box
  // codes of each item (the lower ends on axis 0, the upper ends on axis 0,
  // then axis 1, ...), then the items' rows. The grid of the codes starts
  // its slice 0 at origine and has inverse slices per unit of length; the
  // items are elements[debut .. debut + taille - 1].
  struct Feuille
  {
    double origine[d];
    double inverse[d];
    std::size_t debut;
    std::size_t taille;
  };

  static bool estFeuille(const Noeud& n) { return n.lien < 0; }
  static int premierEnfant(const Noeud& n) { return static_cast<int>(n.lien); }
  static std::size_t tailleCodes(std::size_t n) { return (2 * d * n + 7) / 8 * 8; }
  static std::size_t tailleBloc(std::size_t n) { return sizeof(Feuille) + tailleCodes(n) + (4 * n + 7) / 8 * 8; }
  const unsigned char* bloc(const Noeud& n) const { return blocs.data() + (-1 - n.lien); }
  Feuille feuille(const Noeud& n) const
  {
    Feuille f;
    std::memcpy(&f, bloc(n), sizeof f);
    return f;
  }

  // Makes node i a leaf of the items, with their coded boxes. The grid of
  // the codes spans the leaf's region: the region's box cut into 256 slices
  // on each axis.
  void enfile(int i, const std::vector<Item>& items)
  {
    Feuille f{};
    double bas[d], haut[d];
    noeuds[i].region.cadre(bas, haut);
    for (int k = 0; k < d; ++k) {
      const double pas = (haut[k] - bas[k]) / 256.0;
      // A flat or unbounded region gives one slice, which every box meets.
      const bool grille = std::isfinite(bas[k]) && std::isfinite(pas) && pas > 0.0;
      f.origine[k] = grille ? bas[k] : 0.0;
      f.inverse[k] = grille ? 1.0 / pas : 0.0;
    }
    const std::size_t n = items.size(), debut = blocs.size();
    f.debut = elements.size();
    f.taille = n;
    elements.insert(elements.end(), items.begin(), items.end());
    noeuds[i].lien = -1 - static_cast<std::ptrdiff_t>(debut);
    blocs.resize(debut + tailleBloc(n));
    unsigned char* b = blocs.data() + debut;
    std::memcpy(b, &f, sizeof f);
    unsigned char* c = b + sizeof f;
    for (std::size_t j = 0; j < n; ++j) {
      items[j].second->cadre(bas, haut);
      for (int k = 0; k < d; ++k) {
        // A NaN end bounds nothing, as the objects' own tests let it pass.
        c[2 * k * n + j] = std::isnan(bas[k]) ? 0 : code(f, k, bas[k]);
        c[(2 * k + 1) * n + j] = std::isnan(haut[k]) ? 255 : code(f, k, haut[k]);
      }
      std::memcpy(c + tailleCodes(n) + 4 * j, &items[j].first, 4);
    }
  }

  // The slice of x on axis k of the leaf's grid, those beyond it clamped to
  // the first or the last. The code never decreases as x grows (each step of
  // the arithmetic is monotonic), so that x >= y gives code(x) >= code(y),
  // and code(x) > code(y) gives x > y: a box holding a point holds it by
  // codes, and a point strictly inside by codes is inside.
  static unsigned char code(const Feuille& f, int k, double x)
  {
    // An infinite x on a one-slice axis gives NaN here: slice 0, as all.
    const double t = std::floor((x - f.origine[k]) * f.inverse[k]);
    if (!(t > 0.0)) return 0;
    return t >= 255.0 ? 255 : static_cast<unsigned char>(t);
  }

  void subdivise(int i, std::vector<Item> items, double tolerance, int profondeur)
  {
    profondeurAtteinte = std::max(profondeurAtteinte, profondeur);
    if (items.size() <= tailleMax || profondeur >= profondeurMax) {
      enfile(i, items);
      return;
    }
    auto regions = noeuds[i].region.divise(tolerance);
    std::vector<Item> fils[nbEnfants];
    for (const Item& item : items)
      for (int e = 0; e < nbEnfants; ++e)
        if (regions[e]->intersecte(*item.second)) fils[e].push_back(item);
    for (const auto& f : fils)
      if (f.size() == items.size()) {
        enfile(i, items);
        return;
      }
    std::vector<Item>().swap(items);
    const int premier = static_cast<int>(noeuds.size());
    noeuds[i].lien = premier;
    for (int e = 0; e < nbEnfants; ++e) noeuds.push_back(Noeud{*regions[e], -1});
    for (int e = 0; e < nbEnfants; ++e) subdivise(premier + e, std::move(fils[e]), tolerance, profondeur + 1);
  }

  void collecteCandidats(int i, const double* p, std::vector<int>& resultat) const
  {
    const Noeud& n = noeuds[i];
    if (!estFeuille(n)) {
      for (int e = premierEnfant(n); e < premierEnfant(n) + nbEnfants; ++e)
        if (noeuds[e].region.contient(p)) collecteCandidats(e, p, resultat);
      return;
    }
    const Feuille f = feuille(n);
    // A NaN coordinate has no code; the objects' tests decide for every item.
    if (std::any_of(p, p + d, [](double x) { return std::isnan(x); })) {
      for (std::size_t j = f.debut; j < f.debut + f.taille; ++j)
        if (elements[j].second->contient(p)) resultat.push_back(elements[j].first);
      return;
    }
    unsigned char q[d];
    for (int k = 0; k < d; ++k) q[k] = code(f, k, p[k]);
    const std::size_t taille = f.taille;
    const unsigned char* c = bloc(n) + sizeof f;
    const unsigned char* lignes = c + tailleCodes(taille);
    // By blocks, so that the compiler tests a block's codes side by side:
    // bit 0 for inside by codes, bit 1 for strictly inside.
    constexpr std::size_t pas = 64;
    unsigned char etat[pas];
    for (std::size_t debut = 0; debut < taille; debut += pas) {
      const std::size_t fin = std::min(taille, debut + pas);
      for (std::size_t j = debut; j < fin; ++j) {
        unsigned char dedans = 1, strict = 2;
        for (int k = 0; k < d; ++k) {
          const unsigned char b = c[2 * k * taille + j], h = c[(2 * k + 1) * taille + j];
          dedans &= (q[k] >= b) & (q[k] <= h);
          strict &= ((q[k] > b) & (q[k] < h)) << 1;
        }
        etat[j - debut] = dedans | strict;
      }
      for (std::size_t j = debut; j < fin; ++j) {
        if (!etat[j - debut]) continue;
        // A box strictly inside by codes holds the point: no need to read it.
        if (O::cadreExact && etat[j - debut] == 3) {
          int ligne;
          std::memcpy(&ligne, lignes + 4 * j, 4);
          resultat.push_back(ligne);
        } else if (elements[f.debut + j].second->contient(p)) {
          resultat.push_back(elements[f.debut + j].first);
        }
      }
    }
  }

  // The smallest region bound (borneSup) over the non-empty leaves reached
  // below node i, and that leaf.
  void feuilleProche(int i, const double* p, double& borne, int& proche) const
  {
    const Noeud& n = noeuds[i];
    if (estFeuille(n)) return;
    for (int e = premierEnfant(n); e < premierEnfant(n) + nbEnfants; ++e) {
      const Noeud& enfant = noeuds[e];
      if (!estFeuille(enfant) || feuille(enfant).taille == 0) continue;
      const double v = enfant.region.borneSup(p);
      if (v < borne) {
        borne = v;
        proche = e;
      }
    }
    for (int e = premierEnfant(n); e < premierEnfant(n) + nbEnfants; ++e)
      if (noeuds[e].region.borneInf(p) <= borne) feuilleProche(e, p, borne, proche);
  }

  template <class Filtre>
  void collecteProches(int i, const double* p, double& borne, std::vector<std::pair<int, double>>& resultat,
                       const Filtre& accepte) const
  {
    if (borne == DBL_MAX) {
      // First bound: the nearest item of the nearest non-empty leaf. The
      // leaf's own region bound is no bound on its items (an item only meets
      // the region), so it only chooses the leaf.
      int proche = i;
      double borneFeuille = DBL_MAX;
      feuilleProche(i, p, borneFeuille, proche);
      if (estFeuille(noeuds[proche])) {
        const Feuille f = feuille(noeuds[proche]);
        for (std::size_t j = f.debut; j < f.debut + f.taille; ++j)
          if (accepte(elements[j].first)) borne = std::min(borne, elements[j].second->borneSup(p));
      }
    }
    const Noeud& n = noeuds[i];
    if (!estFeuille(n)) {
      for (int e = premierEnfant(n); e < premierEnfant(n) + nbEnfants; ++e)
        if (noeuds[e].region.borneInf(p) <= borne) collecteProches(e, p, borne, resultat, accepte);
      return;
    }
    const Feuille f = feuille(n);
    for (std::size_t j = f.debut; j < f.debut + f.taille; ++j)
      if (accepte(elements[j].first)) borne = std::min(borne, elements[j].second->borneSup(p));
    // The bound is final for this leaf: the cheap test first, then the filter.
    for (std::size_t j = f.debut; j < f.debut + f.taille; ++j)
      if (elements[j].second->borneInf(p) <= borne && accepte(elements[j].first))
        resultat.emplace_back(elements[j].first, elements[j].second->distanceMin(p));
  }

  void collecteBoule(int i, const double* p, double carreRayon, std::vector<int>& resultat) const
  {
    const Noeud& n = noeuds[i];
    if (!estFeuille(n)) {
      for (int e = premierEnfant(n); e < premierEnfant(n) + nbEnfants; ++e)
        if (noeuds[e].region.distanceMin(p) <= carreRayon) collecteBoule(e, p, carreRayon, resultat);
      return;
    }
    const Feuille f = feuille(n);
    for (std::size_t j = f.debut; j < f.debut + f.taille; ++j)
      if (elements[j].second->distanceMin(p) <= carreRayon) resultat.push_back(elements[j].first);
  }

  static void trieSansRepetition(std::vector<int>& v)
  {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  }

  unsigned tailleMax;
  int profondeurAtteinte = 0;
  std::vector<Noeud> noeuds;       // the root first
  std::vector<Item> elements;      // every leaf's items, leaf after leaf
  std::vector<unsigned char> blocs;  // every leaf's block, leaf after leaf
};

} // namespace lot
