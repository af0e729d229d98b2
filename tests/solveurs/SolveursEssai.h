#pragma once

// Solvers for tests only, registered by enregistreSolveursEssai() (never by
// nuvlib's start-up sequence). Each remembers the block it was made from and
// whether it came from CloneMDF or Clone.

#include "solveurs/SolveurFrontiereLocal.h"
#include "solveurs/SolveurMatriciel.h"
#include "solveurs/SolveurMultiChamp.h"

enum class Origine { prototype, bloc, defaut };

class SolveurLocalEssai : public SolveurMultiChamp {
public:
  static const std::string nomType;
  explicit SolveurLocalEssai(Exemplaire e);
  // A second class registering under the same name.
  SolveurLocalEssai(Exemplaire e, int marque);
  explicit SolveurLocalEssai(ManagerDeFichier* b) : SolveurMultiChamp(b), origine(Origine::bloc) {}
  SolveurLocalEssai() : origine(Origine::defaut) {}
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override;
  SolveurLocal* Clone() override;
  ManagerDeFichier* donneBloc() const { return bloc; }

  Origine origine = Origine::prototype;
  int marque = 0;
};

class SolveurFrontiereEssai : public SolveurFrontiereLocal {
public:
  static const std::string nomType;
  explicit SolveurFrontiereEssai(Exemplaire e);
  explicit SolveurFrontiereEssai(ManagerDeFichier* b) : SolveurFrontiereLocal(b), origine(Origine::bloc) {}
  SolveurFrontiereEssai() : origine(Origine::defaut) {}
  SolveurFrontiereEssai(int bs, int lignes, int colonnes) : SolveurFrontiereLocal(bs, lignes, colonnes) {}
  void initialise(int, int) override {}
  int set_parametres(Simplex*, int, SimplexChamp**, TabCL*) override { return 0; }
  void calcul_a_loc() override {}
  void calcul_b_loc() override {}
  const std::string& donneNom() const override { return nomType; }
  SolveurFrontiereLocal* CloneMDF(ManagerDeFichier* b) override { return new SolveurFrontiereEssai(b); }
  SolveurFrontiereLocal* Clone() override { return new SolveurFrontiereEssai(); }
  ManagerDeFichier* donneBloc() const { return bloc; }

  Origine origine = Origine::prototype;
};

class SolveurMatricielEssai : public SolveurMatriciel {
public:
  static const std::string nomType;
  explicit SolveurMatricielEssai(Exemplaire e);
  explicit SolveurMatricielEssai(ManagerDeFichier* b) : SolveurMatriciel(b), origine(Origine::bloc) {}
  SolveurMatricielEssai() : origine(Origine::defaut) {}
  SolveurMatriciel* CloneMDF(ManagerDeFichier* b) override { return new SolveurMatricielEssai(b); }
  SolveurMatriciel* Clone() override { return new SolveurMatricielEssai(); }
  ManagerDeFichier* donneBloc() const { return bloc; }

  Origine origine = Origine::prototype;
};

// Registers one prototype of each class (heap, never deleted); a second call
// registers nothing more.
void enregistreSolveursEssai();
