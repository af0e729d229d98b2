#pragma once

// A zone given by thresholding a one-component sequential field: it answers
// by entity number, not by coordinates. A node (field on nodes, numbered
// from 1) is inside when its value is at most "seuil", an element (field on
// elements, numbered from 0) when its value is at least "seuil". The field
// is named by "nom_Champ" and handed over by the user (setChamp); the zone
// does not own it, and without it contains nothing.

#include "geometrie/zones/Zone.h"

#include <string>

class Champ;

class ZoneIssueDeChamp : public ZoneClasse<ZoneIssueDeChamp> {
public:
  static const std::string nomClasse;
  static const char* const messageEgalite;

  explicit ZoneIssueDeChamp(Exemplaire e) : ZoneClasse(e) {}
  ZoneIssueDeChamp() = default;

  void imprimer(std::ostream& flux) const override;
  // "nom_Champ", then "seuil" (0 when absent); the field stays as it was.
  void Lire_MDF(ManagerDeFichier* bloc) override;
  bool Contiens_tu(const Vecteur<double>&) const override { return false; }
  // x is ignored; n is the entity number. A number outside the field's
  // array, or a field of another entity code, is answered false with a
  // line on the error stream.
  bool Contiens_tu(const double* x, unsigned n) const override;

  void setChamp(Champ* champ) { le_Champ = champ; }
  const std::string& getNomChamp() const { return nom_Champ; }
  double donneSeuil() const { return seuil; }

private:
  Champ* le_Champ = nullptr;  // shared with its owner, and by copies
  std::string nom_Champ;
  double seuil = 0.0;
};
