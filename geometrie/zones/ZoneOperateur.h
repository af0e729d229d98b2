#pragma once

// Zones that are not shapes of their own: boolean combinations of zones
// (ZoneOperateur), an explicit list of entity numbers (ZoneListe) and a
// placeholder that contains nothing (ZoneComplementaire).

#include "geometrie/zones/Zone.h"

#include <memory>
#include <string>
#include <vector>

// Zones of any class (itself included) read from the sub-blocks named by
// "tabZone[0]", "tabZone[1]" ... and combined from left to right by the
// operators "tabOPERATEUR[0]" ...: operator i combines the result so far with
// zone i + 1. Every missing or invalid sub-zone becomes a ZoneVide, a missing
// or unknown operator a UNION, so that names, zones and operators stay
// aligned. Sub-zones are read at their own time 0; a real motion of the
// operator zone is given to each of them.
class ZoneOperateur : public ZoneClasse<ZoneOperateur> {
public:
  static const std::string nomClasse;
  static const char* const messageEgalite;
  enum Operateur { UNION = 0, INTERSECTION = 1, SOUSTRACTION = 2, COMPLEMENTAIRE = 3 };

  explicit ZoneOperateur(Exemplaire e) : ZoneClasse(e) {}
  ZoneOperateur() = default;
  ZoneOperateur(const ZoneOperateur& autre) : ZoneClasse(autre) { Copier(autre); }
  ZoneOperateur& operator=(const ZoneOperateur& autre);
  // The common members, then the names, a clone of every sub-zone and the
  // operators.
  void Copier(const ZoneOperateur& autre);
  using Zone::Copier;

  void imprimer(std::ostream& flux) const override;
  // The base, then the sub-zones' time when this zone has a motion (of any
  // class, the empty one included).
  void setTemps(double t) override;
  void Lire_MDF(ManagerDeFichier* bloc) override;
  // Left fold; a sub-zone is not asked once the result is decided.
  bool Contiens_tu(const Vecteur<double>& x) const override;
  // Three coordinates only.
  bool Contiens_tu(const double* x, unsigned n) const override;
  // Left fold by the sign table of each operator; every sub-zone is asked.
  double Distance(const Vecteur<double>& x) const override;
  double Distance(const double* x, unsigned n) const override;

  const std::vector<std::string>& donneNoms() const { return tab_nomZone; }
  const std::vector<std::unique_ptr<Zone>>& donneZones() const { return tab_Zone; }
  const std::vector<int>& donneOperateurs() const { return tab_OPERATEUR; }

private:
  // True when there is a zone and an operator for every zone after the
  // first; otherwise the line "<prefixe>Attention : ..." on the error stream.
  bool dimensionsCompatibles(const char* prefixe) const;

  std::vector<std::string> tab_nomZone;
  std::vector<std::unique_ptr<Zone>> tab_Zone;
  std::vector<int> tab_OPERATEUR;
};

// An explicit list of entity numbers ("Liste": a count, then the numbers),
// which the boundary-condition zone takes as its elements. A list read from
// the data file keeps the file's order; setListe, and so a copy, sorts it.
// It answers no point query.
class ZoneListe : public ZoneClasse<ZoneListe> {
public:
  static const std::string nomClasse;
  static const char* const messageEgalite;

  explicit ZoneListe(Exemplaire e) : ZoneClasse(e) {}
  ZoneListe() = default;
  ZoneListe(const ZoneListe& autre) : ZoneClasse(autre) { Copier(autre); }
  ZoneListe& operator=(const ZoneListe& autre);
  // The common members, then the list through setListe (sorted).
  void Copier(const ZoneListe& autre);
  using Zone::Copier;

  void imprimer(std::ostream& flux) const override;
  // A count larger than the value holds ends the run.
  void Lire_MDF(ManagerDeFichier* bloc) override;
  bool Contiens_tu(const Vecteur<double>& x) const override;
  bool Contiens_tu(const double* x, unsigned n) const override;

  // The numbers (null when there is none) and their count.
  const unsigned* getListe() const { return Liste.empty() ? nullptr : Liste.data(); }
  unsigned getTaille() const { return static_cast<unsigned>(Liste.size()); }
  // A sorted copy of the `taille` values.
  void setListe(const unsigned* valeurs, unsigned taille);

private:
  std::vector<unsigned> Liste;
};

// Contains nothing; reads and prints the common part only.
class ZoneComplementaire : public ZoneClasse<ZoneComplementaire> {
public:
  static const std::string nomClasse;
  static const char* const messageEgalite;

  explicit ZoneComplementaire(Exemplaire e) : ZoneClasse(e) {}
  ZoneComplementaire() = default;

  void imprimer(std::ostream& flux) const override { imprimerBase(flux); }
  void Lire_MDF(ManagerDeFichier* bloc) override { Zone::Lire_MDF(bloc); }
  bool Contiens_tu(const Vecteur<double>&) const override { return false; }
  bool Contiens_tu(const double*, unsigned) const override { return false; }
};
