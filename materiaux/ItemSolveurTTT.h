#pragma once

// The phase fractions of a steel followed point by point through its
// temperature history, from a TTT (time-temperature-transformation) diagram.
// Heating at or above A3 forms austenite from pearlite and ferrite; cooling
// below A3 lets the diagram's reactions incubate and grow (DiagrammeTTT0.h,
// ReactionTTT.h). The whole step is one pass at the previous temperature
// (no temperature sub-steps); the intervals are looked up at the current one.
//
// Block keys: "Fichier" (required), the keyword data file that holds it
// (the data file itself, or the file included at the key) is read again and
// its top-level block "diagrammeTTT0" is the diagram.
//
// Entries, n being the diagram's phase count (all scalar):
//   parameters  0 current temperature, 1 previous temperature, 2 unused,
//               3 time step dt (> 0), 4 offset subtracted from both
//               temperatures (to the diagram's scale);
//   solutions   0 .. n-1 fraction of phase i (0 the parent, austenite),
//               n .. 2n-1 rate of change of fraction i - n over the step,
//               2n the point's incubation sum (in [k, k + 1) the (k+1)-th
//               reaction of the interval incubates).
//
// The diagram is refused when read if a reaction's product is not one of its
// phases after the first, if a growth interval lists more than three
// reactions (the step takes three), or if a phase after the first is none of
// "Martensite", "Bainite", "Perlite", "Ferrite" (heating could not take it
// back to austenite). A sweep with other than 5 parameter and 2n + 1
// solution fields, or a point with dt <= 0, stops the job with status 1.

#include "modeles/particulaire/ItemSolveur.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class DiagrammeTTT0;
class ManagerDeFichier;

namespace nuv {

class ItemSolveurTTT : public ItemSolveurEnregistre<ItemSolveurTTT>
{
public:
  static constexpr const char* nomClasse = "ItemSolveurTTT";
  // Most reactions of one growth interval a step runs.
  static constexpr int maxReactionsCroissance = 3;

  explicit ItemSolveurTTT(Exemplaire e);
  // The prototype's form: no diagram.
  ItemSolveurTTT();
  explicit ItemSolveurTTT(ManagerDeFichier* bloc);
  ~ItemSolveurTTT() override;

  void prepare() override;
  void calcule() override;
  void ecrire(std::ostream& flux) const override;
  void lire(std::istream& flux) override;

  const DiagrammeTTT0* donneDiagramme() const { return diagramme.get(); }
  double donneA3() const { return A3; }
  double donneA1() const { return A1; }
  // -3 ln(0.01) / P^3, P the diagram's austenitisation parameter.
  double donneConstanteAustenitisation() const { return K; }

protected:
  virtual void lieParametres();
  virtual void lieSolutions();
  virtual void lireDiagramme(ManagerDeFichier& bloc);

private:
  // Sizes the address tables and the scratch arrays for the diagram's
  // phases, and checks what the step needs of it.
  void attacheDiagramme();
  void austenitise(double T, double dt);
  void transforme(double Tn, double To, double dt);
  double& fraction(int i) const { return *fractions[static_cast<std::size_t>(i)]; }
  // The fraction of an optional phase (0 when the diagram lacks it).
  double lirePhase(int i) const { return i >= 0 ? fraction(i) : 0.0; }
  void fixePhase(int i, double v) const
  {
    if (i >= 0) fraction(i) = v;
  }

  std::unique_ptr<DiagrammeTTT0> diagramme;
  std::string nomFichier;
  int n = 0;
  double A3 = 0.0, A1 = 0.0, P = 0.0, K = 0.0;

  // Addresses of the current point's entries, valid during one calcule.
  double* parametre[5] = {};
  std::vector<double*> fractions; // n: phase i
  std::vector<double*> vitesses;  // n: rate of phase i
  double* sommeIncubation = nullptr;

  // Per reaction, the position of its product phase.
  std::vector<int> phaseProduit;
  // Positions of the phases the austenitisation knows, -1 when absent.
  int martensite = -1, bainite = -1, perlite = -1, ferrite = -1;
  // The other product phases: cooling may make them, heating cannot take
  // them back to austenite.
  std::vector<int> autresPhases;
  // Scratch of one point, sized once.
  std::vector<double> avant;
  std::vector<int> indices;
  double perliteAvant = 0.0, ferriteAvant = 0.0;
};

void enregistreItemSolveurTTT();

} // namespace nuv
