/*
 * Evaluates the straight lines of a one-solute phase diagram from a slope, a partition ratio and a
 * melting temperature read from a data block. Both composition functions invert
 * temperatureLiquidus, and CloneMDF builds a configured diagram from a block.
 */
#include "materiaux/microsegregation/DiagrammeLineaireBinaire.h"

#include "donnees/ManagerDeFichier.h"

namespace Microsegregation {

DiagrammeLineaireBinaire::DiagrammeLineaireBinaire(const char* type) : Diagramme(type) {}

DiagrammeLineaireBinaire::DiagrammeLineaireBinaire(ManagerDeFichier& bloc) : Diagramme(bloc)
{
  const std::string contexte = "(Diagramme lineaire)";
  lireCleObligatoire(bloc, "PenteLiquidus", m, contexte);
  lireCleObligatoire(bloc, "CoefficientPartage", k, contexte);
  lireCleObligatoire(bloc, "TemperatureFusion", Tf, contexte);
}

double DiagrammeLineaireBinaire::temperatureFusion() const { return Tf; }

double DiagrammeLineaireBinaire::temperatureLiquidus(const double* compositions) const
{
  return m != 0 ? Tf + m * compositions[0] : temperatureFusion();
}

// The zero-slope test avoids a division by zero. With Tf = 1500, m = -80 and k = 0.2, a
// composition of 0.5 gives a liquidus of 1460; at 1460 this returns -40 / -80 = 0.5 and
// compositionSolide returns 0.1.
double DiagrammeLineaireBinaire::compositionLiquide(double T, int) const { return m != 0 ? (T - Tf) / m : 0.0; }

double DiagrammeLineaireBinaire::compositionSolide(double T, int) const { return m != 0 ? k * (T - Tf) / m : 0.0; }

void DiagrammeLineaireBinaire::donnePenteEtPartage(int, double& pente, double& partage) const
{
  pente = m;
  partage = k;
}

Diagramme* DiagrammeLineaireBinaire::CloneMDF(ManagerDeFichier& bloc) const
{
  return new DiagrammeLineaireBinaire(bloc);
}

void enregistreDiagrammes()
{
  // Heap prototype, never deleted.
  static Diagramme* const lineaire = new DiagrammeLineaireBinaire("LineaireBinaire");
  (void)lineaire;
}

} // namespace Microsegregation
