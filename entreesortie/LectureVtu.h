#pragma once

// Pieces of text both VTU readers take from the lines of a file.

#include <istream>
#include <string>

namespace vtu {

// The non-negative integer that starts `texte` at `debut`; -1 when there is
// none or it does not fit an int.
long long entierA(const std::string& texte, std::string::size_type debut);
// Position just after the n-th double quote (from 1) at or after `debut`.
std::string::size_type apresGuillemet(const std::string& texte, int n, std::string::size_type debut = 0);
inline bool contient(const std::string& texte, const char* mot) { return texte.find(mot) != std::string::npos; }
// The text between the quotes that follow "Name" (the array name of a
// DataArray line); false when the line holds none.
bool nomTableau(const std::string& ligne, std::string& nom);

// Whether the file ends with its closing "</VTKFile>" (blanks after it
// allowed): a file cut short (a copy or a write stopped part way) lacks it,
// and its arrays after the cut would be taken as absent. Reads back from the
// end to the tag only, whatever the length of the blanks; the stream's
// position is put back at its start.
bool finitParVTKFile(std::istream& flux);

// For the nine values of a stored 3 x 3 tensor (row by row), the component
// of a field of c components each one fills (-1: dropped): a full tensor of
// 9 or 4, a symmetric one of 6 or 3 (upper triangle), a single value. Null
// for any other count, which the writers leave out.
const int* composantesTenseurLues(int c, bool symetrique);

}  // namespace vtu
