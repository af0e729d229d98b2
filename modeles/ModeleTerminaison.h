#pragma once

// The tests that end an increment loop. Each test recomputes its finished
// flag when asked; a file named "stop_run" in the working folder also ends the
// loop (it is left in place). The flag is combined over every process, so that
// all take the same decision even when only some of them see the file.

#include "modeles/ModeleDeChamps.h"

#include <string>

class ModeleTerminaison : public ModeleDeChamps {
public:
  ModeleTerminaison(Exemplaire e, const char* type) : ModeleDeChamps(e, type) {}
  explicit ModeleTerminaison(ManagerDeFichier* bloc) : ModeleDeChamps(bloc) {}
  ModeleTerminaison() = default;

  // Runs the test itself (Resoudre, without the activity gate), then gives
  // the finished flag: 0 not finished.
  virtual int estTermine();

protected:
  // Sets the flag when "stop_run" can be read here, then combines the flag
  // over every process (collective). True when the file ended the loop.
  bool testeFichierArret();
  // At the first test of the run only, when it already ends the loop: one
  // master line "Attention :" naming the reason (an end time already passed,
  // a stop file left by an earlier run), since the loop then makes no
  // increment at all.
  void signaleArretImmediat(const std::string& raison) const;

  int termine = 0;
  int nbTests = 0;  // tests asked through estTermine in this run
};

// Finished when the time has reached the end time (1e-10 below it is enough).
class ModeleFinSurTemps : public ModeleTerminaison {
public:
  static constexpr const char* nomType = "ModeleFinSurTemps";

  explicit ModeleFinSurTemps(Exemplaire e);
  // Field names from "Data.NomTemps" and "Data.NomTempsFin".
  explicit ModeleFinSurTemps(ManagerDeFichier* bloc);
  ModeleFinSurTemps() = default;

  const char* getType() const override { return nomType; }
  // The time must be a parameter field.
  void Activation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleFinSurTemps(b); }
  Modele* Clone() const override { return new ModeleFinSurTemps(); }

  // Consecutive unfinished tests whose time has not risen while the end
  // time stayed where it was: so many mean that no model of the increment
  // brings the time to its end, and the loop would never end.
  static constexpr int testsSansAvanceMax = 1000;

private:
  std::string nomTemps = "Temps";
  std::string nomTempsFin = "TempsFin";
  double tempsPrecedent = 0.0;
  double tempsFinPrecedent = 0.0;
  int testsSansAvance = 0;
};

// Finished when the flag field's value, truncated toward zero, is not 0.
class ModeleFinSurChamp : public ModeleTerminaison {
public:
  static constexpr const char* nomType = "ModeleFinSurChamp";

  explicit ModeleFinSurChamp(Exemplaire e);
  // Flag field name from "Data.Booleen".
  explicit ModeleFinSurChamp(ManagerDeFichier* bloc);
  ModeleFinSurChamp() = default;

  const char* getType() const override { return nomType; }
  // The flag must be a parameter field.
  void Activation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleFinSurChamp(b); }
  Modele* Clone() const override { return new ModeleFinSurChamp(); }

  // The flag value as the test reads it: truncated toward zero, clamped to
  // the int range; a value that is not a number gives 0.
  static int valeurDrapeau(double valeur);

private:
  std::string nomBooleen;
};

// Finished when a file of the name "Data.NomFichierFin" (default "stop_run",
// relative to the working folder) exists, so that a user ends a run cleanly
// by creating it: the loop stops after the increment during which the file
// appeared. The file is only looked for, never read, created or removed, so
// one left in place also ends the next run at its first test. The master
// alone looks and every process takes its answer: processes that saw the
// file at different moments would leave the loop at different increments.
class ModeleFinSurFichier : public ModeleTerminaison {
public:
  static constexpr const char* nomType = "ModeleFinSurFichier";

  explicit ModeleFinSurFichier(Exemplaire e);
  explicit ModeleFinSurFichier(ManagerDeFichier* bloc);
  ModeleFinSurFichier() = default;

  const char* getType() const override { return nomType; }
  // Collective.
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleFinSurFichier(b); }
  Modele* Clone() const override { return new ModeleFinSurFichier(); }

  const std::string& donneNomFichierFin() const { return nomFichierFin; }

private:
  std::string nomFichierFin;
};

void enregistreModeleFinSurTemps();
void enregistreModeleFinSurChamp();
void enregistreModeleFinSurFichier();
