#pragma once

// The parallel VTU reader: reads back the pieces "<base>_<k>.vtu" that
// SortiePvtu writes, every process its own pieces, with no file read whole
// anywhere. Process r of P reads pieces r, r + P, r + 2P ...; with the mesh,
// the nodes its pieces own ("PartitionN" equal to the piece number, listed
// first) become its own nodes, piece after piece, and a ghost node is found
// on its owner piece by "PartitionN" and "NumeroN": the global node and
// element counts, their order and the values are those of the writing run,
// whatever the process count. Without the mesh there must be one piece per
// process, and each field's counts must match the piece's.
//
// Calling order, on every process: setNomFichier; Parse (collective);
// Lire(Partitionnement**) when Parse read the mesh (collective); Lire(VChamp*)
// per field (collective: the ghosts are updated). A fault found on any
// process (a piece or an array missing, a count the file cannot hold, an
// index outside the piece, pieces that disagree) ends the job on every
// process with "Erreur :" (or the reader's own message) and status 1.

#include "entreesortie/Entree.h"

#include <ios>
#include <string>
#include <vector>

class EntreePvtu : public Entree
{
public:
  explicit EntreePvtu(Exemplaire);
  EntreePvtu();
  ~EntreePvtu() override;

  Entree* creeSiNom(const std::string& nom) const override;
  const std::string& donneExtension() const override;
  const std::string& donneType() const override;
  void Parse(int avecMaillage) override;
  int Lire(VChamp* champ) override;
  int Lire(Champ* champ) override;
  int Lire(Partitionnement** partitionnement) override;
  // Refused: the mesh of this format is distributed.
  int Lire(Maillage* maillage) override;

  // What Parse found: pieces in the folder, and for this process its nodes
  // (the nodes its pieces own) and elements.
  int donneNbPieces() const { return nbPieces; }
  int donneNbNoeudsLocaux() const { return nbNoeudsLocaux; }
  int donneNbElementsLocaux() const { return nbElementsLocaux; }

  static const std::string type;
  static const std::string extension;

private:
  struct Piece
  {
    int numero = 0;
    std::string fichier;
    int nbPoints = 0;
    int nbCellules = 0;
    int nbPropres = 0;  // its first nbPropres points are its own
    int sommets = 0;    // vertices per cell, 0 without cells
    std::vector<double> coordonnees;  // 3 per point (with the mesh)
    std::vector<int> connectivite;    // sommets per cell, from 0 (with the mesh)
    std::vector<int> partitions;      // "PartitionN"
    std::vector<int> numeros;         // "NumeroN" (with the mesh)
    std::vector<std::string> noms;    // array names, in file order
    std::vector<std::streamoff> positions;  // the line each array starts at
  };

  // Scans one piece; false, the fault recorded, on any fault.
  bool parcourtPiece(Piece& piece, bool avecMaillage);
  // Collective: ends the job on every process when a fault is recorded on any.
  void partageErreurs() const;

  std::vector<Piece> pieces;  // this process's, in order
  std::vector<int> propresParPiece;  // every piece's own nodes
  std::vector<int> decalages;        // node offset of every piece on its reader
  int nbPieces = 0;
  int nbNoeudsLocaux = 0;
  int nbElementsLocaux = 0;
  int sommetsParElement = 0;
  bool maillageParcouru = false;
};

void enregistreEntreePvtu();
