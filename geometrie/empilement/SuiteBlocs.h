#pragma once

// A sequence addressed by position, as a vector would be, stored as a chain
// of short blocks so that an insertion or a removal in the middle moves one
// block's entries only. Each block keeps a summary of its entries (the
// `Resume` type, rebuilt on demand after a change) so that a search for the
// first entry that meets a test can pass over whole blocks the summary rules
// out, instead of visiting every entry.
//
// The packing fronts keep their edges and triangles in one: their order is
// part of the packing, and their searches ("the first front edge of a level
// at most this one that may still take this radius") start at a position and
// must find the same entry a scan would.
//
// `Resume` provides `void calcule(const T* entrees, std::size_t n)` and
// `void fusionne(const Resume& autre)` (after which it also bounds what
// `autre` bounds; a default-constructed summary bounds nothing). Blocks go
// by groups of `parGroupe` consecutive ones, each with the merged summary of
// its blocks and its entry count, so that a search or a jump to a position
// passes over a whole group at once.
// Positional access is fastest near the previous one (a cursor is kept).
// A change that can only make an entry less likely to pass the searches'
// tests (see `resserre`) leaves the summary as it is, still an upper bound;
// it is rebuilt when a block it let through turns out to hold nothing.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <vector>

template <class T, class Resume>
class SuiteBlocs {
public:
  explicit SuiteBlocs(std::size_t tailleBloc = 64) : taille_(std::max<std::size_t>(tailleBloc, 2)) {}

  std::size_t size() const { return nombre_; }
  bool empty() const { return nombre_ == 0; }

  const T& operator[](std::size_t q) const
  {
    place(q);
    return blocs_[curseurBloc_].entrees[q - curseurDebut_];
  }
  // The entry for writing; its block's summary is rebuilt before the next
  // search that reaches it.
  T& modifie(std::size_t q)
  {
    place(q);
    Bloc& b = blocs_[curseurBloc_];
    b.sale = true;
    groupes_[curseurBloc_ / parGroupe].sale = true;
    return b.entrees[q - curseurDebut_];
  }
  // The entry for a change after which the block's summary still holds
  // (it only bounds the entries from above).
  T& resserre(std::size_t q)
  {
    place(q);
    Bloc& b = blocs_[curseurBloc_];
    b.perime = true;
    return b.entrees[q - curseurDebut_];
  }

  void push_back(const T& x) { insert(nombre_, &x, &x + 1); }
  void insert(std::size_t q, const T& x) { insert(q, &x, &x + 1); }
  // Inserts [debut, fin) before position q (q == size() appends).
  void insert(std::size_t q, const T* debut, const T* fin)
  {
    const std::size_t n = static_cast<std::size_t>(fin - debut);
    if (n == 0) return;
    if (blocs_.empty()) {
      blocs_.emplace_back();
      curseurBloc_ = 0, curseurDebut_ = 0;
      regroupe(0);
    }
    if (q == nombre_) {
      placeFin();
    } else {
      place(q);
    }
    Bloc& b = blocs_[curseurBloc_];
    b.entrees.insert(b.entrees.begin() + static_cast<std::ptrdiff_t>(q - curseurDebut_), debut, fin);
    b.sale = true;
    Groupe& g = groupes_[curseurBloc_ / parGroupe];
    g.sale = true;
    g.nombre += n;
    nombre_ += n;
    if (b.entrees.size() > 2 * taille_) coupe(curseurBloc_);
  }

  void erase(std::size_t q)
  {
    place(q);
    Bloc& b = blocs_[curseurBloc_];
    b.entrees.erase(b.entrees.begin() + static_cast<std::ptrdiff_t>(q - curseurDebut_));
    b.perime = true;
    --groupes_[curseurBloc_ / parGroupe].nombre;
    --nombre_;
    if (b.entrees.empty()) {
      blocs_.erase(blocs_.begin() + static_cast<std::ptrdiff_t>(curseurBloc_));
      regroupe(curseurBloc_);
      // The next block now starts where the removed one did.
      if (curseurBloc_ >= blocs_.size()) curseurBloc_ = 0, curseurDebut_ = 0;
    }
  }

  void clear()
  {
    blocs_.clear();
    groupes_.clear();
    nombre_ = 0;
    curseurBloc_ = 0, curseurDebut_ = 0;
  }

  // The first position p >= debut whose entry passes `convient`, or size();
  // blocks whose summary fails `peutContenir` are passed over (it must hold
  // for every block that holds such an entry).
  template <class PeutContenir, class Convient>
  std::size_t cherche(std::size_t debut, PeutContenir&& peutContenir, Convient&& convient) const
  {
    if (debut >= nombre_) return nombre_;
    place(debut);
    std::size_t bloc = curseurBloc_, depart = curseurDebut_, decalage = debut - curseurDebut_;
    while (bloc < blocs_.size()) {
      if (bloc % parGroupe == 0 && decalage == 0) {
        const Groupe& g = groupe(bloc / parGroupe);
        if (!peutContenir(g.resume)) {
          depart += g.nombre;
          bloc += parGroupe;
          continue;
        }
      }
      const Bloc& b = blocs_[bloc];
      if (b.sale) b.recalcule();
      if (peutContenir(b.resume)) {
        for (std::size_t k = decalage; k < b.entrees.size(); ++k)
          if (convient(b.entrees[k])) {
            curseurBloc_ = bloc, curseurDebut_ = depart;
            return depart + k;
          }
        // Nothing here after all: a summary left loose is tightened, and
        // its group's with it.
        if (decalage == 0 && b.perime) {
          b.recalcule();
          groupes_[bloc / parGroupe].sale = true;
        }
      }
      depart += b.entrees.size();
      decalage = 0;
      ++bloc;
    }
    return nombre_;
  }

  // A position whose entry passes `convient`, or size(), for a search that
  // at most one entry passes: the blocks are looked at from the one holding
  // position `pres` outwards, one after it then one before it, so an entry
  // near `pres` is found after a few blocks. `peutContenir` as for cherche.
  template <class PeutContenir, class Convient>
  std::size_t chercheAutour(std::size_t pres, PeutContenir&& peutContenir, Convient&& convient) const
  {
    if (nombre_ == 0) return nombre_;
    place(std::min(pres, nombre_ - 1));
    const auto essaie = [&](std::size_t bloc, std::size_t depart) {
      const Bloc& b = blocs_[bloc];
      if (b.sale) b.recalcule();
      if (!peutContenir(b.resume)) return nombre_;
      for (std::size_t k = 0; k < b.entrees.size(); ++k)
        if (convient(b.entrees[k])) {
          curseurBloc_ = bloc, curseurDebut_ = depart;
          return depart + k;
        }
      if (b.perime) {
        b.recalcule();
        groupes_[bloc / parGroupe].sale = true;
      }
      return nombre_;
    };
    // Blocks [avant, apres) looked at so far; they start at debutAvant and
    // end at debutApres.
    std::size_t avant = curseurBloc_, apres = curseurBloc_;
    std::size_t debutAvant = curseurDebut_, debutApres = curseurDebut_;
    while (avant > 0 || apres < blocs_.size()) {
      if (apres < blocs_.size()) {
        const std::size_t trouve = essaie(apres, debutApres);
        if (trouve < nombre_) return trouve;
        debutApres += blocs_[apres].entrees.size();
        ++apres;
      }
      if (avant > 0) {
        --avant;
        debutAvant -= blocs_[avant].entrees.size();
        const std::size_t trouve = essaie(avant, debutAvant);
        if (trouve < nombre_) return trouve;
      }
    }
    return nombre_;
  }

  // Every entry in order.
  template <class F>
  void pourChaque(F&& f) const
  {
    for (const Bloc& b : blocs_)
      for (const T& x : b.entrees) f(x);
  }

private:
  struct Bloc {
    std::vector<T> entrees;
    mutable Resume resume{};
    mutable bool sale = true;    // the summary must be rebuilt before use
    mutable bool perime = false; // the summary holds but may be loose
    void recalcule() const
    {
      resume.calcule(entrees.data(), entrees.size());
      sale = perime = false;
    }
  };

  struct Groupe {
    mutable Resume resume{};
    mutable bool sale = true; // the summary must be rebuilt before use
    std::size_t nombre = 0;   // entries in the group's blocks
  };
  static constexpr std::size_t parGroupe = 16;

  // The group's summary, rebuilt from its blocks' when needed.
  const Groupe& groupe(std::size_t g) const
  {
    const Groupe& x = groupes_[g];
    if (x.sale) {
      x.resume = Resume{};
      const std::size_t fin = std::min(blocs_.size(), (g + 1) * parGroupe);
      for (std::size_t b = g * parGroupe; b < fin; ++b) {
        if (blocs_[b].sale) blocs_[b].recalcule();
        x.resume.fusionne(blocs_[b].resume);
      }
      x.sale = false;
    }
    return x;
  }
  // The groups from the one of block `bloc` on, after blocks were added or
  // removed there: their members changed.
  void regroupe(std::size_t bloc)
  {
    groupes_.resize((blocs_.size() + parGroupe - 1) / parGroupe);
    for (std::size_t g = bloc / parGroupe; g < groupes_.size(); ++g) {
      Groupe& x = groupes_[g];
      x.sale = true;
      x.nombre = 0;
      const std::size_t fin = std::min(blocs_.size(), (g + 1) * parGroupe);
      for (std::size_t b = g * parGroupe; b < fin; ++b) x.nombre += blocs_[b].entrees.size();
    }
  }

  // Moves the cursor to the block holding position q < size(): a step to
  // the next or the previous block, or else through the groups' counts.
  void place(std::size_t q) const
  {
    const auto dans = [&](std::size_t bloc, std::size_t debut) {
      return q >= debut && q < debut + blocs_[bloc].entrees.size();
    };
    if (dans(curseurBloc_, curseurDebut_)) return;
    if (q >= curseurDebut_ && curseurBloc_ + 1 < blocs_.size() &&
        dans(curseurBloc_ + 1, curseurDebut_ + blocs_[curseurBloc_].entrees.size())) {
      curseurDebut_ += blocs_[curseurBloc_].entrees.size();
      ++curseurBloc_;
      return;
    }
    if (q < curseurDebut_ && curseurBloc_ > 0 && dans(curseurBloc_ - 1, curseurDebut_ - blocs_[curseurBloc_ - 1].entrees.size())) {
      --curseurBloc_;
      curseurDebut_ -= blocs_[curseurBloc_].entrees.size();
      return;
    }
    std::size_t g = 0, debut = 0;
    while (debut + groupes_[g].nombre <= q) debut += groupes_[g++].nombre;
    std::size_t bloc = g * parGroupe;
    while (debut + blocs_[bloc].entrees.size() <= q) debut += blocs_[bloc++].entrees.size();
    curseurBloc_ = bloc, curseurDebut_ = debut;
  }
  // The cursor on the last block, for an append.
  void placeFin() const
  {
    if (nombre_ == 0) {
      curseurBloc_ = 0, curseurDebut_ = 0;
      return;
    }
    place(nombre_ - 1);
  }
  void coupe(std::size_t bloc)
  {
    Bloc suite;
    std::vector<T>& entrees = blocs_[bloc].entrees;
    suite.entrees.assign(entrees.begin() + static_cast<std::ptrdiff_t>(taille_), entrees.end());
    entrees.resize(taille_);
    blocs_[bloc].sale = true;
    blocs_.insert(blocs_.begin() + static_cast<std::ptrdiff_t>(bloc) + 1, std::move(suite));
    regroupe(bloc);
  }

  std::size_t taille_;
  std::size_t nombre_ = 0;
  std::vector<Bloc> blocs_;
  std::vector<Groupe> groupes_;
  mutable std::size_t curseurBloc_ = 0, curseurDebut_ = 0;
};

// The summary the fronts search with: for each level present in a block, the
// largest `borne()` of its entries of that level (the largest radius one of
// them may still take), levels ascending. Past `nbMax` levels the highest
// ones share the last slot (the lowest of their levels, the largest of their
// bounds), which can only make a block look more promising than it is.
template <class T>
struct ResumeNiveaux {
  static constexpr int nbMax = 4;
  int nb = 0;
  int niveaux[nbMax] = {};
  double bornes[nbMax] = {};

  void calcule(const T* entrees, std::size_t n)
  {
    nb = 0;
    for (std::size_t k = 0; k < n; ++k) ajoute(entrees[k].niveau, entrees[k].borne());
  }
  // Each slot of `autre` taken as an entry of its level and bound: every
  // entry it bounds has a slot here of a level at most its own and a bound
  // at least its own.
  void fusionne(const ResumeNiveaux& autre)
  {
    for (int i = 0; i < autre.nb; ++i) ajoute(autre.niveaux[i], autre.bornes[i]);
  }
  void ajoute(int niveau, double borne)
  {
    int i = 0;
    while (i < nb && niveaux[i] < niveau) ++i;
    if (i < nb && niveaux[i] == niveau) {
      bornes[i] = std::max(bornes[i], borne);
      return;
    }
    if (nb == nbMax && i >= nbMax - 1) {
      // Into the shared last slot, which takes the lower level.
      niveaux[nbMax - 1] = std::min(niveaux[nbMax - 1], niveau);
      bornes[nbMax - 1] = std::max(bornes[nbMax - 1], borne);
      return;
    }
    if (nb == nbMax) {
      // The two highest slots become one, under the lower of their levels.
      bornes[nbMax - 2] = std::max(bornes[nbMax - 2], bornes[nbMax - 1]);
      --nb;
    }
    for (int j = nb; j > i; --j) niveaux[j] = niveaux[j - 1], bornes[j] = bornes[j - 1];
    niveaux[i] = niveau, bornes[i] = borne;
    ++nb;
  }
  int niveauMin() const { return nb > 0 ? niveaux[0] : INT_MAX; }
  // Some entry of level <= niveau may pass `accepte(its bound)`.
  template <class Accepte>
  bool peutPrendre(int niveau, Accepte&& accepte) const
  {
    for (int i = 0; i < nb && niveaux[i] <= niveau; ++i)
      if (accepte(bornes[i])) return true;
    return false;
  }
};
