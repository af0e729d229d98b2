#pragma once

// The tabulated functions: three classes, each registered by a static
// prototype under its class name.
//
//  CourbeTabulee       "CourbeTabulee n  x0 v0  x1 v1 ..."         one value per abscissa
//  CourbeTabN          "CourbeTabN n m  x0 v00 .. v0(m-1)  ..."     m values per abscissa
//  CourbeTabuleeMulti  "CourbeTabuleeMulti R nX nY  then R rows of nX inputs and nY values"
//
// The curves interpolate linearly between their abscissae, which must not
// decrease, and hold the end values outside them; at an abscissa that is not
// a number they give values that are not numbers. A new object is empty
// (counts -1) until lire() fills it.

#include "donnees/Fonction.h"

#include <iosfwd>
#include <string>
#include <vector>

class CourbeTabulee : public Fonction {
public:
  static constexpr const char* nomType = "CourbeTabulee";

  explicit CourbeTabulee(Exemplaire e);
  CourbeTabulee() = default;

  Fonction* creeSiNom(const std::string& nom) const override;
  double evalue(double x) const override;
  int donneNbPoints() const override { return nbPoints; }
  double donneAbscisse(int i) const override { return abscisses[i]; }
  double donneValeur(int i) const override { return valeurs[i]; }
  int donneNbEntrees() const override { return nbPoints; }
  int donneNbSorties() const override { return nbPoints; }
  const double* donneAbscisses() const override { return abscisses.data(); }
  const double* donneValeurs() const override { return valeurs.data(); }
  int lire(std::istream& flux) override;
  int ecrire(std::ostream& flux) const override;

private:
  int nbPoints = -1;
  std::vector<double> abscisses;
  std::vector<double> valeurs; // value i belongs to abscissa i
};

class CourbeTabN : public Fonction {
public:
  static constexpr const char* nomType = "CourbeTabN";

  explicit CourbeTabN(Exemplaire e);
  CourbeTabN() = default;

  Fonction* creeSiNom(const std::string& nom) const override;
  // The m values at x.
  void evalueTout(double x, double* sortie) const override;
  // A vector curve has no single value: 0.
  double evalue(double) const override { return 0.0; }
  int donneNbPoints() const override { return nbPoints; }
  double donneAbscisse(int i) const override { return abscisses[i]; }
  double donneValeur(int i) const override { return valeurs[i]; }
  int donneNbEntrees() const override { return nbPoints; }
  int donneNbSorties() const override { return nbPoints; }
  const double* donneAbscisses() const override { return abscisses.data(); }
  const double* donneValeurs() const override { return valeurs.data(); }
  int donneNbColonnes() const override { return nbComposantes; }
  int lire(std::istream& flux) override;
  int ecrire(std::ostream& flux) const override;

  // Value j of row i.
  double donneValeurLigne(int i, int j) const { return valeurs[static_cast<std::size_t>(i) * nbComposantes + j]; }
  void setValeur(int i, int j, double v) { valeurs[static_cast<std::size_t>(i) * nbComposantes + j] = v; }

private:
  int nbPoints = -1;
  int nbComposantes = -1;
  std::vector<double> abscisses;
  std::vector<double> valeurs; // row by row: value j of row i at i * m + j
};

class CourbeTabuleeMulti : public Fonction {
public:
  static constexpr const char* nomType = "CourbeTabuleeMulti";

  explicit CourbeTabuleeMulti(Exemplaire e);
  CourbeTabuleeMulti() = default;

  Fonction* creeSiNom(const std::string& nom) const override;
  // The nY values at x, along the first input of the rows (the first R
  // entries of the flat input array, as a one-input table holds them); a
  // table without inputs gives its first row.
  void evalueTout(double x, double* sortie) const override;
  double evalue(double) const override { return 0.0; }
  int donneNbPoints() const override { return nbLignes; }
  double donneAbscisse(int i) const override { return valeursX[i]; }
  double donneValeur(int i) const override { return valeursY[i]; }
  int donneNbEntrees() const override { return nbColonnesX; }
  int donneNbSorties() const override { return nbColonnesY; }
  const double* donneAbscisses() const override { return valeursX.data(); }
  const double* donneValeurs() const override { return valeursY.data(); }
  int donneNbColonnes() const override { return nbColonnesX + nbColonnesY; }
  int lire(std::istream& flux) override;
  int ecrire(std::ostream& flux) const override;

  // Row-major accessors, columns from 0.
  double valeurX(int ligne, int colonne) const { return valeursX[indice(ligne, colonne, nbColonnesX)]; }
  double valeurY(int ligne, int colonne) const { return valeursY[indice(ligne, colonne, nbColonnesY)]; }
  void fixeValeurY(int ligne, int colonne, double v) { valeursY[indice(ligne, colonne, nbColonnesY)] = v; }

  // Filling a table by program: the three counts, then alloue(), then the
  // values (fixeValeurX takes a flat index and returns it).
  void fixeNbLignes(int n) { nbLignes = n; }
  void fixeNbColonnesX(int n) { nbColonnesX = n; }
  void fixeNbColonnesY(int n) { nbColonnesY = n; }
  void alloue();
  int fixeValeurX(int i, double v)
  {
    valeursX[i] = v;
    return i;
  }

private:
  static std::size_t indice(int ligne, int colonne, int nb)
  {
    return static_cast<std::size_t>(ligne) * nb + colonne;
  }

  int nbLignes = -1;
  int nbColonnesY = -1;
  int nbColonnesX = -1;
  std::vector<double> valeursX; // row-major, nbLignes x nbColonnesX
  std::vector<double> valeursY; // row-major, nbLignes x nbColonnesY
};

// Registration of the prototypes, one function per class (start-up table).
void enregistreCourbeTabulee();
void enregistreCourbeTabN();
void enregistreCourbeTabuleeMulti();
