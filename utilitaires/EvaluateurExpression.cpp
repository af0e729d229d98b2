#include "utilitaires/EvaluateurExpression.h"

#include "utilitaires/Messages.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>
#include <utility>

namespace {

// Every open parenthesis, unary sign and function is one more level of
// recursion: a data file deeper than this is refused before it can exhaust
// the stack.
constexpr int profondeurMax = 200;

// One level of nesting for as long as it lives.
class Niveau
{
public:
  explicit Niveau(int& profondeur) : profondeur(profondeur)
  {
    if (++profondeur > profondeurMax) ErreurFatale("Erreur : expression trop imbriquee\n");
  }
  ~Niveau() { --profondeur; }
  Niveau(const Niveau&) = delete;
  Niveau& operator=(const Niveau&) = delete;

private:
  int& profondeur;
};

bool estLettre(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool estChiffre(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool estCaractereNom(char c) { return estLettre(c) || estChiffre(c) || c == '_'; }

} // namespace

EvaluateurExpression::EvaluateurExpression(std::string texte) : texteExpression(std::move(texte)) { analyse(); }

int EvaluateurExpression::analyse()
{
  listeNoms.clear();
  modeCollecte = true;
  evalueTexte();
  modeCollecte = false;
  tableauValeurs.assign(listeNoms.size(), 0.0);
  return nbNoms();
}

double EvaluateurExpression::evalue()
{
  indiceValeur = 0;
  return evalueTexte();
}

void EvaluateurExpression::erreur(const char* message, const char* position) const
{
  ErreurFatale("%s at: %s\n", message, position);
}

double EvaluateurExpression::evalueTexte()
{
  courant = texteExpression.c_str();
  profondeur = 0;
  const double v = expression();
  if (*courant != '\0') erreur("remaining data", courant);
  return v;
}

void EvaluateurExpression::sauteBlancs()
{
  while (*courant != '\0' && std::isspace(static_cast<unsigned char>(*courant))) ++courant;
}

// Sums and differences, left to right: 2 - 3 - 4 is -5.
double EvaluateurExpression::expression()
{
  double v = terme();
  sauteBlancs();
  while (*courant == '+' || *courant == '-') {
    const char operateur = *courant++;
    const double t = terme();
    sauteBlancs();
    v = operateur == '+' ? v + t : v - t;
  }
  return v;
}

// Products and quotients, left to right: 8 / 2 / 2 is 2.
double EvaluateurExpression::terme()
{
  double v = facteur();
  sauteBlancs();
  while (*courant == '*' || *courant == '/') {
    const char* operateur = courant++;
    const double f = facteur();
    sauteBlancs();
    if (*operateur == '*')
      v *= f;
    else if (f != 0.0)
      v /= f;
    // The walk that lists the names gives every variable 0.5, so a divisor
    // such as x - x is 0 there without being 0 at evaluation.
    else if (modeCollecte)
      v /= 0.5;
    else
      erreur("divide by 0.0", operateur);
  }
  return v;
}

double EvaluateurExpression::facteur()
{
  sauteBlancs();
  switch (*courant) {
  case '(': {
    Niveau niveau(profondeur);
    ++courant;
    const double v = expression();
    // A comma ends the first argument of max or min: it stays for them.
    if (*courant != ',') {
      if (*courant != ')') erreur("missing closing parenthesis", courant);
      ++courant;
    }
    return v;
  }
  case '+': {
    Niveau niveau(profondeur);
    ++courant;
    return facteur();
  }
  case '-': {
    Niveau niveau(profondeur);
    ++courant;
    return -facteur();
  }
  case ',': {
    Niveau niveau(profondeur);
    ++courant;
    return facteur();
  }
  default:
    return estLettre(*courant) ? identificateur() : nombre();
  }
}

// Digits with an optional point and fraction, or a point and digits, then an
// optional exponent; the longest such prefix is converted.
double EvaluateurExpression::nombre()
{
  const char* fin = courant;
  while (estChiffre(*fin)) ++fin;
  const bool entier = fin != courant;
  bool fraction = false;
  if (*fin == '.') {
    const char* apres = fin + 1;
    while (estChiffre(*apres)) ++apres;
    fraction = apres != fin + 1;
    if (entier || fraction) fin = apres;
  }
  if (!entier && !fraction) erreur("invalid number", courant);
  if (*fin == 'e' || *fin == 'E') {
    const char* exposant = fin + 1;
    if (*exposant == '+' || *exposant == '-') ++exposant;
    if (estChiffre(*exposant)) {
      while (estChiffre(*exposant)) ++exposant;
      fin = exposant;
    }
  }
  // Decimal only and whatever the process's locale: the scan above already
  // stopped before anything else ("0x", "inf", "nan" never reach here).
  double v = 0.0;
  if (std::from_chars(courant, fin, v).ec != std::errc()) erreur("invalid number", courant);
  courant = fin;
  return v;
}

double EvaluateurExpression::identificateur()
{
  static const char* const fonctions[] = {"sin", "cos", "tan", "max", "min"};
  const char* mot = courant;
  for (const char* fonction : fonctions) {
    if (std::strncmp(mot, fonction, 3) != 0 || estLettre(mot[3])) continue;
    courant += 3;
    // A level of its own: the second argument of max and min, and the
    // argument of a function written without parentheses, recurse without
    // one.
    Niveau niveau(profondeur);
    if (fonction[0] == 's') return std::sin(facteur());
    if (fonction[0] == 'c') return std::cos(facteur());
    if (fonction[0] == 't') return std::tan(facteur());
    const bool estMax = fonction[1] == 'a';
    const double a = expression();
    if (*courant != ',') erreur(estMax ? "function max(1) takes 2 parameters" : "function min(1) takes 2 parameters", courant);
    ++courant;
    const double b = expression();
    if (*courant != ')') erreur(estMax ? "function max(2) takes 2 parameters" : "function min(2) takes 2 parameters", courant);
    ++courant;
    // Either comparison with a NaN gives b.
    return estMax ? (a > b ? a : b) : (a < b ? a : b);
  }
  while (estCaractereNom(*courant)) ++courant;
  if (modeCollecte) {
    listeNoms.emplace_back(mot, courant);
    return 0.5;
  }
  if (indiceValeur >= tableauValeurs.size())
    ErreurFatale("Erreur : l'expression \"%s\" lit plus de valeurs qu'elle n'a de noms (%zu)\n",
                 texteExpression.c_str(), tableauValeurs.size());
  return tableauValeurs[indiceValeur++];
}
