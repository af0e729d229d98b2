#pragma once

// A one-variable table y(x), read linearly between its points (or by steps),
// with its slope and its inverse x(y). Material laws, thermal items, the
// enthalpy conversion, phase diagrams and the zone table model hold their
// tabulated data as such tables; they read the points from their data file
// and hand them over as arrays.
//
// Conventions the table relies on and never checks:
//  - abscissae do not decrease; two equal consecutive abscissae make a jump,
//    and no query ever falls in the zero-width interval between them;
//  - the first two and the last two abscissae differ (valeurEtPente extends
//    the end intervals outside the range);
//  - for valeurInverse, the ordinates are monotone in the direction the
//    caller states; a plateau of equal ordinates is never divided by.
// A table of one point is constant. A lookup on a table of no points ends
// the job with status 1 on the process that meets it.
//
// Every searching lookup records the interval it found (dernierIntervalle),
// so lookups write the object: one table serves one thread.

#include <vector>

class TableLineaire {
public:
  // `nbValeurs` counts abscissae and ordinates together: the table holds
  // nbValeurs / 2 points (rounded toward zero; none for a negative count),
  // zero until filled.
  explicit TableLineaire(int nbValeurs);
  TableLineaire(const TableLineaire&) = delete;
  TableLineaire& operator=(const TableLineaire&) = delete;

  // N abscissae and N ordinates.
  void setValeurs(const double* abscisses, const double* ordonnees);
  // Interleaved pairs: x_i = valeurs[2i], y_i = valeurs[2i + 1].
  void setValeursAlternees(const double* valeurs);
  // The same from a container, which must hold at least 2N values (else
  // the job ends with status 1).
  void setValeursAlternees(const std::vector<double>& valeurs);
  // Takes the other table's points (the recorded interval is not copied).
  void copie(const TableLineaire& autre);
  // Becomes the table on a's abscissae whose ordinates are a(x_i) b(x_i),
  // both read by valeur() (so b is held outside its range); resized to a's
  // point count. `a` or `b` may be this table.
  void produit(const TableLineaire& a, const TableLineaire& b);

  // The value at x, held at the end values outside the range. Step mode:
  // the value at the right end of the interval (x_(r-1), x_r] holding x.
  double valeur(double x, bool modeEscalier = false) const;
  // Value and slope at x; outside the range the end intervals are extended
  // linearly; at an interior abscissa the slope is that of its left interval.
  void valeurEtPente(double x, double& valeur, double& pente) const;
  // The abscissa at which the table reaches y, held at the end abscissae
  // outside the range of ordinates.
  double valeurInverse(double y, bool modeEscalier = false, bool decroissant = false) const;

  // Bisection on the abscissae: the first i among 0 .. N-2 with x <= x_i,
  // else N - 1 (so 0 for x <= x_0). A comparison with a value that is not
  // a number fails and moves the search right.
  int intervalle(double x) const;
  // The same on the ordinates: the first y_i >= y (increasing table) or
  // y_i <= y (decreasing table).
  int intervalleInverse(double y, bool decroissant) const;
  // The interval found by the last searching lookup; -1 before any.
  int dernierIntervalle() const { return dernier_; }

  // Point i, i clamped to 0 .. N-1.
  double abscisse(int i) const;
  double ordonnee(int i) const;
  int taille() const { return n_; }

  void multiplieAbscisses(double f);
  void multiplieOrdonnees(double f);
  void decaleAbscisses(double d);
  void decaleOrdonnees(double d);
  // Extremes from -1e15 (max) or 1e15 (min), replaced only by strictly
  // larger (smaller) values: an empty table gives the starting value.
  double maxAbscisse() const;
  double maxOrdonnee() const;
  double minAbscisse() const;
  double minOrdonnee() const;
  // One line per point on standard output: "X[i]= x - Y[i]= y".
  void imprimer() const;

private:
  // Ends the job (status 1) after `message` on the error stream when the
  // table has no point.
  void verifieNonVide(const char* message) const;

  std::vector<double> x_; // abscissae, N
  std::vector<double> y_; // ordinates, N
  int n_ = 0;             // N
  mutable int dernier_ = -1;
};
