#pragma once

// A structure of a microsegregation description: one entry per zone it
// lives in, each with the fraction method that gives its fraction in that
// zone. A structure with a mother phase ("PhaseMere") grows by transforming
// that phase; its fraction at the previous step is then its parameter 0 in
// each zone, before the method's parameters.
//
// From a "Structure[%d]" block: "Nom" (required), "PhaseMere", and blocks
// "Fraction[%d]" with "Zone" (a list of names closed by "}"), "Methode"
// ("Tabule" or "Modele") and the method's keys; a block naming several zones
// gives one entry (and one method) per zone.

#include "materiaux/microsegregation/Microsegregation.h"

#include <memory>
#include <string>
#include <vector>

namespace Microsegregation {

class MethodeFraction;

class Structure {
public:
  explicit Structure(ManagerDeFichier& bloc);
  Structure(const Structure&) = delete;
  Structure& operator=(const Structure&) = delete;
  virtual ~Structure();

  virtual void lieModeles(const ListeModeles& modeles);
  virtual void liePhases(const ListePhases& phases);
  virtual void fixeStructures(const ListeStructures& structures) { toutes = &structures; }
  void lieZones(const ListeZones& zones);
  // Refuses, with "Erreur :" and status 1, structures that reach each other
  // again through their mother phases (each one's growth reads the others').
  static void verifieCycles(const ListeStructures& structures);

  // The structure's fraction in zone z at T, stored and returned (never
  // negative; 0 where it does not live). A zone grown from its mother zone
  // keeps the previous fraction on its old part and takes the mother zone's
  // on the new part; a structure with a mother phase absent from the mother
  // zone grows only as far as the mother phase not yet transformed allows.
  double calculeFraction(int z, double T);

  double fraction(int z) const;
  void fixeFraction(int z, double g);
  void normalise(int z, double somme);
  int nbParametres(int z) const;
  double parametre(int z, int k) const;
  double* adresseParametre(int z, int k);
  std::string nomParametre(int z, int k) const;
  const double* donneValeurs(int z) const;
  int nbValeurs(int z) const;
  int premiereZone() const;
  bool existeDansZone(int z) const { return entree(z) >= 0; }
  void ajoutePhase() { ++nbPhasesFilles; }
  void fixeAnalytique(bool a) { analytique = a; }
  bool estAnalytique() const { return nbPhasesFilles != 0 && analytique; }
  int nbPhases() const { return nbPhasesFilles; }
  bool aPhaseMere() const { return avecPhaseMere != 0; }
  const PhaseFraction* donnePhaseMere() const { return phaseMere; }

  const std::string& donneNom() const { return nom; }
  int donneNumero() const { return numero; }
  void fixeNumero(int n) { numero = n; }

private:
  int entree(int z) const
  {
    return z >= 0 && z < static_cast<int>(entreeDeZone.size()) ? entreeDeZone[static_cast<std::size_t>(z)] : -1;
  }

  std::string nom = "_uninit_";
  int numero = -1;
  bool analytique = true;
  int nbPhasesFilles = 0;
  std::vector<std::unique_ptr<MethodeFraction>> methodes;
  std::vector<std::string> nomsZones;
  std::vector<std::vector<std::string>> descriptions;
  std::vector<int> entreeDeZone; // indexed by zone number
  std::vector<int> numerosZones;
  std::vector<double> fractionsPrecedentes, fractions; // per entry
  std::string nomPhaseMere;
  int avecPhaseMere = 0;
  PhaseFraction* phaseMere = nullptr;
  const ListeZones* zones = nullptr;
  const ListeStructures* toutes = nullptr;
};

} // namespace Microsegregation
