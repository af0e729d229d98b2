#include "utilitaires/EvaluateurExpression.h"

#include "utilitaires/Messages.h"

#include <algorithm>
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
  compile();
  tableauValeurs.assign(listeNoms.size(), 0.0);
  return nbNoms();
}

double EvaluateurExpression::evalue()
{
  double* p = pile.data();
  int h = 0;
  for (const Operation& o : programme) {
    switch (o.code) {
    case Code::nombre:
      p[h++] = o.nombre;
      break;
    case Code::variable:
      if (o.indice >= tableauValeurs.size())
        ErreurFatale("Erreur : l'expression \"%s\" lit plus de valeurs qu'elle n'a de noms (%zu)\n",
                     texteExpression.c_str(), tableauValeurs.size());
      p[h++] = tableauValeurs[o.indice];
      break;
    case Code::plus:
      --h;
      p[h - 1] = p[h - 1] + p[h];
      break;
    case Code::moins:
      --h;
      p[h - 1] = p[h - 1] - p[h];
      break;
    case Code::fois:
      --h;
      p[h - 1] *= p[h];
      break;
    case Code::divise:
      --h;
      if (p[h] == 0.0) erreur("divide by 0.0", texteExpression.c_str() + o.indice);
      p[h - 1] /= p[h];
      break;
    case Code::oppose:
      p[h - 1] = -p[h - 1];
      break;
    case Code::sinus:
      p[h - 1] = std::sin(p[h - 1]);
      break;
    case Code::cosinus:
      p[h - 1] = std::cos(p[h - 1]);
      break;
    case Code::tangente:
      p[h - 1] = std::tan(p[h - 1]);
      break;
    case Code::maximum:
      // Either comparison with a NaN gives the second argument.
      --h;
      p[h - 1] = p[h - 1] > p[h] ? p[h - 1] : p[h];
      break;
    case Code::minimum:
      --h;
      p[h - 1] = p[h - 1] < p[h] ? p[h - 1] : p[h];
      break;
    }
  }
  return p[0];
}

void EvaluateurExpression::erreur(const char* message, const char* position) const
{
  ErreurFatale("%s at: %s\n", message, position);
}

void EvaluateurExpression::emet(Operation operation, int operandes)
{
  programme.push_back(operation);
  hauteur += 1 - operandes;
  hauteurMax = std::max(hauteurMax, hauteur);
}

void EvaluateurExpression::compile()
{
  programme.clear();
  hauteur = hauteurMax = 0;
  courant = texteExpression.c_str();
  profondeur = 0;
  expression();
  if (*courant != '\0') erreur("remaining data", courant);
  pile.assign(static_cast<std::size_t>(std::max(hauteurMax, 1)), 0.0);
}

void EvaluateurExpression::sauteBlancs()
{
  while (*courant != '\0' && std::isspace(static_cast<unsigned char>(*courant))) ++courant;
}

// Sums and differences, left to right: 2 - 3 - 4 is -5.
void EvaluateurExpression::expression()
{
  terme();
  sauteBlancs();
  while (*courant == '+' || *courant == '-') {
    const char operateur = *courant++;
    terme();
    sauteBlancs();
    emet({operateur == '+' ? Code::plus : Code::moins}, 2);
  }
}

// Products and quotients, left to right: 8 / 2 / 2 is 2. A zero divisor
// ends the job when evalue meets it, naming the operator's place.
void EvaluateurExpression::terme()
{
  facteur();
  sauteBlancs();
  while (*courant == '*' || *courant == '/') {
    const char* operateur = courant++;
    facteur();
    sauteBlancs();
    Operation o{*operateur == '*' ? Code::fois : Code::divise};
    o.indice = static_cast<std::size_t>(operateur - texteExpression.c_str());
    emet(o, 2);
  }
}

void EvaluateurExpression::facteur()
{
  sauteBlancs();
  switch (*courant) {
  case '(': {
    Niveau niveau(profondeur);
    ++courant;
    expression();
    // A comma ends the first argument of max or min: it stays for them.
    if (*courant != ',') {
      if (*courant != ')') erreur("missing closing parenthesis", courant);
      ++courant;
    }
    return;
  }
  case '+': {
    Niveau niveau(profondeur);
    ++courant;
    facteur();
    return;
  }
  case '-': {
    Niveau niveau(profondeur);
    ++courant;
    facteur();
    emet({Code::oppose}, 1);
    return;
  }
  case ',': {
    Niveau niveau(profondeur);
    ++courant;
    facteur();
    return;
  }
  default:
    if (estLettre(*courant))
      identificateur();
    else
      nombre();
  }
}

// Digits with an optional point and fraction, or a point and digits, then an
// optional exponent; the longest such prefix is converted.
void EvaluateurExpression::nombre()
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
  Operation o{Code::nombre};
  o.nombre = v;
  emet(o, 0);
}

void EvaluateurExpression::identificateur()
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
    if (fonction[0] == 's' || fonction[0] == 'c' || fonction[0] == 't') {
      facteur();
      emet({fonction[0] == 's' ? Code::sinus : fonction[0] == 'c' ? Code::cosinus : Code::tangente}, 1);
      return;
    }
    const bool estMax = fonction[1] == 'a';
    expression();
    if (*courant != ',') erreur(estMax ? "function max(1) takes 2 parameters" : "function min(1) takes 2 parameters", courant);
    ++courant;
    expression();
    if (*courant != ')') erreur(estMax ? "function max(2) takes 2 parameters" : "function min(2) takes 2 parameters", courant);
    ++courant;
    emet({estMax ? Code::maximum : Code::minimum}, 2);
    return;
  }
  while (estCaractereNom(*courant)) ++courant;
  Operation o{Code::variable};
  o.indice = listeNoms.size();
  listeNoms.emplace_back(mot, courant);
  emet(o, 0);
}
