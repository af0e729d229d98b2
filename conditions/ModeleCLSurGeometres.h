#pragma once

// Conditions on named regions. Every block "Data.ConditionLimite[%d]" gives
// one condition (made from the block), a priority, and the regions it
// applies to ("Appartient[%d]": geometres, or parameter fields that mark
// their entities with a value of magnitude at least 1); optionally the
// imposed values, flags and local basis come from fields, entity by entity
// ("NbChamps", "Valeurs", "Degres", "BaseCL").
//
// Each entity takes the condition of the highest priority among the blocks
// whose region holds it; blocks of equal priority are merged (flags united,
// the larger value wins). An entity in no region keeps its free condition.
// One entry per (block, region) pair, in block order, then region order.
//
// Geometre regions test nodes with the precision field "Precision" (the
// model's top-level key names it). On elements an element is in a region
// when every one of its vertices is, ghost vertices included.

#include "conditions/ModeleConditionsLimites.h"

#include <memory>
#include <string>
#include <vector>

class Champ_Par;
class ConditionLimite;
class Geometre;

class ModeleCLSurGeometres : public ModeleConditionsLimites {
public:
  static constexpr const char* nomType = "ModeleCLSurGeometres";

  explicit ModeleCLSurGeometres(Exemplaire e);
  explicit ModeleCLSurGeometres(ManagerDeFichier* bloc);
  ModeleCLSurGeometres();
  ~ModeleCLSurGeometres() override;

  const char* getType() const override { return nomType; }
  // The base's links, then each region (a geometre, else a parameter field)
  // and the precision, values, degrees and basis fields.
  void MiseEnRelation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleCLSurGeometres(b); }
  Modele* Clone() const override { return new ModeleCLSurGeometres(); }

  void imposeSurNoeuds();
  void imposeSurElements();

  int donneNbEntrees() const { return static_cast<int>(entrees.size()); }
  bool donneAvecBase() const { return avecBase; }
  const std::string& donneNomPrecision() const { return nomPrecision; }

private:
  struct Entree {
    ConditionLimite* prototype = nullptr;  // shared by the entries of a block
    int priorite = 0;
    int nbChamps = 0;
    bool avecBase = false;  // the basis switch and basis names for this block
    std::vector<std::string> nomsValeurs, nomsDegres, nomsBases;
    std::string region;
    Geometre** geometre = nullptr;
    // Holders, read at each use: a repartitioning or a remeshing replaces
    // the fields behind them between two solves.
    Champ_Par** champRegion = nullptr;
    std::vector<Champ_Par**> valeurs, degres, bases;
  };

  // Whether own node k, or element e, lies in the entry's region.
  bool contientNoeud(const Entree& e, int k) const;
  bool contientElement(const Entree& e, int element, int nbSommetsElement) const;
  // The entry's prototype set from its fields at entity i (with the basis
  // when `base`).
  void chargeDepuisChamps(Entree& e, int i, bool base);
  // Every field read at entities up to `dernier` must hold them.
  void verifieChamps(int dernier, bool elements) const;

  std::vector<std::unique_ptr<ManagerDeFichier>> blocsConditions;
  std::vector<std::unique_ptr<ConditionLimite>> prototypes;
  std::vector<Entree> entrees;
  std::string nomPrecision = "Precision";
  Champ_Par** precision = nullptr; // holder, as the entries' fields
  bool avecBase = false;
  // Work arrays of chargeDepuisChamps.
  std::vector<double> travailValeurs, travailDegres, travailBase;
};

void enregistreModeleCLSurGeometres();
