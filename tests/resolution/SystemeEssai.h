/*
 * Gives the tests a concrete system to instantiate and a family of named libraries built on it.
 * SystemeMinimal stubs the operations and opens the base's settings for reading; Librairie adds a
 * name, a type number and a default assembler. A Librairie built from an Exemplaire acts as the
 * prototype: its creeSiNom answers to the name by building a second, configured object with the
 * default constructor.
 */
#pragma once

// Test-only linear-system libraries and assemblers: every operation a concrete
// system must provide does nothing and returns 0, so that what the tests see
// is the base class's own behaviour.

#include "resolution/AssembleurLocal.h"
#include "resolution/SystemeLineaire.h"
#include "utilitaires/Drapeaux.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace essai {

using NuvSystemeLineaire::SystemeLineaire;

class SystemeMinimal : public SystemeLineaire {
public:
  explicit SystemeMinimal(Exemplaire e) : SystemeLineaire(e) {}
  SystemeMinimal() = default;

  int initialiseEtAlloue(int, Maillage*, MaillageT*, MaillageT*, int, int) override { return 0; }
  int initialiseReserveA(int, MaillageT*, int) override { return 0; }
  int initialiseEtAlloueSurMaillage(int, Maillage*, int) override { return 0; }
  int initialiseMaitre(int, Maillage*, MaillageT*, MaillageT*, int, int, int*, int*) override { return 0; }
  int initialiseDepuisFlux(int, MaillageT*, int, std::istream&) override { return 0; }
  int init_systeme(int, MaillageT*, int, int, Maillage*, int*, int*) override { return 0; }
  int initialiseSurMaillage(int, Maillage*, int, int*, int*) override { return 0; }
  int allocate_systeme(int) override { return 0; }
  int setMethode(int) override { return 0; }
  int setPreconditionneur(int) override { return 0; }
  int setTestConvergence(int) override { return 0; }
  int setResiduPreconditionne(int) override { return 0; }
  int multiplie(int, double*) override { return 0; }
  int annule(int) override { return 0; }
  int annuleMatrice() override { return 0; }
  int annuleSecondMembre() override { return 0; }
  int assemble(int) override { return 0; }
  int assembleMatrice() override { return 0; }
  int assembleSecondMembre() override { return 0; }
  int assembleIntermediaireMatrice(int) override { return 0; }
  int assembleIntermediaire(int) override { return 0; }
  int assembleIntermediaireMatriceSeule() override { return 0; }
  int assembleIntermediaireSecondMembre() override { return 0; }
  int donneQuotientAssemblage() override { return 0; }
  int donnePasAssemblage() override { return 0; }
  double GetResidu(double*) override { return 0.0; }
  // Leaves the array untouched, so a caller reads back what it put there.
  int Resoudre(double*) override { return 0; }
  int libere() override { return 0; }
  int libereSysteme() override { return 0; }
  int sauvegarde(const std::string&, const std::string&) override { return 0; }
  int donneTypeLibrairie() override { return 0; }
  // Answers to no name, so a SystemeMinimal cannot be obtained by name; Librairie overrides this.
  SystemeLineaire* creeSiNom(const char*) override { return nullptr; }

  // The settings as the concrete systems read them.
  int lireNbIterMax() const { return nbIterMax; }
  double lireToleranceRelative() const { return toleranceRelative; }
  double lireToleranceAbsolue() const { return toleranceAbsolue; }
  double lireFacteurDivergence() const { return facteurDivergence; }
  int lireAssemblageBloc() const { return assemblageBloc; }
  int lireRedemarrage() const { return redemarrage; }
  int lirePeriodeAffichage() const { return periodeAffichage; }
  NuvSystemeLineaire::AssembleurLocal* lireAssembleur() const { return assembleur; }
};

// A library named `Nom` whose new systems take the assembler `Assembleur`.
template <const char* Nom, int Type, const char* Assembleur>
class Librairie : public SystemeMinimal {
public:
  // Sets neither defaults nor assembler here, unlike the default constructor. Nom has to be a
  // named array with static storage, since a string literal cannot be a template argument.
  explicit Librairie(Exemplaire e) : SystemeMinimal(e)
  {
    if (modeVerbeux) std::printf("%s\n", Nom);
  }
  Librairie()
  {
    valeursParDefaut();
    // The assembler is chosen by name: essai_systeme_lineaire.cpp passes one that matches no
    // assembler to get a system that holds none.
    changeAssembleur(Assembleur);
  }
  int donneTypeLibrairie() override { return Type; }
  SystemeLineaire* creeSiNom(const char* nom) override
  {
    // Compares only the length of Nom: with Nom "SLEssai", both "SLEssai" and "SLEssai 5" match,
    // while "SLE" ends too early and gives null. nom must not be null. The caller owns the new
    // object.
    return std::strncmp(nom, Nom, std::strlen(Nom)) == 0 ? new Librairie() : nullptr;
  }
};

} // namespace essai
