#pragma once

// A shape for tests: the ball of "Data.Rayon" (default 1) about the local
// origin, in three coordinates, registered as "BouleEssai3" by
// enregistreFormeEssai(). A test may give it a mesh of its own (as the
// shapes made of a mesh have) through `partitionnement`.

#include "donnees/ManagerDeFichier.h"
#include "geometrie/FormeNewDefaut.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace essai {

class BouleEssai : public FormeNewDefaut {
public:
  static constexpr const char* type = "BouleEssai3";

  explicit BouleEssai(Exemplaire e) : FormeNewDefaut(e, type)
  {
    if (modeVerbeux) std::printf("%s\n", type);
  }
  BouleEssai() = default;
  explicit BouleEssai(ManagerDeFichier* bloc) : FormeNewDefaut(bloc)
  {
    if (bloc->existeCle("Data.Rayon")) bloc->lireCleFormatee(rayon, std::string("Data.Rayon"));
  }

  const char* nomType() const override { return type; }
  double distanceSignee(const double* x) override { return rayon - std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]); }
  Partitionnement* getPartitionnement() override { return partitionnement.get(); }
  FormeNewDefaut* nouveau(ManagerDeFichier* bloc) override { return new BouleEssai(bloc); }
  FormeNewDefaut* nouveauDefaut() override { return new BouleEssai(); }

  double rayon = 1.0;
  std::unique_ptr<Partitionnement> partitionnement;
};

inline void enregistreFormeEssai()
{
  static BouleEssai* prototype = new BouleEssai(exemplaire);
  (void)prototype;
}

} // namespace essai
