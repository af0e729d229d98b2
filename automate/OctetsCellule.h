#pragma once

// Byte packing of cell data for a peer: 32-bit ints, 32-bit floats and
// 64-bit doubles in the native order, no alignment gaps. The reader never
// passes the end it is given: a short buffer stops the run.

#include "utilitaires/Messages.h"

#include <cstddef>
#include <cstring>

template <class T>
inline void ecritOctets(char*& tampon, const T& valeur)
{
  std::memcpy(tampon, &valeur, sizeof(T));
  tampon += sizeof(T);
}

template <class T>
inline void ecritOctets(char*& tampon, const T* valeurs, int n)
{
  if (n <= 0) return;
  std::memcpy(tampon, valeurs, sizeof(T) * static_cast<std::size_t>(n));
  tampon += sizeof(T) * static_cast<std::size_t>(n);
}

class LecteurOctets {
public:
  LecteurOctets(const char* debut, const char* fin, const char* quoi) : position(debut), fin(fin), quoi(quoi) {}

  // Stops the run unless n values of T remain.
  template <class T>
  void exige(long long n) const
  {
    if (n < 0 || !position || fin < position ||
        static_cast<unsigned long long>(fin - position) < static_cast<unsigned long long>(n) * sizeof(T))
      ErreurFatale("Erreur : %s, donnees recues tronquees (%lld octets attendus, %lld restants)\n", quoi,
                   n * static_cast<long long>(sizeof(T)), position && fin >= position ? static_cast<long long>(fin - position) : 0LL);
  }
  template <class T>
  T lit()
  {
    exige<T>(1);
    T valeur;
    std::memcpy(&valeur, position, sizeof(T));
    position += sizeof(T);
    return valeur;
  }
  template <class T>
  void lit(T* valeurs, int n)
  {
    exige<T>(n);
    if (n <= 0) return;
    std::memcpy(valeurs, position, sizeof(T) * static_cast<std::size_t>(n));
    position += sizeof(T) * static_cast<std::size_t>(n);
  }
  const char* courant() const { return position; }

private:
  const char* position;
  const char* fin;
  const char* quoi;
};
