#pragma once

// A geometre for tests that holds a zone: "Data.typeZone" names the zone's
// class; the zone is given the time "Data.Temps" (default 0), then read from
// the sub-block named after its type ("Data.ZoneCube" for a ZoneCube). A
// point is inside when the zone contains its "Data.Dimension" coordinates
// (default 3); the signed distance is the zone's, turned positive inside.
// An unknown zone type ends the run on every process. Registered as
// "ZoneEssai" by enregistreGeometreZoneEssai().

#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/Geometre.h"
#include "geometrie/zones/Zone.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <cstdio>
#include <memory>
#include <string>

namespace essai {

class GeometreZoneEssai : public Geometre {
public:
  static constexpr const char* type = "ZoneEssai";

  explicit GeometreZoneEssai(Exemplaire e) : Geometre(e, type)
  {
    if (modeVerbeux) std::printf("%s\n", type);
  }
  GeometreZoneEssai() = default;
  explicit GeometreZoneEssai(ManagerDeFichier* bloc) : Geometre(bloc)
  {
    std::string typeZone;
    lireSiPresente(*bloc, "Data.typeZone", typeZone);
    zone.reset(Zone::creeZone(typeZone));
    if (!zone) ErreurFatale("Erreur : ZoneEssai %s : typeZone %s inconnu\n", nom.c_str(), typeZone.c_str());
    lireSiPresente(*bloc, "Data.Dimension", dimension);
    double temps = 0.0;
    lireSiPresente(*bloc, "Data.Temps", temps);
    zone->setTemps(temps);
    std::unique_ptr<ManagerDeFichier> sousBloc(bloc->creeManagerCle("Data." + typeZone));
    if (sousBloc) zone->Lire_MDF(sousBloc.get());
  }

  const char* nomType() const override { return type; }
  bool estDedans(const double* x, double) override { return zone->Contiens_tu(x, dimension); }
  double distanceSigneeRelative(const double* x, const double*, unsigned) override { return distanceSignee(x); }
  double distanceSignee(const double* x) override { return -zone->Distance(x, dimension); }
  Geometre* nouveau(ManagerDeFichier* bloc) override { return new GeometreZoneEssai(bloc); }
  Geometre* nouveauDefaut() override { return new GeometreZoneEssai(); }

private:
  std::unique_ptr<Zone> zone;
  unsigned dimension = 3;
};

inline void enregistreGeometreZoneEssai()
{
  static GeometreZoneEssai* prototype = new GeometreZoneEssai(exemplaire);
  (void)prototype;
}

} // namespace essai
