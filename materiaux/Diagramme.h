#pragma once

// The binary phase diagrams of the cellular automaton's growth laws: the
// melting temperature of the pure solvent, the liquidus temperature at a
// solute concentration, the liquid and solid concentrations at a
// temperature, and the two coefficients of a growth law.
//
//   DiagrammeLineaire  straight liquidus and solidus from the melting
//                      temperature Tf, the liquidus slope m and the
//                      partition coefficient k
//   DiagrammeTabule    a liquidus and a solidus given as tabulated curves
//
// Both read their keys in the sub-block "LoiCroissance" of the automaton
// structure's block; creeDiagrammeCroissance picks the kind the way the
// structure does. No registry: the structure owns its diagram and deletes it
// through the base. A concentration vector c holds the solute concentration
// in c[0]. Queries keep no state apart from the tables' last interval.

#include <memory>

class ManagerDeFichier;
class TableLineaire;

class Diagramme {
public:
  Diagramme() = default;
  Diagramme(const Diagramme&) = delete;
  Diagramme& operator=(const Diagramme&) = delete;
  virtual ~Diagramme() = default;

  // The liquidus temperature at zero concentration.
  virtual double temperatureFusion() const = 0;
  // The liquidus temperature at the concentration w.
  virtual double temperatureLiquidus(double w) const = 0;
  // The same at the concentration c[0].
  virtual double temperatureLiquidusComposition(const double* c) const = 0;
  // The liquid and solid concentrations at the temperature T.
  virtual double compositionLiquide(double T) const = 0;
  virtual double compositionSolide(double T) const = 0;
  // The growth-law coefficients at c[0]: the liquidus slope in `a`; in `b`
  // the partition coefficient (linear diagram) or the solidus slope
  // (tabulated diagram).
  virtual void donnePenteEtPartage(const double* c, double& a, double& b) const = 0;
};

// Tl(w) = Tf + m w, Cl(T) = (T - Tf) / m, Cs(T) = k (T - Tf) / m. A slope of
// exactly 0 gives Tf for every liquidus and 0 for both concentrations.
class DiagrammeLineaire : public Diagramme {
public:
  // Keys of "LoiCroissance": "TFusion" and "PenteLiquidus" required,
  // "CoefficientPartage" required when the slope is not 0 (else 0).
  explicit DiagrammeLineaire(ManagerDeFichier& blocStructure);
  DiagrammeLineaire(double Tf, double m, double k) : Tf(Tf), m(m), k(k) {}

  double temperatureFusion() const override { return Tf; }
  double temperatureLiquidus(double w) const override;
  double temperatureLiquidusComposition(const double* c) const override { return temperatureLiquidus(c[0]); }
  double compositionLiquide(double T) const override;
  double compositionSolide(double T) const override;
  void donnePenteEtPartage(const double* c, double& a, double& b) const override;

private:
  double Tf = 0.0; // melting temperature of the pure solvent
  double m = 0.0;  // liquidus slope, temperature per unit concentration
  double k = 0.0;  // partition coefficient, solid over liquid concentration
};

// Liquidus and solidus tables of points (x + 273.15, y) for the rows (x, y)
// of the curves "Liquidus" and "Solidus" of "LoiCroissance": ordinates read
// as temperatures of the concentrations in abscissa. Liquidus lookups are
// held at the end values outside the table; the inverse lookups (on
// decreasing ordinates) at the end abscissae; slopes extend the end
// intervals.
class DiagrammeTabule : public Diagramme {
public:
  explicit DiagrammeTabule(ManagerDeFichier& blocStructure);
  ~DiagrammeTabule() override;

  double temperatureFusion() const override;
  double temperatureLiquidus(double w) const override;
  double temperatureLiquidusComposition(const double* c) const override { return temperatureLiquidus(c[0]); }
  double compositionLiquide(double T) const override;
  double compositionSolide(double T) const override;
  void donnePenteEtPartage(const double* c, double& a, double& b) const override;

private:
  std::unique_ptr<TableLineaire> liquidus;
  std::unique_ptr<TableLineaire> solidus;
};

// The diagram of an automaton structure's block: tabulated when the block
// has "LoiCroissance.Liquidus", linear otherwise.
std::unique_ptr<Diagramme> creeDiagrammeCroissance(ManagerDeFichier& blocStructure);
