#pragma once

// Zones of a microsegregation description: regions of the material whose
// volume fraction follows a law of their kind, and the three kinds.
//
//  - ZoneOperation ("Operation"): sums and differences of other zones'
//    fractions (CALCULSURZONES), or of the zone's parameters
//    (CALCULSURCHAMPS), or their minimum (MINIMUMCHAMPS); clamped to [0, 1].
//  - ZoneTabule ("Tabule"): a multi-parameter table of the fraction against
//    the zone's parameters and the temperature.
//  - ZoneExpression ("Expression"): an arithmetic expression over other
//    zones' fractions ("Zone_<name>") and the zone's parameters
//    ("ChampParam_<n>", n from 1); not clamped.
//
// A zone with a mother zone ("ZoneMere") grows at its mother's expense; its
// fraction at the previous step is its parameter 0. Parameters are reached
// by number through parametre / adresseParametre; every write marks the
// zone's parameters changed, so that its cached fraction is computed again.

#include "materiaux/microsegregation/Microsegregation.h"

#include <memory>
#include <string>
#include <vector>

class EvaluateurExpression;
struct EspaceTravailTabulation;

namespace Microsegregation {

class Zone {
public:
  // Prototype of a kind: enters the zone registry under `type`.
  explicit Zone(const char* type);
  // Base part from a "Zone[%d]" block: "Nom" (required), "ZoneMere".
  explicit Zone(ManagerDeFichier& bloc);
  Zone(const Zone&) = delete;
  Zone& operator=(const Zone&) = delete;
  virtual ~Zone();

  // The fraction computed by the last calcule.
  virtual double valeur() const = 0;
  // Links to the owner's list: the mother zone, and the zones a kind reads.
  virtual void lieZones(const ListeZones& zones);
  virtual double* modifieParametres() = 0;
  virtual const double* donneParametres() const = 0;
  // Evaluates the kind at T and stores the result.
  virtual double calcule(double T) = 0;
  virtual Zone* CloneMDF(ManagerDeFichier& bloc) const = 0;
  // The zones whose fractions this zone's evaluation reads; used to refuse
  // a cycle at link time.
  virtual void ajouteDependances(std::vector<const Zone*>& dependances) const;

  // The legacy kinds "Automate" and "CalculSurChamps" become "Operation".
  static Zone* creeZone(const std::string& type, ManagerDeFichier& bloc);
  // Refuses, with "Erreur :" and status 1, a zone that depends on itself
  // through other zones, and a cycle of mother zones; call after every zone
  // is linked.
  static void verifieCycles(const ListeZones& zones);

  // The cached evaluation: the kind runs again when T changed or a parameter
  // was written since.
  double fraction(double T);
  // Forgets the cached fraction (a new point: its neighbours' parameters may
  // have changed although this zone's did not).
  void oublieCache() { parametresModifies = 1; }
  int nbParametres() const { return nbPrecedentes + nbParametresPropres; }
  double parametre(int k) const;
  double* adresseParametre(int k);
  std::string nomParametre(int k) const;
  // Sizes the transformed fractions, one per phase number.
  void liePhases(const ListePhases& phases);
  // The part of the zone grown since the previous step (never negative).
  double croissanceDepuisZoneMere(double T);
  double fractionTransformee(int phase) const;
  double* adresseFractionTransformee(int phase);
  void reinitialiseFractionsTransformees();
  void ajouteStructure() { ++nbStructures; }
  int donneNbStructures() const { return nbStructures; }
  void fixeAnalytique(bool a) { analytique = a; }
  bool estAnalytique() const { return nbStructures != 0 && analytique; }
  const Zone* donneZoneMere() const { return zoneMere; }
  bool aZoneMere() const { return avecZoneMere != 0; }
  const std::string& donneNomZoneMere() const { return nomZoneMere; }

  const std::string& donneNom() const { return nom; }
  int donneNumero() const { return numero; }
  void fixeNumero(int n) { numero = n; }

protected:
  // The missing-key refusal of the kinds.
  [[noreturn]] void cleManquante(const std::string& cle) const;
  const Zone& trouveZone(const ListeZones& zones, const std::string& nomCherche) const;

  std::string nom = "_uninit";
  int numero = -1;
  bool analytique = true;
  int nbStructures = 0;
  int nbParametresPropres = 0;
  std::string nomZoneMere;
  int avecZoneMere = 0;
  const Zone* zoneMere = nullptr;
  int parametresModifies = 1;
  double derniereTemperature = -10000000.0;
  std::vector<std::string> descriptions;
  int nbPrecedentes = 0;
  std::vector<double> fractionsPrecedentes;
  std::vector<double> fractionsTransformees;
};

RegistreParNom<Zone>& registreZones();

class ZoneOperation : public Zone {
public:
  explicit ZoneOperation(const char* type) : Zone(type) {}
  explicit ZoneOperation(ManagerDeFichier& bloc);

  double valeur() const override { return courante; }
  void lieZones(const ListeZones& zones) override;
  double* modifieParametres() override { return parametres.data(); }
  const double* donneParametres() const override { return parametres.data(); }
  double calcule(double T) override;
  Zone* CloneMDF(ManagerDeFichier& bloc) const override { return new ZoneOperation(bloc); }
  void ajouteDependances(std::vector<const Zone*>& dependances) const override;

  enum Mode { aucun = 0, calculSurZones = 1, calculSurChamps = 3, minimumChamps = 4 };

private:
  struct Lien {
    std::string nom;
    Zone* zone = nullptr;
  };
  int mode = aucun;
  std::vector<double> parametres;
  double courante = 0.0;
  std::vector<Lien> plus, moins;
  int nbPlus = 0, nbMoins = 0, nbChamps = 0;
};

class ZoneTabule : public Zone {
public:
  explicit ZoneTabule(const char* type);
  explicit ZoneTabule(ManagerDeFichier& bloc);
  ~ZoneTabule() override;

  double valeur() const override;
  double* modifieParametres() override;
  const double* donneParametres() const override;
  double calcule(double T) override;
  Zone* CloneMDF(ManagerDeFichier& bloc) const override { return new ZoneTabule(bloc); }

private:
  std::unique_ptr<Tabulation> table;
  std::unique_ptr<EspaceTravailTabulation> travail;
};

class ZoneExpression : public Zone {
public:
  explicit ZoneExpression(const char* type);
  explicit ZoneExpression(ManagerDeFichier& bloc);
  ~ZoneExpression() override;

  double valeur() const override { return courante; }
  void lieZones(const ListeZones& zones) override;
  double* modifieParametres() override { return parametres.data(); }
  const double* donneParametres() const override { return parametres.data(); }
  double calcule(double T) override;
  Zone* CloneMDF(ManagerDeFichier& bloc) const override { return new ZoneExpression(bloc); }
  void ajouteDependances(std::vector<const Zone*>& dependances) const override;

  // One variable occurrence of the expression.
  class Wrapper {
  public:
    explicit Wrapper(ZoneExpression& z) : zone(z) {}
    virtual ~Wrapper() = default;
    virtual double evalue(double T) = 0;

  protected:
    ZoneExpression& zone;
  };
  // The fraction of another zone.
  class WrapperZone : public Wrapper {
  public:
    WrapperZone(ZoneExpression& z, Zone& lue) : Wrapper(z), lue(lue) {}
    double evalue(double T) override { return lue.fraction(T); }
    Zone& lue;
  };
  // The zone's parameter n (from 1).
  class WrapperChampParam : public Wrapper {
  public:
    WrapperChampParam(ZoneExpression& z, int n) : Wrapper(z), n(n) {}
    double evalue(double) override { return zone.parametres[static_cast<std::size_t>(n - 1)]; }
    int n;
  };

private:
  std::unique_ptr<EvaluateurExpression> evaluateur;
  std::vector<double> parametres;
  double courante = 0.0;
  std::vector<std::unique_ptr<Wrapper>> variables;
};

void enregistreZones();

} // namespace Microsegregation
