#pragma once

// Turns a population of fibres into an element field: copies of one
// reference solid, each turned to its fibre's direction and moved to its
// centre, are drawn into a raster screen over the mesh, and every local
// element receives the fraction of it that the drawn fibres cover.
//
// Keys: one reference solid, the last present of "Data.Parallelogramme"
// (Dimension, Centre, Vecteur1, Vecteur2, Vecteur3 in 3-D), "Data.Sphere"
// (Dimension, Centre, Rayon), "Data.EnsembleSpheres" (Dimension,
// NombreSpheres = 1, then Centre and Rayon, or Aleatoire: spheres placed at
// random in [0, 2] x [0, 1] (x [0, 1]), alike on every process),
// "Data.Cylindre" (Dimension 3, Centre, Axe, Rayon), "Data.Ellipsoide"
// (Dimension, Centre, Axe, a, b); "Data.Periodique" (the one axis that is
// not periodic; periodic copies within "Data.Shift" of the sides of the
// whole mesh's box are drawn too), "Data.Resolution" (100, pixels along the
// largest extent of each process's part), "DependanceModifiable.Champ" (the
// element field written, a P0_Scalaire_Par). A solid block missing a key,
// or no solid at all, ends the run (status 1).
//
// Each solve reads the parameter fields "CentresFibre" and "VecteursFibre"
// (one entity per fibre, one component per coordinate; gathered on the
// master and broadcast, so every process draws every fibre), turns the
// solid by pi/2 - phi about (0, 1, 0) in 3-D and by theta about (0, 0, 1)
// through its own position, with theta, phi the angles of the unit
// direction, and moves it by the centre.

#include "modeles/ModeleDeChamps.h"

#include <memory>
#include <string>
#include <vector>

class Ecran;
class ZoneGeometrique;

class ModeleEcran : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleEcran";

  explicit ModeleEcran(Exemplaire e);
  explicit ModeleEcran(ManagerDeFichier* bloc);
  ModeleEcran();
  ~ModeleEcran() override;

  const char* getType() const override { return nomType; }
  // The mesh model's own linking; the screen waits for the distributed mesh.
  void MiseEnRelation() override;
  // Collective: the screen on this process's part of the mesh and, periodic,
  // the whole mesh's box, once the mesh model has distributed its mesh.
  void Activation() override;
  // A new mesh needs a new screen, built at the next solve.
  void ApresRemaillage(KvPartitionnement::MaillageT*, KvPartitionnement::MaillageT*) override;
  void ApresRepartitionnement(KvPartitionnement::MaillageT*, KvPartitionnement::MaillageT*) override;
  // Collective: the fibres are gathered and broadcast.
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleEcran(b); }
  Modele* Clone() const override { return new ModeleEcran(); }

  // theta (2-D), or theta then phi (3-D), of every fibre from its direction.
  void calculeAngles();
  // Clears the screen and draws one copy of the solid per fibre (with its
  // periodic copies), from the centres and angles.
  void dessineFibres();

  int nbFibres = 0;
  int dimension = 0;
  std::vector<double> centres;   // fibre i at i * dimension
  std::vector<double> vecteurs;  // the same
  std::vector<double> angles;    // fibre i at i * (dimension - 1)
  std::vector<double> coinMin, coinMax;
  int periodique = 0;
  int axeExclu = 0;
  std::unique_ptr<ZoneGeometrique> forme;
  int resolution = 100;
  std::unique_ptr<Ecran> ecran;
  double decalage = 0.0;
  std::string nomChamp;

private:
  void lisFormes();
  void construitEcran();
  // The fibre field `nom` gathered on the master and broadcast into
  // `valeurs`; the master's sizes go into dimension and nbFibres.
  void lisFibres(const char* nom, std::vector<double>& valeurs);
};

void enregistreModeleEcran();
