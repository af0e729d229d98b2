/*
 * Declares two conditions that each wrap one Vecteur<double> and differ in what they do with it.
 * Both follow the same creation scheme: a prototype built with an Exemplaire sets the static class
 * index, and later objects report that index through getIndiceType. The index and the packed size
 * are what ChampCL_Par sends ahead of the values, so that the receiving process can rebuild the
 * object.
 */
#pragma once

// Velocity vectors as conditions. CLvitesseImposee imposes every component
// of its vector on the node (column elimination always); CLvitesseDDL only
// holds degrees of freedom: its other operations print a message.

#include "maillage/Vecteur.h"
#include "solveurs/ConditionLimite.h"

class CLvitesseImposee : public ConditionLimite {
public:
  static constexpr const char* nomType = "CLvitesseImposee";

  // For the registered prototype only: it sets indiceType for the whole class, which the other
  // constructors leave alone.
  explicit CLvitesseImposee(Exemplaire e);
  CLvitesseImposee() = default;
  explicit CLvitesseImposee(const Vecteur<double>& v) : vitesse(v) {}

  int applique(SolveurLocal* solveur, int i) const override;
  // Gives an object of the same class with an empty vector; Copie is the one that keeps the
  // values.
  ConditionLimite* Clone() const override { return new CLvitesseImposee(); }
  int nbComp() override;
  // 1 for a component the vector has, 0 for any other c, negative ones included.
  int get_est_cl(int c) override { return c >= 0 && c < static_cast<int>(vitesse.taille()) ? 1 : 0; }
  int* set_est_cl(int c) override;
  const double* get_valeurs() override { return vitesse.element(0); }
  double* set_valeurs() override;
  const double* getBase() override { return &baseAbsente; }
  const char* getType() const override { return nomType; }
  int getIndiceType() const override { return indiceType; }
  int pack(char* adresse) const override;
  int unpack(const char* adresse) override;
  // Must match what pack writes: 3 components take 4 + 8 * 3 = 28 bytes.
  int size_pack() const override { return 4 + 8 * static_cast<int>(vitesse.taille()); }
  int alloue(int taille) override;
  ConditionLimite* Copie() const override { return new CLvitesseImposee(*this); }
  void affiche(std::ostream& flux) const override;
  void lire(std::istream& flux) override;
  ConditionLimite* creeSiNom(const char* nom, int taille) const override;

  const Vecteur<double>& donneVitesse() const { return vitesse; }
  bool operator==(const CLvitesseImposee& autre) const { return vitesse == autre.vitesse; }

private:
  Vecteur<double> vitesse;
  // Stays -1 until the prototype exists. ChampCL_Par sends it to other processes, so the classes
  // must be registered in the same order on all of them.
  static int indiceType;
};

class CLvitesseDDL : public ConditionLimite {
public:
  static constexpr const char* nomType = "CLvitesseDDL";

  explicit CLvitesseDDL(Exemplaire e);
  CLvitesseDDL() = default;
  explicit CLvitesseDDL(const Vecteur<double>& v) : degres(v) {}

  int applique(SolveurLocal* solveur, int i) const override;
  ConditionLimite* Clone() const override { return new CLvitesseDDL(); }
  int nbComp() override;
  int get_est_cl(int c) override;
  int* set_est_cl(int c) override;
  const double* get_valeurs() override;
  double* set_valeurs() override;
  const double* getBase() override { return &baseAbsente; }
  const char* getType() const override { return nomType; }
  int getIndiceType() const override { return indiceType; }
  int pack(char* adresse) const override;
  int unpack(const char* adresse) override;
  int size_pack() const override;
  int alloue(int taille) override;
  ConditionLimite* Copie() const override { return new CLvitesseDDL(*this); }
  void affiche(std::ostream& flux) const override;
  void lire(std::istream& flux) override;
  ConditionLimite* creeSiNom(const char* nom, int taille) const override;

  const Vecteur<double>& donneDegres() const { return degres; }
  bool operator==(const CLvitesseDDL& autre) const { return degres == autre.degres; }

private:
  Vecteur<double> degres;
  static int indiceType;
};

void enregistreCLvitesseImposee();
void enregistreCLvitesseDDL();
