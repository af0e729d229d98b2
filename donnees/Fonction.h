#pragma once

// Tabulated functions of one real variable: a table of abscissae with one or
// several values per abscissa, evaluated by interpolation. Material laws,
// thermal items, kinetics, zone tables and table-driven models create them
// from a key of their keyword block whose value is the class's type name
// followed by the table, e.g. { Courbe= CourbeTabulee 2 0 1 10 2 }.
//
// Every concrete class registers one static prototype (its enregistre...()
// function, called from the start-up table), and the factory asks the
// prototypes in registration order.

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <iosfwd>
#include <string>

class Fonction {
public:
  // Prototype constructor: appends this object to the prototype list and,
  // when verbose, prints "Fonction : "; the class then prints its type name
  // and a line end.
  explicit Fonction(Exemplaire);
  // An ordinary object: registers nothing.
  Fonction() = default;
  Fonction(const Fonction&) = delete;
  Fonction& operator=(const Fonction&) = delete;
  virtual ~Fonction() = default;

  // A new empty object of this class when `nom` is its type name (exact,
  // case-sensitive), else null. The caller owns the result.
  virtual Fonction* creeSiNom(const std::string& nom) const = 0;

  // Every value at x, written to `sortie` (the base writes nothing).
  virtual void evalueTout(double x, double* sortie) const {}
  // The single value at x.
  virtual double evalue(double x) const = 0;
  virtual int donneNbPoints() const = 0;
  // Entry i of the abscissa (value) table, taken flat.
  virtual double donneAbscisse(int i) const = 0;
  virtual double donneValeur(int i) const = 0;
  // Inputs and values of a point for the multi-input class; the point count
  // for the one-variable curves.
  virtual int donneNbEntrees() const = 0;
  virtual int donneNbSorties() const = 0;
  virtual const double* donneAbscisses() const = 0;
  virtual const double* donneValeurs() const = 0;
  virtual int donneNbColonnes() const { return 1; }

  // Reads the table from a stream positioned on the type name (which is
  // skipped), replacing any table held. Returns the point count, or -1 when
  // the table is refused (the stream ran out or held something else than
  // numbers, an impossible count, abscissae out of order); the object is then
  // left empty and donneMotifRefus() says why.
  virtual int lire(std::istream& flux) = 0;
  // Writes the type name, the sizes and the table, in a form lire() reads
  // back; returns the point count.
  virtual int ecrire(std::ostream& flux) const = 0;

  // Why the last lire() refused its table ("" after a successful read).
  const std::string& donneMotifRefus() const { return motifRefus; }

  // A new function of the class named `nom`, from the first prototype that
  // accepts the name; null when none does.
  static Fonction* creeFonction(const std::string& nom);

protected:
  std::string motifRefus;
};

// The prototypes, in registration order; created on first use, never freed.
SequencePrototypes<Fonction>& listeFonctions();

// The function defined by the key `cle` of `M` (the path used as given: no
// "%" in it is expanded): the first word of its value names the class, the
// class reads the rest. The caller owns the result. A name that no class
// accepts (also a missing key) ends the run with "Erreur : creation de la
// fonction tabulee <cle>", a table the class refuses with an "Erreur :" line
// naming the key and the reason; both with status 1.
Fonction* creeFonctionTabulee(ManagerDeFichier& M, const std::string& cle);

// Reads the first word of a numbered key's value into `texte`; the path comes
// from `format` where only "%d" is expanded, each from the next integer. A
// missing key leaves `texte` unchanged.
template <class... A>
void lireTexteCleFormatee(ManagerDeFichier& M, std::string& texte, const char* format, const A&... arguments)
{
  M.lireCleFormatee(texte, cheminFormate(format, arguments...));
}

// Calls the function's lire() and returns the stream.
std::istream& operator>>(std::istream& flux, Fonction& f);
