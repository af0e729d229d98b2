#pragma once

// Tables of rows of nX inputs (X) and nY outputs (Y), and their reading as a
// function of several variables.
//
// ZoneTableMulti holds the rows. Tabulation reads its first P = nX - 1 input
// columns as parameters laid out on a full grid and the last input column as
// a variable tabulated inside each grid point:
//  - the rows of one combination of parameter values form one block of
//    consecutive rows, and every combination has exactly one block;
//  - blocks come in mixed-radix order, the last parameter varying fastest,
//    each parameter's values ascending;
//  - inside a block the variable does not decrease.
// A query is interpolated multilinearly over the grid and linearly along the
// variable, holding the end values outside every range (no extrapolation).
// Neither class reads a file: users hand over the arrays of a multi-column
// tabulated function.

#include <cstddef>
#include <memory>
#include <vector>

class ZoneTableMulti {
public:
  // R rows of nX inputs and nY outputs, zero until filled.
  ZoneTableMulti(int nbLignes, int nbColonnesX, int nbColonnesY);
  virtual ~ZoneTableMulti() = default;

  // Copies R x nX inputs and R x nY outputs, both row-major.
  virtual void setValeurs(const double* x, const double* y);
  // Fills from rows laid out as their nX inputs followed by their nY outputs.
  void setValeursAlternees(const double* valeurs);

  // The input (output) at a row and a column counted from 1. A row below 0
  // gives row 0, one past the end the last row; a column outside the table
  // ends the run with status 1.
  double valeur(int ligne, int colonne) const;
  double valeurY(int ligne, int colonne) const;
  // The row's first input; its outputs start at ligne * nY of the outputs.
  const double* ligne(int i) const { return x_.data() + static_cast<std::size_t>(i) * nX_; }

  int nbLignes() const { return nLignes_; }
  int nbColonnesX() const { return nX_; }
  int nbColonnesY() const { return nY_; }

  void multiplieX(double f);
  void multiplieY(double f);
  void decaleX(double d);
  void decaleY(double d);
  // + d to every value of column c, counted from 0 (users shift the
  // variable column, c = nX - 1).
  void decaleColonneX(double d, int c);
  void decaleColonneY(double d, int c);
  // Extreme value of column c, counted from 1 (a column outside the table
  // ends the run); -1e15 (1e15) when every value is below (above) it.
  double maxColonneX(int c) const;
  double maxColonneY(int c) const;
  double minColonneX(int c) const;
  double minColonneY(int c) const;
  // Takes the other table's sizes and values.
  void copie(const ZoneTableMulti& autre);
  // One line per value on standard output, row after row, inputs then
  // outputs: "X<j>[<i>]= <value>", "Y<j>[<i>]= <value>", row i and column j
  // counted from 0.
  void imprimer() const;

  // One-variable lookups, kept as placeholders: a table of several columns
  // is read through Tabulation. The search and the value give 0; the value
  // and slope are left as they were.
  int intervalle(double x) const;
  double valeur(double x, bool modeEscalier = false) const;
  void valeurEtPente(double x, double& valeur, double& pente) const;
  // A product of two such tables has no meaning: ends the run with status 1.
  [[noreturn]] void produit(const ZoneTableMulti& a, const ZoneTableMulti& b);

protected:
  std::vector<double> x_; // row i, input column c at i * nX + c
  std::vector<double> y_; // row i, output column c at i * nY + c
  int nLignes_;
  int nX_;
  int nY_;

private:
  static std::size_t position(int ligne, int colonne, int nbLignes, int nb, const char* quoi);
};

// The work record of one user's queries: written by that user only, so a
// table serves any number of users. Made by Tabulation::creeEspaceTravail.
struct EspaceTravailTabulation {
  std::vector<double> parametres; // P values, written by the caller before localise()
  std::vector<int> indices;       // per parameter: its interval on its axis
  std::vector<double> poids;      // per parameter: weight of the next axis value
  std::vector<int> blocsCoins;    // per corner of the grid cell: its block
  std::vector<double> resultats;  // nY values, written by interpole()
};

class Tabulation : public ZoneTableMulti {
public:
  // At most this many parameters: a query visits 2^P corners.
  static constexpr int nbParametresMax = 20;

  Tabulation(int nbLignes, int nbColonnesX, int nbColonnesY);

  // Copies the rows, then builds the grid and checks the layout above; a
  // table that breaks it ends the run with status 1 on every process (the
  // master says why), so every process must build the same table.
  void setValeurs(const double* x, const double* y) override;

  int nbParametres() const { return nbParam_; }
  std::unique_ptr<EspaceTravailTabulation> creeEspaceTravail() const;
  // From the record's parameter values: the interval and weight of each
  // parameter and the block of each corner of the grid cell.
  void localise(EspaceTravailTabulation& travail) const;
  // With the record localised: the outputs at variable value x, into
  // travail.resultats. A parameter or x that is not a number is held at its
  // first value, as one below its range.
  void interpole(double x, EspaceTravailTabulation& travail) const;

private:
  struct Lignes {
    int bas, haut;
    double poids;
  };
  // The rows of [premiere, derniere] that bracket x on the variable column.
  Lignes chercheLignes(double x, int premiere, int derniere) const;
  void construitAxes();
  void construitBlocs();
  void verifieOrdre() const;

  int combinaisons_ = -1;         // number of blocks; 0 without inputs
  std::vector<int> debutsBlocs_;  // first row of each block, then R
  int coins_ = -1;                // 2^P
  int nbParam_;                   // P = nX - 1, 0 without inputs
  std::vector<std::vector<double>> axes_; // distinct values of each parameter, in order of appearance
};
