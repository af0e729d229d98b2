#pragma once

// A test enthalpy-temperature law that the solvers' items stand for in the
// tests: H(T) = Cp T below the solidus Ts, Cp T + L (T - Ts) / (Tl - Ts) in
// the mushy zone, Cp T + L above the liquidus Tl. It is piecewise linear, so
// its inverse is exact: T(H) and dT/dH = 1 / (dH/dT) on each piece.
//
// Its model (calculeMicrosegregation) gives T and dT/dH of E.H and moves
// the other inputs to outputs in a way a test can recognise: gs the solid
// fraction, Wf = W0, Ws = WSmoins, Wd = W0moins, Wl = WLmoins, gsm =
// gmMoins, g[r] = g[r] + gm[r].

#include "solveurs/MateriauxEnthalpie.h"

#include <memory>
#include <string>
#include <vector>

namespace essai {

struct ParametresLoiEnthalpie {
  double Cp = 1.0, Ts = 0.0, Tl = 1.0, L = 5.0;
  int primaires = 1, secondaires = 0, liquide = 0, modele = 0;
};

class LoiEnthalpieEssai : public nuv::MateriauEnthalpieTemperature {
public:
  explicit LoiEnthalpieEssai(const ParametresLoiEnthalpie& p);
  // From the keys "Cp", "Ts", "Tl", "L", "NbPhasesPrimaires",
  // "NbPhasesSecondaires", "PhaseLiquide" and "Modele" of a keyword file
  // (defaults above); null when the file has no key "Cp".
  static std::unique_ptr<nuv::MateriauEnthalpieTemperature> depuisFichier(const std::string& nomFichier);

  double enthalpie(double T) const;
  // T(h) and dT/dH at h.
  void inverse(double h, double& T, double& dTdH) const;

  int donneNbPhasesPrimaires() const override { return p.primaires; }
  int donneNbPhasesSecondaires() const override { return p.secondaires; }
  int donneNbPhases() const override { return p.primaires + p.secondaires; }
  int donneIndicePhaseLiquide() const override { return p.liquide; }
  void calculeLevierTabule(double h, const double* fractions, double* T, double* fraction, double* dTdH) override;
  nuv::EtatEnthalpie* donneEntrees() override { return &etat; }
  nuv::ResultatEnthalpie* donneSorties() override { return &resultat; }
  void calculeMicrosegregation(nuv::EtatEnthalpie* E, nuv::ResultatEnthalpie* R) override;
  int donneModele() const override { return p.modele; }

  const ParametresLoiEnthalpie& parametres() const { return p; }
  // The fractions given to the last calculeLevierTabule (1 + secondary).
  std::vector<double> dernieresFractions;

private:
  ParametresLoiEnthalpie p;
  nuv::EtatEnthalpie etat;
  nuv::ResultatEnthalpie resultat;
};

// Makes the solvers build this law from their "Fichier" (see depuisFichier).
void installeLoiEnthalpieEssai();

} // namespace essai
