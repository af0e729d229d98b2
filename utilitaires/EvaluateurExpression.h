#pragma once

// A real-valued arithmetic expression read from text: numbers, + - * /,
// parentheses, unary signs, sin, cos, tan (radians), max(a, b), min(a, b) and
// named variables.
//
// Variables are bound by position, not by name. Building the evaluator (or
// calling analyse) walks the text once: it lists every variable occurrence in
// evaluation order, a name used twice being listed twice, and translates the
// text into the sequence of operations that computes it (operands before
// their operator, on a stack), which evalue runs without reading the text
// again. The caller writes value k into valeurs()[k] for the k-th name of
// noms() and calls evalue as often as it likes. The evaluator knows nothing
// of what a name means.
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
  enum class Code { nombre, variable, plus, moins, fois, divise, oppose, sinus, cosinus, tangente, maximum, minimum };
  struct Operation
  {
    Code code;
    double nombre = 0.0; // Code::nombre
    std::size_t indice = 0; // Code::variable: the value's index; Code::divise: the operator's place in the text
  };

  void compile();
  void expression();
  void terme();
  void facteur();
  void identificateur();
  void nombre();
  void sauteBlancs();
  // Appends an operation that takes `operandes` values off the stack and
  // pushes one.
  void emet(Operation operation, int operandes);
  [[noreturn]] void erreur(const char* message, const char* position) const;

  std::string texteExpression;
  // The reading position in texteExpression during the walk.
  const char* courant = nullptr;
  // How many levels of nesting are open: bounds the recursion on nested input.
  int profondeur = 0;
  std::vector<Operation> programme;
  // The stack's height during the walk, its largest, and the stack evalue uses.
  int hauteur = 0;
  int hauteurMax = 0;
  std::vector<double> pile;
  std::vector<double> tableauValeurs;
  std::vector<std::string> listeNoms;
};
