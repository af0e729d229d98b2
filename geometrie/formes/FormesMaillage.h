#pragma once

// Shapes made of a mesh of their own: the mesh of the key "M" of the shape's
// "Data" block, read whole by every process, and a point locator over its
// boundary faces ("Localisation": "Methode", "Brique", "TailleMax" 256,
// "Boucle" "Frontiere"; tolerance 0.001), built on the copy the partition
// keeps of the mesh. The signed distance is that of the nearest boundary
// face; a point is inside when it is at least minus the tolerance. They are
// registered with no dimension digit (a shape block without "Dimension").
//
// FormeNewMaillageBis can delay its locator ("Localisation.Flag" non-zero:
// none until construitLocalisation), scales the mesh read from the file by
// "Data.Dilatation" (the locator's copy keeps the mesh as read), and takes
// from the geometre model, before each rebuild, the slots of its flag
// fields, by which the nearest-face searches skip faces. The value arrays
// are read from the slots afresh before every rebuild and every search, so
// that a field its model replaces between two runs is never read freed.
// FormeNewModeleMaillage builds its locator once, at construction.
//
// A block without "Localisation" ends the run; one without "M" leaves a
// shape without mesh (a warning). Building a locator is collective for the
// parallel tree ("LogarithmiquePar"): every process builds every shape. A
// locator that the method and object give none of ends the run where it is
// built; a query of a shape without locator ends the run.

#include "geometrie/FormeNewDefaut.h"
#include "maillage/Localisation.h"
#include "parallele/partitionnement/Partitionnement.h"

#include <memory>
#include <string>
#include <vector>

class Champ_Par;

class FormeMaillage : public FormeNewDefaut
{
public:
  ~FormeMaillage() override;

  bool estDedans(const double* point, double tolerance) override;
  double distanceSignee(const double* point) override;
  Partitionnement* getPartitionnement() override { return partition.get(); }

  // The locator now held, or null.
  lot::Localisation* donneLocalisation() const { return localisation; }

  std::string methodeLocalisation;
  std::string briqueLocalisation;
  int tailleMax = 256;
  std::string region = "Frontiere";

protected:
  FormeMaillage(Exemplaire e, const char* nom);
  FormeMaillage() = default;
  // Reads the block of the class `type`; `nomGeometre` names the shape in
  // the warnings. `bis`: "Localisation.Flag" and "Data.Dilatation" read.
  FormeMaillage(ManagerDeFichier* bloc, const char* type, const char* nomGeometre, bool bis);

  // Builds the locator on the partition's copy of the mesh (with the skip
  // arrays when given); a build that gives none ends the run.
  void construit(const lot::ChampsExclusion* drapeaux);

  std::unique_ptr<Partitionnement> partition;
  // Owned by the partition's copy of the mesh.
  lot::Localisation* localisation = nullptr;
  // The class's name, for the messages of the construction.
  const char* nomClasse = "";
};

class FormeNewMaillageBis : public FormeMaillage
{
public:
  static constexpr const char* type = "FormeNewMaillageBis";

  explicit FormeNewMaillageBis(Exemplaire e);
  FormeNewMaillageBis() = default;
  explicit FormeNewMaillageBis(ManagerDeFichier* bloc);

  const char* nomType() const override { return type; }
  // A new locator, with the flag arrays when there are any.
  void construitLocalisation() override;
  FormeNewDefaut* nouveau(ManagerDeFichier* bloc) override { return new FormeNewMaillageBis(bloc); }
  FormeNewDefaut* nouveauDefaut() override { return new FormeNewMaillageBis(); }

  // The slots of the flag fields of the next rebuilds and searches (not
  // owned; they outlive the shape), in flag order.
  void fixeDrapeaux(std::vector<Champ_Par**> slots);
  // The value arrays as last read from the slots.
  const lot::ChampsExclusion& donneDrapeaux() const { return drapeaux; }
  double distanceSignee(const double* point) override;

private:
  // Reads the current value array of every slot into `drapeaux`, in place:
  // the locator holds the address of that list.
  void relisDrapeaux();

  std::vector<Champ_Par**> slotsDrapeaux;
  lot::ChampsExclusion drapeaux;
};

class FormeNewModeleMaillage : public FormeMaillage
{
public:
  static constexpr const char* type = "FormeNewModeleMaillage";

  explicit FormeNewModeleMaillage(Exemplaire e);
  FormeNewModeleMaillage() = default;
  explicit FormeNewModeleMaillage(ManagerDeFichier* bloc);

  const char* nomType() const override { return type; }
  FormeNewDefaut* nouveau(ManagerDeFichier* bloc) override { return new FormeNewModeleMaillage(bloc); }
  FormeNewDefaut* nouveauDefaut() override { return new FormeNewModeleMaillage(); }
};

void enregistreFormeNewMaillageBis();
void enregistreFormeNewModeleMaillage();
