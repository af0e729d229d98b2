#pragma once

// The reactions of a TTT (time-temperature-transformation) diagram to be
// computed, in order, while the temperature lies in one interval. A diagram
// reads its actions from the text values of its keys:
//
//   ActionTTT <lower> <upper> <count> <name_1> ... <name_count>
//
// a bound being "-Inf" (-1e32), "Inf" (+1e32) or the name of one of the
// diagram's characteristic temperatures (0.0 when it has none of that name);
// then it resolves the bounds and the reaction names against itself. The
// interval holds T when lower <= T <= upper, both ends included.

#include <iosfwd>
#include <string>
#include <vector>

// What an action asks of its diagram.
class ReferencesTTT {
public:
  virtual ~ReferencesTTT() = default;
  // The characteristic temperature of that name, 0.0 when none.
  virtual double donneTemperature(const std::string& nom) const = 0;
  // The 0-based index of the first reaction of that name, -1 when none.
  virtual int donneIndiceReaction(const std::string& nom) const = 0;
};

class ActionIntervalleTTT {
public:
  // The first word of an action's text.
  static const std::string motCle;

  ActionIntervalleTTT() = default;
  virtual ~ActionIntervalleTTT() = default;

  // One word; when it is "ActionTTT", the bounds, the count and that many
  // names. Nothing more is read after another first word.
  virtual void lire(std::istream& flux);
  // Two lines: the action as read, then "= [ lower ; upper ]" and the
  // reactions as "call diagram <index + 1>" joined by " then ".
  virtual void ecrire(std::ostream& flux) const;

  // Resolves the bounds and the names against the diagram. Every error
  // (first word, count, missing names, a lower bound "Inf", an upper bound
  // "-Inf", an inverted interval, unknown reactions) is written to the
  // error stream by every process; then the job ends with status 1.
  void initialise(const ReferencesTTT& diagramme);

  // count out, and the indices (at least one slot: -1 in the first when the
  // count is 0 or less).
  void indicesReactions(int& nombre, int* indices) const;

  double borneInferieure() const { return valeurInferieure; }
  double borneSuperieure() const { return valeurSuperieure; }
  int donneNombre() const { return nombre; }
  const std::string& donneTexteInferieur() const { return texteInferieur; }
  const std::string& donneTexteSuperieur() const { return texteSuperieur; }
  const std::vector<std::string>& donneNoms() const { return noms; }
  const std::vector<int>& donneIndices() const { return indices; }

private:
  int nombre = 0;
  std::string texteSuperieur;
  std::string texteInferieur;
  double valeurSuperieure = 0.0;
  double valeurInferieure = 0.0;
  std::vector<std::string> noms;
  std::vector<int> indices;
  // The first word read, and whether the text was complete.
  std::string premierMot;
  bool complet = false;
};
