#pragma once

// The interface of the shapes a geometre is made of. A shape answers, for a
// point in its own local coordinates (the geometre converts global points
// through its frame first), a signed distance that is positive inside and an
// inside test with a tolerance. One prototype per shape class is registered
// under its name (the type word followed by the dimension digit, "Boule3",
// or the type word alone for shapes without a dimension); creeForme makes a
// shape from a keyword block.

#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <vector>

class ManagerDeFichier;
class Partitionnement;

class FormeNewDefaut
{
public:
  // Prototype constructor: registers this object under `nom` (the first
  // registration of a name stays) and prints "FormeNewDefaut : <nom> " when
  // verbose; the class then prints its name and a line end.
  FormeNewDefaut(Exemplaire, const char* nom);
  // Keeps the block (not owned; valid only while the derived constructor
  // reads its keys).
  explicit FormeNewDefaut(ManagerDeFichier* bloc) : blocDonnees(bloc) {}
  FormeNewDefaut() = default;
  FormeNewDefaut(const FormeNewDefaut&) = delete;
  FormeNewDefaut& operator=(const FormeNewDefaut&) = delete;
  virtual ~FormeNewDefaut();

  virtual const char* nomType() const = 0;
  // Inside when the signed distance is at least minus the tolerance (a
  // distance that is not a number is outside).
  virtual bool estDedans(const double* point, double tolerance);
  virtual double distanceSignee(const double* point) = 0;
  // Red, green, blue in [0, 1] as a new array (caller's), or null.
  virtual double* couleur(const double* point);
  // One value per palette entry as a new array (caller's), or null.
  virtual double* DistanceE(const double* point);
  // The partitioning that holds the shape's own mesh: null except for the
  // shapes made of a mesh.
  virtual Partitionnement* getPartitionnement();
  // Prepares point location; only the shapes made of a mesh have work here.
  virtual void construitLocalisation();
  virtual FormeNewDefaut* nouveau(ManagerDeFichier* bloc) = 0;
  virtual FormeNewDefaut* nouveauDefaut() = 0;
  // The number of coordinates of a point (the digit of the registered name),
  // so that a user can refuse a frame of another dimension; 0 for a shape
  // that does not fix it.
  virtual int dimension() const;

  // The shape of the block's "Type" and "Dimension" (caller's); never null:
  // a missing type or an unregistered name ends the job.
  static FormeNewDefaut* creeForme(ManagerDeFichier* bloc);
  // The default object of the type word followed by the dimension digit
  // (caller's); an unregistered name ends the job.
  static FormeNewDefaut* creeFormeParDefaut(unsigned dimension, const char* type);

  // 0 unless the shape read "Data.Dilatation".
  double dilatation = 0.0;

protected:
  // Key reading of the shape classes, from the block, while their block
  // constructor runs. Every value that is present must be complete: a word
  // that is not a number, or fewer numbers than asked, ends the run with a
  // message naming the shape and the key (master), status 1.
  //
  // The real of `cle` into `valeur` when the key exists; true when read.
  bool lisReel(const char* cle, double& valeur) const;
  // `n` reals of `cle` into `valeurs` when the key exists; true when read.
  bool lisReels(const char* cle, double* valeurs, int n) const;
  // The same for a required key: when it is missing, `message` and a line
  // end on the master, status 1.
  void exigeReel(const char* cle, double& valeur, const char* message) const;
  void exigeReels(const char* cle, double* valeurs, int n, const char* message) const;
  // Sets the dilatation to 0 and reads "Data.Dilatation" into it; true when
  // the key exists (the class then multiplies its lengths, even by 0).
  bool lisDilatation();
  // "Data.Axe" ("X" when absent): "X" or "0" gives 0, "Y" or "1" gives 1,
  // "Z" or "2" gives 2, any other word 0. An axis that a point of
  // `dimension` coordinates lacks ends the run.
  int lisAxe(int dimension) const;
  // `n` reals of `cle` into `valeurs`, which grows with the values found, so
  // that a count read from the block sizes nothing before its values are
  // there; true when the key exists. Fewer values end the run as lisReels.
  bool lisListeReels(const char* cle, std::vector<double>& valeurs, long long n) const;

  ManagerDeFichier* blocDonnees = nullptr;
};

RegistreParNom<FormeNewDefaut>& registreFormes();
