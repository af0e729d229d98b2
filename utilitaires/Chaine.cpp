/*
 * Implements the text class over std::string, along with two free helpers for formatting and
 * number detection. The word cutter is built on the search and substring methods and carries its
 * progress in position_, so premierMot must come first to restart a text already cut. Both
 * printf-style members hand their argument list to formateListe, which replaces the text but
 * leaves that position alone.
 */
#include "utilitaires/Chaine.h"

#include <cctype>
#include <cstdio>
#include <sstream>
#include <vector>

// A null pointer gives an empty text, as std::string may not be built from one.
Chaine::Chaine(const char* texte) : texte_(texte ? texte : "") {}

Chaine::Chaine(const std::string& texte) : texte_(texte) {}

Chaine::Chaine(char caractere) : texte_(1, caractere) {}

Chaine& Chaine::operator+=(const Chaine& autre)
{
  texte_ += autre.texte_;
  return *this;
}

int Chaine::cherche(const Chaine& motif, int debut, bool versAvant) const
{
  // The start is an unsigned index: a negative one lies past every byte.
  const std::string::size_type depart =
      debut < 0 ? std::string::npos : static_cast<std::string::size_type>(debut);
  const std::string::size_type trouve =
      versAvant ? texte_.find(motif.texte_, depart) : texte_.rfind(motif.texte_, depart);
  return trouve == std::string::npos ? -1 : static_cast<int>(trouve);
}

Chaine Chaine::sousChaine(int premier, int dernier) const
{
  const int n = longueur();
  if (dernier < 0) dernier = n - 1;
  // An empty text fails here too: n is 0, so no `premier` is below it.
  if (premier >= 0 && premier < n && premier <= dernier && dernier < n)
    return Chaine(texte_.substr(premier, dernier - premier + 1));
  return Chaine();
}

Chaine Chaine::motSuivant(char separateur)
{
  if (position_ >= longueur()) return Chaine();
  int k = cherche(Chaine(separateur), position_, true);
  if (k < 0) k = longueur();
  // k == position_ gives an empty word, except at position 0 where the
  // negative last index reads as "to the end": the whole text.
  Chaine mot = sousChaine(position_, k - 1);
  // Steps over the separator. With "a b" the position goes 0, 2, then 4, beyond the length 3, so
  // the next call returns an empty word.
  position_ = k + 1;
  return mot;
}

Chaine Chaine::premierMot(char separateur)
{
  position_ = 0;
  return motSuivant(separateur);
}

void Chaine::majuscules()
{
  // The cast to unsigned char is required: toupper is undefined for negative values, which bytes
  // above 127 give where char is signed.
  for (char& c : texte_) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

void Chaine::supprimeBlancs(bool controles)
{
  auto estBlanc = [controles](char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isspace(u) || (controles && std::iscntrl(u));
  };
  const int n = longueur();
  int debut = 0;
  while (debut < n && estBlanc(texte_[debut])) ++debut;
  if (debut == n) return;  // empty, or only blanks: unchanged
  int fin = n - 1;
  while (fin > debut && estBlanc(texte_[fin])) --fin;
  texte_ = texte_.substr(debut, fin - debut + 1);
}

bool Chaine::estBlanche() const
{
  for (char c : texte_)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  return true;
}

int Chaine::versEntier(int defaut) const
{
  if (estVide()) return defaut;
  int valeur = 0;
  // Only a leading integer is needed: "12 mm" gives 12, while "abc" converts nothing and gives
  // `defaut`.
  return std::sscanf(texte_.c_str(), " %d ", &valeur) == 1 ? valeur : defaut;
}

Chaine::Chaine(const volatile char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  // The text itself is never volatile: see the declaration.
  formateListe(const_cast<const char*>(format), arguments);
  va_end(arguments);
}

Chaine& Chaine::formate(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  formateListe(format, arguments);
  va_end(arguments);
  return *this;
}

void Chaine::formateListe(const char* format, va_list arguments)
{
  // A first attempt in a small buffer; when the text is longer, a second one
  // in a buffer of the exact size.
  std::vector<char> tampon(256);
  va_list copie;
  // vsnprintf consumes the list it is given, so the first attempt works on a copy and `arguments`
  // stays usable for the second.
  va_copy(copie, arguments);
  const int taille = std::vsnprintf(tampon.data(), tampon.size(), format, copie);
  va_end(copie);
  if (taille < 0) {
    texte_.clear();
    return;
  }
  // The returned size excludes the terminating zero: 255 characters fit in the 256 bytes, 256
  // already need the second pass.
  if (static_cast<std::size_t>(taille) >= tampon.size()) {
    tampon.resize(static_cast<std::size_t>(taille) + 1);
    std::vsnprintf(tampon.data(), tampon.size(), format, arguments);
  }
  // The text changes only now, so an argument may point into this object's own text.
  texte_.assign(tampon.data(), static_cast<std::size_t>(taille));
}

std::string texteFormate(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  va_list copie;
  va_copy(copie, arguments);
  const int taille = std::vsnprintf(nullptr, 0, format, copie);
  va_end(copie);
  std::string texte(taille > 0 ? static_cast<std::size_t>(taille) : 0, '\0');
  // The extra byte is the string's own terminator, overwritten with the same zero.
  if (taille > 0) std::vsnprintf(texte.data(), texte.size() + 1, format, arguments);
  va_end(arguments);
  return texte;
}

bool estNombre(const std::string& texte)
{
  std::istringstream flux(texte);
  double valeur = 0.0;
  // Extraction stops after the number, so "3 m" passes; "abc" or an empty text sets the fail bit.
  flux >> valeur;
  return !flux.fail();
}
