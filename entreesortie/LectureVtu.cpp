#include "entreesortie/LectureVtu.h"

#include "donnees/BaliseXML.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>

namespace vtu {

bool finitParVTKFile(std::istream& flux)
{
  static const std::string fermeture = "</VTKFile>";
  flux.clear();
  flux.seekg(0, std::ios::end);
  const std::streamoff taille = flux.tellg();
  if (taille < 0) return false;
  // The closing tag and a few blank lines after it.
  const std::streamoff lus = std::min<std::streamoff>(taille, 256);
  std::string fin(static_cast<std::size_t>(lus), '\0');
  flux.seekg(taille - lus);
  flux.read(&fin[0], lus);
  const bool lu = flux.gcount() == lus;
  flux.clear();
  flux.seekg(0);
  if (!lu) return false;
  const std::string::size_type dernier = fin.find_last_not_of(" \t\r\n");
  return dernier != std::string::npos && dernier + 1 >= fermeture.size() &&
         fin.compare(dernier + 1 - fermeture.size(), fermeture.size(), fermeture) == 0;
}

long long entierA(const std::string& texte, std::string::size_type debut)
{
  if (debut == std::string::npos || debut >= texte.size()) return -1;
  const char* d = texte.c_str() + debut;
  char* fin = nullptr;
  errno = 0;
  const long long v = std::strtoll(d, &fin, 10);
  if (fin == d || errno != 0 || v < 0 || v > std::numeric_limits<int>::max()) return -1;
  return v;
}

std::string::size_type apresGuillemet(const std::string& texte, int n, std::string::size_type debut)
{
  std::string::size_type p = debut;
  for (int i = 0; i < n; ++i) {
    p = texte.find('"', p);
    if (p == std::string::npos) return p;
    ++p;
  }
  return p;
}

bool nomTableau(const std::string& ligne, std::string& nom)
{
  const std::string::size_type debut = apresGuillemet(ligne, 1, ligne.find("Name"));
  const std::string::size_type fin = debut == std::string::npos ? debut : ligne.find('"', debut);
  if (fin == std::string::npos) return false;
  nom = mdf::BaliseXML::decode(ligne.substr(debut, fin - debut));
  return true;
}

const int* composantesTenseurLues(int c, bool symetrique)
{
  static const int plein9[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  static const int plein4[9] = {0, 1, -1, 2, 3, -1, -1, -1, -1};
  static const int sym6[9] = {0, 1, 2, -1, 3, 4, -1, -1, 5};
  static const int sym3[9] = {0, 1, -1, -1, 2, -1, -1, -1, -1};
  static const int un[9] = {0, -1, -1, -1, -1, -1, -1, -1, -1};
  if (c == 1) return un;
  if (!symetrique && c == 9) return plein9;
  if (!symetrique && c == 4) return plein4;
  if (symetrique && c == 6) return sym6;
  if (symetrique && c == 3) return sym3;
  return nullptr;
}

}  // namespace vtu
