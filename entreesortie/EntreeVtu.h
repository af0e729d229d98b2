#pragma once

// The ASCII VTU reader: reads back, on the master, the files of the ASCII
// VTU writer. It works line by line on that layout (it is not a general XML
// reader): Parse records the mesh counts and the byte offset of every array
// named after the first "PointData" line; each read opens the file, seeks to
// its array and reads the values with stream extraction. Every count is
// checked against what the file can hold before it sizes anything, and every
// group of reads is checked: a short block, a node index out of range or a
// missing array is a fault ("Erreur :", status 1 on every process).

#include "entreesortie/Entree.h"

#include <fstream>
#include <string>

class EntreeVtu : public Entree
{
public:
  explicit EntreeVtu(Exemplaire);
  EntreeVtu();
  ~EntreeVtu() override;

  Entree* creeSiNom(const std::string& nom) const override;
  int lireChampP0Scalaire(Champ* champ) override;
  int lireChampP0Vecteur(Champ* champ) override;
  int lireChampP0Tenseur(Champ* champ) override;
  int lireChampP0TenseurSym(Champ* champ) override;
  int lireChampP1Scalaire(Champ* champ) override;
  int lireChampP1Vecteur(Champ* champ) override;
  int lireChampP1Tenseur(Champ* champ) override;
  int lireChampP1TenseurSym(Champ* champ) override;
  int lireChampP0CScalaire(Champ* champ) override;
  int lireChampP0CVecteur(Champ* champ) override;
  const std::string& donneExtension() const override;
  const std::string& donneType() const override;
  void Parse(int avecMaillage) override;
  using Entree::Lire;
  int Lire(Maillage* maillage) override;

  static const std::string type;
  static const std::string extension;

private:
  // The entity range read: elements 0 .. n-1, nodes 1 .. n, one block.
  enum class Support { Elements, Noeuds, Constant };
  // Opens the file at the array of the field and drops its header line;
  // false (fault recorded) when the file or the array is missing.
  bool ouvreTableau(const Champ& champ, std::ifstream& flux);
  // Reads the field's entities, `parEntite` values each from the file;
  // value k of an entity goes to component `composantes[k]`, or is dropped
  // when that is -1.
  int litValeurs(Champ* champ, Support support, int parEntite, const int* composantes);
  int litVecteur(Champ* champ, Support support);
  int litTenseur(Champ* champ, Support support, bool symetrique);
  // Size of the file in bytes (master), the bound of every count.
  std::streamoff tailleFichier = 0;
};

void enregistreEntreeVtu();
