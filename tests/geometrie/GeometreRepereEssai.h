#pragma once

// A geometre for tests until the analytic geometre binds frames: the shape
// of "Data.Forme" (FormeNewDefaut::creeForme) in the frame of the block
// "Data.Repere" (RepereDefaut::creeRepere). Every point is brought into the
// frame's local coordinates before the shape is asked. Both blocks are
// required, and the shape must have the frame's dimension. Registered as
// "FormeRepereEssai" by enregistreGeometreRepereEssai().

#include "donnees/ManagerDeFichier.h"
#include "geometrie/FormeNewDefaut.h"
#include "geometrie/Geometre.h"
#include "modeles/RepereDefaut.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>
#include <memory>
#include <string>

namespace essai {

class GeometreRepereEssai : public Geometre {
public:
  static constexpr const char* type = "FormeRepereEssai";

  explicit GeometreRepereEssai(Exemplaire e) : Geometre(e, type)
  {
    if (modeVerbeux) std::printf("%s\n", type);
  }
  GeometreRepereEssai() = default;
  explicit GeometreRepereEssai(ManagerDeFichier* bloc) : Geometre(bloc)
  {
    std::unique_ptr<ManagerDeFichier> blocForme(bloc->creeManagerCle("Data.Forme"));
    std::unique_ptr<ManagerDeFichier> blocRepere(bloc->creeManagerCle("Data.Repere"));
    if (!blocForme || !blocRepere)
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : FormeRepereEssai %s : \"Data.Forme\" et \"Data.Repere\" attendus\n",
                           nom.c_str());
    forme.reset(FormeNewDefaut::creeForme(blocForme.get()));
    repere.reset(RepereDefaut::creeRepere(blocRepere.get()));
    if (forme->dimension() != repere->donneDimension())
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : FormeRepereEssai %s : forme %s de dimension %d dans un repère de dimension %d\n",
                           nom.c_str(), forme->nomType(), forme->dimension(), repere->donneDimension());
  }

  const char* nomType() const override { return type; }
  bool estDedans(const double* x, double tolerance) override
  {
    double local[3];
    return forme->estDedans(repere->versLocal(x, local), tolerance);
  }
  double distanceSigneeRelative(const double* x, const double* reference, unsigned ajoute) override
  {
    std::unique_ptr<double[]> local(repere->versLocalCentre(x, reference, static_cast<int>(ajoute)));
    return forme->distanceSignee(local.get());
  }
  double distanceSignee(const double* x) override
  {
    double local[3];
    return forme->distanceSignee(repere->versLocal(x, local));
  }
  Geometre* nouveau(ManagerDeFichier* bloc) override { return new GeometreRepereEssai(bloc); }
  Geometre* nouveauDefaut() override { return new GeometreRepereEssai(); }

  std::unique_ptr<FormeNewDefaut> forme;
  std::unique_ptr<RepereDefaut> repere;
};

inline void enregistreGeometreRepereEssai()
{
  static GeometreRepereEssai* prototype = new GeometreRepereEssai(exemplaire);
  (void)prototype;
}

} // namespace essai
