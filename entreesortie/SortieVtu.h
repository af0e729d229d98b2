#pragma once

// The ASCII VTU writer: the whole mesh and the fields of one output, gathered
// on the master, in one VTK XML unstructured-grid file "<base>.vtu", and the
// collection "<name>.pvd" of every output that has a time.
//
// The file holds its point, cell and constant data in three sections after
// the mesh, while the fields arrive one by one in the model's order: the
// writer records them (not owned; they must live until ecrireDonnees) and
// gathers and writes them section by section in ecrireDonnees, one field at
// a time, so the master holds at most one gathered field besides the file.
//
// The file is read back by EntreeVtu, so its reals are written with 17
// significant digits (an exact round trip) unless the output model sets a
// precision or a format; the ".pvd" keeps 6 digits for its times.

#include "entreesortie/EcritureVtu.h"
#include "entreesortie/Sortie.h"

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SortieVtu : public Sortie
{
public:
  explicit SortieVtu(Exemplaire);
  SortieVtu();
  ~SortieVtu() override;

  Sortie* creeSiNom(const std::string& nom) const override;
  const std::string& donneExtension() const override;
  const std::string& donneType() const override;
  // The base opening, then reals at full precision.
  int ouvrir(const std::string& base) override;
  // Releases the partition fields and the lists (not the recorded fields);
  // the master writes the closing lines, then the base completes the file;
  // once it is in place, the collection entry asked for goes in.
  int fermer() override;
  int ecrireEntete() override;
  // Master: one entry "<base without folder>.vtu" at time t in "<nom>.pvd",
  // added by fermer once the file is in place: after a failed write the
  // collection lists no file that is not there.
  int ecrireCollection(const std::string& nom, double temps) override;
  // Master: the entry of "<base without folder>.vtu" leaves "<nomCollection>.pvd",
  // then the file goes.
  bool retireSortie(const std::string& base, const std::string& nomCollection) override;
  // Collective: PointData, CellData and UserData sections of the recorded
  // fields, in their order of arrival.
  int ecrireDonnees() override;
  // Records the field by kind; nothing is gathered yet. Null ignored; 0.
  int ecrireChampPar(Champ_Par* champ) override;
  // The mesh as the base writes it; the partition and numbering fields are
  // kept and recorded, so they head their sections.
  int ecrirePartition(Partitionnement* partitionnement, int partition, int numerotation) override;
  // Master: Piece line, points and cells.
  int ecrireMaillage(Maillage* maillage) override;

  // --- Recording, gathering and the arrays ------------------------------------
  void retientP0Scalaire(Champ_Par* champ);
  void retientP0Vecteur(Champ_Par* champ);
  void retientP0TenseurSym(Champ_Par* champ);
  void retientP0Tenseur(Champ_Par* champ);
  void retientP0CScalaire(Champ_Par* champ);
  void retientP0CVecteur(Champ_Par* champ);
  void retientP1Scalaire(Champ_Par* champ);
  void retientP1Vecteur(Champ_Par* champ);
  void retientP1Tenseur(Champ_Par* champ);
  void retientP1TenseurSym(Champ_Par* champ);
  // Master: dispatch of a gathered field to its array writer.
  void ecrireChampSequentiel(Champ* champ);
  // Collective: gathers one recorded field, the master writes its array.
  void ecrireChampRetenu(Champ_Par* champ);
  // Master: one DataArray of a gathered field.
  void ecrireTableauP0Scalaire(Champ* champ);
  void ecrireTableauP0Vecteur(Champ* champ);
  void ecrireTableauP0TenseurSym(Champ* champ);
  void ecrireTableauP0Tenseur(Champ* champ);
  void ecrireTableauP0CScalaire(Champ* champ);
  void ecrireTableauP0CVecteur(Champ* champ);
  void ecrireTableauP1Scalaire(Champ* champ);
  void ecrireTableauP1Vecteur(Champ* champ);
  void ecrireTableauP1Tenseur(Champ* champ);
  void ecrireTableauP1TenseurSym(Champ* champ);

  static const std::string type;
  static const std::string extension;

private:
  // The entity range of an array: elements 0 .. E-1, nodes 1 .. N, the
  // single block of a constant.
  enum class Support { Elements, Noeuds, Constant };
  struct Entites {
    int premier;
    int nombre;
  };
  Entites entites(const Champ& champ, Support support) const;
  void ecrireTableau(Champ* champ, Support support, vtu::GenreTableau genre, bool symetrique);
  void ecrireScalaires(Champ* champ, Support support);
  void ecrireVecteurs(Champ* champ, Support support);
  void ecrireTenseurs(Champ* champ, Support support, bool symetrique);

  std::list<Champ_Par*> champsElements;
  std::list<Champ_Par*> champsConstants;
  std::list<Champ_Par*> champsNoeuds;
  std::vector<std::unique_ptr<Champ_Par>> champsPartition;
  // Cells of the Piece written by ecrireMaillage (master), -1 before: the
  // element arrays hold that many values, whatever rows the mesh stores
  // after its elements.
  int nbCellules = -1;
  // The entry ecrireCollection asked for (master), added by fermer.
  std::optional<vtu::EntreeCollection> collection;
};

void enregistreSortieVtu();
