#pragma once

// The greedy choice loops of a migration step stop when no key is negative
// or when one entity is picked twice running; nothing else bounds them. A
// loop that comes back to a state it has been in (the same owners or marks,
// the same keys in the same order, the same last picks) would repeat the
// same picks for ever, since each pick depends on that state alone. This
// finds exactly that, and nothing else: a loop that is still moving through
// new states is never stopped, however long it runs.
//
// Brent's scheme: a copy of the whole state is kept and every later state
// is compared with it; the copy moves to the current state after 1, 2, 4,
// 8 ... picks. A loop that settles, after m picks, into a cycle of L picks
// is found within about 2 max(m, L) + L picks. The comparison goes through
// a digest the loop keeps up to date at each change (the order of equal
// keys left out), and the whole states are compared only when the digests
// agree, so that a pick costs O(1) and a copy O(n), made a logarithmic
// number of times. Nothing is read or copied before `debut` picks: a loop
// computes its digest from the whole state at the pick where `lira` turns
// true and keeps it from there, so that the short loops of every step pay
// nothing for it.

#include <cstdint>
#include <cstring>
#include <vector>

namespace KvPartitionnement {

// One 64-bit mix (splitmix64's finaliser) of a value and what it is the
// value of, for digests that add and take away terms by exclusive or.
inline std::uint64_t melange(std::uint64_t x)
{
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}
inline std::uint64_t terme(std::uint64_t genre, std::uint64_t indice, std::uint64_t valeur)
{
  return melange(melange(melange(genre) ^ indice) ^ valeur);
}
inline std::uint64_t bits(double x)
{
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

class CycleChoix
{
public:
  explicit CycleChoix(long long debut) : debut(debut) {}

  // After each pick that did not end the loop: `empreinte` the digest of
  // the state, `copie(v)` writes the whole state into v (cleared first).
  // True when the state is one the loop has been in: it would never end.
  template <class Copie>
  bool revenu(std::uint64_t empreinte, Copie copie)
  {
    ++tours;
    if (tours < debut) return false;
    if (!garde) {
      prends(empreinte, copie);
      return false;
    }
    if (empreinte == empreinteGardee) {
      courant.clear();
      copie(courant);
      if (courant == gardee) return true;
    }
    if (++ecart == distance) {
      prends(empreinte, copie);
      distance *= 2;
    }
    return false;
  }

  // True when the next call reads its digest (and every later one does).
  bool lira() const { return tours + 1 >= debut; }

  long long donneTours() const { return tours; }

private:
  template <class Copie>
  void prends(std::uint64_t empreinte, Copie& copie)
  {
    gardee.clear();
    copie(gardee);
    empreinteGardee = empreinte;
    garde = true;
    ecart = 0;
  }

  long long debut;
  long long tours = 0;
  long long distance = 1, ecart = 0;
  bool garde = false;
  std::uint64_t empreinteGardee = 0;
  std::vector<std::uint64_t> gardee, courant;
};

} // namespace KvPartitionnement
