#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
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
// the objects. The items are kept once, as given; a leaf's block also lists
// their indices, by which the other searches read them.
template <int d, class O>
class Arbre
{
public:
  using Item = std::pair<int, const O*>;
  static constexpr int profondeurMax = 24;

  // A single leaf holding a copy of the region and of the items.
  Arbre(unsigned tailleMax, const O& region, const std::vector<Item>& items)
      : tailleMax(tailleMax), noeuds{Noeud{region, -1}}, elements(items)
  {
    std::vector<std::pair<int, std::vector<int>>> feuilles(1);
    for (std::size_t j = 0; j < items.size(); ++j) feuilles[0].second.push_back(static_cast<int>(j));
    ecritBlocs(feuilles);
  }

  // Builds the whole tree; the tolerance widens the child regions.
  void subdivise(double tolerance)
  {
    if (noeuds.size() > 1) return;
    std::vector<int> racine(elements.size());
    for (std::size_t j = 0; j < racine.size(); ++j) racine[j] = static_cast<int>(j);
    std::vector<std::pair<int, std::vector<int>>> feuilles;
    toleranceDivision = tolerance;
    subdivise(0, std::move(racine), tolerance, 0, feuilles);
    ecritBlocs(feuilles);
  }

  // Ascending distinct rows whose objects contain p, from the leaves reached
  // through regions that contain p. `resultat` starts empty.
  void candidats(const double* p, std::vector<int>& resultat) const
  {
    if constexpr (O::enfantsParAxes) collecteParAxes(0, noeuds[0].region, p, resultat);
    else collecteCandidats(0, p, resultat);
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
  // then axis 1, ...), the items' rows, then their indices in `elements`.
  // The grid of the codes starts its slice 0 at origine and has inverse
  // slices per unit of length.
  struct Feuille
  {
    double origine[d];
    double inverse[d];
    std::size_t taille;
  };

  static bool estFeuille(const Noeud& n) { return n.lien < 0; }
  static int premierEnfant(const Noeud& n) { return static_cast<int>(n.lien); }
  static std::size_t tailleCodes(std::size_t n) { return (2 * d * n + 3) / 4 * 4; }
  static std::size_t tailleBloc(std::size_t n) { return sizeof(Feuille) + (tailleCodes(n) + 8 * n + 7) / 8 * 8; }
  const unsigned char* bloc(const Noeud& n) const { return blocs.data() + (-1 - n.lien); }
  Feuille feuille(const Noeud& n) const
  {
    Feuille f;
    std::memcpy(&f, bloc(n), sizeof f);
    return f;
  }
  // Entry j of a leaf's rows or indices.
  static int entier(const unsigned char* tableau, std::size_t j)
  {
    int v;
    std::memcpy(&v, tableau + 4 * j, 4);
    return v;
  }
  const unsigned char* lignes(const Noeud& n, std::size_t taille) const
  {
    return bloc(n) + sizeof(Feuille) + tailleCodes(taille);
  }
  const unsigned char* indices(const Noeud& n, std::size_t taille) const { return lignes(n, taille) + 4 * taille; }

  // Writes the leaves' blocks, leaf after leaf, into one array sized once:
  // growing it leaf by leaf would copy it again and again. Each leaf is
  // (node, indices of its items).
  void ecritBlocs(std::vector<std::pair<int, std::vector<int>>>& feuilles)
  {
    std::size_t total = 0;
    for (const auto& f : feuilles) total += tailleBloc(f.second.size());
    blocs.assign(total, 0);
    std::size_t debut = 0;
    for (auto& f : feuilles) {
      enfile(f.first, f.second, debut);
      debut += tailleBloc(f.second.size());
      std::vector<int>().swap(f.second);
    }
    // The links alone, each block of children on its own cache lines.
    constexpr std::size_t parLigne = 64 / sizeof(std::ptrdiff_t);
    liens.assign(noeuds.size() + parLigne, 0);
    const auto adresse = reinterpret_cast<std::uintptr_t>(liens.data() + 1);
    decalageLiens = (64 - adresse % 64) % 64 / sizeof(std::ptrdiff_t);
    for (std::size_t i = 0; i < noeuds.size(); ++i) liens[decalageLiens + i] = noeuds[i].lien;
  }

  // Makes node i a leaf of the items, its block at `debut`. The grid of the
  // codes spans the leaf's region: the region's box cut into 256 slices on
  // each axis.
  void enfile(int i, const std::vector<int>& items, std::size_t debut)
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
    const std::size_t n = items.size();
    f.taille = n;
    noeuds[i].lien = -1 - static_cast<std::ptrdiff_t>(debut);
    unsigned char* b = blocs.data() + debut;
    std::memcpy(b, &f, sizeof f);
    unsigned char* c = b + sizeof f;
    unsigned char* l = c + tailleCodes(n);
    for (std::size_t j = 0; j < n; ++j) {
      const Item& item = elements[items[j]];
      item.second->cadre(bas, haut);
      for (int k = 0; k < d; ++k) {
        // A NaN end bounds nothing, as the objects' own tests let it pass.
        c[2 * k * n + j] = std::isnan(bas[k]) ? 0 : code(f, k, bas[k]);
        c[(2 * k + 1) * n + j] = std::isnan(haut[k]) ? 255 : code(f, k, haut[k]);
      }
      std::memcpy(l + 4 * j, &item.first, 4);
      std::memcpy(l + 4 * n + 4 * j, &items[j], 4);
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

  // Splits node i, or lists it in `feuilles` with its items (indices in
  // `elements`).
  void subdivise(int i, std::vector<int> items, double tolerance, int profondeur,
                 std::vector<std::pair<int, std::vector<int>>>& feuilles)
  {
    profondeurAtteinte = std::max(profondeurAtteinte, profondeur);
    if (items.size() <= tailleMax || profondeur >= profondeurMax) {
      feuilles.emplace_back(i, std::move(items));
      return;
    }
    auto regions = noeuds[i].region.divise(tolerance);
    std::vector<int> fils[nbEnfants];
    for (int j : items)
      for (int e = 0; e < nbEnfants; ++e)
        if (regions[e]->intersecte(*elements[j].second)) fils[e].push_back(j);
    for (const auto& f : fils)
      if (f.size() == items.size()) {
        feuilles.emplace_back(i, std::move(items));
        return;
      }
    std::vector<int>().swap(items);
    const int premier = static_cast<int>(noeuds.size());
    noeuds[i].lien = premier;
    for (int e = 0; e < nbEnfants; ++e) noeuds.push_back(Noeud{*regions[e], -1});
    for (int e = 0; e < nbEnfants; ++e)
      subdivise(premier + e, std::move(fils[e]), tolerance, profondeur + 1, feuilles);
  }

  // Bit e set when child e of the inner node n contains p (objects whose
  // children do not follow from their parent; boxes walk collecteParAxes).
  unsigned enfantsContenant(const Noeud& n, const double* p) const
  {
    const int premier = premierEnfant(n);
    unsigned masque = 0;
    for (int e = 0; e < nbEnfants; ++e)
      if (noeuds[premier + e].region.contient(p)) masque |= 1u << e;
    return masque;
  }

  void collecteCandidats(int i, const double* p, std::vector<int>& resultat) const
  {
    const Noeud& n = noeuds[i];
    if (!estFeuille(n)) {
      for (unsigned m = enfantsContenant(n, p); m != 0; m &= m - 1)
        collecteCandidats(premierEnfant(n) + __builtin_ctz(m), p, resultat);
      return;
    }
    scanneFeuille(bloc(n), p, resultat);
  }

  // collecteCandidats for boxes, node i of region `region`: each node's
  // children follow from its region, so that the walk down reads only the
  // links, a few lines in all, and not the children's boxes spread over the
  // node array (which a large mesh's tree leaves out of the caches).
  void collecteParAxes(int i, const O& region, const double* p, std::vector<int>& resultat) const
  {
    const std::ptrdiff_t lien = liens[decalageLiens + i];
    if (lien < 0) {
      scanneFeuille(blocs.data() + (-1 - lien), p, resultat);
      return;
    }
    O premier, dernier;
    region.moities(toleranceDivision, premier, dernier);
    for (unsigned m = O::enfantsContenant(premier, dernier, p); m != 0; m &= m - 1) {
      const int e = __builtin_ctz(m);
      collecteParAxes(static_cast<int>(lien) + e, O::enfant(premier, dernier, e), p, resultat);
    }
  }

  // Appends the rows of the leaf block b whose objects contain p.
  void scanneFeuille(const unsigned char* const b, const double* p, std::vector<int>& resultat) const
  {
    // The codes and the rows are read whole or nearly: ask for all their
    // lines at once rather than one after the other, the first few even
    // before the head tells the leaf's size.
    constexpr std::ptrdiff_t avance = 4 * 64;
    for (std::ptrdiff_t o = 64; o < avance; o += 64) __builtin_prefetch(b + o);
    Feuille f;
    std::memcpy(&f, b, sizeof f);
    const std::size_t taille = f.taille;
    const unsigned char* const lignesFeuille = b + sizeof(Feuille) + tailleCodes(taille);
    const unsigned char* const indicesFeuille = lignesFeuille + 4 * taille;
    for (const unsigned char* ligne = b + avance; ligne < indicesFeuille; ligne += 64) __builtin_prefetch(ligne);
    // A NaN coordinate has no code; the objects' tests decide for every item.
    if (std::any_of(p, p + d, [](double x) { return std::isnan(x); })) {
      for (std::size_t j = 0; j < taille; ++j)
        if (elements[entier(indicesFeuille, j)].second->contient(p)) resultat.push_back(entier(lignesFeuille, j));
      return;
    }
    unsigned char q[d];
    for (int k = 0; k < d; ++k) q[k] = code(f, k, p[k]);
    const unsigned char* c = b + sizeof f;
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
        if ((O::cadreExact && etat[j - debut] == 3) || elements[entier(indicesFeuille, j)].second->contient(p))
          resultat.push_back(entier(lignesFeuille, j));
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
        const std::size_t taille = feuille(noeuds[proche]).taille;
        const unsigned char* const k = indices(noeuds[proche], taille);
        for (std::size_t j = 0; j < taille; ++j) {
          const Item& item = elements[entier(k, j)];
          if (accepte(item.first)) borne = std::min(borne, item.second->borneSup(p));
        }
      }
    }
    const Noeud& n = noeuds[i];
    if (!estFeuille(n)) {
      for (int e = premierEnfant(n); e < premierEnfant(n) + nbEnfants; ++e)
        if (noeuds[e].region.borneInf(p) <= borne) collecteProches(e, p, borne, resultat, accepte);
      return;
    }
    const std::size_t taille = feuille(n).taille;
    const unsigned char* const k = indices(n, taille);
    for (std::size_t j = 0; j < taille; ++j) {
      const Item& item = elements[entier(k, j)];
      if (accepte(item.first)) borne = std::min(borne, item.second->borneSup(p));
    }
    // The bound is final for this leaf: the cheap test first, then the filter.
    for (std::size_t j = 0; j < taille; ++j) {
      const Item& item = elements[entier(k, j)];
      if (item.second->borneInf(p) <= borne && accepte(item.first))
        resultat.emplace_back(item.first, item.second->distanceMin(p));
    }
  }

  void collecteBoule(int i, const double* p, double carreRayon, std::vector<int>& resultat) const
  {
    const Noeud& n = noeuds[i];
    if (!estFeuille(n)) {
      for (int e = premierEnfant(n); e < premierEnfant(n) + nbEnfants; ++e)
        if (noeuds[e].region.distanceMin(p) <= carreRayon) collecteBoule(e, p, carreRayon, resultat);
      return;
    }
    const std::size_t taille = feuille(n).taille;
    const unsigned char* const k = indices(n, taille);
    for (std::size_t j = 0; j < taille; ++j) {
      const Item& item = elements[entier(k, j)];
      if (item.second->distanceMin(p) <= carreRayon) resultat.push_back(item.first);
    }
  }

  static void trieSansRepetition(std::vector<int>& v)
  {
    // Most points reach one leaf, whose rows come ascending already.
    if (std::adjacent_find(v.begin(), v.end(), std::greater_equal<int>()) == v.end()) return;
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  }

  unsigned tailleMax;
  double toleranceDivision = 0.0;  // that of subdivise, with which the boxes' walk splits
  int profondeurAtteinte = 0;
  std::vector<Noeud> noeuds;         // the root first
  std::vector<Item> elements;        // the items, as given
  std::vector<unsigned char> blocs;  // every leaf's block, leaf after leaf
  // Every node's lien, node i at decalageLiens + i: the padding puts each
  // block of children at the start of a cache line.
  std::vector<std::ptrdiff_t> liens;
  std::size_t decalageLiens = 0;
};

} // namespace lot
