#pragma once

// The general node condition: d components, a flag per component (only a
// flag equal to 1 imposes; 2 marks a pressure left to a face traction), the
// imposed values and an optional local basis in which flags and values are
// expressed. "Facteur" is read and kept but takes part in nothing.

#include "solveurs/ConditionLimite.h"

#include <vector>

class CLDirichlet : public ConditionLimite {
public:
  static constexpr const char* nomType = "CLDirichlet";

  explicit CLDirichlet(Exemplaire e);
  CLDirichlet() = default;
  // d components; the basis (d x d, row-major) is copied when avecBase,
  // the identity otherwise.
  CLDirichlet(int d, const int* drapeaux, const double* valeurs, const double* base, bool avecBase);
  // From a block whose "Type" is "CLDirichlet": "Data.Dimension",
  // "Data.Degres", "Data.Valeurs", "Data.Facteur".
  explicit CLDirichlet(ManagerDeFichier* bloc);

  int applique(SolveurLocal* solveur, int i) const override;
  ConditionLimite* Clone() const override;
  int nbComp() override { return d; }
  int get_est_cl(int c) override { return c >= 0 && c < d ? drapeaux[c] : 0; }
  int* set_est_cl(int c) override { return c >= 0 && c < d ? &drapeaux[c] : nullptr; }
  const double* get_valeurs() override { return valeurs.data(); }
  double* set_valeurs() override { return valeurs.data(); }
  const double* getBase() override { return avecBase ? base.data() : &baseAbsente; }
  const char* getType() const override { return nomType; }
  int getIndiceType() const override { return indiceType; }
  int pack(char* adresse) const override;
  int unpack(const char* adresse) override;
  int size_pack() const override { return 12 * d + 8 * d * d + 5; }
  int alloue(int taille) override;
  ConditionLimite* Copie() const override { return new CLDirichlet(*this); }
  void fusionne(ConditionLimite* autre) override;
  ConditionLimite* AlloueEtInitialise(int d, const double* drapeaux, const double* valeurs, const double* base,
                                      bool avecBase) override;
  void affiche(std::ostream& flux) const override;
  void lire(std::istream& flux) override;
  ConditionLimite* creeSiNom(const char* nom, int taille) const override;
  ConditionLimite* creeSiType(ManagerDeFichier* bloc) const override;

  bool aUneBase() const { return avecBase; }
  const double* donneBase() const { return base.data(); }
  double donneFacteur() const { return facteur; }

private:
  void dimensionne(int d);

  int d = 0;
  bool avecBase = false;
  std::vector<int> drapeaux;
  std::vector<double> valeurs;
  std::vector<double> base;
  double facteur = 1.0;
  static int indiceType;
};

void enregistreCLDirichlet();
