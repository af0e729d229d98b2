#pragma once

// The system's small string class: a byte text plus the read position of a
// word cutter. No encoding is assumed: one byte is one character.

#include <cstdarg>
#include <string>

class Chaine {
public:
  Chaine() = default;
  Chaine(const char* texte);
  Chaine(const std::string& texte);
  explicit Chaine(char caractere);
  // The formatted text of a printf format and at least one argument (with no
  // argument the text is copied as it is, never read as a format). The
  // arguments are checked against the format when the call is compiled. The
  // format is taken as `const volatile char*` only so that a call with one
  // text argument is a better match for the copying constructor above.
  Chaine(const volatile char* format, ...) __attribute__((format(printf, 2, 3)));

  Chaine(const Chaine&) = default;
  Chaine& operator=(const Chaine&) = default;
  ~Chaine() = default;

  // The object's own zero-terminated text: the same pointer on every call while
  // the text is unchanged.
  const char* getTexte() const { return texte_.c_str(); }
  int longueur() const { return static_cast<int>(texte_.size()); }
  bool estVide() const { return texte_.empty(); }
  bool longueurNulle() const { return longueur() == 0; }
  // Address of byte i, 0 <= i < longueur().
  const char* operator[](int i) const { return texte_.data() + i; }
  // Read position of the word cutter.
  int donnePosition() const { return position_; }

  // Comparisons look at the text only, never at the read position.
  bool operator==(const Chaine& autre) const { return texte_ == autre.texte_; }
  bool operator!=(const Chaine& autre) const { return texte_ != autre.texte_; }
  Chaine& operator+=(const Chaine& autre);

  // Index of the first byte of a match of `motif`, or -1. The start position is
  // taken as unsigned, so -1 lies past every index: a forward search from -1
  // finds nothing, a backward search from -1 searches from the end.
  int cherche(const Chaine& motif, int debut = 0, bool versAvant = true) const;
  // Bytes premier to dernier, both included; a negative `dernier` means the end
  // of the text; any other out-of-range pair gives an empty text.
  Chaine sousChaine(int premier, int dernier) const;
  // Word cutter. premierMot restarts from the beginning; motSuivant gives the
  // word up to the next separator and moves past it. An empty word means the
  // end of the text (or two separators in a row); a text that begins with the
  // separator gives itself whole as first word.
  Chaine premierMot(char separateur = ' ');
  Chaine motSuivant(char separateur = ' ');

  // Upper-cases the letters a to z in place.
  void majuscules();
  // Trims blanks (isspace, and iscntrl too when `controles` is set) at both
  // ends in place; a text made only of blanks is left unchanged.
  void supprimeBlancs(bool controles = false);
  // True when the text is empty or made only of space, tab, line feed and
  // carriage return.
  bool estBlanche() const;
  // The integer the text begins with (blanks and sign allowed), else `defaut`.
  int versEntier(int defaut = 0) const;
  // Replaces the text by the formatted arguments; the read position stays.
  Chaine& formate(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
  void formateListe(const char* format, va_list arguments);

  int position_ = 0;
  std::string texte_;
};

// True when the text begins (after blanks) with something that reads as a
// double.
// The text of a printf format and its arguments.
std::string texteFormate(const char* format, ...) __attribute__((format(printf, 1, 2)));

bool estNombre(const std::string& texte);
