/*
 * Stores a flag and a value per component in a common base class and lets two derived conditions
 * apply them in different ways. The base class handles access, packing and sizing; the derived
 * ones add applique, text input and output, and creation by name. d always equals the length of
 * both vectors, since dimensionne sets the three together.
 */
#pragma once

// Conditions of d components packed as d, flags, values:
// CLVecteurDirichlet replaces the whole element system of an element-wise
// unknown by identity = values; CLStokesMini imposes the velocity components
// of a velocity-pressure node (any non-zero flag), never the pressure.

#include "solveurs/ConditionLimite.h"

#include <vector>

// Stays abstract in use: it leaves applique, naming and copying to the derived classes.
class CLDrapeauxValeurs : public ConditionLimite {
public:
  CLDrapeauxValeurs() = default;
  explicit CLDrapeauxValeurs(Exemplaire e) : ConditionLimite(e) {}
  CLDrapeauxValeurs(int d, const int* drapeaux, const double* valeurs);

  int nbComp() override { return d; }
  // A component out of range reads as not imposed.
  int get_est_cl(int c) override { return c >= 0 && c < d ? drapeaux[c] : 0; }
  // Gives write access to the flag itself; the caller must test for nullptr when c may be out of
  // range.
  int* set_est_cl(int c) override { return c >= 0 && c < d ? &drapeaux[c] : nullptr; }
  const double* get_valeurs() override { return valeurs.data(); }
  // The pointer is valid only until the next dimensionne, which may move the storage. With d = 0
  // it must not be dereferenced.
  double* set_valeurs() override { return valeurs.data(); }
  const double* getBase() override { return &baseAbsente; }
  int pack(char* adresse) const override;
  int unpack(const char* adresse) override;
  // 4 bytes for d, then 4 per flag and 8 per value: 40 bytes for d = 3.
  int size_pack() const override { return 12 * d + 4; }
  // taille is the byte count given by size_pack, not a number of components.
  int alloue(int taille) override;

protected:
  void dimensionne(int d);

  int d = 0;
  std::vector<int> drapeaux;
  std::vector<double> valeurs;
};

class CLVecteurDirichlet : public CLDrapeauxValeurs {
public:
  static constexpr const char* nomType = "CLVecteurDirichlet";

  explicit CLVecteurDirichlet(Exemplaire e);
  CLVecteurDirichlet() = default;
  CLVecteurDirichlet(int d, const int* drapeaux, const double* valeurs) : CLDrapeauxValeurs(d, drapeaux, valeurs) {}

  int applique(SolveurLocal* solveur, int i) const override;
  ConditionLimite* Clone() const override;
  const char* getType() const override { return nomType; }
  int getIndiceType() const override { return indiceType; }
  ConditionLimite* Copie() const override { return new CLVecteurDirichlet(*this); }
  void affiche(std::ostream& flux) const override;
  void lire(std::istream& flux) override;
  ConditionLimite* creeSiNom(const char* nom, int taille) const override;

private:
  static int indiceType;
};

class CLStokesMini : public CLDrapeauxValeurs {
public:
  static constexpr const char* nomType = "CLStokesMini";

  explicit CLStokesMini(Exemplaire e);
  CLStokesMini() = default;
  CLStokesMini(int d, const int* drapeaux, const double* valeurs) : CLDrapeauxValeurs(d, drapeaux, valeurs) {}

  int applique(SolveurLocal* solveur, int i) const override;
  // Starts with no component; alloue or lire gives it a dimension.
  ConditionLimite* Clone() const override { return new CLStokesMini(); }
  const char* getType() const override { return nomType; }
  int getIndiceType() const override { return indiceType; }
  ConditionLimite* Copie() const override { return new CLStokesMini(*this); }
  void affiche(std::ostream& flux) const override;
  void lire(std::istream& flux) override;
  ConditionLimite* creeSiNom(const char* nom, int taille) const override;

private:
  static int indiceType;
};

void enregistreCLVecteurDirichlet();
void enregistreCLStokesMini();
