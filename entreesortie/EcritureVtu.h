#pragma once

// The XML pieces shared by the VTU writers (ASCII and binary differ only in
// how an array's values are encoded): indentation, header and closing lines,
// the Piece line, the cell description of a mesh, and the ".pvd" collection.

#include <functional>
#include <iosfwd>
#include <string>

class Maillage;

namespace vtu {

// Indentation level n: n copies of two blanks.
std::string indentation(int niveau);
// Writes the indentation of the level, the text and a line end.
void ecrisLigne(std::ostream& flux, int niveau, const std::string& texte);
// A name as an attribute value: field and file names come from data files,
// and a quote or "<" in them would break the XML.
std::string attribut(const std::string& nom);

// `<VTKFile type="UnstructuredGrid" ...>` and `<UnstructuredGrid>`.
void ecrisEntete(std::ostream& flux);
// `</Piece>`, `</UnstructuredGrid>`, `</VTKFile>`.
void ecrisFermeture(std::ostream& flux);
// `<Piece NumberOfPoints="n" NumberOfCells="c">` at level 2.
void ecrisPiece(std::ostream& flux, int nbPoints, int nbCellules);

// The cells a mesh is written as: its volume elements, or one vertex cell
// per node when it has none (a point cloud).
struct Cellules
{
  int nbCellules = 0;
  int sommetsParCellule = 0;
  int type = 0;         // VTK cell type of every cell
  bool nuage = false;   // vertex cells, cell k holding point k
};
Cellules decritCellules(const Maillage& maillage);
// VTK cell type of a simplex of m vertices: 3 segment, 5 triangle, 10
// tetrahedron (any other m).
int typeCellule(int nbSommets);
// Point indices (from 0) of cell k.
void sommetsCellule(const Maillage& maillage, const Cellules& cellules, int k, int* sommets);

// One DataArray of field values, at level 1: `nombre` entities from
// `premier`, `valeurs(i)` giving the stored components of entity i. Scalars
// write their first component; vectors three values (missing ones "0.0");
// tensors the 3 x 3 tensor row by row, from a full tensor of 9 or 4
// components (row by row), a symmetric one of 6 or 3 (upper triangle row by
// row) or a single value, a smaller tensor at the top left. False, nothing
// written, for a tensor of any other component count: an array without
// values would make the whole file unreadable.
enum class GenreTableau { Scalaire, Vecteur, Tenseur };
// For the nine values of the 3 x 3 tensor written row by row, the stored
// component of a field of c components each one takes (-1: a zero): a full
// tensor of 9 or 4 (row by row), a symmetric one of 6 or 3 (upper triangle,
// mirrored), a single value in the corner. Null for any other count.
const int* composantesTenseurEcrites(int c, bool symetrique);
struct DescriptionTableau
{
  std::string nom;
  GenreTableau genre = GenreTableau::Scalaire;
  int nbComposantes = 1;
  bool symetrique = false;
  bool surElements = false;
};
bool ecrisTableau(std::ostream& flux, const DescriptionTableau& tableau, int premier, int nombre,
                  const std::function<const double*(int)>& valeurs);

// The base name without its folder: the text after the last "/" or "\".
std::string nomSansDossier(const std::string& nom);

// An entry of the collection "<nom>.pvd": the file (without its folder) and
// its time. A writer keeps the one asked for until the file it names is in
// place, and adds it only then.
struct EntreeCollection
{
  std::string nom;
  double temps = 0.0;
  std::string fichier;
};

// Adds the entry (time, file) to the collection "<nom>.pvd", written by the
// caller's process only (the master): the previous entries are kept, a file
// of fewer than two lines starts a new collection. The time is written with
// 6 significant digits. The entry and the closing lines are written over the
// old closing lines in place, so that an output costs its own entry; a
// collection that lists the file already, does not end with its closing
// lines (blank lines after them are no part of the collection), or has more
// than one hard link, is written whole again. False, and the previous file
// kept, when the new one cannot be written.
// The entries of an earlier run stay: a run that restarts from nothing (no
// notesCalculRepris) and finds the collection listing outputs already says
// so at its first entry, in one "Attention :" line that names the
// collection and the count of those entries.
bool ajouteACollection(const std::string& nom, double temps, const std::string& fichier);
// The run continues an earlier one (a restart model has read that run's
// results): the entries its collections list are the series it goes on.
void notesCalculRepris();
// Drops the entries of `fichier` from "<nom>.pvd" (master), so that the
// collection lists no file that is about to be removed. True when nothing
// had to change (no collection, no entry) or the new file is in place; false,
// the previous file kept, when it cannot be written.
bool retireDeCollection(const std::string& nom, const std::string& fichier);

}  // namespace vtu
