#pragma once

// Boundary-condition generators. A zone names its generator by type name,
// hands it its time step, lets it read its own keyword block and then asks
// it once per entity (node or element) of the zone for a condition: each
// answer is a new condition owned by the caller, or null.
//
// Nothing a generator meets stops the run: its messages go to the error
// stream, one line each, and a generator that cannot answer returns null.
// A block that announces more numbers than it holds (or whose single numbers
// do not parse) leaves the generator "incomplete": one "Attention :" line at
// reading, and no condition for any entity until a later reading succeeds.
//
// The prototypes live in one process-wide list in registration order; a
// lookup by name asks them in that order and takes the first answer.

#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

class ConditionLimite;
class ManagerDeFichier;

class GenCL {
public:
  // Prototype constructor: appends this object to the list and prints
  // "GenCL[<position>] : " when verbose; the class then prints its name.
  explicit GenCL(Exemplaire);
  GenCL() = default;
  GenCL(const GenCL& autre) { copieBase(autre); }
  GenCL& operator=(const GenCL& autre)
  {
    if (this != &autre) copieBase(autre);
    return *this;
  }

  // A new generator of this class when `nom` is exactly its name, else null.
  virtual GenCL* creeSiNom(const char* nom) const = 0;
  virtual GenCL* creeSiNom(const std::string& nom) const = 0;
  // Copies the base part: the time flag and the step (and whether the last
  // reading was incomplete, so that a clone answers as its source does).
  virtual void copieBase(const GenCL& autre);
  virtual void affiche(std::ostream& flux) const = 0;
  // Reading from a text stream is not written: prints one line.
  virtual void Lecture(std::istream& flux) = 0;
  virtual ~GenCL();
  virtual void set_de_temps(double pas);
  virtual const std::string& getType() const = 0;
  virtual void Lire_MDF(ManagerDeFichier* bloc) = 0;
  // The condition of entity `numero` of the zone ("numero_entite"); only the
  // field generator answers.
  virtual ConditionLimite* calculeCLEntite(const double* ignore, unsigned numero, const char* mode);
  // The condition of a node (x: its dim coordinates) or of an element
  // (x null, dim 0).
  virtual ConditionLimite* calculeCL(const double* x, unsigned dim) = 0;
  virtual GenCL* Clone() const = 0;

  // The first prototype that answers the name (exact, case-sensitive), or
  // null.
  static GenCL* creeGenCL(const std::string& nom);
  static GenCL* creeGenCL(const char* nom);

  // "TIME_DEPENDENCE": YES or NO; absent or anything else gives false (the
  // latter with two lines). The first step of every reading: the generator
  // is complete again until one of its keys fails.
  void Lire_TIME_DEPENDENCE(ManagerDeFichier* bloc);

  bool donneTimeDependence() const { return timeDependence; }
  double donnePasDeTemps() const { return pas_de_temps; }
  bool estIncomplet() const { return incomplet; }

  // Most larger counts are read number by number and need no bound; this one
  // caps the component count of a flags-and-values condition whose keys are
  // absent (its arrays are then filled with zeros).
  static constexpr unsigned composantesMax = 16000;

protected:
  void afficheBase(std::ostream& flux) const;
  // The name line of a prototype (when verbose) and the one line of an
  // unwritten operation (error stream).
  static void afficheNomPrototype(const std::string& nom);
  static void afficheAFaire(const std::string& nom, const char* texte);

  // One "Attention :" line naming the generator and the key; the generator
  // then gives no condition.
  void signaleIncomplet(const std::string& cle, const std::string& raison);

  // Opens the value of `cle`, lets `lit` extract from it (false when an
  // extraction fails) and checks that the reading stayed inside the value (a
  // value stream is not bounded by its end). False, with the generator made
  // incomplete, when the key is missing, `lit` fails or the reading overran.
  bool litValeur(ManagerDeFichier* bloc, const std::string& cle, const std::function<bool(std::istream&)>& lit);
  // `nombre` numbers of the key, read one at a time so that a count taken
  // from the block sizes nothing the value does not hold; false as above.
  bool litNombres(ManagerDeFichier* bloc, const std::string& cle, unsigned long long nombre,
                  std::vector<double>& valeurs);
  bool litNombres(ManagerDeFichier* bloc, const std::string& cle, unsigned long long nombre,
                  std::vector<int>& valeurs);
  // One number of the key; false as above.
  bool litNombre(ManagerDeFichier* bloc, const std::string& cle, double& valeur);
  bool litNombre(ManagerDeFichier* bloc, const std::string& cle, long long& valeur);
  // A component count: one integer, 0 or more; false as above.
  bool litCompte(ManagerDeFichier* bloc, const std::string& cle, unsigned long long& compte);

  bool timeDependence = false;
  double pas_de_temps = 0.0;

private:
  bool incomplet = false;
};

std::ostream& operator<<(std::ostream& flux, const GenCL& generateur);
std::istream& operator>>(std::istream& flux, GenCL& generateur);

SequencePrototypes<GenCL>& prototypesGenCL();

// What every generator class shares, written once: the name answers, the
// clone, the unwritten stream reading and equality, and the prototype
// constructor's name line. D declares `static const std::string nomType`.
template <class D>
class GenCLClasse : public GenCL {
public:
  GenCL* creeSiNom(const char* nom) const override { return nom && D::nomType == nom ? new D() : nullptr; }
  GenCL* creeSiNom(const std::string& nom) const override { return D::nomType == nom ? new D() : nullptr; }
  const std::string& getType() const override { return D::nomType; }
  GenCL* Clone() const override { return new D(static_cast<const D&>(*this)); }
  void Lecture(std::istream&) override { afficheAFaire(D::nomType, " :: Lecture , A FAIRE"); }

  // Equality is not written: one line, and every pair compares equal.
  bool operator==(const D&) const
  {
    afficheAFaire(D::nomType, " :: operator==, A FAIRE");
    return true;
  }
  bool operator!=(const D& autre) const { return !(*this == autre); }

protected:
  GenCLClasse() = default;
  explicit GenCLClasse(Exemplaire e) : GenCL(e) { afficheNomPrototype(D::nomType); }
};

// Registers the nine generator classes, in their fixed order (once).
void enregistreGenCL();
