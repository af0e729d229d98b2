#pragma once

// The random laws the volume-element generators (and the sphere packing)
// draw from. A law is made from its block by creeDistribution, which picks
// the prototype registered under the block's "Type" word; it draws from the
// process's pseudo-random sequence, so every process that starts from the
// same state draws the same values.

#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <string>
#include <vector>

class ManagerDeFichier;

class DistributionNewVERDefaut
{
public:
  // Prototype: registers the object under `nom` (first registration wins)
  // and, verbose, starts the listing line.
  DistributionNewVERDefaut(Exemplaire, const char* nom);
  DistributionNewVERDefaut() = default;
  explicit DistributionNewVERDefaut(ManagerDeFichier* bloc) : blocDonnees(bloc) {}
  virtual ~DistributionNewVERDefaut();
  DistributionNewVERDefaut(const DistributionNewVERDefaut&) = delete;
  DistributionNewVERDefaut& operator=(const DistributionNewVERDefaut&) = delete;

  virtual const char* nomType() const = 0;
  // One draw of the first component.
  virtual double tireValeur() = 0;
  // A new array of nombre x dimension reals, draw after draw, component after
  // component; the caller releases it with delete[].
  virtual double* tireValeurs(int nombre) = 0;
  // The law's second scalar draw.
  virtual double tireDemiValeur() = 0;
  void neFaitRien() {}
  virtual DistributionNewVERDefaut* nouveau(ManagerDeFichier* bloc) = 0;
  virtual DistributionNewVERDefaut* nouveauDefaut() = 0;

  // The law of the block's "Type" word; a missing "Type" or an unregistered
  // word ends the run (status 1).
  static DistributionNewVERDefaut* creeDistribution(ManagerDeFichier* bloc);
  static DistributionNewVERDefaut* creeDistributionDefaut(const std::string& nom);

  // Lower bound of every component, then upper bound of every component.
  std::vector<double> bornes;
  int dimension = 1;

protected:
  // Valid only while the block constructor runs.
  ManagerDeFichier* blocDonnees = nullptr;
};

RegistreParNom<DistributionNewVERDefaut>& registreDistributionsVER();
