#pragma once

#include "donnees/Balise.h"

#include <map>
#include <string>

namespace mdf {

// The XML syntax: every key is an element champs whose attribute cle holds
// the key name; an attribute lien makes it a link to the file named by its
// text. Every other element, comments included, is read and skipped.
//
// Attributes are read as XML writes them: blanks allowed round "=", single or
// double quotes, the five named entities and character references decoded.
// Element text (a value) is taken byte for byte from the file: the writer
// refuses values that XML would have to escape (see kwd.dtd).
class BaliseXML : public Balise {
public:
  ~BaliseXML() override;

  void entete(std::ostream& flux) override;
  void pied(std::ostream& flux) override;
  void ferme(std::ostream& flux) override;
  void ouvre(std::ostream& flux, const std::string& nom) override;
  void ouvreLien(std::ostream& flux, const std::string& nom, const std::string& type) override;

  bool estChamp() const override { return nom == "champs"; }
  bool estVide() const override { return vide; }
  // No "<" or "&" (they would have to be escaped, and values are read back
  // byte for byte), nor "]]>".
  bool admetTexte(const std::string& texte) const override;
  std::string donneCle() const override { return attribut("cle"); }
  bool estLien() const override { return !attribut("lien").empty(); }
  std::string donneLien() const override { return attribut("lien"); }

  int lit(std::istream& flux) override;
  // An opening "champs" tag the input ended in (no ">"): its key would be
  // dropped, so the reader refuses the file.
  std::int32_t donneDebutInacheve() const override { return debutInacheve; }
  std::ostream& affiche(std::ostream& flux) override;

  // Reads the text between "<" and ">": closing flag, element name, the
  // attributes and the closing "/" of an empty element.
  void analyseBalise(const std::string& texte);
  // The text with "&", "<", ">", '"' and "'" escaped, for an attribute value.
  static std::string echappe(const std::string& texte);
  // Attribute text with its entities and character references decoded (an
  // unknown or malformed one is kept as written).
  static std::string decode(const std::string& texte);
  void setAttribut(const std::string& cle, const std::string& valeur) { attributs[cle] = valeur; }
  std::string attribut(const std::string& cle) const;

  // Where the header says kwd.xsl and kwd.dtd are.
  static std::string repertoireXML();

private:
  std::map<std::string, std::string> attributs;
  bool vide = false;
  std::int32_t debutInacheve = -1;
};

}  // namespace mdf
