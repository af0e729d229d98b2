#pragma once

// The fraction object of one phase: one entry per structure the phase lives
// in, each with its fraction method and a normalisation factor (1 until the
// owner normalises the phases of an analytic structure).
//
// From the phase's "Fractions" block: blocks "Fraction[%d]" with "Structure"
// (a list of names closed by "}"), "Methode" ("Tabule" or "Modele"),
// optional "HeriteComposition" (how many of the structure's compositions the
// phase's enthalpy law takes) and the method's keys; a block naming several
// structures gives one entry (and one method) per structure.

#include "materiaux/microsegregation/Microsegregation.h"

#include <memory>
#include <string>
#include <vector>

namespace Microsegregation {

class MethodeFraction;

class PhaseFraction {
public:
  PhaseFraction(ManagerDeFichier& fractions, const std::string& nomPhase);
  PhaseFraction(const PhaseFraction&) = delete;
  PhaseFraction& operator=(const PhaseFraction&) = delete;
  virtual ~PhaseFraction();

  virtual void lieStructures(const ListeStructures& structures);
  virtual void lieModeles(const ListeModeles& modeles);
  virtual bool existeDansStructure(int s) const { return entree(s) >= 0; }
  // The method's fraction at T times the entry's factor; 0 when absent or
  // negative.
  virtual double calculeFraction(int s, double T);

  void fixeNom(const std::string& n) { nom = n; }
  void normalise(int s, double somme);
  void reinitialiseFacteurs();
  int nbParametres(int s) const;
  const double* donneParametres(int s) const;
  double* modifieParametres(int s);
  const double* donneValeurs(int s) const;
  int nbValeurs(int s) const;
  // The fraction of the last evaluation in structure s, with its factor.
  double fraction(int s) const;
  int heriteComposition(int s) const;
  // The structure numbers of the entries, in entry order.
  const std::vector<int>& donneNumerosStructures() const { return numerosStructures; }

  const std::string& donneNom() const { return nom; }
  int donneNumero() const { return numero; }
  void fixeNumero(int n) { numero = n; }

private:
  // The entry of structure s, or -1.
  int entree(int s) const
  {
    return s >= 0 && s < static_cast<int>(entreeDeStructure.size()) ? entreeDeStructure[static_cast<std::size_t>(s)]
                                                                      : -1;
  }

  std::string nom;
  int numero = -1;
  std::vector<std::unique_ptr<MethodeFraction>> methodes;
  std::vector<std::string> nomsStructures;
  std::vector<double> facteurs;
  std::vector<int> entreeDeStructure; // indexed by structure number
  std::vector<int> numerosStructures;
};

} // namespace Microsegregation
