#pragma once

// The microsegregation item: at one point, enthalpy to temperature with
// every fraction and composition ("H2T"), or temperature to enthalpy
// ("T2H"), through a description of zones, structures, phases, analytic
// models and diagrams read from a keyword file of its own.
//
// Item block: "Methode" (H2T or T2H, any case), "Fichier" (the description).
// Description file: "Diagramme[%d]", "ModeleAnalytique[%d]", "Zone[%d]",
// "Structure[%d]", "Phase[%d]" ({ "Nom", "Fractions" { "Fraction[%d]" ... },
// "Enthalpie" { "Methode", ... } }), and the options "DomaineLimite",
// "DecalageTemperature" (subtracted from every temperature the description
// sees), "ForceConvergence" (0: a failed root search is reported and fails;
// 1: it falls back to a minimum search; 2: the minimum search alone) and
// "Aide" (non-zero: the help text, then status 1).
//
// The parameter and solution fields of each mode, in order, are those the
// help text lists (afficheAide); nbChampsParametresAttendus counts them.
// The thermal solvers build the item from a file name and call convertitH2T
// with one output.

#include "materiaux/ConversionEnthalpie.h"
#include "materiaux/microsegregation/Microsegregation.h"
#include "modeles/particulaire/ItemSolveur.h"

#include <memory>
#include <string>
#include <vector>

class ManagerDeFichier;

namespace nuv {

class ISMicrosegregation : public ItemSolveurEnregistre<ISMicrosegregation>, public MateriauMicrosegregation
{
public:
  static constexpr const char* nomClasse = "ISMicrosegregation";
  using ItemSolveurEnregistre<ISMicrosegregation>::ItemSolveurEnregistre;
  ISMicrosegregation();
  explicit ISMicrosegregation(ManagerDeFichier* bloc);
  // The description of the file `nomFichier`, mode H2T (the thermal solvers').
  explicit ISMicrosegregation(const std::string& nomFichier);
  ~ISMicrosegregation() override;

  void prepare() override;
  void calcule() override;

  void lireDescription(ManagerDeFichier& fichier);
  void afficheAide() const override;
  int nbChampsParametresAttendus() const override;
  void fixeNbSorties(int n) override { nbSortiesConversion = n; }
  int convertitH2T(const double* entrees, double* sorties) override;
  void convertitT2H(const double* entrees, double* sorties);
  // 1 - Hx(T)/H, Hx(T) the enthalpy the description holds at T; leaves the
  // description in the state of T.
  double residu(double T, double H);

  enum Mode { H2T = 0, T2H = 1 };
  int donneMode() const { return mode; }

private:
  // Checks the field counts once, before the first entry, and sizes the buffers.
  void verifieDisposition();
  // Loads the H2T inputs after H and Tprec into the description.
  void chargeEntreesH2T(const double* entrees);
  // The rank-prefixed report of a failed root search.
  void rapportEchec(int statut, double H, double Tprec, double T) const;
  // The H2T outputs after T, as far as the output count goes.
  void ecritSortiesH2T(double* sorties) const;

  int mode = H2T;
  Microsegregation::ListeZones zones;
  Microsegregation::ListeStructures structures;
  Microsegregation::ListePhases fractionsPhases;
  std::vector<std::unique_ptr<Microsegregation::PhaseThermo>> loisPhases; // parallel to fractionsPhases
  Microsegregation::ListeDiagrammes diagrammes;
  Microsegregation::ListeModeles modeles;
  std::vector<double> tamponEntrees, tamponSorties;
  int nbSortiesConversion = 0;
  double decalageTemperature = 0.0;
  bool traceSolveur = false;
  bool domaineLimite = false;
  bool arretApresEchec = false;
  int forceConvergence = 1;
  bool disposee = false;
};

void enregistreISMicrosegregation();

} // namespace nuv
