#include "utilitaires/EvaluateurExpression.h"

#include "utilitaires/Messages.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Deeper nesting than this is no expression anyone writes; refusing it keeps
// a hostile text from exhausting the stack.
constexpr int profondeurMax = 1000;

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
  if (++profondeur > profondeurMax) erreur("expression nested too deeply", courant);
  double v = 0.0;
  switch (*courant) {
  case '(':
    ++courant;
    v = expression();
    // A comma ends the first argument of max or min: it stays for them.
    if (*courant != ',') {
      if (*courant != ')') erreur("missing closing parenthesis", courant);
      ++courant;
    }
    break;
  case '+':
    ++courant;
    v = facteur();
    break;
  case '-':
    ++courant;
    v = -facteur();
    break;
  case ',':
    ++courant;
    v = facteur();
    break;
  default:
    v = estLettre(*courant) ? identificateur() : nombre();
  }
  --profondeur;
  return v;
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
  const std::string texte(courant, fin);
  courant = fin;
  return std::strtod(texte.c_str(), nullptr);
}

double EvaluateurExpression::identificateur()
{
  static const char* const fonctions[] = {"sin", "cos", "tan", "max", "min"};
  const char* mot = courant;
  for (const char* fonction : fonctions) {
    if (std::strncmp(mot, fonction, 3) != 0 || estLettre(mot[3])) continue;
    courant += 3;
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
