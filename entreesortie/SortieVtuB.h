#pragma once

// The binary VTU writer: the whole mesh and the fields of one output,
// gathered on the master by the Sortie base, in one VTK XML unstructured-grid
// file "<base>.vtu" whose arrays are in VTK's "binary" format (raw
// little-endian values, Base64-encoded, each after its own encoded byte
// count; entreesortie/TableauBase64.h). Points and values are Float64,
// connectivity and offsets Int32, cell types UInt8; components are written as
// stored (a 2-component vector stays 2). Constant (P0C) scalars go to the
// UserData section as text with every digit.
//
// The fields arrive one by one in the model's order, each gathered and
// written at once, while the file wants each kind in one section: the master
// writes the point, cell and constant sections into three side files
// "<base>P1.vtu", "<base>P0.vtu", "<base>P0C.vtu" and appends them to the
// file when it closes. The side files are removed then, or by the destructor
// when the sequence stops early; one that cannot be created costs its
// section ("Attention :"). EntreeVtuB reads these files back.

#include "entreesortie/Sortie.h"

#include <array>
#include <fstream>
#include <string>

class SortieVtuB : public Sortie
{
public:
  explicit SortieVtuB(Exemplaire);
  SortieVtuB();
  // Removes the side files still there.
  ~SortieVtuB() override;

  Sortie* creeSiNom(const std::string& nom) const override;
  // Cell section, Float64.
  int ecrireP0Scalaire(Champ* champ) override;
  int ecrireP0Vecteur(Champ* champ) override;
  int ecrireP0Tenseur(Champ* champ) override;
  // Point section, Float64.
  int ecrireP1Scalaire(Champ* champ) override;
  int ecrireP1Vecteur(Champ* champ) override;
  int ecrireP1Tenseur(Champ* champ) override;
  // Constant section, text.
  int ecrireP0CScalaire(Champ* champ) override;
  const std::string& donneExtension() const override;
  const std::string& donneType() const override;
  // The base opening, then (master) the three side files with the first
  // line of their section.
  int ouvrir(const std::string& base) override;
  // Master: the sections appended to the file, then its closing lines; the
  // base then completes the file.
  int fermer() override;
  int ecrireEntete() override;
  // Master: Piece line, points and cells.
  int ecrireMaillage(Maillage* maillage) override;

  static const std::string type;
  static const std::string extension;

private:
  // In the order they are appended to the file.
  enum Section { Points, Cellules, Constantes, nbSections };
  struct FichierSection {
    std::string nom;
    std::fstream flux;
  };
  // One Float64 array of the field's entities (from `premier`, `nombre` of
  // them, every stored component) into a section.
  int ecrireTableau(Champ* champ, Section section, int premier, int nombre);
  // Writes the encoded array after its header; an array past the 32-bit
  // count of the format ends the run.
  void ecrisDonnees(std::ostream& flux, const void* octets, std::size_t nbOctets, const char* nomTableau);
  void supprimeSections();

  std::array<FichierSection, nbSections> sections;
  // The mesh written has no element (a point cloud, one vertex cell per
  // node): element fields have no value for its cells and are left out.
  bool sansElements = false;
};

void enregistreSortieVtuB();
