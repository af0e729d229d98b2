#pragma once

// One-value conditions of an element-wise scalar unknown; both replace the
// whole element system. CLThermiqueDirichlet gives x = value;
// CLThermiqueNeummann the flux form built from q on the element's last face.

#include "solveurs/ConditionLimite.h"

class Simplex;

class CLValeurUnique : public ConditionLimite {
public:
  CLValeurUnique() = default;
  explicit CLValeurUnique(Exemplaire e) : ConditionLimite(e) {}
  explicit CLValeurUnique(double v) : valeur(v) {}

  int nbComp() override { return 1; }
  int get_est_cl(int) override { return 1; }
  int* set_est_cl(int) override { return nullptr; }
  const double* get_valeurs() override { return &valeur; }
  double* set_valeurs() override { return &valeur; }
  const double* getBase() override { return &baseAbsente; }
  int pack(char* adresse) const override;
  int unpack(const char* adresse) override;
  int size_pack() const override { return 8; }
  void affiche(std::ostream& flux) const override;
  void lire(std::istream& flux) override;

protected:
  double valeur = 0.0;
};

class CLThermiqueDirichlet : public CLValeurUnique {
public:
  static constexpr const char* nomType = "CLThermiqueDirichlet";

  explicit CLThermiqueDirichlet(Exemplaire e);
  CLThermiqueDirichlet() = default;
  explicit CLThermiqueDirichlet(double v) : CLValeurUnique(v) {}

  int applique(SolveurLocal* solveur, int i) const override;
  ConditionLimite* Clone() const override { return new CLThermiqueDirichlet(); }
  const char* getType() const override { return nomType; }
  int getIndiceType() const override { return indiceType; }
  // Not provided: a message on the error stream and a condition of value 0.
  ConditionLimite* Copie() const override;
  ConditionLimite* creeSiNom(const char* nom, int taille) const override;

private:
  static int indiceType;
};

class CLThermiqueNeummann : public CLValeurUnique {
public:
  static constexpr const char* nomType = "CLThermiqueNeummann";

  explicit CLThermiqueNeummann(Exemplaire e);
  CLThermiqueNeummann() = default;
  // value = q |K| / (m |normal of face m - 1|).
  CLThermiqueNeummann(Simplex* element, double q);

  int applique(SolveurLocal* solveur, int i) const override;
  ConditionLimite* Clone() const override { return new CLThermiqueNeummann(); }
  const char* getType() const override { return nomType; }
  int getIndiceType() const override { return indiceType; }
  ConditionLimite* Copie() const override { return new CLThermiqueNeummann(*this); }
  ConditionLimite* creeSiNom(const char* nom, int taille) const override;

private:
  static int indiceType;
};

void enregistreCLThermiqueDirichlet();
void enregistreCLThermiqueNeummann();
