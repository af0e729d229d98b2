#pragma once

// A uniform law for the volume-element tests, registered as
// "EssaiUniformeVER": "Data.Dimension" components (default 1) bounded by
// "Data.Bornes" (the lower bounds, then the upper bounds); each component is
// lower + (r / 32767) (upper - lower), r the next draw of the process's
// sequence. tireDemiValeur is a second draw of the first component.

#include "donnees/ManagerDeFichier.h"
#include "geometrie/ver/DistributionNewVERDefaut.h"
#include "utilitaires/Aleatoire.h"

#include <istream>
#include <string>

class LoiEssaiVER : public DistributionNewVERDefaut
{
public:
  explicit LoiEssaiVER(Exemplaire e) : DistributionNewVERDefaut(e, "EssaiUniformeVER") {}
  LoiEssaiVER() = default;
  explicit LoiEssaiVER(ManagerDeFichier* bloc) : DistributionNewVERDefaut(bloc)
  {
    if (bloc->existeCle(std::string("Data.Dimension"))) bloc->lireCleFormatee(dimension, std::string("Data.Dimension"));
    bornes.assign(2 * dimension, 0.0);
    std::istream* flux = bloc->ouvreFluxCle(std::string("Data.Bornes"));
    for (double& b : bornes) *flux >> b;
    bloc->fermeFlux("Data.Bornes", flux);
  }
  const char* nomType() const override { return "EssaiUniformeVER"; }
  double tireValeur() override { return composante(0); }
  double* tireValeurs(int nombre) override
  {
    double* v = new double[static_cast<std::size_t>(nombre) * dimension];
    for (int i = 0; i < nombre; ++i)
      for (int k = 0; k < dimension; ++k) v[i * dimension + k] = composante(k);
    return v;
  }
  double tireDemiValeur() override { return composante(0); }
  DistributionNewVERDefaut* nouveau(ManagerDeFichier* bloc) override { return new LoiEssaiVER(bloc); }
  DistributionNewVERDefaut* nouveauDefaut() override { return new LoiEssaiVER(); }

  static void enregistre()
  {
    static LoiEssaiVER* prototype = new LoiEssaiVER(exemplaire);
    (void)prototype;
  }

private:
  double composante(int k)
  {
    return bornes[k] + tirageAleatoire() / 32767.0 * (bornes[dimension + k] - bornes[k]);
  }
};
