#pragma once

#include <cstddef>
#include <ios>
#include <iosfwd>
#include <string>
#include <vector>

namespace KvPartitionnement {

// One entry of a keyed container file: its name as read (with its final "="
// for an inline value or ":" for a reference to another file), the referenced
// file ("" for an inline entry), and the byte offsets just after the name
// (debut) and just after the block's closing separator (fin).
class Objet
{
public:
  Objet() = default;
  Objet(const std::string& nom, const std::string& nomFichier, std::streamoff debut, std::streamoff fin);
  virtual ~Objet() = default;

  // Empties both texts.
  virtual void libere();
  virtual const std::string& donneNom() const { return nom; }
  virtual const std::string& donneFichier() const { return nomFichier; }
  virtual std::streamoff donneDebut() const { return debut; }
  virtual std::streamoff donneFin() const { return fin; }

protected:
  std::streamoff debut = 0;
  std::streamoff fin = 0;
  std::string nomFichier;
  std::string nom;

  friend class KwdObj;
};

// A keyed container file, scanned once at construction. The file is made of
// blocks "{ name value }" (separators set by an optional first-line header
// "s={ }"); a name ending in ":" is followed by the name of the file that holds
// the value, any other name by the value itself. A repeated name replaces the
// earlier entry, so appending a block revises a value.
//
// Values are never written into the scanned file: writes go to its revision
// file (the file itself when its name ends in ".r", else the name followed by
// ".r", first created as a copy). A file named inside the container is taken
// relative to the container's own folder; absolute names and names with a
// ".." component are refused.
//
// The object's own name (Objet::nom) is its label, its file (nomFichier) the
// scanned file.
class KwdObj : public Objet
{
public:
  // Scans the file; a file that cannot be read gives no entry.
  KwdObj(const std::string& etiquette, const std::string& fichier);
  ~KwdObj() override;
  KwdObj(const KwdObj&) = delete;
  KwdObj& operator=(const KwdObj&) = delete;

  // Writes a copy of the file with the header and one block per entry (the
  // last of each name), dropping the text outside blocks.
  virtual void compacte(const std::string& sortie);
  // Whether an entry's name begins with the key.
  virtual bool existe(const std::string& cle) const;
  // Input stream on the entry's value (its own file from the start, or the
  // container positioned after the entry's name), owned by the caller until
  // fermeLecture; none when the key is missing or the file cannot be read.
  virtual std::istream* ouvreLecture(const std::string& cle);
  // Output stream for the entry's new value, owned by the caller until
  // fermeEcriture: the revision file after the opening of a new block for an
  // inline entry, or the revision of the referenced file (emptied) for a
  // reference, whose new name is recorded in a new block. None when the key
  // is missing or a file cannot be written.
  virtual std::ostream* ouvreEcriture(const std::string& cle);
  // Closes the block of an inline entry, then closes and deletes the stream.
  virtual void fermeEcriture(const std::string& cle, std::ostream* flux);
  // Closes and deletes the stream.
  virtual void fermeLecture(const std::string& cle, std::istream* flux);
  // Reads the header and every block of the stream into the entries.
  virtual void analyse(std::istream& flux);

  int donneNbObjets() const { return nbObjets; }
  const Objet& donneObjet(int i) const { return objets[static_cast<std::size_t>(i)]; }
  char donneSeparateurOuvrant() const { return separateurOuvrant; }
  char donneSeparateurFermant() const { return separateurFermant; }

private:
  // First entry whose name begins with the key, none if there is none.
  const Objet* cherche(const std::string& cle) const;
  // Path of a file named inside the container, relative to the container's
  // folder; "" (with a message) when the name is refused.
  std::string cheminInclus(const std::string& fichier) const;

  char separateurOuvrant = '{';
  char separateurFermant = '}';
  int nbObjets = 0;
  std::vector<Objet> objets; // in order of first appearance
};

} // namespace KvPartitionnement
