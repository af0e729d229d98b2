#pragma once

#include <cstdint>
#include <istream>
#include <locale>
#include <memory>
#include <streambuf>
#include <string>

class NoeudCle;

// The stream a reader of a key's value gets: the value's file (or the cached
// text of it), positioned at the value.
//
// Every number extracted from it is read whole. A word that only starts with
// a number of the type read ("10O", "2.5x", "1.5" where an integer is read)
// stops the run with "Erreur :", the key, its file, its line and the word,
// instead of leaving the rest of the word to the next read; a word that is an
// exact integer ("1.0", "1e4") is that integer where an integer is read. A
// word that does not start like a number at all fails the extraction as usual
// (readers use that to find the end of a list or a name). A read that goes on
// past a value ended by a "," glued between two digits stops on the decimal
// comma's message.
//
// When the stream goes, the furthest offset read is noted on the key's node,
// for the report of the words that no reader took.
class FluxValeur : public std::istream {
public:
  // `noeud` is the key's node, `cle` the key as the reader named it and
  // `fichier` the file the value is read from; `valeurPropre` is false for a
  // link (the value is the whole linked file): no comma nor offset is then
  // checked or noted. `tampon` must be open on `fichier`, or the stream
  // starts failed.
  FluxValeur(std::unique_ptr<std::streambuf> tampon, bool ouvert, NoeudCle* noeud, std::string cle,
             std::string fichier, bool valeurPropre);
  ~FluxValeur() override;
  FluxValeur(const FluxValeur&) = delete;
  FluxValeur& operator=(const FluxValeur&) = delete;

  // The file, positioned at `debut`; the stream starts failed when the file
  // cannot be opened.
  static std::unique_ptr<FluxValeur> surFichier(const std::string& fichier, std::int32_t debut, NoeudCle* noeud,
                                                std::string cle, bool valeurPropre);
  // The same on a copy of the file's text.
  static std::unique_ptr<FluxValeur> surTexte(const std::string& texte, const std::string& fichier,
                                              std::int32_t debut, NoeudCle* noeud, std::string cle,
                                              bool valeurPropre);

  const std::string& donneCle() const { return cle_; }
  const std::string& donneFichier() const { return fichier_; }
  NoeudCle* donneNoeud() const { return valeurPropre_ ? noeud_ : nullptr; }
  // The offset of the next byte, whatever the stream's state; -1 when the
  // buffer cannot tell.
  std::streamoff positionTampon() const;
  // The line (from 1) of offset `position`, read again from the start.
  int ligneDe(std::streamoff position) const;
  // After a failed extraction of a number: stops the run on the word the
  // stream stands at (its failed state cleared), naming what was `attendu`,
  // when that word lies inside the value; returns when the value holds no
  // further word (an empty value, a list read past its end).
  void refuseMotSuivant(const std::string& attendu);

private:
  std::unique_ptr<std::streambuf> tampon_;
  NoeudCle* noeud_;
  std::string cle_;
  std::string fichier_;
  bool valeurPropre_;
};

// The locale of the value streams, for any other stream whose numbers must be
// read whole (a domain file): there, a word that only starts with a number,
// or an integer that is not exact, fails the extraction (the word is taken),
// and the reader's own message says where.
const std::locale& localeNombresEntiers();

// "Erreur : la cle <cle> (<fichier>, ligne <n>) vaut '<mot>' : <attendu>", the
// stop of a value word that is not what its reader takes.
std::string messageMotRefuse(const std::string& cle, const std::string& fichier, int ligne, const std::string& mot,
                             const std::string& attendu);

// Stops the run on the decimal comma's message when `noeud`'s value, read by
// a reader that needed more than it holds or that stopped right at its end,
// was ended by a "," glued between two digits whose next value no reader took
// (and the key is named without an index: a list read item by item is no
// decimal comma).
void refuseVirguleDecimale(NoeudCle* noeud, const std::string& fichier, const std::string& cle);
