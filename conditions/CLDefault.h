#pragma once

// The free condition every node or element holds until it is given another:
// it changes nothing, has no component and packs into nothing.

#include "solveurs/ConditionLimite.h"

class CLDefault final : public ConditionLimite {
public:
  static constexpr const char* nomType = "CLDefault";

  explicit CLDefault(Exemplaire e);
  CLDefault() = default;

  int applique(SolveurLocal*, int) const override { return 0; }
  bool laisseSystemeInchange() const override { return true; }
  ConditionLimite* Clone() const override { return new CLDefault(); }
  int nbComp() override { return 0; }
  int get_est_cl(int) override { return 0; }
  int* set_est_cl(int) override { return nullptr; }
  const double* get_valeurs() override { return nullptr; }
  double* set_valeurs() override { return nullptr; }
  const double* getBase() override { return &baseAbsente; }
  const char* getType() const override { return nomType; }
  int getIndiceType() const override { return indiceType; }
  int pack(char*) const override { return 0; }
  int unpack(const char*) override { return 0; }
  int size_pack() const override { return 0; }
  ConditionLimite* Copie() const override { return new CLDefault(); }
  void affiche(std::ostream&) const override {}
  void lire(std::istream&) override {}
  ConditionLimite* creeSiNom(const char* nom, int taille) const override;

private:
  static int indiceType;
};

// Builds the static prototype (once).
void enregistreCLDefault();
