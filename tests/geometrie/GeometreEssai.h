#pragma once

// A geometre for tests: the box [Min, Max] of "Data.Dimension" axes (default
// 3; keys "Data.Min" and "Data.Max", three reals each), grown by the tolerance on every
// side. Signed distance: the smallest gap to a side, positive inside.
// Registered as "BoiteEssai" by enregistreGeometreEssai().

#include "donnees/ManagerDeFichier.h"
#include "geometrie/Geometre.h"
#include "utilitaires/Drapeaux.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <istream>
#include <string>

namespace essai {

class BoiteEssai : public Geometre {
public:
  static constexpr const char* type = "BoiteEssai";

  explicit BoiteEssai(Exemplaire e) : Geometre(e, type)
  {
    if (modeVerbeux) std::printf("%s\n", type);
  }
  BoiteEssai() = default;
  explicit BoiteEssai(ManagerDeFichier* bloc) : Geometre(bloc)
  {
    if (bloc->existeCle("Data.Dimension")) bloc->lireCleFormatee(d, std::string("Data.Dimension"));
    lit(bloc, "Data.Min", min);
    lit(bloc, "Data.Max", max);
  }
  BoiteEssai(int dimension, std::array<double, 3> a, std::array<double, 3> b) : d(dimension), min(a), max(b) {}

  const char* nomType() const override { return type; }
  bool estDedans(const double* x, double tolerance) override
  {
    for (int k = 0; k < d; ++k)
      if (x[k] < min[k] - tolerance || x[k] > max[k] + tolerance) return false;
    return true;
  }
  double distanceSigneeRelative(const double* x, const double*, unsigned) override { return distanceSignee(x); }
  double distanceSignee(const double* x) override
  {
    double e = 1e300;
    for (int k = 0; k < d; ++k) e = std::min(e, std::min(x[k] - min[k], max[k] - x[k]));
    return e;
  }
  Geometre* nouveau(ManagerDeFichier* bloc) override { return new BoiteEssai(bloc); }
  Geometre* nouveauDefaut() override { return new BoiteEssai(); }

  int d = 3;
  std::array<double, 3> min{}, max{};

private:
  static void lit(ManagerDeFichier* bloc, const char* cle, std::array<double, 3>& v)
  {
    if (!bloc->existeCle(cle)) return;
    std::istream* flux = bloc->ouvreFluxCle(cle);
    for (double& x : v) *flux >> x;
    bloc->fermeFluxCle(flux, cle);
  }
};

inline void enregistreGeometreEssai()
{
  static BoiteEssai* prototype = new BoiteEssai(exemplaire);
  (void)prototype;
}

} // namespace essai
