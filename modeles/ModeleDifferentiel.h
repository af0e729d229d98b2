#pragma once

// Explicit time integration of dy/dt = F, one step per run: F is a field
// that another model (the derivative model) computes from the current state,
// and the step is the step field of a time model. The integrator's solution
// fields first take the values of their paired parameter fields; the first
// of them (Euler) or the first own field (Runge-Kutta) is the variable y that
// the step then advances. Placed in an increment loop after the time model,
// it advances y once per time step.

#include "modeles/ModeleDeChamps.h"

#include <string>
#include <vector>

class ModeleTemporel;

// The keys, links and parameter-to-solution copy shared by the integrators.
class ModeleDifferentiel : public ModeleDeChamps {
public:
  // Prototype of a derived class: hands its name on, printing nothing.
  ModeleDifferentiel(Exemplaire e, const char* type) : ModeleDeChamps(e, type) {}
  // The field-model block, then "Data.NomChampDerive" and the two name
  // lists "Data.ChampParametre" / "Data.ChampSolution" with their counts
  // (a missing name or count ends the run; a missing list warns).
  explicit ModeleDifferentiel(ManagerDeFichier* bloc);
  ModeleDifferentiel() = default;

  // The field-model links, then "Dependance.ModeleDerive",
  // "Dependance.ModeleTemporel" (kept only when it is a ModeleTemporel) and
  // "Dependance.Maillage", each when its key is there; a name that no model
  // bears ends the run.
  void MiseEnRelation() override;

  // Solution field k takes the values of parameter field k, then its ghosts
  // are brought up to date. A missing field or lists of different lengths
  // end the run (the pairs before the end of the shorter list are copied).
  void copieParametresVersSolutions();

protected:
  // What every integrator needs to run, checked once linked: a derivative
  // model, a time model, and, with `avecMaillage`, the mesh model.
  void verifieLiens(bool avecMaillage) const;
  // Runs the derivative model and returns its field "Data.NomChampDerive",
  // checked against the variable y; ends the run when the model gives none.
  const Champ_Par* calculeDerivee(const Champ_Par* y);
  // The time model's step, or its time, checked to have values.
  Champ_Par* pasDeTemps() const;
  Champ_Par* temps() const;
  // Ends the run unless the variable exists: "Erreur :" naming the model and
  // the key that should have given it.
  void verifieVariable(const Champ_Par* y, const char* cle) const;

  Modele* modeleDerive = nullptr;
  ModeleTemporel* modeleTemporel = nullptr;
  Modele* modeleMaillage = nullptr;
  std::string nomChampDerive;
  int nbChampSolution = 0;
  int nbChampParametre = 0;
  std::vector<std::string> nomsChampsSolution;
  std::vector<std::string> nomsChampsParametre;
};

// Forward Euler: y(t + dt) = y(t) + dt F(y(t)), y the field named first in
// "Data.ChampSolution".
class ModeleEuler : public ModeleDifferentiel {
public:
  static constexpr const char* nomType = "ModeleEuler";

  explicit ModeleEuler(Exemplaire e);
  explicit ModeleEuler(ManagerDeFichier* bloc) : ModeleDifferentiel(bloc) {}
  ModeleEuler() = default;

  const char* getType() const override { return nomType; }
  // The base links, then the derivative and time models are required.
  void MiseEnRelation() override;
  // The field-model activation, then the variable is required.
  void Activation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleEuler(b); }
  Modele* Clone() const override { return new ModeleEuler(); }

private:
  Champ_Par* variable() const;
};

// Midpoint Runge-Kutta: y(t + dt) = y(t) + dt F(y(t) + dt/2 F(y(t)), t + dt/2),
// y the model's first own field. For the second stage the time model's time
// is moved to t + dt/2, and set back to t after it.
class ModeleRungeKuttaOrdre2 : public ModeleDifferentiel {
public:
  static constexpr const char* nomType = "ModeleRungeKuttaOrdre2";

  explicit ModeleRungeKuttaOrdre2(Exemplaire e);
  explicit ModeleRungeKuttaOrdre2(ManagerDeFichier* bloc) : ModeleDifferentiel(bloc) {}
  ModeleRungeKuttaOrdre2() = default;

  const char* getType() const override { return nomType; }
  // The base links, then the derivative, time and mesh models are required
  // (the mesh model runs between the two stages).
  void MiseEnRelation() override;
  // The field-model activation, then the variable is required.
  void Activation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleRungeKuttaOrdre2(b); }
  Modele* Clone() const override { return new ModeleRungeKuttaOrdre2(); }

private:
  Champ_Par* variable() const { return champsPropres.empty() ? nullptr : champsPropres.front(); }
};

void enregistreModeleEuler();
void enregistreModeleRungeKuttaOrdre2();
