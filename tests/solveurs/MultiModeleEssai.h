#pragma once

// Children and a composite for the composite local-solver tests, registered
// by enregistreMultiModeleEssai() (never by nuvlib's start-up sequence).
//
// Keys read from a child's block by lireParametres:
//   SousSolveurEssai: "BlockSize" (default 1) and "Marque" (default 0); its
//     element system holds Marque + 0.5 k at entry k of a_loc, Marque + 0.25 k
//     at entry k of b_loc.
//   CouplageEssai (registered as "SolveurCouplage", "CouplagePVT" and
//     "SolveurCouplage_LiquideSolide"): "Paire" (two sub-solver numbers I J)
//     and "Tailles" (their unknowns per node); one block matrix holding
//     -(k + 1) at entry k, and, with "SecondMembre" 1, one vector per
//     sub-solver of "Tailles" entries per node holding 10 s + k.

#include "solveurs/SolveurMultiModele.h"

#include <string>
#include <vector>

class SousSolveurEssai : public SolveurLocal {
public:
  static const std::string nomType;
  explicit SousSolveurEssai(Exemplaire e);
  explicit SousSolveurEssai(ManagerDeFichier* b) : SolveurLocal(b) {}
  SousSolveurEssai() = default;
  int lireParametres(int dimension, int nbSommets, ManagerDeFichier* b) override;
  int set_parametres(Simplex*, int, SimplexChamp**, TabCL*) override { return 0; }
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override;
  SolveurLocal* Clone() override { return new SousSolveurEssai(); }

  // Set: every solver made from a block says so ("cree SousSolveurEssai").
  static bool annonce;

  int marque = 0;
  int dimensionLue = -1;
  int sommetsLus = -1;
};

class CouplageEssai : public SolveurLocal {
public:
  CouplageEssai(Exemplaire e, const std::string& nom);
  CouplageEssai(ManagerDeFichier* b, const std::string& nom) : SolveurLocal(b), nomType(nom) {}
  ~CouplageEssai() override;
  int lireParametres(int dimension, int nbSommets, ManagerDeFichier* b) override;
  int set_parametres(Simplex*, int, SimplexChamp**, TabCL*) override { return 0; }
  void calcul_a_loc() override { ++appelsA; }
  void calcul_b_loc() override { ++appelsB; }
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new CouplageEssai(b, nomType); }
  SolveurLocal* Clone() override { return new CouplageEssai(nullptr, nomType); }

  std::string nomType;
  int appelsA = 0;
  int appelsB = 0;
  int tailles[2] = {0, 0};

private:
  std::vector<double> matrice;
  std::vector<std::vector<double>> secondsMembres;
  std::vector<double*> pointeursMatrices;
  std::vector<double*> pointeursSecondsMembres;
  std::vector<int> paires;
};

// A composite that completes the sizing (node counts, allocation) and builds
// its element system the usual way: each sub-solver's own system with factor
// 1.0, then every coupling solver's blocks.
class MultiModeleEssai : public SolveurMultiModele {
public:
  static const std::string nomType;
  explicit MultiModeleEssai(Exemplaire e);
  explicit MultiModeleEssai(ManagerDeFichier* b) : SolveurMultiModele(b) {}
  int lireParametres(int dimension, int nbSommets, ManagerDeFichier* b) override;
  void initialiseTailles(int dimension, int nbSommets, int nbParametres) override;
  int set_parametres(Simplex*, int, SimplexChamp**, TabCL*) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new MultiModeleEssai(b); }
};

// Registers one prototype of each class (heap, never deleted); a second call
// registers nothing more.
void enregistreMultiModeleEssai();
