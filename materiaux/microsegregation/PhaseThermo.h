#pragma once

// Enthalpy laws of the phases of a microsegregation description. A phase
// living in several structures has one entry per structure, each with its
// own parameter vector (the first "NbParametresFixes" come from outside,
// the others are the phase's compositions) and its last enthalpy.
//
//  - PhaseThermoTabule ("Tabule"): the enthalpy (Y column 0) interpolated in
//    a multi-parameter table against the entry's parameters and T; an entry
//    locates its parameters again only after a write through
//    modifieParametres.
//  - PhaseThermoCpL ("CpL"): H = Cp T + L; "SortieCompositions" parameters
//    per entry, kept for output.

#include "materiaux/microsegregation/Microsegregation.h"

#include <memory>
#include <string>
#include <vector>

struct EspaceTravailTabulation;

namespace Microsegregation {

class PhaseThermo {
public:
  // Prototype of a kind: enters the law registry under `type`.
  explicit PhaseThermo(const char* type);
  // Base part from a phase's "Enthalpie" block: "NbParametresFixes". The
  // phase's name comes with the block so that the law's refusals name it.
  PhaseThermo(ManagerDeFichier& bloc, const std::string& nomPhase);
  PhaseThermo(const PhaseThermo&) = delete;
  PhaseThermo& operator=(const PhaseThermo&) = delete;
  virtual ~PhaseThermo();

  // The entry's parameters for structure s; null where the phase does not live.
  virtual const double* donneParametres(int s) const = 0;
  virtual double* modifieParametres(int s) = 0;
  virtual double enthalpie(int s, double T) = 0;
  // Sizes the entries: one per structure number of `numerosStructures`.
  virtual void prepare(const ListeStructures& structures, const std::vector<int>& numerosStructures);
  // Entry 0: the last enthalpy computed for s; null where it does not live.
  virtual const double* donneResultats(int s) const = 0;
  virtual PhaseThermo* CloneMDF(ManagerDeFichier& bloc, const std::string& nomPhase) const = 0;

  static PhaseThermo* creePhaseThermo(const std::string& type, ManagerDeFichier& bloc, const std::string& nomPhase);

  int nbParametres() const { return nbParametresEntree; }
  int nbParametresFixes() const { return nbFixes; }
  void fixeNom(const std::string& n) { nom = n; }
  const std::string& donneNom() const { return nom; }
  int donneNumero() const { return numero; }
  void fixeNumero(int n) { numero = n; }

protected:
  int entree(int s) const
  {
    return s >= 0 && s < static_cast<int>(entreeDeStructure.size()) ? entreeDeStructure[static_cast<std::size_t>(s)]
                                                                      : -1;
  }

  std::string nom = "_uninit_";
  int numero = -1;
  int nbEntrees = 0;
  int nbParametresEntree = 0;
  int nbFixes = 0;
  std::vector<int> entreeDeStructure; // indexed by structure number
};

RegistreParNom<PhaseThermo>& registrePhasesThermo();

class PhaseThermoTabule : public PhaseThermo {
public:
  explicit PhaseThermoTabule(const char* type);
  PhaseThermoTabule(ManagerDeFichier& bloc, const std::string& nomPhase);
  ~PhaseThermoTabule() override;

  const double* donneParametres(int s) const override;
  double* modifieParametres(int s) override;
  double enthalpie(int s, double T) override;
  void prepare(const ListeStructures& structures, const std::vector<int>& numerosStructures) override;
  const double* donneResultats(int s) const override;
  PhaseThermo* CloneMDF(ManagerDeFichier& bloc, const std::string& nomPhase) const override
  {
    return new PhaseThermoTabule(bloc, nomPhase);
  }

private:
  struct Espace {
    int aRelocaliser = 1;
    std::unique_ptr<EspaceTravailTabulation> travail;
  };
  std::unique_ptr<Tabulation> table;
  std::vector<Espace> espaces;
};

class PhaseThermoCpL : public PhaseThermo {
public:
  explicit PhaseThermoCpL(const char* type) : PhaseThermo(type) {}
  PhaseThermoCpL(ManagerDeFichier& bloc, const std::string& nomPhase);

  const double* donneParametres(int s) const override;
  double* modifieParametres(int s) override;
  double enthalpie(int s, double T) override;
  void prepare(const ListeStructures& structures, const std::vector<int>& numerosStructures) override;
  const double* donneResultats(int s) const override;
  PhaseThermo* CloneMDF(ManagerDeFichier& bloc, const std::string& nomPhase) const override
  {
    return new PhaseThermoCpL(bloc, nomPhase);
  }

private:
  double Cp = 0.0, L = 0.0;
  int sortieCompositions = 0;
  std::vector<double> parametres; // entry e at e * nbParametres
  std::vector<double> enthalpies; // per entry
};

void enregistrePhasesThermo();

} // namespace Microsegregation
