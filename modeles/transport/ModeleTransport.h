#pragma once

// Carries fields from one distributed mesh (the source mesh, holding the
// parameter fields) onto another (the target mesh, holding the model's own,
// modifiable or inherited fields): every own target entity (a node, or an
// element's centre) is located in the source mesh and the source is
// interpolated there. Classical transport ("Transport.OptionTransport" 0)
// interpolates linearly in the element; enrichment transport (1) may search
// in passes and, with "Transport.EnrichTransport", takes each source
// element's centre value from an element field given beside the source (the
// parameter names then go in pairs: source, centre values).
//
// The locations stay in one plan per support kind (nodes, elements), so that
// a run whose relocation switch ("Transport.Relocalisation", a field read at
// entity 0) is 0 interpolates with the previous plans. A plan that does not
// fit its target (another mesh, another entity range) or that was never
// built is built all the same.

#include "modeles/ModeleDeChamps.h"
#include "modeles/transport/PlanTransport.h"

#include <string>
#include <vector>

class ModeleTransport : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleTransport";

  explicit ModeleTransport(Exemplaire e);
  explicit ModeleTransport(ManagerDeFichier* bloc);
  ModeleTransport() = default;

  const char* getType() const override { return nomType; }
  // The field references, then the names of the lists checked against them.
  void MiseEnRelation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleTransport(b); }
  Modele* Clone() const override { return new ModeleTransport(); }

  // Collective; each returns its elapsed wall-clock time in seconds.
  double transporteClassique() { return transporte(false); }
  double transporteEnrichi() { return transporte(true); }

  // The plan of a support kind (0 nodes, 1 elements), for tests.
  const PlanTransport& donnePlan(int genre) const { return genre == 0 ? planNoeuds : planElements; }

private:
  double transporte(bool enrichie);

  std::string methode, brique;
  unsigned tailleMax = 256;
  double epsilon = 0.001;
  int optionInOut = 0;
  int optionTransport = 0;
  int enrichissement = 0;
  int relocalisation = 1;
  std::string champRelocalisation; // empty: the switch stays 1
  int nbChampParametre = 0, nbChampSolution = 0;
  std::vector<std::string> nomsParametres, nomsSolutions;
  PlanTransport planNoeuds, planElements;
};

void enregistreModeleTransport();
