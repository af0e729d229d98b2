#pragma once

// A model that holds geometres, for tests until the geometre model exists:
// one geometre per block "Data.Geometre[%d]" (made by Geometre::creeGeometre),
// found by name through donneGeometre. Registered as "ModeleGeometresEssai"
// by enregistreModeleGeometresEssai(), with the test box geometre and the
// test geometre holding a zone and the one holding a shape in a frame.

#include "GeometreEssai.h"
#include "GeometreRepereEssai.h"
#include "GeometreZoneEssai.h"

#include "donnees/ManagerDeFichier.h"
#include "geometrie/Geometre.h"
#include "modeles/Modele.h"
#include "utilitaires/Drapeaux.h"

#include <cstdio>
#include <list>
#include <memory>
#include <string>

namespace essai {

class ModeleGeometresEssai : public Modele {
public:
  static constexpr const char* nomType = "ModeleGeometresEssai";

  explicit ModeleGeometresEssai(Exemplaire e) : Modele(e, nomType)
  {
    if (modeVerbeux) std::printf("%s\n", nomType);
  }
  ModeleGeometresEssai() = default;
  explicit ModeleGeometresEssai(ManagerDeFichier* b) : Modele(b)
  {
    for (int i = 0; bloc->existeCle("Data.Geometre[%d]", i); ++i) {
      blocs.emplace_back(bloc->creeManagerCle("Data.Geometre[%d]", i));
      geometres.push_back(Geometre::creeGeometre(blocs.back().get()));
    }
  }
  ~ModeleGeometresEssai() override
  {
    for (Geometre* g : geometres) delete g;
  }

  const char* getType() const override { return nomType; }
  void MiseEnRelation() override {}
  void Activation() override
  {
    for (Geometre* g : geometres)
      if (g) g->activation();
  }
  void ResoudreSiActif() override {}
  Geometre** donneGeometre(const char* nom) override
  {
    for (Geometre*& g : geometres)
      if (g && g->donneNom() == nom) return &g;
    return nullptr;
  }
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleGeometresEssai(b); }
  Modele* Clone() const override { return new ModeleGeometresEssai(); }

private:
  std::list<std::unique_ptr<ManagerDeFichier>> blocs;
  std::list<Geometre*> geometres;
};

inline void enregistreModeleGeometresEssai()
{
  enregistreGeometreEssai();
  enregistreGeometreZoneEssai();
  enregistreGeometreRepereEssai();
  static ModeleGeometresEssai* prototype = new ModeleGeometresEssai(exemplaire);
  (void)prototype;
}

} // namespace essai
