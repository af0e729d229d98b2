#pragma once

// How one entry of a structure (its fraction in one zone) or of a phase (its
// fraction in one structure) gets its fraction: from a phase of an analytic
// model ("Modele"), or from a multi-parameter table against the entry's
// parameters and the temperature ("Tabule"). The kind word of the entry's
// "Methode" chooses; there is no registry.
//
// donneValeurs: entry 0 the fraction of the last calcule, entries 1 onward
// further results (compositions). Flag 0 of a phase entry's method is its
// "HeriteComposition" value.

#include "materiaux/microsegregation/Microsegregation.h"

#include <memory>
#include <string>
#include <vector>

struct EspaceTravailTabulation;

namespace Microsegregation {

class MethodeFraction {
public:
  MethodeFraction() = default;
  MethodeFraction(const MethodeFraction&) = delete;
  MethodeFraction& operator=(const MethodeFraction&) = delete;
  virtual ~MethodeFraction();

  virtual void lieModeles(const ListeModeles&) {}
  virtual double calcule(double T) = 0;
  virtual int nbParametres() const = 0;
  virtual const double* donneParametres() const = 0;
  virtual double* modifieParametres() = 0;
  // Null when the method has no value (a model without the phase).
  virtual const double* donneValeurs() const = 0;
  // How many values donneValeurs holds (0 when it gives none).
  virtual int nbValeurs() const = 0;
  virtual void ajouteDescriptions(std::vector<std::string>& descriptions) const = 0;

  // A new method of the kind `methode` from the entry's block; another word
  // ends the job.
  static std::unique_ptr<MethodeFraction> cree(const std::string& methode, ManagerDeFichier& bloc);

  // Flag i, the list grown to i + 1 entries when needed.
  int& drapeau(int i);
  int lireDrapeau(int i) const;
  std::string donneType() const { return type; }

protected:
  std::vector<int> drapeaux;
  std::string type;
};

class MethodeFractionModele : public MethodeFraction {
public:
  explicit MethodeFractionModele(ManagerDeFichier& bloc);

  void lieModeles(const ListeModeles& modeles) override;
  double calcule(double T) override;
  int nbParametres() const override { return 0; }
  const double* donneParametres() const override { return nullptr; }
  double* modifieParametres() override { return nullptr; }
  const double* donneValeurs() const override;
  int nbValeurs() const override { return donneValeurs() ? 2 : 0; }
  void ajouteDescriptions(std::vector<std::string>&) const override {}

private:
  std::string nomModele;
  int numeroPhase = 0;
  const Modele* modele = nullptr;
};

class MethodeFractionTabule : public MethodeFraction {
public:
  explicit MethodeFractionTabule(ManagerDeFichier& bloc);
  ~MethodeFractionTabule() override;

  double calcule(double T) override;
  int nbParametres() const override;
  const double* donneParametres() const override;
  double* modifieParametres() override;
  const double* donneValeurs() const override;
  int nbValeurs() const override;
  void ajouteDescriptions(std::vector<std::string>& descriptions) const override;

private:
  std::unique_ptr<Tabulation> table;
  std::unique_ptr<EspaceTravailTabulation> travail;
};

} // namespace Microsegregation
