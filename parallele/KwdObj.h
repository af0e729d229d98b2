#pragma once

#include <cstddef>
#include <ios>
#include <iosfwd>
#include <memory>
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
// earlier entry, so appending a block revises a value. A file that ends inside
// a block is refused as a whole (no entry): a block appended after it would be
// read back as part of the open block.
//
// Values are never written into the scanned file: writes go to its revision
// file (the file itself when its name ends in ".r", else the name followed by
// ".r", first created as a copy). Every write replaces its file in one step
// (temporary, then rename): a failed revision leaves every file as it was, and
// the block naming a new value is added only once that value is in place. A
// file named inside the container is taken relative to the container's own
// folder; absolute names, names with a ".." component and names of the
// container or of its revision file are refused for writing.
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
  // last of each name), dropping the text outside blocks. The file is scanned
  // again as it is read, so revisions made since the construction count; a
  // copy onto the revision file compacts the revision file. False (output
  // unchanged) when the file cannot be read; a copy that cannot be written
  // ends the run ("Erreur :", the file and the system's reason).
  virtual bool compacte(const std::string& sortie);
  // Whether an entry's name begins with the key.
  virtual bool existe(const std::string& cle) const;
  // Input stream on the entry's value (its own file from the start, or the
  // container positioned after the entry's name), owned by the caller until
  // fermeLecture; none when the key is missing or the file cannot be read.
  virtual std::istream* ouvreLecture(const std::string& cle);
  // Output stream for the entry's new value, to be handed back to
  // fermeEcriture (the object keeps it until then): the text of an inline
  // value, or the new content of the revision of a referenced file. None when
  // the key is missing or the file may not be written; a revision that
  // cannot be created ends the run.
  virtual std::ostream* ouvreEcriture(const std::string& cle);
  // Puts the value in place: the referenced file's revision replaced, then
  // the block naming the value appended to the revision file. False (with a
  // message, nothing changed) when a file cannot be read or the stream is not
  // one of ouvreEcriture's; a file that cannot be written ends the run (the
  // files already in place stay).
  virtual bool fermeEcriture(const std::string& cle, std::ostream* flux);
  // Closes and deletes the stream.
  virtual void fermeLecture(const std::string& cle, std::istream* flux);
  // Reads the header and every block of the stream into the entries.
  virtual void analyse(std::istream& flux);

  int donneNbObjets() const { return nbObjets; }
  const Objet& donneObjet(int i) const { return objets[static_cast<std::size_t>(i)]; }
  char donneSeparateurOuvrant() const { return separateurOuvrant; }
  char donneSeparateurFermant() const { return separateurFermant; }

private:
  struct Ecriture;

  // First entry whose name begins with the key, none if there is none.
  const Objet* cherche(const std::string& cle) const;
  // Path of a file named inside the container, relative to the container's
  // folder; "" (with a message) when the name is refused.
  std::string cheminInclus(const std::string& fichier) const;
  // The file revisions are written to.
  std::string nomRevision() const;
  // Appends one block to the revision file, as one replacement of it.
  bool ajouteBloc(const std::string& bloc);

  char separateurOuvrant = '{';
  char separateurFermant = '}';
  int nbObjets = 0;
  std::vector<Objet> objets; // in order of first appearance
  std::vector<std::unique_ptr<Ecriture>> ecritures; // handed out, not yet closed
};

} // namespace KvPartitionnement
