#pragma once

// The ".in3" result file: a block file whose blocks hold a tetrahedral mesh
// with its triangular boundary faces, nodal and element fields and the
// restart values of a run.
//
//   .DIMENSIONS        NBELT=E, NBFAC=F, NBNOE=N                (no data)
//   .DESCRIPTION_ELT   DIM=3, NEL=4, then a second one DIM=2, NEL=3
//   .INFO              REMESHING=1
//   .POSITIONS         DIM=3, NBVAL=N, TYPE=RE8      x, y, z of nodes 1..N
//   .CONNECTIONS       DIM=5, NBVAL=E, TYPE=3D       per element 1, 4 nodes
//   .CONNECTIONS       DIM=4, NBVAL=F, TYPE=2D       per face 1, 3 nodes
//   .VALNOE            DIM=C, NBVAL=N, NOM, NOM_F3, TYPE=RE8 [, UNITS, VETAT,
//                      CACHE]                        nodes 1..N, C values each
//   .VALELTVOL         the same, NBVAL=(C+1)E        per element 1.0, C values
//   .SYMETRIES         the bare item .SYMETRIES      4 reals
//   .RESTART           one of DT, Filling, INC, TEMPS
//   .COMMENT           "Time: ... s - Inc: ..."      (bytes)
//
// Node numbers count from 1. NOM is the field's name before its first "@",
// UNITS what follows it, NOM_F3 the upper-case name, "@" part included.
// A symmetric tensor gathered as nine components is written as six, in the
// order xx, yy, zz, xy, yz, xz.
//
// The read operations check every count of the file against what the mesh
// or field receiving it holds; a mismatch is kept as a message (donneErreur)
// for the reader to report.

#include "entreesortie/in3/ZelResultFile.h"

#include <cstdint>
#include <string>

class Champ;
class Maillage;

class NuvFichierIn3 : public ZelResultFile
{
public:
  NuvFichierIn3() = default;

  // --- Writing ---------------------------------------------------------------
  // ".DIMENSIONS", then the two ".DESCRIPTION_ELT", each only when the one
  // before was written; true when all three were.
  bool ecrireDimensions(int nbNoeuds, int nbElements, int nbFaces);
  // ".INFO" with REMESHING=1.
  bool ecrireInfo();
  bool ecrirePositions(int nbNoeuds, const double* coordonnees);
  bool ecrireElements(int nbElements, const std::int32_t* sommets);
  bool ecrireFaces(int nbFaces, const std::int32_t* sommets);
  // One field block (".VALNOE", ".VALELTVOL" or ".SYMETRIES"); `symetrique`:
  // a P0 tensor gathered as nine components from a symmetric one. False,
  // nothing written, for a field without values, on another support, or a
  // "Symetrie" field with fewer than four values.
  bool ecrireChamp(Champ* champ, bool symetrique);

  // --- Reading (file open for reading) -----------------------------------------
  // N, E, F from the first ".DIMENSIONS", vertices per element and dimension
  // from the first ".DESCRIPTION_ELT"; false at the first missing block or
  // item (the counts before it are set).
  bool lireDimensions(int& nbNoeuds, int& nbElements, int& nbFaces, int& nbSommets, int& dimension);
  // Sizes and fills the mesh: N nodes, E element rows then F face rows (the
  // three vertices followed by 0). False, with a message, when the file has
  // no tetrahedral mesh, a count does not fit its block or the file, or a
  // vertex is not one of the N nodes.
  bool lireMaillage(Maillage* maillage);
  // The field's values from the block whose NOM or NOM_F3 is its upper-case
  // name; false when there is none (no message) or when the block does not
  // hold the field's values (message).
  bool lireChamp(Champ* champ);

  // The refusal of mesh counts that the open file cannot hold (each value
  // takes its bytes), or of a mesh that is not of tetrahedra; empty when
  // they fit.
  std::string refusComptes(std::int64_t nbNoeuds, std::int64_t nbElements, std::int64_t nbFaces) const;
  std::string refusForme(int nbSommets, int dimension) const;

  // The last read fault, empty when none.
  const std::string& donneErreur() const { return erreur; }

  static const std::string blocDimensions, blocDescription, blocInfo, blocPositions, blocConnexions, blocValNoe,
      blocValElt, blocSymetries, blocReprise, blocCommentaire;

private:
  // Decodes the block into `attendu` values at `cible`, after checking that
  // it holds exactly that many (message otherwise).
  bool decodeReels(const ZelResultBlock* bloc, double* cible, std::int64_t attendu, int saut);
  bool decodeEntiers(const ZelResultBlock* bloc, std::int32_t* cible, std::int64_t attendu, int saut);
  bool compteInvalide(const ZelResultBlock& bloc, std::int64_t lu, std::int64_t attendu);
  bool refuse(const std::string& message);

  std::string erreur;
};
