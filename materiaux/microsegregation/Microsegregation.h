#pragma once

// What every object of a microsegregation description shares: the readers
// of required keys and of name lists, the four family registries (zones,
// analytic models, phase enthalpy laws, diagrams) with their factories, and
// the bases of the analytic models and of the diagrams (their kinds are
// built elsewhere).
//
// A description splits the material at one computation point into zones
// (each with a volume fraction), structures living in zones and phases
// living in structures. Every object carries a name and a number: its index
// in its owner's list, set right after creation; all per-structure and
// per-zone tables are indexed by these numbers.
//
// Errors of a description are met alike by every process (each reads the
// same file): the master prints the line and every process ends with
// status 1.

#include "utilitaires/Registres.h"

#include <memory>
#include <string>
#include <vector>

class ManagerDeFichier;
class Tabulation;

namespace Microsegregation {

class Zone;
class Structure;
class PhaseFraction;
class PhaseThermo;
class Modele;
class Diagramme;

using ListeZones = std::vector<std::unique_ptr<Zone>>;
using ListeStructures = std::vector<std::unique_ptr<Structure>>;
using ListePhases = std::vector<std::unique_ptr<PhaseFraction>>;
using ListeModeles = std::vector<std::unique_ptr<Modele>>;
using ListeDiagrammes = std::vector<std::unique_ptr<Diagramme>>;

// The master prints `ligne` and a line end; every process ends with status 1.
[[noreturn]] void erreurDescription(const std::string& ligne);

// A required key: read into `valeur` (the first word for a text), or the
// master prints "Erreur: la cle <cle> n'existe pas. <contexte>" and every
// process ends with status 1.
void lireCleObligatoire(ManagerDeFichier& bloc, const std::string& cle, std::string& valeur,
                        const std::string& contexte);
void lireCleObligatoire(ManagerDeFichier& bloc, const std::string& cle, int& valeur, const std::string& contexte);
void lireCleObligatoire(ManagerDeFichier& bloc, const std::string& cle, double& valeur,
                        const std::string& contexte);

// The words of the key's value up to the word "}" (excluded). The key must
// exist; a value that ends before any "}" gives the words read so far.
std::vector<std::string> lireListeNoms(ManagerDeFichier& bloc, const std::string& cle);

// The multi-column table of the key (a CourbeTabuleeMulti: rows of X columns
// then Y columns, the last X column the temperature). A function of another
// class, or one the table refuses, ends the job with "Erreur :" naming `quoi`.
std::unique_ptr<Tabulation> lireTabulation(ManagerDeFichier& bloc, const std::string& cle, const std::string& quoi);

// A new object of the kind `type` of a family registry, from its block; an
// unregistered kind: the master prints `debutMessage` + type + "' n'existe
// pas. Choix possibles: " and every registered name followed by one blank,
// and every process ends with status 1.
template <class Base>
const Base& prototypeDe(const RegistreParNom<Base>& registre, const std::string& type, const char* debutMessage)
{
  const Base* prototype = registre.trouve(type);
  if (!prototype) {
    std::string ligne = std::string(debutMessage) + type + "' n'existe pas. Choix possibles: ";
    for (const auto& entree : registre) ligne += entree.first + " ";
    erreurDescription(ligne);
  }
  return *prototype;
}

// Analytic solidification model (lever rule, Scheil, two-scale models). Its
// state variables are an array of nbVariables doubles that the owner writes
// at every point.
class Modele {
public:
  // Prototype of a kind: enters the model registry under `type`.
  explicit Modele(const char* type);
  // Base part from a "ModeleAnalytique[%d]" block: "Nom", "Diagramme",
  // "NbPhases", "NbSolutes", all required.
  explicit Modele(ManagerDeFichier& bloc);
  Modele(const Modele&) = delete;
  Modele& operator=(const Modele&) = delete;
  virtual ~Modele();

  virtual int nbVariables() const = 0;
  virtual void initialise() = 0;
  virtual void debutPas(double T, double* variables) = 0;
  virtual void calcule(double T, double* variables) = 0;
  virtual void afficheNumerosPhases() const {}
  // The (fraction, concentration) pair of the model's phase `numero` after
  // the last calcule, or null when the model has no such phase.
  virtual const double* donnePhase(int numero) const = 0;
  virtual Modele* CloneMDF(ManagerDeFichier& bloc) const = 0;

  static Modele* creeModele(const std::string& type, ManagerDeFichier& bloc);

  void lieDiagrammes(const ListeDiagrammes& diagrammes);
  // Description k of the state variables, or "_no_description_".
  const std::string& nomParametre(int k) const;
  // Write access to variable k; the array is made on the first use.
  double* adresseVariable(int k);
  double variable(int k) const;
  double* variables();

  const std::string& donneNom() const { return nom; }
  int donneNumero() const { return numero; }
  void fixeNumero(int n) { numero = n; }

protected:
  std::string nom = "_uninit";
  int numero = -1;
  const Diagramme* diagramme = nullptr;
  std::string nomDiagramme;
  int nbPhases = 0;
  int nbSolutes = 0;
  std::vector<std::string> descriptions;
  std::vector<double> etat;
};

// Phase diagram of a microsegregation model.
class Diagramme {
public:
  explicit Diagramme(const char* type);
  // Base part: "Nom" (required).
  explicit Diagramme(ManagerDeFichier& bloc);
  Diagramme(const Diagramme&) = delete;
  Diagramme& operator=(const Diagramme&) = delete;
  virtual ~Diagramme();

  virtual double temperatureFusion() const = 0;
  virtual double temperatureLiquidus(const double* compositions) const = 0;
  virtual double compositionLiquide(double T, int solute) const = 0;
  virtual double compositionSolide(double T, int solute) const = 0;
  virtual void donnePenteEtPartage(int solute, double& pente, double& partage) const = 0;
  virtual Diagramme* CloneMDF(ManagerDeFichier& bloc) const = 0;

  static Diagramme* creeDiagramme(const std::string& type, ManagerDeFichier& bloc);

  const std::string& donneNom() const { return nom; }
  int donneNumero() const { return numero; }
  void fixeNumero(int n) { numero = n; }

protected:
  std::string nom = "_uninit";
  int numero = -1;
};

RegistreParNom<Modele>& registreModeles();
RegistreParNom<Diagramme>& registreDiagrammes();

// The prototypes of every zone kind and enthalpy law (start-up table); the
// models and diagrams register with their kinds.
void enregistreFamillesMicrosegregation();

} // namespace Microsegregation
