#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace mdf {

// A data-file syntax: reads the tags of one file format one at a time and
// writes tags back. It keeps the state of the tag last read, which carries
// over from one `lit` to the next (a kwd list continuation takes its name
// from it), so one object serves one reading at a time.
class Balise {
public:
  Balise() = default;
  Balise(const Balise&) = delete;
  Balise& operator=(const Balise&) = delete;
  virtual ~Balise();

  // Writers.
  virtual void entete(std::ostream& flux) = 0;
  virtual void pied(std::ostream& flux) = 0;
  virtual void ferme(std::ostream& flux) = 0;
  virtual void ouvre(std::ostream& flux, const std::string& nom) = 0;
  virtual void ouvreLien(std::ostream& flux, const std::string& nom, const std::string& type) = 0;

  // State of the tag last read. Offsets are read positions of the stream:
  // `debut` the tag's first byte, `fin` its last byte.
  virtual void setDebut(std::int32_t d);
  virtual void setFin(std::int32_t f);
  virtual void setFermante(bool f);
  virtual bool estChamp() const = 0;
  virtual std::string donneCle() const = 0;
  virtual bool estFermante() const;
  // An opening tag that closes itself (XML "<champs cle=\"A\"/>"): a key
  // with an empty value and no children.
  virtual bool estVide() const;
  virtual bool estLien() const = 0;
  virtual std::string donneLien() const = 0;
  virtual std::int32_t donneDebut() const;
  virtual std::int32_t donneFin() const;
  virtual void reserve(int, int);
  virtual bool nomsCodes() const;

  // Whether a value's text may be written in this syntax as it is (the
  // writers copy values byte for byte).
  virtual bool admetTexte(const std::string& texte) const;
  // Reads the next tag: 1 when a tag was read, 0 at the end of the input.
  virtual int lit(std::istream& flux) = 0;
  // After a `lit` that gave 0: the offset of an opening tag the input ended
  // in (a "{" never followed by "=", ":" or "}"), else -1.
  virtual std::int32_t donneDebutInacheve() const;
  // Braces opened less braces closed so far, for a syntax whose values can
  // be continued by a mark that is no brace (kwd: ","): the tags may then
  // end the input open while the braces are balanced. -1: the tags alone
  // tell.
  virtual int donneProfondeur() const;
  // After a `lit` that read a list continuation: whether its "," is glued
  // between two digits ("100,5"), most often a decimal comma.
  virtual bool estVirguleEntreChiffres() const { return false; }
  // Debug print of the current tag.
  virtual std::ostream& affiche(std::ostream& flux);

  void setNom(const std::string& n) { nom = n; }

protected:
  bool fermante = false;
  std::int32_t debut = 0;
  std::int32_t fin = 0;
  std::string nom;
};

}  // namespace mdf
