#pragma once

// Runs a patch operation (OperationSurPatch) on the patch of every own node
// of the mesh and, in a parallel run, on the depth-1 patch of every ghost
// node, whose partial results are added at the owners.
//
// Keys of "Data.OperationPatch" (required): "Type" (a registered operation,
// required), "NbChampParametre" (at least 1) and "ChampParametre" (taken from
// Dependance.Champ; the first one's mesh is the mesh of the patches),
// "NbChampSolution" (required) and "ChampSolution" (own, modifiable or
// inherited node fields), "Boucle", "Profondeur" (default 1), "PatchSequentiel"
// (1: no ghost patches, no exchange) and "SimplexSolveurFonctionnel" (the
// functional of OSP_SSF, with its own field keys).
//
// "Boucle" (exact word):
//   "Tout"       every own node gets a patch, boundary nodes one that goes on
//                through the ghost nodes; every own node takes the rows of
//                the other processes;
//   "Frontiere"  only boundary nodes get a patch (through the ghosts) and
//                take the rows; the others get calculeSansPatch;
//   other        only interior nodes get a patch and take the rows; boundary
//                nodes get calculeSansPatch.
// The boundary nodes are the own vertices of the mesh's appended boundary
// faces (none before the mesh has its node adjacency).
//
// The ghost entries of the solution fields are cleared before the ghost
// patches, so that a row carries this process's part only (OSP_SSF adds to
// what an entry holds); after the exchange they take their owners' values. The master prints four timing lines at every resolution.

#include "modeles/ModeleDeChamps.h"

#include <memory>
#include <string>
#include <vector>

class OperationSurPatch;
namespace nuv {
class SimplexSolveurFonctionnel;
}

namespace KvPartitionnement {

class MaillageT;

class ModeleOperationSurPatch : public ModeleDeChamps
{
public:
  static constexpr const char* nomType = "ModeleOperationSurPatch";

  explicit ModeleOperationSurPatch(Exemplaire e);
  explicit ModeleOperationSurPatch(ManagerDeFichier* bloc);
  ModeleOperationSurPatch();
  ~ModeleOperationSurPatch() override;

  const char* getType() const override { return nomType; }
  // The base's, then the operation sized on the model's mesh.
  void Activation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleOperationSurPatch(b); }
  Modele* Clone() const override { return new ModeleOperationSurPatch(); }

  // Adds at each own node of the selection the rows of the solution fields
  // that other processes formed at their ghost copies.
  void echangeValeursRecouvrement(std::vector<Champ_Par*>& solutions, const MaillageT& m,
                                  const std::vector<char>& selection);

private:
  enum Boucle { Tout, Frontiere, Interieur };

  int nbChampParametre = 0;
  int nbChampSolution = 0;
  std::vector<std::string> nomsParametres;
  std::vector<std::string> nomsSolutions;
  int nbChampParametreFonctionnel = 0;
  int nbChampSolutionFonctionnel = 0;
  std::vector<std::string> nomsParametresFonctionnel;
  std::vector<std::string> nomsSolutionsFonctionnel;
  std::string boucle = "Tout";
  int profondeur = 1;
  int patchSequentiel = 0;
  // Sub-blocks of the model's block, read by the operation and the functional.
  std::unique_ptr<ManagerDeFichier> blocOperation;
  std::unique_ptr<ManagerDeFichier> blocFonctionnel;
  std::unique_ptr<nuv::SimplexSolveurFonctionnel> fonctionnel;
  std::unique_ptr<OperationSurPatch> operation;
};

} // namespace KvPartitionnement

void enregistreModeleOperationSurPatch();
