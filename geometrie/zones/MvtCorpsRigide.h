#pragma once

// Rigid-body motions carried by zones. A motion is evaluated at a time
// (setTemps) and then maps points and directions from where they stand at
// time 0 to where they stand at that time: no motion, a uniform translation,
// or a uniform rotation about a fixed axis.
//
// Nothing a motion meets while reading stops the run: a missing key is named
// on the error stream (by every process) and the member keeps its empty or
// zero value; a transformation of a point of the wrong size says so and
// answers an empty vector or null. The rotation stops the run where its
// matrix cannot be built (an axis that is not three-dimensional) or applied.
//
// The prototypes live in one process-wide list in registration order; a
// lookup by name asks them in that order and takes the first answer.

#include "maillage/Matrice.h"
#include "maillage/Plan.h"
#include "maillage/Vecteur.h"
#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <iosfwd>
#include <memory>
#include <string>

class ManagerDeFichier;

class MvtCorpsRigide {
public:
  // Prototype constructor: appends this object to the list and prints
  // "MvtCorpsRigide[<position>] : " when verbose; the class then prints its
  // name and a line end.
  explicit MvtCorpsRigide(Exemplaire);
  MvtCorpsRigide() = default;
  MvtCorpsRigide(const MvtCorpsRigide&) = default;
  MvtCorpsRigide& operator=(const MvtCorpsRigide&) = default;
  virtual ~MvtCorpsRigide();

  // A new motion of this class when `nom` is exactly its name, else null.
  virtual MvtCorpsRigide* creeSiNom(const char* nom) const = 0;
  virtual MvtCorpsRigide* creeSiNom(const std::string& nom) const = 0;
  // Copies the time only, whatever the classes.
  virtual void Copier(const MvtCorpsRigide& autre);
  // The line "temps : " first, then the class's members.
  virtual void imprimer(std::ostream& flux) const = 0;
  // Reading from a text stream is not written: prints one line.
  virtual void Lecture(std::istream& flux) = 0;
  virtual const std::string& nomType() const = 0;
  // Evaluates the motion at time t.
  virtual void setTemps(double t);
  virtual void Lire_MDF(ManagerDeFichier* bloc) = 0;
  // The point moved from time 0 to the current time (a new vector).
  virtual Vecteur<double> Transformation(const Vecteur<double>& point) const = 0;
  // The same on n coordinates: a new array of n values, or null.
  virtual std::unique_ptr<double[]> Transformation(const double* x, unsigned n) const = 0;
  virtual Vecteur<double> TransformationDirection(const Vecteur<double>& direction) const = 0;
  virtual MvtCorpsRigide* Clone() const = 0;

  // The first prototype that answers the name (exact, case-sensitive), or
  // null; the caller owns the result.
  static MvtCorpsRigide* creeMvtCorpsRigide(const std::string& nom);
  static MvtCorpsRigide* creeMvtCorpsRigide(const char* nom);

  double donneTemps() const { return temps; }

protected:
  void imprimerBase(std::ostream& flux) const;
  // One line on the error stream; the name line of a prototype (verbose).
  static void afficheAFaire(const std::string& ligne);
  static void afficheNomPrototype(const std::string& nom);

  double temps = 0.0;
};

std::ostream& operator<<(std::ostream& flux, const MvtCorpsRigide& mouvement);
std::istream& operator>>(std::istream& flux, MvtCorpsRigide& mouvement);

SequencePrototypes<MvtCorpsRigide>& prototypesMvtCorpsRigide();

// What every motion class shares, written once: the name answers, the clone,
// the unwritten stream reading and equality, and the prototype's name line.
// D declares `static const std::string nomClasse`.
template <class D>
class MvtCorpsRigideClasse : public MvtCorpsRigide {
public:
  MvtCorpsRigide* creeSiNom(const char* nom) const override { return nom && D::nomClasse == nom ? new D() : nullptr; }
  MvtCorpsRigide* creeSiNom(const std::string& nom) const override { return D::nomClasse == nom ? new D() : nullptr; }
  const std::string& nomType() const override { return D::nomClasse; }
  MvtCorpsRigide* Clone() const override { return new D(static_cast<const D&>(*this)); }
  void Lecture(std::istream&) override { afficheAFaire(D::nomClasse + " :: Lecture, A FAIRE"); }

  // Equality is not written: one line, and every pair compares equal.
  bool operator==(const D&) const
  {
    const std::string& n = D::nomClasse;
    afficheAFaire("NUVbool " + n + " :: operator== ( const " + n + " & autre_" + n + " ) const, a faire");
    return true;
  }
  bool operator!=(const D& autre) const { return !(*this == autre); }

protected:
  MvtCorpsRigideClasse() = default;
  explicit MvtCorpsRigideClasse(Exemplaire e) : MvtCorpsRigide(e) { afficheNomPrototype(D::nomClasse); }
};

class MvtCorpsRigideVide : public MvtCorpsRigideClasse<MvtCorpsRigideVide> {
public:
  static const std::string nomClasse;

  explicit MvtCorpsRigideVide(Exemplaire e) : MvtCorpsRigideClasse(e) {}
  MvtCorpsRigideVide() = default;

  void imprimer(std::ostream& flux) const override { imprimerBase(flux); }
  void Lire_MDF(ManagerDeFichier*) override {}
  Vecteur<double> Transformation(const Vecteur<double>& point) const override { return point; }
  // A copy of the values; n = 0 is refused (message, null).
  std::unique_ptr<double[]> Transformation(const double* x, unsigned n) const override;
  Vecteur<double> TransformationDirection(const Vecteur<double>& direction) const override { return direction; }
};

class MvtCorpsRigideTranslation : public MvtCorpsRigideClasse<MvtCorpsRigideTranslation> {
public:
  static const std::string nomClasse;

  explicit MvtCorpsRigideTranslation(Exemplaire e) : MvtCorpsRigideClasse(e) {}
  MvtCorpsRigideTranslation() = default;

  void imprimer(std::ostream& flux) const override;
  void setTemps(double t) override;
  // "dimension" d and "vitesse_translation" (d reals).
  void Lire_MDF(ManagerDeFichier* bloc) override;
  // p + temps * vitesse when the sizes agree.
  Vecteur<double> Transformation(const Vecteur<double>& point) const override;
  std::unique_ptr<double[]> Transformation(const double* x, unsigned n) const override;
  // Translations do not turn directions.
  Vecteur<double> TransformationDirection(const Vecteur<double>& direction) const override { return direction; }

  const Vecteur<double>& donneVitesse() const { return vitesse_translation; }
  const Vecteur<double>& donneVecteur() const { return vecteur_translation; }

private:
  Vecteur<double> vitesse_translation;
  Vecteur<double> vecteur_translation;  // always temps * vitesse_translation
};

class MvtCorpsRigideRotation : public MvtCorpsRigideClasse<MvtCorpsRigideRotation> {
public:
  static const std::string nomClasse;

  explicit MvtCorpsRigideRotation(Exemplaire e) : MvtCorpsRigideClasse(e) {}
  MvtCorpsRigideRotation() = default;

  void imprimer(std::ostream& flux) const override;
  // The matrix of the angle temps * vitesse_rotation about the axis; a
  // motion whose axis was never read keeps an empty matrix.
  void setTemps(double t) override;
  // "vitesse_rotation" (radians per unit of time) and the sub-block
  // "plan_rotation": the axis passes through its point along its normal
  // (stored normalised). The axis must be three-dimensional.
  void Lire_MDF(ManagerDeFichier* bloc) override;
  // M (p - c) + c, c the axis point.
  Vecteur<double> Transformation(const Vecteur<double>& point) const override;
  std::unique_ptr<double[]> Transformation(const double* x, unsigned n) const override;
  Vecteur<double> TransformationDirection(const Vecteur<double>& direction) const override;

  const Plan& donnePlan() const { return plan_rotation; }
  const Matrice<double>& donneMatrice() const { return matrice_rotation; }
  // The speed alone; the matrix follows at the next setTemps.
  void fixeVitesseRotation(double vitesse) { vitesse_rotation = vitesse; }

private:
  // The normal scaled to unit length (when not zero), then the matrix.
  void calculeMatrice();

  double vitesse_rotation = 0.0;
  Plan plan_rotation;
  Matrice<double> matrice_rotation;
};

// Registers the three motion classes in their fixed order (once).
void enregistreMvtCorpsRigide();
