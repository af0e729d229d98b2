#pragma once

// What every analytic shape class shares: a class template over the
// dimension d = 1, 2, 3 whose instantiations register one prototype each
// under the type word followed by the digit d ("Boule3"), answer that name
// as nomType and d as dimension, and make new objects of their own class.
// A shape class Classe<d> derives from FormeAnalytique<Classe, d>, gives its
// type word as `motType` and provides a default constructor and one from a
// keyword block.

#include "geometrie/FormeNewDefaut.h"
#include "utilitaires/Drapeaux.h"

#include <cstdio>
#include <string>

template <template <int> class Classe, int d>
class FormeAnalytique : public FormeNewDefaut
{
  static_assert(d >= 1 && d <= 3, "analytic shapes have 1, 2 or 3 coordinates");

public:
  // The registered name, built once (before the prototype that uses it).
  static const std::string& nomEnregistre()
  {
    static const std::string nom = std::string(Classe<d>::motType) + static_cast<char>('0' + d);
    return nom;
  }

  // Registers the prototype, then completes its listing line.
  explicit FormeAnalytique(Exemplaire e) : FormeNewDefaut(e, nomEnregistre().c_str())
  {
    if (modeVerbeux) std::printf("%s\n", nomEnregistre().c_str());
  }
  explicit FormeAnalytique(ManagerDeFichier* bloc) : FormeNewDefaut(bloc) {}
  FormeAnalytique() = default;

  const char* nomType() const override { return nomEnregistre().c_str(); }
  int dimension() const override { return d; }
  FormeNewDefaut* nouveau(ManagerDeFichier* bloc) override { return new Classe<d>(bloc); }
  FormeNewDefaut* nouveauDefaut() override { return new Classe<d>(); }
};

// The names of the three dimensions first, then the three prototypes (on the
// heap, never freed, each kept in a static of its own).
template <template <int> class Classe>
void enregistreFormeAnalytique()
{
  FormeAnalytique<Classe, 1>::nomEnregistre();
  FormeAnalytique<Classe, 2>::nomEnregistre();
  FormeAnalytique<Classe, 3>::nomEnregistre();
  static Classe<1>* prototype1 = new Classe<1>(exemplaire);
  static Classe<2>* prototype2 = new Classe<2>(exemplaire);
  static Classe<3>* prototype3 = new Classe<3>(exemplaire);
  (void)prototype1;
  (void)prototype2;
  (void)prototype3;
}
