#pragma once

// Triangles counted by vertex set, for the three-dimensional front: how many
// front triangles have these three spheres, and which triangles were closed.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// A triangle's vertex set, whatever the order of its vertices.
struct CleFace {
  int a, b, c;
  explicit CleFace(const std::array<int, 3>& f) : a(f[0]), b(f[1]), c(f[2])
  {
    if (a > b) std::swap(a, b);
    if (b > c) std::swap(b, c);
    if (a > b) std::swap(a, b);
  }
  bool operator==(const CleFace& o) const { return a == o.a && b == o.b && c == o.c; }
};

// How many times each vertex set is held, in one flat table (open
// addressing, linear probing, at most half full): a look-up reads a slot or
// two side by side instead of following a chain of nodes through memory.
class CompteFaces {
public:
  int compte(const CleFace& k) const { return cases_.empty() ? 0 : cases_[cherche(k)].n; }
  void ajoute(const CleFace& k)
  {
    if (2 * (nombre_ + 1) > cases_.size()) agrandit();
    Case& c = cases_[cherche(k)];
    if (c.n == 0) c.cle = k, ++nombre_;
    ++c.n;
  }
  // One fewer of k (none held: nothing); its slot is freed at zero.
  void retire(const CleFace& k)
  {
    if (cases_.empty()) return;
    std::size_t i = cherche(k);
    if (cases_[i].n == 0 || --cases_[i].n > 0) return;
    // The later slots of the same run move back over the gap when their home
    // slot does not lie between the gap and them, so no look-up stops short.
    const std::size_t masque = cases_.size() - 1;
    for (std::size_t j = (i + 1) & masque; cases_[j].n > 0; j = (j + 1) & masque) {
      const std::size_t chez = accueil(cases_[j].cle);
      if (((j - chez) & masque) >= ((j - i) & masque)) {
        cases_[i] = cases_[j];
        i = j;
      }
    }
    cases_[i].n = 0;
    --nombre_;
  }

private:
  struct Case {
    CleFace cle{std::array<int, 3>{{0, 0, 0}}};
    int n = 0; // 0: free
  };
  std::size_t accueil(const CleFace& k) const
  {
    std::uint64_t h = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.a)) << 32 |
                       static_cast<std::uint32_t>(k.b)) * 0x9E3779B97F4A7C15ULL;
    h ^= static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.c)) * 0xC2B2AE3D27D4EB4FULL;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 32;
    return static_cast<std::size_t>(h) & (cases_.size() - 1);
  }
  // The slot holding k, or the free slot where it would go.
  std::size_t cherche(const CleFace& k) const
  {
    const std::size_t masque = cases_.size() - 1;
    std::size_t i = accueil(k);
    while (cases_[i].n > 0 && !(cases_[i].cle == k)) i = (i + 1) & masque;
    return i;
  }
  void agrandit()
  {
    std::vector<Case> anciennes(std::max<std::size_t>(16, 2 * cases_.size()));
    anciennes.swap(cases_);
    for (const Case& c : anciennes)
      if (c.n > 0) cases_[cherche(c.cle)] = c;
  }
  std::vector<Case> cases_;
  std::size_t nombre_ = 0;
};
