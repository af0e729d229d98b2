#pragma once

// Turning study results into a choice.
//
// ModeleFonctionCout measures how far a simulated value y(t) stays from an
// experimental curve E ("Exp": k, then k pairs of a strictly increasing time
// and a value) over a window [t_min, t_max]. Its parameter fields are t, y,
// t_min, t_max and the previous time t_prev (entity 0 each); at every call
// inside the window it adds (t - t_prev) (y - E(t))^2 and (t - t_prev) E(t)^2
// to two sums kept for the whole run, and its first solution field gets
// their ratio J. Its keys stand without the "Data." prefix.
//
// ModeleAPTrouveMeilleur compares the costs of the first N cases: parameters
// 0 .. n-1 are the costs, n .. 2n-1 the parameter vectors, 2n holds N. The
// lowest cost (the lowest case number among equals) goes to solution 0, its
// case's vector to solution 1.

#include "modeles/etudes/ModeleEtude.h"

#include <vector>

class ModeleFonctionCout : public ModeleEtude {
public:
  static constexpr const char* nomType = "ModeleFonctionCout";

  explicit ModeleFonctionCout(Exemplaire e);
  explicit ModeleFonctionCout(ManagerDeFichier* bloc);
  ModeleFonctionCout() = default;

  const char* getType() const override { return nomType; }
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleFonctionCout(b); }
  Modele* Clone() const override { return new ModeleFonctionCout(); }

  // The experimental value at x: linear between the curve's points, the end
  // values beyond them.
  double interpoleExp(double x) const;

  double donneNumerateur() const { return numerateur; }
  double donneDenominateur() const { return denominateur; }

private:
  void lireCourbe();

  std::vector<double> X;
  std::vector<double> Y;
  double tMin = 0.0;
  double tMax = 0.0;
  double numerateur = 0.0;
  double denominateur = 0.0;
};

class ModeleAPTrouveMeilleur : public ModeleEtude {
public:
  static constexpr const char* nomType = "ModeleAPTrouveMeilleur";

  explicit ModeleAPTrouveMeilleur(Exemplaire e);
  explicit ModeleAPTrouveMeilleur(ManagerDeFichier* bloc) : ModeleEtude(bloc, "Data.", false) {}
  ModeleAPTrouveMeilleur() = default;

  const char* getType() const override { return nomType; }
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleAPTrouveMeilleur(b); }
  Modele* Clone() const override { return new ModeleAPTrouveMeilleur(); }
};

void enregistreModeleFonctionCout();
void enregistreModeleAPTrouveMeilleur();
