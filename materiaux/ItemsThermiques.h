#pragma once

// Pointwise items that turn a temperature into thermal properties through
// piecewise-linear curves read from a property file. The item block's key
// "Fichier" is an include: the included file is opened as a keyword file of
// its own and read at its top level. A curve is a tabulated function
// (for example "CourbeTabulee n x1 y1 ... xn yn"), held as a table read
// linearly between its points and at its end values outside them.
//
// ISConstanteThermique, one material: input 0 T; outputs 0 k, 1 rho, 2 Cp,
// and when the item has more outputs 3 mu and 4 eps. Blocks of the file
// (each optional, the curve under its key "Data"): "ConductiviteThermique",
// "MasseSpecifique", "ChaleurMassique", "ViscositeDynamique", "Emissivite".
// An output without a curve gets 0. Abscissae as written.
//
// ISHomogThermique, a primary phase and n secondary phases: inputs 0 T,
// 1..n the weights c_s, n+1..2n the weights d_s; outputs 0 rho, 1 Cp, 2 k,
// 3 L. File keys: "Nom" (the primary phase, "Primaire"), "TTT" with
// "NbPhasesSecondaires" and "NomPhasesSecondaires", and the blocks
// "ConductiviteThermique", "ChaleurMassique", "MasseSpecifique",
// "ChaleurLatente" (one curve per phase, under the phase's name) and
// "FractionSolide" (the primary phase's curve). Every abscissa is read in
// degrees Celsius and shifted by 273.15; T_s is the first abscissa of the
// solid-fraction curve as written. Below or at T_s the properties are the
// c-weighted sums over the secondary phases (a sum that is exactly 0 takes
// the primary phase's value) and L the d-weighted sum; above T_s the primary
// phase's values and L = 0.
//
// Refused with "Erreur :" (status 1): no "Fichier", a negative phase count
// or fewer names than phases, a curve the computation needs that is missing,
// a curve without a point.

#include "modeles/particulaire/ItemSolveur.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class ManagerDeFichier;
class TableLineaire;

namespace nuv {

class ISConstanteThermique : public ItemSolveurEnregistre<ISConstanteThermique>
{
public:
  static constexpr const char* nomClasse = "ISConstanteThermique";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISConstanteThermique() = default;
  explicit ISConstanteThermique(ManagerDeFichier* bloc);
  ~ISConstanteThermique() override;

  void calcule() override;
  // The class name and a line end.
  void ecrire(std::ostream& flux) const override;
  // Reads one word and drops it.
  void lire(std::istream& flux) override;
  const std::string& getType() const { return donneNomClasse(); }
  void lireProprietes(ManagerDeFichier& bloc);
  // A default item when `nom` is this class's name, else null.
  static ItemSolveur* creeParNom(const std::string& nom);

  // The curves, in output order (k, rho, Cp, mu, eps); null where none.
  const TableLineaire* donneCourbe(int sortie) const { return courbes[static_cast<std::size_t>(sortie)].get(); }

private:
  std::unique_ptr<TableLineaire> courbes[5];
};

class ISHomogThermique : public ItemSolveurEnregistre<ISHomogThermique>
{
public:
  static constexpr const char* nomClasse = "ISHomogThermique";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISHomogThermique() = default;
  explicit ISHomogThermique(ManagerDeFichier* bloc);
  ~ISHomogThermique() override;

  void calcule() override;
  void ecrire(std::ostream& flux) const override;
  void lire(std::istream& flux) override;
  const std::string& getType() const { return donneNomClasse(); }
  void lireProprietes(ManagerDeFichier& bloc);
  static ItemSolveur* creeParNom(const std::string& nom);

  int donneNbPhasesSecondaires() const { return nbSecondaires; }
  const std::string& donneNomPrimaire() const { return nomPrimaire; }
  const std::vector<std::string>& donneNomsSecondaires() const { return nomsSecondaires; }

private:
  enum Propriete { conductivite = 0, chaleurMassique = 1, masseSpecifique = 2, chaleurLatente = 3 };
  double valeur(Propriete p, int phase, double T) const;

  std::string nomPrimaire = "Primaire";
  int nbSecondaires = 0;
  std::vector<std::string> nomsSecondaires;
  // Per property, one table per phase (0 the primary phase); null where the
  // file has no curve.
  std::vector<std::unique_ptr<TableLineaire>> tables[4];
  std::unique_ptr<TableLineaire> fractionSolide;
};

void enregistreISHomogThermique();
void enregistreISConstanteThermique();

} // namespace nuv
