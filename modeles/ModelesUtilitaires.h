#pragma once

// Small models a data file places among the others: ModeleExecute runs an
// external program and waits for it, ModeleTempsCPU stores the elapsed
// wall-clock time in a field, ModeleAfficheNom prints its name as a marker in
// the log, ModeleBrouillon does nothing (a placeholder that can own fields).
// Also the console pause that the steering and study models share.

#include "modeles/ModeleDeChamps.h"

#include <string>

class ModeleExecute : public Modele {
public:
  static constexpr const char* nomType = "ModeleExecute";

  explicit ModeleExecute(Exemplaire e);
  // "Data.NomFichier" (first word) is the program; without it every process
  // stops with status 1.
  explicit ModeleExecute(ManagerDeFichier* bloc);
  ModeleExecute() = default;

  const char* getType() const override { return nomType; }
  void MiseEnRelation() override {}
  void Activation() override {}
  void ResoudreSiActif() override { Resoudre(); }
  // The master runs the program (searched along PATH, its name as its only
  // argument) and waits for it; a program that cannot start or ends with a
  // non-zero status draws a warning and the run goes on. The other processes
  // do not wait for it.
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleExecute(b); }
  Modele* Clone() const override { return new ModeleExecute(); }

private:
  std::string programme;
};

class ModeleTempsCPU : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleTempsCPU";

  explicit ModeleTempsCPU(Exemplaire e);
  // "NbChampSolution" and "ChampSolution" are required (status 1 without);
  // the clock starts here.
  explicit ModeleTempsCPU(ManagerDeFichier* bloc);
  ModeleTempsCPU() = default;

  const char* getType() const override { return nomType; }
  // Entity 0, component 0 of the result field gets the seconds since the
  // model was built, by each process's own clock.
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleTempsCPU(b); }
  Modele* Clone() const override { return new ModeleTempsCPU(); }

private:
  int nbChampSolution = 0;
  std::string champSolution;
  double debut = 0.0;
};

class ModeleAfficheNom : public Modele {
public:
  static constexpr const char* nomType = "ModeleAfficheNom";

  explicit ModeleAfficheNom(Exemplaire e);
  explicit ModeleAfficheNom(ManagerDeFichier* bloc) : Modele(bloc) {}
  ModeleAfficheNom() = default;

  const char* getType() const override { return nomType; }
  void MiseEnRelation() override {}
  void Activation() override {}
  void ResoudreSiActif() override { Resoudre(); }
  // Every process prints the model's name.
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleAfficheNom(b); }
  Modele* Clone() const override { return new ModeleAfficheNom(); }
};

class ModeleBrouillon : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleBrouillon";

  explicit ModeleBrouillon(Exemplaire e);
  explicit ModeleBrouillon(ManagerDeFichier* bloc) : ModeleDeChamps(bloc) {}
  ModeleBrouillon() = default;

  const char* getType() const override { return nomType; }
  void Resoudre() override {}
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleBrouillon(b); }
  Modele* Clone() const override { return new ModeleBrouillon(); }
};

// Collective. When standard input is a terminal, the master reads one word
// from it (the pause); in a batch run nothing is read. The other processes
// wait for the master. Returns the word on the master, else "".
std::string attendMotConsoleMaitre();

void enregistreModeleAfficheNom();
void enregistreModeleTempsCPU();
void enregistreModeleBrouillon();
void enregistreModeleExecute();
