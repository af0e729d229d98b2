#pragma once

// The enthalpy-temperature items of an alloy described by a microsegregation
// file (a keyword file of its own, named by the include key "Fichier" of the
// item block, or handed by name to the thermal solvers).
//
// The file: "PhasesPrimaires" { "NbPhasesPrimaires" n, "NomPhasesPrimaires"
// n names, optional "Type" (n words: "Air"/"air", "Liquide"/"liquide") },
// "Microsegregation" (default "Leviers"), optional "TTT" {
// "NbPhasesSecondaires" m, "NomPhasesSecondaires" m names }, and the blocks
// "ConductiviteThermique", "ChaleurMassique", "MasseSpecifique" (read, then
// replaced by the constant 1), "Enthalpie", "FractionSolide",
// "ChaleurLatente", one tabulated curve per phase under the phase's name.
// Every curve's abscissae are degrees Celsius and get 273.15 added.
//
// The lever rule on the tabulated solidification path (no segregation, no
// coupling with the automaton, model "Leviers") inverts the enthalpy of a
// point with phase fractions v,
//   H(T, v) = sum over primary phases i >= 1 of v_i I0(c_i, T)
//           + v_0 (I0(c_0, T) + (1 - FS(T)) L)      (TS < T < TL)
// with I0 the integral from 0 of a volumetric heat capacity, FS phase 0's
// solid-fraction curve (1 at TS, its first abscissa, 0 at TL, its last) and
// L the first value of phase 0's latent heat; secondary phases share the
// solid of phase 0. Below TS and above TL the latent term is 0 and L.
//
// With "Segregation" non-zero or "CouplageCAFE" on, the diagram's keys
// "TemperatureFusion", "PenteLiquidus", "CoefficientPartition",
// "TemperatureEutectique" and "ConcentrationInitiale" are required (Scheil's
// and Wang-Beckermann's models need them in every case); "Leviers" then
// solves the lever rule with solute balance. "Tabule" puts every primary
// phase on its own path. "WB" (Wang and Beckermann: solid, interdendritic
// and extradendritic liquid, solute diffusion over the step) requires
// "Lambda1", "Lambda2", "Dimension" and takes the diffusion keys
// "CoefficientDiffusionLiquide" or "Diffusion_Dl0" with "Diffusion_Ql", the
// same for the solid, and "Diffusion_R"; its point inputs after H are W0,
// GS-, WF-, T-, W0-, WS-, WL-, an unread value, gm-, dt, Vl, and its outputs
// after dT/dH Wf, gsm, Wd, Ws, Wl.
//
// ISEnthalpieTemperature at a point: input 0 H; without segregation or
// coupling the fractions of the primary phases 1 .. n-1 (phase 0 takes the
// rest) and of the secondary phases; with segregation W0, GS-, WF-; with the
// coupling H-, T-, dH/dT and, per phase other than the liquid, its envelope
// and its fraction; last, with "DomaineLimite", an indicator e (1
// otherwise). Outputs e T, e gs, e dT/dH, then with segregation Wf, then with
// the coupling e times every phase's fraction. Where e = 0 nothing is
// computed and every output is 0.
//
// ISTemperatureEnthalpie at a point: input 0 T, then the fractions (or W0
// and GS with segregation, the coupled phases' fractions after them) and
// the indicator; outputs e H, then with "CalculdHdT" e dH/dT, then with
// "CalculWl" the liquid composition.
//
// Refused with "Erreur :" (status 1): no "Fichier", no "PhasesPrimaires",
// a phase count that is not a positive (or, for the secondary phases, a
// non-negative) number, fewer names than phases, a curve the conversion needs
// that is missing or has no point, a model that is not built here.

#include "materiaux/ConversionEnthalpie.h"
#include "modeles/particulaire/ItemSolveur.h"

#include <iosfwd>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class ManagerDeFichier;
class TableLineaire;

namespace nuv {

class ISEnthalpieTemperature : public ItemSolveur, public MateriauEnthalpieTemperature
{
public:
  static constexpr const char* nomClasse = "ISEnthalpieTemperature";
  // Prototype of this class (prints its name line when verbose).
  explicit ISEnthalpieTemperature(Exemplaire e);
  ISEnthalpieTemperature() = default;
  explicit ISEnthalpieTemperature(ManagerDeFichier* bloc);
  // The law of the microsegregation file `nomFichier`.
  explicit ISEnthalpieTemperature(const std::string& nomFichier);
  ~ISEnthalpieTemperature() override;

  const std::string& donneNomClasse() const override;
  void calcule() override;
  ItemSolveur* CloneMDF(ManagerDeFichier* bloc) const override;
  ItemSolveur* Clone() const override;

  // The conversion the thermal solvers call.
  int donneNbPhasesPrimaires() const override { return nbPrimaires; }
  int donneNbPhasesSecondaires() const override { return nbSecondaires; }
  int donneNbPhases() const override { return nbPrimaires + nbSecondaires; }
  int donneIndicePhaseLiquide() const override { return indiceLiquide; }
  void calculeLevierTabule(double h, const double* fractions, double* T, double* fraction, double* dTdH) override;
  // What that conversion needs of the file, checked once by the thermal
  // solver that converts through it when it builds the item from its file:
  // one or two primary phases and the solidification path of phase 0.
  // Otherwise the master says so and every process ends with status 1.
  void verifieConversionSolveurs() const;
  EtatEnthalpie* donneEntrees() override { return &etat; }
  ResultatEnthalpie* donneSorties() override { return &resultat; }
  void calculeMicrosegregation(EtatEnthalpie* entrees, ResultatEnthalpie* sorties) override;
  int donneModele() const override { return modele; }

  // The tabulated law on a full fraction array v (every primary phase, then
  // the secondary ones).
  enum class Propriete { capaciteVolumique, conductivite, masseSpecifique, chaleurMassique };
  double enthalpieTabulee(double T, const double* v) const;
  double proprieteMelange(Propriete p, double T, const double* v) const;
  // The inversion of H(., v) at h: T, the solid fraction (-1 at a point of
  // pure air) and dT/dH; HS and HL become H(TS, v) and H(TL, v).
  void calculeLevierTabule(double h, const double* v, double& T, double& gs, double& dTdH);

  double donneTS() const { return TS; }
  double donneTL() const { return TL; }
  double donneHS() const { return HS; }
  double donneHL() const { return HL; }
  int donneIndicePhaseAir() const { return indiceAir; }
  bool proprietesConstantes() const { return constantes; }

protected:
  // For a derived prototype: registers it under `nom`, prints nothing.
  ISEnthalpieTemperature(Exemplaire e, const char* nom);
  void lireFichierMicrosegregation(ManagerDeFichier& fichier);
  // The primary- and secondary-phase fractions of the point from the inputs
  // after input 0 into `v`; the index of the next input.
  std::size_t lireFractions(std::vector<double>& v) const;
  // The domain indicator of the point (1 without "DomaineLimite").
  double indicateurDomaine() const;
  // Model 1, the lever rule with solute balance, and model 2, Scheil's law
  // solved by Newton's method, on a linear binary diagram with a eutectic.
  void calculeLevierSegregation(const EtatEnthalpie& E, ResultatEnthalpie& R);
  void calculeScheil(const EtatEnthalpie& E, ResultatEnthalpie& R);
  // Model 10: every primary phase follows its own solidification path and
  // T is the root of the enthalpy balance near the previous temperature.
  void calculeCheminTabule(const EtatEnthalpie& E, ResultatEnthalpie& R);

public:
  // The objective of the root search (model 10 only): the enthalpy balance
  // at the trial temperature T, which sets the phase fractions there.
  double residu(double T, void* contexte);
  double residuCheminTabule(double T);
  // Model 4's solute balance for the interdendritic fraction gd = x (sets
  // the work outputs), and the diffusion length around a growing envelope.
  double residuWangBeckermann(double x, bool trace);
  static double longueurDiffusion(double wne, double Re, double Rf, double Dl);
  // Model 4, after Wang and Beckermann: solid, interdendritic and
  // extradendritic liquid per volume.
  void calculeWangBeckermann(const EtatEnthalpie& E, ResultatEnthalpie& R);
  // The diffusion coefficients at T (constant, Arrhenius, or 0).
  double diffusionLiquide(double T) const;
  double diffusionSolide(double T) const;

protected:
  // The enthalpy at T with liquid fraction f, and its inverse in T.
  double enthalpieLevier(double T, double f, double cs, double cl) const;
  double temperatureLevier(double H, double f, double cs, double cl) const;
  // The lever-rule liquid fraction of enthalpy H inside grains of fraction G.
  static double fractionLiquideLevier(double H, double G, double cl, double cs, double Tf, double TL, double L,
                                      double k);
  // Hlev(T, 1 - gs) with the heat capacities of phase 0 and of the liquid.
  double enthalpieLevierSegregation(double T, double gs) const;
  // dH/dT of the tabulated law at or above TS.
  double deriveeEnthalpie(double T, const double* v) const;
  // The liquid composition for T, the solid fraction and W0.
  double compositionLiquide(double T, double gs, double W0) const;

  int nbPrimaires = 1;
  int nbSecondaires = 0;
  std::vector<std::string> nomsPrimaires, nomsSecondaires;
  int indiceAir = -1;
  int indiceLiquide = -1;
  int modele = -1;
  double segregation = 0.0;
  int couplageCAFE = 0;
  int domaineLimite = 0;
  // Per phase (primary then secondary).
  std::vector<std::unique_ptr<TableLineaire>> conductivite, chaleurMassique, masseSpecifique, capaciteVolumique,
      enthalpie;
  // Per primary phase; null where the file has no curve.
  std::vector<std::unique_ptr<TableLineaire>> fractionSolide, chaleurLatente;
  static constexpr double infini = std::numeric_limits<double>::max();
  double TS = infini, TL = infini, HS = infini, HL = infini, L = infini;
  double Tf = 0.0, TE = 0.0, Teq = 0.0, mL = 0.0, k = 0.0, wE = 0.0, w0 = 0.0, wmax = 0.0;
  bool constantes = false;
  // Model 10's work values: the enthalpy sought, per primary phase the
  // previous fractions, the envelopes and the fractions at the last trial.
  double Hcible = 0.0;
  std::vector<double> fractionsPrecedentes, enveloppes, fractionsEssai;
  // Diffusion modes (0 none, 1 constant, 2 Arrhenius) and data; lengths and
  // dimension of the envelope model.
  int modeDl = 0, modeDs = 0;
  double Dl = 0.0, Dl0 = 0.0, Ql = 0.0, Ds = 0.0, Ds0 = 0.0, Qs = 0.0, Rgaz = 8.3145;
  double lambda1 = 0.0, lambda2 = 0.0;
  int dimension = 0;
  // Model 4's work values: the residual's data, then its outputs (the
  // temperature of one evaluation gives the diffusion coefficients of the
  // next within a point; each point's search starts from its own previous
  // temperature).
  struct TravailWB {
    double H = 0, W0 = 0, phiExt = 0, WSmoins = 0, WLmoins = 0, g0 = 0, gm = 0, gmMoins = 0, uMoins = 0, dt = 0,
           Vl = 0, Se = 0, Ss = 0, Re = 0, Rf = 0, Lld = 0, c = 0, L = 0;
    double T = 0, gl = 0, gs = 0, gsm = 0, wd = 0, wsd = 0, ws = 0, wl = 0;
  } wb;
  EtatEnthalpie etat;
  ResultatEnthalpie resultat;
  std::string nomFichier;

private:
  // The heat capacities cs, cl and the latent heat of models 1 and 2; wE and
  // wmax from the diagram.
  void constantesLevier(double& cs, double& cl);
  // The point has no grain: coupled with the automaton and no envelope of
  // any solid phase.
  bool sansGrain(const EtatEnthalpie& E) const;
  // The coupled result fractions: 0 and 1 for the liquid phase, or the
  // state's, or (gs, ge, gl) for three phases and (gs + ge, gl) for two.
  void fractionsLiquide(ResultatEnthalpie& R) const;
  void fractionsMelange(ResultatEnthalpie& R, double gs, double ge, double gl) const;
  const TableLineaire& table(Propriete p, int phase) const;
  void inversionExterieure(double h, const double* v, bool cotesSolide, double& T, double& dTdH) const;
  // A regula falsi search that used up its iterations: "Erreur :" with the
  // enthalpy, the last iterate and its residual; the job ends.
  [[noreturn]] void nonConvergence(double h, double T, double residu) const;
};

class ISTemperatureEnthalpie : public ISEnthalpieTemperature
{
public:
  static constexpr const char* nomClasse = "ISTemperatureEnthalpie";
  explicit ISTemperatureEnthalpie(Exemplaire e);
  ISTemperatureEnthalpie() = default;
  explicit ISTemperatureEnthalpie(ManagerDeFichier* bloc);

  const std::string& donneNomClasse() const override;
  void calcule() override;
  ItemSolveur* CloneMDF(ManagerDeFichier* bloc) const override;
  ItemSolveur* Clone() const override;

private:
  bool calculdHdT = false;
  bool calculWl = false;
};

// The two prototypes, and the enthalpy-temperature law of the thermal
// solvers built from a microsegregation file.
void enregistreISEnthalpieTemperature();
void enregistreISTemperatureEnthalpie();

} // namespace nuv
