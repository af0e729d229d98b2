#pragma once

// A real-valued arithmetic expression read from text: numbers, + - * /,
// parentheses, unary signs, sin, cos, tan (radians), max(a, b), min(a, b) and
// named variables.
//
// Variables are bound by position, not by name. Building the evaluator (or
// calling analyse) walks the text once and lists every variable occurrence in
// evaluation order, a name used twice being listed twice; the caller then
// writes value k into valeurs()[k] for the k-th name of noms() and calls
// evalue as often as it likes. The evaluator knows nothing of what a name
// means.
//
// Every syntax error, and a division by zero at evaluation, prints
// "<message> at: <rest of the text>" on the calling process and ends the job
// with status 1. Syntax errors are all found by the walk in the constructor,
// as is nesting deeper than 200 levels of parentheses, signs and functions
// ("Erreur : expression trop imbriquee"). Numbers are decimal, read the same
// in every locale.

#include <string>
#include <vector>

class EvaluateurExpression
{
public:
  explicit EvaluateurExpression(std::string texte);

  // Lists the variable occurrences again and sizes the value array to match
  // (values not set); returns the number of occurrences.
  int analyse();
  // The expression's value with the current valeurs().
  double evalue();

  int nbNoms() const { return static_cast<int>(listeNoms.size()); }
  const std::vector<std::string>& noms() const { return listeNoms; }
  std::vector<double>& valeurs() { return tableauValeurs; }
  const std::string& texte() const { return texteExpression; }

private:
  double evalueTexte();
  double expression();
  double terme();
  double facteur();
  double identificateur();
  double nombre();
  void sauteBlancs();
  [[noreturn]] void erreur(const char* message, const char* position) const;

  bool modeCollecte = false;
  std::string texteExpression;
  // The reading position in texteExpression during a walk.
  const char* courant = nullptr;
  // How many levels of nesting are open: bounds the recursion on nested input.
  int profondeur = 0;
  // Index of the next value handed out by evalue.
  std::size_t indiceValeur = 0;
  std::vector<double> tableauValeurs;
  std::vector<std::string> listeNoms;
};
