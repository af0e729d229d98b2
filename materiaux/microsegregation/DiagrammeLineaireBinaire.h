#pragma once

// The linear binary phase diagram: straight liquidus and solidus lines from
// the melting point of the pure solvent, T = Tf + m w on the liquidus and
// ws = k wl between the lines. A zero slope is a pure metal: the liquidus is
// Tf for every composition and both phase compositions are zero.

#include "materiaux/microsegregation/Microsegregation.h"

namespace Microsegregation {

class DiagrammeLineaireBinaire : public Diagramme {
public:
  explicit DiagrammeLineaireBinaire(const char* type);
  // "PenteLiquidus", "CoefficientPartage", "TemperatureFusion", all required.
  explicit DiagrammeLineaireBinaire(ManagerDeFichier& bloc);

  double temperatureFusion() const override;
  double temperatureLiquidus(const double* compositions) const override;
  // The solute argument is not used: the diagram has one solute.
  double compositionLiquide(double T, int solute) const override;
  double compositionSolide(double T, int solute) const override;
  void donnePenteEtPartage(int solute, double& pente, double& partage) const override;
  Diagramme* CloneMDF(ManagerDeFichier& bloc) const override;

private:
  double Tf = 0;
  double m = 0;
  double k = 0;
};

void enregistreDiagrammes();

} // namespace Microsegregation
