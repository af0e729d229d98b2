#pragma once

// Prepares the smoothing of element (P0) fields into node (P1) fields by
// patch least squares: at every own node a Patch (from "Data.Patch") forms
// the local system of the two element layers around it, stored in three
// node fields (by position in "ChampSolution"): the matrix A (row-major,
// (n.ncomp)^2 components), the right-hand side B and the evaluation vectors
// E (n.ncomp components each, n = d + 1). In a parallel run every process
// also forms the depth-1 systems of its ghost nodes and sends them to the
// owners, which add them: each own node's system then covers the elements of
// every process around it. Solving A a = B and evaluating E . a is left to
// later models; the ghost copies take their owners' systems. A data file
// cannot declare node fields that wide: a result name that no field of the
// model bears becomes, at activation, an own node field of the system's size
// (found by name from then on).
//
// Keys of "Data.Patch" (required): "Type" (a registered patch, required),
// "NbChampParametre" and "ChampParametre" (three at least: the element
// centres, unread, the P0 field to smooth; the first one's mesh is the mesh
// of the patches), "NbChampSolution" (required, three at least) and
// "ChampSolution", "PatchSequentiel" (1: no ghost systems, no exchange), and
// the patch's own keys. The master prints four timing lines per resolution.

#include "modeles/ModeleDeChamps.h"

#include <memory>
#include <string>
#include <vector>

class Patch;

namespace KvPartitionnement {

class MaillageT;

class ModeleLissageP0P1 : public ModeleDeChamps
{
public:
  static constexpr const char* nomType = "ModeleLissageP0P1";

  explicit ModeleLissageP0P1(Exemplaire e);
  explicit ModeleLissageP0P1(ManagerDeFichier* bloc);
  ModeleLissageP0P1();
  ~ModeleLissageP0P1() override;

  const char* getType() const override { return nomType; }
  // The base's, then the patch sized on the model's mesh.
  void Activation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleLissageP0P1(b); }
  Modele* Clone() const override { return new ModeleLissageP0P1(); }

  // Adds at each own node the ghost systems (sA values of A, then sB of B)
  // that the other processes formed for it.
  void echangeSystemesRecouvrement(std::vector<Champ_Par*>& resultats, const MaillageT& m, int sA, int sB);

private:
  // Whether the block's Dependance.Champ or DependanceModifiable.Champ names
  // the field.
  bool nommeDansDependances(const std::string& champ) const;

  int d = 0;
  int nv = 0;
  int nbChampSolution = 0;
  int nbChampParametre = 0;
  std::vector<std::string> nomsSolutions;
  std::vector<std::string> nomsParametres;
  std::unique_ptr<ManagerDeFichier> blocPatch;
  std::unique_ptr<Patch> patch;
  int patchSequentiel = 0;
  // The result fields this model makes itself (see the constructor), sized
  // when it is activated.
  std::vector<Champ_Par*> resultatsPropres;
};

} // namespace KvPartitionnement

void enregistreModeleLissageP0P1();
