#pragma once

// The generators whose conditions depend on no geometry beyond the mesh
// dimension: the default condition, a velocity mask, an imposed velocity
// (constant, or one vector of a list per call), a zero velocity, the values
// of a field, and the flags-and-values conditions of the mini element and of
// vector Dirichlet problems. Each reads TIME_DEPENDENCE and uses it not.

#include "conditions/GenCL.h"
#include "maillage/Vecteur.h"

#include <cstdint>
#include <string>
#include <vector>

class Champ;
class CLStokesMini;
class CLVecteurDirichlet;

class GenCLDefault : public GenCLClasse<GenCLDefault> {
public:
  static const std::string nomType;

  explicit GenCLDefault(Exemplaire e) : GenCLClasse(e) {}
  GenCLDefault() = default;

  void affiche(std::ostream& flux) const override { afficheBase(flux); }
  void Lecture(std::istream& flux) override;
  void Lire_MDF(ManagerDeFichier* bloc) override;
  // A new CLDefault for every entity.
  ConditionLimite* calculeCL(const double* x, unsigned dim) override;
};

// "dimension" d and "DegDeLib" (d reals): a CLvitesseDDL of the mask, for a
// mesh of that dimension only.
class GenCLvitesseDDL : public GenCLClasse<GenCLvitesseDDL> {
public:
  static const std::string nomType;

  explicit GenCLvitesseDDL(Exemplaire e) : GenCLClasse(e) {}
  GenCLvitesseDDL() = default;

  void affiche(std::ostream& flux) const override;
  void Lire_MDF(ManagerDeFichier* bloc) override;
  ConditionLimite* calculeCL(const double* x, unsigned dim) override;

  const Vecteur<double>& donneDegDeLib() const { return DegDeLib; }

private:
  Vecteur<double> DegDeLib;
};

// "liste" (m vectors of d components, then the m x d reals) or
// "vitesse_constante" ("dimension", "vitesse"); the two exclude each other.
// In list mode each call hands out the next vector, so the zone's k-th
// entity gets vector k; after the last one the list is used up.
class GenCLvitesseImposee : public GenCLClasse<GenCLvitesseImposee> {
public:
  static const std::string nomType;

  explicit GenCLvitesseImposee(Exemplaire e) : GenCLClasse(e) {}
  GenCLvitesseImposee() = default;

  void affiche(std::ostream& flux) const override;
  void Lire_MDF(ManagerDeFichier* bloc) override;
  ConditionLimite* calculeCL(const double* x, unsigned dim) override;

  unsigned donneNombreVecteurs() const { return nombreVecteurs; }
  unsigned donneDimensionVecteurs() const { return dimensionVecteurs; }
  int donneIndiceCourant() const { return indice_courant; }
  const std::vector<double>& donneListe() const { return tab_liste; }
  const Vecteur<double>& donneVitesseConstante() const { return vitesse_constante; }

private:
  void oublieListe();

  // Vector after vector: component j of vector i at i * dimension + j; empty
  // when no list is held.
  std::vector<double> tab_liste;
  unsigned nombreVecteurs = 0;
  unsigned dimensionVecteurs = 0;
  int indice_courant = 0;
  Vecteur<double> vitesse_constante;
};

// A zero velocity of the mesh dimension (empty for elements).
class GenCLvitesseNulle : public GenCLClasse<GenCLvitesseNulle> {
public:
  static const std::string nomType;

  explicit GenCLvitesseNulle(Exemplaire e) : GenCLClasse(e) {}
  GenCLvitesseNulle() = default;

  void affiche(std::ostream& flux) const override { afficheBase(flux); }
  void Lire_MDF(ManagerDeFichier* bloc) override;
  ConditionLimite* calculeCL(const double* x, unsigned dim) override;
};

// The values of a field at each entity, every component imposed, plus one
// free last component (a velocity-pressure node). "nom_Champ" names the
// field; the zone attaches it. The field is shared, never owned.
class GenCLvitesseChamp : public GenCLClasse<GenCLvitesseChamp> {
public:
  static const std::string nomType;

  explicit GenCLvitesseChamp(Exemplaire e) : GenCLClasse(e) {}
  GenCLvitesseChamp() = default;

  void affiche(std::ostream& flux) const override;
  void Lire_MDF(ManagerDeFichier* bloc) override;
  void set_de_temps(double pas) override { GenCL::set_de_temps(pas); }
  // Null: this generator answers by entity number only.
  ConditionLimite* calculeCL(const double* x, unsigned dim) override;
  // A CLStokesMini of the field's block at `numero` and one free component;
  // null without a field, or for a number outside the field's values.
  ConditionLimite* calculeCLEntite(const double* ignore, unsigned numero, const char* mode) override;

  const std::string& donneNomChamp() const { return nom_Champ; }
  void associeChamp(Champ* champ) { le_Champ = champ; }
  Champ* donneChamp() const { return le_Champ; }

private:
  Champ* le_Champ = nullptr;
  std::string nom_Champ;
};

// Fixed flags and values of n components ("DegDeLib", "valeur"), the same
// condition for every entity. The two classes differ in the count's key and
// in the condition they answer: "dimension" n and a CLStokesMini, or
// "ordre" (n = ordre + 1) and a CLVecteurDirichlet. D gives `cleNombre` and
// `nombreDe` (n from the number read).
template <class D, class Condition>
class GenCLDrapeauxValeurs : public GenCLClasse<D> {
public:
  void affiche(std::ostream& flux) const override;
  void Lire_MDF(ManagerDeFichier* bloc) override;
  // x and dim are ignored; null (with a line) while n is 0.
  ConditionLimite* calculeCL(const double* x, unsigned dim) override;

  unsigned donneNombre() const { return n; }
  const std::vector<int>& donneDrapeaux() const { return DegDeLib; }
  const std::vector<double>& donneValeurs() const { return valeur; }

protected:
  GenCLDrapeauxValeurs() = default;
  explicit GenCLDrapeauxValeurs(Exemplaire e) : GenCLClasse<D>(e) {}

private:
  // Empty arrays while n is 0.
  unsigned n = 0;
  std::vector<int> DegDeLib;
  std::vector<double> valeur;
};

class GenCLStokesMini : public GenCLDrapeauxValeurs<GenCLStokesMini, CLStokesMini> {
public:
  static const std::string nomType;
  static constexpr const char* cleNombre = "dimension";
  // A count of 0 or less is no valid dimension.
  static unsigned long long nombreDe(long long lu) { return lu > 0 ? static_cast<unsigned long long>(lu) : 0; }

  explicit GenCLStokesMini(Exemplaire e) : GenCLDrapeauxValeurs(e) {}
  GenCLStokesMini() = default;
};

class GenCLVecteurDirichlet : public GenCLDrapeauxValeurs<GenCLVecteurDirichlet, CLVecteurDirichlet> {
public:
  static const std::string nomType;
  static constexpr const char* cleNombre = "ordre";
  // ordre + 1 in unsigned 32-bit arithmetic: an order of -1 gives 0.
  static unsigned long long nombreDe(long long lu) { return static_cast<std::uint32_t>(static_cast<std::uint32_t>(lu) + 1u); }

  explicit GenCLVecteurDirichlet(Exemplaire e) : GenCLDrapeauxValeurs(e) {}
  GenCLVecteurDirichlet() = default;
};

extern template class GenCLDrapeauxValeurs<GenCLStokesMini, CLStokesMini>;
extern template class GenCLDrapeauxValeurs<GenCLVecteurDirichlet, CLVecteurDirichlet>;

// A Vecteur of the values (empty for none).
Vecteur<double> vecteurDe(const std::vector<double>& valeurs);
