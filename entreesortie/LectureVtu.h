#pragma once

// Pieces of text both VTU readers take from the lines of a file.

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

}  // namespace vtu
