/*
 * Reads and writes keys as XML tags, holding the state of the tag read last. lit finds a "<",
 * gathers the bytes up to the ">" that ends the tag and hands them to analyseBalise, which resets
 * and refills the closing flag, the name, the attributes and the empty flag. donneCle, estLien and
 * the other queries answer from that state until the next lit. When writing, entete and pied
 * enclose the tags from ouvre, ouvreLien and ferme, and decode undoes what echappe did to
 * attribute values.
 */
#include "donnees/BaliseXML.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <utility>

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

bool estBlanc(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A code point in UTF-8; "" for none (0, a surrogate, beyond Unicode).
std::string utf8(unsigned long code)
{
  std::string r;
  // The empty result makes decode keep the reference as written.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return r;
  if (code < 0x80) {
    r += static_cast<char>(code);
  } else if (code < 0x800) {
    // For example 0xE9 gives the bytes C3 A9.
    r += static_cast<char>(0xC0 | (code >> 6));
    r += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    // For example 0x20AC gives the bytes E2 82 AC.
    r += static_cast<char>(0xE0 | (code >> 12));
    r += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    r += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    r += static_cast<char>(0xF0 | (code >> 18));
    r += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    r += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    r += static_cast<char>(0x80 | (code & 0x3F));
  }
  return r;
}

// What the reference "&ref;" stands for, or "" when it is none.
std::string reference(const std::string& ref)
{
  static const std::pair<const char*, char> nommees[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& [nomEntite, caractere] : nommees)
    if (ref == nomEntite) return std::string(1, caractere);
  if (ref.size() < 2 || ref[0] != '#') return std::string();
  const bool hexa = ref[1] == 'x';
  const std::string chiffres = ref.substr(hexa ? 2 : 1);
  // Seven digits, even hexadecimal, fit in an unsigned long, so stoul cannot overflow or throw
  // here. For example "#x41" leaves "41", read in base 16 as "A".
  if (chiffres.empty() || chiffres.size() > 7 ||
      chiffres.find_first_not_of(hexa ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
    return std::string();
  return utf8(std::stoul(chiffres, nullptr, hexa ? 16 : 10));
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
void BaliseXML::ouvre(std::ostream& flux, const std::string& n) { flux << "<champs cle=\"" << echappe(n) << "\">"; }
// An empty type would write lien="", which estLien reads back as no link; the save code passes
// "auto" when the link named no syntax.
void BaliseXML::ouvreLien(std::ostream& flux, const std::string& n, const std::string& type)
{
  flux << "<champs cle=\"" << echappe(n) << "\" lien=\"" << echappe(type) << "\">";
}

bool BaliseXML::admetTexte(const std::string& texte) const
{
  return texte.find_first_of("<&") == std::string::npos && texte.find("]]>") == std::string::npos;
}

std::string BaliseXML::echappe(const std::string& texte)
{
  std::string r;
  r.reserve(texte.size());
  for (const char c : texte) {
    switch (c) {
    case '&': r += "&amp;"; break;
    case '<': r += "&lt;"; break;
    case '>': r += "&gt;"; break;
    case '"': r += "&quot;"; break;
    case '\'': r += "&apos;"; break;
    default: r += c;
    }
  }
  return r;
}

std::string BaliseXML::decode(const std::string& texte)
{
  std::string r;
  r.reserve(texte.size());
  std::size_t i = 0;
  while (i < texte.size()) {
    // Decoded text is not scanned again: "&amp;lt;" gives "&lt;". When the reference is unknown,
    // just the "&" is copied and the scan resumes after it, so "&x&lt;" gives "&x<".
    const std::size_t pointVirgule = texte[i] == '&' ? texte.find(';', i) : std::string::npos;
    const std::string caractere =
        pointVirgule == std::string::npos ? std::string() : reference(texte.substr(i + 1, pointVirgule - i - 1));
    if (caractere.empty()) {
      r += texte[i++];
    } else {
      r += caractere;
      i = pointVirgule + 1;
    }
  }
  return r;
}

std::string BaliseXML::attribut(const std::string& cle) const
{
  // A missing attribute and an empty one give the same result.
  const auto trouve = attributs.find(cle);
  return trouve == attributs.end() ? std::string() : trouve->second;
}

// A tag runs from "<" to the first ">" outside a quoted attribute value. A
// comment ("<!--" to "-->") is skipped whole: it may hold ">" or tags.
int BaliseXML::lit(std::istream& flux)
{
  debutInacheve = -1;
  for (;;) {
    if (!flux || !avanceJusqua(flux, '<')) return 0;
    const std::int32_t q = static_cast<std::int32_t>(flux.tellg());
    std::string texte;
    char c = 0;
    char guillemet = 0;
    bool complet = false;
    bool commentaire = false;
    while (flux.get(c)) {
      texte += c;
      // Tested on the whole text, so it matches just after "<", and before quotes are tracked: an
      // apostrophe in a comment must not open a quoted value.
      if (texte == "!--") {
        commentaire = true;
        break;
      }
      if (guillemet) {
        if (c == guillemet) guillemet = 0;
      } else if (c == '"' || c == '\'') {
        guillemet = c;
      } else if (c == '>') {
        complet = true;
        break;
      }
    }
    if (commentaire) {
      // The dashes of "<!--" are not counted, so "<!-->" does not close itself.
      int tirets = 0;  // "-" read just before
      while (flux.get(c)) {
        if (c == '>' && tirets >= 2) break;
        tirets = c == '-' ? tirets + 1 : 0;
      }
      continue;
    }
    if (!complet) {
      // The attributes read so far name the key, for the message.
      analyseBalise(texte);
      if (estChamp() && !fermante) debutInacheve = q - 1;
      return 0;
    }
    texte.pop_back();
    const std::int32_t r = static_cast<std::int32_t>(flux.tellg());
    // Offsets of "<" and ">": "<kwd>" at offset 10 gives q = 11, r = 15, debut = 10 and fin = 14.
    // An element's text starts at fin + 1.
    debut = q - 1;
    fin = r - 1;
    analyseBalise(texte);
    return 1;
  }
}

void BaliseXML::analyseBalise(const std::string& texte)
{
  std::size_t i = 0;
  const std::size_t n = texte.size();
  const auto sauteBlancs = [&] {
    while (i < n && estBlanc(texte[i])) ++i;
  };
  const auto litNom = [&] {
    const std::size_t d = i;
    while (i < n && !estBlanc(texte[i]) && texte[i] != '=' && texte[i] != '/') ++i;
    return texte.substr(d, i - d);
  };
  // The same object serves tag after tag; a lien or cle left from the previous one would pass for
  // this tag's.
  fermante = false;
  vide = false;
  attributs.clear();
  sauteBlancs();
  if (i < n && texte[i] == '/') {
    fermante = true;
    ++i;
    sauteBlancs();
  }
  nom = litNom();
  while (i < n) {
    sauteBlancs();
    if (i >= n) break;
    if (texte[i] == '/') {
      // An empty element when nothing but blanks follows.
      ++i;
      sauteBlancs();
      vide = !fermante && i >= n;
      continue;
    }
    const std::string cle = litNom();
    // Blanks and "/" are dealt with above, so an empty name means "="; without the step forward
    // the loop would not end.
    if (cle.empty()) {
      ++i;  // a stray "="
      continue;
    }
    sauteBlancs();
    if (i >= n || texte[i] != '=') continue;
    ++i;
    sauteBlancs();
    // An unquoted value is dropped, and its text is then read as an attribute name.
    if (i >= n || (texte[i] != '"' && texte[i] != '\'')) continue;
    const char guillemet = texte[i++];
    const std::size_t finValeur = texte.find(guillemet, i);
    // Happens when the input ends inside a value; the attributes before it are kept.
    if (finValeur == std::string::npos) break;
    // A repeated attribute takes its last value.
    setAttribut(cle, decode(texte.substr(i, finValeur - i)));
    i = finValeur + 1;
  }
}

std::ostream& BaliseXML::affiche(std::ostream& flux)
{
  flux << '<';
  if (fermante) flux << '/';
  flux << nom;
  // Attributes come out in the map's order, sorted by name, not as the file had them.
  for (const auto& [cle, valeur] : attributs) flux << ' ' << cle << "=\"" << echappe(valeur) << '"';
  if (vide) flux << '/';
  flux << '>';
  return flux;
}

}  // namespace mdf
