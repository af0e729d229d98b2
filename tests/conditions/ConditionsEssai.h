/*
 * Two minimal implementations of ConditionLimite that differ in class index and packed size, one
 * of variable length and one fixed. A prototype of each, built with an Exemplaire, sets the static
 * index that all objects of the class then report. Copies travel through pack and unpack, which
 * exchange raw bytes without a length, so the receiving object must have the right size
 * beforehand.
 */
#pragma once

// Condition classes for tests only, registered after the start-up sequence
// by enregistreConditionsEssai() (in the same order on every process, so
// their class indices agree).
//
// CLEssai carries any number of values and packs them as doubles; its
// applique writes "CL <class> <entry>" to the journal when one is set.
// CLEssaiCode carries one int, so that conditions of different classes and
// packed sizes travel together.

#include "solveurs/ConditionLimite.h"

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace essai {

// Not owned: whoever sets it keeps the vector alive until it is null again. While null, applique
// records nothing.
inline std::vector<std::string>* journalConditions = nullptr;

class CLEssai : public ConditionLimite {
public:
  static constexpr const char* nomType = "CLEssai";
  // Reads the last position of the prototype list after the base constructor has run. The index is
  // static, so objects made by the other constructors share it; it is -1 until a prototype exists.
  explicit CLEssai(Exemplaire e) : ConditionLimite(e) { indice = prototypesConditions().nombre() - 1; }
  CLEssai() = default;
  explicit CLEssai(std::vector<double> v) : valeurs(std::move(v)) {}

  int applique(SolveurLocal*, int i) const override
  {
    if (journalConditions) journalConditions->push_back("CL " + std::string(nomType) + " " + std::to_string(i));
    return 0;
  }
  ConditionLimite* Clone() const override { return new CLEssai(); }
  int nbComp() override { return static_cast<int>(valeurs.size()); }
  int get_est_cl(int) override { return 1; }
  // The flags are fixed at 1 and have no storage, so a caller must test this pointer before
  // writing through it.
  int* set_est_cl(int) override { return nullptr; }
  const double* get_valeurs() override { return valeurs.data(); }
  double* set_valeurs() override { return valeurs.data(); }
  const double* getBase() override { return &baseAbsente; }
  const char* getType() const override { return nomType; }
  int getIndiceType() const override { return indice; }
  // Writes the values alone, not their number: three values take 24 bytes with 8-byte doubles.
  int pack(char* adresse) const override
  {
    if (!valeurs.empty()) std::memcpy(adresse, valeurs.data(), valeurs.size() * sizeof(double));
    return size_pack();
  }
  // Reads as many doubles as the object already holds, so alloue comes first; on an empty object
  // nothing is read and 0 is returned.
  int unpack(const char* adresse) override
  {
    // data() may be null for an empty vector, which memcpy does not accept even for zero bytes.
    if (!valeurs.empty()) std::memcpy(valeurs.data(), adresse, valeurs.size() * sizeof(double));
    return size_pack();
  }
  int size_pack() const override { return static_cast<int>(valeurs.size() * sizeof(double)); }
  // The size is in bytes: 24 gives three values, each -1 until unpack overwrites it.
  int alloue(int taille) override
  {
    valeurs.assign(static_cast<std::size_t>(taille) / sizeof(double), -1.0);
    return 0;
  }
  // Unlike Clone, which gives an empty condition, this carries the values over.
  ConditionLimite* Copie() const override { return new CLEssai(valeurs); }
  void affiche(std::ostream& flux) const override
  {
    flux << "E(";
    for (double v : valeurs) flux << v << ';';
    flux << ')';
  }
  void lire(std::istream&) override {}
  ConditionLimite* creeSiNom(const char* nom, int) const override
  {
    return std::strcmp(nom, nomType) == 0 ? new CLEssai() : nullptr;
  }

  std::vector<double> valeurs;
  static inline int indice = -1;
};

// The packed size is the same for every object, so unpack needs no allocation beforehand. With no
// components, the value pointers are null.
class CLEssaiCode : public ConditionLimite {
public:
  static constexpr const char* nomType = "CLEssaiCode";
  explicit CLEssaiCode(Exemplaire e) : ConditionLimite(e) { indice = prototypesConditions().nombre() - 1; }
  CLEssaiCode() = default;
  explicit CLEssaiCode(int c) : code(c) {}

  int applique(SolveurLocal*, int i) const override
  {
    if (journalConditions) journalConditions->push_back("CL " + std::string(nomType) + " " + std::to_string(i));
    return 0;
  }
  ConditionLimite* Clone() const override { return new CLEssaiCode(); }
  int nbComp() override { return 0; }
  int get_est_cl(int) override { return 0; }
  int* set_est_cl(int) override { return nullptr; }
  const double* get_valeurs() override { return nullptr; }
  double* set_valeurs() override { return nullptr; }
  const double* getBase() override { return &baseAbsente; }
  const char* getType() const override { return nomType; }
  int getIndiceType() const override { return indice; }
  int pack(char* adresse) const override
  {
    std::memcpy(adresse, &code, sizeof code);
    return size_pack();
  }
  int unpack(const char* adresse) override
  {
    // A byte copy, because the address inside a packed buffer need not be aligned for an int.
    std::memcpy(&code, adresse, sizeof code);
    return size_pack();
  }
  int size_pack() const override { return static_cast<int>(sizeof code); }
  ConditionLimite* Copie() const override { return new CLEssaiCode(code); }
  void affiche(std::ostream& flux) const override { flux << "C" << code; }
  void lire(std::istream&) override {}
  ConditionLimite* creeSiNom(const char* nom, int) const override
  {
    return std::strcmp(nom, nomType) == 0 ? new CLEssaiCode() : nullptr;
  }

  int code = -7;
  static inline int indice = -1;
};

// Once per process, after enregistreExemplaires().
inline void enregistreConditionsEssai()
{
  // Static locals are built on the first call only, in this order, and last until the process
  // ends; swapping them would change which class registers first.
  static CLEssai premier(exemplaire);
  static CLEssaiCode second(exemplaire);
}

} // namespace essai
