#include "donnees/BaliseKWDC.h"

#include "utilitaires/LectureFlux.h"

#include <array>
#include <cctype>
#include <istream>
#include <ostream>

namespace mdf {

namespace {

// The sixteen characters of coded names, by value. None is a blank nor one of
// the kwd marks "{", "}", "=", ":" or ",".
constexpr char chiffres[] = "qKw3eRt7yUi0oPaZ";

// T: character code -> value of the character in coded names (0 for every
// character that does not belong to them).
constexpr std::array<unsigned char, 256> tableValeurs()
{
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 16; ++i) t[static_cast<unsigned char>(chiffres[i])] = static_cast<unsigned char>(i);
  return t;
}
constexpr std::array<unsigned char, 256> T = tableValeurs();

// C: shifts, taken in cycle by position.
constexpr std::array<unsigned char, 20> C = {5, 11, 2, 14, 7, 0, 9, 3, 12, 6, 15, 1, 8, 13, 4, 10, 2, 7, 11, 5};

int decalage(int p)
{
  const int i = ((p - 1) % 20 + 20) % 20;
  return 16 * C[static_cast<std::size_t>(i)];
}

}  // namespace

BaliseKWDC::~BaliseKWDC() = default;

unsigned char BaliseKWDC::decodePaire(unsigned char c1, unsigned char c2, int p)
{
  const int s = decalage(p);
  return static_cast<unsigned char>((16 * (T[c1] - s) + (T[c2] - s)) & 0xff);
}

void BaliseKWDC::decodeNom(std::string& texte)
{
  const std::size_t n = texte.size();
  for (std::size_t k = 0; 2 * k < n; ++k) {
    const unsigned char c1 = static_cast<unsigned char>(texte[2 * k]);
    const unsigned char c2 = 2 * k + 1 < n ? static_cast<unsigned char>(texte[2 * k + 1]) : 0;
    texte[k] = static_cast<char>(decodePaire(c1, c2, static_cast<int>(k + 1)));
  }
  texte.resize(n / 2);
}

// decodePaire gives (16 T[c1] + T[c2] - 17 s) mod 256, and 16 T[c1] + T[c2]
// runs over 0..255 once: each byte has exactly one pair.
std::string BaliseKWDC::codeNom(const std::string& nom)
{
  std::string code;
  code.reserve(2 * nom.size());
  for (std::size_t k = 0; k < nom.size(); ++k) {
    const int s = decalage(static_cast<int>(k + 1));
    const int v = (static_cast<unsigned char>(nom[k]) + 17 * s) & 0xff;
    code += chiffres[v >> 4];
    code += chiffres[v & 15];
  }
  return code;
}

char BaliseKWDC::premierCaractereNonCode(const std::string& texte)
{
  for (const char c : texte) {
    const auto u = static_cast<unsigned char>(c);
    if (!std::isspace(u) && (T[u] == 0 && c != chiffres[0])) return c;
  }
  return 0;
}

void BaliseKWDC::ouvre(std::ostream& flux, const std::string& n) { flux << '{' << codeNom(n) << '='; }

void BaliseKWDC::ouvreLien(std::ostream& flux, const std::string& n, const std::string&)
{
  flux << '{' << codeNom(n) << ':';
}

// The kwd reader; an opening tag's name is then taken again from the decoded
// bytes between "{" and the "=" or ":".
int BaliseKWDC::lit(std::istream& flux)
{
  if (!BaliseKWD::lit(flux)) return 0;
  if (fermante || fin <= debut) return 1;
  std::string octets(static_cast<std::size_t>(fin - debut - 1), '\0');
  flux.seekg(debut + 1);
  flux.read(octets.data(), static_cast<std::streamsize>(octets.size()));
  flux.seekg(fin + 1);
  decodeNom(octets);
  nom = premierMot(octets);
  return 1;
}

}  // namespace mdf
