#pragma once

// The legacy VTK writer: the whole mesh and the fields of one output,
// gathered on the master by the Sortie base, in one ASCII legacy VTK 2.0 file
// "<base>.vtk" (an unstructured grid), for display only: nothing reads it
// back, so reals keep the stream's 6 significant digits unless the output
// model sets a precision or a format.
//
// The format wants all point data in one block and all cell data in another,
// after the cells, while the fields arrive in the model's order: the writer
// records them (not owned; they must live until ecrireDonnees) and, in
// ecrireDonnees, gathers and writes the node fields, then the element
// fields, one at a time. Constant fields have no place in the format (the
// base message); a tensor of a component count the 3 x 3 layout does not
// hold is left out with "Attention :", since an empty TENSORS block would
// make the whole file unreadable.

#include "entreesortie/Sortie.h"

#include <memory>
#include <string>
#include <vector>

class SortieVtk : public Sortie
{
public:
  explicit SortieVtk(Exemplaire);
  SortieVtk();
  ~SortieVtk() override;

  Sortie* creeSiNom(const std::string& nom) const override;
  // Per-type writers of a gathered field, reached from ecrireDonnees: the
  // node fields in the point section, the element fields in the cell one.
  int ecrireP0Scalaire(Champ* champ) override;
  int ecrireP0Vecteur(Champ* champ) override;
  int ecrireP0Tenseur(Champ* champ) override;
  int ecrireP0TenseurSym(Champ* champ) override;
  int ecrireP1Scalaire(Champ* champ) override;
  int ecrireP1Vecteur(Champ* champ) override;
  int ecrireP1Tenseur(Champ* champ) override;
  int ecrireP1TenseurSym(Champ* champ) override;
  const std::string& donneExtension() const override;
  const std::string& donneType() const override;
  // Releases the partition fields and the lists (not the recorded fields),
  // then the base completes the file.
  int fermer() override;
  // Master: the version line, the base name as title, "ASCII".
  int ecrireEntete() override;
  // Collective: the point section, then the cell section.
  int ecrireDonnees() override;
  // Records a node or element field; a constant one draws the base message.
  // Null ignored; 0.
  int ecrireChampPar(Champ_Par* champ) override;
  // The mesh as the base writes it; the partition and numbering fields are
  // kept and recorded, so they head their sections.
  int ecrirePartition(Partitionnement* partitionnement, int partition, int numerotation) override;
  // Master: the DATASET block (points, cells, cell types).
  int ecrireMaillage(Maillage* maillage) override;

  static const std::string type;
  static const std::string extension;

private:
  // The header of the section ("POINT_DATA n" or "CELL_DATA e") before its
  // first array, then the first entity and the count of the field's array.
  struct Entites {
    int premier;
    int nombre;
  };
  Entites ouvreSection(const Champ& champ, bool noeuds);
  int ecrireScalaires(Champ* champ, bool noeuds);
  int ecrireVecteurs(Champ* champ, bool noeuds);
  int ecrireTenseurs(Champ* champ, bool noeuds, bool symetrique);

  std::vector<Champ_Par*> champsNoeuds;
  std::vector<Champ_Par*> champsElements;
  std::vector<std::unique_ptr<Champ_Par>> champsPartition;
  // Cells of the DATASET block (master): the element arrays hold that many
  // values, whatever rows the mesh stores after its elements; 0 for a point
  // cloud, which has no element; -1 before the mesh.
  int nbCellules = -1;
  bool sectionPoints = false;
  bool sectionCellules = false;
};

void enregistreSortieVtk();
