#pragma once

// Alloys given as tabulated thermodynamic data. At one point, an enthalpy
// and the local solute contents (the tabulated inputs, or coordinates) give
// a temperature and further results read in a database of its own: a
// keyword file with one main table ("DonneesTabulees"), one axis per input
// ("Entree1", "Entree2", ...: the increasing grid values of that input) and
// optional phase information ("PhasesPrimaires"). Every table is a
// CourbeTabuleeMulti under the key "Nom" names (default "Primaire").
//
// Main table: each row holds the n coordinates, the lookup variable, then
// the results. Rows come in blocks, one per grid point of the axes.
//  - Direct lookup (the default): every block has "NbPtInterpol" rows, the
//    first input varies fastest (block i1 * N0 + i0), the lookup variable
//    (an enthalpy) does not increase inside a block; the results are
//    interpolated along it and multilinearly over the grid (one or two
//    inputs).
//  - Coupled solve ("CouplageCAFE" non-zero): blocks of any length, found
//    from the coordinates themselves, the last input varies fastest, the
//    lookup variable is the temperature and does not decrease. The results
//    start with the enthalpy of each primary phase, then its tabulated
//    fraction; the temperature is solved so that the fraction-weighted
//    phase enthalpies give the enthalpy asked, each solid phase following
//    its tabulated fraction as far as its coupling coefficient and the
//    liquid left allow.
//
// Item inputs (component 0 of each view). Direct: x, then the n
// coordinates. Coupled: H, the n coordinates, T0, then a coupling
// coefficient and a fraction per primary phase (the liquid's pair is
// ignored: its coefficient is 1 and it takes what the others leave). With
// "DomaineLimite", one more input last: a weight applied to every output
// (0 skips the point). Outputs: the results (direct), or the temperature,
// the phase fractions and the further results (coupled).
//
// ISTemperatureEnthalpieTabule reads the same coupled database the other
// way: from T, the coordinates and the phase fractions, the enthalpy.

#include "materiaux/ConversionEnthalpie.h"
#include "modeles/particulaire/ItemSolveur.h"

#include <memory>
#include <string>
#include <vector>

class ManagerDeFichier;
class ZoneTableMulti;

namespace nuv {

class ISTabulationScalaire : public ItemSolveur, public MateriauTabulationScalaire
{
public:
  static constexpr const char* nomClasse = "ISTabulationScalaire";
  // Prototype of this class (prints its name line when verbose).
  explicit ISTabulationScalaire(Exemplaire e);
  ISTabulationScalaire();
  // From an item block: the database is the file behind its "Fichier" key.
  explicit ISTabulationScalaire(ManagerDeFichier* bloc);
  // The database of the file `nomFichier` (the thermal solvers').
  explicit ISTabulationScalaire(const std::string& nomFichier);
  ~ISTabulationScalaire() override;

  const std::string& donneNomClasse() const override;
  void calcule() override;
  ItemSolveur* CloneMDF(ManagerDeFichier* bloc) const override;
  ItemSolveur* Clone() const override;

  int donneNbEntreesTabulees() const override { return nbEntrees; }
  // Direct: the table's results; coupled: T, one fraction per phase, then
  // the results after the phase enthalpies and fractions.
  int donneNbSorties() const override;
  int donneNbPhases() const override { return nbPhases; }
  int donneIndicePhasePrincipale() const override { return phaseLiquide; }
  bool estCouple() const { return couplage != 0; }

  // Direct lookup at x: the table's results.
  void calculeDirect(double x, const double* coordonnees, double* resultats) override;
  // Coupled solve of H from T0 with the coefficients and fractions of every
  // phase; a search that fails gives T0 and the fractions given.
  void calculeCouple(double H, const double* coordonnees, double T0, const double* coefficients,
                     const double* fractions, double* resultats) override;
  // The target enthalpy minus the mixture's at T (coupled set-up done).
  double residuCouple(double T);
  // The objective protocol of the root search.
  double residu(double T, void*) { return residuCouple(T); }

protected:
  ISTabulationScalaire(Exemplaire e, const char* nom);
  void lireDonnees(ManagerDeFichier& fichier);
  void lireDepuisBloc(ManagerDeFichier* bloc);
  void lireDepuisFichier(const std::string& nom);
  // Interval and weight of every coordinate on its axis.
  void localiseEntrees(const double* coordonnees);
  // Coupled layout: block and weight of every corner of the grid cell.
  void localiseCoins();
  // Coupled layout: all results at T, into resultatsInterpoles.
  void interpoleCouple(double T);
  // Checks the item's view counts once, before its first entry.
  void verifieDisposition(int nbEntreesAttendues, int nbSortiesMax);

  std::string nomFichier;
  std::string nomDonnees = "Primaire";
  double correctionTemperature = 0.0;
  int couplage = 0;
  int domaineLimite = 0;
  int calculCompositionLiquide = 0;
  int nbSolutes = -1;
  int nbEntrees = -1;
  int nbPtInterpol = -1;
  int nbPhases = 0;
  std::vector<std::string> nomsPhases;
  int phaseLiquide = 0;
  std::vector<std::unique_ptr<ZoneTableMulti>> axes;
  int nbCombinaisons = -1;
  std::unique_ptr<ZoneTableMulti> table;
  int nbColonnesXTable = -1;
  int nbSortiesTable = -1;

  // Work storage, sized once the database is read: nothing is allocated
  // per point.
  std::vector<int> debutsBlocs;         // coupled: first row of each block, then the row count
  int nbCoins = 0;                      // 2^nbEntrees
  std::vector<int> blocsCoins;          // block of each corner
  std::vector<double> poidsCoins;       // weight of each corner (coupled)
  std::vector<double> resultatsInterpoles;
  std::vector<int> intervalles;         // per coordinate: its interval on its axis
  std::vector<double> poids;            // per coordinate: the weight of the next axis value
  std::vector<double> fractionsEntree, coefficients, fractionsCalculees;
  std::vector<double> tamponEntrees, tamponResultats;     // the item's values at one entry
  std::vector<double> coefficientsPoint, fractionsPoint;  // the item's phase inputs at one entry
  double enthalpieCible = 0.0;
  bool disposee = false;
};

class ISTemperatureEnthalpieTabule : public ISTabulationScalaire
{
public:
  static constexpr const char* nomClasse = "ISTemperatureEnthalpieTabule";
  explicit ISTemperatureEnthalpieTabule(Exemplaire e);
  ISTemperatureEnthalpieTabule() = default;
  explicit ISTemperatureEnthalpieTabule(ManagerDeFichier* bloc);
  // The database of the file `nomFichier`.
  explicit ISTemperatureEnthalpieTabule(const std::string& nomFichier);

  const std::string& donneNomClasse() const override;
  void calcule() override;
  ItemSolveur* CloneMDF(ManagerDeFichier* bloc) const override;
  ItemSolveur* Clone() const override;

  // The enthalpy at T of the mixture of the given phase fractions; 0 at
  // T = 0.
  double enthalpie(double T, const double* coordonnees, const double* fractions);

private:
  void exigeCouplage();
  std::vector<double> coordonnees, fractions;
};

void enregistreISTabulationScalaire();
void enregistreISTemperatureEnthalpieTabule();

} // namespace nuv
