#pragma once

// The VTF writer: the whole mesh and the fields of one output, gathered on
// the master by the Sortie base, in one ASCII VTF 1.00 file "<base>.vtf".
// The mesh is node block 1 and element block 1; each element or node field
// is a results block (numbered from 1 in the file) on element block 1, named
// by a scalar or vector view block; constant fields go to user blocks; the
// geometry view lists the element blocks written. Each field is gathered and
// written as it arrives, so the master holds one gathered field at a time.
//
// EntreeVtf reads these files back, so reals are written with 17 significant
// digits (an exact round trip) unless the output model sets a precision or a
// format. Tensor fields have no VTF view: the base message, nothing written.
// The meshes of the output's geometres follow as node and element blocks 2,
// 3 ..., and the geometry view lists every element block written.

#include "entreesortie/Sortie.h"

#include <string>

class SortieVtf : public Sortie
{
public:
  explicit SortieVtf(Exemplaire);
  SortieVtf();
  ~SortieVtf() override;

  Sortie* creeSiNom(const std::string& nom) const override;
  int ecrireP0Scalaire(Champ* champ) override;
  int ecrireP0Vecteur(Champ* champ) override;
  int ecrireP1Scalaire(Champ* champ) override;
  int ecrireP1Vecteur(Champ* champ) override;
  int ecrireP0CScalaire(Champ* champ) override;
  int ecrireP0CVecteur(Champ* champ) override;
  const std::string& donneExtension() const override;
  const std::string& donneType() const override;
  // The base opening, then reals at full precision.
  int ouvrir(const std::string& base) override;
  // Master: "*VTF-1.00".
  int ecrireEntete() override;
  // Master: node block 1 and element block 1 (the volume elements; the
  // boundary-face rows a mesh stores after them are no VTF elements).
  int ecrireMaillage(Maillage* maillage) override;
  // Master: node block k and element block k of the mesh of an analytic
  // geometre's shape (its nodes in global coordinates): the mesh's boundary
  // faces when it has any (a shape's surface), else its elements. 1 when
  // written; 0 for a geometre without such a mesh, and on the other
  // processes.
  int ecrireGeometre(Geometre* geometre, int partie) override;
  // Master: the geometry view of the element blocks listed, when any.
  int ecrireGeometres(const std::vector<int>& parties) override;

  static const std::string type;
  static const std::string extension;

private:
  // One results block and its view: per element (entities 0 .. E-1) or per
  // node (1 .. N); scalars one value per entity, vectors three.
  int ecrireResultat(Champ* champ, bool parNoeud, bool vecteur);
  int ecrireUtilisateur(Champ* champ);

  int nbResultats = 0;
  int nbVuesScalaires = 0;
  int nbVuesVecteurs = 0;
  // Elements of element block 1 (master), -1 before the mesh: element
  // results hold that many values.
  int nbElementsEcrits = -1;
};

void enregistreSortieVtf();
