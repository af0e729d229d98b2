#pragma once

// Zones: regions read from a keyword block that answer, for a point given in
// global coordinates at the zone's current time, whether it is inside
// (Contiens_tu) and how far it is (Distance: negative inside, positive
// outside, where a class defines it). A zone owns a rigid-body motion.
//
// Users follow one order: Zone::creeZone(value of "typeZone"), optionally
// set_de_temps, setTemps(current time), Lire_MDF on the sub-block named after
// the type, then queries. Reading places the geometry at the current time;
// a later setTemps moves the geometry from where it stands (the motion at
// the new time applied again), so users that change the time read the zone
// again or make a new one.
//
// Nothing a zone meets stops the run: missing or unknown keys are named on
// the error stream, by every process, and the defaults stay (an unknown
// motion becomes the empty motion).
//
// The prototypes live in one process-wide list in registration order; a
// lookup by name asks them in that order and takes the first answer.

#include "maillage/Vecteur.h"
#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <iosfwd>
#include <memory>
#include <string>

class ManagerDeFichier;
class MvtCorpsRigide;

class Zone {
public:
  // Prototype constructor: appends this object to the list and prints
  // "Zone[<position>] : " when verbose; the class then prints its name and a
  // line end.
  explicit Zone(Exemplaire);
  Zone();
  Zone(const Zone& autre);
  Zone& operator=(const Zone& autre);
  virtual ~Zone();

  // A new default zone of this class when `nom` is exactly its name, else
  // null.
  virtual Zone* creeSiNom(const char* nom) const = 0;
  virtual Zone* creeSiNom(const std::string& nom) const = 0;
  // Copies the common members (the motion cloned); called through a Zone it
  // copies nothing else, whatever the classes.
  virtual void Copier(const Zone& autre);
  // The common lines first, then the class's own.
  virtual void imprimer(std::ostream& flux) const = 0;
  // Reading from a text stream is not written: prints one line.
  virtual void Lecture(std::istream& flux) = 0;
  virtual const std::string& nomType() const = 0;
  // Stores the time and evaluates the motion there; classes whose geometry
  // moves then apply the motion to it where it stands.
  virtual void setTemps(double t);
  // The zone keeps its own clone of the motion (the given one stays the
  // caller's) and its type name.
  virtual void setMouvement(const MvtCorpsRigide* mouvement);
  // Every class runs Zone::Lire_MDF first (the time flag and the motion).
  virtual void Lire_MDF(ManagerDeFichier* bloc) = 0;
  virtual bool Contiens_tu(const Vecteur<double>& x) const = 0;
  // The n coordinates at x; unless a class says otherwise, the vector form.
  virtual bool Contiens_tu(const double* x, unsigned n) const;
  // Not defined for every class: one line on the error stream and 0.
  virtual double Distance(const Vecteur<double>& x) const;
  virtual double Distance(const double* x, unsigned n) const;
  virtual Zone* Clone() const = 0;

  // The first prototype that answers the name (exact, case-sensitive), or
  // null; the caller owns the result.
  static Zone* creeZone(const std::string& nom);
  static Zone* creeZone(const char* nom);

  void set_de_temps(double pas) { pas_de_temps = pas; }

  bool donneTimeDependence() const { return TIME_DEPENDENCE; }
  double donnePasDeTemps() const { return pas_de_temps; }
  double donneTemps() const { return temps_total; }
  const std::string& donneTypeMvtCorpsRigide() const { return typeMvtCorpsRigide; }
  const MvtCorpsRigide* donneMvtCorpsRigide() const { return le_MvtCorpsRigide.get(); }

protected:
  void imprimerBase(std::ostream& flux) const;
  // One line on the error stream; the name line of a prototype (verbose).
  static void afficheLigne(const std::string& ligne);
  static void afficheNomPrototype(const std::string& nom);
  static Vecteur<double> versVecteur(const double* x, unsigned n);

  // Read from the key of the same name; stored, printed and copied, and
  // consulted by nothing.
  bool TIME_DEPENDENCE = false;
  double pas_de_temps = 0.0;
  double temps_total = 0.0;
  std::string typeMvtCorpsRigide = "MvtCorpsRigideVide";
  std::unique_ptr<MvtCorpsRigide> le_MvtCorpsRigide;  // null until read or set
};

std::ostream& operator<<(std::ostream& flux, const Zone& zone);
std::istream& operator>>(std::istream& flux, Zone& zone);

SequencePrototypes<Zone>& prototypesZones();

// What every zone class shares, written once: the name answers, the clone,
// the unwritten stream reading and equality, and the prototype's name line.
// D declares `static const std::string nomClasse` and
// `static const char* const messageEgalite` (the line equality prints).
template <class D>
class ZoneClasse : public Zone {
public:
  Zone* creeSiNom(const char* nom) const override { return nom && D::nomClasse == nom ? new D() : nullptr; }
  Zone* creeSiNom(const std::string& nom) const override { return D::nomClasse == nom ? new D() : nullptr; }
  const std::string& nomType() const override { return D::nomClasse; }
  Zone* Clone() const override { return new D(static_cast<const D&>(*this)); }
  void Lecture(std::istream&) override { afficheLigne(D::nomClasse + " :: Lecture, A FAIRE"); }

  // Equality is not written: one line, and every pair compares equal.
  bool operator==(const D&) const
  {
    afficheLigne(D::messageEgalite);
    return true;
  }
  bool operator!=(const D& autre) const { return !(*this == autre); }

protected:
  ZoneClasse() = default;
  explicit ZoneClasse(Exemplaire e) : Zone(e) { afficheNomPrototype(D::nomClasse); }
};

// Registers the zone classes in their fixed order (once).
void enregistreZones();
