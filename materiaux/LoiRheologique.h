#pragma once

// The rheology law of one material phase: coefficients tabulated as curves of
// one state value theta (a temperature, as a rule) in a material data file,
// from which, at a given theta, the law gives the flow stress and its
// derivative with respect to the equivalent plastic strain rate and, for some
// laws, the elastic constants. The laws are owned by the rheology models
// (ModeleRheologique), which hand them the time step at every solve; the
// finite-element models pass them on to their local solver.
//
// The base does what is common: the registry by name, the factory, the
// reading of the material file and of the time step. The four laws are in
// LoisRheologiques.h.
//
// Material file: for each coefficient key of the class a top-level block of
// that name holding, under the phase's name, a tabulated function of theta
// (for example { Eb0= { Acier= CourbeTabulee 2 20 0.01 800 0.02 } }).

#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <memory>
#include <string>
#include <vector>

class ManagerDeFichier;
class SimplexChamp;
class TableLineaire;

class LoiRheologique {
public:
  // Prototype constructor: registers this object under `nom` (the first
  // registration of a name stays) and prints "LoiRheologique : " when
  // verbose; the registering class then prints its name and a line end.
  LoiRheologique(Exemplaire, const std::string& nom);
  LoiRheologique();
  LoiRheologique(const LoiRheologique&) = delete;
  LoiRheologique& operator=(const LoiRheologique&) = delete;
  virtual ~LoiRheologique();

  // Reads "Data.Phase" and the material file that "Data.Fichier" includes
  // (the file holding the key when it is not an include), then the tables.
  virtual void lireDonnees(ManagerDeFichier* bloc);
  // The flow stress sigma at theta for the equivalent plastic strain rate
  // and strain, and d sigma / d rate over one time step (the strain growing
  // by pasDeTemps times the rate). The base leaves both as they are.
  virtual void contrainte(double theta, double vitesse, double deformation, double& sigma, double& dsigma);
  // mu, lambda, E, nu and 3 (1 - 2 nu) / E; the base writes nothing.
  virtual void donneElasticiteCompressible(double theta, double& mu, double& lambda, double& E, double& nu,
                                           double& compressibilite);
  virtual void donneElasticite(double theta, double& mu, double& lambda, double& E, double& nu);
  virtual void donneParametresViscoplastiques(double theta, double& K, double& m, double& n, double& e0, double& Kvp,
                                              double& mvp, double& r0);
  // One table per coefficient key, in key order; the file is parsed once per
  // coefficient.
  virtual void lireFichier(const std::string& fichier);
  // Every coefficient at theta, held at the end values outside the curves.
  virtual void evalueCoefficients(double theta);
  // The coefficients of the last evaluation, on the master when verbose.
  virtual int afficheParametres();
  // The first value of node 0 of each of the nombreParametres value sets.
  virtual void setParametresChamps(SimplexChamp** valeurs);
  virtual const std::string& donneNomClasse() const;
  virtual void setNombreCoefficients(int n) { nombreCoefficients = n; }
  virtual TableLineaire* const* donneTables() const;
  // values[0] is the time step; the others are ignored.
  virtual void setParametres(const double* valeurs);
  // A new law of the class, from a keyword block (not read yet) or by default.
  virtual LoiRheologique* nouveau(ManagerDeFichier* bloc);
  virtual LoiRheologique* nouveauDefaut();

  const std::string& donneNom() const { return nom; }
  double donnePasDeTemps() const { return pasDeTemps; }
  int donneNombreCoefficients() const { return nombreCoefficients; }
  int donneNombreParametres() const { return nombreParametres; }

protected:
  // The class's coefficient keys, in reading order (at least
  // nombreCoefficients of them).
  virtual const char* const* clesCoefficients() const { return nullptr; }
  // The value of table k at theta.
  double coefficient(int k, double theta) const;

  std::string nom;
  std::string phase;
  std::vector<std::unique_ptr<TableLineaire>> tables;
  // Value sets read by setParametresChamps: the time step alone.
  int nombreParametres = 1;
  double pasDeTemps = 0.0;
  int nombreCoefficients = 0;

private:
  // What tables hands out as an array.
  mutable std::vector<TableLineaire*> vueTables;
};

RegistreParNom<LoiRheologique>& registreLoisRheologiques();

// A law read from the block: its "Type" names the class ("Loi de type : " is
// printed when verbose), then the law reads its data. A block without
// "Type" or a type that no law bears ends the job with status 1.
LoiRheologique* creeLoiRheologique(ManagerDeFichier* bloc);
// A default law of that registered name, having read nothing; null when the
// name is not registered.
LoiRheologique* creeLoiRheologiqueParNom(const std::string& nom);
