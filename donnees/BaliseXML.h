#pragma once

#include "donnees/Balise.h"

#include <map>
#include <string>

namespace mdf {

// The XML syntax: every key is an element champs whose attribute cle holds
// the key name; an attribute lien makes it a link to the file named by its
// text. Every other element is read and skipped.
class BaliseXML : public Balise {
public:
  ~BaliseXML() override;

  void entete(std::ostream& flux) override;
  void pied(std::ostream& flux) override;
  void ferme(std::ostream& flux) override;
  void ouvre(std::ostream& flux, const std::string& nom) override;
  void ouvreLien(std::ostream& flux, const std::string& nom, const std::string& type) override;

  bool estChamp() const override { return nom == "champs"; }
  std::string donneCle() const override { return attribut("cle"); }
  bool estLien() const override { return !attribut("lien").empty(); }
  std::string donneLien() const override { return attribut("lien"); }

  int lit(std::istream& flux) override;
  std::ostream& affiche(std::ostream& flux) override;

  // Reads the text between "<" and ">": closing flag, element name and the
  // attributes written name="value" without blanks.
  void analyseBalise(const std::string& texte);
  void setAttribut(const std::string& cle, const std::string& valeur) { attributs[cle] = valeur; }
  std::string attribut(const std::string& cle) const;

  // Where the header says kwd.xsl and kwd.dtd are.
  static std::string repertoireXML();

private:
  std::map<std::string, std::string> attributs;
};

}  // namespace mdf
