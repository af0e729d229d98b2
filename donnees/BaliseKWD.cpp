#include "donnees/BaliseKWD.h"

#include "utilitaires/LectureFlux.h"

#include <cctype>
#include <istream>
#include <ostream>
#include <string>

namespace mdf {

namespace {
// Formatted extraction of one character (blanks skipped); 0 when none is left.
char lireCaractere(std::istream& flux)
{
  char c = 0;
  if (!(flux >> c)) c = 0;
  return c;
}
}  // namespace

BaliseKWD::~BaliseKWD() = default;

void BaliseKWD::entete(std::ostream&) {}
void BaliseKWD::pied(std::ostream&) {}
void BaliseKWD::ferme(std::ostream& flux) { flux << '}'; }
void BaliseKWD::ouvre(std::ostream& flux, const std::string& n) { flux << "{ " << n << '='; }
void BaliseKWD::ouvreLien(std::ostream& flux, const std::string& n, const std::string&)
{
  flux << "{ " << n << ':';
}

// Offsets are read positions of the stream. "Reading again" a tag after a
// skipped comment or an ignored "," is a loop here, so that no input can make
// the reader recurse deeply. Every loop also stops on a stream error (a read
// that fails never reaches the end of the input: a folder, a broken file).
int BaliseKWD::lit(std::istream& flux)
{
  debutInacheve = -1;
  virguleEntreChiffres = false;
  // (Only the very next read of the same stream may take it: a linked file
  // read in between has its own offsets.)
  const VirguleEnAttente attendue = enAttente;
  enAttente = VirguleEnAttente();
  for (;;) {
    if (flux.eof() || flux.fail()) return 0;
    char c = lireCaractere(flux);

    if (c == ',') {
      // A list continuation: the next value of the key named by the state.
      const std::int32_t position = static_cast<std::int32_t>(flux.tellg()) - 1;
      debut = fin = position;
      fermante = false;
      bool apresChiffre = false;
      if (attendue.flux == &flux && attendue.position == position)
        apresChiffre = attendue.apresChiffre;
      else if (position > 0) {
        // Seldom: no value ended at this comma (a blank, a brace or a comma
        // precedes it), or a linked file was read since.
        char avant = 0;
        flux.seekg(position - 1);
        apresChiffre = flux.get(avant) && std::isdigit(static_cast<unsigned char>(avant));
        flux.clear();
        flux.seekg(position + 1);
      }
      if (apresChiffre) {
        const int suivant = flux.peek();
        // (The end of the input is for the next read to meet.)
        if (suivant == std::char_traits<char>::eof()) flux.clear();
        virguleEntreChiffres = std::isdigit(suivant) != 0;
      }
      return 1;
    }

    // Free text between tags is skipped.
    while (flux && c != '{' && c != '}' && c != ',') c = lireCaractere(flux);
    if (flux.eof() || flux.fail()) return 0;
    const std::int32_t q = static_cast<std::int32_t>(flux.tellg());

    if (c == '}') {
      debut = fin = q - 1;
      fermante = true;
      --profondeur;
      return 1;
    }

    if (c == ',') {
      // After a closing tag a "," is ignored.
      if (fermante) continue;
      // Otherwise it ends the current value; it is read again next time, as
      // the start of the next value of the list. (Stepping back over the
      // byte before it tells whether a digit precedes it.)
      debut = fin = q - 1;
      fermante = true;
      char avant = 0;
      flux.seekg(q - 2);
      const bool relu = static_cast<bool>(flux.get(avant));
      if (!relu) flux.seekg(q - 1);
      enAttente = {&flux, q - 1, relu && std::isdigit(static_cast<unsigned char>(avant))};
      return 1;
    }

    // c is "{".
    fermante = false;
    char d = 0;
    do {
      d = lireCaractere(flux);
    } while (flux && d != ':' && d != '=' && d != '}');
    if (!flux) {
      debutInacheve = q - 1;
      return 0;
    }
    if (d == '}') continue;  // braces without a key: a comment
    const std::int32_t r = static_cast<std::int32_t>(flux.tellg());
    lien = (d == ':');
    debut = q - 1;
    fin = r - 1;
    std::string octets(static_cast<std::size_t>(r - 1 - q), '\0');
    flux.seekg(q);
    flux.read(octets.data(), static_cast<std::streamsize>(octets.size()));
    flux.seekg(r);
    if (!flux) return 0;
    nom = premierMot(octets);
    ++profondeur;
    return 1;
  }
}

std::ostream& BaliseKWD::affiche(std::ostream& flux)
{
  flux << "[ " << debut << ", " << fin << " ] <";
  if (fermante)
    flux << '}';
  else
    flux << "{ " << nom << ' ' << (lien ? ':' : '=');
  return flux;
}

}  // namespace mdf
