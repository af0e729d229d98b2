#pragma once

// The phase-transformation reactions of a TTT (time-temperature-
// transformation) diagram. A reaction turns part of a parent phase into a
// product phase in two stages:
//
//  - incubation: each time step adds dt / tau(T) to an incubation sum S, tau
//    being the reaction's start time at the current temperature; the stage
//    ends when S reaches its target;
//  - growth: the product fraction follows a law of the temperature.
//
// Three kinds are registered, asked in this order by both factories:
//
//   TTT0Bain              "TTT0Bain"              additivity on "Tdeb" (with an
//                                                 incubation factor above a
//                                                 critical temperature), then an
//                                                 Avrami law through "T10" and
//                                                 "T90", capped by "Ymax"
//   TTT0Elem              "TTT0elem"              the same without the factor
//   Martensitik           "TransfoMartensitique"  complete at once at or below
//                                                 Ms, Koistinen-Marburger growth
//
// A reaction keeps no state between calls: the incubation sum and the
// fractions belong to the caller. Keys of a reaction block: "nom",
// "phase_mere", "phase_produit", then "facteur_incubation" and
// "Tincub_critique" (TTT0Bain), the curves "Tdeb", "T10", "T90", "Ymax"
// (TTT0Bain, TTT0elem), "Ms" and "Am" (TransfoMartensitique). A missing real
// key leaves 0.

#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <iosfwd>
#include <memory>
#include <string>

class Fonction;
class ManagerDeFichier;

class ReactionTTT {
public:
  // Prototype constructor: appends this object to the reaction list and,
  // when verbose, prints "ReactionTTT : "; the class then prints its
  // registration name and a line end.
  explicit ReactionTTT(Exemplaire);
  ReactionTTT() = default;
  ReactionTTT(const ReactionTTT&) = delete;
  ReactionTTT& operator=(const ReactionTTT&) = delete;
  virtual ~ReactionTTT() = default;

  // A new default reaction of this class when `nom` is its registration name
  // (exact), else null. The caller owns the result.
  virtual ReactionTTT* creeSiNom(const std::string& nom) const = 0;
  // A new reaction read from the block when the first word of the key
  // `cleType` is this class's registration name, else null.
  virtual ReactionTTT* creeSiType(ManagerDeFichier& bloc, const std::string& cleType) const = 0;
  // "<registration name>\t:\t<name> : <parent>-><product>" and the class's
  // own data.
  virtual void ecrire(std::ostream& flux) const = 0;

  // The start (incubation) time at temperature T.
  virtual double tempsDebut(double T) const = 0;
  // One incubation step of length dt at T toward the target `cible` of the
  // incubation sum `somme`; `decalage` is the start time already spent by
  // the previous reaction of the interval (0 for the first). `consomme` is
  // the part of dt the step used.
  virtual void calculeIncubation(double T, double dt, double cible, double decalage, double& somme,
                                 double& consomme) const = 0;
  // One growth step over the time `temps` at T, moving fraction from the
  // parent phase to the product phase.
  virtual void calculeCroissance(double T, double temps, double& mere, double& produit) const = 0;

  virtual const std::string& donneNom() const = 0;
  virtual std::string donnePhaseProduit() const = 0;
  virtual std::string donnePhaseMere() const = 0;

  // The first answer of the prototypes, in registration order; null when no
  // class answers. The caller owns the result.
  static ReactionTTT* creeReaction(ManagerDeFichier& bloc, const std::string& cleType);
  static ReactionTTT* creeReactionParNom(const std::string& nom);
};

// The prototypes, in registration order; created on first use.
SequencePrototypes<ReactionTTT>& listeReactionsTTT();

std::ostream& operator<<(std::ostream& flux, const ReactionTTT& reaction);

// What every kind holds: its name and its two phases, read from the block
// when the type word is the class's registration name.
class ReactionTTTNommee : public ReactionTTT {
public:
  using ReactionTTT::ReactionTTT;
  const std::string& donneNom() const override { return nom; }
  std::string donnePhaseProduit() const override { return phaseProduit; }
  std::string donnePhaseMere() const override { return phaseMere; }

protected:
  // The first word of the type key equals `nomType`; then reads the names.
  bool lireNoms(ManagerDeFichier& bloc, const std::string& cleType, const std::string& nomType);
  // The first line of every listing.
  void ecrireEntete(std::ostream& flux, const std::string& nomType) const;

  std::string nom;
  std::string phaseProduit;
  std::string phaseMere;
};

// The two kinds driven by the start-time curve and an Avrami growth law.
class ReactionTTTAvrami : public ReactionTTTNommee {
public:
  // Start time, 10 % time, 90 % time, maximum fraction.
  static constexpr int nombreCourbes = 4;
  static const char* const clesCourbes[nombreCourbes];

  using ReactionTTTNommee::ReactionTTTNommee;
  ~ReactionTTTAvrami() override;

  // Tdeb(T), no correction.
  double tempsDebut(double T) const override;
  void calculeIncubation(double T, double dt, double cible, double decalage, double& somme,
                         double& consomme) const override;
  // Additivity of growth: from the time at which the law gives the present
  // fraction, on by `temps`; the increment never exceeds the parent fraction.
  void calculeCroissance(double T, double temps, double& mere, double& produit) const override;

  // The four curves at T, in key order.
  void valeursCourbes(double T, double* valeurs) const;
  // Curve i at T; 0 for i outside 0..3 or a curve not read.
  double valeurCourbe(int i, double T) const;
  // y(t) = ymax (1 - exp(-k t^n)) through 10 % and 90 % of ymax at
  // t = T10 - Tdeb and t = T90 - Tdeb. Curves with T10 <= Tdeb or
  // T90 <= T10 at T stop the job ("Erreur :", status 1).
  void calculeParametresAvrami(double T, double& k, double& n, double& ymax) const;

protected:
  // Reads the four curves of the block.
  void lireCourbes(ManagerDeFichier& bloc);
  // The four curves in key order, each key on a line of its own.
  void ecrireCourbes(std::ostream& flux) const;
  // The incubation sum before the step's increment (TTT0Bain scales it).
  virtual double sommeAvantPas(double T, double somme) const { return somme; }
  virtual const std::string& nomEnregistre() const = 0;

  std::unique_ptr<Fonction> courbes[nombreCourbes];
};

class TTT0Bain : public ReactionTTTAvrami {
public:
  static const std::string nomType;

  explicit TTT0Bain(Exemplaire e);
  TTT0Bain() = default;
  TTT0Bain(ManagerDeFichier& bloc, const std::string& cleType);

  ReactionTTT* creeSiNom(const std::string& nom) const override;
  ReactionTTT* creeSiType(ManagerDeFichier& bloc, const std::string& cleType) const override;
  // The incubation data are not printed.
  void ecrire(std::ostream& flux) const override;

  double donneFacteurIncubation() const { return facteurIncubation; }
  double donneTemperatureCritique() const { return temperatureCritique; }

protected:
  // Above the critical temperature the sum is multiplied by the factor.
  double sommeAvantPas(double T, double somme) const override;
  const std::string& nomEnregistre() const override { return nomType; }

private:
  double facteurIncubation = 0.0;
  double temperatureCritique = 0.0;
};

class TTT0Elem : public ReactionTTTAvrami {
public:
  static const std::string nomType;

  explicit TTT0Elem(Exemplaire e);
  TTT0Elem() = default;
  TTT0Elem(ManagerDeFichier& bloc, const std::string& cleType);

  ReactionTTT* creeSiNom(const std::string& nom) const override;
  ReactionTTT* creeSiType(ManagerDeFichier& bloc, const std::string& cleType) const override;
  void ecrire(std::ostream& flux) const override;

protected:
  const std::string& nomEnregistre() const override { return nomType; }
};

class Martensitik : public ReactionTTTNommee {
public:
  static const std::string nomType;

  explicit Martensitik(Exemplaire e);
  Martensitik() = default;
  Martensitik(ManagerDeFichier& bloc, const std::string& cleType);

  ReactionTTT* creeSiNom(const std::string& nom) const override;
  ReactionTTT* creeSiType(ManagerDeFichier& bloc, const std::string& cleType) const override;
  void ecrire(std::ostream& flux) const override;

  // 1e20 above Ms, 0 at or below.
  double tempsDebut(double T) const override;
  // At or below Ms the sum reaches its target at once, using no time;
  // above, the whole step passes and the sum stays. The shift is not used.
  void calculeIncubation(double T, double dt, double cible, double decalage, double& somme,
                         double& consomme) const override;
  // Koistinen-Marburger: the product fraction becomes at least
  // (parent + product) (1 - exp(-Am (Ms - T))). The time is not used.
  void calculeCroissance(double T, double temps, double& mere, double& produit) const override;

  double donneMs() const { return Ms; }
  double donneAm() const { return Am; }

private:
  double Ms = 0.0;
  double Am = 0.0;
};

// The start-up registration: TTT0Bain, TTT0Elem, Martensitik.
void enregistreReactionsTTT();
