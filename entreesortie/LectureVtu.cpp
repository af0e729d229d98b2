/*
 * Takes numbers and quoted names out of VTU lines, maps stored tensors to field components and
 * checks a file's closing tag. The text helpers work in a chain: apresGuillemet gives a position,
 * and entierA or nomTableau reads from there. A failed search travels on as npos, so a caller need
 * test only the final answer.
 */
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
  // The closing tag, then blanks of any length (an editor or a script may
  // add them): the blanks are passed over from the end, a block at a time.
  auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::string bloc;
  std::streamoff bout = taille;  // bytes before the last non-blank one, + 1
  bool lu = true, trouve = false;
  while (bout > 0 && lu && !trouve) {
    const std::streamoff lus = std::min<std::streamoff>(bout, 4096);
    bloc.assign(static_cast<std::size_t>(lus), '\0');
    flux.seekg(bout - lus);
    flux.read(&bloc[0], lus);
    lu = flux.gcount() == lus;
    std::streamoff k = lus;
    while (k > 0 && blanc(bloc[static_cast<std::size_t>(k - 1)])) --k;
    trouve = k > 0;
    // For 5000 bytes ending in 4500 blanks, the first pass finds 4096 blanks and leaves bout at
    // 904; the second stops at k = 500, and bout becomes 500.
    bout -= lus - k;
  }
  const std::streamoff longueur = static_cast<std::streamoff>(fermeture.size());
  std::string fin;
  if (lu && trouve && bout >= longueur) {
    fin.assign(fermeture.size(), '\0');
    flux.seekg(bout - longueur);
    flux.read(&fin[0], longueur);
    lu = flux.gcount() == longueur;
  }
  flux.clear();
  flux.seekg(0);
  return lu && fin == fermeture;
}

long long entierA(const std::string& texte, std::string::size_type debut)
{
  if (debut == std::string::npos || debut >= texte.size()) return -1;
  const char* d = texte.c_str() + debut;
  char* fin = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an older error would look
  // like a failure here.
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
  // Value v sits at row v / 3, column v % 3. Value 4 is thus (1, 1): component 3 in plein4 and
  // sym6, but 2 in sym3, which stores no third column.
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
