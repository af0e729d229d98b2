#include "donnees/BaliseXML.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

#ifndef NUV_REPERTOIRE_XML
#define NUV_REPERTOIRE_XML "utilitaires/xml"
#endif

namespace mdf {

namespace {

// Formatted extraction of characters (blanks skipped) until `cible`; false at
// the end of the input.
bool avanceJusqua(std::istream& flux, char cible)
{
  char c = 0;
  while (flux >> c)
    if (c == cible) return true;
  return false;
}

std::vector<std::string> mots(const std::string& texte)
{
  const char* blancs = " \t\r\n";
  std::vector<std::string> resultat;
  std::size_t i = texte.find_first_not_of(blancs);
  while (i != std::string::npos) {
    const std::size_t j = texte.find_first_of(blancs, i);
    resultat.push_back(texte.substr(i, j == std::string::npos ? std::string::npos : j - i));
    i = j == std::string::npos ? j : texte.find_first_not_of(blancs, j);
  }
  return resultat;
}

}  // namespace

BaliseXML::~BaliseXML() = default;

std::string BaliseXML::repertoireXML()
{
  std::string r = NUV_REPERTOIRE_XML;
  if (!r.empty() && r.back() != '/') r += '/';
  return r;
}

void BaliseXML::entete(std::ostream& flux)
{
  const std::string r = repertoireXML();
  flux << "<?xml version=\"1.0\"?>\n"
       << "<?xml-stylesheet type=\"text/xsl\" href=\"" << r << "kwd.xsl\" ?>\n"
       << "<!DOCTYPE kwd SYSTEM \"" << r << "kwd.dtd\">\n"
       << "\n"
       << "<kwd>\n";
}

void BaliseXML::pied(std::ostream& flux) { flux << "</kwd>\n"; }
void BaliseXML::ferme(std::ostream& flux) { flux << "</champs>"; }
void BaliseXML::ouvre(std::ostream& flux, const std::string& n) { flux << "<champs cle=\"" << n << "\">"; }
void BaliseXML::ouvreLien(std::ostream& flux, const std::string& n, const std::string& type)
{
  flux << "<champs cle=\"" << n << "\" lien=\"" << type << "\">";
}

std::string BaliseXML::attribut(const std::string& cle) const
{
  const auto trouve = attributs.find(cle);
  return trouve == attributs.end() ? std::string() : trouve->second;
}

int BaliseXML::lit(std::istream& flux)
{
  if (!flux || !avanceJusqua(flux, '<')) return 0;
  const std::int32_t q = static_cast<std::int32_t>(flux.tellg());
  if (!avanceJusqua(flux, '>')) return 0;
  const std::int32_t r = static_cast<std::int32_t>(flux.tellg());
  debut = q - 1;
  fin = r - 1;
  std::string texte(static_cast<std::size_t>(r - 1 - q), '\0');
  flux.seekg(q);
  flux.read(texte.data(), static_cast<std::streamsize>(texte.size()));
  flux.seekg(r);
  analyseBalise(texte);
  return 1;
}

void BaliseXML::analyseBalise(const std::string& texte)
{
  const std::vector<std::string> m = mots(texte);
  std::size_t suivant = 1;
  fermante = false;
  nom.clear();
  if (!m.empty()) {
    if (m[0][0] == '/') {
      fermante = true;
      if (m[0].size() > 1) {
        nom = m[0].substr(1);
      } else if (m.size() > 1) {
        nom = m[1];
        suivant = 2;
      }
    } else {
      nom = m[0];
    }
  }
  attributs.clear();
  for (std::size_t i = suivant; i < m.size(); ++i) {
    const std::string& mot = m[i];
    const std::size_t egal = mot.find('=');
    // name="value": a quote right after the first "=" and another closing the token.
    if (egal == std::string::npos || egal + 2 >= mot.size() || mot[egal + 1] != '"' || mot.back() != '"') continue;
    setAttribut(mot.substr(0, egal), mot.substr(egal + 2, mot.size() - egal - 3));
  }
}

std::ostream& BaliseXML::affiche(std::ostream& flux)
{
  flux << '<';
  if (fermante) flux << '/';
  flux << nom;
  for (const auto& [cle, valeur] : attributs) flux << ' ' << cle << "=\"" << valeur << '"';
  flux << '>';
  return flux;
}

}  // namespace mdf
