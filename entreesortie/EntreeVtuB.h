#pragma once

// The binary VTU reader: reads back, on the master, the files of the binary
// VTU writer (SortieVtuB). Like the ASCII reader it follows that layout line
// by line: Parse records the mesh counts, the offset of every array named
// in the data sections (from the first of them: point, cell or user data)
// and the length of its encoded data,
// skipping the data without decoding them; each read opens the file, seeks
// to its array and decodes it. The mesh takes its dimension from the cells
// (vertices per cell less one), as the ASCII reader does, so a 2D mesh comes
// back 2D although its points carry a third coordinate; a point cloud keeps
// every coordinate written.
//
// A block's byte count must be what the mesh or the field needs and what the
// file holds: otherwise "Erreur : tableau <nom> incomplet dans <fichier>"
// (or the count's own message), status 1 on every process.

#include "entreesortie/Entree.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

class EntreeVtuB : public Entree
{
public:
  explicit EntreeVtuB(Exemplaire);
  EntreeVtuB();
  ~EntreeVtuB() override;

  Entree* creeSiNom(const std::string& nom) const override;
  // The element values 0 .. n-1, or the node values 1 .. n, every stored
  // component, from one Float64 block.
  int lireChampP0Binaire(Champ* champ) override;
  int lireChampP0Scalaire(Champ* champ) override;
  int lireChampP0Vecteur(Champ* champ) override;
  int lireChampP0Tenseur(Champ* champ) override;
  int lireChampP1Binaire(Champ* champ) override;
  int lireChampP1Scalaire(Champ* champ) override;
  int lireChampP1Vecteur(Champ* champ) override;
  int lireChampP1Tenseur(Champ* champ) override;
  // The one value, written as text.
  int lireChampP0CScalaire(Champ* champ) override;
  // The writer leaves these out: nothing to read.
  int lireChampP0CVecteur(Champ* champ) override;
  const std::string& donneExtension() const override;
  const std::string& donneType() const override;
  void Parse(int avecMaillage) override;
  using Entree::Lire;
  int Lire(Maillage* maillage) override;

  // Characters of each named array's encoded data (without the count), or 1
  // for a text array; entry i belongs to name i.
  const std::vector<std::uint32_t>& donneLongueursCodees() const { return longueursCodees; }

  static const std::string type;
  static const std::string extension;

private:
  // Reads the block at the stream's position into `octets`; it must hold
  // exactly `attendus` bytes. False with the fault recorded.
  bool litBloc(std::ifstream& flux, std::uint64_t attendus, const std::string& nomTableau,
               std::vector<unsigned char>& octets);
  // Reads the field's entities from its array, `nombre` of them from
  // `premier`, every component.
  int litChamp(Champ* champ, int premier, int nombre);

  std::vector<std::uint32_t> longueursCodees;
  std::streamoff tailleFichier = 0;
};

void enregistreEntreeVtuB();
