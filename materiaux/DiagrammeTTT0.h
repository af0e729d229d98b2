#pragma once

// The time-temperature-transformation description of one steel: the alloy's
// identification (printed only), named characteristic temperatures (among
// them "A3" and "A1"), the phases and their roles, the reactions, and two
// schemes of temperature intervals (germination and growth), each interval
// naming the reactions active in it. Read once from a keyword block; every
// query is read-only. Phases and reactions are addressed by their 0-based
// position; phase 0 is the parent phase of the transformations.
//
// Block (every key required; counts are checked before they size anything):
//
//   { type= DiagrammeTTT } { alliage= ... } { cinetique= ... }
//   { espece_principale= Fe 0.98 } { composition= 2 C 0.4 Mn 0.8 }
//   { temperatures_caracteristiques= 3 A3 820 A1 720 Ms 300 }
//   { phases= 2 Austenite mere Martensite produit }
//   { nbreactions= 1 } { reaction1= { type= TransfoMartensitique } ... }
//   { schema_germination= 1 } { actionG1= ActionTTT -Inf Ms 1 M }
//   { schema_croissance= 1 } { actionC1= ActionTTT -Inf Ms 1 M }
//   { parametre_Austenitisation= 1 }
//
// Another type word leaves the diagram empty.

#include "materiaux/ActionIntervalleTTT.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class ManagerDeFichier;
class ReactionTTT;

class DiagrammeTTT0 : public ReferencesTTT {
public:
  // An empty diagram: counts -1, nothing held.
  DiagrammeTTT0();
  // Reads the block; `cleType` is the key of its type word. Faults of the
  // block end the job with status 1 on every process (which all read it).
  DiagrammeTTT0(ManagerDeFichier& bloc, const std::string& cleType);
  DiagrammeTTT0(const DiagrammeTTT0&) = delete;
  DiagrammeTTT0& operator=(const DiagrammeTTT0&) = delete;
  ~DiagrammeTTT0() override;

  virtual void ecrire(std::ostream& flux) const;

  // The first characteristic temperature of that name; 0 when absent.
  double donneTemperature(const std::string& nom) const override;
  // The position of the first reaction of that name; -1 when absent.
  int donneIndiceReaction(const std::string& nom) const override;
  std::string donneNomReaction(int reaction) const;
  std::string donnePhaseProduit(int reaction) const;
  // The position of the first phase of that name; -1 when absent.
  int donneIndicePhase(const std::string& nom) const;
  const std::string& donneNomPhase(int phase) const;
  int donneNbPhases() const { return nbPhases; }
  int donneNbReactions() const { return nbReactions; }
  double donneParametreAustenitisation() const { return parametreAustenitisation; }
  // The growth scheme's actions, in file order.
  const std::vector<ActionIntervalleTTT>& donneActionsCroissance() const { return actionsCroissance; }

  // The first action of the scheme, in file order, with lower <= T <= upper;
  // -1 when none.
  int trouveIntervalleGermination(double T) const;
  int trouveIntervalleCroissance(double T) const;
  // The reaction count and positions of the action holding T (`indices`
  // has room for every reaction of the diagram, at least one); count 0 and
  // indices[0] = -1 when no action holds T or it lists no reaction.
  void reactionsGermination(double T, int& nombre, int* indices) const;
  void reactionsCroissance(double T, int& nombre, int* indices) const;

  double tempsDebut(double T, int reaction) const;
  // The start time at Tb of the first reaction of the germination action
  // holding Ta; 1e32 when there is none.
  double tempsDebutGermination(double Ta, double Tb) const;
  // Forwarded to the reaction; nothing for a negative position.
  void incubation(int reaction, double T, double dt, double cible, double decalage, double& somme,
                  double& consomme) const;
  void croissance(int reaction, double T, double temps, double& mere, double& produit) const;

  // The temperatures named exactly "A3" and "A1" (the last of each name).
  // One missing or negative ends the job with status 1.
  void temperaturesCritiques(double& A3, double& A1) const;

  // Chain order of the actions: the one with the smallest lower bound (first
  // in file order among equals), then each time the first whose lower bound
  // is the previous upper bound. Empty for no action; false when the chain
  // breaks. Printing order only.
  static bool ordreChaine(const std::vector<ActionIntervalleTTT>& actions, std::vector<int>& ordre);

private:
  void lire(ManagerDeFichier& bloc, const std::string& cleType);
  // Reads the scheme count under `cleNombre`, then the actions `format`
  // (numbered from 1) and their chain order.
  void lireSchema(ManagerDeFichier& bloc, const char* cleNombre, const char* format, int& nombre,
                  std::vector<ActionIntervalleTTT>& actions, std::vector<int>& ordre);
  static int trouveIntervalle(const std::vector<ActionIntervalleTTT>& actions, double T);
  void reactions(const std::vector<ActionIntervalleTTT>& actions, double T, int& nombre, int* indices) const;

  std::string alliage;
  std::string cinetique;
  std::string especePrincipale;
  double fractionEspecePrincipale = 0.0;
  int nbEspeces = -1;
  std::vector<std::string> nomsEspeces;
  std::vector<double> fractionsEspeces;
  int nbReactions = -1;
  std::vector<std::unique_ptr<ReactionTTT>> reactionsTTT;
  int nbTemperatures = -1;
  std::vector<std::string> nomsTemperatures;
  std::vector<double> valeursTemperatures;
  int nbPhases = -1;
  std::vector<std::string> nomsPhases;
  std::vector<std::string> rolesPhases;
  int nbGermination = -1;
  std::vector<ActionIntervalleTTT> actionsGermination;
  std::vector<int> ordreGermination;
  double parametreAustenitisation = 0.0;
  int nbCroissance = -1;
  std::vector<ActionIntervalleTTT> actionsCroissance;
  std::vector<int> ordreCroissance;
};
