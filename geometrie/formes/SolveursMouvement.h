#pragma once

// The motions of a frame, one class a kind, each registered under its class
// name. With o the frame's origin, a_k its axes, V(f) the values of the
// parameter field f at one entity and V(P) those of f1 multiplied by f0
// (component by component, by f0's first when their counts differ), one
// step does:
//   SMRotation          turns every axis by V(P)[0] about the global axis
//                       "Data.Axe" (0, 1, 2; any other value, and the
//                       default, is 2); in 2-D always in the plane
//   SMHomothetie        axes *= V(f0)[0]; o = c + V(f0)[0] (o - c), c = V(f1)
//   SMTranslation       o += V(P), when the switch f2 is on (or absent)
//   SMChampNormale      normal (axis 0) from V(f0), the other axes rebuilt
//   SMChampOrigine      o = V(f0), when the switch f1 is on (or absent)
//   SMChampOrigineAxes  o = V(f0), axes = V(f1)
//   SMChampAxes         axes = V(f0)
//   SMCorpsRigide       one explicit rigid-body step of length V(f0)[0] at
//                       velocity V(f1) and angular velocity V(f2), or the
//                       values of f1 after the velocity without f2
//   SMTrajectoire       o = the trajectory of "Data.Fichier" at V(f0)[0]
// A switch is on when its first value truncated toward zero is not 0. The
// rotations, scalings and rigid steps rebuild the frame's matrices; the
// origin-only kinds leave them. Rotation and scaling do nothing in 1-D.
//
// SMTrajectoire reads, from the file that holds its "Data.Fichier" entry
// (an include: { Fichier: trajectoire.kwd }), an optional block
// "MultiTrajectoires" with "NbTrajectoires" (1 without it) and the block
// "Trajectoires" holding "Trajectoire1" ... "TrajectoireN", tabulated
// curves of the frame's dimension. The first trajectory whose abscissae
// hold t is used, else the first one (clamped to its end rows).
//
// Every process moves its own copy of the frame, so every process takes
// V(f) at the same entity: the single one of a constant field, else the
// master's first own entity (the lowest rank's that holds one when the
// master holds none), broadcast. A step on a field that is not constant is
// therefore collective.

#include "geometrie/formes/SolveurMouvement.h"

#include <memory>
#include <vector>

class Fonction;

// The prototype constructor, the names and the factories of a kind.
template <class Kind>
class SolveurMouvementNomme : public SolveurMouvement
{
public:
  SolveurMouvementNomme(Exemplaire e);
  SolveurMouvementNomme() = default;
  explicit SolveurMouvementNomme(ManagerDeFichier* bloc) : SolveurMouvement(bloc) {}

  const char* nomType() const override { return Kind::type; }
  SolveurMouvement* nouveau(ManagerDeFichier* bloc) override { return new Kind(bloc); }
  SolveurMouvement* nouveauDefaut() override { return new Kind(); }

protected:
  // The first `n` components of field k of the parameter list at the
  // common entity (a field with fewer components, or with no entity on any
  // process, ends the job).
  std::vector<double> valeurs(int k, int n) const;
  // The first n values of f1 times f0 at the common entity.
  std::vector<double> produit(int n) const;
  // Whether the optional switch field k is absent or on.
  bool interrupteur(int k) const;
};

class SMRotation : public SolveurMouvementNomme<SMRotation>
{
public:
  static constexpr const char* type = "SMRotation";
  using SolveurMouvementNomme::SolveurMouvementNomme;
  SMRotation() = default;
  explicit SMRotation(ManagerDeFichier* bloc);
  void resoudre() override;
  int nbChampsLus() const override { return 2; }
  int axe = 2;
};

class SMHomothetie : public SolveurMouvementNomme<SMHomothetie>
{
public:
  static constexpr const char* type = "SMHomothetie";
  using SolveurMouvementNomme::SolveurMouvementNomme;
  void resoudre() override;
  int nbChampsLus() const override { return 2; }
};

class SMTranslation : public SolveurMouvementNomme<SMTranslation>
{
public:
  static constexpr const char* type = "SMTranslation";
  using SolveurMouvementNomme::SolveurMouvementNomme;
  void resoudre() override;
  int nbChampsLus() const override { return 2; }
};

class SMChampNormale : public SolveurMouvementNomme<SMChampNormale>
{
public:
  static constexpr const char* type = "SMChampNormale";
  using SolveurMouvementNomme::SolveurMouvementNomme;
  void resoudre() override;
  int nbChampsLus() const override { return 1; }
};

class SMChampOrigine : public SolveurMouvementNomme<SMChampOrigine>
{
public:
  static constexpr const char* type = "SMChampOrigine";
  using SolveurMouvementNomme::SolveurMouvementNomme;
  void resoudre() override;
  int nbChampsLus() const override { return 1; }
};

class SMChampOrigineAxes : public SolveurMouvementNomme<SMChampOrigineAxes>
{
public:
  static constexpr const char* type = "SMChampOrigineAxes";
  using SolveurMouvementNomme::SolveurMouvementNomme;
  void resoudre() override;
  int nbChampsLus() const override { return 2; }
};

class SMChampAxes : public SolveurMouvementNomme<SMChampAxes>
{
public:
  static constexpr const char* type = "SMChampAxes";
  using SolveurMouvementNomme::SolveurMouvementNomme;
  void resoudre() override;
  int nbChampsLus() const override { return 1; }
};

class SMCorpsRigide : public SolveurMouvementNomme<SMCorpsRigide>
{
public:
  static constexpr const char* type = "SMCorpsRigide";
  using SolveurMouvementNomme::SolveurMouvementNomme;
  void resoudre() override;
  int nbChampsLus() const override { return 2; }
};

class SMTrajectoire : public SolveurMouvementNomme<SMTrajectoire>
{
public:
  static constexpr const char* type = "SMTrajectoire";
  using SolveurMouvementNomme::SolveurMouvementNomme;
  SMTrajectoire() = default;
  explicit SMTrajectoire(ManagerDeFichier* bloc);
  ~SMTrajectoire() override;
  void resoudre() override;
  int nbChampsLus() const override { return 1; }
  // The trajectory used at abscissa t.
  const Fonction* choisit(double t) const;

  int nbTrajectoires = 0;
  std::vector<std::unique_ptr<Fonction>> trajectoires;
};

// The nine prototypes, in the order of the table above.
void enregistreSolveursMouvement();
