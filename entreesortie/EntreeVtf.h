#pragma once

// The VTF reader: reads back, on the master, the files of the VTF writer.
// Parse takes the mesh from node block 1 and element block 1 only (the
// blocks of geometres, written after the results, are not the mesh): the
// node count is the node lines of block 1, the element count the element
// lines before the empty line that ends block 1, and the element type line
// gives the vertices per element and the dimension (%BEAMS 2 and 1,
// %TRIANGLES 3 and 2, %TETRAHEDRONS 4 and 3). Each "*RESULTS" block is an
// array, named by the "%NAME" of the scalar or vector view that follows it
// (the geometry view's name is no array's). A field read seeks to its
// results block, echoes its four header lines on the standard output and
// reads its values: one per entity for a scalar, three (the first C kept)
// for a vector. Tensors are not in the format; constant fields stay as they
// are. A block that does not fit the field (other support, other dimension,
// another count of values) is a fault ("Erreur :", status 1 everywhere).

#include "entreesortie/Entree.h"

#include <fstream>
#include <string>

class EntreeVtf : public Entree
{
public:
  explicit EntreeVtf(Exemplaire);
  EntreeVtf();
  ~EntreeVtf() override;

  Entree* creeSiNom(const std::string& nom) const override;
  int lireChampP0Scalaire(Champ* champ) override;
  int lireChampP0Vecteur(Champ* champ) override;
  int lireChampP1Scalaire(Champ* champ) override;
  int lireChampP1Vecteur(Champ* champ) override;
  // Constant fields have no results block: nothing read; 1.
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
  int litResultat(Champ* champ, bool parNoeud, bool vecteur);
};

void enregistreEntreeVtf();
