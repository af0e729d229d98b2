#pragma once

// Generalised-Newtonian viscosity laws. A law turns the equivalent shear rate
// of one element (and, for the temperature-dependent laws, the element's
// nodal temperatures) into an apparent viscosity, with its derivatives with
// respect to the shear rate and to the temperature. Its numeric parameters
// are set from an array or from element fields (component 0 of node 0 of
// each value set), as often as the caller likes; the evaluations keep no
// state between calls.
//
// Inputs of every evaluation: the shear rate g is component 0 of node 0 of
// an element value set (the element's value for a scalar P0 field); the
// temperature is the mean of the n values given. Nothing is guarded: a
// zero shear rate or no temperature gives the IEEE infinities or NaN.
//
// Every law registers one prototype under its class name; the two factories
// make new laws from a keyword block's "Type" or from a name. The laws print
// their parameters with "%g" (six significant digits, trailing zeros
// dropped), on the process that sets them.

#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <string>

class ManagerDeFichier;
class SimplexChampDefaut;

class LoisVisqueuses
{
public:
  // Prototype constructor: registers this object under `nom` (the first
  // registration of a name stays) and, when verbose, prints
  // "LoisVisqueuses : " without a line end; the law then prints its name.
  LoisVisqueuses(Exemplaire, const char* nom);
  LoisVisqueuses() = default;
  LoisVisqueuses(const LoisVisqueuses&) = delete;
  LoisVisqueuses& operator=(const LoisVisqueuses&) = delete;
  virtual ~LoisVisqueuses();

  // Viscosity and its derivatives; a law that does not provide one gives 0.
  virtual double viscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures, int n) const;
  virtual double viscosite(const SimplexChampDefaut* cisaillement) const;
  virtual double deriveeViscositeThermique(const SimplexChampDefaut* cisaillement, const double* temperatures,
                                           int n) const;
  virtual double deriveeViscosite(const SimplexChampDefaut* cisaillement) const;
  virtual double deriveeViscositeTemperature(const SimplexChampDefaut* cisaillement, const double* temperatures,
                                             int n) const;
  // Yield stress (-1 for a law without one), augmentation term (0) and
  // viscosity without the yield term (0).
  virtual double donneSeuil() const;
  virtual double donneTermeAugmentation() const;
  virtual double viscositeSansSeuil(const SimplexChampDefaut* cisaillement) const;
  // Prints the parameters (nothing in the base); always 0.
  virtual int afficheParametres() const;
  // Reads nbParametres values (nothing in the base).
  virtual void setParametres(const double* parametres);
  // The same from nbParametres value sets, the first value of node 0 of each.
  virtual void setParametresChamps(SimplexChampDefaut* const* champs);
  // The registered name; a new law of the same class from a block (its
  // parameters at their defaults until set) or by default, owned by the
  // caller. The base prints "Pas implemente dans LoisVisqueuses!!!" and
  // returns an empty name or null.
  virtual const std::string& nomType() const;
  virtual LoisVisqueuses* nouveau(ManagerDeFichier* bloc) const;
  virtual LoisVisqueuses* nouveauDefaut() const;

  int nbParametres = 0;
};

// Name -> prototype, created by the first registration, never emptied.
RegistreParNom<LoisVisqueuses>& registreLoisVisqueuses();

// A new law of the class the block's "Type" names, after the line
// "On utilise une loi de type : <type>"; null without "Type" (nothing
// printed) or for a type no law bears (with a warning).
LoisVisqueuses* creeLoiVisqueuse(ManagerDeFichier* bloc);
// A new default law of the named class; null, with a warning, for a name no
// law bears.
LoisVisqueuses* creeLoiVisqueuseParNom(const std::string& nom);

// The twenty laws' prototypes, in their catalogue order.
void enregistreLoisVisqueuses();

namespace nuv {

// The shear rate a law reads: component 0 of node 0 of the set.
double tauxCisaillement(const SimplexChampDefaut* cisaillement);
// The mean of n temperatures (0/0 for n = 0).
double temperatureMoyenne(const double* temperatures, int n);
// One parameter line: the label immediately followed by the value ("%g").
void imprimeParametre(const char* libelle, double valeur);
// Prints the name line of a registering law when verbose.
void imprimeNomLoi(const char* nom);

// What every registered law shares: its prototype constructors (the one that
// registers the class itself under D::nomClasse and prints its name line,
// and the one that passes a derived law's name through and prints nothing),
// its name and its two factories. Base is the law it derives from.
template <class D, class Base>
class LoiVisqueuseEnregistree : public Base
{
public:
  explicit LoiVisqueuseEnregistree(Exemplaire e) : Base(e, D::nomClasse) { imprimeNomLoi(D::nomClasse); }
  LoiVisqueuseEnregistree(Exemplaire e, const char* nom) : Base(e, nom) {}
  LoiVisqueuseEnregistree() = default;

  const std::string& nomType() const override
  {
    static const std::string nom(D::nomClasse);
    return nom;
  }
  LoisVisqueuses* nouveau(ManagerDeFichier*) const override { return new D(); }
  LoisVisqueuses* nouveauDefaut() const override { return new D(); }
};

} // namespace nuv
